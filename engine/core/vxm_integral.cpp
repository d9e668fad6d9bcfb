#include "engine/core/vxm_integral.h"

#include <cstring>
#include <limits>

namespace vxm {
namespace {

void CheckPicture(const void* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1)
        Raise(kVXMBadArgument);
}

template <class Matrix>
void CheckBox(const Matrix& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < m.width && y < m.height; };
    if (!m.pixels || !inside(x1, y1) || !inside(x2, y2))
        Raise(kVXMBadArgument);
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
    for (int32_t y = 0; y < h; ++y)
        std::memset(matrix.Row(y), 0, static_cast<size_t>(w) * sizeof(uint32_t));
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
    if (area == 0)
        return 0;
    const uint32_t sum = At(matrix, x1, y1) - At(matrix, x1, y2) - At(matrix, x2, y1) + At(matrix, x2, y2);
    return static_cast<uint32_t>(static_cast<int32_t>(sum) / area);
}

void IntegrateChannels(const VXMImage_sRAW8_8& picture, VXMMatrixDouble& red, VXMMatrixDouble& green,
                       VXMMatrixDouble& blue) {
    CheckPicture(picture.pixels, picture.width, picture.height);
    const int32_t w = picture.width, h = picture.height;
    if (w == std::numeric_limits<int32_t>::max() || h == std::numeric_limits<int32_t>::max())
        Raise(kVXMBadArgument);
    VXMMatrixDouble* planes[3] = {&red, &green, &blue};
    for (VXMMatrixDouble* m : planes) {
        m->Create(w + 1, h + 1);
        for (int32_t x = 0; x <= w; ++x)
            m->Row(0)[x] = 0.0;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* in = picture.Row(y);
        for (int c = 0; c < 3; ++c) {
            const double* above = planes[c]->Row(y);
            double* out = planes[c]->Row(y + 1);
            out[0] = 0.0;
            double running = 0.0;
            for (int32_t x = 0; x < w; ++x) {
                running += in[x * 3 + c] / 65280.0;
                out[x + 1] = above[x + 1] + running;
            }
        }
    }
}

double BoxMeanDouble(const VXMMatrixDouble& matrix, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CheckBox(matrix, x1, y1, x2, y2);
    const int64_t area = static_cast<int64_t>(y2 - y1) * (x2 - x1);
    if (area == 0)
        return 0.0;
    return (At(matrix, x1, y1) - At(matrix, x2, y1) - At(matrix, x1, y2) + At(matrix, x2, y2)) /
           static_cast<double>(area);
}

}  // namespace vxm
