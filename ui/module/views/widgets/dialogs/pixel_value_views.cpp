/*
 * Builds the pixel read-outs as sets of small labels at fixed positions and fills the title view
 * from a string table. The colour value given at construction decides which label fields a build
 * function assigns; the others stay null, and set() skips them. Callers can therefore use the same
 * setters for every layout. A build is meant to run once per view, from the constructor.
 */
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"

#include "platform/ui/font.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_support.h"

namespace zez1800::dialogs {

namespace {

// A title box is 25 wide but its value starts 20 to the right, so the two boxes overlap by 5
// points.
constexpr double kTitleW = 25, kTitleH = 19, kValueW = 28, kValueH = 14, kHeaderH = 19;
// A row's value sits 20 points right of and 5 above its title.
constexpr double kValueDX = 20, kValueDY = 5;

}  // namespace

void PixelValueFields::setTextFieldType(ui::TextField& field) {
    widgets::makePlainLabel(field, ui::Font::systemFontOfSize(10));
}

// Each call adds another subview. Assigning the result over a field that already has a label does
// not take the old label out of the view.
PixelValueFields::Field PixelValueFields::make(double x, double y, double width, double height) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(x, y, width, height));
    setTextFieldType(*field);
    addSubview(field);
    return field;
}

void PixelValueFields::setRedTitle(const std::string& text) {
    set(mRedTitle, text);
    set(mAfterRedTitle, text);
}
void PixelValueFields::setGreenTitle(const std::string& text) {
    set(mGreenTitle, text);
    set(mAfterGreenTitle, text);
}
void PixelValueFields::setBlueTitle(const std::string& text) {
    set(mBlueTitle, text);
    set(mAfterBlueTitle, text);
}
void PixelValueFields::setGrayTitle(const std::string& text) {
    set(mGrayTitle, text);
    set(mAfterGrayTitle, text);
}

// Lists the labels of all layouts, since set() passes over those never made. Titles keep their
// text.
void PixelValueFields::valueClean() {
    for (const Field* f : {&mRedValue, &mGreenValue, &mBlueValue, &mGrayValue, &mAfterRedValue, &mAfterGreenValue,
                           &mAfterBlueValue, &mAfterGrayValue}) {
        set(*f, "");
    }
}

// Both x values count from the view's left edge, not from each other: 53 and 73 put the value 20
// points right of its title.
void PixelValueFields::buildFinalReview(double afterTitleX, double afterValueX) {
    struct Row {
        Field *title, *value;
        double y;
    };
    // The header sits just above the top row: the red title spans 40 to 59, so the header starts
    // at 60; the single gray title spans 0 to 19, so it starts at 20.
    const bool colour = mColor == 0;
    const double headerY = colour ? 60 : 20;
    const Row before[] = {
        {&mRedTitle, &mRedValue, 40}, {&mGreenTitle, &mGreenValue, 23}, {&mBlueTitle, &mBlueValue, 6}};
    const Row after[] = {{&mAfterRedTitle, &mAfterRedValue, 40},
                         {&mAfterGreenTitle, &mAfterGreenValue, 23},
                         {&mAfterBlueTitle, &mAfterBlueValue, 6}};
    const Row grayBefore{&mGrayTitle, &mGrayValue, 0}, grayAfter{&mAfterGrayTitle, &mAfterGrayValue, 0};
    // Rows hold pointers to the member fields, so the labels made here land in the members the
    // setters use. For red, the value spans 45 to 59 and ends level with its title.
    auto rows = [&](const Row* list, std::size_t n, double titleX, double valueX) {
        for (std::size_t i = 0; i < n; ++i) {
            *list[i].title = make(titleX, list[i].y, kTitleW, kTitleH);
            *list[i].value = make(valueX, list[i].y + kValueDY, kValueW, kValueH);
        }
    };
    mOriginTitle = make(0, headerY, 55, kHeaderH);
    if (colour)
        rows(before, 3, 0, kValueDX);
    else
        rows(&grayBefore, 1, 0, kValueDX);
    mCurrentTitle = make(afterTitleX, headerY, 53, kHeaderH);
    if (colour)
        rows(after, 3, afterTitleX, afterValueX);
    else
        rows(&grayAfter, 1, afterTitleX, afterValueX);
}

// Columns are 49 points apart: a title at 0 has its value from 20 to 48, which leaves one point
// before the next title.
void PixelValueFields::buildHistogram() {
    auto row = [this](Field& title, Field& value, double x) {
        title = make(x, 0, kTitleW, kTitleH);
        value = make(x + kValueDX, kValueDY, kValueW, kValueH);
    };
    if (mColor == 0) {
        row(mRedTitle, mRedValue, 0);
        row(mGreenTitle, mGreenValue, 49);
        row(mBlueTitle, mBlueValue, 98);
    } else {
        row(mGrayTitle, mGrayValue, 0);
    }
}

}  // namespace zez1800::dialogs

// The base constructor has stored the colour by now, and the build functions read it.
ZEZ1800_FRPixelValueView::ZEZ1800_FRPixelValueView(const ui::Rect& frame, std::int32_t mode, std::int32_t color)
    : PixelValueFields(frame, color), mMode(mode) {
    if (mMode != 0)
        createControlForFinalReview();
    else
        createControlForHistogram();
}

// Both "after" positions lie 15 points further right than in ZEZ1800_FRPixelValueView, 68 and 88
// against 53 and 73.
UIM360_FRPixelValueView::UIM360_FRPixelValueView(const ui::Rect& frame, std::int32_t color)
    : PixelValueFields(frame, color) {
    buildFinalReview(68, 88);
}

// The text is looked up once, here, and the key is not kept; a different title later has to be set
// on the label from getTitle().
ZEZ1800_WindowTitleView::ZEZ1800_WindowTitleView(const ui::Rect& frame, const std::string& titleKey)
    : ui::View(frame), mTitle(std::make_shared<ui::TextField>(ui::Rect(0, 1, 200, 12))) {
    // The module fills the carrier with the data source's bundle before the post returns.
    const ZEZ1800_QLLocalizedString strings(uim::askModuleBundleIdentifier(this).value_or(""));
    zez1800::widgets::makePlainLabel(*mTitle, ui::Font::systemFontOfSize(10));
    mTitle->setStringValue(
        strings.ls_localizedStringForKey(titleKey, zez1800::dialogs::kUserInterfaceTable).value_or(""));
    addSubview(mTitle);
}
