/*
 * Converts between XML property-list text and trees of Value, in memory or through files. Reading
 * checks the size, then makes one pass with a stack of open elements: a start tag pushes a frame,
 * text collects as runs, and an end tag parses them and hands the result to the parent frame or
 * the root. Items and entries of all open containers share two lists, kept apart by where each
 * container began. Writing walks the tree recursively into one string and tracks its path for
 * messages; saving goes through a temporary file renamed over the target. Failures return an empty
 * optional or false, plus a message if the caller gave a place for it.
 */
#include "platform/cf/plist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/cf/read_file.h"
#include "platform/cf/utf16.h"

namespace cf {

// True for a raw NUL byte or a character reference that means NUL, such as "&#0;", "&#000;" or
// "&#x0;". The reader asks this before it resolves references, so that such text gets its own
// message instead of "bad reference".
bool holdsNulCharacter(std::string_view t) {
    if (t.find('\0') != std::string_view::npos) return true;
    for (std::size_t at = t.find("&#"); at != std::string_view::npos; at = t.find("&#", at + 2)) {
        std::size_t k = at + 2;
        const bool hex = k < t.size() && (t[k] == 'x' || t[k] == 'X');
        if (hex) ++k;
        // Remembers where the digits start, so that "&#;" and "&#x;", which have no digit at all,
        // do not count as NUL.
        const std::size_t digits = k;
        while (k < t.size() && t[k] == '0') ++k;
        // The reference is NUL only if zeros run right up to the ';'. In "&#010;" the loop stops
        // at '1', so it is not a match.
        if (k > digits && k < t.size() && t[k] == ';') return true;
    }
    return false;
}

namespace {

// Deeper documents are refused: trees are copied, compared and freed recursively, and a container
// that holds itself would otherwise never end.
constexpr int kMaxDepth = 512;
// The check against this is strict: a document of exactly this many bytes is still read.
constexpr std::size_t kMaxDocument = kMaxFileText;
// Dates are kept to 32-bit seconds since 2001 as the other readers of these files keep them, i.e.
// 1932-12-13T20:45:52Z .. 2069-01-19T03:14:07Z.
constexpr double kMinDate = std::numeric_limits<std::int32_t>::min();
// Both limits are whole numbers that a double holds exactly, so comparing seconds with them
// involves no rounding.
constexpr double kMaxDate = std::numeric_limits<std::int32_t>::max();

// Stores the message if the caller wants one and returns the failure result. The default {} is
// nullopt for an optional; T must then be named at the call, since a default argument cannot
// deduce it.
template <class T>
T fail(std::string* error, std::string msg, T result = {}) {
    if (error) *error = std::move(msg);
    return result;
}

// Reads errno at the moment of the call, so it has to run before any other system call can
// overwrite the value.
std::string errnoText() { return std::strerror(errno); }

// Character classes by table: the reader asks on every byte of markup.
enum : std::uint8_t { kSpace = 1, kNameEnd = 2 };
// Spaces carry both bits because white space also ends a tag name. Only the four XML white space
// characters count; form feed and vertical tab do not.
constexpr auto kClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\r'}) t[c] = kSpace | kNameEnd;
    for (unsigned char c : {'>', '/', '<'}) t[c] = kNameEnd;
    return t;
}();
// The cast matters: bytes of 0x80 and above would index the table with a negative number where
// char is signed.
bool isSpace(char c) { return kClass[static_cast<unsigned char>(c)] & kSpace; }
bool endsName(char c) { return kClass[static_cast<unsigned char>(c)] & kNameEnd; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns a view into the same text, so the result lives no longer than the argument's buffer.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A short, one-line quote of document text for messages.
std::string excerpt(std::string_view t) {
    std::string out;
    // Stops after 24 bytes, but goes on through UTF-8 continuation bytes (10xxxxxx) so that a
    // character is not cut in half.
    for (std::size_t i = 0; i < t.size() && (out.size() < 24 || (t[i] & 0xC0) == 0x80); ++i)
        out += static_cast<unsigned char>(t[i]) < 0x20 ? ' ' : t[i];
    // One byte goes out for each byte read, so a shorter output means that the text was cut and
    // gets the dots.
    return "\"" + out + (out.size() < t.size() ? "...\"" : "\"");
}

bool validUtf8(std::string_view s) { return !firstInvalidUTF8(s); }

// ---- calendar (proleptic Gregorian, days since 1970-01-01) ----

constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so that the leap day falls at the end of a year: January and
    // February belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down. An
    // era is 400 years, or 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. January is month 10 here: for 1 January (153 * 10 + 2)
    // / 5 + 1 - 1 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 719468 is the day count from 1 March of year 0 to 1970-01-01. That date gives era 4, yoe
    // 369, doy 306: 584388 + 134685 + 92 - 3 + 306 - 719468 = 0.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// Month and day count from 1; the year is the civil one, starting in January.
struct Civil {
    std::int64_t y;
    int m, d;
};

// The inverse of daysFromCivil. parseDate uses it to detect impossible days and the writer to
// print dates.
constexpr Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365, so that the result stays
    // within 0..399 even on the last day of an era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March, 0..11. For day 0 (1970-01-01) doy is 306, so mp is 1532 / 153 =
    // 10, which is January.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Adds back the year that January and February lost to the March-based count.
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Comes to 11323 days, or 978307200 seconds. Subtracting it turns seconds since 1970 into seconds
// since 2001; the writer adds it back.
constexpr std::int64_t k2001 = daysFromCivil(2001, 1, 1) * 86400;  // in seconds since 1970

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 2001; nullopt for anything else or an impossible date.
std::optional<std::int64_t> parseDate(std::string_view s) {
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    // The exact length is checked first, which lets the shape loop and num() index the text
    // without further bounds checks.
    if (s.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (kShape[i] == 'd' ? !isDigit(s[i]) : s[i] != kShape[i]) return std::nullopt;
    // Relies on the shape check above: the characters at these places are known to be digits.
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    // The upper limit of the day is left to the round trip below. A 60th second is refused, so
    // leap seconds do not parse.
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    const std::int64_t days = daysFromCivil(y, mo, d);
    const Civil back = civilFromDays(days);
    // An impossible day rolls into another month and comes back changed: 2023-02-30 returns as 2
    // March, so the month differs.
    if (back.m != mo || back.d != d) return std::nullopt;  // 31 April, 29 February of a common year
    // Dates before 2001 come out negative; 2001-01-01T00:00:00Z gives 0. The narrower 32-bit range
    // is checked by the caller.
    return days * 86400 + h * 3600 + mi * 60 + sec - k2001;
}

// Decimal without leading zeros (other readers take "010" as octal) or 0x hexadecimal, within the
// signed 64-bit range.
std::optional<std::int64_t> parseInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // Needs at least one digit after the prefix. A bare "0x" falls to the next branch and is
    // refused as a leading zero, while "0" alone passes both.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    // Eighteen digits reach at most 999999999999999999, below 2^63. Longer decimals and
    // hexadecimal go to from_chars, which reports overflow.
    if (base == 10 && !s.empty() && s.size() <= 18) {
        // The usual short decimal, which cannot overflow, digit by digit.
        for (const char c : s) {
            if (!isDigit(c)) return std::nullopt;
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    } else {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        // from_chars stops quietly at the first character it cannot use, so the end must be
        // compared to refuse "12abc" in the long and hexadecimal forms.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    }
    // The negative side reaches one further: 9223372036854775808 is accepted with a minus sign and
    // refused without.
    if (magnitude > (negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1)) return std::nullopt;
    // Negated while still unsigned, where wrapping is defined; negating a signed 2^63 would
    // overflow.
    return static_cast<std::int64_t>(negative ? std::uint64_t{0} - magnitude : magnitude);
}

// Only ASCII letters are folded, and only in the first argument: the second must already be lower
// case.
bool equalsIgnoringCase(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((s[i] >= 'A' && s[i] <= 'Z' ? s[i] - 'A' + 'a' : s[i]) != lower[i]) return false;
    return true;
}

// Decimal digits with an optional point and exponent, or "inf", "infinity", "nan" in any case.
std::optional<double> parseReal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (equalsIgnoringCase(s, "inf") || equalsIgnoringCase(s, "infinity"))
        return sign * std::numeric_limits<double>::infinity();
    // The sign of a NaN is set with copysign, since a multiplication does not promise to carry it.
    if (equalsIgnoringCase(s, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    std::size_t i = 0, digits = 0;
    // The decimal exponent of the first significant digit, for values beyond the double range.
    std::int64_t magnitude = 0;
    // Set at the first nonzero digit. Leading zeros before the point thus add nothing, and zeros
    // after the point lower the magnitude until it is set.
    bool significant = false;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) {
        significant = significant || s[i] != '0';
        if (significant) ++magnitude;
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) {
            significant = significant || s[i] != '0';
            // For "0.001" two zeros pass before the 1, so magnitude is -2: the value lies between
            // 10^-3 and 10^-2.
            if (!significant) --magnitude;
        }
    }
    // Either side of the point may be empty, so "5." and ".5" are accepted, but not both: "." has
    // no digit.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        bool down = false;
        if (++i < s.size() && (s[i] == '-' || s[i] == '+')) down = s[i++] == '-';
        // An exponent mark must have a digit after it: "1e" and "1e+" are refused.
        if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
        std::int64_t e = 0;
        // Held at a million, so that a very long exponent cannot overflow the counter; its sign
        // and rough size are all that is needed.
        for (; i < s.size() && isDigit(s[i]); ++i) e = std::min<std::int64_t>(e * 10 + (s[i] - '0'), 1'000'000);
        magnitude += down ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars does not tell overflow from underflow, so magnitude decides: "1e400" has 1 + 400
    // = 401 and becomes infinity, "1e-400" has 1 - 400 = -399 and becomes zero.
    if (ec == std::errc::result_out_of_range) {
        d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;  // as strtod rounds them
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    // Multiplying by the sign, rather than negating when below zero, keeps "-0" as negative zero.
    return sign * d;
}

// Groups of four, the last one padded with at most two '='; white space anywhere.
std::optional<Bytes> decodeBase64(std::string_view s) {
    Bytes out;
    // An upper estimate: white space and padding make the real size smaller.
    out.reserve(s.size() / 4 * 3);
    // Gathers four 6-bit values into 24 bits. "TQ==" gives 19 and 16, then two zeros: 0x4D0000,
    // written as 4D 00 00 and cut to the single byte 4D at the end.
    std::uint32_t group = 0;
    std::size_t n = 0, pad = 0;
    for (char c : s) {
        if (isSpace(c)) continue;
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (isDigit(c))
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            v = -1;
        else
            return std::nullopt;
        // Padding counts as a zero value so that the last group still fills up. Once a '=' was
        // seen, any further letter is refused.
        if (v < 0) {
            ++pad;
            v = 0;
        } else if (pad > 0) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++n % 4 == 0) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    // Must come before the resize: a complete last group has put out three bytes, so taking off at
    // most two cannot go below zero.
    if (n % 4 != 0 || pad > 2) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

// ---- reading ----

enum class Tag : std::uint8_t { Plist, Array, Dict, Key, String, Integer, Real, Date, Data, True, False };
constexpr std::string_view kTagNames[] = {"plist", "array", "dict", "key",  "string", "integer",
                                          "real",  "date",  "data", "true", "false"};

std::string_view nameOf(Tag t) { return kTagNames[static_cast<int>(t)]; }
bool isScalar(Tag t) { return t >= Tag::Key; }

// Tag names are a few letters: a plain loop beats a call to memcmp on every element.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Picks the one candidate that the first letters allow, then compares the whole name, so "dog" is
// tried as "data" and gives nullopt. Names are case-sensitive.
std::optional<Tag> tagOf(std::string_view name) {
    Tag t;
    switch (name.empty() ? 0 : name[0]) {
    case 'p': t = Tag::Plist; break;
    case 'a': t = Tag::Array; break;
    case 'k': t = Tag::Key; break;
    case 's': t = Tag::String; break;
    case 'i': t = Tag::Integer; break;
    case 'r': t = Tag::Real; break;
    case 't': t = Tag::True; break;
    case 'f': t = Tag::False; break;
    case 'd':
        t = name.size() == 4 && name[1] == 'i'                     ? Tag::Dict
            : name.size() == 4 && name[2] == 't' && name[3] == 'e' ? Tag::Date
                                                                   : Tag::Data;
        break;
    default: return std::nullopt;
    }
    if (!sameName(nameOf(t), name)) return std::nullopt;
    return t;
}

// Tag names as little-endian words with their masks: a name in the document is compared in one step.
struct NameWord {
    std::uint64_t word, mask;
};
constexpr auto kNameWords = [] {
    std::array<NameWord, std::size(kTagNames)> t{};
    for (std::size_t k = 0; k < t.size(); ++k) {
        for (std::size_t b = 0; b < kTagNames[k].size(); ++b) {
            t[k].word |= std::uint64_t{static_cast<unsigned char>(kTagNames[k][b])} << (8 * b);
            t[k].mask |= std::uint64_t{0xFF} << (8 * b);
        }
    }
    return t;
}();

// The element that a tag's first letter may begin ('d': <dict>, <date> or <data>).
constexpr std::uint8_t kNoTag = 0xFF;
// The first tag with a given letter wins, so 'd' maps to Dict. knownTag() depends on that when it
// goes on to tell date and data apart.
constexpr auto kFirstLetter = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(kNoTag);
    for (std::size_t k = 0; k < std::size(kTagNames); ++k)
        if (t[static_cast<unsigned char>(kTagNames[k][0])] == kNoTag)
            t[static_cast<unsigned char>(kTagNames[k][0])] = static_cast<std::uint8_t>(k);
    return t;
}();

// One pass over the document that checks it and builds the tree. Settings files come from outside:
// anything malformed is refused whole (a key without a value, "12abc", garbage dates, bad base64,
// bad references, text after the root, an unclosed <plist>), never read as something else. Where
// XML readers differ on odd markup (quoted "?>" or '>', "<!-->", declarations other than the
// DOCTYPE), the document is refused rather than read one way.
class Reader {
public:
    // Keeps only a view: the document must outlive the reader. A reader is good for one run(),
    // which moves the root out.
    Reader(std::string_view doc, int keptDepth) : s_(doc), keptDepth_(keptDepth) {
        // Room for what a settings file or an Info.plist holds open at once, so that its read
        // does not grow these step by step.
        stack_.reserve(16);
        runs_.reserve(4);
        items_.reserve(32);
        entries_.reserve(32);
        keys_.reserve(8);
    }

    // The loop alternates between text and markup until the text ends or an error is set. Helpers
    // report through setError() instead of a return value, so err_ being empty is the condition
    // for going on.
    std::optional<Value> run(std::string* error) {
        if (!validUtf8(s_)) return fail<std::optional<Value>>(error, "property list is not valid UTF-8");
        // Start of the text not yet handed to text(). It stays behind while i_ moves on to the
        // next '<'.
        std::size_t mark = 0;
        while (err_.empty()) {
            // Between elements there is only indentation: one pass over it finds the next tag.
            if (!inScalar()) {
                std::size_t k = i_;
                while (k < s_.size() && isSpace(s_[k])) ++k;
                if (k < s_.size() && s_[k] == '<') {
                    i_ = k;
                    markup();
                    mark = i_;
                    continue;
                }
            }
            // Reached inside a scalar, for stray text between elements, and at the end of the
            // document. text() sorts these out: it keeps the first, refuses the second and ignores
            // plain white space.
            const void* lt = i_ < s_.size() ? std::memchr(s_.data() + i_, '<', s_.size() - i_) : nullptr;
            i_ = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data()) : s_.size();
            text(mark, i_);
            if (!err_.empty() || i_ >= s_.size()) break;
            markup();
            mark = i_;
        }
        // A bare root is allowed without <plist>, so what must hold at the end is that no element
        // is open and that a root was completed.
        if (err_.empty() && !stack_.empty())
            setError("truncated: <" + std::string(nameOf(stack_.back().tag)) + "> not closed");
        if (err_.empty() && !rootSeen_) setError("no property list value found");
        if (!err_.empty()) return fail<std::optional<Value>>(error, err_);
        return std::move(root_);
    }

private:
    struct Frame {
        Tag tag;
        // Everything from here to the end of the list belongs to this container when it closes,
        // because inner containers have taken their own parts out by then.
        std::size_t first = 0;  // the container's first item in items_ or entries_
        // Counted for plist and array only; dictionaries go by keyPending. It lets <plist> refuse
        // a second value or none.
        std::size_t values = 0;
        // Set when a <key> opens and cleared when the next value opens, which enforces strict key,
        // value, key, value order.
        bool keyPending = false;
        // Containers above it, and whether its value is built (else it is only checked).
        int depth = 0;
        // Inherited: nothing inside an unkept container is kept. Its content is still parsed, so
        // errors there refuse the document too.
        bool kept = true;
    };
    // A stretch of a scalar's text, seen as a view into the document. Comments and CDATA sections
    // split the text into several; references are resolved only in those not from CDATA.
    struct Run {
        std::string_view text;
        bool cdata;
    };

    // The first error stays, since later ones are mostly its results. The line is counted from i_,
    // so callers move i_ to the end of the text first when they report a truncation.
    void setError(std::string msg) {
        if (!err_.empty()) return;
        std::size_t line = 1;
        for (std::size_t k = 0; k < std::min(i_, s_.size()); ++k) line += s_[k] == '\n';
        err_ = "malformed property list, line " + std::to_string(line) + ": " + msg;
    }

    bool at(std::size_t pos, std::string_view word) const {
        return pos <= s_.size() && s_.substr(pos, word.size()) == word;
    }

    bool inScalar() const { return !stack_.empty() && isScalar(stack_.back().tag); }

    // Whether the tag's name stands at `pos`, followed by a character that ends a name.
    bool nameAt(std::size_t pos, Tag t) const {
        const std::size_t n = nameOf(t).size();
        if (pos + n >= s_.size()) return false;
        // Eight bytes are loaded only if the document has that many left; near its end the letters
        // are compared one by one.
        if (pos + 8 <= s_.size()) {
            std::uint64_t w;
            std::memcpy(&w, s_.data() + pos, 8);
            const NameWord& nw = kNameWords[static_cast<int>(t)];
            if ((w & nw.mask) != nw.word) return false;
        } else if (!sameName(s_.substr(pos, n), nameOf(t))) {
            return false;
        }
        return endsName(s_[pos + n]);
    }

    // The element named at i_, known by its first letters; nullopt leaves the name to tagName().
    std::optional<Tag> knownTag() const {
        if (i_ + 3 >= s_.size()) return std::nullopt;
        // By table rather than a switch: the letters come in no order a branch could learn.
        const std::uint8_t first = kFirstLetter[static_cast<unsigned char>(s_[i_])];
        if (first == kNoTag) return std::nullopt;
        Tag t = static_cast<Tag>(first);
        // The table gives Dict for any 'd'. Without an 'i' next, the fourth letter decides: 'e'
        // for date, otherwise data. nameAt() then checks the guess in full.
        if (t == Tag::Dict && s_[i_ + 1] != 'i') t = s_[i_ + 3] == 'e' ? Tag::Date : Tag::Data;
        if (!nameAt(i_, t)) return std::nullopt;
        return t;
    }

    bool skipPast(std::string_view end, const char* what) {
        const std::size_t found = s_.find(end, i_);
        if (found == std::string_view::npos) {
            i_ = s_.size();
            setError(std::string("truncated ") + what);
            return false;
        }
        i_ = found + end.size();
        return true;
    }

    // The first `word` at or after `from` outside double quotes; npos when there is none or a quote
    // stays open.
    std::size_t findOutsideQuotes(std::size_t from, std::string_view word) const {
        // The k after a closing quote continues past it, so a word that starts inside a quoted
        // part is not seen.
        for (std::size_t k = from; k + word.size() <= s_.size(); ++k) {
            if (s_[k] == '"') {
                k = s_.find('"', k + 1);
                if (k == std::string_view::npos) return k;
            } else if (s_.compare(k, word.size(), word) == 0) {
                return k;
            }
        }
        return std::string_view::npos;
    }

    void text(std::size_t from, std::size_t to) {
        if (from >= to) return;
        const std::string_view t = s_.substr(from, to - from);
        if (inScalar()) {
            // Filled where it lies: a record built beside and copied in stalls the copy.
            Run& r = runs_.emplace_back();
            r.text = t;
            r.cdata = false;
        } else if (!trim(t).empty()) {
            setError("unexpected text " + excerpt(trim(t)));
        }
    }

    void markup() {
        const char next = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        // A start tag is by far the plainest case and goes first. A '<' at the very end of the
        // text also lands there and is reported as truncated.
        if (next != '?' && next != '!' && next != '/') return openTag();
        if (next == '?') {
            if (inScalar())
                return setError("processing instruction inside <" + std::string(nameOf(stack_.back().tag)) + ">");
            const std::size_t from = i_;
            if (!skipPast("?>", "processing instruction")) return;
            const std::size_t quoted = findOutsideQuotes(from + 1, "?>");
            // The plain search and the one that minds quotes must end at the same place. In <?x
            // "?>" ?> the first stops inside the quotes and the second at the end, so the document
            // is refused.
            if (quoted == std::string_view::npos || quoted + 2 != i_)
                setError("processing instruction with a quoted \"?>\"");
        } else if (at(i_, "<!--")) {
            // Catches "<!-->" and "<!--->", where the closing dashes would overlap the opening
            // ones.
            if (at(i_ + 2, "-->") || at(i_ + 3, "-->")) return setError("bad comment");
            i_ += 4;
            skipPast("-->", "comment");
        } else if (next == '!' && at(i_, "<![CDATA[")) {
            if (!inScalar()) return setError("CDATA section outside a value");
            const std::size_t from = i_ + 9;
            i_ = from;
            // The view leaves out the closing "]]>", three characters before i_. The run is marked
            // as CDATA, so an '&' in it stays an ordinary character.
            if (skipPast("]]>", "CDATA section")) runs_.push_back({s_.substr(from, i_ - 3 - from), true});
        } else if (next == '!') {
            if (inScalar()) return setError("declaration inside <" + std::string(nameOf(stack_.back().tag)) + ">");
            doctype();
        } else {
            i_ += 2;
            // The usual case, the end tag that the innermost element expects with no space before
            // '>'. All else takes the slower way below, which allows white space and makes the
            // messages.
            if (!stack_.empty() && nameAt(i_, stack_.back().tag) && s_[i_ + nameOf(stack_.back().tag).size()] == '>') {
                const std::string_view name = s_.substr(i_, nameOf(stack_.back().tag).size());
                i_ += name.size() + 1;
                return closeTop(name);
            }
            const std::string_view name = tagName();
            while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
            if (i_ >= s_.size()) return setError("truncated end tag " + excerpt(name));
            if (s_[i_++] != '>') return setError("bad end tag " + excerpt(name));
            close(name);
        }
    }

    void openTag() {
        ++i_;
        std::optional<Tag> tag = knownTag();
        std::string_view name;
        if (tag) {
            name = s_.substr(i_, nameOf(*tag).size());
            i_ += name.size();
        } else {
            // Reached for unknown names and for names cut off by the end of the document. The
            // latter get the "truncated tag" message before open() could call them unknown.
            name = tagName();
            tag = tagOf(name);
        }
        if (i_ >= s_.size()) return setError("truncated tag " + excerpt(name));
        bool empty = false;
        if (s_[i_] == '/') {
            if (i_ + 1 >= s_.size()) return setError("truncated tag " + excerpt(name));
            if (s_[i_ + 1] != '>') return setError("bad tag " + excerpt(name));
            empty = true;
            i_ += 2;
        } else if (s_[i_] == '>') {
            ++i_;
        } else if (s_[i_] == '<') {
            return setError("bad tag " + excerpt(name));
        } else if (!attributes(name, empty)) {
            return;
        }
        // An unknown tag is refused in here. After that err_ is set, so the code below does not
        // reach *tag without a value.
        open(name, tag, empty);
        if (empty) return close(name);
        // Most scalars hold plain text up to their own end tag: take the two at once.
        if (!err_.empty() || !inScalar()) return;
        const void* lt = i_ < s_.size() ? std::memchr(s_.data() + i_, '<', s_.size() - i_) : nullptr;
        if (!lt) return;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
        // Index of the '>' that would end the matching end tag. In "<key>ab</key>" the '<' is at
        // 7, so this is 7 + 2 + 3 = 12.
        const std::size_t after = end + 2 + name.size();
        // If anything else follows the text, such as a comment, CDATA or a wrong tag, nothing has
        // been consumed yet and run() carries on from i_ in the general way.
        if (after >= s_.size() || s_[end + 1] != '/' || s_[after] != '>' || !nameAt(end + 2, *tag)) return;
        text(i_, end);
        i_ = after + 1;
        closeTop(name);
    }

    // Attributes are not used, only skipped. The tag ends at the first '>' outside quotes; the
    // document is refused when that depends on whether single quotes count, or a '<' comes first.
    bool attributes(std::string_view name, bool& empty) {
        // First scan: the '>' that ends the tag when single and double quotes both count.
        char quote = 0;
        std::size_t end = i_;
        for (; end < s_.size() && (quote || s_[end] != '>'); ++end)
            if (quote ? s_[end] == quote : (s_[end] == '"' || s_[end] == '\'')) quote = quote ? 0 : s_[end];
        if (end >= s_.size()) {
            i_ = s_.size();
            setError("truncated tag " + excerpt(name));
            return false;
        }
        // Second scan: only double quotes count. In <string a='>'> it stops at the quoted '>',
        // short of the end found above, and the tag is refused.
        std::size_t plain = i_;
        while (plain < end && s_[plain] != '>' && s_[plain] != '<') {
            // With no closing quote before the end, plain steps one past it, so the comparison
            // below fails and the tag is refused.
            if (s_[plain] == '"') plain = std::min(s_.find('"', plain + 1), end);
            ++plain;
        }
        if (plain != end) {
            setError("bad attributes in " + excerpt(name));
            return false;
        }
        // The caller comes here at a white space character, so there is at least one character
        // between i_ and the end to look at.
        empty = s_[end - 1] == '/';
        i_ = end + 1;
        return true;
    }

    // Only the DOCTYPE; its end is where the brackets close and, minding double quotes, where
    // the first '>' or, after an internal subset, "]>" is. The two must agree.
    void doctype() {
        if (!at(i_, "<!DOCTYPE")) return setError("unknown declaration " + excerpt(tagName()));
        std::size_t end = std::string_view::npos;
        // First way to find the end: count brackets and ignore quotes. A '>' inside the internal
        // subset does not count while a bracket is open.
        int brackets = 0;
        for (std::size_t k = i_; k < s_.size(); ++k) {
            if (s_[k] == '[') ++brackets;
            if (s_[k] == ']') --brackets;
            if (s_[k] == '>' && brackets <= 0) {
                end = k + 1;
                break;
            }
        }
        if (end == std::string_view::npos) {
            i_ = s_.size();
            return setError("truncated declaration");
        }
        // Second way: skip quoted parts. With PUBLIC "a>b" the first way stops inside the quotes
        // and this one after them, so the declaration is refused.
        std::size_t quoted = std::string_view::npos;
        for (std::size_t k = i_ + 9; k < s_.size(); ++k) {
            if (s_[k] == '"') {
                k = s_.find('"', k + 1);
                if (k == std::string_view::npos) break;
            } else if (s_[k] == '>') {
                quoted = k + 1;
                break;
            } else if (s_[k] == '[') {
                const std::size_t close = findOutsideQuotes(k, "]>");
                if (close != std::string_view::npos) quoted = close + 2;
                break;
            }
        }
        if (quoted != end) return setError("bad declaration");
        i_ = end;
    }

    std::string_view tagName() {
        const std::size_t from = i_;
        while (i_ < s_.size() && !endsName(s_[i_])) ++i_;
        return s_.substr(from, i_ - from);
    }

    // Checks that the element may stand here, updates its parent and pushes its frame. Each
    // refusal returns before the push, so the stack holds valid nestings only.
    void open(std::string_view name, std::optional<Tag> tag, bool empty) {
        if (!tag) return setError("unknown element " + excerpt(name));
        if (stack_.size() >= kMaxDepth) return setError("nested deeper than " + std::to_string(kMaxDepth));
        if (stack_.empty()) {
            if (rootSeen_) return setError("content after the root element");
            if (tag == Tag::Key) return setError("<key> outside a dictionary");
        } else {
            Frame& parent = stack_.back();
            if (isScalar(parent.tag))
                return setError("<" + std::string(name) + "> inside <" + std::string(nameOf(parent.tag)) + ">");
            if (tag == Tag::Plist) return setError("nested <plist>");
            if (parent.tag == Tag::Dict) {
                if (tag == Tag::Key && parent.keyPending) return setError("two keys in a row");
                if (tag != Tag::Key && !parent.keyPending) return setError("dictionary value without a key");
                // Other readers take <key/> for no key at all.
                if (tag == Tag::Key && empty) return setError("empty-element <key/>");
                parent.keyPending = tag == Tag::Key;
            } else if (tag == Tag::Key) {
                return setError("<key> outside a dictionary");
            } else if (++parent.values > 1 && parent.tag == Tag::Plist) {
                return setError("more than one value in <plist>");
            }
        }
        // Non-dictionaries note the size of items_, though only arrays use it later.
        Frame f{*tag, *tag == Tag::Dict ? entries_.size() : items_.size()};
        if (!stack_.empty()) {
            const Frame& parent = stack_.back();
            // Only arrays and dictionaries add to the depth; <plist> does not. The root value is
            // thus at depth 0 with or without a <plist> around it.
            f.depth = parent.depth + (parent.tag == Tag::Array || parent.tag == Tag::Dict);
            // With keptDepth 0 the root container is kept, while a container inside it is read as
            // null. Scalars do not count against the limit: they follow their parent.
            f.kept = parent.kept && !((*tag == Tag::Array || *tag == Tag::Dict) && f.depth > keptDepth_);
        }
        stack_.push_back(f);
        // Text of an earlier element must not leak into this one, as closeTop() does not clear the
        // runs.
        runs_.clear();
    }

    // The element's text as written (references unresolved, CDATA unwrapped, comments left out).
    std::string_view rawText() {
        if (runs_.empty()) return {};
        if (runs_.size() == 1) return runs_[0].text;
        joined_.clear();
        for (const Run& r : runs_) joined_ += r.text;
        return joined_;
    }

    // The text with its entity and character references resolved; CDATA as it stands.
    bool resolvedText(std::string& out) {
        std::size_t size = 0;
        for (const Run& r : runs_) size += r.text.size();
        out.reserve(size);
        for (const Run& r : runs_) {
            std::string_view t = r.text;
            for (std::size_t amp; !r.cdata && (amp = t.find('&')) != std::string_view::npos;) {
                out.append(t.substr(0, amp));
                // The first ';' after the '&' ends the reference. For "a&amp;b" the name is "amp":
                // 'a' goes out, then '&', and the rest "b" is appended after the loop.
                const std::size_t semi = t.find(';', amp + 1);
                if (semi == std::string_view::npos) {
                    setError("'&' without a reference " + excerpt(t.substr(amp)));
                    return false;
                }
                if (!reference(t.substr(amp + 1, semi - amp - 1), out)) {
                    setError("bad reference " + excerpt(t.substr(amp, semi + 1 - amp)));
                    return false;
                }
                t.remove_prefix(semi + 1);
            }
            out.append(t);
        }
        return true;
    }

    static bool reference(std::string_view name, std::string& out) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : kEntities) {
            if (name == entity) {
                out += c;
                return true;
            }
        }
        // A character reference of at most 8 characters ("#x10FFFF"), not NUL, not a surrogate.
        if (name.size() < 2 || name.size() > 8 || name[0] != '#') return false;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t cp = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // Eight characters leave at most seven digits, which fit 32 bits. The end check refuses
        // trailing letters, as in "#12x".
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        appendUTF8(out, cp);
        return true;
    }

    // Names must match the innermost open element. That element may be one just opened, when an
    // empty-element tag such as <array/> closes itself.
    void close(std::string_view name) {
        if (stack_.empty() || !sameName(nameOf(stack_.back().tag), name))
            return setError("unexpected end tag " + excerpt(name));
        closeTop(name);
    }

    // Text without references or NUL characters stands as written.
    static bool plainText(std::string_view t) {
        for (const char c : t)
            if (c == '&' || c == '\0') return false;
        return true;
    }

    // Ends the innermost element, whose end tag `name` is.
    void closeTop(std::string_view name) {
        // Taken as a copy, because the frame is popped before its fields are used for the last
        // time.
        const Frame f = stack_.back();
        if (isScalar(f.tag)) return closeScalar(f, name);
        if (f.tag == Tag::Dict) {
            if (f.keyPending) return setError("key without a value");
            stack_.pop_back();
            // The parent still has to receive something: its waiting key needs a value and an
            // array its item, so the positions stay right.
            if (!f.kept) return place(Value());  // only checked: read as null
            // The entries move out in one step; their values were made in place.
            std::vector<Dictionary::Entry> entries(
                std::make_move_iterator(entries_.begin() + static_cast<std::ptrdiff_t>(f.first)),
                std::make_move_iterator(entries_.end()));
            // Cuts off the moved-from entries, which leaves the enclosing dictionary's own entries
            // at the end of the list again.
            entries_.resize(f.first);
            return place(Dictionary::fromEntries(std::move(entries)));
        }
        if (f.tag == Tag::Array) {
            stack_.pop_back();
            if (!f.kept) return place(Value());
            std::vector<Value> items(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(f.first)),
                                     std::make_move_iterator(items_.end()));
            items_.resize(f.first);
            return place(Array::fromValues(std::move(items)));
        }
        if (f.values == 0) return setError("empty <plist>");
        stack_.pop_back();
        // Its value already went to root_ when that value closed; closing <plist> only marks the
        // document as complete.
        if (stack_.empty()) rootSeen_ = true;
    }

