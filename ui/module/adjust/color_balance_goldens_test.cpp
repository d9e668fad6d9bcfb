// Pictures of the colour balance panel: the 1500 generation and an older one, enabled and
// disabled, and collapsed to its title bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// Desk that opens the panel for one model generation and compares its whole window with a stored
// picture. The rows show the focused crop's values, so a change to the desk's crops changes the
// pictures too.
struct uim_colorbalance_goldens : Desk {
    CropDesk crops = focusedNotFirst();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ColorBalanceDialog> color;

    // Shows the panel directly, without the main window's openPanel, and runs the driver until
    // idle so that pending work is done before a picture is compared.
    void make(int generation) {
        info = modelOfGeneration(generation);
        build({[this] {
            color = ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(&crops.list, crops.templateCrop.get(),
                                                                       info.get(), main->window());
            color->createColorBalanceDialog({220, 400});
        }});
        color->showColorBalanceDialog();
        color->updateColorBalanceDialog(&crops.list, crops.templateCrop.get());
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        return matchesGolden(*color->getWindow(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_colorbalance_goldens, Generation1500EnabledAndDisabled) {
    make(1500);
    EXPECT_TRUE(matches("color_balance_1500"));
    // The second picture is taken of the same panel, so the enabled one has to be compared before
    // this call.
    color->setEnabledAllControl(false);
    EXPECT_TRUE(matches("color_balance_1500_disabled"));
}

TEST_P(uim_colorbalance_goldens, OlderGenerationEnabledAndDisabled) {
    make(1400);
    EXPECT_TRUE(matches("color_balance_1400"));
    color->setEnabledAllControl(false);
    EXPECT_TRUE(matches("color_balance_1400_disabled"));
}

TEST_P(uim_colorbalance_goldens, CollapsedToTheTitleBar) {
    make(1700);
    // Zooming collapses a panel of this generation to its title bar.
    zoom(color->getWindow());
    EXPECT_TRUE(matches("color_balance_collapsed"));
}

// One order is enough here: the tests send no posts to compare.
INSTANTIATE_TEST_SUITE_P(Pictures, uim_colorbalance_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
