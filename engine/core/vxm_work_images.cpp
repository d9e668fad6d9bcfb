/*
 * Derives the working pictures of one photo and moves coordinates between them. SetImage first
 * takes the source to a picture whose short side is at most 1200, then makes the colour and grey
 * pictures from that one, so the 1200 step has to come first. It ends by storing the resulting
 * sizes in the context's size map. The conversions further down use that map alone: they multiply
 * by the ratio of two sizes and drop the fraction, so the map has to be filled before the first
 * conversion.
 */
#include "engine/core/vxm_work_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/vxm_geometry.h"

namespace vxm {
namespace {

// Sets a lower bound only. Zero and negative sides are refused here, whereas CheckPair lets
// negative ones through.
void CheckSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) Raise(kVXMBadArgument);
}

// Column and row of the nearest-pixel rule; the products run in 64 bits.
inline int32_t NearestIndex(int32_t i, int32_t sourceSize, int32_t size) {
    // For i below size the result is at most sourceSize - 1, so no clamp is needed: column 1599 of
    // 1600 over a source 4000 wide gives 3997.
    return static_cast<int32_t>(static_cast<int64_t>(i) * sourceSize / size);
}

// Nearest-pixel resampling of an 8.8 picture, each sample read as its high byte.
void ResampleHost(const VXMImage_sRAW8_8& source, VXMImage_RGB24& destination, int32_t width, int32_t height) {
    if (!source.pixels) Raise(kVXMBadArgument);
    CheckSize(source.width, source.height);
    CheckSize(width, height);
    destination.Create(width, height);
    std::vector<int32_t> columns(static_cast<size_t>(width));
    // Offsets are worked out once per column and counted in samples, three to a pixel, so the
    // inner loop adds them straight to the row pointer.
    for (int32_t x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = NearestIndex(x, source.width, width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* in = source.Row(NearestIndex(y, source.height, height));
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint16_t* p = in + columns[static_cast<size_t>(x)];
            // The fraction byte is dropped, not rounded: 0x11FF becomes 0x11.
            out[0] = static_cast<uint8_t>(p[0] >> 8);
            out[1] = static_cast<uint8_t>(p[1] >> 8);
            out[2] = static_cast<uint8_t>(p[2] >> 8);
        }
    }
}

// The size of a smaller working picture: the source's short side brought to `target`, the long
// side capped at 10000 when that enlarges.
VXMSize EnlargedSize(const VXMImage_sRAW8_8& source, int32_t target) {
    VXMSize s = FitShortSide(source.width, source.height, target);
    const int32_t longSide = std::max(s.width, s.height);
    // Both sides are divided by the same number to keep the shape. A 100 x 20000 source with
    // target 640 gives 640 x 128000, the divisor is 12.8 and the result 50 x 10000. An extremely
    // thin picture can reach a side of 0 here, which ResampleNearest then refuses.
    if (longSide > 10000) {
        const double divisor = longSide / 10000.0;
        s.width = static_cast<int32_t>(s.width / divisor);
        s.height = static_cast<int32_t>(s.height / divisor);
    }
    return s;
}

// Pixels come from `work`, while the enlarged size is computed from `source`. With SetImage's
// targets of 640 and 768 the enlarging branch is taken only when `work` kept the source's size, so
// the two agree.
void MakeSmaller(const VXMImage_sRAW8_8& source, const VXMImage_RGB24& work, VXMImage_RGB24& out, int32_t target) {
    // A short side equal to the target also goes to the nearest-pixel branch, since averaging has
    // nothing to shrink there.
    if (std::min(work.width, work.height) < target + 1) {
        const VXMSize s = EnlargedSize(source, target);
        ResampleNearest(work, out, s.width, s.height);
    } else {
        DownscaleShortSide(work, out, target);
    }
}

void CheckPair(int32_t width, int32_t height) {
    if (width == 0 || height == 0) Raise(kVXMBadArgument);
}

