// The histogram panel on the desk: typed points into the selected crops and the refused ones
// through message 1458, a knob drag, the eyedroppers and their picks, Defaults, the only-if-changed
// rule of the 1700 generation, the gray point that stays the loaded crop's, the layouts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_HistogramDialog;
using hist::Point;

// The two flags play different parts in the tests below: the panel shows the points of the focused
// crop, while its edits go into the selected ones.
std::shared_ptr<ZEZ1800_CropInfo> histCrop(bool selected, bool focus, const HistogramPoints& h) {
    auto c = crop(selected, focus, {});
    c->setHistogram(h);
    return c;
}

// Whether a label under v shows text.
bool showsText(const ui::View* v, const std::string& text) {
    // A null view counts as not showing the text, so an expected absence also holds when there is
    // no readout at all. The match is on the whole string: "177" does not pass for "77".
    if (!v) return false;
    if (auto* f = dynamic_cast<const ui::TextField*>(v); f && f->stringValue() == text) return true;
    for (const auto& s : v->subviews()) {
        if (showsText(s.get(), text)) return true;
    }
    return false;
}

// The black, middle and white points keep their defaults, which the panel shows as 0, 128 and 255;
// only the gray balance is the caller's. The four values are master, red, green and blue, in that
// order.
HistogramPoints withGray(ChannelValues gray) {
    HistogramPoints h;
    h.gray = gray;
    return h;
}

// Crop A (selected, not focused) with points of its own, crop B (selected, focused) neutral but for
// its gray balance, and an unselected crop C.
CropDesk twoSelected() {
    // The two selected crops differ in the points and in the gray balance. An edit that starts
    // from the values of B, the focused crop, therefore leaves visible traces in A, such as A's
    // white going from 240 to 255.
    CropDesk d;
    HistogramPoints a;
    a.black = {10, 10, 10, 10};
    a.mid = {100, 100, 100, 100};
    a.white = {240, 240, 240, 240};
    a.gray = {128, 120, 125, 130};
    d.list = {histCrop(true, false, a), histCrop(true, true, withGray({128, 90, 100, 110})),
              histCrop(false, false, HistogramPoints{})};
    return d;
}

// The panel is given the address of crops.list, not a list of its own to start from. Tests may
// therefore assign a new CropDesk to crops before make, but the member has to stay in place while
// the panel lives.
struct uim_histogram : Desk {
    CropDesk crops = twoSelected();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> hist;
    const void* H = nullptr;

