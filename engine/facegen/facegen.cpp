/*
 * Draws synthetic test pictures: backgrounds, shaded cartoon faces, round objects and whole
 * scenes, each returned with the list of faces placed in it. One random generator is passed
 * through all steps of a picture, so the number and order of draws in each step decide what the
 * later ones look like. Colours are computed as doubles and are clamped to bytes only when a pixel
 * is stored. Backgrounds come first, because faces blend their edges with the pixels already
 * there, and the camera softness and grain come last. A background can also be planned now and
 * painted later, which works only while planning consumes the same draws as painting.
 */
#include "engine/facegen/facegen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace facegen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Adding 0.5 before the cast cuts off the fraction rounds to nearest: 99.6 becomes 100, while -3
// gives 0 and 300 gives 255.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Channels on the 0 to 255 scale that may run outside it until Put clamps them.
struct Colour {
    double r, g, b;
    Colour operator*(double k) const { return {r * k, g * k, b * k}; }
};
Colour Of(Rgb c) { return {double(c.r), double(c.g), double(c.b)}; }

bool InEllipse(double u, double v, double cu, double cv, double a, double b) {
    const double x = (u - cu) / a, y = (v - cv) / b;
    return x * x + y * y <= 1.0;
}

// Geometry of the face in its own units (size 1, centre 0, y down).
constexpr double kOvalA = 0.41, kOvalB = 0.53, kOvalV = -0.03;
// The eyes are 2 x 0.19 = 0.38 of the face size apart; RedEyePortrait turns this round to get a
// size from an eye distance.
constexpr double kEyeU = 0.19, kEyeV = -0.21;
constexpr double kBrowV = -0.325;
constexpr double kMouthV = 0.19;

// The eye of a flash photo, (iu, iv) from its centre in face units: an iris 1.7 times the pupil,
// striated, with a dark rim; the opening sized to it under a thin lid line with lashes as strands
// (real lids are not a solid band); the pupil a sharp-edged, saturated red disc with the flash's
// small catch-light.
void RedEye(const Face& f, double iu, double iv, Colour& c) {
    // The lower limits keep a small pupil from shrinking the eye. A pupil of 0.018 gives an iris
    // of 0.0306 and an opening of 0.0704 by 0.0275 (half axes).
    const double p = f.pupil, iris = std::max(0.024, 1.7 * p);
    const double ow = std::max(0.055, 2.3 * iris), oh = std::max(0.022, 0.9 * iris);
    // v grows downward, so a negative iv is the upper lid, which gets the thicker line.
    const double lidA = ow + 0.003, lidB = oh + (iv < 0 ? 0.006 : 0.003);
    if (InEllipse(iu, iv, 0, 0, lidA, lidB) && !InEllipse(iu, iv, 0, 0, lidA, oh))
        c = iv < 0 ? Of(f.brow) * f.light : c * 0.6;
    const double lu = iu / lidA, lv = iv / lidB, lr = std::sqrt(lu * lu + lv * lv);
    // The cosine of 70 times the angle splits the ring round the lid into 70 strands; the limit on
    // lu leaves the corners of the eye bare.
    if (lr > 1 && std::fabs(lu) < 0.9 && std::cos(std::atan2(lv, lu) * 70) > 0.2) {
        if (iv < 0 && lr < 1.35)
            c = Of(f.brow) * f.light;
        else if (iv > 0 && lr < 1.2)
            c = c * 0.6;  // the lower lashes, shorter and fainter
    }
    // From here on only the opening is painted, in layers: white, iris, pupil, catch-light. Each
    // covers the one before, so their order matters.
    if (!InEllipse(iu, iv, 0, 0, ow, oh)) return;
    const Colour lit = Of(SkinTone(f.skin)) * f.light;
    c = Colour{0.45 * 232 + 0.55 * lit.r, 0.45 * 228 + 0.55 * lit.g, 0.45 * 222 + 0.55 * lit.b} * f.light;
    const double ir = std::sqrt(iu * iu + iv * iv);
    if (ir < iris) {
        // Thirty light and thirty dark sectors make the striation.
        c = Of(f.iris) * f.light * (std::cos(std::atan2(iv, iu) * 30) > 0 ? 1.6 : 0.55);
        if (ir > 0.85 * iris) c = c * 0.45;
    }
    // Darkens towards the edge, to 85 percent there, so red falls from 205 to about 174.
    if (ir < p) c = Colour{205, 32, 30} * (1.0 - 0.15 * (ir / p) * (ir / p));
    // Up and to the right of the centre. It reaches 0.42 + 0.2 = 0.62 of the pupil's radius, so it
    // stays inside the red.
    if (std::hypot(iu - 0.3 * p, iv + 0.3 * p) < 0.2 * p) c = Colour{250, 250, 250};
}

