#include "devices/tables/tv_block.h"

#include <cstring>
#include <new>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_scramble.h"

namespace fennow {

const Conditions& Conditions::none() {
    static const Conditions kNone;
    return kNone;
}

Block::~Block() { release(); }

BlockSource::Fetched FileBlocks::fetch(uint32_t tag) {
    int32_t size = 0;
    auto* bytes = static_cast<uint8_t*>(ZRVSLoadTablePTR(file_, kBlockGroup, static_cast<int32_t>(tag), &size));
    if (!bytes) return {};
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    if (n < kMinBlockBytes || !descramble(bytes, n)) {
        ZRVSFreeTablePTR(bytes);
        return {};
    }
    return {bytes, n, true};
}

TableImage::~TableImage() {
    for (auto& [tag, kept] : kept_) ZRVSFreeTablePTR(kept.bytes);
}

BlockSource::Fetched TableImage::fetch(uint32_t tag) {
    if (auto it = kept_.find(tag); it != kept_.end()) return {it->second.bytes, it->second.size, false};
    Fetched f = FileBlocks(file_).fetch(tag);
    try {
        kept_.emplace(tag, f);
    } catch (const std::bad_alloc&) {
        return f;  // not kept: the caller frees it
    }
    f.owned = false;
    return f;
}

void Block::release() {
    if (owned_) ZRVSFreeTablePTR(bytes_);
    bytes_ = nullptr;
    owned_ = false;
    size_ = 0;
    recordBytes_ = 0;
}

uint16_t Block::field(size_t offset) const { return le16(bytes_ + offset); }

uint32_t Block::column(size_t k) const { return le32(bytes_ + kOffColumns + 4 * k); }

int32_t Block::key(size_t r, size_t k) const { return le32s(record(r) + 4 * k); }

const uint8_t* Block::recordData(size_t r) const { return record(r) + 4 * size_t{keyCount()}; }

bool Block::matches(size_t r, const Conditions& conditions) const {
    for (size_t k = 0; k < keyCount(); ++k) {
        const int32_t want = key(r, k);
        if (want != kAnyValue && want != conditions.value[column(k)]) return false;
    }
    return true;
}

bool Block::load(FILE* file, uint32_t tag) {
    FileBlocks source(file);
    return load(source, tag);
}

bool Block::load(BlockSource& source, uint32_t tag) {
    release();
    const BlockSource::Fetched f = source.fetch(tag);
    if (!f.bytes) return false;
    bytes_ = f.bytes;
    size_ = f.size;
    owned_ = f.owned;
    // Everything below comes from the file: each count is held against the block's own length.
    const size_t room = size_ - kMinBlockBytes;
    if (keyCount() > kMaxKeys) {
        release();
        return false;
    }
    if (kind() == kKindRaw) {
        if (rawLength() > room) {
            release();
            return false;
        }
        return true;
    }
    for (size_t k = 0; k < keyCount(); ++k) {
        if (column(k) >= kConditionCount) {
            release();
            return false;
        }
    }
    const size_t recordBytes = 4 * size_t{keyCount()} + recordDataSize();
    if (recordBytes != 0 && room / recordBytes < recordCount()) {
        release();
        return false;
    }
    recordBytes_ = recordBytes;
    return true;
}

bool readBlock(BlockSource& source, uint32_t tag, const Conditions* conditions, Block& out) {
    for (int hop = 0;; ++hop) {
        if (!out.load(source, tag)) return false;
        if (out.kind() != kKindSelector || !conditions) return true;
        // A chain that leads back to itself would never end.
        if (hop == kMaxSelectorHops || out.recordDataSize() < 4) return false;
        bool found = false;
        for (size_t r = 0; r < out.recordCount() && !found; ++r) {
            if (out.matches(r, *conditions)) {
                tag = le32(out.recordData(r));
                found = true;
            }
        }
        if (!found) return false;
    }
}

namespace {

uint32_t elementSize(uint32_t type) { return type == kType32 ? 4 : type; }

}  // namespace

bool extractValues(const Block& block, const Conditions& conditions, int32_t* out, size_t capacity, bool truncate,
                   size_t& count) {
    count = 0;
    if (!isNumberType(block.elementType())) return false;
    const uint32_t size = elementSize(block.elementType());
    if (block.kind() == kKindRaw) {
        size_t n = block.recordCount();
        if (n * size > block.rawLength()) return false;
        if (n > capacity) {
            if (!truncate) return false;
            n = capacity;
        }
        for (size_t i = 0; i < n; ++i) out[i] = leElement(block.raw() + i * size, size);
        count = n;
        return true;
    }
    bool ok = true;
    block.forEachChosen(conditions, [&](size_t r) {
        const uint8_t* data = block.recordData(r);
        for (size_t e = 0; e < block.elementCount() && ok; ++e) {
            if (count == capacity) {
                ok = truncate;
                return;
            }
            out[count++] = leElement(data + e * size, size);
        }
    });
    return ok;
}

bool extractNumbers(const Block& block, const Conditions& conditions, size_t byteLimit, tagTVCommonV* out,
                    size_t capacity, size_t& count) {
    count = 0;
    if (!isNumberType(block.elementType())) return false;
    const uint32_t size = elementSize(block.elementType());
    const size_t triple = 3 * size_t{size};
    if (block.kind() == kKindRaw) {
        const size_t n = block.recordCount();
        if (n * triple > block.rawLength() || n * triple > byteLimit || n > capacity) return false;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = block.raw() + i * triple;
            out[i] = {leElement(p, size), leElement(p + size, size), leElement(p + 2 * size, size)};
        }
        count = n;
        return true;
    }
    // One record holds exactly one triple.
    if (block.elementCount() != 3) return false;
    size_t n = 0;
    block.forEachChosen(conditions, [&](size_t) { ++n; });
    if (n * triple > byteLimit || n > capacity) return false;
    block.forEachChosen(conditions, [&](size_t r) {
        const uint8_t* p = block.recordData(r);
        out[count++] = {leElement(p, size), leElement(p + size, size), leElement(p + 2 * size, size)};
    });
    return true;
}

