// The read-outs of the pixel under the mouse in the histogram and final-review dialogs, made of
// plain labels that are given every text from outside, and the one-line title view of the small
// dialog panels. A read-out's layout is fixed when it is made: only the labels of that layout
// exist, and an operation on a label the layout does not have does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace zez1800::dialogs {

class PixelValueFields : public ui::View {
public:
    explicit PixelValueFields(const ui::Rect& frame, std::int32_t color) : ui::View(frame), mColor(color) {}

    // No background, no bezel, not editable, the system font at 10 points.
    static void setTextFieldType(ui::TextField& field);

    void setOriginTitle(const std::string& text) { set(mOriginTitle, text); }
    void setCurrentTitle(const std::string& text) { set(mCurrentTitle, text); }
    // The row's title in both columns.
    void setRedTitle(const std::string& text);
    void setGreenTitle(const std::string& text);
    void setBlueTitle(const std::string& text);
    void setGrayTitle(const std::string& text);
    void redValueSet(const std::string& text) { set(mRedValue, text); }
    void greenValueSet(const std::string& text) { set(mGreenValue, text); }
    void blueValueSet(const std::string& text) { set(mBlueValue, text); }
    void grayValueSet(const std::string& text) { set(mGrayValue, text); }
    void afterRedValueSet(const std::string& text) { set(mAfterRedValue, text); }
    void afterGreenValueSet(const std::string& text) { set(mAfterGreenValue, text); }
    void afterBlueValueSet(const std::string& text) { set(mAfterBlueValue, text); }
    void afterGrayValueSet(const std::string& text) { set(mAfterGrayValue, text); }
    // Every value label of the layout shows "".
    void valueClean();
    void colorValueClean() { valueClean(); }
    void grayValueClean() { valueClean(); }

protected:
    using Field = std::shared_ptr<ui::TextField>;
    static void set(const Field& field, const std::string& text) {
        if (field) field->setStringValue(text);
    }
    // Makes the label at frame, sets it up and adds it.
    Field make(double x, double y, double width, double height);
    // Headers, then each row's title and value of the "before" column, then the "after" column.
    void buildFinalReview(double afterTitleX, double afterValueX);
    void buildHistogram();

    std::int32_t mColor;
    Field mOriginTitle, mCurrentTitle;
    Field mRedTitle, mGreenTitle, mBlueTitle, mGrayTitle;
    Field mRedValue, mGreenValue, mBlueValue, mGrayValue;
    Field mAfterRedTitle, mAfterGreenTitle, mAfterBlueTitle, mAfterGrayTitle;
    Field mAfterRedValue, mAfterGreenValue, mAfterBlueValue, mAfterGrayValue;
};

}  // namespace zez1800::dialogs

// Mode 0: one row at the bottom (histogram dialog); any other mode: before and after columns
// (final-review dialog). Colour 0: red, green and blue; any other: gray.
class ZEZ1800_FRPixelValueView : public zez1800::dialogs::PixelValueFields {
public:
    ZEZ1800_FRPixelValueView(const ui::Rect& frame, std::int32_t mode,
                             std::int32_t color);  // initWithFrame:mode:color:
    void createControlForFinalReview() { buildFinalReview(53, 73); }
    void createControlForHistogram() { buildHistogram(); }

private:
    std::int32_t mMode;
};

// The final-review read-out of the older layout, its "after" column further right.
class UIM360_FRPixelValueView : public zez1800::dialogs::PixelValueFields {
public:
    UIM360_FRPixelValueView(const ui::Rect& frame, std::int32_t color);  // initWithFrame:color:
};

// The title of a small dialog panel: the key's text of the "UserInterface" table, through the
// data source's bundle that the user-interface module names; "none" for a key the table lacks.
class ZEZ1800_WindowTitleView : public ui::View {
public:
    ZEZ1800_WindowTitleView(const ui::Rect& frame, const std::string& titleKey);  // initWithFrame:TitleKey:
    const std::shared_ptr<ui::TextField>& getTitle() const { return mTitle; }

private:
    std::shared_ptr<ui::TextField> mTitle;
};
