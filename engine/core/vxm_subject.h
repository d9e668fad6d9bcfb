// Subject brightening of jobs 14 (the detected faces) and 15 (a caller's quadrangle): the mean
// lumas of the picture and the subject, a 65536-entry luma curve with rounded knees that lifts
// the subject towards its target, and the apply that scales the chroma with the luma.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// Luma and chroma of an 8.8 pixel, each truncated toward zero.
struct VXMLumaChroma {
    int32_t y, cb, cr;
};
VXMLumaChroma LumaChroma(const uint16_t* pixel);

// The mean luma inside a quadrangle; 10 when it fails NormalizeQuad or holds no pixel.
int32_t QuadMeanLevel(const VXMImage_sRAW8_8& image, const VXMQuadrangle& quad);
// The picture's mean luma and the mean of the regions' means (the picture's when none).
void RegionMeanLevels(const VXMImage_sRAW8_8& image, VXMFaceArray& regions, int32_t& imageMean, int32_t& regionsMean);
// Job 14's measurement over the face diamonds; 10 without a usable face.
void AnalyseFaceLevels(const VXMImage_sRAW8_8& image, VXMFaceArray& faces, int32_t& imageMean, int32_t& faceMean);
// Job 15's measurement over the central half of the (ordered) quadrangle; 3 when it is not more
// than a pixel wide and high.
void AnalyseRegionLevels(const VXMImage_sRAW8_8& image, const VXMQuadrangle& quad, int32_t& imageMean,
                         int32_t& regionMean);

// Target of the subject and its curve into `table` (65536 entries); level 1..10 (else 3). A soft
// failure (a failed measurement, a subject at or above its target) leaves the identity.
void MakeSubjectToneTable(int32_t imageMean, int32_t subjectMean, VXMBufferRecord* table, int32_t level);
// The target level of a subject, before the curve is built (raises as MakeSubjectToneTable does).
int32_t SubjectTarget(int32_t imageMean, int32_t subjectMean, int32_t level);
void BuildKneeCurve(int32_t subject, int32_t target, uint16_t* table);

struct VXMFillet {
    double cx, cy, radius, startX, endX;
};
// The circle of radius `radius` tangent to the line of slope s1 ending at the knee and to the
// line of slope s2 leaving it.
VXMFillet FilletArc(double s1, double s2, double kneeX, double kneeY, double radius);

// Every pixel's luma through the table, the chroma scaled with it; 10 without a table.
void ApplyLumaTable(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMBufferRecord* table);

void InsertRegion(VXMFaceArray& list, int32_t index, const VXMFacePosition& record);

}  // namespace vxm
