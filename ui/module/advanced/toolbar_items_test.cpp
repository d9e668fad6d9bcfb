// The advanced tab's toolbar buttons in both layouts and its preview area: what the shared toolbar
// receives, the order of the toolbar view, the pictures by generation, the text buttons' widths,
// the zoom tool's two behaviours, the wiring, and the goldens of the toolbar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/view_down_gate.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;

// Builds the tab, its scanner info, the toolbar and the toolbar view in the order production code
// needs them, so that a test can start from a filled toolbar. The generation string and the extra
// scanner entries decide which layout the tab produces; the tests then compare the toolbar's own
// set of buttons with the subviews of the view.
struct ToolbarRig {
    std::shared_ptr<ZEZ1800_Toolbar> toolbar;
    std::shared_ptr<ZEZ1800_UI_ToolbarView> view = std::make_shared<ZEZ1800_UI_ToolbarView>();
    AdvTab tab;
    ToolbarRig(const std::string& generation, std::initializer_list<cf::Dictionary::Entry> extra = {})
        : tab(generation, false) {
        // The scanner info has to be in the mode before the next line, because the toolbar is made
        // from what the mode returns; the view in turn is attached before createToolBarItem, which
        // puts the buttons into it.
        tab.mode->setScannerInfo(uim::modes::testing::scannerOf(generation, extra));
        toolbar = std::make_shared<ZEZ1800_Toolbar>(tab.mode->getScannerInfo());
        view->setToolViewRect(5, 737, 455, 60);
        toolbar->setToolbarView(view);
        tab.mode->createToolBarItem(toolbar);
    }
    // Refers to the live subview list, so an index is a button's place in the order in which the
    // view holds them.
    const std::vector<std::shared_ptr<ui::View>>& items() const { return view->getToolView()->subviews(); }
};

// The sixteen picture buttons that both layouts are checked for, without the two thumbnail buttons
// and the text buttons. The vector holds copies of the shared pointers, which adds one owner to
// each button for as long as the vector lives. An entry is null where the layout has no such
// button.
std::vector<std::shared_ptr<ZEZ1800_UI_ToolButton>> toolButtons(const ZEZ1800_Toolbar::AdvancedSet& s) {
    return {s.showAllCrop,
            s.clearPrev,
            s.crop,
            s.hand,
            s.zoom,
            s.mirror,
            s.left,
            s.right,
            s.checkOnAllFrame,
            s.checkOffAllFrame,
            s.info,
            s.help,
            s.autoCrop,
            s.deleteCrop,
            s.selectAllCrop,
            s.selectAllFrame};
}

TEST(adv_toolbar, TheNewerLayoutWithoutPlatenThumbnailsStartsWithTheFilmThumbnail) {
    for (const bool platenThumbnail : {false, true}) {
        SCOPED_TRACE(platenThumbnail);
        // The extra entry is the single difference between the two runs, so a change in the count
        // or the order of the items comes from it alone.
        ToolbarRig rig("1500", {{"PlatenThumbnail", platenThumbnail}});
        const auto set = rig.toolbar->advancedSet();
        ASSERT_TRUE(set.filmThumbnail);
        EXPECT_EQ(set.platenThumbnail != nullptr, platenThumbnail);
        // Sixteen tool buttons and the film thumbnail make 17; the platen thumbnail, when present,
        // makes 18 and moves the film thumbnail from place 0 to place 1.
        ASSERT_EQ(rig.items().size(), platenThumbnail ? 18u : 17u);
        EXPECT_EQ(rig.items()[platenThumbnail ? 1 : 0], set.filmThumbnail->getToolBT());
        if (platenThumbnail) {
            EXPECT_EQ(rig.items()[0], set.platenThumbnail->getToolBT());
            EXPECT_FALSE(set.platenThumbnail->isThumbnailMode());
        }
        EXPECT_TRUE(set.filmThumbnail->isThumbnailMode());
        ASSERT_TRUE(set.selectAllFrame);
        // The button exists and is counted among the items although it is hidden at first.
        EXPECT_TRUE(set.selectAllFrame->isHidden());
        // No text buttons in this layout; every tool button is 40 points with three pictures.
        EXPECT_FALSE(set.selectAllCropPush || set.selectAllFramePush || set.multiCropPush);
        // The loop variable is a reference on purpose: a copy would be one more owner and raise
        // the count checked below from 3 to 4.
        for (const auto& b : toolButtons(set)) {
            ASSERT_TRUE(b);
            EXPECT_EQ(b->getToolBTRect(), ui::Rect(0, 0, 40, 40));
            EXPECT_TRUE(b->getToolBT()->getDisableImage());
            // Only the toolbar keeps the button, beside this test's two copies.
            EXPECT_EQ(b.use_count(), 3);
        }
        // The basic set stays empty.
        EXPECT_FALSE(rig.toolbar->basicSet().filmThumbnail);
    }
}

