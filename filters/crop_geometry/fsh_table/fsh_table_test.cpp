/*
 * Checks the lattice conversion bit for bit against a slow tetrahedral interpolation written here,
 * and checks the argument handling of the functions around it. The tests allocate a handle from an
 * FSHParam, run lines of pixels through FSHExec and compare each sample with referenceOn, which
 * works out cell, fraction and weights from the grids alone. Grids and lattices come from the
 * small builders at the top, while random data comes from seeded generators, so failures repeat. A
 * handle variable must be null before FSHAlloc, and Work frees it at the end of its scope.
 */
#include "filters/crop_geometry/fsh_table/fsh_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The uniform grid as the conversion defines it: k * 2^bits / (n - 1), the last 2^bits - 1.
std::vector<std::uint32_t> uniformGrid(std::uint32_t n, std::uint32_t bits) {
    // For 17 points at 8 bits this gives 0, 16, ... 240 and then 255 instead of 256, so the
    // largest input lies on the last point and the last cell is one value narrower, 15 instead of
    // 16.
    std::vector<std::uint32_t> g(n);
    for (std::uint32_t k = 0; k + 1 < n; ++k) g[k] = k * (1u << bits) / (n - 1);
    g[n - 1] = (1u << bits) - 1;
    return g;
}

// Each node holds its own grid coordinates, so interpolation should hand the input back. The first
// axis varies slowest and the three components lie together: node (r, s, b) starts at ((r * n + s)
// * n + b) * 3, the order referenceOn indexes by.
template <class T>
std::vector<T> identityLattice(std::uint32_t n, std::uint32_t bits) {
    const auto g = uniformGrid(n, bits);
    std::vector<T> out;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t s = 0; s < n; ++s)
            for (std::uint32_t b = 0; b < n; ++b)
                out.insert(out.end(), {static_cast<T>(g[r]), static_cast<T>(g[s]), static_cast<T>(g[b])});
    return out;
}

// The three null pointers ask for the uniform grid on every axis, so the result holds no pointer
// that has to outlive the call.
FSHParam conversion(std::uint16_t mode, std::uint16_t bits, std::uint16_t grid) {
    return FSHParam{mode, bits, 3, grid, grid, grid, nullptr, nullptr, nullptr};
}

// Owns one handle, so a test that leaves early through a failed ASSERT still frees it. FSHFree
// sets the variable to null, which makes an explicit free inside a test harmless to the
// destructor. It must not be copied, since both copies would free the same record.
struct Work {
    void* w = nullptr;
    ~Work() {
        if (w) FSHFree(&w);
    }
};

// A plain tetrahedral interpolation written from the weights: the fractions sorted falling, the
// corners stepped one axis at a time in that order, the sum truncated by a floor division. Inputs
// above an axis's grid take its first cell with fraction 0.
template <class T>
std::int32_t referenceOn(const std::vector<T>& lattice, const std::vector<std::uint32_t>* const (&grids)[3],
                         const std::uint32_t s[3], int ch) {
    // k is the lower corner of the cell on each axis and f the position inside it in 1/1024 steps,
    // from 0 to 1024.
    std::uint32_t k[3];
    std::int64_t f[3];
    for (int a = 0; a < 3; ++a) {
        const auto& g = *grids[a];
        k[a] = 0;
        f[a] = 0;
        // An input above the grid keeps cell 0 and fraction 0: on a grid ending at 4095, input
        // 5000 reads point 0. The search below stops at the last cell, so an input equal to the
        // last point gets fraction 1024 there, and the upper corner k + 1 stays inside the
        // lattice.
        if (s[a] > g.back()) continue;
        while (k[a] + 2 < g.size() && s[a] >= g[k[a] + 1]) ++k[a];
        f[a] = std::int64_t(s[a] - g[k[a]]) * 1024 / (g[k[a] + 1] - g[k[a]]);
    }
    // Only the second and third counts are needed as strides; the first just bounds p[0].
    const std::size_t n2 = grids[1]->size(), n3 = grids[2]->size();
    const auto at = [&](const std::uint32_t p[3]) {
        return std::int64_t(lattice[((std::size_t(p[0]) * n2 + p[1]) * n3 + p[2]) * 3 + ch]);
    };
    int order[3] = {0, 1, 2};
    // How ties are ordered does not change the sum, because the corner between two equal fractions
    // gets weight 0.
    std::stable_sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
    std::uint32_t p[3] = {k[0], k[1], k[2]};
    // The four weights are 1024 - f0, f0 - f1, f1 - f2 and f2 for the sorted fractions. Sorting
    // keeps them from going negative and they add up to 1024: fractions 512, 256 and 0 give 512,
    // 256, 256 and 0.
    std::int64_t sum = (1024 - f[order[0]]) * at(p);
    for (int i = 0; i < 3; ++i) {
        ++p[order[i]];
        const std::int64_t next = i < 2 ? f[order[i + 1]] : 0;
        sum += (f[order[i]] - next) * at(p);
    }
    // Integer division in C++ drops towards zero, so negative sums are rounded down by hand: a sum
    // of -1 becomes -((1 + 1023) / 1024) = -1, where plain division would give 0.
    return static_cast<std::int32_t>(sum >= 0 ? sum / 1024 : -((-sum + 1023) / 1024));
}

