// The adjustment panel protocol on the desk: the colour balance panel as the editing panel, a
// histogram and a tone-curve double as its followers, the main-side double. Every scenario runs
// with the main side registered first and last, and asserts the exact sequence of posts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using ui::Rect;

struct uim_panel_protocol : Desk {
    CropDesk crops = focusedNotFirst();
    std::vector<ColorBalanceValues> before;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ColorBalanceDialog> color;
    std::shared_ptr<FollowerDouble> hist, curve;
    const void* C = nullptr;
    const void* H = nullptr;
    const void* V = nullptr;
    const void* M = nullptr;

    void make(int generation = 1700, std::vector<std::function<void()>> extra = {}) {
        info = modelOfGeneration(generation);
        std::vector<std::function<void()>> panels = {
            [this] {
                color = ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(&crops.list, crops.templateCrop.get(),
                                                                           info.get(), main->window());
                color->createColorBalanceDialog({220, 400});
                main->addDialog(color->getWindow());
            },
            [this] {
                hist = FollowerDouble::make(Tag::Hist, &crops.list, crops.templateCrop.get(), info.get(),
                                            main->window(), Rect(760, 300, 200, 150));
                main->addDialog(hist->window());
                hist->window()->orderFront();
            },
            [this] {
                curve = FollowerDouble::make(Tag::Curve, &crops.list, crops.templateCrop.get(), info.get(),
                                             main->window(), Rect(760, 100, 200, 150));
                main->addDialog(curve->window());
                curve->window()->orderFront();
            },
        };
        for (auto& e : extra) panels.push_back(e);
        build(panels);
        C = static_cast<AdjustPanel*>(color.get());
        H = static_cast<AdjustPanel*>(hist.get());
        V = static_cast<AdjustPanel*>(curve.get());
        M = main.get();
        openColor();
        before = crops.colorBalances();
        spy.clear();
    }
    void openColor() {
        main->openPanel(*color, [this] {
            color->showColorBalanceDialog();
            color->updateColorBalanceDialog(&crops.list, crops.templateCrop.get());
        });
        driver.runUntilIdle();
    }
    ui::TextField* chroma() { return color->rowWidget(ZEZ1800_ColorBalanceDialog::kChroma).getNumberTxtF().get(); }
    std::string chromaText() { return color->rowWidget(ZEZ1800_ColorBalanceDialog::kChroma).getStringValue(); }
    bool isKey(AdjustPanel& p) { return p.window()->isKeyWindow(); }
    // What typing does: the begin-edit pair, then per character the classification and CHG_TO_MAIN.
    std::vector<Post> typed(const std::vector<bool>& valid) {
        std::vector<Post> out = {{kColorChgToDlg, C}, {kColorChgToMain, C}};
        for (bool v : valid) {
            out.push_back({v ? kColorValueFix : kColorChgToDlg, C});
            out.push_back({kColorChgToMain, C});
        }
        return out;
    }
    // The error bracket. When the panel was key before its message, the message window's end
    // gives it the key back, and its become-key runs inside the bracket.
    std::vector<Post> bracket(bool wasKey = true) {
        std::vector<Post> out = {{kDlgNotKeyFromColor, C}, {kShowErrorFromDlg, C}, {messageEntry(1458), nullptr}};
        if (wasKey) out.insert(out.end(), {{kMainMakeKeyFromDlg, C}, {kHistReflesh, C}, {kFinalReflesh, C}});
        out.insert(out.end(), {{kCloseErrorFromDlg, C}, {kDlgBecomeKeyFromColor, C}});
        return out;
    }
    static std::vector<Post> join(std::vector<std::vector<Post>> parts) {
        std::vector<Post> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

// 128 or an emptied field, then a click on the histogram double: the double hands the key back,
// the panel shows 1458 in its bracket and the focused crop's value again, nothing is written.
void invalidThenClickAnotherPanel(uim_panel_protocol& t, const std::string& text) {
    t.make();
    t.typeInto(t.chroma(), text.empty() ? "1" : text);
    if (text.empty()) t.key("\x7f", 51);
    EXPECT_EQ(t.spy.posts(),
              t.typed(text.empty() ? std::vector<bool>{true, false} : std::vector<bool>{true, true, false}));
    EXPECT_TRUE(t.main->chgFlag(Tag::Color));
    EXPECT_FALSE(t.main->titleBarFree());
    EXPECT_EQ(t.hist->followFlags(Tag::Color).chg, 1);
    EXPECT_FALSE(t.hist->closeOK());
    t.spy.clear();

    t.pause();
    t.clickBackground(t.hist->window());
    const void* C = t.C;
    const void* H = t.H;
    EXPECT_EQ(t.spy.posts(),
              t.join({{{kColorMakeKeyFromHist, H}, {kMainMakeKeyFromDlg, C}, {kHistReflesh, C}, {kFinalReflesh, C}},
                      t.bracket(),
                      {{kColorFixToMain, C},
                       {kColorFixToDlg, C},
                       {kMainMakeKeyFromDlg, H},
                       {kControlYes, t.hist->window()->contentView()},
                       {kDlgMouseDown, t.hist->window()->contentView()}}}));
    EXPECT_TRUE(t.isKey(*t.color));
    EXPECT_EQ(t.chromaText(), "10") << "the focused crop's value";
    EXPECT_EQ(t.crops.colorBalances(), t.before);
    EXPECT_FALSE(t.main->chgFlag(Tag::Color));
    EXPECT_TRUE(t.main->titleBarFree());
    EXPECT_TRUE(t.main->canBecomeKey());
    EXPECT_EQ(t.hist->followFlags(Tag::Color).chg, 0);
    EXPECT_EQ(t.messages, 1);
}

TEST_P(uim_panel_protocol, OutOfRangeThenAnotherPanelTakesTheKeyBackWithTheMessage) {
    invalidThenClickAnotherPanel(*this, "128");
}

TEST_P(uim_panel_protocol, AnEmptiedFieldEndsTheSameWay) { invalidThenClickAnotherPanel(*this, ""); }

// "-" reads 0 while typed (a value-fix), so the follower asks for the value; the final check
// rejects it.
TEST_P(uim_panel_protocol, ALoneMinusEndsThroughTheValueFixRequest) {
    make();
    typeInto(chroma(), "-");
    EXPECT_EQ(spy.posts(), typed({true}));
    EXPECT_EQ(hist->followFlags(Tag::Color).fix, 1);
    spy.clear();
    pause();
    clickBackground(hist->window());
    EXPECT_EQ(spy.posts(), join({{{kColorValueFixFromHist, H}},
                                 bracket(),
                                 {{kColorFixToMain, C},
                                  {kColorFixToDlg, C},
                                  {kControlSetYes, C},
                                  {kMainMakeKeyFromDlg, H},
                                  {kControlYes, hist->window()->contentView()},
                                  {kDlgMouseDown, hist->window()->contentView()}}}));
    EXPECT_TRUE(isKey(*color)) << "the panel came back to the front with the message";
    EXPECT_EQ(chromaText(), "10");
    EXPECT_EQ(crops.colorBalances(), before);
    EXPECT_EQ(messages, 1);
}

// A valid value, then a click on the histogram double: written without the key coming back.
TEST_P(uim_panel_protocol, AValidValueIsAppliedWhenAFollowerTakesTheKey) {
    make();
    typeInto(chroma(), "40");
    spy.clear();
    pause();
    clickBackground(hist->window());
    EXPECT_EQ(spy.posts(), (std::vector<Post>{{kColorValueFixFromHist, H},
                                              {kDialogValueChangePost, C},
                                              {kFinalreviewUpdate, C},
                                              {kRemakeCropFromCorrectionDlgPost, C},
                                              {kDrawHistgram, C},
                                              {kColorFixToMain, C},
                                              {kColorFixToDlg, C},
                                              {kControlSetYes, C},
                                              {kMainMakeKeyFromDlg, H},
                                              {kControlYes, hist->window()->contentView()},
                                              {kDlgMouseDown, hist->window()->contentView()}}));
    EXPECT_TRUE(isKey(*hist));
    EXPECT_EQ(messages, 0);
    for (const auto& c : crops.list) EXPECT_EQ(c->getColorBalance().chroma, 40);
    EXPECT_EQ(crops.list[1]->getColorBalance().cyanRed, 20) << "the other members stay";
    EXPECT_FALSE(main->chgFlag(Tag::Color));
    EXPECT_TRUE(main->titleBarFree());
}

// A valid value, then a click into the main window: the key goes back to the panel first, the
// value is written and the main window's title bar is free again.
TEST_P(uim_panel_protocol, AClickIntoTheMainWindowHandsTheKeyBackFirst) {
    make();
    typeInto(chroma(), "40");
    spy.clear();
    pause();
    clickAt(main->window(), {400, 250});
    EXPECT_EQ(spy.posts(), (std::vector<Post>{{kColorMakeKeyFromMain, M},
                                              {kMainMakeKeyFromDlg, C},
                                              {kHistReflesh, C},
                                              {kFinalReflesh, C},
                                              {kDialogValueChangePost, C},
                                              {kFinalreviewUpdate, C},
                                              {kRemakeCropFromCorrectionDlgPost, C},
                                              {kDrawHistgram, C},
                                              {kColorFixToDlg, C},
                                              {kTitleDownOkFromColor, C}}));
    EXPECT_TRUE(isKey(*color));
    for (const auto& c : crops.list) EXPECT_EQ(c->getColorBalance().chroma, 40);
    EXPECT_TRUE(main->titleBarFree());
    EXPECT_FALSE(main->chgFlag(Tag::Color));
}

// Closing a follower through its title bar while the panel holds an invalid value: refused once
// (the key goes to the panel), the second request closes.
TEST_P(uim_panel_protocol, ATitleBarCloseIsRefusedOnceWhileAnInvalidValueIsPending) {
    make();
    typeInto(chroma(), "200");
    spy.clear();
    pause();
    // The press makes the follower key, which brings up the message; the user lets go of the
    // button after answering it.
    ui::Window* w = curve->window();
    const ui::Rect button = w->standardWindowButton(ui::WindowCloseButton)->frame();
    const ui::Point at{button.midX(), button.midY()};
    afterMessage = [w, at](ui::testing::Driver&) { releaseLater(w, at); };
    driver.mouseDown(w, at);
    EXPECT_EQ(spy.posts(),
              join({{{kColorMakeKeyFromCurve, V}, {kMainMakeKeyFromDlg, C}, {kHistReflesh, C}, {kFinalReflesh, C}},
                    bracket(),
                    {{kColorFixToMain, C}, {kColorFixToDlg, C}, {kMainMakeKeyFromDlg, V}, {kMainMakeKeyFromDlg, V}}}));
    EXPECT_TRUE(curve->isVisible()) << "refused once";
    EXPECT_TRUE(isKey(*color));
    EXPECT_TRUE(curve->closeOK());
    afterMessage = nullptr;
    spy.clear();
    pause();
    closeByTitleBar(w);
    EXPECT_FALSE(curve->isVisible());
    EXPECT_EQ(crops.colorBalances(), before);
}

// The close request's own refusal with a pending Chg flag hands the key over with CONTROL_SET_YES.
TEST_P(uim_panel_protocol, ARefusedCloseRequestPostsTheHandBack) {
    make();
    typeInto(chroma(), "200");
    spy.clear();
    EXPECT_FALSE(curve->windowShouldClose(curve->window()));
    EXPECT_EQ(spy.posts(),
              join({{{kColorMakeKeyFromCurve, V}},
                    bracket(),
                    {{kColorFixToMain, C}, {kColorFixToDlg, C}, {kControlSetYes, V}, {kMainMakeKeyFromDlg, V}}}));
    EXPECT_TRUE(curve->windowShouldClose(curve->window()));
}

// 1700 and later: a press and release on the knob changes nothing and posts nothing; before,
// both change notifications go out.
void pressKnobWithoutMove(uim_panel_protocol& t, int generation) {
    for (auto& c : t.crops.list) c->setColorBalance({10, 0, 0, 0});  // the knob's value already
    t.make(generation);
    SliderC1400& slider = *t.color->rowWidget(ZEZ1800_ColorBalanceDialog::kChroma).getSlider();
    auto* cell = dynamic_cast<ui::SliderCell*>(slider.cell());
    ASSERT_TRUE(cell);
    const ui::Rect knob = cell->knobRectFlipped(slider.bounds());
    const ui::Point at = slider.convertPointToView({knob.midX(), knob.midY()}, nullptr);
    t.driver.click(t.color->getWindow(), at);  // press and release, no move
    if (generation >= 1700) {
        EXPECT_EQ(t.spy.count(kDialogValueChangePost), 0);
        EXPECT_EQ(t.spy.count(kRemakeCropFromCorrectionDlgPost), 0);
    } else {
        EXPECT_GE(t.spy.count(kDialogValueChangePost), 1) << "after every slider action";
        EXPECT_EQ(t.spy.count(kRemakeCropFromCorrectionDlgPost), 1) << "at the release";
    }
    EXPECT_EQ(t.crops.colorBalances(), t.before);
}

TEST_P(uim_panel_protocol, ASliderPressWithoutMovePostsNothingFrom1700On) { pressKnobWithoutMove(*this, 1700); }
TEST_P(uim_panel_protocol, ASliderPressWithoutMovePostsBothBefore1700) { pressKnobWithoutMove(*this, 1600); }

// The first opening cascades from the main window, later ones keep the frame; 1400 and later
// collapse to the title bar on zoom keeping the top edge; the user cannot resize; the level
// follows the main window around the folder chooser.
TEST_P(uim_panel_protocol, WindowRules) {
    make(1700);
    ui::Window* w = color->getWindow();
    const ui::Rect mainFrame = main->window()->frame();
    // Its index in the floating windows: first, or after the two followers when built last.
    const double n = GetParam() == Order::Forward ? 0 : 2;
    const double bar = ui::Window::titleBarHeight(w->styleMask());
    EXPECT_EQ(w->frame().maxX(), mainFrame.maxX() - n * bar);
    EXPECT_EQ(w->frame().maxY(), mainFrame.maxY() - n * bar);
    w->setFrameOrigin({100, 200});
    openColor();  // closes
    EXPECT_FALSE(color->isVisible());
    openColor();
    EXPECT_EQ(w->frame().origin, (ui::Point{100, 200})) << "later openings keep the frame";

    const ui::Rect open = w->frame();
    zoom(w);
    EXPECT_EQ(color->getContentState(), kContentHidden);
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()).height(), 0);
    EXPECT_EQ(w->frame().maxY(), open.maxY()) << "the top edge stays";
    zoom(w);
    EXPECT_EQ(color->getContentState(), kContentOpen);
    EXPECT_EQ(w->frame(), open);
    driver.resize(w, {400, 600});
    EXPECT_EQ(w->frame(), open) << "no user resize";

