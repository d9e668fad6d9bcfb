// The multi-crop parameter sets from a tag-record file: N records per set, four sets.
#include <cmath>
#include <cstring>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"

namespace mc {

// Reads crop settings from a tag-record buffer into one process-wide store and picks the set that
// matches a scan resolution. LoadBinaryParm fills four sets through the LoadTag overloads, which
// look a tag up and convert its value by record type. selectSet then copies one set into active,
// the copy the search reads, so initialize has to run first and selectSet before a search. Nothing
// here locks the store; callers have to serialise access.
ParameterStore& store() {
    static ParameterStore s{};
    return s;
}

namespace {

// Linear scan in which the first record with the tag wins, so a later duplicate is ignored. With a
// count of 0 it returns null and reads nothing.
const std::uint8_t* findTag(const std::uint8_t* records, std::uint32_t count, std::uint16_t tag) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = records + std::size_t(i) * tag_records::kRecordSize;
        if (tag_records::readU16(r) == tag) return r;
    }
    return nullptr;
}

// A double converted to int32 only when it fits (an infinite or huge value is no setting).
bool toInt(double v, std::int32_t* out) {
    // isfinite also turns away NaN, which would pass both range comparisons below.
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0) return false;
    *out = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace

// The target changes only on a usable record; a missing tag, a zero denominator or another type
// leaves it as it was. Types 5 and 6 turn millimetres into pixels at r dpi: 2 mm at 75 gives 5.9,
// stored as 5. Types 7 and 8 do the same for areas, with r applied twice: 10 square millimetres at
// 75 gives 87.
bool LoadTag(const std::uint8_t* records, std::uint32_t count, std::int32_t* target, std::uint16_t tag,
             std::int32_t r) {
    const std::uint8_t* rec = findTag(records, count, tag);
    if (!rec) return false;
    const tag_records::TagRecord t = tag_records::recordAt(rec, 0);
    const double value = t.value, den = t.denominator;
    switch (t.type) {
    // Type 0 counts as success but keeps the present value.
    case 0: return true;
    case 1:
    case 2: *target = static_cast<std::int32_t>(t.value); return true;
    case 5:
    case 6:
        if (t.denominator == 0) return false;
        return toInt(value / den / 25.4 * r, target);
    case 7:
    case 8:
        if (t.denominator == 0) return false;
        return toInt(r * (value / den / 25.4 * r / 25.4), target);
    default: return false;
    }
}

// Takes just the ratio types 3 and 4, which the integer overload refuses. The resolution is
// ignored because a ratio has no length to scale.
bool LoadTag(const std::uint8_t* records, std::uint32_t count, double* target, std::uint16_t tag, std::int32_t) {
    const std::uint8_t* rec = findTag(records, count, tag);
    if (!rec) return false;
    const tag_records::TagRecord t = tag_records::recordAt(rec, 0);
    if ((t.type != 3 && t.type != 4) || t.denominator == 0) return false;
    *target = double(t.value) / double(t.denominator);
    return true;
}

bool LoadBinaryParm(const std::uint8_t* file) {
    const std::uint32_t size = tag_records::readU32(file + 8);
    const std::uint32_t n = tag_records::readU32(file + 12);
    // The records that N implies must lie within the size the file declares.
    if (tag_records::kHeaderSize + 4ull * tag_records::kRecordSize * n > size) return true;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t* set = file + tag_records::kHeaderSize + std::size_t(k) * tag_records::kRecordSize * n;
        MC_PARAMETER& p = store().sets[k];
        LoadTag(set, n, &p.t65535, 65535, 1);
        LoadTag(set, n, &p.t1, 1, 1);
        LoadTag(set, n, &p.t2, 2, 1);
        // t1 has to be loaded before this line, since it is the resolution that scales the
        // millimetre values of the fields below.
        const std::int32_t r = p.t1;
        struct Int {
            std::int32_t MC_PARAMETER::*field;
            std::uint16_t tag;
        };
        static const Int kFirst[] = {
            {&MC_PARAMETER::t257, 257}, {&MC_PARAMETER::t258, 258}, {&MC_PARAMETER::t259, 259},
            {&MC_PARAMETER::t260, 260}, {&MC_PARAMETER::t263, 263}, {&MC_PARAMETER::t264, 264},
            {&MC_PARAMETER::t265, 265}, {&MC_PARAMETER::t266, 266}, {&MC_PARAMETER::t262, 262},
            {&MC_PARAMETER::t514, 514}, {&MC_PARAMETER::t515, 515}, {&MC_PARAMETER::t516, 516},
            {&MC_PARAMETER::t513, 513}, {&MC_PARAMETER::t769, 769}, {&MC_PARAMETER::t770, 770}};
        for (const Int& f : kFirst) LoadTag(set, n, &(p.*f.field), f.tag, r);
        // The overload follows the field's own type, so these two stay out of the integer member
        // tables.
        LoadTag(set, n, &p.t771, 771, r);
        LoadTag(set, n, &p.t772, 772, r);
        static const Int kSecond[] = {
            {&MC_PARAMETER::t773, 773},   {&MC_PARAMETER::t774, 774},   {&MC_PARAMETER::t775, 775},
            {&MC_PARAMETER::t776, 776},   {&MC_PARAMETER::t777, 777},   {&MC_PARAMETER::t778, 778},
            {&MC_PARAMETER::t779, 779},   {&MC_PARAMETER::t780, 780},   {&MC_PARAMETER::t1025, 1025},
            {&MC_PARAMETER::t1026, 1026}, {&MC_PARAMETER::t1027, 1027}, {&MC_PARAMETER::t1028, 1028},
            {&MC_PARAMETER::t1029, 1029}, {&MC_PARAMETER::t1030, 1030}, {&MC_PARAMETER::t1031, 1031},
            {&MC_PARAMETER::t1032, 1032}, {&MC_PARAMETER::t1033, 1033}};
        for (const Int& f : kSecond) LoadTag(set, n, &(p.*f.field), f.tag, r);
        LoadTag(set, n, &p.t1040, 1040, r);
    }
    return true;
}

std::uint32_t initialize(const void* file) {
    // Clears active alone; the four sets change only where the file supplies a value. A null file
    // therefore just resets active.
    store().active = MC_PARAMETER{};
    if (file) LoadBinaryParm(static_cast<const std::uint8_t*>(file));
    return 0;
}

// Exact match only: 150 picks set 1, while 151 returns false and leaves active as it was.
bool selectSet(std::int32_t resolutionX) {
    int k = -1;
    switch (resolutionX) {
    case 75: k = 0; break;
    case 150: k = 1; break;
    case 300: k = 2; break;
    case 600: k = 3; break;
    default: return false;
    }
    store().active = store().sets[k];
    return true;
}

}  // namespace mc
