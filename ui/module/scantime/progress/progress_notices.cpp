// The notices without a progress of their own: the scanner-connect window, the calibration window
// (a message of the newer progress window, or a child window of the older one) and the quiet-time
// window that stands while the main thread waits for the device.
#include <algorithm>
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window_controller.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"

using namespace progress_window;

namespace {

constexpr double kConnectWidth = 300, kConnectHeight = 80;
constexpr double kCalibrationWidth = 430, kCalibrationHeight = 70;
constexpr double kCalibrationBelowTop = 30;
constexpr double kQuietWidth = 360, kQuietHeight = 95;
// Serves as the wrapping width, as the cap on the measured size and as the test rectangle from
// which the cell's margins are derived.
constexpr double kMeasureBounds = 1000;

std::shared_ptr<NoFocusImageViewC1400> noteIcon(const ui::Rect& frame) {
    auto view = std::make_shared<NoFocusImageViewC1400>(frame);
    view->setImageScaling(ui::ImageScaleAxesIndependently);
    view->setImage(ui::iconForFileType("note"));
    return view;
}

// Shared by the calibration and quiet-time notices. Closing must not release the window, because
// the shared pointer owns it.
std::shared_ptr<ui::Window> noticeWindow(const ui::Rect& content) {
    auto w = std::make_shared<ui::Window>(content, ui::TitledWindowMask, ui::BackingStoreBuffered, true);
    w->setReleasedWhenClosed(false);
    w->setHasShadow(true);
    w->setLevel(kNoticeLevel);
    w->setExcludedFromWindowsMenu(true);
    return w;
}

}  // namespace

// ---- scanner connect ----

void ZEZ1800_ProgressWindowObject::displayScannerConnectWindowMainThreadMode() {
    // A second display replaces the first instead of losing it on the screen.
    closeScannerConnectWindowwMainThreadMode();
    // Built here and not by noticeWindow because it is a window class of its own; the settings
    // below repeat that function's.
    scannerConnectWindow = std::make_shared<ZEZ1800_ScannerConnectWindow>(ui::Rect(0, 0, kConnectWidth, kConnectHeight),
                                                                          ui::TitledWindowMask);
    ZEZ1800_ScannerConnectWindow& w = *scannerConnectWindow;
    w.setStopEvent(false);
    w.setReleasedWhenClosed(false);
    w.setHasShadow(true);
    w.setLevel(kNoticeLevel);
    w.setExcludedFromWindowsMenu(true);
    w.setTitle(text(kConnectCaption));
    w.center();
    // The message beside the icon, on two lines where it needs them (at 10, 30 and one line high
    // the text ran under the icon).
    csMessage = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(55, 16, 235, 48));
    setTextFieldInfo(csMessage.get(), 2, std::nullopt);
    csMessage->textFieldCell()->setWraps(true);
    // A key missing from the table gives an empty message; without mPLSobj the field is left as
    // created.
    if (mPLSobj) csMessage->setStringValue(mPLSobj->ls_localizedStringForKey(kConnectMessage, kMessage).value_or(""));
    w.contentView()->addSubview(csMessage);
    csNoteIconView = noteIcon(ui::Rect(15, 24, 32, 32));
    w.contentView()->addSubview(csNoteIconView);
    w.makeKeyAndOrderFront();
}

// Can be called with no window shown, which is how the display method uses it to clear a former
// one.
void ZEZ1800_ProgressWindowObject::closeScannerConnectWindowwMainThreadMode() {
    if (scannerConnectWindow) scannerConnectWindow->close();
    csMessage.reset();
    csNoteIconView.reset();
    scannerConnectWindow.reset();
}

// ---- calibration ----

void ZEZ1800_ProgressWindowObject::displayCalibrationProcWindowMainThreadMode(std::int32_t mode) {
    // Stored before the early return, so a second call updates the mode although the message on
    // screen stays.
    mdispMode = mode;
    if (calibShowFlag) return;
    // Modes 0 and 1 stand for 1314 and 1330; any other value is itself the message id, so 1351
    // shows message 1351.
    const std::int32_t id = mode == 0 ? kCalibrationMessage0 : mode == 1 ? kCalibrationMessage1 : mode;
    // This way reuses the information dictionary and leaves calibShowFlag false, so the close
    // method does nothing afterwards and the text stays until something else replaces it.
    if (layoutType == 1 && pWindow && showFlg) {
        cf::Dictionary d;
        d.set(kMessageID, id);
        d.set(kProgressBar, false);
        d.set(kCancelButton, false);
        d.set(kDetailInfo, false);
        setInformationDataMainThreadMode(d);
        return;
    }
    calibProcWindow = noticeWindow(ui::Rect(0, 0, kCalibrationWidth, kCalibrationHeight));
    calibProcWindow->setTitle(pWindow ? pWindow->title() : text(kConnectCaption));
    mCalibController = std::make_shared<ui::WindowController>(calibProcWindow);
    CaribView = std::make_shared<ZEZ1800_MessageInfoView>(ui::Rect(0, 0, kCalibrationWidth, kCalibrationHeight));
    calibProcWindow->setContentView(CaribView);
    CaribMessage = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(60, 10, 360, 55));
    setTextFieldInfo(CaribMessage.get(), 0, std::nullopt);
    CaribMessage->textFieldCell()->setWraps(true);
    CaribMessage->setStringValue(messageText(id));
    CaribView->addSubview(CaribMessage);
    NoteIconItem = ui::iconForFileType("note");
    NoteIconView = noteIcon(ui::Rect(15, 10, 32, 32));
    CaribView->addSubview(NoteIconView);
    // Comes before the placing because the branches below read uimWindow.
    postMainWindowQuestion();

    ui::Rect frame = calibProcWindow->frame();
    if (pWindow) {
        const ui::Rect p = pWindow->frame();
        frame.origin.x = std::trunc(p.origin.x + (p.size.width - frame.size.width) / 2);
        // y grows upwards, so the notice's top edge ends 30 under the parent's. A parent at y 200
        // and 300 high with a notice 92 high gives 200 + 300 - 30 - 92 = 378, and a top of 470.
        frame.origin.y = p.origin.y + p.size.height - kCalibrationBelowTop - frame.size.height;
        calibProcWindow->setFrame(frame, false);
        pWindow->addChildWindow(calibProcWindow.get(), ui::WindowAbove);
        // Cancel stays disabled while the child window is up; the close method enables it again.
        if (CancelButton) CancelButton->setEnabled(false);
    } else if (uimWindow) {
        const ui::Rect m = uimWindow->frame();
        frame.origin.x = std::trunc(m.origin.x + (m.size.width - frame.size.width) / 2);
        // The notice's lower edge sits at the middle of the main window, so it appears in the
        // upper half.
        frame.origin.y = std::trunc(m.origin.y + m.size.height / 2);
        calibProcWindow->setFrame(frame, false);
    } else {
        calibProcWindow->center();
    }
    mCalibController->showWindow(nullptr);
    // Set only for a window of its own; it guards against a second one and tells the close method
    // there is something to undo.
    calibShowFlag = true;
}

