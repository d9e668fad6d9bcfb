// The floating panels of the adjustment and information dialogs: they report mouse movement and
// the Option key to their owners, and the information panel asks for a redraw of the final
// review display while the pointer crosses the band of its title-bar buttons.
#pragma once

#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/panel.h"
#include "ui/controls/notification_names.h"

namespace qlcommon {

// After a modifier-flags change: the Option down or up post of a floating panel.
void postOptionKey(const ui::Event& e, const void* panel, const char* downName, const char* upName);

// The band of a panel's title-bar buttons, shared by the panels that redraw the final review
// display: from the close button's origin to the right end of finalZoomRect, as tall as the
// content. An empty finalZoomRect gives a band of negative width that holds no point.
struct TitleBandFlags {
    bool* flg1;  // reported leaving the band through the title bar
    bool* flg2;  // reported leaving into the content
    bool* flg3;  // reported leaving the panel
};
// The mouse-moved step at p (window coordinates): posts "FINAL_REFLESH" as the flags require.
void titleBandMouseMoved(ui::Window& panel, const ui::Point& p, const ui::Rect& finalZoomRect, TitleBandFlags flags);
// The pointer left the panel.
void titleBandMouseExited(ui::Window& panel, TitleBandFlags flags);

// Tells a panel when the pointer leaves its frame: the toolkit reports leaving through tracking
// rectangles, so the panel keeps one over its whole frame (title bar included) on its content
// view, renewed when the frame's size or the content view changes.
class PanelExitTracker {
public:
    // Called with each pointer event inside the panel.
    void track(ui::Window& panel);
    // Whether an exited event is of this rectangle (and not of a view's inside the panel).
    bool isExit(const ui::Event& e) const { return tag_ != 0 && e.trackingNumber() == tag_; }

private:
    int tag_ = 0;
    const ui::View* view_ = nullptr;  // identity only
    ui::Size size_;
};

}  // namespace qlcommon

class FloatingPanelC1400 : public ui::Panel {
public:
    explicit FloatingPanelC1400(const ui::Rect& contentRect = ui::Rect(),
                                unsigned styleMask = ui::TitledWindowMask | ui::ClosableWindowMask,
                                int backing = ui::BackingStoreBuffered, bool defer = true);

    // Kept for the owner; the panel itself does nothing else with it.
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }

    void mouseMoved(const ui::Event& e) override;
    void sendEvent(const ui::Event& e) override;

private:
    bool mEnabled = true;
};

namespace qlcommon {

// A panel that can lock its title-bar buttons (while disabled) and its title bar, and asks for a
// redraw of the final review display while the pointer crosses the band of those buttons.
class TitleBandPanel : public ui::Panel {
public:
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    void setTitleDownOnOff(bool on) { mTitleDownOnOff = on; }
    // The right end of the title-bar band.
    void setFinalZoomRect(const ui::Rect& r) { mFinalZoomRect = r; }

    void mouseExited(const ui::Event& e) override;
    void sendEvent(const ui::Event& e) override;

protected:
    // lockedButtons: the title-bar buttons a press on which is swallowed while disabled.
    TitleBandPanel(const ui::Rect& contentRect, unsigned styleMask, int backing, bool defer,
                   std::vector<ui::WindowButton> lockedButtons);

private:
    // Whether a left mouse-down on the title bar is swallowed (the up taken with it).
    bool swallowsTitleBarDown(const ui::Event& e);
    TitleBandFlags flags() { return {&mTitleBtnFlg1, &mTitleBtnFlg2, &mTitleBtnFlg3}; }

    std::vector<ui::WindowButton> mLockedButtons;
    bool mTitleDownOnOff = true;
    bool mEnabled = true;
    ui::Rect mFinalZoomRect;
    bool mTitleBtnFlg1 = false;
    bool mTitleBtnFlg2 = false;
    bool mTitleBtnFlg3 = false;
    PanelExitTracker mExitTracker;
};

}  // namespace qlcommon

class InfoDlgPanelC1400 : public qlcommon::TitleBandPanel {
public:
    explicit InfoDlgPanelC1400(const ui::Rect& contentRect = ui::Rect(),
                               unsigned styleMask = ui::TitledWindowMask | ui::ClosableWindowMask,
                               int backing = ui::BackingStoreBuffered, bool defer = true);

    void mouseMoved(const ui::Event& e) override;
};
