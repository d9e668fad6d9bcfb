// The backend: where windows appear, how damage is presented and where raw input comes from.
//
// The toolkit calls a backend on the main thread only. A backend owns one backing store per
// window (an ARGB32 cairo surface the size of the frame, in device pixels); the window draws into
// it and then presents the damaged part. Raw input of every backend goes through one
// InputTranslator, which makes the events the application dispatches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Window;
class Cursor;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // Screens, main screen first; empty when there is none.
    virtual std::vector<std::pair<Rect, Rect>> screens() const = 0;  // frame, visible frame

    // A window appeared on screen, changed frame or level, or was ordered out; the order is the
    // application's (front to back) at the time of the call.
    virtual void windowOrdered(Window& window, bool visible) = 0;
    virtual void windowFrameChanged(Window& window) = 0;
    virtual void windowDestroyed(int windowNumber) = 0;

    // The window's backing store, made or resized to its frame. Never null for a live window.
    virtual cairo_surface_t* backingStore(Window& window) = 0;
    // Shows the damaged part (window coordinates, y up) of the backing store.
    virtual void present(Window& window, const Rect& damage) = 0;

    virtual void setCursor(const Cursor& cursor) = 0;
    // Whether the desktop shows the application's main menu itself; without, the toolkit draws a
    // menu bar window (menu_bar.h).
    virtual bool hasMenuBar() const { return true; }
    // The application asks for (or stops asking for) the user's attention.
    virtual void setUrgent(bool) {}
};

// Raw input, as a backend (or the test driver) reports it, becomes events on the application's
// queue: the window under the pointer (or the one that got the press, until the release), window
// coordinates, click counts, drags told apart from moves, and flags-changed events.
class InputTranslator {
public:
    static constexpr double kDoubleClickSeconds = 0.5;
    static constexpr double kDoubleClickDistance = 4;

    void pointerMoved(const Point& screen);
    void buttonDown(const Point& screen, unsigned modifiers = 0);
    void buttonUp(const Point& screen, unsigned modifiers = 0);
    void rightButtonDown(const Point& screen, unsigned modifiers = 0);
    void rightButtonUp(const Point& screen, unsigned modifiers = 0);
    void key(const std::string& characters, int keyCode, unsigned modifiers, bool down);
    void modifiersChanged(unsigned modifiers);
    void scroll(const Point& screen, double dx, double dy);

    Point pointer() const { return pointer_; }
    unsigned modifiers() const { return modifiers_; }
    bool buttonIsDown() const { return grab_ != 0; }
    void reset();

private:
    void post(int type, const Point& screen, int windowNumber, unsigned modifiers);

    Point pointer_;
    unsigned modifiers_ = 0;
    int grab_ = 0;  // window number that got the press
    int rightGrab_ = 0;
    double lastDownTime_ = -1e9;
    Point lastDownPoint_;
    int clickCount_ = 0;
};

std::unique_ptr<Backend> makeHeadlessBackend();
// The X display named by display (DISPLAY when null); nullptr with the reason in why when it
// cannot be used.
std::unique_ptr<Backend> makeX11Backend(const char* display, std::string* why);

}  // namespace ui
