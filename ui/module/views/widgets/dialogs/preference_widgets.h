// The preferences dialog's pieces: the four-tab view with its positional tab order, the five
// preference pop-ups, the three-way colour-setting choice, the monitor-gamma and lamp-off time
// fields with their steppers, plain texts and the read-only path fields of the sound file and the
// temporary folder. Each posts its fixed name ("Pref...Post", spelled as stored) on every action
// of its control; checks of typed values are the dialog's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/tab_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/views/widgets/popup_widget.h"
#include "ui/module/views/widgets/text_widgets.h"

class ZEZ1800_UI_PREF_TabView {
public:
    explicit ZEZ1800_UI_PREF_TabView(const ui::Rect& frame);  // initWithFrame:

    // Positions of the preview, scan, colour-setting and scanner tabs; see the .cpp.
    void setTabViewItemIndex(std::int32_t preview, std::int32_t scan, std::int32_t colorSetting, std::int32_t scanner);
    void setPreviewTabViewLabel(const std::string& label) { _previewTabItem->setLabel(label); }
    void setScanTabViewLabel(const std::string& label) { _scanTabItem->setLabel(label); }
    void setColorSettingTabViewLabel(const std::string& label) { _colorSettingTabItem->setLabel(label); }
    void setScannerTabViewLabel(const std::string& label) { _scannerTabItem->setLabel(label); }
    // Gives view that frame and adds it to the tab's content view.
    void setPreviewTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setScanTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setColorSettingTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setScannerTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    // Each content view becomes its item's view; once, after everything is placed.
    void endTabView();
    const std::shared_ptr<NoFocusTabViewC1400>& getTabView() const { return _tabView; }
    void setDelegate(const std::shared_ptr<ui::TabViewDelegate>& delegate) { _tabView->setDelegate(delegate); }

private:
    std::shared_ptr<NoFocusTabViewC1400> _tabView;
    std::shared_ptr<TabViewItemC1400> _previewTabItem, _scanTabItem, _colorSettingTabItem, _scannerTabItem;
    std::shared_ptr<ui::View> _previewView, _scanView, _colorSettingView, _scannerView;
};

namespace zez1800::dialogs {

// A preference pop-up: its choice posts the fixed name with the pop-up; disabling greys the title.
class PrefPopup : public ZEZ1800_UI_PopupButton {
public:
    explicit PrefPopup(const char* postName);
    void setEnabled(bool enabled);
    void PopupBTAction();

private:
    const char* mPostName;
};

}  // namespace zez1800::dialogs

class ZEZ1800_UI_PREF_ADFDocSizePopUp : public zez1800::dialogs::PrefPopup {
public:
    ZEZ1800_UI_PREF_ADFDocSizePopUp();
};
class ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp : public zez1800::dialogs::PrefPopup {
public:
    ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp();
};
class ZEZ1800_UI_PREF_InputPopupButton : public zez1800::dialogs::PrefPopup {
public:
    ZEZ1800_UI_PREF_InputPopupButton();
};
class ZEZ1800_UI_PREF_OutputPopupButton : public zez1800::dialogs::PrefPopup {
public:
    ZEZ1800_UI_PREF_OutputPopupButton();
};
class ZEZ1800_UI_PREF_CalibrationPopupButton : public zez1800::dialogs::PrefPopup {
public:
    ZEZ1800_UI_PREF_CalibrationPopupButton();
};

// Recommended (0), ColorSync (1) and none (2) as three one-cell radio controls that each allow an
// empty selection; a click leaves exactly the clicked one selected and posts
// "PrefColorSettingChangePost" with the widget itself. A control not made yet is left out.
class ZEZ1800_UI_PREF_ColorSetting : public ui::Responder {
public:
    ~ZEZ1800_UI_PREF_ColorSetting() override;

    void setRecommend(const std::string& title, double x, double y, double width, double height);
    void setColorSync(const std::string& title, double x, double y, double width, double height);
    void setNone(const std::string& title, double x, double y, double width, double height);
    void setRecommendRect(double x, double y, double width, double height);
    void setColorSyncRect(double x, double y, double width, double height);
    void setNoneRect(double x, double y, double width, double height);
    ui::Rect getRecommendRect() const;
    ui::Rect getColorSyncRect() const;
    ui::Rect getNoneRect() const;
    const std::shared_ptr<NoFocusRadioC1400>& getRecommend() const { return RecommendBT; }
    const std::shared_ptr<NoFocusRadioC1400>& getColorSync() const { return ColorSyncBT; }
    const std::shared_ptr<NoFocusRadioC1400>& getNone() const { return NoneBT; }

