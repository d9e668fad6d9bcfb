/*
 * These tests drive the user interface module the way a scanner data source does: by direct calls
 * to its entry methods and by posts through the notification center. A FakeDataSource stands on
 * the other side, and the effects are read back from the module's getters, its windows and the
 * calls that the basic tab records. The full-window path runs from interface mode and request
 * through window, settings, data source object and show to close and terminate, while the UI-less
 * path leaves out the window and ends in a frame picker. The last tests cover the module's
 * threading rules: a post from a worker thread waits for the main thread, and UIM_Lock refuses
 * re-entry and takes pairs without deadlock.
 */
#include "ui/module/core/user_interface_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/ui/window.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/testing/page_file.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"

namespace {

using uim::testing::count;
using uim::testing::FakeDataSource;
using uim::testing::windowOf;

// The fake data source is made before the module because the constructor already asks it for its
// identifier; no other call comes between construction and the first check.
TEST(uim_entry, CreationAsksTheDataSourceAndAnswersTheOtherParts) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
    EXPECT_EQ(module->dsBundleLocalized(), std::optional<std::string>(uim::testing::kDataSourceId));
    // The question goes out with no sender, so it is the living module that answers it. The same
    // call after the reset must come back empty.
    EXPECT_EQ(uim::askModuleBundleIdentifier(nullptr), std::optional<std::string>(uim::testing::kDataSourceId));
    EXPECT_EQ(module->smInterfaceMode(), 0);
    // -1 stands for a prefetch setting that no request has given yet; the next test shows a
    // request replacing it.
    EXPECT_EQ(module->adfPrefetch(), -1);
    module.reset();
    EXPECT_FALSE(uim::askModuleBundleIdentifier(nullptr)) << "destruction stops observing";
}

// Follows one session from start to end, so each step relies on the state left by the one before.
// A new step has to go where a data source would make the call.
TEST(uim_entry, EntryMethodsInTheDataSourcesOrder) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
    module->setSMInterfaceMode();
    EXPECT_EQ(module->smInterfaceMode(), 2);

    // The request comes before the window is made, so that the check on previewInfo() further down
    // shows a value received earlier being handed to a model created later.
    cf::Dictionary request;
    request.set("ADFPrefetch", 1);
    request.set("DeviceNameTitle", "SIM-CCD2");
    module->setTWAINRequest(request);
    EXPECT_EQ(module->adfPrefetch(), 1);
    EXPECT_EQ(module->twainDsDeviceName(), std::optional<std::string>("SIM-CCD2"));
    // Without the name an earlier one goes; without the number the value stays.
    module->setTWAINRequest(cf::Dictionary());
    EXPECT_FALSE(module->twainDsDeviceName());
    EXPECT_EQ(module->adfPrefetch(), 1);

    // This one call makes the window, the five locks and the preview model. The mode objects come
    // only with the init settings below.
    module->createMainWindowMainThreadMode();
    ASSERT_TRUE(module->mainWindow());
    EXPECT_EQ(windowOf(*module)->title(), "Quillora Scan");
    for (UIM_Lock* lock : {module->scanResultLock(), module->closeSelectLock(), module->prevDataLock(),
                           module->messageLock(), module->endScanLock()})
        EXPECT_TRUE(lock);
    ASSERT_TRUE(module->previewInfo());
    EXPECT_EQ(module->previewInfo()->getADFPrefetch(6, 0), 1) << "the pre-read setting reaches the preview model";

    // "Flatbed" is present but empty, which makes the module fall back to a preview resolution of
    // 75 rather than read one from the settings.
    cf::Dictionary settings;
    settings.set("InitFile", uim::testing::modelFile("sim-ccd2"));
    settings.set("Flatbed", cf::Dictionary());
    module->setInitSettingMainThreadMode(settings);
    ASSERT_TRUE(module->standardMode() && module->extendMode() && module->multiScanMode());
    EXPECT_EQ(module->scannerInfo()->scannerName(), "SIM-CCD2");
    EXPECT_EQ(module->scannerInfo()->platenPreviewResolution(), 75) << "no preview resolution in \"Flatbed\"";
    EXPECT_EQ(windowOf(*module)->minSize(), (ui::Size{850, 638}));

    module->setTWAINObject(&ds.identity);
    module->showMainWindowMainThreadMode();
    EXPECT_TRUE(windowOf(*module)->isVisible());
    // Searched for anywhere in the record rather than at its end, since showing the window may
    // lead to further recorded calls.
    const auto& basicCalls = recordedCalls(module->standardMode());
    EXPECT_NE(std::find(basicCalls.begin(), basicCalls.end(), "didShowWindow:1"), basicCalls.end());
    EXPECT_EQ(module->multiScanMode()->getHiddenWidth(), 0) << "the multi-scan tab is hidden";
    EXPECT_EQ(windowOf(*module)->minSize(), (ui::Size{850, 638}));
    EXPECT_TRUE(module->extendMode()->isPreviewViewHidden());

    // Closing hides the window and sets its close flag, but the module still owns it and its
    // modes; terminating below is what lets them go.
    module->closeMainWindowMainThreadMode();
    EXPECT_FALSE(windowOf(*module)->isVisible());
    EXPECT_TRUE(windowOf(*module)->getCloseFlg());
    // Only the last two entries are compared, as earlier steps have already filled the record. It
    // is read before terminating, because standardMode() is null afterwards.
    const auto& calls = recordedCalls(module->standardMode());
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"willCloseWindow", "closeWindow"}));

    module->terminateMainWindowMainThreadMode();
    EXPECT_FALSE(module->mainWindow());
    EXPECT_FALSE(module->standardMode());
    EXPECT_FALSE(module->messageLock());
    EXPECT_FALSE(module->previewInfo());
    EXPECT_FALSE(uim::askModuleBundleIdentifier(nullptr)) << "terminating stops observing";
}

