#include "ui/controls/floating_panels.h"

#include "platform/ns/notification_center.h"

namespace qlcommon {

namespace {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

bool inContent(ui::Window& w, const ui::Point& p) {
    return w.contentView() && ui::PointInRect(p, w.contentView()->frame());
}

}  // namespace

void postOptionKey(const ui::Event& e, const void* panel, const char* downName, const char* upName) {
    if (e.type() != ui::FlagsChanged) return;
    post((e.modifierFlags() & ui::AlternateKeyMask) ? downName : upName, panel);
}

void titleBandMouseMoved(ui::Window& panel, const ui::Point& p, const ui::Rect& finalZoomRect, TitleBandFlags flags) {
    if (inContent(panel, p)) {
        if (*flags.flg2) {
            post(kFinalReflesh, &panel);
            *flags.flg2 = false;
        }
        return;
    }
    const ui::View* close = panel.standardWindowButton(ui::WindowCloseButton);
    const ui::Point origin = close ? close->frame().origin : ui::Point{};
    const double contentHeight = panel.contentView() ? panel.contentView()->frame().height() : 0;
    const ui::Rect band(origin.x, origin.y, finalZoomRect.maxX() - origin.x, contentHeight);
    // A band of negative width (no zoom rectangle yet) holds no point.
    const bool inBand = band.width() > 0 && ui::PointInRect(p, band);
    if (inBand) {
        post(kFinalReflesh, &panel);
        *flags.flg1 = *flags.flg2 = *flags.flg3 = true;
    } else if (*flags.flg1) {
        post(kFinalReflesh, &panel);
        *flags.flg1 = false;
    }
}

void titleBandMouseExited(ui::Window& panel, TitleBandFlags flags) {
    if (!*flags.flg3) return;
    post(kFinalReflesh, &panel);
    *flags.flg3 = false;
}

void PanelExitTracker::track(ui::Window& panel) {
    ui::View* content = panel.contentView();
    if (!content) return;
    const ui::Size size = panel.frame().size;
    if (tag_ != 0 && view_ == content && size == size_) return;
    if (tag_ != 0) panel.removeTrackingRect(tag_);
    // The content view's origin is the frame's lower left, so this covers the title bar too. The
    // pointer is inside: the caller has an event of the panel's.
    tag_ = content->addTrackingRect(ui::Rect(ui::Point{}, size), &panel, nullptr, true);
    view_ = content;
    size_ = size;
}

}  // namespace qlcommon

// ---- FloatingPanelC1400

FloatingPanelC1400::FloatingPanelC1400(const ui::Rect& contentRect, unsigned styleMask, int backing, bool defer)
    : ui::Panel(contentRect, styleMask, backing, defer) {}

void FloatingPanelC1400::mouseMoved(const ui::Event& e) {
    ui::Panel::mouseMoved(e);
    if (isKeyWindow()) qlcommon::post(qlcommon::kFloatingPanelMouseMovedPost, this);
}

void FloatingPanelC1400::sendEvent(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    ui::Panel::sendEvent(e);
    qlcommon::postOptionKey(e, this, qlcommon::kFloatingPanelOptionKeyDownPost,
                            qlcommon::kFloatingPanelOptionKeyUpPost);
}

// ---- the title-band panels

qlcommon::TitleBandPanel::TitleBandPanel(const ui::Rect& contentRect, unsigned styleMask, int backing, bool defer,
                                         std::vector<ui::WindowButton> lockedButtons)
    : ui::Panel(contentRect, styleMask, backing, defer), mLockedButtons(std::move(lockedButtons)) {}

void qlcommon::TitleBandPanel::mouseExited(const ui::Event& e) {
    if (mExitTracker.isExit(e)) titleBandMouseExited(*this, flags());
    ui::Panel::mouseExited(e);
}

bool qlcommon::TitleBandPanel::swallowsTitleBarDown(const ui::Event& e) {
    const ui::Point p = e.locationInWindow();
    for (ui::WindowButton b : mLockedButtons) {
        const ui::View* button = standardWindowButton(b);
        if (button && ui::PointInRect(p, button->frame())) return !mEnabled;
    }
    if (mTitleDownOnOff) return false;
    // The title bar is locked: the press and its release go nowhere, so the panel stays put.
    for (;;) {
        std::shared_ptr<ui::Event> next = nextEventMatchingMask(ui::LeftMouseUpMask);
        if (!next || next->type() == ui::LeftMouseUp) break;
    }
    return true;
}

void qlcommon::TitleBandPanel::sendEvent(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    const ui::Point p = e.locationInWindow();
    if (e.type() == ui::MouseMoved) {
        mExitTracker.track(*this);
        titleBandMouseMoved(*this, p, mFinalZoomRect, flags());
    }
    // The base handling passes a queued exit of the panel's rectangle to mouseExited.
    if (e.type() == ui::LeftMouseDown && contentView() && !ui::PointInRect(p, contentView()->frame()) &&
        swallowsTitleBarDown(e)) {
        return;
    }
    ui::Panel::sendEvent(e);
    postOptionKey(e, this, kFloatingPanelOptionKeyDownPost, kFloatingPanelOptionKeyUpPost);
}

// ---- InfoDlgPanelC1400

InfoDlgPanelC1400::InfoDlgPanelC1400(const ui::Rect& contentRect, unsigned styleMask, int backing, bool defer)
    : qlcommon::TitleBandPanel(contentRect, styleMask, backing, defer,
                               {ui::WindowZoomButton, ui::WindowMiniaturizeButton, ui::WindowCloseButton}) {}

void InfoDlgPanelC1400::mouseMoved(const ui::Event& e) {
    ui::Panel::mouseMoved(e);
    if (isKeyWindow()) qlcommon::post(qlcommon::kFloatingPanelMouseMovedPost, this);
}
