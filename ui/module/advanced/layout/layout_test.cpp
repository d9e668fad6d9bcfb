// The advanced tab's groups as the builders make them: the frames that follow measured titles,
// the layout passes, the tab's vertical layout, the wiring, and the goldens of each generation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/box.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"

namespace {

using ui::Rect;
using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;

// Text widths set for the 13-point fonts, plain and bold; the rest measured as usual.
struct Measures {
    // The metrics in force are wrapped so that texts without a set width still get their usual
    // measure. They belong to someone else, hence the deleter that does nothing: a plain
    // shared_ptr would delete the object behind the reference.
    std::shared_ptr<ui::OverrideMetrics> metrics = std::make_shared<ui::OverrideMetrics>(
        std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
    // The member above is built before this body runs, so it wraps the earlier metrics and not
    // itself. A Measures has to be declared before the AdvTab it should affect, because the titles
    // are measured while the tab is built.
    Measures() { ui::TextMetrics::setShared(metrics); }
    // Takes the override out again, so that the next loop round or test starts without these
    // widths. Declared first, a Measures is destroyed last, so the tab goes while its widths still
    // hold.
    ~Measures() { ui::TextMetrics::setShared(nullptr); }
    // The cell of a plain label adds 2 points on each side to the text's width.
    void cell(const std::string& text, double measured) {
        // A title may be drawn plain or bold, so both fonts get the width. The argument is the
        // measure of the whole cell: for 200 the text is set to 196, and the 2 points on each side
        // bring it back to 200.
        for (bool bold : {false, true})
            metrics->setWidth(text, bold ? ui::Font::boldSystemFontOfSize(13) : ui::Font::systemFontOfSize(13),
                              measured - 4);
    }
};

// Compares whole rectangles exactly, without tolerance, so expected fractions such as 132.5 must
// come out to the last bit. On a failure it prints the four numbers of the actual frame.
void expectFrame(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_EQ(actual, expected) << what << ": (" << actual.minX() << ", " << actual.minY() << ", " << actual.width()
                                << ", " << actual.height() << ")";
}

// Title and pop-up share W - 4 points. Each gets half unless the title measures more, and then the
// pop-up takes what is left. Were W 320, half would be 158, and a title of 200 would leave a
// pop-up at x 202, 116 wide.
TEST(adv_layout, AFavouriteTitleBeyondHalfTheBarKeepsItsWidth) {
    // Zero stands for "set no width": the title then has its usual measure, which is expected to
    // fit in half the bar.
    for (double measured : {0.0, 200.0}) {
        SCOPED_TRACE(measured);
        Measures m;
        if (measured > 0) m.cell("Favorite Settings", measured);
        AdvTab t("1500");
        const double W = t.mode->tabContentWidth(), half = (W - 4) / 2;
        // Guards the arithmetic below: above 300, half the bar is more than 148 points, so the
        // usual title has room and the halves are sensible numbers.
        ASSERT_GT(W, 300);
        const auto& popup = *t.mode->mFavoritePopup;
        // The branch is taken on the measure asked for, not on the one the builder found, so the
        // zero round checks the even split.
        if (measured > half) {
            expectFrame(popup.getTitleTxtRect(), Rect(2, 11, measured, 17), "title");
            expectFrame(popup.getPopupBTRect(), Rect(2 + measured, 5, (W - 4) - measured, 26), "pop-up");
        } else {
            expectFrame(popup.getTitleTxtRect(), Rect(2, 11, half, 17), "title");
            expectFrame(popup.getPopupBTRect(), Rect(2 + half, 5, half, 26), "pop-up");
        }
        // The bar's own y is taken from the bar itself, since it depends on the tab's height; the
        // check is for x, width and height.
        expectFrame(t.mode->mFavoriteView->frame(), Rect(0, t.mode->mFavoriteView->frame().minY(), W, 32), "bar");
        EXPECT_EQ(t.mode->mFavoriteView->autoresizingMask(), 8u);
    }
}

// The wider of the two titles decides, though one is shown at a time. Up to 148 the standard width
// stays; beyond it the expected width is the whole part plus one, so 150.4 gives 151 and 160 gives
// 161. The pop-up runs from the title's end to 310: for 161 it starts at 163 and is 147 wide.
TEST(adv_layout, FilmSizeTitlesOf1600WidenTheTitleAndNarrowThePopup) {
    const struct {
        double crop, frame;
        double title;
    } rows[] = {{100, 148, 148}, {150.4, 120, 151}, {120, 160, 161}, {150.4, 155.2, 156}};
    // A new tab is built in each round, because changing a width after the build would not move a
    // title that is already laid out.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.crop) + " " + std::to_string(row.frame));
        Measures m;
        m.cell("Scan Area:", row.crop);
        m.cell("Film Size:", row.frame);
        AdvTab t("1600");
        const auto& popup = *t.mode->mFilmSizePopup;
        expectFrame(popup.getTitleTxtRect(), Rect(2, 6, row.title, 17), "title");
        expectFrame(popup.getPopupBTRect(), Rect(2 + row.title, 0, 310 - (2 + row.title), 26), "pop-up");
        EXPECT_EQ(popup.getTitleTxt()->stringValue(), "Film Size:") << "the frame title stays shown";
    }
    // Before 1600: a standard row whatever the titles measure.
    Measures m;
    // 170 is well over the standard 148, so a generation that did follow the measure would fail
    // here.
    m.cell("Film Size:", 170);
    AdvTab t("1500");
    expectFrame(t.mode->mFilmSizePopup->getTitleTxtRect(), Rect(2, 6, 148, 17), "title");
    expectFrame(t.mode->mFilmSizePopup->getPopupBTRect(), Rect(150, 0, 160, 26), "pop-up");
}

// Generation 1600 rounds the title up and lets the button end at 310: 120.5 becomes 121, the
// picture starts at 123 and the button at 155. The older rows keep fractions, hold the title to at
// least 115 and end the button at 307: 130.5 puts the picture at 132.5 and the button at 162.5, 30
// points further on.
TEST(adv_layout, OrientationTitlesMovePictureAndButton) {
    const struct {
        const char* generation;
        double natural;
        Rect title, picture, button;
        double rowHeight;
    } rows[] = {
        {"1600", 112, {2, 10, 112, 17}, {114, 5, 32, 26}, {146, 0, 164, 32}, 32},
        {"1600", 120.5, {2, 10, 121, 17}, {123, 5, 32, 26}, {155, 0, 155, 32}, 32},
        {"1500", 115, {2, 6, 115, 17}, {117, 2, 33, 22}, {147, 0, 160, 26}, 28},
        {"1500", 130.5, {2, 6, 130.5, 17}, {132.5, 2, 33, 22}, {162.5, 0, 144.5, 26}, 28},
        {"1200", 100, {2, 6, 115, 17}, {117, 2, 33, 22}, {147, 0, 160, 26}, 28},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.generation) + " " + std::to_string(row.natural));
        Measures m;
        // The natural width is what varies; 100 in generation 1200 lies below the least title
        // width, so its row expects the frames of a 115-point title.
        m.cell("Orientation:", row.natural);
        AdvTab t(row.generation);
        const auto& button = *t.mode->mOrientationBtn;
        expectFrame(button.getTitleTxtRect(), row.title, "title");
        expectFrame(button.getImageViewRect(), row.picture, "picture");
        expectFrame(button.getPushBTRect(), row.button, "button");
        // The row's height matters outside the row too, since the input pass stacks the rows above
        // by it.
        EXPECT_EQ(t.mode->mOrientationView->frame().height(), row.rowHeight);
    }
}

