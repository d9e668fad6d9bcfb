// The x11 backend under a private Xvfb: placement in X's y-down coordinates, the pixels the
// window shows, input through XTest (clicks, keys, drags, double clicks, first clicks in a second
// window), the window manager's close message, window properties and screens; and the fallback
// when no display can be used. Every wait ends as soon as what it waits for is there.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/probe_view.h"
#include "platform/ui/testing/xvfb.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/x11_backend.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::testing::Log;

// The server starts at this size, and the expected X rows are worked out from it: a frame whose
// bottom is at y 100 and which is 160 high has its top at row 800 - 100 - 160 = 540.
constexpr int kWidth = 1280, kHeight = 800;
constexpr double kPatience = 30;  // seconds: generous, and every wait ends at its success

// Runs each test with a fresh X11 backend on a server shared by the suite. The backend and the
// test talk to the server over separate connections, and X keeps requests in order only within one
// connection. A result of the backend's work is therefore looked for with pumpUntil, not read once
// and trusted.
struct UiX11 : ::testing::Test {
    // Null when the server could not be started; SetUp then skips the test and gives skipReason.
    static ui::testing::Xvfb* server;
    static std::string skipReason;
    // Borrowed: the application owns the backend. A test that installs another backend must point
    // this at the new one before using the helpers, since move, pixelPoint and showWindow go
    // through it.
    ui::X11Backend* x = nullptr;
    xcb_connection_t* tc = nullptr;  // the test's own connection: XTest, captures, properties
    xcb_window_t root = 0;
    // ProbeViews and ProbeDelegates append their entries here in the order things happen, so tests
    // can check order as well as presence.
    Log log;

