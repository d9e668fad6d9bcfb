// Kept alone in its file: a test that links its own allocateZeroed never pulls this one in.
#include "devices/lld/runtime/zrvs.h"

#include <cstdlib>

void* zrvs::detail::allocateZeroed(size_t size) { return std::calloc(1, size); }
