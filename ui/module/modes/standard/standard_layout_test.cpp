// The basic tab's steps per generation and features: the stacking from the top with hidden rows
// skipped, the image-correction block and its re-stacking, the direction button's lift, the
// check-box titles, the menus from the model file, the tool buttons, the tool tips and the
// pictures the tab asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"

namespace {

using namespace uim::standard::testing;

// The represented numbers in menu order. Tests compare these and not the titles, since the numbers
// are what the mode works with.
std::vector<std::int32_t> numbers(const ZEZ1800_UI_PopupButton& popup) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
        v.push_back(popup.getRepresentedNumberAtIndex(i));
    return v;
}

double contentHeight(const Tab& t) { return t.tabs->getTabView()->contentRect().size.height; }

// What varies between generations before the tab is shown. The name also selects the simulated
// scanner, and the manifest test walks the same list.
struct Generation {
    const char* name;
    // Expected for the preview button and the scan button alike.
    ui::Rect previewButton;
    const char* line;
    double lineX, lineWidth;
    double imageBlock;  // the first placement's height with neither automatic correction
};

// The button grows from 23 to 28 to 34 high but its upper edge stays at 34: 11 + 23, 6 + 28 and 0
// + 34. The correction block is 146 high up to 1600 and 158 on 1700.
const Generation kGenerations[] = {
    {"310", {92, 11, 201, 23}, "VerticalLine.tiff", 33, 15, 146},
    {"1200", {92, 6, 201, 28}, "VerticalLine.tiff", 33, 15, 146},
    {"1300", {92, 6, 201, 28}, "VerticalLine.tiff", 33, 15, 146},
    {"1400", {92, 0, 201, 34}, "step_line.tif", 38, 4, 146},
    {"1500", {92, 0, 201, 34}, "step_line.tif", 38, 4, 146},
    {"1600", {92, 0, 201, 34}, "step_line.tif", 38, 4, 146},
    {"1700", {92, 0, 201, 34}, "step_line.tif", 38, 4, 158},
};

TEST(uim_basic_tab, EveryGenerationBuildsAllSlotsAndStacksItsRowsFromTheTop) {
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        Tab t(scannerOf(g.name));
        ZEZ1800_StandardMode& m = *t.mode;
        // The count is the same for each generation: rows a model does not offer are built too and
        // then hidden, so code may reach them without a null check.
        EXPECT_EQ(m.builtItemCount(), 55u);
        // The first placement of the image-correction block.
        EXPECT_EQ(m.mImageCorrectView->frame().size.height, g.imageBlock);
        EXPECT_EQ(m.mPreviewBtn->getColorPushBTRect(), g.previewButton);
        EXPECT_EQ(m.mScanBtn->getColorPushBTRect(), g.previewButton);
        EXPECT_EQ(m.mImageSourceLineImage->frame(), ui::Rect(g.lineX, 0, g.lineWidth, 28));
        const auto names = m.pictureNames();
        EXPECT_NE(std::find(names.begin(), names.end(), g.line), names.end());
        t.show();
        // Stacked from 10 below the top, in step order, directly one under the other.
        double top = contentHeight(t) - 10;
        for (const auto& row : {m.mImageSourceView, m.mPreviewBtnView, m.mDestinationView, m.mOutputSizeView,
                                m.mAdjustCropView, m.mImageCorrectView, m.mScanBtnView}) {
            ASSERT_FALSE(row->isHidden());
            top -= row->frame().size.height;
            EXPECT_EQ(row->frame().origin.y, top);
        }
        // The image-correction block is left out, because its height depends on the generation and
        // on the rows shown.
        const std::vector<double> heights{
            m.mImageSourceView->frame().size.height, m.mPreviewBtnView->frame().size.height,
            m.mDestinationView->frame().size.height, m.mOutputSizeView->frame().size.height,
            m.mAdjustCropView->frame().size.height,  m.mScanBtnView->frame().size.height};
        EXPECT_EQ(heights, (std::vector<double>{54, 65, 54, 78, 32, 65}));
        // The scan step shows its number 3, the feeder's 2 stays hidden.
        EXPECT_FALSE(m.mScanBtnNumImage->isHidden());
        EXPECT_TRUE(m.mScanBtnNumImage_ADF->isHidden());
        // The names are compared as text, where "310" sorts after "1400". The length check keeps
        // it among the older models: "310" and "1300" give "Standard Mode", "1400" and later give
        // "Basic Mode".
        EXPECT_EQ(t.tabs->getTabView()->tabViewItemAtIndex(0)->label(),
                  std::string(g.name) >= std::string("1400") && std::string(g.name).size() == 4 ? "Basic Mode"
                                                                                                : "Standard Mode");
    }
}

