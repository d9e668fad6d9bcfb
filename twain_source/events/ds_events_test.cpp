// Scan-module events, host-thread waits, callbacks, relays and the error road, on a data-source
// object with its open-source locks and the user-interface doubles (no device).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/cf/bundle.h"
#include "platform/ns/application.h"
#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/testing/ui_doubles.h"

// The source manager of this test program: records each callback with its thread.
namespace {
// One message the source sent back through the manager. The thread is kept beside the number so
// that a test can show that a callback arrived on the main thread and not on a scan thread.
struct Callback {
    TW_UINT16 message;
    std::thread::id thread;
};
// Guards gCallbacks, since DSM_Entry may be entered from a scan thread while the test's own thread
// reads the list.
std::mutex gCallbackLock;
std::vector<Callback> gCallbacks;
// Returns a copy made under the lock, so a caller can index the result freely while further
// callbacks are being recorded.
std::vector<Callback> callbacks() {
    std::lock_guard<std::mutex> g(gCallbackLock);
    return gCallbacks;
}
}  // namespace

// The source's messages arrive as DAT_NULL triplets with no data.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               TW_MEMREF pData) {
    // Only a control triplet with DAT_NULL and no data counts as a callback. Other triplets are
    // answered with success too but leave no record, so the tests' counts hold callbacks alone.
    if (DG == DG_CONTROL && DAT == DAT_NULL && !pData) {
        std::lock_guard<std::mutex> g(gCallbackLock);
        gCallbacks.push_back({MSG, std::this_thread::get_id()});
    }
    return TWRC_SUCCESS;
}

namespace {

constexpr char kShown[] = "MES_ShowMessageAndNumberMainThreadMode";
constexpr char kNetwork[] = "MES_NetworkErrorMessageAndNumberMainThreadMode";
constexpr char kNetwork2[] = "MES_NetworkErrorMessageAndNumberMainThreadMode2";

// The free space reported for a volume. The default of 2 to the power 50 bytes is far above what
// the test pages need, so the disk check stays out of the way until a test lowers it.
std::int64_t gFreeBytes = std::int64_t{1} << 50;
// Ignores the path, so the temporary volume and any other volume report the same figure.
std::int64_t fakeFree(const char*) { return gFreeBytes; }

// Shows every message of the doubles (of any kind) as (name, id, n1, n2, n3).
std::vector<std::vector<std::int64_t>> shownIds(const ui_doubles::Doubles& ui) {
    std::vector<std::vector<std::int64_t>> out;
    // rfind with position 0 matches only at the start of the name, so calls on the doubles other
    // than message functions are left out. The kind of message function is lost here; tests that
    // care about it read calls() themselves.
    for (const auto& c : ui.calls())
        if (c.name.rfind("MES_", 0) == 0) out.push_back(c.args);
    return out;
}

// Builds a data source with its scan interface, user-interface controller and pump, but no device.
// Tests play the scan module by posting its notifications with post(), then read the source's
// public fields. The starting point is state "transfer ready" with a host that has no special
// treatment; tests that need another state or host change it first.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread that runs the tests becomes the main thread. Message functions and callbacks
        // are delivered there, and they move only when a test turns the main run loop or enters a
        // wait.
        ns::MainThread::markMainThread();
        ui_ = ui_doubles::install();
        // The query is process-wide, so the earlier one is kept and put back in TearDown.
        previousFree_ = SetFreeSpaceQuery(&fakeFree);
        gFreeBytes = std::int64_t{1} << 50;
        {
            // The list outlives a single test, so callbacks of the previous one must go before
            // counts are compared.
            std::lock_guard<std::mutex> g(gCallbackLock);
            gCallbacks.clear();
        }
        ds_ = std::make_unique<QLTWAIN_KV582N_180100>();
        auto& d = *ds_;
        d.createOpenLocks();
        d.mySMInterface = std::make_unique<ScanInterface_5>();
        d.myUIController = std::make_unique<UIController_KV582N_180100>();
        d.myPMethod = std::make_unique<DSPerformMethod_KV582N_180100>();
        d.myUIController->initWithUISetting(cf::Dictionary(), &d);
        // Registers the source for scan-module notifications whose sender is the scan interface.
        // The interface must exist by now, because its address is the sender that post() uses
        // later; a different address would not reach the handlers.
        d.dsAddObserver(4, sm());
        d.mCurrentState = ds::kStateXferReady;
        setHost("Generic");
    }
    void TearDown() override {
        {
            // A document left open makes the release wait for the idle module's limit.
            ns::ManualClock clock;
            ns::ScopedClock use(clock);
            // The source is destroyed while the free-space double and the user-interface doubles
            // are still installed, so whatever its release calls still meets them. They are taken
            // away only afterwards.
            ds_.reset();
        }
        SetFreeSpaceQuery(previousFree_);
        sys::testing::resetAll();
        ui_surface::setProvider(nullptr);
    }
    QLTWAIN_KV582N_180100& ds() { return *ds_; }
    // The address serves as the sender identity. It becomes null once a test makes the source
    // release its scan module.
    const void* sm() { return ds_->mySMInterface.get(); }
    void setHost(const char* row) {
        ds_->mQLAppIdentity =
            twain_testing::hostIdentity(twain_testing::hostRow(row), twain_testing::StringForm::Pascal);
    }
    // The handlers run before post() returns, on the calling thread. The tests rely on this when
    // they read a field directly after a post, and when they post from a second thread to play the
    // scan thread.
    void post(const char* name, cf::Dictionary info = cf::Dictionary::null()) {
        ns::NotificationCenter::defaultCenter().post(name, sm(), info);
    }
    // Describes a page as the scan module does. PIXELS is the number of bits in a sample: 3
    // samples of 8 bits at 100 by 10 give 300 bytes a row and 3000 bytes in all.
    cf::Dictionary page(std::int64_t samples, std::int64_t pixels, std::int64_t width, std::int64_t height) {
        cf::Dictionary d;
        d.set("SAMPLES", samples);
        d.set("PIXELS", pixels);
        d.set("WIDTH", width);
        d.set("HEIGHT", height);
        return d;
    }
    // Writes the pending error straight into the source and so passes by the report handler. The
    // error check or the wait under test then finds it as if it had been reported earlier.
    void setError(std::int32_t error, std::array<std::int32_t, 3> numbers = {}) {
        ds_->mDeviceError = error;
        ds_->mErrNum = numbers;
    }

    std::shared_ptr<ui_doubles::Doubles> ui_;
    std::unique_ptr<QLTWAIN_KV582N_180100> ds_;
    SmFreeSpaceQuery previousFree_ = nullptr;
};

// Counts posts of one name with the data source as sender.
class Watch {
public:
    // Observes under its own address, so it must stay where it was built until it is destroyed.
    // The sender filter matters for relayed names: it separates the source's own post from the one
    // that caused it.
    Watch(const char* name, const void* sender) {
        ns::NotificationCenter::defaultCenter().addObserver(this, name, sender, [this](const ns::Notification& n) {
            std::lock_guard<std::mutex> g(lock_);
            posts.push_back(n);
        });
    }
    // The centre holds a lambda that uses this object, so the registration must end with it; a
    // later post would otherwise reach a dead object.
    ~Watch() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::size_t count() {
        std::lock_guard<std::mutex> g(lock_);
        return posts.size();
    }
    // Kept whole, not just counted, so that a test can also look at the user info. Read it without
    // the lock only when no other thread can still post.
    std::vector<ns::Notification> posts;

private:
    std::mutex lock_;
};

// ---- State word, counters and the image description ----

TEST_F(Events, ADocumentRecordsItsStateWordCountersAndPage) {
    // The state word gathers one bit for each step: 1 document start, 2 image info, 4 page start,
    // 8 page end, 16 document end. The first page thus goes 1, 3, 7, 15. A second image info sets
    // the word back to 3, dropping the page bits of page one, and document end then gives 3 + 16 =
    // 19.
    cf::Dictionary info = page(3, 8, 100, 10);
    info.set("InputSource", 2);
    info.set("TemporaryPath", "/tmp");
    const struct {
        const char* name;
        cf::Dictionary info;
        std::int16_t word;
    } steps[] = {
        {"SM_DOCUMENT_START", cf::Dictionary::null(), 1},
        {"SM_IMAGEINFO", info, 3},
        {"SM_PAGE_START_OBJECT", cf::Dictionary::null(), 7},
        {"SM_PAGE_END", cf::Dictionary::null(), 15},
        {"SM_IMAGEINFO", page(1, 1, 8, 10), 3},  // the whole word is replaced
        {"SM_DOCUMENT_END", cf::Dictionary::null(), 19},
    };
    for (const auto& step : steps) {
        post(step.name, step.info);
        EXPECT_EQ(ds().mReceivedSMnc.load(), step.word) << step.name;
    }
    // Two image infos have moved the scan module's page count to 2, while the source's own count
    // stays at 1: posts alone do not advance it.
    EXPECT_EQ(ds().mDoingSMpage, 2);
    EXPECT_EQ(ds().mDoingDSpage, 1);
    EXPECT_EQ(ds().mScanningMode, ds::kScanningFeeder);
    EXPECT_EQ(ds().mADFOption, 2) << "taken from the first page only";
    EXPECT_EQ(ds().mCloseQuilloraUI, 1) << "no NoCloseUI: close after the scan";
    EXPECT_EQ(ds().mTempPathStr, "/tmp");
    EXPECT_EQ(ds().mSmImageInfo.size, 10u) << "one bit, 8 pixels wide, 10 high";
}

TEST_F(Events, PageSizesAreComputedIn64Bits) {
    // A row is rounded up to whole bytes, then multiplied by the height: 9 pixels of one bit need
    // 2 bytes. The last row has 3 x 16 x 32768 bits, or 196608 bytes, and 16384 such rows make
    // 3221225472 bytes, which is past the signed 32-bit range.
    const struct {
        std::int64_t samples, pixels, width, height;
        std::uint64_t size;
    } rows[] = {{1, 1, 8, 10, 10}, {3, 8, 100, 10, 3000}, {1, 1, 9, 1, 2}, {3, 16, 32768, 16384, 3221225472u}};
    for (const auto& r : rows) {
        ds().getScanSetting(page(r.samples, r.pixels, r.width, r.height));
        EXPECT_EQ(ds().mSmImageInfo.size, r.size) << r.width << "x" << r.height;
    }
    // An empty dictionary is valid input: the missing keys take defaults, here 3 x 8 x 300 bits =
    // 900 bytes a row over 300 rows.
    ds().getScanSetting(cf::Dictionary());
    EXPECT_EQ(ds().mSmImageInfo.size, 270000u) << "defaults 3 x 8, 300 x 300";
    EXPECT_EQ(ds().mSmImageInfo.resolution, 75);
}

