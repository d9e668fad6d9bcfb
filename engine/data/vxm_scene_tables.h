// The scene classifier's prototype sets as the data file holds them, one int32 section each:
// prototype count, feature count, class count; per class its number and how many prototypes it
// has; per feature a statistic id and a value kind; the prototype bytes, prototype after
// prototype; the class of each prototype; the weight of each prototype.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vxm::data {

struct RpxPrototypeSet {
    int32_t prototypeCount = 0;
    int32_t featureCount = 0;
    std::vector<int32_t> statId, kind;                     // per feature
    std::vector<uint8_t> prototypes;                       // prototypeCount x featureCount, each 0 to 100
    std::vector<int32_t> classes;                          // per prototype
    std::vector<uint8_t> weights;                          // per prototype, 0 to 100
    std::vector<std::pair<int32_t, int32_t>> classCounts;  // (class, prototypes of that class)
};

// False unless the counts are the expected ones, the class counts add up to the prototype count
// and each class has as many prototypes as its count says, and every byte and weight is 0 to 100.
bool DecodePrototypeSet(std::span<const int32_t> words, int32_t prototypes, int32_t features, int32_t classes,
                        RpxPrototypeSet& set);
std::vector<int32_t> EncodePrototypeSet(const RpxPrototypeSet& set);

}  // namespace vxm::data
