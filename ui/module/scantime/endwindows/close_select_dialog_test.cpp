// The close-select window and, with it, the answer handshake and levels that the scan-result window
// shares: one table for both windows and both poll forms.
#include "ui/module/scantime/endwindows/close_select_dialog.h"

#include <algorithm>
#include <functional>

#include "platform/ui/button.h"
#include "platform/ui/matrix.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/uim_surface.h"
#include "ui/module/scantime/endwindows/scan_result_dialog.h"
#include "ui/module/scantime/endwindows/testing/end_window_fixture.h"

namespace {

using namespace endwin::testing;
namespace names = endwin;

// What the table needs of either window.
struct Subject {
    const char* name;
    std::shared_ptr<ui::WindowDelegate> dialog;
    std::function<void(const std::shared_ptr<ui::Window>&)> show;
    std::function<ui::Window*()> window;
    std::function<ui::View*()> answerButton;
    std::function<void()> close;
    const char* answerPost;
    const char* pollObject;  // the poll with the status as object
    const char* pollInfo;    // the data source's poll, the status under "pCancelSts"
    int aboveParent;
};

// Preselects "close", so the answer this window posts has to carry Exit 1. The lambdas capture the
// dialog by shared_ptr, which keeps it alive as long as the Subject is.
Subject closeSelect(const void* module) {
    auto d = std::make_shared<ZEZ1800_CloseSelectDialog>();
    d->setUIMObject(module);
    d->createDialog(1);
    d->selectAutoExit(1);
    return {"close-select",
            d,
            [d](const std::shared_ptr<ui::Window>& p) { d->showDialog(p); },
            [d] { return static_cast<ui::Window*>(d->getWindow()); },
            [d] { return static_cast<ui::View*>(d->okButton()); },
            [d] { d->closeDialog(); },
            names::kCloseSelectClickButtonPost,
            names::kCloseSelectMousedownEventPost,
            names::kCloseSelectMousedownEventPost2,
            3};
}

// Enables the close button explicitly, because the table clicks it as this window's answer button.
Subject scanResult(const void* module) {
    auto d = std::make_shared<ZEZ1800_ScanResultDialog>();
    d->setUIMObject(module);
    d->createDialog();
    d->setEnableCloseButton(true);
    return {"scan-result",
            d,
            [d](const std::shared_ptr<ui::Window>& p) { d->showDialog(p); },
            [d] { return d->getWindow().get(); },
            [d] { return static_cast<ui::View*>(d->closeButton()); },
            [d] { d->closeDialog(); },
            names::kClickCloseButtonPost,
            names::kScanResultMousedownEventPost,
            names::kScanResultMousedownEventPost2,
            2};
}

// Plays the data source's side of the handshake for both windows. The test bodies click and close,
// and poll() asks for the answer in either form.
class uim_closeselect : public EndWindowTest {
protected:
    // A poll in the given form; the cancel number it leaves.
    std::int32_t poll(const Subject& s, bool asObject) {
        auto status = std::make_shared<ZEZ1800_progressCancelStatus>();
        // 7 is a marker: PollHandshake::poll() writes 0 or 1, so a 7 that comes back means no
        // observer touched the status. The number is read right after the post, which relies on
        // observers running before post() returns.
        status->setCancelNum(7);
        auto& center = ns::NotificationCenter::defaultCenter();
        if (asObject) {
            center.post(s.pollObject, status.get());
        } else {
            // In this form the object slot is taken by the data source, so the status travels as a
            // shared object under "pCancelSts".
            cf::Dictionary info;
            info.set(names::kPCancelSts, cf::Value::object(status));
            center.post(s.pollInfo, &dataSource, info);
        }
        return status->getCancelNum();
    }
    // Their addresses serve as notification objects; the zero values carry no meaning here.
    int module = 0, dataSource = 0;
};

// Runs both sides of PollHandshake::click() for each window and poll form. Before a poll mAttachEv
// is 0 and the click is posted; after one the click is stored in mCancelEv and only later polls
// show it.
TEST_F(uim_closeselect, AndScanResultAnswerByPostUntilPolledThenThroughThePoll) {
    for (const auto make : {closeSelect, scanResult}) {
        for (const bool asObject : {false, true}) {
            {
                // The unpolled case needs a new dialog, because neither poll() nor click() sets
                // mAttachEv back to 0.
                Subject s = make(&module);
                SCOPED_TRACE(std::string(s.name) + (asObject ? ", status as object" : ", status in userInfo"));
                auto parent = parentWindow();
                s.show(parent);
                // Showing the window may post as well, so the record is emptied before the click
                // that is counted.
                posts.clear();
                click(s.answerButton());
                ASSERT_EQ(count(s.answerPost), 1) << "before any poll the click is posted";
                EXPECT_EQ(posts.back().object, &module);
                // The strings are compared by text, not by pointer. Exit is checked for
                // close-select alone, and the default of -1 tells a missing key from 0, which
                // means "stay open".
                if (s.answerPost == std::string(names::kCloseSelectClickButtonPost)) {
                    EXPECT_EQ(posts.back().userInfo.get(names::kExit).intValue(-1), 1);
                }
                // The handshake would return true again here, since mAttachEv is still 0, so the
                // repeat has to be stopped before it leads to a second post.
                click(s.answerButton());
                EXPECT_EQ(count(s.answerPost), 1) << "a second click is swallowed";
                // 0 rather than 7 shows that the window still observes the poll. The posted click
                // returned from click() before mCancelEv was set, so there is nothing to report.
                EXPECT_EQ(poll(s, asObject), 0) << "a poll after the posted answer reports nothing";
            }
            {
                Subject s = make(&module);
                SCOPED_TRACE(std::string(s.name) + " polled" + (asObject ? ", status as object" : ""));
                s.show(parentWindow());
                posts.clear();
                EXPECT_EQ(poll(s, asObject), 0);
                // The other form has to reach the same handshake, so the window observes both
                // names at once.
                EXPECT_EQ(poll(s, !asObject), 0);
                click(s.answerButton());
                EXPECT_EQ(count(s.answerPost), 0) << "once polled the click is never posted";
                // Each poll first writes 0 and then 1 if mCancelEv is set. Reading does not clear
                // mCancelEv, so the next poll reports 1 too.
                EXPECT_EQ(poll(s, asObject), 1);
                EXPECT_EQ(poll(s, asObject), 1) << "and stays reported";
                s.close();
                EXPECT_FALSE(s.window()->isVisible());
                EXPECT_EQ(poll(s, asObject), 7) << "closed: no longer observing";
            }
        }
    }
    // Without a module the dialog is the object of its answer.
    auto d = std::make_shared<ZEZ1800_CloseSelectDialog>();
    d->createDialog(0);
    d->selectAutoExit(0);
    d->showDialog(nullptr);
    posts.clear();
    click(d->okButton());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].object, d.get());
    EXPECT_EQ(posts[0].userInfo.get(names::kExit).intValue(-1), 0);
}

