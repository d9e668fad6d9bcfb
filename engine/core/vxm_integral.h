// Summed-area (integral) images: of a gray picture in 32-bit words, of the three channels of an
// 8.8 picture in doubles, and the box means read from them with four element reads each.
#pragma once

#include <cstdint>

#include "engine/core/vxm_image.h"

namespace vxm {

// A W x H matrix whose element (x, y) sums the samples of rows 0 .. y - 1 and columns 0 .. x - 1;
// row 0 and column 0 are 0, and the picture's last row and column enter no sum.
void IntegrateY8(const VXMImageY8& gray, VXMMatrixY32& matrix);

// The mean of columns x1 .. x2 - 1 and rows y1 .. y2 - 1, truncated. An empty box (x1 == x2 or
// y1 == y2) has no samples and gives 0; a corner outside the matrix raises 3.
uint32_t BoxMeanY32(const VXMMatrixY32& matrix, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Three (W + 1) x (H + 1) matrices, one per channel R, G, B, of sample / 65280 (full scale is 1.0);
// element (x, y) sums the picture's rows 0 .. y - 1 and columns 0 .. x - 1.
void IntegrateChannels(const VXMImage_sRAW8_8& picture, VXMMatrixDouble& red, VXMMatrixDouble& green,
                       VXMMatrixDouble& blue);

// One row of the three channel integrals at once: sums holds the interleaved R, G, B elements
// (x, y) for x = 0 .. count of integral row y (3 (count + 1) doubles) and becomes row y + 1 by
// adding the first count pixels of the 8.8 row, in the order and with the values IntegrateChannels
// uses.
void AddChannelRow(const uint16_t* row, int32_t count, double* sums);

// The mean of the source's columns x1 .. x2 - 1 and rows y1 .. y2 - 1; an empty box gives 0, a
// corner outside the matrix raises 3.
double BoxMeanDouble(const VXMMatrixDouble& matrix, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace vxm
