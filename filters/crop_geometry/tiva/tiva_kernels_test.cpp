// The kernels driven directly on small bands: the window shapes, the dark spot and border-point
// rules of mode 2 and its gray bright band, and which runs mode 1 takes for dirt and how it fills
// them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_kernels.h"

namespace {

using namespace tiva;

TEST(TivaWindow, RadiiGiveTheCrossAndTheSquares) {
    struct Case {
        double r;
        int points, extent;
    } cases[] = {{0.5, 5, 1}, {0.99, 5, 1}, {1.9, 9, 1}, {2.0, 25, 2}, {2.5, 25, 2}, {8, 289, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const Window w = buildWindow(c.r);
        EXPECT_EQ(w.count(), c.points);
        EXPECT_EQ(w.extent, c.extent);
        EXPECT_EQ(w.right.size() + w.noRight.size(), w.all.size());
    }
    const Window cross = buildWindow(0.5);
    for (const Point& p : cross.all) EXPECT_LE(p.dx * p.dx + p.dy * p.dy, 1);
    EXPECT_EQ(cross.border.size(), 4u);  // the centre has all four neighbours
    EXPECT_EQ(buildWindow(2).border.size(), 16u);
}

// A gray band of `n` lines with one kernel destination per line (the band's copy).
struct GrayBand {
    int width, lines;
    std::vector<std::uint8_t> pixels, out;
    std::vector<std::uint8_t*> rows;
    GrayBand(int w, int n, std::uint8_t v, int channels = 1)
        : width(w), lines(n), pixels(std::size_t(w) * n * channels, v), rows(std::size_t(n)) {}
    // The band as the pixels stand, its destination a fresh copy of them.
    Band band(int channels = 1) {
        out = pixels;
        for (int i = 0; i < lines; ++i) rows[std::size_t(i)] = out.data() + std::size_t(i) * width * channels;
        return {pixels.data(), std::size_t(width) * channels, lines, width, rows.data()};
    }
    std::uint8_t& at(int x, int y, int channels = 1, int ch = 0) {
        return pixels[(std::size_t(y) * width + x) * channels + ch];
    }
    std::uint8_t outAt(int x, int y, int channels = 1, int ch = 0) const {
        return out[(std::size_t(y) * width + x) * channels + ch];
    }
};

Lune2ParamRecord spotRecord() {
    Lune2ParamRecord r{};
    r.mode = 2;
    r.spotRadius = 2.0;
    r.darkContrast = 40, r.darkBand = 30, r.darkRepair = 20, r.darkPercent = 50;
    r.brightContrast = 40, r.brightBand = 30, r.brightRepair = 20, r.brightPercent = 50;
    return r;
}

void runAll(const Kernel& k, GrayBand& g, int channels = 1) {
    const Band b = g.band(channels);
    const int e = k.window.extent;
    for (int y = e; y < g.lines - e; ++y) runLine(k, b, y, e, g.width - e);
}

TEST(TivaMode2, ADarkPixelIsReplacedByTheBackgroundMedianUnlessItsBorderIsNotUniform) {
    const Lune2ParamRecord r = spotRecord();
    const Kernel k = prepareKernel(r, Format::Gray8, 11);
    struct Case {
        int spot;
        bool borderDark;
        bool repaired;
    } cases[] = {
        {100, false, true},   // contrast 50 >= 40, above the repair width 20
        {115, false, false},  // contrast 35 below 40
        {100, true, false},   // a border point below M - darkBand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        GrayBand g(11, 9, 150);
        g.at(5, 4) = static_cast<std::uint8_t>(c.spot);
        if (c.borderDark) g.at(3, 2) = 110;  // the top-left border point of (5, 4)'s window
        runAll(k, g);
        EXPECT_EQ(g.outAt(5, 4), c.repaired ? 150 : c.spot);
    }
    // The contrast is enough but the spot lies inside the kept band: nothing to repair.
    Lune2ParamRecord wide = r;
    wide.darkRepair = 30, wide.darkBand = 30, wide.darkContrast = 30;
    GrayBand g(11, 9, 150);
    g.at(5, 4) = 120;
    runAll(prepareKernel(wide, Format::Gray8, 11), g);
    EXPECT_EQ(g.outAt(5, 4), 120);
}

TEST(TivaMode2, SixteenBitSamplesAreJudgedByTheirHighBytesAndRepairedTimes257) {
    const Kernel k = prepareKernel(spotRecord(), Format::Gray16, 22);
    std::vector<std::uint16_t> px(11 * 9, 150 * 257 + 3);
    px[4 * 11 + 5] = 100 * 257;
    std::vector<std::uint16_t> out = px;
    std::vector<std::uint8_t*> rows(9);
    for (int i = 0; i < 9; ++i) rows[std::size_t(i)] = reinterpret_cast<std::uint8_t*>(out.data() + i * 11);
    const Band b{reinterpret_cast<const std::uint8_t*>(px.data()), 22, 9, 11, rows.data()};
    for (int y = 2; y < 7; ++y) runLine(k, b, y, 2, 9);
    EXPECT_EQ(out[4 * 11 + 5], 150 * 257);
    EXPECT_EQ(out[3 * 11 + 5], 150 * 257 + 3);
}

TEST(TivaMode2, TheGrayBrightBandIsOneValueNarrowerThanTheColourOne) {
    // A bright spot on a background whose values reach m + brightBand: inside the colour band,
    // outside the gray one, so only the colour spot is repaired.
    Lune2ParamRecord r = spotRecord();
    r.brightPercent = 90;  // 22 of 25: the colour band holds 24, the gray one 12
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const Kernel k = prepareKernel(r, channels == 1 ? Format::Gray8 : Format::Rgb24, std::size_t(11) * channels);
        GrayBand g(11, 9, 100, channels);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x)
                if ((x + y) % 2) g.at(x, y, channels, channels == 3 ? 1 : 0) = 130;  // m + brightBand
        for (int ch = 0; ch < channels; ++ch) g.at(5, 4, channels, ch) = 200;
        runAll(k, g, channels);
        const std::uint8_t v = g.outAt(5, 4, channels, channels == 3 ? 1 : 0);
        if (channels == 1)
            EXPECT_EQ(v, 200);
        else
            EXPECT_NE(v, 200);
    }
}

