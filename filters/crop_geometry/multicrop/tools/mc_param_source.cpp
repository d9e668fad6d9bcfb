#include "filters/crop_geometry/multicrop/tools/mc_param_source.h"

#include <limits>
#include <set>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"
#include "platform/cf/plist.h"

namespace mc_source {

const char* const kSetNames[4] = {"75", "150", "300", "600"};

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

constexpr std::uint16_t kRealTags[] = {771, 772, 1040};
constexpr std::uint16_t kIntegerTags[] = {65535, 1,   2,    257,  258,  259,  260,  263,  264,  265,  266, 262,
                                          514,   515, 516,  513,  769,  770,  773,  774,  775,  776,  777, 778,
                                          779,   780, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033};

bool isReal(std::uint16_t tag) {
    for (std::uint16_t t : kRealTags)
        if (t == tag) return true;
    return false;
}
bool isKnown(std::uint16_t tag) {
    if (isReal(tag)) return true;
    for (std::uint16_t t : kIntegerTags)
        if (t == tag) return true;
    return false;
}

bool number(const cf::Dictionary& d, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    const cf::Value v = d.get(key);
    if (v.kind() != cf::Kind::Integer) return false;
    *out = v.intValue();
    return *out >= lo && *out <= hi;
}

bool readSet(const cf::Array& set, int index, std::vector<tag_records::TagRecord>& out, std::string* error) {
    const std::string where = std::string(kSetNames[index]) + " dpi, record ";
    std::set<std::uint16_t> seen;
    std::size_t i = 0;
    for (const cf::Value& v : set) {
        const std::string at = where + std::to_string(i++) + ": ";
        const cf::Dictionary d = v.dictionary();
        if (!d) return fail(error, at + "not a dictionary");
        std::int64_t tag = 0, type = 0, value = 0, den = 1;
        if (!number(d, "tag", 0, 65535, &tag)) return fail(error, at + "no tag from 0 to 65535");
        if (!number(d, "type", 0, 8, &type)) return fail(error, at + "no type from 0 to 8");
        // Negative integers (offsets) are stored as their 32-bit pattern.
        if (!number(d, "value", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max(),
                    &value))
            return fail(error, at + "no 32-bit value");
        if (d.contains("denominator") && !number(d, "denominator", 0, std::numeric_limits<std::uint32_t>::max(), &den))
            return fail(error, at + "denominator is not a 32-bit unsigned number");
        const auto t = static_cast<std::uint16_t>(tag);
        if (!isKnown(t)) return fail(error, at + "tag " + std::to_string(tag) + " is not read");
        if (!seen.insert(t).second) return fail(error, at + "tag " + std::to_string(tag) + " twice");
        if (type >= 3 && den == 0) return fail(error, at + "denominator 0");
        const bool realType = type == 3 || type == 4;
        if (isReal(t) != realType)
            return fail(error, at + "tag " + std::to_string(tag) +
                                   (isReal(t) ? " needs type 3 or 4" : " cannot take type 3 or 4"));
        if ((t == 1 || t == 2 || t == 65535) && type > 2)
            return fail(error, at + "tag " + std::to_string(tag) + " is read as a plain number");
        out.push_back(
            {t, static_cast<std::uint16_t>(type), static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(den)});
    }
    return true;
}

// Loads the file into the plug-in's own sets (saved and restored) and checks what a search needs.
bool check(const std::vector<std::uint8_t>& file, std::size_t n, std::string* error) {
    const mc::ParameterStore saved = mc::store();
    mc::store() = mc::ParameterStore{};
    mc::initialize(file.data());
    bool ok = true;
    for (int k = 0; ok && k < 4; ++k) {
        const mc::MC_PARAMETER& p = mc::store().sets[k];
        const std::string where = std::string(kSetNames[k]) + " dpi: ";
        const int dpi = 75 << k;
        if (p.t1 <= 0 || p.t1 > dpi)
            ok = fail(error, where + "working resolution (tag 1) must be 1 to " + std::to_string(dpi));
        else if (p.t263 < 1 || p.t264 < 1 || p.t265 < 1 || p.t266 < 1)
            ok = fail(error, where + "margins (tags 263 to 266) below 1");
        else if (p.t769 < 2)
            ok = fail(error, where + "angle steps (tag 769) below 2");
        // Every record must have been accepted: re-read each alone against a poisoned target.
        const std::uint8_t* records = file.data() + tag_records::kHeaderSize + tag_records::kRecordSize * n * k;
        for (std::size_t i = 0; ok && i < n; ++i) {
            const tag_records::TagRecord r = tag_records::recordAt(records, i);
            const std::uint8_t* one = records + tag_records::kRecordSize * i;
            const std::int32_t res = (r.tag == 1 || r.tag == 2 || r.tag == 65535) ? 1 : p.t1;
            bool accepted;
            if (isReal(r.tag)) {
                double d = 0;
                accepted = mc::LoadTag(one, 1, &d, r.tag, res);
            } else {
                std::int32_t v = 0;
                accepted = mc::LoadTag(one, 1, &v, r.tag, res);
            }
            if (!accepted) ok = fail(error, where + "tag " + std::to_string(r.tag) + " does not convert");
        }
    }
    mc::store() = saved;
    return ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> build(const cf::Value& root, std::string* error) {
    const cf::Dictionary sets = root.dictionary();
    if (!sets) {
        fail(error, "the root is not a dictionary");
        return std::nullopt;
    }
    for (const std::string& key : sets.keys()) {
        bool known = false;
        for (const char* name : kSetNames) known = known || key == name;
        if (!known) {
            fail(error, "unknown set " + key);
            return std::nullopt;
        }
    }
    std::vector<tag_records::TagRecord> records;
    std::size_t n = 0;
    for (int k = 0; k < 4; ++k) {
        const cf::Array set = sets.get(kSetNames[k]).array();
        if (!set) {
            fail(error, std::string("missing set ") + kSetNames[k]);
            return std::nullopt;
        }
        if (k == 0) n = set.size();
        if (set.size() != n) {
            fail(error, std::string("set ") + kSetNames[k] + " has " + std::to_string(set.size()) + " records, not " +
                            std::to_string(n));
            return std::nullopt;
        }
        if (!readSet(set, k, records, error)) return std::nullopt;
    }
    std::vector<std::uint8_t> file = tag_records::write(records, static_cast<std::uint32_t>(n));
    if (!check(file, n, error)) return std::nullopt;
    return file;
}

std::optional<std::vector<std::uint8_t>> buildFile(const std::string& path, std::string* error) {
    std::string why;
    const auto root = cf::readPlistFile(path, &why);
    if (!root) {
        fail(error, path + ": " + why);
        return std::nullopt;
    }
    return build(*root, error);
}

std::optional<cf::Value> toSource(const std::vector<std::uint8_t>& file, std::string* error) {
    tag_records::Frame frame;
    if (!tag_records::readFrame(file.data(), file.size(), &frame) || frame.available < 4ull * frame.count ||
        frame.totalSize > file.size()) {
        fail(error, "not a file of four whole sets");
        return std::nullopt;
    }
    cf::Dictionary root;
    for (int k = 0; k < 4; ++k) {
        cf::Array set;
        for (std::uint32_t i = 0; i < frame.count; ++i) {
            const tag_records::TagRecord r = tag_records::recordAt(frame.records, std::size_t(k) * frame.count + i);
            cf::Dictionary d;
            d.set("tag", std::int64_t{r.tag});
            d.set("type", std::int64_t{r.type});
            // Plain integers read back as signed; the rest as the unsigned numbers they are.
            d.set("value", r.type <= 2 ? std::int64_t{static_cast<std::int32_t>(r.value)} : std::int64_t{r.value});
            d.set("denominator", std::int64_t{r.denominator});
            set.push_back(cf::Value(d));
        }
        root.set(kSetNames[k], cf::Value(set));
    }
    return cf::Value(root);
}

std::optional<std::string> dump(const std::vector<std::uint8_t>& file, std::string* error) {
    const auto source = toSource(file, error);
    if (!source) return std::nullopt;
    return cf::writePlist(*source, error);
}

}  // namespace mc_source
