// The scan-time windows' tests: a data-source bundle with the shipped English tables, registered
// under a test identifier, as the windows find it through the data source's bundle identifier.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/testing/write_file.h"

namespace scantime_testing {

// What a test changes in the copy of a shipped table (given the table's name and its text).
using TableEdit = std::function<std::string(std::string_view table, std::string text)>;

// Registers `folder`/<id>.plugin once per identifier: an Info.plist with `id` (and `name` as the
// bundle's name unless empty) and the shipped tables named in `tables`, each through `edit`.
inline void registerShippedDataSource(const std::filesystem::path& folder, const std::string& id,
                                      const std::string& name, std::initializer_list<const char*> tables,
                                      const TableEdit& edit = {}) {
    if (cf::Bundle::bundleWithIdentifier(id)) return;
    const std::filesystem::path shipped = std::filesystem::path(QL_SOURCE_DIR) / "resources/twain_source/en.lproj";
    const std::filesystem::path root = folder / (id + ".plugin");
    std::string info =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>" +
        id + "</string>";
    if (!name.empty()) info += "<key>CFBundleName</key><string>" + name + "</string>";
    ql_testing::writeFile(root / "Contents/Info.plist", info + "</dict></plist>\n");
    for (const char* table : tables) {
        std::ifstream in(shipped / (std::string(table) + ".strings"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (edit) text = edit(table, std::move(text));
        ql_testing::writeFile(root / "Contents/Resources" / (std::string(table) + ".strings"), text);
    }
    cf::Bundle::registerBundle(cf::Bundle::open(root.string()));
}

}  // namespace scantime_testing