template <class T>
std::int32_t reference(const std::vector<T>& lattice, std::uint32_t n, std::uint32_t bits, const std::uint32_t s[3],
                       int ch) {
    // One grid serves all three axes; the pointers to it are used only during the call below.
    const auto g = uniformGrid(n, bits);
    const std::vector<std::uint32_t>* const grids[3] = {&g, &g, &g};
    return referenceOn(lattice, grids, s, ch);
}

// What the identity lattice gives: the cell's start plus the truncated fraction of its width.
std::uint32_t throughIdentity(std::uint32_t v, const std::vector<std::uint32_t>& g) {
    // This holds for pixels with three equal samples: their equal fractions leave weight only on
    // the cell's lowest and highest corner. With 17 points at 8 bits, 250 lies 10 into the 15-wide
    // cell from 240, so the fraction is 10240 / 15 = 682, then 682 * 15 / 1024 = 9, and the result
    // is 249.
    std::size_t k = 0;
    while (k + 2 < g.size() && v >= g[k + 1]) ++k;
    const std::uint32_t w = g[k + 1] - g[k];
    // The order of operations matters: dividing by w before multiplying by it is what drops the
    // part below 1/1024 of the cell.
    return g[k] + (v - g[k]) * 1024 / w * w / 1024;
}

TEST(FSHTable, IdentityLatticesReturnTheInputOnWholeCells) {
    // Grid points, and inside cells of a power-of-two width (all but the last of a uniform grid of
    // 2^n + 1 points) every input on a whole 1/1024 step, come back unchanged; elsewhere the
    // fraction's truncation to 1/1024 of the cell shows.
    for (std::uint16_t grid : {2, 17, 33}) {
        SCOPED_TRACE(grid);
        for (std::uint32_t bits : {8u, 16u}) {
            SCOPED_TRACE(bits);
            Work w;
            const FSHParam p = conversion(bits == 8 ? 0xF100 : 0xF101, static_cast<std::uint16_t>(bits), grid);
            ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
            const auto g = uniformGrid(grid, bits);
            // Every value of the sample type is tried, 256 or 65536 of them, each as a pixel whose
            // three samples are equal.
            const std::uint32_t values = 1u << bits;
            std::vector<std::uint32_t> out(values);
            if (bits == 8) {
                const auto l = identityLattice<std::uint8_t>(grid, 8);
                std::vector<std::uint8_t> in(3 * values), o(in.size());
                for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i / 3);
                ASSERT_EQ(FSHExec(&w.w, in.data(), o.data(), l.data(), values, 3, 3), 0);
                for (std::uint32_t v = 0; v < values; ++v) {
                    ASSERT_TRUE(o[3 * v] == o[3 * v + 1] && o[3 * v] == o[3 * v + 2]) << v;
                    out[v] = o[3 * v];
                }
            } else {
                const auto l = identityLattice<std::uint16_t>(grid, 16);
                std::vector<std::uint16_t> buffer(3 * values);
                for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint16_t>(i / 3);
                // In place: one buffer, one step.
                ASSERT_EQ(FSHExec(&w.w, buffer.data(), buffer.data(), l.data(), values, 3, 3), 0);
                for (std::uint32_t v = 0; v < values; ++v) out[v] = buffer[3 * v];
            }
            // The last cell is left out of wholeCell because its width is not a power of two; with
            // 2 points it is the only cell. For 17 points at 16 bits a fraction step is 4096 /
            // 1024 = 4 inputs, so multiples of 4 must come back. The test for 8 bits has to come
            // first: there g[1] / 1024 is 0 and the remainder would divide by zero.
            for (std::uint32_t v = 0; v < values; ++v) {
                // 16-bit cells are wider than 1024 steps: there the grid of fractions shows too.
                const bool wholeCell = grid > 2 && v <= g[grid - 2] && (bits == 8 || v % (g[1] / 1024) == 0);
                const bool gridPoint = std::find(g.begin(), g.end(), v) != g.end();
                if (wholeCell || gridPoint) {
                    ASSERT_EQ(out[v], v);
                }
                // Holds for the inexact inputs too: at 16 bits with 17 points, input 5 has
                // fraction 1 and comes out as 4.
                ASSERT_EQ(out[v], throughIdentity(v, g)) << v;
            }
        }
    }
}

