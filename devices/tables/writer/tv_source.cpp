#include "devices/tables/writer/tv_source.h"

#include <limits>
#include <map>
#include <set>
#include <utility>

#include "platform/cf/plist.h"

namespace fennow::writer {
namespace {

constexpr uint32_t kFirstAutoTag = 100000;

std::string indexName(size_t i) {
    std::string s(1, '[');
    s += std::to_string(i);
    s += ']';
    return s;
}

struct SourceError {
    std::string reason;
};

class Parser {
public:
    TableFile parse(const cf::Value& root) {
        const cf::Dictionary top = dict(root, {"FormatType", "HeaderValue0", "MainStrings", "MainNumbers",
                                               "NumberCategories", "StringCategories", "Tables", "Blocks"});
        // Tags and ids written in the source first, so that generated ones avoid them.
        if (const cf::Value v = top.get("Blocks"); !v.isNull()) {
            Scope s(*this, "Blocks");
            const cf::Array a = array(v);
            for (size_t i = 0; i < a.size(); ++i) {
                Scope e(*this, indexName(i));
                Block b = block(a.at(i), kType32, true);
                add(std::move(b));
            }
        }
        const cf::Value tables = top.get("Tables");
        if (!tables.isNull()) {
            for (const cf::Value& t : array(tables)) {
                const cf::Dictionary d = t.dictionary();
                if (d && d.contains("Id"))
                    usedIds_[groupOf(d)].insert(static_cast<uint32_t>(integer(d.get("Id"), 1, INT32_MAX)));
            }
        }
        if (const cf::Value v = top.get("FormatType"); !v.isNull()) {
            Scope s(*this, "FormatType");
            const int64_t headerValue =
                top.contains("HeaderValue0") ? integer(top.get("HeaderValue0"), INT32_MIN, INT32_MAX) : 0;
            add(rawValues(kTagHeader, {headerValue, integer(v, INT32_MIN, INT32_MAX)}));
        }
        if (const cf::Value v = top.get("MainStrings"); !v.isNull()) {
            Scope s(*this, "MainStrings");
            Block b;
            b.tag = kTagMainStrings;
            b.kind = kKindRaw;
            b.elementType = kTypeEntry;
            const cf::Array a = array(v);
            for (size_t i = 0; i < a.size(); ++i) {
                Scope e(*this, indexName(i));
                b.records.push_back(stringEntry(array(a.at(i)), 0));
            }
            add(std::move(b));
        }
        if (const cf::Value v = top.get("MainNumbers"); !v.isNull()) {
            Scope s(*this, "MainNumbers");
            Block b;
            b.tag = kTagMainNumbers;
            b.kind = kKindRaw;
            const cf::Array a = array(v);
            for (size_t i = 0; i < a.size(); ++i) {
                Scope e(*this, indexName(i));
                b.records.push_back({{}, numbers(array(a.at(i)), 0, 3, 3, 4), {}});
            }
            add(std::move(b));
        }
        categories(top.get("NumberCategories"), "NumberCategories", kTagNumberDirectory, kType32);
        categories(top.get("StringCategories"), "StringCategories", kTagStringDirectory, kTypeEntry);
        if (!tables.isNull()) packedTables(tables);
        return std::move(file_);
    }

private:
    struct Scope {
        Scope(Parser& p, std::string part) : parser(p) { parser.where_.push_back(std::move(part)); }
        ~Scope() { parser.where_.pop_back(); }
        Parser& parser;
    };

    [[noreturn]] void error(const std::string& reason) const {
        std::string at;
        for (const std::string& w : where_) at += (at.empty() || w.front() == '[' ? "" : ".") + w;
        throw SourceError{(at.empty() ? "" : at + ": ") + reason};
    }

