// libFuzzer: 1,044 header bytes, then the image file. Runs the header check, and for a sound
// header of at most 256 x 256 pixels the engine over the file (cut or zero-padded to its size).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/program/vxm_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vxm;
    if (size < kVXMSharedBytes) return 0;
    VXMSharedHeader header;
    std::memcpy(&header, data, sizeof header);
    if (CheckSharedHeader(header) != kVXMStatusOk) return 0;
    if (header.width > 256 || header.height > 256 || header.bytesPerLine > 256 * 6 * 2) return 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(header.bytesPerLine) * static_cast<size_t>(header.height));
    std::memcpy(pixels.data(), data + kVXMSharedBytes, std::min(pixels.size(), size - kVXMSharedBytes));
    int32_t faces = -1;
    const int status = CorrectImage(header, pixels.data(), pixels.size(), faces);
    if (status == kVXMStatusOk && faces < 0) __builtin_trap();
    return 0;
}
