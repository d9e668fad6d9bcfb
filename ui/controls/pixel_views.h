// Two small views that show the values of the pixel under the pointer: red, green and blue, or
// gray, each a label and a value field. The owner sets the values as text.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

class ColorPixelViewC1400 : public ui::View {
public:
    // Without a frame the view has no fields (and the setters do nothing).
    ColorPixelViewC1400() = default;
    explicit ColorPixelViewC1400(const ui::Rect& frame);

    void redValueSet(const std::string& value);
    void greenValueSet(const std::string& value);
    void blueValueSet(const std::string& value);
    void colorValueClean();

    ui::TextField* redLabel() const { return mRedLabel.get(); }
    ui::TextField* greenLabel() const { return mGreenLabel.get(); }
    ui::TextField* blueLabel() const { return mBlueLabel.get(); }
    ui::TextField* redValue() const { return mRedValue.get(); }
    ui::TextField* greenValue() const { return mGreenValue.get(); }
    ui::TextField* blueValue() const { return mBlueValue.get(); }

private:
    std::shared_ptr<ui::TextField> mRedLabel, mGreenLabel, mBlueLabel;
    std::shared_ptr<ui::TextField> mRedValue, mGreenValue, mBlueValue;
};

class GrayPixelViewC1400 : public ui::View {
public:
    GrayPixelViewC1400() = default;
    explicit GrayPixelViewC1400(const ui::Rect& frame);

    void grayValueSet(const std::string& value);
    void grayValueClean();

    ui::TextField* grayLabel() const { return mGrayLabel.get(); }
    ui::TextField* grayValue() const { return mGrayValue.get(); }

private:
    std::shared_ptr<ui::TextField> mGrayLabel, mGrayValue;
};
