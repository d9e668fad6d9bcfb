/*
 * Turns the one-line setting text into a Setting, or into nothing and a reason at the first thing
 * that does not parse. parseSetting cuts the text at ";" and each pair at "=", and either converts
 * the value itself or hands it to the parser of its group: faults, raw data, scene or unit. Fault
 * lists take the same route one level down, from "," to ":" and "@". Views point into the caller's
 * text throughout, and what is kept is copied into strings. Checks that span several keys wait
 * until all pairs are read, so the keys may come in any order.
 */
#include "sim/sim_setting.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/sim_interrupts.h"

namespace sim {

namespace {

// There is at least one part, even for empty text, and parseFault relies on it when it takes a[0].
// Empty parts are kept: "a,,b" gives "a", "" and "b", and callers skip or refuse the empty ones.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole decimal, 0x hexadecimal or 0 octal number not above `maximum`.
std::optional<std::uint32_t> number(std::string_view text, std::uint32_t maximum) {
    const std::string s(text);
    // Empty text must go here: strtoull would convert nothing, leave `end` on the terminator and
    // look like a valid 0. A minus sign it would accept and wrap into a large unsigned value.
    if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || v > maximum) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Returns false so that a refusal fits in one return statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Reads one item, as in "busy:0xEE@0xD7": the target "0xD7" comes off first, then the rest splits
// into "busy" and "0xEE". On false `f` may be half filled, so the caller drops it.
bool parseFault(std::string_view item, Fault& f, std::string& error) {
    std::string_view target;
    if (const std::size_t at = item.find('@'); at != std::string_view::npos) {
        target = item.substr(at + 1);
        item = item.substr(0, at);
    }
    const std::vector<std::string_view> a = split(item, ':');
    const std::string_view name = a[0];
    const std::string where = "fault \"" + std::string(item) + "\": ";
    // Argument i, counted from 1 because a[0] is the name. A missing argument and a malformed one
    // both come back empty, so one test refuses either.
    auto arg = [&](std::size_t i, std::uint32_t maximum) -> std::optional<std::uint32_t> {
        if (i >= a.size()) return std::nullopt;
        return number(a[i], maximum);
    };
    // Bounds on the arguments without the name, hence the + 1: "busy:0x21:2" has three parts and
    // passes arity(1, 2). This is also what refuses surplus arguments, which arg() would not
    // notice.
    auto arity = [&](std::size_t least, std::size_t most) { return a.size() >= least + 1 && a.size() <= most + 1; };

    if (name == "busy") {
        f.kind = FaultKind::Busy;
        const auto reason = arg(1, 0xFF);
        // An absent count means 1, but one that is present and unreadable stays empty and is
        // refused instead of falling back to 1.
        const auto count = a.size() > 2 ? arg(2, 0xFFFFFFFF) : std::optional<std::uint32_t>(1);
        if (!arity(1, 2) || !reason || !count) return fail(error, where + "busy:REASON[:COUNT]");
        f.reason = static_cast<std::uint8_t>(*reason);
        f.count = *count;
    } else if (name == "error") {
        f.kind = FaultKind::Error;
        const auto key = arg(1, 0x0F), code = arg(2, 0xFF), qualifier = arg(3, 0xFF);
        if (!arity(3, 3) || !key || !code || !qualifier) return fail(error, where + "error:KEY:CODE:QUALIFIER");
        f.sense[0] = static_cast<std::uint8_t>(*key);
        f.sense[1] = static_cast<std::uint8_t>(*code);
        f.sense[2] = static_cast<std::uint8_t>(*qualifier);
    } else if (name == "short") {
        f.kind = FaultKind::Short;
        const auto length = arg(1, 0xFFFF);
        if (!arity(1, 1) || !length) return fail(error, where + "short:LENGTH");
        f.length = *length;
    } else if (name == "status") {
        f.kind = FaultKind::StatusWord;
        const auto word = arg(1, 0xFFFF);
        if (!arity(1, 1) || !word) return fail(error, where + "status:WORD");
        f.word = static_cast<std::uint16_t>(*word);
    } else if (name == "readfail") {
        f.kind = FaultKind::ReadFail;
        const auto first = arg(1, 0xFFFFFFFF);
        const auto count = a.size() > 2 ? arg(2, 0xFFFFFFFF) : std::optional<std::uint32_t>(1);
        // Reads are counted from 1, so 0 would name no read.
        if (!arity(1, 2) || !first || *first == 0 || !count) return fail(error, where + "readfail:N[:COUNT], N from 1");
        f.first = *first;
        f.count = *count;
    } else if (name == "claimed" || name == "mute" || name == "xmljunk") {
        f.kind = name == "claimed" ? FaultKind::Claimed : name == "mute" ? FaultKind::Mute : FaultKind::XmlJunk;
        if (!arity(0, 0)) return fail(error, where + "takes no arguments");
    } else if (name == "cut") {
        f.kind = FaultKind::Cut;
        const auto first = arg(1, 0xFFFFFFFF);
        if (!arity(1, 1) || !first) return fail(error, where + "cut:TRANSFERS");
        f.first = *first;
    } else if (name == "ng") {
        f.kind = FaultKind::Ng;
        // The arity test comes first because a[1] exists only once it has passed.
        if (!arity(1, 3) || a[1].empty()) return fail(error, where + "ng:DETAIL[:COUNT][:OPERATION]");
        f.text = std::string(a[1]);
        // What follows the detail is told apart by its form: a number is the count, anything else
        // must be an operation. So "ng:X:2:ModeShift" and "ng:X:ModeShift:2" mean the same.
        for (std::size_t i = 2; i < a.size(); ++i) {
            if (const auto count = number(a[i], 0xFFFFFFFF)) {
                f.count = *count;
            } else if (a[i] == "StartJob" || a[i] == "EndJob" || a[i] == "ModeShift") {
                f.operation = std::string(a[i]);
            } else {
                return fail(error, where + "the operation is StartJob, EndJob or ModeShift");
            }
        }
    } else if (name == "press") {
        f.kind = FaultKind::Press;
        const auto code = arg(1, 0xFFFF);
        const auto count = a.size() > 2 ? arg(2, 0xFFFF) : std::optional<std::uint32_t>(1);
        if (!arity(1, 2) || !code || !count) return fail(error, where + "press:CODE[:COUNT]");
        f.word = static_cast<std::uint16_t>(*code);
        f.count = *count;
    } else if (name == "record") {
        f.kind = FaultKind::Record;
        auto bytes = arity(1, 1) ? parseHexRecord(a[1]) : std::nullopt;
        if (!bytes) return fail(error, where + "record:HEX, 1 to 256 bytes as pairs of hex digits");
        f.record = std::move(*bytes);
    } else if (name == "timereq" || name == "unplug") {
        f.kind = name == "timereq" ? FaultKind::TimeRequest : FaultKind::Unplug;
        if (!arity(0, 0)) return fail(error, where + "takes no arguments");
    } else if (name == "xmlprefix") {
        f.kind = FaultKind::XmlPrefix;
        if (!arity(1, 1) || a[1].empty()) return fail(error, where + "xmlprefix:PREFIX");
        f.text = std::string(a[1]);
    } else {
        return fail(error, where + "unknown fault");
    }

    // Without a target the opcode stays kAnyCommand. The other kinds are not tied to a command's
    // reply, so a target on them is an error and not ignored: "mute@0xD7" is refused.
    if (!target.empty()) {
        const bool targeted = f.kind == FaultKind::Busy || f.kind == FaultKind::Error || f.kind == FaultKind::Short ||
                              f.kind == FaultKind::StatusWord;
        const auto opcode = number(target, 0xFF);
        if (!targeted || !opcode) return fail(error, where + "only busy, error, short and status take @OPCODE");
        f.opcode = static_cast<int>(*opcode);
    }
    return true;
}

}  // namespace

// Blank items are skipped, so empty text gives an empty list and not a failure. One bad item
// discards the whole list.
std::optional<std::vector<Fault>> parseFaults(std::string_view text, std::string& error) {
    std::vector<Fault> faults;
    for (std::string_view item : split(text, ',')) {
        item = trim(item);
        if (item.empty()) continue;
        Fault f;
        if (!parseFault(item, f, error)) return std::nullopt;
        faults.push_back(std::move(f));
    }
    return faults;
}

std::optional<Setting> parseSetting(std::string_view text, std::string& error) {
    Setting setting;
    for (std::string_view pair : split(text, ';')) {
        pair = trim(pair);
        if (pair.empty()) continue;
        // The first "=" separates, so a value such as a file path may contain more of them.
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            error = "\"" + std::string(pair) + "\" is not key=value";
            return std::nullopt;
        }
        const std::string_view key = trim(pair.substr(0, eq));
        const std::string_view value = trim(pair.substr(eq + 1));
        if (key == "model") {
            setting.model = std::string(value);
        } else if (key == "fault") {
            auto faults = parseFaults(value, error);
            if (!faults) return std::nullopt;
            // Repeated fault keys add up in the order given, unlike model or speed, where the last
            // one stands.
            setting.faults.insert(setting.faults.end(), faults->begin(), faults->end());
        } else if (key == "speed") {
            if (value != "high" && value != "full") {
                error = "speed is high or full";
                return std::nullopt;
            }
            setting.highSpeed = value == "high";
        } else if (key == "log") {
            setting.logPath = std::string(value);
        } else if (key == "devices") {
            const auto n = number(value, 2);
            if (!n || *n == 0) {
                error = "devices is 1 or 2";
                return std::nullopt;
            }
            setting.devices = *n;
        } else if (key == "feeder") {
            const std::size_t colon = value.find(':');
            // Without a colon, `colon` is npos and substr takes the whole value, so "3" and
            // "3:200" share this line. An empty value fails in number().
            const auto n = number(value.substr(0, colon), 999);
            const auto lines = colon == std::string_view::npos ? std::optional<std::uint32_t>(0)
                                                               : number(value.substr(colon + 1), 0xFFFFFF);
            if (!n || !lines) {
                error = "feeder is SHEETS[:LINES], at most 999 sheets";
                return std::nullopt;
            }
            setting.sheetsGiven = true;
            setting.sheets = *n;
            setting.sheetLines = *lines;
        } else if (key == "settings") {
            const std::size_t comma = value.find(',');
            const auto mode = comma == std::string_view::npos ? std::nullopt : number(value.substr(0, comma), 255);
            // A missing comma leaves `mode` empty, so the length is not computed from npos. For
            // "3,12345678" it is 10 - 1 - 1 = 8.
            if (!mode || value.size() - comma - 1 != 8) {
                error = "settings is MODE,TEXT of 8 characters";
                return std::nullopt;
            }
            setting.deviceSettings[0] = static_cast<std::uint8_t>(*mode);
            // Exactly 8 bytes go in, without a terminator, at bytes 2 to 9; byte 1 keeps its
            // value.
            std::memcpy(setting.deviceSettings + 2, value.data() + comma + 1, 8);
        } else if (key == "image" || key == "reference" || key == "holder" || key == "sensor" || key == "raw") {
            if (!parseRawDataSetting(key, value, setting.rawData, error)) return std::nullopt;
        } else if (key == "scene" || key == "document" || key == "noise" || key == "falloff" || key == "truth") {
            if (!parseSceneSetting(key, value, setting.scene, error)) return std::nullopt;
        } else if (key == "unit") {
            auto unit = parseUnitSetting(value, error);
            if (!unit) return std::nullopt;
            setting.unit = *unit;
        } else {
            error = "unknown key \"" + std::string(key) + "\"";
            return std::nullopt;
        }
    }
    if (setting.model.empty()) {
        error = "no model=NAME";
        return std::nullopt;
    }
    // Each negated empty() counts as 0 or 1, so a sum above 1 means two sources for the same page,
    // as with scene and image together.
    if (setting.scene.given() &&
        (!setting.scene.documentPath.empty() + !setting.scene.name.empty() + !setting.rawData.imagePath.empty()) > 1) {
        error = "scene, document and image are each a whole platen: give one";
        return std::nullopt;
    }
    return setting;
}

}  // namespace sim
