// Generated book pages through a handle: the analysis finds the shading, the bands correct it.
#include <gtest/gtest.h>

#include <cstring>

#include "filters/book_shadow/ruze_generation1.h"
#include "filters/book_shadow/testing/book_checks.h"
#include "filters/book_shadow/testing/ruze_testing.h"
#include "sim/scene/book_page.h"

using namespace ruze_testing;
using sim::scene::BookPage;
using sim::scene::BookPageOptions;

namespace {

constexpr char kKey[] = "SIM-CCD4        ";

// Describes the whole page, with dpi cut to a whole number for both directions. Tests copy the
// result and change height and firstLine to describe a band.
tagRUZE_IMAGE_INFO infoOf(const BookPage& p, double dpi) {
    const auto r = static_cast<std::uint32_t>(dpi);
    return tagRUZE_IMAGE_INFO{std::uint32_t(p.width),   p.lineBytes,          std::uint32_t(p.height), r, r, 0, 0,
                              std::uint16_t(p.samples), std::uint16_t(p.bits)};
}
// One tone channel per sample, as CorrectBand demands; any other count is refused as a bad tone
// table.
tagRUZE_GAMMA_INFO gammaOf(const BookPage& p) {
    return tagRUZE_GAMMA_INFO{std::uint32_t(p.toneKind), p.toneEntries, std::uint32_t(p.samples)};
}

// The test block with the full strength at every level.
cf::Dictionary bookSource(int generation) {
    cf::Dictionary d = parameterSource(generation);
    d.set("stepLimits", numbers({40, 60, 8, 200, 30, 100, 100, 100, 2, 50, 50, 1, 3, 60, 60, 2, 4, 70, 70, 3}));
    return d;
}

// Keeps the container, the 16-byte area and the library's handle together for as long as the
// handle lives. It cannot be copied, since both copies would terminate the same handle.
class Handle {
public:
    explicit Handle(int generation, std::vector<std::uint8_t> container = {}) {
        container_ = container.empty() ? containerWith(kKey, parameterBlock(bookSource(generation))) : container;
        // The result is kept for the test to check, because a fatal gtest assertion cannot be used
        // in a constructor.
        init_ = RuZE_Initialize(container_.data(), static_cast<std::uint32_t>(container_.size()), kKey, area16_, &area,
                                &handle_);
    }
    ~Handle() { RuZE_Terminate(area16_, handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    std::int32_t initResult() const { return init_; }
    // Fills area and the context behind the handle. It has to succeed before correct is called,
    // which otherwise returns kRuZEOutOfOrder. The page analysed may have another resolution than
    // the pages corrected later.
    std::int32_t analyse(const BookPage& p, double dpi, std::uint16_t level = 1) {
        const tagRUZE_IMAGE_INFO info = infoOf(p, dpi);
        const tagRUZE_GAMMA_INFO g = gammaOf(p);
        return RuZE_Analyze(p.pixels.data(), &info, p.tone.data(), &g, level, area16_, &area, handle_);
    }
    // Corrects the page in bands of `lines`; the destination is the source unless `apart`.
    std::int32_t correct(const BookPage& p, double dpi, int lines, std::vector<std::uint8_t>& out, bool apart = false) {
        // The description of the whole page goes with every call, while band carries the part's
        // own height and first line.
        const tagRUZE_IMAGE_INFO whole = infoOf(p, dpi);
        const tagRUZE_GAMMA_INFO g = gammaOf(p);
        std::vector<std::uint8_t> src = p.pixels;
        out.assign(src.size(), 0);
        for (int y = 0; y < p.height; y += lines) {
            tagRUZE_IMAGE_INFO band = whole;
            band.height = std::uint32_t(std::min(lines, p.height - y));
            band.firstLine = std::uint32_t(y);
            std::uint8_t* s = src.data() + std::size_t(y) * p.lineBytes;
            std::uint8_t* d = apart ? out.data() + std::size_t(y) * p.lineBytes : s;
            // Stops at the first refused band and returns its code; out then still holds the zeros
            // it was given above.
            if (const std::int32_t r = RuZE_Correction(&whole, d, s, &band, p.tone.data(), &g, area16_, handle_);
                r != 0)
                return r;
        }
        if (apart)
            EXPECT_EQ(src, p.pixels) << "the source stays as it was";
        else
            out = src;
        return 0;
    }
    // The handle is the context itself, so tests can read the analysis results and alter tables or
    // cache flags between calls.
    tagRUZE_INFODATA& context() { return *static_cast<tagRUZE_INFODATA*>(handle_); }
    tagRUZE_AREA_INFO area{};

private:
    std::vector<std::uint8_t> container_;
    std::uint8_t area16_[16] = {};
    void* handle_ = nullptr;
    std::int32_t init_ = -1;
};

BookPageOptions pageOptions(int way, double dpi, int bits, double gamma) {
    BookPageOptions s;
    s.way = way;
    s.dpi = dpi;
    s.bits = bits;
    s.gamma = gamma;
    // Kind and entry count go together: kind 2 has 65536 possible outputs and kind 1 has 256, the
    // sizes InvertGammaTable gives the inverse.
    s.kind = bits == 16 ? 2 : 1;
    s.entries = bits == 16 ? 65536 : 256;
    return s;
}

}  // namespace

// The analysis sees a 75 dpi page and its tables correct the same layout at 300 dpi, so finding
// the gutter and stretching the table by four are tested together, for upright and level gutters
// and both depths.
TEST(RuZEBook, GeneratedBooksAreFoundAndFlattened) {
    struct Case {
        int way, bits;
        double gamma;
    };
    for (const int generation : {1, 0})
        for (const Case c : {Case{2, 8, 1.8}, Case{2, 16, 2.2}, Case{3, 8, 2.2}, Case{3, 16, 1.8}}) {
            SCOPED_TRACE(testing::Message() << "generation " << generation << ", way " << c.way << ", " << c.bits
                                            << " bits, tone " << c.gamma);
            const BookPage small = sim::scene::makeBookPage(pageOptions(c.way, 75, c.bits, c.gamma));
            const BookPage big = sim::scene::makeBookPage(pageOptions(c.way, 300, c.bits, c.gamma));
            Handle h(generation);
            ASSERT_EQ(h.initResult(), 0);
            ASSERT_EQ(h.analyse(small, 75), 0);
            const tagRUZE_DATA& d = h.context().data;
            // Fatal, because the ranges and the table read below are chosen by this value.
            ASSERT_EQ(d.way, std::uint32_t(c.way));
            EXPECT_EQ(h.area.way, std::uint32_t(c.way));
            const tagRUZE_SIDE_RANGES& r = c.way == 2 ? d.column_ranges : d.row_ranges;
            ASSERT_TRUE(r.flags & ruze::kFoundGutter);
            // Positions are in pixels of the 75 dpi page, and two pixels either way are accepted.
            EXPECT_NEAR(r.gutterStart, small.gutterStart, 2);
            EXPECT_NEAR(r.gutterEnd, small.gutterEnd, 2);
            ASSERT_TRUE(r.flags & ruze::kFoundLeftEdge);
            ASSERT_TRUE(r.flags & ruze::kFoundRightEdge);
            EXPECT_NEAR(r.leftEnd, small.leftEdgeEnd, 2);
            EXPECT_NEAR(r.rightStart, small.rightEdgeStart, 2);
            const auto& table = c.way == 2 ? d.column_gutter_table : d.row_gutter_table;
            // 256 leaves a pixel unchanged, so no entry may darken this page.
            for (std::uint16_t v : table) EXPECT_GE(v, 256);

            std::vector<std::uint8_t> out;
            ASSERT_EQ(h.correct(big, 300, 1, out), 0);
            // 8-bit pages come out 2.6 to 4.2 % dark in the gutter: the gain search on the 8-bit
            // linear copy finds the deepest gain 2.6 to 3.7 % low (16 bits: 1 to 1.6 %), and the
            // table's mapping to 300 dpi, an entry starting its four columns, adds up to 1 % on the
            // flanks even with the page's true gains (0.2 to 0.6 % at 75 dpi). The 8-bit loss is the
            // tone table's: with an identity table the 8-bit page's gutter reaches 632 of 640 (16 bits
            // 634), with 1.8 only 621, its output taking one level per 1.7 linear ones near the paper's
            // white; the pair gains measured over a 60-column flank multiply to 1.8 % short (16 bits
            // 0.7 %). On every page the gutter's first and last positions stay at 256 (0.3 to 0.8 %
            // of the light they hold), and its middle rises only while both flanks' steps improve.
            const Flatness f = flatness(big, out, c.way, c.bits == 16 ? 0.03 : 0.05);
            EXPECT_EQ(f.off, 0) << "of " << f.checked << " positions at least 20 % below, the worst at " << f.worst;
            // Keeps the test from passing with hardly any shaded position compared.
            EXPECT_GT(f.checked, 10);
        }
}

// With way 1 there is neither a column nor a line table to apply, so the output must equal the
// input byte for byte, even through the in-place path.
TEST(RuZEBook, UniformPageChangesNothing) {
    BookPageOptions s = pageOptions(1, 75, 8, 2.2);
    s.text = false;
    const BookPage page = sim::scene::makeBookPage(s);
    for (const int generation : {1, 0}) {
        Handle h(generation);
        ASSERT_EQ(h.analyse(page, 75), 0);
        EXPECT_EQ(h.context().data.way, 1u);
        EXPECT_EQ(h.area.way, 1u);
        std::vector<std::uint8_t> out;
        ASSERT_EQ(h.correct(page, 75, 7, out), 0);
        EXPECT_EQ(out, page.pixels);
    }
}

TEST(RuZEBook, BandSizesAndDestinationsAgree) {
    for (const int generation : {1, 0})
        for (int way : {2, 3}) {
            const BookPage small = sim::scene::makeBookPage(pageOptions(way, 75, 8, 1.8));
            const BookPage big = sim::scene::makeBookPage(pageOptions(way, 150, 8, 1.8));
            Handle h(generation);
            ASSERT_EQ(h.analyse(small, 75), 0);
            std::vector<std::uint8_t> one, seven, many, apart;
            ASSERT_EQ(h.correct(big, 150, 1, one), 0);
            ASSERT_EQ(h.correct(big, 150, 7, seven), 0);
            ASSERT_EQ(h.correct(big, 150, 64, many), 0);
            // The run with a separate destination also checks, inside correct, that the source is
            // not written.
            ASSERT_EQ(h.correct(big, 150, 7, apart, true), 0);
            // Without this, four uncorrected copies would agree as well.
            EXPECT_NE(one, big.pixels) << way;
            EXPECT_EQ(one, seven) << way;
            EXPECT_EQ(one, many) << way;
            EXPECT_EQ(one, apart) << way;
        }
}

// Uses one line from the middle of the page and changes only the tone table between calls, so a
// difference in the output comes from the table.
TEST(RuZEBook, CachedInverseFollowsTheToneTable) {
    const BookPage small = sim::scene::makeBookPage(pageOptions(2, 75, 8, 1.8));
    Handle h(1);
    ASSERT_EQ(h.analyse(small, 75), 0);
    const tagRUZE_IMAGE_INFO whole = infoOf(small, 75);
    tagRUZE_GAMMA_INFO g = gammaOf(small);
    tagRUZE_IMAGE_INFO band = whole;
    band.height = 1;
    // The middle line crosses the upright gutter, where there are gains to apply.
    const int y = small.height / 2;
    band.firstLine = std::uint32_t(y);
    const std::uint8_t* line = small.pixels.data() + std::size_t(y) * small.lineBytes;
    // Starts from the untouched line each time and corrects it in place, so no result builds on an
    // earlier one.
    auto run = [&](const std::vector<std::uint8_t>& tone, std::vector<std::uint8_t>& out) {
        out.assign(line, line + small.lineBytes);
        return RuZE_Correction(&whole, out.data(), out.data(), &band, tone.data(), &g, nullptr, &h.context());
    };
    // A fresh handle for each table gives the reference: the cache must give the same.
    std::vector<std::uint8_t> identity(small.tone.size());
    // Each channel's 256 entries run from 0 to 255, so the table still rises within every channel.
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<std::uint8_t>(i % 256);
    std::vector<std::uint8_t> first, second, again;
    ASSERT_EQ(run(small.tone, first), 0);
    ASSERT_EQ(run(identity, second), 0);
    EXPECT_NE(first, second) << "the changed table is taken at the next band";
    // The cache now holds the identity table, so this call has to build the first inverse again
    // and must reach the first result.
    ASSERT_EQ(run(small.tone, again), 0);
    EXPECT_EQ(first, again);
    // Without memory for the inverse: 224 and the destination untouched.
    h.context().tone.refuseAllocation = true;
    std::vector<std::uint8_t> out(line, line + small.lineBytes), dest(small.lineBytes, 7);
    // The identity table is passed because the cache holds the page's own: a matching table would
    // be served from the cache and never reach the refusal.
    EXPECT_EQ(RuZE_Correction(&whole, dest.data(), out.data(), &band, identity.data(), &g, nullptr, &h.context()),
              kRuZENoMemory);
    // The value 7 shows that the refusal comes before the band is copied.
    EXPECT_EQ(dest, std::vector<std::uint8_t>(small.lineBytes, 7));
    // A falling table: 49.
    BookPageOptions s = pageOptions(2, 75, 8, 1.8);
    s.decreasing = true;
    const BookPage bad = sim::scene::makeBookPage(s);
    // The falling table differs from the kept one, so the cache cannot answer for it and the
    // rising test runs.
    EXPECT_EQ(RuZE_Correction(&whole, out.data(), out.data(), &band, bad.tone.data(), &g, nullptr, &h.context()),
              kRuZEToneTableNotRising);
}

// Covers the refusals a caller can meet and the one case that succeeds without correcting.
TEST(RuZEBook, CorrectionChecks) {
    const BookPage small = sim::scene::makeBookPage(pageOptions(2, 75, 8, 1.8));
    Handle h(1);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(h.correct(small, 75, 1, out), kRuZEOutOfOrder) << "before the analysis";
    ASSERT_EQ(h.analyse(small, 75), 0);
    tagRUZE_IMAGE_INFO whole = infoOf(small, 75), band = whole;
    const tagRUZE_GAMMA_INFO g = gammaOf(small);
    std::vector<std::uint8_t> px = small.pixels;
    // Only the band's line length is made too short; the page description stays valid, so the
    // refusal is due to the band.
    band.lineBytes -= 1;  // shorter than its pixels
    EXPECT_EQ(RuZE_Correction(&whole, px.data(), px.data(), &band, small.tone.data(), &g, nullptr, &h.context()),
              kRuZEBadWidth);
    // A failed analysis that left no table copies the band.
    h.context().data.column_gutter_table.clear();
    band = whole;
    std::vector<std::uint8_t> dest(px.size());
    EXPECT_EQ(RuZE_Correction(&whole, dest.data(), px.data(), &band, small.tone.data(), &g, nullptr, &h.context()), 0);
    EXPECT_EQ(dest, px);
}

// Unlike the gutter, the band beside it is brighter than the page and needs gains below 256. The
// parameters must include lightArea for this, so the test builds its own container.
TEST(RuZEBook, AnOverBrightBandBesideALevelGutterIsFoundAndDarkened) {
    BookPageOptions s = pageOptions(3, 75, 16, 2.2);
    s.light_gain = 0.25;
    const BookPage small = sim::scene::makeBookPage(s);
    s.dpi = 150;
    const BookPage big = sim::scene::makeBookPage(s);
    // Checks that the generated page has such a band at all before looking for it.
    ASSERT_GE(small.lightStart, 0);
    cf::Dictionary source = bookSource(1);
    source.set("lightArea", numbers({1, 1, 50, 5}));
    Handle h(1, containerWith(kKey, parameterBlock(source)));
    ASSERT_EQ(h.analyse(small, 75), 0);
    const tagRUZE_DATA& d = h.context().data;
    ASSERT_EQ(d.way, 3u);
    const tagRUZE_SIDE_RANGES& r = d.row_ranges;
    ASSERT_TRUE(r.flags & ruze::kFoundLight)
        << "gutter " << r.gutterStart << ".." << r.gutterEnd << ", band " << small.lightStart << ".." << small.lightEnd;
    // The band must be reported beyond the gutter and not overlap it.
    EXPECT_GT(r.lightStart, r.gutterEnd);
    EXPECT_NEAR(r.lightEnd, small.lightEnd, 4);
    int darkening = 0;
    for (std::int32_t i = r.lightStart; i <= r.lightEnd; ++i) {
        // 128 is half of the neutral 256: no line may be darkened to less than half its light.
        EXPECT_GE(d.row_gutter_table[std::size_t(i)], 128) << i;
        // Counts the entries that really darken; a range found with all gains at 256 would fail
        // the check after the loop.
        darkening += d.row_gutter_table[std::size_t(i)] < 256;
    }
    EXPECT_GT(darkening, 0);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(h.correct(big, 150, 1, out), 0);
    // The band's lines come nearer the unshaded page than they were.
    const std::vector<double> plain = means(big, big.reference, 3), shaded = means(big, big.pixels, 3),
                              fixed = means(big, out, 3);
    double before = 0, after = 0;
    // The limits come from the 75 dpi page and are doubled for 150 dpi; the second condition stops
    // at the page's last line, as the doubled end could lie beyond it.
    for (int y = 2 * small.lightStart; y <= 2 * small.lightEnd && y < big.height; ++y) {
        // Relative distance from the unshaded page: a line at 220 where the plain one has 200 adds
        // 0.1. Taking absolute values keeps lines that are too bright from cancelling lines that
        // are too dark.
        before += std::abs(shaded[std::size_t(y)] / plain[std::size_t(y)] - 1);
        after += std::abs(fixed[std::size_t(y)] / plain[std::size_t(y)] - 1);
    }
    // Asks only for an improvement over the whole band, not for a flat result.
    EXPECT_LT(after, before);
}

// The column gains kept from band to band follow the table, the scan's resolution and the width.
TEST(RuZEBook, KeptColumnGainsFollowTheirTable) {
    const BookPage small = sim::scene::makeBookPage(pageOptions(2, 75, 8, 1.8));
    const BookPage big = sim::scene::makeBookPage(pageOptions(2, 150, 8, 1.8));
    // The second handle has not corrected anything when its table is altered, so it has no older
    // column gains to reuse and serves as the reference.
    Handle h(1), fresh(1);
    ASSERT_EQ(h.analyse(small, 75), 0);
    ASSERT_EQ(fresh.analyse(small, 75), 0);
    std::vector<std::uint8_t> before, after, expected;
    // Makes the first handle keep column gains for the unaltered table.
    ASSERT_EQ(h.correct(big, 150, 1, before), 0);
    for (auto* t : {&h.context().data.column_gutter_table, &fresh.context().data.column_gutter_table})
        for (std::size_t i = 0; i < t->size(); ++i) (*t)[i] = std::uint16_t((*t)[i] + (i % 3));
    ASSERT_EQ(h.correct(big, 150, 1, after), 0);
    ASSERT_EQ(fresh.correct(big, 150, 1, expected), 0);
    // Shows that the altered gains reach the pixels; otherwise stale gains would go unnoticed in
    // the next check.
    EXPECT_NE(before, after);
    EXPECT_EQ(after, expected);
    // The 75-dpi page through the same handle maps the table again.
    std::vector<std::uint8_t> small1, small2;
    // The table is the same as in the last call, but resolution and width differ. At 75 dpi each
    // column reads its own entry with no interpolation, so gains kept from 150 dpi would be wrong.
    ASSERT_EQ(h.correct(small, 75, 1, small1), 0);
    // Bands of 7 lines against single lines: the gains are reused within a page whatever the band
    // height.
    ASSERT_EQ(fresh.correct(small, 75, 7, small2), 0);
    EXPECT_EQ(small1, small2);
}
