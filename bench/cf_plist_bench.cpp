// Reading the property lists, strings table and bundles that a tiny scan reads: the model's device
// table, the scan module's and the driver's parameters, the source's device record and
// preferences, the plug-ins' Info.plist, the source's UserInterface.strings. Parsing from memory
// (bytes per second) and reading the files (as the scan does, from the page cache); opening the
// installed plug-in bundles with PlugIn::create.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"

namespace {

const std::string kModel = std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/";

struct File {
    const char* name;
    std::string path;
};

const std::vector<File>& plistFiles() {
    static const std::vector<File> files = {
        {"tv.plist", kModel + "sim-ccd2.tv.plist"},
        {"SMPARAM", kModel + "SMPARAM.plist"},
        {"LLDParam", kModel + "LLDParam.plist"},
        {"PelvaDevice", kModel + "PelvaDevice.QL1"},
        {"Preference", kModel + "Preference.xml"},
        {"CustomSetting", std::string(QL_SOURCE_DIR) + "/resources/usb_io/CustomSetting.plist"},
        {"Info.plist", std::string(QL_BUNDLE_DIR) + "/tdg_filter.plugin/Contents/Info.plist"},
    };
    return files;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

void BM_ParsePlist(benchmark::State& state) {
    const File& f = plistFiles()[static_cast<std::size_t>(state.range(0))];
    const std::string text = slurp(f.path);
    if (!cf::readPlist(text)) return state.SkipWithError(("cannot parse " + f.path).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(cf::readPlist(text));
    state.SetLabel(f.name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePlist)->DenseRange(0, 6);

void BM_ReadPlistFile(benchmark::State& state) {
    const File& f = plistFiles()[static_cast<std::size_t>(state.range(0))];
    if (!cf::readPlistFile(f.path)) return state.SkipWithError(("cannot read " + f.path).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(cf::readPlistFile(f.path));
    state.SetLabel(f.name);
}
BENCHMARK(BM_ReadPlistFile)->DenseRange(0, 6);

void BM_ParseStringsTable(benchmark::State& state) {
    const std::string text =
        slurp(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/UserInterface.strings");
    if (!cf::parseStringsTable(text)) return state.SkipWithError("cannot parse UserInterface.strings");
    for (auto _ : state) benchmark::DoNotOptimize(cf::parseStringsTable(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseStringsTable);

// Every installed plug-in bundle, opened and let go as the scan module's start and end do.
void BM_PlugInCreate(benchmark::State& state) {
    std::vector<std::string> bundles;
    if (DIR* d = ::opendir(QL_BUNDLE_DIR)) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".plugin") == 0)
                bundles.push_back(std::string(QL_BUNDLE_DIR) + "/" + name);
        }
        ::closedir(d);
    }
    if (bundles.empty()) return state.SkipWithError("no bundles");
    for (auto _ : state) {
        std::vector<std::shared_ptr<cf::PlugIn>> open;
        for (const auto& b : bundles) open.push_back(cf::PlugIn::create(b));
        benchmark::DoNotOptimize(open.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bundles.size()));
}
BENCHMARK(BM_PlugInCreate);

}  // namespace
