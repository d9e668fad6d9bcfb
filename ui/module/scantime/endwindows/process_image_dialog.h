// The process-image panel: the progress of several crops or film frames corrected one after
// another inside one main-thread call, as a percentage and a bar that redraw at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/panel.h"
#include "ui/module/scantime/endwindows/end_window_support.h"

class NoFocusProgressIndC1400;
class NoFocusTextFieldC1400;
namespace ui {
class WindowController;
}

namespace endwin {

// The step rules of n items (n below 1 counts as 1): up to 100 items the step is 100 / n and the
// display jumps to 100 at step x n; over 100 the i-th item shows floor(i x 100 / n).
struct ProcessSteps {
    std::int32_t count = 1;
    std::int16_t step = 100;
    std::int16_t maximum = 100;
    static ProcessSteps of(std::int32_t n);
    // The value after post i (from 1) of an undisturbed run.
    std::int16_t afterPost(std::int32_t i) const;
};

}  // namespace endwin

class ZEZ1800_ProcessImagePanel : public endwin::StopEventWindow<ui::Panel> {
public:
    using StopEventWindow::StopEventWindow;
};

class ZEZ1800_ProcessImageDialog : public ui::WindowDelegate {
public:
    // init: observes the show, percentage and close notifications.
    ZEZ1800_ProcessImageDialog();
    ~ZEZ1800_ProcessImageDialog() override;
    ZEZ1800_ProcessImageDialog(const ZEZ1800_ProcessImageDialog&) = delete;
    ZEZ1800_ProcessImageDialog& operator=(const ZEZ1800_ProcessImageDialog&) = delete;

    void setDivideCount(std::int32_t n);
    // Keeps the window's frame for centring; no window keeps the previous one.
    void setParentWindow(const ui::Window* window);
    void showProcessImageDialog();
    // p below the maximum and at most 100 is shown as it is, anything else as 100.
    void setProcessImagePercentage(std::int16_t p);
    void closeProcessImageDialog();
    void showProcessImageDialogNC(const ns::Notification& n);
    void setProcessImagePercentageNC(const ns::Notification& n);
    void closeProcessImageDialogNC(const ns::Notification& n);

    std::int16_t getPercentage() const { return mPercentage; }
    std::int16_t getIncrementPercentage() const { return mIncrementPercentage; }
    std::int16_t getMaxPercentage() const { return mMaxPercentage; }
    std::int32_t getDivideCount() const { return mSteps.count; }
    ZEZ1800_ProcessImagePanel* getWindow() const { return mWindow.get(); }
    NoFocusTextFieldC1400* textField() const { return mTextField.get(); }
    NoFocusProgressIndC1400* indicator() const { return mIndicator.get(); }

private:
    void showProcessImageDialogMT();
    void setProcessImagePercentageMT();
    void closeProcessImageDialogMT();
    void build();

    std::shared_ptr<ui::WindowController> mController;
    std::shared_ptr<ZEZ1800_ProcessImagePanel> mWindow;
    std::shared_ptr<NoFocusTextFieldC1400> mTextField;
    std::shared_ptr<NoFocusProgressIndC1400> mIndicator;
    std::int16_t mPercentage = 0;
    std::int16_t mIncrementPercentage = 10;
    std::int16_t mMaxPercentage = 100;
    ui::Rect mParentRect;
    endwin::ProcessSteps mSteps{1, 10, 100};
    std::int32_t mPosts = 0;  // posts without a value since the count was set
};
