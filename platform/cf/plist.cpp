#include "platform/cf/plist.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace cf {

bool holdsNulCharacter(std::string_view t) {
    if (t.find('\0') != std::string_view::npos) return true;
    for (std::size_t at = t.find("&#"); at != std::string_view::npos; at = t.find("&#", at + 2)) {
        std::size_t k = at + 2;
        const bool hex = k < t.size() && (t[k] == 'x' || t[k] == 'X');
        if (hex) ++k;
        const std::size_t digits = k;
        while (k < t.size() && t[k] == '0') ++k;
        if (k > digits && k < t.size() && t[k] == ';') return true;
    }
    return false;
}

namespace {

// Deeper documents are refused: the tree conversion recurses, and a container that holds itself
// would otherwise never end.
constexpr int kMaxDepth = 512;
// libplist takes the document length as 32 bits.
constexpr std::size_t kMaxDocument = std::numeric_limits<std::uint32_t>::max();
// libplist keeps dates as 32-bit seconds since 2001, i.e. 1932-12-13T20:45:52Z .. 2069-01-19T03:14:07Z.
constexpr double kMinDate = std::numeric_limits<std::int32_t>::min();
constexpr double kMaxDate = std::numeric_limits<std::int32_t>::max();

template <class T>
T fail(std::string* error, std::string msg, T result = {}) {
    if (error) *error = std::move(msg);
    return result;
}

std::string errnoText() { return std::strerror(errno); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A short, one-line quote of document text for messages.
std::string excerpt(std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size() && (out.size() < 24 || (t[i] & 0xC0) == 0x80); ++i)
        out += static_cast<unsigned char>(t[i]) < 0x20 ? ' ' : t[i];
    return "\"" + out + (out.size() < t.size() ? "...\"" : "\"");
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n == 4 || n >= s.size() - i) return false;
        std::uint32_t cp = c & (0x7Fu >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;  // overlong, surrogate
        i += n + 1;
    }
    return true;
}

// ---- calendar (proleptic Gregorian, days since 1970-01-01) ----

constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

struct Civil { std::int64_t y; int m, d; };

constexpr Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr std::int64_t k2001 = daysFromCivil(2001, 1, 1) * 86400;  // in seconds since 1970

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 2001; nullopt for anything else or an impossible date.
std::optional<std::int64_t> parseDate(std::string_view s) {
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (kShape[i] == 'd' ? !isDigit(s[i]) : s[i] != kShape[i]) return std::nullopt;
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    const std::int64_t days = daysFromCivil(y, mo, d);
    const Civil back = civilFromDays(days);
    if (back.m != mo || back.d != d) return std::nullopt;  // 31 April, 29 February of a common year
    return days * 86400 + h * 3600 + mi * 60 + sec - k2001;
}

// Decimal without leading zeros (libplist would read "010" as octal) or 0x hexadecimal, within
// the signed 64-bit range.
bool validInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        return false;
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
    return magnitude <= (negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1);
}

bool validReal(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    std::string lower;
    for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
    std::size_t i = 0, digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        if (++i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        if (i >= s.size() || !isDigit(s[i])) return false;
        while (i < s.size() && isDigit(s[i])) ++i;
    }
    return i == s.size();
}

bool validBase64(std::string_view s) {
    std::size_t n = 0, pad = 0;
    for (char c : s) {
        if (isSpace(c)) continue;
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '/';
        if (c == '=') {
            ++pad;
        } else if (!alpha || pad > 0) {
            return false;
        }
        ++n;
    }
    return n % 4 == 0 && pad <= 2;
}

// ---- reading ----


// libplist 2.2 silently accepts much that is malformed (a key without a value, "12abc" as 12,
// garbage dates as 1970, bad base64 as empty data, text after the root, an unclosed <plist>) and
// reads "010" as octal. This pass walks the document once and refuses all of that, so that
// libplist only ever builds trees from sound documents.
class Checker {
public:
    explicit Checker(std::string_view doc) : s_(doc) {}

