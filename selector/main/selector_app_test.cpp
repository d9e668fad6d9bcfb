// The selector application's windows through the toolkit's headless driver: a temporary home,
// runtime folder and system root, a fake data source installing only "SIM-NET1", the built
// application bundle's tables, and the network's records handed in as discovery reports them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/lld/opening/selection_files.h"
#include "host/dsm/dsm.h"
#include "host/testing/fake_sources.h"
#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/text_metrics.h"
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/PKTCVN2_SEL_MessageDialog.h"
#include "selector/common/suite_ids.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"
#include "selector/main/PKTCVN2_SelectorWindows.h"
#include "selector/testing/launch_test_support.h"

namespace {

namespace fs = std::filesystem;
using ui::Point;
using ui::Rect;

// Each address stands for one device, and kMacA is deliberately reported twice, once plain and
// once with a Bonjour name. An address alone therefore does not identify a record, and lookups
// must also say which of the two is meant.
constexpr char kMacA[] = "00.80.92.5a.00.01";
constexpr char kMacB[] = "00.80.92.5a.00.02";
constexpr char kMacC[] = "00.80.92.5a.00.03";
constexpr char kMacD[] = "00.80.92.5a.00.04";
constexpr char kMacE[] = "00.80.92.5a.00.05";
const std::string kResources = std::string(SELECTOR_APP_BUNDLE) + "/Contents/Resources";

// Sets an environment variable for the lifetime of the object and puts the former state back in
// the destructor. Only the pointer to the name is kept, so the name must outlive the object, as
// the string literals used here do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may stop being valid once the variable is changed.
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was set but empty is restored as empty, while one that did not exist is
        // removed again; the optional keeps the two cases apart.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after some later code had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Builds a record as a search would hand it in. Without a Bonjour name the Bonjour flag is 0 and
// the name is absent; with one, such as "Desk", the flag is 1 and the name is carried along. Both
// kinds are marked as connected.
PKTCVN2_DeviceInfo found(const std::string& model, const std::string& mac, const std::string& ip,
                         const char* bonjourName = nullptr) {
    PKTCVN2_DeviceInfo r;
    r.initWithDeviceName(model, bonjourName ? OptionalText(bonjourName) : std::nullopt, mac, ip, bonjourName ? 1 : 0,
                         std::nullopt);
    r.setConnect(1);
    return r;
}

// Accepts a null window, so it can serve directly as the filter for modal sessions.
bool isDialog(ui::Window* w) { return w && w->className() == "PKTCVN2_SEL_MessageDialog"; }
std::string messageOf(ui::Window* w) {
    // The cast gives null for a null window or one of another class, and the text then comes back
    // empty instead of crashing the test.
    auto* d = dynamic_cast<PKTCVN2_SEL_MessageDialog*>(w);
    return d ? d->messageField()->stringValue() : std::string();
}

// Shared fixture. A test calls start() to build the windows, discover() to feed `reported` into
// the table, then clicks through the headless driver and compares rows() or the selection file.
// Time moves only as the driver advances it, so work deferred by a tenth of a second can be
// observed both before and after it runs.
class SelectorApp : public ::testing::Test {
protected:
    // A failed ASSERT in here makes the test framework skip the test body but still run TearDown,
    // which therefore has to cope with `app` being null.
    void SetUp() override {
        twain_dsm::resetForTesting();
        // Only a source for SIM-NET1 is installed. That is why the rows of SIM-NET2 are expected
        // to end in "off" throughout these tests.
        ASSERT_FALSE(twain_testing::makeFakeSourceBundle(sources.path(), "N1.ds", "Pelva SIM-NET1 Network").empty());
        bundle = cf::Bundle::open(SELECTOR_APP_BUNDLE);
        ASSERT_TRUE(bundle) << "the application bundle is not built";
        setSelectorAppBundle(bundle);
        // A network of three scanners of each model, the Bonjour twin of one, and an unsupported model.
        reported = {found("SIM-NET1", kMacA, "10.0.0.2"), found("SIM-NET1", kMacB, "10.0.0.3"),
                    found("SIM-NET1", kMacC, "10.0.0.4"), found("SIM-NET1", kMacA, "10.0.0.2", "Desk"),
                    found("SIM-NET2", kMacD, "10.0.0.5"), found("SIM-NET9", kMacE, "10.0.0.6")};
    }
    void TearDown() override {
        // The windows object is released first, while the bundle and the application object it was
        // set up with are still in place.
        app.reset();
        setSelectorAppBundle(nullptr);
        ui::App().resetForTesting();
    }

