// The size and orientation judge on generated card previews at every depth, its size table, and
// the bundle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "filters/crop_geometry/jlb/jlb_judge.h"

extern "C" void* PelvaScannerJLB(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

int px(double mm, int dpi) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); }

// A square preview as wide as the card's long side, the card laid in its top-left corner across
// (its short side down) or along; lid white around it, a textured grey card.
struct Preview {
    int width, bpp, lineBytes;
    std::vector<std::uint8_t> pixels;
    Preview(int dpi, int bpp, bool across, double longMM = 91, double shortMM = 55)
        : width(px(longMM, dpi)), bpp(bpp), lineBytes((width * bpp + 7) / 8),
          pixels(static_cast<std::size_t>(lineBytes) * width) {
        const int s = px(shortMM, dpi);
        for (int y = 0; y < width; ++y)
            for (int x = 0; x < width; ++x) {
                const bool card = across ? y < s : x < s;
                set(x, y, card ? static_cast<std::uint8_t>(90 + (x * 7 + y * 3) % 40) : 250);
            }
    }
    void set(int x, int y, std::uint8_t v) {
        std::uint8_t* line = &pixels[static_cast<std::size_t>(y) * lineBytes];
        const int samples = bpp == 24 || bpp == 48 ? 3 : bpp == 32 ? 4 : 1;
        switch (bpp) {
        case 1:
            if (v > 128) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            break;
        case 8:
        case 24:
        case 32:
            for (int c = 0; c < samples; ++c) line[x * samples + c] = v;
            break;
        default:
            for (int c = 0; c < samples; ++c) {
                // The low byte runs against the high one so that reading whole words of 8-bit
                // samples would not give the same answer.
                const std::uint16_t w = static_cast<std::uint16_t>(v << 8 | (255 - v));
                std::memcpy(line + (x * samples + c) * 2, &w, 2);
            }
        }
    }
};

struct JLB {
    void* factory = nullptr;
    void* object = nullptr;
    const JLBFunctionTable* table = nullptr;
    JLB() {
        const CFUUIDBytes type = cf::Uuid::parse(kJLBPlugInTypeID)->cfBytes();
        factory = PelvaScannerJLB(nullptr, &type);
        const auto& f = **static_cast<PlugInFactoryTable**>(factory);
        if (f.QueryInterface(factory, cf::Uuid::parse(kJLBInterfaceID)->cfBytes(), &object) == S_OK)
            table = *static_cast<JLBFunctionTable**>(object);
    }
    ~JLB() {
        if (object) table->common.Release(&object);
        (**static_cast<PlugInFactoryTable**>(factory)).Release(factory);
    }
    // The scan thread's order: initialise, set the image, judge, terminate.
    std::int32_t judge(void* pixels, int bpp, int lineBytes, int dpi, int width) const {
        void* handle = nullptr;
        EXPECT_EQ(table->jlb_initialize(&handle), 0);
        EXPECT_TRUE(handle);
        EXPECT_EQ(table->jlb_set_image(handle, pixels, bpp, lineBytes, dpi, width), 0);
        const std::int32_t r = table->jlb_judge(handle);
        table->jlb_terminate(&handle);
        EXPECT_EQ(handle, nullptr);
        table->jlb_terminate(&handle);  // an empty variable: nothing
        return r;
    }
    std::int32_t judge(Preview& p, int dpi) const { return judge(p.pixels.data(), p.bpp, p.lineBytes, dpi, p.width); }
};

TEST(JLBJudge, ACardAcrossAndAlongAtEveryDepth) {
    JLB jlb;
    ASSERT_TRUE(jlb.table);
    struct Case {
        int bpp;
        std::int32_t across, along;
    } cases[] = {{1, kJLBOneBit, kJLBOneBit},      {8, 1, 0}, {16, 1, 0}, {24, 1, 0},
                 {32, kJLBBadDepth, kJLBBadDepth}, {48, 1, 0}};
    for (int dpi : {75, 150}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.bpp << " bits at " << dpi << " dpi");
            Preview across(dpi, c.bpp, true), along(dpi, c.bpp, false);
            EXPECT_EQ(jlb.judge(across, dpi), c.across);
            EXPECT_EQ(jlb.judge(along, dpi), c.along);
        }
    }
    // An L-size photo too.
    Preview photo(75, 24, false, 127, 89);
    EXPECT_EQ(jlb.judge(photo, 75), 0);
}

TEST(JLBJudge, SizesFromTheLongSide) {
    JLB jlb;
    ASSERT_TRUE(jlb.table);
    struct Case {
        int width;
        std::int32_t answer, shortPixels;
    } cases[] = {
        {1000, kJLBTooSmall, 0},     // 85 mm
        {1500, kJLBAcross, 1051},    // 127 mm: the 89 mm photo
        {1771, kJLBAcross, 1181},    // 150 mm: the postcard's 100 mm, not 101.6
        {2362, kJLBUnknownSize, 0},  // 200 mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // A flat grey top half against a white bottom: across whenever a size is recognised.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(c.width) * c.width, 250);
        std::memset(image.data(), 60, image.size() / 2);
        EXPECT_EQ(jlb.judge(image.data(), 8, c.width, 300, c.width), c.answer);
        if (c.shortPixels) {
            EXPECT_EQ(jlb::shortSidePixels(300, static_cast<std::uint32_t>(c.width)), c.shortPixels);
        }
    }
    EXPECT_EQ(jlb::shortSideMM(150), 100);
    EXPECT_EQ(jlb::shortSideMM(152), 101.6);
    EXPECT_EQ(jlb::shortSideMM(94), 0) << "open ranges";
    // No image, no resolution, rows shorter than the width: undecided.
    EXPECT_EQ(jlb.judge(nullptr, 8, 1500, 300, 1500), kJLBTooSmall);
    std::vector<std::uint8_t> image(1500 * 1500, 0);
    EXPECT_EQ(jlb.judge(image.data(), 8, 1500, 0, 1500), kJLBTooSmall);
    EXPECT_EQ(jlb.judge(image.data(), 8, 1000, 300, 1500), kJLBTooSmall);
    EXPECT_EQ(jlb.table->jlb_judge(nullptr), kJLBTooSmall);
    EXPECT_EQ(jlb.table->jlb_initialize(nullptr), -1);
}

TEST(JLBBundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/jlb_filter.plugin"),
                              {{std::string(kJLBInterfaceID), kJLBFunctionTableSlots}});
}

}  // namespace
