// The basic tab's main road: the checks and questions before a scan, what a preview start does to
// the frames, clearing the preview, the ends of a preview, and the scan again after a paper error.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/ns/run_loop.h"
#include "ui/module/models/output_size.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/crop_cases.h"
#include "ui/module/modes/standard/testing/answers.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace uim::standard::testing;
using uim::modes::testing::nearRect;

// Both names are those of posted notifications; the tests tell a started scan or preview from a
// refused one by how often each was posted, and the last test also observes the scan's own.
constexpr const char* kScanPost = "StandardMode_Scan";
constexpr const char* kPreviewPost = "Preview_Scan";

// The scanner limits of the fixtures: 21000 x 30000 pixels and 1.0 GB at 24 bits, 42000 x 60000
// and 2.0 GB for large scans; dataSize24 replaces the 24-bit data size.
std::shared_ptr<ZEZ1800_UIScannerInfo> limits(const std::string& generation, double dataSize24, bool largeScan = true) {
    // Only the 24-bit data size varies between the tests; the 48-bit entry has half the 24-bit
    // sides and the large-scan entry twice them. largeScan is the model's permission alone: a
    // large scan also needs the preference, which the size-limit test sets separately.
    cf::Dictionary size24, size48, sizeL, all;
    size24.set("Width", 21000), size24.set("Height", 30000), size24.set("DataSize", dataSize24);
    size48.set("Width", 10500), size48.set("Height", 15000), size48.set("DataSize", 1.0);
    sizeL.set("Width", 42000), sizeL.set("Height", 60000), sizeL.set("DataSize", 2.0);
    all.set("24bit", size24), all.set("48bit", size48), all.set("LargeScanSize", sizeL);
    return scannerOf(generation, {{"MaxScanSize", all}, {"EnableLargeScan", largeScan}});
}

// The template as the one frame a scan without crops takes: w x h pixels at 9600 dpi.
void templateFrame(Tab& t, double w, double h, std::int32_t colorMode = 3) {
    // Output size and input rectangle agree and the resolution equals the 9600 dpi of the units,
    // so w x h is also the pixel count of the scan. Colour mode 1 then costs one byte a pixel and
    // 3 costs three, which lets a test place a frame exactly on a size limit.
    ZEZ1800_CropInfo& c = *t.mode->getTemplateCrop();
    c.setOutputSize_Pixel96({w, h});
    c.setInputRect_Pixel96({0, 0, w, h});
    c.setResolution(9600);
    c.setColorMode(colorMode);
}

// Builds the entry that Answers records for a question with a check box. The key itself stands in
// when no localized string is found, so the comparison does not depend on the strings being
// installed.
std::string question(Tab& t, const char* key) {
    return "question: " + t.mode->mLSobj->ls_localizedStringForKey(key, "UserInterface").value_or(key);
}

// ---- scan checks

TEST(uim_basic_preview_scan, AThumbnailViewWithNothingCheckedShows1311AndPostsNothing) {
    // The scan mode and the preview flag are set directly, so no preview has to run first. The
    // thumbnail does exist; what fails the check is that it is not ticked.
    Tab t(scannerOf("1500", {{"FAU", true}}));
    t.show();
    Answers answers(t.driver);
    t.mode->mScanMode = uim::modes::kScanFilmThumbnail;
    t.mode->mHasPreview = true;
    t.mode->createEmptyThumbnailWithIndex(0)->setChecked(false);
    t.mode->scanStart(nullptr);
    EXPECT_EQ(answers.shown, std::vector<std::string>{Answers::message(1311)});
    EXPECT_EQ(t.count(kScanPost), 0u);
    EXPECT_TRUE(t.window()->isEnabled()) << "a failed check leaves the controls enabled";
}

