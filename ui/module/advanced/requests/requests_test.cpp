// The advanced tab's requests: the Scan road with its checks and questions, the previews, the zoom,
// the ends of previews, the auto-crop and multi-crop results and the preferences dialog. The tab is
// shown in its window with the preview model observing; modal windows are answered by the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scan_module/session/scan_info.h"
#include "scan_module/session/sm_keys.h"
#include "ui/module/advanced/requests/testing/requests_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;
using uim::adv::testing::RequestsTab;

// Builds the MaxScanSize entry of a scanner: one limit each for 24 bits, 48 bits and large scans,
// a limit not given staying zero. The 48-bit fallback needs both the width and the height to be
// zero and then replaces the 48-bit data size too: sizes(1.5, 1000, 2000) gives 1.5, 1000 and 2000
// for both depths.
cf::Dictionary sizes(double dataSize24, int width24, int height24, double dataSize48 = 0, int width48 = 0,
                     int height48 = 0, double dataSizeL = 0, int widthL = 0, int heightL = 0) {
    // 48-bit limits not given are the 24-bit ones.
    if (width48 == 0 && height48 == 0) dataSize48 = dataSize24, width48 = width24, height48 = height24;
    const auto limit = [](double d, int w, int h) {
        cf::Dictionary l;
        l.set("DataSize", d);
        l.set("Width", w);
        l.set("Height", h);
        return l;
    };
    cf::Dictionary s;
    s.set("24bit", limit(dataSize24, width24, height24));
    s.set("48bit", limit(dataSize48, width48, height48));
    s.set("LargeScanSize", limit(dataSizeL, widthL, heightL));
    return s;
}

// ---- the Scan road

TEST(adv_requests, AScanPressFillsTheCarrierThenPostsOneScanRequestOfEveryCrop) {
    // The road runs once with the module attached and once without it. The same two posts are
    // expected both times; only the object of the scan post differs, being the mode itself when
    // there is no module.
    for (const bool withModule : {true, false}) {
        SCOPED_TRACE(withModule);
        RequestsTab r;
        if (!withModule) r.m.setUIMObject(nullptr);
        r.colourMode(3);
        r.t.prefs->setColorSetting(3, 0);  // automatic matching: every correction goes out
        r.showPreview();                   // backlight correction goes out with a preview
        // The two crops have different resolutions and different corrections, so that the
        // resolution can tell them apart in the request and a setting that lands on the wrong crop
        // is noticed.
        auto a = r.addCrop(600, 900, false);
        a->setResolution(300);
        a->setUnsharpMask(1);
        a->setBackLightCorrect(3);
        auto b = r.addCrop(1200, 600, true);
        b->setResolution(150);
        b->setDescreen(1);
        NotificationRecorder rec;
        r.m.scanStart(ns::Notification{"AdvScanStartPost", nullptr, {}});
        r.run();
        std::vector<std::string> order;
        // Other notifications may pass in between, so only these two names are kept. Comparing the
        // whole list checks their order and also that each was posted exactly once.
        for (const auto& e : rec.entries)
            if (e.name == "scanSettingFromExtPost" || e.name == "AdvancedMode_Scan") order.push_back(e.name);
        EXPECT_EQ(order, (std::vector<std::string>{"scanSettingFromExtPost", "AdvancedMode_Scan"}));
        const auto* scan = rec.last("AdvancedMode_Scan");
        ASSERT_TRUE(scan);
        // The cast gives both branches of the conditional the type const void*, since the module
        // and the mode are objects of different classes.
        EXPECT_EQ(scan->object, withModule ? static_cast<const void*>(&r.module) : &r.m);
        ScanInfo info;
        UIM_GetDictionary_ScanInfo(scan->userInfo, info);
        // Each crop has its slot with its own settings.
        std::vector<std::int32_t> resolutions;
        bool unsharp = false, descreen = false, backlight = false;
        for (const auto& item : info.CropItem) {
            // A slot without an item or with resolution 0 holds no crop to scan and is passed
            // over.
            if (!item || item->Resolution == 0) continue;
            resolutions.push_back(item->Resolution);
            // The flags start false and are set only from the crop they belong to, so a crop
            // missing from the request fails the checks below as surely as a lost setting.
            if (item->Resolution == 300) unsharp = item->UnsharpMask == 1, backlight = item->BacklightCorrect == 3;
            if (item->Resolution == 150) descreen = item->Descreen == 1;
        }
        // The crops were added as 300 and then 150. Sorting leaves the order of the slots out of
        // the comparison.
        std::sort(resolutions.begin(), resolutions.end());
        EXPECT_EQ(resolutions, (std::vector<std::int32_t>{150, 300}));
        EXPECT_TRUE(unsharp);
        EXPECT_TRUE(descreen);
        EXPECT_TRUE(backlight);
        EXPECT_EQ(info.Setting.ColorMode, r.model.getColorModeToSM_scanMode_type(3, uim::kRequestAdvanced, 1));
        // A posted scan keeps the loop flag set and the controls disabled until endScan, which has
        // to be called for the flag to fall.
        EXPECT_TRUE(r.m.mScanLoop);
        EXPECT_FALSE(controlsEnabled(r.m)) << "the controls wait for the end of the scan";
        r.m.endScan();
        EXPECT_FALSE(r.m.mScanLoop);
    }
}

