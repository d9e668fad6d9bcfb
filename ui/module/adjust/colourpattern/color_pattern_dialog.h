// ZEZ1800_ColorPatternDialog: the basic mode's modal colour pattern picker. It shows the focused
// crop's image in 19 colour balances around the neutral one, lets the user pick one by a click or
// walk between them with six colour buttons, and answers the chosen balance; the basic mode applies
// it. The samples are made by the hue-and-saturation and resize plug-ins named in the plug-in
// dictionary or, without one, by the scan module through "ResizeBitmap" and "ExecuteHSL" posted
// with the user-interface module as object (the data source relays only those).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/ui/box.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/colourpattern/color_pattern_dlg_window.h"
#include "ui/module/adjust/colourpattern/color_pattern_info.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/views/icon_bezel_button.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"

namespace colourpattern {

// The texts and the entries of the plug-in dictionary.
inline constexpr const char* kClrPtnDlgCaption = "CLRPTN_DLG_CAPTION";
inline constexpr const char* kClrPtnTitleAdjustment = "CLRPTN_TITLE_ADJUSTMENT";
inline constexpr const char* kClrPtnTitleBalance = "CLRPTN_TITLE_BALANCE";
inline constexpr const char* kClrPtnLabelRed = "CLRPTN_LABEL_RED";
inline constexpr const char* kClrPtnLabelGreen = "CLRPTN_LABEL_GREEN";
inline constexpr const char* kClrPtnLabelBlue = "CLRPTN_LABEL_BLUE";
using progress_window::kCancelTitle;
inline constexpr const char* kPrefBtnOk = "PREF_BTN_OK";
inline constexpr const char* kPlugInHSL = "HSL";
inline constexpr const char* kPlugInZOOM = "ZOOM";

// The picker's window level.
inline constexpr int kPatternWindowLevel = 11;

// Loads one plug-in entry of the dictionary ("Plugin", "Factory", "Interface", "Type",
// "Parameter"); nullptr when it cannot be had.
using PlugInLoader = std::function<PlugInInfoPtr(const cf::Value& entry)>;
// The entry's bundle, when it lies in the installation's plug-in folder (the dictionary names code
// to run), loaded through the user interface's plug-in reader.
PlugInInfoPtr loadInstalledPlugIn(const cf::Value& entry);

}  // namespace colourpattern

class ZEZ1800_ColorPatternDialog : public ui::WindowDelegate {
public:
    // initWithCropInfo:scannerInfo:scanMode:, initWithThumbnailInfo:scannerInfo:scanMode:, init.
    static std::shared_ptr<ZEZ1800_ColorPatternDialog> initWithCropInfo(std::shared_ptr<ZEZ1800_CropInfo> crop,
                                                                        const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                        std::int32_t scanMode);
    static std::shared_ptr<ZEZ1800_ColorPatternDialog> initWithThumbnailInfo(
        std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail, const ZEZ1800_UIScannerInfo* scannerInfo,
        std::int32_t scanMode);
    static std::shared_ptr<ZEZ1800_ColorPatternDialog> init();
    ~ZEZ1800_ColorPatternDialog() override;

    // Before createDialog: the module is the object of the scan-module requests.
    void setTWAINObject(const void* twObject, const void* uimObject);
    // Builds the window (hidden) and the samples, and makes the sample images. A null dictionary:
    // the scan module makes them.
    void createDialog(const cf::Dictionary& pluginInfo);
    // Runs the dialog modally over parent (nullptr: the screen); 1 after OK, 0 after Cancel.
    std::int32_t showDialog(ui::Window* parent);

    ColorBalanceValues getColorBalance() const { return mNewColorBalance; }
    bool isOkClose() const { return mOkClose; }
    bool didChangeColorBalance() const { return !(mNewColorBalance == mBaseColorBalance); }
    static ColorBalanceValues makeColorBalance_R(std::int32_t cyanRed, std::int32_t magentaGreen,
                                                 std::int32_t yellowBlue) {
        return {0, cyanRed, magentaGreen, yellowBlue};
    }
    ZEZ1800_ColorPatternInfo* getSelectedInfo() const;
    ZEZ1800_ColorPatternInfo* getInfoAtFrameView(const void* frameView) const;
    std::string getUILocalizedString(const char* key);
    std::string getToolTipString(const char* key);
    std::shared_ptr<ui::Image> allocImage(const std::string& name) const;

    // The actions.
    void colorButtonClick(const ui::Responder* sender);
    void okButtonClick();
    void cancelButtonClick();

    // The window's delegate: the level stays 11.
    void windowDidBecomeKey(ui::Window* w) override;
    void windowDidUpdate(ui::Window* w) override;

    // For the tests and the basic mode's tests.
    ZEZ1800_ColorPatternDlgWindow* window() const { return mWindow.get(); }
    const std::vector<std::unique_ptr<ZEZ1800_ColorPatternInfo>>& patternList() const { return mPatternList; }
    ZEZ1800_IconBezelButton* colourButton(colourpattern::Colour c) const { return mBtn[c].get(); }
    ui::TextField* colourButtonTitle(colourpattern::Colour c) const { return mBtnTitle[c].get(); }
    ui::TextField* valueField(int row) const { return mValue[static_cast<std::size_t>(row)].get(); }
    ZEZ1800_ColorPatternImageView* prevImageView() const { return mPrevImageView.get(); }
    NoFocusButtonC1400* okButton() const { return mOkBtn.get(); }
    NoFocusButtonC1400* cancelButton() const { return mCancelBtn.get(); }
    const SRectDouble& baseCropCorRect() const { return mBaseCropCorRect; }
    // Where the plug-ins come from (loadInstalledPlugIn unless set).
    void setPlugInLoader(colourpattern::PlugInLoader loader) { mPlugInLoader = std::move(loader); }

    ZEZ1800_ColorPatternDialog(std::shared_ptr<ZEZ1800_CropInfo> crop, std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail,
                               const ZEZ1800_UIScannerInfo* scannerInfo, std::int32_t scanMode);

private:
    bool is1500() const { return mScannerInfo && mScannerInfo->isVer1500Later(); }
    const void* requestObject() const { return mUIMObject ? mUIMObject : static_cast<const void*>(this); }

    // Window (createDialog:).
    void buildWindow();
    void createThumbnailArea();
    void createColorAdjustmentArea(ui::View& panel);
    void createColorBalanceArea(ui::View& panel);
    void createButtons(ui::View& panel);
    void setColorAdjustmentAreaButtonTitle(ui::TextField& caption, int column);
    void setToolTips();

    // Sample images (color_pattern_dialog_images.cpp).
    std::unique_ptr<uim::RGBImage> getBaseImageBuffer();
    std::unique_ptr<uim::RGBImage> resizeBaseImageBuffer(std::unique_ptr<uim::RGBImage> base);
    std::unique_ptr<uim::RGBImage> resizeBaseImageCallSM_Buffer(std::unique_ptr<uim::RGBImage> base);
    void createThumbnailImages();
    void createThumbnailImagesCallSM();
    void makeImage_HSL(const PlugInInfo* plugin, const ColorBalanceValues& v, ui::BitmapImageRep& bitmap);
    void makeHSLImageCallSM_ColorBalance(const ColorBalanceValues& v, uim::RGBImage& base, ui::BitmapImageRep& bitmap);
    void giveImage(ZEZ1800_ColorPatternInfo& info, std::shared_ptr<ui::BitmapImageRep> bitmap);
    PlugInInfoPtr loadPlugIn(const char* entry) const;

    // Choosing.
    void mouseClickOnFrameView(const ns::Notification& n);
    void select(int index);
    int indexOf(const ZEZ1800_ColorPatternInfo* info) const;
    void updateColorAdjustmentArea(const ZEZ1800_ColorPatternInfo* info = nullptr);
    void updateColorBalanceArea(const ZEZ1800_ColorPatternInfo* info = nullptr);
    void closeWithCode(std::int32_t code);

    const ZEZ1800_UIScannerInfo* mScannerInfo = nullptr;
    std::optional<adjust::TextLookup> mQLLocalizedString;
    std::shared_ptr<ZEZ1800_ColorPatternDlgWindow> mWindow;
    std::shared_ptr<ui::WindowController> mController;
    std::shared_ptr<ZEZ1800_PreviewFrameView> mLeftView;
    std::vector<std::unique_ptr<ZEZ1800_ColorPatternInfo>> mPatternList;
    std::shared_ptr<ui::Box> mRightView;
    std::shared_ptr<NoFocusTextFieldC1400> mAdjustmentBoxTitle;
    std::shared_ptr<ui::Box> mAdjustmentBox;
    std::shared_ptr<NoFocusImageViewC1400> mPrevFrameView;
    std::shared_ptr<ZEZ1800_ColorPatternImageView> mPrevImageView;
    std::array<std::shared_ptr<NoFocusTextFieldC1400>, colourpattern::kColourCount> mBtnTitle;
    std::array<std::shared_ptr<ZEZ1800_IconBezelButton>, colourpattern::kColourCount> mBtn;
    std::array<std::string, colourpattern::kColourCount> mToolTip;
    std::shared_ptr<NoFocusTextFieldC1400> mBalanceBoxTitle;
    std::shared_ptr<ui::Box> mBalanceBox;
    std::array<std::shared_ptr<NoFocusImageViewC1400>, 3> mValueImage;
    std::array<std::shared_ptr<NoFocusTextFieldC1400>, 3> mValueTitle;
    std::array<std::shared_ptr<NoFocusTextFieldC1400>, 3> mValue;
    std::shared_ptr<ui::Box> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mOkBtn, mCancelBtn;
    cf::Dictionary mPluginInfoDic = cf::Dictionary::null();
    bool mThumbnailMode = false;
    std::int32_t mScanMode = 0;
    std::shared_ptr<ZEZ1800_CropInfo> mFocusCrop;
    std::shared_ptr<ZEZ1800_ThumbnailInfo> mFocusThumbnail;
    ColorBalanceValues mBaseColorBalance;
    ColorBalanceValues mNewColorBalance;
    bool mOkClose = false;
    SRectDouble mBaseCropCorRect{};
    bool mBaseRectSaved = false;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    colourpattern::PlugInLoader mPlugInLoader = colourpattern::loadInstalledPlugIn;
};
