// ScanInterface_5's error reports: the first error of a job wins, the report waits for the job's
// end, both notification forms, and tear-down while a report is waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"
#include "scan_module/testing/sm_recorder.h"

namespace {

using namespace sm_testing;

// Flattens a record to message, detail1, detail2, detail3, the order that the expected lists below
// use.
std::vector<std::int64_t> decoded(const TwainErrorInfo* e) { return {e->message, e->detail1, e->detail2, e->detail3}; }

// A module with its locks and no parameter list: errors decode with the switches all 0.
class ErrorReportTest : public ::testing::Test {
protected:
    // ErrorNotification returns at once while ERROR_THREAD_LOCK is null, so the module must be
    // initialized before a test can report anything.
    ErrorReportTest() { module.Initialize(nullptr); }
    // Reads last_error under the lock that the error thread takes to clear it. 0 means that the
    // next error will be accepted.
    std::int32_t pending() {
        std::lock_guard<std::mutex> guard(*module.ERROR_THREAD_LOCK);
        return module.last_error;
    }
    // What the receiver copies during the newer form's post, and whether the job had ended then.
    std::vector<std::int64_t> take(const ns::Notification& n) {
        const cf::Value v = n.userInfo ? n.userInfo.get(sm::kObject) : cf::Value();
        const cf::PointerRef* p = v.pointer();
        // A missing or wrongly sized record gives an empty list, which fails the comparison in the
        // test instead of reading foreign memory.
        if (!p || p->size != sizeof(TwainErrorInfo)) return {};
        auto out = decoded(static_cast<const TwainErrorInfo*>(p->address));
        // The fifth value is read during the post itself: 1 if the job had ended by then, 0 if the
        // report came too early.
        out.push_back(jobEnded.load() ? 1 : 0);
        return out;
    }
    // Starts true, so tests without a job of their own record 1.
    std::atomic<bool> jobEnded{true};
    ScanInterface_5 module;
};

TEST_F(ErrorReportTest, TheFirstErrorOfAJobIsPostedAfterTheJob) {
    Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, &module,
                    [this](const ns::Notification& n) { return take(n); });
    Recorder forecasts(sm::kERROR_WILL_BE_NORTIFIED, &module);

    jobEnded = false;
    // Holding this lock stops ErrorNotificationThread at its first step, so the second error below
    // surely arrives while the first is pending.
    module.SCAN_THREAD_LOCK->lock();  // a job runs
    module.ErrorNotification(0x05010000, nullptr);
    module.ErrorNotification(0x0D000003, nullptr);  // dropped: the first wins
    // The forecast is posted inside ErrorNotification, so no wait is needed. The dropped error
    // returns before that post, hence 1 and not 2.
    EXPECT_EQ(forecasts.count(), 1u) << "forecast at once, on the reporting thread";
    EXPECT_EQ(forecasts.posts()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(pending(), 0x05010000);
    // Must come before the unlock: the error thread may post as soon as the lock is free and would
    // otherwise record 0.
    jobEnded = true;
    module.SCAN_THREAD_LOCK->unlock();

    ASSERT_TRUE(errors.waitFor(1));
    // waitFor can return while the post is still running, but last_error is cleared after it.
    // Without the join, pending() could still show the old code and the next error could be
    // dropped.
    module.threads.joinAll();
    EXPECT_EQ(pending(), 0);
    module.ErrorNotification(0x000D0000, nullptr);  // after the post: reported again
    ASSERT_TRUE(errors.waitFor(2));
    module.threads.joinAll();

    const auto posts = errors.posts();
    ASSERT_EQ(posts.size(), 2u);
    // 0x05010000 decodes to message 1216 with detail1 16; the final 1 is the jobEnded flag.
    EXPECT_EQ(posts[0].values, (std::vector<std::int64_t>{1216, 16, 0, 0, 1}));
    EXPECT_NE(posts[0].thread, std::this_thread::get_id()) << "from the error thread";
    EXPECT_EQ(posts[1].values, (std::vector<std::int64_t>{10002, 0, 0, 0, 1}));
    EXPECT_EQ(forecasts.count(), 2u);
}

TEST_F(ErrorReportTest, AMessageOfZeroPostsNothingAndClearsTheError) {
    Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, nullptr);
    // The thread skips the post for message 0 but still reaches its last step, which clears
    // last_error.
    module.ErrorNotification(0x40000001, nullptr);  // decodes to message 0
    module.threads.joinAll();
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(pending(), 0);
    module.ErrorNotification(0, nullptr);  // no error: nothing at all
    // The first thread was joined above, so 0 shows that code 0 started no new one.
    EXPECT_EQ(module.threads.tracked(), 0u);
}

