// ruze_cli: runs ruze_filter, loaded through load_plugin_2 as the scan module loads it, on a PNM
// page: one analysis of the page itself, then the correction band by band.
//   ruze_cli --container FILE --key KEY [--gamma G] [--level 0|1|2] [--resolution DPI]
//            [--band LINES] [--plugin BUNDLE] IN.pnm OUT.pnm
// KEY is the product key as the scan module builds it (the device name padded with blanks to 16).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_filter.h"
#include "scan_module/session/plugin_loader.h"
#include "sim/sim_raw_data.h"

namespace {

struct Options {
    std::string container, key, plugin = std::string(QL_BUNDLE_DIR) + "/ruze_filter.plugin", in, out;
    double gamma = 1.0;
    int level = 1, resolution = 75, band = 64;
};

int usage() {
    std::fputs("usage: ruze_cli --container FILE --key KEY [--gamma G] [--level 0|1|2] [--resolution DPI]\n"
               "                [--band LINES] [--plugin BUNDLE] IN.pnm OUT.pnm\n",
               stderr);
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = a == "--container" || a == "--key" || a == "--gamma" || a == "--level" ||
                            a == "--resolution" || a == "--band" || a == "--plugin";
        if (!valued) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--container") o.container = v;
        else if (a == "--key") o.key = v;
        else if (a == "--plugin") o.plugin = v;
        else if (a == "--gamma") o.gamma = std::strtod(v.c_str(), &end);
        else {
            const long n = std::strtol(v.c_str(), &end, 10);
            if (n < 0 || n > 100000) return false;
            (a == "--level" ? o.level : a == "--resolution" ? o.resolution : o.band) = static_cast<int>(n);
        }
        if (end && *end) return false;
    }
    if (rest.size() != 2 || o.container.empty() || o.key.empty() || !(o.gamma > 0) || o.band < 1) return false;
    o.in = rest[0];
    o.out = rest[1];
    return true;
}

char* copy(const std::string& s) { return ::strdup(s.c_str()); }

// The tone table the scan module would have applied: one per channel, 8- or 16-bit entries.
std::vector<std::uint8_t> toneTable(const tagRUZE_GAMMA_INFO& g, double gamma) {
    const std::size_t width = g.kind == 2 ? 2 : 1;
    std::vector<std::uint8_t> t(std::size_t{g.size} * g.channels * width);
    const double top = g.kind == 2 ? 65535.0 : 255.0;
    for (std::uint32_t c = 0; c < g.channels; ++c)
        for (std::uint32_t i = 0; i < g.size; ++i) {
            const double v = std::pow(i / double(g.size - 1), 1.0 / gamma) * top + 0.5;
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
    if (container.empty()) return fail(o.container + ": cannot read");
    std::string error;
    const auto image = sim::readPnm(o.in, error);
    if (!image) return fail(o.in + ": " + error);

    const bool sixteen = image->maxValue > 255;
    const std::uint32_t S = image->channels, W = image->width, H = image->height, bytes = sixteen ? 2 : 1;
    tagRUZE_IMAGE_INFO info{W, W * S * bytes, H, static_cast<std::uint32_t>(o.resolution),
                            static_cast<std::uint32_t>(o.resolution), 0, 0, static_cast<std::uint16_t>(S),
                            static_cast<std::uint16_t>(sixteen ? 16 : 8)};
    std::vector<std::uint8_t> pixels(std::size_t{info.lineBytes} * H);
    for (std::size_t i = 0; i < image->samples.size(); ++i) {
        if (sixteen) std::memcpy(&pixels[2 * i], &image->samples[i], 2);
        else pixels[i] = static_cast<std::uint8_t>(image->samples[i]);
    }
    const tagRUZE_GAMMA_INFO g{sixteen ? 2u : 1u, sixteen ? 65536u : 256u, S};
    const std::vector<std::uint8_t> tone = toneTable(g, o.gamma);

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
    const auto* table = *static_cast<RuZEFunctionTable**>(plugin->interface);
    std::uint8_t area16[kRuZEAreaBytes] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;
    std::int32_t r = table->RuZE_Initialize(container.data(), static_cast<std::uint32_t>(container.size()),
                                            o.key.c_str(), area16, &area, &handle);
    if (r == 0)
        r = table->RuZE_Analyze(pixels.data(), &info, tone.data(), &g, static_cast<std::uint16_t>(o.level), area16,
                                &area, handle);
    if (r == 0) std::printf("way %u, gutter %u..%u\n", area.way, area.gutter.left, area.gutter.right);
    for (std::uint32_t first = 0; r == 0 && first < H; first += static_cast<std::uint32_t>(o.band)) {
        tagRUZE_IMAGE_INFO band = info;
        band.firstLine = first;
        band.height = std::min<std::uint32_t>(static_cast<std::uint32_t>(o.band), H - first);
        std::uint8_t* at = pixels.data() + std::size_t{first} * info.lineBytes;
        r = table->RuZE_Correction(&info, at, at, &band, tone.data(), &g, area16, handle);
    }
    if (handle) table->RuZE_Terminate(area16, handle);
    freePluginInfo(plugin);
    if (r != 0) return fail("the plug-in answered " + std::to_string(r));

    std::FILE* out = std::fopen(o.out.c_str(), "wb");
    if (!out) return fail(o.out + ": cannot write");
    std::fprintf(out, "P%c\n%u %u\n%u\n", S == 3 ? '6' : '5', W, H, sixteen ? 65535u : 255u);
    if (sixteen)  // PNM samples are big-endian
        for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) std::swap(pixels[i], pixels[i + 1]);
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return std::fclose(out) == 0 && written ? 0 : fail(o.out + ": short write");
}
