// The controller's messages: on the main thread at once, from other threads queued there; kind 300
// does not wait for the user, 301 and 302 do.
#include "twain_source/entry/ui_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "twain_source/testing/ui_doubles.h"

namespace {

// ErrorNum1 is fixed at 7 and the other two numbers stay absent, which is why every recorded call
// below ends in 7, 0, 0. ErrorType is left out, not stored as zero, when no type is asked for.
cf::Dictionary message(std::int32_t id, std::int32_t type = 0) {
    cf::Dictionary d;
    d.set(ui_controller::kErrorID, id);
    d.set(ui_controller::kErrorNum1, 7);
    if (type) d.set(ui_controller::kErrorType, type);
    return d;
}

TEST(UIController, MessagesRunOnTheMainThread) {
    ns::MainThread::markMainThread();
    auto ui = ui_doubles::install();
    // The answers are used up in call order: 1205 gets 2, 1701 gets 3, 1702 gets 4, 1206 gets 5
    // and 1207 gets 6. The 5 never reaches a caller, because 1206 goes out as kind 300 from
    // another thread.
    ui->script({2, 3, 4, 5, 6});
    UIController_KV582N_180100 controller;
    controller.initWithUISetting(cf::Dictionary::null(), &controller);
    EXPECT_EQ(controller.mDSSenderObject, nullptr) << "nothing is kept without settings";

    EXPECT_EQ(controller.uiControlMessage(cf::Dictionary::null(), 300), 1) << "nothing to show";
    EXPECT_EQ(controller.uiControlMessage(message(1205), 299), 1) << "not a message kind";
    // The request is kept in a variable because the controller writes into it: although it is
    // passed by value, the copies share their contents, so ThreadMode and ReturnValue can be read
    // back here.
    cf::Dictionary onMain = message(1205);
    EXPECT_EQ(controller.uiControlMessage(onMain, 300), 2);
    EXPECT_EQ(onMain.get(ui_controller::kThreadMode).intValue(), 1);
    EXPECT_EQ(onMain.get(ui_controller::kReturnValue).intValue(), 2);
    // With ErrorType 1, kind 301 goes to the function ending in Mode2; without a type, as for
    // 1702, it goes to the plain one.
    EXPECT_EQ(controller.uiControlMessage(message(1701, 1), 301), 3);
    EXPECT_EQ(controller.uiControlMessage(message(1702), 301), 4);

    std::int32_t answer300 = 0, answer302 = 0;
    // One thread sends both messages, so 1206 is queued before 1207 and the order of the recorded
    // calls is fixed.
    std::thread host([&] {
        answer300 = controller.uiControlMessage(message(1206), 300);
        answer302 = controller.uiControlMessage(message(1207), 302);
    });
    // The main loop has to turn before the join: the kind 302 call returns only after the main
    // thread has run it, so joining first would leave both threads waiting for each other. Five
    // calls are the three made directly plus the two queued.
    ns::RunLoop::main().runUntil([&] { return ui->calls().size() == 5; }, 10);
    host.join();
    EXPECT_EQ(answer300, 1) << "answered at once, without the user";
    EXPECT_EQ(answer302, 6) << "the user's answer";

    const auto calls = ui->calls();
    ASSERT_EQ(calls.size(), 5u);
    const char* names[] = {"MES_ShowMessageAndNumberMainThreadMode", "MES_NetworkErrorMessageAndNumberMainThreadMode2",
                           "MES_NetworkErrorMessageAndNumberMainThreadMode", "MES_ShowMessageAndNumberMainThreadMode",
                           "MES_ShowMessageAndNumberMainThreadMode"};
    const std::int64_t ids[] = {1205, 1701, 1702, 1206, 1207};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, names[i]);
        EXPECT_EQ(calls[i].args, (std::vector<std::int64_t>{ids[i], 7, 0, 0}));
        EXPECT_TRUE(calls[i].onMainThread);
    }
    // Setting a null provider also marks the provider as settled, so no framework is loaded
    // afterwards. The message then falls to a host function looked up by name in the process, and
    // 0 is the result when none is found.
    ui_surface::setProvider(nullptr);
    EXPECT_EQ(controller.uiControlMessage(message(1205), 302), 0) << "no user interface: no button";
}

}  // namespace