namespace {

void copyEntry(const uint8_t* p, tagTVCommonS& e) {
    e.id = le32s(p);
    std::memcpy(e.text, p + 4, kTextBytes);
    e.flag = le32s(p + 4 + kTextBytes);
}

void copyText(const uint8_t* p, tagTVCommonS& e) {
    e.id = 0;
    std::memcpy(e.text, p, kTextBytes);
    e.flag = 1;
}

}  // namespace

bool extractStrings(const Block& block, const Conditions& conditions, size_t byteLimit, tagTVCommonS* out,
                    size_t capacity, size_t& count) {
    count = 0;
    const uint32_t type = block.elementType();
    if (!isStringType(type)) return false;
    const size_t unit = type == kTypeEntry ? kEntryBytes : kTextBytes;
    size_t n = 0;
    if (block.kind() == kKindRaw) {
        n = block.recordCount();
        if (n * unit > block.rawLength()) return false;
    } else {
        const size_t perRecord = type == kTypeEntry ? 1 : block.elementCount();
        block.forEachChosen(conditions, [&](size_t) { n += perRecord; });
    }
    if (n * unit > byteLimit || n > capacity) return false;
    auto put = [&](const uint8_t* p) {
        if (type == kTypeEntry)
            copyEntry(p, out[count++]);
        else
            copyText(p, out[count++]);
    };
    if (block.kind() == kKindRaw) {
        for (size_t i = 0; i < n; ++i) put(block.raw() + i * unit);
        return true;
    }
    block.forEachChosen(conditions, [&](size_t r) {
        const uint8_t* data = block.recordData(r);
        const size_t perRecord = type == kTypeEntry ? 1 : block.elementCount();
        for (size_t e = 0; e < perRecord; ++e) put(data + e * unit);
    });
    return true;
}

}  // namespace fennow
