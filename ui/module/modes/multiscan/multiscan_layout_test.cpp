// The multi-scan tab's rows per generation and features, the pop-ups from the model file, the
// stacking of the check rows, and the widgets' notifications reaching the mode.
#include <gtest/gtest.h>

#include "platform/ui/testing/finder.h"
#include "ui/module/modes/multiscan/testing/multiscan_fixture.h"

namespace {

using namespace uim::multiscan::testing;

// Names the pictures on the tab, top to bottom, by comparing each with the known files. A view
// that matches none adds nothing, so a wrong picture shows up as a missing name.
std::vector<std::string> pictureNames(const ZEZ1800_MultiScanMode& m) {
    std::vector<std::string> names;
    for (const auto& view : m.mImageViewList) {
        for (const char* name :
             {"Oma_doc.tiff", "Oma_doc_2.tiff", "Oma_let.tiff", "Oma_film.tiff", "Oma_adf.tiff", "TifMultiScan.tiff"})
            if (view->image() && samePicture(view->image(), ZEZ1800_MultiScanMode::getImageFromFile(name)))
                names.push_back(name);
    }
    return names;
}

// Reads the numbers the items carry and not their titles, so the result does not depend on the
// language.
std::vector<std::int32_t> numbers(const ZEZ1800_UI_PopupButton& popup) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
        v.push_back(popup.getRepresentedNumberAtIndex(i));
    return v;
}

TEST(uim_multiscan_layout, Generation1400WithAOneSidedFeederAndNoFilm) {
    Tab t(scanner(1400, {"ADF"}));
    const ZEZ1800_MultiScanMode& m = *t.mode;
    EXPECT_TRUE(m.mExplainTxtView && m.mHowtoPutBtnView && m.mScanResultView && m.mScanBtnView && m.mHelpBtnView);
    // Document, letter and feeder: the film picture is missing because the model has no FAU.
    EXPECT_EQ(m.mImageViewList.size(), 3u);
    EXPECT_EQ(pictureNames(m), (std::vector<std::string>{"Oma_doc.tiff", "Oma_let.tiff", "Oma_adf.tiff"}));
    EXPECT_FALSE(m.getImgSrcPopup());
    EXPECT_FALSE(m.getDstPopup());
    // The settings block and its separator belong to the generations before 1400; the other two
    // rows need features this scanner lacks.
    EXPECT_FALSE(m.mScanSettingView || m.mSeparatorView || m.mDuplexADFView || m.mRecommendImageSettingView);
    EXPECT_EQ(t.tabs->getTabView()->tabViewItemAtIndex(2)->label(), "Auto Mode");
    EXPECT_EQ(m.mScanBtn->getColorPushBTRect(), ui::Rect(25, 10, 271, 34));
    // The how-to title ends 10 points left of its icon.
    EXPECT_EQ(m.mHowtoPutBtn->getTitleTxtRect().maxX(), 270);
    EXPECT_EQ(m.mHowtoPutBtn->getIconBTRect(), ui::Rect(280, 10, 23, 23));
    EXPECT_TRUE(m.mHelpBtn->getIconBT()->hasToolTip());
}

TEST(uim_multiscan_layout, Generation1700ShowsTheNewerDocumentPictureAndFilmWhenSupported) {
    Tab t(scanner(1700, {"ADF", "TwoSidedADF", "FAU"}));
    // The order matters as well as the names, since the list is stacked from its start.
    EXPECT_EQ(pictureNames(*t.mode),
              (std::vector<std::string>{"Oma_doc_2.tiff", "Oma_let.tiff", "Oma_film.tiff", "Oma_adf.tiff"}));
    EXPECT_TRUE(t.mode->mDuplexADFView);
}

