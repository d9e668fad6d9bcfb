/*
 * Builds colour tables in which each lattice node is run through tone, chroma, cast and skin
 * corrections and stored as a 8.8 RGB result. Make3DLutA guards Make3DLutSteps, which collects
 * face colours, derives the tone curve and gains into set A, carries the faces through the same
 * corrections and fills the first table. If a dynamic-range level remains, set B is built on set
 * A's results and fills the second table. The steps share LutWorkspace and the context, and the
 * order matters: Init gives neutral values, levels precede curves, and faces must be mapped before
 * the skin shift is chosen.
 */
#include "engine/core/vxm_lut3d_make.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/vxm_ciecam02.h"
#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_tone_curve.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double Rnd(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

bool FacesPresent(const VXMContext& c) { return c.faces.count() > 0; }

// Upper chroma limit in LutSkinShift: a reference face above it gets no shift.
constexpr double kSkinCentreChroma = 27.80287754891569;
constexpr double kPiSingle = 3.1415927410125732;

}  // namespace

// Sets every correction to neutral, so a step that is skipped later changes nothing by its own
// values. Tone levels stop at 65280, which is 255 x 256, and zero cast weights switch the cast
// matrix off whatever it holds.
void LutBuildSet::Init() {
    for (int32_t x = 0; x < 65536; ++x) toneIn[x] = toneOut[x] = std::min(x, 65280);
    shadowLevel = 0;
    chromaGain = 1.0;
    std::copy(std::begin(kDisplayWhite), std::end(kDisplayWhite), adaptWhite);
    adaptDegree = 1.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) castMatrix[i][j] = i == j ? 1.0 : 0.0;
    std::fill(std::begin(castWeights), std::end(castWeights), 0.0);
    skinShift[0] = skinShift[1] = 0;
    std::fill(std::begin(skinWeights), std::end(skinWeights), 0.0);
    skinRefY = skinRefCb = skinRefCr = 0;
    darkFaceY = darkFaceLevel = darkFaceTarget = 0;
    std::fill(std::begin(faceY), std::end(faceY), 0.0);
    std::fill(std::begin(faceCb), std::end(faceCb), 0.0);
    std::fill(std::begin(faceCr), std::end(faceCr), 0.0);
}

void LutWorkspace::Init() {
    for (uint32_t i = 0; i < 256; ++i) baseCurve[i] = i * 256;
    highIn = shadowIn = highOut = shadowOut = 0;
    setA.Init();
    setB.Init();
}

// With k = 0 and highIn not below shadowIn, the levels pass through apart from the clamp. Example:
// highIn 200, shadowIn 30, p 100, k 0.5 gives t = 250 and a lift of 25, under the cap of 85, so
// highOut is 225. For the shadow, s = 12 and v = 0.4375, so 5 is taken off and shadowOut is 25.
void LutOutputLevels(int32_t highIn, int32_t shadowIn, int32_t p, double k, int32_t& highOut, int32_t& shadowOut) {
    const int32_t t = 250 + (100 - p) * (highIn - 250) / 100;
    const auto lift = static_cast<int32_t>((std::max(t, highIn) - highIn) * k);
    const int32_t cap = std::min((highIn - shadowIn) / 2, 100);
    highOut = lift > cap ? highIn + cap : highIn + lift;
    const auto s = static_cast<int32_t>(std::max(shadowIn - 5, 0) * k);
    const double v = shadowIn < 20 ? 1.0 : shadowIn <= 100 ? (1 - 0.0125 * (shadowIn - 20)) * k : 0.0;
    shadowOut = shadowIn - static_cast<int32_t>(s * v);
    highOut = std::clamp(highOut, 0, 255);
    shadowOut = std::clamp(shadowOut, 0, 255);
    if (shadowOut >= highOut) Raise(kVXMComputation);
}

