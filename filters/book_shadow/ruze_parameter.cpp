/*
 * Translates the RuZE parameter sub-block between its bytes, the tagRUZE_PARAMETER record and a
 * dictionary. One table of slots drives all directions: a slot ties a name to its place in the
 * value area, its kind and its field in the record. RuZE_GetParameter checks the frame, reads the
 * value area that the generation selects and then checks the ranges; RuZE_SetParameter checks
 * frame and ranges before it writes into an existing block. encodeParameterBlock builds a complete
 * block from a dictionary, and decodeParameterBlock accepts a block only if encoding its result
 * gives the same bytes again.
 */
#include "filters/book_shadow/ruze_parameter.h"

#include <charconv>
#include <cstring>

#include "platform/cf/value.h"

namespace ruze {

namespace {

// A slot is two 32-bit words. A ratio uses both, numerator then denominator; an integer uses the
// first, and the second stays zero in an encoded block.
constexpr std::uint32_t kSlotBytes = 8;

// The lower bound is always included. noHi takes precedence over hi and hiOpen, see inRange.
struct Range {
    double lo, hi;
    bool hiOpen = false;  // up to, not including, hi
    bool noHi = false;    // not below lo, no upper bound
};

#define QL_FIELD(f) offsetof(tagRUZE_PARAMETER, f)

// Builds the table in the order name, array index (-1 for a single value), byte offset in the
// value area, ratio flag, long form flag, field offset. The ratio flag must agree with the field's
// type, double or 32-bit integer, because valueOf and store copy raw bytes by it.
std::vector<ParameterSlot> makeSlots() {
    std::vector<ParameterSlot> s = {
        {"resolution", -1, 0, false, false, QL_FIELD(resolution)},
        {"modeSwitch", -1, 8, false, false, QL_FIELD(modeSwitch)},
        {"luminanceTolerance", -1, 16, false, false, QL_FIELD(luminanceTolerance)},
        {"chromaTolerance", -1, 24, false, false, QL_FIELD(chromaTolerance)},
        {"centreMargin", -1, 32, false, false, QL_FIELD(centreMargin)},
        {"centreWeight", -1, 40, false, false, QL_FIELD(centreWeight)},
        {"mergeRatio", -1, 48, true, false, QL_FIELD(mergeRatio)},
        {"markThreshold", -1, 56, true, false, QL_FIELD(markThreshold)},
        {"histogramStep", -1, 64, true, false, QL_FIELD(histogramStep)},
        {"gutterMaxWidth", -1, 72, false, false, QL_FIELD(gutterMaxWidth)},
        {"gutterMaxGap", -1, 80, false, false, QL_FIELD(gutterMaxGap)},
        {"gutterEdgeDistance", -1, 88, false, false, QL_FIELD(gutterEdgeDistance)},
        {"halfBalance", -1, 96, true, false, QL_FIELD(halfBalance)},
    };
    // Twenty integers from offset 104 to 256, so the short form ends at 264, where the first long
    // form slot begins. Elements must be added in rising index order, since decodeParameterBlock
    // creates the array at index 0 and appends the others.
    for (int i = 0; i < 20; ++i)
        s.push_back({"stepLimits", i, 104 + kSlotBytes * static_cast<std::uint32_t>(i), false, false,
                     QL_FIELD(stepLimits) + sizeof(std::uint32_t) * static_cast<std::size_t>(i)});
    const ParameterSlot longForm[] = {
        {"mergeGrowth", -1, 264, true, true, QL_FIELD(mergeGrowth)},
        {"slantedBook", -1, 272, false, true, QL_FIELD(slantedBook)},
        {"halfBalancePass", -1, 280, true, true, QL_FIELD(halfBalancePass)},
        {"gutterSlantHigh", -1, 288, true, true, QL_FIELD(gutterSlantHigh)},
        {"gutterSlantLow", -1, 296, true, true, QL_FIELD(gutterSlantLow)},
        {"edgeSlantHigh", -1, 304, true, true, QL_FIELD(edgeSlantHigh)},
        {"edgeSlantLow", -1, 312, true, true, QL_FIELD(edgeSlantLow)},
        {"stripMargin", -1, 320, true, true, QL_FIELD(stripMargin)},
        {"gutterMaxSlant", -1, 328, true, true, QL_FIELD(gutterMaxSlant)},
        {"edgeMaxSlant", -1, 336, true, true, QL_FIELD(edgeMaxSlant)},
        {"stripThickness", -1, 344, true, true, QL_FIELD(stripThickness)},
        {"firstStripPosition", -1, 352, true, true, QL_FIELD(firstStripPosition)},
        {"secondStripPosition", -1, 360, true, true, QL_FIELD(secondStripPosition)},
    };
    s.insert(s.end(), std::begin(longForm), std::end(longForm));
    // These four start at 464; no slot covers offsets 368 to 463, so those bytes are neither read
    // nor written through the table.
    for (int i = 0; i < 4; ++i)
        s.push_back({"lightArea", i, 464 + kSlotBytes * static_cast<std::uint32_t>(i), false, true,
                     QL_FIELD(lightArea) + sizeof(std::uint32_t) * static_cast<std::size_t>(i)});
    s.push_back({"lightAreaMaxFraction", -1, 496, true, true, QL_FIELD(lightAreaMaxFraction)});
    return s;
}

#undef QL_FIELD

// Ranges are looked up by name. A name without a branch of its own falls through to 0 to 1 at the
// end, so a new slot with other limits needs its own line here.
Range rangeOf(const ParameterSlot& s) {
    const std::string_view n = s.name;
    if (n == "resolution") return {50, 200};
    if (n == "modeSwitch" || n == "slantedBook") return {0, 1};
    if (n == "luminanceTolerance" || n == "chromaTolerance") return {0, 255};
    if (n == "centreMargin") return {0, 300};
    if (n == "centreWeight") return {0, 4};
    if (n == "mergeRatio" || n == "histogramStep") return {0.1, 1.0};
    if (n == "markThreshold") return {0.1, 10.0};
    if (n == "gutterMaxWidth") return {1, 1000};
    if (n == "gutterMaxGap" || n == "gutterEdgeDistance") return {0, 1000};
    if (n == "mergeGrowth") return {0.0, 2.0};
    if (n == "gutterSlantHigh" || n == "gutterSlantLow" || n == "edgeSlantHigh" || n == "edgeSlantLow")
        return {0.0, 0.0, false, true};
    // The upper bound is excluded: 0.99 is accepted, 1.0 is not.
    if (n == "lightAreaMaxFraction" || n == "stripThickness" || n == "firstStripPosition" || n == "secondStripPosition")
        return {0.0, 1.0, true};
    if (n == "stepLimits") {
        static constexpr Range kFirst[8] = {{1, 100}, {1, 100}, {1, 8},   {1, 1000},
                                            {1, 100}, {1, 100}, {1, 100}, {1, 100}};
        static constexpr Range kGroup[4] = {{0, 16}, {0, 100}, {0, 100}, {0, 8}};  // radius, rise, fall, passes
        // The first eight limits stand alone, and the other twelve are three groups of four that
        // share their ranges. Index 13 gives (13 - 8) % 4 = 1, a rise between 0 and 100.
        return s.index < 8 ? kFirst[s.index] : kGroup[(s.index - 8) % 4];
    }
    if (n == "lightArea") {
        static constexpr Range kLight[4] = {{0, 1}, {0, 1}, {0, 100}, {0, 10}};
        return kLight[s.index];
    }
    return {0.0, 1.0};  // halfBalance, halfBalancePass, stripMargin, gutterMaxSlant, edgeMaxSlant
}

// Integers come back as double so that one range check serves both kinds; a double holds each
// 32-bit value exactly.
double valueOf(const tagRUZE_PARAMETER& p, const ParameterSlot& s) {
    const auto* base = reinterpret_cast<const unsigned char*>(&p) + s.field;
    if (s.ratio) {
        double d;
        std::memcpy(&d, base, sizeof d);
        return d;
    }
    std::uint32_t u;
    std::memcpy(&u, base, sizeof u);
    return u;
}

// Takes both forms of the value and uses the one that the slot's kind asks for; callers pass 0 for
// the other.
void store(tagRUZE_PARAMETER& p, const ParameterSlot& s, double ratio, std::uint32_t integer) {
    auto* base = reinterpret_cast<unsigned char*>(&p) + s.field;
    if (s.ratio)
        std::memcpy(base, &ratio, sizeof ratio);
    else
        std::memcpy(base, &integer, sizeof integer);
}

bool inRange(double v, const Range& r) {
    if (v < r.lo) return false;
    if (r.noHi) return true;
    return r.hiOpen ? v < r.hi : v <= r.hi;
}

// Tag, version, size and trailer of a sub-block (step 2 of the reader): 0, 215 or 216.
std::int32_t checkFrame(const IPPBlockRef& b) {
    // This must come first: the header fields and the trailer position computed below are only
    // inside the block once it is long enough for both. The pointer itself is not tested here, so
    // callers do that beforehand.
    if (b.length < ipp::kSubBlockHeaderBytes + ipp::kSubBlockTrailerBytes) return kIPPBadSubBlock;
    const std::uint8_t* p = b.pointer;
    if (std::memcmp(p, kParameterTag, ipp::kTagBytes) != 0 || Get32i(p + 8) != kParameterVersion)
        return kIPPBadSubBlock;
    // The size written in the header must equal the length handed in exactly; a longer buffer is
    // refused as well.
    if (Get32i(p + 12) != b.length) return kIPPBadSubBlockSize;
    const std::uint8_t* trailer = p + b.length - ipp::kSubBlockTrailerBytes;
    // The trailer is compared by its tag and end mark. The word between them, at offset 8, is not
    // looked at.
    if (std::memcmp(trailer, kParameterTag, ipp::kTagBytes) != 0 || std::memcmp(trailer + 12, ipp::kEndMark, 4) != 0)
        return kIPPBadSubBlock;
    return kIPPSuccess;
}

// The value area's first byte for a write layout.
std::uint32_t areaOfLayout(std::int32_t layout) {
    // Layouts 0 and 1 are the two long areas; any other number, negative ones included, means the
    // short area.
    return layout == 0 ? kLongAreaAt : layout == 1 ? kSpareLongAreaAt : kShortAreaAt;
}

}  // namespace

const std::vector<ParameterSlot>& parameterSlots() {
    // Built on the first call and kept for the life of the program, so the reference stays valid.
    static const std::vector<ParameterSlot> slots = makeSlots();
    return slots;
}

// Returns 0 if the record is acceptable and 1 otherwise. In generation 0 the long form fields are
// skipped, since that form does not carry them.
int CheckParameterRanges(const tagRUZE_PARAMETER& p) {
    if (p.generation > 1) return 1;
    if (p.apiVersion != 0 && p.apiVersion != 2) return 1;
    for (const ParameterSlot& s : parameterSlots()) {
        if (s.longOnly && p.generation != 1) continue;
        if (!inRange(valueOf(p, s), rangeOf(s))) return 1;
    }
    return 0;
}

}  // namespace ruze