TEST_F(Events, FirstPageSettings) {
    // Inputs 1 and 2 give mode 1, and only 2 sets the feeder option. Inputs 5 and 7 give mode 2
    // with options 5 and 3, and the unlisted 9 falls back to mode 0. NoCloseUI maps separately:
    // absent or 0 gives 1, 1 gives 0, and 3 gives 2.
    const struct {
        cf::Value input, noClose;
        std::int16_t mode, adf, fau, close;
    } rows[] = {
        {1, 1, 1, 0, 0, 0}, {2, 3, 1, 2, 0, 2}, {5, cf::Value(), 2, 0, 5, 1}, {7, 0, 2, 0, 3, 1}, {9, 1, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        ds().mFAUOption = 0;
        ds().mADFOption = 0;
        // A page count of zero makes the row count as the first page. Without it the settings that
        // are taken from the first page only would keep the values of the row before.
        ds().mDoingSMpage = 0;
        cf::Dictionary d;
        // A null value in the table means that the key is left out altogether, which is how the
        // third row tests the default for NoCloseUI.
        if (!r.input.isNull()) d.set("InputSource", r.input);
        if (!r.noClose.isNull()) d.set("NoCloseUI", r.noClose);
        ds().getScanSetting(d);
        SCOPED_TRACE(r.input.intValue());
        EXPECT_EQ(ds().mScanningMode, r.mode);
        EXPECT_EQ(ds().mADFOption, r.adf);
        EXPECT_EQ(ds().mFAUOption, r.fau);
        EXPECT_EQ(ds().mCloseQuilloraUI, r.close);
    }
}

TEST_F(Events, PageStartChoosesTheTransferAndPageEndTheSourceType) {
    // The keys of the page start choose the transfer: "File" gives mode 2 and the path, "object"
    // gives mode 3 and the address, and neither gives mode 1.
    cf::Dictionary file;
    file.set("File", "/tmp/page.tif");
    post("SM_PAGE_START_OBJECT", file);
    EXPECT_EQ(ds().mDataTransMode, 2);
    EXPECT_EQ(ds().mFilePathStr, "/tmp/page.tif");
    int pixels = 0;
    cf::Dictionary memory;
    memory.set("object", cf::Value::pointer(&pixels, sizeof pixels));
    post("SM_PAGE_START_OBJECT", memory);
    EXPECT_EQ(ds().mDataTransMode, 3);
    // The very address that was posted is kept, not a copy of the pixels, so the memory must
    // outlive the page's transfer.
    EXPECT_EQ(ds().mPointerPath, &pixels);
    post("SM_PAGE_START_OBJECT");
    EXPECT_EQ(ds().mDataTransMode, 1);

    // The low byte of the result is the source type, with 256 added for a correction and 768 for
    // one with faces: 5 with two faces gives 768 + 5 = 773. Type 1 with faces, and type 3 after a
    // photo correction, get nothing added. In a window-less scan with automatic process 1 the type
    // is chosen from the scan mode: in mode 2, options 3 and 5 give 4, and options 4 and 6 give 5;
    // modes 0 and 1 give 2.
    const struct {
        std::uint16_t source;
        int photo, document, faces;
        std::int16_t uiLess, autoProcess, scanMode, fau;
        std::uint16_t result;
    } rows[] = {
        {1, 1, 0, 0, 0, 0, 0, 0, 257}, {2, 1, 0, 0, 0, 0, 0, 0, 258}, {3, 1, 0, 0, 0, 0, 0, 0, 3},
        {5, 1, 0, 2, 0, 0, 0, 0, 773}, {1, 1, 0, 2, 0, 0, 0, 0, 1},   {4, 1, 0, 0, 1, 3, 0, 0, 260},
        {0, 1, 0, 1, 1, 1, 2, 3, 772}, {0, 1, 0, 1, 1, 1, 2, 6, 773}, {0, 1, 0, 1, 1, 1, 0, 0, 770},
        {0, 1, 0, 0, 1, 1, 2, 5, 260}, {0, 1, 0, 0, 1, 1, 2, 4, 261}, {0, 1, 0, 0, 1, 1, 1, 0, 258},
        {3, 0, 1, 0, 0, 0, 0, 0, 257}, {3, 0, 0, 0, 0, 0, 0, 0, 3},   {3, 1, 0, 0, 1, 2, 0, 0, 3},
    };
    for (const auto& r : rows) {
        // The handler writes its result back into this same field, so it has to be set again for
        // each row.
        ds().mSourceType = r.source;
        ds().mIsUILessMode = r.uiLess;
        ds().mAutoImageProcess = r.autoProcess;
        ds().mScanningMode = r.scanMode;
        ds().mFAUOption = r.fau;
        cf::Dictionary d;
        d.set("CROPS", 2);
        d.set("AUTOPHOTOFIX", r.photo);
        d.set("AUTODOCUMENTFIX", r.document);
        d.set("FACEDETECTNUMBER", r.faces);
        post("SM_PAGE_END", d);
        EXPECT_EQ(ds().mSourceType, r.result) << r.source << " photo " << r.photo << " faces " << r.faces;
    }
    EXPECT_EQ(ds().mXferCount, 2);
    EXPECT_EQ(ds().mSmImageInfo.crops, 2);
}

TEST_F(Events, TooLittleDiskSpaceCancelsOnceAndStores1216) {
    // The cancel is watched with the source as sender, which is how the source asks the scan
    // module to stop.
    Watch cancel("Cancel_Scan", &ds());
    const cf::Dictionary info = page(3, 8, 1000, 1000);  // 3 000 000 bytes
    // The check fails below 0xA00000 (10485760) free bytes and passes at exactly that number.
    // Twice the page is 6000000 bytes, which is below the floor, so the floor decides. The second
    // and third rows also show that the two amounts are not added together.
    const struct {
        std::int64_t free;
        bool room;
    } rows[] = {{0x9FFFFF, false}, {0xA00000, true}, {5999999 + 0xA00000, true}};
    for (const auto& r : rows) {
        gFreeBytes = r.free;
        ds().getScanSetting(info);
        EXPECT_EQ(ds().dsCheckVolumeInfo(ds().mSmImageInfo.size), r.room ? 0 : 255) << r.free;
    }
    ds().mTempPathStr = "/tmp/x";
    // Now twice the page is the larger demand. With 10485761 bytes free, a page of 5242881 needs
    // 10485762 and is refused, while one of 5242880 needs 10485760 and fits.
    gFreeBytes = 0xA00000 + 1;
    EXPECT_EQ(ds().dsCheckVolumeInfo(0xA00000 / 2 + 1), 255) << "twice the page on the temporary volume";
    EXPECT_EQ(ds().dsCheckVolumeInfo(0xA00000 / 2), 0);

    gFreeBytes = 0x9FFFFF;
    post("SM_DOCUMENT_START");
    post("SM_IMAGEINFO", info);
    // The second image info meets the same shortage, but the cancel has already been posted for
    // this document and must not be posted again.
    post("SM_IMAGEINFO", info);
    EXPECT_EQ(cancel.count(), 1u) << "once per document";
    EXPECT_EQ(ds().mDeviceError, 1216);
    EXPECT_EQ(ds().mErrNum, (std::array<std::int32_t, 3>{0, 30, 0}));
    EXPECT_EQ(ds().mQLHostError, 1);
}

// ---- Waits ----

TEST_F(Events, Kind1ReturnsAtOnceWhenThePageIsThere) {
    // With the manual clock, a wait that slept would show in the sleep count. Zero proves that the
    // page already there was noticed before any sleep.
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    ds().mDoingSMpage = 1;
    EXPECT_EQ(ds().dsWaitForNextEvent(1), 0);
    EXPECT_EQ(clock.sleepCount(), 0);
}

TEST_F(Events, AMissingPageGives10002) {
    post("SM_DOCUMENT_START");
    post("SM_IMAGEINFO", page(3, 8, 10, 10));
    // The source wants page 2 while the scan module has announced only one page and then ended the
    // document. No further page can come, so the wait ends with the quiet end number and stores it
    // as the error.
    ds().mDoingDSpage = 2;
    post("SM_DOCUMENT_END");
    EXPECT_EQ(ds().dsWaitForNextEvent(1), 10002);
    EXPECT_EQ(ds().mDeviceError, 10002);
}

TEST_F(Events, APageThatArrivesEndsKind2) {
    post("SM_DOCUMENT_START");
    // A second thread plays the scan module while this one waits, so real time is used here. The
    // test holds whether the posts come before the wait begins or during it.
    std::thread scan([&] {
        post("SM_IMAGEINFO", page(3, 8, 10, 10));
        post("SM_PAGE_START_OBJECT");
    });
    EXPECT_EQ(ds().dsWaitForNextEvent(2), 0);
    scan.join();
    // The count is raised while a wait runs, and error reports are handled differently while it is
    // not zero. It must therefore be back to zero once the wait has returned.
    EXPECT_EQ(ds().mMainLoopCount.load(), 0);
}

// Page 2 of a feeder scan: before it waits, kind 2 ends page 1 in the scan module (its page file
// goes); a module that then posts nothing ends the wait after its idle limit.
TEST_F(Events, Kind2ForPage2FirstEndsPage1) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    post("SM_DOCUMENT_START");
    post("SM_IMAGEINFO", page(3, 8, 10, 10));
    ql_testing::TempFolder folder;
    const std::string file = folder / "page1.tmp";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the wait is asked to remove it.
    std::ofstream(file) << "page 1";
    ds().mFilePathStr = file;
    // The source moves on to page 2 while the scan module's count is still 1. This is what makes
    // the wait end page one first: the done flag goes from 1 to 0, and the page file and its path
    // are dropped.
    ds().mDoingDSpage = 2;
    ds().mShowErrorDialog = 2;  // no message in the way
    ASSERT_EQ(ds().mDoneNextPage.load(), 1);
    EXPECT_EQ(ds().dsWaitForNextEvent(2), 1216);
    EXPECT_EQ(ds().mDoneNextPage.load(), 0);
    EXPECT_FALSE(std::ifstream(file).good()) << "page 1 was ended";
    EXPECT_TRUE(ds().mFilePathStr.empty());
}

