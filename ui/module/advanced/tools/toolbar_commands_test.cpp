// The advanced tab's toolbar commands on a built tab with its toolbar and preview: delete on the
// platen, on film and in multi-crop mode, what zoom view refuses, the thumbnail switches, a crop on
// every film frame, the multi-crop button's colour modes, the cascade of the dialogs and help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using ui::testing::Finder;
using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;

// All handlers are called directly with this one notification, which has no name, object or user
// info. toolMultiCropButtonClick takes a pointer instead, so there its address is what makes the
// call one with a sender.
const ns::Notification kClick{"", nullptr, {}};

// A film-size code with three default frames in a 3000 x 1000 film area.
constexpr std::int32_t kFilmCode = 22;

// The tab of a generation in its window with the shared toolbar and the preview area, a shown
// preview of 2000 x 3000 preview pixels, and messages answered OK or Cancel.
struct Tools {
    // Members are built in this order, so the driver exists before the tab and its window and is
    // destroyed after them.
    ui::testing::Driver driver;
    AdvTab t;
    // Refers into t, so it has to stay declared below it: the initialiser list binds it to
    // *t.mode, which must already be built.
    ZEZ1800_ExtendMode& m;
    std::shared_ptr<ZEZ1800_Toolbar> toolbar;
    std::shared_ptr<ZEZ1800_UI_ToolbarView> toolbarView = std::make_shared<ZEZ1800_UI_ToolbarView>();
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    // Read when a dialog is up, not when the handler is installed, so a test can still change it
    // after constructing Tools.
    bool answerOk = true;
    int asked = 0;

    explicit Tools(const std::string& generation = "1500", std::initializer_list<cf::Dictionary::Entry> extra = {})
        : t(generation), m(*t.mode) {
        // Has to come before the toolbar is made, because the toolbar is constructed from the
        // mode's scanner info. Entries passed as extra reach the mode this way too.
        m.setScannerInfo(uim::modes::testing::scannerOf(generation, extra));
        ui::Window* w = t.window->getWindow().get();
        w->setFrame(ui::Rect(40, 40, 900, 800), false);
        // The same rectangle as the window frame. The cascade test measures its panels against the
        // right and upper edges of this one, x 940 and y 840.
        t.window->setDefaultRect(ui::Rect(40, 40, 900, 800));
        toolbar = std::make_shared<ZEZ1800_Toolbar>(m.getScannerInfo());
        toolbarView->setToolViewRect(5, 737, 455, 60);
        toolbar->setToolbarView(toolbarView);
        m.createToolBarItem(toolbar);
        toolbar->setUIMode(1);
        frame->setFrameViewRect(10, 10, 460, 700);
        t.window->addWindowItem(frame->getFrameView());
        m.createPreviewAreaItem(frame);
        m.setPlatenResolution(600);
        m.mPreview->setVisiblePreviewSize_Pixel96({2000, 3000});
        m.resizePreviewSize(1.0);
        m.mTemplateCrop->setPreviewSize_Pixel96({2000, 3000});
        m.mTemplateCrop->setVisiblePreviewSize_Pixel96({2000, 3000});
        // No scan runs in these tests, so the flag is set by hand to make the mode behave as if
        // one had delivered a preview.
        m.mHasPreview = true;
        m.setFilmPlatenRect_Pixel96({0, 0, 3000, 1000});
        cf::Array frames;
        // The frames start at x 100, 1100 and 2100 and are 800 wide, so the last ends at 2900,
        // inside the 3000 wide area. The film tests below expect exactly these numbers.
        for (int k = 0; k < 3; ++k) frames.push_back(uim::testing::rectItem(100 + 1000.0 * k, 100, 800, 600));
        m.addDefaultFilmSizeRects(kFilmCode, frames);
        w->makeKeyAndOrderFront();
        driver.runUntilIdle();
        driver.onModal([](ui::Window* win) { return win != nullptr; },
                       [this](ui::testing::Driver& d) {
                           // Counted before the assertions, which return from the handler on
                           // failure, so asked is right even when no button is found.
                           ++asked;
                           ui::Window* key = ui::Application::sharedApplication().keyWindow();
                           ASSERT_TRUE(key);
                           ui::View* button = Finder::byTitle(key, answerOk ? "OK" : "Cancel");
                           ASSERT_TRUE(button);
                           d.click(key, Finder::centre(button));
                       });
    }
    // Places an outline of 100 x 80 at the given x. Tests use 20 and 150, which gives spans of 20
    // to 120 and 150 to 250 with no overlap. Selection and focus are separate, so a crop can be
    // selected without being the focused one. The returned pointer keeps the crop alive after the
    // mode drops it from mCropList, which lets a test inspect a deleted crop.
    std::shared_ptr<ZEZ1800_CropInfo> crop(double x, bool selected, bool focused, bool multi = false) {
        auto c = multi ? m.createMultiCropWithView({x, 20, 100, 80}) : m.createCropWithView({x, 20, 100, 80});
        m.copyCrop(*m.mTemplateCrop, *c, false);
        // Runs after the template copy, so that what it works out from the outline is not
        // overwritten by the template's values.
        m.updateCropFromCropRect(*c);
        c->setMultiCrop(multi);
        c->setSelect(selected);
        if (focused) m.setFocus(c.get());
        return c;
    }
};