using namespace ruze;

extern "C" std::int32_t RuZE_GetParameter(tagRUZE_PARAMETER* parameter, const IPPBlockRef* block) {
    if (!parameter) return kIPPBadSubBlock;
    // Clearing comes before the checks, so an early refusal leaves zeros and not old values. A
    // later refusal, for a zero denominator or a value out of range, can leave the record partly
    // or wholly filled, so the return code decides whether it may be used.
    std::memset(parameter, 0, sizeof *parameter);
    // The generation word is read before the frame is checked, which is why the length must
    // already reach past it here.
    if (!block || !block->pointer || block->length < kGenerationAt + 4) return kIPPBadSubBlock;
    const std::uint8_t* p = block->pointer;
    const std::uint32_t generation = Get32i(p + kGenerationAt);
    // Besides refusing unknown forms, this keeps the index into kMinBlockBytes at 0 or 1.
    if (generation > 1) return kIPPBadSubBlock;
    if (const std::int32_t r = checkFrame(*block); r != kIPPSuccess) return r;
    // The value area must lie before the trailer; a shorter block is not read.
    if (block->length < kMinBlockBytes[generation]) return kIPPBadSubBlock;

    parameter->apiVersion = Get32i(p + kApiVersionAt);
    parameter->generation = generation;
    const std::uint8_t* area = p + (generation == 0 ? kShortAreaAt : kLongAreaAt);
    for (const ParameterSlot& s : parameterSlots()) {
        if (s.longOnly && generation != 1) continue;
        const std::uint32_t first = Get32i(area + s.at);
        if (!s.ratio) {
            store(*parameter, s, 0, first);
            continue;
        }
        // The quotient is what the record keeps: 50 and 100 become 0.5, and the two words cannot
        // be recovered from it. A zero denominator is refused before the division.
        const std::uint32_t denominator = Get32i(area + s.at + 4);
        if (denominator == 0) return kIPPBadSubBlock;
        store(*parameter, s, static_cast<double>(first) / static_cast<double>(denominator), 0);
    }
    return CheckParameterRanges(*parameter) == 0 ? kIPPSuccess : kIPPBadSubBlock;
}

