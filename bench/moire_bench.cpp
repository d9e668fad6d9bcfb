// The moire reduction through its execute, a line per call: a full 13 x 13 bell (every weight
// non-zero) on the interior filter and a 13 x 13 kernel of ones (the sliding box at 1 x 1), 24 and
// 48 bits, factors 1 and 2; beside libvips's vips_conv with the same integer mask on the same
// image (vips's worker thread timed by the wall clock). Input pixels per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "filters/crop_geometry/moire/testing/moire_fixture.h"

#if QL_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

using namespace moire_testing;

// Runs a synthetic RGB image through the moire filter line by line and, where libvips is
// available, the same kernels through vips_conv. benchContainer packs the kernels and the table
// that picks one by resolution; BM_Moire chooses the resolution and streamOnce feeds one whole
// image per iteration. Both sides report input pixels per second, so their figures compare
// directly.
constexpr int kWidth = 2400, kLines = 480;

std::vector<std::uint8_t> fullBell() { return moire::bellKernel(3.5); }

std::vector<std::uint8_t> benchContainer() {
    // The last number of each row is an index into Kernels: 600 dpi leads to the bell at 0 and 300
    // dpi to the box at 1. The order of the push_back calls below must match it.
    cf::Dictionary d = source({{600, 600, 1, 1, 0}, {600, 600, 2, 2, 0}, {300, 300, 1, 1, 1}, {300, 300, 2, 2, 1}});
    cf::Array k;
    k.push_back(cf::Value(kernelRows(fullBell())));
    k.push_back(cf::Value(kernelRows(moire::boxKernel(6))));
    d.set("Kernels", cf::Value(k));
    return container(d);
}

// The image a line per call into one destination band reused (the filter's work, not the
// collecting of its output).
std::uint8_t streamOnce(const Image& im, std::int32_t dpi, std::uint16_t factor, std::vector<std::uint8_t>& param,
                        std::vector<std::uint8_t>& band) {
    MoireExecuteRequest e{};
    e.destination.alignment = 4;
    e.destinationBuffer = band.data();
    e.factorX = e.factorY = factor;
    e.param = param.data();
    e.paramSize = static_cast<std::uint32_t>(param.size());
    e.deviceName = kKey;
    // One request serves the whole image, with a single source line described per call. The first
    // and last flags are set at y = 0 and y = 479 and mark where the image begins and ends for the
    // filter.
    for (int y = 0; y < im.height; ++y) {
        e.source = describe(im, dpi, 1);
        e.sourceBuffer = im.pixels.data() + std::size_t(y) * im.lineBytes;
        e.firstLine = y == 0;
        e.lastLine = y == im.height - 1;
        // The request is reused, so the line count of the previous call is cleared before the
        // next.
        e.destination.lines = 0;
        if (const std::uint8_t code = Execute(&e)) return code;
        benchmark::DoNotOptimize(band.data());
    }
    return 0;
}

void BM_Moire(benchmark::State& state, bool box, std::uint16_t depth, std::uint16_t factor) {
    std::vector<std::uint8_t> c = benchContainer();
    const Image im = image(kWidth, kLines, 3, depth, 5);
    // Room for sixteen source lines and 64 bytes more, although each call feeds just one line.
    std::vector<std::uint8_t> band(std::size_t(im.lineBytes) * 16 + 64, 0);
    // The resolution is what selects the kernel, through the table in benchContainer.
    const std::int32_t dpi = box ? 300 : 600;
    for (auto _ : state) {
        if (streamOnce(im, dpi, factor, c, band) != 0) {
            state.SkipWithError("the execute failed");
            return;
        }
    }
    // Input pixels are counted, 2400 x 480 = 1,152,000 per iteration, whatever the reduction
    // factor.
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kLines);
}

#if QL_HAVE_VIPS
void BM_Moire_VipsConv(benchmark::State& state, bool box, std::uint16_t depth) {
    // The static runs the library's start-up once per process, however many cases are registered.
    static const bool started = VIPS_INIT("moire_bench") == 0;
    if (!started) {
        state.SkipWithError("vips did not start");
        return;
    }
    vips_concurrency_set(1);
    // With the operation cache off, no round can be answered from an earlier result.
    vips_cache_set_max(0);
    const std::vector<std::uint8_t> k = box ? moire::boxKernel(6) : fullBell();
    double weights[169];
    double total = 0;
    // Kernel rows lie 16 bytes apart with 13 weights used: i = 14 is row 1, column 1, at byte 17.
    // The sum becomes the mask's scale, 169 for the box of ones, which keeps the brightness level.
    for (int i = 0; i < 169; ++i) total += weights[i] = k[std::size_t((i / 13) * 16 + i % 13)];
    VipsImage* mask = vips_image_new_matrix_from_array(13, 13, weights, 169);
    vips_image_set_double(mask, "scale", total);
    const Image im = image(kWidth, kLines, 3, depth, 5);
    for (auto _ : state) {
        // vips uses these pixels without copying them, so im must outlive in. The width comes from
        // the line stride because vips expects rows without gaps.
        VipsImage* in = vips_image_new_from_memory(im.pixels.data(), im.pixels.size(), im.lineBytes / im.bpp(), kLines,
                                                   3, depth == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        const int rc = vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
        void* pixels = nullptr;
        std::size_t size = 0;
        // vips evaluates lazily: vips_conv only sets up the operation, and the pixels are computed
        // here. The returned buffer belongs to the caller.
        if (rc == 0) pixels = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        if (out) g_object_unref(out);
        g_object_unref(in);
        if (rc != 0) {
            state.SkipWithError("vips failed");
            break;
        }
    }
    g_object_unref(mask);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kLines);
}
#endif

}  // namespace

// The macro turns the case name into a string, so it need not be an identifier. The arguments
// after it are box, depth and factor.
BENCHMARK_CAPTURE(BM_Moire, interior / 24bpp / 1x1, false, 8, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, interior / 24bpp / 2x2, false, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, interior / 48bpp / 1x1, false, 16, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, interior / 48bpp / 2x2, false, 16, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, box / 24bpp / 1x1, true, 8, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, box / 24bpp / 2x2, true, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, box / 48bpp / 1x1, true, 16, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Moire, box / 48bpp / 2x2, true, 16, 2)->Unit(benchmark::kMillisecond);
#if QL_HAVE_VIPS
BENCHMARK_CAPTURE(BM_Moire_VipsConv, interior / 24bpp / 1x1, false, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Moire_VipsConv, interior / 48bpp / 1x1, false, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
