// The correction library front's hot loops on a 300-dpi letter page (bytes of image per second, one
// core): the correction without backlight and saturation (three look-ups a pixel), with both, and
// the analysis from memory and from a raw file on tmpfs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "correction/front/lm2_internal.h"

namespace {

// Times the correction and the analysis on one synthetic page, whose samples come from page and
// whose description comes from descOf. For the correction, prepared takes a handle through
// creation, initialisation, analysis, calculation and settings in that order, leaving only
// LM2ImageCorrection in the timed loop. The analysis benchmarks need just a created handle and
// read the page either from memory or from a temporary file. Steps that fail are reported through
// SkipWithError instead of giving a figure.
constexpr uint16_t kW = 2550, kH = 3300;  // 8.5 x 11 in at 300 dpi

// A page of smooth tones with noise: every level occupied, realistic gray maps.
std::vector<uint8_t> page(uint8_t bits, uint32_t offset) {
    const size_t samples = size_t(kW) * kH * 3;
    // The offset bytes in front stay zero and the samples start right after them, which lets the
    // file benchmark place its image behind a gap.
    std::vector<uint8_t> v(offset + samples * (bits / 8));
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            for (int k = 0; k < 3; ++k) {
                // A ramp across the width plus one of 0 to 99 that restarts every 400 rows,
                // wrapped at 256: x = 2540, y = 40 gives 254 + 10 = 264, which becomes 8.
                const int base = int((x * 255) / kW + (y % 400) / 4) % 256;
                // The channels are set 10 levels apart, and the clamp keeps the sum within 8 bits:
                // base 250 with noise 8 in the third channel gives 278, stored as 255.
                const int s = std::clamp(base + noise(rng) + 10 * k, 0, 255);
                const size_t i = (size_t(y) * kW + x) * 3 + k;
                if (bits == 8) {
                    v[offset + i] = uint8_t(s);
                } else {
                    // Multiplying by 257 spreads 0 to 255 over the full 16-bit range, 255 becoming
                    // exactly 65535.
                    const uint16_t w = uint16_t(s * 257);
                    std::memcpy(&v[offset + 2 * i], &w, 2);
                }
            }
    return v;
}

// The storage has to agree with the kind of LmIDS used beside it: kLmStorageMemory goes with
// kLmSourceMemory, kLmStorageFile with kLmSourceFile.
LmIMGDESC descOf(uint8_t bits, uint16_t storage) { return LmIMGDESC{kW, kH, 0, 0, 0, 0, storage, kLmColourRGB, bits}; }

LmInfo* prepared(uint8_t bits, const LmIDS& src, bool backlight, bool saturation) {
    const LmIMGDESC d = descOf(bits, kLmStorageMemory);
    LmInfo* h = LM2CreateLmInfo(&d, nullptr, 0);
    // The chain keeps the calls in order and stops at the first failure; the handle is tested
    // first, so no later call receives a null one. Callers get nullptr if any step fails.
    if (!h || LM2InitLmParam(h, &d, nullptr) != 0 || LM2ImageAnalyze(h, &src, &d, nullptr, nullptr) != 0 ||
        LM2CalculateParam(h) != 0 || LM2SetGammaValue(h, 1000, backlight ? 1600 : 1000) != 0 ||
        LM2SetBlcThrParam(h, 1, 2) != 0)
        return nullptr;
    // Written straight into the parameters after the last set-up call, so that none of those calls
    // can replace it.
    if (!saturation) h->h.param->satX = -1;
    return h;
}

void BM_Correct(benchmark::State& state, uint8_t bits, bool backlight, bool saturation) {
    std::vector<uint8_t> image = page(bits, 0);
    const LmIDS src{image.data(), 0, kLmSourceMemory, 0};
    LmInfo* h = prepared(bits, src, backlight, saturation);
    if (!h) {
        state.SkipWithError("preparation failed");
        return;
    }
    const LmIMGDESC d = descOf(bits, kLmStorageMemory);
    for (auto _ : state) {
        // Source and destination are the same descriptor, so the image is corrected in place and
        // the next pass starts from this result.
        if (LM2ImageCorrection(h, &src, &src, &d, nullptr, nullptr) != 0) state.SkipWithError("correction failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
    LM2DisposeLmInfo(h);
}
BENCHMARK_CAPTURE(BM_Correct, 8_NoBlc, 8, false, false)->Name("BM_LmCorrect8_NoBlc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Correct, 16_NoBlc, 16, false, false)->Name("BM_LmCorrect16_NoBlc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Correct, 8_BlcSat, 8, true, true)->Name("BM_LmCorrect8_BlcSat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Correct, 16_BlcSat, 16, true, true)->Name("BM_LmCorrect16_BlcSat")->Unit(benchmark::kMillisecond);

// The analysis on one handle (its histograms accumulate; the time does not depend on them).
void BM_Analyze(benchmark::State& state, uint8_t bits) {
    std::vector<uint8_t> image = page(bits, 0);
    const LmIDS src{image.data(), 0, kLmSourceMemory, 0};
    const LmIMGDESC d = descOf(bits, kLmStorageMemory);
    LmInfo* h = LM2CreateLmInfo(&d, nullptr, 0);
    for (auto _ : state)
        if (!h || LM2ImageAnalyze(h, &src, &d, nullptr, nullptr) != 0) state.SkipWithError("analysis failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
    LM2DisposeLmInfo(h);
}
BENCHMARK_CAPTURE(BM_Analyze, 8, 8)->Name("BM_LmAnalyze8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Analyze, 16, 16)->Name("BM_LmAnalyze16")->Unit(benchmark::kMillisecond);

// The same page as a raw file at offset 256 on tmpfs; compare with BM_LmAnalyze8.
void BM_LmAnalyzeFile(benchmark::State& state) {
    // The 256 here is the gap before the samples; it has to match the offset in src and the amount
    // taken off the byte count at the end.
    const std::vector<uint8_t> image = page(8, 256);
    const std::string path = "/dev/shm/divur_bench_" + std::to_string(::getpid()) + ".raw";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The page has to go out in a single write of 25245256 bytes; a shorter count is treated as a
    // failure.
    const bool written = fd >= 0 && ::write(fd, image.data(), image.size()) == ssize_t(image.size());
    if (fd >= 0) ::close(fd);
    if (!written) {
        state.SkipWithError("cannot write the file on /dev/shm");
        return;
    }
    // The descriptor holds a pointer into path, so path has to stay alive and unchanged while src
    // is in use.
    const LmIDS src{path.c_str(), 256, kLmSourceFile, 0};
    const LmIMGDESC d = descOf(8, kLmStorageFile);
    LmInfo* h = LM2CreateLmInfo(&d, nullptr, 0);
    for (auto _ : state)
        if (!h || LM2ImageAnalyze(h, &src, &d, nullptr, nullptr) != 0) state.SkipWithError("analysis failed");
    LM2DisposeLmInfo(h);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size() - 256));
    ::unlink(path.c_str());
}
BENCHMARK(BM_LmAnalyzeFile)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to the program's main function, so a program that contains this code cannot link a
// second one.
BENCHMARK_MAIN();
