/*
 * Builds four ready-made forms from the widgets, each a view of fixed size with fixed texts,
 * pictures, selections and frames, so that a form comes out the same each time. A constructor
 * configures its widgets first, with items and pictures in place before a selection or state is
 * applied, and then hands their controls to the view, directly or through a toolbar or frame
 * widget. The widgets stay members of the form while the view shares their controls, so the form
 * should outlive any use of its view. The setEnabled methods switch a form's widgets together for
 * a second look.
 */
#include "ui/module/views/widgets/testing/widget_form.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace zez1800::testing {

namespace {

using ui::Rect;

// The origin is 0, 0, so the frames given to the controls count from the form's own corner,
// wherever its window stands.
std::shared_ptr<NoFocusViewC1400> formView(double width, double height) {
    return std::make_shared<NoFocusViewC1400>(Rect(0, 0, width, height));
}

// Adds the controls in list order and skips null ones, so a widget may be listed with a part it
// does not have, such as the image view of a pattern button built without one.
void add(NoFocusViewC1400& view, std::initializer_list<std::shared_ptr<ui::View>> controls) {
    for (const auto& c : controls) {
        if (c) view.addSubview(c);
    }
}

}  // namespace

// The column is ignored; the row alone picks the text. A row outside the list gives an empty value
// instead of reading past the end: with three rows, -1 and 3 both do. The size is cast to int so
// that a negative row is not compared as a huge unsigned number.
cf::Value RowsSource::objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) {
    return row >= 0 && row < static_cast<int>(mRows.size()) ? cf::Value(mRows[row]) : cf::Value();
}

// ---- WidgetForm ----

