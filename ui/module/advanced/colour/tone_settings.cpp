// The saved tone settings of the advanced tab: the pop-up built from "Tone.xml" (read afresh each
// time: the tone-setting dialog rewrites it), choosing and applying a setting, the modal dialog,
// the reset, and comparing a favourite with the setting it names.
#include <optional>

#include "platform/cf/plist.h"
#include "platform/ui/application.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/advanced/colour/colour_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/core/settings_files.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/tone_setting.h"
#include "ui/module/settings/tone_setting_dialog.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/popup_widget.h"

using namespace uim::adv::colour;

// ---- the settings folder

std::string ZEZ1800_ExtendMode::settingFilePathOf(const char* fileName) const {
    // An unset folder and an empty one are treated alike: the result is an empty path, which
    // readSettingEntries takes as nothing to read.
    std::string folder = mSettingFilePath.value_or("");
    if (folder.empty()) return {};
    // A folder without its separator would name a sibling file.
    if (folder.back() != '/') folder += '/';
    return uim::settingsFilePath(folder, fileName);
}

// A missing folder, an unreadable file and a root that is not an array all give an empty list, so
// callers cannot tell them from a file without entries. Elements that are not dictionaries are
// skipped and the rest keep their order.
std::vector<cf::Dictionary> ZEZ1800_ExtendMode::readSettingEntries(const char* fileName, int keptDepth) const {
    std::vector<cf::Dictionary> entries;
    const std::string path = settingFilePathOf(fileName);
    if (path.empty()) return entries;
    const std::optional<cf::Value> root = cf::readPlistFile(path, nullptr, keptDepth);
    if (!root) return entries;
    const cf::Array array = root->array();
    if (!array) return entries;
    for (const cf::Value& v : array)
        if (cf::Dictionary d = v.dictionary()) entries.push_back(d);
    return entries;
}

namespace {

// The first entry of "Tone.xml" with the index.
std::optional<ZEZ1800_ToneSetting> findToneSetting(const std::vector<cf::Dictionary>& entries, std::int32_t index) {
    // Indexes need not be unique in the file. The first match wins, so a later entry with the same
    // index is still listed in the pop-up but is not the one applied or compared.
    for (const cf::Dictionary& d : entries) {
        ZEZ1800_ToneSetting setting(d);
        if (setting.getIndex() == index) return setting;
    }
    return std::nullopt;
}

}  // namespace

// ---- the pop-up

std::vector<std::string> ZEZ1800_ExtendMode::getDefaultToneCurveName() const {
    return {uiText(kToneCustom), uiText(kAddDelete)};
}

// Builds the list for colour mode m and selects nothing; setValueToneCurzePopupBT does that and
// has to run after it. The first item and "Add/Delete" are there in each mode, and mode 6 has no
// saved settings between them.
void ZEZ1800_ExtendMode::setMenuItem_ToneCurvePopupBT(std::int32_t m) {
    log("setMenuItem_ToneCurvePopupBT:" + std::to_string(m));
    if (!mToneCurvePopup) return;
    mToneCurvePopup->removeAllPopupItems();
    mToneCurvePopup->addPopupItemWithTitle(uiText(kToneCustom), kItemCustom);
    if (m != 6) {
        for (const cf::Dictionary& d : readSettingEntries(kToneFile)) {
            const ZEZ1800_ToneSetting setting(d);
            // Settings of mode 0 and those of the other modes are kept apart, but the others are
            // not told from each other. With m = 3 a setting saved in mode 1 is listed and one
            // saved in mode 0 is not; with m = 0 it is the reverse.
            if ((m == 0) != (setting.getColorMode() == 0)) continue;
            mToneCurvePopup->addPopupItemWithTitle(setting.getName().value_or(""), setting.getIndex());
        }
    }
    mToneCurvePopup->addSeparatorItem();
    mToneCurvePopup->addPopupItemWithTitle(uiText(kAddDelete), kItemAddDelete);
}

void ZEZ1800_ExtendMode::setValueToneCurzePopupBT(std::int32_t m) {
    if (!mToneCurvePopup) return;
    // Relies on the list built for the same mode. If 2001 was in force and the new mode does not
    // list it, the number drops to 0 here, while the values in the crops are not touched.
    if (m == 6 || !mToneCurvePopup->isExistAtRepresentedNumber(mToneCurve)) mToneCurve = 0;
    mToneCurvePopup->selectAtRepresentedNumber(mToneCurve);
}