// The colour of the face at (u, v), or false outside its oval.
bool Shade(const Face& f, double u, double v, Colour& out) {
    const double ou = u / kOvalA, ov = (v - kOvalV) / kOvalB;
    const double r2 = ou * ou + ov * ov;
    if (r2 > 1.0) return false;
    // A linear tilt of the light across the face, times a falloff that reaches 0.82 at the rim of
    // the oval.
    const double lit = f.light * (1.0 + f.lightX * u + f.lightY * v) * (1.0 - 0.18 * r2);
    Colour c = Of(SkinTone(f.skin)) * lit;
    // Without features the result is a plain shaded oval, which NegativePicture uses.
    if (f.features) {
        if (std::fabs(u - 0.035) < 0.025 && v > -0.12 && v < 0.06)
            c = c * 0.9;  // the lit side of the nose against its shadow
        for (double side : {-1.0, 1.0})
            if (InEllipse(u, v, side * 0.04, 0.07, 0.022, 0.012)) c = c * 0.55;
        if (InEllipse(u, v, 0, kMouthV, 0.12, 0.028)) {
            // Green and blue lose more than red, which turns the skin tone into a lip colour; the
            // thin line between the lips is darker still.
            c = Colour{c.r * 0.78, c.g * 0.5, c.b * 0.5};
            if (std::fabs(v - kMouthV) < 0.006) c = c * 0.5;
        }
        for (double side : {-1.0, 1.0}) {
            const double du = u - side * kEyeU;
            if (std::fabs(du) < 0.095) {
                // The brow's ends sit 0.02 lower than its middle, as v grows downward.
                const double arc = kBrowV + 0.02 * (du / 0.095) * (du / 0.095);
                if (std::fabs(v - arc) < 0.022) c = Of(f.brow) * f.light;
            }
            // Comes after the brow, so a face without eyes still has its brows, nose and mouth.
            if (!f.eyes) continue;
            // The shaded socket has to be laid down before the eye, which is painted over it.
            if (InEllipse(u, v, side * kEyeU, kEyeV, 0.11, 0.065)) c = c * 0.72;
            if (f.redPupils) {
                RedEye(f, u - side * kEyeU, v - kEyeV, c);
                continue;
            }
            // The lid's lashes above the eye.
            if (InEllipse(u, v, side * kEyeU, kEyeV - 0.006, 0.06, 0.028) &&
                !InEllipse(u, v, side * kEyeU, kEyeV, 0.058, 0.022))
                c = Of(f.brow) * f.light;
            if (InEllipse(u, v, side * kEyeU, kEyeV, 0.055, 0.022)) {
                // The white of the eye, in the face's own light and shade.
                const Colour lit = Of(SkinTone(f.skin)) * f.light;
                c = Colour{0.45 * 232 + 0.55 * lit.r, 0.45 * 228 + 0.55 * lit.g, 0.45 * 222 + 0.55 * lit.b} * f.light;
                const double iu = u - side * kEyeU, iv = v - kEyeV;
                const double ir = std::sqrt(iu * iu + iv * iv);
                // The iris radius of 0.024 exceeds the opening's half height of 0.022, so the lids
                // cut it off slightly above and below.
                if (ir < 0.024) c = Of(f.iris) * f.light;
                if (ir < f.pupil) c = Colour{16, 12, 12};
            }
        }
    }
    out = c;
    return true;
}

