// The driver's side of the device tables: the table reader (FENNOWINFO) that lives while a device
// is being opened, the vocabulary of resolution ids, the readers of the table generations 2, 4
// and 6, the button count and the translation of the framework's codes into the driver status.
//
// Open-time order (openDeviceTables): getFennowTblName, getFennowTblDir, TV_Initialize,
// TV_GetData, TV_GetData_Fmt2 (format above 1), TV_GetData_Fmt4 (4 and above), TV_GetData_Fmt6
// and getButtonNumber (above 5), deallocFennowParam, TV_Terminate. Only the opening thread uses
// the reader, so nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/lld/driver/lld_context.h"
#include "devices/tables/fennow.h"

inline constexpr std::size_t kFennowStringEntries = 14;
inline constexpr std::size_t kFennowValueEntries = 396;
inline constexpr std::size_t kFennowNameSize = 512;
inline constexpr std::size_t kFennowFolderSize = 1024;
inline constexpr std::uint32_t kDefaultBaseResolution = 9600;

struct KeptQueries;

struct FENNOWINFO {
    std::int32_t formatType;
    char tableFileName[kFennowNameSize];
    char tableFolder[kFennowFolderSize];
    tagTVCommonS categoryStrings[kFennowStringEntries];  // result buffer of string-category queries
    tagTVCommonV categoryValues[kFennowValueEntries];    // result buffer of number-category queries
    tagTVCommonS mainStrings[kFennowStringEntries];
    tagTVCommonV mainValues[kFennowValueEntries];
    std::int32_t resolutionCount;  // pairs held in resolutionList
    RESOLUTION* resolutionList;
    std::int16_t errorClass;
    std::int16_t errorDetail;
    std::int16_t mainStringCount;
    std::int16_t mainValueCount;
    std::uint32_t baseResolution;
    KeptQueries* kept;    // the answers of the queries asked so far (queryNumbers, queryStrings)
    TVTableImage* image;  // the table file, opened once for the reader's life (TV_Initialize)
};

// ---- vocabulary -------------------------------------------------------------------------------

inline constexpr std::uint8_t kResolutionIdCount = 37;

// The pair of a resolution id; false (out untouched) for an id outside the table.
bool getResFromID(std::uint32_t id, RESOLUTION* out);
// The id of a pair, 0 for a pair outside the table.
std::uint8_t getIDFromRes(std::uint16_t x, std::uint16_t y);
// The order in which TV_GetData lists the resolution ids.
extern const std::uint8_t kResolutionListOrder[kResolutionIdCount];

// A framework code as the driver's 2-byte status (class × 256 + detail).
std::uint16_t convErrToLLD(std::int32_t code);

// ---- query helpers ----------------------------------------------------------------------------

void setTVCommonValue(tagTVCommonV* entry, std::int32_t id, std::int32_t value);
// A zeroed array of n conditions (std::calloc), or null; deallocTVCommonValue frees and clears.
tagTVCommonV* allocTVCommonValue(std::size_t n);
void deallocTVCommonValue(tagTVCommonV** conditions);

// The reader's error: the class and detail it last recorded.
void setReaderError(FENNOWINFO* reader, std::int16_t errorClass, std::int16_t detail);
void setReaderErrorFromCode(FENNOWINFO* reader, std::int32_t code);

// A number category into the reader's category values: the entry count, or the framework's
// negative code, which is also recorded as the reader error. A question the reader has had an
// answer to is answered again from the reader: the table does not change while a device opens,
// and the description asks some twice.
std::int32_t queryNumbers(FENNOWINFO* reader, std::int32_t category, const tagTVCommonV* conditions,
                          std::int32_t conditionCount);
std::int32_t queryStrings(FENNOWINFO* reader, std::int32_t category, const tagTVCommonV* conditions,
                          std::int32_t conditionCount);

// Main information. getMainInfoS copies at most max characters of the first entry with the id,
// always terminated (an entry may fill all its 256 bytes); getMainInfoV takes the first entry's
// value. Both record 151/82 in the reader and answer false when there is none.
bool getMainInfoS(FENNOWINFO* reader, std::int32_t id, char* out, std::size_t max);
bool getMainInfoV(FENNOWINFO* reader, std::int32_t id, std::int32_t* out);
// Whether an entry with that id and that value exists.
bool supporttMainInfoV(const FENNOWINFO* reader, std::int32_t id, std::int32_t value);
// The value of the first entry with the id and flag 1; out untouched and false when there is none.
bool getValFromSet1(const tagTVCommonV* entries, std::int32_t count, std::int32_t id, std::int32_t* out);

// The record count of number category 6 for {2 = source, 94 = setting}: the first id-27 entry
// with flag 1, 0 when there is none, kept within what a category can list. A failed query sets
// *failed and the reader error.
std::int32_t GetResCnt(FENNOWINFO* reader, std::int32_t source, std::int32_t setting, bool* failed);

// ---- the open-time operations -----------------------------------------------------------------

// New 512- and 1024-byte buffers (std::malloc) with the name and the folder of the context's table
// path, split at its last "/"; null with status 152/0 when memory runs out.
char* getFennowTblName(LLDContext* context);
char* getFennowTblDir(LLDContext* context);

std::uint8_t TV_Initialize(LLDContext* context, const char* name, const char* folder);
std::uint8_t TV_GetData(LLDContext* context);
std::uint8_t TV_GetData_Fmt2(LLDContext* context);
std::uint8_t TV_GetData_Fmt4(LLDContext* context);
std::uint8_t TV_GetData_Fmt6(LLDContext* context);
// Device line kind 1: string category 22 for buttons 1 to 10; 0: category 23 for buttons 1 and 2.
// 1 with the count, or 0 (no error recorded) for another kind or a failed query.
std::uint8_t getButtonNumber(FENNOWINFO* reader, std::uint8_t lineKind, std::uint8_t* count);
std::uint8_t TV_Terminate();
// Frees the reader with its list and clears the pointer.
void deallocFennowParam(LLDOwned<FENNOWINFO>& reader);

// The whole open-time sequence on the context's table path: 1, or 0 with the status recorded. The
// reader is freed on every path.
std::uint8_t openDeviceTables(LLDContext* context);
