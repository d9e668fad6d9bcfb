// The chain drivers: a built chain run over a crop in memory, and one device scan with its
// optional crop search.
#include <algorithm>
#include <limits>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

std::int32_t ScanInterface_5::ImageProcess_Main() {
    if (!smCropBuffer16 || !smResultImage) return kSMErrorStartUp;
    // One line buffer serves the whole chain, so it takes the longest line of the bitmaps; the
    // 8-bit one is optional.
    std::uint64_t widest = std::max(smCropBuffer16->lineBytes, smResultImage->lineBytes);
    if (smCropBuffer08) widest = std::max(widest, smCropBuffer08->lineBytes);
    // The size is capped before the cast: 3,000,000,000 bytes would become 2,147,483,647 and not a
    // negative number.
    const auto lineBufferSize =
        static_cast<std::int32_t>(std::min<std::uint64_t>(widest, std::numeric_limits<std::int32_t>::max()));
    const std::int32_t r = ScanAndGo(smCropBuffer16->height, smCropBuffer16, smResultImage, lineBufferSize, 0, 0, 0);
    smCropBuffer16.reset();
    return r;
}

std::int32_t ScanInterface_5::ImageProcessMemory(ScanInfo& request, std::shared_ptr<smBITMAP_5>& result) {
    result.reset();
    if (ActionMode != kSMActionScan) OutputBitDepth = 8;
    std::int32_t r = ImageProcess_Initialize(request);
    if (r == 0) r = ImageProcess_Main();
    if (r != 0) {
        ImageProcess_Terminate(request);
        return r;
    }
    // Terminate runs before the result is taken, so it must leave smCropBuffer08 alone. On failure
    // `result` stays empty.
    ImageProcess_Terminate(request);
    result = std::move(smCropBuffer08);
    smCropBuffer08.reset();
    return 0;
}

std::int32_t ScanInterface_5::ScanMain(ScanInfo& request, std::int32_t mcMode) {
    std::int32_t first = Scan_Initialize(request);
    if (first == 0) {
        first = Scan_Main(request);
        // The crop search runs even after Scan_Main failed, but its error counts only if the scan
        // had none. An mcMode of -1 turns it off.
        if (mcMode != -1 && (ActionMode != kSMActionPreview || PreviewDone)) {
            const std::int32_t m = MultiCropProcess(request, mcMode);
            if (first == 0) first = m;
        }
    }
    // The device stop cancels after a failed scan.
    if (first != 0 && error_for_stop == 0) error_for_stop = first;
    // Runs even when Scan_Initialize failed, and its own error is returned only if nothing failed
    // earlier.
    const std::int32_t ended = Scan_Terminate(request);
    return first != 0 ? first : ended;
}