    static void SetUpTestSuite() {
        ns::MainThread::markMainThread();
        server = new ui::testing::Xvfb;
        // A failed start is not a test failure: the reason is kept and the null server makes SetUp
        // skip.
        if (!server->start(kWidth, kHeight, &skipReason)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!server) GTEST_SKIP() << "no X server for the x11 tests: " << skipReason;
        ui::Application& app = ui::App();
        app.resetForTesting();
        std::string why;
        auto b = ui::X11Backend::open(server->display().c_str(), &why);
        ASSERT_TRUE(b) << why;
        // Taken before the move below, which leaves b empty.
        x = b.get();
        app.setBackend(std::move(b));
        tc = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(tc));
        // XTest motion is given relative to this root, and window positions are translated to it.
        root = xcb_setup_roots_iterator(xcb_get_setup(tc)).data->root;
        // xkbcommon-x11 needs the XKB extension set up on a connection before it reads a keymap
        // from it; keycodeOf does that on tc.
        ASSERT_TRUE(xkb_x11_setup_xkb_extension(tc, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                                nullptr));
    }
    void TearDown() override {
        // googletest calls TearDown even when SetUp skipped or failed, so both the server and tc
        // may be missing here.
        if (!server) return;
        ui::App().resetForTesting();
        ui::App().setBackend(ui::makeHeadlessBackend());
        if (tc) xcb_disconnect(tc);
    }

    // Dispatches events (and runs the main loop meanwhile) until done holds; false at the bound.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = kPatience) {
        // done is tested before the clock, so a condition that already holds returns true without
        // dispatching anything, and one that comes true with the last event still counts.
        ns::Application& q = ns::Application::shared();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // The wait is cut into slices of 0.05 s because some conditions change with no event
            // arriving here, such as a property on the server. They are looked at again about
            // twenty times a second.
            if (auto e = q.nextEvent(ns::kAnyEventMask, 0.05, true)) q.sendEvent(*e);
        }
        return true;
    }
    // Every input sent before has been translated and dispatched: the pointer is at p and
    // nothing is queued.
    bool settledAt(const Point& p) {
        // The comparison is exact, so p has to be what a whole root pixel reads back as; callers
        // pass the result of pixelPoint, not the point they gave to move.
        return pumpUntil([&] {
            // The false leaves a waiting event in the queue: this only peeks with no wait, and
            // pumpUntil does the dispatching.
            return ui::App().input().pointer() == p &&
                   !ns::Application::shared().nextEvent(ns::kAnyEventMask, 0, false).has_value();
        });
    }

    // Returns once the first Expose has been served, so the window is mapped and can take clicks
    // or the X focus. A timeout is recorded with EXPECT, since ASSERT cannot be used in a function
    // that returns a value, and the window is returned all the same.
    std::shared_ptr<ui::Window> showWindow(const Rect& content,
                                           unsigned mask = ui::TitledWindowMask | ui::ClosableWindowMask) {
        auto w = std::make_shared<ui::Window>(content, mask);
        w->makeKeyAndOrderFront();
        EXPECT_TRUE(pumpUntil([&] { return x->isShown(w->windowNumber()); })) << "the window was never exposed";
        return w;
    }

    // Only queues the request on tc; nothing is sure to reach the server until xcb_flush, so
    // callers can line up a whole gesture and send it at once. rx and ry matter for motion only,
    // where they are absolute root pixels.
    void fake(std::uint8_t type, std::uint8_t detail, int rx = 0, int ry = 0) {
        xcb_test_fake_input(tc, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(rx),
                            static_cast<std::int16_t>(ry), 0);
    }
    // With a null window, p is taken as a screen point already.
    Point screenOf(ui::Window* w, const Point& p) { return w ? w->convertBaseToScreen(p) : p; }
    // p is in the window's base coordinates and is converted with the frame the window has now, so
    // a move computed after the window has moved lands elsewhere on the root.
    void move(ui::Window* w, const Point& p) {
        int rx, ry;
        x->toRoot(screenOf(w, p), &rx, &ry);
        fake(XCB_MOTION_NOTIFY, 0, rx, ry);
    }
    // The screen point the root pixel of p reads back as.
    Point pixelPoint(ui::Window* w, const Point& p) {
        int rx, ry;
        x->toRoot(screenOf(w, p), &rx, &ry);
        // Row 0 is the top one, so on a root 800 high row 0 reads back as y 799 and row 699 as y
        // 100. The fraction lost in going to whole pixels stays lost, which is why settledAt needs
        // this value.
        return Point{double(rx), double(x->rootHeight() - 1 - ry)};
    }
    // The pointer moves once and the presses follow with no delay or motion between them, so times
    // = 2 is a double click. The flush also sends whatever was queued before.
    void click(ui::Window* w, const Point& p, int times = 1) {
        move(w, p);
        for (int i = 0; i < times; ++i) {
            fake(XCB_BUTTON_PRESS, 1);
            fake(XCB_BUTTON_RELEASE, 1);
        }
        xcb_flush(tc);
    }
    // Searches the server's own keymap instead of assuming fixed codes. Only the first layout's
    // unshifted level is searched, so a symbol that needs Shift is not found. Returns 0 when no
    // key has the symbol or the keyboard cannot be read; 0 is not a valid X keycode.
    std::uint8_t keycodeOf(xkb_keysym_t sym) {
        xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const std::int32_t dev = xkb_x11_get_core_keyboard_device_id(tc);
        xkb_keymap* km = dev < 0 ? nullptr : xkb_x11_keymap_new_from_device(ctx, tc, dev, XKB_KEYMAP_COMPILE_NO_FLAGS);
        std::uint8_t found = 0;
        // Without a keymap the km test ends the loop at once; with one, the first key that matches
        // ends it.
        for (xkb_keycode_t k = km ? xkb_keymap_min_keycode(km) : 1; km && k <= xkb_keymap_max_keycode(km) && !found;
             ++k) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(km, k, 0, 0, &syms) > 0 && syms[0] == sym)
                found = static_cast<std::uint8_t>(k);
        }
        if (km) xkb_keymap_unref(km);
        xkb_context_unref(ctx);
        return found;
    }
    // Sends press and release without a flush. The ASSERT leaves only this function, not the test
    // that called it.
    void typeKey(xkb_keysym_t sym) {
        const std::uint8_t k = keycodeOf(sym);
        ASSERT_NE(k, 0) << "no key for symbol " << sym;
        fake(XCB_KEY_PRESS, k);
        fake(XCB_KEY_RELEASE, k);
    }
    // Gives the property's first 64 values at most. An absent property, one of another format and
    // a failed request all come back as an empty vector, so callers test for empty before they
    // index.
    std::vector<std::uint32_t> property(xcb_window_t w, xcb_atom_t prop) {
        std::vector<std::uint32_t> out;
        auto* r =
            xcb_get_property_reply(tc, xcb_get_property(tc, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            // The length is in bytes, four for each value.
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    // The false flag for only-if-exists makes the server create a name it does not know, so 0
    // means the request itself failed. Atoms belong to the server, not the connection, so these
    // equal the ones the backend gets for the same names.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(tc, xcb_intern_atom(tc, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
};

ui::testing::Xvfb* UiX11::server = nullptr;
std::string UiX11::skipReason;

// The actions set by addControls keep a reference to this object, so it must stay in place for as
// long as the controls can act.
struct Controls {
    std::shared_ptr<ui::Button> push, check;
    std::shared_ptr<ui::TextField> label, field;
    int pushActions = 0, checkActions = 0, fieldActions = 0;
    // Shared by the field and the OK button, so that a test can tell which of them acted first.
    Log order;
};

void addControls(ui::Window& w, Controls& c) {
    c.push = std::make_shared<ui::Button>(Rect(200, 10, 90, 32));
    c.push->setTitle("OK");
    // Lets Return press this button without a click, also when the key was typed into the field.
    c.push->setKeyEquivalent("\r");
    c.push->setAction({"ok:", [&c](ui::Responder*) {
                           ++c.pushActions;
                           c.order.push_back("ok");
                       }});
    c.check = std::make_shared<ui::Button>(Rect(10, 60, 120, 18));
    c.check->setButtonType(ui::SwitchButton);
    c.check->setTitle("Tick");
    c.check->setAction({"tick:", [&c](ui::Responder*) { ++c.checkActions; }});
    c.label = std::make_shared<ui::TextField>(Rect(10, 100, 80, 17));
    c.label->setStringValue("Size:");
    c.label->setEditable(false);
    c.label->setBezeled(false);
    c.label->setDrawsBackground(false);
    c.field = std::make_shared<ui::TextField>(Rect(100, 98, 120, 22));
    c.field->setAction({"field:", [&c](ui::Responder*) {
                            ++c.fieldActions;
                            c.order.push_back("field " + c.field->stringValue());
                        }});
    // The casts give the list one element type, which a braced list in a range-for needs.
    for (auto v : {std::static_pointer_cast<ui::View>(c.push), std::static_pointer_cast<ui::View>(c.check),
                   std::static_pointer_cast<ui::View>(c.label), std::static_pointer_cast<ui::View>(c.field)}) {
        w.contentView()->addSubview(v);
    }
}

TEST_F(UiX11, AWindowMapsInXCoordinatesAndShowsItsHeadlessPixels) {
    // The headless rendering first, then the same window on the display.
    auto w = std::make_shared<ui::Window>(Rect(100, 100, 300, 140), ui::TitledWindowMask | ui::ClosableWindowMask);
    Controls c;
    addControls(*w, c);
    auto headless = std::make_unique<ui::HeadlessBackend>();
    ui::HeadlessBackend* h = headless.get();
    // Replaces the backend that SetUp installed; x is not used again until it points at the new
    // X11 backend below.
    ui::App().setBackend(std::move(headless));
    w->makeKeyAndOrderFront();
    w->display();
    cairo_surface_t* s = h->surfaceOf(w->windowNumber());
    ASSERT_TRUE(s);
    // Cairo may hold back drawing; it must be flushed before the pixels are read directly.
    cairo_surface_flush(s);
    const int fw = cairo_image_surface_get_width(s), fh = cairo_image_surface_get_height(s);
    std::vector<std::uint32_t> reference;
    // Rows are copied one at a time because the stride may be longer than fw * 4 bytes. The copy
    // also keeps the pixels once the headless backend has been replaced.
    for (int y = 0; y < fh; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                 y * cairo_image_surface_get_stride(s));
        reference.insert(reference.end(), row, row + fw);
    }
    // Ordered out while the headless backend is still installed, so that ordering it front below
    // is a fresh start on the X11 backend.
    w->orderOut();
    auto b = ui::X11Backend::open(server->display().c_str(), nullptr);
    ASSERT_TRUE(b);
    x = b.get();
    ui::App().setBackend(std::move(b));
    w->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return x->isShown(w->windowNumber()); }));
    const xcb_window_t xid = x->xWindowOf(w->windowNumber());

    // The window's own corner (0, 0), expressed in root pixels, is its place on the screen,
    // whatever its parent is.
    auto* tr = xcb_translate_coordinates_reply(tc, xcb_translate_coordinates(tc, xid, root, 0, 0), nullptr);
    ASSERT_TRUE(tr);
    EXPECT_EQ(tr->dst_x, 100);
    // The frame's bottom lies 100 above the root's bottom and X wants its top, so the whole frame
    // height, title bar included, comes off as well.
    EXPECT_EQ(tr->dst_y, kHeight - 100 - static_cast<int>(w->frame().height()));
    std::free(tr);

    // The share of pixels whose channels all lie within 2 of the reference; the copy may still be
    // on its way when a capture is taken, so look again until it matches or the bound passes.
    double ratio = 0;
    // The result is not checked here: the last ratio is kept and tested after the loop, so a
    // failure shows how close the match came.
    pumpUntil([&] {
        auto* img =
            xcb_get_image_reply(tc,
                                xcb_get_image(tc, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 0, 0, static_cast<std::uint16_t>(fw),
                                              static_cast<std::uint16_t>(fh), ~0u),
                                nullptr);
        // No image, for whatever reason, counts as not there yet and is tried again.
        if (!img) return false;
        const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(img));
        std::size_t same = 0;
        // A reply too short for four bytes a pixel is not indexed; same stays 0 and the loop looks
        // again.
        if (xcb_get_image_data_length(img) >= fw * fh * 4) {
            for (std::size_t i = 0; i < reference.size(); ++i) {
                bool near = true;
                // Compares the three colour bytes and leaves out the top one, which holds alpha in
                // the store.
                for (int sh : {0, 8, 16})
                    near = near && std::abs(int((reference[i] >> sh) & 0xff) - int((px[i] >> sh) & 0xff)) <= 2;
                same += near;
            }
        }
        std::free(img);
        ratio = double(same) / double(reference.size());
        // For a frame of 300 by 160, which is 48000 pixels, up to 240 may differ.
        return ratio >= 0.995;
    });
    EXPECT_GE(ratio, 0.995);
}

