// The advanced tab's object: its life, showing and closing the window, the take-over of the basic
// tab's frames and preview, and the switches through the module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/crop_views.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using uim::adv::testing::AdvTab;
using uim::adv::testing::basicMode;
using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;

// The refresh comes last: after it only what its own rows record (the toolbar and the tool tips).
bool endsWithRefresh(const std::vector<std::string>& calls) {
    const auto refresh = std::find(calls.rbegin(), calls.rend(), "setValueOfSelectedCrop:0");
    if (refresh == calls.rend()) return false;
    return std::all_of(calls.rbegin(), refresh,
                       [](const std::string& c) { return c == "setEnabledToolbar" || c == "setEnabledToolTips"; });
}

void expectRect(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_EQ(actual, expected) << "(" << actual.minX() << ", " << actual.minY() << ", " << actual.width() << ", "
                                << actual.height() << ")";
}

TEST(adv_object, AFreshObjectHasTheStartStateAndGoesCleanly) {
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    {
        ZEZ1800_ExtendMode mode;
        EXPECT_EQ(mode.mUIMode, 1);
        EXPECT_EQ(mode.mImageSource, 0);
        EXPECT_EQ(mode.mFilmSizeWithoutCaps, 21);
        EXPECT_EQ(mode.mFavorite, 0);
        EXPECT_EQ(mode.mToneCurve, 0);
        for (const ImgSrcSetting& record : mode.mImgSrcSetting) EXPECT_EQ(record, ImgSrcSetting{});
        EXPECT_FALSE(mode.mADFLayout);
        EXPECT_FALSE(mode.mScanLoop);
        EXPECT_FALSE(mode.mDoublePreview);
        EXPECT_FALSE(mode.mSelectAllThumbnail);
        EXPECT_EQ(mode.beforeAdjustPixel24(), nullptr);
        EXPECT_EQ(mode.builtControlCount(), 0u);
        EXPECT_FALSE(mode.mFavoriteDialog || mode.mToneSettingDialog || mode.mOrientationDlg ||
                     mode.mColorBalanceDialog || mode.mToneBCDialog || mode.mHistogramDialog || mode.mToneCurveDialog ||
                     mode.mFinalReviewDialog || mode.mThresholdDialog || mode.mInfoDialog);
        mode.setPreferenceInfo(prefs);
    }
    // Only the base's reference to what it was handed went with it.
    EXPECT_EQ(prefs.use_count(), 1);
}

TEST(adv_object, TheRecordOfEachSourceCodeAndNoneOutside) {
    ZEZ1800_ExtendMode mode;
    const struct {
        std::int32_t code;
        int record;  // -1: none
    } rows[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, -1}, {21, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const ImgSrcSetting* record = mode.getImgSrcSettingAtIndex(row.code);
        const ImgSrcSetting* expected =
            row.record < 0 ? nullptr : &mode.mImgSrcSetting[static_cast<std::size_t>(row.record)];
        EXPECT_EQ(record, expected);
    }
}

TEST(adv_object, WithoutDialogsClosingAndDisablingAreClean) {
    for (bool built : {false, true}) {
        SCOPED_TRACE(built);
        AdvTab t("1500", built);
        t.mode->willCloseWindow();
        t.mode->closeWindow();
        t.mode->setEnabledMainWindow(false);
        EXPECT_FALSE(t.window->getWindow()->isEnabledSystemBtn());
        t.mode->setEnabledMainWindow(true);
        EXPECT_TRUE(t.window->getWindow()->isEnabledSystemBtn());
        // The two shared buttons are always held.
        EXPECT_EQ(t.mode->builtControlCount(), built ? 90u : 2u);
    }
}

TEST(adv_object, ASecondSharedButtonReplacesTheFirst) {
    ZEZ1800_ExtendMode mode;
    auto first = std::make_shared<ZEZ1800_UI_PushButton>(), second = std::make_shared<ZEZ1800_UI_PushButton>();
    mode.setPreferenceButton(first);
    mode.setCloseMainWindowButton(first);
    mode.setPreferenceButton(second);
    mode.setCloseMainWindowButton(second);
    EXPECT_EQ(first.use_count(), 1) << "the first button is no longer held";
    EXPECT_EQ(mode.getPreferenceButton(), second);
    EXPECT_EQ(mode.getCloseMainWindowButton(), second);
}