// The tab is never shown here, so the frames are those set while building.
TEST(uim_basic_tab, TheImageCorrectionRowsFirstPlacement) {
    struct Case {
        bool doc, photo;
        double docY, photoY, bookY, lightY, fadingY, titleY;
    };
    // Rows are 30 apart and start at 36, above the colour-pattern row. An automatic correction
    // that the model lacks takes no space: without both, the document, photo and book rows share
    // 36. With both, book moves to 96, backlight to 126, fading to 156 and the title to 186.
    for (const Case& c : {Case{false, false, 36, 36, 36, 66, 96, 126}, Case{true, false, 36, 66, 66, 96, 126, 156},
                          Case{true, true, 36, 66, 96, 126, 156, 186}}) {
        SCOPED_TRACE(std::to_string(c.doc) + std::to_string(c.photo));
        Tab t(scannerOf("1500", {{"AutoDocCorrect", c.doc}, {"AutoPhotoCorrect", c.photo}}));
        const ZEZ1800_StandardMode& m = *t.mode;
        EXPECT_EQ(m.mAutoDocCorrectView->frame().origin.y, c.docY);
        EXPECT_EQ(m.mAutoPhotoCorrectView->frame().origin.y, c.photoY);
        EXPECT_EQ(m.mBookCorrectView->frame().origin.y, c.bookY);
        EXPECT_EQ(m.mLightCorrectView->frame().origin.y, c.lightY);
        // The three rows share one place in the first layout; which of them is visible is decided
        // later.
        for (const auto& row : {m.mFadingCorrectView, m.mRemoveDustView, m.mReduceDustFAUView})
            EXPECT_EQ(row->frame().origin.y, c.fadingY);
        EXPECT_EQ(m.mImageCorrectTxt->getTextFRect().origin.y, c.titleY);
        // The block ends 20 above the title's origin: 126 + 20 gives the 146 of the generation
        // table, and the two automatic rows raise it to 206.
        EXPECT_EQ(m.mImageCorrectView->frame().size.height, c.titleY + 20);
        EXPECT_EQ(m.mColorPatternView->frame(), ui::Rect(0, 0, m.mColorPatternView->frame().size.width, 36));
    }
}

