// ZRVS: the driver's portable runtime layer. The XML parser and the device-table framework are
// written against it; the low-level driver exports the whole set by name.
//
// Results are signed 32-bit codes unless a pointer is returned (null on any failure). A function
// ending in X takes unsigned pointer-wide sizes; its twin takes a signed count and does nothing
// for a count of 0 or less. Memory is zeroed on allocation; any pointer may be disposed as null.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

static const int32_t kZRVSNoErr = 0;
static const int32_t kZRVSNotFound = -1;  // table entry missing or its offset negative
static const int32_t kZRVSErrMemory = -108;
static const int32_t kZRVSErrParam = -128;  // bad argument, or a failed system call on a thread object
static const int32_t kZRVSErrFile = -138;
static const int32_t kZRVSErrEmptyBlock = -148;

// Byte-order codes.
static const int32_t kZRVSHostEndian = 0;
static const int32_t kZRVSBigEndian = 1;
static const int32_t kZRVSLittleEndian = 2;

// States of a table handle; any other value makes the handle invalid.
#define kZRVSTableUnlocked 0x882DBCCAu
#define kZRVSTableLocked 0x7E29BB8Cu

typedef void* ZRVSHNDL;  // handles never move: the handle is the block address

typedef struct ZRVSTableRec {
    int32_t size;     // bytes of table data
    ZRVSHNDL data;    // copy of the table block
    void* lockedPtr;  // data address while locked
    uint32_t state;
} ZRVSTableRec;
typedef ZRVSTableRec* ZRVSTable;

typedef struct ZRVSThreadRec* ZRVSThread;
typedef struct ZRVSMutexRec* ZRVSMutex;
typedef struct ZRVSCondRec* ZRVSCond;
typedef void* (*ZRVSThreadEntry)(void* arg);

// Search and compare.
void* ZRVSForwardSearchByte(const void* data, int32_t length, uint8_t byte);
void* ZRVSReverseSearchByte(const void* data, int32_t length, uint8_t byte);
void* ZRVSForwardSearchData(const void* data, int32_t length, const void* pattern, int32_t patternLength);
void* ZRVSReverseSearchData(const void* data, int32_t length, const void* pattern, int32_t patternLength);
int32_t ZRVSCompData(const void* a, const void* b, int32_t count);  // 1 equal, 0 not, -128
int32_t ZRVSCompDataX(const void* a, const void* b, size_t count);
int32_t ZRVSCompString(const char* a, const char* b);  // 0, -1, 1 (unsigned bytes), -128
int32_t ZRVSGetLenOfString(const char* s);

// Copy. The string forms trust the destination to be large enough; code of this system calls
// the bounded forms in namespace zrvs below.
int32_t ZRVSCopyString(const char* src, char* dst);            // characters copied
int32_t ZRVSCatString(const char* src, char* dst);             // new length of dst
void ZRVSCopyData(const void* src, void* dst, int32_t count);  // overlap-safe
void ZRVSCopyDataX(const void* src, void* dst, size_t count);
void ZRVSSetData(void* buf, int32_t value, int32_t count);
void ZRVSSetDataX(void* buf, int32_t value, size_t count);

// Byte order.
int32_t ZRVSCheckEndian(int32_t a, int32_t b);  // 1 swap needed, 0 same, -128 bad code
void ZRVSSwapData(void* data, int32_t width, int32_t count);

