/*
 * Puts the toolkit's windows on an X server through XCB and cairo and brings the server's input
 * back to the application. Opening connects, interns atoms, reads the keymap and then starts a
 * reader thread, which waits on the connection, turns X events into Raw records and posts them in
 * batches to the main run loop, where Impl::handle acts on them. The other way, the window calls
 * create, move and stack X windows, while drawing goes to an image surface in client memory that
 * is copied to the X window on present or exposure. The two threads share the atomic root size and
 * the stale mark of the screen list; the keyboard state belongs to the reader once it runs. On
 * destruction the reader is stopped and joined before the windows and the connection go.
 */
#include "platform/ui/x11_backend.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/xcb.h>
// The XKB protocol header names a member "explicit", which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/event.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// Raw input and window news as the reader thread reads them; the main thread acts on them.
struct Raw {
    // The kind decides which fields carry meaning: xid for Expose, Delete and the focus kinds, x
    // to h for Expose, dx and dy for Scroll, chars and code for the two key kinds. The rest keep
    // their defaults.
    enum Kind { Motion, Down, Up, RightDown, RightUp, Scroll, Key, KeyUp, Flags, Expose, Delete, FocusIn, FocusOut };
    explicit Raw(Kind k) : kind(k) {}
    Kind kind;
    Point p;
    // In the toolkit's flags, not X's state bits. Motion leaves it 0.
    unsigned mods = 0;
    std::string chars;
    // The X keycode, untouched by layout or modifiers.
    int code = 0;
    double dx = 0, dy = 0;
    xcb_window_t xid = 0;
    // The exposed area in the X window's own pixels, y down from its top.
    int x = 0, y = 0, w = 0, h = 0;
};

// Serves the pointer buttons; keys take their flags from the tracked XKB state instead. A state
// with Shift and Control set gives ShiftKeyMask | CommandKeyMask. Lock modifiers have no flag here
// and drop out.
unsigned flagsOfState(std::uint16_t state) {
    // Ctrl is the command key and Super the control key, as the keyboards of the suite's users
    // expect of shortcuts.
    unsigned f = 0;
    if (state & XCB_MOD_MASK_SHIFT) f |= ShiftKeyMask;
    if (state & XCB_MOD_MASK_CONTROL) f |= CommandKeyMask;
    if (state & XCB_MOD_MASK_1) f |= AlternateKeyMask;
    if (state & XCB_MOD_MASK_4) f |= ControlKeyMask;
    return f;
}

// The keysyms from Shift_L to Hyper_R are contiguous and take in Control, Caps Lock, Meta, Alt and
// Super. The level-three shift, the mode switch and Num Lock lie outside that range and are named
// one by one.
bool isModifierKey(xkb_keysym_t s) {
    return (s >= XKB_KEY_Shift_L && s <= XKB_KEY_Hyper_R) || s == XKB_KEY_ISO_Level3_Shift ||
           s == XKB_KEY_Mode_switch || s == XKB_KEY_Num_Lock;
}

// The characters of a key as the views compare them: function keys in the private-use code
// points, Backspace as delete (127); other keys their symbol's text without the control
// transformation (Ctrl is the command key: Ctrl-A is "a" with the command flag).
std::string charactersOf(xkb_keysym_t s) {
    switch (s) {
    case XKB_KEY_BackSpace: return "\x7f";
    case XKB_KEY_Up: return kUpArrowKey;
    case XKB_KEY_Down: return kDownArrowKey;
    case XKB_KEY_Left: return kLeftArrowKey;
    case XKB_KEY_Right: return kRightArrowKey;
    case XKB_KEY_Home: return kHomeKey;
    case XKB_KEY_End: return kEndKey;
    case XKB_KEY_KP_Enter: return kEnterCharacter;
    // Shift-Tab arrives as this keysym of its own, not as Tab with a flag.
    case XKB_KEY_ISO_Left_Tab: return kBacktabCharacter;
    case XKB_KEY_Delete: return "\xef\x9c\xa8";  // the forward delete function key
    default: break;
    }
    char buf[16] = {};
    const int n = xkb_keysym_to_utf8(s, buf, sizeof buf);
    // The returned length counts the terminating NUL: "a" gives 2, so one byte is kept. A keysym
    // without text gives 0 and a buffer too small gives a negative number; both end as an empty
    // string.
    return n > 1 ? std::string(buf, static_cast<std::size_t>(n - 1)) : std::string();
}

// A root-window position in the views' coordinates, whose y grows upwards.
Point rootPoint(int rootHeight, int rx, int ry) { return Point{double(rx), double(rootHeight - 1 - ry)}; }

// XKB sends all its events under one event code and tells them apart by the second byte. Read
// any.xkbType first, and state only when that says it is a state notification.
union XkbEvent {
    struct {
        std::uint8_t response_type;
        std::uint8_t xkbType;
        std::uint16_t sequence;
        xcb_timestamp_t time;
        std::uint8_t deviceID;
    } any;
    xcb_xkb_state_notify_event_t state;
};

}  // namespace

// The state behind the backend, held by shared_ptr so that a posted batch can keep a weak
// reference and find out on the main thread whether it still exists.
struct X11Backend::Impl {
    // An entry can exist before its X window does: backingStore makes one as soon as somebody
    // wants to draw. An id of 0 marks that stage, so code that walks the map tests id before it
    // talks to the server.
    struct Win {
        xcb_window_t id = 0;
        // What the views draw into; it outlives hiding, and exposures are answered from it.
        cairo_surface_t* store = nullptr;
        cairo_surface_t* xsurf = nullptr;
        // Size last given to the X window. present turns y around with this h, so it must change
        // together with the window and with xsurf.
        int w = 0, h = 0;
        // Set when we ask for mapping, without waiting for the server to confirm it.
        bool mapped = false;
        // Set by the first exposure after mapping and cleared on hiding, so it tells that the
        // server has really begun to show the window.
        bool shown = false;
        // The floating state last announced, kept so that a mapped window bothers the window
        // manager only on a change.
        bool above = false;
    };

