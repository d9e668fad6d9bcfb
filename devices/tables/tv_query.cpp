#include "devices/tables/tv_query.h"

#include <algorithm>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_block.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_packed.h"

namespace fennow {
namespace {

struct HeaderValues {
    int32_t values[kHeaderValuesMax];
    size_t count = 0;
    uint16_t reserved = 0;
};

bool readHeaderValues(BlockSource& file, HeaderValues& h) {
    Block block;
    if (!readBlock(file, kTagHeader, nullptr, block)) return false;
    h.reserved = block.reserved();
    return extractValues(block, Conditions::none(), h.values, kHeaderValuesMax, false, h.count);
}

// The header check that every operation but the format-type query starts with, including the
// format type itself.
int32_t checkHeader(BlockSource& file) {
    HeaderValues h;
    if (!readHeaderValues(file, h) || h.count < 1) return kTVErrHeader;
    if (h.values[0] > 0) return kTVErrHeaderValue;
    if (h.reserved != 0 || h.count < 2 || h.values[1] < 0) return kTVErrReserved;
    return 0;
}

bool buildConditions(int32_t firstValue, const tagTVCommonV* list, int32_t count, Conditions& c) {
    c.value[1] = firstValue;
    if (count > 0 && !list) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].id < 0 || static_cast<size_t>(list[i].id) >= kConditionCount) return false;
        c.value[static_cast<size_t>(list[i].id)] = list[i].value;
    }
    return true;
}

bool extract(const Block& b, const Conditions& c, tagTVCommonV* out, size_t capacity, size_t& n) {
    return extractNumbers(b, c, kNumberBlockBytes, out, capacity, n);
}
bool extract(const Block& b, const Conditions& c, tagTVCommonS* out, size_t capacity, size_t& n) {
    return extractStrings(b, c, kStringBlockBytes, out, capacity, n);
}

template <class Entry>
int32_t queryCategory(BlockSource& file, uint32_t directoryTag, int32_t categoryId, const tagTVCommonV* list,
                      int32_t listCount, Entry* out, size_t capacity) {
    constexpr bool kStrings = sizeof(Entry) == sizeof(tagTVCommonS);
    const int32_t blockError = kStrings ? kTVErrStringBlock : kTVErrNumberBlock;
    if (const int32_t header = checkHeader(file); header != 0) return header;
    Conditions c;
    if (!buildConditions(categoryId, list, listCount, c)) return kTVErrConditionId;

    Block directory;
    if (!readBlock(file, directoryTag, &c, directory)) return kTVErrDirectory;
    if (directory.reserved() != 0) return kTVErrReserved;
    int32_t tags[kMaxDirectoryTags];
    size_t tagCount = 0;
    if (!extractValues(directory, c, tags, kMaxDirectoryTags, true, tagCount)) return kTVErrDirectory;
    tagCount = static_cast<size_t>(std::find(tags, tags + tagCount, 0) - tags);
    if (tagCount == 0) return kTVErrNoDirectoryEntry;

    Block first;
    if (!readBlock(file, static_cast<uint32_t>(tags[0]), &c, first)) return kTVErrNumberBlock;
    if (first.reserved() != 0) return kTVErrReserved;
    // A number query never takes string blocks, nor the other way round: their entries would not
    // fit the caller's array.
    const bool fits = kStrings ? isStringType(first.elementType()) : isNumberType(first.elementType());
    if (!fits) return 0;

    size_t total = 0;
    for (size_t t = 0; t < tagCount; ++t) {
        Block block;
        if (!readBlock(file, static_cast<uint32_t>(tags[t]), &c, block) || block.reserved() != 0) return blockError;
        size_t n = 0;
        if (!extract(block, c, out ? out + total : nullptr, out ? capacity - total : 0, n)) return blockError;
        total += n;
    }
    return static_cast<int32_t>(total);
}

}  // namespace

int32_t queryFormatType(FILE* file) {
    FileBlocks source(file);
    return queryFormatType(source);
}

int32_t queryFormatType(BlockSource& file) {
    HeaderValues h;
    if (!readHeaderValues(file, h)) return kTVErrFormatType;
    if (h.reserved != 0) return kTVErrReserved;
    if (h.count < 2) return kTVErrFormatType;
    return h.values[1];
}

