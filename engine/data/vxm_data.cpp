/*
 * Reads a whole data file into memory and hands out its sections by tag. Opening and construction
 * parse just the header and directory and raise nothing for a bad header: the directory then stays
 * empty, so the first section request raises. Every accessor goes through CheckedSection, which
 * tests one section's layout, place and checksum before its bytes are used. Numeric and decoded
 * sections are then kept in member caches, while curve tables come back as raw bytes of the file
 * buffer.
 */
#include "engine/data/vxm_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/vxm_exception.h"
#include "engine/data/vxm_face_tables.h"

namespace vxm::data {

// Built byte by byte, so neither the host's byte order nor alignment matters. The caller must
// ensure four readable bytes.
uint32_t ReadLE32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// CRC-32 (the zip polynomial), eight bytes a step through eight tables: the check runs over the
// whole file each time the engine starts.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // t[k][n] is the effect of byte n followed by k zero bytes. It needs the whole of t[0],
        // hence a second loop.
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // The running value folds into the first four bytes only. The first byte has seven more
        // after it in the step, so it takes table 7, and the last takes table 0.
        const uint32_t lo = crc ^ ReadLE32(data + i);
        const uint32_t hi = ReadLE32(data + i + 4);
        crc = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^ tables[4][lo >> 24] ^
              tables[3][hi & 0xFF] ^ tables[2][(hi >> 8) & 0xFF] ^ tables[1][(hi >> 16) & 0xFF] ^ tables[0][hi >> 24];
    }
    for (; i < size; ++i) crc = tables[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

VXMDataFile::VXMDataFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    const size_t size = bytes_.size();
    // The size test comes first, so the magic and version are not read from a shorter buffer.
    if (size < kHeaderBytes || std::memcmp(bytes_.data(), kMagic, 4) != 0 || ReadLE32(bytes_.data() + 4) != kVersion)
        return;
    const uint32_t n = ReadLE32(bytes_.data() + 8);
    // From here on the loop's entry reads stay inside the buffer. The offsets and lengths in the
    // entries are still unchecked.
    if (n > kMaxSections || kHeaderBytes + static_cast<size_t>(n) * kEntryBytes > size) return;
    headerSound_ = true;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = bytes_.data() + kHeaderBytes + kEntryBytes * i;
        directory_.push_back({ReadLE32(e), ReadLE32(e + 4), ReadLE32(e + 8), ReadLE32(e + 12), ReadLE32(e + 16),
                              ReadLE32(e + 20), ReadLE32(e + 24)});
    }
}

// A file that cannot be opened gives an empty buffer, which the constructor treats like a bad
// header.
std::unique_ptr<VXMDataFile> VXMDataFile::Open(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // Read in place into a block of the file's size (when it tells one), not grown chunk by
        // chunk: that copied the file over and over.
        long size = -1;
        if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        if (std::fseek(f, 0, SEEK_SET) != 0) size = -1;
        size_t used = 0;
        // The spare byte lets the end show without doubling the buffer: a 1000-byte file gets
        // 1001, the first read takes 1000, and the next asks for 1 and gets 0.
        bytes.resize(size > 0 ? static_cast<size_t>(size) + 1 : 65536);
        for (;;) {
            // Also keeps the request above zero, so a zero result means end of file or a read
            // error.
            if (used == bytes.size()) bytes.resize(2 * bytes.size());
            const size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, f);
            if (got == 0) break;
            used += got;
        }
        bytes.resize(used);
        std::fclose(f);
    }
    return MakeOwned<VXMDataFile>(std::move(bytes));
}

// The span points into bytes_, so it must not outlive this object.
std::span<const uint8_t> VXMDataFile::CheckedSection(const SectionRule& rule) const {
    const DirectoryEntry* found = nullptr;
    for (const DirectoryEntry& e : directory_)
        if (e.tag == rule.tag) {
            if (found) Raise(kVXMComputation);  // a tag given twice names no one section
            found = &e;
        }
    if (!found) Raise(kVXMComputation);
    const DirectoryEntry& e = *found;
    // 64-bit sums cannot wrap: offset 0xFFFFFFF0 with length 0x20 ends at 0x100000010 and fails
    // the size test, where 32 bits would give 0x10.
    const uint64_t begin = e.offset;
    const uint64_t end = begin + e.length;
    const uint64_t directoryEnd = kHeaderBytes + kEntryBytes * directory_.size();
    if (e.layout != rule.layout || e.elementSize != ElementSize(rule.layout) ||
        (rule.upTo ? e.count > rule.count : e.count != rule.count) ||
        static_cast<uint64_t>(e.count) * e.elementSize != e.length || begin < directoryEnd || end > bytes_.size())
        Raise(kVXMComputation);
    // Ranges are half open, so a section ending at 200 may touch one starting at 200.
    for (const DirectoryEntry& other : directory_) {
        if (&other == &e || other.length == 0) continue;
        const uint64_t otherEnd = static_cast<uint64_t>(other.offset) + other.length;
        if (begin < otherEnd && other.offset < end) Raise(kVXMComputation);
    }
    const uint8_t* data = bytes_.data() + begin;
    // Runs after the bounds tests, since it reads the whole range.
    if (Crc32(data, e.length) != e.crc) Raise(kVXMComputation);
    return {data, static_cast<size_t>(e.length)};
}

