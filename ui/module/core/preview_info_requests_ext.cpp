// The advanced tab's requests: the whole or zoom preview, and the scan with its platen crops,
// multi-crop items, platen thumbnails and film frames.
#include <cstdio>

#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/preview_requests.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::requests;

namespace {

// The paper-size row whose point is the origin added to film frames.
constexpr std::int32_t kFilmRow = 21;

// Rotations 1 and 3 swap width and height, which the zoom geometry below has to allow for.
bool quarterTurn(std::int32_t r) { return r == 1 || r == 3; }
// Source numbers of the advanced tab. The basic tab has its feeders at 6 to 11, so the two tests
// cannot stand in for each other.
bool isAdvancedFeeder(std::int32_t source) { return source == 5 || source == 6; }

// The focused crop, looked for from the last of the list to the first.
std::shared_ptr<ZEZ1800_CropInfo> lastFocused(const uim::CropList& crops) {
    // Empty entries are passed over, and if several crops have the focus the last one in the list
    // wins.
    for (auto it = crops.rbegin(); it != crops.rend(); ++it)
        if (*it && (*it)->isFocus()) return *it;
    return nullptr;
}

// Rule R: an automatic tone of 5 (data persistence) is sent as 1 with the crop's retain number.
void retainRule(CropSetting& r, const ZEZ1800_CropInfo& crop) {
    // The image settings must already have filled AutoTone. Clearing first gives any other tone a
    // retain number of 0; a tone of 5 with retain number 7 ends as AutoTone 1 and UseDataRetain 7.
    r.UseDataRetain = 0;
    if (r.AutoTone == 5) {
        r.AutoTone = 1;
        r.UseDataRetain = crop.getRetainNumber();
    }
}

// A multi-crop item's frame goes, as its corners do, in pixels of the multi-crop search, which
// may have seen the preview coarser than it was read.
void toMultiCropPixels(ScanRect& r, const ZEZ1800_UIScannerInfo* info) {
    // Missing scanner info gives 0 for both, which the test below treats as nothing to convert.
    const double preview = info ? info->platenPreviewResolution() : 0,
                 search = info ? info->platenAutoCropResolution() : 0;
    if (preview > 0 && search > 0 && preview != search) convertRect(r, preview, search);
}

// A multi-crop item's area: its corners and its corrected frame, one pixel more each way when
// grown.
void placeMultiCropItem(CropSetting& r, const ZEZ1800_CropInfo& item, bool grown, const ZEZ1800_UIScannerInfo* info) {
    // Multi-crop items go out with scale 100 and range mode 0, whereas ordinary platen crops use
    // their magnification and range mode 1.
    r.Scale = 100;
    r.RangeMode = 0;
    SPointDouble corners[4];
    item.getMultiCropCorPoints(corners);
    setCornerShape(r.CropShape, corners);
    const SRectDouble cor = item.cropCorRect();
    // Growing touches the size and not the position: a 200 by 100 frame becomes 201 by 101 at the
    // same x and y.
    r.ScanRect =
        grown ? ScanRect{cor.x, cor.y, cor.width + 1, cor.height + 1} : ScanRect{cor.x, cor.y, cor.width, cor.height};
    // Comes last, so the extra pixel is a pixel of the frame as stored and is converted along with
    // it.
    toMultiCropPixels(r.ScanRect, info);
}

// Slot 0 becomes a copy of slot 1, which must exist.
void copySlot1(ScanInfo& info) {
    // A copy instead of a shared pointer, so that a later change to one slot does not show in the
    // other. With slot 1 empty, the header's record stays in slot 0.
    if (info.CropItem[1]) info.CropItem[0] = std::make_shared<CropSetting>(*info.CropItem[1]);
}

// The focused crop of a zoom preview, reset to whole-platen coordinates for the geometry and
// restored afterwards.
class ZoomReset {
public:
    // whole is taken by value because a quarter turn swaps its sides below. The crop is held by
    // reference and must outlive this object.
    ZoomReset(ZEZ1800_ExtendMode& mode, ZEZ1800_CropInfo& crop, bool active, SSizeDouble whole)
        : crop_(crop), active_(active) {
        // An inactive object neither saves nor restores, so callers can create one for crops that
        // are not zoomed.
        if (!active_) return;
        // The three values are saved before the reset below can change them.
        point_ = crop.getInputPoint_Pixel96();
        visible_ = crop.getVisiblePreviewSize_Pixel96();
        start_ = crop.getPreviewStartPoint_Pixel96();
        if (quarterTurn(crop.getRotation())) whole = {whole.height, whole.width};
        mode.updateCropByResetZoomScan(crop, whole);
    }
    // Runs however the scope is left, so the crop gets its zoomed values back on an early return
    // too.
    ~ZoomReset() {
        if (!active_) return;
        crop_.setInputPoint_Pixel96(point_);
        crop_.setVisiblePreviewSize_Pixel96(visible_);
        crop_.setPreviewStartPoint_Pixel96(start_);
    }
    // A copy would write the saved values back a second time, perhaps over newer ones.
    ZoomReset(const ZoomReset&) = delete;
    ZoomReset& operator=(const ZoomReset&) = delete;

private:
    ZEZ1800_CropInfo& crop_;
    bool active_;
    SPointDouble point_{};
    SSizeDouble visible_{};
    SPointDouble start_{};
};

}  // namespace