// One row per check of the road: the scanner's limits, what the tab holds, what it shows (the
// messages and questions in order) and whether the scan is posted.
TEST(adv_requests, TheChecksAndQuestionsOfTheScanRoad) {
    // In the rows the message depends on three things: a data-size limit above zero gives 1290
    // with the limit printed to one decimal (0.001 shows as 0.0); without one, generations from
    // 1300 give 1117 or, for the 48-bit limits, 1118, and older ones 1113 or 1114. A row that
    // leaves cancel out answers its questions with OK.
    struct Case {
        const char* name;
        std::string generation;
        cf::Dictionary limits;
        std::function<void(RequestsTab&)> setUp;
        std::vector<std::string> asked;  // "message:<id>:<insertions>" and "ask:<key>", in order
        bool posted;
        bool cancel = false;
    };
    // Makes the set-up of a gray crop at one byte a pixel. The sizes are captured by value because
    // the returned function runs long after this call has ended. 10240 by 10240 is 104,857,600
    // bytes, exactly 100 MB, and passes unasked; 10240 by 10242 is 20,480 bytes more and brings
    // the question.
    const auto gray = [](double w, double h) {
        return [w, h](RequestsTab& r) {
            r.colourMode(1);
            r.addCrop(w, h, true, 1);
        };
    };
    // The rows follow the order of the road: the thumbnails, the size limits, the large-picture
    // question, then the colour-bit question. A refusal or a cancelled question ends the road
    // there, so the later ones must be absent from the list.
    const std::vector<Case> cases = {
        {"no thumbnail marked",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             // Scan mode 1 with a preview makes the road look at the thumbnails instead of the
             // crops. There is one thumbnail here, but it is not marked, so nothing is left to
             // scan.
             r.m.mScanMode = 1;
             r.m.mHasPreview = true;
             r.addThumbnail(false, 100, 100);
         },
         {"message:1311"},
         false},
        {"a marked thumbnail at the thumbnail limit",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             // As a crop this gray picture would only raise the large-picture question; as a
             // thumbnail it is refused outright. The 100 in the message agrees with the thumbnail
             // sizes of 100 that the loop below gives the scanner.
             r.colourMode(1);
             r.m.mScanMode = 1;
             r.m.mHasPreview = true;
             r.addThumbnail(true, 10240, 10242);  // 100 MB of gray and a row
         },
         {"message:1291:100"},
         false},
        {"over the width with a data-size limit",
         "1600",
         sizes(1.5, 1000, 2000),
         [](RequestsTab& r) { r.addCrop(1001, 100, true); },
         {"message:1290:1000:2000:1.5"},
         false},
        {"over the data size",
         "1600",
         sizes(0.001, 21000, 30000),
         [](RequestsTab& r) { r.addCrop(1000, 1000, true); },
         {"message:1290:21000:30000:0.0"},
         false},
        {"no data-size limit from 1300",
         "1600",
         sizes(0, 1000, 2000),
         [](RequestsTab& r) { r.addCrop(1001, 100, true); },
         {"message:1117:1000:2000"},
         false},
        {"no data-size limit in 48 bits from 1300",
         "1600",
         sizes(0, 21000, 30000, 0, 1000, 2000),
         [](RequestsTab& r) {
             // The height 2001 fits the 24-bit limit of 30000 and passes the 48-bit limit of 2000
             // by one, so the message shows that colour mode 4 is measured against the 48-bit
             // limits.
             r.colourMode(4);
             r.addCrop(100, 2001, true, 4);
         },
         {"message:1118:1000:2000"},
         false},
        {"no data-size limit before 1300",
         "1200",
         sizes(0, 1000, 2000),
         [](RequestsTab& r) { r.addCrop(1001, 100, true); },
         {"message:1113:1000:2000"},
         false},
        {"no data-size limit in 16-bit gray before 1300",
         "1200",
         sizes(0, 21000, 30000, 0, 1000, 2000),
         [](RequestsTab& r) {
             // 16-bit gray is measured against the 48-bit limits as well: the width 1001 is far
             // below the 24-bit 21000 and one above 1000. With mColorBitMsg off, the size message
             // is the only window that can be expected.
             r.colourMode(2);
             r.t.prefs->setBitEnabled(true);
             r.m.mColorBitMsg = false;
             r.addCrop(1001, 100, true, 2);
         },
         {"message:1114:1000:2000"},
         false},
        {"large scans of the model and the preference take the large limits",
         "1600",
         sizes(0, 100, 100, 0, 100, 100, 0, 5000, 5000),
         [](RequestsTab& r) {
             // The scanner record is replaced as a whole, because the one made by the loop has no
             // EnableLargeScan. A side of 3000 is over the ordinary limit of 100 and under the
             // large one of 5000. At 6 bytes a pixel the crop is 54,000,000 bytes, below 100 MB,
             // so it raises no large-picture question either.
             r.m.mScannerInfo = uim::modes::testing::scannerOf(
                 "1600", {{"MaxScanSize", sizes(0, 100, 100, 0, 100, 100, 0, 5000, 5000)}, {"EnableLargeScan", true}});
             r.t.prefs->setEnableLargeScan(true);
             r.m.mColorBitMsg = false;
             r.colourMode(4);
             r.addCrop(3000, 3000, true, 4);
         },
         {},
         true},
        {"large scans of the model alone keep the 24-bit limits",
         "1600",
         sizes(0, 100, 100, 0, 5000, 5000, 0, 5000, 5000),
         [](RequestsTab& r) {
             // Only the model allows large scans here; the preference is not switched on. The
             // 48-bit and the large limits would both admit 3000, so the refusal with 100 by 100
             // can come only from the 24-bit limits.
             r.m.mScannerInfo = uim::modes::testing::scannerOf(
                 "1600",
                 {{"MaxScanSize", sizes(0, 100, 100, 0, 5000, 5000, 0, 5000, 5000)}, {"EnableLargeScan", true}});
             r.addCrop(3000, 3000, true);
         },
         {"message:1117:100:100"},
         false},
        {"exactly 100 MB asks nothing", "1600", sizes(0, 21000, 30000), gray(10240, 10240), {}, true},
        {"100.01 MB asks the large-picture question",
         "1600",
         sizes(0, 21000, 30000),
         gray(10240, 10242),
         {"ask:CHKBOXDLG_TXT_ASK_LARGEPIC"},
         true},
        {"the large-picture question cancelled asks no more",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             // At 6 bytes a pixel this is 629,145,600 bytes, 600 MB, in 48-bit colour, so both
             // questions are due. Cancelling the first must keep the second from appearing.
             r.colourMode(4);
             r.addCrop(10240, 10240, true, 4);
         },
         {"ask:CHKBOXDLG_TXT_ASK_LARGEPIC"},
         false,
         true},
        {"48-bit colour asks after the large picture",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             // The same crop as in the row before, now answered with OK: the road goes on to the
             // second question and then posts.
             r.colourMode(4);
             r.addCrop(10240, 10240, true, 4);
         },
         {"ask:CHKBOXDLG_TXT_ASK_LARGEPIC", "ask:CHKBOXDLG_TXT_ASK_COLORBIT"},
         true},
        {"16-bit gray asks the colour-bit question",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             // The crop is only 20,000 bytes, far below 100 MB, which leaves the depth of the
             // colour as the one reason to ask.
             r.colourMode(2);
             r.addCrop(100, 100, true, 2);
         },
         {"ask:CHKBOXDLG_TXT_ASK_COLORBIT"},
         true},
        {"the colour-bit question cancelled",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) {
             r.colourMode(2);
             r.addCrop(100, 100, true, 2);
         },
         {"ask:CHKBOXDLG_TXT_ASK_COLORBIT"},
         false,
         true},
        {"24-bit colour asks nothing",
         "1600",
         sizes(0, 21000, 30000),
         [](RequestsTab& r) { r.addCrop(100, 100, true); },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestsTab r(c.generation, {{"MaxScanSize", c.limits}, {"ColorThumbSize", 100.0}, {"GrayThumbSize", 100.0}});
        // 24-bit colour is the starting point of each row. It is set before the row's own set-up
        // so that a row can choose another mode.
        r.colourMode(3);
        c.setUp(r);
        r.answerOk = !c.cancel;
        // The set-up may itself have made calls that are recorded. They are dropped here, so that
        // the messages and the disabling of the controls counted below belong to the scan.
        recordedCalls(r.m).clear();
        NotificationRecorder rec;
        r.m.scanStart(ns::Notification{"AdvScanStartPost", nullptr, {}});
        r.run();
        std::vector<std::string> asked;
        for (const std::string& call : recordedCalls(r.m))
            if (call.rfind("message:", 0) == 0 || call.rfind("ask:", 0) == 0) asked.push_back(call);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(rec.count("AdvancedMode_Scan"), c.posted ? 1 : 0);
        EXPECT_EQ(rec.count("scanSettingFromExtPost"), c.posted ? 1 : 0);
        // Disabling the controls goes with posting: a refused or cancelled scan must not have
        // switched them off even for a moment, which the record of calls would show.
        EXPECT_EQ(countCalls(recordedCalls(r.m), "setEnabledAllControl:0"), c.posted ? 1 : 0)
            << "the controls stay enabled";
        EXPECT_EQ(r.m.mScanLoop, c.posted);
        // Compares the windows really shown with the calls recorded, so a message that was asked
        // for but not shown, or a window outside the list, is noticed.
        EXPECT_EQ(r.shown.size(), asked.size()) << "each shows one window";
    }
}

