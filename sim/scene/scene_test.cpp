#include "sim/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/cf/plist.h"
#include "sim/scene/book_page.h"
#include "sim/scene/byte_shuffles.h"

namespace sim::scene {
namespace {

constexpr double kPlatenW = 8.5, kPlatenH = 11.7;

struct Image {
    Window win;
    int bpp = 3;
    std::vector<std::uint8_t> px;
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * win.width_px + x) * bpp]; }
};

Image render(const Scene& s, const Window& w, Planes planes = Planes::Rgb) {
    Image im{w, bytesPerPixel(planes), {}};
    im.px.resize(static_cast<std::size_t>(w.width_px) * w.height_px * im.bpp);
    EXPECT_TRUE(renderRows(s, w, 0, w.height_px, planes, im.px.data(), static_cast<std::size_t>(w.width_px) * im.bpp));
    return im;
}

// A window of w x h inches at (left, top), at dpi.
Window frame(double left, double top, double w, double h, double dpi) {
    return {left, top, static_cast<int>(std::lround(w * dpi)), static_cast<int>(std::lround(h * dpi)), dpi, dpi};
}

// The mean of channel c over a box in inches, from its centre pixels only (the inner 60%).
double meanOver(const Scene& s, const TruthBox& b, int c, double dpi) {
    Image im = render(s, frame(b.x + 0.2 * b.w, b.y + 0.2 * b.h, 0.6 * b.w, 0.6 * b.h, dpi));
    double sum = 0;
    for (int y = 0; y < im.win.height_px; ++y)
        for (int x = 0; x < im.win.width_px; ++x) sum += im.at(x, y)[c];
    return sum / (im.win.width_px * im.win.height_px);
}

TEST(SceneTest, NamesMakeScenesAndOthersNothing) {
    EXPECT_EQ(sceneNames().size(), 17u);
    for (const auto& name : sceneNames()) {
        auto s = makeScene(name, kPlatenW, kPlatenH);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->name(), name);
        EXPECT_EQ(s->truth().scene, name);
    }
    EXPECT_EQ(makeScene("no-such-scene", kPlatenW, kPlatenH), nullptr);
    EXPECT_EQ(makeScene("chart", 0, kPlatenH), nullptr);
    EXPECT_EQ(makeScene("chart", kPlatenW, NAN), nullptr);
}

TEST(SceneTest, BadWindowsAndRowsAreRefused) {
    auto s = makeScene("chart", kPlatenW, kPlatenH);
    std::vector<std::uint8_t> buf(3 * 10 * 10);
    Window ok = frame(1, 1, 10 / 75.0, 10 / 75.0, 75);
    EXPECT_TRUE(renderRows(*s, ok, 0, 10, Planes::Rgb, buf.data(), 30));
    EXPECT_FALSE(renderRows(*s, ok, 5, 6, Planes::Rgb, buf.data(), 30));
    EXPECT_FALSE(renderRows(*s, ok, 0, 10, Planes::Rgb, buf.data(), 29));
    EXPECT_FALSE(renderRows(*s, ok, 0, 10, Planes::Rgb, nullptr, 30));
    Window bad = ok;
    bad.xres_dpi = 0;
    EXPECT_FALSE(renderRows(*s, bad, 0, 10, Planes::Rgb, buf.data(), 30));
    bad = ok;
    bad.width_px = -1;
    EXPECT_FALSE(WindowRender().render(*s, bad, Planes::Rgb));
}

// Every scene renders at preview, scan and fine resolutions, and each truth box's centre shows
// something other than the lid.
TEST(SceneTest, EverySceneRendersAndItsBoxesShowOnThePlaten) {
    for (const auto& name : sceneNames()) {
        SCOPED_TRACE(name);
        auto s = makeScene(name, kPlatenW, kPlatenH);
        Image preview = render(*s, frame(0, 0, kPlatenW, kPlatenH, 75));
        render(*s, frame(0.5, 0.5, 2, 1.5, 300), Planes::RgbInfrared);
        render(*s, frame(0.5, 0.5, 0.5, 0.5, 600), Planes::Gray);
        Truth t = s->truth();
        ASSERT_FALSE(t.boxes.empty());
        for (const auto& b : t.boxes) {
            // Small things (dust, eyes) are looked at finer than the preview shows them.
            double dpi = std::min(b.w, b.h) < 0.1 ? 1200 : 75;
            Image im = dpi == 75
                           ? preview
                           : render(*s, frame(b.centreX() - 0.5 / dpi, b.centreY() - 0.5 / dpi, 1 / dpi, 1 / dpi, dpi));
            int x = dpi == 75 ? static_cast<int>(b.centreX() * 75) : 0,
                y = dpi == 75 ? static_cast<int>(b.centreY() * 75) : 0;
            const std::uint8_t* p = im.at(x, y);
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(p[c] - kLidWhite[c]));
            EXPECT_GT(diff, 3) << b.name;
        }
    }
}

