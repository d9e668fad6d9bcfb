// The threshold panel on the desk: typed values into the selected crops and the rejected ones
// through message 1458, the slider and the stepper, clicks while the field holds an edit, Defaults
// and the close box, the change notifications of the generations, the main window's closing and
// the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_ThresholdDialog;

// Selection and focus are separate inputs because the panel uses them differently: a write goes to
// the selected crops, while the number shown comes from the focused one.
std::shared_ptr<ZEZ1800_CropInfo> thresholdCrop(bool selected, bool focus, std::int32_t threshold) {
    auto c = ZEZ1800_CropInfo::init();
    c->setSelect(selected);
    c->setFocus(focus);
    c->setThreshold(threshold);
    return c;
}

// A model of generation gen whose description file gives the default threshold.
std::shared_ptr<ZEZ1800_UIScannerInfo> modelOf(int gen, int defaultThreshold = 72) {
    // The flags are cumulative. For gen 1600 the entries Ver1200Later to Ver1600Later are true and
    // Ver1700Later and Ver1800Later are false; for 1100 all seven are false, which is how the
    // older layout's tests get a model below every flag.
    cf::Dictionary d;
    for (int g = 1200; g <= 1800; g += 100) d.set("Ver" + std::to_string(g) + "Later", cf::Value(g <= gen));
    d.set("ThresholdValue", cf::Value(defaultThreshold));
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// The four thresholds differ on purpose. 20 in the field shows that the focused crop was read, and
// a result such as {7, 7, 7, 40} shows that the write reached the three selected crops and stopped
// before the fourth. A test that needs other starting values changes the crops before it calls
// make().
struct uim_threshold : Desk {
    // Three selected crops, the second focused; an unselected fourth that no write reaches.
    CropList crops = {thresholdCrop(true, false, 10), thresholdCrop(true, true, 20), thresholdCrop(true, false, 30),
                      thresholdCrop(false, false, 40)};
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = ZEZ1800_CropInfo::init();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> panel;
    const void* T = nullptr;

    void make(int generation = 1700, int defaultThreshold = 72, bool older = false) {
        info = modelOf(generation, defaultThreshold);
        build({[this, older] {
            if (older) {
                panel =
                    UIM360_ThresholdDialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), main->window());
                panel->createThresholdDialog({220, kThresholdOlderHeight});
            } else {
                panel = Dialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), main->window());
                panel->createThresholdDialog({220, 400});
            }
            main->addDialog(panel->window());
        }});
        // The spy's posts are compared by sender address. The dialog has two base classes, and a
        // pointer to one base can differ from a pointer to the whole object, so the cast to
        // AdjustPanel must come before the type is lost in const void*.
        T = static_cast<AdjustPanel*>(panel.get());
        panel->setHidden(false);
        panel->setHasOpened(true);
        panel->showWindow();
        // By the end of this set-up the field has left its start value and shows the crops' own:
        // with the default fixture that is 20 from the focused crop, not 72. The spy is cleared
        // last, so that the tests count only the posts of their own actions.
        panel->updateThresholdDialog(&crops, false, templateCrop.get(), {0, 0});
        driver.runUntilIdle();
        spy.clear();
    }
    std::vector<std::int32_t> thresholds() const {
        std::vector<std::int32_t> out;
        for (const auto& c : crops) out.push_back(c->getThreshold());
        return out;
    }
    // Field, slider and stepper.
    std::vector<std::string> shown() {
        return {panel->input().getStringValue(), std::to_string(panel->input().getSlider()->intValue()),
                std::to_string(panel->input().getStepper()->intValue())};
    }
    // The knob's centre travels from half a knob inside the left end to half a knob inside the
    // right end, not over the whole track. With a track of 155 and a knob of 20, value 51 gives 10
    // + 51 / 255 * 135 = 37. A click or drag may still land a little beside the value, so tests
    // that aim at a new value allow a difference of 3.
    ui::Point knobAt(double value) {
        SliderC1400& s = *panel->input().getSlider();
        auto* cell = dynamic_cast<ui::SliderCell*>(s.cell());
        const ui::Rect track = s.bounds();
        const ui::Rect knob = cell->knobRectFlipped(track);
        const double x = knob.width() / 2 + value / 255 * (track.width() - knob.width());
        return s.convertPointToView({x, knob.midY()}, nullptr);
    }
    // Three quarters of the height is the middle of the half that counts up; the tests that click
    // here expect 20 to become 21.
    ui::Point stepperUpPoint() {
        NoFocusStepperC1400& s = *panel->input().getStepper();
        return s.convertPointToView({s.bounds().width() / 2, s.bounds().height() * 0.75}, nullptr);
    }
    void typeAndReturn(const std::string& text) {
        typeInto(panel->field(), text);
        key("\r", 36);
    }
};

