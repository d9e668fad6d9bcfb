/*
 * Swaps an entry's path for the bytes of the file it names, and steps a bitmap's line cursors. The
 * load files the byte count under the buffer's address; the size query looks up the address the
 * entry holds at that moment, so an unread path finds nothing.
 */
#include "scan_module/adapters/adapter_common.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "scan_module/session/load_file.h"

namespace {

// The entry record has no size field, and readers of a loaded directory must not run past the
// file: the loaded buffers' sizes, by buffer, behind one lock.
struct LoadedSizes {
    std::mutex lock;
    std::map<const void*, std::size_t> bytes;
};

LoadedSizes& loadedSizes() {
    static LoadedSizes sizes;
    return sizes;
}

}  // namespace

std::int32_t SMLoadEntryParameter(PlugInInfo* entry) {
    if (!entry || !entry->Parameter) return -1;
    void* block = nullptr;
    std::int32_t size = 0;
    if (LoadFileToMemory(entry->Parameter, &block, &size) != 0) return -1;
    // Freed only now, because the load reads the path and a failed one must leave it in place.
    std::free(entry->Parameter);
    entry->Parameter = static_cast<char*>(block);
    LoadedSizes& sizes = loadedSizes();
    std::lock_guard<std::mutex> guard(sizes.lock);
    // Assignment replaces a count still listed for an earlier buffer at this address; emplace
    // would keep the old one.
    sizes.bytes[block] = static_cast<std::size_t>(size);
    return 0;
}

std::optional<std::size_t> SMEntryParameterSize(const PlugInInfo* entry) {
    if (!entry || !entry->Parameter) return std::nullopt;
    LoadedSizes& sizes = loadedSizes();
    std::lock_guard<std::mutex> guard(sizes.lock);
    const auto it = sizes.bytes.find(entry->Parameter);
    if (it == sizes.bytes.end()) return std::nullopt;
    return it->second;
}

std::uint8_t* SMBitmapNextWriteLine(smBITMAP_5& bitmap) {
    if (bitmap.fp != 0) return bitmap.WriteNext();
    // With lineBytes 210, successive calls return offsets 0, 210 and 420; no end is checked here.
    std::uint8_t* line = bitmap.writePoint;
    bitmap.writePoint += bitmap.lineBytes;
    return line;
}

std::uint8_t* SMBitmapNextReadLine(smBITMAP_5& bitmap) {
    if (bitmap.fp != 0) return bitmap.ReadNext();
    std::uint8_t* line = bitmap.readPoint;
    bitmap.readPoint += bitmap.lineBytes;
    return line;
}
