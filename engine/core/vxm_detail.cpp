/*
 * Builds soft elliptical masks over faces or one chosen quadrangle, and sharpens a 16-bit picture
 * under such a mask by pushing each sample away from the mean of its surroundings. A make step
 * normalizes the corners, derives an ellipse and paints it into a VXMDetailRecord; the apply step
 * then takes window, radius and strength from that record, so a make has to succeed first. The
 * apply reads one picture and writes another, which is why the module functions at the end hand it
 * a copy as source. A separate pass turns a picture into a gray or tinted monochrome one and needs
 * no record.
 */
#include "engine/core/vxm_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_modules.h"

namespace vxm {

// The old mask goes first, so a refused size or a failed allocation leaves the record cleared and
// out of use; inUse is set last for the same reason. The product is taken in 64 bits because 50000
// x 50000 would already overflow 32.
void VXMDetailRecord::Allocate(int32_t w, int32_t h, int32_t x, int32_t y) {
    Release();
    const int64_t bytes = static_cast<int64_t>(w) * h;
    if (w <= 0 || h <= 0 || bytes > 0x7FFFFFFF) Raise(kVXMBadArgument);
    mask = static_cast<uint8_t*>(CheckedAlloc(static_cast<size_t>(bytes)));
    if (!mask) Raise(kVXMNoMemory);
    std::memset(mask, 0, static_cast<size_t>(bytes));
    maskBytes = maskCapacity = static_cast<int32_t>(bytes);
    maskWidth = w;
    maskHeight = h;
    maskX = x;
    maskY = y;
    inUse = 1;
}

namespace {

constexpr double kTiny = 0.0001;
// 255 * 256, the level 255 in 8.8 fixed point.
constexpr int32_t kLevelMax = 65280;

// An ellipse of semi-axis a along the unit direction u and b across it, with the half sizes of
// the box that holds it.
struct SoftEllipse {
    double ux, uy;
    double a, b;
    int32_t ex, ey;
    bool sound;
};

// Cuts the length to a whole number before halving it, so a side of 41 gives 20 and a side shorter
// than 2 gives 0. Callers treat 0 as a shape too small to use, which also keeps the later
// divisions by the semi-axes valid.
int32_t HalfSide(VXMPoint from, VXMPoint to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + 0.5)) / 2;
}

// The direction from the top side p0 -> p1 and the box around the ellipse; not sound when the
// side or a direction or tangent term is too small to set it.
SoftEllipse EllipseAlong(const VXMQuadrangle& q, int32_t a, int32_t b) {
    SoftEllipse s{1, 0, static_cast<double>(a), static_cast<double>(b), a, b, true};
    const VXMPoint p0 = q.p[0], p1 = q.p[1];
    // Sides along an axis are settled here without a division. The sign of the direction does not
    // change the ellipse, since SoftValue uses just squares of the rotated offsets.
    if (p0.y == p1.y) {
        s.ux = p0.x < p1.x ? 1 : -1;
        return s;
    }
    if (p0.x == p1.x) {
        s.ux = 0;
        s.uy = p0.y < p1.y ? 1 : -1;
        // Upright long axis: the box half sides swap against the defaults set above.
        s.ex = b;
        s.ey = a;
        return s;
    }
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < kTiny) return s.sound = false, s;
    s.ux = dx / length;
    s.uy = dy / length;
    // Slanted sides between whole-number corners get here with a tiny part only when they are very
    // long: a side of (20000, 1) has uy = 0.00005 and is refused.
    if (std::fabs(s.ux) < kTiny || std::fabs(s.uy) < kTiny) return s.sound = false, s;
    // Where the tangent is vertical the x extent is sqrt(A^2 ux^2 + B^2 uy^2); where it is
    // horizontal the y extent is sqrt(A^2 uy^2 + B^2 ux^2).
    const double tx = s.a * s.a * s.ux * s.ux + s.b * s.b * s.uy * s.uy;
    const double ty = s.a * s.a * s.uy * s.uy + s.b * s.b * s.ux * s.ux;
    if (tx < kTiny || ty < kTiny) return s.sound = false, s;
    // The half sizes are rounded to whole pixels: a = 30 and b = 45 at 45 degrees give
    // sqrt(1462.5) = 38.2, so 38 both ways.
    s.ex = static_cast<int32_t>(std::lround(std::sqrt(tx)));
    s.ey = static_cast<int32_t>(std::lround(std::sqrt(ty)));
    return s;
}

