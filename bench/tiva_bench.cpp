// The film dust removal through its execute, a line per call as the scan module streams it: a
// 5000-pixel 48-bit film strip with grain, specks and a scratch, in mode 1 at radius 2.5 and in
// mode 2 at radii 2.5 and 8; linear data (gamma mode 0) beside data at gamma 2.2. Pixels per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "filters/crop_geometry/tiva/testing/tiva_fixture.h"

namespace {

using namespace tiva_testing;

constexpr int kWidth = 5000, kLines = 48;

void BM_Tiva(benchmark::State& state, std::uint16_t type, int radius, std::uint16_t gamma) {
    Mode1 m1;
    m1.radius = radius;
    Mode2 m2;
    m2.radius = radius;
    std::vector<std::uint8_t> c = container(source(m1, m2));
    const Strip s = filmStrip(48, kWidth, kLines);
    std::vector<std::uint8_t> band(s.lineBytes * 20);
    for (auto _ : state) {
        for (int y = 0; y < s.height; ++y) {
            LuneImageInfo in{s.width,
                             std::int32_t(s.lineBytes),
                             1,
                             0,
                             kLuneNoLine,
                             kDpi,
                             kDpi,
                             48,
                             std::uint16_t((y == 0 ? 1 : 0) | (y == s.height - 1 ? 2 : 0))};
            LuneImageInfo o{};
            if (Lune2ExecuteV2(&o, band.data(), &in, s.damaged.data() + std::size_t(y) * s.lineBytes, 1, type, gamma,
                               kKey, c.data(), std::int32_t(c.size())) != 0) {
                state.SkipWithError("the execute failed");
                return;
            }
            benchmark::DoNotOptimize(band.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kLines);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Tiva, mode1_r2 .5 / 48bpp / 5000px, kMode1Type, 25, tiva::kGamma22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tiva, mode2_r2 .5 / 48bpp / 5000px, kMode2Type, 25, tiva::kGamma22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tiva, mode2_r8 / 48bpp / 5000px, kMode2Type, 80, tiva::kGamma22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tiva, gamma0 / 48bpp / 5000px, kMode1Type, 25, tiva::kGammaLinear)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tiva, gamma1 / 48bpp / 5000px, kMode1Type, 25, tiva::kGamma22)->Unit(benchmark::kMillisecond);
