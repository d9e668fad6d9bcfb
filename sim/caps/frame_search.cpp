// The frame search of the simulated film unit: projections over the strip.
//
// A film strip lies along the image's longer side. Its unexposed film (the base: the bright orange
// mask of a negative, the dense black of slide film) runs beside the frames and between them, the
// same colour everywhere. So the search looks for the columns across the strip that vary along it
// (the frames' columns: the base lanes and the sprocket holes, which cover less than half of their
// columns, leave theirs at one level), or that the gaps between frames cut often (where a picture
// is even along the strip: a landscape lying across it), takes the base colour from the lanes
// beside them, and cuts
// the frames where a whole line across the frame columns is base colour again: the gaps between
// frames. Nothing but the pixels is read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "sim/caps/sim_caps_filter.h"

namespace sim_caps {

namespace {

constexpr double kMm = 1 / 25.4;            // inches
constexpr double kMinFrameSide = 12 * kMm;  // shorter runs are holder, lanes or holes
constexpr double kPitch = 38 * kMm;         // 35 mm film: one frame and its gap
constexpr double kLaneReach = 1 * kMm;      // the base is read this far beside the frames
constexpr double kBridge = 0.5 * kMm;       // shorter breaks in the frame columns are closed
constexpr int kSteadyColumn = 4;            // luma levels of spread along a lane or hole column
constexpr int kGapDeviation = 24;           // R + G + B levels from the base along a gap line
constexpr int kFlatLine = 8;                // luma levels across a line of holder, not picture
constexpr int kNegativeBase = 64;           // a base this bright (luma) is a negative's mask
constexpr int kFrameColumnEdges = 6;        // a column this often cut by gaps runs through frames

struct Layout {
    int pixelBytes;  // 1, 2, 3, 4, 6 or 8
    int samples;     // 1, 3 or 4 (the fourth is not read)
    bool wide;       // 16-bit samples
};

// The largest pixel form that fits the line: a padded line never holds a whole further sample per
// pixel, so the next larger form does not fit.
std::optional<Layout> layoutOf(const CapsImageInfo& info) {
    constexpr Layout kForms[] = {{8, 4, true}, {6, 3, true}, {4, 4, false}, {3, 3, false}, {2, 1, true}, {1, 1, false}};
    for (const Layout& f : kForms)
        if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(f.pixelBytes) <= info.lineBytes)
            return f;
    return std::nullopt;
}

using Rgb = std::array<int, 3>;

// The image seen along the strip: `along` runs over the longer side, `across` over the shorter.
class StripView {
public:
    StripView(const CapsImageInfo& info, const std::uint8_t* pixels, const Layout& layout)
        : info_(info), pixels_(pixels), layout_(layout), transposed_(info.width > info.height) {}

    int along() const { return transposed_ ? info_.width : info_.height; }
    int across() const { return transposed_ ? info_.height : info_.width; }
    double alongResolution() const { return transposed_ ? info_.resolution_x : info_.resolution_y; }
    double acrossResolution() const { return transposed_ ? info_.resolution_y : info_.resolution_x; }

    // 8-bit R, G, B of the pixel at (a, c); both within along() and across().
    Rgb rgb(int a, int c) const {
        const int x = transposed_ ? a : c, y = transposed_ ? c : a;
        const std::uint8_t* p = pixels_ + static_cast<std::size_t>(y) * info_.lineBytes +
                                static_cast<std::size_t>(x) * static_cast<std::size_t>(layout_.pixelBytes);
        Rgb out{};
        for (int s = 0; s < 3; ++s) {
            const int i = layout_.samples == 1 ? 0 : s;
            if (layout_.wide) {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * i, 2);
                out[static_cast<std::size_t>(s)] = v >> 8;
            } else {
                out[static_cast<std::size_t>(s)] = p[i];
            }
        }
        return out;
    }
    static int luma(const Rgb& c) { return (77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8; }

    // Frame in image pixels of the along range [a0, a1) and the across range [c0, c1).
    Frame frame(int a0, int a1, int c0, int c1) const {
        return transposed_ ? Frame{a0, c0, a1 - a0, c1 - c0} : Frame{c0, a0, c1 - c0, a1 - a0};
    }

private:
    const CapsImageInfo& info_;
    const std::uint8_t* pixels_;
    Layout layout_;
    bool transposed_;
};

// Median of a 256-bin histogram holding n values.
int medianOf(const std::array<std::uint32_t, 256>& h, std::uint64_t n) {
    std::uint64_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += h[static_cast<std::size_t>(v)];
        if (2 * seen >= n) return v;
    }
    return 255;
}

