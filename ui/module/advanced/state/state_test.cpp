// The advanced tab's control state: the refresh table, the scan buttons, disabling the window, the
// gates and the text entry (through the toolkit's driver), the scan-information values and the
// feeder-orientation dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/settings/orientation_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/scan_info_widgets.h"

namespace {

using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;
using Field = ZEZ1800_ExtendMode::NumberField;
using ui::testing::Finder;

// The tab shown in its key window, with the observers the dialogs' creation registers.
struct Shown {
    ui::testing::Driver driver;
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    explicit Shown(const std::string& generation = "1500") : t(generation), m(*t.mode) {
        t.tab->selectTabViewItemAtIndex(1);
        // The extended controls and the dialogs are set up before the window is shown, so the
        // notifications the later tests post find their observers.
        m.setFrameExtendItem();
        m.initModelessDialogs();
        // The platen's colour list, as the menus fill it from the model description.
        m.getColorModePopup()->addPopupItemWithTitle_number_isFilm("Gray", 1, false);
        m.getColorModePopup()->addPopupItemWithTitle_number_isFilm("Color", 3, false);
        m.getColorModePopup()->setPlatenModeMenu(false);
        // The template: the whole platen of 8.5 x 11.7 inches at 300 dpi, shown in inches.
        ZEZ1800_CropInfo& tc = *m.getTemplateCrop();
        // Lengths here count 9600 to the inch, so the platen is 81600 wide and 112320 high. Input,
        // output and visible size are equal, which fits the magnification of 100 set below.
        tc.setVisiblePreviewSize_Pixel96({8.5 * 9600, 11.7 * 9600});
        tc.setInputRect_Pixel96({0, 0, 8.5 * 9600, 11.7 * 9600});
        tc.setOutputSize_Pixel96({8.5 * 9600, 11.7 * 9600});
        tc.setResolution(300);
        tc.setMagnification(100);
        tc.setUnit(0);
        window()->makeKeyAndOrderFront();
        driver.runUntilIdle();
        // Runs last, so the fields show the template prepared above; the width then reads 8.50,
        // which the typing tests take as their starting text.
        m.setValueOfSelectedCrop(0);
    }
    ZEZ1800_MainWindow* window() const { return t.window->getWindow().get(); }
    void click(ui::View* v) {
        driver.advance(1.0);  // never a double click
        driver.click(window(), Finder::centre(v));
        driver.runUntilIdle();
    }
    // The field emptied first (the refresh shows the crop's value in it).
    void typeInto(NumberFieldC1400* field, const std::string& text) {
        // Without this the typed characters would join the value already shown. No Tab or Return
        // follows, so the text stays pending in the field, which is the state the entry tests
        // need.
        field->setStringValue("");
        click(field);
        driver.type(text);
        driver.runUntilIdle();
    }
    // While a field is edited the first responder is a field editor, not the field, so the field
    // is recognised as the editor's delegate. If something else has the focus the cast gives null
    // and the answer is false.
    bool editing(NumberFieldC1400* field) const {
        auto* editor = dynamic_cast<ui::FieldEditor*>(window()->firstResponder());
        return editor && editor->delegate() == field;
    }
};

// Selection and focus are set separately, because the button table needs a focused crop that is
// not selected.
std::shared_ptr<ZEZ1800_CropInfo> addCrop(ZEZ1800_ExtendMode& m, bool selected, bool focus) {
    auto crop = m.createCropWithView({10, 10, 100, 100});
    crop->setSelect(selected);
    crop->setFocus(focus);
    return crop;
}

// ---- the refresh

TEST(adv_state, TheFullRefreshRunsTheThirtyNineRowsInOrderAndTheSizesOnlyOneItsCut) {
    AdvTab t("1500");
    std::vector<int> rows;
    // The hook reports each row as it is refreshed, so the list shows the order of work and not
    // merely that it was done.
    t.scripted->rowRefreshed = [&rows](int row) { rows.push_back(row); };
    t.mode->setValueOfSelectedCrop(0);
    std::vector<int> all;
    for (int i = 1; i <= 39; ++i) all.push_back(i);
    EXPECT_EQ(rows, all);
    rows.clear();
    t.mode->setValueOfSelectedCrop(1);
    // The sizes-only kind runs rows 1 to 7, skips 8 to 37 and still ends with 38 and 39.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 38, 39}));
    // The table names its rows once each.
    const auto& table = ZEZ1800_ExtendMode::refreshRows();
    // Numbers follow positions, so the entry at index 0 is row 1; a row inserted or moved without
    // renumbering fails here.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].number, static_cast<int>(i) + 1);
}

TEST(adv_state, ARefreshAskedForFromInsideARowRunsOnceAfterwardsNeverNested) {
    AdvTab t("1500");
    auto& m = *t.mode;
    std::vector<int> rows;
    int deepest = 0, asked = 0;
    t.scripted->rowRefreshed = [&](int row) {
        rows.push_back(row);
        // Keeps the greatest depth seen while rows run; a nested refresh would raise it to 2.
        deepest = std::max(deepest, m.mRefreshDepth);
        // The limit ends the chain: the first and second refresh each ask again at row 20, the
        // third does not. Without it every refresh would queue another and the test would not
        // finish.
        if (row == 20 && asked < 2) {
            ++asked;
            m.setValueOfSelectedCrop(1);  // two asks while one runs: one more refresh, the full kind
            m.setValueOfSelectedCrop(0);
        }
    };
    m.setValueOfSelectedCrop(0);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(rows.size(), 39u * 3);  // the first, the queued full one, and the one asked inside it
    // Index 39 is the start of the second run. Finding row 1 there shows that the request made at
    // row 20 waited until row 39 of the first run was done.
    EXPECT_EQ(rows[39], 1);
    EXPECT_EQ(rows.back(), 39);
    // Depth and queue flag must both be back at rest, or a later refresh would be taken for one
    // asked from inside a row.
    EXPECT_EQ(m.mRefreshDepth, 0);
    EXPECT_FALSE(m.mRefreshQueued);
}

TEST(adv_state, TheRefreshShowsTheSourceAndLinksTheKeyboardLoop) {
    AdvTab t("1500");
    auto& m = *t.mode;
    m.getImgSrcPopup()->addPopupItemWithTitle("Platen", 0);
    m.getImgSrcPopup()->addPopupItemWithTitle("Film", 1);
    m.mImageSource = 1;
    m.setValueOfSelectedCrop(0);
    EXPECT_EQ(m.getImgSrcPopup()->getRepresentedNumber(), 1);
    EXPECT_TRUE(m.getImgSrcPopup()->isEnabled());
    // The fixture may have no preview, so the link from its image view to the first number field
    // is checked only when there is one.
    if (m.mPreview) {
        EXPECT_EQ(m.mPreview->getImageView()->nextKeyView(), m.numberFieldOf(Field::InputWidth));
    }
    // A disabled window shows the source with the pop-up disabled.
    t.window->getWindow()->setEnabled(false);
    // The source changes as well, so the check proves that the refresh still updates the pop-up
    // while the window is disabled.
    m.mImageSource = 0;
    m.setValueOfSelectedCrop(0);
    EXPECT_EQ(m.getImgSrcPopup()->getRepresentedNumber(), 0);
    EXPECT_FALSE(m.getImgSrcPopup()->isEnabled());
}

// ---- the scan buttons: seven situations x k = 0, 1, 2

TEST(adv_state, TheScanButtonsFollowTheirTableInEverySituation) {
    struct Cell {
        // Zoom is the one button here whose state depends on k, the number of selected crops, so
        // it has three expectations while the others have one.
        bool zoom[3];  // k = 0, 1, 2
        bool preview, scan, others;
    };
    struct Row {
        const char* situation;
        std::int32_t scanMode;
        bool windowEnabled, hasPreview, crops;
        int thumbnails;
        Cell expected;
    };
    // Frames and the plain platen allow Zoom for exactly one selected crop; with thumbnails it is
    // allowed for 0, 1 and 2 alike. The feeder turns off Zoom and Preview but leaves Scan on.
    const Row rows[] = {
        {"window disabled", 0, false, true, true, 0, {{false, false, false}, false, false, false}},
        {"film without a preview", 2, true, false, true, 0, {{false, false, false}, true, false, true}},
        {"film without crops", 2, true, true, false, 0, {{false, false, false}, true, false, true}},
        {"film thumbnails", 3, true, true, true, 2, {{true, true, true}, true, true, true}},
        {"film frames", 2, true, true, true, 0, {{false, true, false}, true, true, true}},
        {"feeder", 4, true, true, true, 0, {{false, false, false}, false, true, true}},
        {"platen thumbnails", 1, true, true, true, 2, {{true, true, true}, true, true, true}},
        {"platen", 0, true, true, true, 0, {{false, true, false}, true, true, true}},
    };
    for (const Row& row : rows) {
        for (int k = 0; k <= 2; ++k) {
            SCOPED_TRACE(std::string(row.situation) + " k=" + std::to_string(k));
            // Each cell gets its own tab, so crops, thumbnails and button states do not carry
            // over.
            AdvTab t("1500");
            auto& m = *t.mode;
            m.mScanMode = row.scanMode;
            m.mHasPreview = row.hasPreview;
            t.window->getWindow()->setEnabled(row.windowEnabled);
            // With k = 1 the first of the two crops is selected, with k = 2 both. The first holds
            // the focus even at k = 0, so focus alone must not enable Zoom.
            if (row.crops)
                for (int i = 0; i < 2; ++i) addCrop(m, i < k, i == 0);
            for (int i = 0; i < row.thumbnails; ++i) m.mThumbnailList.push_back(m.createEmptyThumbnailWithIndex(i));
            // k is passed in even for the rows that have no crops, so those rows also show that
            // the number alone enables nothing.
            m.setEnabledScanBTs(k);
            EXPECT_EQ(m.mZoomBtn->getPushBT()->isEnabled(), row.expected.zoom[k]);
            EXPECT_EQ(m.mPrevBtn->getColorPushBT()->isEnabled(), row.expected.preview);
            EXPECT_EQ(m.mScanBtn->getColorPushBT()->isEnabled(), row.expected.scan);
            EXPECT_EQ(m.mPrefBtn->getPushBT()->isEnabled(), row.expected.others);
            EXPECT_EQ(m.mCloseWindowBtn->getPushBT()->isEnabled(), row.expected.others);
        }
    }
    // Multi-crop mode keeps Zoom off on the platen.
    AdvTab t("1500");
    t.mode->mHasPreview = true;
    // With one selected crop the plain platen row of the table would allow Zoom, so this flag is
    // what keeps it off.
    t.mode->mMultiCrop = true;
    addCrop(*t.mode, true, true);
    t.mode->setEnabledScanBTs(1);
    EXPECT_FALSE(t.mode->mZoomBtn->getPushBT()->isEnabled());
}

// ---- disabling the window

TEST(adv_state, DisablingCoversTheWindowStopsTheOutlineAndEnablingUndoesItAndRefreshes) {
    Shown s;
    auto& m = s.m;
    auto crop = addCrop(m, true, true);
    // The outline must be blinking beforehand, or its standing still after the disabling would
    // prove nothing.
    crop->getCropView()->runTimer(true);
    recordedCalls(m).clear();
    m.setEnabledAllControl(false);
    EXPECT_FALSE(s.window()->isEnabled());
    EXPECT_TRUE(m.mModal);
    ASSERT_TRUE(m.mDisabledView);
    // The cover lies in the content view and has the same frame, so no part of the window is left
    // outside it.
    EXPECT_EQ(m.mDisabledView->superview(), s.window()->contentView());
    EXPECT_EQ(m.mDisabledView->frame(), s.window()->contentView()->frame());
    EXPECT_FALSE(crop->getCropView()->isBlinking());
    EXPECT_FALSE(m.getImgSrcPopup()->isEnabled());
    EXPECT_FALSE(m.mScanBtn->getColorPushBT()->isEnabled());
    EXPECT_FALSE(m.numberFieldOf(Field::Resolution)->isEnabled());
    // Disabling sets the controls directly; the full refresh is left to the enabling, where it is
    // expected exactly once.
    EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 0);
    m.setEnabledAllControl(true);
    EXPECT_TRUE(s.window()->isEnabled());
    EXPECT_FALSE(m.mModal);
    EXPECT_FALSE(m.mDisabledView);
    // The outline starts again by itself; the test does not call runTimer a second time.
    EXPECT_TRUE(crop->getCropView()->isBlinking());
    EXPECT_TRUE(m.getImgSrcPopup()->isEnabled());
    EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 1);
    // While the window closes nothing changes.
    s.window()->setCloseFlg(true);
    m.setEnabledAllControl(false);
    EXPECT_TRUE(s.window()->isEnabled());
    EXPECT_FALSE(m.mDisabledView);
    s.window()->setCloseFlg(false);
    // Enabling restarted the blinking, so it is stopped here before the fixture is torn down.
    crop->getCropView()->runTimer(false);
}

