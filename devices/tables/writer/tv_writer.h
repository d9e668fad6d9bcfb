// The table writer: an in-memory form of a device-table file and its encoders (block layout and
// scrambling, packed-table item layout, delta coding, LZW). tvtool builds files from text sources
// with it; tests build ordinary and deliberately malformed files with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/tables/tv_format.h"

namespace fennow::writer {

// One record: its keys, then its data. Number blocks and selectors use `values` (a selector's
// single value is the next block's tag); a whole string entry (type 264) uses values {id, flag}
// and one text; text blocks (type 256) use `texts`. In a raw block (kind 1) records carry no keys
// and their data are laid one after the other.
struct Record {
    std::vector<int32_t> keys;
    std::vector<int64_t> values;
    std::vector<std::string> texts;  // at most 256 bytes each; 256 leaves no terminator
};

// Header fields written as given instead of as computed, and damage done to the stored bytes:
// the malformed blocks of the tests.
struct BlockFaults {
    std::optional<uint16_t> keyCount;
    std::optional<uint16_t> elementCount;
    std::optional<uint16_t> elementType;
    std::optional<uint16_t> recordCount;
    std::optional<uint32_t> rawLength;
    size_t cutBytes = 0;    // taken off the end of the records before the trailer is added
    size_t extraBytes = 0;  // appended after scrambling
    bool empty = false;     // stored with length 0
};

struct Block {
    uint32_t tag = 0;
    uint16_t kind = kKindAllMatch;
    uint16_t reserved = 0;
    uint16_t elementType = kType32;
    std::optional<uint16_t> elementCount;  // default: the longest record's data (1 for type 264)
    std::vector<uint32_t> columns;         // the condition id of each key column
    std::vector<Record> records;
    BlockFaults faults;
};

struct PackedTable;

struct PackedItem {
    enum class Kind { Array, Inline, Raw, Nested };
    Kind kind = Kind::Array;
    uint32_t elementSize = 4;     // arrays: 1, 2, 4 or 8 bytes
    std::vector<int64_t> values;  // arrays: stored modulo the element width
    uint32_t inlineValue = 0;
    std::vector<uint8_t> bytes;          // raw runs
    std::vector<PackedTable> table;      // nested: exactly one
    std::optional<uint32_t> descriptor;  // fault: written instead of the computed descriptor
    std::optional<uint32_t> offset;      // fault: written instead of the item's offset
};

struct PackedFaults {
    std::optional<uint32_t> length;
    std::optional<uint32_t> count;
    std::optional<uint32_t> flags;
    bool omitEndCode = false;                    // an LZW stream without its end code
    std::optional<std::vector<uint8_t>> stream;  // stored instead of the compressed body
};

struct PackedTable {
    std::vector<PackedItem> items;
    bool scramble = false;
    bool compress = false;
    bool delta = false;
    bool bigEndian = false;  // the whole table, nested tables included, in the other byte order
    PackedFaults faults;
};

struct PackedBlock {
    int32_t group = kPackedGroup;  // 8 or 12
    int32_t id = 0;
    PackedTable table;
    std::optional<std::vector<uint8_t>> bytes;  // stored instead of the serialised table
};

struct TableFile {
    std::vector<Block> blocks;  // group 8
    std::vector<PackedBlock> packed;
};

// The stored bytes of one block, scrambled. False (and a reason) for values that do not fit.
bool encodeBlock(const Block& block, std::vector<uint8_t>& out, std::string* error = nullptr);
// The stored bytes of a packed table: items laid out, delta-coded, compressed and scrambled as
// its flags say.
bool encodePackedTable(const PackedTable& table, std::vector<uint8_t>& out, std::string* error = nullptr);
// A whole table file. Tags must be unique in their group and not 0.
bool encodeTableFile(const TableFile& file, std::vector<uint8_t>& out, std::string* error = nullptr);
bool writeTableFile(const TableFile& file, const std::string& path, std::string* error = nullptr);

// LZW in the reader's variant: a clear code first and before code 4095, an end code last.
std::vector<uint8_t> lzwEncode(const uint8_t* data, size_t length, bool endCode = true);
// A short stream that decodes to at least `outputBytes` zero bytes.
std::vector<uint8_t> lzwBomb(size_t outputBytes);

// Convenience builders.
Record numberRecord(std::vector<int32_t> keys, int32_t id, int32_t value, int32_t flag);
Record stringRecord(std::vector<int32_t> keys, int32_t id, std::string text, int32_t flag);
Record selectorRecord(std::vector<int32_t> keys, uint32_t next);
Block rawValues(uint32_t tag, const std::vector<int64_t>& values, uint16_t type = kType32);
PackedItem arrayItem(uint32_t elementSize, std::vector<int64_t> values);
PackedItem inlineItem(uint32_t value);
PackedItem rawItem(std::vector<uint8_t> bytes);
PackedItem nestedItem(PackedTable table);

}  // namespace fennow::writer
