// Whole regular files read into memory, for the readers of settings, tables and bundles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace cf {

struct FileText {
    enum class Failure { None, Open, NotRegular, Read, TooLarge };
    std::string text;
    Failure failure = Failure::None;
    int error = 0;  // errno of Open and Read
};

// No settings file or table comes near this; a larger one is damaged or not ours.
inline constexpr std::size_t kMaxFileText = std::numeric_limits<std::uint32_t>::max();

// Reads the file at `path` whole: one open, one fstat and reads straight into the text. The open
// does not block, so that a FIFO planted in the file's place is refused as no regular file rather
// than waited on. Larger than kMaxFileText: TooLarge.
FileText readRegularFile(const std::string& path);

// "cannot open <path>: <why>" or "cannot read <path>: <why>" for a failed read.
std::string describeFailure(const FileText& file, const std::string& path);

}  // namespace cf
