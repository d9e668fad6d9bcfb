// Fennow_09: the device-table framework. Every exported operation opens the table file, reads what
// it needs and closes it again; nothing is kept between calls. Results are counts or the negative
// codes below; every number handed out is in host byte order.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define FENNOW_EXPORT __attribute__((visibility("default")))
#else
#define FENNOW_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A number entry, and the form of every query condition (the flag is not read there).
typedef struct tagTVCommonV {
    int32_t id;
    int32_t value;
    int32_t flag;
} tagTVCommonV;

// A string entry: 256 bytes of text, NUL-terminated when the text is shorter.
typedef struct tagTVCommonS {
    int32_t id;
    char text[256];
    int32_t flag;
} tagTVCommonS;

enum {
    kTVErrHeader = -2001,            // header block unreadable
    kTVErrHeaderValue = -2003,       // header value 0 is positive
    kTVErrConditionId = -2004,       // a condition id outside 0 to 299
    kTVErrMainInfo = -2005,          // main information unreadable, empty or larger than the arrays
    kTVErrOpen = -2006,              // the file cannot be opened
    kTVErrNoDirectoryEntry = -2009,  // the category directory has nothing for the conditions
    kTVErrDirectory = -2021,         // the category directory cannot be read
    kTVErrNumberBlock = -2023,       // a number block (or the first listed block) cannot be read
    kTVErrStringBlock = -2024,       // a string block cannot be read
    kTVErrFormatType = -2025,        // header unreadable or shorter than two values
    kTVErrReserved = -2030           // a final block's reserved word is not 0, or no format type
};

// The most entries the forms without a capacity can write: 200 main entries of each kind; for a
// category 40 listed blocks of at most 2400 bytes of numbers (800 triples of 8-bit values) or
// 52800 bytes of strings (206 texts of 256 bytes).
enum { kTVMainInfoMax = 200, kTVCategoryMaxV = 32000, kTVCategoryMaxS = 8240 };

FENNOW_EXPORT int32_t TVGetTableFormatType(const char* name, const char* folder);

// The arrays must hold kTVMainInfoMax entries each.
FENNOW_EXPORT int32_t TVGetMainInfo(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                                    uint16_t* stringCount, uint16_t* numberCount);

// The entries array must hold kTVCategoryMaxV (numbers) or kTVCategoryMaxS (strings) entries.
FENNOW_EXPORT int32_t TVGetCategoryInfoV(const char* name, const char* folder, int32_t categoryId,
                                         const tagTVCommonV* conditions, tagTVCommonV* entries, int32_t conditionCount);
FENNOW_EXPORT int32_t TVGetCategoryInfoS(const char* name, const char* folder, int32_t categoryId,
                                         const tagTVCommonV* conditions, tagTVCommonS* entries, int32_t conditionCount);

// A newly allocated, unpacked table in host byte order, or null. Free it with TVFreeTable.
FENNOW_EXPORT void* TVGetTable(const char* name, const char* folder, int32_t tableId, const tagTVCommonV* conditions,
                               int32_t conditionCount);
FENNOW_EXPORT void TVFreeTable(void* table);

// Capacity forms: the same queries, writing at most the given number of entries. A query that
// has more fails with its step's code (-2005 main information, -2023 numbers, -2024 strings) and
// writes nothing past the capacity.
FENNOW_EXPORT int32_t TVGetMainInfoN(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                                     uint16_t* stringCount, uint16_t* numberCount, int32_t stringCapacity,
                                     int32_t numberCapacity);
FENNOW_EXPORT int32_t TVGetCategoryInfoVN(const char* name, const char* folder, int32_t categoryId,
                                          const tagTVCommonV* conditions, tagTVCommonV* entries, int32_t conditionCount,
                                          int32_t entryCapacity);
FENNOW_EXPORT int32_t TVGetCategoryInfoSN(const char* name, const char* folder, int32_t categoryId,
                                          const tagTVCommonV* conditions, tagTVCommonS* entries, int32_t conditionCount,
                                          int32_t entryCapacity);

// A table kept open by its caller, for one that asks many questions of the same file (the driver
// while a device opens): the queries on it answer what the forms by name and folder answer, but
// the file is opened once and each of its blocks read and descrambled once. The library keeps
// nothing of it; the image is the caller's until TVCloseTableImage. Null when the file cannot be
// opened; every query on a null image answers -2006.
typedef struct TVTableImage TVTableImage;
FENNOW_EXPORT TVTableImage* TVOpenTableImage(const char* name, const char* folder);
FENNOW_EXPORT void TVCloseTableImage(TVTableImage* image);
FENNOW_EXPORT int32_t TVGetTableFormatTypeOfImage(TVTableImage* image);
FENNOW_EXPORT int32_t TVGetMainInfoOfImage(TVTableImage* image, tagTVCommonS* strings, tagTVCommonV* numbers,
                                           uint16_t* stringCount, uint16_t* numberCount, int32_t stringCapacity,
                                           int32_t numberCapacity);
FENNOW_EXPORT int32_t TVGetCategoryInfoVOfImage(TVTableImage* image, int32_t categoryId, const tagTVCommonV* conditions,
                                                tagTVCommonV* entries, int32_t conditionCount, int32_t entryCapacity);
FENNOW_EXPORT int32_t TVGetCategoryInfoSOfImage(TVTableImage* image, int32_t categoryId, const tagTVCommonV* conditions,
                                                tagTVCommonS* entries, int32_t conditionCount, int32_t entryCapacity);

#ifdef __cplusplus
}  // extern "C"
#endif
