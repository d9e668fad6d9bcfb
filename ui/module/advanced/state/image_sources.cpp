// The image sources of the advanced tab: the four transitions from the image-source pop-up with
// their confirmations and the group records, the film-size change, the feeder layout of the
// controls and the input source announced to the scan module.
#include <utility>

#include "ui/module/adjust/protocol/names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

constexpr std::int32_t kMsgClearPreview = 1001;
constexpr std::int32_t kMsgClearZoomPreview = 1414;
// On scanners for which isVer1600Later() holds, this pop-up value is not stored as a paper size.
// filmSizeChange() turns it into the flag mUseCapsFilmSize plus kFirstFilmSize.
constexpr std::int32_t kFilmSizeDetected = 34;
constexpr std::int32_t kFirstFilmSize = 21;
constexpr std::int32_t kPaperA4 = 10, kPaperLetter = 17;
// The reflective value serves the platen and both feeder codes, the film value the codes 1 to 4.
constexpr std::int32_t kResolutionReflective = 300, kResolutionFilm = 1200;
constexpr std::int32_t kCopyGammaDefault = 2;
constexpr const char* kInputSource = "InputSource";

bool isFeederCode(std::int32_t code) { return code == 5 || code == 6; }
// The pairs are 1 with 3 and 2 with 4, in either direction. A change from 1 to 3 goes through
// changeToSameFilm(), a change from 1 to 2 through changeToFilm(). Equal codes give false, but
// imageSourceChange() has already returned for those.
bool isSameFilmPair(std::int32_t a, std::int32_t b) {
    return (a == 1 && b == 3) || (a == 3 && b == 1) || (a == 2 && b == 4) || (a == 4 && b == 2);
}
std::int32_t filmColorMode(const ImgSrcSetting& film, std::int32_t code) {
    // The film sources share one record, which holds a separate colour mode per entry, so the
    // source code has to be mapped to its entry first.
    return film.colorMode[uim::adv::colorModeEntryOfSource(code)];
}

}  // namespace

// ---- the input source of the scan module

std::int32_t ZEZ1800_ExtendMode::getInputSourceForPostToSM() const {
    // The scan module numbers the sources differently: the feeder codes come first, then film.
    // Source 5 becomes 1 and source 1 becomes 3. The platen and any unknown code give 0.
    switch (mImageSource) {
    case 5: return 1;
    case 6: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    default: return 0;
    }
}

void ZEZ1800_ExtendMode::inputSourceChangePostToSM() {
    log("inputSourceChangePostToSM");
    cf::Dictionary info;
    // The value is read from mImageSource, so a transition has to assign the new source before it
    // calls this method.
    info.set(kInputSource, getInputSourceForPostToSM());
    ns::NotificationCenter::defaultCenter().post(uim::modes::kChangeInputSourcePost, requestObject(), info);
}

// ---- the crop updaters