TEST(adv_requests, TheMessageTextTakesItsInsertionsAsArgumentsNeverAsAFormat) {
    RequestsTab r("1600", {{"MaxScanSize", sizes(0, 1000, 2000, 0, 1000, 2000)}});
    r.colourMode(4);
    // Colour mode 4 would also ask the colour-bit question. With it switched off, the size message
    // is the single window and shown[0] is sure to be its text.
    r.m.mColorBitMsg = false;
    r.addCrop(1001, 100, true, 4);
    r.m.scanStart(ns::Notification{"AdvScanStartPost", nullptr, {}});
    r.run();
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_NE(r.shown[0].find("1000"), std::string::npos) << r.shown[0];
    EXPECT_NE(r.shown[0].find("2000"), std::string::npos) << r.shown[0];
    EXPECT_EQ(r.shown[0].find("%s"), std::string::npos) << r.shown[0];
}

TEST(adv_requests, ATickedBoxStopsItsQuestion) {
    RequestsTab r;
    r.colourMode(2);
    r.addCrop(100, 100, true, 2);
    // The driver ticks the box while it answers the window, so this has to be set before the scan
    // starts. The tick ends up as mColorBitMsg being false.
    r.tickBox = true;
    r.m.scanStart(ns::Notification{"AdvScanStartPost", nullptr, {}});
    r.run();
    EXPECT_FALSE(r.m.mColorBitMsg);
    recordedCalls(r.m).clear();
    r.m.scanStart(ns::Notification{"AdvScanStartPost", nullptr, {}});
    r.run();
    EXPECT_EQ(countCalls(recordedCalls(r.m), "ask:CHKBOXDLG_TXT_ASK_COLORBIT"), 0);
}