// A progress window whose cancel button the user has already pressed.
class CancelledProgress final : public ZEZ1800_ProgressWindow {
public:
    // The calls that draw or report are empty, since the feeder cancel needs only the cancel
    // status that is attached below.
    void setInitSettingMainThreadMode(const cf::Dictionary&) override {}
    void createProgressWindowMainThreadMode() override {}
    void showProgressWindowMainThreadMode() override {}
    void activateProgressWindowMainThreadMode() override {}
    void closeProgressWindowMainThreadMode() override {}
    void releaseProgressWindowMainThreadMode() override {}
    std::int32_t setInformationDataMainThreadMode(const cf::Dictionary&) override { return 0; }
    std::int32_t setPercentageMainThreadMode(std::int16_t) override { return 0; }
    std::int32_t setScanningInfoMainThreadMode(std::int16_t, std::int16_t, std::int16_t) override { return 0; }
    std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t) override { return 0; }
    void setMessageFieldInfoMainThreadMode(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t) override {}
    void displayCalibrationProcWindowMainThreadMode(std::int32_t) override {}
    void closeCalibrationProcWindowMainThreadMode() override {}
    void displayScannerConnectWindowMainThreadMode() override {}
    void closeScannerConnectWindowwMainThreadMode() override {}
    // The controller hands over the status object that it polls during a wait. Setting it here, at
    // attachment, makes the first poll see a cancel, so no timing is involved.
    void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& c) override {
        c->setCancelNum(1);
    }
};

TEST_F(Events, AFeederCancelShows1231AndReturns10000) {
    Watch cancel("Cancel_Scan", &ds());
    ds().myUIController->moProgress = std::make_shared<CancelledProgress>();
    post("SM_DOCUMENT_START");
    // Set after the document start so that the cancel is treated as a feeder cancel. The wait
    // returns 10000, but the user is shown 1231 with the numbers 2 and 111, and 1231 is also what
    // stays stored.
    ds().mScanningMode = ds::kScanningFeeder;
    EXPECT_EQ(ds().dsWaitForNextEvent(1), 10000);
    EXPECT_EQ(cancel.count(), 1u);
    EXPECT_EQ(shownIds(*ui_), (std::vector<std::vector<std::int64_t>>{{1231, 2, 111, 0}}));
    EXPECT_EQ(ds().mDeviceError, 1231);
    ds().myUIController->moProgress.reset();
}

TEST_F(Events, WaitsOnAnIdleModuleEndAfterTwoSeconds) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    // A module that posts nothing ends the wait after its idle limit. The result is the error
    // already pending, if there is one, as in the first row with 1610; otherwise it is 1216.
    const struct {
        std::int32_t kind;
        std::int32_t pending;
        std::int16_t result;
    } rows[] = {{11, 1610, 1610}, {11, 0, 1216}, {1, 0, 1216}, {8, 0, 1216}, {4, 0, 1216}, {3, 0, 1216}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        // Gives each kind a state in which it really has something to wait for: nothing received
        // for 11, document start and page start (1 + 4) for 3, and document start for the others.
        // Kind 8 also needs the mark that an error is coming.
        ds().mReceivedSMnc = r.kind == 11 ? 0 : r.kind == 3 ? 5 : 1;
        ds().mDoingSMpage = 0;
        ds().mErrWillOccur = r.kind == 8 ? 1 : 0;
        ds().mShowErrorDialog = 2;  // no message in the way
        setError(r.pending);
        const auto before = clock.elapsed();
        EXPECT_EQ(ds().dsWaitForNextEvent(r.kind), r.result);
        // The manual clock measures the simulated wait, so the two-second limit is checked from
        // both sides without spending that time.
        EXPECT_GE(clock.elapsed() - before, std::chrono::seconds(2));
        EXPECT_LT(clock.elapsed() - before, std::chrono::seconds(3));
    }
}

// The pump of the waits hands the window its input: a click on Cancel queued while pages
// transfer reaches the window in either pump mode, one event a pump, in the order it came.
TEST_F(Events, ThePumpDispatchesQueuedInput) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    auto& pm = *ds().myPMethod;
    ns::Application& app = ns::Application::shared();
    std::vector<int> got;
    // The handler holds a reference to a local vector while the application object is shared by
    // the process. It is therefore cleared at the end of the test.
    app.setEventHandler([&](const ns::Event& e) { got.push_back(e.type); });
    for (const std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        got.clear();
        ns::Event down;
        down.type = ns::Event::LeftMouseDown;
        ns::Event up = down;
        up.type = ns::Event::LeftMouseUp;
        app.postEvent(down);
        app.postEvent(up);
        // One call takes exactly one event. The second stays queued until the next call, so a
        // press and its release cannot be swapped or merged.
        pm.sendAnyEvents(mode);
        EXPECT_EQ(got, std::vector<int>{ns::Event::LeftMouseDown});
        pm.sendAnyEvents(mode);
        EXPECT_EQ(got, (std::vector<int>{ns::Event::LeftMouseDown, ns::Event::LeftMouseUp}));
        EXPECT_FALSE(app.hasQueuedEvents());
    }
    // With nothing queued, mode 1 waits no longer than its periodic event.
    const auto before = clock.elapsed();
    pm.sendAnyEvents(1);
    EXPECT_LT(clock.elapsed() - before, std::chrono::milliseconds(200));
    app.setEventHandler({});
    EXPECT_EQ(pm.mProcessing, 0);
}

