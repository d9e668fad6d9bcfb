// The close-select window on the data source's road: at the end of a scan the source has the module
// show it and waits, polling it on the main thread; the user's answer reaches the source either as
// the window's post (then "close" makes the source ask the host to close it) or through the poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/twain/twain.h"
#include "platform/ui/button.h"
#include "platform/ui/matrix.h"
#include "platform/ui/testing/finder.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "twain_source/testing/ds_test_fixture.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/close_select_dialog.h"
#include "ui/module/scantime/endwindows/end_window_names.h"

namespace {

using Module = ZEZ1800_UserInterfaceModuleObject;

void pascal(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof(field));
    field[0] = static_cast<char>(std::strlen(text));
    std::memcpy(field + 1, text, std::strlen(text));
}

// The data source with its controller, the framework's provider and the module showing its main
// window, as after a scan from the main window by a host that may be asked to close the source.
struct Road {
    uim::testing::StartFixture f;
    std::unique_ptr<QLTWAIN_KV582N_180100> ds = std::make_unique<QLTWAIN_KV582N_180100>();
    std::shared_ptr<Module> m;

    Road() {
        ui_surface::setProvider(uim::surfaceProvider());
        ds_test::clearCallbacks();
        ds->createOpenLocks();
        pascal(ds->mQLAppIdentity.Manufacturer, "Adobe Systems, Inc");
        pascal(ds->mQLAppIdentity.ProductName, "Photo Editor");
        ds->myUIController = std::make_unique<UIController_KV582N_180100>();
        cf::Dictionary id;
        id.set(ui_controller::kTWAINID, uim::testing::kDataSourceId);
        ds->myUIController->initWithUISetting(id, ds.get());
        ds->myUIM = ds->myUIController->initUIM(cf::Dictionary());
        m = std::dynamic_pointer_cast<Module>(ds->myUIM);
        EXPECT_TRUE(m);
        ds->myUIController->uiControlMethod(cf::Dictionary::null(), 0);
        ds->myUIController->uiControlMethod(f.settings(f.writeModel({1700})), 5);
        ds->myUIController->uiControlMethod(cf::Dictionary::null(), 1);
        ds->dsAddObserver(1, ds->myUIM.get());
        ds->mCloseQuilloraUI = 2;    // the host left the choice to the user
        ds->mControlMainWindow = 1;  // the scan disabled the main window
        ds->mCurrentState = ds::kStateEnabled;
    }
    ~Road() {
        ds->dsRemoveObserver(50, nullptr);  // every group
        ds->myUIController->uiControlMethod(cf::Dictionary::null(), 2);
        ds->myUIController->uiControlMethod(cf::Dictionary::null(), 3);
        ds->myUIController->releaseUIM();
        ds->myUIM.reset();
        ui_surface::setProvider(nullptr);
    }
    // What the end of the scan does: the window shown, then the wait.
    void showAtTheEndOfTheScan() {
        ds->myUIController->uiControlNotification(cf::Dictionary::null(), 200);
        ds->mShowingSelectWin = 1;
    }
    bool closeRequested() const {
        const auto calls = ds_test::callbacks();
        return std::count(calls.begin(), calls.end(), MSG_CLOSEDSREQ) > 0;
    }
};

void choose(ui::testing::Driver& driver, ZEZ1800_CloseSelectDialog& d, bool close) {
    ui::Matrix* radio = d.radioButtons();
    const ui::Rect row = radio->cellFrameAtRow(close ? 0 : 1, 0);
    driver.advance(1.0);
    driver.click(d.getWindow(), radio->convertPointToView({row.midX(), row.midY()}, nullptr));
    ASSERT_EQ(d.selectedAutoExit(), close ? 1 : 0);
}

void pressOk(ui::testing::Driver& driver, ZEZ1800_CloseSelectDialog& d) {
    driver.advance(1.0);
    driver.click(d.getWindow(), ui::testing::Finder::centre(d.okButton()));
}

TEST(uim_closeselect_e2e, TheAnswerBeforeTheSourcePollsIsPostedAndCloseAsksTheHost) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close" : "stay open");
        ui::testing::Driver driver;
        Road road;
        road.showAtTheEndOfTheScan();
        const auto dialog = road.m->closeSelectDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->getWindow()->isVisible());
        EXPECT_EQ(recordedCalls(road.m->standardMode()).back(), "setEnabledMainWindow:0");
        choose(driver, *dialog, close);
        pressOk(driver, *dialog);
        // The source took the post: the window is closed and released, and the wait has nothing left.
        EXPECT_FALSE(road.m->closeSelectDialog());
        EXPECT_FALSE(dialog->getWindow()->isVisible());
        EXPECT_EQ(road.ds->mShowingSelectWin, 0);
        EXPECT_EQ(road.ds->dsWaitForNextEvent(6), 0);
        driver.runUntilIdle();  // the close request goes out after the current event
        EXPECT_EQ(road.closeRequested(), close);
        EXPECT_EQ(road.ds->mCloseQuilloraUI, close ? 1 : 0);
        EXPECT_EQ(road.m->closeSelectFlag(), close ? 1 : 0) << "kept as the next preselection";
        if (!close) {
            // The main window comes back enabled: the close-select lock's and the source's.
            const auto& calls = recordedCalls(road.m->standardMode());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "setEnabledMainWindow:1"), calls.end());
            EXPECT_EQ(calls.back(), "setEnabledAllControl:1");
            EXPECT_EQ(road.ds->mControlMainWindow, 0);
        }
    }
}

TEST(uim_closeselect_e2e, TheSourcesWaitPollsOnTheMainThreadUntilTheUserAnswers) {
    ui::testing::Driver driver;
    Road road;
    road.showAtTheEndOfTheScan();
    const auto dialog = road.m->closeSelectDialog();
    ASSERT_TRUE(dialog);
    int polls = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&polls, endwin::kCloseSelectMousedownEventPost2, nullptr,
                                                        [&](const ns::Notification&) {
                                                            // The user answers while the source waits: the click lands
                                                            // between two polls.
                                                            if (++polls == 3) pressOk(driver, *dialog);
                                                        });
    int posted = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&posted, endwin::kCloseSelectClickButtonPost, nullptr,
                                                        [&](const ns::Notification&) { ++posted; });
    EXPECT_EQ(road.ds->dsWaitForNextEvent(6), 0);
    ns::NotificationCenter::defaultCenter().removeObserver(&polls);
    ns::NotificationCenter::defaultCenter().removeObserver(&posted);
    EXPECT_EQ(polls, 4) << "the poll after the click reports it";
    EXPECT_EQ(posted, 0) << "once polled, the answer goes only through the poll";
    EXPECT_EQ(road.ds->mShowingSelectWin, 0);
    EXPECT_FALSE(road.m->closeSelectDialog());
    EXPECT_FALSE(dialog->getWindow()->isVisible());
    EXPECT_EQ(recordedCalls(road.m->standardMode()).back(), "setEnabledMainWindow:1");
}

}  // namespace
