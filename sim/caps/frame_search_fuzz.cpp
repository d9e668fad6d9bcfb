// libFuzzer over the simulated frame search: an image description (the contract's 10 bytes), the
// search's value and pixels from the input, the lines cut to what the input holds, then both
// buffer forms written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/caps/sim_caps_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(CapsImageInfo) + 1) return 0;
    CapsImageInfo info;
    std::memcpy(&info, data, sizeof info);
    const std::int32_t value = data[sizeof info] % 5;
    data += sizeof info + 1;
    size -= sizeof info + 1;
    // The contract's image holds height lines of lineBytes: as many as the input gives.
    if (info.lineBytes > 0)
        info.height = static_cast<std::uint16_t>(std::min<std::size_t>(info.height, size / info.lineBytes));
    const std::vector<std::uint8_t> image(data, data + std::size_t(info.lineBytes) * info.height);
    sim_caps::Found found;
    if (sim_caps::searchFrames(&info, image.empty() ? nullptr : image.data(), value, found) != kSimCapsOK) return 0;
    std::vector<std::uint8_t> buffer(kCapsV1Bytes);
    sim_caps::writeFrames(found, 1, buffer.data(), buffer.size());
    sim_caps::writeFrames(found, 2, buffer.data(), kCapsV2Bytes);
    return 0;
}
