/*
 * Loads a device-table property list and answers queries on it by walking its dictionaries. read()
 * checks the root, indexes the tagged blocks and flattens the main records into lists, after which
 * the object is handed out as const. A category query goes through query(): it finds the category,
 * resolves each listed block through blockOf(), follows selectors to a block with entries and
 * collects the records whose leading keys fit the conditions. The main lookups scan their lists
 * and take no conditions.
 */
#include "sim/sim_table_source.h"

#include "platform/cf/plist.h"

namespace sim {

namespace {

// These share the number space of the record keys. kAny stands in for "*", and kNotGiven is what
// an absent condition compares as, so a record key of -1 also matches a condition that was not
// given.
constexpr std::int64_t kAny = -32768;
constexpr std::int64_t kNotGiven = -1;
// Tags can lead back to an earlier selector; the limit ends such a loop.
constexpr int kMaxHops = 64;

// The fallback is -2, distinct from both constants above, so that a key that is not a number does
// not pass for one of them.
std::int64_t keyOf(const cf::Value& v) {
    const std::string* s = v.string();
    return s && *s == "*" ? kAny : v.intValue(kNotGiven - 1);
}

// An entry is three fields in a row from `at`: id, value or text, flag. `at` is 0 in main records
// and the number of keys in category records, whose keys come first.
TableEntry entryOf(const cf::Array& record, std::size_t at, bool text) {
    TableEntry e;
    e.id = static_cast<std::int32_t>(record.at(at).intValue());
    if (text)
        e.text = record.at(at + 1).stringValue();
    else
        e.value = static_cast<std::int32_t>(record.at(at + 1).intValue());
    e.flag = static_cast<std::int32_t>(record.at(at + 2).intValue());
    return e;
}

}  // namespace

std::shared_ptr<const TableSource> TableSource::read(const std::string& path, std::string* error) {
    auto value = cf::readPlistFile(path, error);
    if (!value) return nullptr;
    auto source = std::make_shared<TableSource>();
    source->root_ = value->dictionary();
    if (!source->root_) {
        if (error) *error = path + ": not a dictionary";
        return nullptr;
    }
    source->formatType_ = static_cast<std::int32_t>(source->root_.get("FormatType").intValue());
    for (const cf::Value& b : source->root_.get("Blocks").array()) {
        const cf::Dictionary d = b.dictionary();
        // A later block with the same tag replaces the earlier one.
        if (d) source->tagged_[d.get("Tag").intValue()] = d;
    }
    // Records that do not have exactly three fields are passed over without an error.
    for (const cf::Value& r : source->root_.get("MainNumbers").array())
        if (r.array().size() == 3) source->mainNumbers_.push_back(entryOf(r.array(), 0, false));
    for (const cf::Value& r : source->root_.get("MainStrings").array())
        if (r.array().size() == 3) source->mainStrings_.push_back(entryOf(r.array(), 0, true));
    return source;
}

std::optional<std::int32_t> TableSource::mainNumber(std::int32_t id) const {
    for (const TableEntry& e : mainNumbers_)
        if (e.id == id) return e.value;
    return std::nullopt;
}

std::optional<std::string> TableSource::mainString(std::int32_t id) const {
    for (const TableEntry& e : mainStrings_)
        if (e.id == id) return e.text;
    return std::nullopt;
}

bool TableSource::hasMainNumber(std::int32_t id, std::int32_t value) const {
    for (const TableEntry& e : mainNumbers_)
        if (e.id == id && e.value == value) return true;
    return false;
}

// A block is either written inline or named by its tag. An unknown tag gives the null dictionary,
// which query() skips.
cf::Dictionary TableSource::blockOf(const cf::Value& value) const {
    if (value.dictionary()) return value.dictionary();
    const auto found = tagged_.find(value.intValue(-1));
    return found == tagged_.end() ? cf::Dictionary::null() : found->second;
}

std::vector<TableEntry> TableSource::query(const char* kind, std::int32_t category, TableConditions conditions,
                                           bool strings) const {
    std::map<std::int64_t, std::int64_t> given(conditions.begin(), conditions.end());
    // Compares the record's first fields with the conditions, position by position. With keys {2,
    // 36} and only 2=1 given, a record starting 1, "*" matches, while 1, 4 does not because 36
    // compares as -1.
    const auto matches = [&](const cf::Array& keys, const cf::Array& record) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::int64_t want = keyOf(record.at(k));
            if (want == kAny) continue;
            const auto g = given.find(keys.at(k).intValue());
            if ((g == given.end() ? kNotGiven : g->second) != want) return false;
        }
        return true;
    };
    std::vector<TableEntry> out;
    for (const cf::Value& c : root_.get(kind).array()) {
        const cf::Dictionary d = c.dictionary();
        if (!d || d.get("Category").intValue() != category) continue;
        for (const cf::Value& listed : d.get("Blocks").array()) {
            cf::Dictionary block = blockOf(listed);
            // Selectors lead by their matching record to the block of its next tag.
            for (int hop = 0; block && block.get("Kind").intValue(3) == 0 && hop < kMaxHops; ++hop) {
                const cf::Array keys = block.get("Keys").array();
                cf::Dictionary next = cf::Dictionary::null();
                // The loop runs to the end, so the last matching record decides. If none matches,
                // `next` stays null and the block contributes nothing.
                for (const cf::Value& r : block.get("Records").array())
                    if (matches(keys, r.array())) next = blockOf(r.array().at(keys.size()));
                block = next;
            }
            if (!block) continue;
            const cf::Array keys = block.get("Keys").array();
            // Kind 2 stops at its first matching record; other kinds, and blocks without a Kind,
            // give all that match.
            const bool firstOnly = block.get("Kind").intValue(3) == 2;
            for (const cf::Value& r : block.get("Records").array()) {
                const cf::Array record = r.array();
                // The size is tested before matches() and entryOf(), which index the keys and the
                // three fields after them.
                if (record.size() < keys.size() + 3 || !matches(keys, record)) continue;
                out.push_back(entryOf(record, keys.size(), strings));
                if (firstOnly) break;
            }
        }
    }
    return out;
}

std::vector<TableEntry> TableSource::numbers(std::int32_t category, TableConditions conditions) const {
    return query("NumberCategories", category, conditions, false);
}

std::vector<TableEntry> TableSource::strings(std::int32_t category, TableConditions conditions) const {
    return query("StringCategories", category, conditions, true);
}

// Entries with the id but another flag are passed over, so a later one with flag 1 can still
// answer.
std::optional<std::int32_t> TableSource::number(std::int32_t category, TableConditions conditions,
                                                std::int32_t id) const {
    for (const TableEntry& e : numbers(category, conditions))
        if (e.id == id && e.flag == 1) return e.value;
    return std::nullopt;
}

}  // namespace sim
