// The composite widgets as they are drawn: the fixture forms against PNG goldens within the
// toolkit's tolerance, and the tree dump of the base-widget form against its JSON golden.
#include <gtest/gtest.h>

#include "platform/ui/testing/golden.h"
#include "ui/module/views/widgets/testing/form_goldens.h"
#include "ui/module/views/widgets/testing/widget_form.h"

namespace {

using ui::Rect;

struct uim_widgets_goldens : zez1800::testing::FormGoldens {};

TEST_F(uim_widgets_goldens, BaseWidgetFormEnabledAndDisabledAndItsTree) {
    zez1800::testing::WidgetForm form;
    show(form.view);
    EXPECT_TRUE(matches("widget_form_enabled"));
    EXPECT_TRUE(
        ui::testing::matchesGoldenDump(form.view.get(), zez1800::testing::formGolden("widget_form_tree", ".json")));
    form.setEnabled(false);
    EXPECT_TRUE(matches("widget_form_disabled"));
}

TEST_F(uim_widgets_goldens, PreviewWithShadowAndTitle) {
    zez1800::testing::PreviewArea area;
    show(area.view);
    EXPECT_TRUE(matches("preview_area"));
}

TEST_F(uim_widgets_goldens, ToolbarStripWithStayOnAndMomentaryButtons) {
    zez1800::testing::ToolbarStrip strip;
    show(strip.view);
    EXPECT_TRUE(matches("toolbar_strip"));
    strip.crop.setOnState(false);
    strip.hand.setOnState(true);
    strip.rotate.setOnState(true);
    strip.thumbnail.setThumbnailMode(false);
    strip.multiCrop.setState(true);
    EXPECT_TRUE(matches("toolbar_strip_switched"));
}

TEST_F(uim_widgets_goldens, BasicStepWidgets) {
    zez1800::testing::StepForm form;
    show(form.view);
    EXPECT_TRUE(matches("step_widgets_enabled"));
    form.setEnabled(false);
    EXPECT_TRUE(matches("step_widgets_disabled"));
}

}  // namespace
