// The records of crop-correction requests: the correction header, one builder per kind of crop
// (a crop on the preview, a film frame or thumbnail, a frame of the frame picker, a platen
// thumbnail item, a multi-crop item) and the advanced tab's retained-analysis request. Every
// request has two slots: slot 0 empty and the crop's record with its reply cells.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/preview_requests.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::requests;

namespace uim {

ReplyCells::~ReplyCells() { clear(); }

void ReplyCells::attach(CropSetting& record) {
    // The record keeps addresses of this object's members, so the cells must neither move nor go
    // before the record's last use. That is why they are not copyable and newSlot puts them on the
    // heap.
    record.DATA_WIDTH = &width;
    record.DATA_HEIGHT = &height;
    record.DATA_P = &corrected;
    record.DATA_H = &beforeAdjust;
}

void ReplyCells::clear() {
    // The blocks come from the C allocator, so they go back through free, which accepts null.
    // Nulling the pointers afterwards lets the destructor clear again without a second free.
    std::free(corrected);
    std::free(beforeAdjust);
    corrected = beforeAdjust = nullptr;
    width = height = 0;
}

std::int64_t rgbBytes(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0) return -1;
    constexpr std::int64_t kLimit = INT32_MAX;
    // Divides instead of multiplying, so the test itself cannot overflow. For width 70000 the
    // limit is 715827882 / 70000 = 10226 rows: 10226 rows make 2147460000 bytes and pass, 10227
    // are refused. Width 0 is kept out of the division and yields 0 bytes.
    if (width != 0 && height > kLimit / 3 / width) return -1;
    return width * height * 3;
}

namespace {

std::unique_ptr<RGBImage> adopt(void* block, std::int32_t width, std::int32_t height, std::int64_t bytes) {
    // No block means no image, whatever the sizes say. A block with a zero side still gives an
    // image object, just an empty one.
    if (!block) return nullptr;
    auto image = std::make_unique<RGBImage>(width, height);
    const auto* from = static_cast<const std::uint8_t*>(block);
    // Copies and does not free: the block stays with the cells until takeReply clears them. It
    // must hold at least `bytes` bytes, as the sizes in the cells claim.
    std::copy(from, from + bytes, image->bytes.begin());
    return image;
}

}  // namespace

CropReply takeReply(ReplyCells& cells) {
    CropReply reply;
    // Checked before anything is allocated or read, because the sizes come from the other side of
    // the exchange.
    const std::int64_t bytes = rgbBytes(cells.width, cells.height);
    if (bytes < 0) {
        std::fprintf(stderr, "QLUIM_10: a correction answered %d x %d pixels; taken as failed\n", cells.width,
                     cells.height);
        // The reply keeps sizes 0 and null images; the blocks themselves are not read.
        reply.refused = true;
    } else {
        reply.width = cells.width;
        reply.height = cells.height;
        reply.corrected = adopt(cells.corrected, cells.width, cells.height, bytes);
        reply.beforeAdjust = adopt(cells.beforeAdjust, cells.width, cells.height, bytes);
    }
    // Runs after both outcomes, so refused blocks are freed too, and a second takeReply on the
    // same cells finds nothing.
    cells.clear();
    return reply;
}

CropSetting& CorrectionRequest::newSlot(std::int32_t k) {
    // Slot 0 has to stay without cells, so 0 and below become 1, and a number past the end becomes
    // the last slot.
    const auto i = static_cast<std::size_t>(std::clamp(k, 1, kScanInfoMaxCrops - 1));
    info.CropItem[i] = newRecord();
    // Replacing the cells frees what an earlier use of the slot left in them. The new record is
    // attached right after, so its reply fields point at the new cells.
    cells[i] = std::make_unique<ReplyCells>();
    cells[i]->attach(*info.CropItem[i]);
    return *info.CropItem[i];
}

CropSetting* CorrectionRequest::record(std::int32_t k) const {
    // Null stands both for a number outside the array and for a slot nobody has filled; callers
    // that dereference the result must have built the slot first.
    if (k < 0 || k >= kScanInfoMaxCrops) return nullptr;
    return info.CropItem[static_cast<std::size_t>(k)].get();
}

ReplyCells* CorrectionRequest::replyCells(std::int32_t k) const {
    if (k < 0 || k >= kScanInfoMaxCrops) return nullptr;
    return cells[static_cast<std::size_t>(k)].get();
}

std::int32_t CorrectionRequest::usedSlots() const {
    // Counts the records that exist, slot 0's included, without looking at crop_num.
    std::int32_t n = 0;
    for (const auto& r : info.CropItem)
        if (r) ++n;
    return n;
}

}  // namespace uim