TEST(uim_basic_tab, From1700TheBlockShrinksToTheRowsShown) {
    // Platen source 0: fading and backlight shown, gutter shadow not; the colour-pattern row.
    Tab t(scannerOf("1700", {{"ColorPattern", true}, {"BookCorrect", true}}), allMenus(0));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    // The list of visible rows below holds for source 0, so another starting source stops the test
    // here.
    ASSERT_EQ(m.mImageSource, 0);
    std::vector<bool> shown;
    for (const auto& row : {m.mAutoDocCorrectView, m.mRemoveDustView, m.mReduceDustFAUView, m.mFadingCorrectView,
                            m.mLightCorrectView, m.mBookCorrectView, m.mAutoPhotoCorrectView, m.mColorPatternView})
        shown.push_back(!row->isHidden());
    // In the order of the loop above: fading, backlight and the colour pattern are visible. Gutter
    // shadow stays hidden although the model has the feature, because the source decides too.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, false, false, true}));
    // Built up from the bottom: the pattern takes 0 to 36, backlight starts at 36, fading at 66
    // and the title at 96. Another 32 above the title's origin gives 128.
    EXPECT_EQ(m.mImageCorrectView->frame().size.height, 128);
    EXPECT_EQ(m.mImageCorrectTxt->getTextFRect().origin.y, 96);
    EXPECT_EQ(m.mImageCorrectDotImage->frame().origin.y, 96);
    EXPECT_EQ(m.mImageCorrectNumImage->frame().origin.y, 96);
    EXPECT_EQ(m.mFadingCorrectView->frame().origin.y, 66);
    EXPECT_EQ(m.mLightCorrectView->frame().origin.y, 36);
    EXPECT_EQ(m.mColorPatternView->frame().origin.y, 0);
    // The steps follow the shrunken block.
    EXPECT_EQ(m.mScanBtnView->frame().maxY(), m.mImageCorrectView->frame().origin.y);
}

TEST(uim_basic_tab, BeforeGeneration1700TheBlockKeepsItsHeightAndRowsHangUnderTheTitle) {
    Tab t(scannerOf("1600", {{"ColorPattern", true}}), allMenus(0));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    EXPECT_EQ(m.mImageCorrectView->frame().size.height, 146);
    // The title stays where the first placement put it, and the visible rows go down from it in
    // steps of 30: 96, 66, 36. On 1700 the title comes down to the rows instead.
    EXPECT_EQ(m.mImageCorrectTxt->getTextFRect().origin.y, 126);
    // Shown: fading, backlight, gutter shadow (older models: not film), colour pattern.
    EXPECT_EQ(m.mFadingCorrectView->frame().origin.y, 96);
    EXPECT_EQ(m.mLightCorrectView->frame().origin.y, 66);
    EXPECT_EQ(m.mBookCorrectView->frame().origin.y, 36);
    EXPECT_EQ(m.mColorPatternView->frame().origin.y, 0);
}

TEST(uim_basic_tab, HiddenStepsLeaveNoGap) {
    Tab t(scannerOf("1700"));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    // Switches the layout directly, without choosing a feeder source, so this checks the stacking
    // apart from the source change.
    m.setADFControl(true);
    EXPECT_TRUE(m.mPreviewBtnView->isHidden() && m.mOutputSizeView->isHidden() && m.mAdjustCropView->isHidden());
    // Follows the chain of the remaining steps: source, destination, corrections, scan. Each one's
    // upper edge must meet the lower edge of the step before it, with the three hidden ones
    // skipped.
    EXPECT_EQ(m.mDestinationView->frame().maxY(), m.mImageSourceView->frame().origin.y);
    EXPECT_EQ(m.mImageCorrectView->frame().maxY(), m.mDestinationView->frame().origin.y);
    EXPECT_EQ(m.mScanBtnView->frame().maxY(), m.mImageCorrectView->frame().origin.y);
    // The step number is two pictures in one place, and the layout swaps them: with the preview
    // and size steps gone, scanning is step 2 and not 3.
    EXPECT_TRUE(m.mScanBtnNumImage->isHidden());
    EXPECT_FALSE(m.mScanBtnNumImage_ADF->isHidden());
    // Before 1700 the feeder layout hides the image corrections too.
    Tab old(scannerOf("1500"));
    old.show();
    old.mode->setADFControl(true);
    EXPECT_TRUE(old.mode->mImageCorrectView->isHidden());
    EXPECT_EQ(old.mode->mScanBtnView->frame().maxY(), old.mode->mDestinationView->frame().origin.y);
}

