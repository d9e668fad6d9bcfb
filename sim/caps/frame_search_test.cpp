// The simulated frame search on the simulator's film strips: the frames it finds against the
// scene's truth, in the pixel forms a preview may have and in both orientations, the buffer forms
// of the contract, impossible images refused, and the bundle as sim-ccd2's list loads it and the
// scan module's adapter reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "platform/cf/plugin.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"
#include "sim/caps/sim_caps_filter.h"
#include "sim/scene/scene.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Areas in inches from the platen's origin: the simulated models' film area, which shows the
// frames and the base beside them, and the whole holder with its sprocket holes.
struct Area {
    double x, y, w, h;
};
constexpr Area kFilmArea{1.0, 0.5, 1300 / 1200.0, 11000 / 1200.0};
constexpr Area kHolder{0.5425, 0.244, 2.0, 9.6};

struct Page {
    int width = 0, height = 0, dpi = 0;
    Bytes rgb;  // 8-bit RGB rows
};

Page render(const char* scene, int dpi, double noise = 0, const Area& area = kFilmArea) {
    sim::scene::Options o;
    o.noise_sigma = noise;
    const auto s = sim::scene::makeScene(scene, 8.5, 11.7, o);
    EXPECT_TRUE(s);
    Page p;
    p.dpi = dpi;
    const sim::scene::Window w{area.x, area.y, int(area.w * dpi), int(area.h * dpi), double(dpi), double(dpi)};
    p.width = w.width_px, p.height = w.height_px;
    p.rgb.assign(std::size_t(p.width) * p.height * 3, 0);
    EXPECT_TRUE(s && sim::scene::renderRows(*s, w, 0, p.height, sim::scene::Planes::Rgb, p.rgb.data(),
                                            std::size_t(p.width) * 3));
    return p;
}

// The page in another pixel form: samples per pixel 1 (grey: green), 3 or 4, 8 or 16 bits, with
// `pad` bytes after each line; turned a quarter when `turned` (the strip lying across).
struct Image {
    CapsImageInfo info{};
    Bytes bytes;
};
Image form(const Page& p, int samples, int depth, int pad = 0, bool turned = false) {
    Image im;
    const int w = turned ? p.height : p.width, h = turned ? p.width : p.height;
    const int sampleBytes = depth / 8;
    const int line = w * samples * sampleBytes + pad;
    im.info = {std::uint16_t(w), std::uint16_t(h), std::uint16_t(p.dpi), std::uint16_t(p.dpi), std::uint16_t(line)};
    im.bytes.assign(std::size_t(line) * h, 0xA5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = turned ? y : x, sy = turned ? x : y;
            const std::uint8_t* in = p.rgb.data() + (std::size_t(sy) * p.width + sx) * 3;
            std::uint8_t* out = im.bytes.data() + std::size_t(y) * line + std::size_t(x) * samples * sampleBytes;
            for (int s = 0; s < samples; ++s) {
                const std::uint8_t v = samples == 1 ? in[1] : s < 3 ? in[s] : 200;
                if (depth == 16) {
                    const std::uint16_t wide = std::uint16_t(v * 257);
                    std::memcpy(out + 2 * s, &wide, 2);
                } else {
                    out[s] = v;
                }
            }
        }
    return im;
}

// The frames of the scene's truth in pixels of a page at `dpi`.
std::vector<sim_caps::Frame> truthFrames(const char* scene, int dpi, bool turned = false,
                                         const Area& area = kFilmArea) {
    const auto s = sim::scene::makeScene(scene, 8.5, 11.7);
    const sim::scene::Truth truth = s->truth();
    std::vector<sim_caps::Frame> out;
    for (const auto* b : truth.withPrefix("frame.")) {
        const sim_caps::Frame f{int(std::lround((b->x - area.x) * dpi)), int(std::lround((b->y - area.y) * dpi)),
                                int(std::lround(b->w * dpi)), int(std::lround(b->h * dpi))};
        out.push_back(turned ? sim_caps::Frame{f.y, f.x, f.height, f.width} : f);
    }
    return out;
}

void expectFrames(const std::vector<sim_caps::Frame>& got, const std::vector<sim_caps::Frame>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_NEAR(got[i].x, want[i].x, tolerance);
        EXPECT_NEAR(got[i].y, want[i].y, tolerance);
        EXPECT_NEAR(got[i].x + got[i].width, want[i].x + want[i].width, tolerance);
        EXPECT_NEAR(got[i].y + got[i].height, want[i].y + want[i].height, tolerance);
    }
}