// Chooses the input levels from the scene, then p and k for LutOutputLevels. The white level
// starts from h, the brightest of the faces, the cells' highlights and the maxima of class 1
// cells. It must not jump when h strays from the picture's maximum, hence the blend: yMax 240 and
// h 200 give d = 40, wt = 0.6 and highIn = 216.
void LutLevels(VXMContext& c, LutWorkspace& w) {
    const VXMSceneStats& st = c.sceneStats;
    const VXMRegionStats& whole = st.whole;
    int32_t h = 0;
    for (int32_t i = 0; i < std::clamp<int32_t>(c.rpx.faceCount, 0, 10); ++i) h = std::max(h, st.faces[i].maxY);
    for (int32_t i = 0; i < 36; ++i) {
        if (c.rpx.cellClass[i] == 1) h = std::max<int32_t>(h, st.cells[i].groups[3].max);
        h = std::max(h, st.cells[i].highlightY);
    }
    const int32_t yMax = whole.groups[3].max, yMin = whole.groups[3].min;
    int32_t d = yMax - h;
    double wt = d > 70 ? 0.0 : d >= 20 ? 1 - 0.02 * (d - 20) : 1.0;
    const auto highIn = static_cast<int32_t>(h * wt + (1 - wt) * yMax + 0.5);
    // The same kind of blend at the dark end: shadowY counts fully while it is less than 20 above
    // the minimum, and from 50 above it the minimum alone is used.
    d = whole.shadowY - yMin;
    wt = d < 20 ? 1.0 : d <= 50 ? 1 - (d - 20) / 30.0 : 0.0;
    const auto shadowIn = static_cast<int32_t>(whole.shadowY * wt + (1 - wt) * yMin + 0.5);

    const int32_t r = RpxMaxCellChroma(c.rpx);
    // Falls from 100 at chroma 50 to 0 at 120; chroma 85 gives 100 - 3500 / 70 = 50. A strongly
    // coloured cell thus holds back the highlight lift.
    const int32_t p = r <= 49 ? 100 : r >= 121 ? 0 : 100 - (100 * r - 5000) / 70;
    const int32_t cls = c.status.rpxClass;
    double k;
    switch (cls) {
    case 0: k = 0.5; break;
    case 2:
    case 4: k = 0.2; break;
    case 3:
    case 5:
    case 6: k = 1.0; break;
    default: k = 0;
    }
    // Large faces weaken the stretch. A share up to 4 sets k to 1 whatever the class chose, and
    // above 50 it becomes 0; class 0 with share 23 gives 0.5 x (1 - 18 / 45) = 0.3. The flash test
    // comes afterwards and overrides both.
    if (cls != 6 && FacesPresent(c)) {
        const int32_t share = st.faceSizeShare;
        k = share > 50 ? 0.0 : share <= 4 ? 1.0 : k * (1 - (share - 5) / 45.0);
    }
    if (c.status.rpxFlashFired != 0) k = 0;
    int32_t highOut, shadowOut;
    LutOutputLevels(highIn, shadowIn, p, k, highOut, shadowOut);
    w.highIn = highIn, w.shadowIn = shadowIn, w.highOut = highOut, w.shadowOut = shadowOut;
}

// Spreads 256 curve points over 65536 entries. Dividing by 255 rather than 256 makes f = 255 land
// exactly on the next point, so entries 256 i + 255 and 256 (i + 1) are equal. The last 256
// entries hold the final point, as it has no successor.
void LutExpandCurve(LutWorkspace& w) {
    int32_t* t = w.setA.toneIn;
    for (int32_t i = 0; i < 255; ++i)
        for (int32_t f = 0; f < 256; ++f)
            t[256 * i + f] = static_cast<int32_t>(
                (static_cast<double>(255 - f) * w.baseCurve[i] + static_cast<double>(f) * w.baseCurve[i + 1]) / 255 +
                0.5);
    for (int32_t f = 0; f < 256; ++f) t[65280 + f] = static_cast<int32_t>(w.baseCurve[255]);
}

// Rescales the input axis so that highIn reads what the curve held at highOut: with 200 and 225,
// entry 51200 takes the old entry 57600. A separate buffer is needed because the entries read may
// already have been overwritten in place.
void LutWhiteStretch(LutBuildSet& s, int32_t highIn, int32_t highOut) {
    if (highIn <= 0) Raise(kVXMComputation);
    std::vector<int32_t> stretched(65536);
    for (int32_t x = 0; x < 65536; ++x) {
        const double at = std::min(std::max(static_cast<double>(x) * highOut / highIn, 0.0), 65280.0);
        stretched[static_cast<size_t>(x)] = s.toneIn[static_cast<int32_t>(at)];
    }
    std::copy(stretched.begin(), stretched.end(), s.toneIn);
}