// Follows the window level through show, deactivation and reactivation. With the parent at level
// 4, close-select belongs at 4 + 3 = 7 and scan-result at 4 + 2 = 6.
TEST_F(uim_closeselect, AndScanResultKeepAboveTheMainWindowWhileTheApplicationIsActive) {
    for (const auto make : {closeSelect, scanResult}) {
        Subject s = make(&module);
        SCOPED_TRACE(s.name);
        auto parent = parentWindow(4);
        // A rival at the normal level, used below to check the front order and the key window.
        auto other = parentWindow(0);
        // The count belongs to the application and carries over from earlier shows, so only its
        // growth is compared.
        const int attention = ui::App().attentionRequests();
        s.show(parent);
        EXPECT_EQ(ui::App().attentionRequests(), attention + 1) << "a critical request per show";
        s.show(parent);
        EXPECT_EQ(ui::App().attentionRequests(), attention + 1) << "already visible: nothing";
        ui::Window* w = s.window();
        EXPECT_TRUE(w->isKeyWindow());
        driver.runUntilIdle();
        w->update();
        EXPECT_EQ(w->level(), 4 + s.aboveParent);
        auto& center = ns::NotificationCenter::defaultCenter();
        ui::App().deactivate();
        center.post(names::kAppResignActiveFromMainPost, nullptr);
        EXPECT_EQ(w->level(), 0);
        // The list runs from front to back, so a smaller position is nearer the front. Both
        // windows are at level 0 by now, so the level alone cannot put w ahead.
        const auto order = ui::App().orderedWindows();
        EXPECT_LT(std::find(order.begin(), order.end(), w), std::find(order.begin(), order.end(), other.get()))
            << "brought to the front of its level";
        w->update();
        EXPECT_EQ(w->level(), 0) << "inactive: the normal level";
        // Takes the front and the key state away from w, so that w being key afterwards shows that
        // the return to the active state restored it.
        other->makeKeyAndOrderFront();
        ui::App().activateIgnoringOtherApps(true);
        center.post(names::kAppBecomeActiveFromMainPost, nullptr);
        EXPECT_EQ(w->level(), 4 + s.aboveParent);
        EXPECT_TRUE(w->isKeyWindow());
        s.close();
    }
}

