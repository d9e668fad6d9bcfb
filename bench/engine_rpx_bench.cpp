// Scene analysis and photo-correction parameters on one core, on the 853 x 640 working picture
// (0.55 Mpixel) of facegen's portrait: the statistics, the make (both halves: the classification,
// the corrected preview and the colour estimate), and the colour estimate alone on the
// drawn portrait (few colours) and on the same portrait with per-pixel noise (many distinct
// colours: the gain search walks the distinct-colour lists).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/vxm_rpx.h"
#include "engine/core/vxm_scene.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace {

using namespace vxm;

std::shared_ptr<data::VXMDataFile> Data() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file;
}

struct Setup {
    std::unique_ptr<VXMContext> context = std::make_unique<VXMContext>();
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;
    VXMFaceArray faces;

    explicit Setup(bool noisy) {
        // The engine program's heap, as the program sets it up before anything else.
        PrepareProgramHeap();
        facegen::Scene s = facegen::ScenePicture(facegen::SceneKind::kPortrait, 853, 640);
        if (noisy) {
            facegen::Rng rng(9);
            for (uint8_t& v : s.picture.rgb) v = static_cast<uint8_t>(std::clamp(v + rng.below(25) - 12, 0, 255));
        }
        rgb.Create(853, 640);
        for (int32_t y = 0; y < 640; ++y) std::memcpy(rgb.Row(y), s.picture.at(0, y), 853 * 3);
        ConvertRGBToYCC(rgb, ycc);
        context->dataFile = Data();
        context->faceImageWidth = 853;
        context->faceImageHeight = 640;
        for (const facegen::Face& f : s.faces) {
            const auto x0 = static_cast<int32_t>(f.cx - f.size / 2), y0 = static_cast<int32_t>(f.cy - f.size / 2);
            const auto x1 = static_cast<int32_t>(f.cx + f.size / 2), y1 = static_cast<int32_t>(f.cy + f.size / 2);
            VXMFacePosition p = VXMFacePosition::NewRecord();
            p.corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
            faces.Append(p);
        }
        SceneAnalysis(&rgb, &ycc, context.get(), faces);
        context->status.rpxMode = 0;
        RpxMakeSceneParam(context.get());
    }
};

void Rate(benchmark::State& state) {
    state.counters["Mpixel/s"] = benchmark::Counter(853.0 * 640 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SceneAnalysis(benchmark::State& state) {
    Setup s(false);
    for (auto _ : state) {
        SceneAnalysis(&s.rgb, &s.ycc, s.context.get(), s.faces);
        benchmark::DoNotOptimize(s.context->sceneStats.whole.highlightY);
    }
    Rate(state);
}
BENCHMARK(BM_SceneAnalysis)->Unit(benchmark::kMillisecond);

void BM_RpxMake(benchmark::State& state) {
    Setup s(false);
    for (auto _ : state) {
        RpxMakeSceneParam(s.context.get());
        RpxMakeColorParam(&s.rgb, &s.ycc, s.context.get());
        s.context->rpxFaceColors.clear();
        benchmark::DoNotOptimize(s.context->status.word[3]);
    }
    Rate(state);
}
BENCHMARK(BM_RpxMake)->Unit(benchmark::kMillisecond);

void EstimateColor(benchmark::State& state, bool noisy) {
    Setup s(noisy);
    // The corrected preview the estimate works on, made once.
    VXMImageYCC24 corrected;
    VXMImageRGB24 correctedRgb;
    s.context->rpx.sceneStats = &s.context->sceneStats;
    RpxCorrectPreview(s.ycc, corrected, *s.context, Data()->CuspChroma(), Data()->CuspLightness());
    ConvertYCCToRGB(corrected, correctedRgb);
    for (auto _ : state) {
        RpxEstimateColor(correctedRgb, corrected, *s.context);
        benchmark::DoNotOptimize(s.context->further.colorTemperature);
    }
    state.counters["kelvin"] = s.context->further.colorTemperature;
    Rate(state);
}
void BM_RpxEstimateColor_Few(benchmark::State& state) { EstimateColor(state, false); }
void BM_RpxEstimateColor_Many(benchmark::State& state) { EstimateColor(state, true); }
BENCHMARK(BM_RpxEstimateColor_Few)->Name("BM_RpxEstimateColor/few_colours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RpxEstimateColor_Many)->Name("BM_RpxEstimateColor/many_colours")->Unit(benchmark::kMillisecond);

}  // namespace