// Fills toneOut with a straight line that keeps 65280 fixed and sends toneIn[256 S] to 256 x
// shadowLevel. With S = 30, a straight toneIn and shadowLevel 25, 7680 becomes 6400. Both toneIn
// and shadowLevel must be final before the call; from S = 255 on, toneOut stays as it was.
void LutShadowStretch(LutBuildSet& s, uint32_t S) {
    if (256 * S >= 65280) return;
    const double denominator = 65280.0 - s.toneIn[256 * S];
    // A curve that has reached the top by the black level leaves nothing to stretch.
    if (denominator == 0) Raise(kVXMComputation);
    const double r = (65280.0 - 256.0 * s.shadowLevel) / denominator;
    for (int32_t x = 0; x < 65536; ++x)
        s.toneOut[x] = static_cast<int32_t>(std::min(std::max(x * r + (1 - r) * 65280, 0.0), 65280.0) + 0.5);
}

void LutChromaGain(VXMContext& c, LutBuildSet& s) {
    const int32_t cls = c.status.rpxClass;
    double g = cls >= 2 && cls <= 5 ? 1.3 : 1.0;
    const double C = c.sceneStats.whole.groups[6].mean;
    const auto m = static_cast<int32_t>(C * 1.58775 + 0.5);
    auto rule0 = [&] { g = m <= 19 ? 1.1 : m <= 29 ? 1.05 : 1.0; };
    // Shrinks an existing gain as the mean chroma rises: 1.3 at m = 45 becomes 1 + 0.3 x 45 / 90 =
    // 1.15. From 61 on a third of the excess stays, which joins up with the value 1.1 at m = 60.
    auto rule1 = [&] {
        if (g > 1) g = m < 61 ? 1 + (g - 1) * (90 - m) / 90 : 1 + (g - 1) / 3;
    };
    const bool flash = c.status.rpxFlashFired == 1;
    if (cls == 0 || cls == 1)
        rule0();
    else if (cls == 2 || cls == 4)
        flash ? rule0() : rule1();
    else if (cls == 3 || cls == 5) {
        // For these classes the flash matters only when the ratio is at least 1.
        if (c.status.rpxMetaRatio < 1)
            rule1();
        else
            flash ? rule0() : rule1();
    }
    if (FacesPresent(c)) g = std::min(g, 1.1);
    const int32_t r = RpxMaxCellChroma(c.rpx);
    // Keeps the most colourful cell from being pushed past 80: r = 70 with g = 1.3 would reach 91,
    // so g becomes 80 / 70, about 1.14. The gain never drops below 1 here, and r = 0 cannot reach
    // the division.
    if (r * g > 80) g = std::max(80.0 / r, 1.0);
    s.chromaGain = g;
}

// Picks the mapped face nearest the preferred skin centre and derives a chroma shift toward it,
// weighted by luma. It reads the set's face arrays, so these must already carry the corrections
// that the grid applies before the shift. With equal distances the earlier face wins.
void LutSkinShift(VXMContext& c, LutBuildSet& s) {
    auto none = [&] {
        s.skinShift[0] = s.skinShift[1] = 0;
        std::fill(std::begin(s.skinWeights), std::end(s.skinWeights), 0.0);
    };
    if (!FacesPresent(c) || c.further.rpxCastStrength == 0) return none();
    double best = 255;
    int32_t chosen = -1;
    for (int32_t i = 0; i < std::clamp(c.sceneStats.faceCount, 0, 10); ++i) {
        const double d = std::hypot(s.faceCb[i] - kSkinCentreCb, s.faceCr[i] - kSkinCentreCr);
        if (d < best) best = d, chosen = i;
    }
    if (chosen < 0) return none();
    s.skinRefY = s.faceY[chosen], s.skinRefCb = s.faceCb[chosen], s.skinRefCr = s.faceCr[chosen];
    if (InSkinRegion(s.skinRefCb, s.skinRefCr) || std::hypot(s.skinRefCb, s.skinRefCr) > kSkinCentreChroma)
        return none();
    double dx = kSkinCentreCb - s.skinRefCb, dy = kSkinCentreCr - s.skinRefCr;
    const double length = std::hypot(dx, dy);
    // Limits the shift to length 20 without turning it: (24, 18) has length 30 and becomes (16,
    // 12).
    if (length > 20) dx *= 20 / length, dy *= 20 / length;
    s.skinShift[0] = dx, s.skinShift[1] = dy;
    const double Yf = s.skinRefY;
    const auto n = static_cast<int32_t>(Yf);
    // The weights rise from 0 at black to about 1 at the face's luma and fall back to 0 at 255, so
    // black and white stay neutral. With Yf = 100, level 50 gets 0.5 and level 224 gets -31 / -155
    // = 0.2. The test on n avoids dividing by zero when Yf is 255.
    for (int32_t i = 0; i < 256; ++i) {
        if (i < n)
            s.skinWeights[i] = i / Yf;
        else if (n != 255)
            s.skinWeights[i] = (i - 255) / (Yf - 255);
    }
    for (double& w : s.skinWeights) w *= c.further.rpxCastStrength / 100.0;
}

