// Fuzz support for readers that take a path: the input written to a file in a private folder made
// once per process. The file goes when the object does, the folder at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/testing/temp_folder.h"

namespace ql_testing {

class FuzzInputFile {
public:
    FuzzInputFile(const std::uint8_t* data, std::size_t size, std::string_view name) : path_(folder() / name) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) {
            path_.clear();
            return;
        }
        const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) != 0 || !whole) {
            std::remove(path_.c_str());
            path_.clear();
        }
    }
    ~FuzzInputFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // Empty when the file could not be written.
    const std::string& path() const { return path_; }
    static const TempFolder& folder() {
        static const TempFolder f("ql-fuzz");
        return f;
    }

private:
    std::string path_;
};

}  // namespace ql_testing
