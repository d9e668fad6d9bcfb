// The network forms of the scanner address.
#include "devices/lld/opening/network_address.h"

#include <cstring>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/selection_files.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"

namespace {

bool hex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'); }

bool allHex(std::string_view s) {
    for (char ch : s)
        if (!hex(ch)) return false;
    return true;
}

// The dictionary with the three common keys, or a null one.
cf::Dictionary commonKeys(const char* vendor, const char* product, const char* location) {
    if (!vendor || !product || !location) return cf::Dictionary::null();
    cf::Dictionary d;
    d.set(kAddressVendorKey, vendor);
    d.set(kAddressProductKey, product);
    d.set(kAddressLocationKey, location);
    return d;
}

bool makeData(const cf::Dictionary& d, cf::Bytes* address) {
    const auto xml = cf::writePlist(d);
    if (!xml) return false;
    address->assign(xml->begin(), xml->end());
    return true;
}

std::optional<std::string> textOf(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

// IP ";" MAC ";" name, when every part passes its check.
std::optional<std::string> joined(const std::string& ip, const std::string& mac, const std::string& name) {
    if (!validAddressIP(ip) || !validStoredMAC(mac) || !validAddressName(name)) return std::nullopt;
    return (ip.empty() ? std::string(kUnsetIP) : ip) + ";" + mac + ";" + name;
}

// The first element of an entry's "LIST", or a null dictionary.
cf::Dictionary firstElement(const cf::Dictionary& entry) {
    const cf::Array list = entry.get(kSelListKey).array();
    return list && !list.empty() ? list.at(0).dictionary() : cf::Dictionary::null();
}

}  // namespace

bool validAddressIP(std::string_view ip) {
    if (ip.empty()) return true;
    int parts = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t end = ip.find('.', at);
        const std::string_view part = ip.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char ch : part) {
            if (ch < '0' || ch > '9') return false;
            value = value * 10 + (ch - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return parts == 4;
}

std::optional<std::string> formatMACPairs(std::string_view mac) {
    if (mac.size() != 12 || !allHex(mac)) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < 12; i += 2) {
        if (i) out += '.';
        out.append(mac.substr(i, 2));
    }
    return out;
}

bool validStoredMAC(std::string_view mac) {
    if (mac.size() == 12) return allHex(mac);
    if (mac.size() != 17) return false;
    for (std::size_t i = 0; i < 17; ++i)
        if (i % 3 == 2 ? mac[i] != '.' : !hex(mac[i])) return false;
    return true;
}

bool validAddressName(std::string_view name) {
    if (name.empty() || name.size() > kAddressNameMax) return false;
    for (unsigned char ch : name)
        if (ch == ';' || ch < 0x20 || ch == 0x7F) return false;
    return true;
}

std::int32_t CreateScannerAddress_ICA_Network(cf::Bytes* address, const char* vendor, const char* product,
                                              const char* location) {
    return CreateScannerAddress(address, vendor, product, location);
}

std::int32_t CreateScannerAddress_Network_Push(cf::Bytes* address, const char* vendor, const char* product,
                                               const char* location, const char* mac, const char* deviceName) {
    if (!address) return -2;
    address->clear();
    try {
        const cf::Dictionary d = commonKeys(vendor, product, location);
        if (!d || !mac || !deviceName) return -2;
        const auto pairs = formatMACPairs(std::string_view(mac, strnlen(mac, 13)));
        if (!pairs) return -2;
        const auto value = joined("", *pairs, std::string(deviceName, strnlen(deviceName, kAddressNameMax + 1)));
        if (!value) return -2;
        d.set(kAddressNetworkKey, *value);
        if (!makeData(d, address)) return -2;
        return 0;
    } catch (...) {
        address->clear();
        return -2;
    }
}

std::int32_t CreateScannerAddress_Network_Pull(LLDContext* c, cf::Bytes* address, const char* vendor,
                                               const char* product, const char* location, const char* mac,
                                               char* bonjourName) {
    if (!address) return -2;
    address->clear();
    if (!c || !c->systemRecord) return -2;
    _OS_Struct& os = *c->systemRecord;
    try {
        const cf::Dictionary d = commonKeys(vendor, product, location);
        if (!d) return -2;
        cf::Value list;
        if (LoadPropertyList(&list, os.selectorGeneration != 0 ? 2 : 1) != 1) return -1;
        const cf::Dictionary root = list.dictionary();
        const cf::Array entries = root ? root.get(kSelPCScanKey).array() : cf::Array::null();
        if (!entries) return -2;
        cf::Dictionary entry = cf::Dictionary::null();
        if (findPCScanEntry(entries, selectionScannerName(c), &entry) != 0) return -2;
        const cf::Dictionary element = firstElement(entry);
        if (!element) return -2;
        if (mac && *mac) return -2;  // this form takes the MAC from the file
        const auto fileMAC = textOf(element, kSelMACKey);
        if (!fileMAC) return -2;
        const cf::Value bonjour = element.get(kSelBonjourKey);
        if (!bonjour.isNull() && (!bonjour.string() || bonjour.string()->size() >= kBonjourNameSize)) return -2;
        const auto ip = textOf(element, kSelIPKey);
        const auto device = textOf(entry, kSelDeviceKey);
        if (!ip || !device) return -2;
        const auto value = joined(*ip, *fileMAC, *device);
        if (!value) return -2;
        d.set(kAddressNetworkKey, *value);
        if (!makeData(d, address)) return -2;
        const bool named = bonjour.string() != nullptr;
        if (named && bonjourName) std::memcpy(bonjourName, bonjour.string()->c_str(), bonjour.string()->size() + 1);
        os.addressTextFlag = named ? 1 : 0;
        return named ? 1 : 0;
    } catch (...) {
        address->clear();
        return -2;
    }
}

std::int32_t CreateScannerAddress_Network(LLDContext* c, cf::Bytes* address, const char* vendor, const char* product,
                                          const char* location, const char* mac) {
    if (!address) return -1;
    address->clear();
    try {
        const cf::Dictionary d = commonKeys(vendor, product, location);
        if (!d) return -1;
        cf::Value list;
        const std::int32_t read = LoadPropertyList(&list, 0);
        if (read != 1) return read;
        std::optional<std::string> callerPairs;
        if (mac && *mac) {
            callerPairs = formatMACPairs(std::string_view(mac, strnlen(mac, 13)));
            if (!callerPairs) return kSelectionMissing;
        }
        bool malformed = false;
        const std::int32_t visited =
            visitScanSelectEntries(list, selectionScannerName(c), [&](const cf::Dictionary& e) {
                if (malformed) return;
                const cf::Dictionary element = firstElement(e);
                const auto fileMAC = element ? textOf(element, kSelMACKey) : std::nullopt;
                const auto ip = element ? textOf(element, kSelIPKey) : std::nullopt;
                const auto device = textOf(e, kSelDeviceKey);
                if (!element || (!callerPairs && !fileMAC) || !ip || !device) {
                    malformed = true;
                    return;
                }
                const auto value = joined(*ip, callerPairs ? *callerPairs : *fileMAC, *device);
                if (!value) {
                    malformed = true;
                    return;
                }
                if (!d.contains(kAddressNetworkKey)) d.set(kAddressNetworkKey, *value);
            });
        if (visited != 0 || malformed || list.array().empty()) return kSelectionMissing;
        return makeData(d, address) ? 0 : 1;
    } catch (...) {
        address->clear();
        return -1;
    }
}
