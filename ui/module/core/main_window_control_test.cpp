/*
 * Drives the scanner module's main window through simulated clicks, keys and resizes and checks
 * what the window, its modes and the notification centre show afterwards. A test builds a driver
 * and a fake data source, opens a model by name and then acts through the driver or the module
 * itself. Results are read back from the module's state, from the calls recorded on the mode
 * objects and from the names collected in the data source's posts. Tab index 0 is the basic mode,
 * 1 the advanced mode and 2 the multi-scan mode. Tests that expect a message on a tab change
 * install a script first, because the script supplies the answer while the click is being handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/testing/lock_record.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/testing/call_record.h"

namespace {

using uim::testing::count;
using uim::testing::FakeDataSource;
using uim::testing::windowOf;
using Finder = ui::testing::Finder;

// Compared character for character with the label in the message, so a change of wording has to be
// made here too. This text is expected when the mode being left has no preview.
constexpr const char* k1611 =
    "The settings of this mode will not be carried over to the other mode. Do you want to change the mode?";
// Expected in place of the shorter text when the mode being left holds a preview that would be
// lost.
constexpr const char* k1612 =
    "The preview image and the settings of this mode will not be carried over to the other mode. Do you want to "
    "change the mode?";

// Answers every message of the tab change: records its text, ticks the box when asked, presses OK
// or Cancel.
struct MessageScript {
    // Holds one entry per message in the order shown, so its size also tells how often the user
    // was asked. A message without the expected label adds an empty string, which keeps the count
    // right.
    std::vector<std::string> texts;
    bool tick = false;
    bool ok = true;

    // The handler captures this and reads tick and ok when a message appears, not at installation.
    // A test can therefore change its answer between two clicks, but the script must stay alive
    // and in place for as long as messages can arrive.
    void install(ui::testing::Driver& driver) {
        // Accepts any non-null window, so every modal window the driver hands over is answered the
        // same way.
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ui::Window* w = ui::Application::sharedApplication().keyWindow();
                           // An ASSERT inside this lambda returns from the handler only. The test
                           // body carries on, and its own checks run after the failure is
                           // recorded.
                           ASSERT_TRUE(w);
                           auto* label = Finder::byType<NoFocusTextFieldC1400>(w);
                           texts.push_back(label ? label->stringValue() : "");
                           // The box has to be ticked before a button is pressed, since the button
                           // is what answers the message.
                           if (tick) {
                               if (ui::View* box = Finder::byTitle(w, "Do not show this message again"))
                                   d.click(w, Finder::centre(box));
                           }
                           ui::View* button = Finder::byTitle(w, ok ? "OK" : "Cancel");
                           ASSERT_TRUE(button);
                           d.click(w, Finder::centre(button));
                       });
    }
};

// Clicks the label of tab index in the module's tab view.
void clickTab(ui::testing::Driver& driver, ZEZ1800_UserInterfaceModuleObject& m, int index) {
    // The label's centre is in the tab view's own coordinates, while the driver clicks in window
    // coordinates; converting to a null view gives the latter.
    ui::TabView* tabs = m.tabView()->getTabView().get();
    const ui::Rect label = tabs->labelRect(index);
    const ui::Point inWindow = tabs->convertPointToView({label.midX(), label.midY()}, nullptr);
    driver.advance(1.0);  // never a double click
    driver.click(windowOf(m), inWindow);
}

TEST(uim_window, BasicToAdvancedOnAGeneration1300ModelAsksUntilTheBoxIsTicked) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");  // generations 1300 and 1400, not 1500
    MessageScript script;
    script.tick = true;
    script.install(driver);
    clickTab(driver, *m, 1);
    // An ASSERT, because the checks below mean little if the message did not appear exactly once
    // with this text.
    ASSERT_EQ(script.texts, std::vector<std::string>{k1611});
    EXPECT_EQ(m->mode(), 1);
    EXPECT_FALSE(m->showChangeTabMsg());
    EXPECT_FALSE(m->tabChanging());
    // The tab was told it shows (it lays itself out and refreshes after).
    EXPECT_EQ(count(recordedCalls(m->extendMode()), "didShowTabView"), 1);
    EXPECT_TRUE(m->standardMode()->isPreviewViewHidden());
    // Later changes do not ask.
    clickTab(driver, *m, 0);
    clickTab(driver, *m, 1);
    EXPECT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(m->mode(), 1);
}

TEST(uim_window, ARefusalKeepsTheTabAndLaterChangesStillAsk) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    MessageScript script;
    script.ok = false;
    script.install(driver);
    clickTab(driver, *m, 1);
    EXPECT_EQ(m->mode(), 0);
    EXPECT_EQ(m->tabView()->getTabView()->indexOfSelectedTabViewItem(), 0);
    EXPECT_FALSE(m->tabChanging());
    EXPECT_TRUE(m->showChangeTabMsg());
    // The refusal left the mode at 0, so the same click is again a change from basic to advanced
    // and adds a second text.
    clickTab(driver, *m, 1);
    EXPECT_EQ(script.texts.size(), 2u);
    // The basic tab itself may refuse after a yes.
    script.ok = true;
    // With OK now pressed, this flag is the one thing left to hold the change back. The mode must
    // stay 0 and the changing state must be cleared, just as after a Cancel.
    m->standardMode()->mAllowChange = false;
    clickTab(driver, *m, 1);
    EXPECT_EQ(m->mode(), 0);
    EXPECT_FALSE(m->tabChanging());
}

TEST(uim_window, LeavingWithAPreviewAsks1612) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd4");  // generation 1500: every change asks
    MessageScript script;
    script.install(driver);
    // Setting the flag directly stands in for a scanned preview; the choice of message follows it.
    m->standardMode()->mHasPreview = true;
    clickTab(driver, *m, 2);
    ASSERT_EQ(script.texts, std::vector<std::string>{k1612});
    EXPECT_EQ(m->mode(), 2);
    EXPECT_EQ(m->beforeMode(), 0);
    // Back to basic from the multi-scan tab asks nothing.
    clickTab(driver, *m, 0);
    EXPECT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(m->mode(), 0);
    // Advanced with a preview and a paper size, to basic: 1612; without a preview: 1611. (A basic
    // tab's preview would be redrawn by the advanced tab with the window disabled until it ends.)
    m->standardMode()->mHasPreview = false;
    // Adds the first 1611, as the basic tab no longer has a preview.
    clickTab(driver, *m, 1);
    m->extendMode()->mHasPreview = true;
    m->extendMode()->mImgSrcSetting[0].paperSize = 3;
    // The basic tab drops a platen preview of a paper size and asks for none.
    m->extendMode()->getTemplateCrop()->setPaperSize(3);
    clickTab(driver, *m, 0);
    // The paper size stays at 3 while the preview goes away, so the last change to basic shows
    // that a paper size alone does not bring up 1612. The two clicks that follow add the final two
    // 1611 entries, making five texts in all.
    m->extendMode()->mHasPreview = false;
    clickTab(driver, *m, 1);
    clickTab(driver, *m, 0);
    EXPECT_EQ(script.texts, (std::vector<std::string>{k1612, k1611, k1612, k1611, k1611}));
}

TEST(uim_window, ATabRestoredWhileHiddenLeavesLaterChangesPossible) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2", false);
    // Selects the tab in code while the window is not shown: the tab view moves to index 1 but the
    // mode stays at 0, so the two disagree on purpose until the click below.
    m->tabView()->selectTabViewItemAtIndex(1);
    EXPECT_EQ(m->tabView()->getTabView()->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(m->mode(), 0) << "hidden: the mode is not changed";
    EXPECT_FALSE(m->tabChanging());
    m->showMainWindowMainThreadMode();
    MessageScript script;
    script.install(driver);
    clickTab(driver, *m, 1);
    EXPECT_EQ(m->mode(), 1) << "a restored tab must not block the next change";
}

TEST(uim_window, TheMultiScanZoomChangesOnlyTheHeight) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    // No script is installed here, so nothing answers a message; the assertion on the next line
    // ends the test if the multi-scan mode was not reached.
    clickTab(driver, *m, 2);
    ASSERT_EQ(m->mode(), 2);
    ZEZ1800_MainWindow* w = windowOf(*m);
    const ui::Rect before = w->frame();
    driver.clickTitleButton(w, ui::WindowZoomButton);
    const ui::Rect after = w->frame();
    EXPECT_EQ(after.size.width, before.size.width);
    EXPECT_EQ(after.origin.x, before.origin.x);
    EXPECT_FALSE(w->isZoomed());
}

TEST(uim_window, CloseButtonAsksTheDataSourceAndTheWindowStays) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    ZEZ1800_MainWindow* w = windowOf(*m);
    ui::View* close = Finder::byTitle(w, "Close");
    ASSERT_TRUE(close);
    // "AutoExit" is the basic tab's preferences' close-after-scan setting.
    std::vector<bool> autoExit;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The address of the vector serves as the observer's key for the later removal. The callback
    // also writes to that local, so it has to be removed before the vector goes out of scope.
    center.addObserver(&autoExit, "Click_CloseButton", nullptr,
                       [&](const ns::Notification& n) { autoExit.push_back(n.userInfo.get("AutoExit").boolValue()); });
    ASSERT_TRUE(m->standardMode()->getPreferenceInfo());
    // The setting is changed before each click, and the notification must carry the value in force
    // at that moment: 0 gives false here and 1 gives true below, hence the expected pair.
    m->standardMode()->getPreferenceInfo()->setAutoExit(0);
    driver.click(w, Finder::centre(close));
    EXPECT_EQ(count(ds.posts, "Click_CloseButton"), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isEnabledSystemBtn()) << "the tab disabled the window";
    EXPECT_EQ(recordedCalls(m->standardMode()).back(), "setEnabledMainWindow:0");
    // The title bar's close button takes the same path; with the buttons locked it does nothing.
    w->setEnabledSystemBtn(true);
    driver.advance(1.0);
    m->standardMode()->getPreferenceInfo()->setAutoExit(1);
    driver.clickTitleButton(w, ui::WindowCloseButton);
    EXPECT_EQ(count(ds.posts, "Click_CloseButton"), 2);
    EXPECT_TRUE(w->isVisible());
    center.removeObserver(&autoExit);
    EXPECT_EQ(autoExit, (std::vector<bool>{false, true}));
}

TEST(uim_window, ClosingTakesTheFourLocksInOrderAndAMessageInsideItDoesNotDeadlock) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    // Watches the four locks from here on and writes a plus for each one taken and a minus for
    // each one released.
    uim::testing::LockRecord record({m->scanResultLock(), m->closeSelectLock(), m->messageLock(), m->endScanLock()});
    // The basic tab shows a message while the window closes: the message asks for the message
    // lock that the close holds on the same thread.
    bool messageTookLock = true;
    // The flag starts as true, so the later check passes only if this callback really ran and the
    // guard failed to take the lock. If the close never called willCloseWindow, the test would
    // fail rather than pass unnoticed.
    uim::testing::CallRecord::instance().onCall(*m->standardMode(), "willCloseWindow", [&] {
        UIM_LockGuard guard(m->messageLock());
        messageTookLock = guard.taken();
    });
    m->closeMainWindowMainThreadMode();
    EXPECT_FALSE(messageTookLock) << "skipped, not waited for";
    // The locks are released in the order they were taken, not in reverse. The message lock
    // appears only once with a plus, so the skipped attempt inside the callback leaves no trace.
    EXPECT_EQ(record.trace(), (std::vector<std::string>{"+scan-result", "+close-select", "+message", "+end-scan",
                                                        "-scan-result", "-close-select", "-message", "-end-scan"}));
    EXPECT_FALSE(m->messageLock()->heldByCurrentThread());
    EXPECT_FALSE(windowOf(*m)->isVisible());
}

TEST(uim_window, ResizePostsTheWindowSizeFromGeneration1700) {
    // The model's own version query below decides which branch applies, so the loop body needs no
    // knowledge of which name belongs to which generation.
    for (const char* model : {"sim-ccd2", "sim-cis"}) {
        SCOPED_TRACE(model);
        ui::testing::Driver driver;
        FakeDataSource ds;
        auto m = ds.open(model);
        // Null means that no notification has arrived; the else branch relies on this.
        cf::Dictionary seen = cf::Dictionary::null();
        int observer = 0;
        // Filtered by sender, so only posts from this module count. The integer is there just to
        // lend its address as the observer's key.
        ns::NotificationCenter::defaultCenter().addObserver(&observer, "setALMUserInterfaceData", m.get(),
                                                            [&](const ns::Notification& n) { seen = n.userInfo; });
        ZEZ1800_MainWindow* w = windowOf(*m);
        // The extra half point checks the conversion to whole numbers: a frame width of 900.5 is
        // expected to be posted as 900, cut off and not rounded up.
        driver.resize(w, ui::Size{w->frame().size.width + 40.5, w->frame().size.height + 30});
        // Removed before the second resize, so seen still describes the first one, and no callback
        // can reach these locals after the loop pass ends.
        ns::NotificationCenter::defaultCenter().removeObserver(&observer);
        if (m->scannerInfo()->isVer1700Later()) {
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen.get("SIZE_WIDTH").intValue(), static_cast<std::int64_t>(w->frame().size.width));
            EXPECT_EQ(seen.get("SIZE_HEIGHT").intValue(), static_cast<std::int64_t>(w->frame().size.height));
        } else {
            EXPECT_FALSE(seen);
        }
        // Never below the model's minimum.
        driver.resize(w, ui::Size{100, 100});
        EXPECT_GE(w->frame().size.width, w->minSize().width);
    }
}

// A view of the common controls that takes the focus, as the preview views derived from it do.
struct FocusView : ResponderViewC1400 {
    using ResponderViewC1400::ResponderViewC1400;
    bool acceptsFirstResponder() override { return true; }
};

TEST(uim_window, CommandARoutesSelectAllExceptWhileAFieldIsEdited) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    ZEZ1800_MainWindow* w = windowOf(*m);
    auto responder = std::make_shared<FocusView>(ui::Rect(20, 100, 40, 40));
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 150, 80, 22));
    field->setEditable(true);
    w->contentView()->addSubview(responder);
    w->contentView()->addSubview(field);
    ASSERT_TRUE(w->isKeyWindow());
    // Focus must be on a view that is not a text field for the shortcut to reach the mode.
    ASSERT_TRUE(w->makeFirstResponder(responder.get()));
    driver.key("a", 0, ui::CommandKeyMask);
    EXPECT_EQ(count(recordedCalls(m->standardMode()), "selectAll"), 1);
    driver.key("a");
    EXPECT_EQ(count(recordedCalls(m->standardMode()), "selectAll"), 1) << "without the command key";
    ASSERT_TRUE(w->makeFirstResponder(field.get()));
    // The counts are cumulative, so a value still at 1 means that this key press added no call.
    driver.key("A", 0, ui::CommandKeyMask);
    EXPECT_EQ(count(recordedCalls(m->standardMode()), "selectAll"), 1) << "a field is being edited";
}

TEST(uim_window, OpenPanelsLowerTheWindowAndActivationKeepsThemAlone) {
    ui::testing::Driver driver;
    FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    ZEZ1800_MainWindow* w = windowOf(*m);
    // The base level is the one the window returns to after a panel closes or the application
    // becomes active again; the next line sets the current level to match.
    w->setBaseWindowLevel(ui::FloatingWindowLevel);
    w->setLevel(ui::FloatingWindowLevel);
    ns::NotificationCenter::defaultCenter().post("showModalDialog_FolderOpen", nullptr);
    EXPECT_TRUE(m->showOpenPanel());
    EXPECT_EQ(w->level(), ui::NormalWindowLevel);
    m->appDidBecomeActive();
    EXPECT_EQ(w->level(), ui::NormalWindowLevel) << "an open panel is up";
    ns::NotificationCenter::defaultCenter().post("closeModalDialog_FolderOpen", nullptr);
    EXPECT_EQ(w->level(), ui::FloatingWindowLevel);
    m->appWillResignActive();
    EXPECT_EQ(w->level(), ui::NormalWindowLevel);
    m->appDidBecomeActive();
    EXPECT_EQ(w->level(), ui::FloatingWindowLevel);
    // The level flips four times after the set-up, yet two of these posts are expected, so not
    // every flip sends one.
    EXPECT_EQ(count(ds.posts, "floatingDialogLevelChangePost"), 2);
    // Counts both activations, including the one during the open panel that left the level alone.
    EXPECT_EQ(count(ds.posts, "appBecomeActiveFromMainPost"), 2);
    EXPECT_EQ(count(ds.posts, "appResignActiveFromMainPost"), 1);
}

TEST(uim_window, EachModelsWindowMatchesItsGolden) {
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"}) {
        SCOPED_TRACE(model);
        ui::testing::Driver driver;
        FakeDataSource ds;
        auto m = ds.open(model);
        ZEZ1800_MainWindow* w = windowOf(*m);
        EXPECT_EQ(w->title(), "Quillora Scan");
        // Placed at (10, 10, 450, 720) and (5, 737, 455, 60) in the 800-point content, both
        // follow the window's width up to the tab view; the basic tab shown puts the toolbar 40
        // high 5 below the top and the preview 50 below it.
        const ui::Rect tab = m->tabView()->getTabView()->frame();
        const ui::Rect preview = m->previewFrame()->getFrameView()->frame();
        const ui::Rect tools = m->toolbar()->getToolbarView()->getToolView()->frame();
        const double top = w->contentView()->frame().size.height;
        EXPECT_EQ(preview.origin, (ui::Point{10, 10}));
        EXPECT_EQ(preview.maxX(), tab.origin.x);
        // Coordinates grow upwards from the bottom. With a content height of 800 the preview ends
        // at 750 and the toolbar spans 755 to 795, which leaves a gap of 5 points between them.
        EXPECT_EQ(preview.maxY(), top - 50);
        EXPECT_EQ(tools.origin.x, 5);
        EXPECT_EQ(tools.maxX(), tab.origin.x);
        EXPECT_EQ(tools.maxY(), top - 5);
        EXPECT_EQ(tools.size.height, 40);
        const ui::Rect strip = m->buttonView()->frame();
        EXPECT_EQ(strip.origin.y, 0);
        EXPECT_EQ(strip.size.height, 45);
        EXPECT_EQ(strip.origin.x, m->tabView()->getTabView()->frame().origin.x);
        EXPECT_EQ(m->buttonView()->superview(), w->contentView()) << "generation 1400: the strip holds the buttons";
        // Lets pending work finish first, so the image is compared with a settled window.
        driver.runUntilIdle();
        EXPECT_TRUE(ui::testing::matchesGolden(
            driver.backend(), *w, std::string(QL_TEST_DIR) + "/testdata/goldens/main_window_" + model + ".png"));
    }
}

}  // namespace