TEST(uim_basic_tab, ATwoLineDirectionTitleLiftsTheStep) {
    // The argument is the title's text height. The lift is the taller of title and icon: 34
    // against 23 gives 34, and the icon moves up by 11 so that its top meets the title's.
    const auto two = ZEZ1800_StandardMode::directionLayout(34);
    EXPECT_EQ(two.icon, ui::Rect(95, 11, 23, 23));
    EXPECT_EQ(two.title, ui::Rect(120, 0, 200, 34));
    EXPECT_EQ(two.lift, 34);
    // Here the icon is the taller one, so the lift is its 23 and both start at 0. The title's
    // frame is 20 high although the text needs 17.
    const auto one = ZEZ1800_StandardMode::directionLayout(17);
    EXPECT_EQ(one.icon, ui::Rect(95, 0, 23, 23));
    EXPECT_EQ(one.title, ui::Rect(120, 0, 200, 20));
    EXPECT_EQ(one.lift, 23);
    // The built step with its one-line title: the pop-up, its title, dot and mark stand 23 higher.
    Tab t(scannerOf("1500"));
    const ZEZ1800_StandardMode& m = *t.mode;
    // Less the lift of 23, the pop-up would stand at 0, its title at 26 and the dot and number at
    // 20.
    EXPECT_EQ(m.mOutputSizePopup->getPopupBTRect().origin.y, 23);
    EXPECT_EQ(m.mOutputSizePopup->getTitleTxtRect().origin.y, 49);
    EXPECT_EQ(m.mOutputSizeDotImage->frame().origin.y, 43);
    EXPECT_EQ(m.mOutputSizeNumImage->frame().origin.y, 43);
    EXPECT_EQ(m.mDirectionBtn->getIconBTRect(), ui::Rect(95, 0, 23, 23));
}

TEST(uim_basic_tab, ACheckBoxTitleTallerThanTheBoxStartsAtTheRowsBottom) {
    for (const char* generation : {"1500", "1600"}) {
        SCOPED_TRACE(generation);
        Tab t(scannerOf(generation));
        ZEZ1800_StandardMode& m = *t.mode;
        const ui::Rect box = m.mFadingCorrectCbx->getCheckBoxRect();
        EXPECT_EQ(box, ui::Rect(124, 2, 196, 26));
        const ui::Rect title = m.mFadingCorrectCbx->getCheckBoxTitleTxtRect();
        EXPECT_EQ(title.origin.x, 142);
        // How the title wraps depends on the measured text, so the expected place follows the
        // height found: up to the box's 26 it starts at 8, above that at 0.
        EXPECT_EQ(title.origin.y, title.size.height > 26 ? 0 : 8);
    }
    // A narrow tab wraps the titles onto several lines: taller than the box, they start at the
    // row's bottom; the dust-removal title does so only from 1600 on.
    for (const auto& [generation, dustY] : {std::pair{"1500", 8.0}, std::pair{"1600", 0.0}}) {
        SCOPED_TRACE(std::string("narrow ") + generation);
        // The last argument narrows the tab to 200, which forces the titles to wrap.
        Tab narrow(scannerOf(generation), allMenus(), true, 200);
        const ZEZ1800_StandardMode& m = *narrow.mode;
        for (const auto& box : {m.mFadingCorrectCbx, m.mLightCorrectCbx, m.mBookCorrectCbx, m.mReduceDustFAUCbx}) {
            // Makes sure that the title really has wrapped; otherwise the position checked next
            // would say nothing about tall titles.
            const ui::Rect title = box->getCheckBoxTitleTxtRect();
            ASSERT_GT(title.size.height, 26) << box->getCheckBoxTitleTxt()->stringValue();
            EXPECT_EQ(title.origin.y, 0);
        }
        EXPECT_GT(m.mRemoveDustCbx->getCheckBoxTitleTxtRect().size.height, 26);
        // On 1500 this title stays at 8 even when it is taller than 26, unlike the other boxes on
        // the same tab.
        EXPECT_EQ(m.mRemoveDustCbx->getCheckBoxTitleTxtRect().origin.y, dustY);
    }
}