TEST(sim_caps_search, FindsEachFrameOfTheStripsInEveryPixelForm) {
    struct Case {
        const char* scene;
        int dpi, samples, depth, pad;
        bool turned;
        double noise;
        Area area;
        std::int32_t value;
        bool negative;
        double tolerance;  // pixels
    } cases[] = {
        {"film-negative", 75, 3, 16, 0, false, 0, kFilmArea, 2, true, 1.5},  // the preview's own form
        {"film-negative", 150, 3, 8, 3, false, 0, kHolder, 3, true, 1.5},    // padded lines, the kind judged
        {"film-negative", 75, 4, 16, 0, true, 0, kFilmArea, 0, true, 1.5},   // infrared beside, the strip across
        {"film-positive", 75, 3, 16, 0, false, 0, kHolder, 3, false, 1.5},   // slide film: dark gaps
        {"film-positive-clean", 150, 3, 8, 1, true, 1.0, kFilmArea, 1, false, 1.5},
        {"film-positive", 75, 1, 16, 0, false, 0, kFilmArea, 2, true, 1.5},  // the kind as the module says
        // Grey with sensor noise: the frames' dark lower edge is near the mask's green.
        {"film-negative", 100, 1, 8, 0, false, 2.0, kHolder, 3, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.dpi) + ", " + std::to_string(c.samples) + " x " +
                     std::to_string(c.depth) + (c.turned ? ", across" : ""));
        const Image im = form(render(c.scene, c.dpi, c.noise, c.area), c.samples, c.depth, c.pad, c.turned);
        sim_caps::Found found;
        ASSERT_EQ(sim_caps::searchFrames(&im.info, im.bytes.data(), c.value, found), kSimCapsOK);
        expectFrames(found.frames, truthFrames(c.scene, c.dpi, c.turned, c.area), c.tolerance);
        EXPECT_EQ(found.negative, c.negative);
    }
}

TEST(sim_caps_search, NothingOnAPageWithoutFilmAndImpossibleImagesAreRefused) {
    // The lid alone and a blank holder have no frames.
    Page blank;
    blank.width = 150, blank.height = 720, blank.dpi = 75;
    blank.rgb.assign(std::size_t(blank.width) * blank.height * 3, 250);
    Image im = form(blank, 3, 8);
    sim_caps::Found found;
    EXPECT_EQ(sim_caps::searchFrames(&im.info, im.bytes.data(), 3, found), kSimCapsOK);
    EXPECT_TRUE(found.frames.empty());

    const Bytes pixels(64, 0);
    const CapsImageInfo impossible[] = {
        {0, 4, 75, 75, 12}, {4, 0, 75, 75, 12}, {4, 4, 0, 75, 12},
        {4, 4, 75, 0, 12},  {4, 4, 75, 75, 3},  // a line shorter than one byte per pixel
    };
    for (const CapsImageInfo& info : impossible) {
        EXPECT_EQ(sim_caps::searchFrames(&info, pixels.data(), 3, found), kSimCapsBadImage);
        EXPECT_TRUE(found.frames.empty());
    }
    const CapsImageInfo fine{4, 4, 75, 75, 12};
    EXPECT_EQ(sim_caps::searchFrames(nullptr, pixels.data(), 3, found), kSimCapsBadImage);
    EXPECT_EQ(sim_caps::searchFrames(&fine, nullptr, 3, found), kSimCapsBadImage);
    Bytes buffer(kCapsV2Bytes, 0);
    EXPECT_EQ(SimCapsSearch(&fine, pixels.data(), nullptr, 3), kSimCapsBadBuffer);
    EXPECT_EQ(SimCapsSearch(&fine, pixels.data(), buffer.data(), 3), kSimCapsOK);
    EXPECT_EQ(SimCapsStart(nullptr), kSimCapsOK);
}

