// The 3D-table conversion on a letter-wide line at 600 dpi through a random 17-point lattice, in
// the three modes the scan module and the driver use; beside it LittleCMS on the same lattice and
// pixels (default flags, and without its optimisations). Pixels per second.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
#include <random>
#include <vector>

#include "filters/crop_geometry/fsh_table/fsh_table.h"
#include "filters/crop_geometry/fsh_table/testing/lcms_lattice.h"

namespace {

constexpr std::uint32_t kPixels = 5100;
constexpr std::uint16_t kGrid = 17;

// Each name gives the input sample width, then the output width.
enum class Mode { U8toU8, U8toU16, U16toU16 };

// Returns 17 * 17 * 17 * 3 = 14,739 values from 0 to top inclusive. The fixed seed gives the same
// lattice on every call, so the FSH and LittleCMS runs with 16-bit output share their table. top
// must stay below the largest 32-bit value, or top + 1 wraps to zero and the modulo divides by it.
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
    // The two widths are independent: U8toU16 reads bytes but writes 16-bit samples, so only the
    // output is wide.
    const bool wideIn = mode == Mode::U16toU16, wideOut = mode != Mode::U8toU8;
    // The first field follows the output width and the second the input width; both must agree
    // with the buffers and the lattice chosen below.
    const FSHParam p{static_cast<std::uint16_t>(wideOut ? 0xF101 : 0xF100),
                     static_cast<std::uint16_t>(wideIn ? 16 : 8),
                     3,
                     kGrid,
                     kGrid,
                     kGrid,
                     nullptr,
                     nullptr,
                     nullptr};
    void* work = nullptr;
    if (FSHAlloc(&work, &p) != 0) {
        state.SkipWithError("FSHAlloc failed");
        return;
    }
    const auto l8 = randomLattice<std::uint8_t>(255);
    const auto l16 = randomLattice<std::uint16_t>(65535);
    const auto in = randomBytes(kPixels * 3 * (wideIn ? 2 : 1));
    std::vector<std::uint8_t> out(kPixels * 3 * (wideOut ? 2 : 1));
    // Lattice entries have the output's width, not the input's. The cast gives both arms of the
    // conditional a common type, which pointers to 16-bit and 8-bit values lack.
    const void* lattice = wideOut ? static_cast<const void*>(l16.data()) : l8.data();
    for (auto _ : state) {
        FSHExec(&work, in.data(), out.data(), lattice, kPixels, 3, 3);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state);
    FSHFree(&work);
}

// The lattice is 16-bit in every mode, even for 8-bit output; only the pixel formats and the input
// depth vary. The fsh_testing qualifier selects the helper rather than this function of the same
// name.
cmsHTRANSFORM lcmsTransform(Mode mode, cmsUInt32Number flags) {
    const cmsUInt32Number in = mode == Mode::U16toU16 ? TYPE_RGB_16 : TYPE_RGB_8;
    const cmsUInt32Number out = mode == Mode::U8toU8 ? TYPE_RGB_8 : TYPE_RGB_16;
    return fsh_testing::lcmsTransform(randomLattice<std::uint16_t>(65535), in, out, flags,
                                      mode == Mode::U16toU16 ? 16 : 8);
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
        // LittleCMS takes the length in pixels, not bytes, so kPixels is right for both sample
        // widths.
        cmsDoTransform(t, in.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    counters(state);
    cmsDeleteTransform(t);
}

// The second macro argument is only turned into text for the benchmark's name, so 17 and 5100
// there have to be kept in step with kGrid and kPixels by hand.
BENCHMARK_CAPTURE(BM_FSHExec, U8toU8 / 17 / 5100px, Mode::U8toU8);
BENCHMARK_CAPTURE(BM_FSHExec, U8toU16 / 17 / 5100px, Mode::U8toU16);
BENCHMARK_CAPTURE(BM_FSHExec, U16toU16 / 17 / 5100px, Mode::U16toU16);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU8 / default, Mode::U8toU8, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU8 / nooptimize, Mode::U8toU8, cmsFLAGS_NOOPTIMIZE);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU16 / default, Mode::U8toU16, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U8toU16 / nooptimize, Mode::U8toU16, cmsFLAGS_NOOPTIMIZE);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U16toU16 / default, Mode::U16toU16, 0);
BENCHMARK_CAPTURE(BM_FSHExec_Lcms, U16toU16 / nooptimize, Mode::U16toU16, cmsFLAGS_NOOPTIMIZE);

}  // namespace
