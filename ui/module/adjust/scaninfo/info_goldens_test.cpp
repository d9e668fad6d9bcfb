// Pictures of the scan information panel: a platen colour scan and a film scan, filled as the
// advanced mode fills it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;

// Fills the rows through the public setters, then picks the visible ones directly with a setColmn
// call, so no crop or preference object is needed.
struct uim_scaninfo_goldens : Desk {
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_InfoDialog> panel;

    void make() {
        info = modelOfGeneration(1700);
        build({[this] {
            panel = ZEZ1800_InfoDialog::initWithScannerInfo(info.get());
            panel->createScanInfoDialog();
            panel->setParentWindow(main->window());
        }});
        // Values common to both pictures. Each test adds its own before choosing the rows.
        panel->setDriverVersionStr("4.2.0");
        panel->setLLDVersionStr("2.11");
        panel->setInterfaceStr("USB");
        panel->setColorMode(3);
        panel->setResolution(300);
        panel->setAutoTone(1);
        panel->setColorAdjust(2);
        panel->setUnsharp(1);
        panel->setReduceDust(0);
        panel->setFadingCorrect(0);
        panel->setGrainCorrect(3);
        panel->setBackLight(2);
        panel->setColorSetting(0);
        panel->setSilentMode(false);
        panel->setCalibrationEveryScan(0);
    }
    ::testing::AssertionResult matches(const std::string& name) {
        // Shown and left to settle first, so that pending layout and drawing are done before the
        // picture is taken.
        panel->showScanInfoDialog();
        driver.runUntilIdle();
        return matchesGolden(*panel->getWindow(), QL_TEST_DIR, name);
    }
};

TEST_P(uim_scaninfo_goldens, PlatenColourScan) {
    make();
    panel->setSourceStr("Platen");
    panel->setPaperSizeStr("Letter");
    panel->setInputWidth(0, 8.5);
    panel->setInputHeight(0, 11.0);
    panel->setOutputSizeStr("Flexible");
    panel->setOutputWidth(0, 8.5);
    panel->setOutputHeight(0, 11.0);
    panel->setOutputScale(100);
    // 8.5 by 11 inches at 300 dpi is 2550 x 3300 = 8415000 pixels; at three bytes each that is
    // 25245000 bytes, shown as 24.07 MB.
    panel->setDataSize(25245000, 8415000);
    panel->setDescreen(0);
    panel->setBookCorrect(0);
    panel->setNumberCrop(1);
    // A single crop with output size 0 brings in the input, output and scale rows, and colour
    // setting 0 allows the automatic corrections the model has.
    panel->setColmnForPlatenMode(1, 0, 3, 0, false, 0);
    EXPECT_TRUE(matches("scaninfo_platen"));
}

TEST_P(uim_scaninfo_goldens, FilmScan) {
    make();
    panel->setSourceStr("Film (Negative)");
    panel->setFilmSizeStr("35 mm Film Strip");
    // Unit 1 on this model is shown at ten times the value with one decimal, so 3.6 reads 36.0.
    panel->setInputWidth(1, 3.6);
    panel->setInputHeight(1, 2.4);
    panel->setOutputSizeStr("Flexible");
    panel->setOutputWidth(1, 3.6);
    panel->setOutputHeight(1, 2.4);
    panel->setOutputScale(100);
    panel->setDataSize(20764800, 6921600);
    panel->setRemoveDust(3);
    panel->setExposure(true);
    panel->setExposureValue(120);
    // Writes the crop row, the one a film scan without thumbnails shows.
    panel->setSaveTone(false, false);
    panel->setHighQualityMode(1);
    panel->setNumberCrop(2);
    // Image source 2 allows the dust removal row if the model has it, and the last argument adds
    // the exposure value.
    panel->setColmnForFilmMode(2, 2, 3, 0, true, 0, true);
    EXPECT_TRUE(matches("scaninfo_film"));
}

// One build order is enough here, as the picture depends on the panel's contents.
INSTANTIATE_TEST_SUITE_P(Pictures, uim_scaninfo_goldens, ::testing::Values(Order::Forward), orderName);

}  // namespace
