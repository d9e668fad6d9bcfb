/*
 * Builds dialog forms filled with fixed sample values, one class per dialog. Each constructor
 * makes an empty root view, gives its widget members titles, frames and values, and then adds
 * their controls to that view; small helpers cover the groups that recur. Images come from
 * rgbGradient and table rows from TextRows, and the forms keep both as members beside the widgets
 * that use them. Frames are set by hand with y growing upwards. The preferences form differs in
 * that its controls go into tab pages and the root view receives just the tab view.
 */
#include "ui/module/views/widgets/dialogs/testing/dialog_forms.h"

#include "platform/ui/cell.h"
#include "platform/ui/font.h"

namespace zez1800::testing {

namespace {

using ui::Rect;

std::shared_ptr<NoFocusViewC1400> formView(double width, double height) {
    return std::make_shared<NoFocusViewC1400>(Rect(0, 0, width, height));
}

// Controls are added in list order, so a later one lies in front where two overlap. Null entries
// are skipped, which lets a caller list a control that a widget may not have.
void add(ui::View& view, std::initializer_list<std::shared_ptr<ui::View>> controls) {
    for (const auto& c : controls) {
        if (c) view.addSubview(c);
    }
}

ui::Font small() { return ui::Font::systemFontOfSize(10); }

// Lays out one number input around the baseline y: field from y to y + 22, title from y + 24 up,
// stepper from y - 2 with height 27 so that it is roughly centred on the field. For y = 20 the
// title covers 44 to 58.
template <class Input>
void placeInput(ui::View& view, Input& input, const std::string& title, double y, int value) {
    input.setAction();
    input.setTitleTxtTitle(title);
    input.setTitleTxtRect(10, y + 24, 120, 14);
    input.setNumberTxtFRect(10, y, 40, 22);
    input.getNumberTxtF()->setFont(small());
    input.setStepperRect(52, y - 2, 15, 27);
    input.setSliderRect(72, y, 110, 21);
    input.setStringValue(std::to_string(value));
    // The slider copies its value from the field, so the text has to be in the field first.
    input.getSlider()->takeIntValueFrom(input.getNumberTxtF().get());
    add(view, {input.getTitleTxt(), input.getNumberTxtF(), input.getStepper(), input.getSlider()});
}

template <class Channel>
void fillChannels(Channel& popup, bool colour) {
    popup.setPopupBTAction();
    popup.setTitleTxtTitle("Channel:");
    popup.setPopupBTFont(small());
    // Index 0 is the overall channel in either case, Master or Gray, so the select(0) below fits
    // both. The colour order is master, red, green, blue.
    if (colour) {
        for (const char* title : {"Master", "Red", "Green", "Blue"}) popup.addPopupItem(title);
    } else {
        popup.addPopupItem("Gray");
    }
    popup.select(0);
}

// A channel pop-up over its graph of the 80 x 60 pixels, master shown, x points to the right.
template <class Channel, class Graph>
void channelAndGraph(Channel& channel, Graph& graph, double x, bool colour, const std::vector<std::uint8_t>& pixels) {
    // Everything is offset by x so that the same block can stand twice in one form: at 0 it
    // reaches to 170, and the histogram form puts the second one at 190.
    fillChannels(channel, colour);
    channel.setTitleTxtRect(x + 10, 272, 60, 14);
    channel.setPopupBTRect(x + 70, 266, 100, 22);
    graph.setGraphViewRect(x + 15, 100, 150, 150);
    // The size must agree with the rgbGradient(80, 60) call that made the pixels: 80 * 60 * 3 =
    // 14400 bytes.
    graph.setImgData(80, 60, pixels.data(), pixels.size());
    graph.getPreviewInfo(true);
    graph.setChannel(0);
}

// The row titles and the "before" values of one pixel; the layout keeps those it has.
void showPixel(zez1800::dialogs::PixelValueFields& v) {
    v.setRedTitle("R:");
    v.setGreenTitle("G:");
    v.setBlueTitle("B:");
    v.setGrayTitle("K:");
    v.redValueSet("201");
    v.greenValueSet("96");
    v.blueValueSet("33");
    v.grayValueSet("140");
}

}  // namespace

// Returns a picture of w x h pixels, three bytes each in red, green, blue order, row by row. Both
// sides must be at least 2, since the formulas divide by w - 1 and h - 1.
std::vector<std::uint8_t> rgbGradient(int w, int h) {
    std::vector<std::uint8_t> px;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    px.reserve(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // t runs from 0 at the first pixel to 1 at the last, with x weighing three times as
            // much as y. At the end of the first row t is 0.75.
            const double t = (3.0 * x / (w - 1) + 1.0 * y / (h - 1)) / 4;
            // Squaring t shifts red towards dark values, and 0.5 is added for rounding: t = 0.75
            // gives 143. Green rises with y alone and blue falls with x from 255 to 55, so the
            // three channels have clearly different distributions. The first pixel is 0, 0, 255
            // and the last 255, 255, 55.
            px.push_back(static_cast<std::uint8_t>(255 * t * t + 0.5));
            px.push_back(static_cast<std::uint8_t>(255 * y / (h - 1)));
            px.push_back(static_cast<std::uint8_t>(255 - 200 * x / (w - 1)));
        }
    }
    return px;
}

