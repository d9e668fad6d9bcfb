/*
 * Sorts the saved settings into three groups when the dialog is constructed and lets the base list
 * dialog work on the group that the image source selects. The base's calls for rows, names,
 * adding, overwriting and removing go through current(), which is null when the source belongs to
 * no group. A new or overwritten entry is filled from the focus crop, the preferences and the
 * states handed over by the setters, so the setters have to run before the entry is made. Changes
 * stay in memory until fileElements() hands the groups and the ungrouped elements back for
 * writing.
 */
#include "ui/module/settings/favorite_dialog.h"

#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/views/advanced/adv_fields.h"

namespace {

// Holds what sets this list apart from others built on the same base: file name, size limit, text
// keys and notification names. The base constructor takes them by value, before the file is read.
namedlist::ListTraits favoriteTraits() {
    namedlist::ListTraits t;
    t.fileName = "Favorite.xml";
    // groupCount() reports the shown group alone, so ten platen entries fill the platen list while
    // a film group still has room. The constructor does not cut a longer group from the file down
    // to this number.
    t.limit = 10;
    t.captionKey = "FAV_CAPTION";
    t.listTitleKey = "FAV_SETLIST";
    t.nameTipKey = "TT_FAV_SETTINGNAME_EDIT";
    t.listTipKey = "TT_FAV_FAVORITE_LIST";
    t.addTipKey = "TT_FAV_ADD_BTN";
    t.deleteTipKey = "TT_FAV_DELETE_BTN";
    t.saveTipKey = "TT_FAV_SAVE_BTN";
    t.addPost = kFavoriteAddPost;
    t.deletePost = kFavoriteDeletePost;
    t.savePost = kFavoriteSavePost;
    t.cancelPost = kFavoriteCancelPost;
    // These two tell the outcome of the dialog rather than a button press: a save that fails does
    // not post the first one and leaves the dialog open.
    t.savedPost = kFavoriteDialogSavePost;
    t.cancelledPost = kFavoriteDialogCancelPost;
    return t;
}

}  // namespace

std::shared_ptr<ZEZ1800_FavoriteDialog> ZEZ1800_FavoriteDialog::initWithCropList(
    const namedlist::CropList* cropList, const ZEZ1800_CropInfo* templateCrop,
    const ZEZ1800_PreferenceInfo* preferenceInfo, const std::string& settingFilePath,
    std::vector<std::string> defaultNames, const ZEZ1800_UIScannerInfo* scannerInfo) {
    // The pointers are passed on as they are, so the objects behind them must outlive the dialog;
    // the preferences, for one, are read again at each add or overwrite.
    return std::make_shared<ZEZ1800_FavoriteDialog>(cropList, templateCrop, preferenceInfo, settingFilePath,
                                                    std::move(defaultNames), scannerInfo);
}

ZEZ1800_FavoriteDialog::ZEZ1800_FavoriteDialog(const namedlist::CropList* cropList,
                                               const ZEZ1800_CropInfo* templateCrop,
                                               const ZEZ1800_PreferenceInfo* preferenceInfo,
                                               const std::string& settingFilePath,
                                               std::vector<std::string> defaultNames,
                                               const ZEZ1800_UIScannerInfo* scannerInfo)
    : ListDialog(favoriteTraits(), cropList, templateCrop, std::move(defaultNames), scannerInfo),
      mPreferenceInfo(preferenceInfo) {
    // All groups are loaded whatever source is shown later, because a save rewrites the whole file
    // and must put back the groups the user never looked at.
    for (const cf::Value& element : loadFile(settingFilePath)) {
        const cf::Dictionary dict = element.dictionary();
        // A plain string or other non-dictionary element gives a null dictionary and so -1,
        // without an entry being built from it. Codes 0, 3 and 4 land in groups 0, 1 and 2; code 5
        // goes to mKept.
        const int g = dict ? groupOf(ZEZ1800_FavoriteSetting(dict).getImageSource()) : -1;
        if (g < 0)
            mKept.push_back(element);
        else
            mGroups[g].emplace_back(dict);
    }
}

// Two codes share each film group: 1 and 3 give 1, 2 and 4 give 2. A result of -1 has to be tested
// before it is used as an index into mGroups.
int ZEZ1800_FavoriteDialog::groupOf(std::int32_t imageSource) {
    switch (imageSource) {
    case 0: return 0;
    case 1:
    case 3: return 1;
    case 2:
    case 4: return 2;
    default: return -1;
    }
}