TEST_P(uim_threshold, AValueAboveTheRangeIsRefusedAndTheFocusedCropsValueComesBack) {
    make();
    EXPECT_EQ(shown(), (std::vector<std::string>{"20", "20", "20"}));
    typeAndReturn("300");
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(spy.count(messageEntry(kMessageValueOutOfRange)), 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"20", "20", "20"}));
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(spy.count(kDialogValueChangePost), 0);
    // Only the last of the four kinds of post matters here. It has to be the fix to the dialogs,
    // which shows that a refused text also ends the edit for the partners, although no crop was
    // written.
    EXPECT_EQ(spy.posts({kThresholdChgToDlg, kThresholdValueFix, kThresholdFixToMain, kThresholdFixToDlg}).back(),
              (Post{kThresholdFixToDlg, T}));
    EXPECT_TRUE(panel->window()->isKeyWindow()) << "the panel stays key for the next try";
    EXPECT_FALSE(panel->textChanged());
}

TEST_P(uim_threshold, TheEndsOfTheRangeAreWrittenIntoTheSelectedCrops) {
    make();
    // 0 and 255 are the inclusive limits. "007" checks that the text is read as a number and
    // written back in its plain form, so the field ends with "7". The unselected crop stays at 40
    // in all three rounds.
    for (const auto& [typed, value] :
         std::initializer_list<std::pair<const char*, std::int32_t>>{{"0", 0}, {"255", 255}, {"007", 7}}) {
        SCOPED_TRACE(typed);
        spy.clear();
        pause();
        typeAndReturn(typed);
        EXPECT_EQ(messages, 0);
        EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{value, value, value, 40}));
        EXPECT_EQ(shown(),
                  (std::vector<std::string>{std::to_string(value), std::to_string(value), std::to_string(value)}));
        EXPECT_EQ(panel->graph().getGraphView()->threshold(), value);
        // kDrawHistgram is in the filter although it is not expected: a post of that name would
        // lengthen the list and fail the comparison. The order counts as well, the value change
        // before the re-correction.
        EXPECT_EQ(spy.posts({kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost, kDrawHistgram}),
                  (std::vector<Post>{{kDialogValueChangePost, T}, {kRemakeCropFromCorrectionDlgPost, T}}))
            << "the threshold panel asks for no histogram redraw";
    }
}

TEST_P(uim_threshold, TypingTellsThePartnersWhetherTheTextIsAValue) {
    make();
    typeInto(panel->field(), "25");
    type("6");
    driver.key("\x7f", 51);
    // The last two posts belong to the third digit and its removal. The 6 makes 256, which is
    // above 255, so kThresholdChgToDlg goes out again; the delete key brings back 25 and with it
    // kThresholdValueFix.
    EXPECT_EQ(spy.posts({kThresholdChgToDlg, kThresholdValueFix}), (std::vector<Post>{{kThresholdChgToDlg, T},
                                                                                      {kThresholdValueFix, T},
                                                                                      {kThresholdValueFix, T},
                                                                                      {kThresholdChgToDlg, T},
                                                                                      {kThresholdValueFix, T}}));
    // A valid text is still an uncommitted edit, so the main window's flag stays set although the
    // last post was kThresholdValueFix.
    EXPECT_TRUE(main->chgFlag(Tag::Threshold));
    EXPECT_EQ(panel->input().getSlider()->intValue(), 20) << "the slider does not follow the typing";
    EXPECT_EQ(panel->input().getStepper()->intValue(), 25);
}