    // Null once the backend is destroyed; handle compares it with the application's current
    // backend before it touches anything.
    X11Backend* owner = nullptr;
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    // Written by the reader when the screen changes and read by both threads for turning y around,
    // hence atomic.
    std::atomic<int> rootW{0}, rootH{0};
    xcb_window_t hidden = 0;
    // Filled before the reader starts and only read afterwards, which is why both threads may look
    // names up without a lock.
    std::map<std::string, xcb_atom_t> atoms;
    // Keyed by the toolkit's window number. The reader never touches it; it passes X ids, which
    // windowOf resolves on the main thread. References to entries stay valid while others are
    // added, as std::map promises.
    std::map<int, Win> wins;
    std::thread reader;
    // First event codes, which the server assigns to each extension at run time. 0 means the
    // extension is not there, and translate then skips the comparison.
    std::uint8_t xkbEvent = 0, randrEvent = 0;
    bool haveRandr = false;
    std::int32_t keyboard = -1;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;  // reader thread after start
    xkb_state* kstate = nullptr;   // reader thread after start
    unsigned readerFlags = 0;      // reader thread
    // Starts true so that the first call of screens() loads the list. The reader sets it, and
    // screens() clears it.
    std::atomic<bool> screensDirty{true};
    // Each screen's whole frame and its usable part, both with y growing upwards, the primary
    // monitor first.
    std::vector<std::pair<Rect, Rect>> screenCache;
    xcb_font_t cursorFont = 0;
    std::map<std::string, xcb_cursor_t> glyphCursors;
    // Weak, so that the cache keeps no Cursor alive; cursorFor frees the X cursors of the dead
    // ones on a later call.
    std::vector<std::pair<std::weak_ptr<const Cursor>, xcb_cursor_t>> pictureCursors;
    // The cursor all windows have now, also given to new ones by create. 0 is X's None, with which
    // a window shows its parent's cursor.
    xcb_cursor_t cursor = 0;
    // Stays 0 when the server has no fitting format; cursorFor then makes no picture cursors.
    xcb_render_pictformat_t argbFormat = 0;
    bool urgent = false;
    cairo_device_t* cairoDevice = nullptr;  // cairo's state of the connection

    ~Impl();
    // Throws for a name that internAtoms does not list.
    xcb_atom_t atom(const char* name) const { return atoms.at(name); }
    void readLoop(std::weak_ptr<Impl> self);
    void translate(xcb_generic_event_t* ev, std::vector<Raw>& out, bool& quit);
    void translateKeyboardState(xcb_generic_event_t* ev, std::vector<Raw>& out);
    void noteScreenChange(xcb_generic_event_t* ev);
    void translateButton(xcb_generic_event_t* ev, int rootHeight, std::vector<Raw>& out);
    void translateKey(xcb_generic_event_t* ev, int rootHeight, std::vector<Raw>& out);
    void translateFocus(xcb_generic_event_t* ev, std::vector<Raw>& out);
    void translateClientMessage(xcb_generic_event_t* ev, std::vector<Raw>& out, bool& quit);
    // The steps of opening; each answers why it failed, or nothing.
    std::string connectTrueColourScreen(const char* name);
    std::string internAtoms();
    std::string setUpKeyboard();
    void watchScreens();
    void openCursors();
    std::string createHiddenWindow();
    void handle(std::vector<Raw>& batch);
    void geometry(const Window& w, int* x, int* y, int* wd, int* ht) const;
    void create(Window& w, Win& win);
    void updateProperties(Window& w, Win& win);
    void restack();
    void copy(Win& win, int x, int y, int w, int h);
    Window* windowOf(xcb_window_t xid, Win** win);
    void loadScreens();
    xcb_cursor_t cursorFor(const Cursor& cursor);
    void setHints(Win& win);
    void rebuildKeymap();
};

namespace {
std::vector<std::uint32_t> u32(std::initializer_list<std::uint32_t> v) { return v; }
}  // namespace

// Also cleans up after an opening that failed half-way, so each handle is tested before it is
// released. The order matters: surfaces before the device they belong to, and the connection last,
// because freeing surfaces and cursors still sends requests on it.
X11Backend::Impl::~Impl() {
    for (auto& [n, win] : wins) {
        if (win.xsurf) cairo_surface_destroy(win.xsurf);
        if (win.store) cairo_surface_destroy(win.store);
    }
    // cairo keeps its state per connection pointer: finished here, a later connection at the
    // same address does not inherit its identifiers.
    if (cairoDevice) {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
    }
    for (auto& [w, id] : pictureCursors) xcb_free_cursor(c, id);
    for (auto& [n, id] : glyphCursors) xcb_free_cursor(c, id);
    if (kstate) xkb_state_unref(kstate);
    if (keymap) xkb_keymap_unref(keymap);
    if (xkb) xkb_context_unref(xkb);
    if (c) xcb_disconnect(c);
}

std::unique_ptr<Backend> makeX11Backend(const char* display, std::string* why) {
    return X11Backend::open(display, why);
}

X11Backend::X11Backend(std::shared_ptr<Impl> impl) : d_(std::move(impl)) { d_->owner = this; }

// The steps build on each other: the atoms need the connection, the hidden window needs the
// screen. A failing step returns its reason, and letting go of the local state closes whatever was
// opened. Screens and cursors report no failure, since the backend can work without RandR or
// RENDER.
std::unique_ptr<X11Backend> X11Backend::open(const char* display, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return std::unique_ptr<X11Backend>();
    };
    const char* name = display ? display : std::getenv("DISPLAY");
    if (!name || !*name) return fail("DISPLAY is not set");
    auto d = std::make_shared<Impl>();
    if (std::string e = d->connectTrueColourScreen(name); !e.empty()) return fail(e);
    if (std::string e = d->internAtoms(); !e.empty()) return fail(e);
    if (std::string e = d->setUpKeyboard(); !e.empty()) return fail(e);
    d->watchScreens();
    d->openCursors();
    if (std::string e = d->createHiddenWindow(); !e.empty()) return fail(e);

    std::unique_ptr<X11Backend> b(new X11Backend(d));
    std::weak_ptr<Impl> weak = d;
    // The reader works through the raw pointer, which holds because ~X11Backend joins the thread
    // before it gives up the state. The weak pointer is meant for the posted batches, which may
    // run later than that.
    d->reader = std::thread([raw = d.get(), weak] { raw->readLoop(weak); });
    return b;
}

