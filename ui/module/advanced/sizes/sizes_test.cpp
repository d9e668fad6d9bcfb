// The sizes boxes through the real handlers: typed text in the fields through the toolkit's
// driver, the pop-ups chosen, the messages answered and their insertions read, the output-size
// dialog scripted; the fixed and flexible output size; hostile crops and entries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/crop_views.h"
#include "ui/module/advanced/sizes/size_lengths.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/list_widgets.h"

namespace {

namespace fs = std::filesystem;
using ui::testing::Finder;
using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;
using Crop = ZEZ1800_CropInfo;

// Crop lengths are in preview pixels at 9600 to the inch, so the tests write inches as multiples
// of R: 4 * R is 4 inches, or 38400. Each test builds a Sizes, which holds the tab and a driver
// and answers whatever modal window comes up. A test adds crops or output-size entries, refreshes
// the fields with setValueOfSelectedCrop(0) where it reads or types into them, then types, chooses
// or calls a handler directly. The results are read from the crop, the recorded calls and the
// message texts kept in asked.
constexpr double R = 9600;             // preview pixels per inch
// 48 pixels at 300 dpi are 0.16 inch, so 48 * 9600 / 300 = 1536 preview pixels, or 0.4064 cm.
constexpr double kMin = 48 * R / 300;  // the least side

// An output-size entry as the lists hold it.
std::shared_ptr<ZEZ1800_OutputSize> entry(std::int32_t index, std::int32_t destination, std::int32_t unit, double w,
                                          double h) {
    // The index serves as the pop-up's represented number and as the value a crop returns from
    // getOutputSize. Destination 0 is print and 1 is display; unit 0 is inches, 1 centimetres and
    // 2 pixels. An entry in pixels also gets its width and height as three-part values, with the
    // number in the middle part.
    auto e = std::make_shared<ZEZ1800_OutputSize>(index, destination, "size " + std::to_string(index), unit);
    e->setSize(unit, w, h);
    if (unit == 2) {
        e->setOutputWidth({0, w, 0});
        e->setOutputHeight({0, h, 0});
    }
    return e;
}

// The tab in its key window, the platen 8.5 x 11.7 inches, messages answered (OK unless told) with
// their texts kept, and the output-size dialog run by a script.
struct Sizes {
    // Members are built in the order they are declared, whatever the initialiser list says. The
    // driver therefore exists before the tab and outlives it, and t must stay above m, because m
    // is bound to *t.mode.
    ui::testing::Driver driver;
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    // Read each time a message comes up, so a test can switch between OK and Cancel halfway, as
    // the paper size test does.
    bool answerOk = true;
    std::vector<std::string> asked;
    std::function<void(ZEZ1800_OutputSizeDialog&)> dialogScript;
    // Borrowed, not owned. The outputSizeDialogShown hook sets it and nothing here clears it, so
    // after a run it tells no more than that a dialog was opened.
    ZEZ1800_OutputSizeDialog* dialog = nullptr;
    fs::path folder;

    // The three lists have to exist before refillOutputSizePopup walks them, and the template has
    // to be filled before the closing refresh. The template starts as the whole platen at 300 dpi,
    // 100 % and in inches; addCrop copies it, so these are also the starting values of the test
    // crops.
    explicit Sizes(const std::string& generation = "1500") : t(generation), m(*t.mode) {
        m.setPlatenResolution(static_cast<std::int32_t>(R));
        for (int u = 0; u <= 2; ++u) m.mUnitPopup->addPopupItemWithTitle("unit " + std::to_string(u), u);
        for (int r : {75, 150, 300, 600, 1200}) m.mResComboBox->addPopupItemWithTitle(std::to_string(r) + " dpi", r);
        m.mPrintArray = std::make_unique<uim::modes::OutputSizeList>();
        m.mDisplayArray = std::make_unique<uim::modes::OutputSizeList>();
        m.mOcrArray = std::make_unique<uim::modes::OutputSizeList>();
        refillOutputSizePopup();
        // The process id and the generation in the name keep test processes that run side by side
        // apart. Fixtures of one generation within a process share the name, so they must live one
        // after the other, as they do in the loops below.
        folder = fs::path(QL_BINARY_DIR) / ("adv-sizes-" + std::to_string(::getpid()) + "-" + generation);
        fs::create_directories(folder);
        m.setSettingFilePath(folder.string() + "/");
        Crop& tc = *m.getTemplateCrop();
        tc.setVisiblePreviewSize_Pixel96({8.5 * R, 11.7 * R});
        tc.setPreviewSize_Pixel96({8.5 * R, 11.7 * R});
        tc.setInputRect_Pixel96({0, 0, 8.5 * R, 11.7 * R});
        tc.setOutputSize_Pixel96({8.5 * R, 11.7 * R});
        tc.setResolution(300);
        tc.setMagnification(100);
        tc.setUnit(0);
        t.tab->selectTabViewItemAtIndex(1);
        m.setFrameExtendItem();
        m.initModelessDialogs();
        t.window->getWindow()->makeKeyAndOrderFront();
        driver.runUntilIdle();
        // The condition takes any window, so plain messages and the output-size dialog both arrive
        // in the one handler, which tells them apart by the window's class.
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ui::Window* w = ui::Application::sharedApplication().keyWindow();
                           ASSERT_TRUE(w);
                           if (dynamic_cast<ZEZ1800_OutputSizeDialogWindow*>(w)) {
                               // Both are copied before posting, because the block runs after this
                               // handler has returned. The copy of the script also stays whole if
                               // the test assigns another one. A test that opens the dialog must
                               // have set dialogScript first, since calling an empty std::function
                               // throws.
                               ZEZ1800_OutputSizeDialog* shown = dialog;
                               auto script = dialogScript;
                               // Posted in the modal panel's run loop mode, so the dialog's own
                               // loop picks the script up while the dialog is open. In another
                               // mode the script could wait until the dialog had closed, which it
                               // never would, as the script is what presses Save or Cancel.
                               ns::RunLoop::main().perform([shown, script] { script(*shown); },
                                                           ns::kModalPanelRunLoopMode);
                               return;
                           }
                           auto* label = Finder::byType<NoFocusTextFieldC1400>(w);
                           // A message without a label still adds an empty text, so the size of
                           // asked stays the number of messages answered.
                           asked.push_back(label ? label->stringValue() : "");
                           ui::View* button = Finder::byTitle(w, answerOk ? "OK" : "Cancel");
                           ASSERT_TRUE(button);
                           d.click(w, Finder::centre(button));
                       });
        t.scripted->outputSizeDialogShown = [this](ZEZ1800_OutputSizeDialog& d) { dialog = &d; };
        // This refresh is recorded like any other call. Tests that count
        // "setValueOfSelectedCrop:0" either start from 1 or clear the record first.
        m.setValueOfSelectedCrop(0);
        driver.runUntilIdle();
    }
    ~Sizes() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, and an
        // exception leaving a destructor would end the whole test program.
        fs::remove_all(folder, ec);
    }
    // Rebuilds the pop-up from the lists: 0 for flexible, then the print and display entries by
    // their index, and -1 for the item that opens the dialog. It has to run after each change made
    // to the lists behind the pop-up's back, or choose finds no item for a new entry.
    void refillOutputSizePopup() {
        m.mOutSizePopup->removeAllPopupItems();
        m.mOutSizePopup->addPopupItemWithTitle("Flexible", 0);
        for (const auto* list : {m.printArray(), m.displayArray()})
            for (const auto& e : *list) m.mOutSizePopup->addPopupItemWithTitle(*e->getName(), e->getIndex());
        m.mOutSizePopup->addPopupItemWithTitle("Add/Delete", -1);
    }
    // Destination 1 goes to the display list and any other value to the print list. The list takes
    // over the pointer; no crop is touched.
    void addEntry(std::shared_ptr<ZEZ1800_OutputSize> e) {
        (e->getDestination() == 1 ? *m.mDisplayArray : *m.mPrintArray).push_back(std::move(e));
        refillOutputSizePopup();
    }
    ZEZ1800_MainWindow* window() const { return t.window->getWindow().get(); }
    void click(ui::View* v) {
        // Moving the clock on keeps this click from being joined with the one before into a double
        // click.
        driver.advance(1.0);
        driver.click(window(), Finder::centre(v));
        driver.runUntilIdle();
    }
    // The field emptied, clicked, the text typed and Return pressed.
    void type(NumberFieldC1400* field, const std::string& text) {
        // A failed ASSERT leaves this helper but not the test that called it, so the lines after a
        // call still run. The check for an enabled field means that type cannot be used where the
        // mode has switched the field off.
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->isEnabled());
        field->setStringValue("");
        click(field);
        driver.type(text);
        driver.runUntilIdle();
        // Return is what enters the value. The typing before it runs the live handlers, which
        // check by other limits than the entry does.
        driver.key("\r", 36);
        driver.runUntilIdle();
    }
    NumberFieldC1400* field(ZEZ1800_ExtendMode::NumberField f) const { return m.numberFieldOf(f); }
    // Finds the item by its represented number, not by its place, so the order of the menu does
    // not matter; with duplicates the last one wins. The pop-up is enabled by force, so a choice
    // made here proves nothing about whether a user could have made it.
    void choose(ZEZ1800_UI_PopupButton& popup, std::int32_t number) {
        int index = -1;
        for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
            if (popup.getRepresentedNumberAtIndex(i) == number) index = i;
        ASSERT_GE(index, 0) << number;
        popup.setEnabled(true);
        driver.advance(1.0);
        driver.choose(popup.getPopupBT().get(), index);
        driver.runUntilIdle();
    }
    // The rectangle and the output size are set after copyCrop, so that the template's values do
    // not stand in their place. Output equal to input matches the template's 100 %. Selection and
    // focus are separate: several crops may be selected while one has the focus. No refresh is
    // asked for here, so the fields may still show the earlier state.
    std::shared_ptr<Crop> addCrop(const SRectDouble& r, bool selected = true, bool focus = false) {
        auto crop = m.createCropWithView(r);
        m.copyCrop(*m.getTemplateCrop(), *crop, false);
        crop->setInputRect_Pixel96(r);
        crop->setOutputSize_Pixel96({r.width, r.height});
        crop->setSelect(selected);
        if (focus) m.setFocus(crop.get());
        return crop;
    }
    // Counts recorded calls, written as "message:", the number and, where there is one, the
    // inserted limit: "message:1115:600" is message 1115 with 600 put into its text.
    int messages(const std::string& call) const { return countCalls(recordedCalls(m), call); }
};

