// The engine data file: the engine program opens it once per photo, so opening it and checking
// every section (directory, bounds, overlap, CRC, value bounds) must stay far below a photo's time.
// BM_DataFileLoad measures it on the program's heap (PrepareProgramHeap); /default_heap, run
// first, on the C library's usual one, which gives the file's blocks back after each load, so each
// load pays the page faults of fresh memory again.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/vxm_exception.h"
#include "engine/data/vxm_data.h"

namespace {

void LoadFile(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<vxm::data::VXMDataFile> file = vxm::data::VXMDataFile::Open(VXM_DATA_FILE);
        benchmark::DoNotOptimize(file->SkinHueBounds().data());
        benchmark::DoNotOptimize(file->Job18Offsets().data());
        benchmark::DoNotOptimize(file->SkinColors().data());
        benchmark::DoNotOptimize(&file->FaceClassifier());
        for (const vxm::data::SectionRule* rule : vxm::data::kKnownSections)
            benchmark::DoNotOptimize(file->CheckedSection(*rule).data());
        bytes = 0;
        for (const vxm::data::DirectoryEntry& e : file->directory()) bytes += e.length;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_DataFileLoadDefaultHeap(benchmark::State& state) { LoadFile(state); }
BENCHMARK(BM_DataFileLoadDefaultHeap)->Name("BM_DataFileLoad/default_heap")->Unit(benchmark::kMicrosecond);

void BM_DataFileLoad(benchmark::State& state) {
    vxm::PrepareProgramHeap();
    LoadFile(state);
}
BENCHMARK(BM_DataFileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
