// The scanner description records the driver context holds: the ability record, the device
// information, the per-resolution records and the option records read from the device tables.
//
// They are plain C records: the ability record is serialised for the middle-level driver, and the
// pointer fields are blocks from std::malloc, released with std::free by freeMemoryLLDC.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A resolution pair in dpi.
typedef struct RESOLUTION {
    std::uint16_t x;
    std::uint16_t y;
} RESOLUTION;

// One input source of the ability record (24 bytes).
typedef struct SOURCE_AREA {
    std::int32_t xOffset;  // pixels at the base resolution
    std::int32_t yOffset;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t mainResolutionIndex;
    std::uint8_t highestResolutionIndex;
    std::uint8_t lowestResolutionIndex;
    std::uint8_t feedFlag;
    std::uint8_t id37Bits;  // byte 20; bit 3 asks for the channel tables
    std::uint8_t id45Code;
    std::uint8_t id43Bits;
    std::uint8_t reserved;
} SOURCE_AREA;

typedef struct FRAME_RECT {
    std::int32_t xOffset;
    std::int32_t yOffset;
    std::int32_t width;
    std::int32_t height;
} FRAME_RECT;

// One film frame layout: its rectangles format after format.
typedef struct FILM_FRAME_INFO {
    FRAME_RECT* frames;
    std::uint8_t count;  // total frames
    std::uint8_t formatCount;
    std::uint16_t formatFlags;  // bit k: format k has the id-74 value 2
} FILM_FRAME_INFO;

inline constexpr std::size_t kAbilityOptionWords = 9;

// What the opened scanner can do.
typedef struct SCANNERABILITYXP {
    char modelName[12];
    char name[20];
    char abilityVersion[8];
    char sensorName[12];
    std::uint8_t connectionKind;  // 1 USB 1.1, 2 USB 2.0, 8 network, 16 wireless network
    std::uint8_t sensorKind;      // 0 CCD, 1 contact sensor, 2 and 3 CCD variants
    std::uint8_t colourBits;
    std::uint8_t unitBits;       // 0 platen, 1 one-sided feeder, 2 two-sided feeder, 3 film, 4 film 2
    std::uint32_t* optionBlock;  // kAbilityOptionWords words
    std::uint16_t value10;
    std::uint16_t value11;
    std::uint16_t resolutionCount;
    RESOLUTION* resolutionList;
    std::uint16_t filmResolution;
    std::uint16_t maximumResolution;
    std::uint16_t baseResolution;
    SOURCE_AREA* platenArea;          // 17
    SOURCE_AREA* extendedPlatenArea;  // 38
    SOURCE_AREA* filmArea2;           // 18
    SOURCE_AREA* filmArea1;           // 19
    SOURCE_AREA* oneSidedFeederArea;  // 20
    SOURCE_AREA* twoSidedFeederArea;  // 21
    SOURCE_AREA* area39;              // 39
    FILM_FRAME_INFO frameList[4];     // 22 + 4k to 25 + 4k
} SCANNERABILITYXP;

// A parameter file held in memory: its 1024-byte path buffer and the whole contents.
typedef struct ParamInfo_struct {
    char* path;
    void* contents;
} ParamInfo_struct;

// The device information.
typedef struct DeviceInfo_struct {
    std::uint32_t deviceId;
    std::int16_t value102;
    std::int16_t value103;
    std::uint32_t value23;
    std::uint32_t value24;
    std::uint32_t value98;
    std::uint32_t value25;
    std::uint32_t value26;
    std::int16_t value31to34[4];
    std::int16_t value93;
    std::int16_t value82;
    std::int16_t networkValue;
    std::int16_t value83;
    std::int16_t value97;
    std::int16_t value30;
    std::int16_t value28;
    std::uint8_t deviceLineKind;
    std::uint8_t sourceFlags[3];  // platen, feeder, film; must follow the line kind
    std::uint8_t conversionModeBits[3];
    std::uint8_t linearityModeBits[3];
    ParamInfo_struct* colourConversionFile;
    char* colourConversionPath;
    ParamInfo_struct* linearityTable;
    char* linearityPath;
    std::uint8_t option15;
} DeviceInfo_struct;

// A node of a sub-resolution list.
typedef struct SubResolution {
    std::uint8_t kind;
    std::uint16_t horizontal;
    std::uint16_t vertical;
    SubResolution* next;
} SubResolution;

// One resolution of one source kind.
typedef struct ResolutionInfo_struct {
    std::uint8_t sourceKind;  // 0 platen, 1 feeder, 2 film setting 2, 5 film setting 1
    std::uint16_t xResolution;
    std::uint16_t yResolution;
    std::uint8_t xDoubled;
    std::uint32_t colourLineGap;
    std::uint32_t twoLineStaggerGap;
    std::uint32_t fourLineStaggerGaps[4];
    std::uint8_t blockCode;
    std::uint32_t kernelRows;
    std::uint32_t kernelColumns;
    std::int32_t* kernel;  // rows × columns, row after row, or null
    SubResolution* subResolutions;
} ResolutionInfo_struct;

typedef struct TableOptions_struct {
    std::uint8_t commandOption;
    std::uint8_t blockOption;
    std::uint8_t option121;
    std::uint8_t buttonCount;
    std::uint8_t* buttonValues;  // 11 bytes
    std::uint8_t option118;
    std::uint8_t option119;
    std::uint8_t option120;
    std::uint8_t option122;
} TableOptions_struct;

inline constexpr std::size_t kTableButtonValues = 11;

typedef struct TableExtra_struct {
    std::uint32_t apiVersion;  // main value 147
    std::uint32_t length132;
    std::uint32_t length133;
    std::uint32_t length134;
    std::uint32_t length135;
} TableExtra_struct;

typedef struct ModelNames_struct {
    char modelName[30];
    char secondName[30];
    std::uint8_t flag160;
    std::uint8_t value163;
} ModelNames_struct;

typedef struct BaseAreas_struct {
    std::uint32_t baseResolution;
    std::uint8_t flag;
    std::int32_t platen[4];
    std::int32_t oneSidedFeeder[4];
    std::int32_t twoSidedFeeder[4];
} BaseAreas_struct;

// The line filter's kernel: width, height and 9 × 9 weights.
typedef struct FilterParam {
    std::uint8_t width;
    std::uint8_t height;
    std::int8_t weight[9][9];
} FilterParam;

}  // extern "C"

static_assert(sizeof(SOURCE_AREA) == 24);
static_assert(offsetof(SCANNERABILITYXP, connectionKind) == 52 && offsetof(SCANNERABILITYXP, sensorKind) == 53);
static_assert(offsetof(DeviceInfo_struct, sourceFlags) == offsetof(DeviceInfo_struct, deviceLineKind) + 1);
