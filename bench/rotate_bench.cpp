// The rotation stage in memory on a whole page: every line scattered into the turned image as it
// comes, then the turned lines handed on. Bytes per second of the page (24-bit RGB, 35 Mpixel).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "scan_module/adapters/geometry_adapters.h"

namespace {

// An A4 page at 600 dpi, 24-bit RGB.
constexpr std::int32_t kWidth = 4960, kHeight = 7016, kSamples = 3;
constexpr int kSourceLines = 16;  // distinct input lines, so that reads are not all one cached line

void BM_RotateScatter(benchmark::State& state) {
    const auto rotation = static_cast<std::int32_t>(state.range(0));
    const std::size_t lineBytes = static_cast<std::size_t>(kWidth) * kSamples;
    std::mt19937 rng(5);
    std::vector<std::vector<std::uint8_t>> source(kSourceLines, std::vector<std::uint8_t>(lineBytes));
    for (auto& line : source)
        for (auto& b : line) b = static_cast<std::uint8_t>(rng());
    const std::int32_t outLines = rotation == 2 ? kHeight : kWidth;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rotation == 2 ? kWidth : kHeight) * kSamples);

    QLGIP_struct gip;
    gip.width = kWidth;
    gip.height = kHeight;
    gip.samples = kSamples;
    gip.depth = 8;
    gip.resolution_x = gip.resolution_y = 600;
    gip.nextlineOffset = static_cast<std::int64_t>(lineBytes);
    QLGIPRotateOption option;
    option.rotation = rotation;
    gip.optionType = kQLGIPRotate;
    gip.options = &option;

    for (auto _ : state) {
        void* work = nullptr;
        if (rotate_initialze(&work, nullptr, &gip) != 0) {
            state.SkipWithError("rotate_initialze failed");
            break;
        }
        for (std::int32_t y = 0; y < kHeight; ++y) rotate_set_line(work, source[y % kSourceLines].data());
        for (std::int32_t y = 0; y < outLines; ++y) rotate_get_line(work, out.data());
        benchmark::DoNotOptimize(out.data());
        rotate_terminate(&work);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lineBytes) *
                            kHeight);
    state.SetLabel("rotation " + std::to_string(rotation));
}
BENCHMARK(BM_RotateScatter)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace
