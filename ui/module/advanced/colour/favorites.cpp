// The favourites of the advanced tab: the pop-up built from "Favorite.xml" (read afresh at every
// rebuild and every apply), applying a favourite on the platen or the feeder and in film, the
// return to the default settings, copying a favourite into a crop and the modal favourite dialog.
#include <cmath>
#include <memory>
#include <optional>

#include "platform/ui/application.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/advanced/colour/colour_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/favorite_dialog.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::adv::colour;

namespace {

// Whether a favourite saved for one image source is offered while another is current: the platen
// with the platen, negative film with negative film, positive with positive, any other kind always.
bool favoriteListed(std::int32_t saved, std::int32_t current) {
    if (saved == 0) return current == 0;
    // Kinds 1 and 3 form one group and 2 and 4 the other, in both directions: a favourite saved
    // with 3 is offered while 1 is current, but not while 2 is. A saved value outside 0 to 4
    // passes all three tests and is offered with every source.
    if (saved == 1 || saved == 3) return current == 1 || current == 3;
    if (saved == 2 || saved == 4) return current == 2 || current == 4;
    return true;
}

// A favourite's temporary folder is usable only as an absolute path without NUL to a writable
// folder.
bool usableTempFolder(const std::optional<std::string>& path) {
    // The order of the tests matters: the path must exist and hold a character before its first
    // one is read. The NUL search is needed because a std::string can carry one inside, where a C
    // path would end early and name another folder.
    if (!path || path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos) return false;
    return FileManagerExtC1400().isEnabledFile(*path, false, false);
}

// Copies the four apply-to-all values and nothing else. The film path also uses it for crops that
// are not selected, which must share these values although they keep their other settings.
void copyApplyToAll(const ZEZ1800_FavoriteSetting& f, ZEZ1800_CropInfo& crop) {
    crop.setApplyToneValueToAll(f.isApplyToneValueToAll());
    crop.setExposureOfApplyToneValueToAll(f.isExposureOfApplyToneValueToAll());
    crop.setExposureValueOfApplyToneValueToAll(f.getExposureValueOfApplyToneValueToAll());
    crop.setBaseCropOfApplyToneValueToAll(f.getBaseCropOfApplyToneValueToAll().get());
}

// Sections of the image-settings box.
enum Section : int { kExposureSection = 0, kScanSettingSection = 1, kCalibrationSection = 2 };

}  // namespace

// ---- messages and the sections

std::int32_t ZEZ1800_ExtendMode::showMessageWindow(std::int32_t messageId, const std::vector<std::string>& args) {
    if (args.empty()) return MES_ShowMessageMainThreadMode(messageId);
    // The texts are arguments, inserted as they stand: a name is never read as a format.
    std::vector<mes::Arg> values(args.begin(), args.end());
    // One "%@" is built for each text, so two arguments give "%@%@"; the number of placeholders
    // has to match the number of values.
    std::string types;
    for (std::size_t i = 0; i < args.size(); ++i) types += "%@";
    return MES_ShowMessageMainThreadMode(messageId, mes::Args(types, std::move(values)));
}

// Runs a message as a modal step of the main window. The two notifications and the
// showModalDialog/closeModalDialog pair bracket the message, so a return added between them would
// leave the window in its modal state. The answer is handed back unchanged;
// favoriteSettingChangeToInit compares it with 1.
std::int32_t ZEZ1800_ExtendMode::showColourMessage(std::int32_t messageId, const std::vector<std::string>& args) {
    log("message:" + std::to_string(messageId));
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(adjust::kDlgNotKeyFromMain, this);
    showModalDialog();
    const std::int32_t answer = showMessageWindow(messageId, args);
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyWindow();
    center.post(adjust::kDlgBecomeKeyFromMain, this);
    return answer;
}

// The section must be one of the three Section values, because it indexes kNames without a range
// check. The state is logged even when the button does not exist.
void ZEZ1800_ExtendMode::setSectionOpenState(int section, bool open) {
    static constexpr const char* kNames[] = {
        "setExposureSettingViewState:", "setScanSettingViewState:", "setCalibrationSettingViewState:"};
    log(std::string(kNames[section]) + (open ? "1" : "0"));
    ZEZ1800_UI_Adv_OpenButton* button =
        section == kExposureSection      ? static_cast<ZEZ1800_UI_Adv_OpenButton*>(mExposureOpenBtn.get())
        : section == kScanSettingSection ? static_cast<ZEZ1800_UI_Adv_OpenButton*>(mScanSettingOpenBtn.get())
                                         : static_cast<ZEZ1800_UI_Adv_OpenButton*>(mCalibrationOpenBtn.get());
    if (button) button->setOnState(open);
}