// Each row runs one scan start on a tab of its own. The width decides whether a limit is broken:
// 21001 is one pixel over the 21000 of the fixture, 20000 is below it, and the large limit of
// 42000 lets 21001 pass.
TEST(uim_basic_preview_scan, TheSizeLimitsAndTheirMessages) {
    struct Case {
        const char* generation;
        double dataSize24;
        bool largeInPreferences;
        double width;     // preview pixels at 9600 dpi: pixels of the scan
        std::int32_t id;  // 0: no message
        // The texts put into the message, in order: greatest width, greatest height and, where a
        // data-size limit applies, that limit with one decimal.
        std::vector<mes::Arg> args;
    };
    const Case cases[] = {
        // No 24-bit data-size limit: only the pixel check, 1117 from 1300 on, 1113 before.
        {"1300", 0, false, 21001, 1117, {std::string("21000"), std::string("30000")}},
        {"1200", 0, false, 21001, 1113, {std::string("21000"), std::string("30000")}},
        // A positive limit: 1290 with the three texts.
        {"1300", 1.0, false, 21001, 1290, {std::string("21000"), std::string("30000"), std::string("1.0")}},
        // Large scans allowed by the model but not by the preferences keep the 24-bit limits.
        {"1500", 0.5, false, 21001, 1290, {std::string("21000"), std::string("30000"), std::string("0.5")}},
        // Allowed by both: the large limits, and the frame fits.
        {"1500", 0.5, true, 21001, 0, {}},
        {"1300", 1.0, false, 20000, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.generation) + " " + std::to_string(c.dataSize24) + " " + std::to_string(c.width));
        Tab t(limits(c.generation, c.dataSize24));
        t.show();
        Answers answers(t.driver);
        t.pref->setEnableLargeScan(c.largeInPreferences);
        // Gray at a height of 100 keeps the data small: 21001 x 100 pixels are about 2 MB. Neither
        // a data-size limit nor the large-image question can then step in, and the pixel check
        // alone decides the row.
        templateFrame(t, c.width, 100, 1);
        t.mode->scanStart(nullptr);
        if (c.id == 0) {
            EXPECT_TRUE(answers.shown.empty());
            EXPECT_EQ(t.count(kScanPost), 1u);
        } else {
            EXPECT_EQ(answers.shown, std::vector<std::string>{Answers::message(c.id, c.args)});
            EXPECT_EQ(t.count(kScanPost), 0u);
        }
    }
}

TEST(uim_basic_preview_scan, TheThumbnailDataSizeLimitIsShownAsItsShortestDecimal) {
    // The limit is a floating-point number, and the message must show no needless decimals: 1.5
    // stays "1.5" while 100.0 becomes "100". This differs from the frame limits, where 1.0 is
    // shown as "1.0".
    for (const auto& [limit, text] : {std::pair{1.5, "1.5"}, std::pair{100.0, "100"}}) {
        SCOPED_TRACE(text);
        // All three thumbnail limits get the same value, so the result does not hang on which of
        // them is read.
        Tab t(scannerOf("1500", {{"ColorThumbSize", limit}, {"GrayThumbSize", limit}, {"BWThumbSize", limit}}));
        t.show();
        Answers answers(t.driver);
        t.mode->mScanMode = uim::modes::kScanPlatenThumbnail;
        const auto thumbnail = t.mode->createEmptyThumbnailWithIndex(0);
        thumbnail->setChecked(true);
        // 24-bit colour, 10000 x 10000 pixels: about 286 MB.
        ZEZ1800_CropInfo& c = *thumbnail->getCropInfo();
        // 10000 x 10000 x 3 bytes are 300,000,000, and divided by 1,048,576 that is about 286,
        // above both limits of the loop.
        c.setOutputSize_Pixel96({10000, 10000});
        c.setResolution(9600);
        c.setColorMode(3);
        t.mode->getTemplateCrop()->setColorMode(3);
        t.mode->scanStart(nullptr);
        EXPECT_EQ(answers.shown, std::vector<std::string>{Answers::message(1291, {std::string(text)})});
        EXPECT_EQ(t.count(kScanPost), 0u);
    }
}

