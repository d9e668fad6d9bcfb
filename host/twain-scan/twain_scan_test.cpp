// twain-scan: its command line, and the program run on the bundles of the build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "host/twain-scan/options.h"

namespace {

using namespace twain_scan;

TEST(TwainScanOptions, Defaults) {
    auto parsed = parseOptions({});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScanOptions& o = *parsed.options;
    EXPECT_TRUE(o.source.empty());
    EXPECT_FALSE(o.hostIdentity);
    EXPECT_TRUE(o.noUI);
    EXPECT_EQ(o.transfer, Transfer::Memory);
    EXPECT_EQ(o.resolution, 300);
    EXPECT_EQ(o.mode, Mode::Color);
    EXPECT_EQ(o.depth, 8);
    EXPECT_FALSE(o.frame);
    EXPECT_EQ(o.pages, 1);
    EXPECT_FALSE(o.trace);
    EXPECT_EQ(o.output, "scan.tiff");
    EXPECT_FALSE(unavailableOption(o));
}

TEST(TwainScanOptions, Values) {
    auto parsed = parseOptions({"--source", "/b/x.plugin", "--host-identity", "Pelva//Press/gard", "--no-ui",
                                "--transfer", "file", "--resolution", "600", "--mode", "gray", "--depth", "16",
                                "--frame", "0,0.5,8.5,11", "--pages", "3", "--trace", "-o", "page%d.tiff"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScanOptions& o = *parsed.options;
    EXPECT_EQ(o.source, "/b/x.plugin");
    ASSERT_TRUE(o.hostIdentity);
    EXPECT_EQ(o.hostIdentity->manufacturer, "Pelva");
    EXPECT_EQ(o.hostIdentity->productFamily, "");
    EXPECT_EQ(o.hostIdentity->productName, "Press/gard");
    EXPECT_EQ(o.transfer, Transfer::File);
    EXPECT_EQ(o.resolution, 600);
    EXPECT_EQ(o.mode, Mode::Gray);
    EXPECT_EQ(o.depth, 16);
    ASSERT_TRUE(o.frame);
    EXPECT_EQ(o.frame->top, 0.5);
    EXPECT_EQ(o.frame->bottom, 11.0);
    EXPECT_EQ(o.pages, 3);
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.output, "page%d.tiff");
    EXPECT_EQ(parseOptions({"--mode", "bw"}).options->depth, 1);
}

TEST(TwainScanOptions, Refusals) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a part of the one-line reason
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown argument --bogus"},
        {{"scan.tiff"}, "unknown argument scan.tiff"},
        {{"--source"}, "--source needs a value"},
        {{"--trace", "--trace"}, "--trace given twice"},
        {{"--host-identity", "A/B"}, "MANUFACTURER/FAMILY/PRODUCT"},
        {{"--host-identity", "A/B/" + std::string(33, 'x')}, "longer than 32 bytes"},
        {{"--transfer", "fax"}, "memory, native or file"},
        {{"--resolution", "0"}, "--resolution"},
        {{"--resolution", "72dpi"}, "--resolution"},
        {{"--resolution", "40000"}, "--resolution"},
        {{"--mode", "sepia"}, "bw, gray or color"},
        {{"--depth", "4"}, "1, 8 or 16"},
        {{"--mode", "bw", "--depth", "8"}, "does not go with"},
        {{"--depth", "1"}, "does not go with"},
        {{"--frame", "1,2,3"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--frame", "1,2,3,x"}, "bad edge x"},
        {{"--frame", "3,0,1,2"}, "LEFT must be below RIGHT"},
        {{"--frame", "-1,0,1,2"}, "bad edge -1"},
        {{"--pages", "0"}, "--pages"},
        {{"--pages", "2"}, "\"%d\""},
        {{"-o", ""}, "-o needs a file name"},
    };
    for (const auto& c : cases) {
        auto parsed = parseOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(parseOptions({"--trace", "-h"}).help);
}

TEST(TwainScanOptions, RoadsNotBuiltAreRefused) {
    const std::vector<std::vector<std::string>> available = {
        {}, {"--trace"}, {"--source", "x.plugin", "--host-identity", "a/b/c"}};
    for (const auto& args : available) EXPECT_FALSE(unavailableOption(*parseOptions(args).options)) << args.size();
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--transfer", "native"}, "--transfer native"}, {{"--transfer", "memory"}, "--transfer memory"},
        {{"--trace", "-o", "a.tiff"}, "-o"},             {{"--resolution", "300"}, "--resolution"},
        {{"--no-ui"}, "--no-ui"},                        {{"--pages", "2", "-o", "p%d.tif"}, "--pages"},
    };
    for (const auto& [args, option] : refused) {
        auto reason = unavailableOption(*parseOptions(args).options);
        ASSERT_TRUE(reason) << option;
        EXPECT_EQ(reason->rfind(std::string(option) + " is not available yet", 0), 0u) << *reason;
    }
}

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

ProgramRun runTwainScan(const std::string& args) {
    ProgramRun run;
    FILE* p = popen((std::string(QL_TWAIN_SCAN) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) run.output += buffer;
    int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(TwainScanProgram, Runs) {
    const std::string bundles = QL_BUNDLE_DIR;
    struct Case {
        std::string args;
        int exitCode;
        std::string output;  // whole, or the start of a one-line reason when it ends in "..."
    };
    // The fixture bundle names the fake drivers; the delivered bundles need the real ones to open.
    const std::string fixture = "--source " + std::string(DS_FIXTURE_BUNDLE);
    const Case cases[] = {
        {fixture + " --trace", 0,
         "DG_CONTROL/DAT_PARENT/MSG_OPENDSM -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_USERSELECT -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_GET -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> TWRC_SUCCESS cc=0 state=4\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_PARENT/MSG_CLOSEDSM -> TWRC_SUCCESS cc=0 state=2\n"},
        {fixture, 0, "twain-scan: opened and closed \"Quillora FAKE\"\n"},
        {fixture + " --host-identity 'Microsoft/Word/Scan'", 0, "twain-scan: opened and closed \"Quillora FAKE\"\n"},
        {fixture + " --host-identity Pelva//Pressgard", 0, "twain-scan: opened and closed \"\"\n"},
        {"", 1, "twain-scan: opening the data source failed: TWRC_FAILURE..."},
        {"--source " + bundles + "/twain_source-sim-cis.plugin", 1,
         "twain-scan: opening the data source failed: TWRC_FAILURE..."},
        {"--source /nonexistent/ds.plugin", 1, "twain-scan: no data source bundle at /nonexistent/ds.plugin\n"},
        {"--source " + bundles, 1, "twain-scan: cannot load the data source ..."},
        {"--transfer native", 2, "twain-scan: --transfer native is not available yet..."},
        {"--frame 1,2", 2, "twain-scan: --frame wants LEFT,TOP,RIGHT,BOTTOM in inches\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun run = runTwainScan(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.output.size() > 3 && c.output.compare(c.output.size() - 3, 3, "...") == 0) {
            EXPECT_EQ(run.output.rfind(c.output.substr(0, c.output.size() - 3), 0), 0u) << run.output;
            EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        } else {
            EXPECT_EQ(run.output, c.output);
        }
    }
}

}  // namespace