// ---- the pop-up

std::vector<std::string> ZEZ1800_ExtendMode::getDefaultFavoriteName() const {
    // These are the titles of the fixed pop-up entries; the favourite dialog receives them when it
    // is created.
    return {uiText(kFavUserSettings), uiText(kFavDefault), uiText(kAddDelete)};
}

// Rebuilds the entries only. It neither selects one nor changes mFavorite; setValueFavoritePopupBT
// does that against the new list.
void ZEZ1800_ExtendMode::setMenuItem_FavoritePopupBT() {
    log("setMenuItem_FavoritePopupBT");
    if (!mFavoritePopup) return;
    mFavoritePopup->removeAllPopupItems();
    mFavoritePopup->addPopupItemWithTitle(uiText(kFavUserSettings), kItemCustom);
    mFavoritePopup->addPopupItemWithTitle(uiText(kFavDefault), kItemDefault);
    // Without a preview the list ends here, so it offers the user settings and the default but no
    // favourites and no add/delete entry.
    if (!mHasPreview) return;
    for (const cf::Dictionary& d : readSettingEntries(kFavoriteFile, 1)) {
        const ZEZ1800_FavoriteSetting f = ZEZ1800_FavoriteSetting::listing(d);
        // The favourite's index becomes the represented number of its entry. favoriteSettingChange
        // reads that number back and passes it on as the index to look up in the file.
        if (favoriteListed(f.getImageSource(), mImageSource))
            mFavoritePopup->addPopupItemWithTitle(f.getName().value_or(""), f.getIndex());
    }
    mFavoritePopup->addSeparatorItem();
    mFavoritePopup->addPopupItemWithTitle(uiText(kAddDelete), kItemAddDelete);
}

void ZEZ1800_ExtendMode::setValueFavoritePopupBT() {
    if (!mFavoritePopup) return;
    // A favourite that is no longer listed cannot stay in force. If mFavorite is 7 and the rebuilt
    // list has no entry 7, because it was deleted or belongs to another image source, mFavorite
    // falls back to 0.
    if (!mFavoritePopup->isExistAtRepresentedNumber(mFavorite)) mFavorite = 0;
    mFavoritePopup->selectAtRepresentedNumber(mFavorite);
    // The selection is set even while the pop-up is disabled, so it still shows the favourite in
    // force with several crops or in a zoom scan.
    mFavoritePopup->setEnabled(isMainWindowEnabled() && !mMultiCrop && !mZoomScan);
}

void ZEZ1800_ExtendMode::favoriteSettingChange(const ns::Notification&) {
    log("favoriteSettingChange");
    if (!mFavoritePopup) return;
    const std::int32_t n = mFavoritePopup->getRepresentedNumber();
    // Here mFavorite still holds the previous choice; the branches below change it. Choosing the
    // entry already in force therefore does nothing and does not apply the favourite again.
    if (n == mFavorite) return;
    if (n == kItemCustom) {
        // Going back to the user settings only drops the favourite and the tone setting in force;
        // this branch writes no value into a crop itself.
        mFavorite = 0;
        mToneCurve = 0;
        setValueOfSelectedCrop(0);
    } else if (n == kItemDefault) {
        favoriteSettingChangeToInit();
    } else if (n == kItemAddDelete) {
        favoriteSettingChangeToDialog();
    } else if (isFilmMode()) {
        favoriteSettingChangeToOtherForFilm(n);
    } else {
        favoriteSettingChangeToOther(n);
    }
}

// ---- applying

