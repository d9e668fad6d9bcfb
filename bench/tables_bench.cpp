// Device tables: every query descrambles each block on its path, and a packed table may be LZW
// compressed. Both run only while a device opens, but must stay far from being noticed there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "devices/lld/runtime/zrvs.h"
#include "devices/mld/power_curve.h"
#include "devices/tables/tv_lzw.h"
#include "devices/tables/tv_scramble.h"
#include "devices/tables/writer/tv_writer.h"

namespace {

void BM_Descramble(benchmark::State& state) {
    std::vector<uint8_t> block(static_cast<size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
    for (auto _ : state) {
        fennow::descramble(block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Descramble)->Arg(2400)->Arg(64 << 10)->Arg(1 << 20);

// Table-like content (arg 0): 12-bit to 8-bit tone curves, whose values repeat in runs, and
// per-resolution rows of small numbers; or noise, the worst case (arg 1).
std::vector<uint8_t> lzwInput(bool noise) {
    std::vector<uint8_t> data;
    std::mt19937 rng(2);
    double gamma = 1.8;
    while (data.size() < (4u << 20)) {
        for (int i = 0; i < 4096; ++i)
            data.push_back(noise ? static_cast<uint8_t>(rng())
                                 : static_cast<uint8_t>(255.0 * std::pow(i / 4095.0, 1 / gamma) + 0.5));
        for (int row = 0; row < 64 && !noise; ++row)
            for (int k = 0; k < 16; ++k) data.push_back(static_cast<uint8_t>(row % 5 + k));
        gamma += 0.01;
    }
    return data;
}

void BM_LZW(benchmark::State& state) {
    const std::vector<uint8_t> plain = lzwInput(state.range(0) == 1);
    const std::vector<uint8_t> stream = fennow::writer::lzwEncode(plain.data(), plain.size());
    for (auto _ : state) {
        size_t n = 0;
        uint8_t* out = fennow::lzwDecode(stream.data(), stream.size(), 16, size_t{64} << 20, &n);
        benchmark::DoNotOptimize(out);
        ZRVSDisposePTRX(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
    state.counters["ratio"] = static_cast<double>(plain.size()) / static_cast<double>(stream.size());
}
BENCHMARK(BM_LZW)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A gamma table of 65536 16-bit entries, as each scan's set-up makes a few: one power an entry
// (arg 0), or the anchored series that gives the same entries (arg 1). Gamma 2.4: the build has
// tables of its own for 1.8 and 2.2, which the series then only copies.
void BM_GammaTable(benchmark::State& state) {
    std::vector<uint16_t> table(65536);
    const double last = 65535.0, e = 1 / 2.4;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = static_cast<uint16_t>(std::pow(static_cast<double>(i) / last, e) * 65535.0);
        } else {
            mld::forEachPowerEntry(table.size(), last, e, 65535.0,
                                   [&](size_t i, double v) { table[i] = static_cast<uint16_t>(v); });
        }
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_GammaTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