TEST(uim_multiscan_layout, BeforeGeneration1400TheSettingsBlockWithBothPopups) {
    Tab t(scanner(1300), olderMenus());
    const ZEZ1800_MultiScanMode& m = *t.mode;
    EXPECT_EQ(pictureNames(m), std::vector<std::string>{"TifMultiScan.tiff"});
    ASSERT_TRUE(m.getImgSrcPopup() && m.getDstPopup());
    EXPECT_TRUE(m.mScanSettingView && m.mSeparator1 && m.mSeparator2 && m.mSeparatorView);
    EXPECT_FALSE(m.mHowtoPutBtnView);
    EXPECT_EQ(m.mScanSettingView->frame().size.height, 160);
    EXPECT_EQ(m.mImgSrcView->imageCount(), 7u);
    // The view holds all eight destination pictures although the menu accepts only four numbers.
    EXPECT_EQ(m.mDstView->imageCount(), 8u);
    EXPECT_EQ(m.mScanBtn->getColorPushBTRect(), ui::Rect(92, 10, 216, 28));
    // The help icon has no disabled picture before 1400: disabled, it keeps its normal one.
    t.mode->mHelpBtn->setEnabled(false);
    EXPECT_TRUE(samePicture(t.mode->mHelpBtn->getIconBT()->image(),
                            ZEZ1800_MultiScanMode::getImageFromFile("ToolHelp_off.icns")));
    EXPECT_EQ(t.tabs->getTabView()->tabViewItemAtIndex(2)->label(), "Multi-Scan");
    // A 1100 model lies below both the 1200 and the 1300 limits, so it gets the lower scan button
    // and the plain help title.
    Tab old(scanner(1100), olderMenus());
    EXPECT_EQ(old.mode->mScanBtn->getColorPushBTRect(), ui::Rect(92, 15, 216, 23));
    EXPECT_EQ(old.mode->mHelpBtn->getTitleTxt()->stringValue(), "Help");
}

