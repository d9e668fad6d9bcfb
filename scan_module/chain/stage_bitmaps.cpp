// Stages that write lines into a bitmap: the 8-bit histogram image and the line copies.
#include <cstring>
#include <new>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// The bitmap's next line to write, or null when the bitmap has no line left: through the line I/O
// for a file-backed store, else at its memory write position.
std::uint8_t* nextLine(smBITMAP_5& bitmap, std::int32_t& lines) {
    if (lines >= bitmap.height) return nullptr;
    ++lines;
    if (bitmap.fp != 0) return bitmap.WriteNext();
    std::uint8_t* line = bitmap.writePoint;
    if (!line) return nullptr;
    bitmap.writePoint += bitmap.lineBytes;
    return line;
}

std::int32_t copyError(std::int32_t error) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(error) & 0xffffu) | kSMErrorLineCopyBase;
}

std::int32_t initCopy(std::unique_ptr<SMLineCopyWork>& slot, std::shared_ptr<smBITMAP_5> bitmap) {
    slot.reset();
    if (!bitmap) return kSMErrorNoMemory;
    auto w = std::unique_ptr<SMLineCopyWork>(new (std::nothrow) SMLineCopyWork);
    if (!w) return kSMErrorNoMemory;
    bitmap->Reset();
    w->bitmap = std::move(bitmap);
    slot = std::move(w);
    return 0;
}

}  // namespace

// ---- histgram ----

std::int32_t histgram_initialize(std::unique_ptr<SMHistgramWork>& slot, std::shared_ptr<smBITMAP_5> bitmap,
                                 double gamma) {
    slot.reset();
    if (!bitmap) return kSMErrorNoMemory;
    auto w = std::unique_ptr<SMHistgramWork>(new (std::nothrow) SMHistgramWork);
    if (!w) return kSMErrorNoMemory;
    w->table = CreateGamma(kToneEntries, 256, 0, 1, gamma);
    if (!w->table) return kSMErrorNoMemory;
    bitmap->Reset();
    w->bitmap = std::move(bitmap);
    slot = std::move(w);
    return 0;
}

std::int32_t histgram_set_and_get_line(SMHistgramWork* work, std::uint8_t* line) {
    smBITMAP_5& bitmap = *work->bitmap;
    std::uint8_t* out = nextLine(bitmap, work->lines);
    if (!out) return 1;
    const auto* in = reinterpret_cast<const std::uint16_t*>(line);
    const std::uint8_t* t = work->table.get();
    const std::size_t n = bitmap.width > 0 && bitmap.samples > 0
                              ? static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.samples)
                              : 0;
    for (std::size_t i = 0; i < n; ++i) out[i] = t[in[i]];
    return 1;
}

void histgram_terminate(std::unique_ptr<SMHistgramWork>& slot) { slot.reset(); }

// ---- saveBitmapRAW, saveBitmap16 ----

std::int32_t saveBitmapRAW_initialize(std::unique_ptr<SMLineCopyWork>& slot, std::shared_ptr<smBITMAP_5> bitmap) {
    return initCopy(slot, std::move(bitmap));
}
std::int32_t saveBitmap16_initialize(std::unique_ptr<SMLineCopyWork>& slot, std::shared_ptr<smBITMAP_5> bitmap) {
    return initCopy(slot, std::move(bitmap));
}

std::int32_t saveBitmap_set_and_get_line(SMLineCopyWork* work, std::uint8_t* line) {
    smBITMAP_5& bitmap = *work->bitmap;
    std::uint8_t* out = nextLine(bitmap, work->lines);
    if (!out) return copyError(bitmap.error != 0 ? bitmap.error : kSmErrWrite);
    std::memcpy(out, line, bitmap.lineBytes);
    return bitmap.error != 0 ? copyError(bitmap.error) : 1;
}

void saveBitmapRAW_terminate(std::unique_ptr<SMLineCopyWork>& slot) { slot.reset(); }
void saveBitmap16_terminate(std::unique_ptr<SMLineCopyWork>& slot) { slot.reset(); }