extern "C" std::int32_t RuZE_SetParameter(const tagRUZE_PARAMETER* parameter, const IPPBlockRef* block,
                                          std::int32_t layout) {
    if (!parameter || !block || !block->pointer) return kIPPBadSubBlock;
    if (const std::int32_t r = checkFrame(*block); r != kIPPSuccess) return r;
    const bool longForm = layout == 0 || layout == 1;
    // The layout argument alone picks the place and the set of slots. The generation and API
    // version words of the block are not changed by this call.
    const std::uint64_t at = areaOfLayout(layout);
    const std::uint64_t bytes = longForm ? kLongAreaBytes : kShortAreaBytes;
    // A record out of range is refused, not ignored with success; nothing is written then.
    if (CheckParameterRanges(*parameter) != 0) return kIPPBadSubBlock;
    // The subtraction cannot wrap, because checkFrame has already made sure that header and
    // trailer fit. The area must end before the trailer, or the write would overrun the closing
    // tag.
    if (at + bytes > block->length - ipp::kSubBlockTrailerBytes) return kIPPBadSubBlock;
    std::uint8_t* area = block->pointer + at;
    for (const ParameterSlot& s : parameterSlots()) {
        if (s.longOnly && !longForm) continue;
        const double v = valueOf(*parameter, s);
        // A ratio is stored as whole hundredths in the numerator word: 0.5 becomes 50 and 0.125
        // becomes 12, as the rest is cut off. The denominator word is left as it is in the block,
        // so the value reads back as written only over a denominator of 100.
        if (s.ratio)
            Set32i(area + s.at, static_cast<std::uint32_t>(static_cast<std::int64_t>(100.0 * v)) & 0xFFFFu);
        else
            Set32i(area + s.at, static_cast<std::uint32_t>(v));
    }
    return kIPPSuccess;
}

