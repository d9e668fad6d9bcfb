// Test support for the view trees twain-scan's "dump" step writes (one JSON object a view).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ql_testing {

inline std::string readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The dumped object of the view whose tool tip that is, up to its first subview ("" when there is
// none): what it shows, its state and its title.
inline std::string dumpedView(const std::string& tree, const std::string& toolTip) {
    const std::size_t at = tree.find("\"toolTip\": \"" + toolTip + "\"");
    if (at == std::string::npos) return {};
    const std::size_t open = tree.rfind('{', at), close = tree.find_first_of("{}", at);
    return open == std::string::npos ? std::string() : tree.substr(open, close - open);
}

}  // namespace ql_testing