// At 160 the title is 12 over its 148 points, so the field starts at 154 + 12 = 166 and shrinks to
// 80 - 12 = 68. Its right edge stays at 234, which is why arrow and unit have one expected frame
// for both widths.
TEST(adv_layout, ALongResolutionTitleNarrowsTheFieldFromItsLeft) {
    for (double measured : {140.0, 160.0}) {
        SCOPED_TRACE(measured);
        Measures m;
        m.cell("Output Resolution:", measured);
        AdvTab t("1500");
        const auto& res = *t.mode->mResComboBox;
        const bool longer = measured > 148;
        expectFrame(res.getTitleTxtRect(), Rect(2, 6, longer ? measured : 148, 17), "title");
        expectFrame(res.getNumberTxtFRect(), longer ? Rect(166, 2, 68, 22) : Rect(154, 2, 80, 22), "field");
        expectFrame(res.getPopupBTRect(), Rect(239, 0, 20, 26), "arrow");
        expectFrame(res.getUnitTxtRect(), Rect(264, 6, 56, 17), "unit");
    }
}

// The pass goes upwards from y 0, adding the height of each row that is not hidden, and then sizes
// the box to the sum plus both margins. Hiding or showing a row moves nothing until the pass is
// run again.
TEST(adv_layout, TheInputPassStacksTheVisibleRowsAndTheTitleSitsOnTheBox) {
    AdvTab t("1500");
    auto& mode = *t.mode;
    // The margin is read from the box instead of written as a number, so the expected heights
    // below hold for whatever margin the box has.
    const double m = mode.mInputSetBox->getBox()->contentViewMargins().height;
    // As built: image source, paper size, colour mode, width and height.
    mode.setFrameInInputSettings();
    // Four rows of 26 points are visible here, giving the steps 0, 26, 52, 78 and a content height
    // of 104.
    EXPECT_EQ(mode.mInputWHView->frame().minY(), 0);
    EXPECT_EQ(mode.mColorModeView->frame().minY(), 26);
    EXPECT_EQ(mode.mPaperSizeView->frame().minY(), 52);
    EXPECT_EQ(mode.mImageSourceView->frame().minY(), 78);
    EXPECT_EQ(mode.mInputSetBox->getBoxRect().height(), 104 + 2 * m);
    // Every row hidden: only the margins.
    for (const auto& row : {mode.mImageSourceView, mode.mPaperSizeView, mode.mFilmSizeView, mode.mOrientationView,
                            mode.mColorModeView, mode.mInputWHView})
        row->setHidden(true);
    mode.setFrameInInputSettings();
    const Rect box = mode.mInputSetBox->getBoxRect();
    EXPECT_EQ(box.height(), 2 * m);
    // The title is a view beside the box, not inside it, so the pass has to move it whenever the
    // box's height changes; here it must have come down to the shrunken box.
    EXPECT_EQ(mode.mInputSetBox->getTitleTxtRect().minY(), box.maxY());
    // Only the film-size row: it takes the paper size's place.
    mode.mFilmSizeView->setHidden(false);
    // The orientation row is shown as well and lies at the bottom. It is 28 points high, not 26,
    // so the film-size row starts at 28.
    mode.mOrientationView->setHidden(false);
    mode.setFrameInInputSettings();
    EXPECT_EQ(mode.mOrientationView->frame().minY(), 0);
    EXPECT_EQ(mode.mFilmSizeView->frame().minY(), 28);
    // The paper-size row is still hidden and yet gets the film row's y: the two share one place in
    // the stack, and its height is counted once, as the sum 28 + 26 shows.
    EXPECT_EQ(mode.mPaperSizeView->frame().minY(), 28);
    EXPECT_EQ(mode.mInputSetBox->getBoxRect().height(), 28 + 26 + 2 * m);
    // The output box: data size, width and height, output size, resolution from the bottom.
    mode.setFrameInOutputSettings();
    // The heights from the bottom are 22, 27, 26 and 26, so the rows start at 0, 22, 49 and 75 and
    // the content ends at 101.
    EXPECT_EQ(mode.mOutputWHView->frame().minY(), 22);
    EXPECT_EQ(mode.mOutputSizeView->frame().minY(), 49);
    EXPECT_EQ(mode.mResolutionView->frame().minY(), 75);
    EXPECT_EQ(mode.mOutputSetBox->getBoxRect().height(), 101 + 2 * m);
}

