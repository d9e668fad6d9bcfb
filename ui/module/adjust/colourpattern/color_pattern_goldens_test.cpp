// Pictures of the colour pattern picker on a gradient crop: the 1500 generation with the neutral
// sample chosen and based, and an older model after a move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/colourpattern/testing/pattern_desk.h"
#include "ui/module/adjust/colourpattern/testing/sample_fakes.h"

namespace {

using namespace colourpattern;
using namespace colourpattern::testing;
using adjust::testing::gradient;
using adjust::testing::modelOfGeneration;

// Draws the picker with the fake scan module in place of plug-ins, so the samples in the pictures
// come from fixed arithmetic.
struct uim_colorpattern_goldens : PatternDesk {
    const int module = 0;
    std::shared_ptr<ZEZ1800_CropInfo> crop = ZEZ1800_CropInfo::init();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ColorPatternDialog> dialog;

    // Data and rectangle have the same 300 by 200 size. The module must be set before
    // createDialog, which already posts the requests that fill the samples.
    void make(int generation) {
        info = modelOfGeneration(generation);
        crop->setcropCorData(gradient(300, 200));
        crop->setcropCorRect({0, 0, 300, 200});
        dialog = ZEZ1800_ColorPatternDialog::initWithCropInfo(crop, info.get(), 0);
        dialog->setTWAINObject(nullptr, &module);
        dialog->createDialog(cf::Dictionary::null());
    }
    // The window in its modal session, after inside ran.
    ::testing::AssertionResult shownAs(const std::string& name, const std::function<void()>& inside) {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "the dialog never ran";
        driver.onModal([this](ui::Window* w) { return w == dialog->window(); },
                       [&](ui::testing::Driver& d) {
                           inside();
                           // Compared while the window is still shown; the Escape after it ends
                           // the session and lets showDialog return.
                           result = matchesGolden(*dialog->window(), name);
                           d.key("\x1b", 53);
                       });
        dialog->showDialog(mainWindow.get());
        return result;
    }
};

TEST_F(uim_colorpattern_goldens, Generation1500NeutralChosen) {
    // Has to exist before make, because the requests are posted while the dialog is built.
    FakeSampleScanModule sm(&module);
    make(1500);
    EXPECT_TRUE(shownAs("color_pattern_1500", [] {}));
}

TEST_F(uim_colorpattern_goldens, OlderGenerationAfterAMove) {
    FakeSampleScanModule sm(&module);
    make(1400);
    // The red step separates the two marks: the chosen sample moves on while the base stays on the
    // neutral one.
    EXPECT_TRUE(shownAs("color_pattern_1400", [this] { dialog->colourButton(kRed)->performClick(); }));
}

}  // namespace