cf::Value TextRows::objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) {
    // The column is ignored, so each column would show the same text. A row below 0 or past the
    // end yields an empty value instead of reading outside the vector.
    return row >= 0 && row < static_cast<int>(mRows.size()) ? cf::Value(mRows[row]) : cf::Value();
}

// ---- threshold ----

ThresholdForm::ThresholdForm() : view(formView(kWidth, kHeight)), pixels(rgbGradient(96, 64)) {
    graph.setGraphViewRect(20, 90, 150, 150);
    // 96 and 64 repeat the size passed to rgbGradient in the initialiser; change them together.
    graph.setImgData(96, 64, pixels.data(), pixels.size());
    graph.getPreviewInfo(true);
    // The same 128 goes to the number input below. Nothing here links graph and input, so the two
    // values have to be kept equal by hand.
    graph.setThreshold(128);
    // The two captions split the graph's width in halves, 20 to 95 and 95 to 170, and their
    // alignment pushes the words to the outer edges. Light is on the left here, while the tone
    // form has dark on the left.
    light.setTitleTxtTitle("Light");
    light.setTitleTxtRect(20, 74, 75, 14);
    light.getTitleTxt()->setAlignment(ui::LeftTextAlignment);
    dark.setTitleTxtTitle("Dark");
    dark.setTitleTxtRect(95, 74, 75, 14);
    dark.getTitleTxt()->setAlignment(ui::RightTextAlignment);
    add(*view, {graph.getGraphView(), light.getTitleTxt(), dark.getTitleTxt()});
    placeInput(*view, input, "Threshold level", 20, 128);
}

// ---- tone ----

