// MSG_SET and MSG_RESET of the capabilities.
//
// A set reads the host's container through the TWAINHandler readers and never frees it. A
// container that cannot be read (short, lying, an enumeration over the capability's limit or
// with an index outside its list) is refused with TWCC_BADVALUE before anything changes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "twain_source/capabilities/ds_capability_tables.h"

namespace ds::caps {

namespace {

using DS = QLTWAIN_KV582N_180100;

// Bytes of enumeration items that a set accepts.
constexpr std::size_t kFramesLimit = 256;
// These limits are in bytes, so the number of items that fit depends on the item type: 208 bytes
// hold 104 items of 16 bits but 52 items of 32 bits.
constexpr std::size_t kCompressionLimit = 208;
constexpr std::size_t kPixelTypeLimit = 144;
// 96 bytes take 48 units of 16 bits; a list of 49 needs 98 bytes and is refused.
constexpr std::size_t kUnitsLimit = 96;
// The resolutions and the scaling usually come as TW_FIX32, 4 bytes each, so 20 of them fit and a
// list of 21 (84 bytes) is refused.
constexpr std::size_t kValueLimit = 80;  // scaling, threshold, brightness, contrast, resolutions
constexpr std::size_t kBitDepthLimit = 72;
// The resolutions the source scans at, dots per inch.
constexpr std::int32_t kResolutionMin = 25, kResolutionMax = 9600;
constexpr std::size_t kListLimit = 64;   // transfer mode, file format, orientations
// Room for 16 items of 16 bits.
constexpr std::size_t kSmallLimit = 32;  // planar/chunky, pixel flavour

// An enumeration as read from the host: the items copied into a buffer of the largest limit.
struct Enumeration {
    // The item type decides how wide one item in `items` is and how value() reads it.
    TW_UINT16 itemType = 0;
    TW_UINT16 count = 0;
    // Both indices are kept at the container's full 32 bits. Cut to 16 bits, 0x10000 would look
    // like index 0 and pass for a valid one.
    TW_UINT32 currentIndex = 0;
    TW_UINT32 defaultIndex = 0;
    // readEnumeration tells the reader the capability's limit, not the size of this buffer. A
    // limit handed to it must therefore not exceed kFramesLimit, or the copy would run past the
    // array.
    std::array<unsigned char, kFramesLimit> items{};

