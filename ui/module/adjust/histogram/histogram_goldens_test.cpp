// Pictures of the histogram panel: the 1500 generation in a colour and a gray mode with the
// histogram of a generated preview, and the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/golden.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// w × h pixels: red rises to the right, green downwards, blue stays low.
std::unique_ptr<uim::RGBImage> gradient(int w, int h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->bytes[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(40 + x * 160 / w);
            p[1] = static_cast<std::uint8_t>(20 + y * 200 / h);
            p[2] = static_cast<std::uint8_t>(60 + (x + y) % 40);
        }
    }
    return img;
}

struct uim_histogram_goldens : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_HistogramDialog> hist;

    void make(int generation, std::int32_t colorMode) {
        auto c = crop(true, true, {});
        HistogramPoints h;
        h.black = {20, 30, 10, 0};
        h.mid = {120, 128, 110, 128};
        h.white = {230, 250, 240, 255};
        c->setHistogram(h);
        c->setcropBefData(gradient(60, 40));
        crops.list = {c};
        info = modelOfGeneration(generation);
        build({[this, generation] {
            if (generation < 1200) {
                hist = UIM360_HistogramDialog::initHistogramDialog(&crops.list, crops.templateCrop.get(), true,
                                                                   info.get(), main->window());
                hist->createHistoDialog({220, 352});
            } else {
                hist = ZEZ1800_HistogramDialog::initHistogramDialog(&crops.list, crops.templateCrop.get(), true,
                                                                    info.get(), main->window());
                hist->createHistoDialog({220, 400});
            }
        }});
        hist->setColorMode(colorMode);
        hist->showWindow();
        hist->mainBtnOpenSet();
        hist->updateHistDialog(crops.templateCrop.get(), &crops.list, true, {60, 40});
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        hist->window()->display();
        return ui::testing::matchesGolden(driver.backend(), *hist->window(),
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }
};

TEST_P(uim_histogram_goldens, ColourAndGrayModes) {
    make(1700, 3);
    EXPECT_TRUE(matches("histogram_colour"));
    hist.reset();
    TearDown();
    SetUp();
    make(1700, 1);
    EXPECT_TRUE(matches("histogram_gray"));
}

TEST_P(uim_histogram_goldens, OlderLayout) {
    make(1100, 3);
    EXPECT_TRUE(matches("histogram_older"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, uim_histogram_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