namespace {

using ui_doubles::Call;

// Keeps order and repeats but drops arguments, so a whole sequence of calls can be compared in one
// expectation.
std::vector<std::string> names(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
}

// The doubles are declared before the controller, so the controller is destroyed first and its
// cleanup still finds them alive.
class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::markMainThread();
        ui_ = ui_doubles::install();
        // The controller's own address serves as the data-source object; the mouse-down test
        // observes notifications from that same sender.
        controller_.initWithUISetting(cf::Dictionary(), &controller_);
        controller_.initUIM(cf::Dictionary::null());
        controller_.initProgress(cf::Dictionary::null());
        // Forgets the calls made while the module and the window were created, so a test sees only
        // what it causes itself. The provider has to be installed before those two are made, since
        // they come from it.
        ui_->clear();
    }
    // The provider is global to the process; left in place, these doubles would serve the next
    // test too.
    void TearDown() override { ui_surface::setProvider(nullptr); }
    // Runs the main loop until nothing is queued.
    void drainOnMain() {
        ns::RunLoop::main().runUntil([&] { return controller_.performCounter() == 0; }, 10);
    }

    std::shared_ptr<ui_doubles::Doubles> ui_;
    UIController_KV582N_180100 controller_;
};

TEST_F(Controller, QueuedRequestsRunFirstAndAllOnTheMainThread) {
    // Each thread is joined before the next starts, which fixes the queue order as 0, 1, 8. The
    // joins return although the main loop has not turned, so these kinds do not wait for their
    // run.
    for (std::int32_t kind : {0, 1, 8})
        std::thread([&] { controller_.uiControlMethod(cf::Dictionary::null(), kind); }).join();
    EXPECT_EQ(controller_.performCounter(), 3);
    EXPECT_TRUE(ui_->calls().empty()) << "queued, not run";
    {
        ns::ManualClock clock;
        ns::ScopedClock scoped(clock);
        // A direct request on the main thread must first let the three queued ones run; otherwise
        // the end of the scan, kind 14, would overtake the creation of the main window.
        controller_.uiControlMethod(cf::Dictionary::null(), 14);
        EXPECT_EQ(clock.sleepCount(), 0) << "the turn that ran the queue ends the wait without a pause";
    }
    EXPECT_EQ(names(ui_->calls()),
              (std::vector<std::string>{"module.createMainWindowMainThreadMode", "module.showMainWindowMainThreadMode",
                                        "module.drawPreviewAreaMainThreadMode", "module.endScanMainThreadMode"}));
    for (const auto& c : ui_->calls()) EXPECT_TRUE(c.onMainThread) << c.name;
    EXPECT_EQ(controller_.performCounter(), 0);
}

// A request counted but never queued would have nothing to lower the counter again, and later
// waits for zero would not end.
TEST_F(Controller, UnknownKindsAreNeitherCountedNorQueued) {
    std::thread([&] { controller_.uiControlMethod(cf::Dictionary::null(), 99); }).join();
    EXPECT_EQ(controller_.performCounter(), 0);
}

// Kind 109 is known, so it is counted and queued, but its target finds no progress window when it
// runs. The count must come down on that path as well.
TEST_F(Controller, AMessageFieldRequestWithoutWindowTakesItsCountBack) {
    controller_.releaseProgress();
    cf::Dictionary request;
    request.set(ui_controller::kMessageID, 5);
    std::thread([&] { controller_.uiControlMethod(request, 109); }).join();
    drainOnMain();
    EXPECT_EQ(controller_.performCounter(), 0);
    EXPECT_TRUE(ui_->calls().empty());
}

TEST_F(Controller, MessageFieldTakesOneToThreeParameters) {
    // Both ends are tried: 0 and 4 parameters make no call, 1, 2 and 3 make one each. On the main
    // thread the request runs at once, so no draining is needed.
    for (std::size_t n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ui_->clear();
        cf::Dictionary request;
        request.set(ui_controller::kMessageID, 5);
        request.set(ui_controller::kPFormat, "%d");
        cf::Array params;
        for (std::size_t i = 0; i < n; ++i) params.push_back(static_cast<std::int64_t>(i + 1));
        request.set(ui_controller::kPParameter, params);
        controller_.uiControlMethod(request, 109);
        const auto calls = ui_->calls("progress.setMessageFieldInfoMainThreadMode");
        ASSERT_EQ(calls.size(), n >= 1 && n <= 3 ? 1u : 0u);
        if (!calls.empty()) {
            // The second recorded argument is the number of parameters, not one of their values.
            EXPECT_EQ(calls[0].args[1], static_cast<std::int64_t>(n));
        }
    }
}

// Both conditions must hold for the change: 1350 with 2010 stays, 1350 with 2011 becomes 1351, and
// 1352 is passed on as it is even with 2011.
TEST_F(Controller, CalibrationMode1350Becomes1351From2011) {
    const struct {
        std::int32_t mode, year, shown;
    } rows[] = {{1350, 2010, 1350}, {1350, 2011, 1351}, {1352, 2011, 1352}};
    for (const auto& row : rows) {
        ui_->clear();
        cf::Dictionary request;
        request.set(ui_controller::kDisplayMode, row.mode);
        request.set(ui_controller::kModelYear, row.year);
        controller_.uiControlMethod(request, 110);
        const auto calls = ui_->calls("progress.displayCalibrationProcWindowMainThreadMode");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args[0], row.shown) << row.mode << " " << row.year;
    }
}