// Both generations give the same 18 items: the film thumbnail, fourteen picture buttons of 25
// points and three text buttons. The picture for the disabled state is what tells 1400 from 1300.
TEST(adv_toolbar, OlderLayoutsGetDisabledPicturesFromGeneration1400Only) {
    for (const auto& [generation, disabled] :
         std::vector<std::pair<std::string, bool>>{{"1300", false}, {"1400", true}}) {
        SCOPED_TRACE(generation);
        ToolbarRig rig(generation);
        const auto set = rig.toolbar->advancedSet();
        ASSERT_EQ(rig.items().size(), 18u);
        EXPECT_EQ(rig.items()[0], set.filmThumbnail->getToolBT());
        EXPECT_FALSE(set.platenThumbnail);
        for (const auto& b : toolButtons(set)) {
            // In this layout both names are null in the set, and the comparison picks out those
            // empty entries before the checks that would dereference them.
            if (b == set.selectAllCrop || b == set.selectAllFrame) {
                EXPECT_FALSE(b);  // the text buttons stand for them
                continue;
            }
            ASSERT_TRUE(b);
            EXPECT_EQ(b->getToolBTRect(), ui::Rect(0, 0, 25, 25));
            EXPECT_TRUE(b->getToolBT()->getExitImage());
            // The exit picture above is expected in both generations, while this one depends on
            // the row: absent for 1300, present for 1400.
            EXPECT_EQ(b->getToolBT()->getDisableImage() != nullptr, disabled);
        }
        EXPECT_TRUE(set.filmThumbnail->isThumbnailMode());
        ASSERT_TRUE(set.selectAllCropPush && set.selectAllFramePush && set.multiCropPush);
        EXPECT_TRUE(set.selectAllFramePush->isHidden());
        EXPECT_FALSE(set.multiCropPush->isOnState());
        // Place 17 is the last of the 18, so the multi-crop button closes the row.
        EXPECT_EQ(rig.items()[17], set.multiCropPush->getPushBT());
    }
}

