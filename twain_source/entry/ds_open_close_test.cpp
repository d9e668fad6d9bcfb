// Opening and closing the data source on the fake scanner, called as the host does: the device
// dictionary, the error decision per host, the start-up that never reports, and the release.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/mld/mld_interface.h"
#include "host/testing/host_identities.h"
#include "platform/cf/plugin.h"
#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"
#include "twain_source/entry/dsm_callback.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/ds_entry_testing.h"
#include "twain_source/testing/test_bundle.h"
#include "twain_source/testing/ui_doubles.h"

namespace {

using fake_mld::deviceStatus;
using twain_testing::hostIdentity;
using twain_testing::hostRow;

// The name under which the interface double records a displayed message. The tests count these
// calls and read their arguments.
constexpr char kShown[] = "MES_ShowMessageAndNumberMainThreadMode";

// The text must be a valid identifier, since the parse result is dereferenced without a check.
std::uint32_t instances(std::string_view factory) { return cf::PlugIn::instanceCount(*cf::Uuid::parse(factory)); }

class OpenCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's thread plays the main thread, which gives the later onMainThread check its
        // meaning.
        ns::MainThread::markMainThread();
        fake().reset();
        ui_ = ui_doubles::install();
        // The usual parameter file. A test that needs another one writes it again before it opens.
        writeDevInfo(sm_testing::fixture("SMPARAM-ds.plist"));
        ds::testing::installDataSource(nullptr);
    }
    void TearDown() override {
        // The installed source is dropped before the counts below, so whatever they still find was
        // left behind. The shared pointers held by the test body are gone by then as well.
        ds::testing::installDataSource(nullptr);
        ui_surface::setProvider(nullptr);
        EXPECT_EQ(fake().works(), 0);
        EXPECT_EQ(instances(kMLDFactoryID), 0u);
        EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // Writes the file readDeviceInformation takes its values from. The ADF value of 1 matters: it
    // is what remains when the device's dictionary does not replace it.
    void writeDevInfo(const std::string& smparam) {
        ds_test::FixtureBundle::get().writeDevInfo(
            "<key>IDENTITY</key><dict><key>DSName</key><string>Quillora FAKE</string>"
            "<key>MajorNum</key><integer>1</integer><key>MinorNum</key><integer>2</integer></dict>"
            "<key>PATH</key><dict><key>PrefPath</key><string>" +
            folder_.path() +
            "/prefs</string>"
            "<key>SMPath</key><string>" +
            smparam +
            "</string></dict>"
            "<key>ADF</key><integer>1</integer><key>DeviceName</key><string>FAKE</string>");
    }
    // The object the call runs on, kept by the test so that its condition code can be read after
    // the entry released it.
    std::shared_ptr<QLTWAIN_KV582N_180100> installObject() {
        auto object = std::make_shared<QLTWAIN_KV582N_180100>();
        ds::testing::installDataSource(object);
        return object;
    }
    // The identity is copied into a member because the entry takes a pointer, and close has to
    // pass the same host again.
    TW_UINT16 open(const TW_IDENTITY& app) {
        app_ = app;
        return DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
    }
    TW_UINT16 close() { return DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_); }

    sm_testing::TempFolder folder_;
    std::shared_ptr<ui_doubles::Doubles> ui_;
    TW_IDENTITY app_ = hostIdentity(twain_testing::kGenericHost);
    // Zeroed at first; a successful open fills it with the source's identity.
    TW_IDENTITY source_{};
};

