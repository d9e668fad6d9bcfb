// The adaptive document gamma: the routing of AdaptiveGammaGenerate by document type and mode,
// the text method, the histogram-fitted methods on histograms built for the case, the degenerate
// histograms, and the simulator's pages through RACSCalc with the models' containers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "filters/tone_colour/racs/racs_work.h"
#include "filters/tone_colour/racs/stad_curves.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"

using namespace racs_testing;

namespace {

// Checks the page-dependent gamma tables at three depths: AdaptiveGammaGenerate as a whole, the
// single analysis and curve functions on hand-made histograms, and RACSCalc with the simulator
// containers. For the first, stadWithMethods builds the parameters, containerWith packs them,
// imageOf describes a page and generate makes the call with marker values that reveal what was
// written. For the second, an analysis function fills a structure of cuts and knees, and a curve
// function then turns it into a table through a TableGeometry. That geometry only points into a
// buffer the test owns, so the buffer has to outlive it.
const std::initializer_list<const char*> kThresholds = {"-5/100", "-30/100", "-50/100", "-4/1", "-12/1"};

// Turns pairs of word name and number into one method's dictionary. Words left out of the list are
// absent, not zero, so a test can state just the words it cares about.
cf::Dictionary named(std::initializer_list<std::pair<const char*, std::int64_t>> words) {
    cf::Dictionary d;
    for (const auto& [k, v] : words) d.set(k, v);
    return d;
}

// An analyser block with every method's words. `special` sets method byte 143 (the fixed special
// curve), `mixed256` byte 142.
cf::Dictionary stadWithMethods(bool special = false, bool mixed256 = false,
                               std::initializer_list<std::int64_t> toneCodes = {0x33, 0x33, 0x22, 0x33},
                               std::int64_t strength = 100) {
    cf::Dictionary d = stadShort("4/1", kThresholds, toneCodes);
    d.set("shapingConstant", std::string("1/10000"));
    // The flags sit at positions 2 and 3 of this list, and the reader returns them as
    // methodByte[2] and methodByte[3].
    d.set("methodBytes", ints({0, 0, mixed256 ? 1 : 0, special ? 1 : 0}));
    d.set("textMethod", named({{"strengthPercent", strength},
                               {"contrastPercent", 100},
                               {"highlightTailScale", 1},
                               {"shadowTailScale", 1}}));
    d.set("mixedMethod", named({{"darkExponentPercent", 100},
                                {"brightExponentPercent", 100},
                                {"highlightTailScale", 1},
                                {"shadowTailScale", 1}}));
    // These words are shared by the mixed knee curve and both special curves, so a changed value
    // here affects all three.
    const std::initializer_list<std::pair<const char*, std::int64_t>> common = {
        {"brightCutB", 100},   {"shoulderKneeLimit", 50},   {"toeKneeLimit", 50},   {"darkCutB", 100},
        {"shoulderTail1", 10}, {"shoulderTail2", 100},      {"shoulderTail3", 500}, {"shoulderExtension", 5000},
        {"toeTail1", 10},      {"toeTail2", 100},           {"toeTail3", 500},      {"toeExtension", 5000},
        {"spanLimit", 16384},  {"shoulderSharpness", 1000}, {"toeSharpness", 1000}, {"shoulderKneeOffset", 500},
        {"toeKneeOffset", 500}};
    cf::Dictionary knee = named(common);
    // Only the mixed curve has words for cut pair A, the exponents and the ramp offsets. The
    // special curves take pair A from the shaping constant: 0.01 / 0.0001 = 100.
    for (auto [k, v] : {std::pair{"brightCutA", 200}, std::pair{"darkCutA", 200}, std::pair{"darkExponentPercent", 100},
                        std::pair{"brightExponentPercent", 100}, std::pair{"rampBrightOffset", 100},
                        std::pair{"rampDarkOffset", 100}})
        knee.set(k, std::int64_t{v});
    d.set("mixedKneeCurve", knee);
    d.set("special80Curve", named(common));
    d.set("specialC0Curve", named(common));
    return d;
}

// Stores the same block under both image kinds the tests use, so a page (0x1080) and a film
// (0x3200) find equal parameters and differ only in routing.
Bytes containerWith(const cf::Dictionary& stad) {
    return containerOf({{racs::kModuleSTAD, 0x1080, stad}, {racs::kModuleSTAD, 0x3200, stad}});
}

// Owns a copy of the pixels, because the Page it is made from is often a temporary that ends
// before the generator is called.
struct Image {
    tagSTAD_IMAGE_INFO info{};
    Bytes pixels;
};

// The bits argument is the depth of the requested tables and fills the last two fields, while the
// depth of the pixels comes from the page. An 8-bit page can therefore ask for 16-bit tables.
Image imageOf(const Page& p, int dpi, std::uint16_t kind = 0x1080, std::uint16_t bits = 16) {
    Image im;
    // The values are assigned by position, so their order must follow the declaration of
    // tagSTAD_IMAGE_INFO.
    im.info = {kind,
               static_cast<std::uint16_t>(p.channels),
               static_cast<std::uint16_t>(p.bits),
               1,
               1,
               static_cast<std::uint32_t>(p.width),
               p.bytesPerLine,
               static_cast<std::uint32_t>(p.height),
               static_cast<std::uint32_t>(dpi),
               static_cast<std::uint32_t>(dpi),
               0,
               0,
               static_cast<std::uint32_t>(p.width),
               static_cast<std::uint32_t>(p.height),
               bits,
               bits};
    im.pixels = p.pixels;
    return im;
}

// Holds one call's answer. The buffer has room for the largest case, three tables of 65536
// two-byte entries, and is filled with 0xABCD so that untouched entries can be recognised.
struct Generated {
    std::uint8_t result = 0xFF;
    STADGammaResult record{};
    std::vector<std::uint16_t> tables = std::vector<std::uint16_t>(3 * 65536, 0xABCD);
};

Generated generate(const Image& im, const Bytes& c, std::uint8_t mode = 0, std::uint16_t requestType = 0,
                   const STADOutputGamma* output = nullptr) {
    Generated g;
    STADGammaRequest request{};
    // Only this request field is set, and the rest stay zero. A value of 3 or 0x3000 asks for the
    // photograph treatment.
    request.field[2] = requestType;
    // The default output gamma has tag 0x100, which ApplyOutputGamma ignores, so the tables show
    // the bare curve unless a test passes its own.
    const STADOutputGamma plain{0x100, {}, 1.0};
    // A marker type, so a refused call can be shown to leave the record alone.
    g.record.type = 0x7777;
    g.result = AdaptiveGammaGenerate(&mode, "", &im.info, im.pixels.data(), &request, output ? output : &plain,
                                     &g.record, g.tables.data(), static_cast<std::uint32_t>(c.size()), c.data());
    return g;
}

// Table t of n entries of 1 or 2 bytes out of the caller's buffer.
std::vector<std::uint32_t> tableOf(const Generated& g, int t) {
    // Tables lie one after another at the size the record reports: table 1 starts at byte 256 for
    // 256 one-byte entries and at byte 131072 for 65536 two-byte ones. The record must come from a
    // successful call, since its counts decide how far this reads.
    const std::uint32_t n = g.record.entries, bytes = g.record.bytesPerEntry;
    std::vector<std::uint32_t> v(n);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(g.tables.data()) + static_cast<std::size_t>(t) * n * bytes;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (bytes == 1) {
            v[i] = raw[i];
        } else {
            std::uint16_t e;
            // Copying the two bytes reads the entry through the byte pointer without depending on
            // its alignment.
            std::memcpy(&e, raw + 2 * i, 2);
            v[i] = e;
        }
    }
    return v;
}

