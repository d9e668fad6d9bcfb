#include "devices/tables/writer/tv_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_scramble.h"

namespace fennow::writer {
namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool big = false) { store16(b.data() + at, v, big); }
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big = false) { store32(b.data() + at, v, big); }

void append(std::vector<uint8_t>& b, uint64_t v, uint32_t size, bool big) {
    const size_t at = b.size();
    b.resize(at + size);
    for (uint32_t i = 0; i < size; ++i) b[at + (big ? size - 1 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
}

void padTo(std::vector<uint8_t>& b, size_t multiple) { b.resize((b.size() + multiple - 1) / multiple * multiple); }

// A value must fit the element width, read either signed or unsigned.
bool fits(int64_t v, uint32_t size) {
    if (size >= 8) return true;
    const int64_t lo = -(int64_t{1} << (8 * size - 1));
    const int64_t hi = (int64_t{1} << (8 * size)) - 1;
    return v >= lo && v <= hi;
}

uint32_t typeSize(uint16_t type) { return type == kType32 ? 4 : type; }

bool appendText(std::vector<uint8_t>& b, const std::string& text, std::string* error) {
    if (text.size() > kTextBytes) return fail(error, "text longer than 256 bytes: \"" + text.substr(0, 32) + "...\"");
    const size_t at = b.size();
    b.resize(at + kTextBytes);
    std::memcpy(b.data() + at, text.data(), text.size());
    return true;
}

// One record's data (or one raw item) in its element type; `elements` pads number and text data.
bool appendData(std::vector<uint8_t>& b, const Block& block, const Record& r, size_t elements, bool padded,
                std::string* error) {
    const uint16_t type = block.elementType;
    if (type == kType8 || type == kType16 || type == kType32) {
        if (r.values.size() > elements) return fail(error, "record has more values than the block's element count");
        const uint32_t size = typeSize(type);
        for (size_t e = 0; e < elements; ++e) {
            const int64_t v = e < r.values.size() ? r.values[e] : 0;
            if (!fits(v, size))
                return fail(error, "value " + std::to_string(v) + " does not fit " + std::to_string(size) + " bytes");
            append(b, static_cast<uint64_t>(v), size, false);
        }
        if (padded) padTo(b, 4);
        return true;
    }
    if (type == kTypeEntry) {
        if (r.values.size() != 2 || r.texts.size() != 1)
            return fail(error, "a string entry is an id, a text and a flag");
        for (int64_t v : r.values)
            if (!fits(v, 4)) return fail(error, "id or flag " + std::to_string(v) + " does not fit 32 bits");
        append(b, static_cast<uint64_t>(r.values[0]), 4, false);
        if (!appendText(b, r.texts[0], error)) return false;
        append(b, static_cast<uint64_t>(r.values[1]), 4, false);
        return true;
    }
    if (type == kTypeText) {
        if (r.texts.size() > elements) return fail(error, "record has more texts than the block's element count");
        for (size_t e = 0; e < elements; ++e)
            if (!appendText(b, e < r.texts.size() ? r.texts[e] : std::string(), error)) return false;
        return true;
    }
    return true;  // unknown types carry no data
}

size_t defaultElements(const Block& block) {
    size_t e = 0;
    if (block.kind == kKindRaw) {
        for (const Record& r : block.records)
            e += block.elementType == kTypeText    ? r.texts.size()
                 : block.elementType == kTypeEntry ? 1
                                                   : r.values.size();
        return e;
    }
    if (block.elementType == kTypeEntry) return 1;
    for (const Record& r : block.records)
        e = std::max(e, block.elementType == kTypeText ? r.texts.size() : r.values.size());
    return e;
}

}  // namespace

bool encodeBlock(const Block& block, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    if (block.faults.empty) return true;
    if (block.columns.size() > kMaxKeys) return fail(error, "more than 16 key columns");
    if (block.records.size() > 0xFFFF) return fail(error, "more than 65535 records");
    const size_t elements = block.elementCount ? *block.elementCount : defaultElements(block);
    if (elements > 0xFFFF) return fail(error, "more than 65535 elements");

    std::vector<uint8_t> b(kBlockHeaderBytes, 0);
    if (block.kind == kKindRaw) {
        for (const Record& r : block.records) {
            const size_t items = block.elementType == kTypeText ? r.texts.size() : r.values.size();
            if (!appendData(b, block, r, block.elementType == kTypeEntry ? 1 : items, false, error)) return false;
        }
        put32(b, kOffColumns, static_cast<uint32_t>(b.size() - kBlockHeaderBytes));
        padTo(b, 4);
    } else {
        for (size_t k = 0; k < block.columns.size(); ++k) put32(b, kOffColumns + 4 * k, block.columns[k]);
        for (const Record& r : block.records) {
            if (r.keys.size() != block.columns.size())
                return fail(error, "record has " + std::to_string(r.keys.size()) + " keys, the block " +
                                       std::to_string(block.columns.size()) + " columns");
            for (int32_t key : r.keys) append(b, static_cast<uint32_t>(key), 4, false);
            if (!appendData(b, block, r, elements, true, error)) return false;
        }
    }
    const BlockFaults& f = block.faults;
    put16(b, kOffKind, block.kind);
    put16(b, kOffReserved, block.reserved);
    put16(b, kOffKeyCount, f.keyCount.value_or(static_cast<uint16_t>(block.columns.size())));
    put16(b, kOffElementCount, f.elementCount.value_or(static_cast<uint16_t>(elements)));
    put16(b, kOffElementType, f.elementType.value_or(block.elementType));
    put16(b, kOffRecordCount, f.recordCount.value_or(static_cast<uint16_t>(block.records.size())));
    if (f.rawLength) put32(b, kOffColumns, *f.rawLength);
    b.resize(b.size() - std::min(f.cutBytes, b.size()));
    padTo(b, 4);
    b.resize(b.size() + kTrailerBytes);
    scramble(b.data(), b.size());
    b.resize(b.size() + f.extraBytes);
    out = std::move(b);
    return true;
}

namespace {

bool encodePacked(const PackedTable& t, bool big, std::vector<uint8_t>& b, std::string* error) {
    const size_t n = t.items.size();
    b.assign(kPackedHeaderBytes + 8 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        const PackedItem& item = t.items[i];
        uint32_t descriptor = 0;
        uint32_t word = 0;
        std::vector<uint8_t> payload;
        uint64_t room = 0;
        switch (item.kind) {
        case PackedItem::Kind::Array: {
            const uint32_t size = item.elementSize;
            if (size != 1 && size != 2 && size != 4 && size != 8)
                return fail(error, "array element size must be 1, 2, 4 or 8");
            if (item.values.size() > kArrayCountMask) return fail(error, "array too long");
            if (t.delta && size == 8) return fail(error, "delta coding takes arrays of 1, 2 or 4 bytes only");
            uint64_t last = 0;
            for (int64_t v : item.values) {
                if (!fits(v, size))
                    return fail(
                        error, "array value " + std::to_string(v) + " does not fit " + std::to_string(size) + " bytes");
                const auto u = static_cast<uint64_t>(v);
                append(payload, t.delta ? u - last : u, size, big);
                last = u;
            }
            descriptor = arrayDescriptor(size, static_cast<uint32_t>(item.values.size()));
            room = roundUp8(payload.size());
            break;
        }
        case PackedItem::Kind::Raw: {
            if (item.bytes.size() > kRawCountMask) return fail(error, "raw run too long");
            payload = item.bytes;
            if (t.delta)
                for (size_t k = payload.size(); k-- > 1;)
                    payload[k] = static_cast<uint8_t>(payload[k] - payload[k - 1]);
            descriptor = kDescRaw << 24 | static_cast<uint32_t>(item.bytes.size());
            room = rawRoom(payload.size());
            break;
        }
        case PackedItem::Kind::Nested:
            if (item.table.size() != 1) return fail(error, "a nested item holds exactly one table");
            if (!encodePacked(item.table[0], big, payload, error)) return false;
            descriptor = kDescNested << 24;
            room = payload.size();
            break;
        case PackedItem::Kind::Inline:
            descriptor = kDescInline << 24;
            word = item.inlineValue;
            break;
        }
        if (item.kind != PackedItem::Kind::Inline) {
            word = static_cast<uint32_t>(b.size());
            b.insert(b.end(), payload.begin(), payload.end());
            b.resize(word + room);
        }
        put32(b, kPackedHeaderBytes + 8 * i, item.descriptor.value_or(descriptor), big);
        put32(b, kPackedHeaderBytes + 8 * i + 4, item.offset.value_or(word), big);
    }
    uint32_t flags =
        (t.scramble ? kFlagScrambled : 0) | (t.compress ? kFlagCompressed : 0) | (t.delta ? kFlagDelta : 0);
    if (t.compress) {
        const std::vector<uint8_t> stream =
            t.faults.stream
                ? *t.faults.stream
                : lzwEncode(b.data() + kPackedHeaderBytes, b.size() - kPackedHeaderBytes, !t.faults.omitEndCode);
        b.resize(kPackedHeaderBytes);
        b.insert(b.end(), stream.begin(), stream.end());
        // A scrambled body ends in the trailer: keep four bytes behind the stream for it.
        b.resize(kPackedHeaderBytes + roundUp8(stream.size() + (t.scramble ? kTrailerBytes : 0)));
    } else if (t.scramble) {
        b.resize(b.size() + 8);
    }
    if (b.size() > 0xFFFFFFF0u) return fail(error, "packed table too large");
    put32(b, 0, kPackedMagic, big);
    put32(b, 4, static_cast<uint32_t>(b.size()), big);
    put32(b, 8, static_cast<uint32_t>(n), big);
    put32(b, 12, flags, big);
    if (t.scramble) scramble(b.data() + kPackedHeaderBytes, b.size() - kPackedHeaderBytes);
    if (t.faults.length) put32(b, 4, *t.faults.length, big);
    if (t.faults.count) put32(b, 8, *t.faults.count, big);
    if (t.faults.flags) put32(b, 12, *t.faults.flags, big);
    return true;
}

}  // namespace

bool encodePackedTable(const PackedTable& table, std::vector<uint8_t>& out, std::string* error) {
    return encodePacked(table, table.bigEndian, out, error);
}

bool encodeTableFile(const TableFile& file, std::vector<uint8_t>& out, std::string* error) {
    struct Listed {
        int32_t group;
        uint32_t id;
        uint32_t offset;
    };
    std::vector<Listed> listed;
    std::set<std::pair<int32_t, uint32_t>> seen;
    out.assign(kFileHeaderBytes, 0);
    std::memcpy(out.data(), kFileMagic, 4);
    put32(out, 4, kFileVersion);
    auto store = [&](int32_t group, uint32_t id, const std::vector<uint8_t>& bytes) {
        if (id == 0) return fail(error, "tag 0 is not allowed: it ends a directory list");
        if (group != kBlockGroup && group != kPackedGroup)
            return fail(error, "group " + std::to_string(group) + " is neither 8 nor 12");
        if (!seen.insert({group, id}).second)
            return fail(error, "tag " + std::to_string(id) + " used twice in group " + std::to_string(group));
        if (out.size() + 4 + bytes.size() > 0x7FFFFFFF) return fail(error, "table file too large");
        listed.push_back({group, id, static_cast<uint32_t>(out.size())});
        append(out, bytes.size(), 4, false);
        out.insert(out.end(), bytes.begin(), bytes.end());
        padTo(out, 4);
        return true;
    };
    std::vector<uint8_t> bytes;
    for (const Block& block : file.blocks) {
        if (!encodeBlock(block, bytes, error) || !store(kBlockGroup, block.tag, bytes)) {
            if (error) *error = "block " + std::to_string(block.tag) + ": " + *error;
            return false;
        }
    }
    for (const PackedBlock& p : file.packed) {
        if (p.bytes)
            bytes = *p.bytes;
        else if (!encodePackedTable(p.table, bytes, error))
            return fail(error, "packed table " + std::to_string(p.id) + ": " + (error ? *error : ""));
        if (!store(p.group, static_cast<uint32_t>(p.id), bytes)) return false;
    }
    for (int32_t group : {kBlockGroup, kPackedGroup}) {
        size_t count = 0;
        for (const Listed& l : listed) count += l.group == group;
        if (count == 0) continue;
        put32(out, static_cast<size_t>(group), static_cast<uint32_t>(out.size()));
        append(out, count, 4, false);
        for (const Listed& l : listed) {
            if (l.group != group) continue;
            append(out, static_cast<uint32_t>(l.group), 4, false);
            append(out, l.id, 4, false);
            append(out, l.offset, 4, false);
        }
    }
    return true;
}

bool writeTableFile(const TableFile& file, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!encodeTableFile(file, bytes, error)) return false;
    // Whole or not at all: a reader never sees half a file.
    const std::string temporary = path + ".partial";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return fail(error, "cannot create " + temporary);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail(error, "cannot write " + path);
    }
    return true;
}

