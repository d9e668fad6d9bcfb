// The progress window off the main thread: the cancel handshake in each state, the queue notices,
// the queued steps around a release, and a scan driven from a worker through the data source's
// controller.
#include "ui/module/scantime/progress/testing/progress_fixture.h"

#include <atomic>
#include <thread>

#include "platform/ui/application.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"

namespace {

using namespace progress_window;
using namespace progress_window::testing;

// The states and the poll are built from the same public calls the source makes, so the tests
// below depend on no internal setter. The window under test is the fixture's w.
class uim_progress_threads : public ProgressTest {
protected:
    // Brings the window into a cancel state: fresh, attached, notified or pending.
    void into(const std::string& state) {
        // The order of the next two steps decides the state. A click before any poll is announced
        // at once by notices ("notified"), while a click after a poll is kept for the next poll to
        // collect ("pending").
        start(1);
        if (state == "attached" || state == "pending") poll();
        if (state == "notified" || state == "pending") click(w->cancelButton());
        // Creating a window posts its status, and so does the click of "notified". Both are
        // cleared here so that postNames() later holds only what the step under test posted.
        clearPosts();
    }
    int poll() {
        // The status starts at 7, which is neither of the two answers (0 and 1), so a poll that
        // failed to write its answer would show up as 7.
        auto status = std::make_shared<ZEZ1800_progressCancelStatus>();
        status->setCancelNum(7);
        w->attachMousedownEventMainThreadMode(status);
        return status->getCancelNum();
    }
    // Runs the main loop until the queued steps have run.
    void drain() { driver.runUntilIdle(); }
};

// Each row puts a new window into one state and makes one move, then checks the notices, the
// poll's answer, the status and the button together. A change to the handshake usually touches
// several of these columns at once.
TEST_F(uim_progress_threads, TheCancelTable) {
    struct Row {
        const char* state;
        bool click;
        std::vector<std::string> posts;
        int answer;  // the poll's answer (-1: no poll)
        int status;
        bool enabled;
    };
    // The vectors are compared in order, so the status notice has to come before the cancel
    // notice. A receiver of the second can then count on the status having been announced.
    const std::vector<std::string> notices = {kProgressStatusPost, kCancelScan};
    // Two rows show the split. "fresh" with a click posts both notices, turns the status to -1 and
    // disables the button. "attached" with a click posts nothing and leaves the button enabled,
    // and the poll that follows answers 1. Polling a "notified" window answers 0, because that
    // cancel has already gone out by notice.
    const Row rows[] = {
        {"fresh", true, notices, -1, -1, false}, {"fresh", false, {}, 0, 0, true},
        {"attached", true, {}, 1, -1, true},     {"attached", false, {}, 0, 0, true},
        {"notified", true, {}, 0, -1, false},    {"notified", false, {}, 0, -1, false},
        {"pending", true, {}, 1, -1, true},      {"pending", false, {}, 1, -1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.state << (r.click ? " click" : " poll"));
        into(r.state);
        int answer = -1;
        if (r.click) {
            click(w->cancelButton());
            // Only the fresh click has no poll here, so its notices and status are looked at
            // before any poll has touched the window. In the other click rows the poll is part of
            // what the row checks.
            if (r.answer >= 0) answer = poll();
        } else {
            answer = poll();
        }
        EXPECT_EQ(postNames(), r.posts);
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(w->resultProgressWindow(), r.status);
        EXPECT_EQ(w->cancelButton()->isEnabled(), r.enabled);
        // Every later poll answers the same until the next creation, which resets the state.
        if (r.answer >= 0) {
            EXPECT_EQ(poll(), r.answer);
        }
        // The old window is still there at this point, so this also covers creating over a live
        // window. Status, attach and cancel state must all go back, or the last poll would report
        // the previous cancel again.
        w->createProgressWindowMainThreadMode();
        EXPECT_EQ(w->resultProgressWindow(), 0);
        EXPECT_EQ(w->attachEvent(), 0);
        EXPECT_EQ(poll(), 0);
    }
}

// The scan mode takes the status of the live window that posted, and of nothing else.
TEST_F(uim_progress_threads, TheScanModeReadsTheStatusOfTheWindowThatPosted) {
    uim::modes::testing::PlainScanMode mode;
    // 5 is a status that the window itself does not report in these tests, so if it survives the
    // next post, nothing was read from a window.
    mode.setProgressStatusValue(5);
    // The sender is the mode itself, which is not among the live windows, so the lookup finds
    // nothing and the 5 stays.
    ns::NotificationCenter::defaultCenter().post(kProgressStatusPost, &mode, cf::Dictionary());
    EXPECT_EQ(mode.getProgressStatus(), 5);
    into("fresh");
    click(w->cancelButton());
    EXPECT_EQ(postNames(), (std::vector<std::string>{kProgressStatusPost, kCancelScan}));
    EXPECT_EQ(w->resultProgressWindow(), -1);
    EXPECT_EQ(mode.getProgressStatus(), -1);
}

// The address that travels as the sender is both an identity and a way back to the object. This
// test checks the two uses, along with the rule that a poll sent as a notification must name
// itself in its userInfo.
TEST_F(uim_progress_threads, TheNoticesCarryTheWindowAndThePollTwinIsChecked) {
    start(1);
    std::vector<const void*> senders;
    ns::NotificationCenter::defaultCenter().addObserver(this, kCancelScan, nullptr, [&](const ns::Notification& n) {
        senders.push_back(n.object);
        EXPECT_EQ(ZEZ1800_ProgressWindowObject::fromSender(n.object), w.get());
    });
    // The poll's notification twin takes its status from the userInfo, and only the sender's own.
    auto status = std::make_shared<ZEZ1800_progressCancelStatus>();
    cf::Dictionary other;
    other.set("object", cf::Value::object(std::make_shared<ZEZ1800_progressCancelStatus>()));
    // Sender and userInfo hold two different status objects here, so the poll is ignored and the
    // window stays unattached. With the same object in both places, further down, it attaches.
    ns::NotificationCenter::defaultCenter().post(kProgressMousedownEventPost, status.get(), other);
    EXPECT_EQ(w->attachEvent(), 0);
    cf::Dictionary own;
    own.set("object", cf::Value::object(status));
    ns::NotificationCenter::defaultCenter().post(kProgressMousedownEventPost, status.get(), own);
    EXPECT_EQ(w->attachEvent(), 1);
    // Type 10 goes out with the window too.
    w->performSelectorOnMainThread_Register(10, cf::Dictionary());
    // The cancel notice of type 10 is looked for only after the queue has run. Exactly one sender
    // is expected, so the polls above must not have posted a cancel of their own.
    drain();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], w->sender());
    // The address of a local vector is a valid pointer but no registered sender. The lookup has to
    // reject it by comparing addresses, without reading through it.
    EXPECT_EQ(ZEZ1800_ProgressWindowObject::fromSender(&senders), nullptr);
}

