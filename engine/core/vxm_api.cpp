#include "engine/core/vxm_api.h"

#include <new>

namespace vxm {
namespace {

// The failure rule every interface function shares: a handle without a context gives 3; a
// VXMException leaves its classified code, a failed allocation 2, anything else 7; success
// leaves the code as it was.
template <class R, class Op>
R Guard(VXMHandle* handle, R failed, Op&& op) noexcept {
    if (!handle) return failed;
    if (!handle->context) {
        handle->error = kVXMBadArgument;
        return failed;
    }
    try {
        return op(*handle->context);
    } catch (const VXMException& e) {
        handle->error = Classify(e.code());
    } catch (const std::bad_alloc&) {
        handle->error = kVXMNoMemory;
    } catch (...) {
        handle->error = kVXMOther;
    }
    return failed;
}

template <class Op>
void Run(VXMHandle* handle, Op&& op) noexcept {
    Guard(handle, 0, [&](VXMContext& c) {
        op(c);
        return 0;
    });
}

template <class T>
T& Need(T* p) {
    if (!p) Raise(kVXMBadArgument);
    return *p;
}

bool Same(const VXMRational& r, uint32_t numerator, uint32_t denominator) {
    return r.numerator == numerator && r.denominator == denominator;
}

// Adobe RGB is recognised only from the exact fractions its metadata carries.
bool PassesAdobeRGBTest(const VXMExifInfo& e) {
    return e.exifVersion >= 221 && e.exifVersion <= 299 && e.colorSpace == 65535 && Same(e.whitePoint[0], 313, 1000) &&
           Same(e.whitePoint[1], 329, 1000) && Same(e.primaryChromaticities[0], 64, 100) &&
           Same(e.primaryChromaticities[1], 33, 100) && Same(e.primaryChromaticities[2], 21, 100) &&
           Same(e.primaryChromaticities[3], 71, 100) && Same(e.primaryChromaticities[4], 15, 100) &&
           Same(e.primaryChromaticities[5], 6, 100) && Same(e.gamma, 22, 10);
}

VXMJobState StateOf(VXMJobManager& jobs, uint32_t id) {
    return {static_cast<uint8_t>(jobs.HasJob(id)), static_cast<uint8_t>(jobs.CanUndo(id)),
            static_cast<uint8_t>(jobs.CanRedo(id))};
}

void Enable(VXMHandle* h, uint32_t id) noexcept {
    Run(h, [&](VXMContext& c) { c.jobs.EnableJob(id); });
}

// Jobs 6 and 7 are made together: when one loses its record while the other keeps one, the make
// step must run again for the pair.
uint32_t Partner(uint32_t id) {
    if (id == kJobContrast) return kJobBrightness;
    return id == kJobBrightness ? static_cast<uint32_t>(kJobContrast) : 0u;
}

void Disable(VXMHandle* h, uint32_t id) noexcept {
    Run(h, [&](VXMContext& c) {
        c.jobs.DisableJob(id);
        if (const uint32_t other = Partner(id); other && c.jobs.HasJob(other)) c.jobs.AddStageWords01(id);
    });
}

void Undo(VXMHandle* h, uint32_t id) noexcept {
    Run(h, [&](VXMContext& c) {
        c.jobs.UndoJob(id);
        if (const uint32_t other = Partner(id); other && c.jobs.HasJob(other) && !c.jobs.HasJob(id))
            c.jobs.AddStageWords01(id);
    });
}

void Redo(VXMHandle* h, uint32_t id) noexcept {
    Run(h, [&](VXMContext& c) { c.jobs.RedoJob(id); });
}

void StateOnly(VXMHandle* h, uint32_t id, VXMJobState* state) noexcept {
    Run(h, [&](VXMContext& c) { Need(state) = StateOf(c.jobs, id); });
}

void ModeState(VXMHandle* h, uint32_t id, uint32_t unset, uint32_t* mode, VXMJobState* state) noexcept {
    Run(h, [&](VXMContext& c) {
        uint32_t& m = Need(mode);
        VXMJobState& s = Need(state);
        const VXMParamJobInfo* r = c.jobs.FindRecord(id);
        m = r ? r->mode : unset;
        s = StateOf(c.jobs, id);
    });
}

VXMParamJobInfo NewJob(uint32_t id, uint32_t mode = 0) {
    VXMParamJobInfo r = VXMParamJobInfo::NewRecord();
    r.jobId = id;
    r.mode = mode;
    return r;
}

void Queue(VXMHandle* h, const VXMParamJobInfo& record) noexcept {
    Run(h, [&](VXMContext& c) { c.jobs.AddJob(record); });
}

void QueueMode(VXMHandle* h, uint32_t id, uint32_t mode) noexcept { Queue(h, NewJob(id, mode)); }

// Callers that pass an area by pointer: a missing one is a bad argument, after the handle check.
template <class Fill>
void QueueWith(VXMHandle* h, uint32_t id, const void* argument, Fill fill) noexcept {
    Run(h, [&](VXMContext& c) {
        if (!argument) Raise(kVXMBadArgument);
        VXMParamJobInfo r = NewJob(id);
        fill(r);
        c.jobs.AddJob(r);
    });
}

constexpr uint32_t kModeUnset = 0xFFFFFFFFu;

}  // namespace
}  // namespace vxm

