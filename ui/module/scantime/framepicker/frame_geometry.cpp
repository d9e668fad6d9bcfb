/*
 * Turns film frames into rectangles, lays out their thumbnails and carries crop settings from one
 * crop to another. frameRects reads each frame's corners with readFramePoints and scales them to
 * the film area with frameRect. makeThumbnailRects places the tiles on the grid from gridFor, and
 * layoutTile then divides one tile between check box and picture. To turn a crop, its values are
 * taken by cropTurnOf, turned by leftRotated and written back by applyCropTurn. The functions
 * share no state, and y grows upwards in the rectangles they produce.
 */
#include "ui/module/scantime/framepicker/frame_geometry.h"

#include <algorithm>
#include <cmath>

#include "ui/module/base/display_transform.h"
#include "ui/module/models/crop_info.h"

namespace framepicker {

namespace {

// Also refuses NaN and infinity, which would otherwise pass through all the arithmetic on the
// corners.
std::optional<double> finiteNumber(const cf::Value& v) {
    if (!v.isNumber()) return std::nullopt;
    const double d = v.realValue();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Film-size codes whose frames are turned by their aspect.
bool turnsByAspect(std::int32_t code) {
    // Code 22 is absent because needRotation90 answers it before asking here.
    switch (code) {
    case 21:
    case 25:
    case 26:
    case 27:
    case 28:
    case 30:
    case 31: return true;
    default: return false;
    }
}

// One grid: cell size, column origins and row origins from the top.
struct Grid {
    // c is the width and d the height, in the ratio 3 to 4 on every path through gridFor.
    double c = 0, d = 0;
    std::vector<double> xs, ys;
};

// Expects n of at least 1; makeThumbnailRects returns before calling it otherwise.
Grid gridFor(int n, double wa, double ha, bool ver1500) {
    Grid g;
    if (n == 1) {
        // Leaves at least 20 points at each side and 50 above and below. An area of 340 x 600
        // gives a cell of 300 x 400; at a height of 400 the cell is limited to 225 x 300.
        g.c = wa - 40;
        g.d = 4 * g.c / 3;
        if (g.d > ha - 100) {
            g.d = ha - 100;
            g.c = 3 * g.d / 4;
        }
        g.xs = {(wa - g.c) / 2};
        g.ys = {(ha - g.d) / 2};
        return g;
    }
    // Columns and rows; t is the width of the cells without their gaps, l the height.
    const int cols = n <= 6 ? 2 : 3;
    // ver1500 changes two cases: two frames stand side by side instead of one above the other, and
    // seven to nine take three rows instead of four.
    const int rows = n == 2 && ver1500 ? 1 : n <= 4 ? 2 : n <= 6 ? 3 : n <= 9 && ver1500 ? 3 : 4;
    // Takes off 40 points of margin and 10 for each gap. With two columns and two rows, a width of
    // 650 leaves t = 600 and so l = 800, for cells of 300 x 400.
    double t = wa - (30 + 10.0 * cols);
    double l = 4.0 * rows * t / (3.0 * cols);
    const double room = 50.0 + 10 * rows;
    // Too tall, so the height decides and the width follows. In an area of 650 x 670 the room is
    // 70, which gives l = 600, t = 450 and cells of 225 x 300.
    if (l + room > ha) {
        l = ha - room;
        t = 3.0 * cols * l / (4.0 * rows);
    }
    g.c = t / cols;
    g.d = l / rows;
    // Centres the whole block, its inner gaps included: (650 - 460) / 2 = 95 for that example.
    const double x0 = (wa - (t + 10.0 * (cols - 1))) / 2;
    const double y0 = (ha - (l + 10.0 * (rows - 1))) / 2;
    for (int k = 0; k < cols; ++k) g.xs.push_back(x0 + k * (g.c + 10));
    // Runs downwards because y grows upwards: the top row has the largest y and must come first.
    for (int r = rows - 1; r >= 0; --r) g.ys.push_back(y0 + r * (g.d + 10));
    return g;
}

}  // namespace

// Uses the first four points and ignores further ones. One missing or unusable coordinate rejects
// the whole frame, so a caller never sees a half-filled array.
std::optional<std::array<SPointDouble, 4>> readFramePoints(const cf::Value& frame) {
    const cf::Dictionary d = frame.dictionary();
    if (!d) return std::nullopt;
    const cf::Array points = d.get(kPoints).array();
    if (!points || points.size() < 4) return std::nullopt;
    std::array<SPointDouble, 4> p{};
    for (std::size_t i = 0; i < 4; ++i) {
        const cf::Dictionary point = points.at(i).dictionary();
        if (!point) return std::nullopt;
        const auto x = finiteNumber(point.get(kX));
        const auto y = finiteNumber(point.get(kY));
        if (!x || !y) return std::nullopt;
        p[i] = {*x, *y};
    }
    return p;
}

// Expects the corners in the order top left, top right, bottom right, bottom left, in pixels of a
// wp x hp picture with y growing downwards.
std::optional<SRectDouble> frameRect(const std::array<SPointDouble, 4>& points, std::int32_t wp, std::int32_t hp,
                                     const SSizeDouble& filmArea) {
    if (wp <= 0 || hp <= 0) return std::nullopt;
    std::array<SPointDouble, 4> p = points;
    // The corners name the last pixel inside the frame, so the right and bottom ones move by one
    // to become edges: columns 10 to 29 are 20 pixels wide, not 19.
    p[1].x += 1;
    p[2].x += 1;
    p[2].y += 1;
    p[3].y += 1;
    // Turns y upwards, and has to follow the shift above, which is in downward y. With hp = 100,
    // rows 20 to 59 become the edges 80 and 40.
    for (SPointDouble& q : p) q.y = hp - q.y;
    const double fw = filmArea.width, fh = filmArea.height;
    // The origin is the bottom left corner. On a film area 50 x 50 for 100 x 100 pixels, columns
    // 10 to 29 and rows 20 to 59 give x 5, y 20, width 10, height 20.
    return SRectDouble{fw * p[3].x / wp, fh * p[3].y / hp, fw * (p[1].x - p[0].x) / wp, fh * (p[0].y - p[3].y) / hp};
}

// Frames that cannot be read are skipped without leaving a gap, so a rectangle's index may be
// lower than its frame's index.
std::vector<SRectDouble> frameRects(const cf::Array& frames, std::int32_t wp, std::int32_t hp,
                                    const SSizeDouble& filmArea) {
    std::vector<SRectDouble> rects;
    if (!frames || wp <= 0 || hp <= 0) return rects;
    for (const cf::Value& frame : frames) {
        // The limit counts accepted rectangles, so skipped frames do not use it up.
        if (rects.size() >= static_cast<std::size_t>(kMaxThumbnails)) break;
        const auto points = readFramePoints(frame);
        if (!points) continue;
        if (const auto r = frameRect(*points, wp, hp, filmArea)) rects.push_back(*r);
    }
    return rects;
}

// Maps 1 to 10 onto 22 to 31; any other number falls back to 21.
std::int32_t filmPaperSize(std::int32_t n) { return n >= 1 && n <= 10 ? 21 + n : 21; }

std::int32_t filmInputSource(std::int32_t filmType) { return filmType == 256 ? 3 : 4; }

// b is a percentage: 36 at 200 gives 72.
double maltipleUnit(double a, double b) { return a * b / 100; }

// Finds the percentage that brings the shorter side to t: for 36 x 24 and t = 48 it is 200, with
// an output of 72 x 48. Without a positive t and shorter side, value keeps its default. The output
// is computed from value before the conversion to an integer.
Magnification magnificationFor(double t, double w, double h) {
    Magnification m;
    const double shorter = std::min(w, h);
    if (t > 0 && shorter > 0) m.value = t * 100 / shorter;
    m.output = {maltipleUnit(w, m.value), maltipleUnit(h, m.value)};
    m.magnification = toInt32(m.value);
    return m;
}

// The order decides: isMFP overrides every code, and code 22 follows the model alone.
bool needRotation90(std::int32_t code, double width, double height, std::int32_t rotation, const TurnModel& model) {
    if (model.isMFP) return true;
    if (code == 22) return model.mountRotation90;
    if (!turnsByAspect(code)) return false;
    // At rotation 0 or 2 a frame narrower than high is turned; otherwise the sides have changed
    // places and the test is reversed. A square is never turned.
    return rotation == 0 || rotation == 2 ? width < height : width > height;
}

// A quarter turn to the left that swaps each width with its height. The new rotation is stored as
// passed in, not derived from the old one, so the caller must supply the matching value.
CropTurn leftRotated(const CropTurn& c, std::int32_t rotation) {
    CropTurn t = c;
    t.previewSize = {c.previewSize.height, c.previewSize.width};
    t.visibleSize = {c.visibleSize.height, c.visibleSize.width};
    t.input.width = c.input.height;
    t.input.height = c.input.width;
    // The old top edge becomes the left one. In a visible area 100 high, an input at x 10, y 20 of
    // 30 x 40 moves to x 100 - 60 = 40, y 10 and measures 40 x 30. Reading from c keeps the result
    // independent of the swaps already made in t.
    t.input.x = c.visibleSize.height - (c.input.y + c.input.height);
    t.input.y = c.input.x;
    t.output = {c.output.height, c.output.width};
    t.ratio = {c.ratio.height, c.ratio.width};
    t.rotation = rotation;
    return t;
}

// The values are matched by position, so their order must stay that of the members of CropTurn.
CropTurn cropTurnOf(const ZEZ1800_CropInfo& crop) {
    return {crop.getPreviewSize_Pixel96(),
            crop.getVisiblePreviewSize_Pixel96(),
            crop.getInputRect_Pixel96(),
            crop.getOutputSize_Pixel96(),
            crop.getRatio(),
            crop.getRotation()};
}

// Writes back the same six values that cropTurnOf reads and sets nothing else on the crop.
void applyCropTurn(const CropTurn& t, ZEZ1800_CropInfo& crop) {
    crop.setPreviewSize_Pixel96(t.previewSize);
    crop.setVisiblePreviewSize_Pixel96(t.visibleSize);
    crop.setInputRect_Pixel96(t.input);
    crop.setOutputSize_Pixel96(t.output);
    crop.setRatio(t.ratio.width, t.ratio.height);
    crop.setRotation(t.rotation);
}

// Copies setting by setting, so a new crop setting needs its own line here. No call sets d's
// Pixel96 input rectangle or Pixel96 output size, though cropTurnOf reads both.
void copyCrop(const ZEZ1800_CropInfo& s, ZEZ1800_CropInfo& d) {
    d.setImageSource(s.getImageSource());
    d.setColorMode(s.getColorMode());
    d.setPaperSize(s.getPaperSize());
    d.setUnit(s.getUnit());
    d.setImageSourceForStandard(s.getImageSourceForStandard());
    d.setResolution(s.getResolution());
    d.setOutputSize(s.getOutputSize());
    d.setDestination(s.getDestination());
    d.setFixesRatio(s.isFixesRatio());
    d.setRatio(s.getRatio());
    d.setMagnification(s.getMagnification());
    d.setAutoTone(s.getAutoTone());
    d.setColorAdjust(s.getColorAdjust());
    d.setCopyGamma(s.getCopyGamma());
    d.setUnsharpMask(s.getUnsharpMask());
    d.setDescreen(s.getDescreen());
    d.setReduceDust(s.getReduceDust());
    d.setRemoveDust(s.getRemoveDust());
    d.setReduceDustFAU(s.getReduceDustFAU());
    d.setFadingCorrect(s.getFadingCorrect());
    d.setGrainCorrect(s.getGrainCorrect());
    d.setBackLightCorrect(s.getBackLightCorrect());
    d.setBookCorrect(s.getBookCorrect());
    d.setAutoDocCorrect(s.getAutoDocCorrect());
    d.setAutoPhotoCorrect(s.getAutoPhotoCorrect());
    d.setExposure(s.isExposure());
    d.setExposureValue(s.getExposureValue());
    d.setApplyToneValueToAll(s.isApplyToneValueToAll());
    d.setExposureOfApplyToneValueToAll(s.isExposureOfApplyToneValueToAll());
    d.setExposureValueOfApplyToneValueToAll(s.getExposureValueOfApplyToneValueToAll());
    d.setBaseCropOfApplyToneValueToAll(s.getBaseCropOfApplyToneValueToAll().get());
    d.setColorBalance(s.getColorBalance());
    d.setToneBC_Channel(s.getToneBC_Channel());
    d.setToneBC(s.getToneBC());
    d.setHistogram_Channel(s.getHistogram_Channel());
    d.setHistogram(s.getHistogram());
    d.setToneCurve_Channel(s.getToneCurve_Channel());
    d.setToneCurve(s.getToneCurve());
    d.setThreshold(s.getThreshold());
    d.setRotation(s.getRotation());
    d.setMirror(s.getMirror());
    d.setPreviewViewSize(s.getPreviewViewSize());
    d.setPreviewSize_Pixel96(s.getPreviewSize_Pixel96());
    d.setVisiblePreviewSize_Pixel96(s.getVisiblePreviewSize_Pixel96());
    d.setPreviewStartPoint_Pixel96(s.getPreviewStartPoint_Pixel96());
}

// Fills the grid row by row from the top left. n is limited before the grid is chosen, so the
// layout suits the number of tiles really made.
std::vector<ui::Rect> makeThumbnailRects(int n, const ui::Size& area, bool ver1500) {
    std::vector<ui::Rect> rects;
    n = std::min(n, kMaxThumbnails);
    if (n <= 0) return rects;
    const Grid g = gridFor(n, area.width, area.height, ver1500);
    for (double y : g.ys)
        for (double x : g.xs) {
            // The grid can have more cells than tiles: five frames get two columns and three rows,
            // and the last cell stays empty.
            if (rects.size() >= static_cast<std::size_t>(n)) return rects;
            rects.push_back(ui::IntegralRect(ui::Rect(x, y, g.c, g.d)));
        }
    return rects;
}

// An index outside the tiles made, including one beyond the limit on n, gives an empty rectangle.
// The whole grid is computed on each call.
ui::Rect makeThumbnailRect(int i, int n, const ui::Size& area, bool ver1500) {
    const std::vector<ui::Rect> rects = makeThumbnailRects(n, area, ver1500);
    return i >= 0 && static_cast<std::size_t>(i) < rects.size() ? rects[i] : ui::Rect();
}

// The check box keeps its y and is centred across the tile; the picture goes into the space above
// it.
TileLayout layoutTile(const ui::Size& tile, const ui::Rect& box, const std::optional<ui::Size>& image,
                      std::int32_t rotation) {
    TileLayout l;
    l.checkBox = box;
    l.checkBox.origin.x = std::floor((tile.width - box.size.width) / 2);
    const double aw = tile.width - 20;
    // Leaves 10 points between box and picture and 10 above the picture, like the 10 at each side.
    const double ah = tile.height - (box.origin.y + box.size.height) - 20;
    double width = aw, height = ah;
    if (image && image->width > 0 && image->height > 0) {
        double iw = image->width, ih = image->height;
        // A quarter turn shows the picture on its side, so its proportions are compared as they
        // will appear.
        if (rotation == 1 || rotation == 3) std::swap(iw, ih);
        // The longer side fills its direction and the other follows in proportion, also enlarging
        // small pictures: in a space of 100 x 120, a picture of 300 x 200 becomes 100 x 66.7.
        if (ih > iw) {
            height = ah;
            width = iw * ah / ih;
        } else {
            width = aw;
            height = ih * aw / iw;
        }
    }
    // Centres the picture in its space; without a usable image size it takes the whole space.
    l.image = ui::Rect(10 + (aw - width) / 2, box.origin.y + box.size.height + 10 + (ah - height) / 2, width, height);
    return l;
}

ui::AffineTransform makeTransform(double degrees, bool mirror, const ui::Size& size) {
    return uim::displayTransform(degrees, mirror, size.width, size.height);
}

}  // namespace framepicker
