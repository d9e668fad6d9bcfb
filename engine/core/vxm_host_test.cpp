// The host image object: depth conversions both ways, its runs and their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/vxm_host.h"

namespace vxm {
namespace {

// Holds a handle whose context lives as long as the object. The handle's own initializer runs
// before the constructor body, so VXMCreate is given a handle with a null context and its result
// goes into that same handle.
struct Engine {
    Engine() { handle.context = VXMCreate(&handle); }
    ~Engine() { VXMDestroy(handle.context); }
    void MarkAdobeRGB() {
        VXMSetExifVersion(&handle, 221);
        VXMSetColorSpace(&handle, 65535);
        const VXMRational white[2] = {{313, 1000}, {329, 1000}};
        const VXMRational primaries[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
        VXMSetWhitePoint(&handle, white, 2);
        VXMSetPrimaryChromaticities(&handle, primaries, 6);
        VXMSetGamma(&handle, {22, 10});
        ASSERT_TRUE(VXMIsAdobeRGB(&handle));
    }
    VXMHandle handle{nullptr, 0};
};

TEST(VXMHostTest, EightBitRoundTrip) {
    // Two pixels; their fourth bytes, 9 and 4, differ from the fill of the output, so a run that
    // copied them would show.
    std::vector<uint8_t> in = {255, 0, 128, 9, 1, 2, 3, 4};
    VXMImagesRGBA8_0 source;
    source.Lend(in.data(), 2, 1);
    VXMImagesRAW8_8 host;
    HostFromRGBA8(source, host, false);
    // The depth change is a plain shift: 255 becomes 255 x 256 = 65280, not 65535, and 128 becomes
    // 32768.
    EXPECT_EQ(host.Row(0)[0], 65280);
    EXPECT_EQ(host.Row(0)[1], 0);
    EXPECT_EQ(host.Row(0)[2], 32768);

    Engine e;
    std::vector<uint8_t> out(8, 0xAA);
    VXMImagesRGBA8_0 destination;
    destination.Lend(out.data(), 2, 1);
    VXM vxm;
    ASSERT_TRUE(vxm.Process8(&e.handle, &source, &destination)) << vxm.errorCode;
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 128, 0xAA, 1, 2, 3, 0xAA})) << "the fourth byte is not written";
    EXPECT_EQ(vxm.pixels, nullptr) << "no view outlives the run";
}

// Every pixel of pictures of odd and even widths (around the eight-pixel steps of the shuffle
// kernels too), against the per-pixel rule both ways: v x 256 in, the high byte out, the fourth
// byte of the destination kept.
TEST(VXMHostTest, EightBitConversionsOverWholeLines) {
    for (int32_t width : {1, 2, 7, 8, 9, 15, 16, 17, 23, 64, 67}) {
        SCOPED_TRACE(width);
        constexpr int32_t kHeight = 3;
        std::vector<uint8_t> in(static_cast<size_t>(width) * 4 * kHeight);
        // The (i >> 3) term keeps the pattern from repeating every 256 bytes: bytes 256 apart
        // differ by 160, so a pixel fetched from the wrong place is unlikely to match.
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 97 + (i >> 3) * 13 + 5);
        VXMImagesRGBA8_0 source;
        source.Lend(in.data(), width, kHeight);
        VXMImagesRAW8_8 host;
        HostFromRGBA8(source, host, false);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(host.Row(y)[x * 3 + c], in[(static_cast<size_t>(y) * width + x) * 4 + c] << 8)
                        << x << "," << y << "," << c;

        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t i = 0; i < width * 3; ++i)
                host.Row(y)[i] = static_cast<uint16_t>(host.Row(y)[i] | ((y * 31 + i * 7) & 0xFF));
        std::vector<uint8_t> out(in.size());
        // Neighbouring bytes start out different, so a fourth byte moved from another pixel is
        // caught as well as one that was overwritten.
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(0xA0 + i);
        const std::vector<uint8_t> before = out;
        VXMImagesRGBA8_0 destination;
        destination.Lend(out.data(), width, kHeight);
        ConvertHostToRGBA8(host, destination);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? before[i] : in[i]) << i;
    }
}

