// The preferences dialog's frame: the model matrix (tabs, sections, texts, enabling, tool tips,
// width), typed numbers committed by OK, Return and clicks elsewhere, the string helpers, the
// window that grows for a tab that does not fit, captions as data, and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/cf/plist.h"
#include "platform/ui/button.h"
#include "platform/ui/matrix.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/testing/prefs_fixture.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;
using Strings = std::vector<std::string>;

// Identifiers of the section views of one tab's content view, top to bottom.
Strings sectionsOf(ui::View* content) {
    // Only direct subviews with an identifier count, so nested controls and unnamed helper views
    // don't appear in the list.
    std::vector<ui::View*> views;
    for (const auto& v : content->subviews())
        if (!v->identifier().empty()) views.push_back(v.get());
    // The y axis points up, so the larger minY is the higher section and comes first. Sections
    // with equal minY would come out in no fixed order, because std::sort is not stable.
    std::sort(views.begin(), views.end(),
              [](ui::View* a, ui::View* b) { return a->frame().minY() > b->frame().minY(); });
    Strings ids;
    for (ui::View* v : views) ids.push_back(v->identifier());
    return ids;
}

// Every control with an identifier: enabled exactly while it has a tool tip (a matrix: every cell).
void expectTipsFollowEnabling(ui::TabView* tabs) {
    // Raw pointers are enough here: the tab view owns the tree, and nothing changes it while the
    // list is in use.
    std::vector<ui::View*> views;
    // A std::function rather than auto, because the lambda calls itself by name and needs a
    // declared type for that.
    std::function<void(ui::View*)> collect = [&](ui::View* v) {
        if (!v->identifier().empty()) views.push_back(v);
        for (const auto& s : v->subviews()) collect(s.get());
    };
    // Starts from the view of each tab item, so controls on tabs that are not selected are checked
    // as well.
    for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) collect(tabs->tabViewItemAtIndex(i)->view());
    for (ui::View* v : views) {
        auto* control = dynamic_cast<ui::Control*>(v);
        if (!control) continue;
        // Titles carry no tips; OK, Cancel and the tab view neither.
        if (dynamic_cast<ui::TextField*>(v) && !dynamic_cast<NumberFieldC1400*>(v)) continue;
        if (v->identifier() == "mOkBtn" || v->identifier() == "mCancelBtn" || v->identifier() == "mTabView") continue;
        // A matrix keeps its tips per cell but is enabled as a whole, so the cell in column 0 of
        // each row is compared with the one matrix flag. Other controls are compared directly.
        if (auto* m = dynamic_cast<ui::Matrix*>(v)) {
            for (int row = 0; row < m->numberOfRows(); ++row)
                EXPECT_EQ(m->hasToolTipForCell(m->cellAtRow(row, 0)), m->isEnabled())
                    << v->identifier() << " row " << row;
        } else {
            EXPECT_EQ(v->hasToolTip(), control->isEnabled()) << v->identifier();
        }
    }
}

// One model and what its dialog must show. The section lists are compared whole and in order, top
// to bottom, so an extra or misplaced section fails too. The two maps check just the identifiers
// they name; an empty map checks nothing.
struct MatrixRow {
    Model model;
    Strings tabs;  // labels in order
    Strings preview, scan, color;
    std::map<std::string, bool> enabled;        // identifiers whose enabling the row fixes
    std::map<std::string, std::string> titles;  // identifier of a radio or text → its title text
};

// Starts from Model's defaults, sets the generation, then lets f change single fields. An empty
// std::function converts to false, so make(1400) is simply the default model of that generation.
Model make(int gen, const std::function<void(Model&)>& f = {}) {
    Model m;
    m.generation = gen;
    if (f) f(m);
    return m;
}

