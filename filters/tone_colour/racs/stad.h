// The document analyser (STAD): its image description, its parameters from module 0x10500 of the
// parameter container, the histograms of one pass over the image and the text / mixed / photograph
// decision. The state of one call lives in a StadContext; the exported entries take the plug-in's
// lock, so one analysis runs at a time in the process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "filters/tone_colour/racs/racs_params.h"

namespace racs {

// Document type codes.
inline constexpr std::uint16_t kTypeText = 0x1000, kTypeTextStrong = 0x1001, kTypeMixed = 0x2000, kTypePhoto = 0x3000,
                               kTypePhotoWeak = 0x3001, kTypeUndetermined = 0xF000;
inline constexpr std::uint16_t kKindFilm = 0x3000, kKindFilm2 = 0x3100, kKindFilm3 = 0x3200;

inline constexpr std::uint32_t kStadFormatWord = 3;
inline constexpr std::uint32_t kStadShortForm = 768, kStadLongForm = 1024;
inline constexpr std::uint32_t kStadMaxWidth = 10200, kStadMaxHeight = 16800, kStadMinSide = 50;
inline constexpr std::uint32_t kStadLineMemory = 10208;

// STAD result codes beyond the readers'.
enum StadResult : std::uint8_t {
    kStadBadSamples = 16,
    kStadBadBits = 17,
    kStadBadWidth = 18,
    kStadBadLine = 19,
    kStadBadHeight = 20,
    kStadBadResolutionX = 21,
    kStadBadResolutionY = 22,
    kStadBadAreaX = 24,
    kStadBadAreaY = 25,
    kStadBadAreaWidth = 26,
    kStadBadAreaHeight = 27,
    kStadBadMode = 30,
    kStadBadLayout = 31,
    kStadAreaTooSmall = 32,
    kStadAreaOutside = 33,
    kStadBadByteOrder = 35,
    kStadNoResolution = 82,
    kStadNoMemory = 224,
    kStadBadToneCode = 240,
};

// Position codes inside the analysis statistics.
inline constexpr int kPercentiles = 7;

// The loaded parameters.
struct StadResolutionEntry {
    std::int32_t low = 0, high = 0;
    float t[5] = {};
};

}  // namespace racs

extern "C" {

struct tagSTAD_IMAGE_INFO {
    std::uint16_t kind, samples, bits, byteOrder, layout;
    std::uint32_t width, bytesPerLine, height, resolutionX, resolutionY;
    std::uint32_t areaX, areaY, areaWidth, areaHeight;
    std::uint16_t tableInputBits, tableOutputBits;
};

struct tagSTAD_PARAMS {
    std::uint32_t formatCode;  // 14 loading, 15 bad form, 768 or 769
    float floor;
    float t[5];
    float mixedTail, textTail;
    std::uint8_t rawCode[5], toneClass[5], toneVariant[5];
    std::uint32_t method[15];
    std::uint8_t methodByte[5];
    double shaping;
    std::uint32_t curves[56], special80[22], specialC0[22];
    std::uint16_t resolutionCount;
    std::uint32_t denominator;
    float tableFloor;
    racs::StadResolutionEntry resolutions[6];
};

// The adaptive gamma's records: the request, the output gamma and the result.
struct STADGammaRequest {
    std::uint16_t field[8];  // field[2]: the known document type as a code
};
struct STADOutputGamma {
    std::uint16_t tag;  // 0x100 leaves the tables as generated
    std::uint16_t pad[3];
    double gamma;
};
struct STADGammaResult {
    std::uint16_t type;
    std::uint32_t bytesPerEntry, entries, tables;
};

RACS_EXPORT std::uint8_t LoadParameterOfSTAD(const char* productKey, const tagSTAD_IMAGE_INFO* image,
                                             tagSTAD_PARAMS* params, std::uint32_t* entryWord,
                                             std::uint32_t containerSize, const void* container);
RACS_EXPORT std::uint8_t DocumentTypeRecognize(std::uint8_t mode, const char* productKey,
                                               const tagSTAD_IMAGE_INFO* image, const void* pixels,
                                               std::uint16_t* documentType, std::uint32_t containerSize,
                                               const void* container);
RACS_EXPORT std::uint8_t AdaptiveGammaGenerate(const std::uint8_t* mode, const char* productKey,
                                               const tagSTAD_IMAGE_INFO* image, const void* pixels,
                                               const STADGammaRequest* request, const STADOutputGamma* output,
                                               STADGammaResult* result, void* tables, std::uint32_t containerSize,
                                               const void* container);

}  // extern "C"