WidgetForm::WidgetForm() : view(formView(kWidth, kHeight)) {
    radio.setTitleTxtTitle("Radio");
    radio.setTitleTxtRect(10, 372, 120, 17);
    radio.addItem("One");
    radio.addItem("Two");
    radio.setRadioBTRect(10, 322, 120, 46);
    // Selected after the items were added, since there is nothing to select before. This group
    // takes its first item and the next group its second, so the form shows both positions.
    radio.selectItemAtIndex(0);

    prefRadio.setRadioBTActionPostNtf("FormRadioPost");
    prefRadio.setTitleTxtTitle("Side");
    prefRadio.setTitleTxtRect(140, 372, 120, 17);
    prefRadio.addItem("Left");
    prefRadio.addItem("Right");
    prefRadio.setRadioBTRect(140, 322, 120, 46);
    prefRadio.selectItemAtIndex(1);

    checkBox.setCheckBoxActionPostNtf("FormCheckPost");
    checkBox.setTitleTxtTitle("Group");
    checkBox.setTitleTxtRect(280, 372, 130, 17);
    // The box and its caption are separate controls with frames of their own: the box ends at 280
    // + 22 = 302 and the caption starts at 304.
    checkBox.setCheckBoxRect(280, 344, 22, 22);
    checkBox.setCheckBoxTitle("Check");
    checkBox.setCheckBoxTitleTxtRect(304, 346, 100, 17);
    checkBox.check(true);

    box.setTitleTxtTitle("Box");
    box.setTitleTxtRect(10, 302, 190, 17);
    box.setBoxRect(10, 200, 190, 100);
    // The label's frame is meant in the box's coordinates. At y 40 with height 17 it fits the
    // box's height of 100; in the form's coordinates it would miss the box, which starts at y 200.
    box.setItem(ui::TextField::label(Rect(10, 40, 150, 17), "In the box"));

    list.setTitleTxtTitle("List");
    list.setTitleTxtRect(210, 302, 200, 17);
    // 4 points smaller each way than the 200 by 100 scroll view framed at the end of the
    // constructor.
    list.setTableViewRect(0, 0, 196, 96);
    // The list gets a plain pointer to the member rows and does not own it; the destructor takes
    // it back.
    list.setDataSource(&rows);
    list.endScrollView();
    list.reloadData();
    // Follows reloadData, so that the row being selected has already been read from the source.
    list.selectRow(1, false);

    text.setTextFRect(10, 164, 190, 22);
    text.setStringValue(std::string("Text"));

    popup.setPupupBTActionPostNtf("FormPopupPost");
    popup.setTitleTxtTitle("Popup");
    popup.setTitleTxtRect(210, 180, 200, 17);
    popup.setPopupBTRect(210, 154, 200, 26);
    popup.addPopupItemWithTitle("Alpha", 1);
    popup.addPopupItemWithTitle("Beta", 2);
    // Selects by the number given with the item, not by position: 2 is "Beta", the second entry.
    popup.selectAtRepresentedNumber(2);

    push.setPushBTActionPostNtf("FormPushPost");
    push.setPushBTRect(10, 110, 100, 32);
    push.setPushBTTitle("Push");

    colour.setColorPushBTRect(120, 112, 100, 28);
    colour.setImage("PreviewButton_In.tiff", "PreviewButton_Out.tiff", "PreviewButton_Down.tiff", "AdvPrevBtn_d.tiff");

    icon.setIconBTRect(232, 114, 24, 24);
    icon.setIconBTImage("BACK_S.tiff", "BACK_N.tiff", "BACK_G.tiff");
    icon.setTitleTxtTitle("Icon");
    icon.setTitleTxtRect(260, 118, 50, 17);

    iconCG.setIconBezelCGBTActionPostNtf("FormIconPost");
    iconCG.setIconCGBTRect(320, 114, 24, 24);
    iconCG.setIconCGBTColorImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_G.tiff");
    iconCG.setIconCGBTGrayImage("BACK_S.tiff", "BACK_N.tiff", "BACK_G.tiff");

    number.setTitleTxtTitle("Number");
    number.setTitleTxtRect(10, 76, 70, 17);
    number.setNumberTxtFRect(84, 72, 80, 22);
    number.setNumberFormatForFloat(6);
    // Set before the value so that it applies to it. 2.19 shows the difference: plain "%.1f" would
    // print 2.2, while rounding down to one decimal gives 2.1.
    number.setRoundDownWhenDoubleValue(true);
    number.setDoubleValue(2.19, "%.1f");
    number.setImage("CHAIN.tiff");
    number.setImageViewRect(170, 71, 24, 24);

    separator.setRect(10, 58, 400, 5);

    onOff.setIconBTRect(210, 20, 30, 25);
    onOff.setIconBTOnImage("BT_LOCK_ON_S.tiff", "BT_LOCK_ON_N.tiff", "BT_LOCK_ON_G.tiff");
    onOff.setIconBTOffImage("BT_LOCK_OFF_S.tiff", "BT_LOCK_OFF_N.tiff", "BT_LOCK_OFF_G.tiff");
    // Comes after both picture sets are loaded, so the on picture is there to be shown.
    onOff.setOnState(true);

    // The text inside the box and the table inside the scroll view are not listed, as they come
    // along with their containers. A new control has to be added here to appear on the form.
    add(*view, {radio.getTitleTxt(),
                radio.getRadioBT(),
                prefRadio.getTitleTxt(),
                prefRadio.getRadioBT(),
                checkBox.getTitleTxt(),
                checkBox.getCheckBox(),
                checkBox.getCheckBoxTitleTxt(),
                box.getTitleTxt(),
                box.getBox(),
                list.getTitleTxt(),
                list.getScrollView(),
                text.getTextF(),
                popup.getTitleTxt(),
                popup.getPopupBT(),
                push.getPushBT(),
                colour.getColorPushBT(),
                icon.getIconBT(),
                icon.getTitleTxt(),
                iconCG.getIconCGBT(),
                number.getTitleTxt(),
                number.getNumberTxtF(),
                number.getImageView(),
                separator.getSeparator(),
                onOff.getIconOnOffBT()});
    // Framed only after it has joined the form. It spans x 210 to 410 and y 200 to 300, just short
    // of the list's title at y 302.
    list.setScrollViewRect(210, 200, 200, 100);
}

// The table can outlive the form because the view shares it, while rows dies with the form.
// Clearing the source here, before the members are destroyed, keeps the table from asking a source
// that is gone.
WidgetForm::~WidgetForm() { list.setDataSource(nullptr); }