TEST_P(uim_threshold, AValidEditIsWrittenBeforeTheSliderActsAndARefusedOneSwallowsTheClick) {
    make();
    std::vector<std::int32_t> atCommit;
    // The observer copies the thresholds at the moment the commit is announced. Reading them after
    // the click would show only the slider's value and hide whether 12 had been written before it.
    ns::NotificationCenter::defaultCenter().addObserver(this, kThresholdFixToDlg, nullptr,
                                                        [&](const ns::Notification&) { atCommit = thresholds(); });
    typeInto(panel->field(), "12");
    pause();
    clickAt(panel->window(), knobAt(200));
    EXPECT_EQ(atCommit, (std::vector<std::int32_t>{12, 12, 12, 40})) << "the commit wrote 12 first";
    // The value is read back from the slider instead of being taken as 200, because the click's
    // position decides it. The later checks compare with v exactly, so they do not inherit the
    // tolerance.
    const std::int32_t v = panel->input().getSlider()->intValue();
    EXPECT_NEAR(v, 200, 3) << "and the click went on";
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{v, v, v, 40}));
    EXPECT_EQ(panel->input().getStringValue(), std::to_string(v));

    spy.clear();
    pause();
    typeInto(panel->field(), "300");
    pause();
    clickAt(panel->window(), knobAt(50));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(panel->input().getSlider()->intValue(), v) << "the click was swallowed";
    EXPECT_EQ(shown(), (std::vector<std::string>{std::to_string(v), std::to_string(v), std::to_string(v)}));
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{v, v, v, 40}));
    // The handler holds a reference to atCommit, a local of this test. It has to be removed before
    // the test returns, or a later post would write into a vector that no longer exists.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_P(uim_threshold, DefaultsWithAValidEditWritesTheDefaultOnly) {
    make(1700, 128);
    std::vector<std::int32_t> atCommit;
    ns::NotificationCenter::defaultCenter().addObserver(this, kThresholdFixToDlg, nullptr,
                                                        [&](const ns::Notification&) { atCommit = thresholds(); });
    typeInto(panel->field(), "12");
    pause();
    clickView(panel->resetButton());
    // The pending 12 is valid, yet the crops still hold 10, 20 and 30 when the commit is
    // announced. Defaults resolves the edit without writing it and then sets 128, so the crops
    // change once and a single re-correction is requested.
    EXPECT_EQ(atCommit, (std::vector<std::int32_t>{10, 20, 30, 40})) << "nothing from the check";
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{128, 128, 128, 40}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"128", "128", "128"}));
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_P(uim_threshold, DefaultsKeepsAModelFileValueWithinTheRange) {
    // 300 from the model file is brought down to 255, the top of the range, before it reaches the
    // crops. The second click finds 255 already there, and at generation 1700 that means no posts.
    make(1700, 300);
    clickView(panel->resetButton());
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{255, 255, 255, 40}));
    EXPECT_EQ(panel->input().getStringValue(), "255");
    spy.clear();
    pause();
    clickView(panel->resetButton());
    EXPECT_EQ(spy.count(kDialogValueChangePost), 0) << "nothing changed the second time";
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 0);
}

TEST_P(uim_threshold, AnEmptyFieldAtTheCloseBoxIsRefusedAndTheValueComesBack) {
    make();
    // Typing 5 and deleting it leaves an empty field, which counts as a refused value and not as
    // 0: otherwise the selected crops would become 0 here.
    typeInto(panel->field(), "5");
    driver.key("\x7f", 51);
    closeByTitleBar(panel->window());
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(panel->isVisible()) << "the close was refused";
    EXPECT_EQ(shown(), (std::vector<std::string>{"20", "20", "20"}));
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{10, 20, 30, 40}));
    // The edit is resolved: the next close goes through.
    spy.clear();
    pause();
    closeByTitleBar(panel->window());
    EXPECT_FALSE(panel->isVisible());
}

TEST_P(uim_threshold, TheCloseBoxWaitsOnceWhileTheMainWindowEdits) {
    make();
    // This post tells the panel that the main window has an edit of its own pending. The first
    // close click then only asks the main window to take the key state; the unfiltered spy.posts()
    // shows that nothing else is sent. The second click closes without waiting again.
    post(kMainChgToDlg, main.get());
    spy.clear();
    closeByTitleBar(panel->window());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(spy.posts(), (std::vector<Post>{{kMainMakeKeyFromDlg, T}}));
    closeByTitleBar(panel->window());
    EXPECT_FALSE(panel->isVisible());
}

TEST_P(uim_threshold, ASliderClickLeavingTheValuePostsNothingFrom1700On) {
    // The thresholds are set before make() so that the panel opens at 128 and the click on the
    // knob at 128 changes nothing. The ASSERT guards that premise: if the click had moved the
    // value, the zero counts below would test something else.
    for (auto& crop : crops) crop->setThreshold(crop->isSelected() ? 128 : 40);
    make(1700);
    clickAt(panel->window(), knobAt(128));
    ASSERT_EQ(panel->input().getSlider()->intValue(), 128) << "the click kept the value";
    EXPECT_EQ(spy.count(kDialogValueChangePost), 0);
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 0);
}