// ---- previews

TEST(adv_requests, APlatenPreviewWithAutoCropKeepsOnlyTheFocusedCropHiddenOnTheTemplatesFrame) {
    RequestsTab r;
    r.t.prefs->setCropAfterPrev(0);
    // The template's frame differs from all three crops, so the sizes checked below can only have
    // come from it. The output size equals the input size because the magnification goes back to
    // 100.
    r.m.getTemplateCrop()->setInputRect_Pixel96({0, 0, 5100, 7020});
    r.addCrop(100, 100);
    auto second = r.addCrop(200, 300, true);
    r.addCrop(300, 300);
    r.m.setFocus(second.get());
    NotificationRecorder rec;
    // The event loop is not run here: the crops are changed and the requests posted before
    // previewStart returns.
    r.m.previewStart(nullptr);
    ASSERT_EQ(r.m.mCropList.size(), 1u);
    EXPECT_EQ(r.m.mCropList[0], second);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(second->getInputSize_Pixel96().width, 5100);
    EXPECT_EQ(second->getInputSize_Pixel96().height, 7020);
    EXPECT_EQ(second->getMagnification(), 100);
    EXPECT_EQ(second->getOutputSize_Pixel96().width, 5100);
    EXPECT_EQ(rec.count("previewSettingFromExtPost"), 1);
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
    EXPECT_EQ(rec.count("Zoom_Scan"), 0);
    EXPECT_TRUE(r.m.mNeedScan);
    EXPECT_TRUE(r.m.mCreateFilmCrop);
    EXPECT_TRUE(r.m.mScanLoop);
}

// The preview model reads the request's colour mode from the mode: the current source's, as its
// pop-up shows it.
TEST(adv_requests, APreviewRequestNamesTheColourModeOfTheCurrentSource) {
    RequestsTab r;
    r.colourMode(1);
    r.m.mColorMode = 3;  // what another tab or an earlier request left
    NotificationRecorder rec;
    r.m.previewStart(nullptr);
    const auto* post = rec.last("Preview_Scan");
    ASSERT_TRUE(post);
    ScanInfo info;
    UIM_GetDictionary_ScanInfo(post->userInfo, info);
    EXPECT_EQ(info.Setting.ColorMode, r.model.getColorModeToSM_scanMode_type(1, uim::kRequestAdvanced, 0));
    // Guards the check above: if modes 1 and 3 were translated to the same value, the stale mode 3
    // would pass unnoticed.
    EXPECT_NE(info.Setting.ColorMode, r.model.getColorModeToSM_scanMode_type(3, uim::kRequestAdvanced, 0));
}

TEST(adv_requests, APlatenPreviewWithoutACropMakesOneFromTheTemplate) {
    RequestsTab r;
    r.t.prefs->setCropAfterPrev(0);
    // The tab holds no crop yet. The resolution is set on the template alone, so finding 450 in
    // the new crop shows where its settings came from.
    r.m.getTemplateCrop()->setResolution(450);
    r.m.previewStart(nullptr);
    ASSERT_EQ(r.m.mCropList.size(), 1u);
    const auto& crop = r.m.mCropList[0];
    EXPECT_TRUE(crop->isSelected());
    EXPECT_TRUE(crop->isFocus());
    EXPECT_EQ(crop->getResolution(), 450);
}

TEST(adv_requests, ACancelledFilmThumbnailQuestionKeepsThePreviewAndPostsNothing) {
    RequestsTab r;
    r.film(uim::modes::kScanFilmThumbnail);
    r.showPreview();
    r.addThumbnail(true, 100, 100);
    r.answerOk = false;
    NotificationRecorder rec;
    r.m.previewStart(nullptr);
    r.run();
    EXPECT_EQ(countCalls(recordedCalls(r.m), "ask:CHKBOXDLG_TXT_ASK_CLEARTHUMBNAIL"), 1);
    EXPECT_EQ(rec.count("Preview_Scan"), 0);
    EXPECT_EQ(rec.count("Clear_Preview"), 0);
    EXPECT_TRUE(r.m.mHasPreview);
    EXPECT_EQ(r.m.mThumbnailList.size(), 1u);
    // Answered OK, the old preview goes and the film preview is asked.
    r.answerOk = true;
    // The cancelled attempt posted nothing, so the recorder still stands at zero and each count of
    // 1 below belongs to this second attempt.
    r.m.previewStart(nullptr);
    r.run();
    EXPECT_EQ(rec.count("Clear_Preview"), 1);
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
    EXPECT_TRUE(r.m.mThumbnailList.empty());
}

// ---- zoom