// The box, the list and the separator are left as they are.
void WidgetForm::setEnabled(bool enabled) {
    radio.setEnabled(enabled);
    prefRadio.setEnabled(enabled);
    checkBox.setEnabled(enabled);
    text.setEnabled(enabled);
    popup.setEnabled(enabled);
    push.setEnabled(enabled);
    colour.setEnabled(enabled);
    icon.setEnabled(enabled);
    iconCG.setEnabled(enabled);
    number.setEnabled(enabled);
    onOff.setEnabled(enabled);
}

// ---- StepForm ----

StepForm::StepForm() : view(formView(kWidth, kHeight)) {
    source.setTitleTxtTitle("Select Source");
    source.setTitleTxtRect(10, 376, 200, 17);
    source.setPopupBTRect(10, 350, 200, 26);
    source.addPopupItemWithTitle("Platen", 1);
    source.addPopupItemWithTitle("Feeder", 6);
    // Again a number, not a position: 1 is "Platen" and 6 would be "Feeder".
    source.selectAtRepresentedNumber(1);

    preview.setTitleTxtTitle("Preview");
    preview.setTitleTxtRect(10, 328, 200, 17);
    preview.setColorPushBTRect(10, 298, 100, 28);
    preview.setImage("PreviewButton_In.tiff", "PreviewButton_Out.tiff", "PreviewButton_Down.tiff", "AdvPrevBtn_d.tiff");

    destination.setTitleTxtTitle("Destination");
    destination.setTitleTxtRect(10, 274, 200, 17);
    destination.setPopupBTRect(10, 248, 200, 26);
    // These calls only fill the two lists. "Print" and "Film print" can both use number 0 because
    // they are in different lists.
    destination.addPopupItemWithTitle_number_isFilm("Print", 0, false);
    destination.addPopupItemWithTitle_number_isFilm("Display", 1, false);
    destination.addPopupItemWithTitle_number_isFilm("Film print", 0, true);
    // Must come before the selection: it fills the pop-up with "Print" and "Display" and leaves
    // nothing selected. Number 1 then picks "Display".
    destination.setPlatenModeMenu();
    destination.selectAtRepresentedNumber(1);

    outputSize.setTitleTxtTitle("Output Size");
    outputSize.setTitleTxtRect(10, 226, 200, 17);
    outputSize.setPopupBTRect(10, 200, 200, 26);
    outputSize.addPopupItemWithTitle("Flexible", 0);
    outputSize.select(0);

    direction.setIconBTRect(220, 202, 24, 24);
    direction.setIconBTImage("BtnDirection_on.icns", "BtnDirection_off.icns", "BtnDirection_d.icns");
    direction.setTitleTxtTitle("Turn");
    direction.setTitleTxtRect(248, 206, 50, 17);

    adjustCrop.setImage("AdjustCrop.icns");
    adjustCrop.setImageViewRect(10, 160, 32, 32);
    adjustCrop.setTitleTxtTitle("Adjust the frames");
    adjustCrop.setTitleTxtRect(46, 168, 200, 17);

    correctTitle.setPlaneLabel();
    correctTitle.setStringValue(std::string("Image Correction"));
    correctTitle.setTextFRect(10, 136, 250, 17);

    // This check box has no post name of its own, so the form supplies one, unlike for the step
    // widgets that post fixed names.
    backlight.setCheckBoxActionPostNtf("LightCorrectCheckPost");
    backlight.setCheckBoxRect(10, 106, 20, 20);
    backlight.setImage(std::string("BACKLIGHT_ON.tiff"), std::string("BACKLIGHT_N.tiff"),
                       std::string("BACKLIGHT_G.tiff"));
    backlight.setImageViewRect(34, 104, 24, 24);
    backlight.setCheckBoxTitle("Backlight Correction");
    backlight.setCheckBoxTitleTxtRect(62, 108, 200, 17);

    gutter.setCheckBoxActionPostNtf("BookCorrectCheckPost");
    gutter.setCheckBoxRect(10, 76, 20, 20);
    gutter.setImage(std::string("BOOKSHADOW_ON.tiff"), std::string("BOOKSHADOW_N.tiff"),
                    std::string("BOOKSHADOW_G.tiff"));
    gutter.setImageViewRect(34, 74, 24, 24);
    gutter.setCheckBoxTitle("Gutter Shadow Correction");
    gutter.setCheckBoxTitleTxtRect(62, 78, 200, 17);
    // Has to follow setImage, which shows the unchecked picture. The form thus has one box of each
    // kind: the first stays with BACKLIGHT_N.tiff, this one changes to BOOKSHADOW_ON.tiff.
    gutter.check(true);

    pattern.setPushBTRect(10, 40, 140, 28);
    pattern.setPushBTTitle("Colour Pattern");
    pattern.setImage_16("FADINGCORRECT_ON.tiff", "FADINGCORRECT_G.tiff");
    // Takes effect only if the button has an image view. The picture, set to 16 by 16 points, is
    // then drawn unscaled inside the 24 by 24 frame.
    pattern.setImageViewRect(156, 42, 24, 24);

    scan.setTitleTxtTitle("Scan");
    scan.setTitleTxtRect(190, 48, 100, 17);
    scan.setColorPushBTRect(190, 8, 100, 28);
    scan.setImage("ScanButton_In.tiff", "ScanButton_Out.tiff", "ScanButton_Down.tiff", "AdvScanBtn_d.tiff");

    add(*view, {source.getTitleTxt(),         source.getPopupBT(),
                preview.getTitleTxt(),        preview.getColorPushBT(),
                destination.getTitleTxt(),    destination.getPopupBT(),
                outputSize.getTitleTxt(),     outputSize.getPopupBT(),
                direction.getIconBT(),        direction.getTitleTxt(),
                adjustCrop.getImageView(),    adjustCrop.getTitleTxt(),
                correctTitle.getTextF(),      backlight.getCheckBox(),
                backlight.getImageView(),     backlight.getCheckBoxTitleTxt(),
                gutter.getCheckBox(),         gutter.getImageView(),
                gutter.getCheckBoxTitleTxt(), pattern.getPushBT(),
                pattern.getImageView(),       scan.getTitleTxt(),
                scan.getColorPushBT()});
}

