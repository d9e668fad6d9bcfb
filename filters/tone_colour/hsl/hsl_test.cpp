// hsl_filter: the gain tables, the saturation step, the lines it leaves alone, the results, and
// its object model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "filters/tone_colour/hsl/hsl.h"
#include "platform/plugin/plugin_object.h"

// Runs the colour filter on small in-memory lines, first through its C functions and then through
// the object the plug-in factory returns. A filter test opens a Handle, describes the line in a
// ColorBalanceSetting and lets ApplyColorBalance overwrite the samples in place, so the input is
// copied first wherever it is needed for comparison. Expected samples come from gain, which
// restates the table formula, or are worked out by hand. A handle keeps its tables and adjustments
// between calls, and the tests of refused calls and of rebuilding use one handle throughout for
// that reason.
extern "C" void* PelvaScannerHSL(void*, const CFUUIDBytes* typeId) noexcept;

namespace {

// Ties a filter handle to a scope, so TerminateColorBalance also runs when an ASSERT leaves the
// test early. The default of raw is applied before the constructor body, so InitializeColorBalance
// receives the address of a null pointer.
struct Handle {
    Handle() { EXPECT_EQ(InitializeColorBalance(&raw), 0); }
    ~Handle() { TerminateColorBalance(raw); }
    ColorBalanceHandle& operator*() const { return *static_cast<ColorBalanceHandle*>(raw); }
    void* raw = nullptr;
};

// Describes a single line without padding: 5100 pixels in kHSLFormatRGB16 give 5100 * 3 * 2 =
// 30600 bytes. Any other format code counts one byte a sample, including the codes the filter has
// to refuse. A test with several lines or a wider stride overwrites lineCount and bytesPerLine
// afterwards.
ColorBalanceSetting setting(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t s, std::int32_t pixels,
                            std::int32_t format) {
    const std::int32_t bytes = pixels * 3 * (format == kHSLFormatRGB16 ? 2 : 1);
    return ColorBalanceSetting{r, g, b, s, pixels, 1, bytes, format};
}

// The seed alone decides the samples, so a failing index comes back on the next run. At least one
// pixel is required, because the first sample is overwritten after the random fill.
std::vector<std::uint16_t> randomLine16(std::size_t pixels, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> v(3 * pixels);
    for (auto& s : v) s = static_cast<std::uint16_t>(rng());
    v[0] = 40000;
    return v;
}

// The expected table entry for sample v under adjustment a. Negative values run from 0.5 at -128
// to 127 / 256 + 0.5, just under 1, at -1; the others run from 1 at 0 to about 1.992 at 127. The
// product is truncated: gain(1000, 10) is 1078.125 and gives 1078. The adjustment is not limited
// here, so rows beyond the range pass 127 themselves.
std::uint16_t gain(std::uint16_t v, std::int32_t a) {
    const float g = a < 0 ? static_cast<float>(a + 128) / 256.0f + 0.5f : static_cast<float>(a) / 128.0f + 1.0f;
    const float x = static_cast<float>(v) * g;
    // The limit has to come before the cast, since converting a float beyond 65535 to a 16-bit
    // integer is undefined.
    return x >= 65535.0f ? 65535 : static_cast<std::uint16_t>(x);
}

TEST(ApplyColorBalance, GainsPerChannel) {
    struct Row {
        const char* name;
        std::int32_t r, g, b;
        std::function<std::uint16_t(int channel, std::uint16_t v)> expected;
    } rows[] = {
        {"cyanRed -128 halves red", -128, 0, 0,
         [](int c, std::uint16_t v) { return c == 0 ? static_cast<std::uint16_t>(v / 2) : v; }},
        {"yellowBlue 127 nearly doubles blue", 0, 0, 127,
         [](int c, std::uint16_t v) { return c == 2 ? gain(v, 127) : v; }},
        {"all three", -1, 64, 1, [](int c, std::uint16_t v) { return gain(v, c == 0   ? -1
                                                                             : c == 1 ? 64
                                                                                      : 1); }},
        {"below -128 counts as -128", -1000, 0, 0,
         [](int c, std::uint16_t v) { return c == 0 ? static_cast<std::uint16_t>(v / 2) : v; }},
        {"above 127 counts as 127", 0, 5000, 0, [](int c, std::uint16_t v) { return c == 1 ? gain(v, 127) : v; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new handle per row starts from identity tables, so no row can pass on tables that an
        // earlier row built.
        Handle h;
        const auto in = randomLine16(5100, 3);
        auto line = in;
        const ColorBalanceSetting s = setting(row.r, row.g, row.b, 0, 5100, kHSLFormatRGB16);
        ASSERT_EQ(ApplyColorBalance(h.raw, &s, line.data()), 0);
        // Samples are interleaved, so i % 3 is the channel. Checking all three also proves that a
        // channel with adjustment 0 comes through unchanged.
        for (std::size_t i = 0; i < line.size(); ++i)
            ASSERT_EQ(line[i], row.expected(static_cast<int>(i % 3), in[i])) << "sample " << i;
    }
    Handle h;
    // With adjustment 127 the blue sample would become 40000 * 1.9921875 = 79687.5, which has to
    // stop at 65535 and not wrap round.
    std::uint16_t px[3] = {40000, 40000, 40000};
    const ColorBalanceSetting s = setting(0, 0, 127, 0, 1, kHSLFormatRGB16);
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, px), 0);
    EXPECT_EQ(px[2], 65535);
    EXPECT_EQ(px[0], 40000);
}

TEST(ApplyColorBalance, EightBitSamplesGoThroughTheSixteenBitTables) {
    Handle h;
    std::uint8_t px[3] = {200, 100, 50};
    // Adjustment 64 is a gain of 64 / 128 + 1 = 1.5, so green goes from 100 to 150. Red and blue
    // have gain 1 and must return from the 16-bit range to exactly their old 8-bit values.
    const ColorBalanceSetting s = setting(0, 64, 0, 0, 1, kHSLFormatRGB8);
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, px), 0);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 150);
    EXPECT_EQ(px[2], 50);
}