// Does no clipping of its own; the callers limit their loops to the picture first.
void Put(Picture& p, int32_t x, int32_t y, Colour c) {
    uint8_t* px = p.at(x, y);
    px[0] = Clamp8(c.r), px[1] = Clamp8(c.g), px[2] = Clamp8(c.b);
}

// Braces evaluate left to right, so the three draws go to red, green and blue in that order.
Rgb RandomColour(Rng& rng) {
    return {static_cast<uint8_t>(rng.below(256)), static_cast<uint8_t>(rng.below(256)),
            static_cast<uint8_t>(rng.below(256))};
}

}  // namespace

// The two extra columns and rows let at() read the next grid point for every pixel. With a width
// of 100 and cells of 24 there are 6 columns, and x = 99 reads columns 4 and 5.
NoiseGrid::NoiseGrid(Rng& rng, int32_t w, int32_t h, int32_t c) : cell(c), cols(w / c + 2) {
    const int32_t rows = h / c + 2;
    values.resize(static_cast<size_t>(cols * rows));
    for (double& v : values) v = rng.uniform(-1, 1);
}

// Blends the four surrounding grid values by distance. The weights add up to 1, so the result
// stays within -1 to 1; x and y must lie in the size the grid was built for.
double NoiseGrid::at(int32_t x, int32_t y) const {
    const double fx = double(x) / cell, fy = double(y) / cell;
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double ax = fx - ix, ay = fy - iy;
    const auto v = [&](int32_t i, int32_t j) { return values[static_cast<size_t>(j * cols + i)]; };
    const double top = v(ix, iy) * (1 - ax) + v(ix + 1, iy) * ax;
    const double bottom = v(ix, iy + 1) * (1 - ax) + v(ix + 1, iy + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

// Each draw moves the state by one fixed constant and returns the upper half of its scrambled
// value, so the state after n draws does not depend on the values drawn.
uint32_t Rng::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Dividing by 2^32 gives a fraction from 0 to just under 1, at the cost of one draw.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

// A count of zero or less returns 0 without taking a draw.
int32_t Rng::below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }

// An index outside the table gets the nearest end tone.
Rgb SkinTone(int index) {
    static constexpr Rgb kTones[kSkinTones] = {{234, 190, 160}, {222, 170, 136}, {200, 142, 108},
                                               {170, 116, 86},  {136, 92, 70},   {104, 70, 54}};
    return kTones[std::clamp(index, 0, kSkinTones - 1)];
}

namespace {

// What every background draws before its pixels, in the generator's order.
BackgroundPlan PlanHead(int32_t width, int32_t height, Background kind, Rng& rng) {
    // All fields are drawn whatever the kind, so the kind does not affect how many draws are used
    // up here.
    BackgroundPlan plan;
    plan.kind = kind, plan.width = width, plan.height = height;
    plan.a = RandomColour(rng);
    plan.b = RandomColour(rng);
    // From 0 to pi the sine is not negative, which is why the gradient in PaintPixels takes the
    // absolute value of the cosine alone.
    plan.angle = rng.uniform(0, kPi);
    plan.period = rng.uniform(12, 80);
    plan.square = 8 + rng.below(52);
    plan.noise = NoiseGrid(rng, width, height, 6 + rng.below(20));
    plan.amplitude = rng.uniform(15, 60);
    plan.wall = SkinTone(rng.below(kSkinTones));
    plan.wallLight = rng.uniform(0.8, 1.1);
    return plan;
}

// The pixels; the noisy kinds take one draw from `rng` for each.
void PaintPixels(Picture& p, const BackgroundPlan& plan, Rng& rng) {
    const Rgb a = plan.a, b = plan.b;
    const double ca = std::cos(plan.angle), sa = std::sin(plan.angle);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            Colour c = Of(a);
            switch (plan.kind) {
            case Background::kFlat: break;
            case Background::kGradient: {
                // The projection on the gradient's direction over its largest extent; the added 1
                // keeps the divisor above zero. Beyond 90 degrees part of the picture projects
                // below zero and is clamped to the first colour.
                const double t =
                    std::clamp((x * ca + y * sa) / (p.width * std::fabs(ca) + p.height * sa + 1), 0.0, 1.0);
                c = Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
                break;
            }
            case Background::kNoise: {
                // One offset for all three channels varies the brightness and leaves the tint
                // nearly alone.
                const double n = plan.noise.at(x, y) * plan.amplitude + rng.uniform(-12, 12);
                c = Colour{a.r + n, a.g + n, a.b + n};
                break;
            }
            case Background::kStripes:
                // fmod keeps the sign of its argument, so without fabs every negative projection
                // would fall in the second colour and lose its stripes.
                if (std::fmod(std::fabs(x * ca + y * sa), plan.period) < plan.period / 2) c = Of(b);
                break;
            case Background::kChecker:
                if (((x / plan.square) + (y / plan.square)) % 2) c = Of(b);
                break;
            // Only the ground; PaintLeaves adds the leaves once all pixels are done.
            case Background::kLeaves: c = Colour{40, 80, 36}; break;
            case Background::kSkinWall: {
                const double n = plan.noise.at(x, y) * 10 + rng.uniform(-6, 6);
                c = Of(plan.wall) * plan.wallLight;
                c = Colour{c.r + n, c.g + n, c.b + n};
                break;
            }
            }
            Put(p, x, y, c);
        }
}

// Has to name exactly the kinds whose cases in PaintPixels draw a number, since PlanBackground
// skips by this answer. A new noisy kind must be added here as well.
bool DrawsPerPixel(Background kind) { return kind == Background::kNoise || kind == Background::kSkinWall; }

void PlanLeaves(BackgroundPlan& plan, Rng& rng) {
    // The other kinds take no draws here.
    if (plan.kind != Background::kLeaves) return;
    const int leaves = 40 + rng.below(80);
    for (int i = 0; i < leaves; ++i) {
        BackgroundPlan::Leaf l;
        l.cx = rng.uniform(0, plan.width);
        l.cy = rng.uniform(0, plan.height);
        l.la = rng.uniform(6, 40);
        l.lb = l.la * rng.uniform(0.25, 0.6);
        l.t = rng.uniform(0, kPi);
        l.r = rng.uniform(20, 110);
        l.g = rng.uniform(60, 170);
        l.b = rng.uniform(15, 70);
        plan.leaves.push_back(l);
    }
}

void PaintLeaves(Picture& p, const BackgroundPlan& plan) {
    for (const BackgroundPlan::Leaf& l : plan.leaves) {
        const double cx = l.cx, cy = l.cy, la = l.la, lb = l.lb;
        const Colour c{l.r, l.g, l.b};
        const double ct = std::cos(l.t), st = std::sin(l.t);
        // The long half axis bounds the box both ways, which covers the leaf at any angle because
        // the short one is at most 0.6 of it.
        for (int32_t y = std::max(0, int32_t(cy - la)); y < std::min(p.height, int32_t(cy + la) + 1); ++y)
            for (int32_t x = std::max(0, int32_t(cx - la)); x < std::min(p.width, int32_t(cx + la) + 1); ++x) {
                // Turns the offset from the centre into the leaf's own axes; the brightness then
                // runs from 0.85 at one tip to 1.15 at the other.
                const double u = (x - cx) * ct + (y - cy) * st, v = -(x - cx) * st + (y - cy) * ct;
                if ((u / la) * (u / la) + (v / lb) * (v / lb) <= 1) Put(p, x, y, c * (0.85 + 0.3 * (u / la + 1) / 2));
            }
    }
}

}  // namespace

