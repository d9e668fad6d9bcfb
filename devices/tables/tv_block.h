// The block reader: fetches a block of group 8 by tag, descrambles it, checks its header against
// its length and follows selector chains by condition values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>

#include "devices/tables/fennow.h"
#include "devices/tables/tv_format.h"

namespace fennow {

// Condition values indexed by condition id; -1 where the query gives none.
struct Conditions {
    std::array<int32_t, kConditionCount> value;
    Conditions() { value.fill(kNotGiven); }
    // Every value -1: what blocks read without conditions are matched against.
    static const Conditions& none();
};

// Where a query's blocks come from. Every query answers the same whatever its source.
class BlockSource {
public:
    // The descrambled bytes of the block with the tag; null when it is missing, empty, shorter
    // than a block's header and trailer or not a multiple of 4 bytes. Owned bytes are the
    // caller's (ZRVSFreeTablePTR); borrowed ones stay the source's.
    struct Fetched {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        bool owned = false;
    };
    virtual Fetched fetch(uint32_t tag) = 0;

protected:
    ~BlockSource() = default;
};

// Each block read from the file and descrambled when it is asked for.
class FileBlocks final : public BlockSource {
public:
    explicit FileBlocks(FILE* file) : file_(file) {}
    Fetched fetch(uint32_t tag) override;

private:
    FILE* file_;
};

// A table kept by its caller across queries: each block is read and descrambled the first time
// it is asked for and lent out afterwards. The file stays the caller's and must outlive it.
class TableImage final : public BlockSource {
public:
    explicit TableImage(FILE* file) : file_(file) {}
    ~TableImage();
    TableImage(const TableImage&) = delete;
    TableImage& operator=(const TableImage&) = delete;
    Fetched fetch(uint32_t tag) override;
    FILE* file() const { return file_; }

private:
    FILE* file_;
    std::map<uint32_t, Fetched> kept_;  // a missing block is kept as null bytes
};

// A descrambled block whose records are known to lie inside it.
class Block {
public:
    Block() = default;
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // False, and the block left empty, when it is missing, empty, not a multiple of 4 bytes or
    // its header does not fit its length.
    bool load(FILE* file, uint32_t tag);
    bool load(BlockSource& source, uint32_t tag);

    uint16_t kind() const { return field(kOffKind); }
    uint16_t reserved() const { return field(kOffReserved); }
    uint16_t keyCount() const { return field(kOffKeyCount); }
    uint16_t elementCount() const { return field(kOffElementCount); }
    uint16_t elementType() const { return field(kOffElementType); }
    uint16_t recordCount() const { return field(kOffRecordCount); }
    uint32_t column(size_t k) const;

    // Raw blocks (kind 1).
    uint32_t rawLength() const { return column(0); }
    const uint8_t* raw() const { return bytes_ + kBlockHeaderBytes; }

    // Records (every other kind): keys, then data.
    int32_t key(size_t record, size_t k) const;
    const uint8_t* recordData(size_t record) const;
    size_t recordDataSize() const { return recordDataBytes(elementType(), elementCount()); }
    bool matches(size_t record, const Conditions& conditions) const;

    // Visits the records that the kind chooses: the first match for kind 2, every match in
    // order for the others.
    template <class Visit>
    void forEachChosen(const Conditions& conditions, Visit visit) const {
        for (size_t r = 0; r < recordCount(); ++r) {
            if (!matches(r, conditions)) continue;
            visit(r);
            if (kind() == kKindFirstMatch) return;
        }
    }

private:
    uint16_t field(size_t offset) const;
    const uint8_t* record(size_t r) const { return bytes_ + kBlockHeaderBytes + r * recordBytes_; }
    void release();

    uint8_t* bytes_ = nullptr;
    bool owned_ = false;
    size_t size_ = 0;
    size_t recordBytes_ = 0;
};

// Reads the block with the tag. With conditions, selectors are followed to the final block (at
// most kMaxSelectorHops of them); without, the first block is final whatever its kind.
bool readBlock(BlockSource& source, uint32_t tag, const Conditions* conditions, Block& out);

// Data of a final block. Each fails on a descriptor that does not fit what is asked, when the
// data would exceed byteLimit (the buffer the query reads a block into), or when there are more
// entries than capacity; nothing is written then.
//
// Values of type 1, 2 or 4 (header, directory). With truncate, values past capacity are dropped.
bool extractValues(const Block& block, const Conditions& conditions, int32_t* out, size_t capacity, bool truncate,
                   size_t& count);
// Number entries: triples of type 1, 2 or 4, widened with their sign.
bool extractNumbers(const Block& block, const Conditions& conditions, size_t byteLimit, tagTVCommonV* out,
                    size_t capacity, size_t& count);
// String entries: whole entries (type 264), or texts (type 256) that get id 0 and flag 1.
bool extractStrings(const Block& block, const Conditions& conditions, size_t byteLimit, tagTVCommonS* out,
                    size_t capacity, size_t& count);

inline bool isNumberType(uint32_t type) { return type == kType8 || type == kType16 || type == kType32; }
inline bool isStringType(uint32_t type) { return type == kTypeText || type == kTypeEntry; }

}  // namespace fennow
