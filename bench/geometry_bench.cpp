// The slanted-crop resampler's line kernels, in output pixels per second: a 1600 x 1200 crop at 7
// degrees cut from a 2000 x 1600 page, with and without bound tests. The file form reads every
// pixel with positioned reads and has a benchmark of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "scan_module/chain/mck_resampler.h"

namespace {

constexpr int kSrcW = 2000, kSrcH = 1600, kOutW = 1600, kOutH = 1200;

struct Fixture {
    int pixelBytes;
    std::vector<std::uint8_t> src, out;
    std::int64_t x0, y0;
    std::int32_t ux, uy;

    explicit Fixture(int bytes) : pixelBytes(bytes) {
        src.resize(static_cast<std::size_t>(kSrcW) * kSrcH * bytes);
        std::mt19937 r(1);
        for (auto& b : src) b = static_cast<std::uint8_t>(r());
        out.resize(static_cast<std::size_t>(kOutW) * kOutH * bytes);
        const double a = 7 * std::numbers::pi / 180;
        ux = static_cast<std::int32_t>(4096 * std::cos(a));
        uy = static_cast<std::int32_t>(4096 * std::sin(a));
        // The crop's corner at (300, 50): every position lies inside the page.
        x0 = std::int64_t{300} * 4096;
        y0 = std::int64_t{50} * 4096;
    }
};

template <MCKKernelIn Kernel, int Bytes>
void inside(benchmark::State& state) {
    Fixture f(Bytes);
    for (auto _ : state) {
        Kernel(f.src.data(), f.out.data(), std::int64_t{kSrcW} * Bytes, f.x0, f.y0, f.ux, f.uy, 0, 0, 0, 0, kOutW - 1,
               0, kOutH - 1);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOutW * kOutH);
    state.SetBytesProcessed(state.iterations() * kOutW * kOutH * Bytes);
}

template <MCKKernelBounded Kernel, int Bytes>
void bounded(benchmark::State& state) {
    Fixture f(Bytes);
    for (auto _ : state) {
        Kernel(f.src.data(), f.out.data(), std::int64_t{kSrcW} * Bytes, f.x0, f.y0, f.ux, f.uy, 0, 0, 0, 0, kOutW - 1,
               0, kOutH - 1, kSrcW - 1, kSrcH - 1);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOutW * kOutH);
    state.SetBytesProcessed(state.iterations() * kOutW * kOutH * Bytes);
}

void BM_MCK8IN(benchmark::State& s) { inside<MCK_ML_8_IN, 1>(s); }
void BM_MCK16IN(benchmark::State& s) { inside<MCK_ML_16_IN, 2>(s); }
void BM_MCK24IN(benchmark::State& s) { inside<MCK_ML_24_IN, 3>(s); }
void BM_MCK48IN(benchmark::State& s) { inside<MCK_ML_48_IN, 6>(s); }
void BM_MCK8bounded(benchmark::State& s) { bounded<MCK_ML_8, 1>(s); }
void BM_MCK16bounded(benchmark::State& s) { bounded<MCK_ML_16, 2>(s); }
void BM_MCK24bounded(benchmark::State& s) { bounded<MCK_ML_24, 3>(s); }
void BM_MCK48bounded(benchmark::State& s) { bounded<MCK_ML_48, 6>(s); }
BENCHMARK(BM_MCK8IN);
BENCHMARK(BM_MCK16IN);
BENCHMARK(BM_MCK24IN);
BENCHMARK(BM_MCK48IN);
BENCHMARK(BM_MCK8bounded);
BENCHMARK(BM_MCK16bounded);
BENCHMARK(BM_MCK24bounded);
BENCHMARK(BM_MCK48bounded);

// The file form: a 400 x 300 crop of a 48-bit page held in a file, written row by row to a file.
void BM_MCKF48(benchmark::State& state) {
    Fixture f(6);
    std::FILE* source = std::tmpfile();
    std::FILE* result = std::tmpfile();
    if (!source || !result ||
        ::pwrite(fileno(source), f.src.data(), f.src.size(), 0) != static_cast<ssize_t>(f.src.size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    const MCImageInfo info{kSrcW, kSrcH, 300, 300, kSrcW * 6, 48, 0, 0};
    MCINFO crop{};
    crop.p[0] = {300, 50};
    crop.p[1] = {300 + 397, 50 + 49};  // 400 long at about 7 degrees
    crop.p[3] = {300 - 37, 50 + 298};
    MCImageInfo out{};
    for (auto _ : state) {
        ::ftruncate(fileno(result), 0);
        ::lseek(fileno(result), 0, SEEK_SET);
        if (MCKF_AdjustImage(info, nullptr, crop, &out, MCKTrim{}, 0, 0, 1, fileno(source), fileno(result), 300) != 0) {
            state.SkipWithError("resampler failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{out.width} * out.height);
    std::fclose(source);
    std::fclose(result);
}
BENCHMARK(BM_MCKF48);

}  // namespace
