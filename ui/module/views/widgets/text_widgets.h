// The text field and the number field widgets. The number field shows doubles with a precision
// read from a "%.Nf" format by our own formatter (no caller's format reaches printf) and can round
// down to one or two decimals.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/responder.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"

class ZEZ1800_UI_TextField : public ui::Responder {
public:
    ZEZ1800_UI_TextField();

    const std::shared_ptr<StringFieldC1400>& getTextF() const { return mTxtF; }
    void setTextFRect(double x, double y, double width, double height);
    ui::Rect getTextFRect() const { return mTxtF->frame(); }
    // Refuses text longer than maxLength.
    void setStringFormat(std::int32_t maxLength);
    std::string getStringValue() const { return mTxtF->stringValue(); }
    // A missing string leaves the field as it is.
    void setStringValue(const std::optional<std::string>& text);
    void setDelegate(ui::TextFieldDelegate* delegate) { mTxtF->setDelegate(delegate); }
    void setPlaneLabel();
    // Enabled and selectable together.
    void setEnabled(bool enabled);
    void setHidden(bool hidden) { mTxtF->setHidden(hidden); }

protected:
    std::shared_ptr<StringFieldC1400> mTxtF;
};

class ZEZ1800_UI_NumberTextField : public ui::Responder {
public:
    ZEZ1800_UI_NumberTextField();
    ~ZEZ1800_UI_NumberTextField() override;

    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    void setNumberTxtFRect(double x, double y, double width, double height);
    ui::Rect getNumberTxtFRect() const { return mNumberTxtF->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setImageViewRect(double x, double y, double width, double height);
    ui::Rect getImageViewRect() const { return mImageView->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setTitleWithMnemonic(title); }
    void setTitleTxtFont(const ui::Font& font) { mTitleTxt->setFont(font); }

    // Digits only / digits and one decimal point; never a sign; at most maxLength characters.
    void setNumberFormatForInt(std::int32_t maxLength);
    void setNumberFormatForFloat(std::int32_t maxLength);

    void setStringValue(const std::string& text) { mNumberTxtF->setStringValue(text); }
    std::string getStringValue() const { return mNumberTxtF->stringValue(); }
    void setIntValue(std::int32_t value) { mNumberTxtF->setIntValue(value); }
    std::int32_t getIntValue() const { return mNumberTxtF->intValue(); }
    double getDoubleValue() const { return mNumberTxtF->doubleValue(); }
    void setDoubleValue(double value, const std::string& format);
    void setRoundDownWhenDoubleValue(bool on) { mRoundDownWhenDoubleValue = on; }
    // The rounded-down text (one and two decimals), without touching the field.
    std::string stringWithDoubleValue(double value, const std::string& format) const;

    void setDelegate(ui::TextFieldDelegate* delegate) { mNumberTxtF->setDelegate(delegate); }
    void setEnabled(bool enabled) { mNumberTxtF->setEnabled(enabled); }
    void setFocus(bool on) { mNumberTxtF->setFocus(on); }

    // Centred in the image view; a name not found leaves no picture.
    void setImage(const std::string& name);
    bool hasImage() const { return static_cast<bool>(mImage); }

protected:
    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    bool mRoundDownWhenDoubleValue = false;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<ui::Image> mImage;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
};

namespace zez1800::widgets {

// N of a "%.Nf" format with N from 0 to 10; nullopt for any other format.
std::optional<int> fixedPrecisionOf(const std::string& format);
// value with that many decimals (rounded to the nearest), or its shortest decimal text without one.
std::string formatDouble(double value, std::optional<int> decimals);
// floor(value × 10^decimals + ε) / 10^decimals with ε = 1e-9 × max(1, |value × 10^decimals|), so
// that a value that has that many decimals keeps them (0.29 stays 0.29, 2.3 stays 2.30) although
// binary holds it a little below, and a trace below zero left by a sum stays 0.
double roundDown(double value, int decimals);

}  // namespace zez1800::widgets