    // The application as its main starts it; the agent is one that cannot be started unless asked.
    void start(bool realAgent = false) {
        PKTCVN2_SelectorWindows::Setup setup;
        setup.homeFolder = home.path();
        setup.resourcesPath = kResources;
        // The launcher variant points at a bundle path under the temporary root where nothing has
        // been created, so no agent process can come from an ordinary test.
        setup.appInfo = realAgent ? PKTCVN2_SelectorAppInfo(SELECTOR_APP_BUNDLE)
                                  : PKTCVN2_SelectorAppInfo::forLauncher(root.path() + "/Missing.app");
        // The hook records the page and reports success, so a test can check which help page was
        // asked for without a viewer being opened.
        setup.openHelp = [this](const std::string& page) {
            helpPages.push_back(page);
            return true;
        };
        app = std::make_shared<PKTCVN2_SelectorWindows>(setup);
        // The callback reads `reported` at the moment it is called. A test can therefore change
        // the vector after start() and make the change visible with another discover().
        app->main().setNetworkDeviceSource([this] { return reported; });
        // The hook is replaced before awakeFromNib so that refreshes during start-up are counted
        // too. Tests that need an exact number take the count beforehand and compare the
        // difference.
        if (!realAgent)
            app->main().hooks().refreshPollingThreadAndBonjour = [this] {
                ++refreshes;
                return true;
            };
        ui::App().setDelegate(app);
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(app->awakeFromNib());
        app->applicationDidFinishLaunching(&ui::App());
        driver.runUntilIdle();
    }
    // Both searches report what `reported` holds.
    void discover() {
        // One notification is posted for each kind of search, the plain one first and the Bonjour
        // one second, so the table goes through two merges per call.
        for (bool bonjour : {false, true}) {
            cf::Dictionary info;
            info.set(kUpdateBonjourKey, bonjour);
            app->main().rcvUpdateNetworkDeviceListNotification(
                ns::Notification{kUpdateNetworkDeviceListNotification, nullptr, info});
        }
        driver.runUntilIdle();
    }
    std::string selectionFile() const { return app->main().selectionFilePath(); }
    // Gives a null dictionary when the file is missing or unreadable, which a test can tell apart
    // from a file that exists but holds empty arrays.
    cf::Dictionary readSelection() const {
        const auto v = cf::readPlistFile(selectionFile());
        return v ? v->dictionary() : cf::Dictionary::null();
    }

    // Every row of a list as "title", "  [x] title" (records) and "off" for a disabled cell,
    // "grey" for a grey title.
    static std::vector<std::string> rows(ui::OutlineView* outline, ui::OutlineViewDataSource* source,
                                         ui::OutlineViewDelegate* delegate) {
        // The rows are taken from the data source and the delegate directly, in the way the
        // outline view would ask them while drawing. The text thus covers what is shown, not how
        // it is painted.
        std::vector<std::string> out;
        ui::TableColumn* column = outline->tableColumns().front().get();
        // One cell object serves all rows of the column, so its state has to be turned into text
        // before the next row is prepared.
        auto* cell = dynamic_cast<PKTCVN2_DeviceCheckCell*>(column->dataCell());
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            void* item = outline->itemAtRow(row);
            const cf::Value value = source->objectValueForTableColumn(outline, column, item);
            // This call must come before the cell is read: it is what gives the shared cell the
            // title, enabled state and colour of this item. Without it the line would describe the
            // previous row.
            delegate->willDisplayCell(outline, cell, column, item);
            std::string line;
            // Model rows have no mark and stay flush left, as in "SIM-NET1". A record row gets the
            // box, so a chosen but disabled one reads "  [x] Do not use a network scanner off".
            if (cell->showsMark()) line = std::string("  [") + (value.boolValue() ? "x" : " ") + "] ";
            line += cell->title();
            if (!cell->isEnabled()) line += " off";
            if (cell->hasGreyTitle()) line += " grey";
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> mainRows() { return rows(app->deviceListOutlineView(), app.get(), app.get()); }
    // Usable only from a step inside the panel-scan session, because the data source it relies on
    // is null once the session has ended.
    std::vector<std::string> panelRows() {
        return rows(app->panelOutlineView(), app->panelDataSource(), app->panelDataSource());
    }
    // A click on the cell of the row showing the record.
    void clickRecord(ui::OutlineView* outline, const PKTCVN2_SelectorMain::Device& record) {
        // The row is found by the record's address, so the caller must pass the object currently
        // held by the table. A record that is not displayed fails the check below and no click is
        // made.
        const int row = outline->rowForItem(record.get());
        ASSERT_GE(row, 0);
        // Past the indentation and the triangle's room, on the mark.
        const Rect f = outline->frameOfCellAtColumn(0, row);
        // For a record one level down this is the cell's left edge plus one indentation plus 24
        // points: 16 to pass the triangle and 8 to land inside the mark.
        const double x = f.minX() + outline->levelForRow(row) * outline->indentationPerLevel() + 16 + 8;
        // Converting to a null view yields window coordinates, which is what the driver's click
        // expects.
        driver.click(outline->window(), outline->convertPointToView(Point{x, f.midY()}, nullptr));
    }
    // Looks up the model's group first, then the device by address, Bonjour flag and name; for
    // kMacA the flag decides between the plain entry and "Desk". The result is null when the model
    // or the device is not in the table. Call it afresh after a discovery, since the merge may
    // have dropped the record.
    PKTCVN2_SelectorMain::Device record(const char* model, const char* mac, bool bonjour = false) {
        const auto g = app->main().deviceInfoListAtDeviceName(std::string(model));
        return g ? g->deviceAtMACAdress(std::string(mac), bonjour ? 1 : 0,
                                        bonjour ? OptionalText("Desk") : std::nullopt)
                 : nullptr;
    }
    // Steps inside the modal panel-scan session, one second apart, then its OK button.
    void runPanelWindow(std::vector<std::function<void()>> steps) {
        // The button click below blocks until the modal session ends, so the steps cannot simply
        // follow it. They are stored here and scheduled by the handler once the window is up.
        panelSteps = std::move(steps);
        // The handler is installed once per test. It reads `panelSteps` when a session begins, so
        // a later call only has to replace the steps; a second handler would schedule them again.
        if (!panelHandler)
            driver.onModal([this](ui::Window* w) { return w == app->panelSettingWindow(); },
                           [this](ui::testing::Driver&) {
                               // With three steps, they run 1, 2 and 3 seconds into the session
                               // and OK is clicked at 4 seconds. The final click is what lets the
                               // call return.
                               double at = 1;
                               for (const auto& step : panelSteps) {
                                   // The modal run loop mode is required: work scheduled for the
                                   // default mode would wait until the session is over, and the
                                   // session would then have nothing to end it.
                                   ns::performAfterDelay(step, at, ns::kModalPanelRunLoopMode);
                                   at += 1;
                               }
                               ns::performAfterDelay(
                                   [this] {
                                       driver.click(app->panelSettingWindow(),
                                                    ui::testing::Finder::centre(app->panelOkButton()));
                                   },
                                   at, ns::kModalPanelRunLoopMode);
                           });
        panelHandler = true;
        driver.advance(1);
        app->openPanelSettingButton()->performClick();
        driver.runUntilIdle();
    }
    // Answers every message dialog from now on with OK (1) or Cancel (0), recording its text.
    void answerMessages(int answer) {
        // The answer is stored before the early return, so calling this again changes the reply of
        // the handler already installed.
        messageAnswer = answer;
        if (answering) return;
        answering = true;
        driver.onModal(isDialog, [this](ui::testing::Driver& d) {
            ui::Window* w = ui::App().modalWindow();
            messages.push_back(messageOf(w));
            // The cast is used unchecked because the isDialog filter has let only windows of this
            // class through.
            auto* dialog = dynamic_cast<PKTCVN2_SEL_MessageDialog*>(w);
            ui::Button* b = messageAnswer == 1 ? dialog->okButton() : dialog->cancelButton();
            d.click(w, ui::testing::Finder::centre(b));
        });
    }
    int messageAnswer = 1;
    bool answering = false;
    std::vector<std::function<void()>> panelSteps;
    bool panelHandler = false;

    ui::testing::Driver driver;
    selector_testing::ScopedRuntime runtime;
    // The folders must be declared before the environment objects below, whose initialisers use
    // their paths. Destruction runs in reverse, so the variables are restored before the folders
    // go away.
    ql_testing::TempFolder home{"ql-selapp-home"}, root{"ql-selapp-root"}, sources{"ql-selapp-ds"};
    ScopedEnv envHome{"HOME", home.path()}, envRoot{"QL_SYSTEM_ROOT", root.path()},
        envSources{"QL_TWAIN_SOURCES", sources.path()};
    std::shared_ptr<cf::Bundle> bundle;
    std::vector<PKTCVN2_DeviceInfo> reported;
    std::shared_ptr<PKTCVN2_SelectorWindows> app;
    std::vector<std::string> helpPages, messages;
    int refreshes = 0;
};

TEST_F(SelectorApp, TheFirstStartWritesTheFileAndTheListShowsTheTableAfterDiscovery) {
    start();
    const cf::Dictionary file = readSelection();
    ASSERT_TRUE(file) << "no selection file after the first start";
    EXPECT_EQ(file.get("NSUEnable").stringValue(), "1");
    EXPECT_EQ(file.get(kSelPCScanKey).array().size(), 0u);
    EXPECT_EQ(file.get("PanelScan").array().size(), 0u);
    EXPECT_TRUE(mainRows().empty());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainWindow()->title(), "Scanner Selector");