void ZEZ1800_ExtendMode::takeFavoritePreferences(const ZEZ1800_FavoriteSetting& f, bool film) {
    // Writes the favourite's preferences into the shared object and works out what the change
    // requires. It only raises the scan flags and never clears them, so both callers reset them
    // first. The film argument merely decides which thumbnail size is compared.
    const std::shared_ptr<ZEZ1800_PreferenceInfo> prefs = getPreferenceInfo();
    if (!prefs) return;
    // 1.
    ZEZ1800_PreferenceInfo copy;
    // The old values must be saved before setDataFromFavorite overwrites the object in place; each
    // comparison below is made against this copy.
    copy.copy(*prefs);
    prefs->setDataFromFavorite(f);
    // 2.
    if (prefs->getColorSetting(3) == 1 && mProfileCMList)
        ZEZ1800_PrefProfileManager().checkAndSetProfilesData(*mProfileCMList, *prefs);
    // 3.
    if (prefs->compare(copy)) return;
    // Only a lamp time that really changed is announced, with the new value in the dictionary.
    if (prefs->getLampTime() != copy.getLampTime()) {
        cf::Dictionary info;
        info.set(kShutOffLampTime, static_cast<std::int64_t>(prefs->getLampTime()));
        ns::NotificationCenter::defaultCenter().post(kSetShutOffLampTime, requestObject(), info);
    }
    // A relative path such as "scans/tmp" or a folder that cannot be written is replaced by the
    // default folder. The check is made only when the favourite changed the path.
    if (prefs->getTempPath() != copy.getTempPath() && !usableTempFolder(prefs->getTempPath()))
        prefs->setTempPath(mDefaultTempPath);
    if (prefs->needPreview(copy, isThumbnailMode())) mOriginalScan = true;
    if (isThumbnailMode()) {
        // A new platen thumbnail size raises all three flags. In film two are enough, because the
        // film path passes a fixed false to postPreviewWithScan where the platen path passes
        // mChangeThumbnailSize.
        if (!film && prefs->getPlatenThumbnailSize() != copy.getPlatenThumbnailSize()) {
            mOriginalScan = mCreateFilmCrop = mChangeThumbnailSize = true;
        } else if (film && prefs->getFilmThumbnailSize() != copy.getFilmThumbnailSize()) {
            mOriginalScan = mCreateFilmCrop = true;
        }
    }
}

// Besides answering, this rewrites the output size inside the favourite, to 0 if it cannot be
// found. It must therefore run before updateCropByFavoriteSetting, which reads that value.
bool ZEZ1800_ExtendMode::favoriteOutputSizeUsable(ZEZ1800_FavoriteSetting& f) {
    if (f.getOutputSize() == 0) return false;
    if (mScannerInfo && mScannerInfo->isVer1700Later()) {
        // From this version on the saved number is not relied on: the entry is sought by name,
        // width and height, and its present index is taken. A favourite saved with 12 whose size
        // now has index 15 goes on with 15.
        const auto entry =
            getOutputSizeObjectAtName(f.getOutputSizeName(), f.getOutputSizeWidth(), f.getOutputSizeHeight());
        f.setOutputSize(entry ? entry->getIndex() : 0);
        return entry != nullptr;
    }
    // Earlier versions look the saved number up directly, so it stays as it is when an entry with
    // that number exists.
    if (!getOutputSizeObject(f.getOutputSize())) {
        f.setOutputSize(0);
        return false;
    }
    return true;
}

namespace {

std::optional<ZEZ1800_FavoriteSetting> findFavorite(const std::vector<cf::Dictionary>& entries, std::int32_t index,
                                                    bool lastWins) {
    // Entries with the indexes 5, 7, 5 give the third for index 5 when lastWins is set and the
    // first when it is not. Without a match the result is empty, which both callers treat as a
    // favourite that is gone.
    std::optional<ZEZ1800_FavoriteSetting> found;
    for (const cf::Dictionary& d : entries) {
        ZEZ1800_FavoriteSetting f(d);
        if (f.getIndex() != index) continue;
        found = std::move(f);
        if (!lastWins) break;
    }
    return found;
}

}  // namespace