TEST(adv_requests, ZoomInAndOutPutsTheSameImageBackAndAskForARedraw) {
    RequestsTab r;
    const auto whole = r.showPreview();
    ASSERT_TRUE(whole);
    auto other = r.addCrop(100, 100);
    auto focus = r.addCrop(200, 200, true);
    NotificationRecorder rec;
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.run();
    EXPECT_TRUE(r.m.mZoomScan);
    // While zoomed, the tab keeps the whole image in mTempImage. Zooming out needs that very
    // object to show the whole page again without a new scan.
    EXPECT_EQ(r.m.mTempImage, whole);
    EXPECT_TRUE(other->isHidden());
    const auto* retain = rec.last("retainSettingFromExtPost");
    ASSERT_TRUE(retain);
    EXPECT_EQ(retain->userInfo.get("ZoomRetain").intValue(), 1);
    EXPECT_EQ(retain->userInfo.get("Mode").intValue(), 1);
    const auto* mode = rec.last("previewModeChangePost");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->userInfo.get("PreviewMode").intValue(), 1);
    EXPECT_EQ(rec.count("Zoom_Scan"), 1);
    EXPECT_EQ(rec.last("Zoom_Scan")->object, &r.module);
    EXPECT_TRUE(r.m.mNeedScan);

    // The module enables the window again at the end of the zoomed preview.
    r.endOfRequest();
    // The posts of zooming in are dropped so that the counts below are those of zooming out. The
    // request must have ended before this point, because a zoom is ignored while the window is
    // disabled.
    rec.clear();
    // The same notification works as a switch: with mZoomScan set it leaves the zoom.
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.run();
    EXPECT_FALSE(r.m.mZoomScan);
    EXPECT_EQ(r.m.getPreviewImage(), whole) << "the whole image is back at once";
    EXPECT_FALSE(r.m.mTempImage);
    EXPECT_FALSE(other->isHidden());
    EXPECT_EQ(rec.last("retainSettingFromExtPost")->userInfo.get("ZoomRetain").intValue(), 0);
    EXPECT_EQ(rec.last("previewModeChangePost")->userInfo.get("PreviewMode").intValue(), 0);
    // Zooming out goes through an ordinary preview request, and mNeedScan being false is what sets
    // it apart from one that reads the platen again.
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
    EXPECT_FALSE(r.m.mNeedScan) << "a redraw only";
    (void)focus;
}

TEST(adv_requests, APlatenPreviewAfterAZoomHoldsNoImage) {
    RequestsTab r;
    r.showPreview();
    r.addCrop(200, 200, true);
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.run();
    // Without an image held at this point, the later check that it is gone would prove nothing.
    ASSERT_TRUE(r.m.mTempImage);
    r.endOfRequest();
    r.m.previewStart(nullptr);
    EXPECT_FALSE(r.m.mZoomScan);
    EXPECT_FALSE(r.m.mTempImage);
    // Clearing the preview ends a zoom the same way.
    r.endOfRequest();
    r.showPreview();
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.run();
    ASSERT_TRUE(r.m.mTempImage);
    EXPECT_TRUE(r.m.clearPreviewWithMessageID(-1, false));
    EXPECT_FALSE(r.m.mTempImage);
}

TEST(adv_requests, AZoomWithoutAPreviewOrAFocusedCropOrWhileTheWindowIsDisabledIsIgnored) {
    RequestsTab r;
    r.addCrop(100, 100, true);
    NotificationRecorder rec;
    // Three attempts, each lacking one condition: here there is a focused crop but no preview,
    // then a preview but no focus, and last both of them in a disabled window. One count at the
    // end covers all three.
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.showPreview();
    r.m.setFocus(nullptr);
    // The focus is kept in two places, in the mode and as a flag on each crop, so both are
    // cleared.
    for (const auto& c : r.m.mCropList) c->setFocus(false);
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.m.setFocus(r.m.mCropList[0].get());
    r.t.window->getWindow()->setEnabled(false);
    r.m.zoomScanStart(ns::Notification{"AdvZoomStartPost", nullptr, {}});
    r.run();
    EXPECT_EQ(rec.count("Zoom_Scan"), 0);
    EXPECT_FALSE(r.m.mZoomScan);
}

// ---- results

TEST(adv_requests, AnElevenPixelAutoCropDeletesTheCropFrom1700AndIsAppliedBefore) {
    for (const char* generation : {"1700", "1600"}) {
        SCOPED_TRACE(generation);
        RequestsTab r(generation);
        r.showPreview();
        r.addCrop(500, 500, true);
        r.model.setPreviewWidth(5100);
        r.model.setPreviewHeight(7020);
        cf::Dictionary rect;
        rect.set("min", uim::pointDictionary(100.0, 100.0));
        // Both end columns belong to the crop: from 100 to 110 is 110 - 100 + 1 = 11 pixels wide.
        // The height is ample, so the width alone decides whether the crop is deleted.
        rect.set("max", uim::pointDictionary(110.0, 400.0));
        r.model.setAutoCropInitRect(rect);
        ASSERT_EQ(r.model.getAutoCropRect().width, 11);
        r.m.setAutoCropRect(&r.model);
        EXPECT_EQ(r.m.mCropList.size(), std::string(generation) == "1700" ? 0u : 1u);
    }
}

