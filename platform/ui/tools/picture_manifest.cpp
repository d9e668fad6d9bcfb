/*
 * Turns manifest text into picture files in three stages: parseManifest makes a checked Picture of
 * each entry, encodePicture draws it and packs it by the extension of its name, and writePictures
 * replaces only the files whose bytes differ. Parsing ends at the first bad line and writing at
 * the first failure. The drawing functions rely on the parser: they do not check recipe or glyph
 * names again, and an unknown one simply draws nothing. They also share the current colour of the
 * graphics context, so a colour must be set before the shapes that use it.
 */
#include "platform/ui/tools/picture_manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <set>

#include "platform/ui/bezier_path.h"
#include "platform/ui/bitmap_drawing.h"
#include "platform/ui/font.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image_file.h"
#include "platform/ui/text_metrics.h"

namespace ui::pictures {

namespace {

// Each side is drawn afresh at its own size, not scaled from the largest; the entries are encoded
// in this order.
constexpr int kIcnsSides[] = {128, 32, 16};

// Words of a line: blanks separate them, "..." quotes one (with \" and \\ inside).
std::optional<std::vector<std::string>> words(std::string_view line, std::string* error) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        // Counting the carriage return as a blank lets manifests with CRLF line ends parse like
        // the others.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        // Quotes matter only at the start of a word: a"b is one plain word with a quote in it. An
        // empty pair gives an empty word, which still counts as a word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // The next character is taken as it is, so \n gives the letter n. A backslash that
                // ends the line is kept, and the quote is then unclosed.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                *error = "unclosed quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        out.push_back(std::move(word));
    }
    return out;
}

