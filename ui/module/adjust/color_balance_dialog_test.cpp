// The colour balance panel on the desk: typed values into the selected crops, the rejected ones
// through message 1458, the slider and the stepper, Defaults and Close with a pending value, the
// generations' window, the enabling and the main window's closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_ColorBalanceDialog;

// Desk with four crops. The tests expect the first three to be selected and the second to be
// focused, so a written value shows up three times and the last entry of each member list stays as
// it was.
struct uim_colorbalance : Desk {
    CropDesk crops = focusedNotFirst();
    // The balances as they stood once the panel was open, for the tests that expect a rejected
    // value to leave the crops alone.
    std::vector<ColorBalanceValues> before;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> color;
    // Posts are compared by sender address. The panel has several bases, so the address is taken
    // through AdjustPanel and not from the dialog pointer itself.
    const void* C = nullptr;

    // Whatever a test changes in the crop list has to be in place before this call or be followed
    // by updateColorBalanceDialog, because the rows are loaded when the panel opens. The dialog is
    // created inside build, where the main window it needs already exists.
    void make(int generation = 1700, double height = 400) {
        info = modelOfGeneration(generation);
        build({[this, height] {
            color = Dialog::initColorBalanceDialog(&crops.list, crops.templateCrop.get(), info.get(), main->window());
            color->createColorBalanceDialog({220, height});
            main->addDialog(color->getWindow());
        }});
        C = static_cast<AdjustPanel*>(color.get());
        main->openPanel(*color, [this] {
            color->showColorBalanceDialog();
            color->updateColorBalanceDialog(&crops.list, crops.templateCrop.get());
        });
        driver.runUntilIdle();
        before = crops.colorBalances();
        // Opening the panel may post as well. Clearing the spy here lets the tests count just what
        // their own input causes.
        spy.clear();
    }
    ZEZ1800_UI_TextF_Step& row(int r) { return color->rowWidget(r); }
    ui::TextField* field(int r) { return row(r).getNumberTxtF().get(); }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        for (int r = 0; r < Dialog::kRowCount; ++r) out.push_back(row(r).getStringValue());
        return out;
    }
    std::vector<std::int32_t> member(std::int32_t ColorBalanceValues::*m) {
        std::vector<std::int32_t> out;
        for (const auto& c : crops.colorBalances()) out.push_back(c.*m);
        return out;
    }
    // Gives the window point of the knob's centre for a value. The centre can travel the track's
    // width less one knob: -127 lies half a knob from the left end, 0 in the middle and 127 half a
    // knob from the right end. For 60 the fraction is 187 / 254, about 0.74 of that travel.
    ui::Point knobAt(int r, double value) {
        SliderC1400& s = *row(r).getSlider();
        auto* cell = dynamic_cast<ui::SliderCell*>(s.cell());
        const ui::Rect track = s.bounds();
        const ui::Rect knob = cell->knobRectFlipped(track);
        const double x = knob.width() / 2 + (value + 127) / 254 * (track.width() - knob.width());
        return s.convertPointToView({x, knob.midY()}, nullptr);
    }
};

TEST_P(uim_colorbalance, ShowsTheLastFocusedCropAndTypedValuesGoIntoEverySelectedCrop) {
    make();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"10", "20", "30", "40"}));
    EXPECT_EQ(dynamic_cast<ui::FieldEditor*>(color->getWindow()->firstResponder()), nullptr)
        << "opened from the main window's button: no field in editing";
    typeInto(field(Dialog::kChroma), "127");
    tab();
    // The fourth crop isn't selected and keeps its 0. The next check shows that the cyan-red
    // values, different in each crop, aren't levelled to the focused crop's 20 when just the
    // saturation is typed.
    EXPECT_EQ(member(&ColorBalanceValues::chroma), (std::vector<std::int32_t>{127, 127, 127, 0}));
    EXPECT_EQ(member(&ColorBalanceValues::cyanRed), (std::vector<std::int32_t>{2, 20, -6, 0}));
    // The order matters here: the crops are changed and announced first, the two fix posts follow,
    // and the request to remake the crops comes after them together with the histogram's.
    EXPECT_EQ(spy.posts({kFinalreviewUpdate, kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost, kDrawHistgram,
                         kColorFixToMain, kColorFixToDlg, kControlSetYes}),
              (std::vector<Post>{{kDialogValueChangePost, C},
                                 {kFinalreviewUpdate, C},
                                 {kColorFixToMain, C},
                                 {kColorFixToDlg, C},
                                 {kControlSetYes, C},
                                 {kRemakeCropFromCorrectionDlgPost, C},
                                 {kDrawHistgram, C}}));
    EXPECT_EQ(messages, 0);

    spy.clear();
    pause();
    // One below the lowest value, yet four characters long, so the length limit lets it through
    // and the range check has to turn it down.
    typeInto(field(Dialog::kCyanRed), "-128");
    tab();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(row(Dialog::kCyanRed).getStringValue(), "20") << "the focused crop's value is back";
    EXPECT_EQ(row(Dialog::kCyanRed).getSlider()->intValue(), 20);
    EXPECT_EQ(member(&ColorBalanceValues::cyanRed), (std::vector<std::int32_t>{2, 20, -6, 0}));
    EXPECT_EQ(spy.count(kDialogValueChangePost), 0);
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 0) << "nothing changed since the last request";
}

