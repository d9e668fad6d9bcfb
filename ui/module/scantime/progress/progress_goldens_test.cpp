// Pictures of the progress window's size states in both layouts and of its notices.
#include "ui/module/scantime/progress/testing/progress_fixture.h"

namespace {

using namespace progress_window;
using namespace progress_window::testing;

// Each picture is taken from a window brought to its state through the public calls, so a changed
// picture can come from the layout numbers as well as from the drawing. The class adds one helper,
// scanning, which starts the window anew and feeds it the same scan each time.
class uim_progress_goldens : public ProgressTest {
protected:
    // A scan of two crops half way, with the module's texts and the flags of a platen scan.
    void scanning(int layout, std::initializer_list<std::pair<const char*, cf::Value>> more) {
        start(layout, true, true);
        w->setScanMode(0);
        w->setImageSourceString("Platen", 1);
        w->setColorModeString("Color", 3);
        std::array<bool, 11> flags;
        flags.fill(true);
        w->setScannerDispInfo(flags);
        cf::Dictionary crop;
        crop.set("Resolution", 300);
        crop.set("UnsharpMask", 1);
        crop.set("ReduceDust", 3);
        cf::Dictionary d = info(
            {{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}, {kScanInfo, request({}, {crop, crop})}});
        // Applied last so that a test's keys replace the defaults above as well as add to them.
        for (const auto& [k, v] : more) d.set(k, v);
        w->setInformationDataMainThreadMode(d);
        // The percentage has to follow the dictionary: applying that sets the bar to 0 and the
        // text to "0%", which would wipe out the 45.
        w->setPercentageMainThreadMode(45);
        w->setScanningInfoMainThreadMode(1, 2, 1);
        w->setEstimatedRemainingTimeMainThreadMode(3);
        // Drains the queued work before the caller compares pictures.
        driver.runUntilIdle();
    }
};

TEST_F(uim_progress_goldens, NewerLayoutStates) {
    scanning(1, {{kDetailInfo, false}});
    EXPECT_TRUE(matches(w->window(), "progress_newer_state1"));
    scanning(1, {{kDetailInfo, true}, {kRemainTimeInfo, true}});
    EXPECT_TRUE(matches(w->window(), "progress_newer_state2"));
    click(w->disclosureButton());
    w->setScanningInfoMainThreadMode(1, 2, 1);
    EXPECT_EQ(w->sizeState(), 3);
    EXPECT_TRUE(matches(w->window(), "progress_newer_state3"));
    // DetailInfoSimple leads to state 4 whatever the disclosure button says, since that branch
    // does not look at the button.
    scanning(1, {{kDetailInfo, true}, {kRemainTimeInfo, true}, {kDetailInfoSimple, true}});
    EXPECT_EQ(w->sizeState(), 4);
    EXPECT_TRUE(matches(w->window(), "progress_newer_state4"));
}

TEST_F(uim_progress_goldens, OlderLayoutFolded) {
    scanning(0, {{kDetailInfo, true}, {kRemainTimeInfo, true}});
    EXPECT_EQ(w->sizeState(), 2);
    EXPECT_TRUE(matches(w->window(), "progress_older_state2"));
}

TEST_F(uim_progress_goldens, Notices) {
    // The older layout is needed here: the newer one would show the calibration text inside the
    // progress window and calibrationWindow would be null.
    start(0);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}}));
    w->displayCalibrationProcWindowMainThreadMode(0);
    EXPECT_TRUE(matches(w->calibrationWindow(), "progress_calibration_child"));
    // This object has no progress window; the connect and quiet-time notices stand without one.
    auto notices = ZEZ1800_ProgressWindowObject::make();
    notices->displayScannerConnectWindowMainThreadMode();
    EXPECT_TRUE(matches(notices->connectWindow(), "progress_connect"));
    notices->displaySilentTimeWindowMainThreadModeWithTitle(std::string("SIM-CCD2"), 1);
    EXPECT_TRUE(matches(notices->silentTimeWindow(), "progress_quiet_time"));
}

}  // namespace