// The pass hands out kColourPlaces in order to the buttons that are not hidden: colour balance,
// contrast, histogram, tone curve, final review, threshold. The first four places are the upper
// line, the last two the lower.
TEST(adv_layout, TheColourButtonsTakeTheNextFreePlaces) {
    AdvTab t("1500");
    auto& mode = *t.mode;
    const auto at = [](const ui::View& v) { return v.frame().origin; };
    EXPECT_TRUE(mode.mThresholdBtn->isHidden()) << "hidden as built";
    // All six shown: the threshold button in the last place.
    mode.mThresholdBtn->setHidden(false);
    mode.setFrameInColorSettings();
    EXPECT_EQ(at(*mode.mThresholdBtn->getIconBT()), (ui::Point{38, 1}));
    EXPECT_EQ(at(*mode.mFinalReviewBtn->getIconCGBT()), (ui::Point{0, 1}));
    // Black and white: only the threshold button, in the first place.
    for (const auto* b :
         {&mode.mColorBalanceBtn, &mode.mContrastBtn, &mode.mHistogramBtn, &mode.mToneCurveBtn, &mode.mFinalReviewBtn})
        (*b)->setHidden(true);
    // Five of the six are hidden, so the threshold button is the first to ask for a place and gets
    // (0, 28), where colour balance was.
    mode.setFrameInColorSettings();
    EXPECT_EQ(at(*mode.mThresholdBtn->getIconBT()), (ui::Point{0, 28}));
    EXPECT_EQ(at(*mode.mFinalReviewBtn->getIconCGBT()), (ui::Point{0, 1})) << "a hidden button keeps its frame";
    // Colour balance alone hidden: the others move up one place.
    for (const auto* b : {&mode.mContrastBtn, &mode.mHistogramBtn, &mode.mToneCurveBtn, &mode.mFinalReviewBtn})
        (*b)->setHidden(false);
    // Five buttons are visible now. Contrast takes the first place, final review the fourth at the
    // end of the upper line, and threshold the fifth, at the start of the lower one.
    mode.setFrameInColorSettings();
    EXPECT_EQ(at(*mode.mContrastBtn->getIconCGBT()), (ui::Point{0, 28}));
    EXPECT_EQ(at(*mode.mFinalReviewBtn->getIconCGBT()), (ui::Point{114, 28}));
    EXPECT_EQ(at(*mode.mThresholdBtn->getIconBT()), (ui::Point{0, 1}));
    // Tone pop-up and reset button take no part in the handing out of places: after three passes
    // they still have the frames the builder gave them.
    expectFrame(mode.mToneCurvePopup->getPopupBTRect(), Rect(150, 25, 160, 25), "tone pop-up");
    expectFrame(mode.mToneResetBtn->getPushBTRect(), Rect(147, -5, 165, 32), "reset");
}