// The colour mode of the shown crop goes into entry 1 for the monochrome film codes, entry 0
// otherwise; without a focused crop the template's values are taken.
TEST(adv_object, ShowTabStoresTheShownCropInTheSourcesRecord) {
    AdvTab t("1500");
    for (std::int32_t code = 0; code < 7; ++code) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (focused ? " focused" : " template"));
            t.mode->mImgSrcSetting = {};
            t.mode->mCropList.clear();
            t.mode->mImageSource = code;
            t.mode->getTemplateCrop()->setPaperSize(21);
            t.mode->getTemplateCrop()->setColorMode(1);
            if (focused) {
                auto crop = ZEZ1800_CropInfo::init();
                crop->setPaperSize(24);
                crop->setColorMode(4);
                crop->setFocus(true);
                t.mode->mCropList.push_back(crop);
            }
            t.mode->showTab();
            const ImgSrcSetting& record = *t.mode->getImgSrcSettingAtIndex(code);
            const int entry = code == 3 || code == 4 ? 1 : 0;
            EXPECT_EQ(record.paperSize, focused ? 24 : 21);
            EXPECT_EQ(record.colorMode[entry], focused ? 4 : 1);
            EXPECT_EQ(record.colorMode[1 - entry], 0) << "the other entry is left";
            EXPECT_EQ(t.mode->getSelectedPaperSize(), focused ? 24 : 21);
        }
    }
    // A source without a record changes no record and answers paper size 0.
    t.mode->mImgSrcSetting = {};
    t.mode->mImageSource = 9;
    t.mode->showTab();
    for (const ImgSrcSetting& record : t.mode->mImgSrcSetting) EXPECT_EQ(record, ImgSrcSetting{});
    EXPECT_EQ(t.mode->getSelectedPaperSize(), 0);
}

TEST(adv_object, DidShowWindowStartsAPreviewOnlyWhenItShould) {
    struct Row {
        bool first;
        std::int32_t prevStart;
        bool feeder;
        bool preview;    // previewStart: called
        bool cropsSet;   // the crops' visibility set for the zoomed view
        bool redisplay;  // the window redisplayed
    };
    const Row rows[] = {
        {true, 0, false, true, false, false}, {true, 0, true, false, false, true}, {true, 1, false, false, true, true},
        {true, 1, true, false, true, true},   {true, 2, false, false, true, true}, {true, 2, true, false, true, true},
        {false, 0, false, false, true, true}, {false, 0, true, false, true, true}, {false, 1, false, false, true, true},
        {false, 2, true, false, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.first) + " " + std::to_string(r.prevStart) + " " + std::to_string(r.feeder));
        AdvTab t("1500");
        t.prefs->setPrevStart(r.prevStart);
        t.mode->mScanMode = r.feeder ? 4 : 0;
        t.mode->mImageSource = r.feeder ? 5 : 0;
        t.mode->mZoomScan = true;
        auto other = ZEZ1800_CropInfo::init(), focus = ZEZ1800_CropInfo::init();
        for (const auto& c : {other, focus}) c->setCropView(std::make_shared<CropViewC1400>(ui::Rect(0, 0, 10, 10)));
        focus->setFocus(true);
        t.mode->mCropList = {other, focus};
        t.window->getWindow()->contentView()->setNeedsDisplay(true);
        recordedCalls(t.mode).clear();
        t.mode->didShowWindow(r.first);
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "previewStart"), r.preview ? 1 : 0);
        // A preview at start frames the crops itself (the crop-after-preview rule).
        if (!r.preview) {
            EXPECT_EQ(other->isHidden(), r.cropsSet) << "the crop without focus is hidden while zoomed";
            EXPECT_FALSE(focus->isHidden());
        }
        if (!r.preview) {
            EXPECT_EQ(!t.window->getWindow()->contentView()->needsDisplay(), r.redisplay);
        }
        EXPECT_TRUE(endsWithRefresh(recordedCalls(t.mode)));
    }
}

TEST(adv_object, DidShowWindowInThumbnailModePreviewsOnlyAtTheFirstShowWithPreference0) {
    for (bool first : {true, false}) {
        AdvTab t("1500");
        t.prefs->setPrevStart(0);
        t.mode->mScanMode = 3;
        t.mode->didShowWindow(first);
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "previewStart"), first ? 1 : 0);
    }
}

