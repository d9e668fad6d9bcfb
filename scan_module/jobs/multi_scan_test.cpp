// The multi-scan set-ups of the platen and of film: a search pass on the fake driver, the fake
// search plug-ins' findings turned into the request's crops.
#include <gtest/gtest.h>

#include <cstring>

#include "scan_module/testing/crop_process_test_support.h"
#include "scan_module/testing/scan_thread_fixture.h"

using namespace crop_testing;

namespace {

// Checks the multi-scan set-ups at two levels. The first fixture calls SetupMultiScan and
// SetupFilmMultiScan directly and inspects the crops written into the request. The second runs
// whole jobs and compares the pages that reach a data source double. In both, the findings are
// scripted into the fake search plug-ins before the call, and the driver is a fake whose call log
// shows how often it was started.
class MultiScan : public DeviceModule {
protected:
    // A platen request of one crop at 75 dpi.
    ScanInfo PlatenRequest(std::int32_t kind) {
        ScanInfo r = Request(2, 2);
        r.OnePass = kind;
        r.BitDepth = 8;
        r.CropItem[0]->Resolution = 75;
        r.CropItem[0]->Scale = 100;
        r.CropItem[0]->RangeMode = 1;
        r.CropItem[0]->ScanRect = {0, 0, 60, 40};
        r.Setting.ScanRect = {0, 0, 0.8, 0.5};
        r.targetCrop = 0;
        return r;
    }
    void ScriptFrames(std::vector<std::array<std::uint16_t, 10>> frames) {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().capsFrames = std::move(frames);
    }
    // Only calls with op 4 count. Their second integer is the film kind searched for, so the
    // result lists the kinds in the order they were tried.
    std::vector<std::int64_t> CapsValues() {
        std::vector<std::int64_t> v;
        for (const auto& c : calls("CAPS"))
            if (c.op == 4) v.push_back(c.ints.at(1));
        return v;
    }
};

// The shape is a raw byte store, so the value is copied out rather than read through a cast. The
// index counts four-byte integers: 2 * i is the x of corner i and 2 * i + 1 its y.
std::int32_t ShapeInt(const CropSetting& c, int i) {
    std::int32_t v;
    std::memcpy(&v, c.CropShape.Shape + 4 * i, 4);
    return v;
}

}  // namespace

TEST_F(MultiScan, PlatenItemsBecomeCrops) {
    ScanInterface_5& m = *module_;
    m.spam->CROPLOGIC = 2008;
    struct Case {
        std::int32_t kind, found, uiLess;
        std::vector<int> items;  // the found items crops 1, 2, ... take
    };
    // The last column holds indexes into the found items. Three finds of kind 2 give crops from
    // items 1 and 2, while kind 3 takes item 0 however many were found.
    const Case cases[] = {
        {2, 1, 1, {0}},     // a single item (window-less) is crop 1
        {2, 3, 0, {1, 2}},  // from the second item on
        {3, 3, 0, {0}},     // kind 3 takes one item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.found);
        const auto found = Crops(c.found);
        ScriptSearch(found);
        // This replaces the value set before the loop, since the kind 3 case runs with 2006.
        m.spam->CROPLOGIC = c.kind == 3 ? 2006 : 2008;
        ScanInfo r = PlatenRequest(c.kind);
        r.Setting.UiLessScan = c.uiLess;
        ASSERT_EQ(m.SetupMultiScan(r), 0);
        // The request's own slot 0 is counted, so two items make 3. The ASSERT guards the indexing
        // of the crops below.
        ASSERT_EQ(r.crop_num, 1 + static_cast<std::int32_t>(c.items.size()));
        for (std::size_t k = 0; k < c.items.size(); ++k) {
            const CropSetting& crop = *r.CropItem[1 + k];
            const MCINFO& item = found[c.items[k]];
            EXPECT_EQ(crop.CropShape.Format, 4);
            // Exact comparison of doubles holds here because both sides come from whole pixel
            // numbers.
            EXPECT_EQ(crop.ScanRect,
                      (ScanRect{double(item.min.x), double(item.min.y), double(item.max.x - item.min.x + 1),
                                double(item.max.y - item.min.y + 1)}));
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(ShapeInt(crop, 2 * i), item.p[i].x);
                EXPECT_EQ(ShapeInt(crop, 2 * i + 1), item.p[i].y);
            }
        }
    }
    // An empty list of finds must give the code for nothing found, not a success with no crops.
    ScriptSearch({});
    ScanInfo r = PlatenRequest(2);
    EXPECT_EQ(m.SetupMultiScan(r), 0xb0000) << "nothing found";
}

