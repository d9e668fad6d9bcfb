// The device-table reading of a device open: every query of one model's open sequence, from the
// table path to the filled description (each query opens, reads and closes the table file).
#include <benchmark/benchmark.h>

#include <string>

#include "devices/lld/description/fennow_reader.h"

namespace {

void BM_OpenTables(benchmark::State& state, const char* model) {
    const std::string path = std::string(QL_MODEL_TABLES) + "/" + model + "/" + model + ".tbl";
    for (auto _ : state) {
        LLDContext* c = newLLDContext();
        if (!c || !allocMemoryLLDC(c)) {
            state.SkipWithError("no context");
            break;
        }
        c->tablePath = path;
        std::snprintf(c->deviceName, sizeof c->deviceName, "VS-LLD");  // no parameter files
        if (!openDeviceTables(c)) {
            state.SkipWithError("the open sequence failed");
            freeMemoryLLDC(c);
            break;
        }
        benchmark::DoNotOptimize(c->resolutionRecordCount);
        freeMemoryLLDC(c);
    }
}

BENCHMARK_CAPTURE(BM_OpenTables, sim_ccd2, "sim-ccd2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTables, sim_cis, "sim-cis")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTables, sim_ccd4, "sim-ccd4")->Unit(benchmark::kMillisecond);

}  // namespace
