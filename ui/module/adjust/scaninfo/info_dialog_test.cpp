// The scan information panel on the desk: the rows a situation shows and their place at the top
// of the column, the row setters' texts and sizes, the height-only resize, and the close box and
// the zoom button waiting while the main window or the threshold panel holds an edit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Item = ZEZ1800_InfoDialog::Item;

// Builds a panel beside the desk's main window and shows it before each test's own steps. Tests
// run once per Order, so nothing in them may depend on which side was built first.
struct uim_scaninfo : Desk {
    // Declared before the panel, and so destroyed after it, because the panel is handed a raw
    // pointer to this object.
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_InfoDialog> panel;
    std::shared_ptr<ZEZ1800_CropInfo> focus = ZEZ1800_CropInfo::init();
    ZEZ1800_PreferenceInfo preference;
    // The sender expected in recorded posts. It is only known once make has built the panel.
    const void* I = nullptr;

    void make(int generation = 1700) {
        info = modelOfGeneration(generation);
        // The panel is created inside the callback so that the desk can place this step before or
        // after its own, as the test's Order asks.
        build({[this] {
            panel = ZEZ1800_InfoDialog::initWithScannerInfo(info.get());
            panel->createScanInfoDialog();
            panel->setParentWindow(main->window());
        }});
        // The cast to the base comes first because a void pointer keeps the exact address it is
        // given, and the posts are compared by address.
        I = static_cast<AdjustPanel*>(panel.get());
        // Single-crop scan in mode 0 with a preview; with the fresh crop and preferences this
        // gives the platen rows the tests start from.
        panel->setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(1, 0, true, false, focus.get(),
                                                                                    &preference);
        panel->showScanInfoDialog();
        panel->setHidden(false);
        panel->setHasOpened(true);
        driver.runUntilIdle();
        // Drops the posts made while building and showing, so the counts and lists in a test cover
        // its own actions alone.
        spy.clear();
    }
    std::string value(Item i) { return panel->textRow(i)->getValueTxt()->stringValue(); }
    // The distance from the column's top to the top of a row's title.
    double fromTop(Item i) {
        // The y axis runs upwards, so the top of the column is the document's height and a row's
        // top edge is its maxY.
        const ui::Rect r = panel->textRow(i)->getTitleTxtRect();
        return panel->documentView()->frame().height() - r.maxY();
    }
};

// Measures gaps between title rectangles, which checks the layout without fixing any row's height.
TEST_P(uim_scaninfo, RowsStackFromTheTopInDisplayOrder) {
    make();
    EXPECT_EQ(fromTop(Item::DriverVer), 10);
    // Each visible row lies 5 below the one above it; a separator counts its own 5.
    const auto bottomOf = [&](Item i) { return panel->textRow(i)->getTitleTxtRect().origin.y; };
    const auto topOf = [&](Item i) { return panel->textRow(i)->getTitleTxtRect().maxY(); };
    EXPECT_EQ(bottomOf(Item::DriverVer) - topOf(Item::LLDVer), 5);
    // The gap under Interface, the separator's own height and the gap under the separator, 5 each,
    // make 15.
    EXPECT_EQ(bottomOf(Item::Interface) - topOf(Item::Source), 5 + 5 + 5) << "separator 1 between them";
    EXPECT_TRUE(panel->isRowHidden(Item::FilmSize));
    EXPECT_EQ(bottomOf(Item::PaperSize) - topOf(Item::InputW), 5) << "the hidden film row takes no room";
    // The document must fill the scroll view even when the rows need less, or they could not sit
    // at its top.
    EXPECT_EQ(panel->documentView()->frame().height(),
              std::max(panel->maxHeight(), panel->scrollView()->contentSize().height));
}

TEST_P(uim_scaninfo, TheCropAndThePreferencesChooseTheRule) {
    make();
    // Colour mode 0 fails the plain test in the rules, which takes away the sharpening row
    // whatever the model can do.
    focus->setColorMode(0);
    // The colour setting is stored per colour mode: the first number is the mode, the second its
    // setting.
    preference.setColorSetting(0, 0);
    panel->setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(1, 0, true, false, focus.get(),
                                                                                &preference);
    EXPECT_TRUE(panel->isRowHidden(Item::Unsharp)) << "black and white";
    focus->setColorMode(3);
    // Setting 1 for mode 3 separates two rules: sharpening ignores the colour setting, while the
    // backlight row needs it to be 0.
    preference.setColorSetting(3, 1);
    panel->setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(1, 0, true, false, focus.get(),
                                                                                &preference);
    EXPECT_FALSE(panel->isRowHidden(Item::Unsharp));
    EXPECT_TRUE(panel->isRowHidden(Item::BackLight)) << "the colour setting of colour mode 3 is 1";
    // An output size other than 0 hides the input rows, and the missing preview in the next call
    // does so as well. Scan mode 2 selects the film rule.
    focus->setOutputSize(3);
    panel->setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(1, 2, false, false, focus.get(),
                                                                                &preference);
    EXPECT_FALSE(panel->isRowHidden(Item::FilmSize)) << "film rule";
    EXPECT_TRUE(panel->isRowHidden(Item::InputW));
    EXPECT_FALSE(panel->isRowHidden(Item::NumberCrop));
}

