// The line scaler on a letter page at 300 dpi (2550 x 3300), 24 and 48 bits per pixel: 2:1 and
// 3:2 reductions and a 3x expansion, streamed line by line as the scan module drives it. Beside it
// libvips on the same image in this program: vips_shrink (its box average) for the reductions and
// vips_resize for the expansion. Bytes of input per second; libvips runs its pipeline on a worker
// thread even at concurrency 1, so its rows count the CPU time of the whole process.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "filters/crop_geometry/zoom/zoom_scaler.h"

#if QL_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

constexpr int kWidth = 2550, kHeight = 3300;

struct Ratio {
    int num, den;  // destination = source x num / den
};
constexpr Ratio kReduce2x{1, 2}, kReduce3to2{2, 3}, kExpand3x{3, 1};

std::vector<std::uint8_t> page(int bpp) {
    std::vector<std::uint8_t> b(std::size_t(kWidth) * kHeight * bpp / 8);
    std::mt19937 random(9);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
}

void BM_Zoom(benchmark::State& state, Ratio r, int bpp) {
    // The expansion runs on a smaller source so that one pass stays short.
    const int sw = r.num > r.den ? kWidth / 3 : kWidth, sh = r.num > r.den ? kHeight / 3 : kHeight;
    const int dw = sw * r.num / r.den, dh = sh * r.num / r.den;
    const auto src = page(bpp);
    const std::size_t lineIn = std::size_t(sw) * bpp / 8;
    std::vector<std::uint8_t> out(std::size_t(dw) * bpp / 8);
    for (auto _ : state) {
        void* h = nullptr;
        if (kImg_ZoomOpen(&h, dw, dh, sw, sh, bpp) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        for (int y = 0; y < sh; ++y) {
            std::int32_t ready = 0;
            kImg_ZoomSend(h, src.data() + y * lineIn, &ready);
            while (ready > 0) kImg_ZoomRead(h, out.data(), &ready);
        }
        benchmark::DoNotOptimize(out.data());
        kImg_ZoomClose(&h);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(lineIn) * sh);
}

#if QL_HAVE_VIPS
void BM_Zoom_Vips(benchmark::State& state, Ratio r, int bpp) {
    static const bool started = VIPS_INIT("zoom_bench") == 0;
    if (!started) {
        state.SkipWithError("vips did not start");
        return;
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    const int sw = r.num > r.den ? kWidth / 3 : kWidth, sh = r.num > r.den ? kHeight / 3 : kHeight;
    const auto src = page(bpp);
    const VipsBandFormat format = bpp == 48 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    const double factor = double(r.den) / r.num;
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(src.data(), std::size_t(sw) * sh * bpp / 8, sw, sh, 3, format);
        VipsImage* scaled = nullptr;
        const int rc = r.num < r.den ? vips_shrink(in, &scaled, factor, factor, nullptr)
                                     : vips_resize(in, &scaled, 1 / factor, "kernel", VIPS_KERNEL_LINEAR, nullptr);
        void* pixels = nullptr;
        std::size_t size = 0;
        if (rc == 0) pixels = vips_image_write_to_memory(scaled, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        if (scaled) g_object_unref(scaled);
        g_object_unref(in);
        if (rc != 0) {
            state.SkipWithError("vips failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()) * sh / kHeight * sw / kWidth);
}
#endif

BENCHMARK_CAPTURE(BM_Zoom, reduce2x / 24bpp, kReduce2x, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zoom, reduce2x / 48bpp, kReduce2x, 48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zoom, reduce3to2 / 24bpp, kReduce3to2, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zoom, reduce3to2 / 48bpp, kReduce3to2, 48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zoom, expand3x / 24bpp, kExpand3x, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zoom, expand3x / 48bpp, kExpand3x, 48)->Unit(benchmark::kMillisecond);
#if QL_HAVE_VIPS
BENCHMARK_CAPTURE(BM_Zoom_Vips, reduce2x / 24bpp, kReduce2x, 24)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Zoom_Vips, reduce2x / 48bpp, kReduce2x, 48)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Zoom_Vips, reduce3to2 / 24bpp, kReduce3to2, 24)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Zoom_Vips, reduce3to2 / 48bpp, kReduce3to2, 48)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Zoom_Vips, expand3x / 24bpp, kExpand3x, 24)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Zoom_Vips, expand3x / 48bpp, kExpand3x, 48)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
#endif

}  // namespace
