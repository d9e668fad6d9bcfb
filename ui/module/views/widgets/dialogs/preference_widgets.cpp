/*
 * Wires up the controls of a preferences dialog: each constructor configures its controls and
 * gives them action lambdas that post a fixed name together with the control or widget concerned.
 * When one control affects another, as with the stepper and its field or the three radio controls,
 * the handler brings them into line first and posts last, so a receiver reads the new state. The
 * setters that the dialog calls to load values make no post themselves. Current values live in the
 * controls, not in extra members. The tab view is built in stages: tab order, then contents, then
 * endTabView to join the two.
 */
#include "ui/module/views/widgets/dialogs/preference_widgets.h"

#include <cmath>

#include "platform/sys/sys.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/font.h"
#include "ui/module/views/view_support.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/text_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::dialogs;
using zez1800::widgets::post;
using zez1800::widgets::rect;
using zez1800::widgets::setCaptionColor;

namespace {

// From 10.3 on path fields truncate in the middle; a version that cannot be read counts as new.
bool pathsTruncateInTheMiddle() {
    SInt32 version = 0;
    // The system version is packed one hex digit per minor part, so 10.2.8 reads 0x1028 and gives
    // false, while 10.3 reads 0x1030 and gives true. 0x102F is the largest value that still
    // belongs to 10.2.
    return Gestalt(gestaltSystemVersion, &version) != noErr || version > 0x102F;
}

// A label a platform text field makes: no background, no bezel, not editable, an empty placeholder.
void prefLabel(ui::TextField& field) {
    zez1800::widgets::makePlainLabel(field);
    field.setPlaceholderString("");
}

}  // namespace

// ---- tab view ----

ZEZ1800_UI_PREF_TabView::ZEZ1800_UI_PREF_TabView(const ui::Rect& frame)
    : _tabView(std::make_shared<NoFocusTabViewC1400>(frame)), _previewTabItem(std::make_shared<TabViewItemC1400>()),
      _scanTabItem(std::make_shared<TabViewItemC1400>()), _colorSettingTabItem(std::make_shared<TabViewItemC1400>()),
      _scannerTabItem(std::make_shared<TabViewItemC1400>()), _previewView(std::make_shared<ui::View>(frame)),
      _scanView(std::make_shared<ui::View>(frame)), _colorSettingView(std::make_shared<ui::View>(frame)),
      _scannerView(std::make_shared<ui::View>(frame)) {
    // These labels stand until the set...TabViewLabel methods replace them. The items exist from
    // here on but belong to no tab view before setTabViewItemIndex adds them.
    _previewTabItem->setLabel("Preview");
    _scanTabItem->setLabel("Scan");
    _colorSettingTabItem->setLabel("ColorSetting");
    _scannerTabItem->setLabel("Scanner");
}

// Positions 0 to 3 in turn; at each, every tab of that position in the fixed order preview, scan,
// colour setting, scanner. A position outside 0 ... 3 leaves its tab out.
void ZEZ1800_UI_PREF_TabView::setTabViewItemIndex(std::int32_t preview, std::int32_t scan, std::int32_t colorSetting,
                                                  std::int32_t scanner) {
    // The table holds pointers to the members, so the items that get added are the same ones that
    // endTabView later fills.
    const std::pair<std::int32_t, std::shared_ptr<TabViewItemC1400>*> tabs[] = {{preview, &_previewTabItem},
                                                                                {scan, &_scanTabItem},
                                                                                {colorSetting, &_colorSettingTabItem},
                                                                                {scanner, &_scannerTabItem}};
    // With preview 2, scan 0, colour setting 1 and scanner -1 the tabs come out as scan, colour
    // setting, preview, and the scanner tab is missing. With 0, 1, 1, 3 scan precedes colour
    // setting, position 2 adds nothing and scanner follows directly. The loop adds and never
    // removes, so it is meant for one call per tab view.
    for (std::int32_t position = 0; position < 4; ++position) {
        for (const auto& [at, item] : tabs) {
            if (at == position) _tabView->addTabViewItem(*item);
        }
    }
}

namespace {

// Shared by the four set...TabViewItem methods. A null view is skipped; otherwise the frame, in
// the content view's coordinates, replaces whatever frame the view had.
void placeIn(ui::View& content, const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    if (!view) return;
    view->setFrame(frame);
    content.addSubview(view);
}

}  // namespace