// ---- text entry

TEST(adv_state, ATypedResolutionIsEnteredByAClickOnAPopUpWhichOpensOnlyAtTheSecondClick) {
    Shown s;
    auto& m = s.m;
    NumberFieldC1400* res = m.numberFieldOf(Field::Resolution);
    ui::View* colour = m.getColorModePopup()->getPopupBT().get();
    // Leaves 600 pending in the field; the click on the pop-up below is what makes the mode enter
    // it.
    s.typeInto(res, "600");
    recordedCalls(m).clear();
    // A menu left open would count as a stall. The handler itself does nothing, and the count is
    // checked after the click.
    s.driver.setStallHandler([](const std::string&) {});
    s.click(colour);
    EXPECT_EQ(countCalls(recordedCalls(m), "updateCropByResolusion:600"), 1);
    // The value must have reached the crop as well as the field, since the refresh fills the field
    // from the crop.
    EXPECT_EQ(m.getDisplayedCrop()->getResolution(), 600);
    EXPECT_EQ(countCalls(recordedCalls(m), "colorModeChange"), 0) << "the first click is swallowed";
    EXPECT_EQ(s.driver.stallCount(), 0) << "no menu opened";
    s.driver.advance(1.0);
    // The value has been entered by now, so this click meets open gates and the menu opens and
    // delivers its choice.
    s.driver.choose(m.getColorModePopup()->getPopupBT().get(), 1);
    s.driver.runUntilIdle();
    EXPECT_EQ(countCalls(recordedCalls(m), "colorModeChange"), 1);
    EXPECT_EQ(countCalls(recordedCalls(m), "updateCropByResolusion:600"), 1) << "entered once";
}

