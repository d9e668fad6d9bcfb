// The scan job on the fake driver, commanded as the data source does: the order and contents of
// its events, the three hand-overs, the feeder rules, cancelling, and the job's end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scan_module/session/error_decode.h"
#include "scan_module/testing/scan_thread_fixture.h"
#include "scan_module/usage/alm_info.h"

namespace {

using namespace sm_jobs_testing;
using sm_testing::identityRequest;

constexpr int kStart = 5, kNotUnlock = 41, kPushScan = 42;
constexpr std::int32_t W = 16, H = 24;

const std::vector<std::string> kDocument = {"SM_DOCUMENT_START", "SM_IMAGEINFO", "SM_PAGE_START_OBJECT",
                                            "SM_PAGE_END",       "endScanPost",  "SM_DOCUMENT_END"};

class ScanThread : public JobTest {
protected:
    // The feeder request: `sheets` sheets of the fake, each H lines. Call before start().
    ScanInfo feeder(std::size_t sheets) {
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().sheets.assign(sheets, H);
            fake().adf = 1;
            fake().ability.adf = fake().ability.flatbed;
        }
        ScanInfo r = identityRequest(W, H, 300);
        r.InputSource = kSMSourceFeeder;
        return r;
    }
    std::int64_t status(const EventLog& log) { return Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"); }
};

TEST_F(ScanThread, LineModePageComesThroughTheRingInTheEventOrder) {
    ScanInterface_5& m = start();
    EventLog log(&m);
    DataSourceDouble ds(m);
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));

    EXPECT_EQ(log.names(kDocument), kDocument);
    EXPECT_EQ(status(log), 0);
    // Every event of the job comes from one thread of the module, not the poster's.
    const auto events = log.events();
    for (const auto& e : events) EXPECT_EQ(e.thread, events.front().thread) << e.name;
    EXPECT_NE(events.front().thread, std::this_thread::get_id());
    const cf::Dictionary info = log.of("SM_IMAGEINFO").at(0).info;
    EXPECT_EQ(Int(info, "WIDTH"), W);
    EXPECT_EQ(Int(info, "HEIGHT"), H);
    EXPECT_EQ(Int(info, "SAMPLES"), 3);
    EXPECT_EQ(Int(info, "PIXELS"), 8);
    EXPECT_EQ(Int(info, "RESOLUTION"), 300);
    // A line-mode page start carries nothing: the lines come through the ring.
    EXPECT_FALSE(log.of("SM_PAGE_START_OBJECT").at(0).info);

    const auto pages = ds.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].how, "ring");
    EXPECT_EQ(pages[0].lines, H);
    EXPECT_EQ(pages[0].bytes, Pattern(W, H));
}

// A driver that takes the 16-to-8-bit tone over tones its widened lines itself (the fake as the
// real one does); the lines through the ring are those of the scan module's own tone stage, for
// colour and grey.
TEST_F(ScanThread, AToneTheDriverTakesOverGivesTheSameLines) {
    struct Row {
        const char* name;
        std::int32_t colour;
        double gamma;
        std::int32_t samples;
    };
    for (const Row& row : {Row{"colour", kSMColourRGB, 1.8, 3}, Row{"grey", kSMColourGray, 2.2, 1}}) {
        SCOPED_TRACE(row.name);
        Bytes pages[2];
        for (const bool take : {false, true}) {
            if (module_) module_->Terminate();
            fake().reset();
            fake().takeTone = take;
            ScanInterface_5& m = start([](sm_testing::ParamList& list) {
                list.set("FIXEDGMM", 0);
                list.set("SCANFLOW", 2011);
            });
            EventLog log(&m);
            DataSourceDouble ds(m);
            ScanInfo request = identityRequest(W, H, 300);
            request.Setting.ColorMode = row.colour;
            request.Setting.MonitorGamma = row.gamma;
            scan(request);
            ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
            ds.settle();
            const auto got = ds.pages();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].how, "ring");
            pages[take] = got[0].bytes;
            const auto handed = callsOf(69);
            ASSERT_EQ(handed.size(), 1u) << "the tone is offered once for the page";
            EXPECT_EQ(handed[0].ints.at(1), W * row.samples) << "its samples to a line";
        }
        ASSERT_EQ(pages[0].size(), static_cast<std::size_t>(W * H * row.samples));
        EXPECT_EQ(pages[0], pages[1]);
        if (row.samples == 3) {
            EXPECT_NE(pages[0], Pattern(W, H)) << "a page with a tone";
        }
    }
}

