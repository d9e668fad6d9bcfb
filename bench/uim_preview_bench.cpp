// The preview on its way into the user interface: the chunks copied into the preview buffer, the
// redraw's copy into a bitmap for the basic tab, and the film frames cut from the composite.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/thumbnail_images.h"
#include "ui/module/core/user_interface_module.h"

namespace {

// A module with its main window on the headless backend, started for sim-ccd2.
std::shared_ptr<ZEZ1800_UserInterfaceModuleObject> openModule() {
    static bool backend = false;
    if (!backend) {
        ns::MainThread::markMainThread();
        ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
        backend = true;
    }
    auto m = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
    m->setSMInterfaceMode();
    m->setTWAINRequest(cf::Dictionary());
    m->createMainWindowMainThreadMode();
    cf::Dictionary settings;
    settings.set("InitFile", std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/QLSIM-CCD2.xml");
    m->setInitSettingMainThreadMode(settings);
    return m;
}

// 40 MiB of preview (5000 x 2796 pixels) in the 64 KiB chunks the scan module sends.
constexpr std::int32_t kPreviewWidth = 5000, kPreviewHeight = 2796;
constexpr std::size_t kPreviewBytes = std::size_t{kPreviewWidth} * kPreviewHeight * 3, kChunk = 65536;

std::vector<std::uint8_t> chunkData() {
    std::vector<std::uint8_t> data(kChunk);
    for (std::size_t i = 0; i < kChunk; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    return data;
}

// The whole preview, chunk after chunk, through `send(size, bytes, offset)`.
template <class Send>
void sendPreview(std::vector<std::uint8_t>& data, Send&& send) {
    for (std::size_t sent = 0; sent < kPreviewBytes; sent += kChunk)
        send(std::min(kChunk, kPreviewBytes - sent), data.data(), sent);
}

void intoModule(ZEZ1800_UserInterfaceModuleObject& m, std::vector<std::uint8_t>& data) {
    sendPreview(data, [&](std::size_t n, std::uint8_t* bytes, std::size_t) {
        m.setPreviewDataMainThreadMode(static_cast<std::int32_t>(n), bytes);
    });
}

void BM_PreviewIntake(benchmark::State& state) {
    auto m = openModule();
    std::vector<std::uint8_t> data = chunkData();
    m->setPreviewMakeSizeMainThreadMode(kPreviewWidth, kPreviewHeight);
    for (auto _ : state) {
        m->previewInfo()->setSendDataOffset(0);
        intoModule(*m, data);
        benchmark::DoNotOptimize(m->previewInfo()->getOriginalPixel24()->bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPreviewBytes));
    m->terminateMainWindowMainThreadMode();
}
BENCHMARK(BM_PreviewIntake)->Name("BM_PreviewIntake/chunk:65536/total:40MB")->MeasureProcessCPUTime();

// What the intake is measured against, side by side in one run: a plain memcpy of the same
// chunks into a white buffer of the preview's size made as a plain vector.
void BM_PreviewIntakeMemcpyReference(benchmark::State& state) {
    std::vector<std::uint8_t> data = chunkData();
    std::vector<std::uint8_t> buffer(kPreviewBytes, 255);
    for (auto _ : state) {
        sendPreview(data, [&](std::size_t n, std::uint8_t* bytes, std::size_t at) {
            std::memcpy(buffer.data() + at, bytes, n);
        });
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPreviewBytes));
}
BENCHMARK(BM_PreviewIntakeMemcpyReference)
    ->Name("BM_PreviewIntakeMemcpyReference/chunk:65536/total:40MB")
    ->MeasureProcessCPUTime();

// A whole preview as it arrives: the size (both white buffers made afresh, with their page
// faults), then the 40 MiB of chunks. Bytes: the chunks'.
void BM_PreviewIntakeWithSize(benchmark::State& state) {
    auto m = openModule();
    std::vector<std::uint8_t> data = chunkData();
    for (auto _ : state) {
        m->setPreviewMakeSizeMainThreadMode(kPreviewWidth, kPreviewHeight);
        intoModule(*m, data);
        benchmark::DoNotOptimize(m->previewInfo()->getOriginalPixel24()->bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPreviewBytes));
    m->terminateMainWindowMainThreadMode();
}
BENCHMARK(BM_PreviewIntakeWithSize)
    ->Name("BM_PreviewIntakeWithSize/chunk:65536/total:40MB")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A redraw of a 6.7 MB preview (1600 x 1400): one copy into a new bitmap, handed to the basic tab.
void BM_DrawPreviewCopy(benchmark::State& state) {
    auto m = openModule();
    m->setPreviewMakeSizeMainThreadMode(1600, 1400);
    m->standardMode()->mRedraw = true;
    for (auto _ : state) {
        m->drawPreviewAreaMainThreadMode();
        benchmark::ClobberMemory();  // the redraw hands its copy on: nothing to keep
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 1600 * 1400 * 3));
    m->terminateMainWindowMainThreadMode();
}
BENCHMARK(BM_DrawPreviewCopy)->Name("BM_DrawPreviewCopy/6.7MB")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Twelve film frames cut from a 40 MiB composite (5000 x 2796): the composite's copy of the raw
// preview into its kept buffer, then each frame's rows. Bytes: the composite's and the frames' copies.
void BM_ThumbnailCut(benchmark::State& state) {
    const std::int32_t width = 5000, height = 2796, frames = 12;
    uim::RGBImage raw(width, height);
    for (std::size_t i = 0; i < raw.bytes.size(); ++i) raw.bytes[i] = static_cast<std::uint8_t>(i * 13);
    const double w = static_cast<double>(width / frames);
    std::size_t cut = 0;
    uim::RGBImage composite;  // as the model keeps it from one update to the next
    for (auto _ : state) {
        composite = raw;
        benchmark::DoNotOptimize(composite.bytes.data());
        cut = 0;
        for (std::int32_t i = 0; i < frames; ++i) {
            const uim::RGBImage frame = uim::cutFrame(composite, {i * w + 4, 10, w - 8, height - 20.0});
            benchmark::DoNotOptimize(frame.bytes.data());
            cut += frame.bytes.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (raw.bytes.size() + cut)));
}
BENCHMARK(BM_ThumbnailCut)
    ->Name("BM_ThumbnailCut/frames:12/preview:40MB")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
