// Test support shared by every component's tests: a file written whole, its folders made first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace ql_testing {

// Writes `bytes` to `path` in place of what was there, making the folders above it; false when the
// file cannot be written.
inline bool writeFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
inline bool writeFile(const std::filesystem::path& path, std::string_view text) {
    return writeFile(path, text.data(), text.size());
}
inline bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return writeFile(path, bytes.data(), bytes.size());
}

}  // namespace ql_testing
