// The advanced tab's image sources: the transitions with their confirmations and records, the
// film-size change, the feeder layout by generation and the input source for the scan module.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/main_window.h"

namespace {

using ui::testing::Finder;
using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;

// The tab in its window with the seven sources in its pop-up; messages answered OK or Cancel, and
// their texts recorded.
struct Sources {
    // Members are built in the order declared and destroyed in reverse, so the driver exists
    // before the tab and outlives it.
    ui::testing::Driver driver;
    AdvTab t;
    // Bound to the mode that t owns, so t has to be declared before it.
    ZEZ1800_ExtendMode& m;
    // Read at the moment a message opens, so a test may still set it after construction, as the
    // cancelling test does.
    bool answerOk = true;
    std::vector<std::string> asked;
    explicit Sources(const std::string& generation = "1500") : t(generation), m(*t.mode) {
        // Each item's index equals its code, 0 to 6, so an item appended later lands at index 7.
        for (int code = 0; code <= 6; ++code)
            m.getImgSrcPopup()->addPopupItemWithTitle("source " + std::to_string(code), code);
        t.tab->selectTabViewItemAtIndex(1);
        t.window->getWindow()->makeKeyAndOrderFront();
        driver.runUntilIdle();
        // The handler keeps this, so the object must stay at its address while the driver can call
        // it. The predicate accepts whichever window runs modally, so an unexpected message is
        // answered too and shows up in asked.
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ui::Window* w = ui::Application::sharedApplication().keyWindow();
                           // A failed ASSERT returns from this lambda alone: the button is not
                           // clicked, and the test body carries on afterwards.
                           ASSERT_TRUE(w);
                           auto* label = Finder::byType<NoFocusTextFieldC1400>(w);
                           // A window without a label still adds an empty entry, so the size of
                           // asked counts the messages even where no text is found.
                           asked.push_back(label ? label->stringValue() : "");
                           ui::View* button = Finder::byTitle(w, answerOk ? "OK" : "Cancel");
                           ASSERT_TRUE(button);
                           d.click(w, Finder::centre(button));
                       });
    }
    // Puts the tab at a source as a transition would have left it.
    void at(std::int32_t code) {
        // The fields are written directly, so nothing is posted, confirmed or saved to the
        // records; a test starts from the state without the side effects of reaching it.
        m.mImageSource = code;
        // Code 0 gives scan mode 0, codes 1 to 4 give 2, codes 5 and 6 give 4. Film gets 2 here,
        // whereas choosing film from the platen ends in 3.
        m.mScanMode = code == 0 ? 0 : code >= 5 ? 4 : 2;
        m.getTemplateCrop()->setImageSource(code);
        // The feeder rows are really laid out, so that leaving the feeder has a layout to undo.
        if (code >= 5) m.setADFControl(true, 0);
    }
    // Selects the item, then calls the handler with the notification itself. A confirmation opened
    // by the handler is answered by the modal handler above, and the driver then runs until idle
    // so that the checks see the finished transition.
    void choose(std::int32_t code) {
        m.getImgSrcPopup()->selectAtRepresentedNumber(code);
        m.imageSourceChange(ns::Notification{"AdvImageSourceChangePost", m.getImgSrcPopup()->getPopupBT().get(), {}});
        driver.runUntilIdle();
    }
    // The new crop also enters the mode's crop list; the cancelling test counts on finding exactly
    // this one there.
    std::shared_ptr<ZEZ1800_CropInfo> focusedCrop() {
        auto crop = m.createCropWithView({20, 20, 200, 100});
        crop->setSelect(true);
        crop->setFocus(true);
        return crop;
    }
};

// Reads the last posting. The result is -99 when nothing was posted, or when the value is absent,
// which no expected number (0 to 6) can match, so a missing notification fails the comparison.
std::int64_t postedSource(const NotificationRecorder& rec) {
    const auto* e = rec.last("changeInputSourcePost");
    return e && e->userInfo ? e->userInfo.get("InputSource").intValue(-99) : -99;
}

TEST(adv_sources, ChoosingTheSourceInForceDoesNothingNotEvenARefresh) {
    Sources s;
    NotificationRecorder rec;
    // Building the fixture may already have recorded calls; clearing them lets the comparison
    // below cover the whole list.
    recordedCalls(s.m).clear();
    s.choose(0);
    // Comparing the whole list, not a count, proves that no refresh and no message followed the
    // handler's own entry.
    EXPECT_EQ(recordedCalls(s.m), (std::vector<std::string>{"imageSourceChange"}));
    EXPECT_EQ(rec.count("changeInputSourcePost"), 0);
}