std::uint16_t u16(const Bytes& b, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

TEST(sim_caps_search, BothBufferFormsHoldAtMostSixtyFramesWithinTheirRoom) {
    sim_caps::Found found;
    found.negative = true;
    for (int i = 0; i < 75; ++i) found.frames.push_back({i, 2 * i, 70000, -5});
    struct Case {
        int version;
        std::size_t room, offset, stride, count;
    } cases[] = {
        {1, kCapsV1Bytes, kCapsV1EntryOffset, kCapsV1EntryBytes, 60},
        {2, kCapsV2Bytes, kCapsV2EntryOffset, kCapsV2EntryBytes, 60},
        {2, 2 + 3 * 20 + 19, kCapsV2EntryOffset, kCapsV2EntryBytes, 3},  // the fourth entry does not fit
        {1, 7, kCapsV1EntryOffset, kCapsV1EntryBytes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + ", room " + std::to_string(c.room));
        Bytes b(c.room + 64, 0xEE);
        ASSERT_EQ(sim_caps::writeFrames(found, c.version, b.data(), c.room), kSimCapsOK);
        EXPECT_EQ(u16(b, 0), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::size_t at = c.offset + i * c.stride;
            EXPECT_EQ(u16(b, at), i + 1);
            EXPECT_EQ(u16(b, at + 2), i);
            EXPECT_EQ(u16(b, at + 4), 2 * i);
            EXPECT_EQ(u16(b, at + 6), 0xFFFF) << "clamped";
            EXPECT_EQ(u16(b, at + 8), 0) << "clamped";
            EXPECT_EQ(u16(b, at + 18), kSimCapsKindNegative);
        }
        EXPECT_TRUE(std::all_of(b.begin() + std::ptrdiff_t(c.room), b.end(), [](std::uint8_t v) { return v == 0xEE; }))
            << "nothing past the room";
    }
    std::uint8_t one = 0;
    EXPECT_EQ(sim_caps::writeFrames(found, 2, &one, 1), kSimCapsBadBuffer);
    EXPECT_EQ(sim_caps::writeFrames(found, 2, nullptr, kCapsV2Bytes), kSimCapsBadBuffer);
}

TEST(sim_caps_bundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/sim_caps_filter.plugin"),
                              {{std::string(kSimCapsInterfaceID), kSimCapsFunctionTableSlots}});
}

// sim-ccd2's list loads the bundle, and the adapter's search over a 16-bit preview of the negative
// strip gives the six frames of the scene, of the negative kind.
TEST(sim_caps_bundle, TheScanModulesAdapterFindsTheNegativesFramesThroughSimCcd2sList) {
    ql_testing::TempFolder temp("sim-caps");
    std::unique_ptr<SPAM> spam = GetSMParameters(sm_testing::layOutModel(temp.path(), "sim-ccd2").c_str());
    ASSERT_TRUE(spam) << "the list or a plug-in it names did not load";
    ASSERT_TRUE(spam->CAPS && spam->CAPS->interface);
    EXPECT_EQ(std::string(spam->CAPS->Interface), std::string(kCAPSInterfaceIDVersion2));
    EXPECT_EQ(startCAPS(spam->CAPS.get(), 2), 0);

    constexpr int kDpi = 75;
    const Page p = render("film-negative", kDpi);
    auto bitmap = std::make_unique<smBITMAP_5>();
    ASSERT_EQ(bitmap->CreateSMBitmap(0, 1, p.width, p.height, 3, 16, kDpi, kDpi, ""), 0);
    for (int y = 0; y < p.height; ++y) {
        auto* out = reinterpret_cast<std::uint16_t*>(bitmap->GetBitmapPointer() + std::size_t(y) * bitmap->lineBytes);
        for (int i = 0; i < p.width * 3; ++i) out[i] = std::uint16_t(p.rgb[std::size_t(y) * p.width * 3 + i] * 257);
    }
    bitmap->Reset();
    const std::unique_ptr<CapsFrameTable> table = getCaps_CAPS(spam->CAPS.get(), bitmap.get(), 2, 2, nullptr);
    ASSERT_TRUE(table);
    const std::vector<sim_caps::Frame> want = truthFrames("film-negative", kDpi);
    ASSERT_EQ(table->count, want.size());
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const CapsFrame& f = table->frame[i];
        EXPECT_NEAR(f.x, want[i].x, 1.5);
        EXPECT_NEAR(f.y + f.height, want[i].y + want[i].height, 1.5);
        EXPECT_EQ(f.values[3], 0) << "a strip";
        EXPECT_EQ(f.values[4], kSimCapsKindNegative);
    }
    bitmap.reset();
    freeSPAM(spam);
    cf::PlugIn::unloadScheduled();
}

}  // namespace
