// Pictures of the tone curve panel: a four-point custom curve on the 1500 generation, and preset 3
// in the older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/testing/desk.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// A test must call make before matches, because panel stays null until the build callback has run.
// The fixture owns the crops, the model info and the panel, whose raw pointers are handed to the
// dialog.
struct uim_tonecurve_goldens : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ToneCurveDialog> panel;

    // The curve goes into the crop before the panel is built, so the dialog is created over a list
    // that already holds it. Selecting the channel, showing the window, refreshing it and draining
    // the driver's queue then come before any picture is compared.
    void make(int generation, bool older, const ToneCurvePoints& r, std::int32_t channel) {
        auto c = crop(true, true, {});
        c->setToneCurve(r);
        crops.list = {c};
        info = modelOfGeneration(generation);
        build({[this, older] {
            if (older) {
                panel = UIM360_ToneCurveDialog::initToneCurveDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                                    main->window());
                panel->createToneCurveDialog({220, 352});
            } else {
                panel = ZEZ1800_ToneCurveDialog::initToneCurveDialog(&crops.list, crops.templateCrop.get(), info.get(),
                                                                     main->window());
                panel->createToneCurveDialog({220, 400});
            }
        }});
        panel->setSelectChanel(channel);
        panel->showWindow();
        panel->updateToneCurveDialog(&crops.list, crops.templateCrop.get());
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        return matchesGolden(*panel->window(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_tonecurve_goldens, AFourPointCustomCurve) {
    ToneCurvePoints r;
    // Green is channel 2, so the point arrays below use index 2 and make receives 2 as its
    // channel.
    r.selectToneCurve.green = tonecurve::kCustom;
    r.setPointCount[2] = 4;
    // A count of 4 covers slots 0 to 3, and slots 0 and 1 keep the record's defaults. The square
    // coordinates below equal the curve value divided by 1.7, truncated, less 2: 60 gives 33 and
    // 190 gives 109.
    r.setPoint[2][2] = {60, 120};
    r.setPoint[2][3] = {190, 170};
    r.squarePoint[2][2] = {33, 68};
    r.squarePoint[2][3] = {109, 98};
    make(1600, false, r, 2);
    EXPECT_TRUE(matches("tone_curve_custom_1600"));
}

TEST_P(uim_tonecurve_goldens, HighContrastInTheOlderLayout) {
    ToneCurvePoints r;
    r.selectToneCurve.master = tonecurve::kHighContrast;
    make(1100, true, r, 0);
    EXPECT_TRUE(matches("tone_curve_preset3_older"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, uim_tonecurve_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