// Computes the nodes with red slowest and blue fastest, which matches the running node pointer to
// the table's layout. Changing the loop order would swap channels in the lookup. The filled flag
// is set only after the last node.
void LutFillGrid(VXM3DsRGB& table, const LutBuildSet& s, std::span<const double> cuspChroma,
                 std::span<const double> cuspLightness) {
    if (cuspChroma.size() < 361 || cuspLightness.size() < 361) Raise(kVXMComputation);
    const RpxToneTables tones{cuspChroma, cuspLightness, s.toneIn};
    const bool shift = std::fabs(s.skinShift[0]) > 0.001 || std::fabs(s.skinShift[1]) > 0.001;
    uint16_t* node = table.nodes.data();
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            for (int k = 0; k <= 16; ++k, node += 3) {
                const double R = 16 * i, G = 16 * j, B = 16 * k;
                // The clamp is needed because the last lattice step is 16 x 16 = 256, one above
                // the 8-bit range.
                double Y = std::clamp(0.299 * R + 0.587 * G + 0.114 * B, 0.0, 255.0);
                double Cb = -0.1687 * R - 0.3312 * G + 0.5 * B;
                double Cr = 0.5 * R - 0.4187 * G - 0.0813 * B;
                RpxToneMapYcc(tones, Y, Cb, Cr);
                const double ch = std::hypot(Cb, Cr);
                // The gain may add at most 10 units of chroma: with gain 1.3, chroma 20 becomes
                // 26, but 60 stops at 70 instead of 78. A grey node has ch = 0 and takes the other
                // branch, so the division is not reached.
                if (ch * s.chromaGain - ch > 10) {
                    const double f = (10 + ch) / ch;
                    Cb *= f, Cr *= f;
                } else {
                    Cb *= s.chromaGain, Cr *= s.chromaGain;
                }
                Y = s.toneOut[static_cast<int32_t>(256 * std::clamp(Y, 0.0, 255.0))] / 256.0;

                const double y0 = std::clamp(Y, 0.0, 255.0);
                const double w = s.castWeights[static_cast<int32_t>(y0)];
                const double v[3] = {Y, Cb, Cr};
                double m[3];
                for (int r = 0; r < 3; ++r)
                    m[r] = s.castMatrix[r][0] * v[0] + s.castMatrix[r][1] * v[1] + s.castMatrix[r][2] * v[2];
                double Yc = std::clamp(y0 + (m[0] - y0) * w, 0.0, 255.0);
                double Cbc = Cb + (m[1] - Cb) * w;
                double Crc = Cr + (m[2] - Cr) * w;
                AdaptColor(Yc, Cbc, Crc, s.adaptWhite[0], s.adaptWhite[1], s.adaptWhite[2], s.adaptDegree);

                if (shift) {
                    // The shift fades with chroma distance from the reference face: full at 0,
                    // half at 15, practically none from 30 on. The distance uses the colour after
                    // cast and adaptation, so the reference face has to be in that same state.
                    const double d = std::hypot(s.skinRefCb - Cbc, s.skinRefCr - Crc);
                    const double f = 0.5 * std::cos(std::min(d, 30.0) / 30 * kPiSingle) + 0.5;
                    const double sw =
                        Yc <= 0 ? s.skinWeights[0] : s.skinWeights[static_cast<int32_t>(std::min(Yc, 255.0))];
                    Cbc += s.skinShift[0] * sw * f;
                    Crc += s.skinShift[1] * sw * f;
                }
                const double out[3] = {Yc + 1.401978 * Crc, Yc - 0.34412 * Cbc - 0.71411 * Crc, Yc + 1.771973 * Cbc};
                for (int ch3 = 0; ch3 < 3; ++ch3) {
                    // Converting NaN or an out-of-range double to an integer is undefined, so
                    // non-finite results become 0 and the rest are clamped before the cast.
                    const double q = std::trunc(256 * out[ch3] + 0.5);
                    node[ch3] = static_cast<uint16_t>(std::isfinite(q) ? std::clamp(q, 0.0, 65280.0) : 0.0);
                }
            }
    table.filled = 1;
}

