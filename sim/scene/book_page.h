// The book page as the gutter-shadow filter sees it: the `book` scene's spread drawn straight into
// a buffer in linear light (paper with texture, blocks of text lines), times a known gain profile
// (a left edge, a gutter of two halves, a right edge and, beside a level gutter, an over-bright
// band), then encoded through a tone table the way the scan module hands pages on. The same page
// without shading comes with it as the reference, and the generated ranges as the truth.
#pragma once

#include <cstdint>
#include <vector>

namespace sim::scene {

struct BookPageOptions {
    int way = 2;  // 2: the gutter is an upright band (gain across the columns); 3: a level band; 1: no shading
    double dpi = 75;
    double width_in = 6, height_in = 8;  // the gutter lies across the middle of the shading axis
    int samples = 3;                     // 1 or 3
    int bits = 8;                        // 8 or 16
    // The tone table the page went through: output = (input / last)^(1 / gamma), `entries` 256 or
    // 65536 per channel, of 8 bits (kind 1) or 16 bits (kind 2). `decreasing` breaks it once.
    double gamma = 1.0;
    std::uint32_t entries = 256;
    int kind = 1;
    bool decreasing = false;
    std::uint32_t seed = 1;
    bool text = true;
    double paper = 0.85;    // linear light of the paper
    double texture = 0.03;  // the share of light the fibres take at most
    // The shading, each a raised cosine: depths are the share of light taken at the deepest point,
    // widths in inches to where it ends. The gutter's halves have widths of their own.
    double gutter_depth = 0.6, gutter_left_in = 0.9, gutter_right_in = 1.1;
    double edge_depth = 0.4, edge_width_in = 0.6;
    // An over-bright band on the far side of a level gutter (way 3 only): its extra light and width.
    double light_gain = 0, light_width_in = 0.4;
    // A book lying askew: the whole shading profile turned by this many degrees, so that the gutter
    // centre moves linearly down the lines (way 2) or along the columns (way 3). 0 is upright.
    double slant_deg = 0;
};

struct BookPage {
    int width = 0, height = 0, samples = 3, bits = 8;
    int way = 2;
    std::uint32_t lineBytes = 0;
    std::vector<std::uint8_t> pixels;     // the shaded page, encoded
    std::vector<std::uint8_t> reference;  // the same page without shading, encoded
    std::vector<std::uint8_t> tone;       // channels × entries, 1 or 2 bytes each
    int toneKind = 1;
    double gamma = 1.0;
    std::uint32_t toneEntries = 256;
    // The gain at each position of the shading axis (columns for way 2, lines for way 3).
    std::vector<double> gain;
    // The generated ranges in pixels of the shading axis, inclusive: where each shading takes at
    // least 1/256 of the light (one unit of a gain table).
    int leftEdgeEnd = -1, gutterStart = -1, gutterCentre = -1, gutterEnd = -1, rightEdgeStart = -1;
    int lightStart = -1, lightEnd = -1;
    // A slanted book: the profile's shift in pixels along the shading axis at each line (way 2) or
    // column (way 3), positive toward higher positions; all 0 for an upright book. The ranges above
    // hold where the shift is 0 (the middle line or column).
    std::vector<double> shift;
    std::vector<double> slantGains;  // per pixel, for a slanted book only
    // The gain of the pixel at column x, line y (the profile, shifted for a slanted book).
    double gainAt(int x, int y) const;
    // The linear light (0..1) a sample of the page stands for.
    double linearOf(std::uint32_t sample) const;
};

BookPage makeBookPage(const BookPageOptions& options);

// The paper's fibres, shared with the `book` scene: smooth value noise in [0, 1) over inches, a pure
// function of the seed and the point.
double paperTexture(std::uint32_t seed, double x_in, double y_in);

// A slanted book's page with its truth: `book` spreads turned by `degrees` (way 2 or 3).
BookPage makeSlantedBookPage(BookPageOptions options, double degrees);

}  // namespace sim::scene