// ---- advanced preview ----

void Model::previewSettingFromExt(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* mode = modeOf<ZEZ1800_ExtendMode>(carrier);
    // A mode found here has to mean that there is a carrier as well, since the code below reads
    // the carrier without a test of its own.
    if (!mode) return;
    // 1.
    mMode = uim::kRequestAdvanced;
    mextModeId = mode;
    // A starting value from the carrier; the focused crop of a zoom preview replaces it.
    std::int32_t threshold = carrier->getThresholdNum();
    mPreviewDataSize = mode->getPreviewDataSize();
    if (mUIScannerInfo) mCIS = mUIScannerInfo->isCIS();
    const bool film = mode->isFilmMode();
    // 2. and 3.
    const bool zoom = mode->getZoomScan() && !mode->isThumbnailMode();
    mPreviewMode = zoom ? uim::kPreviewZoom : uim::kPreviewWhole;
    // Stays null for a whole preview, so the block that works out the zoom area is skipped then.
    std::shared_ptr<ZEZ1800_CropInfo> focused = zoom ? lastFocused(mode->getCropList()) : nullptr;
    ScanRect zoomRect{};
    if (focused) {
        threshold = focused->getThreshold();
        const SSizeDouble v = focused->getVisiblePreviewSize_Pixel96(), p = focused->getPreviewSize_Pixel96();
        const SPointDouble s = focused->getPreviewStartPoint_Pixel96();
        const bool quarter = quarterTurn(focused->getRotation());
        // The view start is counted from the opposite edge, so y is turned round: a preview 1000
        // high, a start of 200 and a view 300 high give 1000 - 200 - 300 = 500. After a quarter
        // turn the preview's width takes the place of its height, and the view's sides are swapped
        // back.
        zoomRect = quarter ? ScanRect{s.x, p.width - s.y - v.width, v.height, v.width}
                           : ScanRect{s.x, p.height - s.y - v.height, v.width, v.height};
        if (film) {
            // A contact image sensor reads the film mirrored.
            if (mCIS) zoomRect.x = (quarter ? p.height : p.width) - zoomRect.width - s.x;
            // The origin is added after the mirroring, because the mirror works within the
            // preview's own width and not on the whole platen.
            const SPointDouble origin = mode->getPaperSizePoint_Pixel96(kFilmRow);
            zoomRect.x += origin.x;
            zoomRect.y += origin.y;
        }
        // After this step the rectangle is no longer in platen pixels, so whatever shifts it has
        // to come before.
        const double dpi = mPlatenResolution;
        zoomRect = {pixelToInch(zoomRect.x, dpi), pixelToInch(zoomRect.y, dpi), pixelToInch(zoomRect.width, dpi),
                    pixelToInch(zoomRect.height, dpi)};
    }
    // 4.
    const std::int32_t source = mode->getImageSourceNumber();
    ScanInfo info;
    requestHeader(info, *mode, source, mode->getColorModeNumber(), 0);
    setPreviewFixed(info, mode->getNeedScan());
    // Must follow requestHeader, which puts the scanner info's threshold here.
    info.Setting.Threshold = threshold;
    info.InputDocumentSize = film ? 0 : mode->getSelectedPaperSize();
    // The range is tested on the converted InputSource, not on the tab's own source number.
    info.HighQuality = info.InputSource >= 3 && info.InputSource <= 6 && mode->isHighQualityMode() ? 1 : 0;
    info.crop_num = 1;
    // 5. and 6.
    if (zoom) {
        info.Setting.ScanRect = zoomRect;
        const SSizeDouble view = mode->getPreviewViewSize();
        info.Setting.WindowWidth = toInt32(view.width);
        info.Setting.WindowHeight = toInt32(view.height);
        // With no crop slots in a preview, the focused film frame's rectangle and exposure travel
        // in the slot 0 record that the header made.
        if (film && focused) {
            SRectDouble ag{};
            setOrgPixelLRectThumbnail(&ag, *focused);
            info.CropItem[0]->AGRect = {ag.x, ag.y, ag.width, ag.height};
            if (focused->isExposure()) info.CropItem[0]->meRatio = focused->getExposureValue();
        }
    } else {
        info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, mode);
    }
    finishRequest(carrier, info);
}