// Equal neighbours are accepted, so flat stretches at either end of a curve pass, as does a table
// with fewer than two entries.
bool nonDecreasing(const std::vector<std::uint32_t>& t) {
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] < t[i - 1]) return false;
    return true;
}

// ipptool's named method words, read back by the analyser's parameter reader.
TEST(RacsAdaptive, NamedMethodWordsLandAtTheirOffsets) {
    cf::Dictionary d = stadWithMethods(true, true);
    // Replaces the full word list by three distinct values, so a word that landed at the wrong
    // offset would show up in the checks below.
    d.set("specialC0Curve", named({{"spanLimit", 777}, {"toeKneeOffset", 21}, {"toeSharpness", 17}}));
    const Bytes c = containerWith(d);
    const tagSTAD_IMAGE_INFO im{0x1080, 1, 8, 1, 1, 64, 64, 64, 75, 75, 0, 0, 64, 64, 16, 16};
    tagSTAD_PARAMS p{};
    std::uint32_t word = 0;
    ASSERT_EQ(LoadParameterOfSTAD("", &im, &p, &word, c.size(), c.data()), 0);
    EXPECT_DOUBLE_EQ(p.shaping, 1e-4);
    EXPECT_EQ(p.methodByte[2], 1);
    EXPECT_EQ(p.methodByte[3], 1);
    EXPECT_EQ(p.methodByte[4], 1);
    // Words 7 to 10 are the text method's strength, contrast and two tail scales, and words 11 to
    // 14 are the mixed method's four. The seven before them are expected to stay zero.
    const std::uint32_t methods[15] = {0, 0, 0, 0, 0, 0, 0, 100, 100, 1, 1, 100, 100, 1, 1};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(p.method[i], methods[i]) << i;
    const racs::KneeParameters mixed = racs::kneeParameters28(p.curves + 28);
    EXPECT_EQ(mixed.brightA, 200);
    EXPECT_EQ(mixed.spanLimit, 16384);
    EXPECT_EQ(mixed.rampDarkOffset, 100);
    EXPECT_EQ(mixed.toeKneeOffset, 500);
    const racs::KneeParameters special = racs::kneeParameters22(p.special80, p.shaping);
    EXPECT_EQ(special.shoulderTail[2], 500);
    EXPECT_EQ(special.toeExtension, 5000);
    // This value is derived, as special80Curve has no word for it; a changed shaping constant
    // would change it too.
    EXPECT_EQ(special.brightA, 100);  // fixed: 0.01 / x
    EXPECT_EQ(p.specialC0[12], 777u);
    EXPECT_EQ(p.specialC0[21], 21u);
    EXPECT_EQ(p.specialC0[17], 17u);
    // A word of no role is refused by name.
    cf::Dictionary bad = stadWithMethods();
    // The name is misspelt on purpose. The encoder has to reject it and quote it in the error
    // instead of dropping the word silently.
    bad.set("textMethod", named({{"strenghtPercent", 1}}));
    std::vector<std::uint8_t> out;
    std::string error;
    for (const ipp::SubBlockCodec& codec : racs::sourceCodecs())
        if (codec.tag == std::string(racs::kStadSourceTag)) {
            EXPECT_FALSE(codec.encode(bad, out, error));
        }
    // This also fails if no codec carries the expected tag, because the loop would then leave the
    // error text empty.
    EXPECT_NE(error.find("strenghtPercent"), std::string::npos) << error;
}

