// 3D-table colour conversion: the table file loaded at start holds a directory of lattices; each
// stage converts its lines through the one its table id names.
#include <cstring>
#include <optional>

#include "filters/crop_geometry/ktf/ktf_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

constexpr std::size_t kCountOffset = 20;
constexpr std::size_t kFirstEntry = 24;
constexpr std::size_t kEntryBytes = 24;
constexpr std::size_t kEntryTableOffset = 20;
constexpr std::uint16_t kModeFlags16 = 0xF101;  // 16-bit lattice and output
constexpr std::uint16_t kModeFlags8 = 0xF100;   // 8-bit lattice and output

struct KTFWork {
    void* handle;
    const std::uint8_t* table;
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t tableId;
    std::int32_t samples;
    std::int32_t grayOut;
    SmBlock line;  // RGB copy of the input: width x 3 bytes, x 6 for 16-bit
    std::size_t lineSize;
    SmBlock copy;  // the lattice narrowed to bytes for 8-bit lines, or moved onto a word boundary
    void* interface;
};

template <class T>
T readAt(const std::uint8_t* bytes, std::size_t offset) {
    T v;
    std::memcpy(&v, bytes + offset, sizeof(T));
    return v;
}

struct Lattice {
    const std::uint8_t* data;
    std::uint16_t grid;
};

// The directory entry of `id` whose lattice lies inside the file. The count, the entries and the
// offsets come from the file: an entry that does not fit counts as absent.
std::optional<Lattice> findTable(const std::uint8_t* file, std::size_t size, std::uint16_t id) {
    if (!file || size < kFirstEntry) return std::nullopt;
    const std::int32_t count = readAt<std::int32_t>(file, kCountOffset);
    if (count <= 0) return std::nullopt;
    const std::size_t fit = (size - kFirstEntry) / kEntryBytes;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), fit);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = kFirstEntry + i * kEntryBytes;
        if (readAt<std::uint16_t>(file, e) != id) continue;
        const std::uint16_t grid = readAt<std::uint16_t>(file, e + 2);
        const std::uint64_t offset = readAt<std::uint32_t>(file, e + kEntryTableOffset);
        const std::uint64_t bytes = std::uint64_t{grid} * grid * grid * 3 * sizeof(std::uint16_t);
        if (grid == 0 || offset > size || bytes > size - offset) continue;
        return Lattice{file + offset, grid};
    }
    return std::nullopt;
}

}  // namespace

std::int32_t startKTFSHLIB(PlugInInfo* entry) {
    return SMLoadEntryParameter(entry) == 0 ? 0 : SMAdapterError(kSMModuleDDT, 0, 0xFFFF);
}