TEST(adv_sources, ACodeOutsideTheSourcesStartsNoTransitionButRefreshes) {
    Sources s;
    NotificationRecorder rec;
    s.m.getImgSrcPopup()->addPopupItem("no number");  // an item without a number reads -1
    s.m.getImgSrcPopup()->select(7);
    ASSERT_EQ(s.m.getImgSrcPopup()->getRepresentedNumber(), -1);
    recordedCalls(s.m).clear();
    // The handler is called directly because choose() selects by represented number, which would
    // replace the selection made by index.
    s.m.imageSourceChange(ns::Notification{"AdvImageSourceChangePost", nullptr, {}});
    EXPECT_EQ(s.m.mImageSource, 0);
    EXPECT_EQ(rec.count("changeInputSourcePost"), 0);
    // The refresh still runs, since the pop-up has moved to an item that does not match the source
    // and must be put back.
    EXPECT_EQ(countCalls(recordedCalls(s.m), "setValueOfSelectedCrop:0"), 1);
    EXPECT_EQ(s.m.getImgSrcPopup()->getRepresentedNumber(), 0) << "the refresh shows the source in force";
}

TEST(adv_sources, TheOtherColourOfTheSameFilmAsksOnlyForAZoomPreviewAndTakesThePreviewAgain) {
    // A fresh fixture for each pass keeps the recorded calls and messages of one from counting in
    // the other.
    for (const bool zoom : {false, true}) {
        SCOPED_TRACE(zoom);
        Sources s;
        s.at(1);
        s.m.mHasPreview = true;
        s.m.mZoomScan = zoom;
        // Sources 1 and 3 share the film record at index 1. The colour mode placed in its second
        // slot is the one the template must show once source 3 is in force.
        s.m.mImgSrcSetting[1].colorMode[1] = 1;
        // Gives the transition a crop to remove; with an empty list the check further down would
        // pass without proving anything.
        s.focusedCrop();
        NotificationRecorder rec;
        s.choose(3);
        EXPECT_EQ(s.asked.size(), zoom ? 1u : 0u);
        EXPECT_EQ(countCalls(recordedCalls(s.m), "message:1414"), zoom ? 1 : 0);
        EXPECT_EQ(s.m.mImageSource, 3);
        EXPECT_TRUE(s.m.mCropList.empty());
        EXPECT_EQ(s.m.getTemplateCrop()->getColorMode(), 1);
        EXPECT_EQ(postedSource(rec), 5);
        EXPECT_EQ(rec.count("Preview_Scan"), 1) << "the preview is taken again";
        EXPECT_EQ(rec.count("Clear_Preview"), 0) << "the preview image stays";
    }
}

TEST(adv_sources, AnotherFilmAsksClearsThePreviewAndCarriesTheFocusedCrop) {
    Sources s;
    s.at(1);
    s.m.mHasPreview = true;
    s.m.mImgSrcSetting[1].resolution = 2400;
    // The record says 0 and the crop below says 1, so the template's final value tells which of
    // the two was used.
    s.m.mImgSrcSetting[1].descreen = 0;
    auto crop = s.focusedCrop();
    crop->setDescreen(1);
    crop->setOutputSize(4);
    NotificationRecorder rec;
    s.choose(2);
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(countCalls(recordedCalls(s.m), "message:1001"), 1);
    EXPECT_FALSE(s.m.mHasPreview);
    EXPECT_EQ(rec.count("Clear_Preview"), 1);
    EXPECT_TRUE(s.m.mCropList.empty());
    const auto& tmpl = *s.m.getTemplateCrop();
    EXPECT_EQ(tmpl.getImageSource(), 2);
    EXPECT_EQ(tmpl.getDescreen(), 1) << "the focused crop's settings, not the record's";
    // The 2400 was set on the film record; the test sets no resolution on the crop itself.
    EXPECT_EQ(tmpl.getResolution(), 2400);
    EXPECT_EQ(postedSource(rec), 4);
    // The dialogs gave up the key window around the message.
    EXPECT_EQ(rec.count("DLG_NOT_KEY_FROM_MAIN"), 1);
    EXPECT_EQ(rec.count("DLG_BECOME_KEY_FROM_MAIN"), 1);
}