// Each setter is called in both its direct and its queued form after the cancel, since the two
// reach the window by different routes and both must be dropped.
TEST_F(uim_progress_threads, CancelledCallsAreDroppedAndTheCloseStillWorks) {
    start(1);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325},
                                              {kProgressBar, true},
                                              {kCancelButton, true},
                                              {kDetailInfo, true},
                                              {kRemainTimeInfo, true}}));
    // The bar is given 10 before the click so that the later check means something: 50 or 60 would
    // show that a call got through, and 0 that the cancel had reset the bar.
    w->setPercentageMainThreadMode(10);
    click(w->cancelButton());
    const double height = frameHeight();
    w->setPercentageMainThreadMode(50);
    w->setPercentage(60);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1313}, {kDetailInfo, false}}));
    w->setInformationData(info({{kMessageID, 1313}, {kDetailInfo, false}}));
    w->setScanningInfoMainThreadMode(1, 2, 1);
    w->setScanningInfo(1, 2, 1);
    w->setEstimatedRemainingTimeMainThreadMode(5);
    w->setEstimatedRemainingTime(5);
    w->setMessageFieldInfoMainThreadMode(1313, "", 1, 0, 0, 0);
    w->setMessageFieldInfo(1313, "", 1, 0, 0, 0);
    // Without this turn of the loop the queued half of the calls would not have run yet, and the
    // checks below would pass for the wrong reason.
    drain();
    EXPECT_EQ(w->progressBar()->doubleValue(), 10);
    EXPECT_EQ(frameHeight(), height);
    EXPECT_EQ(w->scanningLine()->stringValue(), "");
    EXPECT_EQ(w->remainingTime()->stringValue(), "");
    EXPECT_TRUE(w->message2()->isHidden());
    // Closing is not subject to the cancel check. It also puts the status back from -1 to 0.
    w->closeProgressWindowMainThreadMode();
    EXPECT_EQ(w->window(), nullptr);
    EXPECT_EQ(w->resultProgressWindow(), 0);
}