// The common end of the platen and film paths. It expects the crops, the preferences and
// mImageSource to be up to date already, and oldSource to be the source from before the favourite
// was applied.
void ZEZ1800_ExtendMode::applyFavoriteTail(const ZEZ1800_FavoriteSetting& f, std::int32_t index, std::int32_t colorMode,
                                           std::int32_t oldSource) {
    // Large scans switch backlight correction off everywhere.
    const auto prefs = getPreferenceInfo();
    // This has to follow updateCropByFavoriteSetting, which writes the favourite's own backlight
    // value into the crops and would otherwise switch the correction on again.
    if (mScannerInfo && mScannerInfo->enableLargeScan() && prefs && prefs->getEnableLargeScan()) {
        for (ImgSrcSetting& record : mImgSrcSetting) record.backlight = 0;
        if (mTemplateCrop) mTemplateCrop->setBackLightCorrect(0);
        for (const auto& crop : mCropList) crop->setBackLightCorrect(0);
    }
    // The colour dialogs.
    if (mToneBCDialog) mToneBCDialog->setOpend(f.getToneBC_OpenState());
    closeModelessDialogs(false);
    setImageDialogStates(f.getDialogState());
    // The favourite and the tone setting in force.
    mFavorite = index;
    // The tone menu is rebuilt for the new colour mode first, because the lookup of the tone
    // number below must search the entries of that mode.
    setMenuItem_ToneCurvePopupBT(colorMode);
    const std::int32_t tone = f.getToneSettingNo();
    // The tone setting is kept only if its number is listed and its content agrees with the
    // favourite's tone. A favourite with tone 4 ends with 0 when entry 4 is missing or the
    // comparison fails.
    mToneCurve = mToneCurvePopup && mToneCurvePopup->isExistAtRepresentedNumber(tone) && compareFavoriteToneWithTone(f)
                     ? tone
                     : 0;
    // The record keeps a colour mode per source. The next favourite reads this value as the old
    // mode when it decides whether the crops must be converted.
    if (ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource))
        record->colorMode[uim::adv::colorModeEntryOfSource(mImageSource)] = colorMode;
    // The sections, the message flags, the dialogs the colour mode uses, the refresh.
    setSectionOpenState(kExposureSection, f.getExposureOpen());
    setSectionOpenState(kScanSettingSection, f.getScanSettingOpen());
    setSectionOpenState(kCalibrationSection, f.getCalibrationOpen());
    // On earlier versions the message flags stay as they were, and the state of the tab-change
    // message is not sent out.
    if (mScannerInfo && mScannerInfo->isVer1700Later()) {
        mBookCorrectMsg = f.getShowBookCorrectMessage();
        mClearThumbnailMsg = f.getShowClearThumbnailMessage();
        mLargePicMsg = f.getShow100MBOverScanMessage();
        mColorBitMsg = f.getShow48or16BitScanMessage();
        mFavoriteMsg = f.getShowSaveFavoriteMessage();
        mToneSettingMsg = f.getShowSaveToneSettingMessage();
        cf::Dictionary info;
        info.set(kChangeTabMessageState, f.getShowChangeTabMessage());
        ns::NotificationCenter::defaultCenter().post(kSetChangeTabMessageStatePost, this, info);
    }
    showImageDialogs(colorMode);
    setValueOfSelectedCrop(0);
    updatePreviewArea();
    if (mImageSource != oldSource) inputSourceChangePostToSM();
}

void ZEZ1800_ExtendMode::favoriteSettingChangeToOther(std::int32_t index) {
    log("favoriteSettingChangeToOther:" + std::to_string(index));
    // 1.
    mOriginalScan = mCreateFilmCrop = mChangeThumbnailSize = false;
    // The source, paper size and colour mode are noted before anything is applied, since later
    // steps compare with them. A source without a record counts as paper size 0 and colour mode 0.
    const std::int32_t oldSource = mImageSource;
    const ImgSrcSetting* oldRecord = getImgSrcSettingAtIndex(oldSource);
    const std::int32_t oldPaper = oldRecord ? oldRecord->paperSize : 0;
    const std::int32_t oldColor = oldRecord ? oldRecord->colorMode[uim::adv::colorModeEntryOfSource(oldSource)] : 0;
    // 2. and 3. The later entry of a duplicate index wins.
    std::optional<ZEZ1800_FavoriteSetting> found = findFavorite(readSettingEntries(kFavoriteFile), index, true);
    // The favourite may have left the file since the pop-up was built. The choice returns to 0 and
    // the list is rebuilt, so that the stale entry disappears.
    if (!found || !mTemplateCrop) {
        mFavorite = mToneCurve = 0;
        setMenuItem_FavoritePopupBT();
        setValueOfSelectedCrop(0);
        return;
    }
    ZEZ1800_FavoriteSetting& f = *found;
    // 4.
    if (f.getPaperSize() != oldPaper) {
        const std::string paper =
            mPaperSizePopup ? mPaperSizePopup->getTitleAtAtRepresentedNumber(f.getPaperSize()) : "";
        // A favourite for another paper size is refused here, before any preference or crop has
        // been touched. From version 1700 on the choice also falls back to 0; earlier versions
        // keep the previous mFavorite.
        showColourMessage(kMsgPaperSizeDiffers, {f.getName().value_or(""), paper});
        if (mScannerInfo && mScannerInfo->isVer1700Later()) mFavorite = 0;
        setValueOfSelectedCrop(0);
        return;
    }
    // 5. and 6.
    takeFavoritePreferences(f, false);
    mHighQualityMode = f.getHighQualityMode();
    // The output size check below stands before the test for n == 0 on purpose: it must run even
    // when crops exist, because it also corrects the size that step 9 applies.
    std::size_t n = mCropList.size();
    // 7.
    if (favoriteOutputSizeUsable(f) && n == 0) {
        // A favourite with an output size needs a crop to carry it. If there is none, one is made
        // from the template with an empty rectangle and selected, so that the loop over selected
        // crops in step 9 fills it.
        const std::shared_ptr<ZEZ1800_CropInfo> crop = createCropWithView({0, 0, 0, 0});
        copyCrop(*mTemplateCrop, *crop, false);
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(1);
        // The crop's colour mode is read before step 8 brings in the favourite's mode.
        if (!isAlwaysAutoTone(crop->getColorMode())) mOriginalScan = true;
        n = 1;
    }
    // 8.
    const std::int32_t colorMode = f.getColorMode();
    // A new colour mode goes to the template and to the crops, selected or not, and requires a new
    // scan. The rest of the favourite reaches only the selected crops in step 9.
    if (colorMode != oldColor) {
        updateCropByColorMode(colorMode, *mTemplateCrop);
        for (std::size_t i = 0; i < n && i < mCropList.size(); ++i) updateCropByColorMode(colorMode, *mCropList[i]);
        mOriginalScan = true;
    }
    // 9.
    if (n == 0) {
        // With no crop the template takes the settings. Once crops exist the template is left out
        // here and receives only the colour mode from step 8.
        updateCropByFavoriteSetting(f, *mTemplateCrop);
    } else {
        for (std::size_t i = 0; i < n && i < mCropList.size(); ++i)
            if (mCropList[i]->isSelected()) updateCropByFavoriteSetting(f, *mCropList[i]);
    }
    // 10. to 16.
    applyFavoriteTail(f, index, colorMode, oldSource);
    // 17.
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    // Some change needs data that the present preview does not hold, so a new preview scan is
    // requested and the main window is disabled first. Otherwise the existing images are updated
    // in place.
    if (mOriginalScan) {
        setEnabledMainWindow(false);
        postPreviewWithScan(false, false, false, false, mOriginalScan, false, mCreateFilmCrop, mChangeThumbnailSize, 0,
                            threshold, true);
    } else {
        if (isThumbnailMode())
            updateImageSetSelectByThumbnailPreview(true);
        else
            updateImageSetSelectByPreview(true);
        setValueOfSelectedCrop(0);
    }
}

