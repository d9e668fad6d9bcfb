// The scan sequences: tone tables, the request conversion, the start of a page, the infrared
// pass, the line read and the end of a page.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "devices/mld/mld_codes.h"
#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_sequences.h"
#include "devices/mld/mld_work.h"

namespace {

// Bound, in either sign, for the lengths a caller passes. It lies far above the 32-bit range, so a
// clamped length still ends at the unsigned limit, while products with ordinary resolutions stay
// finite for the trunc and fmod steps.
constexpr double kGeometryLimit = 1e15;

using mld_codes::isFeederSource;
using mld_codes::isFilmLampSource;

// Caller geometry may be anything: keep the conversions to unsigned defined.
std::uint32_t toUnsigned32(double v) {
    // Negated on purpose: comparisons with NaN are false, so NaN leaves here together with zero
    // and negative values. Casting any of those below -1, or NaN, would be undefined.
    if (!(v > 0)) return 0;
    // The limit is exact as a double, so whatever passes this line truncates into range; 1e300
    // saturates here.
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}
std::uint16_t toUnsigned16(double v) {
    // The same NaN, zero and saturation rules as the 32-bit conversion, for the resolution fields.
    if (!(v > 0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(v);
}

std::uint8_t sourceCode(std::int32_t source) {
    using namespace mld_codes;
    // The ordered feeder shares code 3 with duplex; the two are told apart by feederFlags, which
    // the request conversion sets to 4 for the ordered one. A source outside the known codes is
    // sent as the platen.
    switch (source) {
    case kSourcePlaten: return 0;
    case kSourceFeeder: return 1;
    case kSourceFeederDuplex: return 3;
    case kSourceFeederOrdered: return 3;
    default: return isFilmSource(source) ? 2 : 0;
    }
}

// The bytes per line of the data status, refused when 0 (the line pump divides by it).
std::uint32_t takeDataStatus(MLDWork& w) {
    if (std::uint32_t s = busyRule(w, [&] { return w.lld->GetDataStatus(w.handle, &w.dataStatus); })) return s;
    if (w.dataStatus.bytesPerLine == 0) return kMLDStatusNoLineSize;
    // Whole lines that fit 64 KiB, rounded down: 64 bytes per line give 1024.
    w.linesPer64K = 65536 / w.dataStatus.bytesPerLine;
    // ReadScan moves one line at a time from linesRemaining to linesRead, and StopScan compares
    // what remains with extraLine, so both must restart with each page.
    w.linesRemaining = w.dataStatus.lines;
    w.linesRead = 0;
    return 0;
}

// Polls the calibration state every 100 ms until it is 0. With `messages`, message 8 is shown at
// the first non-zero state (when the scan setting asks for it) and message 3 closes it.
std::uint32_t waitForCalibration(MLDWork& w, bool messages) {
    // Limits the message to one per wait and tells the exit below whether there is a window to
    // close.
    bool shown = false;
    const double start = w.clock->now();
    std::uint32_t result = 0;
    for (;;) {
        std::uint8_t state = 0;
        if (w.lld->GetCalibrationStatus(w.handle, &state)) {
            if (state == 0) break;
            if (messages && !shown && w.calibrationProgress) {
                // option25 is the inverse of the caller's calibration value, so non-zero here
                // means that no calibration was asked for.
                const bool noCalibration = w.request.option25 != 0;
                // A non-zero caller value for the matching case wins. Otherwise it is 1350 when no
                // calibration was asked for and sfs is 0, and 1315 in the other cases; with
                // caliMesOn at 66 and calibration on, 66 is sent.
                std::uint32_t value;
                if (noCalibration && w.caliMesOff)
                    value = static_cast<std::uint32_t>(w.caliMesOff);
                else if (!noCalibration && w.caliMesOn)
                    value = static_cast<std::uint32_t>(w.caliMesOn);
                else
                    value = noCalibration && w.sfs == 0 ? 1350 : 1315;
                mld_pCallBackFunc(&w, kMLDMessageCalibrationMessage, value);
                shown = true;
            }
            w.clock->sleepMilliseconds(100);
            continue;
        }
        // Reached when the driver call itself failed. Busy is worth another try; any other class
        // ends the wait with its status word.
        const std::uint32_t status = driverStatus(w);
        if (statusClass(status) == kClassBusy) {
            if (w.cancel.load()) {
                result = kMLDStatusCancelled;
                break;
            }
            if (w.clock->now() - start >= kBusyLimitSeconds) {
                result = status;
                break;
            }
            w.clock->sleepMilliseconds(1000);
            continue;
        }
        result = status;
        break;
    }
    // The loop leaves by break instead of return so that the window is closed after success, error
    // and cancel alike.
    if (shown) mld_pCallBackFunc(&w, kMLDMessageCloseCalibrationWindow, 0);
    return result;
}

// The size sent is fixed, so `table` must hold a full plane. Channel 0 carries a single table,
// channels 1 to 3 the colour tables.
std::uint32_t sendGamma(MLDWork& w, std::uint16_t* table, std::uint8_t channel) {
    return busyRule(w, [&] { return w.lld->SetGamma(w.handle, table, channel, kGammaPlaneBytes); });
}

std::uint32_t sendToneTables(MLDWork& w) {
    std::uint16_t* planes[3] = {};
    // A built-in table goes before currentGamma. If the chosen one does not exist the pointer is
    // null and the choice falls through to currentGamma.
    std::uint16_t* builtIn = w.gammaChoice == 18   ? w.gamma18
                             : w.gammaChoice == 22 ? w.gamma22
                             : w.gammaChoice == 10 ? w.gamma10
                                                   : nullptr;
    if (builtIn) {
        planes[0] = planes[1] = planes[2] = builtIn;
    } else if (!w.currentGamma) {
        return 0;  // no table chosen: the device keeps its own
    } else if (w.gammaLayout == 1) {
        // Layout 1 holds one plane, so the three colours share it; stepping to a second plane
        // would read past the table.
        planes[0] = planes[1] = planes[2] = w.currentGamma;
    } else {
        // Other layouts hold three planes back to back, so plane 2 starts 2 × kGammaEntries
        // entries in.
        for (int i = 0; i < 3; ++i) planes[i] = w.currentGamma + std::size_t(i) * kGammaEntries;
    }
    // Channels count from 1 and planes from 0, hence c - 1. The first failing channel ends the
    // transfer.
    if (w.samplesPerPixel == 3) {
        for (std::uint8_t c = 1; c <= 3; ++c)
            if (std::uint32_t s = sendGamma(w, planes[c - 1], c)) return s;
        return 0;
    }
    // Any other sample count gets the first plane alone.
    return sendGamma(w, planes[0], 0);
}

// Asks until the driver has a crop count. cropCount is written on success alone, so a failed wait
// leaves the previous value.
std::uint32_t getCropCount(MLDWork& w) {
    const double start = w.clock->now();
    for (;;) {
        std::uint8_t count = 0;
        if (w.lld->GetCropStatus(w.handle, &count)) {
            w.cropCount = count;
            return 0;
        }
        const std::uint32_t status = driverStatus(w);
        const std::uint8_t cls = statusClass(status);
        // "Not valid" means the count may still come, so it is waited out like busy and shares its
        // time limit.
        if (cls != kClassBusy && cls != kClassCropNotValid) return status;
        if (w.cancel.load()) return kMLDStatusCancelled;
        if (w.clock->now() - start >= kBusyLimitSeconds) return status;
        w.clock->sleepMilliseconds(1000);
    }
}

}  // namespace

std::uint32_t waitForLamp(MLDWork& w, std::uint8_t code, bool showMessage) {
    // Counts warming reports, not seconds. Busy answers in between neither raise nor reset it.
    int warming = 0;
    const double start = w.clock->now();
    for (;;) {
        if (w.lld->GetLampStatus(w.handle, code)) return 0;
        const std::uint32_t status = driverStatus(w);
        const std::uint8_t cls = statusClass(status);
        if (cls == kClassLampNotReady) {
            // The callers in this code hold the work lock while the handler runs, so a handler
            // that starts a scan from here gets an error back instead of waiting for itself.
            if (++warming == 1 && showMessage) mld::ShowLampWaitMessage(&w);
            // Checked after the increment and before the sleep: with a limit of 180, the 181st
            // report ends the wait at once.
            if (warming > kLampWaitReports) return kMLDStatusLampTimeout;
        } else if (cls == kClassBusy) {
            // The clock started on entry, so time spent warming counts towards the busy limit too.
            if (w.clock->now() - start >= kBusyLimitSeconds) return status;
        } else {
            return status;
        }
        // Tested after the driver call and the message, so a cancel set during either ends the
        // wait without another second of sleep.
        if (w.cancel.load()) return kMLDStatusCancelled;
        w.clock->sleepMilliseconds(1000);
    }
}

namespace mld {

// Replaces the built-in 2.2 table. If the build fails gamma22 is left null, and SetScanGamma then
// makes its own table for 2.2.
std::uint32_t create_gamma_22_table(MLDWork* w) noexcept {
    if (!w) return kMLDStatusInternal;
    std::free(w->gamma22);
    w->gamma22 = CreateGamma(2.2, kGammaEntries, kGammaEntries, false, 1);
    return w->gamma22 ? 0 : kMLDStatusNoMemory;
}

// Selects a built-in table when the value matches exactly and that table exists; 2.2001 gets a
// table of its own. currentGamma is owned by the work record, and is null while a built-in table
// is chosen.
void smif_scan_SetScanGamma(MLDWork* w, double gamma) noexcept {
    if (!w) return;
    std::uint16_t* made = nullptr;
    std::int32_t choice = 0;
    if (gamma == 2.2 && w->gamma22)
        choice = 22;
    else if (gamma == 1.0 && w->gamma10)
        choice = 10;
    else if (gamma == 1.8 && w->gamma18)
        choice = 18;
    else if (!(made = CreateGamma(gamma, kGammaEntries, kGammaEntries, false, 1)))
        return;  // a gamma of 0 or below, or no memory: the previous table stays
    // Freed only once the replacement is settled, so a refused gamma leaves table, layout and
    // choice as they were.
    std::free(w->currentGamma);
    w->currentGamma = made;
    w->gammaLayout = 1;
    w->gammaChoice = choice;
}

// Takes ownership: the next gamma setter passes the table to free, so it must come from the malloc
// family. It must hold three full planes when three samples are scanned. With null no table is
// chosen and the tone step sends nothing.
void smif_scan_SetScanGammaDirect(MLDWork* w, std::uint16_t* table) noexcept {
    if (!w) return;
    std::free(w->currentGamma);
    w->currentGamma = table;
    w->gammaLayout = 3;
    w->gammaChoice = 0;
}

// Turns the caller's area, in pixels of the requested resolution, into base-resolution pixels.
// 2550 pixels at 300 dpi on a base of 1200 become 1200 × 2550 / 300 = 10200. The status word is
// returned through a signed type and callers cast it back.
std::int32_t smif_scan_CreateScanParameter(MLDWork* w) noexcept {
    if (!w) return static_cast<std::int32_t>(kMLDStatusInternal);
    SCANPARAMETER& p = w->request;
    // Cleared first, so fields that no branch below sets are 0, and a refused request leaves no
    // values of the previous page.
    p = SCANPARAMETER{};
    w->extraLine = 0;
    const double B = w->baseResolution;
    const double rx = w->xResolution, ry = w->yResolution;
    // Resolutions are divisors and must be finite and positive. For the lengths NaN alone is
    // refused, since infinities are clamped next.
    const bool usable = std::isfinite(B) && B > 0 && std::isfinite(rx) && rx > 0 && std::isfinite(ry) && ry > 0 &&
                        !std::isnan(w->width) && !std::isnan(w->height) && !std::isnan(w->left) && !std::isnan(w->top);
    if (!usable) return static_cast<std::int32_t>(kMLDStatusBadGeometry);

    // Infinite sizes are clamped here so that the arithmetic below stays finite.
    const auto finite = [](double v) { return std::clamp(v, -kGeometryLimit, kGeometryLimit); };
    // The small term, 0.025 for 300 on 1200, keeps a quotient that lands just under a whole number
    // from losing a pixel when it is truncated.
    double W = B * finite(w->width) / rx + 0.1 * rx / B;
    double H = B * finite(w->height) / ry + 0.1 * ry / B;
    if (rx != ry) {
        // Adding 0.5 rounds the height on truncation. If that gains a line, as 200.55 becoming 201
        // does, it is noted for StopScan to drop.
        w->extraLine = std::trunc(H + 0.5) - std::trunc(H) == 1.0 ? 1 : 0;
        H += 0.5;
    }
    const MLDAbilityXp* a = w->ability;
    // Applies to equal resolutions above AreaResolution. Width and height are raised to an even
    // number of steps.
    if (w->sfs && rx == ry && a && rx > a->AreaResolution) {
        const double step = std::trunc(a->OpticalResolution / rx);
        // A resolution above the optical one gives step 0, which would divide by zero below.
        if (step >= 1) {
            // With step 2, width 2002 is 1001 steps, an odd number, so one step is added and it
            // becomes 2004.
            W += std::fmod(std::trunc(std::trunc(W) / step), 2.0) * step;
            const double r = std::fmod(std::trunc(std::trunc(H) / step), 2.0);
            H += r * step;
            // One step of base pixels is one line at the requested resolution, so an odd height
            // adds exactly one line.
            w->extraLine = r == 1.0 ? 1 : 0;
        }
    }
    const double left = finite(w->left) * B / rx + 0.1 * rx / B;
    const double top = finite(w->top) * B / ry + 0.1 * ry / B;
    // A minute resolution can still push a product to infinity, and fmod of infinity is NaN.
    // extraLine may already be set by then, so it is taken back.
    if (std::isnan(W) || std::isnan(H) || std::isnan(left) || std::isnan(top)) {
        w->extraLine = 0;
        return static_cast<std::int32_t>(kMLDStatusBadGeometry);
    }
    p.left = toUnsigned32(left);
    p.top = toUnsigned32(top);
    p.width = toUnsigned32(W);
    p.height = toUnsigned32(H);
    p.xResolution = toUnsigned16(rx);
    p.yResolution = toUnsigned16(ry);

    const std::int32_t src = w->inputSource;
    p.source = sourceCode(src);
    // Multiplied in 32 bits, then halved when expand16 is set: 3 samples of 16 bits give 48, sent
    // as 24.
    std::uint32_t bits = static_cast<std::uint32_t>(w->samplesPerPixel) * static_cast<std::uint32_t>(w->bitsPerSample);
    if (w->expand16) bits >>= 1;
    p.bitsPerPixel = static_cast<std::uint8_t>(bits);
    p.option22 = 0xFF;
    // Goes with the reuseGain 1 path in StartScan, which sends the stored gain data before the
    // request.
    p.option23 = isFilmLampSource(src) && w->reuseGain == 1 ? 1 : 0;
    p.filmType = src == mld_codes::kSourceFilmNegative    ? 1
                 : src == mld_codes::kSourceFilmNegative2 ? 5
                 : src == mld_codes::kSourceFilmPositive2 ? 4
                                                          : 0;
    // Overrides the film type just chosen, for the pass whose gain data StopScan reads back.
    if (isFilmLampSource(src) && w->reuseGain == 0) p.filmType = w->samplesPerPixel == 3 ? 1 : 5;
    p.option25 = w->calibrationValue == 1 ? 0 : 1;
    p.option26 = static_cast<std::uint8_t>(w->silentValue);
    p.compression1 = static_cast<std::uint8_t>(w->compression[0]);
    if (src == mld_codes::kSourceFeederOrdered) p.feederFlags = 4;
    if (isFeederSource(src)) {
        // The read-ahead bits are added to the ordered flag, not put in its place: an ordered
        // feeder in mode 2 sends 4 | 0x18 = 0x1C.
        if (w->aheadScanADF == 1) p.feederFlags |= 0x08;
        if (w->aheadScanADF == 2) p.feederFlags |= 0x18;
    }
    // The first setting goes to compression1 and also switches the rest on, so entries 1 to 8 land
    // in record bytes 0 to 7.
    if (w->compression[0] != 0)
        for (int i = 0; i < 8; ++i) p.compression[i] = static_cast<std::uint8_t>(w->compression[i + 1]);
    p.pushScan = static_cast<std::uint8_t>(w->pushScanSettings);
    p.expand16 = static_cast<std::uint8_t>(w->expand16);

    // Feeder pages are centred in the one-sided feeder area.
    if (isFeederSource(src) && a && a->ADF && a->OpticalResolution > 0) {
        const double base = a->OpticalResolution;
        // The feeder width is brought to request pixels first: 2550 - 2000 leaves 550, half of it
        // is 275, and 275 × 1200 / 300 gives 1100.
        const double margin = (a->ADF->width / base * rx - w->width) * 0.5;
        // A page wider than the feeder starts at 0. Either way the caller's own left offset is
        // replaced.
        const double edge = (margin > 0 ? margin : 0) * base / rx;
        p.left = toUnsigned32(edge) & 0xFFFFu;
    }
    return 0;
}

// Runs the steps in device order and returns the first failing status. `locked` and `scanStarted`
// are set as soon as their step succeeds, so StopScan can undo a start that broke off midway.
std::uint32_t smif_scan_StartScan(MLDWork* w, std::int32_t lockMode) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;

    // A cancel left from an earlier page must not end this one, so a cancel counts from here on.
    w->cancel.store(0);
    // Zeroed so that a start that fails early does not leave the line size of the previous page
    // behind.
    w->dataStatus = DATASTATUS{};
    // A new page has not ended yet: the read-ahead's "after the page end" fill belongs to the last one.
    w->readStatus.pageEnd = 0;
    const std::int32_t src = w->inputSource;
    // Feeder or compressed pages may end before the announced line count, so ReadScan asks for the
    // read status after each line.
    w->pagePolling = isFeederSource(src) || w->compression[0] != 0 ? 1 : 0;
    if (w->pagePolling) w->pageLines = 0;

    if (!w->locked) {
        if (std::uint32_t s =
                busyRule(*w, [&] { return lld.LockScanner(w->handle, static_cast<std::uint8_t>(lockMode)); }))
            return s;
        w->locked = 1;
        w->pageCount = 0;
    } else {
        // The lock is kept between the pages of a job, so finding it held means a later page; the
        // first page counts as 0.
        ++w->pageCount;
        // StopScan sends nothing while more pages follow. The stop that closes the previous page
        // is sent here instead.
        if (w->scanStarted && w->deviceOpen) {
            w->scanStarted = 0;
            w->stopRecord = DIRECTIONCONTROL{};
            w->stopRecord.byte[3] = 1;  // another page follows
            if (std::uint32_t s = busyRule(*w, [&] { return lld.StopScanEx(w->handle, &w->stopRecord); })) return s;
        }
    }
    const bool laterPage = w->pageCount > 0;

    if (w->compression[0] == 0) {
        // The answer is thrown away; what counts is that the driver accepts the call.
        OPUPARAMETER scratch{};
        if (std::uint32_t s = busyRule(*w, [&] { return lld.GetOPUMode(w->handle, &scratch); })) return s;
    }

    // Later uncompressed feeder pages run on with the lamp the first page set.
    if (!(laterPage && isFeederSource(src) && w->compression[0] == 0)) {
        w->lampCode = isFilmLampSource(src) ? 4 : isFeederSource(src) ? 2 : 1;
        if (std::uint32_t s = busyRule(*w, [&] { return lld.SetLamp(w->handle, w->lampCode); })) return s;
        if (std::uint32_t s = waitForLamp(*w, w->lampCode, true)) return s;
    }

    if (isFilmLampSource(src) && w->reuseGain == 1 && w->agData)
        if (std::uint32_t s =
                busyRule(*w, [&] { return lld.SetAGData(w->handle, reinterpret_cast<AGDATA*>(w->agData)); }))
            return s;

    if (!(laterPage && isFeederSource(src)) && w->compression[0] == 0)
        if (std::uint32_t s = sendToneTables(*w)) return s;

    // Built anew for each page, because the infrared pass changes the same record in place.
    if (std::int32_t s = smif_scan_CreateScanParameter(w)) return static_cast<std::uint32_t>(s);
    if (std::uint32_t s = busyRule(*w, [&] { return lld.SetScanParameter(w->handle, &w->request); })) return s;

    w->startRecord = DIRECTIONCONTROL{};
    // Page numbers count from 1 here, while pageCount starts at 0.
    if (w->compression[1] == 2) w->startRecord.byte[4] = static_cast<std::uint8_t>(w->pageCount + 1);
    if (std::uint32_t s = busyRule(*w, [&] { return lld.StartScanEx(w->handle, &w->startRecord); })) return s;
    w->scanStarted = 1;

    if (w->compression[1] == 0 || laterPage)
        w->cropCount = 1;
    else if (std::uint32_t s = getCropCount(*w))
        return s;

    if (std::uint32_t s = waitForCalibration(*w, true)) return s;
    return takeDataStatus(*w);
}

// Reuses the request that StartScan left in the work record, so it must follow a visible pass. It
// takes no scanner lock of its own.
std::uint32_t smif_scan_StartScanIR(MLDWork* w) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;

    w->cancel.store(0);
    // Until StartScanEx succeeds below, StopScan finds no started scan to stop.
    w->scanStarted = 0;
    w->dataStatus = DATASTATUS{};

    OPUPARAMETER scratch{};
    if (std::uint32_t s = busyRule(*w, [&] { return lld.GetOPUMode(w->handle, &scratch); })) return s;
    w->lampCode = 8;
    if (std::uint32_t s = busyRule(*w, [&] { return lld.SetLamp(w->handle, 8); })) return s;
    if (std::uint32_t s = waitForLamp(*w, 8, false)) return s;

    std::vector<std::uint16_t> identity;
    // The method is noexcept, so an allocation failure has to become a status here; an escaping
    // exception would end the process.
    try {
        identity.resize(kGammaEntries);
    } catch (...) {
        return kMLDStatusNoMemory;
    }
    for (std::size_t i = 0; i < kGammaEntries; ++i) identity[i] = static_cast<std::uint16_t>(i);
    if (std::uint32_t s = sendGamma(*w, identity.data(), 0)) return s;

    SCANPARAMETER& p = w->request;
    if (p.xResolution == 2400) {
        // 2400 drops to 1200, and 4800 and 9600 drop to 2400; other resolutions stay. The y value
        // follows x.
        p.xResolution = p.yResolution = 1200;
    } else if (p.xResolution == 4800 || p.xResolution == 9600) {
        p.xResolution = p.yResolution = 2400;
    }
    p.bitsPerPixel = 8;
    p.option22 = 0x80;
    p.option23 = 0;
    // The infrared pass reads 480 base pixels more on each side; an area near the left edge
    // starts at 0 instead of wrapping.
    p.left = p.left > 480 ? p.left - 480 : 0;
    // Saturates, as adding 960 (480 on each side) could wrap to a tiny width.
    p.width = p.width > std::numeric_limits<std::uint32_t>::max() - 960 ? std::numeric_limits<std::uint32_t>::max()
                                                                        : p.width + 960;
    if (std::uint32_t s = busyRule(*w, [&] { return lld.SetScanParameter(w->handle, &p); })) return s;
    w->startRecord = DIRECTIONCONTROL{};
    if (std::uint32_t s = busyRule(*w, [&] { return lld.StartScanEx(w->handle, &w->startRecord); })) return s;
    w->scanStarted = 1;
    if (std::uint32_t s = waitForCalibration(*w, false)) return s;
    return takeDataStatus(*w);
}

// Reads one line into `line`, which must hold bytesPerLine bytes of the last data status.
std::uint32_t smif_scan_ReadScan(MLDWork* w, std::uint8_t* line) noexcept {
    if (!w || !w->lld || !line) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;
    const std::uint32_t bytes = w->dataStatus.bytesPerLine;

    // Past the page end in read-ahead mode 2 the line is filled without asking the driver, and the
    // line counters stay still.
    if (w->aheadScanADF == 2 && w->readStatus.pageEnd) {
        std::memset(line, 0xFF, bytes);
        return 0;
    }
    // A cancel seen before the read answers 0 with the buffer untouched; one seen while waiting
    // below answers the cancelled status.
    if (w->cancel.load()) return 0;

    const double start = w->clock->now();
    for (;;) {
        std::uint8_t status = 0;
        if (lld.ReadScan(w->handle, &status, line, bytes)) break;
        const std::uint32_t s = driverStatus(*w);
        const std::uint8_t cls = statusClass(s);
        if (cls == kClassBusy) {
            if (w->clock->now() - start >= kBusyLimitSeconds) return s;
            w->clock->sleepMilliseconds(1000);
        } else if (cls == kClassNoData) {
            w->clock->sleepMilliseconds(50);
        } else if (s != 0) {
            return s;
        } else {
            // A failed call whose status word is 0 is taken as a line read.
            break;
        }
        if (w->cancel.load()) return kMLDStatusCancelled;
    }
    ++w->linesRead;
    if (w->linesRemaining) --w->linesRemaining;

    if (!w->pagePolling) return 0;
    const std::uint32_t result = busyRule(*w, [&] { return lld.GetReadStatus(w->handle, &w->readStatus); });
    // Recorded once, at the first line that reports the page end, so later reports cannot move it.
    if (w->readStatus.pageEnd && w->pageLines == 0) w->pageLines = w->linesRead;
    w->readSize = w->readStatus.size;
    // An error from the status query is returned although the line is already in the buffer and
    // counted.
    return result;
}

std::uint32_t smif_scan_StopScan(MLDWork* w, std::int32_t pagesLeft) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;
    const std::int32_t src = w->inputSource;
    const bool cancelled = w->cancel.load() != 0;