    cf::Dictionary dict(const cf::Value& v, std::initializer_list<const char*> allowed) const {
        const cf::Dictionary d = v.dictionary();
        if (!d) error("expected a dictionary");
        for (const std::string& k : d.keys()) {
            bool known = false;
            for (const char* a : allowed) known = known || k == a;
            if (!known) error("unknown key \"" + k + "\"");
        }
        return d;
    }
    cf::Array array(const cf::Value& v) const {
        const cf::Array a = v.array();
        if (!a) error("expected an array");
        return a;
    }
    int64_t integer(const cf::Value& v, int64_t lo, int64_t hi) const {
        if (v.kind() != cf::Kind::Integer) error("expected an integer");
        const int64_t n = v.intValue();
        if (n < lo || n > hi)
            error("value " + std::to_string(n) + " outside " + std::to_string(lo) + " to " + std::to_string(hi));
        return n;
    }
    bool boolean(const cf::Dictionary& d, const char* key) const {
        const cf::Value v = d.get(key);
        if (v.isNull()) return false;
        if (v.kind() != cf::Kind::Boolean) error(std::string(key) + ": expected true or false");
        return v.boolValue();
    }
    std::string text(const cf::Value& v) const {
        const std::string* s = v.string();
        if (!s) error("expected a string");
        if (s->size() > kTextBytes) error("text longer than 256 bytes");
        return *s;
    }
    // A key: an integer, or "*" for a key that matches every value.
    int32_t keyValue(const cf::Value& v) const {
        if (const std::string* s = v.string(); s && *s == "*") return kAnyValue;
        return static_cast<int32_t>(integer(v, INT32_MIN, INT32_MAX));
    }

    std::vector<int64_t> numbers(const cf::Array& a, size_t from, size_t minCount, size_t maxCount,
                                 uint32_t size) const {
        const size_t n = a.size() - std::min(a.size(), from);
        if (n < minCount || n > maxCount)
            error("expected " +
                  (minCount == maxCount ? std::to_string(minCount) : "at most " + std::to_string(maxCount)) +
                  " numbers");
        const int64_t lo = size >= 4 ? INT32_MIN : -(int64_t{1} << (8 * size - 1));
        const int64_t hi = size >= 4 ? int64_t{UINT32_MAX} : (int64_t{1} << (8 * size)) - 1;
        std::vector<int64_t> out;
        for (size_t i = from; i < a.size(); ++i) out.push_back(integer(a.at(i), lo, hi));
        return out;
    }
    Record stringEntry(const cf::Array& a, size_t from) const {
        if (a.size() != from + 3) error("a string entry is an id, a text and a flag");
        return {{},
                {integer(a.at(from), INT32_MIN, INT32_MAX), integer(a.at(from + 2), INT32_MIN, INT32_MAX)},
                {text(a.at(from + 1))}};
    }

