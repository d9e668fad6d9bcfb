// The memory transfer's strip copy from page memory into the host's buffer, plain and inverted:
// it must not be what holds the host back (targets: 2 GB/s plain, 1 GB/s inverted).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "twain_source/entry/ql_twain.h"

// Nothing of the source manager is called on this road.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS;
}

namespace {

// An A4 colour page at 300 dpi in page memory, taken in strips of 1 MiB.
void BM_MemXferStrip(benchmark::State& state) {
    const bool inverted = state.range(0) != 0;
    constexpr std::int32_t kWidth = 2480, kLength = 3508;
    constexpr std::size_t kRow = std::size_t{kWidth} * 3;
    constexpr std::size_t kPage = kRow * kLength;
    std::vector<std::uint8_t> buffer(1 << 20);
    // The page memory passes to the source, as from the scan module; the source frees it.
    void* page = std::malloc(kPage);
    if (!page) {
        state.SkipWithError("no page memory");
        return;
    }
    std::memset(page, 0x5A, kPage);

    QLTWAIN_KV582N_180100 ds;
    ds.mImageInfo.ImageWidth = kWidth;
    ds.mImageInfo.ImageLength = kLength;
    ds.mImageInfo.SamplesPerPixel = 3;
    ds.mImageInfo.BitsPerSample[0] = 8;
    ds.mDataTransMode = 3;
    ds.mPointerPath = page;
    ds.mSmImageInfo.size = kPage;
    ds.mReverseImage = inverted ? 1 : 0;

    TW_IMAGEMEMXFER strip{};
    std::int64_t bytes = 0;
    for (auto _ : state) {
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.Memory.TheMem = buffer.data();
        if (ds.setAppImagePage(&strip) != 0) {
            state.SkipWithError("the strip failed");
            break;
        }
        ds.mRowsTransfered += static_cast<std::int32_t>(strip.Rows);
        if (ds.mRowsTransfered >= kLength) ds.mRowsTransfered = 0;
        bytes += strip.BytesWritten;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MemXferStrip)->Arg(0)->Arg(1)->ArgNames({"inverted"});

}  // namespace
