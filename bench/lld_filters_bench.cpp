// The driver's line filters: the colour conversion through identity lattices and the kernel
// filter, per line as the read path runs them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "devices/lld/filters/colour_conversion.h"
#include "devices/lld/filters/kernel_filter.h"
#include "devices/lld/filters/ktf_writer.h"

namespace {

constexpr std::int32_t kPixels = 5100;  // a letter-wide line at 600 dpi

// The table is built in memory and passed as if it were a file's contents. The const_cast is there
// only because the contents field is not const; bytes stays alive until after ktfshlib_terminate.
void BM_KTF(benchmark::State& state, std::uint8_t bits, std::uint16_t grid) {
    const std::vector<std::uint8_t> bytes = writeIdentityKTF({{0x8401, grid, bits}});
    ParamInfo_struct file{};
    file.contents = const_cast<std::uint8_t*>(bytes.data());
    KTFConversionWork* work = nullptr;
    if (ktfshlib_initialize(&work, &file, bytes.size(), 0, 1, kPixels, 1, bits) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Three samples per pixel: 15,300 bytes at 8 bits, 30,600 at 16.
    std::vector<std::uint8_t> line(std::size_t(kPixels) * 3 * bits / 8);
    std::mt19937 random(1);
    for (auto& b : line) b = static_cast<std::uint8_t>(random());
    for (auto _ : state) {
        // The line is converted in place, so each pass takes the previous pass's output as its
        // input.
        ktfshlib_set_and_get_line(work, line.data());
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
    ktfshlib_terminate(&work);
}

void BM_KernelFilter(benchmark::State& state, int size, std::uint32_t channels, std::uint32_t bits) {
    FilterParam k{};
    k.width = k.height = static_cast<std::uint8_t>(size);
    // The weights cycle through 1, 2 and 3, so none is zero and every kernel position counts. For
    // 3x3 the rows are 1 2 3, 2 3 1 and 3 1 2.
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) k.weight[i][j] = static_cast<std::int8_t>(1 + (i + j) % 3);
    const std::uint32_t lineBytes = kPixels * channels * bits / 8;
    std::vector<std::uint8_t> in(lineBytes), out(lineBytes);
    std::mt19937 random(2);
    for (auto& b : in) b = static_cast<std::uint8_t>(random());
    FilterInfo* f = nullptr;
    // A long image: the benchmark stays in the steady state.
    if (Filter_Initialize(&f, &k, kPixels, 1u << 30, channels, bits, lineBytes) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        // One line goes in, then lines are taken out for as long as the filter returns 1. The loop
        // thus copes with a call that yields no line as well as with one that yields several.
        Filter_set_line(f, in.data());
        while (Filter_get_line(f, out.data()) == 1) benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(lineBytes));
    Filter_Terminate(&f);
}

}  // namespace

// The values after the name are bits, then grid size; for BM_KernelFilter they are kernel size,
// channels and bits.
BENCHMARK_CAPTURE(BM_KTF, 8bit / grid17, 8, 17);
BENCHMARK_CAPTURE(BM_KTF, 8bit / grid33, 8, 33);
BENCHMARK_CAPTURE(BM_KTF, 16bit / grid17, 16, 17);
BENCHMARK_CAPTURE(BM_KTF, 16bit / grid33, 16, 33);
BENCHMARK_CAPTURE(BM_KernelFilter, 3x3 / grey8, 3, 1, 8);
BENCHMARK_CAPTURE(BM_KernelFilter, 3x3 / rgb8, 3, 3, 8);
BENCHMARK_CAPTURE(BM_KernelFilter, 3x3 / grey16, 3, 1, 16);
BENCHMARK_CAPTURE(BM_KernelFilter, 3x3 / rgb16, 3, 3, 16);
BENCHMARK_CAPTURE(BM_KernelFilter, 9x9 / grey8, 9, 1, 8);
BENCHMARK_CAPTURE(BM_KernelFilter, 9x9 / rgb8, 9, 3, 8);
BENCHMARK_CAPTURE(BM_KernelFilter, 9x9 / grey16, 9, 1, 16);
BENCHMARK_CAPTURE(BM_KernelFilter, 9x9 / rgb16, 9, 3, 16);