// Rounds the knee of two lines with a circle touching each at distance rho from the knee; the
// centre is where the two normals meet. Near-zero slopes would break the divisions, and near-equal
// slopes give parallel normals, so both are refused. Example: slopes 2 and 0.5, knee (0, 0), rho =
// sqrt(5) touch at (-1, -2) and (2, 1), with centre (5, -5).
bool LutFillet(double m1, double m2, double xk, double yk, double rho, LutArc& a) {
    if (m1 < 0.001 || m2 < 0.001 || std::fabs(m1 - m2) < 0.001) return false;
    const double start = xk - rho / std::sqrt(m1 * m1 + 1);
    const double ya = yk - m1 * (xk - start);
    const double end = xk + rho / std::sqrt(m2 * m2 + 1);
    const double yb = yk + m2 * (end - xk);
    const double cx = (m1 * m2 / (m1 - m2)) * (end / m2 + yb - (start / m1 + ya));
    const double cy = -cx / m1 + start / m1 + ya;
    a = {cx, cy, std::hypot(cx - start, cy - ya), start, end};
    return std::isfinite(a.cx) && std::isfinite(a.cy) && std::isfinite(a.radius);
}

namespace {

// Interpolates the three quarter steps between whole levels, so all entries at 4 x must be final
// first.
void FillBetween(double* c) {
    for (int i = 0; i < 255; ++i)
        for (int q = 1; q <= 3; ++q) c[4 * i + q] = Rnd(c[4 * i] + q * (c[4 * i + 4] - c[4 * i]) / 4);
    c[1021] = c[1022] = c[1023] = c[1020];
}

// Draws the upper half of the circle, which fits only a knee where the slope decreases; the
// callers test for that first.
void Arc(double* c, const LutArc& a, int from, int to) {
    for (int x = from; x <= to; ++x) {
        const double dx = x - a.cx;
        c[4 * x] = Rnd(256 * (std::sqrt(std::max(a.radius * a.radius - dx * dx, 0.0)) + a.cy));
    }
}

}  // namespace