// A disable that arrives inside a running pump lets the shutdown's waits pump again.
TEST_F(Events, ANestedReleaseLetsAPumpRunInsideAPump) {
    auto& pm = *ds().myPMethod;
    std::vector<std::string> order;
    // The block runs inside a pump, so the processing mark is set and nested pumps return at once.
    // "inner" is queued before the second refused call, yet "refused" is recorded first, which
    // proves that the refused call ran nothing. Only after the mark is released does a nested pump
    // run "inner".
    ns::RunLoop::main().perform([&] {
        pm.performMethods();  // refused: a pump runs
        ns::RunLoop::main().perform([&] { order.push_back("inner"); });
        pm.performMethods();  // still refused
        order.push_back("refused");
        pm.checkProcessingStatus();
        pm.checkProcessingStatus();  // once is enough, twice does no harm
        pm.performMethods();         // now pumps and runs "inner"
        order.push_back("released");
    });
    pm.performMethods();
    EXPECT_EQ(order, (std::vector<std::string>{"refused", "inner", "released"}));
    // The outer pump finishes after the mark was already cleared inside it. It must still end at
    // zero and not below, or later pumps would be refused.
    EXPECT_EQ(pm.mProcessing, 0);
    bool later = false;
    ns::RunLoop::main().perform([&] { later = true; });
    pm.performMethods();
    EXPECT_TRUE(later) << "the pump works again afterwards";
}

TEST_F(Events, HostTerminationOnImageCapture103ReleasesTheScanModule) {
    Watch cancel("Cancel_Scan", &ds());
    setHost("ImageCapture");
    // Versions are coded as hexadecimal digits: 0x1068 is 10.6.8 and 0x1039 is 10.3.9. The first
    // call must leave the scan module alone, and the single cancel counted below therefore belongs
    // to the second.
    sys::testing::setSystemVersion(0x1068);
    ds().getTerminateApp(ns::Notification{});
    EXPECT_TRUE(ds().mySMInterface) << "only on 10.3";
    sys::testing::setSystemVersion(0x1039);
    ds().getTerminateApp(ns::Notification{});
    EXPECT_EQ(cancel.count(), 1u);
    EXPECT_EQ(ds().mMainLoopCount.load(), 1);
    EXPECT_EQ(ds().mAppWillTerminate, 1);
    EXPECT_FALSE(ds().mySMInterface);
    EXPECT_TRUE(ds().getRequiredRelease());
}

// ---- Callbacks ----

TEST_F(Events, TheFirstTransferReadyComesThroughTheManagerOnTheMainThread) {
    // Only a source that is enabled, but not yet ready to transfer, announces its first page, so
    // the fixture's usual state is changed here.
    ds().mCurrentState = ds::kStateEnabled;
    ds().myUIM = ds().myUIController->initUIM(cf::Dictionary::null());
    post("SM_DOCUMENT_START");
    // The main thread sits in join() while the handler runs. The handler must therefore queue the
    // callback and return; waiting for the main thread here would lock up both.
    std::thread([&] { post("SM_IMAGEINFO", page(3, 8, 10, 10)); }).join();
    std::thread([&] { post("SM_IMAGEINFO", page(3, 8, 10, 10)); }).join();
    ns::RunLoop::main().runUntil([] { return !callbacks().empty(); }, 5);
    // One more short turn gives a wrong second callback the chance to arrive before the count is
    // checked.
    ns::RunLoop::main().runOnce(0.05);
    const auto got = callbacks();
    ASSERT_EQ(got.size(), 1u) << "the second page is not announced from the handler";
    EXPECT_EQ(got[0].message, MSG_XFERREADY);
    EXPECT_EQ(got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
    EXPECT_EQ(ds().mXferReadyDone, 1);
}

TEST_F(Events, DelayedCallbacksFollowTheHost) {
    const struct {
        const char* host;
        std::int16_t pages;
        bool xferReady;  // else a close request
        // No value means that no callback is sent from here at all, which differs from 0.0, a
        // callback without delay. For ImageCapture only the first page is held back, by 0.3
        // seconds, and a close request waits 0.5.
        std::optional<double> delay;
        // When the version query fails, the host is treated as on a newer system: the row with
        // -5550 still gets its callback after 0.3 seconds, whereas a version of 0x1029 gets none.
        OSErr gestalt = noErr;
        SInt32 version = 0x1068;
    } rows[] = {
        {"ImageCapture", 1, true, 0.3},
        {"ImageCapture", 2, true, 0.0},
        {"Adobe", 1, true, 0.0},
        {"Generic", 1, true, std::nullopt},
        {"ImageCapture", 1, true, std::nullopt, noErr, 0x1029},
        {"ImageCapture", 1, true, 0.3, -5550},
        {"ImageCapture", 1, false, 0.5},
        {"Adobe", 1, false, 0.0},
        {"PageManager", 1, false, 0.0},
        {"Generic", 1, false, std::nullopt},
        {"ImageCapture", 1, false, 0.5, -5550},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.host << (r.xferReady ? " xfer-ready" : " close") << " " << r.version);
        // A new clock for each row starts from zero, so its elapsed time after the wait is the
        // delay itself.
        ns::ManualClock clock;
        ns::ScopedClock use(clock);
        sys::testing::setGestaltError(r.gestalt);
        sys::testing::setSystemVersion(r.version);
        setHost(r.host);
        {
            std::lock_guard<std::mutex> g(gCallbackLock);
            gCallbacks.clear();
        }
        ds().mDoingSMpage = r.pages;
        // A close request is remembered once made, so the mark is cleared; otherwise a later row
        // would find its request already sent.
        ds().mCalledCloseDSReq = 0;
        if (r.xferReady)
            ds().checkXferReady();
        else
            ds().checkCloseDSReq(1);
        ns::RunLoop::main().runUntil([] { return !callbacks().empty(); }, 1.0);
        if (!r.delay) {
            EXPECT_TRUE(callbacks().empty());
            continue;
        }
        ASSERT_EQ(callbacks().size(), 1u);
        EXPECT_EQ(callbacks()[0].message, r.xferReady ? MSG_XFERREADY : MSG_CLOSEDSREQ);
        EXPECT_NEAR(std::chrono::duration<double>(clock.elapsed()).count(), *r.delay, 0.05);
    }
}