    // Each case parses first and pops after, so that an error leaves the frame in place. The pop
    // must come before place(), which looks at the top of the stack for the parent.
    void closeScalar(const Frame& f, std::string_view name) {
        const std::string_view raw = rawText();
        // Used for everything but keys and strings, where white space is part of the value and the
        // untrimmed text is taken.
        const std::string_view t = trim(raw);
        switch (f.tag) {
        case Tag::True:
        case Tag::False:
            if (!t.empty()) return setError("text inside <" + std::string(name) + ">");
            stack_.pop_back();
            if (f.kept) place(f.tag == Tag::True);
            return;
        case Tag::Integer: {
            const auto n = parseInteger(t);
            if (!n) return setError("bad integer " + excerpt(t));
            stack_.pop_back();
            if (f.kept) place(*n);
            return;
        }
        case Tag::Real: {
            const auto d = parseReal(t);
            if (!d) return setError("bad real " + excerpt(t));
            stack_.pop_back();
            if (f.kept) place(*d);
            return;
        }
        case Tag::Data: {
            auto bytes = decodeBase64(t);
            if (!bytes) return setError("bad base64 data");
            stack_.pop_back();
            if (f.kept) place(std::move(*bytes));
            return;
        }
        case Tag::Date: {
            const auto secs = parseDate(t);
            if (!secs) return setError("bad date " + excerpt(t));
            if (*secs < kMinDate || *secs > kMaxDate)
                return setError("date " + std::string(t) + " outside 1932-12-13..2069-01-19");
            stack_.pop_back();
            if (f.kept) place(Date{static_cast<double>(*secs)});
            return;
        }
        default: {  // key, string
            // Exactly one run, so an empty string takes the other way and ends up with an empty
            // `resolved`. In the plain case `raw` views the document itself and stays valid after
            // the pop.
            const bool plain = runs_.size() == 1 && !runs_[0].cdata && plainText(raw);
            std::string resolved;
            if (!plain) {
                if (holdsNulCharacter(raw)) return setError("<" + std::string(name) + "> holds a NUL character");
                if (!resolvedText(resolved)) return;
            }
            stack_.pop_back();
            // A dictionary that is not kept thus puts no key on keys_, which matches place(),
            // where nothing is taken off for it.
            if (!f.kept) return;
            if (f.tag == Tag::Key) {
                // The entry is made when its value is done: the key waits here meanwhile.
                if (plain) {
                    keys_.emplace_back(raw);
                } else {
                    keys_.push_back(std::move(resolved));
                }
            } else if (plain) {
                place(raw);
            } else {
                place(std::move(resolved));
            }
        }
        }
    }

