// Job 18 on a 17-Mpixel photo (4800 x 3600): the edge picture and its smoothing on the 1024 x 768
// mask, the 9 x 9 box blur, the blend and the exchange, each at a constant cost per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/core/vxm_job18.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace {

constexpr int32_t kWidth = 4800, kHeight = 3600;

void BM_Job18(benchmark::State& state) {
    auto c = std::make_unique<vxm::VXMContext>();
    c->dataFile = vxm::data::VXMDataFile::Open(VXM_DATA_FILE);
    vxm::VXMParamJobInfo job = vxm::VXMParamJobInfo::NewRecord();
    job.jobId = 18;
    job.mode = vxm::kVXMJob18DefaultMode;
    c->jobs.AddJob(job);
    vxm::VXMImageY8& mask = c->grayImages[2];
    mask.Create(1024, 768);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) mask.Row(y)[x] = static_cast<uint8_t>(x * 255 / mask.width);
    // A landscape (sky gradient over textured ground): flat parts to smooth and exchange, texture
    // to sharpen.
    const facegen::Scene scene = facegen::ScenePicture(facegen::SceneKind::kLandscape, kWidth, kHeight);
    vxm::VXMImagesRAW8_8 copy, photo;
    copy.Create(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth * 3; ++x)
            copy.Row(y)[x] = static_cast<uint16_t>(scene.picture.rgb[static_cast<size_t>(y) * kWidth * 3 + x] * 256);
    vxm::CopyPicture(copy, photo);
    for (auto _ : state) {
        vxm::ApplyJob18(copy, photo, *c);
        benchmark::DoNotOptimize(photo.pixels);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Job18)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