namespace {

// Codes most significant bit first, each in the width that the decoder will read it with.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

    void emit(uint32_t code) {
        bits_ = bits_ << width_ | code;
        count_ += width_;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<uint8_t>(bits_ >> count_));
        }
        // Follow the decoder: it adds an entry for every code but the first after a clear.
        if (code == kLzwClear) {
            width_ = kLzwMinBits;
            next_ = kLzwFirstFree;
            afterClear_ = true;
        } else if (code != kLzwEnd) {
            if (afterClear_) {
                afterClear_ = false;
            } else if (++next_ == (1u << width_) - 1 && width_ < kLzwMaxBits) {
                ++width_;
            }
        }
    }
    void finish() {
        if (count_ > 0) out_.push_back(static_cast<uint8_t>(bits_ << (8 - count_)));
        count_ = 0;
    }
    uint32_t decoderNext() const { return next_; }

private:
    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;
    uint32_t count_ = 0;
    uint32_t width_ = kLzwMinBits;
    uint32_t next_ = kLzwFirstFree;
    bool afterClear_ = true;
};

}  // namespace

std::vector<uint8_t> lzwEncode(const uint8_t* data, size_t length, bool endCode) {
    std::vector<uint8_t> out;
    CodeWriter w(out);
    // Dictionary slots by (prefix code, byte); a slot counts only in the generation that wrote it,
    // so a clear costs nothing.
    std::vector<uint32_t> slots(size_t{kLzwCodes} * 256, 0);
    uint32_t generation = 1;
    uint32_t nextCode = kLzwFirstFree;
    w.emit(kLzwClear);
    int32_t current = -1;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t k = data[i];
        if (current < 0) {
            current = k;
            continue;
        }
        uint32_t& slot = slots[static_cast<size_t>(current) * 256 + k];
        if (slot >> 12 == generation) {
            current = static_cast<int32_t>(slot & 0xFFF);
            continue;
        }
        w.emit(static_cast<uint32_t>(current));
        slot = generation << 12 | nextCode++;
        if (nextCode == kLzwEncoderClearAt) {
            w.emit(kLzwClear);
            nextCode = kLzwFirstFree;
            ++generation;
        }
        current = k;
    }
    if (current >= 0) w.emit(static_cast<uint32_t>(current));
    if (endCode) w.emit(kLzwEnd);
    w.finish();
    return out;
}

