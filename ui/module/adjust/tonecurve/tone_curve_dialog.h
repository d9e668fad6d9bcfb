// ZEZ1800_ToneCurveDialog: the advanced mode's floating panel of the tone curves of the crops, one
// channel at a time: a preset curve (the line, four built-in curves) or a custom curve drawn on the
// 150 x 150 graph. It follows the brightness and contrast, histogram and colour balance panels'
// edits (tag CURVE) and has no text of its own to edit: every choice is written at once into the
// selected crops, or into the template crop when the crop list is empty.
//
// UIM360_ToneCurveDialog is the older models' layout; it does not follow the colour balance panel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/cursor.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/adjust/tonebc/tone_panel_support.h"
#include "ui/module/adjust/tonecurve/tone_curve_values.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace adjust {

inline constexpr const char* kToneCurveCaption = "TONECURVE_CAPTION";
inline constexpr const char* kToneCurveLabelSpecial = "TONECURVE_LABEL_SPECIAL";
inline constexpr const char* kToneCurveSelect[tonecurve::kPresetCount] = {"TONECURVE_SELECT_0", "TONECURVE_SELECT_1",
                                                                          "TONECURVE_SELECT_2", "TONECURVE_SELECT_3",
                                                                          "TONECURVE_SELECT_4", "TONECURVE_SELECT_5"};
inline constexpr const char* kTTPgcrvPresetsCmb = "TT_PGCRV_PRESETS_CMB";
inline constexpr const char* kTTPgcrvResetBtn = "TT_PGCRV_RESET_BTN";
inline constexpr const char* kTTPgcrvCloseBtn = "TT_PGCRV_CLOSE_BTN";
// The move cursor over a custom point, and its hot spot.
inline constexpr const char* kCursMove = "CursMove.tif";
inline constexpr double kCursMoveHotSpot = 7;

// What the tone-curve graph posts (object: the graph view).
using zez1800::kCustumCurveSet;
using zez1800::kDlgMouseDragged;
using zez1800::kSetCustomPoint;

inline constexpr double kToneCurveColumnWidth = 220, kToneCurveColumnHeight = 400;

}  // namespace adjust

class ZEZ1800_ToneCurveDialog : public adjust::AdjustPanel {
public:
    // initToneCurveDialog::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_ToneCurveDialog> initToneCurveDialog(const adjust::CropList* cropList,
                                                                        ZEZ1800_CropInfo* templateCrop,
                                                                        const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                        ui::Window* parentWindow);
    ZEZ1800_ToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                            const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                            bool olderLayout = false);

    void createToneCurveDialog(const ui::Size& contentSize);
    void setColorMode(std::int32_t colorMode);
    void updateToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop);
    std::int32_t getSelectChanel() const { return mToneCurveChannel; }
    void setSelectChanel(std::int32_t channel) { mToneCurveChannel = channel; }
    void resetSelectChanel() { mToneCurveChannel = 0; }
    void showWindow() {
        if (mWindow) mWindow->makeKeyAndOrderFront();
    }
    void close() {
        if (mWindow) mWindow->close();
    }

    // The panel's actions and steps.
    void resetBtnClick();
    void closeBtnClick();
    void resetDropDownList();
    void setToneCurveSelectedCrop();

    // The views, for the tests and the desk.
    ZEZ1800_UI_ToneCrvPopup& channelPopup() { return *mChannelPopupBtn; }
    ZEZ1800_UI_ToneCrvPopup& presetPopup() { return *mToneCrvPopupBtn; }
    ZEZ1800_UI_ToneCurveGraph& graph() { return *mGraphFrame; }
    NoFocusButtonC1400* resetButton() const { return mBtnReset.get(); }
    NoFocusButtonC1400* closeButton() const { return mBtnClose.get(); }
    ZEZ1800_WindowTitleView* windowTitleView() const { return mWindowTitleView.get(); }
    const std::shared_ptr<ui::Cursor>& moveCursor() const { return mMoveCursor; }

protected:
    struct Layout;
    virtual const Layout& layout() const;

    void setMouseDownOnControl(bool on) override;
    void repaintOnBecomeKey() override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

    void adoptTextLookup();
    std::string text(const char* key, const char* table) const;

private:
    void buildWindow(const ui::Size& contentSize);
    void buildTitle();
    void buildPopups();
    void buildGraph();
    void buildButtons();
    void registerObservers();
    std::vector<ZEZ1800_CropInfo*> targets() const;
    adjust::tonecurve::GraphPoints graphPoints();
    // The re-correction of the selected crops: this panel asks for it on every generation.
    void remakeCropCorrection();

    // Handlers.
    void popup1Click(const ns::Notification& n);
    void popup2Click(const ns::Notification& n);
    void graphMouseDown(const ns::Notification& n);
    void graphMouseDragged(const ns::Notification& n);
    void setCustomCurve(const ns::Notification& n);
    void mouseMovedOnDlg(const ns::Notification& n);

    bool mOlderLayout;
    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    std::shared_ptr<ZEZ1800_WindowTitleView> mWindowTitleView;
    std::unique_ptr<ZEZ1800_UI_ToneCrvPopup> mChannelPopupBtn;
    std::unique_ptr<ZEZ1800_UI_ToneCurveGraph> mGraphFrame;
    std::shared_ptr<ZEZ1800_GraphFrame> mFrame;
    std::shared_ptr<DlgImageViewC1400> mHorizonImageView, mVerticalImageView;
    std::unique_ptr<ZEZ1800_UI_ToneCrvPopup> mToneCrvPopupBtn;
    std::shared_ptr<SeparatorC1400> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBtnReset, mBtnClose;
    std::shared_ptr<ui::Cursor> mMoveCursor;

    std::int32_t popupSelected = 3;
    std::int32_t mToneCurveChannel = 0;
    std::uint8_t mImageUpdateDone = 0;
};

class UIM360_ToneCurveDialog : public ZEZ1800_ToneCurveDialog {
public:
    static std::shared_ptr<UIM360_ToneCurveDialog> initToneCurveDialog(const adjust::CropList* cropList,
                                                                       ZEZ1800_CropInfo* templateCrop,
                                                                       const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                       ui::Window* parentWindow);
    UIM360_ToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                           const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow);

protected:
    const Layout& layout() const override;
};
