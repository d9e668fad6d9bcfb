// The list of saved favourites, "Favorite.xml": the advanced mode's whole setting under a name,
// per image-source group (platen, negative film, positive film).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/output_size.h"
#include "ui/module/settings/list_dialog.h"

class ZEZ1800_PreferenceInfo;

// Adds nothing to its base, whose closing flag makes it drop clicks; it exists as a distinct type
// for this dialog.
class ZEZ1800_FavoriteDlgWindow : public namedlist::ClosingWindow {
public:
    using ClosingWindow::ClosingWindow;
};

// The first four names go to the base as the posts of the buttons, the last two as the posts of
// the outcome.
inline constexpr const char* kFavoriteAddPost = "FavoriteAddPost";
inline constexpr const char* kFavoriteDeletePost = "FavoriteDeletePost";
inline constexpr const char* kFavoriteSavePost = "FavoriteSavePost";
inline constexpr const char* kFavoriteCancelPost = "FavoriteCancelPost";
inline constexpr const char* kFavoriteDialogSavePost = "FavoriteDialogSavePost";
inline constexpr const char* kFavoriteDialogCancelPost = "FavoriteDialogCancelPost";

// Supplies the data for the base's list: the base runs fields, buttons and messages and reaches
// the entries by row through the protected overrides. The expected order is construction, setters,
// createFavoriteDialog(), then showFavoriteDialog(). Values from the setters are copied into an
// entry when it is added or overwritten, so setting them later does not change entries already in
// the list.
class ZEZ1800_FavoriteDialog : public namedlist::ListDialog {
public:
    // initWithCropList:TemplateCrop:PreferenceInfo:SettingFilePath:DefaultNames:ScannerInfo:. The
    // crops, template crop, preferences and scanner information are not owned; the file is read.
    static std::shared_ptr<ZEZ1800_FavoriteDialog> initWithCropList(const namedlist::CropList* cropList,
                                                                    const ZEZ1800_CropInfo* templateCrop,
                                                                    const ZEZ1800_PreferenceInfo* preferenceInfo,
                                                                    const std::string& settingFilePath,
                                                                    std::vector<std::string> defaultNames,
                                                                    const ZEZ1800_UIScannerInfo* scannerInfo);
    // Public because std::make_shared in initWithCropList() has to reach it.
    ZEZ1800_FavoriteDialog(const namedlist::CropList* cropList, const ZEZ1800_CropInfo* templateCrop,
                           const ZEZ1800_PreferenceInfo* preferenceInfo, const std::string& settingFilePath,
                           std::vector<std::string> defaultNames, const ZEZ1800_UIScannerInfo* scannerInfo);

    // Chooses the group to show and add to. Set it before createFavoriteDialog(), so that the list
    // is built from the right group.
    void setImageSource(std::int32_t code) { mImageSource = code; }
    // Number 0 means none; a missing name leaves the one set before.
    void setToneSetting(std::int32_t number, const std::optional<std::string>& name);
    void setToneBC_OpenState(bool open) { mToneBC_OpenState = open; }
    void setExposureOpen(bool open) { mExposureOpen = open; }
    void setScanSettingOpen(bool open) { mScanSettingOpen = open; }
    void setHighQualityMode(bool on) { mHighQualityMode = on; }
    void setCalibrationOpen(bool open) { mCalibrationOpen = open; }
    // Written to each added or overwritten entry, even if this was never called; the state is then
    // the null dictionary.
    void setDialogState(const cf::Dictionary& state) { mDialogState = state; }
    // Once called, later entries get these flags. Without the call an overwritten entry keeps its
    // own.
    void setMessageState_BookCorrect(bool bookCorrect, bool clearThumbnail, bool scan100MBOver, bool scan48or16Bit,
                                     bool saveToneSetting, bool changeTab);
    // Ignored as a whole when the name is missing.
    void setOutputSizeName(const std::optional<std::string>& name, const OutputSizeTriple& width,
                           const OutputSizeTriple& height, bool rotated);

    void createFavoriteDialog();
    void showFavoriteDialog() { showDialog(); }
    void closeFavoriteDialog() { closeDialog(); }

    // The group of an image-source code: 0 platen, 1 negative film, 2 positive film, -1 none.
    static int groupOf(std::int32_t imageSource);
    // g must be 0 to 2; the -1 of groupOf() is not a valid argument.
    const std::vector<ZEZ1800_FavoriteSetting>& group(int g) const { return mGroups[g]; }

protected:
    std::shared_ptr<namedlist::ClosingWindow> makeWindow(const ui::Rect& content) const override;
    // False for a code such as 7: the list is then empty and adding has no effect.
    bool hasGroup() const override { return groupOf(mImageSource) >= 0; }
    int groupCount() const override;
    std::string nameAt(int row) const override;
    std::int32_t indexAt(int row) const override;
    // Covers all three groups, unlike the row methods around it.
    bool indexTaken(std::int32_t index) const override;
    void appendNew(std::int32_t index, const std::string& name) override;
    void overwrite(int row, const std::string& name) override;
    void removeAt(int row) override;
    std::vector<cf::Value> fileElements() const override;

private:
    // Null when the image source has no group.
    std::vector<ZEZ1800_FavoriteSetting>* current();
    const std::vector<ZEZ1800_FavoriteSetting>* current() const;
    // Const for the dialog, while the entry passed in is changed.
    void fill(ZEZ1800_FavoriteSetting& entry) const;
    void setDataFromCropToFavorite(ZEZ1800_FavoriteSetting& entry, const ZEZ1800_CropInfo& crop) const;
    void setDataFromPreferenceToFavorite(ZEZ1800_FavoriteSetting& entry) const;

    // arrayPlaten, arrayNega, arrayPosi.
    std::vector<ZEZ1800_FavoriteSetting> mGroups[3];
    // Elements of no group (other image-source codes, or not entries at all): kept untouched and
    // written after the three groups.
    std::vector<cf::Value> mKept;
    // Not owned and may be null, in which case no preference values are copied.
    const ZEZ1800_PreferenceInfo* mPreferenceInfo;
    // Starts at 0, so the platen group is shown if no source is set.
    std::int32_t mImageSource = 0;
    std::int32_t mToneSettingNo = 0;
    std::optional<std::string> mToneSettingName;
    bool mToneBC_OpenState = true;
    bool mExposureOpen = false, mScanSettingOpen = false, mHighQualityMode = false, mCalibrationOpen = false;
    cf::Dictionary mDialogState = cf::Dictionary::null();
    // Until this is set, the flags below are not written to entries and their true defaults have
    // no effect.
    bool mSaveMessageState = false;
    bool mMsg_BookCorrect = true, mMsg_ClearThumbnail = true, mMsg_100MBOverScan = true, mMsg_48or16BitScan = true,
         mMsg_SaveToneSetting = true, mMsg_ChangeTab = true;
    // Set together with the four values below, and only when a name was given.
    bool mSaveOutputSizeName = false;
    std::string mOutputSizeName;
    OutputSizeTriple mOutputSizeWidth, mOutputSizeHeight;
    bool mOutputSizeRotated = false;
};
