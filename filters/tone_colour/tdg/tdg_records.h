// The adaptive tone filter's shared records: the image description, the work record, the
// parameter name table with its process-wide variables, the parameter store and the memory
// helpers. One processing run at a time per process (the filter's run mutex): the variables and
// the store are process-wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/tone_colour/tdg/tdg_params_list.h"

extern "C" {

typedef struct _TDGPOINT {
    std::int32_t x;
    std::int32_t y;
} _TDGPOINT;

typedef struct _TDGIMAGEINFO {
    std::uint32_t size;  // 72
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerLine;
    std::int32_t resolution;  // what every stage reads
    std::int32_t vResolution;
    std::uint16_t samplesPerPixel;  // 1 or 3 (R, G, B)
    std::uint16_t bitsPerSample;    // 8
    _TDGPOINT corners[4];           // top-left, top-right, bottom-left, bottom-right
    std::uint16_t format;           // 1
    double monitorGamma;
} _TDGIMAGEINFO;

inline constexpr std::uint32_t kTDGWorkMagic = 0x54444700;

typedef struct _TDGWORK {
    std::uint32_t magic;
    std::uint8_t* charaTable;  // 256 bytes, owned
    std::uint8_t* photoTable;  // 256 bytes, owned
} _TDGWORK;

// One record of the store, as loaded: value and denominator read as signed.
typedef struct _TDGPARAMREC {
    std::uint16_t tag;
    std::uint16_t type;
    std::int32_t value;
    std::int32_t denominator;
} _TDGPARAMREC;

typedef struct _TDGPARAMDEF {
    char name[64];
    std::uint32_t id;
    std::uint32_t fileType;  // 2 integer, 4 rational
    std::uint32_t storage;   // 1, 2: 8-bit; 3, 4: 16-bit; 5: 32-bit; 6: double
    void* target;
} _TDGPARAMDEF;

}  // extern "C"

static_assert(sizeof(_TDGIMAGEINFO) == 72);
static_assert(offsetof(_TDGIMAGEINFO, samplesPerPixel) == 24);
static_assert(offsetof(_TDGIMAGEINFO, corners) == 28);
static_assert(offsetof(_TDGIMAGEINFO, format) == 60);
static_assert(offsetof(_TDGIMAGEINFO, monitorGamma) == 64);
static_assert(sizeof(_TDGPARAMREC) == 12);

// The parameter variables, each under its own g_ name, in one process-wide record.
struct TDGParameterVariables {
    std::uint8_t g_TDG_Dummy;
#define TDG_MEMBER(name, id, file, storage, type) type g_##name;
    TDG_VALUE_PARAMETERS(TDG_MEMBER)
#undef TDG_MEMBER
};

namespace tdg {

inline constexpr int kParamsPerSet = 94;
inline constexpr int kSets = 8;
inline constexpr int kStoreRecords = kParamsPerSet * kSets;  // 752
inline constexpr int kNameTableEntries = 96;
inline constexpr int kGraySetsBase = 4 * kParamsPerSet;  // record 376

// The variables every stage reads (written only by TDGParamSet).
extern TDGParameterVariables g;

// The name table, 96 entries.
extern const _TDGPARAMDEF kParamTable[kNameTableEntries];

// The store made by TDGParamLoad (nullptr when none) and its record count.
extern _TDGPARAMREC* g_TDG_ParamData;
extern int g_TDG_ParamCount;

// The entry of `id` (low 12 bits), or nullptr.
const _TDGPARAMDEF* findParameter(std::uint32_t id);
// The entry named `name`, or nullptr.
const _TDGPARAMDEF* findParameterNamed(const char* name);

// Why a set was refused: the first rule it breaks, for tools and tests; nullptr when it holds.
const char* invalidSetReason();

}  // namespace tdg

// Loads the block at `bytes` into the store: 0, -1 malformed, -2 no memory. The block's own size
// field bounds it; TDGParamLoadSized also checks it against the bytes handed over.
std::int32_t TDGParamLoad(const void* bytes);
std::int32_t TDGParamLoadSized(const void* bytes, std::size_t length);
// Frees the store.
void TDGParamFree();
// Picks the set of the description's colour model and resolution into the variables: 0, or -1
// (bad description, a set the store does not hold, or values outside what the stages can take;
// the variables are then left as they were).
std::int32_t TDGParamSet(_TDGWORK* work, const _TDGIMAGEINFO* info);

// Memory helpers.
std::int32_t TDGZeroMemory(void* block, std::size_t count);
std::int32_t TDGCopyMemory(const void* source, void* destination, std::size_t count);
std::int32_t TDGMallocZeroArray(void** slots, std::size_t size, std::size_t count);
void TDGFreeMemAndZeroSet(void** variable);
void TDGFreeMemAndZeroSet_2d(void*** array, std::size_t count);