// ---- header and common record ----

namespace {

// A thumbnail's record is placed where the caller knows its image lies.
void placeAt(CropSetting& r, ZEZ1800_CropInfo& crop, const ScanRect& rect) {
    r.ScanRect = rect;
    r.AGRect = rect;
    r.CropShape.Format = 0;
    // Writing the crop here is a side effect of building a record; callers that need the former
    // rectangle save it beforehand.
    crop.setcropCorRect({rect.x, rect.y, rect.width, rect.height});
}

}  // namespace

ZEZ1800_BaseScanMode* Model::correctionMode() const {
    // Modes other than advanced share the standard scan mode. Either pointer may be null, and the
    // callers check for that.
    if (mMode == uim::kRequestAdvanced) return mextModeId;
    return mstdModeId;
}

void Model::correctionHeader(ScanInfo& info) {
    // Both flags are read anew for each header: the first is used when the request becomes a
    // dictionary, the second by correctionRecord.
    mNeedDocumentType = mUIScannerInfo && mUIScannerInfo->needsImageDocumentTypeToSM();
    mVer1700 = mUIScannerInfo && mUIScannerInfo->isVer1700Later();
    // The assignment drops the records of all slots, so the header has to come before newSlot, or
    // the crop's record would be lost.
    info = ScanInfo{};
    if (const ZEZ1800_BaseScanMode* mode = correctionMode())
        requestHeader(info, *mode, mode->getImageSourceNumber(), mode->getColorModeNumber(), 0);
    else
        info.CropItem[0] = newRecord();
    // These follow requestHeader so that whatever it filled in for a real scan is overridden: a
    // correction works without scanning (NeedScan 0).
    info.OnePass = 0;
    info.Rotation = 0;
    info.BitDepth = 0;
    info.Calibration = 0;
    info.HighQuality = 0;
    info.Silent = 0;
    info.InputDocumentSize = 0;
    info.Setting.NeedScan = 0;
    // Counts the empty slot 0 as well as the crop's slot 1.
    info.crop_num = 2;
}

void Model::correctionRecord(uim::CorrectionRequest& request, std::int32_t k, const ZEZ1800_CropInfo& crop,
                             double gamma) {
    CropSetting& r = request.newSlot(k);
    // Taken from the header, so correctionHeader must have run on this request.
    // multicropSettingDataSM does not come through here, since it replaces the header's colour
    // values first.
    const std::int32_t choice = request.info.Setting.ColorSetting;
    const ZEZ1800_UIScannerInfo* s = mUIScannerInfo.get();
    // Advanced mode without its scan mode object falls through to the standard settings, with
    // source 0 if that object is missing too.
    if (mMode == uim::kRequestAdvanced && mextModeId) {
        extImageSettings(r, crop, *mextModeId, true, choice);
    } else {
        const std::int32_t source = mstdModeId ? mstdModeId->getImageSourceNumber() : 0;
        setImageSettingInCropSettingStd(&r, crop, true, source, choice, s && s->isVer310(), s && s->isVer1400Later(),
                                        s && s->isVer1500Later());
        setImageSettingInCropSettingStdAutoFine(&r, crop, true, source, choice, mVer1700);
    }
    correctionValues(r, crop, gamma);
}

void Model::correctionValues(CropSetting& r, const ZEZ1800_CropInfo& crop, double gamma) {
    r.Threshold = crop.getThreshold();
    r.UserGamma = 0;
    // The record just says whether a table applies; the table itself goes over in a separate call,
    // made when the check returns something other than 0.
    if (checkUserGammaDefault(crop, gamma) != 0) {
        setUserGammaTableToSM(1, crop, gamma);
        r.UserGamma = 1;
    }
    r.Resolution = crop.getResolution();
    r.RangeMode = 0;
    // Both retain fields start at 0, so a caller that wants a retain number has to set it after
    // the record is built.
    r.SetDataRetain = 0;
    r.UseDataRetain = 0;
    r.CropShape.Format = 0;
}

// ---- a crop on the preview ----

std::int32_t Model::cropSettingDataSM(uim::CorrectionRequest& request, std::int32_t k, ZEZ1800_CropInfo& crop) {
    // 1.
    correctionHeader(request.info);
    // correctionHeader has just set the depth to 0, so this line cannot move above it.
    request.info.BitDepth = 8;
    // 2.
    correctionRecord(request, k, crop, request.info.Setting.MonitorGamma);
    CropSetting& r = *request.record(k);
    const std::int32_t own = crop.getAutoTone();
    // The value 5 goes to the scan module as plain auto-tone 1, while the function still returns
    // 5. The caller sees from this that a retain number is due.
    if (own == uim::kAutoToneDataPersistence) r.AutoTone = 1;
    // 3.
    auto placeOf = [this](const ZEZ1800_CropInfo& c) {
        SRectDouble rect{};
        // A crop with a thumbnail is placed within that thumbnail; any other is computed from its
        // visible size, input rectangle, rotation and mirroring. The base crop below goes through
        // the same rule, so both rectangles are comparable.
        if (c.getThumbnailCrop()) {
            setOrgPixelLRectThumbnail(&rect, c);
        } else {
            const SSizeDouble v = c.getVisiblePreviewSize_Pixel96();
            const SRectDouble in = c.getInputRect_Pixel96();
            setOrgPixelLRect2(&rect, mPreviewMode == uim::kPreviewZoom, c.getRotation(), c.getMirror() ? 1 : 0, v.width,
                              v.height, in.x, in.y, in.width, in.height, true);
        }
        return rect;
    };
    const SRectDouble rect = placeOf(crop);
    r.ScanRect = {rect.x, rect.y, rect.width, rect.height};
    r.CropShape.Format = 0;
    // The crop remembers where the request was placed; call_crop_Imageset2 later reads this
    // position and replaces the size with the answer's.
    crop.setcropCorRect(rect);
    // 4.
    const ZEZ1800_BaseScanMode* mode = correctionMode();
    // Exposure and AGRect are filled for film here; for other modes the values from
    // correctionRecord stand.
    if (mode && mode->isFilmMode()) {
        if (crop.isApplyToneValueToAll()) {
            const auto& base = crop.getBaseCropOfApplyToneValueToAll();
            r.meRatio = base && base->isExposure() ? base->getExposureValue() : 100;
            if (base) {
                const SRectDouble b = placeOf(*base);
                // The base crop's area replaces the crop's own in AGRect, while ScanRect still
                // names the crop. Without a base, AGRect is not written here.
                r.AGRect = {b.x, b.y, b.width, b.height};
            }
        } else {
            if (crop.isExposure()) r.meRatio = crop.getExposureValue();
            r.AGRect = r.ScanRect;
        }
    }
    return own;
}

// ---- a film frame or thumbnail with a known rectangle ----

std::int32_t Model::setCropThumbnailSettingDataSM(uim::CorrectionRequest& request, std::int32_t k,
                                                  ZEZ1800_CropInfo& crop, const ScanRect& rect) {
    // Branches off before the common header, because the picker's request is built from its own
    // scan mode.
    if (mMode == uim::kRequestFramePicker) return setCropThumbnailSettingDataSMForUILess(request, k, crop, rect);
    correctionHeader(request.info);
    correctionRecord(request, k, crop, request.info.Setting.MonitorGamma);
    CropSetting& r = *request.record(k);
    const std::int32_t own = crop.getAutoTone();
    if (own == uim::kAutoToneDataPersistence) r.AutoTone = 1;
    // Without an exposure setting the ratio stays as correctionRecord left it.
    if (crop.isExposure()) r.meRatio = crop.getExposureValue();
    placeAt(r, crop, rect);
    return own;
}

// ---- a frame of the frame picker ----

std::int32_t Model::setCropThumbnailSettingDataSMForUILess(uim::CorrectionRequest& request, std::int32_t k,
                                                           ZEZ1800_CropInfo& crop, const ScanRect& rect) {
    ScanInfo& info = request.info;
    // 1. The picker's request, as the frame picker's own requests copy it.
    info = ScanInfo{};
    ZEZ1800_UILessScanMode* picker = mUiLessMode;
    if (!picker || !uiLessRequest(info, *picker)) {
        // Reset a second time because a failed uiLessRequest may have filled part of the header.
        // Slot 0 still gets its empty record.
        info = ScanInfo{};
        info.CropItem[0] = newRecord();
    }
    if (picker) {
        if (info.InputSource == 7) info.InputSource = picker->getInputSource();
        const auto& pref = picker->getPreferenceInfo();
        info.FilmDetectArea = pref ? getFilmDetectAreaToSM(pref->getFilmThumbnailSize(), uim::kRequestFramePicker) : 0;
        info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, picker);
    }
    info.RefSumMode = 0;
    info.Rotation = 0;
    info.BitDepth = 8;
    info.Setting.NeedScan = 0;
    info.crop_num = 2;
    // 2.
    CropSetting& r = request.newSlot(k);
    setImageSettingInCropSettingForUILess(&r, crop, info.Setting.ColorSetting);
    const std::int32_t own = crop.getAutoTone();
    // Written after the settings call so that it has the last word. Unlike in cropSettingDataSM,
    // the crop's value goes in unchanged, 5 included.
    r.AutoTone = own;
    correctionValues(r, crop, info.Setting.MonitorGamma);
    // Comes last because correctionValues does not set the rectangles; the crop's own rectangle is
    // rewritten with it.
    placeAt(r, crop, rect);
    return own;
}