// The axes have separate ratios because sizes are rounded to whole pixels: from 853 x 640 to 4000
// x 3000 they are about 4.689 and 4.6875.
struct Factors {
    double x, y;
};

Factors Between(int32_t fromW, int32_t fromH, int32_t toW, int32_t toH) {
    CheckPair(fromW, fromH);
    CheckPair(toW, toH);
    return {static_cast<double>(toW) / fromW, static_cast<double>(toH) / fromH};
}

// Each edge is truncated toward zero on its own, so edges shared by two rectangles stay shared,
// but a narrow one can collapse: 2 to 3 at factor 0.5 becomes 1 to 1.
void ScaleRect(VXMRect& r, Factors f) {
    r.left = static_cast<int32_t>(r.left * f.x);
    r.right = static_cast<int32_t>(r.right * f.x);
    r.top = static_cast<int32_t>(r.top * f.y);
    r.bottom = static_cast<int32_t>(r.bottom * f.y);
}

// Changes the corners in place; the other fields of a face record are left as they are.
void ScaleFaces(VXMFaceArray& faces, Factors f) {
    for (int32_t i = 0; i < faces.count(); ++i) ScaleQuad(faces.At(i).corners, f.x, f.y);
}

void ScaleRects(VXMRectArray& rects, Factors f) {
    for (int32_t i = 0; i < rects.count(); ++i) ScaleRect(rects.At(i), f);
}

// A failed copy raises before the caller scales anything.
template <class Array>
void CopyList(Array& from, Array& to) {
    if (!to.CopyFrom(from)) Raise(kVXMNoMemory);
}

}  // namespace

// The short side becomes exactly `target` and the long one is rounded to nearest: 4000 x 3000 at
// 640 gives 853.33, hence 853 x 640. Both sides must be at least 1 on entry, because the function
// divides by the short one without a check.
VXMSize FitShortSide(int32_t width, int32_t height, int32_t target) {
    if (width >= height) return {static_cast<int32_t>(width * (static_cast<double>(target) / height) + 0.5), target};
    return {target, static_cast<int32_t>(height * (static_cast<double>(target) / width) + 0.5)};
}

