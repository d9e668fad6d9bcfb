// The gamma plug-in's hot paths: applying the 16-bit table to a letter page at 600 dpi, the block
// reduction of such a page to its 75-dpi preview, the analyser's histogram pass, and one adaptive
// gamma call on a 300-dpi letter crop (the reduction, the analysis and the tables).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "filters/tone_colour/racs/racs_work.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"

namespace {

// Each benchmark isolates one stage of the gamma plug-in: applying the table, reducing a page to
// its preview, building the histogram, or adaptive analysis. The first three use pseudo-random
// pixels from page; the adaptive ones share a rendered text page and a container file, loaded once
// by textCrop. BM_RacsAdaptive prepares the preview before the clock starts, while
// BM_RacsAdaptiveCalc goes through init, calc and free on the full crop in each round.
constexpr int kWidth = 5100, kHeight = 6600;  // 8.5 x 11 inches at 600 dpi

std::vector<std::uint16_t> page(int w, int h) {
    std::vector<std::uint16_t> p(std::size_t(w) * h * 3);
    std::uint32_t x = 12345;
    for (auto& v : p) {
        // A linear congruential generator that relies on 32-bit wrap-around. The upper half is
        // taken because the low bits of such a generator repeat after short periods; the fixed
        // start value makes every run use the same page.
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::uint16_t>(x >> 16);
    }
    return p;
}

RACSImageInfo info(int w, int h, int dpi) {
    // The fields are filled by position. A line is w * 6 bytes, 30600 for 5100 pixels, and the
    // four corners are inclusive, ending at w - 1 and h - 1.
    return {68, w, h, w * 6, dpi, dpi, 3, 16, 0, 0, w - 1, 0, 0, h - 1, w - 1, h - 1, 1, kRACSSourceReflective, 0};
}

void BM_RacsApply(benchmark::State& state) {
    const std::vector<std::uint16_t> src = page(kWidth, kHeight);
    std::vector<std::uint16_t> dst(src.size());
    std::vector<std::uint8_t> block(64, 0);
    block[12] = 64;
    RACSWork* w = nullptr;
    // Carries a pointer to block, which therefore stays alive until after RACSFree.
    const RACSInitParam p{1, 0, block.data()};
    if (RACSInit(&w, &p) != 0) state.SkipWithError("init");
    RACSImageInfo s = info(kWidth, kHeight, 600), d = s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RACSExec(&w, &s, src.data(), &d, dst.data()));
        // Makes the compiler treat the output as read, so the writes to dst cannot be dropped.
        benchmark::ClobberMemory();
    }
    RACSFree(&w);
    // Source bytes only: 5100 x 6600 x 6 = 201,960,000 per iteration.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.size() * 2));
}
BENCHMARK(BM_RacsApply)->Unit(benchmark::kMillisecond);

void BM_RacsPreview_600dpi(benchmark::State& state) {
    const std::vector<std::uint16_t> src = page(kWidth, kHeight);
    const racs::PreviewGeometry g = racs::previewGeometry(600, 600, kWidth, kHeight);
    std::vector<std::uint8_t> preview(std::size_t(g.width) * g.height * 6);
    // Called for its side effect: a table built on first use is then ready before the timing
    // begins.
    racs::GammaLUT_16to16_22();
    for (auto _ : state) {
        racs::reducePreview(reinterpret_cast<const std::uint8_t*>(src.data()), kWidth * 6, 0, 0, 3, 16, g,
                            preview.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.size() * 2));
}
BENCHMARK(BM_RacsPreview_600dpi)->Unit(benchmark::kMillisecond);

