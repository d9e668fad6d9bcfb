// The book-shadow plug-in's hot paths: the reduction of the analysed page (box sums, memory-bound;
// bytes are the input page's), the generation-1 analysis of a generated book page, the layout
// choice over a full pool of slopes, the band correction and the tone-table inverse.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "filters/book_shadow/ruze_generation1.h"
#include "filters/book_shadow/testing/ruze_testing.h"
#include "sim/scene/book_page.h"

namespace {

// A letter page at `dpi` reduced to 75 dpi.
void reduce(benchmark::State& state, std::uint32_t dpi, std::uint16_t depth) {
    // Whole numbers only: 17 * dpi / 2 is 8.5 inches, so 300 dpi gives 2550 x 3300 pixels and 600
    // dpi gives 5100 x 6600. A sample takes one byte at depth 8 and two at depth 16.
    const std::uint32_t w = 17 * dpi / 2, h = 11 * dpi, bytes = depth / 8;
    const tagRUZE_IMAGE_INFO info{w, w * 3 * bytes, h, dpi, dpi, 0, 0, 3, depth};
    std::vector<std::uint8_t> page(std::size_t{info.lineBytes} * h);
    // 13 is odd, so the low byte runs through all 256 values before it repeats and the sums never
    // work on a flat page.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 13);
    ruze::ReducedImage out;
    for (auto _ : state) {
        ruze::ReduceImage(page.data(), info, 75, out);
        benchmark::DoNotOptimize(out.pixels.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}

}  // namespace

// The arguments are dpi and depth. Going to 75 dpi, a reduced pixel covers 4 x 4 source pixels
// here and 8 x 8 in the 600 dpi case below.
BENCHMARK_CAPTURE(reduce, 300to75_rgb8, 300, 8)->Name("BM_RuZE_Reduce/300to75_rgb8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reduce, 600to75_rgb16, 600, 16)->Name("BM_RuZE_Reduce/600to75_rgb16")->Unit(benchmark::kMillisecond);

namespace {

// Padded with spaces to 16 characters. The same key goes into the container and into
// RuZE_Initialize, so change it only here.
constexpr char kKey[] = "SIM-CCD4        ";

// Parameter source 1 with its stepLimits replaced. slantedBand adds its own settings to this
// dictionary before building a container from it.
cf::Dictionary fullStrength() {
    cf::Dictionary d = ruze_testing::parameterSource(1);
    d.set("stepLimits",
          ruze_testing::numbers({40, 60, 8, 200, 30, 100, 100, 100, 2, 50, 50, 1, 3, 60, 60, 2, 4, 70, 70, 3}));
    return d;
}

// Owns one plug-in handle from RuZE_Initialize to RuZE_Terminate. Despite the name, nothing is
// analysed yet: the caller runs the analysis on the handle.
struct Analysed {
    // A member rather than a temporary, so the container's bytes last as long as the handle opened
    // on them. Its initializer runs before the constructor body that passes it on.
    std::vector<std::uint8_t> container =
        ruze_testing::containerWith(kKey, ruze_testing::parameterBlock(fullStrength()));
    std::uint8_t area16[16] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;
    Analysed() {
        RuZE_Initialize(container.data(), static_cast<std::uint32_t>(container.size()), kKey, area16, &area, &handle);
    }
    ~Analysed() { RuZE_Terminate(area16, handle); }
    // A copy would hold the same handle, and the two destructors would terminate it twice.
    Analysed(const Analysed&) = delete;
    Analysed& operator=(const Analysed&) = delete;
};

// The tone table follows the sample depth: kind 2 with 65536 entries for 16 bits, kind 1 with 256
// entries otherwise.
sim::scene::BookPage letter(int way, double dpi, int bits) {
    sim::scene::BookPageOptions s;
    s.way = way, s.dpi = dpi, s.bits = bits, s.gamma = 1.8;
    s.width_in = 8.5, s.height_in = 11;
    s.kind = bits == 16 ? 2 : 1;
    s.entries = bits == 16 ? 65536 : 256;
    return sim::scene::makeBookPage(s);
}

// The caller passes the dpi the page was made with, as it is not read from the page; a fraction
// would be cut off.
tagRUZE_IMAGE_INFO infoOf(const sim::scene::BookPage& p, double dpi) {
    const auto r = static_cast<std::uint32_t>(dpi);
    return {std::uint32_t(p.width),   p.lineBytes,          std::uint32_t(p.height), r, r, 0, 0,
            std::uint16_t(p.samples), std::uint16_t(p.bits)};
}

void analyse(benchmark::State& state, double dpi) {
    const sim::scene::BookPage page = letter(2, dpi, 8);
    const tagRUZE_IMAGE_INFO info = infoOf(page, dpi);
    const tagRUZE_GAMMA_INFO g{1, 256, 3};
    for (auto _ : state) {
        // A new handle for each iteration, so no analysis starts from the last one's results.
        // Setting it up and terminating it therefore count in the measured time.
        Analysed h;
        auto* c = static_cast<tagRUZE_INFODATA*>(h.handle);
        // Written by hand because this benchmark calls RuZE_Analyze_07 directly; band and
        // slantedBand go through RuZE_Analyze instead.
        c->parameter.resolution = static_cast<std::uint32_t>(dpi);
        const tagRUZE_OPERATIONS2 whole{0, 0, info.width, info.height};
        benchmark::DoNotOptimize(
            ruze::RuZE_Analyze_07(page.pixels.data(), &info, page.tone.data(), &g, 1, &h.area, c, whole));
    }
}

void chooseLayout(benchmark::State& state) {
    tagRUZE_PARAMETER p{};
    p.markThreshold = 1.01, p.mergeGrowth = 2.0, p.mergeRatio = 0.5, p.histogramStep = 0.25;
    p.gutterMaxWidth = 1000, p.gutterMaxGap = 1000;
    // 32 alternating falling and rising runs.
    ruze::tagSIDE s;
    // The loops below add 32 runs of three entries, 96 in all. Run 0 is 10, 10, -100 in
    // toPrevious, run 1 is 11, 11, -100 in toNext, and so on to run 31 with 41, 41, -100.
    s.axis = 1;
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 3; ++k) {
            ruze::RuZEGainEntry e;
            const auto v = static_cast<std::int16_t>(k == 2 ? -100 : 10 + i);
            if (i % 2 == 0)
                e.toPrevious = v;
            else
                e.toNext = v;
            s.entries.push_back(e);
        }
    // Marked once, before the loop, so that only the choice among the marked runs is timed.
    ruze::MarkShadowRuns(s, p);
    ruze::RuZEShadowLayout layout;
    for (auto _ : state) {
        ruze::ChooseShadowLayout(s, layout, p);
        benchmark::DoNotOptimize(layout.members);
    }
}

void band(benchmark::State& state, int way, int bits, int lines) {
    // The analysis sees a 75 dpi page while the bands are corrected at 600 dpi, eight times finer
    // each way.
    const sim::scene::BookPage small = letter(way, 75, bits);
    // A 600-dpi band of `lines` lines across the gutter of a letter page.
    const std::uint32_t w = 5100, bytes = std::uint32_t(bits / 8);
    Analysed h;
    const tagRUZE_IMAGE_INFO analysedInfo = infoOf(small, 75);
    const tagRUZE_GAMMA_INFO g{std::uint32_t(small.toneKind), small.toneEntries, 3};
    // Analysed once outside the timing; every correction below uses the results kept with this
    // handle.
    RuZE_Analyze(small.pixels.data(), &analysedInfo, small.tone.data(), &g, 1, h.area16, &h.area, h.handle);
    const tagRUZE_IMAGE_INFO whole{w, w * 3 * bytes, 6600, 600, 600, 0, 0, 3, std::uint16_t(bits)};
    std::vector<std::uint8_t> pixels(std::size_t{whole.lineBytes} * std::size_t(lines), 0x90);
    std::uint32_t y = 3000;
    for (auto _ : state) {
        // A band is described by the whole page's record with only its height and first line
        // changed. The whole page goes in beside it as the first argument.
        tagRUZE_IMAGE_INFO b = whole;
        b.height = std::uint32_t(lines);
        b.firstLine = y;
        y = y + std::uint32_t(lines) < 6600 ? y + std::uint32_t(lines) : 0;
        // Source and destination are the same buffer, so each iteration corrects what the previous
        // one left there, and only the first sees the 0x90 fill.
        benchmark::DoNotOptimize(
            RuZE_Correction(&whole, pixels.data(), pixels.data(), &b, small.tone.data(), &g, h.area16, h.handle));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels.size()));
}

// A slanted book's bands at 600 dpi in order, the page started again after its last band. Gains
// are doubles per pixel; gain lines are rebuilt only where a band enters a new analysis line.
void slantedBand(benchmark::State& state, int way, int lines) {
    cf::Dictionary src = fullStrength();
    src.set("slantedBook", 1);
    src.set("firstStripPosition", "10/100");
    src.set("secondStripPosition", "70/100");
    src.set("stripMargin", "25/100");
    // Both slant ranges are narrow, from 100/100 to 101/100, that is 1.00 to 1.01.
    for (const char* n : {"gutterSlantLow", "edgeSlantLow"}) src.set(n, "100/100");
    for (const char* n : {"gutterSlantHigh", "edgeSlantHigh"}) src.set(n, "101/100");
    Analysed h;
    // The constructor has already opened a handle on the plain parameters. It must be terminated
    // before its container is replaced and h.handle is overwritten; the destructor then terminates
    // the new one.
    RuZE_Terminate(h.area16, h.handle);
    h.container = ruze_testing::containerWith(kKey, ruze_testing::parameterBlock(src));
    RuZE_Initialize(h.container.data(), static_cast<std::uint32_t>(h.container.size()), kKey, h.area16, &h.area,
                    &h.handle);
    sim::scene::BookPageOptions o;
    o.way = way, o.dpi = 75, o.gamma = 1.8, o.width_in = 8.5, o.height_in = 11;
    const sim::scene::BookPage small = sim::scene::makeSlantedBookPage(o, 5);
    const tagRUZE_IMAGE_INFO analysedInfo = infoOf(small, 75);
    const tagRUZE_GAMMA_INFO g{std::uint32_t(small.toneKind), small.toneEntries, 3};
    RuZE_Analyze(small.pixels.data(), &analysedInfo, small.tone.data(), &g, 1, h.area16, &h.area, h.handle);
    // The rest only makes sense if the analysis found a slant. After this error the loop runs no
    // iterations, though the code below is still reached.
    if (!static_cast<tagRUZE_INFODATA*>(h.handle)->data.diagonal) state.SkipWithError("no slant found");
    const std::uint32_t w = 5100, height = 6400;
    const tagRUZE_IMAGE_INFO whole{w, w * 3, height, 600, 600, 0, 0, 3, 8};
    std::vector<std::uint8_t> pixels(std::size_t{whole.lineBytes} * std::size_t(lines), 0x90);
    std::uint32_t y = 0;
    for (auto _ : state) {
        tagRUZE_IMAGE_INFO b = whole;
        b.height = std::uint32_t(lines);
        b.firstLine = y;
        y = y + std::uint32_t(lines) < height ? y + std::uint32_t(lines) : 0;
        benchmark::DoNotOptimize(
            RuZE_Correction(&whole, pixels.data(), pixels.data(), &b, small.tone.data(), &g, h.area16, h.handle));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels.size()));
}

void invertGamma(benchmark::State& state) {
    std::vector<std::uint16_t> tone(3 * 65536);
    // Three identity ramps end to end: entry 65535 holds 65535 and entry 65536, the first of the
    // second channel, holds 0 again.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint16_t>(i % 65536);
    ruze::InverseTone inv;
    for (auto _ : state) {
        ruze::InvertGammaTable(tone.data(), tagRUZE_GAMMA_INFO{2, 65536, 3}, inv);
        benchmark::DoNotOptimize(inv.values.data());
    }
}

}  // namespace