TEST_F(Events, AResetBeforeTheDueTimeDropsTheCallback) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    setHost("ImageCapture");
    ds().mDoingSMpage = 1;
    ds().checkXferReady();
    ds().checkCloseDSReq(1);
    EXPECT_EQ(ds().mCloseDSReqWillCall, 1);
    // The callbacks are already queued. The reset marks do not take them out of the queue but are
    // looked at when the callback falls due, which then sends nothing and clears the mark.
    ds().mResetXferReady = 1;
    ds().mResetCloseDSReq = 1;
    // The condition never holds, so the loop runs the full second, past both due times of 0.3 and
    // 0.5 seconds.
    ns::RunLoop::main().runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(callbacks().empty());
    EXPECT_EQ(ds().mResetXferReady, 0);
    EXPECT_EQ(ds().mResetCloseDSReq, 0);
}

// ---- The error check ----

TEST_F(Events, CheckErrorRewritesAndShowsByState) {
    // Each row gives the pending error and the source's settings, then what is shown and what
    // remains stored. For example, 1326 becomes 1104 in a window-less automatic scan but stays
    // 1326 with a window. The quiet numbers show nothing: 10003 turns into 10002, and 10001 is
    // cleared.
    const struct {
        std::int32_t error;
        std::int16_t state;
        std::int16_t uiLess, pullPush, autoScan, network;
        // With 0 the loaded state keeps the error without showing it, and with 1 the same error is
        // shown. The stored number is 1205 in both cases.
        std::int32_t entry;
        const char* shownBy;  // nullptr: nothing shown
        std::vector<std::int64_t> shown;
        std::int32_t stored;
        // Expected only in the enabled state with the source's own window, and only for errors
        // that end the session. There 1224 and 10002 clear the stored error instead, so the user
        // can scan again.
        bool closeRequest = false;
    } rows[] = {
        {1211, ds::kStateXferReady, 1, 0, 0, 0, 1, kShown, {1252, 0, 0, 0}, 1252},
        {1326, ds::kStateXferReady, 1, 0, 1, 0, 1, kShown, {1104, 0, 0, 0}, 1104},
        {1326, ds::kStateXferReady, 0, 0, 1, 0, 1, kShown, {1326, 0, 0, 0}, 1326},
        {1421, ds::kStateXferReady, 1, 0, 0, 0, 1, kShown, {1422, 0, 0, 0}, 1422},
        {1629, ds::kStateXferReady, 0, 0, 0, 1, 1, kNetwork, {1711, 0, 0, 0}, 1711},
        {10000, ds::kStateXferReady, 0, 0, 0, 0, 1, kShown, {1231, 2, 111, 0}, 1231},
        {10001, ds::kStateXferReady, 0, 0, 0, 0, 1, nullptr, {}, 0},
        {10003, ds::kStateXferReady, 1, 0, 0, 0, 1, nullptr, {}, 10002},
        {32100, ds::kStateXferReady, 0, 0, 0, 0, 1, nullptr, {}, 32100},
        {10002, ds::kStateXferReady, 0, 0, 0, 0, 1, nullptr, {}, 10002},
        {1205, ds::kStateLoaded, 0, 0, 0, 0, 0, nullptr, {}, 1205},
        {1205, ds::kStateLoaded, 0, 0, 0, 0, 1, kShown, {1205, 0, 0, 0}, 1205},
        {1205, ds::kStateEnabled, 0, 0, 0, 0, 1, kShown, {1205, 0, 0, 0}, 1205, true},
        {1205, ds::kStateEnabled, 1, 0, 0, 0, 1, kShown, {1205, 0, 0, 0}, 1205, false},
        {1224, ds::kStateEnabled, 0, 0, 0, 0, 1, kShown, {1224, 0, 0, 0}, 0},
        {10002, ds::kStateEnabled, 0, 0, 0, 0, 1, nullptr, {}, 0},
        {10000, ds::kStateEnabled, 0, 0, 0, 0, 1, kShown, {1231, 2, 111, 0}, 1231, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.error << " in state " << r.state << " window-less " << r.uiLess);
        ui_->clear();
        {
            std::lock_guard<std::mutex> g(gCallbackLock);
            gCallbacks.clear();
        }
        // Each message shown closes the gate for the next one, so it must be opened again for
        // every row.
        ds().mShowErrorDialog = 0;
        ds().mCalledCloseDSReq = 0;
        ds().mCurrentState = r.state;
        ds().mIsUILessMode = r.uiLess;
        ds().mPullPush = r.pullPush;
        ds().mAutoScan = r.autoScan;
        ds().mNetworkSupported = r.network;
        setError(r.error);
        ds().dsCheckError(cf::Dictionary::null(), r.entry);
        const auto calls = ui_->calls();
        if (r.shownBy) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].name, r.shownBy);
            EXPECT_EQ(calls[0].args, r.shown);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(ds().mDeviceError, r.stored);
        EXPECT_EQ(ds().mCalledCloseDSReq, r.closeRequest ? 1 : 0);
        EXPECT_EQ(callbacks().size(), r.closeRequest ? 1u : 0u) << "entry 1: at once";
    }
}

// The correction engines' failures name the engine: ended (1208 with the photo or document
// correction's number first) or failing (1216 likewise); the same numbers of other causes stay.
TEST_F(Events, EngineFailuresAreToldAsTheEngines) {
    // Only the message number changes; the three detail numbers reach the user as reported. The
    // first of them decides: 58 or 59 turns 1208 into 1257 and 1216 into 1258. With 51, 56 or 0
    // the generic number stays, so the disk shortage {0, 30, 0} is still told as such.
    const struct {
        std::int32_t error;
        std::array<std::int32_t, 3> numbers;
        std::int32_t shown;
    } rows[] = {
        {1208, {58, 200, 0}, 1257}, {1208, {59, 0, 0}, 1257}, {1216, {58, 201, 0}, 1258}, {1216, {59, 204, 0}, 1258},
        {1208, {51, 0, 0}, 1208},   {1216, {0, 30, 0}, 1216}, {1216, {56, 0, 0}, 1216},
    };
    ds().mCurrentState = ds::kStateTransferring;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.error << " with " << r.numbers[0]);
        ui_->clear();
        ds().mShowErrorDialog = 0;
        setError(r.error, r.numbers);
        ds().dsCheckError(cf::Dictionary::null(), 1);
        EXPECT_EQ(shownIds(*ui_),
                  (std::vector<std::vector<std::int64_t>>{{r.shown, r.numbers[0], r.numbers[1], r.numbers[2]}}));
        EXPECT_EQ(ds().mDeviceError, r.shown);
    }
}

