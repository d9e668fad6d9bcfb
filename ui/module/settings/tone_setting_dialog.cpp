/*
 * Keeps the saved tone settings in two lists, one for colour mode 0 and one for the other modes,
 * and lets the shared list dialog work on the one the current mode picks. Loading sorts the file's
 * elements into the lists, and adding or overwriting an entry copies the adjustments of one crop
 * into it. The row and name methods see only the current list, while the index check and the
 * written elements cover both. Elements that are no dictionaries are carried along and written
 * last.
 */
#include "ui/module/settings/tone_setting_dialog.h"

#include "ui/module/models/crop_info.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace {

// The limit of 20 meets the count from groupCount, which covers the current list only, so 20
// colour entries and a threshold entry fit in one file.
namedlist::ListTraits toneTraits(bool blackAndWhite) {
    namedlist::ListTraits t;
    t.fileName = "Tone.xml";
    t.limit = 20;
    t.captionKey = blackAndWhite ? "TONE_CAPTION_THRESHOLD" : "TONE_CAPTION";
    t.listTitleKey = blackAndWhite ? "TONE_SETLIST_THRESHOLD" : "TONE_SETLIST";
    t.tallTitleWhenWide = true;
    t.nameTipKey = blackAndWhite ? "TT_FAV_TONE_ADJ_SETTINGNAME_EDIT_BW" : "TT_FAV_TONE_ADJ_SETTINGNAME_EDIT";
    t.listTipKey = blackAndWhite ? "TT_FAV_TONE_ADJ_FAVORITE_LIST_BW" : "TT_FAV_TONE_ADJ_FAVORITE_LIST";
    t.addTipKey = blackAndWhite ? "TT_FAV_TONE_ADJ_ADD_BTN_BW" : "TT_FAV_TONE_ADJ_ADD_BTN";
    t.deleteTipKey = blackAndWhite ? "TT_FAV_TONE_ADJ_DELETE_BTN_BW" : "TT_FAV_TONE_ADJ_DELETE_BTN";
    t.saveTipKey = blackAndWhite ? "TT_FAV_TONE_ADJ_SAVE_BTN_BW" : "TT_FAV_TONE_ADJ_SAVE_BTN";
    t.addPost = kToneSetAddPost;
    t.deletePost = kToneSetDeletePost;
    t.savePost = kToneSetSavePost;
    t.cancelPost = kToneSetCancelPost;
    t.savedPost = kToneSetDialogSavePost;
    t.cancelledPost = kToneSetDialogCancelPost;
    return t;
}

}  // namespace

std::shared_ptr<ZEZ1800_ToneSettingDialog> ZEZ1800_ToneSettingDialog::initWithCropList(
    const namedlist::CropList* cropList, const ZEZ1800_CropInfo* templateCrop, const std::string& settingFilePath,
    std::vector<std::string> defaultNames, const ZEZ1800_UIScannerInfo* scannerInfo) {
    return std::make_shared<ZEZ1800_ToneSettingDialog>(cropList, templateCrop, settingFilePath, std::move(defaultNames),
                                                       scannerInfo);
}

ZEZ1800_ToneSettingDialog::ZEZ1800_ToneSettingDialog(const namedlist::CropList* cropList,
                                                     const ZEZ1800_CropInfo* templateCrop,
                                                     const std::string& settingFilePath,
                                                     std::vector<std::string> defaultNames,
                                                     const ZEZ1800_UIScannerInfo* scannerInfo)
    : ListDialog(toneTraits(false), cropList, templateCrop, std::move(defaultNames), scannerInfo) {
    for (const cf::Value& element : loadFile(settingFilePath)) {
        const cf::Dictionary dict = element.dictionary();
        if (!dict) {
            // A plain number, say, is held back here so that the next save doesn't drop it.
            mKept.push_back(element);
            continue;
        }
        ZEZ1800_ToneSetting entry(dict);
        // Modes 1 and 2 both go to list 1. The mode is still readable here, since std::move alone
        // changes nothing and push_back takes the entry afterwards.
        mLists[entry.getColorMode() == 0 ? 0 : 1].push_back(std::move(entry));
    }
}

