/*
 * Sets up an editable string field and a number field with a title and a picture, and turns
 * doubles into the text shown. A double passes through shownDouble: fixedPrecisionOf reads the
 * precision from the format, roundDown may cut the value, and formatDouble writes the characters.
 * setDoubleValue obeys the widget's round-down flag, while stringWithDoubleValue asks for rounding
 * down whatever the flag says.
 */
#include "ui/module/views/widgets/text_widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

namespace zez1800::widgets {

// The length test leaves one or two characters between "%." and "f", so n stays below 100 and
// cannot overflow: "%.2f" gives 2, "%.10f" gives 10, "%.11f" and "%.f" give nullopt.
std::optional<int> fixedPrecisionOf(const std::string& format) {
    if (format.size() < 4 || format.size() > 5 || format.compare(0, 2, "%.") != 0 || format.back() != 'f')
        return std::nullopt;
    int n = 0;
    for (std::size_t i = 2; i + 1 < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return std::nullopt;
        n = n * 10 + (format[i] - '0');
    }
    if (n > 10) return std::nullopt;
    return n;
}

std::string formatDouble(double value, std::optional<int> decimals) {
    // Room for the largest double at 10 decimals: a sign, 309 digits, the point and the decimals
    // make 321 characters. A result that does not fit comes back as an empty string.
    char text[512];
    const std::to_chars_result r =
        decimals ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, *decimals)
                 : std::to_chars(text, text + sizeof text, value);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string();
}

// floor goes towards minus infinity, so -0.25 with one decimal becomes -0.3. For 0.29 with two
// decimals, scaled lies just under 29; the nudge lifts it over, and floor gives 29, not 28.
double roundDown(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // The nudge is relative for large values and at least 1e-9 near zero, where a sum such as
    // 0.3 - 0.1 - 0.2 leaves a trace below zero that would otherwise show as one unit less.
    return std::floor(scaled + 1e-9 * std::max(1.0, std::fabs(scaled))) / scale;
}

}  // namespace zez1800::widgets

namespace {

// The text of value in format: "%.Nf" precisions only (any other format is logged and shows the
// value's shortest text); with round-down, one and two decimals are rounded down first.
std::string shownDouble(double value, const std::string& format, bool roundingDown) {
    const std::optional<int> decimals = fixedPrecisionOf(format);
    if (!decimals) {
        std::fprintf(stderr, "QLUIM_10: number field: format \"%s\" is not %%.Nf (N 0 to 10); value shown as is\n",
                     format.c_str());
    }
    // formatDouble rounds to the nearest, so the cut must come first: 1.239 with "%.2f" shows 1.23
    // when rounding down and 1.24 otherwise. Other precisions are rounded to the nearest even when
    // rounding down is asked for.
    if (roundingDown && decimals && (*decimals == 1 || *decimals == 2)) value = roundDown(value, *decimals);
    return formatDouble(value, decimals);
}

}  // namespace

// ---- ZEZ1800_UI_TextField ----

ZEZ1800_UI_TextField::ZEZ1800_UI_TextField() : mTxtF(std::make_shared<StringFieldC1400>()) {
    mTxtF->setStringValue("");
    mTxtF->setEditable(true);
    mTxtF->setBezeled(true);
    mTxtF->setDrawsBackground(true);
}

void ZEZ1800_UI_TextField::setTextFRect(double x, double y, double width, double height) {
    mTxtF->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_TextField::setStringFormat(std::int32_t maxLength) {
    mTxtF->setFormatter(std::make_shared<StringFormatterC1400>(maxLength));
}

void ZEZ1800_UI_TextField::setStringValue(const std::optional<std::string>& text) {
    if (text) mTxtF->setStringValue(*text);
}

// Takes back the editable, bezeled look the constructor gives, so the same field can serve as a
// caption.
void ZEZ1800_UI_TextField::setPlaneLabel() {
    mTxtF->setDrawsBackground(false);
    mTxtF->setBezeled(false);
    mTxtF->setBordered(false);
    mTxtF->setEditable(false);
}

void ZEZ1800_UI_TextField::setEnabled(bool enabled) {
    mTxtF->setEnabled(enabled);
    mTxtF->setSelectable(enabled);
}

// ---- ZEZ1800_UI_NumberTextField ----

ZEZ1800_UI_NumberTextField::ZEZ1800_UI_NumberTextField()
    : mNumberTxtF(std::make_shared<NumberFieldC1400>(rect(20, 70, 150, 25))), mTitleTxt(plainLabel()),
      mImageView(std::make_shared<NoFocusImageViewC1400>()) {
    mNumberTxtF->setStringValue("");
    mNumberTxtF->setEditable(true);
    mNumberTxtF->setBezeled(true);
    mNumberTxtF->setDrawsBackground(true);
}

// The field may outlive the widget in the creator's views.
ZEZ1800_UI_NumberTextField::~ZEZ1800_UI_NumberTextField() { release(*mNumberTxtF); }

void ZEZ1800_UI_NumberTextField::setNumberTxtFRect(double x, double y, double width, double height) {
    mNumberTxtF->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_NumberTextField::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_NumberTextField::setImageViewRect(double x, double y, double width, double height) {
    mImageView->setFrame(rect(x, y, width, height));
}

// Differs from setNumberFormatForFloat in the first flag alone, which admits the decimal point.
void ZEZ1800_UI_NumberTextField::setNumberFormatForInt(std::int32_t maxLength) {
    mNumberTxtF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(false, false, maxLength));
}

void ZEZ1800_UI_NumberTextField::setNumberFormatForFloat(std::int32_t maxLength) {
    mNumberTxtF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(true, false, maxLength));
}

std::string ZEZ1800_UI_NumberTextField::stringWithDoubleValue(double value, const std::string& format) const {
    return shownDouble(value, format, true);
}

void ZEZ1800_UI_NumberTextField::setDoubleValue(double value, const std::string& format) {
    mNumberTxtF->setStringValue(shownDouble(value, format, mRoundDownWhenDoubleValue));
}

void ZEZ1800_UI_NumberTextField::setImage(const std::string& name) {
    // Assigned even when the lookup fails, so an unknown name also clears an earlier picture and
    // hasImage turns false.
    mImage = picture(name);
    mImageView->setImageAlignment(ui::ImageAlignCenter);
    mImageView->setImage(mImage);
}