using Field = ZEZ1800_ExtendMode::NumberField;

// ---- input sizes and their limits

TEST(adv_sizes, ATypedCentimetreWidthOfFortyHundredthsIsTheLeastSideAndItsNeighboursAreNot) {
    // The least side, 0.4064 cm, reads 0.40 when rounded down to hundredths. Typing 0.40 gives
    // about 1511.8 preview pixels, less than 1536, yet it is taken and becomes exactly 1536, so
    // that the shown minimum can be typed back. 0.39 is refused and 0.41 gives about 1549.6. The
    // 1300 rows type ten times the number for the same length: there unit 1 is entered in
    // millimetres, with one decimal.
    struct Case {
        const char* generation;
        const char* typed;
        bool refused;
        double width;  // preview pixels when taken
    } cases[] = {
        {"1200", "0.40", false, kMin}, {"1200", "0.39", true, 0}, {"1200", "0.41", false, 0.41 * R / 2.54},
        {"1300", "4.0", false, kMin},  {"1300", "3.9", true, 0},  {"1300", "4.1", false, 0.41 * R / 2.54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.generation) + " " + c.typed);
        Sizes s(c.generation);
        s.m.getTemplateCrop()->setUnit(1);
        auto crop = s.addCrop({100, 100, 4 * R, 3 * R}, true, true);
        // A saved favourite 4 in force, which the refresh after a refusal shows again.
        cf::Dictionary saved;
        saved.set("Index", 4);
        saved.set("Name", "saved 4");
        saved.set("ImageSource", 9);
        saved.set("ColorMode", 3);
        ASSERT_TRUE(cf::writePlistFile((s.folder / "Favorite.xml").string(),
                                       cf::Value(cf::Array::fromValues({cf::Value(saved)}))));
        const bool preview = s.m.mHasPreview;
        // The preview flag is on just while the favourites menu is filled and is then put back, so
        // the width is entered under the fixture's own preview state.
        s.m.mHasPreview = true;
        s.m.setMenuItem_FavoritePopupBT();
        s.m.mHasPreview = preview;
        s.m.setValueOfSelectedCrop(0);
        // A taken entry sets the favourite back to 0, because the settings no longer match it; a
        // refused one has to leave the 4 standing.
        s.m.mFavorite = 4;
        s.type(s.field(Field::InputWidth), c.typed);
        EXPECT_EQ(s.messages("message:1110"), c.refused ? 1 : 0);
        EXPECT_EQ(s.asked.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 4 * R);
            EXPECT_EQ(s.m.mFavorite, 4);
        } else {
            EXPECT_NEAR(crop->getInputWidth_Pixel96(), c.width, 1e-6);
            EXPECT_EQ(s.m.mFavorite, 0);
            // At 300 dpi the least side is 48 pixels.
            if (c.width == kMin) {
                EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96() * 300 / R, 48);
            }
        }
    }
}

TEST(adv_sizes, AValueEqualToTheShownOneOnceRoundedDownChangesNothing) {
    Sizes s;
    // 4.005 inches show as 4.00, and the typed 4.009 also rounds down to 4.00, so nothing counts
    // as changed. The crop keeps its exact 4.005; writing back the shown 4.00 would make it shrink
    // a little each time a field is left.
    auto crop = s.addCrop({100, 100, 4.005 * R, 3 * R}, true, true);
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(s.field(Field::InputWidth)->stringValue(), "4.00");
    s.m.mFavorite = 3;
    recordedCalls(s.m).clear();
    s.type(s.field(Field::InputWidth), "4.009");
    EXPECT_EQ(s.asked.size(), 0u);
    EXPECT_EQ(s.m.mFavorite, 3);
    EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 4.005 * R);
    EXPECT_TRUE(s.m.checkAndEnterTextField()) << "nothing pending";
}