TEST_F(uim_progress_threads, QueuedStepsRunInOrderWithTheirNotices) {
    for (const bool ver17 : {false, true}) {
        SCOPED_TRACE(ver17);
        // A new object is made for each round, because the version flags are read from the
        // settings file and the notices depend on them.
        w = ZEZ1800_ProgressWindowObject::make();
        cf::Dictionary init;
        init.set(kInitFile, modelFile(true, true, ver17));
        w->setInitSettingMainThreadMode(init);
        clearPosts();
        std::thread worker([&] {
            w->createProgressWindow();
            w->showProgressWindow();
            w->setInformationData(info({{kMessageID, 1325}, {kProgressBar, true}, {kDetailInfo, true}}));
            // This must come after the information that turns the bar on. A percentage that
            // arrives while the bar is hidden is dropped, so the 30 checked below also proves that
            // the steps kept their order.
            w->setPercentage(30);
            w->setScanningInfo(1, 3, 1);
            w->setMessageFieldInfo(1313, "", 1, 0, 0, 0);
            w->setEstimatedRemainingTime(2);
            w->activateProgressWindow();
        });
        worker.join();
        EXPECT_EQ(w->window(), nullptr);  // nothing runs before the main loop turns
        drain();
        ASSERT_TRUE(w->window());
        EXPECT_EQ(w->progressBar()->doubleValue(), 30);
        EXPECT_EQ(w->scanningLine()->stringValue(), "Area 1 of 3");
        EXPECT_EQ(w->message2()->stringValue(), message(1313));
        // The worker makes eight calls, and each gives one register and one execute notice. With
        // the later version flag set, the same eight calls give none.
        EXPECT_EQ(count(kPerformRegisterPost), ver17 ? 0 : 8);
        EXPECT_EQ(count(kPerformExecutePost), ver17 ? 0 : 8);
        // The close from a thread of its own; the release queues nothing.
        std::thread closer([&] {
            w->releaseProgressWindow();
            w->doCloseProgressThreadCall();
        });
        closer.join();
        drain();
        EXPECT_EQ(w->window(), nullptr);
    }
}

TEST_F(uim_progress_threads, AStepQueuedBeforeTheReleaseRunsAsANoOp) {
    start(1);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kProgressBar, true}, {kDetailInfo, true}}));
    // The weak pointer watches the object's life without prolonging it. The worker's own reference
    // is gone once its thread has been joined.
    std::weak_ptr<ZEZ1800_ProgressWindowObject> weak = w;
    std::thread worker([object = w] {
        object->setPercentage(50);
        object->setInformationData(info({{kMessageID, 1313}}));
        object->setScanningInfo(1, 2, 1);
        object->setMessageFieldInfo(1313, "", 1, 0, 0, 0);
        object->setEstimatedRemainingTime(5);
        object->showProgressWindow();
        object->activateProgressWindow();
    });
    worker.join();
    // The window is closed while the steps still wait, so each of them later finds an object
    // without a window and has to return without touching a control.
    w->closeProgressWindowMainThreadMode();
    w.reset();
    EXPECT_FALSE(weak.expired());  // the steps hold the object
    drain();
    // The last step to run drops the last reference, so the object is destroyed here, on the main
    // thread.
    EXPECT_TRUE(weak.expired());
}

