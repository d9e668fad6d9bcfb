// The x11 backend: top-level X windows over xcb that show the toolkit's backing stores.
//
// Windows are undecorated (Motif hints) and keep the toolkit's own title bar, whose presses the
// window's sendEvent sees; WM_DELETE_WINDOW takes the close path. Each window draws into an
// ARGB32 image store exactly as headless windows do; after each display pass and on Expose the
// damaged part is copied to the X window through a cairo-xcb surface, so the screen shows the
// pixels the tests see. A reader thread waits on the connection and hands raw input, in batches,
// to the main thread's input translator (all common modes, so tracking loops and modal sessions
// get it). Screen coordinates run y up from the bottom of the X root; X runs y down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/backend.h"

struct xcb_connection_t;

namespace ui {

class X11Backend : public Backend {
public:
    // nullptr with the reason in why when the display cannot be opened.
    static std::unique_ptr<X11Backend> open(const char* display, std::string* why);
    ~X11Backend() override;

    const char* name() const override { return "x11"; }
    std::vector<std::pair<Rect, Rect>> screens() const override;
    void windowOrdered(Window& window, bool visible) override;
    void windowFrameChanged(Window& window) override;
    void windowDestroyed(int windowNumber) override;
    cairo_surface_t* backingStore(Window& window) override;
    void present(Window& window, const Rect& damage) override;
    void setCursor(const Cursor& cursor) override;
    void setUrgent(bool on) override;
    // X has no menu bar of its own: the toolkit draws one.
    bool hasMenuBar() const override { return false; }

    // Tests and tools.
    xcb_connection_t* connection() const;
    std::uint32_t xWindowOf(int windowNumber) const;  // 0: none
    // The window is mapped and has shown its store since (its first Expose was served).
    bool isShown(int windowNumber) const;
    int rootWidth() const;
    int rootHeight() const;
    // A screen point (y up) as the root's pixel (y down).
    void toRoot(const Point& screen, int* x, int* y) const;
    // The X cursor set on the windows now (0: the default).
    std::uint32_t currentXCursor() const;

private:
    struct Impl;
    explicit X11Backend(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> d_;
};

}  // namespace ui
