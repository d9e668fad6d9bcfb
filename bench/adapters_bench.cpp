// The colour-masking kernel of the first processing group on scanner-wide 16-bit RGB lines: bytes
// per second of one core, in its linear form (9 multiplies per pixel) and its full 3 x 9 form.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "scan_module/adapters/gamma_adapters.h"

namespace {

constexpr std::int32_t kWidth = 40800;  // 8.5 in at 4800 dpi

void BM_RgbMask(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    SMRgbMaskWork work{};
    std::mt19937 rng(3);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 9; ++k)
            work.matrix[j][k] = k < 3 || full ? static_cast<std::int32_t>(rng() % 4000) + (k == j ? 7000 : -2000) : 0;
    work.pixels = kWidth;
    work.linear = full ? 0 : 1;
    std::vector<std::uint16_t> source(static_cast<std::size_t>(kWidth) * 3), line(source.size());
    for (auto& v : source) v = static_cast<std::uint16_t>(rng());
    const std::size_t bytes = line.size() * sizeof(std::uint16_t);
    // Each pass starts from the same random line; the copy is timed with the kernel (a lower bound).
    for (auto _ : state) {
        std::memcpy(line.data(), source.data(), bytes);
        rgbmask_set_and_get_line(&work, reinterpret_cast<std::uint8_t*>(line.data()));
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.SetLabel(full ? "3x9" : "linear");
}
BENCHMARK(BM_RgbMask)->Arg(0)->Arg(1);

}  // namespace
