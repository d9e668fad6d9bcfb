// The brightness and contrast panel on the desk: typed values into the selected crops and the
// refused ones through message 1458, the channel pop-up, the slider and the stepper, the change
// notifications of the generations, Defaults, the fold and zoom states, the title-bar close while
// the histogram panel edits, and the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_ToneBCDialog;

ToneBCValues values(ChannelValues brightness, ChannelValues contrast) { return {brightness, contrast}; }

std::shared_ptr<ZEZ1800_CropInfo> tbCrop(bool selected, bool focus, const ToneBCValues& v) {
    auto c = crop(selected, focus, {});
    c->setToneBC(v);
    return c;
}

struct uim_tonebc : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> panel;
    std::shared_ptr<FollowerDouble> hist;
    const void* P = nullptr;
    const void* H = nullptr;

    uim_tonebc() {
        // Three selected crops, the focus on the second; red brightness 10, 20, 30.
        crops.list = {tbCrop(true, false, values({1, 10, 2, 3}, {4, 5, 6, 7})),
                      tbCrop(true, true, values({11, 20, 12, 13}, {14, 15, 16, 17})),
                      tbCrop(true, false, values({21, 30, 22, 23}, {24, 25, 26, 27}))};
    }

    void make(int generation = 1700, bool older = false) {
        info = modelOfGeneration(generation);
        build({[this, older] {
                   if (older) {
                       panel = UIM360_ToneBCDialog::initToneBCDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                                     main->window(), 1.0);
                       panel->createToneBCDialog({220, 352});
                   } else {
                       panel = Dialog::initToneBCDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                        main->window(), 1.0);
                       panel->createToneBCDialog({220, 400});
                   }
                   main->addDialog(panel->window());
                   // The advanced mode's order after building.
                   panel->setHasOpened(false);
                   panel->setOpend(false);
                   panel->setContentState(kContentClose);
                   panel->resetSelectChanel();
               },
               [this] {
                   hist = FollowerDouble::make(Tag::Hist, &crops.list, crops.templateCrop.get(), info.get(),
                                               main->window(), ui::Rect(760, 300, 200, 150));
               }});
        P = static_cast<AdjustPanel*>(panel.get());
        H = static_cast<AdjustPanel*>(hist.get());
        main->openPanel(*panel, [this] {
            panel->setColorMode(3);
            panel->showWindow();
            panel->updateToneBCDialog(&crops.list, crops.templateCrop.get());
        });
        panel->setOpend(true);
        driver.runUntilIdle();
        spy.clear();
    }
    ZEZ1800_UI_ToneBCInput& in(int f) { return panel->input(f); }
    ui::TextField* field(int f) { return in(f).getNumberTxtF().get(); }
    std::string shown(int f) { return in(f).getStringValue(); }
    std::vector<ToneBCValues> records() {
        std::vector<ToneBCValues> out;
        for (const auto& c : crops.list) out.push_back(c->getToneBC());
        out.push_back(crops.templateCrop->getToneBC());
        return out;
    }
    void chooseChannel(int index) { driver.choose(panel->channelPopup().getPopupBT().get(), index); }
    void enter() { key("\r", 36); }
    void clearField(ui::TextField* f) {
        typeInto(f, "1");
        key("\x7f", 51);
    }
    double contentHeight() { return panel->window()->contentRectForFrameRect(panel->window()->frame()).height(); }
    const std::int32_t* graphBrightness() { return panel->graph().getGraphView()->brightness(); }
};

TEST_P(uim_tonebc, TypedValuesAreWrittenWithinTheRangeAndRefusedOutsideIt) {
    make();
    EXPECT_EQ(shown(Dialog::kBrightness), "11") << "the focused crop's master";
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"-127", true}, {"127", true}, {"128", false}, {"-128", false}, {"", false}, {"-", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<ToneBCValues> before = records();
        const int shownBefore = messages;
        pause();
        if (*c.typed) {
            typeInto(field(Dialog::kBrightness), c.typed);
        } else {
            clearField(field(Dialog::kBrightness));
        }
        enter();
        if (c.accepted) {
            const std::int32_t v = std::stoi(c.typed);
            EXPECT_EQ(messages, shownBefore);
            for (const auto& crop : crops.list) EXPECT_EQ(crop->getToneBC().brightness.master, v);
            EXPECT_EQ(shown(Dialog::kBrightness), c.typed);
        } else {
            EXPECT_EQ(messages, shownBefore + 1);
            EXPECT_EQ(records(), before) << "nothing written";
            EXPECT_EQ(shown(Dialog::kBrightness), "127") << "the stored value is back";
            EXPECT_EQ(in(Dialog::kBrightness).getSlider()->intValue(), 127);
        }
    }
    pause();
    typeInto(field(Dialog::kContrast), "-1234");
    EXPECT_EQ(shown(Dialog::kContrast), "-123") << "a fifth character is refused";
}