TEST(uim_basic_tab, OlderGenerationsUseTheOlderCheckBoxFramesButNotForTheAutomaticCorrections) {
    Tab t(scannerOf("1300"));
    const ZEZ1800_StandardMode& m = *t.mode;
    // Before 1400 the box starts at 120 and is 195 wide, against 124 and 196 later. The two
    // automatic corrections use the later frame on this model as well.
    EXPECT_EQ(m.mFadingCorrectCbx->getCheckBoxRect(), ui::Rect(120, 2, 195, 26));
    EXPECT_EQ(m.mFadingCorrectCbx->getImageViewRect(), ui::Rect(90, 2, 26, 26));
    EXPECT_EQ(m.mAutoDocCorrectCbx->getCheckBoxRect(), ui::Rect(124, 2, 196, 26));
    EXPECT_EQ(m.mAutoPhotoCorrectCbx->getCheckBoxRect(), ui::Rect(124, 2, 196, 26));
    EXPECT_EQ(m.mAutoPhotoCorrectCbx->getCheckBoxTitleTxt()->stringValue(), "Auto photo correction");
    EXPECT_EQ(m.mColorPatternBtn->getPushBTRect(), ui::Rect(90, 2, 200, 32));
    // The picture view is null here, so code that touches it has to check for it first.
    EXPECT_FALSE(m.mColorPatternBtn->getImageView()) << "before 1400 the pattern button has no picture view";
}

TEST(uim_basic_tab, TheMenusComeFromTheModelFile) {
    // Without the film unit the film sources 4 and 5 are left out.
    Tab without(scannerOf("1500"), allMenus(), false);
    EXPECT_EQ(numbers(*without.mode->getImgSrcPopup()),
              (std::vector<std::int32_t>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13}));
    Tab with(scannerOf("1500"), allMenus(), true);
    EXPECT_EQ(numbers(*with.mode->getImgSrcPopup()),
              (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(with.mode->getImgSrcPopup()->getPopupBT()->itemTitleAtIndex(1), "Platen");
    // The destinations: the film list never holds text recognition.
    ZEZ1800_UI_DestinationPopup& destination = *with.mode->mDestinationPopup;
    EXPECT_EQ(numbers(destination), (std::vector<std::int32_t>{0, 1, 2}));
    // Rebuilds the menu in place: number 2, text recognition, drops out and the same pop-up object
    // stays in use.
    destination.setFilmModeMenu();
    EXPECT_EQ(numbers(destination), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(destination.getPopupBT()->itemTitleAtIndex(0), "Printer");
    Tab old(scannerOf("1300"));
    EXPECT_EQ(old.mode->mDestinationPopup->getPopupBT()->itemTitleAtIndex(1), "Monitor") << "SDST1 before 1400";
    // A missing dictionary gives empty pop-ups.
    Tab empty(scannerOf("1500"), cf::Dictionary());
    EXPECT_EQ(empty.mode->getImgSrcPopup()->getPopupBT()->numberOfItems(), 0);
}

TEST(uim_basic_tab, TheOutputSizeMenuPerDestination) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    ZEZ1800_UI_OutputSizePopup& popup = *m.mOutputSizePopup;
    // Kept across the menu changes below, so refilling the menu must keep the same control and
    // replace just its items.
    auto* control = popup.getPopupBT().get();
    // As a destination, -1 leaves a single entry. As a represented number further down, -1 marks
    // the Add/Delete command, which is not a size.
    m.setMenuItem_OutputSizePopupBT(-1);
    EXPECT_EQ(numbers(popup), std::vector<std::int32_t>{0});
    EXPECT_EQ(control->itemTitleAtIndex(0), "Flexible");
    for (std::int32_t d : {0, 1}) {
        SCOPED_TRACE(d);
        m.setMenuItem_OutputSizePopupBT(d);
        const auto n = numbers(popup);
        // At least one size between "Flexible" at the front and the command at the end. It also
        // stops the test before front() and back() could meet an empty list.
        ASSERT_GE(n.size(), 3u);
        EXPECT_EQ(n.front(), 0);
        EXPECT_EQ(n.back(), -1);
        EXPECT_EQ(control->itemTitleAtIndex(control->numberOfItems() - 1), "Add/Delete...");
    }
    // Text recognition keeps the flexible size in first place but offers no command for editing
    // the list.
    m.setMenuItem_OutputSizePopupBT(2);
    EXPECT_NE(numbers(popup).back(), -1) << "text recognition ends without Add/Delete";
    EXPECT_EQ(numbers(popup).front(), 0);
}

TEST(uim_basic_tab, TheDirectionTitleSharesItsIconsToolTip) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    m.setEnabledToolTips();
    const auto& icon = *m.mDirectionBtn->getIconBT();
    const auto& title = *m.mDirectionBtn->getTitleTxt();
    EXPECT_TRUE(icon.hasToolTip());
    EXPECT_EQ(title.toolTip(), icon.toolTip());
    EXPECT_TRUE(m.mPrefBtn->getPushBT()->hasToolTip());
    EXPECT_TRUE(m.mCloseWindowBtn->getPushBT()->hasToolTip());
    EXPECT_TRUE(m.mScanBtn->getColorPushBT()->hasToolTip());
    EXPECT_FALSE(m.mAutoPhotoCorrectCbx->getCheckBox()->hasToolTip()) << "the automatic photo box has none";
    // Disabling alone is not what is tested: the tips are brought into line by the next
    // setEnabledToolTips() call, which has to follow a change of state.
    m.mDirectionBtn->setEnabled(false);
    m.mScanBtn->setEnabled(false);
    m.setEnabledToolTips();
    EXPECT_FALSE(icon.hasToolTip());
    EXPECT_FALSE(title.hasToolTip());
    EXPECT_FALSE(m.mScanBtn->getColorPushBT()->hasToolTip());
}