// The soft value at an offset from the centre: 255 in the inner 70 %, falling to 0 at the
// boundary; -1 outside.
int32_t SoftValue(const SoftEllipse& s, int32_t dx, int32_t dy) {
    // The offset turned into the ellipse's own axes: p along u, q across it.
    const double p = s.ux * dx + s.uy * dy;
    const double q = s.ux * dy - s.uy * dx;
    // e is the distance from the centre to the boundary in the direction of this pixel. At the
    // centre itself the quotient would be 0 / 0, so e stays 0; d is 0 too and the value is 255.
    double e = 0;
    if (std::fabs(p) >= kTiny || std::fabs(q) >= kTiny)
        e = std::sqrt((p * p + q * q) / (p * p / (s.a * s.a) + q * q / (s.b * s.b)));
    const double d = std::sqrt(p * p + q * q);
    if (d > e) return -1;
    if (d <= 0.7 * e) return 255;
    // Linear over the outer 30 %: with e = 10 and d = 9 it is 255 * 0.1 / 0.3 + 0.5 = 85.5, stored
    // as 85.
    return static_cast<int32_t>(std::trunc((e - d) * 255 / e / 0.3 + 0.5));
}

// Paints the ellipse centred at (cx, cy) of a w x h mask, each byte keeping the larger value.
void PaintEllipse(const SoftEllipse& s, int32_t cx, int32_t cy, uint8_t* mask, int32_t w, int32_t h) {
    // The box is clipped to the mask, so an ellipse may reach over the border. Keeping the larger
    // value lets overlapping faces merge without a seam, and the -1 of an outside pixel never
    // replaces a byte.
    const int32_t y0 = std::max(0, cy - s.ey), y1 = std::min(h - 1, cy + s.ey);
    const int32_t x0 = std::max(0, cx - s.ex), x1 = std::min(w - 1, cx + s.ex);
    for (int32_t y = y0; y <= y1; ++y) {
        uint8_t* row = mask + static_cast<ptrdiff_t>(y) * w;
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t v = SoftValue(s, x - cx, y - cy);
            if (v > row[x]) row[x] = static_cast<uint8_t>(v);
        }
    }
}

bool LevelIsValid(uint32_t level) { return level >= 1 && level <= 10; }

int32_t Clamp8_8(double v) {
    // Written as a negation so that NaN also becomes 0; converting a NaN to an integer would be
    // undefined.
    if (!(v > 0)) return 0;
    if (v >= kLevelMax) return kLevelMax;
    return static_cast<int32_t>(v);
}

// Column sums of the three channels over a window of rows, moved down one row at a time.
class ColumnSums {
public:
    ColumnSums(const VXMImage_sRAW8_8& picture, int32_t x0, int32_t x1) : picture_(picture), x0_(x0) {
        sums_.assign(static_cast<size_t>(x1 - x0) * 3, 0);
    }
    void Add(int32_t y) {
        const uint16_t* row = picture_.Row(y) + 3 * static_cast<ptrdiff_t>(x0_);
        for (size_t i = 0; i < sums_.size(); ++i) sums_[i] += row[i];
    }
    void Remove(int32_t y) {
        const uint16_t* row = picture_.Row(y) + 3 * static_cast<ptrdiff_t>(x0_);
        for (size_t i = 0; i < sums_.size(); ++i) sums_[i] -= row[i];
    }
    const uint32_t* Data() const { return sums_.data(); }

private:
    const VXMImage_sRAW8_8& picture_;
    int32_t x0_;
    std::vector<uint32_t> sums_;
};

}  // namespace

// Level 1 gives 1 and level 10 gives 15, with even steps of 14/9 between.
double DetailScale(uint32_t level) { return 1.0 + (static_cast<double>(level) - 1.0) * 14.0 / 9.0; }

// Scales with the square root of the ellipse's box area against 600 x 900. For a = 100, b = 150
// and scale 15 it is sqrt(201 * 301 / 540000) * 15 = 5.02, so 5. The result stays within 1 to 90,
// the range ApplyDetailMask accepts.
int32_t DetailRadius(int32_t a, int32_t b, double scale) {
    const double area = (2.0 * b + 1.0) * (2.0 * a + 1.0) / 600.0 / 900.0;
    const double r = std::trunc(std::sqrt(area) * scale + 0.5);
    if (r < 2) return 1;
    return r > 90 ? 90 : static_cast<int32_t>(r);
}

