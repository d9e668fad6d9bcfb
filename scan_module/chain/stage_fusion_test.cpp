// Each fusion against the stages it replaces, called directly on random lines: the outputs must be
// bit-identical.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "scan_module/chain/stage_filters.h"

namespace {

constexpr std::int32_t kWidth = 997;  // not a multiple of anything the kernels might step by

// One generator serves the whole process with a fixed seed, so a full run repeats exactly. A test
// run alone, or in another order, draws different data, because each draw advances the shared
// state.
std::mt19937& rng() {
    static std::mt19937 r(20240601);
    return r;
}

SmBlock randomTables16() {
    SmBlock b = SmAllocate(kTone16BlockBytes);
    auto* t = reinterpret_cast<std::uint16_t*>(b.get());
    for (std::size_t i = 0; i < 3 * 65536; ++i) t[i] = static_cast<std::uint16_t>(rng()());
    return b;
}

// A block whose three tables are equal (it runs as one table).
SmBlock oneTable16() {
    SmBlock b = randomTables16();
    // One table is 65536 entries of 2 bytes, 131072 bytes, so these copies fill the second and
    // third tables from the first.
    std::memcpy(b.get() + 131072, b.get(), 131072);
    std::memcpy(b.get() + 262144, b.get(), 131072);
    return b;
}

// For a count of 1 the block still has three tables, all equal, so it can be handed over with a
// capacity of either 1 or 3.
SmBlock tables(std::int32_t count) { return count == 3 ? randomTables16() : oneTable16(); }

// Line storage large enough for the 16-bit form of kWidth RGB pixels.
struct Line {
    // 997 × 3 + 8 is 2999 elements, or 5998 bytes. An 8-bit line fills at most the first 2991
    // bytes and leaves the rest for degamma, which widens the line in place.
    std::vector<std::uint16_t> storage = std::vector<std::uint16_t>(kWidth * 3 + 8);
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(storage.data()); }
    // Here n counts bytes, while in random16 it counts 16-bit samples.
    void random8(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) bytes()[i] = static_cast<std::uint8_t>(rng()());
    }
    void random16(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) storage[i] = static_cast<std::uint16_t>(rng()());
    }
};

// n is a byte count, so a caller comparing 16-bit lines has to pass twice the number of samples.
bool sameBytes(Line& a, Line& b, std::size_t n) { return std::memcmp(a.bytes(), b.bytes(), n) == 0; }

TEST(Fusion, DegammaTone16And16To8BecomeTone8) {
    // 1.0 makes a degamma without a table and 2.2 one with a table, so both ways of forming the
    // tone index are compared.
    for (double gamma : {1.0, 2.2}) {
        for (std::int32_t samples : {1, 3}) {
            for (std::int32_t count : {1, 3}) {
                std::unique_ptr<SMGammaWork> degamma;
                std::unique_ptr<SMTone16Work> tone;
                std::unique_ptr<SMConv16to8Work> conv;
                ASSERT_EQ(degamma_initialize(degamma, kWidth, 1, samples, gamma), 0);
                ASSERT_EQ(tone_16_initialize(tone, tables(count), kWidth, 1, samples, count), 0);
                ASSERT_EQ(conv16to8_initialize(conv, kWidth, 1, samples), 0);
                std::unique_ptr<SMTone8Work> fused;
                ASSERT_EQ(ChangeTone8bit(fused, tone.get(), degamma.get()), 0);

                // The same stage objects run several lines, so state carried over from one line to
                // the next would show as a difference.
                for (int round = 0; round < 4; ++round) {
                    Line a, b;
                    a.random8(kWidth * samples);
                    // The stages overwrite their line, so the input is copied before the first of
                    // them runs.
                    std::memcpy(b.bytes(), a.bytes(), kWidth * samples);
                    // The order is fixed by the sample size: degamma widens to 16 bits, the tone
                    // works on 16 bits, and the conversion narrows to 8 again.
                    degamma_set_and_get_line(degamma.get(), a.bytes());
                    tone_16_set_and_get_line(tone.get(), a.bytes());
                    conv16to8_set_and_get_line(conv.get(), a.bytes());
                    tone_8_set_and_get_line(fused.get(), b.bytes());
                    ASSERT_TRUE(sameBytes(a, b, kWidth * samples)) << gamma << " " << samples << " " << count;
                }
            }
        }
    }
}