void ZEZ1800_ExtendMode::favoriteSettingChangeToOtherForFilm(std::int32_t index) {
    log("favoriteSettingChangeToOtherForFilm:" + std::to_string(index));
    // 1.
    mOriginalScan = mCreateFilmCrop = false;
    const std::int32_t oldSource = mImageSource;
    const ImgSrcSetting* oldRecord = getImgSrcSettingAtIndex(oldSource);
    const std::int32_t oldPaper = oldRecord ? oldRecord->paperSize : 0;
    // The old colour mode must be read before step 6 writes the favourite's mode into the record.
    // If the film kind stays the same it is the same record, and the later comparison would find
    // no change.
    const std::int32_t oldColor = oldRecord ? oldRecord->colorMode[uim::adv::colorModeEntryOfSource(oldSource)] : 0;
    // 2. The earlier entry of a duplicate index wins.
    std::optional<ZEZ1800_FavoriteSetting> found = findFavorite(readSettingEntries(kFavoriteFile), index, false);
    if (!found || !mTemplateCrop) {
        mFavorite = mToneCurve = 0;
        setMenuItem_FavoritePopupBT();
        setValueOfSelectedCrop(0);
        return;
    }
    ZEZ1800_FavoriteSetting& f = *found;
    // 3. Only a film kind changes the kind: a feeder favourite is listed in every mode.
    const std::int32_t saved = f.getImageSource();
    // With kind 1 current, a favourite saved with 3 switches to 3, while one saved with 5 leaves
    // kind 1 in place.
    const std::int32_t newSource = saved >= 1 && saved <= 4 ? saved : mImageSource;
    const std::int32_t newColor = f.getColorMode();
    // 4. and 5.
    takeFavoritePreferences(f, true);
    // The answer is not needed here; the call is made for the output size it corrects inside f.
    favoriteOutputSizeUsable(f);
    // 6.
    if (ImgSrcSetting* record = getImgSrcSettingAtIndex(newSource))
        record->colorMode[uim::adv::colorModeEntryOfSource(newSource)] = newColor;
    // Another film kind makes the present preview and crops useless. A changed film thumbnail size
    // may already have set both flags, so the branch below is also taken without a change of kind.
    if (newSource != mImageSource) mOriginalScan = mCreateFilmCrop = true;
    // 7. and 8.
    if (mCreateFilmCrop) {
        // The preview is reset with the paper size of the old source, noted before mImageSource
        // changes.
        resetPreview(false, false, getPaperSizeWH_Pixel96(oldPaper));
        mImageSource = newSource;
        mTemplateCrop->setImageSource(newSource);
        updateCropByFavoriteSetting(f, *mTemplateCrop);
        copyApplyToAll(f, *mTemplateCrop);
        // updateCropByFavoriteSetting skips the output size when it is given the template, so the
        // size is stored separately as the temporary one.
        mTemplateCrop->setTempOutputSize(f.getOutputSize());
        // The old crops are dropped only after the template has taken the favourite; from here on
        // the template alone carries the settings.
        emptyCrops();
        mOriginalScan = mCreateFilmCrop = true;
    } else {
        if (newColor != oldColor) {
            updateCropByColorMode(newColor, *mTemplateCrop);
            for (const auto& crop : mCropList) updateCropByColorMode(newColor, *crop);
            mOriginalScan = true;
        }
        updateCropByFavoriteSetting(f, *mTemplateCrop);
        copyApplyToAll(f, *mTemplateCrop);
        // Selected crops take the whole favourite, the others only the apply-to-all values, so
        // these are the same in the whole list.
        for (const auto& crop : mCropList) {
            if (crop->isSelected()) updateCropByFavoriteSetting(f, *crop);
            copyApplyToAll(f, *crop);
        }
    }
    // 9. to 11.
    mHighQualityMode = f.getHighQualityMode();
    applyFavoriteTail(f, index, newColor, oldSource);
    // 12.
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    if (mOriginalScan) {
        setEnabledMainWindow(false);
        postPreviewWithScan(false, false, false, true, mOriginalScan, false, mCreateFilmCrop, false,
                            mEnableThumbnailBtn ? 0 : -1, threshold, true);
    } else {
        if (isThumbnailMode())
            updateImageSetAllSelectByThumbnailPreview(true);
        else
            updateImageSetAllSelectByPreview(true, mMultiCrop, mHasPreview, true);
        setValueOfSelectedCrop(0);
    }
}