// The rows up to 1300 expect this order, those from 1400 on the next one. The order also fixes
// indexes used further down: with make(1400), PREVIEW is tab 1 and PREF_CAPTION_COLOR is tab 3.
const Strings kOldTabs = {"PREVIEW", "SCAN", "PREF_CAPTION_COLOR", "PREF_CAPTION_SCANNER"};
const Strings kNewTabs = {"PREF_CAPTION_SCANNER", "PREVIEW", "SCAN", "PREF_CAPTION_COLOR"};
const Strings kTwoPreview = {"mStartPrevView", "mCropPrevView"};
const Strings kThreePreview = {"mStartPrevView", "mCropPrevView", "mThumbSizeView"};
const Strings kColor = {"mColorSyncView", "mAutoToneView", "mMonitorGammaView"};

// The initialisers follow the field order of MatrixRow: model, tabs, preview, scan, color,
// enabled, titles. The three section lists share one type, so swapping two of them still compiles.
// Both tests that walk all rows use this function, and the number of scan entries also decides
// which window height is expected.
std::vector<MatrixRow> matrixRows() {
    return {
        {make(310, [](Model& m) { m.closeSelect = false; }),
         kOldTabs,
         kTwoPreview,
         {"mAutoExitView"},
         kColor,
         {{"mAutoExitCbx", true}},
         {{"mPrevRadio", "PREF_LABEL_PREV_START_1200"}}},
        {make(1200, [](Model& m) { m.fau = m.cis = m.colorDocument = m.bit16 = true; }),
         kOldTabs,
         kThreePreview,
         {"mUILessView", "mAdvancedView", "mAutoExitView"},
         kColor,
         {{"mColorModeCbx", true}, {"mSmallSizeCbx", false}, {"mBitEnabledCbx", true}, {"mThumbRadio", false}},
         {{"mPrevRadio", "PREF_LABEL_PREV_START_1200"},
          {"mThumbRadio", "PREF_LABEL_THUMB_SIZE_1200"},
          {"mAutoExitRadio", "PREF_LABEL_AUTOCLOSE"}}},
        // A two-sided feeder without the order choice: speed only.
        {make(1300,
              [](Model& m) {
                  // Paper size 33 has to be in the list, because the matrix test asks each paper
                  // size popup it finds for number 33 and expects PAPERSIZE_33.
                  m.adf = m.twoSided = m.adfSpeed = true, m.sizes1 = {33, 1};
              }),
         kOldTabs,
         kTwoPreview,
         {"mAutoExitView", "mADFHighSpeedView", "mAutoModeView"},
         kColor,
         {{"mADFPaperSizePopup", true}},
         {{"mAutoModeTitle", "PREF_FULLAUTO_LABEL"}}},
        // A multifunction device of 1400 with 16 bits on the platen: greyed, no tip.
        {make(1400,
              [](Model& m) {
                  // Both size lists contain 33 for the lookup in the popups. This row has six Scan
                  // sections, so the width test expects its window to be higher than kPrefsHeight.
                  m.mfp = m.bit16 = m.fau = m.adf = m.twoSided = m.adfSpeed = m.adfOrder = true, m.sizes1 = {33, 2},
                  m.sizes2 = {33};
              }),
         kNewTabs,
         kThreePreview,
         {"mAutoExitView", "mUILessView", "mAdvancedView", "mADFHighSpeedView", "mADFOrderRejectView", "mAutoModeView"},
         kColor,
         {{"mBitEnabledCbx", false}, {"mSmallSizeCbx", false}},
         {{"mPrevRadio", "PREF_LABEL_PREV_START_1400 CAPTION"},
          {"mThumbRadio", "PREF_LABEL_THUMB_SIZE_1400"},
          {"mAutoExitRadio", "PREF_LABEL_AUTOCLOSE_1400 CAPTION"},
          {"mAdvancedTitle", "PREF_ADVANCED_LABEL"}}},
        {make(1500, [](Model& m) { m.mfp = m.bit16 = m.largeScan = m.platenThumbnail = true; }),
         kNewTabs,
         kThreePreview,
         {"mAutoExitView", "mAdvancedView"},
         kColor,
         {{"mBitEnabledCbx", true}, {"mEnableLargeScanCbx", true}, {"mThumbRadio", true}},
         {{"mThumbRadio", "PREF_LABEL_THUMB_SIZE_1500"}}},
        {richestModel(),
         kNewTabs,
         kThreePreview,
         {"mAutoExitView", "mUILessView", "mAdvancedView", "mADFHighSpeedView", "mADFOrderRejectView", "mAutoModeView"},
         kColor,
         {{"mSmallSizeCbx", true}, {"mColorModeCbx", true}, {"mBitEnabledCbx", true}},
         {}},
        {make(1700, [](Model& m) { m.cis = m.colorDocument = true, m.alwaysAutoTone = false; }),
         kNewTabs,
         kTwoPreview,
         {"mAutoExitView", "mUILessView"},
         {"mColorSyncView", "mMonitorGammaView"},
         {{"mColorModeCbx", true}},
         {}},
    };
}

