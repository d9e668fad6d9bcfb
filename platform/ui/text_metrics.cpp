/*
 * Measures, wraps, shortens and draws text. Measuring goes through the shared metrics: the
 * installed object if there is one, otherwise a Pango-backed default built on first use. Glyphs
 * are drawn by that default in either case, so installed metrics change sizes and positions but
 * not the shapes drawn. Text is UTF-8 while ranges count UTF-16 units, and the range helpers
 * convert between the two. Drawing needs a current graphics context and does nothing without one.
 */
#include "platform/ui/text_metrics.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ui/graphics_context.h"

namespace ui {

namespace {

std::shared_ptr<TextMetrics>& installed() {
    static std::shared_ptr<TextMetrics> metrics;
    return metrics;
}

// The product's fonts: a missing or wrong font file is a broken installation, found at start.
PangoMetrics& defaultPango() {
    static std::unique_ptr<PangoMetrics> metrics = [] {
        std::string error;
        auto m = PangoMetrics::create(FontFiles{}, &error);
        if (!m) {
            std::fprintf(stderr, "ui: text metrics: %s\n", error.c_str());
            std::abort();
        }
        return m;
    }();
    return *metrics;
}

const char* kEllipsis = "\xE2\x80\xA6";  // …

// Byte offsets of the code points of s.
std::vector<std::size_t> codePointStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" adds one
        // offset.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

}  // namespace

long TextMetrics::drawingLayoutsMade() { return defaultPango().drawLayoutsMade(); }

TextMetrics& TextMetrics::shared() {
    if (auto& m = installed()) return *m;
    return defaultPango();
}

// Null brings the default back. A reference taken from shared() earlier may dangle afterwards, as
// the replaced object can lose its last owner here.
void TextMetrics::setShared(std::shared_ptr<TextMetrics> metrics) { installed() = std::move(metrics); }

Size TextMetrics::size(const std::string& text, const Font& font) { return Size{width(text, font), lineHeight(font)}; }

Size TextMetrics::wrappedSize(const std::string& text, const Font& font, double maxWidth) {
    const auto lines = wrap(text, font, maxWidth);
    double w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    // When wrap gives no lines, the height is still that of one line.
    return Size{w, static_cast<double>(std::max<std::size_t>(lines.size(), 1)) * lineHeight(font)};
}

// Drops whole code points, so no UTF-8 sequence is split, and measures each candidate together
// with its ellipsis. The result can be wider than maxWidth: when nothing fits, the ellipsis comes
// back alone.
std::string TextMetrics::truncate(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode) {
    if (width(text, font) <= maxWidth) return text;
    const auto starts = codePointStarts(text);
    const std::size_t n = starts.size();
    auto piece = [&](std::size_t from, std::size_t to) {  // code points [from, to)
        const std::size_t b = from < n ? starts[from] : text.size();
        const std::size_t e = to < n ? starts[to] : text.size();
        return text.substr(b, e - b);
    };
    // The most code points kept that fit, searched from long to short.
    for (std::size_t keep = n; keep-- > 0;) {
        std::string candidate;
        switch (mode) {
        case LineBreakByTruncatingHead: candidate = kEllipsis + piece(n - keep, n); break;
        case LineBreakByTruncatingMiddle: {
            // An odd count gives the extra code point to the head: keep = 5 leaves three at the
            // front and two at the end.
            const std::size_t head = (keep + 1) / 2, tail = keep - head;
            candidate = piece(0, head) + kEllipsis + piece(n - tail, n);
            break;
        }
        default: candidate = piece(0, keep) + kEllipsis; break;
        }
        if (width(candidate, font) <= maxWidth || keep == 0) return candidate;
    }
    return kEllipsis;
}

std::size_t TextMetrics::utf16Length(const std::string& s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;  // beyond the basic plane: a surrogate pair
    }
    return units;
}

