// Red-eye detection, red-eye correction and skin smoothing on one core, on the 1600 x 1200
// working picture: a red-eye portrait, a red-rich picture of 5,000 red blobs, two eyes to
// recolour and four faces to smooth. All on the engine program's heap, as the program runs them:
// on the C library's, each call's fresh integral images and copies (some 60 MB for the smoothing)
// cost a page fault per 4 KiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_redeye.h"
#include "engine/core/vxm_skin.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace {

using namespace vxm;

constexpr int32_t kWidth = 1600, kHeight = 1200;

// The copy goes row by row through Row(y), because nothing here ties the image's row stride to the
// picture's packed width * 3 bytes.
void ToRgb(const facegen::Picture& p, VXMImageRGB24& image) {
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y) std::memcpy(image.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

// Widens each 8-bit sample to 16 bits by moving it into the high byte: 210 becomes 53760 and 255
// becomes 65280, not 65535.
void To88(const facegen::Picture& p, VXMImage_sRAW8_8& image) {
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width * 3; ++x) image.Row(y)[x] = static_cast<uint16_t>(p.at(0, y)[x] << 8);
}

facegen::Picture RedRich() {
    facegen::Rng rng(11);
    facegen::Picture p(kWidth, kHeight);
    facegen::DrawBackground(p, facegen::Background::kNoise, rng);
    int blobs = 0;
    // Blobs sit on a 16-pixel grid of 99 columns, so 5,000 of them fill 50 rows and 50 places of
    // the next, at y = 808. The count in both loop conditions stops the drawing there, although 74
    // rows would fit. The size argument cycles through 2.5, 3.5, 4.5 and 5.5.
    for (int32_t y = 8; y + 8 < kHeight && blobs < 5000; y += 16)
        for (int32_t x = 8; x + 8 < kWidth && blobs < 5000; x += 16, ++blobs)
            facegen::DrawRoundObject(p, x, y, 2.5 + (blobs % 4), {210, 30, 30});
    return p;
}

// The heap is prepared before the first image is created, so that the images and the timed calls'
// allocations come after it. The picture must be kWidth x kHeight, because the pixel rate is
// worked out from those constants.
void Detect(benchmark::State& state, const facegen::Picture& picture) {
    PrepareProgramHeap();
    VXMImageRGB24 image;
    ToRgb(picture, image);
    VXMRectArray results;
    VXMFaceArray faces;
    VXMRedEyeParam param;
    int32_t count = 0;
    for (auto _ : state) {
        // Emptied in every pass, so that each detection starts alike and no rectangles carry over
        // from the pass before.
        results.Clear();
        DetectRedEyes(&image, &results, &count, &faces, &param, true);
        benchmark::DoNotOptimize(count);
    }
    state.counters["eyes"] = count;
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DetectRedEyes_portrait(benchmark::State& state) {
    Detect(state, facegen::RedEyePortrait(3, kWidth, kHeight, 14, 5).picture);
}
BENCHMARK(BM_DetectRedEyes_portrait)->Name("BM_DetectRedEyes/portrait")->Unit(benchmark::kMillisecond);

void BM_DetectRedEyes_red_rich(benchmark::State& state) { Detect(state, RedRich()); }
BENCHMARK(BM_DetectRedEyes_red_rich)->Name("BM_DetectRedEyes/red_rich")->Unit(benchmark::kMillisecond);

void BM_RedEyeCorrect_2eyes(benchmark::State& state) {
    PrepareProgramHeap();
    VXMImagesRAW8_8 image;
    To88(facegen::RedEyePortrait(3, kWidth, kHeight, 14, 0).picture, image);
    VXMRectArray rects;
    // The two 14-pixel squares have their centres at x = 707 and 893, mirrored about the picture's
    // middle column, 800.
    rects.Append(VXMRect{700, 500, 714, 514});
    rects.Append(VXMRect{886, 500, 900, 514});
    VXMRedEyeParam param;
    InitRedEyeParamForAuto(param);
    for (auto _ : state) {
        // The same image is source and destination, so the correction works in place.
        CorrectRedEyes(&image, &image, &rects, 2, &param, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedEyeCorrect_2eyes)->Name("BM_RedEyeCorrect/2eyes")->Unit(benchmark::kMicrosecond);

void BM_SkinSmooth_4faces(benchmark::State& state) {
    PrepareProgramHeap();
    VXMContext context;
    context.dataFile = data::VXMDataFile::Open(VXM_DATA_FILE);
    const VXMSkinHue hue = SkinHueOf(context);
    const facegen::Scene scene = facegen::FacePicture(21, kWidth, kHeight, 4, 200, 320);
    VXMImagesRAW8_8 source, destination;
    To88(scene.picture, source);
    VXMFaceArray faces;
    // Each face becomes a square around its centre, corners in the order top left, top right,
    // bottom left, bottom right. Size 250 at (400, 300) gives h = 125 and corners from (275, 175)
    // to (525, 425).
    for (const facegen::Face& f : scene.faces) {
        const int32_t h = static_cast<int32_t>(f.size / 2);
        const int32_t x = static_cast<int32_t>(f.cx), y = static_cast<int32_t>(f.cy);
        faces.Append(VXMFacePosition{{{{x - h, y - h}, {x + h, y - h}, {x - h, y + h}, {x + h, y + h}}}, {}, 0});
    }
    for (auto _ : state) {
        SmoothSkinRegions(source, destination, faces, 6, hue);
        benchmark::ClobberMemory();
    }
    state.counters["faces"] = faces.count();
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinSmooth_4faces)->Name("BM_SkinSmooth/4faces")->Unit(benchmark::kMillisecond);

}  // namespace