TEST(uim_basic_preview_scan, TheLargeImageQuestionFrom100MegabytesOnAndItsBox) {
    // 8-bit gray: a byte a pixel. Exactly 100 MB does not ask, 100.01 MB and more does.
    Tab t(limits("1500", 1.0));
    // The limits leave room for the frames below: about 10240 pixels a side is well under 21000,
    // and 100 MB is far under 1.0 GB. Only the question can hold these scans back.
    t.show();
    Answers answers(t.driver);
    // 10240 x 10240 is 104,857,600 bytes, exactly 100 x 1,048,576, so the limit itself still
    // passes without a question.
    templateFrame(t, 10240, 10240, 1);
    t.mode->scanStart(nullptr);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(t.count(kScanPost), 1u);
    // A posted scan leaves the tab disabled until the scan ends. No scan runs in this test, so the
    // controls are enabled by hand before the next start.
    t.mode->setEnabledAllControl(true);

    // One pixel more on each side gives 104,878,081 bytes, 20,481 over the limit, which is enough
    // to ask.
    templateFrame(t, 10241, 10241, 1);
    // The first value of an answer is the OK button, the second the box. This one is Cancel with
    // the box left empty, so the question has to stay on for the next start.
    answers.then({false, false});
    t.mode->scanStart(nullptr);
    EXPECT_EQ(answers.shown, std::vector<std::string>{question(t, "CHKBOXDLG_TXT_ASK_LARGEPIC")});
    EXPECT_EQ(t.count(kScanPost), 1u) << "Cancel posts nothing";
    EXPECT_TRUE(t.mode->showLargePixelMsg());
    EXPECT_TRUE(t.window()->isEnabled());

    // OK with the box ticked lets this scan through and switches the question off, which the third
    // start then shows with the same large frame.
    answers.then({true, true});
    t.mode->scanStart(nullptr);
    EXPECT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(t.count(kScanPost), 2u);
    EXPECT_FALSE(t.mode->showLargePixelMsg()) << "the ticked box";
    EXPECT_FALSE(t.window()->isEnabled()) << "the tab waits for the scan's end";
    t.mode->setEnabledAllControl(true);
    t.mode->scanStart(nullptr);
    EXPECT_EQ(answers.shown.size(), 2u) << "never asked again";
    EXPECT_EQ(t.count(kScanPost), 3u);
}

// ---- previews

// Three frames, the second focused; the second flexible or of output size `size`.
std::vector<std::shared_ptr<ZEZ1800_CropInfo>> threeFrames(Tab& t, std::int32_t size) {
    std::vector<std::shared_ptr<ZEZ1800_CropInfo>> v;
    for (int i = 0; i < 3; ++i) {
        auto c = t.mode->createCropWithView({10.0 + 60 * i, 10, 50, 50});
        // The frames lie side by side at x = 1000, 7000 and 13000 and have resolutions of 300, 600
        // and 900. Because these differ, a test can tell from a resolution or a position which
        // frame a setting came from.
        c->setInputRect_Pixel96({1000.0 + 6000 * i, 1000, 5000, 5000});
        c->setOutputSize_Pixel96({5000, 5000});
        c->setResolution(300 * (i + 1));
        v.push_back(c);
    }
    // Size 0 makes the frame flexible, any other number ties it to a fixed output size. Only the
    // focused frame gets it, since the tests look at what happens to that one.
    v[1]->setOutputSize(size);
    v[1]->setSelect(true);
    t.mode->setFocus(v[1].get());
    return v;
}

TEST(uim_basic_preview_scan, APreviewWithAutomaticFramesKeepsOnlyTheFocusedOneHidden) {
    for (const std::int32_t size : {0, 4}) {
        SCOPED_TRACE(size);
        Tab t(scannerOf("1500"));
        t.show();
        // With the preference at 0 the frames are made automatically after a preview, and the
        // focused frame outlives the start; the next test uses 2, which leaves none.
        t.pref->setCropAfterPrev(0);
        const auto frames = threeFrames(t, size);
        // The template's area is what a flexible frame is expected to take over, at 100 percent so
        // that the output size comes out equal to the area. A fixed frame has to ignore it.
        t.mode->getTemplateCrop()->setInputRect_Pixel96({0, 0, 20000, 30000});
        t.mode->getTemplateCrop()->setMagnification(100);
        // Calls made while the tab was shown and the frames were built are dropped, so a
        // setEnabledAllControl:0 found later must come from the preview start.
        recordedCalls(t.mode).clear();
        t.mode->previewStart(nullptr);
        ASSERT_EQ(t.mode->getCropList().size(), 1u);
        const auto& kept = t.mode->getCropList()[0];
        // Compares the pointers: the focused frame is kept as the same object, not replaced by a
        // copy.
        EXPECT_EQ(kept, frames[1]);
        EXPECT_TRUE(kept->isHidden());
        if (size == 0) {
            EXPECT_TRUE(nearRect(kept->getInputRect_Pixel96(), {0, 0, 20000, 30000}, 0));
            EXPECT_EQ(kept->getOutputSize_Pixel96().width, 20000);
            EXPECT_EQ(kept->getOutputSize_Pixel96().height, 30000);
        } else {
            // 7000 is the second frame's own x, 1000 + 6000 x 1, so neither the place nor the size
            // was taken from the template.
            EXPECT_TRUE(nearRect(kept->getInputRect_Pixel96(), {7000, 1000, 5000, 5000}, 0))
                << "a fixed frame keeps its place";
        }
        EXPECT_EQ(t.count(kPreviewPost), 1u);
        const auto& calls = recordedCalls(t.mode);
        const auto off = std::find(calls.begin(), calls.end(), "setEnabledAllControl:0");
        EXPECT_NE(off, calls.end()) << "the tab is disabled before the request";
        EXPECT_FALSE(t.window()->isEnabled());
    }
}

