// The input-profile tool on device lists: the profiles it writes open as ICC profiles of the input
// class, and names that would leave the bundle are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/colour/colour.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool through the shell. The single quotes keep a path with spaces as one
// argument, so neither path may itself hold a single quote. The result is the wait status from
// std::system, which is 0 when the tool exited with 0; the tests tell zero from non-zero and
// nothing finer.
int runTool(const fs::path& list, const fs::path& resources) {
    const std::string command =
        std::string(QL_INPUT_PROFILES) + " '" + list.string() + "' '" + resources.string() + "'";
    return std::system(command.c_str());
}

void writeList(const fs::path& path, const std::string& profileDict) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        << "<key>PROFILE</key><dict>" << profileDict << "</dict></dict></plist>\n";
}

TEST(InputProfiles, WritesTheProfilesTheListNames) {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::path(QL_BINARY_DIR) / ("input-profiles-" + std::to_string(::getpid()));
    fs::create_directories(root / "Resources");
    writeList(root / "list.plist",
              "<key>Paper</key><string>Profiles/M Document.icc</string>"
              "<key>Nega</key><string>Profiles/M Negative.icc</string>");
    ASSERT_EQ(runTool(root / "list.plist", root / "Resources"), 0);
    for (const char* name : {"M Document.icc", "M Negative.icc"}) {
        SCOPED_TRACE(name);
        colour::CMProfileLocation at;
        ASSERT_EQ(colour::CMMakePathLocation((root / "Resources/Profiles" / name).string(), &at), colour::cmNoErr);
        colour::CMProfileRef profile = nullptr;
        EXPECT_EQ(colour::CMOpenProfile(&profile, &at), colour::cmNoErr);
        colour::CMCloseProfile(profile);
    }
    // Posi is not in this list, so the tool passes over it and still ends with 0.
    EXPECT_FALSE(fs::exists(root / "Resources/Profiles/M Positive.icc"));

    // One name climbs out with "..", the other is absolute; the tool tests for the two separately.
    for (const char* dict :
         {"<key>Posi</key><string>../outside.icc</string>", "<key>Posi</key><string>/tmp/absolute.icc</string>"}) {
        SCOPED_TRACE(dict);
        writeList(root / "bad.plist", dict);
        EXPECT_NE(runTool(root / "bad.plist", root / "Resources"), 0);
    }
    // Taken from Resources, ../outside.icc would have landed here.
    EXPECT_FALSE(fs::exists(root / "outside.icc"));
    EXPECT_NE(runTool(root / "missing.plist", root / "Resources"), 0);
    fs::remove_all(root);
}

}  // namespace