TEST(adv_sizes, AnInputHeightKeepsTheTopEdgeAndAFixedRatioCarriesTheWidth) {
    Sizes s;
    // y counts from the bottom, so keeping the top edge means moving y. The top is at 2000 + 19200
    // = 21200; with the height cut to 9600, y has to become 11600. The ratio 2:1 makes the width 2
    // inches, and 200 % makes the output 4 inches wide.
    auto crop = s.addCrop({1000, 2000, 4 * R, 2 * R}, true, true);
    crop->setFixesRatio(true);
    crop->setRatio(2, 1);
    crop->setMagnification(200);
    s.m.setValueOfSelectedCrop(0);
    s.type(s.field(Field::InputHeight), "1.00");
    EXPECT_DOUBLE_EQ(crop->getInputHeight_Pixel96(), R);
    EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 2 * R);
    EXPECT_DOUBLE_EQ(crop->getInputY_Pixel96() + crop->getInputHeight_Pixel96(), 2000 + 2 * R) << "the top stays";
    EXPECT_DOUBLE_EQ(crop->getOutputWidth_Pixel96(), 4 * R);
    // A ratio with a side of 0 is no ratio: it is switched off and the width stays.
    crop->setRatio(0, 5);
    s.type(s.field(Field::InputHeight), "1.50");
    EXPECT_FALSE(crop->isFixesRatio());
    EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 2 * R);
    EXPECT_DOUBLE_EQ(crop->getInputHeight_Pixel96(), 1.5 * R);
}

TEST(adv_sizes, AnInputSizeWithoutCropsMakesOneFromTheTemplate) {
    Sizes s;
    ASSERT_TRUE(s.m.getCropList().empty());
    // The new crop takes the typed width and, from the template, the height of the whole platen.
    // It also gets selection and focus, so the next entry would go to it and not make a second
    // crop.
    s.type(s.field(Field::InputWidth), "4.00");
    ASSERT_EQ(s.m.getCropList().size(), 1u);
    const auto& crop = s.m.getCropList().front();
    EXPECT_TRUE(crop->isSelected());
    EXPECT_TRUE(crop->isFocus());
    EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 4 * R);
    EXPECT_DOUBLE_EQ(crop->getInputHeight_Pixel96(), 11.7 * R);
}

TEST(adv_sizes, WithCropsButNoFocusAnInputSizeIsCheckedAgainstAndChangesTheTemplate) {
    Sizes s;
    // Selected but without focus. Since a crop exists none is made, and since none has the focus
    // the 5 inches go to the template, while the crop keeps its 2.
    auto crop = s.addCrop({0, 0, 2 * R, 2 * R}, true, false);
    s.m.setValueOfSelectedCrop(0);
    s.type(s.field(Field::InputWidth), "5.00");
    EXPECT_DOUBLE_EQ(s.m.getTemplateCrop()->getInputWidth_Pixel96(), 5 * R);
    EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 2 * R);
    EXPECT_EQ(s.m.getCropList().size(), 1u);
}

// ---- resolution

TEST(adv_sizes, ResolutionLimitsByModeAndTheirInsertions) {
    // Multi-crop or the feeder lowers the maximum from 19200 to 600; the minimum is 25, and the
    // bounds themselves are taken. The message names the maximum of the mode even when the number
    // was too small: 24 is answered with 19200. A refused number leaves the crop at 300.
    struct Case {
        bool multiCrop, feeder;
        const char* typed;
        const char* message;  // "" when taken
        std::int32_t result;
    } cases[] = {
        {true, false, "601", "message:1115:600", 300},
        {false, true, "601", "message:1115:600", 300},
        {false, false, "19201", "message:1115:19200", 300},
        {true, false, "19201", "message:1115:600", 300},
        {false, false, "24", "message:1115:19200", 300},
        {false, false, "25", "", 25},
        {true, false, "600", "", 600},
        {false, false, "19200", "", 19200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.multiCrop ? " multi-crop" : "") + (c.feeder ? " feeder" : ""));
        Sizes s;
        auto crop = s.addCrop({0, 0, R, R}, true, true);
        // The flag is set on the crop and on the mode, so both agree on multi-crop.
        crop->setMultiCrop(c.multiCrop);
        s.m.mMultiCrop = c.multiCrop;
        if (c.feeder) s.m.mScanMode = uim::modes::kScanADF;
        s.m.setValueOfSelectedCrop(0);
        recordedCalls(s.m).clear();
        NumberFieldC1400* f = s.field(Field::Resolution);
        f->setStringValue("");
        s.click(f);
        s.driver.type(c.typed);
        s.driver.runUntilIdle();
        EXPECT_EQ(f->isEnabled(), true);
        s.driver.key("\r", 36);
        s.driver.runUntilIdle();
        if (*c.message) {
            EXPECT_EQ(s.messages(c.message), 1);
            ASSERT_EQ(s.asked.size(), 1u);
            // "message:1115:" is 13 characters long, so substr(13) leaves the limit, which must
            // also appear in the text the user sees.
            EXPECT_NE(s.asked[0].find(std::string(c.message).substr(13)), std::string::npos) << s.asked[0];
        } else {
            EXPECT_TRUE(s.asked.empty());
        }
        EXPECT_EQ(crop->getResolution(), c.result);
    }
}

// The live check knows one range for all modes. 601 passes here with multi-crop on, though the
// test above shows Return refusing it, so passing this check does not mean that the value will be
// entered.
TEST(adv_sizes, WhileTypingTheResolutionIsValidFrom25To19200WhateverTheMode) {
    Sizes s;
    s.m.mMultiCrop = true;
    auto& box = *s.m.mResComboBox;
    for (auto [text, valid] : {std::pair{"601", true}, {"19200", true}, {"19201", false}, {"24", false}}) {
        box.getNumberTxtF()->setStringValue(text);
        s.m.controlTextDidChange_Resolution();
        EXPECT_EQ(box.getNumberTxtF()->textShouldEndEditing(nullptr), valid) << text;
    }
}

TEST(adv_sizes, ThirteenHundredDpiInPlatenThumbnailsWithAPreviewBecomes2400) {
    Sizes s;
    s.m.mScanMode = uim::modes::kScanPlatenThumbnail;
    s.m.mHasPreview = true;
    // There are no crops, so the template takes the value. resolusionEntered answers whether there
    // was something to enter: true for 1300, which is raised to 2400, and false when the field
    // holds what is already in force.
    s.m.mResComboBox->setIntValue(1300);
    EXPECT_TRUE(s.m.resolusionEntered());
    EXPECT_EQ(s.m.getTemplateCrop()->getResolution(), 2400);
    // The same value again is nothing to enter.
    s.m.mResComboBox->setIntValue(2400);
    EXPECT_FALSE(s.m.resolusionEntered());
}

TEST(adv_sizes, APixelOutputSizeKeepsItsPixelCountThroughAResolutionChange) {
    Sizes s;
    s.addEntry(entry(7, 1, 2, 640, 480));
    auto crop = s.addCrop({0, 0, 4 * R, 3 * R}, true, true);
    s.m.updateCropByOutputSize(7, *crop, true);
    ASSERT_EQ(crop->getOutputSize(), 7);
    EXPECT_EQ(crop->getResolution(), 150) << "a display size";
    // The number of output pixels is the width in inches times the resolution. Going from 150 to
    // 600 dpi must therefore cut the output length to a quarter: 640 pixels are 4.27 inches at 150
    // dpi and 1.07 inches at 600.
    const auto pixels = [&] { return crop->getOutputWidth_Pixel96() * crop->getResolution() / R; };
    const double before = pixels();
    s.m.updateCropByResolusion(600, *crop);
    EXPECT_NEAR(pixels(), before, 1e-6);
}