// Builds a line through (L, T), joined to a foot from the origin and a flatter shoulder to white,
// then rounds the knees. L is the dark face's level after set A and T its target, which is kept in
// the set for LutLiftScale.
void LutLiftCurve(VXMContext& c, LutBuildSet& s, double* curve) {
    const auto L = static_cast<int32_t>(s.darkFaceLevel);
    const double T = RpxFaceLiftTarget(static_cast<uint16_t>(std::clamp(L, 0, 65535)),
                                       static_cast<uint16_t>(std::min<uint32_t>(c.status.drcLevel(), 65535)));
    s.darkFaceTarget = T;
    double k = 1.59;
    // Flattens the line when slope 1.59 would pass level 16 below the straight line from the
    // origin to (L, T). With L = 60 and T = 84, 22.4 exceeds 14, so k = 61.6 / 44 = 1.4. Requiring
    // L >= 17 keeps the divisor above zero.
    if (L >= 17 && 16 * T / L > Rnd((16 - L) * 1.59 + T)) k = std::max((T - 16 * T / L) / (L - 16), 1.0);
    auto cv = [&](int x) -> double& { return curve[4 * x]; };
    std::fill(curve, curve + 1024, 0.0);
    int x = 16;
    bool stopped = false;
    for (; x < 256; ++x) {
        cv(x) = Rnd(256 * ((x - L) * k + T));
        if (cv(x) > 38400) {
            stopped = true;
            break;
        }
    }
    double x1, y1, y16;
    if (stopped)
        x1 = x - 1, y1 = (x1 - L) * k + T, y16 = cv(16) / 256;
    else
        x1 = 150, y1 = 150, y16 = 16;
    double u;
    double slopeLineY;
    // The shoulder normally has slope 0.72; if that would end at 254 or lower, the slope is chosen
    // to reach 255 exactly at level 255.
    if (Rnd(y1 + 0.72 * (255 - x1)) <= 254 && x1 <= 254)
        u = (255 - y1) / (255 - x1);
    else
        u = 0.72;
    slopeLineY = y1;
    int xt = 255;
    for (int xx = static_cast<int>(x1); xx <= 255; ++xx) {
        const double value = 256 * (slopeLineY + u * (xx - x1));
        if (value > 65280) {
            xt = xx - 1;
            for (int rest = xx; rest <= 255; ++rest) cv(rest) = 65280;
            break;
        }
        cv(xx) = Rnd(value);
    }
    for (int xx = 0; xx <= 16; ++xx) cv(xx) = Rnd(256 * xx * y16 / 16);
    LutArc a;
    if (y16 / 16 > k + 0.1) {
        // Half the shorter neighbouring segment limits each rounding, so the two arcs cannot
        // overlap on the middle segment they share.
        const double rho = 0.5 * std::min(std::sqrt(y16 * y16 + 256), std::hypot(x1 - 16, y1 - y16));
        if (LutFillet(y16 / 16, k, 16, y16, rho, a) && a.startX >= 0 && a.startX <= 16 && a.endX >= 16 && a.endX <= x1)
            Arc(curve, a, static_cast<int>(a.startX) + 1, static_cast<int>(a.endX) - 1);
    }
    if (k > u + 0.1) {
        const double rho = 0.5 * std::min(std::hypot(x1 - 16, y1 - y16), std::hypot(xt - x1, 255 - y1));
        if (LutFillet(k, u, x1, y1, rho, a) && a.startX >= 16 && a.startX <= x1 && a.endX >= x1 && a.endX <= xt)
            Arc(curve, a, static_cast<int>(a.startX) + 1, static_cast<int>(a.endX) - 1);
    }
    FillBetween(curve);
}

// Scales the curve so that the dark face's value, mixed with L in shares 1 - a and a, gives T.
// With darkFaceY 51, a is 0.2; L = 60 and T = 84 then need (84 - 12) / 0.8 = 90, so a curve value
// of 84 is scaled by about 1.07. The other bound keeps level 150 from passing 255.
void LutLiftScale(LutBuildSet& s, const double* c, double* o) {
    const auto L = std::clamp(static_cast<int32_t>(s.darkFaceLevel), 0, 255);
    const int64_t cL = static_cast<int64_t>(c[4 * L]) >> 8;
    if (cL == 0) Raise(kVXMComputation);
    const auto y0 = static_cast<int32_t>(s.darkFaceY);
    if (y0 >= 255) Raise(kVXMComputation);
    const int64_t c150 = static_cast<int64_t>(c[4 * 150]) >> 8;
    if (c150 == 0) Raise(kVXMComputation);
    const double a = y0 / 255.0;
    const double g = std::min(255.0 / static_cast<double>(c150),
                              (std::trunc(s.darkFaceTarget) - L * a) / (1 - a) / static_cast<double>(cL));
    std::fill(o, o + 1024, 0.0);
    for (int x = 0; x < 256; ++x) o[4 * x] = std::clamp(Rnd(c[4 * x] * g), 0.0, 65280.0);
    FillBetween(o);
}

// Expands each quarter level into 64 entries, then derives toneOut so that the black level maps to
// itself after the lift.
void LutLiftTables(LutBuildSet& s, const double* o) {
    for (int i = 0; i < 1023; ++i)
        for (int q = 0; q < 64; ++q)
            s.toneIn[64 * i + q] = static_cast<int32_t>((1 - q / 64.0) * o[i] + (q / 64.0) * o[i + 1]);
    for (int x = 65472; x < 65536; ++x) s.toneIn[x] = static_cast<int32_t>(o[1023]);
    LutShadowStretch(s, s.shadowLevel);
}

