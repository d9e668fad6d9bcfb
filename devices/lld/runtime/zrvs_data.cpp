// Search, compare and copy, byte order, memory blocks, clock and system query.
#include "devices/lld/runtime/zrvs.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Turns the host code into a concrete byte order, so that ZRVSCheckEndian can compare two codes
// directly.
constexpr int32_t kHostEndian = std::endian::native == std::endian::little ? kZRVSLittleEndian : kZRVSBigEndian;

const uint8_t* bytes(const void* p) { return static_cast<const uint8_t*>(p); }

}  // namespace

extern "C" {

void* ZRVSForwardSearchByte(const void* data, int32_t length, uint8_t byte) {
    if (!data || length <= 0) return nullptr;
    return const_cast<void*>(std::memchr(data, byte, static_cast<size_t>(length)));
}

void* ZRVSReverseSearchByte(const void* data, int32_t length, uint8_t byte) {
    if (!data || length <= 0) return nullptr;
    // The signed index lets the loop end by reaching -1; an unsigned one would wrap and never
    // stop.
    for (int32_t i = length - 1; i >= 0; --i)
        if (bytes(data)[i] == byte) return const_cast<uint8_t*>(bytes(data) + i);
    return nullptr;
}

void* ZRVSForwardSearchData(const void* data, int32_t length, const void* pattern, int32_t patternLength) {
    if (!data || !pattern || length <= 0 || patternLength <= 0 || length < patternLength) return nullptr;
    // The last start that still leaves room for the pattern is length - patternLength: with length
    // 5 and a pattern of 2, i runs from 0 to 3.
    for (int32_t i = 0; i <= length - patternLength; ++i)
        if (std::memcmp(bytes(data) + i, pattern, static_cast<size_t>(patternLength)) == 0)
            return const_cast<uint8_t*>(bytes(data) + i);
    return nullptr;
}

void* ZRVSReverseSearchData(const void* data, int32_t length, const void* pattern, int32_t patternLength) {
    if (!data || !pattern || length <= 0 || patternLength <= 0 || length < patternLength) return nullptr;
    // Starting from the last possible position makes the first hit the last occurrence, overlaps
    // included: "aa" in "aaa" is found at index 1.
    for (int32_t i = length - patternLength; i >= 0; --i)
        if (std::memcmp(bytes(data) + i, pattern, static_cast<size_t>(patternLength)) == 0)
            return const_cast<uint8_t*>(bytes(data) + i);
    return nullptr;
}

int32_t ZRVSCompDataX(const void* a, const void* b, size_t count) {
    // Null is tested before the count, so a null pointer gives -128 even when there is nothing to
    // compare.
    if (!a || !b) return kZRVSErrParam;
    return count == 0 || std::memcmp(a, b, count) == 0 ? 1 : 0;
}

int32_t ZRVSCompData(const void* a, const void* b, int32_t count) {
    if (!a || !b) return kZRVSErrParam;
    // A negative count must be caught before the cast, which would turn it into a huge size.
    return count <= 0 ? 1 : ZRVSCompDataX(a, b, static_cast<size_t>(count));
}

int32_t ZRVSCompString(const char* a, const char* b) {
    if (!a || !b) return kZRVSErrParam;
    // Only the sign of strcmp is defined, so the result is reduced to -1, 0 or 1 below.
    const int r = std::strcmp(a, b);  // compares as unsigned char
    return r == 0 ? 0 : (r < 0 ? -1 : 1);
}

int32_t ZRVSGetLenOfString(const char* s) {
    if (!s) return kZRVSErrParam;
    return static_cast<int32_t>(std::strlen(s));
}

// SIZE_MAX lifts the capacity limit, which leaves only the null checks and the INT32_MAX limit on
// the length.
int32_t ZRVSCopyString(const char* src, char* dst) { return zrvs::copyString(src, dst, SIZE_MAX); }

int32_t ZRVSCatString(const char* src, char* dst) { return zrvs::catString(src, dst, SIZE_MAX); }

void ZRVSCopyDataX(const void* src, void* dst, size_t count) {
    if (!src || !dst || src == dst || count == 0) return;
    std::memmove(dst, src, count);
}

void ZRVSCopyData(const void* src, void* dst, int32_t count) {
    if (count > 0) ZRVSCopyDataX(src, dst, static_cast<size_t>(count));
}

void ZRVSSetDataX(void* buf, int32_t value, size_t count) {
    if (buf && count > 0) std::memset(buf, value & 0xFF, count);
}

void ZRVSSetData(void* buf, int32_t value, int32_t count) {
    if (count > 0) ZRVSSetDataX(buf, value, static_cast<size_t>(count));
}

// Both codes are validated before the host code is resolved. On a little-endian host, (2, 0)
// becomes (2, 2) and gives 0, while (1, 0) becomes (1, 2) and gives 1.
int32_t ZRVSCheckEndian(int32_t a, int32_t b) {
    auto valid = [](int32_t code) { return code >= kZRVSHostEndian && code <= kZRVSLittleEndian; };
    if (!valid(a) || !valid(b)) return kZRVSErrParam;
    if (a == kZRVSHostEndian) a = kHostEndian;
    if (b == kZRVSHostEndian) b = kHostEndian;
    return a != b ? 1 : 0;
}

void ZRVSSwapData(void* data, int32_t width, int32_t count) {
    // Widths other than 2 and 4 leave the data untouched, without any report to the caller.
    if (!data || count <= 0 || (width != 2 && width != 4)) return;
    auto* p = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i, p += width)
        for (int32_t lo = 0, hi = width - 1; lo < hi; ++lo, --hi) {
            const uint8_t t = p[lo];
            p[lo] = p[hi];
            p[hi] = t;
        }
}