// ---- routing ----

TEST(RacsAdaptive, PhotographRequestsAndFilmCopyTheBaseTables) {
    const Bytes c = containerWith(stadWithMethods());
    const Image text = imageOf(scenePage("text", 8, 10.5, 75, Form::Bits16L), 75);
    std::vector<std::uint16_t> ramps(3 * 65536);
    const tagL2BG_GAMMA_REQUEST base{8, 0x1080, 0, 3, 1, 16, 16, 393216};
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    // The base tables are fetched first, from the same container, as the reference that
    // photographs and film must reproduce.
    ASSERT_EQ(GetSecondBaseGammaLUT("", &base, &info, &written, ramps.data(), c.size(), c.data()), 0);
    struct Case {
        const char* name;
        std::uint16_t kind, requestType, family;
    };
    for (const Case& k : {Case{"request type 3", 0x1080, 3, 0x3000},
                          Case{"request type 0x3000", 0x1080, 0x3000, 0x3000}, Case{"film kind", 0x3200, 0, 0x3000}}) {
        SCOPED_TRACE(k.name);
        // Only the kind and the request differ from the text page, so its content cannot be what
        // leads to the photograph result.
        Image im = text;
        im.info.kind = k.kind;
        const Generated g = generate(im, c, 0, k.requestType);
        ASSERT_EQ(g.result, 0);
        // The mask keeps the top hexadecimal digit, the document family: 0x3088 and 0x3080 both
        // become 0x3000.
        EXPECT_EQ(g.record.type & 0xF000, k.family);
        EXPECT_EQ(g.record.bytesPerEntry, 2u);
        EXPECT_EQ(g.record.entries, 65536u);
        EXPECT_EQ(g.record.tables, 3u);
        EXPECT_EQ(g.tables, ramps);
    }
    // The same page without a request is text, and gets a curve instead.
    const Generated g = generate(text, c);
    ASSERT_EQ(g.result, 0);
    // The control case: the same pixels with no request have to come out as text, which proves
    // that the request or the kind caused the copies above.
    EXPECT_EQ(g.record.type & 0xF000, 0x1000);
    EXPECT_NE(g.tables, ramps);
}

// The forced modes on the text page in both geometries and both channel counts: the type each
// path reports, and tables that rise within 0..M.
TEST(RacsAdaptive, ForcedModesReachTheirPaths) {
    struct Case {
        std::uint8_t mode;
        bool special;
        std::uint16_t type;  // expected result type (bit 8 paths: 0x0100 set, low byte 0x80 or 0x88)
        bool kneeCode;
    };
    const Case cases[] = {
        {8, true, 0x00E0, false}, {8, false, 0x0180, true}, {10, false, 0x00A0, false},
        {12, true, 0, false},     {12, false, 0, false},    {14, false, 0, false},  // 12 and 14 report no type
    };
    for (const Case& k : cases) {
        // The fixed-curve flag lives in the container and not in the call, so each row needs a
        // container of its own.
        const Bytes c = containerWith(stadWithMethods(k.special, false, {0x33, 0x33, 0x22, 0x90}));
        for (int channels : {1, 3})
            for (std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{16}}) {
                SCOPED_TRACE("mode " + std::to_string(k.mode) + (k.special ? " fixed" : "") + " channels " +
                             std::to_string(channels) + " bits " + std::to_string(bits));
                const Image im = imageOf(scenePage("text", 4, 5, 75, Form::Bits8, channels), 75, 0x1080, bits);
                const Generated g = generate(im, c, k.mode);
                ASSERT_EQ(g.result, 0);
                if (k.kneeCode) {
                    // The last digit is masked out, since this path may report 0x0180 or 0x0188
                    // depending on the page.
                    EXPECT_EQ(g.record.type & 0xFFF0, 0x0180);
                } else {
                    EXPECT_EQ(g.record.type, k.type);
                }
                // The entry count is two to the power of the table depth, whatever the depth of
                // the page, which is 8 bits in every run here.
                EXPECT_EQ(g.record.entries, bits == 8 ? 256u : 65536u);
                EXPECT_EQ(g.record.bytesPerEntry, bits == 8 ? 1u : 2u);
                EXPECT_EQ(g.record.tables, std::uint32_t(channels));
                for (int t = 0; t < channels; ++t) {
                    const auto table = tableOf(g, t);
                    EXPECT_TRUE(nonDecreasing(table)) << "table " << t;
                    EXPECT_LE(*std::max_element(table.begin(), table.end()), bits == 8 ? 255u : 65535u);
                }
            }
    }
}

