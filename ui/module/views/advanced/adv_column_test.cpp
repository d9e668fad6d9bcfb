// The advanced tab's widget column as the advanced mode builds it, from a fixture: its view tree
// (stable JSON) and its look against goldens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/testing/view_fixture.h"

namespace {

using namespace zez1800::testing;

cf::Array numbers(std::initializer_list<int> values) {
    cf::Array a;
    for (int v : values) a.push_back(cf::Value(v));
    return a;
}

// Every widget of the column, laid out in a window of 360 × 760 points.
struct AdvColumn {
    ZEZ1800_UI_Adv_FavoritePopup favourite;
    ZEZ1800_UI_Adv_PopupView input;
    ZEZ1800_UI_Adv_PaperSizePopup paper;
    ZEZ1800_UI_Adv_ColorModePopup mode;
    ZEZ1800_UI_Adv_InputSizeWidth inWidth;
    ZEZ1800_UI_Adv_FixesRatioButton ratio;
    ZEZ1800_UI_Adv_InputSizeHeight inHeight;
    ZEZ1800_UI_Adv_ResComboBox resolution;
    ZEZ1800_UI_Adv_OutputSizeWidth outWidth;
    ZEZ1800_UI_Adv_ImageView link;
    ZEZ1800_UI_Adv_OutputSizeHeight outHeight;
    ZEZ1800_UI_Adv_Magnifications magnification;
    ZEZ1800_UI_Adv_DirectionButton direction;
    ZEZ1800_UI_Adv_DateSizeTextField dataSize;
    ZEZ1800_UI_Adv_ScrollView settings{10, 150, 340, 340};
    ZEZ1800_UI_Adv_AutoTonePopup autoTone;
    ZEZ1800_UI_Adv_ColorAdjustmentPopup colorAdjust;
    ZEZ1800_UI_Adv_ShowThroughPopup showThrough;
    ZEZ1800_UI_Adv_RemoveDustPopup removeDust;
    ZEZ1800_UI_Adv_ThresholdButton threshold;
    ZEZ1800_UI_Adv_ExposureView exposureView;
    ZEZ1800_UI_Adv_ExposureOpenButton exposureOpen;
    ZEZ1800_UI_Adv_ExposureField exposure;
    ZEZ1800_UI_Adv_ExposureButtons exposureButtons;
    ZEZ1800_UI_Adv_ScanSettingView scanSettingView;
    ZEZ1800_UI_Adv_ScanSettingOpenButton scanSettingOpen;
    ZEZ1800_UI_Adv_CalibrationView calibrationView;
    ZEZ1800_UI_Adv_CalibrationOpenButton calibrationOpen;
    ZEZ1800_UI_Adv_ZoomButton zoom;
    ZEZ1800_UI_Adv_PreviewButton preview;
    ZEZ1800_UI_Adv_ScanButton scan;

