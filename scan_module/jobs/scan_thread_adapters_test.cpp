// The scan job with the fake filter plug-ins in its chain: the photo fix's face count in the page
// end, and the orientation judge of the pre-scan deciding crop 1's frame, window and turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/facegen/facegen.h"
#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "scan_module/adapters/testing/fake_filters_access.h"
#include "scan_module/testing/scan_thread_fixture.h"

namespace {

using namespace sm_jobs_testing;
using sm_testing::identityRequest;

constexpr std::int32_t W = 16, H = 24;
constexpr int kStartScanSlot = 5;  // the driver's scan start

// A scan job over the fake driver with the fake filters beside it; every plug-in handle the fakes
// opened is closed by the end of the test.
class ScanThreadAdapters : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        std::lock_guard<std::mutex> g(filters().lock);
        filters().reset();
        filters().liveHandles = 0;
    }
    void TearDown() override {
        JobTest::TearDown();
        std::lock_guard<std::mutex> g(filters().lock);
        EXPECT_EQ(filters().liveHandles, 0) << "plug-in state left open";
    }
    static fake_filters::Control& filters() { return fake_filters::control(); }
    static std::vector<fake_filters::Call> filterCalls(const std::string& kind) {
        std::lock_guard<std::mutex> g(filters().lock);
        std::vector<fake_filters::Call> out;
        for (const auto& c : filters().calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
};

Bytes Inverted(Bytes b) {
    for (auto& v : b) v = static_cast<std::uint8_t>(~v);
    return b;
}

// The entry of the built photo plug-in, as the models' lists name it.
cf::Dictionary RealVXMEntry() {
    cf::Dictionary d;
    d.set(kPlugInKeyPlugin, (std::string(QL_BUNDLE_DIR) + "/vxm_10.plugin"));
    d.set(kPlugInKeyFactory, std::string(kVXMFactoryID));
    d.set(kPlugInKeyType, std::string(kVXMPlugInTypeID));
    d.set(kPlugInKeyInterface, std::string(kVXMInterfaceID));
    return d;
}

// A photo of three drawn faces, as RGB rows. The engine's classifier is fitted to real faces; of
// facegen's drawings it takes the lighter tones (the darkest drawing's features are too faint).
constexpr std::int32_t kPhotoW = 853, kPhotoH = 640;
Bytes ThreeFaces() {
    facegen::Picture photo(kPhotoW, kPhotoH);
    facegen::Rng rng(46);
    facegen::DrawBackground(photo, facegen::Background::kGradient, rng);
    for (int i = 0; i < 3; ++i) {
        facegen::Face f;
        f.cx = 150 + 270 * i, f.cy = 300 + 40 * i, f.size = 130 + 20 * i, f.skin = i;
        facegen::DrawFace(photo, f);
    }
    return photo.rgb;
}

TEST_F(ScanThreadAdapters, PhotoFixFaceCountArrivesInThePageEnd) {
    struct Case {
        const char* name;
        std::int32_t faces;
        bool realBundle;
        bool photo = false;
    };
    const Case cases[] = {{"three faces", 3, false},
                          {"no face is a success", 0, false},
                          {"the built plug-in and its engine: no face, the page whole", 0, true},
                          {"the built plug-in and its engine on a photo of three faces", 3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> g(filters().lock);
            filters().faces = c.faces;
            filters().calls.clear();
        }
        const std::int32_t w = c.photo ? kPhotoW : W, h = c.photo ? kPhotoH : H;
        if (c.photo) {
            std::lock_guard<std::mutex> g(fake().lock);
            fake().picture = ThreeFaces();
            fake().pictureWidth = kPhotoW;
        }
        // The engine program's run takes real time, and its front end waits for it on the
        // current clock: on the test's manual clock the time limit would pass at once.
        std::optional<ns::ScopedClock> realTime;
        if (c.realBundle) realTime.emplace(ns::realClock());
        ScanInterface_5& m = start([&](sm_testing::ParamList& list) {
            list.set("SCANFLOW", 2010);  // the photo fix joins the chain from this flow on
            list.set("VXM", c.realBundle ? RealVXMEntry() : fake_filters::entryFor("VXM"));
        });
        ASSERT_TRUE(m.spam->VXM);
        EventLog log(&m);
        DataSourceDouble ds(m);
        ScanInfo request = identityRequest(w, h, 300);
        request.CropItem[1]->AUTOFINEPHOTO = 1;
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));

        EXPECT_EQ(Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"), 0);
        const auto ends = log.of("SM_PAGE_END");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(Int(ends[0].info, "FACEDETECTNUMBER"), c.faces);
        EXPECT_EQ(Int(ends[0].info, "AUTOPHOTOFIX"), 1);
        // The photo fix ran over the page (the fake inverts what it gives back; the engine corrects
        // it), so the page came whole, after the chain had ended.
        const auto pages = ds.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].how, "ring");
        if (!c.realBundle)
            EXPECT_EQ(pages[0].bytes, Inverted(Pattern(W, H)));
        else
            EXPECT_EQ(pages[0].bytes.size(), static_cast<std::size_t>(w) * h * 3);
        EXPECT_EQ(filterCalls("VXM").empty(), c.realBundle);
        ds.settle();
        m.Terminate();
        module_.reset();
        // The photo's file was the module's temporary name; nothing of it stays.
        for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
            EXPECT_EQ(e.path().extension(), ".plist") << e.path();
    }
}

