// Red-eye detection (small, round, strongly red blobs in the RGB working picture) and red-eye
// correction (darkening and desaturating an ellipse around each eye of the 8.8 picture).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// Integer HSV of 8-bit samples: hue 0..359, saturation and value 0..255.
struct VXMHsv {
    int32_t hue, saturation, value;
};
VXMHsv RgbToHsvInt(int32_t r, int32_t g, int32_t b);
// The same with saturation and value in percent (0..100).
VXMHsv RgbToHsvPercent(int32_t r, int32_t g, int32_t b);

// The job's default set into param (job 1: for auto; jobs 2 and 3: the other).
void SelectRedEyeParam(VXMRedEyeParam& param, bool forAuto);

// Sobel magnitude of one channel (0 R, 1 G, 2 B) at (x, y), 0 on the picture's border.
int32_t ChannelEdge(const VXMImage_RGB24& picture, int32_t x, int32_t y, int32_t channel);

// At most this many blobs are held while tracing.
inline constexpr int32_t kRedEyeMaxCandidates = 5000;
inline constexpr int kRedEyeFeatures = 24;
using RedEyeFeatures = std::array<uint16_t, kRedEyeFeatures>;

// The detection steps, exposed for tests. The mask holds 255 for red pixels; tracing marks the
// contours it follows 128 and keeps at most kRedEyeMaxCandidates rectangles in `candidates`.
void BuildRedMask(const VXMImage_RGB24& picture, VXMImage_Y8& mask);
void TraceRedCandidates(VXMImage_Y8& mask, const VXMRedEyeParam& param, std::vector<VXMRect>& candidates);
void VerifyRedEyeCandidates(const VXMImage_RGB24& picture, VXMImage_Y8& scratch, const VXMRedEyeParam& param,
                            std::vector<VXMRect>& candidates);
void RemoveNestedCandidates(std::vector<VXMRect>& candidates);
void MeasureCandidateFeatures(const VXMImage_RGB24& picture, VXMImage_Y8& scratch, const VXMRedEyeParam& param,
                              std::vector<VXMRect>& candidates, std::vector<RedEyeFeatures>& features);
void KeepPairedCandidates(const VXMRedEyeParam& param, std::vector<VXMRect>& candidates,
                          std::vector<RedEyeFeatures>& features);

// The whole detection: param is reset to the job's defaults, the accepted rectangles are appended
// to results and their number goes to count. Null arguments raise 3; a soft failure leaves the
// results empty and the count 0.
void DetectRedEyes(const VXMImageRGB24* picture, VXMRectArray* results, int32_t* count, const VXMFaceArray* regions,
                   VXMRedEyeParam* param, bool forAuto);

// Recolouring. The strengths of a level 1..3 go into param.
void SetRedEyeLevel(VXMRedEyeParam& param, uint32_t level);
void RecolourEye(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMRect& rect,
                 const VXMRedEyeParam& param);
void CheckAndRecolourEye(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMRect& rect,
                         const VXMRedEyeParam* param);
// Jobs 1 and 2: the first count rectangles of rects, invalid ones skipped.
void CorrectRedEyes(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, VXMRectArray* rects, int32_t count,
                    VXMRedEyeParam* param, uint32_t level);
// Job 3: one rectangle (left, top, right, bottom) with a record of its own.
void CorrectRedEyeManual(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, const int32_t* rect,
                         uint32_t level);

}  // namespace vxm