namespace {
// Makes one entry of a multi-crop result. The number of corners is free, so that incomplete
// entries can be made too; min and max are the same whatever the corners, which leaves the corners
// as the only difference between entries.
cf::Value entry(std::vector<std::pair<double, double>> corners) {
    cf::Array points;
    for (const auto& [x, y] : corners) points.push_back(uim::pointDictionary(x, y));
    cf::Dictionary d;
    d.set("points", points);
    d.set("min", uim::pointDictionary(0.0, 0.0));
    d.set("max", uim::pointDictionary(1.0, 1.0));
    return cf::Value(d);
}
}  // namespace

TEST(adv_requests, TwelveMultiCropEntriesGiveTenCropsAtMost600DpiTurnedAsTheirFirstEdge) {
    RequestsTab r;
    r.showPreview();
    // The resolution lies above the 600 dpi allowed to multi-crops, so the limit checked below has
    // something to lower.
    r.addCrop(500, 500, true)->setResolution(1200);
    r.model.setPreviewWidth(400);
    r.model.setPreviewHeight(300);
    cf::Array items;
    items.push_back(entry({{0, 0}, {400, 0}, {400, 300}, {0, 300}}));    // the whole page's item
    items.push_back(entry({{10, 10}, {110, 10}, {110, 60}, {10, 60}}));  // along x: 0
    items.push_back(entry({{10, 10}, {10, 110}, {60, 110}, {60, 10}}));  // straight down: 270
    // Thirteen items in all. The model is left with twelve, the whole page's item not being one of
    // them, and the tab makes crops of ten.
    for (int i = 0; i < 10; ++i) items.push_back(entry({{20, 20}, {80, 20}, {80, 70}, {20, 70}}));
    r.model.setmultiCropPointArray(items, false, 0, 1);
    ASSERT_EQ(r.model.getMultiCropPoints().size(), 12u);
    r.m.setMultiCropPoints(&r.model);
    std::vector<std::shared_ptr<ZEZ1800_CropInfo>> multi;
    for (const auto& c : r.m.mCropList)
        if (c->isMultiCrop()) multi.push_back(c);
    ASSERT_EQ(multi.size(), 10u);
    for (const auto& c : multi) {
        EXPECT_LE(c->getResolution(), 600);
        EXPECT_EQ(c->getMagnification(), 100);
        EXPECT_FALSE(c->isSelected());
    }
    EXPECT_NEAR(multi[0]->getCropViewRotation(), 0, 1e-9);
    // The first edge runs from (10, 10) to (10, 110). With y growing downwards and the angle
    // counted anticlockwise this is -90 degrees, kept as 270.
    EXPECT_NEAR(multi[1]->getCropViewRotation(), 270, 1e-9);
    SPointDouble kept[4];
    multi[0]->getMultiCropCorPoints(kept);
    EXPECT_EQ(kept[1].x, 110);
    EXPECT_EQ(kept[1].y, 10) << "the corners are kept unflipped";
    EXPECT_EQ(r.m.mCropList.size(), 10u) << "crop after preview 0: the frame is removed";
}

// The search sees the platen at its own resolution (75 dpi) whatever the preview was read at:
// its corners are taken at the preview's scale.
TEST(adv_requests, MultiCropCornersOfACoarserSearchLieAtThePreviewsScale) {
    RequestsTab r;
    r.m.getScannerInfo()->setPlatenPreviewResolution(600);
    r.showPreview();
    r.model.setPreviewWidth(5100);
    r.model.setPreviewHeight(7020);
    cf::Array items;
    // The platen as the search sees it: 8.5 by 11.7 inches at 75 dpi is 637.5 by 877.5, cut to
    // whole pixels. Against a preview 5100 pixels wide, one pixel of the search covers about 8 of
    // the preview.
    items.push_back(entry({{0, 0}, {637, 0}, {637, 877}, {0, 877}}));
    // One inch in from the top left, four inches across and three down, at 75 dpi.
    items.push_back(entry({{75, 75}, {375, 75}, {375, 300}, {75, 300}}));
    r.model.setmultiCropPointArray(items, false, 0, 1);
    r.m.setMultiCropPoints(&r.model);
    std::shared_ptr<ZEZ1800_CropInfo> multi;
    for (const auto& c : r.m.mCropList)
        if (c->isMultiCrop()) multi = c;
    ASSERT_TRUE(multi);
    // Its outline in the preview's image view: the shares of the platen (8.5 by 11.7 inches).
    ASSERT_TRUE(multi->getCropView());
    const ui::Rect view = r.m.mPreview->getImageViewRect(), frame = multi->getCropView()->frame();
    ASSERT_GT(view.size.width, 0);
    // One inch is 600 of the preview's 5100 pixels, a share of 0.118. A corner taken without
    // scaling would lie at 75 / 5100 = 0.015, well outside the tolerance. In the same way 300
    // search pixels across are 2400 and 225 down are 1800.
    EXPECT_NEAR(frame.origin.x / view.size.width, 600.0 / 5100, 0.01);
    EXPECT_NEAR(frame.size.width / view.size.width, 2400.0 / 5100, 0.01);
    EXPECT_NEAR(frame.size.height / view.size.height, 1800.0 / 7020, 0.01);
    SPointDouble kept[4];
    multi->getMultiCropCorPoints(kept);
    EXPECT_EQ(kept[1].x, 375) << "the corners go to the scan as the search gave them";
}