// A quarter turn of a w x h RGB image: pixel (x, y) goes to row w - 1 - x, column y.
Bytes QuarterTurn(const Bytes& in, std::int32_t w, std::int32_t h) {
    Bytes out(in.size());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t c = 0; c < 3; ++c)
                out[(static_cast<std::size_t>(w - 1 - x) * h + y) * 3 + c] =
                    in[(static_cast<std::size_t>(y) * w + x) * 3 + c];
    return out;
}

// Kind 5 with "AutoHV": the pre-scan is the square of crop 1's longer side; the judge's answer picks
// the frame that is scanned (and the window of the pre-scan), and with AutoHV 2 a frame that
// crosses the original's own lie gets a quarter turn.
TEST_F(ScanThreadAdapters, OrientationJudgeDecidesFrameWindowAndTurn) {
    struct Case {
        const char* name;
        std::int32_t autoHV, w, h;
        bool plugIn;
        std::int32_t answer;
        std::int32_t frameW, frameH;  // the frame scanned
        bool turned;
    };
    const Case cases[] = {
        {"wide, undecided: its own frame", 2, 24, 16, true, -1, 24, 16, false},
        {"wide, landscape", 2, 24, 16, true, 1, 24, 16, false},
        {"wide, portrait: turned", 2, 24, 16, true, 0, 16, 24, true},
        {"wide, portrait, no turn asked", 1, 24, 16, true, 0, 16, 24, false},
        {"wide, no judge is portrait", 2, 24, 16, false, 0, 16, 24, true},
        {"tall, undecided: its own frame", 2, 16, 24, true, -1, 16, 24, false},
        {"tall, landscape: turned", 2, 16, 24, true, 1, 24, 16, true},
        {"tall, landscape, no turn asked", 1, 16, 24, true, 1, 24, 16, false},
        {"tall, portrait", 2, 16, 24, true, 0, 16, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> g(filters().lock);
            filters().calls.clear();
            filters().jlbAnswers = {c.answer};
        }
        ScanInterface_5& m = start([&](sm_testing::ParamList& list) {
            list.set("ROTATE", fake_filters::entryFor("ROTATE"));
            if (c.plugIn) list.set("JLB", fake_filters::entryFor("JLB"));
        });
        ASSERT_TRUE(m.spam->ROTATE);
        ASSERT_EQ(m.spam->JLB != nullptr, c.plugIn);
        EventLog log(&m);
        DataSourceDouble ds(m);
        ScanInfo request = identityRequest(c.w, c.h, 300);
        request.AutoHV = c.autoHV;
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"), 0);

        // One pre-scan of the square, then the page cut from it without a second device pass.
        const std::int32_t L = std::max(c.w, c.h);
        EXPECT_EQ(callsOf(kStartScanSlot).size(), 1u);
        if (c.plugIn) {
            const auto jlb = filterCalls("JLB");
            ASSERT_EQ(jlb.size(), 4u);
            EXPECT_EQ(jlb[1].ints, (std::vector<std::int64_t>{24, 3 * L, 300, L, 1}));
            EXPECT_EQ(jlb[1].op, kJLBOpSetImage);
            EXPECT_EQ(jlb[2].op, kJLBOpJudge);
            EXPECT_EQ(jlb[3].op, kJLBOpTerminate) << "the instance is released last";
        }

        const std::int32_t outW = c.turned ? c.frameH : c.frameW, outH = c.turned ? c.frameW : c.frameH;
        const auto infos = log.of("SM_IMAGEINFO");
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(Int(infos[0].info, "WIDTH"), outW);
        EXPECT_EQ(Int(infos[0].info, "HEIGHT"), outH);
        const auto pages = ds.pages();
        ASSERT_EQ(pages.size(), 1u);
        const Bytes frame = Pattern(c.frameW, c.frameH);
        EXPECT_EQ(pages[0].bytes, c.turned ? QuarterTurn(frame, c.frameW, c.frameH) : frame);
        ds.settle();
        m.Terminate();
        module_.reset();
    }
}

}  // namespace