std::string TextMetrics::substring(const std::string& s, TextRange range) {
    std::size_t units = 0, begin = s.size(), end = s.size();
    // Runs one step past the last byte so that a range reaching the end of the text finds its end.
    // For "a😀b" and the range {1, 2}, begin is 1; the four-byte emoji adds two units, so at byte 5
    // the count is 3 and end becomes 5.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (units == range.location && begin == s.size()) begin = i;
        if (units == range.location + range.length) {
            end = i;
            break;
        }
        if (i < s.size()) units += static_cast<unsigned char>(s[i]) >= 0xF0 ? 2 : 1;
    }
    if (begin >= end) return {};
    return s.substr(begin, end - begin);
}

void OverrideMetrics::setWidth(const std::string& text, const Font& font, double w) {
    widths_[Key{text, {font.pointSize(), font.isBold()}}] = w;
}

void OverrideMetrics::setLineHeight(const Font& font, double h) { heights_[{font.pointSize(), font.isBold()}] = h; }

double OverrideMetrics::width(const std::string& text, const Font& font) {
    if (auto it = widths_.find(Key{text, {font.pointSize(), font.isBold()}}); it != widths_.end()) return it->second;
    return base_->width(text, font);
}

double OverrideMetrics::lineHeight(const Font& font) {
    if (auto it = heights_.find({font.pointSize(), font.isBold()}); it != heights_.end()) return it->second;
    return base_->lineHeight(font);
}

std::vector<TextLine> OverrideMetrics::wrap(const std::string& text, const Font& font, double maxWidth) {
    // Line breaks come from base_, which doesn't know the widths set here. A set width counts only
    // when the whole text fits in it, giving one line that covers all its UTF-16 units.
    if (widths_.count(Key{text, {font.pointSize(), font.isBold()}}) && width(text, font) <= maxWidth) {
        return {TextLine{TextRange{0, utf16Length(text)}, width(text, font)}};
    }
    return base_->wrap(text, font, maxWidth);
}

namespace {

void drawText(const std::string& text, const Point& p, const Font& font, const Color& color, double maxWidth,
              double boxHeight) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || text.empty()) return;
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    double dx = 0, dy = 1;
    cairo_user_to_device_distance(cr, &dx, &dy);
    const bool yUp = dy < 0;  // device rows run down
    // Glyphs stand upright: a y-up space is turned so the layout's top-down lines read normally.
    if (yUp) {
        // Moves the origin to the top of the box, then flips y. With p.y = 10 and boxHeight = 16
        // the origin is at 26, and a layout y of 16 lands on 10.
        cairo_translate(cr, p.x, p.y + boxHeight);
        cairo_scale(cr, 1, -1);
    } else {
        cairo_translate(cr, p.x, p.y);
    }
    c->applySource(color);
    defaultPango().draw(cr, text, font, maxWidth);
    cairo_restore(cr);
    // Reported after the restore, in the caller's coordinates; without a positive maxWidth the
    // width is measured.
    const double w = maxWidth > 0 ? maxWidth : TextMetrics::shared().width(text, font);
    c->report("text", Rect(p.x, p.y, w, boxHeight), color, 0, text);
}

}  // namespace

void drawString(const std::string& text, const Point& p, const Font& font, const Color& color) {
    drawText(text, p, font, color, -1, TextMetrics::shared().lineHeight(font));
}

void drawStringInRect(const std::string& text, const Rect& r, const Font& font, const Color& color) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c) return;
    c->saveState();
    c->clipToRect(r);
    const double h = TextMetrics::shared().wrappedSize(text, font, r.width()).height;
    double dx = 0, dy = 1;
    // The sign of dy decides which edge is the top. In a y-up space with r from 0 to 20 and h =
    // 32, the text starts at y = -12 so that its top meets 20, and the clip cuts what hangs below.
    cairo_user_to_device_distance(c->cairo(), &dx, &dy);
    // From the top of r down.
    const Point at = dy < 0 ? Point{r.minX(), r.maxY() - h} : Point{r.minX(), r.minY()};
    drawText(text, at, font, color, r.width(), h);
    c->restoreState();
}

}  // namespace ui
