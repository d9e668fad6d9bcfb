// The fixture dialogs as they are drawn, against PNG goldens within the toolkit's tolerance: the
// threshold graph at 128 over a gradient, the tone dialogs with a custom curve of five points, the
// histogram and final-review dialogs in colour and gray, the output-size lists and each tab of the
// preferences.
#include <gtest/gtest.h>

#include "ui/module/views/widgets/dialogs/testing/dialog_forms.h"
#include "ui/module/views/widgets/testing/form_goldens.h"

namespace {

namespace t = zez1800::testing;

struct uim_dialog_widgets_goldens : t::FormGoldens {};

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