// Writes a favourite into one crop, or into the template, whose output size is left alone. Output
// size, resolution and magnification go through the update functions in that order; the remaining
// values are plain copies.
void ZEZ1800_ExtendMode::updateCropByFavoriteSetting(const ZEZ1800_FavoriteSetting& f, ZEZ1800_CropInfo& crop) {
    // 1.
    crop.setColorMode(f.getColorMode());
    // 2. Every generation takes the plain form of the output size (without the rotated flag).
    if (&crop != mTemplateCrop.get()) updateCropByOutputSize(f.getOutputSize(), crop, !isThumbnailMode());
    // 3.
    updateCropByResolusion(f.getResolution(), crop);
    // The magnification does not come from the favourite: the crop's own value is applied again
    // after the resolution has changed.
    updateCropByMagnification(crop.getMagnification(), crop);
    // 4.
    if (crop.isFixesRatio()) crop.setRatio(crop.getInputWidth_Pixel96(), crop.getInputHeight_Pixel96());
    // 5.
    crop.setUnit(f.getUnit());
    // The auto tone value must be set before step 6, which reads it back from the crop to decide
    // about the base crop.
    crop.setAutoTone(f.getAutoTone());
    crop.setColorAdjust(f.getColorAdjust());
    crop.setCopyGamma(f.getCopyGamma());
    crop.setUnsharpMask(f.getUnsharpMask());
    crop.setDescreen(f.getDescreen());
    crop.setReduceDust(f.getReduceDust());
    crop.setRemoveDust(f.getRemoveDust());
    crop.setReduceDustFAU(f.getReduceDustFAU());
    crop.setFadingCorrect(f.getFadingCorrect());
    crop.setGrainCorrect(f.getGrainCorrect());
    crop.setBackLightCorrect(f.getLightCorrect());
    crop.setBookCorrect(f.getBookCorrect());
    crop.setAutoDocCorrect(f.getAutoDocCorrect());
    crop.setExposure(f.isExposure());
    crop.setExposureValue(f.getExposureValue());
    copyApplyToAll(f, crop);
    crop.setColorBalance(f.getColorBalance());
    crop.setToneBC(f.getToneBC());
    crop.setHistogram(f.getHistogram());
    crop.setToneCurve(f.getToneCurve());
    crop.setThreshold(f.getThreshold());
    // 6.
    if (crop.getBaseCropOfDataPersistence()) crop.removeBaseCropOfDataPersistence();
    // The previous base crop has been removed by now, so a crop with any other auto tone value
    // ends up without one, even if the favourite carries one.
    if (crop.getAutoTone() == uim::modes::kAutoToneKept && f.getBaseCropOfDataPersistence())
        crop.setBaseCropOfDataPersistence(f.getBaseCropOfDataPersistence().get());
}

// ---- the default settings