// The ellipse is half as tall again as it is wide and, up to rounding, passes through the corners
// of the face rectangle. Half sides of 30 and 40 give a = sqrt(14500) / 3 = 40.1, so 40, and b =
// 60.
VXMFaceEllipse FaceEllipseOf(const VXMQuadrangle& face) {
    VXMFaceEllipse e{};
    e.a0 = HalfSide(face.p[0], face.p[1]);
    e.b0 = HalfSide(face.p[0], face.p[2]);
    const double a0 = e.a0, b0 = e.b0;
    e.a = static_cast<int32_t>(std::trunc(std::sqrt(9 * a0 * a0 + 4 * b0 * b0) / 3 + 0.5));
    e.b = static_cast<int32_t>(std::trunc(1.5 * e.a + 0.5));
    return e;
}

void MakeFaceDetailMask(const VXMImage_sRAW8_8* image, VXMFaceArray* faces, uint32_t level, VXMDetailRecord* record) {
    if (!image || !image->pixels || !faces || !record || !LevelIsValid(level)) Raise(kVXMBadArgument);
    const int32_t w = image->width, h = image->height;
    // One mask the size of the picture serves all faces. The record counts as in use from here on,
    // even when a raise follows, so the caller has to put it out of use.
    record->Allocate(w, h, 0, 0);
    record->strength = 1.0;
    if (faces->count() == 0) Raise(kVXMComputation);
    const double scale = DetailScale(level);
    int32_t degenerate = 0;
    for (int32_t i = 0; i < faces->count(); ++i) {
        VXMQuadrangle q;
        if (!NormalizeQuad(faces->At(i).corners, w, h, &q)) continue;
        const VXMFaceEllipse fe = FaceEllipseOf(q);
        if (fe.a0 * fe.b0 == 0) continue;
        // The record has room for one radius, so each usable face replaces the one before.
        record->radius = DetailRadius(fe.a, fe.b, scale);
        const SoftEllipse s = EllipseAlong(q, fe.a, fe.b);
        if (!s.sound) {
            ++degenerate;
            continue;
        }
        const int32_t cx = (q.p[0].x + q.p[3].x) / 2, cy = (q.p[0].y + q.p[3].y) / 2;
        PaintEllipse(s, cx, cy, record->mask, w, h);
    }
    if (degenerate == faces->count()) Raise(kVXMComputation);
}

void MakeRegionDetailMask(const VXMImage_sRAW8_8* image, const VXMQuadrangle* quad, uint32_t mode, uint32_t level,
                          VXMDetailRecord* record) {
    if (!image || !image->pixels || !quad || !record || !LevelIsValid(level)) Raise(kVXMBadArgument);
    VXMQuadrangle q;
    if (!NormalizeQuad(*quad, image->width, image->height, &q)) Raise(kVXMBadArgument);
    // The arguments are checked before this, so a bad level or quadrangle leaves the old record
    // untouched.
    record->Release();
    record->inUse = 1;
    const int32_t a = HalfSide(q.p[0], q.p[1]), b = HalfSide(q.p[0], q.p[2]);
    if (a * b == 0) Raise(kVXMComputation);
    if (mode > 1) Raise(kVXMComputation);
    const SoftEllipse s = EllipseAlong(q, a, b);
    if (!s.sound) Raise(kVXMGaveUp);
    const int32_t cx = (q.p[0].x + q.p[3].x) / 2, cy = (q.p[0].y + q.p[3].y) / 2;
    // The mask covers just the ellipse's box: centre x 100 and ex 30 give 61 columns from 70 to
    // 130. The origin can be negative near the border, and ApplyDetailMask refuses such a record.
    record->Allocate(2 * s.ex + 1, 2 * s.ey + 1, cx - s.ex, cy - s.ey);
    record->strength = 1.0;
    // Mode 0 spreads the level through DetailScale, mode 1 takes it as the scale directly: level
    // 10 means 15 or 10.
    record->radius = DetailRadius(a, b, mode == 0 ? DetailScale(level) : static_cast<double>(level));
    PaintEllipse(s, s.ex, s.ey, record->mask, record->maskWidth, record->maskHeight);
}

