// Whole-file loading for parameter files (the "CNC" and "COPYGAMMA" files, the plug-ins' parameter
// files).
#pragma once

#include <cstdint>

// Reads the whole file into a new block (malloc; the caller frees it) and its size. 0 on success;
// -1 when the file cannot be examined or opened, is not a regular file or too large for a 32-bit
// size, the block cannot be allocated, or fewer bytes than its size were read; the outputs are
// then null and 0. An empty file gives a block of no bytes.
std::int32_t LoadFileToMemory(const char* path, void** block, std::int32_t* size);