TEST(RacsAdaptive, GrayWritesOneTableAndColourThreeEqualOnes) {
    const Bytes c = containerWith(stadWithMethods());
    const Generated gray = generate(imageOf(scenePage("text", 4, 5, 75, Form::Bits16L, 1), 75), c);
    ASSERT_EQ(gray.result, 0);
    EXPECT_EQ(gray.record.tables, 1u);
    EXPECT_EQ(gray.record.type & 0xF000, 0x1000);
    // Entry 65536 is the first one after a single 16-bit table, so the marker there shows that a
    // gray page writes no second table.
    EXPECT_EQ(gray.tables[65536], 0xABCD) << "nothing past the one table";
    const Generated rgb = generate(imageOf(scenePage("text", 4, 5, 75, Form::Bits16L, 3), 75), c);
    ASSERT_EQ(rgb.result, 0);
    EXPECT_EQ(rgb.record.tables, 3u);
    // One curve serves all three channels, so a neutral pixel stays neutral after the tables are
    // applied.
    EXPECT_EQ(tableOf(rgb, 1), tableOf(rgb, 0));
    EXPECT_EQ(tableOf(rgb, 2), tableOf(rgb, 0));
}

TEST(RacsAdaptive, TableBitsOtherThan8And16AreRefused) {
    const Bytes c = containerWith(stadWithMethods());
    struct Case {
        std::uint16_t in, out;
        std::uint8_t result;
    };
    // An unsupported depth used on both sides gives 28 and unequal depths give 29. The pair 16/8
    // is refused although each of the two depths works when paired with itself.
    for (const Case& k : {Case{12, 12, 28}, Case{14, 14, 28}, Case{8, 12, 29}, Case{16, 8, 29}}) {
        SCOPED_TRACE(std::to_string(k.in) + "/" + std::to_string(k.out));
        Image im = imageOf(scenePage("text", 4, 5, 75), 75);
        im.info.tableInputBits = k.in;
        im.info.tableOutputBits = k.out;
        const Generated g = generate(im, c);
        EXPECT_EQ(g.result, k.result);
        // A refusal must leave both the record and the whole buffer as the caller passed them.
        EXPECT_EQ(g.record.type, 0x7777);
        EXPECT_TRUE(std::all_of(g.tables.begin(), g.tables.end(), [](std::uint16_t v) { return v == 0xABCD; }));
    }
}

// ---- the text method ----

tagSTAD_PARAMS textParams(std::uint32_t strength) {
    // Fills only the text method's share of the parameters, at the positions the parameter reader
    // uses for it. A tail of 0.01 with scales of 1 cuts off one percent of the pixels at each end.
    tagSTAD_PARAMS p{};
    p.textTail = 0.01f;
    p.method[7] = strength;
    p.method[8] = 100;
    p.method[9] = p.method[10] = 1;
    return p;
}

// Both ends are included: uniform(10, 240, 100) fills 231 levels and holds 23100 pixels. The
// levels must lie within 0..255, and from above to gives an empty histogram.
std::vector<std::uint32_t> uniform(int from, int to, std::uint32_t count) {
    std::vector<std::uint32_t> h(256, 0);
    for (int i = from; i <= to; ++i) h[i] = count;
    return h;
}

// Adds up in 64 bits, so large counts cannot overflow the total.
std::uint64_t sum(const std::vector<std::uint32_t>& h) {
    std::uint64_t n = 0;
    for (std::uint32_t v : h) n += v;
    return n;
}