    // Opens the panel over the current crops, so a test that needs special points stores them
    // first. Generations below 1200 get the older class with a content height of 352, the others
    // the newer one with 400.
    void make(int generation = 1700, std::int32_t colorMode = 3, double width = 220) {
        info = modelOfGeneration(generation);
        build({[this, generation, width] {
            if (generation < 1200) {
                hist = UIM360_HistogramDialog::initHistogramDialog(&crops.list, crops.templateCrop.get(), true,
                                                                   info.get(), main->window());
                hist->createHistoDialog({width, 352});
            } else {
                hist = Dialog::initHistogramDialog(&crops.list, crops.templateCrop.get(), true, info.get(),
                                                   main->window());
                hist->createHistoDialog({width, 400});
            }
            main->addDialog(hist->window());
        }});
        // The panel class has two bases, so the address of an object depends on the base it is
        // seen through. Posts are compared by the sender's address, hence the cast to AdjustPanel
        // before the pointer loses its type.
        H = static_cast<AdjustPanel*>(hist.get());
        main->openPanel(*hist, [this, colorMode] {
            hist->setColorMode(colorMode);
            hist->showWindow();
            hist->updateHistDialog(crops.templateCrop.get(), &crops.list, true, {300, 200});
        });
        driver.runUntilIdle();
        // Opening the panel may post notices of its own; they are dropped here so that each test
        // counts only what follows make.
        spy.clear();
    }
    // The index -1 stands for the template crop. The result is a copy, so it can be kept as a
    // "before" value while the panel changes the crop.
    HistogramPoints rec(int i) const {
        return i < 0 ? crops.templateCrop->getHistogram() : crops.list[static_cast<std::size_t>(i)]->getHistogram();
    }
    std::string text(Point p) const { return hist->field(p)->stringValue(); }
    std::vector<std::string> fields() const { return {text(Point::Black), text(Point::Mid), text(Point::White)}; }
    void enter(Point p, const std::string& t) {
        pause();
        typeInto(hist->field(p), t);
        tab();
    }
    // A digit is typed and then deleted, which leaves the field empty through real key events.
    // Typing an empty text would send no key and so make no edit to end.
    void erase(Point p) {
        pause();
        typeInto(hist->field(p), "1");
        driver.key("\x7f", 51);
        tab();
    }
    // The centre is taken in the knob's own bounds and converted to the window's coordinates,
    // because the drags are given in those. It has to be asked for again after a move, as the
    // second drag of the knob test does.
    ui::Point knobCentre(Point p) {
        ui::View* k = hist->knob(p);
        return k->convertPointToView({k->bounds().width() / 2, k->bounds().height() / 2}, nullptr);
    }
    // The click comes first because the picked values go to the eyedropper that is on. Handing in
    // the values takes the part of the advanced mode.
    void pick(int button, const cf::Dictionary& values) {
        clickView(hist->spoitButton(button));
        pause();
        hist->spoitValueSet(values);
    }
    // The values are texts, which lets a case pass something that is no number. The gray entry
    // repeats the green one, so a gray mode finds the same number under either key.
    static cf::Dictionary rgb(const char* r, const char* g, const char* b) {
        cf::Dictionary d;
        d.set(hist::kRedValue, cf::Value(r));
        d.set(hist::kGreenValue, cf::Value(g));
        d.set(hist::kBlueValue, cf::Value(b));
        d.set(hist::kGrayValue, cf::Value(g));
        return d;
    }
    // The filter for exact sequences: posts with other names, such as kHistFixToMain or
    // kDrawHistgram, are left out of the comparison, while their absence is not claimed.
    const std::vector<std::string> kChangeNames = {kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost,
                                                   kFinalreviewUpdate, hist::kSpoitToolStartPost,
                                                   hist::kSpoitToolStopPost};
};

// The highest black is white - 10, here 255 - 10 = 245. The test types 246 and then 245, the two
// sides of that bound, and checks the crops as well as the order of the posts.
TEST_P(uim_histogram, BlackBeyondWhiteLessTenIsRefusedAndTheStoredValueComesBack) {
    make();
    EXPECT_EQ(fields(), (std::vector<std::string>{"0", "128", "255"})) << "the focused crop B";
    const std::vector<HistogramPoints> before = {rec(0), rec(1), rec(2), rec(-1)};
    pause();
    typeInto(hist->field(Point::Black), "246");
    // Cleared after the typing and before the tab, so the sequence below holds only what ending
    // the edit posts.
    spy.clear();
    tab();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(text(Point::Black), "0");
    EXPECT_EQ((std::vector<HistogramPoints>{rec(0), rec(1), rec(2), rec(-1)}), before);
    // The last two names of the filter are missing from the expected list on purpose: a refused
    // edit still runs the fix pair and kControlSetYes, but announces no value change and requests
    // no remake.
    EXPECT_EQ(spy.posts({kDlgNotKeyFromHist, kShowErrorFromDlg, messageEntry(kMessageValueOutOfRange),
                         kCloseErrorFromDlg, kDlgBecomeKeyFromHist, kHistFixToMain, kHistFixToDlg, kControlSetYes,
                         kDialogValueChangePost, kRemakeCropFromCorrectionDlgPost}),
              (std::vector<Post>{{kDlgNotKeyFromHist, H},
                                 {kShowErrorFromDlg, H},
                                 {messageEntry(kMessageValueOutOfRange), nullptr},
                                 {kCloseErrorFromDlg, H},
                                 {kDlgBecomeKeyFromHist, H},
                                 {kHistFixToMain, H},
                                 {kHistFixToDlg, H},
                                 {kControlSetYes, H}}));

    pause();
    typeInto(hist->field(Point::Black), "245");
    spy.clear();
    tab();
    // The counter still holds the message of the refused 246; staying at 1 means that 245 raised
    // none.
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(fields(), (std::vector<std::string>{"245", "250", "255"})) << "the middle follows, at white - 5";
    EXPECT_EQ(spy.posts({kDialogValueChangePost, kHistFixToMain, kHistFixToDlg, kControlSetYes, kFinalreviewUpdate,
                         kRemakeCropFromCorrectionDlgPost, kDrawHistgram}),
              (std::vector<Post>{{kDialogValueChangePost, H},
                                 {kHistFixToMain, H},
                                 {kHistFixToDlg, H},
                                 {kControlSetYes, H},
                                 {kFinalreviewUpdate, H},
                                 {kRemakeCropFromCorrectionDlgPost, H},
                                 {kDrawHistgram, H}}));
    // With black at 245 and white at 255 the middle has one place left: 245 + 5 and 255 - 5 are
    // both 250. Only the master values move, since the master channel is the one shown.
    HistogramPoints b = withGray({128, 90, 100, 110});
    b.black.master = 245;
    b.mid.master = 250;
    EXPECT_EQ(rec(1), b);
    HistogramPoints a = before[0];
    a.black.master = 245;
    a.mid.master = 250;
    // A's own white was 240. An edit writes all three points shown in the fields, not just the
    // typed one, so A takes over the 255 of the focused crop B.
    a.white.master = 255;
    a.gray = b.gray;  // every write puts the panel's gray point into each target
    EXPECT_EQ(rec(0), a);
    EXPECT_EQ(rec(2), before[2]) << "not selected";
    EXPECT_EQ(rec(-1), before[3]);
}