    // An integer item's low 16 bits, unsigned; a TW_FIX32 item's whole part; nullopt otherwise.
    std::optional<std::int32_t> value(TW_UINT32 index) const {
        // There is no bounds check here. The index must be below `count`, which readEnumeration
        // has made sure of for the current and the default index before it returns success.
        const std::size_t size = static_cast<std::size_t>(TWAINHandler::getItemSize(itemType));
        const unsigned char* p = items.data() + index * size;
        switch (itemType) {
        // A signed byte is read as unsigned too, so 0xFF gives 255 and not -1.
        case TWTY_INT8:
        case TWTY_UINT8: return p[0];
        // A 32-bit item is cut to its first two bytes, the low half on a little-endian machine. A
        // 16-bit -1 comes out as 65535, and a caller that narrows the result to int16 gets -1
        // back.
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
        case TWTY_INT32:
        case TWTY_UINT32: {
            std::uint16_t low;
            // Copied with memcpy because a byte buffer promises no alignment for wider reads.
            std::memcpy(&low, p, sizeof low);
            return low;
        }
        // The fraction is dropped: an item of 2.5 gives 2 and one of 0.5 gives 0. Setters that
        // read lists through this function lose the fraction for the same reason.
        case TWTY_FIX32: {
            TW_FIX32 fix32;
            std::memcpy(&fix32, p, sizeof fix32);
            return getWholeValue(fix32);
        }
        // Frames and strings have no single number. read16 turns the nullopt into TWCC_BADVALUE,
        // and setFrames reads the item bytes itself instead.
        default: return std::nullopt;
        }
    }
    std::optional<std::int32_t> current() const { return value(currentIndex); }
    std::optional<std::int32_t> byDefault() const { return value(defaultIndex); }
};

// Fills `e` and checks both indices, which is what lets current() and byDefault() be called
// afterwards. On a failure `e` may be partly filled and must not be used.
Code readEnumeration(pTW_CAPABILITY cap, std::size_t limit, Enumeration& e) {
    // These two take the reader's shortened indices and are not used further.
    TW_UINT16 current = 0, def = 0;
    if (TWAINHandler::getEnumeration(cap, &e.itemType, &e.count, &current, &def, e.items.data(), limit, false) != noErr)
        return TWCC_BADVALUE;
    // The reader hands the indices cut to 16 bits; judge them by the container's own 32 bits,
    // which the reader has found inside the handle.
    std::memcpy(&e.currentIndex, *static_cast<Handle>(cap->hContainer) + offsetof(TW_ENUMERATION, CurrentIndex),
                sizeof e.currentIndex);
    // The field is copied byte by byte out of the packed record, where a 32-bit index does not sit
    // on a 4-byte boundary.
    std::memcpy(&e.defaultIndex, *static_cast<Handle>(cap->hContainer) + offsetof(TW_ENUMERATION, DefaultIndex),
                sizeof e.defaultIndex);
    // An empty list fails here as well: with a count of 0 even index 0 is not below the count.
    // Success thus means that at least one item exists.
    if (e.currentIndex >= e.count || e.defaultIndex >= e.count) return TWCC_BADVALUE;
    return TWCC_SUCCESS;
}

// The item type is not asked for, so the caller interprets the 32 bits as its capability expects.
// Setters that do not look at ConType first, such as those for the indicators and the transfer
// count, depend on this read failing for another container kind.
Code readOneValue(pTW_CAPABILITY cap, TW_UINT32& item) {
    return TWAINHandler::getOneValue(cap, nullptr, &item, false) == noErr ? TWCC_SUCCESS : TWCC_BADVALUE;
}

// Takes the range's current value alone; the minimum, maximum, step and default are passed as null
// because scaling, threshold, brightness and contrast have no field for them.
Code readRangeCurrent(pTW_CAPABILITY cap, TW_UINT32& item) {
    return TWAINHandler::getRange(cap, nullptr, nullptr, nullptr, nullptr, nullptr, &item, false) == noErr
               ? TWCC_SUCCESS
               : TWCC_BADVALUE;
}

// The high half is ignored, so 0x00010009 gives 9. The result lies between 0 and 65535.
std::int32_t low16(TW_UINT32 item) { return static_cast<std::int32_t>(item & 0xFFFFu); }
// Treats the 32 bits as a TW_FIX32 and drops the fraction, so an item holding 300.5 gives 300.
std::int32_t wholeOf(TW_UINT32 item) { return getWholeValue(fix32Of(item)); }

// The value of a one value (low 16 bits) or of an enumeration's current item, and the
// enumeration's default item; `other` for any other container kind.
struct Value16 {
    // An `other` container leaves the code at success. A caller therefore has to look at both
    // `code` and `other` before it uses `value`.
    Code code = TWCC_SUCCESS;
    bool other = false;
    // Tells whether `defaultValue` means anything: a one value leaves it at 0, and copying that 0
    // would overwrite the default in force.
    bool fromEnumeration = false;
    std::int32_t value = 0;
    std::int32_t defaultValue = 0;
};

// The common reader of the 16-bit settings. It stores nothing in the source, so each setter
// decides for itself what another container kind means: ignore it, refuse it or fall back to a
// preset.
Value16 read16(pTW_CAPABILITY cap, std::size_t limit) {
    Value16 v;
    if (cap->ConType == TWON_ONEVALUE) {
        TW_UINT32 item = 0;
        v.code = readOneValue(cap, item);
        // The value is filled in even after a failed read, so `code` has to be tested first.
        v.value = low16(item);
        return v;
    }
    if (cap->ConType == TWON_ENUMERATION) {
        Enumeration e;
        v.code = readEnumeration(cap, limit, e);
        if (v.code != TWCC_SUCCESS) return v;
        auto current = e.current();
        auto def = e.byDefault();
        // Reached by a well-formed list whose item type has no number, for example a list of
        // frames.
        if (!current || !def) {
            v.code = TWCC_BADVALUE;
            return v;
        }
        v.fromEnumeration = true;
        v.value = *current;
        v.defaultValue = *def;
        return v;
    }
    v.other = true;
    return v;
}

// As read16, but a one value or a range gives the whole part of its TW_FIX32.
Value16 readWhole(pTW_CAPABILITY cap, std::size_t limit) {
    // A range is handled here because read16 would report it as `other`.
    if (cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_RANGE) {
        Value16 v;
        TW_UINT32 item = 0;
        v.code = cap->ConType == TWON_ONEVALUE ? readOneValue(cap, item) : readRangeCurrent(cap, item);
        v.value = wholeOf(item);
        return v;
    }
    // A list needs no special case: value() gives the whole part of a TW_FIX32 item and the plain
    // number of a 16-bit item, so both kinds of list work. An array comes back as `other`.
    return read16(cap, limit);
}

// The four types for which value() is sure to return a number, which is why readChoice may
// dereference current() and byDefault() without a test.
bool isByteOr16BitList(TW_UINT16 itemType) {
    return itemType == TWTY_INT16 || itemType == TWTY_UINT16 || itemType == TWTY_INT8 || itemType == TWTY_UINT8;
}

// The transfer mode and the file format: a one value, or an enumeration of byte or 16-bit items
// whose current item is taken, else its default item, when accepted.
template <class Accepts>
Code readChoice(pTW_CAPABILITY cap, Accepts accepts, std::int32_t& value) {
    if (cap->ConType == TWON_ONEVALUE) {
        TW_UINT32 item = 0;
        // TWCC_SUCCESS is 0, so the condition is true just for a failure, which is handed on
        // unchanged. The same form is used throughout the setters.
        if (Code code = readOneValue(cap, item)) return code;
        value = low16(item);
        return accepts(value) ? TWCC_SUCCESS : TWCC_BADVALUE;
    }
    // Anything but a one value is taken for an enumeration, so the caller must have dealt with
    // ranges and arrays before.
    Enumeration e;
    if (Code code = readEnumeration(cap, kListLimit, e)) return code;
    if (!isByteOr16BitList(e.itemType)) return TWCC_BADVALUE;
    value = *e.current();
    // With file transfer off, the list {1, 2} with current index 0 and default index 1 first tries
    // 1, which the transfer mode refuses, and then takes 2. `value` is written on a refusal too,
    // so callers copy it after success only.
    if (accepts(value)) return TWCC_SUCCESS;
    value = *e.byDefault();
    return accepts(value) ? TWCC_SUCCESS : TWCC_BADVALUE;
}

Code setTransferMode(DS& ds, pTW_CAPABILITY cap) {
    // A range or an array is not read at all: it selects memory transfer and counts as success.
    if (cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION) {
        ds.mTransferMode = TWSX_MEMORY;
        return TWCC_SUCCESS;
    }
    // File transfer is acceptable just while mIsOrgFileTransfer is positive; native and memory
    // transfer need no condition.
    auto accepts = [&](std::int32_t v) {
        return v == TWSX_NATIVE || v == TWSX_MEMORY || (v == TWSX_FILE2 && ds.mIsOrgFileTransfer > 0);
    };
    std::int32_t value = 0;
    if (Code code = readChoice(cap, accepts, value)) return code;
    ds.mTransferMode = static_cast<std::int16_t>(value);
    return TWCC_SUCCESS;
}

Code setFileFormat(DS& ds, pTW_CAPABILITY cap) {
    // This test comes first so that without file transfer even a range or an array, which would
    // otherwise select SPIFF, is refused.
    if (ds.mIsOrgFileTransfer <= 0) return TWCC_BADVALUE;
    if (cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION) {
        ds.mFileFormat = TWFF_SPIFF;
        return TWCC_SUCCESS;
    }
    auto accepts = [](std::int32_t v) { return v == TWFF_TIFF || v == TWFF_SPIFF; };
    std::int32_t value = 0;
    if (Code code = readChoice(cap, accepts, value)) return code;
    ds.mFileFormat = static_cast<std::int16_t>(value);
    return TWCC_SUCCESS;
}

// Compression and planar/chunky: only the one value the source has.
Code setOnlyZero(pTW_CAPABILITY cap, std::size_t limit) {
    // No setting is stored, since there is nothing to choose. An unreadable container gives
    // TWCC_BADVALUE, while a readable value other than 0 gives TWCC_CAPUNSUPPORTED, so the host
    // can tell the two apart.
    Value16 v = read16(cap, limit);
    if (v.other) return TWCC_SUCCESS;
    if (v.code) return v.code;
    return v.value == 0 ? TWCC_SUCCESS : TWCC_CAPUNSUPPORTED;
}

Code setPixelType(DS& ds, pTW_CAPABILITY cap) {
    Value16 v = read16(cap, kPixelTypeLimit);
    if (v.code) return v.code;
    // Another container kind keeps the type but does not return: the switch below still runs and
    // brings the dependent fields in line with the type in force.
    if (!v.other) {
        ds.mCurPixelType = static_cast<std::int16_t>(v.value);
        if (v.fromEnumeration) ds.mDefPixelType = static_cast<std::int16_t>(v.defaultValue);
    }
    switch (ds.mCurPixelType) {
    // Black and white sets the current depth as well. Gray and RGB leave it alone, and
    // keepOfferedDepth, run after the set, replaces a depth that the new type does not offer by 8.
    case TWPT_BW:
        ds.mSamplesPerPixel = 1;
        ds.mCurBitDepth = 1;
        ds.mDefBitDepth = 1;
        break;
    case TWPT_GRAY:
        ds.mSamplesPerPixel = 1;
        ds.mDefBitDepth = 8;
        break;
    case TWPT_RGB:
        ds.mSamplesPerPixel = 3;
        ds.mDefBitDepth = 8;
        break;
    // A type the source does not know is stored without touching the samples or the depths.
    default: break;
    }
    // Multi-page push scans have no black-and-white path.
    if (ds.mMultiPage == 1 && ds.mPullPush == 1 && ds.mCurPixelType == TWPT_BW) {
        // Comes after the switch so that it overrides what the black-and-white case has just set.
        // The default pixel type is left as it is.
        ds.mCurPixelType = TWPT_GRAY;
        ds.mSamplesPerPixel = 1;
        ds.mCurBitDepth = 8;
    }
    return TWCC_SUCCESS;
}

Code setBitDepth(DS& ds, pTW_CAPABILITY cap) {
    Value16 v = read16(cap, kBitDepthLimit);
    if (v.other) return TWCC_SUCCESS;
    if (v.code) return v.code;
    // Only what the query offers: 16 bits where the scanner part has none would fail the scan.
    if (!offersBitDepth(ds, v.value)) return TWCC_BADVALUE;
    // The cast is harmless here because offersBitDepth has already accepted the value.
    ds.mCurBitDepth = static_cast<std::int16_t>(v.value);
    // The list's default is taken on its own merit: if it is not offered, the old default stays
    // and the set still succeeds. From {1, 8, 16} with current index 2 and default index 1, 16
    // becomes current and 8 the default.
    if (v.fromEnumeration && offersBitDepth(ds, v.defaultValue))
        ds.mDefBitDepth = static_cast<std::int16_t>(v.defaultValue);
    return TWCC_SUCCESS;
}

// A change of pixel type or scanner part can leave a depth in force that the new one has not
// (16 bits set for the film, then the platen chosen): the scan then takes 8.
void keepOfferedDepth(DS& ds) {
    // Black and white and unknown types are left alone, because falling back to 8 bits makes sense
    // for gray and RGB alone.
    if (ds.mCurPixelType != TWPT_GRAY && ds.mCurPixelType != TWPT_RGB) return;
    if (!offersBitDepth(ds, ds.mCurBitDepth)) ds.mCurBitDepth = 8;
    if (!offersBitDepth(ds, ds.mDefBitDepth)) ds.mDefBitDepth = 8;
}

Code setScaling(pTW_CAPABILITY cap, float& scaling) {
    float value = 0.0f;  // another container kind counts as 0
    if (cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_RANGE) {
        TW_UINT32 item = 0;
        if (Code code = cap->ConType == TWON_ONEVALUE ? readOneValue(cap, item) : readRangeCurrent(cap, item))
            return code;
        // One values and ranges keep the fraction: whole 0 with fraction 16384 is 16384 / 65536 =
        // 0.25, the smallest scaling accepted.
        value = getFix32FloatValue(fix32Of(item));
    } else if (cap->ConType == TWON_ENUMERATION) {
        // Items of a list lose their fraction on the way, so 2.5 scales by 2, and 0.5 becomes 0
        // and is refused below.
        Value16 v = read16(cap, kValueLimit);
        if (v.code) return v.code;
        value = static_cast<float>(v.value);
    }
    // Both ends are included. The 0 left by an array falls below 0.25, so such a container is
    // refused without a test of its own.
    if (value < 0.25f || value > 4.0f) return TWCC_BADVALUE;
    scaling = value;
    return TWCC_SUCCESS;
}

// Threshold, brightness and contrast: stored without a range check.
Code setWhole(pTW_CAPABILITY cap, std::int32_t& field, bool reversed) {
    Value16 v = readWhole(cap, kValueLimit);
    if (v.other) return TWCC_SUCCESS;
    if (v.code) return v.code;
    // A reversed threshold is mirrored in 0..255: the host's 100 is stored as 155.
    field = reversed ? 255 - v.value : v.value;
    return TWCC_SUCCESS;
}

Code setGamma(DS& ds, pTW_CAPABILITY cap) {
    TW_UINT32 item = 0;
    if (Code code = readOneValue(cap, item)) return code;
    const float gamma = getFix32FloatValue(fix32Of(item));
    // Both ends are accepted. In fixed point 6554 / 65536 is just above 0.1 and passes, while 6553
    // / 65536 is just below and is refused.
    if (gamma < 0.1 || gamma > 10.0) return TWCC_BADVALUE;
    ds.mGamma = gamma;
    // Marks the gamma as the host's own, so that a later query answers it rather than the monitor
    // gamma of the preferences.
    ds.mAppSetGamma = 1;
    return TWCC_SUCCESS;
}

// A 16-bit current value with its default from an enumeration (units, orientations).
Code setCurrentAndDefault(pTW_CAPABILITY cap, std::size_t limit, std::int16_t& current, std::int16_t& def) {
    // The value is stored as sent, whether or not the query lists it; a list replaces the default
    // too.
    Value16 v = read16(cap, limit);
    if (v.other) return TWCC_SUCCESS;
    if (v.code) return v.code;
    current = static_cast<std::int16_t>(v.value);
    if (v.fromEnumeration) def = static_cast<std::int16_t>(v.defaultValue);
    return TWCC_SUCCESS;
}

struct ResolutionAxis {
    // The members are references into the settings record, so one setter serves both axes. Their
    // order must match the braces in capabilitySet, where the int32 fields could be swapped
    // without a compile error.
    std::int32_t& minValue;
    std::int32_t& maxValue;
    std::int32_t& stepSize;
    std::int32_t& defaultValue;
    std::int32_t& currentValue;
    std::int32_t& imageLength;  // mImageWidth or mImageLength
    // Divided by the optical resolution this gives the platen's size in inches: 20400 pixels at
    // 2400 dpi are 8.5 inches.
    float maxPixels;
    std::int32_t opticalResolution;
};

Code setResolution(pTW_CAPABILITY cap, ResolutionAxis axis) {
    // The work is done on copies, so a refusal at any point below leaves the axis as it was.
    std::int32_t minValue = axis.minValue, maxValue = axis.maxValue, step = axis.stepSize;
    std::int32_t def = axis.defaultValue, current = axis.currentValue;
    switch (cap->ConType) {
    case TWON_ONEVALUE: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        // A one value changes the current resolution alone and is judged by the range in force.
        // After a host has set 50 to 1200 dpi, a one value of 2400 is refused.
        current = wholeOf(item);
        break;
    }
    case TWON_RANGE: {
        TW_UINT32 r[5] = {};
        if (TWAINHandler::getRange(cap, nullptr, &r[0], &r[1], &r[2], &r[3], &r[4], false) != noErr)
            return TWCC_BADVALUE;
        minValue = wholeOf(r[0]);
        maxValue = wholeOf(r[1]);
        step = wholeOf(r[2]);
        def = wholeOf(r[3]);
        current = wholeOf(r[4]);
        break;
    }
    case TWON_ENUMERATION: {
        Value16 v = read16(cap, kValueLimit);
        if (v.code) return v.code;
        // A list brings no minimum, maximum or step, so the ones in force stay and limit the
        // current item.
        current = v.value;
        def = v.defaultValue;
        break;
    }
    // Unlike most setters, this one refuses an array instead of ignoring it.
    default: return TWCC_BADVALUE;
    }
    // The frame query and the image layout divide by the current resolution: a refused value
    // leaves the previous one in force.
    if (current <= 0) return TWCC_BADVALUE;
    // The source scans within the range its query and reset report; a value or range beyond it
    // would be taken and then fail the scan.
    if (minValue < kResolutionMin || maxValue > kResolutionMax || minValue > maxValue || current < minValue ||
        current > maxValue)
        return TWCC_BADVALUE;
    axis.minValue = minValue;
    axis.maxValue = maxValue;
    axis.stepSize = step;
    axis.defaultValue = def;
    axis.currentValue = current;
    // The scan area on this axis becomes the full platen at the new resolution: 300 dpi times 8.5
    // inches gives 2550 pixels, and 300 times 11.6925 inches gives 3507.75, cut to 3507.
    axis.imageLength =
        truncateToInt32(static_cast<float>(current) * pixelToInch(axis.maxPixels, axis.opticalResolution));
    return TWCC_SUCCESS;
}

Code setLightPath(DS& ds, pTW_CAPABILITY cap) {
    TW_UINT32 item = 0;
    if (Code code = readOneValue(cap, item)) return code;
    switch (low16(item)) {
    case TWLP_REFLECTIVE:
        // Reflective light means leaving the film unit. A source set to the feeder stays on the
        // feeder.
        if (ds.mScanningMode == ds::kScanningFilm) ds.mScanningMode = ds::kScanningPlaten;
        // Automatic scan 3 keeps its own read-ahead setting, here and in the transmissive case.
        if (ds.mAutoScan != 3) ds.mReadAhead = 0;
        return TWCC_SUCCESS;
    case TWLP_TRANSMISSIVE:
        // The capability of the device is tested before anything is written, so a source without a
        // film unit keeps its scanning mode.
        if (ds.mFAUSupported != 1) return TWCC_BADVALUE;
        ds.mScanningMode = ds::kScanningFilm;
        if (ds.mAutoScan != 3) ds.mReadAhead = 1;
        return TWCC_SUCCESS;
    default: return TWCC_BADVALUE;
    }
}

// A host frame edge in pixels at a resolution, by the current unit; any other unit keeps the
// number as it is.
double edgeToPixels(std::int16_t unit, TW_FIX32 edge, double resolution) {
    const float value = DSConvert::Fix32ToFloat(edge);
    switch (unit) {
    case TWUN_INCHES: return inchToPixel(value, resolution);
    case TWUN_CENTIMETERS: return cmToPixel(value, resolution);
    default: return value;
    }
}

void storeFrame(DS& ds, const TW_FRAME& frame) {
    // The X resolution serves all four edges, the vertical ones included. The frame query divides
    // by the same resolution, so 3600 comes back as 12 inches at 300 dpi even when the Y
    // resolution is 600. A change here needs the same change in the query.
    const double resolution = ds.mXResCurrentValue;
    const std::int16_t unit = ds.mCurMeasureUnit;
    ds.mFrame.Left = edgeToPixels(unit, frame.Left, resolution);
    ds.mFrame.Top = edgeToPixels(unit, frame.Top, resolution);
    ds.mFrame.Right = edgeToPixels(unit, frame.Right, resolution);
    ds.mFrame.Bottom = edgeToPixels(unit, frame.Bottom, resolution);
}

// Shortens `length` so that the area ends at the device's maximum; never below 0.
void clip(std::int32_t start, std::int32_t& length, std::int32_t maximum) {
    // The sum is made in 64 bits so that a large start and length cannot overflow. With start 300,
    // length 3300 and maximum 3507 the length becomes 3207; with start 3600 the difference is -93
    // and the length becomes 0.
    if (std::int64_t{start} + length > maximum)
        length = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{maximum} - start));
}

