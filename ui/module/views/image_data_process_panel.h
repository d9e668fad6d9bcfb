// The floating panel of every image adjustment dialog: it can lock its close button and its
// title bar, reports mouse movement and the Option key, and asks for a redraw of the final review
// display while the pointer crosses the band of its title-bar buttons.
#pragma once

#include "platform/ui/panel.h"
#include "ui/controls/floating_panels.h"

namespace uim {

// Posted with the panel as object at every mouse movement.
inline constexpr const char* kToneCurveDlgMouseMoved = "ToneCurveDlgMouseMoved";

}  // namespace uim

class ZEZ1800_ImageDataProcessPanel : public ui::Panel {
public:
    explicit ZEZ1800_ImageDataProcessPanel(const ui::Rect& contentRect = ui::Rect(),
                                           unsigned styleMask = ui::TitledWindowMask | ui::ClosableWindowMask,
                                           int backing = ui::BackingStoreBuffered, bool defer = true);

    void setTitleDownOnOff(bool on) { mTitleDownOnOff = on; }
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    // The right end of the title-bar band; the final review dialog of older models gives the
    // frame of the panel's zoom button.
    void setFinalZoomRect(const ui::Rect& r) { mFinalZoomRect = r; }

    void mouseMoved(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void sendEvent(const ui::Event& e) override;

private:
    bool dropsTitleBarDown(const ui::Event& e);
    qlcommon::TitleBandFlags flags() { return {&mTitleBtnFlg1, &mTitleBtnFlg2, &mTitleBtnFlg3}; }

    bool mTitleDownOnOff = true;
    bool mEnabled = true;
    ui::Rect mFinalZoomRect;
    bool mTitleBtnFlg1 = false;
    bool mTitleBtnFlg2 = false;
    bool mTitleBtnFlg3 = false;
    qlcommon::PanelExitTracker mExitTracker;
};