// From generation 1700 on; older models take them from any sender (uim_start tests).
TEST(uim_entry, TheEightObserversTakeOnlyTheDataSourcesPosts) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = ds.open("sim-cis");
    int stranger = 0;
    const char* names[] = {"scanRetryStartPost",        "showScanResultWindowPost",       "addScanResultImagePost",
                           "closeScanResultWindowPost", "startEventScanResultWindowPost", "enableMultiScanWindowPost",
                           "showCloseSelectWindowPost", "closeCloseSelectWindowPost"};
    // The number of recorded calls is kept, not the last call, so that a refused post which still
    // reached the basic tab would show up as growth.
    const auto standardBefore = recordedCalls(module->standardMode()).size();
    // Disabled beforehand so that an enabling post taken from the wrong sender would be visible as
    // an enabled window.
    module->multiScanMode()->setEnabledAllControl(false);
    for (const char* name : names) ns::NotificationCenter::defaultCenter().post(name, &stranger);
    // A post without a sender is refused too: null is not treated as matching the data source.
    ns::NotificationCenter::defaultCenter().post("showScanResultWindowPost", nullptr);
    EXPECT_EQ(recordedCalls(module->standardMode()).size(), standardBefore);
    EXPECT_FALSE(windowOf(*module)->isEnabled()) << "the multi-scan tab stays disabled";
    EXPECT_FALSE(module->scanResultDialog());
    EXPECT_FALSE(module->closeSelectDialog());

    ds.post("scanRetryStartPost");
    EXPECT_EQ(recordedCalls(module->standardMode()).back(), "scanStartRerty");
    ds.post("showScanResultWindowPost");
    ASSERT_TRUE(module->scanResultDialog());
    // Keeps the dialog alive for the checks after the close post, when the module no longer holds
    // it but its window and thumbnails are still examined.
    auto result = module->scanResultDialog();
    ASSERT_TRUE(result->getWindow());
    EXPECT_TRUE(result->getWindow()->isVisible());
    const ql_testing::TempFolder outside("uim-entry");
    const std::string page = outside / "page.tif";
    endwin::testing::writePageFile(page);
    cf::Dictionary image;
    image.set("filePath", page);
    // Asks for the file to be erased, so that its survival shows the folder rule at work and not
    // just a missing request.
    image.set("fileErase", 1);
    ds.post("addScanResultImagePost", image);
    // Adding a page leaves the close button disabled; only the start-event post lets the user
    // close the result window.
    EXPECT_FALSE(result->closeButton()->isEnabled());
    ds.post("startEventScanResultWindowPost");
    EXPECT_TRUE(result->closeButton()->isEnabled());
    ds.post("closeScanResultWindowPost");
    EXPECT_FALSE(module->scanResultDialog());
    EXPECT_FALSE(result->getWindow()->isVisible());
    // Outside the scan's temporary folder the file is shown but never erased.
    EXPECT_EQ(result->thumbnails().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(page));
    // Disabled once more right before the post, so the enabled state checked next comes from that
    // post and not from an earlier step.
    module->multiScanMode()->setEnabledAllControl(false);
    ds.post("enableMultiScanWindowPost");
    EXPECT_TRUE(windowOf(*module)->isEnabled()) << "the multi-scan tab enabled";
    ds.post("showCloseSelectWindowPost");
    ASSERT_TRUE(module->closeSelectDialog());
    EXPECT_TRUE(module->closeSelectDialog()->closeLine()) << "the generation-1400 layout";
    EXPECT_TRUE(module->closeSelectDialog()->getWindow()->isVisible());
    ds.post("closeCloseSelectWindowPost");
    EXPECT_FALSE(module->closeSelectDialog());
}