// The steps take their draws in the order PlanBackground reproduces: head, pixels, leaves.
void DrawBackground(Picture& p, Background kind, Rng& rng) {
    BackgroundPlan plan = PlanHead(p.width, p.height, kind, rng);
    PaintPixels(p, plan, rng);
    PlanLeaves(plan, rng);
    PaintLeaves(p, plan);
}

BackgroundPlan PlanBackground(int32_t width, int32_t height, Background kind, Rng& rng) {
    BackgroundPlan plan = PlanHead(width, height, kind, rng);
    // The copy must be taken here, after the head and before the skip, because Draw replays the
    // pixel noise from this state.
    plan.pixels = rng;
    // One draw per pixel, as PaintPixels would take, so the leaves and everything the caller draws
    // next come out as after DrawBackground.
    if (DrawsPerPixel(kind))
        rng.skip(static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0)));
    PlanLeaves(plan, rng);
    return plan;
}

void BackgroundPlan::Draw(Picture& p) const {
    // Works on a copy of the saved generator, so repeated calls paint the same background. The
    // picture must have the planned size, as the noise grid and the row by row draws were laid out
    // for it.
    Rng rng = pixels;
    PaintPixels(p, *this, rng);
    PaintLeaves(p, *this);
}

void DrawFace(Picture& p, const Face& f) {
    // The oval reaches at most 0.53 + 0.03 = 0.56 of the size from the centre, so a box of 0.62
    // holds it at any angle.
    const double reach = f.size * 0.62;
    const double t = f.angle * kPi / 180.0;
    const double ct = std::cos(t), st = std::sin(t);
    const int32_t x0 = std::max(0, int32_t(f.cx - reach)), x1 = std::min(p.width - 1, int32_t(f.cx + reach) + 1);
    const int32_t y0 = std::max(0, int32_t(f.cy - reach)), y1 = std::min(p.height - 1, int32_t(f.cy + reach) + 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // 2 x 2 samples per pixel: the drawn edges are smooth at every size.
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int s = 0; s < 4; ++s) {
                // The four samples sit at 0.25 and 0.75 of the pixel in each direction; the next
                // line turns them back by the face's angle and scales them to face units.
                const double px = x + 0.25 + 0.5 * (s & 1) - f.cx, py = y + 0.25 + 0.5 * (s >> 1) - f.cy;
                const double u = (px * ct + py * st) / f.size, v = (-px * st + py * ct) / f.size;
                Colour c;
                if (Shade(f, u, v, c)) {
                    sum = Colour{sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++covered;
                } else {
                    // A sample outside the oval counts with the colour already in the picture.
                    // With one sample of four inside, the pixel becomes a quarter face and three
                    // quarters background.
                    const uint8_t* under = p.at(x, y);
                    sum = Colour{sum.r + under[0], sum.g + under[1], sum.b + under[2]};
                }
            }
            // Pixels with no sample inside are not written at all.
            if (covered) Put(p, x, y, sum * 0.25);
        }
}

