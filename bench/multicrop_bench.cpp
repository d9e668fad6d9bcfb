// The multi-crop plug-in's search on an A4 preview at the working resolution, and its cut-out of a
// photo turned by 10 degrees beside the scan module's own resampler on the same crop.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"
#include "scan_module/chain/mck_resampler.h"

namespace {

using tag_records::TagRecord;

// Measures the multi-crop search on a synthetic preview, and compares two ways of cutting a turned
// photo out of a larger image. lid paints the test pages, turnedImage keeps one per depth, and
// turnedCrop gives the corners that belong to them. The plug-in needs its settings loaded here and
// a set chosen with selectSet before search or adjust; the resampler benchmark runs without them.
void loadSet() {
    static const std::vector<std::uint8_t> file = [] {
        const std::vector<TagRecord> set = {
            {65535, 1, 1, 1},    {1, 1, 75, 1},       {2, 1, 0, 1},        {257, 1, 3000, 1},   {258, 1, 1000, 1},
            {259, 1, 50000, 1},  {260, 1, 8000, 1},   {263, 1, 3, 1},      {264, 1, 3, 1},      {265, 1, 3, 1},
            {266, 1, 3, 1},      {262, 1, 3, 1},      {514, 1, 2, 1},      {515, 1, 20, 1},     {516, 1, 100, 1},
            {513, 1, 3, 1},      {769, 1, 90, 1},     {770, 5, 30, 1},     {771, 3, 12, 10},    {772, 3, 5, 10},
            {1026, 1, 99999, 1}, {1027, 1, 99999, 1}, {1028, 1, 99999, 1}, {1029, 1, 99999, 1}, {1040, 3, 10, 1}};
        std::vector<TagRecord> all;
        // Four identical copies of the 25 records make 100, so the same values apply whichever set
        // is selected. The second argument of write tells how many records form one set.
        for (int k = 0; k < 4; ++k) all.insert(all.end(), set.begin(), set.end());
        return tag_records::write(all, std::uint32_t(set.size()));
    }();
    // The bytes are static because the plug-in is handed a bare pointer to them; they are built
    // once, while initialize runs on each call.
    mc::initialize(file.data());
}

struct Image {
    MC_IMAGE_INFO info{};
    std::vector<std::uint8_t> bytes;
};

// A white lid of w x h inches with photos (x, y, w, h inches, degrees), 8-bit or 16-bit RGB.
Image lid(int dpi, double w, double h, int bpp, const std::vector<std::array<double, 5>>& photos) {
    Image im;
    const int pb = bpp / 8;
    // Sizes are truncated, not rounded: 8.27 inches at 75 dpi is 620.25 and gives 620 pixels, or
    // 1860 bytes a line at 24 bits. Lines have no padding.
    im.info = MC_IMAGE_INFO{int(w * dpi), int(h * dpi), dpi, dpi, int(w * dpi) * pb, bpp, 0, 0};
    im.bytes.assign(std::size_t(im.info.lineBytes) * im.info.height, 0xFF);
    for (const auto& p : photos) {
        const double a = p[4] * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        for (int y = 0; y < im.info.height; ++y)
            for (int x = 0; x < im.info.width; ++x) {
                // Measured from the pixel's centre to the photo's first corner, which is also the
                // point the photo turns about.
                const double dx = x + 0.5 - p[0] * dpi, dy = y + 0.5 - p[1] * dpi;
                // Turns the offset back into the photo's own axes. Walking over page pixels and
                // asking whether each lies in the photo leaves no holes, which painting turned
                // photo pixels forward could do.
                const double u = dx * c + dy * s, v = -dx * s + dy * c;
                if (u < 0 || v < 0 || u >= p[2] * dpi || v >= p[3] * dpi) continue;
                std::uint8_t* q = im.bytes.data() + std::size_t(y) * im.info.lineBytes + std::size_t(x) * pb;
                // A shallow gradient between 60 and 139, well below the white lid: u = 400, v = 0
                // gives 60 + 20 = 80.
                const int level = 60 + int(u * 0.05 + v * 0.03) % 80;
                if (pb == 3) {
                    q[0] = q[1] = q[2] = std::uint8_t(level);
                } else {
                    // Scales 8 bits to 16, so 60 becomes 15420, matching the lid's 0xFFFF white.
                    const std::uint16_t l16 = std::uint16_t(level * 257);
                    for (int k = 0; k < 3; ++k) std::memcpy(q + 2 * k, &l16, 2);
                }
            }
    }
    return im;
}

void BM_MultiCropSearch(benchmark::State& state) {
    loadSet();
    static const Image a4 =
        lid(75, 8.27, 11.69, 24, {{0.5, 0.5, 4, 3, 0}, {5.0, 0.8, 2.8, 2.0, 10}, {1, 5, 5, 3.5, -4}});
    mc::selectSet(75);
    MC_SEARCH_RESULT r{};
    for (auto _ : state) {
        mc::search(a4.info, a4.bytes.data(), &r);
        benchmark::DoNotOptimize(r.count);
    }
    // The count is one higher than the number of photos, so three photos give 4; the counter below
    // takes the one off again.
    if (r.count != 4) state.SkipWithError("the three photos were not found");
    state.counters["crops"] = r.count - 1;
}
BENCHMARK(BM_MultiCropSearch)
    ->Name("BM_MultiCropSearch/A4_75dpi_working/3photos/T769_90")
    ->Unit(benchmark::kMillisecond);

// The crop of a 3 x 2 inch photo at 10 degrees on a 300-dpi image, as its corners in working pixels.
MCINFO turnedCrop() {
    MCINFO e{};
    const double a = 10 * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // These must describe the same photo as turnedImage, but in 75-dpi pixels while that image has
    // 300 dpi. The corners run round the photo: (112, 75), (334, 114), (308, 261) and (86, 222)
    // after truncation.
    const double X = 1.5 * 75, Y = 1.0 * 75, W = 3 * 75, H = 2 * 75;
    e.p[0] = {int(X), int(Y)};
    e.p[1] = {int(X + W * c), int(Y + W * s)};
    e.p[2] = {int(X + W * c - H * s), int(Y + W * s + H * c)};
    e.p[3] = {int(X - H * s), int(Y + H * c)};
    return e;
}

const Image& turnedImage(int bpp) {
    // Both images are built on the first call whichever depth is asked for, before the timed loop
    // starts.
    static const Image i24 = lid(300, 6, 5, 24, {{1.5, 1.0, 3, 2, 10}});
    static const Image i48 = lid(300, 6, 5, 48, {{1.5, 1.0, 3, 2, 10}});
    return bpp == 24 ? i24 : i48;
}

void BM_MCAdjust(benchmark::State& state) {
    loadSet();
    const Image& im = turnedImage(int(state.range(0)));
    const MCINFO crop = turnedCrop();
    mc::selectSet(300);
    std::int64_t pixels = 0;
    for (auto _ : state) {
        MC_IMAGE_INFO cut{};
        void* out = nullptr;
        if (mc::adjust(im.info, im.bytes.data(), crop, &cut, &out, 0) != 0) {
            state.SkipWithError("cut-out failed");
            break;
        }
        pixels += std::int64_t(cut.width) * cut.height;
        // The cut-out is a new buffer on each round and is the caller's to free.
        std::free(out);
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MCAdjust)->Name("BM_MCAdjust/24bpp/10deg")->Arg(24);
BENCHMARK(BM_MCAdjust)->Name("BM_MCAdjust/48bpp/10deg")->Arg(48);

void BM_MCKAdjustV2(benchmark::State& state) {
    const Image& im = turnedImage(int(state.range(0)));
    const MCINFO c = turnedCrop();
    const int depth = state.range(0) == 24 ? 8 : 16;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        SmBlock out;
        std::int32_t w = 0, h = 0;
        // Three corners are enough: p[2], opposite the first, follows from the others. They are in
        // 75-dpi pixels and the image in 300, so both resolutions are passed.
        if (MCK_AdjustImage_V2(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[3].x, c.p[3].y, im.bytes.data(), 300, 0, 0,
                               im.info.width, im.info.height, im.info.lineBytes, 3, depth, out, &w, &h, 1, 0, 0, 0, 0,
                               0, 0, 75) != 0) {
            state.SkipWithError("resampler failed");
            break;
        }
        pixels += std::int64_t(w) * h;
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MCKAdjustV2)->Name("BM_MCK_AdjustImage_V2/24bpp/10deg")->Arg(24);
BENCHMARK(BM_MCKAdjustV2)->Name("BM_MCK_AdjustImage_V2/48bpp/10deg")->Arg(48);

}  // namespace
