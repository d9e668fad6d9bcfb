/*
 * Turns the numbered entries of a reader's tables into the records that describe a scanner: its
 * abilities, its device information and its per-resolution records. The builders put conditions
 * together, run a category query and pick values out by id; each query's entries live in the
 * reader, so they must be used up or copied before the next query. Steps build on each other: the
 * resolution list and film resolution come before the areas and film frames, which are converted
 * to base-resolution units. A failing step stops the rest and the public entry points then return
 * 0, with the record possibly half filled. The last functions load parameter files into memory for
 * the device information.
 */
#include "devices/lld/description/scanner_description.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/lld/description/fennow_reader.h"
#include "devices/lld/setup/linearity.h"

namespace {

// Up to four query conditions.
struct Conditions {
    tagTVCommonV entry[4];
    std::int32_t count = 0;
    // Returns the object itself so that a query's conditions can be chained in one expression.
    // There is no bounds check: a fifth add would write past the array.
    Conditions& add(std::int32_t id, std::int32_t value) {
        setTVCommonValue(&entry[count++], id, value);
        return *this;
    }
};

// One number-category query: its entries stay in the reader until the next query.
struct Answer {
    const tagTVCommonV* entries = nullptr;
    // A negative count means the query failed, while 0 is a successful query without entries. The
    // lookups find nothing in either case, so callers test ok() first.
    std::int32_t count = -1;
    bool ok() const { return count >= 0; }
    // The first entry with the id, whatever its flag.
    bool first(std::int32_t id, std::int32_t* out) const {
        for (std::int32_t i = 0; i < count; ++i)
            if (entries[i].id == id) {
                *out = entries[i].value;
                return true;
            }
        return false;
    }
    bool firstFlag1(std::int32_t id, std::int32_t* out) const { return getValFromSet1(entries, count, id, out); }
    // A missing id reads as 0, the same as an entry whose value is 0. Use first() where the
    // difference matters.
    std::int32_t value(std::int32_t id) const {
        std::int32_t v = 0;
        first(id, &v);
        return v;
    }
};

Answer ask(FENNOWINFO* r, std::int32_t category, const Conditions& c) {
    Answer a;
    a.count = queryNumbers(r, category, c.entry, c.count);
    // Only the pointer is taken, so a second ask() on the same reader changes what an earlier
    // Answer points at.
    a.entries = r->categoryValues;
    return a;
}

// Returns false so that a caller can record the error and leave in one statement; in the functions
// returning std::uint8_t this becomes 0.
bool fail(FENNOWINFO* r, std::int16_t errorClass, std::int16_t detail) {
    setReaderError(r, errorClass, detail);
    return false;
}

// A table value times a conversion factor, as the record's 32-bit field keeps it.
std::int32_t scaled(std::int32_t value, std::uint32_t factor) {
    // The value is widened before multiplying so that a negative offset stays negative; multiplied
    // directly by the unsigned factor it would turn into a large positive number. With factor 4,
    // -50 becomes -200.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * factor);
}

bool isPseudoDevice(const char* name) {
    return name && (std::strcmp(name, "VS-LLD") == 0 || std::strcmp(name, "TV_NODEVICE") == 0);
}

// Frees the old block and puts a zeroed one in its place. The field must hold null or a heap block
// on entry, and the old contents are lost even when the allocation fails.
template <class T>
bool replaceBlock(T*& field, std::size_t count) {
    std::free(field);
    // A count of 0 still allocates one element, so that a null result means only that memory ran
    // out.
    field = static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
    return field != nullptr;
}

// ---- the ability record -----------------------------------------------------------------------

struct SourceKey {
    // These become conditions 2, 94 and 75 of the source queries, in that order.
    std::int32_t source, setting, mode;
};

// The source's main resolution and the lowest and highest of its list, as indexes into the
// ability's list; `highest` is the pair itself.
bool readSourceResolutions(FENNOWINFO* r, const SCANNERABILITYXP& a, SourceKey k, SOURCE_AREA& out, RESOLUTION& mainRes,
                           RESOLUTION& highest) {
    Answer main = ask(r, 5, Conditions{}.add(2, k.source));
    if (!main.ok()) return false;
    for (std::int32_t i = 0; i < main.count; ++i)
        if (main.entries[i].id == 36) getResFromID(static_cast<std::uint32_t>(main.entries[i].value), &mainRes);
    // The index refers to the ability's own list, so fillResolutionList must have run before this.
    out.mainResolutionIndex = resolutionIndex(a.resolutionList, a.resolutionCount, mainRes);

    Answer list = ask(r, 6, Conditions{}.add(2, k.source).add(94, k.setting));
    if (!list.ok()) return false;
    RESOLUTION lowest{};
    bool any = false;
    // The first and last id-36 entries are taken as lowest and highest without comparing them, so
    // the result rests on the order of the table. An empty list leaves both pairs at zero.
    for (std::int32_t i = 0; i < list.count; ++i) {
        if (list.entries[i].id != 36) continue;
        RESOLUTION res{};
        getResFromID(static_cast<std::uint32_t>(list.entries[i].value), &res);
        if (!any) lowest = res;
        highest = res;
        any = true;
    }
    out.lowestResolutionIndex = resolutionIndex(a.resolutionList, a.resolutionCount, lowest);
    out.highestResolutionIndex = resolutionIndex(a.resolutionList, a.resolutionCount, highest);
    // This combination takes the low end of its list as its main resolution; mainRes itself keeps
    // the pair read from category 5.
    if (k.source == 3 && k.setting == 1) out.mainResolutionIndex = out.lowestResolutionIndex;
    return true;
}

// The source's area in base-resolution units: film from its own table, the others at the
// source's highest resolution.
bool readSourceAreaRect(FENNOWINFO* r, const SCANNERABILITYXP& a, SourceKey k, RESOLUTION highest, SOURCE_AREA& out) {
    const std::uint32_t base = r->baseResolution;
    if (k.source == 3) {
        if (a.filmResolution == 0) return fail(r, kClassArgument, 0);
        // Whole-number division: with a base of 4800 and a film resolution of 1200 the factor is
        // 4, so a table width of 1000 is stored as 4000.
        const std::uint32_t factor = base / a.filmResolution;
        Answer film = ask(r, 3, Conditions{}.add(94, k.setting));
        if (!film.ok()) return false;
        out.xOffset = scaled(film.value(66), factor);
        out.yOffset = scaled(film.value(67), factor);
        out.width = scaled(film.value(68), factor);
        out.height = scaled(film.value(69), factor);
        return true;
    }
    // The area is given at the source's highest resolution, an exact pair of the reader's list.
    if (r->resolutionCount <= 0) return fail(r, kClassArgument, 0);
    // The first list entry stands in when no pair equals the highest resolution.
    RESOLUTION at = r->resolutionList[0];
    for (std::int32_t i = 0; i < r->resolutionCount; ++i)
        if (r->resolutionList[i].x == highest.x && r->resolutionList[i].y == highest.y) {
            at = r->resolutionList[i];
            break;
        }
    // Both axes are divisors below and part of the query's id, so a zero is refused here.
    if (at.x == 0 || at.y == 0) return fail(r, kClassArgument, 0);
    Answer area = ask(r, 2, Conditions{}.add(2, k.source).add(75, k.mode).add(36, getIDFromRes(at.x, at.y)));
    if (!area.ok()) return false;
    // Each axis has its own factor because the pair may be uneven. At 600 by 1200 with a base of
    // 4800, x values are multiplied by 8 and y values by 4.
    out.xOffset = scaled(area.value(62), base / at.x);
    out.yOffset = scaled(area.value(63), base / at.y);
    out.width = scaled(area.value(60), base / at.x);
    out.height = scaled(area.value(61), base / at.y);
    return true;
}

// How the source feeds (flat or through the feeder) and its id-43/44 bits.
bool readSourceFeed(FENNOWINFO* r, SourceKey k, SOURCE_AREA& out) {
    Answer feed = ask(r, 12, Conditions{}.add(2, k.source).add(75, k.mode));
    if (!feed.ok()) return false;
    std::int32_t v = 0;
    // A missing id 40 leaves v at 0, which is neither accepted value and therefore fails.
    feed.first(40, &v);
    if (v == 1)
        out.feedFlag = 0;
    else if (v == 5)
        out.feedFlag = 1;
    else
        return fail(r, kClassArgument, 0);
    std::int32_t p = 0;
    if (feed.first(43, &p)) {
        static constexpr std::uint8_t kBits43[] = {0, 0, 16, 32, 64, 128};
        static constexpr std::uint8_t kBits44[] = {0, 0, 1, 2, 4, 8};
        // Id 43 fills the high four bits and id 44 the low four. Values 3 and 4 give 32 | 4 = 36.
        // Id 44 is looked up only when id 43 is in range; otherwise the byte keeps the 0 set by
        // buildSourceArea.
        if (p >= 2 && p <= 5) {
            out.id43Bits = kBits43[p];
            std::int32_t q = 0;
            if (feed.first(44, &q) && q >= 2 && q <= 5) out.id43Bits |= kBits44[q];
        }
    }
    return true;
}

// The source's depths (id 37) and its id-45 code.
bool readSourceDepthsAndCode(FENNOWINFO* r, SourceKey k, SOURCE_AREA& out) {
    if (k.setting == 1) {
        // Setting 1 has a fixed depth mask, so category 18 is not queried for it.
        out.id37Bits = 1;
    } else {
        Answer bits = ask(r, 18, Conditions{}.add(2, k.source).add(94, k.setting).add(75, k.mode));
        if (!bits.ok()) return false;
        static constexpr std::uint8_t kBits37[] = {0, 1, 2, 4, 8, 128};
        for (std::int32_t i = 0; i < bits.count; ++i) {
            if (bits.entries[i].id != 37) continue;
            const std::int32_t value = bits.entries[i].value;
            // The value indexes kBits37, so the range check must come before the lookup. Entries 2
            // and 4 together give 2 | 8 = 10; value 5 maps to 128, not 16.
            if (value < 1 || value > 5) return fail(r, kClassArgument, 0);
            out.id37Bits |= kBits37[value];
        }
    }

    Answer code = ask(r, 8, Conditions{}.add(2, k.source).add(94, k.setting).add(75, k.mode));
    if (!code.ok()) return false;
    const std::int32_t c45 = code.value(45), c46 = code.value(46), c47 = code.value(47);
    struct CodeRow {
        std::int32_t p, q, r;
        std::uint8_t code;
    };
    // The three values must match a row together: 3, 5, 2 gives code 2. Ids absent from the answer
    // count as 0 and can take part in a match. Without a match the code stays 0, which is also the
    // code of the first row.
    static constexpr CodeRow kCodes[] = {{3, 6, 1, 0}, {0, 1, 0, 1}, {3, 5, 2, 2}, {1, 1, 1, 3}};
    for (const CodeRow& row : kCodes)
        if (row.p == c45 && row.q == c46 && row.r == c47) out.id45Code = row.code;
    return true;
}

bool buildSourceArea(FENNOWINFO* r, const SCANNERABILITYXP& a, SourceKey k, SOURCE_AREA& out, RESOLUTION& mainRes) {
    // Cleared first because the later steps OR bits into the area and leave some fields alone when
    // an id is missing.
    out = SOURCE_AREA{};
    mainRes = RESOLUTION{};
    RESOLUTION highest{};
    // The order matters: the first step finds the highest resolution that the second one needs.
    // The first failure skips the remaining steps.
    return readSourceResolutions(r, a, k, out, mainRes, highest) && readSourceAreaRect(r, a, k, highest, out) &&
           readSourceFeed(r, k, out) && readSourceDepthsAndCode(r, k, out);
}

// Replaces the area block and fills it from the tables. If filling fails, the partly filled block
// stays attached to the record, which still owns it. mainRes is optional and receives the source's
// main resolution.
bool newArea(FENNOWINFO* r, const SCANNERABILITYXP& a, SourceKey k, SOURCE_AREA*& field,
             RESOLUTION* mainRes = nullptr) {
    if (!replaceBlock(field, 1)) return fail(r, kClassMemory, 0);
    RESOLUTION ignored{};
    return buildSourceArea(r, a, k, *field, mainRes ? *mainRes : ignored);
}

// Works in two passes: the first counts the frames of each format, the second reads the rectangles
// into one array, format after format. Until the counts are accepted, `out` keeps its former
// contents.
bool buildFrameLayout(FENNOWINFO* r, const SCANNERABILITYXP& a, std::int32_t layout, FILM_FRAME_INFO& out) {
    if (r->baseResolution == 0 || a.filmResolution == 0) return fail(r, kClassArgument, 0);
    const std::uint32_t factor = r->baseResolution / a.filmResolution;

    Answer formats = ask(r, 17, Conditions{}.add(71, layout));
    if (!formats.ok()) return false;
    // The formats are copied out because the queries in the next loop reuse the reader's entries.
    std::vector<std::int32_t> format;
    for (std::int32_t i = 0; i < formats.count; ++i)
        if (formats.entries[i].id == 72 && formats.entries[i].flag == 1) format.push_back(formats.entries[i].value);
    // The format count is stored in 8 bits, so more than 255 formats are refused, as is a layout
    // without any.
    if (format.empty() || format.size() > 255) return fail(r, kClassArgument, 0);

    // Counted wide: a total that does not fit the record's 8-bit count is refused, not wrapped.
    std::vector<std::int32_t> frames(format.size(), 0);
    std::int64_t total = 0;
    std::uint16_t flags = 0;
    for (std::size_t j = 0; j < format.size(); ++j) {
        Answer f = ask(r, 13, Conditions{}.add(71, layout).add(72, format[j]));
        if (!f.ok()) return false;
        frames[j] = f.value(77);
        if (frames[j] < 0) return fail(r, kClassArgument, 0);
        total += frames[j];
        if (total > 255) return fail(r, kClassArgument, 0);
        // Bit j marks format j when its value 74 is 2; only the first eight formats get a bit.
        // Formats 0 and 2 marked give 0b101 = 5.
        if (f.value(74) == 2 && j < 8) flags = static_cast<std::uint16_t>(flags | 1u << j);
    }

    Deallocate_Memory(out.frames);
    out = FILM_FRAME_INFO{};
    // A layout with no frames at all is valid and keeps a null array with count 0.
    if (total > 0 && !replaceBlock(out.frames, static_cast<std::size_t>(total))) return fail(r, kClassMemory, 0);
    out.count = static_cast<std::uint8_t>(total);
    out.formatCount = static_cast<std::uint8_t>(format.size());
    out.formatFlags = flags;
    std::size_t next = 0;
    // Frame numbers in the query start at 1 and restart for each format, while `next` runs on.
    // With 6 and 4 frames, the first format fills indexes 0 to 5 and the second 6 to 9.
    for (std::size_t j = 0; j < format.size(); ++j)
        for (std::int32_t n = 1; n <= frames[j] && next < static_cast<std::size_t>(total); ++n) {
            Answer rect = ask(r, 4, Conditions{}.add(71, layout).add(72, format[j]).add(76, n));
            if (!rect.ok()) return false;
            out.frames[next++] = FRAME_RECT{scaled(rect.value(66), factor), scaled(rect.value(67), factor),
                                            scaled(rect.value(68), factor), scaled(rect.value(69), factor)};
        }
    return true;
}

// Builds the ability's list from the reader's, storing a pair whose y is twice its x as a square
// one. 600 by 1200 becomes 1200 by 1200 and merges with such an entry if there is one. The
// reader's own list keeps the original pairs, which the area query still needs.
bool fillResolutionList(FENNOWINFO* r, SCANNERABILITYXP& a) {
    std::vector<RESOLUTION> list(r->resolutionList, r->resolutionList + std::max(r->resolutionCount, 0));
    for (RESOLUTION& res : list)
        if (res.y == 2 * res.x) res.x = static_cast<std::uint16_t>(res.x * 2);
    const auto less = [](RESOLUTION p, RESOLUTION q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
    const auto same = [](RESOLUTION p, RESOLUTION q) { return p.x == q.x && p.y == q.y; };
    // std::unique removes only neighbouring duplicates, so the list has to be sorted first. The
    // ascending order is also what lets the last entry supply the maximum resolution.
    std::sort(list.begin(), list.end(), less);
    list.erase(std::unique(list.begin(), list.end(), same), list.end());
    if (!replaceBlock(a.resolutionList, list.size())) return fail(r, kClassMemory, 0);
    std::copy(list.begin(), list.end(), a.resolutionList);
    a.resolutionCount = static_cast<std::uint16_t>(list.size());
    return true;
}

// ---- the per-resolution records ---------------------------------------------------------------

struct KindSource {
    std::uint8_t kind;
    std::int32_t source;   // condition 2
    std::int32_t setting;  // condition 78 of the kernel queries
};
// The records are laid out in this row order, and the perSource array in
// GetResolutionInfoFromFennow follows it index by index. The last two rows share source 3 and
// differ in kind and setting.
constexpr KindSource kRecordKinds[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 2}, {5, 3, 1}};

// Copies the bytes instead of casting the pointer, since the offset need not be aligned for a
// 32-bit read. The value is taken in the machine's own byte order.
std::uint32_t word(const std::uint8_t* table, std::size_t offset) {
    std::uint32_t w;
    std::memcpy(&w, table + offset, sizeof w);
    return w;
}

// The kernel from packed table 14: entries 2 and 3 inline (columns, rows), entry 6 the array of
// 32-bit weights. The table is checked against its own length before anything is read.
bool readKernel(FENNOWINFO* r, const std::uint8_t* table, ResolutionInfo_struct& rec) {
    constexpr std::uint32_t kInline = 0xF8;  // the descriptor's top byte
    const std::uint32_t length = word(table, 4), count = word(table, 8);
    // The length test comes first, as length - 16 would wrap below 16. Dividing the remaining
    // bytes by 8 avoids an overflow in 8 * count. Entry 6 is read below, hence at least 7 entries,
    // which means a length of at least 16 + 7 * 8 = 72.
    if (length < 16 || count < 7 || count > (length - 16) / 8) return fail(r, kClassArgument, 31);
    // Entries start at byte 16 and take 8 bytes each: a descriptor, then its value or offset.
    // Entry 2 is therefore at bytes 32 and 36.
    const auto entry = [&](std::uint32_t i, std::uint32_t& descriptor, std::uint32_t& value) {
        descriptor = word(table, 16 + 8 * std::size_t{i});
        value = word(table, 16 + 8 * std::size_t{i} + 4);
    };
    std::uint32_t d2, columns, d3, rows, d6, offset;
    entry(2, d2, columns);
    entry(3, d3, rows);
    entry(6, d6, offset);
    if (d2 >> 24 != kInline || d3 >> 24 != kInline) return fail(r, kClassArgument, 31);
    // FilterParam holds at most 9 × 9 weights.
    if (rows > kMaxKernelSize || columns > kMaxKernelSize) return fail(r, kClassArgument, 31);
    rec.kernelRows = rows;
    rec.kernelColumns = columns;
    // Both sides were capped above, so the product cannot overflow.
    const std::uint32_t n = rows * columns;
    // A kernel of at most one weight needs no array; the dimensions are recorded and rec.kernel is
    // left as it was.
    if (n <= 1) return true;
    const bool array = (d6 & 0x80000000u) == 0;
    // The descriptor holds the element size minus one in bits 26 to 29 and the element count in
    // the low 26 bits. 0x0C000009 reads as size 3 + 1 = 4 and 9 elements, enough for a 3 by 3
    // kernel.
    const std::uint32_t elementSize = ((d6 >> 26) & 0xF) + 1, elements = d6 & 0x03FFFFFF;
    // The offset is compared with the length before the subtraction, which would otherwise wrap.
    // Nine weights need 36 bytes between offset and the end of the table.
    if (!array || elementSize != 4 || elements < n || offset > length || (length - offset) / 4 < n)
        return fail(r, kClassArgument, 31);
    if (!replaceBlock(rec.kernel, n)) return fail(r, kClassMemory, 0);
    std::memcpy(rec.kernel, table + offset, n * sizeof(std::int32_t));
    return true;
}

// Category 14 is used twice with the same conditions: first as a number query that tells whether a
// kernel exists, then as the packed table itself. Without an id-95 entry of 1 this succeeds and
// leaves the kernel fields alone.
bool fillKernel(FENNOWINFO* r, ResolutionInfo_struct& rec, std::uint8_t id, const KindSource& k) {
    Conditions c;
    c.add(36, id).add(2, k.source).add(78, k.setting);
    Answer present = ask(r, 14, c);
    if (!present.ok()) return false;
    bool wanted = false;
    for (std::int32_t i = 0; i < present.count; ++i)
        if (present.entries[i].id == 95 && present.entries[i].value == 1) wanted = true;
    if (!wanted) return true;
    void* table = TVGetTable(r->tableFileName, r->tableFolder, 14, c.entry, c.count);
    if (!table) return fail(r, kClassArgument, 10);
    const bool ok = readKernel(r, static_cast<const std::uint8_t*>(table), rec);
    // readKernel copies the weights into the record, so the table can be released whether or not
    // it was accepted.
    TVFreeTable(table);
    return ok;
}

// Fills the record from category 9, using only entries with flag 1. Fields whose id is missing
// keep the value they had on entry.
bool fillRecordValues(FENNOWINFO* r, ResolutionInfo_struct& rec, std::uint8_t id) {
    Answer values = ask(r, 9, Conditions{}.add(36, id));
    if (!values.ok()) return false;
    for (std::int32_t i = 0; i < values.count; ++i) {
        const tagTVCommonV& e = values.entries[i];
        if (e.flag != 1) continue;
        const auto v = static_cast<std::uint32_t>(e.value);
        // Table values 1 to 4 are stored as 0 to 3; other values leave blockCode unchanged.
        if (e.id == 48 && e.value >= 1 && e.value <= 4) rec.blockCode = static_cast<std::uint8_t>(e.value - 1);
        if (e.id == 50) rec.colourLineGap = v;
        if (e.id == 51) rec.twoLineStaggerGap = v;
        // Ids 52 to 55 go to indexes 0 to 3, so the range test also keeps the index within the
        // array.
        if (e.id >= 52 && e.id <= 55) rec.fourLineStaggerGaps[e.id - 52] = v;
    }
    return true;
}

// ---- parameter files --------------------------------------------------------------------------

ParamInfo_struct* newParamInfo(const char* given, const char* fromTable) {
    auto* info = static_cast<ParamInfo_struct*>(std::calloc(1, sizeof(ParamInfo_struct)));
    if (!info) return nullptr;
    // Path and structure are separate allocations, both owned by the caller afterwards; if the
    // second fails, the first is given back here.
    info->path = static_cast<char*>(std::calloc(kParameterPathSize, 1));
    if (!info->path) {
        std::free(info);
        return nullptr;
    }
    const char* path = given ? given : fromTable;
    // Copying one byte less than the zeroed buffer holds keeps the terminator; a longer path is
    // cut off.
    std::strncpy(info->path, path, kParameterPathSize - 1);
    return info;
}

}  // namespace

