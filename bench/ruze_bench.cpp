// The book-shadow plug-in's reduction of the analysed page to the parameter resolution: box sums
// over every input sample, memory-bound. Bytes are the input page's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "filters/book_shadow/ruze_context.h"

namespace {

// A letter page at `dpi` reduced to 75 dpi.
void reduce(benchmark::State& state, std::uint32_t dpi, std::uint16_t depth) {
    const std::uint32_t w = 17 * dpi / 2, h = 11 * dpi, bytes = depth / 8;
    const tagRUZE_IMAGE_INFO info{w, w * 3 * bytes, h, dpi, dpi, 0, 0, 3, depth};
    std::vector<std::uint8_t> page(std::size_t{info.lineBytes} * h);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 13);
    ruze::ReducedImage out;
    for (auto _ : state) {
        ruze::ReduceImage(page.data(), info, 75, out);
        benchmark::DoNotOptimize(out.pixels.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}

}  // namespace

BENCHMARK_CAPTURE(reduce, 300to75_rgb8, 300, 8)->Name("BM_RuZE_Reduce/300to75_rgb8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reduce, 600to75_rgb16, 600, 16)->Name("BM_RuZE_Reduce/600to75_rgb16")->Unit(benchmark::kMillisecond);
