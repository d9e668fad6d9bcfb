// The composite preview. BM_Recompose: one "RemakeDeleteCropPost" on a 1500 x 1500 preview
// (6.7 MB): the raw preview copied, every crop (200 x 150) pasted with its before-adjustment image,
// and the result handed to the basic tab as a bitmap. BM_MultiCropMask: the corner triangles of a
// 2000 x 2000 multi-crop item turned by 10 degrees refilled from the composite; bytes are those
// read from the composite plus those written into the item.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"

namespace {

std::unique_ptr<uim::RGBImage> filled(std::int32_t w, std::int32_t h, std::uint8_t v) {
    auto image = std::make_unique<uim::RGBImage>(w, h);
    std::fill(image->bytes.begin(), image->bytes.end(), v);
    return image;
}

void recompose(benchmark::State& state, int crops) {
    constexpr std::int32_t kSide = 1500;
    ZEZ1800_StandardMode basic;
    ZEZ1800_PreviewInfo model;
    model.setPrevModeandId(uim::kRequestBasic, &basic, nullptr);
    model.setPreviewWidth(kSide);
    model.setPreviewHeight(kSide);
    model.setOriginalPixel24(filled(kSide, kSide, 200));
    model.setBeforeAdjustPixel24(filled(kSide, kSide, 255));
    uim::CropList list;
    for (int i = 0; i < crops; ++i) {
        auto crop = ZEZ1800_CropInfo::init();
        crop->setcropCorData(filled(200, 150, static_cast<std::uint8_t>(i)));
        crop->setcropBefData(filled(200, 150, static_cast<std::uint8_t>(i + 1)));
        crop->setcropCorRect({double((i * 131) % (kSide - 100)), double((i * 197) % (kSide - 100)), 200, 150});
        crop->setSelect(i % 2 == 0);
        list.push_back(crop);
    }
    cf::Dictionary info;
    info.set(uim::preview::kMode, uim::kRequestBasic);
    info.set(uim::preview::kCropList, uim::cropListValue(list));
    for (auto _ : state) {
        ns::NotificationCenter::defaultCenter().post(uim::preview::kRemakeDeleteCropPost, nullptr, info);
        benchmark::ClobberMemory();  // the remake hands its composite on: nothing to keep
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 3);
}

void multiCropMask(benchmark::State& state) {
    constexpr std::int32_t kItem = 2000, kPage = 2200, kAt = 100;
    const uim::RGBImage composite = *filled(kPage, kPage, 50);
    auto crop = ZEZ1800_CropInfo::init();
    crop->setcropCorData(filled(kItem, kItem, 210));
    crop->setcropCorRect({kAt, kAt, kItem, kItem});
    // A square turned by 10 degrees with its corners on the item's edges.
    const double a = 10 * std::numbers::pi / 180, side = kItem / (std::cos(a) + std::sin(a));
    const double s = side * std::sin(a), c = side * std::cos(a);
    const SPointDouble corners[4] = {
        {kAt + s, kAt}, {kAt + kItem - 1, kAt + s}, {kAt + c, kAt + kItem - 1}, {kAt, kAt + c}};
    crop->setMultiCropCorPoints(corners);
    ZEZ1800_PreviewInfo model;
    model.changeMultiCropMaskdata(*crop, composite);
    const auto& bytes = crop->getcropCorData()->bytes;
    const std::int64_t masked = std::count(bytes.begin(), bytes.end(), std::uint8_t{50});
    for (auto _ : state) {
        model.changeMultiCropMaskdata(*crop, composite);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * masked * 2);
    state.counters["masked_MB"] = double(masked) / 1e6;
}

const bool registered = [] {
    for (const int n : {1, 10, 60})
        benchmark::RegisterBenchmark(("BM_Recompose/preview:6.7MB/crops:" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& s) { recompose(s, n); })
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MultiCropMask/item:2000x2000", multiCropMask)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