class uim_prefs_matrix : public PrefsTest {};

// Builds the dialog once per row and compares it from the outside in: tab labels, sections,
// enabling, texts, popups, separators, tips. The EXPECT checks let the remaining rows run, while a
// failed ASSERT ends the whole test.
TEST_F(uim_prefs_matrix, EachModelGetsItsTabsSectionsTextsAndEnabling) {
    for (const MatrixRow& row : matrixRows()) {
        SCOPED_TRACE(row.model.name());
        // Fresh preferences for each row, set before build(), so no value carries over from the
        // model before.
        prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
        build(row.model);
        // A plain pointer into the dialog, valid until the reset at the end of this pass.
        ui::TabView* tabs = dialog->mTabView->getTabView().get();
        Strings labels;
        for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) labels.push_back(tabs->tabViewItemAtIndex(i)->label());
        EXPECT_EQ(labels, row.tabs);
        // Finds the page by label because its index depends on the model: PREVIEW is 0 in the old
        // order and 1 in the new. The label must be present, since an unknown one gives
        // labels.size(), one past the last tab.
        const auto content = [&](const std::string& label) {
            const auto at = std::find(labels.begin(), labels.end(), label) - labels.begin();
            return tabs->tabViewItemAtIndex(static_cast<int>(at))->view();
        };
        EXPECT_EQ(sectionsOf(content("PREVIEW")), row.preview);
        EXPECT_EQ(sectionsOf(content("SCAN")), row.scan);
        EXPECT_EQ(sectionsOf(content("PREF_CAPTION_COLOR")), row.color);
        EXPECT_FALSE(sectionsOf(content("PREF_CAPTION_SCANNER")).empty())
            << "the Scanner tab's groups: prefs_scanner_test";
        // The ASSERT guards the dereference below it: an identifier that is absent, or that
        // belongs to something other than a control, makes the cast null.
        for (const auto& [id, on] : row.enabled) {
            auto* control = dynamic_cast<ui::Control*>(byId(id));
            ASSERT_TRUE(control) << id;
            EXPECT_EQ(control->isEnabled(), on) << id;
        }
        // The three radios are reached through the dialog's members, since their title is a
        // separate text object. Other identifiers are looked up as text fields, and "(none)" turns
        // an absent one into a failed comparison instead of a null access.
        const auto titleOf = [&](const std::string& id) -> std::string {
            if (id == "mPrevRadio") return dialog->mPrevRadio->getTitleTxt()->stringValue();
            if (id == "mThumbRadio") return dialog->mThumbRadio->getTitleTxt()->stringValue();
            if (id == "mAutoExitRadio") return dialog->mAutoExitRadio->getTitleTxt()->stringValue();
            auto* text = dynamic_cast<ui::TextField*>(byId(id));
            return text ? text->stringValue() : "(none)";
        };
        for (const auto& [id, title] : row.titles) EXPECT_EQ(titleOf(id), title) << id;
        // The casts give both list elements one common type, which the braced list needs for auto.
        // A null pointer stays null through the cast.
        for (auto* popup : {static_cast<ZEZ1800_UI_PopupButton*>(dialog->mADFPaperSizePopup.get()),
                            static_cast<ZEZ1800_UI_PopupButton*>(dialog->mADFPaperSizeDuplexPopup.get())}) {
            // Models without this popup have nothing to check here.
            if (!popup) continue;
            EXPECT_EQ(popup->getTitleAtAtRepresentedNumber(33), "PAPERSIZE_33");
            // Measured against the content rectangle, not the frame, because the sections are laid
            // out inside the tab view's border.
            const double right = tabs->contentRect().width() - 2;
            EXPECT_DOUBLE_EQ(popup->getPopupBTRect().maxX(), right) << "2 points inside the right edge";
        }
        // Every tab: the first section's separator hidden, the others shown, all inside the tab.
        for (auto* sep : {dialog->mStartPrevSep.get(), dialog->mColorSyncSep.get()}) EXPECT_TRUE(sep->isHidden());
        for (auto* sep : {dialog->mCropPrevSep.get(), dialog->mMonitorGammaSep.get()}) EXPECT_FALSE(sep->isHidden());
        // The topmost Scan section varies: mUILessView for the 1200 row, mAutoExitView for the
        // others. Taking it from the row needs a scan list that is not empty.
        const std::string firstScan = row.scan.front();
        for (const auto& id : row.scan) {
            auto* view = byId(id);
            ASSERT_TRUE(view);
            // Starts as true, so a section without a separator counts as hidden. That passes for
            // the first section and fails for a later one, which must show its line.
            bool hidden = true;
            for (const auto& s : view->subviews())
                if (dynamic_cast<SeparatorC1400*>(s.get())) hidden = s->isHidden();
            EXPECT_EQ(hidden, id == firstScan) << id;
        }
        expectTipsFollowEnabling(tabs);
        // Releases this row's dialog before the next is built; tabs and the pointers from byId()
        // must not be used after this.
        dialog.reset();
    }
}

