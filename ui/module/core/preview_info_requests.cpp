// The request header every builder fills, the hand-over to the carrier, and the basic tab's
// preview and scan requests with their platen and film crop records.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/preview_requests.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::requests;

namespace {

// Rows handed to the mode's paper-size getters: the first gives the platen's width and height, the
// second the origin that film frames are offset by.
constexpr std::int32_t kPlatenRow = 0, kFilmRow = 21;

// Image source numbers of the basic tab. The two-sided pair 10 and 11 lies inside the feeder
// range, so such a source passes both tests.
bool isBasicFeeder(std::int32_t source) { return source >= 6 && source <= 11; }
bool isBasicTwoSided(std::int32_t source) { return source == 10 || source == 11; }

}  // namespace

namespace uim::requests {

// The result is a bare pointer that owns nothing, so the builders use it while they handle the
// notification and do not keep it. Without userInfo it is null, and the builders then rely on
// modeOf giving no mode.
ZEZ1800_SettingToSM* carrierOf(const ns::Notification& n) {
    if (!n.userInfo) return nullptr;
    return n.userInfo.get(preview::kSetToSM).objectAs<ZEZ1800_SettingToSM>().get();
}

// Each call makes a separate record, so that writing one crop's fields cannot change another slot.
// Fields that a builder does not set keep the defaults of CropSetting.
std::shared_ptr<CropSetting> newRecord() { return std::make_shared<CropSetting>(); }

// Must run after requestHeader, which clears the whole request and derives a bit depth from the
// source; here that depth is replaced by 8.
void setPreviewFixed(ScanInfo& info, bool needScan) {
    info.OnePass = 0;
    info.Rotation = 0;
    info.BitDepth = 8;
    info.FilmDetectArea = 0;
    info.Setting.NeedScan = needScan ? 1 : 0;
}

// The new rectangle is built from the four old values before r is overwritten, so no side is
// computed from one already converted.
void convertRect(ScanRect& r, double fromDpi, double toDpi) {
    r = {convertResolution(r.x, fromDpi, toDpi), convertResolution(r.y, fromDpi, toDpi),
         convertResolution(r.width, fromDpi, toDpi), convertResolution(r.height, fromDpi, toDpi)};
}

// The corners become x, y pairs in the order given: corner 0 fills values 0 and 1, corner 2 fills
// values 4 and 5.
void setCornerShape(CropShape& shape, const SPointDouble (&points)[4]) {
    std::int32_t values[8];
    for (int i = 0; i < 4; ++i) {
        values[2 * i] = toInt32(points[i].x);
        values[2 * i + 1] = toInt32(points[i].y);
    }
    // Format 4 goes with the corner list; the builders that send a plain rectangle set Format to 0
    // instead.
    shape.Format = 4;
    // Eight 32-bit values are 32 bytes. A shape field of another size stops the build, rather than
    // letting the copy overrun it or leave part of it unset.
    static_assert(sizeof values == kCropShapeBytes);
    std::memcpy(shape.Shape, values, sizeof values);
}

// Gives list positions their slot in the request, counting from 1 because slot 0 belongs to the
// header's record. Forward, three items with the second unchecked give position 0 slot 1 and
// position 2 slot 2. Backward, the check mark is ignored and three crops get slots 3, 2 and 1.
std::vector<Slot> slotsOf(const ToneItems& items, bool forward) {
    std::vector<Slot> slots;
    if (forward) {
        std::int32_t next = 1;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].checked && items[i].crop) slots.push_back({i, next++});
    } else {
        // The slot comes from the position alone, so an item without a crop leaves a gap: with
        // three items and no crop in the middle one, slots 3 and 1 are used and 2 stays empty.
        const auto n = static_cast<std::int32_t>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].crop) slots.push_back({i, n - static_cast<std::int32_t>(i)});
    }
    return slots;
}

}  // namespace uim::requests

// ---- header H ----

std::string Model::requestTempPath(const ZEZ1800_PreferenceInfo* pref) const {
    // The folder may have gone since the start: an unusable one gives the settings folder's own,
    // and never the root.
    const auto temp = pref ? pref->getTempPath() : std::nullopt;
    if (temp && !temp->empty() && *temp != "/" && FileManagerExtC1400().isEnabledFile(*temp, false, false))
        return *temp;
    return mDefaultTempPath;
}

