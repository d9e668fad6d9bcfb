/*
 * Flattens a SCANNERABILITYXP record into a tagged stream, rebuilds it and frees the blocks a
 * rebuild allocates. The writer checks the size and the list lengths once, then sends the fields
 * through SetData, which does no bounds check. The reader zeroes the record and takes tag after
 * tag: fieldOf finds the place, GetData checks and stores the data. Once the end tag is met, list
 * counts are lowered to what arrived. Writer, fieldOf and the size calculation must agree on the
 * set of fields.
 */
#include "devices/lld/description/ability_xp_handler.h"

#include <cstdlib>
#include <cstring>

namespace {

// 40 tags of 8 bytes (identifiers 1 to 39 and the end tag) make 320, the texts 12 + 20 + 8 + 12 =
// 52, the option block 36, the seven areas 7 × 24 = 168: together 576.
constexpr std::uint32_t kFixedStreamBytes = 576;
constexpr std::size_t kAreaCount = 7;
constexpr std::size_t kFrameBytes = sizeof(FRAME_RECT);
static_assert(sizeof(SOURCE_AREA) == 24 && kFrameBytes == 16);

// Entry i pairs with entry i of kAreaIds, so the two tables must change together. The size
// calculation and the release walk this table as well.
SOURCE_AREA* SCANNERABILITYXP::*const kAreas[kAreaCount] = {
    &SCANNERABILITYXP::platenArea, &SCANNERABILITYXP::extendedPlatenArea, &SCANNERABILITYXP::filmArea2,
    &SCANNERABILITYXP::filmArea1,  &SCANNERABILITYXP::oneSidedFeederArea, &SCANNERABILITYXP::twoSidedFeederArea,
    &SCANNERABILITYXP::area39};
// Stream identifiers of the areas, in the writer's order.
constexpr std::uint16_t kAreaIds[kAreaCount] = {17, 38, 18, 19, 20, 21, 39};

// Where one identifier's value goes in the record.
struct Field {
    enum Kind { None, Text, Integer, Block } kind = None;
    // For Text and Integer the storage itself; for Block the address of the record's pointer
    // member, which GetData replaces.
    void* at = nullptr;
    std::size_t size = 0;            // text width, integer width, or the least block size its users read
    std::size_t* brought = nullptr;  // blocks: bytes the stream brought, for the list counts
};

// A list that never arrives leaves its entry at 0, which later brings its count down to 0.
struct Lists {
    std::size_t resolutionBytes = 0;
    std::size_t frameBytes[4] = {};
};

// The empty Field has kind None: GetData still moves past the element's data but stores nothing.
Field fieldOf(SCANNERABILITYXP& a, Lists& lists, std::uint16_t id) {
    switch (id) {
    case 1: return {Field::Text, a.modelName, sizeof a.modelName};
    case 2: return {Field::Text, a.name, sizeof a.name};
    case 3: return {Field::Text, a.abilityVersion, sizeof a.abilityVersion};
    case 4: return {Field::Text, a.sensorName, sizeof a.sensorName};
    case 5: return {Field::Integer, &a.connectionKind, 1};
    case 6: return {Field::Integer, &a.sensorKind, 1};
    case 7: return {Field::Integer, &a.colourBits, 1};
    case 8: return {Field::Integer, &a.unitBits, 1};
    case 9: return {Field::Block, &a.optionBlock, kAbilityOptionBlockBytes};
    case 10: return {Field::Integer, &a.value10, 2};
    case 11: return {Field::Integer, &a.value11, 2};
    case 12: return {Field::Integer, &a.resolutionCount, 2};
    case 13: return {Field::Block, &a.resolutionList, 0, &lists.resolutionBytes};
    case 14: return {Field::Integer, &a.filmResolution, 2};
    case 15: return {Field::Integer, &a.maximumResolution, 2};
    case 16: return {Field::Integer, &a.baseResolution, 2};
    default: break;
    }
    for (std::size_t k = 0; k < kAreaCount; ++k)
        if (id == kAreaIds[k]) return {Field::Block, &(a.*kAreas[k]), sizeof(SOURCE_AREA)};
    if (id >= 22 && id <= 37) {
        // Four identifiers per list: 31 gives (31 - 22) / 4 = 2 with remainder 1, the count of
        // frameList[2].
        const std::size_t k = (id - 22) / 4;
        FILM_FRAME_INFO& list = a.frameList[k];
        switch ((id - 22) % 4) {
        case 0: return {Field::Block, &list.frames, 0, &lists.frameBytes[k]};
        case 1: return {Field::Integer, &list.count, 1};
        case 2: return {Field::Integer, &list.formatCount, 1};
        default: return {Field::Integer, &list.formatFlags, 2};
        }
    }
    return {};
}

void storeInteger(const Field& f, std::uint32_t v) {
    if (f.size == 1) *static_cast<std::uint8_t*>(f.at) = static_cast<std::uint8_t>(v);
    if (f.size == 2) *static_cast<std::uint16_t*>(f.at) = static_cast<std::uint16_t>(v);
}

// One element of the stream into its field. False for a malformed element: its data would pass
// the end of the stream, or its type is unknown.
bool GetData(const DataTag& tag, const std::uint8_t** cursor, const std::uint8_t* end, const Field& f) {
    // The cursor never passes `end`, because the caller checks the room for the tag and each
    // branch below checks before it advances; otherwise this difference would turn into a huge
    // size.
    const auto available = static_cast<std::size_t>(end - *cursor);
    switch (tag.type) {
    case kTagNoData: return true;
    case kTagInteger:
        if (tag.length == 4) {
            if (available < 4) return false;
            std::uint32_t v;
            std::memcpy(&v, *cursor, 4);
            *cursor += 4;
            // The four bytes are consumed even when the field is no integer, so that the next tag
            // is found.
            if (f.kind == Field::Integer) storeInteger(f, v);
        } else if ((tag.length == 1 || tag.length == 2) && f.kind == Field::Integer) {
            storeInteger(f, tag.value);
        }
        return true;
    case kTagBytes:
        if (available < tag.length) return false;
        // No terminator is added: a text as wide as its field, such as 20 bytes for `name`, ends
        // only at the field's edge.
        if (f.kind == Field::Text) std::memcpy(f.at, *cursor, tag.length < f.size ? tag.length : f.size);
        *cursor += tag.length;
        return true;
    case kTagPointer: {
        if (available < tag.length) return false;
        if (f.kind == Field::Block) {
            void*& pointer = *static_cast<void**>(f.at);
            // Null the first time, since the record starts zeroed; for a repeated tag this is the
            // earlier block. Pointer and byte count are cleared before the allocation, so if
            // calloc fails the release that follows does not free the old block twice.
            std::free(pointer);
            pointer = nullptr;
            if (f.brought) *f.brought = 0;
            if (tag.length != 0) {
                // An area sent with 4 bytes still gets 24, the last 20 of them zero, so the whole
                // struct can be read.
                const std::size_t size = tag.length > f.size ? tag.length : f.size;
                pointer = std::calloc(1, size);
                if (!pointer) return false;
                std::memcpy(pointer, *cursor, tag.length);
                if (f.brought) *f.brought = tag.length;
            }
        }
        *cursor += tag.length;
        return true;
    }
    default: return false;
    }
}

}  // namespace