TEST(uim_basic_preview_scan, APreviewWithoutFramesMovesTheFocusedFramesSettingsIntoTheTemplate) {
    for (const std::int32_t destination : {0, 1}) {
        Tab t(scannerOf("1500"));
        t.show();
        t.pref->setCropAfterPrev(2);
        const auto frames = threeFrames(t, 0);
        // The destination decides the template's unit afterwards: 1 gives unit 2, and 0 gives the
        // unit of the user's locale.
        frames[1]->setDestination(destination);
        t.mode->previewStart(nullptr);
        EXPECT_TRUE(t.mode->getCropList().empty());
        const ZEZ1800_CropInfo& T = *t.mode->getTemplateCrop();
        // 600 is the second frame's resolution, 300 x 2; 300 or 900 would mean that the settings
        // came from a neighbour.
        EXPECT_EQ(T.getResolution(), 600) << "the focused frame's settings";
        EXPECT_EQ(T.getUnit(), destination == 1 ? 2 : t.mode->getDefaultUserLocaleUnits().unit);
        EXPECT_EQ(t.count(kPreviewPost), 1u);
    }
}

TEST(uim_basic_preview_scan, TheGutterShadowNoticeComesBeforeThePreviewUntilItsBoxIsTicked) {
    Tab t(scannerOf("1500", {{"BookCorrect", true}}));
    t.show();
    Answers answers(t.driver);
    // A book correction on the template is what brings up the notice, on a scanner whose
    // description has BookCorrect.
    t.mode->getTemplateCrop()->setBookCorrect(3);
    answers.then({true, true});
    t.mode->previewStart(nullptr);
    EXPECT_EQ(answers.shown, std::vector<std::string>{"notice"});
    EXPECT_FALSE(t.mode->showBookCorrectMsg());
    EXPECT_EQ(t.count(kPreviewPost), 1u) << "the notice cannot be declined";
    t.mode->setEnabledAllControl(true);
    t.mode->previewStart(nullptr);
    EXPECT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(t.count(kPreviewPost), 2u);
}

TEST(uim_basic_preview_scan, ClearingWithAFixedFocusedFrameLeavesOneNewFrameOfItsSize) {
    Tab t(scannerOf("1500"));
    t.show();
    t.pref->setCropAfterPrev(0);
    // A fixed size of 10 x 15 cm for printing.
    if (!t.mode->mPrintArray) t.mode->createOutputSizeObjects();
    // The frames made below use output size 1, so a size with that number has to be in the print
    // list before they are created.
    auto size = std::make_shared<ZEZ1800_OutputSize>(1, 0, "size 1", 1);
    size->setSize(1, 10, 15);
    t.mode->mPrintArray->push_back(size);
    const auto frames = threeFrames(t, 1);
    frames[1]->setColorMode(1);
    // The tests pass -1 where no question is expected and a message number such as 1001 where one
    // is; with -1 nothing has to be answered here.
    EXPECT_TRUE(t.mode->clearPreviewWithMessageID(-1, true));
    ASSERT_EQ(t.mode->getCropList().size(), 1u);
    const auto& made = t.mode->getCropList()[0];
    EXPECT_NE(made, frames[1]) << "a new frame";
    EXPECT_EQ(made->getOutputSize(), 1);
    EXPECT_EQ(made->getColorMode(), 1) << "the focused frame's settings";
    EXPECT_TRUE(made->isFocus() && made->isSelected());
}