TEST(adv_sources, CancellingTheConfirmationLeavesEverythingAsItWas) {
    struct Case {
        std::int32_t from, to;
        bool zoom;
        const char* message;
    };
    // The pairs cover film to another film, the same film in another colour, platen to film,
    // platen to feeder and film to platen. The second needs zoom, because without it that change
    // asks nothing and there would be no message to cancel.
    for (const Case& c :
         {Case{1, 2, false, "message:1001"}, Case{1, 3, true, "message:1414"}, Case{0, 1, false, "message:1001"},
          Case{0, 5, false, "message:1001"}, Case{1, 0, false, "message:1001"}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Sources s;
        s.answerOk = false;
        s.at(c.from);
        s.m.mHasPreview = true;
        s.m.mZoomScan = c.zoom;
        s.focusedCrop();
        // Copies taken before the choice, so the comparison below covers every stored record and
        // not just those of the two sources involved.
        const auto records = s.m.mImgSrcSetting;
        const auto scanMode = s.m.mScanMode;
        NotificationRecorder rec;
        s.choose(c.to);
        EXPECT_EQ(countCalls(recordedCalls(s.m), c.message), 1);
        EXPECT_EQ(s.m.mImageSource, c.from);
        EXPECT_EQ(s.m.mScanMode, scanMode);
        EXPECT_EQ(s.m.mImgSrcSetting, records);
        EXPECT_EQ(s.m.mCropList.size(), 1u);
        EXPECT_TRUE(s.m.mHasPreview);
        EXPECT_EQ(rec.count("changeInputSourcePost"), 0);
        EXPECT_EQ(rec.count("Clear_Preview"), 0);
        // choose() had already moved the pop-up to the new source, so cancelling has to move it
        // back.
        EXPECT_EQ(s.m.getImgSrcPopup()->getRepresentedNumber(), c.from);
    }
}

TEST(adv_sources, FeederFiveToSixKeepsA4AndLetterAndReplacesOtherSizes) {
    struct Case {
        std::int32_t from, to, paper, expected;
    };
    // Going from 5 to 6, papers 10 and 17 stay, while 3 is replaced by the locale's 4. Going from
    // 6 to 5, paper 3 stays, so the replacement works in one direction.
    for (const Case& c : {Case{5, 6, 10, 10}, Case{5, 6, 17, 17}, Case{5, 6, 3, 4}, Case{6, 5, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.from) + " paper " + std::to_string(c.paper));
        Sources s;
        // A value that none of the cases starts with, so a replaced size cannot be mistaken for a
        // kept one.
        s.m.mUserLocaleUnits.paperSize = 4;
        s.at(c.from);
        // Both feeder sources use the record at index 2, so the change edits one record instead of
        // moving between two.
        s.m.mImgSrcSetting[2].paperSize = c.paper;
        // Resolution and unit are set on the template alone; finding them again afterwards shows
        // that this change does not reload the template with other values.
        s.m.getTemplateCrop()->setResolution(450);
        s.m.getTemplateCrop()->setUnit(2);
        NotificationRecorder rec;
        s.choose(c.to);
        EXPECT_EQ(s.m.mImgSrcSetting[2].paperSize, c.expected);
        EXPECT_EQ(s.m.getTemplateCrop()->getPaperSize(), c.expected);
        EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 450);
        EXPECT_EQ(s.m.getTemplateCrop()->getUnit(), 2);
        EXPECT_EQ(postedSource(rec), c.to == 5 ? 1 : 2);
        EXPECT_TRUE(s.asked.empty());
    }
}

TEST(adv_sources, FeederToPlatenTakesTheCropsSettingsWholePlatenAnd300Dpi) {
    Sources s;
    s.m.mUserLocaleUnits.paperSize = 4;
    s.at(5);
    auto crop = s.m.getTemplateCrop();
    // Values set on the template, which stands for the current settings here because the test
    // creates no crop of its own.
    crop->setColorMode(1);
    crop->setUnsharpMask(0);
    crop->setDescreen(1);
    crop->setReduceDust(2);
    crop->setGrainCorrect(3);
    crop->setResolution(600);
    // Old platen values that must not survive: 12 has to become 0, the whole platen, and 1200 has
    // to become 300.
    s.m.mImgSrcSetting[0].paperSize = 12;
    s.m.mImgSrcSetting[0].resolution = 1200;
    NotificationRecorder rec;
    s.choose(0);
    const ImgSrcSetting& platen = s.m.mImgSrcSetting[0];
    EXPECT_EQ(platen.colorMode[0], 1);
    EXPECT_EQ(platen.paperSize, 0);
    EXPECT_EQ(platen.resolution, 300);
    EXPECT_EQ(platen.unsharpMask, 0);
    EXPECT_EQ(platen.descreen, 1);
    EXPECT_EQ(platen.reduceDust, 2);
    EXPECT_EQ(platen.grain, 3);
    // The feeder's record is rewritten as well: its paper becomes the locale's 4 and its
    // resolution 300, not the 600 the template had when it was left.
    const ImgSrcSetting& feeder = s.m.mImgSrcSetting[2];
    EXPECT_EQ(feeder.paperSize, 4);
    EXPECT_EQ(feeder.resolution, 300);
    EXPECT_EQ(feeder.descreen, 1);
    EXPECT_EQ(s.m.mScanMode, 0);
    EXPECT_FALSE(s.m.mADFLayout);
    EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 300);
    EXPECT_EQ(postedSource(rec), 0);
}