// No main window is created here, and "UILessMode" puts the module in mode 3. The posts that open
// dialogs in the previous test must therefore find no observer.
TEST(uim_entry, WithoutTheWindowNoDataSourceObserverIsRegistered) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
    module->setSMInterfaceMode();
    cf::Dictionary settings;
    settings.set("UILessMode", 1);
    settings.set("InitFile", uim::testing::modelFile("sim-ccd4"));
    module->setInitSettingMainThreadMode(settings);
    EXPECT_EQ(module->mode(), 3);
    // The module knows its data source as in a normal session, so the posts below go unanswered
    // for lack of an observer and not because of their sender.
    module->setTWAINObject(&ds.identity);
    ASSERT_TRUE(module->uiLessMode());
    ds.post("showScanResultWindowPost");
    ds.post("showCloseSelectWindowPost");
    EXPECT_FALSE(module->scanResultDialog());
    EXPECT_FALSE(module->closeSelectDialog());
    // Enabling has nothing to act on.
    module->setDisableMainWindowControlMainThreadMode();
    cf::Dictionary scan;
    scan.set("Resolution", 300);
    int previews = 0;
    // Listens only to posts whose object is this module. The address of the counter serves as the
    // observer's key, and the observer is removed straight after the start because its closure
    // refers to a local variable.
    ns::NotificationCenter::defaultCenter().addObserver(&previews, "Preview_Scan", module.get(),
                                                        [&](const ns::Notification&) { ++previews; });
    module->startUILessScanMainThreadMode(scan);
    ns::NotificationCenter::defaultCenter().removeObserver(&previews);
    // Held separately because terminating clears the module's own pointer, while the picker's
    // window must still be checked as hidden after that.
    auto picker = module->uiLessMode();
    EXPECT_EQ(picker->getScanDic().get("Resolution").intValue(), 300);
    EXPECT_EQ(previews, 1) << "the picker's preview request, with the module as its object";
    ASSERT_TRUE(picker->getWindow()) << "made at the start, hidden";
    EXPECT_FALSE(picker->getWindow()->isVisible());
    module->terminateUILessScanMainThreadMode();
    EXPECT_FALSE(module->uiLessMode());
    EXPECT_FALSE(picker->getWindow()->isVisible());
}

// The basic tab records its calls, so its last entry shows the effect directly. The multi-scan tab
// is judged by the window's enabled state instead.
TEST(uim_entry, DisablingActsOnTheCurrentTab) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = ds.open("sim-ccd2");
    module->setDisableMainWindowControlMainThreadMode();
    EXPECT_EQ(recordedCalls(module->standardMode()).back(), "setEnabledAllControl:0");
    module->setEnableMainWindowControlMainThreadMode();
    EXPECT_EQ(recordedCalls(module->standardMode()).back(), "setEnabledAllControl:1");

    // The multi-scan tab shows the basic tab's preview, but it is the one disabled.
    module->tabView()->selectTabViewItemAtIndex(2);
    // The tab change is given an idle pass to take effect before the mode is checked; the rest of
    // the test has no meaning unless the mode is 2.
    driver.runUntilIdle();
    ASSERT_EQ(module->mode(), 2);
    const auto standardBefore = recordedCalls(module->standardMode()).size();
    module->setDisableMainWindowControlMainThreadMode();
    EXPECT_FALSE(windowOf(*module)->isEnabled()) << "the multi-scan tab disabled";
    EXPECT_EQ(recordedCalls(module->standardMode()).size(), standardBefore);
}

