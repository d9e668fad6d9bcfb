// The basic tab's object: the scan module's input source, the take-over from the advanced tab,
// closing the window with the preferences for the preview and the frames, Select All, the
// preferences dialog's inputs and its run, and calibration.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/testing/finder.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"
#include "ui/module/scantime/messages/mes_info.h"
#include "ui/module/settings/prefs_dialog.h"

namespace {

using namespace uim::standard::testing;

TEST(uim_basic_object, InitialState) {
    ZEZ1800_StandardMode m;
    EXPECT_EQ(m.mUIMode, 0);
    EXPECT_EQ(m.builtItemCount(), 0u);
    EXPECT_FALSE(m.mInfoDialog || m.mADFLayout || m.mTabChanging);
    EXPECT_EQ(m.mImageSource, 0);
    EXPECT_EQ(m.mDestination, 0);
    EXPECT_EQ(m.mImgSrcSetting[0], StdImgSrcSetting{});
    EXPECT_EQ(m.mImgSrcSetting[1], StdImgSrcSetting{});
    EXPECT_TRUE(m.mSelectAllThumbnail);
}

TEST(uim_basic_object, TheScanModulesInputSourceOfEverySource) {
    ZEZ1800_StandardMode m;
    int module = 0;
    m.setUIMObject(&module);
    const std::pair<int, int> table[] = {{0, 0}, {1, 0}, {2, 0},  {3, 0},  {12, 0}, {13, 0}, {6, 1},  {7, 1},
                                         {8, 1}, {9, 1}, {10, 1}, {11, 1}, {4, 3},  {5, 4},  {99, 0}, {-1, 0}};
    std::vector<int> posted;
    ns::NotificationCenter::defaultCenter().addObserver(
        &posted, "changeInputSourcePost", &module,
        [&posted](const ns::Notification& n) { posted.push_back(int(n.userInfo.get("InputSource").intValue())); });
    for (const auto& [source, input] : table) {
        m.mImageSource = source;
        EXPECT_EQ(m.getInputSourceForPostToSM(), input) << source;
        m.inputSourceChangePostToSM();
        EXPECT_EQ(posted.back(), input);
    }
    ns::NotificationCenter::defaultCenter().removeObserver(&posted);
}

// The advanced tab as the take-over reads it.
struct Advanced {
    ZEZ1800_ExtendMode mode;
    Advanced(std::int32_t scanMode, bool hasPreview, std::int32_t source, std::int32_t paperSize = 0) {
        mode.mScanMode = scanMode;
        mode.mHasPreview = hasPreview;
        mode.mTemplateCrop->setImageSource(source);
        mode.mTemplateCrop->setPaperSize(paperSize);
    }
};

TEST(uim_basic_object, FromTheAdvancedTabInFeederModePicks10Else8Else6) {
    struct Case {
        std::vector<int> sources;
        int advancedSource;
        int expected;
    };
    for (const Case& c : {Case{{0, 1, 6, 8, 10}, 5, 8}, Case{{0, 1, 6, 8, 10}, 6, 10}, Case{{0, 1, 6, 8}, 6, 8},
                          Case{{0, 1, 7}, 6, 6}}) {
        SCOPED_TRACE(c.expected);
        cf::Dictionary menus;
        menus.set("ImageSource", menu(c.sources, 1));
        menus.set("Destination", menu({0, 1, 2}, 0));
        Tab t(scannerOf("1500", {{"ADF", true}}), menus);
        Advanced a(uim::modes::kScanADF, false, c.advancedSource);
        t.mode->setExtendModeData(&a.mode);
        EXPECT_EQ(t.mode->mImageSource, c.expected);
        EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanADF);
        EXPECT_EQ(t.count("Preview_Scan"), 0u) << "no preview the advanced tab did not have";
        EXPECT_FALSE(t.mode->getHasPreview());
    }
}

TEST(uim_basic_object, APlatenPreviewOfAPaperSizeIsDropped) {
    for (int paper : {0, 3}) {
        SCOPED_TRACE(paper);
        Tab t(scannerOf("1500"));
        Advanced a(uim::modes::kScanPlaten, true, 0, paper);
        a.mode.mBookCorrectMsg = false;
        a.mode.mPreviewDataSize = {300, 400};
        t.mode->setExtendModeData(&a.mode);
        EXPECT_EQ(t.mode->getHasPreview(), paper == 0);
        EXPECT_EQ(t.count("Preview_Scan"), paper == 0 ? 1u : 0u);
        EXPECT_FALSE(t.mode->showBookCorrectMsg()) << "the message flags come over";
        EXPECT_EQ(t.mode->getPreviewDataSize().width, 300);
        EXPECT_FALSE(t.mode->getRedrawPreview());
    }
}