// A size of 0 gives null here because calloc may return a non-null pointer for it.
void* ZRVSNewPTRX(size_t size) { return size == 0 ? nullptr : zrvs::detail::allocateZeroed(size); }

void* ZRVSNewPTR(int32_t size) { return size <= 0 ? nullptr : ZRVSNewPTRX(static_cast<size_t>(size)); }

ZRVSHNDL ZRVSNewHNDL(int32_t size) { return ZRVSNewPTR(size); }

// Matches the calloc in allocateZeroed; a replacement allocator must also return memory that free
// accepts.
void ZRVSDisposePTRX(void* p) { std::free(p); }

void ZRVSDisposePTR(void* p) { std::free(p); }

// Takes the address of the handle so that it can be cleared, which makes a second disposal
// harmless.
void ZRVSDisposeHNDL(ZRVSHNDL* handle) {
    if (!handle) return;
    std::free(*handle);
    *handle = nullptr;
}

void* ZRVSLockHNDL(ZRVSHNDL handle) { return handle; }

void ZRVSUnlockHNDL(ZRVSHNDL) {}

int64_t ZRVSGetTime(void) { return static_cast<int64_t>(std::clock()); }

// Ties the constant returned by ZRVSGetSamplePerSec to the unit of clock().
static_assert(CLOCKS_PER_SEC == 1000000, "ZRVSGetTime counts microseconds");

int32_t ZRVSGetSamplePerSec(void) { return 1000000; }

int32_t ZRVSGetSystemInfo(int32_t kind, int32_t* value) {
    if (!value) return kZRVSErrParam;
    *value = 0;
    return kind >= 1 && kind <= 3 ? kZRVSNoErr : kZRVSErrParam;
}

}  // extern "C"

namespace zrvs {

int32_t copyString(const char* src, char* dst, size_t dstCapacity) {
    if (!src || !dst || dstCapacity == 0) return kZRVSErrParam;
    // The scan stops at the capacity, so n equal to dstCapacity means no room for the terminator.
    // With capacity 4, "abc" gives 3 and fits, while "abcd" gives 4 and is refused before dst is
    // written.
    const size_t n = strnlen(src, dstCapacity);
    if (n >= dstCapacity || n > INT32_MAX) return kZRVSErrParam;
    std::memmove(dst, src, n + 1);
    return static_cast<int32_t>(n);
}

int32_t catString(const char* src, char* dst, size_t dstCapacity) {
    if (!src || !dst || dstCapacity == 0) return kZRVSErrParam;
    const size_t have = strnlen(dst, dstCapacity);
    if (have >= dstCapacity) return kZRVSErrParam;  // no terminator within the capacity
    // The room includes the terminator. With "ab" in a buffer of 5, room is 3: "cd" fits and the
    // result is 4, while "cde" is refused.
    const size_t room = dstCapacity - have;
    const size_t n = strnlen(src, room);
    if (n >= room || have + n > INT32_MAX) return kZRVSErrParam;
    // memmove also covers src equal to dst, where the copy overwrites the source's own terminator:
    // "ab" appended to itself becomes "abab".
    std::memmove(dst + have, src, n + 1);
    return static_cast<int32_t>(have + n);
}

}  // namespace zrvs
