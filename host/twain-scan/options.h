// The command line of twain-scan:
//   twain-scan [--source DS_BUNDLE] [--host-identity MANUFACTURER/FAMILY/PRODUCT] [--no-ui]
//              [--transfer memory|native|file] [--resolution DPI] [--mode bw|gray|color]
//              [--depth 1|8|16] [--frame LEFT,TOP,RIGHT,BOTTOM] [--pages N] [--trace] -o OUTPUT
//              [--auto-process photo|document|auto]
// plus --sim-model NAME, --sim-image FILE, --sim-scene NAME, --sim-feeder N and --sim-fault SPEC,
// handed to the simulated scanner as QL_SIM before the source is loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twain_scan {

enum class Transfer { Memory, Native, File };
enum class Mode { BW, Gray, Color };

struct HostName {
    std::string manufacturer, productFamily, productName;
};

struct Frame {
    double left = 0, top = 0, right = 0, bottom = 0;  // inches
};

// The default output of a file transfer, which delivers the device's JPEG stream.
inline constexpr const char* kDefaultFileTransferOutput = "scan.jpg";

struct ScanOptions {
    std::string source;  // empty: the data source of the build
    std::optional<HostName> hostIdentity;
    bool noUI = true;
    Transfer transfer = Transfer::Memory;
    int resolution = 300;
    Mode mode = Mode::Color;
    int depth = 8;
    std::optional<Frame> frame;  // none: the whole area
    int pages = 1;  // -1: every page the source has
    bool trace = false;
    int autoProcess = 0;  // CCAP_AUTOIMAGEPROCESS: 1 photo, 2 document, 3 auto; 0: not set
    std::string output = "scan.tiff";  // a TIFF (by file transfer the device's stream, scan.jpg); "%d" numbers the pages of a multi-page scan

    // The simulated scanner's settings (empty: not given).
    std::string simModel, simImage, simFault, simScene;
    int simFeeder = 0;  // sheets in the simulated feeder; 0: not given

    // The options the command line named, in its order (without their values).
    std::vector<std::string> given;
};

struct ParseResult {
    std::optional<ScanOptions> options;
    bool help = false;
    std::string error;  // one line, when options is empty and help is not set
};

inline constexpr std::string_view kUsage =
    "usage: twain-scan [--source DS_BUNDLE] [--host-identity MANUFACTURER/FAMILY/PRODUCT] [--no-ui]\n"
    "                  [--transfer memory|native|file] [--resolution DPI] [--mode bw|gray|color]\n"
    "                  [--depth 1|8|16] [--frame LEFT,TOP,RIGHT,BOTTOM] [--pages N] [--trace] -o OUTPUT\n"
    "                  [--sim-model NAME] [--sim-image FILE] [--sim-scene NAME] [--sim-feeder N]\n"
    "                  [--sim-fault SPEC] [--auto-process photo|document|auto]\n";

// Reads the arguments after the program name. Every value is checked here.
ParseResult parseOptions(const std::vector<std::string>& args);

// The reason why the host cannot do what the options ask yet, for the first option given whose
// road is not built; nullopt when it can do all of it.
std::optional<std::string> unavailableOption(const ScanOptions& options);

// The QL_SIM value for the --sim-* options on top of `inherited` (the environment's QL_SIM):
// --sim-model starts a new setting, the others add their keys to it; nullopt when no --sim-*
// option was given.
std::optional<std::string> simSetting(const ScanOptions& options, const std::string& inherited);

}  // namespace twain_scan
