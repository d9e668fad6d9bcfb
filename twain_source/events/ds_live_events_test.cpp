// Host-thread waits against a live scan module on the fake driver: the data source's object holds a
// module started on the identity list, which observes the object as its commander, as after open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/testing/sys_testing.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"
#include "scan_module/testing/sm_test_job.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/testing/ui_doubles.h"

// This program's source manager: the waits here make no callbacks that matter.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS;
}

namespace {

constexpr std::int32_t W = 16, H = 8;  // within the line ring's 16 slots

std::int64_t plentyFree(const char*) { return std::int64_t{1} << 50; }

class LiveWaits : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::markMainThread();
        ui_ = ui_doubles::install();
        previousFree_ = SetFreeSpaceQuery(&plentyFree);
        fake_mld::control().reset();
        ds_ = std::make_unique<QLTWAIN_KV582N_180100>();
        auto& d = *ds_;
        d.createOpenLocks();
        d.myUIController = std::make_unique<UIController_KV582N_180100>();
        d.myPMethod = std::make_unique<DSPerformMethod_KV582N_180100>();
        d.myUIController->initWithUISetting(cf::Dictionary(), &d);
        d.mySMInterface = std::make_unique<ScanInterface_5>();
        ScanInterface_5& m = *d.mySMInterface;
        const std::string list = sm_testing::identityParamList(folder_);
        ASSERT_EQ(m.InitSetting_object(sm_testing::startDictionary(list, folder_), &d), 0);
        m.FileUtility->SetTemporaryPath(folder_.path() + "/");
        m.spam->TWAINFLOW = 2008;
        m.SetTransferMode(3);
        d.dsAddObserver(4, &m);
        d.mCurrentState = ds::kStateXferReady;
    }
    void TearDown() override {
        ds_.reset();
        SetFreeSpaceQuery(previousFree_);
        sys::testing::resetAll();
        ui_surface::setProvider(nullptr);
    }
    QLTWAIN_KV582N_180100& ds() { return *ds_; }

    sm_testing::TempFolder folder_;
    std::shared_ptr<ui_doubles::Doubles> ui_;
    std::unique_ptr<QLTWAIN_KV582N_180100> ds_;
    SmFreeSpaceQuery previousFree_ = nullptr;
};

// Ends a job that hangs, so that a fault shows as a failed check rather than a test that never ends.
class Watchdog {
public:
    explicit Watchdog(const void* commander) {
        thread_ = std::thread([this, commander] {
            std::unique_lock<std::mutex> lock(lock_);
            if (!cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                fired_ = true;
                lock.unlock();
                ns::NotificationCenter::defaultCenter().post("Cancel_Scan", commander);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// A paper retry answered "retry" with paper in the feeder restarts the page: the user interface
// starts the scan again, and the wait tells the module that the reader is ready for the new page
// (without that, the module would wait for the reader for ever and the page would never start).
TEST_F(LiveWaits, APaperRetryRestartsThePageAndStartsTheReader) {
    {
        // Paper for the retry's check. The page scanned again is a platen page: the module took its
        // feeder from the device at start-up, before this script.
        fake_mld::Control& fake = fake_mld::control();
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.sheets.assign(1, H);
    }
    ScanInfo request = sm_testing::identityRequest(W, H, 300);
    const cf::Dictionary command = TWAIN_CreateDictionary_ScanInfo(request);
    // The user interface's answer to the retry: the scan command again.
    int retries = 0;
    ns::NotificationCenter::defaultCenter().addObserver(
        this, "scanRetryStartPost", &ds(), [&](const ns::Notification&) {
            ++retries;
            ns::NotificationCenter::defaultCenter().post("StandardMode_Scan", &ds(), command);
        });
    ui_->script({1});  // retry
    ds().mIsUILessMode = 0;
    ds().mShowErrorDialog = 0;
    ds().mDoingDSpage = 1;
    ds().mDoingSMpage = 0;
    ds().mDeviceError = 1211;

    std::int16_t result = -1;
    bool fired = false;
    {
        Watchdog watchdog(&ds());
        result = ds().dsWaitForNextEvent(9);
        fired = watchdog.fired();
    }
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_FALSE(fired) << "the page never started";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(ds().mCalledSMStartScan, 1);
    EXPECT_TRUE(ds().mReceivedSMnc.load() & 4) << "the page started";
    // The page is not read here: end it as a cancel.
    ds().dsEndScan(0);
}

// The module's events stop reaching the source in the middle of page 1 (the page start was the
// last): the host's wait for page 2 ends once the module has been idle for 2 s of clock time, with
// the source's own 1216 (0, 30, 0), instead of waiting for ever.
TEST_F(LiveWaits, AModuleThatStopsPostingMidPageEndsWait1With1216) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    ScanInterface_5& m = *ds().mySMInterface;
    ds().mShowErrorDialog = 2;  // no message in the way
    ds().mDoingDSpage = 1;
    ns::NotificationCenter::defaultCenter().post(
        "StandardMode_Scan", &ds(), TWAIN_CreateDictionary_ScanInfo(sm_testing::identityRequest(W, H, 300)));
    // Virtual time runs fast while no job holds the module: let the job announce its page first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ds().mReceivedSMnc.load() != 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(ds().dsWaitForNextEvent(1), 0);
    m.smStartScan();
    ASSERT_EQ(ds().dsWaitForNextEvent(2), 0);
    for (const char* name : {"SM_PAGE_END", "SM_DOCUMENT_END", "SM_IMAGEINFO", "SM_PAGE_START_OBJECT"})
        ns::NotificationCenter::defaultCenter().removeObserver(&ds(), name, &m);
    // The host reads the page as the memory transfer would: an empty ring is waited on.
    int lines = 0;
    for (int tries = 0; lines < H && tries < 100000; ++tries) {
        if (m.smReadScan())
            ++lines;
        else
            m.smWaitForLine(std::chrono::milliseconds(10), 1);
    }
    ASSERT_EQ(lines, H);

    ds().mDoingDSpage = 2;
    const auto before = clock.elapsed();
    EXPECT_EQ(ds().dsWaitForNextEvent(1), 1216);
    EXPECT_GE(clock.elapsed() - before, std::chrono::seconds(2));
    EXPECT_EQ(ds().mErrNum, (std::array<std::int32_t, 3>{0, 30, 0}));
    EXPECT_EQ(m.NowScanning(), 0) << "page 1 was ended, and the job with it";
    ds_.reset();  // while the clock the module's threads use is alive
}

}  // namespace
