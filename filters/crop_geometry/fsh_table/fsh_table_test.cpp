#include "filters/crop_geometry/fsh_table/fsh_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

template <class T>
std::vector<T> identityLattice(std::uint32_t grid, std::uint32_t top) {
    std::vector<T> out;
    const auto level = [&](std::uint32_t k) { return static_cast<T>((k * top + (grid - 1) / 2) / (grid - 1)); };
    for (std::uint32_t r = 0; r < grid; ++r)
        for (std::uint32_t g = 0; g < grid; ++g)
            for (std::uint32_t b = 0; b < grid; ++b) out.insert(out.end(), {level(r), level(g), level(b)});
    return out;
}

FSHParam conversion(std::uint16_t mode, std::uint16_t bits, std::uint16_t grid) {
    return FSHParam{mode, bits, 3, {grid, grid, grid}, {nullptr, nullptr, nullptr}};
}

struct Work {
    FSHWORK* w = nullptr;
    ~Work() {
        if (w) FSHFree(&w);
    }
};

TEST(FSHTable, IdentityLatticesLeaveSamplesUnchanged) {
    std::mt19937 random(7);
    for (std::uint16_t grid : {2, 17, 33}) {
        SCOPED_TRACE(grid);
        {
            Work w;
            const FSHParam p = conversion(0xF100, 8, grid);
            ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
            const auto lattice = identityLattice<std::uint8_t>(grid, 255);
            std::vector<std::uint8_t> in(3 * 256 + 3 * 1000), out(in.size());
            for (std::size_t i = 0; i < 3 * 256; ++i) in[i] = static_cast<std::uint8_t>(i / 3);
            for (std::size_t i = 3 * 256; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(random());
            ASSERT_EQ(FSHExec(&w.w, in.data(), out.data(), lattice.data(), static_cast<std::int32_t>(in.size() / 3), 3, 3),
                      0);
            EXPECT_EQ(out, in);
        }
        {
            Work w;
            const FSHParam p = conversion(0xF101, 16, grid);
            ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
            const auto lattice = identityLattice<std::uint16_t>(grid, 65535);
            std::vector<std::uint16_t> in(3 * 5000), out(in.size());
            for (auto& v : in) v = static_cast<std::uint16_t>(random());
            in[0] = 0, in[1] = 65535, in[2] = 32768;
            ASSERT_EQ(FSHExec(&w.w, in.data(), out.data(), lattice.data(), 5000, 3, 3), 0);
            EXPECT_EQ(out, in);
        }
    }
}

// A plain floating-point tetrahedral interpolation on an even grid of rounded positions.
std::vector<double> reference(const std::vector<std::uint16_t>& lattice, std::uint32_t grid, const std::uint16_t* in) {
    double f[3];
    std::uint32_t k[3];
    for (int a = 0; a < 3; ++a) {
        const auto position = [&](std::uint32_t i) { return (i * 65535 + (grid - 1) / 2) / (grid - 1); };
        k[a] = 0;
        while (k[a] + 2 < grid && in[a] >= position(k[a] + 1)) ++k[a];
        f[a] = double(in[a] - position(k[a])) / (position(k[a] + 1) - position(k[a]));
    }
    const auto at = [&](int dx, int dy, int dz, int ch) {
        return static_cast<double>(lattice[(((k[0] + dx) * grid + k[1] + dy) * grid + k[2] + dz) * 3 + ch]);
    };
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
    std::vector<double> out(3);
    for (int ch = 0; ch < 3; ++ch) {
        int step[3] = {0, 0, 0};
        double v = at(0, 0, 0, ch), previous = v;
        for (int i = 0; i < 3; ++i) {
            step[order[i]] = 1;
            const double next = at(step[0], step[1], step[2], ch);
            v += f[order[i]] * (next - previous);
            previous = next;
        }
        out[ch] = v;
    }
    return out;
}

TEST(FSHTable, RandomLatticeMatchesReferenceInterpolation) {
    std::mt19937 random(11);
    constexpr std::uint32_t kGrid = 9;
    std::vector<std::uint16_t> lattice(kGrid * kGrid * kGrid * 3);
    for (auto& v : lattice) v = static_cast<std::uint16_t>(random());
    Work w;
    const FSHParam p = conversion(0xF101, 16, kGrid);
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    std::vector<std::uint16_t> in(4 * 2000), out(3 * 2000);
    for (auto& v : in) v = static_cast<std::uint16_t>(random());
    // Four input samples per pixel: the fourth is skipped.
    ASSERT_EQ(FSHExec(&w.w, in.data(), out.data(), lattice.data(), 2000, 4, 3), 0);
    for (std::size_t i = 0; i < 2000; ++i) {
        const auto expected = reference(lattice, kGrid, &in[4 * i]);
        for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(out[3 * i + ch], expected[ch], 1.0) << i;
    }
}

TEST(FSHTable, RefusedConversionsAndWork) {
    struct Case {
        FSHParam p;
        std::int32_t alloc;
    };
    const std::uint16_t falling[3] = {0, 200, 100};
    const Case cases[] = {
        {conversion(0x7100, 8, 17), -1},                       // bit 15 missing
        {conversion(0xF100, 0, 17), -1},                       // no input bits
        {conversion(0xF100, 17, 17), -1},                      // too many input bits
        {conversion(0xF100, 8, 1), -1},                        // one grid point
        {conversion(0xF100, 8, 257), -1},                      // more points than 8-bit values
        {FSHParam{0xF100, 8, 0, {17, 17, 17}, {}}, -1},  // no channels
        {FSHParam{0xF100, 8, 3, {3, 2, 2}, {falling, nullptr, nullptr}}, -1},
        {conversion(0xF101, 16, 256), 0},
    };
    for (const Case& c : cases) {
        Work w;
        EXPECT_EQ(FSHAlloc(&w.w, &c.p), c.alloc) << c.p.mode << " " << c.p.inputBits << " " << c.p.grid[0];
        EXPECT_EQ(w.w != nullptr, c.alloc == 0);
    }
    Work w;
    const FSHParam ok = conversion(0xF100, 8, 2);
    EXPECT_EQ(FSHAlloc(nullptr, &ok), -1);
    EXPECT_EQ(FSHAlloc(&w.w, nullptr), -1);
    ASSERT_EQ(FSHAlloc(&w.w, &ok), 0);
    EXPECT_EQ(FSHAlloc(&w.w, &ok), -1);  // the pointer is not empty
    const auto lattice = identityLattice<std::uint8_t>(2, 255);
    std::uint8_t in[3] = {1, 2, 3}, out[3] = {};
    EXPECT_EQ(FSHExec(&w.w, in, out, nullptr, 1, 3, 3), -1);
    EXPECT_EQ(FSHExec(&w.w, in, out, lattice.data(), 1, 2, 3), -1);

    // Works that have no kernel: not executable, bits 2-4, fewer axes than channels.
    for (const FSHParam& p : {conversion(0xE000, 8, 2), conversion(0xE104, 8, 2), conversion(0xC100, 8, 2)}) {
        Work v;
        ASSERT_EQ(FSHAlloc(&v.w, &p), 0);
        EXPECT_EQ(FSHExec(&v.w, in, out, lattice.data(), 1, 3, 3), -1) << p.mode;
    }
    {
        // 16-bit samples and lattices are read as words: misaligned ones are refused.
        Work v;
        const FSHParam p = conversion(0xF101, 16, 2);
        ASSERT_EQ(FSHAlloc(&v.w, &p), 0);
        const auto wide = identityLattice<std::uint16_t>(2, 65535);
        std::vector<std::uint16_t> samples(8), outs(8);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(wide.data());
        auto* inBytes = reinterpret_cast<std::uint8_t*>(samples.data());
        EXPECT_EQ(FSHExec(&v.w, samples.data(), outs.data(), wide.data(), 2, 3, 3), 0);
        EXPECT_EQ(FSHExec(&v.w, samples.data(), outs.data(), bytes + 1, 1, 3, 3), -1);
        EXPECT_EQ(FSHExec(&v.w, inBytes + 1, outs.data(), wide.data(), 1, 3, 3), -1);
    }
    FSHWORK* none = nullptr;
    EXPECT_EQ(FSHFree(&none), -1);
    EXPECT_EQ(FSHFree(nullptr), -1);
    EXPECT_EQ(FSHFree(&w.w), 0);
    EXPECT_EQ(w.w, nullptr);
}

}  // namespace
