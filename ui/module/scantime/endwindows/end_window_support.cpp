/*
 * Carries the behaviour shared by the end-of-scan windows: the answer handshake, window levels,
 * placement and text lookup. A poll marks the handshake as attached, and from then on a click is
 * stored for later polls instead of being posted by the window. The level functions follow the
 * parent while the application is active and fall back to the normal level when it is not.
 */
#include "ui/module/scantime/endwindows/end_window_support.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/display_manager.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_surface.h"
#include "ui/module/scantime/endwindows/end_window_names.h"

namespace endwin {

namespace {
constexpr double kMeasureHeight = 1000;
}

void PollHandshake::poll(ZEZ1800_progressCancelStatus* status) {
    if (!status) return;
    status->setCancelNum(0);
    mAttachEv = 1;
    if (mCancelEv > 0) status->setCancelNum(1);
}

// True tells the caller to post the answer itself; false means a later poll will deliver it.
bool PollHandshake::click() {
    if (mAttachEv == 0) return true;
    mCancelEv = 1;
    return false;
}

// The pointer is borrowed from the notification and must not outlive it. asObject has to match the
// observed name, because the cast is unchecked.
ZEZ1800_progressCancelStatus* statusOfPoll(const ns::Notification& n, bool asObject) {
    if (asObject) return static_cast<ZEZ1800_progressCancelStatus*>(const_cast<void*>(n.object));
    if (!n.userInfo) return nullptr;
    return n.userInfo.get(kPCancelSts).objectAs<ZEZ1800_progressCancelStatus>().get();
}

// Without a parent an active application leaves the level as it is.
void keepAboveParent(ui::Window& window, const ui::Window* parent, int offset) {
    const int level = !ui::App().isActive() ? static_cast<int>(ui::NormalWindowLevel)
                      : parent              ? parent->level() + offset
                                            : window.level();
    if (window.level() != level) window.setLevel(level);
}

void applicationBecameActive(ui::Window& window, const ui::Window* parent, int offset) {
    if (parent) window.setLevel(parent->level() + offset);
    if (window.isVisible()) window.makeKeyAndOrderFront();
}

void applicationResigned(ui::Window& window) {
    window.setLevel(ui::NormalWindowLevel);
    window.orderFront();
}

ui::Rect centredOn(const ui::Rect& frame, const ui::Rect* parentFrame) {
    if (!parentFrame) return frame;
    ui::Rect r = frame;
    // Rounded down to whole points: 450 in a parent 801 wide gives an offset of 175, not 175.5.
    r.origin.x = parentFrame->origin.x + std::floor((parentFrame->size.width - frame.size.width) / 2);
    r.origin.y = parentFrame->origin.y + std::floor((parentFrame->size.height - frame.size.height) / 2);
    return r;
}

ui::Rect onScreen(const ui::Rect& frame, const ui::Size& minSize) {
    CUIM_DisplayManagerC1400 display;
    return display.getAdjustmentWindowFrame(minSize, frame);
}

Texts::Texts(const void* sender) : mBundle(uim::askModuleBundleIdentifier(sender).value_or("")) {}

std::string Texts::operator()(const char* key, const char* table) const {
    const ZEZ1800_QLLocalizedString strings(mBundle);
    return strings.ls_localizedStringForKey(key, table ? table : kUserInterfaceTable).value_or(uim::kMissingText);
}

double wrappedHeight(const std::string& text, const ui::Font& font, double width) {
    const double h = ui::TextMetrics::shared().wrappedSize(text, font, width).height;
    // Caps very long texts at 1000, so they cannot stretch a window without limit.
    return std::min(h, kMeasureHeight);
}

}  // namespace endwin