TEST(adv_layout, TheWidthAndHeightTitlesFollowLabelW) {
    // The shipped tables name pictures: the pictures are shown, in the frames of the generation.
    {
        AdvTab t("1500");
        EXPECT_TRUE(t.mode->mInSizeWTextF->hasImage());
        expectFrame(t.mode->mInSizeWTextF->getImageViewRect(), Rect(8, 8, 12, 12), "width picture");
        expectFrame(t.mode->mOutSizeHTextF->getImageViewRect(), Rect(128, 9, 12, 12), "output height picture");
        // A second tab of another generation lives beside the first, which shows that the frames
        // are chosen per tab and not kept from the one built before.
        AdvTab older("1400");
        expectFrame(older.mode->mInSizeWTextF->getImageViewRect(), Rect(2, 6, 30, 16), "width picture 1400");
    }
    // An empty "LABEL_W" gives the width title; a missing "LABEL_H" answers "none", which is no
    // picture: the row shows the height's empty title text.
    AdvTab t("1500", true,
             uim::adv::testing::tableOf("adv-empty-w",
                                        "\"LABEL_W\" = \"\";\n\"LABEL_WIDTH\" = \"W:\";\n"
                                        "\"LABEL_HEIGHT\" = \"H:\";\n"));
    // Width and height take different ways through sizeLabel: for the width no picture is named
    // and the title is set, for the height a name is given that loads nothing, and the title is
    // left unset.
    auto& w = *t.mode->mInSizeWTextF;
    auto& h = *t.mode->mInSizeHTextF;
    EXPECT_FALSE(w.hasImage());
    EXPECT_EQ(w.getTitleTxt()->stringValue(), "W:");
    expectFrame(w.getTitleTxtRect(), Rect(2, 6, 30, 17), "width title");
    EXPECT_FALSE(h.hasImage());
    EXPECT_EQ(h.getTitleTxt()->stringValue(), "");
    const auto& row = t.mode->mInputWHView->subviews();
    // This has to be an ASSERT, since the lines below index into the row. Places 0 and 3 hold the
    // two labels; comparing pointers proves that the title views went into the row and not the
    // picture views.
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0].get(), w.getTitleTxt().get());
    EXPECT_EQ(row[3].get(), h.getTitleTxt().get());
}