// Calls accumulate: each adds one more view to the content view, which the tab item does not know
// about until endTabView. A tab with several controls therefore takes one call per control.
void ZEZ1800_UI_PREF_TabView::setPreviewTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    placeIn(*_previewView, view, frame);
}
void ZEZ1800_UI_PREF_TabView::setScanTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    placeIn(*_scanView, view, frame);
}
void ZEZ1800_UI_PREF_TabView::setColorSettingTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    placeIn(*_colorSettingView, view, frame);
}
void ZEZ1800_UI_PREF_TabView::setScannerTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    placeIn(*_scannerView, view, frame);
}

// A tab that setTabViewItemIndex left out still gets its view here, which does no harm to the tabs
// that were added.
void ZEZ1800_UI_PREF_TabView::endTabView() {
    _previewTabItem->setView(_previewView);
    _scanTabItem->setView(_scanView);
    _colorSettingTabItem->setView(_colorSettingView);
    _scannerTabItem->setView(_scannerView);
}

// ---- pop-ups ----

namespace zez1800::dialogs {

// The name is kept as a pointer, not copied, so the characters must outlive the pop-up; the
// subclasses below pass named constants. The base class has made mPopupBT by the time this body
// runs.
PrefPopup::PrefPopup(const char* postName) : mPostName(postName) {
    mPopupBT->setAction({"PopupBTAction", [this](ui::Responder*) { PopupBTAction(); }});
}

void PrefPopup::setEnabled(bool enabled) {
    setCaptionColor(*mTitleTxt, enabled);
    mPopupBT->setEnabled(enabled);
}

// The post carries the button rather than this object, so a receiver reads the new choice from the
// button itself.
void PrefPopup::PopupBTAction() { post(mPostName, mPopupBT.get()); }

}  // namespace zez1800::dialogs

// The five subclasses differ in nothing but the name they post; their behaviour is entirely
// PrefPopup's.
ZEZ1800_UI_PREF_ADFDocSizePopUp::ZEZ1800_UI_PREF_ADFDocSizePopUp() : PrefPopup(kPrefADFDocSizeChangePost) {}
ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp::ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp()
    : PrefPopup(kPrefADFDocSizeDuplexChangePost) {}
ZEZ1800_UI_PREF_InputPopupButton::ZEZ1800_UI_PREF_InputPopupButton() : PrefPopup(kPrefInputProfileChangePost) {}
ZEZ1800_UI_PREF_OutputPopupButton::ZEZ1800_UI_PREF_OutputPopupButton() : PrefPopup(kPrefOutputProfileChangePost) {}
ZEZ1800_UI_PREF_CalibrationPopupButton::ZEZ1800_UI_PREF_CalibrationPopupButton()
    : PrefPopup(kPrefCalibrationChangePost) {}

// ---- colour setting ----

ZEZ1800_UI_PREF_ColorSetting::~ZEZ1800_UI_PREF_ColorSetting() {
    // The dialog's views share ownership of these controls and can keep them alive longer than
    // this object, while their target and action refer to it. Each control that was made is
    // therefore handed to release first.
    for (auto* c : {&RecommendBT, &ColorSyncBT, &NoneBT}) {
        if (*c) zez1800::widgets::release(**c);
    }
}

// Values other than 0 and 1, including -1, lead to NoneBT. The slot returned may still be null, so
// callers test it before use.
std::shared_ptr<NoFocusRadioC1400>& ZEZ1800_UI_PREF_ColorSetting::control(std::int32_t index) {
    return index == 0 ? RecommendBT : index == 1 ? ColorSyncBT : NoneBT;
}

// Builds one radio choice into the given slot. The new control starts unselected and is not placed
// in any view; the caller fetches it with its getter and adds it.
void ZEZ1800_UI_PREF_ColorSetting::make(std::shared_ptr<NoFocusRadioC1400>& c, const std::string& title,
                                        const ui::Rect& frame) {
    // A second call for the same slot replaces the control, so the old one, which a view may still
    // hold, is released before its pointer is overwritten.
    if (c) zez1800::widgets::release(*c);
    c = std::make_shared<NoFocusRadioC1400>(
        frame, ui::RadioModeMatrix, [] { return std::make_shared<ui::ButtonCell>(); }, 1, 1);
    if (auto* cell = dynamic_cast<ui::ButtonCell*>(c->cellAtRow(0, 0))) {
        cell->setButtonType(ui::RadioButton);
        cell->setTitle(title);
    }
    // The choice is exclusive across three separate controls, so each must be able to stand with
    // nothing selected. selectItemAtIndex relies on this when it clears the other two.
    c->setAllowsEmptySelection(true);
    c->deselectAllCells();
    c->setTarget(this);
    // The three controls share one handler, which tells them apart by the sender pointer passed on
    // here.
    c->setAction({"RadioBTAction:", [this](ui::Responder* sender) { RadioBTAction(sender); }});
}