TEST(RacsAdaptive, TextSpansWidenOnlyWhenNarrow) {
    racs::TextAnalysis a;
    const auto wide = uniform(10, 240, 100);
    // One percent of 23100 is 231 pixels, reached at the third level from either end, so the cuts
    // are 12 and 238. The span is wide enough to keep, and the code stays 0x1000.
    EXPECT_EQ(racs::AnalyzeTextHistogram(wide.data(), sum(wide), textParams(100), a), 0x1000);
    EXPECT_EQ(a.low, 11);
    EXPECT_EQ(a.high, 238);
    const auto narrow = uniform(120, 130, 1000);
    // Eleven occupied levels would give a very steep curve, so the span is widened to 127 and the
    // added 8 in the code reports it.
    EXPECT_EQ(racs::AnalyzeTextHistogram(narrow.data(), sum(narrow), textParams(100), a), 0x1008);
    EXPECT_EQ(a.high - a.low, 127);
}

// Uniform levels 10..240: cuts 12 and 238, low 11, middle 125, and the log-count sums split
// 114, 114, 112, 114 around levels 68, 125 and 181, so r = 228 / 454.
TEST(RacsAdaptive, TextExponentFollowsTheStrength) {
    const auto h = uniform(10, 240, 100);
    const double r = 228.0 / 454.0;
    struct Case {
        std::uint32_t strength;
        double exponent;
    };
    // The exponent is 1 / r raised to strength / 100 and stops at 2.8. Strength 0 gives 1,
    // strength 100 gives 454 / 228 = 1.99, and 234 and 1000 both end at the limit.
    for (const Case& k : {Case{0, 1.0}, Case{100, 1 / r}, Case{234, 2.8}, Case{1000, 2.8}}) {
        SCOPED_TRACE(k.strength);
        racs::TextAnalysis a;
        racs::AnalyzeTextHistogram(h.data(), sum(h), textParams(k.strength), a);
        // The strength bends the curve but must not move its middle level.
        EXPECT_EQ(a.middle, 125);
        EXPECT_NEAR(a.exponent, k.exponent, 1e-9);
    }
    // 234 computes 1 / r^2.34, about 5, before the limit.
    EXPECT_NEAR(1 / std::pow(r, 2.34), 5.0, 0.05);
}

// ---- output gamma ----

TEST(RacsAdaptive, OutputGammaActsOnlyForTag0x200AndNot1) {
    for (std::uint32_t entries : {256u, 65536u}) {
        SCOPED_TRACE(entries);
        std::vector<std::uint16_t> buffer(3 * 65536);
        racs::TableGeometry g;
        g.bytesPerEntry = entries == 256 ? 1 : 2;
        g.maximum = entries == 256 ? 255 : 65535;
        g.entries = entries;
        g.table[0] = reinterpret_cast<std::uint8_t*>(buffer.data());
        // The ramp's middle entry has to lie strictly between 0 and the maximum, because raising
        // either end value to 1 / 2.2 gives the same value again and would hide the effect.
        racs::MakeLinearCurve(g, 0, 230, 20);
        const std::vector<std::uint16_t> before = buffer;
        const std::uint32_t middle = g.get(0, entries / 2);
        // Each of the first two breaks one condition: the right tag with a factor of 1, and a
        // factor of 2.2 under another tag. Only the third meets both.
        const STADOutputGamma one{0x200, {}, 1.0}, other{0x100, {}, 2.2}, applied{0x200, {}, 2.2};
        racs::ApplyOutputGamma(&one, g, 0);
        EXPECT_EQ(buffer, before);
        racs::ApplyOutputGamma(&other, g, 0);
        EXPECT_EQ(buffer, before);
        racs::ApplyOutputGamma(&applied, g, 0);
        EXPECT_GT(g.get(0, entries / 2), middle) << "1 / 2.2 lifts the middle";
    }
}

// ---- the histogram-fitted curves ----

TEST(RacsAdaptive, AdjacentCutsWidenToThreeLevels) {
    struct Case {
        int lo, hi, wantLo, wantHi;
    };
    // Cuts move outwards by one level on each side: 5 and 6 become 4 and 7. At the ends of the
    // range the result stays within 0..255, so 0 and 0 become 0 and 2, and 255 and 255 become 253
    // and 255.
    for (const Case& k : {Case{5, 5, 4, 6}, Case{5, 6, 4, 7}, Case{0, 0, 0, 2}, Case{0, 1, 0, 2},
                          Case{254, 255, 253, 255}, Case{255, 255, 253, 255}}) {
        // The function changes its arguments, so it works on copies and the row stays intact for
        // the messages.
        int lo = k.lo, hi = k.hi;
        racs::widenAdjacentCuts(lo, hi);
        EXPECT_EQ(lo, k.wantLo) << k.lo << " " << k.hi;
        EXPECT_EQ(hi, k.wantHi) << k.lo << " " << k.hi;
    }
}