// Finds a resolution in the ability's list, which stores uneven pairs with x doubled: 600 by 1200
// matches the entry 1200 by 1200. A null list or no match gives 0, the same as a match on the
// first entry.
std::uint8_t resolutionIndex(const RESOLUTION* list, std::uint16_t count, RESOLUTION wanted) {
    for (std::uint16_t i = 0; list && i < count; ++i)
        if (list[i].y == wanted.y && (list[i].x == wanted.x || list[i].x == 2 * wanted.x))
            return static_cast<std::uint8_t>(i);
    return 0;
}

namespace {

// The model, line and sensor names, and the record's version.
bool readAbilityNames(FENNOWINFO* r, SCANNERABILITYXP& a) {
    std::int32_t line = 0;
    if (!getMainInfoS(r, 85, a.modelName, 11) || !getMainInfoV(r, 91, &line)) return false;
    if (line != 2 && line != 3) return fail(r, kClassArgument, 0);
    if (!getMainInfoS(r, line == 2 ? 88 : 84, a.name, 19)) return false;
    std::memcpy(a.abilityVersion, kAbilityVersion, sizeof kAbilityVersion);
    return getMainInfoS(r, 86, a.sensorName, 11);
}

// Packs support for values into bit masks: values 1 and 3 of id 3 give colourBits 1 | 4 = 5. The
// later steps read unitBits to decide which sources to query and which areas to build, so this
// must run before them.
void readColourAndUnitBits(FENNOWINFO* r, SCANNERABILITYXP& a) {
    a.colourBits = 0;
    for (std::int32_t n = 1; n <= 5; ++n)
        if (supporttMainInfoV(r, 3, n)) a.colourBits = static_cast<std::uint8_t>(a.colourBits | 1u << (n - 1));
    a.unitBits =
        static_cast<std::uint8_t>((supporttMainInfoV(r, 2, 1) ? 0x01 : 0) | (supporttMainInfoV(r, 75, 1) ? 0x02 : 0) |
                                  (supporttMainInfoV(r, 75, 2) ? 0x04 : 0) | (supporttMainInfoV(r, 2, 3) ? 0x08 : 0) |
                                  (supporttMainInfoV(r, 94, 1) ? 0x10 : 0));
}

// The last id-57 entry with flag 1 of the source counts.
bool readSourceId57(FENNOWINFO* r, std::int32_t source, std::int32_t setting, std::int32_t& out) {
    // `out` is left alone when no entry qualifies, so callers start it at 0.
    Answer e = ask(r, 10, Conditions{}.add(2, source).add(78, setting).add(0, 0));
    if (!e.ok()) return false;
    for (std::int32_t i = 0; i < e.count; ++i)
        if (e.entries[i].id == 57 && e.entries[i].flag == 1) out = e.entries[i].value;
    return true;
}

// Derives the kind from the sensor name and, for CCD, from the id-57 values of the offered
// sources. CIS gives 1 at once.
bool readSensorKind(FENNOWINFO* r, SCANNERABILITYXP& a) {
    const bool platen = a.unitBits & 0x01, oneSided = a.unitBits & 0x02, film = a.unitBits & 0x08;
    char sensor[16] = {};
    if (!getMainInfoS(r, 87, sensor, sizeof sensor - 1)) return false;
    if (std::strcmp(sensor, "CIS") == 0) {
        a.sensorKind = 1;
        return true;
    }
    if (std::strcmp(sensor, "CCD") != 0) return fail(r, kClassArgument, 0);
    std::int32_t pa = 0, fb = 0, fc = 0, unused = 0;
    if (platen && !readSourceId57(r, 1, 0, pa)) return false;
    if (film && (!readSourceId57(r, 3, 2, fb) || !readSourceId57(r, 3, 1, fc))) return false;
    // The value is not used in the result, but a failing query still fails the whole step.
    if (oneSided && !readSourceId57(r, 2, 0, unused)) return false;
    // A platen value of 0, including an absent platen, gives 0 whatever the film values are.
    // Otherwise a nonzero film value gives 3 and none gives 2: a platen value of 1 with film
    // values 0 and 1 gives 3.
    a.sensorKind = pa == 0 ? 0 : fb != 0 || fc != 0 ? 3 : 2;
    return true;
}

// The option words and values 10 and 11 from set 1; `extra` is its id-99 value (the extended
// platen's added height).
bool readOptionBlock(FENNOWINFO* r, SCANNERABILITYXP& a, std::int32_t& extra) {
    if (!replaceBlock(a.optionBlock, kAbilityOptionWords)) return fail(r, kClassMemory, 0);
    Answer set1 = ask(r, 1, Conditions{});
    if (!set1.ok()) return false;
    const auto is1 = [&](std::int32_t id) {
        std::int32_t v = 0;
        return set1.firstFlag1(id, &v) && v == 1;
    };
    std::uint32_t* o = a.optionBlock;
    // The first three words are 1 when either the main information or set 1 has the option. Their
    // ids run 10, 12, 11, not in ascending order.
    o[0] = supporttMainInfoV(r, 10, 1) || is1(10);
    o[1] = supporttMainInfoV(r, 12, 1) || is1(12);
    o[2] = supporttMainInfoV(r, 11, 1) || is1(11);
    o[3] = 0;
    // Two options share this word as separate bits, so ids 8 and 9 together give 3.
    o[4] = (is1(8) ? 1u : 0u) | (is1(9) ? 2u : 0u);
    o[5] = is1(13);
    o[6] = is1(16);
    o[7] = is1(17);
    o[8] = is1(7);
    std::int32_t v10 = 0, v11 = 0;
    set1.firstFlag1(20, &v10);
    set1.firstFlag1(21, &v11);
    // The caller's `extra` stays unchanged when set 1 has no such entry.
    set1.firstFlag1(99, &extra);
    a.value10 = static_cast<std::uint16_t>(v10);
    a.value11 = static_cast<std::uint16_t>(v11);
    return true;
}

// Fills the resolution list and the three limits. It must run before the areas and frame lists,
// which look up indexes in the list and divide by the film resolution.
bool readAbilityResolutions(FENNOWINFO* r, SCANNERABILITYXP& a) {
    if (!fillResolutionList(r, a)) return false;
    std::int32_t filmResolution = 0;
    if (!getMainInfoV(r, 90, &filmResolution)) return false;
    // Both values are stored in 16 bits and later serve as divisors or dividends, so zero and
    // anything above 65535 are refused before the casts.
    if (filmResolution <= 0 || filmResolution > 0xFFFF || r->baseResolution == 0 || r->baseResolution > 0xFFFF)
        return fail(r, kClassArgument, 0);
    a.filmResolution = static_cast<std::uint16_t>(filmResolution);
    a.maximumResolution = a.resolutionCount ? a.resolutionList[a.resolutionCount - 1].y : 0;
    a.baseResolution = static_cast<std::uint16_t>(r->baseResolution);
    return true;
}

// One area block per offered source; the blocks of the others are freed.
bool buildAbilityAreas(FENNOWINFO* r, SCANNERABILITYXP& a, std::int32_t extra) {
    const bool platen = a.unitBits & 0x01, oneSided = a.unitBits & 0x02, twoSided = a.unitBits & 0x04,
               film = a.unitBits & 0x08, film1 = a.unitBits & 0x10;
    const auto drop = [](SOURCE_AREA*& area) { Deallocate_Memory(area); };
    if (platen) {
        RESOLUTION mainRes{};
        // Both blocks start from the same table data; they differ only through the extra height
        // added below.
        if (!newArea(r, a, {1, 0, 0}, a.platenArea, &mainRes) || !newArea(r, a, {1, 0, 0}, a.extendedPlatenArea))
            return false;
        // For sensors other than kind 1 a fixed height replaces the table's. This has to come
        // before the extra height is added, or the addition would be overwritten.
        if (a.sensorKind != 1) a.platenArea->height = a.extendedPlatenArea->height = kCCDPlatenHeight;
        // The extra height is given at the main resolution for format types above 1 and at the
        // film resolution otherwise. With a base of 4800 and 1200 here, an extra of 100 adds 400.
        const std::uint32_t per = r->formatType > 1 ? mainRes.y : a.filmResolution;
        if (per != 0) a.extendedPlatenArea->height += scaled(extra, r->baseResolution / per);
    } else {
        drop(a.platenArea);
        drop(a.extendedPlatenArea);
    }
    if (film) {
        if (!newArea(r, a, {3, 2, 0}, a.filmArea2)) return false;
    } else {
        drop(a.filmArea2);
    }
    if (film1) {
        if (!newArea(r, a, {3, 1, 0}, a.filmArea1)) return false;
    } else {
        drop(a.filmArea1);
    }
    if (oneSided) {
        if (!newArea(r, a, {2, 0, 1}, a.oneSidedFeederArea)) return false;
        // The feeder's width and height are constants that replace the table's values; the offsets
        // from the table remain.
        a.oneSidedFeederArea->width = kFeederWidth;
        a.oneSidedFeederArea->height = kOneSidedFeederHeight;
    } else {
        drop(a.oneSidedFeederArea);
    }
    if (twoSided) {
        if (!newArea(r, a, {2, 0, 2}, a.twoSidedFeederArea)) return false;
        a.twoSidedFeederArea->width = kFeederWidth;
        a.twoSidedFeederArea->height = kTwoSidedFeederHeight;
    } else {
        drop(a.twoSidedFeederArea);
    }
    drop(a.area39);
    return true;
}

bool buildFilmFrameLists(FENNOWINFO* r, SCANNERABILITYXP& a) {
    // The lists are not in layout order: list 1 holds layout 3 and list 2 holds layout 2.
    static constexpr std::int32_t kLayoutOfList[4] = {1, 3, 2, 4};
    for (std::size_t k = 0; k < 4; ++k) {
        FILM_FRAME_INFO& list = a.frameList[k];
        if (supporttMainInfoV(r, 71, kLayoutOfList[k])) {
            if (!buildFrameLayout(r, a, kLayoutOfList[k], list)) return false;
        } else {
            // A layout that is not offered must not keep frames from an earlier fill of the same
            // record.
            Deallocate_Memory(list.frames);
            list = FILM_FRAME_INFO{};
        }
    }
    return true;
}

}  // namespace