// ---- advanced scan ----

void Model::scanSettingFromExt(const ns::Notification& n) {
    ZEZ1800_SettingToSM* carrier = carrierOf(n);
    auto* mode = modeOf<ZEZ1800_ExtendMode>(carrier);
    if (!mode) return;
    // 1.
    mMode = uim::kRequestAdvanced;
    mextModeId = mode;
    noteScanRequest(mode->getHasPreview());
    // Missing scanner info counts as an orientation that is not revised.
    const bool revised = mUIScannerInfo && mUIScannerInfo->isRevisedADFOrientation();
    const std::int32_t source = mode->getImageSourceNumber(), colorMode = mode->getColorModeNumber();
    const auto pref = mode->getPreferenceInfo();
    // 2.
    ScanInfo info;
    requestHeader(info, *mode, source, colorMode, 1);
    // Can be read only after the header, which decides the colour setting.
    const std::int32_t choice = info.Setting.ColorSetting;
    info.Setting.NeedScan = 1;
    info.Setting.UiLessScan = 0;
    // 3.
    info.OnePass = getOnePassToSM(source, mode->isMultiCropMode(), uim::kRequestAdvanced, mode->isThumbnailMode());
    // Besides going out in the request, this rotation later places the template of a feeder scan,
    // so it must be set before the crop builders run.
    info.Rotation = getADFRotationToSM(source, mode->getADFDirection(), uim::kRequestAdvanced);
    info.InvertADF =
        getADFInvertToSM(source, mode->getADFDirection(), mode->getADFBinding(), revised, uim::kRequestAdvanced);
    // 4.
    if (info.InputSource == 2) info.OrderRejection = pref ? pref->getADF_OrderRejection() : 0;
    info.HighQuality = info.InputSource >= 3 && info.InputSource <= 6 && mode->isHighQualityMode() ? 1 : 0;
    scanSourceFields(info, *mode, pref.get(), source, uim::kRequestAdvanced);
    info.CopyGamma = getCopyGammaToSM(source, colorMode, choice, mode->getTemplateCrop().get(), uim::kRequestAdvanced);
    // 5.
    mImageAdjust = cf::Dictionary();
    // Either crop builder may set this flag, and finishRequest then drops the request.
    mRefused = false;
    if (mode->isFilmMode())
        scanSettingFilmCropFromExt(info, *mode);
    else
        scanSettingPlatenCropFromExt(info, *mode);
    finishRequest(carrier, info);
}

// A true result asks the caller to note the crop's colour adjustment; being const, this method
// cannot add it to mImageAdjust itself.
bool Model::extImageSettings(CropSetting& r, const ZEZ1800_CropInfo& crop, const ZEZ1800_ExtendMode& mode, bool preview,
                             std::int32_t choice) const {
    const ZEZ1800_UIScannerInfo* s = mUIScannerInfo.get();
    return setImageSettingInCropSettingExt(&r, crop, preview, mode.getColorModeNumber(), choice,
                                           mode.getImageSourceNumber(), s && s->isVer310(), s && s->isVer1400Later(),
                                           s && s->isVer1500Later());
}

void Model::scanSettingPlatenCropFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode) {
    // Tested first, so multi-crop mode wins over thumbnail mode.
    if (mode.isMultiCropMode()) {
        platenMultiCropItemsFromExt(info, mode);
        return;
    }
    const bool thumbnails = mode.isThumbnailMode();
    const uim::ToneItems items =
        thumbnails ? uim::toneItems(mode.getThumbnailList()) : uim::toneItems(mode.getCropList());
    // An empty list, whether of crops or thumbnails, falls back to the template. Film scans have
    // no such fallback.
    if (items.empty())
        platenTemplateFromExt(info, mode);
    else
        platenCropsFromExt(info, mode, items);
}

