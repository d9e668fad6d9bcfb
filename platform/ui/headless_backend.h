// The headless backend: windows live in memory as ARGB32 backing stores, one screen of
// 1440 × 900 points (visible 1440 × 877 below a 23-point menu bar), and PNG renderings of a window
// or of the whole screen. Snapshots named by tests go to QL_UI_SNAPSHOT_DIR when it is set.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/backend.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    const char* name() const override { return "headless"; }
    std::vector<std::pair<Rect, Rect>> screens() const override { return screens_; }
    void windowOrdered(Window&, bool) override {}
    void windowFrameChanged(Window&) override {}
    void windowDestroyed(int windowNumber) override;
    cairo_surface_t* backingStore(Window& window) override;
    void present(Window& window, const Rect& damage) override;
    void setCursor(const Cursor& cursor) override;

    // Stands for a desktop with its own menu bar, unless a test says otherwise.
    bool hasMenuBar() const override { return hasMenuBar_; }
    void setHasMenuBar(bool on) { hasMenuBar_ = on; }

    // Tests: no screen at all, or another size.
    void setScreens(std::vector<std::pair<Rect, Rect>> screens) { screens_ = std::move(screens); }

    // The backing store of a window as it is now (nullptr before its first drawing).
    cairo_surface_t* surfaceOf(int windowNumber) const;
    // One pixel of a window's store (window coordinates, y up) as 0xAARRGGBB; 0 outside.
    std::uint32_t pixel(int windowNumber, double x, double y) const;
    bool writePNG(int windowNumber, const std::string& path) const;
    // The visible windows composed back to front on the screen.
    bool renderScreen(const std::string& path) const;
    // path inside QL_UI_SNAPSHOT_DIR, or empty when it is not set.
    static std::string snapshotPath(const std::string& name);
    int presentCount() const { return presents_; }
    const Cursor* cursor() const { return cursor_; }

private:
    std::vector<std::pair<Rect, Rect>> screens_;
    std::map<int, cairo_surface_t*> stores_;
    int presents_ = 0;
    bool hasMenuBar_ = true;
    const Cursor* cursor_ = nullptr;
};

}  // namespace ui