// Returns 1 on success and 0 on failure. The record's pointer fields must be null or own heap
// blocks on entry, because refilling frees them. After a failure the record may mix old and new
// values and still owns its blocks.
std::uint8_t GetScannerAbilityXpFromFennow(SCANNERABILITYXP* abilities, FENNOWINFO* r) {
    if (!abilities || !r) return 0;
    SCANNERABILITYXP& a = *abilities;
    if (!readAbilityNames(r, a)) return 0;
    readColourAndUnitBits(r, a);
    if (!readSensorKind(r, a)) return 0;
    std::int32_t extra = 0;
    if (!readOptionBlock(r, a, extra) || !readAbilityResolutions(r, a) || !buildAbilityAreas(r, a, extra) ||
        !buildFilmFrameLists(r, a))
        return 0;
    return 1;
}

// Replaces the offsets and sizes of the platen and feeder areas with the given ones, each ordered
// x, y, width, height. Areas the record does not have are skipped.
void applyBaseAreas(SCANNERABILITYXP& a, const BaseAreas_struct& b) {
    const auto put = [](SOURCE_AREA& area, const std::int32_t(&v)[4]) {
        area.xOffset = v[0];
        area.yOffset = v[1];
        area.width = v[2];
        area.height = v[3];
    };
    if (a.platenArea) {
        if (a.extendedPlatenArea) {
            SOURCE_AREA& e = *a.extendedPlatenArea;
            const SOURCE_AREA& p = *a.platenArea;
            // The extended platen keeps its difference from the platen. If the heights are 1000
            // and 1200 and the base gives 1100, the extended one becomes 1300. This is computed
            // before the platen is overwritten, since it needs the old platen values.
            const std::int32_t moved[4] = {b.platen[0] + (e.xOffset - p.xOffset), b.platen[1] + (e.yOffset - p.yOffset),
                                           b.platen[2] + (e.width - p.width), b.platen[3] + (e.height - p.height)};
            put(e, moved);
        }
        put(*a.platenArea, b.platen);
    }
    if (a.oneSidedFeederArea) put(*a.oneSidedFeederArea, b.oneSidedFeeder);
    if (a.twoSidedFeederArea) put(*a.twoSidedFeederArea, b.twoSidedFeeder);
}