using namespace vxm;

VXMContext* VXMCreate(VXMHandle* handle) noexcept {
    try {
        return std::make_unique<VXMContext>().release();
    } catch (const VXMException& e) {
        if (handle) handle->error = Classify(e.code());
    } catch (const std::bad_alloc&) {
        if (handle) handle->error = kVXMNoMemory;
    } catch (...) {
        if (handle) handle->error = kVXMOther;
    }
    return nullptr;
}

void VXMDestroy(VXMContext* context) noexcept { std::unique_ptr<VXMContext> owned(context); }

bool VXMIsAdobeRGB(VXMHandle* handle) noexcept {
    return Guard(handle, false, [](VXMContext& c) { return PassesAdobeRGBTest(c.exif); });
}

void VXMResetExif(VXMHandle* handle) noexcept {
    Run(handle, [](VXMContext& c) { c.exif = VXMExifInfo::Unset(); });
}

#define VXM_EXIF_SETTER(Name, Field, Type)                         \
    void VXMSet##Name(VXMHandle* handle, Type value) noexcept {    \
        Run(handle, [&](VXMContext& c) { c.exif.Field = value; }); \
    }
VXM_EXIF_SETTER(ExifVersion, exifVersion, uint32_t)
VXM_EXIF_SETTER(SceneRational, sceneRational, VXMRational)
VXM_EXIF_SETTER(Flash, flash, uint32_t)
VXM_EXIF_SETTER(ExposureMode, exposureMode, uint32_t)
VXM_EXIF_SETTER(WhiteBalance, whiteBalance, uint32_t)
VXM_EXIF_SETTER(SceneCaptureType, sceneCaptureType, uint32_t)
VXM_EXIF_SETTER(SkipMark, skipMark, uint32_t)
VXM_EXIF_SETTER(ExtraValue1, extraValue1, uint32_t)
VXM_EXIF_SETTER(ExtraValue2, extraValue2, uint32_t)
VXM_EXIF_SETTER(ColorSpace, colorSpace, uint32_t)
VXM_EXIF_SETTER(Gamma, gamma, VXMRational)
#undef VXM_EXIF_SETTER

namespace {
// A list setter takes exactly its field's count; any other count is ignored.
template <size_t N>
void SetRationals(VXMHandle* handle, VXMRational (VXMExifInfo::*field)[N], const VXMRational* values,
                  uint32_t count) noexcept {
    Run(handle, [&](VXMContext& c) {
        if (count != N) return;
        if (!values) Raise(kVXMBadArgument);
        for (size_t i = 0; i < N; ++i) (c.exif.*field)[i] = values[i];
    });
}
}  // namespace