std::string X11Backend::Impl::connectTrueColourScreen(const char* name) {
    int screenNumber = 0;
    c = xcb_connect(name, &screenNumber);
    // A failed xcb_connect still returns a connection object, in an error state, so the error
    // check is the one that counts. ~Impl disconnects that object too.
    if (!c || xcb_connection_has_error(c)) return std::string("cannot connect to ") + name;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display name picks the screen: ":0.1" gives number 1, so the iterator steps once.
    // Running past the last screen ends with rem at 0.
    for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
    if (!it.rem) return "the display has no screen";
    screen = it.data;
    rootW = screen->width_in_pixels;
    rootH = screen->height_in_pixels;
    // The setup data lists visuals under their depths, while the root names its visual by id
    // alone, so all depths are searched. Our windows use the root's visual, and cairo needs its
    // full description to draw on them.
    for (xcb_depth_iterator_t di = xcb_screen_allowed_depths_iterator(screen); di.rem && !visual; xcb_depth_next(&di)) {
        for (xcb_visualtype_iterator_t vi = xcb_depth_visuals_iterator(di.data); vi.rem; xcb_visualtype_next(&vi)) {
            if (vi.data->visual_id == screen->root_visual) {
                visual = vi.data;
                break;
            }
        }
    }
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || screen->root_depth < 24) {
        return "the screen's visual is not 24-bit true colour";
    }
    return {};
}

// Atoms, asked all at once before the first answer is awaited.
std::string X11Backend::Impl::internAtoms() {
    // Every name passed to atom() has to stand in this list.
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WORKAREA",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_QL_UI_READER_QUIT"};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The requests are only queued here, so the fourteen names cost about one round trip instead
    // of fourteen. The 0 asks the server to create an atom that does not exist yet, which the quit
    // message's own name relies on.
    for (const char* n : names) cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(n)), n));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        if (!r) return "the display does not answer";
        atoms[names[i]] = r->atom;
        std::free(r);
    }
    return {};
}

// Keys through the server's keymap, with detectable autorepeat.
std::string X11Backend::Impl::setUpKeyboard() {
    // Also fills xkbEvent, by which translate recognises XKB's events.
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent, nullptr)) {
        return "the display has no XKB extension";
    }
    keyboard = xkb_x11_get_core_keyboard_device_id(c);
    xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (keyboard < 0 || !xkb) return "no core keyboard";
    // Runs before the reader thread exists, so the keymap and its state are still ours to touch
    // here. A null kstate afterwards means that this first attempt failed.
    rebuildKeymap();
    if (!kstate) return "the keyboard's keymap cannot be read";
    const std::uint16_t xkbEvents =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // Without this selection the reader would hear neither of modifier changes nor of a new
    // layout, and kstate and readerFlags would go stale.
    xcb_xkb_select_events(c, static_cast<xcb_xkb_device_spec_t>(keyboard), xkbEvents, 0, xkbEvents, mapParts, mapParts,
                          nullptr);
    // With detectable autorepeat a held key sends press, press, press and one release at the end.
    // Without it each repeat would bring a release as well, and the application would see KeyUp
    // while the key is still down.
    const std::uint32_t repeatFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, repeatFlag, repeatFlag, 0, 0, 0), nullptr));
    return {};
}

// Screens from RandR's monitors; their changes and the work area's mark the list stale.
void X11Backend::Impl::watchScreens() {
    if (const xcb_query_extension_reply_t* rr = xcb_get_extension_data(c, &xcb_randr_id); rr && rr->present) {
        if (auto* v = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr)) {
            // Monitor lists came with RandR 1.5: 1.4 gives false and loadScreens takes the whole
            // root as one screen, while 1.5 and 2.0 give true.
            haveRandr = v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5);
            std::free(v);
        }
        // Screen changes are watched even when the version is too old for monitors, since they
        // also keep the root size right.
        randrEvent = rr->first_event;
        xcb_randr_select_input(c, screen->root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
    // The work area is a property of the root window, so its changes arrive as property
    // notifications there.
    const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
}

// The picture format of RENDER cursors, and the font of the named ones.
void X11Backend::Impl::openCursors() {
    if (auto* pf = xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr)) {
        for (auto fi = xcb_render_query_pict_formats_formats_iterator(pf); fi.rem; xcb_render_pictforminfo_next(&fi)) {
            const xcb_render_pictforminfo_t* f = fi.data;
            // This is the layout of cairo's ARGB32 pixels: alpha in bits 24 to 31, then red, green
            // and blue downwards. With it a drawn image can be uploaded without converting it.
            if (f->type == XCB_RENDER_PICT_TYPE_DIRECT && f->depth == 32 && f->direct.alpha_mask == 0xff &&
                f->direct.alpha_shift == 24 && f->direct.red_shift == 16 && f->direct.green_shift == 8 &&
                f->direct.blue_shift == 0) {
                argbFormat = f->id;
            }
        }
        std::free(pf);
    }
    cursorFont = xcb_generate_id(c);
    xcb_open_font(c, cursorFont, 6, "cursor");
}

// The reader's stop message goes to a window nobody sees.
std::string X11Backend::Impl::createHiddenWindow() {
    // Input-only and never mapped; it exists so that ~X11Backend has a target for its message.
    hidden = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, hidden, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Sends the requests queued so far, so that a connection broken by now is more likely to show
    // in the check below.
    xcb_flush(c);
    if (xcb_connection_has_error(c)) return "the connection broke while it was set up";
    return {};
}

X11Backend::~X11Backend() {
    // The reader ends on our own message to the hidden window.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = d_->hidden;
    ev.type = d_->atom("_QL_UI_READER_QUIT");
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is us. That wakes xcb_wait_for_event, in which the reader otherwise sleeps
    // without end.
    xcb_send_event(d_->c, 0, d_->hidden, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(d_->c);
    // Everything below changes state the reader uses, so it must have ended first. If the
    // connection broke earlier, the reader has already returned and the join is immediate.
    if (d_->reader.joinable()) d_->reader.join();
    for (auto& [n, win] : d_->wins) {
        if (win.id) xcb_destroy_window(d_->c, win.id);
    }
    xcb_destroy_window(d_->c, d_->hidden);
    xcb_flush(d_->c);
    // Anyone who still holds the state now finds no owner, and handle returns at once.
    d_->owner = nullptr;
}

// Makes the new keymap and state before it lets go of the old, so a failure leaves the working
// pair in place, or null on the first call. The two are replaced together because a state belongs
// to the keymap it was made from. Runs on the opening thread first and on the reader afterwards.
void X11Backend::Impl::rebuildKeymap() {
    xkb_keymap* km = xkb_x11_keymap_new_from_device(xkb, c, keyboard, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!km) return;
    xkb_state* st = xkb_x11_state_new_from_device(km, c, keyboard);
    if (!st) {
        xkb_keymap_unref(km);
        return;
    }
    if (kstate) xkb_state_unref(kstate);
    if (keymap) xkb_keymap_unref(keymap);
    keymap = km;
    kstate = st;
}

// Body of the reader thread. Each round sleeps until one event comes, adds whatever else has been
// read by then and posts the lot as one closure, so the records reach the main thread in the order
// of the events.
void X11Backend::Impl::readLoop(std::weak_ptr<Impl> self) {
    for (;;) {
        xcb_generic_event_t* ev = xcb_wait_for_event(c);
        if (!ev) return;  // the connection is gone
        std::vector<Raw> batch;
        bool quit = false;
        // Everything already read goes over in one batch, so that a quick pair of clicks reaches
        // the translator back to back.
        do {
            translate(ev, batch, quit);
            std::free(ev);
        } while (!quit && (ev = xcb_poll_for_queued_event(c)));
        if (!batch.empty()) {
            // The closure owns its batch and the reader starts a fresh one, so the threads share
            // no records.
            ns::RunLoop::main().perform(
                [self, batch = std::move(batch)]() mutable {
                    if (auto d = self.lock()) d->handle(batch);
                },
                ns::kCommonRunLoopModes);
        }
        if (quit) return;
    }
}

void X11Backend::Impl::translate(xcb_generic_event_t* ev, std::vector<Raw>& out, bool& quit) {
    // The top bit marks events that a client sent, as the close request and our quit message are:
    // a client message, 33, then arrives as 161. Masking treats both alike.
    const std::uint8_t type = ev->response_type & 0x7f;
    const int h = rootH.load();
    // The extensions' codes are known only at run time and cannot be case labels, so they are
    // tested before the switch.
    if (xkbEvent && type == xkbEvent) return translateKeyboardState(ev, out);
    if (randrEvent && type == randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) return noteScreenChange(ev);
    switch (type) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return translateButton(ev, h, out);
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
        Raw r{Raw::Motion};
        r.p = rootPoint(h, e->root_x, e->root_y);
        out.push_back(r);
        return;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: return translateKey(ev, h, out);
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
        Raw r{Raw::Expose};
        r.xid = e->window;
        r.x = e->x, r.y = e->y, r.w = e->width, r.h = e->height;
        out.push_back(r);
        return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return translateFocus(ev, out);
    case XCB_CLIENT_MESSAGE: return translateClientMessage(ev, out, quit);
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        // Just marks the list stale; the new work area is read when somebody next asks for the
        // screens.
        if (e->window == screen->root && e->atom == atom("_NET_WORKAREA")) screensDirty = true;
        return;
    }
    default: return;
    }
}

