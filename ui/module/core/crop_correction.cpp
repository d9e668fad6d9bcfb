// Crop corrections: one "crop_Imageset2" round trip per request. The model posts the request with
// the module as object, the data source relays it to the scan module, which answers through the
// request's reply cells before the post returns; the images then belong to the crop.
#include "ui/module/core/crop_correction.h"

#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;

namespace {

// Every correction of the record off, for a thumbnail's default image.
void correctionsOff(CropSetting& r) {
    // Runs after the record has been built: threshold, gamma flag, resolution and rectangles stay
    // as the builder left them, and just the corrections go to zero.
    r.AutoTone = r.UnsharpMask = r.Descreen = r.ReduceDust = r.FadingCorrect = r.GrainCorrect = 0;
    r.BacklightCorrect = r.RuZE = r.IRScan = r.SIRScan = 0;
    r.HSLCyanRed = r.HSLMagentaGreen = r.HSLYellowBlue = r.HSLSaturation = 0;
    r.UISettingDocument = 0;
}

// Zeroes the four hue and saturation values alone, so the answer still shows the crop's other
// corrections. It has to follow the record builder, which fills the record from the crop's
// settings.
void hueSaturationOff(CropSetting& r) { r.HSLCyanRed = r.HSLMagentaGreen = r.HSLYellowBlue = r.HSLSaturation = 0; }

SRectDouble rectOf(const ScanRect& r) { return {r.x, r.y, r.width, r.height}; }

// A side of zero or less counts as no input. Callers test this before lockCrop, so that early
// return has no lock to give back.
bool hasInput(const ZEZ1800_CropInfo& crop) {
    return crop.getInputWidth_Pixel96() > 0 && crop.getInputHeight_Pixel96() > 0;
}

constexpr std::int32_t kThumbnailDefaultDocumentType = 0x3000;

}  // namespace

// ---- the round trip ----

std::int32_t Model::call_crop_Imageset2(ZEZ1800_CropInfo& crop, uim::CorrectionRequest& request, bool store,
                                        const SRectDouble* placement, std::int32_t hsl) {
    // 1.
    const double previewDpi = mUIScannerInfo ? mUIScannerInfo->platenPreviewResolution() : mPlatenResolution;
    // 2.
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request.info, mNeedDocumentType, false);
    // Without a dictionary nothing is posted and the crop is left as it is. The result is 0 here
    // as on the other paths, so it does not tell a caller whether an image arrived.
    if (!dict) return 0;
    // The record's reply fields are addresses inside `request`, so the caller has to keep the
    // request alive until the post returns.
    ns::NotificationCenter::defaultCenter().post(uim::correction::kCrop_Imageset2,
                                                 mUIMObject ? mUIMObject : static_cast<const void*>(this), dict);
    // 3. The cells are the request's own: what the scan module wrote is read from them, whatever
    // addresses the dictionary carried on the way.
    uim::ReplyCells* cells = request.replyCells(1);
    if (!cells) return 0;
    uim::CropReply reply = uim::takeReply(*cells);
    // 4. and 5.; images not handed on go with the reply.
    if (!store) return 0;
    // On this path the corrected and before-adjust images stay untouched, but the rectangle below
    // is still updated, unlike in correctionImageExchange.
    if (hsl == 1) {
        crop.setCropHSLData(std::move(reply.corrected));
    } else {
        // The corrected image is null when the scan module gave no block or when the sizes were
        // refused. The flag is raised, and the null is still handed to the crop.
        if (!reply.corrected) mUIReset = true;
        crop.setcropCorData(std::move(reply.corrected));
        crop.setcropBefData(std::move(reply.beforeAdjust));
    }
    // Starts from the rectangle the record builder stored: without a placement its x and y stay,
    // while the size is taken from the answer.
    SRectDouble rect = crop.cropCorRect();
    if (placement) {
        // In auto mode the position is used as it stands. Otherwise it is converted from
        // mPlatenResolution to the preview resolution; without scanner info both are the same
        // value.
        if (mThumbnailAuto) {
            rect.x = placement->x;
            rect.y = placement->y;
        } else {
            rect.x = convertResolution(placement->x, mPlatenResolution, previewDpi);
            rect.y = convertResolution(placement->y, mPlatenResolution, previewDpi);
        }
    }
    // The answer's size wins over the requested one. After a refused answer both are 0, so the
    // crop ends with an empty rectangle at its old position.
    rect.width = reply.width;
    rect.height = reply.height;
    crop.setcropCorRect(rect);
    return 0;
}

