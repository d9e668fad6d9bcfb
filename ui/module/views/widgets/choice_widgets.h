// The base widgets of choices: the radio groups (plain and posting) and the check box with its
// caption and group title. Each owns its controls and leaves placing them to its creator.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"

// A one-column radio matrix (rows added with addItem) and a title.
class ZEZ1800_UI_RadioButton : public ui::Responder {
public:
    ZEZ1800_UI_RadioButton();
    ~ZEZ1800_UI_RadioButton() override;

    const std::shared_ptr<NoFocusRadioC1400>& getRadioBT() const { return mRadioBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setRadioBTRect(const ui::Rect& frame) { mRadioBT->setFrame(frame); }
    void setRadioBTRect(double x, double y, double width, double height);
    ui::Rect getRadioBTRect() const { return mRadioBT->frame(); }
    void setTitleTxtRect(const ui::Rect& frame) { mTitleTxt->setFrame(frame); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setTitleWithMnemonic(title); }

    // A radio row at the bottom; its index (0 for the first).
    std::int32_t addItem(const std::string& title);
    void selectItemAtIndex(std::int32_t row);
    // -1 when none.
    std::int32_t selectedItemIndex() const { return mRadioBT->selectedRow(); }

    void setEnabled(bool enabled) { mRadioBT->setEnabled(enabled); }
    void setHidden(bool hidden);

protected:
    std::shared_ptr<NoFocusRadioC1400> mRadioBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};

// The radio group whose choice posts the name its creator sets.
class ZEZ1800_UI_PREF_RadioButton : public ZEZ1800_UI_RadioButton {
public:
    ZEZ1800_UI_PREF_RadioButton();

    void setRadioBTActionPostNtf(const std::string& name) { mActionPostName = name; }
    void setEnabled(bool enabled);
    void RadioBTAction();

protected:
    std::optional<std::string> mActionPostName;
};

// A check box (its own title empty), its caption label and a group title.
class ZEZ1800_UI_CheckBox : public ui::Responder {
public:
    enum class Init { init, initWithMS, initWithADV };
    explicit ZEZ1800_UI_CheckBox(Init variant = Init::init);
    ~ZEZ1800_UI_CheckBox() override;

    const std::shared_ptr<NoFocusButtonC1400>& getCheckBox() const { return mCheckBox; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getCheckBoxTitleTxt() const { return mCheckBoxTitleTxt; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setCheckBoxRect(const ui::Rect& frame) { mCheckBox->setFrame(frame); }
    void setCheckBoxRect(double x, double y, double width, double height);
    ui::Rect getCheckBoxRect() const { return mCheckBox->frame(); }
    void setCheckBoxTitleTxtRect(const ui::Rect& frame) { mCheckBoxTitleTxt->setFrame(frame); }
    void setCheckBoxTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getCheckBoxTitleTxtRect() const { return mCheckBoxTitleTxt->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }

    void setCheckBoxActionPostNtf(const std::string& name) { mActionPostName = name; }
    void setCheckBoxTitle(const std::string& title) { mCheckBoxTitleTxt->setStringValue(title); }
    virtual void check(bool on);
    void setCheck(bool on) { check(on); }
    // Only the on state (not a mixed one).
    bool isChecked() const { return mCheckBox->state() == 1; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return mCheckBox->isEnabled(); }
    virtual void setHidden(bool hidden);
    bool isHidden() const { return mCheckBox->isHidden(); }
    void checkBoxAction();

protected:
    std::shared_ptr<NoFocusButtonC1400> mCheckBox;
    std::shared_ptr<NoFocusTextFieldC1400> mCheckBoxTitleTxt;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::optional<std::string> mActionPostName;
};