    // Makes the value of the element just closed where it belongs: the root, the entry of the
    // dictionary's waiting key, or the array's next item.
    template <class A>
    void place(A&& a) {
        if (stack_.empty()) rootSeen_ = true;
        // A child of an unkept container stops here. The unkept container itself passes when its
        // parent is kept, and is stored as null.
        if (!stack_.empty() && !stack_.back().kept) return;  // inside a container that is only checked
        if (stack_.empty() || stack_.back().tag == Tag::Plist) {
            root_.emplace(std::forward<A>(a));
        } else if (stack_.back().tag == Tag::Dict) {
            // The last waiting key belongs to the innermost kept dictionary: keys of outer ones
            // lie below it until their own values are done.
            entries_.emplace_back(std::move(keys_.back()), std::forward<A>(a));
            keys_.pop_back();
        } else {
            items_.emplace_back(std::forward<A>(a));
        }
    }

    std::string_view s_;
    const int keptDepth_;
    std::size_t i_ = 0;
    std::vector<Frame> stack_;
    std::vector<Run> runs_;  // the text of the open scalar element
    std::string joined_;
    std::vector<Value> items_;                // the items of the open arrays, innermost last
    std::vector<Dictionary::Entry> entries_;  // likewise for dictionaries, their finished entries
    std::vector<std::string> keys_;           // the open dictionaries' keys that wait for their value
    std::optional<Value> root_;
    bool rootSeen_ = false;
    std::string err_;
};

