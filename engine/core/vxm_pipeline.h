// The engine's process step: the working pictures, the run words and the five stages.
#pragma once

#include <cstdint>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_host.h"

namespace vxm {

// Raises VXMException on failure; a VXMException drops the run's pending records first.
void ProcessImage(VXMHandle* handle, VXM* host, VXMImagesRAW8_8* image);

// The run words of step 7, stored into the stages in force.
void ComputeRunWords(VXMJobManager& jobs);

void AnalysisStage(VXM& host, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word);
void MakeStage(VXM& host, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word);
void ApplyStage(VXM& host, VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word);
void ApplyStage2(VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word, VXMProgressCallback progress,
                 void* userData);
void ApplyStage3(VXMImagesRAW8_8& image, VXMHandle& handle, uint32_t word);

}  // namespace vxm
