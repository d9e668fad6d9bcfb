// The scan-result window's page intake: a 5000 x 7000 RGB page file (uncompressed, as the data
// source writes its page files) read, decoded and reduced to its thumbnail (goal: at most 0.3 s,
// peak extra memory one decoded page). The counters give the decoded page's size and the growth of
// the peak resident size over the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"

namespace {

constexpr int kWidth = 5000, kHeight = 7000;

// A size line of /proc/self/status in MB: "VmHWM:" the peak resident size, "VmRSS:" the current
// one; resetPeak() starts the peak again from the current size.
double statusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The page file, written once: a gradient with a lighter band, as a scanned sheet might be.
std::string pageFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/ql_bench_scan_result_" + std::to_string(::getpid()) + ".tif";
        std::vector<std::uint8_t> bytes;
        {
            ui::BitmapImageRep rep(kWidth, kHeight, 8, 3, false);
            std::uint8_t* d = rep.bitmapData();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x, d += 3) {
                    d[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
                    d[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
                    d[2] = static_cast<std::uint8_t>((x / 500 + y / 700) % 2 ? 230 : 40);
                }
            bytes = ui::encodeTIFF(rep);
        }
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void BM_ScanResultThumbnail(benchmark::State& state) {
    const std::string path = pageFile();
    resetPeak();
    const double before = statusMegabytes("VmRSS:");
    for (auto _ : state) {
        auto thumbnail = endwin::pagePicture(path);
        if (!thumbnail || !thumbnail->isValid()) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumbnail);
    }
    state.counters["page_MB"] = static_cast<double>(kWidth) * kHeight * 3 / (1024.0 * 1024.0);
    state.counters["peak_extra_MB"] = statusMegabytes("VmHWM:") - before;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanResultThumbnail)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two halves of the intake: the decoding of the file and the reduction of the decoded page.
void BM_ScanResultDecode(benchmark::State& state) {
    const std::string path = pageFile();
    for (auto _ : state) benchmark::DoNotOptimize(ui::Image::initWithContentsOfFile(path));
}
BENCHMARK(BM_ScanResultDecode)->Unit(benchmark::kMillisecond);

void BM_ScanResultReduce(benchmark::State& state) {
    const auto page = ui::Image::initWithContentsOfFile(pageFile());
    for (auto _ : state) benchmark::DoNotOptimize(endwin::reducedRep(page->representations().front()));
}
BENCHMARK(BM_ScanResultReduce)->Unit(benchmark::kMillisecond);

}  // namespace