void ZEZ1800_ExtendMode::favoriteSettingChangeToInit() {
    log("favoriteSettingChangeToInit");
    // 1.
    const std::int32_t oldSource = mImageSource;
    // Only the answer 1 resets anything. With any other answer the whole block is skipped, the
    // favourite in force stays, and just the refresh in step 9 runs.
    if (showColourMessage(mHasPreview ? kMsgResetWithPreview : kMsgResetWithoutPreview, {}) == 1) {
        auto& center = ns::NotificationCenter::defaultCenter();
        // 2.
        if (mScanMode == uim::modes::kScanADF) {
            setADFControl(false, mADFDirection);
        } else {
            emptyCrops();
            if (mPreview) mPreview->removeImage();
            mHasPreview = mHasNonThumPreview = false;
            if (isThumbnailMode()) center.post(kRemoveThumbnailImagePost, this);
            center.post(uim::modes::kClearPreviewPost, requestObject());
        }
        // 3.
        setDefaultSetting(cf::Dictionary::null());
        center.post(kSetDefaultSettingFromExtendModePost, this);
        // 4.
        if (const auto prefs = getPreferenceInfo()) {
            // The lamp time is noted before the fresh preferences replace it, so that a change can
            // be announced afterwards.
            const std::int32_t lamp = prefs->getLampTime();
            ZEZ1800_PreferenceInfo fresh;
            fresh.setTempPath(mDefaultTempPath);
            // Auto exit is set to 1 unless the scanner is known, is not an MFP and reports
            // closeSelect; in that one case the value from construction remains.
            if (!(mScannerInfo && !mScannerInfo->isMFP() && mScannerInfo->closeSelect())) fresh.setAutoExit(1);
            if (mScannerInfo && mScannerInfo->isVer1600Later())
                fresh.setPrevStart(mScannerInfo->defaultAtStartUpPreview());
            // The new values are copied into the existing object instead of replacing it, so
            // holders of the shared pointer see them too.
            prefs->copy(fresh);
            if (prefs->getColorSetting(3) == 1 && mProfileCMList)
                ZEZ1800_PrefProfileManager().checkAndSetProfilesData(*mProfileCMList, *prefs);
            if (prefs->getLampTime() != lamp) {
                cf::Dictionary info;
                info.set(kShutOffLampTime, static_cast<std::int64_t>(prefs->getLampTime()));
                center.post(kSetShutOffLampTime, requestObject(), info);
            }
        }
        // 5.
        if (mTemplateCrop) resetPreview(true, false, mTemplateCrop->getPreviewSize_Pixel96());
        initModelessDialogs();
        // 6.
        if (mMainWindow && mMainWindow->getWindow()) {
            ui::Window* window = mMainWindow->getWindow().get();
            ui::Rect frame = CUIM_DisplayManagerC1400().getDefaultWindowFrame(window->minSize());
            // The frame is rounded to whole units, so an origin of 100.5 becomes 101.
            frame = ui::Rect(std::round(frame.origin.x), std::round(frame.origin.y), std::round(frame.size.width),
                             std::round(frame.size.height));
            mMainWindow->setDefaultRect(frame);
            window->setFrame(frame, true);
        }
        // 7.
        setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
        setEnabledToolbar();
        if (mPreview) mPreview->setHidden(isThumbnailMode());
        updatePreviewArea();
        // 8.
        mFavorite = 0;
        setMenuItem_FavoritePopupBT();
        mToneCurve = 0;
        setMenuItem_ToneCurvePopupBT(3);
        // The reset switches these six messages on again for every version, whereas applying a
        // favourite sets them only from version 1700 on.
        mBookCorrectMsg = mClearThumbnailMsg = mLargePicMsg = mColorBitMsg = mFavoriteMsg = mToneSettingMsg = true;
        setSectionOpenState(kExposureSection, false);
        setSectionOpenState(kScanSettingSection, false);
        setSectionOpenState(kCalibrationSection, false);
    }
    // 9.
    setValueOfSelectedCrop(0);
    updateMouseCursorRects();
    if (mImageSource != oldSource) inputSourceChangePostToSM();
}

// ---- the dialog