TEST_F(UiX11, XTestInputClicksTypesDragsAndCountsClicks) {
    auto w = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    Controls c;
    addControls(*w, c);
    auto a = std::make_shared<ui::testing::ProbeView>(Rect(10, 140, 60, 40), log, "A");
    auto b = std::make_shared<ui::testing::ProbeView>(Rect(120, 140, 60, 40), log, "B");
    w->contentView()->addSubview(a);
    w->contentView()->addSubview(b);
    w->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return x->isShown(w->windowNumber()); }));

    // A click ticks the box and sends one action.
    click(w.get(), Point{20, 69});
    ASSERT_TRUE(pumpUntil([&] { return c.checkActions > 0; }));
    // Moves to an empty spot and waits until that motion has come through. Input arrives in order,
    // so a second action from the click would have been counted by then, which makes the check for
    // exactly one meaningful.
    move(w.get(), Point{5, 5});
    xcb_flush(tc);
    ASSERT_TRUE(settledAt(pixelPoint(w.get(), Point{5, 5})));
    EXPECT_EQ(c.check->state(), ui::OnState);
    EXPECT_EQ(c.checkActions, 1);

    // Keys through the server's keymap: "12.5", then Return ends editing and presses OK.
    click(w.get(), Point{160, 109});
    // Keys go to the first responder, so none are typed until the field's editor has become it.
    ASSERT_TRUE(pumpUntil([&] { return w->fieldEditor(false) && w->firstResponder() == w->fieldEditor(false); }));
    for (xkb_keysym_t s : {XKB_KEY_1, XKB_KEY_2, XKB_KEY_period, XKB_KEY_5, XKB_KEY_Return}) typeKey(s);
    xcb_flush(tc);
    // OK acts last, so once it has, the field's value and the order are final.
    ASSERT_TRUE(pumpUntil([&] { return c.pushActions > 0; }));
    EXPECT_EQ(c.field->stringValue(), "12.5");
    EXPECT_EQ(c.order, (Log{"field 12.5", "ok"}));

    // Modifier keys come as flags-changed: Shift, and Ctrl as the command key.
    const std::uint8_t shift = keycodeOf(XKB_KEY_Shift_L), ctrl = keycodeOf(XKB_KEY_Control_L);
    ASSERT_TRUE(shift && ctrl);
    fake(XCB_KEY_PRESS, shift);
    fake(XCB_KEY_PRESS, ctrl);
    xcb_flush(tc);
    EXPECT_TRUE(pumpUntil([&] { return ui::App().input().modifiers() == (ui::ShiftKeyMask | ui::CommandKeyMask); }));
    // Both keys are let go and the change is awaited, so the clicks that follow carry no
    // modifiers.
    fake(XCB_KEY_RELEASE, ctrl);
    fake(XCB_KEY_RELEASE, shift);
    xcb_flush(tc);
    EXPECT_TRUE(pumpUntil([&] { return ui::App().input().modifiers() == 0; }));

    // A drag that ends over another view stays with the view that got the press.
    move(w.get(), Point{30, 160});
    fake(XCB_BUTTON_PRESS, 1);
    // A spans x 10 to 70 and B 120 to 180: the drag starts in A, crosses the gap at 100 and ends
    // well inside B.
    for (double px : {60.0, 100.0, 140.0, 150.0}) move(w.get(), Point{px, 160});
    fake(XCB_BUTTON_RELEASE, 1);
    xcb_flush(tc);
    ASSERT_TRUE(pumpUntil([&] { return !log.empty() && log.back() == "A up"; }));
    ASSERT_TRUE(settledAt(pixelPoint(w.get(), Point{150, 160})));
    Log mouse;
    for (const auto& e : log) {
        // Every entry from B is kept, whatever its kind, so that even one fails the check below;
        // from A only the mouse entries are of interest.
        if (e == "A down" || e == "A dragged" || e == "A up" || e.rfind("B", 0) == 0) mouse.push_back(e);
    }
    // A press, at least one drag and a release; the exact number of drags is left open.
    ASSERT_GE(mouse.size(), 3u);
    EXPECT_EQ(mouse.front(), "A down");
    EXPECT_EQ(mouse.back(), "A up");
    // rfind with position 0 tests for a prefix: it gives 0 when the entry starts with B and npos
    // otherwise.
    for (const auto& entry : mouse) EXPECT_EQ(entry.rfind("B", 0), std::string::npos) << entry;

    // A quick second click counts two.
    std::vector<int> counts;
    // The first press has to count one although the drag above began with a press in the same
    // view.
    a->onMouseDown = [&](const ui::Event& e) { counts.push_back(e.clickCount()); };
    click(w.get(), Point{40, 150}, 2);
    ASSERT_TRUE(pumpUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST_F(UiX11, AClickOnASecondWindowMakesItKeyBeforeItActsAndTheCloseMessageAsksTheDelegate) {
    auto first = showWindow(Rect(100, 100, 200, 120));
    auto second = std::make_shared<ui::Window>(Rect(500, 100, 200, 120), ui::TitledWindowMask | ui::ClosableWindowMask);
    auto probe = std::make_shared<ui::testing::ProbeView>(Rect(20, 20, 100, 60), log, "P");
    // The view accepts the click that makes its window key; the test needs the press to reach it.
    probe->firstMouseAnswer = true;
    bool keyWhenActing = false;
    // Records the state at the moment the view acts; looking after the click could not show which
    // came first.
    probe->onMouseDown = [&](const ui::Event&) { keyWhenActing = second->isKeyWindow(); };
    second->contentView()->addSubview(probe);
    second->orderFront();
    ASSERT_TRUE(pumpUntil([&] { return x->isShown(second->windowNumber()); }));
    // Puts the key status on the other window, so that only the click can bring it to the second
    // one.
    first->makeKeyWindow();
    ASSERT_TRUE(first->isKeyWindow());
    click(second.get(), Point{60, 50});
    auto logged = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); };
    ASSERT_TRUE(pumpUntil([&] { return logged("P up"); }));
    EXPECT_TRUE(keyWhenActing);
    EXPECT_TRUE(second->isKeyWindow());

    // WM_DELETE_WINDOW takes the close path: the delegate is asked, and its NO keeps the window.
    auto delegate = std::make_shared<ui::testing::ProbeDelegate>(log, "second");
    delegate->shouldClose = false;
    second->setDelegate(delegate);
    log.clear();
    // Sends what a window manager sends when the user closes a window; the atoms and window id are
    // looked up afresh on each call.
    auto sendDelete = [&] {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = x->xWindowOf(second->windowNumber());
        ev.type = atom("WM_PROTOCOLS");
        ev.data.data32[0] = atom("WM_DELETE_WINDOW");
        // With an empty event mask the server delivers the event to the client that created the
        // window, here the backend's connection.
        xcb_send_event(tc, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(tc);
    };
    sendDelete();
    ASSERT_TRUE(pumpUntil([&] { return logged("second shouldClose"); }));
    // Being asked must not be enough: the close goes on only after a yes, which the second message
    // gets.
    EXPECT_FALSE(logged("second willClose"));
    EXPECT_TRUE(second->isVisible());
    delegate->shouldClose = true;
    sendDelete();
    ASSERT_TRUE(pumpUntil([&] { return !second->isVisible(); }));
    EXPECT_TRUE(logged("second willClose"));
}