TEST_F(Events, TheMessageGate) {
    // The answer is -1 when a message is held back, and otherwise what the message function
    // returned, here 1 from the doubles.
    const std::int32_t numbers[3] = {1, 2, 3};
    EXPECT_EQ(ds().dsShowMessageEx(1205, nullptr, 0, numbers, 2), 1);
    EXPECT_EQ(ds().dsShowMessageEx(1206, nullptr, 0, numbers, 0), -1) << "closed until the reset";
    ds().dsReset();
    ds().mShowErrorDialog = 1;
    EXPECT_EQ(ds().dsShowMessageEx(1207, nullptr, 0, numbers, 0), -1) << "a message is up";
    ds().mShowErrorDialog = 0;
    setHost("TWAINBridge");
    EXPECT_EQ(ds().dsShowMessageEx(1208, nullptr, 0, numbers, 0), -1) << "question 7";
    setHost("Generic");
    ds().mNetworkSupported = 1;
    ds().mIsUILessMode = 1;
    ds().mPullPush = 1;
    EXPECT_EQ(ds().dsShowMessageEx(1213, nullptr, 0, numbers, 0), -1) << "panel scan";
    // Without the pull mark the window-less network source may show messages again. The next host
    // holds back 1224 but not 1213, so the refusal depends on both the host and the number.
    ds().mPullPush = 0;
    setHost("Toolbox");
    EXPECT_EQ(ds().dsShowMessageEx(1224, nullptr, 0, numbers, 0), -1) << "question 11";
    EXPECT_EQ(ds().dsShowMessageEx(1213, nullptr, 0, numbers, 0), 1);
    // Two of the seven calls got through. A refused message does not close the gate: the last one
    // was shown after three refusals in a row.
    EXPECT_EQ(shownIds(*ui_), (std::vector<std::vector<std::int64_t>>{{1205, 1, 2, 3}, {1213, 1, 2, 3}}));
}

TEST_F(Events, NetworkFollowUps) {
    const struct {
        std::int32_t number, year, answer;
        const char* firstBy;
        // The first answer picks the follow-up: 2 gives one chosen by model year, 3 gives 1208,
        // and 1 gives none. Zero cannot stand for "none", because the row with 9001 and 2005
        // really shows a message numbered 0.
        std::int64_t followUp;  // -1: none
    } rows[] = {
        {1701, 2011, 2, kNetwork2, 1715}, {1701, 2009, 2, kNetwork, 1713}, {1701, 2005, 2, kNetwork, 1705},
        {1701, 2011, 3, kNetwork2, 1208}, {1701, 2011, 1, kNetwork2, -1},  {9001, 2011, 2, kShown, 1715},
        {9001, 2005, 2, kShown, 0},       {9001, 2005, 3, kShown, 1208},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.number << " " << r.year << " answer " << r.answer);
        ui_->clear();
        // The second scripted answer, 7, cannot be mistaken for a first answer. Getting it back
        // proves that the result comes from the follow-up when there is one.
        ui_->script({r.answer, 7});
        ds().mModelYear = r.year;
        ds().mShowErrorDialog = 0;
        const std::int32_t result = ds().dsShowMessageEx(r.number, nullptr, 1, nullptr, 0);
        const auto calls = ui_->calls();
        ASSERT_EQ(calls.size(), r.followUp < 0 ? 1u : 2u);
        EXPECT_EQ(calls[0].name, r.firstBy);
        if (r.followUp >= 0) {
            EXPECT_EQ(calls[1].name, kShown);
            EXPECT_EQ(calls[1].args[0], r.followUp);
            EXPECT_EQ(result, 7);
        } else {
            EXPECT_EQ(result, r.answer);
        }
    }
}

TEST_F(Events, DummyPage1224AndTheReturnCodes) {
    // Stands in for a running wait, so the report is stored for the wait and not shown from the
    // handler. It is put back to zero before the return codes are checked.
    ds().mMainLoopCount = 1;  // a wait handles the errors
    TwainErrorInfo info{1224, 0, 0, 0};
    cf::Dictionary d;
    d.set("object", cf::Value::pointer(&info, sizeof info));
    post("SM_DOCUMENT_START");
    post("SM_IMAGEINFO_DUMMY", page(3, 8, 1, 1));
    EXPECT_EQ(ds().mImageInfoDummy.load(), 10);
    post("TWAIN_ERROR_INFORMATION_OBJECT", d);
    EXPECT_EQ(ds().mImageInfoDummy.load(), 20);
    // The dictionary carries the address of this record and not its contents, so changing it in
    // place changes what the next post reports.
    info = {1205, 1, 1, 1};
    post("TWAIN_ERROR_INFORMATION_OBJECT", d);
    EXPECT_EQ(ds().mDeviceError, 1224) << "later reports of that document are ignored";
    ds().mMainLoopCount = 0;

    const struct {
        std::int32_t error;
        TW_UINT16 rc, cc;
    } rows[] = {{0, TWRC_SUCCESS, 99},   {1224, TWRC_CANCEL, 0},  {1231, TWRC_CANCEL, 0},
                {10000, TWRC_CANCEL, 0}, {10002, TWRC_CANCEL, 0}, {1205, TWRC_FAILURE, TWCC_OPERATIONERROR}};
    for (const auto& r : rows) {
        setError(r.error);
        // 99 is a marker. Success must leave the condition code untouched, while a cancel sets it
        // to 0 and a failure to the operation error.
        ds().setConditionCode(99);
        EXPECT_EQ(ds().dsGetErrorInfo(), r.rc) << r.error;
        EXPECT_EQ(ds().getConditionCode(), r.cc) << r.error;
    }
}

TEST_F(Events, TheFirstOfConcurrentErrorReportsWins) {
    ds().mCurrentState = ds::kStateEnabled;  // shown waiting for the answer: the first report is still in hand
    constexpr int kThreads = 8;
    std::vector<TwainErrorInfo> infos;
    // The vector is filled completely before the first thread starts. The threads pass addresses
    // of its elements, which a later growth could move.
    for (int i = 0; i < kThreads; ++i) infos.push_back({1300 + i, i, 0, 0});
    std::atomic<int> returned{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            cf::Dictionary d;
            d.set("object", cf::Value::pointer(&infos[static_cast<std::size_t>(i)], sizeof(TwainErrorInfo)));
            post("TWAIN_ERROR_INFORMATION_OBJECT", d);
            ++returned;
        });
    // The first report waits on the main thread for its answer; the others are dropped meanwhile.
    for (int spins = 0; returned < kThreads - 1 && spins < 5000000; ++spins) std::this_thread::yield();
    // Seven reports have returned although the main run loop has not turned, so they were dropped
    // and did not wait. The eighth needs the loop, which runs next.
    EXPECT_EQ(returned.load(), kThreads - 1);
    ns::RunLoop::main().runUntil([&] { return returned == kThreads; }, 10);
    for (auto& t : threads) t.join();
    const auto shown = shownIds(*ui_);
    ASSERT_EQ(shown.size(), 1u);
    // Each thread reports its own number, from 1300 to 1307. Comparing with the number shown
    // proves that the stored error belongs to the same report, whichever thread came first.
    EXPECT_EQ(ds().mDeviceError, shown[0][0]) << "the report that was taken in";
    EXPECT_EQ(ds().mErrorProcessing, 0);
}