// The middle has to keep 5 from either end and white has to keep 10 from black. White 19 fails
// because 10 + 10 = 20 is the lowest it may be, and 256 because it is over 255; an emptied field
// is refused like a bad number.
TEST_P(uim_histogram, TypedPointsAtAndBeyondTheirBounds) {
    struct Case {
        Point field;
        const char* typed;  // "" empties the field
        bool accepted;
        std::vector<std::string> after;
    };
    // Black 10 and white 200 are typed first: the middle's bounds are then 15 and 195.
    const Case cases[] = {
        {Point::Mid, "15", true, {"10", "15", "200"}},      {Point::Mid, "14", false, {"10", "150", "200"}},
        {Point::Mid, "195", true, {"10", "195", "200"}},    {Point::Mid, "196", false, {"10", "150", "200"}},
        {Point::White, "256", false, {"10", "150", "200"}}, {Point::White, "19", false, {"10", "150", "200"}},
        {Point::Black, "", false, {"10", "150", "200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into field " + std::to_string(int(c.field)));
        // The crops outlive the rounds of this loop, and an accepted case changes them, so the
        // starting points are stored anew each time.
        for (auto& cr : crops.list) {
            HistogramPoints h;
            h.black.master = 10;
            h.mid.master = 150;
            h.white.master = 200;
            cr->setHistogram(h);
        }
        make();
        ASSERT_EQ(fields(), (std::vector<std::string>{"10", "150", "200"}));
        if (*c.typed) {
            enter(c.field, c.typed);
        } else {
            erase(c.field);
        }
        EXPECT_EQ(messages, c.accepted ? 0 : 1);
        EXPECT_EQ(fields(), c.after);
        // The fields alone could look right while the crops are not. Crop A is checked because it
        // is selected but not focused, so it gets its values only through a write.
        EXPECT_EQ(hist::channelPoints(rec(0), 0),
                  (hist::Points{std::stoi(c.after[0]), std::stoi(c.after[1]), std::stoi(c.after[2])}));
        // Each round needs a fresh desk within one test, so TearDown and SetUp are called by hand.
        // The panel is released before the desk it was built on goes down, and the message counter
        // is set back for the next case.
        hist.reset();
        messages = 0;
        TearDown();
        SetUp();
    }
}

TEST_P(uim_histogram, AKnobDragWritesEachStepAndRemakesOnceAtMouseUp) {
    make();
    const ui::Point from = knobCentre(Point::Black);
    driver.drag(hist->window(), from, {from.x + 40, from.y}, 4);
    EXPECT_EQ(text(Point::Black), "69") << "27 + 40 = x 67: trunc(41 * 1.7)";
    EXPECT_EQ(hist->knob(Point::Black)->frame().origin.x, 67);
    // The middle follows (each step's field change also ends the field's editing, which takes the
    // new first values, so the ratio is that of the step before).
    const std::int32_t mid = std::stoi(text(Point::Mid));
    // With black at 69 the old proportion gives 69 + 186 * 128 / 255 = 162.4. The ratio is taken
    // again at each step from whole numbers, so rounding can lose a little, and the range allows
    // for it.
    EXPECT_GE(mid, 160);
    EXPECT_LE(mid, 162);
    EXPECT_EQ(rec(0).black.master, 69);
    EXPECT_EQ(rec(1).black.master, 69);
    EXPECT_EQ(rec(0).mid.master, mid);
    EXPECT_EQ(rec(0).white.master, 255);
    EXPECT_GE(spy.count(kDialogValueChangePost), 4) << "each step changed the crops";
    // Unlike the value changes, these three come once for the whole drag. Their order also differs
    // from that of a typed point, where kFinalreviewUpdate comes before the remake and the redraw.
    EXPECT_EQ(spy.posts({kRemakeCropFromCorrectionDlgPost, kDrawHistgram, kFinalreviewUpdate}),
              (std::vector<Post>{{kRemakeCropFromCorrectionDlgPost, H}, {kDrawHistgram, H}, {kFinalreviewUpdate, H}}));

    // Dragged against the white knob: the black field stops at white - 10.
    spy.clear();
    pause();
    const ui::Point again = knobCentre(Point::Black);
    // The knob starts at 67, so 300 more takes the pointer far past the white knob at 177. The
    // limit shows in the knob too: 27 + 245 / 1.7 is 171 once the fraction is dropped.
    driver.drag(hist->window(), again, {again.x + 300, again.y}, 3);
    EXPECT_EQ(text(Point::Black), "245");
    EXPECT_EQ(hist->knob(Point::Black)->frame().origin.x, 171);
    EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), 1);
}

