// The backlight correction's hot loops: the image samplers (bytes of image per second), the
// smoothing and the expansion (map samples per second), the correction of a 600-dpi letter page
// (bytes of image per second), and a whole map build of that page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "correction/backlight/blc.h"
#include "correction/backlight/gmd.h"

namespace {

// Times the backlight correction at two levels, on images held in memory and built from fixed
// seeds before the timed loop starts. The lower-level benchmarks hand random samples directly to
// the samplers, the smoothing and the expansion. The page benchmarks work through a BlcInfo handle
// kept in a Page, on which BlcCreateGrayDim runs before the options and the tables are set and the
// correction is applied. What a benchmark counts as its bytes or items is fixed by its own last
// line, so rates compare directly only where the unit is the same.
constexpr uint32_t kLetterW = 5100, kLetterH = 6600;  // 8.5 x 11 in at 600 dpi

// Each draw of the generator supplies four bytes, lowest first. The second bound of the inner loop
// cuts the last group short: with bytes = 6 the second draw fills only v[4] and v[5].
std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < bytes; i += 4) {
        const uint32_t r = rng();
        for (size_t k = 0; k < 4 && i + k < bytes; ++k) v[i + k] = uint8_t(r >> (8 * k));
    }
    return v;
}

void BM_Gmd(benchmark::State& state, GmdSampler sampler, uint32_t B, uint32_t channels, uint32_t bits) {
    const uint32_t w = 2400, h = 1800;
    // The row step is in bytes, without padding: 16-bit RGB gives 2400 * 3 * 2 = 14400.
    const uint32_t rowStep = w * channels * (bits / 8);
    std::vector<uint8_t> image = noise(size_t(rowStep) * h, 1);
    // One map sample stands for each block begun, so both divisions round up. With B = 16 the map
    // is 150 x 113, its last row covering only the 8 image rows left after 112 * 16 = 1792.
    std::vector<uint16_t> map(size_t((w + B - 1) / B) * ((h + B - 1) / B));
    for (auto _ : state) {
        sampler(image.data(), w, h, bits, rowStep, map.data(), nullptr, nullptr, nullptr, 500);
        benchmark::DoNotOptimize(map.data());
    }
    // The rate counts the image bytes read and not the map samples written, so figures for
    // different B compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// The arguments are both pasted into an identifier and turned into text, so model, bits and B have
// to be plain tokens; Gray, 8 and 2 give the name BM_GmdGray8_B2. The channel count has to suit
// the sampler, since BM_Gmd derives the row step and image size from it.
#define GMD_BENCH(model, bits, B, fn, channels) \
    BENCHMARK_CAPTURE(BM_Gmd, model##bits##_B##B, fn, B, channels, bits)->Name("BM_Gmd" #model #bits "_B" #B)
GMD_BENCH(Gray, 8, 2, Create2x2SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 8, 4, Create4x4SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 8, 8, Create8x8SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 8, 16, Create16x16SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 16, 2, Create2x2SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 16, 4, Create4x4SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 16, 8, Create8x8SampledGMDFromGrayImg, 1);
GMD_BENCH(Gray, 16, 16, Create16x16SampledGMDFromGrayImg, 1);
GMD_BENCH(RGB, 8, 2, Create2x2SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 8, 4, Create4x4SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 8, 8, Create8x8SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 8, 16, Create16x16SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 16, 2, Create2x2SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 16, 4, Create4x4SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 16, 8, Create8x8SampledGMDFromRGBImg, 3);
GMD_BENCH(RGB, 16, 16, Create16x16SampledGMDFromRGBImg, 3);

void BM_Gauss55_2000x2000(benchmark::State& state) {
    const uint32_t n = 2000;
    // Two random bytes make one 16-bit sample, hence the factor 2 here and the uint16_t view
    // below.
    std::vector<uint8_t> bytes = noise(size_t(n) * n * 2, 2);
    const auto* src = reinterpret_cast<const uint16_t*>(bytes.data());
    std::vector<uint16_t> dst(size_t(n) * n);
    for (auto _ : state) {
        Gaussian55(src, n, n, dst.data(), nullptr, nullptr, nullptr, 500);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n * n);
}
BENCHMARK(BM_Gauss55_2000x2000);

// The M and L maps of a 4000 x 3000 region expanded to its 2000 x 1500 H size; items are the
// samples written, one M and one L sample per destination position.
void BM_Expand(benchmark::State& state) {
    // The map sizes follow from 4000 x 3000 by rounding up: divided by 16 it gives 250 x 188,
    // divided by 256 it gives 16 x 12. The factor 2 is the bytes per sample.
    std::vector<uint8_t> m = noise(250 * 188 * 2, 3), l = noise(16 * 12 * 2, 4);
    std::vector<uint16_t> mo(2000 * 1500), lo(2000 * 1500);
    for (auto _ : state) {
        ExpandMLGray(reinterpret_cast<const uint16_t*>(m.data()), 250, 188, reinterpret_cast<const uint16_t*>(l.data()),
                     16, 12, mo.data(), lo.data(), 2000, 1500, nullptr, nullptr, nullptr, 500);
        benchmark::DoNotOptimize(mo.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * 2000 * 1500);
}
BENCHMARK(BM_Expand);

// A 600-dpi letter page with its maps built and the tables of a moderate backlight correction.
struct Page {
    BlcIMGDESC desc{};
    std::vector<uint8_t> image;
    // Owned by the Page: the constructor makes it and the destructor disposes of it, so a Page is
    // used in place and not copied. The constructor builds no maps; each benchmark calls
    // BlcCreateGrayDim itself.
    BlcInfo* handle = nullptr;
    explicit Page(int bits) {
        desc.width = kLetterW;
        desc.height = kLetterH;
        desc.storage = kBlcStorageMemory;
        desc.colour = kBlcColourRGB;
        desc.bits = uint8_t(bits);
        // A photograph-like page: smooth colour fields from dark to bright with sensor noise.
        image.resize(size_t(kLetterW) * kLetterH * 3 * (bits / 8));
        std::mt19937 rng(5);
        for (uint32_t y = 0; y < kLetterH; ++y)
            for (uint32_t x = 0; x < kLetterW; ++x)
                for (uint32_t c = 0; c < 3; ++c) {
                    // Each channel rises along x at its own rate and wraps at 256. At x = 4000, y
                    // = 0 the ramps give 100, 200 and 300, the last wrapping to 44, before noise
                    // of 0 to 7 is added.
                    const uint32_t v = (x * (c + 1) / 40 + y / 30 + (rng() & 7)) % 256;
                    const size_t i = (size_t(y) * kLetterW + x) * 3 + c;
                    if (bits == 8) {
                        image[i] = uint8_t(v);
                    } else {
                        const uint16_t w = uint16_t(v * 257 + (rng() & 255));
                        // Here i counts samples, so the byte position is 2 * i; memcpy stores the
                        // sample in the machine's own byte order.
                        std::memcpy(&image[2 * i], &w, 2);
                    }
                }
        handle = BlcCreateBlcInfo(&desc, nullptr, 0);
    }
    ~Page() { BlcDisposeBlcInfo(handle); }
    // The descriptor points into image without copying it, so it must not outlive the Page.
    BlcIDS source() { return BlcIDS{image.data(), 0, kBlcSourceMemory}; }
};

void BM_BlcBuildMaps_Letter600(benchmark::State& state) {
    Page page(8);
    BlcIDS src = page.source();
    for (auto _ : state) BlcCreateGrayDim(page.handle, &src, &page.desc, nullptr, nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.image.size()));
}
BENCHMARK(BM_BlcBuildMaps_Letter600)->Unit(benchmark::kMillisecond);

template <int Bits>
void BM_BlcApply(benchmark::State& state) {
    Page page(Bits);
    BlcIDS src = page.source();
    // Maps, options and tables are prepared once, outside the timed loop, so the figure holds the
    // correction alone.
    BlcCreateGrayDim(page.handle, &src, &page.desc, nullptr, nullptr);
    const BlcOptions options{2, 3};
    BlcSetCorrectionOptions(page.handle, &options);
    BlcSetupLUT(page.handle, 1000, 1700, Bits);
    // The same descriptor is passed twice: the page is corrected in place, and each pass works on
    // what the previous one left.
    for (auto _ : state) BlcApplyCorrection(page.handle, &src, &src, &page.desc, nullptr, nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.image.size()));
}
BENCHMARK(BM_BlcApply<8>)->Name("BM_BlcApply8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlcApply<16>)->Name("BM_BlcApply16")->Unit(benchmark::kMillisecond);

}  // namespace