int32_t queryMainInfo(FILE* file, tagTVCommonS* strings, size_t stringCapacity, tagTVCommonV* numbers,
                      size_t numberCapacity, uint16_t* stringCount, uint16_t* numberCount) {
    FileBlocks source(file);
    return queryMainInfo(source, strings, stringCapacity, numbers, numberCapacity, stringCount, numberCount);
}

int32_t queryMainInfo(BlockSource& file, tagTVCommonS* strings, size_t stringCapacity, tagTVCommonV* numbers,
                      size_t numberCapacity, uint16_t* stringCount, uint16_t* numberCount) {
    if (stringCount) *stringCount = 0;
    if (numberCount) *numberCount = 0;
    if (const int32_t header = checkHeader(file); header != 0) return header;
    if (!strings) stringCapacity = 0;
    if (!numbers) numberCapacity = 0;

    Block block;
    size_t nStrings = 0;
    if (!readBlock(file, kTagMainStrings, nullptr, block) || block.reserved() != 0 ||
        !isStringType(block.elementType()) ||
        !extractStrings(block, Conditions::none(), kStringBlockBytes, strings, stringCapacity, nStrings) ||
        nStrings == 0)
        return kTVErrMainInfo;
    size_t nNumbers = 0;
    if (!readBlock(file, kTagMainNumbers, nullptr, block) || block.reserved() != 0 ||
        !extractNumbers(block, Conditions::none(), kNumberBlockBytes, numbers,
                        std::min<size_t>(numberCapacity, kTVMainInfoMax), nNumbers) ||
        nNumbers == 0)
        return kTVErrMainInfo;
    if (stringCount) *stringCount = static_cast<uint16_t>(nStrings);
    if (numberCount) *numberCount = static_cast<uint16_t>(nNumbers);
    return 0;
}

int32_t queryCategoryV(FILE* file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonV* entries, size_t capacity) {
    FileBlocks source(file);
    return queryCategoryV(source, categoryId, conditions, conditionCount, entries, capacity);
}

int32_t queryCategoryV(BlockSource& file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonV* entries, size_t capacity) {
    return queryCategory(file, kTagNumberDirectory, categoryId, conditions, conditionCount, entries, capacity);
}

int32_t queryCategoryS(FILE* file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonS* entries, size_t capacity) {
    FileBlocks source(file);
    return queryCategoryS(source, categoryId, conditions, conditionCount, entries, capacity);
}

int32_t queryCategoryS(BlockSource& file, int32_t categoryId, const tagTVCommonV* conditions, int32_t conditionCount,
                       tagTVCommonS* entries, size_t capacity) {
    return queryCategory(file, kTagStringDirectory, categoryId, conditions, conditionCount, entries, capacity);
}

void* queryTable(FILE* file, int32_t tableId, const tagTVCommonV* conditions, int32_t conditionCount) {
    FileBlocks blocks(file);
    if (checkHeader(blocks) != 0) return nullptr;
    Conditions c;
    if (!buildConditions(tableId, conditions, conditionCount, c)) return nullptr;
    Block index;
    if (!readBlock(blocks, kTagTableIndex, &c, index) || index.reserved() != 0) return nullptr;
    // Read as any number block (200 entries at most); exactly two are wanted.
    constexpr size_t kIndexEntriesMax = kNumberBlockBytes / sizeof(tagTVCommonV);
    tagTVCommonV e[kIndexEntriesMax];
    size_t n = 0;
    if (!extractNumbers(index, c, kNumberBlockBytes, e, kIndexEntriesMax, n) || n != 2) return nullptr;
    const tagTVCommonV* group = e[0].id == kIndexGroupId ? &e[0] : e[1].id == kIndexGroupId ? &e[1] : nullptr;
    const tagTVCommonV* id = e[0].id == kIndexTableId ? &e[0] : e[1].id == kIndexTableId ? &e[1] : nullptr;
    if (!group || !id || group == id || group->value == 0) return nullptr;

    int32_t size = 0;
    auto* packed = static_cast<uint8_t*>(ZRVSLoadTablePTR(file, group->value, id->value, &size));
    if (!packed) return nullptr;
    uint8_t* table = unpackTable(packed, static_cast<size_t>(size));
    if (table != packed) ZRVSFreeTablePTR(packed);
    if (!table) return nullptr;
    PackedHeader h;
    readPackedHeader(table, SIZE_MAX, h);
    if (!convertToHostOrder(table, h.length)) {
        ZRVSDisposePTRX(table);
        return nullptr;
    }
    return table;
}

}  // namespace fennow
