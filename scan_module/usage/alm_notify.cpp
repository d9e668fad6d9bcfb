// The scan module's usage report: the facts of a finished page (or of a job that finished none)
// added to the request and posted whole, for the data source's usage record.
#include <memory>
#include <mutex>

#include "scan_module/chain/film_geometry.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/usage/alm_info.h"

namespace {

bool hasCrop(const ScanInfo& s, std::int32_t i) { return i >= 0 && i < s.crop_num && s.CropItem[i] != nullptr; }

}  // namespace

void ScanInterface_5::ALMNotify(const ScanInfo& request) {
    if (!hasCrop(request, 0)) return;
    // The report is a copy: the job goes on with its own request and crops.
    ScanInfo report = request;

    const CropSetting& first = *request.CropItem[0];
    std::int32_t page = report.targetCrop;
    if (first.COMPRESSION != 0)
        page = YX_SCAN_PAGE;
    else if (isFeederSource(report.InputSource))
        page = ADF_Page;
    report.Scan1st = page == 1 ? 1 : 0;

    if (!hasCrop(report, report.targetCrop)) report.targetCrop = 0;

    if (isFilmSource(report.InputSource))
        report.ALMFilmDetectType1P1 = (csr ? csr->cell[0].DetectType1 : filmTypeBefore) + 1;

    auto crop = std::make_shared<CropSetting>(*report.CropItem[report.targetCrop]);
    report.CropItem[report.targetCrop] = crop;
    // What the user changed in the crop's tone table counts in the usage record.
    if (const std::int32_t n = crop->UserGamma; n > 0 && n < kScanInfoMaxCrops && ugt[n]) {
        crop->ALMBrightnessContrast = ugt_masks[n].adjustment;
        crop->ALMHistogram = ugt_masks[n].point;
        crop->ALMToneCurve = ugt_masks[n].curve;
    }
    if (TWAIN_BITMAP_LOCK) {
        std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
        if (twainBitmap) {
            crop->ALMDataSize = report.Setting.ColorMode == kSMColourBlackWhite
                                    ? (static_cast<std::int64_t>(twainBitmap->width) + 7) / 8 * twainBitmap->height
                                    : twainBitmap->GetBitmapSize();
        }
    }

    if (ERROR_THREAD_LOCK) {
        std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
        report.LastError = last_error;
    } else {
        report.LastError = last_error;
    }

    const cf::Dictionary dic = CreateDictionary_ScanInfo(report);
    if (dic && nc) nc->post(alm::kALM_NOTIFY_FROM_SM, this, dic);
}
