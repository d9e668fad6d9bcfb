// The switches between preview, zoom and scan, the device start's progress kind, and the two
// work-bitmap helpers.
#include <new>
#include <utility>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/scan_interface.h"

namespace {}  // namespace

void ScanInterface_5::PreviewMode() {
    if (ActionMode == kSMActionZoomPreview) {
        smBitmapRAW = std::move(smBitmapRAWinZoom);
        smBitmapRAWinZoom.reset();
    } else if (ActionMode == kSMActionScan) {
        ScanGamma = ScanGammaPreview;
    }
    ActionMode = kSMActionPreview;
}

void ScanInterface_5::ZoomMode() {
    if (ActionMode == kSMActionPreview) {
        // The whole preview's raw image waits here while the zoom makes its own.
        if (smBitmapRAW) smBitmapRAWinZoom = std::move(smBitmapRAW);
    } else if (ActionMode == kSMActionScan) {
        ScanGamma = ScanGammaPreview;
        std::swap(smBitmapRAW, smBitmapRAWinZoom);
    }
    ActionMode = kSMActionZoomPreview;
}

void ScanInterface_5::ScanMode() {
    if (ActionMode == kSMActionPreview) {
        ScanGammaPreview = ScanGamma;
    } else if (ActionMode == kSMActionZoomPreview) {
        ScanGammaPreview = ScanGamma;
        std::swap(smBitmapRAW, smBitmapRAWinZoom);
    }
    ActionMode = kSMActionScan;
}

void ScanInterface_5::ClearSMBitmap(std::shared_ptr<smBITMAP_5>* bitmap) {
    if (bitmap) bitmap->reset();
}

std::int32_t ScanInterface_5::ReCreateSMBitmap(std::shared_ptr<smBITMAP_5>* bitmap, std::int32_t boundary,
                                               std::int32_t w, std::int32_t h, std::int32_t s, std::int32_t d,
                                               double rx, double ry, const char* file) {
    constexpr std::int32_t kOutOfMemory = 0x10010000;
    if (!bitmap) return kOutOfMemory;
    bitmap->reset();
    std::shared_ptr<smBITMAP_5> made;
    try {
        made = std::make_shared<smBITMAP_5>();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (made->CreateSMBitmap(0, boundary, w, h, s, d, sm_chain::Trunc32(rx), sm_chain::Trunc32(ry), file ? file : "") !=
        0)
        return kOutOfMemory;
    made->Reset();
    *bitmap = std::move(made);
    return 0;
}

void ScanInterface_5::SetUpProgress(const ScanInfo& request) {
    progress_range = 100;
    if (ActionMode != kSMActionScan) {
        DSS_progress = 4;
        return;
    }
    const std::int32_t number = isFeederSource(request.InputSource) ? ADF_Page : request.targetCrop;
    if (FA_ADF_MODE) {
        DSS_progress = 2;
        DSS_progress_num = number;
        return;
    }
    const std::int32_t kind = request.OnePass;
    if (request.RefSumMode != 0 && kind == kSMKindPlain) {
        DSS_progress = 5;
        return;
    }
    if (kind != kSMKindPlain && kind != kSMKindPreScan) {
        DSS_progress = 3;
        return;
    }
    if (!isFilmSource(request.InputSource)) {
        DSS_progress = 2;
        DSS_progress_num = number;
        return;
    }
    // Film leaves the rest of the range to the clean-up stages that follow the scan.
    DSS_progress = 1;
    DSS_progress_num = request.targetCrop;
    DSS_progress_crop_num = request.crop_num;
    progress_range = kind == kSMKindPreScan ? 80 : 50;
}