TEST_F(ScanThread, WholePageComesAsItsPixelsOrAsOneBitStore) {
    struct Case {
        const char* name;
        std::int32_t colour;
        std::size_t bytes;
        std::int64_t pixels;
    };
    const Case cases[] = {{"colour page", 2, W * H * 3, 8}, {"black and white, packed", 0, (W + 7) / 8 * H, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = start();
        m.SetTransferMode(1);
        EventLog log(&m);
        DataSourceDouble ds(m);
        ScanInfo request = identityRequest(W, H, 300);
        request.Setting.ColorMode = c.colour;
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(log.names(kDocument), kDocument);
        EXPECT_EQ(status(log), 0);
        EXPECT_EQ(Int(log.of("SM_IMAGEINFO").at(0).info, "PIXELS"), c.pixels);
        const auto pages = ds.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].how, "memory");
        EXPECT_EQ(pages[0].bytes.size(), c.bytes);
        if (c.colour == 2) {
            EXPECT_EQ(pages[0].bytes, Pattern(W, H));
        }
        ds.settle();
        m.Terminate();
    }
}

// A rotation stage that passes every line on as it is.
int gRotateWork = 0;
std::int32_t RotateInit(void** work, PlugInInfo*, QLGIP_struct*) {
    *work = &gRotateWork;
    return 0;
}
std::int32_t RotatePass(void*, std::uint8_t*) { return 1; }
std::int32_t RotateTake(void*, std::uint8_t*) { return 0; }
void RotateEnd(void** work) { *work = nullptr; }

TEST_F(ScanThread, LinesAskedForWithARotationStageComeAsAWholePage) {
    ScanInterface_5& m = start();
    m.spam->ROTATE.reset(static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo))));
    m.stage_adapters.rotate_initialze = RotateInit;
    m.stage_adapters.rotate_set_line = RotateTake;
    m.stage_adapters.rotate_get_line = RotatePass;
    m.stage_adapters.rotate_terminate = RotateEnd;
    EventLog log(&m);
    DataSourceDouble ds(m);
    ScanInfo request = identityRequest(W, H, 300);
    request.CropItem[1]->Mirror = 1;  // a turn of the page: the rotation stage joins the chain
    scan(request);
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(status(log), 0);
    EXPECT_EQ(m.TwainTransferMode, 4);
    const auto pages = ds.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].how, "memory");
    EXPECT_EQ(pages[0].bytes.size(), static_cast<std::size_t>(W * H * 3));
}

TEST_F(ScanThread, FeederSheets) {
    struct Case {
        const char* name;
        std::size_t sheets;
        std::int32_t pullPush;
        std::size_t pages;
        std::int64_t status;
    };
    const Case cases[] = {
        {"three sheets, three pages", 3, 0, 3, 0},
        {"no paper at the first sheet", 0, 0, 0, sm_jobs::kNoPaper},
        {"no paper, pull-push scans anyway", 0, 1, 1, 0},
        {"no paper after the first sheet", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInfo request = feeder(c.sheets);
        ScanInterface_5& m = start();
        m.SetTransferMode(1);
        EventLog log(&m);
        DataSourceDouble ds(m);
        request.PullPush = c.pullPush;
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(ds.pages().size(), c.pages);
        EXPECT_EQ(log.count("SM_PAGE_END"), c.pages);
        EXPECT_EQ(status(log), c.status);
        ds.settle();
        m.Terminate();
    }
}

TEST_F(ScanThread, BackOfASheetTurnsTheFrontRotation) {
    ScanInfo request = feeder(1);
    ScanInterface_5& m = start();
    m.SetTransferMode(1);
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().paperState = 2;
    }
    EventLog log(&m);
    DataSourceDouble ds(m);
    request.InvertADF = 1;
    request.Rotation = 3;
    scan(request);
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    // The usage report carries the request as the page was scanned.
    const auto reports = log.of(alm::kALM_NOTIFY_FROM_SM);
    ASSERT_FALSE(reports.empty());
    ScanInfo scanned;
    ASSERT_EQ(GetDictionary_ScanInfo(reports.front().info, scanned), 0);
    ASSERT_TRUE(scanned.CropItem[1]);
    EXPECT_EQ(scanned.CropItem[1]->Rotation, 1);
}

