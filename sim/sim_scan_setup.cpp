// The scan set-up commands of the simulated scanner.
#include "sim/sim_scan_setup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/sim_scanner.h"

namespace sim {

namespace {

// Plays the scanner's part in setting up a scan: it parses the "unit" options and answers the
// commands for lamp, scan window, calibration, tone table, gains and status. Most answers come
// from the state earlier commands left in lamp_ and setup_, mixed with the unit options and the
// model's device table. Lamp-on and an accepted scan request load countdowns, which the matching
// polls then use up one by one. A loaded tone table takes effect through applyGamma, which passes
// samples unchanged until then.
std::uint32_t big32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint16_t big16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Gives bytes as spaced hex pairs, so 0x0A 0xFF becomes "0A FF"; no bytes give an empty string.
std::string hexBytes(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0x0F];
    }
    return s;
}

// Takes decimal, 0x hex and, through base 0, octal with a leading zero ("010" is 8). A leading
// sign is refused first because strtoull would accept "-1" and wrap it to a huge value.
std::optional<std::uint32_t> number(std::string_view text, std::uint32_t maximum) {
    const std::string s(text);
    if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
    // strtoull sets errno on overflow but never clears it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // The end pointer must have reached the terminator, which refuses trailing text such as "12x".
    if (errno != 0 || !end || *end != '\0' || v > maximum) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// Starts from the defaults and applies the items from left to right, so a repeated item takes its
// last value. Empty text gives plain defaults; the first bad item ends the parse with a reason.
std::optional<UnitSetting> parseUnitSetting(std::string_view text, std::string& error) {
    UnitSetting u;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        const std::size_t colon = item.find(':');
        const std::string_view name = item.substr(0, colon);
        // An item without a colon and one with a bad number both end up without a value and share
        // one message.
        const auto value = colon == std::string_view::npos ? std::nullopt : number(item.substr(colon + 1), 0xFFFFFFFF);
        const auto fail = [&](const char* why) {
            error = "unit \"" + std::string(item) + "\": " + why;
            return std::nullopt;
        };
        if (!value) return fail("NAME:NUMBER");
        if (name == "revision") {
            if (*value > 0xFFFF) return fail("at most 0xFFFF");
            u.revision = static_cast<std::uint16_t>(*value);
        } else if (name == "warmup") {
            u.warmup = *value;
        } else if (name == "calibrate") {
            u.calibrate = *value;
        } else if (name == "feeder" || name == "film" || name == "paper") {
            // These three are optional values: "feeder:0" says there is none, while leaving the
            // item out lets answerScanSetup decide from the other settings or the model.
            if (*value > 1) return fail("0 or 1");
            if (name == "feeder")
                u.feeder = *value == 1;
            else if (name == "film")
                u.film = *value == 1;
            else
                u.paper = *value == 1;
        } else if (name == "status1" || name == "variant" || name == "coded11" || name == "coded12") {
            if (*value > 0xFF) return fail("a byte");
            const auto b = static_cast<std::uint8_t>(*value);
            (name == "status1"   ? u.status1
             : name == "variant" ? u.variant
             : name == "coded11" ? u.coded11
                                 : u.coded12) = b;
        } else {
            return fail("unknown item");
        }
    }
    return u;
}

std::uint16_t applyGamma(const ScanSetupState& state, std::uint16_t sample) {
    if (!state.gammaSet) return sample;
    // Entry i holds the tone of input ⌊i × 65535 / 1023⌋, the points at which the driver samples
    // its 65536-entry table: interpolating between exactly those inputs keeps an identity table exact.
    const auto at = [](std::uint32_t i) { return i * 65535u / 1023u; };
    // Rounding down twice can land one entry low: sample 64 gives 65472 / 65535 = 0, yet at(1) is
    // 64, so the next line steps up to 1. One step is enough.
    std::uint32_t i = std::uint32_t{sample} * 1023u / 65535u;
    if (i < 1023 && at(i + 1) <= sample) ++i;
    // Sample 65535 falls on the last entry, which has no right neighbour to interpolate with.
    if (i >= 1023) return state.gamma[1023];
    // Signed, so that a falling table gives a negative difference instead of wrapping.
    const std::int64_t a = state.gamma[i], b = state.gamma[i + 1];
    const std::int64_t span = at(i + 1) - at(i), q = (b - a) * (sample - at(i));
    // Rounds to nearest, halves away from zero, alike for rising and falling tables. With sample
    // 32 (entry 0, span 64), entries 0 and 1 give q = 32 and (32 + 32) / 64 = 1; entries 1 and 0
    // give 1 - 1 = 0.
    return static_cast<std::uint16_t>(a + (q >= 0 ? (q + span / 2) / span : -((-q + span / 2) / span)));
}