    // Of the six reported entries four devices remain in the list: the plain entry of kMacA gives
    // way to "Desk", and SIM-NET9 is left out. With nothing chosen yet, the "Do not use" row
    // carries the mark in each group.
    discover();
    // The ZRNP entry of the device Bonjour also found is not offered; SIM-NET2 has no driver;
    // the unsupported model is absent.
    EXPECT_EQ(mainRows(), (std::vector<std::string>{
                              "SIM-NET1",
                              "  [x] Do not use a network scanner",
                              "  [ ] Desk",
                              "  [ ] 00.80.92.5a.00.02",
                              "  [ ] 00.80.92.5a.00.03",
                              "SIM-NET2",
                              "  [x] Do not use a network scanner off",
                              "  [ ] 00.80.92.5a.00.04 off",
                          }));
    EXPECT_GE(refreshes, 2) << "each discovery report refreshes the agent";
}

TEST_F(SelectorApp, AClickIsAppliedAfterATenthOfASecondAndTheDriverFindsTheChoice) {
    start();
    discover();
    // Taken after discovery, so that the comparison further down counts only the refresh caused by
    // the click.
    const int before = refreshes;
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", kMacB));
    EXPECT_FALSE(record("SIM-NET1", kMacB)->PC()) << "applied only after 0.1 s";
    driver.advance(0.1);
    EXPECT_EQ(record("SIM-NET1", kMacB)->PC(), 1);
    EXPECT_EQ(refreshes, before + 1);
    // Row 0 is the model, row 1 the "Do not use" entry, row 2 "Desk" and row 3 the clicked device.
    // The marks of a group act like radio buttons: choosing the device clears row 1.
    EXPECT_EQ(mainRows()[3], "  [x] 00.80.92.5a.00.02");
    EXPECT_EQ(mainRows()[1], "  [ ] Do not use a network scanner");

    // The driver's own reader finds the device in the file.
    cf::Value list;
    // No path is passed here; the reader has to arrive at the same file by itself, with HOME
    // pointing at the temporary folder. This ties the format written by the application to the one
    // read on the other side.
    ASSERT_EQ(LoadPropertyList(&list, 2), 1);
    cf::Dictionary entry;
    ASSERT_EQ(findPCScanEntry(list.dictionary().get(kSelPCScanKey).array(), "SIM-NET1", &entry), 0);
    const cf::Dictionary device = entry.get(kSelListKey).array().at(0).dictionary();
    EXPECT_EQ(device.get(kSelMACKey).stringValue(), kMacB);
    EXPECT_EQ(device.get(kSelIPKey).stringValue(), "10.0.0.3");
}

TEST_F(SelectorApp, OkEndsTheApplicationAndTheChoiceIsShownAgain) {
    start();
    discover();
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", kMacB));
    driver.advance(0.1);
    const std::vector<std::string> chosen = mainRows();
    ASSERT_EQ(chosen[3], "  [x] 00.80.92.5a.00.02");

    // A device is chosen at this point, so the window closes without the question that an unchosen
    // table leads to.
    app->exitButton()->performClick();
    driver.runUntilIdle();
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_TRUE(ui::App().isTerminating()) << "no copy stays running without a window";

    // Opened again before it is gone: the emptied table takes the file's choice back.
    EXPECT_TRUE(app->applicationShouldHandleReopen(&ui::App(), false));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    // Closing emptied the table, so the devices must be reported again before the list can be
    // compared. The mark itself comes from the selection file, as a discovery report carries no
    // choice.
    discover();
    EXPECT_EQ(mainRows(), chosen);

    // Started anew: the same list.
    app.reset();
    ui::App().resetForTesting();
    start();
    discover();
    EXPECT_EQ(mainRows(), chosen);
    EXPECT_FALSE(ui::App().isTerminating());
}

TEST_F(SelectorApp, AChoiceAtMaxButtonTakesThePanelPlaceOfTheLeastRecentlyUsedDevice) {
    reported.push_back(found("SIM-NET1", "00.80.92.5a.00.06", "10.0.0.7"));
    start();
    discover();
    // Three devices are switched on below, which fills the limit exactly. The click on a fourth
    // would make four, so one of them has to give way.
    ASSERT_EQ(app->main().mMaxButton, 3) << "the bundle's ScanInfo.plist";
    // The smallest value belongs to on[0], the largest to on[1]. In the displayed list "Desk"
    // comes before the device of on[0], so picking the first enabled row instead of the oldest
    // value would fail the test.
    const char* latest[] = {"20260101000000000", "20260103000000000", "20260102000000000"};
    const PKTCVN2_SelectorMain::Device on[] = {record("SIM-NET1", kMacB), record("SIM-NET1", kMacC),
                                               record("SIM-NET1", kMacA, true)};
    for (int i = 0; i < 3; ++i) {
        // The state is set on the records directly, so the times of last use are known values and
        // do not depend on a clock.
        on[i]->setPanel(1);
        on[i]->setLatest(std::string(latest[i]));
    }
    const auto fourth = record("SIM-NET1", "00.80.92.5a.00.06");
    clickRecord(app->deviceListOutlineView(), fourth);
    driver.advance(0.1);
    EXPECT_EQ(fourth->PC(), 1);
    // One click in the main list sets both the choice for the computer and the panel entry.
    EXPECT_EQ(fourth->Panel(), 1);
    EXPECT_EQ(on[0]->Panel(), 0) << "the least recently used device gave way";
    EXPECT_EQ(on[1]->Panel(), 1);
    EXPECT_EQ(on[2]->Panel(), 1);
}

TEST_F(SelectorApp, ADeferredClickOnARecordThatDiscoveryDroppedMeanwhileChangesNothingShown) {
    start();
    discover();
    // This copy of the pointer keeps the record alive after the table has dropped it, so its state
    // can still be examined at the end.
    const auto c = record("SIM-NET1", kMacC);
    clickRecord(app->deviceListOutlineView(), c);
    // Before the 0.1 s pass the device leaves the network and the merge drops its record.
    reported.erase(reported.begin() + 2);
    discover();
    ASSERT_EQ(record("SIM-NET1", kMacC), nullptr);
    // Captured after the device has vanished but before the deferred click is due, so any
    // difference later on can only come from that click.
    const auto shown = mainRows();
    driver.advance(0.1);
    // The record is no longer the table's: nothing shown changes, the model keeps its choice.
    EXPECT_EQ(mainRows(), shown);
    EXPECT_EQ(c->PC(), 0);
    EXPECT_EQ(readSelection().get(kSelPCScanKey).array().size(), 0u);
}

TEST_F(SelectorApp, ThePanelScanWindowKeepsItsRules) {
    // Copied before the erase below, because the same record is put back for the second session.
    PKTCVN2_DeviceInfo desk = reported[3];
    reported.erase(reported.begin() + 3);  // the Bonjour twin comes later
    reported.push_back(found("SIM-NET1", "00.80.92.5a.00.06", "10.0.0.7"));
    // This device is reported like the others but marked as not supporting push scan, so it must
    // not appear in any of the four listings compared at the end.
    reported.back().setNoPushScan(1);
    start();
    // Set after start(), which brings in the limit from the bundle, so that two devices are enough
    // to reach it.
    app->main().mMaxButton = 2;
    discover();
    std::vector<std::string> seen;
    auto look = [&] {
        seen.push_back("--");
        for (const auto& r : panelRows()) seen.push_back(r);
    };
    int updates = 0;
    // The address of the counter serves as the observer's identity. The callback refers to local
    // variables while the notification centre outlives the test, so it has to be removed before
    // they go out of scope.
    ns::NotificationCenter::defaultCenter().addObserver(&updates, kUpdatePanelCheckNotification, nullptr,
                                                        [&](const ns::Notification&) { ++updates; });
    runPanelWindow({
        look,
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacA)); },
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacB)); },
        // MaxButton reached: a third stays off, the update is posted all the same.
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacC)); },
        look,
    });
    // Three clicks give three notifications, although the third one changed no box.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(app->panelDataSource(), nullptr) << "released with the session";

    // The Bonjour twin of an enabled device: refused at the limit, although the count would not
    // grow; with room it takes the ZRNP entry's place.
    reported.push_back(desk);
    discover();
    // Two devices are on, so the first click on "Desk" is refused. The second click switches kMacB
    // off and leaves one, and the third lets "Desk" replace the plain entry of kMacA. The count
    // goes 2, 2, 1, 1.
    runPanelWindow({
        look,
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacA, true)); },
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacB)); },
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacA, true)); },
        look,
    });
    ns::NotificationCenter::defaultCenter().removeObserver(&updates);
    EXPECT_EQ(updates, 6);
    // Four listings, each opened by "--": before and after the first session's clicks, then before
    // and after the second's. In the third the plain kMacA entry is still offered beside "Desk"
    // because it is switched on; in the fourth it is off and has disappeared.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "--",
                        "SIM-NET1",
                        "  [ ] 00.80.92.5a.00.01",
                        "  [ ] 00.80.92.5a.00.02",
                        "  [ ] 00.80.92.5a.00.03",
                        "SIM-NET2",
                        "  [ ] 00.80.92.5a.00.04 off",
                        "--",
                        "SIM-NET1",
                        "  [x] 00.80.92.5a.00.01",
                        "  [x] 00.80.92.5a.00.02",
                        "  [ ] 00.80.92.5a.00.03",
                        "SIM-NET2",
                        "  [ ] 00.80.92.5a.00.04 off",
                        "--",
                        "SIM-NET1",
                        "  [x] 00.80.92.5a.00.01",
                        "  [ ] Desk",
                        "  [x] 00.80.92.5a.00.02",
                        "  [ ] 00.80.92.5a.00.03",
                        "SIM-NET2",
                        "  [ ] 00.80.92.5a.00.04 off",
                        "--",
                        "SIM-NET1",
                        "  [x] Desk",
                        "  [ ] 00.80.92.5a.00.02",
                        "  [ ] 00.80.92.5a.00.03",
                        "SIM-NET2",
                        "  [ ] 00.80.92.5a.00.04 off",
                    }))
        << "the NoPushScan record is absent";
    // One model entry holding one device shows that both kMacB and the replaced plain entry of
    // kMacA have left the file as well.
    const cf::Array panel = readSelection().get("PanelScan").array();
    ASSERT_EQ(panel.size(), 1u);
    const cf::Array list = panel.at(0).dictionary().get(kSelListKey).array();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0).dictionary().get(kSelBonjourKey).stringValue(), "Desk");
}