TEST(RacsAdaptive, MarginBalanceMovesTheDarkCutOfALargeDarkMargin) {
    std::vector<std::int64_t> c(65536);
    racs::Analysis256 a;
    // Levels 100..255: 100 dark levels unused, none bright.
    const auto dark = uniform(100, 255, 100);
    racs::AnalyzeHistogram256(dark.data(), sum(dark), 100, 100, 0.01, 1, 1, c.data(), a);
    // The one percent cut alone would lie near level 101, as 156 levels of 100 pixels make 15600.
    // A value under 10 shows that the balance with the empty bright margin pulled it down.
    EXPECT_LT(a.low, 10);
    EXPECT_GE(a.high, 250);
    // Equal margins keep the cuts.
    const auto even = uniform(40, 215, 100);
    // There are 40 unused levels on either side. One percent of 17600 pixels is 176, reached at
    // the second level from each end, hence 41 and 214.
    racs::AnalyzeHistogram256(even.data(), sum(even), 100, 100, 0.01, 1, 1, c.data(), a);
    EXPECT_NEAR(a.low, 41, 1);
    EXPECT_NEAR(a.high, 214, 1);
}

// The word array of a special curve with the values stadWithMethods uses, so the analysis can be
// tested without a container. The shaping constant of 1e-4 puts cut pair A at 0.01 / 1e-4 = 100,
// which is one percent.
racs::KneeParameters specialKnee(double spanLimit = 16384) {
    std::uint32_t w[22] = {100,  50, 50, 100,  10, 100, 500,  5000, 10, 100, 500,
                           5000, 0,  0,  1000, 0,  0,   1000, 0,    0,  500, 500};
    // Word 12 is the span limit, the same position at which the parameter reader stores it.
    w[12] = static_cast<std::uint32_t>(spanLimit);
    return racs::kneeParameters22(w, 1e-4);
}

TEST(RacsAdaptive, PairAMarginsOverTheSpanLimitAreScaled) {
    std::vector<std::uint32_t> h(65536, 0);
    // Levels 20000 to 40000 inclusive are 20001 levels of 10 pixels, hence the total of 200010
    // passed below.
    for (int i = 20000; i <= 40000; ++i) h[i] = 10;
    std::vector<std::int64_t> c(65536);
    racs::Analysis65536 a;
    const racs::KneeParameters k = specialKnee(16384);
    EXPECT_EQ(racs::AnalyzeHistogram65536(h.data(), 200010, k, 1e-4, c.data(), a), 0x3088);
    // Pair A's cuts (1 % each) lie near 20200 and 39800: margins 20200 + 25735; both shrink by
    // the same share to add up to the limit.
    const double margin = 20200.0 + (65535 - 39800);
    // The margins add up to 45935. Scaled by 16384 / 45935, the dark one drops from 20200 to about
    // 7205 and the bright one from 25735 to about 9179. The tolerances allow for rounding and for
    // cuts that fall a few levels aside.
    EXPECT_NEAR((65535 - a.brightEnd) + a.darkEnd, 16384, 2);
    EXPECT_NEAR(a.darkEnd, 20200 * 16384 / margin, 30);
    // Under the limit the code stays 0x3080.
    EXPECT_EQ(racs::AnalyzeHistogram65536(h.data(), 200010, specialKnee(60000), 1e-4, c.data(), a), 0x3080);
}

// Sizes the buffer first and takes the pointers afterwards, as a later resize would leave them
// dangling. Entry size, count and maximum keep the defaults of TableGeometry, which have to
// describe 16-bit tables.
racs::TableGeometry geometry16(std::vector<std::uint16_t>& buffer) {
    buffer.assign(3 * 65536, 0);
    racs::TableGeometry g;
    for (int t = 0; t < 3; ++t) g.table[t] = reinterpret_cast<std::uint8_t*>(buffer.data() + 65536 * t);
    return g;
}

TEST(RacsAdaptive, ExponentPercentsZeroGiveLinearRamps) {
    std::vector<std::uint32_t> h(65536, 0);
    // An uneven histogram, with a spike at every seventh level and a count that grows with the
    // level: level 5005 gets 1 + 40 + 1 = 42. Its shape would show in an exponent fitted to it,
    // yet the special words carry no exponent percents and the result must be exactly 1.
    for (int i = 5000; i < 60000; ++i) h[i] = 1 + (i % 7 == 0 ? 40 : 0) + i / 5000;
    std::vector<std::int64_t> c(65536);
    racs::Analysis65536 a;
    std::uint64_t n = 0;
    for (std::uint32_t v : h) n += v;
    const racs::KneeParameters k = specialKnee();
    racs::AnalyzeHistogram65536(h.data(), n, k, 1e-4, c.data(), a);
    EXPECT_EQ(a.exponent, 1.0);
    std::vector<std::uint16_t> power, linear;
    const racs::TableGeometry gp = geometry16(power), gl = geometry16(linear);
    racs::MakePowerKneeCurve(gp, 0, a, 1e-4, k);
    racs::MakeLinearKneeCurve(gl, 0, a, 1e-4, k);
    // With exponent 1 the power curve is the linear one computed by another route, so the two may
    // differ by rounding only.
    for (int i = 0; i < 65536; ++i) ASSERT_NEAR(power[i], linear[i], 1) << i;
}