// Looked up anew at each call, so a changed image source takes effect at once. Callers test for
// null first.
std::vector<ZEZ1800_FavoriteSetting>* ZEZ1800_FavoriteDialog::current() {
    const int g = groupOf(mImageSource);
    return g < 0 ? nullptr : &mGroups[g];
}
const std::vector<ZEZ1800_FavoriteSetting>* ZEZ1800_FavoriteDialog::current() const {
    const int g = groupOf(mImageSource);
    return g < 0 ? nullptr : &mGroups[g];
}

// The number is replaced in any case, the name only when one is given. With number 0, fill()
// writes neither of them.
void ZEZ1800_FavoriteDialog::setToneSetting(std::int32_t number, const std::optional<std::string>& name) {
    mToneSettingNo = number;
    if (name) mToneSettingName = name;
}

// The last line switches on the writing of the message flags for later entries, and nothing here
// switches it off again. The flag for the save note is not among the arguments; fill() takes it
// from the base's mShowSaveMsg.
void ZEZ1800_FavoriteDialog::setMessageState_BookCorrect(bool bookCorrect, bool clearThumbnail, bool scan100MBOver,
                                                         bool scan48or16Bit, bool saveToneSetting, bool changeTab) {
    mMsg_BookCorrect = bookCorrect;
    mMsg_ClearThumbnail = clearThumbnail;
    mMsg_100MBOverScan = scan100MBOver;
    mMsg_48or16BitScan = scan48or16Bit;
    mMsg_SaveToneSetting = saveToneSetting;
    mMsg_ChangeTab = changeTab;
    mSaveMessageState = true;
}

void ZEZ1800_FavoriteDialog::setOutputSizeName(const std::optional<std::string>& name, const OutputSizeTriple& width,
                                               const OutputSizeTriple& height, bool rotated) {
    // Without a name nothing changes, not even the sizes, so an overwritten entry keeps the output
    // size it already had.
    if (!name) return;
    mOutputSizeName = *name;
    mOutputSizeWidth = width;
    mOutputSizeHeight = height;
    mOutputSizeRotated = rotated;
    mSaveOutputSizeName = true;
}

void ZEZ1800_FavoriteDialog::createFavoriteDialog() {
    createDialog(std::make_unique<ZEZ1800_UI_FAV_SetNameTextF>(),
                 std::make_unique<ZEZ1800_UI_FAV_SetListView>(220, 63, 210, 183));
}

// Gives the dialog a window type of its own, by which getWindow() can be told apart from the
// windows of other lists.
std::shared_ptr<namedlist::ClosingWindow> ZEZ1800_FavoriteDialog::makeWindow(const ui::Rect& content) const {
    return std::make_shared<ZEZ1800_FavoriteDlgWindow>(content, ui::TitledWindowMask, ui::BackingStoreBuffered, false);
}

int ZEZ1800_FavoriteDialog::groupCount() const {
    const auto* list = current();
    return list ? static_cast<int>(list->size()) : 0;
}

std::string ZEZ1800_FavoriteDialog::nameAt(int row) const {
    const auto* list = current();
    // Row -1, meaning no selection, ends here too. An entry without a name also reads as an empty
    // string, so the result alone does not tell a missing row from a nameless one.
    if (!list || row < 0 || row >= static_cast<int>(list->size())) return {};
    return (*list)[static_cast<std::size_t>(row)].getName().value_or("");
}

std::int32_t ZEZ1800_FavoriteDialog::indexAt(int row) const {
    const auto* list = current();
    if (!list || row < 0 || row >= static_cast<int>(list->size())) return -1;
    return (*list)[static_cast<std::size_t>(row)].getIndex();
}

// Searches all three groups, not just the shown one, since the index identifies an entry across
// the whole list. With 120000500 in the platen group and 120000501 in a film group, both count as
// taken.
bool ZEZ1800_FavoriteDialog::indexTaken(std::int32_t index) const {
    for (const auto& list : mGroups)
        for (const auto& e : list)
            if (e.getIndex() == index) return true;
    return false;
}

