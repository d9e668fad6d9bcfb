// Tagged table files and table handles.
//
// Layout (directory words are 32-bit little-endian; block payloads are returned untouched):
//   at offset G (the group code): offset L of the group's tag list
//   at L: entry count N, then N entries {group, id, block offset B} of 12 bytes
//   at B: block length S (> 0), then S bytes
// Counts and offsets come from the file, so each is bounded by the file's size before anything
// is allocated for it.
#include "devices/lld/runtime/zrvs.h"

#include <cstring>

namespace {

constexpr int64_t kEntryBytes = 12;

void setResult(int32_t* result, int32_t value) {
    if (result) *result = value;
}

// Reads one directory word at offset; -138 when it does not lie wholly inside the file.
int32_t readWord(FILE* file, int64_t fileSize, int64_t offset, int32_t* value) {
    if (offset < 0 || offset + 4 > fileSize) return kZRVSErrFile;
    uint32_t word = 0;
    if (ZRVSSeekFile(file, offset, 0) != kZRVSNoErr || ZRVSReadFile(file, &word, 4) != 4) return kZRVSErrFile;
    if (ZRVSCheckEndian(kZRVSLittleEndian, kZRVSHostEndian) == 1) ZRVSSwapData(&word, 4, 1);
    std::memcpy(value, &word, 4);
    return kZRVSNoErr;
}

}  // namespace

extern "C" {

void* ZRVSLoadTagListOfTable(FILE* file, int32_t group, int32_t* result) {
    if (!file || group < 0) {
        setResult(result, kZRVSErrParam);
        return nullptr;
    }
    const int64_t fileSize = ZRVSGetSizeOfFile(file);
    int32_t listOffset = 0;
    int32_t count = 0;
    if (fileSize < 0 || readWord(file, fileSize, group, &listOffset) != kZRVSNoErr ||
        readWord(file, fileSize, listOffset, &count) != kZRVSNoErr) {
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    if (count == 0) {
        setResult(result, kZRVSErrMemory);
        return nullptr;
    }
    const int64_t bytes = int64_t{count} * kEntryBytes;
    if (count < 0 || bytes > fileSize - (int64_t{listOffset} + 4) || bytes > INT32_MAX) {
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    auto* list = static_cast<int32_t*>(ZRVSNewPTRX(static_cast<size_t>(bytes)));
    if (!list) {
        setResult(result, kZRVSErrMemory);
        return nullptr;
    }
    if (ZRVSReadFile(file, list, static_cast<int32_t>(bytes)) != bytes) {
        ZRVSDisposePTR(list);
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    if (ZRVSCheckEndian(kZRVSLittleEndian, kZRVSHostEndian) == 1) ZRVSSwapData(list, 4, count * 3);
    setResult(result, count);
    return list;
}

void* ZRVSLoadTablePTRByIndex(FILE* file, int32_t offset, int32_t* result) {
    if (!file || offset < 0) {
        setResult(result, kZRVSErrParam);
        return nullptr;
    }
    const int64_t fileSize = ZRVSGetSizeOfFile(file);
    int32_t size = 0;
    if (fileSize < 0 || readWord(file, fileSize, offset, &size) != kZRVSNoErr) {
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    if (size <= 0) {
        setResult(result, kZRVSErrEmptyBlock);
        return nullptr;
    }
    if (int64_t{size} > fileSize - int64_t{offset} - 4) {
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    void* block = ZRVSNewPTR(size);
    if (!block) {
        setResult(result, kZRVSErrMemory);
        return nullptr;
    }
    if (ZRVSReadFile(file, block, size) != size) {
        ZRVSDisposePTR(block);
        setResult(result, kZRVSErrFile);
        return nullptr;
    }
    setResult(result, size);
    return block;
}

void* ZRVSLoadTablePTR(FILE* file, int32_t group, int32_t id, int32_t* result) {
    int32_t count = 0;
    auto* list = static_cast<int32_t*>(ZRVSLoadTagListOfTable(file, group, &count));
    if (!list) {
        setResult(result, count);
        return nullptr;
    }
    int32_t blockOffset = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i * 3] == group && list[i * 3 + 1] == id) {
            blockOffset = list[i * 3 + 2];
            break;
        }
    }
    ZRVSFreeTagList(list);
    if (blockOffset < 0) {
        setResult(result, kZRVSNotFound);
        return nullptr;
    }
    return ZRVSLoadTablePTRByIndex(file, blockOffset, result);
}

ZRVSHNDL ZRVSLoadTableHNDL(FILE* file, int32_t group, int32_t id, int32_t* result) {
    // A handle is a block that never moves, so the loaded block serves as the handle.
    return ZRVSLoadTablePTR(file, group, id, result);
}

ZRVSTable ZRVSLoadTable(FILE* file, int32_t group, int32_t id) {
    int32_t size = 0;
    ZRVSHNDL data = ZRVSLoadTableHNDL(file, group, id, &size);
    if (!data) return nullptr;
    auto* table = static_cast<ZRVSTable>(ZRVSNewPTRX(sizeof(ZRVSTableRec)));
    if (!table) {
        ZRVSDisposeHNDL(&data);
        return nullptr;
    }
    table->size = size;
    table->data = data;
    table->lockedPtr = nullptr;
    table->state = kZRVSTableUnlocked;
    return table;
}

void* ZRVSLockTable(ZRVSTable table) {
    if (!table) return nullptr;
    if (table->state == kZRVSTableUnlocked) {
        table->lockedPtr = ZRVSLockHNDL(table->data);
        table->state = kZRVSTableLocked;
        return table->lockedPtr;
    }
    return table->state == kZRVSTableLocked ? table->lockedPtr : nullptr;
}

int32_t ZRVSUnlockTable(ZRVSTable table) {
    if (!table || table->state != kZRVSTableLocked) return kZRVSErrParam;
    ZRVSUnlockHNDL(table->data);
    table->lockedPtr = nullptr;
    table->state = kZRVSTableUnlocked;
    return kZRVSNoErr;
}

int32_t ZRVSFreeTable(ZRVSTable table) {
    if (!table || table->state != kZRVSTableUnlocked) return kZRVSErrParam;
    table->state = 0;
    ZRVSDisposeHNDL(&table->data);
    ZRVSDisposePTR(table);
    return kZRVSNoErr;
}

int32_t ZRVSGetSizeOfTable(ZRVSTable table) {
    if (!table || (table->state != kZRVSTableUnlocked && table->state != kZRVSTableLocked)) return kZRVSErrParam;
    return table->size;
}

void ZRVSFreeTablePTR(void* block) { ZRVSDisposePTR(block); }

void ZRVSFreeTagList(void* list) { ZRVSDisposePTR(list); }

void ZRVSFreeTableHNDL(ZRVSHNDL* handle) { ZRVSDisposeHNDL(handle); }

}  // extern "C"
