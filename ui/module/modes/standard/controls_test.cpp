// The basic tab's controls: the one rule set over scan mode, colour mode, preview and colour
// setting, the check boxes and the colour-pattern dialog writing into the frames, enabling the
// whole tab, the toolbar's buttons and the scan-information dialog.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/controls/display_manager.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/colourpattern/color_pattern_dlg_window.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/answers.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"

namespace {

using namespace uim::standard::testing;

// A 1700 model with every correction, the film unit and the feeder.
std::shared_ptr<ZEZ1800_UIScannerInfo> everything(const char* generation = "1700") {
    // The flags are passed by name on top of the generation. The default 1700 matters to the
    // tests: the rule that hides the colour pattern on the feeder, for one, is expected from that
    // generation on.
    return scannerOf(generation, {{"ColorPattern", true},
                                  {"AutoDocCorrect", true},
                                  {"AutoPhotoCorrect", true},
                                  {"LUNE", true},
                                  {"ReduceDustForFAU", true},
                                  {"FAU", true},
                                  {"ADF", true}});
}

// One correction box as the user sees it, compared as a whole, so a mismatch in any of the three
// flags fails the case and the message prints all of them.
struct Box {
    bool shown, checked, enabled;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Box. Without it a failed comparison would print the raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "{shown " << b.shown << ", checked " << b.checked << ", enabled " << b.enabled << "}";
}

// Visibility is read from the row and the other two flags from the box itself. A null row counts
// as not shown, but the box is dereferenced unchecked and must exist.
Box boxOf(const std::shared_ptr<NoFocusViewC1400>& row, const std::shared_ptr<ZEZ1800_UI_STD_CheckBox>& box) {
    return {row && !row->isHidden(), box->isChecked(), box->isEnabled()};
}

TEST(uim_basic_controls, TheRuleSetOverScanModeColourModePreviewAndColourSetting) {
    // The fields before removeDust are the state to set up, the rest is what the tab must show for
    // it. The rows below fill them by position, so a field added in the middle shifts every row.
    struct Case {
        const char* what;
        std::int32_t scanMode, source, colorMode;
        bool preview;
        std::int32_t colorSetting;
        Box removeDust, fading, backlight, autoDoc;
        bool colorPattern, previewBtn, scanBtn;
    };
    // Short names keep the rows readable: {N, Y, Y} is a hidden box that is still checked and
    // enabled, {Y, N, N} one that is visible but unchecked and greyed.
    constexpr bool Y = true, N = false;
    // Hidden and disabled are separate results. On the platen photo the remove dust row is hidden
    // while its box stays checked and enabled, whereas film without a preview shows the row with
    // the box unchecked and disabled. That film row is also the one case where Scan is off while
    // Preview is on.
    const Case cases[] = {
        {"platen photo, colour, preview", 0, 0, 3, Y, 0, {N, Y, Y}, {Y, Y, Y}, {Y, Y, Y}, {N, Y, Y}, Y, Y, Y},
        {"platen photo, gray: no fading, backlight",
         0,
         0,
         1,
         Y,
         0,
         {N, Y, Y},
         {Y, N, N},
         {Y, Y, Y},
         {N, Y, Y},
         N,
         Y,
         Y},
        {"ColorSync for colour", 0, 0, 3, Y, 1, {N, Y, Y}, {Y, N, N}, {Y, N, N}, {N, N, N}, N, Y, Y},
        {"no colour setting: pattern still usable", 0, 0, 3, Y, 2, {N, Y, Y}, {Y, N, N}, {Y, N, N}, {N, N, N}, Y, Y, Y},
        {"platen document, no preview", 0, 1, 3, N, 0, {N, N, N}, {N, N, N}, {N, N, N}, {Y, N, N}, N, Y, Y},
        {"feeder without preview", 4, 6, 3, N, 0, {N, N, N}, {N, N, N}, {N, N, N}, {Y, Y, Y}, N, N, Y},
        {"film without preview", 2, 4, 3, N, 0, {Y, N, N}, {Y, N, N}, {Y, N, N}, {N, N, N}, N, Y, N},
        {"film with preview", 2, 4, 3, Y, 0, {Y, Y, Y}, {Y, Y, Y}, {Y, Y, Y}, {N, Y, Y}, Y, Y, Y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tab for each case, so that neither the crop values nor the disabling at the end of
        // the loop body reach the next row.
        Tab t(everything());
        t.show();
        ZEZ1800_StandardMode& m = *t.mode;
        ZEZ1800_CropInfo& T = *m.getTemplateCrop();
        // Each of these corrections is switched on in the template through a list of member
        // pointers. A box that a row expects unchecked is therefore cleared by the rules and not
        // by a zero in the crop.
        for (auto set : {&ZEZ1800_CropInfo::setRemoveDust, &ZEZ1800_CropInfo::setFadingCorrect,
                         &ZEZ1800_CropInfo::setBackLightCorrect, &ZEZ1800_CropInfo::setBookCorrect,
                         &ZEZ1800_CropInfo::setReduceDustFAU, &ZEZ1800_CropInfo::setAutoPhotoCorrect})
            (T.*set)(3);
        // Automatic document correction is on at 1, not at 3 like the setters in the loop above.
        T.setAutoDocCorrect(1);
        T.setColorMode(c.colorMode);
        // The setting is kept per mode. Writing it for 0 to 5 covers every scan mode in the table,
        // so no row can pick up a value left at its default.
        for (std::int32_t mode = 0; mode <= 5; ++mode) t.pref->setColorSetting(mode, c.colorSetting);
        // The members are written directly, which updates no control. The controls are compared
        // only after setValueOfSelectedCrop has run, so all of the state must be in place before
        // that call.
        m.mScanMode = c.scanMode;
        m.mImageSource = c.source;
        m.mHasPreview = c.preview;
        m.setValueOfSelectedCrop(0);
        EXPECT_EQ(boxOf(m.mRemoveDustView, m.mRemoveDustCbx), c.removeDust) << "remove dust";
        EXPECT_EQ(boxOf(m.mFadingCorrectView, m.mFadingCorrectCbx), c.fading) << "fading";
        EXPECT_EQ(boxOf(m.mLightCorrectView, m.mLightCorrectCbx), c.backlight) << "backlight";
        EXPECT_EQ(boxOf(m.mAutoDocCorrectView, m.mAutoDocCorrectCbx), c.autoDoc) << "automatic document";
        EXPECT_EQ(m.mColorPatternBtn->getPushBT()->isEnabled(), c.colorPattern) << "colour pattern";
        // Derived from the scan mode instead of a column of its own: only the feeder row has mode
        // 4, so the row must be visible in all the others.
        EXPECT_EQ(m.mColorPatternView->isHidden(), c.scanMode == 4) << "no colour pattern on the feeder from 1700";
        EXPECT_EQ(m.mPreviewBtn->getColorPushBT()->isEnabled(), c.previewBtn) << "Preview";
        EXPECT_EQ(m.mScanBtn->getColorPushBT()->isEnabled(), c.scanBtn) << "Scan";
        // A disabled window: nothing is enabled, whatever the rules.
        m.setEnabledAllControl(false);
        for (const auto* box : {&m.mRemoveDustCbx, &m.mFadingCorrectCbx, &m.mLightCorrectCbx, &m.mAutoDocCorrectCbx})
            EXPECT_FALSE((*box)->isEnabled());
        EXPECT_FALSE(m.mScanBtn->getColorPushBT()->isEnabled());
        // Enabling must not simply turn everything on. For film without a preview Scan has to stay
        // disabled after this call, because c.scanBtn is false there.
        m.setEnabledAllControl(true);
        EXPECT_EQ(m.mScanBtn->getColorPushBT()->isEnabled(), c.scanBtn) << "enabling runs the rules again";
    }
}

TEST(uim_basic_controls, TheBoxesWriteIntoTheSelectedFramesOrTheTemplate) {
    Tab t(everything());
    t.show();
    ZEZ1800_StandardMode& m = *t.mode;
    m.mScanMode = uim::modes::kScanFilm;
    m.mImageSource = 4;
    m.mHasPreview = true;
    m.setValueOfSelectedCrop(0);
    // Without frames: remove dust writes 3 into the template only and asks no new image.
    const std::size_t before = t.posts.size();
    // check only sets the mark; the notification posted next stands in for the click and carries
    // the inner check box as its object.
    m.mRemoveDustCbx->check(true);
    ns::NotificationCenter::defaultCenter().post("RemoveDustCheckPost", m.mRemoveDustCbx->getCheckBox().get());
    EXPECT_EQ(m.getTemplateCrop()->getRemoveDust(), 3);
    EXPECT_EQ(t.posts.size(), before) << "remove dust asks for no corrected preview";
    // With frames: the selected ones; fading asks for the corrected preview of the selection.
    auto a = m.createCropWithView({10, 10, 50, 50}), b = m.createCropWithView({80, 80, 50, 50});
    // Selection and focus are set separately: selection decides which frames are written, focus
    // which frame the controls display. Frame b gets neither and serves as the control.
    a->setSelect(true);
    // Colour mode 3 is needed for fading, since the gray row of the table above (mode 1) has that
    // box disabled.
    a->setColorMode(3);
    m.setFocus(a.get());
    // This refresh has to come before the check, because it loads the boxes from the focused
    // frame, where fading is still 0, and would clear a mark set earlier.
    m.setValueOfSelectedCrop(0);
    m.mFadingCorrectCbx->check(true);
    ns::NotificationCenter::defaultCenter().post("FadingCorrectCheckPost", m.mFadingCorrectCbx->getCheckBox().get());
    EXPECT_EQ(a->getFadingCorrect(), 3);
    EXPECT_EQ(b->getFadingCorrect(), 0);
    EXPECT_TRUE(m.mFadingCorrectCbx->isChecked()) << "the refresh shows the focused frame";
    EXPECT_EQ(t.count("UpdateImageSetSelectedPost"), 1u);
    m.mAutoDocCorrectCbx->check(true);
    // Called directly with an empty notification, which shows that the handler takes the new state
    // from the box and not from the notification.
    m.autoDocumentCorrectCheck(ns::Notification{});
    EXPECT_EQ(a->getAutoDocCorrect(), 1);
}

// Every correction box writes its value into the selected frame, and only the boxes that change
// the picture ask for the corrected preview of the selection.
TEST(uim_basic_controls, EachCorrectionBoxWritesItsValueAndOnlyPictureChangesAskForAPreview) {
    using Handler = void (ZEZ1800_StandardMode::*)(const ns::Notification&);
    using Box = std::shared_ptr<ZEZ1800_UI_STD_CheckBox> ZEZ1800_StandardMode::*;
    using Getter = std::int32_t (ZEZ1800_CropInfo::*)() const;
    // Member pointers let one loop drive all the boxes. Box is a local alias here and hides the
    // struct of the same name used by the rule table.
    struct Case {
        const char* name;
        Handler handler;
        Box box;
        Getter value;
        std::int32_t on;
        bool asksPreview;
    };
    const Case cases[] = {
        {"remove dust", &ZEZ1800_StandardMode::removeDustCheck, &ZEZ1800_StandardMode::mRemoveDustCbx,
         &ZEZ1800_CropInfo::getRemoveDust, 3, false},
        {"reduce dust", &ZEZ1800_StandardMode::reduceDustFAUCheck, &ZEZ1800_StandardMode::mReduceDustFAUCbx,
         &ZEZ1800_CropInfo::getReduceDustFAU, 3, false},
        {"fading", &ZEZ1800_StandardMode::fadingCorrectCheck, &ZEZ1800_StandardMode::mFadingCorrectCbx,
         &ZEZ1800_CropInfo::getFadingCorrect, 3, true},
        {"backlight", &ZEZ1800_StandardMode::backlightCorrectCheck, &ZEZ1800_StandardMode::mLightCorrectCbx,
         &ZEZ1800_CropInfo::getBackLightCorrect, 3, true},
        {"gutter shadow", &ZEZ1800_StandardMode::bookCorrectCheck, &ZEZ1800_StandardMode::mBookCorrectCbx,
         &ZEZ1800_CropInfo::getBookCorrect, 3, true},
        {"auto document", &ZEZ1800_StandardMode::autoDocumentCorrectCheck, &ZEZ1800_StandardMode::mAutoDocCorrectCbx,
         &ZEZ1800_CropInfo::getAutoDocCorrect, 1, true},
        {"auto photo", &ZEZ1800_StandardMode::autoPhotoCorrectCheck, &ZEZ1800_StandardMode::mAutoPhotoCorrectCbx,
         &ZEZ1800_CropInfo::getAutoPhotoCorrect, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tab t(everything());
        t.show();
        ZEZ1800_StandardMode& m = *t.mode;
        m.mHasPreview = true;
        // Keeps the gutter shadow case from opening its notice. No modal answer is set up in this
        // test, so nothing would close the dialog.
        m.mBookCorrectMsg = false;
        auto a = m.createCropWithView({10, 10, 50, 50}), b = m.createCropWithView({80, 80, 50, 50});
        a->setSelect(true);
        a->setColorMode(3);
        m.setFocus(a.get());
        m.setValueOfSelectedCrop(0);
        // Stops the case before the following lines dereference a box that was not created.
        ASSERT_TRUE(m.*c.box);
        (m.*c.box)->check(true);
        (m.*c.handler)(ns::Notification{});
        // The inner parentheses are required, since a call binds tighter than the member pointer
        // operator.
        EXPECT_EQ(((*a).*c.value)(), c.on);
        EXPECT_EQ(((*b).*c.value)(), 0) << "an unselected frame keeps its value";
        // The tab is new for each case, so the exact count belongs to this one handler call; a
        // second request for the same click would fail too.
        EXPECT_EQ(t.count("UpdateImageSetSelectedPost"), c.asksPreview ? 1u : 0u);
    }
}

TEST(uim_basic_controls, TheGutterShadowBoxShowsItsNoticeFirst) {
    Tab t(everything());
    t.show();
    Answers answers(t.driver);
    ZEZ1800_StandardMode& m = *t.mode;
    m.mImageSource = 1;
    m.mHasPreview = true;
    m.setValueOfSelectedCrop(0);
    m.mBookCorrectCbx->check(true);
    // The answer is queued before the handler runs, because the notice is modal and has to be
    // answered while bookCorrectCheck is still on the stack.
    answers.then({true, true});
    m.bookCorrectCheck(ns::Notification{});
    EXPECT_EQ(answers.shown, std::vector<std::string>{"notice"});
    EXPECT_EQ(m.getTemplateCrop()->getBookCorrect(), 3);
    // Once answered this way the notice is switched off, so the later call leaves the number of
    // shown dialogs at 1.
    EXPECT_FALSE(m.showBookCorrectMsg());
    m.mBookCorrectCbx->check(false);
    m.bookCorrectCheck(ns::Notification{});
    EXPECT_EQ(m.getTemplateCrop()->getBookCorrect(), 0);
    EXPECT_EQ(answers.shown.size(), 1u);
}

TEST(uim_basic_controls, TheColourPatternDialogAppliesItsBalanceOnOkOnly) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        Tab t(everything());
        t.show();
        ZEZ1800_StandardMode& m = *t.mode;
        m.mHasPreview = true;
        ZEZ1800_CropInfo& T = *m.getTemplateCrop();
        // The 44 in the first slot marks the value the dialog must leave alone, and the zeros make
        // its own changes visible: pressing green and then OK turns {44, 0, 0, 0} into {44, -5,
        // 10, -5}.
        T.setColorBalance({44, 0, 0, 0});
        // Replaces the step that runs the dialog. The tab is captured by reference, which is fine
        // as it outlives the handler call below; ok is captured by value.
        t.mode->runColorPattern = [&t, ok](ZEZ1800_ColorPatternDialog& d, ui::Window* parent) {
            // The script must be registered before showDialog, which returns only when the modal
            // dialog ends. The first function selects the dialog's own window, the second acts
            // inside it.
            t.driver.onModal([&d](ui::Window* w) { return w == d.window(); },
                             [&d, ok](ui::testing::Driver& driver) {
                                 d.colourButton(colourpattern::kGreen)->performClick();
                                 // The cast gives both branches of the conditional one pointer
                                 // type, as the two buttons are otherwise of different classes.
                                 ui::View* button = ok ? static_cast<ui::View*>(d.okButton()) : d.cancelButton();
                                 driver.click(button->window(), ui::testing::Finder::centre(button));
                             });
            return d.showDialog(parent);
        };
        m.colorPatternOpen(ns::Notification{});
        if (ok)
            EXPECT_EQ(T.getColorBalance(), (ColorBalanceValues{44, -5, 10, -5}))
                << "chroma kept, the rest the dialog's";
        else
            EXPECT_EQ(T.getColorBalance(), (ColorBalanceValues{44, 0, 0, 0}));
        EXPECT_EQ(t.count("updateImageSetTemplatePost"), ok ? 1u : 0u);
    }
}

TEST(uim_basic_controls, TheHelpButtonPostsTheUsageLogFirstFrom1700) {
    for (const char* generation : {"1500", "1700"}) {
        SCOPED_TRACE(generation);
        Tab t(scannerOf(generation));
        t.mode->toolHelpButtonClick(ns::Notification{});
        // Compared as strings, because comparing two char pointers would compare addresses and not
        // the text.
        const bool v1700 = std::string(generation) == "1700";
        // An assertion that stops the case, since the checks below read the first and last post
        // and would index an empty list if none had been made.
        ASSERT_EQ(t.names(), v1700 ? (std::vector<std::string>{"setALMUserInterfaceData", "OpenHelpBookPost"})
                                   : std::vector<std::string>{"OpenHelpBookPost"});
        if (v1700) {
            EXPECT_EQ(t.posts[0].object, &t.module);
            EXPECT_EQ(t.posts[0].userInfo.get("HELP").intValue(), 1);
        }
        const Post& help = t.posts.back();
        EXPECT_EQ(help.object, t.mode.get());
        EXPECT_EQ(help.userInfo.get("HelpMode").intValue(), 1);
        EXPECT_EQ(help.userInfo.get("HELP").isNull(), !v1700) << "one dictionary for both posts";
    }
}

TEST(uim_basic_controls, ThePlatenThumbnailButtonWithoutAPreviewOnlySwitches) {
    Tab t(scannerOf("1500", {{"PlatenThumbnail", true}}));
    t.show();
    t.mode->toolPlatenThumbnailButtonClick(ns::Notification{});
    EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanPlatenThumbnail);
    EXPECT_EQ(t.count("Preview_Scan"), 0u);
    EXPECT_FALSE(t.mode->getChangeThumbnailMode());
    t.mode->toolPlatenThumbnailButtonClick(ns::Notification{});
    EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanPlaten);
    // With a preview the switch asks the scan module to redraw it.
    t.mode->mHasNonThumPreview = true;
    t.mode->toolPlatenThumbnailButtonClick(ns::Notification{});
    t.mode->toolPlatenThumbnailButtonClick(ns::Notification{});
    // Two presses, into the thumbnails and back, give one request in total, so only one direction
    // of the switch asks for a redraw.
    EXPECT_EQ(t.count("Preview_Scan"), 1u);
    EXPECT_TRUE(t.mode->getChangeThumbnailMode());
}

