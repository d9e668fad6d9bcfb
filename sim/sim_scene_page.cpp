#include "sim/sim_scene_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace sim {

namespace {

// Rows the renderer draws at a time: a strip of a 600 dpi letter line is a few megabytes.
constexpr int kStripRows = static_cast<int>(SceneLines::kStripLines);
// Strips kept at least, for the sensor rows' lateness and the lines the reader is between.
constexpr std::uint32_t kKeptStrips = 4;

// The platen's infrared where nothing blocks it, as the scenes' default infrared plane has it.
constexpr double kOpenInfrared = 0.92 * 255;

// One source pixel's share of a scan pixel's footprint; index -1 is the lid beyond the image.
struct Share {
    std::int64_t index;
    double weight;
};

// The shares of the image pixels [0, count) in the footprints of `pixels` scan pixels from
// `start` inches at `resolution`, the image lying from 0 at `dpi`: footprint x covers
// [start + x / resolution, start + (x + 1) / resolution) inches.
std::vector<std::vector<Share>> footprints(double start, std::uint64_t pixels, double resolution, double dpi,
                                           std::uint64_t count) {
    std::vector<std::vector<Share>> out(pixels);
    for (std::uint64_t x = 0; x < pixels; ++x) {
        const double u0 = (start + static_cast<double>(x) / resolution) * dpi;
        const double u1 = (start + static_cast<double>(x + 1) / resolution) * dpi;
        const double span = u1 - u0;
        double lid = 0;
        for (double i = std::floor(u0); i < u1; i += 1) {
            const double w = (std::min(u1, i + 1) - std::max(u0, i)) / span;
            if (w <= 0) continue;
            if (i < 0 || i >= static_cast<double>(count))
                lid += w;
            else
                out[x].push_back({static_cast<std::int64_t>(i), w});
        }
        if (lid > 0) out[x].push_back({-1, lid});
    }
    return out;
}

}  // namespace

void PlacedDocument::renderRows(const scene::Window& window, int row0, int rows, scene::Planes planes,
                                std::uint8_t* out, std::size_t stride) const {
    const auto width = static_cast<std::uint64_t>(window.width_px);
    const auto columns = footprints(window.left_in, width, window.xres_dpi, dpi_, image_.width);
    const auto lines = footprints(window.top_in + row0 / window.yres_dpi, static_cast<std::uint64_t>(rows),
                                  window.yres_dpi, dpi_, image_.height);
    const bool infrared = planes == scene::Planes::Infrared;
    const int channels = planes == scene::Planes::Gray || infrared ? 1 : 3;
    const double scale = 255.0 / image_.maxValue;
    std::vector<double> sums(width * 3);
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* o = out + stride * static_cast<std::size_t>(r);
        if (infrared) {
            // Paper and lid let the infrared through alike.
            std::memset(o, static_cast<int>(std::lround(kOpenInfrared)), width);
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const Share& line : lines[static_cast<std::size_t>(r)]) {
            const std::uint16_t* row = line.index < 0 ? nullptr
                                                      : image_.samples.data() + static_cast<std::uint64_t>(line.index) *
                                                                                    image_.width * image_.channels;
            for (std::uint64_t x = 0; x < width; ++x) {
                double rgb[3] = {};
                for (const Share& column : columns[x]) {
                    if (!row || column.index < 0) {
                        for (int c = 0; c < 3; ++c) rgb[c] += column.weight * scene::kLidWhite[c];
                        continue;
                    }
                    const std::uint16_t* p = row + static_cast<std::uint64_t>(column.index) * image_.channels;
                    for (int c = 0; c < 3; ++c) rgb[c] += column.weight * p[image_.channels == 3 ? c : 0] * scale;
                }
                for (int c = 0; c < 3; ++c) sums[3 * x + c] += line.weight * rgb[c];
            }
        }
        for (std::uint64_t x = 0; x < width; ++x) {
            const double* c = &sums[3 * x];
            if (channels == 1) {
                // The scenes' luminance weights.
                o[x] = static_cast<std::uint8_t>(
                    std::clamp(std::lround((77 * c[0] + 150 * c[1] + 29 * c[2]) / 256), 0L, 255L));
            } else {
                for (int k = 0; k < 3; ++k)
                    o[3 * x + k] = static_cast<std::uint8_t>(std::clamp(std::lround(c[k]), 0L, 255L));
            }
        }
    }
}

