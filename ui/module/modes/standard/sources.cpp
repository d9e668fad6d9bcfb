// The basic tab's first step: the source pop-up's transitions between the platen, the film
// adapter and the document feeder, what each source writes into a crop, the corrections
// remembered per scanner part, and the feeder layout of the steps.
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"

namespace {

constexpr std::int32_t kMsgClearPreview = 1001;
constexpr std::int32_t kLastSource = 13;
constexpr std::int32_t kFilmPaperSize = 21;
// A marker and not a paper size: updateCropByImageSource swaps it for the user's locale paper
// before anything is written to a crop.
constexpr std::int32_t kLocalePaperSize = -1;
// Indexes into mImgSrcSetting. The feeder has no record of its own and is given the platen's
// corrections when it is entered.
constexpr std::int32_t kRecordPlaten = 0, kRecordFilm = 1;

// What a basic source writes into a crop.
struct SourceRow {
    std::int32_t colorMode, cropSource, paperSize, colorAdjust;
};

// The position in the table is the source number, so rows must not be reordered. A new source
// needs a higher kLastSource as well, and a missing row would be filled with zeros without a
// compile error.
constexpr SourceRow kSources[kLastSource + 1] = {
    {3, 0, 0, 2},                 // 0 platen
    {3, 0, 0, 4},                 // 1 platen, descreened
    {0, 0, 0, 5},                 // 2 platen, black and white
    {1, 0, 0, 3},                 // 3 platen, gray
    {3, 1, kFilmPaperSize, 2},    // 4 negative film
    {3, 2, kFilmPaperSize, 2},    // 5 positive film
    {3, 5, kLocalePaperSize, 0},  // 6 feeder
    {1, 5, kLocalePaperSize, 0},  // 7
    {3, 5, kLocalePaperSize, 0},  // 8
    {1, 5, kLocalePaperSize, 0},  // 9
    {3, 6, kLocalePaperSize, 0},  // 10
    {1, 6, kLocalePaperSize, 0},  // 11
    {1, 0, 0, 5},                 // 12 platen, gray
    {3, 0, 0, 3},                 // 13 platen
};
// Used for numbers outside 0 to 13. It equals a colour platen row with a colour adjustment of 0.
constexpr SourceRow kUnknownSource{3, 0, 0, 0};

const SourceRow& rowOf(std::int32_t source) {
    return source >= 0 && source <= kLastSource ? kSources[source] : kUnknownSource;
}

// The film and feeder tests decide the route in imageSourceChange. Whatever passes neither, 12 and
// 13 included, is treated as platen.
bool isBasicFilm(std::int32_t s) { return s == 4 || s == 5; }
bool isBasicFeeder(std::int32_t s) { return s >= 6 && s <= 11; }

// Message 1001 between the modal hooks; YES when the user went on.
bool confirmed(ZEZ1800_StandardMode& mode) {
    mode.showModalDialog();
    // The answer is held in a local so that the closing hook runs for yes and no alike.
    const std::int32_t answer = MES_ShowMessageMainThreadMode(kMsgClearPreview);
    mode.closeModalDialog();
    return answer != 0;
}

StdImgSrcSetting correctionsOf(const ZEZ1800_CropInfo& c) {
    // Positional initialisation: the order must follow the fields of StdImgSrcSetting, or one
    // correction would be restored as another.
    return {c.getRemoveDust(),       c.getReduceDustFAU(), c.getFadingCorrect(),
            c.getBackLightCorrect(), c.getBookCorrect(),   c.getAutoDocCorrect()};
}

}  // namespace

std::int32_t ZEZ1800_StandardMode::convColorAdjustFromImageSource(std::int32_t source) {
    return rowOf(source).colorAdjust;
}

ZEZ1800_CropInfo* ZEZ1800_StandardMode::referenceCrop() const {
    // The result is a plain pointer that owns nothing. Callers finish reading it before
    // emptyFrames, which can release the focused crop. It is null when there is neither focus nor
    // template, so the three changes below create the template first.
    if (auto focus = getFocusCrop()) return focus.get();
    return mTemplateCrop.get();
}

void ZEZ1800_StandardMode::saveImgSrcSetting(std::int32_t record, const ZEZ1800_CropInfo& crop) {
    // Any number other than the film record lands in the platen record, which keeps the index
    // within the two entries.
    mImgSrcSetting[record == kRecordFilm ? kRecordFilm : kRecordPlaten] = correctionsOf(crop);
}

