// Job 18, mask-guided smoothing and sharpening: its mode digits and weight tables, the edge
// picture, and whole runs through the job interface and the host object's process on drawn
// photos with a dynamic-range mask put into the context.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_host.h"
#include "engine/core/vxm_job18.h"
#include "engine/data/vxm_data.h"
#include "engine/data/vxm_data_writer.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

TEST(VXMJob18Test, ModeDigitsGiveTheStrengths) {
    struct Row {
        uint32_t mode;
        VXMJob18Params want;
    };
    const Row rows[] = {
        {3972110, {0, 28, 28, 56, 198, 255, 170}}, {0, {0, 28, 28, 56, 198, 255, 170}},
        {3, {0, 28, 28, 56, 198, 255, 170}},       {9999999, {255, 255, 255, 255, 255, 255, 0}},
        {4, {113, 113, 113, 113, 0, 0, 255}},      {1234567, {198, 198, 198, 198, 85, 85, 227}},
    };
    for (const Row& r : rows) {
        const VXMJob18Params p = DecodeJob18Mode(r.mode);
        EXPECT_EQ((std::array{p.a, p.b, p.c, p.d, p.e0, p.e1, p.p}),
                  (std::array{r.want.a, r.want.b, r.want.c, r.want.d, r.want.e0, r.want.e1, r.want.p}))
            << r.mode;
    }
    VXMJob18Tables t;
    MakeJob18Tables(DecodeJob18Mode(3972110), t);
    // T1: smoothing 170 up to a, falling to 0 at b, sharpening q = -85 from d on.
    EXPECT_EQ((std::array{t.t1[0], t.t1[14], t.t1[28], t.t1[42], t.t1[56], t.t1[200]}),
              (std::array{170, 85, 0, -42, -85, -85}));
    EXPECT_EQ((std::array{t.t2[198], t.t2[226], t.t2[255]}), (std::array{255, 129, 0}));
    EXPECT_EQ((std::array{t.t3[0], t.t3[2], t.t3[5]}), (std::array{255, 153, 0}));
    EXPECT_EQ((std::array{t.t4[0], t.t4[100], t.t4[245]}), (std::array{255, 150, 0}));
    MakeJob18Tables(DecodeJob18Mode(9999999), t);
    EXPECT_TRUE(std::all_of(std::begin(t.t1), std::end(t.t1), [](int32_t v) { return v == 0; }));
}

// The border of the edge picture is 0 whatever its memory held; inside, the local contrast.
TEST(VXMJob18Test, EdgePictureIgnoresWhatItsMemoryHeld) {
    VXMImageY8 gray;
    gray.Create(40, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) gray.Row(y)[x] = x < 10 ? 0 : 160;
    std::vector<uint8_t> results[2];
    const uint8_t garbage[2] = {0xA5, 0x3C};
    for (int i = 0; i < 2; ++i) {
        VXMImageY8 edge;
        edge.Create(40, 30);
        std::memset(edge.pixels, garbage[i], edge.BufferBytes());
        MakeJob18EdgeImage(gray, edge);
        results[i].assign(edge.pixels, edge.pixels + edge.BufferBytes());
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (x < 3 || y < 3 || x > 36 || y > 26) {
                    EXPECT_EQ(edge.Row(y)[x], 0) << x << "," << y;
                }
        // At the first bright column: Qmax / 16 = 160, Qmin / 16 = 40, C / 9 = 106.
        EXPECT_EQ(edge.Row(15)[10], 120);
        EXPECT_EQ(edge.Row(15)[20], 0) << "flat";
    }
    EXPECT_EQ(results[0], results[1]);
}

// A whole engine run of job 18 on an 8-bit photo, with a data file and a dynamic-range mask of
// one value (or none) put into the context first.
class VXMJob18RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle.context = VXMCreate(&handle);
        ASSERT_TRUE(handle.context);
        handle.context->dataFile = data::VXMDataFile::Open(VXM_DATA_FILE);
    }
    void TearDown() override { VXMDestroy(handle.context); }

    void Mask(int32_t w, int32_t h, uint8_t value) {
        VXMImageY8& m = handle.context->grayImages[2];
        m.Create(w, h);
        std::memset(m.pixels, value, m.BufferBytes());
    }
    std::vector<uint8_t> Run(const facegen::Picture& photo, uint32_t mode) {
        VXMSetJob18(&handle, mode);
        EXPECT_EQ(handle.error, 0u);
        std::vector<uint8_t> in(static_cast<size_t>(photo.width) * photo.height * 4, 0);
        for (size_t i = 0; i < static_cast<size_t>(photo.width) * photo.height; ++i)
            std::memcpy(&in[4 * i], &photo.rgb[3 * i], 3);
        std::vector<uint8_t> out(in.size(), 0);
        VXMImagesRGBA8_0 source, destination;
        source.Lend(in.data(), photo.width, photo.height);
        destination.Lend(out.data(), photo.width, photo.height);
        VXM host;
        EXPECT_TRUE(host.Process8(&handle, &source, &destination)) << host.errorCode;
        std::vector<uint8_t> rgb(static_cast<size_t>(photo.width) * photo.height * 3);
        for (size_t i = 0; i < static_cast<size_t>(photo.width) * photo.height; ++i)
            std::memcpy(&rgb[3 * i], &out[4 * i], 3);
        return rgb;
    }
    // Mid-gray with seeded noise of +-noise levels per channel.
    static facegen::Picture Noisy(int32_t w, int32_t h, int noise, uint64_t seed = 5) {
        facegen::Picture p(w, h);
        facegen::Rng rng(seed);
        for (uint8_t& v : p.rgb) v = static_cast<uint8_t>(120 + rng.below(2 * noise + 1) - noise);
        return p;
    }

    VXMHandle handle{nullptr, 0};
};