void DrawRoundObject(Picture& p, double cx, double cy, double radius, Rgb colour) {
    const int32_t x0 = std::max(0, int32_t(cx - radius)), x1 = std::min(p.width - 1, int32_t(cx + radius) + 1);
    const int32_t y0 = std::max(0, int32_t(cy - radius)), y1 = std::min(p.height - 1, int32_t(cy + radius) + 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const double dx = (x - cx) / radius, dy = (y - cy) / radius;
            const double r2 = dx * dx + dy * dy;
            // The brightest spot lies a little up and left of the centre, and the lower right edge
            // is the darkest, as on a lit ball. Each pixel is tested once, so the edge is hard,
            // unlike a face's.
            if (r2 <= 1) Put(p, x, y, Of(colour) * (1.1 - 0.35 * r2 - 0.15 * dx - 0.15 * dy));
        }
}

namespace {

// Uses the same draws whatever the arguments are. Callers that want fixed light overwrite the
// fields afterwards, which leaves the generator's sequence alone.
Face RandomFace(Rng& rng, double cx, double cy, double size, double angle, int skin) {
    Face f;
    f.cx = cx, f.cy = cy, f.size = size, f.angle = angle, f.skin = skin;
    f.light = rng.uniform(0.82, 1.12);
    f.lightX = rng.uniform(-0.3, 0.3);
    f.lightY = rng.uniform(-0.2, 0.2);
    const double hair = rng.uniform(0.5, 1.0);
    f.brow = {Clamp8(60 * hair), Clamp8(42 * hair), Clamp8(30 * hair)};
    f.iris = rng.below(3) == 0 ? Rgb{50, 70, 90} : Rgb{58, 40, 30};
    return f;
}

bool Overlaps(const std::vector<Face>& placed, double cx, double cy, double size) {
    // Two faces of size 100 must be at least 150 apart. Their ovals reach 56 each, so a gap
    // remains between them.
    for (const Face& f : placed)
        if (std::hypot(f.cx - cx, f.cy - cy) < 0.75 * (f.size + size)) return true;
    return false;
}

}  // namespace