TEST_F(UiX11, WindowsAreUndecoratedTypedLevelledTransientAndScreensComeFromTheServer) {
    auto main = showWindow(Rect(100, 100, 200, 120));
    auto floating = std::make_shared<ui::Panel>(Rect(400, 100, 150, 80), ui::TitledWindowMask | ui::UtilityWindowMask);
    floating->setLevel(ui::FloatingWindowLevel);
    auto child = std::make_shared<ui::Window>(Rect(120, 120, 80, 40), ui::BorderlessWindowMask);
    main->addChildWindow(child.get(), ui::WindowAbove);
    floating->orderFront();
    child->orderFront();
    const xcb_window_t m = x->xWindowOf(main->windowNumber()), f = x->xWindowOf(floating->windowNumber()),
                       ch = x->xWindowOf(child->windowNumber());
    // The ids exist as soon as the windows are ordered front, so the properties can be looked up
    // without waiting for an Expose.
    ASSERT_TRUE(m && f && ch);
    // Our requests and the test's travel on different connections: look until they are there.
    auto eventually = [&](const std::function<bool()>& ok) { return pumpUntil(ok); };
    EXPECT_TRUE(eventually([&] {
        return property(m, atom("_MOTIF_WM_HINTS")) == (std::vector<std::uint32_t>{2, 0, 0, 0, 0});
    }));
    EXPECT_TRUE(eventually([&] {
        return property(f, atom("_NET_WM_STATE")) == (std::vector<std::uint32_t>{atom("_NET_WM_STATE_ABOVE")});
    }));
    // A window at the normal level carries no state; property gives an empty vector when it is
    // absent.
    EXPECT_TRUE(property(m, atom("_NET_WM_STATE")).empty());
    EXPECT_TRUE(eventually([&] {
        return property(f, atom("_NET_WM_WINDOW_TYPE")) ==
               (std::vector<std::uint32_t>{atom("_NET_WM_WINDOW_TYPE_UTILITY")});
    }));
    EXPECT_TRUE(eventually([&] { return property(ch, XCB_ATOM_WM_TRANSIENT_FOR) == (std::vector<std::uint32_t>{m}); }));
    EXPECT_TRUE(eventually(
        [&] { return property(m, atom("WM_PROTOCOLS")) == (std::vector<std::uint32_t>{atom("WM_DELETE_WINDOW")}); }));

    // requestUserAttention: the urgency hint, until cancelled.
    const int request = ui::App().requestUserAttention(ui::CriticalRequest);
    EXPECT_TRUE(eventually([&] {
        auto hints = property(m, XCB_ATOM_WM_HINTS);
        // The empty test comes first because the property may not have been written yet.
        return !hints.empty() && (hints[0] & 256u);
    }));
    ui::App().cancelUserAttentionRequest(request);
    EXPECT_TRUE(eventually([&] {
        auto hints = property(m, XCB_ATOM_WM_HINTS);
        return !hints.empty() && !(hints[0] & 256u);
    }));

    // Cursors: the core font's for the system cursors, a RENDER cursor for a picture.
    ui::App().setCurrentCursor(ui::Cursor::IBeamCursor());
    const std::uint32_t ibeam = x->currentXCursor();
    EXPECT_NE(ibeam, 0u);
    auto picture = std::make_shared<ui::Cursor>(ui::Cursor::crosshairCursor()->image(), Point{8, 8});
    ui::App().setCurrentCursor(picture);
    EXPECT_NE(x->currentXCursor(), 0u);
    EXPECT_NE(x->currentXCursor(), ibeam);
    ui::App().setCurrentCursor(ui::Cursor::IBeamCursor());
    // Going back to the same system cursor must give the same X id as before.
    EXPECT_EQ(x->currentXCursor(), ibeam);

    // Screens: the RandR monitor, y up; the visible frame follows _NET_WORKAREA.
    auto screens = x->screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0].first, Rect(0, 0, kWidth, kHeight));
    // Nothing has set a work area yet, so the visible frame is the whole screen.
    EXPECT_EQ(screens[0].second, Rect(0, 0, kWidth, kHeight));
    // Given as x, y, width and height with y down: a strip of 30 rows at the top is taken. The
    // rest, rows 30 to 799, reaches the bottom, so turned y up it starts at 800 - 30 - 770 = 0 and
    // is 770 high.
    const std::uint32_t work[] = {0, 30, kWidth, kHeight - 30};
    xcb_change_property(tc, XCB_PROP_MODE_REPLACE, root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, work);
    xcb_flush(tc);
    EXPECT_TRUE(eventually([&] { return x->screens()[0].second == Rect(0, 0, kWidth, kHeight - 30); }));
    EXPECT_EQ(x->screens()[0].first, Rect(0, 0, kWidth, kHeight));
}