TEST_F(ScanThread, DeviceFailureBeforeAnyPageAnnouncesThePlaceholder) {
    ScanInterface_5& m = start();
    fake().fail(kStart, {fake_mld::deviceStatus(110)});
    EventLog log(&m);
    DataSourceDouble ds(m);
    const auto slept = clock_.sleptTotal();
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(log.names({"SM_IMAGEINFO_DUMMY", "endScanPost", "SM_DOCUMENT_END"}),
              (std::vector<std::string>{"SM_IMAGEINFO_DUMMY", "endScanPost", "SM_DOCUMENT_END"}));
    const cf::Dictionary d = log.of("SM_IMAGEINFO_DUMMY").at(0).info;
    EXPECT_EQ(Int(d, "SAMPLES"), 3);
    EXPECT_EQ(Int(d, "PIXELS"), 8);
    EXPECT_EQ(Int(d, "WIDTH"), 2552);
    EXPECT_EQ(Int(d, "HEIGHT"), 3508);
    EXPECT_EQ(Int(d, "RESOLUTION"), 300);
    EXPECT_EQ(Int(d, "CROPS"), 0);
    EXPECT_GE(clock_.sleptTotal() - slept, std::chrono::milliseconds(500));
    EXPECT_EQ(status(log), static_cast<std::int64_t>(fake_mld::deviceStatus(110)));
}

TEST_F(ScanThread, CancelMidPageEndsTheDocumentWithTheCancelCode) {
    struct Case {
        const char* name;
        bool feederJob;
        std::int64_t code;
    };
    const Case cases[] = {{"platen", false, kSMErrorCancelScan}, {"feeder", true, kSMErrorCancelFeeder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInfo request = c.feederJob ? feeder(1) : identityRequest(W, H, 300);
        ScanInterface_5& m = start();
        EventLog log(&m);
        // The data source announces itself, reads nothing, and aborts.
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_IMAGEINFO"));
        EXPECT_EQ(m.smStartScan(), 0);
        ASSERT_TRUE(log.waitFor("SM_PAGE_START_OBJECT"));
        post("Cancel_Scan");
        m.smEndScan(0);
        // smEndScan returned only once the job had set the flag to 2, after putting its mode back
        // (seen through the flag's lock); then it cleared the flag.
        EXPECT_EQ(m.ActionMode, 0);
        EXPECT_EQ(m.CancelFlag(), 0);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(status(log), c.code);
        EXPECT_EQ(log.names({"endScanPost", "SM_DOCUMENT_END"}),
                  (std::vector<std::string>{"endScanPost", "SM_DOCUMENT_END"}));
        m.Terminate();
    }
}

TEST_F(ScanThread, CancelWhileWaitingForTheDataSourceEndsWithinASecond) {
    // Waits without a wake-up advance this clock only after a long real slice, so the test's own
    // pace does not count as the job's waiting.
    ns::ManualClock slow(std::chrono::milliseconds(200));
    ns::ScopedClock scoped(slow);
    ScanInterface_5& m = start();
    std::atomic<std::int64_t> ended{-1};
    // The job's end starts with the placeholder (a cancel before any page), before its pause.
    EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
        if (n.name == "SM_IMAGEINFO_DUMMY") ended = slow.elapsed().count();
    });
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_IMAGEINFO"));
    const auto before = slow.elapsed();
    post("Cancel_Scan");
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_LE(ns::Clock::Duration(ended.load()) - before, std::chrono::seconds(1));
    EXPECT_EQ(status(log), kSMErrorCancelScan);
    m.Terminate();
}