// info.InputSource must already be filled, since the source profile is looked up by it. A choice
// other than 1, or no preferences, leaves the ColorSync fields as they were.
void Model::colourMatching(ScanInfo& info, const ZEZ1800_PreferenceInfo* pref, std::int32_t choice) const {
    info.Setting.ColorSetting = choice;
    if (choice != 1 || !pref) return;
    info.Setting.ColorSync.monitor = pref->getMonitor() ? 1 : 0;
    getSourceProfileToSM(info.InputSource, pref, &info.Setting.ColorSync.SourceProfile);
    info.Setting.ColorSync.TargetProfile = pref->getOutputPf_Location();
}

// Has to come before a builder sets its own fields, because it clears info, and after mMode is
// set, because the conversions depend on the tab. Previews pass type 0 and scans pass type 1.
void Model::requestHeader(ScanInfo& info, const ZEZ1800_BaseScanMode& mode, std::int32_t source, std::int32_t colorMode,
                          std::int32_t type) const {
    const auto prefHolder = mode.getPreferenceInfo();
    const ZEZ1800_PreferenceInfo* pref = prefHolder.get();
    const bool advanced = mMode == uim::kRequestAdvanced;
    // On the basic tab the source number also selects the colour mode, bit depth and colour
    // setting, so the colorMode argument is ignored there and its builders pass 0.
    const std::int32_t colourValue = advanced ? colorMode : source;
    info = ScanInfo{};
    info.Setting.MonitorGamma = pref ? pref->getMonitorGamma() : 0;
    info.Setting.Threshold = mUIScannerInfo ? mUIScannerInfo->thresholdValue() : 0;
    info.Setting.NoCloseUI = getAutoExitToSM(pref ? pref->getAutoExit() : 0);
    info.Setting.temporaryPath = requestTempPath(pref);
    info.InputSource = getInputSourceToSM(source, mMode);
    info.Setting.ImageSource = getImageSourceToSM(source, mMode);
    info.ImageDocumentType = getImageDocumentTypeToSM(source, mMode);
    info.Setting.ColorMode = getColorModeToSM_scanMode_type(colourValue, mMode, type);
    info.BitDepth = getBitDepthToSM(colourValue, mMode);
    colourMatching(info, pref, getColorSettingToSM(colourValue, pref, mMode));
    info.Silent = pref && pref->getQuietMode() ? 1 : 0;
    info.Calibration = mode.isCalibrationEveryScan() ? 1 : 0;
    info.HighQuality = 0;
    info.InputDocumentSize = 0;
    // Slot 0 is counted in crop_num, so a request with no crops of its own has crop_num 1 and one
    // with a single crop has 2.
    info.CropItem[0] = uim::requests::newRecord();
}

void Model::refuseRequest() {
    std::fprintf(stderr, "QLUIM_10: a request of more than %d crops or tone tables is not built\n",
                 uim::kMaxRequestCrops);
    MES_ShowMessageMainThreadMode(uim::kTooManyCropsMessage);
}

// A refused request never reaches the carrier. The flag is cleared before the message, so that the
// refusal does not stick to the next request.
void Model::finishRequest(ZEZ1800_SettingToSM* carrier, const ScanInfo& info) {
    if (mRefused) {
        mRefused = false;
        refuseRequest();
        return;
    }
    if (carrier) carrier->setDataSM(info);
}

// Callers index the result by list position, not by slot. After a failure they must test mRefused
// before they read any number.
std::vector<std::int32_t> Model::userGammaNumbers(const uim::ToneItems& items, double gamma) {
    std::vector<std::int32_t> numbers;
    if (!setUserGammaNumTable(items, numbers, static_cast<std::int32_t>(items.size()), gamma)) mRefused = true;
    return numbers;
}

