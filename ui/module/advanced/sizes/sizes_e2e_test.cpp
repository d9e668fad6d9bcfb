// The sizes boxes end to end: the installed twain-scan opens the driver's main window on sim-ccd2
// headless; in the advanced tab, with the unit in inches, a script types an input size of 4.00 x
// 3.00 inches, 300 dpi and 200 %, switches the unit to pixels and takes the tab's picture and view
// tree: the output fields show 2400 and 1800.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/installed_copy.h"
#include "platform/ui/testing/golden.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The texts the number fields of a dump show, in the order of the tree.
std::vector<std::string> numberFieldTexts(const std::string& tree) {
    std::vector<std::string> out;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"class\": \"NumberFieldC1400\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"text\": \"");
        if (at == std::string::npos) {
            out.emplace_back();
            continue;
        }
        const std::size_t from = at + 9, to = line.find('"', from);
        out.push_back(line.substr(from, to - from));
    }
    return out;
}

TEST(adv_sizes_e2e, SizesTypedInInchesShowTheirPixelsInThePixelUnit) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-sizes");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/sizes.ui";
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" + script + "' -o page.tiff 2>&1";
    const ql_testing::CommandRun run = ql_testing::runCommand(command);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_EQ(output.find("script line"), std::string::npos) << output;
    const std::string inches = readFile(work / "inches.json"), pixels = readFile(work / "pixels.json");
    ASSERT_FALSE(pixels.empty()) << output;
    // Input width and height, then resolution, magnification, output width and height in the tree.
    const std::vector<std::string> before = numberFieldTexts(inches), after = numberFieldTexts(pixels);
    EXPECT_NE(std::find(before.begin(), before.end(), "4.00"), before.end()) << inches;
    EXPECT_NE(std::find(before.begin(), before.end(), "8.00"), before.end()) << "4.00 in at 200 %";
    EXPECT_NE(std::find(after.begin(), after.end(), "2400"), after.end()) << pixels;
    EXPECT_NE(std::find(after.begin(), after.end(), "1800"), after.end()) << pixels;
    EXPECT_NE(std::find(after.begin(), after.end(), "1200"), after.end()) << "the input width, 4 in at 300 dpi";
    const std::string golden = std::string(QL_TEST_DIR) + "/testdata/goldens/sizes_pixels_sim-ccd2";
    // Without a golden the picture is kept beside its place, as on a mismatch, to be moved in.
    std::error_code ec;
    if (!fs::exists(golden + ".png"))
        fs::copy_file(work / "pixels.png", golden + ".actual.png", fs::copy_options::overwrite_existing, ec);
    EXPECT_TRUE(ui::testing::matchesGoldenFile((work / "pixels.png").string(), golden + ".png"));
}

}  // namespace
