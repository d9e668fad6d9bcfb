/*
 * Builds small read-outs from text fields, a fixed label beside a value. One helper creates every
 * field and makes it a subview, and the constructors keep the pointers. After that the setters and
 * the clean methods change the value fields alone, with text the caller has already formatted.
 */
#include "ui/controls/pixel_views.h"

#include "platform/ui/font.h"

namespace {

constexpr double kFontSize = 10;

// A plain text in the small system font: no background, no bezel, not editable.
std::shared_ptr<ui::TextField> addField(ui::View& parent, const ui::Rect& frame, const std::string& text) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setDrawsBackground(false);
    field->setBezeled(false);
    field->setEditable(false);
    field->setFont(ui::Font::systemFontOfSize(kFontSize));
    field->setStringValue(text);
    parent.addSubview(field);
    return field;
}

void setText(const std::shared_ptr<ui::TextField>& field, const std::string& value) {
    if (field) field->setStringValue(value);
}

}  // namespace

ColorPixelViewC1400::ColorPixelViewC1400(const ui::Rect& frame) : ui::View(frame) {
    // Each column is 49 wide: the labels start at 0, 49 and 98, the values 20 further on at 20, 69
    // and 118. A label is 25 wide, so it overlaps its value by 5; that works because neither field
    // draws a background. The positions are fixed and do not follow the frame's size.
    mRedLabel = addField(*this, ui::Rect(0, 0, 25, 19), "R :");
    mRedValue = addField(*this, ui::Rect(20, 5, 28, 14), "");
    mGreenLabel = addField(*this, ui::Rect(49, 0, 25, 19), "G :");
    mGreenValue = addField(*this, ui::Rect(69, 5, 28, 14), "");
    mBlueLabel = addField(*this, ui::Rect(98, 0, 25, 19), "B :");
    mBlueValue = addField(*this, ui::Rect(118, 5, 28, 14), "");
}

void ColorPixelViewC1400::redValueSet(const std::string& value) { setText(mRedValue, value); }
void ColorPixelViewC1400::greenValueSet(const std::string& value) { setText(mGreenValue, value); }
void ColorPixelViewC1400::blueValueSet(const std::string& value) { setText(mBlueValue, value); }

void ColorPixelViewC1400::colorValueClean() {
    setText(mRedValue, "");
    setText(mGreenValue, "");
    setText(mBlueValue, "");
}

GrayPixelViewC1400::GrayPixelViewC1400(const ui::Rect& frame) : ui::View(frame) {
    mGrayLabel = addField(*this, ui::Rect(0, 0, 25, 19), "K :");
    mGrayValue = addField(*this, ui::Rect(20, 5, 28, 14), "");
}

void GrayPixelViewC1400::grayValueSet(const std::string& value) { setText(mGrayValue, value); }
void GrayPixelViewC1400::grayValueClean() { setText(mGrayValue, ""); }