void VXMSetWhitePoint(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept {
    SetRationals(handle, &VXMExifInfo::whitePoint, values, count);
}
void VXMSetPrimaryChromaticities(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept {
    SetRationals(handle, &VXMExifInfo::primaryChromaticities, values, count);
}
void VXMSetYCbCrCoefficients(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept {
    SetRationals(handle, &VXMExifInfo::yCbCrCoefficients, values, count);
}

void VXMGetFaceImageSize(VXMHandle* handle, uint32_t* width, uint32_t* height) noexcept {
    Run(handle, [&](VXMContext& c) {
        Need(width) = static_cast<uint32_t>(c.faceImageWidth);
        Need(height) = static_cast<uint32_t>(c.faceImageHeight);
    });
}

void VXMGetFaces(VXMHandle* handle, VXMFaceArray* faces) noexcept {
    Run(handle, [&](VXMContext& c) { Need(faces).CopyFrom(c.faces); });
}

void VXMResetJobs(VXMHandle* handle) noexcept {
    Run(handle, [](VXMContext& c) { c.jobs.ResetJobs(); });
}

void VXMLoadAnalysisState(VXMHandle* handle, const uint8_t* image) noexcept {
    Run(handle, [&](VXMContext& c) { LoadAnalysisState(c, image); });
}

void VXMSaveAnalysisStateSized(VXMHandle* handle, uint8_t* buffer, size_t capacity) noexcept {
    Run(handle, [&](VXMContext& c) { SaveAnalysisState(c, buffer, capacity); });
}

void VXMSaveAnalysisState(VXMHandle* handle, uint8_t* buffer) noexcept {
    VXMSaveAnalysisStateSized(handle, buffer, kVXMStateBytes);
}

VXMDebug* VXMGetDebug(VXMHandle* handle) noexcept {
    return Guard(handle, static_cast<VXMDebug*>(nullptr), [](VXMContext& c) { return &c.debug; });
}

void VXMCheckHandle(VXMHandle* handle) noexcept {
    Run(handle, [](VXMContext&) {});
}
void VXMCheckHandle2(VXMHandle* handle) noexcept {
    Run(handle, [](VXMContext&) {});
}

#define VXM_JOB_FAMILY(Name, Id)                                               \
    void VXMEnable##Name(VXMHandle* handle) noexcept { Enable(handle, Id); }   \
    void VXMDisable##Name(VXMHandle* handle) noexcept { Disable(handle, Id); } \
    void VXMUndo##Name(VXMHandle* handle) noexcept { Undo(handle, Id); }       \
    void VXMRedo##Name(VXMHandle* handle) noexcept { Redo(handle, Id); }
VXM_JOB_FAMILY(AutoCorrection, 1)
VXM_JOB_FAMILY(Job2, 2)
VXM_JOB_FAMILY(Job3, 3)
VXM_JOB_FAMILY(Job4, 4)
VXM_JOB_FAMILY(Job5, 5)
VXM_JOB_FAMILY(Job6, 6)
VXM_JOB_FAMILY(Job7, 7)
VXM_JOB_FAMILY(Job8, 8)
VXM_JOB_FAMILY(Job9, 9)
VXM_JOB_FAMILY(Job10, 10)
VXM_JOB_FAMILY(Job11, 11)
VXM_JOB_FAMILY(Job12, 12)
VXM_JOB_FAMILY(Job13, 13)
VXM_JOB_FAMILY(Job14, 14)
VXM_JOB_FAMILY(Job15, 15)
VXM_JOB_FAMILY(Job17, 17)
VXM_JOB_FAMILY(Job18, 18)
VXM_JOB_FAMILY(Job19, 19)
VXM_JOB_FAMILY(Job20, 20)
VXM_JOB_FAMILY(Job21, 21)
#undef VXM_JOB_FAMILY

#define VXM_MODE_STATE(Id, Unset)                                                               \
    void VXMGetJob##Id##State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept { \
        ModeState(handle, Id, Unset, mode, state);                                              \
    }
VXM_MODE_STATE(2, kModeUnset)
VXM_MODE_STATE(3, kModeUnset)
VXM_MODE_STATE(4, kModeUnset)
VXM_MODE_STATE(5, kModeUnset)
VXM_MODE_STATE(6, 0)
VXM_MODE_STATE(7, 0)
VXM_MODE_STATE(8, 0)
VXM_MODE_STATE(9, 0)
VXM_MODE_STATE(10, 0)
VXM_MODE_STATE(12, kModeUnset)
VXM_MODE_STATE(13, kModeUnset)
VXM_MODE_STATE(14, kModeUnset)
VXM_MODE_STATE(15, kModeUnset)
VXM_MODE_STATE(18, kModeUnset)
VXM_MODE_STATE(20, 0)
VXM_MODE_STATE(21, 0)
#undef VXM_MODE_STATE

void VXMGetAutoCorrectionState(VXMHandle* handle, VXMJobState* state) noexcept { StateOnly(handle, 1, state); }
void VXMGetJob11State(VXMHandle* handle, VXMJobState* state) noexcept { StateOnly(handle, 11, state); }

void VXMGetJob17Param(VXMHandle* handle, uint32_t* v0, uint32_t* v1, uint32_t* v2, uint32_t* v3,
                      VXMJobState* state) noexcept {
    Run(handle, [&](VXMContext& c) {
        uint32_t* out[4] = {&Need(v0), &Need(v1), &Need(v2), &Need(v3)};
        VXMJobState& s = Need(state);
        const VXMParamJobInfo* r = c.jobs.FindRecord(17);
        for (int i = 0; i < 4; ++i) *out[i] = r ? r->values[i] : 0;
        s = StateOf(c.jobs, 17);
    });
}

void VXMGetJob19Param(VXMHandle* handle, uint32_t* g0, uint32_t* g1, uint32_t* g2, uint32_t* g3, uint32_t* g4,
                      uint32_t* g5, VXMJobState* state) noexcept {
    static constexpr uint32_t kDefaults[kVXMJobValues] = {0,   0,   0,   0,   0, 0, 0, 0, 255, 255, 255, 255,
                                                          128, 128, 128, 128, 0, 0, 0, 0, 0,   0,   0};
    Run(handle, [&](VXMContext& c) {
        uint32_t* groups[6] = {&Need(g0), &Need(g1), &Need(g2), &Need(g3), &Need(g4), &Need(g5)};
        VXMJobState& s = Need(state);
        const VXMParamJobInfo* r = c.jobs.FindRecord(19);
        const uint32_t* values = r ? r->values : kDefaults;
        for (int i = 0; i < kVXMJobValues; ++i) groups[i / 4][i % 4] = values[i];
        s = StateOf(c.jobs, 19);
    });
}

bool VXMHasFaceDetection(VXMHandle* handle) noexcept {
    return Guard(handle, false, [](VXMContext& c) { return c.jobs.HasJob(kJobFaceDetection); });
}
void VXMDisableFaceDetection(VXMHandle* handle) noexcept { Disable(handle, kJobFaceDetection); }

void VXMSetAutoCorrection(VXMHandle* handle, uint8_t redEyeOn, uint8_t useMetadata) noexcept {
    VXMParamJobInfo r = NewJob(kJobAutoCorrection);
    r.values[0] = redEyeOn != 0;
    r.values[1] = useMetadata != 0;
    r.values[2] = 1;
    r.values[3] = 0;
    Queue(handle, r);
}

void VXMSetAutoCorrectionEx(VXMHandle* handle, uint8_t redEyeOn, uint8_t useMetadata, uint8_t keepMarked,
                            uint32_t spareValue) noexcept {
    VXMParamJobInfo r = NewJob(kJobAutoCorrection);
    r.values[0] = redEyeOn != 0;
    r.values[1] = useMetadata != 0;
    r.values[2] = keepMarked != 0;
    r.values[3] = spareValue;
    Queue(handle, r);
}

void VXMSetJob2(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 2, mode); }
void VXMSetJob4(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 4, mode); }
void VXMSetJob6(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 6, mode); }
void VXMSetJob7(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 7, mode); }
void VXMSetJob8(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 8, mode); }
void VXMSetJob9(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 9, mode); }
void VXMSetJob10(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 10, mode); }
void VXMSetJob12(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 12, mode); }
void VXMSetJob14(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 14, mode); }
void VXMSetJob18(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 18, mode); }
void VXMSetJob20(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 20, mode); }
void VXMSetJob21(VXMHandle* handle, uint32_t mode) noexcept { QueueMode(handle, 21, mode); }