    explicit AdvColumn(ui::View& content) {
        favourite.setTitleTxtTitle("Favorite Settings");
        favourite.setTitleTxtRect(10, 724, 150, 17);
        favourite.setPopupBTRect(160, 720, 190, 24);
        favourite.ZEZ1800_UI_PopupButton::addPopupItemWithTitle("Current Setting", 0);
        favourite.selectAtRepresentedNumber(0);
        for (const auto& v :
             std::initializer_list<std::shared_ptr<ui::View>>{favourite.getTitleTxt(), favourite.getPopupBT()}) {
            content.addSubview(v);
        }

        input.setViewRect(10, 530, 340, 180);
        paper.setTitleTxtTitle("Paper Size");
        paper.addPopupItemWithTitle_number_isADF("A4", 10, false);
        paper.addPopupItemWithTitle_number_isADF("Letter", 17, false);
        paper.setPlatenMenu();
        paper.selectAtRepresentedNumber(10);
        input.setItem(paper.getTitleTxt(), Rect(0, 156, 110, 17));
        input.setItem(paper.getPopupBT(), Rect(110, 152, 200, 24));
        mode.setTitleTxtTitle("Color Mode");
        for (int n : {0, 1, 2, 3, 4}) {
            static const char* names[] = {"Black and White", "Grayscale", "Grayscale 16 bit", "Color", "Color 48 bit"};
            mode.addPopupItemWithTitle_number_isFilm(names[n], n, false);
        }
        mode.setPlatenModeMenu(false);
        mode.selectAtRepresentedNumber(3);
        input.setItem(mode.getTitleTxt(), Rect(0, 128, 110, 17));
        input.setItem(mode.getPopupBT(), Rect(110, 124, 200, 24));
        inWidth.setIntValue(210);
        inHeight.setIntValue(297);
        ratio.setIconBTOnImage("BtnFixedOn_on", "BtnFixedOn_off", "BtnFixedOn_d");
        ratio.setIconBTOffImage("BtnFixedOff_on", "BtnFixedOff_off", "BtnFixedOff_d");
        inWidth.setTitleTxtTitle("Input Size");
        input.setItem(inWidth.getTitleTxt(), Rect(0, 100, 110, 17));
        input.setItem(inWidth.getNumberTxtF(), Rect(110, 96, 60, 22));
        input.setItem(ratio.getIconOnOffBT(), Rect(174, 96, 30, 22));
        input.setItem(inHeight.getNumberTxtF(), Rect(208, 96, 60, 22));
        resolution.setTitleTxtTitle("Resolution");
        resolution.setUnitString("dpi");
        resolution.setUnitTxtTitle("dpi");
        resolution.setAllMenuNumList(numbers({75, 150, 300, 600, 1200}));
        resolution.setPlatenModeMenu();
        resolution.setIntValue(300);
        input.setItem(resolution.getTitleTxt(), Rect(0, 72, 110, 17));
        input.setItem(resolution.getNumberTxtF(), Rect(110, 68, 60, 22));
        input.setItem(resolution.getPopupBT(), Rect(170, 68, 20, 22));
        input.setItem(resolution.getUnitTxt(), Rect(194, 72, 40, 17));
        outWidth.setIntValue(210);
        outHeight.setIntValue(297);
        link.setImage("CHAIN", 0, 0, 24, 22);
        outWidth.setTitleTxtTitle("Output Size");
        input.setItem(outWidth.getTitleTxt(), Rect(0, 44, 110, 17));
        input.setItem(outWidth.getNumberTxtF(), Rect(110, 40, 60, 22));
        input.setItem(link.getImageView(), Rect(174, 40, 24, 22));
        input.setItem(outHeight.getNumberTxtF(), Rect(202, 40, 60, 22));
        direction.setIconBTImage("BtnDirection_on", "BtnDirection_off", "BtnDirection_d");
        input.setItem(direction.getIconBT(), Rect(300, 40, 30, 22));
        magnification.setIntValue(100);
        magnification.setUnitTxtTitle("%");
        input.setItem(magnification.getNumberTxtF(), Rect(110, 12, 60, 22));
        input.setItem(magnification.getStepper(), Rect(172, 10, 15, 27));
        input.setItem(magnification.getUnitTxt(), Rect(190, 14, 30, 17));
        dataSize.setTitleTxtTitle("Data Size");
        dataSize.setTxtFValue(std::string("24.9 MB"), ui::Color::blackColor());
        input.setItem(dataSize.getTitleTxt(), Rect(0, 16, 100, 17));
        input.setItem(dataSize.getTxtF(), Rect(240, 12, 80, 20));
        content.addSubview(input.getView());

        settings.setTitleTxtTitle("Image Settings");
        settings.setTitleTxtRect(10, 500, 200, 17);
        settings.setViewRect(0, 0, 320, 330);
        int y = 300;
        for (ZEZ1800_UI_PopupButton* p :
             std::initializer_list<ZEZ1800_UI_PopupButton*>{&autoTone, &colorAdjust, &showThrough, &removeDust}) {
            p->ZEZ1800_UI_PopupButton::addPopupItemWithTitle("Off", 0);
            p->ZEZ1800_UI_PopupButton::addPopupItemWithTitle("On", 1);
            p->selectAtRepresentedNumber(1);
            settings.setItem(p->getPopupBT(), Rect(120, y, 180, 24));
            settings.setItem(p->getTitleTxt(), Rect(6, y + 4, 110, 17));
            y -= 30;
        }
        autoTone.setTitleTxtTitle("Auto Tone");
        colorAdjust.setTitleTxtTitle("Color Adjustment");
        showThrough.setTitleTxtTitle("Show-through");
        removeDust.setTitleTxtTitle("Remove Dust");
        threshold.setIconBTImage("BtnThreshold_on", "BtnThreshold_off", "BtnThreshold_d");
        settings.setItem(threshold.getIconBT(), Rect(6, 176, 30, 25));

        exposureView.setViewRect(0, 52, 320, 120);
        exposureView.setFullHeight(120);
        exposureView.setCloseHeight(24);
        exposureOpen.setPushBTImage("BT_SPREAD", "BT_FOLD");
        exposureOpen.setTitleTxtTitle("Exposure");
        exposureView.setItem(exposureOpen.getPushBT(), Rect(4, 96, 20, 20));
        exposureView.setItem(exposureOpen.getTitleTxt(), Rect(28, 98, 200, 17));
        exposure.setIntValue(100);
        exposure.setUnitTxtTitle("%");
        exposureView.setItem(exposure.getNumberTxtF(), Rect(120, 66, 50, 22));
        exposureView.setItem(exposure.getStepper(), Rect(172, 64, 19, 27));
        exposureView.setItem(exposure.getUnitTxt(), Rect(194, 70, 30, 17));
        exposureButtons.setTitleTxtTitleForCrop("Exposure of the crop");
        exposureButtons.setTitleTxtTitleForFrame("Exposure of the frame");
        exposureButtons.setApplyBTTitle("Apply");
        exposureButtons.setResetBTTitle("Reset");
        exposureButtons.setTwoButtons(false);
        exposureButtons.setOnState(false);
        exposureView.setItem(exposureButtons.getTitleTxt(), Rect(6, 40, 200, 17));
        exposureView.setItem(exposureButtons.getApplyBT(), Rect(210, 30, 90, 30));
        exposureView.setItem(exposureButtons.getResetBT(), Rect(210, 30, 90, 30));
        settings.setItem(exposureView.getView(), exposureView.getViewRect());

        scanSettingView.setViewRect(0, 26, 320, 26);
        scanSettingOpen.setPushBTImage("BT_SPREAD", "BT_FOLD");
        scanSettingOpen.setTitleTxtTitle("Scan Settings");
        scanSettingOpen.setOnState(false);
        scanSettingView.setItem(scanSettingOpen.getPushBT(), Rect(4, 3, 20, 20));
        scanSettingView.setItem(scanSettingOpen.getTitleTxt(), Rect(28, 5, 200, 17));
        settings.setItem(scanSettingView.getView(), scanSettingView.getViewRect());
        calibrationView.setViewRect(0, 0, 320, 26);
        calibrationOpen.setPushBTImage("BT_SPREAD", "BT_FOLD");
        calibrationOpen.setTitleTxtTitle("Calibration");
        calibrationOpen.setOnState(false);
        calibrationView.setItem(calibrationOpen.getPushBT(), Rect(4, 3, 20, 20));
        calibrationView.setItem(calibrationOpen.getTitleTxt(), Rect(28, 5, 200, 17));
        settings.setItem(calibrationView.getView(), calibrationView.getViewRect());
        settings.endScrollView();
        content.addSubview(settings.getTitleTxt());
        content.addSubview(settings.getScrollView());

        zoom.setPushBTTitle(std::string("Zoom"), std::string("Back"));
        zoom.setState(true);
        zoom.setPushBTRect(10, 110, 100, 32);
        // The captions are the buttons' titles, as the tab gives them; the pictures carry none.
        preview.setColorPushBTTitle("Preview", ui::Color::blackColor(), ui::Color::grayColor(),
                                    ui::Font::boldSystemFontOfSize(13));
        scan.setColorPushBTTitle("Scan", ui::Color::blackColor(), ui::Color::grayColor(),
                                 ui::Font::boldSystemFontOfSize(13));
        preview.setImage("AdvPrevBtn_n", "AdvPrevBtn_n", "AdvPrevBtn_p", "AdvPrevBtn_d");
        preview.setColorPushBTRect(130, 112, 100, 28);
        scan.setImage("AdvScanBtn_n", "AdvScanBtn_n", "AdvScanBtn_p", "AdvScanBtn_d");
        scan.setColorPushBTRect(250, 112, 100, 28);
        content.addSubview(zoom.getPushBT());
        content.addSubview(preview.getColorPushBT());
        content.addSubview(scan.getColorPushBT());
    }
};

struct uim_adv_widgets_column : ViewFixture {};

TEST_F(uim_adv_widgets_column, TheColumnsTreeAndLookMatchTheirGoldens) {
    window->setFrame(Rect(40, 40, 360, 782), false);
    AdvColumn column(*window->contentView());
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGoldenDump(window->contentView(),
                                               std::string(QL_TEST_DIR) + "/testdata/dumps/adv_column.json"));
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("adv_column")));
}

}  // namespace
