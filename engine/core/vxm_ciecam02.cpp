/*
 * Converts colours between YCbCr, XYZ and CIECAM02 coordinates, and uses that to work out a
 * skin-cast correction from the estimated colour temperature. IlluminantCorrection runs CastMatrix
 * and then AdaptingWhite; the order matters, because the second tries candidate whites with the
 * matrix and weights the first left in the context's further results. AdaptColor is the per-colour
 * path: YCbCr to XYZ, forward through the model under the scene white, back under the display
 * white, then to YCbCr again. Both model directions derive their constants once per call in
 * MakeSetup and raise on values they cannot use; AdaptColor catches that and keeps its input.
 */
#include "engine/core/vxm_ciecam02.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_scene.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

using Matrix = double[3][3];

// The output must not be the input array: out[0] is written before v[0] is read for the second and
// third rows.
void Multiply(const Matrix m, const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

// Adjugate divided by the determinant. The determinant is not tested, so the matrix must be
// invertible, as the two constant ones are.
void Invert(const Matrix m, Matrix out) {
    const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1],
                 i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    out[0][0] = (e * i - f * h) / det, out[0][1] = (c * h - b * i) / det, out[0][2] = (b * f - c * e) / det;
    out[1][0] = (f * g - d * i) / det, out[1][1] = (a * i - c * g) / det, out[1][2] = (c * d - a * f) / det;
    out[2][0] = (d * h - e * g) / det, out[2][1] = (b * g - a * h) / det, out[2][2] = (a * e - b * d) / det;
}

constexpr Matrix kCat02 = {{0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.0030, 0.0136, 0.9834}};
constexpr Matrix kHpe = {{0.38971, 0.68898, -0.07868}, {-0.22981, 1.18340, 0.04641}, {0.0, 0.0, 1.0}};

// The matrices and their inverses, inverted here so that a round trip is exact to rounding.
struct Matrices {
    Matrix cat02Inverse, hpeInverse;
    Matrices() {
        Invert(kCat02, cat02Inverse);
        Invert(kHpe, hpeInverse);
    }
};
// Built on the first call, and the language makes that initialisation run once even when several
// threads arrive together.
const Matrices& M() {
    static const Matrices m;
    return m;
}

// The degree of -1 lies outside 0 to 1, which tells MakeSetup to derive it from F and La; here
// that gives about 0.86.
constexpr CiecamViewing kDefaultViewing{18, 1.0, 0.69, 1.0, 20, -1, 96.42, 100.0, 82.49};

// Everything of the model that depends on the conditions alone.
struct Setup {
    double c, Nc, FL, n, Nbb, Ncb, z, Aw;
    double gain[3];  // per CAT02 response: Yw D / Rw + 1 - D
    double chromaK;  // (1.64 - 0.29^n)^0.73
};

// A saturating curve: x = 0 gives 0.1 and a growing positive x approaches 400.1. CiecamInverse
// relies on that ceiling when it solves the curve for x.
double Compress(double FL, double x) {
    const double q = std::pow(FL * std::fabs(x) / 100, 0.42);
    const double v = 400 * q / (q + 27.13) + 0.1;
    return x >= 0 ? v : -v;
}

// Uses only gain and FL of the setup, which is why MakeSetup can call it for the white before Aw
// is known.
void Responses(const Setup& s, const double xyz[3], double out[3]) {
    double rgb[3], adapted[3], xyz2[3], hpe[3];
    Multiply(kCat02, xyz, rgb);
    for (int i = 0; i < 3; ++i) adapted[i] = rgb[i] * s.gain[i];
    Multiply(M().cat02Inverse, adapted, xyz2);
    Multiply(kHpe, xyz2, hpe);
    for (int i = 0; i < 3; ++i) out[i] = Compress(s.FL, hpe[i]);
}