TEST_P(uim_tonebc, AValueGoesIntoOneChannelOfEverySelectedCrop) {
    make();
    chooseChannel(1);
    EXPECT_EQ(panel->getSelectChanel(), 1);
    EXPECT_EQ(shown(Dialog::kBrightness), "20");
    EXPECT_EQ(shown(Dialog::kContrast), "15");
    pause();
    typeInto(field(Dialog::kBrightness), "40");
    enter();
    EXPECT_EQ(records(), (std::vector<ToneBCValues>{values({1, 40, 2, 3}, {4, 5, 6, 7}),
                                                    values({11, 40, 12, 13}, {14, 15, 16, 17}),
                                                    values({21, 40, 22, 23}, {24, 25, 26, 27}), ToneBCValues{}}));
    EXPECT_EQ(shown(Dialog::kBrightness), "40");
    EXPECT_EQ(shown(Dialog::kContrast), "15") << "the focused crop's contrast";
    EXPECT_EQ(graphBrightness()[1], 40 + 128);
    EXPECT_EQ(graphBrightness()[0], 11 + 128) << "the focused crop's other channels";
}

TEST_P(uim_tonebc, AnEmptyListShowsAndEditsTheTemplateCrop) {
    crops.list.clear();
    crops.templateCrop->setToneBC(values({5, 5, 5, 5}, {6, 6, 6, 6}));
    make();
    EXPECT_EQ(shown(Dialog::kContrast), "6");
    typeInto(field(Dialog::kContrast), "-9");
    enter();
    EXPECT_EQ(crops.templateCrop->getToneBC(), values({5, 5, 5, 5}, {-9, 6, 6, 6}));
}

TEST_P(uim_tonebc, WithoutAFocusedCropTheValuesStayAndTheChannelFollows) {
    make();
    for (auto& c : crops.list) c->setFocus(false);
    panel->setSelectChanel(2);
    panel->updateToneBCDialog(&crops.list, crops.templateCrop.get());
    EXPECT_EQ(shown(Dialog::kBrightness), "11") << "kept";
    EXPECT_EQ(graphBrightness()[0], 11 + 128);
    EXPECT_EQ(panel->channelPopup().selected(), 2);
    // A write that reaches no crop leaves the graph as it was.
    for (auto& c : crops.list) c->setSelect(false);
    in(Dialog::kBrightness).getSlider()->setIntValue(90);
    in(Dialog::kBrightness).SliderAction();
    EXPECT_EQ(crops.list[0]->getToneBC().brightness.green, 2);
    EXPECT_EQ(graphBrightness()[0], 11 + 128);
    EXPECT_EQ(graphBrightness()[2], 12 + 128);
}

TEST_P(uim_tonebc, AChannelChangeCommitsTheTypedValueFirstAndWritesNothing) {
    make();
    typeInto(field(Dialog::kBrightness), "33");
    pause();
    const std::vector<ToneBCValues> before = records();
    chooseChannel(3);
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneBC().brightness.master, 33);
    for (std::size_t i = 0; i < crops.list.size(); ++i) {
        ToneBCValues expected = before[i];
        expected.brightness.master = 33;
        EXPECT_EQ(crops.list[i]->getToneBC(), expected) << "only the typed master";
    }
    EXPECT_EQ(shown(Dialog::kBrightness), "13") << "the focused crop's blue";
    EXPECT_EQ(spy.count(kToneBCFixToDlg), 1);
}

TEST_P(uim_tonebc, AReloadDiscardsAValueBeingTyped) {
    make();
    typeInto(field(Dialog::kContrast), "55");
    EXPECT_TRUE(panel->textChanged(Dialog::kContrast));
    panel->updateToneBCDialog(&crops.list, crops.templateCrop.get());
    EXPECT_FALSE(panel->textChanged(Dialog::kContrast));
    EXPECT_EQ(shown(Dialog::kContrast), "14");
    const std::vector<ToneBCValues> before = records();
    tab();
    EXPECT_EQ(records(), before);
}