Code setFrames(DS& ds, pTW_CAPABILITY cap) {
    if (cap->ConType == TWON_ONEVALUE) {
        TW_FRAME frame{};
        if (TWAINHandler::getOneValueFrame(cap, nullptr, &frame, false) != noErr) return TWCC_BADVALUE;
        // A one value records the frame for later queries but leaves the scan area, mImageLeft to
        // mImageLength, untouched.
        storeFrame(ds, frame);
        return TWCC_SUCCESS;
    }
    if (cap->ConType != TWON_ENUMERATION) return TWCC_SUCCESS;

    Enumeration e;
    if (Code code = readEnumeration(cap, kFramesLimit, e)) return code;
    // The type must be checked before the copy below, which reads 16 bytes as a frame.
    // readEnumeration has already refused an empty list, so a first frame exists.
    if (e.itemType != TWTY_FRAME) return TWCC_BADVALUE;
    TW_FRAME frame;
    // The first frame is taken, whatever the current index says.
    std::memcpy(&frame, e.items.data(), sizeof frame);
    // Must come before storeFrame and the differences below, so that the stored frame and the scan
    // area both start from the corrected edges.
    ds.checkFrameMinusValue(&frame);
    storeFrame(ds, frame);

    const float left = DSConvert::Fix32ToFloat(frame.Left);
    const float top = DSConvert::Fix32ToFloat(frame.Top);
    const float height = DSConvert::Fix32ToFloat(frame.Bottom) - top;
    const float width = DSConvert::Fix32ToFloat(frame.Right) - left;
    const double xRes = ds.mXResCurrentValue;
    const double yRes = ds.mYResCurrentValue;
    // The vertical measures use the Y resolution and the horizontal ones the X resolution, unlike
    // the stored frame. For any other unit the area keeps its previous numbers, but it is still
    // clipped below.
    switch (ds.mCurMeasureUnit) {
    case TWUN_INCHES:
        ds.mImageLength = truncateToInt32(inchToPixel(height, yRes));
        ds.mImageWidth = truncateToInt32(inchToPixel(width, xRes));
        ds.mImageTop = truncateToInt32(inchToPixel(top, yRes));
        ds.mImageLeft = truncateToInt32(inchToPixel(left, xRes));
        break;
    case TWUN_CENTIMETERS:
        ds.mImageLength = truncateToInt32(cmToPixel(height, yRes));
        ds.mImageWidth = truncateToInt32(cmToPixel(width, xRes));
        ds.mImageTop = truncateToInt32(cmToPixel(top, yRes));
        ds.mImageLeft = truncateToInt32(cmToPixel(left, xRes));
        break;
    case TWUN_PIXELS:
        ds.mImageLength = truncateToInt32(height);
        ds.mImageWidth = truncateToInt32(width);
        ds.mImageTop = truncateToInt32(top);
        ds.mImageLeft = truncateToInt32(left);
        break;
    default: break;
    }

    // The feeder has its own maximum size; the film unit is measured by the platen's.
    const bool feeder = ds.mScanningMode == ds::kScanningFeeder;
    const float maxHeight = feeder ? ds.mMaxPixelADFHeight : ds.mMaxPixelHeight;
    const float maxWidth = feeder ? ds.mMaxPixelADFWidth : ds.mMaxPixelWidth;
    clip(ds.mImageTop, ds.mImageLength,
         truncateToInt32(static_cast<float>(yRes) * pixelToInch(maxHeight, ds.mOpticalYRes)));
    clip(ds.mImageLeft, ds.mImageWidth,
         truncateToInt32(static_cast<float>(xRes) * pixelToInch(maxWidth, ds.mOpticalXRes)));
    return TWCC_SUCCESS;
}

