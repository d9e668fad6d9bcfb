// One control of each class in a form, drawn by the toolkit's rasteriser against goldens, enabled
// and disabled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"
#include "ui/controls/pop_up_buttons.h"

namespace {

using ui::Rect;

// A colour ramp drawn by the test, so that the veil of a disabled image view shows.
std::shared_ptr<ui::Image> ramp() {
    // The ramp has three bytes per pixel and no alpha, and is written straight into the
    // representation's own buffer before the image wraps it.
    auto rep = std::make_shared<ui::BitmapImageRep>(48, 32, 8, 3, false);
    std::uint8_t* p = rep->bitmapData();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Rows are stepped by bytesPerRow() and not by 48 * 3 = 144, since a bitmap row may
            // carry padding after its last pixel.
            std::uint8_t* px = p + y * rep->bytesPerRow() + x * 3;
            // The factors keep both ramps inside a byte: the last column gives 47 * 5 = 235 and
            // the last row 31 * 7 = 217, so no value wraps round.
            px[0] = static_cast<std::uint8_t>(x * 5);
            px[1] = static_cast<std::uint8_t>(y * 7);
            px[2] = 160;
        }
    }
    return ui::Image::withRep(rep);
}

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// The window with its controls, built and shown by the constructor. disable() changes it in place
// and nothing here reverses that, so a test must compare the enabled golden first.
struct Form {
    std::shared_ptr<ui::Window> window;
    // Plain pointers that own nothing: the constructor's shared pointers end with it, so these are
    // good only while the view tree keeps the controls alive.
    std::vector<ui::Control*> controls;
    std::shared_ptr<NoFocusImageViewC1400> image;
    std::shared_ptr<DisabledViewC1400> overlay;

    template <class C>
    std::shared_ptr<C> add(std::shared_ptr<C> c) {
        window->contentView()->addSubview(c);
        // Decided at compile time, since a class not derived from ui::Control has no conversion to
        // the list's pointer type. disable() does not switch such views off; they only get its
        // overlay.
        if constexpr (std::is_base_of_v<ui::Control, C>) controls.push_back(c.get());
        return c;
    }

