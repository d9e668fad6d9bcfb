// The multi-scan tab's one-touch requests (the older multi form and the automatic form) and the
// frame picker's preview and scan of scanning without the main window.
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/preview_requests.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::requests;

namespace {

// Rows that scanSettingFromMulti passes to getPaperSizeWH_Pixel96: row 2 for film sources 5 and 6,
// row 0 for every other source.
constexpr std::int32_t kPlatenRow = 0, kFilmStripRow = 2;
// The platen rectangle of the multi request is counted at this resolution, whatever the record's
// Resolution is. A platen 10200 wide at 1200 dpi gives 637.5, even when destination 3 asks for a
// scan at 600.
constexpr double kMultiPlatenDpi = 75;

// The one-touch requests' slot 0: no tone corrections, the scanner's threshold, full scale.
std::shared_ptr<CropSetting> oneTouchRecord(std::int32_t threshold) {
    // newRecord supplies the defaults. UserGamma 1 names the tone table that setUserGammaTableToSM
    // sends under number 1, so a caller that sends no table has to put it back to 0.
    auto r = newRecord();
    r->Threshold = threshold;
    r->Scale = 100.0;
    r->UserGamma = 1;
    return r;
}

// "Resolution" by the destination menu.
std::int32_t destinationResolution(std::int32_t destination) {
    constexpr std::int32_t kByDestination[] = {75, 150, 300, 600};
    // A destination outside the menu gives 0 instead of reading past the table: 3 gives 600, while
    // 4 and -1 give 0.
    return destination >= 0 && destination < 4 ? kByDestination[destination] : 0;
}

}  // namespace

// The values of header H that the one-touch and frame-picker requests take.
void Model::oneTouchHeader(ScanInfo& info, const ZEZ1800_PreferenceInfo* pref) const {
    // Preferences and scanner information may both be absent; the values then fall back to 0. Call
    // this before oneTouchRecord, which is given the threshold stored here.
    info.Setting.MonitorGamma = pref ? pref->getMonitorGamma() : 0;
    info.Setting.Threshold = mUIScannerInfo ? mUIScannerInfo->thresholdValue() : 0;
    info.Setting.NoCloseUI = getAutoExitToSM(pref ? pref->getAutoExit() : 0);
    info.Setting.temporaryPath = requestTempPath(pref);
    info.Silent = pref && pref->getQuietMode() ? 1 : 0;
}

// ---- multi-scan request ----

