// The frames and pictures of the advanced tab's groups, one table per generation, and the measure
// of a title. Frames are (x, y, width, height) in points in the holding view, y upwards.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/text_field.h"

class ZEZ1800_UIScannerInfo;
class ZEZ1800_UI_NumberTextField;

namespace uim::adv::layout {

// ---- the generation a table row is chosen by
enum class Gen { Older, G1200, G1400, G1500, G1600 };
Gen generationOf(const ZEZ1800_UIScannerInfo* info);
inline bool atLeast(Gen g, Gen floor) { return static_cast<int>(g) >= static_cast<int>(floor); }

// ---- measures
// The width the title's cell needs laid out within w × h: its text's width and the cell's insets,
// unrounded.
double measureWithin(const ui::TextField& title, double w, double h);
// The same without bounds (the natural width).
double naturalWidth(const ui::TextField& title);

// ---- frames shared by several rows
// Standard pop-up row, 310 × 26: title (2, 6, 148, 17), pop-up (150, 0, 160, 26).
inline const ui::Rect kStdTitle(2, 6, 148, 17);
inline const ui::Rect kStdPopup(150, 0, 160, 26);
inline constexpr double kRowWidth = 310;
inline constexpr double kRowHeight = 26;

// ---- width and height rows (input row 310 × 26, output row 310 × 27)
struct SizeRowFrames {
    ui::Rect widthPicture, widthTitle, widthField;
    ui::Rect heightPicture, heightTitle, heightField;
};
// Input row: generation 1500: pictures (8, 8, 12, 12) and (128, 8, 12, 12); older: (2, 6, 30, 16)
// and (115, 6, 30, 16). Titles (2, 6, 30, 17) and (115, 6, 40, 17); fields (32, 2, 55, 22) and
// (154, 2, 55, 22).
const SizeRowFrames& inputSizeFrames(Gen g);
// Output row: generation 1500: pictures (8, 8, 12, 12) and (128, 9, 12, 12); older: (2, 7, 30, 16)
// and (115, 7, 40, 16). Titles (2, 7, 30, 17) and (115, 7, 40, 17); fields (32, 3, 55, 22) and
// (154, 3, 55, 22).
const SizeRowFrames& outputSizeFrames(Gen g);
// A width or height field's label: the picture that pictureName names when it is not empty, else
// the title. Answers what the row shows: the picture view when a picture loaded, else the title
// text (empty when a name that is no picture left the title unset).
std::shared_ptr<ui::View> sizeLabel(ZEZ1800_UI_NumberTextField& field, const std::string& pictureName,
                                    const std::string& title, const ui::Rect& pictureFrame, const ui::Rect& titleFrame);
void setFieldFrame(ZEZ1800_UI_NumberTextField& field, const ui::Rect& frame);

// ---- pictures: (pointer over, normal, disabled); "" for none
struct PictureSet {
    const char* enter;
    const char* normal;
    const char* disabled;
};
struct ColorPictureSet {  // the colour push buttons: (pointer over, normal, pressed, disabled)
    const char* enter;
    const char* normal;
    const char* down;
    const char* disabled;
};
struct GroupPictures {
    PictureSet lockOn, lockOff, direction;
    // Colour buttons: colour balance, contrast, histogram, tone curve, final review.
    std::array<PictureSet, 5> colour, grey;
    PictureSet threshold;
    ColorPictureSet preview, scan;
};
// Generation 1500, 1400 and older (the older sets have no disabled picture, and the colour
// balance button's grey set is its own).
const GroupPictures& picturesOf(Gen g);

// ---- colour box: the six places of its buttons, each 33 × 24
inline const std::array<ui::Point, 6> kColourPlaces = {{{0, 28}, {38, 28}, {76, 28}, {114, 28}, {0, 1}, {38, 1}}};
inline constexpr double kColourButtonWidth = 33;
inline constexpr double kColourButtonHeight = 24;

// ---- scan-button row: button height 34 in generation 1400, 30 in 1200, else 23
double scanButtonHeight(Gen g);

}  // namespace uim::adv::layout