Code setCustom(DS& ds, pTW_CAPABILITY cap, const CustomCap& custom) {
    // A reference through the table's member pointer, so an assignment to `field` writes the
    // setting itself.
    std::uint16_t& field = ds.*custom.field;
    // Read once for all cases. Each case then decides in which order `other` and `code` count, and
    // a break leads to the common store at the end.
    Value16 v = read16(cap, custom.setLimit);
    const auto value = static_cast<std::uint16_t>(v.value);
    Code code = v.code;
    switch (custom.id) {
    case CCAP_COLORMATCHING:
        if (v.other) return TWCC_BADVALUE;
        if (code) return code;
        if (value != 0 && value != 2) return TWCC_BADVALUE;
        break;
    case CCAP_LUNE:
    case CCAP_SOFTLUNE: {
        if (v.other) return TWCC_SUCCESS;
        if (code) return code;
        // mLUNESupported names the one variant the device has: 1 for CCAP_LUNE and 2 for
        // CCAP_SOFTLUNE. Value 0 is accepted with either, and 1 to 3 need the matching variant.
        const std::int32_t offered = custom.id == CCAP_LUNE ? 1 : 2;
        if (value != 0 && !(value <= 3 && ds.mLUNESupported == offered)) return TWCC_BADVALUE;
        break;
    }
    case CCAP_ORDERREJECTION:
        if (v.other) return TWCC_SUCCESS;
        if (code) return code;
        // Switching it on needs a two-sided feeder (2); switching it off is possible on any
        // device.
        if (value != 0 && ds.mADFSupported != 2) return TWCC_CAPUNSUPPORTED;
        break;
    case CCAP_AUTOSCAN:
        // No early return here, because the read-ahead below has to follow mAutoScan even after a
        // refusal. With mAutoScan at 1, a refused 3 still leaves read-ahead on.
        if (!v.other && !code) {
            if (value == 3 && ds.mIsOrgFileTransfer > 0)
                code = TWCC_BADVALUE;
            else
                field = value;
        }
        // Whatever became of the value, an automatic scan reads ahead.
        if (ds.mAutoScan != 0) ds.mReadAhead = 1;
        return code;
    case CCAP_FILMMODE:
    case CCAP_FILMTYPE:
    case CCAP_FILMSCAN:
        // Another container kind withdraws the pending film command but keeps the field.
        if (v.other) {
            ds.mFilmScanCommand = 0;
            return TWCC_SUCCESS;
        }
        if (code) return code;
        field = value;
        // The command records which setting came last: 1 for the film mode, 2 for the film type
        // and the film scan.
        ds.mFilmScanCommand = custom.id == CCAP_FILMMODE ? 1 : 2;
        return TWCC_SUCCESS;
    default:
        if (v.other) return TWCC_SUCCESS;
        if (code) return code;
        break;
    }
    field = value;
    return TWCC_SUCCESS;
}