// Two stacks grow towards each other: favourite bar, input group and output group down from the
// top, button rows and colour box up from the bottom. The image-settings box gets what remains
// between them. Edges are compared with each other, so the test holds for any content height with
// enough room.
TEST(adv_layout, TheTabStacksItsGroupsFromTopAndBottom) {
    AdvTab t("1300");
    auto& mode = *t.mode;
    const double top = mode.tabContentHeight();
    mode.setFrameExtendItem();
    EXPECT_EQ(mode.mFavoriteView->frame().maxY(), top);
    EXPECT_EQ(mode.mInputSetBox->getTitleTxtRect().maxY(), mode.mFavoriteView->frame().minY());
    EXPECT_EQ(mode.mInputSetBox->getBoxRect().maxY(), mode.mInputSetBox->getTitleTxtRect().minY());
    EXPECT_EQ(mode.mOutputSetBox->getTitleTxtRect().maxY(), mode.mInputSetBox->getBoxRect().minY());
    // Before 1400 the preference row sits on the scan-button row and the colour box on it.
    EXPECT_EQ(mode.mScanButtonView->frame().minY(), 0);
    EXPECT_EQ(mode.mPreferenceButtonView->frame().minY(), mode.mScanButtonView->frame().maxY());
    EXPECT_EQ(mode.mToneCurveSetBox->getBoxRect().minY(), mode.mPreferenceButtonView->frame().maxY());
    // The image-settings box fills the gap, its title on top of it.
    const Rect scroll = mode.mScrollView->getScrollViewRect();
    EXPECT_EQ(scroll.minY(), mode.mToneCurveSetBox->getBoxRect().maxY());
    EXPECT_EQ(mode.mScrollView->getTitleTxtRect().minY(), scroll.maxY());
    EXPECT_EQ(mode.mScrollView->getTitleTxtRect().maxY(), mode.mOutputSetBox->getBoxRect().minY());
    // Without the favourite bar the input box's title is at the top.
    mode.mFavoriteView->setHidden(true);
    // Hiding a view leaves the frames as they were, so the vertical pass must run again before the
    // gap closes. The same holds for the scan-button row below.
    mode.setFrameExtendItem();
    EXPECT_EQ(mode.mInputSetBox->getTitleTxtRect().maxY(), top);
    // Without the scan-button row the preference row is at the bottom.
    mode.mScanButtonView->setHidden(true);
    mode.setFrameExtendItem();
    EXPECT_EQ(mode.mPreferenceButtonView->frame().minY(), 0);
    // 39 is the height of the preference row, which now starts at 0, so the colour box sits
    // directly on it.
    EXPECT_EQ(mode.mToneCurveSetBox->getBoxRect().minY(), 39);
}

