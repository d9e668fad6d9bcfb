/*
 * Drives a program on a virtual X server and checks what it shows. Desk starts the server, finds
 * windows among the root's children, captures their pixels and sends pointer and key events
 * through XTest; Program runs the command and collects its output and exit code. The JSON reader
 * and walk() turn a view dump into boxes measured from the window's top-left corner, the same
 * coordinates that pictures and clicks use, so a box found by title can be clicked or measured
 * directly. Waiting is done by polling in Desk::waitFor(). Stage ties the parts together: open()
 * must come before enter(), which decides whether a test runs, is skipped or fails.
 */
#include "host/twain-scan/e2e/x_desk.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// ---- a small JSON reader for the dumps (objects, arrays, strings, numbers, true/false/null)

struct Json {
    // One node of the tree. Only the member that fits the kind is filled; the others keep their
    // defaults, so a node that isn't a number has n == 0 and one that isn't an object has no
    // fields.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;
    // Linear search in file order, so the first of two equal keys wins. The pointer leads into
    // fields and holds only as long as that vector isn't changed.
    const Json* get(const std::string& key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
};

// Recursive descent over the text with i_ as the one cursor. A method that returns false may leave
// the cursor and the output half advanced, so a failed read is given up as a whole, not resumed.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : t_(text) {}
    bool read(Json& out) {
        if (!value(out, 0)) return false;
        space();
        // Anything but white space after the top value makes the read fail, as does a text that
        // was cut off.
        return i_ == t_.size();
    }

private:
    void space() {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
    }
    // Moves the cursor only on a full match, so value() can try one word after another from the
    // same place.
    bool literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (t_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    // Expects the cursor on the opening quote and leaves it just past the closing one.
    bool string(std::string& out) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c == '\\' && i_ < t_.size()) {
                // The escaped character is consumed here, so an escaped quote doesn't end the
                // loop: a\"b gives a"b.
                const char e = t_[i_++];
                if (e == 'n')
                    c = '\n';
                else if (e == 'u' && i_ + 4 <= t_.size()) {
                    c = static_cast<char>(std::strtol(t_.substr(i_, 4).c_str(), nullptr, 16));
                    i_ += 4;
                } else
                    c = e;
            }
            out += c;
        }
        // The text ended before the closing quote.
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }
    bool value(Json& out, int depth) {
        // Bounds the recursion, so deeply nested input fails instead of using up the stack. It
        // bounds walk() too, which goes down the same tree.
        if (depth > 200) return false;
        space();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') {
            out.kind = Json::Object;
            ++i_;
            space();
            // The empty object is handled before the loop, because the loop insists on a key. For
            // the same reason a comma right before the closing brace is an error.
            if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (i_ >= t_.size() || t_[i_++] != ':') return false;
                Json v;
                if (!value(v, depth + 1)) return false;
                out.fields.emplace_back(std::move(key), std::move(v));
                space();
                if (i_ < t_.size() && t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                // Neither a comma nor the closing brace here means malformed or truncated text.
                return i_ < t_.size() && t_[i_++] == '}';
            }
        }
        if (c == '[') {
            out.kind = Json::Array;
            ++i_;
            space();
            if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
            for (;;) {
                // A fresh node each round: value() adds to what it is given and doesn't clear it
                // first.
                Json v;
                if (!value(v, depth + 1)) return false;
                out.items.push_back(std::move(v));
                space();
                if (i_ < t_.size() && t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < t_.size() && t_[i_++] == ']';
            }
        }
        if (c == '"') {
            out.kind = Json::String;
            return string(out.s);
        }
        if (literal("true")) return out.kind = Json::Bool, out.b = true, true;
        if (literal("false")) return out.kind = Json::Bool, true;
        // Null is the default kind, so there is nothing to set.
        if (literal("null")) return true;
        // What is left must be a number. strtod stops at the first character that doesn't belong
        // to it and needs the terminator that c_str() provides; if it consumed nothing, the text
        // is no value at all.
        char* end = nullptr;
        out.n = std::strtod(t_.c_str() + i_, &end);
        if (end == t_.c_str() + i_) return false;
        out.kind = Json::Number;
        i_ = static_cast<std::size_t>(end - t_.c_str());
        return true;
    }

    // A reference, not a copy: the string must outlive the reader, so don't pass a temporary to a
    // reader that is kept.
    const std::string& t_;
    std::size_t i_ = 0;
};