// The crop text and the correction title are not switched; ZEZ1800_UI_AdjustCropText has no
// enabled state at all. For the two check boxes this also swaps the picture: the disabled one when
// false, the one for the check mark when true again.
void StepForm::setEnabled(bool enabled) {
    source.setEnabled(enabled);
    preview.setEnabled(enabled);
    destination.setEnabled(enabled);
    outputSize.setEnabled(enabled);
    direction.setEnabled(enabled);
    backlight.setEnabled(enabled);
    gutter.setEnabled(enabled);
    pattern.setEnabled(enabled);
    scan.setEnabled(enabled);
}

// ---- ToolbarStrip ----

ToolbarStrip::ToolbarStrip() : view(formView(kWidth, kHeight)) {
    toolbar.setToolViewRect(0, 0, kWidth, kHeight);
    // One row of the table below. The button is a reference, so copying a row into the list still
    // configures the form's own member, and the const loop variable does not prevent it.
    struct Tool {
        ZEZ1800_UI_ToolButton& button;
        const char* name;
        std::int32_t offState;
        const char* picture;
        double x;
    };
    for (const Tool& t : {Tool{crop, "ToolCropButtonPost", 0, "TB_SELECT_CLOP", 5},
                          Tool{hand, "ToolHandButtonPost", 0, "TB_SELECT_KOMA", 33},
                          Tool{rotate, "ToolLeftRotateButtonPost", 1, "TB_TURN_LEFT", 71},
                          Tool{help, "ToolHelpButtonPost", 1, "TB_HELP", 99}}) {
        const std::string base(t.picture);
        t.button.setToolbarBTActionPostNtf(t.name, t.offState);
        // The three file names come from one stem: "TB_HELP" gives TB_HELP_S.tiff, TB_HELP_N.tiff
        // and TB_HELP_G.tiff.
        t.button.setToolBTImage(base + "_S.tiff", base + "_N.tiff", base + "_G.tiff");
        // The buttons are 23 wide and neighbours stand 28 apart, which leaves 5 points between
        // them. The wider step from 33 to 71 makes room for the separator at 62 to 67.
        t.button.setToolBTRect(ui::Rect(t.x, 30, 23, 23));
        toolbar.setItem(t.button.getToolBT());
    }
    // Done after the loop has loaded the pictures. With one button on and another disabled, a
    // single strip shows several button states.
    crop.setOnState(true);
    help.setEnabled(false);

    separator.setRect(62, 29, 5, 25);
    toolbar.setItem(separator.getSeparator());

    thumbnail.setThumbnailOnImage("TB_PHOTO_S.tiff", "TB_PHOTO_N.tiff", "TB_PHOTO_G.tiff");
    thumbnail.setThumbnailOffImage("TB_PLATEN_S.tiff", "TB_PLATEN_N.tiff", "TB_PLATEN_G.tiff");
    // The mode is chosen once both picture sets are loaded.
    thumbnail.setThumbnailMode(true);
    thumbnail.setToolBTRect(ui::Rect(127, 30, 23, 23));
    toolbar.setItem(thumbnail.getToolBT());

    allCrop.setPushBTRect(160, 4, 90, 22);
    allCrop.setPushBTTitle("All Crops");
    allFrame.setPushBTRect(255, 4, 90, 22);
    allFrame.setPushBTTitle("All Frames");
    multiCrop.setPushBTTitle(std::string("Reset"), std::string("Apply"));
    multiCrop.setPushBTRect(0, 4, 90, 22);
    // Moves the button from x 0 to its place in the row: the three start at 160, 255 and 350, each
    // 90 wide with 5 points between.
    multiCrop.setPushBTOriginX(350);
    multiCrop.setPushBTTitle("Apply");
    // The casts give the braced list a single element type, which the loop needs when the buttons
    // are of different classes.
    for (ZEZ1800_UI_PushButton* b :
         {static_cast<ZEZ1800_UI_PushButton*>(&allCrop), static_cast<ZEZ1800_UI_PushButton*>(&allFrame),
          static_cast<ZEZ1800_UI_PushButton*>(&multiCrop)}) {
        toolbar.setItem(b->getPushBT());
    }
    view->addSubview(toolbar.getToolView());
}

