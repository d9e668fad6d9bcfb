// Bundles: the stand-in for CFBundle and its string tables.
//
// A bundle is a folder laid out as
//   <Name>.plugin/Contents/Info.plist
//   <Name>.plugin/Contents/Linux/<CFBundleExecutable>
//   <Name>.plugin/Contents/Resources/[<lang>.lproj/]...
// Resources are looked up first in Resources/ itself, then in the localisation folders in this
// order: English.lproj, en.lproj, then the folder of the Info.plist's CFBundleDevelopmentRegion.
// The first hit wins, as CFBundleCopyResourceURL answers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"

namespace cf {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// Parses a `.strings` file: `"key" = "value";` pairs with /* */ and // comments and the escapes
// \" \\ \n \t \r \U#### (UTF-16 units; surrogate pairs combine). The bytes are UTF-8 (an optional
// BOM is skipped) or UTF-16 with a byte-order mark (FF FE or FE FF). Keys and values come back as
// UTF-8; a repeated key keeps its last value. Malformed input answers nullopt and, when `error` is
// given, a reason with its line number.
std::optional<StringsTable> parseStringsTable(std::string_view bytes, std::string* error = nullptr);

class Bundle {
public:
    // Opens the bundle folder at `path`. A missing or malformed Contents/Info.plist, or one whose
    // root is not a dictionary, answers nullptr and a reason.
    static std::shared_ptr<Bundle> open(const std::string& path, std::string* error = nullptr);

    const std::string& path() const { return path_; }
    // The parsed Info.plist. Shared with the bundle: read it, don't change it.
    Dictionary infoDictionary() const { return info_; }
    // CFBundleIdentifier, empty when absent.
    std::string identifier() const;
    // Contents/Linux/<CFBundleExecutable> when the key names a file there; nullopt when the key is
    // missing, names anything outside that folder, or the file doesn't exist.
    std::optional<std::string> executablePath() const;
    std::string resourcesPath() const;

    // Resources/<name>.<type> (just <name> when `type` is empty), also in the localisation folders;
    // nullopt when nowhere. Names and types that would leave Resources/ are never found.
    std::optional<std::string> resourcePath(std::string_view name, std::string_view type) const;

    // The `<table>.strings` resource, parsed once and kept. nullopt (and a reason) when the table is
    // missing or malformed.
    std::shared_ptr<const StringsTable> stringsTable(std::string_view table = "Localizable",
                                                     std::string* error = nullptr) const;
    // The value of `key` in the table; the key itself when the table or the key is missing, as
    // CFBundleCopyLocalizedString answers.
    std::string localizedString(std::string_view key, std::string_view table = "Localizable") const;

    // Process-wide registry, as CFBundleGetBundleWithIdentifier finds loaded bundles. Registering
    // answers false for a bundle without an identifier or when another bundle already holds it;
    // registering the same bundle again is harmless. Safe from any thread.
    static bool registerBundle(std::shared_ptr<Bundle> bundle);
    static std::shared_ptr<Bundle> bundleWithIdentifier(std::string_view identifier);

    // Use open(); public for make_shared.
    Bundle(std::string path, Dictionary info);

private:
    std::vector<std::string> searchFolders() const;

    std::string path_;
    Dictionary info_;
    mutable std::mutex tablesLock_;
    // A failed table is kept as nullptr with its reason, so that a bad file is read only once.
    mutable std::map<std::string, std::pair<std::shared_ptr<const StringsTable>, std::string>, std::less<>> tables_;
};

}  // namespace cf
