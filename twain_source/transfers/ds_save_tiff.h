// The data source's TIFF writer for its page copies, and the two save operations of its file
// helpers. The file is the scan module's TIFF layout byte for byte: directory at byte 8, the
// rows from byte 256.
#pragma once

#include <cstdint>
#include <string>

class DSBITMAP_KV582N_180100;
class DSCreateFile_KV582N_180100;

// Writes the copy (after Reset) to `path`, truncating an old regular file (never through a link,
// never a FIFO); the file is the user's alone (0600). `order` 0 writes "II", else
// "MM"; `invert` inverts the rows of a one-sample copy. 0; 1 when the work buffers cannot be had;
// -1 for every other failure (open, write, a copy that cannot be read, an image whose strip does
// not fit a 32-bit count). A failed write may leave a partial file: the callers remove it.
std::int32_t DSSaveTiff(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order,
                        std::int32_t invert);

// SaveBitmapTemporary: writes the copy under a new temporary name of `files` with the helpers'
// byte order and returns the name; empty for no copy or a failed write (whose file is removed).
// The file is new (a taken name is passed over) and the user's alone (0600).
std::string SaveBitmapTemporary(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap);

// SaveTiffSpecifiedPath:PATH: writes the copy to `path`; 0, or -1 for no copy or a failed write
// (whose file is removed).
std::int32_t SaveTiffSpecifiedPath(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap,
                                   const std::string& path);
