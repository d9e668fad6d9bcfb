// The byte form of the face classifier section: the stored table's five level arrays, each on a
// 32-byte boundary, every field little-endian. The decoder checks what the detector relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/vxm_classifier.h"

namespace vxm::data {

// Where each level's array starts in the section, and the section's size.
inline constexpr size_t kStoredLevelOffsets[5] = {0, 256, 1472, 3072, 7072};
inline constexpr uint32_t kClassifierBytes = 658512;
static_assert(kStoredLevelOffsets[4] + sizeof(Level5Node) * 20 == kClassifierBytes);

std::vector<uint8_t> EncodeClassifier(const FaceClassifierTable& table);
// False when a count, rectangle, float or trailer value is not what the detector can use.
bool DecodeClassifier(std::span<const uint8_t> bytes, FaceClassifierTable& table);

}  // namespace vxm::data
