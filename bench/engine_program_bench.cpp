// The photo engine's road: the host conversions run over every pixel of a photo (both ways), and a
// whole run of the backlit photo through the front end (file, segment, spawn of the program,
// read-back) is one photo's share of the scan's time goal, with its profile stage by stage; the same
// on two real photographs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_host.h"
#include "engine/facegen/facegen.h"
#include "engine/photos/vxm_photos.h"
#include "engine/program/vxm_program.h"
#include "filters/crop_geometry/vxm/vxm_frontend.h"

namespace {

constexpr int32_t kWidth = 2000, kHeight = 1500;

void BM_HostConvert(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const int32_t pixelBytes = depth == 16 ? 6 : 4;
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * pixelBytes * kHeight);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 31);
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

// facegen's backlit photo at 10 Mpixel (3872 x 2592), 8-bit RGB lines.
const facegen::Picture& BacklitPhoto() {
    static const facegen::Picture photo = facegen::ScenePicture(facegen::SceneKind::kBacklit, 3872, 2592).picture;
    return photo;
}

// A real photograph of the test set (the portrait; the cat, whose fur the skin mask takes for skin
// everywhere, so that the detector tries the most windows) at 10 Mpixel, or an empty picture when
// the pictures are not installed.
facegen::Picture RealPhoto(const char* name) {
    for (const vxm::photos::Photo& p : vxm::photos::PhotoSet())
        if (p.name == name) {
            const vxm::photos::Photo r = vxm::photos::Resized(p, 10.0);
            facegen::Picture picture(r.width, r.height);
            picture.rgb = r.rgb;
            return picture;
        }
    return {};
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ChildCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The engine's own stages on the same photo, run once inside this process (job 16 and job 1 as
// the program sets them): each step of the time log between its "before" and "after" stamps, the
// host's conversion in before the first stamp, and the apply with the conversion out after the
// last, as counters in milliseconds.
void StageProfile(benchmark::State& state, const facegen::Picture& photo) {
    vxm::VXMSharedHeader header{};
    header.width = photo.width;
    header.height = photo.height;
    header.bytesPerLine = photo.width * 4;
    header.depthCode = 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(header.bytesPerLine) * static_cast<size_t>(photo.height));
    for (int32_t y = 0; y < photo.height; ++y)
        for (int32_t x = 0; x < photo.width; ++x)
            std::memcpy(pixels.data() + (static_cast<size_t>(y) * photo.width + x) * 4, photo.at(x, y), 3);
    vxm::SetEngineDataPath(std::string(VXM_BUNDLE) + "/Contents/Resources/vxm_engine.dat");
    vxm::PrepareProgramHeap();  // as the program starts
    std::vector<vxm::VXMDebugTime> log;
    int32_t faces = 0;
    const uint32_t start = vxm::DebugClock();
    if (vxm::CorrectImage(header, pixels.data(), pixels.size(), faces, &log) != 0 || log.empty()) {
        state.SkipWithError("the engine run in process failed");
        return;
    }
    const uint32_t end = vxm::DebugClock();
    const auto counter = [&](const std::string& name, uint32_t microseconds) {
        state.counters["stage " + name + " ms"] = microseconds * 1e-3;
    };
    counter("host in", log.front().time - start);
    for (size_t i = 1; i < log.size(); ++i) {
        const std::string label = log[i].label;
        const size_t mark = label.rfind(" - after");
        if (mark != std::string::npos && mark + 8 == label.size())
            counter(label.substr(0, mark), log[i].time - log[i - 1].time);
    }
    counter("apply and host out", end - log.back().time);
    state.counters["faces"] = faces;
}

// The 10-Mpixel backlit photo through the front end: lines in, the run (image file, segment,
// spawn of the program, its engine run and the read-back of the file), lines out. The run's
// phases and the program's own CPU time are counters, with the engine's stage profile.
void EngineProgram(benchmark::State& state, const facegen::Picture& photo) {
    if (photo.width == 0) {
        state.SkipWithError("the test pictures are missing: run scripts/setup");
        return;
    }
    const int32_t w = photo.width, h = photo.height;
    const std::string program = std::string(VXM_BUNDLE) + "/Contents/Linux/vxmm64_105";
    std::vector<uint8_t> line(static_cast<size_t>(w) * 3);
    using Clock = std::chrono::steady_clock;
    double in = 0, run = 0, out = 0;
    const double childCpu = ChildCpuMilliseconds();
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        void* work = nullptr;
        vxm_initialize(&work);
        vxm::SetProgramPath(static_cast<VXMWork*>(work), program.c_str());
        vxm_set_width(work, w);
        vxm_set_height(work, h);
        vxm_set_filename(work, "");
        vxm_set_depth(work, 8);
        vxm_update(work);
        for (int32_t y = 0; y < h; ++y) vxm_set_line(work, photo.at(0, y));
        const Clock::time_point t1 = Clock::now();
        if (vxm_get_line(work, line.data()) != 1) state.SkipWithError("the engine run failed");
        const Clock::time_point t2 = Clock::now();
        for (int32_t y = 1; y < h; ++y)
            if (vxm_get_line(work, line.data()) != 1) state.SkipWithError("the engine run failed");
        vxm_terminate(&work);
        const Clock::time_point t3 = Clock::now();
        in += Milliseconds(t1 - t0), run += Milliseconds(t2 - t1), out += Milliseconds(t3 - t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lines in ms"] = in / n;
    state.counters["run ms"] = run / n;
    state.counters["lines out ms"] = out / n;
    state.counters["program cpu ms"] = (ChildCpuMilliseconds() - childCpu) / n;
    StageProfile(state, photo);
}
void BM_EngineProgram(benchmark::State& state) { EngineProgram(state, BacklitPhoto()); }
BENCHMARK(BM_EngineProgram)->Name("BM_EngineProgram/10Mpx")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on real photographs: detection on a real face, and on the picture that costs the
// detector most.
void BM_EngineProgramPhoto(benchmark::State& state, const char* name) {
    static const facegen::Picture portrait = RealPhoto("astronaut"), cat = RealPhoto("chelsea");
    EngineProgram(state, std::string(name) == "astronaut" ? portrait : cat);
}
BENCHMARK_CAPTURE(BM_EngineProgramPhoto, portrait, "astronaut")
    ->Name("BM_EngineProgram/10Mpx_portrait")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EngineProgramPhoto, cat, "chelsea")
    ->Name("BM_EngineProgram/10Mpx_cat")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
