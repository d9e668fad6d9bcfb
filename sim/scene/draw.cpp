#include "sim/scene/draw.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sim::scene::draw {

namespace {

constexpr double kPi = 3.14159265358979323846;

// pango and its stack (glib, harfbuzz, fontconfig's users: some twenty libraries) are loaded on the
// first text a scene draws, not with the simulator: a page without text, or a scan whose strips
// miss it, never maps them. The functions are looked up once and kept (the library stays loaded).
struct Pango {
    decltype(&pango_cairo_font_map_get_default) fontMapGetDefault;
    decltype(&pango_cairo_font_map_set_default) fontMapSetDefault;
    decltype(&pango_font_map_create_context) createContext;
    decltype(&pango_layout_new) layoutNew;
    decltype(&g_object_unref) unref;
    decltype(&pango_cairo_context_set_font_options) setFontOptions;
    decltype(&pango_cairo_context_set_resolution) setResolution;
    decltype(&pango_context_set_round_glyph_positions) setRoundGlyphPositions;
    decltype(&pango_layout_context_changed) contextChanged;
    decltype(&pango_font_description_new) descriptionNew;
    decltype(&pango_font_description_set_family) setFamily;
    decltype(&pango_font_description_set_weight) setWeight;
    decltype(&pango_font_description_set_size) setSize;
    decltype(&pango_layout_set_font_description) setFontDescription;
    decltype(&pango_font_description_free) descriptionFree;
    decltype(&pango_layout_set_width) setWidth;
    decltype(&pango_layout_set_wrap) setWrap;
    decltype(&pango_layout_set_justify) setJustify;
    decltype(&pango_layout_set_text) setText;
    decltype(&pango_layout_get_size) getSize;
    decltype(&pango_cairo_show_layout) showLayout;
    decltype(&pango_cairo_layout_path) layoutPath;
};

template <typename F>
void bindPango(void* library, F& f, const char* name, bool& missing) {
    f = reinterpret_cast<F>(dlsym(library, name));
    if (!f) missing = true;
}

// The simulator cannot draw its pages' text without pango, which the package depends on: a
// system that lacks it stops here with the reason rather than scanning pages without their text.
const Pango& pango() {
    static const Pango api = [] {
        Pango p{};
        void* library = dlopen("libpangocairo-1.0.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            const char* why = dlerror();
            std::fprintf(stderr, "sim: cannot load pango for the scene's text: %s\n", why ? why : "unknown reason");
            std::abort();
        }
        bool missing = false;
        bindPango(library, p.fontMapGetDefault, "pango_cairo_font_map_get_default", missing);
        bindPango(library, p.fontMapSetDefault, "pango_cairo_font_map_set_default", missing);
        bindPango(library, p.createContext, "pango_font_map_create_context", missing);
        bindPango(library, p.layoutNew, "pango_layout_new", missing);
        bindPango(library, p.unref, "g_object_unref", missing);
        bindPango(library, p.setFontOptions, "pango_cairo_context_set_font_options", missing);
        bindPango(library, p.setResolution, "pango_cairo_context_set_resolution", missing);
        bindPango(library, p.setRoundGlyphPositions, "pango_context_set_round_glyph_positions", missing);
        bindPango(library, p.contextChanged, "pango_layout_context_changed", missing);
        bindPango(library, p.descriptionNew, "pango_font_description_new", missing);
        bindPango(library, p.setFamily, "pango_font_description_set_family", missing);
        bindPango(library, p.setWeight, "pango_font_description_set_weight", missing);
        bindPango(library, p.setSize, "pango_font_description_set_size", missing);
        bindPango(library, p.setFontDescription, "pango_layout_set_font_description", missing);
        bindPango(library, p.descriptionFree, "pango_font_description_free", missing);
        bindPango(library, p.setWidth, "pango_layout_set_width", missing);
        bindPango(library, p.setWrap, "pango_layout_set_wrap", missing);
        bindPango(library, p.setJustify, "pango_layout_set_justify", missing);
        bindPango(library, p.setText, "pango_layout_set_text", missing);
        bindPango(library, p.getSize, "pango_layout_get_size", missing);
        bindPango(library, p.showLayout, "pango_cairo_show_layout", missing);
        bindPango(library, p.layoutPath, "pango_cairo_layout_path", missing);
        if (missing) {
            std::fprintf(stderr, "sim: the pango library lacks a function the scene's text needs\n");
            std::abort();
        }
        return p;
    }();
    return api;
}

// A layout in points with metrics that do not depend on the device: no hinting, no rounded glyph
// positions, so a line breaks and sits alike at 75 and at 4800 dpi. Its context is not the
// drawing's: a context made for a surface's transformation shapes the glyphs for it, and a scan
// whose two resolutions differ (300 by 600 dpi) would get its words letter-spaced anew.
// Pango keeps a font map per thread; a thread's goes when it ends, the main thread's only here, so
// that leak checks see the font caches given back.
struct FontMapRelease {
    ~FontMapRelease() { pango().fontMapSetDefault(nullptr); }
};

PangoLayout* makeLayout(cairo_t*, double width_in, std::string_view utf8, const TextStyle& style) {
    static FontMapRelease release;
    const Pango& pg = pango();
    PangoContext* ctx = pg.createContext(pg.fontMapGetDefault());
    PangoLayout* layout = pg.layoutNew(ctx);
    pg.unref(ctx);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pg.setFontOptions(ctx, fo);
    cairo_font_options_destroy(fo);
    pg.setResolution(ctx, 72);
    pg.setRoundGlyphPositions(ctx, FALSE);
    pg.contextChanged(layout);

    PangoFontDescription* desc = pg.descriptionNew();
    pg.setFamily(desc, style.serif ? "DejaVu Serif" : "DejaVu Sans");
    pg.setWeight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pg.setSize(desc, static_cast<int>(std::lround(style.size_pt * PANGO_SCALE)));
    pg.setFontDescription(layout, desc);
    pg.descriptionFree(desc);
    if (width_in > 0) {
        pg.setWidth(layout, static_cast<int>(std::lround(width_in * 72 * PANGO_SCALE)));
        pg.setWrap(layout, PANGO_WRAP_WORD);
        pg.setJustify(layout, style.justify);
    }
    pg.setText(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

double layoutHeightIn(PangoLayout* layout) {
    int w = 0, h = 0;
    pango().getSize(layout, &w, &h);
    return h / double(PANGO_SCALE) / 72.0;
}

// Laid-out text kept per thread (pango's font maps are the thread's): the chart's paragraphs cross
// many strips, and shaping them for every one cost more than drawing them. A layout depends only on
// its text and style (its context is its own, not the drawing's), so a kept one draws exactly as a
// new one would; the oldest goes when more are kept than a page has texts at once.
class KeptLayouts {
public:
    KeptLayouts() = default;
    KeptLayouts(const KeptLayouts&) = delete;
    KeptLayouts& operator=(const KeptLayouts&) = delete;
    ~KeptLayouts() {
        for (const Kept& k : kept_) pango().unref(k.layout);
    }
    // The layout, and the height it takes in inches (asked of pango once: it adds the lines up
    // every time).
    PangoLayout* layout(cairo_t* cr, double width_in, std::string_view utf8, const TextStyle& style,
                        double* height_in) {
        for (const Kept& k : kept_)
            if (k.width_in == width_in && k.size_pt == style.size_pt && k.bold == style.bold &&
                k.serif == style.serif && k.justify == style.justify && k.text == utf8) {
                *height_in = k.height_in;
                return k.layout;
            }
        if (kept_.size() == kMost) {
            pango().unref(kept_.front().layout);
            kept_.erase(kept_.begin());
        }
        PangoLayout* made = makeLayout(cr, width_in, utf8, style);
        *height_in = layoutHeightIn(made);
        kept_.push_back(
            {std::string(utf8), width_in, style.size_pt, style.bold, style.serif, style.justify, made, *height_in});
        return made;
    }

private:
    static constexpr std::size_t kMost = 32;
    struct Kept {
        std::string text;
        double width_in, size_pt;
        bool bold, serif, justify;
        PangoLayout* layout;
        double height_in;
    };
    std::vector<Kept> kept_;
};

PangoLayout* keptLayout(cairo_t* cr, double width_in, std::string_view utf8, const TextStyle& style,
                        double* height_in) {
    thread_local KeptLayouts kept;
    double ignored = 0;
    return kept.layout(cr, width_in, utf8, style, height_in ? height_in : &ignored);
}

const char* const kWords[] = {
    "scan",    "light",   "paper",   "line",   "window", "colour", "tone",    "frame",  "lamp",    "glass",
    "quiet",   "river",   "morning", "letter", "number", "garden", "station", "winter", "harbour", "copper",
    "simple",  "careful", "between", "across", "under",  "after",  "before",  "with",   "from",    "every",
    "the",     "a",       "of",      "and",    "to",     "in",     "is",      "that",   "for",     "on",
    "measure", "record",  "sample",  "detail", "shadow", "margin", "corner",  "stripe", "ledger",  "archive",
};

}  // namespace

bool visible(cairo_t* cr, double x, double y, double w, double h) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return x < x2 && x + w > x1 && y < y2 && y + h > y1;
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    // A box beside the strip would change none of its pixels, after cairo's own work to find that.
    if (w >= 0 && h >= 0 && !visible(cr, x, y, w, h)) return;
    source(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

double text(cairo_t* cr, double x, double y, double width, std::string_view utf8, const TextStyle& style) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1 / 72.0, 1 / 72.0);
    double h = 0;
    PangoLayout* layout = keptLayout(cr, width, utf8, style, &h);
    source(cr, style.colour);
    pango().showLayout(cr, layout);
    cairo_restore(cr);
    return h;
}

void textPath(cairo_t* cr, double x, double y, double width, std::string_view utf8, const TextStyle& style) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1 / 72.0, 1 / 72.0);
    PangoLayout* layout = keptLayout(cr, width, utf8, style, nullptr);
    cairo_move_to(cr, 0, 0);
    pango().layoutPath(cr, layout);
    cairo_restore(cr);
}