TEST_P(uim_colorbalance, AFifthCharacterIsRefusedAndTextIsNormalised) {
    make();
    // Four characters are the limit and the minus sign counts as one, so the 4 is dropped and
    // "-123" remains, which is within the range.
    typeInto(field(Dialog::kChroma), "-1234");
    EXPECT_EQ(row(Dialog::kChroma).getStringValue(), "-123");
    // One delete for each character of "-123", so that "007" goes into an empty field.
    driver.key("\x7f", 51);
    driver.key("\x7f", 51);
    driver.key("\x7f", 51);
    driver.key("\x7f", 51);
    type("007");
    tab();
    // Leaving the field rewrites its text from the parsed number, and the three selected crops get
    // 7.
    EXPECT_EQ(row(Dialog::kChroma).getStringValue(), "7");
    EXPECT_EQ(member(&ColorBalanceValues::chroma), (std::vector<std::int32_t>{7, 7, 7, 0}));
}

TEST_P(uim_colorbalance, TheSliderWritesOneMemberLiveAndRemakesOnRelease) {
    // Gives the first crop a saturation far from the others and balances of 1, so that the drag
    // can be seen to level the saturation while the three balances stay.
    crops.list[0]->setColorBalance({-50, 1, 1, 1});
    make();
    ui::Window* w = color->getWindow();
    // The drag begins on the knob, which stands at the focused crop's 10. The value it ends on is
    // read back from the slider, since the way from pixels to values needn't end exactly on 60.
    driver.drag(w, knobAt(Dialog::kChroma, 10), knobAt(Dialog::kChroma, 60), 4);
    const std::int32_t v = row(Dialog::kChroma).getSlider()->intValue();
    EXPECT_GT(v, 40);
    EXPECT_EQ(member(&ColorBalanceValues::chroma), (std::vector<std::int32_t>{v, v, v, 0}));
    EXPECT_EQ(member(&ColorBalanceValues::cyanRed), (std::vector<std::int32_t>{1, 20, -6, 0})) << "the balances stay";
    EXPECT_GE(spy.count(kFinalreviewUpdate), 2) << "live";
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1) << "once, at the release";
    EXPECT_EQ(spy.count(kDrawHistgram), 1);
    EXPECT_GE(spy.count(kDialogValueChangePost), 2) << "each step that changed a crop";
    EXPECT_LE(spy.count(kDialogValueChangePost), spy.count(kFinalreviewUpdate));
}

TEST_P(uim_colorbalance, AStepperReleaseWritesOnlyWhenSomethingChanges) {
    make();
    ZEZ1800_UI_TextF_Step& r = row(Dialog::kMagentaGreen);
    // A point on the arrow that counts up. It is kept in window coordinates, so the second click
    // below can use it again.
    const ui::Point up = r.getStepper()->convertPointToView({10, 16}, nullptr);
    driver.click(color->getWindow(), up);
    EXPECT_EQ(r.getStringValue(), "31");
    EXPECT_EQ(member(&ColorBalanceValues::magentaGreen), (std::vector<std::int32_t>{31, 31, 31, 0}));
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
    // A stepper stopped at its end changes nothing: nothing is written or posted.
    for (auto& c : crops.list) c->setColorBalance({0, 0, 127, 0});
    // The crops were changed directly, so the panel is told to load them again; the click then
    // starts from 127 and not from the 31 shown before. The spy is cleared after this, not before
    // it.
    color->updateColorBalanceDialog(&crops.list, crops.templateCrop.get());
    spy.clear();
    pause();
    driver.click(color->getWindow(), up);
    EXPECT_EQ(r.getStringValue(), "127");
    EXPECT_TRUE(spy.posts().empty());
}

