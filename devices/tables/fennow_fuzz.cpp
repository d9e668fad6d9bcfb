// libFuzzer over the reader. The first byte chooses what the rest is read as: a packed table on its
// own, or a whole table file with one of the queries that its keys suggest (the main information, a
// number or string category, or a table, unpacked), and a number category asked through a kept
// table image, which must answer what the file answers. One query per input keeps the search fast; all
// of them per input ran some 24 inputs a second. Run by hand (FORMAT.md).
//
// A flipped bit in a scrambled block garbles all of it, so half of the mutations are made on the
// descrambled blocks and the blocks scrambled again afterwards.
#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_format.h"
#include "devices/tables/tv_packed.h"
#include "devices/tables/tv_query.h"
#include "devices/tables/tv_scramble.h"
#include "devices/tables/writer/tv_dump.h"

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// Calls f on the bytes of every block that the group-8 tag list names and that lies inside.
template <class F>
void forEachBlock(uint8_t* data, size_t size, F f) {
    if (size < fennow::kFileHeaderBytes) return;
    const uint64_t list = fennow::le32(data + fennow::kBlockGroup);
    if (list + 4 > size) return;
    const uint64_t count = fennow::le32(data + list);
    for (uint64_t i = 0; i < count && list + 4 + 12 * (i + 1) <= size; ++i) {
        const uint8_t* e = data + list + 4 + 12 * i;
        const uint64_t offset = fennow::le32(e + 8);
        if (fennow::le32s(e) != fennow::kBlockGroup || offset + 4 > size) continue;
        const uint64_t length = fennow::le32(data + offset);
        if (length > 0 && length <= size - offset - 4) f(data + offset + 4, static_cast<size_t>(length));
    }
}

// The category asked of the file, then twice of an image of it (the second time from the blocks it
// kept): a difference is a fault.
void compareWithImage(FILE* file, int32_t category) {
    static tagTVCommonV direct[kTVCategoryMaxV], kept[kTVCategoryMaxV];
    const int32_t n = fennow::queryCategoryV(file, category, nullptr, 0, direct, kTVCategoryMaxV);
    fennow::TableImage image(file);
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t k = fennow::queryCategoryV(image, category, nullptr, 0, kept, kTVCategoryMaxV);
        if (k != n || (n > 0 && std::memcmp(direct, kept, sizeof direct[0] * static_cast<size_t>(n)) != 0))
            __builtin_trap();
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    if ((seed & 1) || size < 1 || maxSize < 1) return LLVMFuzzerMutate(data, size, maxSize);
    // The chooser byte stays as it is; the table file behind it is mutated.
    forEachBlock(data + 1, size - 1, fennow::descramble);
    size = 1 + LLVMFuzzerMutate(data + 1, size - 1, maxSize - 1);
    forEachBlock(data + 1, size - 1, fennow::scramble);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    if (inputSize < 2) return 0;
    const unsigned chooser = input[0];
    const uint8_t* data = input + 1;
    const size_t size = inputSize - 1;
    if (chooser % 5 == 4) {
        if (auto* table = static_cast<uint8_t*>(ZRVSNewPTRX(size))) {
            std::memcpy(table, data, size);
            uint8_t* unpacked = fennow::unpackTable(table, size);
            fennow::PackedHeader h;
            if (unpacked && fennow::readPackedHeader(unpacked, SIZE_MAX, h))
                fennow::convertToHostOrder(unpacked, h.length);
            if (unpacked != table) ZRVSDisposePTRX(unpacked);
            ZRVSDisposePTRX(table);
        }
        return 0;
    }
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    NullBuffer sink;
    std::ostream out(&sink);
    fennow::writer::dumpOneQuery(file, out, chooser % 5 + 4 * (chooser / 5));
    compareWithImage(file, static_cast<int32_t>(chooser / 5));
    std::fclose(file);
    return 0;
}
