// The film dust removal's parameters: the "FTPPSB  " sub-block of module 0x10400 and the reader
// and writer between it and the parameter record (Lune2Param). The walk is the plug-in's own,
// bounded at every level: a module block outside the container, a sub-block outside its block and
// a table past its sub-block are refused, never read.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/tiva/tiva_filter.h"

namespace tiva {

// Sub-block layout (offsets from the sub-block's start, then from each table's start).
inline constexpr std::uint32_t kResolutionCountAt = 32;
inline constexpr std::uint32_t kResolutionsAt = 48;
inline constexpr std::uint32_t kEntryBytes = 16;                                // resolution and document-type entries
inline constexpr std::uint32_t kTableHeaderBytes = 16;                          // count at 0
inline constexpr std::uint32_t kGammaNumeratorAt = 4, kGammaDenominatorAt = 5;  // mode-1 table header
inline constexpr std::uint32_t kModeEntryBytes = 32;  // 16-byte key (resolution, level), 16 data bytes
inline constexpr std::uint32_t kKeyLevelAt = 2, kDataAt = 16;
// Mode-1 data.
inline constexpr std::uint32_t kNearAt = 0, kFarAt = 1, kEdgeAt = 2, kStep0At = 4, kPercentAt = 5, kStep1At = 6,
                               kStep2At = 7, kMedianRadiusAt = 8, kMedianThresholdAt = 10;
// Mode-2 data.
inline constexpr std::uint32_t kSpotRadiusAt = 0, kBrightAt = 4, kDarkAt = 10;  // contrast, band, repair, percent

// Document-type groups: the document type's top four bits.
inline constexpr std::uint16_t kDocumentGroupMask = 0xF000;
bool validDocumentGroup(std::uint16_t documentType);

inline constexpr std::int32_t kRead = 1, kWrite = 0;

// Lune2Param: `direction` kRead fills the record from the container, kWrite stores the record into
// it (the mode's entry and the product's value). `key` is the product key, compared as text of at
// most 16 characters.
std::uint8_t readWriteParam(Lune2ParamRecord* record, std::int32_t resolution, std::uint16_t colourMode,
                            std::uint16_t documentType, const char* key, std::uint8_t* container, std::int64_t length,
                            std::int32_t direction);

// The record's lines of context and margins, which the band streaming and the kernels share.
struct Margins {
    int top, bottom, left, right;
};
Margins marginsOf(const Lune2ParamRecord& record);
std::uint32_t windowHeightOf(const Lune2ParamRecord& record);
// The window's half size for a radius: trunc(r), 1 for the cross of radii below 1.
int windowExtent(double radius);

}  // namespace tiva
