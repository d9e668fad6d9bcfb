// The automatic crop frame on generated RGB images, the exported helpers, and the bundle.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/acrop/acrop_filter.h"

// The fixture calls the linked factory directly; the bundle test opens the built library instead.
extern "C" void* PelvaScannerACrop(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

// Interleaved 8-bit RGB, white unless another level is given; `pad` adds bytes to the end of each
// line.
struct Image {
    int width, height, lineBytes;
    std::vector<std::uint8_t> pixels;
    Image(int w, int h, std::uint8_t level = 255, int pad = 0)
        : width(w), height(h), lineBytes(w * 3 + pad), pixels(static_cast<std::size_t>(lineBytes) * h, level) {}
    // Both ends are inclusive: fill(40, 40, 59, 59, 0) blackens 20 by 20 pixels. Nothing is
    // clipped, so the rectangle has to lie within the image.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t level) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c = 0; c < 3; ++c) pixels[static_cast<std::size_t>(y) * lineBytes + x * 3 + c] = level;
    }
    // The box is left, top, right, bottom. It is taken by value and the plug-in writes over that
    // copy, so a caller can use its own box again.
    std::array<int, 4> crop(std::array<int, 4> box, int* code = nullptr) const {
        const int r = ACROPAutoCropForTest(box);
        if (code) *code = r;
        return box;
    }
    int ACROPAutoCropForTest(std::array<int, 4>& b) const;
};

// Set by the fixture's SetUp and not cleared by TearDown, so the image's crop may only be called
// from a TEST_F of that fixture.
const ACROPFunctionTable* gTable = nullptr;

int Image::ACROPAutoCropForTest(std::array<int, 4>& b) const {
    // Padded rows: each read stays on its own line.
    return gTable->AutoCrop(pixels.data(), lineBytes, width, height, &b[0], &b[1], &b[2], &b[3]);
}

class ACrop : public ::testing::Test {
protected:
    void SetUp() override {
        const CFUUIDBytes type = cf::Uuid::parse(kACROPPlugInTypeID)->cfBytes();
        factory_ = PelvaScannerACrop(nullptr, &type);
        ASSERT_TRUE(factory_);
        // Factory and object are both pointers to a pointer to their function table, hence the
        // double indirection here and below.
        ASSERT_EQ((**static_cast<PlugInFactoryTable**>(factory_))
                      .QueryInterface(factory_, cf::Uuid::parse(kACROPInterfaceID)->cfBytes(), &object_),
                  S_OK);
        gTable = *static_cast<ACROPFunctionTable**>(object_);
    }
    void TearDown() override {
        // The object goes before the factory it came from. Its Release takes the address of the
        // handle, the factory's takes the factory pointer itself.
        gTable->common.Release(&object_);
        (**static_cast<PlugInFactoryTable**>(factory_)).Release(factory_);
    }
    void* factory_ = nullptr;
    void* object_ = nullptr;
};

using Box = std::array<int, 4>;

TEST_F(ACrop, FramesNarrowToTheContent) {
    Image square(100, 100);
    square.fill(40, 40, 59, 59, 0);
    EXPECT_EQ(square.crop({0, 0, 99, 99}), (Box{40, 40, 59, 59}));

    Image speck(100, 100);
    speck.fill(10, 10, 10, 10, 0);
    EXPECT_EQ(speck.crop({0, 0, 99, 99}), (Box{0, 0, 98, 98})) << "a lone pixel is no content";
    // With real content present the speck at (10, 10) still does not widen the frame.
    speck.fill(40, 40, 59, 59, 0);
    EXPECT_EQ(speck.crop({0, 0, 99, 99}), (Box{40, 40, 59, 59}));

    // Too small, negative or past the image: the whole image is searched instead.
    for (const Box& b :
         {Box{10, 10, 14, 90}, Box{10, 10, 90, 13}, Box{-1, 0, 99, 99}, Box{0, 0, 100, 99}, Box{0, 0, 99, 5000}}) {
        // The first two boxes miss the square at 40 to 59 wholly or in part, so this frame can
        // only come from a search of the whole image.
        EXPECT_EQ(square.crop(b), (Box{40, 40, 59, 59})) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
    }

    Image uniform(60, 50, 128);
    EXPECT_EQ(uniform.crop({5, 5, 50, 40}), (Box{5, 5, 49, 39})) << "nothing found: right and bottom lowered";
    EXPECT_EQ(uniform.crop({0, 0, 1, 1}), (Box{0, 0, 59, 49})) << "a replaced box is not lowered";

    int code = 0;
    std::array<int, 4> b{0, 0, 9, 9};
    // The same b goes on to the next crop, whose 8, 8 also shows that the refused call left it at
    // 9, 9.
    EXPECT_EQ(gTable->AutoCrop(nullptr, 30, 10, 10, &b[0], &b[1], &b[2], &b[3]), -1);
    EXPECT_EQ(Image(10, 10).crop(b, &code), (Box{0, 0, 8, 8}));
    // Finding no content is not an error.
    EXPECT_EQ(code, 0);
    Image shortRows(10, 10);
    // Ten RGB pixels need 30 bytes, so a line of 20 is refused.
    EXPECT_EQ(gTable->AutoCrop(shortRows.pixels.data(), 20, 10, 10, &b[0], &b[1], &b[2], &b[3]), -1);
}

