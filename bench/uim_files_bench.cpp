// The window-state file at close and at the next start: "InitSetting.xml" with the advanced tab's
// crops (each in its dictionary form) written atomically and read back into the saved state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "ui/module/core/settings_files.h"
#include "ui/module/models/crop_info.h"

namespace {

// Builds the state once per run from default-constructed crops, so the file's size grows with the
// count while the crops' values stay alike.
cf::Dictionary stateWithCrops(int crops) {
    cf::Array list;
    for (int i = 0; i < crops; ++i) {
        ZEZ1800_CropInfo crop;
        list.push_back(crop.getDictionary());
    }
    cf::Dictionary extend;
    extend.set("CropList", list);
    extend.set("HasPreview", true);
    cf::Dictionary state;
    state.set("Mode", 1);
    state.set("MainWindow",
              uim::makeMainWindowDictionary(ui::Rect(40, 60, 900, 700), 0, 1080, ui::Rect(40, 60, 900, 700)));
    state.set("ExtendMode", extend);
    // The other two tabs are present but empty, so only the crops under "ExtendMode" scale with
    // the argument.
    state.set("StandardMode", cf::Dictionary());
    state.set("MultiScanMode", cf::Dictionary());
    return state;
}

void BM_InitSettingRoundTrip(benchmark::State& state) {
    ql_testing::TempFolder dir("uim-files-bench");
    const std::string path = dir / "InitSetting.xml";
    // Made before the loop, so neither the timings nor the sums include building the dictionaries.
    const cf::Value root(stateWithCrops(static_cast<int>(state.range(0))));
    double writeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // SkipWithError marks the run as failed but does not leave the body: the read below still
        // runs in this pass.
        if (!cf::writePlistFile(path, root)) state.SkipWithError("write failed");
        const auto t1 = std::chrono::steady_clock::now();
        const auto read = cf::readPlistFile(path);
        // A failed read gives readSavedState the null dictionary instead of dereferencing an empty
        // result. The conversion counts as reading time.
        const uim::SavedState saved = uim::readSavedState(read ? read->dictionary() : cf::Dictionary::null());
        benchmark::DoNotOptimize(saved.extendMode);
        // Taken while the read value and saved state are still alive, so their destruction falls
        // outside read_ms but inside the benchmark's own time.
        const auto t2 = std::chrono::steady_clock::now();
        writeSeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Means per pass: 0.5 s summed over 100 iterations gives 0.5 * 1000 / 100 = 5 ms.
    const double n = static_cast<double>(state.iterations());
    state.counters["write_ms"] = writeSeconds * 1000 / n;
    state.counters["read_ms"] = readSeconds * 1000 / n;
}
BENCHMARK(BM_InitSettingRoundTrip)->ArgName("crops")->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
