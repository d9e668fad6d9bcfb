// mld_harness stands in for the scan module: it loads mld_plugin with a chosen interface identifier
// and the low-level driver of a model's SMPARAM through the scan module's entry reader and loader,
// follows the calling order of that table version, records the callback messages, scans pages and
// writes them as PNM files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mld_harness {

struct Options {
    std::string smparam;      // the model's SMPARAM.plist
    std::string bundles;      // folder of mld_plugin.plugin and scanner_lld.plugin; empty: as the SMPARAM says
    std::string interfaceID;  // the MLD interface; empty: the SMPARAM's
    double resolution = 300;  // dpi, both directions
    double yResolution = 0;   // 0: as `resolution`
    double gamma = 1.0;
    double left = 0, top = 0;      // pixels at the scan resolution
    double width = 0, height = 0;  // 0: the flatbed's size
    std::int32_t inputSource = 0;
    std::int32_t samplesPerPixel = 3;
    std::int32_t bitsPerSample = 8;
    int pages = 1;
    std::int32_t fastFeeder = 0;  // the feeder read-ahead mode (version 6 and later): 1 on, 2 also automatic length
    std::int64_t readAhead = -1;  // a memory budget in bytes for a read-ahead stream; -1: direct reads
    std::string readAheadFile;    // its temporary file, or empty
    std::string output;           // PNM path; pages after the first get "-2", "-3", ... before the suffix
    std::map<std::uint32_t, std::int32_t> answers;  // what the callback answers per message (0 otherwise)
};

struct Page {
    std::uint32_t bytesPerLine = 0, lines = 0;
    // The lines up to the page end as the driver counted them (get_line_count, version 2 and
    // later), or 0 when it gives none. With automatic length the lines after it are filler.
    std::uint32_t measuredLines = 0;
    std::string path;
};

struct Result {
    std::uint32_t status = 0;  // 0, the driver's status word of the failed step, or -1 for the harness's own failures
    std::string failedStep;    // the operation that failed
    int tableVersion = -1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;  // callback messages 1 to 11 with values
    std::vector<Page> pages;
    std::string error;  // the harness's own failure (loading, files), readable
};

Result run(const Options& options);

// The command line: --smparam, --bundles, --iid, --dpi, --ydpi, --gamma, --left, --top, --width,
// --height, --source, --samples, --bits, --pages, --fast-feeder MODE, --read-ahead BYTES, --read-ahead-file PATH,
// --answer MESSAGE=VALUE, --out PATH. False with a reason for a malformed one.
bool parseArguments(int argc, const char* const* argv, Options* options, std::string* error);

}  // namespace mld_harness
