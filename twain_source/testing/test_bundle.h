// Test support: a fixture data-source bundle registered under the source's identifier, whose
// device-information list each test writes as it needs.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "twain_source/entry/ds_strings.h"

namespace ds_test {

using ql_testing::writeFile;

// An XML property list whose root dictionary holds `body`.
inline std::string plist(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + std::string(body) +
           "</dict></plist>\n";
}

// The fixture bundle, made and registered once per test program (the registry is process-wide).
class FixtureBundle {
public:
    static FixtureBundle& get() {
        static FixtureBundle bundle;
        return bundle;
    }
    // The path DS_Entry finds for the device-information list.
    std::string devInfoPath() const { return resources_ + "/PelvaDevice.QL1"; }
    void writeDevInfo(std::string_view body) const { writeFile(devInfoPath(), plist(body)); }
    void removeDevInfo() const { std::filesystem::remove(devInfoPath()); }

private:
    FixtureBundle() {
        const std::string contents = folder_ / "Fixture.plugin/Contents";
        resources_ = contents + "/Resources";
        writeFile(contents + "/Info.plist",
                  plist("<key>CFBundleIdentifier</key><string>" + std::string(ds::kTWAINID) + "</string>"));
        writeFile(resources_ + "/en.lproj/UserInterface.strings", "\"LANG_ID\" = \"en\";\n");
        cf::Bundle::registerBundle(cf::Bundle::open(folder_ / "Fixture.plugin"));
    }
    ql_testing::TempFolder folder_{"ql-ds"};
    std::string resources_;
};

}  // namespace ds_test