TEST(ApplyColorBalance, SaturationInTheHslModel) {
    struct Row {
        const char* name;
        std::int32_t saturation;
        std::uint16_t in[3];
        std::uint16_t out[3];
    } rows[] = {
        // L = 50000 / 2 / 65535, S = 0.6 doubled and limited to 1: q = 2L, p = 0, H = 1/3.
        {"doubled and limited to 1", 127, {40000, 20000, 10000}, {50000, 16666, 0}},
        {"-127 gives the lightness", -127, {40000, 20000, 10001}, {25000, 25000, 25000}},
        {"below -127 counts as -127", -5000, {60000, 3, 1000}, {30001, 30001, 30001}},
        {"above 127 counts as 127", 900, {40000, 20000, 10000}, {50000, 16666, 0}},
        {"grey keeps its value, lifted", 127, {12345, 12345, 12345}, {12345, 12345, 12345}},
        {"grey keeps its value, lowered", -64, {65535, 65535, 65535}, {65535, 65535, 65535}},
        {"black", 100, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Handle h;
        std::uint16_t px[3] = {row.in[0], row.in[1], row.in[2]};
        // With the three colour adjustments at 0, any change in the pixel comes from the
        // saturation step alone.
        const ColorBalanceSetting s = setting(0, 0, 0, row.saturation, 1, kHSLFormatRGB16);
        ASSERT_EQ(ApplyColorBalance(h.raw, &s, px), 0);
        // One unit of tolerance allows for floating-point rounding. In the first row the green
        // sample lies a third of the way from minimum to maximum, (20000 - 10000) / 30000, and so
        // lands at a third of 50000.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], row.out[c], 1) << c;
    }
    // -127 turns every pixel into ⌊(max + min) / 2⌋ exactly.
    Handle h;
    auto line = randomLine16(5100, 9);
    const auto in = line;
    const ColorBalanceSetting s = setting(0, 0, 0, -127, 5100, kHSLFormatRGB16);
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, line.data()), 0);
    for (std::size_t i = 0; i < line.size(); i += 3) {
        // The list form of std::minmax returns its pair by value, so lo and hi stay valid after
        // the temporary list is gone.
        const auto [lo, hi] = std::minmax({in[i], in[i + 1], in[i + 2]});
        // The sum can reach 131070, more than 16 bits hold, so it is formed in 32 bits and
        // narrowed only after the halving.
        const std::uint16_t grey = static_cast<std::uint16_t>((std::uint32_t{lo} + hi) / 2);
        ASSERT_EQ(line[i], grey) << i;
        ASSERT_EQ(line[i + 1], grey) << i;
        ASSERT_EQ(line[i + 2], grey) << i;
    }
    // Every grey level survives the step.
    for (std::uint32_t v = 0; v < 65536; ++v) {
        std::uint16_t px[3] = {static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v),
                               static_cast<std::uint16_t>(v)};
        // Calls the step directly, without a handle or a setting, to cover all 65536 levels. A
        // grey has saturation 0, which stays 0 under any factor, so what is tested is that the way
        // through the lightness gives back the exact integer.
        hsl::saturate(px, hsl::saturationFactor(127));
        ASSERT_TRUE(px[0] == v && px[1] == v && px[2] == v) << v;
    }
}