TEST(SceneTest, ChartPatchesMeasureTheirValuesAndTheRampFalls) {
    auto s = makeScene("chart", kPlatenW, kPlatenH);
    Truth t = s->truth();
    auto patches = t.withPrefix("patch.");
    ASSERT_EQ(patches.size(), 24u);
    for (const auto* b : patches) {
        const char* keys[3] = {"r", "g", "b"};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(meanOver(*s, *b, c, 300), b->values.at(keys[c]), 3) << b->name;
    }
    auto ramp = t.withPrefix("ramp.");
    ASSERT_EQ(ramp.size(), 21u);
    double last = 256;
    for (const auto* b : ramp) {
        double m = meanOver(*s, *b, 1, 300);
        EXPECT_NEAR(m, b->values.at("level"), 3) << b->name;
        EXPECT_LT(m, last) << b->name;
        last = m;
    }
}

// The same frame seen as a 75 dpi preview and at 300 dpi reduced by 4 is the same document.
TEST(SceneTest, PreviewEqualsScanReducedByFour) {
    auto s = makeScene("chart", kPlatenW, kPlatenH);
    for (double left : {3.0, 0.37}) {
        Window w75 = frame(left, 1.13, 5, 4, 75), w300 = frame(left, 1.13, 5, 4, 300);
        Image a = render(*s, w75), b = render(*s, w300);
        double sum = 0;
        for (int y = 0; y < w75.height_px; ++y)
            for (int x = 0; x < w75.width_px; ++x)
                for (int c = 0; c < 3; ++c) {
                    int acc = 0;
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) acc += b.at(4 * x + i, 4 * y + j)[c];
                    sum += std::abs(a.at(x, y)[c] - acc / 16.0);
                }
        EXPECT_LT(sum / (3.0 * w75.width_px * w75.height_px), 2.0) << left;
    }
}

TEST(SceneTest, RegistrationMarksLieWithinAPixelOfTheirTruth) {
    auto s = makeScene("chart", kPlatenW, kPlatenH);
    Truth truth = s->truth();
    auto marks = truth.withPrefix("mark.");
    ASSERT_EQ(marks.size(), 4u);
    for (double dpi : {75.0, 300.0}) {
        for (const auto* m : marks) {
            double cx = m->values.at("centre_x"), cy = m->values.at("centre_y");
            Window w = frame(cx - 0.31, cy - 0.27, 0.6, 0.6, dpi);
            Image im = render(*s, w, Planes::Gray);
            double sw = 0, sx = 0, sy = 0;
            for (int y = 0; y < w.height_px; ++y)
                for (int x = 0; x < w.width_px; ++x) {
                    double ink = std::max(0.0, 243.0 - im.at(x, y)[0]);
                    sw += ink;
                    sx += ink * x;
                    sy += ink * y;
                }
            ASSERT_GT(sw, 0);
            // Pixel x's centre lies at left + (x + 0.5) / dpi.
            EXPECT_NEAR(sx / sw, (cx - w.left_in) * dpi - 0.5, 1.0) << m->name << " at " << dpi;
            EXPECT_NEAR(sy / sw, (cy - w.top_in) * dpi - 0.5, 1.0) << m->name << " at " << dpi;
        }
    }
}