void ZEZ1800_ExtendMode::updateCropByImageSource(std::int32_t source, std::int32_t paperSize, std::int32_t colorMode,
                                                 ZEZ1800_CropInfo& crop) {
    // Puts a crop at the defaults of a source, whatever it held before. The platen, film and
    // feeder transitions then write the record's resolution and image settings over these
    // defaults. In the opposite order the record's values would be lost.
    log("updateCropByImageSource");
    // 1.
    SSizeDouble size = getPaperSizeWH_Pixel96(paperSize);
    // With direction 1 the feeder sheet lies turned, so width and height change places before they
    // feed both the input and the output size.
    if (isFeederCode(source) && mADFDirection == 1) std::swap(size.width, size.height);
    // 2.
    crop.setImageSource(source);
    crop.setPaperSize(paperSize);
    crop.setColorMode(colorMode);
    // Sources 0, 5 and 6 get 300, the film sources 1200. This is a starting value that the callers
    // replace through updateCropByResolusion().
    crop.setResolution(source == 0 || isFeederCode(source) ? kResolutionReflective : kResolutionFilm);
    crop.setOutputSize(0);
    crop.setUnit(mUserLocaleUnits.unit);
    crop.setInputWidth_Pixel96(size.width);
    crop.setInputHeight_Pixel96(size.height);
    crop.setMagnification(100);
    // The output size is computed from the same magnification of 100 that was just set, which
    // keeps the three values consistent.
    crop.setOutputWidth_Pixel96(maltipleUnit(100, size.width));
    crop.setOutputHeight_Pixel96(maltipleUnit(100, size.height));
    crop.setFixesRatio(false);
    crop.setRatio(1.0, 1.0);
    crop.setAutoTone(0);
    crop.setFadingCorrect(0);
    crop.setBackLightCorrect(0);
    crop.setColorAdjust(0);
    // 3.
    if (!isFeederCode(source)) {
        // For a feeder source these settings stay as they were in the crop. changeToADF() fills
        // them from the feeder record right afterwards.
        crop.setCopyGamma(kCopyGammaDefault);
        crop.setUnsharpMask(1);
        crop.setDescreen(0);
        crop.setReduceDust(0);
        crop.setRemoveDust(0);
        crop.setReduceDustFAU(0);
        crop.setGrainCorrect(0);
        crop.setBookCorrect(0);
    }
    // 4.
    crop.setAutoDocCorrect(0);
    // The exposure is switched off and its value put back to 100 before the general exposure
    // update runs on the crop.
    crop.setExposure(false);
    crop.setExposureValue(100);
    updateCropByAllExposure(0, nullptr, crop);
    updateCropByResetToneSetting(crop, true);
}

void ZEZ1800_ExtendMode::updateImageSettingFromImageSouceSetting(const ImgSrcSetting& s, ZEZ1800_CropInfo& crop) {
    log("updateImageSettingFromImageSouceSetting");
    // Copies the image settings of a record into a crop. Source, paper size, colour mode and
    // resolution are not part of it and must be set by the caller.
    crop.setColorAdjust(s.colorAdjust);
    crop.setCopyGamma(s.copyGamma);
    crop.setUnsharpMask(s.unsharpMask);
    crop.setDescreen(s.descreen);
    crop.setReduceDust(s.reduceDust);
    crop.setRemoveDust(s.removeDust);
    crop.setReduceDustFAU(s.reduceDustFAU);
    crop.setFadingCorrect(s.fading);
    crop.setGrainCorrect(s.grain);
    crop.setBackLightCorrect(s.backlight);
    crop.setBookCorrect(s.book);
    // This value is not taken from the record, so the correction starts switched off after each
    // change that uses this method.
    crop.setAutoDocCorrect(0);
}

// ---- pieces the transitions share

bool ZEZ1800_ExtendMode::showMessageBracketed(std::int32_t messageId) {
    // The dialogs are told that they lose the key state before the message appears and that they
    // regain it only after the main window is key again. The modal state spans just the message
    // itself. Any non-zero answer counts as consent.
    log("message:" + std::to_string(messageId));
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(adjust::kDlgNotKeyFromMain, this);
    showModalDialog();
    const std::int32_t answer = MES_ShowMessageMainThreadMode(messageId);
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyWindow();
    center.post(adjust::kDlgBecomeKeyFromMain, this);
    return answer != 0;
}

ZEZ1800_CropInfo& ZEZ1800_ExtendMode::sourceCrop() {
    // The result is a reference while the local pointer ends here, so the crop must have another
    // owner. Callers have to finish reading it before emptyCrops() clears the crop list.
    if (auto focus = getFocusCrop()) return *focus;
    return *mTemplateCrop;
}