// ---- the edge list of the toolbar, one case each

TEST(adv_tools, DeleteWithEveryCropSelectedOnThePlatenLeavesTheTemplateWithTheFocusedSettings) {
    Tools s;
    // The input size and the 1 to 1 ratio disagree on purpose: a final ratio of 1500 to 500 can
    // then only come from this rectangle, not from the ratio set next.
    s.m.mTemplateCrop->setInputRect_Pixel96({0, 0, 1500, 500});
    s.m.mTemplateCrop->setRatio(1, 1);
    auto a = s.crop(20, true, false);
    auto b = s.crop(150, true, true);
    // Only the focused crop gets 450 and colour mode 1. Both crops are selected, so finding these
    // values in the template shows that focus decides whose settings survive.
    b->setResolution(450);
    b->setColorMode(1);
    s.m.toolDeleteCropButtonClick(kClick);
    EXPECT_TRUE(s.m.mCropList.empty());
    EXPECT_EQ(s.m.mTemplateCrop->getResolution(), 450);
    EXPECT_EQ(s.m.mTemplateCrop->getColorMode(), 1);
    // The ratio is the template's own input size from before the copy.
    EXPECT_EQ(s.m.mTemplateCrop->getRatio().width, 1500);
    EXPECT_EQ(s.m.mTemplateCrop->getRatio().height, 500);
    EXPECT_FALSE(a->getCropView()) << "the outlines left the preview";
}

TEST(adv_tools, DeleteSomeSelectedCropsKeepsTheOthersAndFocusesTheNext) {
    Tools s;
    // Starts with neither focus nor selection, so having both at the end must be the work of the
    // delete.
    auto a = s.crop(20, false, false);
    auto b = s.crop(150, true, true);
    s.m.toolDeleteCropButtonClick(kClick);
    ASSERT_EQ(s.m.mCropList.size(), 1u);
    EXPECT_EQ(s.m.mCropList[0], a);
    EXPECT_TRUE(a->isFocus() && a->isSelected());
}

