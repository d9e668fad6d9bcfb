// The queries of the framework over an open table file. The exported operations (fennow.cpp) open
// the file and call these; the fuzz target calls them on a file in memory. The forms on a block
// source answer the same from a table image that the caller keeps (tv_block.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "devices/tables/fennow.h"
#include "devices/tables/tv_block.h"

namespace fennow {

int32_t queryFormatType(FILE* file);
int32_t queryMainInfo(FILE* file, tagTVCommonS* strings, size_t stringCapacity, tagTVCommonV* numbers,
                      size_t numberCapacity, uint16_t* stringCount, uint16_t* numberCount);
int32_t queryCategoryV(FILE* file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonV* entries, size_t capacity);
int32_t queryCategoryS(FILE* file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonS* entries, size_t capacity);
int32_t queryFormatType(BlockSource& source);
int32_t queryMainInfo(BlockSource& source, tagTVCommonS* strings, size_t stringCapacity, tagTVCommonV* numbers,
                      size_t numberCapacity, uint16_t* stringCount, uint16_t* numberCount);
int32_t queryCategoryV(BlockSource& source, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonV* entries, size_t capacity);
int32_t queryCategoryS(BlockSource& source, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonS* entries, size_t capacity);
// A new unpacked table in host order (runtime-library memory), or null.
void* queryTable(FILE* file, int32_t tableId, const tagTVCommonV* conditions, int32_t conditionCount);

}  // namespace fennow