TEST(adv_object, WillShowWindowWithTheLastPreviewKeptAsksForARedrawOnly) {
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        AdvTab t("1500");
        t.prefs->setPrevStart(1);
        t.mode->mHasPreview = preview;
        NotificationRecorder posts;
        recordedCalls(t.mode).clear();
        t.mode->willShowWindow();
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "showTab"), 1);
        EXPECT_EQ(posts.count("Preview_Scan"), preview ? 1 : 0);
        EXPECT_EQ(posts.count("Zoom_Scan"), 0);
        EXPECT_EQ(t.window->getWindow()->isEnabledSystemBtn(), !preview);
        if (preview) {
            EXPECT_TRUE(t.mode->getPreviewAtStart());
            EXPECT_TRUE(t.mode->getRedrawPreview());
            EXPECT_FALSE(t.mode->getNeedScan());
        }
    }
}

TEST(adv_object, WillCloseWindowClearsOnlyAPreviewThatIsNotOfTheThumbnails) {
    struct Row {
        std::int32_t prevStart, scanMode;
        bool hasPreview, hasNonThum;
        int clears;         // "Clear_Preview" posts
        bool clearRequest;  // clearPreviewWithMessageID:ClearColorSetting: -1 NO
    };
    const Row rows[] = {
        {1, 3, false, true, 1, false}, {1, 3, true, true, 0, false},  {1, 3, false, false, 0, false},
        {1, 1, false, true, 1, false}, {1, 0, false, true, 0, false}, {0, 3, false, true, 0, true},
        {2, 0, true, true, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.prevStart) + " " + std::to_string(r.scanMode) + " " +
                     std::to_string(r.hasPreview));
        AdvTab t("1500");
        t.prefs->setPrevStart(r.prevStart);
        t.mode->mScanMode = r.scanMode;
        t.mode->mHasPreview = r.hasPreview;
        t.mode->mHasNonThumPreview = r.hasNonThum;
        t.mode->mMultiCrop = true;
        NotificationRecorder posts;
        t.mode->willCloseWindow();
        // Clearing the preview (prevStart other than 1) posts it too when a preview existed.
        const bool cleared = r.clearRequest && (r.hasPreview || r.hasNonThum);
        EXPECT_EQ(posts.count("Clear_Preview"), r.clears + (cleared ? 1 : 0));
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "clearPreview:-1:0"), r.clearRequest ? 1 : 0);
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "updateCropsByEndMultiCrop"), 1);
        EXPECT_FALSE(t.mode->mMultiCrop);
        if (r.clears) {
            EXPECT_FALSE(t.mode->mHasPreview || t.mode->mHasNonThumPreview);
        }
    }
}

TEST(adv_object, TakeOverFrom1300ResetsAndRedrawsOnlyWithAPreview) {
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        AdvTab t("1500");
        auto basic = basicMode(0, 0, "1500");
        basic->mHasPreview = preview;
        basic->mLargePicMsg = false;
        basic->setPreviewDataSize({640, 480});
        // The defaults that the take-over resets the platen record to.
        const std::string model =
            std::string(QL_BINARY_DIR) + "/adv-object-takeover-" + std::to_string(::getpid()) + ".xml";
        cf::Dictionary extendMode;
        for (const auto& [key, value] :
             {std::pair<const char*, int>{"PaperSize", 10}, {"ColorMode", 3}, {"ISDescreen", 2}})
            extendMode.set(key, cf::Dictionary::fromEntries({{"DefaultValue", value}}));
        ASSERT_TRUE(cf::writePlistFile(model, cf::Dictionary::fromEntries({{"ExtendMode", extendMode}})));
        t.mode->setDefaultSettingFilePath(model);
        t.mode->mImgSrcSetting[0].paperSize = 3;
        NotificationRecorder posts;
        t.mode->setStandardModeData(basic.get());
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "setDefaultSetting"), 1);
        EXPECT_EQ(posts.count("Preview_Scan"), preview ? 1 : 0);
        EXPECT_EQ(posts.count("Clear_Preview"), 0) << "this tab had no preview of its own";
        EXPECT_EQ(t.window->getWindow()->isEnabledSystemBtn(), !preview);
        EXPECT_EQ(t.mode->getHasPreview(), preview);
        // The template takes the platen record.
        EXPECT_EQ(t.mode->getTemplateCrop()->getPaperSize(), 10);
        EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), 300);
        EXPECT_EQ(t.mode->getTemplateCrop()->getColorMode(), 3);
        EXPECT_EQ(t.mode->getTemplateCrop()->getDescreen(), 2);
        std::remove(model.c_str());
        EXPECT_FALSE(t.mode->mLargePicMsg);
        EXPECT_EQ(t.mode->getPreviewDataSize().width, 640);
    }
}

