// The correction and analysis modules that the pipeline's stage bits call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_work_images.h"

namespace vxm {

// Analysis.
void DetectFaces(VXMContext& context, const VXMWorkImages& images, VXMFaceArray& faces);
void AnalyseScene(VXMContext& context, const VXMWorkImages& images, VXMFaceArray& vgaFaces);
// Make3DLut relies on context.rpx and context.sceneStats. While rpx.valid is zero it returns and
// leaves its tables as they were, so the parameters must be in place before it is called.
void MakeRpxParamPart1(VXMContext& context, const VXMWorkImages& images);
void MakeRpxParamPart2(VXMContext& context, const VXMWorkImages& images);
// The list, count and param are passed by non-const reference, so the caller owns them;
// CorrectRedEyes takes the same rectangle and parameter types.
void DetectRedEyes(VXMContext& context, const VXMWorkImages& images, VXMFaceArray& workFaces, VXMRectArray& list,
                   int32_t& count, VXMRedEyeParam& param, bool forAuto);
void MeasureSubject(VXMContext& context, const VXMImage_sRAW8_8& image, VXMFaceArray& faces);
void MeasureSubjectArea(VXMContext& context, const VXMImage_sRAW8_8& image, const VXMQuadrangle& area);

// Make.
void Make3DLut(VXMContext& context, const VXMWorkImages& images, VXM3DsRGB& table);
// Make3DLut can set the context's dynamic-range level to zero, for example when a lift would not
// raise the darkest face. A decision based on that level therefore holds only after Make3DLut has
// run.
void MakeDrcMask(VXMContext& context, const VXMImageY8& gray, VXMImageY8& mask);
void MakeFaceDetail(VXMContext& context, const VXMImage_sRAW8_8& image, VXMFaceArray& faces, uint32_t mode,
                    VXMDetailRecord& record);
// No curve appears in this signature or in that of ApplyToneCurve, so the context is what the two
// have in common.
void MakeToneCurve(VXMContext& context, uint32_t contrastMode, uint32_t brightnessMode);
void MakeBrighteningTable(VXMContext& context, uint32_t jobId, uint32_t mode);

// Apply (on the 8.8 picture, in place).
void Apply3DLut(VXMContext& context, const VXM3DsRGB& table, VXMImage_sRAW8_8& image);
void CorrectRedEyes(VXMContext& context, VXMImage_sRAW8_8& image, VXMRectArray& rects, VXMRedEyeParam& param,
                    uint32_t mode);
void ApplyBrightening(VXMContext& context, uint32_t jobId, VXMImage_sRAW8_8& image);
void CorrectManualRedEye(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode);
void CorrectFaceRegions(VXMContext& context, VXMImage_sRAW8_8& image, VXMFaceArray& faces, uint32_t mode);
void CorrectRegion(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode);
void ApplyFaceDetail(VXMContext& context, VXMImage_sRAW8_8& image, VXMDetailRecord& record);
void ApplyRegionDetail(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode);
// The circle's centre is P0, mapped to the picture; the radius is in the source's pixels.
void FillSpot(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& circle, uint32_t radius);

// Second and third apply.
using VXMStopQuery = bool (*)(int32_t percent, void* userData);
// The picture is passed twice: copy is read-only through its const reference, while image is the
// one open to change.
void SmoothAndSharpen(VXMContext& context, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image);
// The progress callback is a plain function pointer, so a lambda with captures does not convert to
// it; its state has to travel through userData.
void Smooth(VXMContext& context, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image, uint32_t mode,
            VXMStopQuery progress, void* userData);
void Sharpen(VXMContext& context, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image, uint32_t mode,
             VXMStopQuery progress, void* userData);
void MonochromeTone(VXMContext& context, VXMImage_sRAW8_8& image, int32_t value);
void ApplyToneCurve(VXMContext& context, VXMImage_sRAW8_8& image);
// The values come as a bare pointer without a length, so the compiler cannot check that the
// caller's array is long enough.
void AdjustToneAndColour(VXMContext& context, VXMImage_sRAW8_8& image, const uint32_t* values);
void BalanceColour(VXMContext& context, VXMImage_sRAW8_8& image, const uint32_t* values, bool autoCorrection);
void LiftBrightColours(VXMContext& context, VXMImage_sRAW8_8& image, uint32_t mode);

}  // namespace vxm