// Each record keeps the resolution set on its source: platen to film and back brings the
// platen's 600 dpi back, and film again its 4800.
TEST(adv_sources, PlatenToFilmAndBackBringsBackTheResolutionSetOnEach) {
    Sources s;
    s.m.mImgSrcSetting[0].resolution = 300;
    s.m.mImgSrcSetting[1].resolution = 2400;
    // The template's 600 differs from the record's 300, so the record can reach 600 only if
    // leaving the platen saves the template's resolution.
    s.m.getTemplateCrop()->setResolution(600);
    NotificationRecorder rec;
    s.choose(1);
    EXPECT_EQ(s.m.mScanMode, 3) << "film with thumbnails by default";
    EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 2400);
    EXPECT_EQ(s.m.mImgSrcSetting[0].resolution, 600) << "the platen record left";
    EXPECT_EQ(postedSource(rec), 3);
    s.m.getTemplateCrop()->setResolution(4800);
    s.choose(0);
    EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 600);
    EXPECT_EQ(s.m.mImgSrcSetting[1].resolution, 4800) << "the film record left";
    EXPECT_EQ(postedSource(rec), 0);
    s.choose(1);
    EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 4800);
    // One posting for each of the three choices, so no transition posts twice.
    EXPECT_EQ(rec.count("changeInputSourcePost"), 3);
}

TEST(adv_sources, TheInputSourceOfEachCodeAsTheScanModuleNumbersIt) {
    // Indexed by source code: the platen stays 0, film 1 to 4 becomes 3 to 6, and the feeder's 5
    // and 6 become 1 and 2.
    const std::int64_t expected[] = {0, 3, 4, 5, 6, 1, 2};
    for (std::int32_t code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        ZEZ1800_ExtendMode m;
        m.mImageSource = code;
        EXPECT_EQ(m.getInputSourceForPostToSM(), expected[code]);
        // Created inside the loop, so the last posting it holds belongs to the code under test.
        NotificationRecorder rec;
        ZEZ1800_BaseScanMode& base = m;  // the module posts through the base
        base.inputSourceChangePostToSM();
        EXPECT_EQ(postedSource(rec), expected[code]);
        EXPECT_EQ(rec.last("changeInputSourcePost")->object, &m) << "the mode itself without a module";
    }
    ZEZ1800_ExtendMode m;
    // A code beyond the table falls back to 0, the platen's number.
    m.mImageSource = 9;
    EXPECT_EQ(m.getInputSourceForPostToSM(), 0);
}

TEST(adv_sources, TheDetectedFramesEntryChosenTwiceDoesNothingTheSecondTime) {
    Sources s("1600");
    s.at(1);
    s.m.mScanMode = 2;
    s.m.mHasPreview = false;
    s.m.mUseCapsFilmSize = false;
    s.m.mImgSrcSetting[1].paperSize = 21;
    s.m.getFilmSizePopup()->addPopupItemWithTitle("35 mm", 21);
    s.m.getFilmSizePopup()->addPopupItemWithTitle("detected", 34);
    s.m.getFilmSizePopup()->selectAtRepresentedNumber(34);
    // Entry 34 is not stored as a paper size: it sets the flag, and the size in force, 21, stays
    // in the record and is also kept in mFilmSizeWithoutCaps.
    s.m.filmSizeChange(ns::Notification{"AdvFilmSizeChangePost", nullptr, {}});
    EXPECT_TRUE(s.m.mUseCapsFilmSize);
    EXPECT_EQ(s.m.mFilmSizeWithoutCaps, 21);
    EXPECT_EQ(s.m.mImgSrcSetting[1].paperSize, 21);
    recordedCalls(s.m).clear();
    s.m.filmSizeChange(ns::Notification{"AdvFilmSizeChangePost", nullptr, {}});
    // The handler stops straight after recording itself, with no refresh, because the flag is
    // already set.
    EXPECT_EQ(recordedCalls(s.m), (std::vector<std::string>{"filmSizeChange"}));
    // An ordinary size equal to the stored one still clears the detected-frames flag.
    s.m.getFilmSizePopup()->selectAtRepresentedNumber(21);
    s.m.filmSizeChange(ns::Notification{"AdvFilmSizeChangePost", nullptr, {}});
    EXPECT_FALSE(s.m.mUseCapsFilmSize);
}