// Each call makes a fresh control and loses the selection of the one before. To move an existing
// control, use setRecommendRect.
void ZEZ1800_UI_PREF_ColorSetting::setRecommend(const std::string& title, double x, double y, double w, double h) {
    make(RecommendBT, title, rect(x, y, w, h));
}
void ZEZ1800_UI_PREF_ColorSetting::setColorSync(const std::string& title, double x, double y, double w, double h) {
    make(ColorSyncBT, title, rect(x, y, w, h));
}
void ZEZ1800_UI_PREF_ColorSetting::setNone(const std::string& title, double x, double y, double w, double h) {
    make(NoneBT, title, rect(x, y, w, h));
}

// Before setRecommend has run this does nothing, and the frame is not remembered for later. The
// matching getter then returns a default rectangle.
void ZEZ1800_UI_PREF_ColorSetting::setRecommendRect(double x, double y, double w, double h) {
    if (RecommendBT) RecommendBT->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_PREF_ColorSetting::setColorSyncRect(double x, double y, double w, double h) {
    if (ColorSyncBT) ColorSyncBT->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_PREF_ColorSetting::setNoneRect(double x, double y, double w, double h) {
    if (NoneBT) NoneBT->setFrame(rect(x, y, w, h));
}
ui::Rect ZEZ1800_UI_PREF_ColorSetting::getRecommendRect() const {
    return RecommendBT ? RecommendBT->frame() : ui::Rect();
}
ui::Rect ZEZ1800_UI_PREF_ColorSetting::getColorSyncRect() const {
    return ColorSyncBT ? ColorSyncBT->frame() : ui::Rect();
}
ui::Rect ZEZ1800_UI_PREF_ColorSetting::getNoneRect() const { return NoneBT ? NoneBT->frame() : ui::Rect(); }

void ZEZ1800_UI_PREF_ColorSetting::selectItemAtIndex(std::int32_t index) {
    // Index 5 or -1 becomes 2 here. Feeding back the -1 that selectedItemIndex returns for an
    // empty choice therefore selects none, and does not restore the empty state.
    const int chosen = index == 0 ? 0 : index == 1 ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
        const std::shared_ptr<NoFocusRadioC1400>& c = control(i);
        if (!c) continue;
        // If the chosen control was never made, the others are still cleared, and
        // selectedItemIndex then returns -1.
        if (i == chosen)
            c->selectCellAtRow(0, 0);
        else
            c->deselectAllCells();
    }
}

std::int32_t ZEZ1800_UI_PREF_ColorSetting::selectedItemIndex() const {
    // Read straight from the controls, as no index is stored. The array is needed because
    // control() is not const.
    const NoFocusRadioC1400* order[] = {RecommendBT.get(), ColorSyncBT.get(), NoneBT.get()};
    for (std::int32_t i = 0; i < 3; ++i) {
        if (order[i] && order[i]->selectedCell()) return i;
    }
    return -1;
}

// The index goes through control(), so 7 acts on the none control just as 2 does.
void ZEZ1800_UI_PREF_ColorSetting::setEnabled(std::int32_t index, bool enabled) {
    if (const auto& c = control(index)) c->setEnabled(enabled);
}

void ZEZ1800_UI_PREF_ColorSetting::setAllEnabled(bool enabled) {
    for (int i = 0; i < 3; ++i) setEnabled(i, enabled);
}

void ZEZ1800_UI_PREF_ColorSetting::setAllHidden(bool hidden) {
    for (int i = 0; i < 3; ++i) {
        if (const auto& c = control(i)) c->setHidden(hidden);
    }
}

void ZEZ1800_UI_PREF_ColorSetting::RadioBTAction(ui::Responder* sender) {
    const std::int32_t index = sender == RecommendBT.get() ? 0 : sender == ColorSyncBT.get() ? 1 : 2;
    // The click has changed only the clicked control. The other two must lose their selection
    // before the post, or a receiver calling selectedItemIndex could find an earlier one still
    // selected: clicking none with ColorSync on would read as 1.
    selectItemAtIndex(index);
    post(kPrefColorSettingChangePost, this);
}

// ---- field and stepper ----

namespace zez1800::dialogs {

// Joins a number field and a stepper. The subclass supplies the title because the two subclasses
// use different label classes, and the setup gives range, step, action name and posts.
FieldStepper::FieldStepper(std::shared_ptr<ui::TextField> title, const Setup& setup)
    : Title(std::move(title)), TextF(std::make_shared<NumberFieldC1400>()),
      Stepper(std::make_shared<NoFocusStepperC1400>()), mStepperPost(setup.stepperPost) {
    prefLabel(*Title);
    TextF->setEditable(true);
    TextF->setBezeled(true);
    TextF->setDrawsBackground(true);
    TextF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(setup.decimals, false, setup.maxLength));
    TextF->setTarget(this);
    // Copied out because setup is a temporary of the subclass constructor and is gone when the
    // action runs; the lambda must not refer to it.
    const char* fieldPost = setup.fieldPost;
    // A typed value is posted without being passed to the stepper. The stepper follows when a
    // value setter of the subclass is called.
    TextF->setAction({setup.fieldAction, [this, fieldPost](ui::Responder*) { post(fieldPost, TextF.get()); }});
    // Leaving the field counts as finishing the entry, so the post also comes when the user moves
    // on without pressing Return.
    TextF->textFieldCell()->setSendsActionOnEndEditing(true);
    Stepper->setMinValue(setup.minValue);
    Stepper->setMaxValue(setup.maxValue);
    Stepper->setIncrement(setup.increment);
    Stepper->setAutorepeat(true);
    // At a limit the stepper stays put: a lamp-off time of 56 stepped up remains 56 instead of
    // jumping to 4.
    Stepper->setValueWraps(false);
    Stepper->setTarget(this);
    Stepper->setAction({"StepperAction", [this](ui::Responder*) { StepperAction(); }});
}

FieldStepper::~FieldStepper() {
    // Both controls have actions that capture this and may live on in a view. The title has no
    // action, so it needs no such step.
    zez1800::widgets::release(*TextF);
    zez1800::widgets::release(*Stepper);
}

void FieldStepper::setTitle(const std::string& text, double x, double y, double width, double height) {
    Title->setFrame(rect(x, y, width, height));
    Title->setStringValue(text);
}
void FieldStepper::setTitleRect(double x, double y, double width, double height) {
    Title->setFrame(rect(x, y, width, height));
}
void FieldStepper::setNumberFieldRect(double x, double y, double width, double height) {
    TextF->setFrame(rect(x, y, width, height));
}
void FieldStepper::setStepperRect(double x, double y, double width, double height) {
    Stepper->setFrame(rect(x, y, width, height));
}

void FieldStepper::setEnabled(bool enabled) {
    setCaptionColor(*Title, enabled);
    TextF->setEnabled(enabled);
    Stepper->setEnabled(enabled);
}

// The field is written before the post, so a receiver that reads the field gets the stepped value:
// 16 stepped up in the lamp-off widget puts "20" there first. stepperText is pure virtual here, so
// this must not run during construction or destruction of the base.
void FieldStepper::StepperAction() {
    TextF->setStringValue(stepperText());
    post(mStepperPost, Stepper.get());
}

}  // namespace zez1800::dialogs