TEST_P(uim_tonebc, GrayModesOfferOneChannelThatEditsTheMaster) {
    make();
    chooseChannel(2);
    panel->setColorMode(1);
    panel->updateToneBCDialog(&crops.list, crops.templateCrop.get());
    ASSERT_EQ(panel->channelPopup().getPopupBT()->numberOfItems(), 1);
    EXPECT_EQ(panel->channelPopup().getPopupBT()->titleOfSelectedItem(), "Gray");
    EXPECT_EQ(panel->getSelectChanel(), 0);
    typeInto(field(Dialog::kBrightness), "-3");
    enter();
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneBC().brightness.master, -3);
}

// 1700 and later announce only what changed a crop; older models announce every edit.
void unchangedValues(uim_tonebc& t, int generation) {
    for (auto& c : t.crops.list) c->setToneBC(values({10, 0, 0, 0}, {}));
    t.make(generation);
    const int posts = generation < 1700 ? 1 : 0;
    ZEZ1800_UI_ToneBCInput& b = t.in(Dialog::kBrightness);
    b.getSlider()->setIntValue(10);
    b.SliderAction();
    EXPECT_EQ(t.spy.count(kDialogValueChangePost), posts) << "a slider event that changes nothing";
    t.spy.clear();
    t.pause();
    t.typeInto(t.field(Dialog::kBrightness), "10");
    t.enter();
    EXPECT_EQ(t.spy.count(kDialogValueChangePost), posts) << "a commit that changes nothing";
    EXPECT_EQ(t.spy.count(kRemakeCropFromCorrectionDlgPost), posts);
    t.spy.clear();
    t.pause();
    // A real change is announced once and re-corrected once on every generation.
    t.typeInto(t.field(Dialog::kBrightness), "12");
    t.enter();
    EXPECT_EQ(t.spy.count(kDialogValueChangePost), 1);
    EXPECT_EQ(t.spy.count(kRemakeCropFromCorrectionDlgPost), 1);
}
TEST_P(uim_tonebc, UnchangedValuesAreAnnouncedBeforeThe1700Generation) { unchangedValues(*this, 1600); }
TEST_P(uim_tonebc, UnchangedValuesAreNotAnnouncedFromThe1700Generation) { unchangedValues(*this, 1700); }

// The stepper previews while held and writes on its release, in both layouts; released on the
// stored value it does nothing.
void stepperRelease(uim_tonebc& t, bool older) {
    t.crops.list[1]->setToneBC(values({126, 0, 0, 0}, {}));
    t.make(older ? 1100 : 1700, older);
    NoFocusStepperC1400& stepper = *t.in(Dialog::kBrightness).getStepper();
    const ui::Point up = stepper.convertPointToView({stepper.bounds().midX(), stepper.bounds().height() - 4}, nullptr);
    t.driver.click(t.panel->window(), up);
    EXPECT_EQ(t.shown(Dialog::kBrightness), "127");
    for (const auto& c : t.crops.list) EXPECT_EQ(c->getToneBC().brightness.master, 127) << "written on release";
    EXPECT_EQ(t.spy.count(kRemakeCropFromCorrectionDlgPost), 1);
    t.spy.clear();
    t.pause();
    t.driver.click(t.panel->window(), up);
    EXPECT_TRUE(t.spy.posts().empty()) << "at the end of the range nothing changes";
}
TEST_P(uim_tonebc, TheStepperWritesOnReleaseOnlyWhenTheValueChanged) { stepperRelease(*this, false); }
TEST_P(uim_tonebc, TheOlderLayoutsStepperReachesTheCropsOnRelease) { stepperRelease(*this, true); }

TEST_P(uim_tonebc, DefaultsOnNeutralCropsPostsNothingButResetsControlsAndChannel) {
    for (auto& c : crops.list) {
        c->setToneBC({});
        c->setToneBC_Channel(2);
    }
    make();
    chooseChannel(2);
    spy.clear();
    clickView(panel->resetButton());
    EXPECT_TRUE(spy.posts({kFinalreviewUpdate, kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost}).empty());
    EXPECT_EQ(panel->channelPopup().selected(), 0);
    EXPECT_EQ(panel->getSelectChanel(), 0);
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneBC_Channel(), 0);
    EXPECT_EQ(shown(Dialog::kBrightness), "0");
}