TEST(ApplyColorBalance, ResultsAndUntouchedLines) {
    Handle h;
    const auto in = randomLine16(64, 5);
    // The two flags replace one argument by null at the call, while the rest of the row stays
    // valid, so each null result has a single cause.
    struct Row {
        const char* name;
        bool nullHandle, nullSetting;
        ColorBalanceSetting s;
        std::uint8_t result;
    } rows[] = {
        {"all four zero", false, false, setting(0, 0, 0, 0, 64, kHSLFormatRGB16), 0},
        {"all four zero, 8-bit", false, false, setting(0, 0, 0, 0, 128, kHSLFormatRGB8), 0},
        {"gray 8", false, false, setting(10, 0, 0, 0, 64, 1), 16},
        {"gray 16", false, false, setting(10, 0, 0, 0, 64, 2), 16},
        {"format 5", false, false, setting(10, 0, 0, 5, 64, 5), 16},
        {"null handle", true, false, setting(10, 0, 0, 0, 64, kHSLFormatRGB16), 32},
        {"null setting", false, true, setting(10, 0, 0, 0, 64, kHSLFormatRGB16), 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The buffer has 64 * 3 * 2 = 384 bytes, which is also the size of the 8-bit row with its
        // 128 pixels.
        auto line = in;
        EXPECT_EQ(ApplyColorBalance(row.nullHandle ? nullptr : h.raw, row.nullSetting ? nullptr : &row.s, line.data()),
                  row.result);
        EXPECT_EQ(line, in);
    }
    // The refused rows ask for cyanRed 10 on this same handle, so a call that stored the
    // adjustment before checking its arguments would leave 10 here.
    EXPECT_EQ((*h).cyanRed, 0) << "a refused call changes no table";
}

TEST(ApplyColorBalance, LinesApartByTheirStride) {
    Handle h;
    std::vector<std::uint16_t> buffer(2 * 12, 1000);  // two lines of 3 pixels, 12 samples apart
    ColorBalanceSetting s = setting(-128, 0, 0, 0, 3, kHSLFormatRGB16);
    s.lineCount = 2;
    // The stride counts bytes, not samples: 12 samples of 2 bytes are 24. Only 9 samples of each
    // line are pixels, and the other 3 are padding.
    s.bytesPerLine = 12 * 2;
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, buffer.data()), 0);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const bool pixel = i % 12 < 9;
        // Red samples are halved from 1000 to 500. Sample 9 is also a multiple of 3 but lies in
        // the padding, so it shows whether the filter runs past the last pixel.
        EXPECT_EQ(buffer[i], pixel && i % 3 == 0 ? 500 : 1000) << i;
    }
}