ZEZ1800_UI_PREF_MonitorGammaTextF::ZEZ1800_UI_PREF_MonitorGammaTextF()
    : FieldStepper(std::make_shared<ui::TextField>(), {true, 5, 0.1, 10.0, 0.01, "TextFieldAction",
                                                       kPrefMonitorGanmaTextFPost, kPrefMonitorGanmaStepperPost}) {}

// The stepper takes its value from the field, so both hold the rounded number: 2.204 becomes
// "2.20" and the stepper gets 2.2. Reversing the two lines would give the stepper the old value.
void ZEZ1800_UI_PREF_MonitorGammaTextF::setDoubleValue(double value) {
    TextF->setStringValue(zez1800::widgets::formatDouble(value, 2));
    Stepper->takeDoubleValueFrom(TextF.get());
}

void ZEZ1800_UI_PREF_MonitorGammaTextF::setStringValue(const std::optional<std::string>& text) {
    if (!text) return;
    // The text is passed on as given, without the two-decimal formatting of setDoubleValue, so
    // "1.8" is not turned into "1.80" here.
    TextF->setStringValue(*text);
    Stepper->takeDoubleValueFrom(TextF.get());
}

// Two decimals of the stepper's value taken as a single-precision number.
std::string ZEZ1800_UI_PREF_MonitorGammaTextF::stepperText() const {
    return zez1800::widgets::formatDouble(static_cast<float>(Stepper->doubleValue()), 2);
}