void BM_StadHist(benchmark::State& state) {
    // A letter page's 75-dpi preview, RGB 16 bits low byte first.
    const int w = 637, h = 825;
    // An eighth of the 600-dpi page in each direction: 5100 / 8 = 637.5, cut to 637, and 6600 / 8
    // = 825.
    const std::vector<std::uint16_t> src = page(w, h);
    tagSTAD_IMAGE_INFO im{0x1080,
                          3,
                          16,
                          1,
                          1,
                          std::uint32_t(w),
                          std::uint32_t(w * 6),
                          std::uint32_t(h),
                          75,
                          75,
                          0,
                          0,
                          std::uint32_t(w),
                          std::uint32_t(h),
                          16,
                          16};
    racs::StadContext ctx;
    // The work buffers are allocated once and reused by each pass, so the timing holds the
    // histogram alone.
    ctx.buffers = std::make_unique<racs::STADBuffers>();
    if (!ctx.buffers->allocate()) state.SkipWithError("buffers");
    for (auto _ : state) {
        racs::MakeSTADHistogram(ctx, im, reinterpret_cast<const std::uint8_t*>(src.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_StadHist)->Unit(benchmark::kMillisecond);

// The simulator's text page, 8.5 x 11 inches at 300 dpi in 16-bit RGB, and sim-ccd2's container.
struct TextCrop {
    racs_testing::Bytes container;
    racs_testing::Page page;
    // Both adaptive benchmarks ask this first and stop with an error when the container is too
    // short or the page is empty.
    bool ok() const { return container.size() > 100 && !page.pixels.empty(); }
};
const TextCrop& textCrop() {
    static const TextCrop crop{racs_testing::readFile(std::string(QL_MODELS_BUILD_DIR) + "/sim-ccd2/sim-ccd2.ipp"),
                               racs_testing::scenePage("text", 8.5, 11, 300, racs_testing::Form::Bits16L)};
    return crop;
}

// The adaptive gamma of one crop: AdaptiveGammaGenerate on the crop's 75-dpi preview (the
// analysis, the base tables and the text curve), what the user waits for once per crop.
void BM_RacsAdaptive(benchmark::State& state) {
    const TextCrop& crop = textCrop();
    if (!crop.ok()) {
        state.SkipWithError("container or page");
        return;
    }
    const racs::PreviewGeometry g = racs::previewGeometry(300, 300, crop.page.width, crop.page.height);
    std::vector<std::uint8_t> preview(std::size_t(g.width) * g.height * 6);
    // Done once here, outside the loop, so this benchmark times the analysis without the
    // reduction.
    racs::reducePreview(crop.page.pixels.data(), crop.page.bytesPerLine, 0, 0, 3, 16, g, preview.data());
    tagSTAD_IMAGE_INFO im{};
    // Filled from the same geometry g as the preview buffer, so the description and the pixels
    // agree.
    racs::analyserImage(kRACSSourceReflective, 3, 16, g, im);
    // One table of 65536 entries for each of the three channels.
    std::vector<std::uint16_t> tables(3 * 65536);
    const STADGammaRequest request{};
    const STADOutputGamma output{0x100, {}, 1.0};
    const std::uint8_t mode = 0;
    for (auto _ : state) {
        // Cleared each round, so the check below cannot pass on a type left by the round before.
        STADGammaResult result{};
        // Success alone is not enough: the top four bits of the type must be 1, so 0x1002 would
        // pass and 0x2002 would not. Otherwise a page that took another path would be timed as the
        // text case.
        if (AdaptiveGammaGenerate(&mode, "", &im, preview.data(), &request, &output, &result, tables.data(),
                                  std::uint32_t(crop.container.size()), crop.container.data()) != 0 ||
            (result.type & 0xF000) != 0x1000)
            state.SkipWithError("the text page was not stretched");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RacsAdaptive)->Unit(benchmark::kMillisecond);

// The whole mode-0x80000001 call on the 300-dpi crop: the reduction to the preview first.
void BM_RacsAdaptiveCalc(benchmark::State& state) {
    const TextCrop& crop = textCrop();
    if (!crop.ok()) {
        state.SkipWithError("container or page");
        return;
    }
    const racs_testing::Page& p = crop.page;
    // Written out rather than taken from info, because the line length comes from the page itself.
    RACSImageInfo s{68,
                    p.width,
                    p.height,
                    std::int32_t(p.bytesPerLine),
                    300,
                    300,
                    3,
                    16,
                    0,
                    0,
                    p.width - 1,
                    0,
                    0,
                    p.height - 1,
                    p.width - 1,
                    p.height - 1,
                    1,
                    kRACSSourceReflective,
                    0};
    for (auto _ : state) {
        // A fresh handle per round puts set-up and release into the measured time, as a caller
        // would meet them.
        RACSWork* w = nullptr;
        const RACSInitParam init{kRACSModeAdaptiveGamma, 0, crop.container.data()};
        RACSImageInfo d = s;
        // The order of the conditions matters: tableCode is read only once both calls have
        // succeeded, since w starts as null and is filled by RACSInit.
        if (RACSInit(&w, &init) != 0 || RACSCalc(&w, &s, p.pixels.data(), &d, nullptr) != 0 ||
            w->tableCode != kRACSTableText)
            state.SkipWithError("the text page was not stretched");
        // Runs on each round, as every round makes its own handle.
        RACSFree(&w);
    }
}
BENCHMARK(BM_RacsAdaptiveCalc)->Unit(benchmark::kMillisecond);

}  // namespace