    EXPECT_EQ(w->level(), MainSideDouble::kBaseLevel + 1);
    EXPECT_EQ(hist->window()->level(), MainSideDouble::kBaseLevel + 1);
    main->folderChooser(true);
    EXPECT_EQ(w->level(), ui::NormalWindowLevel + 1);
    EXPECT_EQ(curve->window()->level(), ui::NormalWindowLevel + 1);
    main->folderChooser(false);
    EXPECT_EQ(w->level(), MainSideDouble::kBaseLevel + 1);
    EXPECT_EQ(hist->window()->level(), MainSideDouble::kBaseLevel + 1);
}

// The main side's own message and its number fields reach every panel.
TEST_P(uim_panel_protocol, TheMainSideBracketAndItsPendingFieldReachEveryPanel) {
    make();
    clickAt(main->window(), {400, 250});
    spy.clear();
    main->setEnabledMouseDownOnControl(false);
    EXPECT_FALSE(color->closeOK());
    EXPECT_FALSE(hist->closeOK());
    EXPECT_FALSE(curve->gatesOpen());
    main->setEnabledMouseDownOnControl(true);
    EXPECT_EQ(spy.posts(), (std::vector<Post>{{kMainChgToDlg, M}, {kMainFixToDlg, M}}));
    main->showMainMessage(1458);
    EXPECT_EQ(spy.posts({kDlgNotKeyFromMain, kDlgBecomeKeyFromMain, messageEntry(1458)}),
              (std::vector<Post>{{kDlgNotKeyFromMain, M}, {messageEntry(1458), nullptr}, {kDlgBecomeKeyFromMain, M}}));
    EXPECT_FALSE(color->getWindow()->becomesKeyOnlyIfNeeded());
}