ZEZ1800_UI_PREF_LampOffTimeTextF::ZEZ1800_UI_PREF_LampOffTimeTextF()
    : FieldStepper(std::make_shared<NoFocusTextFieldC1400>(),
                   {false, 4, 4, 56, 4, "NumberFieldAction", kPrefLampOffTimeChangePost, kPrefLampOffTimeStepperPost}),
      Unit(std::make_shared<NoFocusTextFieldC1400>()) {
    prefLabel(*Unit);
    // Every bit of the mask is set, so no kind of event is excluded from sending the field's
    // action.
    TextF->sendActionOn(~ui::EventMask{0});
}

// Neither the range nor the step of 4 is checked here: 18 is written to the field as 18.
void ZEZ1800_UI_PREF_LampOffTimeTextF::setIntValue(std::int32_t value) {
    TextF->setIntValue(value);
    Stepper->takeIntValueFrom(TextF.get());
}

// Virtual, so a caller holding a FieldStepper also gets the unit label greyed.
void ZEZ1800_UI_PREF_LampOffTimeTextF::setEnabled(bool enabled) {
    FieldStepper::setEnabled(enabled);
    setCaptionColor(*Unit, enabled);
}

// The four parts are separate views with no common container, so each is hidden by itself.
void ZEZ1800_UI_PREF_LampOffTimeTextF::setHidden(bool hidden) {
    Title->setHidden(hidden);
    TextF->setHidden(hidden);
    Stepper->setHidden(hidden);
    Unit->setHidden(hidden);
}

void ZEZ1800_UI_PREF_LampOffTimeTextF::setUnit(const std::string& text, double x, double y, double width,
                                               double height) {
    Unit->setFrame(rect(x, y, width, height));
    Unit->setStringValue(text);
}
void ZEZ1800_UI_PREF_LampOffTimeTextF::setUnitRect(double x, double y, double width, double height) {
    Unit->setFrame(rect(x, y, width, height));
}

std::string ZEZ1800_UI_PREF_LampOffTimeTextF::stepperText() const { return std::to_string(Stepper->intValue()); }

// ---- texts ----

ZEZ1800_UI_PREF_Text::ZEZ1800_UI_PREF_Text() : Text(std::make_shared<NoFocusTextFieldC1400>()) {
    Text->setEditable(false);
    Text->setSelectable(false);
    Text->setBezeled(false);
    Text->setBordered(false);
    // The field is given the control colour as its background here, where the other labels go
    // through prefLabel.
    Text->setBackgroundColor(ui::Color::controlColor());
    Text->setPlaceholderString("");
}

void ZEZ1800_UI_PREF_Text::setText(const std::string& text, double x, double y, double width, double height) {
    Text->setFrame(rect(x, y, width, height));
    Text->setStringValue(text);
}
void ZEZ1800_UI_PREF_Text::setTextRect(double x, double y, double width, double height) {
    Text->setFrame(rect(x, y, width, height));
}
void ZEZ1800_UI_PREF_Text::setEnabled(bool enabled) { setCaptionColor(*Text, enabled); }

namespace zez1800::dialogs {

PathField::PathField() {
    mTxtF->setBackgroundColor(zez1800::controlHighlightColor());
    mTxtF->setEditable(false);
    mTxtF->setChangeCursor(false);
    // Without middle truncation, scrolling and selecting are the user's way to reach the end of a
    // long path, so both are turned on for older systems.
    if (!pathsTruncateInTheMiddle()) {
        mTxtF->textFieldCell()->setScrollable(true);
        mTxtF->setSelectable(true);
    }
}

// A missing path leaves the old text in place, while an empty one clears it.
void PathField::setStringValue(const std::optional<std::string>& path) {
    if (!path) return;
    if (pathsTruncateInTheMiddle()) mTxtF->textFieldCell()->setLineBreakMode(ui::LineBreakByTruncatingMiddle);
    mTxtF->setStringValue(*path);
}

}  // namespace zez1800::dialogs