// ---- choosing

namespace {

template <class F>
void forEachCropToChange(uim::CropList& crops, ZEZ1800_CropInfo* templ, F&& f) {
    // Without crops the template takes the change. Once there are crops, only selected ones do,
    // from last to first; with none selected nothing changes, and the template is left alone too.
    if (crops.empty()) {
        if (templ) f(*templ);
        return;
    }
    for (auto it = crops.rbegin(); it != crops.rend(); ++it)
        if ((*it)->isSelected()) f(**it);
}

}  // namespace

void ZEZ1800_ExtendMode::toneSettingChange(const ns::Notification&) {
    log("toneSettingChange");
    if (!mToneCurvePopup) return;
    const std::int32_t n = mToneCurvePopup->getRepresentedNumber();
    // Going to the custom item drops the numbers of the favourite and the setting but keeps the
    // crops' values, so the user goes on from the picture as it is. toneSettingReset is the way
    // back to the default values.
    if (n == kItemCustom) {
        mFavorite = 0;
        mToneCurve = 0;
        setValueOfSelectedCrop(0);
        return;
    }
    if (n == kItemAddDelete) {
        toneSettingChangeToDialog();
        return;
    }
    // The entry is looked up in the file again, not in what the pop-up was built from, so it may
    // be gone by now. The crops then get a null setting and keep their values.
    const std::optional<ZEZ1800_ToneSetting> setting = findToneSetting(readSettingEntries(kToneFile), n);
    forEachCropToChange(mCropList, mTemplateCrop.get(),
                        [&](ZEZ1800_CropInfo& crop) { updateCropByToneSetting(setting ? &*setting : nullptr, crop); });
    // Choosing the setting already in force writes its values into the crops again, which undoes
    // changes made by hand, but does not cost the favourite its place.
    if (n != mToneCurve) {
        mFavorite = 0;
        mToneCurve = n;
    }
    setValueOfSelectedCrop(0);
    updateImageAfterChange();
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}

void ZEZ1800_ExtendMode::updateCropByToneSetting(const ZEZ1800_ToneSetting* setting, ZEZ1800_CropInfo& crop) {
    if (!setting) return;
    crop.setColorBalance(setting->getColorBalance());
    // Each of the three tools goes back to channel 0 together with its new values, so a channel
    // picked while working on the old values does not stay selected.
    crop.setToneBC_Channel(0);
    crop.setToneBC(setting->getToneBC());
    crop.setHistogram_Channel(0);
    crop.setHistogram(setting->getHistogram());
    crop.setToneCurve_Channel(0);
    crop.setToneCurve(setting->getToneCurve());
    crop.setThreshold(setting->getThreshold());
}

// ---- the dialog

void ZEZ1800_ExtendMode::toneSettingChangeToDialog() {
    log("toneSettingChangeToDialog");
    if (mToneSettingDialog) return;  // its modal run is in progress
    // 1.
    const std::int32_t m = currentColorMode();
    std::string folder = settingFilePathOf("");
    // The dialog gets plain pointers to the crop list, the template and the scanner record, so
    // these have to stay alive until its modal run is over.
    mToneSettingDialog = ZEZ1800_ToneSettingDialog::initWithCropList(&mCropList, mTemplateCrop.get(), folder,
                                                                     getDefaultToneCurveName(), mScannerInfo.get());
    // The local pointer keeps the dialog alive to the end of this method, whatever happens to the
    // member during the modal run.
    const std::shared_ptr<ZEZ1800_ToneSettingDialog> dialog = mToneSettingDialog;
    // 2.
    dialog->setShowSaveMsg(mToneSettingMsg, isThumbnailMode());
    dialog->setColorMode(m);
    dialog->createToneSetDialog();
    dialog->setInitSetting();
    // 3.
    for (const char* name : {kToneSetDialogSavePost, kToneSetDialogCancelPost})
        registObserver(
            dialog.get(), [this](const ns::Notification& n) { toneSettingDialogClose(n); }, name);
    // 4.
    showModalDialog();
    dialog->showToneSetDialog();
    // Blocks here until toneSettingDialogClose, called through the observers above, stops the run.
    // The steps below therefore already see the number chosen in the dialog.
    if (dialog->getWindow()) ui::Application::sharedApplication().runModalForWindow(dialog->getWindow());
    // 5.
    removeObserver(dialog.get(), kToneSetDialogSavePost);
    removeObserver(dialog.get(), kToneSetDialogCancelPost);
    // The choice about the save message is handed to the dialog before the run and fetched back
    // here, before the dialog is let go, so it carries over to the next opening.
    mToneSettingMsg = dialog->getShowSaveMsg();
    mToneSettingDialog.reset();
    // 6.
    setMenuItem_ToneCurvePopupBT(m);
    setValueOfSelectedCrop(0);
}

