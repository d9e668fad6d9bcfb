// Text measurement: one service answers every width, height, wrap and truncation, so that the
// product and its tests get the same numbers.
//
// PangoMetrics lays text out with a private fontconfig set holding only DejaVuSans.ttf and
// DejaVuSans-Bold.ttf, hinting, kerning and ligatures off and positions unrounded, so that a
// width is the sum of the glyph advances × size / 2048 and a line is ceil(ascent) + ceil(descent)
// high, whatever fonts the machine has. Lengths and ranges count UTF-16 code units, as the Parts do.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

typedef struct _PangoLayout PangoLayout;

namespace ui {

enum LineBreakMode {
    LineBreakByWordWrapping = 0,
    LineBreakByCharWrapping = 1,
    LineBreakByClipping = 2,
    LineBreakByTruncatingHead = 3,
    LineBreakByTruncatingTail = 4,
    LineBreakByTruncatingMiddle = 5,
};

struct TextRange {
    std::size_t location = 0;  // UTF-16 units
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

struct TextLine {
    TextRange range;
    double width = 0;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;

    // The service in use: PangoMetrics with the default font files unless one was installed.
    static TextMetrics& shared();
    static void setShared(std::shared_ptr<TextMetrics> metrics);  // null: back to the default

    // One line (newlines are not broken).
    virtual double width(const std::string& text, const Font& font) = 0;
    virtual double lineHeight(const Font& font) = 0;
    virtual double ascent(const Font& font) = 0;
    virtual double descent(const Font& font) = 0;
    // The lines of text wrapped at words (or anywhere in a word longer than a line) to maxWidth.
    virtual std::vector<TextLine> wrap(const std::string& text, const Font& font, double maxWidth) = 0;

    Size size(const std::string& text, const Font& font);  // one line, width unrounded
    // The size of the wrapped text (widest line, lines × line height).
    Size wrappedSize(const std::string& text, const Font& font, double maxWidth);
    // The text cut with "…" (at the head, the tail or the middle) to fit maxWidth.
    std::string truncate(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode);

    static std::size_t utf16Length(const std::string& utf8);
    // The layouts the drawing of text has made so far (each text is laid out once for drawing).
    static long drawingLayoutsMade();
    // The UTF-8 text of a UTF-16 range.
    static std::string substring(const std::string& utf8, TextRange range);
};

// Font files of the private set; a file that is not the expected face is refused.
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class PangoMetrics : public TextMetrics {
public:
    // nullptr, with the reason in *error, when a file is missing or not the face it should be.
    static std::unique_ptr<PangoMetrics> create(const FontFiles& files, std::string* error);
    ~PangoMetrics() override;

    double width(const std::string& text, const Font& font) override;
    double lineHeight(const Font& font) override;
    double ascent(const Font& font) override;
    double descent(const Font& font) override;
    std::vector<TextLine> wrap(const std::string& text, const Font& font, double maxWidth) override;

    // Draws with the same layout the measurements use (cairo context, user space y down).
    void draw(void* cairo, const std::string& text, const Font& font, double maxWidth);
    // How many drawing layouts were made (each text is laid out once, then drawn from its cache).
    long drawLayoutsMade() const;

private:
    struct Impl;
    explicit PangoMetrics(std::unique_ptr<Impl> impl);
    PangoLayout* layout(const std::string& text, const Font& font, double maxWidth);
    std::unique_ptr<Impl> impl_;
};

// Answers set widths and line heights for given texts and fonts, the rest from another service.
class OverrideMetrics : public TextMetrics {
public:
    explicit OverrideMetrics(std::shared_ptr<TextMetrics> base) : base_(std::move(base)) {}
    void setWidth(const std::string& text, const Font& font, double width);
    void setLineHeight(const Font& font, double height);

    double width(const std::string& text, const Font& font) override;
    double lineHeight(const Font& font) override;
    double ascent(const Font& font) override { return base_->ascent(font); }
    double descent(const Font& font) override { return base_->descent(font); }
    std::vector<TextLine> wrap(const std::string& text, const Font& font, double maxWidth) override;

private:
    using Key = std::pair<std::string, std::pair<double, bool>>;
    std::shared_ptr<TextMetrics> base_;
    std::map<Key, double> widths_;
    std::map<std::pair<double, bool>, double> heights_;
};

}  // namespace ui