// Rows come out the same whether asked once, in pieces, or from a wider window: the simulator
// hands out strips of one cached render, and a preview and a crop must agree.
TEST(SceneTest, RendersAreRepeatableAndIndependentOfHowTheyAreCut) {
    auto s = makeScene("photos", kPlatenW, kPlatenH);
    Window wide = frame(0, 0.2, 8.5, 0.1, 600);  // wider than one tile
    Image a = render(*s, wide), b = render(*s, wide);
    EXPECT_EQ(a.px, b.px);
    WindowRender cached;
    ASSERT_TRUE(cached.render(*s, wide, Planes::Rgb));
    std::vector<std::uint8_t> rows(cached.rowBytes() * 20);
    ASSERT_TRUE(renderRows(*s, wide, 30, 20, Planes::Rgb, rows.data(), cached.rowBytes()));
    EXPECT_EQ(0, std::memcmp(rows.data(), cached.row(30), rows.size()));
    ASSERT_TRUE(cached.copyRows(30, 20, rows.data(), cached.rowBytes()));
    EXPECT_EQ(0, std::memcmp(rows.data(), a.at(0, 30), rows.size()));
    EXPECT_FALSE(cached.copyRows(50, 11, rows.data(), cached.rowBytes()));

    Window crop = frame(1, 0.2, 6, 0.1, 600);  // the same rows, 600 pixels in
    Image c = render(*s, crop);
    for (int y = 0; y < crop.height_px; y += 7)
        EXPECT_EQ(0, std::memcmp(c.at(0, y), a.at(600, y), 3 * static_cast<std::size_t>(crop.width_px))) << y;
}

// A tone table maps every sample delivered, and rows that repeat the row above (flat patches,
// margins) come out as that row does: each row drawn alone, with no row above it, is the same.
TEST(SceneTest, TonedRowsAreTheTableOfTheRowsDrawnAlone) {
    std::uint8_t tone[256];
    for (int v = 0; v < 256; ++v) tone[v] = static_cast<std::uint8_t>(std::lround(255 * std::pow(v / 255.0, 0.55)));
    Options falloff, noisy;
    falloff.falloff = 0.4;
    noisy.noise_sigma = 3;
    struct Case {
        const char* scene;
        Planes planes;
        Window window;
        Options options;
    };
    const Window patchesAndWedge = frame(1.6, 4.0, 5.4, 0.25, 600);  // patch rows, their edges, the wedge
    // The holder, the strip's edge and its sprocket holes (the frames' pictures are gradients, which
    // cairo draws a level apart with the tile's origin).
    const Window filmEdge = frame(0.6, 1.0, 0.46, 0.3, 600);
    const Case cases[] = {
        {"chart", Planes::Rgb, patchesAndWedge, {}},
        {"chart", Planes::Rgb, frame(0.5, 4.0, 7.5, 0.1, 600), {}},  // two tiles across
        {"chart", Planes::Gray, patchesAndWedge, {}},
        {"chart", Planes::Rgb, frame(0.8, 0.3, 6.0, 0.7, 150), {}},  // drawn finer and reduced
        {"chart", Planes::Rgb, patchesAndWedge, falloff},
        {"chart", Planes::Gray, patchesAndWedge, noisy},
        {"film-negative", Planes::Infrared, filmEdge, {}},
        {"film-negative", Planes::RgbInfrared, filmEdge, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << ", planes " << static_cast<int>(c.planes) << ", "
                                        << c.window.xres_dpi << " dpi");
        const auto s = makeScene(c.scene, kPlatenW, kPlatenH, c.options);
        const Window& w = c.window;
        const std::size_t stride = static_cast<std::size_t>(bytesPerPixel(c.planes)) * w.width_px;
        const Image plain = render(*s, w, c.planes);
        std::vector<std::uint8_t> toned(plain.px.size()), alone(stride);
        ASSERT_TRUE(renderRows(*s, w, 0, w.height_px, c.planes, toned.data(), stride, tone));
        std::size_t off = 0;
        for (std::size_t i = 0; i < toned.size(); ++i) off += toned[i] != tone[plain.px[i]];
        EXPECT_EQ(off, 0u) << "toned samples that are not the table's";
        for (int y = 0; y < w.height_px; y += 3) {
            ASSERT_TRUE(renderRows(*s, w, y, 1, c.planes, alone.data(), stride));
            ASSERT_EQ(0, std::memcmp(alone.data(), plain.at(0, y), stride)) << "row " << y;
        }
        // The runs of 64 pixels a render marks as the row above's are that row's; one a pixel each,
        // with nothing added by the sensor, marks the flat paper and patches.
        const auto marks = [&](const char* how) {
            SCOPED_TRACE(how);
            const std::size_t words = (static_cast<std::size_t>(w.width_px) + 4095) / 4096;
            std::vector<std::uint64_t> same(words * w.height_px, ~std::uint64_t{0});
            std::vector<std::uint8_t> marked(toned.size());
            ASSERT_TRUE(
                renderRows(*s, w, 0, w.height_px, c.planes, marked.data(), stride, tone, nullptr, same.data(), words));
            EXPECT_TRUE(marked == toned);
            const std::size_t run = 64 * static_cast<std::size_t>(bytesPerPixel(c.planes));
            std::size_t set = 0, wrong = 0;
            for (int y = 0; y < w.height_px; ++y)
                for (std::size_t j = 0; j < static_cast<std::size_t>(w.width_px) / 64; ++j)
                    if (same[words * y + j / 64] >> (j % 64) & 1) {
                        ++set;
                        wrong += y == 0 || std::memcmp(&marked[stride * y + run * j],
                                                       &marked[stride * (y - 1) + run * j], run) != 0;
                    }
            EXPECT_EQ(wrong, 0u) << "runs marked the same as the row above that are not";
            const bool plainPixels = w.xres_dpi >= 300 && c.planes != Planes::RgbInfrared && !(c.options.falloff > 0) &&
                                     !(c.options.noise_sigma > 0);
            if (plainPixels) {
                EXPECT_GT(set, 0u) << "no run marked";
            }
        };
        marks("byte permutes where the processor has them");
        // The processor's byte permutes, where it has them, give what the plain loops give.
        byteShufflesAllowed() = false;
        const Image plainLoops = render(*s, w, c.planes);
        std::vector<std::uint8_t> tonedLoops(plain.px.size());
        ASSERT_TRUE(renderRows(*s, w, 0, w.height_px, c.planes, tonedLoops.data(), stride, tone));
        marks("plain loops");
        byteShufflesAllowed() = true;
        EXPECT_TRUE(plainLoops.px == plain.px) << "untoned samples that differ without the permutes";
        EXPECT_TRUE(tonedLoops == toned) << "toned samples that differ without the permutes";
    }
}