// An empty result has two meanings, nothing to place or too many to place, so callers test
// mRefused rather than the size.
std::vector<Slot> Model::requestSlots(const uim::ToneItems& items, bool forward) {
    std::vector<Slot> slots = slotsOf(items, forward);
    // Exactly kMaxRequestCrops entries are still accepted.
    if (slots.size() <= static_cast<std::size_t>(uim::kMaxRequestCrops)) return slots;
    mRefused = true;
    return {};
}

void Model::scanSourceFields(ScanInfo& info, const ZEZ1800_BaseScanMode& mode, const ZEZ1800_PreferenceInfo* pref,
                             std::int32_t source, std::int32_t kind) {
    // Film and platen thumbnails exclude each other here: the first may set FilmDetectArea, the
    // second sets RefSumMode, and outside thumbnail mode both are 0.
    info.FilmDetectArea = mode.isFilmMode() && mode.isThumbnailMode() && pref
                              ? getFilmDetectAreaToSM(pref->getFilmThumbnailSize(), kind)
                              : 0;
    info.RefSumMode = mode.isThumbnailMode() && !mode.isFilmMode() ? 1 : 0;
    info.ADFPrefetch = getADFPrefetch(source, kind);
}

void Model::noteScanRequest(bool hasPreview) {
    mHasPreview = hasPreview;
    // Without scanner info the sensor flag of an earlier request is kept.
    if (mUIScannerInfo) mCIS = mUIScannerInfo->isCIS();
}

// ---- basic preview ----

void Model::previewSettingFromStd(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* mode = modeOf<ZEZ1800_StandardMode>(carrier);
    // Nothing has been changed yet at this point, so a request without a standard mode leaves the
    // members and the carrier alone.
    if (!mode) return;
    // 1.
    mMode = uim::kRequestBasic;
    mstdModeId = mode;
    mPreviewMode = uim::kPreviewWhole;
    // 2.
    ScanInfo info;
    requestHeader(info, *mode, mode->getImageSourceNumber(), 0, 0);
    setPreviewFixed(info, mode->getNeedScan());
    // 3. and 4.
    info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, mode);
    // A preview sends no crops, just the header's record in slot 0.
    info.crop_num = 1;
    finishRequest(carrier, info);
}

// ---- basic scan ----

void Model::scanSettingFromStd(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* mode = modeOf<ZEZ1800_StandardMode>(carrier);
    if (!mode) return;
    // 1.
    mMode = uim::kRequestBasic;
    mstdModeId = mode;
    noteScanRequest(mode->getHasPreview());
    const std::int32_t source = mode->getImageSourceNumber();
    const auto pref = mode->getPreferenceInfo();
    // 2.
    ScanInfo info;
    // Clears info, so the fixed scan values below have to follow it.
    requestHeader(info, *mode, source, 0, 1);
    info.Setting.NeedScan = 1;
    info.Setting.UiLessScan = 0;
    info.Rotation = 0;
    // 3. to 8.
    info.OnePass = getOnePassToSM(source, mode->isMultiCropMode(), uim::kRequestBasic, mode->isThumbnailMode());
    scanSourceFields(info, *mode, pref.get(), source, uim::kRequestBasic);
    // Reads the colour setting that the header has decided, so it cannot move above that call.
    info.CopyGamma =
        getCopyGammaToSM(source, 0, info.Setting.ColorSetting, mode->getTemplateCrop().get(), uim::kRequestBasic);
    // Sources other than 10 and 11 keep the values of the cleared request for these two fields.
    if (isBasicTwoSided(source)) {
        info.OrderRejection = pref ? pref->getADF_OrderRejection() : 0;
        info.InvertADF = 1;
    }
    // 9.
    mImageAdjust = cf::Dictionary();
    // The crop builders signal a refusal through this flag; it starts clear so that a leftover
    // cannot drop this scan.
    mRefused = false;
    if (mode->isFilmMode())
        scanSettingFilmCropFromStd(info, *mode);
    else
        scanSettingPlatenCropFromStd(info, *mode);
    finishRequest(carrier, info);
}

