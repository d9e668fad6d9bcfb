// Pictures with the real tables: the Scanner tab of the richest model, the self-test dialog idle,
// testing and failed, the quiet-time dialog and the sound picker's accessory view.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/testing/golden.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/sound_open_dialog.h"
#include "ui/module/settings/testing/scanner_fixture.h"
#include "ui/module/settings/utility_dialog.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;

// Compares the Scanner tab and the dialogs reached from it with stored pictures, using the real
// tables. Every test queues its steps first and then starts a modal session, through open() or
// runScript(); the steps draw, compare and finally close the window, which lets the modal call
// return. Where a test owns its dialog, the pointer is declared empty before the steps, captured
// by reference and filled inside runScript(), so the steps must not touch it before that.
// Simulated device answers and fixed folder names keep the pictures the same from run to run.
std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

class uim_prefs_scanner_goldens : public ScannerTabTest {
protected:
    void SetUp() override {
        ScannerTabTest::SetUp();
        module->setBundle(kRealSource);
    }
    // Draws the window first, so that the comparison sees its current state and not what was last
    // painted.
    bool matches(ui::Window& w, const std::string& name) {
        w.display();
        return ui::testing::matchesGolden(driver.backend(), w, golden(name));
    }
};

// Sets the optional features on top of the richest model, and fixed values for lamp time, sound
// and folders, since what the tab shows depends on them.
TEST_F(uim_prefs_scanner_goldens, TheScannerTabOfTheRichestModel) {
    Model m = richestModel();
    m.energySave = m.quiet = m.calibration = m.alwaysCalibration = true;
    m.quietType = 2;
    prefs->setTempPath(std::string("/tmp"));
    prefs->setLampTime(16);
    prefs->setSound(true);
    prefs->setSoundPath(std::string("/tmp"));
    // Asks the dialog for the tab's index, as the Scanner tab's position depends on the model's
    // generation.
    then([this] { dialog->mTabView->getTabView()->selectTabViewItemAtIndex(dialog->scannerTabIndex()); });
    then([this] {
        EXPECT_TRUE(matches(*dialog->getWindow(), "prefs_scanner_richest"));
        click(dialog->mCancelBtn->getPushBT().get());
    });
    open(m, [this](OpenerInputs& in) { withDoubles(in); });
}

TEST_F(uim_prefs_scanner_goldens, TheSelfTestIdleTestingAndFailed) {
    // The answer the simulated device gives to the test: a status of 1209 with the three numbers
    // 3, 1 and 4, which leads to the failed picture.
    cf::Dictionary failure;
    failure.set("TestStatus", 1209);
    failure.set("Number1", 3);
    failure.set("Number2", 1);
    failure.set("Number3", 4);
    device->testStatus = failure;
    std::shared_ptr<ZEZ1800_ScannerTestDialog> test;
    // The testing state exists only while the device call is running, so its picture is taken from
    // this hook and not from a queued step. The idle picture comes before the click that starts
    // the test, the failed one after it.
    device->duringTest = [&] { EXPECT_TRUE(matches(*test, "scanner_test_testing")); };
    then([&] {
        EXPECT_TRUE(matches(*test, "scanner_test_idle"));
        click(test->startButton());
    });
    then([&] {
        EXPECT_TRUE(matches(*test, "scanner_test_failed"));
        click(test->closeButton());
    });
    runScript([&] {
        cf::Dictionary d;
        d.set("Ver1500Later", true);
        d.set("ScannerName", "SIM-CCD2");
        test = std::make_shared<ZEZ1800_ScannerTestDialog>(std::make_shared<ZEZ1800_UIScannerInfo>(d));
        test->setUIMObject(&ids.module);
        // The close button ends the session with 1, also after a failed test.
        EXPECT_EQ(test->runModal(), 1);
    });
}

TEST_F(uim_prefs_scanner_goldens, TheQuietTimeDialog) {
    cf::Dictionary read;
    // The device reports mode 2 with a quiet time from 22:30 to 6:15, and a function status of 0;
    // the picture shows the dialog filled from this answer.
    for (const auto& [k, v] : std::vector<std::pair<const char*, int>>{{kFuncStatus, 0},
                                                                       {kSilentSetting, 2},
                                                                       {kStartHour, 22},
                                                                       {kStartMinutes, 30},
                                                                       {kEndHour, 6},
                                                                       {kEndMinutes, 15}})
        read.set(k, v);
    device->readAnswer = read;
    std::unique_ptr<ZEZ1800_QLUtilityDialog> quiet;
    then([&] {
        EXPECT_TRUE(matches(*quiet->window(), "quiet_time_dialog"));
        click(quiet->cancelButton());
    });
    runScript([&] {
        quiet = std::make_unique<ZEZ1800_QLUtilityDialog>();
        quiet->setNotificationSender(&ids.module);
        quiet->setDeviceName(std::string("SIM-CCD2"));
        quiet->setHasCautionMessageInSilentSetting(true);
        // Cancel gives 0 here, unlike the self-test dialog, whose close button gives 1.
        EXPECT_EQ(quiet->showUtilityDialog(), 0);
    });
}

// The whole panel over an empty folder, so that the picture holds the accessory view and nothing
// that depends on the machine.
TEST_F(uim_prefs_scanner_goldens, TheSoundPickerWithItsAccessoryView) {
    ql_testing::TempFolder scratch("uim-sound-golden");
    // The picker is pointed at a subfolder whose own name is fixed, whatever the scratch folder
    // around it is called.
    const std::string empty = (std::filesystem::path(scratch.path()) / "Sounds").string();
    std::filesystem::create_directories(empty);
    std::shared_ptr<ZEZ1800_SoundOpenDialog> sound;
    then([&] {
        EXPECT_TRUE(matches(*sound, "sound_picker_accessory"));
        // Cancelled directly on the panel, with no sender; runModal() then answers kCancelButton.
        sound->cancel(nullptr);
    });
    runScript([&] {
        sound = std::make_shared<ZEZ1800_SoundOpenDialog>();
        sound->setDirectory(empty);
        EXPECT_EQ(sound->runModal(), ui::kCancelButton);
    });
}

}  // namespace