// ---- the pop-up

void ZEZ1800_StandardMode::imageSourceChange(const ns::Notification* n) {
    log("imageSourceChange");
    // 1. A call without a notification refreshes what the caller set.
    const std::int32_t next = n && mImageSourcePopup ? mImageSourcePopup->getRepresentedNumber() : mImageSource;
    // Without a notification, next is mImageSource itself, so this branch takes every such call
    // and only refreshes. Picking the current item again does nothing.
    if (next == mImageSource) {
        if (!n) setValueOfSelectedCrop(0);
        return;
    }
    // An unknown number from the pop-up changes no state; the refresh puts the pop-up back on the
    // current source.
    if (next < 0 || next > kLastSource) {
        setValueOfSelectedCrop(0);
        return;
    }
    // 2.
    bool changed = false;
    if (isBasicFeeder(next))
        changed = changeToADF(next);
    else if (isBasicFilm(next))
        changed = changeToFilm(next);
    else
        changed = changeToPlaten(next);
    // 3. A declined change is undone on the pop-up by the refresh.
    setValueOfSelectedCrop(0);
    // 4. Only a change between two platen sources keeps the preview.
    if (changed && mHasPreview) {
        // A declined change returns false, so no scan starts after a no. Where the preview
        // survived, it was made for the old source and is scanned again.
        setEnabledMainWindow(false);
        const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
        postPreviewWithScan(false, false, false, false, false, false, isBasicFilm(next), false, 0, threshold);
    }
}

// Thumbnails removed, or every frame with its outline.
namespace {
// Which list is emptied depends on the current scan mode, so this must run before mScanMode is
// changed; otherwise the old mode's frames would stay. Crop views are taken down before the list
// is cleared, while the crops can still be reached through it.
void emptyFrames(ZEZ1800_BaseScanMode& m) {
    if (m.isThumbnailMode()) {
        m.removeThumbnails();
    } else {
        for (const auto& crop : m.mCropList)
            if (crop) crop->removeCropView();
        m.mCropList.clear();
    }
    m.mClickCrop.reset();
}
}  // namespace

bool ZEZ1800_StandardMode::changeToPlaten(std::int32_t source) {
    log("changeToPlaten:" + std::to_string(source));
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    // Both flags are read before mScanMode is overwritten, because the end of the function still
    // needs to know whether the part changed.
    const bool fromFilm = isFilmMode(), fromFeeder = isADFMode();
    const bool partChanged = fromFilm || fromFeeder;
    if (partChanged) {
        // 1. to 7.
        if (mHasPreview && !confirmed(*this)) return false;
        const ZEZ1800_CropInfo& ref = *referenceCrop();
        // Corrections of the feeder go into the platen record here, and updateCropByImageSource
        // reads that record a few lines down. They thus carry over to the platen, which also means
        // the saving must come first.
        saveImgSrcSetting(fromFilm ? kRecordFilm : kRecordPlaten, ref);
        setADFControl(false);
        resetPreview(true, true, getPaperSizeWH_Pixel96(ref.getPaperSize()));
        emptyFrames(*this);
        mScanMode = mPlatenThumbnail ? uim::modes::kScanPlatenThumbnail : uim::modes::kScanPlaten;
        mImageSource = source;
        updateCropByImageSource(source, *mTemplateCrop, true, true);
        mTemplateCrop->setTempOutputSize(0);
        // The first reset used the paper of the old crop; this one uses paper 0, which every
        // platen row of the table writes.
        resetPreview(true, true, getPaperSizeWH_Pixel96(0));
    } else {
        // Another source of the same platen: the preview and the frames stay.
        const bool resetTone = isAlwaysAutoTone(mTemplateCrop->getColorMode());
        mImageSource = source;
        // With changeInputSource false, the template and each frame keep their own size,
        // resolution, destination and corrections. Going from source 0 to 3 changes colour mode 3
        // to 1, and that alone forces the tone reset.
        updateCropByImageSource(source, *mTemplateCrop, false, resetTone);
        for (const auto& crop : mCropList)
            if (crop) updateCropByImageSource(source, *crop, false, resetTone);
    }
    // The common end.
    if (mPreview) {
        mPreview->setHidden(isThumbnailMode());
        mPreview->changeTitle(false, false);
        mPreview->setHiddenTitle(mHasPreview);
    }
    updatePreviewArea();
    if (partChanged) inputSourceChangePostToSM();
    return true;
}

