// tvtool end to end: the test sources, built into table files at build time, dump back to what
// they say; bad sources are refused with the place of the fault; a bundle carries its table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "devices/tables/fennow.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command line; its output (both streams) and exit status.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Tvtool, TestSourcesDumpBackWhatTheySay) {
    for (const char* stem : {"basic", "packed"}) {
        SCOPED_TRACE(stem);
        const auto [status, out] = run(std::string(TVTOOL) + " dump " + TABLE_DIR + "/" + stem + ".tbl");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, slurp(fs::path(TESTDATA_DIR) / (std::string(stem) + ".dump")));
    }
}

TEST(Tvtool, RefusesBadSourcesAndNamesThePlace) {
    struct Case {
        std::string body;
        const char* reason;
    };
    const Case cases[] = {
        {"<key>Colour</key><integer>1</integer>", "unknown key \"Colour\""},
        {"<key>FormatType</key><string>6</string>", "FormatType: expected an integer"},
        {"<key>MainNumbers</key><array><array><integer>1</integer><integer>2</integer></array></array>",
         "MainNumbers[0]: expected 3 numbers"},
        {"<key>Blocks</key><array><dict><key>Tag</key><integer>9</integer><key>Type</key><integer>2</integer>"
         "<key>Records</key><array><array><integer>70000</integer></array></array></dict></array>",
         "Blocks[0].Records[0]: value 70000 outside -32768 to 65535"},
        {"<key>Blocks</key><array><dict><key>Tag</key><integer>9</integer><key>Keys</key><array><integer>2</integer>"
         "</array><key>Records</key><array><array></array></array></dict></array>",
         "Blocks[0].Records[0]: fewer values than keys"},
        {"<key>MainStrings</key><array><array><integer>1</integer><string>" + std::string(257, 'x') +
             "</string><integer>1</integer></array></array>",
         "MainStrings[0]: text longer than 256 bytes"},
        {"<key>Blocks</key><array><dict><key>Tag</key><integer>1000</integer></dict></array>"
         "<key>FormatType</key><integer>6</integer>",
         "FormatType: tag 1000 is defined twice"},
        {"<key>Tables</key><array><dict><key>Entries</key><array><dict><key>Array</key><array/>"
         "<key>Size</key><integer>3</integer></dict></array></dict></array>",
         "Tables[0].Entries[0]: Size is 1, 2, 4 or 8"},
    };
    const ql_testing::TempFolder folder("tvtool_test");
    const fs::path dir = folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::ofstream(dir / "bad.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                         << c.body << "</dict></plist>\n";
        const auto [status, out] =
            run(std::string(TVTOOL) + " build " + (dir / "bad.plist").string() + " -o " + (dir / "bad.tbl").string());
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir / "bad.tbl"));
    }
    EXPECT_EQ(run(std::string(TVTOOL) + " dump").first, 2);
}

TEST(Tvtool, BundleCarriesItsTable) { EXPECT_EQ(TVGetTableFormatType("basic.tbl", BUNDLE_RESOURCES), 6); }

}  // namespace