TEST_F(uim_prefs_matrix, TheWindowIs30WiderThanTheWidestSectionAndStays545High) {
    for (const MatrixRow& row : matrixRows()) {
        SCOPED_TRACE(row.model.name());
        // The false leaves out the layout step, so the sections still have their own widths when
        // they are measured. The test runs setAllControlPoint() itself afterwards.
        build(row.model, {}, false);
        // The sections' own widths, before the layout makes them as wide as their tab.
        double widest = 0;
        // Takes the largest right edge over the sections of all tabs, not just the visible one,
        // because the window has a single width for all of them.
        ui::TabView* tabs = dialog->mTabView->getTabView().get();
        for (int i = 0; i < tabs->numberOfTabViewItems(); ++i)
            for (const auto& section : tabs->tabViewItemAtIndex(i)->view()->subviews())
                widest = std::max(widest, section->frame().maxX());
        // Guards the width check below: with no sections found, widest would stay 0 and the test
        // would merely compare the window with 30.
        EXPECT_GT(widest, 0);
        dialog->setAllControlPoint();
        // The content rectangle leaves out the title bar, whose height belongs to the platform and
        // not to the dialog.
        const ui::Rect content = dialog->getWindow()->contentRectForFrameRect(dialog->getWindow()->frame());
        EXPECT_DOUBLE_EQ(content.width(), 30 + widest);
        // Six Scan sections do not fit in 545 points; everything fewer keeps the height.
        if (row.scan.size() < 6) {
            EXPECT_DOUBLE_EQ(content.height(), kPrefsHeight);
        } else {
            EXPECT_GT(content.height(), kPrefsHeight);
        }
        // The next pass builds its own dialog, so the measured one is released first.
        dialog.reset();
    }
}

