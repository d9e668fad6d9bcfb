// The quiet-time dialog and the self-test on the whole road: the data source opened on sim-ccd2's
// bundle with its window, its scan module on the real drivers against the simulator, whose
// quiet-time settings come from QL_SIM. The dialogs are made as the Scanner tab makes them, with
// the module object the source relays for; the simulator's log shows what reached the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/testing/host_identities.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plugin.h"
#include "platform/ns/clock.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"
#include "platform/twain/twain.h"
#include "platform/ui/application.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/matrix.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_surface.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/scanner_test_dialog.h"
#include "ui/module/settings/utility_dialog.h"

namespace {

namespace fs = std::filesystem;
using Module = ZEZ1800_UserInterfaceModuleObject;

// Sets an environment variable for as long as the object lives and then puts back what was there.
// The name is kept as a bare pointer, so it must outlive the object; the string literals passed by
// Road do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, since the pointer from getenv may no longer hold
        // it after the variable changes.
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist before is removed again and not left behind as an empty one,
    // which getenv would report as set.
    ~ScopedEnv() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the test.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source on sim-ccd2 with the given quiet-time settings, opened and enabled with its window.
class Road {
public:
    // The variables are set in the initialiser list, before the body loads the bundle and opens
    // the source. A failing step returns early and leaves module_ null, so callers must check ok()
    // before they use the road. With settings "2,22300615", QL_SIM becomes
    // "model=sim-ccd2;settings=2,22300615;log=" and the path of sim.log.
    Road(const std::string& settings, const fs::path& folder)
        : home_("HOME", (folder / "home").string()), tmp_("TMPDIR", folder.string()),
          sim_("QL_SIM", "model=sim-ccd2;settings=" + settings + ";log=" + (folder / "sim.log").string()),
          library_("QL_SIM_LIBRARY", std::string(QL_BINARY_DIR) + "/sim/libql_sim.so") {
        fs::create_directories(folder / "home");
        ns::MainThread::markMainThread();
        const std::string bundlePath = std::string(QL_BUNDLE_DIR) + "/twain_source-sim-ccd2.plugin";
        auto bundle = cf::Bundle::open(bundlePath);
        if (!bundle) return;
        cf::Bundle::registerBundle(bundle);
        ui_surface::setProvider(uim::surfaceProvider());
        origin_ = twain_testing::hostIdentity(twain_testing::hostRow("Generic"));
        if (DS_Entry(&origin_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity_) != TWRC_SUCCESS) return;
        // opened_ and enabled_ record how far the start got, so that the destructor undoes just
        // the steps that succeeded.
        opened_ = true;
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        if (DS_Entry(&origin_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return;
        enabled_ = true;
        if (ds::gDataSource.object) module_ = std::dynamic_pointer_cast<Module>(ds::gDataSource.object->myUIM);
    }
    // Takes the steps back in reverse: the source is disabled before it is closed, as TWAIN's
    // states require. The provider is withdrawn after that, once the source has no more window to
    // show.
    ~Road() {
        TW_USERINTERFACE off{};
        if (enabled_) DS_Entry(&origin_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        if (opened_) DS_Entry(&origin_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity_);
        ui_surface::setProvider(nullptr);
        cf::PlugIn::unloadScheduled();
    }
    // The two accessors below follow these same pointers without a check, hence the tests assert
    // ok() first.
    bool ok() const { return module_ && module_->standardMode(); }
    // The object the source relays the dialogs' requests for.
    const void* moduleObject() const { return module_->standardMode()->mUIMObject; }
    std::shared_ptr<ZEZ1800_UIScannerInfo> info() const { return module_->standardMode()->getScannerInfo(); }

private:
    // Declared first and therefore destroyed last: the variables keep their values through the
    // destructor's body and the release of module_.
    ScopedEnv home_, tmp_, sim_, library_;
    TW_IDENTITY origin_{}, identity_{};
    bool opened_ = false, enabled_ = false;
    std::shared_ptr<Module> module_;
};

// A failed ASSERT leaves this helper but not the calling test, which is marked as failed and runs
// on.
void clickCentre(ui::testing::Driver& d, ui::View* v) {
    ASSERT_TRUE(v && v->window());
    d.click(v->window(), ui::testing::Finder::centre(v));
}

class uim_quiet_road : public ::testing::Test {
protected:
    ql_testing::TempFolder folder{"uim-quiet-road"};
    ui::testing::Driver driver;
    std::vector<std::string> messages;
    // Registers an answer for modal windows other than the two dialogs under test, which are told
    // apart by the mSilentRadioBtn view and by type. Each such window has its title recorded and
    // its OK clicked, so a test can count the messages it caused.
    void answerMessages() {
        driver.onModal(
            [](ui::Window* w) {
                return w && !ui::testing::Finder::byIdentifier(w, "mSilentRadioBtn") &&
                       !dynamic_cast<ZEZ1800_ScannerTestDialog*>(w);
            },
            [this](ui::testing::Driver& d) {
                ui::Window* w = ui::App().modalWindow();
                messages.push_back(w->title());
                // Apart from the last click, so that two answers are no double click.
                d.clock().advance(ns::toDuration(1.0));
                if (ui::View* ok = ui::testing::Finder::byTitle(w, "OK")) clickCentre(d, ok);
            });
    }
};

// The string gives row 2, start 22:30 and end 06:15. The first dialog must show these, then picks
// row 1 and confirms; the second must read row 1 back from the device.
TEST_F(uim_quiet_road, TheDeviceSettingIsShownWrittenAndReadBack) {
    Road road("2,22300615", fs::path(folder.path()));
    ASSERT_TRUE(road.ok()) << "the source or its window did not come up";
    answerMessages();
    std::unique_ptr<ZEZ1800_QLUtilityDialog> quiet;
    int row = -1;
    std::string start, end;
    // Registered before the dialog exists, so the condition checks quiet for null first. It is
    // captured by reference and sees the object once it is made below.
    driver.onModal([&](ui::Window* w) { return quiet && w == quiet->window(); },
                   [&](ui::testing::Driver& d) {
                       // The values are copied out while the dialog is up and checked after
                       // showUtilityDialog has returned.
                       row = quiet->radio()->selectedRow();
                       start = quiet->startPicker()->field()->stringValue();
                       end = quiet->endPicker()->field()->stringValue();
                       const ui::Rect r = quiet->radio()->cellFrameAtRow(1, 0);
                       d.click(quiet->window(), quiet->radio()->convertPointToView({r.midX(), r.midY()}, nullptr));
                       clickCentre(d, quiet->okButton());
                   });
    quiet = std::make_unique<ZEZ1800_QLUtilityDialog>();
    // The source relays for its own module object, so without this sender the request would not
    // reach the device and the call would return -1, as the next test shows.
    quiet->setNotificationSender(road.moduleObject());
    quiet->setDeviceName(road.info()->twainDsDeviceName());
    EXPECT_EQ(quiet->showUtilityDialog(), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(start, "22:30");
    EXPECT_EQ(end, "06:15");
    EXPECT_TRUE(messages.empty());
    const std::string log = readAll(fs::path(folder.path()) / "sim.log");
    // The last eight bytes are the ASCII digits 22300615: the times go back unchanged when just
    // the row was altered.
    EXPECT_NE(log.find("data 01 00 32 32 33 30 30 36 31 35"), std::string::npos) << log;

    // Opened again, the device answers what was written.
    int again = -1;
    auto second = std::make_unique<ZEZ1800_QLUtilityDialog>();
    driver.onModal([&](ui::Window* w) { return w == second->window(); },
                   [&](ui::testing::Driver& d) {
                       again = second->radio()->selectedRow();
                       // Cancel leaves the device setting alone, and the call still returns 0.
                       clickCentre(d, second->cancelButton());
                   });
    second->setNotificationSender(road.moduleObject());
    EXPECT_EQ(second->showUtilityDialog(), 0);
    EXPECT_EQ(again, 1);
}

// A start of 24:00 is refused: the call returns -1 after one message, and the dialog's window is
// not left visible. The second half gets the same result from a dialog that was given no sender.
TEST_F(uim_quiet_road, AnHourOfTwentyFourIsRefusedAndTheDialogItselfIsNotRelayed) {
    Road road("2,24000615", fs::path(folder.path()));
    ASSERT_TRUE(road.ok());
    answerMessages();
    {
        ZEZ1800_QLUtilityDialog quiet;
        quiet.setNotificationSender(road.moduleObject());
        EXPECT_EQ(quiet.showUtilityDialog(), -1);
        EXPECT_EQ(messages.size(), 1u) << "message 1209";
        EXPECT_FALSE(quiet.window()->isVisible());
    }
    // Cleared so that the count below belongs to the second dialog alone.
    messages.clear();
    ZEZ1800_QLUtilityDialog own;  // its own object: the source relays nothing
    EXPECT_EQ(own.showUtilityDialog(), -1);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(uim_quiet_road, TheScannerTestPasses) {
    Road road("0,21000700", fs::path(folder.path()));
    ASSERT_TRUE(road.ok());
    answerMessages();
    std::shared_ptr<ZEZ1800_ScannerTestDialog> test;
    std::string shown;
    // 0 before the start, 1 once Start has been clicked, 2 once Close has been clicked. The timer
    // acts at stage 1 alone, so it neither closes too early nor clicks Close twice.
    int stage = 0;
    driver.onModal([&](ui::Window* w) { return test && w == test.get(); },
                   [&](ui::testing::Driver& d) {
                       clickCentre(d, test->startButton());
                       ++stage;
                   });
    test = std::make_shared<ZEZ1800_ScannerTestDialog>(road.info());
    test->setUIMObject(road.moduleObject());
    // Close once the test has answered.
    ns::Timer poll = ns::RunLoop::main().addTimer(
        0.5, true,
        [&] {
            if (stage == 1 && test->closeButton()->isEnabled() && !test->messageField()->stringValue().empty()) {
                shown = test->messageField()->stringValue();
                ++stage;
                clickCentre(driver, test->closeButton());
            }
        },
        ns::kModalPanelRunLoopMode | ns::kDefaultRunLoopMode);
    EXPECT_EQ(test->runModal(), 0);
    // The timer repeats and its function refers to this test's local variables, so it is stopped
    // before they go out of scope.
    poll.invalidate();
    EXPECT_EQ(shown, MES_getMessageStringMainThreadMode(uim::settings::kMessageTestPassed));
}

}  // namespace
