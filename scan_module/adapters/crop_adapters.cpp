// Multi-crop search, result check, crop cut-out and document-type flags.
#include "scan_module/adapters/crop_adapters.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"
#include "scan_module/adapters/adapter_common.h"

namespace {

// Zero stays zero; other results go into SMAdapterError with category 0. The parameter has 64 bits
// so that an unsigned plug-in code and the adapters' own -1 both keep their value on the way in.
// Code 2 ends as 0x04000002, and -1 as 0x0400FFFF.
std::int32_t composed(std::int64_t r) { return r == 0 ? 0 : SMAdapterError(kSMModuleMC, 0, r); }
std::int32_t storeError(std::int32_t code) { return SMModuleCode(kSMModuleMC, code); }

std::int32_t bitsPerPixel(const smBITMAP_5& b) { return b.samples * b.depth; }

// The image information in the form of the version: short (16-bit fields) or long.
struct ImageInfo {
    // Both forms are held side by side, and isLong picks the one that get(), width() and height()
    // use. What a plug-in writes through get() is therefore read back from the same form.
    MC_IMAGE_INFO_SHORT brief{};
    MCImageInfo full{};
    bool isLong = false;
    const void* get() const { return isLong ? static_cast<const void*>(&full) : static_cast<const void*>(&brief); }
    void* get() { return isLong ? static_cast<void*>(&full) : static_cast<void*>(&brief); }
    std::int32_t width() const { return isLong ? full.width : brief.width; }
    std::int32_t height() const { return isLong ? full.height : brief.height; }
};

// Width, height, x and y are arguments because DoAdjustImage passes its own region, while
// resolution, line length and bits per pixel come from the bitmap. Both forms are filled whatever
// isLong says; the short one holds values up to 65535.
ImageInfo imageInfo(bool isLong, std::int32_t width, std::int32_t height, const smBITMAP_5& b, std::int32_t x,
                    std::int32_t y) {
    ImageInfo i;
    i.isLong = isLong;
    const auto lineBytes = static_cast<std::int32_t>(b.lineBytes);
    i.full = MCImageInfo{width, height, b.resolution_x, b.resolution_y, lineBytes, bitsPerPixel(b), x, y};
    i.brief = MC_IMAGE_INFO_SHORT{static_cast<std::uint16_t>(width),
                                  static_cast<std::uint16_t>(height),
                                  static_cast<std::uint16_t>(b.resolution_x),
                                  static_cast<std::uint16_t>(b.resolution_y),
                                  static_cast<std::uint16_t>(lineBytes),
                                  static_cast<std::uint16_t>(bitsPerPixel(b)),
                                  static_cast<std::uint16_t>(x),
                                  static_cast<std::uint16_t>(y)};
    return i;
}

// A version-1 plug-in writes 48-byte entries; they become 56-byte entries with flag and resolution 0.
void widenVersion1(MC_SEARCH_RESULT& r) {
    // The copy is needed because the wider entries are written over the narrow ones: entry 0 fills
    // bytes 0 to 55 of the array, and the narrow entry 1 starts at byte 48, so it would lose its
    // first 8 bytes before being read.
    alignas(MC_SEARCH_RESULT) std::uint8_t raw[sizeof(MC_SEARCH_RESULT)];
    std::memcpy(raw, &r, sizeof raw);
    for (int i = 0; i < kMCMaxCrops; ++i) {
        // Zeroed first, since the copy below fills just the first 48 of the 56 bytes. All 16
        // entries are converted whatever count says, so this does not depend on clampCount having
        // run.
        MCINFO e{};
        std::memcpy(&e, raw + offsetof(MC_SEARCH_RESULT, entry) + static_cast<std::size_t>(i) * kMCVersion1EntryBytes,
                    kMCVersion1EntryBytes);
        r.entry[i] = e;
    }
}

// The crop count of a plug-in indexes 16 entries.
void clampCount(MC_SEARCH_RESULT& r) { r.count = std::min<std::uint16_t>(r.count, kMCMaxCrops); }

cf::Dictionary point(cf::Value x, cf::Value y) {
    cf::Dictionary d;
    d.set("X", std::move(x));
    d.set("Y", std::move(y));
    return d;
}

// A new memory bitmap of the cut-out that takes `pixels` (unpadded rows of `rowBytes`).
std::int32_t adoptCutOut(const smBITMAP_5& source, std::int32_t width, std::int32_t height, SmBlock pixels,
                         std::uint64_t rowBytes, std::unique_ptr<smBITMAP_5>* out) {
    auto b = std::make_unique<smBITMAP_5>();
    if (const std::int32_t r = b->CreateSMBitmap(-1, source.boundary, width, height, source.samples, source.depth,
                                                 source.resolution_x, source.resolution_y, "");
        r != 0)
        return storeError(r);
    // Equal line lengths let the bitmap take the buffer without a copy. Otherwise rows are moved
    // one by one: 5 pixels of 48 bits make rowBytes 30, and in a bitmap with lines of 32 bytes row
    // 2 goes from offset 60 to offset 64.
    if (b->lineBytes == rowBytes) {
        b->initWithBitmap(pixels.release());
    } else {
        SmBlock stored = SmAllocate(static_cast<std::uint64_t>(b->bitmap_size));
        if (!stored) return SMMemoryError(kSMModuleMC);
        const std::size_t copy = static_cast<std::size_t>(std::min<std::uint64_t>(rowBytes, b->lineBytes));
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(stored.get() + static_cast<std::size_t>(y) * b->lineBytes,
                        pixels.get() + static_cast<std::size_t>(y) * rowBytes, copy);
        b->initWithBitmap(stored.release());
    }
    b->Reset();
    *out = std::move(b);
    return 0;
}

}  // namespace

