// The simulator's own reader of a model's device-table source (resources/models/<model>/
// <model>.tv.plist): the same text the driver's table is built from, read here without the
// device-table framework, so that driver and simulator agree only through the table vocabulary.
//
// It answers the subset of the source's forms that the model sources use: main strings and
// numbers, and number and string categories whose blocks are given inline or by tag under
// "Blocks", selectors (Kind 0) followed by their record's next tag, first-match blocks (Kind 2)
// and every-match blocks. Keys match a condition's value or "*"; a condition not given matches
// only "*".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/value.h"

namespace sim {

struct TableEntry {
    std::int32_t id = 0;
    std::int32_t value = 0;
    std::int32_t flag = 0;
    std::string text;  // string entries
};

using TableConditions = std::initializer_list<std::pair<std::int32_t, std::int32_t>>;

class TableSource {
public:
    // Null, and a reason, when the file cannot be read or is not a source.
    static std::shared_ptr<const TableSource> read(const std::string& path, std::string* error = nullptr);

    std::int32_t formatType() const { return formatType_; }
    // The first main entry with the id.
    std::optional<std::int32_t> mainNumber(std::int32_t id) const;
    std::optional<std::string> mainString(std::int32_t id) const;
    bool hasMainNumber(std::int32_t id, std::int32_t value) const;

    // The entries of a category under the conditions, in the order of its blocks.
    std::vector<TableEntry> numbers(std::int32_t category, TableConditions conditions = {}) const;
    std::vector<TableEntry> strings(std::int32_t category, TableConditions conditions = {}) const;
    // The value of the first entry with the id and flag 1.
    std::optional<std::int32_t> number(std::int32_t category, TableConditions conditions, std::int32_t id) const;

private:
    std::vector<TableEntry> query(const char* kind, std::int32_t category, TableConditions conditions,
                                  bool strings) const;
    cf::Dictionary blockOf(const cf::Value& value) const;

    cf::Dictionary root_;
    std::map<std::int64_t, cf::Dictionary> tagged_;
    std::int32_t formatType_ = 0;
    std::vector<TableEntry> mainNumbers_, mainStrings_;
};

}  // namespace sim