std::int32_t ktfshlib_initialize(void** slot, PlugInInfo* entry, std::int32_t, std::int32_t tableId, std::int32_t width,
                                 std::int32_t height, std::int32_t depth, std::int32_t samples, std::int32_t grayOut) {
    SMStoreWork(slot, nullptr);
    const std::optional<std::size_t> size = SMEntryParameterSize(entry);
    const std::optional<Lattice> lattice = size ? findTable(reinterpret_cast<const std::uint8_t*>(entry->Parameter),
                                                            *size, static_cast<std::uint16_t>(tableId))
                                                : std::nullopt;
    if (!lattice) return SMAdapterError(kSMModuleKTFSHLIB, kSMCatNoTableId, 0);
    auto* w = SMNewWork<KTFWork>();
    if (!w) return SMMemoryError(kSMModuleKTFSHLIB);
    w->interface = entry->interface;
    w->table = lattice->data;
    w->width = width;
    w->height = height;
    w->depth = depth;
    w->tableId = tableId;
    w->samples = samples;
    w->grayOut = grayOut;
    w->lineSize = static_cast<std::size_t>(width > 0 ? width : 0) * (depth == 16 ? 6 : 3);
    if (!(w->line = SmAllocate(w->lineSize ? w->lineSize : 1))) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleKTFSHLIB);
    }
    // An 8-bit line has room for bytes only: it converts to bytes, through the lattice narrowed.
    // A 16-bit lattice at an odd offset of the file is read as words from a copy.
    const std::size_t points = std::size_t{lattice->grid} * lattice->grid * lattice->grid * 3;
    const bool misaligned = reinterpret_cast<std::uintptr_t>(lattice->data) % alignof(std::uint16_t) != 0;
    if (depth != 16 || misaligned) {
        if (!(w->copy = SmAllocate(depth != 16 ? points : 2 * points))) {
            SMDiscardWork(w);
            return SMMemoryError(kSMModuleKTFSHLIB);
        }
        if (depth == 16)
            std::memcpy(w->copy.get(), lattice->data, 2 * points);
        else
            for (std::size_t i = 0; i < points; ++i)
                w->copy.get()[i] =
                    static_cast<std::uint8_t>((readAt<std::uint16_t>(lattice->data, 2 * i) + 128u) / 257u);
        w->table = w->copy.get();
    }
    const FSHParam mode{depth == 16 ? kModeFlags16 : kModeFlags8,
                        static_cast<std::uint16_t>(depth),
                        3,
                        lattice->grid,
                        lattice->grid,
                        lattice->grid,
                        nullptr,
                        nullptr,
                        nullptr};
    auto alloc = SMOperation<FSHAllocFn>(w->interface, kFSHOpAlloc);
    const std::int32_t r = alloc ? alloc(&w->handle, &mode) : -1;
    if (r != 0) {
        // A refused request may leave a partly built record behind: the plug-in frees it.
        if (w->handle)
            if (auto release = SMOperation<FSHFreeFn>(w->interface, kFSHOpFree)) release(&w->handle);
        SMDiscardWork(w);
        return static_cast<std::int16_t>(r);
    }
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t ktfshlib_set_and_get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<KTFWork*>(work);
    const auto pixels = static_cast<std::size_t>(w->width);
    const void* in = line;
    if (w->samples == 1) {
        // Gray is converted as R = G = B.
        if (w->depth == 16) {
            auto* to = reinterpret_cast<std::uint16_t*>(w->line.get());
            const auto* from = reinterpret_cast<const std::uint16_t*>(line);
            for (std::size_t i = 0; i < pixels; ++i) to[3 * i] = to[3 * i + 1] = to[3 * i + 2] = from[i];
        } else {
            std::uint8_t* to = w->line.get();
            for (std::size_t i = 0; i < pixels; ++i) to[3 * i] = to[3 * i + 1] = to[3 * i + 2] = line[i];
        }
        in = w->line.get();
    } else if (w->depth != 16) {
        std::memcpy(w->line.get(), line, pixels * 3);
        in = w->line.get();
    }
    // A gray line has no room for three samples: gray is converted in the RGB buffer itself.
    void* out = w->samples == 1 ? w->line.get() : line;
    auto exec = SMOperation<FSHExecFn>(w->interface, kFSHOpExec);
    const std::int32_t r = exec ? exec(&w->handle, in, out, w->table, static_cast<std::uint32_t>(pixels), 3, 3) : -1;
    if (r != 0) return static_cast<std::int16_t>(r);
    if (w->grayOut == 1) {
        // Back to one sample per pixel: the first channel of each converted pixel.
        if (w->depth == 16) {
            const auto* from = static_cast<const std::uint16_t*>(out);
            auto* to = reinterpret_cast<std::uint16_t*>(line);
            for (std::size_t i = 0; i < pixels; ++i) to[i] = from[3 * i];
        } else {
            const auto* from = static_cast<const std::uint8_t*>(out);
            for (std::size_t i = 0; i < pixels; ++i) line[i] = from[3 * i];
        }
    } else if (out != line) {
        std::memcpy(line, out, pixels * 3 * (w->depth == 16 ? 2 : 1));
    }
    return 1;
}

void ktfshlib_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<KTFWork*>(*slot);
    if (auto release = SMOperation<FSHFreeFn>(w->interface, kFSHOpFree)) release(&w->handle);
    SMDeleteWork<KTFWork>(slot);
}