TEST_F(ScanThread, SecondScanWaitsForTheFirstJobsEnd) {
    ScanInterface_5& m = start();
    m.SetTransferMode(1);
    EventLog log(&m);
    DataSourceDouble ds(m);
    scan(identityRequest(W, H, 300));
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END", 2));
    const auto names = log.names({"SM_DOCUMENT_START", "endScanPost", "SM_DOCUMENT_END"});
    EXPECT_EQ(names, (std::vector<std::string>{"SM_DOCUMENT_START", "endScanPost", "SM_DOCUMENT_END",
                                               "SM_DOCUMENT_START", "endScanPost", "SM_DOCUMENT_END"}));
    EXPECT_EQ(ds.pages().size(), 2u);
}

TEST_F(ScanThread, PageStillHeldByTheDataSourceIsAnErrorNotASuccess) {
    ScanInterface_5& m = start();
    m.SetTransferMode(1);
    {
        std::lock_guard<std::mutex> guard(*m.TWAIN_BITMAP_LOCK);
        m.twainBitmap = std::make_shared<smBITMAP_5>();  // a page the data source never lets go
    }
    EventLog log(&m);
    scan(identityRequest(W, H, 300));
    // The job waits for the data source; then the data source goes away without a word.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m.end_cond->mutex);
            if (m.end_cond->waiting) break;
        }
        std::this_thread::yield();
    }
    m.SetCancelFlag(1);
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(status(log), kSMErrorNoMemory);
    EXPECT_EQ(log.count("SM_PAGE_START_OBJECT"), 0u);
}

TEST_F(ScanThread, MultiPageModeKeepsTheScannerBetweenJobs) {
    ScanInterface_5& m = start();
    m.SetTransferMode(1);
    EventLog log(&m);
    DataSourceDouble ds(m);
    EXPECT_EQ(m.Start_MultiPagePDF(), 0);
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    std::vector<std::int64_t> kept;
    for (const auto& call : callsOf(kNotUnlock)) kept.push_back(call.ints.at(0));
    EXPECT_EQ(kept, std::vector<std::int64_t>{1});  // the job's end lets nothing go

    // Stop waits for a running job before it lets the scanner go.
    std::atomic<bool> held{false}, released{false};
    std::thread holder([&] {
        std::mutex& job = *m.SCAN_THREAD_LOCK;
        job.lock();
        const int sleeps = clock_.sleepCount();
        held = true;
        while (clock_.sleepCount() < sleeps + 5) std::this_thread::yield();
        released = true;
        job.unlock();
    });
    while (!held) std::this_thread::yield();
    m.Stop_MultiPagePDF();
    EXPECT_TRUE(released.load());
    holder.join();
    EXPECT_EQ(callsOf(kNotUnlock).back().ints.at(0), 0);
    EXPECT_EQ(callsOf(kPushScan).back().ints.at(0), 0);
    EXPECT_EQ(m.MultiPagePDFMode, 0);
}

TEST_F(ScanThread, ButtonPollReturnsTheButtonOrGivesUp) {
    ScanInterface_5& m = start();
    EventLog log(&m);
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().buttons = {0, 0, 3};
    }
    EXPECT_EQ(m.GetButton_MultiPagePDF(), 3);
    EXPECT_EQ(log.count("UpdateReadPushButton"), 3u);

    // A cancel ends the poll.
    m.SetCancelFlag(1);
    EXPECT_EQ(m.GetButton_MultiPagePDF(), -1);
    m.SetCancelFlag(0);

    // Nobody at the scanner: ten minutes of clock time.
    const auto before = clock_.elapsed();
    EXPECT_EQ(m.GetButton_MultiPagePDF(), -1);
    EXPECT_GE(clock_.elapsed() - before, std::chrono::minutes(10));
    EXPECT_LT(clock_.elapsed() - before, std::chrono::minutes(11));

    // And after tear-down it asks nothing.
    m.Terminate();
    EXPECT_EQ(m.GetButton_MultiPagePDF(), -1);
}