TEST(Fusion, DegammaGrayTone16And16To8BecomeTone8Gray) {
    std::unique_ptr<SMGammaWork> degamma;
    std::unique_ptr<SMRgbToGrayWork> gray;
    std::unique_ptr<SMTone16Work> tone;
    std::unique_ptr<SMConv16to8Work> conv;
    ASSERT_EQ(degamma_initialize(degamma, kWidth, 1, 3, 1.0), 0);
    // The second argument selects the green-only gray: 0 here, and 1 below where the fusion has to
    // refuse.
    ASSERT_EQ(rgbToGray_initialize(gray, 0, kWidth, 1, 16, 1), 0);
    // The tone and the conversion take one sample per pixel, since they run after the gray stage.
    ASSERT_EQ(tone_16_initialize(tone, oneTable16(), kWidth, 1, 1, 1), 0);
    ASSERT_EQ(conv16to8_initialize(conv, kWidth, 1, 1), 0);
    std::unique_ptr<SMTone8Work> fused;
    ASSERT_EQ(ChangeTone8bitGRAY(fused, tone.get(), degamma.get(), gray.get()), 0);
    for (int round = 0; round < 4; ++round) {
        Line a, b;
        a.random8(kWidth * 3);
        std::memcpy(b.bytes(), a.bytes(), kWidth * 3);
        degamma_set_and_get_line(degamma.get(), a.bytes());
        rgbToGray_set_and_get_line(gray.get(), a.bytes());
        tone_16_set_and_get_line(tone.get(), a.bytes());
        conv16to8_set_and_get_line(conv.get(), a.bytes());
        tone_8_gray_set_and_get_line(fused.get(), b.bytes());
        // Three input bytes per pixel shrink to one, so only the first kWidth bytes are output.
        // What lies behind them is left over from the stages and may differ.
        ASSERT_TRUE(sameBytes(a, b, kWidth));
    }

    // It does not apply to a degamma with a table or a green-only gray.
    std::unique_ptr<SMGammaWork> tabled;
    ASSERT_EQ(degamma_initialize(tabled, kWidth, 1, 3, 2.2), 0);
    EXPECT_EQ(ChangeTone8bitGRAY(fused, tone.get(), tabled.get(), gray.get()), -1);
    // The slot still held the table built above, so this checks that a refusal also clears an
    // earlier result.
    EXPECT_FALSE(fused);
    std::unique_ptr<SMRgbToGrayWork> green;
    ASSERT_EQ(rgbToGray_initialize(green, 1, kWidth, 1, 16, 1), 0);
    // The degamma here has no table, so the refusal can come only from the green-only gray.
    EXPECT_EQ(ChangeTone8bitGRAY(fused, tone.get(), degamma.get(), green.get()), -1);
}

TEST(Fusion, ToneOrUserToneAnd16To8BecomeOneLookup) {
    for (bool user : {false, true}) {
        for (std::int32_t samples : {1, 3}) {
            for (std::int32_t count : {1, 3}) {
                std::unique_ptr<SMTone16Work> tone;
                std::unique_ptr<SMConv16to8Work> conv;
                std::unique_ptr<SMTone8Work> fused;
                // Both kinds of tone live in an SMTone16Work, which is why the same line function
                // can run either of them below.
                if (user) {
                    ASSERT_EQ(user_gamma_initialize(tone, tables(count), kWidth, 1, samples, count), 0);
                    ASSERT_EQ(Mix_UserGamma_C16To8(fused, tone.get()), 0);
                } else {
                    ASSERT_EQ(tone_16_initialize(tone, tables(count), kWidth, 1, samples, count), 0);
                    ASSERT_EQ(Mix_TONE_C16To8(fused, tone.get()), 0);
                }
                ASSERT_EQ(conv16to8_initialize(conv, kWidth, 1, samples), 0);
                Line a, b;
                a.random16(kWidth * samples);
                std::memcpy(b.bytes(), a.bytes(), kWidth * samples * 2);
                tone_16_set_and_get_line(tone.get(), a.bytes());
                conv16to8_set_and_get_line(conv.get(), a.bytes());
                if (user) {
                    user_gamma_8_set_and_get_line(fused.get(), b.bytes());
                } else {
                    tone_16_8_set_and_get_line(fused.get(), b.bytes());
                }
                // The input was 16-bit but the output is 8-bit, so the compared length is half of
                // the copied one.
                ASSERT_TRUE(sameBytes(a, b, kWidth * samples)) << user << " " << samples << " " << count;
            }
        }
    }
}

