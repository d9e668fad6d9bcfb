// Red-eye correction: inside an ellipse around each eye, luma and chroma are pulled down with
// weights that fall off from the centre and grow with the pixel's saturation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_redeye.h"

namespace vxm {
namespace {

// Working values stay in double on the 0..255 scale, with cb and cr centred on 128, so rounding
// happens just once, in ToSample.
struct YccDouble {
    double y, cb, cr;
};

// A grey input lands on cb and cr of about 128. Pure red (255, 0, 0) gives y 76.245 and cr 255.5,
// slightly past the sample range, which is one reason RecolourEye clamps after blending.
YccDouble ToYcc(double r, double g, double b) {
    return {0.299 * r + 0.587 * g + 0.114 * b, -0.1687 * r - 0.3312 * g + 0.5 * b + 128,
            0.5 * r - 0.4187 * g - 0.0813 * b + 128};
}

// Saturation in percent of the double HSV.
double SaturationPercent(double r, double g, double b) {
    // Grey and black return 0 before the division by mx. For (200, 50, 50) the result is 150 * 255
    // / 200 * 100 / 255 = 75.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn || mx <= 0) return 0;
    return (mx - mn) * 255 / mx * 100 / 255;
}

// An exponent of 0 or less gives 1, so a factor of the form 1 - Power(...) becomes 0 and switches
// off the whole weight it belongs to.
double Power(double x, int32_t n) {
    double v = 1;
    for (int32_t i = 0; i < n; ++i) v *= x;
    return v;
}

// Converts a 0..255 level to 8.8 fixed point: 1.5 becomes 384, -3 becomes 0, and 300 is held at
// 65280, which is 255 * 256.
uint16_t ToSample(double level) {
    // The recolouring can leave the sample range; clamping keeps the values from wrapping.
    const double v = std::trunc(level * 256);
    return static_cast<uint16_t>(std::clamp(v, 0.0, 65280.0));
}

// Centre and half axes in pixels. At divides by a and b, so both must be non-zero; RecolourEye
// checks this before the first use.
struct Ellipse {
    int32_t cx, cy, a, b;
    // e of (x, y): the squared normalised distance from the centre.
    double At(int32_t x, int32_t y) const {
        const double u = static_cast<double>(x - cx) / a, v = static_cast<double>(y - cy) / b;
        return u * u + v * v;
    }
};

// Scans the bounding box clipped to the picture, so an eye that reaches over the border is handled
// for its visible part. The rim (d2 equal to 1) is included, and op receives the squared distance.
template <class Op>
void ForEachInEllipse(const Ellipse& e, int32_t width, int32_t height, Op&& op) {
    const int32_t y0 = std::max(e.cy - e.b, 0), y1 = std::min(e.cy + e.b, height - 1);
    const int32_t x0 = std::max(e.cx - e.a, 0), x1 = std::min(e.cx + e.a, width - 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const double d2 = e.At(x, y);
            if (d2 <= 1.0) op(x, y, d2);
        }
}

// The right and bottom edges are exclusive, hence they may equal the width and height. Empty and
// inverted rectangles fail.
bool ValidRect(const VXMRect& r, int32_t w, int32_t h) {
    return r.left >= 0 && r.top >= 0 && r.right >= 0 && r.bottom >= 0 && r.left <= w && r.right <= w && r.top <= h &&
           r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

}  // namespace

// Sets just the two strengths; the exponents and eyeScale must already be in param. The range
// check has to precede the indexing, since level 0 would wrap around in level - 1.
void SetRedEyeLevel(VXMRedEyeParam& param, uint32_t level) {
    static constexpr double kLuma[3] = {0.3, 0.5, 1.0}, kChroma[3] = {0.5, 0.8, 1.0};
    if (level < 1 || level > 3) Raise(kVXMBadArgument);
    param.lumaStrength = kLuma[level - 1];
    param.chromaStrength = kChroma[level - 1];
}

// Two passes: the first finds the ellipse's peak luma and saturation, the second recolours
// relative to them. Source and destination may be the same picture, because the peaks are complete
// before any write and each pixel is read before it is overwritten. Pixels outside the ellipse are
// not written.
void RecolourEye(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMRect& rect,
                 const VXMRedEyeParam& param) {
    const int32_t wE = static_cast<int32_t>((rect.right - rect.left) * param.eyeScale + 0.5);
    const int32_t hE = static_cast<int32_t>((rect.bottom - rect.top) * param.eyeScale + 0.5);
    // Halving truncates: a rectangle from 10 to 31 with eyeScale 1 gives wE 21, a = 10 and cx =
    // 20. A scaled side below 2 pixels yields a zero half axis and raises.
    const Ellipse e{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, wE / 2, hE / 2};
    if (e.a == 0 || e.b == 0) Raise(kVXMBadArgument);
    const auto levels = [&](int32_t x, int32_t y, double out[3]) {
        const uint16_t* p = source.Row(y) + 3 * x;
        for (int c = 0; c < 3; ++c) out[c] = p[c] / 256.0;
    };
    double maxY = 0, maxS = 0;
    ForEachInEllipse(e, source.width, source.height, [&](int32_t x, int32_t y, double) {
        double c[3];
        levels(x, y, c);
        maxY = std::max(maxY, ToYcc(c[0], c[1], c[2]).y);
        maxS = std::max(maxS, SaturationPercent(c[0], c[1], c[2]));
    });
    // Both peaks are divisors below. An entirely black or entirely grey ellipse therefore raises
    // instead of producing NaN.
    if (std::fabs(maxY) < 0.0001 || std::fabs(maxS) < 0.0001) Raise(kVXMBadArgument);
    ForEachInEllipse(e, source.width, source.height, [&](int32_t x, int32_t y, double d2) {
        const uint16_t* in = source.Row(y) + 3 * x;
        // Black pixels have no colour to remove; the destination keeps what it held there.
        if (in[0] == 0 && in[1] == 0 && in[2] == 0) return;
        double c[3];
        levels(x, y, c);
        const YccDouble ycc = ToYcc(c[0], c[1], c[2]);
        const double s = SaturationPercent(c[0], c[1], c[2]);
        const double d = x == e.cx && y == e.cy ? 0.0 : std::sqrt(d2);
        // sN is 0 for the most saturated pixel and 1 for a grey one, while yN is 1 for the
        // brightest.
        const double sN = 1 - s / maxS, yN = ycc.y / maxY;
        // With positive exponents the weight is zero on the rim, for grey pixels and for the
        // brightest pixel, so the bright glint in an eye is not darkened.
        const double wY = std::clamp((1 - Power(d, param.distLumaExp)) * (1 - Power(sN, param.satLumaExp)) *
                                         (1 - Power(yN, param.lumaLumaExp)) * param.lumaStrength,
                                     0.0, 1.0);
        // There is no luma factor here, so a bright pixel can lose colour while keeping its luma.
        // With both exponents 2, d = 0.5, sN = 0.25 and strength 0.8, wC = 0.75 * 0.9375 * 0.8 =
        // 0.5625.
        const double wC = std::clamp(
            (1 - Power(d, param.distChromaExp)) * (1 - Power(sN, param.satChromaExp)) * param.chromaStrength, 0.0, 1.0);
        const double Y = std::clamp((1 - wY) * ycc.y, 0.0, 255.0);
        // Chroma shrinks towards the neutral 128, and wC = 1 gives pure grey. With wC = 0.5625, a
        // cr of 200 becomes 128 + 72 * 0.4375 = 159.5.
        const double Cb = std::clamp(128 + (ycc.cb - 128) * (1 - wC), 0.0, 255.0);
        const double Cr = std::clamp(128 + (ycc.cr - 128) * (1 - wC), 0.0, 255.0);
        uint16_t* out = destination.Row(y) + 3 * x;
        out[0] = ToSample(Y + 1.401978 * (Cr - 128));
        out[1] = ToSample(Y - 0.34412 * (Cb - 128) - 0.71411 * (Cr - 128));
        out[2] = ToSample(Y + 1.771973 * (Cb - 128));
    });
}

// A rectangle outside the picture or longer than 3:1 is skipped silently (10 by 30 passes, 10 by
// 31 does not), whereas a null param or a picture side below 8 raises.
void CheckAndRecolourEye(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMRect& rect,
                         const VXMRedEyeParam* param) {
    const int32_t w = source.width, h = source.height;
    if (std::min(w, h) < 8 || !param) Raise(kVXMBadArgument);
    const int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (rect.left >= 0 && rect.left <= rect.right && rect.right <= w && rect.top >= 0 && rect.top <= rect.bottom &&
        rect.bottom <= h && rh <= 3 * rw && rw <= 3 * rh)
        RecolourEye(source, destination, rect, *param);
}

// The caller's param has its strengths overwritten. A count of 0 or less recolours nothing. Unlike
// job 3, no 3:1 limit applies, so a 10 by 40 rectangle is still recoloured.
void CorrectRedEyes(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, VXMRectArray* rects, int32_t count,
                    VXMRedEyeParam* param, uint32_t level) {
    if (!source || !destination || !rects || !param || count > 256 || level < 1 || level > 3) Raise(kVXMBadArgument);
    if (destination->width != source->width || destination->height != source->height) Raise(kVXMBadArgument);
    SetRedEyeLevel(*param, level);
    RestoringOnSoftFailure(*source, *destination, [&] {
        for (int32_t i = 0; i < count; ++i) {
            const VXMRect r = rects->At(i);
            if (ValidRect(r, source->width, source->height)) RecolourEye(*source, *destination, r, *param);
        }
    });
}

void CorrectRedEyeManual(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, const int32_t* rect,
                         uint32_t level) {
    if (!source || !destination || !rect || level < 1 || level > 3) Raise(kVXMBadArgument);
    if (destination->width != source->width || destination->height != source->height) Raise(kVXMBadArgument);
    // The two corners may come in any order; sorting them turns (30, 40, 10, 20) into (10, 20, 30,
    // 40).
    VXMRect r{std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
              std::max(rect[1], rect[3])};
    if (r.left < 0 || r.left >= r.right || r.right > source->width || r.top < 0 || r.top >= r.bottom ||
        r.bottom > source->height)
        Raise(kVXMBadArgument);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Too long a shape ends quietly with the destination untouched, while the bounds failures
    // above raise.
    if (h > 3 * w || w > 3 * h) return;
    VXMRedEyeParam param;
    // Defaults go in first so that the level's strengths are the ones that remain.
    InitRedEyeParam(param);
    SetRedEyeLevel(param, level);
    RestoringOnSoftFailure(*source, *destination, [&] { CheckAndRecolourEye(*source, *destination, r, &param); });
}

// The apply stage's entries: the picture is both source and destination.
void CorrectRedEyes(VXMContext&, VXMImage_sRAW8_8& image, VXMRectArray& rects, VXMRedEyeParam& param, uint32_t mode) {
    CorrectRedEyes(&image, &image, &rects, rects.count(), &param, mode);
}

void CorrectManualRedEye(VXMContext&, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode) {
    // Points 0 and 3 serve as opposite corners and the other points are ignored, so a tilted
    // quadrangle is reduced to the upright box those two span.
    const int32_t rect[4] = {area.p[0].x, area.p[0].y, area.p[3].x, area.p[3].y};
    CorrectRedEyeManual(&image, &image, rect, mode);
}

void DetectRedEyes(VXMContext&, const VXMWorkImages& images, VXMFaceArray& workFaces, VXMRectArray& list,
                   int32_t& count, VXMRedEyeParam& param, bool forAuto) {
    DetectRedEyes(&images.imgRGB1200, &list, &count, &workFaces, &param, forAuto);
}

}  // namespace vxm