double textHeight(double width, std::string_view utf8, const TextStyle& style) {
    double h = 0;
    keptLayout(nullptr, width, utf8, style, &h);
    return h;
}

}  // namespace sim::scene::draw

namespace sim::scene {

namespace {
std::atomic<bool> gTextPrepared{false};
}

void prepareText() {
    if (gTextPrepared.load(std::memory_order_acquire)) return;
    // A line in each face the scenes use loads the fonts' files as well as the library.
    for (const bool serif : {false, true})
        for (const bool bold : {false, true}) {
            draw::TextStyle style;
            style.serif = serif;
            style.bold = bold;
            draw::textHeight(0, "Aa", style);
        }
    gTextPrepared.store(true, std::memory_order_release);
}

bool textPrepared() { return gTextPrepared.load(std::memory_order_acquire); }

}  // namespace sim::scene

namespace sim::scene::draw {

std::string paragraph(int seed, int words) {
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761U + 12345U;
    std::string out;
    bool capital = true;
    for (int i = 0; i < words; ++i) {
        state = state * 1664525U + 1013904223U;
        std::string w = kWords[(state >> 8) % (sizeof kWords / sizeof kWords[0])];
        if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        capital = false;
        if (!out.empty()) out += ' ';
        out += w;
        if (i + 1 == words || ((state >> 20) % 9 == 0 && i > 2)) {
            out += '.';
            capital = true;
        } else if ((state >> 24) % 11 == 0) {
            out += ',';
        }
    }
    return out;
}

void landscape(cairo_t* cr, double x, double y, double w, double h, int seed) {
    if (w >= 0 && h >= 0 && !visible(cr, x, y, w, h)) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    double t = (seed % 5) / 4.0;
    // Sky: a vertical gradient.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + 0.6 * h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.20 + 0.1 * t, 0.38, 0.72 - 0.1 * t);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.78, 0.86, 0.93);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Sun.
    double sx = x + (0.2 + 0.6 * t) * w, sy = y + 0.18 * h, sr = 0.07 * std::min(w, h);
    cairo_pattern_t* glow = cairo_pattern_create_radial(sx, sy, 0, sx, sy, 2.5 * sr);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.97, 0.80, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.4, 1, 0.92, 0.60, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.92, 0.60, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, sx, sy, 2.5 * sr, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Far hills, near hills: smooth curves with gradients.
    const double heights[3] = {0.45, 0.55, 0.68};
    const Rgb tops[3] = {{0.45, 0.55, 0.62}, {0.30, 0.50, 0.28}, {0.22, 0.40, 0.16}};
    for (int k = 0; k < 3; ++k) {
        double base = y + heights[k] * h;
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x, base);
        for (int i = 0; i < 4; ++i) {
            double x0 = x + w * i / 4.0, x1 = x + w * (i + 1) / 4.0;
            double up = ((seed * 7 + k * 3 + i) % 4) * 0.05 * h;
            cairo_curve_to(cr, x0 + (x1 - x0) / 3, base - up, x0 + 2 * (x1 - x0) / 3, base - up, x1, base);
        }
        cairo_line_to(cr, x + w, y + h);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, base - 0.15 * h, 0, y + h);
        cairo_pattern_add_color_stop_rgb(g, 0, tops[k].r, tops[k].g, tops[k].b);
        cairo_pattern_add_color_stop_rgb(g, 1, tops[k].r * 0.5, tops[k].g * 0.6, tops[k].b * 0.5);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // A lake with a reflection gradient.
    cairo_save(cr);
    cairo_translate(cr, x + 0.62 * w, y + 0.86 * h);
    cairo_scale(cr, 0.3 * w, 0.07 * h);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* lake = cairo_pattern_create_linear(0, y + 0.79 * h, 0, y + 0.93 * h);
    cairo_pattern_add_color_stop_rgb(lake, 0, 0.55, 0.70, 0.85);
    cairo_pattern_add_color_stop_rgb(lake, 1, 0.15, 0.30, 0.50);
    cairo_set_source(cr, lake);
    cairo_fill(cr);
    cairo_pattern_destroy(lake);
    // Trees.
    for (int i = 0; i < 5; ++i) {
        double tx = x + w * (0.06 + 0.09 * i + 0.02 * ((seed + i) % 3)), ty = y + h * (0.72 + 0.03 * (i % 2));
        double th = h * (0.14 + 0.02 * (i % 3)), tw = th * 0.45;
        fillRect(cr, tx - tw * 0.08, ty, tw * 0.16, th * 0.25, {0.30, 0.20, 0.10});
        cairo_move_to(cr, tx - tw / 2, ty);
        cairo_line_to(cr, tx, ty - th);
        cairo_line_to(cr, tx + tw / 2, ty);
        cairo_close_path(cr);
        source(cr, {0.08, 0.28 + 0.04 * i, 0.10});
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void eyeCentre(double x, double y, double w, double h, bool left, double* ex, double* ey) {
    *ex = x + (left ? 0.34 : 0.66) * w;
    *ey = y + 0.45 * h;
}

double eyeRadius(double w) { return 0.075 * w; }

void face(cairo_t* cr, double x, double y, double w, double h, Rgb skin, bool red_eyes) {
    if (!visible(cr, x - 0.2 * w, y - 0.2 * h, 1.4 * w, 1.6 * h)) return;
    // Neck and shoulders below the head.
    fillRect(cr, x + 0.38 * w, y + 0.85 * h, 0.24 * w, 0.3 * h, {skin.r * 0.85, skin.g * 0.85, skin.b * 0.85});
    // Hair behind the head.
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + 0.42 * h);
    cairo_scale(cr, 0.56 * w, 0.50 * h);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    source(cr, {0.18, 0.11, 0.06});
    cairo_fill(cr);
    // The head: a shaded ellipse.
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* g =
        cairo_pattern_create_radial(x + 0.42 * w, y + 0.4 * h, 0.05 * w, x + w / 2, y + h / 2, 0.6 * h);
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, skin.r * 1.12), std::min(1.0, skin.g * 1.12),
                                     std::min(1.0, skin.b * 1.12));
    cairo_pattern_add_color_stop_rgb(g, 1, skin.r * 0.8, skin.g * 0.78, skin.b * 0.76);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Eyes: white, iris, pupil (red when the flash looked straight in).
    for (int i = 0; i < 2; ++i) {
        double ex, ey;
        eyeCentre(x, y, w, h, i == 0, &ex, &ey);
        double r = eyeRadius(w);
        cairo_save(cr);
        cairo_translate(cr, ex, ey);
        cairo_scale(cr, 1.4 * r, r);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        source(cr, {0.95, 0.95, 0.93});
        cairo_fill(cr);
        cairo_arc(cr, ex, ey, 0.8 * r, 0, 2 * kPi);
        source(cr, {0.25, 0.35, 0.45});
        cairo_fill(cr);
        cairo_arc(cr, ex, ey, 0.5 * r, 0, 2 * kPi);
        source(cr, red_eyes ? Rgb{0.85, 0.08, 0.06} : Rgb{0.05, 0.04, 0.04});
        cairo_fill(cr);
    }
    // Brows, nose, mouth.
    cairo_set_line_width(cr, 0.025 * w);
    source(cr, {0.20, 0.12, 0.07});
    for (int i = 0; i < 2; ++i) {
        double ex = x + (i == 0 ? 0.34 : 0.66) * w;
        cairo_move_to(cr, ex - 0.11 * w, y + 0.36 * h);
        cairo_curve_to(cr, ex - 0.04 * w, y + 0.33 * h, ex + 0.04 * w, y + 0.33 * h, ex + 0.11 * w, y + 0.36 * h);
        cairo_stroke(cr);
    }
    source(cr, {skin.r * 0.7, skin.g * 0.6, skin.b * 0.55});
    cairo_move_to(cr, x + 0.5 * w, y + 0.5 * h);
    cairo_line_to(cr, x + 0.46 * w, y + 0.62 * h);
    cairo_line_to(cr, x + 0.53 * w, y + 0.63 * h);
    cairo_stroke(cr);
    source(cr, {0.65, 0.25, 0.25});
    cairo_move_to(cr, x + 0.36 * w, y + 0.73 * h);
    cairo_curve_to(cr, x + 0.45 * w, y + 0.79 * h, x + 0.55 * w, y + 0.79 * h, x + 0.64 * w, y + 0.73 * h);
    cairo_stroke(cr);
}