TEST(Fusion, UserToneComposedIntoTheToneTable) {
    // The cases cover each path of MixUserGammaToSTAD: three tables with a user tone of three or
    // one, one table with one, and one table growing to three, first inside its own block and then
    // by moving to a larger one.
    const struct {
        std::int32_t toneCount, toneCapacity, userCount;
    } cases[] = {{3, 3, 3}, {3, 3, 1}, {1, 1, 1}, {1, 3, 3}, {1, 1, 3}};
    for (const auto& c : cases) {
        for (std::int32_t samples : {1, 3}) {
            std::unique_ptr<SMTone16Work> tone, reference, user;
            // A count-1 block of capacity 1 is the tone given as a single table.
            SmBlock block = tables(c.toneCount);
            // Initialization takes over the block and the fusion rewrites it in place, so the
            // reference needs a copy of its own to keep the original tone.
            SmBlock copy = SmAllocate(kTone16BlockBytes);
            std::memcpy(copy.get(), block.get(), kTone16BlockBytes);
            ASSERT_EQ(tone_16_initialize(tone, std::move(block), kWidth, 1, samples, c.toneCapacity), 0);
            ASSERT_EQ(tone_16_initialize(reference, std::move(copy), kWidth, 1, samples, c.toneCapacity), 0);
            ASSERT_EQ(user_gamma_initialize(user, tables(c.userCount), kWidth, 1, samples, c.userCount), 0);
            // Equal tables given with a capacity of 3 must have been recognised as one. Otherwise
            // the case would run another branch than the one it is listed for.
            ASSERT_EQ(tone->count, c.toneCount);
            ASSERT_EQ(MixUserGammaToSTAD(tone.get(), user.get()), 0);

            Line a, b;
            a.random16(kWidth * samples);
            std::memcpy(b.bytes(), a.bytes(), kWidth * samples * 2);
            // Tone first, then user tone: composing them the other way round would give different
            // values.
            tone_16_set_and_get_line(reference.get(), a.bytes());
            user_gamma_set_and_get_line(user.get(), a.bytes());
            tone_16_set_and_get_line(tone.get(), b.bytes());
            ASSERT_TRUE(sameBytes(a, b, kWidth * samples * 2))
                << c.toneCount << "/" << c.toneCapacity << "/" << c.userCount << " samples " << samples;
        }
    }
}

// The threshold moved before a dropped degamma: v > T' for the 8-bit input stands for
// (degamma(v) >> 8) > T. With a degamma of 1.0 (no table) the two agree for every value.
TEST(Fusion, BlackAndWhiteThresholdMovesBeforeTheDegamma) {
    // Covers both ends of the 8-bit range, their neighbours and the middle. At gamma 1.0 the
    // threshold maps to itself: 200 becomes 51400, and 51400 >> 8 is 200 again.
    for (std::int32_t t : {0, 1, 127, 128, 200, 254, 255}) {
        std::unique_ptr<SMGammaWork> degamma;
        std::unique_ptr<SMConv16to8Work> conv;
        std::unique_ptr<SMBlackWhiteWork> bw, moved;
        // A width of 256 lets a single line hold every 8-bit value once.
        ASSERT_EQ(degamma_initialize(degamma, 256, 1, 1, 1.0), 0);
        ASSERT_EQ(conv16to8_initialize(conv, 256, 1, 1), 0);
        ASSERT_EQ(blackwhite_initialize(bw, 256, 1, 1, t, 0, 8), 0);
        ASSERT_EQ(blackwhite_initialize(moved, 256, 1, 1, t, 0, 8), 0);
        ASSERT_EQ(UpdateBlackAndWhite(moved.get(), degamma.get()), 0);
        Line a, b;
        for (int v = 0; v < 256; ++v) a.bytes()[v] = b.bytes()[v] = static_cast<std::uint8_t>(v);
        degamma_set_and_get_line(degamma.get(), a.bytes());
        conv16to8_set_and_get_line(conv.get(), a.bytes());
        blackwhite_set_and_get_line(bw.get(), a.bytes());
        blackwhite_set_and_get_line(moved.get(), b.bytes());
        ASSERT_TRUE(sameBytes(a, b, 256)) << "T " << t;
    }

    // With a degamma table the threshold is ((T / 255)^(1 / gamma) × 65535) >> 8.
    std::unique_ptr<SMGammaWork> degamma;
    // One pixel is enough, since no line is run here and only the moved threshold is read.
    ASSERT_EQ(degamma_initialize(degamma, 1, 1, 1, 2.2), 0);
    std::unique_ptr<SMBlackWhiteWork> moved;
    ASSERT_EQ(blackwhite_initialize(moved, 1, 1, 1, 128, 0, 8), 0);
    ASSERT_EQ(UpdateBlackAndWhite(moved.get(), degamma.get()), 0);
    // This pins the formula itself, not equal output: no pixels are compared for a degamma that
    // has a table.
    EXPECT_EQ(moved->threshold, static_cast<std::int32_t>(std::pow(128.0 / 255.0, 1.0 / 2.2) * 65535.0) >> 8);
}

}  // namespace
