// facegen: drawn test pictures for face detection, seeded and deterministic. Faces are a skin
// oval with eye sockets, eyes (sclera, dark iris), brows, a shaded nose and a mouth, of any size,
// lighting and in-plane angle; backgrounds and negatives (faceless ovals, round objects, faces
// without eyes) come from the same generator. Never photographs: every pixel is computed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace facegen {

struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel, no padding

    Picture() = default;
    Picture(int32_t w, int32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    uint8_t* at(int32_t x, int32_t y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    const uint8_t* at(int32_t x, int32_t y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// A small generator of our own, the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint32_t next();
    double uniform(double lo, double hi);  // [lo, hi)
    int32_t below(int32_t n);              // 0 .. n - 1
    // Where `n` more draws would leave it, without making them (each draw moves the state by the
    // same step).
    void skip(uint64_t n) { state_ += n * 0x9E3779B97F4A7C15ull; }
    bool operator==(const Rng&) const = default;

private:
    uint64_t state_;
};

// The skin tones faces are drawn in, light to dark.
inline constexpr int kSkinTones = 6;
Rgb SkinTone(int index);

struct Face {
    double cx = 0, cy = 0;          // centre in pixels
    double size = 100;              // side of the face's square: brow line to chin, ear to ear
    double angle = 0;               // in-plane, degrees: the direction of the face's top edge, left to right (y down)
    int skin = 0;                   // SkinTone index
    double light = 1.0;             // overall brightness factor
    double lightX = 0, lightY = 0;  // brightness gradient across the face
    bool eyes = true;               // false: the eyes (sockets, sclera, iris) are left out
    bool features = true;           // false: a plain oval
    bool redPupils = false;
    double pupil = 0.011;  // pupil radius in face units; the catch-light scales with it
    Rgb brow{52, 36, 28};
    Rgb iris{58, 40, 30};
};

enum class Background { kFlat, kGradient, kNoise, kStripes, kChecker, kLeaves, kSkinWall };
inline constexpr int kBackgrounds = 7;

void DrawBackground(Picture& picture, Background kind, Rng& rng);

// Smooth value noise: random values on a coarse grid, interpolated.
struct NoiseGrid {
    int32_t cell = 1, cols = 0;
    std::vector<double> values;
    NoiseGrid() = default;
    NoiseGrid(Rng& rng, int32_t w, int32_t h, int32_t cell);
    double at(int32_t x, int32_t y) const;
};

// A background's draws taken from the generator at once, its pixels painted later on any thread:
// the generator moves on exactly as DrawBackground moves it, and Draw paints DrawBackground's
// pixels.
struct BackgroundPlan {
    struct Leaf {
        double cx, cy, la, lb, t;
        double r, g, b;
    };
    Background kind = Background::kFlat;
    int32_t width = 0, height = 0;
    Rgb a{}, b{}, wall{};
    double angle = 0, period = 0, amplitude = 0, wallLight = 0;
    int32_t square = 1;
    NoiseGrid noise;
    Rng pixels{0};  // where the per-pixel draws of the noisy kinds begin
    std::vector<Leaf> leaves;
    void Draw(Picture& picture) const;  // a picture of width x height
};
BackgroundPlan PlanBackground(int32_t width, int32_t height, Background kind, Rng& rng);
void DrawFace(Picture& picture, const Face& face);
// A shaded disc of some colour, skin-like or not.
void DrawRoundObject(Picture& picture, double cx, double cy, double radius, Rgb colour);

struct Scene {
    Picture picture;
    std::vector<Face> faces;
};

// `faces` faces of random size (minSize to maxSize pixels), skin, light and angle (one of the
// eight orientations 45 degrees apart, plus up to 25 degrees either way) on a random background,
// placed so that they do not overlap.
Scene FacePicture(uint64_t seed, int32_t width, int32_t height, int faces, double minSize = 40, double maxSize = 450);
// A picture without faces: a background alone or with faceless ovals, round objects or faces
// without eyes.
Scene NegativePicture(uint64_t seed, int32_t width, int32_t height);
// Red-eye portraits are drawn as flash photos: the eyes get an iris ring, lashes and a sharp-edged,
// saturated red pupil with a catch-light, and the whole picture a lens's softness and grain.
// A frontal portrait whose pupils are red with catch-lights, the eyes `eyeDistance` pixels apart.
Scene RedEyePortrait(int32_t width, int32_t height, double eyeDistance);
// A seeded red-eye portrait: pupils `pupilDiameter` pixels across, the face turned by `angle`
// degrees, in a random skin tone on a flat or gradient background.
Scene RedEyePortrait(uint64_t seed, int32_t width, int32_t height, double pupilDiameter, double angle);

// Scenes for the scene classifier, each of a kind a photo-correction would tell apart; the faces
// drawn are given with the scene.
enum class SceneKind {
    kPortrait,   // one large frontal face filling most of the frame before a muted wall
    kLandscape,  // a sky gradient over textured ground
    kNight,      // dark, with a few small lights
    kBacklit,    // a dark subject with a face before a bright window
    kGray,       // neutral grays only
};
Scene ScenePicture(SceneKind kind, int32_t width, int32_t height, uint64_t seed = 1);
// Every pixel's channels times the factors, as under light of another colour.
void ApplyCast(Picture& picture, double r, double g, double b);

// Binary PPM (P6).
bool WritePnm(const Picture& picture, const std::string& path);

}  // namespace facegen