// ---- magnification

TEST(adv_sizes, TheMagnificationLimits) {
    Sizes s;
    // The maximum is 19200 * 100 / resolution, rounded down, so that resolution times
    // magnification never goes beyond 19200 dpi: 1920000 / 600 = 3200, and 1920000 / 7681 = 249.97
    // gives 249.
    EXPECT_EQ(s.m.getMaxMagnification(19200), 100);
    EXPECT_EQ(s.m.getMaxMagnification(600), 3200);
    EXPECT_EQ(s.m.getMaxMagnification(7681), 249);
    auto crop = s.addCrop({0, 0, R, R}, true, true);
    crop->setResolution(600);
    s.m.setValueOfSelectedCrop(0);
    // The stepper's maximum follows the crop's resolution at a refresh, so it has to be read after
    // setValueOfSelectedCrop.
    EXPECT_EQ(s.m.mMagnification->getStepper()->stepperCell()->maxValue(), 3200);
    s.type(s.field(Field::Magnification), "24");
    EXPECT_EQ(s.messages("message:1115:3200"), 1);
    EXPECT_EQ(crop->getMagnification(), 100);
    s.type(s.field(Field::Magnification), "3201");
    EXPECT_EQ(s.messages("message:1115:3200"), 2);
    s.type(s.field(Field::Magnification), "3200");
    EXPECT_EQ(crop->getMagnification(), 3200);
    EXPECT_DOUBLE_EQ(crop->getOutputWidth_Pixel96(), 32 * R);
}

TEST(adv_sizes, AboveSomeCropsMaximumLaterGenerationsGiveThemTheirOwnAndTheStepperNeverClamps) {
    for (const char* generation : {"1600", "1700"}) {
        SCOPED_TRACE(generation);
        Sizes s(generation);
        auto low = s.addCrop({0, 0, R, R}, true, false);
        // The two crops have different maxima: 1920000 / 9600 = 200 % for this one and 6400 % for
        // the one at 300 dpi. The typed 400 thus fits the crop with the focus but not this one.
        low->setResolution(9600);  // at most 200 %
        auto current = s.addCrop({0, 0, R, R}, true, true);
        current->setResolution(300);
        s.m.setValueOfSelectedCrop(0);
        s.type(s.field(Field::Magnification), "400");
        EXPECT_TRUE(s.asked.empty());
        EXPECT_EQ(current->getMagnification(), 400);
        // The generations part here: 1700 gives the crop its own maximum, 200, while 1600 leaves
        // it at the 100 it had. No message is shown in either.
        EXPECT_EQ(low->getMagnification(), std::string(generation) == "1700" ? 200 : 100);
        // The stepper: the crop whose check fails keeps its value.
        low->setMagnification(100);
        s.m.mMagnification->setIntValue(450);
        s.m.magnificationChangeByStepper(ns::Notification{"AdvMagnificationStepperPost", nullptr, {}});
        EXPECT_EQ(current->getMagnification(), 450);
        EXPECT_EQ(low->getMagnification(), 100);
    }
}

// ---- output width and height

TEST(adv_sizes, AnOutputWidthBecomesAWholePercentOfTheInput) {
    Sizes s;
    auto crop = s.addCrop({0, 0, 1000, 800}, true, true);
    // At 9600 dpi one output pixel is one preview pixel, so the numbers typed can be compared with
    // the crop's directly.
    crop->setResolution(static_cast<std::int32_t>(R));  // pixels are preview pixels
    crop->setUnit(2);
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(s.field(Field::OutputWidth)->stringValue(), "1000");
    // 1234 of 1000 is 123.4 %, cut to 123. The output is worked out again from the percentage, so
    // the width becomes 1230 and not the typed 1234, and the height 800 * 1.23 = 984.
    s.type(s.field(Field::OutputWidth), "1234");
    EXPECT_EQ(crop->getMagnification(), 123);
    EXPECT_DOUBLE_EQ(crop->getOutputWidth_Pixel96(), 1230);
    EXPECT_DOUBLE_EQ(crop->getOutputHeight_Pixel96(), 984);
    // Below 25 % is refused.
    s.type(s.field(Field::OutputWidth), "240");
    EXPECT_EQ(s.messages("message:1110"), 1);
    EXPECT_EQ(crop->getMagnification(), 123);
}

// ---- output sizes

TEST(adv_sizes, EntryZeroWithoutCropsDoesNothingAnotherMakesOneCrop) {
    // The constructor's refresh is the one recorded so far. If choosing entry 0 without crops
    // asked for a refresh, the count would be 2.
    Sizes s;
    s.addEntry(entry(5, 0, 0, 4, 6));
    s.choose(*s.m.mOutSizePopup, 0);
    EXPECT_TRUE(s.m.getCropList().empty());
    EXPECT_EQ(countCalls(recordedCalls(s.m), "setValueOfSelectedCrop:0"), 1) << "only the fixture's refresh";
    s.choose(*s.m.mOutSizePopup, 5);
    ASSERT_EQ(s.m.getCropList().size(), 1u);
    const auto& crop = s.m.getCropList().front();
    EXPECT_EQ(crop->getOutputSize(), 5);
    EXPECT_DOUBLE_EQ(crop->getOutputWidth_Pixel96(), 4 * R);
    EXPECT_DOUBLE_EQ(crop->getOutputHeight_Pixel96(), 6 * R);
    EXPECT_TRUE(crop->isFixesRatio());
    // The fields of a fixed crop: input empty and disabled, output shown and disabled.
    EXPECT_EQ(s.field(Field::InputWidth)->stringValue(), "");
    EXPECT_FALSE(s.field(Field::InputWidth)->isEnabled());
    EXPECT_EQ(s.field(Field::OutputWidth)->stringValue(), "4.00");
    EXPECT_FALSE(s.field(Field::OutputWidth)->isEnabled());
    EXPECT_TRUE(s.m.mDirectionBtn->getIconBT()->isEnabled());
}

TEST(adv_sizes, AnOutputSizeThatDoesNotFitIsRefusedWith1465) {
    Sizes s;
    s.addEntry(entry(5, 0, 0, 40, 60));     // larger than the platen, but it is fitted
    s.addEntry(entry(6, 0, 0, 100, 0.01));  // fitted it is thinner than the least side
    auto crop = s.addCrop({0, 0, R, R}, true, true);
    // The shape is what fails, not the size. Even across the full 8.5 inches, 100 x 0.01 would be
    // 0.00085 inch high, far below the 0.16 inch of the least side. The crop stays flexible, while
    // 40 x 60 can be scaled down and is taken.
    s.choose(*s.m.mOutSizePopup, 6);
    EXPECT_EQ(s.messages("message:1465"), 1);
    EXPECT_EQ(crop->getOutputSize(), 0);
    s.choose(*s.m.mOutSizePopup, 5);
    EXPECT_EQ(crop->getOutputSize(), 5);
    EXPECT_LE(crop->getInputHeight_Pixel96(), 11.7 * R + 1e-6);
}