TEST_F(SelectorApp, ADeviceGoneFromTheNetworkAndOnCanBeSwitchedOffAndThenLeavesBothLists) {
    start();
    discover();
    runPanelWindow({[&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacC)); }});
    ASSERT_EQ(record("SIM-NET1", kMacC)->Panel(), 1);
    // The device is switched on for panel scanning when it leaves the network, which is what keeps
    // its record in the table through the next merge.
    reported.erase(reported.begin() + 2);
    discover();
    std::vector<std::string> seen;
    runPanelWindow({
        [&] {
            // The listing is taken before the click, while the box is still on. The row count is
            // read a step later, once the click has taken effect.
            seen = panelRows();
            clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacC));
        },
        [&] { seen.push_back(std::to_string(app->panelOutlineView()->numberOfRows())); },
    });
    ASSERT_GE(seen.size(), 2u);
    // Index 3 follows the model row, "Desk" and the device with kMacB.
    EXPECT_EQ(seen[3], "  [x] 00.80.92.5a.00.03 grey") << "an enabled box with a grey title";
    // The five rows left are two model rows, "Desk", kMacB and the single SIM-NET2 device.
    EXPECT_EQ(seen.back(), "5") << "gone from the panel-scan list";
    EXPECT_EQ(record("SIM-NET1", kMacC), nullptr) << "and from the main list";
}