// Runs one pairing of input and output type three ways: with a spare fourth sample per pixel,
// packed, and in place. The generator is passed by reference, so each call continues its sequence
// and gets a new lattice.
template <class In, class Out>
void checkKernel(std::uint16_t mode, std::uint32_t inBits, std::uint32_t n, std::mt19937& random) {
    Work w;
    const FSHParam p = conversion(mode, static_cast<std::uint16_t>(inBits), static_cast<std::uint16_t>(n));
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    std::vector<Out> lattice(std::size_t(n) * n * n * 3);
    for (auto& v : lattice) v = static_cast<Out>(random());
    constexpr std::size_t kPixels = 3000;
    // Four source samples per pixel (the fourth skipped), four destination samples (the fourth kept).
    std::vector<In> in(4 * kPixels);
    for (auto& v : in) v = static_cast<In>(random());
    const std::vector<std::uint32_t> g = uniformGrid(n, inBits);
    // Random samples seldom hit a grid point, where the cell changes, so the first 3 * n pixels
    // each get one on a single axis. Pixel 4, for example, gets g[1] on axis 1; over the 3 * n
    // pixels each axis sees all its points.
    for (std::size_t i = 0; i < 3 * n && i < kPixels; ++i) in[4 * i + i % 3] = static_cast<In>(g[(i / 3) % n]);
    std::vector<Out> out(4 * kPixels, static_cast<Out>(7));
    // The steps count samples, not bytes: 4 moves one pixel on whether a sample has one byte or
    // two.
    ASSERT_EQ(FSHExec(&w.w, in.data(), out.data(), lattice.data(), kPixels, 4, 4), 0);
    for (std::size_t i = 0; i < kPixels; ++i) {
        const std::uint32_t s[3] = {in[4 * i], in[4 * i + 1], in[4 * i + 2]};
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(out[4 * i + ch], static_cast<Out>(reference(lattice, n, inBits, s, ch))) << i;
        // The 7 written beforehand must survive, which shows that the conversion stores three
        // samples per pixel and steps over the fourth.
        ASSERT_EQ(out[4 * i + 3], static_cast<Out>(7));
    }
    // Packed lines (the steps the callers use) of a length that is no multiple of eight, each in a
    // buffer of its exact size, and in place where the sample widths agree: the same pixels. The
    // top corner of the lattice and its last point come first.
    const std::size_t packed = kPixels - 5;
    std::vector<In> line(3 * packed);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = in[4 * (i / 3) + i % 3];
    // At 8 bits the first three pixels become 255, 254 and 0 in all samples: fraction 1024 in the
    // last cell, the input just below it, and the origin.
    for (std::size_t i = 0; i < 9; ++i) line[i] = static_cast<In>(g[n - 1] - (i < 3 ? 0 : i < 6 ? 1 : g[n - 1]));
    std::vector<Out> expected(line.size()), got(line.size());
    ASSERT_EQ(FSHExec(&w.w, line.data(), expected.data(), lattice.data(), static_cast<std::uint32_t>(packed), 3, 3), 0);
    for (std::size_t i = 0; i < packed; ++i) {
        const std::uint32_t s[3] = {line[3 * i], line[3 * i + 1], line[3 * i + 2]};
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(expected[3 * i + ch], static_cast<Out>(reference(lattice, n, inBits, s, ch))) << i;
    }
    if constexpr (sizeof(In) == sizeof(Out)) {
        std::vector<In> buffer = line;
        ASSERT_EQ(FSHExec(&w.w, buffer.data(), buffer.data(), lattice.data(), static_cast<std::uint32_t>(packed), 3, 3),
                  0);
        // Compared as bytes because the buffer has the input's type while the results may be
        // signed; the bit patterns must agree.
        ASSERT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size() * sizeof(In)), 0);
    }
}

