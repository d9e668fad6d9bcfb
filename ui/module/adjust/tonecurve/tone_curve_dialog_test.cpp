// The tone curve panel on the desk: presets and custom curves into the selected crops, the switch
// to the custom curve on a click into the graph, Defaults, the change notifications of the
// generations, the move cursor, the title-bar close while the histogram panel edits, the zoom
// button, and records the pop-ups and the graph could index out of range with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_ToneCurveDialog;
namespace tc = adjust::tonecurve;

// Without a record the crop gets the neutral one: the line in each channel, with two end points.
std::shared_ptr<ZEZ1800_CropInfo> tcCrop(bool selected, bool focus, const ToneCurvePoints& r = {}) {
    auto c = crop(selected, focus, {});
    c->setToneCurve(r);
    return c;
}

// A record with a custom red curve of three points.
ToneCurvePoints customRed() {
    // Index 1 is the red channel in the arrays and matches selectToneCurve.red. Slots 0 and 1 keep
    // the default end points, so the added point goes into slot 2 although it lies between them.
    ToneCurvePoints r;
    r.selectToneCurve.red = tc::kCustom;
    r.setPointCount[1] = 3;
    r.setPoint[1][2] = {100, 160};
    r.squarePoint[1][2] = {57, 92};
    return r;
}

struct uim_tonecurve : Desk {
    // Declared before the panels and so destroyed after them, because the panel keeps plain
    // pointers to the crop list and the template crop.
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> panel;
    std::shared_ptr<FollowerDouble> hist;
    const void* P = nullptr;
    const void* H = nullptr;

    uim_tonecurve() {
        // Two selected crops and one that is not; the focus on the second.
        crops.list = {tcCrop(true, false), tcCrop(true, true), tcCrop(false, false)};
    }

    // Tests that need special records set them before this call, since opening the panel at the
    // end loads the crops into the pop-ups and the graph.
    void make(int generation = 1700, bool older = false) {
        info = modelOfGeneration(generation);
        // The two builders don't use each other's panel, so they can run in either order.
        build({[this, older] {
                   if (older) {
                       panel = UIM360_ToneCurveDialog::initToneCurveDialog(&crops.list, crops.templateCrop.get(),
                                                                           info.get(), main->window());
                       panel->createToneCurveDialog({220, 352});
                   } else {
                       panel = Dialog::initToneCurveDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                           main->window());
                       panel->createToneCurveDialog({220, 400});
                   }
                   main->addDialog(panel->window());
               },
               [this] {
                   hist = FollowerDouble::make(Tag::Hist, &crops.list, crops.templateCrop.get(), info.get(),
                                               main->window(), ui::Rect(760, 300, 200, 150));
               }});
        // The spy records senders as plain addresses. The cast gives the address of the
        // AdjustPanel part, which may differ from that of the whole object.
        P = static_cast<AdjustPanel*>(panel.get());
        H = static_cast<AdjustPanel*>(hist.get());
        open(3);
    }
    void open(std::int32_t colorMode) {
        // The mode comes first because it resets both pop-ups; the update then restores the
        // channel and preset from the crops. The other way round, the panel would show the line
        // whatever the crops hold.
        main->openPanel(*panel, [this, colorMode] {
            panel->setColorMode(colorMode);
            panel->showWindow();
            panel->updateToneCurveDialog(&crops.list, crops.templateCrop.get());
        });
        driver.runUntilIdle();
        // Drops the posts made while opening, so each test sees just those of its own actions.
        spy.clear();
    }
    void chooseChannel(int index) { driver.choose(panel->channelPopup().getPopupBT().get(), index); }
    // Tests pass preset constants as the index, which works because the panel adds its items in
    // preset order.
    void choosePreset(int index) { driver.choose(panel->presetPopup().getPopupBT().get(), index); }
    ZEZ1800_ToneCurveGraph& graphView() { return *panel->graph().getGraphView(); }
    // A point of the graph view in the window, from curve units.
    ui::Point graphPoint(double h, double v) {
        // Curve units run to 255 over 150 view points, which is 1.7 units per point: 128, 128
        // lands at about 75.3, 75.3 in the view.
        return graphView().convertPointToView({h / tc::kCurveUnitsPerPoint, v / tc::kCurveUnitsPerPoint}, nullptr);
    }
    std::vector<ChannelValues> presets() {
        std::vector<ChannelValues> out;
        for (const auto& c : crops.list) out.push_back(c->getToneCurve().selectToneCurve);
        return out;
    }
    std::vector<std::string> changePosts() {
        std::vector<std::string> out;
        // The names are returned as a sequence, so comparisons check the order of the posts as
        // well as their number.
        for (const Post& p : spy.posts({kFinalreviewUpdate, kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost}))
            out.push_back(p.name);
        return out;
    }
};