TEST(uim_basic_object, FromAdvancedFilmTheNegativeSourcesPick4) {
    for (const auto& [advanced, basic] : {std::pair{1, 4}, std::pair{3, 4}, std::pair{2, 5}, std::pair{4, 5}}) {
        Tab t(scannerOf("1500", {{"FAU", true}}));
        Advanced a(uim::modes::kScanFilm, true, advanced);
        t.mode->setExtendModeData(&a.mode);
        EXPECT_EQ(t.mode->mImageSource, basic);
        EXPECT_EQ(t.mode->getImgSrcPopup()->getRepresentedNumber(), basic);
        EXPECT_TRUE(t.mode->getRedrawPreview());
        EXPECT_EQ(t.count("Preview_Scan"), 1u);
    }
}

TEST(uim_basic_object, FromAdvancedThumbnailsATabChangingPreview) {
    Tab t(scannerOf("1500", {{"FAU", true}}));
    Advanced a(uim::modes::kScanFilmThumbnail, false, 1);
    a.mode.mHasNonThumPreview = true;
    t.mode->setExtendModeData(&a.mode);
    EXPECT_TRUE(t.mode->mTabChanging);
    EXPECT_EQ(t.mode->getScanMode(), uim::modes::kScanFilmThumbnail);
    EXPECT_EQ(t.count("Preview_Scan"), 1u);
    Advanced none(uim::modes::kScanPlatenThumbnail, false, 0);
    Tab u(scannerOf("1500"));
    u.mode->setExtendModeData(&none.mode);
    EXPECT_FALSE(u.mode->mTabChanging || u.mode->getHasPreview() || u.mode->getHasNonThumPreview());
    EXPECT_EQ(u.count("Preview_Scan"), 0u);
}

// A frame drawn on the platen preview, focused, with an output size and a resolution.
std::shared_ptr<ZEZ1800_CropInfo> focusedFrame(ZEZ1800_StandardMode& m, std::int32_t outputSize) {
    auto crop = m.createCropWithView({10, 10, 100, 120});
    crop->setInputRect_Pixel96({10, 10, 100, 120});
    crop->setOutputSize(outputSize);
    crop->setResolution(600);
    m.setFocus(crop.get());
    return crop;
}

TEST(uim_basic_object, ClosingWithAutomaticFramesLeavesNoFrameWhenTheFocusedOneHasNoOutputSize) {
    Tab t(scannerOf("1500"));
    t.show();
    t.pref->setPrevStart(0);
    t.pref->setCropAfterPrev(0);
    t.mode->mHasPreview = true;
    focusedFrame(*t.mode, 0);
    t.mode->willCloseWindow();
    EXPECT_TRUE(t.mode->getCropList().empty());
    EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), 600) << "the template carries the frame";
    EXPECT_FALSE(t.mode->getHasPreview());
}

TEST(uim_basic_object, ClosingWithAutomaticFramesKeepsOneFrameOfAnOutputSize) {
    Tab t(scannerOf("1500"));
    t.show();
    t.pref->setPrevStart(0);
    t.pref->setCropAfterPrev(0);
    // Output size 5: a print size of 10 x 15 cm.
    auto size = std::make_shared<ZEZ1800_OutputSize>(5, 0, "10 x 15", 1);
    size->setSize(1, 10, 15);
    t.mode->mPrintArray->push_back(size);
    auto second = t.mode->createCropWithView({200, 200, 50, 50});
    focusedFrame(*t.mode, 5)->setVisiblePreviewSize_Pixel96({8.5 * 9600, 11.7 * 9600});
    t.mode->willCloseWindow();
    ASSERT_EQ(t.mode->getCropList().size(), 1u);
    const auto& kept = *t.mode->getCropList()[0];
    EXPECT_EQ(kept.getOutputSize(), 5);
    EXPECT_TRUE(kept.isFixesRatio());
    EXPECT_EQ(kept.getResolution(), 300) << "a print size is made at 300 dpi";
    EXPECT_TRUE(kept.isFocus() && kept.isSelected());
}

TEST(uim_basic_object, ClosingWithoutAFocusedFrameTheTopmostStandsIn) {
    Tab t(scannerOf("1500"));
    t.show();
    t.pref->setPrevStart(2);
    t.pref->setCropAfterPrev(0);
    t.mode->createCropWithView({10, 10, 50, 50})->setResolution(300);
    t.mode->createCropWithView({80, 80, 50, 50})->setResolution(1200);
    t.mode->willCloseWindow();
    EXPECT_TRUE(t.mode->getCropList().empty());
    EXPECT_EQ(t.mode->getTemplateCrop()->getResolution(), 1200);
}