// ---- writing ----

class Writer {
public:
    // Appends one element with its line end and returns false once refuse() has set err_. By then
    // out_ holds part of a document, so the caller must not use it.
    bool value(const Value& v, int depth) {
        // The reader counts <plist> and the innermost element too.
        if (depth + 2 > kMaxDepth)
            return refuse("nested deeper than " + std::to_string(kMaxDepth) + " (a container holding itself?)");
        const auto indent = static_cast<std::size_t>(depth);
        out_.append(indent, '\t');
        switch (v.kind()) {
        case Kind::Boolean: out_ += v.boolValue() ? "<true/>\n" : "<false/>\n"; return true;
        case Kind::Integer: {
            // The longest 64-bit integer, -9223372036854775808, takes 20 characters. to_chars adds
            // no terminator, hence the append up to res.ptr.
            char buf[24];
            const auto res = std::to_chars(buf, buf + sizeof buf, v.intValue());
            out_ += "<integer>";
            out_.append(buf, res.ptr);
            out_ += "</integer>\n";
            return true;
        }
        case Kind::Real: return real(v.realValue());
        case Kind::String: return element("string", *v.string());
        case Kind::Data:
            out_ += "<data>";
            base64(*v.data());
            out_ += "</data>\n";
            return true;
        case Kind::Date: return date(v.date()->secondsSince2001);
        case Kind::Array: {
            const Array a = v.array();
            if (a.empty()) {
                out_ += "<array/>\n";
                return true;
            }
            out_ += "<array>\n";
            std::size_t index = 0;
            for (const Value& item : a) {
                // Pushed before the child is written, so that a refusal deeper down can name the
                // place. It is not popped on failure, since refuse() has already made its text.
                path_.push_back({nullptr, index++});
                if (!value(item, depth + 1)) return false;
                path_.pop_back();
            }
            out_.append(indent, '\t');
            out_ += "</array>\n";
            return true;
        }
        case Kind::Dictionary: {
            const Dictionary d = v.dictionary();
            if (d.empty()) {
                out_ += "<dict/>\n";
                return true;
            }
            out_ += "<dict>\n";
            for (const auto& [key, item] : d) {
                // Stored as a pointer into `d`, which lives until the loop ends. Pushed before the
                // key is written, so that a bad key is named as well.
                path_.push_back({&key, 0});
                out_.append(indent + 1, '\t');
                if (!element("key", key) || !value(item, depth + 1)) return false;
                path_.pop_back();
            }
            out_.append(indent, '\t');
            out_ += "</dict>\n";
            return true;
        }
        case Kind::Null: return refuse("a null value cannot be stored in a property list");
        case Kind::Object: return refuse("an object value cannot be stored in a property list");
        case Kind::Pointer: return refuse("a pointer value cannot be stored in a property list");
        }
        return refuse("unknown value kind");
    }

