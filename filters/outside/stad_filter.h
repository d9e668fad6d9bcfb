// The gamma-table, document-type and colour-masking plug-in (STAD entry). No such plug-in is part of
// the system: this is the contract the scan module offers one, what its adapter passes and in
// which order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

#pragma pack(push, 2)
// Packing to 2 lowers the alignment but opens no gaps: one32 starts at offset 8, the nine signed
// fields fill 12 to 47, and the two final depths end at 52.
struct STADImage {
    std::uint16_t sourceCode, samples, depth, one;
    std::uint32_t one32;
    std::int32_t width, lineBytes, height, resolution_x, resolution_y, x, y, regionWidth, regionHeight;
    std::uint16_t depth2, depth3;
};
// Passed to both STADAdaptiveFn and STADMaskingFn, so a change of layout affects two operations.
struct STADParamTone {  // adaptive gamma and colour masking
    std::uint16_t eight, sourceCode, documentType, one, v777, zero;
    std::uint32_t v216;
};
struct STADParamTable {  // second base gamma and copy gamma
    std::uint16_t eight, sourceCode, documentType, channels, one, sixteen, sixteen2, zero;
    std::uint32_t tableBytes;
};
#pragma pack(pop)
// Lies outside the packing, so gamma sits at offset 8. The four zero bytes name what would
// otherwise be padding, which lets an initialiser set them.
struct STADGammaRange {
    std::uint16_t in, out;
    std::uint8_t zero[4];
    double gamma;
};

typedef std::uint8_t (*STADAdaptiveFn)(const std::uint8_t* extra, const char* deviceName, const STADImage* image,
                                       const void* pixels, const STADParamTone* param, const STADGammaRange* range,
                                       std::uint8_t* out, std::uint16_t* table, std::int32_t paramSize,
                                       void* paramBuffer);
// Serves two operations, second base and copy gamma, which is why five operation numbers need only
// four function types.
typedef std::uint8_t (*STADTableFn)(const char* deviceName, const STADParamTable* param, std::uint8_t* out,
                                    std::uint32_t* scratch, std::uint16_t* table, std::int32_t paramSize,
                                    void* paramBuffer);
// Has the shape of the table call, but its result goes to doubles instead of 16-bit entries.
typedef std::uint8_t (*STADMaskingFn)(const char* deviceName, const STADParamTone* param, std::uint8_t* out,
                                      std::uint32_t* scratch, double* matrix, std::int32_t paramSize,
                                      void* paramBuffer);
// Here extra is passed by value, whereas the adaptive call takes a pointer. The answer comes back
// through documentType.
typedef std::uint8_t (*STADDocumentTypeFn)(std::uint8_t extra, const char* deviceName, const STADImage* image,
                                           const void* pixels, std::uint16_t* documentType, std::int32_t paramSize,
                                           void* paramBuffer);

}  // extern "C"

inline constexpr std::size_t kSTADOutTone = 16;
inline constexpr std::size_t kSTADOutTable = 20;
inline constexpr std::size_t kSTADOutMask = 280;
inline constexpr int kSTADOpAdaptiveGamma = 3;
inline constexpr int kSTADOpDocumentType = 4;
inline constexpr int kSTADOpSecondBase = 5;
inline constexpr int kSTADOpCopyGamma = 6;
inline constexpr int kSTADOpMasking = 7;

// These structures cross a plug-in boundary, so a shifted field must stop the build.
static_assert(sizeof(STADImage) == 52);
static_assert(sizeof(STADParamTone) == 16);
static_assert(sizeof(STADParamTable) == 20);
static_assert(sizeof(STADGammaRange) == 16);
