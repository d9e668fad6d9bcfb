// Pictures of the brightness and contrast panel: expanded and folded (1500 generation) and the
// older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

struct uim_tonebc_goldens : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ToneBCDialog> panel;

    void make(int generation, bool older) {
        auto c = crop(true, true, {});
        c->setToneBC({{20, -40, 0, 60}, {30, 0, -50, 90}});
        crops.list = {c};
        info = modelOfGeneration(generation);
        build({[this, older] {
            if (older) {
                panel = UIM360_ToneBCDialog::initToneBCDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                              main->window(), 1.0);
                panel->createToneBCDialog({220, 352});
            } else {
                panel = ZEZ1800_ToneBCDialog::initToneBCDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                               main->window(), 1.0);
                panel->createToneBCDialog({220, 400});
            }
        }});
        panel->setSelectChanel(1);
        panel->showWindow();
        panel->updateToneBCDialog(&crops.list, crops.templateCrop.get());
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        return matchesGolden(*panel->window(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_tonebc_goldens, ExpandedAndFolded) {
    make(1600, false);
    EXPECT_TRUE(matches("tone_bc_1600"));
    panel->setOpend(false);
    EXPECT_TRUE(matches("tone_bc_1600_folded"));
}

TEST_P(uim_tonebc_goldens, OlderLayout) {
    make(1100, true);
    EXPECT_TRUE(matches("tone_bc_older"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, uim_tonebc_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
