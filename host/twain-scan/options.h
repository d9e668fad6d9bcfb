// The command line of twain-scan:
//   twain-scan [--source DS_BUNDLE] [--dsm LIBTWAINDSM] [--host-identity MANUFACTURER/FAMILY/PRODUCT] [--no-ui | --ui]
//              [--ui-script FILE]
//              [--transfer memory|native|file] [--resolution DPI] [--mode bw|gray|color]
//              [--depth 1|8|16] [--frame LEFT,TOP,RIGHT,BOTTOM] [--pages N] [--cap ID=VALUE]...
//              [--orientation 0|90|180|270] [--film negative|positive] [--trace] [--multipage] -o OUTPUT
// plus --sim-model NAME, --sim-image FILE, --sim-scene NAME, --sim-feeder N and --sim-fault SPEC,
// handed to the simulated scanner as QL_SIM before the source is loaded. --ui-script drives the
// source's window (with --ui, the default with a script) or, with --no-ui, the windows that a
// window-less source still shows (its messages).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"
#include "platform/twain/twain.h"

namespace twain_scan {

enum class Transfer { Memory, Native, File };
enum class Mode { BW, Gray, Color };
// --film: the film unit as the light path, with the kind of film in it.
enum class Film { Negative, Positive };

struct HostName {
    std::string manufacturer, productFamily, productName;
};

// A capability set to a one-value item before the scan: an integer (--cap ID=VALUE) or a
// fixed-point number (--cap ID=fix32:REAL, e.g. ICAP_BRIGHTNESS).
struct CapSetting {
    std::uint16_t id = 0;
    std::uint32_t value = 0;  // the item: the integer, or the TW_FIX32's bytes
    TW_UINT16 type = TWTY_UINT16;
};

struct Frame {
    double left = 0, top = 0, right = 0, bottom = 0;  // inches
};

// The default output of a file transfer, which delivers the device's JPEG stream.
inline constexpr const char* kDefaultFileTransferOutput = "scan.jpg";

struct ScanOptions {
    std::string source;  // empty: the data source of the build
    std::string dsm;     // --dsm: a TWAIN 2 source manager library to run through; empty: ours
    std::optional<HostName> hostIdentity;
    bool noUI = true;      // --ui: the source shows its window
    std::string uiScript;  // --ui-script: actions for the window, one a line (implies --ui)
    Transfer transfer = Transfer::Memory;
    int resolution = 300;
    Mode mode = Mode::Color;
    int depth = 8;
    std::optional<Frame> frame;  // none: the whole area
    int orientation = 0;         // degrees the page is turned clockwise (ICAP_ORIENTATION)
    std::optional<Film> film;    // none: the platen (or the feeder)
    int pages = 1;               // -1: every page the source has
    bool trace = false;
    std::vector<CapSetting> caps;      // in the order given
    std::string output = "scan.tiff";  // a TIFF (by file transfer the device's stream, scan.jpg); "%d" numbers the
                                       // pages of a multi-page scan
    bool multipage = false;            // --multipage: every page a directory of the one TIFF of -o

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
    "usage: twain-scan [--source DS_BUNDLE] [--host-identity MANUFACTURER/FAMILY/PRODUCT] [--no-ui | --ui]\n"
    "                  [--dsm LIBTWAINDSM] (a TWAIN 2 source manager, which finds the source installed)\n"
    "                  [--ui-script FILE] (with --no-ui: answers the window-less source's messages)\n"
    "                  [--transfer memory|native|file] [--resolution DPI] [--mode bw|gray|color]\n"
    "                  [--depth 1|8|16] [--frame LEFT,TOP,RIGHT,BOTTOM] [--pages N] [--trace] -o OUTPUT\n"
    "                  (pages beyond what OUTPUT names are numbered OUTPUT-1, OUTPUT-2, ...; \"%d\" in it\n"
    "                  places the number) [--multipage] (one multi-page TIFF instead)\n"
    "                  [--cap ID=VALUE|ID=fix32:REAL]... (ID a number, 0x8426, or a name, CCAP_RUZE)\n"
    "                  [--sim-model NAME] [--sim-image FILE] [--sim-scene NAME] [--sim-feeder N]\n"
    "                  [--sim-fault SPEC] [--orientation 0|90|180|270] [--film negative|positive]\n";

// "ID=VALUE" of --cap: ID a number (decimal or 0x) or a custom capability's name; VALUE 0 to 65535,
// or "fix32:" and a real number from -32768 to below 32768.
std::optional<CapSetting> parseCapSetting(std::string_view text);

// A real number as a TW_FIX32 one-value item, rounded to the nearest 1/65536.
TW_UINT32 fix32Item(double value);

// Reads the arguments after the program name. Every value is checked here.
ParseResult parseOptions(const std::vector<std::string>& args);

// The reason why the host cannot do what the options ask yet, for the first option given whose
// road is not built; nullopt when it can do all of it.
std::optional<std::string> unavailableOption(const ScanOptions& options);

// The QL_SIM value for the --sim-* options on top of `inherited` (the environment's QL_SIM):
// --sim-model starts a new setting, the others add their keys to it; nullopt when no --sim-*
// option was given.
std::optional<std::string> simSetting(const ScanOptions& options, const std::string& inherited);

// The model that a QL_SIM value names ("model=sim-ccd4;scene=book" -> "sim-ccd4"), empty when none.
std::string simModelOf(const std::string& setting);

// The data source bundle to load: --source when given; else, for a simulated model, the model's
// own bundle `twain_source-<model>.plugin` in `bundleFolder`; else the folder's
// `twain_source.plugin`. `setting` is the QL_SIM value the session runs with. The path, or the
// reason why there is none.
struct SourceChoice {
    std::string bundle;
    std::string error;
    cf::Dictionary deviceList = cf::Dictionary::null();  // the bundle's list where choosing read it
};
SourceChoice chooseSource(const ScanOptions& options, const std::string& setting, const std::string& bundleFolder);

// The device-information list ("Contents/Resources/PelvaDevice.QL1") of a source bundle; null when
// it is missing or holds no dictionary. The host reads it once and asks it all it needs.
cf::Dictionary deviceListOf(const std::string& bundle);

}  // namespace twain_scan