// Source and destination must be different pictures, since the destination is created before the
// first source row is read.
void ResampleNearest(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t width, int32_t height) {
    if (!source.pixels) Raise(kVXMBadArgument);
    CheckSize(source.width, source.height);
    CheckSize(width, height);
    destination.Create(width, height);
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = NearestIndex(x, source.width, width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source.Row(NearestIndex(y, source.height, height));
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint8_t* p = in + columns[static_cast<size_t>(x)];
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
}

// Averages blocks of a fixed whole size placed at fractional steps. At a ratio of 2.5 the blocks
// are 2 wide and start at 0, 2, 5 and 7, so pixel 4 enters no block.
void DownscaleShortSide(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t target) {
    if (!source.pixels) Raise(kVXMBadArgument);
    CheckSize(source.width, source.height);
    const VXMSize s = FitShortSide(source.width, source.height, target);
    CheckSize(s.width, s.height);
    const double rx = static_cast<double>(source.width) / s.width;
    const double ry = static_cast<double>(source.height) / s.height;
    // The floor of 1 keeps a block from being empty when the ratio is below 1.
    const int32_t bx = std::max(1, static_cast<int32_t>(rx));
    const int32_t by = std::max(1, static_cast<int32_t>(ry));
    destination.Create(s.width, s.height);
    // The 32-bit sums hold 255 x area for blocks of up to 16843009 pixels.
    const uint32_t area = static_cast<uint32_t>(bx) * static_cast<uint32_t>(by);
    // Rounding must not push a block past the last row or column.
    std::vector<int32_t> lefts(static_cast<size_t>(s.width));
    for (int32_t x = 0; x < s.width; ++x)
        lefts[static_cast<size_t>(x)] = std::min(static_cast<int32_t>(x * rx), source.width - bx) * 3;
    for (int32_t y = 0; y < s.height; ++y) {
        const int32_t top = std::min(static_cast<int32_t>(y * ry), source.height - by);
        uint8_t* out = destination.Row(y);
        if (area == 1) {  // blocks of one pixel: the pixel itself
            const uint8_t* in = source.Row(top);
            for (int32_t x = 0; x < s.width; ++x, out += 3) {
                const uint8_t* p = in + lefts[static_cast<size_t>(x)];
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
            continue;
        }
        for (int32_t x = 0; x < s.width; ++x, out += 3) {
            const int32_t left = lefts[static_cast<size_t>(x)] / 3;
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t j = 0; j < by; ++j) {
                const uint8_t* p = source.Row(top + j) + static_cast<ptrdiff_t>(left) * 3;
                for (int32_t i = 0; i < bx; ++i, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            out[0] = static_cast<uint8_t>(sum[0] / area);
            out[1] = static_cast<uint8_t>(sum[1] / area);
            out[2] = static_cast<uint8_t>(sum[2] / area);
        }
    }
}

// The size map is built locally and stored last. If a step raises midway, the context keeps its
// former map, though pictures and face image sizes may already be new.
void SetImage(const VXMImage_sRAW8_8& source, VXMWorkImages* images, VXMContext* context) {
    if (!images || !context) Raise(kVXMBadArgument);
    VXMDebug& debug = context->debug;
    LogTime(debug, "Create imgRGB1200 - before");
    // Has to precede FitShortSide, which divides by a side.
    CheckSize(source.width, source.height);
    VXMSize work = FitShortSide(source.width, source.height, 1200);
    // The working picture is never enlarged: 800 x 600 would fit to 1600 x 1200, but 600 is not
    // above 1200, so it stays 800 x 600.
    if (std::min(source.width, source.height) <= std::min(work.width, work.height))
        work = {source.width, source.height};
    ResampleHost(source, images->imgRGB1200, work.width, work.height);
    LogTime(debug, "Create imgRGB1200 - after");
    LogTime(debug, "Create imgRGBVGA - before");
    MakeSmaller(source, images->imgRGB1200, images->imgRGBVGA, 640);
    ConvertRGBToYCC(images->imgRGBVGA, images->imgYCC);
    LogTime(debug, "Create imgRGBVGA - after");
    context->faceImageWidth = images->imgRGBVGA.width;
    context->faceImageHeight = images->imgRGBVGA.height;
    LogTime(debug, "Create imgY8 - before");
    {
        VXMImageRGB24 gray;
        // Starts from the 1200 picture, not the 640 one, which would have to be enlarged to reach
        // 768.
        MakeSmaller(source, images->imgRGB1200, gray, 768);
        ConvertRGBToY(gray, images->imgY8);
    }
    LogTime(debug, "Create imgY8 - after");
    VXMSizeMap map;
    SetVgaSize(map, images->imgRGBVGA.width, images->imgRGBVGA.height);
    SetWorkSize(map, images->imgRGB1200.width, images->imgRGB1200.height);
    SetSrcSize(map, source.width, source.height);
    // The destination starts out equal to the source, so conversions to it use factor 1 until
    // SetDstSize is called.
    SetDstSize(map, source.width, source.height);
    context->sizeMap = map;
    LogTime(debug, "SetImage - after");
}

// Like the other setters, checks before it writes, so a refused size leaves the map as it was.
void SetVgaSize(VXMSizeMap& map, int32_t width, int32_t height) {
    CheckSize(width, height);
    map.vgaWidth = width;
    map.vgaHeight = height;
}
void SetWorkSize(VXMSizeMap& map, int32_t width, int32_t height) {
    CheckSize(width, height);
    map.workWidth = width;
    map.workHeight = height;
}
void SetSrcSize(VXMSizeMap& map, int32_t width, int32_t height) {
    CheckSize(width, height);
    map.srcWidth = width;
    map.srcHeight = height;
}
void SetDstSize(VXMSizeMap& map, int32_t width, int32_t height) {
    CheckSize(width, height);
    map.dstWidth = width;
    map.dstHeight = height;
}

// Works in place. Truncation makes a round trip lossy: x = 100 at width 853 becomes 468 at 4000,
// and going back gives 99.
void FacesVgaToSrc(const VXMSizeMap& m, VXMFaceArray& faces) {
    ScaleFaces(faces, Between(m.vgaWidth, m.vgaHeight, m.srcWidth, m.srcHeight));
}
// The factors come first, so a map with a zero side raises before `out` is touched; `faces` keeps
// its source coordinates.
void FacesSrcToVga(const VXMSizeMap& m, VXMFaceArray& faces, VXMFaceArray& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.vgaWidth, m.vgaHeight);
    CopyList(faces, out);
    ScaleFaces(out, f);
}
void FacesSrcToWork(const VXMSizeMap& m, VXMFaceArray& faces, VXMFaceArray& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.workWidth, m.workHeight);
    CopyList(faces, out);
    ScaleFaces(out, f);
}
void FacesSrcToDst(const VXMSizeMap& m, VXMFaceArray& faces, VXMFaceArray& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.dstWidth, m.dstHeight);
    CopyList(faces, out);
    ScaleFaces(out, f);
}
// Overwrites the list, and the target size comes from the caller instead of the map.
void FacesSrcToSize(const VXMSizeMap& m, VXMFaceArray& faces, int32_t width, int32_t height) {
    ScaleFaces(faces, Between(m.srcWidth, m.srcHeight, width, height));
}
void QuadSrcToDst(const VXMSizeMap& m, const VXMQuadrangle& quad, VXMQuadrangle& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.dstWidth, m.dstHeight);
    out = quad;
    ScaleQuad(out, f.x, f.y);
}
void QuadSrcToSize(const VXMSizeMap& m, VXMQuadrangle& quad, int32_t width, int32_t height) {
    const Factors f = Between(m.srcWidth, m.srcHeight, width, height);
    ScaleQuad(quad, f.x, f.y);
}
void RectSrcToDst(const VXMSizeMap& m, const VXMRect& rect, VXMRect& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.dstWidth, m.dstHeight);
    out = rect;
    ScaleRect(out, f);
}
// Only x is scaled, yet Between also refuses a map whose heights are zero.
void XSrcToDst(const VXMSizeMap& m, int32_t x, int32_t& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.dstWidth, m.dstHeight);
    out = static_cast<int32_t>(x * f.x);
}
// Looks at the widths alone, so unlike XSrcToDst it works with heights still unset. The result
// replaces x.
void XSrcToWidth(const VXMSizeMap& m, int32_t& x, int32_t width) {
    if (m.srcWidth == 0 || width == 0) Raise(kVXMBadArgument);
    x = static_cast<int32_t>(x * (static_cast<double>(width) / m.srcWidth));
}
// With a 1600 wide working picture of a 4000 wide source, a left edge of 160 becomes 400.
void RectsWorkToSrc(const VXMSizeMap& m, VXMRectArray& rects) {
    ScaleRects(rects, Between(m.workWidth, m.workHeight, m.srcWidth, m.srcHeight));
}
void RectsSrcToDst(const VXMSizeMap& m, VXMRectArray& rects, VXMRectArray& out) {
    const Factors f = Between(m.srcWidth, m.srcHeight, m.dstWidth, m.dstHeight);
    CopyList(rects, out);
    ScaleRects(out, f);
}
void RectsSrcToSize(const VXMSizeMap& m, VXMRectArray& rects, int32_t width, int32_t height) {
    ScaleRects(rects, Between(m.srcWidth, m.srcHeight, width, height));
}

}  // namespace vxm
