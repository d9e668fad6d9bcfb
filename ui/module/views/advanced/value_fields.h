// The stepper-backed value fields of the advanced tab (magnification 25 ... 19200, exposure
// 50 ... 200) and the exposure's apply and reset buttons.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"
#include "ui/module/views/exposure_stepper_cell.h"

// Couples a number field with a stepper for the magnification. The controls are shared with the
// views that show them, while their actions point back to this object without owning it.
class ZEZ1800_UI_Adv_Magnifications : public ui::Responder {
public:
    // These limits go to the stepper at construction; setMaxValue can replace the upper one later.
    static constexpr int kMinValue = 25;
    static constexpr int kMaxValue = 19200;

    ZEZ1800_UI_Adv_Magnifications();
    ~ZEZ1800_UI_Adv_Magnifications() override;

    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    ui::Rect getNumberTxtFRect() const { return mNumberTxtF->frame(); }
    void setNumberTxtFRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusStepperC1400>& getStepper() const { return mStepper; }
    ui::Rect getStepperRect() const { return mStepper->frame(); }
    void setStepperRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusTextFieldC1400>& getUnitTxt() const { return mUnitTxt; }
    void setUnitTxtTitle(const std::string& title) { mUnitTxt->setStringValue(title); }
    ui::Rect getUnitTxtRect() const { return mUnitTxt->frame(); }
    void setUnitTxtRect(double x, double y, double width, double height);

    // The stepper's maximum (the advanced mode lowers it with the resolution).
    void setMaxValue(int value) { mStepper->setMaxValue(value); }
    // Each sets the field, then the stepper takes the field's value.
    void setStringValue(const std::optional<std::string>& value);
    void setIntValue(int value);
    void setDoubleValue(double value);
    // The getters read the field and not the stepper, and they check no range, so the caller has
    // to limit a typed value.
    std::string getStringValue() const { return mNumberTxtF->stringValue(); }
    int getIntValue() const { return mNumberTxtF->intValue(); }
    double getDoubleValue() const { return mNumberTxtF->doubleValue(); }
    void setEnabled(bool enabled);

    // Run by the controls' actions. Typing posts with the field as sender, a stepper click with
    // the stepper.
    void NumberFieldAction();
    void StepperAction();

private:
    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    std::shared_ptr<NoFocusStepperC1400> mStepper;
    std::shared_ptr<NoFocusTextFieldC1400> mUnitTxt;
};

// The exposure counterpart of the magnification pair. It differs in its stepper, which has a cell
// of its own that reports the finished change, and in being able to hide all of its controls.
class ZEZ1800_UI_Adv_ExposureField : public ui::Responder {
public:
    static constexpr int kMinValue = 50;
    static constexpr int kMaxValue = 200;

    ZEZ1800_UI_Adv_ExposureField();
    ~ZEZ1800_UI_Adv_ExposureField() override;

    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    ui::Rect getNumberTxtFRect() const { return mNumberTxtF->frame(); }
    void setNumberTxtFRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusStepperC1400>& getStepper() const { return mStepper; }
    // The very cell installed in the stepper, so settings made on it act on the visible control.
    const std::shared_ptr<ZEZ1800_ExposureStepperCell>& getStepperCell() const { return mStepperCell; }
    ui::Rect getStepperRect() const { return mStepper->frame(); }
    void setStepperRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusTextFieldC1400>& getUnitTxt() const { return mUnitTxt; }
    void setUnitTxtTitle(const std::string& title) { mUnitTxt->setStringValue(title); }
    ui::Rect getUnitTxtRect() const { return mUnitTxt->frame(); }
    void setUnitTxtRect(double x, double y, double width, double height);

    // Brings the stepper along with the field, so the next click continues from this value: after
    // 120, one step up gives 121.
    void setIntValue(int value);
    void setStringValue(const std::optional<std::string>& value);
    int getIntValue() const { return mNumberTxtF->intValue(); }
    std::string getStringValue() const { return mNumberTxtF->stringValue(); }
    // Also shows the unit in the normal or the disabled text colour.
    void setEnabled(bool enabled);
    void setHidden(bool hidden);
    // The field answers for all three controls, which holds as long as they are hidden through
    // setHidden and not one by one.
    bool isHidden() const { return mNumberTxtF->isHidden(); }

    // Posts the change with the field as sender.
    void NumberFieldAction();
    // Shows the value only: the cell posts when the mouse is released.
    void StepperAction();

private:
    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    std::shared_ptr<NoFocusStepperC1400> mStepper;
    std::shared_ptr<ZEZ1800_ExposureStepperCell> mStepperCell;
    std::shared_ptr<NoFocusTextFieldC1400> mUnitTxt;
};

// Apply and reset of the exposure. On state (YES): the exposure is applied, reset can act;
// NO: apply can act. In one-button mode only the button that can act shows.
class ZEZ1800_UI_Adv_ExposureButtons : public ui::Responder {
public:
    ZEZ1800_UI_Adv_ExposureButtons();
    ~ZEZ1800_UI_Adv_ExposureButtons() override;

    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusButtonC1400>& getApplyBT() const { return mApplyBT; }
    ui::Rect getApplyBTRect() const { return mApplyBT->frame(); }
    void setApplyBTRect(double x, double y, double width, double height);
    void setApplyBTTitle(const std::string& title) { mApplyBT->setTitle(title); }
    const std::shared_ptr<NoFocusButtonC1400>& getResetBT() const { return mResetBT; }
    ui::Rect getResetBTRect() const { return mResetBT->frame(); }
    void setResetBTRect(double x, double y, double width, double height);
    void setResetBTTitle(const std::string& title) { mResetBT->setTitle(title); }

    void setTitleTxtTitleForCrop(const std::string& title);
    void setTitleTxtTitleForFrame(const std::string& title);
    void changeCropTitle(bool crop);
    bool isCropTitle() const { return mIsCropTitle; }

    void setOnState(bool on);
    // Reads the stored flag; the buttons' enabled states cannot serve, since setEnabled gives both
    // the same one.
    bool isOnState() const;
    void setEnabled(bool enabled);
    void setHidden(bool hidden);
    // Stores the mode alone; the buttons' visibility follows at the next setOnState or setHidden.
    void setTwoButtons(bool two) { mTwoButtons = two; }

    void ApplyBTAction();
    void ResetBTAction();

private:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<NoFocusButtonC1400> mApplyBT, mResetBT;
    // Both titles are kept so that changeCropTitle can switch between them without the caller
    // passing the text again. They are empty until their setters run.
    std::optional<std::string> CropTitleStr, FrameTitleStr;
    // Tells which of the two titles is on show; each title call updates it.
    bool mIsCropTitle = false;
    // Remembered so that setOnState, which may come while the group is hidden, does not show a
    // button.
    bool mIsHidden = false;
    // With the default both buttons stay visible and the state shows in which one is enabled.
    bool mTwoButtons = true;
    // Starts as not applied. setOnState is the one place that changes it.
    bool mOn = false;
};