// Multi-crop mode: the items in list order from slot 1.
void Model::platenMultiCropItemsFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode) {
    const std::int32_t choice = info.Setting.ColorSetting;
    const uim::CropList& crops = mode.getCropList();
    uim::CropList items;
    for (const auto& c : crops)
        if (c && c->isMultiCrop()) items.push_back(c);
    // An empty list leaves the crop fields as the header set them. A list without multi-crop items
    // goes on and ends with crop_num 1.
    if (crops.empty()) return;
    // These items do not pass through requestSlots, so the limit is applied here, with the same
    // flag to report it.
    if (items.size() > static_cast<std::size_t>(uim::kMaxRequestCrops)) {
        mRefused = true;
        return;
    }
    // One gamma table, made from the first item, serves them all; the records below point to it
    // with UserGamma 1.
    if (!items.empty()) setUserGammaTableToSM(1, *items.front(), info.Setting.MonitorGamma);
    info.crop_num = 1;
    for (const auto& item : items) {
        auto r = newRecord();
        extImageSettings(*r, *item, mode, mode.getHasPreview(), choice);
        retainRule(*r, *item);
        r->Threshold = item->getThreshold();
        r->UserGamma = 1;
        r->Resolution = item->getResolution();
        r->SetDataRetain = 0;
        r->Rotation = item->getRotation();
        // Sent ungrown here; the same item outside multi-crop mode gets the extra pixel.
        placeMultiCropItem(*r, *item, false, mUIScannerInfo.get());
        // Two items take slots 1 and 2 and leave crop_num at 3.
        info.CropItem[info.crop_num++] = r;
    }
    // Has to wait until slot 1 is filled. With no items it changes nothing.
    copySlot1(info);
}

// No crop: the template in slot 1.
void Model::platenTemplateFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode) {
    const auto& tmpl = mode.getTemplateCrop();
    if (!tmpl) return;
    // The area follows the paper size picked on the tab, where the basic tab uses the platen's
    // fixed row.
    const SSizeDouble area = mode.getPaperSizeWH_Pixel96(mode.getPaperSizePopupNumber());
    const double gamma = info.Setting.MonitorGamma;
    auto r = newRecord();
    if (extImageSettings(*r, *tmpl, mode, mode.getHasPreview(), info.Setting.ColorSetting))
        mImageAdjust.set("1", tmpl->getColorAdjust());
    r->Threshold = tmpl->getThreshold();
    r->UserGamma = 0;
    // UserGamma stays 0 unless the check reports something else; table 1 is then written and
    // named.
    if (checkUserGammaDefault(*tmpl, gamma) != 0) {
        setUserGammaTableToSM(1, *tmpl, gamma);
        r->UserGamma = 1;
    }
    r->Resolution = tmpl->getResolution();
    r->RangeMode = 1;
    r->SetDataRetain = 0;
    r->UseDataRetain = 0;
    r->Rotation = tmpl->getRotation();
    if (tmpl->getOutputSize() == 0) r->FREESIZE = 1;
    r->Mirror = tmpl->getMirror() ? 1 : 0;
    const SRectDouble in = tmpl->getInputRect_Pixel96();
    SRectDouble rect{};
    // A feeder page is turned by info.Rotation, which comes from the feeding direction, and not by
    // the template's own rotation.
    if (isAdvancedFeeder(mode.getImageSourceNumber())) {
        setScanRectPixelADF(&rect, info.Rotation, in.x, in.y, in.width, in.height);
    } else {
        setScanRectPixel2(&rect, tmpl->getRotation(), r->Mirror, area.width, area.height, in.x, in.y, in.width,
                          in.height);
        // Works on the rectangle that the call above produced, so the two cannot change places.
        setScanSizePixel(&rect, tmpl->getRotation(), tmpl->getOutputWidth_Pixel96(), tmpl->getOutputHeight_Pixel96());
    }
    r->ScanRect = {rect.x, rect.y, rect.width, rect.height};
    convertRect(r->ScanRect, mPlatenResolution, r->Resolution);
    r->Scale = tmpl->getMagnification();
    r->CropShape.Format = 0;
    info.CropItem[1] = r;
    // Counts slot 0 and the template's slot 1.
    info.crop_num = 2;
    if (mode.isThumbnailMode()) info.OnePass = 0;
}