TEST_F(OpenCloseTest, OpenTakesTheDeviceDictionary) {
    struct Row {
        const char* what;
        double optical;
        bool adf;
        // The unit bits handed to setDeviceDictionary. The expected feeder value in the next field
        // follows from the lowest three of them, for a device that has a feeder.
        std::int32_t supportMethod;
        std::int32_t resolution, adfSupported;
        float width, adfHeight;
    } rows[] = {
        {"two-sided feeder", 1200, true, 7, 1200, 2, 10200, 16800},
        {"one-sided feeder", 1200, true, 3, 1200, 1, 10200, 16800},
        {"one-sided feeder beside a film unit", 1200, true, 0x1B, 1200, 1, 10200, 16800},
        {"two-sided feeder beside a film unit", 1200, true, 0x0F, 1200, 2, 10200, 16800},
        {"a feeder list without the feeder's unit bits", 1200, true, 0x09, 1200, 0, 10200, 16800},
        {"method 7 without a feeder keeps the file's value", 1200, false, 7, 1200, 1, 10200, 0},
        {"no optical resolution: nothing taken", 0, true, 7, 0, 1, 20400, 33600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fake().reset();
        {
            // Held only while the fake is being set up, and released before the open starts to use
            // it.
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().adf = row.adf ? 1 : 0;
            fake().ability.opticalResolution = row.optical;
            fake().ability.supportMethod = row.supportMethod;
            // A feeder area of 10200 by 16800, the source of the 16800 expected as feeder height.
            fake().ability.adf = fake_mld::Area{true, 0, 0, 10200, 16800, 0, 6, 0, 1, 24};
        }
        auto object = installObject();
        ASSERT_EQ(open(hostIdentity(twain_testing::kGenericHost)), TWRC_SUCCESS);
        EXPECT_EQ(object->mCurrentState, ds::kStateOpen);
        EXPECT_EQ(twain_testing::identityText(source_.ProductName), "Quillora FAKE");
        EXPECT_EQ(object->mOpticalXRes, row.resolution);
        // With an optical resolution of 0 the method returns before it sets the maximum, so there
        // is nothing to compare.
        if (row.optical) {
            EXPECT_EQ(object->mMaximumYRes, 9600);
        }
        // Two rows expect the file's 1: the one without a feeder, where the method is not looked
        // at, and the one without a resolution, where the method returns early.
        EXPECT_EQ(object->mADFSupported, row.adfSupported);
        // 10200 comes from the device. The 20400 and 33600 of the last row are the values that
        // stood before, because the sizes are not reached.
        EXPECT_EQ(object->mMaxPixelWidth, row.width);
        EXPECT_EQ(object->mMaxPixelADFHeight, row.adfHeight);
        EXPECT_EQ(object->mSkipOpenDsErr, 0);
        EXPECT_EQ(close(), TWRC_SUCCESS);
        object.reset();
    }
    EXPECT_TRUE(ui_->calls(kShown).empty());
}

TEST_F(OpenCloseTest, AScannerThatIsOffPerHost) {
    struct Row {
        const char* host;
        std::uint32_t cls;
        TW_UINT16 rc;
        bool shown;
    } rows[] = {
        {"Generic", 249, TWRC_FAILURE, true},       // shown now, the open fails
        {"Microsoft", 249, TWRC_SUCCESS, false},    // question 3: kept for the enable
        {"TWAINBridge", 249, TWRC_FAILURE, false},  // question 8: not found is a failure; question 7: no message
        {"TWAINBridge", 141, TWRC_SUCCESS, false},  // question 8: any other is kept
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.host << " class " << row.cls);
        fake().reset();
        ui_->clear();
        // The fake now fails with the row's class, which arrives as the second number of the
        // message.
        fake().fail(36, {deviceStatus(row.cls)});
        auto object = installObject();
        EXPECT_EQ(open(hostIdentity(hostRow(row.host))), row.rc);
        // Taken before the close, so it holds just what the open itself displayed.
        const auto shown = ui_->calls(kShown);
        if (row.rc == TWRC_FAILURE) {
            // Readable after the failure because the test still shares the object the entry has
            // let go.
            EXPECT_EQ(object->getConditionCode(), TWCC_OPERATIONERROR);
            EXPECT_EQ(ds::testing::currentDataSource(), nullptr) << "the next call finds no object";
            // Shows that the refused open went through the full release, scan module and locks
            // included.
            EXPECT_FALSE(object->mySMInterface);
            EXPECT_FALSE(object->DS_ERR_NUMBER_LOCK);
        } else {
            EXPECT_EQ(object->mCurrentState, ds::kStateOpen);
            EXPECT_EQ(object->mSkipOpenDsErr, 1);
            // Class 249 becomes error 1610 and class 141 becomes 1246. The number has to survive
            // the open, as it is shown when the host enables the source.
            EXPECT_EQ(object->mDeviceError, row.cls == 249 ? 1610 : 1246) << "kept for the enable";
            EXPECT_EQ(close(), TWRC_SUCCESS);
        }
        // A failed open does not imply a message: TWAINBridge with class 249 fails and stays
        // silent.
        ASSERT_EQ(shown.size(), row.shown ? 1u : 0u);
        if (row.shown) {
            // The error number comes first, followed by its three details.
            EXPECT_EQ(shown[0].args, (std::vector<std::int64_t>{1610, 249, 0, 0}));
            EXPECT_TRUE(shown[0].onMainThread);
        }
        object.reset();
    }
}

