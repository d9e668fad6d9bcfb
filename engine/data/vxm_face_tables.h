// The byte form of the face classifier section: the stored table's five level arrays, each on a
// 32-byte boundary, every field little-endian; each leaf (level 5) holds only the features it uses,
// so the leaves follow one another without gaps. The decoder checks what the detector relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/vxm_classifier.h"
#include "engine/data/vxm_data_format.h"

namespace vxm::data {

// Where each level's array starts in the section; a leaf's size by the features it uses.
inline constexpr size_t kStoredLevelOffsets[5] = {0, 256, 1472, 3072, 7072};
inline constexpr size_t StoredLeafBytes(int32_t features) {
    return 64 + sizeof(HaarFeature) * static_cast<size_t>(features);
}
static_assert(kStoredLevelOffsets[4] + StoredLeafBytes(kLeafCapacity) * 20 == kMostClassifierBytes);

std::vector<uint8_t> EncodeClassifier(const FaceClassifierTable& table);
// False when a count, rectangle, float or trailer value is not what the detector can use.
bool DecodeClassifier(std::span<const uint8_t> bytes, FaceClassifierTable& table);

}  // namespace vxm::data
