// The adaptive tone filter's parameter block: the models' sources through tdgtool's library, the
// loader's and the set's refusals, and which record lands in which variable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filters/common/tag_records.h"
#include "filters/tone_colour/tdg/tdg_memory.h"
#include "filters/tone_colour/tdg/tdg_records.h"
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"
#include "platform/cf/plist.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// QL_MODELS_DIR comes from the build. The model name is used twice, as folder and as file name:
// sim-cis gives sim-cis/sim-cis.tdg.plist below it.
std::string modelSource(const std::string& model) {
    return std::string(QL_MODELS_DIR) + "/" + model + "/" + model + ".tdg.plist";
}

// A failed build is recorded as a test failure with the tool's message, and the empty block
// returned then fails the caller's own checks instead of crashing here.
Bytes modelBlock(const std::string& model = "sim-ccd2") {
    std::string error;
    const auto block = tdg_source::buildFile(modelSource(model), &error);
    EXPECT_TRUE(block) << error;
    return block ? *block : Bytes{};
}

// TDGParamSet reads only the samples per pixel and the resolution; the other fields just make the
// description plausible.
_TDGIMAGEINFO infoOf(std::uint16_t samples, std::int32_t dpi) {
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.samplesPerPixel = samples;
    info.bitsPerSample = 8;
    info.resolution = info.vResolution = dpi;
    return info;
}

class TdgParams : public ::testing::Test {
protected:
    // The store and g outlive a test, so both are reset here; otherwise a test could pass on the
    // values of the one before it.
    void TearDown() override {
        TDGParamFree();
        tdg::g = TDGParameterVariables{};
    }
    std::int32_t set(std::uint16_t samples, std::int32_t dpi) {
        const _TDGIMAGEINFO info = infoOf(samples, dpi);
        return TDGParamSet(&work_, &info);
    }
    _TDGWORK work_{kTDGWorkMagic, nullptr, nullptr};
};

// Record k of set s, as bytes in the block.
std::uint8_t* recordBytes(Bytes& block, int set, int k) {
    // Record 5 of set 2 is record 2 x 94 + 5 = 193 and starts at byte 16 + 12 x 193 = 2332. The
    // block must be full size, as nothing checks the range.
    return block.data() + tag_records::kHeaderSize + tag_records::kRecordSize * (std::size_t(set) * 94 + k);
}

TEST_F(TdgParams, EachModelsSourceBuildsAndDumpsBackToTheSameBlock) {
    for (const char* model : {"sim-ccd2", "sim-ccd4", "sim-cis"}) {
        SCOPED_TRACE(model);
        const Bytes block = modelBlock(model);
        // 752 records are eight sets of 94, two colour models by four resolutions.
        ASSERT_EQ(block.size(), 16u + 12u * 752u);
        std::string error;
        const auto text = tdg_source::dump(block, &error);
        ASSERT_TRUE(text) << error;
        const auto again = cf::readPlist(*text, &error);
        ASSERT_TRUE(again) << error;
        const auto rebuilt = tdg_source::build(*again, &error);
        ASSERT_TRUE(rebuilt) << error;
        // Byte equality after the round trip shows that the dump loses nothing, neither a value
        // nor the split of a rational into its two parts.
        EXPECT_EQ(*rebuilt, block);
        // Every set of the block is one the filter takes.
        ASSERT_EQ(TDGParamLoadSized(block.data(), block.size()), 0);
        for (std::uint16_t samples : {1, 3})
            for (std::int32_t dpi : {75, 150, 300, 600}) EXPECT_EQ(set(samples, dpi), 0) << samples << " " << dpi;
    }
}

