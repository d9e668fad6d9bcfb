// Page-sized buffers of the adaptive tone filter. A run makes several buffers the size of the page
// and touches each once from new; in small system pages that costs a page fault every 4 KiB, so
// large blocks ask for large pages.
#pragma once

#include <cstddef>

namespace tdg {

// At least `bytes` (none for 0), zeroed when asked; freed with std::free.
void* allocatePageBuffer(std::size_t bytes, bool zero);

}  // namespace tdg