// A missing key and a value of another kind both come back as an empty string, so callers can't
// tell them apart.
std::string text(const Json& o, const char* key) {
    const Json* v = o.get(key);
    return v && v->kind == Json::String ? v->s : std::string();
}

bool flag(const Json& o, const char* key) {
    const Json* v = o.get(key);
    return v && v->kind == Json::Bool && v->b;
}

// [x, y, w, h] of a frame or an offset.
std::optional<std::vector<double>> quad(const Json& o, const char* key) {
    const Json* v = o.get(key);
    // Exactly four entries are required; the entries' kinds aren't checked, and one that isn't a
    // number counts as 0.
    if (!v || v->kind != Json::Array || v->items.size() != 4) return std::nullopt;
    std::vector<double> q;
    for (const Json& n : v->items) q.push_back(n.n);
    return q;
}

// The view's frame is in its superview's coordinates (y up unless the superview is flipped,
// shifted by a clip view's offset); boxes are kept in the window's y-up base coordinates and
// turned to top-left ones at the end.
void walk(const Json& view, double originX, double originY, double parentH, bool parentFlipped, double offX,
          double offY, bool hiddenAbove, WindowDump& out) {
    // Without a frame neither the view nor anything below it can be placed, so the whole subtree
    // is left out.
    const auto f = quad(view, "frame");
    if (!f) return;
    const double x = originX + (*f)[0] - offX;
    // In a parent 100 high at origin 0, a frame with y 20 and height 30 lands at 20 if the parent
    // isn't flipped, and at 100 - 20 - 30 = 50 if it is. The final turn to top-left in a window
    // 100 high makes these 50 and 20.
    const double y = parentFlipped ? originY + parentH - ((*f)[1] - offY) - (*f)[3] : originY + (*f)[1] - offY;
    DumpedView d;
    d.className = text(view, "class");
    d.title = text(view, "title");
    d.toolTip = text(view, "toolTip");
    if (const Json* tag = view.get("tag")) d.tag = static_cast<int>(tag->n);
    // Hiding is inherited: a view under a hidden one counts as hidden whatever its own flag says.
    d.hidden = hiddenAbove || flag(view, "hidden");
    d.box = Box{x, y, (*f)[2], (*f)[3]};
    // Added before its subviews, so views is in parent-first order, which first() relies on for
    // its choice.
    out.views.push_back(d);
    double ox = 0, oy = 0;
    // This view's own offset shifts its children, not itself; it is handed down as offX and offY.
    if (const auto offset = quad(view, "offset")) ox = (*offset)[0], oy = (*offset)[1];
    if (const Json* subs = view.get("subviews"); subs && subs->kind == Json::Array)
        for (const Json& s : subs->items) walk(s, x, y, (*f)[3], flag(view, "flipped"), ox, oy, d.hidden, out);
}