namespace {

struct FaceColours {
    int32_t n = 0;
    double y[10], cb[10], cr[10];
};

// Repeats the grid's tone and chroma steps on the faces. Source and target may be the same set,
// since a face is read completely before it is written.
void MapFaces(const RpxToneTables& tones, const LutBuildSet& from, LutBuildSet& s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        double y = from.faceY[i], cb = from.faceCb[i], cr = from.faceCr[i];
        RpxToneMapYcc(tones, y, cb, cr);
        cb *= s.chromaGain, cr *= s.chromaGain;
        y = s.toneOut[static_cast<int32_t>(std::clamp(256 * y, 0.0, 65535.0))] / 256.0;
        s.faceY[i] = y, s.faceCb[i] = cb, s.faceCr[i] = cr;
    }
}

// The faces' mean colours (at most ten), or the subject colour when no face was found.
FaceColours CollectFaceColours(const VXMContext& c) {
    FaceColours faces;
    if (c.sceneStats.faceCount >= 1) {
        faces.n = std::min(c.sceneStats.faceCount, 10);
        for (int32_t i = 0; i < faces.n; ++i) {
            faces.y[i] = c.sceneStats.faces[i].meanY;
            faces.cb[i] = c.sceneStats.faces[i].meanCb;
            faces.cr[i] = c.sceneStats.faces[i].meanCr;
        }
    } else {
        const VXMRpxParam& p = c.rpx;
        faces.n = 1;
        faces.y[0] = p.subjectColor[0], faces.cb[0] = p.subjectColor[1], faces.cr[0] = p.subjectColor[2];
    }
    return faces;
}

// Set A's tone: the levels, the base curve (a straight one when it is softly refused), both
// stretches, and the darkest face's level; a lift that would not raise it turns the DRC off.
void BuildToneOfSetA(VXMContext& c, LutWorkspace& w, const FaceColours& faces) {
    VXMStatusWords& st = c.status;
    LutBuildSet& A = w.setA;
    LutLevels(c, w);
    A.shadowLevel = static_cast<uint32_t>(w.shadowOut);
    try {
        BaseToneCurve(c, {w.highIn, w.shadowIn, w.highOut, w.shadowOut}, w.baseCurve);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        for (uint32_t i = 0; i < 256; ++i) w.baseCurve[i] = i * 256;
    }
    LutExpandCurve(w);
    LutWhiteStretch(A, w.highIn, w.highOut);
    LutShadowStretch(A, static_cast<uint32_t>(w.shadowIn));
    int32_t m = 255;
    for (int32_t i = 0; i < faces.n; ++i) m = std::min(m, static_cast<int32_t>(faces.y[i]));
    m = std::clamp(m, 0, 255);
    A.darkFaceY = m;
    // Follows the darkest face through both tables, toneIn first, to find the level from which set
    // B would have to lift it.
    A.darkFaceLevel = A.toneOut[A.toneIn[256 * m]] / 256;
    const auto level = static_cast<uint16_t>(A.darkFaceLevel);
    if (RpxFaceLiftTarget(level, static_cast<uint16_t>(std::min<uint32_t>(st.drcLevel(), 65535))) <= level)
        st.drcLevel() = 0;
}

// The illuminant's cast correction into set A and onto its faces, then the skin shift without DRC.
void CorrectIlluminantOfSetA(VXMContext& c, LutBuildSet& A, int32_t n, bool skin) {
    VXMFurtherResults& f = c.further;
    if (f.colorTemperature < 10000) {
        IlluminantCorrection(c);
        std::copy(&f.castMatrix[0][0], &f.castMatrix[0][0] + 9, &A.castMatrix[0][0]);
        std::copy(std::begin(f.castWeights), std::end(f.castWeights), A.castWeights);
        A.adaptDegree = f.adaptDegree;
        std::copy(std::begin(f.adaptWhite), std::end(f.adaptWhite), A.adaptWhite);
    }
    const CastCorrection cast{f.castMatrix, f.castWeights};
    for (int32_t i = 0; i < n; ++i)
        ApplyCastAndAdapt(cast, A.faceY[i], A.faceCb[i], A.faceCr[i], A.adaptWhite, A.adaptDegree);
    // With a dynamic-range level left, the shift is left to set B, so that skin is not moved in
    // both tables.
    if (c.status.drcLevel() == 0 && skin) LutSkinShift(c, A);
}