TEST_F(MultiScan, FilmFramesBecomeCrops) {
    ScanInterface_5& m = *module_;
    struct Case {
        int frames;
        std::int32_t uiLess, result;
    };
    // With two frames the set-up succeeds. Without frames the code depends on the request alone:
    // 0xf0000 for a window-less scan and 0xb0000 otherwise.
    for (const Case c : {Case{2, 0, 0}, Case{0, 0, 0xb0000}, Case{0, 1, 0xf0000}}) {
        SCOPED_TRACE(c.frames * 10 + c.uiLess);
        std::vector<std::array<std::uint16_t, 10>> frames;
        // Frames are 50 wide and start 60 apart, at 10 and 70, so they do not touch.
        for (int i = 0; i < c.frames; ++i) frames.push_back({1, std::uint16_t(10 + 60 * i), 20, 50, 70, 0, 0, 0, 0, 0});
        ScriptFrames(frames);
        ScanInfo r = PlatenRequest(4);
        r.InputSource = kSMSourceFilmNegative;
        r.Setting.UiLessScan = c.uiLess;
        EXPECT_EQ(m.SetupFilmMultiScan(r), c.result);
        if (c.result == 0) {
            EXPECT_EQ(r.crop_num, c.frames + 1);
            // The set-up works in film preview mode and has to leave the module in scan mode.
            EXPECT_EQ(m.ActionMode, 2);
        }
    }
}

TEST_F(MultiScan, AutomaticFilmLooksAgainWithoutRescanning) {
    ScanInterface_5& m = *module_;
    m.spam->CAPSAUTONORESCAN = 1;
    m.spam->NOROTATEMOUNT = 1;
    // The holder is not recognised (third detect type not 256); the mount type is 1.
    ScriptFrames({{1, 10, 20, 50, 70, 0, 0, 0, 1, 0}});
    ScanInfo r = PlatenRequest(4);
    r.InputSource = kSMSourceFilmAuto;
    r.CropItem[0]->Rotation = 1;
    // This log and the driver's are both emptied, so the counts below cover the set-up alone.
    clearCalls();
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().calls.clear();
    }
    ASSERT_EQ(m.SetupFilmMultiScan(r), 0);
    // The source changes twice: automatic film is first searched as negative, and the second look
    // leaves the request as positive.
    EXPECT_EQ(r.InputSource, 4);
    EXPECT_EQ(CapsValues(), (std::vector<std::int64_t>{3, 1})) << "searched as automatic film, then as kind 1";
    std::size_t starts = 0;
    // The comparison adds 1 for each start call in the driver's log.
    for (const auto& c : fake().log()) starts += c.slot == 5;
    EXPECT_EQ(starts, 1u) << "the second search looks at the same preview";
    // The rotation is dropped because three things set above meet: NOROTATEMOUNT is 1, the crop's
    // rotation is 1 and the first frame's mount type is 1.
    EXPECT_EQ(r.CropItem[0]->Rotation, 0);
}

namespace {

// Fixture for whole jobs. The control block of the fake plug-ins is one shared object, so it is
// reset under its lock after the base set-up; a script from an earlier test would otherwise carry
// over.
class MultiScanJob : public sm_jobs_testing::JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        auto& c = fake_filters::control();
        std::lock_guard<std::mutex> g(c.lock);
        c.reset();
    }
    static void ScriptFramesOf(std::vector<std::array<std::uint16_t, 10>> frames) {
        auto& c = fake_filters::control();
        std::lock_guard<std::mutex> g(c.lock);
        c.capsFrames = std::move(frames);
    }
};

}  // namespace

