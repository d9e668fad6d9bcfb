// Memory Manager handles: relocatable blocks reached through a master pointer.
//
// One shared library holds every handle of the process, because handles cross the boundary
// between a host and the data source it loads: the host allocates a capability container that
// the source frees, the source allocates a picture that the host frees.
//
// A Handle points at a master pointer, which points at the block. The master pointer stays put
// for the handle's life; the block may move when the size changes (never while locked).
// Every function is thread-safe. The result of the last call is kept per thread in MemError().
// Handles the library did not hand out (or already disposed) are refused with memWZErr instead
// of being touched.
#pragma once

#include <stdint.h>

typedef char* Ptr;
typedef char** Handle;
typedef long Size;
typedef int16_t OSErr;

// Identical redefinitions are allowed, so other stand-ins may define the same codes.
#define noErr 0
#define paramErr (-50)
#define memFullErr (-108)
#define nilHandleErr (-109)
#define memWZErr (-111)
#define memSCErr (-116)

#ifdef __cplusplus
#define QL_HANDLES_NOEXCEPT noexcept
extern "C" {
#else
#define QL_HANDLES_NOEXCEPT
#endif

// A new handle of `size` bytes (contents undefined); nullptr with memFullErr, or memSCErr for a
// negative size. A zero-size handle is valid and has a non-null master pointer.
Handle NewHandle(Size size) QL_HANDLES_NOEXCEPT;
// The same, zero-filled.
Handle NewHandleClear(Size size) QL_HANDLES_NOEXCEPT;
// Frees the handle and its block. nullptr is a no-op (noErr); an unknown handle gives memWZErr.
void DisposeHandle(Handle h) QL_HANDLES_NOEXCEPT;
// Logical size in bytes; 0 with nilHandleErr for nullptr, 0 with memWZErr for an unknown handle.
Size GetHandleSize(Handle h) QL_HANDLES_NOEXCEPT;
// Resizes the block, keeping its first min(old, new) bytes and zero-filling new ones. The block
// may move unless the handle is locked; a locked handle cannot grow past its allocation
// (memFullErr). Returns the same code as MemError().
OSErr SetHandleSize(Handle h, Size size) QL_HANDLES_NOEXCEPT;
// Locking pins the block so that SetHandleSize does not move it.
void HLock(Handle h) QL_HANDLES_NOEXCEPT;
void HUnlock(Handle h) QL_HANDLES_NOEXCEPT;
// A new handle holding a copy of `size` bytes at `src`. On failure *dst is nullptr. paramErr
// for a null dst, or a null src with a positive size; memSCErr for a negative size.
OSErr PtrToHand(const void* src, Handle* dst, long size) QL_HANDLES_NOEXCEPT;
// Result of this thread's last call above.
OSErr MemError(void) QL_HANDLES_NOEXCEPT;

#ifdef __cplusplus
}
#endif