// Takes a listed name, in lower case only, or # with six or eight hex digits; the last two of
// eight are the alpha, which is otherwise 1.
std::optional<Color> colourNamed(const std::string& name) {
    static const std::map<std::string, Color, std::less<>> kNames = {
        {"black", Color::blackColor()},
        {"white", Color::whiteColor()},
        {"gray", Color::grayColor()},
        {"darkgray", Color::darkGrayColor()},
        {"lightgray", Color::lightGrayColor()},
        {"red", Color::redColor()},
        {"green", Color::greenColor()},
        {"blue", Color::blueColor()},
        {"yellow", Color::yellowColor()},
        {"control", Color::controlColor()},
        {"controltext", Color::controlTextColor()},
        {"disabled", Color::disabledControlTextColor()},
        {"highlight", Color::selectedControlColor()},
    };
    if (auto it = kNames.find(name); it != kNames.end()) return it->second;
    if (name.size() != 7 && name.size() != 9) return std::nullopt;
    if (name[0] != '#' || !std::all_of(name.begin() + 1, name.end(),
                                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    // The digits were checked above, so std::stoi cannot throw here. "#ff8000" gives 255 / 255 =
    // 1, 128 / 255 ≈ 0.5 and 0.
    auto component = [&](std::size_t at) { return std::stoi(name.substr(at, 2), nullptr, 16) / 255.0; };
    return Color::colorWithCalibratedRed(component(1), component(3), component(5),
                                         name.size() == 9 ? component(7) : 1.0);
}

// writePictures joins the name to the folder with a slash, so a separator would lead elsewhere.
// Refusing a leading dot rules out ".." and also names that are only an extension.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Takes what follows the last dot, with its case kept: "a.b.png" gives "png", but "a.PNG" gives
// "PNG", which the parser refuses.
std::string typeOf(const std::string& file) {
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

// Each name here needs its branch in drawGlyph: one added only here would parse and then give an
// empty picture.
const std::set<std::string, std::less<>> kGlyphs = {"arrow-left",
                                                    "arrow-right",
                                                    "arrow-up",
                                                    "arrow-down",
                                                    "plus",
                                                    "minus",
                                                    "check",
                                                    "cross",
                                                    "magnifier",
                                                    "hand",
                                                    "rotate-left",
                                                    "rotate-right",
                                                    "mirror-horizontal",
                                                    "mirror-vertical",
                                                    "crop-corners"};

// The recipe's own words, after the size; true when they make a picture.
bool parseRecipe(std::vector<std::string> w, Picture& p, std::string& reason) {
    // The flags may stand in either order at the end and are taken off first, so the word counts
    // below do not include them: "glyph plus red pressed disabled" leaves "glyph plus red".
    while (!w.empty() && (w.back() == "pressed" || w.back() == "disabled")) {
        (w.back() == "pressed" ? p.pressed : p.disabled) = true;
        w.pop_back();
    }
    if (w.empty()) {
        reason = "no recipe";
        return false;
    }
    p.recipe = w[0];
    // A missing word counts as success and leaves the picture's colour as it was, which makes the
    // glyph's colour optional; only a word that is present and unreadable fails.
    auto colourAt = [&](std::size_t i, Color& out) {
        if (i >= w.size()) return true;
        auto c = colourNamed(w[i]);
        if (!c) reason = "unknown colour \"" + w[i] + "\"";
        if (c) out = *c;
        return c.has_value();
    };
    if (p.recipe == "glyph") {
        if (w.size() < 2 || w.size() > 3 || !kGlyphs.count(w[1])) {
            reason = w.size() < 2   ? "glyph without a name"
                     : w.size() > 3 ? "too many words"
                                    : "unknown glyph \"" + w[1] + "\"";
            return false;
        }
        p.glyph = w[1];
        return colourAt(2, p.colour);
    }
    if (p.recipe == "swatch") {
        if (w.size() != 2) {
            reason = "swatch takes one colour";
            return false;
        }
        return colourAt(1, p.colour);
    }
    if (p.recipe == "gradient") {
        if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && w[3] != "vertical")) {
            reason = "gradient takes two colours and an optional \"vertical\"";
            return false;
        }
        p.vertical = w.size() == 4;
        // Stops at the first bad colour, so the reason names that one and is not overwritten by
        // the second.
        return colourAt(1, p.colour) && colourAt(2, p.colour2);
    }
    if (p.recipe == "label") {
        if (w.size() < 2 || w.size() > 3) {
            reason = "label takes a text and an optional size";
            return false;
        }
        p.text = w[1];
        if (w.size() == 3) {
            char* end = nullptr;
            p.points = std::strtod(w[2].c_str(), &end);
            // *end catches trailing text such as "12pt". Writing the range as a negated test also
            // refuses NaN, for which both comparisons are false.
            if (*end || !(p.points >= 4 && p.points <= 200)) {
                reason = "label size \"" + w[2] + "\" is not 4 to 200 points";
                return false;
            }
        }
        return true;
    }
    reason = "unknown recipe \"" + p.recipe + "\"";
    return false;
}

// ---- drawing ----

// Glyph coordinates are fractions of a centred square of the picture.
struct Square {
    // The corner with the smallest coordinates and the side: with x and y 2 and s 20, at(0.5, 0.1)
    // is the point 12, 4.
    double x, y, s;
    Point at(double fx, double fy) const { return Point{x + fx * s, y + fy * s}; }
    Rect rect(double fx, double fy, double fw, double fh) const { return Rect(x + fx * s, y + fy * s, fw * s, fh * s); }
};

using Map = std::function<Point(double, double)>;

// Points pass through the map before they are joined, so one list of fractions serves mirrored and
// turned shapes. The width matters only for an outline; filled shapes pass 0.
void polygon(const std::vector<std::pair<double, double>>& points, const Map& at, bool fill, double width) {
    BezierPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = at(points[i].first, points[i].second);
        if (i == 0)
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
    }
    // Adds the edge from the last point back to the first, so callers do not repeat the first
    // point.
    path.closePath();
    if (fill) {
        path.fill();
    } else {
        path.setLineWidth(width);
        path.setLineJoinStyle(MiterLineJoinStyle);
        path.stroke();
    }
}

