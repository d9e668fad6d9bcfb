// The working pictures of one photo (short sides 1200, 640 and 768) and the conversions of region
// results between their coordinate systems.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_records.h"

namespace vxm {

struct VXMWorkImages {
    VXMImageRGB24 imgRGB1200;
    VXMImageRGB24 imgRGBVGA;
    VXMImageYCC24 imgYCC;
    VXMImageY8 imgY8;
};

struct VXMSize {
    int32_t width;
    int32_t height;
    bool operator==(const VXMSize&) const = default;
};

VXMSize FitShortSide(int32_t width, int32_t height, int32_t target);
void ResampleNearest(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t width, int32_t height);
void DownscaleShortSide(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t target);

// Builds the set from the 8.8 picture and rewrites the size map; 3 without a context or set.
void SetImage(const VXMImage_sRAW8_8& source, VXMWorkImages* images, VXMContext* context);

// Size-map setters: 3 unless both sides are at least 1.
void SetVgaSize(VXMSizeMap& map, int32_t width, int32_t height);
void SetWorkSize(VXMSizeMap& map, int32_t width, int32_t height);
void SetSrcSize(VXMSizeMap& map, int32_t width, int32_t height);
void SetDstSize(VXMSizeMap& map, int32_t width, int32_t height);

// Conversions; each raises 3 when a size it divides by or multiplies with has a zero side.
void FacesVgaToSrc(const VXMSizeMap& map, VXMFaceArray& faces);
void FacesSrcToVga(const VXMSizeMap& map, VXMFaceArray& faces, VXMFaceArray& out);
void FacesSrcToWork(const VXMSizeMap& map, VXMFaceArray& faces, VXMFaceArray& out);
void FacesSrcToDst(const VXMSizeMap& map, VXMFaceArray& faces, VXMFaceArray& out);
void FacesSrcToSize(const VXMSizeMap& map, VXMFaceArray& faces, int32_t width, int32_t height);
void QuadSrcToDst(const VXMSizeMap& map, const VXMQuadrangle& quad, VXMQuadrangle& out);
void QuadSrcToSize(const VXMSizeMap& map, VXMQuadrangle& quad, int32_t width, int32_t height);
void RectSrcToDst(const VXMSizeMap& map, const VXMRect& rect, VXMRect& out);
void XSrcToDst(const VXMSizeMap& map, int32_t x, int32_t& out);
void XSrcToWidth(const VXMSizeMap& map, int32_t& x, int32_t width);
void RectsWorkToSrc(const VXMSizeMap& map, VXMRectArray& rects);
void RectsSrcToDst(const VXMSizeMap& map, VXMRectArray& rects, VXMRectArray& out);
void RectsSrcToSize(const VXMSizeMap& map, VXMRectArray& rects, int32_t width, int32_t height);

}  // namespace vxm