    bool run(std::string* error) {
        if (!validUtf8(s_)) return fail(error, "property list is not valid UTF-8", false);
        while (err_.empty()) {
            while (i_ < s_.size() && s_[i_] != '<') ++i_;
            text(mark_, i_);
            if (!err_.empty() || i_ >= s_.size()) break;
            markup();
            mark_ = i_;
        }
        if (err_.empty() && !stack_.empty()) setError("truncated: <" + std::string(stack_.back().name) + "> not closed");
        if (err_.empty() && !rootSeen_) setError("no property list value found");
        if (err_.empty()) return true;
        return fail(error, err_, false);
    }

private:
    struct Frame {
        std::string_view name;
        std::size_t values = 0;
        bool keyPending = false;
        std::string text;
    };

    static bool scalar(std::string_view n) {
        return n == "key" || n == "string" || n == "integer" || n == "real" || n == "date" || n == "data" ||
               n == "true" || n == "false";
    }
    static bool known(std::string_view n) {
        return scalar(n) || n == "plist" || n == "array" || n == "dict";
    }

    void setError(std::string msg) {
        if (!err_.empty()) return;
        std::size_t line = 1;
        for (std::size_t k = 0; k < std::min(i_, s_.size()); ++k) line += s_[k] == '\n';
        err_ = "malformed property list, line " + std::to_string(line) + ": " + msg;
    }

    bool skipPast(std::string_view end, const char* what) {
        const std::size_t at = s_.find(end, i_);
        if (at == std::string_view::npos) {
            i_ = s_.size();
            setError(std::string("truncated ") + what);
            return false;
        }
        i_ = at + end.size();
        return true;
    }

    void text(std::size_t from, std::size_t to) {
        if (from >= to) return;
        const std::string_view t = s_.substr(from, to - from);
        if (!stack_.empty() && scalar(stack_.back().name)) {
            stack_.back().text.append(t);
        } else if (!trim(t).empty()) {
            setError("unexpected text " + excerpt(trim(t)));
        }
    }

    void markup() {
        const std::string_view rest = s_.substr(i_);
        if (rest.starts_with("<?")) {
            skipPast("?>", "processing instruction");
        } else if (rest.starts_with("<!--")) {
            skipPast("-->", "comment");
        } else if (rest.starts_with("<![CDATA[")) {
            const std::size_t from = i_ + 9;
            i_ = from;
            if (skipPast("]]>", "CDATA section")) text(from, i_ - 3);
        } else if (rest.starts_with("<!")) {
            doctype();
        } else if (rest.starts_with("</")) {
            i_ += 2;
            const std::string_view name = tagName();
            while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
            if (i_ >= s_.size()) return setError("truncated end tag " + excerpt(name));
            if (s_[i_++] != '>') return setError("bad end tag " + excerpt(name));
            close(name);
        } else {
            ++i_;
            const std::string_view name = tagName();
            // Attributes are not used; skip them, minding quoted '>'.
            char quote = 0;
            while (i_ < s_.size() && (quote || s_[i_] != '>')) {
                if (quote ? s_[i_] == quote : (s_[i_] == '"' || s_[i_] == '\'')) quote = quote ? 0 : s_[i_];
                ++i_;
            }
            if (i_ >= s_.size()) return setError("truncated tag " + excerpt(name));
            const bool empty = s_[i_ - 1] == '/';
            ++i_;
            open(name);
            if (empty) close(name);
        }
    }

    void doctype() {
        int brackets = 0;
        for (; i_ < s_.size(); ++i_) {
            if (s_[i_] == '[') ++brackets;
            if (s_[i_] == ']') --brackets;
            if (s_[i_] == '>' && brackets <= 0) {
                ++i_;
                return;
            }
        }
        setError("truncated declaration");
    }

    std::string_view tagName() {
        const std::size_t from = i_;
        while (i_ < s_.size() && !isSpace(s_[i_]) && s_[i_] != '>' && s_[i_] != '/') ++i_;
        return s_.substr(from, i_ - from);
    }