// Like polygon but left open, so the cap decides how the two ends look.
void polyline(const std::vector<std::pair<double, double>>& points, const Map& at, double width,
              LineCapStyle cap = SquareLineCapStyle) {
    BezierPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = at(points[i].first, points[i].second);
        if (i == 0)
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
    }
    path.setLineWidth(width);
    path.setLineCapStyle(cap);
    path.setLineJoinStyle(RoundLineJoinStyle);
    path.stroke();
}

void drawArrow(const Square& q, const std::string& name) {
    // Drawn pointing right, then mapped to its direction.
    Map at = [&](double fx, double fy) {
        // Left mirrors x, up swaps the axes and down does both: the tip at 0.94, 0.5 goes to 0.06,
        // 0.5, to 0.5, 0.94 and to 0.5, 0.06.
        if (name == "arrow-left") return q.at(1 - fx, fy);
        if (name == "arrow-up") return q.at(fy, fx);
        if (name == "arrow-down") return q.at(fy, 1 - fx);
        return q.at(fx, fy);
    };
    polygon({{0.08, 0.4}, {0.5, 0.4}, {0.5, 0.12}, {0.94, 0.5}, {0.5, 0.88}, {0.5, 0.6}, {0.08, 0.6}}, at, true, 0);
}

void drawRotate(const Square& q, bool left, double lw) {
    // Only the clockwise arrow is worked out; the left one is its mirror image, arc and head
    // alike.
    Map at = [&](double fx, double fy) { return q.at(left ? 1 - fx : fx, fy); };
    std::vector<std::pair<double, double>> arc;
    const double r = 0.32;
    // Falling angles run clockwise with y upwards: 27 points, 10 degrees apart, close enough to
    // look like a curve.
    for (int deg = 150; deg >= -110; deg -= 10) {
        const double a = deg * std::numbers::pi / 180;
        arc.emplace_back(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
    }
    polyline(arc, at, lw, ButtLineCapStyle);
    // The head, along the arc's clockwise tangent at its end.
    const double a = -120 * std::numbers::pi / 180;
    const double ex = 0.5 + r * std::cos(a), ey = 0.5 + r * std::sin(a);
    // The derivative of the circle with its sign turned for clockwise motion. At -120 degrees it
    // is about -0.87, 0.5, so the head points up and to the left.
    const double tx = std::sin(a), ty = -std::cos(a);
    const double h = 0.2;
    // The tip lies h ahead along the tangent, the two base corners 0.8 h to either side of the
    // arc's circle.
    polygon(
        {{ex + tx * h, ey + ty * h}, {ex - ty * h * 0.8, ey + tx * h * 0.8}, {ex + ty * h * 0.8, ey - tx * h * 0.8}},
        at, true, 0);
}

void drawMirror(const Square& q, bool vertical, double lw) {
    // The shapes are laid out for a left-right mirror; swapping the axes turns them, dashed axis
    // included, into the top-bottom one.
    Map at = [&](double fx, double fy) { return vertical ? q.at(fy, fx) : q.at(fx, fy); };
    polygon({{0.42, 0.15}, {0.42, 0.85}, {0.06, 0.5}}, at, true, 0);
    polygon({{0.58, 0.15}, {0.58, 0.85}, {0.94, 0.5}}, at, false, std::max(1.0, lw * 0.6));
    BezierPath axis;
    axis.moveToPoint(at(0.5, 0.02));
    axis.lineToPoint(at(0.5, 0.98));
    // Line width and dashes are fixed lengths, not fractions, so the axis stays thin in large
    // pictures.
    axis.setLineWidth(1);
    axis.setLineDash({2, 2}, 0);
    axis.stroke();
}

void drawHand(const Square& q) {
    const double r = q.s * 0.06;
    BezierPath::bezierPathWithRoundedRect(q.rect(0.24, 0.08, 0.58, 0.46), r, r).fill();
    for (int i = 0; i < 4; ++i) {
        const double top = i == 1 || i == 2 ? 0.94 : 0.84;
        // Fingers start at 0.4, inside the palm, which reaches 0.54, so the shapes join without a
        // seam. The step of 0.145 against a width of 0.12 leaves gaps of 0.025, and the last
        // finger ends at 0.805, within the palm's 0.82.
        BezierPath::bezierPathWithRoundedRect(q.rect(0.25 + i * 0.145, 0.4, 0.12, top - 0.4), r, r).fill();
    }
    BezierPath thumb = BezierPath::bezierPathWithRoundedRect(q.rect(0.04, 0.3, 0.3, 0.12), r, r);
    thumb.fill();
}

void drawGlyph(const Picture& p, const Rect& b) {
    // The glyph takes 84% of the shorter side and is centred: at 24 × 24 the side is 20.16, the
    // margin 1.92 and the line about 2.62. Lines never get thinner than 1.
    const double side = std::min(b.width(), b.height()) * 0.84;
    const Square q{b.minX() + (b.width() - side) / 2, b.minY() + (b.height() - side) / 2, side};
    const double lw = std::max(1.0, side * 0.13);
    const Map at = [&](double fx, double fy) { return q.at(fx, fy); };
    // Set once for the whole glyph; the helpers below draw in the current colour and set none.
    p.colour.set();
    const std::string& g = p.glyph;
    if (g.rfind("arrow-", 0) == 0) {
        drawArrow(q, g);
    } else if (g == "plus" || g == "minus") {
        RectFill(q.rect(0.08, 0.4, 0.84, 0.2));
        if (g == "plus") RectFill(q.rect(0.4, 0.08, 0.2, 0.84));
    } else if (g == "check") {
        polyline({{0.1, 0.5}, {0.38, 0.18}, {0.9, 0.86}}, at, lw * 1.1, RoundLineCapStyle);
    } else if (g == "cross") {
        polyline({{0.14, 0.14}, {0.86, 0.86}}, at, lw, RoundLineCapStyle);
        polyline({{0.14, 0.86}, {0.86, 0.14}}, at, lw, RoundLineCapStyle);
    } else if (g == "magnifier") {
        BezierPath lens = BezierPath::bezierPathWithOvalInRect(q.rect(0.12, 0.3, 0.58, 0.58));
        lens.setLineWidth(std::max(1.0, lw * 0.8));
        lens.stroke();
        // The ring has its centre at 0.41, 0.59 and a radius of 0.29, so its lower right edge is
        // near 0.615, 0.385, where the handle starts.
        polyline({{0.62, 0.36}, {0.92, 0.06}}, at, lw * 1.3, RoundLineCapStyle);
    } else if (g == "hand") {
        drawHand(q);
    } else if (g == "rotate-left" || g == "rotate-right") {
        drawRotate(q, g == "rotate-left", lw);
    } else if (g == "mirror-horizontal" || g == "mirror-vertical") {
        drawMirror(q, g == "mirror-vertical", lw);
    } else if (g == "crop-corners") {
        const double a = 0.08, z = 0.36;
        // Each corner is one open line of three points; the other three use 1 - a and 1 - z to
        // mirror the first.
        polyline({{a, z}, {a, a}, {z, a}}, at, lw);
        polyline({{1 - z, a}, {1 - a, a}, {1 - a, z}}, at, lw);
        polyline({{1 - a, 1 - z}, {1 - a, 1 - a}, {1 - z, 1 - a}}, at, lw);
        polyline({{z, 1 - a}, {a, 1 - a}, {a, 1 - z}}, at, lw);
    }
}

// 0 gives the first colour and 1 the second; alpha is mixed like the rest, so a bar can also fade
// out.
Color mix(const Color& a, const Color& b, double t) {
    return Color::colorWithCalibratedRed(a.redComponent() + (b.redComponent() - a.redComponent()) * t,
                                         a.greenComponent() + (b.greenComponent() - a.greenComponent()) * t,
                                         a.blueComponent() + (b.blueComponent() - a.blueComponent()) * t,
                                         a.alphaComponent() + (b.alphaComponent() - a.alphaComponent()) * t);
}

void drawRecipe(const Picture& p, const Rect& b) {
    if (p.recipe == "glyph") {
        drawGlyph(p, b);
    } else if (p.recipe == "swatch") {
        p.colour.set();
        // The fill leaves out the outer pixel, so a translucent swatch does not tint its own
        // frame.
        RectFill(InsetRect(b, 1, 1));
        Color::darkGrayColor().set();
        FrameRect(b);
    } else if (p.recipe == "gradient") {
        // One band per pixel: the toolkit draws no gradients, the bar is its own picture.
        const int n = static_cast<int>(p.vertical ? b.height() : b.width());
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 makes the last band exactly the second colour; a bar one pixel
            // long takes the first colour instead of dividing by zero.
            mix(p.colour, p.colour2, n > 1 ? static_cast<double>(i) / (n - 1) : 0).set();
            RectFill(p.vertical ? Rect(b.minX(), b.minY() + i, b.width(), 1)
                                : Rect(b.minX() + i, b.minY(), 1, b.height()));
        }
    } else if (p.recipe == "label") {
        Color::controlColor().set();
        RectFill(b);
        Color::darkGrayColor().set();
        FrameRect(b);
        const Font font = Font::systemFontOfSize(p.points);
        TextMetrics& metrics = TextMetrics::shared();
        const double w = metrics.width(p.text, font), h = metrics.lineHeight(font);
        // Rounded so that the text starts on a whole pixel: a width of 18.4 in 60 gives 20.8, so
        // 21. Text wider than the picture gets a negative start and runs over both sides.
        drawString(p.text, Point{std::round((b.width() - w) / 2), std::round((b.height() - h) / 2)}, font,
                   Color::controlTextColor());
    }
}