TEST(adv_requests, MultiCropResultsThatCannotBePlacedMakeNoCrop) {
    RequestsTab r;
    r.showPreview();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    r.model.setPreviewWidth(400);
    r.model.setPreviewHeight(300);
    cf::Array items;
    items.push_back(entry({{0, 0}, {400, 0}, {400, 300}, {0, 300}}));
    items.push_back(entry({{10, 10}, {110, 10}, {110, 60}}));             // three corners
    // Comparisons with a value that is not a number are false, so it can slip through range checks
    // and reach the rotation. The entry has to be dropped as a whole for one such corner.
    items.push_back(entry({{nan, 10}, {110, 10}, {110, 60}, {10, 60}}));  // not a number
    items.push_back(entry({{10, 10}, {110, 10}, {110, 60}, {10, 60}}));
    r.model.setmultiCropPointArray(items, false, 0, 1);
    r.m.setMultiCropPoints(&r.model);
    EXPECT_EQ(r.m.mCropList.size(), 1u) << "only the whole entry of four finite corners";
    for (const auto& c : r.m.mCropList) {
        const ZEZ1800_CropInfo& crop = *c;
        EXPECT_TRUE(std::isfinite(crop.getCropViewRotation()));
    }
    // A preview of no width drops the whole result: the frames stay as they were.
    r.m.mCropList.clear();
    r.addCrop(100, 100, true);
    // No new result is set, only the width of the preview is taken away. A width of 0 gives the
    // corners no scale, and the crop added just above must survive.
    r.model.setPreviewWidth(0);
    r.m.setMultiCropPoints(&r.model);
    ASSERT_EQ(r.m.mCropList.size(), 1u);
    EXPECT_FALSE(r.m.mCropList[0]->isMultiCrop());
}

TEST(adv_requests, TheEndOfAFilmPreviewWithoutAFrameFollowsTheCapsFilmSize) {
    for (const bool useCaps : {true, false}) {
        SCOPED_TRACE(useCaps);
        RequestsTab r("1600");
        r.film();
        r.m.getTemplateCrop()->setPaperSize(23);
        // The template and the source's record start from the same size, so 21 in the end can come
        // only from the branch that follows the caps.
        r.m.mImgSrcSetting[1].paperSize = 23;
        r.m.mUseCapsFilmSize = useCaps;
        r.m.mCreateFilmCrop = true;
        r.m.endFilmPreview_previewInfo(&r.model, cf::Array(), 0);
        EXPECT_EQ(r.m.getTemplateCrop()->getPaperSize(), useCaps ? 21 : 23);
        EXPECT_EQ(r.m.mFilmSizeWithoutCaps, useCaps ? 21 : 23);
        EXPECT_FALSE(r.m.mCreateFilmCrop);
        EXPECT_FALSE(r.m.mScanLoop);
    }
}

TEST(adv_requests, AFilmThumbnailPreviewWithoutAFrameSays1500AndHasNoPreview) {
    RequestsTab r("1600");
    r.film(uim::modes::kScanFilmThumbnail);
    r.m.mCreateFilmCrop = true;
    // The empty array means that no frame was found. Unlike the plain film preview above, the
    // thumbnail preview then tells the user and counts as no preview at all.
    r.m.endFilmPreview_previewInfo(&r.model, cf::Array(), 0);
    r.run();
    EXPECT_EQ(countCalls(recordedCalls(r.m), "message:1500"), 1);
    EXPECT_FALSE(r.m.mHasPreview);
}

TEST(adv_requests, APreviewEndingWithoutAnImageClearsTheTab) {
    RequestsTab r;
    r.showPreview();
    r.addCrop(100, 100, true)->setOutputSize(0);
    // A value other than 0 is put in first, so that the 0 found after the clearing is a real
    // change.
    r.m.getTemplateCrop()->setTempOutputSize(4);
    r.m.mScanLoop = true;
    NotificationRecorder rec;
    r.m.endPreviewClearImage();
    EXPECT_FALSE(r.m.mScanLoop);
    EXPECT_FALSE(r.m.mHasPreview);
    EXPECT_EQ(rec.count("Clear_Preview"), 1);
    EXPECT_EQ(r.m.getTemplateCrop()->getTempOutputSize(), 0);
}

// ---- clearing

TEST(adv_requests, ClearingTheCropsAfterPreviewZeroKeepsTheFocusedCropsSettingsOrTheTemplatesOwn) {
    {
        RequestsTab r;
        r.t.prefs->setCropAfterPrev(0);
        r.showPreview();
        // Of the two crops only the one with the focus may pass its settings on: the template must
        // end with 250 and not with 100.
        r.addCrop(100, 100)->setResolution(100);
        r.addCrop(100, 100, true)->setResolution(250);
        EXPECT_TRUE(r.m.clearPreviewWithMessageID(-1, true));
        EXPECT_TRUE(r.m.mCropList.empty());
        EXPECT_EQ(r.m.getTemplateCrop()->getResolution(), 250);
        EXPECT_EQ(r.m.getTemplateCrop()->getMagnification(), 100);
        EXPECT_FALSE(r.m.getTemplateCrop()->isFixesRatio());
    }
    {
        // No crop has the focus: the template keeps its own settings.
        RequestsTab r;
        r.t.prefs->setCropAfterPrev(0);
        r.showPreview();
        r.m.getTemplateCrop()->setResolution(300);
        r.addCrop(100, 100)->setResolution(100);
        EXPECT_TRUE(r.m.clearPreviewWithMessageID(-1, false));
        EXPECT_TRUE(r.m.mCropList.empty());
        EXPECT_EQ(r.m.getTemplateCrop()->getResolution(), 300);
    }
}