TEST(uim_basic_object, ThePreviewKeptAtStartSurvivesTheClose) {
    Tab t(scannerOf("1500"));
    t.show();
    t.pref->setPrevStart(1);
    t.mode->mHasPreview = true;
    focusedFrame(*t.mode, 0);
    t.mode->createCropWithView({200, 200, 50, 50});
    t.mode->willCloseWindow();
    EXPECT_EQ(t.mode->getCropList().size(), 2u);
    EXPECT_TRUE(t.mode->getHasPreview());
    EXPECT_EQ(t.count("Clear_Preview"), 0u);
}

TEST(uim_basic_object, SelectAllDuringAZoomScanChangesNothing) {
    Tab t(scannerOf("1500"));
    t.show();
    auto a = t.mode->createCropWithView({10, 10, 50, 50});
    auto b = t.mode->createCropWithView({80, 80, 50, 50});
    t.mode->mZoomScan = true;
    t.mode->selectAll();
    EXPECT_FALSE(a->isSelected() || b->isSelected());
    t.mode->mZoomScan = false;
    t.mode->selectAll();
    EXPECT_TRUE(a->isSelected() && b->isSelected());
}

TEST(uim_basic_object, PreferencesFromTheMultiScanTabOn1600InFilmModeAreReflective) {
    Tab t(scannerOf("1600", {{"FAU", true}}));
    t.mode->mScanMode = uim::modes::kScanFilm;
    t.mode->mImageSource = 4;
    const auto fromMulti = t.mode->preferenceInputs(true);
    EXPECT_FALSE(fromMulti.filmMode);
    EXPECT_EQ(fromMulti.sourceType, 0);
    const auto fromBasic = t.mode->preferenceInputs(false);
    EXPECT_TRUE(fromBasic.filmMode);
    EXPECT_EQ(fromBasic.sourceType, 1);
    Tab old(scannerOf("1500", {{"FAU", true}}));
    old.mode->mScanMode = uim::modes::kScanFilm;
    old.mode->mImageSource = 5;
    EXPECT_TRUE(old.mode->preferenceInputs(true).filmMode) << "before 1600 the film settings";
    EXPECT_EQ(old.mode->preferenceInputs(true).sourceType, 2);
}

TEST(uim_basic_object, AnUnusableTemporaryFolderIsReplacedAndPostedBeforeTheDialogOpens) {
    Tab t(scannerOf("1500"));
    const std::string folder = ::testing::TempDir();
    t.mode->setDefaultTempPath(folder);
    t.pref->setTempPath(std::string("/no/such/folder"));
    std::size_t postedBefore = 0;
    bool modalInside = false;
    std::vector<std::string> callsInside;
    t.driver.onModal([](ui::Window* w) { return w && ui::testing::Finder::byIdentifier(w, "mCancelBtn"); },
                     [&](ui::testing::Driver& d) {
                         postedBefore = t.count("Set_TemporaryFolder");
                         modalInside = t.mode->mModal;
                         callsInside = recordedCalls(t.mode);
                         ui::Window* w = ui::App().modalWindow();
                         d.click(w, ui::testing::Finder::centre(ui::testing::Finder::byIdentifier(w, "mCancelBtn")));
                     });
    t.window()->orderFront();
    recordedCalls(t.mode).clear();
    t.mode->preferenceDialogOpen(ns::Notification{}, false);
    EXPECT_EQ(postedBefore, 1u);
    EXPECT_EQ(t.pref->getTempPath(), folder);
    EXPECT_TRUE(modalInside) << "the dialog runs inside the modal bracket";
    ASSERT_FALSE(callsInside.empty());
    EXPECT_EQ(callsInside.back(), "showModalDialog");
    const auto& calls = recordedCalls(t.mode);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "closeModalDialog"), calls.end());
    EXPECT_FALSE(t.mode->mModal);
    EXPECT_FALSE(t.mode->mPrefsDialog);
}