TEST_F(ErrorReportTest, BothNotificationForms) {
    ScanInfo request;
    request.InputSource = kSMSourceFeederDuplex;
    struct Row {
        std::int32_t pastVersion;
        const ScanInfo* request;
    } rows[] = {{0, nullptr}, {0, &request}, {1, nullptr}, {1, &request}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "form " << row.pastVersion << " request " << (row.request != nullptr));
        module.notification_past_version = row.pastVersion;
        // Here the object is the record, not the module, so the older recorder below cannot name a
        // sender in advance.
        auto olderTake = [](const ns::Notification& n) {
            // The older form carries the record as the notification's object.
            return decoded(static_cast<const TwainErrorInfo*>(n.object));
        };
        Recorder newer(sm::kTWAIN_ERROR_INFORMATION_OBJECT, &module,
                       [this](const ns::Notification& n) { return take(n); });
        Recorder older(sm::kTWAIN_ERROR_INFORMATION, nullptr, olderTake);
        module.ErrorNotification(0x000A0000, row.request);
        // After the join both counts are final, so the 0 for the other form is as certain as the
        // 1.
        module.threads.joinAll();
        const std::vector<std::int64_t> message = {1208, 0, 0, 0};
        if (row.pastVersion == 0) {
            ASSERT_EQ(newer.count(), 1u);
            EXPECT_EQ(older.count(), 0u);
            auto values = newer.posts()[0].values;
            values.pop_back();  // the job flag
            EXPECT_EQ(values, message);
        } else {
            ASSERT_EQ(older.count(), 1u);
            EXPECT_EQ(newer.count(), 0u);
            EXPECT_EQ(older.posts()[0].values, message);
            const cf::Dictionary info = older.posts()[0].userInfo;
            // Only the older form passes the request on. Without a request the dictionary stays
            // null and tests false.
            EXPECT_EQ(static_cast<bool>(info), row.request != nullptr) << "the request goes as userInfo";
            if (info) {
                EXPECT_EQ(info.get("InputSource").intValue(), 2);
            }
        }
    }
}

TEST_F(ErrorReportTest, TerminateJoinsAnErrorThreadWaitingForTheScanLock) {
    Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, &module);
    std::atomic<bool> locked{false};
    // A job as the module runs them: it holds the scan lock until it is cancelled.
    module.startThread("test job", [this, &locked] {
        std::lock_guard<std::mutex> scan(*module.SCAN_THREAD_LOCK);
        // Set once the scan lock is held. The test spins on it, so the error is reported only when
        // the error thread is bound to wait.
        locked = true;
        SMCondition& c = *module.cancel_cond;
        std::unique_lock<std::mutex> wait(c.mutex);
        // Only a nonzero cancel_flag ends this job, and nothing else in the test sets it: if
        // Terminate did not, the test would hang here.
        c.cond.wait(wait, [this] {
            std::lock_guard<std::mutex> flag(*module.cancel_flag_mutex);
            return module.cancel_flag != 0;
        });
    });
    while (!locked) std::this_thread::yield();
    module.ErrorNotification(0x05010000, nullptr);
    EXPECT_EQ(module.NowScanning(), 1);
    module.Terminate();
    // Read without waiting, so Terminate must have joined the error thread. That thread takes both
    // locks, so they may go only after it has ended.
    EXPECT_EQ(errors.count(), 1u) << "the waiting report went out before the locks went";
    EXPECT_FALSE(module.SCAN_THREAD_LOCK);
    EXPECT_FALSE(module.ERROR_THREAD_LOCK);
    EXPECT_EQ(module.threads.tracked(), 0u);
    // ERROR_THREAD_LOCK is null now, so the call returns before it posts or starts a thread.
    module.ErrorNotification(0x05010000, nullptr);  // after tear-down: nothing
    EXPECT_EQ(module.threads.tracked(), 0u);
}

// With a request from a push scan and "SETERRORTODEVICE", the device hears of errors that are not
// its own.
TEST(ErrorReportDevice, ApplicationErrorsGoToTheDevice) {
    fake_mld::control().reset();
    TempFolder folder;
    ScanInfo push;
    push.PullPush = 1;
    ScanInfo pull;
    // The first row meets every condition for telling the device. Each other row breaks one: a
    // code that isDeviceError accepts, a request that is not a push scan, no request at all.
    struct Row {
        const ScanInfo* request;
        std::int32_t code;
        bool told;
    } rows[] = {{&push, 0x000A0000, true},
                {&push, 0x0100F900, false},
                {&pull, 0x000A0000, false},
                {nullptr, 0x000A0000, false}};
    ScanInterface_5 module;
    ASSERT_EQ(module.InitSetting_object(
                  startDictionary(ParamList().set("D2010/SETERRORTODEVICE", 1).write(folder), folder), nullptr),
              0);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.code);
        // The log keeps growing over the rows, so only entries from this index on belong to the
        // current one.
        const std::size_t before = fake_mld::control().log().size();
        module.ErrorNotification(row.code, row.request);
        // Also lets the thread clear last_error; otherwise the next row's error could be dropped
        // as a second one.
        module.threads.joinAll();
        bool told = false;
        const auto log = fake_mld::control().log();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].slot == 58) told = log[i].ints == std::vector<std::int64_t>{1};
        EXPECT_EQ(told, row.told);
    }
    module.Terminate();
}

}  // namespace