TEST_F(TdgParams, MalformedBlocksAreRefused) {
    const Bytes good = modelBlock();
    const auto variants = tdg_source::malformed(good);
    // Pins the number of variants, so that one added to or dropped from the tool is noticed here.
    ASSERT_EQ(variants.size(), 6u);
    for (const auto& [name, block] : variants) {
        SCOPED_TRACE(name);
        const std::int32_t loaded = TDGParamLoadSized(block.data(), block.size());
        // With 94 records stored, colour at 150 dpi would need records 94 to 187, and gray lies
        // further on still, so both are refused at set time, not at load.
        if (name == "one set only") {
            // It loads, but holds no set beyond colour at 75 dpi.
            ASSERT_EQ(loaded, 0);
            EXPECT_EQ(set(3, 75), 0);
            EXPECT_EQ(set(3, 150), -1);
            EXPECT_EQ(set(1, 75), -1);
        } else {
            EXPECT_EQ(loaded, -1);
            EXPECT_EQ(tdg::g_TDG_ParamData, nullptr);
        }
        // Needed between variants: a refused load keeps the earlier store, so without this the
        // null check above could fail after the variant that loads.
        TDGParamFree();
    }
    // A size field beyond the bytes handed over, and a count that wraps 12 x count + 16 in 32 bits.
    Bytes longer = good;
    // The field claims one byte more than is handed over, which only the sized entry can notice.
    tag_records::writeU32(longer.data() + 8, static_cast<std::uint32_t>(good.size() + 1));
    EXPECT_EQ(TDGParamLoadSized(longer.data(), longer.size()), -1);
    Bytes wraps = good;
    // 12 x 0x15555555 + 16 is 0x10000000C, which cut to 32 bits is 12, smaller than the block's
    // size. A size check done in 32 bits would let this count through.
    tag_records::writeU32(wraps.data() + 12, 0x15555555);
    EXPECT_EQ(TDGParamLoadSized(wraps.data(), wraps.size()), -1);
    // One byte short of the header, so the size field must not even be read.
    EXPECT_EQ(TDGParamLoadSized(good.data(), 15), -1);
}

TEST_F(TdgParams, PositionNotTagDecidesTheVariable) {
    Bytes block = modelBlock();
    // Colour 300 dpi is set 2. Record 5 (TDG_MinHLPeakValue) gets the id of TDG_MinWhiteValue and
    // a value of its own; record 88 (TDG_SUpGamma) a rational of 3/2.
    std::uint8_t* r5 = recordBytes(block, 2, 5);
    // The leading 3 has to stay, since the loader wants the set number there and set 2 is the
    // third. Only the id is wrong for the position, and that the loader accepts.
    tag_records::writeU16(r5, 0x3000 | 0x107);
    tag_records::writeU32(r5 + 4, 200);
    std::uint8_t* r88 = recordBytes(block, 2, 88);
    // Value and denominator lie at bytes 4 and 8 of a record. The type at byte 2 is left alone, so
    // this record stays a rational.
    tag_records::writeU32(r88 + 4, 3);
    tag_records::writeU32(r88 + 8, 2);
    ASSERT_EQ(TDGParamLoadSized(block.data(), block.size()), 0);
    ASSERT_EQ(set(3, 300), 0);
    EXPECT_EQ(tdg::g.g_TDG_MinHLPeakValue, 200);
    EXPECT_EQ(tdg::g.g_TDG_MinWhiteValue, 96) << "record 6 still fills TDG_MinWhiteValue";
    EXPECT_DOUBLE_EQ(tdg::g.g_TDG_SUpGamma, 1.5);
    EXPECT_DOUBLE_EQ(tdg::g.g_TDG_HistoAreaRateTop, 0.05);
    // The two coefficients are neighbours in the list with different values, so a shift by one
    // record would show. The -1 also proves that the sign survives the unsigned read.
    EXPECT_EQ(tdg::g.g_TDG_CE_emph_coeff_11, 8);
    EXPECT_EQ(tdg::g.g_TDG_CE_emph_coeff_10, -1);
    // Gray at 600 dpi is the last set; an 8-bit variable keeps the low 8 bits.
    tag_records::writeU32(recordBytes(block, 7, 5) + 4, 0x1FF);
    // The store is a copy of the block, so a change to the bytes takes effect only after another
    // load.
    ASSERT_EQ(TDGParamLoadSized(block.data(), block.size()), 0);
    ASSERT_EQ(set(1, 600), 0);
    EXPECT_EQ(tdg::g.g_TDG_MinHLPeakValue, 0xFF);
}

// All eight sets are loaded here, so each refusal comes from the description or the null arguments
// and not from a set that is absent.
TEST_F(TdgParams, TheDescriptionMustNameAStoredSet) {
    const Bytes block = modelBlock();
    ASSERT_EQ(TDGParamLoadSized(block.data(), block.size()), 0);
    EXPECT_EQ(set(3, 200), -1);
    EXPECT_EQ(set(2, 300), -1);
    EXPECT_EQ(set(4, 300), -1);
    EXPECT_EQ(TDGParamSet(nullptr, nullptr), -1);
}