void Model::freeCropItem(uim::CorrectionRequest& request) {
    // Record and cells of a slot go together, because the record's DATA_ fields point into those
    // cells. Dropping the cells also frees images that takeReply did not take.
    for (std::size_t i = 0; i < request.cells.size(); ++i) {
        request.cells[i].reset();
        request.info.CropItem[i].reset();
    }
    request.info.crop_num = 0;
}

// The hue-and-saturation exchange: the corrected image becomes the crop's hue-and-saturation
// image; the crop's rectangle stays as it was.
void Model::correctionImageExchange(ZEZ1800_CropInfo& crop, uim::CorrectionRequest& request) {
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request.info, mNeedDocumentType, false);
    if (dict)
        ns::NotificationCenter::defaultCenter().post(uim::correction::kCrop_Imageset2,
                                                     mUIMObject ? mUIMObject : static_cast<const void*>(this), dict);
    // Read even when no dictionary was made. The cells are then still zero: 0 x 0 passes the size
    // check, the null block gives a null image, and the crop gets null instead of keeping an image
    // of older settings.
    if (uim::ReplyCells* cells = request.replyCells(1)) crop.setCropHSLData(uim::takeReply(*cells).corrected);
    freeCropItem(request);
}

// A request that only has the scan module keep the crop's analysis under `number`.
void Model::sendRetaining(ZEZ1800_CropInfo& crop, std::int32_t number, const ScanRect* thumbnailRect) {
    // A request of its own, so the main request that the caller may have built already is not
    // disturbed.
    uim::CorrectionRequest second;
    // Both builders overwrite the crop's rectangle, so it is saved first and put back before the
    // post.
    const SRectDouble keep = crop.cropCorRect();
    if (thumbnailRect)
        setCropThumbnailSettingDataSM(second, 1, crop, *thumbnailRect);
    else
        cropSettingDataSM(second, 1, crop);
    crop.setcropCorRect(keep);
    // Has to come after the builder, because correctionValues sets SetDataRetain to 0.
    second.record(1)->SetDataRetain = number;
    call_crop_Imageset2(crop, second, false, nullptr, 0);
    freeCropItem(second);
}

// Picks the retain number for a record that is already built; the first case that fits wins. In
// each case that yields a number, the record's UseDataRetain and mTgtRetainNum end up equal.
void Model::retainSettingFor(ZEZ1800_CropInfo& crop, CropSetting& record) {
    const auto& reference = crop.getBaseCropOfDataPersistence();
    // 1.
    if (mZoomRetain) {
        record.UseDataRetain = crop.getRetainNumber();
        // The flag holds for one request: retainSettingFromExt raised it after giving the crop its
        // number, and the next request goes through the ordinary cases again.
        mZoomRetain = false;
        mTgtRetainNum = record.UseDataRetain;
        // 2.
    } else if (crop.getRetainNumber() >= 1) {
        record.UseDataRetain = crop.getRetainNumber();
        mTgtRetainNum = record.UseDataRetain;
        // 3.
    } else if (reference && reference->getRetainNumber() >= 1) {
        const std::int32_t number = reference->getRetainNumber();
        record.UseDataRetain = number;
        // Counts one more crop sharing this number. With a reference under number 3, entry 3 goes
        // up by one, the crop and the record both take 3, and no further request is sent. The case
        // above ensures at least 1, this test the upper end.
        if (number <= uim::kMaxRetainNumber) ++mSetRetainTable[static_cast<std::size_t>(number)];
        crop.setRetainNumber(number);
        mTgtRetainNum = number;
        // 4.
    } else if (reference) {
        const std::int32_t number = searchRetainNumber();
        crop.setRetainNumber(number);
        mTgtRetainNum = number;
        // Posted before the main request, which refers to the kept analysis by this number and
        // needs it to exist by then.
        sendRetaining(crop, number, nullptr);
        record.UseDataRetain = number;
    }
    // 5. Neither: no retain numbers.
}

void Model::applyToAllValues(CropSetting& record, const ZEZ1800_CropInfo& crop) const {
    if (!crop.isApplyToneValueToAll()) return;
    const auto& base = crop.getBaseCropOfApplyToneValueToAll();
    // A base with exposure 130 gives 130; a base without exposure, or no base, gives 100.
    record.meRatio = base && base->isExposure() ? base->getExposureValue() : 100;
    // Without a base the AGRect written by the record builder stays.
    if (!base) return;
    SRectDouble ag{};
    setOrgPixelLRectThumbnail(&ag, *base);
    record.AGRect = {ag.x, ag.y, ag.width, ag.height};
}

// ---- correction operations ----

