/*
 * Measures, wraps and draws text with Pango and cairo, using two given font files in a fontconfig
 * configuration of its own, so that installed fonts play no part. create() loads and checks the
 * files and sets up a measuring context without hinting or rounding; layout() then turns a text,
 * font and width into a Pango layout for measuring, wrapping and drawing alike. Results are cached
 * in Impl by text, size, boldness and, where it matters, width. One mutex guards the caches and
 * contexts: the public calls take it, and the helpers expect it to be held.
 */
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"

namespace ui {

namespace {

constexpr const char* kFamily = "DejaVu Sans";
// Kerning and ligatures off: a width is the plain sum of the advances.
constexpr const char* kFeatures = "-kern,-liga,-clig,-calt,-dlig";

// Finds the loaded font whose file path equals the given one and judges that entry alone; no entry
// means that the file could not be read. Paths are compared as text, so the path must be spelled
// as it was when the file was added. error may be null.
bool checkFace(FcConfig* config, const std::string& file, bool bold, std::string* error) {
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch ||
            file != reinterpret_cast<char*>(path)) {
            continue;
        }
        FcChar8* family = nullptr;
        int weight = 0, slant = 0;
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        const bool familyOk = family && std::string(reinterpret_cast<char*>(family)) == kFamily;
        // Book lies just below Regular on fontconfig's scale and both pass as the plain face. For
        // the bold face any weight from Bold upwards will do, so a semibold file is refused.
        const bool weightOk = bold ? weight >= FC_WEIGHT_BOLD : weight == FC_WEIGHT_REGULAR || weight == FC_WEIGHT_BOOK;
        if (familyOk && weightOk && slant == FC_SLANT_ROMAN) return true;
        if (error) {
            *error = "font file " + file + " is " + (family ? reinterpret_cast<char*>(family) : "?") + " weight " +
                     std::to_string(weight) + ", not " + kFamily + (bold ? " Bold" : "");
        }
        return false;
    }
    if (error) *error = "font file " + file + " could not be read";
    return false;
}

}  // namespace

struct PangoMetrics::Impl {
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    // Not recursive: layout() and metricsFor() run while a caller holds it, so locking it again
    // inside them would deadlock.
    std::mutex mutex;
    struct Metrics {
        double ascent, descent;
    };
    std::map<std::pair<double, bool>, Metrics> metrics;
    std::map<std::tuple<std::string, double, bool>, double> widths;
    std::map<std::tuple<std::string, double, bool, double>, std::vector<TextLine>> wraps;

    // The layouts drawn, by text, size, face and width.
    PangoContext* drawContext = nullptr;
    // The map owns one reference to each layout, so entries must leave through clearDrawn, which
    // drops those references.
    std::map<std::tuple<std::string, double, bool, double>, PangoLayout*> drawn;
    // Counts layouts built, not draws: a cache hit leaves it alone and clearDrawn does not reset
    // it.
    long drawLayouts = 0;
    void clearDrawn() {
        for (auto& [k, l] : drawn) g_object_unref(l);
        drawn.clear();
    }

    // Releases users before what they use: layouts, contexts, font map, configuration. The null
    // tests matter because create() can return early with the later members still unset.
    ~Impl() {
        clearDrawn();
        if (drawContext) g_object_unref(drawContext);
        if (context) g_object_unref(context);
        if (fontMap) g_object_unref(fontMap);
        if (config) FcConfigDestroy(config);
    }

    // The caller frees the result.
    PangoFontDescription* description(const Font& font) const {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, kFamily);
        pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // An absolute size is in device units and ignores the resolution; Pango counts 1024 units
        // to one, so size 12 becomes 12288.
        pango_font_description_set_absolute_size(d, font.pointSize() * PANGO_SCALE);
        return d;
    }

    Metrics metricsFor(const Font& font) {
        const auto key = std::make_pair(font.pointSize(), font.isBold());
        if (auto it = metrics.find(key); it != metrics.end()) return it->second;
        PangoFontDescription* d = description(font);
        PangoFont* f = pango_font_map_load_font(fontMap, context, d);
        Metrics m{0, 0};
        // If no font could be loaded, both values stay 0, and that answer is cached like any
        // other.
        if (f) {
            PangoFontMetrics* fm = pango_font_get_metrics(f, nullptr);
            m.ascent = pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE);
            m.descent = pango_font_metrics_get_descent(fm) / double(PANGO_SCALE);
            pango_font_metrics_unref(fm);
            g_object_unref(f);
        }
        pango_font_description_free(d);
        metrics.emplace(key, m);
        return m;
    }
};