// An upper bound: a null option block, or a null list with a nonzero count, is counted although it
// is written with length 0. The subtraction cannot wrap, as seven absent areas leave 576 - 168 =
// 408.
std::uint32_t AbilityXPHandler::CalcTotalBufferSize(const SCANNERABILITYXP& a) {
    std::uint32_t size = kFixedStreamBytes + 4u * a.resolutionCount;
    for (const FILM_FRAME_INFO& list : a.frameList) size += 16u * list.count;
    for (auto area : kAreas)
        if (!(a.*area)) size -= sizeof(SOURCE_AREA);
    return size;
}

void AbilityXPHandler::SetTag(std::uint8_t** cursor, const DataTag& tag) {
    std::memcpy(*cursor, &tag, sizeof tag);
    *cursor += sizeof tag;
}

void AbilityXPHandler::GetTag(const std::uint8_t** cursor, DataTag* tag) {
    std::memcpy(tag, *cursor, sizeof *tag);
    *cursor += sizeof *tag;
}

void AbilityXPHandler::SetData(std::uint8_t** cursor, std::uint16_t identifier, std::uint16_t type,
                               std::uint16_t length, const void* source) {
    DataTag tag{identifier, type, length, 0};
    switch (type) {
    case kTagNoData: SetTag(cursor, tag); return;
    case kTagInteger:
        if (length == 1 || length == 2) {
            tag.value =
                length == 1 ? *static_cast<const std::uint8_t*>(source) : *static_cast<const std::uint16_t*>(source);
            SetTag(cursor, tag);
        } else if (length == 4) {
            SetTag(cursor, tag);
            std::memcpy(*cursor, source, 4);
            *cursor += 4;
        }
        return;
    case kTagBytes:
    case kTagPointer:
        // The reader turns length 0 back into a null pointer, so absence survives the round trip.
        if (!source) tag.length = 0;
        SetTag(cursor, tag);
        if (tag.length) std::memcpy(*cursor, source, tag.length);
        *cursor += tag.length;
        return;
    default: return;
    }
}