// A panel released by an observer while its message is up is kept until the handler returns
// and goes on the next turn of the run loop.
TEST_P(uim_panel_protocol, AReleaseDuringTheMessageWaitsForTheNextTurn) {
    make();
    std::shared_ptr<AdjustPanel> owner = color;
    color.reset();
    std::weak_ptr<AdjustPanel> weak = owner;
    bool releasedInside = false;
    ns::NotificationCenter::defaultCenter().addObserver(this, kShowErrorFromDlg, nullptr, [&](const ns::Notification&) {
        AdjustPanel::release(owner);
        releasedInside = !owner;
    });
    auto* dialog = static_cast<ZEZ1800_ColorBalanceDialog*>(weak.lock().get());
    typeInto(dialog->rowWidget(0).getNumberTxtF().get(), "999");
    tab();
    EXPECT_TRUE(releasedInside);
    EXPECT_EQ(messages, 1);
    driver.runUntilIdle();
    EXPECT_TRUE(weak.expired()) << "released on the next turn";
    EXPECT_EQ(crops.colorBalances(), before);
}

// A main side that misses its clear and takes the key back on every MAIN_MAKEKEY_FROM_DLG: the
// storm ends at the depth guard with one log line.
TEST_P(uim_panel_protocol, AStormEndsAtTheDepthGuard) {
    make();
    main->setStorm(true);
    typeInto(chroma(), "40");
    spy.clear();
    pause();
    clickAt(main->window(), {400, 250});
    EXPECT_EQ(guardLines.size(), 1u);
    EXPECT_NE(guardLines.empty() ? std::string() : guardLines[0], "");
    EXPECT_GE(spy.dropped(), 1);
    EXPECT_EQ(spy.maxDepth(), kMaxPostDepth + 1);
    for (const auto& c : crops.list) EXPECT_EQ(c->getColorBalance().chroma, 40) << "written once, then the echo";
}

INSTANTIATE_TEST_SUITE_P(Orders, uim_panel_protocol, ::testing::Values(Order::Forward, Order::Reverse), orderName);

// The depth guard stops a debug build.
TEST(uim_panel_protocol_guard, ADebugBuildStopsAtTheGuard) {
#ifdef NDEBUG
    GTEST_SKIP() << "release build: logged and dropped only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setGuardStops(true);
            std::function<void()> again;
            ns::NotificationCenter::defaultCenter().addObserver(
                &again, "storm", nullptr, [](const ns::Notification&) { post("storm", nullptr); });
            post("storm", nullptr);
        },
        "posts nested past 32");
#endif
}

}  // namespace