Scene FacePicture(uint64_t seed, int32_t width, int32_t height, int faces, double minSize, double maxSize) {
    Rng rng(seed);
    Scene s{Picture(width, height), {}};
    DrawBackground(s.picture, static_cast<Background>(rng.below(kBackgrounds)), rng);
    // A face needs a margin of 0.62 of its size on each side, 1.24 in all; at 0.8 of the shorter
    // side that comes to 0.992 of it and just fits.
    const double fit = 0.8 * std::min(width, height);
    for (int n = 0; n < faces; ++n) {
        // A face that finds no free place in 200 attempts is left out, so the scene may hold fewer
        // than asked for; the returned list tells which were placed.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const double hi = std::min(maxSize, fit), lo = std::min(minSize, hi);
            // Uniform in the logarithm: sizes from 50 to 100 come up as often as those from 100 to
            // 200.
            const double size = std::exp(rng.uniform(std::log(lo), std::log(hi)));
            const double m = 0.62 * size;
            if (width <= 2 * m || height <= 2 * m) continue;
            const double cx = rng.uniform(m, width - m), cy = rng.uniform(m, height - m);
            const double angle = 45.0 * rng.below(8) + rng.uniform(-25, 25);
            if (Overlaps(s.faces, cx, cy, size)) continue;
            s.faces.push_back(RandomFace(rng, cx, cy, size, angle, rng.below(kSkinTones)));
            break;
        }
    }
    for (const Face& f : s.faces) DrawFace(s.picture, f);
    return s;
}

Scene NegativePicture(uint64_t seed, int32_t width, int32_t height) {
    Rng rng(seed);
    Scene s{Picture(width, height), {}};
    DrawBackground(s.picture, static_cast<Background>(rng.below(kBackgrounds)), rng);
    const int objects = rng.below(4);
    // Kept apart from the scene's own list, which stays empty because nothing drawn here counts as
    // a face.
    std::vector<Face> placed;
    for (int n = 0; n < objects; ++n) {
        const double size = rng.uniform(40, std::min(300.0, 0.7 * std::min(width, height)));
        const double m = 0.62 * size;
        const double cx = rng.uniform(m, width - m), cy = rng.uniform(m, height - m);
        // There is no second attempt, so an overlapping object is simply dropped.
        if (Overlaps(placed, cx, cy, size)) continue;
        Face f = RandomFace(rng, cx, cy, size, rng.uniform(0, 360), rng.below(kSkinTones));
        placed.push_back(f);
        // The look-alikes: an oval without features, a face without eyes, or a shaded ball.
        switch (rng.below(3)) {
        case 0:
            f.features = false;
            DrawFace(s.picture, f);
            break;
        case 1:
            f.eyes = false;
            DrawFace(s.picture, f);
            break;
        default: {
            const Rgb colour = rng.below(2) ? SkinTone(rng.below(kSkinTones)) : RandomColour(rng);
            DrawRoundObject(s.picture, cx, cy, size * 0.45, colour);
        }
        }
    }
    return s;
}

