/*
 * Builds parameter blocks from source dictionaries, runs them through the reader and the writer,
 * and checks the result code, the record and the block's bytes. Values are changed in the
 * dictionary, so they pass through the encoder, while damage to the frame is patched into the
 * finished bytes at fixed offsets. The reader's helper wraps a byte vector in a block reference
 * that borrows the bytes. In these tests 215 stands for a size field that disagrees with the
 * length, and 216 for the other refusals. The writer tests reuse one record and one block from
 * step to step, so their order matters.
 */
#include "filters/book_shadow/ruze_parameter.h"

#include <gtest/gtest.h>

#include <functional>

#include "filters/book_shadow/testing/ruze_testing.h"

using namespace ruze_testing;

namespace {

// The local record has no initial values and relies on RuZE_GetParameter clearing it. It is copied
// to out even when the result is not 0, so a caller has to look at the result first.
std::int32_t read(std::vector<std::uint8_t>& block, tagRUZE_PARAMETER* out = nullptr) {
    tagRUZE_PARAMETER p;
    IPPBlockRef ref{block.data(), block.size()};
    const std::int32_t r = RuZE_GetParameter(&p, &ref);
    if (out) *out = p;
    return r;
}

// The block cut (or grown) to `n` bytes with its size field and trailer moved along.
std::vector<std::uint8_t> resized(std::vector<std::uint8_t> b, std::size_t n) {
    // The trailer is saved before the resize, which may cut it off or leave it in the middle of a
    // longer block. Both the old and the new length must be at least 16.
    std::vector<std::uint8_t> trailer(b.end() - 16, b.end());
    b.resize(n);
    std::copy(trailer.begin(), trailer.end(), b.end() - 16);
    // The size field has to agree with the new length, or the reader would answer 215 and the row
    // would say nothing about whether the value area fits.
    Set32i(b.data() + 12, static_cast<std::uint32_t>(n));
    return b;
}

}  // namespace

TEST(RuZEParameter, ReadsEitherGeneration) {
    for (int generation : {0, 1}) {
        SCOPED_TRACE(generation);
        std::vector<std::uint8_t> block = parameterBlock(parameterSource(generation));
        tagRUZE_PARAMETER p;
        ASSERT_EQ(read(block, &p), 0);
        EXPECT_EQ(p.apiVersion, 2u);
        EXPECT_EQ(p.generation, static_cast<std::uint32_t>(generation));
        EXPECT_EQ(p.resolution, 75u);
        EXPECT_DOUBLE_EQ(p.markThreshold, 1.5);
        // This is the last element of the array, so a reader that stopped one slot early would
        // show up here.
        EXPECT_EQ(p.stepLimits[19], 3u);
        EXPECT_DOUBLE_EQ(p.secondStripPosition, generation == 1 ? 0.75 : 0.0) << "long form only in generation 1";
        EXPECT_EQ(p.lightArea[2], generation == 1 ? 50u : 0u);
    }
}