// Hidden views never match. Of several matches the earliest in the walk wins, so an outer view
// comes before the views inside it.
std::optional<Box> first(const WindowDump& dump, const std::function<bool(const DumpedView&)>& match) {
    for (const DumpedView& v : dump.views)
        if (!v.hidden && match(v)) return v.box;
    return std::nullopt;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

// This and the two lookups below compare the whole string exactly, upper and lower case included.
std::optional<Box> WindowDump::byTitle(const std::string& t) const {
    return first(*this, [&](const DumpedView& v) { return v.title == t; });
}

std::optional<Box> WindowDump::byToolTip(const std::string& t) const {
    return first(*this, [&](const DumpedView& v) { return v.toolTip == t; });
}

std::optional<Box> WindowDump::byClass(const std::string& c) const {
    return first(*this, [&](const DumpedView& v) { return v.className == c; });
}

// On failure the result is empty and the reason goes into *why, which must not be null. A file
// that can't be opened reads as empty and so ends in the first error.
std::optional<WindowDump> readWindowDump(const std::string& path, std::string* why) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string body = s.str();
    Json root;
    if (body.empty() || !JsonReader(body).read(root) || root.kind != Json::Object) {
        *why = "no readable dump in " + path;
        return std::nullopt;
    }
    WindowDump dump;
    dump.title = text(root, "title");
    const auto frame = quad(root, "frame");
    const Json* content = root.get("content");
    if (!frame || !content) {
        *why = "the dump in " + path + " has no frame or content";
        return std::nullopt;
    }
    dump.width = (*frame)[2];
    dump.height = (*frame)[3];
    // The content view is placed as if in an unflipped parent with the window's height and its
    // origin at 0, 0.
    walk(*content, 0, 0, dump.height, false, 0, 0, false, dump);
    // To the top-left corner of the frame, as the window's picture has it.
    for (DumpedView& v : dump.views) v.box.y = dump.height - (v.box.y + v.box.h);
    return dump;
}

// ---- pictures

bool Picture::writePNG(const std::string& path) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
    // Cairo wants a flush before its pixels are touched directly and mark_dirty after, or it may
    // work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Cairo chooses the row length in bytes, which may be more than width * 4, so rows are
    // addressed by the stride.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // RGB24 is one native-endian 32-bit word per pixel with red in bits 16 to 23: the
            // bytes 1, 2, 3 become 0x010203.
            row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

