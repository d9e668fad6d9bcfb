// The base scan mode's copy of the preview model's 24-bit pixels into an image for the windows
// that show the preview (getPreviewImage:): one copy into a bitmap representation per call.
// BM_PreviewImageCopy/2.2Mpx: 1800 x 1200 (6.5 MB); /9Mpx: 3600 x 2500 (27 MB). Bytes are those
// copied.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"

namespace {

void previewImageCopy(benchmark::State& state, std::int32_t width, std::int32_t height) {
    ZEZ1800_StandardMode basic;
    basic.mHasPreview = true;
    ZEZ1800_PreviewInfo model;
    model.setPreviewWidth(width);
    model.setPreviewHeight(height);
    auto pixels = std::make_unique<uim::RGBImage>(width, height);
    std::fill(pixels->bytes.begin(), pixels->bytes.end(), std::uint8_t{90});
    model.setOriginalPixel24(std::move(pixels));
    for (auto _ : state) {
        auto image = basic.getPreviewImage(&model);
        benchmark::DoNotOptimize(image.get());
        if (!image) state.SkipWithError("no image");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(width) * height * 3);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_PreviewImageCopy/2.2Mpx", [](benchmark::State& s) {
        previewImageCopy(s, 1800, 1200);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PreviewImageCopy/9Mpx", [](benchmark::State& s) {
        previewImageCopy(s, 3600, 2500);
    })->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