TEST(FSHTable, RandomLatticesThroughEveryKernelEqualTheTruncatingReference) {
    // The single generator runs through all calls in order, so adding or moving a call changes the
    // random data of those after it.
    std::mt19937 random(11);
    for (std::uint32_t n : {2u, 9u, 17u}) {
        SCOPED_TRACE(n);
        checkKernel<std::uint8_t, std::uint8_t>(0xF100, 8, n, random);
        checkKernel<std::uint8_t, std::uint16_t>(0xF101, 8, n, random);
        checkKernel<std::uint8_t, std::int16_t>(0xF102, 8, n, random);
        checkKernel<std::uint16_t, std::uint8_t>(0xF100, 16, n, random);
        checkKernel<std::uint16_t, std::uint16_t>(0xF101, 16, n, random);
        checkKernel<std::uint16_t, std::int16_t>(0xF102, 16, n, random);
    }
}

// A conversion's geometry: per axis its grid count and, when `own`, the grid table it is given.
struct Geometry {
    const char* what;
    std::uint16_t bits;
    // With own grids each count must equal the length of the matching table, since it sizes the
    // lattice as well.
    std::uint16_t counts[3];
    bool own;       // the grids below are passed as tables
    // In the cases below this is true where the points lie a power of two apart up to the last
    // cell, and false for 12 points or an uneven axis.
    bool computed;  // cells and fractions computed rather than read
    std::vector<std::uint16_t> grids[3] = {};
};

// Kernel forms, pixel counts around the 8- and 16-pixel blocks, every mode, apart and in place:
// each line equals the reference pixel by pixel. Lines start and end with the lattice's edges.
template <class In, class Out>
void checkLines(const Geometry& geometry, std::mt19937& random) {
    // The low digit of the mode follows the output type: 0 for bytes, 1 for unsigned and 2 for
    // signed 16-bit samples.
    constexpr std::uint16_t kType = sizeof(Out) == 1 ? 0 : std::is_signed_v<Out> ? 2 : 1;
    std::vector<std::uint32_t> grids[3];
    // These point at the vector objects, not at their storage, so filling the grids afterwards
    // leaves them valid.
    const std::vector<std::uint32_t>* const axes[3] = {&grids[0], &grids[1], &grids[2]};
    const std::uint16_t* tables[3] = {};
    for (int a = 0; a < 3; ++a) {
        if (geometry.own) {
            grids[a].assign(geometry.grids[a].begin(), geometry.grids[a].end());
            tables[a] = geometry.grids[a].data();
        } else {
            grids[a] = uniformGrid(geometry.counts[a], geometry.bits);
        }
    }
    const FSHParam p{static_cast<std::uint16_t>(0xF100 | kType),
                     geometry.bits,
                     3,
                     geometry.counts[0],
                     geometry.counts[1],
                     geometry.counts[2],
                     tables[0],
                     tables[1],
                     tables[2]};
    Work w;
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    // Both ways give the same pixels, so the comparisons below cannot tell which one ran; this
    // check keeps a case from quietly testing the other.
    EXPECT_EQ(FSHComputesAxesForTesting(&w.w), geometry.computed);
    std::vector<Out> lattice(std::size_t(geometry.counts[0]) * geometry.counts[1] * geometry.counts[2] * 3);
    for (auto& v : lattice) v = static_cast<Out>(random());
    const std::uint32_t classTop = sizeof(In) == 1 ? 255 : 65535;
    // With 12 bits about a quarter of the draws range over 0 to 65535, and most of those exceed
    // the last point 4095, which exercises the fall back to cell 0.
    const auto sample = [&](int a) {
        // Mostly inside the grid; in the 16-bit class with fewer bits, some above it.
        const std::uint32_t top = random() % 4 == 0 ? classTop : grids[a].back();
        return static_cast<In>(random() % (top + 1));
    };
    for (const FSHKernelLimit limit : {FSHKernelLimit::none, FSHKernelLimit::avx2, FSHKernelLimit::baseline}) {
        // The setting takes no handle, so it is changed between lines while the same handle stays
        // in use.
        FSHLimitKernelsForTesting(limit);
        for (const std::uint32_t count : {1u, 7u, 15u, 16u, 17u, 33u, 100u, 300u}) {
            SCOPED_TRACE(testing::Message() << "kernels " << int(limit) << ", " << count << " pixels");
            std::vector<In> line(3 * count);
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = sample(int(i % 3));
            // The last entry combines an input one below the top, a grid point exactly, and the
            // largest value of the sample type, which lies above a 12-bit grid.
            const std::uint32_t edges[][3] = {{grids[0].back(), grids[1].back(), grids[2].back()},
                                              {0, 0, 0},
                                              {grids[0].back(), 0, grids[2].back()},
                                              {grids[0].back() - 1, grids[1][1], classTop}};
            // Entries 0 and 2 go to the end of the line, 1 and 3 near its start: with 100 pixels
            // they land on 99, 1, 98 and 3. A line of one pixel takes only entry 0.
            for (std::size_t e = 0; e < 4 && e < count; ++e)
                for (int a = 0; a < 3; ++a)
                    line[3 * (e % 2 ? e : count - 1 - e / 2) + a] = static_cast<In>(edges[e][a]);
            // A block's worth of guard past the line's end, which no store may touch.
            std::vector<Out> expected(line.size() + 48, static_cast<Out>(5)), got(expected);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t s[3] = {line[3 * i], line[3 * i + 1], line[3 * i + 2]};
                for (int ch = 0; ch < 3; ++ch)
                    expected[3 * i + ch] = static_cast<Out>(referenceOn(lattice, axes, s, ch));
            }
            ASSERT_EQ(FSHExec(&w.w, line.data(), got.data(), lattice.data(), count, 3, 3), 0);
            ASSERT_EQ(got, expected);
            if constexpr (sizeof(In) == sizeof(Out)) {
                std::vector<In> buffer = line;
                ASSERT_EQ(FSHExec(&w.w, buffer.data(), buffer.data(), lattice.data(), count, 3, 3), 0);
                ASSERT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size() * sizeof(In)), 0) << "in place";
            }
        }
    }
    // Puts the setting back so that the tests that follow run without a limit.
    FSHLimitKernelsForTesting(FSHKernelLimit::none);
}

