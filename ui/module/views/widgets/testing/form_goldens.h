// The fixture of the goldens of fixture forms: a borderless window of the form's size showing it,
// and the window's picture against testdata/goldens/<name>.png of the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "ui/module/base/uim_bundle.h"

namespace zez1800::testing {

inline std::string formGolden(const std::string& name, const char* type = ".png") {
    return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + type;
}

struct FormGoldens : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

    void SetUp() override { ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library"; }

    // A window of the form's size showing view.
    void show(const std::shared_ptr<ui::View>& view) {
        const ui::Rect frame = view->frame();
        window = std::make_shared<ui::Window>(ui::Rect(60, 60, frame.size.width, frame.size.height),
                                              ui::BorderlessWindowMask);
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        driver.runUntilIdle();
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window, formGolden(name));
    }
};

}  // namespace zez1800::testing
