#include "devices/tables/tv_packed.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_format.h"
#include "devices/tables/tv_lzw.h"
#include "devices/tables/tv_scramble.h"

namespace fennow {

bool readPackedHeader(const uint8_t* table, size_t capacity, PackedHeader& h) {
    if (!table || capacity < kPackedHeaderBytes) return false;
    if (load32(table, kHostBigEndian) == kPackedMagic)
        h.bigEndian = kHostBigEndian;
    else if (load32(table, !kHostBigEndian) == kPackedMagic)
        h.bigEndian = !kHostBigEndian;
    else
        return false;
    h.length = load32(table + 4, h.bigEndian);
    h.count = load32(table + 8, h.bigEndian);
    h.flags = load32(table + 12, h.bigEndian);
    return h.length % 8 == 0 && h.length >= kPackedHeaderBytes && h.length != 0xFFFFFFFF && h.length <= capacity;
}

PackedEntry packedEntry(const uint8_t* table, const PackedHeader& h, uint32_t index) {
    const uint8_t* e = table + kPackedHeaderBytes + 8 * size_t{index};
    return {load32(e, h.bigEndian), load32(e + 4, h.bigEndian)};
}

ItemKind itemKind(uint32_t descriptor) {
    if (!(descriptor & 0x80000000u)) return ItemKind::Array;
    switch (descriptor >> 24) {
    case kDescNested: return ItemKind::Nested;
    case kDescInline: return ItemKind::Inline;
    case kDescRaw: return ItemKind::Raw;
    default: return ItemKind::Invalid;
    }
}

namespace {

uint64_t listEnd(const PackedHeader& h) { return kPackedHeaderBytes + 8 * uint64_t{h.count}; }

// The room an item takes in its table, or 0 for an inline value. A nested table's room is its
// own length, read from its header; a nested table in another byte order is refused.
bool itemRoom(const uint8_t* table, const PackedHeader& h, const PackedEntry& e, uint64_t& room) {
    switch (itemKind(e.descriptor)) {
    case ItemKind::Array:
        room = roundUp8(uint64_t{arrayElementSize(e.descriptor)} * (e.descriptor & kArrayCountMask));
        return true;
    case ItemKind::Raw: room = rawRoom(e.descriptor & kRawCountMask); return true;
    case ItemKind::Inline: room = 0; return true;
    case ItemKind::Nested: {
        if (e.word > h.length || h.length - e.word < kPackedHeaderBytes) return false;
        PackedHeader child;
        if (!readPackedHeader(table + e.word, h.length - e.word, child) || child.bigEndian != h.bigEndian) return false;
        room = child.length;
        return true;
    }
    case ItemKind::Invalid: break;
    }
    return false;
}

// Every item lies behind the entry list, on a multiple of 8, and inside the table.
bool checkItems(const uint8_t* table, const PackedHeader& h) {
    if (listEnd(h) > h.length) return false;
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(table, h, i);
        uint64_t room = 0;
        if (!itemRoom(table, h, e, room)) return false;
        if (itemKind(e.descriptor) == ItemKind::Inline) continue;
        if (e.word % 8 != 0 || e.word < listEnd(h) || e.word > h.length || room > h.length - uint64_t{e.word})
            return false;
    }
    return true;
}

template <class T>
void undeltaElements(uint8_t* p, uint32_t count, bool big) {
    T sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* at = p + i * sizeof(T);
        if constexpr (sizeof(T) == 1) {
            sum = static_cast<T>(sum + *at);
            *at = sum;
        } else if constexpr (sizeof(T) == 2) {
            sum = static_cast<T>(sum + load16(at, big));
            store16(at, sum, big);
        } else {
            sum = static_cast<T>(sum + load32(at, big));
            store32(at, sum, big);
        }
    }
}

bool undelta(uint8_t* table, const PackedHeader& h) {
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(table, h, i);
        uint8_t* p = table + e.word;
        switch (itemKind(e.descriptor)) {
        case ItemKind::Array: {
            const uint32_t count = e.descriptor & kArrayCountMask;
            switch (arrayElementSize(e.descriptor)) {
            case 1: undeltaElements<uint8_t>(p, count, h.bigEndian); break;
            case 2: undeltaElements<uint16_t>(p, count, h.bigEndian); break;
            case 4: undeltaElements<uint32_t>(p, count, h.bigEndian); break;
            default: return false;
            }
            break;
        }
        case ItemKind::Raw: undeltaElements<uint8_t>(p, e.descriptor & kRawCountMask, h.bigEndian); break;
        case ItemKind::Nested:
        case ItemKind::Inline: break;
        case ItemKind::Invalid: return false;
        }
    }
    return true;
}

struct Replacement {
    uint32_t index;
    uint8_t* table;  // unpacked nested table, a block of its own
};