Setup MakeSetup(const CiecamViewing* given) {
    const CiecamViewing& v = given ? *given : kDefaultViewing;
    // Both values end up as divisors, in Yb / Yw and in 1 / n, so a zero in either is refused
    // first.
    if (given && (v.Yb == 0 || v.Yw == 0)) Raise(kVXMComputation);
    Setup s{};
    s.c = v.c;
    s.Nc = v.Nc;
    // A degree within 0 to 1 is used as given; anything else, NaN included, selects the formula.
    const double D = v.D >= 0 && v.D <= 1 ? v.D : v.F * (1 - std::exp((-v.La - 42) / 92) / 3.6);
    const double k = 1 / (5 * v.La + 1);
    const double k4 = k * k * k * k;
    s.FL = 0.2 * k4 * (5 * v.La) + 0.1 * (1 - k4) * (1 - k4) * std::cbrt(5 * v.La);
    s.n = v.Yb / v.Yw;
    s.Nbb = s.Ncb = 0.725 * std::pow(1 / s.n, 0.2);
    s.z = 1.48 + std::sqrt(s.n);
    s.chromaK = std::pow(1.64 - std::pow(0.29, s.n), 0.73);
    const double white[3] = {v.Xw, v.Yw, v.Zw};
    double rgbW[3];
    Multiply(kCat02, white, rgbW);
    // With D = 1 the gain is Yw / Rw, which brings the white to equal responses; with D = 0 it is
    // 1 and nothing is adapted.
    for (int i = 0; i < 3; ++i) s.gain[i] = v.Yw * D / rgbW[i] + 1 - D;
    // A first gain that is not finite becomes 1 before Responses uses it, while the other two
    // raise in the check at the end.
    s.gain[0] = std::isfinite(s.gain[0]) ? s.gain[0] : 1;
    double w[3];
    Responses(s, white, w);
    // The same expression as A in CiecamForward, so the white itself gives A / Aw = 1 and J = 100.
    // The 0.305 removes the offset of 0.1 that Compress adds to each response: 0.1 * (2 + 1 +
    // 1/20).
    s.Aw = (2 * w[0] + w[1] + w[2] / 20 - 0.305) * s.Nbb;
    if (s.Aw == 0 || !std::isfinite(s.Aw) || !std::isfinite(s.FL) || !std::isfinite(s.Nbb)) Raise(kVXMComputation);
    for (double g : s.gain)
        if (!std::isfinite(g)) Raise(kVXMComputation);
    return s;
}

void RequireFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) Raise(kVXMComputation);
}

// Linear sRGB from the encoded value and back, the sign kept.
double Linearise(double v) {
    // The curve works on the magnitude because a channel outside the RGB gamut can be negative,
    // and a fractional power of a negative number is NaN.
    const double a = std::fabs(v);
    const double l = a <= 0.03928 ? a / 12.92 : CheckedPow((a + 0.055) / 1.055, 2.4);
    return v < 0 ? -l : l;
}
double Encode(double v) {
    const double a = std::fabs(v);
    // The switch point matches Linearise: 12.92 * 0.00304 is about 0.03928.
    const double e = a <= 0.00304 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
    return v < 0 ? -e : e;
}

}  // namespace

CiecamViewing AdaptationViewing(double Xw, double Yw, double Zw, double D) {
    return {20, 1.0, 0.69, 1.0, 38.197, D, Xw, Yw, Zw};
}

void RgbToYccInt(int32_t r, int32_t g, int32_t b, int32_t& y, int32_t& cb, int32_t& cr) {
    y = static_cast<int32_t>(0.299 * r + 0.587 * g + 0.114 * b);
    cb = static_cast<int32_t>(-0.1687 * r - 0.3312 * g + 0.5 * b);
    cr = static_cast<int32_t>(0.5 * r - 0.4187 * g - 0.0813 * b);
}