namespace ruze {

namespace {

// Both numbers must use up their side of the slash completely, so "3/10" is accepted, while "3/10
// ", "-3/10", "1/2/3" and numbers above 32 bits are refused. A zero denominator passes here and is
// refused when RuZE_GetParameter reads the block.
bool parseRatio(const cf::Value& v, std::uint32_t& num, std::uint32_t& den) {
    const std::string* text = v.string();
    if (!text) return false;
    const auto slash = text->find('/');
    if (slash == std::string::npos) return false;
    const char* b = text->data();
    auto r1 = std::from_chars(b, b + slash, num);
    auto r2 = std::from_chars(b + slash + 1, b + text->size(), den);
    return r1.ec == std::errc() && r1.ptr == b + slash && r2.ec == std::errc() && r2.ptr == b + text->size();
}

// Accepts integers from 0 to 4294967295 and leaves out untouched otherwise.
bool parseU32(const cf::Value& v, std::uint32_t& out) {
    if (v.kind() != cf::Kind::Integer) return false;
    const std::int64_t i = v.intValue();
    if (i < 0 || i > 0xFFFFFFFFll) return false;
    out = static_cast<std::uint32_t>(i);
    return true;
}

}  // namespace

bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error) {
    // The block has the same full size for both generations, and the bytes that no slot writes
    // stay zero. After a failure the block is only partly filled and error says why.
    block.assign(kParameterBlockBytes, 0);
    std::uint8_t* p = block.data();
    std::memcpy(p, kParameterTag, ipp::kTagBytes);
    Set32i(p + 8, kParameterVersion);
    Set32i(p + 12, kParameterBlockBytes);
    std::uint32_t apiVersion = 0, generation = 0;
    // The comma expression sets the message and then returns false; the same form is used for the
    // other refusals. Only the format is checked in this function, and the ranges are left to the
    // reader.
    if (!parseU32(source.get("apiVersion"), apiVersion)) return error = "apiVersion wants an integer", false;
    if (!parseU32(source.get("generation"), generation) || generation > 1)
        return error = "generation wants 0 or 1", false;
    Set32i(p + kApiVersionAt, apiVersion);
    Set32i(p + kGenerationAt, generation);
    std::uint8_t* area = p + (generation == 0 ? kShortAreaAt : kLongAreaAt);
    for (const ParameterSlot& s : parameterSlots()) {
        if (s.longOnly && generation != 1) continue;
        cf::Value v = source.get(s.name);
        if (s.index >= 0) {
            const cf::Array a = v.array();
            // An array must have exactly the number of elements that the table has slots for, 20
            // or 4, because each element is fetched by its slot's index.
            const std::size_t need = std::string_view(s.name) == "stepLimits" ? 20 : 4;
            if (!a || a.size() != need)
                return error = std::string(s.name) + " wants an array of " + std::to_string(need), false;
            v = a.at(static_cast<std::size_t>(s.index));
        }
        if (v.isNull()) return error = std::string("missing ") + s.name, false;
        if (s.ratio) {
            std::uint32_t num = 0, den = 0;
            if (!parseRatio(v, num, den))
                return error = std::string(s.name) + " wants \"numerator/denominator\"", false;
            // Both words are stored as given, without reducing the fraction, so "30/100" does not
            // turn into "3/10" and a decoded block can be encoded to the same bytes.
            Set32i(area + s.at, num);
            Set32i(area + s.at + 4, den);
        } else {
            std::uint32_t u = 0;
            if (!parseU32(v, u)) return error = std::string(s.name) + " wants an unsigned 32-bit integer", false;
            Set32i(area + s.at, u);
        }
    }
    std::uint8_t* trailer = p + kParameterBlockBytes - ipp::kSubBlockTrailerBytes;
    std::memcpy(trailer, kParameterTag, ipp::kTagBytes);
    Set32i(trailer + 8, 0xFFFFFFFFu);
    std::memcpy(trailer + 12, ipp::kEndMark, 4);
    return true;
}

bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out) {
    // Only the full encoded size is accepted, which also keeps the reads below and the final
    // comparison inside the block.
    if (!block || length != kParameterBlockBytes) return false;
    const std::uint32_t generation = Get32i(block + kGenerationAt);
    if (generation > 1) return false;
    cf::Dictionary d;
    d.set("Tag", std::string(kParameterTag));
    d.set("apiVersion", Get32i(block + kApiVersionAt));
    d.set("generation", generation);
    const std::uint8_t* area = block + (generation == 0 ? kShortAreaAt : kLongAreaAt);
    for (const ParameterSlot& s : parameterSlots()) {
        if (s.longOnly && generation != 1) continue;
        cf::Value v =
            s.ratio ? cf::Value(std::to_string(Get32i(area + s.at)) + "/" + std::to_string(Get32i(area + s.at + 4)))
                    : cf::Value(Get32i(area + s.at));
        if (s.index < 0) {
            d.set(s.name, v);
            continue;
        }
        // The array is put into the dictionary empty and filled slot by slot. The elements have to
        // reach that stored array, since the encoding below refuses one that is not complete.
        if (s.index == 0) d.set(s.name, cf::Array());
        d.get(s.name).array().push_back(v);
    }
    std::vector<std::uint8_t> again;
    std::string error;
    // Encoding again replaces separate checks of tag, version, size and trailer. It also refuses
    // blocks with non-zero bytes where no slot writes, such as the second word of an integer,
    // because the dictionary could not carry them. out is assigned only after this has passed.
    if (!encodeParameterBlock(d, again, error) || std::memcmp(again.data(), block, length) != 0) return false;
    out = d;
    return true;
}

}  // namespace ruze