TEST_P(uim_threshold, ASliderClickLeavingTheValuePostsBothOnOlderModels) {
    for (auto& crop : crops) crop->setThreshold(crop->isSelected() ? 128 : 40);
    make(1600);
    clickAt(panel->window(), knobAt(128));
    ASSERT_EQ(panel->input().getSlider()->intValue(), 128) << "the click kept the value";
    // On generation 1600 the slider posts without comparing values. The lower bound leaves room
    // for more than one action in a click, while the re-correction must be requested exactly once.
    EXPECT_GE(spy.count(kDialogValueChangePost), 1) << "each action of the slider";
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
}

TEST_P(uim_threshold, ASliderDragWritesLiveAndRemakesOnRelease) {
    make();
    driver.drag(panel->window(), knobAt(20), knobAt(180), 4);
    const std::int32_t v = panel->input().getSlider()->intValue();
    EXPECT_NEAR(v, 180, 3);
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{v, v, v, 40}));
    EXPECT_EQ(panel->graph().getGraphView()->threshold(), v);
    EXPECT_GE(spy.count(kDialogValueChangePost), 2) << "each step that changed the crops";
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1) << "once, at the release";
}

TEST_P(uim_threshold, AStepperReleaseWritesOnlyWhenTheValueChanges) {
    make();
    clickAt(panel->window(), stepperUpPoint());
    EXPECT_EQ(shown(), (std::vector<std::string>{"21", "21", "21"}));
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{21, 21, 21, 40}));
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
    // Writing to the crops directly does not refresh the panel, so updateThresholdDialog has to
    // follow. The click then starts from 255, where the stepper cannot go higher, and the release
    // finds no change to write.
    for (auto& c : crops) c->setThreshold(255);
    panel->updateThresholdDialog(&crops, false, templateCrop.get(), {0, 0});
    spy.clear();
    pause();
    clickAt(panel->window(), stepperUpPoint());
    EXPECT_EQ(panel->input().getStringValue(), "255");
    EXPECT_TRUE(spy.posts().empty()) << "at its end the stepper changes nothing";
}

TEST_P(uim_threshold, CropsWithoutSelectionOrFocusShowZero) {
    for (auto& c : crops) {
        c->setSelect(false);
        c->setFocus(false);
    }
    make();
    EXPECT_EQ(shown(), (std::vector<std::string>{"0", "0", "0"}));
    // A refused text then falls back to 0 too, and the write reaches no crop.
    typeAndReturn("999");
    EXPECT_EQ(panel->input().getStringValue(), "0");
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{10, 20, 30, 40}));
}

TEST_P(uim_threshold, WithoutCropsTheTemplateCropIsShownAndWritten) {
    // The list must be empty before make() for the panel to fall back on the template crop. That
    // crop is shown and written without being marked selected or focused.
    crops.clear();
    templateCrop->setThreshold(90);
    make();
    EXPECT_EQ(panel->input().getStringValue(), "90");
    typeAndReturn("91");
    EXPECT_EQ(templateCrop->getThreshold(), 91);
}

TEST_P(uim_threshold, TheMainWindowsClosingKeepsAnEmptyFieldAndWritesAValue) {
    make();
    typeInto(panel->field(), "4");
    driver.key("\x7f", 51);
    // The main window's closing cannot be refused, so a bad text brings no message here. The empty
    // field is replaced by the focused crop's 20, and the fix pair still goes out to end the edit.
    panel->willCloseDlg();
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{10, 20, 30, 40})) << "the crops keep their thresholds";
    EXPECT_EQ(panel->input().getStringValue(), "20");
    EXPECT_EQ(spy.posts({kThresholdFixToMain, kThresholdFixToDlg, kRemakeCropFromCorrectionDlgPost}),
              (std::vector<Post>{{kThresholdFixToMain, T}, {kThresholdFixToDlg, T}}));

    spy.clear();
    pause();
    typeInto(panel->field(), "40");
    panel->willCloseDlg();
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{40, 40, 40, 40}));
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 0) << "no re-correction while the main window closes";

    spy.clear();
    pause();
    typeInto(panel->field(), "300");
    panel->willCloseDlg();
    EXPECT_EQ(messages, 0);
    // The fallback is 40 because the step before wrote 40 into the focused crop; the three steps
    // build on one another. The fourth crop's 40 is its starting value and not a write.
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{40, 40, 40, 40})) << "out of range: the focused crop's value";
}

TEST_P(uim_threshold, TheHistogramCountsTheUncorrectedImageAtItsOwnSize) {
    make();
    // The corrected rectangle is larger than the uncorrected image: reading that many pixels would
    // run past its buffer.
    crops[1]->setcropCorRect({0, 0, 64, 64});
    auto before = std::make_unique<uim::RGBImage>(8, 4);
    // 8 x 4 pixels of three bytes make 96 bytes. Indexes below 48 are the first 16 pixels, which
    // get 30, and the other 16 get 200. Only the first byte of a pixel is set, and the expected
    // bins are that byte's values.
    for (std::size_t i = 0; i < before->bytes.size(); i += 3) before->bytes[i] = i < 48 ? 30 : 200;
    crops[1]->setcropBefData(std::move(before));
    panel->updateThresholdDialog(&crops, true, templateCrop.get(), {640, 480});
    EXPECT_EQ(panel->histogramWidth(), 8);
    EXPECT_EQ(panel->histogramHeight(), 4);
    const std::int32_t* h = panel->graph().getGraphView()->histogram();
    EXPECT_EQ(h[30], 16);
    EXPECT_EQ(h[200], 16);
    EXPECT_EQ(h[0], 0);
}

TEST_P(uim_threshold, AKeyRequestFromTheInformationPanelCommitsThePendingEdit) {
    make();
    typeInto(panel->field(), "66");
    post(kThresholdMakeKeyFromInfo, nullptr);
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{66, 66, 66, 40}));
    EXPECT_EQ(spy.posts({kThresholdFixToMain, kThresholdFixToDlg, kTitleDownOkFromThre}),
              (std::vector<Post>{{kThresholdFixToMain, T}, {kThresholdFixToDlg, T}}));
    spy.clear();
    post(kThresholdMakeKeyFromInfo, nullptr);
    EXPECT_TRUE(spy.posts({kThresholdFixToMain, kThresholdFixToDlg}).empty()) << "nothing pending: no posts";

    typeInto(panel->field(), "67");
    spy.clear();
    // Both requests write the pending edit, but they answer differently: the information panel's
    // is followed by the fix pair, the main window's by kTitleDownOkFromThre alone.
    post(kThresholdMakeKeyFromMain, main.get());
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{67, 67, 67, 40}));
    EXPECT_EQ(spy.posts({kThresholdFixToMain, kThresholdFixToDlg, kTitleDownOkFromThre}),
              (std::vector<Post>{{kTitleDownOkFromThre, T}}));
}

TEST_P(uim_threshold, TheOlderLayoutStartsAt72AndItsStepperReachesTheCrops) {
    make(1100, 90, true);
    ui::Window* w = panel->window();
    EXPECT_EQ(w->styleMask(), unsigned(ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask));
    EXPECT_EQ(panel->lightLabel(), nullptr);
    EXPECT_EQ(w->contentView()->bounds().height(), kThresholdOlderHeight);
    clickAt(w, stepperUpPoint());
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{21, 21, 21, 40})) << "written on the release";
    clickView(panel->resetButton());
    EXPECT_EQ(thresholds(), (std::vector<std::int32_t>{90, 90, 90, 40})) << "Defaults uses the model file";
}

TEST_P(uim_threshold, TheOlderLayoutsFieldStartsAt72) {
    // make() is avoided because its update would replace the start value with the focused crop's
    // 20. The default of 90 differs from 72 so that the two sources can be told apart: the older
    // layout uses its constant, the current one the model file.
    info = modelOf(1100, 90);
    auto older = UIM360_ThresholdDialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), nullptr);
    older->createThresholdDialog({220, kThresholdOlderHeight});
    EXPECT_EQ(older->input().getStringValue(), "72");
    auto current = Dialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), nullptr);
    current->createThresholdDialog({220, 400});
    EXPECT_EQ(current->input().getStringValue(), "90");
}

TEST_P(uim_threshold, DisablingCoversTheContentAndTakesTheToolTips) {
    make();
    EXPECT_EQ(panel->input().getSlider()->toolTip(), "Sets the level that divides black from white.");
    EXPECT_EQ(panel->closeButton()->toolTip(), "Closes the threshold window.");
    panel->setEnabledAllControl(false);
    EXPECT_TRUE(panel->hasDisabledView());
    EXPECT_EQ(panel->input().getNumberTxtF()->toolTip(), "");
    EXPECT_FALSE(panel->resetButton()->isEnabled());
    // Enabling again must restore the tool tip texts that disabling emptied, not only remove the
    // covering view.
    panel->setEnabledAllControl(true);
    EXPECT_FALSE(panel->hasDisabledView());
    EXPECT_EQ(panel->resetButton()->toolTip(), "Resets the threshold to its default.");
}

// Each test above runs twice, once per Order value, so its expectations have to hold under both.
INSTANTIATE_TEST_SUITE_P(Orders, uim_threshold, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
