// The conversion against LittleCMS on the same lattice: every 8-bit input within one level, and
// 16-bit inputs within 256 (the conversion's fractions are 1/1024 of a 4096-wide cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "filters/crop_geometry/fsh_table/fsh_table.h"
#include "filters/crop_geometry/fsh_table/testing/lcms_lattice.h"

namespace {

// Fills 17 nodes per axis, three components each, from the low 16 bits of the generator. The fixed
// seed gives every run the same lattice, so a failure can be repeated.
std::vector<std::uint16_t> randomLattice(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint16_t> l(17 * 17 * 17 * 3);
    for (auto& v : l) v = static_cast<std::uint16_t>(random());
    return l;
}

TEST(FSHAgainstLittleCMS, EveryEightBitInputWithinOneLevel) {
    const auto lattice16 = randomLattice(21);
    std::vector<std::uint8_t> lattice8(lattice16.size());
    // Rounds to the nearest byte: 128 gives 0, 129 gives 1 and 65535 gives 255, which undoes the
    // multiplication by 257 below.
    for (std::size_t i = 0; i < lattice16.size(); ++i)
        lattice8[i] = static_cast<std::uint8_t>((lattice16[i] + 128) / 257);
    // LittleCMS on the lattice in bytes, so that both start from the same node values.
    std::vector<std::uint16_t> narrowed(lattice8.begin(), lattice8.end());
    for (auto& v : narrowed) v = static_cast<std::uint16_t>(v * 257);
    // The flag keeps LittleCMS from replacing the lattice with an optimised form of its own, so
    // the comparison is with interpolation on these very nodes.
    cmsHTRANSFORM t = fsh_testing::lcmsTransform(narrowed, TYPE_RGB_8, TYPE_RGB_8, cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(t);
    void* work = nullptr;
    const FSHParam p{0xF100, 8, 3, 17, 17, 17, nullptr, nullptr, nullptr};
    ASSERT_EQ(FSHAlloc(&work, &p), 0);
    std::vector<std::uint8_t> in(256 * 256 * 3), ours(in.size()), theirs(in.size());
    int worst = 0;
    // One pass holds red fixed and counts green and blue through i, so i = 0x1234 gives green 0x12
    // and blue 0x34. The 256 passes cover all 2^24 inputs with buffers of only 65536 pixels.
    for (std::uint32_t r = 0; r < 256; ++r) {
        for (std::uint32_t i = 0; i < 256 * 256; ++i) {
            in[3 * i] = static_cast<std::uint8_t>(r);
            in[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
            in[3 * i + 2] = static_cast<std::uint8_t>(i);
        }
        ASSERT_EQ(FSHExec(&work, in.data(), ours.data(), lattice8.data(), 256 * 256, 3, 3), 0);
        cmsDoTransform(t, in.data(), theirs.data(), 256 * 256);
        for (std::size_t k = 0; k < in.size(); ++k) worst = std::max(worst, std::abs(int(ours[k]) - int(theirs[k])));
    }
    EXPECT_LE(worst, 1);
    FSHFree(&work);
    cmsDeleteTransform(t);
}

TEST(FSHAgainstLittleCMS, SixteenBitInputsWithin256) {
    const auto lattice = randomLattice(22);
    cmsHTRANSFORM t = fsh_testing::lcmsTransform(lattice, TYPE_RGB_16, TYPE_RGB_16, cmsFLAGS_NOOPTIMIZE, 16);
    ASSERT_TRUE(t);
    void* work = nullptr;
    const FSHParam p{0xF101, 16, 3, 17, 17, 17, nullptr, nullptr, nullptr};
    ASSERT_EQ(FSHAlloc(&work, &p), 0);
    std::mt19937 random(5);
    constexpr std::size_t kPixels = 1 << 20;
    std::vector<std::uint16_t> in(kPixels * 3), ours(in.size()), theirs(in.size());
    for (auto& v : in) v = static_cast<std::uint16_t>(random());
    ASSERT_EQ(FSHExec(&work, in.data(), ours.data(), lattice.data(), kPixels, 3, 3), 0);
    cmsDoTransform(t, in.data(), theirs.data(), kPixels);
    int worst = 0;
    for (std::size_t k = 0; k < in.size(); ++k) worst = std::max(worst, std::abs(int(ours[k]) - int(theirs[k])));
    // A truncated fraction moves the result by less than 65535 / 1024, about 64, on each axis, so
    // by less than 192 over three; the rest of the limit leaves room for other rounding.
    EXPECT_LE(worst, 256);
    FSHFree(&work);
    cmsDeleteTransform(t);
}

}  // namespace