ToneForm::ToneForm() : view(formView(kWidth, kHeight)) {
    // The left half, up to about x = 180, holds brightness and contrast; the curve with its
    // channel and preset pop-ups starts at x = 210.
    fillChannels(bcChannel, true);
    bcChannel.setTitleTxtRect(10, 272, 60, 14);
    bcChannel.setPopupBTRect(70, 266, 110, 22);
    bcGraph.setGraphViewRect(20, 110, 150, 150);
    bcGraph.setChannel(0);
    // Just the first of the four channels is changed. Its 30 and 40 are repeated in the number
    // inputs further down and must match them for the form to be consistent.
    bcGraph.setBrightness(30, 0, 0, 0);
    bcGraph.setContrast(40, 0, 0, 0);
    dark.setTitleTxtTitle("Dark");
    dark.setTitleTxtRect(20, 94, 75, 14);
    dark.getTitleTxt()->setAlignment(ui::LeftTextAlignment);
    bright.setTitleTxtTitle("Bright");
    bright.setTitleTxtRect(95, 94, 75, 14);
    bright.getTitleTxt()->setAlignment(ui::RightTextAlignment);
    add(*view, {bcChannel.getTitleTxt(), bcChannel.getPopupBT(), bcGraph.getGraphView(), dark.getTitleTxt(),
                bright.getTitleTxt()});
    // The rows are stacked closely: the contrast title ends at 46, the brightness stepper starts
    // at 52, and the brightness title ends at 92, just under the captions at 94.
    placeInput(*view, brightness, "Brightness", 54, 30);
    placeInput(*view, contrast, "Contrast", 8, 40);

    fillChannels(curveChannel, true);
    curveChannel.setTitleTxtRect(210, 272, 60, 14);
    curveChannel.setPopupBTRect(270, 266, 110, 22);
    presets.setPopupBTAction();
    presets.setTitleTxtTitle("Preset:");
    presets.setTitleTxtFont(small());
    presets.setTitleTxtRect(210, 246, 62, 14);
    presets.setPopupBTRect(270, 240, 110, 22);
    presets.setPopupBTFont(small());
    const char* names[] = {"None", "Overexposure", "Underexposure", "High contrast", "Negative to positive", "Custom"};
    // Each item gets its number at the position addPopupItem returned, so later selection goes by
    // number and does not depend on where the item sits in the menu.
    for (int i = 0; i < 6; ++i) presets.setRepresentedNumberAtIndex(presets.addPopupItem(names[i]), i);
    // 5 is the number of "Custom", and the tone table below starts with the same 5, so pop-up and
    // curve agree for the master channel.
    presets.selectAtRepresentedNumber(5);
    TagPoint points[4][15] = {};
    for (auto& c : points) {
        // The two end points come first, not in order of x, and the inner points follow. A channel
        // whose count is 2 thereby uses exactly the ends.
        c[0] = {0, 0};
        c[1] = {255, 255};
        c[2] = {50, 80};
        c[3] = {128, 110};
        c[4] = {200, 220};
    }
    // The master channel uses all five points and the others just (0, 0) and (255, 255). The
    // remaining slots of the 15 stay zero and lie beyond the counts.
    const std::int32_t counts[4] = {5, 2, 2, 2};
    curve.setGraphViewRect(230, 60, 150, 150);
    curve.setUserCurvePoint(points);
    curve.setUserCurveCount(counts);
    curve.setSelectPopupFIVE(true);
    curve.setChannel(0);
    curve.setToneSelectTable(5, 0, 0, 0);
    add(*view, {curveChannel.getTitleTxt(), curveChannel.getPopupBT(), presets.getTitleTxt(), presets.getPopupBT(),
                curve.getGraphView()});
}

// ---- histogram and final review ----

