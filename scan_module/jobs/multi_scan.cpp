// ScanInterface_5: the multi-scan set-ups. A search pass over the platen or the film holder finds
// the items, and each found item becomes a crop of the request.
#include <algorithm>
#include <cstring>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/film_geometry.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {
// Turns the finds of a search pass into the crops of a scan request. The platen path runs ScanMain
// once, reads msr and fills the request's slots from 1 up. The film path reads csr, may search a
// second time as the other film kind, and leaves the building of the crops to
// SetupScanInfoForFilmScan. Both answer 0 or a code that tells an empty search from a failed one.
constexpr std::int32_t kNothingFound = 0xb0000;
constexpr std::int32_t kNoFilmUILess = 0xf0000;
constexpr std::int32_t kCropShapeFrames = 4;
}  // namespace

std::int32_t ScanInterface_5::SetupMultiScan(ScanInfo& request) {
    // 1.
    if (const std::int32_t r = ScanMain(request, 0); r != 0) return r;
    // 2.
    if (!msr || msr->count == 0) return kNothingFound;
    // 3.
    const std::int32_t count = std::min<std::int32_t>(msr->count, kMCSearchResultEntries);
    const bool single = request.OnePass == kSMKindMultiScanSingle;
    // With several finds entry 0 is passed over: a count of 3 uses entries 1 and 2 for crops 1 and
    // 2. A lone find, or the single kind, takes entry 0.
    const std::int32_t first = count == 1 || single ? 0 : 1;
    // Entry 0 becomes crop 1 here, so its source type moves along. Otherwise entry and crop
    // numbers already agree.
    if (first == 0) SourceType[1] = SourceType[0];
    const std::int32_t used = std::min(single ? 1 : count - first, kScanInfoMaxCrops - 1);
    // 4.
    for (std::int32_t k = 0; k < used; ++k) {
        const MCINFO& item = msr->entry[first + k];
        std::shared_ptr<CropSetting>& slot = request.CropItem[1 + k];
        if (!slot) {
            if (!request.CropItem[0]) return kSMErrorNoMemory;
            // A copy of its own, so that filling this crop leaves the template in slot 0
            // unchanged.
            slot = std::make_shared<CropSetting>(*request.CropItem[0]);
        }
        CropSetting& crop = *slot;
        crop.CropShape.Format = kCropShapeFrames;
        // Both corners are inclusive: min 3 and max 22 make a width of 20.
        crop.ScanRect = {double(item.min.x), double(item.min.y), double(item.max.x - item.min.x + 1),
                         double(item.max.y - item.min.y + 1)};
        std::int32_t points[8];
        for (int i = 0; i < 4; ++i) points[2 * i] = item.p[i].x, points[2 * i + 1] = item.p[i].y;
        std::memcpy(crop.CropShape.Shape, points, sizeof points);
    }
    // 5.
    request.crop_num = 1 + used;
    return 0;
}

std::int32_t ScanInterface_5::SetupFilmMultiScan(ScanInfo& request) {
    if (!spam) return kSMErrorStartUp;
    // 1.
    ToolBoxFlag = 1;
    std::int32_t kind = 0;
    switch (request.InputSource) {
    case kSMSourceFilmNegative:
    case kSMSourceFilmNegative2: kind = 2; break;
    case kSMSourceFilmPositive:
    case kSMSourceFilmPositive2: kind = 1; break;
    case kSMSourceFilmAuto:
        request.InputSource = kSMSourceFilmNegative;
        // InputSource no longer says automatic after the line above, so kind 3 is what remembers
        // it.
        kind = 3;
        break;
    default: break;
    }
    // 2.
    ActionMode = kSMActionFilmPreview;
    if (const std::int32_t r = SetupScanInfoForFilmPreview(&request, ScannerAbilityXp); r != 0) return r;
    request.targetCrop = 0;
    if (const std::int32_t r = ScanMain(request, kind); r != 0) return r;
    if (CancelFlag()) return kSMErrorCancelScan;
    // 3. An automatic film kind looks again as film of kind 1 unless the holder was recognised.
    if (kind == 3 && !(csr && csr->count > 0 && csr->cell[0].DetectType3 == 256)) {
        request.InputSource = kSMSourceFilmPositive;
        // With CAPSAUTONORESCAN the search is repeated without another ScanMain pass.
        const std::int32_t r = spam->CAPSAUTONORESCAN == 1 ? MultiCropProcess(request, 1) : ScanMain(request, 1);
        if (r != 0) return r;
        if (CancelFlag()) return kSMErrorCancelScan;
    }
    // 4.
    if (!csr || csr->count <= 0)
        return spam->UILESSNOFILM || request.Setting.UiLessScan ? kNoFilmUILess : kNothingFound;
    // 5.
    if (spam->NOROTATEMOUNT == 1 && request.CropItem[0] && request.CropItem[0]->Rotation == 1 &&
        csr->cell[0].DetectType1 == 1)
        request.CropItem[0]->Rotation = 0;
    // 6.
    const std::int32_t r = SetupScanInfoForFilmScan(&request, ScannerAbilityXp, csr.get(), spam->OUTPUTFILMRESOLUTION);
    // The mode leaves film preview even when the set-up just above failed.
    ActionMode = kSMActionScan;
    return r;
}