// Starts are counted: kind 1000 twice gives 2, the first 1001 leaves 1 and the timer running, the
// second reaches 0 and ends it.
TEST_F(Controller, TwoTimerStartsNeedTwoStops) {
    controller_.uiControlSystemEvent(cf::Dictionary::null(), 1000);
    controller_.uiControlSystemEvent(cf::Dictionary::null(), 1000);
    controller_.uiControlSystemEvent(cf::Dictionary::null(), 1001);
    EXPECT_TRUE(controller_.mTimerNotSleep.isValid());
    controller_.uiControlSystemEvent(cf::Dictionary::null(), 1001);
    EXPECT_FALSE(controller_.mTimerNotSleep.isValid());
}

TEST_F(Controller, MouseDownEventsOnlyOnTheMainThread) {
    auto cancel = std::make_shared<ZEZ1800_progressCancelStatus>();
    int posted = 0;
    // The address of the counter identifies the observer for its removal, and naming the
    // controller as the object limits it to that sender.
    ns::NotificationCenter::defaultCenter().addObserver(
        &posted, ui_controller::kScanResultMousedownEventPost2, &controller_, [&](const ns::Notification& n) {
            EXPECT_EQ(n.userInfo.get(ui_controller::kPCancelSts).objectAs<ZEZ1800_progressCancelStatus>(), cancel);
            ++posted;
        });
    // Unlike the other requests, these are to have no effect when they come from another thread.
    std::thread([&] {
        controller_.uiControlEvent(cancel, 400);
        controller_.uiControlEvent(cancel, 401);
    }).join();
    EXPECT_TRUE(ui_->calls().empty());
    EXPECT_EQ(posted, 0);
    // On the main thread the two kinds take different ways: 400 calls the progress window, 401
    // posts a notification carrying the same cancel object.
    controller_.uiControlEvent(cancel, 400);
    controller_.uiControlEvent(cancel, 401);
    EXPECT_EQ(ui_->calls("progress.attachMousedownEventMainThreadMode").size(), 1u);
    EXPECT_EQ(posted, 1);
    // The observer refers to local variables, so it must not stay registered after the test
    // returns.
    ns::NotificationCenter::defaultCenter().removeObserver(&posted);
}

// A message that, while it is up, lets a nested disable release the controller's holding.
class NestedRelease final : public ui_doubles::Doubles {
public:
    std::function<void()> whileShown;
    std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                        std::int32_t n3) override {
        // The hook runs in the middle of the controller's request, before the call is recorded, so
        // anything it causes is listed ahead of the message. An empty hook is skipped because
        // calling it would throw.
        if (whileShown) whileShown();
        return Doubles::MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3);
    }
};

TEST(ControllerToken, ANestedReleaseHappensOnceAndTheOuterFrameSkipsItsOwn) {
    ns::MainThread::markMainThread();
    auto ui = std::make_shared<NestedRelease>();
    ui_surface::setProvider(ui);
    UIController_KV582N_180100 controller;
    controller.initUIM(cf::Dictionary::null());
    int nestedRan = 0;
    ui->whileShown = [&] {
        EXPECT_NE(controller.UI_CONTROL_LOCK.holder(), 0u);
        controller.checkProcessingStatus();
        controller.checkProcessingStatus();  // idempotent
        EXPECT_EQ(controller.UI_CONTROL_LOCK.holder(), 0u);
        // The nested close's own requests get through.
        controller.uiControlMethod(cf::Dictionary::null(), 2);
        ++nestedRan;
    };
    cf::Dictionary request;
    request.set(ui_controller::kErrorID, 1205);
    // The answer still reaches the caller although the holding was given up while the message was
    // up.
    EXPECT_EQ(controller.uiControlMessage(request, 302), 1);
    EXPECT_EQ(nestedRan, 1);
    EXPECT_EQ(controller.UI_CONTROL_LOCK.holder(), 0u) << "released once, not twice";
    // Another request from another thread still gets the lock.
    ui->whileShown = nullptr;
    // Were the lock still held, this thread would block in its request and the join would not
    // return.
    std::thread([&] { controller.uiControlMethod(cf::Dictionary::null(), 8); }).join();
    ns::RunLoop::main().runUntil([&] { return controller.performCounter() == 0; }, 10);
    EXPECT_EQ(ui->calls("module.drawPreviewAreaMainThreadMode").size(), 1u);
    ui_surface::setProvider(nullptr);
}