// Source and destination must not share pixels: rows already written would enter the means and the
// texture of later rows. Pixels with mask 0 are not written, so the destination has to hold the
// picture beforehand.
void ApplyDetailMask(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, const VXMDetailRecord* record) {
    if (!source || !destination || !record || !source->pixels || !destination->pixels) Raise(kVXMBadArgument);
    const VXMDetailRecord& m = *record;
    if (!m.inUse) Raise(kVXMComputation);
    const int32_t w = source->width, h = source->height;
    // The window may reach one column or row past the picture, since a corner at x = width is
    // valid; the limits xe and ye below cut it off.
    if (destination->width != w || destination->height != h || m.maskX < 0 || m.maskY < 0 || !m.mask ||
        static_cast<int64_t>(m.maskX) + m.maskWidth > static_cast<int64_t>(w) + 1 ||
        static_cast<int64_t>(m.maskY) + m.maskHeight > static_cast<int64_t>(h) + 1 || m.radius < 1 || m.radius > 90)
        Raise(kVXMBadArgument);
    if (!(m.strength > 0)) Raise(kVXMComputation);
    const int32_t r = m.radius;
    const int32_t xs = m.maskX, xe = std::min(w, m.maskX + m.maskWidth);
    const int32_t ys = m.maskY, ye = std::min(h, m.maskY + m.maskHeight);
    if (xs >= xe || ys >= ye) return;
    // The window means come from column sums over the rows of the window, moved down row by row,
    // and a prefix over them along the row: exact integer sums at a constant cost per pixel.
    const int32_t cx0 = std::max(0, xs - r), cx1 = std::min(w, xe + r);
    ColumnSums columns(*source, cx0, cx1);
    int32_t top = std::max(0, ys - r), bottom = std::min(h - 1, ys + r);
    for (int32_t y = top; y <= bottom; ++y) columns.Add(y);
    std::vector<uint64_t> prefix(static_cast<size_t>(cx1 - cx0 + 1) * 3);
    for (int32_t y = ys; y < ye; ++y) {
        // The first row's window is already loaded. From then on row y - r - 1 leaves and row y +
        // r enters, each only if it lies in the picture: with r = 2, y = 10 drops row 7 and adds
        // row 12.
        if (y > ys) {
            if (y - r - 1 >= 0) columns.Remove(y - r - 1);
            if (y + r < h) columns.Add(y + r);
            top = std::max(0, y - r);
            bottom = std::min(h - 1, y + r);
        }
        const uint8_t* maskRow = m.mask + static_cast<ptrdiff_t>(y - m.maskY) * m.maskWidth;
        bool any = false;
        // Rows without any mask are skipped after the sums have moved, not before; otherwise the
        // column sums would fall out of step with y.
        for (int32_t x = xs; x < xe && !any; ++x) any = maskRow[x - m.maskX] != 0;
        if (!any) continue;
        const uint32_t* sums = columns.Data();
        for (int ch = 0; ch < 3; ++ch) prefix[static_cast<size_t>(ch)] = 0;
        // Entry i holds the sum of the first i columns, so columns lo to hi are one difference of
        // two entries. The prefix needs 64 bits: 1000 columns of 11.9 million each pass the 32-bit
        // range.
        for (int32_t i = 0; i < cx1 - cx0; ++i)
            for (int ch = 0; ch < 3; ++ch)
                prefix[3 * static_cast<size_t>(i + 1) + static_cast<size_t>(ch)] =
                    prefix[3 * static_cast<size_t>(i) + static_cast<size_t>(ch)] +
                    sums[3 * static_cast<size_t>(i) + ch];
        const int32_t rows = bottom - top + 1;
        const uint16_t* src = source->Row(y);
        uint16_t* dst = destination->Row(y);
        for (int32_t x = xs; x < xe; ++x) {
            const int32_t mv = maskRow[x - m.maskX];
            if (mv == 0) continue;
            const uint16_t* c = src + 3 * static_cast<ptrdiff_t>(x);
            int64_t texture = 0;
            int32_t n = 0;
            // Texture is measured on a 3 x 3 grid with spacing r. The centre adds 0 but is counted
            // in n, hence the n - 1 below: 8 neighbours inside the picture, 3 in a corner.
            for (int32_t oy = -r; oy <= r; oy += r) {
                const int32_t yy = y + oy;
                if (yy < 0 || yy >= h) continue;
                const uint16_t* row = source->Row(yy);
                for (int32_t ox = -r; ox <= r; ox += r) {
                    const int32_t xx = x + ox;
                    if (xx < 0 || xx >= w) continue;
                    const uint16_t* p = row + 3 * static_cast<ptrdiff_t>(xx);
                    texture += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
                    ++n;
                }
            }
            const int64_t q = static_cast<int64_t>(n - 1) * 11520;
            if (q < 1) Raise(kVXMGaveUp);
            // Flat areas are sharpened less, which holds back noise. With 8 neighbours q is 92160,
            // so a texture of 46080 gives half the strength and anything above q the full one.
            const double k =
                texture <= q ? m.strength * static_cast<double>(texture) / static_cast<double>(q) : m.strength;
            const int32_t lo = std::max(0, x - r), hi = std::min(w - 1, x + r);
            const int64_t count = static_cast<int64_t>(hi - lo + 1) * rows;
            if (count < 1) Raise(kVXMGaveUp);
            const double factor = mv / 255.0 * k;
            uint16_t* d = dst + 3 * static_cast<ptrdiff_t>(x);
            for (int ch = 0; ch < 3; ++ch) {
                const uint64_t sum = prefix[3 * static_cast<size_t>(hi + 1 - cx0) + static_cast<size_t>(ch)] -
                                     prefix[3 * static_cast<size_t>(lo - cx0) + static_cast<size_t>(ch)];
                const int64_t mean = static_cast<int64_t>(sum / static_cast<uint64_t>(count));
                // The mean is signed so that a sample below it is pushed down: 30000 against a
                // mean of 29000 with factor 0.5 becomes 30500, and 28000 becomes 27500.
                const double v = std::trunc(c[ch] + static_cast<double>(c[ch] - mean) * factor + 0.5);
                d[ch] = static_cast<uint16_t>(Clamp8_8(v));
            }
        }
    }
}

