// The adaptive tone filter's hottest stages on whole pages: the two reductions of a 600 dpi colour
// letter page to 150 dpi (bytes of source per second), the directivity kernel on the reduced page
// and the bilinear expansion of a sense map back to page size (pixels per second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filters/tone_colour/tdg/tdg_edge_correct.h"
#include "filters/tone_colour/tdg/tdg_edge_sense.h"
#include "filters/tone_colour/tdg/tdg_resample.h"
#include "filters/tone_colour/tdg/tdg_run.h"
#include "filters/tone_colour/tdg/tdg_tone.h"
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"
#include "sim/scene/scene.h"

namespace {

_TDGIMAGEINFO infoOf(int w, int h) {
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.width = w;
    info.height = h;
    info.bytesPerLine = w * 3;
    info.samplesPerPixel = 3;
    info.bitsPerSample = 8;
    info.resolution = info.vResolution = 150;
    info.monitorGamma = 1.8;
    return info;
}

// A text page of the simulator at `dpi`, rendered once per process.
const std::vector<std::uint8_t>& page(int dpi) {
    static std::vector<std::uint8_t> pages[2];
    std::vector<std::uint8_t>& p = pages[dpi == 600 ? 1 : 0];
    if (p.empty()) {
        auto scene = sim::scene::makeScene("text-page", 8.5, 11.0);
        const sim::scene::Window w{0, 0, int(8.5 * dpi), 11 * dpi, double(dpi), double(dpi)};
        p.resize(std::size_t(w.width_px) * w.height_px * 3);
        sim::scene::renderRows(*scene, w, 0, w.height_px, sim::scene::Planes::Rgb, p.data(),
                               std::size_t(w.width_px) * 3);
    }
    return p;
}

template <std::int32_t (*Reduce)(const std::uint8_t*, const _TDGIMAGEINFO*, std::uint8_t*, const _TDGIMAGEINFO*,
                                 std::uint16_t)>
void reduce(benchmark::State& state) {
    const auto& src = page(600);
    const _TDGIMAGEINFO si = infoOf(5100, 6600), di = infoOf(1275, 1650);
    std::vector<std::uint8_t> dst(std::size_t(di.bytesPerLine) * di.height);
    for (auto _ : state) {
        Reduce(src.data(), &si, dst.data(), &di, 4);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}

void BM_DegammaMean_600dpi(benchmark::State& state) { reduce<makeBilinearImageDegamma>(state); }
void BM_DegammaMin_600dpi(benchmark::State& state) { reduce<makeMinimumImageDegamma>(state); }
BENCHMARK(BM_DegammaMean_600dpi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DegammaMin_600dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Directivity_150dpi_letter(benchmark::State& state) {
    const auto& src = page(150);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        if (tdg::g_SSEflag)
            makeDirectivityData_SSE(src.data(), dst.data(), 1275, 1650, 1275 * 3);
        else
            makeDirectivityData(src.data(), dst.data(), 1275, 1650, 1275 * 3);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 1275 * 1650);
}
BENCHMARK(BM_Directivity_150dpi_letter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Setup([](const benchmark::State&) {
        // Thresholds as the models' sets have them, so the kernel runs.
        tdg::g.g_TDG_SE_dirTextThLE = 16;
        tdg::g.g_TDG_SE_dirTextThHE = 64;
        tdg::g.g_TDG_SE_dirBetaThLE = 8;
        tdg::g.g_TDG_SE_dirBetaThHE = 48;
    });

void BM_ExtendBilinear(benchmark::State& state) {
    // A 150-dpi sense map expanded by 4 to a 600-dpi letter page.
    const _TDGIMAGEINFO si = infoOf(1275, 1650), di = infoOf(5100, 6600);
    std::vector<std::uint8_t> src(std::size_t(si.bytesPerLine) * si.height),
        dst(std::size_t(di.bytesPerLine) * di.height);
    std::mt19937 rng(3);
    for (auto& v : src) v = static_cast<std::uint8_t>(rng());
    for (auto _ : state) {
        makeBilinearImageExtend(src.data(), &si, dst.data(), &di, 4);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 5100 * 6600);
}
BENCHMARK(BM_ExtendBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sim-ccd2 parameter block, and its colour set for `dpi` in the variables.
const std::vector<std::uint8_t>& block() {
    static const std::vector<std::uint8_t> b =
        tdg_source::buildFile(std::string(QL_MODELS_DIR) + "/sim-ccd2/sim-ccd2.tdg.plist", nullptr)
            .value_or(std::vector<std::uint8_t>{});
    return b;
}
void useSet(int dpi) {
    TDGParamLoadSized(block().data(), block().size());
    _TDGWORK work{kTDGWorkMagic, nullptr, nullptr};
    const _TDGIMAGEINFO info = infoOf(10, 10);
    _TDGIMAGEINFO at = info;
    at.resolution = at.vResolution = dpi;
    TDGParamSet(&work, &at);
    TDGParamFree();
}

// The per-pixel tone and colour rewrite on one thread: a 600-dpi text page's rows.
void BM_TdgToneYcc(benchmark::State& state) {
    useSet(300);
    const auto& src = page(600);
    const _TDGIMAGEINFO info = infoOf(5100, 6600);
    std::vector<std::uint8_t> dst(src.size()), sense(src.size(), 200);
    std::uint8_t chara[256], photo[256];
    for (int i = 0; i < 256; ++i) chara[i] = photo[i] = static_cast<std::uint8_t>(i);
    std::int32_t gain[128];
    makeSaturationGainTable(gain);
    for (auto _ : state) {
        correctYCCbyAdaptiveToneCurve(src.data(), dst.data(), sense.data(), &info, &info, chara, photo, gain, 0, 6600);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 5100 * 6600);
}
BENCHMARK(BM_TdgToneYcc)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 3 x 3 pass of the edge correction over a 300-dpi letter page (the filtered branch everywhere).
void BM_TdgEdgePass(benchmark::State& state) {
    useSet(300);
    const int W = 2550 + 8, H = 3300 + 8, bpl = W * 3;
    std::vector<std::uint8_t> src(std::size_t(bpl) * (H + 1)), dst(src.size()), sense(src.size(), 255);
    std::mt19937 rng(5);
    for (auto& v : src) v = static_cast<std::uint8_t>(rng());
    const TDGKernel k{{1, 2, 1, 2, 4, 2, 1, 2, 1}};
    for (auto _ : state) {
        applyFilterOnHighSense_SSE(src.data(), dst.data(), sense.data(), bpl, W, H, bpl, 64, 192, k, 0, H);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(W) * H);
}
BENCHMARK(BM_TdgEdgePass)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole run on a 300-dpi letter page (8.4 Mpx), with its workers.
void BM_TdgPage300(benchmark::State& state) {
    const auto& text = page(600);  // the 300-dpi page is every second pixel of the 600-dpi one
    const int W = 2550, H = 3300;
    std::vector<std::uint8_t> src(std::size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            std::memcpy(&src[(std::size_t(y) * W + x) * 3], &text[(std::size_t(2 * y) * 5100 + 2 * x) * 3], 3);
    std::vector<std::uint8_t> work(src.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = src;
        _TDGIMAGEINFO in = infoOf(W, H);
        in.resolution = in.vResolution = 300;
        in.monitorGamma = 2.2;
        _TDGIMAGEINFO out = in;
        _TDGWORK* handle = nullptr;
        state.ResumeTiming();
        TDGInit(&handle, block().data());
        TDGExec(&handle, &in, work.data(), &out, work.data());
        TDGFree(&handle);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}
BENCHMARK(BM_TdgPage300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