namespace {
// Calls f with the plain average of red, green and blue, 0 to 255, for each pixel of the box that
// lies in the picture. Edges are cut to whole pixels and the far ones are exclusive: x 10.6 and
// width 5.2 cover columns 10 to 14. A box fully outside gives no calls, so each caller needs an
// answer for that.
template <class F>
void eachGrey(const Picture& p, const Box& b, F&& f) {
    const int x0 = std::max(0, int(b.x)), y0 = std::max(0, int(b.y));
    const int x1 = std::min(p.width, int(b.x + b.w)), y1 = std::min(p.height, int(b.y + b.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
            f((q[0] + q[1] + q[2]) / 3.0);
        }
}
}  // namespace

double Picture::mean(const Box& b) const {
    double sum = 0;
    long n = 0;
    eachGrey(*this, b, [&](double g) { sum += g, ++n; });
    // A box without pixels gives 0 instead of a division by zero.
    return n ? sum / n : 0;
}

// The standard deviation of the greys, in two passes: 0 for a flat area, 127.5 for one that is
// half black and half white.
double Picture::spread(const Box& b) const {
    const double m = mean(b);
    double sum = 0;
    long n = 0;
    eachGrey(*this, b, [&](double g) { sum += (g - m) * (g - m), ++n; });
    return n ? std::sqrt(sum / n) : 0;
}

// A box without pixels gives 255, so it never passes for dark in idleAt().
double Picture::darkest(const Box& b) const {
    double low = 255;
    eachGrey(*this, b, [&](double g) { low = std::min(low, g); });
    return low;
}

// The smallest box around all matching pixels from fromRow down, even if they lie in separate
// patches. The tolerance holds for each channel by itself: 10 around 200 accepts 190 to 210.
std::optional<Box> Picture::boxOf(int r, int g, int b, int tolerance, int fromRow) const {
    // Starts inside out, so the first match sets all four edges and x1 still at -1 means there was
    // none.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = std::max(0, fromRow); y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* q = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            if (std::abs(q[0] - r) > tolerance || std::abs(q[1] - g) > tolerance || std::abs(q[2] - b) > tolerance)
                continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return std::nullopt;
    // The edges are inclusive, hence the + 1: matches in columns 4 to 9 give a width of 6.
    return Box{double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

// ---- the program

Program::~Program() {
    // A child that has been waited for is gone and its pid may belong to another process, so a
    // signal is sent only while no exit code is known.
    if (pid_ > 0 && !code_) {
        ::kill(pid_, SIGTERM);
        // Ten seconds to end on SIGTERM before SIGKILL. The second wait reaps the killed child,
        // which would otherwise stay a zombie.
        if (!wait(10)) {
            ::kill(pid_, SIGKILL);
            wait(10);
        }
    }
}

// True means only that the fork succeeded. A folder that can't be entered, or a command the shell
// can't find, shows up later as exit code 127 from wait().
bool Program::start(const std::string& command, const std::string& folder, const std::string& log) {
    log_ = log;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Opened before the chdir, so a relative log path means the same file here as in output(),
        // which runs in the parent.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        // _exit, not exit: the child must not run the parent's exit handlers or flush its copied
        // buffers a second time.
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        // With exec the shell is replaced by the program, so pid_ is the program itself and
        // signals reach it instead of a shell around it.
        const std::string line = "exec " + command;
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

// Gives the exit code, or nothing if the program is still running at the limit or was never
// started.
std::optional<int> Program::wait(double limit) {
    // A child can be reaped only once, so the code is kept and later calls answer from it.
    if (code_) return code_;
    if (pid_ <= 0) return std::nullopt;
    Desk::waitFor(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
            // Death by a signal is reported the way shells do it: SIGTERM, 15, gives 143.
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        limit);
    return code_;
}

// A limit of 0 still polls once. The test is for the presence of a code, so an exit with 0 counts
// as ended; the code found is kept for later calls.
bool Program::running() { return pid_ > 0 && !wait(0); }

// Reads the log afresh on each call, standard output and error together, so it also works while
// the program runs.
std::string Program::output() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- the desk

Desk::~Desk() {
    // Also needed after a failed connect: xcb_connect returns an object in any case, and it must
    // be released. This runs before the member server_ is destroyed.
    if (c_) xcb_disconnect(c_);
}

bool Desk::start(int width, int height, std::string* why) {
    if (!server_.start(width, height, why)) return false;
    c_ = xcb_connect(server_.display().c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
        *why = "cannot connect to " + server_.display();
        return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // This reply belongs to the connection's cache and must not be freed, unlike the replies
    // elsewhere.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
    if (!xtest || !xtest->present) {
        *why = "the server has no XTest";
        return false;
    }
    return true;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a limit
// of 0. The limit is in seconds and is checked between tries; a slow condition can overrun it.
bool Desk::waitFor(const std::function<bool()>& done, double limit) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (done()) return true;
        if (seconds(std::chrono::steady_clock::now() - start) >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace {
// Reads at most 1024 units of four bytes. The value has no terminator, so its length must be
// passed along. A window that has vanished gives an empty string.
std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (!r) return {};
    std::string s(static_cast<const char*>(xcb_get_property_value(r)),
                  static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return s;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}
}  // namespace

// A single look without waiting, at direct children of the root only. Either of the two name
// properties may match, since a program may set just one.
bool Desk::hasWindow(const std::string& title) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (!tree) return false;
    const xcb_atom_t netName = atom(c_, "_NET_WM_NAME");
    bool found = false;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* attr = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr);
        // A window can go away between the tree query and this one; the reply is then null and the
        // window counts as not shown.
        const bool shown = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attr);
        if (!shown) continue;
        found = property(c_, kids[i], XCB_ATOM_WM_NAME) == title || property(c_, kids[i], netName) == title;
    }
    std::free(tree);
    return found;
}

// Asks for a new tree on each try, so windows that open or get mapped during the wait are found.
// Empty after the limit.
std::optional<xcb_window_t> Desk::waitWindow(const std::string& title, double limit) {
    std::optional<xcb_window_t> found;
    waitFor(
        [&] {
            auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
            if (!tree) return false;
            const xcb_atom_t netName = atom(c_, "_NET_WM_NAME");
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            // The front-most match: the tree lists children bottom to top.
            for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
                auto* attr = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr);
                const bool shown = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attr);
                if (shown &&
                    (property(c_, kids[i], XCB_ATOM_WM_NAME) == title || property(c_, kids[i], netName) == title))
                    found = kids[i];
            }
            std::free(tree);
            return found.has_value();
        },
        limit);
    return found;
}

