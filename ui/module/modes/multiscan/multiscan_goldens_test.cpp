// Pictures of the multi-scan tab in its narrowed window: each simulated model with its own
// description, and the generations 1200, 1400 and 1700.
#include <gtest/gtest.h>

#include "platform/cf/plist.h"
#include "platform/ui/testing/golden.h"
#include "ui/module/modes/multiscan/testing/multiscan_fixture.h"

namespace {

using namespace uim::multiscan::testing;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

::testing::AssertionResult shownMatches(Tab& t, const std::string& name) {
    // The window is in front and the tab shown before the driver runs until idle, so the picture
    // is compared only after the work these calls queued has run.
    t.window()->makeKeyAndOrderFront();
    t.mode->showTab();
    t.mode->didShowTabView();
    t.driver.runUntilIdle();
    return ui::testing::matchesGolden(t.driver.backend(), *t.window(), golden(name));
}

class uim_multiscan_goldens : public ::testing::TestWithParam<std::string> {};

TEST_P(uim_multiscan_goldens, SimulatedModel) {
    const auto root = cf::readPlistFile(uim::testing::modelFile(GetParam()));
    ASSERT_TRUE(root);
    const cf::Dictionary model = root->dictionary();
    // The film flag comes from the same model file as the scanner info, so a model without the
    // adapter is pictured without the film sources.
    const bool film = model.get("ScannerInfo").dictionary().get("FAU").boolValue();
    Tab t(model.get("ScannerInfo").dictionary(), model.get("MultiScanMode").dictionary(), film);
    EXPECT_TRUE(shownMatches(t, "multiscan_" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Models, uim_multiscan_goldens, ::testing::Values("sim-cis", "sim-ccd2", "sim-ccd4"),
                         [](const auto& info) {
                             // The test name may hold letters, digits and underscores only, so
                             // "sim-ccd2" becomes "sim_ccd2". The golden's file name still uses
                             // the parameter with its hyphen.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(uim_multiscan_goldens_generations, Generation1200WithBothPopups) {
    Tab t(scanner(1200, {"FAU"}), olderMenus(1, 2));
    EXPECT_TRUE(shownMatches(t, "multiscan_1200"));
    // The second picture is of the same tab, already in front, so it needs only the disabling and
    // another run until idle before the comparison.
    t.mode->setEnabledAllControl(false);
    t.driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(t.driver.backend(), *t.window(), golden("multiscan_1200_disabled")));
}

TEST(uim_multiscan_goldens_generations, Generation1400WithAOneSidedFeeder) {
    Tab t(scanner(1400, {"ADF"}));
    EXPECT_TRUE(shownMatches(t, "multiscan_1400"));
}

TEST(uim_multiscan_goldens_generations, Generation1700WithEveryRow) {
    // The two-sided feeder together with the recommended row gives all three check rows, the case
    // in which titles may be packed and the gaps shrink.
    Tab t(scanner(1700, {"ADF", "TwoSidedADF", "FAU", "RecommendedImageProc", "LUNE"}));
    EXPECT_TRUE(shownMatches(t, "multiscan_1700"));
}

}  // namespace