TEST_F(uim_progress_threads, CalibrationThroughTheAnyThreadSurface) {
    start(0);
    // On the main thread: at once, without notices.
    w->displayCalibrationProcWindow(1);
    EXPECT_TRUE(w->calibrationWindow());
    EXPECT_EQ(count(kPerformRegisterPost), 0);
    w->closeCalibrationProcWindow();
    EXPECT_FALSE(w->calibrationWindow());
    std::thread worker([&] { w->displayCalibrationProcWindow(1351); });
    worker.join();
    // The mode is already set when the worker returns, although the window itself waits for the
    // main loop. Code that reads the mode must not take it as proof that the window is up.
    EXPECT_EQ(w->displayMode(), 1351);
    EXPECT_FALSE(w->calibrationWindow());
    drain();
    ASSERT_TRUE(w->calibrationWindow());
    EXPECT_EQ(w->calibrationMessage()->stringValue(), message(1351));
    std::thread closer([&] { w->closeCalibrationProcWindow(); });
    closer.join();
    drain();
    EXPECT_FALSE(w->calibrationWindow());
}

// The data source's side: its controller, its relay of the window's "Cancel_Scan", a scan driven
// from a worker thread.
class uim_progress_source : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        ui_surface::setProvider(uim::surfaceProvider());
        ds = std::make_unique<QLTWAIN_KV582N_180100>();
        ds->createOpenLocks();
        controller.initWithUISetting(cf::Dictionary(), ds.get());
        cf::Dictionary init;
        init.set(kInitFile, modelFile(true, true, false));
        progress = std::dynamic_pointer_cast<ZEZ1800_ProgressWindowObject>(controller.initProgress(init));
        ASSERT_TRUE(progress);
        // The address is taken through the base class because that is the form a sender has.
        // fromSender() goes back through the same base, and a pointer to the derived class could
        // differ from it.
        ds->dsAddObserver(2, static_cast<ZEZ1800_ProgressWindow*>(progress.get()));
        // Filtering on the source as sender counts the relayed cancel alone. The window posts the
        // same name with itself as sender, and that does not raise the count.
        ns::NotificationCenter::defaultCenter().addObserver(this, kCancelScan, ds.get(),
                                                            [this](const ns::Notification&) { ++relayed; });
    }
    void TearDown() override {
        // The observers of the source go before the source is destroyed. The controller then lets
        // go of the window, and the test's own reference follows.
        ns::NotificationCenter::defaultCenter().removeObserver(ds.get());
        controller.releaseProgress();
        progress.reset();
        ds.reset();
        ui_surface::setProvider(nullptr);
        ProgressTest::TearDown();
    }
    static cf::Dictionary d(std::initializer_list<std::pair<const char*, cf::Value>> entries) { return info(entries); }

    std::unique_ptr<QLTWAIN_KV582N_180100> ds;
    UIController_KV582N_180100 controller;
    std::shared_ptr<ZEZ1800_ProgressWindowObject> progress;
    int relayed = 0;
};

TEST_F(uim_progress_source, TheSourceRelaysTheWindowsCancel) {
    controller.uiControlMethod(cf::Dictionary(), 100);
    controller.uiControlMethod(cf::Dictionary(), 101);
    progress->performSelectorOnMainThread_Register(10, cf::Dictionary());
    driver.runUntilIdle();
    EXPECT_EQ(relayed, 1);
    // A click before any poll reaches the source once; a click after a poll only through the poll.
    click(progress->cancelButton());
    EXPECT_EQ(relayed, 2);
    // Creating again clears the click that was just announced, so the next poll attaches a window
    // that has not been cancelled.
    controller.uiControlMethod(cf::Dictionary(), 100);
    controller.uiControlMethod(cf::Dictionary(), 101);
    auto status = std::make_shared<ZEZ1800_progressCancelStatus>();
    controller.uiControlEvent(status, 400);
    click(progress->cancelButton());
    // The count stays at 2 because a click on an attached window posts nothing. The source learns
    // of it from the 1 in the next poll.
    EXPECT_EQ(relayed, 2);
    controller.uiControlEvent(status, 400);
    EXPECT_EQ(status->getCancelNum(), 1);
    // A poll asked from another thread leaves the status as the source set it.
    auto other = std::make_shared<ZEZ1800_progressCancelStatus>();
    std::thread([&] { controller.uiControlEvent(other, 400); }).join();
    EXPECT_EQ(other->getCancelNum(), 0);
}