// Works on the finished pixels as four bytes each, colour first and alpha last. The two flags
// touch different bytes, so they combine: 200, 100, 50, 255 becomes 140, 70, 35, 127.
void applyTints(const Picture& p, BitmapImageRep& rep) {
    if (!p.pressed && !p.disabled) return;
    std::uint8_t* data = rep.bitmapData();
    for (std::size_t i = 0; i + 3 < rep.byteCount(); i += 4) {
        if (p.pressed) {
            for (int c = 0; c < 3; ++c) data[i + c] = static_cast<std::uint8_t>(data[i + c] * 7 / 10);
        }
        if (p.disabled) data[i + 3] = static_cast<std::uint8_t>(data[i + 3] / 2);
    }
}

// Nothing for a file that cannot be opened, as opposed to an empty list for an empty file;
// writePictures relies on that to see a missing picture as different.
std::optional<std::vector<std::uint8_t>> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Gives the pictures in manifest order, or nothing at the first bad line with "<line>: <reason>"
// in *error unless that is null. Text with no entries is no failure and gives an empty list.
std::optional<std::vector<Picture>> parseManifest(std::string_view text, std::string* error) {
    std::vector<Picture> out;
    std::set<std::string, std::less<>> files;
    int number = 0;
    auto fail = [&](const std::string& reason) {
        if (error) *error = std::to_string(number) + ": " + reason;
        return std::nullopt;
    };
    while (!text.empty()) {
        // Counted before any line is skipped, so blank lines and comments keep the numbers in step
        // with the file.
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and a newline at the very end does not add
        // an empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a # that comes first makes a comment, as later ones start colours. Tested before
        // the line is split, because a lone quote in a comment would otherwise fail as unclosed.
        if (const auto first = line.find_first_not_of(" \t\r"); first != std::string_view::npos && line[first] == '#')
            continue;
        // words() writes its reason without testing the pointer, so it gets this local string even
        // when the caller passed no error.
        std::string reason;
        auto w = words(line, &reason);
        if (!w) return fail(reason);
        if (w->empty()) continue;
        if (w->size() < 3) return fail("a picture needs a file name, a size and a recipe");
        Picture p;
        p.line = number;
        p.file = (*w)[0];
        const std::string type = typeOf(p.file);
        if (!isPlainFileName(p.file) || (type != "tiff" && type != "tif" && type != "png" && type != "icns")) {
            return fail("\"" + p.file + "\" is not a plain .tiff, .tif, .png or .icns name");
        }
        // Two entries for one file would overwrite each other, and differing ones would rewrite it
        // at every run.
        if (!files.insert(p.file).second) return fail("\"" + p.file + "\" is given twice");
        // sscanf alone would accept "16x16abc", "+16x16" or "016x16"; building the text again from
        // the numbers and comparing refuses all three.
        if (std::sscanf((*w)[1].c_str(), "%dx%d", &p.width, &p.height) != 2 || p.width < 1 || p.height < 1 ||
            p.width > 1024 || p.height > 1024 || (*w)[1] != std::to_string(p.width) + "x" + std::to_string(p.height)) {
            return fail("size \"" + (*w)[1] + "\" is not <width>x<height> of 1 to 1024 pixels");
        }
        // The size is fixed because encodePicture does not use it for this type and draws its own
        // three sides.
        if (type == "icns" && (p.width != 128 || p.height != 128))
            return fail("an .icns is 128x128 (entries 16, 32, 128)");
        if (!parseRecipe(std::vector<std::string>(w->begin() + 2, w->end()), p, reason)) return fail(reason);
        out.push_back(std::move(p));
    }
    return out;
}

// Null when no bitmap could be made. The tints come after the drawing, so they change frames and
// backgrounds along with the shapes.
std::shared_ptr<BitmapImageRep> drawPicture(const Picture& picture, int w, int h) {
    auto rep = drawBitmap(w, h, [&](const Rect& b) { drawRecipe(picture, b); });
    if (rep) applyTints(picture, *rep);
    return rep;
}

// An empty result means failure; writePictures tests for just that.
std::vector<std::uint8_t> encodePicture(const Picture& picture) {
    const std::string type = typeOf(picture.file);
    if (type == "icns") {
        // reps owns the bitmaps while entries only points at them, so it has to live until
        // encodeICNS has returned.
        std::vector<std::shared_ptr<BitmapImageRep>> reps;
        std::vector<const BitmapImageRep*> entries;
        for (int side : kIcnsSides) {
            reps.push_back(drawPicture(picture, side, side));
            if (!reps.back()) return {};
            entries.push_back(reps.back().get());
        }
        return encodeICNS(entries);
    }
    auto rep = drawPicture(picture, picture.width, picture.height);
    if (!rep) return {};
    // Whatever is neither .icns nor .png becomes a TIFF; the parser lets only .tiff and .tif get
    // this far.
    return type == "png" ? encodePNG(*rep) : encodeTIFF(*rep, TiffCompression::LZW);
}