TEST_F(ScanThread, FilmTotalsAre64Bit) {
    struct Case {
        const char* name;
        std::int32_t resolution, ir;
        double width, height;  // pixels of the frame
    };
    const Case cases[] = {
        {"infrared crop at 4800 dpi", 4800, 1, 1000, 800},
        {"9600-dpi frame beyond 4 GiB", 9600, 0, 12000, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            auto& a = fake().ability;
            a.resolutions.push_back({4800, 4800});
            a.resolutions.push_back({9600, 9600});
            a.tpuRgb = fake_mld::Area{true, 0, 0, 12000, 12000, 7, 8, 0, 0, 48};
            fake().fau = 1;
        }
        ScanInterface_5& m = start();
        m.SetTransferMode(1);
        m.spam->ResolutionInfo = std::make_unique<ResolutionInfo>();
        m.spam->ResolutionInfo->IR = 1;
        m.spam->IRLIMITRES = 9600;
        ScanInfo request = identityRequest(1, 1, c.resolution);
        request.InputSource = kSMSourceFilmNegative;
        CropSetting& crop = *request.CropItem[1];
        crop.ScanRect = {0, 0, c.width, c.height};
        crop.IRScan = c.ir;

        // The area as the geometry works it out for this crop in scan mode.
        ScanInfo probe = request;
        probe.CropItem[1] = std::make_shared<CropSetting>(crop);
        m.ActionMode = kSMActionScan;
        ASSERT_EQ(m.SetScanResolution(probe), 0);
        ASSERT_EQ(m.SetScanArea(probe), 0);
        m.ActionMode = kSMActionPreview;
        const auto x = static_cast<std::int64_t>(m.ImageX), y = static_cast<std::int64_t>(m.ImageY);
        std::int64_t bytes = std::max<std::int64_t>(10240, x * y * 6);
        std::int64_t lines = c.ir ? static_cast<std::int64_t>(m.ImageY * 4 / 3) : y;
        if (c.ir) bytes += static_cast<std::int64_t>(m.ImageX / 2 + 240) * static_cast<std::int64_t>(m.ImageY / 2);
        if (!c.ir) {
            EXPECT_GT(bytes, std::int64_t{1} << 32);
        }

        // The totals come before the first page, which is not scanned.
        EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
            if (n.name == "SM_DOCUMENT_START") m.SetCancelFlag(1);
        });
        scan(request);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(m.FilmTotalBytes, bytes);
        EXPECT_EQ(m.FilmTotalLines, lines);
        m.Terminate();
        fake().reset();
    }
}

TEST_F(ScanThread, TerminateDuringAJobJoinsEveryThread) {
    ScanInterface_5& m = start();
    EventLog log(&m);
    scan(identityRequest(W, H, 300));
    ASSERT_TRUE(log.waitFor("SM_IMAGEINFO"));  // waiting for a data source that never comes
    m.Terminate();
    EXPECT_EQ(m.threads.tracked(), 0u);
    EXPECT_EQ(log.count("endScanPost"), 1u);
}

}  // namespace

namespace {

TEST_F(ScanThread, DataSourceQuestionsBetweenPages) {
    ScanInterface_5& m = start();
    // The feeder: paper ready, none, a check that failed; other sources answer the crops left.
    struct Case {
        const char* name;
        std::int32_t source;
        std::size_t sheets;
        bool checkFails;
        std::int32_t answer;
    };
    m.RemainCrops = 4;
    const Case cases[] = {{"paper", 1, 1, false, -1},
                          {"no paper", 8, 0, false, 0},
                          {"failed check", 2, 1, true, -2},
                          {"platen", 0, 0, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().sheets.assign(c.sheets, H);
        }
        if (c.checkFails) fake().fail(22, {0x1234});
        EXPECT_EQ(m.ContinousScan2(c.source), c.answer);
    }

    // The progress range follows the transfer: lines for the ring, pages otherwise.
    m.SetTransferMode(3);
    m.SetMaxPercentage(80, 99);
    EXPECT_EQ(m.progress_range, 99);
    m.SetTransferMode(1);
    m.SetMaxPercentage(80, 99);
    EXPECT_EQ(m.progress_range, 80);

    ScanInfo request = identityRequest(W, H, 300);
    EXPECT_EQ(m.NeedProgress(CreateDictionary_ScanInfo(request)), 1);
    EXPECT_EQ(m.NeedProgress(cf::Dictionary::null()), 0);
}

}  // namespace