// The spread of one across column along the whole strip: the median distance of its luma from
// the column's median.
int columnSpread(const StripView& view, int c) {
    std::array<std::uint32_t, 256> h{};
    const int n = view.along();
    for (int a = 0; a < n; ++a) ++h[static_cast<std::size_t>(StripView::luma(view.rgb(a, c)))];
    const int m = medianOf(h, static_cast<std::uint64_t>(n));
    std::uint64_t seen = h[static_cast<std::size_t>(m)];
    for (int d = 1; d < 256; ++d) {
        if (2 * seen >= static_cast<std::uint64_t>(n)) return d - 1;
        if (m - d >= 0) seen += h[static_cast<std::size_t>(m - d)];
        if (m + d < 256) seen += h[static_cast<std::size_t>(m + d)];
    }
    return 255;
}

// The times one across column changes colour sharply along the strip: by kGapDeviation between
// the means of two lines before and two lines after a line that area sampling may share between
// both sides (the means keep a sensor's noise below the step). A frame's column changes at each
// gap between frames, even where the picture is even along the strip.
int columnEdges(const StripView& view, int c) {
    int edges = 0;
    bool inEdge = false;
    for (int a = 0; a + 4 < view.along(); ++a) {
        const Rgb p0 = view.rgb(a, c), p1 = view.rgb(a + 1, c), q0 = view.rgb(a + 3, c), q1 = view.rgb(a + 4, c);
        int distance = 0;
        for (std::size_t s = 0; s < 3; ++s) distance += std::abs(p0[s] + p1[s] - q0[s] - q1[s]);
        const bool edge = distance >= 2 * kGapDeviation;
        if (edge && !inEdge) ++edges;
        inEdge = edge;
    }
    return edges;
}

struct Run {
    int begin, end;
};

// Runs of true in `marks`, breaks up to `bridge` long closed, runs shorter than `shortest` dropped.
std::vector<Run> runsOf(const std::vector<bool>& marks, int bridge, int shortest) {
    std::vector<Run> runs;
    const int n = static_cast<int>(marks.size());
    for (int i = 0; i < n;) {
        if (!marks[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && marks[static_cast<std::size_t>(j)]) ++j;
        if (!runs.empty() && i - runs.back().end <= bridge)
            runs.back().end = j;
        else
            runs.push_back({i, j});
        i = j;
    }
    std::erase_if(runs, [&](const Run& r) { return r.end - r.begin < shortest; });
    return runs;
}

int pixelsFor(double inches, double resolution) {
    return std::max(1, static_cast<int>(std::lround(inches * resolution)));
}

// The base colour beside the frame columns [c0, c1): the per-sample median of the steady columns
// within reach on either side; nothing when neither side has one.
std::optional<Rgb> baseBeside(const StripView& view, const std::vector<int>& spread, int c0, int c1, int reach) {
    std::array<std::array<std::uint32_t, 256>, 3> h{};
    std::uint64_t n = 0;
    auto take = [&](int c) {
        if (c < 0 || c >= view.across() || spread[static_cast<std::size_t>(c)] > kSteadyColumn) return;
        for (int a = 0; a < view.along(); ++a) {
            const Rgb p = view.rgb(a, c);
            for (std::size_t s = 0; s < 3; ++s) ++h[s][static_cast<std::size_t>(p[s])];
        }
        n += static_cast<std::uint64_t>(view.along());
    };
    for (int k = 1; k <= reach; ++k) {
        take(c0 - k);
        take(c1 - 1 + k);
    }
    if (n == 0) return std::nullopt;
    return Rgb{medianOf(h[0], n), medianOf(h[1], n), medianOf(h[2], n)};
}

// The frames of one band of frame columns, along the strip.
void framesOfBand(const StripView& view, int c0, int c1, const Rgb& base, std::vector<Frame>& out) {
    const int along = view.along(), width = c1 - c0;
    std::vector<bool> content(static_cast<std::size_t>(along));
    std::vector<bool> pictured(static_cast<std::size_t>(along));
    for (int a = 0; a < along; ++a) {
        std::int64_t deviation = 0;
        int low = 255, high = 0;
        for (int c = c0; c < c1; ++c) {
            const Rgb p = view.rgb(a, c);
            deviation += std::abs(p[0] - base[0]) + std::abs(p[1] - base[1]) + std::abs(p[2] - base[2]);
            const int l = StripView::luma(p);
            low = std::min(low, l);
            high = std::max(high, l);
        }
        content[static_cast<std::size_t>(a)] = deviation >= static_cast<std::int64_t>(kGapDeviation) * width;
        pictured[static_cast<std::size_t>(a)] = high - low > kFlatLine;
    }
    const double resolution = view.alongResolution();
    const int pitch = pixelsFor(kPitch, resolution);
    for (const Run& r : runsOf(content, 0, pixelsFor(kMinFrameSide, resolution))) {
        // Holder beyond the strip's ends is as flat as the base, only darker.
        const auto lines = std::count(pictured.begin() + r.begin, pictured.begin() + r.end, true);
        if (4 * lines < r.end - r.begin) continue;
        // Frames whose gap did not show: cut by the film's pitch.
        const int length = r.end - r.begin;
        const int parts =
            length > pitch * 8 / 5 ? std::max(1, static_cast<int>(std::lround(double(length) / pitch))) : 1;
        for (int k = 0; k < parts; ++k) {
            const int a0 = r.begin + length * k / parts, a1 = r.begin + length * (k + 1) / parts;
            out.push_back(view.frame(a0, a1, c0, c1));
        }
    }
}

}  // namespace