// ---- a platen thumbnail item ----

std::int32_t Model::setCropThumbnailSettingDataSM2(uim::CorrectionRequest& request, std::int32_t k,
                                                   ZEZ1800_CropInfo& crop, const SPointDouble (&points)[4],
                                                   bool placement) {
    correctionHeader(request.info);
    request.info.OnePass = 8;
    correctionRecord(request, k, crop, request.info.Setting.MonitorGamma);
    CropSetting& r = *request.record(k);
    r.Scale = 100.0;
    if (crop.isExposure()) r.meRatio = crop.getExposureValue();
    const double a = mUIScannerInfo ? mUIScannerInfo->platenAutoCropResolution() : 0;
    const double p = mUIScannerInfo ? mUIScannerInfo->platenPreviewResolution() : 0;
    // Equal resolutions skip the conversion. That also covers missing scanner info, where both are
    // 0 and the points pass unchanged.
    auto toPreview = [a, p](double v) { return a != p ? convertResolution(v, a, p) : v; };
    if (mThumbnailAuto) {
        // Takes back the 8 set above: an auto thumbnail is requested as an upright rectangle, not
        // by its corners.
        request.info.OnePass = 0;
        r.CropShape.Format = 0;
        if (placement) {
            SRectDouble place{};
            const SSizeDouble v = crop.getVisiblePreviewSize_Pixel96();
            const SRectDouble in = crop.getInputRect_Pixel96();
            setOrgPixelLRect2ThumbAuto(&place, crop.getRotation(), v.width, v.height, in.x, in.y, in.width, in.height);
            // `place` lies inside the thumbnail, so the thumbnail's converted first corner is
            // added. With place.x 40 and a corner at 100 the scan rectangle starts at 140, while
            // the crop below keeps the inner 40.
            r.ScanRect = {place.x + toPreview(points[0].x), place.y + toPreview(points[0].y), place.width,
                          place.height};
            crop.setcropCorRect(place);
        } else {
            const double x1 = toPreview(points[0].x), y1 = toPreview(points[0].y);
            const double x3 = toPreview(points[2].x), y3 = toPreview(points[2].y);
            // Points 0 and 2 are used as opposite corners, and both end pixels count: from 10 to
            // 109 the width is 109 - 10 + 1 = 100.
            r.ScanRect = {x1, y1, x3 - x1 + 1, y3 - y1 + 1};
        }
        return 0;
    }
    // Outside auto mode the four corners describe the area, so a turned item keeps its shape.
    setCornerShape(r.CropShape, points);
    if (placement) {
        const SRectDouble t =
            setLotationRectP96(crop.getInputRect_Pixel96(), crop.getVisiblePreviewSize_Pixel96(), crop.getRotation());
        // The inner crop's place within the turned item. setThumbnailCropImagedataSM2 reads it
        // back from the record as the placement of the answer.
        r.TRIMRECT = {t.x, t.y, t.width, t.height};
    }
    return 0;
}

// ---- a multi-crop item (advanced tab) ----