std::vector<uint8_t> lzwBomb(size_t outputBytes) {
    // After a literal, each code names the entry being made (previous string plus its own first
    // byte), so every string is one byte longer than the last.
    std::vector<uint8_t> out;
    CodeWriter w(out);
    size_t produced = 0;
    w.emit(kLzwClear);
    while (produced < outputBytes) {
        w.emit(0);
        size_t length = 1;
        produced += length;
        while (w.decoderNext() < kLzwEncoderClearAt && produced < outputBytes) {
            w.emit(w.decoderNext());
            produced += ++length;
        }
        if (produced < outputBytes) w.emit(kLzwClear);
    }
    w.emit(kLzwEnd);
    w.finish();
    return out;
}

Record numberRecord(std::vector<int32_t> keys, int32_t id, int32_t value, int32_t flag) {
    return {std::move(keys), {id, value, flag}, {}};
}

Record stringRecord(std::vector<int32_t> keys, int32_t id, std::string text, int32_t flag) {
    return {std::move(keys), {id, flag}, {std::move(text)}};
}

Record selectorRecord(std::vector<int32_t> keys, uint32_t next) { return {std::move(keys), {next}, {}}; }

Block rawValues(uint32_t tag, const std::vector<int64_t>& values, uint16_t type) {
    Block b;
    b.tag = tag;
    b.kind = kKindRaw;
    b.elementType = type;
    for (int64_t v : values) b.records.push_back({{}, {v}, {}});
    return b;
}

PackedItem arrayItem(uint32_t elementSize, std::vector<int64_t> values) {
    PackedItem item;
    item.kind = PackedItem::Kind::Array;
    item.elementSize = elementSize;
    item.values = std::move(values);
    return item;
}

PackedItem inlineItem(uint32_t value) {
    PackedItem item;
    item.kind = PackedItem::Kind::Inline;
    item.inlineValue = value;
    return item;
}

PackedItem rawItem(std::vector<uint8_t> bytes) {
    PackedItem item;
    item.kind = PackedItem::Kind::Raw;
    item.bytes = std::move(bytes);
    return item;
}

PackedItem nestedItem(PackedTable table) {
    PackedItem item;
    item.kind = PackedItem::Kind::Nested;
    item.table.push_back(std::move(table));
    return item;
}

}  // namespace fennow::writer
