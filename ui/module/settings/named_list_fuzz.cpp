// The list-file reader on any bytes, then the name rules on every name it finds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/module/settings/named_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const namedlist::ListFile file = namedlist::parseListFile(bytes);
    std::vector<std::string> names;
    for (const cf::Value& v : file.elements) {
        const cf::Dictionary d = v.dictionary();
        if (!d) continue;
        const std::string name = d.get("Name").stringValue();
        const std::string cut = namedlist::normalisedName(name, U'\u3000');
        if (namedlist::utf16Length(cut) > namedlist::kMaxNameUnits) __builtin_trap();
        namedlist::sameIgnoringCase(name, cut);
        names.push_back(cut);
    }
    namedlist::proposedName("New", names);
    // The raw bytes as a typed name too.
    if (namedlist::utf16Length(namedlist::cutToUnits(bytes)) > namedlist::kMaxNameUnits) __builtin_trap();
    return 0;
}