TEST_F(UiX11, ATitleDragMovesTheXWindowAndFocusChangesActivate) {
    auto w = showWindow(Rect(100, 100, 200, 120));
    const xcb_window_t xid = x->xWindowOf(w->windowNumber());
    const double fh = w->frame().height();
    // Our own moves: the frame follows the pointer, and the X window follows the frame.
    move(w.get(), Point{60, fh - 8});
    fake(XCB_BUTTON_PRESS, 1);
    // The points are all computed before any event is dispatched, while the frame is still at
    // (100, 100). Were events pumped in between, the window's own motion would be added to each
    // later point. The last step is (+50, -30), which gives the origin (150, 70) expected below.
    for (int i = 1; i <= 5; ++i) move(w.get(), Point{60 + 10.0 * i, fh - 8 - 6.0 * i});
    fake(XCB_BUTTON_RELEASE, 1);
    xcb_flush(tc);
    ASSERT_TRUE(pumpUntil([&] {
        return w->frame().origin == Point{150, 70};
    })) << w->frame().origin.x
        << ", " << w->frame().origin.y;
    // The frame is the toolkit's state and changes first; the X window follows over the backend's
    // connection, so it gets a wait of its own.
    EXPECT_TRUE(pumpUntil([&] {
        auto* tr = xcb_translate_coordinates_reply(tc, xcb_translate_coordinates(tc, xid, root, 0, 0), nullptr);
        const bool there = tr && tr->dst_x == 150 && tr->dst_y == kHeight - 70 - static_cast<int>(fh);
        std::free(tr);
        return there;
    }));

    // The X focus: in makes the window key and the application active, out deactivates.
    auto other = showWindow(Rect(500, 100, 200, 120));
    // Showing the other window made it key. Key status goes back to w and the application is
    // deactivated, so that neither half of the condition below holds before the focus arrives.
    w->makeKeyWindow();
    ui::App().deactivate();
    // X refuses the focus to a window that is not viewable; showWindow has already waited for
    // that.
    xcb_set_input_focus(tc, XCB_INPUT_FOCUS_NONE, x->xWindowOf(other->windowNumber()), XCB_CURRENT_TIME);
    xcb_flush(tc);
    EXPECT_TRUE(pumpUntil([&] { return ui::App().isActive() && other->isKeyWindow(); }));
    // The root is not one of the toolkit's windows, so the focus leaves the application
    // altogether.
    xcb_set_input_focus(tc, XCB_INPUT_FOCUS_NONE, root, XCB_CURRENT_TIME);
    xcb_flush(tc);
    EXPECT_TRUE(pumpUntil([&] { return !ui::App().isActive(); }));
}