TEST(RuZEParameter, FieldRanges) {
    struct Row {
        const char* name;
        std::function<void(cf::Dictionary&)> change;
        std::int32_t expected;
    };
    // The returned closure runs long after set has returned, so it holds its key and value by
    // copy.
    auto set = [](const char* key, cf::Value v) { return [=](cf::Dictionary& d) { d.set(key, v); }; };
    auto step = [](std::size_t i, int v) { return [=](cf::Dictionary& d) { d.get("stepLimits").array().set(i, v); }; };
    // The limits are tested from both sides, as with 49 and 50. The ratio rows show that bounds
    // differ by field: 100/100 is refused for stripThickness but accepted for stripMargin. A
    // numerator of 0 is a valid ratio, a denominator of 0 is not.
    const Row rows[] = {
        {"resolution 49", set("resolution", 49), 216},
        {"resolution 50", set("resolution", 50), 0},
        {"resolution 200", set("resolution", 200), 0},
        {"resolution 201", set("resolution", 201), 216},
        {"stepLimits[2] 0", step(2, 0), 216},
        {"stepLimits[2] 1", step(2, 1), 0},
        {"stepLimits[2] 8", step(2, 8), 0},
        {"stepLimits[2] 9", step(2, 9), 216},
        {"passes 9", step(11, 9), 216},
        {"stripThickness 1.0", set("stripThickness", "100/100"), 216},
        {"stripMargin 1.0", set("stripMargin", "100/100"), 0},
        {"secondStripPosition 0/100", set("secondStripPosition", "0/100"), 0},
        {"secondStripPosition 5/0", set("secondStripPosition", "5/0"), 216},
        {"gutterSlantHigh large", set("gutterSlantHigh", "900/1"), 0},
        {"apiVersion 1", set("apiVersion", 1), 216},
        {"lightArea[3] 11", [](cf::Dictionary& d) { d.get("lightArea").array().set(3, 11); }, 216},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cf::Dictionary d = parameterSource(1).deepCopy();
        r.change(d);
        std::vector<std::uint8_t> block = parameterBlock(d);
        // An empty block has to stop the row here, because reading it could give 216 as well and
        // let a refusal row pass without its field being looked at.
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(read(block), r.expected);
    }
    // A generation-0 block does not look at the long-form fields at all.
    cf::Dictionary g0 = parameterSource(0).deepCopy();
    std::vector<std::uint8_t> block = parameterBlock(g0);
    // These two words make one ratio of 100/100 in the long area. The reader takes a generation-0
    // record from the short area at 48, so the patch must not change the result.
    Set32i(block.data() + 320 + 344, 100);
    Set32i(block.data() + 320 + 348, 100);
    EXPECT_EQ(read(block), 0);
}

TEST(RuZEParameter, FrameAndLength) {
    const std::vector<std::uint8_t> good = parameterBlock(parameterSource(1));
    struct Row {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
        std::int32_t expected;
    };
    // Gives back a maker, not a block, so the damage is done when the row runs and starts from a
    // fresh copy of the good block.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        return [=] {
            std::vector<std::uint8_t> b = good;
            Set32i(b.data() + at, v);
            return b;
        };
    };
    // The lengths follow from area start, area size and trailer: 320 + 504 + 16 = 840 and 48 + 264
    // + 16 = 328. One byte less lays the trailer over the area's last byte, which gives 216
    // although the size field is right. Offset 320 + 52 is the denominator of mergeRatio.
    const Row rows[] = {
        {"generation 2 and a wrong tag",
         [&] {
             std::vector<std::uint8_t> b = good;
             Set32i(b.data() + 20, 2);
             b[0] = 'X';
             return b;
         },
         216},
        {"version", patched(8, 0x30002), 216},
        {"size field", patched(12, static_cast<std::uint32_t>(good.size() + 1)), 215},
        {"trailer tag", patched(good.size() - 16, 0), 216},
        {"end mark", patched(good.size() - 4, 0), 216},
        {"zero denominator", patched(320 + 52, 0), 216},
        {"generation 1 at 840 bytes", [&] { return resized(good, 840); }, 0},
        {"generation 1 at 839 bytes", [&] { return resized(good, 839); }, 216},
        {"generation 0 at 328 bytes", [&] { return resized(parameterBlock(parameterSource(0)), 328); }, 0},
        {"generation 0 at 327 bytes", [&] { return resized(parameterBlock(parameterSource(0)), 327); }, 216},
        {"header only", [&] { return std::vector<std::uint8_t>(good.begin(), good.begin() + 24); }, 216},
        {"nothing", [] { return std::vector<std::uint8_t>(3); }, 216},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint8_t> b = r.make();
        EXPECT_EQ(read(b), r.expected);
    }
}