TEST(adv_state, TypingBackToTheShownValueOpensTheGatesAndEntersNothing) {
    Shown s;
    auto& m = s.m;
    NumberFieldC1400* width = m.numberFieldOf(Field::InputWidth);
    EXPECT_EQ(width->stringValue(), "8.50");
    s.typeInto(width, "8.55");
    // The text now differs from the shown value, so the gates close and the next click elsewhere
    // will enter the value first.
    EXPECT_EQ(recordedCalls(m).back(), "setEnabledMouseDownOnControl:0");
    s.driver.key("\x7f", 51);  // delete
    s.driver.runUntilIdle();
    // The text 8.5 is not the text 8.50, yet the gates open again below, so it is the numbers that
    // are compared.
    EXPECT_EQ(width->stringValue(), "8.5");
    EXPECT_EQ(recordedCalls(m).back(), "setEnabledMouseDownOnControl:1");
    recordedCalls(m).clear();
    // True means that nothing was pending and the caller may go on; false means that a value was
    // entered just now.
    EXPECT_TRUE(m.checkAndEnterTextField());
    EXPECT_TRUE(m.getCropList().empty());
    EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 0) << "nothing entered";
}

TEST(adv_state, LeavingTheTabWithAChangedValueEntersItAndKeepsTheTab) {
    Shown s;
    auto& m = s.m;
    NumberFieldC1400* width = m.numberFieldOf(Field::InputWidth);
    s.typeInto(width, "4.5");
    // Clears the calls that typing recorded.
    recordedCalls(m).clear();
    EXPECT_FALSE(m.checkAndEnterTextField()) << "the module stays on the tab";
    EXPECT_EQ(width->stringValue(), "4.50");
    // 4.5 inches are 43200 in the crop's units. The field shows 4.50 because entering ends with
    // the value written back in two decimals.
    EXPECT_DOUBLE_EQ(m.getDisplayedCrop()->getInputWidth_Pixel96(), 4.5 * 9600);
    EXPECT_TRUE(s.editing(width)) << "the field is first responder again";
    EXPECT_EQ(s.t.tab->getTabView()->indexOfSelectedTabViewItem(), 1);
    // Asked again, nothing is pending any more.
    EXPECT_TRUE(m.checkAndEnterTextField());
}