// ---- PreviewArea ----

PreviewArea::PreviewArea() : view(formView(kWidth, kHeight)) {
    frame.setFrameViewRect(0, 0, kWidth, kHeight);
    // Both titles are in place before changeTitle runs below.
    preview.setPlatenTitle(std::string("Platen"));
    preview.setADFTitle(std::string("Document Feeder"));
    preview.setScrollViewRect(10, 40, 300, 240);
    preview.setImageViewRect(ui::Rect(0, 0, 296, 236));
    preview.setTitleRect(10, 200, 280, 24);
    preview.changeTitle(false, false);
    // The rects are read back from the preview widget here, so its own frames must be set before
    // this point.
    frame.setSimplePreview(preview.getShadowView(), preview.getShadowViewRect());
    frame.addView(preview.getScrollView(), preview.getScrollViewRect());

    thumbs.setBackBTImage("BtnBackThumb_On.tiff", "BtnBackThumb_Off.tiff", "BtnBackThumb_Down.tiff", "");
    thumbs.setNextBTImage("BtnNextThumb_On.tiff", "BtnNextThumb_Off.tiff", "BtnNextThumb_Down.tiff", "");
    thumbs.setBackBTRect(120, 6, 24, 24);
    thumbs.setNextBTRect(166, 6, 24, 24);
    // Only the back button is disabled, so the pair shows one button in each state.
    thumbs.setEnabledBackBT(false);
    frame.addView(thumbs.getBackBT(), thumbs.getBackBTRect());
    frame.addView(thumbs.getNextBT(), thumbs.getNextBTRect());
    // The form gets this one view; the preview and the thumbnail buttons hang below it through the
    // frame widget.
    view->addSubview(frame.getFrameView());
}

}  // namespace zez1800::testing