TEST(adv_tools, DeleteOnFilmLeavesOneFocusedCropOnTheFirstFrameAndAnEmptyAreaTakesThePlatensWay) {
    for (const bool emptyArea : {false, true}) {
        SCOPED_TRACE(emptyArea);
        Tools s;
        s.m.mScanMode = 2;
        s.m.mImageSource = 1;
        // Replaces the 3000 x 1000 area from the constructor. The mode is still in its film state,
        // so the area alone makes the difference between the two passes.
        if (emptyArea) s.m.setFilmPlatenRect_Pixel96({0, 0, 0, 0});
        auto a = s.crop(20, true, true);
        // The default frames are registered under this code, so the crop must carry it for the
        // delete to find them.
        a->setPaperSize(kFilmCode);
        a->setResolution(2400);
        s.crop(150, true, false)->setPaperSize(kFilmCode);
        s.m.toolDeleteCropButtonClick(kClick);
        if (emptyArea) {
            EXPECT_TRUE(s.m.mCropList.empty());
            EXPECT_EQ(s.m.mTemplateCrop->getResolution(), 2400);
            continue;
        }
        ASSERT_EQ(s.m.mCropList.size(), 1u);
        const auto& c = s.m.mCropList[0];
        EXPECT_TRUE(c->isFocus() && c->isSelected());
        const SRectDouble r = c->getInputRect_Pixel96();
        // This is the frame for k = 0, not the rectangle of the deleted crop.
        EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({100, 100, 800, 600}));
        EXPECT_EQ(c->getResolution(), 2400);
    }
}

TEST(adv_tools, DeletingEveryMultiCropFrameLeavesTheModeWithoutAPreviewAndSomeKeepIt) {
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all);
        Tools s("1400");
        s.m.mMultiCrop = true;
        s.crop(20, true, false, true);
        // The second frame has the focus in both passes, but is selected only when all are to go.
        // In the other pass the delete removes just the first frame and this one stays.
        s.crop(150, all, true, true);
        // Created after the crops, so the counts below cover only what the delete posts.
        NotificationRecorder rec;
        s.m.toolDeleteCropButtonClick(kClick);
        EXPECT_EQ(s.m.mMultiCrop, !all);
        EXPECT_EQ(rec.count("Preview_Scan"), 0);
        if (!all) {
            ASSERT_EQ(s.m.mCropList.size(), 1u);
            EXPECT_EQ(rec.count("remakeMultiCropButtonPost"), 1);
        }
    }
}

TEST(adv_tools, ZoomViewRefusesDeleteSelectAllAndTheDeleteKey) {
    Tools s;
    // One crop is selected for the two deletes to act on and the other is not, so that each of the
    // three refused commands would leave a visible trace if it ran.
    s.m.mZoomScan = true;
    auto a = s.crop(20, false, false);
    auto b = s.crop(150, true, true);
    s.m.toolDeleteCropButtonClick(kClick);
    s.m.deleteKeyDownOnPreview(kClick);
    s.m.selectAll();
    EXPECT_EQ(s.m.mCropList.size(), 2u);
    EXPECT_FALSE(a->isSelected());
    // Outside zoom view Select All selects both, and the Delete key deletes.
    s.m.mZoomScan = false;
    s.m.selectAll();
    EXPECT_TRUE(a->isSelected());
    // Any value but 0 will do here; it shows that the deletion also resets the favourite.
    s.m.mFavorite = 3;
    s.m.deleteKeyDownOnPreview(kClick);
    EXPECT_TRUE(s.m.mCropList.empty());
    EXPECT_EQ(s.m.mFavorite, 0);
}

TEST(adv_tools, TheFilmThumbnailButtonTwiceIsBackAtFilmWithARedrawPreviewAndAResetEachTime) {
    Tools s;
    s.m.mScanMode = 2;
    s.m.mImageSource = 1;
    s.m.mImgSrcSetting[1].paperSize = kFilmCode;
    s.crop(20, true, true);
    NotificationRecorder rec;
    // Each pass starts from the scan mode the previous click left, 2 to 3 and then 3 to 2, so both
    // passes must share one Tools.
    for (const std::int32_t expected : {3, 2}) {
        // The first click clears these values, so they are set again before the second one;
        // otherwise its reset would pass without doing anything.
        s.m.mRotation = 1;
        s.m.mMirror = true;
        s.m.mToolMode = 1;
        s.m.mHasPreview = true;
        s.m.setEnabledMainWindow(true);
        s.m.toolFilmThumbnailButtonClick(kClick);
        EXPECT_EQ(s.m.mScanMode, expected);
        if (expected == 3) {
            EXPECT_TRUE(s.m.mCropList.empty()) << "the frames go with the film view";
        }
        EXPECT_EQ(s.m.mRotation, 0);
        EXPECT_FALSE(s.m.mMirror);
        EXPECT_EQ(s.m.mToolMode, 0);
        EXPECT_TRUE(s.m.getRedrawPreview());
        EXPECT_TRUE(s.m.getChangeThumbnailMode());
    }
    EXPECT_EQ(rec.count("Preview_Scan"), 2);
    EXPECT_FALSE(s.m.mFilmThumbnail);
}

