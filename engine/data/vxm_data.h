// The engine data file: the engine's trained and measured tables, read from one file with a
// directory of checked sections (FORMAT.md). A missing or bad section makes its accessor raise
// VXMException 10, a soft code, so the step that needs it is skipped and the others run.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/vxm_classifier.h"
#include "engine/data/vxm_data_format.h"
#include "engine/data/vxm_scene_tables.h"

namespace vxm::data {

struct DirectoryEntry {
    uint32_t tag;
    uint32_t layout;
    uint32_t elementSize;
    uint32_t count;
    uint32_t offset;
    uint32_t length;
    uint32_t crc;
};

class VXMDataFile {
public:
    // Takes the file's bytes; a bad header or directory leaves no sections, so every accessor
    // raises 10.
    explicit VXMDataFile(std::vector<uint8_t> bytes);
    // Reads the file; an unreadable one behaves as an empty file.
    static std::unique_ptr<VXMDataFile> Open(const std::string& path);

    const std::vector<DirectoryEntry>& directory() const { return directory_; }
    bool headerIsSound() const { return headerSound_; }

    // Refused (10) also when a low bound lies above the high bound of its saturation.
    std::span<const int32_t> SkinHueBounds();
    std::span<const int32_t> Job18Offsets() { return Int32Section(kJob18Offsets, job18_); }
    std::span<const int32_t> SkinColors() { return Int32Section(kSkinColors, skinColors_); }
    // The stored classifier rebuilt from its section; refused (10) when a count, rectangle, float
    // or trailer value is not one the detector can use.
    const FaceClassifierTable& FaceClassifier();
    // The scene classifier's prototype sets; refused (10) when a count, class count, prototype byte
    // or weight is not one the classifier can use.
    const RpxPrototypeSet& WholePrototypes() { return PrototypeSection(kWholePrototypes, 98, 6, 5, wholeSet_); }
    const RpxPrototypeSet& CellPrototypes() { return PrototypeSection(kCellPrototypes, 603, 8, 4, cellSet_); }
    // Finite doubles within their bounds, else refused (10).
    std::span<const double> CuspChroma() { return DoubleSection(kCuspChroma, cuspChroma_); }
    std::span<const double> CuspLightness() { return DoubleSection(kCuspLightness, cuspLightness_); }
    std::span<const double> GrayReference() { return DoubleSection(kGrayReference, grayReference_); }
    std::span<const double> SkinReference() { return DoubleSection(kSkinReference, skinReference_); }
    std::span<const double> SkinRefRgb() { return DoubleSection(kSkinRefRgb, skinRefRgb_); }
    // Job 17's gain-curve set 0 (A) or 1 (B): 12 x 256 finite gains within -1..1 (10 for another
    // set or a bad section).
    std::span<const double> GainCurves(int32_t set);
    // Coded curve table 0 to 7, checked as a section; its own length and checksum are the tone
    // curve's to check (10 for another index).
    std::span<const uint8_t> CurveTable(int32_t index) const;

    // The checked bytes of a section: directory entry, layout, size, bounds within the file, no
    // overlap with another section and the CRC. Raises 10 otherwise.
    std::span<const uint8_t> CheckedSection(const SectionRule& rule) const;

private:
    std::span<const int32_t> Int32Section(const SectionRule& rule, std::vector<int32_t>& cache);
    std::span<const double> DoubleSection(const SectionRule& rule, std::vector<double>& cache);
    const RpxPrototypeSet& PrototypeSection(const SectionRule& rule, int32_t prototypes, int32_t features,
                                            int32_t classes, std::unique_ptr<RpxPrototypeSet>& cache);

    std::vector<uint8_t> bytes_;
    std::vector<DirectoryEntry> directory_;
    bool headerSound_ = false;
    std::vector<int32_t> skinHue_;
    std::vector<int32_t> job18_;
    std::vector<int32_t> skinColors_;
    std::unique_ptr<FaceClassifierTable> classifier_;
    std::unique_ptr<RpxPrototypeSet> wholeSet_, cellSet_;
    std::vector<double> cuspChroma_, cuspLightness_, grayReference_, skinReference_, skinRefRgb_;
    std::vector<double> gainCurves_[2];
};

uint32_t ReadLE32(const uint8_t* at);

}  // namespace vxm::data
