/*
 * Converts the tone filter's parameter block between a dictionary of named sets and the tag
 * records the filter loads. Going in, build vets the set names, readSet turns each set into
 * records in parameter-table order, and check can then run the filter's own loader and set step
 * over the serialised bytes. Going out, toSource first lets that loader accept the block and then
 * reads the records back by position, so both directions depend on the same set and table order.
 * Failures carry a one-line reason through fail, and malformed derives damaged blocks from a good
 * one.
 */
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "filters/common/tag_records.h"
#include "filters/tone_colour/tdg/tdg_records.h"
#include "platform/cf/plist.h"

namespace tdg_source {

// The position is part of the format: index s gives the tag's top bits (s + 1), the place of the
// records in the block, and the samples and resolution in infoOf. Reordering the names would
// relabel the sets.
const char* const kSetNames[8] = {"colour-75", "colour-150", "colour-300", "colour-600",
                                  "gray-75",   "gray-150",   "gray-300",   "gray-600"};

namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null error
// drops the text.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The range a variable of this storage kind holds.
bool fits(std::uint32_t storage, std::int64_t v) {
    // Kinds 1 and 2 are held to a byte, 3 and 4 to 16 bits, and other kinds to a signed 32-bit
    // value. readSet passes 5 to get that last range for the record fields themselves.
    switch (storage) {
    case 1:
    case 2: return v >= 0 && v <= 255;
    case 3:
    case 4: return v >= 0 && v <= 65535;
    default: return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
}

// Splits at the first slash, so "1/2/3" fails because the second half "2/3" does not parse to its
// end. A zero denominator passes here and is refused by readSet. A number too long for 64 bits is
// clamped by strtoll and then falls to readSet's 32-bit check.
bool parseRational(const std::string& text, std::int64_t* num, std::int64_t* den) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    const std::string a = text.substr(0, slash), b = text.substr(slash + 1);
    if (a.empty() || b.empty()) return false;
    *num = std::strtoll(a.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so anything but the terminator here
    // means trailing text, as in "12x/5".
    if (*end) return false;
    *den = std::strtoll(b.c_str(), &end, 10);
    return *end == '\0';
}

// Describes a page that selects the given set: 0 to 3 are colour and 4 to 7 gray, with the
// resolution repeating every four. Set 6 gives one sample at 300. Fields not assigned stay zero.
_TDGIMAGEINFO infoOf(int set) {
    static const int kResolutions[4] = {75, 150, 300, 600};
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.samplesPerPixel = set < 4 ? 3 : 1;
    info.bitsPerSample = 8;
    info.resolution = info.vResolution = kResolutions[set % 4];
    return info;
}

// Appends one record per parameter in table order, whatever the order of the dictionary's keys. On
// failure, records already appended stay in out, and build abandons them.
bool readSet(const cf::Dictionary& set, int index, std::vector<tag_records::TagRecord>& out, std::string* error) {
    const std::string where = std::string(kSetNames[index]) + ": ";
    // The first two table entries do not belong to a set, so a key naming one of them is refused
    // like an unknown name.
    for (const std::string& key : set.keys())
        if (!tdg::findParameterNamed(key.c_str()) || tdg::findParameterNamed(key.c_str()) < &tdg::kParamTable[2])
            return fail(error, where + "unknown parameter " + key);
    for (int k = 0; k < tdg::kParamsPerSet; ++k) {
        const _TDGPARAMDEF& d = tdg::kParamTable[k + 2];
        const cf::Value v = set.get(d.name);
        if (v.isNull()) return fail(error, where + "missing parameter " + d.name);
        std::int64_t num = 0, den = 0;
        // A plain integer is accepted for a rational parameter too and becomes N/1: 5 is stored as
        // 5 over 1.
        if (v.kind() == cf::Kind::Integer) {
            num = v.intValue();
            den = 1;
        } else if (d.fileType == 4 && v.string() && parseRational(*v.string(), &num, &den)) {
            if (den == 0) return fail(error, where + d.name + " has denominator 0");
        } else {
            return fail(error, where + d.name + (d.fileType == 4 ? " is not an integer or N/D" : " is not an integer"));
        }
        // The storage kind limits integer parameters only; a rational's numerator and denominator
        // need just the 32-bit range tested next.
        if (d.fileType == 2 && !fits(d.storage, num)) return fail(error, where + d.name + " is out of its range");
        // Keeps both numbers within int32, so the narrowing casts below lose nothing.
        if (!fits(5, num) || !fits(5, den)) return fail(error, where + d.name + " is out of its range");
        tag_records::TagRecord r;
        // The set number sits above the 12-bit id: id 5 in gray-75 (index 4) gives 0x5005.
        r.tag = static_cast<std::uint16_t>(((index + 1) << 12) | d.id);
        r.type = static_cast<std::uint16_t>(d.fileType);
        // Negative values go in as two's complement, -1 as 0xFFFFFFFF, and toSource casts them
        // back.
        r.value = static_cast<std::uint32_t>(static_cast<std::int32_t>(num));
        r.denominator = d.fileType == 4 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(den)) : 0;
        out.push_back(r);
    }
    return true;
}

// Runs the filter's own loader and set over the block; the variables are saved and restored.
bool check(const std::vector<std::uint8_t>& block, int sets, std::string* error) {
    const TDGParameterVariables saved = tdg::g;
    bool ok = TDGParamLoadSized(block.data(), block.size()) == 0;
    if (!ok) fail(error, "the loader refuses the block");
    _TDGWORK work{kTDGWorkMagic, nullptr, nullptr};
    // Each set is selected through a matching image description; the first refusal ends the loop
    // and names the set.
    for (int s = 0; ok && s < sets; ++s) {
        const _TDGIMAGEINFO info = infoOf(s);
        if (TDGParamSet(&work, &info) != 0) {
            const char* why = tdg::invalidSetReason();
            ok = fail(error, std::string(kSetNames[s]) + ": " + (why ? why : "refused"));
        }
    }
    // Reached after success and refusal alike, so the loaded block is released and the caller's
    // variables come back on either path.
    TDGParamFree();
    tdg::g = saved;
    return ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> build(const cf::Value& root, std::string* error, bool checkSets) {
    const cf::Dictionary sets = root.dictionary();
    if (!sets) {
        fail(error, "the root is not a dictionary");
        return std::nullopt;
    }
    // Without this pass an extra or misspelt set beside the eight would be ignored silently, since
    // the loop below looks up known names only.
    for (const std::string& key : sets.keys()) {
        bool known = false;
        for (const char* name : kSetNames) known = known || key == name;
        if (!known) {
            fail(error, "unknown set " + key);
            return std::nullopt;
        }
    }
    std::vector<tag_records::TagRecord> records;
    for (int s = 0; s < 8; ++s) {
        const cf::Dictionary set = sets.get(kSetNames[s]).dictionary();
        if (!set) {
            fail(error, std::string("missing set ") + kSetNames[s]);
            return std::nullopt;
        }
        if (!readSet(set, s, records, error)) return std::nullopt;
    }
    std::vector<std::uint8_t> block = tag_records::write(records, static_cast<std::uint32_t>(records.size()));
    if (checkSets && !check(block, 8, error)) return std::nullopt;
    return block;
}

// The path prefixes read errors only; a reason from build names the set or parameter instead. The
// sets are checked here, by build's default.
std::optional<std::vector<std::uint8_t>> buildFile(const std::string& path, std::string* error) {
    std::string why;
    const auto root = cf::readPlistFile(path, &why);
    if (!root) {
        fail(error, path + ": " + why);
        return std::nullopt;
    }
    return build(*root, error);
}

std::optional<cf::Value> toSource(const std::vector<std::uint8_t>& block, std::string* error) {
    tag_records::Frame frame;
    // The order matters: readFrame must fill the frame before its counts are tested, and the
    // loader runs last, on a block with the full record count.
    const bool loads = tag_records::readFrame(block.data(), block.size(), &frame) &&
                       frame.count == std::uint32_t(tdg::kStoreRecords) && frame.available >= frame.count &&
                       TDGParamLoadSized(block.data(), block.size()) == 0;
    TDGParamFree();
    if (!loads) {
        fail(error, "not a block of eight sets that the filter loads");
        return std::nullopt;
    }
    cf::Dictionary root;
    for (int s = 0; s < 8; ++s) {
        cf::Dictionary set;
        for (int k = 0; k < tdg::kParamsPerSet; ++k) {
            // Taken by position: parameter 10 of set 2 is record 2 x 94 + 10 = 198.
            const tag_records::TagRecord r =
                tag_records::recordAt(frame.records, std::size_t(s) * tdg::kParamsPerSet + k);
            const _TDGPARAMDEF& d = tdg::kParamTable[k + 2];
            // A rational is written as "N/D" even when D is 1, which build reads back to the same
            // pair.
            const auto value = static_cast<std::int32_t>(r.value);
            if (r.type > 2)
                set.set(d.name, std::to_string(value) + "/" + std::to_string(static_cast<std::int32_t>(r.denominator)));
            else
                set.set(d.name, value);
        }
        root.set(kSetNames[s], cf::Value(set));
    }
    return cf::Value(root);
}

std::optional<std::string> dump(const std::vector<std::uint8_t>& block, std::string* error) {
    const auto source = toSource(block, error);
    if (!source) return std::nullopt;
    return cf::writePlist(*source, error);
}

// Each variant alters its own copy of the good block. The list is empty if the block is too short
// to hold record 94, which one variant edits.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> malformed(const std::vector<std::uint8_t>& good) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    if (good.size() < tag_records::kHeaderSize + 95 * tag_records::kRecordSize) return out;
    const std::uint32_t count = tag_records::readU32(good.data() + 12);
    auto variant = [&](const std::string& name, auto change) {
        std::vector<std::uint8_t> b = good;
        change(b);
        out.emplace_back(name, std::move(b));
    };
    variant("count 0", [](auto& b) { tag_records::writeU32(b.data() + 12, 0); });
    // One byte less than the records need: 9039 instead of 9040 for 752 records.
    variant("size below 12 x count + 16", [&](auto& b) { tag_records::writeU32(b.data() + 8, 12 * count + 15); });
    // Record 94 opens the second set, so its tag should start with 2; this gives it the first
    // set's 1 and keeps the id.
    variant("wrong top bits at record 94", [](auto& b) {
        std::uint8_t* tag = b.data() + tag_records::kHeaderSize + 94 * tag_records::kRecordSize;
        tag_records::writeU16(tag, static_cast<std::uint16_t>((tag_records::readU16(tag) & 0x0FFF) | 0x1000));
    });
    // The denominator is at offset 8 of a record, after the two-byte tag, the two-byte type and
    // the four-byte value.
    variant("denominator 0", [](auto& b) {
        // Record 0 is TDG_HighLightPoint, a rational.
        tag_records::writeU32(b.data() + tag_records::kHeaderSize + 8, 0);
    });
    // One record more than 8 x 94. The size field and the buffer grow with it, so the count is not
    // contradicted by the length.
    variant("count 753", [](auto& b) {
        b.resize(tag_records::kHeaderSize + 753 * tag_records::kRecordSize, 0);
        tag_records::writeU32(b.data() + 8, static_cast<std::uint32_t>(b.size()));
        tag_records::writeU32(b.data() + 12, 753);
    });
    // Size and count agree on 94 records, so the frame is consistent and only the other seven sets
    // are absent.
    variant("one set only", [](auto& b) {
        b.resize(tag_records::kHeaderSize + tdg::kParamsPerSet * tag_records::kRecordSize);
        tag_records::writeU32(b.data() + 8, static_cast<std::uint32_t>(b.size()));
        tag_records::writeU32(b.data() + 12, tdg::kParamsPerSet);
    });
    return out;
}

}  // namespace tdg_source
