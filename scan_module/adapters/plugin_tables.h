// The interface tables the tone, colour, gamma and gutter-shadow adapters call, and the argument
// records that cross them. Slots 0 to 2 of every table are add-reference, release and get-version;
// the numbers below are the plug-ins' own operations from slot 3 on.
//
// Plug-ins of the system (RACS, HSL, DIVUR, KTFSHLIB, RUZE, ZOOM) follow their own interface
// definitions; for the plug-ins that are not part of the system (AG, AUSM, RSTCOL, GERCG, SMAC,
// FILTER, STAD) these declarations are the contract: what the adapter passes, in which order.
// Records are plain C layouts; their sizes are fixed by the static_asserts.
#pragma once

#include <cstdint>

extern "C" {

// ---- shared records ----

// Image info block of the AUSM and SMAC plug-ins.
struct SMPlugInImageInfo {
    std::uint32_t width;
    std::uint32_t lineBytes;
    std::uint32_t lines;
    std::uint32_t resolution_x;
    std::uint32_t resolution_y;
    std::uint8_t samples;
    std::uint8_t depth;
    std::uint8_t zero[2];
};
static_assert(sizeof(SMPlugInImageInfo) == 24);

// ---- AG, automatic gamma ----
struct AGRegion16 {  // mode 7
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes, bitsPerPixel, x, y;
};
static_assert(sizeof(AGRegion16) == 16);
#pragma pack(push, 4)
struct AGRegion36 {  // mode 6
    std::int32_t x, y, width, height;
    std::uint16_t samples, depth;
    std::int32_t resolution_x, resolution_y;
    std::uint16_t one, film;
    std::uint32_t lineBytes;
};
#pragma pack(pop)
static_assert(sizeof(AGRegion36) == 36);
struct AGSizeRecord {
    std::int32_t resolution_x, resolution_y, bitsPerPixel, width, height;
};
inline constexpr int kAGOpGammaV1 = 3;
inline constexpr int kAGOpStart = 4;
inline constexpr int kAGOpAnalyse = 6;
inline constexpr int kAGOpMakeTable = 7;
// 3: image, region, information copy, current table, new table, size record, 0, &flag byte, value,
// three zeros.
typedef std::int32_t (*AGGammaV1Fn)(const void* image, const AGRegion36* region, const void* info,
                                   const std::uint16_t* current, std::uint16_t* table, const AGSizeRecord* size,
                                   std::int32_t zero, const std::uint8_t* flag, std::uint8_t value, std::int32_t z1,
                                   std::int32_t z2, std::int32_t z3);
// 4: the parameter (path text for version 2, the file's bytes for version 3).
typedef std::int32_t (*AGStartFn)(const void* parameter);
// 6: region, image, film, flag, value, information copy, 256-byte area, its second half.
typedef std::int32_t (*AGAnalyseFn)(const AGRegion16* region, const void* image, std::uint8_t film,
                                   std::uint8_t flag, std::uint8_t value, const void* info, std::uint8_t* area,
                                   std::uint8_t* secondHalf);
// 7: one half of the area, the interleaved table, keep.
typedef std::int32_t (*AGMakeTableFn)(const std::uint8_t* half, std::uint16_t* table, std::int32_t keep);

// ---- AUSM, unsharp mask ----
struct AUSMOptions {
    std::uint8_t feederOrFilm;
    std::uint8_t action;
    std::uint8_t source35;
    std::uint8_t zero;
    std::int16_t documentType;
    std::int16_t levelFlag;
    std::int16_t one;
};
static_assert(sizeof(AUSMOptions) == 10);
inline constexpr int kAUSMOpInitialize = 3;
inline constexpr int kAUSMOpTerminate = 4;
inline constexpr int kAUSMOpExecute = 5;
typedef std::int32_t (*AUSMInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                        AUSMOptions* options, SMPlugInImageInfo* in, SMPlugInImageInfo* out);
// 5: input line (null on a flush), band size, input block (lines: 1 or 0 for a flush; the plug-in
// writes the lines it took), band buffer, band size, output block (lines produced).
typedef std::int32_t (*AUSMExecuteFn)(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in,
                                     std::uint8_t* band, std::int32_t bandSize, SMPlugInImageInfo* out);
typedef std::int32_t (*AUSMTerminateFn)(void** work);

// ---- GercC, fading correction (RSTCOL) ----
struct GercCOptions {
    std::uint16_t film, source35, documentType, zero;
};
struct GercCReference {
    std::int32_t width, height, lineBytes, zero;
    std::uint8_t samples, depth;
    std::uint8_t pad[2];
};
static_assert(sizeof(GercCReference) == 20);
struct GercCLineInfo {
    std::uint32_t width, lineBytes;
    std::uint8_t samples, depth;
    std::uint8_t pad[2];
};
inline constexpr std::size_t kGercCWorkAreaBytes = 6736;
inline constexpr int kGercCOpInitialize = 3;
inline constexpr int kGercCOpLine = 4;
inline constexpr int kGercCOpSetup = 5;
typedef std::uint8_t (*GercCInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                         const GercCOptions* options, std::uint8_t* workArea, std::uint16_t level,
                                         const GercCReference* reference, const void* referenceImage);
typedef std::uint8_t (*GercCLineFn)(std::uint8_t* workArea, const GercCLineInfo* info, const std::uint8_t* in,
                                   std::uint8_t* out);
typedef std::uint8_t (*GercCSetupFn)(std::uint32_t* sixOnes);

// ---- GercG, grain correction ----
struct GercGOptions {
    std::uint16_t feederOrFilm, source35, documentType;
};
#pragma pack(push, 4)
struct GercGImage {
    std::int32_t width, height, resolution_x, resolution_y;
    std::uint16_t samples, depth;
};
#pragma pack(pop)
static_assert(sizeof(GercGImage) == 20);
struct GercGLineRecord {
    std::uint8_t* input;   // the plug-in's own line buffer, set by its initialise
    std::uint8_t* output;  // the adapter's
    std::uint16_t produced;
};
inline constexpr int kGercGOpInitialize = 3;
inline constexpr int kGercGOpTerminate = 4;
inline constexpr int kGercGOpExecute = 5;
typedef std::int32_t (*GercGInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                         const GercGOptions* options, const GercGImage* image, std::uint16_t level,
                                         GercGLineRecord* lines);
typedef std::int32_t (*GercGExecuteFn)(GercGLineRecord* lines);
typedef std::int32_t (*GercGTerminateFn)(void** work);

// ---- SMAC, sensor correction ----
struct SMACOptions {
    std::uint16_t stageMode, documentType;
};
inline constexpr int kSMACOpInitialize = 3;
inline constexpr int kSMACOpTerminate = 4;
inline constexpr int kSMACOpExecute = 5;
typedef std::int32_t (*SMACInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                        SMACOptions* options, SMPlugInImageInfo* in, SMPlugInImageInfo* out);
typedef std::int32_t (*SMACExecuteFn)(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in,
                                     std::uint8_t* band, std::int32_t bandSize, SMPlugInImageInfo* out);
typedef std::int32_t (*SMACTerminateFn)(void** work);

// ---- FILTER, matrix filter ----
inline constexpr std::size_t kFilterHandleBytes = 232;
inline constexpr int kFilterOpInitialize = 3;
inline constexpr int kFilterOpTerminate = 4;
inline constexpr int kFilterOpSetLine = 5;
inline constexpr int kFilterOpGetLine = 6;
// 3: handle area, line buffer size, width, height, bytes per pixel, kernel (CountX, CountY, 7 x 7).
typedef std::int32_t (*FilterInitializeFn)(void* handle, std::int32_t lineBufferSize, std::int32_t width,
                                          std::int32_t height, std::int32_t bytesPerPixel, const std::uint8_t* kernel);
typedef std::int32_t (*FilterTerminateFn)(void* handle);
typedef std::int32_t (*FilterLineFn)(void* handle, std::uint8_t* line, std::int32_t* ready);

// ---- STAD, gamma tables, document type and colour masking ----
#pragma pack(push, 2)
struct STADImage {
    std::uint16_t sourceCode, samples, depth, one;
    std::uint32_t one32;
    std::int32_t width, lineBytes, height, resolution_x, resolution_y, x, y, regionWidth, regionHeight;
    std::uint16_t depth2, depth3;
};
struct STADParamTone {  // adaptive gamma and colour masking
    std::uint16_t eight, sourceCode, documentType, one, v777, zero;
    std::uint32_t v216;
};
struct STADParamTable {  // second base gamma and copy gamma
    std::uint16_t eight, sourceCode, documentType, channels, one, sixteen, sixteen2, zero;
    std::uint32_t tableBytes;
};
#pragma pack(pop)
static_assert(sizeof(STADImage) == 52);
static_assert(sizeof(STADParamTone) == 16);
static_assert(sizeof(STADParamTable) == 20);
struct STADGammaRange {
    std::uint16_t in, out;
    std::uint8_t zero[4];
    double gamma;
};
static_assert(sizeof(STADGammaRange) == 16);
inline constexpr std::size_t kSTADOutTone = 16;
inline constexpr std::size_t kSTADOutTable = 20;
inline constexpr std::size_t kSTADOutMask = 280;
inline constexpr int kSTADOpAdaptiveGamma = 3;
inline constexpr int kSTADOpDocumentType = 4;
inline constexpr int kSTADOpSecondBase = 5;
inline constexpr int kSTADOpCopyGamma = 6;
inline constexpr int kSTADOpMasking = 7;
typedef std::uint8_t (*STADAdaptiveFn)(const std::uint8_t* extra, const char* deviceName, const STADImage* image,
                                      const void* pixels, const STADParamTone* param, const STADGammaRange* range,
                                      std::uint8_t* out, std::uint16_t* table, std::int32_t paramSize,
                                      void* paramBuffer);
typedef std::uint8_t (*STADTableFn)(const char* deviceName, const STADParamTable* param, std::uint8_t* out,
                                   std::uint32_t* scratch, std::uint16_t* table, std::int32_t paramSize,
                                   void* paramBuffer);
typedef std::uint8_t (*STADMaskingFn)(const char* deviceName, const STADParamTone* param, std::uint8_t* out,
                                     std::uint32_t* scratch, double* matrix, std::int32_t paramSize,
                                     void* paramBuffer);
typedef std::uint8_t (*STADDocumentTypeFn)(std::uint8_t extra, const char* deviceName, const STADImage* image,
                                          const void* pixels, std::uint16_t* documentType, std::int32_t paramSize,
                                          void* paramBuffer);

// ---- RACS (racs_filter) ----
struct RACSInitParam {
    std::uint32_t mode;
    std::uint32_t zero;
    const void* block;  // the parameter container's bytes
};
static_assert(sizeof(RACSInitParam) == 16);
struct RACSImageInfo {
    std::uint32_t infoSize;  // 68
    std::int32_t width, height, bytesPerLine, resolutionX, resolutionY;
    std::uint16_t channels, bits;
    std::int32_t topLeftX, topLeftY, topRightX, topRightY, bottomLeftX, bottomLeftY, bottomRightX, bottomRightY;
    std::uint16_t analysis, sourceCode;
    std::int32_t documentType;
};
static_assert(sizeof(RACSImageInfo) == 68);
// The head of the plug-in's work record, as far as the table the adapter copies.
struct RACSWork {
    std::uint32_t magic, reserved;
    std::int32_t mode;
    std::uint32_t formatCode, areaWidth, areaHeight, srcBytesPerLine, dstBytesPerLine, srcX, srcY, dstX, dstY,
        documentType, tableCode, blockSize;
    void* block;
    void* preview;
    std::uint16_t* table16to16;
};
inline constexpr std::uint32_t kRACSModeDocumentType = 0x80000000u;
inline constexpr std::uint32_t kRACSModeAdaptiveGamma = 0x80000001u;
inline constexpr std::uint32_t kRACSModeCopyGamma1 = 16;
inline constexpr std::uint32_t kRACSModeCopyGamma2 = 32;
inline constexpr int kRACSOpInit = 3;
inline constexpr int kRACSOpCalc = 4;
inline constexpr int kRACSOpExec = 5;
inline constexpr int kRACSOpFree = 6;
typedef std::int32_t (*RACSInitFn)(RACSWork** handle, const RACSInitParam* param);
typedef std::int32_t (*RACSCalcFn)(RACSWork** handle, RACSImageInfo* source, const void* image,
                                  RACSImageInfo* destination, void* destinationImage);
typedef std::int32_t (*RACSFreeFn)(RACSWork** handle);

// ---- HSL (hsl_filter) ----
struct ColorBalanceSetting {
    std::int32_t cyanRed, magentaGreen, yellowBlue, saturation, pixelsPerLine, lineCount, bytesPerLine,
        pixelFormat;  // 1 gray 8, 2 gray 16, 3 RGB 8, 4 RGB 16
};
inline constexpr int kHSLOpInitialize = 3;
inline constexpr int kHSLOpTerminate = 4;
inline constexpr int kHSLOpApply = 5;
typedef std::uint8_t (*HSLInitializeFn)(void** handle);
typedef void (*HSLTerminateFn)(void* handle);
typedef std::int32_t (*HSLApplyFn)(void* handle, const ColorBalanceSetting* setting, void* pixels);

// ---- DIVUR (divur_filter) ----
struct DIVURImageDescription {
    std::uint16_t width, height, zero1, zero2, width2, height2, sourceKind;  // 101 file, 0 memory
    std::uint8_t format;                                                     // 0 three samples, 101 one
    std::uint8_t bits;
};
static_assert(sizeof(DIVURImageDescription) == 16);
#pragma pack(push, 4)
struct DIVURSource {
    const void* data;  // the file name, or the image
    std::uint32_t offset;
    std::uint16_t kind;  // 101 file, 0 memory
    std::uint16_t zero;
};
#pragma pack(pop)
static_assert(sizeof(DIVURSource) == 16);
inline constexpr int kDIVUROpWorkSize = 3;
inline constexpr int kDIVUROpInitialize = 4;
inline constexpr int kDIVUROpCorrection = 5;
inline constexpr int kDIVUROpTerminate = 6;
typedef std::int32_t (*DIVURWorkSizeFn)();
typedef std::int32_t (*DIVURInitializeFn)(void* work, std::int32_t sourceKind, std::int32_t level, std::int32_t c,
                                         const char* deviceName, const DIVURImageDescription* description,
                                         std::int32_t paramSize, void* param);
typedef std::int32_t (*DIVURCorrectionFn)(void* work, std::int32_t sourceKind, std::int32_t level, std::int32_t c,
                                         const char* deviceName, const DIVURSource* source,
                                         const DIVURSource* destination, const DIVURImageDescription* description,
                                         void* callback, void* callbackValue, std::int32_t interval,
                                         std::int32_t paramSize, void* param);
typedef std::int32_t (*DIVURTerminateFn)(void* work);

// ---- KTFSHLIB (ktf_filter) ----
struct FSHParam {
    std::uint16_t modeFlags, inputBits;
    std::int16_t dimensions;
    std::uint16_t gridCount1, gridCount2, gridCount3;
    const std::uint16_t* gridTable1;
    const std::uint16_t* gridTable2;
    const std::uint16_t* gridTable3;
};
static_assert(sizeof(FSHParam) == 40);
inline constexpr int kFSHOpAlloc = 3;
inline constexpr int kFSHOpFree = 4;
inline constexpr int kFSHOpExec = 5;
typedef std::int32_t (*FSHAllocFn)(void** handle, const FSHParam* param);
typedef std::int32_t (*FSHFreeFn)(void** handle);
typedef std::int32_t (*FSHExecFn)(void** handle, const void* in, void* out, const void* lattice, std::uint32_t count,
                                 std::int16_t inStep, std::int16_t outStep);

// ---- RuZE (ruze_filter) ----
struct tagRUZE_IMAGE_INFO {
    std::uint32_t width, lineBytes, height, resolution_x, resolution_y, firstLine, zero;
    std::uint16_t samples, depth;
};
static_assert(sizeof(tagRUZE_IMAGE_INFO) == 32);
struct tagRUZE_GAMMA_INFO {
    std::uint32_t kind;  // 1 for 8-bit, 2 for 16-bit
    std::uint32_t size;  // 256 or 65536
    std::uint32_t channels;
};
inline constexpr std::size_t kRuZEAreaBytes = 16;
inline constexpr std::size_t kRuZEAnalyzeBytes = 48;
inline constexpr int kRuZEOpInitialize = 3;
inline constexpr int kRuZEOpAnalyze = 4;
inline constexpr int kRuZEOpCorrection = 5;
inline constexpr int kRuZEOpTerminate = 6;
typedef std::int32_t (*RuZEInitializeFn)(void* param, std::uint32_t paramSize, const char* deviceName,
                                        std::uint8_t* area, std::uint8_t* analysis, void** handle);
typedef std::int32_t (*RuZEAnalyzeFn)(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                     const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, std::uint8_t* area,
                                     std::uint8_t* analysis, void* handle);
typedef std::int32_t (*RuZECorrectionFn)(const tagRUZE_IMAGE_INFO* image, const void* source, void* destination,
                                        const tagRUZE_IMAGE_INFO* band, const void* gamma,
                                        const tagRUZE_GAMMA_INFO* gammaInfo, std::uint8_t* area, void* handle);
typedef void (*RuZETerminateFn)(std::uint8_t* area, void* handle);

// ---- ZOOM (zoom_filter) ----
inline constexpr int kZoomOpOpen = 3;
inline constexpr int kZoomOpSend = 4;
inline constexpr int kZoomOpRead = 5;
inline constexpr int kZoomOpClose = 7;
typedef std::int32_t (*ZoomOpenFn)(void** handle, std::int32_t dstWidth, std::int32_t dstHeight,
                                  std::int32_t srcWidth, std::int32_t srcHeight, std::int32_t bitsPerPixel);
typedef std::int32_t (*ZoomSendFn)(void* handle, const void* line, std::int32_t* ready);
typedef std::int32_t (*ZoomReadFn)(void* handle, void* line, std::int32_t* ready);
typedef std::int32_t (*ZoomCloseFn)(void** handle);

// ---- ACROP (acrop_filter) ----
inline constexpr int kACROPOpAutoCrop = 3;
// 3: RGB pixels (3 bytes each), bytes per line, width, height and the frame, narrowed in place;
// 0, or -1 without pixels.
typedef std::int32_t (*ACROPAutoCropFn)(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width,
                                       std::int32_t height, std::int32_t* left, std::int32_t* top,
                                       std::int32_t* right, std::int32_t* bottom);

// ---- TONVEL (tonvel_filter), the tone-curve framework's records ----
struct ToneCurveParam {
    std::uint32_t size;
    std::uint32_t outputRange;
    std::uint8_t order;  // 0 rising
    std::uint32_t black[4], mid[4], white[4], gray[4];  // master, red, green, blue
    std::uint8_t brightness[4], contrast[4], balance[4];
    float gamma[4];
};
static_assert(sizeof(ToneCurveParam) == 104);
struct ToneCurveEntry {
    std::uint32_t master, red, green, blue;
};
struct TonePoint {
    std::uint32_t x, y;
};
struct KunekuneData {
    std::int32_t count;
    std::int32_t x[15];
    std::int32_t y[15];
};
static_assert(sizeof(KunekuneData) == 124);
inline constexpr int kTONVELOpMakeToneCurve = 3;
inline constexpr int kTONVELOpCalcToneTableGamma = 4;
typedef void (*TONVELMakeToneCurveFn)(const std::uint8_t* unused, const ToneCurveParam* param,
                                     const ToneCurveEntry* curves, ToneCurveEntry* output, KunekuneData* knee);
// 4: range, point count, points sorted by x, table size, the curve; 0 on success.
typedef std::int32_t (*TONVELCalcToneTableGammaFn)(std::uint32_t range, std::uint8_t count, const TonePoint* points,
                                                  std::uint32_t size, std::uint32_t* output);

}  // extern "C"