void Model::scanSettingFromMulti(const ns::Notification& n) {
    // The carrier is the notification's object here, not an entry of its user info as carrierOf
    // expects, and the cast drops the const of the object pointer because the carrier is filled in
    // place.
    auto* carrier = static_cast<ZEZ1800_SettingToSM*>(const_cast<void*>(n.object));
    auto* mode = modeOf<ZEZ1800_MultiScanMode>(carrier);
    auto* basic = basicModeOf(carrier);
    // Leaving here keeps mMode as it was and the carrier unfilled, since setDataSM is the last
    // step.
    if (!mode || !basic) return;
    mMode = uim::kRequestMultiScan;
    // The holder keeps the preferences alive for as long as the raw pointer taken from it is in
    // use.
    const auto prefHolder = basic->getPreferenceInfo();
    const ZEZ1800_PreferenceInfo* pref = prefHolder.get();
    const std::int32_t s = mode->getImageSourceNumber();
    const std::int32_t m = uim::kRequestMultiScan;
    // 1.
    ScanInfo info;
    info.OnePass = getOnePassToSM(s, false, m, false);
    info.BitDepth = getBitDepthToSM(s, m);
    info.InputSource = getInputSourceToSM(s, m);
    info.ImageDocumentType = getImageDocumentTypeToSM(s, m);
    info.Setting.ImageSource = getImageSourceToSM(s, m);
    info.Setting.ColorMode = getColorModeToSM_scanMode_type(s, m, 1);
    info.crop_num = 1;
    info.Setting.NeedScan = 1;
    oneTouchHeader(info, pref);
    // 2.
    const std::int32_t group = s == 2 ? 0 : s == 1 || s == 4 ? 1 : 3;
    // Source 2 reads the colour setting of group 0, sources 1 and 4 that of group 1, and the rest,
    // film included, that of group 3.
    colourMatching(info, pref, pref ? pref->getColorSetting(group) : 0);
    // The choice is read back from the request after colourMatching, so the record below follows
    // what the request carries and not the stored preference.
    const std::int32_t choice = info.Setting.ColorSetting;
    // 3.
    auto r = oneTouchRecord(info.Setting.Threshold);
    const bool film = s == 5 || s == 6;
    // Source 2 is left out and keeps the new record's AutoTone. For the other sources choice 2
    // turns it off.
    if ((s >= 0 && s <= 4 && s != 2) || film) r->AutoTone = choice != 2 ? 1 : 0;
    // This has to come after the general rule, because it overrides it for film on these scanners.
    if (film && mUIScannerInfo && mUIScannerInfo->isVer310()) r->AutoTone = 0;
    // Sharpening and descreening exclude each other: sources 3 and 4 get Descreen, sources 0, 1
    // and film get UnsharpMask, and source 2 gets neither.
    if (s == 0 || s == 1 || film) r->UnsharpMask = 1;
    if (s == 3 || s == 4) r->Descreen = 1;
    // 4. and 5.
    r->Resolution = destinationResolution(mode->getDestinationNumber());
    const double dpi = mPlatenResolution;
    if (film) {
        r->Rotation = 1;
        // The strip's width is converted to the record's own resolution, which must therefore be
        // set first: 1800 at 1200 dpi becomes 900 at 600. The height stays 0.
        r->ScanRect = {0, 0, convertResolution(basic->getPaperSizeWH_Pixel96(kFilmStripRow).width, dpi, r->Resolution),
                       0};
    } else {
        const SSizeDouble whole = basic->getPaperSizeWH_Pixel96(kPlatenRow);
        r->ScanRect = {0, 0, convertResolution(whole.width, dpi, kMultiPlatenDpi),
                       convertResolution(whole.height, dpi, kMultiPlatenDpi)};
    }
    info.CropItem[0] = r;
    // 6.
    if (const auto& tmpl = basic->getTemplateCrop()) setUserGammaTableToSM(1, *tmpl, info.Setting.MonitorGamma);
    carrier->setDataSM(info);
}

// ---- automatic request ----

void Model::scanSettingFromAuto(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* mode = modeOf<ZEZ1800_MultiScanMode>(carrier);
    auto* basic = basicModeOf(carrier);
    if (!mode || !basic) return;
    mMode = uim::kRequestMultiScan;
    const auto prefHolder = basic->getPreferenceInfo();
    const ZEZ1800_PreferenceInfo* pref = prefHolder.get();
    const ZEZ1800_UIScannerInfo* scanner = mUIScannerInfo.get();
    // 1.
    ScanInfo info;
    info.OnePass = 6;
    info.crop_num = 1;
    info.BitDepth = 8;
    info.Calibration = basic->isCalibrationEveryScan() ? 1 : 0;
    info.ALMViewScannedImages = mode->getShowResult() ? 1 : 0;
    oneTouchHeader(info, pref);
    // 2.
    if (scanner && scanner->isADF()) {
        // A duplex choice gives 2 and a plain feeder 1; without a feeder the field keeps its
        // default. InvertADF needs both the duplex choice and a two-sided feeder.
        info.FAInputSourceADF = mode->getDuplexADF() ? 2 : 1;
        if (scanner->isTwoSidedADF()) {
            info.OrderRejection = pref ? pref->getADF_OrderRejection() : 0;
            if (info.FAInputSourceADF == 2) info.InvertADF = 1;
        }
    }
    // 3.
    info.ADFPrefetch = getADFPrefetch(0, uim::kRequestMultiScan);
    info.Setting.NeedScan = 1;
    info.Setting.ColorMode = 2;
    colourMatching(info, pref, pref ? pref->getColorSetting(3) : 0);
    const std::int32_t choice = info.Setting.ColorSetting;
    // 4.
    auto r = oneTouchRecord(info.Setting.Threshold);
    r->Resolution = 300;
    // The recommended processing counts only with colour choice 0. AUTOFINE must be stored before
    // the next call, which takes it as an argument.
    const bool recommended = choice == 0 && mode->getRecommendImageSetting();
    r->AUTOFINE = recommended ? 1 : 0;
    r->UISettingDocument = getUISettingDocumentToSM(0, choice, 0, false, 0, 0, r->AUTOFINE, uim::kRequestMultiScan);
    // 5.
    const auto& tmpl = basic->getTemplateCrop();
    // Table 1 is sent only when there is a template and the check returns non-zero. Otherwise
    // UserGamma goes from 1 back to 0, so that the record does not name a table that was not sent.
    if (tmpl && checkUserGammaDefault(*tmpl, info.Setting.MonitorGamma) != 0)
        setUserGammaTableToSM(1, *tmpl, info.Setting.MonitorGamma);
    else
        r->UserGamma = 0;
    info.CropItem[0] = r;
    carrier->setDataSM(info);
}

