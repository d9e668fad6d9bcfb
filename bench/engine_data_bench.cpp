// The engine data file: the engine program opens it once per photo, so opening it and checking
// every section (directory, bounds, overlap, CRC, value bounds) must stay far below a photo's time.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/data/vxm_data.h"

namespace {

void BM_DataFileLoad(benchmark::State& state) {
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
        for (const vxm::data::DirectoryEntry& e : file->directory())
            bytes += e.length;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DataFileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
