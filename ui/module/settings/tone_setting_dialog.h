// The list of saved tone settings, "Tone.xml": the colour adjustments (or, in black and white,
// the threshold) of the selected crops under a name, per list (black and white, colour).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/module/models/tone_setting.h"
#include "ui/module/settings/list_dialog.h"

class ZEZ1800_ToneSettingDlgWindow : public namedlist::ClosingWindow {
public:
    using ClosingWindow::ClosingWindow;
};

inline constexpr const char* kToneSetAddPost = "ToneSetAddPost";
inline constexpr const char* kToneSetDeletePost = "ToneSetDeletePost";
inline constexpr const char* kToneSetSavePost = "ToneSetSavePost";
inline constexpr const char* kToneSetCancelPost = "ToneSetCancelPost";
inline constexpr const char* kToneSetDialogSavePost = "ToneSetDialogSavePost";
inline constexpr const char* kToneSetDialogCancelPost = "ToneSetDialogCancelPost";

class ZEZ1800_ToneSettingDialog : public namedlist::ListDialog {
public:
    // initWithCropList:TemplateCrop:SettingFilePath:DefaultNames:ScannerInfo:.
    static std::shared_ptr<ZEZ1800_ToneSettingDialog> initWithCropList(const namedlist::CropList* cropList,
                                                                       const ZEZ1800_CropInfo* templateCrop,
                                                                       const std::string& settingFilePath,
                                                                       std::vector<std::string> defaultNames,
                                                                       const ZEZ1800_UIScannerInfo* scannerInfo);
    ZEZ1800_ToneSettingDialog(const namedlist::CropList* cropList, const ZEZ1800_CropInfo* templateCrop,
                              const std::string& settingFilePath, std::vector<std::string> defaultNames,
                              const ZEZ1800_UIScannerInfo* scannerInfo);

    // 0 (black and white) chooses the black-and-white list, its titles and tips; before create.
    void setColorMode(std::int32_t code);
    void createToneSetDialog();
    void showToneSetDialog() { showDialog(); }
    void closeToneSetDialog() { closeDialog(); }

    // arrayThreshold (0) and arrayColor (1).
    const std::vector<ZEZ1800_ToneSetting>& list(int l) const { return mLists[l]; }

protected:
    std::shared_ptr<namedlist::ClosingWindow> makeWindow(const ui::Rect& content) const override;
    bool hasGroup() const override { return true; }
    int groupCount() const override { return static_cast<int>(current().size()); }
    std::string nameAt(int row) const override;
    std::int32_t indexAt(int row) const override;
    bool indexTaken(std::int32_t index) const override;
    void appendNew(std::int32_t index, const std::string& name) override;
    void overwrite(int row, const std::string& name) override;
    void removeAt(int row) override;
    std::vector<cf::Value> fileElements() const override;

private:
    std::vector<ZEZ1800_ToneSetting>& current() { return mLists[mColorMode == 0 ? 0 : 1]; }
    const std::vector<ZEZ1800_ToneSetting>& current() const { return mLists[mColorMode == 0 ? 0 : 1]; }
    // getImageData: the selected crop nearest the start of the list; none selected, the focus
    // crop, else the template crop; no crops, the template crop.
    const ZEZ1800_CropInfo* snapshotCrop() const;
    void takeAdjustments(ZEZ1800_ToneSetting& entry) const;

    std::vector<ZEZ1800_ToneSetting> mLists[2];
    std::vector<cf::Value> mKept;  // elements that are no entries at all
    std::int32_t mColorMode = 1;
};