// Into the film thumbnails the crops and the preview go, and without a preview the film size is
// the none size; back at the film view the preview shows again and the size stays.
TEST(uim_basic_controls, TheFilmThumbnailButtonHidesThePreviewAndBringsItBack) {
    Tab t(scannerOf("1500", {{"FAU", true}}));
    t.show();
    // The film view is set up through the members, not through a button, so that the first press
    // below is the one that enters the thumbnails.
    t.mode->mScanMode = uim::modes::kScanFilm;
    t.mode->mFilmThumbnail = false;
    ASSERT_TRUE(t.mode->mPreview);
    t.mode->toolFilmThumbnailButtonClick(ns::Notification{});
    EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanFilmThumbnail);
    EXPECT_TRUE(t.mode->mFilmThumbnail);
    EXPECT_TRUE(t.mode->mCropList.empty());
    EXPECT_TRUE(t.mode->mPreview->isHidden());
    EXPECT_EQ(t.mode->mTemplateCrop->getPaperSize(), 21);
    EXPECT_EQ(t.count("Preview_Scan"), 0u);
    t.mode->toolFilmThumbnailButtonClick(ns::Notification{});
    EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanFilm);
    EXPECT_FALSE(t.mode->mFilmThumbnail);
    EXPECT_FALSE(t.mode->mPreview->isHidden());
    EXPECT_EQ(t.mode->mTemplateCrop->getPaperSize(), 21);
}

