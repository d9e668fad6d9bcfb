// Documents on the simulated platen, in inches from the platen's origin (its top-left corner, the
// model's maximum area), with the truth about what they show.
//
// A scan window is rendered by area sampling: each scan pixel is the mean of the document over its
// footprint, pixel x's centre lying at left_in + (x + 0.5) / xres_dpi, so that every resolution and
// every window sees the same document. Rendering runs in strips into a buffer; the simulator
// renders a window once per start (WindowRender) and hands lines out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"

typedef struct _cairo cairo_t;

namespace sim::scene {

// The part of the platen a start scans, and at which resolutions.
struct Window {
    double left_in = 0, top_in = 0;
    int width_px = 0, height_px = 0;
    double xres_dpi = 0, yres_dpi = 0;
};

// Sensor realism: all off by default, so a render is a pure function of scene and window.
struct Options {
    double noise_sigma = 0;  // in 8-bit levels, added per sample, seeded by `seed`
    std::uint32_t seed = 1;
    double falloff = 0;  // lamp fall-off: the share of light lost at both ends of the line (0..1)
    int variant = 0;     // scene-specific (portrait 1 has no face; document k is page k + 1; ...)
    // Scene-specific parameters by name (the book's shadows, texture and text); a missing one
    // keeps the scene's default.
    std::map<std::string, double> params;
};

// What a render delivers per pixel, interleaved in this order.
enum class Planes { Gray, Rgb, RgbInfrared, Infrared };
int bytesPerPixel(Planes planes);

// The platen's lid, seen wherever no document lies.
inline constexpr std::uint8_t kLidWhite[3] = {250, 250, 250};

// One thing on the page. The box is x, y (top-left), w, h in platen inches before turning, turned
// by angle_deg about its centre (positive turns clockwise as seen on the page, y growing down).
struct TruthBox {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    double angle_deg = 0;
    std::map<std::string, double> values;  // e.g. "r", "g", "b" of a patch, "level" of a step
    double centreX() const { return x + w / 2; }
    double centreY() const { return y + h / 2; }
};

struct Truth {
    std::string scene;
    double platen_w_in = 0, platen_h_in = 0;
    std::vector<TruthBox> boxes;
    std::map<std::string, double> values;  // scene-wide: gutter x, skew angle, ...

    // Pointers into the boxes: never asked of a temporary truth.
    const TruthBox* find(std::string_view name) const&;
    const TruthBox* find(std::string_view name) const&& = delete;
    // Boxes whose name begins with `prefix`, in order ("patch." gives the 24 patches).
    std::vector<const TruthBox*> withPrefix(std::string_view prefix) const&;
    std::vector<const TruthBox*> withPrefix(std::string_view prefix) const&& = delete;
    // { scene, platen: {width, height}, values: {...}, boxes: [{name, x, y, width, height, angle, values}] }
    cf::Value toValue() const;
    bool write(const std::string& path, std::string* error = nullptr) const;
};

class Scene {
public:
    Scene(std::string name, double platen_w_in, double platen_h_in, const Options& options);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    double platenWidth() const { return platen_w_in_; }
    double platenHeight() const { return platen_h_in_; }
    const Options& options() const { return options_; }

    virtual Truth truth() const = 0;