// Ends at the first failure with the reason in error; the files written before it stay, and the
// counts cover them.
WriteResult writePictures(const std::vector<Picture>& pictures, const std::string& folder) {
    WriteResult result;
    std::error_code ec;
    // The error code is not looked at here: a folder that could not be made shows up as the first
    // file that cannot be written.
    std::filesystem::create_directories(folder, ec);
    for (const Picture& p : pictures) {
        const std::vector<std::uint8_t> bytes = encodePicture(p);
        if (bytes.empty()) {
            result.error = p.file + " (line " + std::to_string(p.line) + "): could not be drawn";
            return result;
        }
        const std::string path = folder + "/" + p.file;
        // Compares whole contents, so an equal file keeps its modification time. A missing file
        // never equals the bytes and is written.
        if (readAll(path) == bytes) {
            ++result.unchanged;
            continue;
        }
        // Written beside and renamed over, so that a reader never sees half a picture.
        const std::string temporary = path + ".new";
        {
            // The stream closes at the end of this block and so flushes its bytes before the
            // rename.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                result.error = temporary + ": cannot be written";
                return result;
            }
        }
        // The temporary file lies in the same folder, so this is a plain rename within one file
        // system that replaces any older picture.
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            result.error = path + ": " + ec.message();
            return result;
        }
        ++result.written;
    }
    return result;
}

}  // namespace ui::pictures
