// The rotation stage in memory on a whole page: every line scattered into the turned image as it
// comes, then the turned lines handed on. Bytes per second of the page (24-bit RGB, 35 Mpixel).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "filters/crop_geometry/rotate/rotate_ops.h"
#include "filters/crop_geometry/rotate/rotate_transpose.h"
#include "scan_module/adapters/geometry_adapters.h"

#if QL_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

// An A4 page at 600 dpi, 24-bit RGB.
constexpr std::int32_t kWidth = 4960, kHeight = 7016, kSamples = 3;
constexpr int kSourceLines = 16;  // distinct input lines, so that reads are not all one cached line

void BM_RotateScatter(benchmark::State& state) {
    const auto rotation = static_cast<std::int32_t>(state.range(0));
    const std::size_t lineBytes = static_cast<std::size_t>(kWidth) * kSamples;
    std::mt19937 rng(5);
    std::vector<std::vector<std::uint8_t>> source(kSourceLines, std::vector<std::uint8_t>(lineBytes));
    for (auto& line : source)
        for (auto& b : line) b = static_cast<std::uint8_t>(rng());
    const std::int32_t outLines = rotation == 2 ? kHeight : kWidth;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rotation == 2 ? kWidth : kHeight) * kSamples);

    QLGIP_struct gip;
    gip.width = kWidth;
    gip.height = kHeight;
    gip.samples = kSamples;
    gip.depth = 8;
    gip.resolution_x = gip.resolution_y = 600;
    gip.nextlineOffset = static_cast<std::int64_t>(lineBytes);
    QLGIPRotateOption option;
    option.rotation = rotation;
    gip.optionType = kQLGIPRotate;
    gip.options = &option;

    for (auto _ : state) {
        void* work = nullptr;
        if (rotate_initialze(&work, nullptr, &gip) != 0) {
            state.SkipWithError("rotate_initialze failed");
            break;
        }
        for (std::int32_t y = 0; y < kHeight; ++y) rotate_set_line(work, source[y % kSourceLines].data());
        for (std::int32_t y = 0; y < outLines; ++y) rotate_get_line(work, out.data());
        benchmark::DoNotOptimize(out.data());
        rotate_terminate(&work);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lineBytes) *
                            kHeight);
    state.SetLabel("rotation " + std::to_string(rotation));
}
BENCHMARK(BM_RotateScatter)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The rotation plug-in on a 4096 x 4096 image in memory, 1, 2, 3 and 6 bytes a pixel; bytes per second.
constexpr std::int32_t kSide = 4096;

std::vector<std::uint8_t> square(int bytesPerPixel) {
    std::vector<std::uint8_t> b(std::size_t(kSide) * kSide * bytesPerPixel);
    std::mt19937 rng(6);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

void BM_RotateMemory(benchmark::State& state) {
    const auto type = static_cast<std::int32_t>(state.range(0));
    const auto p = static_cast<std::int32_t>(state.range(1));
    const auto src = square(p);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        rotateBitmapMemory(type, src.data(), dst.data(), 0, kSide, kSide, p);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}
BENCHMARK(BM_RotateMemory)
    ->ArgsProduct({{1, 2, 3}, {1, 2, 3, 6}})
    ->ArgNames({"type", "B"})
    ->Unit(benchmark::kMillisecond);

// The same turns held to each instruction form (0 plain, 1 SSE2, 2 AVX2, 3 AVX-512), as on
// processors with less than this one; the label names the form taken.
void BM_RotateMemoryForm(benchmark::State& state) {
    const auto type = static_cast<std::int32_t>(state.range(0));
    const auto p = static_cast<std::int32_t>(state.range(1));
    const auto form = static_cast<rotate_kernels::Form>(state.range(2));
    const rotate_kernels::Form before = rotate_kernels::limitFormsForTesting(form);
    const auto src = square(p);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        rotateBitmapMemory(type, src.data(), dst.data(), 0, kSide, kSide, p);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetLabel("form " + std::to_string(int(rotate_kernels::formFor(static_cast<std::size_t>(p)))));
    rotate_kernels::limitFormsForTesting(before);
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}
BENCHMARK(BM_RotateMemoryForm)
    ->ArgsProduct({{1, 3}, {1, 2, 3, 6}, {0, 1, 2, 3}})
    ->ArgNames({"type", "B", "form"})
    ->Unit(benchmark::kMillisecond);

#if QL_HAVE_VIPS
void BM_RotateMemory_Vips(benchmark::State& state) {
    static const bool started = VIPS_INIT("rotate_bench") == 0;
    if (!started) {
        state.SkipWithError("vips did not start");
        return;
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    const auto type = static_cast<std::int32_t>(state.range(0));
    const auto p = static_cast<std::int32_t>(state.range(1));
    const auto src = square(p);
    const VipsAngle angle = type == 1 ? VIPS_ANGLE_D270 : type == 2 ? VIPS_ANGLE_D180 : VIPS_ANGLE_D90;
    for (auto _ : state) {
        // 1 and 2 bytes: one band of 8 or 16 bits; 3 and 6 bytes: three bands.
        VipsImage* in = vips_image_new_from_memory(src.data(), src.size(), kSide, kSide, p % 3 == 0 ? 3 : 1,
                                                   p % 2 == 0 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
        VipsImage* turned = nullptr;
        std::size_t size = 0;
        void* pixels = vips_rot(in, &turned, angle, nullptr) == 0 ? vips_image_write_to_memory(turned, &size) : nullptr;
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        if (turned) g_object_unref(turned);
        g_object_unref(in);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}
// libvips computes on a worker thread: the CPU time of the whole process.
BENCHMARK(BM_RotateMemory_Vips)
    ->ArgsProduct({{1, 2, 3}, {1, 2, 3, 6}})
    ->ArgNames({"type", "B"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
#endif

// The pull rotation from a file on tmpfs (/dev/shm), band after band, 3 bytes a pixel.
void BM_RotateFF3(benchmark::State& state) {
    const auto type = static_cast<std::int32_t>(state.range(0));
    const auto src = square(3);
    const std::string path = "/dev/shm/ql_rotate_bench_" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, src.data(), src.size()) != static_cast<ssize_t>(src.size())) {
        state.SkipWithError("no tmpfs file");
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
        return;
    }
    for (auto _ : state) {
        void* handle = nullptr;
        std::uint8_t* band = nullptr;
        std::int32_t lines = 0;
        if (rotate_initialize_ff3(&handle, type, fd, kSide, kSide, 3, &band, &lines) != 0) {
            state.SkipWithError("rotate_initialize_ff3 failed");
            break;
        }
        for (std::int32_t done = 0; done < kSide; done += lines) rotate_ff3(handle);
        benchmark::DoNotOptimize(band);
        rotate_terminate_ff3(&handle);
    }
    ::close(fd);
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}
BENCHMARK(BM_RotateFF3)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace
