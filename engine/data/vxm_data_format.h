// The engine data file's fixed numbers, shared by the loader and the writer (FORMAT.md).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vxm::data {

inline constexpr char kMagic[4] = {'V', 'X', 'M', 'D'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 12;
inline constexpr size_t kEntryBytes = 28;
inline constexpr uint32_t kMaxSections = 64;

enum Layout : uint32_t { kLayoutInt32 = 1, kLayoutBytes = 2, kLayoutDouble = 3 };

constexpr uint32_t ElementSize(uint32_t layout) {
    return layout == kLayoutInt32 ? 4 : layout == kLayoutBytes ? 1 : layout == kLayoutDouble ? 8 : 0;
}

constexpr uint32_t Tag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

// What the module reading a table relies on: its layout, element count and value bounds.
struct SectionRule {
    uint32_t tag;
    uint32_t layout;
    uint32_t count;
    double minValue;
    double maxValue;
    const char* name;
    bool upTo = false;  // the count is the most the section may hold (a table of its own length)
};

// Skin-hue bounds of the region correction: 256 low bounds, then 256 high bounds.
inline constexpr SectionRule kSkinHueBounds{Tag("SHUE"), kLayoutInt32, 512, 0, 359, "skin-hue bounds"};
// Job 18's random exchange offsets, read cyclically.
inline constexpr SectionRule kJob18Offsets{Tag("J18R"), kLayoutInt32, 2048, 0, 624, "job-18 offsets"};

// The face classifier's stored table, its leaves as long as they are (vxm_face_tables.h).
inline constexpr uint32_t kMostClassifierBytes = 7072 + 20 * (64 + 84 * 2200);
inline constexpr SectionRule kFaceClassifier{Tag("FCLS"),       kLayoutBytes, kMostClassifierBytes, 0, 255,
                                             "face classifier", true};
// Skin occurrence counts of the 17 x 17 x 17 colour cells of 16 levels.
inline constexpr SectionRule kSkinColors{Tag("SKIN"), kLayoutInt32, 4913, 0, 2147483647.0, "skin colour table"};

// The scene classifier's two prototype sets (vxm_scene_tables.h): the whole-image set of 98 x 6 in
// five classes and the cell set of 603 x 8 in four.
inline constexpr uint32_t PrototypeSetWords(uint32_t prototypes, uint32_t features, uint32_t classes) {
    return 3 + 2 * classes + 2 * features + prototypes * features + 2 * prototypes;
}
inline constexpr SectionRule kWholePrototypes{Tag("RPXW"),   kLayoutInt32, PrototypeSetWords(98, 6, 5),
                                              -2147483648.0, 2147483647.0, "whole-image prototypes"};
inline constexpr SectionRule kCellPrototypes{Tag("RPXC"),   kLayoutInt32, PrototypeSetWords(603, 8, 4),
                                             -2147483648.0, 2147483647.0, "cell prototypes"};
// Chroma and lightness of the most saturated colour of each whole hue degree (361: 360 repeats 0).
inline constexpr SectionRule kCuspChroma{Tag("CUSC"), kLayoutDouble, 361, 1, 255, "cusp chroma"};
inline constexpr SectionRule kCuspLightness{Tag("CUSL"), kLayoutDouble, 361, 1, 255, "cusp lightness"};
// Reference colours under the six illuminants 3000 to 8000 K: rows x 6 x RGB.
inline constexpr SectionRule kGrayReference{Tag("GREF"), kLayoutDouble, 20 * 6 * 3, 0, 255, "gray references"};
inline constexpr SectionRule kSkinReference{Tag("SREF"), kLayoutDouble, 85 * 6 * 3, 0, 255, "skin references"};

// Reference skin R, G, B of the cast correction at 3000 to 8000 K in steps of 1000 K.
inline constexpr SectionRule kSkinRefRgb{Tag("SKRG"), kLayoutDouble, 6 * 3, 0, 255, "skin reference RGB"};
// The eight coded curve tables of the base tone curve, byte for byte with their own length and
// checksum (vxm_tone_curve.h).
inline constexpr SectionRule kCurveTables[8] = {{Tag("CRV0"), kLayoutBytes, 509, 0, 255, "curve table 0"},
                                                {Tag("CRV1"), kLayoutBytes, 509, 0, 255, "curve table 1"},
                                                {Tag("CRV2"), kLayoutBytes, 462, 0, 255, "curve table 2"},
                                                {Tag("CRV3"), kLayoutBytes, 243, 0, 255, "curve table 3"},
                                                {Tag("CRV4"), kLayoutBytes, 564, 0, 255, "curve table 4"},
                                                {Tag("CRV5"), kLayoutBytes, 509, 0, 255, "curve table 5"},
                                                {Tag("CRV6"), kLayoutBytes, 462, 0, 255, "curve table 6"},
                                                {Tag("CRV7"), kLayoutBytes, 272, 0, 255, "curve table 7"}};

// Job 17's two gain-curve sets (A with the automatic correction, B without): 12 curves of 256
// levels each, curve c at level v at c x 256 + v; gain changes per parameter step.
inline constexpr int32_t kGainCurves = 12;
inline constexpr SectionRule kGainCurvesA{Tag("GCVA"), kLayoutDouble, kGainCurves * 256, -1, 1, "gain curves A"};
inline constexpr SectionRule kGainCurvesB{Tag("GCVB"), kLayoutDouble, kGainCurves * 256, -1, 1, "gain curves B"};

inline constexpr std::array<const SectionRule*, 21> kKnownSections = {
    &kSkinHueBounds,  &kJob18Offsets,   &kFaceClassifier, &kSkinColors,     &kWholePrototypes, &kCellPrototypes,
    &kCuspChroma,     &kCuspLightness,  &kGrayReference,  &kSkinReference,  &kSkinRefRgb,      &kCurveTables[0],
    &kCurveTables[1], &kCurveTables[2], &kCurveTables[3], &kCurveTables[4], &kCurveTables[5],  &kCurveTables[6],
    &kCurveTables[7], &kGainCurvesA,    &kGainCurvesB};

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace vxm::data
