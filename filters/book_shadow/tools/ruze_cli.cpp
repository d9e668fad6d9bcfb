// ruze_cli: runs ruze_filter, loaded through load_plugin_2 as the scan module loads it, on a PNM
// page: one analysis of the page itself, then the correction band by band.
//   ruze_cli --container FILE --key KEY [--gamma G] [--level 0|1|2] [--resolution DPI]
//            [--band LINES] [--plugin BUNDLE] [--dump PREFIX] IN.pnm OUT.pnm
// KEY is the product key as the scan module builds it (the device name padded with blanks to 16).
// --dump writes, after the analysis, the page it analysed as PREFIX.tif and what it found (the way,
// the ranges and the gain tables) as PREFIX-gains.txt: what to look at when a page fails.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_context.h"
#include "filters/book_shadow/ruze_filter.h"
#include "filters/book_shadow/ruze_tiff.h"
#include "platform/plugin/plugin_loader.h"
#include "sim/sim_raw_data.h"

namespace {

struct Options {
    std::string container, key, plugin = std::string(QL_BUNDLE_DIR) + "/ruze_filter.plugin", in, out, dump;
    double gamma = 1.0;
    int level = 1, resolution = 75, band = 64;
};

int usage() {
    std::fputs(
        "usage: ruze_cli --container FILE --key KEY [--gamma G] [--level 0|1|2] [--resolution DPI]\n"
        "                [--band LINES] [--plugin BUNDLE] [--dump PREFIX] IN.pnm OUT.pnm\n",
        stderr);
    // Exit status 2 means a wrong command line; failures while running go through fail() and give
    // 1.
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Anything not listed here, a misspelt option included, is taken as a path. With both real
        // paths present the count checked at the end is then no longer two.
        const bool valued = a == "--container" || a == "--key" || a == "--gamma" || a == "--level" ||
                            a == "--resolution" || a == "--band" || a == "--plugin" || a == "--dump";
        if (!valued) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        // Stays null for the options that take text, so that the check for leftover characters
        // applies to numbers only.
        char* end = nullptr;
        if (a == "--container")
            o.container = v;
        else if (a == "--key")
            o.key = v;
        else if (a == "--plugin")
            o.plugin = v;
        else if (a == "--dump")
            o.dump = v;
        else if (a == "--gamma")
            o.gamma = std::strtod(v.c_str(), &end);
        else {
            const long n = std::strtol(v.c_str(), &end, 10);
            // Tested while still a long, before the cast to int. Numbers too large for strtol come
            // back as its limits and fail here as well.
            if (n < 0 || n > 100000) return false;
            (a == "--level" ? o.level : a == "--resolution" ? o.resolution : o.band) = static_cast<int>(n);
        }
        // The whole value has to be used up: 75x stops at the x and is refused.
        if (end && *end) return false;
    }
    // Writing !(gamma > 0) also refuses a NaN. A band of 0 passes the range check above but would
    // keep the correction loop in main from ever advancing.
    if (rest.size() != 2 || o.container.empty() || o.key.empty() || !(o.gamma > 0) || o.band < 1) return false;
    o.in = rest[0];
    o.out = rest[1];
    return true;
}

// The PlugInInfo takes writable C strings, so it gets heap copies of its own instead of pointers
// into the std::string objects.
char* copy(const std::string& s) { return ::strdup(s.c_str()); }

// The tone table the scan module would have applied: one per channel, 8- or 16-bit entries.
std::vector<std::uint8_t> toneTable(const tagRUZE_GAMMA_INFO& g, double gamma) {
    const std::size_t width = g.kind == 2 ? 2 : 1;
    std::vector<std::uint8_t> t(std::size_t{g.size} * g.channels * width);
    const double top = g.kind == 2 ? 65535.0 : 255.0;
    for (std::uint32_t c = 0; c < g.channels; ++c)
        for (std::uint32_t i = 0; i < g.size; ++i) {
            // Maps the index to 0..1, applies the gamma and scales to the top value; the 0.5 turns
            // the truncating cast into rounding. With gamma 2.2 and 256 entries, entry 128 gives
            // 186.4, stored as 186. A gamma of 1 gives the identity.
            const double v = std::pow(i / double(g.size - 1), 1.0 / gamma) * top + 0.5;
            // Channels lie one after another, in bytes: with 65536 entries of 2 bytes, channel 1
            // begins at 131072.
            const std::size_t at = (std::size_t{c} * g.size + i) * width;
            if (width == 2) {
                const auto u = static_cast<std::uint16_t>(v);
                std::memcpy(&t[at], &u, 2);
            } else {
                t[at] = static_cast<std::uint8_t>(v);
            }
        }
    return t;
}

