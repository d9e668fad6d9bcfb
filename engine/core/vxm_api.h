// The engine's programming interface: plain functions over a VXMHandle. None lets an exception
// out; a failure leaves its code in the handle (a successful call keeps an earlier code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/vxm_context.h"

struct VXMHandle {
    vxm::VXMContext* context;
    uint32_t error;
};

struct VXMJobState {
    uint8_t hasRecord;
    uint8_t canUndo;
    uint8_t canRedo;
};

using vxm::VXMExifInfo;
using vxm::VXMFaceArray;
using vxm::VXMQuadrangle;
using vxm::VXMRational;
using vxm::VXMRect;

// Handle and configuration.
vxm::VXMContext* VXMCreate(VXMHandle* handle) noexcept;
void VXMDestroy(vxm::VXMContext* context) noexcept;
bool VXMIsAdobeRGB(VXMHandle* handle) noexcept;
void VXMResetExif(VXMHandle* handle) noexcept;
void VXMSetExifVersion(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetSceneRational(VXMHandle* handle, VXMRational value) noexcept;
void VXMSetFlash(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetExposureMode(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetWhiteBalance(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetSceneCaptureType(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetSkipMark(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetExtraValue1(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetExtraValue2(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetColorSpace(VXMHandle* handle, uint32_t value) noexcept;
void VXMSetWhitePoint(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept;
void VXMSetPrimaryChromaticities(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept;
void VXMSetGamma(VXMHandle* handle, VXMRational value) noexcept;
void VXMSetYCbCrCoefficients(VXMHandle* handle, const VXMRational* values, uint32_t count) noexcept;
void VXMGetFaceImageSize(VXMHandle* handle, uint32_t* width, uint32_t* height) noexcept;
void VXMGetFaces(VXMHandle* handle, VXMFaceArray* faces) noexcept;
void VXMResetJobs(VXMHandle* handle) noexcept;
void VXMLoadAnalysisState(VXMHandle* handle, const uint8_t* image) noexcept;
// The buffer must hold 594,972 bytes; VXMSaveAnalysisStateSized takes its size and refuses a
// smaller one with error 3, writing nothing.
void VXMSaveAnalysisState(VXMHandle* handle, uint8_t* buffer) noexcept;
void VXMSaveAnalysisStateSized(VXMHandle* handle, uint8_t* buffer, size_t capacity) noexcept;
vxm::VXMDebug* VXMGetDebug(VXMHandle* handle) noexcept;
void VXMCheckHandle(VXMHandle* handle) noexcept;
void VXMCheckHandle2(VXMHandle* handle) noexcept;

// Job operations: one family per job.
#define VXM_JOB_FAMILY(Name)                           \
    void VXMEnable##Name(VXMHandle* handle) noexcept;  \
    void VXMDisable##Name(VXMHandle* handle) noexcept; \
    void VXMUndo##Name(VXMHandle* handle) noexcept;    \
    void VXMRedo##Name(VXMHandle* handle) noexcept;
VXM_JOB_FAMILY(AutoCorrection)
VXM_JOB_FAMILY(Job2)
VXM_JOB_FAMILY(Job3)
VXM_JOB_FAMILY(Job4)
VXM_JOB_FAMILY(Job5)
VXM_JOB_FAMILY(Job6)
VXM_JOB_FAMILY(Job7)
VXM_JOB_FAMILY(Job8)
VXM_JOB_FAMILY(Job9)
VXM_JOB_FAMILY(Job10)
VXM_JOB_FAMILY(Job11)
VXM_JOB_FAMILY(Job12)
VXM_JOB_FAMILY(Job13)
VXM_JOB_FAMILY(Job14)
VXM_JOB_FAMILY(Job15)
VXM_JOB_FAMILY(Job17)
VXM_JOB_FAMILY(Job18)
VXM_JOB_FAMILY(Job19)
VXM_JOB_FAMILY(Job20)
VXM_JOB_FAMILY(Job21)
#undef VXM_JOB_FAMILY

// State queries. "Mode or unset" answers 0xFFFFFFFF for a job without a record, "mode or 0" 0.
void VXMGetAutoCorrectionState(VXMHandle* handle, VXMJobState* state) noexcept;
void VXMGetJob2State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob3State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob4State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob5State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob6State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob7State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob8State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob9State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob10State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob11State(VXMHandle* handle, VXMJobState* state) noexcept;
void VXMGetJob12State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob13State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob14State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob15State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob17Param(VXMHandle* handle, uint32_t* v0, uint32_t* v1, uint32_t* v2, uint32_t* v3,
                      VXMJobState* state) noexcept;
void VXMGetJob18State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob19Param(VXMHandle* handle, uint32_t* g0, uint32_t* g1, uint32_t* g2, uint32_t* g3, uint32_t* g4,
                      uint32_t* g5, VXMJobState* state) noexcept;
void VXMGetJob20State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
void VXMGetJob21State(VXMHandle* handle, uint32_t* mode, VXMJobState* state) noexcept;
bool VXMHasFaceDetection(VXMHandle* handle) noexcept;
void VXMDisableFaceDetection(VXMHandle* handle) noexcept;

// Job parameters: each set call queues one record for the next run.
void VXMSetAutoCorrection(VXMHandle* handle, uint8_t redEyeOn, uint8_t useMetadata) noexcept;
void VXMSetAutoCorrectionEx(VXMHandle* handle, uint8_t redEyeOn, uint8_t useMetadata, uint8_t keepMarked,
                            uint32_t spareValue) noexcept;
void VXMSetJob2(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob3(VXMHandle* handle, const VXMRect* rect, uint32_t mode) noexcept;
void VXMSetJob4(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob5(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept;
void VXMSetJob6(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob7(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob8(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob9(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob10(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob11(VXMHandle* handle, const int32_t* circle) noexcept;
void VXMSetJob12(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob13(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept;
void VXMSetJob14(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob15(VXMHandle* handle, const VXMQuadrangle* area, uint32_t mode) noexcept;
void VXMEnableFaceDetection(VXMHandle* handle) noexcept;
void VXMSetJob17(VXMHandle* handle, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3) noexcept;
void VXMSetJob18(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob19(VXMHandle* handle, const uint32_t* g0, const uint32_t* g1, const uint32_t* g2, const uint32_t* g3,
                 const uint32_t* g4, const uint32_t* g5) noexcept;
void VXMSetJob20(VXMHandle* handle, uint32_t mode) noexcept;
void VXMSetJob21(VXMHandle* handle, uint32_t mode) noexcept;
