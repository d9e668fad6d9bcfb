/*
 * Runs one picture through an analysis stage, a make stage and three apply passes that edit it in
 * place. ProcessImage loads the picture, turns the requested jobs into one run word per stage and
 * passes each stage its word, whose bits switch single steps. Results travel through the shared
 * context: analysis leaves faces and red-eye lists in source coordinates, make builds tables and
 * records, and the apply passes read them. The first two words hold one run's work while the apply
 * words accumulate, so a repeated run can apply stored results without computing them again.
 */
#include "engine/core/vxm_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_modules.h"

namespace vxm {
namespace {

constexpr bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

VXMContext& ContextOf(VXMHandle& handle) {
    if (!handle.context) Raise(kVXMBadArgument);
    return *handle.context;
}

VXMWorkImages& ImagesOf(VXM& host) {
    if (!host.workImages) Raise(kVXMBadArgument);
    return *host.workImages;
}

// Job 1's record in force, when it passes the keep test.
const VXMParamJobInfo* KeptAutoCorrection(VXMContext& c) {
    const VXMParamJobInfo* r = c.jobs.FindRecord(kJobAutoCorrection);
    if (!r) return nullptr;
    // The record is withheld when two things meet: its values[2] is 1 and the photo carries a skip
    // mark of 1. Either one alone leaves job 1 active. Callers treat null as job 1 not asked for.
    const bool keepMarked = r->values[2] == 1;
    return keepMarked && c.exif.skipMark == 1 ? nullptr : r;
}

uint32_t ModeOrZero(VXMJobManager& jobs, uint32_t jobId) { return jobs.HasJob(jobId) ? jobs.GetJobMode(jobId) : 0; }

// Brackets one module in the debug time log.
template <class Op>
void Logged(VXMContext& c, const char* label, Op&& op) {
    char text[64];
    std::snprintf(text, sizeof text, "%s - befor", label);
    LogTime(c.debug, text);
    op();
    std::snprintf(text, sizeof text, "%s - after", label);
    LogTime(c.debug, text);
}

// Faces are mapped to the working size for the search and the found boxes are mapped back, so the
// stored list does not depend on the size of the picture being corrected.
void DetectRedEyeList(VXMContext& c, const VXMWorkImages& images, VXMRectArray& list, int32_t& count,
                      VXMRedEyeParam& param, bool forAuto) {
    list.Clear();
    // Red eyes belong to faces: a picture without a found face is not searched, so red buttons,
    // berries or grass of a photo without people stay as they are.
    if (c.faces.count() == 0) {
        count = 0;
        return;
    }
    VXMFaceArray workFaces;
    FacesSrcToWork(c.sizeMap, c.faces, workFaces);
    DetectRedEyes(c, images, workFaces, list, count, param, forAuto);
    RectsWorkToSrc(c.sizeMap, list);
}

void CorrectRedEyeList(VXMContext& c, VXMImagesRAW8_8& image, VXMRectArray& list, VXMRedEyeParam& param,
                       uint32_t mode) {
    // The list is mapped in a copy because the stored one has to stay in source coordinates for
    // later runs that correct without detecting again.
    VXMRectArray mapped;
    if (!mapped.CopyFrom(list)) Raise(kVXMNoMemory);
    RectsSrcToSize(c.sizeMap, mapped, image.width, image.height);
    CorrectRedEyes(c, image, mapped, param, mode);
}

// Each record's area of a job mapped to the picture, with its mode.
template <class Op>
void ForEachArea(VXMContext& c, uint32_t jobId, const VXMImagesRAW8_8& image, Op&& op) {
    VXMQuadArray areas;
    std::vector<uint32_t> modes;
    c.jobs.CollectAreas(jobId, areas);
    c.jobs.CollectModes(jobId, modes);
    for (int32_t i = 0; i < areas.count(); ++i) {
        VXMQuadrangle area = areas.At(i);
        QuadSrcToSize(c.sizeMap, area, image.width, image.height);
        op(area, static_cast<size_t>(i) < modes.size() ? modes[static_cast<size_t>(i)] : 0u);
    }
}

void MapFaces(VXMContext& c, const VXMImagesRAW8_8& image, VXMFaceArray& out) {
    if (!out.CopyFrom(c.faces)) Raise(kVXMNoMemory);
    FacesSrcToSize(c.sizeMap, out, image.width, image.height);
}

}  // namespace

void ComputeRunWords(VXMJobManager& jobs) {
    const VXMStageFlags& t = jobs.stagesToRun;
    VXMStageFlags& f = jobs.stagesInForce;
    // Bits 2, 5 and 6 (0x64) run whenever asked, the others just when they are not in force yet.
    // With 0x67 asked and 0x27 in force the mask ends in 0xFC, which leaves 0x64.
    f.word[0] = t.word[0] & (~f.word[0] | 0x64u);
    // Reads the apply word before the next line merges new requests into it: face detail still in
    // force from an earlier run (bit 7) gets its record made again (make bit 3).
    f.word[1] = t.word[1] | (Bit(f.word[2], 7) ? 0x8u : 0u);
    f.word[2] |= t.word[2];
    f.word[4] |= t.word[4];
    f.word[3] |= t.word[3];
}

void AnalysisStage(VXM& host, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word) {
    VXMContext& c = ContextOf(handle);
    VXMWorkImages& images = ImagesOf(host);
    // Faces come first because the scene analysis, the red-eye search and the subject measurement
    // below read them.
    if (Bit(word, 0)) {
        Logged(c, "FaceDetect", [&] {
            DetectFaces(c, images, c.faces);
            c.faceImageWidth = images.imgRGBVGA.width;
            c.faceImageHeight = images.imgRGBVGA.height;
            FacesVgaToSrc(c.sizeMap, c.faces);
        });
    }
    if (Bit(word, 1)) {
        Logged(c, "Scene Analysis", [&] {
            VXMFaceArray vgaFaces;
            FacesSrcToVga(c.sizeMap, c.faces, vgaFaces);
            AnalyseScene(c, images, vgaFaces);
        });
    }
    if (Bit(word, 2)) {
        const VXMParamJobInfo* r = KeptAutoCorrection(c);
        if (r && static_cast<int32_t>(r->values[1]) != c.status.rpxMode) {
            Logged(c, "RPX make param", [&] {
                c.status.rpxMode = r->values[1] == 1 ? 1 : 0;
                MakeRpxParamPart1(c, images);
                MakeRpxParamPart2(c, images);
            });
        }
    }
    // Job 1's own red-eye search gives way to the search of bit 3, which fills list B. It also
    // needs values[0] to be 1 and a fired flash.
    if (Bit(word, 6) && !Bit(word, 3)) {
        const VXMParamJobInfo* r = KeptAutoCorrection(c);
        if (r && r->values[0] == 1 && c.exif.FlashFired())
            DetectRedEyeList(c, images, c.redEyeListA, c.redEyeCountA, c.redEyeParamA, true);
    }
    if (Bit(word, 3)) DetectRedEyeList(c, images, c.redEyeListB, c.redEyeCountB, c.redEyeParamB, false);
    if (Bit(word, 4)) {
        VXMFaceArray faces;
        MapFaces(c, image, faces);
        MeasureSubject(c, image, faces);
    }
    if (Bit(word, 5)) {
        VXMQuadrangle area = c.jobs.GetJobArea(15);
        QuadSrcToSize(c.sizeMap, area, image.width, image.height);
        // Corners that do not fit the picture end the run here, before the area is measured; a
        // corner at x = -5 raises kVXMBadArgument.
        VXMQuadrangle ordered;
        if (!NormalizeQuad(area, image.width, image.height, &ordered)) Raise(kVXMBadArgument);
        MeasureSubjectArea(c, image, ordered);
    }
}

void MakeStage(VXM& host, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word) {
    VXMContext& c = ContextOf(handle);
    VXMWorkImages& images = ImagesOf(host);
    if (Bit(word, 0) && KeptAutoCorrection(c))
        Logged(c, "Make 3DLUT A", [&] { Make3DLut(c, images, c.colourTables[0]); });
    // The level is read here and not when the job is set, because parameter making in the analysis
    // stage can reset it to 0, and then no mask is wanted.
    if (Bit(word, 9) && KeptAutoCorrection(c) && c.status.drcLevel() != 0)
        Logged(c, "Make DRC Mask", [&] { MakeDrcMask(c, images.imgY8, c.grayImages[2]); });
    if (Bit(word, 3)) {
        VXMFaceArray faces;
        MapFaces(c, image, faces);
        MakeFaceDetail(c, image, faces, c.jobs.GetJobMode(12), c.detailRecords[0]);
    }
    // Both jobs share one curve, so a change to either rebuilds it from both modes.
    if (Bit(word, 7) || Bit(word, 8))
        MakeToneCurve(c, ModeOrZero(c.jobs, kJobContrast), ModeOrZero(c.jobs, kJobBrightness));
    if (Bit(word, 5)) MakeBrighteningTable(c, 14, c.jobs.GetJobMode(14));
    if (Bit(word, 6)) MakeBrighteningTable(c, 15, c.jobs.GetJobMode(15));
}

void ApplyStage(VXM& /*host*/, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word) {
    VXMContext& c = ContextOf(handle);
    if (Bit(word, 0)) {
        if (const VXMParamJobInfo* r = KeptAutoCorrection(c)) {
            Apply3DLut(c, c.colourTables[0], image);
            // List A is corrected when bit 3 is off; otherwise list B's correction below takes
            // over and the same eyes are not treated twice.
            if (r->values[0] == 1 && !Bit(word, 3) && c.exif.FlashFired())
                CorrectRedEyeList(c, image, c.redEyeListA, c.redEyeParamA, 2);
        }
    }
    if (Bit(word, 1)) ApplyBrightening(c, 14, image);
    if (Bit(word, 2)) ApplyBrightening(c, 15, image);
    if (Bit(word, 3)) CorrectRedEyeList(c, image, c.redEyeListB, c.redEyeParamB, c.jobs.GetJobMode(2));
    if (Bit(word, 4))
        ForEachArea(c, 3, image, [&](const VXMQuadrangle& a, uint32_t m) { CorrectManualRedEye(c, image, a, m); });
    if (Bit(word, 5)) {
        VXMFaceArray faces;
        MapFaces(c, image, faces);
        CorrectFaceRegions(c, image, faces, c.jobs.GetJobMode(4));
    }
    if (Bit(word, 6))
        ForEachArea(c, 5, image, [&](const VXMQuadrangle& a, uint32_t m) { CorrectRegion(c, image, a, m); });
    if (Bit(word, 7)) ApplyFaceDetail(c, image, c.detailRecords[0]);
    if (Bit(word, 8))
        ForEachArea(c, 13, image, [&](const VXMQuadrangle& a, uint32_t m) { ApplyRegionDetail(c, image, a, m); });
    if (Bit(word, 9))
        ForEachArea(c, kJobSpot, image, [&](const VXMQuadrangle& a, uint32_t m) { FillSpot(c, image, a, m); });
}

void ApplyStage2(VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word, VXMProgressCallback progress,
                 void* userData) {
    VXMContext& c = ContextOf(handle);
    // Each filter reads from a copy while it writes the picture, and the copy is taken anew so
    // that the next filter starts from the previous one's result.
    if (word & 0x7u) {
        VXMImagesRAW8_8 copy;
        if (Bit(word, 0)) {
            CopyPicture(image, copy);
            SmoothAndSharpen(c, copy, image);
        }
        if (Bit(word, 1)) {
            CopyPicture(image, copy);
            Smooth(c, copy, image, c.jobs.GetJobMode(9), progress, userData);
        }
        if (Bit(word, 2)) {
            CopyPicture(image, copy);
            Sharpen(c, copy, image, c.jobs.GetJobMode(8), progress, userData);
        }
    }
    if (Bit(word, 7)) MonochromeTone(c, image, -1);
    if (Bit(word, 8)) MonochromeTone(c, image, 147);
}

void ApplyStage3(VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word) {
    VXMContext& c = ContextOf(handle);
    // Two bits lead to the one shared curve, so it is applied once even when both are set.
    if (Bit(word, 3) || Bit(word, 9)) ApplyToneCurve(c, image);
    if (Bit(word, 4)) AdjustToneAndColour(c, image, c.jobs.GetJobValues(19));
    if (Bit(word, 5)) BalanceColour(c, image, c.jobs.GetJobValues(17), c.jobs.HasJob(kJobAutoCorrection));
    if (Bit(word, 6)) LiftBrightColours(c, image, c.jobs.GetJobMode(10));
}

void ProcessImage(VXMHandle* handle, VXM* host, VXMImagesRAW8_8* image) {
    if (!handle || !host || !image || !handle->context) Raise(kVXMBadArgument);
    VXMContext& c = *handle->context;
    try {
        VXMImagesRAW8_8 output;
        if (!host->RunReset()) Raise(kVXMNoMemory);
        host->outputShortSide = std::min(image->width, image->height);
        SetImage(*image, host->workImages.get(), &c);
        host->Lend(image->pixels, image->width, image->height);
        ComputeRunWords(c.jobs);
        const VXMStageFlags f = c.jobs.stagesInForce;
        AnalysisStage(*host, *image, *handle, f.word[0]);
        MakeStage(*host, *image, *handle, f.word[1]);
        ApplyStage(*host, *image, *handle, f.word[2]);
        ApplyStage2(*image, *handle, f.word[3], host->progress, host->progressUserData);
        ApplyStage3(*image, *handle, f.word[4]);
        if (host->progress) host->progress(100, host->progressUserData);
        c.jobs.Commit();
    } catch (const VXMException& e) {
        // The pending records are dropped before the error goes on, so a rejected record such as a
        // bad job 15 area does not come back in the next run. Commit is reached just when no stage
        // raised.
        c.jobs.AbandonRun();
        Raise(e.code());
    }
}

}  // namespace vxm
