// The colour pattern picker's test desk: the toolkit's test driver, the data source's bundle with
// the real string tables (answering the picker's bundle question), a main window to open over,
// and the golden pictures of this folder. Unlike the panels' desk it answers no modal session by
// itself: each test ends the picker's run with its own input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/module/adjust/testing/desk.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/main_window.h"

namespace colourpattern::testing {

struct PatternDesk : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ZEZ1800_MainWindow> mainWindow;
    std::string dataSource = adjust::testing::kDeskDataSource;

    void SetUp() override {
        ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
        adjust::testing::registerDataSource(adjust::testing::kDeskDataSource);
        ns::NotificationCenter::defaultCenter().addObserver(
            this, uim::kGetDSBundleLocalizePost, nullptr, [this](const ns::Notification& n) {
                if (!n.userInfo) return;
                if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                    carrier->setLocalizedBundleStr(dataSource);
            });
        mainWindow = std::make_shared<ZEZ1800_MainWindow>(ui::Rect(100, 100, 1000, 700));
        mainWindow->setLevel(3);
        mainWindow->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    void clickView(ui::View* v) { driver.click(v->window(), ui::testing::Finder::centre(v)); }
    ::testing::AssertionResult matchesGolden(ui::Window& w, const std::string& name) {
        w.display();
        return ui::testing::matchesGolden(driver.backend(), w,
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }
};

}  // namespace colourpattern::testing