    std::string out_;
    std::string err_;

private:
    // Builds the message with the first eight steps, such as "a"/[2]/"b", and returns false so
    // that callers can return it directly.
    bool refuse(const std::string& why) {
        std::string where;
        for (std::size_t k = 0; k < path_.size() && k < 8; ++k) {
            if (k) where += '/';
            if (path_[k].key) {
                where += excerpt(*path_[k].key);
            } else {
                where += '[';
                where += std::to_string(path_[k].index);
                where += ']';
            }
        }
        if (path_.size() > 8) where += "/...";
        err_ = where.empty() ? why : why + " (at " + where + ")";
        return false;
    }

    // Copies stretches of ordinary characters whole and breaks only for those that need an escape.
    // For "a&b" it appends "a", then "&amp;", then "b".
    bool element(std::string_view tag, const std::string& s) {
        if (!validUtf8(s)) return refuse(std::string(tag) + " is not valid UTF-8");
        out_ += '<';
        out_ += tag;
        out_ += '>';
        std::size_t plain = 0;  // the start of the characters not yet copied
        for (std::size_t k = 0; k < s.size(); ++k) {
            const char c = s[k];
            if (c != '&' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20) continue;
            // Tab and LF stay as they are: skipping here, before the append, leaves them inside
            // the running stretch.
            if (c == '\t' || c == '\n') continue;
            out_.append(s, plain, k - plain);
            plain = k + 1;
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            case '\r': out_ += "&#13;"; break;  // a raw CR would be read back as LF by XML parsers
            default: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(c));
                return refuse(std::string(tag) + " holds control character " + hex + ", which XML cannot carry");
            }
            }
        }
        out_.append(s, plain, s.size() - plain);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return true;
    }

    bool real(double d) {
        out_ += "<real>";
        if (std::isnan(d)) {
            out_ += "nan";
        } else if (std::isinf(d)) {
            // Spelled so that parseReal() takes it back: that strips the sign, then matches
            // "infinity".
            out_ += d > 0 ? "+infinity" : "-infinity";
        } else {
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, d);  // shortest text that reads back exactly
            out_.append(buf, res.ptr);
        }
        out_ += "</real>\n";
        return true;
    }

    bool date(double secondsSince2001) {
        // The XML form has whole seconds; the fraction is dropped toward the past.
        const double whole = std::floor(secondsSince2001);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // before the cast to an integer.
        if (!(whole >= kMinDate && whole <= kMaxDate)) return refuse("date outside 1932-12-13..2069-01-19");
        const auto t = static_cast<std::int64_t>(whole) + k2001;
        // Rounds down for times before 1970, which keeps secs within 0..86399: for t = -1 days is
        // -1 and secs is 86399, or 23:59:59.
        const std::int64_t days = (t >= 0 ? t : t - 86399) / 86400, secs = t - days * 86400;
        const Civil c = civilFromDays(days);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(c.y), c.m, c.d,
                      static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
        out_ += std::string("<date>") + buf + "</date>\n";
        return true;
    }

    void base64(const Bytes& b) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string& out = out_;
        // Takes three bytes at a time; empty data gives empty text. The output has no line breaks.
        for (std::size_t i = 0; i < b.size(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, b.size() - i);
            const std::uint32_t v = (std::uint32_t{b[i]} << 16) | (n > 1 ? std::uint32_t{b[i + 1]} << 8 : 0) |
                                    (n > 2 ? std::uint32_t{b[i + 2]} : 0);
            // n bytes fill n + 1 letters and the rest is padding. The single byte 4D gives v =
            // 0x4D0000, so 19 and 16, or "TQ==".
            for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }

    // Where the writer is, for messages: a key, or an index when `key` is null.
    struct Step {
        const std::string* key;
        std::size_t index;
    };
    std::vector<Step> path_;
};

}  // namespace