TEST(FSHTable, EveryKernelFormOnEveryLineLengthEqualsTheReference) {
    // The cell from 90 to 91 is one value wide, the narrowest a rising grid can have; the
    // neighbouring cells are 85 and 109 wide.
    const std::vector<std::uint16_t> uneven = {0, 5, 90, 91, 200, 255};
    const std::vector<std::uint16_t> even = {0, 64, 128, 192, 255};
    const std::vector<std::uint16_t> uneven16 = {0, 1000, 1001, 30000, 65535};
    const Geometry geometries[] = {
        {"17 points", 8, {17, 17, 17}, false, true},
        {"2, 9 and 33 points", 8, {2, 9, 33}, false, true},
        {"12 points: cells of 21 and 22 values", 8, {12, 12, 12}, false, false},
        {"own grids, one uneven", 8, {5, 6, 5}, true, false, {even, uneven, even}},
        {"own grids, uniform", 8, {5, 5, 5}, true, true, {even, even, even}},
        {"17 points", 16, {17, 17, 17}, false, true},
        {"2, 9 and 33 points", 16, {2, 9, 33}, false, true},
        {"12 points", 16, {12, 12, 12}, false, false},
        {"12 bits in the 16-bit class", 12, {17, 17, 17}, false, true},
        {"own grids, one uneven", 16, {17, 5, 17}, true, false, {{}, uneven16, {}}},
    };
    std::mt19937 random(17);
    // A copy, because the empty grids of the last case are filled in here before use.
    for (Geometry g : geometries) {
        SCOPED_TRACE(testing::Message() << g.what << " at " << g.bits << " bits");
        if (g.own && g.grids[0].empty()) {
            // The uniform 17-point grid as a table beside an uneven axis.
            const auto u = uniformGrid(17, g.bits);
            g.grids[0].assign(u.begin(), u.end());
            g.grids[2] = g.grids[0];
        }
        // Any bit count other than 8 uses 16-bit samples, which is how the 12-bit case gets inputs
        // above its grid.
        if (g.bits == 8) {
            checkLines<std::uint8_t, std::uint8_t>(g, random);
            checkLines<std::uint8_t, std::uint16_t>(g, random);
            checkLines<std::uint8_t, std::int16_t>(g, random);
        } else {
            checkLines<std::uint16_t, std::uint8_t>(g, random);
            checkLines<std::uint16_t, std::uint16_t>(g, random);
            checkLines<std::uint16_t, std::int16_t>(g, random);
        }
    }
}