TEST(uim_basic_tab, TheToolButtonsPerLayout) {
    struct Case {
        const char* generation;
        bool platenThumbnail;
        std::size_t buttons;
    };
    // Generation 1500 has two buttons more than 1400, and the platen thumbnail adds one, placed
    // before the film thumbnail.
    for (const Case& c : {Case{"1400", false, 10}, Case{"1500", false, 12}, Case{"1500", true, 13}}) {
        SCOPED_TRACE(std::string(c.generation) + (c.platenThumbnail ? " platen thumbnails" : ""));
        Tab t(scannerOf(c.generation, {{"PlatenThumbnail", c.platenThumbnail}}));
        const auto& items = t.toolbar->getToolbarView()->getToolView()->subviews();
        // Stops on a wrong count, before the first two buttons are used by index.
        ASSERT_EQ(items.size(), c.buttons);
        // The first button's click reaches its handler; the two thumbnail buttons post the same
        // name and are told apart by their object.
        auto& calls = recordedCalls(t.mode);
        calls.clear();
        ns::NotificationCenter::defaultCenter().post("ToolThumbnailButtonPost", items[0].get());
        // Without platen thumbnails the film button is item 0, and item 1 is some other button:
        // its post carries the same name but must reach no thumbnail handler.
        ns::NotificationCenter::defaultCenter().post("ToolThumbnailButtonPost", items[1].get());
        std::vector<std::string> handlers;
        for (const std::string& call : calls)
            if (call.rfind("tool", 0) == 0) handlers.push_back(call);
        EXPECT_EQ(handlers, c.platenThumbnail ? (std::vector<std::string>{"toolPlatenThumbnailButtonClick",
                                                                          "toolFilmThumbnailButtonClick"})
                                              : std::vector<std::string>{"toolFilmThumbnailButtonClick"});
    }
}

