// Page-sized buffers of the adaptive tone filter. A run makes several buffers the size of the page
// and touches each once from new; in small system pages that costs a page fault every 4 KiB, and
// a zeroed block from the heap is cleared twice, so large blocks are mapped in large pages of
// their own (fresh mappings are zero already).
#pragma once

#include <cstddef>

namespace tdg {

// At least `bytes` (none for 0), zeroed when asked; freed only with freePageBuffer.
void* allocatePageBuffer(std::size_t bytes, bool zero);
void freePageBuffer(void* block);

}  // namespace tdg