void ZEZ1800_ExtendMode::saveLeftGroup(ImgSrcSetting& old, const ZEZ1800_CropInfo& crop, bool leavingFilm,
                                       bool leavingFeeder, bool platenLeftForFeeder, bool keepCopyGamma) {
    // The platen and film records keep the resolution the user set there, so that coming back
    // brings it back; the feeder's starts again at the reflective default.
    const std::int32_t typed = crop.getResolution();
    // A film crop at 2400 leaves 2400 in its record, and one without a positive resolution leaves
    // 1200. A feeder crop at 600 leaves 300, because leavingFeeder overrides the typed value.
    if (leavingFeeder || typed <= 0)
        old.resolution = leavingFilm ? kResolutionFilm : kResolutionReflective;
    else
        old.resolution = typed;
    if (leavingFeeder) old.paperSize = mUserLocaleUnits.paperSize;
    // A platen left for the feeder gets paper size 0, so a later return does not start from an
    // earlier selection.
    if (platenLeftForFeeder) old.paperSize = 0;
    old.colorAdjust = crop.getColorAdjust();
    // Unless the caller asks to keep it, the copy gamma goes back to its default of 2. The callers
    // ask for that only when the feeder is left on a scanner for which isVer1700Later() holds.
    old.copyGamma = keepCopyGamma ? crop.getCopyGamma() : kCopyGammaDefault;
    old.unsharpMask = crop.getUnsharpMask();
    old.descreen = crop.getDescreen();
    old.reduceDust = crop.getReduceDust();
    old.removeDust = crop.getRemoveDust();
    old.reduceDustFAU = crop.getReduceDustFAU();
    old.fading = crop.getFadingCorrect();
    old.grain = crop.getGrainCorrect();
    old.backlight = crop.getBackLightCorrect();
    old.book = crop.getBookCorrect();
}

// In thumbnail mode the thumbnails are removed instead and the crop list is not touched here.
void ZEZ1800_ExtendMode::emptyCrops() {
    if (isThumbnailMode()) {
        removeThumbnails();
        return;
    }
    // The views are taken down first, while the crops that know them are still in the list.
    // mClickCrop is cleared too, as it would otherwise keep a removed crop alive.
    for (const auto& crop : mCropList)
        if (crop) crop->removeCropView();
    mCropList.clear();
    mClickCrop.reset();
}

void ZEZ1800_ExtendMode::showPreviewForSource() {
    // The large preview and the thumbnails exclude each other. mScanMode has to be set before this
    // is called, so that the mode asked for is the new one.
    if (mPreview) mPreview->setHidden(isThumbnailMode());
}

// ---- the image-source change