TEST(adv_requests, AClearingMessageAnsweredCancelLeavesEverything) {
    RequestsTab r;
    r.showPreview();
    r.addCrop(100, 100, true);
    r.answerOk = false;
    NotificationRecorder rec;
    // The return value tells the caller whether the clearing went ahead. On false the caller still
    // has the preview, the crop and the old state to work with.
    EXPECT_FALSE(r.m.clearPreviewWithMessageID(1202, true));
    r.run();
    EXPECT_EQ(countCalls(recordedCalls(r.m), "message:1202"), 1);
    EXPECT_TRUE(r.m.mHasPreview);
    EXPECT_EQ(r.m.mCropList.size(), 1u);
    EXPECT_EQ(rec.count("Clear_Preview"), 0);
}

// ---- the preferences

TEST(adv_requests, PreferencesOkLowersTheDeepColourModesAndLargeScansDropTheBacklight) {
    RequestsTab r("1600", {{"BitEnabled", true}, {"EnableLargeScan", true}});
    r.t.prefs->setBitEnabled(true);
    r.t.prefs->setEnableLargeScan(false);
    for (auto& record : r.m.mImgSrcSetting) {
        record.colorMode[0] = 4;
        record.colorMode[1] = 2;
        record.backlight = 3;
    }
    // One record keeps a colour mode that is not a deep one. The loop below expects it unchanged
    // at 0, while 4 becomes 3 and 2 becomes 1.
    r.m.mImgSrcSetting[2].colorMode[0] = 0;
    // The edits go to the dialog's own data and reach the tab's preferences only with OK. Both
    // switches are turned over, since switching deep colour off lowers the modes and switching
    // large scans on clears the backlight correction.
    r.inPreferences = [](ZEZ1800_PrefsDialog& dialog) {
        dialog.getData()->setBitEnabled(false);
        dialog.getData()->setEnableLargeScan(true);
    };
    r.m.preferenceDialogOpen(ns::Notification{"", nullptr, {}}, false);
    r.run();
    ASSERT_EQ(r.shown, std::vector<std::string>{"preferences"});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.m.mImgSrcSetting[i].colorMode[0], i == 2 ? 0 : 3);
        EXPECT_EQ(r.m.mImgSrcSetting[i].colorMode[1], 1);
        EXPECT_EQ(r.m.mImgSrcSetting[i].backlight, 0);
    }
    EXPECT_FALSE(r.t.prefs->getBitEnabled()) << "the edited record is taken over";
    EXPECT_FALSE(r.m.mPrefsDialog);
    // Cancel changes nothing.
    r.m.mImgSrcSetting[0].colorMode[0] = 4;
    r.answerOk = false;
    // The dialog's edits are made again, as the hook is still in place, but this time Cancel
    // discards them and the deep mode 4 stays.
    r.t.prefs->setBitEnabled(true);
    r.m.preferenceDialogOpen(ns::Notification{"", nullptr, {}}, false);
    r.run();
    EXPECT_EQ(r.m.mImgSrcSetting[0].colorMode[0], 4);
}

TEST(adv_requests, PreferencesForTheMultiScanTabOnFilmAreOpenedForReflectiveOriginals) {
    RequestsTab r("1600");
    r.film();
    r.m.mImageSource = 2;
    // Both openings are cancelled, so the first leaves nothing behind that could change what the
    // second one shows.
    r.answerOk = false;
    // The starting values differ from those expected first, so a dialog that never opened would
    // fail the checks.
    bool film = true;
    std::int32_t sourceType = -1;
    r.inPreferences = [&](ZEZ1800_PrefsDialog& dialog) {
        film = dialog.mFilmMode;
        sourceType = dialog.mInputProfileSourceType;
    };
    r.m.preferenceDialogOpen(ns::Notification{"", nullptr, {}}, true);
    r.run();
    EXPECT_FALSE(film);
    EXPECT_EQ(sourceType, 0);
    r.m.preferenceDialogOpen(ns::Notification{"", nullptr, {}}, false);
    r.run();
    EXPECT_TRUE(film);
    EXPECT_EQ(sourceType, 2);
}

TEST(adv_requests, ATemporaryFolderThatIsNotAnAbsoluteUsableFolderBecomesTheDefault) {
    // The length is given because a string made from the literal alone would end at the zero
    // character and become "/tmp", a usable folder. The seven characters keep the zero and what
    // follows it.
    const std::string nul("/tmp\0/x", 7);
    for (const std::string& path : {std::string("relative/folder"), std::string("/no/such/folder"), nul}) {
        SCOPED_TRACE(path);
        RequestsTab r;
        r.m.setDefaultTempPath("/tmp");
        r.t.prefs->setTempPath(path);
        // The path is put right even though the dialog is cancelled, so the correction does not
        // depend on OK.
        r.answerOk = false;
        r.m.preferenceDialogOpen(ns::Notification{"", nullptr, {}}, false);
        r.run();
        EXPECT_EQ(r.t.prefs->getTempPath().value_or(""), "/tmp/") << "the default, as a folder path";
    }
}

}  // namespace