// Returns null on failure, with the reason in error when one is given; the half-built Impl then
// frees what it already holds.
std::unique_ptr<PangoMetrics> PangoMetrics::create(const FontFiles& files, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->config = FcConfigCreate();
    if (!impl->config) {
        if (error) *error = "no fontconfig configuration";
        return nullptr;
    }
    for (const std::string* file : {&files.regular, &files.bold}) {
        if (!FcConfigAppFontAddFile(impl->config, reinterpret_cast<const FcChar8*>(file->c_str()))) {
            if (error) *error = "font file " + *file + " could not be read";
            return nullptr;
        }
    }
    // Adding a file only proves that it can be read as a font. This makes sure that it is the
    // expected face, and the regular file's error is the one reported if both are wrong.
    if (!checkFace(impl->config, files.regular, false, error) || !checkFace(impl->config, files.bold, true, error)) {
        return nullptr;
    }
    // The FreeType kind is asked for by name because the configuration can only be set on a
    // fontconfig-based map, and the platform's default may be another kind.
    impl->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!impl->fontMap || !PANGO_IS_FC_FONT_MAP(impl->fontMap)) {
        if (error) *error = "no fontconfig font map";
        return nullptr;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(impl->fontMap), impl->config);
    // At 72 dots per inch one point is one unit, so font sizes and the widths measured share the
    // same scale.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(impl->fontMap), 72);
    impl->context = pango_font_map_create_context(impl->fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting would fit glyphs and their advances to the pixel grid; without it widths grow in
    // proportion to the font size.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(impl->context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(impl->context, 72);
    // Pango rounds glyph positions to whole units by default, which would undo the fractional
    // advances.
    pango_context_set_round_glyph_positions(impl->context, FALSE);
    return std::unique_ptr<PangoMetrics>(new PangoMetrics(std::move(impl)));
}

PangoMetrics::PangoMetrics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PangoMetrics::~PangoMetrics() = default;

// The caller holds the mutex and unrefs the result. The layout belongs to whatever impl_->context
// is at the time, which draw() makes use of. A maxWidth of 0 or less sets no width, so lines break
// only at newlines.
PangoLayout* PangoMetrics::layout(const std::string& text, const Font& font, double maxWidth) {
    PangoLayout* l = pango_layout_new(impl_->context);
    PangoFontDescription* d = impl_->description(font);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes ownership of the inserted attributes, and an attribute without a range covers
    // the whole text.
    pango_attr_list_insert(attrs, pango_attr_font_features_new(kFeatures));
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));  // a word broken across lines gets no hyphen
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    if (maxWidth > 0) {
        pango_layout_set_width(l, static_cast<int>(maxWidth * PANGO_SCALE));
        // Breaks between words, and inside a word only when that word alone is too wide for the
        // line.
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    }
    return l;
}

double PangoMetrics::width(const std::string& text, const Font& font) {
    std::lock_guard lock(impl_->mutex);
    const auto key = std::make_tuple(text, font.pointSize(), font.isBold());
    if (auto it = impl_->widths.find(key); it != impl_->widths.end()) return it->second;
    PangoLayout* l = layout(text, font, -1);
    PangoRectangle logical;
    // The logical rectangle counts the advances, spaces included, where the ink rectangle would
    // stop at the painted pixels.
    pango_layout_get_extents(l, nullptr, &logical);
    g_object_unref(l);
    const double w = logical.width / double(PANGO_SCALE);
    // The whole cache is dropped once it is past the limit, so it never holds more than 4097
    // entries.
    if (impl_->widths.size() > 4096) impl_->widths.clear();
    impl_->widths.emplace(key, w);
    return w;
}

double PangoMetrics::ascent(const Font& font) {
    std::lock_guard lock(impl_->mutex);
    return impl_->metricsFor(font).ascent;
}