// Step 3 of the platen crops, shared by the template record; the slot's colour adjustment is noted.
void Model::fillStdCropRecord(CropSetting& r, const ZEZ1800_CropInfo& crop, const ZEZ1800_StandardMode& mode,
                              std::int32_t source, std::int32_t choice, std::int32_t slot) {
    // Scanner info may be missing; the version tests below then count as false.
    const ZEZ1800_UIScannerInfo* s = mUIScannerInfo.get();
    const bool preview = mode.getHasPreview();
    // A true result means that the crop's colour adjustment has to be kept beside the request,
    // under the slot number as text: slot 3 is stored as "3".
    if (setImageSettingInCropSettingStd(&r, crop, preview, source, choice, s && s->isVer310(), s && s->isVer1400Later(),
                                        s && s->isVer1500Later()))
        mImageAdjust.set(std::to_string(slot), crop.getColorAdjust());
    setImageSettingInCropSettingStdAutoFine(&r, crop, preview, source, choice, s && s->isVer1700Later());
    r.Threshold = crop.getThreshold();
    r.Scale = crop.getMagnification();
    r.Resolution = crop.getResolution();
    r.RangeMode = 1;
    r.Rotation = crop.getRotation();
    r.Mirror = crop.getMirror() ? 1 : 0;
    r.SetDataRetain = 0;
    r.UseDataRetain = 0;
    // Comes after the auto-fine call, so for choice 0 the crop's own correction value is the one
    // that stands.
    if (choice == 0) r.AUTOFINEPHOTO = crop.getAutoPhotoCorrect();
    if (crop.getOutputSize() == 0) r.FREESIZE = 1;
}

void Model::scanSettingPlatenCropFromStd(ScanInfo& info, ZEZ1800_StandardMode& mode) {
    const std::int32_t source = mode.getImageSourceNumber();
    const std::int32_t choice = info.Setting.ColorSetting;
    const SSizeDouble whole = mode.getPaperSizeWH_Pixel96(kPlatenRow);
    // The rectangles are worked out at the platen resolution and converted to the crop's own
    // resolution as a last step.
    const double W = whole.width, H = whole.height, dpi = mPlatenResolution;
    const bool thumbnails = mode.isThumbnailMode();
    // toneItems has to keep one entry per list element, because a position found in items is later
    // used on the thumbnail list too.
    const uim::ToneItems items =
        thumbnails ? uim::toneItems(mode.getThumbnailList()) : uim::toneItems(mode.getCropList());
    const auto n = static_cast<std::int32_t>(items.size());
    // 1. No crop: the template in slot 1.
    if (n < 1) {
        const auto& tmpl = mode.getTemplateCrop();
        // Without a template the crop fields stay as the header left them.
        if (!tmpl) return;
        auto r = newRecord();
        fillStdCropRecord(*r, *tmpl, mode, source, choice, 1);
        r->UserGamma = 0;
        // UserGamma stays 0 unless this check reports something else; table 1 is then written and
        // UserGamma names it.
        if (checkUserGammaDefault(*tmpl, info.Setting.MonitorGamma) != 0) {
            setUserGammaTableToSM(1, *tmpl, info.Setting.MonitorGamma);
            r->UserGamma = 1;
        }
        // Overrides the value that the shared fill took from the crop. The template goes out
        // unmirrored, matching the 0 given to setScanRectPixel2 below.
        r->Mirror = 0;
        const SRectDouble in = tmpl->getInputRect_Pixel96();
        SRectDouble rect{};
        if (isBasicFeeder(source))
            setScanRectPixelADF(&rect, tmpl->getRotation(), in.x, in.y, in.width, in.height);
        else
            setScanRectPixel2(&rect, tmpl->getRotation(), 0, W, H, in.x, in.y, in.width, in.height);
        r->ScanRect = {rect.x, rect.y, rect.width, rect.height};
        // Depends on r->Resolution, which fillStdCropRecord has set.
        convertRect(r->ScanRect, dpi, r->Resolution);
        r->CropShape.Format = 0;
        r->Rotation = tmpl->getRotation();
        info.CropItem[1] = r;
        info.crop_num = 2;
        // OnePass was chosen for thumbnails, but with none in the list the request holds the
        // template instead.
        if (thumbnails) info.OnePass = 0;
        return;
    }
    // 2. The slots; more than the request's slots is not built.
    const std::vector<Slot> slots = requestSlots(items, thumbnails);
    // finishRequest reports the refusal, so nothing more is filled in here.
    if (mRefused) return;
    // One gamma number serves the records of the whole request, unlike the advanced tab's crops,
    // which have one per item.
    const std::int32_t userGamma = setUserGammaNumTableFirstCrop(items, n, info.Setting.MonitorGamma);
    // Crops have fixed slots, so their count is known beforehand, gaps included; thumbnails are
    // counted as they are placed.
    info.crop_num = thumbnails ? 1 : n + 1;
    for (const Slot& s : slots) {
        const ZEZ1800_CropInfo& crop = *items[s.index].crop;
        // A thumbnail that cannot be placed takes no slot.
        const std::int32_t slot = thumbnails ? info.crop_num : s.slot;
        // With three checked thumbnails of which the second cannot be placed, the third gets slot
        // 2 and crop_num ends at 3.
        auto r = newRecord();
        // 3.
        fillStdCropRecord(*r, crop, mode, source, choice, slot);
        r->UserGamma = userGamma;
        // 4.
        if (!thumbnails) {
            setCropScanRect(crop, r.get(), crop.getRotation(), crop.getMirror() ? 1 : 0, W, H);
            r->CropShape.Format = 0;
            convertRect(r->ScanRect, dpi, r->Resolution);
        } else if (!placeStdThumbnail(*r, crop, *mode.getThumbnailList()[s.index], info, W, H)) {
            // fillStdCropRecord may have noted an adjustment under this slot. The next thumbnail
            // takes the same slot and would inherit it.
            mImageAdjust.remove(std::to_string(slot));
            continue;
        }
        info.CropItem[slot] = r;
        if (thumbnails) ++info.crop_num;
    }
}