    // -1 stands for an unknown number of pages to come and is treated as more. While more follow,
    // neither the stop nor the unlock is sent.
    bool more = pagesLeft == -1 || pagesLeft > 0;
    if (cancelled) more = false;
    // The gain data pass always ends its scan, whatever the caller announced.
    if (isFilmLampSource(src) && w->reuseGain == 0) more = false;

    std::uint32_t other = 0;
    if (!cancelled && w->extraLine) {
        // The line added to round the height is not part of the image: read it and drop it.
        if (static_cast<std::uint32_t>(w->extraLine) == w->linesRemaining && w->dataStatus.bytesPerLine) {
            std::vector<std::uint8_t> scratch(w->dataStatus.bytesPerLine);
            std::uint8_t status = 0;
            other = busyRule(
                *w, [&] { return lld.ReadScan(w->handle, &status, scratch.data(), w->dataStatus.bytesPerLine); },
                OnCancel::Ignore);
            if (!other && w->linesRemaining) --w->linesRemaining;
        }
        w->extraLine = 0;
    }

    std::uint32_t stopError = 0, gainError = 0;
    if (w->scanStarted) {
        if (w->deviceOpen && !more) {
            w->scanStarted = 0;
            w->stopRecord = DIRECTIONCONTROL{};
            // Byte 5 tells the device whether the page was cancelled.
            w->stopRecord.byte[5] = cancelled ? 1 : 0;
            // Cancel is ignored during clean-up: with the flag still set, a busy device would
            // otherwise end the wait before the stop got through.
            stopError = busyRule(
                *w, [&] { return lld.StopScanEx(w->handle, &w->stopRecord); }, OnCancel::Ignore);
        }
        if (isFilmLampSource(src) && w->reuseGain == 0) {
            // Allocated once and kept, so a later scan with reuseGain 1 can send the same data
            // back.
            if (!w->agData) w->agData = static_cast<std::uint8_t*>(std::calloc(1, kAGDataSize));
            if (!w->agData) return kMLDStatusNoMemory;
            gainError = busyRule(
                *w, [&] { return lld.GetAGData(w->handle, reinterpret_cast<AGDATA*>(w->agData)); }, OnCancel::Ignore);
        }
    }
    if (w->locked && !more && !w->keepLocked) {
        const std::uint32_t s = busyRule(
            *w, [&] { return lld.UnlockScanner(w->handle); }, OnCancel::Ignore);
        // Cleared only after a successful unlock; otherwise the next StartScan still treats the
        // scanner as locked.
        if (!s) w->locked = 0;
        if (s) other = s;
    }
    // The stop error goes first, then the gain error, then the unlock error or that of the dropped
    // line.
    return stopError ? stopError : gainError ? gainError : other;
}

}  // namespace mld