TEST_P(uim_histogram, TheMiddleEyedropperInMasterMovesOnlyTheColourMiddles) {
    // Each channel meets a different limit: red 300 falls to 255 and then to 250, green 2 rises to
    // 0 + 5, and blue 97 falls to 100 - 5 = 95. The master's stored middle of 230 is not kept; it
    // goes to 128 and from there up to 200 + 5.
    HistogramPoints h;
    h.black = {200, 0, 0, 0};
    h.white = {255, 255, 255, 100};
    h.mid = {230, 128, 128, 50};
    for (auto& c : crops.list) c->setHistogram(h);
    make();
    pick(Dialog::kSpoitMidBtn, rgb("300", "2", "97"));
    EXPECT_EQ(text(Point::Mid), "205") << "128 corrected to the master's black + 5";
    for (int i : {0, 1}) {
        const HistogramPoints r = rec(i);
        EXPECT_EQ(r.mid, (ChannelValues{205, 250, 5, 95})) << "picks clamped to 255, to black + 5, to white - 5";
        EXPECT_EQ(r.black, h.black);
        EXPECT_EQ(r.white, h.white);
    }
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitNone);
    // The crop writer announces the change of the master middle, and the pick itself once more.
    EXPECT_EQ(spy.posts(kChangeNames), (std::vector<Post>{{hist::kSpoitToolStartPost, H},
                                                          {kDialogValueChangePost, H},
                                                          {kDialogValueChangePost, H},
                                                          {kFinalreviewUpdate, H},
                                                          {hist::kSpoitToolStopPost, H},
                                                          {kRemakeCropFromCorrectionDlgPost, H}}));
}

