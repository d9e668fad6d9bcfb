// The steps of the native transfer, on the data source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/twain/handles.h"
#include "platform/twain/twain.h"

class QLTWAIN_KV582N_180100;
class DSBITMAP_KV582N_180100;

namespace ds::native {

// createDSBitmap2: a new page copy of the current page (its page file, its memory or its lines
// from the line ring), or null.
std::shared_ptr<DSBITMAP_KV582N_180100> createDSBitmap2(QLTWAIN_KV582N_180100& ds);
// getScanImageFile: gathers the page copy; 0, 255 or a cancel code.
std::int32_t getScanImageFile(QLTWAIN_KV582N_180100& ds, std::int32_t kind);
// createPictImage: makes mPictureHdl from the page copy; 0, 255, -2 (no picture of this page)
// or a cancel code. No temporary file stays behind.
std::int32_t createPictImage(QLTWAIN_KV582N_180100& ds);
// createPictImageQD: the picture kind is not available (-2).
std::int32_t createPictImageQD(QLTWAIN_KV582N_180100& ds);
// The page copy as a device-independent bitmap in a new handle of TWAIN memory (`out`, which
// the host owns then); 0, 255, -2 (a depth or size no bitmap holds) or a cancel code. A copy of
// the scan module's page memory goes into the bitmap: once the rows are in, the page memory and
// the copy are gone, whatever follows.
std::int32_t createDIBImage(QLTWAIN_KV582N_180100& ds, TW_HANDLE& out);
// The picture's bytes in a new handle of TWAIN memory; nullptr without a picture or memory.
TW_HANDLE pictureForHost(Handle picture);
// savePictFile:TIF:SIZE:: the picture file from the TIFF file; 0 or 255.
std::int32_t savePictFile(QLTWAIN_KV582N_180100& ds, const std::string& pict, const std::string& tif,
                          std::uint32_t& size);

}  // namespace ds::native

namespace ds::native {

// convertImageFileXfers: the page under the host's file name in the host's format (TIFF or BMP),
// or the device's own encoded page file moved there (DSMoveFile); 0, -2 without a host name, -3
// when the move failed, -4 for a format the source does not write, -5 a full disk, -6 a disk or
// folder that refuses the file, -7 any other failed write (the host's old file is then intact).
std::int32_t convertImageFileXfers(QLTWAIN_KV582N_180100& ds);

}  // namespace ds::native