// ---- MC ----

namespace {

// The plug-in reads the tag-record file by its own size field: a loaded file must hold its header
// and be no shorter than that field says.
bool parameterFileFits(const PlugInInfo* entry) {
    const std::optional<std::size_t> size = SMEntryParameterSize(entry);
    if (!size) return true;  // not a loaded file (the path of a version-1 entry)
    // This test must come first: the size field lies in bytes 8 to 11, and a shorter file might
    // not hold them.
    if (*size < 16) return false;
    std::uint32_t declared = 0;
    std::memcpy(&declared, entry->Parameter + 8, 4);
    // A file may be longer than its size field says but not shorter: 40 declared in 64 bytes
    // passes, 64 declared in 40 bytes fails.
    return declared <= *size;
}

}  // namespace

// Loading comes before the size check, which can judge only a loaded file, and the check comes
// before the plug-in gets the bytes. Version 1 skips the loading and hands over entry->Parameter
// as it is. A missing initialise operation gives the same error as a failed load.
std::int32_t startMC(PlugInInfo* entry, std::int32_t version) {
    if (!entry) return composed(-1);
    if ((version == 2 || version == 3) && SMLoadEntryParameter(entry) != 0) return composed(-1);
    if (!parameterFileFits(entry)) return composed(-1);
    auto init = SMOperation<MCInitializeFn>(entry, kMCOpInitialize);
    return composed(init ? init(entry->Parameter) : -1);
}

// Initialises the plug-in again before the search, but loads no file: for versions 2 and 3 startMC
// must have loaded Parameter already. The result is reset on entry and set only on success, so a
// failed call leaves it null even if it held an earlier one.
std::int32_t MC2_search(PlugInInfo* entry, smBITMAP_5* bitmap, MCSearchResultPtr* result, std::int32_t version) {
    if (result) result->reset();
    if (!bitmap || !result) return composed(-1);
    auto init = SMOperation<MCInitializeFn>(entry, kMCOpInitialize);
    auto search = SMOperation<MCSearchFn>(entry, kMCOpSearch);
    if (!init || !search || !bitmap->GetBitmapPointer() || !parameterFileFits(entry)) return composed(-1);
    const ImageInfo info = imageInfo(version == 3, bitmap->width, bitmap->height, *bitmap, 0, 0);
    MCSearchResultPtr found(new (std::nothrow) MC_SEARCH_RESULT{});
    if (!found) return SMMemoryError(kSMModuleMC);
    if (const std::uint32_t r = init(entry->Parameter); r != 0) return composed(r);
    if (const std::uint32_t r = search(info.get(), bitmap->GetBitmapPointer(), found.get()); r != 0) return composed(r);
    if (version <= 1) widenVersion1(*found);
    clampCount(*found);
    *result = std::move(found);
    return 0;
}

cf::Array MC2(PlugInInfo* entry, smBITMAP_5* bitmap, std::int32_t version) {
    MCSearchResultPtr result;
    // The error code is dropped here; a caller that needs it uses MC2_search. A search that
    // succeeds with count 0 gives an array without entries, not the null array.
    if (MC2_search(entry, bitmap, &result, version) != 0) return cf::Array::null();
    return Make_MC2_Array(result.get());
}

cf::Array Make_MC2_Array(const MC_SEARCH_RESULT* result) {
    if (!result) return cf::Array::null();
    cf::Array crops;
    // Clamped again because a caller may pass a result that did not come from MC2_search.
    const int n = std::min<int>(result->count, kMCMaxCrops);
    for (int i = 0; i < n; ++i) {
        const MCINFO& e = result->entry[i];
        cf::Array points;
        for (const MCPoint& p : e.p) points.push_back(point(p.x, p.y));
        cf::Dictionary d;
        d.set("points", points);
        d.set("min", point(e.min.x, e.min.y));
        d.set("max", point(e.max.x, e.max.y));
        crops.push_back(d);
    }
    return crops;
}