// A tile the page covers whole is drawn without the lid under it; where the page ends the lid
// shows, whatever an earlier tile left in the renderer's kept surfaces.
TEST(SceneTest, TheLidShowsBeyondThePageWhateverTheTileHeldBefore) {
    // The document's dark backing reaches past the window, the letter pages end half-way down it.
    for (const char* name : {"chart", "text-page", "document"}) {
        SCOPED_TRACE(name);
        const bool lidShows = std::string_view(name) != "document";
        const auto s = makeScene(name, kPlatenW, kPlatenH);
        const Window dark = frame(0.9, 8.0, 2, 0.2, 600);   // the chart's photograph
        const Window edge = frame(0.5, 10.9, 2, 0.2, 600);  // across 11 in
        const std::size_t stride = 3 * static_cast<std::size_t>(edge.width_px);
        std::vector<std::uint8_t> before(3 * static_cast<std::size_t>(dark.width_px) * dark.height_px);
        std::vector<std::uint8_t> kept(stride * edge.height_px), fresh(kept.size());
        RenderScratch scratch;
        ASSERT_TRUE(renderRows(*s, dark, 0, dark.height_px, Planes::Rgb, before.data(), before.size() / dark.height_px,
                               nullptr, &scratch));
        ASSERT_TRUE(renderRows(*s, edge, 0, edge.height_px, Planes::Rgb, kept.data(), stride, nullptr, &scratch));
        ASSERT_TRUE(renderRows(*s, edge, 0, edge.height_px, Planes::Rgb, fresh.data(), stride));
        EXPECT_TRUE(kept == fresh);
        const std::uint8_t* last = &kept[stride * (edge.height_px - 1)];
        for (int x = 0; lidShows && x < edge.width_px; x += 97)
            EXPECT_EQ((std::vector<int>{last[3 * x], last[3 * x + 1], last[3 * x + 2]}),
                      (std::vector<int>{kLidWhite[0], kLidWhite[1], kLidWhite[2]}))
                << "x " << x;
    }
}