TEST_P(uim_scaninfo, SettersFormatAndSizeTheirRows) {
    make();
    panel->setNumberCrop(0);
    EXPECT_EQ(value(Item::NumberCrop), "1");
    panel->setNumberCropStr("-");
    EXPECT_EQ(value(Item::NumberCrop), "-");
    // Exactly 1 GB is not above the GB limit, so it is still divided by 1048576 and shows as
    // 1024.00 MB.
    panel->setDataSize(1073741824, 5000);
    EXPECT_EQ(value(Item::DataSize), "1024.00 MB");
    EXPECT_EQ(value(Item::PixelSize), "5000");
    // Ordinary rounding to two places would give 3.00, so this value proves that the digits are
    // cut.
    panel->setInputWidth(0, 2.999);
    EXPECT_EQ(value(Item::InputW), "2.99 inches");
    panel->setResolution(-1);
    EXPECT_EQ(value(Item::Resolution), "-");
    panel->setColorMode(3);
    EXPECT_EQ(value(Item::ColorMode), "Color");
    panel->setColorMode(42);
    EXPECT_EQ(value(Item::ColorMode), "none") << "a key the table does not hold";
    // The two calls go to different rows with opposite values, which would show a mix-up of frame
    // and crop.
    panel->setSaveTone(true, true);
    panel->setSaveTone(false, false);
    EXPECT_EQ(value(Item::SaveFrameTone), "ON");
    EXPECT_EQ(value(Item::SaveCropTone), "OFF");

    // A long value wraps and its row grows; the version rows keep the size they were made with.
    const std::string longText = "A very long value that cannot stay on one line of the panel";
    // Taken before the long text is set; the driver version row is compared with it too, as both
    // start as single lines.
    const double oneLine = panel->textRow(Item::Source)->getHeight();
    panel->setSourceStr(longText);
    EXPECT_GT(panel->textRow(Item::Source)->getHeight(), oneLine);
    EXPECT_EQ(panel->textRow(Item::Source)->getValueTxtRect().height(), panel->textRow(Item::Source)->getHeight());
    panel->setDriverVersionStr(longText);
    EXPECT_EQ(panel->textRow(Item::DriverVer)->getHeight(), oneLine);
    // The output size keeps one line and cuts the text at its end.
    panel->setOutputSizeStr(longText);
    EXPECT_NE(value(Item::OutputSize), longText);
    EXPECT_EQ(value(Item::OutputSize).substr(0, 10), longText.substr(0, 10));
    EXPECT_NE(value(Item::OutputSize).find("\xE2\x80\xA6"), std::string::npos) << "an ellipsis at the tail";
}

// Checks both sides of the document height: first the window is taller than the rows, then
// shorter.
TEST_P(uim_scaninfo, TheUserDragsTheHeightNotTheWidth) {
    make();
    ui::Window* w = panel->getWindow();
    const ui::Rect before = w->frame();
    driver.resize(w, {before.width() + 120, before.height() + 150});
    EXPECT_EQ(w->frame().width(), before.width());
    EXPECT_EQ(w->frame().height(), before.height() + 150);
    EXPECT_EQ(fromTop(Item::DriverVer), 10) << "a window taller than the rows keeps them at the top";
    EXPECT_GT(panel->scrollView()->contentSize().height, panel->maxHeight());
    driver.resize(w, {before.width(), 260});
    EXPECT_EQ(w->frame().height(), 260);
    EXPECT_EQ(panel->documentView()->frame().height(), panel->maxHeight()) << "shorter: the column scrolls";
    // The y axis runs upwards, so a visible area that ends at the full height is scrolled to the
    // top.
    EXPECT_EQ(panel->documentView()->visibleRect().maxY(), panel->maxHeight()) << "the first rows in sight";
}