TEST(uim_basic_controls, TheInformationButtonOpensCentredOnceAndClosesOnTheSecondPress) {
    Tab t(everything());
    // A visible frame away from the screen's origin (a bar at the left and one at the bottom): a
    // centring that forgets where the frame starts lands elsewhere.
    const ui::Rect visible(120, 40, 1320, 837);
    t.driver.backend().setScreens({{ui::Rect(0, 0, 1440, 900), visible}});
    // Confirms that the display manager sees the replaced screen; otherwise the positions below
    // would be measured against the wrong frame.
    ASSERT_EQ(CUIM_DisplayManagerC1400().getVisibleDisplayFrame(), visible);
    t.show();
    // Creates the information dialog that the button toggles. The reference taken below is valid
    // only after this call.
    t.mode->initModelessDialogs();
    ASSERT_TRUE(t.mode->mInfoDialog);
    ZEZ1800_InfoDialog& d = *t.mode->mInfoDialog;
    t.mode->toolScanInfoButtonClick(ns::Notification{});
    ASSERT_TRUE(d.isVisible());
    const ui::Rect frame = d.getWindow()->frame();
    EXPECT_EQ(frame.origin.x, visible.origin.x + std::floor((visible.size.width - frame.size.width) / 2));
    EXPECT_EQ(frame.origin.y, visible.origin.y + std::floor((visible.size.height - frame.size.height) / 2));
    // Rules out centring with the origin inside the division. For a width of 400 the right x is
    // 120 + 460 = 580, while that formula gives 1040 / 2 = 520; the difference is 60 at any width.
    EXPECT_NE(frame.origin.x, std::floor((visible.origin.x + visible.size.width - frame.size.width) / 2));
    t.mode->toolScanInfoButtonClick(ns::Notification{});
    EXPECT_FALSE(d.isVisible());
    ui::Rect moved = frame;
    // Shifted off centre while closed, so that a dialog centred again on reopening would show up
    // in the x position.
    moved.origin.x += 37;
    d.getWindow()->setFrame(moved, false);
    t.mode->toolScanInfoButtonClick(ns::Notification{});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.getWindow()->frame().origin.x, moved.origin.x) << "placed once";
    t.mode->toolScanInfoButtonClick(ns::Notification{});
}

