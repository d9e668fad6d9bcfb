// The built-in line stages on scanner-wide lines: bytes (or pixels) per second of one core. A
// scanner delivers at most about 40 MB/s; each stage should manage ten times that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/colour/testing/icc_writer.h"
#include "scan_module/chain/stage_filters.h"

namespace {

// Times the line stages one at a time. A benchmark lets the stage's initialize function fill a
// work object, then passes that object and the stage's line function to run, which restores the
// same random line before every call. One buffer, large enough for 16-bit RGB, serves all these
// stages, and those with smaller samples count fewer bytes of it. The histogram and the gamma
// table have loops of their own, because one needs its state reset between calls and the other
// handles no line.
constexpr std::int32_t kWidth = 40800;  // 8.5 in at 4800 dpi

// One generator with a fixed seed serves the whole program, so the sequence repeats from run to
// run, but the data a benchmark receives depends on which ones drew from it earlier.
std::mt19937& rng() {
    static std::mt19937 r(11);
    return r;
}

// A line buffer of RGB 16-bit pixels, filled at random.
struct Line {
    // The 8 extra words lie beyond the last pixel and are filled and copied with the rest: run
    // copies 244816 bytes, while 40800 pixels of 6 bytes make 244800.
    std::vector<std::uint16_t> words = std::vector<std::uint16_t>(kWidth * 3 + 8);
    Line() {
        for (auto& w : words) w = static_cast<std::uint16_t>(rng()());
    }
    // The line functions take bytes; keeping the storage as 16-bit words gives the buffer the
    // alignment that 16-bit samples need.
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(words.data()); }
};

// Stands in for a stage's table. The contents are arbitrary, so a stage's output means nothing
// here and only its time counts.
SmBlock randomBlock(std::size_t bytes) {
    SmBlock b = SmAllocate(bytes);
    for (std::size_t i = 0; i < bytes; ++i) b.get()[i] = static_cast<std::uint8_t>(rng()());
    return b;
}

// Each iteration starts from the same random line: a stage run over its own output would drift
// towards a few table entries and look faster than it is. The copy is timed with the stage, so the
// figures are lower bounds; BM_LineCopy shows the copy alone.
template <typename Work, typename Op>
void run(benchmark::State& state, Work* work, Op op, std::int64_t bytesPerLine) {
    const Line source;
    Line line;
    for (auto _ : state) {
        std::memcpy(line.words.data(), source.words.data(), source.words.size() * 2);
        op(work, line.bytes());
        // Makes the compiler assume that memory is read at this point, so that it cannot drop the
        // writes to the line.
        benchmark::ClobberMemory();
    }
    // A count of 0 leaves the rate to the caller, as blackWhitePack does to report pixels instead.
    if (bytesPerLine > 0) state.SetBytesProcessed(state.iterations() * bytesPerLine);
}