MCSearchResultPtr MC2_not_found(const smBITMAP_5* bitmap, std::int32_t resolutionX, std::int32_t resolutionY) {
    if (!bitmap) return nullptr;
    MCSearchResultPtr r(new (std::nothrow) MC_SEARCH_RESULT{});
    if (!r) return nullptr;
    // A resolution at or below the multi-crop one keeps the image's own size.
    const std::int32_t fx = resolutionX > 0 ? std::max(bitmap->resolution_x / resolutionX, 1) : 1;
    const std::int32_t fy = resolutionY > 0 ? std::max(bitmap->resolution_y / resolutionY, 1) : 1;
    // Integer division: 600 over 75 gives factor 8, so a width of 800 ends at 800 / 8 - 1 = 99,
    // the last pixel inside. The factors are at least 1, which keeps these divisions defined when
    // the bitmap's resolution is below the multi-crop one.
    const std::int32_t right = bitmap->width / fx - 1, bottom = bitmap->height / fy - 1;
    r->count = 1;
    MCINFO& e = r->entry[0];
    e.min = {0, 0};
    e.max = {right, bottom};
    // Corners run clockwise from the top left, so p[1] and p[3] are the neighbours of p[0], as
    // DoAdjustImageMCK uses them.
    e.p[0] = {0, 0};
    e.p[1] = {right, 0};
    e.p[2] = {right, bottom};
    e.p[3] = {0, bottom};
    return r;
}

cf::Array MC2_NOPAPER(const smBITMAP_5* bitmap, std::int32_t resolutionX, std::int32_t resolutionY) {
    const MCSearchResultPtr r = MC2_not_found(bitmap, resolutionX, resolutionY);
    return r ? Make_MC2_Array(r.get()) : cf::Array::null();
}

std::int32_t DoAdjustImage(PlugInInfo* entry, smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                           std::int32_t version, std::int32_t offsetX, std::int32_t offsetY, std::int32_t width,
                           std::int32_t height) {
    // Cleared before the checks, so that a refused call leaves no earlier cut-out behind either.
    if (out) out->reset();
    auto adjust = SMOperation<MCAdjustFn>(entry, kMCOpAdjust);
    if (!bitmap || !crop || !out || !adjust || !bitmap->GetBitmapPointer()) return composed(-1);
    const bool isLong = version == 3;
    const ImageInfo source = imageInfo(isLong, width, height, *bitmap, offsetX, offsetY);
    // Starts as a copy so that the plug-in finds resolution and pixel format filled in. The size
    // read back below is the one the plug-in left here.
    ImageInfo target = source;
    void* pixels = nullptr;
    const std::uint32_t r = adjust(source.get(), bitmap->GetBitmapPointer(), crop, target.get(), &pixels, 0);
    // Taken over before the return code is looked at, so the buffer is freed on the error paths
    // below, also when the plug-in fails after allocating it.
    SmBlock cut(static_cast<std::uint8_t*>(pixels));
    if (r != 0) return composed(r);
    if (!cut) return SMMemoryError(kSMModuleMC);
    const std::int32_t tw = target.width(), th = target.height();
    if (tw <= 0 || th <= 0) return composed(kMCKBadCrop);
    // The product is formed in 64 bits before the division: 5 pixels of 48 bits give 240 / 8 = 30
    // bytes.
    const std::uint64_t rowBytes =
        static_cast<std::uint64_t>(tw) * static_cast<std::uint64_t>(bitsPerPixel(*bitmap)) / 8;
    return adoptCutOut(*bitmap, tw, th, std::move(cut), rowBytes, out);
}

std::int32_t DoAdjustImageMCK(smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                              std::int32_t offsetX, std::int32_t offsetY, std::int32_t sourceWidth,
                              std::int32_t sourceHeight, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                              std::int32_t mcResolution) {
    if (out) out->reset();
    if (!bitmap || !crop || !out || !bitmap->GetBitmapPointer()) return composed(-1);
    SmBlock block;
    std::int32_t ow = 0, oh = 0;
    // Three corners are enough: p[0] is the origin, p[1] and p[3] are the ends of the two edges
    // that leave it, and p[2] is not passed.
    const std::int32_t r = MCK_AdjustImage_V2(
        crop->p[0].x, crop->p[0].y, crop->p[1].x, crop->p[1].y, crop->p[3].x, crop->p[3].y, bitmap->GetBitmapPointer(),
        bitmap->resolution_y, offsetX, offsetY, sourceWidth, sourceHeight, static_cast<std::int64_t>(bitmap->lineBytes),
        bitmap->samples, bitmap->depth, block, &ow, &oh, bitmap->boundary, trim.minX, trim.maxX, trim.minY, trim.maxY,
        tx, ty, mcResolution);
    if (r != 0) return composed(r);
    auto b = std::make_unique<smBITMAP_5>();
    if (const std::int32_t c = b->CreateSMBitmap(-1, bitmap->boundary, ow, oh, bitmap->samples, bitmap->depth,
                                                 bitmap->resolution_x, bitmap->resolution_y, "");
        c != 0)
        return storeError(c);
    // The block goes in as it is, without the row copy of adoptCutOut. This relies on the
    // resampler laying out its rows by the boundary it was given, the same one the new bitmap was
    // created with.
    b->initWithBitmap(block.release());
    b->Reset();
    *out = std::move(b);
    return 0;
}