// Every crop or checked thumbnail, each in its slot.
void Model::platenCropsFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode, const uim::ToneItems& items) {
    const bool thumbnails = mode.isThumbnailMode();
    const std::vector<Slot> slots = requestSlots(items, thumbnails);
    if (mRefused) return;
    // Gamma is numbered per item here, so crops with different tones can go out in one request.
    const std::vector<std::int32_t> numbers = userGammaNumbers(items, info.Setting.MonitorGamma);
    // userGammaNumbers can refuse as well, and the numbers must not be indexed then.
    if (mRefused) return;
    info.crop_num = thumbnails ? 1 : static_cast<std::int32_t>(items.size()) + 1;
    bool lastWasMultiCrop = false;
    for (const Slot& s : slots) {
        ZEZ1800_CropInfo& crop = *items[s.index].crop;
        // A thumbnail takes the next free slot, so one that could not be placed leaves no gap. A
        // crop keeps the slot of its position, counted from the end of the list.
        const std::int32_t slot = thumbnails ? info.crop_num : s.slot;
        auto r = newRecord();
        if (extImageSettings(*r, crop, mode, mode.getHasPreview(), info.Setting.ColorSetting))
            mImageAdjust.set(std::to_string(slot), crop.getColorAdjust());
        retainRule(*r, crop);
        r->Threshold = crop.getThreshold();
        // Indexed by list position, since the numbers were made for the items and not for the
        // slots.
        r->UserGamma = numbers[s.index];
        r->Resolution = crop.getResolution();
        r->SetDataRetain = 0;
        r->Rotation = crop.getRotation();
        if (crop.getOutputSize() == 0) r->FREESIZE = 1;
        // Mirror and Resolution have to be in the record before the placement below, which reads
        // both from it.
        r->Mirror = crop.getMirror() ? 1 : 0;
        lastWasMultiCrop = crop.isMultiCrop();
        if (!placePlatenCropFromExt(*r, crop, mode, info, s.index)) {
            // An adjustment may have been noted before the placement was tried. Left there, it
            // would pass to the next thumbnail, which gets the same slot.
            mImageAdjust.remove(std::to_string(slot));
            continue;
        }
        info.CropItem[slot] = r;
        if (thumbnails) ++info.crop_num;
    }
    // Outside thumbnail mode the last list position has slot 1, as n - (n - 1) = 1. When that item
    // has a crop, the flag therefore tells whether slot 1 holds a multi-crop item.
    if (lastWasMultiCrop) copySlot1(info);
}

// A crop's scan area and shape; false when a thumbnail has no place on the platen.
bool Model::placePlatenCropFromExt(CropSetting& r, ZEZ1800_CropInfo& crop, ZEZ1800_ExtendMode& mode, ScanInfo& info,
                                   std::size_t index) {
    if (crop.isMultiCrop()) {
        // Outside multi-crop mode the item's frame takes one pixel more each way.
        placeMultiCropItem(r, crop, true, mUIScannerInfo.get());
        return true;
    }
    const SSizeDouble area = mode.getPaperSizeWH_Pixel96(mode.getPaperSizePopupNumber());
    const double W = area.width, H = area.height;
    // Set before the thumbnail branch, because placeStdThumbnail may replace this scale with one
    // worked out from the output width.
    r.Scale = crop.getMagnification();
    r.RangeMode = 1;
    // index is a list position, so it has to fit the thumbnail list as well as items.
    if (mode.isThumbnailMode()) return placeStdThumbnail(r, crop, *mode.getThumbnailList()[index], info, W, H);
    // The object needs a name: it must live until setCropScanRect has read the reset crop, and it
    // puts the zoomed values back on return.
    const ZoomReset reset(mode, crop, mode.getZoomScan() && crop.isFocus(), {W, H});
    setCropScanRect(crop, &r, crop.getRotation(), r.Mirror, W, H);
    r.CropShape.Format = 0;
    convertRect(r.ScanRect, mPlatenResolution, r.Resolution);
    return true;
}