void ZEZ1800_ToneSettingDialog::setColorMode(std::int32_t code) {
    mColorMode = code;
    // The traits are replaced whole, so no text of the earlier mode lingers; the lists stay as
    // loaded and only current() switches.
    traits() = toneTraits(code == 0);
}

void ZEZ1800_ToneSettingDialog::createToneSetDialog() {
    createDialog(std::make_unique<ZEZ1800_UI_TONE_SetNameTextF>(),
                 std::make_unique<ZEZ1800_UI_TONE_SetListView>(220, 63, 210, 183));
}

std::shared_ptr<namedlist::ClosingWindow> ZEZ1800_ToneSettingDialog::makeWindow(const ui::Rect& content) const {
    return std::make_shared<ZEZ1800_ToneSettingDlgWindow>(content, ui::TitledWindowMask, ui::BackingStoreBuffered,
                                                          false);
}

std::string ZEZ1800_ToneSettingDialog::nameAt(int row) const {
    const auto& l = current();
    if (row < 0 || row >= static_cast<int>(l.size())) return {};
    return l[static_cast<std::size_t>(row)].getName().value_or("");
}

std::int32_t ZEZ1800_ToneSettingDialog::indexAt(int row) const {
    const auto& l = current();
    if (row < 0 || row >= static_cast<int>(l.size())) return -1;
    return l[static_cast<std::size_t>(row)].getIndex();
}

// Searches both lists and not just the current one, so that a new index stays unique across the
// whole file.
bool ZEZ1800_ToneSettingDialog::indexTaken(std::int32_t index) const {
    for (const auto& l : mLists)
        for (const auto& e : l)
            if (e.getIndex() == index) return true;
    return false;
}

const ZEZ1800_CropInfo* ZEZ1800_ToneSettingDialog::snapshotCrop() const {
    const namedlist::CropList& list = crops();
    for (const auto& crop : list)
        if (crop && crop->isSelected()) return crop.get();
    // None selected: the crop the user works on, as the advanced mode falls back to.
    return focusCrop();
}

void ZEZ1800_ToneSettingDialog::takeAdjustments(ZEZ1800_ToneSetting& entry) const {
    const ZEZ1800_CropInfo* crop = snapshotCrop();
    // With no crop to read from, the entry keeps the values it already has.
    if (!crop) return;
    // One side only is copied: mode 0 takes the threshold and no colour values, any other mode the
    // four colour values and no threshold.
    if (mColorMode != 0) {
        entry.setColorBalance(crop->getColorBalance());
        entry.setToneBC(crop->getToneBC());
        entry.setHistogram(crop->getHistogram());
        entry.setToneCurve(crop->getToneCurve());
    } else {
        entry.setThreshold(crop->getThreshold());
    }
}

void ZEZ1800_ToneSettingDialog::appendNew(std::int32_t index, const std::string& name) {
    ZEZ1800_ToneSetting entry(index, name, mColorMode);
    takeAdjustments(entry);
    current().push_back(std::move(entry));
}

void ZEZ1800_ToneSettingDialog::overwrite(int row, const std::string& name) {
    auto& l = current();
    if (row < 0 || row >= static_cast<int>(l.size())) return;
    ZEZ1800_ToneSetting& entry = l[static_cast<std::size_t>(row)];
    // The entry keeps its index but takes the current mode: a mode 1 entry with index 4,
    // overwritten in mode 2, stays at index 4 and becomes mode 2.
    entry.setValue(entry.getIndex(), name, mColorMode);
    takeAdjustments(entry);
}

void ZEZ1800_ToneSettingDialog::removeAt(int row) {
    auto& l = current();
    if (row < 0 || row >= static_cast<int>(l.size())) return;
    l.erase(l.begin() + row);
}

std::vector<cf::Value> ZEZ1800_ToneSettingDialog::fileElements() const {
    std::vector<cf::Value> out;
    // A file holding c1 (mode 2), m1 (mode 0), c2 (mode 1) and 42 is written back as m1, c1, c2,
    // 42.
    for (const auto& l : mLists)
        for (const auto& e : l) out.emplace_back(e.getDictionary());
    out.insert(out.end(), mKept.begin(), mKept.end());
    return out;
}
