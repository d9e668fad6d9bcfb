/*
 * Drives the RuZE_ calls through their C interface and ReduceImage directly, comparing return
 * codes, handle state and pixels with fixed expectations. The fixture RuZEHandle builds a
 * container around a generation 1 parameter block, and its tests follow the life of a handle:
 * initialise (state 1), analyse (state 4), correct band by band, terminate. Page supplies image
 * and tone table descriptions that agree with each other, and table rows then spoil one field at a
 * time. The tests outside the fixture make their own containers or pages for the version query, a
 * generation 0 handle, the plug-in factory and the reduction.
 */
#include <gtest/gtest.h>

#include <functional>

#include "filters/book_shadow/ruze_context.h"
#include "filters/book_shadow/testing/ruze_testing.h"
#include "platform/plugin/plugin_object.h"

using namespace ruze_testing;

namespace {

// The name is filled up with blanks to 16 characters. The padding counts: the same name without
// the blanks is refused with 214 in InitialiseChecksAndClears.
constexpr char kKey[] = "SIM-CCD2        ";

// An 8-bit image at `rx` × `ry` dpi with its tone table.
struct Page {
    tagRUZE_IMAGE_INFO info;
    std::vector<std::uint8_t> pixels;
    tagRUZE_GAMMA_INFO gammaInfo;
    std::vector<std::uint8_t> gamma;

    // Lines are packed, so lineBytes is w × samples at 8 bits: 40 columns of 3 samples give 120.
    // Each pixel byte is 200, a flat page, and the tone table has 256 zero entries per sample. A
    // test that changes depth or samples must adjust lineBytes itself if the description is to
    // stay consistent.
    Page(std::uint32_t w, std::uint32_t h, std::uint32_t rx, std::uint32_t ry, std::uint16_t samples = 3)
        : info{w, w * samples, h, rx, ry, 0, 0, samples, 8},
          pixels(std::size_t{w} * samples * h, 200), gammaInfo{1, 256, samples}, gamma(std::size_t{samples} * 256) {}
};

// GoogleTest builds a new fixture object for each test, so container, area record and handle are
// never shared between tests. A test has to call init() before analyse() or state(), and TearDown
// ends the handle whatever state the test left it in.
class RuZEHandle : public ::testing::Test {
protected:
    std::vector<std::uint8_t> container = containerWith(kKey, parameterBlock(parameterSource(1)));
    std::uint8_t area16[16] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;

    void TearDown() override { RuZE_Terminate(area16, handle); }
    std::int32_t init() {
        return RuZE_Initialize(container.data(), static_cast<std::uint32_t>(container.size()), kKey, area16, &area,
                               &handle);
    }
    std::int32_t analyse(Page& p, std::uint16_t level = 1) {
        return RuZE_Analyze(p.pixels.data(), &p.info, p.gamma.data(), &p.gammaInfo, level, area16, &area, handle);
    }
    // Reads through the handle without a null check, so it is meant for use after init() has
    // succeeded.
    std::uint32_t state() const { return static_cast<tagRUZE_INFODATA*>(handle)->state; }
};

}  // namespace

