// The page file of a file transfer in the format the host set: written from the page copy into a
// new private file beside the host's name and renamed over it only when it is complete.
#pragma once

#include <cstdint>
#include <string>

class DSBITMAP_KV582N_180100;

namespace ds {

// 0; otherwise the errno of the failure (EINVAL for a format or a page shape the writer does not
// write). The host's old file stays as it was after a failure, and no temporary file is left.
// `format` is a TWFF_ value: TWFF_TIFF or TWFF_BMP.
int writePageFile(DSBITMAP_KV582N_180100& copy, std::uint16_t format, const std::string& path);

// Whether the writer writes this format.
bool writesPageFormat(std::uint16_t format);

}  // namespace ds