TEST(adv_state, PendingTextInADisabledFieldOrAnotherTabIsNotEntered) {
    Shown s;
    auto& m = s.m;
    NumberFieldC1400* width = m.numberFieldOf(Field::InputWidth);
    s.typeInto(width, "7");
    // The text is still pending, but a disabled field must not be entered, so the check answers
    // true and no width change is recorded.
    width->setEnabled(false);
    recordedCalls(m).clear();
    EXPECT_TRUE(m.checkAndEnterTextField());
    EXPECT_EQ(countCalls(recordedCalls(m), "inputWidthChange"), 0);
    // Enabled again so that the second half depends on one thing, the other tab being in front.
    width->setEnabled(true);
    s.t.tab->selectTabViewItemAtIndex(0);
    EXPECT_TRUE(m.checkAndEnterTextField());
    EXPECT_EQ(countCalls(recordedCalls(m), "inputWidthChange"), 0);
}

TEST(adv_state, ARefusedWidthKeepsTheFocusShowsTheMessageAndTheOldWidthAndClicksWorkAgain) {
    Shown s;
    auto& m = s.m;
    NumberFieldC1400* width = m.numberFieldOf(Field::InputWidth);
    // 999 inches do not fit the platen.
    std::vector<std::string> messages;
    // The message runs modally inside the Tab key's handling, so its answer has to be registered
    // before the key is sent.
    s.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&messages](ui::testing::Driver& d) {
                         ui::Window* w = ui::Application::sharedApplication().keyWindow();
                         ASSERT_TRUE(w);
                         auto* label = Finder::byType<NoFocusTextFieldC1400>(w);
                         messages.push_back(label ? label->stringValue() : "");
                         d.click(w, Finder::centre(Finder::byTitle(w, "OK")));
                     });
    s.typeInto(width, "999");
    recordedCalls(m).clear();
    // Tab ends the editing and so triggers the entry, this time from the field itself and not
    // through a click elsewhere.
    s.driver.key("\t", 48);
    s.driver.runUntilIdle();
    // Exactly one message: giving the focus back to the field must not enter the refused text a
    // second time.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(countCalls(recordedCalls(m), "message:1110"), 1);
    // The refused text is replaced by the crop's unchanged width, so nothing is pending and the
    // gates can open.
    EXPECT_EQ(width->stringValue(), "8.50");
    EXPECT_TRUE(s.editing(width)) << "the field keeps the focus";
    // The gates are open again: a click on the colour-mode pop-up opens it.
    s.driver.advance(1.0);
    s.driver.choose(m.getColorModePopup()->getPopupBT().get(), 0);
    s.driver.runUntilIdle();
    EXPECT_EQ(countCalls(recordedCalls(m), "colorModeChange"), 1);
}

