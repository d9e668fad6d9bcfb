// Pictures of the histogram panel: the 1500 generation in a colour and a gray mode with the
// histogram of a generated preview, and the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// The members are destroyed in reverse order, so hist goes before info and crops, whose raw
// addresses it was given when it was created.
struct uim_histogram_goldens : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_HistogramDialog> hist;

    // Shows the panel over one crop with a fixed record and a gradient preview, then runs the
    // driver until idle so the picture is taken of a settled window. Generations below 1200 get
    // the UIM360 dialog, others the ZEZ1800 one.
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
        return matchesGolden(*hist->window(), QL_TEST_DIR, name);
    }
};

// Takes two pictures in one test. The first dialog is released before its desk is torn down, and
// the fresh SetUp gives the gray run a new desk.
TEST_P(uim_histogram_goldens, ColourAndGrayModes) {
    make(1700, 3);
    EXPECT_TRUE(matches("histogram_colour"));
    hist.reset();
    TearDown();
    SetUp();
    make(1700, 1);
    EXPECT_TRUE(matches("histogram_gray"));
}

// Generation 1100 is below the 1200 limit in make, which selects the UIM360 dialog.
TEST_P(uim_histogram_goldens, OlderLayout) {
    make(1100, 3);
    EXPECT_TRUE(matches("histogram_older"));
}

// One order is enough here: the picture names carry no order, so further orders would compare
// against the same files.
INSTANTIATE_TEST_SUITE_P(Pictures, uim_histogram_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
