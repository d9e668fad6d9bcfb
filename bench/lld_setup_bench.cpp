// The driver's line transforms after the ring buffer: two-by-two reduction, width doubling and
// the infrared grey line, on lines of a 2400-dpi A4 width.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "devices/lld/setup/line_transforms.h"

namespace {

// Each benchmark here fills its input once with pseudo-random bytes, then calls one line transform
// again and again on the same buffers. All sizes derive from this width, and the throughput counts
// input bytes except for the stretch, which counts output bytes.
constexpr std::uint32_t kPixels = 20400;

std::vector<std::uint8_t> randomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so results can be compared.
    std::mt19937 random(7);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(random());
    return v;
}

void BM_Reduce2x2_48(benchmark::State& state) {
    // 10200 output pixels of 6 bytes make 61200 bytes. The input is four times that, 244800 bytes,
    // which is two full-width lines.
    const std::uint32_t outputLength = kPixels / 2 * 6;
    const auto raw = randomBytes(4 * std::size_t{outputLength});
    std::vector<std::uint8_t> out(outputLength);
    for (auto _ : state) {
        ImageCompression(raw.data(), outputLength, out.data(), 48);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(raw.size()));
}
BENCHMARK(BM_Reduce2x2_48);

void BM_Stretch(benchmark::State& state) {
    const auto bits = static_cast<std::uint8_t>(state.range(0));
    // At 24 bits, 10200 pixels give 30600 bytes in and 61200 out.
    const std::uint32_t inputBytes = kPixels / 2 * (bits / 8u);
    const auto in = randomBytes(inputBytes);
    // The doubling line is the context's, made once per scan.
    std::vector<std::uint8_t> out(2 * std::size_t{inputBytes}), work(out.size());
    for (auto _ : state) {
        strechImageLine(bits, inputBytes, in.data(), static_cast<std::uint32_t>(out.size()), out.data(), work.data(),
                        work.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_Stretch)->Arg(8)->Arg(16)->Arg(24)->Arg(48);

void BM_IRGrey(benchmark::State& state) {
    // Six bytes per pixel go in and one comes out: 122400 against 20400.
    const auto in = randomBytes(std::size_t{kPixels} * 6);
    std::vector<std::uint8_t> out(kPixels);
    for (auto _ : state) {
        MakeGrayImageForIR(out.data(), in.data(), static_cast<std::uint32_t>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_IRGrey);

}  // namespace
