// ZEZ1800_FinalReviewDialog: the advanced mode's floating panel that shows the end result of the
// tone adjustments of the focused crop: the histogram of its corrected preview pixels with the
// final tone curves its brightness and contrast, histogram points and tone curve add up to, a
// channel chooser, the pixel under the pointer before and after correction and a magnified view
// of the pixels around it. It edits nothing: a follower of the adjustment panel protocol (tag
// FINAL) that tracks the colour balance, brightness and contrast and histogram panels.
// UIM360_FinalReviewDialog is the older layout (no zoom view) of models before the 1200 generation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/views/tone_graphs.h"
#include "ui/module/views/widgets/dialogs/histogram_widgets.h"
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"

namespace finalreview {

// Texts of the table "UserInterface" (the channel items are the histogram panel's).
inline constexpr const char* kFinalCaption = "FINAL_CAPTION";
inline constexpr const char* kFinalLabelOrg = "FINAL_LABEL_ORG";
inline constexpr const char* kFinalLabelCur = "FINAL_LABEL_CUR";
// Texts of the table "ToolTips".
inline constexpr const char* kTTCloseFinal = "TT_PGFH_CLOSE_BTN";

}  // namespace finalreview

class ZEZ1800_FinalReviewDialog : public adjust::AdjustPanel {
public:
    // initFinalReviewDialog:::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_FinalReviewDialog> initFinalReviewDialog(
        const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_PreferenceInfo* preferenceInfo,
        const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow);

    void createFinalReviewDialog(const ui::Size& contentSize);
    void showWindow();
    void close();
    void setColorMode(std::int32_t mode);
    // The curves of the focused crop (the template crop when the list is empty).
    void updateToneCurve(const adjust::CropList* cropList, bool hasPreview, ZEZ1800_CropInfo* templateCrop,
                         const ZEZ1800_PreferenceInfo* preferenceInfo);
    // The corrected pixels the graph counts: the focused crop's, else the first selected crop's.
    void drawHistgram(const adjust::CropList* cropList, bool hasPreview, ZEZ1800_CropInfo* crop);
    void pixelValueSet(const cf::Dictionary& values);
    void setRotation(std::int32_t quarterTurns);
    void setMirror(bool on);
    void zoomViewHidden();
    void setSelectChanel(std::int32_t channel) { mFinalRevChannel = channel; }
    std::int32_t getSelectChanel() const { return mFinalRevChannel; }
    void resetSelectChanel() { mFinalRevChannel = 0; }
    void setToolTipsFinalReview();
    void setNeedsDisplayInGraph();
    void closeBtnClick();

    bool windowShouldClose(ui::Window* w) override;

    // The views, for the tests.
    ZEZ1800_UI_FinalChannel& channelPopup() { return mChannelPopupBtn; }
    ZEZ1800_UI_FinalReviewGraph* graph() const { return mGraphFrame.get(); }
    ZEZ1800_UI_FinalReviewZoomView* zoomView() const { return mZoomView.get(); }
    // The read-outs of the layout: the newer ones, or the older layout's mColorRGB and mGrayK.
    zez1800::dialogs::PixelValueFields* colorReadout() const;
    zez1800::dialogs::PixelValueFields* grayReadout() const;
    NoFocusButtonC1400* closeButton() const { return mBtnClose.get(); }
    DlgBackViewC1400* backgroundView() const { return mBackgroundView.get(); }

    ZEZ1800_FinalReviewDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                              const ZEZ1800_PreferenceInfo* preferenceInfo, const ZEZ1800_UIScannerInfo* scannerInfo,
                              ui::Window* parentWindow, bool olderLayout = false);

protected:
    void bindStrings();
    void setMouseDownOnControl(bool on) override;
    void repaintOnBecomeKey() override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

private:
    std::string text(const char* key, const char* table) const;
    bool is1500() const;
    void buildWindow(const ui::Size& contentSize);
    void buildControls();
    void registerObservers();
    void clearReadout();

    void popupClick(const ns::Notification& n);
    void dlgMouseDown(const ns::Notification& n);
    void dialogUpdate(const ns::Notification& n);
    void setHistgram(const ns::Notification& n);
    void displayReflesh(const ns::Notification& n);

    bool mOlder;
    const ZEZ1800_PreferenceInfo* mPreferenceInfo;
    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    ZEZ1800_UI_FinalChannel mChannelPopupBtn;
    std::unique_ptr<ZEZ1800_UI_FinalReviewGraph> mGraphFrame;
    std::shared_ptr<ZEZ1800_GraphFrame> mFrame;
    std::shared_ptr<DlgImageViewC1400> mHorizonImageView, mVerticalImageView, mToneTotalSetImageView;
    std::shared_ptr<ZEZ1800_FRPixelValueView> mColorPixelValueView, mGrayPixelValueView;
    std::shared_ptr<UIM360_FRPixelValueView> mColorRGB, mGrayK;
    std::unique_ptr<ZEZ1800_UI_FinalReviewZoomView> mZoomView;
    std::shared_ptr<SeparatorC1400> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBtnClose;
    std::string mToolTips[2];
    std::int32_t popupSelected = 3;
    std::int32_t mFinalRevChannel = 0;
    bool mHasPreview = false;
};

class UIM360_FinalReviewDialog : public ZEZ1800_FinalReviewDialog {
public:
    static std::shared_ptr<UIM360_FinalReviewDialog> initFinalReviewDialog(const adjust::CropList* cropList,
                                                                           ZEZ1800_CropInfo* templateCrop,
                                                                           const ZEZ1800_PreferenceInfo* preferenceInfo,
                                                                           const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                           ui::Window* parentWindow);
    UIM360_FinalReviewDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                             const ZEZ1800_PreferenceInfo* preferenceInfo, const ZEZ1800_UIScannerInfo* scannerInfo,
                             ui::Window* parentWindow)
        : ZEZ1800_FinalReviewDialog(cropList, templateCrop, preferenceInfo, scannerInfo, parentWindow, true) {}
};
