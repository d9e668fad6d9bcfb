#include "devices/lld/opening/selection_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"
#include "platform/sys/sys.h"

namespace {

char* newText(const std::string& s) {
    if (s.empty()) return nullptr;
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

char* selectionPath(const char* file) {
    try {
        const std::string folder = selectionFolderPath();
        if (folder.empty()) return nullptr;
        return newText(folder + file);
    } catch (...) {
        return nullptr;
    }
}

// A string value of a dictionary, copied out (the value itself is a temporary).
std::optional<std::string> textOf(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

bool fileExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

// The "Device" texts of a list of entries; the first that names the scanner answers true. A
// missing entry or a missing "Device" ends the scan of that list.
bool listsScanner(const cf::Array& entries, std::string_view name) {
    for (const cf::Value& v : entries) {
        const cf::Dictionary entry = v.dictionary();
        if (!entry) return false;
        const auto device = textOf(entry, kSelDeviceKey);
        if (!device) return false;
        if (namesScanner(*device, name)) return true;
    }
    return false;
}

}  // namespace

std::string selectionFolderPath() {
    std::string home = sys::homeFolder();
    if (home.empty()) return {};
    return home + "/" + kSelectionFolder + "/";
}

char* getScanSelectPath() { return selectionPath(kScanSelectFile); }
char* getScanSelectPath2() { return selectionPath(kScanSelect2File); }
char* getScanSelectPath3() { return selectionPath(kPCVSelectorFile); }

std::int32_t LoadPropertyList(cf::Value* list, std::int32_t kind) {
    if (!list) return 0;
    *list = cf::Value();
    char* path = kind == 2 ? getScanSelectPath3() : kind == 1 ? getScanSelectPath2() : getScanSelectPath();
    if (!path) return 0;
    std::int32_t result = 0;
    try {
        struct stat st {};
        if (::stat(path, &st) != 0) {
            result = errno == ENOENT ? kSelectionMissing : 0;
        } else if (S_ISREG(st.st_mode)) {
            if (auto v = cf::readPlistFile(path)) *list = *v;
            result = 1;
        }
    } catch (...) {
        result = 0;
    }
    std::free(path);
    return result;
}

std::string selectionScannerName(const LLDContext* c) {
    if (!c || !c->abilities) return {};
    const char* n = c->abilities->name;
    return std::string(n, strnlen(n, sizeof c->abilities->name));
}

bool namesScanner(std::string_view device, std::string_view name) {
    if (device == name) return true;
    return device.size() == name.size() + sizeof kSeriesSuffix - 1 && device.substr(0, name.size()) == name &&
           device.substr(name.size()) == kSeriesSuffix;
}

bool isNetworkDataSource(std::string_view s) {
    constexpr std::string_view head = "Pelva", tail = "Network";
    return s.size() >= head.size() && s.size() >= tail.size() && s.substr(0, head.size()) == head &&
           s.substr(s.size() - tail.size()) == tail;
}

std::int32_t findPCScanEntry(const cf::Array& entries, std::string_view name, cf::Dictionary* out) {
    if (!entries) return -2;
    for (const cf::Value& v : entries) {
        const cf::Dictionary entry = v.dictionary();
        if (!entry) return -2;
        const auto source = textOf(entry, kSelDataSourceKey);
        if (!source) return -2;
        if (!isNetworkDataSource(*source)) continue;
        const cf::Value device = entry.get(kSelDeviceKey);
        if (device.isNull()) continue;
        if (!device.string()) return -2;
        if (!namesScanner(*device.string(), name)) continue;
        if (out) *out = entry;
        return 0;
    }
    return -2;
}

std::int32_t visitScanSelectEntries(const cf::Value& root, std::string_view name,
                                    const std::function<void(const cf::Dictionary&)>& visit) {
    const cf::Array entries = root.array();
    if (!entries) return kSelectionMissing;
    for (const cf::Value& v : entries) {
        const cf::Dictionary entry = v.dictionary();
        if (!entry) return kSelectionMissing;
        const auto source = textOf(entry, kSelDataSourceKey);
        if (!source || !isNetworkDataSource(*source)) return kSelectionMissing;
        const cf::Value device = entry.get(kSelDeviceKey);
        if (!device.isNull() && !device.string()) return kSelectionMissing;
    }
    for (const cf::Value& v : entries) {
        const cf::Dictionary entry = v.dictionary();
        const auto device = textOf(entry, kSelDeviceKey);
        if (device && !namesScanner(*device, name)) continue;
        if (visit) visit(entry);
    }
    return 0;
}

std::uint8_t confirmPreviousSelect(LLDContext* c) {
    try {
        char* path2 = getScanSelectPath2();
        char* path1 = getScanSelectPath();
        bool found = false;
        if (path1 && path2) {
            const std::string name = selectionScannerName(c);
            if (fileExists(path2)) {
                if (auto v = cf::readPlistFile(path2)) {
                    const cf::Dictionary root = v->dictionary();
                    if (root) found = listsScanner(root.get(kSelPCScanKey).array(), name);
                }
            }
            if (!found && fileExists(path1)) {
                if (auto v = cf::readPlistFile(path1)) found = listsScanner(v->array(), name);
            }
        }
        std::free(path1);
        std::free(path2);
        return found ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
