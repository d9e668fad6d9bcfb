// The automatic film detection sequence: a 75-dpi pre-scan of the platen strip where a film
// holder lies, judged by AutoScanHandler. Reached from SetLamp(255) on devices that cannot answer
// the question themselves.
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/driver/gamma_table.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/feeder/auto_scan_handler.h"
#include "devices/lld/setup/scan_parameter.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/transport/command_transport.h"
#include "platform/ns/clock.h"

namespace {

using std::chrono::milliseconds;

// The pre-scan strip in base-resolution units (1/9600 inch at the largest resolution).
constexpr std::uint32_t kStripWidth = 81664;
constexpr std::uint32_t kStripHeight = 10204;
constexpr std::uint16_t kPreScanResolution = 75;
// A lamp that has not got ready after this many queries will not.
constexpr int kLampTries = 180;
constexpr std::uint32_t kToneEntries = 65536;

std::uint16_t statusClassOf(const LLDContext* c) { return GetHighByte(lastStatusCode(c)); }

void pause(std::int16_t ms) {
    if (ms > 0) ns::sleepFor(milliseconds(ms));
}

// The ordinary lamp command with lamp selector 0 (SetLamp refuses 0 as a lamp code).
std::uint8_t lampOn(LLDContext* c) {
    auto cmd = newLLDCommand(c, 0xD5);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    cmd->block()[3] = 0;
    return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
}

std::uint8_t waitForLamp(LLDContext* c) {
    for (int tries = 1;; ++tries) {
        if (GetLampStatus(c, 1)) return 1;
        if (statusClassOf(c) != kClassLampNotReady) return 0;
        if (tries >= kLampTries) return setLastErrorDetail(c, kClassLampNotReady, 0);
        pause(lampPollInterval(*c->deviceInfo));
    }
}

std::uint8_t waitForCalibration(LLDContext* c) {
    for (;;) {
        std::uint8_t state = 0;
        if (GetCalibrationStatus(c, &state)) {
            if (state == 0) return 1;
            if (state != 2) return setLastErrorDetail(c, kClassArgument, 0);
            pause(calibrationPollInterval(*c->deviceInfo));
            continue;
        }
        if (statusClassOf(c) != kClassBusy) return 0;
        clearLastStatus(c);
        ns::sleepFor(milliseconds(100));
    }
}

// The pre-scan itself, from the scan request to the lines in `image`; the scan is left started.
std::uint8_t preScan(LLDContext* c, std::unique_ptr<std::uint8_t[]>& image, std::size_t& size) {
    std::unique_ptr<std::uint16_t[]> tone(new (std::nothrow) std::uint16_t[kToneEntries]);
    if (!tone) return setLastErrorDetail(c, kClassMemory, 0);
    createGammaTable(0.45454545454545453, kToneEntries, 65536, tone.get());
    for (std::uint8_t channel = 1; channel <= 3; ++channel)
        if (!SetGamma(c, tone.get(), channel, kToneEntries * 2)) return 0;

    SCANPARAMETER request{};
    request.xResolution = request.yResolution = kPreScanResolution;
    request.width = kStripWidth;
    request.height = kStripHeight;
    request.bitsPerPixel = 24;
    request.option25 = 1;
    request.expand16 = 1;
    if (!SetScanParameter(c, &request)) return 0;
    DIRECTIONCONTROL control{};
    if (!StartScanEx(c, &control)) return 0;
    if (!waitForCalibration(c)) return 0;

    DATASTATUS data{};
    if (!GetDataStatus(c, &data)) return 0;
    const std::uint64_t total = std::uint64_t{data.lines} * data.bytesPerLine;
    // A pre-scan of the strip is a few megabytes; anything far larger is a broken reply.
    if (total > (std::uint64_t{1} << 30)) return setLastErrorDetail(c, kClassArgument, 0);
    size = static_cast<std::size_t>(total);
    image.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!image) return setLastErrorDetail(c, kClassMemory, 0);
    std::uint8_t status[8] = {};
    for (std::uint32_t line = 0; line < data.lines;) {
        if (ReadScan(c, status, image.get() + std::size_t{line} * data.bytesPerLine, data.bytesPerLine)) {
            ++line;
            continue;
        }
        if (statusClassOf(c) != kClassNoData) return 0;
        clearLastStatus(c);
        ns::sleepFor(milliseconds(50));
    }
    return 1;
}

}  // namespace

std::uint8_t autoModeSequence(LLDContext* c) {
    if (!c || !c->deviceInfo || !c->abilities || !c->modeFlags) return c ? setLastErrorDetail(c, kClassArgument, 0) : 0;
    const std::uint8_t lockKind = c->modeFlags->lockKind.load();
    OPUPARAMETER unit{};
    if (!GetOPUModeMain(c, &unit)) return 0;
    if (c->abilities->sensorKind != 1 && !lampOn(c)) return 0;
    if (!waitForLamp(c)) return 0;

    std::unique_ptr<std::uint8_t[]> scan;
    std::size_t size = 0;
    if (!preScan(c, scan, size)) return 0;

    // The image of the strip at 75 dpi.
    const std::uint32_t M = c->abilities->maximumResolution;
    if (M == 0) return setLastErrorDetail(c, kClassArgument, 0);
    const double f = M / 9600.0;
    const auto W = static_cast<std::uint64_t>(kStripWidth * f);
    const auto H = static_cast<std::uint64_t>(kStripHeight * f);
    const std::uint64_t width = kPreScanResolution * W / M;
    const std::uint64_t height = H * kPreScanResolution / M;
    // Every image line is read from the buffer the device's data status sized.
    if (width * 6 * height > size) return setLastErrorDetail(c, kClassArgument, 0);

    LLDOwned<AutoScanHandler_Wrap> handler(new (std::nothrow) AutoScanHandler_Wrap);
    if (!handler || !handler->SetImageInfo(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        return setLastErrorDetail(c, kClassMemory, 0);
    for (std::uint64_t y = 0; y < height; ++y)
        handler->SetImage48bitTo8bit(static_cast<std::uint32_t>(width * 6), scan.get() + y * width * 6,
                                     static_cast<std::uint32_t>(y));
    const bool film = handler->judgeFilmOrBook() == 0;
    c->autoScanHandler = std::move(handler);
    c->detectedDocumentKind = film ? 1 : 0;
    c->lampState = film ? 1 : 0;

    DIRECTIONCONTROL control{};
    if (!StopScanEx(c, &control)) return 0;
    if (!UnlockScanner(c)) return 0;
    // The caller's lock mode, not 0: a feeder check it had switched off stays off.
    return LockScanner(c, lockKind);
}
