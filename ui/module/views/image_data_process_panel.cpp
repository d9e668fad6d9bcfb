#include "ui/module/views/image_data_process_panel.h"

#include "platform/ns/notification_center.h"

namespace {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

}  // namespace

ZEZ1800_ImageDataProcessPanel::ZEZ1800_ImageDataProcessPanel(const ui::Rect& contentRect, unsigned styleMask,
                                                             int backing, bool defer)
    : ui::Panel(contentRect, styleMask, backing, defer) {}

void ZEZ1800_ImageDataProcessPanel::mouseMoved(const ui::Event& e) {
    ui::Panel::mouseMoved(e);
    post(uim::kToneCurveDlgMouseMoved, this);
    if (isKeyWindow()) post(qlcommon::kFloatingPanelMouseMovedPost, this);
}

void ZEZ1800_ImageDataProcessPanel::mouseExited(const ui::Event& e) {
    if (mExitTracker.isExit(e)) qlcommon::titleBandMouseExited(*this, flags());
    ui::Panel::mouseExited(e);
}

bool ZEZ1800_ImageDataProcessPanel::dropsTitleBarDown(const ui::Event& e) {
    const ui::View* close = standardWindowButton(ui::WindowCloseButton);
    if (close && ui::PointInRect(e.locationInWindow(), close->frame())) return !mEnabled;
    if (mTitleDownOnOff) return false;
    // The title bar is locked: the press and every release up to its own go nowhere.
    for (;;) {
        std::shared_ptr<ui::Event> next = nextEventMatchingMask(ui::LeftMouseUpMask);
        if (!next || next->type() == ui::LeftMouseUp) break;
    }
    return true;
}

void ZEZ1800_ImageDataProcessPanel::sendEvent(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    const ui::Point p = e.locationInWindow();
    if (e.type() == ui::MouseMoved) {
        mExitTracker.track(*this);
        qlcommon::titleBandMouseMoved(*this, p, mFinalZoomRect, flags());
    }
    // A queued exit of the panel's rectangle reaches mouseExited through the base handling.
    if (e.type() == ui::LeftMouseDown && contentView() && !ui::PointInRect(p, contentView()->frame()) &&
        dropsTitleBarDown(e)) {
        return;
    }
    ui::Panel::sendEvent(e);
    qlcommon::postOptionKey(e, this, qlcommon::kFloatingPanelOptionKeyDownPost, qlcommon::kFloatingPanelOptionKeyUpPost);
}