// The 24-bit form the same way: bottom-up rows of B, G, R with padding that is never written.
TEST(VXMHostTest, TwentyFourBitConversionsOverWholeLines) {
    for (int32_t width : {1, 2, 7, 8, 9, 15, 16, 17, 23, 64, 67}) {
        SCOPED_TRACE(width);
        constexpr int32_t kHeight = 3;
        // Wider than the layout needs: width 7 takes 21 bytes, which the layout pads to 24, while
        // this pitch is 28. That leaves width bytes of padding on each line to watch.
        const int32_t pitch = width * 4;
        std::vector<uint8_t> in(static_cast<size_t>(pitch) * kHeight);
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 89 + (i >> 2) * 7 + 11);
        VXMImagesDIB8_0 source;
        source.Lend(in.data(), width, kHeight);
        source.bytesPerLine = -pitch;
        VXMImagesRAW8_8 host;
        HostFromDIB8(source, host, false);
        // Image line y is buffer line kHeight - 1 - y.
        const auto at = [&](int32_t x, int32_t y, int c) {
            // 2 - c turns channel order R, G, B into byte order B, G, R. At width 1 the pitch is
            // 4, so red of the top line is byte 2 x 4 + 0 + 2 = 10.
            return static_cast<size_t>(kHeight - 1 - y) * pitch + static_cast<size_t>(x) * 3 +
                   static_cast<size_t>(2 - c);
        };
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(host.Row(y)[x * 3 + c], in[at(x, y, c)] << 8) << x << "," << y << "," << c;

        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t i = 0; i < width * 3; ++i)
                host.Row(y)[i] = static_cast<uint16_t>(host.Row(y)[i] | ((y * 29 + i * 5) & 0xFF));
        std::vector<uint8_t> out(in.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(0x50 + i);
        const std::vector<uint8_t> before = out;
        VXMImagesDIB8_0 destination;
        destination.Lend(out.data(), width, kHeight);
        // The conversion calls Create on this picture, which returns early for a lent buffer of
        // sufficient size, so the wider pitch set here stays in force.
        destination.bytesPerLine = -pitch;
        ConvertHostToDIB8(host, destination);
        // Bytes from width x 3 to the end of each line are padding and must keep their fill; at
        // width 7 those are bytes 21 to 27 of every 28.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i % static_cast<size_t>(pitch) >= static_cast<size_t>(width) * 3 ? before[i] : in[i])
                << i;
    }
}

TEST(VXMHostTest, SixteenBitScaling) {
    struct Row {
        uint16_t in, host, back;
    };
    // Going in scales by 256/257 and coming back by 257/256. Multiples of 257 survive: 32896 = 128
    // x 257 gives 128 x 256 = 32768 and returns. 1 gives 0.996, which is cut to 0, so it is lost.
    const Row rows[] = {{65535, 65280, 65535}, {1, 0, 0}, {257, 256, 257}, {0, 0, 0}, {32896, 32768, 32896}};
    for (const Row& r : rows) {
        std::vector<uint16_t> pixel = {r.in, r.in, r.in};
        VXMImagesRAW8_8 source, host, back;
        source.Lend(pixel.data(), 1, 1);
        HostFromRAW16(source, host, false);
        EXPECT_EQ(host.Row(0)[0], r.host) << r.in;
        HostToRAW16(host, back);
        EXPECT_EQ(back.Row(0)[0], r.back) << r.in;
    }
    // Adobe RGB white is scaled once: it stays at the top of the 8.8 range (a second 256/257
    // would bring it to 65025); the conversion's matrix rows sum to 0.9995 and 0.9999, not 1.
    std::vector<uint16_t> white = {65535, 65535, 65535};
    VXMImagesRAW8_8 source, host;
    source.Lend(white.data(), 1, 1);
    HostFromRAW16(source, host, true);
    for (int c = 0; c < 3; ++c) {
        // A linear 0.9995 encodes to about 0.99978 on the sRGB curve, or about 65266 of 65280; the
        // bound leaves a few levels below that.
        EXPECT_GE(host.Row(0)[c], 65260) << c;
        EXPECT_LE(host.Row(0)[c], 65280) << c;
    }
    // The green row of ConvertAdobeRGBToSRGB sums to 1.0004, which would pass the top of the range
    // without a clamp.
    EXPECT_EQ(host.Row(0)[1], 65280) << "green clamps";
}