// Defaults on crops that hold the neutral record resets the panel and announces nothing.
void defaultsOnNeutralCrops(uim_tonecurve& t, int generation) {
    t.make(generation);
    // Moves off channel 0 first, so that the return to it can be seen.
    t.chooseChannel(2);
    t.choosePreset(0);
    // Choosing a preset posts on its own account, so those posts are dropped before the click.
    t.spy.clear();
    t.pause();
    t.clickView(t.panel->resetButton());
    EXPECT_TRUE(t.changePosts().empty());
    EXPECT_EQ(t.panel->channelPopup().selected(), 0);
    EXPECT_EQ(t.panel->presetPopup().getRepresentedNumber(), tc::kLine);
    EXPECT_EQ(t.panel->getSelectChanel(), 0);
    EXPECT_EQ(t.graphView().displayedCount(0), 2);
    for (const auto& c : t.crops.list) EXPECT_EQ(c->getToneCurve(), ToneCurvePoints{});
}
TEST_P(uim_tonecurve, DefaultsOnNeutralCropsPostsNothingBefore1400) { defaultsOnNeutralCrops(*this, 1300); }
TEST_P(uim_tonecurve, DefaultsOnNeutralCropsPostsNothingBefore1700) { defaultsOnNeutralCrops(*this, 1600); }
// The generations take different ways: from 1700 on resetDropDownList announces a change, before
// that resetBtnClick does. Neither may post when nothing was reset.
TEST_P(uim_tonecurve, DefaultsOnNeutralCropsPostsNothingFrom1700) { defaultsOnNeutralCrops(*this, 1700); }

TEST_P(uim_tonecurve, DefaultsResetsEveryChannelOfTheSelectedCrops) {
    crops.list[0]->setToneCurve(customRed());
    // Set to a value other than 0 so that the reset of the stored channel can be checked too.
    crops.list[0]->setToneCurve_Channel(1);
    crops.list[2]->setToneCurve(customRed());
    make(1600);
    clickView(panel->resetButton());
    EXPECT_EQ(crops.list[0]->getToneCurve(), ToneCurvePoints{});
    EXPECT_EQ(crops.list[0]->getToneCurve_Channel(), 0);
    EXPECT_EQ(crops.list[2]->getToneCurve(), customRed()) << "not selected";
    // This order belongs to the generations before 1700, where the value change follows the review
    // update. From 1700 on resetDropDownList posts it first.
    EXPECT_EQ(changePosts(),
              (std::vector<std::string>{kFinalreviewUpdate, kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost}));
}

TEST_P(uim_tonecurve, APresetChangesOnlyThatChannelOfTheSelectedCrops) {
    crops.list[0]->setToneCurve(customRed());
    make();
    chooseChannel(1);
    pause();
    choosePreset(tc::kOverExposure);
    // The expected record starts from customRed and changes one number: a preset replaces the
    // selection but leaves the three custom points for a later return to the custom curve.
    ToneCurvePoints first = customRed();
    first.selectToneCurve.red = tc::kOverExposure;
    ToneCurvePoints second;
    second.selectToneCurve.red = tc::kOverExposure;
    EXPECT_EQ(crops.list[0]->getToneCurve(), first) << "its points stay";
    EXPECT_EQ(crops.list[1]->getToneCurve(), second);
    EXPECT_EQ(crops.list[2]->getToneCurve(), ToneCurvePoints{}) << "not selected";
    // The graph draws the built-in curve's four points here, not the three stored in the record.
    EXPECT_EQ(graphView().displayedCount(1), 4) << "the over-exposure curve is shown";
}

