// The processor's byte permutes (AVX-512 VBMI), which the simulator's hot loops take where present:
// a table of 256 bytes is looked up 64 samples at a time, and samples are gathered 64 at a time.
#pragma once

#include <atomic>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define QL_SIM_BYTE_SHUFFLES 1
#define QL_SIM_BYTE_SHUFFLES_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace sim::scene {

// Whether the permutes may be taken; tests turn them off to hold the fast loops against the plain ones.
inline std::atomic<bool>& byteShufflesAllowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

// True when the processor has them (asked once per process) and they are allowed.
inline bool hasByteShuffles() {
#ifdef QL_SIM_BYTE_SHUFFLES
    static const bool have =
        (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"));
    return have && byteShufflesAllowed().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#ifdef QL_SIM_BYTE_SHUFFLES
// A 256-entry table of bytes in four registers, and 64 samples looked up in it.
struct ByteTable {
    __m512i quarter[4];
};
QL_SIM_BYTE_SHUFFLES_TARGET inline ByteTable loadByteTable(const unsigned char* table) {
    ByteTable t;
    for (int i = 0; i < 4; ++i) t.quarter[i] = _mm512_loadu_si512(table + 64 * i);
    return t;
}
QL_SIM_BYTE_SHUFFLES_TARGET inline __m512i lookUpBytes(const ByteTable& t, __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], v, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], v, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}
#endif

}  // namespace sim::scene