// A keptDepth limits which containers are built, not which are checked: deeper ones are null in
// the result, yet an error in them still fails the read.
std::optional<Value> readPlist(std::string_view xml, std::string* error, int keptDepth) {
    if (xml.size() > kMaxDocument)
        return fail<std::optional<Value>>(error, "property list too large (" + std::to_string(xml.size()) + " bytes)");
    return Reader(xml, keptDepth).run(error);
}

std::optional<Value> readPlistFile(const std::string& path, std::string* error, int keptDepth) {
    const FileText file = readRegularFile(path);
    if (file.failure != FileText::Failure::None) return fail<std::optional<Value>>(error, describeFailure(file, path));
    // Collected apart from the caller's string, so that the path can be put in front.
    std::string reason;
    auto v = readPlist(file.text, &reason, keptDepth);
    if (!v) return fail<std::optional<Value>>(error, path + ": " + reason);
    return v;
}

// Gives the whole document or nothing: text written before a refusal goes away with the writer.
// The value's depth starts at 0, and the writer's depth check adds the <plist> around it.
std::optional<std::string> writePlist(const Value& root, std::string* error) {
    Writer w;
    w.out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!w.value(root, 0)) return fail<std::optional<std::string>>(error, "cannot write property list: " + w.err_);
    w.out_ += "</plist>\n";
    return std::move(w.out_);
}