    Block block(const cf::Value& v, uint16_t defaultType, bool needTag) {
        const cf::Dictionary d = dict(v, {"Tag", "Kind", "Reserved", "Keys", "Type", "Elements", "Records", "Data"});
        Block b;
        if (d.contains("Tag"))
            b.tag = static_cast<uint32_t>(integer(d.get("Tag"), 1, INT32_MAX));
        else if (needTag)
            error("a block here needs a Tag");
        b.kind = static_cast<uint16_t>(d.contains("Kind")   ? integer(d.get("Kind"), 0, 0xFFFF)
                                       : d.contains("Data") ? kKindRaw
                                                            : kKindAllMatch);
        b.reserved = static_cast<uint16_t>(d.contains("Reserved") ? integer(d.get("Reserved"), 0, 0xFFFF) : 0);
        b.elementType = static_cast<uint16_t>(d.contains("Type")        ? integer(d.get("Type"), 0, 0xFFFF)
                                              : b.kind == kKindSelector ? kType32
                                                                        : defaultType);
        if (d.contains("Elements")) b.elementCount = static_cast<uint16_t>(integer(d.get("Elements"), 0, 0xFFFF));
        if (const cf::Value keys = d.get("Keys"); !keys.isNull()) {
            Scope s(*this, "Keys");
            for (const cf::Value& k : array(keys))
                b.columns.push_back(static_cast<uint32_t>(integer(k, 0, kConditionCount - 1)));
            if (b.columns.size() > kMaxKeys) error("more than 16 keys");
        }
        const uint32_t size = b.elementType == kType32 ? 4 : b.elementType;
        const bool numberType = b.elementType == kType8 || b.elementType == kType16 || b.elementType == kType32;
        if (b.kind == kKindRaw) {
            if (d.contains("Records") || !b.columns.empty()) error("a raw block (Kind 1) has Data, no Records or Keys");
            Scope s(*this, "Data");
            const cf::Array data = d.contains("Data") ? array(d.get("Data")) : cf::Array();
            for (size_t i = 0; i < data.size(); ++i) {
                Scope e(*this, indexName(i));
                const cf::Value item = data.at(i);
                if (numberType && item.kind() == cf::Kind::Array)
                    b.records.push_back({{}, numbers(item.array(), 0, 0, 0xFFFF, size), {}});
                else if (numberType)
                    b.records.push_back({{},
                                         {integer(item, size >= 4 ? INT32_MIN : -(int64_t{1} << (8 * size - 1)),
                                                  size >= 4 ? int64_t{UINT32_MAX} : (int64_t{1} << (8 * size)) - 1)},
                                         {}});
                else if (b.elementType == kTypeEntry)
                    b.records.push_back(stringEntry(array(item), 0));
                else if (b.elementType == kTypeText)
                    b.records.push_back({{}, {}, {text(item)}});
                else
                    error("element type " + std::to_string(b.elementType) + " has no data");
            }
            return b;
        }
        if (d.contains("Data")) error("only a raw block (Kind 1) has Data");
        Scope s(*this, "Records");
        const cf::Array records = d.contains("Records") ? array(d.get("Records")) : cf::Array();
        const size_t k = b.columns.size();
        for (size_t i = 0; i < records.size(); ++i) {
            Scope e(*this, indexName(i));
            const cf::Array r = array(records.at(i));
            if (r.size() < k) error("fewer values than keys");
            Record rec;
            for (size_t j = 0; j < k; ++j) rec.keys.push_back(keyValue(r.at(j)));
            if (b.kind == kKindSelector) {
                rec.values = numbers(r, k, 1, 1, 4);
            } else if (numberType) {
                rec.values = numbers(r, k, 0, 0xFFFF, size);
            } else if (b.elementType == kTypeEntry) {
                Record entry = stringEntry(r, k);
                rec.values = std::move(entry.values);
                rec.texts = std::move(entry.texts);
            } else if (b.elementType == kTypeText) {
                for (size_t j = k; j < r.size(); ++j) rec.texts.push_back(text(r.at(j)));
            } else if (r.size() != k) {
                error("element type " + std::to_string(b.elementType) + " has no data");
            }
            b.records.push_back(std::move(rec));
        }
        return b;
    }

    void add(Block b) {
        if (!usedTags_.insert(b.tag).second) error("tag " + std::to_string(b.tag) + " is defined twice");
        file_.blocks.push_back(std::move(b));
    }
    uint32_t autoTag() {
        while (usedTags_.count(nextTag_)) ++nextTag_;
        return nextTag_++;
    }