TEST(adv_object, TakeOverBefore1300InFeederModeLeavesSource5AndNoCrops) {
    for (std::int32_t source : {0, 1, 5}) {
        SCOPED_TRACE(source);
        AdvTab t("1200");
        auto basic = basicMode(4, source, "1200");
        basic->mCropList = {ZEZ1800_CropInfo::init(), ZEZ1800_CropInfo::init()};
        basic->mHasPreview = true;
        t.mode->mCropList = {ZEZ1800_CropInfo::init()};
        t.mode->setStandardModeData(basic.get());
        EXPECT_EQ(t.mode->mImageSource, 5);
        EXPECT_EQ(t.mode->getTemplateCrop()->getImageSource(), 5);
        EXPECT_TRUE(t.mode->getCropList().empty());
        EXPECT_FALSE(t.mode->getHasPreview());
        EXPECT_TRUE(t.mode->mADFLayout);
    }
}

TEST(adv_object, TakeOverBefore1300OnThePlatenTakesTheFramesAtTheirResolution) {
    AdvTab t("1200");
    auto basic = basicMode(0, 0, "1200");
    auto sized = ZEZ1800_CropInfo::init(), flexible = ZEZ1800_CropInfo::init();
    sized->setOutputSize(3);
    sized->setResolution(450);
    flexible->setResolution(450);
    flexible->setFocus(true);
    flexible->setImageSource(0);
    basic->mCropList = {sized, flexible};
    basic->mRotation = 1;
    t.mode->setStandardModeData(basic.get());
    ASSERT_EQ(t.mode->getCropList().size(), 2u);
    EXPECT_EQ(sized->getResolution(), 450) << "a frame with an output size keeps its resolution";
    EXPECT_EQ(flexible->getResolution(), 300);
    EXPECT_EQ(flexible->getMagnification(), 100);
    EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), 300);
    EXPECT_EQ(t.mode->getRotation(), 1);
}

TEST(adv_object, TakeOverBefore1300OfFilmThumbnailsCopiesThemAt1200WithoutAnOutputSize) {
    AdvTab t("1200");
    auto basic = basicMode(3, 1, "1200");
    for (int i = 0; i < 2; ++i) {
        auto thumbnail = ZEZ1800_ThumbnailInfo::initWithNo(i);
        auto crop = ZEZ1800_CropInfo::init();
        crop->setImageSource(1);
        crop->setResolution(2400);
        if (i == 0) crop->setOutputSize(5);
        thumbnail->setCropInfo(crop);
        basic->mThumbnailList.push_back(thumbnail);
        basic->mCropList.push_back(crop);
    }
    t.mode->setStandardModeData(basic.get());
    ASSERT_EQ(t.mode->getThumbnailList().size(), 2u);
    EXPECT_EQ(t.mode->mThumbnailCount, 2);
    EXPECT_EQ(t.mode->getThumbnailList()[0]->getCropInfo()->getResolution(), 2400) << "its output size keeps it";
    EXPECT_EQ(t.mode->getThumbnailList()[1]->getCropInfo()->getResolution(), 1200);
    EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), 1200);
    EXPECT_EQ(t.mode->mImageSource, 1);
    EXPECT_NE(t.mode->getThumbnailList()[0].get(), basic->getThumbnailList()[0].get()) << "copies, not the same";
}