// With 300 points the two stacks need more room than there is. The remaining height must then be
// cut off at 0 instead of going negative, and the box must keep its place on top of the colour
// box.
TEST(adv_layout, ALowWindowGivesTheImageSettingsNoHeight) {
    AdvTab t("1500");
    auto& mode = *t.mode;
    Rect frame = t.tab->getTabView()->frame();
    // The tab view is resized directly, with the width unchanged, so the height alone accounts for
    // the difference. The pass reads the new height when it is called next.
    t.tab->getTabView()->setFrame(Rect(frame.minX(), frame.minY(), frame.width(), 300));
    mode.setFrameExtendItem();
    const Rect scroll = mode.mScrollView->getScrollViewRect();
    EXPECT_EQ(scroll.height(), 0);
    EXPECT_EQ(scroll.minY(), mode.mToneCurveSetBox->getBoxRect().maxY());
    EXPECT_EQ(mode.mScrollView->getTitleTxtRect().minY(), scroll.maxY()) << "the title stays on the colour box";
}

TEST(adv_layout, WhatEachGenerationHidesAtTheEndOfBuilding) {
    for (const char* generation : {"310", "1200", "1300", "1400", "1500", "1600", "1700"}) {
        SCOPED_TRACE(generation);
        AdvTab t(generation);
        // The generations are compared as text, where "310" sorts after "1400" because '3' is
        // greater than '1'; it has to be excluded by name.
        const bool v1400 = std::string(generation) >= "1400" && std::string(generation) != "310";
        EXPECT_TRUE(t.mode->mFilmSizeView->isHidden());
        EXPECT_TRUE(t.mode->mOrientationView->isHidden());
        EXPECT_FALSE(t.mode->mPaperSizeView->isHidden());
        EXPECT_TRUE(t.mode->mThresholdBtn->isHidden());
        EXPECT_EQ(t.mode->mPreferenceButtonView->isHidden(), v1400);
        // The shared preferences button has one superview at a time: the tab's own row before
        // 1400, some other view from then on. Comparing superviews shows the builder left it alone
        // in the later generations.
        EXPECT_EQ(t.mode->mPrefBtn->getPushBT()->superview() == t.mode->mPreferenceButtonView.get(), !v1400);
        // Gen has no entry of its own for 1300 or 1700. They are expected to fall back to the next
        // lower step: 1300 gets the 30 points of 1200, and 1700 the 34 of 1400.
        const double h = v1400 ? 34 : std::string(generation) == "310" ? 23 : 30;
        EXPECT_EQ(t.mode->mScanButtonView->frame().height(), h + 38);
        expectFrame(t.mode->mZoomBtn->getPushBTRect(), Rect(0, h + 3, 163, 32), "zoom");
        // The count is the same in each generation, so a control that a generation does not show
        // still has to be built and hidden, not left out.
        EXPECT_EQ(t.mode->builtControlCount(), 90u);
    }
}

