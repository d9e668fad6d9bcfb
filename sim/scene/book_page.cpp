// The book page in linear light with its shading and tone table (see book_page.h).
#include "sim/scene/book_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim::scene {

namespace {

// Linear light of solid ink, on the same 0 to 1 scale as the paper; it is mixed in before the
// gain, so text darkens with the shading too.
constexpr double kInk = 0.05;
// Inches between the noise's lattice points: at 75 dpi a cell is 1.875 pixels wide.
constexpr double kTextureCell = 1.0 / 40;
constexpr double kPaperTint[3] = {1.0, 0.985, 0.95};
// A range holds the positions where a shading takes at least one unit of a gain table, 1/256 of
// the light: less moves no table entry, so no analysis can tell where a smooth shading ends below it.
constexpr double kShareOfRange = 1.0 / 256;

// Hashes the seed and a lattice point to a value in [0, 1): the top 53 bits divided by 2^53, so 1
// itself is not reached. Negative indices wrap through the unsigned cast. The same hash serves the
// paper's fibres and, as a numbered stream, the text layout, so changing a constant here changes
// every page that a seed gives.
double lattice(std::uint32_t seed, std::int64_t i, std::int64_t j) {
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(i) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(j) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// A raised-cosine bump: 1 at the centre, 0 from `w` inches away on; real shading ends somewhere.
double bump(double d, double w) {
    // A width of 0 switches a shading off, and leaving here also keeps the division below from
    // dividing by zero.
    if (w <= 0 || std::abs(d) >= w) return 0;
    // The factor is pi/2, so the angle reaches 90 degrees at d = w; halfway out, cos(45 degrees)
    // squared gives 0.5.
    const double c = std::cos(1.5707963267948966 * d / w);
    return c * c;
}

// One word of text: a box in inches.
struct Word {
    double x0, y0, x1, y1;
};

// Blocks of text lines on both pages.
std::vector<Word> textOf(const BookPageOptions& s) {
    std::vector<Word> words;
    const bool upright = s.way != 3;
    // The pages' extents along the shading axis, and across it.
    const double along = upright ? s.width_in : s.height_in, across = upright ? s.height_in : s.width_in;
    // Text keeps out of the shading, as a book's margins mostly do.
    const double middle = along / 2, clearAcross = 0.6;
    // A slanted book's shading moves by up to half the extent across times the slope.
    const double drift = std::abs(std::tan(s.slant_deg * 3.141592653589793 / 180)) * across / 2;
    // Both pages take the wider gutter half. With the default options this is 1.1 + 0.1 = 1.2
    // inches and the edge's is 0.7, so on a 6 inch spread the text runs from 0.7 to 1.8 and from
    // 4.2 to 5.3.
    const double clearGutter = std::max(s.gutter_left_in, s.gutter_right_in) + 0.1 + drift;
    const double clearEdge = s.edge_width_in + 0.1 + drift;
    // One counter runs through both pages, a draw for each line and each word, so a change to an
    // early line reshuffles all the text after it.
    std::uint32_t k = 0;
    for (int page = 0; page < 2; ++page) {
        const double a0 = page == 0 ? clearEdge : middle + clearGutter;
        const double a1 = page == 0 ? middle - clearGutter : along - clearEdge;
        // Lines run across the columns; for an upright gutter they run along [a0, a1] of x.
        const double x0 = upright ? a0 : clearAcross, x1 = upright ? a1 : across - clearAcross;
        const double y0 = upright ? clearAcross : a0, y1 = upright ? across - clearAcross : a1;
        // Lines are 0.09 high at a pitch of 0.18; a line that would not fit whole before y1 is
        // left out.
        for (double y = y0; y + 0.09 < y1; y += 0.18) {
            // A paragraph break now and then.
            if (lattice(s.seed, 7, ++k) < 0.12) continue;
            for (double x = x0; x < x1;) {
                // Words are 0.12 to 0.52 inches wide. The last one is cut at x1, while x moves on
                // by the uncut width, which ends the loop.
                const double w = 0.12 + 0.4 * lattice(s.seed, 11, ++k);
                words.push_back({x, y, std::min(x + w, x1), y + 0.09});
                x += w + 0.07;
            }
        }
    }
    return words;
}

// The length two intervals share, or 0 where they miss each other; the area sampling multiplies
// one such length per axis.
double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

double paperTexture(std::uint32_t seed, double x, double y) {
    const double u = x / kTextureCell, v = y / kTextureCell;
    // floor rather than a plain cast, so that the fractions stay in [0, 1) for negative positions
    // as well.
    const auto i = static_cast<std::int64_t>(std::floor(u)), j = static_cast<std::int64_t>(std::floor(v));
    double fu = u - static_cast<double>(i), fv = v - static_cast<double>(j);
    // The smoothstep weight has slope 0 at 0 and 1, so neighbouring cells join without a crease.
    // The weights blend the four corner values, which keeps the result within their range.
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    const double a = lattice(seed, i, j), b = lattice(seed, i + 1, j);
    const double c = lattice(seed, i, j + 1), d = lattice(seed, i + 1, j + 1);
    return (a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + d * fu) * fv;
}

// Builds the page in an order that matters: the tone table first, since encode reads it, then the
// gains, since the pixel loop asks gainAt, which reads way, gain and slantGains from the
// half-built page.
BookPage makeBookPage(const BookPageOptions& s) {
    BookPage p;
    p.width = static_cast<int>(std::lround(s.width_in * s.dpi));
    p.height = static_cast<int>(std::lround(s.height_in * s.dpi));
    p.way = s.way;
    // Unlisted option values fall back instead of failing: samples to 3, and below, bits to 8, the
    // table kind to 1 and the entries to 256.
    p.samples = s.samples == 1 ? 1 : 3;
    p.bits = s.bits == 16 ? 16 : 8;
    p.toneKind = s.kind == 2 ? 2 : 1;
    p.toneEntries = s.entries == 65536 ? 65536 : 256;
    const int bytes = p.bits / 8;
    p.lineBytes = static_cast<std::uint32_t>(p.width * p.samples * bytes);

    // The tone table, one per channel.
    const std::uint32_t N = p.toneEntries;
    const double top = p.toneKind == 2 ? 65535 : 255;
    std::vector<std::uint32_t> tone(N);
    // With 256 entries of 8 bits and gamma 2.2, entry 128 becomes (128/255)^(1/2.2) * 255 = 186.4,
    // stored as 186.
    for (std::uint32_t i = 0; i < N; ++i)
        tone[i] = static_cast<std::uint32_t>(std::lround(std::pow(i / double(N - 1), 1 / s.gamma) * top));
    // Makes one step down in the middle. At gamma 1 with 256 entries, entry 127 stays 127 and
    // entry 128 becomes 126. Where entry N/2 - 1 was 0, the pair becomes 1, 0. The upper entry
    // must be set first, as it reads the old lower one.
    if (s.decreasing)
        tone[N / 2] = tone[N / 2 - 1] > 0 ? tone[N / 2 - 1] - 1 : 0,
                 tone[N / 2 - 1] = std::max<std::uint32_t>(tone[N / 2 - 1], 1);
    const int channels = p.samples;
    // toneKind doubles as the number of bytes per entry. The channels' tables are identical and
    // lie one after another.
    p.tone.resize(std::size_t(channels) * N * p.toneKind);
    for (int c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < N; ++i) {
            const std::size_t at = std::size_t(c) * N + i;
            if (p.toneKind == 1)
                p.tone[at] = static_cast<std::uint8_t>(tone[i]);
            else {
                const auto v = static_cast<std::uint16_t>(tone[i]);
                // Two-byte entries are copied in the machine's own byte order, with no need for
                // the byte buffer to be aligned.
                std::memcpy(&p.tone[2 * at], &v, 2);
            }
        }
    // Light above 1, which an over-bright band can give, is clamped before it becomes an index.
    // Where table and sample differ in depth, a 16-bit entry gives its high byte, and an 8-bit
    // entry is multiplied by 257, so 255 becomes 65535.
    auto encode = [&](double linear) -> std::uint32_t {
        const auto i = static_cast<std::uint32_t>(std::lround(std::clamp(linear, 0.0, 1.0) * (N - 1)));
        const std::uint32_t v = tone[i];
        if (p.bits == 8) return p.toneKind == 1 ? v : v >> 8;
        return p.toneKind == 1 ? v * 257 : v;
    };

    // The gain profile along the shading axis, as a function of the position u in inches.
    const bool upright = s.way != 3;
    const int n = upright ? p.width : p.height;
    const double along = upright ? s.width_in : s.height_in, centre = along / 2;
    struct Parts {
        double gutter, left, right, light;
    };
    // Keeps the shadings apart instead of returning one gain, because the ranges further down are
    // found for each shading by itself.
    auto parts = [&](double u) {
        const double d = u - centre;
        Parts r{};
        if (s.way == 1) return r;
        // The halves may differ in width yet meet without a step, since a bump of any positive
        // width is 1 at the centre.
        r.gutter = s.gutter_depth * bump(d, d < 0 ? s.gutter_left_in : s.gutter_right_in);
        r.left = s.edge_depth * bump(u, s.edge_width_in);
        r.right = s.edge_depth * bump(along - u, s.edge_width_in);
        if (s.way == 3 && s.light_gain > 0)
            r.light = s.light_gain * bump(u - (centre + s.gutter_right_in + s.light_width_in), s.light_width_in);
        return r;
    };
    auto gainOf = [](const Parts& q) { return (1 - q.gutter) * (1 - q.left) * (1 - q.right) * (1 + q.light); };
    p.gain.assign(std::size_t(n), 1.0);
    const auto count = static_cast<std::size_t>(n);
    std::vector<double> gutter(count), left(count), right(count), light(count);
    for (int i = 0; i < n && s.way != 1; ++i) {
        // Positions are taken at pixel centres, hence the half pixel.
        const Parts q = parts((i + 0.5) / s.dpi);
        const std::size_t k = std::size_t(i);
        gutter[k] = q.gutter, left[k] = q.left, right[k] = q.right, light[k] = q.light;
        p.gain[k] = gainOf(q);
    }
    // A slanted book: the shift at every position across the shading axis, around its middle.
    const int acrossCount = upright ? p.height : p.width;
    const double slope = std::tan(s.slant_deg * 3.141592653589793 / 180);
    p.shift.assign(std::size_t(acrossCount), 0.0);
    // The shift is 0 in the middle and opposite at the two ends: with 600 lines and 2 degrees,
    // about -10.5 pixels on the first line and +10.5 on the last.
    if (s.way != 1 && slope != 0)
        for (int j = 0; j < acrossCount; ++j) p.shift[std::size_t(j)] = (j + 0.5 - acrossCount / 2.0) * slope;
    p.slantGains.clear();
    if (s.way != 1 && slope != 0) {
        p.slantGains.resize(std::size_t(p.width) * std::size_t(p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int i = upright ? x : y, j = upright ? y : x;
                // The shift is subtracted because a profile moved by +10 shows at pixel i what the
                // straight one has at i - 10.
                p.slantGains[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] =
                    gainOf(parts((i + 0.5 - p.shift[std::size_t(j)]) / s.dpi));
            }
    }
    if (s.way != 1) {
        // The ranges come from the unshifted profile. An end is overwritten by each later hit,
        // while a start is kept from the first one; a shading that stays below the threshold
        // leaves its -1.
        for (int i = 0; i < n; ++i) {
            const std::size_t k = std::size_t(i);
            if (left[k] >= kShareOfRange) p.leftEdgeEnd = i;
            if (right[k] >= kShareOfRange && p.rightEdgeStart < 0) p.rightEdgeStart = i;
            if (gutter[k] >= kShareOfRange) {
                if (p.gutterStart < 0) p.gutterStart = i;
                p.gutterEnd = i;
            }
            if (light[k] >= kShareOfRange) {
                if (p.lightStart < 0) p.lightStart = i;
                p.lightEnd = i;
            }
        }
        p.gutterCentre = static_cast<int>(centre * s.dpi);
    }

    // Paper and text, area-sampled per pixel; text coverage per line from the words it crosses.
    const std::vector<Word> words = s.text ? textOf(s) : std::vector<Word>{};
    p.pixels.resize(std::size_t(p.lineBytes) * std::size_t(p.height));
    p.reference.resize(p.pixels.size());
    std::vector<double> cover(std::size_t(p.width));
    for (int y = 0; y < p.height; ++y) {
        const double py0 = y / s.dpi, py1 = (y + 1) / s.dpi;
        std::fill(cover.begin(), cover.end(), 0.0);
        for (const Word& w : words) {
            // The share of this pixel row's height that the word covers, 0 to 1; times the share
            // of a column's width it gives the covered area.
            const double fy = overlap(py0, py1, w.y0, w.y1) * s.dpi;
            if (fy <= 0) continue;
            const int xa = std::max(0, static_cast<int>(std::floor(w.x0 * s.dpi)));
            const int xb = std::min(p.width - 1, static_cast<int>(std::floor(w.x1 * s.dpi)));
            for (int x = xa; x <= xb; ++x)
                cover[std::size_t(x)] += fy * overlap(x / s.dpi, (x + 1) / s.dpi, w.x0, w.x1) * s.dpi;
        }
        for (int x = 0; x < p.width; ++x) {
            // Words add up their coverage, and the cap keeps the weights of paper and ink within 0
            // to 1.
            const double c = std::min(1.0, cover[std::size_t(x)]);
            // Sampled by inches rather than pixels, so the fibres keep their size on the page at
            // another resolution.
            const double fibre = 1 - s.texture * paperTexture(s.seed, (x + 0.5) / s.dpi, (y + 0.5) / s.dpi);
            const double g = p.gainAt(x, y);
            double rgb[3];
            for (int k = 0; k < 3; ++k) rgb[k] = (s.paper * kPaperTint[k] * fibre) * (1 - c) + kInk * c;
            const double values[3] = {rgb[0], rgb[1], rgb[2]};
            for (int k = 0; k < p.samples; ++k) {
                const double v = p.samples == 1 ? 0.299 * values[0] + 0.587 * values[1] + 0.114 * values[2] : values[k];
                const std::size_t at = std::size_t(y) * p.lineBytes + (std::size_t(x) * p.samples + k) * bytes;
                // Both samples start from the same light, so page and reference differ by the gain
                // alone; with way 1 they are equal.
                const std::uint32_t shaded = encode(v * g), plain = encode(v);
                if (bytes == 1) {
                    p.pixels[at] = static_cast<std::uint8_t>(shaded);
                    p.reference[at] = static_cast<std::uint8_t>(plain);
                } else {
                    const auto a = static_cast<std::uint16_t>(shaded), b = static_cast<std::uint16_t>(plain);
                    std::memcpy(&p.pixels[at], &a, 2);
                    std::memcpy(&p.reference[at], &b, 2);
                }
            }
        }
    }
    p.gamma = s.gamma;
    return p;
}

double BookPage::gainAt(int x, int y) const {
    // An empty slantGains marks a straight book, whose gain depends on one coordinate only.
    // Neither branch checks its range: x and y must lie on the page.
    if (!slantGains.empty()) return slantGains[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    return gain[std::size_t(way == 3 ? y : x)];
}

// The options are taken by value, so the caller's own keep their slant.
BookPage makeSlantedBookPage(BookPageOptions o, double degrees) {
    o.slant_deg = degrees;
    return makeBookPage(o);
}

// Inverts the tone curve by formula, not by searching the table, so the table's rounding remains:
// with 8 bits and gamma 2.2, sample 186 gives 0.4995, where entry 128 stood for 0.502.
double BookPage::linearOf(std::uint32_t sample) const {
    const double top = bits == 8 ? 255.0 : 65535.0;
    return std::pow(sample / top, gamma);
}

}  // namespace sim::scene
