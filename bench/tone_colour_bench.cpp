// The tone-curve functions and the channel balance and saturation kernel. The user interface
// redraws its curves through MakeToneCurve at 60 Hz (256 entries); the scan module builds its
// 65536-entry tables once per request; hsl_filter runs on every line of a 600-dpi letter page
// (5100 pixels) at a device rate of about 5 Mpx/s.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "filters/tone_colour/hsl/hsl.h"
#include "filters/tone_colour/tonvel/tonvel.h"

namespace {

// What the scan module asks for a scan without the window: the monitor gamma and brightness and
// contrast on the master curve, one channel's own gamma and points.
ToneCurveParam typicalRecord(std::uint32_t n) {
    ToneCurveParam p{};
    p.size = p.outputRange = n;
    for (int c = 0; c < 4; ++c) {
        p.black[c] = 0;
        p.mid[c] = n / 2;
        p.white[c] = n - 1;
        p.gray[c] = n / 2;
        p.brightness[c] = p.contrast[c] = p.balance[c] = 128;
        p.gamma[c] = 1.0f;
    }
    p.gamma[0] = 1.8f / 2.2f;
    p.gamma[2] = 1.1f;
    p.brightness[0] = 150;
    p.contrast[0] = 110;
    p.black[1] = n / 64;
    p.white[1] = n - n / 32;
    return p;
}

void makeToneCurve(benchmark::State& state, std::uint32_t n) {
    const ToneCurveParam p = typicalRecord(n);
    std::vector<ToneCurveEntry> curves(n), out(n);
    for (std::uint32_t i = 0; i < n; ++i) curves[i] = ToneCurveEntry{i, i, i, i};
    KunekuneData knee{};
    knee.count = 2;
    const std::uint8_t unused = 0;
    for (auto _ : state) {
        MakeToneCurve(&unused, &p, curves.data(), out.data(), &knee);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

void BM_MakeToneCurve256(benchmark::State& state) { makeToneCurve(state, 256); }
void BM_MakeToneCurve65536(benchmark::State& state) { makeToneCurve(state, 65536); }

// A user curve of five points through the spline, as the scan module computes each channel.
void BM_Spline65536(benchmark::State& state) {
    const TonePoint points[] = {{0, 0}, {64, 40}, {128, 140}, {192, 220}, {255, 255}};
    std::vector<std::uint32_t> table(65536);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Calc_Tone_Table_Gamma(256, 5, points, 65536, table.data()));
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 65536);
}

void hslLine(benchmark::State& state, std::int32_t saturation) {
    constexpr std::int32_t pixels = 5100;
    void* handle = nullptr;
    if (InitializeColorBalance(&handle) != 0) {
        state.SkipWithError("no handle");
        return;
    }
    std::mt19937 rng(5);
    std::vector<std::uint16_t> line(3 * pixels);
    for (auto& s : line) s = static_cast<std::uint16_t>(rng());
    const std::vector<std::uint16_t> source = line;
    const ColorBalanceSetting s{-20, 15, 30, saturation, pixels, 1, pixels * 6, kHSLFormatRGB16};
    ApplyColorBalance(handle, &s, line.data());  // builds the tables
    for (auto _ : state) {
        state.PauseTiming();
        line = source;
        state.ResumeTiming();
        ApplyColorBalance(handle, &s, line.data());
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
    TerminateColorBalance(handle);
}

void BM_Hsl_NoSat_16bit_5100px(benchmark::State& state) { hslLine(state, 0); }
void BM_Hsl_Sat_16bit_5100px(benchmark::State& state) { hslLine(state, 40); }

}  // namespace

BENCHMARK(BM_MakeToneCurve256);
BENCHMARK(BM_MakeToneCurve65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spline65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hsl_NoSat_16bit_5100px);
BENCHMARK(BM_Hsl_Sat_16bit_5100px);