    void open(std::string_view name) {
        if (!known(name)) return setError("unknown element " + excerpt(name));
        if (stack_.size() >= kMaxDepth) return setError("nested deeper than " + std::to_string(kMaxDepth));
        if (stack_.empty()) {
            if (rootSeen_) return setError("content after the root element");
            if (name == "key") return setError("<key> outside a dictionary");
        } else {
            Frame& parent = stack_.back();
            if (scalar(parent.name))
                return setError("<" + std::string(name) + "> inside <" + std::string(parent.name) + ">");
            if (name == "plist") return setError("nested <plist>");
            if (parent.name == "dict") {
                if (name == "key" && parent.keyPending) return setError("two keys in a row");
                if (name != "key" && !parent.keyPending) return setError("dictionary value without a key");
                parent.keyPending = name == "key";
            } else if (name == "key") {
                return setError("<key> outside a dictionary");
            } else if (++parent.values > 1 && parent.name == "plist") {
                return setError("more than one value in <plist>");
            }
        }
        stack_.push_back({name, 0, false, {}});
    }

    void close(std::string_view name) {
        if (stack_.empty() || stack_.back().name != name) return setError("unexpected end tag " + excerpt(name));
        const Frame& f = stack_.back();
        const std::string_view t = trim(f.text);
        if (f.name == "dict" && f.keyPending) return setError("key without a value");
        if (f.name == "plist" && f.values == 0) return setError("empty <plist>");
        if ((f.name == "true" || f.name == "false") && !t.empty()) return setError("text inside <" + std::string(f.name) + ">");
        if (f.name == "integer" && !validInteger(t)) return setError("bad integer " + excerpt(t));
        if (f.name == "real" && !validReal(t)) return setError("bad real " + excerpt(t));
        if (f.name == "data" && !validBase64(t)) return setError("bad base64 data");
        if ((f.name == "string" || f.name == "key") && holdsNulCharacter(f.text))
            return setError("<" + std::string(f.name) + "> holds a NUL character");
        if (f.name == "date") {
            const auto secs = parseDate(t);
            if (!secs) return setError("bad date " + excerpt(t));
            if (*secs < kMinDate || *secs > kMaxDate)
                return setError("date " + std::string(t) + " outside 1932-12-13..2069-01-19");
        }
        stack_.pop_back();
        if (stack_.empty()) rootSeen_ = true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::size_t mark_ = 0;
    std::vector<Frame> stack_;
    bool rootSeen_ = false;
    std::string err_;
};

struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

Value fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // libplist keeps the 64 bits of a negative integer as an unsigned value; the checker has
            // already refused anything outside the signed range, so the cast gives the number back.
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            return Value(takeString(s));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date{sec + usec / 1e6});
        }
        case PLIST_DATA: {
            char* p = nullptr;
            std::uint64_t n = 0;
            plist_get_data_val(node, &p, &n);
            Value v = Value::data(p, p ? n : 0);
            std::free(p);
            return v;
        }
        case PLIST_ARRAY: {
            Array a;
            const std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t k = 0; k < n; ++k) a.push_back(fromNode(plist_array_get_item(node, k)));
            return Value(a);
        }
        case PLIST_DICT: {
            Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                d.set(takeString(key), fromNode(item));
            }
            std::free(it);
            return Value(d);
        }
        default: return Value();  // keys and UIDs: not produced from a checked XML document
    }
}

// ---- writing ----

class Writer {
public:
    bool value(const Value& v, int depth) {
        // The reader counts <plist> and the innermost element too.
        if (depth + 2 > kMaxDepth) return refuse("nested deeper than " + std::to_string(kMaxDepth) + " (a container holding itself?)");
        const std::string indent(static_cast<std::size_t>(depth), '\t');
        out_ += indent;
        switch (v.kind()) {
            case Kind::Boolean: out_ += v.boolValue() ? "<true/>\n" : "<false/>\n"; return true;
            case Kind::Integer: out_ += "<integer>" + std::to_string(v.intValue()) + "</integer>\n"; return true;
            case Kind::Real: return real(v.realValue());
            case Kind::String: return element("string", *v.string());
            case Kind::Data: out_ += "<data>" + base64(*v.data()) + "</data>\n"; return true;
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
                    path_.push_back("[" + std::to_string(index++) + "]");
                    if (!value(item, depth + 1)) return false;
                    path_.pop_back();
                }
                out_ += indent + "</array>\n";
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
                    path_.push_back(excerpt(key));
                    out_ += indent + "\t";
                    if (!element("key", key) || !value(item, depth + 1)) return false;
                    path_.pop_back();
                }
                out_ += indent + "</dict>\n";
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
    bool refuse(const std::string& why) {
        std::string where;
        for (std::size_t k = 0; k < path_.size() && k < 8; ++k) where += (k ? "/" : "") + path_[k];
        if (path_.size() > 8) where += "/...";
        err_ = where.empty() ? why : why + " (at " + where + ")";
        return false;
    }