bool ZEZ1800_StandardMode::changeToFilm(std::int32_t source) {
    log("changeToFilm:" + std::to_string(source));
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    // 1.
    if (mHasPreview && !confirmed(*this)) return false;
    const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
    if (isFilmMode()) {
        // 2. The other film: the holder stays, the focused frame's settings go into the template.
        const std::int32_t holder = mTemplateCrop->getPaperSize();
        resetPreview(true, true, getPaperSizeWH_Pixel96(holder));
        // The copy has to come before emptyFrames, while the focused frame still exists, and
        // before the save below, which reads the template.
        copyCropFromFocusToTemplate();
        mTemplateCrop->setTempOutputSize(0);
        if (v1700) saveImgSrcSetting(kRecordFilm, *mTemplateCrop);
        emptyFrames(*this);
        mImageSource = source;
        // From 1700 on, the size, unit and resolution are rewritten and the corrections come back
        // from the record saved just above. Earlier generations pass false and keep those values
        // in the crop.
        updateCropByImageSource(source, *mTemplateCrop, v1700, true);
        mTemplateCrop->setPaperSize(holder);
    } else {
        // 3. From the platen or the feeder; the feeder's corrections are not kept.
        const ZEZ1800_CropInfo& ref = *referenceCrop();
        if (!isADFMode()) saveImgSrcSetting(kRecordPlaten, ref);
        setADFControl(false);
        resetPreview(true, true, getPaperSizeWH_Pixel96(ref.getPaperSize()));
        emptyFrames(*this);
        mScanMode = mFilmThumbnail ? uim::modes::kScanFilmThumbnail : uim::modes::kScanFilm;
        mImageSource = source;
        updateCropByImageSource(source, *mTemplateCrop, true, true);
        mTemplateCrop->setTempOutputSize(0);
    }
    // 4.
    resetPreview(true, true, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    if (mPreview) {
        mPreview->setHidden(isThumbnailMode());
        mPreview->changeTitle(false, true);
        mPreview->setHiddenTitle(mHasPreview);
    }
    updatePreviewArea();
    inputSourceChangePostToSM();
    return true;
}

bool ZEZ1800_StandardMode::changeToADF(std::int32_t source) {
    log("changeToADF:" + std::to_string(source));
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    // 1.
    if (mHasPreview && !confirmed(*this)) return false;
    // 2.
    const ZEZ1800_CropInfo& ref = *referenceCrop();
    // Read before mScanMode becomes the feeder's. From source 6 to 7 it is false, so the crop
    // keeps its size, resolution and corrections, and neither record is touched.
    const bool partChanged = !isADFMode();
    if (partChanged) saveImgSrcSetting(isFilmMode() ? kRecordFilm : kRecordPlaten, ref);
    // 3.
    resetPreview(true, true, getPaperSizeWH_Pixel96(ref.getPaperSize()));
    emptyFrames(*this);
    // 4.
    mScanMode = uim::modes::kScanADF;
    mImageSource = source;
    // Direction and binding fall back to 0 on every feeder change, also between two feeder
    // sources.
    mADFDirection = 0;
    mADFBinding = 0;
    // 5.
    updateCropByImageSource(source, *mTemplateCrop, partChanged, true);
    mTemplateCrop->setTempOutputSize(0);
    // 6.
    setADFControl(true);
    resetPreview(true, true, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    if (mPreview) {
        // The feeder's mode is set without regard to the thumbnail switches, so the preview frame
        // is shown here unconditionally.
        mPreview->setHidden(false);
        mPreview->changeTitle(true, false);
        mPreview->setHiddenTitle(mHasPreview);
    }
    updatePreviewArea();
    if (partChanged) inputSourceChangePostToSM();
    return true;
}

// ---- one crop for a source

void ZEZ1800_StandardMode::updateCropByImageSource(std::int32_t source, ZEZ1800_CropInfo& crop, bool changeInputSource,
                                                   bool resetToneSetting) {
    log("updateCropByImageSource:" + std::to_string(source));
    // 1.
    const SourceRow& row = rowOf(source);
    // The comparison must precede setColorMode below, which would make both sides equal. A
    // caller's false is overruled whenever the colour mode changes.
    if (crop.getColorMode() != row.colorMode) resetToneSetting = true;
    // 2.
    const std::int32_t paper = row.paperSize == kLocalePaperSize ? mUserLocaleUnits.paperSize : row.paperSize;
    crop.setImageSourceForStandard(source);
    crop.setImageSource(row.cropSource);
    crop.setColorMode(row.colorMode);
    crop.setPaperSize(paper);
    // 3.
    if (changeInputSource) {
        const SSizeDouble size = getPaperSizeWH_Pixel96(paper);
        // Only film on 1400 or later gets 1200 dpi; film on an older scanner, or without scanner
        // info, gets 300 like the other sources.
        const bool filmResolution = isBasicFilm(source) && mScannerInfo && mScannerInfo->isVer1400Later();
        crop.setDestination(0);
        crop.setUnit(mUserLocaleUnits.unit);
        crop.setInputSize_Pixel96(size);
        crop.setRatio(size);
        crop.setFixesRatio(false);
        crop.setResolution(filmResolution ? 1200 : 300);
        crop.setOutputSize(0);
        crop.setOutputSize_Pixel96(size);
        crop.setMagnification(100);
    }
    // 4.
    const StdImgSrcSetting kept =
        changeInputSource ? mImgSrcSetting[isBasicFilm(source) ? kRecordFilm : kRecordPlaten] : correctionsOf(crop);
    // 5.
    crop.setAutoTone(isAlwaysAutoTone(row.colorMode) ? uim::modes::kAutoToneOn : uim::modes::kAutoToneOff);
    crop.removeBaseCropOfDataPersistence();
    crop.setColorAdjust(row.colorAdjust);
    crop.setCopyGamma(2);
    crop.setUnsharpMask(1);
    crop.setReduceDust(0);
    crop.setGrainCorrect(0);
    crop.setDescreen(source == 1 ? 1 : 0);
    // The kept values were copied before the setters above ran. When the input source stays, these
    // lines write the crop's own corrections back; when it changes, they bring in those of the
    // record.
    crop.setRemoveDust(kept.removeDust);
    crop.setReduceDustFAU(kept.reduceDustFAU);
    crop.setFadingCorrect(kept.fading);
    crop.setBackLightCorrect(kept.backlight);
    crop.setBookCorrect(kept.book);
    crop.setAutoDocCorrect(kept.autoDocCorrect);
    // 6.
    if (resetToneSetting) updateCropByResetToneSetting(crop, true);
}

// ---- the feeder layout

void ZEZ1800_StandardMode::setADFControl(bool feeder) {
    log(feeder ? "setADFControl:1" : "setADFControl:0");
    // Leaving when the layout is already right also protects the heights: the change below is
    // relative, so a second call for the same layout would add the lift again.
    if (!mScannerInfo || !mScannerInfo->isVer1300Later() || feeder == mADFLayout) return;
    const double lift = ver(1600) ? 0 : 30;
    const auto show = [](const auto& view, bool shown) {
        if (view) view->setHidden(!shown);
    };
    show(mImageSourceView, true);
    show(mPreviewBtnView, !feeder);
    show(mDestinationView, true);
    show(mOutputSizeView, !feeder);
    show(mAdjustCropView, !feeder);
    // The correction step stays visible in the feeder layout from 1700 on; before that it is
    // hidden with the other platen steps.
    show(mImageCorrectView, !feeder || ver(1700));
    show(mScanBtnView, true);
    show(mScanBtnNumImage, !feeder);
    show(mScanBtnNumImage_ADF, feeder);
    // The lift is added on entry and taken off on leaving. Before 1600, a height of 100 becomes
    // 130 and then 100 again; from 1600 on it does not move.
    const double change = feeder ? lift : -lift;
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(mDestinationView),
          std::static_pointer_cast<ui::View>(mDestinationLineImage), std::static_pointer_cast<ui::View>(mScanBtnView),
          std::static_pointer_cast<ui::View>(mScanBtnLineImage)}) {
        if (!view) continue;
        ui::Rect frame = view->frame();
        frame.size.height += change;
        view->setFrame(frame);
    }
    mADFLayout = feeder;
    setFrameStandardItem();
}
