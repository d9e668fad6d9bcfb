// The close-select window: after a scan from the main window, whether to close the driver or to
// leave it open, with the last choice preselected and a box that makes the choice permanent. The
// answer goes to the data source as "closeSelectClickButtonPost", or through its poll once it
// polls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/window.h"
#include "ui/module/scantime/endwindows/end_window_support.h"

class NoFocusButtonC1400;
class NoFocusRadioC1400;
class NoFocusTextFieldC1400;
namespace ui {
class Box;
class View;
class WindowController;
}  // namespace ui

class ZEZ1800_CloseSelectWindow : public endwin::StopEventWindow<ui::Window> {
public:
    using StopEventWindow::StopEventWindow;
};

class ZEZ1800_CloseSelectDialog : public ui::WindowDelegate {
public:
    // init: observes both poll forms.
    ZEZ1800_CloseSelectDialog();
    ~ZEZ1800_CloseSelectDialog() override;
    ZEZ1800_CloseSelectDialog(const ZEZ1800_CloseSelectDialog&) = delete;
    ZEZ1800_CloseSelectDialog& operator=(const ZEZ1800_CloseSelectDialog&) = delete;

    void setUIMObject(const void* module) { mUIMObject = module; }
    // createDialog: (1 the newer layout with the explanation lines, 0 the older); once.
    void createDialog(std::int32_t layout = 0);
    // Non-zero selects "close", 0 "stay open".
    void selectAutoExit(std::int32_t exit);
    void showDialog(const std::shared_ptr<ui::Window>& parent);
    // 1 when "close" is selected, else 0.
    std::int32_t selectedAutoExit() const;
    bool isChecked() const;
    void closeDialog();

    void clickOkBtn();
    void closeSelectMousedownEvent(const ns::Notification& n);
    void closeSelectMousedownEvent2(const ns::Notification& n);
    void appBecomeActiveFromMain(const ns::Notification& n);
    void appResignActiveFromMain(const ns::Notification& n);
    void windowDidUpdate(ui::Window* w) override;
    void windowDidBecomeKey(ui::Window* w) override;

    // The parts, for the module and tests.
    ZEZ1800_CloseSelectWindow* getWindow() const { return mWindow.get(); }
    NoFocusRadioC1400* radioButtons() const { return mRadioBtn.get(); }
    NoFocusButtonC1400* checkBox() const { return mCheckBox.get(); }
    NoFocusButtonC1400* okButton() const { return mOkBtn.get(); }
    ui::View* radioView() const { return mRadioBtnView.get(); }
    NoFocusTextFieldC1400* closeLine() const { return mRBSubStr1.get(); }
    NoFocusTextFieldC1400* stayLine() const { return mRBSubStr2.get(); }
    std::int32_t attachEv() const { return mHandshake.attachEv(); }
    std::int32_t cancelEv() const { return mHandshake.cancelEv(); }

private:
    // createDialog's steps, in its order.
    void setUpCloseSelectWindow(const std::string& caption);
    void createExitChoice(bool newer, const std::string& caption, const endwin::Texts& text);
    void stackControlsFromBottom(const endwin::Texts& text);

    std::shared_ptr<ui::WindowController> mWindowCtrl;
    std::shared_ptr<ZEZ1800_CloseSelectWindow> mWindow;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTextF;
    std::shared_ptr<ui::View> mRadioBtnView;
    std::shared_ptr<NoFocusRadioC1400> mRadioBtn;
    std::shared_ptr<NoFocusTextFieldC1400> mRBSubStr1, mRBSubStr2;
    std::shared_ptr<NoFocusButtonC1400> mCheckBox;
    std::shared_ptr<NoFocusTextFieldC1400> mExplainTextF;
    std::shared_ptr<ui::Box> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mOkBtn;
    endwin::PollHandshake mHandshake;
    std::weak_ptr<ui::Window> mParentWindow;
    const void* mUIMObject = nullptr;
};