// Each rule a set must keep, broken once in the source; the tool names it, and the filter's set,
// given such a block anyway, refuses it and leaves the variables as they were.
TEST_F(TdgParams, EveryValidationRuleRefusesItsSet) {
    std::string error;
    const auto source = cf::readPlistFile(modelSource("sim-ccd2"), &error);
    ASSERT_TRUE(source) << error;
    // Each case changes one parameter, and rule is the text the message must contain. For a pair
    // it may name the partner: setting TDG_SE_dirTextThHE to 16 is reported under
    // TDG_SE_dirTextThLE, which the message names first.
    const struct {
        const char* parameter;
        cf::Value value;
        const char* rule;
    } cases[] = {
        {"TDG_SUpGamma", "0/1", "TDG_SUpGamma"},
        {"TDG_CalcOffset", 0, "TDG_CalcOffset"},
        {"TDG_NotSUp", 128, "TDG_NotSUp"},
        {"TDG_SUpPeak", -1, "TDG_SUpPeak"},
        {"TDG_CE_grad_coeff_11", -12, "gradation kernel"},
        {"TDG_CE_emph_coeff_11", 3, "emphasis kernel"},
        {"TDG_SE_dirTextThHE", 16, "TDG_SE_dirTextThLE"},
        {"TDG_SE_dirBetaThLE", 48, "TDG_SE_dirBetaThLE"},
        {"TDG_SE_dotsBetaThHE", "3/10", "TDG_SE_dotsBetaThLE"},
        {"TDG_CMP_BkTh2", 64, "TDG_CMP_BkTh1"},
        {"TDG_CMP_WhTh2", 192, "TDG_CMP_WhTh2"},
        {"TDG_SColor", 8, "TDG_SWhite"},
        {"TDG_YSAveRadius", 1025, "TDG_YSAveRadius"},
        {"TDG_SE_aveRadius", -1, "TDG_SE_aveRadius"},
        {"TDG_YSAveStep", 0, "TDG_YSAveStep"},
        {"TDG_SE_aveStep", 0, "TDG_SE_aveStep"},
        {"TDG_CharaBkSatuMax", 16, "TDG_CharaBkSatuMax"},
        {"TDG_CharaBkLumiMax", 80, "TDG_CharaBkLumiMin"},
        {"TDG_MaxWhiteS", 0, "TDG_MaxWhiteS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        // Writing the source out and reading it back gives every case its own tree, so one case's
        // broken value does not reach the next.
        cf::Value changed = cf::readPlist(*cf::writePlist(*source)).value();
        changed.dictionary().get("colour-300").dictionary().set(c.parameter, c.value);
        EXPECT_FALSE(tdg_source::build(changed, &error));
        EXPECT_NE(error.find("colour-300"), std::string::npos) << error;
        EXPECT_NE(error.find(c.rule), std::string::npos) << error;

        // The last argument turns the tool's rule check off; otherwise no broken block could be
        // had to try on the filter.
        const auto unchecked = tdg_source::build(changed, &error, false);
        ASSERT_TRUE(unchecked) << error;
        ASSERT_EQ(TDGParamLoadSized(unchecked->data(), unchecked->size()), 0);
        // Colour at 150 dpi is untouched by the case, so it fills g with real values first.
        // Against an all-zero g, a partly written set would be harder to tell.
        ASSERT_EQ(set(3, 150), 0);
        const TDGParameterVariables before = tdg::g;
        EXPECT_EQ(set(3, 300), -1);
        // Compares the whole struct, so even one variable written before the refusal would show.
        EXPECT_EQ(std::memcmp(&before, &tdg::g, sizeof before), 0);
        TDGParamFree();
    }
}

TEST_F(TdgParams, TheToolRefusesUnknownMissingAndMistypedParameters) {
    std::string error;
    const auto source = cf::readPlistFile(modelSource("sim-ccd2"), &error);
    ASSERT_TRUE(source) << error;
    auto copy = [&] { return cf::readPlist(*cf::writePlist(*source)).value(); };
    cf::Value unknown = copy();
    unknown.dictionary().get("gray-75").dictionary().set("TDG_Nonsense", 1);
    EXPECT_FALSE(tdg_source::build(unknown, &error));
    EXPECT_NE(error.find("unknown parameter TDG_Nonsense"), std::string::npos) << error;
    cf::Value missing = copy();
    // TDG_Clip2 is the last entry of the list, so the tool's search for missing names must run to
    // the end.
    missing.dictionary().get("gray-75").dictionary().remove("TDG_Clip2");
    EXPECT_FALSE(tdg_source::build(missing, &error));
    EXPECT_NE(error.find("missing parameter TDG_Clip2"), std::string::npos) << error;
    cf::Value mistyped = copy();
    // The parameter has file type 2, an integer, so a rational is refused even though TDGParamSet
    // would truncate one.
    mistyped.dictionary().get("gray-75").dictionary().set("TDG_SMAC_Bk", "3/4");
    EXPECT_FALSE(tdg_source::build(mistyped, &error));
    EXPECT_NE(error.find("TDG_SMAC_Bk is not an integer"), std::string::npos) << error;
    cf::Value wide = copy();
    // One above the 8-bit maximum. The tool refuses it, where the filter's set would keep the low
    // 8 bits and store 0.
    wide.dictionary().get("gray-75").dictionary().set("TDG_SMAC_Bk", 256);
    EXPECT_FALSE(tdg_source::build(wide, &error));
    cf::Value zero = copy();
    zero.dictionary().get("gray-75").dictionary().set("TDG_GammaMin", "8/0");
    EXPECT_FALSE(tdg_source::build(zero, &error));
    EXPECT_NE(error.find("denominator 0"), std::string::npos) << error;
    cf::Value noSet = copy();
    noSet.dictionary().remove("gray-600");
    EXPECT_FALSE(tdg_source::build(noSet, &error));
    EXPECT_NE(error.find("missing set gray-600"), std::string::npos) << error;
}

TEST(TdgMemory, HelpersAnswerTheirCodes) {
    std::uint8_t a[4] = {1, 2, 3, 4}, b[4] = {};
    EXPECT_EQ(TDGZeroMemory(nullptr, 4), -1);
    EXPECT_EQ(TDGZeroMemory(a, 0), -1);
    EXPECT_EQ(TDGCopyMemory(a, b, 4), 0);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(TDGCopyMemory(nullptr, b, 4), -1);
    EXPECT_EQ(TDGCopyMemory(a, b, 0), -1);
    EXPECT_EQ(TDGZeroMemory(a, 4), 0);
    EXPECT_EQ(a[0], 0);
    void* slots[3] = {};
    ASSERT_EQ(TDGMallocZeroArray(slots, 16, 3), 0);
    // The last byte of the last block: reaching it checks the size, the count and the zeroing
    // together.
    EXPECT_EQ(static_cast<std::uint8_t*>(slots[2])[15], 0);
    // The 2d free releases the array itself as well, so the array must come from the heap; slots
    // lives on the stack. After the call the pointers left in slots are stale and must not be
    // used.
    void** array = static_cast<void**>(std::malloc(sizeof slots));
    std::memcpy(array, slots, sizeof slots);
    TDGFreeMemAndZeroSet_2d(&array, 3);
    EXPECT_EQ(array, nullptr);
    void* one = std::malloc(8);
    TDGFreeMemAndZeroSet(&one);
    EXPECT_EQ(one, nullptr);
    TDGFreeMemAndZeroSet(&one);  // an empty variable: nothing
    EXPECT_EQ(TDGMallocZeroArray(nullptr, 16, 3), -1);
}

TEST(TdgMemory, PageBuffersOfEverySizeAreZeroedWhenAskedAndFreed) {
    // 5 << 20 is 5 MiB, the scale of a page buffer, next to a single byte and one small system
    // page.
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{5} << 20}) {
        auto* zeroed = static_cast<std::uint8_t*>(tdg::allocatePageBuffer(bytes, true));
        auto* plain = static_cast<std::uint8_t*>(tdg::allocatePageBuffer(bytes, false));
        ASSERT_TRUE(zeroed && plain) << bytes;
        EXPECT_EQ(zeroed[0], 0);
        // First, middle and last byte are sampled; for a size of 1 all three are the same byte.
        EXPECT_EQ(zeroed[bytes / 2], 0);
        EXPECT_EQ(zeroed[bytes - 1], 0);
        std::memset(plain, 0xA5, bytes);  // every byte is the block's
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plain) % 16, 0u);
        tdg::freePageBuffer(zeroed);
        tdg::freePageBuffer(plain);
    }
    EXPECT_EQ(tdg::allocatePageBuffer(0, true), nullptr);
    // Rounding this size up or adding anything to it would wrap to a small number, so it has to be
    // refused and not served with a tiny block.
    EXPECT_EQ(tdg::allocatePageBuffer(SIZE_MAX, false), nullptr);
    tdg::freePageBuffer(nullptr);
}

}  // namespace
