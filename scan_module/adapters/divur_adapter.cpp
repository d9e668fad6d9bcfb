// Backlight correction: collects the whole image in a bitmap, runs the plug-in once on it (through a
// TIFF file when the image lives in a file or the action mode is 2) and gives the result line by line.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "filters/tone_colour/divur/divur_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/files/tiff.h"

namespace {

constexpr std::int32_t kDIVURAlsoSuccess = 26;
constexpr std::uint16_t kFileKind = 101;
constexpr std::int32_t kProgressInterval = 500;

struct DIVURWork {
    std::int32_t actionMode;
    std::int32_t fed;
    std::int32_t height;
    std::int32_t done;
    std::int32_t level;
    std::int32_t sourceKind;
    void* param_buffer;
    std::unique_ptr<smBITMAP_5> bitmap;
    std::string tiffBase;
    std::string bitmapFile;
    std::int32_t param_size;
    const char* param_deviceName;
    void* interface;
    std::int32_t given;
    std::int32_t error;
    std::size_t lineBytes;  // bytes a line of the chain holds
};

bool success(std::int32_t r) { return r == 0 || r == kDIVURAlsoSuccess; }

// A bare store or TIFF category with the module byte.
std::int32_t storeError(std::int32_t category) { return SMModuleCode(kSMModuleDIVUR, category); }

}  // namespace

std::int32_t divur_initialize(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPBacklight)) return kSMWrongOptionKind;
    const auto* o = static_cast<const QLGIPBacklightOption*>(gip->options);
    if (!entry) return SMPlugInError(kSMModuleDIVUR, -1);
    auto* w = SMNewWork<DIVURWork>();
    if (!w) return SMMemoryError(kSMModuleDIVUR);
    w->interface = entry->interface;
    w->actionMode = gip->ActionMode;
    w->height = static_cast<std::int32_t>(gip->height);
    w->level = gip->level;
    w->sourceKind = !SMFeederOrFilm(gip->InputSource) ? 2 : SMSource35(gip->InputSource) ? 1 : 0;
    w->param_buffer = gip->param_buffer;
    w->param_size = gip->param_size;
    w->param_deviceName = gip->param_deviceName;
    w->bitmapFile = o->bitmapFile ? o->bitmapFile : "";
    w->tiffBase = o->tiffBase ? o->tiffBase : "";
    w->lineBytes = static_cast<std::size_t>(std::max<std::int64_t>(gip->nextlineOffset, 0));
    auto bitmap = std::make_unique<smBITMAP_5>();
    const std::int32_t r = bitmap->CreateSMBitmap(
        0, 1, static_cast<std::int32_t>(gip->width), w->height, static_cast<std::int32_t>(gip->samples),
        static_cast<std::int32_t>(gip->depth), static_cast<std::int32_t>(gip->resolution_x),
        static_cast<std::int32_t>(gip->resolution_y), w->bitmapFile);
    if (r != 0) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleDIVUR);
    }
    bitmap->Reset();
    w->bitmap = std::move(bitmap);
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t divur_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<DIVURWork*>(work);
    if (w->fed >= w->height || !w->bitmap) return 0;
    std::uint8_t* to = SMBitmapNextWriteLine(*w->bitmap);
    std::memcpy(to, line, std::min<std::size_t>(w->lineBytes, w->bitmap->lineBytesNB));
    ++w->fed;
    return 0;
}

std::int32_t divur_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<DIVURWork*>(work);
    if (w->error != 0) return w->error;
    if (w->fed < w->height) return 0;
    if (!w->done) {
        w->done = 1;
        if (w->bitmap) w->bitmap->Reset();  // a file store writes its last line here
        if (const std::int32_t r = divur_main(w, w->level); r != 0) return w->error = r;
        w->bitmap->Reset();
    }
    if (w->given >= w->height) return 0;
    const std::uint8_t* from = SMBitmapNextReadLine(*w->bitmap);
    if (w->bitmap->error != 0) return w->error = storeError(w->bitmap->error);
    std::memcpy(out, from, std::min<std::size_t>(w->lineBytes, w->bitmap->lineBytesNB));
    ++w->given;
    return 1;
}

std::int32_t divur_main(void* work, std::int32_t level) {
    auto* w = static_cast<DIVURWork*>(work);
    if (!w->bitmap) return SMMemoryError(kSMModuleDIVUR);
    auto workSize = SMOperation<DIVURWorkSizeFn>(w->interface, kDIVUROpWorkSize);
    auto init = SMOperation<DIVURInitializeFn>(w->interface, kDIVUROpInitialize);
    auto correct = SMOperation<DIVURCorrectionFn>(w->interface, kDIVUROpCorrection);
    auto term = SMOperation<DIVURTerminateFn>(w->interface, kDIVUROpTerminate);
    if (!workSize || !init || !correct || !term) return SMPlugInError(kSMModuleDIVUR, -1);
    const std::int32_t size = workSize();
    if (size <= 0) return SMPlugInError(kSMModuleDIVUR, -1);
    std::unique_ptr<void, SmFree> memory(std::calloc(1, static_cast<std::size_t>(size)));
    if (!memory) return SMMemoryError(kSMModuleDIVUR);

    smBITMAP_5& b = *w->bitmap;
    const bool throughFile = b.fp != 0 || w->actionMode == kSMActionScan;
    const DIVURImageDescription description{static_cast<std::uint16_t>(b.width),
                                            static_cast<std::uint16_t>(b.height),
                                            0,
                                            0,
                                            static_cast<std::uint16_t>(b.width),
                                            static_cast<std::uint16_t>(b.height),
                                            static_cast<std::uint16_t>(throughFile ? kFileKind : 0),
                                            static_cast<std::uint8_t>(b.samples == 3 ? 0 : kFileKind),
                                            static_cast<std::uint8_t>(b.depth)};
    const std::string tiff = w->tiffBase + ".tif";
    DIVURSource source{b.GetBitmapPointer(), 0, 0, 0};
    if (throughFile) {
        b.Reset();
        if (const std::int32_t r = SaveTiff(tiff, b, 0, 0); r != 0) {
            ::unlink(tiff.c_str());
            return storeError(r);
        }
        w->bitmap.reset();
        source = DIVURSource{tiff.c_str(), kTiffPixelOffset, kFileKind, 0};
    }
    std::int32_t r =
        init(memory.get(), w->sourceKind, level, 0, w->param_deviceName, &description, w->param_size, w->param_buffer);
    if (success(r))
        r = correct(memory.get(), w->sourceKind, level, 0, w->param_deviceName, &source, &source, &description, nullptr,
                    nullptr, kProgressInterval, w->param_size, w->param_buffer);
    term(memory.get());
    const std::int32_t result = success(r) ? 0 : SMPlugInError(kSMModuleDIVUR, r);
    if (!throughFile) return result;
    if (result != 0) {
        ::unlink(tiff.c_str());
        return result;
    }
    std::unique_ptr<smBITMAP_5> corrected;
    const std::int32_t loaded = LoadTiff(tiff, corrected, w->bitmapFile);
    ::unlink(tiff.c_str());
    if (loaded != 0) return storeError(loaded);
    w->bitmap = std::move(corrected);
    return 0;
}

void divur_terminate(void** slot) { SMDeleteWork<DIVURWork>(slot); }