void ZEZ1800_ExtendMode::imageSourceChange(const ns::Notification&) {
    // Picks the transition for the chosen source and then refreshes the tab. The transitions
    // return nothing, so the refresh also runs after the user has refused the confirmation.
    // mImageSource is unchanged in that case, and the controls show the old source again.
    log("imageSourceChange");
    // 1.
    const std::int32_t next = mImgSrcPopup ? mImgSrcPopup->getRepresentedNumber() : mImageSource;
    const std::int32_t old = mImageSource;
    if (next == old) return;
    // 2. A pop-up without a selection reads 0 and an item without a number -1: no transition for a
    // code outside 0 ... 6, only the refresh, which puts the source in force back.
    if (next >= 0 && next < uim::adv::kSourceCount) {
        // The order of the tests matters: the platen and feeder codes are taken out first, so the
        // film tests see only codes 1 to 4. changeToFilm() thus serves both the arrival from
        // another kind of source and the change to the other film pair.
        if (next == 0)
            changeToPlaten(next);
        else if (isFeederCode(next))
            changeToADF(next);
        else if (isSameFilmPair(old, next))
            changeToSameFilm(next);
        else
            changeToFilm(next);
    } else {
        log("imageSourceChange: no source " + std::to_string(next));
    }
    // 3.
    updatePreviewArea();
    setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    // A favorite or tone curve selected for the previous state is deselected before the controls
    // are filled again.
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::changeToPlaten(std::int32_t source) {
    log("changeToPlaten:" + std::to_string(source));
    // The source on entry is kept for finding the record being left and for the test at the end
    // that decides whether the scan module is told.
    const std::int32_t entry = mImageSource;
    // 1.
    if (mHasPreview && !showMessageBracketed(kMsgClearPreview)) return;
    // 2.
    ImgSrcSetting* old = getImgSrcSettingAtIndex(entry);
    ImgSrcSetting& platen = mImgSrcSetting[uim::adv::kRecordPlaten];
    ZEZ1800_CropInfo& crop = sourceCrop();
    // Both flags are taken before the layout, the crops, the scan mode and the source change, and
    // so describe the source being left.
    const bool leavingFeeder = isADFMode();
    const bool leavingFilm = isFilmMode();
    // 3.
    if (leavingFeeder) {
        // Coming from the feeder, the platen takes over colour mode, sharpening, descreen, dust
        // and grain settings of the current crop. The resolution is not taken over: a feeder crop
        // at 600 still gives 300 here.
        platen.resolution = kResolutionReflective;
        platen.colorMode[0] = crop.getColorMode();
        platen.paperSize = 0;
        platen.unsharpMask = crop.getUnsharpMask();
        platen.descreen = crop.getDescreen();
        platen.reduceDust = crop.getReduceDust();
        platen.grain = crop.getGrainCorrect();
    }
    // 4.
    const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
    // The comparison with the platen record protects the values written in step 3, which
    // saveLeftGroup() would otherwise overwrite.
    if ((leavingFeeder || leavingFilm) && old && old != &platen)
        saveLeftGroup(*old, crop, leavingFilm, leavingFeeder, false, v1700 && leavingFeeder);
    // 5.
    if (leavingFeeder) setADFControl(false, mADFDirection);
    // This comes after the settings were saved, because the crop they were read from may be one of
    // those removed here.
    if (leavingFilm) emptyCrops();
    // 6.
    mScanMode = mPlatenThumbnail ? uim::modes::kScanPlatenThumbnail : uim::modes::kScanPlaten;
    // 7.
    resetPreview(true, false, getPaperSizeWH_Pixel96(platen.paperSize));
    // 8.
    mImageSource = 0;
    // First the defaults of source 0, then the resolution, then the image settings of the record.
    // Each later call replaces part of what the one before has set.
    updateCropByImageSource(0, platen.paperSize, platen.colorMode[0], *mTemplateCrop);
    updateCropByResolusion(platen.resolution, *mTemplateCrop);
    mTemplateCrop->setTempOutputSize(0);
    updateImageSettingFromImageSouceSetting(platen, *mTemplateCrop);
    // 9.
    showPreviewForSource();
    showImageDialogs(platen.colorMode[0]);
    // The scan module hears of the change last, when the source and the template are complete.
    if (mImageSource != entry) inputSourceChangePostToSM();
}

void ZEZ1800_ExtendMode::changeToFilm(std::int32_t source) {
    log("changeToFilm:" + std::to_string(source));
    const std::int32_t entry = mImageSource;
    // 1.
    if (mHasPreview && !showMessageBracketed(kMsgClearPreview)) return;
    // 2.
    ImgSrcSetting& film = mImgSrcSetting[uim::adv::kRecordFilm];
    // Paper size, colour mode and resolution are read up front, so both branches build the
    // template from the same values.
    const std::int32_t paper = film.paperSize;
    const std::int32_t colour = filmColorMode(film, source);
    const std::int32_t res = film.resolution;
    const bool leavingFeeder = isADFMode();
    // 3.
    if (mMultiCrop) {
        // Multi-crop is ended while the old crops still exist, since the update works on them.
        updateCropsByEndMultiCrop();
        mMultiCrop = false;
    }
    if (leavingFeeder) setADFControl(false, mADFDirection);
    if (isFilmMode()) {
        // 4. From the other film pair: the template carries the focused crop's settings.
        if (mHasPreview) {
            // The output size is taken from the focused crop here because emptyCrops() removes
            // that crop further down.
            if (auto focus = getFocusCrop()) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
        }
        resetPreview(true, true, getPaperSizeWH_Pixel96(paper));
        // Copying has to precede emptyCrops(), which would leave no focused crop to copy from. The
        // setters after it then replace what must follow the new source.
        copyCropFromFocusToTemplate();
        emptyCrops();
        mImageSource = source;
        mTemplateCrop->setImageSource(source);
        mTemplateCrop->setColorMode(colour);
        mTemplateCrop->setPaperSize(paper);
        updateCropByResolusion(res, *mTemplateCrop);
        mTemplateCrop->setTempOutputSize(0);
        mTemplateCrop->setUnit(mUserLocaleUnits.unit);
        updateCropByMagnification(100, *mTemplateCrop);
        mTemplateCrop->setExposure(false);
        mTemplateCrop->setExposureValue(100);
        updateCropByAllExposure(0, nullptr, *mTemplateCrop);
        updateCropByResetToneSetting(*mTemplateCrop, true);
    } else {
        // 5. From the platen or the feeder.
        if (ImgSrcSetting* old = getImgSrcSettingAtIndex(entry)) {
            const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
            // From the platen or feeder the settings go into the record being left, again before
            // the crops are removed. The copy gamma is kept only for the feeder on scanners with
            // isVer1700Later().
            saveLeftGroup(*old, sourceCrop(), false, leavingFeeder, false, v1700 && leavingFeeder);
        }
        emptyCrops();
        mScanMode = mFilmThumbnail ? uim::modes::kScanFilmThumbnail : uim::modes::kScanFilm;
        resetPreview(true, true, getPaperSizeWH_Pixel96(paper));
        mImageSource = source;
        updateCropByImageSource(source, paper, colour, *mTemplateCrop);
        updateCropByResolusion(res, *mTemplateCrop);
        mTemplateCrop->setTempOutputSize(0);
        updateImageSettingFromImageSouceSetting(film, *mTemplateCrop);
    }
    // 6.
    showPreviewForSource();
    showImageDialogs(colour);
    if (mImageSource != entry) inputSourceChangePostToSM();
}

void ZEZ1800_ExtendMode::changeToSameFilm(std::int32_t source) {
    log("changeToSameFilm:" + std::to_string(source));
    // Source and partner belong to the same pair, so the scan mode stays and an existing preview
    // is made again instead of being given up. Confirmation is asked only for a zoomed preview.
    const std::int32_t entry = mImageSource;
    // 1.
    if (isFilmMode() && mHasPreview && mZoomScan && !showMessageBracketed(kMsgClearZoomPreview)) return;
    // 2.
    const ImgSrcSetting& film = mImgSrcSetting[uim::adv::kRecordFilm];
    const std::int32_t paper = film.paperSize;
    const std::int32_t colour = filmColorMode(film, source);
    // Remembered before resetPreview(), so that step 7 does not depend on what the reset leaves in
    // mHasPreview.
    const bool hadPreview = mHasPreview;
    // 3.
    if (mHasPreview) {
        if (auto focus = getFocusCrop()) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
    }
    // 4.
    resetPreview(false, false, getPaperSizeWH_Pixel96(paper));
    copyCropFromFocusToTemplate();
    // 5.
    mImageSource = source;
    mTemplateCrop->setImageSource(source);
    mTemplateCrop->setPaperSize(paper);
    // The colour mode goes through its updater here and not through the plain setter, because the
    // template still carries the settings copied from the focused crop.
    updateCropByColorMode(colour, *mTemplateCrop);
    mTemplateCrop->setExposure(false);
    mTemplateCrop->setExposureValue(100);
    // Scanners for which isVer1500Later() holds skip this update and get just the two exposure
    // values set above.
    if (!(mScannerInfo && mScannerInfo->isVer1500Later())) updateCropByAllExposure(0, nullptr, *mTemplateCrop);
    // 6.
    emptyCrops();
    setValueOfSelectedCrop(0);
    updatePreviewArea();
    showImageDialogs(colour);
    if (mImageSource != entry) inputSourceChangePostToSM();
    // 7.
    if (hadPreview) {
        // The main window is disabled before the preview request goes out, so the user cannot
        // change settings between the two.
        setEnabledMainWindow(false);
        const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
        postPreviewWithScan(false, false, false, true, true, false, true, false, mEnableThumbnailBtn ? 0 : -1,
                            threshold);
    }
}

void ZEZ1800_ExtendMode::changeToADF(std::int32_t source) {
    log("changeToADF:" + std::to_string(source));
    const std::int32_t entry = mImageSource;
    // 1.
    if (mHasPreview && !showMessageBracketed(kMsgClearPreview)) return;
    // 2.
    ImgSrcSetting* old = getImgSrcSettingAtIndex(entry);
    ImgSrcSetting& feeder = mImgSrcSetting[uim::adv::kRecordFeeder];
    ZEZ1800_CropInfo& crop = sourceCrop();
    // Read before mImageSource and mScanMode are overwritten. Exactly one of platen, feeder and
    // film is the source being left, and fromPlaten follows from the other two.
    const bool fromFeeder = isADFMode();
    const bool fromFilm = isFilmMode();
    const bool fromPlaten = !fromFeeder && !fromFilm;
    const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
    // 3.
    if (fromFeeder && entry == 5 && source == 6 && feeder.paperSize != kPaperA4 && feeder.paperSize != kPaperLetter)
        feeder.paperSize = mUserLocaleUnits.paperSize;
    mImageSource = source;
    mTemplateCrop->setImageSource(source);
    // 4.
    if (mMultiCrop) {
        updateCropsByEndMultiCrop();
        mMultiCrop = false;
    }
    // 5.
    mADFDirection = 0;
    if (mOrientationBtn) mOrientationBtn->changeImage(false);
    mADFBinding = 0;
    // 6.
    if (!fromFilm) {
        // From the platen or the other feeder code, the record takes over the settings in use.
        // From film it keeps what it had, since film settings are not carried to paper.
        feeder.colorMode[0] = crop.getColorMode();
        feeder.colorAdjust = 0;
        if (fromFeeder) feeder.copyGamma = crop.getCopyGamma();
        if (fromPlaten) {
            feeder.paperSize = mUserLocaleUnits.paperSize;
            // On scanners with isVer1700Later() the gamma saved when the feeder was last left
            // stays in force. On others it goes back to 2.
            if (!v1700) feeder.copyGamma = kCopyGammaDefault;
        }
        feeder.unsharpMask = crop.getUnsharpMask();
        feeder.descreen = crop.getDescreen();
        feeder.reduceDust = crop.getReduceDust();
        feeder.grain = crop.getGrainCorrect();
    }
    // 7.
    if (!fromFeeder) {
        // The record being left is saved before its crops go. From the platen, fromPlaten also
        // clears the paper size in that record.
        if (old) saveLeftGroup(*old, crop, fromFilm, false, fromPlaten, false);
        emptyCrops();
        setADFControl(true, 0);
    }
    // 8.
    mScanMode = uim::modes::kScanADF;
    mImageSource = source;
    // 9.
    if (fromFeeder) {
        // Resolution and unit are read first because updateCropByImageSource() overwrites them
        // with 300 and the locale unit. A user working at 600 between sources 5 and 6 thus stays
        // at 600.
        const std::int32_t resolution = mTemplateCrop->getResolution();
        const std::int32_t unit = mTemplateCrop->getUnit();
        updateCropByImageSource(source, feeder.paperSize, feeder.colorMode[0], *mTemplateCrop);
        updateCropByResolusion(resolution, *mTemplateCrop);
        mTemplateCrop->setUnit(unit);
    } else {
        updateCropByImageSource(source, feeder.paperSize, feeder.colorMode[0], *mTemplateCrop);
        updateCropByResolusion(feeder.resolution, *mTemplateCrop);
    }
    // 10.
    mTemplateCrop->setTempOutputSize(0);
    updateImageSettingFromImageSouceSetting(feeder, *mTemplateCrop);
    if (mPreview) mPreview->setHidden(false);
    SSizeDouble size = getPaperSizeWH_Pixel96(feeder.paperSize);
    if (mADFDirection == 1) std::swap(size.width, size.height);
    resetPreview(true, false, size);
    showImageDialogs(feeder.colorMode[0]);
    if (mImageSource != entry) inputSourceChangePostToSM();
}

// ---- the film-size change

std::int32_t ZEZ1800_ExtendMode::getFilmSizePopupNumber() const {
    return mFilmSizePopup ? mFilmSizePopup->getRepresentedNumber() : 0;
}

void ZEZ1800_ExtendMode::filmSizeChange(const ns::Notification&) {
    log("filmSizeChange");
    // 1.
    if (!isFilmMode() || isThumbnailMode() || mZoomScan) {
        setValueOfSelectedCrop(0);
        return;
    }
    // 2.
    std::int32_t a = mFilmSizePopup ? mFilmSizePopup->getRepresentedNumber() : 0;
    // With detection on, the record holds 21, the same number as the first film size, so comparing
    // sizes is not enough. If the user then picks 21 by hand, the set flag makes this count as a
    // change, and detection is switched off. Picking 34 again counts as unchanged.
    ImgSrcSetting& rec = mImgSrcSetting[uim::adv::kRecordFilm];
    const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
    // 3.
    const bool unchanged = v1600 ? (a == kFilmSizeDetected ? mUseCapsFilmSize : !mUseCapsFilmSize && a == rec.paperSize)
                                 : a == rec.paperSize;
    if (unchanged) return;
    // 4.
    if (v1600) {
        if (a == kFilmSizeDetected) {
            // From here on the number 21 is used for rectangles and record, and the flag alone
            // tells that detection was chosen.
            mUseCapsFilmSize = true;
            a = kFirstFilmSize;
        } else {
            mUseCapsFilmSize = false;
        }
    }
    mFilmSizeWithoutCaps = a;
    if (mHasPreview) {
        // 5.
        const cf::Array rects = getDefaultFilmSizeRects(a);
        // The rectangle is looked up before record, template and crops are changed. Without one,
        // those three stay as they are.
        const cf::Dictionary first = rects && !rects.empty() ? rects.at(0).dictionary() : cf::Dictionary::null();
        if (!first) {
            setValueOfSelectedCrop(0);
            return;
        }
        const SRectDouble rect = dictionaryToRect(first);
        rec.paperSize = a;
        mTemplateCrop->setPaperSize(a);
        mTemplateCrop->setTempOutputSize(0);
        std::shared_ptr<ZEZ1800_CropInfo> focus;
        for (auto it = mCropList.end(); it != mCropList.begin();) {
            // The walk runs backwards, so erasing is safe: erase() returns the position behind the
            // removed crop and the next step moves to the one before it. With A, B, C and the
            // focus on B, C goes first, B is kept, A goes last and the loop stops at B.
            --it;
            if ((*it)->isFocus() && !focus) {
                focus = *it;
                focus->setPaperSize(a);
                continue;
            }
            (*it)->removeCropView();
            // Dropped before the crop is erased, while the iterator can still be compared.
            if (mClickCrop == *it) mClickCrop.reset();
            it = mCropList.erase(it);
        }
        if (focus) {
            // The input rectangle comes first, then the output size from the crop's own
            // magnification. A crop at 200 keeps 200 on the new size.
            focus->setInputRect_Pixel96(rect);
            focus->setOutputWidth_Pixel96(maltipleUnit(focus->getMagnification(), rect.width));
            focus->setOutputHeight_Pixel96(maltipleUnit(focus->getMagnification(), rect.height));
            focus->setFixesRatio(false);
            setConvertedRect(*focus);
            // A fixed output size no longer matches the new rectangle, so it is put back to 0
            // through the updater.
            if (focus->getOutputSize() != 0) updateCropByOutputSize(0, *focus, true);
            updateCropRectFromCrop(*focus, true);
            updatePreviewArea();
            updateMouseCursorRects();
            if (v1600 && mUseCapsFilmSize) toolShowAllCropButtonClick(nullptr);
        }
    } else {
        // 6.
        rec.paperSize = a;
        mTemplateCrop->setPaperSize(a);
        mTemplateCrop->setTempOutputSize(0);
        updateCropByExposure(0, *mTemplateCrop);
        updateCropByAllExposure(0, nullptr, *mTemplateCrop);
    }
    // 7.
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    if (mHasPreview) updateFocusCropPostByPreview(1, true, true);
    setValueOfSelectedCrop(0);
}

// ---- the feeder layout

void ZEZ1800_ExtendMode::setADFControl(bool feeder, std::int32_t direction) {
    log("setADFControl:" + std::string(feeder ? "1" : "0") + ":" + std::to_string(direction));
    // The two layouts share one routine and differ in the controls they hide: the zoom and preview
    // buttons on scanners with isVer1300Later(), the output width and height view on the others.
    if (mScannerInfo && mScannerInfo->isVer1300Later())
        setADFControl_1300(feeder, direction);
    else
        setADFControl_1200(feeder, direction);
}

void ZEZ1800_ExtendMode::setADFControl_1300(bool feeder, std::int32_t direction) {
    setADFControlRows(feeder, direction, true);
}

void ZEZ1800_ExtendMode::setADFControl_1200(bool feeder, std::int32_t direction) {
    setADFControlRows(feeder, direction, false);
}

void ZEZ1800_ExtendMode::setADFControlRows(bool feeder, std::int32_t direction, bool v1300) {
    const auto hide = [](const auto& view, bool hidden) {
        if (view) view->setHidden(hidden);
    };
    // 1.
    hide(mOrientationView, !feeder);
    // The orientation part comes before the layout test below, so a new direction reaches the
    // button even when the feeder layout is already in place.
    if (feeder && mOrientationBtn) mOrientationBtn->changeImage(direction == 1);
    // 2.
    if (mADFLayout == feeder) return;
    // 3.
    if (feeder) {
        hide(mPaperSizeView, false);
        hide(mFilmSizeView, true);
        hide(mOutputSizeView, true);
        if (v1300) {
            hide(mZoomBtn, true);
            hide(mPrevBtn, true);
        } else {
            hide(mOutputWHView, true);
        }
        if (mPreview) {
            mPreview->setHidden(false);
            // The first variant passes fixed values, while the second asks for the current mode,
            // so its title depends on what the caller has already assigned when it calls.
            v1300 ? mPreview->changeTitle(true, false) : mPreview->changeTitle(isADFMode(), isFilmMode());
            mPreview->setHiddenTitle(false);
        }
    } else {
        hide(mOutputSizeView, false);
        if (v1300) {
            hide(mZoomBtn, false);
            hide(mPrevBtn, false);
        } else {
            hide(mOutputWHView, false);
        }
        if (mPreview) {
            v1300 ? mPreview->changeTitle(false, false) : mPreview->changeTitle(isADFMode(), isFilmMode());
            mPreview->setHiddenTitle(true);
        }
    }
    // 4.
    mADFLayout = feeder;
    // 5.
    setFrameExtendItem();
    // The flag is updated and the items are placed before the preview is reset to the paper size
    // of the current record.
    resetPreview(true, false, paperSizeOfCurrentRecord());
}