// An existing file is replaced only after the new text is complete on disk. Until the rename the
// old content stays at `path`, and a value that cannot be written fails before any file is
// touched.
bool writePlistFile(const std::string& path, const Value& root, std::string* error) {
    const auto xml = writePlist(root, error);
    if (!xml) return false;
    // In the same directory as the target, since rename() does not work across file systems.
    // mkstemp() replaces the six X in place.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(error, "cannot create a temporary file beside " + path + ": " + errnoText(), false);
    // mkstemp() makes the file readable by its owner only. The mode becomes 0644 whatever the
    // replaced file had.
    bool ok = ::fchmod(fd, 0644) == 0;
    // write() may take only part of the data, so the loop goes on from `done`. An interrupted call
    // is repeated without counting as a failure.
    for (std::size_t done = 0; ok && done < xml->size();) {
        const ssize_t n = ::write(fd, xml->data() + done, xml->size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // Has to come before the rename: otherwise a crash could leave the new name pointing at data
    // that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // Saved before close(), which may change errno. The descriptor is closed whether or not
    // writing succeeded.
    std::string why = ok ? "" : errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errnoText();
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = errnoText();
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + why, false);
    }
    // Make the rename itself durable.
    const std::size_t slash = path.rfind('/');
    // "a.plist" gives ".", "/a.plist" gives "/", and "/x/y/a.plist" gives "/x/y".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // The new file is in place by now, so a directory that cannot be opened or synced does not
    // turn the result into a failure.
    return true;
}

}  // namespace cf