TEST(FSHTable, SignedLatticesRoundTowardsMinusInfinity) {
    // 17 points at 16 bits: cells of 4096 values, so input 4 has the fraction 1/1024.
    Work w;
    const FSHParam p = conversion(0xF102, 16, 17);
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    std::vector<std::int16_t> lattice(17 * 17 * 17 * 3, 0);
    // Node (1, 0, 0) lies 17 * 17 nodes from the start, three components each. Input (4, 0, 0)
    // gives it weight 1 and the origin 1023, so the sum is -1 and rounding down must give -1, not
    // 0.
    for (int ch = 0; ch < 3; ++ch) lattice[17 * 17 * 3 + ch] = -1;  // point (1, 0, 0)
    const std::uint16_t in[3] = {4, 0, 0};
    std::int16_t out[3] = {5, 5, 5};
    ASSERT_EQ(FSHExec(&w.w, in, out, lattice.data(), 1, 3, 3), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[2], -1);
}

TEST(FSHTable, EqualFractionsGiveOneValueWhicheverTetrahedron) {
    std::mt19937 random(3);
    Work w;
    const FSHParam p = conversion(0xF101, 8, 17);
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    std::vector<std::uint16_t> lattice(17 * 17 * 17 * 3);
    for (auto& v : lattice) v = static_cast<std::uint16_t>(random());
    // Inside one cell, all orders of equal pairs and the triple.
    const std::uint8_t cases[][3] = {{40, 40, 36}, {36, 40, 40}, {40, 36, 40},
                                     {40, 40, 40}, {36, 36, 40}, {40, 36, 36}};
    for (const auto& c : cases) {
        std::uint16_t out[3];
        ASSERT_EQ(FSHExec(&w.w, c, out, lattice.data(), 1, 3, 3), 0);
        const std::uint32_t s[3] = {c[0], c[1], c[2]};
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(out[ch], reference(lattice, 17, 8, s, ch));
    }
}