namespace racs {

struct StadStatistics {
    double first = 0, last = 0, mean = 0;
    double p[kPercentiles] = {};
    double density[3] = {};
    std::uint32_t threshold = 0;
    int firstAbove = 0, lastAbove = 0;
};

// The per-call buffers.
struct STADBuffers {
    std::vector<std::uint16_t> tables;                      // three 65536-entry tables
    std::array<std::array<std::uint32_t, 256>, 4> value{};  // R, G, B, gray
    std::array<std::uint32_t, 256> analysis{};
    std::vector<std::uint32_t> value16;  // 4 x 65536: R, G, B, gray
    std::vector<std::uint32_t> analysis16;
    std::array<std::array<std::uint32_t, 256>, 3> horizontal{}, vertical{};  // per channel (gray: 0)
    std::array<double, 256> scratch{};
    std::vector<std::int64_t> cumulative;  // 65536 running counts of the curve methods
    bool allocate();
};

// Everything one analysis call keeps.
struct StadContext {
    tagSTAD_PARAMS params{};
    std::unique_ptr<STADBuffers> buffers;
    std::array<std::array<std::uint8_t, kStadLineMemory>, 3> lineMemory{};
    StadStatistics stats[9];
    std::uint64_t pixelCount = 0;
    std::uint64_t horizontalCount[3] = {}, verticalCount[3] = {};
    std::uint8_t toneVariant = 0;
    // The adaptive gamma's analysis histograms' pixel counts (256 and 65536 bins).
    std::uint64_t analysisCount = 0, analysisCount16 = 0;
};

// The plug-in's one lock: analyses run one at a time per process.
std::mutex& analysisLock();

std::uint8_t CheckAndRecognizeDocument(StadContext& ctx, std::uint8_t& mode, const tagSTAD_IMAGE_INFO& image,
                                       const void* pixels, std::uint16_t& documentType, std::uint16_t& samples);
void ExpandHistogram256To65536(const std::uint32_t* in, std::uint32_t* out);
std::uint8_t CalcLogHistogramStatistics(const std::uint32_t* h, double count, double floor, StadStatistics& s);
float CalcPopulatedRange(const std::uint32_t* h, StadStatistics& s, double x);
double CalcDensitySlope(const StadStatistics& s);
// The histogram pass over the analysis area (the builder family by samples, bits and byte order).
void MakeSTADHistogram(StadContext& ctx, const tagSTAD_IMAGE_INFO& image, const std::uint8_t* pixels);
// The features of the last pass, per channel H then V (gray: two values); false when the
// statistics cannot be computed.
bool stadFeatures(StadContext& ctx, int channels, double* features);
std::uint16_t decideDocumentType(const tagSTAD_PARAMS& p, int channels, const double* features);
// The resolution table's thresholds for the x resolution into the parameters; false when no entry
// covers it.
bool selectThresholds(tagSTAD_PARAMS& p, std::uint32_t resolutionX);
// The start of one analysis call, under analysisLock(): a new context with the parameters for the
// image, the thresholds for its x resolution and the per-call buffers. 0, the parameter reader's
// code, 82 or 224.
std::uint8_t beginAnalysis(std::unique_ptr<StadContext>& ctx, const char* productKey, const tagSTAD_IMAGE_INFO& image,
                           std::uint32_t containerSize, const void* container);

}  // namespace racs