bool textLibraryLoaded() { return dlopen("libpangocairo-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

// The text library is loaded only by the first text a scene draws: in a fresh process (the death
// test runs the program anew) a chart whose strip misses the text has not loaded it.
TEST(SceneTest, AStripWithoutTextLoadsNoTextLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            render(*makeScene("chart", kPlatenW, kPlatenH), frame(0, 0, 0.5, 0.5, 75));
            std::exit(textLibraryLoaded() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// A scene says where it may draw text, so that a renderer can ready the text's set-up ahead: never
// where a scene surely draws none (the tiny corner scan, a page of pictures).
TEST(SceneTest, AScenesWindowSaysWhetherItMayDrawText) {
    struct Case {
        const char* scene;
        Window window;
        bool text;
    };
    const Case cases[] = {
        {"chart", frame(0, 0, 0.5, 0.5, 75), false},     // the corner above the title
        {"chart", frame(0.9, 0.35, 2, 0.1, 300), true},  // the title's line
        {"chart", frame(0, 1.5, 0.6, 3, 150), false},    // the margin beside the paragraphs
        {"chart", frame(1, 2, 3, 1, 600), true},         // the paragraphs
        {"chart", frame(7.7, 4, 0.7, 2, 150), false},    // right of the text's column
        {"document", frame(3, 3, 1, 1, 150), true},
        {"text-page", frame(1, 1, 1, 1, 150), true},
        {"flat-page", frame(1, 1, 1, 1, 150), false},
        {"photos", frame(0, 0, 8.5, 11.7, 75), false},
        {"film-negative", frame(0, 0, 8.5, 11.7, 75), false},
    };
    for (const Case& c : cases) {
        const auto s = makeScene(c.scene, kPlatenW, kPlatenH);
        ASSERT_TRUE(s) << c.scene;
        EXPECT_EQ(s->mayDrawText(c.window), c.text) << c.scene << " at " << c.window.left_in << ", " << c.window.top_in;
    }
}

// The chart measures its paragraphs only when a strip first reaches them: a scene that drew a
// corner first, or two threads drawing at once, lay the text out as one that drew it first.
TEST(SceneTest, TheChartsTextIsLaidOutAlikeWhicheverStripComesFirst) {
    auto later = makeScene("chart", kPlatenW, kPlatenH);
    render(*later, frame(0, 0, 0.5, 0.5, 75));  // a corner without text

    const Window text = frame(0.8, 1.0, 6.9, 2.6, 75);
    const Image first = render(*makeScene("chart", kPlatenW, kPlatenH), text);
    EXPECT_TRUE(textLibraryLoaded());
    EXPECT_EQ(render(*later, text).px, first.px);

    auto shared = makeScene("chart", kPlatenW, kPlatenH);
    Image other;
    std::thread t([&] { other = render(*shared, text); });
    const Image mine = render(*shared, text);
    t.join();
    EXPECT_EQ(mine.px, first.px);
    EXPECT_EQ(other.px, first.px);
}

TEST(SceneTest, NoiseIsOffByDefaultAndSeededWhenOn) {
    Window w = frame(1, 3.3, 1, 1, 150);
    Image plain = render(*makeScene("chart", kPlatenW, kPlatenH), w);
    Options zero;
    zero.noise_sigma = 0;
    zero.seed = 99;
    EXPECT_EQ(render(*makeScene("chart", kPlatenW, kPlatenH, zero), w).px, plain.px);
    Options noisy;
    noisy.noise_sigma = 2;
    Image n1 = render(*makeScene("chart", kPlatenW, kPlatenH, noisy), w);
    EXPECT_EQ(render(*makeScene("chart", kPlatenW, kPlatenH, noisy), w).px, n1.px);
    noisy.seed = 2;
    EXPECT_NE(render(*makeScene("chart", kPlatenW, kPlatenH, noisy), w).px, n1.px);
    double sum = 0, sq = 0;
    for (std::size_t i = 0; i < plain.px.size(); ++i) {
        double d = double(n1.px[i]) - plain.px[i];
        sum += d;
        sq += d * d;
    }
    double n = double(plain.px.size());
    EXPECT_NEAR(sum / n, 0, 0.2);
    EXPECT_NEAR(std::sqrt(sq / n), 2, 0.3);
}

TEST(SceneTest, LampFallOffDarkensTheEndsOfTheLine) {
    Options o;
    o.falloff = 0.2;
    auto s = makeScene("chart", kPlatenW, kPlatenH, o);
    Window line = frame(0, 11.2, kPlatenW, 0.1, 50);  // paper, below the marks
    Image im = render(*s, line, Planes::Gray);
    int ends = im.at(0, 0)[0], middle = im.at(line.width_px / 2, 0)[0];
    EXPECT_EQ(middle, render(*makeScene("chart", kPlatenW, kPlatenH), line, Planes::Gray).at(line.width_px / 2, 0)[0]);
    EXPECT_LT(ends, middle * 0.85);
}

TEST(SceneTest, WideningKeepsTheLevelAndIsDeterministic) {
    std::vector<std::uint8_t> v(256 * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i % 256);
    std::vector<std::uint16_t> a(v.size()), b(v.size());
    widen16(v.data(), v.size(), 7, a.data());
    widen16(v.data(), v.size(), 7, b.data());
    EXPECT_EQ(a, b);
    int moved = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ((a[i] + 128) / 257, v[i]) << i;
        moved += a[i] != v[i] * 257;
    }
    EXPECT_GT(moved, 900);  // it is a dither, not a plain widening
}

TEST(SceneTest, FilmInfraredShowsTheDustOnAFlatFrame) {
    auto s = makeScene("film-negative", kPlatenW, kPlatenH);
    Truth t = s->truth();
    const TruthBox* dust = t.find("dust.3");
    const TruthBox* frame2 = t.find("frame.2");
    ASSERT_TRUE(dust && frame2);
    Window w = frame(frame2->x, frame2->y, frame2->w, frame2->h, 600);
    Image ir = render(*s, w, Planes::Infrared);
    auto at = [&](double x, double y) {
        return ir.at(static_cast<int>((x - w.left_in) * 600), static_cast<int>((y - w.top_in) * 600))[0];
    };
    EXPECT_LT(at(dust->centreX(), dust->centreY()), 60);
    // Away from the dirt the plane is flat, whatever the picture shows.
    EXPECT_EQ(at(frame2->x + 0.1, frame2->y + 0.1), at(frame2->x + 0.3, frame2->y + 1.2));
    EXPECT_GT(at(frame2->x + 0.1, frame2->y + 0.1), 180);
}

// Each frame's landscape lies across the strip with its sky towards the strip's right edge (as
// the truth says), so that a scan turned a quarter counter-clockwise shows it upright: the right
// quarter of the frame is the sky, bright blue on slide film and dark on a negative, and the top
// and bottom quarters, each half sky and half hills, lie between.
TEST(SceneTest, FilmPicturesLieAcrossTheStripWithTheSkyToTheRight) {
    for (const char* name : {"film-positive", "film-positive-clean", "film-negative"}) {
        SCOPED_TRACE(name);
        auto s = makeScene(name, kPlatenW, kPlatenH);
        const Truth t = s->truth();
        ASSERT_EQ(t.values.count("picture_turn_deg"), 1u);
        EXPECT_DOUBLE_EQ(t.values.at("picture_turn_deg"), 90);
        const bool negative = t.values.at("negative") == 1;
        for (const TruthBox* f : t.withPrefix("frame.")) {
            SCOPED_TRACE(f->name);
            ASSERT_LT(f->w, f->h) << "a frame stands tall on the strip";
            const auto quarter = [&](double fx, double fy, double fw, double fh) {
                TruthBox b{"", f->x + fx * f->w, f->y + fy * f->h, fw * f->w, fh * f->h, 0, {}};
                return meanOver(*s, b, 0, 100) + meanOver(*s, b, 1, 100) + meanOver(*s, b, 2, 100);
            };
            const double right = quarter(0.75, 0, 0.25, 1), left = quarter(0, 0, 0.25, 1);
            const double top = quarter(0, 0, 1, 0.25), bottom = quarter(0, 0.75, 1, 0.25);
            const double sky = negative ? -right : right, hills = negative ? -left : left;
            EXPECT_GT(sky, hills + 60) << right << " " << left;
            EXPECT_LT(std::abs(top - bottom), std::abs(right - left) / 2) << top << " " << bottom;
        }
    }
}

TEST(SceneTest, BookGutterFallsToAThirdOfThePaper) {
    auto s = makeScene("book", kPlatenW, kPlatenH);
    Truth t = s->truth();
    double g = t.values.at("gutter_x");
    const TruthBox* left = t.find("page.left");
    ASSERT_NE(left, nullptr);
    Image im = render(*s, frame(g - 0.005, left->centreY(), 0.01, 0.01, 300), Planes::Gray);
    EXPECT_NEAR(im.at(1, 1)[0], 0.3 * 242, 8);
}

// `book-slanted`: the spread turned by 5 degrees about its centre, so the gutter's darkest column
// moves by tan(5°) per line; its truth carries the angle.
TEST(SceneTest, SlantedBookGutterRunsAtItsAngle) {
    Options o;
    o.params = {{"paragraphs", 0}};
    auto s = makeScene("book-slanted", kPlatenW, kPlatenH, o);
    ASSERT_NE(s, nullptr);
    const Truth t = s->truth();
    ASSERT_EQ(t.values.count("slant_deg"), 1u);
    EXPECT_DOUBLE_EQ(t.values.at("slant_deg"), 5);
    ASSERT_NE(t.find("gutter"), nullptr);
    EXPECT_DOUBLE_EQ(t.find("gutter")->angle_deg, 5);
    const double g = t.values.at("gutter_x"), cy = t.values.at("spread_centre_y");
    const double slope = std::tan(5 * 3.141592653589793 / 180);
    for (const double dy : {-2.0, 0.0, 2.0}) {
        SCOPED_TRACE(dy);
        const int dpi = 100, w = 200;
        const double left = g - 1;
        Image row = render(*s, frame(left, cy + dy, double(w) / dpi, 1.0 / dpi, dpi), Planes::Gray);
        int darkest = 0;
        for (int x = 1; x < w; ++x)
            if (row.at(x, 0)[0] < row.at(darkest, 0)[0]) darkest = x;
        EXPECT_NEAR(left + (darkest + 0.5) / dpi, g - dy * slope, 0.04);
    }
}

// The book's parameters: its shadows follow the gain profile its truth gives at any resolution,
// and its paper texture is a pure function of the seed.
TEST(SceneTest, BookShadowsFollowTheirProfile) {
    Options o;
    o.params = {{"gutter_depth", 0.5},
                {"gutter_width_in", 0.5},
                {"edge_depth", 0.4},
                {"edge_width_in", 0.25},
                {"paragraphs", 0}};
    auto s = makeScene("book", kPlatenW, kPlatenH, o);
    const Truth t = s->truth();
    EXPECT_DOUBLE_EQ(t.values.at("gutter_luminance"), 0.5);
    EXPECT_DOUBLE_EQ(t.values.at("edge_depth"), 0.4);
    const double left = t.values.at("page_left_x"), right = t.values.at("page_right_x"), g = t.values.at("gutter_x");
    EXPECT_DOUBLE_EQ(bookShadowGain(t, g), 0.5);
    EXPECT_NEAR(bookShadowGain(t, left), 0.6, 1e-3);
    EXPECT_DOUBLE_EQ(bookShadowGain(t, left - 0.1), 1.0);
    const double y = t.find("page.left")->centreY();
    for (int dpi : {75, 300}) {
        SCOPED_TRACE(dpi);
        const int w = static_cast<int>((right - left) * dpi);
        Image row = render(*s, frame(left, y, double(w) / dpi, 1.0 / dpi, dpi), Planes::Gray);
        for (int x = 0; x < w; x += 7) {
            const double at = left + (x + 0.5) / dpi;
            const double paper = at < g ? 242 : 242 * 0.97;
            EXPECT_NEAR(row.at(x, 0)[0], paper * bookShadowGain(t, at), 4) << at;
        }
    }

    Options textured = o, again = o, other = o;
    textured.params["texture"] = 0.1;
    again.params["texture"] = 0.1;
    other.params["texture"] = 0.1;
    other.seed = 2;
    auto page = [&](const Options& opt) {
        return render(*makeScene("book", kPlatenW, kPlatenH, opt), frame(left + 0.5, y, 1.0, 0.2, 150), Planes::Gray)
            .px;
    };
    const auto plain = page(o), a = page(textured);
    EXPECT_EQ(a, page(again));
    EXPECT_NE(a, page(other));
    EXPECT_NE(a, plain);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_LE(a[i], plain[i]) << "fibres only darken";
}

TEST(SceneTest, PortraitVariantsHaveFacesOrNone) {
    Options none;
    none.variant = 1;
    const Truth faces = makeScene("portrait", kPlatenW, kPlatenH)->truth();
    const Truth noFaces = makeScene("portrait", kPlatenW, kPlatenH, none)->truth();
    EXPECT_EQ(faces.withPrefix("face.").size(), 6u);
    EXPECT_TRUE(noFaces.withPrefix("face.").empty());
}

// A picture on the platen is a physical thing too: at its own resolution the scan gives its
// pixels back, finer each pixel repeats, coarser the scan takes means.
TEST(SceneTest, PlacedPictureIsSampledByArea) {
    const std::uint8_t grey[8] = {0, 100, 200, 40, 255, 10, 20, 30};
    auto s = makeImageScene("paper", kPlatenW, kPlatenH, {}, 4, 2, 1, grey, 100, 1.0, 0.5);
    ASSERT_NE(s, nullptr);
    Image same = render(*s, frame(1.0, 0.5, 0.04, 0.02, 100), Planes::Gray);
    EXPECT_EQ(same.px, std::vector<std::uint8_t>(grey, grey + 8));
    Image fine = render(*s, frame(1.0, 0.5, 0.04, 0.02, 200), Planes::Gray);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(fine.at(x, y)[0], grey[(y / 2) * 4 + x / 2]) << x << "," << y;
    Image coarse = render(*s, frame(1.0, 0.5, 0.04, 0.02, 50), Planes::Gray);
    EXPECT_NEAR(coarse.at(0, 0)[0], (0 + 100 + 255 + 10) / 4.0, 1);
    EXPECT_NEAR(coarse.at(1, 0)[0], (200 + 40 + 20 + 30) / 4.0, 1);
    // Beside it lies the lid.
    EXPECT_EQ(render(*s, frame(0.9, 0.5, 0.01, 0.01, 100), Planes::Gray).at(0, 0)[0], kLidWhite[0]);
    EXPECT_EQ(makeImageScene("paper", kPlatenW, kPlatenH, {}, 4, 2, 2, grey, 100), nullptr);
    EXPECT_EQ(makeImageScene("paper", kPlatenW, kPlatenH, {}, 4, 2, 1, grey, 0), nullptr);
}

TEST(SceneTest, TruthIsWrittenAsAPropertyList) {
    auto s = makeScene("chart", kPlatenW, kPlatenH);
    std::string path =
        (std::filesystem::temp_directory_path() / ("scene_truth_" + std::to_string(::getpid()) + ".plist")).string();
    ASSERT_TRUE(s->truth().write(path));
    auto v = cf::readPlistFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(v);
    cf::Dictionary d = v->dictionary();
    EXPECT_EQ(d.get("scene").stringValue(), "chart");
    cf::Array boxes = d.get("boxes").array();
    ASSERT_EQ(boxes.size(), s->truth().boxes.size());
    Truth truth = s->truth();
    const TruthBox* p1 = truth.find("patch.1");
    ASSERT_NE(p1, nullptr);
    bool found = false;
    for (const auto& b : boxes) {
        cf::Dictionary bd = b.dictionary();
        if (bd.get("name").stringValue() != "patch.1") continue;
        found = true;
        EXPECT_DOUBLE_EQ(bd.get("x").realValue(), p1->x);
        EXPECT_DOUBLE_EQ(bd.get("values").dictionary().get("r").realValue(), p1->values.at("r"));
    }
    EXPECT_TRUE(found);
}

// A slanted book page: its gutter's darkest point follows the shift its truth gives, line by line
// (way 2) or column by column (way 3); an upright page has no shift.
TEST(BookPage, SlantedGutterFollowsItsShift) {
    for (const int way : {2, 3}) {
        SCOPED_TRACE(way);
        BookPageOptions o;
        o.way = way, o.dpi = 50, o.text = false, o.edge_depth = 0;
        const BookPage upright = makeBookPage(o);
        for (double s : upright.shift) EXPECT_EQ(s, 0.0);
        const BookPage page = makeSlantedBookPage(o, 5);
        const int across = way == 2 ? page.height : page.width, along = way == 2 ? page.width : page.height;
        ASSERT_EQ(page.shift.size(), std::size_t(across));
        EXPECT_NEAR(page.shift.back() - page.shift.front(), (across - 1) * std::tan(5 * 3.141592653589793 / 180), 1e-9);
        for (int j = 0; j < across; j += 37) {
            int darkest = 0;
            for (int i = 1; i < along; ++i) {
                const double g = way == 2 ? page.gainAt(i, j) : page.gainAt(j, i);
                const double best = way == 2 ? page.gainAt(darkest, j) : page.gainAt(j, darkest);
                if (g < best) darkest = i;
            }
            EXPECT_NEAR(darkest, page.gutterCentre + page.shift[std::size_t(j)], 1.5) << j;
        }
        EXPECT_NE(page.pixels, upright.pixels);
        EXPECT_EQ(page.reference.size(), upright.reference.size());
    }
}

}  // namespace
}  // namespace sim::scene