TEST(FSHTable, EdgeCases) {
    const std::uint16_t falling[3] = {0, 200, 100};
    const std::uint16_t tooHigh8[3] = {0, 128, 256};  // past the 256 entries of the 8-bit class
    const std::uint16_t notFromZero[3] = {1, 128, 255};
    const std::uint16_t fine[3] = {0, 100, 255};
    struct Case {
        const char* what;
        FSHParam p;
        std::int32_t alloc;
        bool fastPath = false;
    };
    // Covers each limit from both sides where it can: 256 points pass and 257 fail. The last three
    // are accepted without a fast path, so a successful FSHAlloc does not mean that FSHExec has a
    // kernel to run. Own and uniform axes may be mixed, as the null second table shows.
    const Case cases[] = {
        {"without 0x8000", conversion(0x7100, 8, 17), -1},
        {"inputBits 0", conversion(0xF100, 0, 17), -1},
        {"inputBits 17", conversion(0xF100, 17, 17), -1},
        {"one grid point", conversion(0xF100, 8, 1), -1},
        {"uniform grid below 8 bits", conversion(0xF100, 7, 17), -1},
        {"257 points", conversion(0xF101, 16, 257), -1},
        {"65535 points", conversion(0xF101, 16, 65535), -1},
        {"256 points", conversion(0xF101, 16, 256), 0, true},
        {"grid not rising", FSHParam{0xF100, 8, 3, 3, 3, 3, falling, falling, falling}, -1},
        {"grid past 255", FSHParam{0xF100, 8, 3, 3, 3, 3, tooHigh8, tooHigh8, tooHigh8}, -1},
        {"grid not from 0", FSHParam{0xF100, 8, 3, 3, 3, 3, notFromZero, notFromZero, notFromZero}, -1},
        {"own grids", FSHParam{0xF100, 8, 3, 3, 17, 3, fine, nullptr, fine}, 0, true},
        {"0xF000: cell widths, no kernel", conversion(0xF000, 8, 17), 0},
        {"four-byte elements", conversion(0xF104, 8, 2), 0},
        {"two axes for three dimensions", conversion(0xC100, 8, 2), 0},
    };
    const auto lattice = identityLattice<std::uint8_t>(17, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Work w;
        EXPECT_EQ(FSHAlloc(&w.w, &c.p), c.alloc);
        // After a refused allocation there is no record to look at.
        if (c.alloc != 0) continue;
        const auto* record = static_cast<const FSHWORK*>(w.w);
        EXPECT_EQ(record->magic, kFSHMagic);
        EXPECT_EQ((record->mode & kFSHFastPath) != 0, c.fastPath);
        // Chosen by its label, so renaming the case in the table would silently skip these checks.
        // Input 17 lies in the cell from 16 to 32, hence the width 16.
        if (std::string(c.what) == "0xF000: cell widths, no kernel") {
            ASSERT_TRUE(record->cellWidth1);
            EXPECT_EQ(record->cellWidth1[17], 16);
            std::uint8_t in[3] = {1, 2, 3}, out[3] = {9, 9, 9};
            EXPECT_EQ(FSHExec(&w.w, in, out, lattice.data(), 1, 3, 3), -1);
            EXPECT_EQ(out[0], 9) << "a failed conversion writes nothing";
        }
    }
    {
        // An axis with the same count and grid as axis 1 shares its tables.
        Work w;
        const FSHParam p = conversion(0xF100, 8, 17);
        ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
        const auto* r = static_cast<const FSHWORK*>(w.w);
        // Compares the pointers, not the contents: equal tables in separate memory would fail.
        EXPECT_EQ(r->cellIndex2, r->cellIndex1);
        EXPECT_EQ(r->fraction3, r->fraction1);
        // Strides count lattice points, not samples: 289 for a step on axis 1 and 17 on axis 2.
        EXPECT_EQ(r->stride1, 17 * 17);
        EXPECT_EQ(r->stride2, 17);
        // The caller's mode stays in the low 16 bits, with the record's own flags above it.
        EXPECT_EQ(r->mode, 0x8001F100u);
    }
    {
        // 12 significant bits in the 16-bit class: the grid ends at 4095; above it, point 0.
        Work w;
        const FSHParam p = conversion(0xF101, 12, 17);
        ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
        std::vector<std::uint16_t> l(17 * 17 * 17 * 3);
        // The values are all different, 1000 to 15738, so each result names the lattice entry it
        // came from. The first pixel is above the grid on all axes and must read node (0, 0, 0).
        for (std::size_t i = 0; i < l.size(); ++i) l[i] = static_cast<std::uint16_t>(1000 + i);
        const std::uint16_t in[6] = {4096, 65535, 5000, 4095, 4095, 4095};
        std::uint16_t out[6];
        ASSERT_EQ(FSHExec(&w.w, in, out, l.data(), 2, 3, 3), 0);
        EXPECT_EQ(out[0], 1000);
        EXPECT_EQ(out[2], 1002);
        EXPECT_EQ(out[3], l[l.size() - 3]) << "4095 is the last grid point";
    }
    // Handles.
    Work w;
    const FSHParam ok = conversion(0xF100, 8, 2);
    EXPECT_EQ(FSHAlloc(nullptr, &ok), -1);
    EXPECT_EQ(FSHAlloc(&w.w, nullptr), -1);
    ASSERT_EQ(FSHAlloc(&w.w, &ok), 0);
    // Accepting a variable that already holds a record would lose the only pointer to it.
    EXPECT_EQ(FSHAlloc(&w.w, &ok), -1) << "the handle variable is not null";
    std::uint8_t in[3] = {1, 2, 3}, out[3] = {};
    EXPECT_EQ(FSHExec(&w.w, in, out, nullptr, 1, 3, 3), -1);
    std::uint32_t bogus = 0x1234;
    void* untagged = &bogus;
    // The lattice argument is deliberately not null, so that only the wrong tag can cause the
    // refusal.
    EXPECT_EQ(FSHExec(&untagged, in, out, in, 1, 3, 3), -1);
    EXPECT_EQ(FSHFree(&untagged), -1);
    EXPECT_EQ(FSHFree(nullptr), -1);
    EXPECT_EQ(FSHFree(&w.w), 0);
    EXPECT_EQ(w.w, nullptr);
    // The first free cleared the variable, so the second meets a null handle and reports -1
    // instead of releasing the memory again.
    EXPECT_EQ(FSHFree(&w.w), -1) << "a second free";
}