// The command must hold 16 bytes plus the data its case reads (56 for 0xD8, 2052 for 0xEE, 42 for
// 0xEA), and d needs room for the longest reply, 42 bytes for 0xF5. Bytes a case does not set keep
// what the caller put there.
Scanner::SetupAnswer Scanner::answerScanSetup(const Bytes& command, std::uint8_t* d) {
    const UnitSetting& unit = setting_.unit;
    const std::uint8_t* data = command.data() + 16;
    const bool hasTable = model_.table != nullptr;
    // A model without a device table offers every source asked about here; the feeder is decided
    // separately below.
    const auto offers = [&](std::int32_t source) { return !hasTable || model_.table->hasMainNumber(2, source); };
    const bool feeder = unit.feeder.value_or(setting_.sheetsGiven || (hasTable && model_.table->hasMainNumber(2, 2)));
    // With "feeder=", paper lies in the feeder until its last sheet was pulled in. A model's own
    // feeder holds nothing unless sheets were laid in: a host that looks before it scans (the
    // automatic scan) must find the platen's document, not an endless stack of blank pages.
    const bool empty =
        setting_.sheetsGiven ? sheetsTaken_ >= setting_.sheets : unit.paper.value_or(!unit.feeder.has_value());
    const auto refuse = [&](const char* why) {
        replyError(5, 0x24, 0x00, why);
        return SetupAnswer::Refused;
    };

    switch (command[0]) {
    case 0xD5:
        lamp_ = command[3] == 1 ? 2 : 1;
        setup_.warmupLeft = unit.warmup;
        return SetupAnswer::Answered;
    case 0xD7:
        // Warm-up is counted in polls, not time: with "warmup:2" two polls answer 0 and the third
        // names the lamp.
        if (setup_.warmupLeft > 0) {
            --setup_.warmupLeft;
            d[0] = 0;
        } else {
            d[0] = lamp_ == 1 ? 0x01 : lamp_ == 2 ? 0x02 : 0x00;
        }
        return SetupAnswer::Answered;
    case 0xDD: lamp_ = 0; return SetupAnswer::Answered;
    case 0xDE: d[0] = lamp_ ? 2 : 1; return SetupAnswer::Answered;
    case 0xD8: {
        // Logged before the checks, so refused requests show up too.
        logLine("  data " + hexBytes(data, 56));
        ScanRequest q;
        q.source = data[0];
        // The top bit is a flag that must be set and the low 15 bits are the resolution: 0x812C is
        // 300.
        const std::uint16_t x = big16(data + 8), y = big16(data + 10);
        q.xResolution = static_cast<std::uint16_t>(x & 0x7FFF);
        q.yResolution = static_cast<std::uint16_t>(y & 0x7FFF);
        q.left = big32(data + 12);
        q.top = big32(data + 16);
        q.width = big32(data + 20);
        q.lines = big32(data + 24);
        q.bitsPerPixel = data[29];
        std::memcpy(q.data, data, 56);
        // Codes 3 and 4 are both looked up as film, source 3.
        const std::int32_t source = q.source == 1 ? 1 : q.source == 2 ? 2 : (q.source == 3 || q.source == 4) ? 3 : 0;
        if (source == 0) return refuse("unknown source code");
        if (source == 2 ? !feeder : !offers(source)) return refuse("source not offered");
        if (!(x & 0x8000) || !(y & 0x8000) || q.xResolution == 0 || q.yResolution == 0 || q.xResolution > 9600 ||
            q.yResolution > 9600)
            return refuse("resolution");
        const std::uint8_t b = q.bitsPerPixel;
        if ((b != 8 && b != 16 && b != 24 && b != 48) || data[28] != (b <= 16 ? 4 : 8)) return refuse("depth");
        if (q.width == 0 || q.lines == 0) return refuse("empty window");
        q.valid = true;
        // Stored only after every check has passed, so a refused request leaves the previous one
        // and its calibration countdown in place.
        setup_.request = q;
        setup_.calibrationLeft = unit.calibrate;
        return SetupAnswer::Answered;
    }
    case 0xDA:
        if (setup_.calibrationLeft > 0) {
            --setup_.calibrationLeft;
            d[0] = 4;
        } else {
            d[0] = 3;
        }
        return SetupAnswer::Answered;
    case 0xDC: {
        const ScanRequest& q = setup_.request;
        // Widened before multiplying so that large pages pass 32 bits: 40000 x 40000 pixels at 24
        // bits are 4.8 billion bytes, which the next line caps at 0xFFFFFFFF. Without an accepted
        // request the size is 0.
        const std::uint64_t bytes = q.valid ? std::uint64_t{q.width} * (q.bitsPerPixel / 8u) * q.lines : 0;
        const auto n = static_cast<std::uint32_t>(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : bytes);
        d[0] = static_cast<std::uint8_t>(n >> 24);
        d[1] = static_cast<std::uint8_t>(n >> 16);
        d[2] = static_cast<std::uint8_t>(n >> 8);
        d[3] = static_cast<std::uint8_t>(n);
        return SetupAnswer::Answered;
    }
    case 0xED:
        d[0] = 1;  // valid, no crop found
        d[1] = 0;
        return SetupAnswer::Answered;
    case 0xEE:
        logLine("  data " + hexBytes(data, command.size() - 16));
        // Checked before any entry is written, so a refused table leaves the old tone intact. The
        // size, 2052, is the 4 header bytes plus 1024 two-byte entries, and is high byte first,
        // unlike the entries.
        if (data[0] != 0x10 || big16(data + 2) != 2052) return refuse("tone table header");
        for (std::size_t i = 0; i < 1024; ++i)  // low byte first
            setup_.gamma[i] = static_cast<std::uint16_t>(data[4 + 2 * i] | data[5 + 2 * i] << 8);
        setup_.gammaSet = true;
        return SetupAnswer::Answered;
    case 0xEA:
        logLine("  data " + hexBytes(data, command.size() - 16));
        // Kept as numbers, high byte first on the wire; 0xF5 hands the same 42 bytes back.
        for (std::size_t i = 0; i < 21; ++i) setup_.gain[i] = big16(data + 2 * i);
        return SetupAnswer::Answered;
    case 0xF5:
        for (std::size_t i = 0; i < 21; ++i) {
            d[2 * i] = static_cast<std::uint8_t>(setup_.gain[i] >> 8);
            d[2 * i + 1] = static_cast<std::uint8_t>(setup_.gain[i]);
        }
        return SetupAnswer::Answered;
    case 0xF3: {
        const bool film = unit.film.value_or(hasTable && model_.table->hasMainNumber(2, 3));
        d[0] = static_cast<std::uint8_t>((feeder ? 0x02 : 0) | (film ? 0x04 : 0));
        // An empty feeder shows both in bit 0 here and in the next byte. The bit is only ever
        // added, so one set through "status1" stays even with paper in.
        d[1] = static_cast<std::uint8_t>(unit.status1 | (empty ? 0x01 : 0));
        d[2] = empty ? 1 : 0;
        d[3] = unit.variant;
        d[11] = unit.coded11;
        d[12] = unit.coded12;
        const std::uint16_t revision = unit.revision.value_or(model_.revision);
        d[13] = static_cast<std::uint8_t>(revision >> 8);
        d[14] = static_cast<std::uint8_t>(revision);
        return SetupAnswer::Answered;
    }
    // Leaves the reply and the state untouched and tells the caller that the command is not one of
    // these.
    default: return SetupAnswer::NotMine;
    }
}

}  // namespace sim