TEST(uim_entry, DisablePostFromAWorkerActsOnTheMainThreadAfterTheNextPass) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto module = ds.open("sim-ccd2");
    // Joining makes certain that the post has happened before the first check, so an unchanged
    // record means that the work is queued and not merely late.
    std::thread worker([] { ns::NotificationCenter::defaultCenter().post("disableMainWindowControlPost", nullptr); });
    worker.join();
    EXPECT_NE(recordedCalls(module->standardMode()).back(), "setEnabledAllControl:0")
        << "queued, not run on the worker";
    driver.runUntilIdle();
    EXPECT_EQ(recordedCalls(module->standardMode()).back(), "setEnabledAllControl:0");

    // Enabling first makes the last recorded call a different one; otherwise the entry left by the
    // worker's post would satisfy the check below.
    module->setEnableMainWindowControlMainThreadMode();
    ns::NotificationCenter::defaultCenter().post("disableMainWindowControlPost", nullptr);
    EXPECT_EQ(recordedCalls(module->standardMode()).back(), "setEnabledAllControl:0") << "on the main thread: at once";
}

// Ownership belongs to a thread. A second request by the owner returns false at once, and an
// unlock from any other thread changes nothing.
TEST(uim_entry, ALockAskedAgainByItsOwnThreadIsSkipped) {
    UIM_Lock lock("message");
    ASSERT_TRUE(lock.lock());
    EXPECT_TRUE(lock.heldByCurrentThread());
    EXPECT_FALSE(lock.lock()) << "re-entry is refused, not a deadlock";
    {
        // The block ends while the outer lock is still held, so the destructor of a guard that
        // took nothing is exercised here.
        UIM_LockGuard again(&lock);
        EXPECT_FALSE(again.taken());
    }
    EXPECT_TRUE(lock.heldByCurrentThread()) << "the skipped guard releases nothing";
    bool otherTook = false;
    std::thread other([&] {
        lock.unlock();  // not the owner: ignored
        otherTook = true;
    });
    other.join();
    EXPECT_TRUE(otherTook);
    EXPECT_TRUE(lock.heldByCurrentThread());
    lock.unlock();
    EXPECT_FALSE(lock.heldByCurrentThread());
    // A fresh thread proves that the lock is really free. Were it still held, the guard would wait
    // and the join below would never return.
    std::thread taker([&] {
        UIM_LockGuard g(&lock);
        EXPECT_TRUE(g.taken());
    });
    taker.join();
}

// Two locks taken as one: both in the order given, a held one skipped; against a thread that
// takes the pair one by one in the other order, neither waits for the other for ever.
TEST(uim_entry, APairOfLocksIsTakenAsOne) {
    UIM_Lock message("message"), endScan("end-scan");
    // The returned list names just the locks this call took, in argument order, and is what the
    // caller must unlock afterwards.
    EXPECT_EQ(UIM_Lock::lockBoth(&message, &endScan), (std::vector<UIM_Lock*>{&message, &endScan}));
    EXPECT_TRUE(message.heldByCurrentThread() && endScan.heldByCurrentThread());
    EXPECT_TRUE(UIM_Lock::lockBoth(&message, &endScan).empty()) << "both held: nothing taken";
    // With only end-scan released, the next call takes that one and leaves message out, since this
    // thread already holds it and must not release it twice.
    endScan.unlock();
    EXPECT_EQ(UIM_Lock::lockBoth(&message, &endScan), (std::vector<UIM_Lock*>{&endScan}));
    message.unlock();
    endScan.unlock();
    // A null entry is skipped like a held one, so callers can pass a lock that does not exist.
    EXPECT_EQ(UIM_Lock::lockBoth(nullptr, &endScan), (std::vector<UIM_Lock*>{&endScan}));
    endScan.unlock();

    // Many rounds make it likely that both threads are in the middle of a pair at the same moment,
    // the only situation in which a deadlock could appear.
    constexpr int kRounds = 2000;
    std::thread oneByOne([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Takes end-scan before message, the reverse of the main thread's order. Taking both
            // pairs lock by lock could leave each thread holding what the other wants.
            UIM_LockGuard first(&endScan);
            UIM_LockGuard second(&message);
            EXPECT_TRUE(first.taken() && second.taken());
        }
    });
    for (int i = 0; i < kRounds; ++i)
        for (UIM_Lock* lock : UIM_Lock::lockBoth(&message, &endScan)) lock->unlock();
    oneByOne.join();
    EXPECT_FALSE(message.heldByCurrentThread() || endScan.heldByCurrentThread());
}

}  // namespace