// The richest model fills the Scan tab past 545 points: window and tab view grow by the shortfall
// and every section of every tab lies inside its tab.
TEST_F(uim_prefs_matrix, ATabThatDoesNotFitMakesTheWindowGrowInsteadOfClipping) {
    Model m = richestModel();
    build(m);
    ui::TabView* tabs = dialog->mTabView->getTabView().get();
    const ui::Rect content = dialog->getWindow()->contentRectForFrameRect(dialog->getWindow()->frame());
    EXPECT_GT(content.height(), kPrefsHeight);
    // The tab view begins kTabViewY above the bottom of the content and reaches its top, so
    // whatever height the window gains goes entirely to the tab view.
    EXPECT_DOUBLE_EQ(tabs->frame().height(), content.height() - kTabViewY);
    // A start value above any real coordinate, so the first section replaces it.
    double lowest = 1e9;
    for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
        ui::View* page = tabs->tabViewItemAtIndex(i)->view();
        for (const auto& section : page->subviews()) {
            // Both bounds are needed: a minY below 0 means clipped at the bottom, a maxY beyond
            // the content height means clipped at the top.
            EXPECT_GE(section->frame().minY(), 0) << section->identifier();
            EXPECT_LE(section->frame().maxY(), tabs->contentRect().height()) << section->identifier();
            lowest = std::min(lowest, section->frame().minY());
        }
    }
    // Taken over all tabs, the lowest section must touch the bottom edge exactly. Growing too
    // little would make this negative, growing too much would leave it positive.
    EXPECT_DOUBLE_EQ(lowest, 0) << "grown by exactly the shortfall";
}

// ---- typed gamma

class uim_prefs_commit : public PrefsTest {
protected:
    // Steps given to then() are queued and run in order once open() shows the dialog. The base
    // SetUp comes first because it prepares prefs and the script. Opening the color tab is the
    // first step, so the gamma field is reachable for whatever a test adds.
    void SetUp() override {
        PrefsTest::SetUp();
        prefs->setMonitorGamma(1.8);
        then([this] { clickTab("PREF_CAPTION_COLOR"); });
    }
    // Looks the field up at each call. The dialog doesn't exist yet while a test queues its steps,
    // so this may be called only from inside a step.
    ui::TextField* gamma() const { return dialog->mGammaTextF->getNumberField().get(); }
    // The text is captured by value: the step runs after this call has returned, when a reference
    // could point to a destroyed temporary.
    void typeGamma(const std::string& text) {
        then([this, text] { typeInto(gamma(), text); });
    }
    void clickOk() { click(dialog->mOkBtn->getPushBT().get()); }
    void clickCancel() { click(dialog->mCancelBtn->getPushBT().get()); }
};

// 2.239 is the telling input: cutting gives 2.23, rounding would give 2.24.
TEST_F(uim_prefs_commit, OkCommitsTheTypedGammaCutToTwoDecimals) {
    typeGamma("2.239");
    then([this] { clickOk(); });
    // Runs the queued steps and comes back when the dialog has ended, so the checks on ending and
    // prefs belong after it.
    open(make(1400));
    EXPECT_EQ(ending, PrefsEnding::Ok);
    EXPECT_TRUE(dialog->isOkClose());
    EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 2.23);
    EXPECT_TRUE(messages.empty());
}

TEST_F(uim_prefs_commit, AnOutOfRangeGammaKeepsTheDialogOpenUntilTheNextOk) {
    typeGamma("20");
    thenMessage([this] { clickOk(); });
    // Runs after the message is gone. The refused text has been replaced by the stored value, so
    // the second OK commits 1.80 and can close.
    then([this] {
        EXPECT_EQ(gamma()->stringValue(), "1.80") << "the stored gamma is back";
        EXPECT_TRUE(dialog->getWindow()->isVisible());
        clickOk();
    });
    open(make(1400));
    // Comparing the whole list also proves that the second OK raised no further message.
    EXPECT_EQ(messages, std::vector<int>{kMessageGammaOutOfRange});
    EXPECT_EQ(ending, PrefsEnding::Ok);
    EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 1.8);
}

// Return does two things, committing the field and pressing the default button. After a refusal
// the press must not go through, or the dialog would commit a second time or close.
TEST_F(uim_prefs_commit, ReturnOnARefusedGammaShowsOneMessageAndTheNextOkCloses) {
    typeGamma("20");
    thenMessage([this] { returnKey(); });
    then([this] {
        EXPECT_TRUE(dialog->getWindow()->isVisible()) << "the default button's press was swallowed";
        clickOk();
    });
    open(make(1400));
    EXPECT_EQ(messages, std::vector<int>{kMessageGammaOutOfRange});
    EXPECT_EQ(ending, PrefsEnding::Ok);
    EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 1.8);
}

