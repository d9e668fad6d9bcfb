// The automatic correction's hot paths: the 3D table over the 10-Mpixel backlit photo (table A alone, and A
// with table B blended in through the dynamic-range mask), the fill of one table (4,913 nodes, each
// through the tone mapping and the appearance model both ways) and the mask filter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_drc.h"
#include "engine/core/vxm_lut3d.h"
#include "engine/core/vxm_lut3d_make.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace {

constexpr int32_t kWidth = 3872, kHeight = 2592;

// A table that is not the identity: every node's channels rotated and lifted.
void FillTwisted(vxm::VXM3DsRGB& t) {
    uint16_t* n = t.nodes.data();
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                *n++ = static_cast<uint16_t>(std::min(16 * g + 10, 255) * 256);
                *n++ = static_cast<uint16_t>(std::min(16 * b + 5, 255) * 256);
                *n++ = static_cast<uint16_t>(std::min(16 * r, 255) * 256);
            }
    t.filled = 1;
}

void BM_Lut3DApply(benchmark::State& state) {
    const bool blend = state.range(0) != 0;
    auto c = std::make_unique<vxm::VXMContext>();
    FillTwisted(c->colourTables[0]);
    FillTwisted(c->colourTables[1]);
    vxm::VXMImageY8& mask = c->grayImages[2];
    mask.Create(1147, 768);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) mask.Row(y)[x] = static_cast<uint8_t>(x * 255 / mask.width);
    // The backlit photo at 10 Mpixel, in 8.8 form; each run starts from it again.
    static const facegen::Scene photo = facegen::ScenePicture(facegen::SceneKind::kBacklit, kWidth, kHeight);
    vxm::VXMImagesRAW8_8 original, image;
    original.Create(kWidth, kHeight);
    image.Create(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth * 3; ++x)
            original.Row(y)[x] =
                static_cast<uint16_t>(photo.picture.rgb[static_cast<size_t>(y) * kWidth * 3 + x] * 256);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(image.pixels, original.pixels, static_cast<size_t>(kWidth) * kHeight * 6);
        state.ResumeTiming();
        c->status.drcLevel() = blend ? 50 : 0;
        vxm::Lut3DApply(&image, &image, c.get());
        benchmark::DoNotOptimize(image.pixels);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lut3DApply)->Name("BM_Lut3DApply/A/10Mpx")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lut3DApply)->Name("BM_Lut3DApply/AB/10Mpx")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LutFillGrid(benchmark::State& state) {
    auto file = vxm::data::VXMDataFile::Open(VXM_DATA_FILE);
    auto w = std::make_unique<vxm::LutWorkspace>();
    w->Init();
    vxm::LutBuildSet& s = w->setA;
    // A lifted curve, some chroma gain, a warm white half adapted and a skin shift: every branch
    // of a node's way.
    for (int32_t x = 0; x < 65536; ++x) s.toneIn[x] = std::min(65280, x + x * (65280 - std::min(x, 65280)) / 130560);
    s.chromaGain = 1.1;
    s.adaptWhite[0] = 98, s.adaptWhite[1] = 100, s.adaptWhite[2] = 70;
    s.adaptDegree = 0.7;
    s.skinShift[0] = -5, s.skinShift[1] = 2;
    s.skinRefCb = -10, s.skinRefCr = 20;
    for (int i = 0; i < 256; ++i) s.skinWeights[i] = 0.5, s.castWeights[i] = 0.5;
    vxm::VXM3DsRGB table;
    for (auto _ : state) {
        vxm::LutFillGrid(table, s, file->CuspChroma(), file->CuspLightness());
        benchmark::DoNotOptimize(table.nodes.data());
    }
}
BENCHMARK(BM_LutFillGrid)->Unit(benchmark::kMillisecond);

void BM_MaskFilter(benchmark::State& state) {
    constexpr int32_t w = 1024, h = 768;
    vxm::VXMImageY8 gray, mask;
    gray.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) gray.Row(y)[x] = static_cast<uint8_t>((x ^ y) * 7);
    auto c = std::make_unique<vxm::VXMContext>();
    for (auto _ : state) {
        c->status.drcLevel() = 1;
        vxm::MakeDRCMask(&gray, &mask, c.get());
        if (c->status.drcLevel() == 0) state.SkipWithError("the mask was refused");
        benchmark::DoNotOptimize(mask.pixels);
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * w * h / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MaskFilter)->Name("BM_MaskFilter/1024x768")->Unit(benchmark::kMillisecond);

}  // namespace
