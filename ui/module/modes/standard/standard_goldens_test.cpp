// Pictures of the basic tab in its window: each simulated model with its own description, the
// generations 1300 and 1700, and the view tree of the 1700 tab.
#include <gtest/gtest.h>

#include "platform/cf/plist.h"
#include "platform/ui/testing/golden.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"

namespace {

using namespace uim::standard::testing;

std::string golden(const std::string& name, const char* type = ".png") {
    return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + type;
}

::testing::AssertionResult shownMatches(Tab& t, const std::string& name) {
    // Shown before the comparison, because showing stacks the rows and the picture is of that
    // final layout.
    t.show();
    return ui::testing::matchesGolden(t.driver.backend(), *t.window(), golden(name));
}

class uim_basic_goldens : public ::testing::TestWithParam<std::string> {};

TEST_P(uim_basic_goldens, SimulatedModel) {
    const auto root = cf::readPlistFile(uim::testing::modelFile(GetParam()));
    ASSERT_TRUE(root);
    const cf::Dictionary model = root->dictionary();
    const cf::Dictionary scanner = model.get("ScannerInfo").dictionary();
    // The film unit flag comes from the same ScannerInfo dictionary as the scanner, so menus and
    // model agree.
    Tab t(std::make_shared<ZEZ1800_UIScannerInfo>(scanner), model.get("StandardMode").dictionary(),
          scanner.get("FAU").boolValue());
    EXPECT_TRUE(shownMatches(t, "basic_" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Models, uim_basic_goldens, ::testing::Values("sim-cis", "sim-ccd2", "sim-ccd4"),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may not contain a dash, so "sim-cis" is listed as
                             // sim_cis; model file and picture keep the dash because they use the
                             // parameter itself.
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(uim_basic_goldens_generations, Generation1300) {
    Tab t(scannerOf("1300", {{"ColorPattern", true}}));
    EXPECT_TRUE(shownMatches(t, "basic_1300"));
}

TEST(uim_basic_goldens_generations, Generation1700WithEveryCorrection) {
    Tab t(scannerOf("1700", {{"ColorPattern", true}, {"AutoDocCorrect", true}, {"AutoPhotoCorrect", true}}),
          allMenus(0));
    EXPECT_TRUE(shownMatches(t, "basic_1700"));
    // Comes after the picture check, which has shown the tab, so the tree holds the stacked
    // frames.
    EXPECT_TRUE(ui::testing::matchesGoldenDump(t.tabs->getTabView().get(), golden("basic_1700_tree", ".json")));
}

}  // namespace