TEST(uim_basic_object, CalibrationAsksFirst) {
    Tab t(scannerOf("1500"));
    // The calibration's question over a preview, here with a Cancel button: Cancel first, then OK.
    const std::string info = std::string(QL_BINARY_DIR) + "/uim-basic-calibration-info.plist";
    std::ofstream(info, std::ios::trunc) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                            "<key>1202</key><dict><key>CancelButton</key><integer>1</integer></dict>"
                                            "</dict></plist>\n";
    mes::setMessageInfoPathForTesting(info);
    t.mode->mHasPreview = true;
    bool ok = false;
    t.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&ok](ui::testing::Driver& d) {
                         ui::Window* w = ui::App().modalWindow();
                         d.clock().advance(ns::toDuration(1.0));
                         if (ui::View* b = ui::testing::Finder::byTitle(w, ok ? "OK" : "Cancel"))
                             d.click(w, ui::testing::Finder::centre(b));
                     });
    t.mode->calibrationStart(ns::Notification{});
    EXPECT_EQ(t.count("ExecuteCalibrationPost"), 0u);
    EXPECT_EQ(std::count(recordedCalls(t.mode).begin(), recordedCalls(t.mode).end(), "setEnabledAllControl:0"), 0);
    ok = true;
    t.mode->calibrationStart(ns::Notification{});
    EXPECT_FALSE(t.mode->getHasPreview()) << "the preview is cleared";
    ASSERT_EQ(t.count("ExecuteCalibrationPost"), 1u);
    EXPECT_EQ(t.posts.back().userInfo.get("CalibrationMode").intValue(), 1);
    EXPECT_EQ(t.posts.back().object, &t.module);
    // Film mode asks for mode 2; the notification's own mode wins.
    t.mode->mScanMode = uim::modes::kScanFilm;
    t.mode->calibrationStart(ns::Notification{});
    EXPECT_EQ(t.posts.back().userInfo.get("CalibrationMode").intValue(), 2);
    ns::Notification n;
    n.userInfo = cf::Dictionary();
    n.userInfo.set("CalibrationMode", 1);
    t.mode->calibrationStart(n);
    EXPECT_EQ(t.posts.back().userInfo.get("CalibrationMode").intValue(), 1);
    mes::setMessageInfoPathForTesting(std::nullopt);
}

TEST(uim_basic_object, CalibrationEveryScanOnlyFrom1400) {
    for (const char* g : {"1300", "1400"}) {
        Tab t(scannerOf(g));
        t.pref->setCalibrationEveryScan(1);
        EXPECT_EQ(t.mode->isCalibrationEveryScan(), std::string(g) == "1400") << g;
    }
}

TEST(uim_basic_object, HandingOverToTheAdvancedTabEmptiesTheBasicTab) {
    Tab t(scannerOf("1700"));
    t.show();
    t.mode->createCropWithView({10, 10, 50, 50});
    EXPECT_TRUE(t.mode->willChangeToExtendMode());
    EXPECT_TRUE(t.mode->getCropList().empty());
    EXPECT_TRUE(t.mode->getPreviewView()->isHidden());
    // To the multi-scan tab from 1500 on: the preview cleared without asking, the platen defaults.
    Tab u(scannerOf("1500"));
    u.show();
    EXPECT_TRUE(u.mode->willChangeToMultiScanMode());
    const auto& calls = recordedCalls(u.mode);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "clearPreview:-1:1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setDefaultSettingAtPlaten"), calls.end());
    EXPECT_TRUE(u.preview->getFrameView()->isHidden());
}

}  // namespace

namespace {

// Nothing built, no scan-information dialog, no focused crop: every operation checks what it
// reaches instead of relying on absent objects answering nothing.
TEST(uim_basic_object, OperationsWithoutTheirWidgetsOrDialogDoNothing) {
    ZEZ1800_StandardMode m;
    m.showTab();
    m.didShowTabView();
    m.setFrameStandardItem();
    m.setFrameInImageCorrectView();
    m.setEnabledToolTips();
    m.setMenuItem_OutputSizePopupBT(0);
    m.setValueOfSelectedCrop(0);
    m.initModelessDialogs();
    m.setEnabledMainWindow(false);
    m.selectAll();
    m.willShowWindow();
    m.didShowWindow(true);
    m.willCloseWindow();
    m.closeWindow();
    EXPECT_TRUE(m.willChangeToExtendMode());
    EXPECT_TRUE(m.willChangeToMultiScanMode());
    m.setExtendModeData(nullptr);
    m.setADFControl(true);
    EXPECT_FALSE(m.mInfoDialog);
    // A 1700 tab whose toolbar is absent: no dialog to close on the way to the advanced tab.
    Tab t(scannerOf("1700"));
    t.mode->mInfoDialog.reset();
    t.show();
    EXPECT_TRUE(t.mode->willChangeToExtendMode());
    t.mode->closeWindow();
    t.mode->setEnabledMainWindow(true);
}

TEST(uim_basic_object, TheScanInformationDialogIsTheToolbarsAndStartsClosed) {
    Tab t(scannerOf("1500"));
    ASSERT_TRUE(t.mode->mInfoDialog);
    EXPECT_EQ(t.mode->mInfoDialog.get(), t.toolbar->getScanInfoDialog().get());
    EXPECT_FALSE(t.mode->mInfoDialog->isVisible());
}

}  // namespace