// Picks the setter by capability id. The setters write the settings record directly, and the
// caller turns the code into the return value.
Code capabilitySet(DS& ds, pTW_CAPABILITY cap) {
    switch (cap->Cap) {
    case CAP_XFERCOUNT: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        // All 32 bits count here, so 0xFFFFFFFF is -1. The field is written under its lock, here
        // as in the reset.
        const auto count = static_cast<std::int32_t>(item);
        if (count < -1 || count == 0) return TWCC_BADVALUE;
        ::ds::withLock(ds.DS_NTC_XFERCOUNT_LOCK, [&] { ds.mXferCount = static_cast<std::int16_t>(count); });
        return TWCC_SUCCESS;
    }
    case CAP_INDICATORS: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        // Any non-zero value counts as on, so 5 is stored as 1.
        ds.mShowIndicators = low16(item) != 0 ? 1 : 0;
        return TWCC_SUCCESS;
    }
    case CAP_FEEDERENABLED: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        if (low16(item) != 0) {
            // The feeder can be switched on just where there is one; switching it off needs no
            // such test.
            if (ds.mADFSupported == 0) return TWCC_BADVALUE;
            ds.mScanningMode = ds::kScanningFeeder;
        } else if (ds.mScanningMode == ds::kScanningFeeder) {
            // Leaves the feeder for the platen. A source in film mode is not touched by switching
            // the feeder off.
            ds.mScanningMode = ds::kScanningPlaten;
        }
        return TWCC_SUCCESS;
    }
    // The container is not read: in feeder mode the feed is automatic whatever the host sends.
    case CAP_AUTOFEED: return ds.mScanningMode == ds::kScanningFeeder ? TWCC_SUCCESS : TWCC_CAPUNSUPPORTED;
    case CAP_DUPLEXENABLED: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        if (low16(item) == 0) {
            ds.mADFOption = 0;
            return TWCC_SUCCESS;
        }
        // 2 stands for a two-sided feeder; a one-sided one cannot switch duplex on.
        if (ds.mADFSupported != 2) return TWCC_CAPUNSUPPORTED;
        ds.mADFOption = 2;
        return TWCC_SUCCESS;
    }
    case ICAP_XFERMECH: return setTransferMode(ds, cap);
    case ICAP_IMAGEFILEFORMAT: return setFileFormat(ds, cap);
    case ICAP_COMPRESSION: return setOnlyZero(cap, kCompressionLimit);
    case ICAP_PLANARCHUNKY: return setOnlyZero(cap, kSmallLimit);
    case ICAP_BITORDER: {
        TW_UINT32 item = 0;
        if (Code code = readOneValue(cap, item)) return code;
        return low16(item) == 0 ? TWCC_SUCCESS : TWCC_CAPUNSUPPORTED;
    }
    case ICAP_PIXELTYPE: return setPixelType(ds, cap);
    case ICAP_BITDEPTH: return setBitDepth(ds, cap);
    case ICAP_PIXELFLAVOR: {
        Value16 v = read16(cap, kSmallLimit);
        if (v.other) return TWCC_SUCCESS;
        if (v.code) return v.code;
        ds.mPixelFlavor = static_cast<std::int16_t>(v.value);
        return TWCC_SUCCESS;
    }
    case ICAP_XSCALING: return setScaling(cap, ds.mXScaling);
    case ICAP_YSCALING: return setScaling(cap, ds.mYScaling);
    // Question 25 is asked about the host in use; for a host that answers it the threshold is
    // mirrored.
    case ICAP_THRESHOLD: return setWhole(cap, ds.mThreshold, ds.appManipulation(25));
    case ICAP_BRIGHTNESS: return setWhole(cap, ds.mBrightness, false);
    case ICAP_CONTRAST: return setWhole(cap, ds.mContrast, false);
    case ICAP_GAMMA: return setGamma(ds, cap);
    case ICAP_UNITS: return setCurrentAndDefault(cap, kUnitsLimit, ds.mCurMeasureUnit, ds.mDefMeasureUnit);
    case ICAP_XRESOLUTION:
        return setResolution(cap, {ds.mXResMinValue, ds.mXResMaxValue, ds.mXResStepSize, ds.mXResDefaultValue,
                                   ds.mXResCurrentValue, ds.mImageWidth, ds.mMaxPixelWidth, ds.mOpticalXRes});
    case ICAP_YRESOLUTION:
        return setResolution(cap, {ds.mYResMinValue, ds.mYResMaxValue, ds.mYResStepSize, ds.mYResDefaultValue,
                                   ds.mYResCurrentValue, ds.mImageLength, ds.mMaxPixelHeight, ds.mOpticalYRes});
    case ICAP_LIGHTPATH: return setLightPath(ds, cap);
    case ICAP_FRAMES: return setFrames(ds, cap);
    case ICAP_ORIENTATION:
    case CCAP_ORIENTATION: return setCurrentAndDefault(cap, kListLimit, ds.mCurOrientation, ds.mDefOrientation);
    // Has to stand before the default, because findCustomCap knows this id and setCustom would
    // store the value.
    case CCAP_SOURCETYPE: return TWCC_BADCAP;  // read only
    default:
        if (const CustomCap* custom = findCustomCap(cap->Cap)) return setCustom(ds, cap, *custom);
        // The read-only capabilities and the unknown ones.
        return TWCC_BADCAP;
    }
}