// Serves both save and cancel, and runs while toneSettingChangeToDialog is still waiting in the
// modal loop. The member is still set at this point, which is needed to read the added index.
void ZEZ1800_ExtendMode::toneSettingDialogClose(const ns::Notification& n) {
    log("toneSettingDialogClose");
    if (mToneSettingDialog) mToneSettingDialog->closeToneSetDialog();
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
    // Stays 0 on cancel. On save it is the index added last, with a negative one raised to 0: 2003
    // puts that setting in force, while -1 ends at the custom item just as cancelling does.
    std::int32_t chosen = 0;
    if (n.name == kToneSetDialogSavePost && mToneSettingDialog)
        chosen = std::max(0, mToneSettingDialog->getLastAddIndex());
    if (chosen != mToneCurve) {
        mFavorite = 0;
        mToneCurve = chosen;
    }
    // Comes last because it ends the modal loop: the waiting method then goes on with the numbers
    // set above.
    ui::Application::sharedApplication().stopModalWithCode(0);
}

// ---- the reset

void ZEZ1800_ExtendMode::toneSettingReset(const ns::Notification&) {
    log("toneSettingReset");
    // 1.
    if (mToolMode == 3 && mHistogramDialog && mHistogramDialog->isVisible()) {
        // While the histogram dialog is visible, its picking tool is stopped before the crops are
        // reset, so it does not go on working on values that are being replaced.
        mHistogramDialog->spoitToolStop();
        mToolMode = 0;
    }
    // 2.
    forEachCropToChange(mCropList, mTemplateCrop.get(),
                        [this](ZEZ1800_CropInfo& crop) { updateCropByResetToneSetting(crop, true); });
    // 3.
    if (mToneCurvePopup) mToneCurvePopup->selectAtRepresentedNumber(kItemCustom);
    mFavorite = 0;
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    updateImageAfterChange();
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}

// Adds the dialogs to what the base class does for the crop. toneSettingReset calls this for each
// crop it changes, so with three selected crops the dialogs are reset three times.
void ZEZ1800_ExtendMode::updateCropByResetToneSetting(ZEZ1800_CropInfo& crop, bool threshold) {
    ZEZ1800_BaseScanMode::updateCropByResetToneSetting(crop, threshold);
    resetChanelImageDialogs();
}

// ---- a favourite against its tone setting

bool ZEZ1800_ExtendMode::compareFavoriteToneWithTone(const ZEZ1800_FavoriteSetting& f) const {
    // A number without an entry in "Tone.xml" counts as no match, so a favourite whose setting was
    // deleted does not bring that number into force.
    const std::optional<ZEZ1800_ToneSetting> tone =
        findToneSetting(readSettingEntries(kToneFile), f.getToneSettingNo());
    if (!tone || tone->getColorMode() != f.getColorMode()) return false;
    const std::int32_t m = tone->getColorMode();
    // In mode 0 the threshold alone decides; differences in the other tone values are ignored. In
    // the other modes it is the threshold that is left out.
    if (m == 0) return tone->getThreshold() == f.getThreshold();
    if (!(tone->getToneBC() == f.getToneBC()) || !(tone->getHistogram() == f.getHistogram()) ||
        !(tone->getToneCurve() == f.getToneCurve()))
        return false;
    // Colour balance counts only in modes 3 to 5. Two settings of mode 1 that differ in nothing
    // but their balance are still a match.
    if (m >= 3 && m <= 5 && !(tone->getColorBalance() == f.getColorBalance())) return false;
    return true;
}