// The geometry of one platen thumbnail; false (and logged) when the thumbnail has no image
// rectangle to place it by.
bool Model::placeStdThumbnail(CropSetting& r, const ZEZ1800_CropInfo& crop, const ZEZ1800_ThumbnailInfo& thumbnail,
                              ScanInfo& info, double W, double H) {
    // The thumbnail's own number picks the rectangle, and it need not equal the position in the
    // list.
    const std::int32_t index = thumbnail.getNo();
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
    if (index < 0 || static_cast<std::size_t>(index) >= thumbnailImageRect.size()) {
        std::fprintf(stderr, "QLUIM_10: thumbnail %d has no image rectangle (%zu known); skipped\n", index,
                     thumbnailImageRect.size());
        return false;
    }
    const SRectDouble t = thumbnailImageRect[static_cast<std::size_t>(index)];
    const double dpi = mPlatenResolution;
    if (mThumbnailAuto) {
        // The image rectangles are taken as pixels of the auto-crop resolution. Without scanner
        // info they count as platen pixels, and the conversion below has equal ends.
        const double from = mUIScannerInfo ? mUIScannerInfo->platenAutoCropResolution() : dpi;
        // Changes the whole request, so a single automatically placed thumbnail is enough to turn
        // OnePass off.
        info.OnePass = 0;
        setCropScanRectThumbAuto(crop, &r, crop.getRotation(), crop.getMirror() ? 1 : 0, W, H,
                                 convertResolution(t.x, from, dpi), convertResolution(t.y, from, dpi),
                                 convertResolution(t.width, from, dpi), convertResolution(t.height, from, dpi));
        r.CropShape.Format = 0;
        convertRect(r.ScanRect, dpi, r.Resolution);
        return true;
    }
    // This way sends the corners and the image rectangle without conversion, and adds the visible
    // part of the crop as TRIMRECT.
    SPointDouble corners[4];
    thumbnail.getMultiCropPoints(corners);
    setCornerShape(r.CropShape, corners);
    r.ScanRect = {t.x, t.y, t.width, t.height};
    const SRectDouble trim =
        setLotationRectP96(crop.getInputRect_Pixel96(), crop.getVisiblePreviewSize_Pixel96(), crop.getRotation());
    r.TRIMRECT = {trim.x, trim.y, trim.width, trim.height};
    // Replaces the magnification set earlier: 200 pixels in and 300 out give 300 / 200 * 100 =
    // 150. An input width of 0 gives 0 instead of a division by zero. With output size 0 the
    // magnification stays.
    if (crop.getOutputSize() != 0) {
        const double w = crop.getInputWidth_Pixel96();
        r.Scale = w != 0 ? crop.getOutputWidth_Pixel96() / w * 100.0 : 0.0;
    }
    return true;
}