TEST_F(UiX11, DuringAModalSessionClicksOnOtherWindowsReachNothing) {
    auto other = showWindow(Rect(100, 100, 200, 120));
    Controls c;
    addControls(*other, c);
    other->display();
    auto dialog = std::make_shared<ui::Panel>(Rect(500, 100, 200, 100), ui::TitledWindowMask);
    auto done = std::make_shared<ui::Button>(Rect(100, 10, 90, 32));
    done->setTitle("Done");
    done->setAction({"done:", [](ui::Responder*) { ui::App().stopModalWithCode(ui::kOKButton); }});
    dialog->contentView()->addSubview(done);
    // Inside the session: a click on the other window's box, then one on the dialog's button.
    bool sent = false;
    // runModalForWindow does not return until the session ends, so the clicks have to come from
    // inside it. The timer is registered for the modal mode and repeats until the dialog is on the
    // screen.
    ns::Timer t = ns::RunLoop::main().addTimer(
        0.01, true,
        [&] {
            // sent keeps the repeating timer from clicking again while the first clicks are still
            // on their way.
            if (sent || !x->isShown(dialog->windowNumber())) return;
            sent = true;
            // Both clicks go over one connection, so this one arrives before the one that ends the
            // session. When Done has acted, the box has had its chance to react.
            click(other.get(), Point{20, 69});
            click(dialog.get(), Point{145, 26});
        },
        ns::kModalPanelRunLoopMode);
    EXPECT_EQ(ui::App().runModalForWindow(dialog.get()), ui::kOKButton);
    // The timer repeats and its block refers to locals of this test, so it must not outlive them.
    t.invalidate();
    EXPECT_EQ(c.checkActions, 0);
    EXPECT_EQ(c.check->state(), ui::OffState);
}

// A plain TEST without the fixture, so it runs even where no X server can be started.
TEST(UiX11Fallback, WithoutAUsableDisplayTheHeadlessBackendStays) {
    std::string why;
    EXPECT_FALSE(ui::X11Backend::open("", &why));
    EXPECT_EQ(why, "DISPLAY is not set");
    EXPECT_FALSE(ui::X11Backend::open(":65000", &why));  // no server there
    EXPECT_NE(why.find("cannot connect"), std::string::npos);

    ns::MainThread::markMainThread();
    // Installed first, so that the name check at the end shows that a failed useDisplay left the
    // backend alone.
    ui::App().setBackend(ui::makeHeadlessBackend());
    const char* old = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the pointer getenv returned; after that, old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("DISPLAY", ":65000", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ui::App().useDisplay());
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("no display"), std::string::npos) << warning;
    EXPECT_STREQ(ui::App().backend().name(), "headless");
    // A variable that was not set is removed again, not left behind as an empty one.
    if (old) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

}  // namespace