// The width has a step in it: a title narrower than 130 gives 130, and from 130 on the width is
// the title plus 10. The rows 129 and 130 stand on both sides of the step and give 130 and 140;
// taking the larger of 130 and title plus 10 would give 139 for the first of them.
TEST(adv_toolbar, TextButtonsAreAtLeast130WideAndTenMoreThanALongerTitle) {
    for (const auto& [title, width] :
         std::vector<std::pair<double, double>>{{100, 130}, {150, 160}, {129, 130}, {130, 140}}) {
        SCOPED_TRACE(title);
        // The override wraps the shared metrics for texts it has no width for. The deleter does
        // nothing because the shared object is not owned here and must outlive the wrapper.
        auto metrics = std::make_shared<ui::OverrideMetrics>(
            std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
        ui::TextMetrics::setShared(metrics);
        // The cell's padding around its text, measured with an empty text.
        ZEZ1800_UI_Tool_AllCropPushButton probe;
        // The probe is a throwaway button with the same title, used to learn how much the cell
        // adds to its text.
        probe.setPushBTTitle("Select All Crops");
        metrics->setWidth("Select All Crops", ui::Font::systemFontOfSize(11), 0);
        const double padding = probe.getPushBT()->cell()->cellSize().width;
        // The widths in the table are those of the whole cell, so the padding is taken off the
        // text first: for 150 the text measures 150 less the padding, and the cell comes out at
        // 150 again.
        metrics->setWidth("Select All Crops", ui::Font::systemFontOfSize(11), title - padding);
        // The rig has to be built while the override is in place, since the buttons are sized as
        // the toolbar is filled. The next line takes the override away before the checks, so later
        // tests do not measure with it.
        ToolbarRig rig("1400");
        ui::TextMetrics::setShared(nullptr);
        const auto set = rig.toolbar->advancedSet();
        // The place and the height stay the same in the four rows; the width is the one value that
        // follows the title.
        EXPECT_EQ(set.selectAllCropPush->getPushBTRect(), ui::Rect(60, -2, width, 25));
    }
}

// Sends a real click through the driver instead of posting the notification, because the pressed
// state comes from the button's own handling of the mouse, which a post would bypass.
TEST(adv_toolbar, TheZoomToolStaysPressedOnlyInTheNewerLayout) {
    for (const auto& [generation, pressed] :
         std::vector<std::pair<std::string, bool>>{{"1400", false}, {"1500", true}}) {
        SCOPED_TRACE(generation);
        ToolbarRig rig(generation);
        const auto zoom = rig.toolbar->advancedSet().zoom;
        ui::testing::Driver driver;
        auto window = std::make_shared<ui::Window>(ui::Rect(100, 100, 100, 100), ui::TitledWindowMask);
        // The button gets a small window of its own to be clicked in. At 10, 10 both the 25 point
        // button and the 40 point button fit inside the 100 by 100 content.
        window->contentView()->addSubview(zoom->getToolBT());
        zoom->getToolBT()->setFrameOrigin({10, 10});
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
        driver.advance(1.0);
        driver.click(window.get(), ui::testing::Finder::centre(zoom->getToolBT().get()));
        driver.runUntilIdle();
        // Read after the click is over, so it tells whether the button holds its state after the
        // release and not merely while it is down.
        EXPECT_EQ(zoom->isOnState(), pressed);
        // Whatever the button does with its state, one click must reach the zoom handler once and
        // end text entry once in either layout.
        EXPECT_EQ(countCalls(recordedCalls(rig.tab.mode), "toolZoomButtonClick"), 1);
        EXPECT_EQ(countCalls(recordedCalls(rig.tab.mode), "enterTextFByOtherControls"), 1);
    }
}

// The calls of the named handlers only, in order (the handlers call on into the tab).
std::vector<std::string> handlersIn(const std::vector<std::string>& calls, const std::vector<std::string>& names) {
    // Repeats are kept, so comparing the result with a list of names checks the order and the
    // number of calls together: a handler that runs twice makes the list one longer and the
    // comparison fails.
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (std::find(names.begin(), names.end(), c) != names.end()) out.push_back(c);
    return out;
}

// Posts the buttons' notifications directly, with the button's view as the sender, and expects one
// handler for each in the order of the posts. The zoom button is missing from the rows because its
// wiring is covered by the click test above.
TEST(adv_toolbar, EachButtonIsWiredToItsHandlerAndTheThumbnailsAreToldApartByObject) {
    ToolbarRig rig("1500", {{"PlatenThumbnail", true}});
    const auto set = rig.toolbar->advancedSet();
    auto& calls = recordedCalls(rig.tab.mode);
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Building the toolbar may already have recorded calls. The record is held by reference, so
    // clearing it here empties the mode's own list.
    calls.clear();
    // Both thumbnail buttons post the same name, and the sender alone decides between the platen
    // and the film handler.
    centre.post("ToolThumbnailButtonPost", set.platenThumbnail->getToolBT().get());
    centre.post("ToolThumbnailButtonPost", set.filmThumbnail->getToolBT().get());
    const std::vector<std::pair<std::shared_ptr<ZEZ1800_UI_ToolButton>, std::string>> rows = {
        {set.showAllCrop, "ToolShowAllCropButtonPost"},
        {set.clearPrev, "ToolClearPrevButtonPost"},
        {set.crop, "ToolCropButtonPost"},
        {set.hand, "ToolHandButtonPost"},
        {set.mirror, "ToolMirrorButtonPost"},
        {set.left, "ToolLeftRotateButtonPost"},
        {set.right, "ToolRightRotateButtonPost"},
        {set.checkOnAllFrame, "ToolAllCheckButtonPost"},
        {set.checkOffAllFrame, "ToolAllCheckResetButtonPost"},
        {set.info, "ToolScanInfoButtonPost"},
        {set.help, "ToolHelpButtonPost"},
        {set.autoCrop, "ToolAutoCropButtonPost"},
        {set.deleteCrop, "ToolDeleteCropButtonPost"},
        {set.selectAllCrop, "ToolSelectAllCropButtonPost"},
        {set.selectAllFrame, "ToolSelectAllFrameButtonPost"}};
    for (const auto& [button, name] : rows) centre.post(name, button->getToolBT().get());
    // Another sender's post reaches nothing.
    centre.post("ToolHelpButtonPost", nullptr);
    centre.post(zez1800::kToolButtonDown, set.help->getToolBT().get());
    {
        // The list serves as the filter and as the expected result. It has 18 names: two
        // thumbnails, fifteen rows and the end of text entry from the button-down post. The help
        // handler stands in it once, so an answer to the post without a sender would show up as an
        // extra entry.
        const std::vector<std::string> handlers{"toolPlatenThumbnailButtonClick",
                                                "toolFilmThumbnailButtonClick",
                                                "toolShowAllCropButtonClick",
                                                "toolClearPrevButtonClick",
                                                "toolCropButtonClick",
                                                "toolHandButtonClick",
                                                "toolMirrorButtonClick",
                                                "toolLeftRotateButtonClick",
                                                "toolRightRotateButtonClick",
                                                "toolAllCheckButtonClick",
                                                "toolAllCheckResetButtonClick",
                                                "toolScanInfoButtonClick",
                                                "toolHelpButtonClick",
                                                "toolAutoCropButtonClick",
                                                "toolDeleteCropButtonClick",
                                                "toolSelectAllCropButtonClick",
                                                "toolSelectAllFrameButtonClick",
                                                "enterTextFByOtherControls"};
        EXPECT_EQ(handlersIn(calls, handlers), handlers);
    }
}

TEST(adv_toolbar, TheOlderTextButtonsAreWiredWithButtonDown) {
    ToolbarRig rig("1400");
    const auto set = rig.toolbar->advancedSet();
    auto& calls = recordedCalls(rig.tab.mode);
    calls.clear();
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.post("ToolSelectAllCropButtonPost", set.selectAllCropPush->getPushBT().get());
    centre.post("ToolSelectAllFrameButtonPost", set.selectAllFramePush->getPushBT().get());
    centre.post("ToolMultiCropButtonPost", set.multiCropPush->getPushBT().get());
    // Two button-down names are posted from the same button, but enterTextFByOtherControls is
    // expected once. A text button that answered to both names would fail the comparison.
    centre.post("BUTTON_DOWN", set.multiCropPush->getPushBT().get());
    centre.post("TOOLBUTTON_DOWN", set.multiCropPush->getPushBT().get());
    {
        const std::vector<std::string> handlers{"toolSelectAllCropButtonClick", "toolSelectAllFrameButtonClick",
                                                "toolMultiCropButtonClick", "enterTextFByOtherControls"};
        EXPECT_EQ(handlersIn(calls, handlers), handlers);
    }
}

TEST(adv_toolbar, ThePreviewAreaHoldsThePreviewAndTheHiddenThumbnailButtons) {
    // The expected frames of the back and next buttons for a generation: the places are the same
    // in both rows, while the size grows from 19 to 23 points.
    struct Row {
        std::string generation;
        ui::Rect back, next;
        bool disabledPicture;
    };
    for (const Row& row : std::vector<Row>{{"1400", {10, 10, 19, 19}, {35, 10, 19, 19}, false},
                                           {"1500", {10, 10, 23, 23}, {35, 10, 23, 23}, true}}) {
        SCOPED_TRACE(row.generation);
        AdvTab t(row.generation);
        auto frame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        frame->setFrameViewRect(10, 10, 450, 720);
        // The preview and the thumbnail buttons are made and put into the frame by this call; the
        // rest of the test looks at what it left in the mode and in the frame.
        t.mode->createPreviewAreaItem(frame);
        const auto& preview = t.mode->getPreviewView();
        ASSERT_TRUE(preview);
        // These are starting sizes that do not follow the 450 by 720 frame set above.
        EXPECT_EQ(preview->getScrollViewRect(), ui::Rect(0, 0, 100, 100));
        EXPECT_EQ(preview->getTitleRect(), ui::Rect(0, 0, 280, 340));
        // The getter's type does not offer the calls made below, so the cast also proves that this
        // tab made its own kind of button.
        const auto* thumbs = dynamic_cast<ZEZ1800_UI_Adv_NextThumbnailButton*>(t.mode->getNextThumbnailBtn().get());
        ASSERT_TRUE(thumbs);
        EXPECT_EQ(thumbs->getBackBTRect(), row.back);
        EXPECT_EQ(thumbs->getNextBTRect(), row.next);
        EXPECT_TRUE(thumbs->getNextBT()->isHidden());
        EXPECT_TRUE(thumbs->getBackBT()->isHidden());
        const auto& views = frame->getFrameView()->subviews();
        ASSERT_EQ(views.size(), 4u);
        EXPECT_EQ(views[0], preview->getShadowView());
        EXPECT_EQ(views[1], preview->getScrollView());
        // The next button is added before the back button, although the back button stands to its
        // left, at x 10 against 35.
        EXPECT_EQ(views[2], thumbs->getNextBT());
        EXPECT_EQ(views[3], thumbs->getBackBT());
        // The preview's image view and the two buttons reach their handlers.
        auto& calls = recordedCalls(t.mode);
        calls.clear();
        auto& centre = ns::NotificationCenter::defaultCenter();
        const void* image = preview->getImageView().get();
        // The fourth name, kViewDown, has no handler of its own and is expected to end text entry;
        // the BUTTON_DOWN post from the back button does the same, which is why that name stands
        // twice in the expected list.
        for (const char* name : {uim::kDeleteKeyDownOnPreviewPost, uim::kMouseEventOnPreviewPost,
                                 uim::kMouseExitedOnPreviewPost, uim::kViewDown})
            centre.post(name, image);
        centre.post("AdvNextThumbnailPost", thumbs->getNextBT().get());
        centre.post("AdvBackThumbnailPost", thumbs->getBackBT().get());
        centre.post("BUTTON_DOWN", thumbs->getBackBT().get());
        {
            const std::vector<std::string> handlers{
                "deleteKeyDownOnPreview",    "mouseEventOnPreview", "mouseExitedOnPreview",
                "enterTextFByOtherControls", "nextThumbnail",       "backThumbnail",
                "enterTextFByOtherControls"};
            EXPECT_EQ(handlersIn(calls, handlers), handlers);
        }
        // The module hides the tab's preview while another tab shows.
        t.mode->setPreviewViewHidden(true);
        EXPECT_TRUE(preview->isHidden());
    }
}

// The toolbar of each layout as the advanced tab shows it on the platen with a preview.
TEST(adv_toolbar, ToolbarGoldens) {
    for (const std::string generation : {"1400", "1500"}) {
        SCOPED_TRACE(generation);
        ui::testing::Driver driver;
        ToolbarRig rig(generation);
        auto window = std::make_shared<ui::Window>(ui::Rect(100, 100, 700, 60), ui::BorderlessWindowMask);
        window->contentView()->addSubview(rig.view->getToolView());
        // Replaces the rig's 455 wide rectangle at 5, 737 with one that fills the 700 by 60 window
        // from its origin, so the picture shows the toolbar and nothing around it.
        rig.view->setToolViewRect(0, 0, 700, 60);
        // The mode, the hidden buttons and the enabled buttons are set before the window is shown,
        // so the dump and the picture both see the finished state.
        rig.toolbar->setUIMode(1);
        rig.toolbar->setHiddenToolbar(0, 1);
        rig.toolbar->setEnabledToolbar_scanMode(0, true, true, 1, false, false, 3);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
        const std::string base = std::string(QL_TEST_DIR) + "/testdata/";
        // The dump compares the tree of views and the picture compares the pixels. A moved or
        // hidden button shows in the first, a changed drawing in the second.
        EXPECT_TRUE(ui::testing::matchesGoldenDump(rig.view->getToolView().get(),
                                                   base + "dumps/adv_toolbar_" + generation + ".json"));
        // Pending drawing has to be done before the window's pixels are compared; the dump above
        // reads the views and does not depend on it.
        window->displayIfNeeded();
        EXPECT_TRUE(
            ui::testing::matchesGolden(driver.backend(), *window, base + "goldens/adv_toolbar_" + generation + ".png"));
    }
}

}  // namespace