TEST_F(OpenCloseTest, AStartUpThatNeverReportsEndsAfterThirtySeconds) {
    // Without a middle-level driver the start fails with a code that decodes to no message.
    writeDevInfo(sm_testing::ParamList("SMPARAM-ds.plist").remove("MLD").write(folder_));
    ns::ManualClock clock;
    // Declared after the clock, so it is undone before the clock it refers to is destroyed.
    ns::ScopedClock useIt(clock);
    auto object = installObject();
    EXPECT_EQ(open(hostIdentity(twain_testing::kGenericHost)), TWRC_FAILURE);
    // Shows that the open waited for the full limit. The upper bound leaves room for the one poll
    // of 100 milliseconds by which it may overrun.
    EXPECT_GE(clock.elapsed(), std::chrono::seconds(30));
    EXPECT_LT(clock.elapsed(), std::chrono::seconds(31));
    const auto shown = ui_->calls(kShown);
    ASSERT_EQ(shown.size(), 1u);
    // The fallback error from setNoObjectsError, since no report ever stored another one.
    EXPECT_EQ(shown[0].args, (std::vector<std::int64_t>{1216, 0, 30, 0}));
}

TEST_F(OpenCloseTest, CloseReleasesEverythingAndTheSourceOpensAgain) {
    // The second round proves that the first one left nothing that would stop a new open.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto object = installObject();
        ASSERT_EQ(open(hostIdentity(twain_testing::kGenericHost)), TWRC_SUCCESS);
        // Kept as a bare address. After the close it serves only as the sender of a post and is
        // not dereferenced.
        const void* module = object->mySMInterface.get();
        ASSERT_TRUE(module);
        // One piece of work exists in the fake while the source is open, which makes the 0 after
        // the close meaningful.
        EXPECT_EQ(fake().works(), 1);
        EXPECT_EQ(close(), TWRC_SUCCESS);
        EXPECT_EQ(ds::testing::currentDataSource(), nullptr);
        EXPECT_FALSE(object->mySMInterface);
        EXPECT_FALSE(object->myUIController);
        EXPECT_EQ(fake().works(), 0);
        EXPECT_EQ(instances(kMLDFactoryID), 0u);
        EXPECT_EQ(instances(kLLDFactoryID), 0u);
        const void* source = object.get();
        object.reset();
        // Nobody is left to hear the old senders: a left observer would answer (or crash).
        const std::size_t before = fake().log().size();
        // Posts the commands in the name of the destroyed source, the sender the scan module's
        // observers would have been registered for.
        for (const char* name : sm::kCommandTable) ns::NotificationCenter::defaultCenter().post(name, source);
        ns::NotificationCenter::defaultCenter().post(sm::kTWAIN_ERROR_INFORMATION_OBJECT, module);
        EXPECT_EQ(fake().log().size(), before);
        EXPECT_EQ(ui_->liveObjects(), 0);
    }
}

TEST_F(OpenCloseTest, CloseInStateFiftyReleasesEverythingAndAnswersASequenceError) {
    auto object = installObject();
    ASSERT_EQ(open(hostIdentity(twain_testing::kGenericHost)), TWRC_SUCCESS);
    // Set directly, without a real enable, to reach the branch of closeDS for a state other than
    // open.
    object->mCurrentState = ds::kStateEnabled;
    EXPECT_EQ(close(), TWRC_FAILURE);
    EXPECT_EQ(object->getConditionCode(), TWCC_SEQERROR);
    // closeDS leaves the state alone on this path although everything has been released.
    EXPECT_EQ(object->mCurrentState, ds::kStateEnabled);
    EXPECT_FALSE(object->mySMInterface);
    EXPECT_EQ(fake().works(), 0);
    EXPECT_EQ(ds::testing::currentDataSource(), nullptr);
}

}  // namespace