double PangoMetrics::descent(const Font& font) {
    std::lock_guard lock(impl_->mutex);
    return impl_->metricsFor(font).descent;
}

double PangoMetrics::lineHeight(const Font& font) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Metrics m = impl_->metricsFor(font);
    // Each part is rounded up by itself: 11.1 and 2.8 give 12 + 3 = 15, where rounding the sum
    // 13.9 would give 14.
    return std::ceil(m.ascent) + std::ceil(m.descent);
}

std::vector<TextLine> PangoMetrics::wrap(const std::string& text, const Font& font, double maxWidth) {
    std::lock_guard lock(impl_->mutex);
    const auto key = std::make_tuple(text, font.pointSize(), font.isBold(), maxWidth);
    if (auto it = impl_->wraps.find(key); it != impl_->wraps.end()) return it->second;
    std::vector<TextLine> lines;
    PangoLayout* l = layout(text, font, maxWidth > 0 ? maxWidth : -1);
    // Pango gives even an empty text one line, so the result then has a single entry of length 0.
    const int count = pango_layout_get_line_count(l);
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
        // Pango counts UTF-8 bytes while the ranges count UTF-16 units: in "é ab" a line starting
        // at byte 3 has location 2, as "é" takes two bytes but one unit.
        const std::size_t start = static_cast<std::size_t>(line->start_index);
        const std::size_t bytes = static_cast<std::size_t>(line->length);
        TextLine out;
        out.range.location = utf16Length(text.substr(0, start));
        out.range.length = utf16Length(text.substr(start, bytes));
        // The width without the spaces the line ends with.
        std::size_t visible = bytes;
        while (visible > 0 && (text[start + visible - 1] == ' ' || text[start + visible - 1] == '\n')) --visible;
        // Laid out without a width so that it cannot wrap again. The range set above still
        // includes the trimmed spaces.
        PangoLayout* probe = layout(text.substr(start, visible), font, -1);
        PangoRectangle logical;
        pango_layout_get_extents(probe, nullptr, &logical);
        g_object_unref(probe);
        out.width = logical.width / double(PANGO_SCALE);
        lines.push_back(out);
    }
    g_object_unref(l);
    if (impl_->wraps.size() > 1024) impl_->wraps.clear();
    impl_->wraps.emplace(key, lines);
    return lines;
}

void PangoMetrics::draw(void* cairo, const std::string& text, const Font& font, double maxWidth) {
    std::lock_guard lock(impl_->mutex);
    auto* cr = static_cast<cairo_t*>(cairo);
    // A context of its own, so that the drawing never reaches the measurements; with hinting and
    // glyph rounding off the layout does not depend on the transform, so each text's layout is
    // made once and drawn again as it is.
    if (!impl_->drawContext) {
        impl_->drawContext = pango_font_map_create_context(impl_->fontMap);
        // The same options as for measuring, so that drawn text takes up the width that was
        // measured.
        pango_cairo_context_set_font_options(impl_->drawContext, pango_cairo_context_get_font_options(impl_->context));
        pango_cairo_context_set_resolution(impl_->drawContext, 72);
        pango_context_set_round_glyph_positions(impl_->drawContext, FALSE);
    }
    const auto key = std::make_tuple(text, font.pointSize(), font.isBold(), maxWidth);
    auto it = impl_->drawn.find(key);
    if (it == impl_->drawn.end()) {
        if (impl_->drawn.size() >= 4096) impl_->clearDrawn();
        PangoContext* measuring = impl_->context;
        // layout() reads impl_->context, so the drawing context is put in its place for this one
        // call; the mutex keeps measurements from seeing the swap.
        impl_->context = impl_->drawContext;
        PangoLayout* l = layout(text, font, maxWidth);
        impl_->context = measuring;
        ++impl_->drawLayouts;
        it = impl_->drawn.emplace(key, l).first;
    }
    // Draws at cairo's current point with its current source, both of which the caller sets
    // beforehand.
    pango_cairo_show_layout(cr, it->second);
}

long PangoMetrics::drawLayoutsMade() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->drawLayouts;
}

}  // namespace ui