std::int32_t DoAdjustImageMCKF(smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                               std::int32_t offsetX, std::int32_t offsetY, std::int32_t sourceWidth,
                               std::int32_t sourceHeight, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                               std::int32_t mcResolution, const std::string& outputPath) {
    if (out) out->reset();
    if (!bitmap || !crop || !out) return composed(-1);
    // From here on fd is a plain descriptor without an owner: the failure paths close it by hand,
    // and on success it goes to the new bitmap. A further early return would need its own close.
    const int fd = ::open(outputPath.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) return SMAdapterError(kSMModuleMC, kSMCatOpen, 0);
    const MCImageInfo source{sourceWidth,
                             sourceHeight,
                             bitmap->resolution_x,
                             bitmap->resolution_y,
                             static_cast<std::int32_t>(bitmap->lineBytes),
                             bitsPerPixel(*bitmap),
                             offsetX,
                             offsetY};
    MCImageInfo target = source;
    const int sourceFd = bitmap->fp != 0 ? bitmap->fp - 1 : 0;
    const std::int32_t r = MCKF_AdjustImage(source, bitmap->GetBitmapPointer(), *crop, &target, trim, tx, ty,
                                            bitmap->boundary, sourceFd, fd, mcResolution);
    if (r != 0) {
        ::close(fd);
        return composed(r);
    }
    auto b = std::make_unique<smBITMAP_5>();
    // Created only now because the size of the cut-out is known only after the resampling.
    if (const std::int32_t c = b->CreateSMBitmap(2, bitmap->boundary, target.width, target.height, bitmap->samples,
                                                 bitmap->depth, bitmap->resolution_x, bitmap->resolution_y, outputPath);
        c != 0) {
        ::close(fd);
        return storeError(c);
    }
    b->initWithBitmapFP(fd);
    b->Reset();
    *out = std::move(b);
    return 0;
}

// ---- MC2P ----

std::int32_t startMC2P(PlugInInfo* entry) {
    if (!entry) return composed(-1);
    if (SMLoadEntryParameter(entry) != 0) return composed(-1);
    auto init = SMOperation<MC2PInitializeFn>(entry, kMC2POpInitialize);
    return composed(init ? init(entry->Parameter) : -1);
}

std::int32_t MC2P_search(PlugInInfo* entry, smBITMAP_5* bitmap, MC_SEARCH_RESULT* result, std::int32_t version) {
    auto init = SMOperation<MC2PInitializeFn>(entry, kMC2POpInitialize);
    auto search = SMOperation<MC2PSearchFn>(entry, kMC2POpSearch);
    if (!bitmap || !result || !init || !search || !bitmap->GetBitmapPointer()) return composed(-1);
    // The long form belongs to version 2 here, whereas the MC adapters use it for version 3.
    const ImageInfo info = imageInfo(version == 2, bitmap->width, bitmap->height, *bitmap, 0, 0);
    if (const std::uint32_t r = init(entry->Parameter); r != 0) return composed(r);
    const std::uint32_t r = search(info.get(), bitmap->GetBitmapPointer(), result);
    // Done before the return code is used, because result belongs to the caller, who could read
    // its count after a failure too.
    clampCount(*result);
    return composed(r);
}

// ---- DDT ----

std::int32_t DetectDocumentType(PlugInInfo* entry, const MC_SEARCH_RESULT* result, std::int32_t index,
                                std::int32_t zero, std::uint32_t* flags) {
    auto init = SMOperation<DDTInitFn>(entry, kDDTOpInit);
    auto exec = SMOperation<DDTExecFn>(entry, kDDTOpExec);
    auto release = SMOperation<DDTFreeFn>(entry, kDDTOpFree);
    if (!init || !exec || !release || !result || !flags) return composed(-1);
    if (const std::uint32_t r = init(); r != 0) return composed(r);
    // From here the plug-in's code is returned bare: an exec failure 240 comes back as 240, while
    // an init failure 5 comes back as 0x04000005. A caller cannot read the module number out of
    // the former.
    if (const std::uint32_t r = exec(result, static_cast<std::uint8_t>(index), static_cast<std::uint32_t>(zero), flags);
        r != 0)
        return static_cast<std::int32_t>(r);
    return static_cast<std::int32_t>(release());
}