TEST(uim_basic_tab, TheControlsReachTheirHandlers) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The handler reads the pop-up's selection, so the item is chosen before the post, as in a
    // real choice.
    m.mImageSourcePopup->selectAtRepresentedNumber(4);
    center.post("ImageSourceChangePost", m.mImageSourcePopup->getPopupBT().get());
    EXPECT_EQ(m.mImageSource, 4);
    // Same name, different object: the registration is tied to the source pop-up's control, so
    // this post must not change the source.
    center.post("ImageSourceChangePost", m.mDestinationPopup->getPopupBT().get());
    EXPECT_EQ(m.mImageSource, 4) << "only the source pop-up's post";
    m.mDestinationPopup->selectAtRepresentedNumber(1);
    // Cleared after the selection and just before the post, so the first recorded call must be the
    // handler itself.
    recordedCalls(m).clear();
    center.post("DestinationChangePost", m.mDestinationPopup->getPopupBT().get());
    EXPECT_EQ(recordedCalls(m).front(), "destinationChange");
    recordedCalls(m).clear();
    center.post("FadingCorrectCheckPost", m.mFadingCorrectCbx->getCheckBox().get());
    center.post("ColorPatternOpenPost", m.mColorPatternBtn->getPushBT().get());
    center.post("PreviewStartPost", m.mPreviewBtn->getColorPushBT().get());
    EXPECT_EQ(recordedCalls(m)[0], "fadingCorrectCheck");
    // Handlers record further calls of their own, so after the first entry the other two are
    // searched for and not expected at a fixed index.
    EXPECT_NE(std::find(recordedCalls(m).begin(), recordedCalls(m).end(), "colorPatternOpen"), recordedCalls(m).end());
    EXPECT_NE(std::find(recordedCalls(m).begin(), recordedCalls(m).end(), "previewStart"), recordedCalls(m).end());
    // Counted over the whole test: the change of source above must not have requested a preview,
    // just the button.
    EXPECT_EQ(t.count("Preview_Scan"), 1u);
}

// Takes the first word of each line and skips blank lines and those starting with '#'. A line
// without a space is taken whole, since find() then returns npos. A file that cannot be opened
// gives an empty set.
std::set<std::string> manifestNames() {
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/pictures/QLUIM_10.txt");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        names.insert(line.substr(0, line.find(' ')));
    }
    return names;
}

TEST(uim_basic_tab, EveryPictureTheTabAsksForIsInTheManifest) {
    const std::set<std::string> manifest = manifestNames();
    // Reports an unreadable manifest once, instead of one failure per picture.
    ASSERT_FALSE(manifest.empty());
    for (const Generation& g : kGenerations) {
        // Both toolbar layouts are built for each generation, since the pictures asked for depend
        // on the model and its features.
        for (bool platen : {false, true}) {
            SCOPED_TRACE(std::string(g.name) + (platen ? " platen thumbnails" : ""));
            Tab t(scannerOf(g.name, {{"PlatenThumbnail", platen}}));
            for (const std::string& name : t.mode->pictureNames()) {
                // Two separate conditions: a picture can be listed and not load, or load and not
                // be listed. EXPECT lets the loop go on and name all that fail.
                EXPECT_TRUE(manifest.count(name)) << name << " is not in the manifest";
                EXPECT_TRUE(ZEZ1800_StandardMode::getImageFromFile(name)) << name << " is not in the bundle";
            }
        }
    }
}

// The icon files are drawn on a 128-pixel canvas; they present at the 32 points of the frames that
// show them, so that a step number or a toolbar icon is drawn whole, not as a corner of itself.
TEST(uim_basic_tab, IconPicturesPresentAtTheirFramesSize) {
    Tab t(scannerOf("1400"));
    int icons = 0;
    for (const std::string& name : t.mode->pictureNames()) {
        // The length is tested first, because size() - 5 is unsigned and would wrap round for a
        // shorter name.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".icns") != 0) continue;
        const auto image = ZEZ1800_StandardMode::getImageFromFile(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size(), (ui::Size{32, 32})) << name;
        ++icons;
    }
    // Keeps the test from passing with nothing checked, should the tab stop asking for .icns
    // files.
    EXPECT_GT(icons, 5);
}

}  // namespace
