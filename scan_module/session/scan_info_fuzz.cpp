// libFuzzer over the request codec, both directions: the input read as a property list, decoded
// by each copy of the codec, encoded again, and decoded and encoded once more. What a copy writes
// it must read back as it was: the two encodings must be equal.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"
#include "scan_module/session/scan_info.h"

namespace {

// A NaN is unequal to itself, so a tree holding one cannot be compared.
bool holdsNaN(const cf::Value& v) {
    switch (v.kind()) {
    case cf::Kind::Real: return std::isnan(v.realValue());
    case cf::Kind::Array:
        for (const cf::Value& e : v.array())
            if (holdsNaN(e)) return true;
        return false;
    case cf::Kind::Dictionary:
        for (const auto& [key, e] : v.dictionary())
            if (holdsNaN(e)) return true;
        return false;
    default: return false;
    }
}

using Writer = cf::Dictionary (*)(const ScanInfo&);
using Reader = std::int32_t (*)(const cf::Dictionary&, ScanInfo&);

void roundTrip(const cf::Dictionary& input, Writer write, Reader read) {
    ScanInfo first;
    if (read(input, first) != 0) return;
    const cf::Dictionary once = write(first);
    if (!once) return;
    ScanInfo second;
    if (read(once, second) != 0) return;
    const cf::Dictionary twice = write(second);
    if (!twice || !(once == twice)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root || holdsNaN(*root)) return 0;
    const cf::Dictionary input = root->dictionary();  // another kind reads as a null dictionary
    roundTrip(input, CreateDictionary_ScanInfo, GetDictionary_ScanInfo);
    roundTrip(input, TWAIN_CreateDictionary_ScanInfo, GetDictionary_ScanInfo);
    roundTrip(input, UIM_CreateDictionary_ScanInfo, UIM_GetDictionary_ScanInfo);
    return 0;
}