void X11Backend::Impl::translateKeyboardState(xcb_generic_event_t* ev, std::vector<Raw>& out) {
    auto* x = reinterpret_cast<XkbEvent*>(ev);
    if (x->any.xkbType == XCB_XKB_STATE_NOTIFY) {
        const auto& s = x->state;
        // The server's masks are copied into kstate as they are, so keys are looked up with the
        // same modifiers, locks and layout group the server has. Keys do not update the state
        // themselves.
        xkb_state_update_mask(kstate, s.baseMods, s.latchedMods, s.lockedMods,
                              static_cast<xkb_layout_index_t>(s.baseGroup),
                              static_cast<xkb_layout_index_t>(s.latchedGroup), s.lockedGroup);
        unsigned f = 0;
        // The query gives 1 for active, 0 for inactive and a negative number when the keymap lacks
        // the modifier, hence the comparison with 0.
        if (xkb_state_mod_name_is_active(kstate, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) f |= ShiftKeyMask;
        if (xkb_state_mod_name_is_active(kstate, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) f |= CommandKeyMask;
        if (xkb_state_mod_name_is_active(kstate, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) f |= AlternateKeyMask;
        if (xkb_state_mod_name_is_active(kstate, XKB_MOD_NAME_LOGO, XKB_STATE_MODS_EFFECTIVE) > 0) f |= ControlKeyMask;
        // State notifications also come for locks and layout changes. Pressing Shift changes the
        // flags and makes one record; Caps Lock alone leaves them equal and makes none.
        if (f != readerFlags) {
            readerFlags = f;
            Raw r{Raw::Flags};
            r.mods = f;
            out.push_back(r);
        }
    } else if (x->any.xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || x->any.xkbType == XCB_XKB_MAP_NOTIFY) {
        rebuildKeymap();
    }
}

// The sizes are stored before the mark is set, so a main thread that sees the mark also sees the
// new size when it reloads.
void X11Backend::Impl::noteScreenChange(xcb_generic_event_t* ev) {
    auto* e = reinterpret_cast<xcb_randr_screen_change_notify_event_t*>(ev);
    rootW = e->width;
    rootH = e->height;
    screensDirty = true;
}

void X11Backend::Impl::translateButton(xcb_generic_event_t* ev, int rootHeight, std::vector<Raw>& out) {
    auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
    const bool down = (ev->response_type & 0x7f) == XCB_BUTTON_PRESS;
    // Motion is a placeholder: each path that reaches the push has set another kind.
    Raw r{Raw::Motion};
    r.p = rootPoint(rootHeight, e->root_x, e->root_y);
    r.mods = flagsOfState(e->state);
    switch (e->detail) {
    case 1: r.kind = down ? Raw::Down : Raw::Up; break;
    case 3: r.kind = down ? Raw::RightDown : Raw::RightUp; break;
    case 4:
    case 5:
    case 6:
    case 7:
        // X reports a wheel notch as a press and a release of button 4 to 7. Dropping the release
        // makes one notch scroll once: a press of button 5 gives dy -1 and dx 0.
        if (!down) return;
        r.kind = Raw::Scroll;
        r.dy = e->detail == 4 ? 1 : e->detail == 5 ? -1 : 0;
        r.dx = e->detail == 6 ? 1 : e->detail == 7 ? -1 : 0;
        break;
    // The middle button and any beyond 7 make no record.
    default: return;
    }
    out.push_back(r);
}

void X11Backend::Impl::translateKey(xcb_generic_event_t* ev, int rootHeight, std::vector<Raw>& out) {
    auto* e = reinterpret_cast<xcb_key_press_event_t*>(ev);
    // The lookup applies the tracked shift level and layout, so "a" with Shift held gives the
    // symbol of "A".
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(kstate, e->detail);
    if (isModifierKey(sym)) return;  // the state notification makes the flags-changed event
    Raw r{(ev->response_type & 0x7f) == XCB_KEY_PRESS ? Raw::Key : Raw::KeyUp};
    r.chars = charactersOf(sym);
    r.code = e->detail;
    // Taken from the last state notification, so a key agrees with the Flags record that went
    // before it.
    r.mods = readerFlags;
    r.p = rootPoint(rootHeight, e->root_x, e->root_y);
    out.push_back(r);
}

// Both focus events share one layout, as do press and release of keys and buttons, so a single
// cast serves; the response type tells them apart.
void X11Backend::Impl::translateFocus(xcb_generic_event_t* ev, std::vector<Raw>& out) {
    auto* e = reinterpret_cast<xcb_focus_in_event_t*>(ev);
    // Only real focus changes: not the pointer's passing nor grabs.
    if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) return;
    if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        e->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT || e->detail == XCB_NOTIFY_DETAIL_NONE) {
        return;
    }
    Raw r{(ev->response_type & 0x7f) == XCB_FOCUS_IN ? Raw::FocusIn : Raw::FocusOut};
    // For focus events X calls the window concerned event, not window.
    r.xid = e->event;
    out.push_back(r);
}

void X11Backend::Impl::translateClientMessage(xcb_generic_event_t* ev, std::vector<Raw>& out, bool& quit) {
    auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
    if (e->window == hidden && e->type == atom("_QL_UI_READER_QUIT")) {
        quit = true;
    } else if (e->type == atom("WM_PROTOCOLS") && e->format == 32 && e->data.data32[0] == atom("WM_DELETE_WINDOW")) {
        // The window manager is only asking. Nothing closes here; handle decides on the main
        // thread.
        Raw r{Raw::Delete};
        r.xid = e->window;
        out.push_back(r);
    }
}

// Goes from the X id to the toolkit's number and from there to the Window. Gives null for an id no
// longer in the map, as when a record arrives after its window was destroyed; win is then left as
// it was. When the id is found, win is set even if the application knows no window of that number.
Window* X11Backend::Impl::windowOf(xcb_window_t xid, Win** win) {
    for (auto& [number, w] : wins) {
        if (w.id == xid) {
            if (win) *win = &w;
            return Application::sharedApplication().windowWithWindowNumber(number);
        }
    }
    return nullptr;
}

// Runs on the main thread. Each record that concerns a window looks it up anew, because acting on
// an earlier record of the same batch may have closed it.
void X11Backend::Impl::handle(std::vector<Raw>& batch) {
    Application& app = Application::sharedApplication();
    if (&app.backend() != owner) return;  // the application has another backend now
    InputTranslator& in = app.input();
    // Counts by index because FocusOut looks ahead at the records after it.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Raw& r = batch[i];
        switch (r.kind) {
        case Raw::Motion: in.pointerMoved(r.p); break;
        case Raw::Down: in.buttonDown(r.p, r.mods); break;
        case Raw::Up: in.buttonUp(r.p, r.mods); break;
        case Raw::RightDown: in.rightButtonDown(r.p, r.mods); break;
        case Raw::RightUp: in.rightButtonUp(r.p, r.mods); break;
        case Raw::Scroll: in.scroll(r.p, r.dx, r.dy); break;
        case Raw::Key:
        case Raw::KeyUp: in.key(r.chars, r.code, r.mods, r.kind == Raw::Key); break;
        case Raw::Flags: in.modifiersChanged(r.mods); break;
        case Raw::Expose: {
            Win* win = nullptr;
            if (windowOf(r.xid, &win) && win->mapped) {
                // The store still holds the last drawing, so the area is restored by a copy and no
                // view has to draw.
                copy(*win, r.x, r.y, r.w, r.h);
                win->shown = true;
            }
            break;
        }
        case Raw::Delete:
            // Like the close button: not while a modal session keeps the window from its input.
            if (Window* w = windowOf(r.xid, nullptr); w && app.acceptsEventsFor(w)) {
                // Closing may drop the last reference to the window while its own method is still
                // running; this one holds it until the call has returned.
                std::shared_ptr<Responder> keep = w->keepAlive();
                w->performClose();
            }
            break;
        case Raw::FocusIn: {
            app.activateIgnoringOtherApps(true);
            Window* w = windowOf(r.xid, nullptr);
            // The server's focus makes a window key only if the toolkit would allow it too: during
            // a modal session a click on another window activates the application but does not
            // make that window key.
            if (w && w->isVisible() && !w->isKeyWindow() && w->canBecomeKeyWindow() && app.acceptsEventsFor(w)) {
                w->makeKeyWindow();
            }
            break;
        }
        case Raw::FocusOut: {
            // Focus passing between our own windows comes as out-then-in in one batch.
            bool staysOurs = false;
            // A batch of FocusOut for one window and FocusIn for another leaves the application
            // active. FocusOut with no FocusIn behind it deactivates.
            for (std::size_t j = i + 1; j < batch.size(); ++j) staysOurs = staysOurs || batch[j].kind == Raw::FocusIn;
            if (!staysOurs) app.deactivate();
            break;
        }
        }
    }
}

// Turns a frame with y upwards into X's rectangle with y downwards. On a root 1080 high, a frame
// at (100, 200) of 300.5 by 200 becomes 301 by 200 at x 100, y 1080 - 200 - 200 = 680. Sizes round
// up so that a partial pixel has room, and stay at least 1 because X refuses empty windows.
// backingStore rounds the same way and has to go on doing so.
void X11Backend::Impl::geometry(const Window& w, int* x, int* y, int* wd, int* ht) const {
    const Rect f = w.frame();
    *wd = std::max(1, static_cast<int>(std::ceil(f.width())));
    *ht = std::max(1, static_cast<int>(std::ceil(f.height())));
    *x = static_cast<int>(std::lround(f.minX()));
    *y = rootH.load() - static_cast<int>(std::lround(f.minY())) - *ht;
}

void X11Backend::Impl::setHints(Win& win) {
    // WM_HINTS: input, normal state, and the urgency of requestUserAttention.
    const std::uint32_t flags = 1u | 2u | (urgent ? 256u : 0u);
    // Flags are 3 normally and 259 with urgency. The two ones are the input and normal-state
    // fields; the zeros belong to fields whose flag is not set.
    const auto hints = u32({flags, 1, 1, 0, 0, 0, 0, 0, 0});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
}