    // 0 recommended, 1 ColorSync, any other value none; the other two lose their selection.
    void selectItemAtIndex(std::int32_t index);
    // The first of recommended, ColorSync, none with a selected cell; -1 when none has one.
    std::int32_t selectedItemIndex() const;
    void setEnabled(std::int32_t index, bool enabled);
    void setAllEnabled(bool enabled);
    void setAllHidden(bool hidden);
    void RadioBTAction(ui::Responder* sender);

private:
    std::shared_ptr<NoFocusRadioC1400>& control(std::int32_t index);
    void make(std::shared_ptr<NoFocusRadioC1400>& control, const std::string& title, const ui::Rect& frame);

    std::shared_ptr<NoFocusRadioC1400> RecommendBT, ColorSyncBT, NoneBT;
};

namespace zez1800::dialogs {

// A title, a number field and a stepper: the field's action and the stepper's each post a fixed
// name with their control, the stepper's after its value was written into the field.
class FieldStepper : public ui::Responder {
public:
    struct Setup {
        bool decimals;
        std::int32_t maxLength;
        double minValue, maxValue, increment;
        const char* fieldAction;
        const char* fieldPost;
        const char* stepperPost;
    };
    FieldStepper(std::shared_ptr<ui::TextField> title, const Setup& setup);
    ~FieldStepper() override;

    void setTitle(const std::string& text, double x, double y, double width, double height);
    void setTitleRect(double x, double y, double width, double height);
    void setNumberFieldRect(double x, double y, double width, double height);
    void setStepperRect(double x, double y, double width, double height);
    ui::Rect getTitleRect() const { return Title->frame(); }
    ui::Rect getNumberFieldRect() const { return TextF->frame(); }
    ui::Rect getStepperRect() const { return Stepper->frame(); }
    const std::shared_ptr<NumberFieldC1400>& getNumberField() const { return TextF; }
    const std::shared_ptr<NoFocusStepperC1400>& getStepper() const { return Stepper; }
    // Colours the title for the state; enables or disables field and stepper.
    virtual void setEnabled(bool enabled);
    void StepperAction();

protected:
    // The field's text for the stepper's value.
    virtual std::string stepperText() const = 0;

    std::shared_ptr<ui::TextField> Title;
    std::shared_ptr<NumberFieldC1400> TextF;
    std::shared_ptr<NoFocusStepperC1400> Stepper;
    const char* mStepperPost;
};

}  // namespace zez1800::dialogs

// 0.1 ... 10.0 in steps of 0.01, shown with two decimals.
class ZEZ1800_UI_PREF_MonitorGammaTextF : public zez1800::dialogs::FieldStepper {
public:
    ZEZ1800_UI_PREF_MonitorGammaTextF();
    void setDoubleValue(double value);
    // A missing string changes nothing.
    void setStringValue(const std::optional<std::string>& text);
    double getDoubleValue() const { return TextF->doubleValue(); }
    std::string getStringValue() const { return TextF->stringValue(); }
    const std::shared_ptr<ui::TextField>& getTitle() const { return Title; }

protected:
    std::string stepperText() const override;
};

// 4 ... 56 minutes in steps of 4, whole numbers, with a unit label.
class ZEZ1800_UI_PREF_LampOffTimeTextF : public zez1800::dialogs::FieldStepper {
public:
    ZEZ1800_UI_PREF_LampOffTimeTextF();
    void setIntValue(std::int32_t value);
    std::int32_t getIntValue() const { return TextF->intValue(); }
    void setEnabled(bool enabled) override;
    void setHidden(bool hidden);
    void setUnit(const std::string& text, double x, double y, double width, double height);
    void setUnitRect(double x, double y, double width, double height);
    ui::Rect getUnitRect() const { return Unit->frame(); }
    const std::shared_ptr<ui::TextField>& getTitleF() const { return Title; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getUnit() const { return Unit; }

protected:
    std::string stepperText() const override;

private:
    std::shared_ptr<NoFocusTextFieldC1400> Unit;
};

// A text that is never edited; disabling only greys it.
class ZEZ1800_UI_PREF_Text {
public:
    ZEZ1800_UI_PREF_Text();
    void setText(const std::string& text, double x, double y, double width, double height);
    void setTextRect(double x, double y, double width, double height);
    ui::Rect getTextRect() const { return Text->frame(); }
    const std::shared_ptr<NoFocusTextFieldC1400>& getText() const { return Text; }
    void setEnabled(bool enabled);
    void setHidden(bool hidden) { Text->setHidden(hidden); }

private:
    std::shared_ptr<NoFocusTextFieldC1400> Text;
};

namespace zez1800::dialogs {

// A read-only path: from 10.3 on a long path keeps its head and its tail with an ellipsis in the
// middle; before, the field scrolls and is selectable and shows the path plainly.
class PathField : public ZEZ1800_UI_TextField {
public:
    PathField();
    void setStringValue(const std::optional<std::string>& path);
};

}  // namespace zez1800::dialogs

class ZEZ1800_UI_PREF_PlaySoundTextF : public zez1800::dialogs::PathField {};
class ZEZ1800_UI_PREF_TempDirTextF : public zez1800::dialogs::PathField {};
