// The 3D-table conversion on a letter-wide line at 600 dpi through a random 17-point lattice, in
// the three modes the scan module and the driver use; beside it LittleCMS on the same lattice and
// pixels (default flags, and without its optimisations). Pixels per second.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
#include <random>
#include <vector>

#include "filters/crop_geometry/fsh_table/fsh_table.h"

namespace {

constexpr std::uint32_t kPixels = 5100;
constexpr std::uint16_t kGrid = 17;

enum class Mode { U8toU8, U8toU16, U16toU16 };

template <class T>
std::vector<T> randomLattice(std::uint32_t top) {
    std::mt19937 random(3);
    std::vector<T> l(std::size_t(kGrid) * kGrid * kGrid * 3);
    for (auto& v : l) v = static_cast<T>(random() % (top + 1));
    return l;
}

std::vector<std::uint8_t> randomBytes(std::size_t n) {
    std::mt19937 random(4);
    std::vector<std::uint8_t> b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
}

void counters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_FSHExec(benchmark::State& state, Mode mode) {
    const bool wideIn = mode == Mode::U16toU16, wideOut = mode != Mode::U8toU8;
    const FSHParam p{static_cast<std::uint16_t>(wideOut ? 0xF101 : 0xF100), static_cast<std::uint16_t>(wideIn ? 16 : 8),
                     3, kGrid, kGrid, kGrid, nullptr, nullptr, nullptr};
    void* work = nullptr;
    if (FSHAlloc(&work, &p) != 0) {
        state.SkipWithError("FSHAlloc failed");
        return;
    }
    const auto l8 = randomLattice<std::uint8_t>(255);
    const auto l16 = randomLattice<std::uint16_t>(65535);
    const auto in = randomBytes(kPixels * 3 * (wideIn ? 2 : 1));
    std::vector<std::uint8_t> out(kPixels * 3 * (wideOut ? 2 : 1));
    const void* lattice = wideOut ? static_cast<const void*>(l16.data()) : l8.data();
    for (auto _ : state) {
        FSHExec(&work, in.data(), out.data(), lattice, kPixels, 3, 3);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state);
    FSHFree(&work);
}

// The same lattice as a LittleCMS pipeline: per-axis curves put the grid 0, 16, ..., 240, 255 on
// the even nodes of a 33-point table whose odd nodes hold the tetrahedral value between them.
cmsHTRANSFORM lcmsTransform(Mode mode, cmsUInt32Number flags) {
    const auto lattice = randomLattice<std::uint16_t>(65535);
    const cmsUInt32Number fine = 2 * kGrid - 1;
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* curves[3];
    std::vector<cmsUInt16Number> table(4096);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double x = i / 4095.0 * 255;
        const double k = x >= 240 ? 15 + (x - 240) / 15 : x / 16;  // the cell position on the grid
        table[i] = static_cast<cmsUInt16Number>(std::lround(k / 16 * 65535));
    }
    for (auto& c : curves) c = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    for (auto& c : curves) cmsFreeToneCurve(c);
    std::vector<cmsUInt16Number> clut(std::size_t(fine) * fine * fine * 3);
    const auto at = [&](std::size_t a, std::size_t b, std::size_t c, int ch) {
        return double(lattice[((a * kGrid + b) * kGrid + c) * 3 + ch]);
    };
    for (std::size_t a = 0; a < fine; ++a)
        for (std::size_t b = 0; b < fine; ++b)
            for (std::size_t c = 0; c < fine; ++c)
                for (int ch = 0; ch < 3; ++ch) {
                    // Mid-points: the mean of the coarse corners along the odd axes, in falling order of
                    // equal fractions (all one half), which is the tetrahedral value there.
                    const std::size_t a0 = a / 2, b0 = b / 2, c0 = c / 2;
                    const std::size_t a1 = a0 + a % 2, b1 = b0 + b % 2, c1 = c0 + c % 2;
                    const double v = (at(a0, b0, c0, ch) + at(a1, b1, c1, ch)) / 2;
                    clut[((a * fine + b) * fine + c) * 3 + ch] = static_cast<cmsUInt16Number>(std::lround(v));
                }
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocCLut16bit(nullptr, fine, 3, 3, clut.data()));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigAbstractClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigRgbData);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    const cmsUInt32Number in = mode == Mode::U16toU16 ? TYPE_RGB_16 : TYPE_RGB_8;
    const cmsUInt32Number out = mode == Mode::U8toU8 ? TYPE_RGB_8 : TYPE_RGB_16;
    cmsHTRANSFORM t = cmsCreateTransform(profile, in, nullptr, out, INTENT_PERCEPTUAL, flags);
    cmsCloseProfile(profile);
    return t;
}

void BM_FSHExec_Lcms(benchmark::State& state, Mode mode, cmsUInt32Number flags) {
    cmsHTRANSFORM t = lcmsTransform(mode, flags);
    if (!t) {
        state.SkipWithError("no transform");
        return;
    }
    const auto in = randomBytes(kPixels * 3 * (mode == Mode::U16toU16 ? 2 : 1));
    std::vector<std::uint8_t> out(kPixels * 3 * (mode == Mode::U8toU8 ? 1 : 2));
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state);
    cmsDeleteTransform(t);
}

BENCHMARK_CAPTURE(BM_FSHExec, U8toU8/17/5100px, Mode::U8toU8);
BENCHMARK_CAPTURE(BM_FSHExec, U8toU16/17/5100px, Mode::U8toU16);
BENCHMARK_CAPTURE(BM_FSHExec, U16toU16/17/5100px, Mode::U16toU16);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU8/default, Mode::U8toU8, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU8/nooptimize, Mode::U8toU8, cmsFLAGS_NOOPTIMIZE);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU16/default, Mode::U8toU16, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU16/nooptimize, Mode::U8toU16, cmsFLAGS_NOOPTIMIZE);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U16toU16/default, Mode::U16toU16, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U16toU16/nooptimize, Mode::U16toU16, cmsFLAGS_NOOPTIMIZE);

}  // namespace