TEST(adv_tools, PlatenThumbnailsWithAPreviewAndAPaperSizeAskFirstAndCancelChangesNothing) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Tools s("1500", {{"PlatenThumbnail", true}});
        s.answerOk = ok;
        // The paper size goes into both the source settings and the template before the crop is
        // made, so that all of them agree on 5.
        s.m.mImgSrcSetting[0].paperSize = 5;  // a fixed paper size
        s.m.mTemplateCrop->setPaperSize(5);
        s.crop(20, true, true);
        NotificationRecorder rec;
        s.m.toolPlatenThumbnailButtonClick(kClick);
        s.driver.runUntilIdle();
        EXPECT_EQ(s.asked, 1);
        EXPECT_EQ(countCalls(recordedCalls(s.m), "message:1003"), 1);
        // The two notifications come as a pair around the question, once each, whether the answer
        // is OK or Cancel.
        EXPECT_EQ(rec.count("DLG_NOT_KEY_FROM_MAIN"), 1);
        EXPECT_EQ(rec.count("DLG_BECOME_KEY_FROM_MAIN"), 1);
        // OK moves to scan mode 1, drops the crop and resets the paper size to 0. Cancel leaves
        // mode 0, the crop and paper size 5.
        EXPECT_EQ(s.m.mScanMode, ok ? 1 : 0);
        EXPECT_EQ(s.m.mPlatenThumbnail, ok);
        EXPECT_EQ(s.m.mCropList.size(), ok ? 0u : 1u);
        EXPECT_EQ(s.m.mImgSrcSetting[0].paperSize, ok ? 0 : 5);
    }
    // Without a paper size nothing is asked.
    Tools s("1500", {{"PlatenThumbnail", true}});
    s.m.toolPlatenThumbnailButtonClick(kClick);
    EXPECT_EQ(s.asked, 0);
    EXPECT_EQ(s.m.mScanMode, 1);
}

TEST(adv_tools, ACropOnEveryFilmFrameAndASingleOneOnAOneFrameUnit) {
    for (const bool oneFrame : {false, true}) {
        SCOPED_TRACE(oneFrame);
        Tools s("1500", {{"OneFrameFAU", oneFrame}});
        s.m.mScanMode = 2;
        s.crop(20, true, true)->setPaperSize(kFilmCode);
        s.m.toolShowAllCropButtonClick(kClick);
        ASSERT_EQ(s.m.mCropList.size(), oneFrame ? 1u : 3u);
        EXPECT_TRUE(s.m.mCropList[0]->isFocus());
        // The last crop sits on frame k = 2, at 100 + 2 * 1000 = 2100. With a single frame the
        // last crop is also the first, at 100.
        EXPECT_EQ(s.m.mCropList.back()->getInputRect_Pixel96().x, oneFrame ? 100 : 2100);
        EXPECT_EQ(s.m.mCropList[0]->getInputRect_Pixel96().width, 800);
    }
    // An empty film area makes no frame.
    Tools s;
    s.m.mScanMode = 2;
    s.m.setFilmPlatenRect_Pixel96({0, 0, 0, 0});
    // There is no crop in the list here, so the film code is put on the template instead.
    s.m.mTemplateCrop->setPaperSize(kFilmCode);
    s.m.toolShowAllCropButtonClick(kClick);
    EXPECT_TRUE(s.m.mCropList.empty());
}