TEST(RuZEParameter, WriterLayoutsAndRefusals) {
    std::vector<std::uint8_t> block = parameterBlock(parameterSource(1));
    tagRUZE_PARAMETER p;
    ASSERT_EQ(read(block, &p), 0);
    IPPBlockRef ref{block.data(), block.size()};

    // The writer keeps the denominator found in the block and cuts the numerator: 0.335 × 100 =
    // 33.5 becomes 33, which reads back as 0.33. A written ratio is therefore no finer than the
    // block's denominator.
    p.mergeRatio = 0.335;
    p.resolution = 150;
    ASSERT_EQ(RuZE_SetParameter(&p, &ref, 0), 0);
    EXPECT_EQ(Get32i(block.data() + 320 + 48), 33u) << "integer part of 33.5";
    EXPECT_EQ(Get32i(block.data() + 320 + 52), 100u) << "the denominator stays";
    tagRUZE_PARAMETER back;
    ASSERT_EQ(read(block, &back), 0);
    EXPECT_EQ(back.resolution, 150u);
    EXPECT_DOUBLE_EQ(back.mergeRatio, 0.33);

    // Layout 1 writes the spare area, layout 2 the short form; the generation's area is untouched.
    const std::vector<std::uint8_t> before = block;
    p.resolution = 100;
    ASSERT_EQ(RuZE_SetParameter(&p, &ref, 1), 0);
    EXPECT_EQ(Get32i(block.data() + 1136), 100u);
    // 0.75 arrives as 75, which matches a denominator of 100 in the spare area.
    EXPECT_EQ(Get32i(block.data() + 1136 + 360), 75u) << "secondStripPosition of the long form";
    ASSERT_EQ(RuZE_SetParameter(&p, &ref, 2), 0);
    EXPECT_EQ(Get32i(block.data() + 48), 100u);
    EXPECT_EQ(Get32i(block.data() + 48 + 264), 0u) << "the short form ends at 264";
    EXPECT_TRUE(std::equal(before.begin() + 320, before.begin() + 824, block.begin() + 320));

    // A record out of range is refused and nothing is written.
    const std::vector<std::uint8_t> kept = block;
    p.centreWeight = 5;
    EXPECT_EQ(RuZE_SetParameter(&p, &ref, 0), 216);
    EXPECT_EQ(block, kept);
    // The record is used again below. Left at 5 it would be refused for its range, and the 216 for
    // the short block would prove nothing about length.
    p.centreWeight = 2;

    // A block too short for the area asked for is not written past its trailer.
    std::vector<std::uint8_t> shortBlock = resized(parameterBlock(parameterSource(1)), 840);
    // Layout 1 needs 1136 + 504 + 16 = 1656 bytes and cannot fit in 840. Layout 0 ends at byte
    // 824, exactly where the trailer begins, so it is still accepted.
    IPPBlockRef shortRef{shortBlock.data(), shortBlock.size()};
    const std::vector<std::uint8_t> shortKept = shortBlock;
    EXPECT_EQ(RuZE_SetParameter(&p, &shortRef, 1), 216);
    EXPECT_EQ(shortBlock, shortKept);
    EXPECT_EQ(RuZE_SetParameter(&p, &shortRef, 0), 0);

    std::vector<std::uint8_t> badSize = kept;
    Set32i(badSize.data() + 12, 9);
    IPPBlockRef badRef{badSize.data(), badSize.size()};
    EXPECT_EQ(RuZE_SetParameter(&p, &badRef, 0), 215);
}

TEST(RuZEParameter, SourceFormRoundTrips) {
    for (int generation : {0, 1}) {
        const std::vector<std::uint8_t> block = parameterBlock(parameterSource(generation));
        cf::Dictionary back;
        ASSERT_TRUE(ruze::decodeParameterBlock(block.data(), block.size(), back));
        // The comparison is made on the encoded bytes, so a field lost by the decoder shows up as
        // a failed or different encoding.
        EXPECT_EQ(parameterBlock(back), block);
    }
    std::vector<std::uint8_t> block;
    std::string error;
    cf::Dictionary missing = parameterSource(1).deepCopy();
    missing.remove("edgeMaxSlant");
    EXPECT_FALSE(ruze::encodeParameterBlock(missing, block, error));
    EXPECT_EQ(error, "missing edgeMaxSlant");
    cf::Dictionary badRatio = parameterSource(1).deepCopy();
    // A ratio has to be a text with numerator and denominator, so a decimal text is refused.
    badRatio.set("mergeRatio", "0.5");
    EXPECT_FALSE(ruze::encodeParameterBlock(badRatio, block, error));
}