TEST_P(uim_tonecurve, TheCustomItemWithTheTwoDefaultPointsWritesThemAndShowsTheLine) {
    make();
    chooseChannel(2);
    pause();
    choosePreset(tc::kCustom);
    // Both selected crops get the points, not just the focused one.
    for (int i : {0, 1}) {
        const ToneCurvePoints& r = crops.list[i]->getToneCurve();
        EXPECT_EQ(r.selectToneCurve.green, tc::kCustom);
        EXPECT_EQ(r.setPointCount[2], 2);
        EXPECT_EQ(r.setPoint[2][0], (TagPoint{0, 0}));
        EXPECT_EQ(r.setPoint[2][1], (TagPoint{255, 255}));
    }
    const std::uint8_t* shown = graphView().curveTable(2);
    // The table maps each input to itself when the curve has just its end points.
    for (int x : {0, 64, 128, 255}) EXPECT_EQ(shown[x], x) << "the straight line";
}

TEST_P(uim_tonecurve, AClickOnTheGraphSwitchesToCustomAndThePointsFollowOnRelease) {
    ToneCurvePoints high;
    // Starting from a built-in curve shows that its points become the base of the custom curve,
    // instead of the two stored in the record.
    high.selectToneCurve.red = tc::kHighContrast;
    for (int i : {0, 1}) crops.list[i]->setToneCurve(high);
    make();
    chooseChannel(1);
    EXPECT_EQ(panel->presetPopup().getRepresentedNumber(), tc::kHighContrast);
    pause();
    spy.clear();
    const ui::Point at = graphPoint(128, 128);
    driver.mouseDown(panel->window(), at);
    EXPECT_EQ(panel->presetPopup().getRepresentedNumber(), tc::kCustom) << "before the release";
    for (int i : {0, 1}) {
        EXPECT_EQ(crops.list[i]->getToneCurve().selectToneCurve.red, tc::kCustom);
        // The press writes the preset number alone, so the record still has its two default
        // points.
        EXPECT_EQ(crops.list[i]->getToneCurve().setPointCount[1], 2) << "the points wait for the release";
    }
    driver.mouseUp(panel->window(), at);
    for (int i : {0, 1}) {
        const ToneCurvePoints& r = crops.list[i]->getToneCurve();
        ASSERT_EQ(r.setPointCount[1], 5) << "the high-contrast curve's four and the new one";
        // New points are appended, so the fifth one is in slot 4 whatever its position. The
        // tolerance of 2 covers the step of the view, where one point is 1.7 curve units.
        EXPECT_NEAR(r.setPoint[1][4].h, 128, 2);
    }
    EXPECT_EQ(crops.list[2]->getToneCurve(), ToneCurvePoints{});
    // The press goes through setToneCurveSelectedCrop, which doesn't ask for a re-correction; the
    // single request comes from the release.
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
}

// Choosing the preset the crops hold: announced before 1700, not from 1700 on.
void heldPreset(uim_tonecurve& t, int generation) {
    ToneCurvePoints under;
    under.selectToneCurve.master = tc::kUnderExposure;
    for (auto& c : t.crops.list) c->setToneCurve(under);
    t.make(generation);
    t.choosePreset(tc::kUnderExposure);
    // Before 1700 popup2Click announces each choice. From 1700 on an announcement needs a real
    // change, and wouldChangePreset finds none here.
    EXPECT_EQ(t.spy.count(kDialogValueChangePost), generation < 1700 ? 1 : 0);
    // The review update doesn't depend on a change and is posted in both generations.
    EXPECT_EQ(t.spy.count(kFinalreviewUpdate), 1);
}
TEST_P(uim_tonecurve, TheHeldPresetIsAnnouncedBefore1700) { heldPreset(*this, 1600); }
TEST_P(uim_tonecurve, TheHeldPresetIsNotAnnouncedFrom1700) { heldPreset(*this, 1700); }

TEST_P(uim_tonecurve, TheMoveCursorShowsWithinThreeCurveUnitsOfAPoint) {
    // The second crop has the focus, so its points are the ones the panel shows.
    crops.list[1]->setToneCurve(customRed());
    make();
    chooseChannel(1);
    pause();
    struct Case {
        double x;  // view x of the pointer
        bool move;
    };
    // h = 100: view x 60.6 reads 103 curve units, 61.2 reads 104.
    for (const Case& c : {Case{61.2, false}, Case{60.6, true}, Case{59.0, true}, Case{30.0, false}}) {
        SCOPED_TRACE(c.x);
        // The height of 80 reads 136 curve units, 24 below the point's 160, so a hit here depends
        // on the horizontal distance alone.
        driver.moveTo(panel->window(), graphView().convertPointToView({c.x, 80}, nullptr));
        ASSERT_TRUE(panel->graph().isEnterdInGraph());
        EXPECT_EQ(ui::Cursor::currentCursor(), c.move ? panel->moveCursor() : ui::Cursor::arrowCursor());
    }
    EXPECT_EQ(panel->moveCursor()->hotSpot(), (ui::Point{7, 7}));
}