void printRanges(std::FILE* f, const char* axis, const tagRUZE_SIDE_RANGES& r) {
    // The flags say which ranges were found. Only those are printed, so a missing range shows up
    // as missing and not as numbers without meaning.
    std::fprintf(f, "%s flags %u", axis, r.flags);
    if (r.flags & ruze::kFoundLeftEdge) std::fprintf(f, " left %d..%d", r.leftStart, r.leftEnd);
    if (r.flags & ruze::kFoundGutter)
        std::fprintf(f, " gutter %d..%d (inner %d..%d)", r.gutterStart, r.gutterEnd, r.gutterInnerEnd,
                     r.gutterInnerStart);
    if (r.flags & ruze::kFoundRightEdge) std::fprintf(f, " right %d..%d", r.rightStart, r.rightEnd);
    if (r.flags & ruze::kFoundLight) std::fprintf(f, " light %d..%d", r.lightStart, r.lightEnd);
    std::fputc('\n', f);
}

void printTable(std::FILE* f, const char* name, const std::vector<std::uint16_t>& t) {
    // The entry count goes on the title line, so a reader knows how many index and value lines
    // belong to this table. An empty table prints the title alone.
    std::fprintf(f, "%s %zu\n", name, t.size());
    for (std::size_t i = 0; i < t.size(); ++i) std::fprintf(f, "%zu %u\n", i, t[i]);
}