TEST(adv_sizes, ThePaperSizeInForceDoesNothingAndCancelOf1002KeepsEverything) {
    Sizes s;
    for (int p : {0, 3, 10})
        s.m.mPaperSizePopup->addPopupItemWithTitle_number_isADF("paper " + std::to_string(p), p, false);
    s.m.mPaperSizePopup->setPlatenMenu();
    // The source's setting and the template must hold the same paper, so that 10 counts as the one
    // in force and choosing it is no change.
    s.m.mImgSrcSetting[0].paperSize = 10;
    s.m.getTemplateCrop()->setPaperSize(10);
    s.m.mHasPreview = true;
    auto crop = s.addCrop({0, 0, R, R}, true, true);
    s.m.setValueOfSelectedCrop(0);
    recordedCalls(s.m).clear();
    s.choose(*s.m.mPaperSizePopup, 10);
    EXPECT_EQ(countCalls(recordedCalls(s.m), "paperSizeChange"), 1);
    EXPECT_EQ(countCalls(recordedCalls(s.m), "setValueOfSelectedCrop:0"), 0) << "not even a refresh";
    // The pop-up already shows 3 when message 1002 asks. After Cancel the handler has to refresh,
    // or the pop-up would go on showing a paper that is not in force.
    s.answerOk = false;
    s.choose(*s.m.mPaperSizePopup, 3);
    EXPECT_EQ(s.messages("message:1002"), 1);
    EXPECT_TRUE(s.m.mHasPreview);
    EXPECT_EQ(s.m.getCropList().size(), 1u);
    EXPECT_EQ(s.m.mImgSrcSetting[0].paperSize, 10);
    EXPECT_EQ(s.m.mPaperSizePopup->getRepresentedNumber(), 10) << "the refresh shows the paper in force";
    s.answerOk = true;
    // With OK the preview and the crops are dropped, and the template starts afresh with the new
    // paper, at 100 % and without a fixed ratio.
    s.choose(*s.m.mPaperSizePopup, 3);
    EXPECT_FALSE(s.m.mHasPreview);
    EXPECT_TRUE(s.m.getCropList().empty());
    EXPECT_EQ(s.m.mImgSrcSetting[0].paperSize, 3);
    EXPECT_EQ(s.m.getTemplateCrop()->getPaperSize(), 3);
    EXPECT_FALSE(s.m.getTemplateCrop()->isFixesRatio());
    EXPECT_EQ(s.m.getTemplateCrop()->getMagnification(), 100);
}

TEST(adv_sizes, TheDataSizeTextAndItsColour) {
    Sizes s;
    auto crop = s.addCrop({0, 0, R, R}, true, true);
    crop->setColorMode(3);
    // 300 dpi, 3 bytes a pixel: a side of s pixels is s * s * 3 bytes.
    const auto shown = [&] { return s.m.mDataSizeTextF->getTxtF()->stringValue(); };
    // 1000 x 1000 pixels of 3 bytes are 3000000 bytes, and divided by 1048576 that is 2.86 MB. For
    // 6000 pixels a side it is 108000000 / 1048576 = 102.997, shown as 102.99: the text is rounded
    // down, as ordinary rounding would give 103.00.
    crop->setOutputSize_Pixel96({R * 1000 / 300, R * 1000 / 300});
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(shown(), "2.86 MB");
    EXPECT_EQ(s.m.mDataSizeTextF->getTxtF()->textColor(), ui::Color::blackColor());
    crop->setOutputSize_Pixel96({R * 6000 / 300, R * 6000 / 300});
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(shown(), "102.99 MB");
    EXPECT_EQ(s.m.mDataSizeTextF->getTxtF()->textColor(), ui::Color::redColor());
    s.m.mMultiCrop = true;
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(shown(), "");
}

TEST(adv_sizes, TheDirectionTurnsOnlySelectedFixedCropsScaledDownToFit) {
    Sizes s;
    s.addEntry(entry(5, 0, 0, 4, 6));
    auto fixed = s.addCrop({0, 0, 8 * R, 4 * R}, true, true);
    s.m.updateCropByOutputSize(5, *fixed, true);
    fixed->setInputRect_Pixel96({0, 0, 8 * R, 2 * R});  // wider than the platen once turned? no: taller
    // Set after the entry was applied, since applying it changes the frame. Turned, this frame is
    // 11 inches wide and has to be scaled by 8.5 / 11.
    fixed->setInputRect_Pixel96({0, 0, 2 * R, 11 * R});
    auto flexible = s.addCrop({0, 0, 2 * R, 3 * R}, true, false);
    auto unselected = s.addCrop({0, 0, 2 * R, 3 * R}, false, false);
    s.m.updateCropByOutputSize(5, *unselected, true);
    // Deselected again after the entry was applied, so that it is certain to go into the turn
    // unselected. It has the fixed size but not the selection; the flexible crop has the selection
    // but no fixed size. Each lacks one condition, and neither may turn.
    unselected->setSelect(false);
    const SRectDouble before = unselected->getInputRect_Pixel96();
    s.m.directionChange(ns::Notification{"AdvDirectionChangePost", nullptr, {}});
    // 11 x 2 inches does not fit 8.5 inches: scaled down to 8.5 x 1.545.
    EXPECT_NEAR(fixed->getInputWidth_Pixel96(), 8.5 * R, 1e-6);
    EXPECT_NEAR(fixed->getInputHeight_Pixel96(), 8.5 * R * 2 / 11, 1e-6);
    // The frame grows from 2 to 8.5 inches in width, so it has to be moved as well as turned, or
    // it would stick out of the platen.
    EXPECT_GE(fixed->getInputX_Pixel96(), 0);
    EXPECT_DOUBLE_EQ(flexible->getInputWidth_Pixel96(), 2 * R);
    EXPECT_EQ(unselected->getInputRect_Pixel96().width, before.width);
    EXPECT_EQ(unselected->getInputRect_Pixel96().height, before.height);
}

// The dialog's run: delete or edit, then Save; the crops that used the entries follow.
TEST(adv_sizes, DeletingAnEntryFreesEveryCropThatUsedItAndEditingReappliesItToTheSelected) {
    Sizes s("1300");
    const std::string file = s.folder.string() + "/OutputSize.xml";
    // The entries go through the settings file here, not through addEntry. The file must be
    // written before createOutputSizeObjects builds the lists from it, and the pop-up refilled
    // after that.
    ZEZ1800_OutputSize a(5, 0, "A", 0), b(6, 0, "B", 0);
    a.setSize(0, 4, 6);
    b.setSize(0, 3, 5);
    ASSERT_TRUE(cf::writePlistFile(
        file, cf::Value(cf::Array::fromValues({cf::Value(a.getDictionary()), cf::Value(b.getDictionary())}))));
    s.m.createOutputSizeObjects();
    s.refillOutputSizePopup();
    auto selected = s.addCrop({0, 0, 2 * R, 2 * R}, true, true);
    auto other = s.addCrop({0, 0, 2 * R, 2 * R}, true, false);
    s.m.updateCropByOutputSize(5, *selected, true);
    s.m.updateCropByOutputSize(5, *other, true);
    // Deselected so that the test covers both kinds: a deleted entry must be let go by unselected
    // crops too, or they would keep an index that no longer exists.
    other->setSelect(false);
    ASSERT_EQ(selected->getOutputSize(), 5);
    // Cancel changes nothing.
    s.dialogScript = [](ZEZ1800_OutputSizeDialog& d) { d.cancelButton()->pushBTAction(); };
    s.choose(*s.m.mOutSizePopup, -1);
    EXPECT_EQ(selected->getOutputSize(), 5);
    EXPECT_EQ(other->getOutputSize(), 5);
    // Delete the first print entry (A) and save.
    s.dialogScript = [](ZEZ1800_OutputSizeDialog& d) {
        // Row 0 is A, index 5, as the list keeps the order of the file. The selection handler is
        // called before Delete, which acts on the selected row, and Save then makes the deletion
        // count for the crops.
        d.printListView()->selectRow(0, false);
        d.OutPrintListSelect();
        d.deleteButton()->pushBTAction();
        d.saveButton()->pushBTAction();
    };
    s.choose(*s.m.mOutSizePopup, -1);
    EXPECT_EQ(selected->getOutputSize(), 0);
    EXPECT_EQ(other->getOutputSize(), 0) << "selected or not";
    EXPECT_FALSE(s.m.mOutSizePopup->isExistAtRepresentedNumber(5));
}