void Model::multicropSettingDataSM(uim::CorrectionRequest& request, ZEZ1800_CropInfo& crop) {
    ScanInfo& info = request.info;
    // 1.
    correctionHeader(info);
    // From here on the general header is overridden, so these lines have to stay below
    // correctionHeader.
    info.OnePass = 1;
    info.InputSource = 0;
    info.Setting.ImageSource = 0;
    const std::int32_t colorMode = mextModeId ? mextModeId->getColorModeNumber() : 0;
    const auto pref = mextModeId ? mextModeId->getPreferenceInfo() : nullptr;
    info.Setting.ColorMode = getColorModeToSM_scanMode_type(colorMode, uim::kRequestAdvanced, 0);
    // Without an advanced scan mode the colour mode is 0 and the preferences are null, and both
    // are passed on like that.
    info.Setting.ColorSetting = getColorSettingToSM(colorMode, pref.get(), uim::kRequestAdvanced);
    info.crop_num = 2;
    CropSetting& r = request.newSlot(1);
    // 2.
    const std::int32_t choice = info.Setting.ColorSetting, cm = info.Setting.ColorMode;
    const ZEZ1800_UIScannerInfo* s = mUIScannerInfo.get();
    auto basicFour = [&] {
        r.UnsharpMask = crop.getUnsharpMask();
        r.Descreen = crop.getDescreen();
        r.ReduceDust = crop.getReduceDust();
        r.GrainCorrect = crop.getGrainCorrect();
    };
    // Colour mode 0, and choice 1 with a colour mode other than 2, match none of the branches: the
    // record then keeps the values newSlot gave it. For choice 1 with colour mode 2 the auto-tone
    // depends on the scanner version; without scanner info it is 1.
    if (choice == 0 && cm != 0) {
        r.AutoTone = 1;
        basicFour();
    } else if (choice == 1 && cm == 2) {
        r.AutoTone = s && (s->isVer1400Later() || s->isVer310()) ? 0 : 1;
        basicFour();
    } else if (choice != 0 && choice != 1 && cm != 0) {
        basicFour();
    }
    // 3.
    r.Threshold = crop.getThreshold();
    // Set without the default check of correctionValues; the table is sent in any case at the end
    // of this function.
    r.UserGamma = 1;
    r.Resolution = crop.getResolution();
    r.RangeMode = 0;
    r.SetDataRetain = 0;
    r.UseDataRetain = 0;
    // 4. The bounding box of the corrected corner points, in whole pixels.
    SPointDouble corners[4];
    crop.getMultiCropCorPoints(corners);
    // The minima start high and the maxima at 0, so corners inside 0 to 65535 replace them.
    std::int32_t minX = 65535, minY = 65535, maxX = 0, maxY = 0;
    for (const SPointDouble& c : corners) {
        const std::int32_t x = toInt32(c.x), y = toInt32(c.y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // Subtracted as doubles, so extreme corners cannot overflow an int32. Corners with x at 10,
    // 110, 112 and 12 give 112 - 10 + 1 = 103.
    const double w = static_cast<double>(maxX) - minX + 1, h = static_cast<double>(maxY) - minY + 1;
    r.ScanRect = {static_cast<double>(minX), static_cast<double>(minY), w, h};
    // The shape gets the corners with their fractions; just the box around them is in whole
    // pixels.
    setCornerShape(r.CropShape, corners);
    crop.setcropCorRect({r.ScanRect.x, r.ScanRect.y, w, h});
    // 5.
    setUserGammaTableToSM(1, crop, info.Setting.MonitorGamma);
}

// ---- the retained analysis of a zoom preview ----

void Model::retainSettingFromExt(const ns::Notification& n) {
    if (deferNested(n, &Model::retainSettingFromExt)) return;
    // 1.
    if (!lockPreview()) return;
    // Set before the record is built, since correctionMode picks the advanced scan mode by it.
    mMode = uim::kRequestAdvanced;
    // Cleared first, so a call that ends without a kept analysis leaves no flag from an earlier
    // one.
    mZoomRetain = false;
    const uim::CropList crops =
        n.userInfo ? uim::cropListFromValue(n.userInfo.get(uim::preview::kCropList)) : uim::CropList{};
    // 2.
    std::shared_ptr<ZEZ1800_CropInfo> crop;
    // Searched from the back, so the last focused crop in the list wins; with none focused the
    // first crop is taken, and an empty list does nothing.
    for (auto it = crops.rbegin(); it != crops.rend() && !crop; ++it)
        if ((*it)->isFocus()) crop = *it;
    if (!crop && !crops.empty()) crop = crops.front();
    if (crop) {
        // 3.
        uim::CorrectionRequest first;
        // This request is not posted. It is built for the returned auto-tone value, and the crop's
        // rectangle is rewritten on the way.
        const std::int32_t v = cropSettingDataSM(first, 1, *crop);
        const cf::Value zoom = n.userInfo.get(uim::correction::kZoomRetain);
        const bool zoomRetain = zoom.isNumber() && zoom.intValue() == 1;
        // 4. and 5.
        if (v == uim::kAutoToneDataPersistence) {
            // For a zoom preview the analysis is made from the base crop, but the number is stored
            // on the zoomed crop. Without a base crop nothing is sent and no number is given out.
            const std::shared_ptr<ZEZ1800_CropInfo> target = zoomRetain ? crop->getBaseCropOfDataPersistence() : crop;
            if (target) {
                const std::int32_t number = searchRetainNumber();
                mTgtRetainNum = number;
                crop->setRetainNumber(number);
                sendRetaining(*target, number, nullptr);
                // Tells the next retainSettingFor to take the crop's number as it is, without
                // looking for a reference or asking for a new one.
                if (zoomRetain) mZoomRetain = true;
            }
        }
        // 6.
        freeCropItem(first);
    }
    unlockPreview();
    runDeferred();
}
