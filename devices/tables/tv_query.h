// The queries of the framework over the blocks of a table file. The exported operations
// (fennow.cpp) open the file and call these over the blocks kept for its bytes; the tools and the
// fuzz target call them over a source of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "devices/tables/fennow.h"
#include "devices/tables/tv_block.h"

namespace fennow {

int32_t queryFormatType(BlockSource& source);
int32_t queryMainInfo(BlockSource& source, tagTVCommonS* strings, size_t stringCapacity, tagTVCommonV* numbers,
                      size_t numberCapacity, uint16_t* stringCount, uint16_t* numberCount);
int32_t queryCategoryV(BlockSource& source, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonV* entries, size_t capacity);
int32_t queryCategoryS(BlockSource& source, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonS* entries, size_t capacity);
// A new unpacked table in host order (runtime-library memory), or null.
void* queryTable(BlockSource& source, int32_t tableId, const tagTVCommonV* conditions, int32_t conditionCount);

}  // namespace fennow
