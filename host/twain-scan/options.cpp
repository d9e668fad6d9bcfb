/*
 * Turns the scan's command line into a ScanOptions value, and picks the data source bundle to
 * load. parseOptions walks the arguments once: noteOptionName checks and records each name, a take
 * function parses its value, and the first refusal text ends the parse. An empty OptionRefusal
 * means the step was accepted. finishOptions must run after the loop, since its defaults and
 * cross-checks depend on the whole line. Separately, simSetting builds the simulator's
 * "key=value;" string, and chooseSource reads the model back out of such a string to find the
 * matching bundle.
 */
#include "host/twain-scan/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/twain-scan/twain_names.h"
#include "platform/cf/plist.h"

namespace twain_scan {

namespace {

// Largest resolution and frame edge a TWAIN fixed-point number carries.
constexpr int kMaxResolution = 32767;
constexpr double kMaxInches = 32767.0;
// Upper limit for both --pages and --sim-feeder; the --pages refusal text spells the number out,
// so the two must change together.
constexpr int kMaxPages = 100000;
// Characters of a Pascal identity string.
constexpr std::size_t kMaxIdentityText = 32;
// The values a TW_FIX32 holds: a signed 16-bit whole part and a fraction.
constexpr double kMinFix32 = -32768.0, kMaxFix32 = 32768.0;

// Accepts a decimal integer only if it fills the whole string. Comparing end with the end of the
// text refuses "300dpi", where from_chars stops after 300; an empty string, a leading "+" or
// blank, and a number too large for int are refused as well.
std::optional<int> parseInt(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Works like parseInt for real numbers. from_chars also reads "inf" and "nan", and isfinite turns
// those away so that the range checks of the callers compare real numbers; a NaN would pass a test
// such as v < 0 || v > max.
std::optional<double> parseReal(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Cuts at most maxParts - 1 times, so the last part keeps whatever separators remain: "a/b/c/d"
// with a limit of 3 gives "a", "b" and "c/d". Empty parts are kept, and an empty text gives one
// empty part. The parts are views into the caller's text, which has to outlive them.
std::vector<std::string_view> split(std::string_view s, char sep, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        auto at = s.find(sep);
        if (at == std::string_view::npos) break;
        parts.push_back(s.substr(0, at));
        s.remove_prefix(at + 1);
    }
    parts.push_back(s);
    return parts;
}

bool takes(const std::vector<std::string>& given, std::string_view option) {
    return std::find(given.begin(), given.end(), option) != given.end();
}

// Reads decimal, or hexadecimal after "0x": "0x10" gives 16. A bare "0x" is too short for the
// prefix test, so it is read as decimal and refused at the "x". A minus sign is refused, because
// from_chars takes none for an unsigned type.
std::optional<unsigned> parseUnsigned(std::string_view s) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// Splits at the first "=" and gives an item with its TWAIN type. "0x8001=5" becomes capability
// 32769 with item 5 as TWTY_UINT16, while "0x8001=fix32:1.5" carries a packed TW_FIX32 instead.
// Any part that cannot be read or is out of range gives nullopt.
std::optional<CapSetting> parseCapSetting(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view id = text.substr(0, eq), value = text.substr(eq + 1);
    // The number is tried first, so a name is looked up only when the text is not a number. The
    // 16-bit limit below applies to the result of either path, and keeps the cast from cutting off
    // high bits.
    std::optional<unsigned> number = parseUnsigned(id);
    if (!number) {
        const auto named = customCapabilityId(id);
        if (named) number = *named;
    }
    if (!number || *number > 0xFFFF) return std::nullopt;
    const auto cap = static_cast<std::uint16_t>(*number);
    constexpr std::string_view kFix32 = "fix32:";
    if (value.substr(0, kFix32.size()) == kFix32) {
        const auto real = parseReal(value.substr(kFix32.size()));
        // The lower bound is included and the upper one is not: -32768 fits the signed 16-bit
        // whole part, 32768 does not.
        if (!real || *real < kMinFix32 || *real >= kMaxFix32) return std::nullopt;
        return CapSetting{cap, fix32Item(*real), TWTY_FIX32};
    }
    const auto v = parseUnsigned(value);
    if (!v || *v > 0xFFFF) return std::nullopt;
    return CapSetting{cap, *v, TWTY_UINT16};
}

// Rounds to the nearest 1/65536 and splits the result into a whole part and a fraction. 1.5 gives
// 98304, so whole 1 and fraction 32768. The fraction always counts upwards, so -0.25 gives -16384,
// stored as whole -1 and fraction 49152.
TW_UINT32 fix32Item(double value) {
    const auto v = static_cast<std::int32_t>(std::floor(value * 65536.0 + 0.5));
    TW_FIX32 fix{static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xFFFF)};
    TW_UINT32 item = 0;
    // Copies the structure's bytes as they lie in memory, so the item's numeric value depends on
    // byte order; it has to be read back as a TW_FIX32, not as an integer.
    std::memcpy(&item, &fix, sizeof fix);
    return item;
}

namespace {

using OptionRefusal = std::optional<std::string>;

// What the checks after the command line need to know was given.
struct ValuesGiven {
    // finishOptions replaces o.depth when this is false, so the flag is what protects a depth that
    // was typed.
    bool depth = false;
    bool output = false;
};

// A known option, given once unless it may repeat; it is noted as given.
OptionRefusal noteOptionName(const std::string& arg, ScanOptions& o) {
    // A new option needs its name here and a branch in the take function it is routed to. A name
    // listed without a branch can be accepted with no effect, or fall into a final else meant for
    // another option.
    static const std::vector<std::string_view> kFlags = {"--no-ui", "--ui", "--trace", "--multipage"};
    static const std::vector<std::string_view> kValued = {
        "--source",     "--dsm",       "--host-identity", "--transfer", "--resolution", "--mode",
        "--depth",      "--frame",     "--pages",         "-o",         "--sim-model",  "--sim-image",
        "--sim-feeder", "--sim-fault", "--sim-scene",     "--cap",      "--ui-script",  "--film"};
    // Options that may be given more than once.
    static const std::vector<std::string_view> kRepeatable = {"--cap"};
    const bool flag = std::find(kFlags.begin(), kFlags.end(), arg) != kFlags.end();
    const bool valued = std::find(kValued.begin(), kValued.end(), arg) != kValued.end();
    const bool turn = arg == "--orientation";
    if (!flag && !valued && !turn) return "unknown argument " + arg;
    const bool repeatable = std::find(kRepeatable.begin(), kRepeatable.end(), arg) != kRepeatable.end();
    // The check comes before the push, or every option would find itself and count as repeated.
    if (!repeatable && takes(o.given, arg)) return arg + " given twice";
    o.given.push_back(arg);
    return std::nullopt;
}

// Must name the same options as kFlags in noteOptionName: a flag missing here would swallow the
// next argument as its value.
bool isFlagOption(const std::string& arg) {
    return arg == "--no-ui" || arg == "--ui" || arg == "--trace" || arg == "--multipage";
}

OptionRefusal takeFlag(const std::string& arg, ScanOptions& o) {
    if (arg == "--no-ui" || arg == "--ui") {
        // Looks for the opposite flag among the names recorded so far. Whichever of the two comes
        // second finds the first, so the pair is refused in either order.
        if (takes(o.given, arg == "--ui" ? "--no-ui" : "--ui")) return "--ui and --no-ui both given";
        o.noUI = arg == "--no-ui";
    } else if (arg == "--trace") {
        o.trace = true;
    } else {
        o.multipage = true;
    }
    return std::nullopt;
}

// The session's own options: the script, the source, the manager, the host's identity, the output.
OptionRefusal takeSessionValue(const std::string& arg, const std::string& value, ScanOptions& o, ValuesGiven& given) {
    if (arg == "--ui-script") {
        if (value.empty()) return "--ui-script needs a file";
        o.uiScript = value;
        // With --no-ui the script answers the windows a window-less source still shows.
        if (!takes(o.given, "--no-ui")) o.noUI = false;
    } else if (arg == "--source") {
        if (value.empty()) return "--source needs a bundle path";
        o.source = value;
    } else if (arg == "--dsm") {
        if (value.empty()) return "--dsm needs a library path";
        o.dsm = value;
    } else if (arg == "--host-identity") {
        // With a limit of three parts, further slashes stay in the product: "A/B/C/D" gives the
        // product "C/D". Parts may be empty, as only their number and length are checked.
        auto parts = split(value, '/', 3);
        if (parts.size() != 3) return "--host-identity wants MANUFACTURER/FAMILY/PRODUCT";
        for (auto p : parts)
            if (p.size() > kMaxIdentityText)
                return "--host-identity: \"" + std::string(p) + "\" is longer than 32 bytes";
        o.hostIdentity = HostName{std::string(parts[0]), std::string(parts[1]), std::string(parts[2])};
    } else {  // -o
        if (value.empty()) return "-o needs a file name";
        o.output = value;
        given.output = true;
    }
    return std::nullopt;
}

// The simulator's settings.
OptionRefusal takeSimValue(const std::string& arg, const std::string& value, ScanOptions& o) {
    // ";" separates QL_SIM's keys: a value holding one would set other keys.
    if (value.empty() || value.find(';') != std::string::npos) return arg + " wants a value without \";\"";
    if (arg == "--sim-model") {
        o.simModel = value;
    } else if (arg == "--sim-image") {
        o.simImage = value;
    } else if (arg == "--sim-fault") {
        o.simFault = value;
    } else if (arg == "--sim-scene") {
        o.simScene = value;
    } else {
        auto n = parseInt(value);
        // Zero is refused because simSetting takes a feeder of 0 to mean that the option was not
        // given.
        if (!n || *n < 1 || *n > kMaxPages) return "--sim-feeder wants a sheet count from 1, not " + value;
        o.simFeeder = *n;
    }
    return std::nullopt;
}

OptionRefusal takeFrame(const std::string& value, ScanOptions& o) {
    // The limit is one more than the four edges wanted, so that a surplus edge shows up as a fifth
    // part and is refused instead of being left inside the last one.
    auto parts = split(value, ',', 5);
    if (parts.size() != 4) return "--frame wants LEFT,TOP,RIGHT,BOTTOM in inches";
    double edge[4];
    for (int k = 0; k < 4; ++k) {
        auto v = parseReal(parts[k]);
        if (!v || *v < 0 || *v > kMaxInches) return "--frame: bad edge " + std::string(parts[k]);
        edge[k] = *v;
    }
    if (edge[0] >= edge[2] || edge[1] >= edge[3]) return "--frame: LEFT must be below RIGHT and TOP below BOTTOM";
    o.frame = Frame{edge[0], edge[1], edge[2], edge[3]};
    return std::nullopt;
}

// What the scan asks of the source: transfer, resolution, mode, depth, frame, pages, orientation,
// film and custom capabilities.
OptionRefusal takeScanValue(const std::string& arg, const std::string& value, ScanOptions& o, ValuesGiven& given) {
    if (arg == "--transfer") {
        if (value == "memory")
            o.transfer = Transfer::Memory;
        else if (value == "native")
            o.transfer = Transfer::Native;
        else if (value == "file")
            o.transfer = Transfer::File;
        else
            return "--transfer wants memory, native or file, not " + value;
    } else if (arg == "--resolution") {
        auto dpi = parseInt(value);
        if (!dpi || *dpi < 1 || *dpi > kMaxResolution)
            return "--resolution wants dots per inch from 1 to 32767, not " + value;
        o.resolution = *dpi;
    } else if (arg == "--mode") {
        if (value == "bw")
            o.mode = Mode::BW;
        else if (value == "gray")
            o.mode = Mode::Gray;
        else if (value == "color")
            o.mode = Mode::Color;
        else
            return "--mode wants bw, gray or color, not " + value;
    } else if (arg == "--depth") {
        auto depth = parseInt(value);
        if (!depth || (*depth != 1 && *depth != 8 && *depth != 16)) return "--depth wants 1, 8 or 16, not " + value;
        o.depth = *depth;
        given.depth = true;
    } else if (arg == "--frame") {
        return takeFrame(value, o);
    } else if (arg == "--pages") {
        auto n = parseInt(value);
        // -1 is the one value below 1 that passes; 0 and other negative counts are refused.
        if (!n || (*n < 1 && *n != -1) || *n > kMaxPages)
            return "--pages wants a count from 1 to 100000 or -1, not " + value;
        o.pages = *n;
    } else if (arg == "--orientation") {
        auto degrees = parseInt(value);
        if (!degrees || (*degrees != 0 && *degrees != 90 && *degrees != 180 && *degrees != 270))
            return "--orientation wants 0, 90, 180 or 270, not " + value;
        o.orientation = *degrees;
    } else if (arg == "--film") {
        if (value == "negative")
            o.film = Film::Negative;
        else if (value == "positive")
            o.film = Film::Positive;
        else
            return "--film wants negative or positive, not " + value;
    } else if (arg == "--cap") {
        auto cap = parseCapSetting(value);
        if (!cap)
            return "--cap wants ID=VALUE, ID a custom capability's number or name and VALUE 0 to 65535 or fix32:REAL, "
                   "not " +
                   value;
        // Settings pile up in command-line order, and a capability named twice is kept twice.
        o.caps.push_back(*cap);
    }
    return std::nullopt;
}

OptionRefusal takeOptionValue(const std::string& arg, const std::string& value, ScanOptions& o, ValuesGiven& given) {
    if (arg == "--ui-script" || arg == "--source" || arg == "--dsm" || arg == "--host-identity" || arg == "-o")
        return takeSessionValue(arg, value, o, given);
    if (arg.starts_with("--sim-")) return takeSimValue(arg, value, o);
    return takeScanValue(arg, value, o, given);
}

// The defaults that follow from what was given, and the options that do not go together.
OptionRefusal finishOptions(ScanOptions& o, const ValuesGiven& given) {
    // A file transfer delivers the device's JPEG stream, not a TIFF.
    if (!given.output && o.transfer == Transfer::File) o.output = kDefaultFileTransferOutput;
    // A black-and-white page has one bit per pixel; gray and colour pages 8 or 16 per sample.
    if (!given.depth) o.depth = o.mode == Mode::BW ? 1 : 8;
    // Refuses when just one side holds: bw with depth 8, or gray with depth 1. A depth filled in
    // by default above always passes.
    if ((o.mode == Mode::BW) != (o.depth == 1))
        return "--depth " + std::to_string(o.depth) + " does not go with that --mode";
    // The device's stream of a file transfer is written by the source, one file a page.
    if (o.multipage && o.transfer == Transfer::File)
        return "--multipage needs a memory or native transfer: a file transfer writes one file a page";
    if (o.multipage && o.output.find("%d") != std::string::npos)
        return "--multipage writes one file: -o " + o.output + " names one a page";
    return std::nullopt;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    ScanOptions o;
    auto error = [&](std::string reason) {
        result.error = std::move(reason);
        return result;
    };
    ValuesGiven given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help is recognised only where an option name is expected, so "-o --help" names a file. A
        // refusal earlier on the line is returned before help is reached.
        if (arg == "-h" || arg == "--help") {
            result.help = true;
            return result;
        }
        if (OptionRefusal why = noteOptionName(arg, o)) return error(std::move(*why));
        if (isFlagOption(arg)) {
            if (OptionRefusal why = takeFlag(arg, o)) return error(std::move(*why));
            continue;
        }
        if (i + 1 >= args.size()) return error(arg + " needs a value");
        // The next argument is taken whatever it looks like, leading dash included; "--pages -1"
        // relies on this.
        const std::string& value = args[++i];
        if (OptionRefusal why = takeOptionValue(arg, value, o, given)) return error(std::move(*why));
    }
    if (OptionRefusal why = finishOptions(o, given)) return error(std::move(*why));
    result.options = std::move(o);
    return result;
}

std::optional<std::string> unavailableOption(const ScanOptions&) {
    // Every transfer road is built.
    return std::nullopt;
}

std::optional<std::string> simSetting(const ScanOptions& o, const std::string& inherited) {
    if (o.simModel.empty() && o.simImage.empty() && o.simFault.empty() && o.simScene.empty() && o.simFeeder == 0)
        return std::nullopt;
    // A model given here replaces the inherited setting entirely; without one, the other keys are
    // added to the inherited text. An inherited "model=X;" with a feeder of 3 becomes
    // "model=X;feeder=3", as add puts in a ";" only where none ends the text.
    std::string value = o.simModel.empty() ? inherited : "model=" + o.simModel;
    const auto add = [&](std::string_view key, const std::string& v) {
        if (v.empty()) return;
        if (!value.empty() && value.back() != ';') value += ';';
        value += std::string(key) + "=" + v;
    };
    add("image", o.simImage);
    add("scene", o.simScene);
    add("feeder", o.simFeeder ? std::to_string(o.simFeeder) : std::string());
    add("fault", o.simFault);
    return value;
}

std::string simModelOf(const std::string& setting) {
    // A text of n characters holds at most n separators, so a limit of n + 1 never leaves keys
    // joined. The first "model=" key wins; with none, the result is empty.
    for (std::string_view key : split(setting, ';', setting.size() + 1)) {
        if (key.substr(0, 6) == "model=") return std::string(key.substr(6));
    }
    return {};
}

cf::Dictionary deviceListOf(const std::string& bundle) {
    const auto list = cf::readPlistFile(bundle + "/Contents/Resources/PelvaDevice.QL1");
    return list ? list->dictionary() : cf::Dictionary::null();
}

// Tries in order: the source named by the user, the folder's own bundle when no model is set, that
// same bundle when its device list names the model, then a bundle named after the model. A choice
// with an empty path carries the reason instead.
SourceChoice chooseSource(const ScanOptions& o, const std::string& setting, const std::string& bundleFolder) {
    if (!o.source.empty()) return {o.source, {}};
    const std::string model = simModelOf(setting);
    if (model.empty()) return {bundleFolder + "/twain_source.plugin", {}};
    // The model becomes part of a path below, where a "/" would make it lead into another folder.
    if (model.find('/') != std::string::npos || model == "." || model == "..")
        return {{}, "no data source for the simulated model " + model + ": a model's name holds no \"/\""};
    const std::string defaultBundle = bundleFolder + "/twain_source.plugin";
    // The folder's own source is built for one model; it serves that model as the model's bundle does.
    if (const cf::Dictionary root = deviceListOf(defaultBundle)) {
        const std::string device_name = root.get("DeviceName").stringValue();
        const std::string* device = device_name.empty() ? nullptr : &device_name;
        // The sizes are compared first because this form of std::equal reads as many characters
        // from the device name as the model has.
        if (device && device->size() == model.size() &&
            std::equal(model.begin(), model.end(), device->begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return {defaultBundle, {}, root};
    }
    const std::string name = "twain_source-" + model + ".plugin";
    std::error_code ec;
    // A bundle is a directory. Passing ec makes a failed lookup return false instead of throwing,
    // so it ends in the refusal below.
    if (std::filesystem::is_directory(bundleFolder + "/" + name, ec)) return {bundleFolder + "/" + name, {}};
    return {{},
            "no data source for the simulated model " + model + ": " + bundleFolder + " has no " + name +
                " (name a data source with --source)"};
}

}  // namespace twain_scan