TEST_F(RuZEHandle, InitialiseChecksAndClears) {
    // Filling the record with a non-zero pattern first makes the clearing visible; with the zeros
    // of the fixture the checks below would pass even if nothing were written.
    std::memset(&area, 0x77, sizeof area);
    ASSERT_EQ(init(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(area.way, 0u) << "the whole record cleared";
    EXPECT_EQ(area.rightEdge.bottom, 0u);
    const auto* c = static_cast<tagRUZE_INFODATA*>(handle);
    EXPECT_EQ(c->data.column_ranges.axis, 1);
    EXPECT_EQ(c->data.row_ranges.axis, 2);
    EXPECT_EQ(c->data.recalc_tables, 1);
    // The resolution comes out of the parameter block. The 75 dpi seen here is what the page sizes
    // and the refused resolutions in the other tests are measured against.
    EXPECT_EQ(c->parameter.resolution, 75u);

    struct Row {
        const char* name;
        std::function<std::int32_t(void**)> call;
        std::int32_t expected;
    };
    // The last row passes size - 1 with the bytes themselves unchanged, so the only thing wrong is
    // the stated length.
    auto size = static_cast<std::uint32_t>(container.size());
    std::vector<std::uint8_t> noModule = ipp::build(ipp::Source{});
    const Row rows[] = {
        {"null area record",
         [&](void** h) { return RuZE_Initialize(container.data(), size, kKey, area16, nullptr, h); }, 17},
        {"null container", [&](void** h) { return RuZE_Initialize(nullptr, size, kKey, area16, &area, h); }, 17},
        {"zero length", [&](void** h) { return RuZE_Initialize(container.data(), 0, kKey, area16, &area, h); }, 17},
        {"null key", [&](void** h) { return RuZE_Initialize(container.data(), size, nullptr, area16, &area, h); }, 17},
        {"NUL-padded key",
         [&](void** h) { return RuZE_Initialize(container.data(), size, "SIM-CCD2", area16, &area, h); }, 214},
        {"no module",
         [&](void** h) {
             return RuZE_Initialize(noModule.data(), static_cast<std::uint32_t>(noModule.size()), kKey, area16, &area,
                                    h);
         },
         211},
        {"length one short",
         [&](void** h) { return RuZE_Initialize(container.data(), size - 1, kKey, area16, &area, h); }, 210},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from a non-null value shows that a failing call writes null to the handle
        // itself instead of leaving it as it was.
        void* h = reinterpret_cast<void*>(1);
        EXPECT_EQ(r.call(&h), r.expected);
        EXPECT_EQ(h, nullptr) << "no handle after a failure";
    }
    // A null handle pointer cannot be a table row, because the loop reads the handle back after
    // each call.
    EXPECT_EQ(RuZE_Initialize(container.data(), size, kKey, area16, &area, nullptr), 17);
}

TEST_F(RuZEHandle, CallsInOrder) {
    ASSERT_EQ(init(), 0);
    // The page already has the 75 dpi of the block, so this test is about the order of calls and
    // not about reduction.
    Page page(40, 30, 75, 75);
    std::vector<std::uint8_t> out(page.pixels.size());
    // The band starts as a copy of the page description; later only its height and first line
    // change.
    tagRUZE_IMAGE_INFO band = page.info;
    EXPECT_EQ(RuZE_Correction(&page.info, out.data(), page.pixels.data(), &band, page.gamma.data(), &page.gammaInfo,
                              area16, handle),
              16)
        << "a correction before the analysis";

    page.info.firstLine = 0;
    // A refused offset must leave state 1, otherwise the valid analysis that follows would be
    // answered with 16 like a second one.
    page.info.zero = 5;
    EXPECT_EQ(analyse(page), 17) << "X offset 5";
    EXPECT_EQ(state(), 1u);
    page.info.zero = 0;
    ASSERT_EQ(analyse(page), 0);
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(area.way, 1u) << "no shading found";
    EXPECT_EQ(analyse(page), 16) << "a second analysis";
    EXPECT_EQ(state(), 4u);

    // Bands are copied unchanged from source to destination.
    for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>(i * 7);
    // The pixel pattern i × 7 modulo 256 starts the three bands with different bytes: a band is 10
    // lines of 120 bytes, so they begin with 0, 208 and 160. A band copied to the wrong place
    // therefore shows up in the final comparison.
    band.height = 10;
    for (std::uint32_t first = 0; first < 30; first += 10) {
        band.firstLine = first;
        // Source and destination point at the first line of the band and not at the top of the
        // page: for first = 10 the offset is 1200 bytes. firstLine tells the call where in the
        // page that band lies.
        const std::size_t at = std::size_t{first} * page.info.lineBytes;
        ASSERT_EQ(RuZE_Correction(&page.info, out.data() + at, page.pixels.data() + at, &band, page.gamma.data(),
                                  &page.gammaInfo, area16, handle),
                  0);
    }
    EXPECT_EQ(out, page.pixels);
    EXPECT_EQ(
        RuZE_Correction(&page.info, out.data(), out.data(), &band, page.gamma.data(), &page.gammaInfo, area16, nullptr),
        17);
}

TEST_F(RuZEHandle, AnalysisArguments) {
    ASSERT_EQ(init(), 0);
    struct Row {
        const char* name;
        std::function<void(Page&, std::uint16_t&, bool&)> change;
        std::int32_t expected;
    };
    // Each row breaks one argument of an otherwise valid call. The two line length rows give 32
    // for the same reason: 40 pixels of 3 samples need 120 bytes at 8 bits, against 119 given, and
    // 240 at 16 bits, against 120 given. The 74 and 67 dpi rows lie below the 75 dpi of the block.
    const Row rows[] = {
        {"width 0", [](Page& p, auto&, auto&) { p.info.width = 0; }, 32},
        {"height 0", [](Page& p, auto&, auto&) { p.info.height = 0; }, 34},
        {"Y offset", [](Page& p, auto&, auto&) { p.info.firstLine = 1; }, 17},
        {"X 74 dpi", [](Page& p, auto&, auto&) { p.info.resolution_x = 74; }, 35},
        {"Y 67 dpi", [](Page& p, auto&, auto&) { p.info.resolution_y = 67; }, 36},
        {"2 samples", [](Page& p, auto&, auto&) { p.info.samples = 2; }, 38},
        {"12 bits", [](Page& p, auto&, auto&) { p.info.depth = 12; }, 39},
        {"lines shorter than their pixels", [](Page& p, auto&, auto&) { p.info.lineBytes -= 1; }, 32},
        {"16-bit pixels in 8-bit lines", [](Page& p, auto&, auto&) { p.info.depth = 16; }, 32},
        {"tone table of 1024", [](Page& p, auto&, auto&) { p.gammaInfo.size = 1024; }, 48},
        {"tone kind 3", [](Page& p, auto&, auto&) { p.gammaInfo.kind = 3; }, 48},
        {"one tone channel for three samples", [](Page& p, auto&, auto&) { p.gammaInfo.channels = 1; }, 48},
        {"level 3", [](Page&, std::uint16_t& level, auto&) { level = 3; }, 17},
        {"null area", [](Page&, auto&, bool& nullArea) { nullArea = true; }, 17},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Page, level and flag are made anew for each row so that one change cannot leak into the
        // next. The handle is shared, which works because a refused analysis leaves state 1.
        Page page(40, 30, 300, 300);
        std::uint16_t level = 2;
        bool nullArea = false;
        r.change(page, level, nullArea);
        EXPECT_EQ(RuZE_Analyze(page.pixels.data(), &page.info, page.gamma.data(), &page.gammaInfo, level, area16,
                               nullArea ? nullptr : &area, handle),
                  r.expected);
        EXPECT_EQ(state(), 1u) << "a refused analysis leaves the state";
    }
    Page page(40, 30, 300, 300);
    EXPECT_EQ(RuZE_Analyze(nullptr, &page.info, page.gamma.data(), &page.gammaInfo, 0, area16, &area, handle), 17);
    EXPECT_EQ(RuZE_Analyze(page.pixels.data(), &page.info, nullptr, &page.gammaInfo, 0, area16, &area, handle), 17);
    EXPECT_EQ(
        RuZE_Analyze(page.pixels.data(), &page.info, page.gamma.data(), &page.gammaInfo, 0, area16, &area, nullptr),
        17);
    // The same handle still accepts a valid page after all the refusals. The width is 75 × 40 /
    // 300 = 10.
    ASSERT_EQ(analyse(page), 0) << "a 300-dpi page is reduced";
    EXPECT_EQ(static_cast<tagRUZE_INFODATA*>(handle)->data.width, 10);
}

TEST_F(RuZEHandle, CorrectionArguments) {
    ASSERT_EQ(init(), 0);
    Page page(40, 30, 300, 300);
    // The analysis has to succeed first, because before it a correction is answered with 16, as
    // CallsInOrder shows.
    ASSERT_EQ(analyse(page), 0);
    struct Row {
        const char* name;
        std::function<void(tagRUZE_IMAGE_INFO&, tagRUZE_IMAGE_INFO&, tagRUZE_GAMMA_INFO&)> change;
        std::int32_t expected;
    };
    // The first argument of a change is the whole image, the second the band and the third the
    // tone table. Image and band are checked separately, so each has rows of its own.
    const Row rows[] = {
        {"image width 0", [](auto& i, auto&, auto&) { i.width = 0; }, 32},
        {"image height 0", [](auto& i, auto&, auto&) { i.height = 0; }, 34},
        {"image 3 bits", [](auto& i, auto&, auto&) { i.depth = 3; }, 39},
        {"band 2 samples", [](auto&, auto& b, auto&) { b.samples = 2; }, 38},
        {"band X 50 dpi", [](auto&, auto& b, auto&) { b.resolution_x = 50; }, 35},
        {"band Y 50 dpi", [](auto&, auto& b, auto&) { b.resolution_y = 50; }, 36},
        {"band lines short", [](auto&, auto& b, auto&) { b.lineBytes = 10; }, 32},
        {"tone table kind 0", [](auto&, auto&, auto& g) { g.kind = 0; }, 48},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Working on copies keeps the page valid for the next row and for the two null pointer
        // calls after the loop.
        tagRUZE_IMAGE_INFO image = page.info, band = page.info;
        tagRUZE_GAMMA_INFO g = page.gammaInfo;
        r.change(image, band, g);
        EXPECT_EQ(RuZE_Correction(&image, page.pixels.data(), page.pixels.data(), &band, page.gamma.data(), &g, area16,
                                  handle),
                  r.expected);
    }
    EXPECT_EQ(RuZE_Correction(&page.info, nullptr, page.pixels.data(), &page.info, page.gamma.data(), &page.gammaInfo,
                              area16, handle),
              17);
    EXPECT_EQ(RuZE_Correction(&page.info, page.pixels.data(), page.pixels.data(), &page.info, nullptr, &page.gammaInfo,
                              area16, handle),
              17);
}

TEST(RuZEAPIVersion, FromTheBlockOrNot) {
    std::vector<std::uint8_t> container = containerWith(kKey, parameterBlock(parameterSource(0)));
    // This call returns 1 for success and 0 for failure, the reverse of the calls that answer 0
    // when all is well. The version is set to 7 before each call so that both the 2 from the block
    // and the 65535 of a failure are seen to be written.
    std::uint32_t version = 7;
    EXPECT_EQ(RuZE_GetAPIVersion(container.data(), static_cast<std::uint32_t>(container.size()), kKey, &version), 1);
    EXPECT_EQ(version, 2u);
    std::vector<std::uint8_t> other = ipp::build(ipp::Source{{ipp::Module{0x10200, 0, 0, {}}}});
    version = 7;
    EXPECT_EQ(RuZE_GetAPIVersion(other.data(), static_cast<std::uint32_t>(other.size()), kKey, &version), 0);
    EXPECT_EQ(version, 65535u);
    version = 7;
    EXPECT_EQ(RuZE_GetAPIVersion(nullptr, 10, kKey, &version), 0);
    EXPECT_EQ(version, 65535u);
}

TEST(RuZEGeneration0, AnalysesAtItsResolutionOnly) {
    std::vector<std::uint8_t> container = containerWith(kKey, parameterBlock(parameterSource(0)));
    std::uint8_t area16[16];
    tagRUZE_AREA_INFO area;
    // Unlike generation 1, which reduces a 300 dpi page, generation 0 accepts only the block's own
    // 75 dpi. X and Y have separate codes: 300 × 300 gives 35, and 75 × 150, where X fits, gives
    // 36.
    for (auto [rx, ry, expected] : {std::tuple{75u, 75u, 0}, {300u, 300u, 35}, {75u, 150u, 36}}) {
        // Each round needs its own handle, since the state goes to 4 even when the analysis fails
        // and a used handle could not be analysed again.
        void* h = nullptr;
        ASSERT_EQ(
            RuZE_Initialize(container.data(), static_cast<std::uint32_t>(container.size()), kKey, area16, &area, &h),
            0);
        Page page(20, 10, rx, ry, 1);
        EXPECT_EQ(RuZE_Analyze(page.pixels.data(), &page.info, page.gamma.data(), &page.gammaInfo, 0, area16, &area, h),
                  expected);
        EXPECT_EQ(static_cast<tagRUZE_INFODATA*>(h)->state, 4u) << "generation 0 moves on even after a failure";
        RuZE_Terminate(area16, h);
    }
}

TEST(RuZEFactory, AnswersItsTypeAndInterface) {
    const cf::Uuid type = plugin_model::uuid(kRuZEPlugInTypeID), other = plugin_model::uuid(kRuZEFactoryID);
    // The factory's own identifier serves as a valid UUID that is not the plug-in type, so the
    // answer must be null.
    EXPECT_EQ(PelvaScannerRuZE(nullptr, reinterpret_cast<const CFUUIDBytes*>(other.bytes().data())), nullptr);
    auto* factory = static_cast<PlugInFactoryObject*>(
        PelvaScannerRuZE(nullptr, reinterpret_cast<const CFUUIDBytes*>(type.bytes().data())));
    ASSERT_NE(factory, nullptr);
    CFUUIDBytes iid, stranger;
    std::memcpy(&iid, plugin_model::uuid(kRuZEInterfaceID).bytes().data(), 16);
    std::memcpy(&stranger, other.bytes().data(), 16);
    // The non-null start value shows that a refused QueryInterface clears the result.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->table->QueryInterface(factory, stranger, &object), static_cast<std::int32_t>(0x80000004u));
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(factory->table->QueryInterface(factory, iid, &object), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(plugin_model::interfaceSlotCount(object), kRuZEFunctionTableSlots);
    // The interface object begins with a pointer to its function table, hence the double
    // indirection. Comparing two entries with the functions' addresses shows that the table leads
    // to the same functions the other tests call directly.
    auto* table = *static_cast<RuZEFunctionTable**>(object);
    EXPECT_EQ(table->RuZE_Initialize, &RuZE_Initialize);
    EXPECT_EQ(table->RuZE_Terminate, &RuZE_Terminate);
    // The interface and the factory are released separately, the interface first.
    table->common.Release(&object);
    factory->table->Release(factory);
    EXPECT_EQ(DllMain(nullptr, 0, nullptr), 1);
}

// ---- reduction ------------------------------------------------------------------------------

TEST(RuZEReduce, WindowsAndSums) {
    // The window is the input resolution divided by the target, rounded down: 149 / 75 gives 1 and
    // 150 / 75 gives 2.
    EXPECT_EQ(ruze::calc_SubSamplingWindow(75, 300), 4u);
    EXPECT_EQ(ruze::calc_SubSamplingWindow(75, 100), 1u);
    EXPECT_EQ(ruze::calc_SubSamplingWindow(75, 600), 8u);
    EXPECT_EQ(ruze::calc_SubSamplingWindow(75, 149), 1u);
    EXPECT_EQ(ruze::calc_SubSamplingWindow(75, 150), 2u);

    // Each 4 × 4 window of the 8 × 8 page becomes one pixel, so 2 × 2 pixels of 3 samples make the
    // 12 values checked. The result is 16 bits deep, and 8-bit input is scaled by 256: 200 × 256 =
    // 51200.
    Page block(8, 8, 300, 300);
    ruze::ReducedImage r;
    ASSERT_TRUE(ruze::ReduceImage(block.pixels.data(), block.info, 75, r));
    EXPECT_EQ(r.info.width, 2u);
    EXPECT_EQ(r.info.height, 2u);
    EXPECT_EQ(r.info.lineBytes, 2u * 3 * 2);
    EXPECT_EQ(r.info.depth, 16);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(r.pixels[i], 51200) << i;

    // 16-bit samples are divided as they are; channels stay apart.
    Page wide(8, 4, 300, 300);
    wide.info.depth = 16;
    wide.info.lineBytes = 8 * 3 * 2;
    // These samples replace the page's own bytes, of which only the description is used. The
    // channels hold 1000, 2000 and 3000, so any mixing would change the averages; index 5 is the
    // third channel of the second pixel.
    std::vector<std::uint16_t> samples(8 * 3 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(1000 * (i % 3 + 1));
    ASSERT_TRUE(ruze::ReduceImage(samples.data(), wide.info, 75, r));
    EXPECT_EQ(r.pixels[0], 1000);
    EXPECT_EQ(r.pixels[1], 2000);
    EXPECT_EQ(r.pixels[5], 3000);
}

TEST(RuZEReduce, FirstColumnRuleAt100Dpi) {
    // Column x holds x; reduced column j is input column ceil(j × 100 / 75), line r likewise.
    Page p(40, 20, 100, 100, 1);
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 40; ++x) p.pixels[y * 40 + x] = static_cast<std::uint8_t>(x + (y == 2 ? 100 : 0));
    ruze::ReducedImage r;
    ASSERT_TRUE(ruze::ReduceImage(p.pixels.data(), p.info, 75, r));
    ASSERT_EQ(r.info.width, 30u);
    ASSERT_EQ(r.info.height, 15u);
    const std::uint32_t firstColumns[] = {0, 2, 3, 4, 6, 7, 8, 10};
    for (std::uint32_t j = 0; j < 8; ++j) EXPECT_EQ(r.pixels[j], firstColumns[j] << 8) << j;
    EXPECT_EQ(r.pixels[30], 100u << 8) << "line 1 is input line 2";
}

TEST(RuZEReduce, UnequalResolutionsLeaveNoUnsetLine) {
    struct Row {
        std::uint32_t R, rx, ry, w, h;
    };
    // The resolutions differ so that a line count taken from X would be wrong: the first row must
    // give 50 × 67 / 67 = 50 lines, where X would give 33.
    const Row rows[] = {
        {50, 100, 67, 40, 67}, {75, 100, 67 * 3, 40, 201}, {75, 300, 150, 64, 40}, {50, 100, 200, 30, 80}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.rx) + "x" + std::to_string(row.ry));
        Page p(row.w, row.h, row.rx, row.ry, 3);
        ruze::ReducedImage r;
        ASSERT_TRUE(ruze::ReduceImage(p.pixels.data(), p.info, row.R, r));
        EXPECT_EQ(r.info.height, row.R * row.h / row.ry) << "lines counted from the Y resolution";
        EXPECT_EQ(r.info.width, row.R * row.w / row.rx);
        // The page is flat, so each reduced sample must be 51200. A line left unwritten, or a sum
        // divided by the wrong number of samples, would break that.
        for (std::size_t i = 0; i < std::size_t{r.info.width} * r.info.height * 3; ++i)
            ASSERT_EQ(r.pixels[i], 51200) << "sample " << i;
    }
}

TEST(RuZEReduce, TheLastWindowStaysOnTheLine) {
    // 11 columns at 300 dpi to 75: the third window would reach column 12; it stops at 10.
    Page p(11, 4, 300, 300, 1);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 11; ++x) p.pixels[y * 11 + x] = x == 10 ? 40 : 0;
    p.info.width = 11;
    ruze::ReducedImage r;
    ASSERT_TRUE(ruze::ReduceImage(p.pixels.data(), p.info, 75, r));
    ASSERT_EQ(r.info.width, 2u) << "75 × 11 / 300";
    EXPECT_EQ(r.pixels[1], 0) << "columns 4 to 7";
}
