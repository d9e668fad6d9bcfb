// Fonts by role. The toolkit has one family (the private DejaVu set of the text metrics), in a
// regular and a bold face; a font is a face and a size in points.
#pragma once

#include <string>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

class Font {
public:
    Font() = default;
    Font(double size, bool bold) : size_(size), bold_(bold) {}

    static Font systemFontOfSize(double size) { return Font(size <= 0 ? systemFontSize() : size, false); }
    static Font boldSystemFontOfSize(double size) { return Font(size <= 0 ? systemFontSize() : size, true); }
    static Font labelFontOfSize(double size) { return Font(size <= 0 ? labelFontSize() : size, false); }
    static Font messageFontOfSize(double size) { return Font(size <= 0 ? systemFontSize() : size, false); }
    static Font titleBarFontOfSize(double size) { return Font(size <= 0 ? systemFontSize() : size, false); }
    static Font userFontOfSize(double size) { return Font(size <= 0 ? systemFontSize() : size, false); }
    static double systemFontSize() { return 13; }
    static double smallSystemFontSize() { return 11; }
    static double labelFontSize() { return 10; }
    // The size of each control size: 0 regular, 1 small, 2 mini.
    static double systemFontSizeForControlSize(int controlSize) {
        return controlSize == 1 ? 11 : controlSize == 2 ? 9 : 13;
    }

    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    std::string fontName() const { return bold_ ? "DejaVuSans-Bold" : "DejaVuSans"; }
    bool operator==(const Font&) const = default;

private:
    double size_ = 13;
    bool bold_ = false;
};

// Draws one line of text with its baseline box's lower-left at p in the current context (whose
// y axis may be flipped: the glyphs stand upright either way).
void drawString(const std::string& text, const Point& p, const Font& font, const Color& color);
// Draws text wrapped to r's width, from r's top down, clipped to r.
void drawStringInRect(const std::string& text, const Rect& r, const Font& font, const Color& color);

}  // namespace ui
