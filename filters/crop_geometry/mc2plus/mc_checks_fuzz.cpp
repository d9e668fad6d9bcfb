// libFuzzer: a 900-byte search result and a small preview from the input, through the result
// checks and the document-type flags of every index. Layout: the result, then width, height,
// depth selector and two bytes of resolution, then the pixels (zero-padded).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/mc2plus/mc2p_core.h"
#include "platform/cf/uuid.h"

extern "C" void* PelvaScannerDDT(void* allocator, const CFUUIDBytes* typeId) noexcept;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(MC_SEARCH_RESULT) + 5) return 0;
    MC_SEARCH_RESULT result;
    std::memcpy(&result, data, sizeof result);
    const std::uint8_t* p = data + sizeof result;
    constexpr std::int32_t kDepths[] = {8, 16, 24, 32, 48, 1};
    MC_IMAGE_INFO info{};
    info.width = 1 + p[0] % 96;
    info.height = 1 + p[1] % 96;
    info.bitsPerPixel = kDepths[p[2] % 6];
    info.resolution_x = info.resolution_y = 1 + (p[3] | p[4] << 8) % 1200;
    info.lineBytes = (info.width * info.bitsPerPixel + 7) / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.lineBytes) * info.height, 0);
    const std::size_t rest = size - sizeof result - 5;
    std::memcpy(pixels.data(), p + 5, rest < pixels.size() ? rest : pixels.size());

    mc2p::initialize();
    mc2p::searchOnImage(info, pixels.data(), result);

    // One interface object for the whole run, kept reachable.
    struct Interface {
        void* factory = nullptr;
        void* object = nullptr;
        const DDTFunctionTable* table = nullptr;
    };
    static const Interface ddt = [] {
        Interface i;
        const CFUUIDBytes type = cf::Uuid::parse(kDDTPlugInTypeID)->cfBytes();
        i.factory = PelvaScannerDDT(nullptr, &type);
        if (i.factory &&
            (**static_cast<PlugInFactoryTable**>(i.factory))
                    .QueryInterface(i.factory, cf::Uuid::parse(kDDTInterfaceID)->cfBytes(), &i.object) == 0 &&
            i.object)
            i.table = *static_cast<const DDTFunctionTable**>(i.object);
        return i;
    }();
    const DDTFunctionTable* table = ddt.table;
    if (!table) return 0;
    table->DDTInit();
    for (int index = 0; index <= result.count && index < 256; ++index) {
        std::uint32_t flags = 0;
        table->DDTExec(&result, static_cast<std::uint8_t>(index), 0, &flags);
    }
    table->DDTFree();
    return 0;
}
