// A fake of the scan module's side of "crop_Imageset2" for the preview model's tests.
//
//   uim::testing::FakeScanModule sm(&module);   // answers posts whose object is &module (nullptr: any)
//   sm.fill = FakeScanModule::Fill::Gradient;  // or Solid: one colour per answer (colourFor)
//   sm.failAt = 1;                             // the second answer fails as the scan module's do
//   ... post / trigger corrections ...
//   sm.records[i]                              // every crop record it answered, in order
//
// Like the scan module it decodes the request with its own reader and, for each crop record from
// index 1 on, writes the four reply cells: "DATA_WIDTH" / "DATA_HEIGHT" the image size (the
// record's "ScanRect" size truncated, or `size`), "DATA_P" a malloc'd RGB image, "DATA_H" a second
// one (the colour inverted) when `beforeAdjust` is set. The blocks belong to the requester.
// Scripted faults: `nullImage` (sizes written, "DATA_P" null), `zeroCells` (all four 0),
// `forged` (these sizes over a 12-byte block), and `failAt` (that answer, counted over all posts,
// writes 0 into all four cells, reports the error through `onError` while the post is still
// running and leaves the later records of the same post unwritten).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_info.h"

namespace uim::testing {

class FakeScanModule {
public:
    using Rgb = std::array<std::uint8_t, 3>;
    enum class Fill { Solid, Gradient };

    explicit FakeScanModule(const void* sender = nullptr) {
        ns::NotificationCenter::defaultCenter().addObserver(this, "crop_Imageset2", sender,
                                                            [this](const ns::Notification& n) { answer(n); });
    }
    ~FakeScanModule() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    FakeScanModule(const FakeScanModule&) = delete;
    FakeScanModule& operator=(const FakeScanModule&) = delete;

    // A distinct, fully saturated-free colour per answer index (never the test pages' 0 or 255).
    static Rgb palette(std::size_t i) {
        return {static_cast<std::uint8_t>(20 + (i * 53) % 200), static_cast<std::uint8_t>(30 + (i * 97) % 190),
                static_cast<std::uint8_t>(40 + (i * 31) % 180)};
    }
    // Pixel (x, y) of a gradient image of w x h.
    static Rgb gradient(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        return {static_cast<std::uint8_t>(w > 1 ? x * 255 / (w - 1) : 0),
                static_cast<std::uint8_t>(h > 1 ? y * 255 / (h - 1) : 0), 77};
    }

    // ---- what to answer
    Fill fill = Fill::Solid;
    // Solid colour of answer i (counted over all posts) for that record; palette(i) unless set.
    std::function<Rgb(std::size_t answer, const CropSetting& record)> colourFor;
    bool beforeAdjust = false;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    // ---- faults
    bool nullImage = false;
    bool zeroCells = false;
    std::optional<std::pair<std::int32_t, std::int32_t>> forged;
    std::int64_t failAt = -1;
    std::function<void(std::int32_t code)> onError;

    // ---- what it saw
    int posts = 0;
    std::size_t answers = 0;
    std::vector<CropSetting> records;  // reply addresses cleared
    std::vector<std::int32_t> cropCounts;

private:
    static void* image(std::int32_t w, std::int32_t h, const std::function<Rgb(std::int32_t, std::int32_t)>& at) {
        auto* p = static_cast<std::uint8_t*>(std::malloc(std::size_t(w) * std::size_t(h) * 3 + 1));
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const Rgb c = at(x, y);
                std::copy(c.begin(), c.end(), p + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3);
            }
        return p;
    }

    void answer(const ns::Notification& n) {
        ++posts;
        ScanInfo info;
        if (GetDictionary_ScanInfo(n.userInfo, info) != 0) return;
        cropCounts.push_back(info.crop_num);
        for (std::int32_t i = 1; i < info.crop_num && i < kScanInfoMaxCrops; ++i) {
            CropSetting* r = info.CropItem[static_cast<std::size_t>(i)].get();
            if (!r) break;
            CropSetting seen = *r;
            seen.DATA_WIDTH = seen.DATA_HEIGHT = nullptr;
            seen.DATA_P = seen.DATA_H = nullptr;
            records.push_back(seen);
            const std::size_t index = answers++;
            auto write = [&](std::int32_t w, std::int32_t h, void* p, void* b) {
                if (r->DATA_WIDTH) *r->DATA_WIDTH = w;
                if (r->DATA_HEIGHT) *r->DATA_HEIGHT = h;
                if (r->DATA_P)
                    *r->DATA_P = p;
                else
                    std::free(p);
                if (r->DATA_H)
                    *r->DATA_H = b;
                else
                    std::free(b);
            };
            if (static_cast<std::int64_t>(index) == failAt) {
                write(0, 0, nullptr, nullptr);
                if (onError) onError(-1);
                break;
            }
            if (zeroCells) {
                write(0, 0, nullptr, nullptr);
                continue;
            }
            if (forged) {
                write(forged->first, forged->second, std::calloc(12, 1), nullptr);
                continue;
            }
            const std::int32_t w = std::max(0, size ? size->first : static_cast<std::int32_t>(r->ScanRect.width));
            const std::int32_t h = std::max(0, size ? size->second : static_cast<std::int32_t>(r->ScanRect.height));
            const Rgb solid = colourFor ? colourFor(index, *r) : palette(index);
            auto at = [&](std::int32_t x, std::int32_t y) {
                return fill == Fill::Gradient ? gradient(x, y, w, h) : solid;
            };
            void* p = nullImage ? nullptr : image(w, h, at);
            void* b = beforeAdjust ? image(w, h,
                                           [&](std::int32_t x, std::int32_t y) {
                                               const Rgb c = at(x, y);
                                               return Rgb{static_cast<std::uint8_t>(255 - c[0]),
                                                          static_cast<std::uint8_t>(255 - c[1]),
                                                          static_cast<std::uint8_t>(255 - c[2])};
                                           })
                                   : nullptr;
            write(w, h, p, b);
        }
    }
};

}  // namespace uim::testing
