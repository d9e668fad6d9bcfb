// SetScanParameter, GetOPUMode and their main routines.
#include "devices/lld/setup/scan_parameter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/setup/linearity.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"

namespace {

// Turns a scan request into the 56 data bytes of command 0xD8 and decodes the unit status the
// device reports. The context keeps two copies of the request: requestedParameter as asked, and
// scanParameter as sent, whose resolutions and depth may be changed. Mode flags record the line
// work left to the driver, and they steer both the window in the data and the correction tables
// set up after sending. The order matters: the resolution record is selected first, then the
// transforms are chosen, and only then are the bytes built. The exported functions wrap this with
// the fast feeder hooks and turn exceptions into a recorded error.
std::uint8_t codedState(std::uint8_t v) {
    // A single set bit becomes its position counted from 1, so 4 gives 3. Zero, combined bits such
    // as 3, and higher bits all give 0.
    switch (v) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

// 24 bits give 3 bytes and 48 give 6. Depths below 8 count as one byte, so a line buffer sized
// with this does not shrink to nothing.
std::uint32_t bytesPerPixelOf(std::uint8_t bits) { return bits >= 8 ? bits / 8u : 1u; }

// The mode byte of the device information for the source: platen, feeder, film; -1 for none.
int sourceByte(std::uint8_t source) {
    switch (source) {
    case 0: return 0;
    case 1:
    case 3: return 1;
    case 2: return 2;
    // Sources 4 and 5 end here too, so callers must test for a negative index before using it;
    // those sources get neither linearity correction nor colour conversion.
    default: return -1;
    }
}

// A mode byte of 0x05 allows 8 and 24 bits. The bits are not consecutive: 48 uses 0x10, and 0x08
// is not looked at.
bool depthBitSet(std::uint8_t modeByte, std::uint8_t bits) {
    switch (bits) {
    case 8: return modeByte & 0x01;
    case 16: return modeByte & 0x02;
    case 24: return modeByte & 0x04;
    case 48: return modeByte & 0x10;
    default: return false;
    }
}

void putBig32(std::uint8_t* p, std::uint32_t v) { set_DWORD(p, v); }

// The fast feeder and lock flags are not in the list and keep their values, because they describe
// the running job and not one request.
void clearModeFlags(LLDModeFlags& f) {
    for (auto* flag :
         {&f.twoByTwoReduction, &f.linearityCorrection, &f.infraredGrey, &f.colourConversion, &f.lineFilter,
          &f.widthDoubling, &f.widthDoublingOdd, &f.plainRead, &f.replyInHand, &f.expand16, &f.lastLine})
        flag->store(0);
}

// Splits a packed status into class and detail: 0x9764 is recorded as class 0x97, detail 0x64. The
// result is handed on as the caller's own failure result.
std::uint8_t recordStatus(LLDContext* c, std::uint16_t code) {
    return setLastErrorDetail(c, GetHighByte(code), GetLowByte(code));
}

// The unit status of the context's own checks, from the device.
class DeviceUnitStatus final : public UnitStatusSource {
public:
    std::uint16_t sendUnitStatus(LLDContext& c, std::uint8_t (&data)[16]) override {
        return sendUnitStatusCommand(c, data);
    }
    // Calls the main routine directly and so bypasses the fast feeder hook that the exported
    // GetOPUMode runs.
    std::uint8_t getOPUMode(LLDContext& c, OPUPARAMETER& out) override { return GetOPUModeMain(&c, &out); }
};

}  // namespace

// The caller owns the object and sees only the interface, since the class is local to this file.
std::unique_ptr<UnitStatusSource> makeDeviceUnitStatus() { return std::make_unique<DeviceUnitStatus>(); }

// Returns 1, or 0 on failure. The output is cleared first, so a failed query leaves zeros, while a
// jam or document error leaves it partly filled. The call also refreshes documentStates and
// lensValue in the context, and lensValue later corrects the line count of a scan.
std::uint8_t GetOPUModeMain(LLDContext* c, OPUPARAMETER* out, std::uint8_t* deviceByte3) {
    if (!out) return setLastErrorDetail(c, kClassArgument, 81);
    std::memset(out, 0, sizeof *out);
    std::uint8_t d[16] = {};
    if (sendUnitStatusCommand(*c, d) != 0) return 0;
    // Stored before the jam and document checks, so the caller has this byte even when one of them
    // makes the call fail.
    if (deviceByte3) *deviceByte3 = d[3];
    c->documentStates[0] = codedState(d[11]);
    c->documentStates[1] = codedState(d[12]);
    // High byte first: 0x0A and 0x0D give 2573.
    c->lensValue = static_cast<std::uint16_t>(d[13] << 8 | d[14]);
    out->filmUnit = (d[0] >> 2) & 1;
    // Bit 1 of the status moves to bit 0 and bit 3 to bit 1, so a status byte of 0x0A gives 3.
    out->feeder = static_cast<std::uint8_t>(((d[0] >> 1) & 1) | (((d[0] >> 3) & 1) << 1));
    out->coded11 = c->documentStates[0];
    out->coded12 = c->documentStates[1];
    // The error bits count only when bit 1 of the first byte is set. The first match wins: with
    // both 0x02 and 0x08 set, the jam is reported.
    if (d[0] & 0x02) {
        if (d[1] & 0x02) return setLastErrorDetail(c, kClassFeederJam, 0);
        if (d[1] & 0x08) return setLastErrorDetail(c, kClassDocumentTooLong, 0);
        if (d[1] & 0x10) return setLastErrorDetail(c, kClassDocumentSizeMismatch, 0);
    }
    const std::uint8_t units = c->abilities ? c->abilities->unitBits : 0;
    // Unit bit 0x04 takes precedence over 0x02. Its value 0x10 is not zero, so it skips the
    // fallback below, and its clear lowest bit means it does not count as an empty feeder.
    if (units & 0x04)
        out->paperFlags = d[2] == 1 ? ((d[1] & 0x01) ? 1 : 0) : 0x10;
    else if (units & 0x02)
        out->paperFlags = d[1];
    if (out->paperFlags == 0) {
        // The lock covers only the look at the shared status bits and is taken after the status
        // command has returned.
        std::lock_guard lock(c->ioMutex);
        if (c->lastStatusBits == 0x38) out->paperFlags = 1;
    }
    return 1;
}

namespace {

constexpr std::uint16_t kScanDataRefused = CreateDetailErrorCode(kClassArgument, 100);

// Bytes 0 to 11: the source's unit and feed, the depth's check, the options and resolutions.
std::uint16_t putSourceAndResolutionBytes(const LLDContext* c, const SCANPARAMETER& s, std::uint8_t (&d)[56]) {
    // The data is partly written when a source or depth is refused; the sender drops it on an
    // error code, so nothing incomplete goes out.
    switch (s.source) {
    case 0: d[0] = 1, d[1] = 1, d[2] = 1, d[3] = 0; break;
    case 1:
    case 5: d[0] = 2, d[1] = 1, d[2] = 1, d[3] = 1; break;
    case 2: d[0] = c->lamp == 8 ? 3 : 4, d[1] = 2, d[2] = 1, d[3] = 0; break;
    case 3:
    case 4: d[0] = 2, d[1] = 1, d[2] = 3, d[3] = (s.feederFlags & 0x04) ? 1 : 3; break;
    default: return kScanDataRefused;
    }
    if (s.bitsPerPixel != 8 && s.bitsPerPixel != 16 && s.bitsPerPixel != 24 && s.bitsPerPixel != 48)
        return kScanDataRefused;
    d[4] = s.option26 == 1 ? 1 : 0;
    // The sense is inverted here: option25 of 0 sends 1, unlike the options on either side.
    d[5] = s.option25 == 0 ? 1 : 0;
    d[6] = s.pushScan == 1 ? 1 : 0;
    // The top bit is set on both resolutions: 300 (0x012C) is sent as 0x812C. They come from the
    // parameter as sent, so a halved or doubled value is already in place.
    set_WORD(d + 8, static_cast<std::uint16_t>(s.xResolution | 0x8000));
    set_WORD(d + 10, static_cast<std::uint16_t>(s.yResolution | 0x8000));
    return 0;
}

// Pixels and lines at the resolution being sent, not base units.
struct ScanWindow {
    std::uint32_t left, top, width, height;
};

// The window in pixels of the scan resolution; a 2 × 2 reduction reads twice the request's.
bool windowAtScanResolution(LLDContext* c, ScanWindow& w) {
    const SCANPARAMETER& s = *c->scanParameter;
    const SCANPARAMETER& asked = *c->requestedParameter;
    // One flag collects all the conversions, so a refusal in either direction fails the whole
    // window.
    bool refused = false;
    if (c->modeFlags->twoByTwoReduction.load()) {
        // Converting at the asked resolution and then doubling keeps each value even and exactly
        // twice the request's. With a base of 1200, a left of 110 at 75 dpi gives 2 × 6 = 12,
        // where converting at 150 dpi would give 13.
        w.left = 2 * CalDWORDToScanResFromBaseRes(c, asked.left, asked.xResolution, &refused);
        w.top = 2 * CalDWORDToScanResFromBaseRes(c, asked.top, asked.yResolution, &refused);
        w.width = 2 * CalDWORDToScanResFromBaseRes(c, asked.width, asked.xResolution, &refused);
        w.height = 2 * CalDWORDToScanResFromBaseRes(c, asked.height, asked.yResolution, &refused);
    } else {
        w.left = CalDWORDToScanResFromBaseRes(c, s.left, s.xResolution, &refused);
        w.top = CalDWORDToScanResFromBaseRes(c, s.top, s.yResolution, &refused);
        w.height = CalDWORDToScanResFromBaseRes(c, s.height, s.yResolution, &refused);
        w.width = LLD_CalOriginalWidth_PXL(c, &refused);
    }
    return !refused;
}

// The window the device reads: left and width on the device's steps, and the lines the colour
// and stagger gaps (and the lens revision's correction) add.
void widenWindowForDevice(const LLDContext* c, ScanWindow& w) {
    // A negative step is raised to 0 before the cast, which would otherwise make it a huge
    // unsigned number. Steps of 0 and 1 both mean no alignment.
    const auto step = static_cast<std::uint32_t>(std::max<std::int16_t>(horizontalStep(*c->deviceInfo), 0));
    const auto widthStep_ = static_cast<std::uint32_t>(std::max<std::int16_t>(widthStep(*c->deviceInfo), 0));
    std::uint32_t rawLeft = w.left;
    // Left moves down to a step and the width grows by the same amount, so the right edge is kept
    // before rounding up. With steps 8 and 16, left 103 and width 1000 become left 96 and width
    // 1007, then 1008.
    if (step > 1) rawLeft = w.left - w.left % step;
    std::uint32_t rawWidth = w.left + w.width - rawLeft;
    if (widthStep_ > 1 && rawWidth % widthStep_) rawWidth += widthStep_ - rawWidth % widthStep_;
    const ResolutionInfo_struct& r = c->selectedResolution;
    // Signed 64-bit, because the lens correction below may subtract lines. A height of 3500 with a
    // colour gap of 8 and a stagger gap of 4 gives 3500 + 16 + 4 = 3520. The last four-line gap,
    // when set, replaces the two-line one.
    std::int64_t n = std::int64_t{w.height} + 2 * std::int64_t{r.colourLineGap} +
                     (r.fourLineStaggerGaps[3] ? r.fourLineStaggerGaps[3] : r.twoLineStaggerGap);
    const std::uint16_t revision = c->lensValue;
    // Revision 0 and the range 2573 to 2624 need no correction. Below the range lines are added,
    // above it they are taken away: at 4800 dpi, 2500 adds 4 and 2700 removes 4.
    if (c->deviceInfo->deviceLineKind == 1 && revision != 0 && (revision < 2573 || revision > 2624)) {
        std::int64_t m = 0;
        switch (c->scanParameter->yResolution) {
        case 1200: m = 1; break;
        case 2400: m = 2; break;
        case 4800: m = 4; break;
        case 9600: m = 8; break;
        default: break;
        }
        n += revision < 2573 ? m : -m;
    }
    w.left = rawLeft;
    w.width = rawWidth;
    // A negative total becomes 0 lines and does not wrap around to a huge height.
    w.height = static_cast<std::uint32_t>(std::max<std::int64_t>(n, 0));
}

// Bytes 12 to 30: the window, the depth and the film type.
std::uint16_t putWindowAndDepthBytes(const SCANPARAMETER& s, const ScanWindow& w, std::uint8_t (&d)[56]) {
    putBig32(d + 12, w.left);
    putBig32(d + 16, w.top);
    putBig32(d + 20, w.width);
    putBig32(d + 24, w.height);
    // 8 and 16 bits share one code, 24 and 48 the other; the next byte tells them apart.
    d[28] = s.bitsPerPixel <= 16 ? 4 : 8;
    d[29] = s.bitsPerPixel;
    // Other sources leave byte 30 at the 0 it was cleared to.
    if (s.source == 2) {
        switch (s.filmType) {
        case 0:
        case 4: d[30] = 1; break;
        case 1:
        case 5: d[30] = 2; break;
        default: return kScanDataRefused;
        }
    }
    return 0;
}

// Bytes 32 to 41: the fixed bytes, and the time of day for a silent-mode model.
void putFixedAndTimeBytes(LLDContext* c, const SCANPARAMETER& s, std::uint8_t (&d)[56]) {
    d[32] = 0xFF;
    d[35] = 2;
    d[36] = 1;
    d[37] = s.option23;
    if (c->modelNames && c->modelNames->value163 != 0) {
        std::uint8_t hour = 0, minute = 0;
        get_CurrentTime_SilentMode(c, &hour, &minute);
        char text[8];
        // 9:05 becomes the characters 0905. The remainders keep both numbers to two digits, and
        // only the four digits are copied, so byte 42 after them is not touched by a terminator.
        std::snprintf(text, sizeof text, "%02d%02d", hour % 100, minute % 100);
        std::memcpy(d + 38, text, 4);
    }
}

std::uint16_t putCompressionBytes(const SCANPARAMETER& s, bool compressed, std::uint8_t (&d)[56]) {
    // This 1 stands for an uncompressed scan; the compressed path overwrites it with the request's
    // own value.
    d[48] = 1;
    if (!compressed) {
        d[33] = 0x81;
        return 0;
    }
    if (s.compression1 > 3 || s.compression[0] > 2) return kScanDataRefused;
    d[31] = s.compression[0] == 0 ? 1 : 2;
    // Modes 1 to 3 give 0x82 to 0x84, while 0x81 is the uncompressed value.
    d[33] = static_cast<std::uint8_t>(0x81 + s.compression1);
    d[42] = s.compression[0];
    // Any non-zero value is sent as 1, in bytes 43 to 47.
    for (int i = 0; i < 5; ++i) d[43 + i] = s.compression[1 + i] ? 1 : 0;
    d[48] = s.compression[7];
    d[49] = 1;
    return 0;
}

}  // namespace

// Returns 0, or an error code that the caller records. Clearing the data first matters, because
// several bytes are written only for certain sources or modes.
std::uint16_t buildScanParameterData(LLDContext* c, std::uint8_t (&d)[56]) {
    std::memset(d, 0, sizeof d);
    const SCANPARAMETER& s = *c->scanParameter;
    const bool plain = c->modeFlags->plainRead.load() != 0;
    const bool compressed = jrOrNot(s.compression1) != 0;
    if (const std::uint16_t e = putSourceAndResolutionBytes(c, s, d)) return e;
    ScanWindow window{};
    if (!windowAtScanResolution(c, window)) return kScanDataRefused;
    // A plain read gets finished lines from the device, so it needs no extra lines for gaps and no
    // alignment.
    if (!plain) widenWindowForDevice(c, window);
    // Keeps the window the device is really asked for, which can be larger than the request; the
    // top is not kept.
    c->rawWindow[0] = window.left;
    c->rawWindow[1] = window.width;
    c->rawWindow[2] = window.height;
    if (const std::uint16_t e = putWindowAndDepthBytes(s, window, d)) return e;
    putFixedAndTimeBytes(c, s, d);
    return putCompressionBytes(s, compressed, d);
}

namespace {

std::uint8_t selectResolutionRecord(LLDContext* c, const SCANPARAMETER* r) {
    return setResDependParam(&c->selectedResolution, c->resolutionRecords.get(), c->resolutionRecordCount, r);
}

// A base-area model takes no second feeder side; the request must fit the abilities.
std::uint8_t refuseRequestOutsideAbility(LLDContext* c, const SCANPARAMETER* request) {
    const SCANNERABILITYXP& a = *c->abilities;
    if (c->baseAreas && c->baseAreas->flag && (request->source == 4 || request->source == 5))
        return setLastErrorDetail(c, kClassArgument, 100);
    std::uint16_t areaError = 0;
    // The detailed code is reduced to two outcomes: 101 when the scan area is at fault, 100 for
    // everything else.
    if (CheckScanParameter(c, request, &a, &areaError) != 0)
        return setLastErrorDetail(c, kClassArgument, (areaError & 1) ? 101 : 100);
    return 1;
}

// The request becomes the parameter to send, with fresh mode flags and its resolution's record.
std::uint8_t takeScanRequest(LLDContext* c, const SCANPARAMETER* request) {
    *c->requestedParameter = *request;
    *c->scanParameter = *request;
    LLDModeFlags& flags = *c->modeFlags;
    // While the fast feeder is active the flags from the earlier request stay in force.
    if (!flags.fastFeederActive.load()) clearModeFlags(flags);
    if (!selectResolutionRecord(c, request)) return setLastErrorDetail(c, kClassMemory, 0);
    // Only the copy to be sent goes to 48 bits; requestedParameter keeps the depth that was asked
    // for. Later depth tests on the sent copy therefore see 48.
    if (c->lamp == 8) {
        flags.infraredGrey = 1;
        c->scanParameter->bitsPerPixel = 48;
    }
    return 1;
}

// A side read at half the horizontal resolution is stretched back to the requested width.
std::uint8_t setUpWidthDoubling(LLDContext* c, const SCANPARAMETER* request) {
    LLDModeFlags& flags = *c->modeFlags;
    SCANPARAMETER& sent = *c->scanParameter;
    flags.widthDoubling = 1;
    // Only the sent resolution is halved, for example 600 to 300; the full width is still worked
    // out from the untouched request.
    sent.xResolution = static_cast<std::uint16_t>(sent.xResolution / 2);
    bool refused = false;
    const std::uint32_t full = CalDWORDToScanResFromBaseRes(c, request->width, request->xResolution, &refused);
    // With 2481 pixels asked for, half would lose one, so the flag has one more pixel read.
    if (full & 1) flags.widthDoublingOdd = 1;
    if (refused) return setLastErrorDetail(c, kClassArgument, 100);
    // Two pixels for each of the (full + 1) / 2 read, at the requested resolution: the
    // stretched line, which the 16-bit expansion makes twice as long, must fit (a line of
    // the halved width held only half of an expanded one).
    const std::size_t size = std::size_t{bytesPerPixelOf(sent.bitsPerPixel)} * 2 * (std::size_t{full} + 1);
    // A failed allocation gives null here, not an exception, and the stored size then becomes 0.
    // For 2481 pixels at 24 bits the size is 3 × 2 × 2482 = 14892 bytes.
    c->doublingBuffer.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    c->doublingBufferSize = c->doublingBuffer ? size : 0;
    if (!c->doublingBuffer) return setLastErrorDetail(c, kClassMemory, 0);
    return 1;
}

// Whether the request is read at twice its resolution and halved: from the record's
// sub-resolutions, or by the model rule without them; 0 for a depth's entry that fits neither.
std::uint8_t findTwoByTwoReduction(LLDContext* c, const SCANPARAMETER* request, bool& reduce) {
    reduce = false;
    if (const SubResolution* list = c->selectedResolution.subResolutions) {
        for (const SubResolution* e = list; e; e = e->next) {
            // The first entry with the request's depth decides. At 75 × 75 dpi an entry of 75 × 75
            // means no reduction, 150 × 150 means reduction, and anything else is an error. A list
            // without an entry for the depth succeeds without reduction.
            if (e->kind != request->bitsPerPixel) continue;
            if (e->horizontal == request->xResolution && e->vertical == request->yResolution) break;
            if (e->horizontal == 2 * request->xResolution && e->vertical == 2 * request->yResolution) {
                reduce = true;
                break;
            }
            return setLastErrorDetail(c, kClassArgument, 0);
        }
    } else {
        reduce = cmp150x150to75x75orNot(request->source, request->xResolution, request->yResolution,
                                        request->bitsPerPixel) != 0;
    }
    return 1;
}

// Both resolutions are doubled, 75 to 150, and the buffer is sized for the doubled width. With a
// base of 1200 and a width of 10200, 48 bits need 6 × 4 × 1275 = 30600 bytes.
std::uint8_t setUpTwoByTwoReduction(LLDContext* c, const SCANPARAMETER* request) {
    SCANPARAMETER& sent = *c->scanParameter;
    c->modeFlags->twoByTwoReduction = 1;
    sent.xResolution = static_cast<std::uint16_t>(2 * request->xResolution);
    sent.yResolution = static_cast<std::uint16_t>(2 * request->yResolution);
    bool refused = false;
    const std::size_t size = std::size_t{bytesPerPixelOf(sent.bitsPerPixel)} * 4 *
                             CalDWORDToScanResFromBaseRes(c, request->width, sent.xResolution, &refused);
    if (refused) return setLastErrorDetail(c, kClassArgument, 100);
    c->reductionBuffer.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    // The record is selected again because line gaps and the filter kernel must belong to the
    // doubled resolution, not the requested one.
    if (!c->reductionBuffer || !selectResolutionRecord(c, &sent)) return setLastErrorDetail(c, kClassArgument, 100);
    return 1;
}

// The driver's own line work for an uncompressed scan: width doubling, linearity, 2 × 2
// reduction, colour conversion, line filter and 16-bit expansion.
std::uint8_t chooseLineTransforms(LLDContext* c, const SCANPARAMETER* request) {
    LLDModeFlags& flags = *c->modeFlags;
    const SCANPARAMETER& sent = *c->scanParameter;
    if (sideMultiple(c, request->source, request->xResolution, request->yResolution))
        if (!setUpWidthDoubling(c, request)) return 0;
    const int byteIndex = sourceByte(request->source);
    // The index test comes first and keeps a source without a mode byte from reading outside the
    // array.
    if (byteIndex >= 0 && depthBitSet(c->deviceInfo->linearityModeBits[byteIndex], sent.bitsPerPixel))
        flags.linearityCorrection = 1;
    bool reduce = false;
    if (!findTwoByTwoReduction(c, request, reduce)) return 0;
    if (reduce && !setUpTwoByTwoReduction(c, request)) return 0;
    if (byteIndex >= 0 && depthBitSet(c->deviceInfo->conversionModeBits[byteIndex], sent.bitsPerPixel))
        flags.colourConversion = 1;
    // Has to follow the reduction, which may have replaced the selected record and with it the
    // kernel.
    if (jgyOrNot(&c->selectedResolution)) flags.lineFilter = 1;
    // Depths of 16 and 48 already carry 16 bits per channel, so there is nothing to expand.
    if (sent.expand16 == 1 && (sent.bitsPerPixel == 8 || sent.bitsPerPixel == 24)) flags.expand16 = 1;
    return 1;
}

// A feeder scan of its own lock needs paper in the feeder.
std::uint8_t checkFeederHasPaper(LLDContext* c, const SCANPARAMETER* request) {
    if (ADFOrNot(request->source) && c->modeFlags->lockKind.load() == 0) {
        OPUPARAMETER unit{};
        // The failed query has already recorded its own error, so none is added here.
        if (!GetOPUModeMain(c, &unit)) return 0;
        if (unit.paperFlags & 0x01) return setLastErrorDetail(c, kClassFeederEmpty, 0);
    }
    return 1;
}

std::uint8_t sendScanParameters(LLDContext* c) {
    auto cmd = newLLDCommand(c, 0xD8);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    std::uint8_t data[56];
    if (const std::uint16_t status = buildScanParameterData(c, data)) return recordStatus(c, status);
    std::memcpy(cmd->writeData(), data, sizeof data);
    // The checksum comes after the copy, so that it is worked out over the final data.
    set_checksum(c, cmd->writeBuffer, cmd->writeLength);
    return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get()) ? 1 : 0;
}

// The line filter, colour conversion and linearity tables the mode flags ask for.
std::uint8_t initialiseLineCorrections(LLDContext* c) {
    const LLDModeFlags& flags = *c->modeFlags;
    if (flags.lineFilter.load())
        if (const std::uint16_t status = FLT_Initialize(c)) return recordStatus(c, status);
    if (flags.colourConversion.load())
        if (const std::uint16_t status = KTF_Initialize(c)) return recordStatus(c, status);
    // Without a table the correction is skipped and the call still succeeds. The table is adjusted
    // for the request as asked, not as sent.
    if (flags.linearityCorrection.load() && c->deviceInfo->linearityTable && c->deviceInfo->linearityTable->contents)
        if (const std::uint16_t status =
                lnrAdjust48(c, c->deviceInfo->linearityTable->contents, c->requestedParameter.get()))
            return recordStatus(c, status);
    return 1;
}

}  // namespace

// Returns 1, or 0 with the error recorded. Nothing is sent for a request that fails the checks or
// the choice of transforms.
std::uint8_t SetScanParameterMain(LLDContext* c, const SCANPARAMETER* request) {
    call_jobstart(c);
    if (!refuseRequestOutsideAbility(c, request) || !takeScanRequest(c, request)) return 0;
    // A compressed scan skips all of the driver's line transforms, so their flags stay as they
    // were.
    if (jrOrNot(request->compression1))
        c->modeFlags->plainRead = 1;
    else if (!chooseLineTransforms(c, request))
        return 0;
    waitWEtoPE(c);
    if (!checkFeederHasPaper(c, request) || !sendScanParameters(c)) return 0;
    // With the fast feeder active the tables are not set up here; the exported function runs the
    // feeder's own follow-up instead.
    if (c->modeFlags->fastFeederActive.load()) return 1;
    return initialiseLineCorrections(c);
}

extern "C" {

std::uint8_t SetScanParameter(LLDContext* c, SCANPARAMETER* request) noexcept {
    // Without a context there is nowhere to record an error, so 0 is all the caller gets.
    if (!c) return 0;
    try {
        if (!request) return setLastErrorDetail(c, kClassArgument, 81);
        if (request->source != 0 && request->source != 2) {
            std::uint8_t proceed = 1;
            if (!fastADF_preSetScanParameter(c, request, &proceed)) return 0;
            // A cleared proceed flag means the hook has dealt with the request and the main
            // routine must not run; this counts as success.
            if (c->modeFlags->fastFeederActive.load() && !proceed) return 1;
        }
        if (!SetScanParameterMain(c, request)) return 0;
        if (c->modeFlags->fastFeederActive.load() && !fastADF_postSetScanParameter(c)) return 0;
        return 1;
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so it becomes an
        // internal error here.
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetOPUMode(LLDContext* c, OPUPARAMETER* out) noexcept {
    if (!c) return 0;
    try {
        if (!out) return setLastErrorDetail(c, kClassArgument, 81);
        // The hook is asked only while the fast feeder is active. If it clears proceed, the output
        // is taken as it left it and no status query is sent from here.
        if (c->modeFlags->fastFeederActive.load()) {
            std::uint8_t proceed = 1;
            if (!fastADF_GetOPUMode(c, out, &proceed)) return 0;
            if (!proceed) return 1;
        }
        return GetOPUModeMain(c, out);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

}  // extern "C"