TEST(uim_basic_preview_scan, ClearingAndAnEmptyPreviewWithoutAFocusedFrameTakeTheTopmost) {
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Tab t(scannerOf("1500"));
        t.show();
        t.pref->setCropAfterPrev(0);
        const auto frames = threeFrames(t, 0);
        // threeFrames focuses the second frame, so the focus is taken away from all three. What
        // follows then has to fall back on the last frame of the list, which is the topmost.
        for (const auto& c : frames) c->setFocus(false);
        const auto top = t.mode->getCropList().back();
        if (clear) {
            // Clearing removes all the frames, while the empty preview in the other branch removes
            // just the one that was folded, leaving 3 - 1 = 2.
            EXPECT_TRUE(t.mode->clearPreviewWithMessageID(-1, false));
            EXPECT_TRUE(t.mode->getCropList().empty());
        } else {
            t.mode->endPreviewClearImage();
            EXPECT_EQ(t.mode->getCropList().size(), 2u) << "the topmost flexible frame folds into the template";
        }
        EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), top->getResolution());
    }
    // No frame at all: nothing to fold.
    Tab t(scannerOf("1500"));
    // A new tab has no frames; both calls must cope with the empty list, and clearing still
    // reports success.
    t.show();
    t.mode->endPreviewClearImage();
    EXPECT_TRUE(t.mode->clearPreviewWithMessageID(-1, true));
    EXPECT_TRUE(t.mode->getCropList().empty());
}

TEST(uim_basic_preview_scan, ClearingAsksAndCancelKeepsThePreview) {
    Tab t(scannerOf("1500"));
    t.show();
    Answers answers(t.driver);
    // 1001 asks with a Cancel button (the shipped message information).
    t.mode->mHasPreview = true;
    threeFrames(t, 0);
    answers.then({false, false});
    // The return value tells the caller whether to go on: Cancel gives false and has to leave the
    // preview flag and the three frames as they were.
    EXPECT_FALSE(t.mode->clearPreviewWithMessageID(1001, true));
    EXPECT_EQ(answers.shown, std::vector<std::string>{Answers::message(1001)});
    EXPECT_TRUE(t.mode->getHasPreview());
    EXPECT_EQ(t.mode->getCropList().size(), 3u);
}

TEST(uim_basic_preview_scan, AFilmPreviewWithoutAFrameTakesFilmSize21) {
    // A null array and an empty one must both count as a preview that found no frame.
    for (const bool nilArray : {true, false}) {
        Tab t(scannerOf("1500", {{"FAU", true}}));
        t.show();
        t.mode->mScanMode = uim::modes::kScanFilm;
        t.mode->mCreateFilmCrop = true;
        // The paper size and the temporary output size start at 3 and 7, values that differ from
        // the expected 21 and 0, so the checks prove that both were written.
        t.mode->getTemplateCrop()->setPaperSize(3);
        t.mode->getTemplateCrop()->setTempOutputSize(7);
        t.mode->endFilmPreview_previewInfo(nullptr, nilArray ? cf::Array::null() : cf::Array(), 2);
        EXPECT_EQ(t.mode->getTemplateCrop()->getPaperSize(), 21);
        EXPECT_EQ(t.mode->getTemplateCrop()->getTempOutputSize(), 0);
    }
}

TEST(uim_basic_preview_scan, FilmThumbnailsWithoutAThumbnailShow1500UnlessATabChangeRuns) {
    for (const bool tabChanging : {false, true}) {
        SCOPED_TRACE(tabChanging);
        Tab t(scannerOf("1500", {{"FAU", true}}));
        t.show();
        Answers answers(t.driver);
        t.mode->mScanMode = uim::modes::kScanFilmThumbnail;
        t.mode->mCreateFilmCrop = true;
        t.mode->mTabChanging = tabChanging;
        // The empty array gives no thumbnail. Message 1500 is held back during a tab change, but
        // in both runs the preview does not count as present and the tab-change flag is cleared.
        t.mode->endFilmPreview_previewInfo(nullptr, cf::Array(), 0);
        EXPECT_EQ(answers.shown,
                  tabChanging ? std::vector<std::string>{} : std::vector<std::string>{Answers::message(1500)});
        EXPECT_FALSE(t.mode->getHasPreview());
        EXPECT_FALSE(t.mode->mTabChanging);
    }
}