// Adds at the end of the shown group. That group comes from mImageSource, but after the next load
// the entry is sorted by the image source fill() copied from the crop, so both must belong to the
// same group for it to reappear in this list.
void ZEZ1800_FavoriteDialog::appendNew(std::int32_t index, const std::string& name) {
    auto* list = current();
    if (!list) return;
    ZEZ1800_FavoriteSetting entry(index, name);
    fill(entry);
    list->push_back(std::move(entry));
}

void ZEZ1800_FavoriteDialog::overwrite(int row, const std::string& name) {
    auto* list = current();
    if (!list || row < 0 || row >= static_cast<int>(list->size())) return;
    ZEZ1800_FavoriteSetting& entry = (*list)[static_cast<std::size_t>(row)];
    // Passing the entry's own index back keeps its identity, so a stored selection still finds it
    // under the new name. The place in the list stays as well.
    entry.setValue(entry.getIndex(), name);
    // Works on the old entry instead of a fresh one: what fill() skips, such as a tone setting
    // that was not handed over, survives the overwrite.
    fill(entry);
}

void ZEZ1800_FavoriteDialog::removeAt(int row) {
    auto* list = current();
    if (!list || row < 0 || row >= static_cast<int>(list->size())) return;
    // Later rows move up by one, so row numbers taken before this call no longer fit.
    list->erase(list->begin() + row);
}

// Entries read as P1 (0), N1 (1), P2 (0) come out as P1, P2, N1: order is kept within a group, not
// across groups. The ungrouped elements follow last.
std::vector<cf::Value> ZEZ1800_FavoriteDialog::fileElements() const {
    std::vector<cf::Value> out;
    for (const auto& list : mGroups)
        for (const auto& e : list) out.emplace_back(e.getDictionary());
    out.insert(out.end(), mKept.begin(), mKept.end());
    return out;
}

// Brings an entry up to date in place. Some parts are written every time, others only if they were
// handed over, which matters for overwrite().
void ZEZ1800_FavoriteDialog::fill(ZEZ1800_FavoriteSetting& entry) const {
    entry.setToneBC_OpenState(mToneBC_OpenState);
    entry.setDialogState(mDialogState);
    // 0 stands for no tone setting. An entry saved earlier with number 12 then keeps its 12 and
    // its name.
    if (mToneSettingNo != 0) {
        entry.setToneSettingNo(mToneSettingNo);
        entry.setToneSettingName(mToneSettingName);
    }
    // The crop's values come before the preferences: the colour setting is the one of the entry's
    // colour mode.
    if (const ZEZ1800_CropInfo* crop = focusCrop()) setDataFromCropToFavorite(entry, *crop);
    setDataFromPreferenceToFavorite(entry);
    entry.setExposureOpen(mExposureOpen);
    entry.setScanSettingOpen(mScanSettingOpen);
    entry.setHighQualityMode(mHighQualityMode);
    entry.setCalibrationOpen(mCalibrationOpen);
    if (mSaveMessageState) {
        entry.setShowBookCorrectMessage(mMsg_BookCorrect);
        entry.setShowClearThumbnailMessage(mMsg_ClearThumbnail);
        entry.setShow100MBOverScanMessage(mMsg_100MBOverScan);
        entry.setShow48or16BitScanMessage(mMsg_48or16BitScan);
        // Taken at the moment of the add, so a note the user has just switched off is stored as
        // off.
        entry.setShowSaveFavoriteMessage(mShowSaveMsg);
        entry.setShowSaveToneSettingMessage(mMsg_SaveToneSetting);
        entry.setShowChangeTabMessage(mMsg_ChangeTab);
    }
    if (mSaveOutputSizeName) {
        entry.setOutputSizeName(mOutputSizeName);
        entry.setOutputSizeWidth(mOutputSizeWidth);
        entry.setOutputSizeHeight(mOutputSizeHeight);
        entry.setOutputSizeRotated(mOutputSizeRotated);
    }
}