// The page as the analysis got it, and the analysis's findings read from the plug-in's context
// (built from the same headers as this tool).
bool dump(const std::string& prefix, const tagRUZE_IMAGE_INFO& info, const std::vector<std::uint8_t>& pixels,
          const void* handle) {
    TIFF tiff{nullptr,
              info.width,
              info.height,
              info.resolution_x,
              info.resolution_y,
              std::uint32_t{info.samples} * info.depth,
              0};
    // The last field of tiff, the pixel offset, starts at 0. When the image cannot be opened the
    // text file is not started either.
    if (TiffOpenWrite((prefix + ".tif").c_str(), &tiff) != 0) return false;
    StoreTIFFImage(&tiff, pixels.data());
    TiffClose(&tiff);
    std::FILE* f = std::fopen((prefix + "-gains.txt").c_str(), "w");
    if (!f) return false;
    // The handle must still be live, so main calls this after the analysis and before
    // RuZE_Terminate.
    const tagRUZE_DATA& d = static_cast<const tagRUZE_INFODATA*>(handle)->data;
    std::fprintf(f, "way %u\nanalysed %d x %d at %g dpi\n", d.way, d.width, d.height, d.resolution);
    printRanges(f, "columns", d.column_ranges);
    printRanges(f, "lines", d.row_ranges);
    printTable(f, "column_gutter_table", d.column_gutter_table);
    printTable(f, "row_gutter_table", d.row_gutter_table);
    // Closing flushes the buffered text, so a full disk may show only here.
    return std::fclose(f) == 0;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "ruze_cli: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return usage();
    std::ifstream cin(o.container, std::ios::binary);
    std::vector<std::uint8_t> container{std::istreambuf_iterator<char>(cin), std::istreambuf_iterator<char>()};
    // A file that cannot be opened and an empty one both end up as an empty vector and share this
    // message.
    if (container.empty()) return fail(o.container + ": cannot read");
    std::string error;
    const auto image = sim::readPnm(o.in, error);
    if (!image) return fail(o.in + ": " + error);

    // One byte holds samples up to 255; a larger maximum switches the pixels, the depth and the
    // tone table to 16 bits together.
    const bool sixteen = image->maxValue > 255;
    const std::uint32_t S = image->channels, W = image->width, H = image->height, bytes = sixteen ? 2 : 1;
    // Lines follow each other without padding: 100 pixels of three 16-bit samples make lines of
    // 600 bytes. The copy below relies on this when it places samples by their plain index.
    tagRUZE_IMAGE_INFO info{W,
                            W * S * bytes,
                            H,
                            static_cast<std::uint32_t>(o.resolution),
                            static_cast<std::uint32_t>(o.resolution),
                            0,
                            0,
                            static_cast<std::uint16_t>(S),
                            static_cast<std::uint16_t>(sixteen ? 16 : 8)};
    std::vector<std::uint8_t> pixels(std::size_t{info.lineBytes} * H);
    for (std::size_t i = 0; i < image->samples.size(); ++i) {
        if (sixteen)
            std::memcpy(&pixels[2 * i], &image->samples[i], 2);
        else
            pixels[i] = static_cast<std::uint8_t>(image->samples[i]);
    }
    // Kind 2 means 16-bit table entries and kind 1 means 8-bit ones; toneTable chooses its entry
    // width by it.
    const tagRUZE_GAMMA_INFO g{sixteen ? 2u : 1u, sixteen ? 65536u : 256u, S};
    const std::vector<std::uint8_t> tone = toneTable(g, o.gamma);

    // Zeroed memory leaves the fields not set below null, also for freePluginInfo after a failed
    // load.
    PlugInInfo* plugin = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    if (!plugin) return fail("no memory");
    plugin->Plugin = copy(o.plugin);
    plugin->Factory = copy(std::string(kRuZEFactoryID));
    plugin->Interface = copy(std::string(kRuZEInterfaceID));
    plugin->Type = copy(std::string(kRuZEPlugInTypeID));
    if (const std::int32_t r = load_plugin_2(plugin); r != 0) {
        freePluginInfo(plugin);
        return fail(o.plugin + ": not loaded (" + std::to_string(r) + ")");
    }
    // The interface points to an object whose first member is the pointer to the function table,
    // hence the double pointer and the single dereference.
    const auto* table = *static_cast<RuZEFunctionTable**>(plugin->interface);
    // The area bytes and the handle carry the session from RuZE_Initialize through to
    // RuZE_Terminate, so both have to live as long as the calls below.
    std::uint8_t area16[kRuZEAreaBytes] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;
    std::int32_t r = table->RuZE_Initialize(container.data(), static_cast<std::uint32_t>(container.size()),
                                            o.key.c_str(), area16, &area, &handle);
    // From here on r holds the first failure. Later steps run only while it is 0, and the clean-up
    // runs in either case.
    if (r == 0)
        r = table->RuZE_Analyze(pixels.data(), &info, tone.data(), &g, static_cast<std::uint16_t>(o.level), area16,
                                &area, handle);
    if (r == 0) std::printf("way %u, gutter %u..%u\n", area.way, area.gutter.left, area.gutter.right);
    // The dump has to come before the correction, which overwrites the same pixels; afterwards the
    // TIFF would no longer show the page that was analysed.
    if (r == 0 && !o.dump.empty() && !dump(o.dump, info, pixels, handle)) {
        table->RuZE_Terminate(area16, handle);
        freePluginInfo(plugin);
        return fail(o.dump + ": cannot write the dump");
    }
    for (std::uint32_t first = 0; r == 0 && first < H; first += static_cast<std::uint32_t>(o.band)) {
        tagRUZE_IMAGE_INFO band = info;
        band.firstLine = first;
        // The last band takes what is left: 150 lines in bands of 64 give 64, 64 and 22.
        band.height = std::min<std::uint32_t>(static_cast<std::uint32_t>(o.band), H - first);
        std::uint8_t* at = pixels.data() + std::size_t{first} * info.lineBytes;
        // Source and target are the same address, so the band is corrected in place. The first
        // argument describes the whole page and the fourth this band, whose firstLine tells the
        // plug-in where on the page it lies.
        r = table->RuZE_Correction(&info, at, at, &band, tone.data(), &g, area16, handle);
    }
    // Tested by the handle and not by r, so a session is ended after a failed analysis or
    // correction too. It must precede freePluginInfo, since the function table comes from the
    // loaded plug-in.
    if (handle) table->RuZE_Terminate(area16, handle);
    freePluginInfo(plugin);
    if (r != 0) return fail("the plug-in answered " + std::to_string(r));

    // The output is opened only after every band has succeeded, so a failed run leaves an existing
    // file as it was.
    std::FILE* out = std::fopen(o.out.c_str(), "wb");
    if (!out) return fail(o.out + ": cannot write");
    std::fprintf(out, "P%c\n%u %u\n%u\n", S == 3 ? '6' : '5', W, H, sixteen ? 65535u : 255u);
    if (sixteen)  // PNM samples are big-endian
        for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) std::swap(pixels[i], pixels[i + 1]);
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // fclose stands first so that it runs even after a short write; its result counts because it
    // flushes the remaining bytes.
    return std::fclose(out) == 0 && written ? 0 : fail(o.out + ": short write");
}