// ---- frame picker ----

// Steps 1 to 3 of both frame-picker requests: the scratch record of the picker's dictionary and
// what is copied from it.
bool Model::uiLessRequest(ScanInfo& info, ZEZ1800_UILessScanMode& picker) {
    // These members are set before the dictionary is read, so they stay changed when the read
    // fails. mUiLessMode does not own the picker.
    mMode = uim::kRequestFramePicker;
    mUiLessMode = &picker;
    mNeedDocumentType = mUIScannerInfo && mUIScannerInfo->needsImageDocumentTypeToSM();
    ScanInfo scratch;
    if (UIM_GetDictionary_ScanInfo(picker.getScanDic(), scratch) != 0) return false;
    // Starting from an empty request means that whatever is not copied below, such as the
    // dictionary's crop records, is dropped. A new field that the picker should pass on needs its
    // own line here.
    info = ScanInfo{};
    info.OnePass = scratch.OnePass;
    info.InputSource = scratch.InputSource;
    info.CopyGamma = scratch.CopyGamma;
    info.Calibration = scratch.Calibration;
    info.HighQuality = scratch.HighQuality;
    info.Silent = scratch.Silent;
    info.targetCrop = scratch.targetCrop;
    info.ActionMode = scratch.ActionMode;
    info.error_number = scratch.error_number;
    info.error_process = scratch.error_process;
    info.errro_detail = scratch.errro_detail;
    info.ImageDocumentType = scratch.ImageDocumentType;
    info.PullPush = scratch.PullPush;
    info.OrderRejection = scratch.OrderRejection;
    info.HighSpeedScan = scratch.HighSpeedScan;
    info.InputDocumentSize = scratch.InputDocumentSize;
    info.ICAOverView = scratch.ICAOverView;
    info.FAInputSourceADF = scratch.FAInputSourceADF;
    info.RefSumMode = scratch.RefSumMode;
    const ScanSetting& s = scratch.Setting;
    info.Setting.NeedScan = s.NeedScan;
    info.Setting.MonitorGamma = s.MonitorGamma;
    info.Setting.ImageSource = s.ImageSource;
    info.Setting.Threshold = s.Threshold;
    info.Setting.ColorMode = s.ColorMode;
    info.Setting.WindowWidth = s.WindowWidth;
    info.Setting.WindowHeight = s.WindowHeight;
    info.Setting.UiLessScan = s.UiLessScan;
    info.Setting.NoCloseUI = s.NoCloseUI;
    info.Setting.temporaryPath = s.temporaryPath;
    // These values are fixed whatever the dictionary says; the scan request later replaces
    // FilmDetectArea.
    info.Rotation = 0;
    info.BitDepth = 8;
    info.FilmDetectArea = 0;
    // ColorSetting is missing from the copies above because it goes through colourMatching
    // together with the picker's preferences.
    colourMatching(info, picker.getPreferenceInfo().get(), s.ColorSetting);
    info.crop_num = 1;
    // Slot 0 holds a blank record, so a request without a checked frame still counts one.
    info.CropItem[0] = newRecord();
    return true;
}