// Set B: set A's levels with the dark faces lifted, its faces mapped again, into the second table.
void BuildLiftedSetB(VXMContext& c, LutWorkspace& w, const RpxToneTables& cusps, int32_t n, bool skin) {
    LutBuildSet& A = w.setA;
    LutBuildSet& B = w.setB;
    B.shadowLevel = A.shadowLevel;
    B.darkFaceY = A.darkFaceY;
    B.darkFaceLevel = A.darkFaceLevel;
    std::vector<double> curve(1024), scaled(1024);
    LutLiftCurve(c, B, curve.data());
    LutLiftScale(B, curve.data(), scaled.data());
    LutLiftTables(B, scaled.data());
    const RpxToneTables tonesB{cusps.cuspChroma, cusps.cuspLightness, B.toneIn};
    MapFaces(tonesB, A, B, n);
    if (skin) LutSkinShift(c, B);
    LutFillGrid(c.colourTables[1], B, cusps.cuspChroma, cusps.cuspLightness);
}

}  // namespace

void Make3DLutSteps(VXMContext& c, LutWorkspace& w) {
    VXMRpxParam& p = c.rpx;
    VXMStatusWords& st = c.status;
    VXM3DsRGB& tableA = c.colourTables[0];
    p.sceneStats = &c.sceneStats;
    w.Init();
    LutBuildSet& A = w.setA;

    if (p.sceneClass > 9) {
        st.drcLevel() = 0;
        Lut3DSetIdentity(tableA);
        return;
    }
    const bool tone = st.rpxSkipDrc == 0, chroma = true;
    const bool illuminant = st.rpxSkipColor == 0, skin = st.rpxSkipColor == 0;
    if (!c.dataFile) Raise(kVXMComputation);
    const std::span<const double> cuspChroma = c.dataFile->CuspChroma(), cuspLightness = c.dataFile->CuspLightness();
    const FaceColours faces = CollectFaceColours(c);
    const int32_t n = faces.n;

    if (tone) BuildToneOfSetA(c, w, faces);
    if (chroma) LutChromaGain(c, A);
    const RpxToneTables tonesA{cuspChroma, cuspLightness, A.toneIn};
    for (int32_t i = 0; i < n; ++i) A.faceY[i] = faces.y[i], A.faceCb[i] = faces.cb[i], A.faceCr[i] = faces.cr[i];
    MapFaces(tonesA, A, A, n);
    if (illuminant) CorrectIlluminantOfSetA(c, A, n, skin);
    LutFillGrid(tableA, A, cuspChroma, cuspLightness);

    // The level is also cleared when the tone step was skipped, because set B needs the dark-face
    // values which that step produces.
    if (!tone || st.drcLevel() == 0) {
        st.drcLevel() = 0;
        return;
    }
    BuildLiftedSetB(c, w, tonesA, n, skin);
}

void Make3DLutA(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context) {
    if (!rgb || !ycc || !context) Raise(kVXMBadArgument);
    VXMContext& c = *context;
    if (c.rpx.valid == 0) return;
    try {
        // The workspace goes on the heap: its four tone tables alone take 1 MB.
        std::unique_ptr<LutWorkspace> w = MakeOwned<LutWorkspace>();
        Make3DLutSteps(c, *w);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        // A soft failure may leave the table half made, so it is replaced by the identity and the
        // lift is switched off.
        c.status.drcLevel() = 0;
        Lut3DSetIdentity(c.colourTables[0]);
    } catch (...) {
        Raise(kVXMOther);
    }
}

// The results go into the context's colourTables, not through the third parameter.
void Make3DLut(VXMContext& context, const VXMWorkImages& images, VXM3DsRGB& /*tableA*/) {
    Make3DLutA(&images.imgRGBVGA, &images.imgYCC, &context);
}

}  // namespace vxm