// Makes the X window and its drawing surface but does not map it; windowOrdered does that once the
// properties are in place.
void X11Backend::Impl::create(Window& w, Win& win) {
    int x, y, wd, ht;
    geometry(w, &x, &y, &wd, &ht);
    win.id = xcb_generate_id(c);
    // Menus and the menu bar are the toolkit's own windows: no window manager places or focuses them.
    const std::uint32_t overrideRedirect =
        w.level() >= PopUpMenuWindowLevel || w.level() == MainMenuWindowLevel ? 1 : 0;
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // X reads these values in the order of the mask bits, not of the mask expression, so a new
    // attribute must go in at its bit's place. Without a background pixmap the server paints
    // nothing before our copy, which avoids a flash.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, overrideRedirect, events, cursor};
    xcb_create_window(
        c, XCB_COPY_FROM_PARENT, win.id, screen->root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
        static_cast<std::uint16_t>(wd), static_cast<std::uint16_t>(ht), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
        values);
    // Announces that we take close requests as messages; a window manager may otherwise cut the
    // client off to close a window.
    const xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, protocols);
    // Motif hints: decorations off, our title bar is the only one.
    const auto motif = u32({2, 0, 0, 0, 0});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, 5,
                        motif.data());
    // The property holds two strings, instance and class, each with its NUL. sizeof counts both: 6
    // + 6 = 12 bytes.
    static const char wmClass[] = "ql_ui\0ql_ui";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    setHints(win);
    win.w = wd;
    win.h = ht;
    win.xsurf = cairo_xcb_surface_create(c, win.id, visual, wd, ht);
    if (!cairoDevice) {
        // Our own reference lets the device outlast the first window, so that ~Impl can finish it
        // after the last surface is gone.
        cairoDevice = cairo_device_reference(cairo_surface_get_device(win.xsurf));
        // Without shared memory cairo uploads with PutImage and never waits for the server's
        // answer while the windows are drawn.
        cairo_xcb_device_debug_cap_xshm_version(cairoDevice, -1, -1);
    }
}

// Writes everything a window manager reads about the window. It is called on ordering in and on
// frame changes, so each property is either replaced or removed and nothing from an earlier call
// lingers.
void X11Backend::Impl::updateProperties(Window& w, Win& win) {
    int x, y, wd, ht;
    geometry(w, &x, &y, &wd, &ht);
    const std::string& title = w.title();
    const auto len = static_cast<std::uint32_t>(title.size());
    // The older property is for window managers that do not know the UTF-8 one.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, len, title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, len,
                        title.data());
    // Where we put it: user-specified position and size, so that a window manager keeps them.
    std::vector<std::uint32_t> size(18, 0);
    // The flags, 15, cover position and size twice, as the user's choice and as the program's. The
    // words beyond the first five belong to flags not set and stay 0.
    size[0] = 1 | 2 | 4 | 8;
    size[1] = static_cast<std::uint32_t>(x);
    size[2] = static_cast<std::uint32_t>(y);
    size[3] = static_cast<std::uint32_t>(wd);
    size[4] = static_cast<std::uint32_t>(ht);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        size.data());
    Application& app = Application::sharedApplication();
    const bool modal = app.modalWindow() == &w;
    // The first match wins: a utility panel counts as a utility window, not a dialog, and at menu
    // level it would be a pop-up menu.
    const char* kind = w.level() >= PopUpMenuWindowLevel     ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                       : (w.styleMask() & UtilityWindowMask) ? "_NET_WM_WINDOW_TYPE_UTILITY"
                       : (w.isPanel() || modal)              ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                             : "_NET_WM_WINDOW_TYPE_NORMAL";
    const xcb_atom_t type = atom(kind);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    // Child windows stay with their parent; a modal window with the window it interrupts.
    Window* over = w.parentWindow();
    if (!over && modal) {
        // The main window comes first, then the key window, and a window is never made transient
        // for itself. If neither serves, over stays null.
        over = app.mainWindow() != &w ? app.mainWindow() : nullptr;
        if (!over && app.keyWindow() != &w) over = app.keyWindow();
    }
    xcb_window_t transient = 0;
    if (over) {
        auto it = wins.find(over->windowNumber());
        // A parent that has no X window yet leaves transient at 0, and the property is then
        // removed.
        if (it != wins.end()) transient = it->second.id;
    }
    if (transient) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &transient);
    } else {
        xcb_delete_property(c, win.id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    const bool above = w.level() > NormalWindowLevel;
    const bool changed = above != win.above;
    win.above = above;
    if (!win.mapped) {
        // Before mapping, the client writes the state itself. With a count of 0 this stores an
        // empty list, which clears an earlier floating state.
        const xcb_atom_t state = atom("_NET_WM_STATE_ABOVE");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win.id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, above ? 1 : 0,
                            &state);
    } else if (changed) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = win.id;
        ev.type = atom("_NET_WM_STATE");
        // 1 adds the state and 0 removes it. The second word names the state, and the 1 in the
        // fourth says that an ordinary application asks.
        ev.data.data32[0] = above ? 1 : 0;
        ev.data.data32[1] = atom("_NET_WM_STATE_ABOVE");
        ev.data.data32[3] = 1;
        // Goes to the root with the substructure masks, because the window manager is the client
        // that listens there.
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }
}

void X11Backend::Impl::restack() {
    // Back to front, each raised: the application's order, levels and children included.
    std::vector<Window*> order = Application::sharedApplication().orderedWindows();
    // With A in front of B in front of C, the raises go C, B, A, and A ends on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto w = wins.find((*it)->windowNumber());
        // Windows without an entry or not mapped are passed over, so windowOrdered must set mapped
        // before it restacks.
        if (w == wins.end() || !w->second.mapped) continue;
        const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w->second.id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
}

// Brings an area of the store to the X window, in pixels with y down, the same in both surfaces.
// Without a store, when nothing has been drawn yet, it does nothing.
void X11Backend::Impl::copy(Win& win, int x, int y, int w, int h) {
    if (!win.store || !win.xsurf) return;
    cairo_surface_flush(win.store);
    cairo_t* cr = cairo_create(win.xsurf);
    // Replaces the window's pixels. The default operator would blend translucent ones with what
    // was there before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, win.store, 0, 0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Two flushes for two buffers: the first makes cairo issue its requests, the second sends
    // XCB's queue to the server.
    cairo_surface_flush(win.xsurf);
    xcb_flush(c);
}

