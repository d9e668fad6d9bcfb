// What the preview benchmarks share: the headless backend, set once per process, and a preview
// picture of 1275 x 1754 pixels (a letter page at 150 dpi) whose neighbours all differ.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/image.h"

namespace uim_bench {

inline constexpr int kDataW = 1275, kDataH = 1754;

inline void headless() {
    static bool backend = false;
    if (backend) return;
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    backend = true;
}

inline std::shared_ptr<ui::BitmapImageRep> previewPicture() {
    auto rep = std::make_shared<ui::BitmapImageRep>(kDataW, kDataH, 8, 3, false);
    std::uint8_t* p = rep->bitmapData();
    for (int y = 0; y < kDataH; ++y)
        for (int x = 0; x < kDataW; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 3);
        }
    return rep;
}

}  // namespace uim_bench
