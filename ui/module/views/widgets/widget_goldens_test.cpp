// The composite widgets as they are drawn: the fixture forms against PNG goldens within the
// toolkit's tolerance, and the tree dump of the base-widget form against its JSON golden.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "ui/module/core/uim_bundle.h"
#include "ui/module/views/widgets/testing/widget_form.h"

namespace {

using ui::Rect;

std::string golden(const std::string& name, const char* type = ".png") {
    return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + type;
}

struct uim_widgets_goldens : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

    void SetUp() override { ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library"; }

    // A window of the form's size showing view.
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

TEST_F(uim_widgets_goldens, BaseWidgetFormEnabledAndDisabledAndItsTree) {
    zez1800::testing::WidgetForm form;
    show(form.view);
    EXPECT_TRUE(matches("widget_form_enabled"));
    EXPECT_TRUE(ui::testing::matchesGoldenDump(form.view.get(), golden("widget_form_tree", ".json")));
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