void X11Backend::windowOrdered(Window& window, bool visible) {
    Impl::Win& win = d_->wins[window.windowNumber()];
    if (!visible) {
        if (win.id && win.mapped) {
            xcb_unmap_window(d_->c, win.id);
            // The X window and the store stay for the next showing; shown has to wait for a new
            // exposure.
            win.mapped = win.shown = false;
            xcb_flush(d_->c);
        }
        return;
    }
    if (!win.id) d_->create(window, win);
    // Comes before mapping because a window manager reads type, hints and state when the window is
    // mapped.
    d_->updateProperties(window, win);
    if (!win.mapped) {
        int x, y, wd, ht;
        d_->geometry(window, &x, &y, &wd, &ht);
        const std::uint32_t g[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        // The window may have been created or last shown long ago, so its position is sent again.
        // The size needs no repeat, as windowFrameChanged keeps it up to date even while hidden.
        xcb_configure_window(d_->c, win.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, g);
        xcb_map_window(d_->c, win.id);
        win.mapped = true;
    }
    d_->restack();
    xcb_flush(d_->c);
}

void X11Backend::windowFrameChanged(Window& window) {
    auto it = d_->wins.find(window.windowNumber());
    // Without an X window there is nothing to move; create reads the frame when its time comes.
    if (it == d_->wins.end() || !it->second.id) return;
    Impl::Win& win = it->second;
    int x, y, wd, ht;
    d_->geometry(window, &x, &y, &wd, &ht);
    const std::uint32_t g[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                               static_cast<std::uint32_t>(wd), static_cast<std::uint32_t>(ht)};
    xcb_configure_window(d_->c, win.id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         g);
    // cairo does not notice that an X window was resized and would go on clipping to the old size.
    // The store is replaced separately, when backingStore is next asked for.
    if (wd != win.w || ht != win.h) {
        cairo_xcb_surface_set_size(win.xsurf, wd, ht);
        win.w = wd;
        win.h = ht;
    }
    // The size hints repeat the position and size, so they have to follow the frame.
    if (window.isVisible()) {
        d_->updateProperties(window, win);
        d_->restack();
    }
    xcb_flush(d_->c);
}

void X11Backend::windowDestroyed(int number) {
    auto it = d_->wins.find(number);
    if (it == d_->wins.end()) return;
    Impl::Win& win = it->second;
    // The surfaces go before the X window, since xsurf draws on it.
    if (win.xsurf) cairo_surface_destroy(win.xsurf);
    if (win.store) cairo_surface_destroy(win.store);
    if (win.id) xcb_destroy_window(d_->c, win.id);
    d_->wins.erase(it);
    xcb_flush(d_->c);
}

// The surface stays the backend's; the caller must not destroy it, and it is valid until the size
// changes or the window is destroyed. A replaced store starts out transparent and keeps nothing of
// the old drawing, so everything must be drawn again.
cairo_surface_t* X11Backend::backingStore(Window& window) {
    Impl::Win& win = d_->wins[window.windowNumber()];
    const int w = std::max(1, static_cast<int>(std::ceil(window.frame().width())));
    const int h = std::max(1, static_cast<int>(std::ceil(window.frame().height())));
    if (win.store && cairo_image_surface_get_width(win.store) == w && cairo_image_surface_get_height(win.store) == h) {
        return win.store;
    }
    if (win.store) cairo_surface_destroy(win.store);
    win.store = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    return win.store;
}

void X11Backend::present(Window& window, const Rect& damage) {
    auto it = d_->wins.find(window.windowNumber());
    // An unmapped window needs no copy: the exposure after mapping brings the whole store over.
    if (it == d_->wins.end() || !it->second.mapped) return;
    Impl::Win& win = it->second;
    // Window coordinates run y up from the frame's bottom; the X window's rows run down.
    const int x0 = static_cast<int>(std::floor(damage.minX()));
    // Edges round outwards so that partly touched pixels are copied too. In a window 200 high,
    // damage from y 10.2 to 50 gives top 200 - 50 = 150 and bottom 200 - 10 = 190, so 40 rows.
    const int x1 = static_cast<int>(std::ceil(damage.maxX()));
    const int top = win.h - static_cast<int>(std::ceil(damage.maxY()));
    const int bottom = win.h - static_cast<int>(std::floor(damage.minY()));
    d_->copy(win, x0, top, x1 - x0, bottom - top);
}

std::vector<std::pair<Rect, Rect>> X11Backend::screens() const {
    // The mark is cleared before loading, not after: a change that arrives meanwhile sets it again
    // and the next call reloads.
    if (d_->screensDirty.exchange(false) || d_->screenCache.empty()) d_->loadScreens();
    return d_->screenCache;
}

void X11Backend::Impl::loadScreens() {
    const int H = rootH.load();
    std::vector<Rect> frames;  // X's rectangles, y down
    if (haveRandr) {
        // The 1 asks for active monitors alone.
        if (auto* r = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr)) {
            for (auto mi = xcb_randr_get_monitors_monitors_iterator(r); mi.rem; xcb_randr_monitor_info_next(&mi)) {
                const Rect f(mi.data->x, mi.data->y, mi.data->width, mi.data->height);
                // The primary monitor is the main screen.
                if (mi.data->primary) {
                    frames.insert(frames.begin(), f);
                } else {
                    frames.push_back(f);
                }
            }
            std::free(r);
        }
    }
    // Without RandR 1.5, or when it names no monitor, the whole root is one screen.
    if (frames.empty()) frames.push_back(Rect(0, 0, rootW.load(), H));
    Rect work;
    bool haveWork = false;
    auto cookie = xcb_get_property(c, 0, screen->root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4);
    if (auto* p = xcb_get_property_reply(c, cookie, nullptr)) {
        // Four 32-bit numbers make 16 bytes; a shorter or missing property leaves the frames
        // unreduced. If the property lists several desktops, the request fetches the first one's
        // area.
        if (p->format == 32 && xcb_get_property_value_length(p) >= 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
            work = Rect(v[0], v[1], v[2], v[3]);
            haveWork = true;
        }
        std::free(p);
    }
    // On a root 1080 high, a work area at y 30 of height 1050, below a panel at the top, ends at
    // 1080 and so lands at y 0 with its height unchanged.
    auto up = [H](const Rect& r) { return Rect(r.minX(), H - r.maxY(), r.width(), r.height()); };
    screenCache.clear();
    for (const Rect& f : frames) {
        // There is one work area for the whole root, so each monitor gets its share of it. A
        // monitor it does not touch keeps its full frame.
        Rect visible = haveWork ? IntersectionRect(f, work) : f;
        if (IsEmptyRect(visible)) visible = f;
        screenCache.emplace_back(up(f), up(visible));
    }
}