// XYZ is on a scale where full white (255, 0, 0) gives Y = 100. Colours outside the gamut can
// produce negative sums, which are cut to 0.
void YccToXyz(double y, double cb, double cr, double& X, double& Y, double& Z) {
    const double r = Linearise((y + 1.401978 * cr) / 255);
    const double g = Linearise((y - 0.34412 * cb - 0.71411 * cr) / 255);
    const double b = Linearise((y + 1.771973 * cb) / 255);
    X = std::max(0.0, (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100);
    Y = std::max(0.0, (0.2126 * r + 0.7152 * g + 0.0722 * b) * 100);
    Z = std::max(0.0, (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100);
}

// Only y is limited to 0 to 255; cb and cr can leave the range of real RGB colours.
void XyzToYcc(double X, double Y, double Z, double& y, double& cb, double& cr) {
    const double x = X / 100, yy = Y / 100, z = Z / 100;
    const double r = Encode(3.241 * x - 1.5374 * yy - 0.4986 * z) * 255;
    const double g = Encode(-0.9692 * x + 1.876 * yy + 0.0416 * z) * 255;
    const double b = Encode(0.0556 * x - 0.204 * yy + 1.057 * z) * 255;
    y = std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 255.0);
    cb = -0.1687 * r - 0.3312 * g + 0.5 * b;
    cr = 0.5 * r - 0.4187 * g - 0.0813 * b;
}

// Each sample is read in full before its result is written, so both pointers may name the same
// array. When a sample raises, the results before it are already stored.
int32_t CiecamForward(const double* xyz, double* jab, const CiecamViewing* viewing, int32_t count) {
    if (!xyz || !jab || count <= 0) Raise(kVXMComputation);
    const Setup s = MakeSetup(viewing);
    for (int32_t i = 0; i < count; ++i) {
        double p[3];
        Responses(s, xyz + 3 * i, p);
        const double A = (2 * p[0] + p[1] + p[2] / 20 - 0.305) * s.Nbb;
        // Equal responses cancel in both a and b, so a grey has no chroma and its hue angle
        // carries no meaning.
        const double a = p[0] - 12 * p[1] / 11 + p[2] / 11;
        const double b = (p[0] + p[1] - 2 * p[2]) / 9;
        const double h = std::atan2(b, a);
        const double et = (std::cos(h + 2) + 3.8) / 4;
        const double t = (50000.0 / 13) * s.Nc * s.Ncb * et * std::sqrt(a * a + b * b) / (p[0] + p[1] + 21 * p[2] / 20);
        // Written as negated comparisons so that NaN raises too; a negative A or t would turn the
        // powers below into NaN.
        if (!(A >= 0) || !(t >= 0)) Raise(kVXMComputation);
        const double J = 100 * std::pow(A / s.Aw, s.c * s.z);
        const double C = std::pow(t, 0.9) * std::sqrt(J / 100) * s.chromaK;
        double* o = jab + 3 * i;
        o[0] = J, o[1] = C * std::cos(h), o[2] = C * std::sin(h);
        RequireFinite(o, 3);
    }
    return 0;
}

int32_t CiecamInverse(const double* jab, double* xyz, const CiecamViewing* viewing, int32_t count) {
    if (!jab || !xyz || count <= 0) Raise(kVXMComputation);
    const Setup s = MakeSetup(viewing);
    for (int32_t i = 0; i < count; ++i) {
        const double J = jab[3 * i], ja = jab[3 * i + 1], jb = jab[3 * i + 2];
        if (!(J >= 0)) Raise(kVXMComputation);
        const double C = std::sqrt(ja * ja + jb * jb);
        const double h = std::atan2(jb, ja);
        const double et = (std::cos(h + 2) + 3.8) / 4;
        // Solves J = 100 * (A / Aw)^(c * z) for A.
        const double A = s.Aw * std::pow(J / 100, 1 / (s.c * s.z));
        // Near black the division by sqrt(J / 100) would blow up, so t takes the largest double
        // and p1 below falls to practically 0.
        const double t = J < 0.001 ? DBL_MAX : std::pow(C / (std::sqrt(J / 100) * s.chromaK), 1 / 0.9);
        // A tiny t means almost no chroma; the huge p1 then drives a and b to 0 instead of
        // dividing by t.
        const double p1 = J >= 0.001 && t < 0.001 ? DBL_MAX : (50000.0 / 13) * s.Nc * s.Ncb * et / t;
        const double p2 = A / s.Nbb + 0.305;
        const double p3 = 21.0 / 20;
        double a = 0, b = 0;
        // Below this chroma the hue is noise, so a and b stay 0 and the sample is treated as grey.
        if (C >= 0.001) {
            const double sh = std::sin(h), ch = std::cos(h);
            // Divides by the larger of sine and cosine, whose magnitude is at least about 0.707.
            // At a hue of 90 degrees the cosine is practically 0 and the other branch would fail.
            if (std::fabs(sh) >= std::fabs(ch)) {
                b = p2 * (2 + p3) * (460.0 / 1403) /
                    (p1 / sh + (2 + p3) * (220.0 / 1403) * (ch / sh) - 27.0 / 1403 + p3 * (6300.0 / 1403));
                a = b * ch / sh;
            } else {
                a = p2 * (2 + p3) * (460.0 / 1403) /
                    (p1 / ch + (2 + p3) * (220.0 / 1403) - (27.0 / 1403 - p3 * (6300.0 / 1403)) * (sh / ch));
                b = a * sh / ch;
            }
        }
        // Solves the forward equations for A, a and b for the three responses. For a grey p2 is
        // 3.05 times the common response, and 460 * 3.05 = 1403 gives that response back.
        const double pa[3] = {(460 * p2 + 451 * a + 288 * b) / 1403, (460 * p2 - 891 * a - 261 * b) / 1403,
                              (460 * p2 - 220 * a - 6300 * b) / 1403};
        double hpe[3];
        for (int k = 0; k < 3; ++k) {
            const double u = pa[k] - 0.1;
            // Above 400 the base of the power would be negative. Exactly 400 passes but yields
            // infinity, which RequireFinite stops; NaN raises here.
            if (!(std::fabs(u) <= 400)) Raise(kVXMComputation);
            const double v = (100 / s.FL) * std::pow(27.13 * std::fabs(u) / (400 - std::fabs(u)), 1 / 0.42);
            hpe[k] = u < 0 ? -v : v;
        }
        double xyz2[3], rgbC[3], rgb[3];
        Multiply(M().hpeInverse, hpe, xyz2);
        Multiply(kCat02, xyz2, rgbC);
        // The gains were applied in CAT02 space, so they are divided out there before returning to
        // XYZ.
        for (int k = 0; k < 3; ++k) rgb[k] = rgbC[k] / s.gain[k];
        double* o = xyz + 3 * i;
        Multiply(M().cat02Inverse, rgb, o);
        RequireFinite(o, 3);
    }
    return 0;
}

void AdaptColor(double& y, double& cb, double& cr, double Xw, double Yw, double Zw, double D) {
    try {
        double xyz[3], jab[3], back[3];
        YccToXyz(y, cb, cr, xyz[0], xyz[1], xyz[2]);
        const CiecamViewing from = AdaptationViewing(Xw, Yw, Zw, D);
        const CiecamViewing to = AdaptationViewing(kDisplayWhite[0], kDisplayWhite[1], kDisplayWhite[2], D);
        CiecamForward(xyz, jab, &from, 1);
        CiecamInverse(jab, back, &to, 1);
        // The first write to y, cb and cr, so a raise from either model call leaves all three as
        // they came in.
        XyzToYcc(back[0], back[1], back[2], y, cb, cr);
    } catch (const VXMException&) {
        // The colour stays as it is.
    }
}

namespace {
// The corners in PointInQuad's order (edges P0, P1, P3, P2) for the cyclic order (-18, 14),
// (-7, 10), (-12, 26), (-29, 32).
constexpr VXMPoint kSkinQuad[4] = {{-18, 14}, {-7, 10}, {-29, 32}, {-12, 26}};
}  // namespace

// The casts cut toward zero, so a Cb of -17.9 is tested as -17.
bool InSkinRegion(double cb, double cr) {
    return PointInQuad(kSkinQuad, {static_cast<int32_t>(cb), static_cast<int32_t>(cr)});
}

// Walks from the colour toward the region's centre in twentieths and returns the first point
// inside. From (3, 22) step i tests (3 - i, 22). If all 19 steps miss, the output equals the
// input.
void SkinRegionTarget(double cb, double cr, double& cbOut, double& crOut) {
    cbOut = cb, crOut = cr;
    if (InSkinRegion(cb, cr)) return;
    for (int i = 1; i <= 19; ++i) {
        const double x = ((20 - i) * cb + i * kSkinCentreCb) / 20;
        const double y = ((20 - i) * cr + i * kSkinCentreCr) / 20;
        if (InSkinRegion(x, y)) {
            cbOut = x, crOut = y;
            return;
        }
    }
}

// Blends between the colour and its matrix product by the weight for its luma: 0 keeps the colour,
// 1 takes the full product. The inputs are passed by value, so a caller may give the same
// variables as outputs.
void ApplyCast(const CastCorrection& k, double y, double cb, double cr, double& yOut, double& cbOut, double& crOut) {
    const double w = k.weights[std::clamp(static_cast<int32_t>(y), 0, 255)];
    const double v[3] = {y, cb, cr};
    double m[3];
    Multiply(k.matrix, v, m);
    yOut = y + (m[0] - y) * w;
    cbOut = cb + (m[1] - cb) * w;
    crOut = cr + (m[2] - cr) * w;
}

void ApplyCastAndAdapt(const CastCorrection& k, double& y, double& cb, double& cr, const double white[3], double D) {
    ApplyCast(k, y, cb, cr, y, cb, cr);
    AdaptColor(y, cb, cr, white[0], white[1], white[2], D);
}

double SkinReferenceAt(std::span<const double> table, int32_t T, int channel) {
    if (table.size() < 18) Raise(kVXMComputation);
    auto e = [&](int k) { return table[static_cast<size_t>(3 * k + channel)]; };
    if (T <= 3000) return e(0);
    if (T > 8000) return e(5);
    // Subtracting 3001 keeps a temperature on a row boundary in the lower interval, so 8000 gives
    // k = 4 and row k + 1 stays within the six rows. At 4500, k is 1 and the result lies halfway
    // between rows 1 and 2.
    const int k = (T - 3001) / 1000;
    return e(k) + (e(k) - e(k + 1)) * (T - 3000 - 1000 * k) * -0.001;
}

void WhiteReferenceAt(int32_t T, double& cb, double& cr) {
    static constexpr int32_t kelvin[7] = {3000, 4000, 5000, 5500, 6000, 7000, 8000};
    static constexpr double refCb[7] = {-32.17, -19.0053, -5.83098, 0, 5, 13, 21};
    static constexpr double refCr[7] = {25.8, 15.40767, 5.029829, 0, -6, -18, -30};
    if (T <= 3000) {
        cb = refCb[0], cr = refCr[0];
        return;
    }
    int k = 0;
    while (k < 5 && T > kelvin[k + 1]) ++k;
    // The step is minus one over the interval's width, as two intervals span 500 K and the rest
    // 1000 K. At 5250 K, d is 250 and cb is halfway from -5.83098 to 0.
    const double step = kelvin[k + 1] - kelvin[k] == 500 ? -0.002 : -0.001;
    // Capping at 8000 holds the last reference for higher temperatures.
    const double d = std::min<double>(T, 8000) - kelvin[k];
    cb = refCb[k] + (refCb[k] - refCb[k + 1]) * d * step;
    cr = refCr[k] + (refCr[k] - refCr[k + 1]) * d * step;
}

namespace {

void YccOfRgb(double r, double g, double b, double& y, double& cb, double& cr) {
    y = 0.299 * r + 0.587 * g + 0.114 * b;
    cb = -0.1687 * r - 0.3312 * g + 0.5 * b;
    cr = 0.5 * r - 0.4187 * g - 0.0813 * b;
}

// Turns percentages into a factor; the second one counts only when faces were found. Values of 80
// and 50 give 0.4 with faces and 0.8 without.
double Strength(const VXMContext& c) {
    double s = c.further.rpxCellScore / 100.0;
    if (!c.rpxFaceColors.empty()) s *= c.further.rpxCastStrength / 100.0;
    return s;
}

double Norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Builds a matrix that takes the measured skin colour to a target of the same luma, its chroma
// moved toward the reference skin. It is a stretch along the skin's direction followed by a
// rotation onto the target's.
void CastMatrix(VXMContext& c, std::span<const double> skinRef) {
    VXMFurtherResults& f = c.further;
    const int32_t T = f.colorTemperature;
    if (T >= 10000) return;
    double ref[3];
    for (int ch = 0; ch < 3; ++ch) ref[ch] = SkinReferenceAt(skinRef, T, ch);
    double yr, cbr, crr, ys, cbs, crs;
    YccOfRgb(ref[0], ref[1], ref[2], yr, cbr, crr);
    YccOfRgb(f.rpxSkinColor[3], f.rpxSkinColor[4], f.rpxSkinColor[5], ys, cbs, crs);
    // Full weight below the skin's luma, then a straight fall to 0 at 255. With a skin luma of
    // 155, entry 205 gets 0.5.
    for (int i = 0; i < 256; ++i)
        // A skin at full white leaves no range above it: no weight there.
        f.castWeights[i] = i < ys ? 1.0 : ys < 255 ? (255 - i) / (255 - ys) : 0.0;

    const double ns = std::hypot(cbs, crs), nr = std::hypot(cbr, crr);
    double g = 0;
    if (ns > 0 && nr > 0) {
        // Rounding can push the quotient just past 1, where acos returns NaN.
        const double cosA = std::clamp((cbs * cbr + crs * crr) / (ns * nr), -1.0, 1.0);
        const double angle = std::acos(cosA) * 180 / M_PI;
        // The correction fades as the two hues diverge: 5 degrees apart gives 0.75, 20 or more
        // gives 0.
        g = angle <= 20 ? 1 - angle / 20 : 0;
    }
    // Corrects only toward lower or equal Cb and higher or equal Cr. Otherwise the target equals
    // the measured colour and the matrix is the identity up to rounding.
    if (cbs < cbr || crr < crs) g = 0;
    const double s = Strength(c) * g;
    const double m[3] = {ys, cbs, crs};
    const double t[3] = {ys, s * cbr + (1 - s) * cbs, s * crr + (1 - s) * crs};
    const double nm = Norm(m), nt = Norm(t);
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double S[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (nm > 0 && nt > 0) {
        const double mu[3] = {m[0] / nm, m[1] / nm, m[2] / nm}, tu[3] = {t[0] / nt, t[1] / nt, t[2] / nt};
        const double axis[3] = {mu[1] * tu[2] - mu[2] * tu[1], mu[2] * tu[0] - mu[0] * tu[2],
                                mu[0] * tu[1] - mu[1] * tu[0]};
        const double sn = Norm(axis), cs = mu[0] * tu[0] + mu[1] * tu[1] + mu[2] * tu[2];
        // With nearly parallel directions the axis cannot be normalised reliably, so the rotation
        // stays the identity.
        if (sn >= 0.0001) {
            const double k[3] = {axis[0] / sn, axis[1] / sn, axis[2] / sn};
            const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double k2 = 0;
                    for (int l = 0; l < 3; ++l) k2 += K[i][l] * K[l][j];
                    // Rodrigues' formula: identity plus sine times K plus (1 - cosine) times K
                    // squared.
                    R[i][j] = (i == j ? 1.0 : 0.0) + sn * K[i][j] + (1 - cs) * k2;
                }
        }
        // Scales only the component along the skin's direction, by nt / nm; colours at right
        // angles to it keep their length.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) S[i][j] += (nt / nm - 1) * mu[i] * mu[j];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f.castMatrix[i][j] = R[i][0] * S[0][j] + R[i][1] * S[1][j] + R[i][2] * S[2][j];
}

void AdaptingWhite(VXMContext& c) {
    VXMFurtherResults& f = c.further;
    const int32_t T = f.colorTemperature;
    if (T >= 10000) return;
    double cbL, crL;
    WhiteReferenceAt(T, cbL, crL);
    // Distance from 5500 K, where it is 0; it reaches 1000 at 3000 K and 500 at 8000 K, and lowers
    // the adaptation degree below.
    const double e = T <= 5500 ? (5500 - T) * 0.4 : (T - 5500) * 0.2;
    double ys, cbs, crs;
    YccOfRgb(f.rpxSkinColor[3], f.rpxSkinColor[4], f.rpxSkinColor[5], ys, cbs, crs);
    double cbg, crg;
    SkinRegionTarget(cbs, crs, cbg, crg);
    // A skin colour already in the region is its own target, so d0 is 0 and the branch without
    // correction is always taken.
    const double d0 = std::hypot(cbs - cbg, crs - crg);
    const CastCorrection cast{f.castMatrix, f.castWeights};
    double yc, cbc, crc;
    ApplyCast(cast, ys, cbs, crs, yc, cbc, crc);
    const double L = std::max(245.0, static_cast<double>(f.rpxWhiteColor[0]));
    const double cbw = f.rpxWhiteColor[1], crw = f.rpxWhiteColor[2];
    double best = 1000, bx = 0, by = 0;
    // Candidates run from the light's reference white to nine tenths of the way to the measured
    // white.
    for (int i = 0; i < 10; ++i) {
        const double x = (cbw * i + (10 - i) * cbL) / 10, y = (crw * i + (10 - i) * crL) / 10;
        // A usable white has higher Cb and lower Cr than the cast-corrected skin and lies more
        // than 15 from it.
        if (!(x > cbc && y < crc && std::hypot(cbc - x, crc - y) > 15)) continue;
        double white[3];
        YccToXyz(L, x, y, white[0], white[1], white[2]);
        double sy = ys, sb = cbs, sr = crs;
        // Starts from the uncorrected skin each time, because this call applies the cast itself.
        ApplyCastAndAdapt(cast, sy, sb, sr, white, 1);
        const double d = std::hypot(sb - cbg, sr - crg);
        if (d < best) best = d, bx = x, by = y;
    }
    double white[3];
    // No candidate beats leaving the skin alone. Zero weights make ApplyCast return its input, and
    // the white becomes neutral.
    if (d0 <= best) {
        std::fill(std::begin(f.castWeights), std::end(f.castWeights), 0.0);
        f.adaptDegree = 1;
        YccToXyz(255, 0, 0, white[0], white[1], white[2]);
    } else {
        const double s = Strength(c);
        // The strength scales the white as well: 0 gives the neutral (255, 0, 0), 1 the best
        // candidate at luma L.
        YccToXyz(255 - (255 - L) * s, bx * s, by * s, white[0], white[1], white[2]);
        // At full strength and 3000 K the degree is 1 - 1000 / 2500 = 0.6.
        f.adaptDegree = 1 - s * e / 2500;
    }
    std::copy(std::begin(white), std::end(white), f.adaptWhite);
}

void IlluminantCorrection(VXMContext& c) {
    // Tested before the data file, so a missing file raises only when there is a temperature to
    // correct for.
    if (c.further.colorTemperature >= 10000) return;
    if (!c.dataFile) Raise(kVXMComputation);
    CastMatrix(c, c.dataFile->SkinRefRgb());
    AdaptingWhite(c);
}

}  // namespace vxm