void BM_LineCopy(benchmark::State& state) {
    // A stage that does nothing goes through the same loop, so this time can be set against that
    // of the other stages run there.
    run(
        state, static_cast<void*>(nullptr), [](void*, std::uint8_t*) { return 1; }, std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_LineCopy);

void BM_Tone16_RGB(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::unique_ptr<SMTone16Work> w;
    tone_16_initialize(w, randomBlock(kTone16BlockBytes), kWidth, 1, 3, count);
    run(state, w.get(), tone_16_set_and_get_line, std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_Tone16_RGB)->Arg(1)->Arg(3);

void BM_Tone16to8(benchmark::State& state) {
    std::unique_ptr<SMTone8Work> w;
    tone_16_8_initialize(w, randomBlock(kTone16To8BlockBytes), kWidth, 1, 3, 3);
    run(state, w.get(), tone_16_8_set_and_get_line, std::int64_t{kWidth} * 6);  // input bytes
}
BENCHMARK(BM_Tone16to8);

void BM_Tone8(benchmark::State& state) {
    std::unique_ptr<SMTone8Work> w;
    tone_8_initialize(w, randomBlock(kTone8BlockBytes), kWidth, 1, 3, 3);
    // Only 3 bytes per pixel are counted, 122400 a line, yet run still copies the full 244816, so
    // the copy weighs more here than in the 16-bit figures.
    run(state, w.get(), tone_8_set_and_get_line, std::int64_t{kWidth} * 3);
}
BENCHMARK(BM_Tone8);

void BM_Tone8Gray(benchmark::State& state) {
    std::unique_ptr<SMTone8Work> w;
    tone_8_gray_initialize(w, randomBlock(65536), kWidth, 1, 3);
    run(state, w.get(), tone_8_gray_set_and_get_line, std::int64_t{kWidth} * 3);
}
BENCHMARK(BM_Tone8Gray);

void BM_Degamma(benchmark::State& state) {
    std::unique_ptr<SMGammaWork> w;
    degamma_initialize(w, kWidth, 1, 3, 2.2);
    run(state, w.get(), degamma_set_and_get_line, std::int64_t{kWidth} * 6);  // output bytes
}
BENCHMARK(BM_Degamma);

void BM_Gamma16(benchmark::State& state) {
    std::unique_ptr<SMGammaWork> w;
    gamma_16_initialize(w, kWidth, 1, 3, 2.2);
    run(state, w.get(), gamma_16_set_and_get_line, std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_Gamma16);

void BM_Conv16to8(benchmark::State& state) {
    std::unique_ptr<SMConv16to8Work> w;
    conv16to8_initialize(w, kWidth, 1, 3);
    run(state, w.get(), conv16to8_set_and_get_line, std::int64_t{kWidth} * 6);  // input bytes
}
BENCHMARK(BM_Conv16to8);

void BM_RgbToGray8(benchmark::State& state) {
    std::unique_ptr<SMRgbToGrayWork> w;
    rgbToGray_initialize(w, 0, kWidth, 1, 8, 1);
    run(state, w.get(), rgbToGray_set_and_get_line, std::int64_t{kWidth} * 3);
}
BENCHMARK(BM_RgbToGray8);

void BM_RgbToGray16(benchmark::State& state) {
    std::unique_ptr<SMRgbToGrayWork> w;
    rgbToGray_initialize(w, 0, kWidth, 1, 16, 1);
    run(state, w.get(), rgbToGray_set_and_get_line, std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_RgbToGray16);

void blackWhitePack(benchmark::State& state, std::int32_t depth) {
    std::unique_ptr<SMBlackWhiteWork> w;
    // The value passed is the middle of the sample range at either depth: 128 of 256, or 0x8000 of
    // 65536.
    blackwhite_initialize(w, kWidth, 1, 1, depth == 8 ? 128 : 0x8000, 1, depth);
    run(state, w.get(), blackwhite_set_and_get_line, 0);
    // Pixels, unlike bytes, let the two depths be compared directly, since a 16-bit sample takes
    // twice the bytes of an 8-bit one.
    state.SetItemsProcessed(state.iterations() * kWidth);  // pixels
}
void BM_BlackWhitePack8(benchmark::State& state) { blackWhitePack(state, 8); }
void BM_BlackWhitePack16(benchmark::State& state) { blackWhitePack(state, 16); }
BENCHMARK(BM_BlackWhitePack8);
BENCHMARK(BM_BlackWhitePack16);

void BM_Histgram(benchmark::State& state) {
    auto bitmap = std::make_shared<smBITMAP_5>();
    // The work object is set up on this one-line bitmap, which is why the loop below has to rewind
    // both before every call.
    bitmap->CreateSMBitmap(0, 1, kWidth, 1, 3, 8, 300, 300, "");
    std::unique_ptr<SMHistgramWork> w;
    histgram_initialize(w, bitmap, 2.2);
    // Filled once and not restored between passes, so unlike the figures from run this one
    // contains no line copy.
    Line line;
    for (auto _ : state) {
        w->lines = 0;  // one line of image, written again each time
        bitmap->Reset();
        histgram_set_and_get_line(w.get(), line.bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_Histgram);

void BM_ColorSyncLine48(benchmark::State& state) {
    // The process id in the folder name keeps two runs at the same time from deleting each other's
    // profiles.
    const auto dir = std::filesystem::temp_directory_path() / ("chain_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string srgb = (dir / "srgb.icc").string(), gamma = (dir / "gamma18.icc").string();
    colour::testing::WriteSRGBProfile(srgb);
    colour::testing::WriteGammaRGBProfile(gamma, 1.8);
    CMProfileLocation from, to;
    from.locType = to.locType = colour::cmPathBasedProfile;
    std::strncpy(from.u.path, srgb.c_str(), 255);
    std::strncpy(to.u.path, gamma.c_str(), 255);
    std::unique_ptr<SMColorSyncWork> w;
    // SkipWithError only marks the benchmark as failed and does not return, so the folder is still
    // removed on this path before the test of w ends the function.
    if (ColorSync_Initialize(w, &from, &to, kWidth) != 0) state.SkipWithError("no colour world");
    // The profile files are gone before timing starts, so the timed loop works from the work
    // object alone.
    std::filesystem::remove_all(dir);
    if (!w) return;
    run(state, w.get(), colorsync_set_and_get_line, std::int64_t{kWidth} * 6);
}
BENCHMARK(BM_ColorSyncLine48);

void BM_CreateGamma16(benchmark::State& state) {
    for (auto _ : state) {
        // The table is made anew and dropped in every pass, so its allocation is part of the time.
        SmBlock t = CreateGamma(65536, 65536, 0, 3, 2.2);
        benchmark::DoNotOptimize(t.get());
    }
}
BENCHMARK(BM_CreateGamma16)->Unit(benchmark::kMillisecond);

}  // namespace
