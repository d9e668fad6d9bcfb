// The fixture dialogs as they are drawn, against PNG goldens within the toolkit's tolerance: the
// threshold graph at 128 over a gradient, the tone dialogs with a custom curve of five points, the
// histogram and final-review dialogs in colour and gray, the output-size lists and each tab of the
// preferences.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "ui/module/core/uim_bundle.h"
#include "ui/module/views/widgets/dialogs/testing/dialog_forms.h"

namespace {

using ui::Rect;
namespace t = zez1800::testing;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

struct uim_dialog_widgets_goldens : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

    void SetUp() override { ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library"; }
    void TearDown() override { sys::testing::resetAll(); }

    void show(const std::shared_ptr<ui::View>& view) {
        const Rect frame = view->frame();
        window = std::make_shared<ui::Window>(Rect(60, 60, frame.size.width, frame.size.height), ui::BorderlessWindowMask);
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        driver.runUntilIdle();
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window, golden(name));
    }
};

TEST_F(uim_dialog_widgets_goldens, ThresholdAt128OverAGradient) {
    t::ThresholdForm form;
    show(form.view);
    EXPECT_TRUE(matches("threshold_dialog"));
}

TEST_F(uim_dialog_widgets_goldens, BrightnessContrastAndACustomCurveOfFivePoints) {
    t::ToneForm form;
    show(form.view);
    EXPECT_TRUE(matches("tone_dialogs"));
}

TEST_F(uim_dialog_widgets_goldens, HistogramAndFinalReviewInColourAndGray) {
    for (bool colour : {true, false}) {
        t::HistogramForm form(colour);
        show(form.view);
        EXPECT_TRUE(matches(colour ? "histogram_final_colour" : "histogram_final_gray"));
    }
}

TEST_F(uim_dialog_widgets_goldens, OutputSizeLists) {
    t::OutputSizeForm form;
    show(form.view);
    EXPECT_TRUE(matches("output_size_lists"));
}

TEST_F(uim_dialog_widgets_goldens, EachPreferenceTab) {
    t::PreferencesForm form;
    show(form.view);
    const char* names[] = {"preferences_preview", "preferences_scan", "preferences_colour", "preferences_scanner"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        form.tabs.getTabView()->selectTabViewItemAtIndex(i);
        EXPECT_TRUE(matches(names[i]));
    }
}

}  // namespace
