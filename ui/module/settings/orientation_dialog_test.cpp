// The feeder orientation dialog: the pictures of each layout and state, the binding group hidden,
// shown but fixed, the cell the binding code selects, the heading by generation, the codes after
// Cancel, the place on screen, and one close post per button.
#include "ui/module/settings/orientation_dialog.h"

#include "platform/ui/color.h"
#include "ui/controls/display_manager.h"
#include "ui/module/settings/testing/list_fixtures.h"
#include "ui/module/settings/testing/list_opener.h"

namespace {

using namespace namedlist::testing;

// The 1400 flag is a separate argument because captions, headings and tips depend on it apart from
// the layout. The other two come from the number: 1500 sets the 1500 flag but not the 1600 one.
std::shared_ptr<ZEZ1800_UIScannerInfo> generation(int ver, bool ver1400Flag, bool revised = false) {
    cf::Dictionary d;
    d.set("Ver1400Later", ver1400Flag);
    d.set("Ver1500Later", ver >= 1500);
    d.set("Ver1600Later", ver >= 1600);
    d.set("RevisedADFOrientation", revised);
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// Opens real dialogs over a parent window and records each close post, so tests can check both
// what is on view and what was posted.
class uim_orientation : public ListDialogTest {
protected:
    void SetUp() override {
        ListDialogTest::SetUp();
        // No sender is named, because the dialogs do not exist yet; the posts of every dialog a
        // test opens land in the same list.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kOrientationDialogClosePost, nullptr,
            [this](const ns::Notification& n) { closes.push_back(n.object); });
        parent = std::make_shared<ui::Window>(ui::Rect(200, 150, 800, 600), ui::TitledWindowMask);
        parent->orderFront();
    }
    // Takes the steps in the order the dialog needs: info, creation, showing. The fixture holds
    // the info because the dialog keeps only a bare pointer to it.
    std::unique_ptr<ZEZ1800_OrientationDialog> open(int ver, bool flag1400, bool revised, std::int32_t direction,
                                                    std::int32_t binding, bool shown, bool changeable) {
        info = generation(ver, flag1400, revised);
        auto d = std::make_unique<ZEZ1800_OrientationDialog>(direction, binding, shown, changeable);
        d->setScannerInfo(info.get());
        d->createOrientationDialog();
        d->showOrientationDialog(parent.get());
        return d;
    }
    // The names of the pictures on view, in the order long-top, short-top, long-left, short-left.
    static std::vector<std::string> visibleBindings(const ZEZ1800_OrientationDialog& d) {
        // Two names are expected, as the pair for the other direction is hidden. Long comes before
        // short in either case, so expected lists can be written in that order.
        std::vector<std::string> out;
        for (const auto* p : {&d.topLongImage(), &d.topShortImage(), &d.leftLongImage(), &d.leftShortImage()})
            if (!p->view->isHidden()) out.push_back(p->name);
        return out;
    }

    std::shared_ptr<ui::Window> parent;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::vector<const void*> closes;
};

TEST_F(uim_orientation, EachLayoutShowsItsPictures) {
    // The revised flag matters only for direction left in the 1400 and 1500 layouts; the 1600 rows
    // expect "_R" pictures without it. A fixed binding adds "_G" from 1500 on, while 1400 keeps
    // the plain names.
    struct Row {
        int ver;
        bool shown, changeable, revised;
        std::int32_t direction;
        std::vector<std::string> bindings;
        std::string rowPicture;  // beside the top row
    } rows[] = {
        {1400, true, true, false, 0, {"AdfBindLong.tif", "AdfBindShort.tif"}, "AdfFromTop.tif"},
        {1400, true, true, false, 1, {"AdfBindShort.tif", "AdfBindLong.tif"}, "AdfFromTop.tif"},
        {1400, true, true, true, 1, {"FEEDER_UL_R.tif", "FEEDER_LR_R.tif"}, "AdfFromTop.tif"},
        {1400, true, false, true, 1, {"FEEDER_UL_R.tif", "FEEDER_LR_R.tif"}, "AdfFromTop.tif"},
        {1500, true, true, false, 0, {"FEEDER_LR.tiff", "FEEDER_UL.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1500, true, true, false, 1, {"FEEDER_UL.tiff", "FEEDER_LR.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1500, true, true, true, 1, {"FEEDER_UL_R.tiff", "FEEDER_LR_R.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1500, true, false, true, 1, {"FEEDER_UL_R_G.tiff", "FEEDER_LR_R_G.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1500, true, false, false, 0, {"FEEDER_LR_G.tiff", "FEEDER_UL_G.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1600, true, true, false, 1, {"FEEDER_UL_R.tiff", "FEEDER_LR_R.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1600, true, false, true, 0, {"FEEDER_LR_G.tiff", "FEEDER_UL_G.tiff"}, "FEEDER_L_UPPER.tiff"},
        {1600, true, false, false, 1, {"FEEDER_UL_R_G.tiff", "FEEDER_LR_R_G.tiff"}, "FEEDER_L_UPPER.tiff"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.ver) + (r.changeable ? " changeable" : " fixed") + (r.revised ? " revised" : "") +
                     (r.direction ? " left" : " top"));
        auto d = open(r.ver, true, r.revised, r.direction, 0, r.shown, r.changeable);
        EXPECT_EQ(visibleBindings(*d), r.bindings);
        EXPECT_EQ(d->topTitleImage().name, r.rowPicture);
        // The image is checked besides the name, because the name is recorded even when no image
        // was found.
        EXPECT_TRUE(d->topTitleImage().view->image()) << "every picture is in the framework's bundle";
        // One picture from each direction's pair, so one of the two is hidden; hidden pictures
        // must be loaded too, ready for a change of direction.
        for (const auto* p : {&d->topLongImage(), &d->leftShortImage()}) EXPECT_TRUE(p->view->image()) << p->name;
        if (r.ver == 1400) {
            EXPECT_EQ(d->directionImage().name, r.direction ? "AdfOperationLeft.tif" : "AdfOperationTop.tif");
        } else {
            // Only the 1400 layout makes the large picture, so elsewhere there is no view at all.
            EXPECT_FALSE(d->directionImage().view);
        }
    }
}

TEST_F(uim_orientation, SwitchingTheOrientationSwapsThePictures) {
    auto d = open(1400, true, false, 0, 0, true, true);
    d->directionRadio()->selectCellAtRow(1, 0);
    // The handler is called by hand after the cell is selected in code, and it must read the new
    // row from the group.
    d->directionRadioClick();
    EXPECT_EQ(d->getDirection(), 1);
    // Long edge first: without the revised set, direction left shows the same two pictures as top,
    // exchanged.
    EXPECT_EQ(visibleBindings(*d), std::vector<std::string>({"AdfBindShort.tif", "AdfBindLong.tif"}));
    EXPECT_EQ(d->directionImage().name, "AdfOperationLeft.tif");
}

TEST_F(uim_orientation, AHiddenBindingGroupShrinksTheWindow) {
    auto d = open(1500, true, false, 0, 1, false, false);
    // 370 less the drop of 150; the direction view moves down by the same amount, from 205 to 55.
    EXPECT_EQ(d->getWindow()->contentView()->frame().size.height, 220);
    EXPECT_EQ(d->directionView()->frame().origin.y, 55);
    EXPECT_TRUE(d->bindView()->isHidden());
    // Hiding the group must not reset the code that was passed in.
    EXPECT_EQ(d->getBinding(), 1);
    // A second dialog with the group shown keeps the full height, which proves that the shrink
    // comes from the hidden group and not from the layout.
    auto shown = open(1500, true, false, 0, 1, true, true);
    EXPECT_EQ(shown->getWindow()->contentView()->frame().size.height, 370);
}

// Covers the two ways of greying: 1500 swaps the pictures and leaves their views enabled, 1400
// keeps the pictures and disables the views. The radio group is disabled in both.
TEST_F(uim_orientation, AFixedBindingIsGreyAndDisabled) {
    auto grey = open(1500, true, false, 0, 0, true, false);
    EXPECT_FALSE(grey->bindingRadio()->isEnabled());
    // Disabling the group alone is not enough; this is the second cell of the one-row group,
    // reached by the loop over all cells.
    EXPECT_FALSE(grey->bindingRadio()->cellAtRow(0, 1)->isEnabled()) << "its cells draw greyed";
    EXPECT_EQ(grey->bindTitle()->textColor(), ui::Color::disabledControlTextColor());
    EXPECT_TRUE(grey->topLongImage().view->isEnabled()) << "grey pictures instead of a veil";
    auto dim = open(1400, true, false, 0, 0, true, false);
    EXPECT_FALSE(dim->bindingRadio()->isEnabled());
    EXPECT_FALSE(dim->topLongImage().view->isEnabled());
    EXPECT_EQ(dim->topLongImage().name, "AdfBindLong.tif");
    // The control case: with a changeable binding the group has to stay enabled.
    auto free = open(1500, true, false, 0, 0, true, true);
    EXPECT_TRUE(free->bindingRadio()->isEnabled());
}

TEST_F(uim_orientation, TheBindingCodeSelectsARowOrAColumn) {
    // Binding code 1 is column 1 of row 0 in the side-by-side layouts and row 1 of column 0 in the
    // stacked one.
    struct Row {
        int ver;
        int row, column;
    } rows[] = {{1400, 0, 1}, {1500, 0, 1}, {1600, 1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ver);
        auto d = open(r.ver, true, false, 0, 1, true, true);
        EXPECT_EQ(d->bindingRadio()->selectedRow(), r.row);
        EXPECT_EQ(d->bindingRadio()->selectedColumn(), r.column);
        // Cell (0, 0) is the long edge in both shapes, so the handler must bring the code from 1
        // back to 0 whether it reads a column or a row.
        d->bindingRadio()->selectCellAtRow(0, 0);
        d->bindingRadioClick();
        EXPECT_EQ(d->getBinding(), 0);
    }
}

TEST_F(uim_orientation, TitlesFollowTheGeneration) {
    // Caption and heading are listed apart because they follow different rules. The 1500 row
    // without the flag has the newer caption with the older heading, and the 1600 row has the
    // newer text for both.
    struct Row {
        int ver;
        bool flag1400;
        const char *caption, *heading;
    } rows[] = {
        {1400, false, "ADFDLG_CAPTION", "ADFDLG_TXT"},
        {1400, true, "ADFDLG_CAPTION_1400", "ADFDLG_TXT_1400"},
        {1500, false, "ADFDLG_CAPTION_1400", "ADFDLG_TXT"},
        {1600, false, "ADFDLG_CAPTION_1400", "ADFDLG_TXT_1400"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.ver) + (r.flag1400 ? " flag" : ""));
        auto d = open(r.ver, r.flag1400, false, 0, 0, true, true);
        EXPECT_EQ(d->getWindow()->title(), text(r.caption));
        EXPECT_EQ(d->directionTitle()->stringValue(), text(r.heading));
        // The tip depends on the flag only, so the 1600 row still expects the older one although
        // its caption and heading are the newer ones.
        EXPECT_EQ(d->directionRadio()->toolTipForCell(d->directionRadio()->cellAtRow(0, 0)),
                  text(r.flag1400 ? "TT_ADFDLG_RADIO_TOP_1400" : "TT_ADFDLG_RADIO_TOP", "ToolTips"));
    }
}

TEST_F(uim_orientation, CancelKeepsTheChangedCodesAndEachButtonPostsOnce) {
    auto d = open(1600, true, false, 0, 0, true, true);
    click(d->directionRadio());  // lands between the rows' centres: select explicitly
    d->directionRadio()->selectCellAtRow(1, 0);
    d->directionRadioClick();
    // Leaves only posts made from here on, so that the counts below belong to the two buttons.
    closes.clear();
    click(d->cancelButton());
    ASSERT_EQ(closes.size(), 1u);
    // The post must carry the dialog itself, as an observer may be listening to several.
    EXPECT_EQ(closes[0], d.get());
    EXPECT_FALSE(d->isOkClose());
    // Cancel clears the OK mark but keeps the direction chosen before it.
    EXPECT_EQ(d->getDirection(), 1);
    // Cancel only posted and the window is still open, so OK can be clicked next; it adds a second
    // post and sets the mark.
    click(d->okButton());
    EXPECT_EQ(closes.size(), 2u);
    EXPECT_TRUE(d->isOkClose());
    d->closeOrientationDialog();
    EXPECT_FALSE(d->getWindow()->isVisible());
    // A click on the parent after the close must add no further post.
    click(parent->contentView());
    EXPECT_EQ(closes.size(), 2u);
}

TEST_F(uim_orientation, TheDialogIsCentredOnItsParentAndOnScreen) {
    auto d = open(1500, true, false, 0, 0, true, true);
    const ui::Rect f = d->getWindow()->frame();
    const ui::Rect p = parent->frame();
    const ui::Rect visible = CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
    // Worked out with the same adjustment as the dialog uses, so the comparison does not depend on
    // the size of the display; the checks after it test the visible limits directly.
    const ui::Rect expected = CUIM_DisplayManagerC1400().getAdjustmentWindowFrame(
        f.size, ui::Rect(p.origin.x + (p.size.width - f.size.width) / 2,
                         p.origin.y + (p.size.height - f.size.height) / 2, f.size.width, f.size.height));
    EXPECT_EQ(f, expected);
    EXPECT_GE(f.origin.x, visible.origin.x);
    EXPECT_LE(f.origin.y + f.size.height, visible.origin.y + visible.size.height);
    // Written as a number because the constant is private to the dialog's source file.
    EXPECT_EQ(d->getWindow()->level(), 11);
    EXPECT_TRUE(d->getWindow()->isVisible());
    // Far off screen, it is moved back.
    parent->setFrame(ui::Rect(5000, 5000, 800, 600), false);
    // Centring alone would put a window 400 wide at x 5000 + (800 - 400) / 2 = 5200; the
    // adjustment has to bring its right edge back within the visible frame.
    auto moved = open(1500, true, false, 0, 0, true, true);
    EXPECT_LE(moved->getWindow()->frame().origin.x + moved->getWindow()->frame().size.width,
              visible.origin.x + visible.size.width);
}

// Goes through openOrientation from start to end: the callback changes the direction and presses a
// button while the dialog is open, and the result is read after the call returns.
TEST_F(uim_orientation, TheOpenerReadsTheCodesAfterItsLoop) {
    struct Row {
        bool ok;
    } rows[] = {{true}, {false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ok ? "OK" : "Cancel");
        info = generation(1600, true);
        const OrientationResult got =
            openOrientation(driver, info.get(), 0, 0, true, true, parent.get(),
                            [&r](ui::testing::Driver& d, ZEZ1800_OrientationDialog& o) {
                                // The direction is changed before either button, so both runs must
                                // return 1 and differ only in the OK mark.
                                o.directionRadio()->selectCellAtRow(1, 0);
                                o.directionRadioClick();
                                d.clock().advance(ns::toDuration(1.0));
                                ui::View* button = r.ok ? static_cast<ui::View*>(o.okButton()) : o.cancelButton();
                                d.click(o.getWindow(), ui::testing::Finder::centre(button));
                                // Queued after the close: dropped.
                                d.clock().advance(ns::toDuration(1.0));
                                // In the Cancel run this late OK would turn the answer to accepted
                                // if it still reached the dialog, so the check of got.ok covers it
                                // too.
                                d.click(o.getWindow(), ui::testing::Finder::centre(o.okButton()));
                            });
        EXPECT_EQ(got.ok, r.ok);
        EXPECT_EQ(got.direction, 1) << "the changed code, after Cancel too";
        EXPECT_EQ(got.binding, 0);
        // One close for two clicks: the second click was not counted.
        EXPECT_EQ(got.closes, 1);
    }
}

}  // namespace
