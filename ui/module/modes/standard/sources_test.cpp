// The basic tab's source pop-up: what a change within the platen keeps, the confirmation before a
// change of scanner part, the corrections remembered per part, the film holder, the feeder layout
// by generation, and a number the table does not know.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"

namespace {

using namespace uim::standard::testing;
using ui::testing::Finder;

// The tab in its window; message 1001 answered OK or Cancel, and counted.
struct Sources {
    Tab t;
    // Bound to the mode that t owns, so t has to be declared first and outlive it.
    ZEZ1800_StandardMode& m;
    // Read when the question opens, not when the object is built, so a test may set it after
    // construction and before choose().
    bool answerOk = true;
    int asked = 0;
    // Both the film unit and the feeder are present, so sources of all three scanner parts can be
    // chosen in the pop-up.
    explicit Sources(const std::string& generation = "1500")
        : t(scannerOf(generation, {{"FAU", true}, {"ADF", true}}), allMenus(0)), m(*t.mode) {
        t.show();
        // The handler holds this, so a Sources must stay where it was built. The predicate accepts
        // any window, so each modal window that opens counts as a question.
        t.driver.onModal([](ui::Window* w) { return w != nullptr; },
                         [this](ui::testing::Driver& d) {
                             // Counted before the checks below: a missing button still leaves the
                             // question in the count. A failing ASSERT here leaves the lambda, not
                             // the test that called choose().
                             ++asked;
                             ui::Window* w = ui::App().modalWindow();
                             ASSERT_TRUE(w);
                             ui::View* button = Finder::byTitle(w, answerOk ? "OK" : "Cancel");
                             ASSERT_TRUE(button);
                             d.click(w, Finder::centre(button));
                         });
    }
    // Does by hand what a user's choice does: the item is selected first, then the handler runs
    // with the pop-up's control as the notification's object. The pop-up therefore already shows
    // the new source while the mode still holds the old one.
    void choose(std::int32_t source) {
        m.getImgSrcPopup()->selectAtRepresentedNumber(source);
        const ns::Notification n{"ImageSourceChangePost", m.getImgSrcPopup()->getPopupBT().get(), {}};
        m.imageSourceChange(&n);
        // Runs the work that is still pending, so that callers can check state and posts right
        // after choose().
        t.driver.runUntilIdle();
    }
    std::shared_ptr<ZEZ1800_CropInfo> focusedFrame() {
        auto crop = m.createCropWithView({20, 20, 200, 100});
        // The view rectangle times 100, so the frame keeps its position and its 2:1 shape in both
        // units.
        crop->setInputRect_Pixel96({2000, 2000, 20000, 10000});
        crop->setSelect(true);
        m.setFocus(crop.get());
        return crop;
    }
    // Searches from the newest post back, so after several changes it gives the latest. -99 means
    // that no such post was made, while -1 stands for a post without a usable InputSource.
    std::int64_t postedSource() const {
        for (auto it = t.posts.rbegin(); it != t.posts.rend(); ++it)
            if (it->name == "changeInputSourcePost") return it->userInfo.get("InputSource").intValue(-1);
        return -99;
    }
};

// Filled by position, so the order must match the fields of StdImgSrcSetting: {0, 0, 3, 0, 3, 1}
// reads as fading 3, book 3 and automatic document correction 1, the rest off.
StdImgSrcSetting correctionsOf(const ZEZ1800_CropInfo& c) {
    return {c.getRemoveDust(),       c.getReduceDustFAU(), c.getFadingCorrect(),
            c.getBackLightCorrect(), c.getBookCorrect(),   c.getAutoDocCorrect()};
}

// The counterpart of correctionsOf(), but by field name. What is written here must read back there
// as an equal record, which the tests below rely on.
void setCorrections(ZEZ1800_CropInfo& c, const StdImgSrcSetting& s) {
    c.setRemoveDust(s.removeDust);
    c.setReduceDustFAU(s.reduceDustFAU);
    c.setFadingCorrect(s.fading);
    c.setBackLightCorrect(s.backlight);
    c.setBookCorrect(s.book);
    c.setAutoDocCorrect(s.autoDocCorrect);
}

TEST(uim_basic_sources, AnotherPlatenSourceKeepsThePreviewAndAsksForAPreviewWithoutScan) {
    Sources s;
    s.m.mHasPreview = true;
    const auto crop = s.focusedFrame();
    // Starts at 3 because source 3 asks for colour mode 1: the mode really changes, and the
    // channel set to 2 on the next line has a reason to fall back to 0.
    crop->setColorMode(3);
    crop->setHistogram_Channel(2);
    crop->setBookCorrect(3);
    s.choose(3);
    EXPECT_EQ(s.asked, 0) << "no question within the platen";
    EXPECT_EQ(s.m.mImageSource, 3);
    ASSERT_EQ(s.m.getCropList().size(), 1u) << "the frames stay";
    EXPECT_EQ(crop->getColorMode(), 1);
    EXPECT_EQ(crop->getColorAdjust(), 3);
    EXPECT_EQ(crop->getHistogram_Channel(), 0) << "the colour mode changed: tone settings reset";
    EXPECT_EQ(crop->getBookCorrect(), 3) << "its own corrections stay";
    EXPECT_EQ(s.m.getTemplateCrop()->getColorMode(), 1);
    // The preview is requested once, yet the need-scan flag stays false: the picture already held
    // is worked over again.
    EXPECT_EQ(s.t.count("Preview_Scan"), 1u);
    EXPECT_FALSE(s.m.getNeedScan()) << "no new scan of the document";
    EXPECT_EQ(s.t.count("changeInputSourcePost"), 0u);
    EXPECT_TRUE(s.m.getHasPreview());
}

TEST(uim_basic_sources, PlatenToFilmAnsweredCancelChangesNothing) {
    Sources s;
    s.answerOk = false;
    s.m.mHasPreview = true;
    s.focusedFrame();
    // The pop-up already stands on 4 when the question appears, so Cancel has to put the selection
    // back as well as leave the mode alone.
    s.choose(4);
    EXPECT_EQ(s.asked, 1);
    EXPECT_EQ(s.m.mImageSource, 0);
    EXPECT_EQ(s.m.getScanMode(), uim::modes::kScanPlaten);
    EXPECT_EQ(s.m.getImgSrcPopup()->getRepresentedNumber(), 0) << "the pop-up shows the platen again";
    EXPECT_EQ(s.m.getCropList().size(), 1u);
    EXPECT_TRUE(s.m.getHasPreview());
    EXPECT_EQ(s.t.count("changeInputSourcePost"), 0u);
    EXPECT_EQ(s.t.count("Preview_Scan"), 0u);
}

TEST(uim_basic_sources, EachScannerPartGetsBackItsOwnCorrections) {
    Sources s;
    ZEZ1800_CropInfo& t = *s.m.getTemplateCrop();
    // Three records that differ from one another, so a mix-up between template, record 0 and
    // record 1 shows as a failed comparison.
    const StdImgSrcSetting platen{0, 0, 3, 0, 3, 1}, film{3, 3, 0, 3, 0, 0}, filmChanged{0, 3, 3, 0, 0, 0};
    setCorrections(t, platen);
    // Placed in record 1 beforehand; the template still holds the platen's values, so finding
    // film's there after the change proves that they were read from the record.
    s.m.mImgSrcSetting[1] = film;
    s.choose(4);
    EXPECT_TRUE(s.m.isFilmMode());
    EXPECT_EQ(s.m.mImgSrcSetting[0], platen) << "the platen's go into record 0";
    EXPECT_EQ(correctionsOf(t), film) << "film's come back from record 1";
    // The number posted to the scan module is not the pop-up's number: source 4 goes out as 3, 5
    // as 4, 7 as 1 and 0 as 0.
    EXPECT_EQ(s.postedSource(), 3);
    setCorrections(t, filmChanged);
    s.choose(0);
    EXPECT_EQ(s.m.mImgSrcSetting[1], filmChanged) << "film's go into record 1";
    EXPECT_EQ(correctionsOf(t), platen);
    EXPECT_EQ(s.postedSource(), 0);
    // Paper size and colour adjustment are not part of the correction record; they come from the
    // table's row for source 0.
    EXPECT_EQ(t.getPaperSize(), 0);
    EXPECT_EQ(t.getColorAdjust(), 2);
}

TEST(uim_basic_sources, LeavingTheFeederForFilmKeepsThePlatensRecord) {
    Sources s;
    ZEZ1800_CropInfo& t = *s.m.getTemplateCrop();
    const StdImgSrcSetting platen{0, 0, 3, 3, 0, 0};
    setCorrections(t, platen);
    s.choose(6);
    EXPECT_EQ(s.m.getScanMode(), uim::modes::kScanADF);
    EXPECT_EQ(s.m.mImgSrcSetting[0], platen);
    // Differs from the platen's values in four fields, so saving it into record 0 on the way out
    // of the feeder would be noticed here and again after the return to the platen.
    setCorrections(t, {0, 0, 0, 0, 3, 1});
    s.choose(4);
    EXPECT_EQ(s.m.mImgSrcSetting[0], platen) << "the feeder's corrections are not saved";
    s.choose(0);
    EXPECT_EQ(correctionsOf(t), platen) << "the platen's earlier record comes back";
}

TEST(uim_basic_sources, TheOtherFilmKeepsTheHolderAndOn1700TheFilmRecord) {
    for (const char* generation : {"1700", "1500"}) {
        SCOPED_TRACE(generation);
        Sources s(generation);
        ZEZ1800_CropInfo& t = *s.m.getTemplateCrop();
        s.choose(4);
        // Two different records: the template's corrections end as own on both generations, so
        // record 1 is what tells them apart. On 1700 it is overwritten with own and read back, on
        // 1500 it still holds kept.
        const StdImgSrcSetting kept{3, 0, 3, 0, 0, 0}, own{0, 3, 0, 3, 0, 0};
        s.m.mImgSrcSetting[1] = kept;
        setCorrections(t, own);
        // Not the 21 that the table gives for film, so finding 24 afterwards shows that the holder
        // was carried over and not set again.
        t.setPaperSize(24);
        t.setDestination(1);
        s.choose(5);
        EXPECT_EQ(s.m.mImageSource, 5);
        EXPECT_EQ(t.getPaperSize(), 24) << "the film holder stays";
        EXPECT_EQ(t.getImageSource(), 2);
        EXPECT_EQ(s.postedSource(), 4);
        EXPECT_EQ(correctionsOf(t), own);
        if (std::string(generation) == "1700") {
            EXPECT_EQ(s.m.mImgSrcSetting[1], own) << "record 1 takes the template's and gives them back";
            EXPECT_EQ(t.getDestination(), 0) << "the crop is set up from scratch";
            EXPECT_EQ(t.getResolution(), 1200);
        } else {
            EXPECT_EQ(s.m.mImgSrcSetting[1], kept);
            EXPECT_EQ(t.getDestination(), 1) << "older models keep the template's own";
        }
    }
}

TEST(uim_basic_sources, EnteringTheFeederStartsOrientationOverAndLiftsTheStepsOn1300Only) {
    for (const auto& [generation, lift] : {std::pair{"1300", 30.0}, std::pair{"1600", 0.0}}) {
        SCOPED_TRACE(generation);
        Sources s(generation);
        s.m.mADFDirection = 1;
        s.m.mADFBinding = 1;
        // Measured before the change, because the expected heights are these plus the lift: 30
        // more on 1300, unchanged on 1600.
        const double destination = s.m.mDestinationView->frame().size.height;
        const double scan = s.m.mScanBtnView->frame().size.height;
        s.choose(7);
        EXPECT_EQ(s.m.getADFDirection(), 0);
        EXPECT_EQ(s.m.getADFBinding(), 0);
        EXPECT_TRUE(s.m.mADFLayout);
        EXPECT_TRUE(s.m.mPreviewBtnView->isHidden() && s.m.mOutputSizeView->isHidden() &&
                    s.m.mAdjustCropView->isHidden());
        EXPECT_EQ(s.m.mDestinationView->frame().size.height, destination + lift);
        EXPECT_EQ(s.m.mScanBtnView->frame().size.height, scan + lift);
        EXPECT_EQ(s.postedSource(), 1);
        EXPECT_EQ(s.m.getTemplateCrop()->getColorMode(), 1);
        EXPECT_EQ(s.m.getTemplateCrop()->getPaperSize(), s.m.getDefaultUserLocaleUnits().paperSize);
        // Within the feeder: nothing to the scan module, the records stay.
        const auto records = s.m.mImgSrcSetting;
        // Entering the feeder has already made a post, so the count is compared with this value
        // and not with zero.
        const std::size_t announced = s.t.count("changeInputSourcePost");
        s.choose(10);
        EXPECT_EQ(s.t.count("changeInputSourcePost"), announced);
        EXPECT_EQ(s.m.mImgSrcSetting, records);
        EXPECT_EQ(s.m.getTemplateCrop()->getImageSource(), 6);
        s.choose(0);
        EXPECT_FALSE(s.m.mADFLayout);
        EXPECT_EQ(s.m.mDestinationView->frame().size.height, destination) << "the heights come back";
        EXPECT_FALSE(s.m.mOutputSizeView->isHidden());
    }
}

TEST(uim_basic_sources, ANumberOutsideTheTableOnlyRefreshes) {
    Sources s;
    // The item has to exist in the pop-up before choose() can select it; 99 has no row in the
    // source table.
    s.m.getImgSrcPopup()->addPopupItemWithTitle("no source", 99);
    // Drops the calls recorded while the tab was built and shown, so the count below belongs to
    // this choice alone.
    recordedCalls(s.m).clear();
    s.choose(99);
    EXPECT_EQ(s.m.mImageSource, 0);
    EXPECT_EQ(s.m.getImgSrcPopup()->getRepresentedNumber(), 0) << "the refresh shows the source in force";
    EXPECT_EQ(std::count(recordedCalls(s.m).begin(), recordedCalls(s.m).end(), "setValueOfSelectedCrop:0"), 1);
    // The posts are not cleared beforehand, so this covers building and showing the tab too.
    EXPECT_TRUE(s.t.posts.empty());
}

TEST(uim_basic_sources, EveryRowOfTheSourceTable) {
    struct Row {
        int source, colorMode, cropSource, paperSize, colorAdjust, descreen;
    };
    // Handed to the mode as the paper size of the locale units. It differs from the 0 and 21 of
    // the other rows, so the feeder rows prove that they take the locale's paper.
    const int locale = 10;
    // Read across, {4, 3, 1, 21, 2, 0} says that source 4 gives colour mode 3, crop source 1,
    // paper 21, colour adjustment 2 and no descreening. Source 1 is the one row with descreening.
    // Source 40 lies outside the run from 0 to 13 and still gets defaults.
    const Row rows[] = {{0, 3, 0, 0, 2, 0},      {1, 3, 0, 0, 4, 1},       {2, 0, 0, 0, 5, 0},
                        {3, 1, 0, 0, 3, 0},      {4, 3, 1, 21, 2, 0},      {5, 3, 2, 21, 2, 0},
                        {6, 3, 5, locale, 0, 0}, {7, 1, 5, locale, 0, 0},  {8, 3, 5, locale, 0, 0},
                        {9, 1, 5, locale, 0, 0}, {10, 3, 6, locale, 0, 0}, {11, 1, 6, locale, 0, 0},
                        {12, 1, 0, 0, 5, 0},     {13, 3, 0, 0, 3, 0},      {40, 3, 0, 0, 0, 0}};
    ZEZ1800_StandardMode m;
    m.setDefaultUserLocaleUnits({1, locale, 3});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        // A fresh crop per row, so no value can be left over from the row before.
        auto crop = ZEZ1800_CropInfo::init();
        m.updateCropByImageSource(r.source, *crop, true, false);
        EXPECT_EQ(crop->getImageSourceForStandard(), r.source);
        EXPECT_EQ(crop->getColorMode(), r.colorMode);
        EXPECT_EQ(crop->getImageSource(), r.cropSource);
        EXPECT_EQ(crop->getPaperSize(), r.paperSize);
        EXPECT_EQ(crop->getColorAdjust(), r.colorAdjust);
        // The static conversion and the crop update have to agree, since both answer the same
        // question for a source.
        EXPECT_EQ(ZEZ1800_StandardMode::convColorAdjustFromImageSource(r.source), r.colorAdjust);
        EXPECT_EQ(crop->getDescreen(), r.descreen);
        EXPECT_EQ(crop->getCopyGamma(), 2);
        EXPECT_EQ(crop->getMagnification(), 100);
        EXPECT_EQ(crop->getOutputSize(), 0);
    }
}

}  // namespace
