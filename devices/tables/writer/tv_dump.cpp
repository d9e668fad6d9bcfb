#include "devices/tables/writer/tv_dump.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "devices/tables/fennow.h"
#include "devices/tables/tv_block.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_packed.h"
#include "devices/tables/tv_query.h"

namespace fennow::writer {
namespace {

// The condition values that a path through the file asks for; -1 for "not given".
using Assignment = std::map<uint32_t, int32_t>;
using Leaf = std::function<void(const Block&, const Assignment&)>;

// Narrows the assignment by a record's keys; false when a key contradicts it.
bool narrow(Assignment& a, const Block& b, size_t r) {
    for (size_t k = 0; k < b.keyCount(); ++k) {
        const int32_t key = b.key(r, k);
        if (key == kAnyValue) continue;
        const auto [it, fresh] = a.try_emplace(b.column(k), key);
        if (!fresh && it->second != key) return false;
    }
    return true;
}

// Walks selector chains from a tag along every record, down to the final blocks. The budget
// bounds the walk over files whose selectors branch back into themselves.
class Walker {
public:
    explicit Walker(FILE* file) : file_(file) {}

    void walk(uint32_t tag, const Assignment& a, const Leaf& leaf, int hops = 0) {
        if (budget_ <= 0) return;
        --budget_;
        Block b;
        if (!b.load(file_, tag)) return;
        if (b.kind() != kKindSelector) {
            leaf(b, a);
            return;
        }
        if (hops >= kMaxSelectorHops || b.recordDataSize() < 4) return;
        for (size_t r = 0; r < b.recordCount(); ++r) {
            Assignment x = a;
            if (narrow(x, b, r)) walk(le32(b.recordData(r)), x, leaf, hops + 1);
        }
    }

private:
    FILE* file_;
    int budget_ = 20000;
};

// The assignment itself and each one narrowed by a record of the final block.
void collect(const Block& b, const Assignment& a, std::set<Assignment>& found) {
    found.insert(a);
    if (b.kind() == kKindRaw) return;
    for (size_t r = 0; r < b.recordCount(); ++r) {
        Assignment x = a;
        if (narrow(x, b, r)) found.insert(x);
    }
}

// The tag lists that a directory's final block holds, each with the assignment that chooses it.
void tagLists(const Block& b, const Assignment& a,
              const std::function<void(const Assignment&, std::vector<uint32_t>)>& f) {
    if (!isNumberType(b.elementType())) return;
    const uint32_t size = b.elementType() == kType32 ? 4 : b.elementType();
    auto take = [&](const uint8_t* p, size_t n, const Assignment& x) {
        std::vector<uint32_t> tags;
        for (size_t i = 0; i < n && tags.size() < kMaxDirectoryTags; ++i) {
            const auto t = static_cast<uint32_t>(leElement(p + i * size, size));
            if (t == 0) break;
            tags.push_back(t);
        }
        f(x, std::move(tags));
    };
    if (b.kind() == kKindRaw) {
        take(b.raw(), std::min<size_t>(b.recordCount(), b.rawLength() / size), a);
        return;
    }
    for (size_t r = 0; r < b.recordCount(); ++r) {
        Assignment x = a;
        if (narrow(x, b, r)) take(b.recordData(r), b.elementCount(), x);
    }
}

struct Query {
    int32_t id;  // category or table id: condition 1
    std::vector<tagTVCommonV> conditions;
    bool operator<(const Query& o) const {
        if (id != o.id) return id < o.id;
        return std::lexicographical_compare(conditions.begin(), conditions.end(), o.conditions.begin(),
                                            o.conditions.end(), [](const tagTVCommonV& x, const tagTVCommonV& y) {
                                                return x.id != y.id ? x.id < y.id : x.value < y.value;
                                            });
    }
};

std::set<Query> queriesOf(const std::set<Assignment>& found) {
    std::set<Query> out;
    for (const Assignment& a : found) {
        Query q{0, {}};
        for (const auto& [id, value] : a) {
            if (value == kNotGiven) continue;
            if (id == 1)
                q.id = value;
            else
                q.conditions.push_back({static_cast<int32_t>(id), value, 0});
        }
        out.insert(q);
    }
    return out;
}

std::set<Query> categoryQueries(FILE* file, uint32_t directoryTag) {
    Walker walker(file);
    std::set<Assignment> found;
    walker.walk(directoryTag, {}, [&](const Block& directory, const Assignment& a) {
        tagLists(directory, a, [&](const Assignment& x, std::vector<uint32_t> tags) {
            found.insert(x);
            for (uint32_t tag : tags)
                walker.walk(tag, x, [&](const Block& data, const Assignment& y) { collect(data, y, found); });
        });
    });
    return queriesOf(found);
}

std::set<Query> tableQueries(FILE* file) {
    Walker walker(file);
    std::set<Assignment> found;
    walker.walk(kTagTableIndex, {}, [&](const Block& index, const Assignment& a) { collect(index, a, found); });
    return queriesOf(found);
}

std::string quoted(const char* text, size_t max) {
    std::string s = "\"";
    for (size_t i = 0; i < max && text[i]; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

std::string describe(const char* what, const Query& q) {
    std::ostringstream s;
    s << what << " " << q.id << " {";
    for (size_t i = 0; i < q.conditions.size(); ++i)
        s << (i ? " " : "") << q.conditions[i].id << "=" << q.conditions[i].value;
    s << "}";
    return s.str();
}

void printNumber(std::ostream& out, const tagTVCommonV& e) {
    out << "  " << e.id << " " << e.value << " " << e.flag << "\n";
}
void printString(std::ostream& out, const tagTVCommonS& e) {
    out << "  " << e.id << " " << e.flag << " " << quoted(e.text, sizeof e.text) << "\n";
}

}  // namespace

void dumpPackedTable(const void* table, std::ostream& out, int indent) {
    const auto* t = static_cast<const uint8_t*>(table);
    const std::string pad(static_cast<size_t>(indent), ' ');
    PackedHeader h;
    if (!readPackedHeader(t, SIZE_MAX, h)) {
        out << pad << "not a packed table\n";
        return;
    }
    out << pad << "table length " << h.length << ", " << h.count << " entries";
    if (h.flags) out << ", flags 0x" << std::hex << h.flags << std::dec;
    if (h.bigEndian != kHostBigEndian) out << ", " << (h.bigEndian ? "big" : "little") << "-endian";
    out << "\n";
    for (uint32_t i = 0; i < h.count; ++i) {
        const PackedEntry e = packedEntry(t, h, i);
        const uint8_t* item = t + e.word;
        char line[32];
        switch (itemKind(e.descriptor)) {
        case ItemKind::Array: {
            const uint32_t size = arrayElementSize(e.descriptor);
            const uint32_t count = e.descriptor & kArrayCountMask;
            out << pad << "  array " << size << " x " << count << ":";
            for (uint32_t k = 0; k < count; ++k) {
                const uint8_t* p = item + size_t{k} * size;
                uint64_t v = 0;
                for (uint32_t b = 0; b < size && b < 8; ++b)
                    v |= uint64_t{p[h.bigEndian ? size - 1 - b : b]} << (8 * b);
                out << " " << v;
            }
            out << "\n";
            break;
        }
        case ItemKind::Inline:
            std::snprintf(line, sizeof line, "0x%08X", e.word);
            out << pad << "  inline " << line << "\n";
            break;
        case ItemKind::Raw: {
            const uint32_t count = e.descriptor & kRawCountMask;
            out << pad << "  raw " << count << ":";
            for (uint32_t k = 0; k < count; ++k) {
                std::snprintf(line, sizeof line, " %02X", item[k]);
                out << line;
            }
            out << "\n";
            break;
        }
        case ItemKind::Nested: dumpPackedTable(item, out, indent + 2); break;
        case ItemKind::Invalid:
            std::snprintf(line, sizeof line, "0x%08X", e.descriptor);
            out << pad << "  invalid descriptor " << line << "\n";
            break;
        }
    }
}

namespace {

void dumpMainInfo(FILE* file, std::ostream& out) {
    out << "format type " << queryFormatType(file) << "\n";

    std::vector<tagTVCommonS> strings(kTVMainInfoMax + 16);
    std::vector<tagTVCommonV> numbers(kTVMainInfoMax);
    uint16_t stringCount = 0, numberCount = 0;
    const int32_t main =
        queryMainInfo(file, strings.data(), strings.size(), numbers.data(), numbers.size(), &stringCount, &numberCount);
    out << "main information " << main << "\n";
    for (uint16_t i = 0; i < stringCount; ++i) printString(out, strings[i]);
    for (uint16_t i = 0; i < numberCount; ++i) printNumber(out, numbers[i]);
}

void dumpNumberCategory(FILE* file, std::ostream& out, const Query& q) {
    std::vector<tagTVCommonV> entries(kTVCategoryMaxV);
    const int32_t r = queryCategoryV(file, q.id, q.conditions.data(), static_cast<int32_t>(q.conditions.size()),
                                     entries.data(), entries.size());
    out << describe("number category", q) << ": " << r << "\n";
    for (int32_t i = 0; i < r; ++i) printNumber(out, entries[static_cast<size_t>(i)]);
}

void dumpStringCategory(FILE* file, std::ostream& out, const Query& q) {
    std::vector<tagTVCommonS> entries(kTVCategoryMaxS);
    const int32_t r = queryCategoryS(file, q.id, q.conditions.data(), static_cast<int32_t>(q.conditions.size()),
                                     entries.data(), entries.size());
    out << describe("string category", q) << ": " << r << "\n";
    for (int32_t i = 0; i < r; ++i) printString(out, entries[static_cast<size_t>(i)]);
}

void dumpTableQuery(FILE* file, std::ostream& out, const Query& q) {
    void* table = queryTable(file, q.id, q.conditions.data(), static_cast<int32_t>(q.conditions.size()));
    out << describe("table", q) << (table ? "\n" : ": none\n");
    if (table) dumpPackedTable(table, out, 2);
    TVFreeTable(table);
}

}  // namespace

void dumpTable(FILE* file, std::ostream& out) {
    dumpMainInfo(file, out);
    for (const Query& q : categoryQueries(file, kTagNumberDirectory)) dumpNumberCategory(file, out, q);
    for (const Query& q : categoryQueries(file, kTagStringDirectory)) dumpStringCategory(file, out, q);
    for (const Query& q : tableQueries(file)) dumpTableQuery(file, out, q);
}

void dumpOneQuery(FILE* file, std::ostream& out, unsigned choice) {
    const unsigned kind = choice % 4;
    if (kind == 0) {
        dumpMainInfo(file, out);
        return;
    }
    const std::set<Query> queries = kind == 1   ? categoryQueries(file, kTagNumberDirectory)
                                    : kind == 2 ? categoryQueries(file, kTagStringDirectory)
                                                : tableQueries(file);
    if (queries.empty()) return;
    const Query& q = *std::next(queries.begin(), static_cast<std::ptrdiff_t>((choice / 4) % queries.size()));
    if (kind == 1)
        dumpNumberCategory(file, out, q);
    else if (kind == 2)
        dumpStringCategory(file, out, q);
    else
        dumpTableQuery(file, out, q);
}

bool dumpTableFile(const std::string& path, std::ostream& out, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    dumpTable(file, out);
    std::fclose(file);
    return true;
}

}  // namespace fennow::writer