    // Drawing, for the renderer: cairo's user space is platen inches, clipped to the strip being
    // drawn; the lid's white is already there. Called once per strip, never per pixel.
    virtual void draw(cairo_t* cr) const = 0;
    // The infrared plane, same coordinates, starting from black. By default everything on the
    // platen lets infrared through (a flat, bright plane).
    virtual void drawInfrared(cairo_t* cr) const;
    // A pass over the drawn strip for what is better computed than drawn (a halftone screen).
    struct Strip {
        std::uint32_t* pixels;  // cairo RGB24, row-major
        int width, height, stride_px;
        double left_in, top_in;  // the platen position of pixel (0, 0)'s top-left corner
        double px_per_in_x, px_per_in_y;
    };
    virtual void finishStrip(const Strip& /*strip*/) const {}
    // Whether drawing the window may draw text (false only where it surely draws none).
    virtual bool mayDrawText(const Window& /*window*/) const { return false; }
    // Whether draw() begins by painting every point of the box (platen inches) opaque, so that what
    // lay there before (the lid's white) shows nowhere in it. False unless the scene knows.
    virtual bool coversBox(double /*x*/, double /*y*/, double /*w*/, double /*h*/) const { return false; }

protected:
    std::string name_;
    double platen_w_in_, platen_h_in_;
    Options options_;
};

// The built-in scenes: chart, photos, book, portrait, document, document-flipped, halftone,
// film-negative, film-positive, film-positive-clean (without its dust), and the office pages text-page,
// text-page-cream, dot-screen, flat-page, colour-fringe. Unknown names answer nullptr.
std::unique_ptr<Scene> makeScene(std::string_view name, double platen_w_in, double platen_h_in,
                                 const Options& options = {});
std::vector<std::string> sceneNames();

// The book's shadows at platen column x (inches) from its truth: the light share that the gutter
// shadow and the page-edge shading leave, 1 outside the pages.
double bookShadowGain(const Truth& truth, double x_in);

// A picture laid on the platen at its own resolution: width x height pixels of 8-bit grey
// (channels 1) or RGB (channels 3), rows packed, its top-left corner at (left_in, top_in), each
// pixel 1/dpi inches square. Scans of it are area means like any scene's. The pixels are copied.
// nullptr for a bad size or resolution.
std::unique_ptr<Scene> makeImageScene(std::string name, double platen_w_in, double platen_h_in, const Options& options,
                                      int width, int height, int channels, const std::uint8_t* pixels, double dpi,
                                      double left_in = 0, double top_in = 0);

// Memory of `size` bytes for pixels, uncleared, in huge pages where the system offers them and the
// size is a huge page or more: faulting in megabytes of small pages costs about as much as drawing
// into them. Null when there is none; given back with std::free (FreeLarge).
std::uint8_t* allocateLarge(std::size_t size);
struct FreeLarge {
    void operator()(void* p) const;
};

// What a renderer keeps between calls: its tiles' drawing surfaces, so that strips rendered one
// after another reuse them instead of allocating them anew. One call at a time.
struct RenderScratch {
    std::unique_ptr<std::uint32_t, FreeLarge> colour, infrared;
    std::size_t colourPixels = 0, infraredPixels = 0;
};

// Renders rows [row0, row0 + rows) of the window into out, bytesPerPixel(planes) * width_px bytes a
// row, rows `stride` bytes apart; with `tone` (256 entries) every sample delivered is mapped
// through it. With `sameRuns` (sameRunWords words a row, at least one per 4096 pixels), bit j % 64
// of a row's word j / 64 set says that its pixels [64 j, 64 j + 64) are those of the row above it
// in this call; a clear bit says nothing. False for an empty or bad window or rows outside it.
bool renderRows(const Scene& scene, const Window& window, int row0, int rows, Planes planes, std::uint8_t* out,
                std::size_t stride, const std::uint8_t* tone = nullptr, RenderScratch* scratch = nullptr,
                std::uint64_t* sameRuns = nullptr, std::size_t sameRunWords = 0);

// Widens 8-bit samples to 16 bits with a small deterministic dither: v * 257 plus a value in
// [-128, 127] chosen by (row, index), clamped; (w + 128) / 257 gives back v.
void widen16(const std::uint8_t* in, std::size_t count, int row, std::uint16_t* out);

// The text's set-up, process-wide: its library, its font configuration and its fonts, tens of
// milliseconds the first time. prepareText() does it on the calling thread (at once when done
// before), so that a renderer that knows text is coming (mayDrawText) can have it ready on another
// thread while it draws the strips before the text; textPrepared() says whether it was done.
void prepareText();
bool textPrepared();

// A whole window rendered once, handing rows out afterwards.
class WindowRender {
public:
    WindowRender() = default;
    // False (and empty) for a bad window.
    bool render(const Scene& scene, const Window& window, Planes planes);
    bool empty() const { return !data_; }
    const Window& window() const { return window_; }
    Planes planes() const { return planes_; }
    std::size_t rowBytes() const { return row_bytes_; }
    // nullptr outside the window.
    const std::uint8_t* row(int y) const;
    // Copies rows [row0, row0 + rows); false outside the window.
    bool copyRows(int row0, int rows, std::uint8_t* out, std::size_t stride) const;
    // The same, widened to 16 bits (widen16); stride in bytes.
    bool copyRows16(int row0, int rows, std::uint16_t* out, std::size_t stride) const;

private:
    Window window_;
    Planes planes_ = Planes::Rgb;
    std::size_t row_bytes_ = 0;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t, FreeLarge> data_;
};

}  // namespace sim::scene