std::shared_ptr<const SceneLines> SceneLines::render(std::shared_ptr<const scene::Scene> scene,
                                                     std::optional<PlacedDocument> document, const RawPage::Window& w,
                                                     scene::Planes planes,
                                                     std::uint16_t (*gamma)(const void*, std::uint16_t),
                                                     const void* gammaState) {
    auto lines = std::make_shared<SceneLines>();
    const bool wide = w.bits == 16 || w.bits == 48;
    const std::uint32_t samples = static_cast<std::uint32_t>(scene::bytesPerPixel(planes));
    lines->lineBytes_ = std::uint64_t{w.width} * samples * (wide ? 2 : 1);
    lines->dark_ = gamma(gammaState, 0);
    if (w.width == 0 || w.lines == 0) return lines;
    if (!w.xResolution || !w.yResolution || (!scene && !document)) return nullptr;

    // Pixel x's centre at left + (x + 0.5) / resolution inches from the platen's origin.
    lines->window_ =
        scene::Window{double(w.left) / w.xResolution, double(w.top) / w.yResolution, static_cast<int>(w.width),
                      static_cast<int>(w.lines),      double(w.xResolution),         double(w.yResolution)};
    lines->planes_ = planes;
    lines->wide_ = wide;
    lines->lines_ = w.lines;
    // The tone table by lookup, taken now: the scanner's tone may change before the last strip.
    // An 8-bit page keeps the high byte of the toned widened value.
    if (wide) {
        lines->tone16_.resize(65536);
        for (std::uint32_t v = 0; v < 65536; ++v) lines->tone16_[v] = gamma(gammaState, static_cast<std::uint16_t>(v));
    } else {
        for (std::uint32_t v = 0; v < 256; ++v)
            lines->tone8_[v] = static_cast<std::uint8_t>(gamma(gammaState, static_cast<std::uint16_t>(v * 257)) >> 8);
        lines->toneIsIdentity_ = true;
        for (std::uint32_t v = 0; v < 256; ++v)
            lines->toneIsIdentity_ = lines->toneIsIdentity_ && lines->tone8_[v] == v;
    }

    lines->stripStride_ = std::size_t{w.width} * samples;
    lines->sameRunWords_ = (std::size_t{w.width} + 4095) / 4096;
    // An 8-bit scene draws into the kept strips themselves.
    if (wide || !scene) lines->strip_.resize(lines->stripStride_ * kStripRows);
    lines->widened_.resize(wide ? lines->stripStride_ : 0);
    lines->scene_ = std::move(scene);
    if (document) lines->document_.emplace(*document);
    const bool setUpText = lines->scene_ && !scene::textPrepared() && lines->scene_->mayDrawText(lines->window_);
    if (setUpText || lines->lines_ > kStripLines) {
        try {
            const SceneLines* self = lines.get();
            lines->ahead_ = std::thread([self, setUpText] { self->drawAhead(setUpText); });
        } catch (const std::system_error&) {
            // No thread to spare: the reader draws every strip, and sets the text up at the first.
        }
    }
    // A window the renderer refuses is refused at its first strip, as it is at every other.
    std::lock_guard guard(lines->renderLock_);
    if (!lines->allocateSlots(kKeptStrips) || !lines->renderStrip(0)) return nullptr;
    return lines;
}

SceneLines::~SceneLines() {
    stopAhead_.store(true, std::memory_order_relaxed);
    if (ahead_.joinable()) ahead_.join();
}

void SceneLines::drawAhead(bool setUpText) const {
    if (setUpText) scene::prepareText();
    const std::uint32_t strips = (lines_ + kStripLines - 1) / kStripLines;
    for (std::uint32_t strip = 1; strip < strips && !stopAhead_.load(std::memory_order_relaxed); ++strip) {
        std::lock_guard guard(renderLock_);
        // Only the first slots, while they hold an older strip or none: the reader's strips stay.
        if (!data_ || strip >= slots_) return;
        const std::uint32_t held = held_[strip % slots_].load(std::memory_order_relaxed);
        if (held > strip + 1) return;  // the reader is past it
        if (held != strip + 1 && !renderStrip(strip)) return;
    }
}