Code resolutionReset(pTW_CAPABILITY cap, std::int32_t& minValue, std::int32_t& maxValue, std::int32_t& step,
                     std::int32_t& def, std::int32_t& current) {
    // The fields are set before the container is built, so they are reset even when the answer
    // fails with TWCC_LOWMEMORY.
    minValue = kResolutionMin;
    maxValue = kResolutionMax;
    step = 1;
    def = 75;
    current = 75;
    // The container repeats the numbers stored above as literals; both places have to change
    // together.
    return built(TWAINHandler::setupRange(cap, TWTY_FIX32, fix32Bits(25.0f), fix32Bits(9600.0f), fix32Bits(1.0f),
                                          fix32Bits(75.0f), fix32Bits(75.0f)));
}

// Each case sets its field to the start value and then answers that value in a new one value
// container; the host's former container is not read.
Code capabilityReset(DS& ds, pTW_CAPABILITY cap) {
    switch (cap->Cap) {
    case CAP_XFERCOUNT:
        ::ds::withLock(ds.DS_NTC_XFERCOUNT_LOCK, [&] { ds.mXferCount = -1; });
        // Travels as 0xFFFFFFFF although the item type is 16 bits wide.
        return oneValue(cap, TWTY_INT16, item32(-1));
    case CAP_AUTOFEED:
        // Stricter than the set: a feeder must exist and be in use. There is no field to reset, so
        // the answer is a plain true.
        if (ds.mADFSupported == 0 || ds.mScanningMode != ds::kScanningFeeder) return TWCC_CAPUNSUPPORTED;
        return oneValue(cap, TWTY_BOOL, 1);
    case ICAP_XFERMECH: ds.mTransferMode = TWSX_MEMORY; return oneValue(cap, TWTY_UINT16, TWSX_MEMORY);
    case ICAP_IMAGEFILEFORMAT: ds.mFileFormat = TWFF_SPIFF; return oneValue(cap, TWTY_UINT16, TWFF_SPIFF);
    // Samples per pixel and bit depth are not touched by this reset.
    case ICAP_PIXELTYPE: ds.mCurPixelType = TWPT_RGB; return oneValue(cap, TWTY_UINT16, TWPT_RGB);
    case ICAP_BITDEPTH:
        // The depth follows the pixel type in force. An unknown type keeps its depth, and the
        // answer reports that depth.
        if (ds.mCurPixelType == TWPT_GRAY || ds.mCurPixelType == TWPT_RGB)
            ds.mCurBitDepth = 8;
        else if (ds.mCurPixelType == TWPT_BW)
            ds.mCurBitDepth = 1;
        return oneValue(cap, TWTY_UINT16, item32(ds.mCurBitDepth));
    case ICAP_PIXELFLAVOR: ds.mPixelFlavor = 0; return oneValue(cap, TWTY_UINT16, 0);
    case ICAP_XSCALING: ds.mXScaling = 1.0f; return fix32Value(cap, 1.0f);
    case ICAP_YSCALING: ds.mYScaling = 1.0f; return fix32Value(cap, 1.0f);
    case ICAP_THRESHOLD:
        // The default comes from a field, not from a constant, so the answer can differ between
        // devices.
        ds.mThreshold = ds.mThresholdDefault;
        return fix32Value(cap, static_cast<float>(ds.mThreshold));
    case ICAP_BRIGHTNESS: ds.mBrightness = 0; return fix32Value(cap, 0.0f);
    case ICAP_CONTRAST: ds.mContrast = 0; return fix32Value(cap, 0.0f);
    // mAppSetGamma is left alone, so after the reset a gamma once set by the host is still marked
    // as the host's.
    case ICAP_GAMMA: ds.mGamma = 1.8; return fix32Value(cap, 1.8f);
    case ICAP_UNITS: ds.mCurMeasureUnit = TWUN_INCHES; return oneValue(cap, TWTY_UINT16, TWUN_INCHES);
    case ICAP_ORIENTATION:
    case CCAP_ORIENTATION: ds.mCurOrientation = TWOR_ROT0; return oneValue(cap, TWTY_UINT16, TWOR_ROT0);
    case ICAP_XRESOLUTION:
        return resolutionReset(cap, ds.mXResMinValue, ds.mXResMaxValue, ds.mXResStepSize, ds.mXResDefaultValue,
                               ds.mXResCurrentValue);
    case ICAP_YRESOLUTION:
        return resolutionReset(cap, ds.mYResMinValue, ds.mYResMaxValue, ds.mYResStepSize, ds.mYResDefaultValue,
                               ds.mYResCurrentValue);
    // These four write no field and just report 0; for the light path this means that film mode
    // stays in force.
    case ICAP_COMPRESSION:
    case ICAP_BITORDER:
    case ICAP_PLANARCHUNKY:
    case ICAP_LIGHTPATH: return oneValue(cap, TWTY_UINT16, 0);
    // The physical size cannot be changed, so a reset answers like a query, including its failure
    // for a unit it cannot convert.
    case ICAP_PHYSICALWIDTH:
    case ICAP_PHYSICALHEIGHT: return capabilityQuery(ds, cap, MSG_GET);
    // Read only, and kept before the default for the same reason as in the set: the table would
    // find it.
    case CCAP_SOURCETYPE: return TWCC_BADCAP;
    default:
        if (const CustomCap* custom = findCustomCap(cap->Cap)) {
            ds.*custom->field = custom->resetValue;
            return oneValue(cap, TWTY_UINT16, custom->resetValue);
        }
        return TWCC_BADCAP;
    }
}

}  // namespace

}  // namespace ds::caps

