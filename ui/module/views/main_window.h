// The driver's main window: it can be put into a closing state in which it takes no event, can
// refuse to become key, can lock its title-bar buttons and its title bar while the user interface
// is busy, and reports mouse movement, the zoom button and the Option key as notifications.
#pragma once

#include "platform/ui/window.h"

namespace uim {

// Posted with the window as object, without userInfo.
inline constexpr const char* kMainWindowMouseMovedPost = "MainWindowMouseMovedPost";
inline constexpr const char* kZoomBtnOn = "zoomBtnOn";
inline constexpr const char* kMainWindowOptionKeyDownPost = "MainWindowOptionKeyDownPost";
inline constexpr const char* kMainWindowOptionKeyUpPost = "MainWindowOptionKeyUpPost";

}  // namespace uim

class ZEZ1800_MainWindow : public ui::Window {
public:
    explicit ZEZ1800_MainWindow(const ui::Rect& contentRect = ui::Rect(),
                                unsigned styleMask = ui::TitledWindowMask | ui::ClosableWindowMask |
                                                     ui::MiniaturizableWindowMask | ui::ResizableWindowMask,
                                int backing = ui::BackingStoreBuffered, bool defer = true);
    ~ZEZ1800_MainWindow() override;

    void setTitleDownOnOff(bool on) { mTitleDownOnOff = on; }
    bool getTitleDownOnOff() const { return mTitleDownOnOff; }
    void setCloseFlg(bool on) { mCloseFlg = on; }
    bool getCloseFlg() const { return mCloseFlg; }
    void setCanBecomeKeyWindow(bool on) { mCanBecomeKey = on; }
    void setBaseWindowLevel(int level) { mBaseWindowLevel = level; }
    int baseWindowLevel() const { return mBaseWindowLevel; }
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    void setEnabledSystemBtn(bool on) { mEnabledSystemBtn = on; }
    bool isEnabledSystemBtn() const { return mEnabledSystemBtn; }

    bool canBecomeKeyWindow() override;
    void mouseMoved(const ui::Event& e) override;
    void sendEvent(const ui::Event& e) override;

private:
    // Step 2 of the filter: whether a left mouse-down on the title bar is dropped.
    bool dropsTitleBarDown(const ui::Event& e);
    bool onButton(ui::WindowButton button, const ui::Point& p) const;
    bool buttonsLocked() const { return !mEnabled || !mEnabledSystemBtn; }

    bool mTitleDownOnOff = true;
    bool mCanBecomeKey = true;
    bool mCloseFlg = false;
    int mBaseWindowLevel = ui::NormalWindowLevel;
    bool mEnabled = true;
    bool mEnabledSystemBtn = true;
};