// The 200 dpi page below has about seven times the pixels of this one, which shows how the
// analysis grows with page size.
BENCHMARK_CAPTURE(analyse, 75dpi_letter, 75)->Name("BM_RuZE_Analyze07/75dpi_letter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(analyse, 200dpi_letter, 200)->Name("BM_RuZE_Analyze07/200dpi_letter")->Unit(benchmark::kMillisecond);
BENCHMARK(chooseLayout)->Name("BM_ChooseLayout/32slopes")->Unit(benchmark::kMillisecond);
// The captured arguments are way, bits and lines. At 8 bits a call handles 979200 bytes for 64
// lines but 15300 for one, so comparing the two rates shows the fixed cost of a call.
BENCHMARK_CAPTURE(band, way2_rgb8_64, 2, 8, 64)->Name("BM_RuZE_Band/way2/rgb8/600dpi/64lines");
BENCHMARK_CAPTURE(band, way2_rgb8_1, 2, 8, 1)->Name("BM_RuZE_Band/way2/rgb8/600dpi/1line");
BENCHMARK_CAPTURE(band, way2_rgb16_64, 2, 16, 64)->Name("BM_RuZE_Band/way2/rgb16/600dpi/64lines");
BENCHMARK_CAPTURE(band, way2_rgb16_1, 2, 16, 1)->Name("BM_RuZE_Band/way2/rgb16/600dpi/1line");
BENCHMARK_CAPTURE(band, way3_rgb8_64, 3, 8, 64)->Name("BM_RuZE_Band/way3/rgb8/600dpi/64lines");
BENCHMARK_CAPTURE(band, way3_rgb8_1, 3, 8, 1)->Name("BM_RuZE_Band/way3/rgb8/600dpi/1line");
BENCHMARK_CAPTURE(band, way3_rgb16_64, 3, 16, 64)->Name("BM_RuZE_Band/way3/rgb16/600dpi/64lines");
BENCHMARK_CAPTURE(band, way3_rgb16_1, 3, 16, 1)->Name("BM_RuZE_Band/way3/rgb16/600dpi/1line");
// The arguments are way and lines only, as slantedBand describes its bands as 8-bit.
BENCHMARK_CAPTURE(slantedBand, way2_64, 2, 64)->Name("BM_RuZE_Slanted/way2/rgb8/600dpi/64lines");
BENCHMARK_CAPTURE(slantedBand, way2_1, 2, 1)->Name("BM_RuZE_Slanted/way2/rgb8/600dpi/1line");
BENCHMARK_CAPTURE(slantedBand, way3_64, 3, 64)->Name("BM_RuZE_Slanted/way3/rgb8/600dpi/64lines");
BENCHMARK_CAPTURE(slantedBand, way3_1, 3, 1)->Name("BM_RuZE_Slanted/way3/rgb8/600dpi/1line");
BENCHMARK(invertGamma)->Name("BM_InvertGamma/65536x3")->Unit(benchmark::kMillisecond);