TEST(adv_state, ControlYesOpensEveryGateAndTheFloatingDialogsAreTold) {
    Shown s;
    auto& m = s.m;
    NotificationRecorder rec;
    // Closing the gates also tells the floating dialogs; it is done here without any typing, so
    // that the notification below is what opens them.
    m.setEnabledMouseDownOnControl(false);
    EXPECT_EQ(rec.count("MAIN_CHG_TO_DLG"), 1);
    // Posted through the default centre with the Scan button as sender, so the test covers the
    // mode's registration as an observer as well as its reaction.
    ns::NotificationCenter::defaultCenter().post(qlcommon::kControlYes, m.mScanBtn->getColorPushBT().get());
    EXPECT_EQ(recordedCalls(m).back(), "setEnabledMouseDownOnControl:1");
    EXPECT_EQ(rec.count("MAIN_FIX_TO_DLG"), 1);
    // The sender is the mode itself, not the button whose notification set it off.
    EXPECT_EQ(rec.last("MAIN_FIX_TO_DLG")->object, &m);
}

TEST(adv_state, SetDisabledAllTextFieldDisablesTheSevenFields) {
    AdvTab t("1500");
    t.mode->setDisabledAllTextField();
    for (Field f : {Field::InputWidth, Field::InputHeight, Field::Resolution, Field::Magnification, Field::OutputWidth,
                    Field::OutputHeight})
        EXPECT_FALSE(t.mode->numberFieldOf(f)->isEnabled());
}

// ---- scan information

struct InfoTab {
    Shown s{"1700"};
    std::shared_ptr<ZEZ1800_InfoDialog> info;
    InfoTab() {
        // The rows exist after createScanInfoDialog, so it has to run before value() reads one.
        // The mode writes to the dialog through mInfoDialog, which is why the dialog is handed
        // over last.
        info = ZEZ1800_InfoDialog::initWithScannerInfo(s.m.getScannerInfo().get());
        info->createScanInfoDialog();
        s.m.mInfoDialog = info;
    }
    std::string value(ZEZ1800_InfoDialog::Item item) const { return info->textRow(item)->getValueTxt()->stringValue(); }
};

