// Test hooks of the handle library. Only tests include this.
#pragma once

#include "platform/twain/handles.h"

#ifdef __cplusplus
extern "C" {
#endif

// Makes the n-th allocation from now fail with memFullErr (1 = the next one); the hook then
// switches itself off. Any n below 1 (use -1) switches it off at once. Allocations are
// NewHandle, NewHandleClear, PtrToHand and a SetHandleSize that needs a larger block.
void QLHandlesFailAfter(int n) QL_HANDLES_NOEXCEPT;
// Handles allocated and not yet disposed, in the whole process.
long QLHandlesLiveCount(void) QL_HANDLES_NOEXCEPT;

#ifdef __cplusplus
}
#endif
