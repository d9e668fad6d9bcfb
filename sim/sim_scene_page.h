// The platen as a physical document: the window of each start rendered from a scene (sim/scene) or
// from a PNM placed on the platen at its own resolution, so that every resolution and every window
// of a start sees the same document.
//
// A start renders its window once, in strips, into a cache of document lines in the page's sample
// format with the tone table applied by lookup; the raw page takes its lines from there. 16-bit
// pages get the 8-bit render widened with the scene library's deterministic dither.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scene/scene.h"
#include "sim/sim_raw_data.h"

namespace sim {

// The name that keeps the built-in chart of every-neighbour-differs samples (also the default
// when no scene is given).
inline constexpr std::string_view kLegacyChart = "legacy-chart";

// The platen the scenes lie on, in inches: the simulated models' maximum area.
inline constexpr double kPlatenWidthInches = 8.5;
inline constexpr double kPlatenHeightInches = 11.7;

// The keys "scene", "document", "noise", "falloff" and "truth".
struct SceneSetting {
    std::string name;          // scene=NAME: a scene of sim/scene (empty, or legacy-chart: none)
    std::string documentPath;  // document=FILE,DPI: a PNM on the platen at DPI
    double documentDpi = 0;
    double noise = 0;       // noise=SIGMA in 8-bit levels (0: none)
    double falloff = 0;     // falloff=SHARE of the light lost at the ends of the line (0: none)
    std::string truthPath;  // truth=PATH: each start writes the scene's truth there
    bool given() const { return !documentPath.empty() || (!name.empty() && name != kLegacyChart); }
};

// Parses one of the keys above into `setting`: false with a reason for a bad value.
bool parseSceneSetting(std::string_view key, std::string_view value, SceneSetting& setting, std::string& error);

// A document image lying on the platen from its origin at `dpi` pixels per inch, rendered like a
// scene: each scan pixel is the mean of the image over its footprint, the lid's white beyond it.
class PlacedDocument {
public:
    PlacedDocument(const Image& image, double dpi) : image_(image), dpi_(dpi) {}
    void renderRows(const scene::Window& window, int row0, int rows, scene::Planes planes, std::uint8_t* out,
                    std::size_t stride) const;

private:
    const Image& image_;
    double dpi_;
};

// The document lines of one start, toned, in the page's sample format (16-bit samples in host
// order): line y of the window at line(y). The window is rendered in strips as its lines are
// first asked for, so that the first chunk of a page goes out before the rest is drawn; the
// strips come in order, each exactly as a render of the whole window would have drawn it.
class SceneLines {
public:
    // Renders the window's first strip and keeps what renders the rest; `scene` or `document` is
    // the source (one of them given). Null for a window the renderer refuses.
    static std::shared_ptr<const SceneLines> render(std::shared_ptr<const scene::Scene> scene,
                                                    std::optional<PlacedDocument> document,
                                                    const RawPage::Window& window, scene::Planes planes,
                                                    std::uint16_t (*gamma)(const void*, std::uint16_t),
                                                    const void* gammaState);

    std::uint64_t lineBytes() const { return lineBytes_; }
    const std::uint8_t* line(std::uint32_t y) const {
        if (y >= rendered_.load(std::memory_order_acquire)) renderThrough_(*this, y);
        return data_.get() + lineBytes_ * y;
    }
    // Lines [0, end) side by side from line(0).
    const std::uint8_t* lines(std::uint32_t end) const {
        if (end > 0) line(end - 1);
        return data_.get();
    }
    // The toned sample of a dark line (before the document's first line).
    std::uint16_t dark() const { return dark_; }

private:
    // Reached through a pointer, so that readers of the lines need not link the renderer.
    static void renderThrough(const SceneLines& lines, std::uint32_t y);
    void (*renderThrough_)(const SceneLines&, std::uint32_t) = renderThrough;
    bool renderStrip(std::uint32_t row0) const;

    std::uint64_t lineBytes_ = 0;
    std::uint16_t dark_ = 0;
    // Every line is written once by a strip: the memory is not cleared first (a page's worth).
    std::unique_ptr<std::uint8_t[]> data_;
    // What draws the strips still to come, and the tone they get.
    std::shared_ptr<const scene::Scene> scene_;
    std::optional<PlacedDocument> document_;
    scene::Window window_{};
    scene::Planes planes_{};
    std::uint32_t lines_ = 0;
    std::size_t stripStride_ = 0;
    bool wide_ = false;
    std::array<std::uint8_t, 256> tone8_{};
    std::vector<std::uint16_t> tone16_;
    mutable std::mutex renderLock_;                // the strips below
    mutable std::vector<std::uint8_t> strip_;      // under renderLock_
    mutable std::vector<std::uint16_t> widened_;   // under renderLock_
    mutable std::atomic<std::uint32_t> rendered_{0};  // lines drawn; grows under renderLock_
};

// The planes a start of `bits` per pixel from a source code (1 platen, 2 feeder, 3 infrared film,
// 4 film) reads: grey, colour, or the infrared plane of a grey infrared-film scan.
scene::Planes planesFor(std::uint8_t bits, std::uint8_t source);

}  // namespace sim