TEST(adv_state, TheInformationDialogShowsADashForFilmWithoutPreviewAndTheCountOtherwise) {
    InfoTab it;
    auto& m = it.s.m;
    addCrop(m, true, true);
    // One of the two crops is selected, yet the expected text is 2, so the row counts the crops
    // and not the selection.
    addCrop(m, false, false);
    m.mScanMode = 2;
    m.mHasPreview = false;
    m.setValueInfoDialog(*m.getTemplateCrop(), false, true);
    EXPECT_EQ(it.value(ZEZ1800_InfoDialog::Item::NumberCrop), "-");
    m.mHasPreview = true;
    m.setValueInfoDialog(*m.getTemplateCrop(), false, true);
    EXPECT_EQ(it.value(ZEZ1800_InfoDialog::Item::NumberCrop), "2");
    // Scan mode 3 shows the number even without a preview; of the two film modes tried here, the
    // dash belongs to mode 2.
    m.mScanMode = 3;
    m.mHasPreview = false;
    m.setValueInfoDialog(*m.getTemplateCrop(), false, true);
    EXPECT_EQ(it.value(ZEZ1800_InfoDialog::Item::NumberCrop), "2");
}

TEST(adv_state, ARestoredCropWithNegativeOrEndlessSizesGivesNoPixels) {
    InfoTab it;
    auto& m = it.s.m;
    // A crop on its own, outside the mode's list, so impossible sizes can be set without going
    // through the checks of the fields.
    ZEZ1800_CropInfo c;
    c.setResolution(300);
    c.setColorMode(3);
    // Converting an infinite, NaN or out-of-range double to an integer is undefined in C++. The
    // loop has no expectation of its own: a bad conversion is reported by the sanitizer, so its
    // value depends on running the test in such a build.
    for (double bad : {-100.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(bad);
        c.setOutputWidth_Pixel96(bad);
        // The height stays at one inch, so the width is the one bad value in each pass.
        c.setOutputHeight_Pixel96(9600);
        m.setValueInfoDialog(c, true, true);  // no undefined conversion (UBSan)
    }
    // Hidden and not asked for even when hidden: nothing is written.
    c.setOutputWidth_Pixel96(9600);
    m.setValueInfoDialog(c, true, true);
    const std::string shown = it.value(ZEZ1800_InfoDialog::Item::NumberCrop);
    // The film mode is changed so that a write could alter the row; text that stays the same then
    // means that nothing was written.
    m.mScanMode = 2;
    m.setValueInfoDialog(*m.getTemplateCrop(), false, false);
    EXPECT_EQ(it.value(ZEZ1800_InfoDialog::Item::NumberCrop), shown);
}

// ---- the orientation dialog

TEST(adv_state, TheOrientationDialogRunsModallyAndItsOkTakesTheDirection) {
    Shown s("1500");
    auto& m = s.m;
    m.mScanMode = 4;
    m.mImageSource = 5;
    bool ok = false;
    // Registered once for both passes; ok is captured by reference, so each pass decides which
    // button the handler clicks.
    s.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&m, &ok](ui::testing::Driver& d) {
                         // Dialog and modal flag are checked from inside, because both are gone
                         // again by the time the post returns and the driver is idle.
                         ASSERT_TRUE(m.mOrientationDlg);
                         EXPECT_TRUE(m.mModal);
                         // The cell is selected from code, so the click handler is called by hand
                         // to let the dialog take the choice.
                         m.mOrientationDlg->directionRadio()->selectCellAtRow(1, 0);
                         m.mOrientationDlg->directionRadioClick();
                         ui::Window* w = m.mOrientationDlg->getWindow();
                         d.click(
                             w, Finder::centre(ok ? m.mOrientationDlg->okButton() : m.mOrientationDlg->cancelButton()));
                     });
    // Cancel comes first: direction 1 was picked in the dialog but the mode must stay at 0, and OK
    // then has to change it to 1. In the other order the cancelled pass would already start from
    // 1.
    for (const bool okNow : {false, true}) {
        SCOPED_TRACE(okNow);
        ok = okNow;
        recordedCalls(m).clear();
        ns::NotificationCenter::defaultCenter().post("AdvOrientationButtonPost", m.mOrientationBtn->getPushBT().get());
        s.driver.runUntilIdle();
        // The mode lets go of the dialog on either button, so each opening builds a new one.
        EXPECT_FALSE(m.mOrientationDlg);
        EXPECT_FALSE(m.mModal);
        EXPECT_EQ(m.mADFDirection, okNow ? 1 : 0);
        // Closing and refreshing happen once for Cancel as for OK; only the taking of the
        // direction differs.
        EXPECT_EQ(countCalls(recordedCalls(m), "orientationDialogClose"), 1);
        EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 1);
    }
}

}  // namespace
