/*
 * Builds summed-area tables from a grey picture or from the three channels of a host picture, and
 * reads the mean of a box from four table entries. In both kinds, entry (x, y) is the sum of the
 * samples left of x and above y, so a box leaves out column x2 and line y2. The grey table has the
 * picture's own size and so omits its last column and line; the channel tables are one larger each
 * way and cover everything.
 */
#include "engine/core/vxm_integral.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vxm {
namespace {

void CheckPicture(const void* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1) Raise(kVXMBadArgument);
}

template <class Matrix>
void CheckBox(const Matrix& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Corners are table positions: in a channel table x2 may equal the picture's width.
    const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < m.width && y < m.height; };
    if (!m.pixels || !inside(x1, y1) || !inside(x2, y2)) Raise(kVXMBadArgument);
}

template <class Matrix>
auto At(const Matrix& m, int32_t x, int32_t y) {
    return m.Row(y)[x];
}

}  // namespace

void IntegrateY8(const VXMImageY8& gray, VXMMatrixY32& matrix) {
    CheckPicture(gray.pixels, gray.width, gray.height);
    const int32_t w = gray.width, h = gray.height;
    matrix.Create(w, h);
    for (int32_t y = 0; y < h; ++y) std::memset(matrix.Row(y), 0, static_cast<size_t>(w) * sizeof(uint32_t));
    // Sums wrap as the 32-bit words they are; a 640-line working picture stays far below that.
    for (int32_t y = 0; y + 1 < h; ++y) {
        const uint8_t* in = gray.Row(y);
        const uint32_t* above = matrix.Row(y);
        uint32_t* out = matrix.Row(y + 1);
        uint32_t running = 0;
        for (int32_t x = 0; x + 1 < w; ++x) {
            running += in[x];
            out[x + 1] = above[x + 1] + running;
        }
    }
}

uint32_t BoxMeanY32(const VXMMatrixY32& matrix, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CheckBox(matrix, x1, y1, x2, y2);
    const int32_t area = (y2 - y1) * (x2 - x1);
    if (area == 0) return 0;
    // Intermediate values may wrap below zero; modulo 2^32 the final sum still comes out right.
    const uint32_t sum = At(matrix, x1, y1) - At(matrix, x1, y2) - At(matrix, x2, y1) + At(matrix, x2, y2);
    return static_cast<uint32_t>(static_cast<int32_t>(sum) / area);
}

namespace {

// sample / 65280 for every 16-bit sample, each as the division gives it.
const double* SampleFractions() {
    // Built once, on first use. 65280 is 255 x 256, so full white is 1.0, and samples above it
    // exceed 1 slightly.
    static const std::unique_ptr<double[]> table = [] {
        auto t = std::make_unique<double[]>(65536);
        for (int32_t s = 0; s < 65536; ++s) t[static_cast<size_t>(s)] = s / 65280.0;
        return t;
    }();
    return table.get();
}

}  // namespace

// Adds one line to sums kept by the caller, count + 1 triples whose first is left alone. Lines
// must come in order from the top.
void AddChannelRow(const uint16_t* row, int32_t count, double* sums) {
    const double* fraction = SampleFractions();
    // The three running row sums are independent chains, so they advance side by side.
    double r = 0.0, g = 0.0, b = 0.0;
    for (int32_t x = 0; x < count; ++x, row += 3, sums += 3) {
        r += fraction[row[0]];
        g += fraction[row[1]];
        b += fraction[row[2]];
        sums[3] += r;
        sums[4] += g;
        sums[5] += b;
    }
}

void IntegrateChannels(const VXMImage_sRAW8_8& picture, VXMMatrixDouble& red, VXMMatrixDouble& green,
                       VXMMatrixDouble& blue) {
    CheckPicture(picture.pixels, picture.width, picture.height);
    const int32_t w = picture.width, h = picture.height;
    // The tables need w + 1 and h + 1, which would overflow here.
    if (w == std::numeric_limits<int32_t>::max() || h == std::numeric_limits<int32_t>::max()) Raise(kVXMBadArgument);
    VXMMatrixDouble* planes[3] = {&red, &green, &blue};
    for (VXMMatrixDouble* m : planes) {
        m->Create(w + 1, h + 1);
        for (int32_t x = 0; x <= w; ++x) m->Row(0)[x] = 0.0;
    }
    std::vector<double> sums(3 * (static_cast<size_t>(w) + 1), 0.0);
    for (int32_t y = 0; y < h; ++y) {
        AddChannelRow(picture.Row(y), w, sums.data());
        for (int c = 0; c < 3; ++c) {
            double* out = planes[c]->Row(y + 1);
            // Column 0 comes from the untouched first triple, which is zero.
            for (int32_t x = 0; x <= w; ++x) out[x] = sums[3 * static_cast<size_t>(x) + static_cast<size_t>(c)];
        }
    }
}

double BoxMeanDouble(const VXMMatrixDouble& matrix, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CheckBox(matrix, x1, y1, x2, y2);
    // The product is taken in 64 bits, since large boxes can exceed 32.
    const int64_t area = static_cast<int64_t>(y2 - y1) * (x2 - x1);
    if (area == 0) return 0.0;
    return (At(matrix, x1, y1) - At(matrix, x2, y1) - At(matrix, x1, y2) + At(matrix, x2, y2)) /
           static_cast<double>(area);
}

}  // namespace vxm
