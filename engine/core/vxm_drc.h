// The dynamic-range mask: a smooth gray picture of how bright each pixel's neighbourhood is, the
// rounded mean of a 5 x 5 weighted average at full size and at one-eighth and one-sixty-fourth
// reductions enlarged again bilinearly. Job 18 smooths its edge picture with the same filter.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

inline constexpr uint32_t kVXMMaskWorkBytes = 0x300000;

// False when the block is unusable: a missing buffer, an empty source, levels that do not fit the
// work buffer or no scale factor whose output fits the destination.
bool MaskFilter(VXMMaskFilterBlock* block);
// The make-stage module: the mask of `gray` into `mask` (created at its size). A soft failure
// switches the dynamic-range correction off and ends normally.
void MakeDRCMask(const VXMImageY8* gray, VXMImageY8* mask, VXMContext* context);

}  // namespace vxm