// Unlike platen thumbnails, no film frame is dropped on the way, so the slot numbers from
// requestSlots are used as they are.
void Model::scanSettingFilmCropFromStd(ScanInfo& info, ZEZ1800_StandardMode& mode) {
    const std::int32_t source = mode.getImageSourceNumber();
    const std::int32_t choice = info.Setting.ColorSetting;
    const SPointDouble origin = mode.getPaperSizePoint_Pixel96(kFilmRow);
    const bool thumbnails = mode.isThumbnailMode();
    const uim::ToneItems items =
        thumbnails ? uim::toneItems(mode.getThumbnailList()) : uim::toneItems(mode.getCropList());
    const auto n = static_cast<std::int32_t>(items.size());
    // An empty list names no crop record at all.
    if (n < 1) return;
    const std::vector<Slot> slots = requestSlots(items, thumbnails);
    if (mRefused) return;
    const std::int32_t userGamma = setUserGammaNumTableFirstCrop(items, n, info.Setting.MonitorGamma);
    info.crop_num = thumbnails ? 1 : n + 1;
    const ZEZ1800_UIScannerInfo* s = mUIScannerInfo.get();
    for (const Slot& slot : slots) {
        const ZEZ1800_CropInfo& crop = *items[slot.index].crop;
        // The thumbnail's own crop gives the visible size and start point.
        std::shared_ptr<ZEZ1800_CropInfo> own =
            thumbnails ? mode.getThumbnailList()[slot.index]->getThumnailCrop() : nullptr;
        // Falls back to the listed crop outside thumbnail mode, or when the thumbnail has no crop
        // of its own.
        const ZEZ1800_CropInfo& view = own ? *own : crop;
        auto r = newRecord();
        // Thumbnails count as previewed, whatever the mode reports.
        const bool preview = thumbnails ? true : mode.getHasPreview();
        if (setImageSettingInCropSettingStd(r.get(), crop, preview, source, choice, s && s->isVer310(),
                                            s && s->isVer1400Later(), s && s->isVer1500Later()))
            mImageAdjust.set(std::to_string(slot.slot), crop.getColorAdjust());
        r->Threshold = crop.getThreshold();
        r->Scale = crop.getMagnification();
        r->UserGamma = userGamma;
        r->Resolution = crop.getResolution();
        r->RangeMode = 1;
        r->SetDataRetain = 0;
        r->UseDataRetain = 0;
        r->Rotation = crop.getRotation();
        if (choice == 0) {
            r->AUTOFINEDOCUMENT = crop.getAutoDocCorrect();
            r->AUTOFINEPHOTO = crop.getAutoPhotoCorrect();
        }
        if (crop.getOutputSize() == 0) r->FREESIZE = 1;
        r->Mirror = crop.getMirror() ? 1 : 0;
        // The full size comes from the listed crop even when the visible size and start point come
        // from the thumbnail's own.
        const SSizeDouble visible = view.getVisiblePreviewSize_Pixel96(), full = crop.getPreviewSize_Pixel96();
        const SPointDouble start = view.getPreviewStartPoint_Pixel96();
        setFilmCropScanRect(crop, r.get(), crop.getRotation(), r->Mirror, visible.width, visible.height, start.x,
                            start.y, full.width, full.height, origin.x, origin.y);
        r->CropShape.Format = 0;
        convertRect(r->ScanRect, mPlatenResolution, r->Resolution);
        // Copied after the conversion, so that both rectangles are at the crop's resolution.
        r->AGRect = r->ScanRect;
        info.CropItem[slot.slot] = r;
        // Slots and count both start at 1 and advance together, so crop_num ends one above the
        // last thumbnail's slot.
        if (thumbnails) ++info.crop_num;
    }
}