// A ramp 10000..50000 with its shoulder knee at 40000: the tangent there meets M at 50000.
TEST(RacsAdaptive, AShoulderWhoseTangentMeetsMBeyondItsEndStaysTheRamp) {
    racs::Analysis65536 a;
    // All dark points coincide, which gives the toe no width and leaves the shoulder as the only
    // part that can bend.
    a.rampDark = a.toeKnee = a.toeEnd = a.darkEnd = 10000;
    a.rampBright = a.brightEnd = 50000;
    a.shoulderKnee = 40000;
    const racs::KneeParameters k = specialKnee();
    std::vector<std::uint16_t> plain, shaped;
    const racs::TableGeometry gp = geometry16(plain), gs = geometry16(shaped);
    // The shoulder would end at 45000, before the tangent reaches the maximum at 50000, so there
    // is no room for a bend and the plain ramp must remain.
    a.shoulderEnd = 45000;
    racs::MakeLinearKneeCurve(gp, 0, a, 1e-4, k);
    for (int x : {0, 10000, 20000, 40000, 44999, 49999, 50000, 65535})
        EXPECT_EQ(plain[x], x <= 10000 ? 0 : x >= 50000 ? 65535 : std::uint32_t((x - 10000) * 65535.0 / 40000)) << x;
    // With the end beyond the tangent's point the shoulder bends off and still reaches M there.
    a.shoulderEnd = 56000;
    racs::MakeLinearKneeCurve(gs, 0, a, 1e-4, k);
    EXPECT_LT(shaped[48000], plain[48000]);
    // Below the knee at 40000 the two curves must agree, since the shoulder may change only what
    // lies above it.
    EXPECT_EQ(shaped[39999], plain[39999]);
    // The bend has to use up its longer range and arrive close to the maximum just before 56000,
    // not level off early.
    EXPECT_GE(shaped[55999], 65000);
    for (int i = 1; i < 65536; ++i) ASSERT_GE(shaped[i], shaped[i - 1]) << i;
}

// ---- degenerate histograms ----

TEST(RacsAdaptive, DegenerateHistogramsGiveTablesWithinRange) {
    struct Hist {
        const char* name;
        int level;
        std::uint32_t count;
    };
    // Each histogram occupies at most one level, so cuts, spans and fitted exponents have nothing
    // to spread over. The empty one has a total of 0, which would turn any share of the total into
    // a division by zero.
    const Hist hists[] = {
        {"one pixel", 77, 1}, {"black", 0, 5000}, {"white", 255, 5000}, {"one bin", 200, 1000000}, {"empty", 0, 0}};
    for (const Hist& hs : hists)
        for (std::uint32_t entries : {256u, 65536u}) {
            SCOPED_TRACE(std::string(hs.name) + " " + std::to_string(entries));
            racs::StadContext ctx;
            ctx.buffers = std::make_unique<racs::STADBuffers>();
            ASSERT_TRUE(ctx.buffers->allocate());
            // Parameters of the ramps, including knee words of 0.
            const Bytes c = containerWith(stadWithMethods());
            tagSTAD_IMAGE_INFO im{0x1080, 1, 8, 1, 1, 64, 64, 64, 75, 75, 0, 0, 64, 64, 16, 16};
            std::uint32_t word = 0;
            ASSERT_EQ(LoadParameterOfSTAD("", &im, &ctx.params, &word, c.size(), c.data()), 0);
            ctx.buffers->value[3][hs.level] = hs.count;
            // The fine histogram is derived from the coarse one at the same index 3, so the
            // 256-level and the 65536-level methods see the same pixels.
            racs::ExpandHistogram256To65536(ctx.buffers->value[3].data(), ctx.buffers->value16.data() + 3 * 65536);
            std::vector<std::uint16_t> buffer(3 * 65536);
            racs::TableGeometry g;
            g.bytesPerEntry = entries == 256 ? 1 : 2;
            g.maximum = entries == 256 ? 255 : 65535;
            g.entries = entries;
            // All three tables share one buffer, which is enough because the image has one channel
            // and only table 0 is read back.
            for (int t = 0; t < 3; ++t) g.table[t] = reinterpret_cast<std::uint8_t*>(buffer.data());
            for (int t = 0; t < 3; ++t) g.base[t] = ctx.buffers->tables.data();
            // An identity base table, so whatever a method takes from it stays within range and a
            // value too large must come from the method.
            for (std::uint32_t i = 0; i < 65536; ++i) ctx.buffers->tables[i] = static_cast<std::uint16_t>(i);
            auto check = [&](const char* method) {
                for (std::uint32_t i = 0; i < entries; ++i) ASSERT_LE(g.get(0, i), g.maximum) << method << " " << i;
            };
            for (std::uint8_t toneClass : {std::uint8_t{0x11}, std::uint8_t{0x22}, std::uint8_t{0x33}}) {
                // Has to run again for every tone class before the curves are made, as they work
                // from the histogram it leaves in the context.
                racs::MakeAnalysisHistogram(ctx, g, 1, toneClass);
                racs::MakeTextCurve(ctx, g, nullptr);
                check("text");
                racs::MakeMixedCurve256(ctx, g, toneClass, nullptr);
                check("mixed 256");
                // The knee methods differ in the parameter words they use, so each can meet the
                // degenerate cuts in its own way.
                for (racs::KneeMethod m :
                     {racs::KneeMethod::Mixed, racs::KneeMethod::Special80, racs::KneeMethod::SpecialC0}) {
                    racs::MakeKneeCurve(ctx, g, m, toneClass, nullptr);
                    check("knee");
                }
            }
        }
}