namespace {

// What a camera adds to a drawn scene: a lens's slight softness (a 1-2-1 blur both ways; no
// photo steps from one pixel to the next) and sensor grain of about `grain` levels.
void PhotoFinish(Picture& p, Rng& rng, double grain) {
    const int32_t w = p.width, h = p.height;
    const size_t stride = static_cast<size_t>(w) * 3;
    // The horizontal pass goes to its own buffer, so no pixel is blurred from neighbours already
    // changed. Its sums stay undivided; the second pass divides by 4 x 4 = 16 once and rounds
    // once.
    std::vector<int32_t> rows(static_cast<size_t>(h) * stride);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = p.at(0, y);
        int32_t* out = rows.data() + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; ++i) {
            // Steps of 3 reach the same channel of the neighbouring pixel; at the left and right
            // borders the pixel stands in for its missing neighbour.
            const size_t left = i >= 3 ? i - 3 : i, right = i + 3 < stride ? i + 3 : i;
            out[i] = in[left] + 2 * in[i] + in[right];
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        const int32_t* up = rows.data() + static_cast<size_t>(std::max(y - 1, 0)) * stride;
        const int32_t* mid = rows.data() + static_cast<size_t>(y) * stride;
        const int32_t* down = rows.data() + static_cast<size_t>(std::min(y + 1, h - 1)) * stride;
        uint8_t* out = p.at(0, y);
        for (int32_t x = 0; x < w; ++x) {
            // Two uniform draws from one: a triangular grain, zero mean.
            const uint32_t r = rng.next();
            // The halves of r add up to 0 to 131070, so n lies within about twice the grain either
            // way: up to 2 levels for a grain of 1. All three channels share it.
            const double n = grain * ((r & 0xFFFF) + (r >> 16) - 65535.0) / 32768.0;
            for (size_t c = 3 * static_cast<size_t>(x); c < 3 * static_cast<size_t>(x) + 3; ++c)
                out[c] = Clamp8((up[c] + 2 * mid[c] + down[c]) / 16.0 + n);
        }
    }
}

}  // namespace

Scene RedEyePortrait(int32_t width, int32_t height, double eyeDistance) {
    // The fixed seed makes the picture depend on the arguments alone.
    Rng rng(50);
    Scene s{Picture(width, height), {}};
    DrawBackground(s.picture, Background::kGradient, rng);
    // Dividing by 0.38 gives the size: eyes 76 pixels apart need a face of 200.
    Face f = RandomFace(rng, width / 2.0, height / 2.0, eyeDistance / (2 * kEyeU), 0, 1);
    f.light = 1.0;
    f.lightX = f.lightY = 0;
    f.redPupils = true;
    s.faces.push_back(f);
    DrawFace(s.picture, f);
    PhotoFinish(s.picture, rng, 1.0);
    return s;
}

// Sized by the pupil instead of the eye distance: a pupil 9 pixels across, at 0.036 of the face,
// needs a size of 250.
Scene RedEyePortrait(uint64_t seed, int32_t width, int32_t height, double pupilDiameter, double angle) {
    Rng rng(seed);
    Scene s{Picture(width, height), {}};
    DrawBackground(s.picture, rng.below(2) == 0 ? Background::kFlat : Background::kGradient, rng);
    // The dilated pupils of a flash photo: about a tenth of the eyes' distance across.
    constexpr double kPupil = 0.018;
    Face f = RandomFace(rng, width / 2.0 + rng.uniform(-0.1, 0.1) * width, height / 2.0, pupilDiameter / (2 * kPupil),
                        angle, rng.below(kSkinTones));
    f.pupil = kPupil;
    f.light = rng.uniform(0.9, 1.05);
    f.lightX = f.lightY = 0;
    f.redPupils = true;
    s.faces.push_back(f);
    DrawFace(s.picture, f);
    // Has to follow the drawing, so that the face's edges and the pupils are softened together
    // with the background.
    PhotoFinish(s.picture, rng, 1.0);
    return s;
}