TEST_F(uim_prefs_commit, ATabClickCommitsFirstAndChangesOnlyWhenTheValueIsTaken) {
    typeGamma("2.5");
    then([this] { clickTab("PREVIEW"); });
    // The accepted 2.5 is in the dialog's own data, not yet in prefs. That separation is what lets
    // Cancel at the end leave prefs at 1.8.
    then([this] {
        EXPECT_EQ(selectedTab(), 1) << "taken: the tab changed";
        EXPECT_DOUBLE_EQ(dialog->getData()->getMonitorGamma(), 2.5);
        clickTab("PREF_CAPTION_COLOR");
    });
    // The second half starts on the color tab again, with a value outside the range, so the same
    // click must now be refused.
    typeGamma("20");
    thenMessage([this] { clickTab("PREVIEW"); });
    then([this] {
        EXPECT_EQ(selectedTab(), 3) << "refused: the tab stays";
        clickTab("PREVIEW");
    });
    then([this] {
        EXPECT_EQ(selectedTab(), 1) << "the next click commits the stored value and proceeds";
        clickCancel();
    });
    open(make(1400));
    EXPECT_EQ(messages, std::vector<int>{kMessageGammaOutOfRange});
    EXPECT_EQ(ending, PrefsEnding::Cancel);
    EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 1.8) << "Cancel keeps the preferences";
}

// The stored gamma differs from the default, so a Defaults click swallowed by a gate left shut
// would show as 2.20 here.
TEST_F(uim_prefs_commit, TypingTheStoredValueBackReopensTheGates) {
    // Replaces the 1.8 from SetUp. The queued steps haven't run yet, so the dialog opens with 2.2.
    prefs->setMonitorGamma(2.2);
    // Two edits with no commit between them: 3 differs from the stored value, 2.2 equals it again.
    typeGamma("3");
    typeGamma("2.2");
    // One click only, on purpose: if it were swallowed, the field would still show 2.20 in the
    // next step.
    then([this] { click(dialog->mGammaResetBtn->getPushBT().get()); });
    then([this] {
        EXPECT_EQ(gamma()->stringValue(), "1.80") << "Defaults acted on the first click";
        clickOk();
    });
    open(make(1400));
    EXPECT_TRUE(messages.empty());
    EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 1.8);
}

// Typed, then Tab: the field's own action commits.
TEST_F(uim_prefs_commit, TypedValuesAreCutOrRefused) {
    // The stored member is what prefs must hold after OK. For a refused value that is the 1.8 set
    // before each case.
    struct Case {
        const char* typed;
        double stored;
        bool refused;
    };
    // 0.29 is there for binary fractions: 0.29 * 100 is slightly below 29 in a double, so a plain
    // floor would store 0.28. 9.999 must stay 9.99 and not become 10.
    const Case cases[] = {{"2.349", 2.34, false},
                          {"9.999", 9.99, false},
                          {"0.099", 1.8, true},
                          {"10.5", 1.8, true},
                          {"0.29", 0.29, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // All cases share one fixture, so the messages and the gamma left by the previous case are
        // reset first. Otherwise a refused case could find 2.34 instead of 1.8.
        messages.clear();
        prefs->setMonitorGamma(1.8);
        // For the first case SetUp has already queued this step. Each open() uses the script up,
        // so later cases find it empty and must queue the tab click again.
        if (script.empty()) then([this] { clickTab("PREF_CAPTION_COLOR"); });
        typeGamma(c.typed);
        // Key code 48 is the Tab key. A refused value brings up a message, which needs the step
        // variant that handles one.
        if (c.refused)
            thenMessage([this] { driver.key("\t", 48); });
        else
            then([this] { driver.key("\t", 48); });
        then([this] { clickOk(); });
        open(make(1400));
        EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), c.stored);
        EXPECT_EQ(messages, c.refused ? std::vector<int>{kMessageGammaOutOfRange} : std::vector<int>{});
        dialog.reset();
    }
}

// ---- helpers