TEST(uim_basic_controls, TheDataSizeRowCountsPixelsIn64Bits) {
    Tab t(everything());
    t.show();
    t.mode->initModelessDialogs();
    ZEZ1800_CropInfo& T = *t.mode->getTemplateCrop();
    // 100 000 x 100 000 pixels: past 32 bits.
    T.setOutputSize_Pixel96({100000, 100000});
    T.setResolution(9600);
    t.mode->setValueInfoDialog(T, true, true);
    const std::string shown =
        t.mode->mInfoDialog->textRow(adjust::scaninfo::Item::PixelSize)->getValueTxt()->stringValue();
    // The product is 10 000 000 000, while an unsigned 32-bit count ends at 4 294 967 295 and
    // would wrap to 1 410 065 408.
    EXPECT_EQ(shown, "10000000000");
}

TEST(uim_basic_controls, EnablingWhileTheWindowClosesDoesNothingAndTheCoverComesAndGoes) {
    Tab t(everything());
    t.show();
    ZEZ1800_StandardMode& m = *t.mode;
    m.setEnabledAllControl(false);
    // Must exist before its parent is looked up. The cover sits on the window's content view for
    // as long as the tab is disabled.
    ASSERT_TRUE(m.mDisabledView);
    EXPECT_EQ(m.mDisabledView->superview(), t.window()->contentView());
    EXPECT_FALSE(t.window()->isEnabled());
    EXPECT_FALSE(m.mPrefBtn->getPushBT()->isEnabled() || m.mCloseWindowBtn->getPushBT()->isEnabled());
    // With the close flag set, the enabling call must leave both the window and the cover
    // untouched. Clearing the flag and repeating the same call shows that the flag alone held it
    // back.
    t.window()->setCloseFlg(true);
    m.setEnabledAllControl(true);
    EXPECT_FALSE(t.window()->isEnabled());
    EXPECT_TRUE(m.mDisabledView) << "closing: nothing changes";
    t.window()->setCloseFlg(false);
    m.setEnabledAllControl(true);
    EXPECT_TRUE(t.window()->isEnabled());
    EXPECT_FALSE(m.mDisabledView);
    EXPECT_TRUE(m.mPrefBtn->getPushBT()->isEnabled());
}

