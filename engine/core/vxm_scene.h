// Scene analysis: histograms and moments of the VGA working picture (RGB and YCbCr), as the whole
// picture and as a 6 x 6 grid, the colour shares, the hue concentration and the skin tones of up to
// ten faces, into the context's VXMSceneStats. It takes no decision; the parameter maker does.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_records.h"

namespace vxm {

// The pipeline step: measures the two pictures (the same size) and the faces, given in the
// coordinates of the face-detection picture whose size the context holds. A soft failure clears
// `valid` of the parameter record and ends the step normally.
void SceneAnalysis(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context, VXMFaceArray& faces);

// The three passes over the pictures: RGB whole and grid, YCbCr whole and grid, chroma whole.
void SceneStatistics(const VXMImage_RGB24& rgb, const VXMImage_RGB24& ycc, VXMSceneStats& stats);
void SceneFaceTones(const VXMImage_RGB24& ycc, VXMContext& context, VXMFaceArray& faces);

// One histogram's moments; the sum of i x h[i] runs in 64 bits, so any count is defined.
struct VXMHistMoments {
    int32_t max, min, mean, variance;
};
VXMHistMoments HistogramMoments(const uint32_t* h, int32_t bins, int64_t pixels);

// The first level from the top below which at most 99.5 % of the pixels lie, and the first from
// the bottom up to which at least 0.5 % lie; both 0 without pixels.
struct VXMLevels {
    int32_t highlight, shadow;
};
VXMLevels HighlightShadow(const uint32_t* yHist, int64_t pixels);

// Cell c of n along a side of `size` pixels: its start and length (the last takes the remainder).
struct VXMSpan {
    int32_t start, length;
};
VXMSpan GridSpan(int32_t size, int32_t n, int32_t c);

// True when the point lies inside the quadrilateral P0, P1, P2, P3 (edges P0, P1, P3, P2).
bool PointInQuad(const VXMPoint quad[4], VXMPoint point);

// floor(sqrt(x) + 0.5) by the longhand base-100 method; 0 below 1.
int32_t DecimalSqrt(int32_t x);
// The integer angle 0..359 of (x, y), from the positive x axis toward the positive y axis.
int32_t HueAngleDeg(int32_t x, int32_t y);

}  // namespace vxm