// Each control's action reaches its handler, its press enters a value being typed first, and a
// number field refusing to end editing shows its error.
TEST(adv_layout, EveryControlIsWiredToItsHandler) {
    // The table below holds raw addresses of this tab's controls, so the tab has to live until the
    // last post.
    AdvTab t("1500");
    auto& m = *t.mode;
    using namespace zez1800::adv;
    const struct {
        const void* object;
        const char* name;
        const char* handler;
        const char* down;  // nullptr: a number field ("SET_FOCUS")
    } rows[] = {
        {m.mFavoritePopup->getPopupBT().get(), kAdvFavoriteChangePost, "favoriteSettingChange", qlcommon::kPopUpDown},
        {m.mImgSrcPopup->getPopupBT().get(), "AdvImageSourceChangePost", "imageSourceChange", qlcommon::kPopUpDown},
        {m.mPaperSizePopup->getPopupBT().get(), kAdvPaperSizeChangePost, "paperSizeChange", qlcommon::kPopUpDown},
        {m.mFilmSizePopup->getPopupBT().get(), kAdvFilmSizeChangePost, "filmSizeChange", qlcommon::kPopUpDown},
        {m.mOrientationBtn->getPushBT().get(), kAdvOrientationButtonPost, "orientationDialogOpen",
         qlcommon::kButtonDown},
        {m.mColorModePopup->getPopupBT().get(), kAdvColorModeChangePost, "colorModeChange", qlcommon::kPopUpDown},
        {m.mInSizeWTextF->getNumberTxtF().get(), kAdvInputWidthChangePost, "inputWidthChange", nullptr},
        {m.mFixRatioBtn->getIconOnOffBT().get(), kAdvFixesRatioChangePost, "fixesRatioChange", qlcommon::kButtonDown},
        {m.mInSizeHTextF->getNumberTxtF().get(), kAdvInputHeightChangePost, "inputHeightChange", nullptr},
        {m.mUnitPopup->getPopupBT().get(), "AdvUnitChangePost", "unitChange", qlcommon::kPopUpDown},
        {m.mResComboBox->getNumberTxtF().get(), kAdvResolusionChangePost, "resolusionChange", nullptr},
        {m.mResComboBox->getPopupBT().get(), kAdvResolusionPopupPost, "resolusionChangeByPopUp", qlcommon::kPopUpDown},
        {m.mOutSizePopup->getPopupBT().get(), "AdvOutputSizeChangePost", "outputSizeChange", qlcommon::kPopUpDown},
        {m.mOutSizeWTextF->getNumberTxtF().get(), kAdvOutputWidthChangePost, "outputWidthChange", nullptr},
        {m.mOutSizeHTextF->getNumberTxtF().get(), kAdvOutputHeightChangePost, "outputHeightChange", nullptr},
        {m.mMagnification->getNumberTxtF().get(), kAdvMagnificationChangePost, "magnificationChange", nullptr},
        {m.mMagnification->getStepper().get(), kAdvMagnificationStepperPost, "magnificationChangeByStepper",
         qlcommon::kStepperDown},
        {m.mDirectionBtn->getIconBT().get(), kAdvDirectionChangePost, "directionChange", qlcommon::kButtonDown},
        {m.mColorBalanceBtn->getIconCGBT().get(), "AdvColorBalanceOpenPost", "colorBalanceOpen", qlcommon::kButtonDown},
        {m.mContrastBtn->getIconCGBT().get(), "AdvContrastOpenPost", "contrastOpen", qlcommon::kButtonDown},
        {m.mHistogramBtn->getIconCGBT().get(), "AdvHistogramOpenPost", "histogramOpen", qlcommon::kButtonDown},
        {m.mToneCurveBtn->getIconCGBT().get(), "AdvToneCurveOpenPost", "toneCurveOpen", qlcommon::kButtonDown},
        {m.mFinalReviewBtn->getIconCGBT().get(), "AdvFinalReviewOpenPost", "finalReviewOpen", qlcommon::kButtonDown},
        {m.mThresholdBtn->getIconBT().get(), kAdvThresholdOpenPost, "thresholdOpen", qlcommon::kButtonDown},
        {m.mToneCurvePopup->getPopupBT().get(), "AdvToneCurveChangePost", "toneSettingChange", qlcommon::kPopUpDown},
        {m.mToneResetBtn->getPushBT().get(), "AdvToneResetPost", "toneSettingReset", qlcommon::kButtonDown},
        {m.mZoomBtn->getPushBT().get(), kAdvZoomStartPost, "zoomScanStart", qlcommon::kButtonDown},
        {m.mPrevBtn->getColorPushBT().get(), kAdvPreviewStartPost, "previewStart", qlcommon::kButtonDown},
        {m.mScanBtn->getColorPushBT().get(), kAdvScanStartPost, "scanStart", qlcommon::kButtonDown},
    };
    // The posts go through the process-wide center, just as those of real controls do, so the test
    // depends on both the name and the sender given when the control was wired.
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing in each round keeps the calls of one row from being counted for the next.
        recordedCalls(m).clear();
        center.post(row.name, row.object);
        center.post(row.down ? row.down : qlcommon::kSetFocus, row.object);
        center.post(row.name, nullptr);  // another sender's post is not this control's
        // The handler and the entering of typed text once each (both may do further work of their own).
        ASSERT_FALSE(recordedCalls(m).empty());
        // The action is posted first, so its handler must be the first record, ahead of anything
        // it calls itself.
        EXPECT_EQ(recordedCalls(m).front(), row.handler);
        // Exactly one also proves the sender filter: had the post without an object been delivered
        // as well, the count would be 2.
        EXPECT_EQ(countCalls(recordedCalls(m), row.handler), 1);
        // Controls that are pressed enter the typed text, while number fields, which have no down
        // name in the table, react to the focus notification with the error check.
        EXPECT_EQ(countCalls(recordedCalls(m), row.down ? "enterTextFByOtherControls" : "showTextFValueError"), 1);
    }
    recordedCalls(m).clear();
    // A press on the tab view itself must enter the typed text too, so that a value is not lost
    // when the user changes tabs.
    center.post(qlcommon::kTabDown, t.tab->getTabView().get());
    // (A refused value above left the main window key, so the entering also asks the fields.)
    ASSERT_FALSE(recordedCalls(m).empty());
    EXPECT_EQ(recordedCalls(m).front(), "enterTextFByOtherControls");
    EXPECT_EQ(countCalls(recordedCalls(m), "enterTextFByOtherControls"), 1);
    // The shared preferences button keeps the module's wiring only.
    recordedCalls(m).clear();
    // The mode must not observe this button: if it did, one press would be handled here and by the
    // module as well.
    center.post(qlcommon::kButtonDown, t.prefsButton->getPushBT().get());
    EXPECT_TRUE(recordedCalls(m).empty());
}