void ZEZ1800_ExtendMode::favoriteSettingChangeToDialog() {
    log("favoriteSettingChangeToDialog");
    if (mFavoriteDialog) return;  // its modal run is in progress
    // 1.
    const std::string folder = settingFilePathOf("");
    const auto prefs = getPreferenceInfo();
    // The dialog is given raw pointers to the crop list, the template, the preferences and the
    // scanner info. They have to outlive it; the local prefs pointer holds the preferences during
    // the modal run.
    mFavoriteDialog = ZEZ1800_FavoriteDialog::initWithCropList(&mCropList, mTemplateCrop.get(), prefs.get(), folder,
                                                               getDefaultFavoriteName(), mScannerInfo.get());
    // This second owner lets the code after the modal run use the dialog whatever happens to the
    // member meanwhile.
    const std::shared_ptr<ZEZ1800_FavoriteDialog> dialog = mFavoriteDialog;
    // 2.
    if (mToneCurve != 0 && mToneCurvePopup)
        dialog->setToneSetting(mToneCurve, mToneCurvePopup->getTitleAtAtRepresentedNumber(mToneCurve));
    if (mToneBCDialog) dialog->setToneBC_OpenState(mToneBCDialog->isOpened());
    dialog->setImageSource(mImageSource);
    dialog->createFavoriteDialog();
    dialog->setInitSetting();
    dialog->setShowSaveMsg(mFavoriteMsg, isThumbnailMode());
    dialog->setExposureOpen(mExposureOpenBtn && mExposureOpenBtn->isOnState());
    if (mScannerInfo && mScannerInfo->highQualityMode()) {
        dialog->setScanSettingOpen(mScanSettingOpenBtn && mScanSettingOpenBtn->isOnState());
        dialog->setHighQualityMode(mHighQualityMode);
    }
    if (mScannerInfo && mScannerInfo->calibration() && !(isFilmMode() && mScannerInfo->isVer310()))
        dialog->setCalibrationOpen(mCalibrationOpenBtn && mCalibrationOpenBtn->isOnState());
    // 3. and 4.
    if (mScannerInfo && mScannerInfo->isVer1700Later()) {
        // The dictionary is meant to be filled by whoever receives the notification. If nobody
        // supplies the value, the tab-change message counts as switched on.
        cf::Dictionary answer;
        ns::NotificationCenter::defaultCenter().post(kGetChangeTabMessageStatePost, this, answer);
        const bool changeTab = uim::boolValue(answer, kChangeTabMessageState).value_or(true);
        dialog->setMessageState_BookCorrect(mBookCorrectMsg, mClearThumbnailMsg, mLargePicMsg, mColorBitMsg,
                                            mToneSettingMsg, changeTab);
        // The name and dimensions of the focused crop's output size are handed over, the same
        // three values by which favoriteOutputSizeUsable finds a size again.
        if (const auto focus = getFocusCrop(); focus && focus->getOutputSize() != 0) {
            if (const auto entry = getOutputSizeObject(focus->getOutputSize()))
                dialog->setOutputSizeName(entry->getName(), entry->getOutputWidth(), entry->getOutputHeight(), false);
        }
    }
    // 5. and 6.
    dialog->setDialogState(getImageDialogStates());
    // Saving and cancelling share one handler, which tells them apart by the notification name.
    // Both must be registered before the modal run starts, because that handler is what ends it.
    for (const char* name : {kFavoriteDialogSavePost, kFavoriteDialogCancelPost})
        registObserver(
            dialog.get(), [this](const ns::Notification& n) { favoriteDialogClose(n); }, name);
    // 7.
    showModalDialog();
    dialog->showFavoriteDialog();
    // The call returns only after favoriteDialogClose has stopped the modal run, so mFavorite and
    // mToneCurve already hold the outcome when the code goes on.
    if (dialog->getWindow()) ui::Application::sharedApplication().runModalForWindow(dialog->getWindow());
    closeModalDialog();
    // 8.
    removeObserver(dialog.get(), kFavoriteDialogSavePost);
    removeObserver(dialog.get(), kFavoriteDialogCancelPost);
    mFavoriteMsg = dialog->getShowSaveMsg();
    // Clearing the member lets the dialog be opened again; while it is set, the check at the top
    // turns further calls away.
    mFavoriteDialog.reset();
    // The rebuild reads the file again, so a favourite just added or deleted in the dialog shows
    // up in the pop-up.
    setMenuItem_FavoritePopupBT();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::favoriteDialogClose(const ns::Notification& n) {
    log("favoriteDialogClose");
    if (mFavoriteDialog) mFavoriteDialog->closeFavoriteDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
    if (n.name == kFavoriteDialogSavePost && mFavoriteDialog) {
        // After a save the favourite added last comes into force: index 7 makes mFavorite 7 and
        // keeps the tone setting. A negative index means that none was added, and both values
        // return to 0.
        mFavorite = mFavoriteDialog->getLastAddIndex();
        if (mFavorite < 0) mFavorite = mToneCurve = 0;
    } else {
        // Cancelling also drops a favourite that was in force before the dialog opened.
        mFavorite = mToneCurve = 0;
    }
    // The modal run is stopped last, after the choice has been stored for
    // favoriteSettingChangeToDialog to pick up.
    ui::Application::sharedApplication().stopModalWithCode(0);
}