// ---- the simulator's pages through RACSCalc ----

struct Calc {
    // The start value of -9 is set here and not by the plug-in, so it cannot pass for the success
    // value 0.
    std::int32_t result = -9;
    std::uint32_t type = 0, tableCode = 0;
    std::vector<std::uint16_t> table;
};

// Takes one page through the whole life of a plug-in session and returns plain copies. The
// container is handed over as a bare pointer, so the caller has to keep it alive until this
// returns.
Calc throughPlugIn(const Page& page, int dpi, const Bytes& container) {
    Calc out;
    RACSWork* w = nullptr;
    const RACSInitParam init{kRACSModeAdaptiveGamma, 0, container.data()};
    EXPECT_EQ(RACSInit(&w, &init), 0);
    RACSImageInfo src = racsImageOf(page, dpi);
    // The destination starts as a copy of the source description, and the call reports the
    // detected document type in it.
    RACSImageInfo dst = src;
    out.result = RACSCalc(&w, &src, page.pixels.data(), &dst, nullptr);
    out.type = static_cast<std::uint32_t>(dst.documentType);
    out.tableCode = w->tableCode;
    // Table and code belong to the session, so they are copied out before RACSFree. Without a
    // table the vector stays empty, which callers can tell by its size.
    if (w->table16to16) out.table.assign(w->table16to16, w->table16to16 + 65536);
    EXPECT_EQ(RACSFree(&w), 0);
    return out;
}

TEST(RacsAdaptivePages, TheTextPageIsStretchedFromInkToPaper) {
    // The page at 300 dpi (8-bit) and 150 dpi (16-bit), reduced by the plug-in to its 75-dpi preview.
    for (Form form : {Form::Bits8, Form::Bits16L}) {
        const int dpi = form == Form::Bits8 ? 300 : 150;
        const Page page = scenePage("text", 8, 10.5, dpi, form);
        for (const char* model : {"sim-ccd2", "sim-ccd4", "sim-cis"}) {
            SCOPED_TRACE(std::string(model) + " at " + std::to_string(dpi));
            const Bytes container = readFile(std::string(QL_MODELS_BUILD_DIR) + "/" + model + "/" + model + ".ipp");
            // Stops early if the file could not be read or is only a fragment, since later
            // failures would then say nothing about the curve.
            ASSERT_GT(container.size(), 1000u);
            const Calc k = throughPlugIn(page, dpi, container);
            ASSERT_EQ(k.result, 0);
            EXPECT_EQ(k.type, 0x1000u);
            EXPECT_EQ(k.tableCode, std::uint32_t(kRACSTableText));
            // An ASSERT, because the lines below index the table and must not run on an empty one.
            ASSERT_EQ(k.table.size(), 65536u);
            EXPECT_TRUE(nonDecreasing({k.table.begin(), k.table.end()}));
            // Multiplying by 257 takes an 8-bit level to 16 bits, as 255 * 257 = 65535. Level 200
            // is 51400 and must rise to at least 62258, while level 70 is 17990 and must fall
            // below 16384. The identity table would fail both checks, so passing them proves a
            // stretch.
            EXPECT_GE(k.table[200 * 257], 0.95 * 65535) << "paper";
            EXPECT_LT(k.table[70 * 257], 0.25 * 65535) << "ink";
        }
    }
}

TEST(RacsAdaptivePages, ThePhotographKeepsTheIdentity) {
    const Bytes container = readFile(std::string(QL_MODELS_BUILD_DIR) + "/sim-ccd2/sim-ccd2.ipp");
    const Calc k = throughPlugIn(scenePage("photos", 8, 10.5, 75, Form::Bits16L), 75, container);
    ASSERT_EQ(k.result, 0);
    EXPECT_EQ(k.type, 0x3000u);
    EXPECT_EQ(k.tableCode, std::uint32_t(kRACSTablePhoto));
    // Every entry is compared, as even a slight bend in the curve would alter the tones of a
    // photograph.
    for (std::uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(k.table[i], i);
}

}  // namespace
