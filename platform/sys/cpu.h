// What the processor offers beyond the baseline the tree is built for, asked once per process,
// so that a hot loop can take a wider form chosen at run time.
#pragma once

namespace sys {

// True when the processor runs AVX2 instructions.
inline bool hasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return have;
#else
    return false;
#endif
}

}  // namespace sys