HistogramForm::HistogramForm(bool colour) : view(formView(kWidth, kHeight)), pixels(rgbGradient(80, 60)) {
    // One value serves both graphs, so that histogram and final review are in the same mode as the
    // channel lists filled from colour.
    const std::int32_t mode = colour ? 3 : 1;
    channelAndGraph(histoChannel, histogram, 0, colour, pixels);
    histogram.setColorMode(mode);
    // The first channel has its points moved inwards, to 10, 120 and 240, while the other three
    // keep 0, 128 and 255. Within each channel black < mid < white holds.
    histogram.setBlackPoint(10, 0, 0, 0);
    histogram.setMidPoint(120, 128, 128, 128);
    histogram.setWhitePoint(240, 255, 255, 255);
    histogram.setGrayPoint(128, 128, 128, 128);
    // Of the last two arguments, the first is 0 for the histogram's view and 1 for the final
    // review's, and the second is 0 for colour and 1 for gray. The gray views get smaller frames
    // to suit.
    histoValues = colour ? std::make_shared<ZEZ1800_FRPixelValueView>(Rect(10, 60, 160, 19), 0, 0)
                         : std::make_shared<ZEZ1800_FRPixelValueView>(Rect(10, 60, 40, 19), 0, 1);
    showPixel(*histoValues);

    channelAndGraph(finalChannel, finalReview, 190, colour, pixels);
    finalReview.setColor(mode);
    finalReview.setBrightness(20, 0, 0, 0);
    finalReview.setContrast(10, 0, 0, 0);
    finalReview.setMonitorGamma(1.0f);
    // The patch is a copy of the first kPatchBytes bytes in row order, not a square cut out of the
    // picture. The picture's 14400 bytes must be at least that many.
    auto patch =
        std::make_shared<std::vector<std::uint8_t>>(pixels.begin(), pixels.begin() + ZEZ1800_FRZoomView::kPatchBytes);
    // This place overlaps the histogram graph, which spans 15 to 165 by 100 to 250, so the zoom
    // view comes after the graph in the list below.
    zoom.setZoomViewRect(10, 140, 63, 63);
    zoom.getZoomViewData(patch);
    // The numbers repeat those showPixel writes into the value views, so the zoom and the "before"
    // values describe one and the same pixel.
    if (colour)
        zoom.setRGB(201, 96, 33);
    else
        zoom.setGray(140);
    zoom.setHidden(true);  // the dialog shows it while the mouse is over the preview
    finalValues = colour ? std::make_shared<ZEZ1800_FRPixelValueView>(Rect(220, 0, 122, 80), 1, 0)
                         : std::make_shared<ZEZ1800_FRPixelValueView>(Rect(220, 0, 122, 40), 1, 1);
    finalValues->setOriginTitle("Original");
    finalValues->setCurrentTitle("Current");
    showPixel(*finalValues);
    // Only the final review has a second set of values, for the pixel after the changes; the
    // histogram's view shows a single set.
    finalValues->afterRedValueSet("212");
    finalValues->afterGreenValueSet("104");
    finalValues->afterBlueValueSet("30");
    finalValues->afterGrayValueSet("151");
    add(*view, {histoChannel.getTitleTxt(), histoChannel.getPopupBT(), histogram.getGraphView(), histoValues,
                finalChannel.getTitleTxt(), finalChannel.getPopupBT(), finalReview.getGraphView(), zoom.getZoomView(),
                finalValues});
}

// ---- output sizes ----

OutputSizeForm::OutputSizeForm() : view(formView(kWidth, kHeight)) {
    destination.setPopupBTAction();
    destination.setTitleTxtTitle("Destination:");
    destination.setTitleTxtRect(10, 232, 90, 17);
    destination.setPopupBTRect(100, 226, 120, 26);
    destination.addPopupItem("Print");
    destination.addPopupItem("Display");
    destination.select(0);
    name.setTextFRect(10, 190, 175, 22);
    name.setStringFormat(32);
    name.setStringValue(std::string("New setting"));
    width.setNumberFAction();
    width.setTitleTxtTitle("Width:");
    width.setTitleTxtRect(196, 194, 54, 17);
    width.setNumberFormatForFloat(7);
    width.setNumberTxtFRect(250, 190, 60, 22);
    width.setDoubleValue(8.9, "%.1f");
    height.setNumberFAction();
    height.setTitleTxtTitle("Height:");
    height.setTitleTxtRect(196, 164, 54, 17);
    height.setNumberFormatForFloat(7);
    height.setNumberTxtFRect(250, 160, 60, 22);
    height.setDoubleValue(12.7, "%.1f");
    unit.setPopupBTAction();
    unit.setTitleTxtTitle("Unit:");
    unit.setTitleTxtRect(320, 194, 40, 17);
    unit.setPopupBTRect(320, 166, 90, 26);
    const char* units[] = {"inches", "cm", "pixels"};
    for (int i = 0; i < 3; ++i) unit.setRepresentedNumberAtIndex(unit.addPopupItem(units[i]), i);
    // Selects "cm", so the width 8.9 and height 12.7 above read as centimetres.
    unit.selectAtRepresentedNumber(1);
    // The lists are of different classes, and a braced list needs one element type, hence the
    // casts to their common base.
    for (auto* list : {static_cast<zez1800::dialogs::ReselectList*>(&printList),
                       static_cast<zez1800::dialogs::ReselectList*>(&screenList)}) {
        // The table is 4 smaller each way than the 190 x 120 scroll view it gets at the end of the
        // constructor.
        list->setTableViewRect(0, 0, 186, 116);
        list->endScrollView();
    }
    printList.setTitleTxtTitle("Print sizes");
    printList.setTitleTxtRect(10, 142, 190, 17);
    // The list is given the address of a member, not a copy, so the rows must stay alive as long
    // as it is set; the destructor takes it back.
    printList.setDataSource(&printRows);
    printList.setPrintListAction();
    screenList.setTitleTxtTitle("Screen sizes");
    screenList.setTitleTxtRect(220, 142, 190, 17);
    screenList.setDataSource(&screenRows);
    screenList.setScreenDispListAction();
    // Reloading needs the data sources set above, and the row selection has to follow it, once the
    // list knows its rows. The screen list is left without a selection.
    printList.reloadData();
    screenList.reloadData();
    printList.selectRow(0, false);
    add(*view,
        {destination.getTitleTxt(), destination.getPopupBT(), name.getTextF(), width.getTitleTxt(),
         width.getNumberTxtF(), height.getTitleTxt(), height.getNumberTxtF(), unit.getTitleTxt(), unit.getPopupBT(),
         printList.getTitleTxt(), printList.getScrollView(), screenList.getTitleTxt(), screenList.getScrollView()});
    printList.setScrollViewRect(10, 20, 190, 120);
    screenList.setScrollViewRect(220, 20, 190, 120);
}

