// Pictures of the final review panel: the 1500 generation with its zoom view and read-out over the
// histogram of a generated preview, and the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// The panel is built with plain pointers to crops.list, the template crop and info, so the fixture
// owns them. Members are released in reverse order, which lets go of review before the data it
// points at.
struct uim_finalreview_goldens : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_FinalReviewDialog> review;

    // Puts one crop with non-neutral points on the desk and builds the panel for it: 1700 takes
    // the newer class at 400 high, 1100 falls below 1200 and takes the older one at 352.
    void make(int generation) {
        auto c = crop(true, true, {});
        HistogramPoints h;
        h.black = {20, 30, 10, 0};
        h.white = {230, 250, 240, 255};
        c->setHistogram(h);
        c->setToneBC({{10, 0, 0, 0}, {20, 0, 0, 0}});
        c->setcropCorData(gradient(60, 40));
        crops.list = {c};
        info = modelOfGeneration(generation);
        build({[this, generation] {
            if (generation < 1200) {
                review = UIM360_FinalReviewDialog::initFinalReviewDialog(&crops.list, crops.templateCrop.get(), nullptr,
                                                                         info.get(), main->window());
                review->createFinalReviewDialog({220, 352});
            } else {
                review = ZEZ1800_FinalReviewDialog::initFinalReviewDialog(&crops.list, crops.templateCrop.get(),
                                                                          nullptr, info.get(), main->window());
                review->createFinalReviewDialog({220, 400});
            }
        }});
        review->setColorMode(3);
        review->showWindow();
        review->updateToneCurve(&crops.list, true, crops.templateCrop.get(), nullptr);
        review->drawHistgram(&crops.list, true, crops.templateCrop.get());
        // Each before and after value is different, so a read-out that mixes up two of them
        // changes the picture.
        cf::Dictionary d;
        d.set(hist::kRedValue, cf::Value("120"));
        d.set(hist::kGreenValue, cf::Value("80"));
        d.set(hist::kBlueValue, cf::Value("64"));
        d.set(hist::kAfterRedValue, cf::Value("131"));
        d.set(hist::kAfterGreenValue, cf::Value("85"));
        d.set(hist::kAfterBlueValue, cf::Value("70"));
        cf::Bytes block(hist::kZoomBytes);
        // A fixed pattern keeps the picture the same from run to run. Since 7 shares no factor
        // with 256, the bytes pass through 256 different values before repeating: index 36 gives
        // 252 and index 37 wraps to 3.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>((i * 7) % 256);
        d.set(hist::kZoomViewData, cf::Value(block));
        review->pixelValueSet(d);
        // Queued work is run to its end here, before a test compares the window.
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        // Needs make to have run, since review is null until then.
        return matchesGolden(*review->window(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_finalreview_goldens, WithItsZoomView) {
    make(1700);
    EXPECT_TRUE(matches("final_review"));
}

TEST_P(uim_finalreview_goldens, OlderLayout) {
    make(1100);
    EXPECT_TRUE(matches("final_review_older"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, uim_finalreview_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