void VXMSetJob3(VXMHandle* handle, const VXMRect* rect, uint32_t mode) noexcept {
    QueueWith(handle, 3, rect, [&](VXMParamJobInfo& r) {
        r.mode = mode;
        r.area.p[0] = {rect->left, rect->top};
        r.area.p[3] = {rect->right, rect->bottom};
    });
}

void VXMSetJob11(VXMHandle* handle, const int32_t* circle) noexcept {
    QueueWith(handle, 11, circle, [&](VXMParamJobInfo& r) {
        r.area.p[0] = {circle[0], circle[1]};
        r.mode = static_cast<uint32_t>(circle[2]);
    });
}

namespace {
void QueueQuad(VXMHandle* handle, uint32_t id, const VXMQuadrangle* area, uint32_t mode) noexcept {
    QueueWith(handle, id, area, [&](VXMParamJobInfo& r) {
        r.mode = mode;
        r.area = *area;
    });
}
}  // namespace

void VXMSetJob5(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept {
    QueueQuad(handle, 5, area, mode);
}
void VXMSetJob13(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept {
    QueueQuad(handle, 13, area, mode);
}
void VXMSetJob15(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept {
    QueueQuad(handle, 15, area, mode);
}

void VXMEnableFaceDetection(VXMHandle* handle) noexcept {
    Run(handle, [](VXMContext& c) {
        if (!c.jobs.HasJob(kJobFaceDetection)) c.jobs.AddJob(NewJob(kJobFaceDetection));
    });
}

void VXMSetJob17(VXMHandle* handle, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3) noexcept {
    VXMParamJobInfo r = NewJob(17);
    r.values[0] = v0;
    r.values[1] = v1;
    r.values[2] = v2;
    r.values[3] = v3;
    Queue(handle, r);
}

void VXMSetJob19(VXMHandle* handle, const uint32_t* g0, const uint32_t* g1, const uint32_t* g2, const uint32_t* g3,
                 const uint32_t* g4, const uint32_t* g5) noexcept {
    Run(handle, [&](VXMContext& c) {
        const uint32_t* groups[6] = {g0, g1, g2, g3, g4, g5};
        for (const uint32_t* g : groups)
            if (!g) Raise(kVXMBadArgument);
        VXMParamJobInfo r = NewJob(19);
        for (int i = 0; i < kVXMJobValues; ++i) r.values[i] = groups[i / 4][i % 4];
        c.jobs.AddJob(r);
    });
}
