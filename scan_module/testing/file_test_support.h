// Helpers shared by the file helpers' tests and the data source's transfer tests: a scratch folder
// and a scripted free-space query.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "scan_module/files/sm_bitmap.h"

namespace smtest {

// A fresh folder for one test, removed with everything in it. path() ends with '/'.
class ScratchFolder {
public:
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + std::string(name); }

private:
    ql_testing::TempFolder folder_{"smtest"};
    std::string path_ = folder_.path().empty() ? std::string() : folder_.path() + "/";
};

// Answers the stores' free-space questions from two numbers while it lives: one for "/" and one for
// every other folder.
class FakeFreeSpace {
public:
    static constexpr std::int64_t kPlenty = std::numeric_limits<std::int64_t>::max();
    explicit FakeFreeSpace(std::int64_t root = kPlenty, std::int64_t other = kPlenty) {
        root_ = root;
        other_ = other;
        previous_ = SetFreeSpaceQuery(&query);
    }
    ~FakeFreeSpace() { SetFreeSpaceQuery(previous_); }
    FakeFreeSpace(const FakeFreeSpace&) = delete;
    FakeFreeSpace& operator=(const FakeFreeSpace&) = delete;

private:
    static std::int64_t query(const char* folder) { return std::string_view(folder) == "/" ? root_ : other_; }
    static inline std::int64_t root_ = kPlenty;
    static inline std::int64_t other_ = kPlenty;
    SmFreeSpaceQuery previous_ = nullptr;
};

inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offset of the directory entry with `tag` in a TIFF file whose directory is at byte 8 (either
// byte order); 0 when there is none.
inline std::size_t tiffEntry(const std::vector<std::uint8_t>& b, std::uint16_t tag) {
    if (b.size() < 10) return 0;
    const bool big = b[0] == 'M';
    const auto get16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(big ? (b[at] << 8) | b[at + 1] : b[at] | (b[at + 1] << 8));
    };
    const std::size_t count = get16(8);
    for (std::size_t i = 0; i < count && 10 + 12 * i + 12 <= b.size(); ++i)
        if (get16(10 + 12 * i) == tag) return 10 + 12 * i;
    return 0;
}

using ql_testing::writeFile;

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline unsigned permissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Writes `rows` (each lineBytesNB bytes of the store's window) through the line cursor and Resets.
inline void writeRows(smBITMAP_5& b, const std::vector<std::uint8_t>& rows) {
    b.Reset();
    for (std::int32_t y = 0; y < b.height; ++y) {
        std::uint8_t* line;
        if (b.fp != 0) {
            line = b.WriteNext();
        } else {
            line = b.writePoint;
            b.writePoint += b.lineBytes;
        }
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * b.lineBytesNB), b.lineBytesNB, line);
    }
    b.Reset();
}

// Reads the window's rows (lineBytesNB bytes each) through the line cursor.
inline std::vector<std::uint8_t> readRows(smBITMAP_5& b) {
    std::vector<std::uint8_t> rows;
    b.Reset();
    for (std::int32_t y = 0; y < b.height; ++y) {
        const std::uint8_t* line;
        if (b.fp != 0) {
            line = b.ReadNext();
        } else {
            line = b.readPoint;
            b.readPoint += b.lineBytes;
        }
        rows.insert(rows.end(), line, line + b.lineBytesNB);
    }
    return rows;
}

}  // namespace smtest