TEST(uim_multiscan_layout, WithoutTheFilmAdapterTheFilmSourcesLeaveOnlyTheSourceMenu) {
    cf::Dictionary menus = olderMenus();
    // The destination menu offers all its four numbers here, to show that a missing film adapter
    // shortens the source menu alone.
    menus.set("Destination", menu({0, 1, 2, 3}, 2));
    Tab without(scanner(1300), menus, false);
    EXPECT_EQ(numbers(*without.mode->getImgSrcPopup()), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(numbers(*without.mode->getDstPopup()), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(without.mode->getImgSrcPopup()->getPopupBT()->itemTitleAtIndex(1), "Platen");
    Tab with(scanner(1300), menus, true);
    EXPECT_EQ(numbers(*with.mode->getImgSrcPopup()), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Items that are not numbers, or that the tab has no picture for, are skipped.
    cf::Dictionary odd;
    cf::Array items;
    // Of these, 1 and 3 stay: "two" is no integer, 9 is above the last source number 6, and -1 is
    // below 0. The items that follow a skipped one must still be read.
    for (const cf::Value& v : {cf::Value(1), cf::Value("two"), cf::Value(9), cf::Value(-1), cf::Value(3)})
        items.push_back(v);
    cf::Dictionary source;
    source.set("MenuItem", items);
    odd.set("ImageSource", source);
    Tab skipped(scanner(1300), odd);
    EXPECT_EQ(numbers(*skipped.mode->getImgSrcPopup()), (std::vector<std::int32_t>{1, 3}));
}

TEST(uim_multiscan_layout, ThreeCheckRowsAtTheirLift) {
    // The heights are set by hand below, so the limits of the lift are tested without depending on
    // how the font measures the titles.
    Tab t(scanner(1700, {"ADF", "TwoSidedADF", "RecommendedImageProc"}));
    ZEZ1800_MultiScanMode& m = *t.mode;
    // Rows of 30, 35 and 30 points: s = 95.
    m.mDuplexADFView->setFrameSize(ui::Size{m.mDuplexADFView->frame().size.width, 30});
    m.mRecommendImageSettingView->setFrameSize(ui::Size{m.mRecommendImageSettingView->frame().size.width, 35});
    m.mScanResultView->setFrameSize(ui::Size{m.mScanResultView->frame().size.width, 30});
    // Resizing a row moves nothing by itself; the rows have to be stacked again before their
    // frames are read.
    m.setFrameMultiScanItem();
    const ui::Rect duplex = m.mDuplexADFView->frame(), recommended = m.mRecommendImageSettingView->frame(),
                   result = m.mScanResultView->frame();
    EXPECT_EQ(duplex.minY() - recommended.maxY(), 2) << "15 − 13";
    // The gap below comes from a separate step of the stacking, which must apply the same lift of
    // 13.
    EXPECT_EQ(recommended.minY() - result.maxY(), 2);
    // With s = 80 only the first lift applies: 15 − 1.
    m.mRecommendImageSettingView->setFrameSize(ui::Size{m.mRecommendImageSettingView->frame().size.width, 20});
    // The rows now add up to 30 + 20 + 30 = 80, over the first limit of 69 but not the second of
    // 81.
    m.setFrameMultiScanItem();
    EXPECT_EQ(m.mDuplexADFView->frame().minY() - m.mRecommendImageSettingView->frame().maxY(), 14);
    // The rows lie from the top down without overlapping.
    double last = t.tabs->getTabView()->contentRect().size.height;
    for (const auto& row : {m.mExplainTxtView, m.mHowtoPutBtnView}) {
        EXPECT_LE(row->frame().maxY(), last);
        last = row->frame().minY();
    }
    // The help row is stacked last and y grows upwards, so if its lower edge is at 0 or above, the
    // rows before it fit too.
    EXPECT_GE(m.mHelpBtnView->frame().minY(), 0) << "everything fits in the tab";
}

TEST(uim_multiscan_layout, AOneLineCheckTitleIsNeverPacked) {
    Tab t(scanner(1700, {"ADF", "TwoSidedADF", "RecommendedImageProc"}));
    for (const auto& box : {t.mode->mDuplexADFCbx, t.mode->mRecommendImageSettingCbx, t.mode->mResultCbx}) {
        const ui::Rect title = box->getCheckBoxTitleTxtRect();
        // Titles on more than one line may be packed and follow other numbers, so they are passed
        // over here.
        if (title.size.height > 17) continue;
        const ui::Rect frame = box->getCheckBoxRect();
        EXPECT_EQ(frame.origin.y, 5);
        EXPECT_EQ(title.origin.y, 6);
        // An unpacked row is as high as the taller of box and title, plus the 5 points the box is
        // raised.
        EXPECT_EQ(box->getCheckBox()->superview()->frame().size.height, frame.size.height + 5);
    }
    // A title on two lines in a packed row: box y 0, title y 1.
    const auto& recommended = t.mode->mRecommendImageSettingCbx;
    // The two checks after this hold only for a packed row, so the test stops here if the title
    // fits on one line.
    ASSERT_GT(recommended->getCheckBoxTitleTxtRect().size.height, 17) << "the recommended title takes two lines";
    EXPECT_EQ(recommended->getCheckBoxRect().origin.y, 0);
    EXPECT_EQ(recommended->getCheckBoxTitleTxtRect().origin.y, 1);
}

TEST(uim_multiscan_layout, TheWidgetsReachTheModeByTheirInnerControls) {
    Tab t(scanner(1400, {"ADF"}));
    t.window()->makeKeyAndOrderFront();
    t.mode->showTab();
    t.driver.runUntilIdle();
    // Showing the tab may already have posted something; clearing the list leaves only what the
    // click causes.
    t.posts.clear();
    t.driver.click(t.window(), ui::testing::Finder::centre(t.mode->mHelpBtn->getIconBT().get()));
    t.driver.advance(1.0);
    // The click arrives as the icon's own post, and the mode's handler answers with the post that
    // opens the help.
    EXPECT_EQ(t.names(), std::vector<std::string>{"OpenHelpBookPost"});
    t.posts.clear();
    t.driver.click(t.window(), ui::testing::Finder::centre(t.mode->mResultCbx->getCheckBox().get()));
    t.driver.advance(1.0);
    EXPECT_TRUE(t.mode->getShowResult());
    // A post of the same name from another control is not the tab's.
    int other = 0;
    // The name is right but the sender is not the help icon. Since the mode observes each control
    // by its address, its handler must not run and no further post may appear.
    ns::NotificationCenter::defaultCenter().post("MsShowHelpPost", &other);
    EXPECT_TRUE(t.posts.empty());
}

}  // namespace
