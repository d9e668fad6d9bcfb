// The engine's whole-picture jobs on a 4800 x 3600 (17-Mpixel) photo, one core: the box sharpen at
// radius 40 (running sums: the same cost per interior pixel at any radius), the brightness and
// contrast table of jobs 6 and 7, and job 19's curves made and applied.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_colour_jobs.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_tone_jobs.h"
#include "engine/facegen/facegen.h"

namespace {

// One picture is 17.28 Mpixel; with three 16-bit channels that is about 104 MB of samples, so each
// benchmark's own copy has a real memory cost.
constexpr int32_t kWidth = 4800, kHeight = 3600;

// The portrait scene in 8.8 form, made once.
const vxm::VXMImagesRAW8_8& Photo() {
    // Built by the first caller and kept until the program ends. It is handed out as const: a
    // benchmark that changes pixels must take its own copy with CopyPicture, while one that only
    // reads can use it directly.
    static const std::unique_ptr<vxm::VXMImagesRAW8_8> photo = [] {
        auto p = std::make_unique<vxm::VXMImagesRAW8_8>();
        const facegen::Scene scene = facegen::ScenePicture(facegen::SceneKind::kPortrait, kWidth, kHeight);
        p->Create(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth * 3; ++x)
                p->Row(y)[x] = static_cast<uint16_t>(scene.picture.rgb[static_cast<size_t>(y) * kWidth * 3 + x] * 256);
        return p;
    }();
    return *photo;
}

void Rate(benchmark::State& state) {
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_BoxSharpen(benchmark::State& state) {
    const vxm::VXMImagesRAW8_8& source = Photo();
    // A separate destination leaves the source untouched, so each iteration filters the same input
    // without a reset.
    vxm::VXMImagesRAW8_8 destination;
    destination.Create(kWidth, kHeight);
    for (auto _ : state) {
        vxm::BoxFilter(source, destination, 40, true, nullptr, nullptr);
        benchmark::DoNotOptimize(destination.pixels);
    }
    Rate(state);
}
BENCHMARK(BM_BoxSharpen)->Name("BM_BoxSharpen/r40")->Unit(benchmark::kMillisecond);

void BM_ToneTableApply(benchmark::State& state) {
    vxm::VXMImagesRAW8_8 image;
    vxm::CopyPicture(Photo(), image);
    vxm::VXMBufferRecord table;
    // Made once outside the loop, so only the application of the table is measured.
    vxm::MakeBrightContrastTable(30, 10, table);
    for (auto _ : state) {
        // Source and destination are the same picture, so from the second iteration on the input
        // is the former output.
        vxm::ApplyChannelTable(image, image, table);
        benchmark::DoNotOptimize(image.pixels);
    }
    Rate(state);
}
BENCHMARK(BM_ToneTableApply)->Name("BM_ToneTableApply/jobs6_7")->Unit(benchmark::kMillisecond);

void BM_Job19(benchmark::State& state) {
    auto context = std::make_unique<vxm::VXMContext>();
    vxm::VXMImagesRAW8_8 image;
    vxm::CopyPicture(Photo(), image);
    // Levels, brightness, contrast and gain on every channel and on all three.
    const uint32_t values[23] = {10,
                                 0,
                                 static_cast<uint32_t>(-5),
                                 8,
                                 20,
                                 static_cast<uint32_t>(-10),
                                 0,
                                 15,
                                 250,
                                 255,
                                 245,
                                 252,
                                 130,
                                 128,
                                 120,
                                 126,
                                 5,
                                 0,
                                 8,
                                 2,
                                 12,
                                 0,
                                 static_cast<uint32_t>(-6)};
    for (auto _ : state) {
        // The image is adjusted in place and not restored between iterations, so the adjustments
        // build up over the run.
        vxm::AdjustToneAndColour(*context, image, values);
        benchmark::DoNotOptimize(image.pixels);
    }
    Rate(state);
}
BENCHMARK(BM_Job19)->Unit(benchmark::kMillisecond);

}  // namespace
