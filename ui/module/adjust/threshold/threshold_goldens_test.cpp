// Pictures of the threshold panel: a crop whose uncorrected image is a gradient, at threshold 128,
// in the current layout and in the older one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

struct uim_threshold_goldens : Desk {
    CropList crops;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = ZEZ1800_CropInfo::init();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ThresholdDialog> panel;

    void make(int generation, bool older) {
        // A 256 x 64 crop: each column one level darker than the one before, more pixels of the
        // middle levels so that the bars have a shape.
        auto c = ZEZ1800_CropInfo::init();
        c->setSelect(true);
        c->setFocus(true);
        c->setThreshold(128);
        auto image = std::make_unique<uim::RGBImage>(256, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 256; ++x) {
                const int level = y < 32 ? x : 64 + x / 2;
                std::uint8_t* p = &image->bytes[(static_cast<std::size_t>(y) * 256 + x) * 3];
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(level);
            }
        }
        c->setcropBefData(std::move(image));
        crops = {c};
        info = modelOfGeneration(generation);
        build({[this, older] {
            if (older) {
                panel =
                    UIM360_ThresholdDialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), main->window());
                panel->createThresholdDialog({220, kThresholdOlderHeight});
            } else {
                panel = ZEZ1800_ThresholdDialog::initThresholdDialog(&crops, templateCrop.get(), info.get(),
                                                                     main->window());
                panel->createThresholdDialog({220, 400});
            }
        }});
        panel->showWindow();
        panel->updateThresholdDialog(&crops, true, templateCrop.get(), {256, 64});
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        return matchesGolden(*panel->window(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_threshold_goldens, GradientCropAt128) {
    make(1700, false);
    EXPECT_TRUE(matches("threshold_1700"));
}

TEST_P(uim_threshold_goldens, OlderLayout) {
    make(1100, true);
    EXPECT_TRUE(matches("threshold_older"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, uim_threshold_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