Lune2ParamRecord runRecord() {
    Lune2ParamRecord r{};
    r.mode = 1;
    r.nearDistance = 1, r.farDistance = 3, r.edgeThreshold = 12;
    r.clusterStep[0] = r.clusterStep[1] = r.clusterStep[2] = 32;
    r.clusterPercent = 40;
    r.medianRadius = 3.5;  // three pixels' reach after the pixel, as farDistance before it
    r.medianThreshold = 30;
    r.clusterGamma = 1.0;
    return r;
}

using Rgb = std::array<int, 3>;

// An RGB band of 15 x 11 pixels of `ground` with `put` drawing on it; mode 1 run over every
// pixel that has its context. Answers the output.
template <class Put>
GrayBand runColour(const Lune2ParamRecord& r, Rgb ground, Put put) {
    GrayBand g(15, 11, 0, 3);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x)
            for (int ch = 0; ch < 3; ++ch) g.at(x, y, 3, ch) = static_cast<std::uint8_t>(ground[std::size_t(ch)]);
    put(g);
    const Kernel k = prepareKernel(r, Format::Rgb24, 15 * 3);
    const Band b = g.band(3);
    for (int y = 3; y < 8; ++y) runLine(k, b, y, 3, 12);
    return g;
}

Rgb outRgb(const GrayBand& g, int x, int y) { return {g.outAt(x, y, 3, 0), g.outAt(x, y, 3, 1), g.outAt(x, y, 3, 2)}; }

void paint(GrayBand& g, int x, int y, Rgb c) {
    for (int ch = 0; ch < 3; ++ch) g.at(x, y, 3, ch) = static_cast<std::uint8_t>(c[std::size_t(ch)]);
}