TEST_F(uim_progress_source, AWorkerDrivesAScanAndAModalRunHoldsTheSteps) {
    cf::Dictionary crop1, crop2;
    crop1.set("Resolution", 300);
    crop2.set("Resolution", 600);
    // Set after the worker's last call, so the modal handler can wait until every step is queued.
    // Otherwise a false ranInside might only mean that nothing had been queued yet.
    std::atomic<bool> queued{false};
    std::thread worker([&] {
        const auto call = [&](const cf::Dictionary& request, std::int32_t kind) {
            controller.uiControlMethod(request, kind);
        };
        call(cf::Dictionary(), 100);
        call(cf::Dictionary(), 101);
        call(d({{kMessageID, 1325},
                {kProgressBar, true},
                {kCancelButton, true},
                {kDetailInfo, true},
                {kRemainTimeInfo, true},
                {kScanInfo, request({}, {crop1, crop2})}}),
             105);
        // The values run from 2 to 100 in steps of 2. They rise throughout, which matters because
        // the bar ignores a value that is not above the one it shows.
        for (int p = 1; p <= 50; ++p) call(d({{"PercentVal", p * 2}}), 106);
        call(d({{"NowVal", 1}, {"TotalVal", 2}, {"SourceVal", 1}}), 107);
        call(d({{"TimeVal", 4}}), 108);
        cf::Array params;
        for (int v : {1, 2, 2}) params.push_back(v);
        call(d({{kMessageID, 1317}, {"PFormat", ""}, {"PParameter", params}}), 109);
        call(d({{"DisplayMode", 1}}), 110);
        call(cf::Dictionary(), 111);
        queued = true;
    });
    // A modal message up meanwhile: no step runs inside it.
    auto modal = std::make_shared<ui::Window>(ui::Rect(0, 0, 200, 100), ui::TitledWindowMask);
    bool ranInside = false;
    driver.onModal([&](ui::Window* win) { return win == modal.get(); },
                   [&](ui::testing::Driver&) {
                       while (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       // The modal session's turns run the modal-panel mode only.
                       ns::RunLoop::main().runPending(ns::kModalPanelRunLoopMode);
                       ranInside = progress->window() != nullptr;
                       ui::App().stopModalWithCode(0);
                   });
    ui::App().runModalForWindow(modal.get());
    worker.join();
    EXPECT_FALSE(ranInside);
    driver.runUntilIdle();
    // The counter back at zero shows that no queued step was left behind by the modal run.
    EXPECT_EQ(controller.performCounter(), 0);
    ASSERT_TRUE(progress->window());
    // The percentages reached the whole; 1317 (1321 with the simple details and the line of the
    // second and third numbers) reset the bar, and the calibration's message took the window last.
    EXPECT_EQ(progress->progressText()->stringValue(), "100%");
    EXPECT_TRUE(progress->progressText()->isHidden());
    EXPECT_EQ(progress->progressBar()->doubleValue(), 0);
    EXPECT_TRUE(progress->progressBar()->isHidden());
    EXPECT_TRUE(progress->cancelButton()->isHidden());
    EXPECT_EQ(progress->message1()->stringValue(), message(1330));
    // Message 1317 came with 1, 2, 2, and its second and third numbers replaced the "Area 1 of 2"
    // set before it.
    EXPECT_EQ(progress->scanningLine()->stringValue(), "Area 2 of 2");
    EXPECT_EQ(progress->remainingTime()->stringValue(), "About 4 min.");
    EXPECT_EQ(progress->crops().count(), 2);
    EXPECT_EQ(progress->displayMode(), 1);
    EXPECT_EQ(progress->sizeState(), 1);
    EXPECT_EQ(progress->window()->frame().size, (ui::Size{390, 58 + 22 - 8 + 22}));
    EXPECT_EQ(progress->calibrationWindow(), nullptr);
    std::thread([&] {
        controller.uiControlMethod(cf::Dictionary(), 102);
        controller.uiControlMethod(cf::Dictionary(), 103);
    }).join();
    driver.runUntilIdle();
    EXPECT_EQ(progress->window(), nullptr);
    // The release notice goes out once per window, even though two closing requests were made.
    EXPECT_EQ(count(kEndReleaseProgressWindowPost), 1);
    EXPECT_EQ(count(kPerformRegisterPost), 0);  // the controller's path posts no notices
}

}  // namespace