TEST(uim_basic_preview_scan, CancelInTheThumbnailClearingQuestionChangesNothing) {
    Tab t(scannerOf("1500", {{"FAU", true}}));
    t.show();
    Answers answers(t.driver);
    t.mode->mScanMode = uim::modes::kScanFilmThumbnail;
    t.mode->mHasPreview = true;
    t.mode->createEmptyThumbnailWithIndex(0);
    t.mode->createEmptyThumbnailWithIndex(1);
    // Cancel with the box ticked: the tick must be ignored, otherwise the next start would clear
    // the thumbnails without asking.
    answers.then({false, true});
    t.mode->previewStart(nullptr);
    EXPECT_EQ(answers.shown, std::vector<std::string>{question(t, "CHKBOXDLG_TXT_ASK_CLEARTHUMBNAIL")});
    EXPECT_EQ(t.mode->getThumbnailList().size(), 2u);
    EXPECT_EQ(t.count(kPreviewPost), 0u);
    EXPECT_TRUE(t.mode->showClearThumbnailMsg()) << "the box counts only with OK";
    EXPECT_TRUE(t.window()->isEnabled());
    answers.then({true, true});
    t.mode->previewStart(nullptr);
    EXPECT_TRUE(t.mode->getThumbnailList().empty());
    EXPECT_FALSE(t.mode->showClearThumbnailMsg());
    EXPECT_EQ(t.count(kPreviewPost), 1u);
}

TEST(uim_basic_preview_scan, APlatenPreviewsEndShowsTheFramesAndHidesTheTitle) {
    Tab t(scannerOf("1500"));
    t.show();
    t.mode->mTabChanging = true;
    // A platen preview counts as present even with an empty rectangle and no frames in the result,
    // unlike the film thumbnails above. Its end also closes the tab change.
    t.mode->endPreview_previewInfo(nullptr, {0, 0, 0, 0}, cf::Array());
    EXPECT_TRUE(t.mode->getHasPreview());
    EXPECT_FALSE(t.mode->mTabChanging);
    t.mode->endPreviewClearImage();
    EXPECT_FALSE(t.mode->getHasPreview() || t.mode->getHasNonThumPreview());
    EXPECT_TRUE(t.mode->getEnableThumbnailBtn());
}

// ---- the scan again

TEST(uim_basic_preview_scan, TwoRetriesRunOneAfterTheOtherOnTheMainThread) {
    Tab t(limits("1500", 1.0));
    t.show();
    Answers answers(t.driver);
    // Each retry asks the large-image question: the second must not start while the first asks.
    templateFrame(t, 10241, 10241, 1);
    // The thread that runs the test counts as the main one, because it is the one that turns the
    // main loop below.
    const std::thread::id main = std::this_thread::get_id();
    std::mutex m;
    std::vector<std::string> steps;
    bool offMain = false;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The lock is needed because a step could be recorded on another thread, which is the very
    // fault that offMain is there to catch.
    const auto record = [&](const std::string& step) {
        std::lock_guard<std::mutex> lock(m);
        steps.push_back(step);
        if (std::this_thread::get_id() != main) offMain = true;
    };
    // The address of steps serves as the observer's identity, so one removal at the end takes out
    // both observers.
    center.addObserver(&steps, "scanSettingFromStdPost", nullptr, [&](const ns::Notification&) { record("start"); });
    // Enabling the controls plays the part of the scan's end, so that the second retry finds the
    // tab ready.
    center.addObserver(&steps, kScanPost, nullptr, [&](const ns::Notification&) {
        record("posted");
        t.mode->setEnabledAllControl(true);
    });
    // No answer is queued: the expected order relies on an unanswered question letting the scan go
    // on with the box unticked, since the second retry has to ask again.
    answers.onShown = [&] { record("asked"); };
    t.mode->scanStartRerty();
    t.mode->scanStartRerty();
    // The main loop's turns until both have posted (in real time: the threads run meanwhile).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool done = false;
    // The loop ends at two posts or after 30 seconds, so a retry that never posts fails the test
    // instead of hanging it. The lock is taken after the sleep and released at the end of each
    // turn, which leaves other threads time to record.
    while (!done && std::chrono::steady_clock::now() < until) {
        ns::RunLoop::main().runPending(ns::kDefaultRunLoopMode);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(m);
        done = std::count(steps.begin(), steps.end(), "posted") == 2;
    }
    // The centre is shared by the whole process and the observers hold references to locals of
    // this test. They must go before the assertion below, which leaves the function when it fails.
    center.removeObserver(&steps);
    ASSERT_TRUE(done);
    EXPECT_FALSE(offMain);
    // Had the second retry started while the first was asking, two "asked" entries would stand
    // next to each other.
    EXPECT_EQ(steps, (std::vector<std::string>{"asked", "start", "posted", "asked", "start", "posted"}));
}

}  // namespace