TEST(ApplyColorBalance, AChangedAdjustmentRebuildsOnlyItsTable) {
    Handle h;
    std::uint16_t px[3] = {100, 100, 100};
    ColorBalanceSetting s = setting(10, 20, 30, 0, 1, kHSLFormatRGB16);
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, px), 0);
    EXPECT_EQ((*h).red[1000], gain(1000, 10));
    EXPECT_EQ((*h).green[1000], gain(1000, 20));
    // Marks in the tables show which were rebuilt.
    (*h).red[7] = (*h).green[7] = (*h).blue[7] = 4242;
    // Only the red adjustment differs from the previous call, so only the red table may lose its
    // mark.
    s.cyanRed = -40;
    ASSERT_EQ(ApplyColorBalance(h.raw, &s, px), 0);
    // Entry 7 under -40 is 7 * 0.84375 = 5.9, cut to 5. No gain can turn 7 into 4242, so the mark
    // cannot be mistaken for a computed entry.
    EXPECT_EQ((*h).red[7], gain(7, -40));
    EXPECT_EQ((*h).red[1000], gain(1000, -40));
    EXPECT_EQ((*h).green[7], 4242);
    EXPECT_EQ((*h).blue[7], 4242);
    // The handle must also remember the new adjustment, as the next call is compared with it.
    EXPECT_EQ((*h).cyanRed, -40);
    EXPECT_EQ((*h).magentaGreen, 20);
}

TEST(InitializeColorBalance, AHandleWithIdentityTablesOrAResult) {
    EXPECT_EQ(InitializeColorBalance(nullptr), 32);
    // Starts as a non-null value so that the check below proves the failing call itself writes
    // null.
    void* out = reinterpret_cast<void*>(1);
    // The forced failure has to be used up by the next call, because the Handle below expects its
    // own initialisation to succeed.
    hsl::failNextHandleForTesting();
    EXPECT_EQ(InitializeColorBalance(&out), 48);
    EXPECT_EQ(out, nullptr);
    Handle h;
    const ColorBalanceHandle& t = *h;
    // The OR of the four words is 0 only if each of them is 0.
    EXPECT_EQ(t.cyanRed | t.magentaGreen | t.yellowBlue | t.saturation, 0);
    for (std::uint32_t i = 0; i < 65536; ++i) ASSERT_TRUE(t.red[i] == i && t.green[i] == i && t.blue[i] == i) << i;
    // Ending a null handle must simply return; a crash here would fail the test.
    TerminateColorBalance(nullptr);
}

// ---- the object model ----

CFUUIDBytes bytes(std::string_view text) { return cf::Uuid::parse(text)->cfBytes(); }

TEST(HslPlugIn, FactoryQueryAndSlots) {
    const CFUUIDBytes type = bytes(kHSLPlugInTypeID), other = bytes(kHSLInterfaceID);
    // An identifier other than the plug-in type, here that of the interface, must yield no object.
    EXPECT_EQ(PelvaScannerHSL(nullptr, &other), nullptr);
    auto* f = static_cast<PlugInFactoryObject*>(PelvaScannerHSL(nullptr, &type));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->refCount, 1u);
    void* out = nullptr;
    ASSERT_EQ(f->table->QueryInterface(f, other, &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(plugin_model::interfaceSlotCount(out), kHSLFunctionTableSlots);
    // The interface pointer addresses an object whose first field points to the function table,
    // hence the double indirection.
    const auto* table = *static_cast<HSLFunctionTable**>(out);
    EXPECT_EQ(reinterpret_cast<void*>(table->InitializeColorBalance), reinterpret_cast<void*>(&InitializeColorBalance));
    EXPECT_EQ(reinterpret_cast<void*>(table->TerminateColorBalance), reinterpret_cast<void*>(&TerminateColorBalance));
    EXPECT_EQ(reinterpret_cast<void*>(table->ApplyColorBalance), reinterpret_cast<void*>(&ApplyColorBalance));
    table->common.Release(&out);

    // Makes just the next allocation fail. The query still answers S_OK, so a caller has to test
    // the pointer as well as the result.
    plugin_model::failNextAllocationsForTesting(1);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(f->table->QueryInterface(f, other, &out), S_OK) << "no object, but success";
    EXPECT_EQ(out, nullptr);
    // The type identifier names the plug-in and not an interface, so the query refuses it and
    // clears the pointer.
    EXPECT_EQ(f->table->QueryInterface(f, type, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f->table->QueryInterface(f, cf::kIUnknownUUID.cfBytes(), &out), S_OK);
    EXPECT_EQ(out, f);
    // Two references are held by now, the one from the factory and the one the IUnknown query
    // added, and each needs its own release.
    f->table->Release(f);
    f->table->Release(f);
}

}  // namespace
