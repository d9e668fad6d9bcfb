// What the adapters' tests share: a fixture over the fake filters' control block, reading records
// out of the call log, descriptors and bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scan_module/adapters/testing/fake_filters_access.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/files/sm_bitmap.h"

namespace adapter_testing {

using fake_filters::Call;

// Resets the script before each test; after it, every plug-in handle the fakes opened is closed.
class FakeFilters : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().reset();
        ctl().liveHandles = 0;
    }
    void TearDown() override { EXPECT_EQ(live(), 0) << "plug-in state left open"; }

    static fake_filters::Control& ctl() { return fake_filters::control(); }
    static int live() {
        std::lock_guard<std::mutex> g(ctl().lock);
        return ctl().liveHandles;
    }
    static void script(const std::string& kind, int op, std::int32_t r) {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().results[{kind, op}].push_back(r);
    }
    // The calls of one kind, in order.
    static std::vector<Call> calls(const std::string& kind) {
        std::lock_guard<std::mutex> g(ctl().lock);
        std::vector<Call> out;
        for (const Call& c : ctl().calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    static std::vector<int> ops(const std::string& kind) {
        std::vector<int> out;
        for (const Call& c : calls(kind)) out.push_back(c.op);
        return out;
    }
    static void clearCalls() {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().calls.clear();
    }
};

// A record of the log as T.
template <class T>
T as(const std::vector<std::uint8_t>& bytes) {
    T v{};
    EXPECT_EQ(bytes.size(), sizeof(T));
    std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof(T)));
    return v;
}
inline std::string str(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline QLGIP_struct descriptor(std::int64_t width, std::int64_t height, std::int64_t samples, std::int64_t depth,
                               std::int32_t inputSource = 0) {
    QLGIP_struct g;
    g.width = width;
    g.height = height;
    g.samples = samples;
    g.depth = depth;
    g.resolution_x = 300;
    g.resolution_y = 300;
    g.nextlineOffset = QLGIPLineBytes(g);
    g.InputSource = inputSource;
    return g;
}

// A memory bitmap whose bytes count up from `seed`.
inline std::unique_ptr<smBITMAP_5> memoryBitmap(std::int32_t w, std::int32_t h, std::int32_t samples,
                                                std::int32_t depth, std::int32_t rx, std::int32_t ry,
                                                std::uint8_t seed = 0) {
    auto b = std::make_unique<smBITMAP_5>();
    if (b->CreateSMBitmap(0, 1, w, h, samples, depth, rx, ry, "") != 0) return nullptr;
    b->Reset();
    for (std::int64_t i = 0; i < b->GetBitmapSize(); ++i)
        b->GetBitmapPointer()[i] = static_cast<std::uint8_t>(seed + i);
    return b;
}

inline std::vector<std::uint8_t> inverted(std::vector<std::uint8_t> v) {
    for (auto& b : v) b = static_cast<std::uint8_t>(~b);
    return v;
}

using ReferenceLines = std::vector<std::vector<std::uint8_t>>;

// The reference rotation of an image of w pixels of f bytes a line: each line mirrored when asked,
// then `turns` quarter turns counter-clockwise, each taking pixel (x, y) of a w × h image to row
// w − 1 − x, column y.
inline ReferenceLines referenceRotate(const ReferenceLines& in, std::int32_t w, std::int32_t f, std::int32_t turns,
                                      bool mirror) {
    using Bytes = std::vector<std::uint8_t>;
    ReferenceLines img = in;
    if (mirror)
        for (Bytes& line : img)
            for (std::int32_t x = 0; x < w / 2; ++x)
                for (std::int32_t b = 0; b < f; ++b) std::swap(line[x * f + b], line[(w - 1 - x) * f + b]);
    std::int32_t width = w;
    for (int t = 0; t < turns; ++t) {
        const auto height = static_cast<std::int32_t>(img.size());
        ReferenceLines next(static_cast<std::size_t>(width), Bytes(static_cast<std::size_t>(height) * f));
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                std::memcpy(&next[width - 1 - x][static_cast<std::size_t>(y) * f],
                            &img[y][static_cast<std::size_t>(x) * f], static_cast<std::size_t>(f));
        img = std::move(next);
        width = height;
    }
    return img;
}

}  // namespace adapter_testing