TEST_P(uim_colorbalance, AnEmptyListWritesTheTemplateCrop) {
    // Has to come before make, which hands the addresses of the list and the template crop to the
    // dialog.
    crops = emptyList();
    make();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"5", "5", "5", "5"}));
    typeInto(field(Dialog::kYellowBlue), "-9");
    tab();
    // A single member is written; the other three keep the template's 5.
    EXPECT_EQ(crops.templateCrop->getColorBalance(), (ColorBalanceValues{5, 5, 5, -9}));
    // A rejected value shows the template crop's member again.
    pause();
    // Three characters pass the length limit, but 300 is above 127. The row goes back to the -9
    // written a moment ago and not to the 5 it was opened with, so the value is read from the
    // template crop at that time.
    typeInto(field(Dialog::kYellowBlue), "300");
    tab();
    EXPECT_EQ(row(Dialog::kYellowBlue).getStringValue(), "-9");
}

TEST_P(uim_colorbalance, WithoutAFocusedCropARejectedValueShowsZero) {
    crops = noneFocused();
    make();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0", "0", "0", "0"})) << "nothing loaded";
    // A lone minus sign isn't a number and is rejected with the message. With no focused crop
    // there is no value to go back to, so the row shows 0.
    typeInto(field(Dialog::kChroma), "-");
    tab();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(row(Dialog::kChroma).getStringValue(), "0");
    EXPECT_EQ(crops.colorBalances(), before);
}

TEST_P(uim_colorbalance, DefaultsPostsOnlyWhenACropChanges) {
    for (auto& c : crops.list) c->setColorBalance({});
    make();
    clickView(color->resetButton());
    EXPECT_TRUE(spy.posts().empty()) << "all zero already";
    // The focused crop is still all zero and so are the rows. Defaults must therefore look at the
    // selected crops themselves to find that the third one differs.
    crops.list[2]->setColorBalance({0, 3, 0, 0});
    pause();
    clickView(color->resetButton());
    EXPECT_EQ(spy.posts(), (std::vector<Post>{{kDialogValueChangePost, C},
                                              {kFinalreviewUpdate, C},
                                              {kRemakeCropFromCorrectionDlgPost, C},
                                              {kDrawHistgram, C}}));
    EXPECT_EQ(crops.list[2]->getColorBalance(), ColorBalanceValues{});
    spy.clear();
    pause();
    clickView(color->resetButton());
    EXPECT_TRUE(spy.posts().empty()) << "right after: nothing";
}

TEST_P(uim_colorbalance, DefaultsWithAValidPendingValueLeavesEveryRowZero) {
    make();
    // The value is left pending: no tab follows, and the click on Defaults is what ends the
    // editing.
    typeInto(field(Dialog::kCyanRed), "55");
    pause();
    clickView(color->resetButton());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0", "0", "0", "0"}));
    for (const auto& c : crops.list) EXPECT_EQ(c->getColorBalance(), ColorBalanceValues{});
    // Settling the 55 and resetting the crops lead to one remake request between them, not to one
    // each.
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
    EXPECT_EQ(messages, 0);
}

TEST_P(uim_colorbalance, CloseWritesAValidPendingValueAndStaysOpenOnAnInvalidOne) {
    make();
    // Fits in the field but is out of range, so the click on Close first brings up the message and
    // never gets as far as closing.
    typeInto(field(Dialog::kChroma), "999");
    pause();
    clickView(color->closeButton());
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(color->isVisible()) << "the gate swallowed the click";
    EXPECT_EQ(crops.colorBalances(), before);
    spy.clear();
    pause();
    // With a value in range the same click does both: it writes -45 into the selected crops and
    // then closes the panel.
    typeInto(field(Dialog::kChroma), "-45");
    pause();
    clickView(color->closeButton());
    EXPECT_FALSE(color->isVisible());
    EXPECT_EQ(member(&ColorBalanceValues::chroma), (std::vector<std::int32_t>{-45, -45, -45, 0}));
    EXPECT_EQ(
        spy.posts({kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost, kDrawHistgram}),
        (std::vector<Post>{{kDialogValueChangePost, C}, {kRemakeCropFromCorrectionDlgPost, C}, {kDrawHistgram, C}}));
}

TEST_P(uim_colorbalance, WillCloseDlgCountsAnEmptyFieldAsZero) {
    make();
    // Typing the minus sign and deleting it leaves an empty field that still counts as edited.
    // Called directly, willCloseDlg takes it as 0 and writes that into the three selected crops
    // without a message.
    typeInto(field(Dialog::kChroma), "-");
    driver.key("\x7f", 51);
    color->willCloseDlg();
    EXPECT_EQ(member(&ColorBalanceValues::chroma), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(spy.count(kColorFixToMain), 1);
    EXPECT_EQ(messages, 0);
}

TEST_P(uim_colorbalance, WillCloseDlgReplacesAnOutOfRangeValueWithoutAMessage) {
    make();
    // Out of range by three. Unlike the tab key, willCloseDlg goes on after putting the focused
    // crop's 20 back: it writes that 20 into each selected crop, so 2, 20, -6 become 20, 20, 20.
    typeInto(field(Dialog::kCyanRed), "130");
    color->willCloseDlg();
    EXPECT_EQ(row(Dialog::kCyanRed).getStringValue(), "20") << "the focused crop's value";
    EXPECT_EQ(member(&ColorBalanceValues::cyanRed), (std::vector<std::int32_t>{20, 20, 20, 0}));
    EXPECT_EQ(messages, 0);
    // The main window is told of the fix, but the post to the dialogs is left out on this path.
    EXPECT_EQ(spy.posts({kColorFixToMain, kColorFixToDlg}), (std::vector<Post>{{kColorFixToMain, C}}));
}

TEST_P(uim_colorbalance, DisablingCoversTheContentAndTakesTheToolTips) {
    make();
    EXPECT_EQ(row(Dialog::kChroma).getSlider()->toolTip(), "Adjusts the color saturation.");
    EXPECT_EQ(row(Dialog::kYellowBlue).getNumberTxtF()->toolTip(), "Adjusts the balance between the two colors.");
    color->setEnabledAllControl(false);
    EXPECT_TRUE(color->hasDisabledView());
    EXPECT_EQ(row(Dialog::kChroma).getSlider()->toolTip(), "");
    EXPECT_TRUE(color->getWindow()->becomesKeyOnlyIfNeeded());
    // Disabling twice and enabling once must give an enabled panel: the calls set a state and
    // aren't counted.
    color->setEnabledAllControl(false);
    color->setEnabledAllControl(true);
    EXPECT_FALSE(color->hasDisabledView());
    EXPECT_EQ(color->closeButton()->toolTip(), "Closes the color balance window.");
    EXPECT_FALSE(color->getWindow()->becomesKeyOnlyIfNeeded());
}

TEST_P(uim_colorbalance, OlderModelsHaveNoZoomButtonAndTakeTheHeightTheyNeed) {
    // Asks for a height of 352, less than the four rows need; the content is expected to come out
    // at 400 all the same.
    make(1100, 352);
    ui::Window* w = color->getWindow();
    EXPECT_EQ(w->styleMask(), unsigned(ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask));
    ui::View* zoomButton = w->standardWindowButton(ui::WindowZoomButton);
    // The button may be missing or may have an empty frame; either way there is nothing to click.
    EXPECT_TRUE(!zoomButton || ui::IsEmptyRect(zoomButton->frame()));
    ui::View* mini = w->standardWindowButton(ui::WindowMiniaturizeButton);
    EXPECT_TRUE(!mini || ui::IsEmptyRect(mini->frame()));
    EXPECT_EQ(w->contentView()->bounds().height(), 400) << "the saturation row is not cut";
    EXPECT_EQ(w->title(), "Color Balance") << "short enough for the title bar";
    ASSERT_TRUE(color->windowTitleView());
    EXPECT_FALSE(color->windowShouldZoom(w, w->frame()));
    EXPECT_EQ(color->getContentState(), kContentOpen) << "no collapse before 1400";
}

TEST_P(uim_colorbalance, ALongCaptionGoesThroughTheTitleViewOnOlderModels) {
    // The replacement text has to be registered before make, because the caption is looked up
    // while the dialog is being built. The new caption is wider than kTitleViewThreshold, so the
    // title bar stays empty and the title view draws the text.
    dataSource = registerDataSource("com.pelva.test.adjust-desk-long",
                                    "\"COLOR_BALANCE_CAPTION\" = \"Colour Balance of the Selected Frames\";");
    make(1300);
    EXPECT_EQ(color->getWindow()->title(), "");
    ASSERT_TRUE(color->windowTitleView());
    EXPECT_EQ(color->windowTitleView()->getTitle()->stringValue(), "Colour Balance of the Selected Frames");
}

// Each test runs once per Order, so its expectations have to hold for both.
INSTANTIATE_TEST_SUITE_P(Orders, uim_colorbalance, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