// The two ways to let go differ: unlock without a holder ends the process, while release with a
// spent token only returns false. The latter lets an outer frame finish after a nested release.
// The death check runs its block in a child process, so the test itself goes on.
TEST(ControllerToken, ReleasingALockNobodyHoldsAborts) {
    EXPECT_DEATH(
        {
            ds::ProcessingLock lock;
            lock.unlock();
        },
        "");
    ds::ProcessingLock lock;
    const auto token = lock.acquire();
    EXPECT_TRUE(lock.release(token));
    EXPECT_FALSE(lock.release(token)) << "a spent token does nothing";
}

}  // namespace

namespace {

// The window-less scan's progress window: nothing of the framework before the scan has run half a
// second; then one window, told what it missed in order; a message or a calibration at once.
TEST(OnDemandProgress, AShortScanMakesNoWindowALongOneGetsItsStateReplayed) {
    // Time moves only when the test advances it, so the half-second limit can be met to the
    // millisecond.
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    auto ui = ui_doubles::install();
    {
        auto window = newOnDemandProgressWindow(cf::Dictionary());
        window->createProgressWindowMainThreadMode();
        window->setInformationDataMainThreadMode(cf::Dictionary());
        window->setScanningInfoMainThreadMode(1, 2, 0);
        window->showProgressWindowMainThreadMode();
        window->attachMousedownEventMainThreadMode(std::make_shared<ZEZ1800_progressCancelStatus>());
        // Each value replaces the one before; only the latest percentage is kept for a window made
        // later.
        for (std::int16_t p = 0; p <= 100; p += 10) window->setPercentageMainThreadMode(p);
        // One millisecond short of the delay. No timer watches the limit: it is checked when a
        // call arrives, so the percentage that follows is what tests it.
        clock.advance(std::chrono::milliseconds(499));
        window->setPercentageMainThreadMode(100);
        // With no real window, closing just forgets the kept state and releasing does nothing.
        window->closeProgressWindowMainThreadMode();
        window->releaseProgressWindowMainThreadMode();
        EXPECT_TRUE(ui->calls().empty()) << "a scan of less than half a second shows no window";
    }
    {
        auto window = newOnDemandProgressWindow(cf::Dictionary());
        window->createProgressWindowMainThreadMode();
        window->setScanningInfoMainThreadMode(1, 2, 0);
        window->showProgressWindowMainThreadMode();
        window->setPercentageMainThreadMode(20);
        window->setEstimatedRemainingTimeMainThreadMode(3);
        window->attachMousedownEventMainThreadMode(std::make_shared<ZEZ1800_progressCancelStatus>());
        // The delay counts from this window's own creation call, not from the clock's start, and
        // exactly 500 milliseconds is enough.
        clock.advance(std::chrono::milliseconds(500));
        // This call makes the real window: the kept 20 is replayed first, then 30 is passed on.
        // The 40 after it goes straight through.
        window->setPercentageMainThreadMode(30);
        window->setPercentageMainThreadMode(40);
        window->closeProgressWindowMainThreadMode();
        // The replay follows a fixed order, whatever order the state was told in. No information
        // data appears because none was given to this window.
        const std::vector<std::string> expected = {
            "newProgressWindow", "progress.setInitSettingMainThreadMode", "progress.createProgressWindowMainThreadMode",
            "progress.setScanningInfoMainThreadMode", "progress.showProgressWindowMainThreadMode",
            "progress.setPercentageMainThreadMode", "progress.setEstimatedRemainingTimeMainThreadMode",
            // Its Cancel stops the scan like the first window's would.
            "progress.attachMousedownEventMainThreadMode", "progress.setPercentageMainThreadMode",
            "progress.setPercentageMainThreadMode", "progress.closeProgressWindowMainThreadMode"};
        EXPECT_EQ(names(ui->calls()), expected);
        const auto percentages = ui->calls("progress.setPercentageMainThreadMode");
        ASSERT_EQ(percentages.size(), 3u);
        EXPECT_EQ(percentages[0].args, std::vector<std::int64_t>{20}) << "the last one it missed";
        EXPECT_EQ(percentages[2].args, std::vector<std::int64_t>{40});
    }
    ui->clear();
    {
        auto window = newOnDemandProgressWindow(cf::Dictionary());
        window->createProgressWindowMainThreadMode();
        // A calibration skips the delay check, so the window is made although the clock has not
        // moved. The creation is replayed first, which is why only the last call is compared.
        window->displayCalibrationProcWindowMainThreadMode(1350);
        const auto calls = names(ui->calls());
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "progress.displayCalibrationProcWindowMainThreadMode") << "a calibration shows at once";
    }
    ui_surface::setProvider(nullptr);
}

}  // namespace