TEST(FSHTable, TableReordersAxesAndComponentsInPlace) {
    Work w;
    const std::uint16_t g2[2] = {0, 255}, g3[3] = {0, 128, 255}, g4[4] = {0, 64, 128, 255};
    // Three different counts make a swapped stride visible, which equal axes could hide.
    const FSHParam p{0xF101, 8, 3, 2, 3, 4, g2, g3, g4};
    ASSERT_EQ(FSHAlloc(&w.w, &p), 0);
    std::vector<std::uint16_t> lattice(2 * 3 * 4 * 3);
    for (std::size_t i = 0; i < lattice.size(); ++i) lattice[i] = static_cast<std::uint16_t>(i);
    struct Case {
        std::uint16_t axes;
        std::int16_t components;
    };
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{2, 1}, Case{2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.axes << "/" << c.components);
        std::vector<std::uint16_t> buffer = lattice;
        // Source and destination are the same buffer, so a reordering must not read entries it has
        // already overwritten.
        ASSERT_EQ(FSHTable(&w.w, buffer.data(), buffer.data(), c.axes, c.components), 0);
        for (std::size_t i1 = 0; i1 < 2; ++i1)
            for (std::size_t i2 = 0; i2 < 3; ++i2)
                for (std::size_t i3 = 0; i3 < 4; ++i3) {
                    const std::size_t from = (i1 * 3 + i2) * 4 + i3;
                    // Code 2 reverses the axis order, making the third axis the slowest: point (1,
                    // 0, 0) moves from position 12 to position 1. Component code 2 likewise reads
                    // the three components backwards.
                    const std::size_t to = c.axes == 1 ? from : (i3 * 3 + i2) * 2 + i1;
                    for (std::size_t k = 0; k < 3; ++k) {
                        const std::size_t ks = c.components == 1 ? k : 2 - k;
                        EXPECT_EQ(buffer[3 * to + k], lattice[3 * from + ks]);
                    }
                }
        EXPECT_EQ(static_cast<const FSHWORK*>(w.w)->owned[10], nullptr) << "the temporary lattice is freed";
    }
    // Each call breaks one argument and leaves the others valid: an unknown axis code, component
    // code 0, a null lattice, a null handle.
    std::vector<std::uint16_t> buffer = lattice;
    EXPECT_EQ(FSHTable(&w.w, buffer.data(), buffer.data(), 3, 1), -1);
    EXPECT_EQ(FSHTable(&w.w, buffer.data(), buffer.data(), 1, 0), -1);
    EXPECT_EQ(FSHTable(&w.w, nullptr, buffer.data(), 1, 1), -1);
    EXPECT_EQ(FSHTable(nullptr, buffer.data(), buffer.data(), 1, 1), -1);
    Work twoAxes;
    const FSHParam p2 = conversion(0xC101, 8, 2);
    ASSERT_EQ(FSHAlloc(&twoAxes.w, &p2), 0);
    EXPECT_EQ(FSHTable(&twoAxes.w, buffer.data(), buffer.data(), 1, 1), -1) << "two dimensions";
}

TEST(FSHTable, Helpers) {
    std::uint16_t grid[17];
    ASSERT_EQ(SetGridData(grid, 17, 8), 0);
    EXPECT_EQ(grid[1], 16);
    EXPECT_EQ(grid[15], 240);
    EXPECT_EQ(grid[16], 255);
    EXPECT_EQ(SetGridData(grid, 1, 8), -1);
    EXPECT_EQ(SetGridData(grid, 17, 7), -1);
    EXPECT_EQ(SetGridData(grid, 17, 17), -1);

    // 256 entries, one for every input from 0 to the last grid point 255.
    std::uint16_t cell[256], fraction[256], width[256];
    const std::uint16_t g[3] = {0, 10, 255};
    ASSERT_EQ(SetGridRefTBL(cell, fraction, nullptr, g, 3), 0);
    EXPECT_EQ(cell[9], 0);
    EXPECT_EQ(fraction[9], 9 * 1024 / 10);
    EXPECT_EQ(cell[10], 1);
    EXPECT_EQ(fraction[10], 0);
    EXPECT_EQ(cell[255], 1);
    // The last input belongs to the end of cell 1 with a full fraction of 1024, since no cell
    // starts at the last point.
    EXPECT_EQ(fraction[255], 1024);
    // Given a width table, the function stores the plain distance instead of a scaled fraction: 12
    // - 10 = 2, beside the cell width 255 - 10 = 245.
    ASSERT_EQ(SetGridRefTBL(cell, fraction, width, g, 3), 0);
    EXPECT_EQ(fraction[12], 2);
    EXPECT_EQ(width[12], 245);
    EXPECT_EQ(SetGridRefTBL(nullptr, fraction, nullptr, g, 3), -1);
    EXPECT_EQ(SetGridRefTBL(cell, fraction, nullptr, g, 1), -1);

    std::uint8_t bytes[4] = {};
    // Only the low byte of the value is used, and the untouched fourth byte shows that the length
    // is kept.
    EXPECT_EQ(InitMemory(bytes, 3, 0x1AB), 0);
    EXPECT_EQ(bytes[2], 0xAB);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(InitMemory(nullptr, 3, 0), -1);
    EXPECT_EQ(InitMemory(bytes, 0, 0), -1);
}

}  // namespace
