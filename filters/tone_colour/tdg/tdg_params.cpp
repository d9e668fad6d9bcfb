/*
 * Turns a binary block of tone parameters into the variables the filter's stages read.
 * TDGParamLoadSized checks the length and hands over to TDGParamLoad, which checks every record
 * and keeps a heap copy. TDGParamSet then picks one set of that copy by samples per pixel and
 * resolution, converts it into a copy of g, tests it against the rules and only then overwrites g.
 * A load must therefore come before a set. The store and g are shared by the whole process and no
 * lock is taken here, so callers must keep loads, sets and frees apart. The rest are small memory
 * helpers that answer with codes.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/common/tag_records.h"
#include "filters/tone_colour/tdg/tdg_records.h"

namespace tdg {

// All zero until a set succeeds; within this file only the last step of TDGParamSet writes it.
TDGParameterVariables g{};
// Owned here and allocated with calloc. It changes together with g_TDG_ParamCount, which is its
// length in records, not sets.
_TDGPARAMREC* g_TDG_ParamData = nullptr;
int g_TDG_ParamCount = 0;

// The index matters, not only the id: TDGParamSet takes entry k + 2 for record k. Every target
// points into g, which is what lets a target be turned into an offset.
const _TDGPARAMDEF kParamTable[kNameTableEntries] = {
#define TDG_DUMMY(name, id, file, storage, type) {#name, id, file, storage, &g.g_TDG_Dummy},
#define TDG_ENTRY(name, id, file, storage, type) {#name, id, file, storage, &g.g_##name},
    TDG_DUMMY_PARAMETERS(TDG_DUMMY) TDG_VALUE_PARAMETERS(TDG_ENTRY)
#undef TDG_ENTRY
#undef TDG_DUMMY
};

// Compares the low 12 bits only, because a record's tag carries its set number in the top four:
// 0x3107 finds the entry 0x107.
const _TDGPARAMDEF* findParameter(std::uint32_t id) {
    for (const _TDGPARAMDEF& d : kParamTable)
        if (d.id == (id & 0xFFF)) return &d;
    return nullptr;
}

// Names are matched exactly and without the g_ prefix of the variables, since the table takes them
// from the list's own spelling.
const _TDGPARAMDEF* findParameterNamed(const char* name) {
    if (!name) return nullptr;
    for (const _TDGPARAMDEF& d : kParamTable)
        if (std::strcmp(d.name, name) == 0) return &d;
    return nullptr;
}

namespace {

// Points at string literals, so nothing has to free it. Being per thread, it tells a thread about
// its own last set.
thread_local const char* gInvalidReason = nullptr;

// A type counts as known when some table entry uses it, so the list decides, at present 2 and 4.
bool knownFileType(std::uint16_t type) {
    for (const _TDGPARAMDEF& d : kParamTable)
        if (d.fileType == type) return true;
    return false;
}

// The values the stages divide by, index with or size buffers from: a set that breaks any of
// these rules would make a stage divide by zero, leave a table or allocate without bound.
const char* breaksARule(const TDGParameterVariables& p) {
    if (p.g_TDG_SUpGamma == 0) return "TDG_SUpGamma is 0";
    if (p.g_TDG_CalcOffset == 0) return "TDG_CalcOffset is 0";
    if (p.g_TDG_NotSUp < 0 || p.g_TDG_NotSUp > 127) return "TDG_NotSUp outside 0 to 127";
    if (p.g_TDG_SUpPeak < 0 || p.g_TDG_SUpPeak > 127) return "TDG_SUpPeak outside 0 to 127";
    // Summed in 64 bits, because nine 32-bit coefficients can pass the 32-bit range and wrap to a
    // total that looks valid.
    const std::int64_t grad = std::int64_t(p.g_TDG_CE_grad_coeff_00) + p.g_TDG_CE_grad_coeff_10 +
                              p.g_TDG_CE_grad_coeff_20 + p.g_TDG_CE_grad_coeff_01 + p.g_TDG_CE_grad_coeff_11 +
                              p.g_TDG_CE_grad_coeff_21 + p.g_TDG_CE_grad_coeff_02 + p.g_TDG_CE_grad_coeff_12 +
                              p.g_TDG_CE_grad_coeff_22;
    const std::int64_t emph = std::int64_t(p.g_TDG_CE_emph_coeff_00) + p.g_TDG_CE_emph_coeff_10 +
                              p.g_TDG_CE_emph_coeff_20 + p.g_TDG_CE_emph_coeff_01 + p.g_TDG_CE_emph_coeff_11 +
                              p.g_TDG_CE_emph_coeff_21 + p.g_TDG_CE_emph_coeff_02 + p.g_TDG_CE_emph_coeff_12 +
                              p.g_TDG_CE_emph_coeff_22;
    if (grad < 1) return "the gradation kernel's total is below 1";
    if (emph < 1) return "the emphasis kernel's total is below 1";
    // Threshold pairs: the low one below the high one.
    if (!(p.g_TDG_SE_dirTextThLE < p.g_TDG_SE_dirTextThHE)) return "TDG_SE_dirTextThLE not below TDG_SE_dirTextThHE";
    if (!(p.g_TDG_SE_dirBetaThLE < p.g_TDG_SE_dirBetaThHE)) return "TDG_SE_dirBetaThLE not below TDG_SE_dirBetaThHE";
    if (!(p.g_TDG_SE_dotsBetaThLE < p.g_TDG_SE_dotsBetaThHE))
        return "TDG_SE_dotsBetaThLE not below TDG_SE_dotsBetaThHE";
    if (!(p.g_TDG_SE_agTextThLE < p.g_TDG_SE_agTextThHE)) return "TDG_SE_agTextThLE not below TDG_SE_agTextThHE";
    if (!(p.g_TDG_CMP_BkTh1 < p.g_TDG_CMP_BkTh2)) return "TDG_CMP_BkTh1 not below TDG_CMP_BkTh2";
    // The white pair runs the other way round from the black one: Th2 is the lower threshold here.
    if (!(p.g_TDG_CMP_WhTh2 < p.g_TDG_CMP_WhTh1)) return "TDG_CMP_WhTh2 not below TDG_CMP_WhTh1";
    if (!(p.g_TDG_SWhite < p.g_TDG_SColor)) return "TDG_SWhite not below TDG_SColor";
    if (!(p.g_TDG_BlackCharHisto1 < p.g_TDG_BlackCharHisto2))
        return "TDG_BlackCharHisto1 not below TDG_BlackCharHisto2";
    if (!(p.g_TDG_YS_SmacParam1 < p.g_TDG_YS_SmacParam2)) return "TDG_YS_SmacParam1 not below TDG_YS_SmacParam2";
    if (!(p.g_TDG_SMAC_Bk < p.g_TDG_SMAC_Wh)) return "TDG_SMAC_Bk not below TDG_SMAC_Wh";
    // Unlike the threshold pairs, equal values pass, which pins gamma to a single value.
    if (!(p.g_TDG_GammaMin <= p.g_TDG_GammaMax)) return "TDG_GammaMin above TDG_GammaMax";
    if (p.g_TDG_YSAveRadius < 0 || p.g_TDG_YSAveRadius > 1024) return "TDG_YSAveRadius outside 0 to 1024";
    if (p.g_TDG_SE_aveRadius < 0 || p.g_TDG_SE_aveRadius > 1024) return "TDG_SE_aveRadius outside 0 to 1024";
    if (p.g_TDG_YSAveStep < 1) return "TDG_YSAveStep below 1";
    if (p.g_TDG_SE_aveStep < 1) return "TDG_SE_aveStep below 1";
    if (p.g_TDG_CharaBkSatuMax == p.g_TDG_CharaBkSatuMin) return "TDG_CharaBkSatuMax equals TDG_CharaBkSatuMin";
    if (!(p.g_TDG_CharaBkLumiMin < p.g_TDG_CharaBkLumiMax)) return "TDG_CharaBkLumiMin not below TDG_CharaBkLumiMax";
    if (p.g_TDG_MaxWhiteS <= 0) return "TDG_MaxWhiteS not above 0";
    return nullptr;
}

}  // namespace

// Null after a set that succeeded, and also after one refused before the rules were reached, such
// as for an unknown resolution.
const char* invalidSetReason() { return gInvalidReason; }

}  // namespace tdg

using namespace tdg;

// May be called at any time and repeatedly, as free accepts null. The variables in g keep their
// last set.
void TDGParamFree() {
    std::free(g_TDG_ParamData);
    g_TDG_ParamData = nullptr;
    g_TDG_ParamCount = 0;
}

// Answers 0, -1 for a malformed block or -2 when memory runs out. It trusts the header's size
// field, so the caller must know that many bytes are there; TDGParamLoadSized is the entry that
// checks this.
std::int32_t TDGParamLoad(const void* bytes) {
    if (!bytes) return -1;
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    const auto size = static_cast<std::int32_t>(tag_records::readU32(b + 8));
    const auto count = static_cast<std::int32_t>(tag_records::readU32(b + 12));
    // In 64 bits, so that no count wraps past the check; the store has room for eight sets.
    if (size == 0 || count <= 0 || count > kStoreRecords) return -1;
    // A full block of 752 records needs 12 x 752 + 16 = 9040 bytes. A size with its top bit set
    // reads as negative and fails here too.
    if (std::int64_t{size} < std::int64_t{12} * count + 16) return -1;
    auto* store = static_cast<_TDGPARAMREC*>(std::calloc(static_cast<std::size_t>(count), sizeof(_TDGPARAMREC)));
    if (!store) return -2;
    for (std::int32_t i = 0; i < count; ++i) {
        const tag_records::TagRecord r =
            tag_records::recordAt(b + tag_records::kHeaderSize, static_cast<std::size_t>(i));
        // Set numbers in tags start at 1: record 188 is the first of the third set (188 / 94 = 2),
        // so its tag must begin with 3. The id only has to exist, it need not match the position.
        const bool ok = (r.tag >> 12) == i / kParamsPerSet + 1 && findParameter(r.tag & 0xFFF) &&
                        knownFileType(r.type) && !(r.type > 2 && r.denominator == 0);
        if (!ok) {
            std::free(store);
            return -1;
        }
        store[i] = {r.tag, r.type, static_cast<std::int32_t>(r.value), static_cast<std::int32_t>(r.denominator)};
    }
    // The old store goes only once every record has passed, so a refused block leaves the earlier
    // one loaded.
    TDGParamFree();
    g_TDG_ParamData = store;
    g_TDG_ParamCount = count;
    return 0;
}

// The size field may be read only after the header is known to be there. Bytes beyond that size
// are ignored.
std::int32_t TDGParamLoadSized(const void* bytes, std::size_t length) {
    if (!bytes || length < tag_records::kHeaderSize) return -1;
    const auto size = static_cast<std::int32_t>(tag_records::readU32(static_cast<const std::uint8_t*>(bytes) + 8));
    if (size < 0 || static_cast<std::uint64_t>(size) > length) return -1;
    return TDGParamLoad(bytes);
}

// Sets lie in the order colour 75, 150, 300, 600, then gray in the same order, so colour at 300
// dpi starts at record 2 x 94 = 188.
std::int32_t TDGParamSet(_TDGWORK* work, const _TDGIMAGEINFO* info) {
    gInvalidReason = nullptr;
    if (!work || !info || !g_TDG_ParamData) return -1;
    int base;
    if (info->samplesPerPixel == 1)
        base = kGraySetsBase;
    else if (info->samplesPerPixel == 3)
        base = 0;
    else
        return -1;
    switch (info->resolution) {
    case 75: break;
    case 150: base += kParamsPerSet; break;
    case 300: base += 2 * kParamsPerSet; break;
    case 600: base += 3 * kParamsPerSet; break;
    default: return -1;
    }
    // A block holding fewer sets than the page asks for has no such set.
    if (base + kParamsPerSet > g_TDG_ParamCount) return -1;

    // Into a copy first: a refused set leaves the variables as they were.
    TDGParameterVariables next = g;
    // The table's targets point into g, so the distance from g's start is applied to the copy
    // instead.
    auto* const from = reinterpret_cast<char*>(&g);
    auto* const to = reinterpret_cast<char*>(&next);
    for (int k = 0; k < kParamsPerSet; ++k) {
        const _TDGPARAMREC& r = g_TDG_ParamData[base + k];
        // Position alone chooses the variable and the record's tag is not consulted; the 2 skips
        // the dummy entries.
        const _TDGPARAMDEF& d = kParamTable[k + 2];
        std::int64_t integer = r.value;
        double real = r.value;
        if (r.type > 2) {
            if (r.denominator == 0) return -1;
            real = static_cast<double>(r.value) / static_cast<double>(r.denominator);
            integer = static_cast<std::int64_t>(real);  // an integer variable given a rational: its truncation
        }
        void* target = to + (static_cast<char*>(d.target) - from);
        // Narrow variables keep the low bits: 0x1FF stored in 8 bits becomes 0xFF.
        switch (d.storage) {
        case 1:
        case 2: *static_cast<std::uint8_t*>(target) = static_cast<std::uint8_t>(integer); break;
        case 3:
        case 4: *static_cast<std::uint16_t*>(target) = static_cast<std::uint16_t>(integer); break;
        case 5: *static_cast<std::int32_t*>(target) = static_cast<std::int32_t>(integer); break;
        case 6: *static_cast<double*>(target) = real; break;
        default: return -1;
        }
    }
    // Tested after conversion, so the rules see the narrowed and truncated values that the stages
    // would use.
    if (const char* reason = breaksARule(next)) {
        gInvalidReason = reason;
        return -1;
    }
    g = next;
    return 0;
}

std::int32_t TDGZeroMemory(void* block, std::size_t count) {
    if (!block || count == 0) return -1;
    std::memset(block, 0, count);
    return 0;
}

// Uses memcpy, so the two ranges must not overlap.
std::int32_t TDGCopyMemory(const void* source, void* destination, std::size_t count) {
    if (!source || !destination || count == 0) return -1;
    std::memcpy(destination, source, count);
    return 0;
}

// All or nothing: if a block fails, the earlier ones are freed and their slots nulled. A size of 0
// still allocates one byte, so null can only mean failure. Old slot contents are overwritten, not
// freed.
std::int32_t TDGMallocZeroArray(void** slots, std::size_t size, std::size_t count) {
    if (!slots) return -1;
    for (std::size_t i = 0; i < count; ++i) {
        slots[i] = std::calloc(1, size ? size : 1);
        if (!slots[i]) {
            for (std::size_t j = 0; j < i; ++j) {
                std::free(slots[j]);
                slots[j] = nullptr;
            }
            return -2;
        }
    }
    return 0;
}

// Takes the variable's address so that it can null it, which makes a second call harmless.
void TDGFreeMemAndZeroSet(void** variable) {
    if (!variable || !*variable) return;
    std::free(*variable);
    *variable = nullptr;
}

// Frees the blocks, then the array holding them, so both must come from malloc or calloc. With a
// count of 0 nothing is freed, not even the array.
void TDGFreeMemAndZeroSet_2d(void*** array, std::size_t count) {
    if (!array || !*array || count == 0) return;
    for (std::size_t i = 0; i < count; ++i) std::free((*array)[i]);
    std::free(*array);
    *array = nullptr;
}