std::int32_t searchFrames(const CapsImageInfo* info, const void* image, std::int32_t value, Found& found) {
    found = Found{};
    if (!info || !image || info->width == 0 || info->height == 0 || info->resolution_x == 0 || info->resolution_y == 0)
        return kSimCapsBadImage;
    const std::optional<Layout> layout = layoutOf(*info);
    if (!layout) return kSimCapsBadImage;
    const StripView view(*info, static_cast<const std::uint8_t*>(image), *layout);

    std::vector<int> spread(static_cast<std::size_t>(view.across()));
    std::vector<bool> varying(spread.size());
    for (int c = 0; c < view.across(); ++c) {
        spread[static_cast<std::size_t>(c)] = columnSpread(view, c);
        varying[static_cast<std::size_t>(c)] =
            spread[static_cast<std::size_t>(c)] > kSteadyColumn || columnEdges(view, c) >= kFrameColumnEdges;
    }
    const double resolution = view.acrossResolution();
    const std::vector<Run> bands =
        runsOf(varying, pixelsFor(kBridge, resolution), pixelsFor(kMinFrameSide, resolution));
    std::optional<Rgb> firstBase;
    for (const Run& band : bands) {
        const std::optional<Rgb> base =
            baseBeside(view, spread, band.begin, band.end, pixelsFor(kLaneReach, resolution));
        if (!base) continue;
        if (!firstBase) firstBase = base;
        framesOfBand(view, band.begin, band.end, *base, found.frames);
    }
    if (found.frames.size() > kCapsMaxEntries) found.frames.resize(kCapsMaxEntries);
    found.negative = value == kSimCapsNegative   ? true
                     : value == kSimCapsPositive ? false
                                                 : firstBase && StripView::luma(*firstBase) >= kNegativeBase;
    return kSimCapsOK;
}

std::int32_t writeFrames(const Found& found, int version, void* buffer, std::size_t bytes) {
    if (!buffer) return kSimCapsBadBuffer;
    const bool first = version <= 1;
    const std::size_t size = std::min(bytes, first ? kCapsV1Bytes : kCapsV2Bytes);
    const std::size_t offset = first ? kCapsV1EntryOffset : kCapsV2EntryOffset;
    const std::size_t stride = first ? kCapsV1EntryBytes : kCapsV2EntryBytes;
    if (size < 2) return kSimCapsBadBuffer;
    auto* out = static_cast<std::uint8_t*>(buffer);
    auto put = [&](std::size_t at, std::int64_t v) {
        const auto u = static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF));
        std::memcpy(out + at, &u, 2);
    };
    std::uint16_t count = 0;
    for (const Frame& f : found.frames) {
        const std::size_t at = offset + count * stride;
        if (count >= kCapsMaxEntries || at + 20 > size) break;
        put(at, count + 1);  // the cell's number
        put(at + 2, f.x);
        put(at + 4, f.y);
        put(at + 6, f.width);
        put(at + 8, f.height);
        put(at + 10, 0);  // three colour adjustments: none
        put(at + 12, 0);
        put(at + 14, 0);
        put(at + 16, 0);  // the holder: a strip
        put(at + 18, found.negative ? kSimCapsKindNegative : kSimCapsKindPositive);
        ++count;
    }
    put(0, count);
    return kSimCapsOK;
}

}  // namespace sim_caps