    // A directory: a selector on the category id (condition 1), leading to one raw list of block
    // tags per category.
    void categories(const cf::Value& v, const char* key, uint32_t directoryTag, uint16_t defaultType) {
        if (v.isNull()) return;
        Scope s(*this, key);
        Block directory;
        directory.tag = directoryTag;
        directory.kind = kKindSelector;
        directory.columns = {1};
        const cf::Array list = array(v);
        std::set<int64_t> seen;
        std::vector<Block> pending;
        for (size_t i = 0; i < list.size(); ++i) {
            Scope e(*this, indexName(i));
            const cf::Dictionary c = dict(list.at(i), {"Category", "Blocks"});
            const int64_t id = integer(c.get("Category"), INT32_MIN, INT32_MAX);
            if (!seen.insert(id).second) error("category " + std::to_string(id) + " given twice");
            Scope b(*this, "Blocks");
            const cf::Array blocks = array(c.get("Blocks"));
            if (blocks.empty() || blocks.size() > kMaxDirectoryTags) error("a category lists 1 to 40 blocks");
            std::vector<int64_t> tags;
            for (size_t j = 0; j < blocks.size(); ++j) {
                Scope f(*this, indexName(j));
                if (blocks.at(j).kind() == cf::Kind::Integer) {
                    tags.push_back(integer(blocks.at(j), 1, INT32_MAX));
                    continue;
                }
                Block data = block(blocks.at(j), defaultType, false);
                if (data.tag == 0) data.tag = autoTagAfter(pending);
                tags.push_back(data.tag);
                pending.push_back(std::move(data));
            }
            for (Block& data : pending) add(std::move(data));
            pending.clear();
            Block tagList = rawValues(autoTag(), tags);
            directory.records.push_back(selectorRecord({static_cast<int32_t>(id)}, tagList.tag));
            add(std::move(tagList));
        }
        add(std::move(directory));
    }
    // An automatic tag not yet taken, counting blocks waiting to be added.
    uint32_t autoTagAfter(const std::vector<Block>& pending) {
        for (;;) {
            const uint32_t t = autoTag();
            bool taken = false;
            for (const Block& b : pending) taken = taken || b.tag == t;
            if (!taken) return t;
        }
    }

    int32_t groupOf(const cf::Dictionary& d) const {
        return d.contains("Group") ? static_cast<int32_t>(integer(d.get("Group"), kBlockGroup, kPackedGroup))
                                   : kPackedGroup;
    }

    PackedTable packedTable(const cf::Dictionary& d) {
        PackedTable t;
        t.scramble = boolean(d, "Scramble");
        t.compress = boolean(d, "LZW");
        t.delta = boolean(d, "Delta");
        Scope s(*this, "Entries");
        const cf::Array entries = d.contains("Entries") ? array(d.get("Entries")) : cf::Array();
        for (size_t i = 0; i < entries.size(); ++i) {
            Scope e(*this, indexName(i));
            const cf::Dictionary item = dict(entries.at(i), {"Array", "Size", "Inline", "Raw", "Table"});
            if (item.size() != 1 && !(item.size() == 2 && item.contains("Array") && item.contains("Size")))
                error("an entry is one of Array (with Size), Inline, Raw or Table");
            if (item.contains("Array")) {
                const uint32_t size =
                    item.contains("Size") ? static_cast<uint32_t>(integer(item.get("Size"), 1, 8)) : 4;
                if (size != 1 && size != 2 && size != 4 && size != 8) error("Size is 1, 2, 4 or 8");
                const cf::Array values = array(item.get("Array"));
                std::vector<int64_t> v;
                for (const cf::Value& x : values)
                    v.push_back(size == 8
                                    ? integer(x, INT64_MIN, INT64_MAX)
                                    : integer(x, -(int64_t{1} << (8 * size - 1)), (int64_t{1} << (8 * size)) - 1));
                t.items.push_back(arrayItem(size, std::move(v)));
            } else if (item.contains("Inline")) {
                t.items.push_back(
                    inlineItem(static_cast<uint32_t>(integer(item.get("Inline"), INT32_MIN, UINT32_MAX))));
            } else if (item.contains("Raw")) {
                const cf::Value raw = item.get("Raw");
                std::vector<uint8_t> bytes;
                if (const cf::Bytes* data = raw.data())
                    bytes.assign(data->begin(), data->end());
                else
                    for (const cf::Value& x : array(raw)) bytes.push_back(static_cast<uint8_t>(integer(x, 0, 255)));
                t.items.push_back(rawItem(std::move(bytes)));
            } else if (item.contains("Table")) {
                Scope n(*this, "Table");
                t.items.push_back(
                    nestedItem(packedTable(dict(item.get("Table"), {"Scramble", "LZW", "Delta", "Entries"}))));
            } else {
                error("an entry is one of Array, Inline, Raw or Table");
            }
        }
        return t;
    }