    bool element(const char* tag, const std::string& s) {
        if (!validUtf8(s)) return refuse(std::string(tag) + " is not valid UTF-8");
        out_ += std::string("<") + tag + ">";
        for (char c : s) {
            switch (c) {
                case '&': out_ += "&amp;"; break;
                case '<': out_ += "&lt;"; break;
                case '>': out_ += "&gt;"; break;
                case '\r': out_ += "&#13;"; break;  // a raw CR would be read back as LF by XML parsers
                default:
                    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                        char hex[8];
                        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(c));
                        return refuse(std::string(tag) + " holds control character " + hex + ", which XML cannot carry");
                    }
                    out_ += c;
            }
        }
        out_ += std::string("</") + tag + ">\n";
        return true;
    }

    bool real(double d) {
        out_ += "<real>";
        if (std::isnan(d)) {
            out_ += "nan";
        } else if (std::isinf(d)) {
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
        if (!(whole >= kMinDate && whole <= kMaxDate)) return refuse("date outside 1932-12-13..2069-01-19");
        const auto t = static_cast<std::int64_t>(whole) + k2001;
        const std::int64_t days = (t >= 0 ? t : t - 86399) / 86400, secs = t - days * 86400;
        const Civil c = civilFromDays(days);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(c.y), c.m, c.d,
                      static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
        out_ += std::string("<date>") + buf + "</date>\n";
        return true;
    }

    static std::string base64(const Bytes& b) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        out.reserve((b.size() + 2) / 3 * 4);
        for (std::size_t i = 0; i < b.size(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, b.size() - i);
            const std::uint32_t v = (std::uint32_t{b[i]} << 16) | (n > 1 ? std::uint32_t{b[i + 1]} << 8 : 0) |
                                    (n > 2 ? std::uint32_t{b[i + 2]} : 0);
            for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
        }
        return out;
    }

    std::vector<std::string> path_;
};

}  // namespace

std::optional<Value> readPlist(std::string_view xml, std::string* error) {
    if (xml.size() > kMaxDocument)
        return fail<std::optional<Value>>(error, "property list too large (" + std::to_string(xml.size()) + " bytes)");
    if (!Checker(xml).run(error)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    const PlistPtr owner(root);
    if (!root) return fail<std::optional<Value>>(error, "malformed property list (libplist refused it)");
    return fromNode(root);
}

std::optional<Value> readPlistFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail<std::optional<Value>>(error, "cannot open " + path + ": " + errnoText());
    std::string doc, why;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "not a regular file";
    char buf[65536];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = errnoText();
        if (n <= 0) break;
        if (doc.size() + static_cast<std::size_t>(n) > kMaxDocument) {
            why = "larger than 4 GiB";
        } else {
            doc.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!why.empty()) return fail<std::optional<Value>>(error, "cannot read " + path + ": " + why);
    std::string reason;
    auto v = readPlist(doc, &reason);
    if (!v) return fail<std::optional<Value>>(error, path + ": " + reason);
    return v;
}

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

bool writePlistFile(const std::string& path, const Value& root, std::string* error) {
    const auto xml = writePlist(root, error);
    if (!xml) return false;
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(error, "cannot create a temporary file beside " + path + ": " + errnoText(), false);
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < xml->size();) {
        const ssize_t n = ::write(fd, xml->data() + done, xml->size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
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
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace cf