// A dark run between two sides that agree is dirt when it dims the sides' colour towards black,
// and is filled from the sides; a dark part of the picture with a hue of its own or a channel
// clipped to black, a run wider than the reach, a bright run short of a third of the way to white
// or brightening towards a colour, and a step between two colours stay. Bright dirt on an
// inverted negative goes to white, clipped where the sky nearly is, or shares a hairline's light
// between two pixels. A scratch there is a line of the dirt's near-white colour that runs on over
// every line: on a yellowish sky it lifts blue more than the way to white, it may lower a channel
// clipped at white, and above a sky near white it lifts by less than edgeThreshold; a notch of sky
// is as bright but short, and a light stripe of the picture's own colour does not lead to white.
TEST(TivaMode1, DirtBetweenTwoAgreeingSidesIsFilledFromThemAndThePictureStays) {
    const Rgb hill{64, 112, 60};
    struct Case {
        const char* what;
        int width;  // columns 6.. of every line
        Rgb colour;
        bool repaired;
        Rgb ground = {64, 112, 60};
        int first = 0, lines = 11;  // the lines drawn: every line of the band by default
    } cases[] = {
        {"a shadow of the hill's colour", 1, {38, 67, 36}, true},
        {"a two-pixel scratch, nearly black", 2, {8, 12, 7}, true},
        {"a three-pixel speck", 3, {20, 34, 19}, true},
        {"a green tip, as deep but of its own hue", 1, {34, 85, 37}, false},
        {"a trunk of four pixels", 4, {8, 12, 7}, false},
        {"too faint: 11 levels in all", 1, {60, 108, 57}, false},
        {"bright, but short of a third of the way to white", 1, {120, 160, 115}, false},
        {"bright, clear film", 1, {240, 245, 238}, true},
        {"a tree's tip with its red clipped to black", 1, {0, 31, 14}, false, {49, 84, 57}},
        {"white dirt on a sky clipped in blue", 2, {255, 255, 255}, true, {208, 238, 255}},
        {"a white hairline between two pixels", 2, {167, 186, 246}, true, {136, 164, 243}},
        {"the same on a sky a level short of white in blue", 2, {168, 189, 248}, true, {138, 164, 247}},
        {"a notch of blue sky between two hills", 2, {158, 182, 214}, false, {103, 128, 141}, 4, 3},
        {"a scratch on a yellowish sky, bluer than the way to white", 1, {228, 232, 226}, true, {214, 211, 183}},
        {"a scratch lowering a sky's clipped red", 1, {240, 246, 245}, true, {255, 243, 168}},
        {"a faint scratch on a sky near white", 1, {253, 255, 255}, true, {247, 255, 255}},
        {"a scratch's end", 1, {228, 232, 226}, true, {214, 211, 183}, 5, 6},
        {"a light stripe of the picture's own colour", 2, {113, 158, 98}, false, {77, 160, 87}},
        {"a bright line that dims green", 1, {240, 195, 236}, false, {214, 211, 183}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GrayBand g = runColour(runRecord(), c.ground, [&](GrayBand& b) {
            for (int y = c.first; y < c.first + c.lines; ++y)
                for (int x = 6; x < 6 + c.width; ++x) paint(b, x, y, c.colour);
        });
        for (int x = 6; x < 6 + c.width; ++x) EXPECT_EQ(outRgb(g, x, 5), c.repaired ? c.ground : c.colour) << x;
        EXPECT_EQ(outRgb(g, 5, 5), c.ground);
        EXPECT_EQ(outRgb(g, 6 + c.width, 5), c.ground);
    }
    // On ground as dark as dirt itself there is no colour to judge: a darker line is dirt.
    const Rgb night{10, 14, 8};
    const GrayBand dark = runColour(runRecord(), night, [](GrayBand& b) {
        for (int y = 0; y < 11; ++y) paint(b, 7, y, {2, 3, 1});
    });
    EXPECT_EQ(outRgb(dark, 7, 5), night);
    // A step from one colour to another: the sides never agree.
    const Rgb sky{120, 150, 200};
    const GrayBand step = runColour(runRecord(), sky, [&](GrayBand& b) {
        for (int y = 0; y < 11; ++y)
            for (int x = 7; x < 15; ++x) paint(b, x, y, hill);
    });
    for (int x = 3; x < 12; ++x) EXPECT_EQ(outRgb(step, x, 5), x < 7 ? sky : hill) << x;
}

// What the run reaches and what it leaves, by shape: a scratch's faint fringe is filled with it; a
// speck taller than the reach is filled line by line, its pale top line too; the line of a hill's
// outline that grazes the pixels (dim, of the sky's hue, with the hill below it) stays. A bright
// line runs either way, across the lines too; its faint edge keeps a channel that lies below the
// fill (dirt only lifts it); dashes that do not line up and a bright rim along an outline stay.
TEST(TivaMode1, AFringeGoesWithItsDirtAndAnOutlineStays) {
    const Rgb hill{64, 112, 60}, sky{120, 150, 200}, yellow{214, 211, 183};
    struct Pixel {
        int x, y;
        Rgb out;
    };
    struct Case {
        const char* what;
        Rgb ground;
        void (*put)(GrayBand&);
        std::vector<Pixel> expected;
    } cases[] = {
        {"a scratch with a faint fringe beside it",
         hill,
         [](GrayBand& b) {
             for (int y = 0; y < 11; ++y) paint(b, 6, y, {61, 108, 57}), paint(b, 7, y, {20, 34, 19});
         },
         {{6, 5, hill}, {7, 5, hill}, {5, 5, hill}, {8, 5, hill}}},
        {"a speck taller than the reach, with a pale top line",
         hill,
         [](GrayBand& b) {
             for (int x = 6; x < 9; ++x) {
                 paint(b, x, 3, {44, 78, 42});
                 for (int y = 4; y < 7; ++y) paint(b, x, y, {20, 34, 19});
             }
         },
         {{6, 3, hill}, {7, 3, hill}, {8, 3, hill}, {7, 4, hill}, {7, 6, hill}}},
        {"an outline grazing a line, the hill below it",
         sky,
         [](GrayBand& b) {
             for (int y = 6; y < 11; ++y)
                 for (int x = 0; x < 15; ++x) paint(b, x, y, {64, 112, 60});
             for (int x = 6; x < 9; ++x) paint(b, x, 5, {110, 140, 180});
         },
         {{6, 5, {110, 140, 180}}, {7, 5, {110, 140, 180}}, {8, 5, {110, 140, 180}}, {7, 6, hill}}},
        {"a scratch across the lines on a yellowish sky",
         yellow,
         [](GrayBand& b) {
             for (int x = 0; x < 15; ++x) paint(b, x, 5, {228, 232, 226});
         },
         {{4, 5, yellow}, {7, 5, yellow}, {10, 5, yellow}, {7, 4, yellow}}},
        {"a scratch's faint edge, a level below the sky in red",
         yellow,
         [](GrayBand& b) {
             for (int y = 0; y < 11; ++y) paint(b, 6, y, {212, 213, 190}), paint(b, 7, y, {228, 232, 226});
         },
         {{6, 5, {212, 211, 183}}, {7, 5, yellow}, {5, 5, yellow}, {8, 5, yellow}}},
        {"bright dashes that do not line up",
         yellow,
         [](GrayBand& b) {
             for (int y = 0; y < 11; ++y) paint(b, 6 + 2 * (y % 2), y, {228, 232, 226});
         },
         {{8, 5, {228, 232, 226}}, {6, 4, {228, 232, 226}}}},
        {"a bright rim along a hill's outline",
         yellow,
         [](GrayBand& b) {
             for (int y = 0; y < 11; ++y) {
                 for (int x = 0; x < 6; ++x) paint(b, x, y, {64, 112, 60});
                 paint(b, 6, y, {210, 208, 180}), paint(b, 7, y, {226, 232, 224});
             }
         },
         {{6, 5, {210, 208, 180}}, {7, 5, {226, 232, 224}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GrayBand g = runColour(runRecord(), c.ground, c.put);
        for (const Pixel& p : c.expected) EXPECT_EQ(outRgb(g, p.x, p.y), p.out) << p.x << "," << p.y;
    }
}

// The fill follows the picture across the run: between 100 and 109 gray, two dark pixels take
// 103 and 106; across a hill's outline (the sides of the line above and below differ), the
// scratch takes the colour beside it on its own line.
TEST(TivaMode1, TheFillRunsFromOneSideToTheOther) {
    const GrayBand g = runColour(runRecord(), {100, 100, 100}, [](GrayBand& b) {
        for (int y = 0; y < 11; ++y) {
            paint(b, 5, y, {100, 100, 100});
            paint(b, 6, y, {20, 20, 20});
            paint(b, 7, y, {24, 24, 24});
            for (int x = 8; x < 15; ++x) paint(b, x, y, {109, 109, 109});
        }
    });
    EXPECT_EQ(outRgb(g, 6, 5), (Rgb{103, 103, 103}));
    EXPECT_EQ(outRgb(g, 7, 5), (Rgb{106, 106, 106}));
    const Rgb sky{120, 150, 200}, hill{64, 112, 60};
    const GrayBand outline = runColour(runRecord(), sky, [&](GrayBand& b) {
        for (int y = 5; y < 11; ++y)
            for (int x = 0; x < 15; ++x) paint(b, x, y, hill);
        for (int y = 0; y < 11; ++y) paint(b, 7, y, {10, 12, 14});
    });
    for (int y = 3; y < 8; ++y) EXPECT_EQ(outRgb(outline, 7, y), y < 5 ? sky : hill) << y;
}

// At a finer resolution (runs of up to six pixels) a scratch on a yellowish sky that drifts a pixel
// every four lines is filled, and dashes three pixels apart on alternate lines, each within the
// reach of the next, stay: a line runs on where it would have drifted to.
TEST(TivaMode1, AtAFinerResolutionALineRunsOnWhereItDrifts) {
    Lune2ParamRecord r = runRecord();
    r.farDistance = 6, r.medianRadius = 6.5;
    const Kernel k = prepareKernel(r, Format::Rgb24, 27 * 3);
    const Rgb yellow{214, 211, 183}, line{228, 232, 226};
    struct Case {
        const char* what;
        int (*x)(int y);
        bool repaired;
    } cases[] = {
        {"a drifting scratch", [](int y) { return 10 + y / 4; }, true},
        {"dashes that do not line up", [](int y) { return 10 + 3 * (y % 2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrayBand g(27, 19, 0, 3);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 27; ++x) paint(g, x, y, x == c.x(y) ? line : yellow);
        runAll(k, g, 3);
        for (int y = 6; y < 13; ++y) EXPECT_EQ(outRgb(g, c.x(y), y), c.repaired ? yellow : line) << y;
    }
}

// Gray and 16-bit bands: a dark line is filled (a gray pixel has no hue to judge), 16-bit samples
// judged by their high bytes and filled from the sides' full samples.
TEST(TivaMode1, GrayAndSixteenBitLinesAreFilled) {
    const Kernel k8 = prepareKernel(runRecord(), Format::Gray8, 15);
    GrayBand g(15, 11, 150);
    for (int y = 0; y < 11; ++y) g.at(7, y) = 40;
    const Band b = g.band();
    for (int y = 3; y < 8; ++y) runLine(k8, b, y, 3, 12);
    EXPECT_EQ(g.outAt(7, 5), 150);
    EXPECT_EQ(g.outAt(6, 5), 150);

    const Kernel k16 = prepareKernel(runRecord(), Format::Gray16, 30);
    std::vector<std::uint16_t> px(15 * 11, 150 * 257 + 3);
    for (int y = 0; y < 11; ++y) px[std::size_t(y) * 15 + 7] = 40 * 257;
    std::vector<std::uint16_t> out = px;
    std::vector<std::uint8_t*> rows(11);
    for (int i = 0; i < 11; ++i) rows[std::size_t(i)] = reinterpret_cast<std::uint8_t*>(out.data() + i * 15);
    const Band b16{reinterpret_cast<const std::uint8_t*>(px.data()), 30, 11, 15, rows.data()};
    for (int y = 3; y < 8; ++y) runLine(k16, b16, y, 3, 12);
    EXPECT_EQ(out[5 * 15 + 7], 150 * 257 + 3);
    EXPECT_EQ(out[5 * 15 + 6], 150 * 257 + 3);
}

}  // namespace
