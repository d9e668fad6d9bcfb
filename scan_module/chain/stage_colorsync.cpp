// Colour matching of 48-bit lines in place.
#include <cstddef>
#include <cstring>
#include <new>

#include "scan_module/chain/stage_filters.h"

// The request carries profile locations in the colour layer's own layout.
static_assert(sizeof(CMProfileLocation) == sizeof(colour::CMProfileLocation));
// With equal sizes and equal offsets of u, openGiven may copy the location's bytes from one type
// to the other.
static_assert(offsetof(CMProfileLocation, u) == offsetof(colour::CMProfileLocation, u));

namespace {

// Going through unsigned and the mask drops the sign extension: an error of -1 keeps 0xffff and
// becomes 0x2000ffff.
std::int32_t colourError(colour::CMError e) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e) & 0xffffu) | kSMErrorColorSyncBase;
}

// Opens a given location; no location: no profile (the display's is used in its place).
colour::CMError openGiven(const CMProfileLocation* given, colour::CMProfileRef* prof) {
    *prof = nullptr;
    if (!given) return colour::cmNoErr;
    colour::CMProfileLocation location;
    location.locType = given->locType;
    std::memcpy(location.u.bytes, given->u.bytes, sizeof location.u.bytes);
    return colour::CMOpenProfile(prof, &location);
}

}  // namespace

std::int32_t ColorSync_Initialize(std::unique_ptr<SMColorSyncWork>& slot, const CMProfileLocation* source,
                                  const CMProfileLocation* target, std::int32_t width) {
    // Cleared first, so a return with an error leaves the slot null even when it held an earlier
    // stage.
    slot.reset();
    auto w = std::unique_ptr<SMColorSyncWork>(new (std::nothrow) SMColorSyncWork);
    if (!w) return kSMErrorColorSyncNoMemory;
    colour::CMProfileRef src = nullptr, dst = nullptr;
    colour::CMError e = openGiven(source, &src);
    // Each step runs only while the ones before it succeeded, so e keeps the first error.
    if (e == colour::cmNoErr) e = openGiven(target, &dst);
    if (e == colour::cmNoErr) e = colour::NCWNewColorWorld(&w->world, src, dst);
    // Closed before e is looked at, so a failure leaves neither profile open.
    colour::CMCloseProfile(src);
    colour::CMCloseProfile(dst);
    if (e != colour::cmNoErr) return colourError(e);

    const std::size_t pixels = width > 0 ? static_cast<std::size_t>(width) : 0;
    w->bitmap.width = pixels;
    w->bitmap.height = 1;
    // Three samples of two bytes: 1001 pixels take 6006 bytes.
    w->bitmap.rowBytes = pixels * 6;
    w->bitmap.pixelSize = 48;
    w->bitmap.space = colour::cmRGB48Space;
    slot = std::move(w);
    return 0;
}

std::int32_t colorsync_set_and_get_line(SMColorSyncWork* work, std::uint8_t* line) {
    // The record owns no pixels; its bitmap is pointed at the caller's buffer anew for each line.
    work->bitmap.image = reinterpret_cast<char*>(line);
    const colour::CMError e = colour::CWMatchBitmap(work->world, &work->bitmap);
    return e == colour::cmNoErr ? 1 : colourError(e);
}

void ColorSync_Terminate(std::unique_ptr<SMColorSyncWork>& slot) { slot.reset(); }