// Lays the parent out again with the replaced nested tables; the other items are copied with the
// room they take.
uint8_t* rebuildParent(const uint8_t* parent, const PackedHeader& h, const std::vector<Replacement>& replaced) {
    uint64_t total = h.length;
    for (const Replacement& r : replaced) {
        const PackedEntry e = packedEntry(parent, h, r.index);
        total = total - load32(parent + e.word + 4, h.bigEndian) + load32(r.table + 4, h.bigEndian);
    }
    const uint64_t list = listEnd(h);
    if (total > kMaxUnpackedBytes || total < list) return nullptr;
    auto* out = static_cast<uint8_t*>(ZRVSNewPTRX(static_cast<size_t>(total)));
    if (!out) return nullptr;
    std::memcpy(out, parent, static_cast<size_t>(list));
    store32(out + 4, static_cast<uint32_t>(total), h.bigEndian);
    uint64_t pos = list;
    size_t next = 0;
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(parent, h, i);
        const ItemKind kind = itemKind(e.descriptor);
        if (kind == ItemKind::Inline) continue;
        const uint8_t* src = parent + e.word;
        uint64_t room = 0;
        if (next < replaced.size() && replaced[next].index == i) {
            src = replaced[next++].table;
            room = load32(src + 4, h.bigEndian);
        } else if (!itemRoom(parent, h, e, room)) {
            ZRVSDisposePTRX(out);
            return nullptr;
        }
        // Items that shared their bytes in the parent no longer fit once laid out one by one.
        if (room > total - pos) {
            ZRVSDisposePTRX(out);
            return nullptr;
        }
        std::memcpy(out + pos, src, static_cast<size_t>(room));
        store32(out + kPackedHeaderBytes + 8 * size_t{i} + 4, static_cast<uint32_t>(pos), h.bigEndian);
        pos += room;
    }
    return out;
}

void freeReplacements(std::vector<Replacement>& replaced) {
    for (Replacement& r : replaced) ZRVSDisposePTRX(r.table);
    replaced.clear();
}

uint8_t* unpackAt(uint8_t* table, size_t capacity, int depth) {
    if (depth > kMaxNesting) return nullptr;
    PackedHeader h;
    if (!readPackedHeader(table, capacity, h)) return nullptr;
    uint8_t* cur = table;
    uint8_t* owned = nullptr;  // a block built here, freed on failure
    auto fail = [&]() -> uint8_t* {
        ZRVSDisposePTRX(owned);
        return nullptr;
    };
    if (h.flags & kFlagScrambled) {
        if (!descramble(cur + kPackedHeaderBytes, h.length - kPackedHeaderBytes)) return nullptr;
        h.flags &= ~kFlagScrambled;
        store32(cur + 12, h.flags, h.bigEndian);
    }
    if (h.flags & kFlagCompressed) {
        size_t n = 0;
        uint8_t* body = lzwDecode(cur + kPackedHeaderBytes, h.length - kPackedHeaderBytes, kPackedHeaderBytes,
                                  kMaxUnpackedBytes - kPackedHeaderBytes, &n);
        if (!body) return nullptr;
        if (n % 8 != 0) {
            ZRVSDisposePTRX(body);
            return nullptr;
        }
        std::memcpy(body, cur, kPackedHeaderBytes);
        h.length = static_cast<uint32_t>(kPackedHeaderBytes + n);
        h.flags &= ~kFlagCompressed;
        store32(body + 4, h.length, h.bigEndian);
        store32(body + 12, h.flags, h.bigEndian);
        cur = owned = body;
    }
    if (!checkItems(cur, h)) return fail();
    if (h.flags & kFlagDelta) {
        if (h.flags != kFlagDelta || !undelta(cur, h)) return fail();
        h.flags = 0;
        store32(cur + 12, h.flags, h.bigEndian);
    }
    std::vector<Replacement> replaced;
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(cur, h, i);
        if (itemKind(e.descriptor) != ItemKind::Nested) continue;
        // Bounded by the parent, not by the child's length: an overlapping item unpacked before
        // it may have rewritten that length since the check.
        uint8_t* child = cur + e.word;
        uint8_t* done = unpackAt(child, h.length - e.word, depth + 1);
        if (!done) {
            freeReplacements(replaced);
            return fail();
        }
        if (done != child) {
            try {
                replaced.push_back({i, done});
            } catch (const std::bad_alloc&) {
                ZRVSDisposePTRX(done);
                freeReplacements(replaced);
                return fail();
            }
        }
    }
    if (!replaced.empty()) {
        uint8_t* parent = rebuildParent(cur, h, replaced);
        freeReplacements(replaced);
        if (!parent) return fail();
        ZRVSDisposePTRX(owned);
        cur = owned = parent;
    }
    return cur;
}

void swapItems(uint8_t* table, const PackedHeader& h) {
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(table, h, i);
        if (itemKind(e.descriptor) != ItemKind::Array) continue;
        const uint32_t size = arrayElementSize(e.descriptor);
        if (size == 2 || size == 4)
            ZRVSSwapData(table + e.word, static_cast<int32_t>(size),
                         static_cast<int32_t>(e.descriptor & kArrayCountMask));
    }
    ZRVSSwapData(table, 4, static_cast<int32_t>(4 + 2 * h.count));
}

bool checkUnpacked(const uint8_t* table, size_t capacity, PackedHeader& h) {
    return readPackedHeader(table, capacity, h) && h.flags == 0 && checkItems(table, h);
}

}  // namespace

uint8_t* unpackTable(uint8_t* table, size_t capacity) { return unpackAt(table, capacity, 0); }

bool convertToHostOrder(uint8_t* table, size_t capacity) {
    PackedHeader h;
    if (!checkUnpacked(table, capacity, h)) return false;
    // Children first: their places come from the parent's list, still in stored order.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < h.count; ++i) {
            const PackedEntry e = packedEntry(table, h, i);
            if (itemKind(e.descriptor) != ItemKind::Nested) continue;
            uint8_t* child = table + e.word;
            PackedHeader ch;
            if (!checkUnpacked(child, h.length - e.word, ch)) return false;
            if (pass == 1 && ch.bigEndian != kHostBigEndian) swapItems(child, ch);
        }
    }
    if (h.bigEndian != kHostBigEndian) swapItems(table, h);
    return true;
}

}  // namespace fennow