TEST(uim_basic_controls, MouseEventsWithoutAnEventObjectAreIgnored) {
    Tab t(everything());
    t.show();
    ns::Notification n;
    n.name = "MouseEventOnPreviewPost";
    n.userInfo = cf::Dictionary();
    // The dictionary does have the key, but with a number where an event object belongs. The
    // second round uses a null dictionary, so both ways of lacking an event are covered for both
    // handlers.
    n.userInfo.set("event", 3);
    // Showing the tab may already have recorded calls, so the list is emptied right before the
    // handlers run.
    recordedCalls(t.mode).clear();
    t.mode->mouseEventOnPreview(n);
    t.mode->mouseEventOnThumbnail(n);
    n.userInfo = cf::Dictionary::null();
    t.mode->mouseEventOnPreview(n);
    t.mode->mouseEventOnThumbnail(n);
    EXPECT_TRUE(recordedCalls(t.mode).empty());
}

TEST(uim_basic_controls, TheDeleteKeyRemovesTheSelectedFramesOutsideTheThumbnailView) {
    Tab t(everything());
    t.show();
    ZEZ1800_StandardMode& m = *t.mode;
    m.mHasPreview = true;
    auto a = m.createCropWithView({10, 10, 50, 50}), b = m.createCropWithView({80, 80, 50, 50});
    a->setSelect(true);
    m.setFocus(a.get());
    m.deleteKeyDownOnPreview(ns::Notification{});
    // Stops the test if the list is empty, because the next line reads element 0.
    ASSERT_EQ(m.getCropList().size(), 1u);
    EXPECT_EQ(m.getCropList()[0], b);
    // The focus was on the deleted frame and must pass to the one that is left.
    EXPECT_TRUE(b->isFocus());
    EXPECT_EQ(t.count("RemakeDeleteCropPost"), 1u);
    m.mScanMode = uim::modes::kScanPlatenThumbnail;
    // The frame is selected on purpose: without a selection the key would have nothing to delete,
    // and the unchanged count would say nothing about the thumbnail view.
    b->setSelect(true);
    m.deleteKeyDownOnPreview(ns::Notification{});
    EXPECT_EQ(m.getCropList().size(), 1u) << "nothing in the thumbnail view";
}

}  // namespace
