// The photo engine's road: the host conversions run over every pixel of a photo (both ways), and a
// whole run through the front end (file, segment, spawn of the program, read-back) is one photo's
// share of the scan's time goal; the absent modules cost nothing here.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/vxm_host.h"
#include "filters/crop_geometry/vxm/vxm_frontend.h"

namespace {

constexpr int32_t kWidth = 2000, kHeight = 1500;

void BM_HostConvert(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const int32_t pixelBytes = depth == 16 ? 6 : 4;
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * pixelBytes * kHeight);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 31);
    vxm::VXMImagesRAW8_8 host;
    for (auto _ : state) {
        if (depth == 8) {
            vxm::VXMImagesRGBA8_0 image;
            image.Lend(buffer.data(), kWidth, kHeight);
            vxm::HostFromRGBA8(image, host, false);
            vxm::ConvertHostToRGBA8(host, image);
        } else if (depth == 16) {
            vxm::VXMImagesRAW8_8 image;
            image.Lend(buffer.data(), kWidth, kHeight);
            vxm::HostFromRAW16(image, host, false);
            vxm::HostToRAW16(host, image);
        } else {
            vxm::VXMImagesDIB8_0 image;
            image.Lend(buffer.data(), kWidth, kHeight);
            image.bytesPerLine = -kWidth * 4;
            vxm::HostFromDIB8(image, host, false);
            vxm::ConvertHostToDIB8(host, image);
        }
        benchmark::DoNotOptimize(host.pixels);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HostConvert)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// A 10-Mpixel 8-bit photo: 3872 x 2592 lines in, the engine run, lines out.
void BM_EngineProgram(benchmark::State& state) {
    constexpr int32_t w = 3872, h = 2592;
    const std::string program = std::string(VXM_BUNDLE) + "/Contents/Linux/vxmm64_105";
    std::vector<uint8_t> line(static_cast<size_t>(w) * 3, 0x5A);
    for (auto _ : state) {
        void* work = nullptr;
        vxm_initialize(&work);
        vxm::SetProgramPath(static_cast<VXMWork*>(work), program.c_str());
        vxm_set_width(work, w);
        vxm_set_height(work, h);
        vxm_set_filename(work, "");
        vxm_set_depth(work, 8);
        vxm_update(work);
        for (int32_t y = 0; y < h; ++y)
            vxm_set_line(work, line.data());
        for (int32_t y = 0; y < h; ++y)
            if (vxm_get_line(work, line.data()) != 1)
                state.SkipWithError("the engine run failed");
        vxm_terminate(&work);
    }
}
BENCHMARK(BM_EngineProgram)->Name("BM_EngineProgram/10Mpx")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