TEST(adv_sizes, EditingAnEntryReappliesItToTheSelectedCropsAndFreesTheOthers) {
    Sizes s("1300");
    const std::string file = s.folder.string() + "/OutputSize.xml";
    ZEZ1800_OutputSize b(6, 0, "B", 0);
    b.setSize(0, 3, 5);
    ASSERT_TRUE(cf::writePlistFile(file, cf::Value(cf::Array::fromValues({cf::Value(b.getDictionary())}))));
    s.m.createOutputSizeObjects();
    s.refillOutputSizePopup();
    auto selected = s.addCrop({0, 0, 2 * R, 2 * R}, true, true);
    auto other = s.addCrop({0, 0, 2 * R, 2 * R}, true, false);
    s.m.updateCropByOutputSize(6, *selected, true);
    s.m.updateCropByOutputSize(6, *other, true);
    other->setSelect(false);
    // The same name again with another size: the overwrite is confirmed (OK), then Save.
    s.dialogScript = [](ZEZ1800_OutputSizeDialog& d) {
        // The name of an existing entry makes Add an overwrite. The question that follows is
        // answered by the fixture with OK, since answerOk is still true.
        d.nameField()->setStringValue("B");
        d.controlTextDidChange(d.nameField()->getTextF().get());
        for (auto* f : {static_cast<ZEZ1800_UI_NumberTextField*>(d.widthField()),
                        static_cast<ZEZ1800_UI_NumberTextField*>(d.heightField())}) {
            // The text is set from code, so the script itself calls the change and the
            // end-of-editing handlers for each field before the dialog's own WidthChange and
            // HeightChange.
            f->setStringValue(f == d.widthField() ? "2" : "4");
            d.controlTextDidChange(f->getNumberTxtF().get());
            d.controlTextDidEndEditing(f->getNumberTxtF().get(), 0);
        }
        d.WidthChange();
        d.HeightChange();
        d.addButton()->pushBTAction();
        d.saveButton()->pushBTAction();
    };
    s.choose(*s.m.mOutSizePopup, -1);
    ASSERT_TRUE(s.dialog);
    // The overwritten entry keeps its index 6, so the number alone would not show the edit; the
    // output size, now 2 x 4 instead of 3 x 5 inches, does.
    EXPECT_EQ(selected->getOutputSize(), 6);
    EXPECT_NEAR(selected->getOutputWidth_Pixel96(), 2 * R, 1e-6) << "the new size";
    EXPECT_NEAR(selected->getOutputHeight_Pixel96(), 4 * R, 1e-6);
    EXPECT_EQ(other->getOutputSize(), 0) << "an unselected crop becomes flexible";
}

TEST(adv_sizes, SeveralSelectedCropsDisableTheSizeFieldsAndTheFixRatio) {
    Sizes s;
    // This crop is 1 inch wide and the one with the focus is 2, so the 2.00 expected below shows
    // that the fields follow the focus and not the first selected crop.
    s.addCrop({0, 0, R, R}, true, false);
    s.addCrop({0, 0, 2 * R, R}, true, true);
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(s.field(Field::InputWidth)->stringValue(), "2.00");
    EXPECT_FALSE(s.field(Field::InputWidth)->isEnabled());
    EXPECT_FALSE(s.field(Field::OutputWidth)->isEnabled());
    EXPECT_FALSE(s.m.mFixRatioBtn->getIconOnOffBT()->isEnabled());
    EXPECT_TRUE(s.field(Field::Magnification)->isEnabled());
    // In multi-crop mode the fields are empty, the magnification shows 100.
    s.m.mMultiCrop = true;
    s.m.setValueOfSelectedCrop(0);
    EXPECT_EQ(s.field(Field::InputWidth)->stringValue(), "");
    EXPECT_EQ(s.field(Field::Magnification)->stringValue(), "100");
    EXPECT_FALSE(s.field(Field::Magnification)->isEnabled());
    EXPECT_FALSE(s.m.mOutSizePopup->isEnabled());
}

TEST(adv_sizes, AfterAPlatenThumbnailPreviewFixedCropsTakeTheirSizeAgainAndTheResolutionIsRaised) {
    Sizes s("1700");
    s.addEntry(entry(5, 0, 0, 1, 1));
    auto fixed = s.addCrop({0, 0, 2 * R, 2 * R}, true, true);
    s.m.updateCropByOutputSize(5, *fixed, true);
    auto flexible = s.addCrop({0, 0, 2 * R, 2 * R}, true, false);
    // 1300 dpi is raised to 2400 here just as when it is typed in this scan mode. Unit 2 is set
    // beforehand so that a change of unit left behind by the work would show.
    flexible->setResolution(1300);
    flexible->setUnit(2);
    s.m.mScanMode = uim::modes::kScanPlatenThumbnail;
    s.m.mCreateFilmCrop = true;
    s.m.setThumbnailRectFromCropCorRect();
    EXPECT_EQ(fixed->getOutputSize(), 5);
    EXPECT_EQ(flexible->getResolution(), 2400);
    EXPECT_EQ(flexible->getUnit(), 2) << "the unit is set back";
}

// ---- fixed and flexible

TEST(adv_sizes, AFixedSizeIsEnlargedToTheLeastSideOrFittedIntoTheView) {
    Sizes s;
    // Without a frame (0 x 0) the entry's own size counts, in the whole view.
    auto crop = s.addCrop({0, 0, 0, 0}, true, true);
    // 0.05 inch is below the least side of 0.16, so both sides are multiplied by 3.2, giving 0.32
    // x 0.16. The entry is a temporary that ends with this statement, so it is there for the call
    // alone.
    s.m.changeToFixedSize(*entry(1, 0, 0, 0.1, 0.05), *crop);
    EXPECT_NEAR(crop->getInputHeight_Pixel96(), kMin, 1e-6);
    EXPECT_NEAR(crop->getInputWidth_Pixel96(), 2 * kMin, 1e-6) << "its ratio kept";
    // The call before gave the crop a frame. It is emptied again so that the next entry is
    // measured against the whole view: 17 x 11.7 is halved to 8.5 x 5.85, and 200 % brings the
    // output back to the entry's size.
    crop->setInputRect_Pixel96({0, 0, 0, 0});
    s.m.changeToFixedSize(*entry(2, 0, 0, 17, 11.7), *crop);
    EXPECT_NEAR(crop->getInputWidth_Pixel96(), 8.5 * R, 1e-6);
    EXPECT_NEAR(crop->getInputHeight_Pixel96(), 5.85 * R, 1e-6);
    EXPECT_EQ(crop->getMagnification(), 200);
    // With a frame the entry's aspect is fitted into it.
    crop->setInputRect_Pixel96({R, 2 * R, 4 * R, 5 * R});
    s.m.changeToFixedSize(*entry(3, 0, 0, 1, 2), *crop);
    EXPECT_NEAR(crop->getInputWidth_Pixel96(), 2.5 * R, 1e-6);
    EXPECT_NEAR(crop->getInputHeight_Pixel96(), 5 * R, 1e-6);
    EXPECT_NEAR(crop->getInputX_Pixel96(), R, 1e-6) << "the lowest x stays";
    EXPECT_EQ(crop->getMagnification(), 40);
}

TEST(adv_sizes, TheDestinationChoosesTheResolutionAndTheUnitFollowsTheEntry) {
    Sizes s;
    s.addEntry(entry(1, 0, 0, 4, 6));
    s.addEntry(entry(2, 0, 1, 10, 15));
    s.addEntry(entry(3, 1, 2, 640, 480));
    s.addEntry(entry(4, 1, 2, 800, 600));
    s.m.mUserLocaleUnits.unit = 1;
    auto crop = s.addCrop({0, 0, 4 * R, 4 * R}, true, true);
    s.m.changeToFixedSize(*s.m.getOutputSizeObject(1), *crop);
    EXPECT_EQ(crop->getResolution(), 300);
    EXPECT_EQ(crop->getUnit(), 0) << "an inch entry sets inches";
    // 450 is not the default of any destination or mode here, so finding it afterwards proves that
    // it was kept and not set anew.
    crop->setResolution(450);
    s.m.changeToFixedSize(*s.m.getOutputSizeObject(2), *crop);
    EXPECT_EQ(crop->getResolution(), 450) << "the same destination keeps it";
    EXPECT_EQ(crop->getUnit(), 1) << "a centimetre entry keeps the locale's unit";
    s.m.changeToFixedSize(*s.m.getOutputSizeObject(3), *crop);
    EXPECT_EQ(crop->getResolution(), 150) << "display";
    EXPECT_EQ(crop->getUnit(), 2);
    // Back to flexible, the crop takes the mode's resolution, 300 or 1200 for film, the locale's
    // unit and 100 %; nothing of the display entry's 150 dpi and pixels remains.
    s.m.changeToFlexible(*crop, false);
    EXPECT_EQ(crop->getResolution(), 300);
    EXPECT_EQ(crop->getUnit(), 1);
    EXPECT_EQ(crop->getMagnification(), 100);
    s.m.mScanMode = uim::modes::kScanFilm;
    s.m.changeToFlexible(*crop, false);
    EXPECT_EQ(crop->getResolution(), 1200) << "film";
    // In film mode too the display entry gives 150. Coming from flexible there is no earlier
    // destination to compare with, so the resolution is always chosen by the new one.
    s.m.changeToFixedSize(*s.m.getOutputSizeObject(4), *crop);
    EXPECT_EQ(crop->getResolution(), 150) << "from flexible by the new destination";
}

// With y counted from the bottom, x is 0 or 8.5 - 2 = 6.5 and y is 0 or 11.7 - 3 = 8.7. Rotations
// 0 to 3 put the frame at the top left, bottom left, bottom right and top right of the view. The
// mirror swaps left and right and leaves y alone.
TEST(adv_sizes, TheAnchoredCornerFollowsRotationAndMirror) {
    // Without a frame the box is the whole view (8.5 x 11.7 inches); the new frame is 2 x 3 inches.
    struct Case {
        std::int32_t rotation;
        bool mirror;
        double x, y;  // inches
    } cases[] = {{0, false, 0, 8.7}, {0, true, 6.5, 8.7}, {1, false, 0, 0},     {1, true, 6.5, 0},
                 {2, false, 6.5, 0}, {2, true, 0, 0},     {3, false, 6.5, 8.7}, {3, true, 0, 8.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + (c.mirror ? " mirrored" : ""));
        Sizes s;
        auto crop = s.addCrop({0, 0, 0, 0}, true, true);
        crop->setRotation(c.rotation);
        crop->setMirror(c.mirror);
        // A turned crop takes the entry turned.
        const bool turned = c.rotation == 1 || c.rotation == 3;
        // For rotations 1 and 3 the entry is 3 x 2, so that the input frame is 2 x 3 inches in all
        // eight cases and one pair of sizes serves them all.
        s.m.changeToFixedSize(*entry(1, 0, 0, turned ? 3 : 2, turned ? 2 : 3), *crop);
        EXPECT_NEAR(crop->getInputWidth_Pixel96(), 2 * R, 1e-6);
        EXPECT_NEAR(crop->getInputHeight_Pixel96(), 3 * R, 1e-6);
        EXPECT_NEAR(crop->getInputX_Pixel96(), c.x * R, 1e-6);
        EXPECT_NEAR(crop->getInputY_Pixel96(), c.y * R, 1e-6);
    }
}

TEST(adv_sizes, InThumbnailModeTheFixedFrameIsCentredAndFlexibleTakesTheWholeThumbnail) {
    Sizes s;
    s.m.mScanMode = uim::modes::kScanFilmThumbnail;
    auto crop = s.addCrop({0, 0, 2 * R, 2 * R}, true, true);
    // The thumbnail is 4 x 3 inches. The crop's own 2 x 2 frame is passed over: the shape 2:1
    // fills the thumbnail as 4 x 2, and centring leaves (3 - 2) / 2 = 0.5 inch below it.
    crop->setVisiblePreviewSize_Pixel96({4 * R, 3 * R});
    s.m.changeToFixedSize(*entry(1, 0, 0, 2, 1), *crop);
    // Generation 1500: fitted into the thumbnail, 4 x 2, centred.
    EXPECT_NEAR(crop->getInputWidth_Pixel96(), 4 * R, 1e-6);
    EXPECT_NEAR(crop->getInputHeight_Pixel96(), 2 * R, 1e-6);
    EXPECT_NEAR(crop->getInputX_Pixel96(), 0, 1e-6);
    EXPECT_NEAR(crop->getInputY_Pixel96(), 0.5 * R, 1e-6);
    s.m.changeToFlexible(*crop, true);
    EXPECT_FALSE(crop->hasCropView()) << "the outline goes";
    EXPECT_EQ(crop->getInputRect_Pixel96().width, 4 * R);
    EXPECT_EQ(crop->getInputRect_Pixel96().height, 3 * R);
    EXPECT_EQ(crop->getResolution(), 1200);
}

// ---- hostile values