TEST(adv_object, ShowTabPutsTheToolbarAndThePreviewFrameUnderTheWindowsTop) {
    AdvTab t("1500");
    auto toolbar = std::make_shared<ZEZ1800_Toolbar>(t.mode->getScannerInfo());
    auto toolView = std::make_shared<ZEZ1800_UI_ToolbarView>();
    toolView->setToolViewRect(5, 737, 455, 60);
    toolbar->setToolbarView(toolView);
    t.mode->createToolBarItem(toolbar);
    auto frame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    frame->setFrameViewRect(10, 10, 450, 720);
    frame->setHidden(true);
    t.mode->createPreviewAreaItem(frame);
    t.mode->mScanMode = 4;
    t.mode->mADFDirection = 1;
    recordedCalls(t.mode).clear();
    t.mode->showTab();
    const double top = t.window->getWindow()->contentView()->frame().maxY();
    expectRect(toolView->getToolViewRect(), ui::Rect(5, top - 60, 455, 55));
    expectRect(frame->getFrameViewRect(), ui::Rect(10, 10, 450, top - 75));
    EXPECT_FALSE(frame->getFrameView()->isHidden());
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "setHiddenToolbar:4:0"), 1);
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "setADFControl:1:1"), 1) << "the feeder layout with its direction";
    EXPECT_TRUE(endsWithRefresh(recordedCalls(t.mode)));
}

TEST(adv_object, HandingOverToTheBasicTabDropsTheFramesAndTheDefaults) {
    for (std::int32_t scanMode : {0, 3}) {
        SCOPED_TRACE(scanMode);
        AdvTab t("1500");
        t.mode->mScanMode = scanMode;
        auto crop = ZEZ1800_CropInfo::init();
        crop->setCropView(std::make_shared<CropViewC1400>(ui::Rect(0, 0, 10, 10)));
        t.mode->mCropList = {crop};
        t.mode->mThumbnailCount = scanMode == 3 ? 1 : 0;
        EXPECT_TRUE(t.mode->willChangeToStandardMode());
        EXPECT_TRUE(t.mode->getCropList().empty());
        if (scanMode == 0) {
            EXPECT_FALSE(crop->hasCropView()) << "its outline leaves the preview";
        }
        EXPECT_EQ(t.mode->mThumbnailCount, 0);
        EXPECT_FALSE(t.mode->mInSizeWTextF->getNumberTxtF()->isEnabled());
        EXPECT_FALSE(t.mode->mResComboBox->getNumberTxtF()->isEnabled());
        EXPECT_FALSE(t.mode->mMagnification->getNumberTxtF()->isEnabled());
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "closeModelessDialogs:0"), 1);
        EXPECT_EQ(countCalls(recordedCalls(t.mode), "setDefaultSetting"), 1);
    }
}

TEST(adv_object, LeavingForTheMultiScanTabBefore1500BringsThePreviewBackToItsFirstZoom) {
    AdvTab t("1400");
    t.mode->mZoomRate = 2;
    t.mode->mToolMode = 3;
    EXPECT_TRUE(t.mode->willChangeToMultiScanMode());
    EXPECT_EQ(t.mode->mZoomRate, 0);
    EXPECT_EQ(t.mode->mToolMode, 0);
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "clearPreview:-1:1"), 0) << "only from 1500";
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "closeModelessDialogs:0"), 1);
    // Once the multi-scan tab shows, multi-crop mode is left.
    t.mode->mMultiCrop = true;
    t.mode->didChangeToMultiScanMode();
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "toolMultiCropButtonClick"), 1);
    EXPECT_FALSE(t.mode->mMultiCrop);
    t.mode->didChangeToMultiScanMode();
    EXPECT_EQ(countCalls(recordedCalls(t.mode), "toolMultiCropButtonClick"), 1);
}

TEST(adv_object, CloseModalDialogAlwaysLeavesTheWindowKeyAndNoModal) {
    ui::testing::Driver driver;
    AdvTab t("1500");
    t.window->getWindow()->makeKeyAndOrderFront();
    for (bool opened : {false, true}) {
        auto other = std::make_shared<ui::Window>(ui::Rect(0, 0, 100, 100), ui::TitledWindowMask);
        other->makeKeyAndOrderFront();
        if (opened) t.mode->showModalDialog();
        EXPECT_EQ(t.mode->mModal, opened);
        t.mode->closeModalDialog();
        EXPECT_FALSE(t.mode->mModal);
        EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), t.window->getWindow().get());
        other->close();
    }
}

// ---- the switches through the module, on a generation 1500 model

// Answers every message with OK, counting them.
struct AnswerMessages {
    int asked = 0;
    void install(ui::testing::Driver& driver) {
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ++asked;
                           ui::Window* w = ui::Application::sharedApplication().keyWindow();
                           ASSERT_TRUE(w);
                           ui::View* ok = ui::testing::Finder::byTitle(w, "OK");
                           ASSERT_TRUE(ok);
                           d.click(w, ui::testing::Finder::centre(ok));
                       });
    }
};