std::optional<xcb_window_t> Desk::frontWindow() {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (!tree) return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
        auto* attr = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr);
        // Input-only windows have no pixels, so they are passed over even when they are on top.
        if (attr && attr->map_state == XCB_MAP_STATE_VIEWABLE && attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            found = kids[i];
        std::free(attr);
    }
    std::free(tree);
    return found;
}

std::optional<Box> Desk::frame(xcb_window_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (!g) return std::nullopt;
    Box b{0, 0, double(g->width), double(g->height)};
    std::free(g);
    // The geometry's own position is relative to the parent, so the window's origin is translated
    // to root coordinates instead.
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    if (!t) return std::nullopt;
    b.x = t->dst_x;
    b.y = t->dst_y;
    std::free(t);
    return b;
}

// The root's frame is the whole screen, so nothing is clipped away.
std::optional<Picture> Desk::captureScreen() { return capture(root_); }

std::optional<Picture> Desk::capture(xcb_window_t window) {
    const auto f = frame(window);
    if (!f) return std::nullopt;
    const int w = int(f->w), h = int(f->h);
    // Only the part on the screen can be read (the server refuses a box past its edges); the
    // rest stays black, the picture keeps the window's own coordinates.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const int left = std::max(0, int(f->x)), top = std::max(0, int(f->y));
    const int right = std::min<int>(screen->width_in_pixels, int(f->x) + w);
    const int bottom = std::min<int>(screen->height_in_pixels, int(f->y) + h);
    // A window wholly off the screen gives no picture, not a black one.
    if (right <= left || bottom <= top) return std::nullopt;
    const int sw = right - left, sh = bottom - top;
    // Read from the root, not from the window, so the picture shows what is on the screen there,
    // including other windows that cover this one.
    auto* img = xcb_get_image_reply(c_,
                                    xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(left),
                                                  static_cast<std::int16_t>(top), static_cast<std::uint16_t>(sw),
                                                  static_cast<std::uint16_t>(sh), ~0u),
                                    nullptr);
    if (!img) return std::nullopt;
    Picture p;
    p.width = w;
    p.height = h;
    p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    const std::uint8_t* data = xcb_get_image_data(img);
    const int length = xcb_get_image_data_length(img);
    // Where the visible part starts in the window's picture. A window at x -20 and 100 wide is
    // read from screen column 0, 80 wide, and goes to columns 20 to 99.
    const int dx = left - int(f->x), dy = top - int(f->y);
    // Guards the copy against reading past a reply with fewer than four bytes a pixel; the picture
    // then stays black.
    if (length >= sw * sh * 4) {
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {  // 32 bits a pixel, blue first
                const std::uint8_t* in = data + (static_cast<std::size_t>(y) * sw + x) * 4;
                std::uint8_t* out = p.rgb.data() + ((static_cast<std::size_t>(y) + dy) * w + x + dx) * 3;
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
    }
    std::free(img);
    return p;
}

void Desk::fake(std::uint8_t type, std::uint8_t detail, int x, int y) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    // Without the flush the event could sit in xcb's buffer while the test waits for its effect.
    xcb_flush(c_);
}

// Looks up the frame on each call, so a window that has moved since is still hit in the right
// place.
std::optional<std::pair<int, int>> Desk::rootPoint(xcb_window_t window, double x, double y) {
    const auto f = frame(window);
    if (!f) return std::nullopt;
    return std::make_pair(int(std::lround(f->x + x)), int(std::lround(f->y + y)));
}

void Desk::move(xcb_window_t window, double x, double y) {
    if (const auto p = rootPoint(window, x, y)) fake(XCB_MOTION_NOTIFY, 0, p->first, p->second);
}