// Fills the device information, then the paths and contents of the parameter files that some
// offered source needs. Returns 1 on success. The file pointers must be null or valid on entry,
// because existing ones are released first.
std::uint8_t GetDeviceInfoFromFennow(DeviceInfo_struct* info, FENNOWINFO* r, const char* deviceName) {
    if (!info || !r) return 0;
    DeviceInfo_struct& d = *info;
    std::int32_t deviceId = 0, line = 0;
    if (!getMainInfoV(r, 89, &deviceId) || !getMainInfoV(r, 91, &line)) return 0;
    d.deviceId = static_cast<std::uint32_t>(deviceId);
    d.deviceLineKind = line == 1 || line == 2 ? 1 : 0;

    Answer set1 = ask(r, 1, Conditions{});
    if (!set1.ok()) return 0;
    // Absent ids read as 0, so the fields taken through these helpers are set in any case.
    const auto get = [&](std::int32_t id) {
        std::int32_t v = 0;
        set1.firstFlag1(id, &v);
        return v;
    };
    const auto s16 = [&](std::int32_t id) { return static_cast<std::int16_t>(get(id)); };
    const auto u32 = [&](std::int32_t id) { return static_cast<std::uint32_t>(get(id)); };
    d.value102 = s16(102);
    d.value103 = s16(103);
    d.value23 = u32(23);
    d.value24 = u32(24);
    d.value98 = u32(98);
    d.value25 = u32(25);
    d.value26 = u32(26);
    for (std::int32_t i = 0; i < 4; ++i) d.value31to34[i] = s16(31 + i);
    d.value93 = s16(93);
    d.value82 = s16(82);
    d.value83 = s16(83);
    d.value97 = s16(97);
    d.value30 = s16(30);
    d.value28 = s16(28);
    d.option15 = get(15) == 1 ? 1 : 0;

    for (std::int32_t s = 1; s <= 3; ++s) {
        Answer flags = ask(r, 10, Conditions{}.add(2, s).add(94, 0));
        if (!flags.ok()) return 0;
        std::int32_t v = 0;
        flags.first(42, &v);
        // 1 and 2 are stored as 0 and 1; any other value, or a missing id 42, leaves the flag as
        // the caller had it.
        if (v == 1) d.sourceFlags[s - 1] = 0;
        if (v == 2) d.sourceFlags[s - 1] = 1;
    }
    // Indexed by mode. Mode 4 maps to 16, not 8, so modes 1 and 4 together give 17.
    static constexpr std::uint8_t kModeBit[5] = {0, 1, 2, 4, 16};
    bool conversion = false, linearity = false;
    for (std::int32_t s = 1; s <= 3; ++s) {
        // Cleared before the support test so that a source that is not offered ends up with no
        // modes.
        d.conversionModeBits[s - 1] = d.linearityModeBits[s - 1] = 0;
        if (!supporttMainInfoV(r, 2, s)) continue;
        for (std::int32_t mode = 1; mode <= 4; ++mode) {
            Answer c = ask(r, 10, Conditions{}.add(2, s).add(37, mode));
            if (!c.ok()) return 0;
            // Read before the category 11 query, which reuses the entries behind `c`.
            if (c.value(39) == 1) d.conversionModeBits[s - 1] |= kModeBit[mode];
            Answer l = ask(r, 11, Conditions{}.add(2, s).add(37, mode));
            if (!l.ok()) return 0;
            if (l.value(38) == 1) d.linearityModeBits[s - 1] |= kModeBit[mode];
        }
        conversion = conversion || d.conversionModeBits[s - 1];
        linearity = linearity || d.linearityModeBits[s - 1];
    }

    const bool pseudo = isPseudoDevice(deviceName);
    // The file name from the tables, when the parameter list gave no path.
    const auto named = [&](std::int32_t category, char(&out)[260]) {
        out[0] = '\0';
        const std::int32_t n = queryStrings(r, category, nullptr, 0);
        if (n < 0) return false;
        for (std::int32_t i = 0; i < n; ++i)
            if (r->categoryStrings[i].id == 56 && r->categoryStrings[i].flag == 1) {
                // The length is bounded by the field's size because the text may fill it without a
                // terminator; the terminator is added after the copy.
                const std::size_t k = strnlen(r->categoryStrings[i].text, sizeof r->categoryStrings[i].text);
                std::memcpy(out, r->categoryStrings[i].text, k);
                out[k] = '\0';
                break;
            }
        return true;
    };
    char name[260] = {};
    if (conversion) {
        // The table's file name is fetched only when no path was given. A table without a matching
        // entry still succeeds and leaves an empty name.
        if (!d.colourConversionPath && !named(10, name)) return 0;
        freeParamInfo(&d.colourConversionFile);
        d.colourConversionFile = newParamInfo(d.colourConversionPath, name);
        if (!d.colourConversionFile) return fail(r, kClassMemory, 43);
        // Pseudo devices get the path but no file is opened, so they work without the parameter
        // files being present.
        if (!pseudo) {
            const std::uint16_t status = startKTFSHLIB(d.colourConversionFile);
            if (status != 0)
                return fail(r, static_cast<std::int16_t>(GetHighByte(status)),
                            static_cast<std::int16_t>(GetLowByte(status)));
        }
    }
    if (linearity) {
        if (!d.linearityPath && !named(11, name)) return 0;
        freeParamInfo(&d.linearityTable);
        d.linearityTable = newParamInfo(d.linearityPath, name);
        if (!d.linearityTable) return fail(r, kClassMemory, 43);
        if (!pseudo && !ReadLinerityTbl(&d.linearityTable->contents, d.linearityTable->path))
            return fail(r, kClassMissingFiles, 21);
    }
    return 1;
}