// The tab of each generation: its view tree, and the look of three of them.
TEST(adv_layout, TheTabOfEachGenerationMatchesItsGoldens) {
    // One driver serves all the tabs; it runs the event loop and lends its backend to the image
    // comparison.
    ui::testing::Driver driver;
    for (const char* generation : {"310", "1200", "1300", "1400", "1500", "1600", "1700"}) {
        SCOPED_TRACE(generation);
        AdvTab t(generation);
        t.tab->selectTabViewItemAtIndex(1);
        // The vertical pass is run explicitly, after the tab was selected, so that the dump holds
        // final frames and not those the builders start from.
        t.mode->setFrameExtendItem();
        t.window->getWindow()->makeKeyAndOrderFront();
        // Drawing and layout still pending must be finished before the tree is read, or the dump
        // would depend on timing.
        driver.runUntilIdle();
        const std::string base = std::string(QL_TEST_DIR) + "/testdata/";
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.content(), base + "dumps/adv_tab_" + generation + ".json"));
        const std::string g = generation;
        // The trees are compared for all seven generations, the rendered images for these three.
        if (g == "1200" || g == "1500" || g == "1600") {
            EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *t.window->getWindow(),
                                                   base + "goldens/adv_tab_" + generation + ".png"));
        }
        // Takes the window off the screen before the next generation's tab is built, so that two
        // of them are not shown at once.
        t.window->getWindow()->orderOut();
    }
}

}  // namespace