OutputSizeForm::~OutputSizeForm() {
    // The rows are members of this form and disappear with it. Clearing the sources first keeps
    // the lists from asking for rows that have already been destroyed.
    printList.setDataSource(nullptr);
    screenList.setDataSource(nullptr);
}

// ---- preferences ----

PreferencesForm::PreferencesForm() : view(formView(kWidth, kHeight)) {
    // The positions follow the argument order, so the tabs appear as preview, scan, colour
    // setting, scanner.
    tabs.setTabViewItemIndex(0, 1, 2, 3);
    tabs.setPreviewTabViewLabel("Preview");
    tabs.setScanTabViewLabel("Scan");
    tabs.setColorSettingTabViewLabel("Color Settings");
    tabs.setScannerTabViewLabel("Scanner");

    previewText.setText("Crop frame after preview:", 20, 220, 300, 17);
    // The frame is read back from the widget, so the call that sets it has to come first. The
    // pop-ups below skip that step and get their frames directly from the tab call.
    tabs.setPreviewTabViewItem(previewText.getText(), previewText.getTextRect());
    adfSize.setTitleTxtTitle("Document size (feeder):");
    adfSize.addPopupItemWithTitle("A4", 1);
    adfSize.addPopupItemWithTitle("Letter", 2);
    // 1 is the number attached to "A4", not a menu position; by position it would be 0.
    adfSize.selectAtRepresentedNumber(1);
    tabs.setPreviewTabViewItem(adfSize.getTitleTxt(), Rect(20, 180, 170, 17));
    tabs.setPreviewTabViewItem(adfSize.getPopupBT(), Rect(200, 176, 150, 26));
    adfDuplexSize.setTitleTxtTitle("Document size (duplex):");
    adfDuplexSize.addPopupItemWithTitle("A4", 1);
    adfDuplexSize.selectAtRepresentedNumber(1);
    // Gives the form one pop-up in its disabled state, with a greyed title, beside the enabled one
    // above.
    adfDuplexSize.setEnabled(false);
    tabs.setPreviewTabViewItem(adfDuplexSize.getTitleTxt(), Rect(20, 146, 170, 17));
    tabs.setPreviewTabViewItem(adfDuplexSize.getPopupBT(), Rect(200, 142, 150, 26));

    tempDir.setTextFRect(20, 200, 360, 22);
    tempDir.setStringValue(std::string("/Users/someone/Library/Caches/Scanner Driver/Temporary Files/Preview Images"));
    tabs.setScanTabViewItem(tempDir.getTextF(), tempDir.getTextFRect());
    sound.setTextFRect(20, 160, 360, 22);
    sound.setStringValue(std::string("/System/Library/Sounds/Glass.aiff"));
    tabs.setScanTabViewItem(sound.getTextF(), sound.getTextFRect());

    colorSetting.setRecommend("Recommended", 20, 220, 200, 18);
    colorSetting.setColorSync("Color matching", 20, 196, 200, 18);
    colorSetting.setNone("None", 20, 172, 200, 18);
    // The three controls must exist by now: selection skips a missing one, and the loop below
    // would call frame() on a null pointer.
    colorSetting.selectItemAtIndex(1);
    for (const auto& c : {colorSetting.getRecommend(), colorSetting.getColorSync(), colorSetting.getNone()}) {
        tabs.setColorSettingTabViewItem(c, c->frame());
    }
    inputProfile.setTitleTxtTitle("Source:");
    inputProfile.addPopupItemWithTitle("Scanner RGB", 0);
    inputProfile.selectAtRepresentedNumber(0);
    tabs.setColorSettingTabViewItem(inputProfile.getTitleTxt(), Rect(40, 140, 80, 17));
    tabs.setColorSettingTabViewItem(inputProfile.getPopupBT(), Rect(120, 136, 200, 26));
    outputProfile.setTitleTxtTitle("Target:");
    outputProfile.addPopupItemWithTitle("sRGB", 0);
    outputProfile.selectAtRepresentedNumber(0);
    tabs.setColorSettingTabViewItem(outputProfile.getTitleTxt(), Rect(40, 110, 80, 17));
    tabs.setColorSettingTabViewItem(outputProfile.getPopupBT(), Rect(120, 106, 200, 26));
    gamma.setTitle("Gamma:", 40, 70, 100, 17);
    // Shows as "2.20", and the stepper takes the same value from the field.
    gamma.setDoubleValue(2.2);
    tabs.setColorSettingTabViewItem(gamma.getTitle(), gamma.getTitleRect());
    gamma.setNumberFieldRect(140, 66, 50, 22);
    tabs.setColorSettingTabViewItem(gamma.getNumberField(), gamma.getNumberFieldRect());
    // Same offsets as in placeInput: 2 to the right of the field's end at 190 and 2 below its
    // lower edge at 66.
    gamma.setStepperRect(192, 64, 15, 27);
    tabs.setColorSettingTabViewItem(gamma.getStepper(), gamma.getStepperRect());

    calibration.setTitleTxtTitle("Calibration:");
    calibration.addPopupItemWithTitle("Standard", 0);
    calibration.addPopupItemWithTitle("Every scan", 1);
    calibration.selectAtRepresentedNumber(0);
    tabs.setScannerTabViewItem(calibration.getTitleTxt(), Rect(20, 220, 90, 17));
    tabs.setScannerTabViewItem(calibration.getPopupBT(), Rect(110, 216, 150, 26));
    lampOff.setTitle("Lamp off:", 20, 180, 90, 17);
    // 16 is a multiple of 4 inside the range 4 to 56, so one step up shows 20 and one step down
    // 12.
    lampOff.setIntValue(16);
    lampOff.setUnit("minutes", 190, 180, 60, 17);
    // These frames must be set before the tab calls below read them back, or the controls would be
    // placed with whatever frame they had before.
    lampOff.setNumberFieldRect(110, 176, 50, 22);
    lampOff.setStepperRect(162, 174, 15, 27);
    tabs.setScannerTabViewItem(lampOff.getTitleF(), lampOff.getTitleRect());
    tabs.setScannerTabViewItem(lampOff.getNumberField(), lampOff.getNumberFieldRect());
    tabs.setScannerTabViewItem(lampOff.getStepper(), lampOff.getStepperRect());
    tabs.setScannerTabViewItem(lampOff.getUnit(), lampOff.getUnitRect());

    // Until this call the filled pages are not connected to their tabs. Adding the tab view to the
    // root then brings in every control placed above, so none is added to the root by itself.
    tabs.endTabView();
    view->addSubview(tabs.getTabView());
}

}  // namespace zez1800::testing
