// TWAIN memory: the handles that cross between an application, the source manager and a data
// source (capability containers, the native image, TWMF_HANDLE buffers).
//
// A TWAIN 2 source manager hands out its memory calls (DAT_ENTRYPOINT: MSG_GET to an application,
// MSG_SET to a DF_DS2 source); once they are set here, every allocation goes through them. Without
// them (a host of our own that calls DS_Entry directly) the same calls fall back to the process's
// handle library. Handles of that library are recognised whichever calls are set, so a container
// a host built with NewHandle is still read and freed right.
//
// Each image that links this library (the data source bundle, a host) keeps its own calls.
// Every function is thread-safe.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/twain/twain.h"

namespace twain_memory {

// Takes the manager's calls; nullptr, or a record that lacks any of the four memory calls,
// goes back to the handle library.
void setEntryPoints(const TW_ENTRYPOINT* points);
bool hasEntryPoints();
// The manager's DSM_Entry as handed over, or nullptr.
DSMENTRYPROC dsmEntry();

// A zero-filled block of `size` bytes; nullptr when out of memory.
TW_HANDLE allocate(TW_UINT32 size);
// Frees a handle of either allocator; nullptr is a no-op.
void free(TW_HANDLE handle);
// The block's address while locked; nullptr for a null or unknown handle.
TW_MEMREF lock(TW_HANDLE handle);
void unlock(TW_HANDLE handle);
// The size of a handle of the handle library; nullopt for the manager's memory, which TWAIN
// gives no way to measure, and for a handle of neither.
std::optional<std::size_t> knownSize(TW_HANDLE handle);
// Whether the handle is one of the handle library's.
bool isLibraryHandle(TW_HANDLE handle);

}  // namespace twain_memory
