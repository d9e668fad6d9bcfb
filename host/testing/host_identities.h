// Host identities for tests: the 23 rows of the data source's host table and a generic host, each
// with its strings as Pascal strings or as zero-terminated text.
#pragma once

#include <array>
#include <string_view>

#include "platform/twain/twain.h"

namespace twain_testing {

enum class StringForm { Pascal, ZeroTerminated };

struct HostRow {
    std::string_view row;  // the row's name in the host table
    std::string_view manufacturer;
    std::string_view productFamily;
    std::string_view productName;
};

// The rows in the table's order; the fields no rule of a row reads are empty.
extern const std::array<HostRow, 23> kHostRows;
// A host that matches no row.
extern const HostRow kGenericHost;

// A host's identity: version 1.0, language 13, country 1, protocol 2, groups control and image
// with DF_APP2, and the three strings (C strings, as Linux hosts write them, unless asked for
// Pascal ones). Zero-terminated strings fill at most the 34 bytes of the field; text of 34 bytes or
// more therefore has no terminator. Pascal text longer than 32 bytes is cut to 32.
TW_IDENTITY makeIdentity(std::string_view manufacturer, std::string_view productFamily, std::string_view productName,
                         StringForm form = StringForm::ZeroTerminated);
TW_IDENTITY hostIdentity(const HostRow& row, StringForm form = StringForm::ZeroTerminated);
// The row of that name (also "Generic"); an unknown name aborts the test program.
const HostRow& hostRow(std::string_view row);

// A TWAIN string as text: Pascal when the first byte is 32 or below, else zero-terminated.
std::string_view identityText(const TW_STR32& field);

}  // namespace twain_testing
