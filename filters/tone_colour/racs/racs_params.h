// The gamma plug-in's readers of the parameter container: the sub-block search and the copy-gamma,
// base-gamma, colour-masking and winding-curve loaders. Exported from racs_filter under these names.
// Every read is bounded by its sub-block and by the container; a read that would leave either is
// refused with 215 and reads nothing.
#pragma once

#include <cstdint>

#define RACS_EXPORT __attribute__((visibility("default")))

namespace racs {

// Module ids and result codes.
inline constexpr std::uint32_t kModuleSTAD = 0x10500;
inline constexpr std::uint32_t kModuleBaseGamma = 0x10700;
inline constexpr std::uint32_t kModuleMasking = 0x10B00;
inline constexpr std::uint32_t kModuleWinding = 0x10C00;
inline constexpr std::uint32_t kModuleCopyGamma = 0x10E00;

enum Result : std::uint8_t {
    kOK = 0,
    kBadChannelOrder = 16,
    kBadInputBits = 28,
    kBadOutputBits = 29,
    kBadTableCount = 31,
    kBadDocumentType = 34,
    kBadCopyType = 36,
    kBadFormat = 37,
    kBadMatrixType = 38,
    kBadMatrixKind = 39,
    kBadNormalization = 40,
    kBufferTooSmall = 41,
    kNoGammaTable = 80,
    kNoMatrix = 83,
    kNoProfile = 84,
    kFallbackVariant0 = 130,
    kBadEntrySize = 208,
    kSizeMismatch = 210,
    kNoModule = 211,
    kBadModuleEntry = 213,
    kNoProduct = 214,
    kOutsideContainer = 215,
    kBadProductEntry = 216,
};

// Descriptor directory of the gamma, masking and winding sub-blocks.
inline constexpr std::uint32_t kDescriptorCountAt = 12, kDescriptorsAt = 16, kDescriptorBytes = 16;
inline constexpr std::uint32_t kGammaDescriptorsScanned = 30, kMatrixDescriptorsScanned = 20;
inline constexpr std::uint32_t kWindingProfileBytes = 128, kWindingMaxPoints = 15;
// Colour-masking data: the fields the reader takes, from the data's start.
inline constexpr std::uint32_t kMatrixKindAt = 16, kMatrixReportedKindAt = 18, kMatrixNormalizationAt = 20,
                               kMatrixDataWordAt = 22, kMatrixDivisorAt = 32, kMatrixRowsAt = 40, kMatrixRowBytes = 40,
                               kMatrixExtraAt = 164, kMatrixDataBytes = 192;

// Little-endian bytes into a value, whatever the processor.
std::uint32_t ConvertIntelDWORDtoDWORD(const std::uint8_t* p);
std::uint16_t ConvertIntelWORDtoWORD(const std::uint8_t* p);

// Whether [at, at + length) lies inside [0, size), in 64 bits.
inline bool fits(std::uint64_t at, std::uint64_t length, std::uint64_t size) {
    return at <= size && length <= size - at;
}

// True for 0, 0x1000, 0x1080, 0x2000, 0x3000, 0x3100 and 0x3200.
bool knownDocumentType(std::uint32_t type);

}  // namespace racs

extern "C" {

struct tagL2BG_GAMMA_REQUEST {
    std::uint16_t format;        // 0, 8 or 9
    std::uint16_t documentType;  // the product entry's sub-id
    std::uint16_t copyType;      // wanted variant
    std::uint16_t tableCount;    // 1 ('M') or 3
    std::uint16_t channelOrder;  // with 3 tables: 1 RGB, 2 RBG, 3 GRB, 4 GBR, 5 BRG, 6 BGR
    std::uint16_t inputBits, outputBits;
    std::int32_t bufferSize;
};

struct tagL2BG_GAMMA_INFO {
    std::uint32_t bytesPerEntry, entryCount, tableCount, documentType, variant;
};

struct ColorMaskingRequest {
    std::uint16_t format, documentType, reserved, matrixType, matrixKind, normalization;
    std::int32_t bufferSize;
};

struct ColorMaskingInfo {
    std::uint16_t matrixKind, rows, columns, documentType, variant, matrixType, normalization, dataWord;
    double rowOffset[3];
    double rowScale[3];
    double matrix3x3[9];
    double matrix3x4[12];
    double extra[6];
};

struct WindingCurveRequest {
    std::uint16_t format, documentType, reserved1, reserved2;
    std::int32_t bufferSize;
};

struct WindingCurveProfile {
    std::uint32_t pointCount, value;
    struct {
        std::uint32_t x, y;
    } points[15];
};
static_assert(sizeof(WindingCurveProfile) == 128);

RACS_EXPORT std::uint32_t SeekImageProcessingSubParameterBlock(std::uint32_t moduleId, const char* productKey,
                                                               std::uint16_t subId, std::uint32_t containerSize,
                                                               const void* container, std::uint32_t* entryPlace,
                                                               std::uint32_t* subBlockSize,
                                                               std::uint32_t* subBlockPlace);
RACS_EXPORT std::uint8_t GetCopyGammaLUT(const char* productKey, const tagL2BG_GAMMA_REQUEST* request,
                                         tagL2BG_GAMMA_INFO* info, std::uint32_t* bytesWritten, void* out,
                                         std::uint32_t containerSize, const void* container);
RACS_EXPORT std::uint8_t GetSecondBaseGammaLUT(const char* productKey, const tagL2BG_GAMMA_REQUEST* request,
                                               tagL2BG_GAMMA_INFO* info, std::uint32_t* bytesWritten, void* out,
                                               std::uint32_t containerSize, const void* container);
RACS_EXPORT std::uint8_t GetColorMaskingMatrix(const char* productKey, const ColorMaskingRequest* request,
                                               ColorMaskingInfo* info, std::uint32_t* matrixBytes, double* matrix,
                                               std::uint32_t containerSize, const void* container);
RACS_EXPORT std::uint8_t GetWindingCurveProfile(const char* productKey, const WindingCurveRequest* request,
                                                std::uint16_t status[2], std::uint32_t* profileSize,
                                                WindingCurveProfile* profile, std::uint32_t containerSize,
                                                const void* container);

}  // extern "C"