void Model::scanSettingFilmCropFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode) {
    const std::int32_t choice = info.Setting.ColorSetting;
    const SPointDouble origin = mode.getPaperSizePoint_Pixel96(kFilmRow);
    const bool thumbnails = mode.isThumbnailMode();
    const uim::ToneItems items =
        thumbnails ? uim::toneItems(mode.getThumbnailList()) : uim::toneItems(mode.getCropList());
    if (items.empty()) return;
    const std::vector<Slot> slots = requestSlots(items, thumbnails);
    if (mRefused) return;
    const std::vector<std::int32_t> numbers = userGammaNumbers(items, info.Setting.MonitorGamma);
    if (mRefused) return;
    info.crop_num = thumbnails ? 1 : static_cast<std::int32_t>(items.size()) + 1;
    const double dpi = mPlatenResolution;
    // Thumbnail mode rules out zoom, as it does for the preview.
    const bool zoom = mode.getZoomScan() && !thumbnails;
    // Used just for the zoom reset, and taken from the film size instead of the paper size.
    const SSizeDouble area = mode.getPaperSizeWH_Pixel96(mode.getFilmSizePopupNumber());
    for (const Slot& s : slots) {
        ZEZ1800_CropInfo& crop = *items[s.index].crop;
        std::shared_ptr<ZEZ1800_CropInfo> own =
            thumbnails ? mode.getThumbnailList()[s.index]->getThumnailCrop() : nullptr;
        const ZEZ1800_CropInfo& view = own ? *own : crop;
        auto r = newRecord();
        if (extImageSettings(*r, crop, mode, true, choice))
            mImageAdjust.set(std::to_string(s.slot), crop.getColorAdjust());
        // Thumbnails skip the rule and get a retain number of 0 further down.
        if (!thumbnails) retainRule(*r, crop);
        r->Threshold = crop.getThreshold();
        r->UserGamma = numbers[s.index];
        r->Resolution = crop.getResolution();
        r->Rotation = crop.getRotation();
        r->Mirror = crop.getMirror() ? 1 : 0;
        // Without an exposure setting meRatio keeps the record's default, unless a base crop sets
        // it below.
        if (crop.isExposure()) r->meRatio = crop.getExposureValue();
        r->SetDataRetain = 0;
        if (thumbnails) r->UseDataRetain = 0;
        if (crop.getOutputSize() == 0) r->FREESIZE = 1;
        r->RangeMode = 1;
        if (thumbnails) r->Scale = crop.getMagnification();
        {
            // The block limits the reset to the geometry. Outside thumbnail mode view is this same
            // crop, so its sizes must be read after the reset, or they would still be the zoomed
            // ones.
            const ZoomReset reset(mode, crop, zoom && crop.isFocus(), area);
            const SSizeDouble visible = view.getVisiblePreviewSize_Pixel96(), full = view.getPreviewSize_Pixel96();
            const SPointDouble start = view.getPreviewStartPoint_Pixel96();
            setFilmCropScanRect(crop, r.get(), crop.getRotation(), r->Mirror, visible.width, visible.height, start.x,
                                start.y, full.width, full.height, origin.x, origin.y);
        }
        // Film crops outside thumbnail mode carry no scale.
        if (!thumbnails) r->Scale = 0;
        r->CropShape.Format = 0;
        convertRect(r->ScanRect, dpi, r->Resolution);
        // Taken after the conversion; for apply-to-all the base crop's frame replaces it below.
        r->AGRect = r->ScanRect;
        // Apply-to-all: the base crop's exposure and analysis frame.
        if (crop.isApplyToneValueToAll()) {
            // With no base crop the crop's own exposure and frame stand.
            if (const auto& b = crop.getBaseCropOfApplyToneValueToAll()) {
                // The base decides even when this crop has an exposure of its own: with 120 here
                // and none on the base, the result is 100.
                r->meRatio = b->isExposure() ? b->getExposureValue() : 100;
                // setFilmCropScanRect writes into a record, so a throwaway one takes the base's
                // area and this crop's ScanRect stays as it is.
                CropSetting scratch;
                const SSizeDouble bv = b->getVisiblePreviewSize_Pixel96(), bp = b->getPreviewSize_Pixel96();
                const SPointDouble bs = b->getPreviewStartPoint_Pixel96();
                const std::int32_t mirror = thumbnails ? (b->getMirror() ? 1 : 0) : r->Mirror;
                setFilmCropScanRect(*b, &scratch, b->getRotation(), mirror, bv.width, bv.height, bs.x, bs.y, bp.width,
                                    bp.height, origin.x, origin.y);
                r->AGRect = scratch.ScanRect;
                // Converted to this crop's resolution and not the base's, so that AGRect and
                // ScanRect share one scale.
                convertRect(r->AGRect, dpi, r->Resolution);
            }
        }
        // No frame is skipped in this loop, so the thumbnail slots from requestSlots stay in step
        // with crop_num.
        info.CropItem[s.slot] = r;
        if (thumbnails) ++info.crop_num;
    }
}