// Files. A folder and a name form folder "/" name (no doubled "/"); no folder means the name alone.
FILE* ZRVSOpenFile(const char* folder, const char* name, int32_t mode);  // 0 rb, 1 r+b, 2 w+b, 3 append
// Appends the eight generated characters to prefix, which must have room for 32 characters.
FILE* ZRVSOpenTempFile(const char* folder, char* prefix, int32_t mode);
int32_t ZRVSDeleteFile(const char* folder, const char* name);  // 0 also when missing
int32_t ZRVSSeekFile(FILE* file, int64_t offset, int32_t origin);
int64_t ZRVSGetPosOfFile(FILE* file);
int64_t ZRVSGetSizeOfFile(FILE* file);
int32_t ZRVSReadFile(FILE* file, void* buf, int32_t length);
int32_t ZRVSWriteFile(FILE* file, const void* data, int32_t length);
int32_t ZRVSCloseFile(FILE* file);
int32_t ZRVSWriteFileAsString(FILE* file, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int32_t ZRVSGetPathDescSize(const char* path);

// Tagged table files: little-endian directory words; see zrvs_table.cpp for the layout.
void* ZRVSLoadTagListOfTable(FILE* file, int32_t group, int32_t* result);    // result = entry count
void* ZRVSLoadTablePTRByIndex(FILE* file, int32_t offset, int32_t* result);  // result = block size
void* ZRVSLoadTablePTR(FILE* file, int32_t group, int32_t id, int32_t* result);
ZRVSHNDL ZRVSLoadTableHNDL(FILE* file, int32_t group, int32_t id, int32_t* result);
ZRVSTable ZRVSLoadTable(FILE* file, int32_t group, int32_t id);
void* ZRVSLockTable(ZRVSTable table);
int32_t ZRVSUnlockTable(ZRVSTable table);
int32_t ZRVSFreeTable(ZRVSTable table);  // only an unlocked table is freed
int32_t ZRVSGetSizeOfTable(ZRVSTable table);
void ZRVSFreeTablePTR(void* block);
void ZRVSFreeTagList(void* list);
void ZRVSFreeTableHNDL(ZRVSHNDL* handle);

// Memory.
void* ZRVSNewPTR(int32_t size);
void* ZRVSNewPTRX(size_t size);
ZRVSHNDL ZRVSNewHNDL(int32_t size);
void ZRVSDisposePTR(void* p);
void ZRVSDisposePTRX(void* p);
void ZRVSDisposeHNDL(ZRVSHNDL* handle);
void* ZRVSLockHNDL(ZRVSHNDL handle);
void ZRVSUnlockHNDL(ZRVSHNDL handle);

// Threads and synchronisation; flags must be 0.
ZRVSThread ZRVSNewThread(int32_t flags, ZRVSThreadEntry entry, void* arg);
int32_t ZRVSJoinThread(ZRVSThread thread);
int32_t ZRVSDisposeThread(ZRVSThread* thread);  // forgets the handle; neither joins nor cancels
ZRVSMutex ZRVSNewMutex(int32_t flags);
ZRVSCond ZRVSNewCond(int32_t flags);
int32_t ZRVSLockMutex(ZRVSMutex mutex);
int32_t ZRVSUnlockMutex(ZRVSMutex mutex);
int32_t ZRVSTryLockMutex(ZRVSMutex mutex);  // 0 acquired, 1 held by someone, -128
int32_t ZRVSWaitCond(ZRVSCond cond, ZRVSMutex mutex);
int32_t ZRVSSignalCond(ZRVSCond cond);  // wakes all waiters
int32_t ZRVSDisposeMutex(ZRVSMutex* mutex);
int32_t ZRVSDisposeCond(ZRVSCond* cond);

// Time and system. The clock is processor time, not wall-clock time.
int64_t ZRVSGetTime(void);
int32_t ZRVSGetSamplePerSec(void);
int32_t ZRVSGetSystemInfo(int32_t kind, int32_t* value);

#ifdef __cplusplus
}  // extern "C"

namespace zrvs {

// Bounded forms of the exported copies, for callers that know the destination's capacity in
// bytes (terminator included). A result that would not fit gives -128 and leaves dst unchanged.
int32_t copyString(const char* src, char* dst, size_t dstCapacity);
int32_t catString(const char* src, char* dst, size_t dstCapacity);
// Refuses (-128 reasons, null result) before creating anything when prefix cannot take the eight
// generated characters within prefixCapacity.
FILE* openTempFile(const char* folder, char* prefix, size_t prefixCapacity, int32_t mode);

namespace detail {
// Every ZRVS allocation goes through here; it sits alone in zrvs_alloc.cpp so that a test can
// link a counting version in its place.
void* allocateZeroed(size_t size);
}  // namespace detail

}  // namespace zrvs
#endif