    Form() {
        window = std::make_shared<ui::Window>(Rect(60, 60, 460, 330), ui::TitledWindowMask);
        auto button = add(std::make_shared<NoFocusButtonC1400>(Rect(10, 290, 100, 24)));
        button->setTitle("Button");
        auto check = add(std::make_shared<MouseDownChkBtnC1400>(Rect(120, 292, 100, 20)));
        check->setButtonType(ui::SwitchButton);
        check->setTitle("Check");
        check->setState(1);
        auto cancel = add(std::make_shared<AlertCancelBtnC1400>(Rect(230, 290, 100, 24)));
        cancel->setTitle("Cancel");
        // Two rows and one column. The lambda makes a new cell on each call, so cells taken from
        // separate calls do not share one state.
        auto radio = add(std::make_shared<NoFocusRadioC1400>(
            Rect(340, 270, 110, 44), ui::RadioModeMatrix,
            [] {
                auto c = std::make_shared<ui::ButtonCell>("Radio");
                c->setButtonType(ui::RadioButton);
                return c;
            },
            2, 1));
        radio->selectCellAtRow(1, 0);
        auto slider = add(std::make_shared<SliderC1400>(Rect(10, 255, 200, 21)));
        slider->setMinValue(0);
        slider->setMaxValue(100);
        slider->setSliderValue(30);
        auto stepper = add(std::make_shared<NoFocusStepperC1400>(Rect(220, 252, 19, 27)));
        stepper->setIntValue(3);
        auto number = add(std::make_shared<NumberFieldC1400>(Rect(250, 255, 80, 22)));
        number->setEditable(true);
        number->setBezeled(true);
        number->setDrawsBackground(true);
        number->setStringValue("1.25");
        auto string = add(std::make_shared<StringFieldC1400>(Rect(250, 225, 80, 22)));
        string->setEditable(true);
        string->setBezeled(true);
        string->setDrawsBackground(true);
        string->setStringValue("text");
        auto label = add(std::make_shared<NoFocusTextFieldC1400>(Rect(10, 225, 120, 17)));
        label->setStringValue("Label");
        label->setBezeled(false);
        label->setBordered(false);
        label->setDrawsBackground(false);
        // A braced list is evaluated from left to right, so the three pop-ups join the subviews
        // and the control list in the order written. The base pointer type lets one loop fill them
        // all.
        auto popUps = std::vector<std::shared_ptr<ui::PopUpButton>>{
            add(std::make_shared<NoFocusPopUpButtonC1400>(Rect(10, 190, 140, 22))),
            add(std::make_shared<PopUpButtonC1400>(Rect(155, 190, 140, 22))),
            add(std::make_shared<CUIM_PopUpButtonC1400>(Rect(300, 190, 140, 22)))};
        for (auto& p : popUps) {
            p->addItemsWithTitles({"Pop-up", "Other"});
            p->selectItemAtIndex(0);
        }
        auto progress = add(std::make_shared<NoFocusProgressIndC1400>(Rect(10, 165, 200, 16)));
        progress->setMaxValue(100);
        progress->setDoubleValue(60);
        add(std::make_shared<SeparatorC1400>(Rect(10, 150, 440, 5)))->setBoxType(ui::BoxSeparator);
        auto tabs = add(std::make_shared<NoFocusTabViewC1400>(Rect(10, 10, 200, 130)));
        for (const char* l : {"One", "Two"}) {
            auto item = std::make_shared<TabViewItemC1400>(l);
            item->setLabel(l);
            item->setView(std::make_shared<NoFocusViewC1400>());
            tabs->addTabViewItem(item);
        }
        image = add(std::make_shared<NoFocusImageViewC1400>(Rect(220, 90, 60, 44)));
        image->setImage(ramp());
        auto dlgImage = add(std::make_shared<DlgImageViewC1400>(Rect(290, 90, 60, 44)));
        dlgImage->setImage(ramp());
        auto scroll = add(std::make_shared<ScrollViewC1400>(Rect(360, 60, 90, 80)));
        scroll->setHasVerticalScroller(true);
        // The document is 200 high against 80 for the scroll view, so there is more than can be
        // shown and the scroller has a range to draw.
        scroll->setDocumentView(std::make_shared<NoFocusViewC1400>(Rect(0, 0, 70, 200)));
        add(std::make_shared<ToolViewC1400>(Rect(220, 20, 40, 40)));
        add(std::make_shared<DlgBackViewC1400>(Rect(270, 20, 40, 40)));
        add(std::make_shared<ResponderViewC1400>(Rect(320, 20, 40, 40)));
        window->orderFront();
    }

    // Call it once per form: each call lays another overlay over the content.
    void disable() {
        for (ui::Control* c : controls) c->setEnabled(false);
        // The bounds and not the frame, since the overlay is placed in the content view's own
        // coordinates. It is added after the controls so that it lies above them.
        overlay = std::make_shared<DisabledViewC1400>(window->contentView()->bounds());
        // A new overlay has alpha 0, as the gate test checks, so without this line the veil would
        // not show.
        overlay->setAlphaComponent(0.5f);
        window->contentView()->addSubview(overlay);
    }
};

TEST(qlcommon_form, EveryClassDrawsAsItsGoldenEnabledAndDisabled) {
    // Declared before the form, so it is destroyed after it, and the form goes while the driver
    // still exists.
    ui::testing::Driver driver;
    Form form;
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *form.window, golden("form_enabled")));
    form.disable();
    form.window->display();
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *form.window, golden("form_disabled")));
}

TEST(qlcommon_form, ADisabledImageViewToldNotToGrayOutDrawsAsAnEnabledOne) {
    ui::testing::Driver driver;
    auto window = std::make_shared<ui::Window>(Rect(60, 60, 80, 60), ui::BorderlessWindowMask);
    auto image = std::make_shared<NoFocusImageViewC1400>(Rect(10, 8, 60, 44));
    image->setImage(ramp());
    window->contentView()->addSubview(image);
    window->orderFront();
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("image_view_enabled")));
    image->setEnabled(false);
    // Both settings change before the driver runs, so just the final state, disabled but not
    // grayed out, is compared with the enabled golden.
    image->setGrayoutWhenDisable(false);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("image_view_enabled")));
    // Veiled it differs.
    image->setGrayoutWhenDisable(true);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("image_view_disabled")));
}

}  // namespace