// Entry s is a lower bound and entry 256 + s its upper one; equal bounds pass.
std::span<const int32_t> VXMDataFile::SkinHueBounds() {
    const std::span<const int32_t> bounds = Int32Section(kSkinHueBounds, skinHue_);
    for (size_t s = 0; s < 256; ++s)
        if (bounds[s] > bounds[256 + s]) Raise(kVXMComputation);
    return bounds;
}

// An empty cache means not yet decoded. It is filled after the last value passes, so a raise
// leaves it empty and a later call starts over.
std::span<const int32_t> VXMDataFile::Int32Section(const SectionRule& rule, std::vector<int32_t>& cache) {
    if (cache.empty()) {
        const std::span<const uint8_t> raw = CheckedSection(rule);
        std::vector<int32_t> values(rule.count);
        for (uint32_t i = 0; i < rule.count; ++i) {
            const int32_t v = static_cast<int32_t>(ReadLE32(raw.data() + 4 * static_cast<size_t>(i)));
            if (v < rule.minValue || v > rule.maxValue) Raise(kVXMComputation);
            values[i] = v;
        }
        cache = std::move(values);
    }
    return cache;
}

std::span<const uint8_t> VXMDataFile::CurveTable(int32_t index) const {
    if (index < 0 || index >= 8) Raise(kVXMComputation);
    return CheckedSection(kCurveTables[index]);
}

// The set picks the rule and the cache slot together; mixing them would return the other set's
// curves.
std::span<const double> VXMDataFile::GainCurves(int32_t set) {
    if (set != 0 && set != 1) Raise(kVXMComputation);
    return DoubleSection(set == 0 ? kGainCurvesA : kGainCurvesB, gainCurves_[set]);
}

std::span<const double> VXMDataFile::DoubleSection(const SectionRule& rule, std::vector<double>& cache) {
    if (cache.empty()) {
        const std::span<const uint8_t> raw = CheckedSection(rule);
        std::vector<double> values(rule.count);
        for (uint32_t i = 0; i < rule.count; ++i) {
            const uint8_t* at = raw.data() + 8 * static_cast<size_t>(i);
            const uint64_t bits = ReadLE32(at) | static_cast<uint64_t>(ReadLE32(at + 4)) << 32;
            double v;
            std::memcpy(&v, &bits, 8);
            // NaN compares false with both limits, so the range test alone would let it through.
            if (!std::isfinite(v) || v < rule.minValue || v > rule.maxValue) Raise(kVXMComputation);
            values[i] = v;
        }
        cache = std::move(values);
    }
    return cache;
}

// Once filled, the cache is returned whatever the other arguments say, so each cache must belong
// to one rule and shape.
const RpxPrototypeSet& VXMDataFile::PrototypeSection(const SectionRule& rule, int32_t prototypes, int32_t features,
                                                     int32_t classes, std::unique_ptr<RpxPrototypeSet>& cache) {
    if (!cache) {
        // A throwaway cache: `checked` views it during decoding, and just the decoded set is kept.
        std::vector<int32_t> words;
        const std::span<const int32_t> checked = Int32Section(rule, words);
        std::unique_ptr<RpxPrototypeSet> set = MakeOwned<RpxPrototypeSet>();
        if (!DecodePrototypeSet(checked, prototypes, features, classes, *set)) Raise(kVXMComputation);
        cache = std::move(set);
    }
    return *cache;
}

const FaceClassifierTable& VXMDataFile::FaceClassifier() {
    if (!classifier_) {
        const std::span<const uint8_t> raw = CheckedSection(kFaceClassifier);
        std::unique_ptr<FaceClassifierTable> table = MakeOwned<FaceClassifierTable>();
        if (!DecodeClassifier(raw, *table)) Raise(kVXMComputation);
        // Stored after decoding succeeds, so a failed table is never returned by a later call.
        classifier_ = std::move(table);
    }
    return *classifier_;
}

}  // namespace vxm::data