std::int32_t Model::setCropImagedataSM(ZEZ1800_CropInfo& crop, std::int32_t number) {
    if (!hasInput(crop)) return -1;
    if (!lockCrop()) return -1;
    // The old images go before the request, so a failed exchange leaves the crop without images
    // instead of with ones made from earlier settings.
    crop.setcropCorData(nullptr);
    crop.setcropBefData(nullptr);
    // Number 0 starts a new pass: the retain numbers are cleared before this crop can be given
    // one.
    if (number == 0) clearRetainNumberAll();
    uim::CorrectionRequest request;
    // The record itself already carries auto-tone 1 in this case; the returned value is what still
    // tells it apart.
    if (cropSettingDataSM(request, 1, crop) == uim::kAutoToneDataPersistence) {
        // The retaining request rewrites the crop's rectangle; the main request's stands.
        const SRectDouble rect = crop.cropCorRect();
        retainSettingFor(crop, *request.record(1));
        crop.setcropCorRect(rect);
    }
    call_crop_Imageset2(crop, request, true, nullptr, 0);
    freeCropItem(request);
    unlockCrop();
    return 0;
}

void Model::setMultiCropImagedataSM(ZEZ1800_CropInfo& crop) {
    if (!lockCrop()) return;
    crop.setcropCorData(nullptr);
    crop.setcropBefData(nullptr);
    uim::CorrectionRequest request;
    multicropSettingDataSM(request, crop);
    call_crop_Imageset2(crop, request, true, nullptr, 0);
    freeCropItem(request);
    unlockCrop();
}

void Model::setThumbnailCropImageDefaultdataSM(ZEZ1800_CropInfo& crop, const ScanRect& rect) {
    if (!lockCrop()) return;
    crop.setcropCorData(nullptr);
    crop.setcropBefData(nullptr);
    uim::CorrectionRequest request;
    // The order matters: the builder fills the record from the crop's settings, and the lines
    // after it overwrite the corrections and the document type.
    setCropThumbnailSettingDataSM(request, 1, crop, rect);
    CropSetting& r = *request.record(1);
    correctionsOff(r);
    r.IMAGEDOCUMENTTYPE = kThumbnailDefaultDocumentType;
    call_crop_Imageset2(crop, request, true, nullptr, 0);
    freeCropItem(request);
    unlockCrop();
}

void Model::setThumbnailCropImagedataSM(ZEZ1800_CropInfo& crop, std::int32_t number, const ScanRect& rect) {
    if (!lockCrop()) return;
    crop.setcropCorData(nullptr);
    crop.setcropBefData(nullptr);
    if (number == 0) clearRetainNumberAll();
    uim::CorrectionRequest request;
    const std::int32_t own = setCropThumbnailSettingDataSM(request, 1, crop, rect);
    CropSetting& r = *request.record(1);
    // Follows the builder, which wrote the crop's own exposure and rectangle into the fields
    // replaced here.
    applyToAllValues(r, crop);
    if (own == uim::kAutoToneDataPersistence) {
        const auto reference = crop.getBaseCropOfDataPersistence();
        if (crop.getRetainNumber() != 0) {
            r.UseDataRetain = crop.getRetainNumber();
        } else if (reference) {
            // The number is counted as it is given, also the first of a pass (the table was just
            // cleared, so that is number 1), or a later crop would be handed the same one.
            const std::int32_t given = searchRetainNumber();
            crop.setRetainNumber(given);
            // Goes out under the same thumbnail rectangle and ahead of the main post, which then
            // uses the number.
            sendRetaining(*reference, given, &rect);
            r.UseDataRetain = given;
        }
    }
    call_crop_Imageset2(crop, request, true, nullptr, 0);
    freeCropItem(request);
    unlockCrop();
}

void Model::setThumbnailCropImageDefaultdataSM2(ZEZ1800_CropInfo& crop, const SPointDouble (&points)[4]) {
    if (!lockCrop()) return;
    crop.setcropCorData(nullptr);
    crop.setcropBefData(nullptr);
    uim::CorrectionRequest request;
    setCropThumbnailSettingDataSM2(request, 1, crop, points, false);
    CropSetting& r = *request.record(1);
    correctionsOff(r);
    r.IMAGEDOCUMENTTYPE = 0;
    const SRectDouble place = rectOf(mThumbnailAuto ? r.ScanRect : r.TRIMRECT);
    call_crop_Imageset2(crop, request, true, &place, 0);
    freeCropItem(request);
    unlockCrop();
}

