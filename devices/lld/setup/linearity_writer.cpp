// The writer of linearity table files, for the build's generator and the tests.
#include <algorithm>
#include <cstring>

#include "devices/lld/setup/linearity.h"

// One entry gives 24 + 16 = 40 bytes of header and list, then three tables of 131072 bytes: 393256
// in all.
std::vector<std::uint8_t> makeLinearityImage(const std::vector<LinearityEntry>& entries) {
    const std::size_t tablesAt = kLinearityHeaderSize + kLinearityEntrySize * entries.size();
    std::vector<std::uint8_t> image(tablesAt + entries.size() * 3 * kLinearityTableBytes, 0);
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::memcpy(image.data() + 20, &count, 4);
    std::size_t next = tablesAt;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* e = image.data() + kLinearityHeaderSize + kLinearityEntrySize * i;
        std::memcpy(e, &entries[i].key, 2);
        const std::vector<std::uint16_t>* tables[3] = {&entries[i].red, &entries[i].green, &entries[i].blue};
        for (int ch = 0; ch < 3; ++ch) {
            const auto offset = static_cast<std::uint32_t>(next);
            std::memcpy(e + 4 + 4 * ch, &offset, 4);
            // A longer table is cut at 65536 entries, and a shorter one keeps the zeros the image
            // was filled with.
            const std::size_t n = std::min<std::size_t>(tables[ch]->size(), 65536);
            std::memcpy(image.data() + next, tables[ch]->data(), n * 2);
            // Advances by a full table whatever was copied, so the offsets stay in step with the
            // size reserved above.
            next += kLinearityTableBytes;
        }
    }
    return image;
}