TEST_F(SelectorApp, PreferencesSwitchPanelScanningInTheFile) {
    start();
    app->clickMenuItem_Preferences();
    driver.runUntilIdle();
    ui::Button* box = app->preferencesCheckBox();
    EXPECT_EQ(box->state(), ui::OnState);
    driver.click(app->preferencesWindow(), ui::testing::Finder::centre(box));
    // The change is in the file right after the click, with no closing of the preferences window
    // in between.
    EXPECT_EQ(readSelection().get("NSUEnable").stringValue(), "0");
    EXPECT_FALSE(app->main().mPanelScanEnable);
    driver.advance(1);
    driver.click(app->preferencesWindow(), ui::testing::Finder::centre(box));
    EXPECT_EQ(readSelection().get("NSUEnable").stringValue(), "1");

    // The window is the wider of its title and check box plus 60.
    const double right = std::max(app->preferencesTitle()->frame().maxX(), box->frame().maxX());
    EXPECT_DOUBLE_EQ(app->preferencesWindow()->contentView()->frame().width(), right + 60);
    // The generous bounds let the cell report its natural width; the button is expected to be 10
    // points wider than that.
    const double needed = box->cell()->cellSizeForBounds(Rect(0, 0, 1000, 50)).width;
    EXPECT_DOUBLE_EQ(box->frame().width(), needed + 10);
}