TEST(adv_tools, TheMultiCropButtonIsOffForDeepColourModes) {
    for (const auto& [colour, enabled] :
         std::vector<std::pair<int, bool>>{{3, true}, {4, false}, {2, false}, {1, true}}) {
        SCOPED_TRACE(colour);
        Tools s("1400");
        s.m.mImgSrcSetting[0].colorMode[0] = colour;
        // The button's state is worked out in this call; changing the colour mode alone does not
        // update it.
        s.m.setEnabledToolbar();
        const auto set = s.toolbar->advancedSet();
        ASSERT_TRUE(set.multiCropPush);
        EXPECT_EQ(set.multiCropPush->getPushBT()->isEnabled(), enabled);
    }
}

TEST(adv_tools, TheToolButtonsFollowTheToolAndADisabledWindowLeavesTheToolbar) {
    Tools s;
    const auto set = s.toolbar->advancedSet();
    // Tool 3 has none of these three buttons, so in the last pass all of them must be off.
    for (int tool = 0; tool < 4; ++tool) {
        s.m.mToolMode = tool;
        s.m.setEnabledToolbar();
        EXPECT_EQ(set.crop->getToolBT()->state() == ui::OnState, tool == 0);
        EXPECT_EQ(set.hand->getToolBT()->state() == ui::OnState, tool == 1);
        EXPECT_EQ(set.zoom->getToolBT()->state() == ui::OnState, tool == 2);
    }
    // The loop ended on tool 3 with the hand button off. Tool 1 would switch it on, so finding it
    // still off shows that the disabled window stopped the update.
    s.m.mToolMode = 1;
    s.t.window->getWindow()->setEnabled(false);
    s.m.setEnabledToolbar();
    EXPECT_NE(set.hand->getToolBT()->state(), ui::OnState);
}

TEST(adv_tools, TheCascadeOffsetIsOneTitleBarPerPlaceAndAWindowOutsideTheListIsAtPlaceZero) {
    Tools s;
    std::vector<std::shared_ptr<ui::Panel>> panels;
    for (int k = 0; k < 3; ++k) {
        panels.push_back(
            std::make_shared<ui::Panel>(ui::Rect(0, 0, 220, 300), ui::TitledWindowMask | ui::ClosableWindowMask));
        // The aliasing constructor shares ownership with the panel while storing its address as
        // void*, so the list entry can be matched with the pointer later given to setCascadeRect.
        // The third panel is left out of the list.
        if (k < 2) s.m.addDialog(std::shared_ptr<void>(panels.back(), static_cast<void*>(panels.back().get())));
    }
    // Zero and negative factors must give the same one-bar step as 1.0, rather than no step or one
    // in the other direction.
    for (const double factor : {1.0, 0.0, -2.0}) {
        SCOPED_TRACE(factor);
        s.m.setUserSpaceScaleFactor(factor);
        for (auto& p : panels) s.m.setCascadeRect(p.get());
        const double bar = panels[0]->frame().height() - panels[0]->contentView()->frame().height();
        EXPECT_GT(bar, 0);
        const ui::Rect D = s.t.window->getDefaultRect();
        EXPECT_EQ(panels[0]->frame().maxX(), D.maxX());
        EXPECT_EQ(panels[0]->frame().maxY(), D.maxY());
        EXPECT_EQ(panels[1]->frame().origin.x, panels[0]->frame().origin.x - bar);
        EXPECT_EQ(panels[1]->frame().origin.y, panels[0]->frame().origin.y - bar);
        // Being outside the list it gets place 0, so it lies exactly over the first panel.
        EXPECT_EQ(panels[2]->frame(), panels[0]->frame());
    }
}