// A negative angle gives plain gray. Source and destination may be the same picture, because each
// pixel's luma is computed before its samples are written.
void ApplyMonochrome(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t angle) {
    if (source.width != destination.width || source.height != destination.height) Raise(kVXMBadArgument);
    if ((source.width > 0 && source.height > 0) && (!source.pixels || !destination.pixels)) Raise(kVXMBadArgument);
    const bool tint = angle >= 0;
    double sn = 0, cs = 0;
    if (tint) {
        const double t = (angle > 359 ? angle % 360 : angle) * 3.1415927410125732 / 180;
        sn = std::sin(t);
        cs = std::cos(t);
    }
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* s = source.Row(y);
        uint16_t* d = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, s += 3, d += 3) {
            const double lv = s[0] / 256.0 * 0.3125 + s[1] / 256.0 * 0.5625 + s[2] / 256.0 * 0.125;
            // The tint grows with brightness, from 10 at black to 110 at level 255.
            const double strength = lv * 100 / 255 + 10;
            const double a = sn * strength, b = cs * strength;
            d[0] = static_cast<uint16_t>(Clamp8_8(std::trunc((lv + a) * 256)));
            // Green takes the opposite share so that the luma stays the same before clamping:
            // 0.3125 a - 0.5625 (5 a + 2 b) / 9 + 0.125 b = 0. Changing the luma weights means
            // changing 5, 2 and 9 too.
            d[1] = static_cast<uint16_t>(Clamp8_8(std::trunc((lv - (5 * a + 2 * b) / 9) * 256)));
            d[2] = static_cast<uint16_t>(Clamp8_8(std::trunc((lv + b) * 256)));
        }
    }
}

// The pipeline's modules: a failed make leaves its record out of use; a failed apply leaves the
// picture as it was.
void MakeFaceDetail(VXMContext&, const VXMImage_sRAW8_8& image, VXMFaceArray& faces, uint32_t mode,
                    VXMDetailRecord& record) {
    try {
        // The mode of this module is the mask's level and has to be 1 to 10.
        MakeFaceDetailMask(&image, &faces, mode, &record);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        record.inUse = 0;
    } catch (...) {
        record.inUse = 0;
        Raise(kVXMOther);
    }
}

void ApplyFaceDetail(VXMContext&, VXMImage_sRAW8_8& image, VXMDetailRecord& record) {
    VXMImagesRAW8_8 copy;
    CopyPicture(image, copy);
    // The copy serves twice, as the unchanged source of the sharpening and as the picture to
    // restore when a raise comes after some rows are written.
    RestoringOnSoftFailure(copy, image, [&] { ApplyDetailMask(&copy, &image, &record); });
}

void ApplyRegionDetail(VXMContext&, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode) {
    VXMDetailRecord record;
    try {
        // The mask's mode is fixed at 0 and this function's mode is passed as the level, so 1 to
        // 10 are valid.
        MakeRegionDetailMask(&image, &area, 0, mode, &record);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        return;  // out of use: the apply would refuse it and leave the picture
    } catch (...) {
        Raise(kVXMOther);
    }
    VXMImagesRAW8_8 copy;
    CopyPicture(image, copy);
    RestoringOnSoftFailure(copy, image, [&] { ApplyDetailMask(&copy, &image, &record); });
}

void MonochromeTone(VXMContext&, VXMImage_sRAW8_8& image, int32_t value) {
    try {
        // Works in place without a copy: ApplyMonochrome raises just from its checks, before the
        // first sample is written, so a failure there leaves the picture whole.
        ApplyMonochrome(image, image, value);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
    } catch (...) {
        Raise(kVXMOther);
    }
}

}  // namespace vxm
