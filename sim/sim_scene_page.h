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
#include <thread>
#include <vector>

#include "sim/scene/scene.h"
#include "sim/sim_raw_data.h"

namespace sim {

// The name that keeps the built-in chart of every-neighbour-differs samples (also the default
// when no scene is given).
inline constexpr std::string_view kLegacyChart = "legacy-chart";

// The platen the scenes lie on, in inches: the simulated models' maximum area, as their device
// tables give it (81600 x 112256 at 9600 dpi: 215.9 x 297 mm).
inline constexpr double kPlatenWidthInches = 81600 / 9600.0;
inline constexpr double kPlatenHeightInches = 112256 / 9600.0;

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
// order): line y of the window at line(y). The window is rendered in strips of kStripLines as its
// lines are asked for, so that the first chunk of a page goes out before the rest is drawn; each
// strip comes exactly as a render of the whole window would have drawn it. Only the last few
// strips are kept (enough for the lines a sensor's rows see late, keepBehind), so that a page
// costs a band of lines and not a page of memory; a strip asked for again is drawn again, the same.
//
// One reader at a time: line(y) may draw over the strip that held an older line, and a pointer it
// gave stays good only while the lines asked for after it lie within the kept strips. (The strips
// drawn ahead at the start go only into slots that hold no strip yet.)
class SceneLines {
public:
    static constexpr std::uint32_t kStripLines = 64;
    SceneLines() = default;
    SceneLines(const SceneLines&) = delete;
    SceneLines& operator=(const SceneLines&) = delete;
    ~SceneLines();

    // Renders the window's first strip and keeps what renders the rest; `scene` or `document` is
    // the source (one of them given). Null for a window the renderer refuses.
    static std::shared_ptr<const SceneLines> render(std::shared_ptr<const scene::Scene> scene,
                                                    std::optional<PlacedDocument> document,
                                                    const RawPage::Window& window, scene::Planes planes,
                                                    std::uint16_t (*gamma)(const void*, std::uint16_t),
                                                    const void* gammaState);

    std::uint64_t lineBytes() const { return lineBytes_; }
    const std::uint8_t* line(std::uint32_t y) const {
        const std::uint32_t strip = y / kStripLines, slot = strip % slots_;
        if (held_[slot].load(std::memory_order_acquire) != strip + 1) renderThrough_(*this, y);
        return data_.get() + lineBytes_ * (std::size_t{slot} * kStripLines + y % kStripLines);
    }
    // Keeps every line from `lines` before the newest one asked for: the most a sensor's row sees a
    // line late. Called before the lines are read.
    void keepBehind(std::uint32_t lines) const { keepBehind_(*this, lines); }
    // The toned sample of a dark line (before the document's first line).
    std::uint16_t dark() const { return dark_; }
    // Which runs of 64 pixels of line y are those of line y - 1, as its strip's render found them
    // (renderRows' sameRuns; a clear bit says nothing): sameRunWords() words, good while line(y) is.
    const std::uint64_t* sameRuns(std::uint32_t y) const {
        return sameRuns_.data() +
               sameRunWords_ * (std::size_t{y / kStripLines % slots_} * kStripLines + y % kStripLines);
    }
    std::size_t sameRunWords() const { return sameRunWords_; }

private:
    // Reached through a pointer, so that readers of the lines need not link the renderer.
    static void renderThrough(const SceneLines& lines, std::uint32_t y);
    static void keepLinesBehind(const SceneLines& lines, std::uint32_t behind);
    void (*renderThrough_)(const SceneLines&, std::uint32_t) = renderThrough;
    void (*keepBehind_)(const SceneLines&, std::uint32_t) = keepLinesBehind;
    bool renderStrip(std::uint32_t strip) const;
    bool allocateSlots(std::uint32_t slots) const;

    std::uint64_t lineBytes_ = 0;
    std::uint16_t dark_ = 0;
    // The kept strips: strip s in slot s % slots_, held_[slot] = s + 1 once drawn there (0: none).
    // Every line is written by a strip before it is read: the memory is not cleared first.
    mutable std::unique_ptr<std::uint8_t, scene::FreeLarge> data_;
    mutable std::unique_ptr<std::atomic<std::uint32_t>[]> held_;
    mutable std::vector<std::uint64_t> sameRuns_;  // the kept lines' sameRuns, beside their bytes
    std::size_t sameRunWords_ = 0;
    mutable std::uint32_t slots_ = 1;
    // What draws the strips, and the tone they get.
    std::shared_ptr<const scene::Scene> scene_;
    std::optional<PlacedDocument> document_;
    scene::Window window_{};
    scene::Planes planes_{};
    std::uint32_t lines_ = 0;
    std::size_t stripStride_ = 0;
    bool wide_ = false;
    std::array<std::uint8_t, 256> tone8_{};
    bool toneIsIdentity_ = false;
    std::vector<std::uint16_t> tone16_;
    mutable std::mutex renderLock_;               // the strips and the slots
    mutable std::vector<std::uint8_t> strip_;     // under renderLock_
    mutable std::vector<std::uint16_t> widened_;  // under renderLock_
    mutable scene::RenderScratch scratch_;        // under renderLock_
    // As a scanner's sensor runs ahead of the host, a thread of the start readies the text's first
    // set-up in the process where the window shows text, and draws the strips after the first into
    // the kept slots that are still free, while the driver is still getting ready to read.
    void drawAhead(bool setUpText) const;
    std::atomic<bool> stopAhead_{false};
    std::thread ahead_;
};

// The planes a start of `bits` per pixel from a source code (1 platen, 2 feeder, 3 infrared film,
// 4 film) reads: grey, colour, or the infrared plane of a grey infrared-film scan.
scene::Planes planesFor(std::uint8_t bits, std::uint8_t source);

}  // namespace sim