TEST_F(SelectorApp, ClosingWithNoDeviceChosenAsksFirst) {
    start();
    discover();
    answerMessages(0);
    driver.clickTitleButton(app->mainWindow(), ui::WindowCloseButton);
    EXPECT_EQ(messages, std::vector<std::string>{bundle->localizedString("MSG_EXIT")});
    EXPECT_TRUE(app->mainWindow()->isVisible()) << "Cancel keeps the window";
    EXPECT_TRUE(app->main().mNetworkSearching);

    // The handler from the first call stays in place and only its reply changes, so the second
    // close attempt is confirmed instead of cancelled.
    answerMessages(1);
    driver.advance(1);
    driver.clickTitleButton(app->mainWindow(), ui::WindowCloseButton);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_FALSE(app->main().mNetworkSearching);
    // Closing clears the table and stops the search. A window opened again later starts from an
    // empty list until the next discovery.
    EXPECT_TRUE(app->main().mDeviceList.empty());
}

TEST_F(SelectorApp, WithAnEmptyTableTheWindowClosesWithoutAsking) {
    reported.clear();
    start();
    discover();
    app->exitButton()->performClick();
    driver.runUntilIdle();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(app->mainWindow()->isVisible());
}

TEST_F(SelectorApp, TheAboutWindowAndTheHelpBook) {
    start();
    EXPECT_EQ(app->aboutVersion()->stringValue(), "Version 1.0.0 (100)");
    EXPECT_FALSE(app->aboutVersion()->isHidden());
    EXPECT_EQ(app->aboutName()->stringValue(), "Scanner Selector");
    EXPECT_EQ(app->aboutCopyright()->stringValue(), "Copyright © " + std::to_string(kCopyrightFirstYear) + "-" +
                                                        std::to_string(kCopyrightLastYear) +
                                                        " Pelva. All rights reserved.");
    EXPECT_FALSE(app->aboutIcon()->isHidden());
    // The view being visible is not enough: it must also hold an image that could be loaded.
    EXPECT_TRUE(app->aboutIcon()->image() && app->aboutIcon()->image()->isValid());

    EXPECT_TRUE(app->clickHelpButton());
    ASSERT_EQ(helpPages.size(), 1u);
    EXPECT_EQ(fs::path(helpPages[0]).filename(), "index.html");

    // The menus with their tags.
    ASSERT_TRUE(app->mainMenu());
    EXPECT_EQ(app->mainMenu()->itemWithTag(kWindowMenuTag)->title(), "Window");
    EXPECT_EQ(app->mainMenu()->itemWithTag(kHelpMenuTag)->title(), "Help");
}