TEST_F(MultiScanJob, SlantedPhotosOfThePlatenArriveAsPages) {
    using namespace sm_jobs_testing;
    constexpr std::int32_t W = 48, H = 40;
    ScanInterface_5& m = start();
    m.spam->MC = fake_filters::load("MC");
    m.mc2_version = 2;
    m.spam->CROPLOGIC = 2008;
    m.MultiCropResolution = 300;
    // The search reports the whole pass first, then the two photos.
    const std::vector<MCINFO> found = {Slanted(0, 0, W, H), Slanted(3, 4, 20, 15), Slanted(25, 18, 17, 20)};
    ScriptSearch(found);
    EventLog log(&m);
    DataSourceDouble ds(m);
    ScanInfo r = sm_testing::identityRequest(W, H, 300);
    r.OnePass = 2;
    // The set-up copies slot 0 for any crop slot that is missing and fails without it. It gets an
    // object of its own, so writing to crop 1 does not alter it.
    r.CropItem[0] = std::make_shared<CropSetting>(*r.CropItem[1]);
    scan(r, "MultiScanMode_Scan");
    // The outcome arrives through events, so nothing below may be read before the end of the
    // document is logged.
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"), 0);

    const auto infos = log.of("SM_IMAGEINFO");
    ASSERT_EQ(infos.size(), 2u);
    const auto pages = ds.pages();
    ASSERT_EQ(pages.size(), 2u);
    const Bytes page = Pattern(W, H);
    for (int k = 0; k < 2; ++k) {
        const MCINFO& box = found[1 + k];
        // The corners are inclusive, hence the + 1. The loops below run up to and including max
        // for the same reason.
        const std::int32_t w = box.max.x - box.min.x + 1, h = box.max.y - box.min.y + 1;
        EXPECT_EQ(Int(infos[k].info, "WIDTH"), w) << k;
        EXPECT_EQ(Int(infos[k].info, "HEIGHT"), h) << k;
        // The fake's cut-out is the bounding box, and the chain of the identity list leaves it.
        Bytes expected;
        for (std::int32_t y = box.min.y; y <= box.max.y; ++y)
            for (std::int32_t x = box.min.x; x <= box.max.x; ++x)
                for (int c = 0; c < 3; ++c) expected.push_back(page[(y * W + x) * 3 + c]);
        EXPECT_EQ(pages[k].bytes, expected) << k;
    }
}

TEST_F(MultiScanJob, FilmFramesOfTheHolderArriveAsPages) {
    using namespace sm_jobs_testing;
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        auto& a = fake().ability;
        // Sources refer to this list by index. The flatbed's range ends at index 3, so the second
        // 300 dpi entry and the 1200 dpi entry lie outside it.
        a.resolutions = {{75, 75}, {150, 150}, {300, 300}, {600, 600}, {300, 300}, {1200, 1200}};
        a.flatbed.first = a.flatbed.current = 0;
        a.flatbed.last = 3;
        a.tpuRgb = fake_mld::Area{true, 1200, 2400, 3600, 9600, 4, 5, 4, 0, 48};
        fake().fau = 1;
    }
    ScanInterface_5& m = start();
    m.spam->CAPS = fake_filters::load("CAPS");
    m.caps_version = 3;
    // The two frames do not overlap: one starts at x = 10 and the other at x = 60, each 30 wide.
    ScriptFramesOf({{1, 10, 20, 30, 40, 0, 0, 0, 0, 0}, {1, 60, 20, 30, 40, 0, 0, 0, 0, 0}});
    EventLog log(&m);
    DataSourceDouble ds(m);
    ScanInfo r = sm_testing::identityRequest(30, 40, 300);
    r.OnePass = 4;
    r.InputSource = kSMSourceFilmNegative;
    r.CropItem[0] = std::make_shared<CropSetting>(*r.CropItem[1]);
    scan(r, "MultiScanMode_Scan");
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"), 0);
    // Two frames must give two image events and two delivered pages; the search pass itself must
    // not arrive as a page.
    EXPECT_EQ(log.of("SM_IMAGEINFO").size(), 2u) << "one page per frame";
    EXPECT_EQ(ds.pages().size(), 2u);
}