void clickTab(ui::testing::Driver& driver, ZEZ1800_UserInterfaceModuleObject& m, int index) {
    ui::TabView* tabs = m.tabView()->getTabView().get();
    const ui::Rect label = tabs->labelRect(index);
    driver.advance(1.0);
    driver.click(uim::testing::windowOf(m), tabs->convertPointToView({label.midX(), label.midY()}, nullptr));
}

TEST(adv_object, LeavingForTheMultiScanTabFrom1500ClearsAndResetsTheGroup) {
    ui::testing::Driver driver;
    uim::testing::FakeDataSource ds;
    auto m = ds.open("sim-ccd4");
    AnswerMessages answers;
    answers.install(driver);
    clickTab(driver, *m, 1);
    ASSERT_EQ(m->mode(), 1);
    EXPECT_EQ(m->tabView()->getTabView()->tabViewItemAtIndex(1)->label(), "Advanced Mode");
    auto& calls = recordedCalls(m->extendMode());
    calls.clear();
    clickTab(driver, *m, 2);
    ASSERT_EQ(m->mode(), 2);
    EXPECT_EQ(countCalls(calls, "willChangeToMultiScanMode"), 1);
    EXPECT_EQ(countCalls(calls, "clearPreview:-1:1"), 1);
    EXPECT_EQ(countCalls(calls, "setDefaultSettingAtPlaten"), 1);
    EXPECT_EQ(countCalls(calls, "setDisabledAllTextField"), 1);
    EXPECT_EQ(countCalls(calls, "closeModelessDialogs:0"), 1);
    EXPECT_EQ(countCalls(calls, "didChangeToMultiScanMode"), 1);
    EXPECT_FALSE(m->extendMode()->mModal);
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), uim::testing::windowOf(*m));
}

}  // namespace

namespace {

// The module's main window on sim-ccd2: a click on the advanced tab's label shows the tab (its
// golden: the favourite bar on top, the button row at the bottom, the image-settings box filling
// the space between); back to the basic tab, and the Close button closes the window.
TEST(adv_object, TheAdvancedTabOfTheModulesWindowOpensAndCloses) {
    ui::testing::Driver driver;
    uim::testing::FakeDataSource ds;
    auto m = ds.open("sim-ccd2");
    AnswerMessages answers;
    answers.install(driver);
    ui::TabView* tabs = m->tabView()->getTabView().get();
    ASSERT_EQ(tabs->tabViewItemAtIndex(1)->label(), "Advanced Mode");
    clickTab(driver, *m, 1);
    driver.runUntilIdle();
    ASSERT_EQ(m->mode(), 1);
    const auto& mode = *m->extendMode();
    const double top = tabs->contentRect().height();
    EXPECT_EQ(mode.mFavoriteView->frame().maxY(), top);
    EXPECT_EQ(mode.mScanButtonView->frame().minY(), 0);
    EXPECT_EQ(mode.mScrollView->getTitleTxtRect().maxY(), mode.mOutputSetBox->getBoxRect().minY());
    EXPECT_EQ(mode.mScrollView->getScrollViewRect().minY(), mode.mToneCurveSetBox->getBoxRect().maxY());
    EXPECT_GT(mode.mScrollView->getScrollViewRect().height(), 100);
    EXPECT_TRUE(
        ui::testing::matchesGolden(driver.backend(), *uim::testing::windowOf(*m),
                                   std::string(QL_TEST_DIR) + "/testdata/goldens/main_window_advanced_sim-ccd2.png"));
    clickTab(driver, *m, 0);
    ASSERT_EQ(m->mode(), 0);
    ZEZ1800_MainWindow* window = uim::testing::windowOf(*m);
    ui::View* close = ui::testing::Finder::byTitle(window, "Close");
    ASSERT_TRUE(close);
    driver.advance(1.0);
    driver.click(window, ui::testing::Finder::centre(close));
    driver.runUntilIdle();
    // The module asks the data source, which closes the window.
    EXPECT_EQ(uim::testing::count(ds.posts, "Click_CloseButton"), 1);
    m->closeMainWindowMainThreadMode();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(countCalls(recordedCalls(m->standardMode()), "closeWindow"), 1);
}

}  // namespace