TEST(VXMHostTest, TwentyFourBitIsBottomUp) {
    // Two lines of 1 pixel, width x 4 bytes per line: the buffer's last line is image line 0.
    std::vector<uint8_t> buffer = {1, 2, 3, 0, 10, 20, 30, 0};
    VXMImagesDIB8_0 source;
    source.Lend(buffer.data(), 1, 2);
    source.bytesPerLine = -4;
    VXMImagesRAW8_8 host;
    HostFromDIB8(source, host, false);
    EXPECT_EQ(host.Row(0)[0], 30 << 8);  // R from B, G, R
    EXPECT_EQ(host.Row(0)[2], 10 << 8);
    EXPECT_EQ(host.Row(1)[0], 3 << 8);

    Engine e;
    std::vector<uint8_t> out(8, 0xEE);
    VXMImagesDIB8_0 destination;
    destination.Lend(out.data(), 1, 2);
    destination.bytesPerLine = -4;
    VXM vxm;
    ASSERT_TRUE(vxm.Process24(&e.handle, &source, &destination)) << vxm.errorCode;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 0xEE, 10, 20, 30, 0xEE}));
}

TEST(VXMHostTest, FailedRunsLeaveTheDestination) {
    std::vector<uint8_t> in(4 * 4, 7), out(4 * 4, 0x55);
    VXMImagesRGBA8_0 source, destination;
    source.Lend(in.data(), 2, 2);
    destination.Lend(out.data(), 2, 2);
    VXM vxm;
    Engine e;
    // The context is left in place, so the error already on the handle is what stops this run. The
    // run reports 3, not the handle's 9.
    e.handle.error = 9;
    EXPECT_FALSE(vxm.Process8(&e.handle, &source, &destination));
    EXPECT_EQ(vxm.errorCode, 3u);
    EXPECT_FALSE(vxm.Process8(&e.handle, nullptr, &destination));
    EXPECT_EQ(vxm.errorCode, 3u);
    // A fresh handle without an error, so that the null context alone accounts for the refusal.
    VXMHandle noContext{nullptr, 0};
    EXPECT_FALSE(vxm.Process8(&noContext, &source, &destination));
    EXPECT_EQ(vxm.errorCode, 3u) << "the pipeline needs a context";
    // Checked once after the three refused runs: had one of them written a byte, the 0x55 fill
    // would be broken.
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0x55));
}

TEST(VXMHostTest, ResetKeepsOrDropsTheCallback) {
    VXM vxm;
    ASSERT_TRUE(vxm.workImages);
    vxm.progress = [](int32_t, void*) { return true; };
    // A non-zero start value, so the 0 expected below can only come from the reset.
    vxm.errorCode = 7;
    // Has to run before Reset, which drops the callback that this step expects to find kept.
    ASSERT_TRUE(vxm.RunReset());
    EXPECT_NE(vxm.progress, nullptr);
    EXPECT_EQ(vxm.errorCode, 0u);
    ASSERT_TRUE(vxm.Reset());
    EXPECT_EQ(vxm.progress, nullptr);
}

}  // namespace
}  // namespace vxm