void Desk::click(xcb_window_t window, double x, double y) {
    const auto p = rootPoint(window, x, y);
    if (!p) return;
    fake(XCB_MOTION_NOTIFY, 0, p->first, p->second);
    // Button events take place where the pointer is, so the motion must come first and the
    // coordinates here are left at 0.
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
}

void Desk::drag(xcb_window_t window, double x1, double y1, double x2, double y2, int steps) {
    // Both ends are fixed before the press, so a window that moves along with the drag doesn't
    // shift the target.
    const auto a = rootPoint(window, x1, y1), b = rootPoint(window, x2, y2);
    if (!a || !b) return;
    fake(XCB_MOTION_NOTIFY, 0, a->first, a->second);
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    for (int i = 1; i <= steps; ++i) {
        // The toolkit's tracking loop reads each motion as it comes; a user's hand moves in steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Multiplying before dividing keeps the integer steps even and makes the last one hit the
        // end exactly: 100 to 110 in 4 steps gives 102, 105, 107, 110.
        fake(XCB_MOTION_NOTIFY, 0, a->first + (b->first - a->first) * i / steps,
             a->second + (b->second - a->second) * i / steps);
    }
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
}

// Looks for the first keycode that carries the keysym in any column of the mapping. No modifier is
// held during the press, and a keysym that isn't mapped sends nothing.
void Desk::key(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    // X keycodes start at 8, so 0 can stand for not found.
    std::uint8_t code = 0;
    for (int k = 0; k < count && !code; ++k)
        for (int j = 0; j < map->keysyms_per_keycode; ++j)
            if (syms[k * map->keysyms_per_keycode + j] == keysym)
                code = static_cast<std::uint8_t>(setup->min_keycode + k);
    std::free(map);
    if (!code) return;
    fake(XCB_KEY_PRESS, code, 0, 0);
    fake(XCB_KEY_RELEASE, code, 0, 0);
}

// Waits until the box has enough contrast and two captures in a row are equal. The comparison
// covers the whole window, so a change outside the box also delays it. With last empty at first,
// at least two captures are needed.
bool waitPicture(Desk& desk, xcb_window_t window, const Box& box, double spread, double limit) {
    std::vector<std::uint8_t> last;
    return Desk::waitFor(
        [&] {
            const auto p = desk.capture(window);
            if (!p || p->spread(box) < spread) return false;
            const bool same = p->rgb == last;
            last = p->rgb;
            return same;
        },
        limit);
}

// Wants a grey below 60 in the box in two captures in a row; a lighter or failed capture starts
// the count again, so one passing dark frame isn't enough.
bool idleAt(const Box& button, xcb_window_t window, Desk& desk, double limit) {
    int dark = 0;
    return Desk::waitFor(
        [&] {
            const auto p = desk.capture(window);
            dark = p && p->darkest(button) < 60 ? dark + 1 : 0;
            return dark >= 2;
        },
        limit);
}

void Stage::open(int width, int height, const std::string& copyName) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        skipReason_ = "no Xvfb on this machine";
        return;
    }
    // Set before the start is tried: in enter() a null desk_ means skip, while a desk with a
    // reason means fail.
    desk_ = new Desk;
    std::string why;
    if (!desk_->start(width, height, &why)) {
        skipReason_ = why.empty() ? "Xvfb did not start" : why;  // a failure in enter(): Xvfb is there but unusable
        return;
    }
    install_ = new ql_testing::InstalledCopy(QL_BINARY_DIR, copyName);
}

// Releases what open() made, in reverse order. Null pointers are fine here, so it also works after
// an open() that stopped early, or twice.
void Stage::close() {
    delete install_;
    install_ = nullptr;
    delete desk_;
    desk_ = nullptr;
}

void Stage::enter() const {
    if (!desk_) GTEST_SKIP() << skipReason_;
    // Must come before install_ is used, which is still null when the desk failed to start. These
    // macros return from enter() only; a test body that calls it directly goes on unless it checks
    // the outcome.
    ASSERT_TRUE(skipReason_.empty()) << skipReason_;
    ASSERT_TRUE(install_->ok()) << install_->error();
}

}  // namespace e2e
