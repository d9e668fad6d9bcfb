// Test support for the scan-module object: a temporary folder, parameter lists derived from the
// fixtures that name the fake drivers, and a start dictionary.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/cf/value.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"

namespace sm_testing {

// A private folder for one test, removed with its contents.
class TempFolder : public ql_testing::TempFolder {
public:
    TempFolder() : ql_testing::TempFolder("ql-sm") {}
};

// A configured fixture list of the test build ("SMPARAM-v7.plist", "SMPARAM-net.plist", ...).
inline std::string fixture(std::string_view name) { return std::string(SM_FIXTURE_DIR) + "/" + std::string(name); }

// A fixture list to change before it is written: set("D2008/LLDYEAR", 2008), remove("DeviceName").
class ParamList {
public:
    explicit ParamList(std::string_view base = "SMPARAM-v7.plist")
        : root_(cf::readPlistFile(fixture(base)).value_or(cf::Value()).dictionary()) {}

    ParamList& set(std::string_view path, cf::Value value) {
        auto [dic, key] = walk(path);
        dic.set(key, std::move(value));
        return *this;
    }
    ParamList& remove(std::string_view path) {
        auto [dic, key] = walk(path);
        dic.remove(key);
        return *this;
    }
    cf::Dictionary root() const { return root_; }
    // Writes the list into the folder under `name` and answers its path.
    std::string write(const TempFolder& folder, std::string_view name = "SMPARAM.plist") const {
        const std::string path = folder / name;
        cf::writePlistFile(path, root_);
        return path;
    }

private:
    // The dictionary holding the last component of the path (made when missing) and that key.
    std::pair<cf::Dictionary, std::string> walk(std::string_view path) {
        cf::Dictionary dic = root_;
        for (std::size_t slash; (slash = path.find('/')) != std::string_view::npos;) {
            const std::string part(path.substr(0, slash));
            cf::Dictionary next = dic.get(part).dictionary();
            if (!next) {
                next = cf::Dictionary();
                dic.set(part, next);
            }
            dic = next;
            path.remove_prefix(slash + 1);
        }
        return {dic, std::string(path)};
    }
    cf::Dictionary root_;
};

// The start dictionary as the data source writes it, for the list at `smparam`.
inline cf::Dictionary startDictionary(const std::string& smparam, const TempFolder& folder) {
    cf::Dictionary d;
    d.set("INITXML2", folder / "QLFAKE.xml");
    d.set("PREFERENCE", folder.path() + "/");
    d.set("VERSION", "1.0.0");
    d.set("APPOVERRIDE", "0");
    d.set("SCAN_PROGRESS_RANGE", 99);
    d.set("SMPARAM", smparam);
    return d;
}

}  // namespace sm_testing