void rotateAbout(cairo_t* cr, double cx, double cy, double deg) {
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, deg * kPi / 180);
    cairo_translate(cr, -cx, -cy);
}

void turnedBounds(double x, double y, double w, double h, double deg, double* bx, double* by, double* bw, double* bh) {
    double a = deg * kPi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    double nw = w * c + h * s, nh = w * s + h * c;
    *bx = x + w / 2 - nw / 2;
    *by = y + h / 2 - nh / 2;
    *bw = nw;
    *bh = nh;
}

}  // namespace sim::scene::draw

namespace sim::scene {

namespace {
// A design may overhang the platen's edge by this much and still lie as designed: a page designed
// 11.7 in tall lies whole on a 297 mm glass but for its blank bottom edge.
constexpr double kOverhangIn = 0.01;
double fitOf(double room, double design) { return room + kOverhangIn >= design ? 1.0 : room / design; }
}  // namespace

Placed::Placed(std::string name, double pw, double ph, const Options& o, double design_w, double design_h, double at_x,
               double at_y)
    : Scene(std::move(name), pw, ph, o), scale_(std::min(fitOf(pw - at_x, design_w), fitOf(ph - at_y, design_h))),
      at_x_(at_x), at_y_(at_y) {
    if (!(scale_ > 0)) scale_ = std::min(pw / design_w, ph / design_h);
}

namespace {
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

Truth Placed::truth() const {
    Truth t;
    t.scene = name_;
    t.platen_w_in = platen_w_in_;
    t.platen_h_in = platen_h_in_;
    designTruth(t);
    auto move = [this](std::map<std::string, double>& values) {
        for (auto& [k, v] : values) {
            if (endsWith(k, "_x"))
                v = at_x_ + scale_ * v;
            else if (endsWith(k, "_y"))
                v = at_y_ + scale_ * v;
            else if (endsWith(k, "_in"))
                v *= scale_;
        }
    };
    move(t.values);
    for (auto& b : t.boxes) {
        b.x = at_x_ + scale_ * b.x;
        b.y = at_y_ + scale_ * b.y;
        b.w *= scale_;
        b.h *= scale_;
        move(b.values);
    }
    return t;
}

void Placed::draw(cairo_t* cr) const {
    cairo_translate(cr, at_x_, at_y_);
    cairo_scale(cr, scale_, scale_);
    drawDesign(cr);
}

void Placed::drawInfrared(cairo_t* cr) const {
    cairo_translate(cr, at_x_, at_y_);
    cairo_scale(cr, scale_, scale_);
    drawDesignInfrared(cr);
}

bool Placed::mayDrawText(const Window& w) const {
    if (!(w.xres_dpi > 0 && w.yres_dpi > 0 && scale_ > 0)) return false;
    return designMayDrawText((w.left_in - at_x_) / scale_, (w.top_in - at_y_) / scale_,
                             w.width_px / w.xres_dpi / scale_, w.height_px / w.yres_dpi / scale_);
}

bool Placed::coversBox(double x, double y, double w, double h) const {
    if (!(scale_ > 0)) return false;
    return designCoversBox((x - at_x_) / scale_, (y - at_y_) / scale_, w / scale_, h / scale_);
}

void Placed::drawDesignInfrared(cairo_t* cr) const {
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_paint(cr);
}

}  // namespace sim::scene