TEST_F(uim_closeselect, TheChoiceAndTheBox) {
    auto d = std::make_shared<ZEZ1800_CloseSelectDialog>();
    d->createDialog(1);
    // Empties the selection to reach the case without a row, which has to read as 0, "stay open".
    d->radioButtons()->setAllowsEmptySelection(true);
    d->radioButtons()->deselectAllCells();
    EXPECT_EQ(d->selectedAutoExit(), 0) << "no row selected";
    struct Row {
        std::int32_t exit, selected;
    } rows[] = {{5, 1}, {1, 1}, {0, 0}, {-1, 1}};
    // 5 and -1 show that a non-zero value of either sign selects "close" and reads back as 1, not
    // as the number passed in.
    for (const Row& r : rows) {
        d->selectAutoExit(r.exit);
        EXPECT_EQ(d->selectedAutoExit(), r.selected) << r.exit;
    }
    d->showDialog(parentWindow());
    EXPECT_FALSE(d->isChecked());
    click(d->checkBox());
    EXPECT_TRUE(d->isChecked());
    // The user's choice of row.
    ui::Matrix* radio = d->radioButtons();
    const ui::Rect row0 = radio->cellFrameAtRow(0, 0);
    driver.advance(1.0);
    // The middle of row 0, the "close" row, is in the matrix's coordinates; converting to a null
    // view gives window coordinates, which the driver is given along with the window.
    driver.click(d->getWindow(), radio->convertPointToView({row0.midX(), row0.midY()}, nullptr));
    EXPECT_EQ(d->selectedAutoExit(), 1);
    d->closeDialog();
}

// The older layout's radio titles alone set the width; the newer one's lines take the caption
// through the formatter, so a stray placeholder stays as written.
TEST_F(uim_closeselect, LayoutWidthsAndExplanationLines) {
    const std::string wide(90, 'W');
    // Has to come before createDialog, because Texts settles its bundle when it is constructed.
    // The long title replaces that of row 1, so row 1 is the cell measured below.
    dsId = registerDataSource("com.pelva.test.endwin-wide", {{"SCANENDDLG_RADIO_NOTCLOSE", wide},
                                                             {"SCANENDDLG_RADIO_CLOSE_TXT", "(%s closes %d%n%@)"}});
    auto older = std::make_shared<ZEZ1800_CloseSelectDialog>();
    older->createDialog(0);
    EXPECT_FALSE(older->closeLine());
    EXPECT_FALSE(older->stayLine());
    ui::Cell* cell = older->radioButtons()->cellAtRow(1, 0);
    const double widest = older->radioButtons()->frame().size.width;
    EXPECT_GE(widest, cell->cellSize().width) << "the widest title fits";
    // Stops the test if the long title does not push the window past its minimum width of 450,
    // since the next check would then measure the minimum instead of the title.
    ASSERT_GT(20 + widest + 10, 450);
    const double W = 20 + widest + 10;
    EXPECT_EQ(older->getWindow()->contentView()->frame().size.width, W);
    // The button is 100 wide and centred on a whole point: a W of 901 gives 400.5, rounded down to
    // 400.
    EXPECT_EQ(older->okButton()->frame().origin.x, std::floor((W - 100) / 2));
    EXPECT_EQ(older->radioButtons()->frame().origin.x, 20);

    auto newer = std::make_shared<ZEZ1800_CloseSelectDialog>();
    newer->createDialog(1);
    ASSERT_TRUE(newer->closeLine() && newer->stayLine());
    // Only %s is filled, with the caption; %d, %n and %@ have no argument and must come through as
    // text.
    EXPECT_EQ(newer->closeLine()->stringValue(), "(Quillora Scan closes %d%n%@)");
    EXPECT_EQ(newer->stayLine()->stringValue(), "(Keep Quillora Scan open for the next scan)");
    const double radioPart = 20 + newer->radioButtons()->frame().size.width + 10;
    EXPECT_EQ(newer->closeLine()->frame().origin.x, radioPart);
    EXPECT_EQ(newer->stayLine()->frame().origin.y, 6);
    // The y axis runs upwards, so the line for row 0 lies above the one for row 1: with a cell 18
    // high it starts at 25, against 6.
    EXPECT_EQ(newer->closeLine()->frame().origin.y, newer->radioButtons()->cellAtRow(0, 0)->cellSize().height + 7);
    const double longest = std::max(newer->closeLine()->frame().size.width, newer->stayLine()->frame().size.width);
    // Rounding down is applied to the whole sum, not to each part. A sum of 430.6 gives a radio
    // view 430 wide inside a window held at 450.
    EXPECT_EQ(newer->radioView()->frame().size.width, std::floor(radioPart + longest + 20));
    EXPECT_EQ(newer->getWindow()->contentView()->frame().size.width,
              std::max(450.0, std::floor(radioPart + longest + 20)));
}

TEST_F(uim_closeselect, Goldens) {
    for (const int layout : {0, 1}) {
        auto d = std::make_shared<ZEZ1800_CloseSelectDialog>();
        d->createDialog(layout);
        // Fixes the selected row, so the picture does not depend on a default selection.
        d->selectAutoExit(1);
        d->showDialog(nullptr);
        EXPECT_TRUE(matches(d->getWindow(), layout ? "close_select_newer" : "close_select_older"));
        d->closeDialog();
    }
}

}  // namespace