void Model::setThumbnailCropImagedataSM2(ZEZ1800_CropInfo& thumbnailCrop, ZEZ1800_CropInfo* inner, std::int32_t number,
                                         const SPointDouble (&points)[4], bool hsl) {
    // With an inner crop the images and the rectangle belong to it, and the thumbnail's own crop
    // is left alone.
    ZEZ1800_CropInfo& crop = inner ? *inner : thumbnailCrop;
    if (!lockCrop()) return;
    // The hue-and-saturation run drops just its own image; the corrected images and the retain
    // numbers survive it.
    if (hsl) {
        crop.releaseCropHSLData();
    } else {
        crop.setcropCorData(nullptr);
        crop.setcropBefData(nullptr);
        if (number == 0) clearRetainNumberAll();
    }
    uim::CorrectionRequest request;
    setCropThumbnailSettingDataSM2(request, 1, crop, points, inner != nullptr);
    CropSetting& r = *request.record(1);
    if (hsl) hueSaturationOff(r);
    // Read after the builder: in auto mode with an inner crop the builder has just rewritten the
    // crop's rectangle.
    const SRectDouble place = mThumbnailAuto ? crop.cropCorRect() : rectOf(r.TRIMRECT);
    call_crop_Imageset2(crop, request, true, &place, hsl ? 1 : 0);
    freeCropItem(request);
    unlockCrop();
}

void Model::setCropImagedataSM_HSL(ZEZ1800_CropInfo& crop) {
    if (!hasInput(crop)) return;
    if (!lockCrop()) return;
    // cropSettingDataSM rewrites the rectangle, but this exchange must leave the displayed crop
    // where it was.
    const SRectDouble rect = crop.cropCorRect();
    uim::CorrectionRequest request;
    cropSettingDataSM(request, 1, crop);
    crop.setcropCorRect(rect);
    hueSaturationOff(*request.record(1));
    correctionImageExchange(crop, request);
    unlockCrop();
}

void Model::setThumbnailCropImagedataSM_HSL(ZEZ1800_CropInfo& crop, const ScanRect& rect) {
    if (!lockCrop()) return;
    const SRectDouble keep = crop.cropCorRect();
    uim::CorrectionRequest request;
    setCropThumbnailSettingDataSM(request, 1, crop, rect);
    crop.setcropCorRect(keep);
    CropSetting& r = *request.record(1);
    hueSaturationOff(r);
    applyToAllValues(r, crop);
    correctionImageExchange(crop, request);
    unlockCrop();
}

// ---- the colour-pattern dialog's base image ----

void Model::updateImageSetHSL(const ns::Notification& n) {
    if (deferNested(n, &Model::updateImageSetHSL)) return;
    if (!n.userInfo || !lockPreview()) return;
    const cf::Value mode = n.userInfo.get(uim::preview::kMode);
    // The mode decides which scan mode the record builders read, so it is set before any of the
    // branches below.
    if (mode.isNumber()) mMode = toInt32(mode.realValue());
    const cf::Value target = n.userInfo.get(uim::correction::kImageSetTarget);
    auto flag = [&](const char* key) { return n.userInfo.get(key).boolValue(false); };
    if (flag(uim::correction::kPlatenThumbnailMode)) {
        // 1.
        if (auto item = target.objectAs<ZEZ1800_ThumbnailInfo>(); item && item->getThumnailCrop()) {
            SPointDouble points[4];
            item->getMultiCropPoints(points);
            ZEZ1800_CropInfo* inner = item->hasCrop() ? item->getCropInfo().get() : nullptr;
            // The number has no effect here: with `hsl` true the callee does not look at it.
            setThumbnailCropImagedataSM2(*item->getThumnailCrop(), inner, inner ? item->getNo() + 1 : 1, points, true);
        }
    } else if (flag(uim::correction::kThumbnailMode)) {
        // 2.
        if (auto item = target.objectAs<ZEZ1800_ThumbnailInfo>()) {
            const std::int32_t no = item->getNo();
            if (item->hasCrop()) setCropImagedataSM_HSL(*item->getCropInfo());
            // The item's number indexes the rectangles, so it is checked at both ends. An item
            // outside the list still gets its own crop refreshed above, but no thumbnail request.
            if (no >= 0 && static_cast<std::size_t>(no) < thumbnailImageRect.size() && item->getThumnailCrop()) {
                const SRectDouble t = thumbnailImageRect[static_cast<std::size_t>(no)];
                setThumbnailCropImagedataSM_HSL(*item->getThumnailCrop(), {t.x, t.y, t.width, t.height});
            }
        }
    } else if (auto crop = target.objectAs<ZEZ1800_CropInfo>()) {
        // 3.
        setCropImagedataSM_HSL(*crop);
    }
    // Unlocked before the deferred notifications run, since handlers such as this one take the
    // preview lock themselves.
    unlockPreview();
    runDeferred();
}