// Looks for a named system cursor first, then for a picture cursor made earlier, and draws a new
// one last. Returns 0 when no cursor can be made.
xcb_cursor_t X11Backend::Impl::cursorFor(const Cursor& cur) {
    // The system cursors from the core cursor font.
    static const std::map<std::string, std::uint16_t> glyphs = {
        {"arrow", 68}, {"IBeam", 152}, {"crosshair", 34}, {"pointingHand", 60}};
    if (auto g = glyphs.find(cur.name()); g != glyphs.end()) {
        // A name not seen before enters the map as 0 and is filled once; later calls reuse the id.
        auto& id = glyphCursors[cur.name()];
        if (!id) {
            id = xcb_generate_id(c);
            // In the cursor font the mask follows its shape, hence the + 1: the arrow takes glyphs
            // 68 and 69. The colours are black on white.
            xcb_create_glyph_cursor(c, id, cursorFont, cursorFont, g->second, static_cast<std::uint16_t>(g->second + 1),
                                    0, 0, 0, 0xffff, 0xffff, 0xffff);
        }
        return id;
    }
    pictureCursors.erase(std::remove_if(pictureCursors.begin(), pictureCursors.end(),
                                        [&](const auto& e) {
                                            if (!e.first.expired()) return false;
                                            // A window that still shows this cursor keeps it,
                                            // since the server drops a cursor only after its last
                                            // use.
                                            xcb_free_cursor(c, e.second);
                                            return true;
                                        }),
                         pictureCursors.end());
    for (const auto& [weak, id] : pictureCursors) {
        // An expired entry locks to null, so a new Cursor at a dead one's address cannot be
        // mistaken for it.
        if (weak.lock().get() == &cur) return id;
    }
    // A RENDER cursor of the picture, drawn at its size in pixels.
    const Image* image = cur.image().get();
    const BitmapImageRep* rep = image ? image->bestRepresentation() : nullptr;
    if (!argbFormat || !rep) return 0;
    const int w = rep->pixelsWide(), h = rep->pixelsHigh();
    // Bounds the upload and keeps the sizes well within the 16 bits the requests have for them.
    if (w <= 0 || h <= 0 || w > 256 || h > 256) return 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
        // The inner scope ends the context and its focus before the pixels are read.
        GraphicsContext gc(s, h);
        FocusScope focus(gc);
        rep->drawInRect(Rect(0, 0, w, h));
    }
    cairo_surface_flush(s);
    const xcb_pixmap_t pix = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, pix, screen->root, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pix, 0, nullptr);
    const int stride = cairo_image_surface_get_stride(s);
    // An ARGB32 row takes 4 bytes a pixel with no padding, just as the server expects at depth 32,
    // so the rows go up in one piece: 32 by 32 makes 128 * 32 = 4096 bytes.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pix, gc, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                  0, 0, 0, 32, static_cast<std::uint32_t>(stride * h), cairo_image_surface_get_data(s));
    const xcb_render_picture_t pic = xcb_generate_id(c);
    xcb_render_create_picture(c, pic, pix, argbFormat, 0, nullptr);
    const xcb_cursor_t id = xcb_generate_id(c);
    const Point hot = cur.hotSpot();
    // X refuses a hot spot outside the picture, so 40 in a picture 32 wide becomes 31.
    xcb_render_create_cursor(c, id, pic, static_cast<std::uint16_t>(std::clamp<double>(hot.x, 0, w - 1)),
                             static_cast<std::uint16_t>(std::clamp<double>(hot.y, 0, h - 1)));
    // The finished cursor does not depend on the picture or the pixmap, so the helpers can go at
    // once.
    xcb_render_free_picture(c, pic);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pix);
    cairo_surface_destroy(s);
    pictureCursors.emplace_back(std::const_pointer_cast<const Cursor>(const_cast<Cursor&>(cur).shared_from_this()), id);
    return id;
}

void X11Backend::setCursor(const Cursor& cursor) {
    const xcb_cursor_t id = d_->cursorFor(cursor);
    // Asking for the current cursor again costs no requests.
    if (id == d_->cursor) return;
    d_->cursor = id;
    for (auto& [n, win] : d_->wins) {
        if (win.id) xcb_change_window_attributes(d_->c, win.id, XCB_CW_CURSOR, &id);
    }
    xcb_flush(d_->c);
}

void X11Backend::setUrgent(bool on) {
    // Kept besides being sent, so that windows created later get it through setHints in create.
    d_->urgent = on;
    for (auto& [n, win] : d_->wins) {
        if (win.id) d_->setHints(win);
    }
    xcb_flush(d_->c);
}

xcb_connection_t* X11Backend::connection() const { return d_->c; }

// Gives 0 both for an unknown number and for a window that has no X window yet.
std::uint32_t X11Backend::xWindowOf(int number) const {
    auto it = d_->wins.find(number);
    return it == d_->wins.end() ? 0 : it->second.id;
}

// Turns true when the first exposure after mapping has been handled on the main thread, not
// already when windowOrdered returns.
bool X11Backend::isShown(int number) const {
    auto it = d_->wins.find(number);
    return it != d_->wins.end() && it->second.mapped && it->second.shown;
}

int X11Backend::rootWidth() const { return d_->rootW.load(); }
int X11Backend::rootHeight() const { return d_->rootH.load(); }

// The inverse of rootPoint: on a root 1080 high, y 1079 is row 0 and y 0 is row 1079. Fractions
// round down to the pixel that holds the point.
void X11Backend::toRoot(const Point& p, int* x, int* y) const {
    *x = static_cast<int>(std::floor(p.x));
    *y = d_->rootH.load() - 1 - static_cast<int>(std::floor(p.y));
}

std::uint32_t X11Backend::currentXCursor() const { return d_->cursor; }

}  // namespace ui
