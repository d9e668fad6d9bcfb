/*
 * Turns raw pointer, button, key and scroll reports into ns::Event records and posts them on the
 * application's queue; nothing is dispatched here. Moves, drags and button events go through
 * post(), which adds window coordinates and the click count, while key, flags and scroll events
 * are filled in by their own methods. The remembered pointer, modifiers and pressed window link
 * one report to the next, so reports must arrive in the order they happened.
 */
#include "platform/ui/backend.h"

#include <cmath>

#include "platform/ns/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace ui {

void InputTranslator::reset() {
    pointer_ = Point{};
    modifiers_ = 0;
    grab_ = rightGrab_ = 0;
    // So far back that the next press counts as a first click, whatever lastDownPoint_ still
    // holds.
    lastDownTime_ = -1e9;
    clickCount_ = 0;
}

void InputTranslator::post(int type, const Point& screen, int windowNumber, unsigned modifiers) {
    Application& app = Application::sharedApplication();
    ns::Event e;
    e.type = type;
    e.windowNumber = windowNumber;
    e.screenX = screen.x;
    e.screenY = screen.y;
    // When no window has this number, x and y carry the screen coordinates instead.
    if (Window* w = app.windowWithWindowNumber(windowNumber)) {
        const Point local = w->convertScreenToBase(screen);
        e.x = local.x;
        e.y = local.y;
    } else {
        e.x = screen.x;
        e.y = screen.y;
    }
    e.modifierFlags = modifiers;
    e.clickCount = (type == LeftMouseDown || type == LeftMouseUp || type == LeftMouseDragged) ? clickCount_ : 0;
    e.timestamp = ns::currentClock().nowSeconds();
    app.postEvent(e);
}

namespace {
int windowUnder(const Point& p) {
    Window* w = Application::sharedApplication().windowAtScreenPoint(p);
    return w ? w->windowNumber() : 0;
}
}  // namespace

void InputTranslator::pointerMoved(const Point& screen) {
    pointer_ = screen;
    // Left is tested first, so with both buttons held the drag is a left one. The -1 of a press
    // outside every window counts as held too, which keeps the movement from turning into plain
    // moves.
    if (grab_) {
        post(LeftMouseDragged, screen, grab_, modifiers_);
    } else if (rightGrab_) {
        post(RightMouseDragged, screen, rightGrab_, modifiers_);
    } else {
        post(MouseMoved, screen, windowUnder(screen), modifiers_);
    }
}

void InputTranslator::buttonDown(const Point& screen, unsigned modifiers) {
    const double now = ns::currentClock().nowSeconds();
    // Posted before the press, so that the queue shows the pointer arriving before the button goes
    // down.
    if (!(pointer_ == screen)) pointerMoved(screen);
    pointer_ = screen;
    // A click close in time and place to the last one counts up.
    const bool near = std::hypot(screen.x - lastDownPoint_.x, screen.y - lastDownPoint_.y) <= kDoubleClickDistance;
    // Each press is compared with the one before it, not with the first: presses at 10.0, 10.4 and
    // 10.8 s on one spot count 1, 2, 3, but one 3 across and 3 up from the last (about 4.24 away)
    // starts again at 1. post() reads the count, so it is set first.
    clickCount_ = (now - lastDownTime_ <= kDoubleClickSeconds && near) ? clickCount_ + 1 : 1;
    lastDownTime_ = now;
    lastDownPoint_ = screen;
    grab_ = windowUnder(screen);
    post(LeftMouseDown, screen, grab_, modifiers | modifiers_);
    if (grab_ == 0) grab_ = -1;  // pressed outside every window: the drags go nowhere
}

void InputTranslator::buttonUp(const Point& screen, unsigned modifiers) {
    // grab_ is still set here, so the last movement goes out as a drag to the pressed window,
    // ahead of the release.
    if (!(pointer_ == screen)) pointerMoved(screen);
    pointer_ = screen;
    const int window = grab_ > 0 ? grab_ : 0;
    grab_ = 0;
    post(LeftMouseUp, screen, window, modifiers | modifiers_);
}

void InputTranslator::rightButtonDown(const Point& screen, unsigned modifiers) {
    pointer_ = screen;
    rightGrab_ = windowUnder(screen);
    post(RightMouseDown, screen, rightGrab_, modifiers | modifiers_);
}

void InputTranslator::rightButtonUp(const Point& screen, unsigned modifiers) {
    pointer_ = screen;
    const int window = rightGrab_;
    rightGrab_ = 0;
    post(RightMouseUp, screen, window, modifiers | modifiers_);
}

void InputTranslator::key(const std::string& characters, int keyCode, unsigned modifiers, bool down) {
    Application& app = Application::sharedApplication();
    ns::Event e;
    e.type = down ? KeyDown : KeyUp;
    // Keys go to the key window wherever the pointer is, with number 0 when there is none.
    Window* key = app.keyWindow();
    e.windowNumber = key ? key->windowNumber() : 0;
    e.characters = characters;
    e.keyCode = keyCode;
    e.modifierFlags = modifiers | modifiers_;
    e.screenX = pointer_.x;
    e.screenY = pointer_.y;
    e.timestamp = ns::currentClock().nowSeconds();
    app.postEvent(e);
}

void InputTranslator::modifiersChanged(unsigned modifiers) {
    if (modifiers == modifiers_) return;
    modifiers_ = modifiers;
    Application& app = Application::sharedApplication();
    ns::Event e;
    e.type = FlagsChanged;
    Window* key = app.keyWindow();
    e.windowNumber = key ? key->windowNumber() : 0;
    e.modifierFlags = modifiers;
    e.screenX = pointer_.x;
    e.screenY = pointer_.y;
    e.timestamp = ns::currentClock().nowSeconds();
    app.postEvent(e);
}

void InputTranslator::scroll(const Point& screen, double dx, double dy) {
    pointer_ = screen;
    Application& app = Application::sharedApplication();
    ns::Event e;
    e.type = ScrollWheel;
    // Unlike a drag, a scroll goes to the window under the pointer even while a button is held.
    e.windowNumber = windowUnder(screen);
    if (Window* w = app.windowWithWindowNumber(e.windowNumber)) {
        const Point local = w->convertScreenToBase(screen);
        e.x = local.x;
        e.y = local.y;
    }
    e.screenX = screen.x;
    e.screenY = screen.y;
    e.deltaX = dx;
    e.deltaY = dy;
    e.modifierFlags = modifiers_;
    e.timestamp = ns::currentClock().nowSeconds();
    app.postEvent(e);
}

}  // namespace ui