TEST(adv_tools, HelpPostsTheHelpBookAndFrom1700TheUsageCount) {
    for (const auto& [generation, usage] : std::vector<std::pair<std::string, bool>>{{"1600", false}, {"1700", true}}) {
        SCOPED_TRACE(generation);
        Tools s(generation);
        // Only the address of this variable matters: the usage notification must carry it as its
        // object.
        int module = 0;
        s.m.setUIMObject(&module);
        NotificationRecorder rec;
        s.m.toolHelpButtonClick(kClick);
        const auto* help = rec.last("OpenHelpBookPost");
        ASSERT_TRUE(help);
        // The default of -1 keeps a missing key from passing as 2.
        EXPECT_EQ(help->userInfo.get("HelpMode").intValue(-1), 2);
        const auto* alm = rec.last("setALMUserInterfaceData");
        ASSERT_EQ(alm != nullptr, usage);
        if (alm) {
            EXPECT_EQ(alm->object, &module);
            EXPECT_EQ(alm->userInfo.get("HELP").intValue(-1), 2);
            // Order is read from the addresses of the two entries. That works only while the
            // recorder keeps them in one contiguous store in order of arrival.
            EXPECT_LT(&*alm, &*help) << "the usage count goes first";
        }
    }
}

TEST(adv_tools, TheToolsStopTheEyedropperAndMultiCropModeComesAndGoes) {
    Tools s("1400");
    using Click = void (ZEZ1800_ExtendMode::*)(const ns::Notification&);
    const std::pair<Click, std::int32_t> tools[] = {{&ZEZ1800_ExtendMode::toolCropButtonClick, 0},
                                                    {&ZEZ1800_ExtendMode::toolZoomButtonClick, 2},
                                                    {&ZEZ1800_ExtendMode::toolHandButtonClick, 1}};
    for (const auto& [click, tool] : tools) {
        // Set before every click because 3 is not the target of any of these tools, so a click
        // that changes nothing fails the check.
        s.m.mToolMode = 3;
        (s.m.*click)(kClick);
        EXPECT_EQ(s.m.mToolMode, tool);
    }
    auto plain = s.crop(20, true, true);
    NotificationRecorder rec;
    s.m.toolMultiCropButtonClick(&kClick);
    EXPECT_TRUE(s.m.mMultiCrop);
    EXPECT_TRUE(plain->getCropView()->isHidden());
    EXPECT_EQ(rec.count("setMCPointsByMultiCropButtonPost"), 1);
    // Leaving with a sender previews again; the frames go to the template.
    s.m.setEnabledMainWindow(true);
    s.m.toolMultiCropButtonClick(&kClick);
    EXPECT_FALSE(s.m.mMultiCrop);
    EXPECT_TRUE(s.m.mCropList.empty());
    // The recorder has run since before the mode was entered, so a count of one also shows that
    // entering posted no preview scan.
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
}

TEST(adv_tools, FromGeneration1300AToolbarOfAnotherHeightResizesThePreviewFrame) {
    for (const auto& [generation, follows] :
         std::vector<std::pair<std::string, bool>>{{"1200", false}, {"1400", true}}) {
        SCOPED_TRACE(generation);
        Tools s(generation);
        const ui::Rect before = s.frame->getFrameViewRect();
        ASSERT_EQ(s.toolbarView->getToolViewRect().size.height, 60);
        s.m.setHiddenToolbar(0, 0);
        const double tool = s.toolbarView->getToolViewRect().size.height;
        ASSERT_EQ(tool, 55) << "the older layout's two rows";
        const ui::Rect content = s.t.window->getWindow()->contentView()->frame();
        const ui::Rect after = s.frame->getFrameViewRect();
        EXPECT_EQ(after.origin, before.origin);
        EXPECT_EQ(after.size.width, before.size.width);
        // The new height is what remains below the content's upper edge after the frame's own y,
        // the toolbar and a gap of 10. With a y of 10 and a toolbar of 55, that takes 75 off
        // content.maxY(). Generation 1200 keeps the old height although its toolbar changed as
        // well.
        EXPECT_EQ(after.size.height, follows ? content.maxY() - (10 + tool + before.origin.y) : before.size.height);
        // The same height again changes nothing.
        recordedCalls(s.m).clear();
        s.m.setHiddenToolbar(0, 0);
        EXPECT_EQ(s.frame->getFrameViewRect(), after);
    }
}

}  // namespace
