// DSPICTBASE_KV582N_180100: the picture-file maker of the native transfer. It turns the page's
// temporary TIFF file into the file form of a QuickDraw picture: 512 zero bytes, picSize and
// picFrame (bytes 512 to 521), then the version-2 opcodes from byte 522.
#pragma once

#include <cstdint>
#include <string>

class DSPICTBASE_KV582N_180100 {
public:
    // Writes `pict` from the TIFF file `tif`, whose image must match the fields below. `size`
    // receives the whole file's length (0 on failure). 0, or 255 with no file left behind.
    std::int32_t createPictFile(const std::string& pict, const std::string& tif, std::uint32_t& size);

    std::int16_t order = 0;  // byte order of the writer; pictures are big-endian whatever it says
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t bitsPerSample = 0;
    std::int16_t samplesPerPixel = 0;
    std::int16_t xResolution = 0;
    std::int16_t yResolution = 0;
};