TEST_P(uim_tonecurve, ATitleBarCloseDuringTheHistogramsBadEditHandsTheKeyOverOnce) {
    make();
    // Posted in the histogram panel's name, as if its user had left a bad value in a field.
    adjust::post(kHistChgToDlg, H);
    spy.clear();
    closeByTitleBar(panel->window());
    EXPECT_TRUE(panel->isVisible());
    // The first close is held back and produces exactly these three posts in this order. The
    // second close then goes through.
    EXPECT_EQ(spy.posts(),
              (std::vector<Post>{{kHistMakeKeyFromCurve, P}, {kControlSetYes, P}, {kMainMakeKeyFromDlg, P}}));
    pause();
    closeByTitleBar(panel->window());
    EXPECT_FALSE(panel->isVisible());
}

TEST_P(uim_tonecurve, TheZoomButtonCollapsesToTheTitleBarAndBackKeepingTheTopEdge) {
    make(1400);
    ui::Window* w = panel->window();
    // Taken before the first zoom; frames grow from the lower left, so keeping the top edge means
    // the origin has to move when the height changes.
    const double top = w->frame().maxY();
    zoom(w);
    EXPECT_EQ(panel->getContentState(), kContentHidden);
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()).height(), 0);
    EXPECT_EQ(w->frame().maxY(), top);
    zoom(w);
    EXPECT_EQ(panel->getContentState(), kContentOpen);
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()).height(), 400);
    EXPECT_EQ(w->frame().maxY(), top);
}

// The black-and-white mode's empty pop-up gives channel -1, and a record may carry a count of 40:
// neither reaches past a slot.
TEST_P(uim_tonecurve, ChannelMinusOneAndACountOfFortyRunClean) {
    ToneCurvePoints big;
    for (auto& n : big.setPointCount) n = 40;
    for (auto& c : crops.list) c->setToneCurve(big);
    make();
    // The clamping happens when the record is stored or loaded, before any click, so the graph
    // starts with its slots full.
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneCurve().setPointCount[0], kToneCurveSlots) << "clamped";
    // Tries to add a point to a channel that has no free slot.
    driver.click(panel->window(), graphPoint(200, 60));
    EXPECT_LE(graphView().displayedCount(0), kToneCurveSlots) << "no sixteenth point";
    EXPECT_LE(crops.list[0]->getToneCurve().setPointCount[0], kToneCurveSlots);

    // Mode 0 leaves the channel pop-up without items, so selecting index 0 in the update has no
    // effect and selected() stays at -1.
    panel->setColorMode(0);
    panel->updateToneCurveDialog(&crops.list, crops.templateCrop.get());
    EXPECT_EQ(panel->channelPopup().selected(), -1);
    const std::vector<ChannelValues> before = presets();
    pause();
    choosePreset(tc::kReversed);
    // Called directly as well, so the write with channel -1 is tried even apart from the pop-up's
    // notification.
    panel->setToneCurveSelectedCrop();
    EXPECT_EQ(presets(), before) << "no slot for channel -1";
    pause();
    driver.drag(panel->window(), graphPoint(30, 30), graphPoint(90, 200), 4);
    // presets() holds the preset numbers alone, so this shows that the press and the drag selected
    // no custom curve in any channel.
    EXPECT_EQ(presets(), before);
}

TEST_P(uim_tonecurve, DisablingCoversTheContentAndTakesTheToolTips) {
    make();
    EXPECT_EQ(panel->presetPopup().toolTip(), "Selects a preset tone curve.");
    // Disabling has to empty the tips as well as cover the content; enabling brings the texts
    // back.
    panel->setEnabledAllControl(false);
    EXPECT_TRUE(panel->hasDisabledView());
    EXPECT_EQ(panel->presetPopup().toolTip(), "");
    panel->setEnabledAllControl(true);
    EXPECT_EQ(panel->closeButton()->toolTip(), "Closes the tone curve window.");
}

// Each test above runs twice, once for each order.
INSTANTIATE_TEST_SUITE_P(Orders, uim_tonecurve, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