TEST_F(Events, APaperRetryWithoutPaperEndsTheTransfer) {
    // After the first answer the feeder is still empty, so the question comes again. The second
    // answer gives up, and the stored error becomes 10002, which ends the transfer without a
    // further message.
    ui_->script({1, 2});  // retry, then give up
    setError(1211);
    ds().dsCheckError(cf::Dictionary::null(), 1);
    EXPECT_EQ(shownIds(*ui_).size(), 2u) << "asked again while the feeder stays empty";
    EXPECT_EQ(ds().mDeviceError, 10002);
}

// ---- Relays and answers ----

TEST_F(Events, RelaysRepostWithTheSourceAndTheSameUserInfo) {
    const char* names[] = {"Preview_Scan",
                           "crop_Imageset2",
                           "Auto_Crop2",
                           "StandardMode_Scan",
                           "MultiScanMode_Scan",
                           "AdvancedMode_Scan",
                           "Zoom_Scan",
                           "ScanModule_Backup2",
                           "ScanModule_Resume2",
                           "Clear_Preview",
                           "Set_User_Gamma",
                           "ExecuteCalibrationPost",
                           "ExecuteScannerTestPost",
                           "Set_ShutOffLampTime",
                           "UILessMode_Scan",
                           "changeInputSourcePost",
                           "ExecuteHSL",
                           "ResizeBitmap",
                           "NC_SetSilentSetting",
                           "NC_GetSilentSetting",
                           "NC_SetAutoPowerOffSetting",
                           "NC_GetAutoPowerOffSetting"};
    // Only the address is used, as the identity of the sender that the source listens to.
    int uiModule = 0;
    ds().dsAddObserver(1, &uiModule);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int scanModule = 0;
        cf::Dictionary request;
        // This observer listens for the source as sender, so it sees the relayed post and not the
        // original one from the user-interface module.
        ns::NotificationCenter::defaultCenter().addObserver(&scanModule, name, &ds(), [&](const ns::Notification& n) {
            EXPECT_TRUE(n.userInfo.same(request));
            // The relay passes on the very same dictionary, so a value set here is visible to the
            // first poster as soon as its post returns. A relay that copied it would lose the
            // answer.
            n.userInfo.set("FuncStatus", 1);
        });
        ns::NotificationCenter::defaultCenter().post(name, &uiModule, request);
        EXPECT_EQ(request.get("FuncStatus").intValue(), 1) << "the answer is in place for the poster";
        ns::NotificationCenter::defaultCenter().removeObserver(&scanModule);
    }
    int progress = 0;
    ds().dsAddObserver(2, &progress);
    Watch cancel("Cancel_Scan", &ds());
    // The progress window posts with an empty dictionary, but the relay of a cancel carries none
    // at all.
    ns::NotificationCenter::defaultCenter().post("Cancel_Scan", &progress, cf::Dictionary());
    ASSERT_EQ(cancel.count(), 1u);
    EXPECT_FALSE(cancel.posts[0].userInfo) << "relayed without userInfo";
    // The senders are local variables, so their registrations must end before these addresses can
    // be used again.
    ds().dsRemoveObserver(1, &uiModule);
    ds().dsRemoveObserver(2, &progress);
}

class Language final : public ZEZ1800_QLLanguageNum {
public:
    void setLanguageNum(std::int32_t n) override { number = n; }
    // -1 means "not answered"; it is set again below to show that the stranger's post changed
    // nothing.
    std::int32_t number = -1;
};
class Bundle final : public ZEZ1800_QLLocalizedBundle {
public:
    void setLocalizedBundleStr(const std::optional<std::string>& s) override { id = s; }
    std::optional<std::string> id;
};

TEST_F(Events, TheUserInterfaceQuestionsAreAnsweredInPlace) {
    // Registered without a sender, so posts from any object reach the handler. The handler itself
    // must then compare the sender with the carrier in "object", which is why the stranger gets no
    // answer although it posts a valid carrier.
    ds().dsAddObserver(3, nullptr);
    ds().mLangNumSuported = 3;
    auto language = std::make_shared<Language>();
    auto bundle = std::make_shared<Bundle>();
    cf::Dictionary l, b;
    l.set("object", cf::Value::object(std::shared_ptr<ZEZ1800_QLLanguageNum>(language)));
    b.set("object", cf::Value::object(std::shared_ptr<ZEZ1800_QLLocalizedBundle>(bundle)));
    ns::NotificationCenter::defaultCenter().post("UILanguageNumPost", language.get(), l);
    ns::NotificationCenter::defaultCenter().post("UIDSBundleIDPost", bundle.get(), b);
    EXPECT_EQ(language->number, 3);
    EXPECT_EQ(bundle->id, std::optional<std::string>("com.pelva.quillora.twain-ds"));
    int stranger = 0;
    language->number = -1;
    ns::NotificationCenter::defaultCenter().post("UILanguageNumPost", &stranger, l);
    EXPECT_EQ(language->number, -1) << "only the posting carrier is answered";
}

}  // namespace

namespace {

std::optional<cf::StringsTable> table(const char* name) {
    // Read from the source tree and not from a built bundle, and in binary mode so that the parser
    // gets the bytes unchanged.
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return cf::parseStringsTable(bytes.str());
}

TEST(Resources, EveryMessageTheSourceProducesHasAText) {
    const auto messages = table("Message.strings");
    ASSERT_TRUE(messages);
    // The list includes numbers that arise only when the source rewrites an error, such as 1252
    // for 1211 or 1257 for 1208. A new rewritten number needs its text in the table and its place
    // here.
    for (int id :
         {1104, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1213, 1215, 1216, 1217, 1221, 1223, 1224, 1230, 1231,
          1232, 1234, 1237, 1238, 1239, 1240, 1243, 1244, 1245, 1246, 1248, 1249, 1250, 1251, 1252, 1255, 1256,
          1257, 1258, 1300, 1326, 1401, 1421, 1422, 1423, 1454, 1466, 1610, 1622, 1623, 1624, 1628, 1629, 1630,
          1633, 1700, 1701, 1702, 1703, 1704, 1705, 1707, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 9000})
        EXPECT_TRUE(messages->contains(std::to_string(id))) << id;
    const auto ui = table("UserInterface.strings");
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->contains("PROGRESS_CAPTION"));
    EXPECT_TRUE(ui->contains("WINDOW_CAPTION_1200"));
}

}  // namespace