TEST(uim_prefs_helpers, RoundDownCutsDecimalDigitsTowardMinusInfinity) {
    // Minus infinity, not zero: -2.239 becomes -2.24 and -0.001 becomes -0.01. Yet -2.2 must stay
    // -2.20, although -2.2 * 100 falls just below -220 in a double. Parsing takes the leading
    // number, so "2.5abc" gives 2.50, and text without digits gives 0.00.
    const std::pair<const char*, const char*> cases[] = {
        {"", "0.00"},     {"2.239", "2.23"}, {"-2.239", "-2.24"}, {"1.8", "1.80"},      {".", "0.00"},
        {".5", "0.50"},   {"1.", "1.00"},    {"2.5abc", "2.50"},  {"abc", "0.00"},      {"-0.001", "-0.01"},
        {"0.29", "0.29"}, {"9.999", "9.99"}, {"-2.2", "-2.20"},   {"  3.14159", "3.14"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ZEZ1800_PrefsDialog::roundDownForString(text, 2), expected) << text;
    // With 0 digits the decimal point goes as well.
    EXPECT_EQ(ZEZ1800_PrefsDialog::roundDownForString("7.99", 0), "7");
    EXPECT_EQ(ZEZ1800_PrefsDialog::roundDownForString("1.25", 1), "1.2");
}

TEST(uim_prefs_helpers, DeleteLastSlashTakesOneTrailingSlashButNotTheRoot) {
    // "/a//" loses one slash and keeps the other, while "/" and the empty string come back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/", "/data"}, {"/data", "/data"}, {"/", "/"}, {"", ""}, {"/a//", "/a/"}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ZEZ1800_PrefsDialog::deleteLastSlashAtPath(path), expected) << path;
}

// ---- captions, missing keys, release

class uim_prefs_texts : public PrefsTest {};

TEST_F(uim_prefs_texts, ACaptionFormatTakesTheCaptionOnceAndShowsTheRestLiterally) {
    // Set before build(), because the dialog asks the module for its bundle when it is
    // constructed; a later change would not reach it.
    module->setBundle(
        registerEchoVariant("com.pelva.test.prefs-caption", {{"PREF_LABEL_PREV_START_1400", "%s %s %d%n"}}));
    build(make(1400));
    // Only the first %s takes the caption. In a real printf call the second %s and the %d would
    // read arguments nobody passed, and %n would write to memory, so the text must be treated as
    // data.
    EXPECT_EQ(dialog->mPrevRadio->getTitleTxt()->stringValue(), "CAPTION %s %d%n");
}

TEST_F(uim_prefs_texts, AMissingKeyShowsThePlaceholderAndTheDialogGoesOn) {
    build(make(1400));
    // Row 1 is the second choice of the crop radio; its title has no entry in the test bundle.
    auto* cell = dynamic_cast<ui::ButtonCell*>(dialog->mCropRadio->getRadioBT()->cellAtRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title(), "none");
}

// The simulated models with the real tables: no text is missing.
TEST_F(uim_prefs_texts, TheSimulatedModelsShowNoMissingText) {
    module->setBundle(kRealSource);
    for (const char* model : {"sim-ccd2/QLSIM-CCD2", "sim-ccd4/QLSIM-CCD4", "sim-cis/QLSIM-CIS"}) {
        SCOPED_TRACE(model);
        const auto plist = cf::readPlistFile(std::string(QL_SOURCE_DIR) + "/resources/models/" + model + ".xml");
        ASSERT_TRUE(plist);
        // Depth-first search for the first ScannerInfo dictionary, so the test doesn't depend on
        // how deeply the model file nests it. A null dictionary means not found and tests as
        // false, which lets the loops go on to the next child.
        std::function<cf::Dictionary(const cf::Value&)> find = [&](const cf::Value& v) -> cf::Dictionary {
            if (v.kind() == cf::Kind::Dictionary) {
                if (v.dictionary().contains("ScannerInfo")) return v.dictionary().get("ScannerInfo").dictionary();
                for (const auto& entry : v.dictionary())
                    if (auto d = find(entry.second)) return d;
            }
            if (v.kind() == cf::Kind::Array)
                for (const auto& child : v.array())
                    if (auto d = find(child)) return d;
            return cf::Dictionary::null();
        };
        const cf::Dictionary scannerInfo = find(*plist);
        ASSERT_TRUE(scannerInfo);
        // Assembled by hand because the scanner info comes from a file and not from a Model. The
        // scanner info and profiles are set before the controls are created, and the layout comes
        // last because it places controls that must already exist.
        dialog = std::make_shared<ZEZ1800_PrefsDialog>();
        dialog->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(scannerInfo));
        dialog->setProfileCMList(profileFixture());
        dialog->createPreferenceDialog();
        dialog->setData(prefs.get());
        dialog->setAllControlPoint();
        ui::TabView* tabs = dialog->mTabView->getTabView().get();
        for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
            EXPECT_NE(tabs->tabViewItemAtIndex(i)->label(), "none");
            ui::View* page = tabs->tabViewItemAtIndex(i)->view();
            // Texts sit in different places depending on the control: a view's title, a field's
            // string, matrix cells and popup items. The last two are not subviews, so the
            // recursion alone would miss them.
            std::function<void(ui::View*)> walk = [&](ui::View* v) {
                EXPECT_NE(v->title(), "none") << v->identifier();
                if (auto* f = dynamic_cast<ui::TextField*>(v)) {
                    EXPECT_NE(f->stringValue(), "none");
                }
                if (auto* m = dynamic_cast<ui::Matrix*>(v)) {
                    for (const auto& cell : m->cells()) EXPECT_NE(cell->title(), "none");
                }
                if (auto* p = dynamic_cast<ui::PopUpButton*>(v)) {
                    for (int k = 0; k < p->numberOfItems(); ++k) EXPECT_NE(p->itemTitleAtIndex(k), "none");
                }
                for (const auto& s : v->subviews()) walk(s.get());
            };
            walk(page);
        }
        // The window title lies outside the tab pages and needs its own check.
        EXPECT_NE(dialog->getWindow()->title(), "none");
        dialog.reset();
    }
}