    // Packed tables; those with a table id are listed in the index (block 1005): a selector on
    // the table id leading to one block per table whose records give ids 80 and 81.
    void packedTables(const cf::Value& v) {
        Scope s(*this, "Tables");
        struct Indexed {
            std::vector<uint32_t> keys;
            std::vector<Record> records;
        };
        std::map<int64_t, Indexed> index;
        const cf::Array list = array(v);
        for (size_t i = 0; i < list.size(); ++i) {
            Scope e(*this, indexName(i));
            const cf::Dictionary d =
                dict(list.at(i), {"Table", "Keys", "Match", "Group", "Id", "Scramble", "LZW", "Delta", "Entries"});
            PackedBlock p;
            p.group = groupOf(d);
            if (d.contains("Id")) {
                p.id = static_cast<int32_t>(integer(d.get("Id"), 1, INT32_MAX));
            } else {
                std::set<uint32_t>& used = p.group == kBlockGroup ? usedTags_ : usedIds_[p.group];
                uint32_t id = p.group == kBlockGroup ? kFirstAutoTag : 1;
                while (used.count(id)) ++id;
                used.insert(id);
                p.id = static_cast<int32_t>(id);
            }
            if (p.group == kBlockGroup && d.contains("Id") && !usedTags_.insert(static_cast<uint32_t>(p.id)).second)
                error("id " + std::to_string(p.id) + " is already a block tag");
            p.table = packedTable(d);
            if (d.contains("Table")) {
                const int64_t table = integer(d.get("Table"), INT32_MIN, INT32_MAX);
                std::vector<uint32_t> keys;
                std::vector<int32_t> match;
                if (d.contains("Keys"))
                    for (const cf::Value& k : array(d.get("Keys")))
                        keys.push_back(static_cast<uint32_t>(integer(k, 0, kConditionCount - 1)));
                if (d.contains("Match"))
                    for (const cf::Value& m : array(d.get("Match"))) match.push_back(keyValue(m));
                if (keys.size() != match.size() || keys.size() > kMaxKeys)
                    error("Keys and Match need the same length, at most 16");
                auto [it, fresh] = index.try_emplace(table, Indexed{keys, {}});
                if (!fresh && it->second.keys != keys)
                    error("every variant of table " + std::to_string(table) + " needs the same Keys");
                it->second.records.push_back(numberRecord(match, kIndexGroupId, p.group, 1));
                it->second.records.push_back(numberRecord(match, kIndexTableId, p.id, 1));
            } else if (d.contains("Keys") || d.contains("Match")) {
                error("Keys and Match belong to a table with a Table id");
            }
            file_.packed.push_back(std::move(p));
        }
        if (index.empty()) return;
        Block selector;
        selector.tag = kTagTableIndex;
        selector.kind = kKindSelector;
        selector.columns = {1};
        for (auto& [table, indexed] : index) {
            Block b;
            b.tag = autoTag();
            b.columns = indexed.keys;
            b.records = std::move(indexed.records);
            selector.records.push_back(selectorRecord({static_cast<int32_t>(table)}, b.tag));
            add(std::move(b));
        }
        add(std::move(selector));
    }

    TableFile file_;
    std::vector<std::string> where_;
    std::set<uint32_t> usedTags_;
    std::map<int32_t, std::set<uint32_t>> usedIds_;
    uint32_t nextTag_ = kFirstAutoTag;
};

}  // namespace

std::optional<TableFile> parseTableSource(const cf::Value& root, std::string* error) {
    try {
        return Parser().parse(root);
    } catch (const SourceError& e) {
        if (error) *error = e.reason;
        return std::nullopt;
    }
}

std::optional<TableFile> readTableSource(const std::string& path, std::string* error) {
    std::string reason;
    const std::optional<cf::Value> root = cf::readPlistFile(path, &reason);
    if (!root) {
        if (error) *error = path + ": " + reason;
        return std::nullopt;
    }
    std::optional<TableFile> file = parseTableSource(*root, &reason);
    if (!file && error) *error = path + ": " + reason;
    return file;
}

}  // namespace fennow::writer