void ZEZ1800_ProgressWindowObject::closeCalibrationProcWindowMainThreadMode() {
    if (!calibShowFlag || !calibProcWindow) return;
    if (pWindow) {
        // The child is detached before it is closed, so that the parent does not keep it in its
        // list of child windows.
        pWindow->removeChildWindow(calibProcWindow.get());
        if (CancelButton) CancelButton->setEnabled(true);
    }
    calibProcWindow->close();
    CaribMessage.reset();
    NoteIconView.reset();
    NoteIconItem.reset();
    CaribView.reset();
    mCalibController.reset();
    calibProcWindow.reset();
    calibShowFlag = false;
}

// ---- quiet time ----

void ZEZ1800_ProgressWindowObject::displaySilentTimeWindowMainThreadModeWithTitle(
    const std::optional<std::string>& title, std::int32_t type) {
    // Closes a former quiet-time window first; otherwise overwriting the pointer would lose hold
    // of one still on screen.
    closeSilentTimeWindowMainThreadMode();
    mSilentTimeWindow = noticeWindow(ui::Rect(0, 0, kQuietWidth, kQuietHeight));
    if (title) mSilentTimeWindow->setTitle(*title);
    // A provisional frame: the field must exist with its font and text before they can be
    // measured, and the final frame is set further down.
    mSilentTimeMessageTxtF =
        std::make_shared<NoFocusTextFieldC1400>(ui::Rect(30, 25, kQuietWidth - 60, kQuietHeight - 50));
    setTextFieldInfo(mSilentTimeMessageTxtF.get(), 0, std::nullopt);
    mSilentTimeMessageTxtF->textFieldCell()->setWraps(true);
    // Type 0 takes the reading text, every other value the writing text.
    const char* key = type == 0 ? kQuietReadMessage : kQuietWriteMessage;
    if (mPLSobj) mSilentTimeMessageTxtF->setStringValue(mPLSobj->ls_localizedStringForKey(key, kMessage).value_or(""));
    // The text's natural size: its lines (broken at its newlines and at the bounds) and their widest.
    ui::TextMetrics& metrics = ui::TextMetrics::shared();
    const std::string message = mSilentTimeMessageTxtF->stringValue();
    const ui::Font font = mSilentTimeMessageTxtF->font();
    double widest = 0;
    for (const ui::TextLine& line : metrics.wrap(message, font, kMeasureBounds)) widest = std::max(widest, line.width);
    // The field's own margins come on top, so that it shows the lines as measured.
    const ui::Rect inner =
        mSilentTimeMessageTxtF->textFieldCell()->titleRectForBounds(ui::Rect(0, 0, kMeasureBounds, kMeasureBounds));
    // The bounds minus the inner width are the cell's side margins. With an inner width of 996 and
    // a widest line of 412.3 the field becomes ceil(412.3 + 4) = 417 wide.
    const double w = std::ceil(std::min(widest, kMeasureBounds) + kMeasureBounds - inner.size.width);
    const double h = std::ceil(std::min(metrics.wrappedSize(message, font, kMeasureBounds).height, kMeasureBounds) +
                               kMeasureBounds - inner.size.height);
    // 60 is the margin of 30 on both sides and 50 that of 25 above and below. A field 417 wide
    // gives a content width of 477; one of 80 stays at the minimum of 360.
    const double contentWidth = std::max(kQuietWidth, w + 60);
    const double contentHeight = std::max(kQuietHeight, h + 50);
    mSilentTimeWindow->setContentSize(ui::Size{contentWidth, contentHeight});
    // Hangs the field from the top, so that spare height falls below it: 17 high in a content of
    // 95 gives y = 53 and an upper edge at 70.
    mSilentTimeMessageTxtF->setFrame(ui::Rect(30, contentHeight - h - 25, w, h));
    mSilentTimeWindow->contentView()->addSubview(mSilentTimeMessageTxtF);
    mSilentTimeWindow->center();
    mSilentTimeWindow->makeKeyAndOrderFront();
    // The caller blocks the main thread next: the window is drawn now.
    mSilentTimeWindow->display();
}

// Harmless with no window shown, as the display method relies on.
void ZEZ1800_ProgressWindowObject::closeSilentTimeWindowMainThreadMode() {
    if (mSilentTimeWindow) mSilentTimeWindow->close();
    mSilentTimeMessageTxtF.reset();
    mSilentTimeWindow.reset();
}