// Fills the caller's array of `count` records in one block per offered kind. It stops at the end
// of the array without an error, so a short array yields only the first records.
std::uint8_t GetResolutionInfoFromFennow(ResolutionInfo_struct* records, std::uint32_t count, FENNOWINFO* r) {
    if (!r || (!records && count)) return 0;
    bool failed = false;
    const std::int32_t perSource[4] = {GetResCnt(r, 1, 2, &failed), GetResCnt(r, 2, 2, &failed),
                                       GetResCnt(r, 3, 2, &failed), GetResCnt(r, 3, 2, &failed)};
    if (failed) return 0;

    std::uint32_t next = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const KindSource& kind = kRecordKinds[k];
        if (!supporttMainInfoV(r, 2, kind.source)) continue;
        // The resolutions are read with setting 2 for all kinds; the kind's own setting matters
        // only for the kernel queries.
        Answer list = ask(r, 6, Conditions{}.add(2, kind.source).add(94, 2));
        if (!list.ok()) return 0;
        const std::uint32_t first = next;
        for (std::int32_t i = 0;
             i < list.count && next < count && next - first < static_cast<std::uint32_t>(perSource[k]); ++i) {
            if (list.entries[i].id != 36) continue;
            RESOLUTION res{};
            if (!getResFromID(static_cast<std::uint32_t>(list.entries[i].value), &res))
                return fail(r, kClassArgument, 0);
            ResolutionInfo_struct& rec = records[next++];
            rec.sourceKind = kind.kind;
            // An uneven pair is stored with x doubled and marked: 600 by 1200 becomes 1200 by 1200
            // with xDoubled 1.
            rec.xDoubled = res.y == 2 * res.x ? 1 : 0;
            rec.xResolution = static_cast<std::uint16_t>(rec.xDoubled ? 2 * res.x : res.x);
            rec.yResolution = res.y;
        }
        // The block keeps its size even when the list names fewer resolutions than its count.
        next = std::min(count, first + static_cast<std::uint32_t>(std::max(perSource[k], 0)));
        // A second pass is needed because filling the values and kernel runs new queries, which
        // would replace the list entries the first pass was reading.
        for (std::uint32_t i = first; i < next; ++i) {
            ResolutionInfo_struct& rec = records[i];
            // A record in the block that no resolution was written to is skipped; this relies on
            // the caller passing zeroed records.
            if (rec.yResolution == 0) continue;
            // The id belongs to the original pair, so the doubling is undone: 1200 by 1200 with
            // the mark is looked up as 600 by 1200.
            const std::uint16_t x = rec.xDoubled ? static_cast<std::uint16_t>(rec.xResolution / 2) : rec.xResolution;
            const std::uint8_t id = getIDFromRes(x, rec.yResolution);
            if (!fillRecordValues(r, rec, id) || !fillKernel(r, rec, id, kind)) return 0;
        }
    }
    return 1;
}