bool AbilityXPHandler::TranslateFromAbilitryXp(const SCANNERABILITYXP& a, std::uint8_t* buffer, std::size_t capacity) {
    if (!buffer) return false;
    // Every list length must fit the tag's 16-bit length; the stream must fit the buffer.
    const std::size_t resolutionBytes = a.resolutionList ? 4u * a.resolutionCount : 0;
    std::size_t frameBytes[4];
    for (std::size_t k = 0; k < 4; ++k) frameBytes[k] = a.frameList[k].frames ? kFrameBytes * a.frameList[k].count : 0;
    // These checks must come before the first write, because SetData does not know where the
    // buffer ends. With 4 bytes per resolution, 16383 entries give 65532 and fit; 16384 give
    // 65536, which the cast to 16 bits would turn into 0.
    if (resolutionBytes > 0xFFFF || CalcTotalBufferSize(a) > capacity) return false;
    for (std::size_t bytes : frameBytes)
        if (bytes > 0xFFFF) return false;

    std::uint8_t* p = buffer;
    SetData(&p, 1, kTagBytes, sizeof a.modelName, a.modelName);
    SetData(&p, 2, kTagBytes, sizeof a.name, a.name);
    SetData(&p, 3, kTagBytes, sizeof a.abilityVersion, a.abilityVersion);
    SetData(&p, 4, kTagBytes, sizeof a.sensorName, a.sensorName);
    SetData(&p, 5, kTagInteger, 1, &a.connectionKind);
    SetData(&p, 6, kTagInteger, 1, &a.sensorKind);
    SetData(&p, 7, kTagInteger, 1, &a.colourBits);
    SetData(&p, 8, kTagInteger, 1, &a.unitBits);
    SetData(&p, 9, kTagPointer, kAbilityOptionBlockBytes, a.optionBlock);
    SetData(&p, 10, kTagInteger, 2, &a.value10);
    SetData(&p, 11, kTagInteger, 2, &a.value11);
    SetData(&p, 12, kTagInteger, 2, &a.resolutionCount);
    SetData(&p, 13, kTagPointer, static_cast<std::uint16_t>(resolutionBytes), a.resolutionList);
    SetData(&p, 14, kTagInteger, 2, &a.filmResolution);
    SetData(&p, 15, kTagInteger, 2, &a.maximumResolution);
    SetData(&p, 16, kTagInteger, 2, &a.baseResolution);
    for (std::size_t k = 0; k < kAreaCount; ++k)
        SetData(&p, kAreaIds[k], kTagPointer, sizeof(SOURCE_AREA), a.*kAreas[k]);
    for (std::uint16_t k = 0; k < 4; ++k) {
        const FILM_FRAME_INFO& list = a.frameList[k];
        const auto id = static_cast<std::uint16_t>(22 + 4 * k);
        SetData(&p, id, kTagPointer, static_cast<std::uint16_t>(frameBytes[k]), list.frames);
        SetData(&p, static_cast<std::uint16_t>(id + 1), kTagInteger, 1, &list.count);
        SetData(&p, static_cast<std::uint16_t>(id + 2), kTagInteger, 1, &list.formatCount);
        SetData(&p, static_cast<std::uint16_t>(id + 3), kTagInteger, 2, &list.formatFlags);
    }
    SetData(&p, kDataTagEnd, kTagNoData, 0, nullptr);
    return true;
}

// `out` is overwritten without freeing anything, so a record that still owns blocks must be
// released before it is passed in.
bool AbilityXPHandler::TranslateToAbilityXp(const std::uint8_t* stream, std::size_t length, SCANNERABILITYXP* out) {
    if (!out) return false;
    *out = SCANNERABILITYXP{};
    if (!stream) return false;
    Lists lists;
    const std::uint8_t* p = stream;
    const std::uint8_t* const end = stream + length;
    bool ended = false;
    // Fewer than 8 bytes left ends the loop with `ended` still false, and the stream is refused as
    // cut.
    while (static_cast<std::size_t>(end - p) >= sizeof(DataTag)) {
        DataTag tag;
        GetTag(&p, &tag);
        if (tag.identifier == kDataTagEnd) {
            ended = true;
            break;
        }
        // An identifier of no field: only its tag is passed over.
        if (tag.identifier < 1 || tag.identifier > 39) continue;
        if (!GetData(tag, &p, end, fieldOf(*out, lists, tag.identifier))) break;
    }
    if (!ended) {
        ReleaseAbilityXp(out);
        return false;
    }
    // Users read as many entries as the counts say: no more than the lists brought.
    if (out->resolutionCount > lists.resolutionBytes / sizeof(RESOLUTION))
        out->resolutionCount = static_cast<std::uint16_t>(lists.resolutionBytes / sizeof(RESOLUTION));
    // Done after the loop because either tag may come first: the writer sends the resolution count
    // (12) before its list (13), but the frames (22) before their count (23).
    for (std::size_t k = 0; k < 4; ++k)
        if (out->frameList[k].count > lists.frameBytes[k] / kFrameBytes)
            out->frameList[k].count = static_cast<std::uint8_t>(lists.frameBytes[k] / kFrameBytes);
    return true;
}

// The returned record carries the block pointers with it; the caller owns them and must release
// one copy only.
std::optional<SCANNERABILITYXP> AbilityXPHandler::TranslateToAbilityXp(const std::uint8_t* stream, std::size_t length) {
    SCANNERABILITYXP a{};
    if (!TranslateToAbilityXp(stream, length, &a)) return std::nullopt;
    return a;
}

// The blocks must come from the malloc family, as GetData's calloc does. Clearing the record lets
// a second call free only null pointers.
void AbilityXPHandler::ReleaseAbilityXp(SCANNERABILITYXP* a) {
    if (!a) return;
    std::free(a->optionBlock);
    std::free(a->resolutionList);
    for (auto area : kAreas) std::free(a->*area);
    for (FILM_FRAME_INFO& list : a->frameList) std::free(list.frames);
    *a = SCANNERABILITYXP{};
}