// An edit message from the main window clears both flags. Each refused attempt asks the main
// window to take the key and sets its own flag again, so the second zoom and the second close
// succeed.
TEST_P(uim_scaninfo, CloseAndZoomWaitWhileTheMainWindowEdits) {
    make();
    ui::Window* w = panel->getWindow();
    post(kMainChgToDlg, main.get());
    EXPECT_FALSE(panel->closeOKFlag());
    EXPECT_FALSE(panel->zoomButtonFlag());
    const ui::Rect frame = w->frame();
    zoom(w);
    EXPECT_EQ(w->frame(), frame) << "zoom refused";
    closeByTitleBar(w);
    EXPECT_TRUE(panel->isVisible()) << "close refused";
    // One post from the refused zoom and one from the refused close.
    EXPECT_EQ(spy.count(kMainMakeKeyFromDlg), 2);
    // Each refusal grants the next attempt.
    zoom(w);
    EXPECT_NE(w->frame(), frame);
    closeByTitleBar(w);
    EXPECT_FALSE(panel->isVisible());
}

// The threshold panel's edit blocks the close box once. The refusal sends the key back to that
// panel, then posts the general release, then calls on the main window.
TEST_P(uim_scaninfo, CloseWaitsForThresholdEditAndSendsTheKeyBack) {
    make();
    post(kThresholdChgToDlg, nullptr);
    closeByTitleBar(panel->getWindow());
    EXPECT_TRUE(panel->isVisible());
    // The list names the posts to look for, and the comparison also fixes their order and their
    // sender.
    EXPECT_EQ(spy.posts({kThresholdMakeKeyFromInfo, kControlSetYes, kMainMakeKeyFromDlg}),
              (std::vector<Post>{{kThresholdMakeKeyFromInfo, I}, {kControlSetYes, I}, {kMainMakeKeyFromDlg, I}}));
    EXPECT_TRUE(panel->zoomButtonFlag()) << "CONTROL_SET_YES grants the zoom too";
    // A valid pending value is asked for on the next close, which goes through.
    post(kThresholdValueFix, nullptr);
    // Cleared after the pending value is announced, so what remains was posted by the close
    // itself.
    spy.clear();
    closeByTitleBar(panel->getWindow());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(spy.posts({kThresholdValueFixFromInfo}), (std::vector<Post>{{kThresholdValueFixFromInfo, I}}));
}

TEST_P(uim_scaninfo, ShowingTakesTheMinimumWidthAndFloatsAboveTheParent) {
    make(1600);
    ui::Window* w = panel->getWindow();
    EXPECT_EQ(w->minSize(), (ui::Size{320, 200})) << "1600 but not 1700";
    EXPECT_EQ(w->level(), MainSideDouble::kBaseLevel + 1);
    panel->closeScanInfoDialog();
    // Widened while closed, so that the narrower width seen afterwards can only come from showing
    // the panel.
    w->setFrame(ui::Rect(w->frame().origin, ui::Size{450, 400}), false);
    panel->showScanInfoDialog();
    EXPECT_EQ(w->frame().width(), 320);
    EXPECT_EQ(w->frame().height(), 400);
    // Level 0 stands for an outside change; update then runs the delegate call that restores it.
    w->setLevel(0);
    w->update();
    EXPECT_EQ(w->level(), MainSideDouble::kBaseLevel + 1) << "restored on the window's update";
}

// The main window takes the key first, since a panel that is already key would not become key
// again and would post nothing.
TEST_P(uim_scaninfo, BecomingKeyAsksForRepaints) {
    make();
    main->window()->makeKeyAndOrderFront();
    spy.clear();
    panel->getWindow()->makeKeyAndOrderFront();
    EXPECT_EQ(spy.posts({kMainMakeKeyFromDlg, kHistReflesh, kFinalReflesh}),
              (std::vector<Post>{{kMainMakeKeyFromDlg, I}, {kHistReflesh, I}, {kFinalReflesh, I}}));
}

// Disabling has two effects, a view laid over the column and a window marked disabled, and
// enabling must undo both.
TEST_P(uim_scaninfo, DisablingCoversTheColumnAndHoldsTheCloseBox) {
    make();
    auto* w = dynamic_cast<InfoDlgPanelC1400*>(panel->getWindow());
    ASSERT_NE(w, nullptr);
    panel->setEnabledAllControl(false);
    EXPECT_TRUE(panel->hasDisabledView());
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(w->becomesKeyOnlyIfNeeded());
    panel->setEnabledAllControl(true);
    EXPECT_FALSE(panel->hasDisabledView());
    EXPECT_TRUE(w->isEnabled());
}

// Runs every test above with the two build orders.
INSTANTIATE_TEST_SUITE_P(Orders, uim_scaninfo, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