TEST(adv_sources, AFilmSizeChangeWithAPreviewKeepsOnlyTheFocusedCropOnTheFirstFrame) {
    Sources s("1500");
    s.at(1);
    s.m.mScanMode = 2;
    s.m.mHasPreview = true;
    s.m.mImgSrcSetting[1].paperSize = 21;
    cf::Dictionary frame;
    frame.set("X", 5.0), frame.set("Y", 6.0), frame.set("width", 70.0), frame.set("height", 40.0);
    // Registers one frame for film size 22, giving the focused crop a place to go when that size
    // is chosen.
    s.m.addDefaultFilmSizeRects(22, cf::Array::fromValues({cf::Value(frame)}));
    auto focus = s.focusedCrop();
    auto other = s.m.createCropWithView({300, 20, 50, 50});
    // Leaves the first crop as the single holder of the focus, whatever creating the second one
    // did to it.
    other->setFocus(false);
    s.m.getFilmSizePopup()->addPopupItemWithTitle("120", 22);
    s.m.getFilmSizePopup()->selectAtRepresentedNumber(22);
    s.m.filmSizeChange(ns::Notification{"AdvFilmSizeChangePost", nullptr, {}});
    ASSERT_EQ(s.m.mCropList.size(), 1u);
    // Compares the pointers: the same crop object is kept, not a copy put in its place.
    EXPECT_EQ(s.m.mCropList.front(), focus);
    EXPECT_EQ(focus->getPaperSize(), 22);
    EXPECT_EQ(s.m.mImgSrcSetting[1].paperSize, 22);
    // No focused crop: every crop goes and no frame is placed.
    s.m.createCropWithView({300, 20, 50, 50})->setFocus(false);
    focus->setFocus(false);
    s.m.getFilmSizePopup()->addPopupItemWithTitle("35 mm", 21);
    // Size 21 has a frame too, so the empty list below comes from the missing focus and not from a
    // lack of frames.
    s.m.addDefaultFilmSizeRects(21, cf::Array::fromValues({cf::Value(frame)}));
    s.m.getFilmSizePopup()->selectAtRepresentedNumber(21);
    s.m.filmSizeChange(ns::Notification{"AdvFilmSizeChangePost", nullptr, {}});
    EXPECT_TRUE(s.m.mCropList.empty());
}

TEST(adv_sources, TheFeederRowsAreHiddenAndShownPerGeneration) {
    for (const char* generation : {"1200", "1300", "1700"}) {
        SCOPED_TRACE(generation);
        AdvTab t(generation);
        auto& m = *t.mode;
        // True for 1300 and 1700. These keep the output width and height row in the feeder layout
        // but hide Zoom and Preview; 1200 does the opposite.
        const bool v1300 = std::string(generation) != "1200";
        // Shown first, so that finding it hidden afterwards is the work of the feeder layout.
        m.mFilmSizeView->setHidden(false);
        m.setADFControl(true, 1);
        EXPECT_TRUE(m.mADFLayout);
        EXPECT_FALSE(m.mOrientationView->isHidden());
        EXPECT_FALSE(m.mPaperSizeView->isHidden());
        EXPECT_TRUE(m.mFilmSizeView->isHidden());
        EXPECT_TRUE(m.mOutputSizeView->isHidden());
        EXPECT_EQ(m.mOutputWHView->isHidden(), !v1300);
        EXPECT_EQ(m.mZoomBtn->getPushBT()->isHidden(), v1300);
        EXPECT_EQ(m.mPrevBtn->getColorPushBT()->isHidden(), v1300);
        EXPECT_EQ(countCalls(recordedCalls(m), "setADFControl:1:1"), 1);
        // Entering again lays nothing out again.
        m.mOutputSizeView->setHidden(false);
        m.setADFControl(true, 0);
        EXPECT_FALSE(m.mOutputSizeView->isHidden());
        // Leaving must restore what entering hid on either kind of generation, so these
        // expectations do not depend on v1300.
        m.setADFControl(false, 0);
        EXPECT_FALSE(m.mADFLayout);
        EXPECT_TRUE(m.mOrientationView->isHidden());
        EXPECT_FALSE(m.mOutputSizeView->isHidden());
        EXPECT_FALSE(m.mOutputWHView->isHidden());
        EXPECT_FALSE(m.mZoomBtn->getPushBT()->isHidden());
    }
}

}  // namespace