TEST(adv_sizes, HostileCropsAndEntriesChangeNothingAndDivideByNothing) {
    Sizes s;
    s.addEntry(entry(8, 0, 0, 0, 10));
    // NaN compares false with every number, so a check such as width <= 0 lets it through. The
    // entry is here to make sure that it is caught as the width of 0 is.
    s.addEntry(entry(9, 0, 0, std::numeric_limits<double>::quiet_NaN(), 4));
    auto crop = s.addCrop({0, 0, 0, 0}, true, true);
    // Resolution, frame, ratio and output size are all divisors somewhere in the handlers. With
    // all of them 0, a missing check would show as an infinite number or NaN in the crop.
    crop->setResolution(0);
    crop->setFixesRatio(true);
    crop->setRatio(0, 5);
    crop->setOutputSize_Pixel96({0, 0});
    s.m.setValueOfSelectedCrop(0);
    const auto snapshot = [&] { return crop->getDictionary(); };
    const cf::Dictionary before = snapshot();
    // Every typed entry is refused (the checks of a crop without resolution answer NO).
    for (Field f : {Field::InputWidth, Field::InputHeight, Field::OutputWidth, Field::OutputHeight,
                    Field::Magnification, Field::Resolution}) {
        // The text is set and entered directly, because type needs an enabled field.
        // enterTypedValue answers true although each value is refused: true means that something
        // was pending and dealt with, not that it was accepted.
        s.field(f)->setStringValue("3");
        s.driver.advance(1.0);  // never a double click on the message's button
        EXPECT_TRUE(s.m.enterTypedValue(f));
        s.driver.runUntilIdle();
    }
    EXPECT_EQ(s.messages("message:1110"), 4);
    // 76800 is 1920000 / 25, the maximum magnification at the least resolution, so the crop's
    // resolution of 0 is not divided by.
    EXPECT_EQ(s.messages("message:1115:76800"), 1);
    EXPECT_EQ(s.messages("message:1115:19200"), 1);
    for (const char* handler : {"unitChange", "fixesRatioChange", "directionChange"}) {
        const ns::Notification n{handler, nullptr, {}};
        if (std::string(handler) == "unitChange") s.m.unitChange(n);
        if (std::string(handler) == "fixesRatioChange") s.m.fixesRatioChange(n);
        if (std::string(handler) == "directionChange") s.m.directionChange(n);
    }
    // unitChange may have given the crop the pop-up's unit. It is put back to 0 so that the
    // comparison below is about everything else in the crop.
    crop->setUnit(0);
    EXPECT_FALSE(s.m.checkMagnification(100, *crop));
    EXPECT_FALSE(s.m.checkOutputWidth(100, *crop));
    EXPECT_FALSE(s.m.checkInputWidth(R, *crop));
    s.m.updateCropByOutputWidthOrHeight(0, 100, *crop);
    s.m.updateCropByFixesRatio(true, *crop);
    EXPECT_EQ(snapshot(), before);
    // The pop-up, stepper and live-typing handlers over the same crop: whatever they take, no
    // number of the crop becomes endless or NaN.
    const auto handle = [&](const std::function<void()>& handler) {
        s.driver.advance(1.0);  // a message's OK is never taken for a double click
        handler();
        s.driver.runUntilIdle();
    };
    // Selecting in code does not stand for a user's choice, so the handler is called on the next
    // line.
    s.m.mResComboBox->selectAtRepresentedNumber(600);
    handle([&] { s.m.resolusionChangeByPopUp(ns::Notification{"AdvResolutionPopupPost", nullptr, {}}); });
    s.m.mMagnification->setIntValue(200);
    handle([&] { s.m.magnificationChangeByStepper(ns::Notification{"AdvMagnificationStepperPost", nullptr, {}}); });
    handle([&] { s.m.paperSizeChange(ns::Notification{"AdvPaperSizePopupPost", nullptr, {}}); });
    for (std::int32_t which = 0; which < 4; ++which) handle([&] { s.m.controlTextDidChange_SizeTextField(which); });
    handle([&] { s.m.controlTextDidChange_Resolution(); });
    handle([&] { s.m.controlTextDidChange_Magnification(); });
    // Walks dictionaries and arrays down to the real numbers; integers cannot be infinite or NaN.
    // It is a std::function captured by reference so that it can call itself, and the key grows on
    // the way down to name the value that failed.
    const std::function<void(const cf::Value&, const std::string&)> finite = [&](const cf::Value& v,
                                                                                 const std::string& key) {
        if (v.kind() == cf::Kind::Real) {
            EXPECT_TRUE(std::isfinite(v.realValue())) << key;
        } else if (v.kind() == cf::Kind::Dictionary) {
            for (const auto& [k, item] : v.dictionary()) finite(item, key + "." + k);
        } else if (v.kind() == cf::Kind::Array) {
            for (const cf::Value& item : v.array()) finite(item, key + "[]");
        }
    };
    finite(cf::Value(snapshot()), "crop");
    // The fixed path of a resolution change over a frame without width leaves the crop.
    s.addEntry(entry(5, 0, 0, 4, 6));
    // The index is set directly, without applying the entry, which would give the crop a frame. A
    // fixed crop with a frame of 0 x 0 is the case wanted here.
    crop->setOutputSize(5);
    const cf::Dictionary fixed = snapshot();
    s.m.updateCropByResolusion(600, *crop);
    EXPECT_EQ(snapshot(), fixed);
    crop->setOutputSize(0);
    // Entries 0 x 10 and NaN count as missing: the fit answers YES and the crop becomes flexible.
    auto other = s.addCrop({0, 0, R, R}, true, true);
    for (std::int32_t n : {8, 9}) {
        // True here means that there is nothing to refuse. The entry counts as missing, so no
        // message 1465 comes up and the choice falls back to flexible.
        EXPECT_TRUE(s.m.checkOutputSizeInPreview({.index = n, .visibleWidth = R, .visibleHeight = R}));
        s.choose(*s.m.mOutSizePopup, n);
        EXPECT_EQ(other->getOutputSize(), 0);
        EXPECT_TRUE(std::isfinite(other->getOutputWidth_Pixel96()));
    }
    EXPECT_EQ(s.messages("message:1465"), 0);
    // A platen resolution that is not positive counts as 9600 for the least side.
    s.m.setPlatenResolution(0);
    // 48 * 9600 / 300 = 1536 is the first width taken, and one preview pixel less is refused.
    EXPECT_FALSE(s.m.checkInputWidth(1535, *other));
    EXPECT_TRUE(s.m.checkInputWidth(1536, *other));
}

TEST(adv_sizes, TheFilmSizeRowTakesThePaperSizeRowsPlaceInFilmMode) {
    Sizes s;
    // The scan mode must be set before setValuePaperSizePopupBT, which picks the row to show by
    // the mode at the time of the call. The second half makes sure that the swap is undone when
    // the mode goes back to the platen.
    s.m.mScanMode = uim::modes::kScanFilm;
    s.m.setValuePaperSizePopupBT(21);
    EXPECT_TRUE(s.m.mPaperSizeView->isHidden());
    EXPECT_FALSE(s.m.mFilmSizeView->isHidden());
    s.m.mScanMode = uim::modes::kScanPlaten;
    s.m.setValuePaperSizePopupBT(10);
    EXPECT_FALSE(s.m.mPaperSizeView->isHidden());
    EXPECT_TRUE(s.m.mFilmSizeView->isHidden());
}

}  // namespace