void Model::previewSettingFromUILess(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* picker = modeOf<ZEZ1800_UILessScanMode>(carrier);
    if (!picker) return;
    ScanInfo info;
    if (!uiLessRequest(info, *picker)) return;
    // ImageSource comes from the dictionary, so this must follow uiLessRequest.
    info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, picker);
    carrier->setDataSM(info);
}

void Model::scanSettingFromUILess(const ns::Notification& n) {
    auto* carrier = static_cast<ZEZ1800_SettingToSM*>(const_cast<void*>(n.object));
    auto* picker = modeOf<ZEZ1800_UILessScanMode>(carrier);
    if (!picker) return;
    ScanInfo info;
    if (!uiLessRequest(info, *picker)) return;
    if (mUIScannerInfo) mCIS = mUIScannerInfo->isCIS();
    // The dictionary's source 7 stands for the picker's own.
    if (info.InputSource == 7) info.InputSource = picker->getInputSource();
    const auto& pref = picker->getPreferenceInfo();
    info.FilmDetectArea =
        getFilmDetectAreaToSM(pref && pref->getSmallThumbanilWhenUIOff() ? 1 : 0, uim::kRequestFramePicker);
    info.Setting.NeedScan = 1;
    // mRefused outlives a request. If it were left set, the crop step below could stop at its
    // first check although nothing is wrong with this request.
    mRefused = false;
    scanSettingFilmCropFromUILess(info, *picker);
    finishRequest(carrier, info);
}

void Model::scanSettingFilmCropFromUILess(ScanInfo& info, ZEZ1800_UILessScanMode& picker) {
    const SRectDouble area = picker.getFilmPlatenRect_Pixel96();
    const uim::ThumbnailList& frames = picker.getThumbnailList();
    uim::ToneItems items;
    // A missing thumbnail still takes a place in the list, so that Slot::index and the tone table
    // numbers keep matching the frames.
    for (const auto& t : frames) items.push_back({t ? t->getThumnailCrop() : nullptr, t && t->isChecked()});
    const std::vector<Slot> slots = requestSlots(items, true);
    if (mRefused) return;
    const std::vector<std::int32_t> numbers = userGammaNumbers(items, info.Setting.MonitorGamma);
    if (mRefused) return;
    const double dpi = mPlatenResolution;
    for (const Slot& s : slots) {
        // The dereference relies on requestSlots naming only items that have a crop.
        const ZEZ1800_CropInfo& crop = *items[s.index].crop;
        auto r = newRecord();
        setImageSettingInCropSettingForUILess(r.get(), crop, info.Setting.ColorSetting);
        r->Threshold = crop.getThreshold();
        r->Scale = crop.getMagnification();
        r->UserGamma = numbers[s.index];
        r->Resolution = crop.getResolution();
        r->Rotation = crop.getRotation();
        r->SetDataRetain = 0;
        r->UseDataRetain = 0;
        r->RangeMode = 1;
        const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96(), full = crop.getPreviewSize_Pixel96();
        const SPointDouble start = crop.getPreviewStartPoint_Pixel96();
        setFilmCropScanRect(crop, r.get(), crop.getRotation(), 0, visible.width, visible.height, start.x, start.y,
                            full.width, full.height, area.x, area.y);
        r->Mirror = 0;
        r->CropShape.Format = 0;
        // setFilmCropScanRect works in platen pixels, so the conversion comes after it and needs
        // Resolution to be set. AGRect is copied last to hold the converted values.
        convertRect(r->ScanRect, dpi, r->Resolution);
        r->AGRect = r->ScanRect;
        info.CropItem[s.slot] = r;
        // The count follows the slot written last, so the highest slot has to come last. One
        // checked frame in slot 1 gives 2.
        info.crop_num = s.slot + 1;
    }
}