TW_UINT16 QLTWAIN_KV582N_180100::controlCapabilitySet(pTW_CAPABILITY capability) {
    // The fail call records the condition code and returns the failure that the host sees.
    if (!capability) return fail(TWCC_BADVALUE);
    const ds::caps::Code code = ds::caps::capabilitySet(*this, capability);
    // Runs after each set, successful or not, because the pixel type, the light path and the
    // feeder switch can all leave a depth behind that is no longer offered.
    ds::caps::keepOfferedDepth(*this);
    return code == TWCC_SUCCESS ? TWRC_SUCCESS : fail(code);
}

TW_UINT16 QLTWAIN_KV582N_180100::controlCapabilityReset(pTW_CAPABILITY capability) {
    if (!capability) return fail(TWCC_BADVALUE);
    const ds::caps::Code code = ds::caps::capabilityReset(*this, capability);
    return code == TWCC_SUCCESS ? TWRC_SUCCESS : fail(code);
}

void QLTWAIN_KV582N_180100::checkFrameMinusValue(TW_FRAME* frame) {
    // A null frame is ignored.
    if (!frame) return;
    // Works in place on each edge by itself, so a frame from -0.5 to 4 becomes 0 to 4 and gets
    // narrower rather than being moved.
    for (TW_FIX32* edge : {&frame->Left, &frame->Top, &frame->Right, &frame->Bottom})
        if (DSConvert::Fix32ToFloat(*edge) < 0.0f) *edge = TW_FIX32{0, 0};
}