// A bundle without the version keys and rights texts, without icon and help book.
TEST_F(SelectorApp, AboutHidesWhatItCannotFillAndAMissingHelpBookOpensNothing) {
    const std::string bare = root.path() + "/Bare.app";
    fs::create_directories(bare + "/Contents/Resources");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the bundle is opened below.
    std::ofstream(bare + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example.bare</string>"
           "<key>CFBundleShortVersionString</key><string>2.0</string></dict></plist>\n";
    std::ofstream(bare + "/Contents/Resources/Localizable.strings") << "\"UI_APP_NAME\" = \"Bare\";\n";
    // Replaces the bundle installed by SetUp, and must come before the windows are created, since
    // their texts are taken from it. The `bundle` member still refers to the built application.
    setSelectorAppBundle(cf::Bundle::open(bare));
    PKTCVN2_SelectorWindows::Setup setup;
    setup.homeFolder = home.path();
    setup.resourcesPath = bare + "/Contents/Resources";
    setup.appInfo = PKTCVN2_SelectorAppInfo::forLauncher(root.path() + "/Missing.app");
    setup.openHelp = [this](const std::string& page) {
        helpPages.push_back(page);
        return true;
    };
    // start() is not used because it fixes the resources path to the built bundle. awakeFromNib
    // alone is enough here, as it fills the About window.
    app = std::make_shared<PKTCVN2_SelectorWindows>(setup);
    ASSERT_TRUE(app->awakeFromNib());
    // The property list has the short version but no build number, and the field is hidden instead
    // of showing half a version text.
    EXPECT_TRUE(app->aboutVersion()->isHidden());
    EXPECT_TRUE(app->aboutCopyright()->isHidden());
    EXPECT_TRUE(app->aboutIcon()->isHidden());
    EXPECT_FALSE(app->aboutName()->isHidden());
    // The result is false and the hook is not called, so a missing page is noticed before any
    // attempt to open it.
    EXPECT_FALSE(app->clickHelpButton());
    EXPECT_TRUE(helpPages.empty());
}

// The main and panel-scan windows drawn by the toolkit's rasteriser (PNGs in QL_UI_SNAPSHOT_DIR
// when it is set); their view trees hold the texts of the bundle's tables.
TEST_F(SelectorApp, TheMainAndPanelScanWindowsAsTheyAreDrawn) {
    start();
    discover();
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", kMacB));
    driver.advance(0.1);
    driver.runUntilIdle();
    driver.snapshot(app->mainWindow(), "selapp-main");
    const std::string tree = ui::testing::Dump::window(app->mainWindow());
    for (const char* key : {"UI_DEVICELIST", "UI_EXPLANATION", "UI_TITLE_2", "UI_OK_MAC"})
        EXPECT_NE(tree.find(bundle->localizedString(key)), std::string::npos) << key;
    EXPECT_TRUE(ui::testing::Finder::byToolTip(app->mainWindow(), bundle->localizedString("TT_HELP")));
    std::string panelTree;
    runPanelWindow({
        [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", kMacA, true)); },
        [&] {
            driver.snapshot(app->panelSettingWindow(), "selapp-panel");
            panelTree = ui::testing::Dump::window(app->panelSettingWindow());
        },
    });
    EXPECT_NE(panelTree.find(bundle->localizedString("UI_EXPLANATION_2_MAC")), std::string::npos);
}

// The takeover from the older generation, with a fake application as the older selector.
class SelectorAppTakeover : public SelectorApp {
protected:
    void SetUp() override {
        SelectorApp::SetUp();
        // The pause is static state shared by all tests in the process. It is shortened to keep
        // these tests quick and set to 1.0 again in TearDown.
        PKTCVN2_DisablePushScan::setRelaunchPause(0.05);
    }
    void TearDown() override {
        // Every older selector this test started, the restarted one included, is gone before it ends.
        PKTCVN2_IsLaunchSelector launcher;
        // Done before the base TearDown and before the temporary root is removed, because the
        // process runs from a bundle inside that folder.
        launcher.killApplicationWithBundleIdentifier(kOldSelectorBundleID);
        EXPECT_FALSE(launcher.isLaunchAppAtBundleIdentifier(kOldSelectorBundleID));
        PKTCVN2_DisablePushScan::setRelaunchPause(1.0);
        SelectorApp::TearDown();
    }
    // Creates the fake application at the older selector's place under the root, starts it and
    // returns the path of its record file. The argument, "quit" or "refuse", decides how it reacts
    // when asked to end.
    std::string startOlderSelector(const char* quit) {
        const std::string full = root.path() + kOldSelectorPath;
        const std::string folder = full.substr(0, full.rfind('/'));
        std::string name = full.substr(folder.size() + 1);
        // Cuts the four characters of the ".app" ending. A path ending in "/Folder/Old.app" gives
        // the folder part up to "/Folder" and the name "Old".
        name = name.substr(0, name.size() - 4);
        fs::create_directories(folder);
        const std::string rec = root.path() + "/older.txt";
        selector_testing::makeFakeApp(FAKE_APP_BUNDLE, folder, name, {kOldSelectorBundleID, quit, rec});
        EXPECT_EQ(launch::open(full, 0, launch::Descriptor()), 0);
        // Waiting for the first line makes sure that the process is up before the test clicks;
        // otherwise the takeover might find no older selector running.
        EXPECT_EQ(selector_testing::waitForLines(rec, 1).size(), 1u) << "the older selector did not start";
        return rec;
    }
    void writeOlderFile() {
        cf::Dictionary entry;
        entry.set(kSelDataSourceKey, "Pelva SIM-NET1 Network");
        entry.set(kSelDeviceKey, "x");
        cf::Array pc;
        pc.push_back(entry);
        cf::Dictionary older;
        older.set(kSelPCScanKey, pc);
        older.set("PanelScan", cf::Array());
        // This object is created only to ask for the path, so the test writes to the very place
        // the application will look at.
        PKTCVN2_DisablePushScan paths(home.path());
        fs::create_directories(fs::path(paths.scanSelect2Path()).parent_path());
        ASSERT_TRUE(cf::writePlistFile(paths.scanSelect2Path(), older));
    }
    // The older selector's PC choices.
    cf::Array olderFile() {
        const auto v = cf::readPlistFile(PKTCVN2_DisablePushScan(home.path()).scanSelect2Path());
        // A missing or unreadable file gives a null array, while an emptied one gives a valid
        // array of size 0. The takeover test checks for both, so deleting the file would not pass.
        return v && v->dictionary() ? v->dictionary().get(kSelPCScanKey).array() : cf::Array::null();
    }
};

TEST_F(SelectorAppTakeover, TheOlderSelectorsChoiceIsTakenOverBeforeTheClickIsApplied) {
    start();
    discover();
    writeOlderFile();
    const std::string rec = startOlderSelector("quit");
    answerMessages(1);
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", kMacB));
    // The message, the quitting and the rewriting of the older file all happen inside the deferred
    // pass, before the choice is stored.
    driver.advance(0.1);
    EXPECT_EQ(messages, std::vector<std::string>{bundle->localizedString("MSG_OLDSELECTED")});
    ASSERT_TRUE(olderFile());
    EXPECT_EQ(olderFile().size(), 0u) << "the older file no longer names the source";
    EXPECT_EQ(record("SIM-NET1", kMacB)->PC(), 1);
    EXPECT_EQ(readSelection().get(kSelPCScanKey).array().size(), 1u);
    // The first line comes from the start in the test. At least two more must follow for the quit
    // and for the new start.
    EXPECT_GE(selector_testing::waitForLines(rec, 3).size(), 3u) << "quit, then started again hidden";
}

TEST_F(SelectorAppTakeover, AnOlderSelectorThatRefusesToQuitDropsTheClick) {
    start();
    discover();
    writeOlderFile();
    startOlderSelector("refuse");
    answerMessages(1);
    const auto shown = mainRows();
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", kMacB));
    driver.advance(0.1);
    // The order matters: first the question about the older choice, then the notice that it could
    // not be cancelled. After that neither file has changed.
    EXPECT_EQ(messages, (std::vector<std::string>{bundle->localizedString("MSG_OLDSELECTED"),
                                                  bundle->localizedString("MSG_NOT_CANCELED")}));
    EXPECT_EQ(mainRows(), shown) << "the list is unchanged";
    EXPECT_EQ(record("SIM-NET1", kMacB)->PC(), 0);
    EXPECT_EQ(olderFile().size(), 1u) << "the older file stays as it was";
    EXPECT_EQ(readSelection().get(kSelPCScanKey).array().size(), 0u);
}

// The message dialog's sizes with fixed text widths.
TEST_F(SelectorApp, TheMessageDialogSizesItsFieldByTheTextsWidth) {
    // The empty deleter is essential: the shared metrics object is not owned here, and the default
    // deleter would destroy it.
    auto base = std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {});
    auto metrics = std::make_shared<ui::OverrideMetrics>(base);
    ui::TextMetrics::setShared(metrics);
    // Widths are registered per text and font, so this has to be the font the dialog measures its
    // message with.
    const ui::Font font = ui::Font::messageFontOfSize(0);
    // This comes to 1176 points, the widest a single line may be. A text of 1764 points is split
    // over two lines of 882, one of 2940 over three of 980, and one of 200 is raised to the
    // minimum of 300.
    const double W = 0.9 * 1440 - 120;  // the headless screen
    struct Case {
        const char* text;
        double lineWidth;
        double fieldWidth;
    };
    const Case cases[] = {
        {"short", 0.5 * W, 0.5 * W},
        {"one and a half", 1.5 * W, 1.5 * W / 2},
        {"two and a half", 2.5 * W, 2.5 * W / 3},
        {"narrow", 200, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        metrics->setWidth(c.text, font, c.lineWidth);
        auto dialog = PKTCVN2_SEL_MessageDialog::make(c.text, 1);
        EXPECT_NEAR(dialog->messageField()->frame().width(), c.fieldWidth, 1e-6);
        EXPECT_NEAR(dialog->contentView()->frame().width(), c.fieldWidth + 120, 1e-6);
        EXPECT_DOUBLE_EQ(dialog->messageField()->frame().height(), 68) << "a text below 68 points high";
        EXPECT_DOUBLE_EQ(dialog->contentView()->frame().height(), 145);
        // The buttons keep their distance from the right edge as the window grows. For a field of
        // 300 the window is 420 wide, with OK at 305 and Cancel at 200.
        EXPECT_DOUBLE_EQ(dialog->okButton()->frame().minX(), c.fieldWidth + 120 - 115);
        EXPECT_DOUBLE_EQ(dialog->cancelButton()->frame().minX(), c.fieldWidth + 120 - 220);
        EXPECT_TRUE(dialog->cancelButton()->superview() != nullptr);
    }
    // A text higher than 68 points grows the window by the difference.
    std::string tall;
    for (int i = 0; i < 200; ++i) tall += "word ";
    auto dialog = PKTCVN2_SEL_MessageDialog::make(tall, 0);
    const double h = dialog->messageField()->frame().height();
    EXPECT_GT(h, 68);
    // Only the part above 68 points is added: a text 100 points high would give a window of 177.
    EXPECT_DOUBLE_EQ(dialog->contentView()->frame().height(), h - 68 + 145);
    EXPECT_EQ(dialog->cancelButton()->superview(), nullptr) << "Cancel only on request";

    // Without a main screen the width would come out negative: the field keeps its 300 points.
    driver.backend().setScreens({});
    EXPECT_EQ(PKTCVN2_displayManager::getDisplayFrame(), Rect());
    EXPECT_EQ(PKTCVN2_displayManager::getVisibleDisplayFrame(), Rect());
    metrics->setWidth("no screen", font, 5000);
    auto alone = PKTCVN2_SEL_MessageDialog::make("no screen", 1);
    EXPECT_DOUBLE_EQ(alone->messageField()->frame().width(), 300);
    EXPECT_DOUBLE_EQ(alone->contentView()->frame().width(), 420);
    // The metrics are shared by the whole process, so the override must not remain for later
    // tests. The checks above are all of the EXPECT kind, so a failed one still lets the test get
    // here.
    ui::TextMetrics::setShared(nullptr);
}

TEST_F(SelectorApp, ShowMessageWithoutCancelCanOnlyAnswerOne) {
    // A session ended by any code: an OK-only message answers 1, one with Cancel 1 for OK only.
    int code = ui::kOKButton;
    // answerMessages() is not enough here, because the session must also be ended with codes that
    // belong to no button. The handler reads `code` when the dialog appears, so each call below
    // sets it first.
    driver.onModal(isDialog, [&](ui::testing::Driver& d) {
        ui::Window* w = ui::App().modalWindow();
        messages.push_back(messageOf(w));
        auto* dialog = dynamic_cast<PKTCVN2_SEL_MessageDialog*>(w);
        ui::Button* b = code == ui::kOKButton       ? dialog->okButton()
                        : code == ui::kCancelButton ? dialog->cancelButton()
                                                    : nullptr;
        // In a message without Cancel the button exists but has no superview and cannot be
        // clicked. Such a session is stopped with the code directly, as is the aborted one.
        if (b && b->superview())
            d.click(w, ui::testing::Finder::centre(b));
        else
            ui::App().stopModalWithCode(code);
    });
    for (int c : {ui::kOKButton, ui::kCancelButton, ui::kRunAbortedResponse}) {
        SCOPED_TRACE(c);
        code = c;
        EXPECT_EQ(PKTCVN2_SEL_ShowMessage::ShowMessage(0, "MSG_OLDSELECTED"), 1);
    }
    code = ui::kCancelButton;
    EXPECT_EQ(PKTCVN2_SEL_ShowMessage::ShowMessage(1, "MSG_EXIT"), 0);
    code = ui::kRunAbortedResponse;
    // An aborted session counts as Cancel when the message offers one, so a question is never
    // confirmed by accident.
    EXPECT_EQ(PKTCVN2_SEL_ShowMessage::ShowMessage(1, "MSG_EXIT"), 0);
    code = ui::kOKButton;
    EXPECT_EQ(PKTCVN2_SEL_ShowMessage::ShowMessage(1, "MSG_EXIT"), 1);
    // Three messages from the loop and three from the calls after it; index 5 is therefore the
    // last one shown.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0], bundle->localizedString("MSG_OLDSELECTED"));
    EXPECT_EQ(messages[5], bundle->localizedString("MSG_EXIT"));
}

}  // namespace