namespace {

// A paper error answered with OK and a loaded feeder: with the window the user interface starts
// the scan again; without it a thread of the source posts the scan request again.
TEST_F(OpenCloseTest, APaperRetryWithPaperRestartsTheScan) {
    // Installed before the open, because the observers below need its address as their sender
    // filter.
    auto object = installObject();
    // The values of -1 stand for a scan post that never came, so they cannot be mistaken for the
    // expected 0.
    struct Seen {
        int retries = 0;
        int scans = 0;
        std::thread::id scanThread;
        cf::Dictionary scanInfo = cf::Dictionary::null();
        std::int32_t errorAtScan = -1;
        std::int16_t wordAtScan = -1;
    } seen;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The address of seen is the key under which both observers are removed again at the end.
    center.addObserver(&seen, "scanRetryStartPost", object.get(), [&](const ns::Notification&) { ++seen.retries; });
    center.addObserver(&seen, "StandardMode_Scan", object.get(), [&](const ns::Notification& n) {
        ++seen.scans;
        seen.scanThread = std::this_thread::get_id();
        seen.scanInfo = n.userInfo;
        // The restarted scan's own reports come later and asynchronously.
        seen.errorAtScan = ds::withLock(object->DS_ERR_NUMBER_LOCK, [&] { return object->mDeviceError; });
        // Read inside the observer, while the post is still running, and so before the restarted
        // scan can change it.
        seen.wordAtScan = object->mReceivedSMnc.load();
    });
    // Observers run in the order they registered: these see the scan post before the scan module
    // does, so the scan it starts cannot report before they look.
    ASSERT_EQ(open(hostIdentity(twain_testing::kGenericHost)), TWRC_SUCCESS);
    {
        // One sheet makes the feeder count as loaded, which is the condition for the retry.
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().sheets = {100};
    }
    const cf::Dictionary request;
    // The scan module's own report about the restarted scan is left to a wait (none runs here):
    // a message on its error thread would wait for this thread while it closes.
    object->mMainLoopCount = 1;
    // The first pass runs with the window, the second without. Each of the two counters in seen is
    // raised by just one of them.
    for (int uiLess = 0; uiLess <= 1; ++uiLess) {
        SCOPED_TRACE(uiLess);
        ui_->clear();
        // The scripted answer to the message, standing for OK.
        ui_->script({1});
        object->mCurrentState = ds::kStateEnabled;
        object->mIsUILessMode = static_cast<std::int16_t>(uiLess);
        object->mPullPush = 1;  // a panel scan keeps 1211 as it is
        object->mShowErrorDialog = 0;
        object->mDeviceError = 1211;
        // Any value but 0 would do to make the reset visible that is checked after the call.
        object->mReceivedSMnc = 3;
        object->dsCheckError(request, 1);
        // The post without the window comes from another thread, so it must be finished before
        // anything is compared.
        object->joinRecoveryThreads();
        // Checked here for the window pass only. Without the window the restarted scan may already
        // have stored its own values, so the ones caught inside the observer are used.
        if (!uiLess) {
            EXPECT_EQ(object->mDeviceError, 0);
            EXPECT_EQ(object->mReceivedSMnc.load(), 0);
        }
        EXPECT_EQ(object->mCalledCloseDSReq, 0);
        EXPECT_EQ(ui_->calls(kShown).size(), 1u);
    }
    // The observers hold references to seen, so they go before it leaves its scope and before the
    // close posts anything.
    center.removeObserver(&seen);
    // One retry from the pass with the window, one scan from the pass without it.
    EXPECT_EQ(seen.retries, 1);
    EXPECT_EQ(seen.scans, 1);
    EXPECT_NE(seen.scanThread, std::this_thread::get_id());
    // The dictionary given to dsCheckError must travel with the new scan request as the same
    // object.
    EXPECT_TRUE(seen.scanInfo.same(request));
    // Proves the order: the error was cleared before the scan was posted, not after it.
    EXPECT_EQ(seen.errorAtScan, 0);
    EXPECT_EQ(seen.wordAtScan, 0);
    // Left at enabled, the close would release everything but answer with a sequence error.
    object->mCurrentState = ds::kStateOpen;
    EXPECT_EQ(close(), TWRC_SUCCESS);
}

}  // namespace