TEST_F(uim_prefs_texts, ReleaseWithEveryOptionalSectionMissingIsCleanAndLatePostsReachNothing) {
    // Switches off the optional features that are on by default, so the members checked below stay
    // null and release has to cope with that.
    Model bare = make(
        310, [](Model& m) { m.closeSelect = false, m.alwaysAutoTone = false, m.sfs = false, m.scannerTest = false; });
    build(bare);
    EXPECT_FALSE(dialog->mThumbSizeView);
    EXPECT_FALSE(dialog->mUILessView);
    EXPECT_FALSE(dialog->mAdvancedView);
    EXPECT_FALSE(dialog->mAutoToneView);
    EXPECT_FALSE(dialog->mOffTimeTxtF);
    // Shares ownership of the button so it outlives the dialog; its address is the sender of the
    // notification posted after the release.
    const std::shared_ptr<NoFocusButtonC1400> ok = dialog->mOkBtn->getPushBT();
    // Off and on again while the optional controls are null, so both directions have to skip them.
    dialog->setEnabledMouseDownOnControl(false);
    dialog->setEnabledMouseDownOnControl(true);
    dialog.reset();
    // The dialog is gone by now. An observer still registered for either notification would be
    // called on a destroyed object.
    ns::NotificationCenter::defaultCenter().post(kPreferenceOkPost, ok.get());
    ns::NotificationCenter::defaultCenter().post("TAB_DOWN", nullptr);
    // There is no value to compare: getting here without a crash is the result.
    SUCCEED();
}

TEST_F(uim_prefs_texts, TheDialogAsksTheModuleForTheBundleOnceAtCreation) {
    // The counter is compared with its earlier value, so questions asked by the fixture don't
    // matter.
    const int before = module->bundleQuestions();
    ZEZ1800_PrefsDialog d;
    EXPECT_EQ(module->bundleQuestions(), before + 1);
    EXPECT_FALSE(d.getWindow()) << "no window before createPreferenceDialog";
    // Null data is accepted even before any control exists, and getData() hands the null back.
    d.setData(nullptr);
    EXPECT_EQ(d.getData(), nullptr);
}

}  // namespace