TEST_F(ACrop, NarrowedSidesLeaveTheRestWhenTooThin) {
    // A 2-pixel-wide bar: after left and right, the box is too narrow to measure top and bottom.
    Image bar(50, 50);
    bar.fill(20, 10, 22, 40, 0);
    const Box b = bar.crop({0, 0, 49, 49});
    EXPECT_EQ(b[0], 20);
    EXPECT_EQ(b[1], 10);
    // The right side is only bounded, at most 23 with left at 20, and the bottom is not checked.
    EXPECT_LE(b[2] - b[0], 3);
}

TEST(ACropHelpers, ColoursAndNeighbours) {
    Image img(10, 10);
    img.fill(0, 0, 9, 1, 0);  // the top two rows black
    // Start values that differ from every expected average, so an entry that was not written would
    // show.
    std::uint8_t colour[3] = {1, 2, 3};
    // Side 0 is the top edge and side 1 the bottom one: they come out black and white, while a
    // column would mix both.
    EXPECT_EQ(FindBorderColor(img.pixels.data(), img.lineBytes, 0, colour, 0, 0, 9, 9), 0);
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(FindBorderColor(img.pixels.data(), img.lineBytes, 1, colour, 0, 0, 9, 9), 0);
    EXPECT_EQ(colour[1], 255);
    EXPECT_EQ(FindBorderColor(img.pixels.data(), img.lineBytes, 3, colour, 0, 0, 9, 9), 0);
    // Side 3 runs along a column: 2 black and 8 white pixels average to 2040 / 10 = 204.
    EXPECT_EQ(colour[2], 255 * 8 / 10);
    // A box from column 0 to 2 is too narrow to measure.
    EXPECT_EQ(FindBorderColor(img.pixels.data(), img.lineBytes, 2, colour, 0, 0, 2, 9), -1);

    const std::uint8_t white[3] = {255, 255, 255}, grey[3] = {160, 255, 255}, dark[3] = {159, 255, 255};
    // A difference of 95 in one channel is still near; 96 is not, even with the other two equal.
    EXPECT_TRUE(IsNearColor(white, grey));
    EXPECT_FALSE(IsNearColor(white, dark));
    // (1, 1) has row 0's three neighbours black, but row 0 does not count; (1, 2) sees row 1.
    EXPECT_EQ(NumberofNonBorderNeighbors(img.pixels.data(), img.lineBytes, 10, 10, white, 1, 1), 1);
    // Column 0 is left out like row 0: of the black pixels (0, 1), (1, 1) and (2, 1) the last two
    // count. For (1, 1) only (2, 1) remains, as the pixel itself is not counted.
    EXPECT_EQ(NumberofNonBorderNeighbors(img.pixels.data(), img.lineBytes, 10, 10, white, 1, 2), 2);
}

TEST(ACropBundle, ConformsAndExportsTheHelpers) {
    const std::string bundle = (std::string(QL_BUNDLE_DIR) + "/acrop_filter.plugin");
    plugin_conformance::Check(bundle, {{std::string(kACROPInterfaceID), kACROPFunctionTableSlots}});
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call.
    void* image = dlopen((bundle + "/Contents/Linux/acrop_filter.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(image) << dlerror();
    // Looked up by plain name, so the helpers must keep C linkage.
    for (const char* name : {"FindBorderColor", "NumberofNonBorderNeighbors", "IsNearColor", kACROPFactoryFunctionName})
        EXPECT_TRUE(dlsym(image, name)) << name;
    dlclose(image);
}

}  // namespace