bool SceneLines::allocateSlots(std::uint32_t slots) const {
    // A window of fewer strips is kept whole.
    const std::uint32_t strips = (lines_ + kStripLines - 1) / kStripLines;
    slots = std::max<std::uint32_t>(1, std::min(slots, strips));
    if (data_ && slots <= slots_) return true;
    std::unique_ptr<std::uint8_t, scene::FreeLarge> data(scene::allocateLarge(lineBytes_ * kStripLines * slots));
    std::unique_ptr<std::atomic<std::uint32_t>[]> held(new (std::nothrow) std::atomic<std::uint32_t>[slots]);
    if (!data || !held) return false;
    std::vector<std::uint64_t> sameRuns;
    try {
        sameRuns.assign(sameRunWords_ * kStripLines * slots, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::uint32_t i = 0; i < slots; ++i) held[i].store(0, std::memory_order_relaxed);
    sameRuns_ = std::move(sameRuns);
    data_ = std::move(data);
    held_ = std::move(held);
    slots_ = slots;
    return true;
}

void SceneLines::keepLinesBehind(const SceneLines& lines, std::uint32_t behind) {
    std::lock_guard guard(lines.renderLock_);
    // The newest strip, the ones the late lines lie in, and one for the line that straddles.
    const std::uint64_t strips = (std::uint64_t{behind} + kStripLines - 1) / kStripLines + 2;
    lines.allocateSlots(static_cast<std::uint32_t>(
        std::max<std::uint64_t>(kKeptStrips, std::min<std::uint64_t>(strips, lines.lines_))));
}

void SceneLines::renderThrough(const SceneLines& lines, std::uint32_t y) {
    std::lock_guard guard(lines.renderLock_);
    // The window was accepted at its first strip: every later one renders too.
    const std::uint32_t strip = y / kStripLines;
    if (lines.held_[strip % lines.slots_].load(std::memory_order_relaxed) != strip + 1) lines.renderStrip(strip);
}

bool SceneLines::renderStrip(std::uint32_t strip) const {
    const auto row0 = static_cast<int>(strip * kStripLines);
    const int rows = std::min(kStripRows, window_.height_px - row0);
    const std::uint32_t slot = strip % slots_;
    std::uint8_t* const first = data_.get() + lineBytes_ * std::size_t{slot} * kStripLines;
    std::uint64_t* const same = sameRuns_.data() + sameRunWords_ * std::size_t{slot} * kStripLines;
    if (scene_ && !wide_) {
        // An 8-bit scene strip is drawn toned straight into its slot.
        if (!scene::renderRows(*scene_, window_, row0, rows, planes_, first, lineBytes_,
                               toneIsIdentity_ ? nullptr : tone8_.data(), &scratch_, same, sameRunWords_))
            return false;
        held_[slot].store(strip + 1, std::memory_order_release);
        return true;
    }
    std::fill_n(same, sameRunWords_ * kStripLines, std::uint64_t{0});
    if (scene_) {
        if (!scene::renderRows(*scene_, window_, row0, rows, planes_, strip_.data(), stripStride_, nullptr, &scratch_))
            return false;
    } else {
        document_->renderRows(window_, row0, rows, planes_, strip_.data(), stripStride_);
    }
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* in = strip_.data() + stripStride_ * static_cast<std::size_t>(r);
        std::uint8_t* out = data_.get() + lineBytes_ * (std::size_t{slot} * kStripLines + static_cast<std::size_t>(r));
        if (!wide_) {
            for (std::size_t i = 0; i < stripStride_; ++i) out[i] = tone8_[in[i]];
            continue;
        }
        scene::widen16(in, stripStride_, row0 + r, widened_.data());
        for (std::uint16_t& v : widened_) v = tone16_[v];
        std::memcpy(out, widened_.data(), 2 * stripStride_);
    }
    // Every line is toned before the mark lets the reader take it.
    held_[slot].store(strip + 1, std::memory_order_release);
    return true;
}

}  // namespace sim