TEST_F(VXMJob18RunTest, WithoutAMaskThePhotoIsRestoredAndTheRunGoesOn) {
    const facegen::Picture photo = Noisy(1000, 1000, 40);
    EXPECT_EQ(Run(photo, 0), photo.rgb);
    uint32_t mode = 0;
    VXMJobState state{};
    VXMGetJob18State(&handle, &mode, &state);
    EXPECT_EQ(state.hasRecord, 1);
    EXPECT_EQ(mode, 0u);
}

TEST_F(VXMJob18RunTest, AUniformPhotoIsUnchanged) {
    facegen::Picture photo(1000, 1000);
    for (size_t i = 0; i < photo.rgb.size(); i += 3) photo.rgb[i] = 128, photo.rgb[i + 1] = 100, photo.rgb[i + 2] = 90;
    Mask(1000, 1000, 0);
    EXPECT_EQ(Run(photo, 0), photo.rgb);
}

// Strong texture is sharpened by the default mode (and by 0 to 3 alike); 9999999 leaves it. A
// bright mask (246) keeps some of the blend and stops every exchange.
TEST_F(VXMJob18RunTest, ModesBelowFourActAsTheDefaultAndAllNinesChangesNothing) {
    const facegen::Picture photo = Noisy(1000, 1000, 40);
    Mask(768, 768, 246);
    const std::vector<uint8_t> byDefault = Run(photo, kVXMJob18DefaultMode);
    EXPECT_NE(byDefault, photo.rgb);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) EXPECT_EQ(Run(photo, mode), byDefault) << mode;
    EXPECT_EQ(Run(photo, 9999999), photo.rgb);
}

// Mode 3992110 smooths below mask value 255 while nothing is exchanged above 245.
TEST_F(VXMJob18RunTest, ShortSidesBelowOneThousandAreNotBlurred) {
    Mask(768, 768, 250);
    const facegen::Picture small = Noisy(999, 1100, 40), large = Noisy(1000, 1100, 40);
    EXPECT_EQ(Run(small, 3992110), small.rgb);
    EXPECT_NE(Run(large, 3992110), large.rgb);
}

// A flat, dark photo is only exchanged, so the result holds the same pixels in other places.
TEST_F(VXMJob18RunTest, ShortSidesBelowFiveHundredExchangeNothing) {
    Mask(600, 600, 0);
    const facegen::Picture small = Noisy(499, 600, 3), large = Noisy(500, 600, 3);
    EXPECT_EQ(Run(small, 0), small.rgb);
    const std::vector<uint8_t> exchanged = Run(large, 0);
    EXPECT_NE(exchanged, large.rgb);
    auto pixels = [](const std::vector<uint8_t>& rgb) {
        std::vector<uint32_t> p;
        for (size_t i = 0; i < rgb.size(); i += 3)
            p.push_back(static_cast<uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        std::sort(p.begin(), p.end());
        return p;
    };
    EXPECT_EQ(pixels(exchanged), pixels(large.rgb));
}

// The smoothed edge picture is written whole, or read as 0 when the filter cannot take the mask
// (2,000 x 1,600 does not fit its work buffer): what the context's picture held never shows.
TEST_F(VXMJob18RunTest, RunsOverDifferentGarbageGiveIdenticalResults) {
    const facegen::Picture photo = Noisy(1200, 1000, 12);
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{2000, 1600}}) {
        std::vector<uint8_t> results[2];
        const uint8_t garbage[2] = {0xA5, 0x3C};
        for (int i = 0; i < 2; ++i) {
            Mask(w, h, 60);
            handle.context->status.drcLevel() = 1;
            VXMImageY8& edges = handle.context->grayImages[3];
            edges.Create(w, h);
            std::memset(edges.pixels, garbage[i], edges.BufferBytes());
            results[i] = Run(photo, 0);
            EXPECT_EQ(handle.context->status.drcLevel(), w == 2000 ? 0u : 1u) << w;
        }
        EXPECT_EQ(results[0], results[1]) << w;
        EXPECT_NE(results[0], photo.rgb) << w;
    }
}

// Offsets that the loader refuses (one is -1) make the job restore the photo, where sound ones
// exchange its pixels.
TEST_F(VXMJob18RunTest, OffsetsHoldingMinusOneRestoreThePhoto) {
    auto file = [](const char* first) {
        std::vector<data::SourceSection> sections;
        std::string error;
        EXPECT_TRUE(data::ParseSource(std::string("section J18R int32\nvalues 41 ") + first +
                                          "\nrecipe offsets count=2048 range=625 distinct=595 seed=18\n",
                                      "t", sections, error))
            << error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(data::WriteDataFile(sections, bytes, error)) << error;
        return std::make_shared<data::VXMDataFile>(std::move(bytes));
    };
    const facegen::Picture photo = Noisy(600, 600, 3);
    Mask(600, 600, 0);
    handle.context->dataFile = file("342");
    EXPECT_NE(Run(photo, 0), photo.rgb);
    handle.context->dataFile = file("-1");
    EXPECT_EQ(Run(photo, 0), photo.rgb);
    EXPECT_EQ(handle.error, 0u);
}

}  // namespace
}  // namespace vxm
