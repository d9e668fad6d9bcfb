// The panels' reader of typed numbers on arbitrary text: a value it reads is the text's own
// number, so writing it back gives the text without leading zeros; nothing else reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/module/adjust/protocol/crop_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t maxLength : {std::size_t{4}, std::size_t{12}}) {
        const auto v = adjust::readStrictInt(text, maxLength);
        if (!v) continue;
        if (text.size() > maxLength) std::abort();
        std::string digits(text.substr(text.front() == '-' ? 1 : 0));
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        const std::string expected = (text.front() == '-' && digits != "0" ? "-" : "") + digits;
        if (std::to_string(*v) != expected) std::abort();
    }
    return 0;
}