// Copies the crop's scan values one by one; a value added to both classes needs a line here to
// reach the file.
void ZEZ1800_FavoriteDialog::setDataFromCropToFavorite(ZEZ1800_FavoriteSetting& e, const ZEZ1800_CropInfo& c) const {
    e.setImageSource(c.getImageSource());
    e.setPaperSize(c.getPaperSize());
    e.setUnit(c.getUnit());
    e.setColorMode(c.getColorMode());
    e.setResolution(c.getResolution());
    e.setOutputSize(c.getOutputSize());
    e.setAutoTone(c.getAutoTone());
    e.setColorAdjust(c.getColorAdjust());
    e.setCopyGamma(c.getCopyGamma());
    e.setUnsharpMask(c.getUnsharpMask());
    e.setDescreen(c.getDescreen());
    e.setReduceDust(c.getReduceDust());
    e.setReduceDustFAU(c.getReduceDustFAU());
    e.setRemoveDust(c.getRemoveDust());
    e.setFadingCorrect(c.getFadingCorrect());
    e.setGrainCorrect(c.getGrainCorrect());
    e.setLightCorrect(c.getBackLightCorrect());
    e.setBookCorrect(c.getBookCorrect());
    e.setAutoDocCorrect(c.getAutoDocCorrect());
    e.setExposure(c.isExposure());
    e.setExposureValue(c.getExposureValue());
    e.setApplyToneValueToAll(c.isApplyToneValueToAll());
    e.setExposureOfApplyToneValueToAll(c.isExposureOfApplyToneValueToAll());
    e.setExposureValueOfApplyToneValueToAll(c.getExposureValueOfApplyToneValueToAll());
    // Hands over a plain pointer, null when there is no base crop.
    e.setBaseCropOfApplyToneValueToAll(c.getBaseCropOfApplyToneValueToAll().get());
    e.setColorBalance(c.getColorBalance());
    e.setToneBC(c.getToneBC());
    e.setHistogram(c.getHistogram());
    e.setToneCurve(c.getToneCurve());
    e.setThreshold(c.getThreshold());
    e.setBaseCropOfDataPersistence(c.getBaseCropOfDataPersistence().get());
}

void ZEZ1800_FavoriteDialog::setDataFromPreferenceToFavorite(ZEZ1800_FavoriteSetting& e) const {
    const ZEZ1800_PreferenceInfo* p = mPreferenceInfo;
    // Without preferences the entry keeps the values it has, defaults or those of the overwritten
    // one.
    if (!p) return;
    e.setPrevStart(p->getPrevStart());
    e.setCropAfterPrev(p->getCropAfterPrev());
    e.setPlatenThumbnailSize(p->getPlatenThumbnailSize());
    e.setFilmThumbnailSize(p->getFilmThumbnailSize());
    e.setColorModeWhenUIOff(p->getColorModeWhenUIOff());
    e.setTextOcrWhenUIOff(p->getTextOcrWhenUIOff());
    e.setSmallThumbanilWhenUIOff(p->getSmallThumbanilWhenUIOff());
    e.setBitEnabled(p->getBitEnabled());
    e.setEnableLargeScan(p->getEnableLargeScan());
    e.setAutoExit(p->getAutoExit());
    e.setIndexLayout(p->getIndexLayout());
    e.setADFOutput(p->getADFOutput());
    e.setADF_HighSpeed(p->getADF_HighSpeed());
    e.setADF_OrderRejection(p->getADF_OrderRejection());
    e.setAutoMode_ADFSize(p->getAutoMode_ADFSize());
    e.setAutoMode_ADFSize_TwoSide(p->getAutoMode_ADFSize_TwoSide());
    // Reads the colour mode back from the entry, not from the crop. With mode 1 and a preference
    // of 2 for that mode, 2 is stored; without a focus crop the mode already in the entry decides.
    e.setColorSetting(p->getColorSetting(e.getColorMode()));
    for (std::int32_t source = 0; source < 3; ++source) {
        e.setInputPf_Name(source, p->getInputPf_Name(source));
        e.setInputPf_FilePath(source, p->getInputPf_FilePath(source));
    }
    e.setOutputPf_Name(p->getOutputPf_Name());
    e.setOutputPf_FilePath(p->getOutputPf_FilePath());
    e.setMonitor(p->getMonitor());
    e.setAlwaysAutoTone(p->getAlwaysAutoTone());
    e.setMonitorGamma(p->getMonitorGamma());
    e.setLampTime(p->getLampTime());
    e.setQuietMode(p->getQuietMode());
    e.setTempPath(p->getTempPath());
    e.setSound(p->getSound());
    e.setSoundPath(p->getSoundPath());
    e.setCalibrationEveryScan(p->getCalibrationEveryScan());
}
