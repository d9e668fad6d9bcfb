// Device tables: a query descrambles each block on its path the first time the table's bytes are
// seen, and a packed table may be LZW compressed. Both run only while a device opens, but must
// stay far from being noticed there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "devices/lld/runtime/zrvs.h"
#include "devices/mld/power_curve.h"
#include "devices/tables/fennow.h"
#include "devices/tables/tv_block.h"
#include "devices/tables/tv_lzw.h"
#include "devices/tables/tv_query.h"
#include "devices/tables/tv_scramble.h"
#include "devices/tables/writer/tv_writer.h"
#include "platform/testing/temp_folder.h"

namespace {

void BM_Descramble(benchmark::State& state) {
    std::vector<uint8_t> block(static_cast<size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (uint8_t& b : block)
        b = static_cast<uint8_t>(rng());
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
            for (int k = 0; k < 16; ++k)
                data.push_back(static_cast<uint8_t>(row % 5 + k));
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

// A device's start asks a few dozen questions of its table: here the format type, the main
// information and forty number categories (each through a directory selector, a tag list and a
// data block of 40 records), of a table written once. Arg 0: the exported operations, which keep
// the blocks descrambled for the file's bytes; arg 1: the same queries each reading and
// descrambling its blocks afresh, as every query did before.
void BM_DeviceOpenQueries(benchmark::State& state) {
    using namespace fennow::writer;
    ql_testing::TempFolder dir("tables_bench");
    TableFile f;
    f.blocks.push_back(rawValues(fennow::kTagHeader, {0, 6}));
    Block strings;
    strings.tag = fennow::kTagMainStrings;
    strings.kind = fennow::kKindRaw;
    strings.elementType = fennow::kTypeEntry;
    strings.records = {stringRecord({}, 85, "model", 1)};
    f.blocks.push_back(strings);
    Block numbers;
    numbers.tag = fennow::kTagMainNumbers;
    numbers.kind = fennow::kKindRaw;
    numbers.elementType = fennow::kType32;
    numbers.records = {{{}, {2, 1, 1}, {}}, {{}, {27, 3, 1}, {}}};
    f.blocks.push_back(numbers);
    Block directory;
    directory.tag = fennow::kTagNumberDirectory;
    directory.kind = fennow::kKindSelector;
    directory.columns = {1};
    for (int32_t c = 0; c < 40; ++c) {
        const uint32_t list = 3000 + 2 * static_cast<uint32_t>(c), data = list + 1;
        directory.records.push_back(selectorRecord({c}, list));
        f.blocks.push_back(rawValues(list, {data}));
        Block b;
        b.tag = data;
        b.kind = fennow::kKindAllMatch;
        b.elementType = fennow::kType32;
        b.columns = {36};
        for (int32_t r = 0; r < 40; ++r)
            b.records.push_back(numberRecord({r % 8}, r, c * 100 + r, 1));
        f.blocks.push_back(b);
    }
    f.blocks.push_back(directory);
    const std::string path = std::string(dir.path()) + "/t.tbl";
    if (!writeTableFile(f, path)) {
        state.SkipWithError("cannot write the table");
        return;
    }
    const char* folder = dir.path().c_str();
    const tagTVCommonV condition{36, 3, 0};
    std::vector<tagTVCommonV> entries(kTVCategoryMaxV);
    std::vector<tagTVCommonS> mainStrings(kTVMainInfoMax);
    std::vector<tagTVCommonV> mainNumbers(kTVMainInfoMax);
    for (auto _ : state) {
        uint16_t sc = 0, nc = 0;
        int64_t total = 0;
        if (state.range(0) == 0) {
            total += TVGetTableFormatType("t.tbl", folder);
            total += TVGetMainInfo("t.tbl", folder, mainStrings.data(), mainNumbers.data(), &sc, &nc);
            for (int32_t c = 0; c < 40; ++c)
                total += TVGetCategoryInfoV("t.tbl", folder, c, &condition, entries.data(), 1);
        } else {
            auto afresh = [&](auto query) {
                FILE* file = ZRVSOpenFile(folder, "t.tbl", 0);
                fennow::BlockSource source(file);
                total += query(source);
                ZRVSCloseFile(file);
            };
            afresh([](fennow::BlockSource& s) { return fennow::queryFormatType(s); });
            afresh([&](fennow::BlockSource& s) {
                return fennow::queryMainInfo(s, mainStrings.data(), kTVMainInfoMax, mainNumbers.data(), kTVMainInfoMax,
                                             &sc, &nc);
            });
            for (int32_t c = 0; c < 40; ++c)
                afresh([&](fennow::BlockSource& s) {
                    return fennow::queryCategoryV(s, c, &condition, 1, entries.data(), entries.size());
                });
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 42);
}
BENCHMARK(BM_DeviceOpenQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A gamma table of 65536 16-bit entries, as each scan's set-up makes a few: one power an entry
// (arg 0), or the anchored series that gives the same entries (arg 1).
void BM_GammaTable(benchmark::State& state) {
    std::vector<uint16_t> table(65536);
    const double last = 65535.0, e = 1 / 2.2;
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