// Black and white report 11 and 13, whereas the middle and gray eyedroppers share the state 12, so
// this pair can be told apart by getSpoitButtonState alone.
TEST_P(uim_histogram, SwitchingEyedroppersLeavesOneOnAndAnnouncesItAgain) {
    make();
    clickView(hist->spoitButton(Dialog::kSpoitBlackBtn));
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitBlack);
    pause();
    clickView(hist->spoitButton(Dialog::kSpoitWhiteBtn));
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitWhite);
    EXPECT_EQ(hist->spoitButton(Dialog::kSpoitBlackBtn)->state(), ui::OffState);
    pause();
    clickView(hist->spoitButton(Dialog::kSpoitWhiteBtn));
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitWhite) << "clicking the active one leaves it on";
    EXPECT_EQ(spy.posts({hist::kSpoitToolStartPost}), (std::vector<Post>(3, Post{hist::kSpoitToolStartPost, H})));
    hist->spoitToolStop();
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitNone);
    // The count runs from make on, so it also shows that changing from black to white posted no
    // stop in between.
    EXPECT_EQ(spy.count(hist::kSpoitToolStopPost), 0) << "stopped by the advanced mode: no notification";
}

TEST_P(uim_histogram, PicksInTheColourChannelsAndTheGrayMode) {
    struct Case {
        const char* what;
        std::int32_t colorMode, channel;
        int button;
        cf::Dictionary values;
        std::vector<std::string> fields;
    };
    // The middle keeps its proportion when an end moves: black 40 gives 40 + 215 * 128 / 255 =
    // 147.9, stored as 147. White 5 is raised to 0 + 10, which puts the middle at 5.
    const Case cases[] = {
        {"black in red", 3, 1, Dialog::kSpoitBlackBtn, rgb("40", "90", "250"), {"40", "147", "255"}},
        {"white in blue, stopped at black + 10", 3, 3, Dialog::kSpoitWhiteBtn, rgb("40", "90", "5"), {"0", "5", "10"}},
        {"black in gray from the green value",
         1,
         0,
         Dialog::kSpoitBlackBtn,
         rgb("1", "250", "1"),
         {"245", "250", "255"}},
        {"a text that is no number changes nothing",
         3,
         2,
         Dialog::kSpoitBlackBtn,
         rgb("1", "x", "1"),
         {"0", "128", "255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crops = twoSelected();
        make(1700, c.colorMode);
        // Choosing the channel only stores its number; the update that follows brings that
        // channel's points into the fields. Channel 0 is the master, 1 to 3 are red, green and
        // blue.
        hist->setSelectChanel(c.channel);
        hist->updateHistDialog(crops.templateCrop.get(), &crops.list, true, {300, 200});
        pick(c.button, c.values);
        EXPECT_EQ(fields(), c.fields);
        EXPECT_EQ(hist::channelPoints(rec(1), c.channel),
                  (hist::Points{std::stoi(c.fields[0]), std::stoi(c.fields[1]), std::stoi(c.fields[2])}));
        hist.reset();
        TearDown();
        SetUp();
    }
}

TEST_P(uim_histogram, DefaultsOnNeutralPointsStopsTheEyedropperAndPostsNothingElse) {
    for (auto& c : crops.list) c->setHistogram(HistogramPoints{});
    make();
    clickView(hist->spoitButton(Dialog::kSpoitBlackBtn));
    spy.clear();
    pause();
    clickView(hist->resetButton());
    EXPECT_EQ(spy.posts(kChangeNames), (std::vector<Post>{{hist::kSpoitToolStopPost, H}}));
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitNone);

    // Crop A is not the focused one, and only its gray balance is off neutral. Defaults must look
    // at every selected crop, not just at the values on show, to notice that there is something to
    // change.
    crops.list[0]->setHistogram(withGray({128, 1, 2, 3}));
    spy.clear();
    pause();
    clickView(hist->resetButton());
    EXPECT_EQ(rec(0), HistogramPoints{});
    // The stop notice comes last and is posted although no eyedropper was on any more after the
    // first reset.
    EXPECT_EQ(spy.posts(kChangeNames), (std::vector<Post>{{kDialogValueChangePost, H},
                                                          {kFinalreviewUpdate, H},
                                                          {kRemakeCropFromCorrectionDlgPost, H},
                                                          {hist::kSpoitToolStopPost, H}}));
}

TEST_P(uim_histogram, TheSameValuesAgainPostNothingFrom1700AndBothBefore) {
    struct Case {
        int generation;
        int valueChanges, remakes;
    };
    for (const Case c : {Case{1700, 0, 0}, Case{1600, 1, 1}}) {
        SCOPED_TRACE(c.generation);
        // All crops get the same points and the same gray balance. Since a write also carries the
        // gray point, a crop with a different one would be changed by it and the 1700 case would
        // no longer post nothing.
        for (auto& cr : crops.list) cr->setHistogram(withGray({128, 90, 100, 110}));
        make(c.generation);
        enter(Point::White, "255");
        EXPECT_EQ(spy.count(kDialogValueChangePost), c.valueChanges);
        EXPECT_EQ(spy.count(kRemakeCropFromCorrectionDlgPost), c.remakes);
        EXPECT_EQ(spy.count(kFinalreviewUpdate), 1);
        hist.reset();
        TearDown();
        SetUp();
    }
}

TEST_P(uim_histogram, AKnobMoveOnAnotherCropKeepsThatCropsGrayBalance) {
    make();
    // Crop A alone, picked for gray balance.
    crops.list[0]->setFocus(true);
    crops.list[1]->setFocus(false);
    crops.list[1]->setSelect(false);
    hist->updateHistDialog(crops.templateCrop.get(), &crops.list, true, {300, 200});
    pick(Dialog::kSpoitGrayBtn, rgb("60", "70", "80"));
    EXPECT_EQ(rec(0).gray, (ChannelValues{128, 60, 70, 80}));
    EXPECT_EQ(rec(1).gray, (ChannelValues{128, 90, 100, 110}));
    // Then crop B alone, its black point moved.
    crops.list[0]->setFocus(false);
    crops.list[0]->setSelect(false);
    crops.list[1]->setFocus(true);
    crops.list[1]->setSelect(true);
    hist->updateHistDialog(crops.templateCrop.get(), &crops.list, true, {300, 200});
    // This write carries the panel's gray point along. If the point were still that of crop A, B
    // would end up with 60, 70, 80 just from having its black point typed.
    enter(Point::Black, "30");
    EXPECT_EQ(rec(1).black.master, 30);
    EXPECT_EQ(rec(1).gray, (ChannelValues{128, 90, 100, 110})) << "B keeps its own gray balance";
    EXPECT_EQ(rec(0).gray, (ChannelValues{128, 60, 70, 80}));
}

// The template crop takes the edits only when the list is empty. A list whose crops are all
// unselected gives no target at all, not even the focused crop.
TEST_P(uim_histogram, WithoutASelectedCropEditsWriteNothingAndAnEmptyListWritesTheTemplate) {
    for (auto& c : crops.list) c->setSelect(false);
    make();
    const HistogramPoints b = rec(1);
    enter(Point::Black, "20");
    EXPECT_EQ(rec(1), b);
    EXPECT_EQ(rec(-1), HistogramPoints{});

    // The panel holds pointers to the list and the template crop, so it is released before both
    // are replaced.
    hist.reset();
    TearDown();
    SetUp();
    crops = CropDesk{};
    crops.templateCrop->setHistogram(withGray({128, 7, 8, 9}));
    make();
    enter(Point::White, "200");
    EXPECT_EQ(rec(-1).white.master, 200);
    EXPECT_EQ(rec(-1).gray, (ChannelValues{128, 7, 8, 9}));
}

TEST_P(uim_histogram, StoredPointsBreakingTheRuleAreLoadedUnderIt) {
    HistogramPoints bad;
    bad.black.master = 100;
    bad.mid.master = 100;
    bad.white.master = 100;
    crops.list[1]->setHistogram(bad);
    make();
    // The stored white is kept and the others are moved below it: 100 - 5 = 95 for the middle and
    // 100 - 10 = 90 for black.
    EXPECT_EQ(fields(), (std::vector<std::string>{"90", "95", "100"}));
    const ui::Point from = knobCentre(Point::White);
    // The stored points leave no distance between black and white from which a proportion could be
    // taken; the loaded ones are 10 apart. The drag checks that the middle follows from those and
    // keeps its 5 from white.
    driver.drag(hist->window(), from, {from.x + 10, from.y}, 2);
    EXPECT_GE(std::stoi(text(Point::Mid)), 95);
    EXPECT_LE(std::stoi(text(Point::Mid)), std::stoi(text(Point::White)) - 5);
}

TEST_P(uim_histogram, ChannelsByColourModeAndTheReadout) {
    make(1700, 1);
    EXPECT_EQ(hist->channelPopup().getPopupBT()->numberOfItems(), 1);
    EXPECT_FALSE(hist->spoitButton(Dialog::kSpoitGrayBtn)->isEnabled());
    EXPECT_TRUE(hist->grayReadout() && !hist->grayReadout()->isHidden());
    cf::Dictionary d = rgb("1", "77", "3");
    hist->pixelValueSet(d);
    // Pixel values arriving while no eyedropper is on cause no post of any name, as the call
    // without a filter shows.
    EXPECT_EQ(spy.posts().size(), 0u);
    clickView(hist->spoitButton(Dialog::kSpoitMidBtn));
    hist->pixelValueSet(d);
    EXPECT_TRUE(showsText(hist->grayReadout(), "77")) << "the gray value shows while an eyedropper is on";
    hist->pixelValueSet(cf::Dictionary::null());
    EXPECT_FALSE(showsText(hist->grayReadout(), "77"));

    // The middle eyedropper is still on from the click above, so the mode change has something to
    // switch off. Colour offers the master and three channels, gray a single entry.
    hist->setColorMode(3);
    EXPECT_EQ(hist->channelPopup().getPopupBT()->numberOfItems(), 4);
    EXPECT_EQ(hist->getSpoitButtonState(), hist::kSpoitNone) << "a colour-mode change switches it off";
}

TEST_P(uim_histogram, TheBackgroundIsCentredInAWiderPanelAndOlderModelsHaveTheirLayout) {
    struct Case {
        int generation;
        double width, x0, knobY;
    };
    // Centring leaves (251 - 220) / 2 = 15.5, cut to 15. The knob's x stays 177 because its frame
    // is relative to the background, and the older layout's knobs lie 48 lower, as much as its
    // content height is smaller.
    for (const Case c : {Case{1700, 220, 0, 188}, Case{1700, 251, 15, 188}, Case{1100, 220, 0, 140}}) {
        SCOPED_TRACE(c.width);
        make(c.generation, 3, c.width);
        EXPECT_EQ(hist->backgroundView()->frame().origin.x, c.x0);
        EXPECT_EQ(hist->knob(Point::White)->frame().origin.y, c.knobY);
        EXPECT_EQ(hist->knob(Point::White)->frame().origin.x, 177);
        if (c.x0 > 0) {
            // The drag is measured on the background: a centred panel moves its knobs as a narrow one.
            const ui::Point from = knobCentre(Point::Black);
            driver.drag(hist->window(), from, {from.x + 40, from.y}, 4);
            EXPECT_EQ(text(Point::Black), "69");
        }
        hist.reset();
        TearDown();
        SetUp();
    }
}

TEST_P(uim_histogram, TheFirstTitleBarCloseDuringAnotherPanelsBadEditOnlyHandsTheKeyBack) {
    make();
    // The notice is sent in the name of another panel and makes closeOK false. The first close
    // uses that state up by posting kToneBCMakeKeyFromHist, which is why the second one goes
    // through.
    post(kToneBCChgToDlg, this);
    EXPECT_FALSE(hist->closeOK());
    closeByTitleBar(hist->window());
    EXPECT_TRUE(hist->isVisible());
    EXPECT_EQ(spy.count(kToneBCMakeKeyFromHist), 1);
    pause();
    closeByTitleBar(hist->window());
    EXPECT_FALSE(hist->isVisible());
    // Closing posts the stop notice even though no eyedropper was switched on in this test.
    EXPECT_EQ(spy.count(hist::kSpoitToolStopPost), 1) << "the window closes";
}

// Each test runs once for each Order value, so an expected sequence of posts has to hold under
// both.
INSTANTIATE_TEST_SUITE_P(Orders, uim_histogram, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
