// Test support for the end-to-end suite on a real X server: a private Xvfb, input sent with XTest
// as a user's mouse and keyboard would send it, the windows found by their titles, their pixels
// read back, and the places of controls taken from twain-scan's view-tree dumps.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/installed_copy.h"
#include "platform/ui/testing/xvfb.h"

namespace e2e {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // pixels from the top-left corner of a window's frame
    double midX() const { return x + w / 2; }
    double midY() const { return y + h / 2; }
};

// What a dump of one window says about its views: each view's box in the window's frame, with
// its class, title, tool tip and whether it (or one above it) is hidden.
struct DumpedView {
    std::string className, title, toolTip;
    int tag = 0;
    bool hidden = false;
    Box box;
};

struct WindowDump {
    std::string title;
    double width = 0, height = 0;
    std::vector<DumpedView> views;
    // The first shown view of that title (or tool tip, or class), else none.
    std::optional<Box> byTitle(const std::string& title) const;
    std::optional<Box> byToolTip(const std::string& tip) const;
    std::optional<Box> byClass(const std::string& className) const;
};

// Reads a file that twain-scan's "dump" step wrote; nullopt with the reason when it cannot.
std::optional<WindowDump> readWindowDump(const std::string& path, std::string* why);

// An RGB picture of a window as the X server shows it.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
    bool writePNG(const std::string& path) const;
    // Mean and spread of the grey values inside the box (clipped to the picture).
    double mean(const Box& b) const;
    double spread(const Box& b) const;
    // The bounding box of the pixels within tolerance of that colour, in the rows from fromRow
    // down; none when there are none.
    std::optional<Box> boxOf(int r, int g, int b, int tolerance, int fromRow = 0) const;
    // The darkest grey inside the box (255 for an empty box): black text shows an enabled button.
    double darkest(const Box& b) const;
};

// A program run in the background with its output in a file; ended by its own process id.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Runs command with /bin/sh in folder, stdout and stderr to log.
    bool start(const std::string& command, const std::string& folder, const std::string& log);
    // Waits for the end, at most seconds; the exit code, or nullopt when it still runs.
    std::optional<int> wait(double seconds);
    bool running();
    std::string output() const;

private:
    pid_t pid_ = -1;
    std::optional<int> code_;
    std::string log_;
};

class Desk {
public:
    Desk() = default;
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Starts the server and connects; false with the reason (no Xvfb, no XTest).
    bool start(int width, int height, std::string* why);
    const std::string& display() const { return server_.display(); }

    // The shown top-level window with that title, waited for at most seconds.
    std::optional<xcb_window_t> waitWindow(const std::string& title, double seconds);
    // The front-most shown top-level window, whatever its title.
    std::optional<xcb_window_t> frontWindow();
    // Whether a shown top-level window has that title now.
    bool hasWindow(const std::string& title);
    // The window's frame on the root window: x, y from the top-left corner of the screen.
    std::optional<Box> frame(xcb_window_t window);
    std::optional<Picture> capture(xcb_window_t window);
    // The whole screen (what a failing case leaves behind).
    std::optional<Picture> captureScreen();

    // Input through XTest, at points of a window's frame (pixels from its top-left corner).
    void move(xcb_window_t window, double x, double y);
    void click(xcb_window_t window, double x, double y);
    void drag(xcb_window_t window, double x1, double y1, double x2, double y2, int steps = 8);
    // A key by its symbol (an X keysym), pressed and released.
    void key(std::uint32_t keysym);

    // Runs until done holds (looking every 50 ms), at most seconds.
    static bool waitFor(const std::function<bool()>& done, double seconds);

private:
    void fake(std::uint8_t type, std::uint8_t detail, int x, int y);
    std::optional<std::pair<int, int>> rootPoint(xcb_window_t window, double x, double y);

    ui::testing::Xvfb server_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// Waits until the box of the window shows a picture (a spread of greys above `spread`) that stays
// the same for two looks in a row: drawn, and done drawing.
bool waitPicture(Desk& desk, xcb_window_t window, const Box& box, double spread, double seconds);
// Whether the window's work is over: the button's caption is black again (grey while the window
// is masked for a preview, a scan or a redraw), the same on two looks in a row.
bool idleAt(const Box& button, xcb_window_t window, Desk& desk, double seconds);

// What the cases of a suite share: the desk and the tree installed as a user gets it, made once
// for the suite. A machine without Xvfb skips the cases; one whose Xvfb does not start fails them.
class Stage {
public:
    // SetUpTestSuite: the screen's size and the start of the installed copy's folder name.
    void open(int width, int height, const std::string& copyName);
    // TearDownTestSuite.
    void close();
    // SetUp: skips or fails the case as the stage came out.
    void enter() const;
    Desk* desk() const { return desk_; }
    ql_testing::InstalledCopy* install() const { return install_; }

private:
    Desk* desk_ = nullptr;
    ql_testing::InstalledCopy* install_ = nullptr;
    std::string skipReason_;
};

}  // namespace e2e