TEST_P(uim_tonebc, DefaultsChecksAnAcceptableTypedValueAndEndsAtZero) {
    make();
    chooseChannel(1);
    pause();
    typeInto(field(Dialog::kBrightness), "55");
    pause();
    clickView(panel->resetButton());
    EXPECT_EQ(messages, 0);
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneBC(), ToneBCValues{}) << "every channel";
    EXPECT_EQ(shown(Dialog::kBrightness), "0");
    EXPECT_EQ(spy.posts({kFinalreviewUpdate, kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost}),
              (std::vector<Post>{
                  {kDialogValueChangePost, P}, {kFinalreviewUpdate, P}, {kRemakeCropFromCorrectionDlgPost, P}}));
}

TEST_P(uim_tonebc, ATitleBarCloseDuringTheHistogramsBadEditHandsTheKeyOverOnce) {
    make();
    adjust::post(kHistChgToDlg, H);
    EXPECT_FALSE(panel->closeOK());
    spy.clear();
    closeByTitleBar(panel->window());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(spy.posts(),
              (std::vector<Post>{{kHistMakeKeyFromToneBC, P}, {kControlSetYes, P}, {kMainMakeKeyFromDlg, P}}));
    pause();
    closeByTitleBar(panel->window());
    EXPECT_FALSE(panel->isVisible());
}

TEST_P(uim_tonebc, TheZoomButtonCollapsesAndRestoresEitherFoldState) {
    make();
    const double top = panel->window()->frame().maxY();
    EXPECT_TRUE(panel->isOpened());
    EXPECT_EQ(contentHeight(), 400);
    struct Step {
        bool fold;
        std::int32_t state;
        double height;
    };
    for (bool folded : {false, true}) {
        SCOPED_TRACE(folded ? "folded" : "expanded");
        if (folded) clickView(panel->foldButton());
        const std::int32_t open = folded ? kContentClose : kContentOpen;
        const double height = folded ? 400 - kToneBCGraphAreaHeight : 400;
        EXPECT_EQ(panel->getContentState(), open);
        EXPECT_EQ(contentHeight(), height);
        zoom(panel->window());
        EXPECT_EQ(panel->getContentState(), kContentHidden);
        EXPECT_EQ(contentHeight(), 0);
        zoom(panel->window());
        EXPECT_EQ(panel->getContentState(), open);
        EXPECT_EQ(contentHeight(), height);
        EXPECT_EQ(panel->window()->frame().maxY(), top) << "the top edge stays";
    }
    EXPECT_FALSE(panel->isOpened());
    EXPECT_TRUE(panel->graph().getGraphView()->isHidden());
}

TEST_P(uim_tonebc, BeforeThe1400GenerationTheZoomButtonDoesNothing) {
    make(1300);
    EXPECT_FALSE(panel->windowShouldZoom(panel->window(), panel->window()->frame()));
    EXPECT_EQ(panel->getContentState(), kContentOpen);
    EXPECT_EQ(contentHeight(), 400);
}

TEST_P(uim_tonebc, SetOpendActsOnlyOnTheOtherStateAndFoldingReportsACommittedValue) {
    make(1600);
    panel->setOpend(true);
    EXPECT_TRUE(spy.posts().empty());
    EXPECT_EQ(panel->getContentState(), kContentOpen);
    typeInto(field(Dialog::kContrast), "8");
    pause();
    spy.clear();
    clickView(panel->foldButton());
    EXPECT_FALSE(panel->isOpened());
    EXPECT_EQ(panel->getContentState(), kContentClose);
    for (const auto& c : crops.list) EXPECT_EQ(c->getToneBC().contrast.master, 8);
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1) << "the fold reports the commit";
    panel->setOpend(true);
    EXPECT_TRUE(panel->isOpened());
    EXPECT_FALSE(panel->graph().getGraphView()->isHidden());
    EXPECT_EQ(panel->graphAreaView()->frame().height(), kToneBCGraphAreaHeight);
}

TEST_P(uim_tonebc, DisablingCoversTheContentAndTakesTheToolTips) {
    make();
    EXPECT_EQ(in(Dialog::kContrast).getSlider()->toolTip(), "Adjusts the contrast.");
    panel->setEnabledAllControl(false);
    EXPECT_TRUE(panel->hasDisabledView());
    EXPECT_EQ(in(Dialog::kContrast).getSlider()->toolTip(), "");
    EXPECT_FALSE(panel->foldButton()->isEnabled());
    panel->setEnabledAllControl(true);
    EXPECT_EQ(panel->closeButton()->toolTip(), "Closes the brightness and contrast window.");
    EXPECT_FALSE(panel->hasDisabledView());
}

INSTANTIATE_TEST_SUITE_P(Orders, uim_tonebc, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