Scene ScenePicture(SceneKind kind, int32_t width, int32_t height, uint64_t seed) {
    Rng rng(seed);
    Scene s{Picture(width, height), {}};
    Picture& p = s.picture;
    const double w = width, h = height;
    switch (kind) {
    case SceneKind::kPortrait: {
        NoiseGrid noise(rng, width, height, 24);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double n = noise.at(x, y) * 8;
                // A light gray shirt across the bottom, a white collar at its top.
                if (y > h * 0.8) {
                    // The collar takes the strip from 0.80 to 0.84 of the height and the shirt the
                    // rest below.
                    const double v = y < h * 0.84 ? 236 + n / 4 : 190 + n;
                    Put(p, x, y, Colour{v + rng.uniform(-5, 5), v + rng.uniform(-5, 5), v + rng.uniform(-5, 5)});
                } else {
                    Put(p, x, y, Colour{150 + n, 128 + n, 112 + n});
                }
            }
        // The oval is 1.06 x 1.25 = 1.325 times the shorter side in height, so it can run past the
        // frame; DrawFace clips it.
        Face f = RandomFace(rng, w / 2, h * 0.52, std::min(w, h) * 1.25, 0, 1);
        f.light = 1.0;
        f.lightX = f.lightY = 0;
        s.faces.push_back(f);
        DrawFace(p, f);
        break;
    }
    case SceneKind::kLandscape: {
        NoiseGrid noise(rng, width, height, 10);
        const double horizon = h * 0.45;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                if (y < horizon) {
                    const double t = y / horizon;
                    Put(p, x, y, Colour{90 + 90 * t, 140 + 70 * t, 225 + 15 * t});
                } else {
                    // Coarse patches plus fine grain for the ground; the sky above takes no draws
                    // and stays a smooth ramp.
                    const double n = noise.at(x, y) * 40 + rng.uniform(-18, 18);
                    const double t = (y - horizon) / (h - horizon);
                    Put(p, x, y, Colour{70 + 40 * t + n, 110 + 20 * t + n, 40 + 10 * t + n * 0.5});
                }
            }
        break;
    }
    case SceneKind::kNight: {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double n = rng.uniform(-3, 3);
                Put(p, x, y, Colour{14 + n, 14 + n, 22 + n + 10.0 * y / h});
            }
        // Five to eight small lamps, each with a radius of 1.2 percent of the shorter side.
        const int lights = 5 + rng.below(4);
        for (int i = 0; i < lights; ++i)
            DrawRoundObject(p, rng.uniform(0.05, 0.95) * w, rng.uniform(0.2, 0.8) * h, std::min(w, h) * 0.012,
                            Rgb{255, 230, 170});
        break;
    }
    case SceneKind::kBacklit: {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double n = rng.uniform(-2, 2);
                Put(p, x, y, Colour{246 + n, 248 + n, 250 + n});
            }
        // The subject: shoulders and a dim face in the lower middle.
        for (int32_t y = static_cast<int32_t>(h * 0.72); y < height; ++y)
            for (int32_t x = static_cast<int32_t>(w * 0.3); x < static_cast<int32_t>(w * 0.7); ++x)
                Put(p, x, y, Colour{40, 36, 34});
        Face f = RandomFace(rng, w / 2, h * 0.55, h * 0.36, 0, 2);
        // Dims skin tone 2 from 200, 142, 108 to about 84, 60, 45 before shading, against a
        // background near 248.
        f.light = 0.42;
        f.lightX = f.lightY = 0;
        s.faces.push_back(f);
        DrawFace(p, f);
        break;
    }
    case SceneKind::kGray: {
        NoiseGrid noise(rng, width, height, 16);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The ramp runs from 40 to 210 and the noise adds up to 20 either way, so nothing
                // is clipped; equal channels keep it free of colour.
                const double v = 40 + 170.0 * x / w + noise.at(x, y) * 20;
                Put(p, x, y, Colour{v, v, v});
            }
        break;
    }
    }
    return s;
}

void ApplyCast(Picture& p, double r, double g, double b) {
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        // The 0.5 taken off cancels the one Clamp8 adds, so the product is cut down instead of
        // rounded: 151 x 0.9 = 135.9 gives 135. Products above 255 stay at 255.
        p.rgb[i] = Clamp8(p.rgb[i] * r - 0.5);
        p.rgb[i + 1] = Clamp8(p.rgb[i + 1] * g - 0.5);
        p.rgb[i + 2] = Clamp8(p.rgb[i + 2] * b - 0.5);
    }
}

bool WritePnm(const Picture& p, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", p.width, p.height);
    const bool written = std::fwrite(p.rgb.data(), 1, p.rgb.size(), out) == p.rgb.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors that show up only when the buffer is flushed.
    return std::fclose(out) == 0 && written;
}

}  // namespace facegen