// Reads a whole regular file into a new block that the caller must free. Returns 0 on success, -2
// for a missing argument or a file that cannot be opened or is not regular, -1 for an empty file
// or no memory, and -3 for a short read.
std::int32_t LoadFileToMemory(const char* path, void** buffer, std::size_t* size) {
    if (!path || !buffer || !size) return -2;
    *buffer = nullptr;
    *size = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return -2;
    struct stat st {};
    // Checked on the open file rather than the path, so it describes the very file that is read.
    // The test also turns away directories, which fopen can open for reading on some systems.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return -2;
    }
    if (st.st_size <= 0) {
        std::fclose(f);
        return -1;
    }
    const auto n = static_cast<std::size_t>(st.st_size);
    void* data = std::malloc(n);
    if (!data) {
        std::fclose(f);
        return -1;
    }
    const std::size_t got = std::fread(data, 1, n, f);
    std::fclose(f);
    // The outputs are set only after a complete read, so a partial block never reaches the caller.
    if (got != n) {
        std::free(data);
        return -3;
    }
    *buffer = data;
    *size = n;
    return 0;
}

// Loads the table and hands it to the caller only if its structure fits the file's size. A
// previous block in *buffer is not freed here. Returns 1 on success and 0 on failure.
std::uint8_t ReadLinerityTbl(void** buffer, const char* path) {
    std::size_t size = 0;
    if (LoadFileToMemory(path, buffer, &size) != 0) return 0;
    // Entries and tables that lie outside the file would be read past its end.
    if (!linearityImageValid(*buffer, size)) {
        std::free(*buffer);
        *buffer = nullptr;
        return 0;
    }
    return 1;
}

std::uint16_t startKTFSHLIB(ParamInfo_struct* info) {
    if (!info) return CreateDetailErrorCode(kClassMemory, 44);
    // The loader overwrites the pointer, so the old contents must be freed first. Clearing it also
    // keeps a failed load from leaving a dangling pointer.
    std::free(info->contents);
    info->contents = nullptr;
    std::size_t size = 0;
    // Turns the loader's result into a packed error code, 0 meaning success. The default case
    // takes -1, so an empty file and a failed allocation give the same code.
    switch (LoadFileToMemory(info->path, &info->contents, &size)) {
    case 0: return 0;
    case -2: return CreateDetailErrorCode(kClassMissingFiles, 22);
    case -3: return CreateDetailErrorCode(kClassArgument, 83);
    default: return CreateDetailErrorCode(kClassMemory, 44);
    }
}
