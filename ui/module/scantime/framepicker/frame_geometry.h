// The geometry of the frame picker on plain records: film frames of the preview as rectangles of
// the film area, the settings a frame's crop takes from the template, the quarter-turn rule and the
// left turn of a crop, the grid of up to 12 thumbnails, the fit of a thumbnail's image into its
// tile and the transform that turns it. No window is needed for any of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/geometry.h"
#include "ui/module/base/unit_helpers.h"

class ZEZ1800_CropInfo;

namespace framepicker {

// The picker shows at most this many frames; the frame loop, both lists and the grid keep to it.
inline constexpr int kMaxThumbnails = 12;

// Keys of a frame of the preview's frame list.
inline constexpr const char* kPoints = "points";
inline constexpr const char* kX = "X";
inline constexpr const char* kY = "Y";

// The four corners of a frame (top-left, top-right, bottom-right, bottom-left) in preview pixels,
// y downwards; nullopt when the frame has fewer than four points or a point lacks a finite number
// under "X" or "Y".
std::optional<std::array<SPointDouble, 4>> readFramePoints(const cf::Value& frame);

// The frame's rectangle in film-area units (origin bottom left): the right and bottom edges are
// inclusive pixels, y is flipped by the preview height. Nullopt without a preview (wp or hp <= 0).
std::optional<SRectDouble> frameRect(const std::array<SPointDouble, 4>& points, std::int32_t wp, std::int32_t hp,
                                     const SSizeDouble& filmArea);

// The rectangles of the well-formed frames of the list in order, at most kMaxThumbnails; none
// without a preview.
std::vector<SRectDouble> frameRects(const cf::Array& frames, std::int32_t wp, std::int32_t hp,
                                    const SSizeDouble& filmArea);

// The template's paper size for the film size number the preview reported: 21 + n for 1 to 10,
// else 21 (the strip holder).
std::int32_t filmPaperSize(std::int32_t filmSizeNumber);
// The input source of the film scan for the preview's film type value: 3 for 256, else 4.
std::int32_t filmInputSource(std::int32_t filmType);

// A frame's magnification and output size from the template's input width t: t * 100 over the
// frame's shorter side, 100 when t or a side is not positive.
struct Magnification {
    double value = 100;  // M, before truncation
    std::int32_t magnification = 100;
    SSizeDouble output{};
};
Magnification magnificationFor(double templateInputWidth, double w, double h);

// a * b / 100.
double maltipleUnit(double a, double b);

// Whether a frame of that paper size and size is given a quarter turn.
struct TurnModel {
    bool isMFP = false;
    bool mountRotation90 = false;
};
bool needRotation90(std::int32_t paperSize, double width, double height, std::int32_t rotation, const TurnModel& model);

// The values of a crop that a quarter turn to the left changes.
struct CropTurn {
    SSizeDouble previewSize{};
    SSizeDouble visibleSize{};
    SRectDouble input{};
    SSizeDouble output{};
    SSizeDouble ratio{};
    std::int32_t rotation = 0;
};
CropTurn leftRotated(const CropTurn& crop, std::int32_t rotation);
CropTurn cropTurnOf(const ZEZ1800_CropInfo& crop);
void applyCropTurn(const CropTurn& turn, ZEZ1800_CropInfo& crop);

// The 45 settings a frame's crop takes from the template, in their order; the input and output
// rectangles are left alone.
void copyCrop(const ZEZ1800_CropInfo& source, ZEZ1800_CropInfo& destination);

// The grid of n thumbnails (capped at kMaxThumbnails) in an area of that size, rows from the top
// and cells from the left, each rounded to whole points. ver1500: the models of the 1500
// generation or later, which give 2 frames one row and 7 to 9 frames a 3 x 3 grid.
std::vector<ui::Rect> makeThumbnailRects(int n, const ui::Size& area, bool ver1500);
// Cell i of that grid; the zero rectangle outside it.
ui::Rect makeThumbnailRect(int i, int n, const ui::Size& area, bool ver1500);

// Where a thumbnail's image goes in its tile of that size: the check box is centred, the image is
// fitted into the room above it (a landscape image to the width, a portrait one to the height)
// with its sides exchanged for rotations 1 and 3. An image without area is fitted as no image.
struct TileLayout {
    ui::Rect checkBox;
    ui::Rect image;
};
TileLayout layoutTile(const ui::Size& tile, const ui::Rect& checkBox, const std::optional<ui::Size>& image,
                      std::int32_t rotation);

// The transform of an unturned image: turned counter-clockwise by degrees about the origin, moved
// back into the (width, height) box, then mirrored across it when asked.
ui::AffineTransform makeTransform(double degrees, bool mirror, const ui::Size& size);

}  // namespace framepicker
