/*
 * Opens bundle folders, finds the executable and resources inside them, and parses their string
 * tables. Opening reads and checks Info.plist once; later questions are answered from the kept
 * dictionary and by asking the file system again. A localised string goes through the table cache,
 * then the resource search, the decoding to UTF-8 and the parser, and falls back to its key. The
 * cache is the state that changes after opening, and a mutex guards it. Names that become part of
 * a path are first checked to be plain, so that a lookup stays in its folder.
 */
#include "platform/cf/bundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/cf/plist.h"
#include "platform/cf/plugin_runtime.h"
#include "platform/cf/read_file.h"
#include "platform/cf/utf16.h"

namespace cf {

namespace {

constexpr std::string_view kInfoPlist = "Info.plist";
constexpr std::string_view kExecutableFolder = "Linux";
constexpr std::string_view kResourcesFolder = "Resources";
constexpr std::string_view kIdentifierKey = "CFBundleIdentifier";
constexpr std::string_view kExecutableKey = "CFBundleExecutable";
constexpr std::string_view kDevelopmentRegionKey = "CFBundleDevelopmentRegion";

void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// The two halves of a UTF-16 pair: a high unit must be followed directly by a low one, and neither
// stands for a character alone.
bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The table's text as UTF-8: a view of `bytes` when they are UTF-8 already, else decoded into
// `decoded`.
std::optional<std::string_view> decodeText(std::string_view bytes, std::string& decoded, std::string* error) {
    // Plain char may be signed, and then 0xFF would read as -1 and match no mark; hence the cast.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool be = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (!le && !be) {
        // The mark is dropped before the check, so a reported byte position counts from the first
        // byte after it.
        if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) bytes.remove_prefix(3);
        if (auto bad = firstInvalidUTF8(bytes)) {
            fail(error, "invalid UTF-8 at byte " + std::to_string(*bad));
            return std::nullopt;
        }
        return bytes;
    }
    if (bytes.size() % 2 != 0) {
        fail(error, "UTF-16 text of odd length " + std::to_string(bytes.size()) + " bytes");
        return std::nullopt;
    }
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t k) -> char32_t {
        const std::size_t at = 2 * k;
        // The same letter A is 41 00 in little-endian order and 00 41 in big-endian order; both
        // give 0x0041.
        return le ? (char32_t{byte(at + 1)} << 8) | byte(at) : (char32_t{byte(at)} << 8) | byte(at + 1);
    };
    std::string& out = decoded;
    out.reserve(units);
    // Unit 0 is the byte-order mark, which is not part of the text.
    for (std::size_t k = 1; k < units; ++k) {
        char32_t u = unit(k);
        if (isHighSurrogate(u) && k + 1 < units && isLowSurrogate(unit(k + 1))) {
            // Each half carries ten bits above its base. D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra step of k passes the low half, which would otherwise be
            // refused as unpaired.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            ++k;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            fail(error, "unpaired UTF-16 surrogate at unit " + std::to_string(k));
            return std::nullopt;
        }
        appendUTF8(out, u);
    }
    // The view points into the caller's string, which must stay alive and unchanged while the view
    // is used.
    return std::string_view(out);
}

// A one-pass parser over a view, so the text must outlive it. The steps share a cursor, a line
// number and a message. A step that fails sets the message through problem() and answers false;
// hex4 is the exception and leaves the message to its caller.
class StringsParser {
public:
    explicit StringsParser(std::string_view text) : s_(text) {}

    std::optional<StringsTable> parse(std::string* error) {
        StringsTable table;
        for (;;) {
            if (!skipSpace()) return failed(error);
            if (atEnd()) return table;
            std::string key, value;
            // The chain stops at its first false, so message_ holds the reason of the step that
            // failed and no later step overwrites it. Space and comments may stand between any two
            // parts of a pair.
            if (!quoted(key, "key") || !skipSpace() || !expect('=') || !skipSpace() || !quoted(value, "value") ||
                !skipSpace() || !expect(';'))
                return failed(error);
            table.insert_or_assign(std::move(key), std::move(value));
        }
    }

private:
    bool atEnd() const { return i_ >= s_.size(); }
    // Past the end this answers '\0', so looking ahead needs no bounds check. A real NUL in the
    // text looks the same, so only atEnd() tells the end.
    char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
    // Must not be called at the end: it reads the current character, to count a line break before
    // stepping over it.
    void advance() {
        if (s_[i_] == '\n') ++line_;
        ++i_;
    }
    // Moves over the next n characters at once (a table is mostly runs of plain text).
    void advanceBy(std::size_t n) {
        // n must not reach past the end of the text. Breaks are counted over the old range, so
        // this comes before i_ moves.
        line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(i_),
                                             s_.begin() + static_cast<std::ptrdiff_t>(i_ + n), '\n'));
        i_ += n;
    }
    // The characters up to the next `stop` (or the end), from the current one.
    std::size_t runUntil(char stop) const {
        const std::size_t at = s_.find(stop, i_);
        return (at == std::string_view::npos ? s_.size() : at) - i_;
    }

    bool problem(std::string what) {
        // Answers false so that a step can report and fail in one return statement.
        message_ = "line " + std::to_string(line_) + ": " + std::move(what);
        return false;
    }
    std::nullopt_t failed(std::string* error) {
        fail(error, message_);
        return std::nullopt;
    }

    bool skipSpace() {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                // The run stops before the line break, so it holds none to count; the next turn
                // takes the break through advance(), which counts it.
                i_ += runUntil('\n');
            } else if (c == '/' && peek(1) == '*') {
                const int started = line_;
                advance(), advance();
                const std::size_t close = s_.find("*/", i_);
                advanceBy((close == std::string_view::npos ? s_.size() : close) - i_);
                // A closing mark that was found leaves the cursor on its star, so being at the end
                // means there was none. The line goes back to where the comment opened, which is
                // more use than the last line of the file.
                if (atEnd()) {
                    line_ = started;
                    return problem("unterminated comment");
                }
                advance(), advance();
            } else {
                return true;
            }
        }
        return true;
    }

    bool expect(char c) {
        if (atEnd()) return problem(std::string("missing '") + c + "' at end of file");
        if (peek() != c) return problem(std::string("expected '") + c + "'");
        advance();
        return true;
    }

    // Four hex digits after \U; answers false when they are missing.
    bool hex4(char32_t& out) {
        // Each digit shifts the value by four bits: 00e9 goes 0, 0, 0xE, 0xE9. The digits read
        // before a bad one stay consumed, which does no harm because the callers then give up the
        // whole parse.
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (atEnd() || v < 0) return false;
            out = (out << 4) | static_cast<char32_t>(v);
            advance();
        }
        return true;
    }

    // Reads one quoted text from its opening to its closing quote and appends the decoded
    // characters to out; `what` only names the part in messages. Line breaks may stand inside the
    // quotes.
    bool quoted(std::string& out, const char* what) {
        if (atEnd()) return problem(std::string("missing ") + what + " at end of file");
        if (peek() != '"') return problem(std::string("expected a quoted ") + what);
        const int started = line_;
        advance();
        for (;;) {
            // Plain text up to the closing quote or an escape, its lines counted on the way.
            std::size_t end = i_;
            int lines = 0;
            // The loop works on local copies of position and line count and stores them after the
            // run. Quote and backslash are ASCII, so they never occur inside a multi-byte UTF-8
            // character, and scanning by bytes is enough.
            for (; end < s_.size() && s_[end] != '"' && s_[end] != '\\'; ++end) lines += s_[end] == '\n';
            out.append(s_.data() + i_, end - i_);
            i_ = end;
            line_ += lines;
            if (atEnd()) {
                // The reason names the line of the opening quote, since a missing closing quote
                // may swallow the rest of the file.
                line_ = started;
                return problem("unterminated string");
            }
            const char c = peek();
            advance();
            if (c == '"') return true;
            if (atEnd()) continue;  // a backslash at the end: reported as unterminated on the next turn
            const char e = peek();
            advance();
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'U':
            case 'u': {
                char32_t u = 0;
                if (!hex4(u)) return problem("\\U needs four hex digits");
                if (isHighSurrogate(u)) {
                    char32_t low = 0;
                    // The low half must be the very next escape. Both halves are joined before
                    // being written, because a lone surrogate has no valid UTF-8 form.
                    if (peek() != '\\' || (peek(1) != 'U' && peek(1) != 'u'))
                        return problem("unpaired surrogate in \\U escape");
                    advance(), advance();
                    if (!hex4(low)) return problem("\\U needs four hex digits");
                    if (!isLowSurrogate(low)) return problem("unpaired surrogate in \\U escape");
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                } else if (isLowSurrogate(u)) {
                    return problem("unpaired surrogate in \\U escape");
                }
                appendUTF8(out, u);
                break;
            }
            default: out += e; break;  // \" \\ and any other character stand for themselves
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
    std::string message_;
};

// A name or type that stays inside its folder: no separators, no "." or "..".
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A path's existence and kind by one stat: every plug-in's start asks these of its bundle, and a
// path object splits all its components again for each question.
bool pathExists(const std::string& p) {
    // stat follows symbolic links, so a link counts as its target, and one that leads nowhere
    // counts as missing.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

bool isDirectory(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// base/part, as a path join makes it for a relative part: no separator after an empty base or
// one that ends in "/".
std::string joined(std::string_view base, std::string_view part) {
    // "/x" and "/x/" both give "/x/Contents" for the part "Contents"; an empty base gives plain
    // "Contents", a relative path.
    std::string out;
    out.reserve(base.size() + 1 + part.size());
    out.append(base);
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(part);
    return out;
}

std::string joined(std::string_view base, std::string_view a, std::string_view b) { return joined(joined(base, a), b); }

}  // namespace

std::optional<StringsTable> parseStringsTable(std::string_view bytes, std::string* error) {
    // Declared here because the decoded view may point into it, so it must last until parse()
    // returns. The table owns its strings and needs neither.
    std::string decoded;
    auto text = decodeText(bytes, decoded, error);
    if (!text) return std::nullopt;
    return StringsParser(*text).parse(error);
}

Bundle::Bundle(std::string path, Dictionary info) : path_(std::move(path)), info_(std::move(info)) {}

std::shared_ptr<Bundle> Bundle::open(const std::string& path, std::string* error) {
    // A good bundle costs one open of its Info.plist; what is wrong with a bad one is found after.
    const std::string infoPath = joined(path, "Contents", kInfoPlist);
    // An empty path is answered without touching the disk: joined() would make it the relative
    // "Contents/Info.plist" and could open a file below the current directory.
    const FileText file = path.empty() ? FileText{{}, FileText::Failure::Open, ENOENT} : readRegularFile(infoPath);
    if (file.failure != FileText::Failure::None) {
        // The order decides the reason given: no folder at all, then no regular Info.plist in it,
        // then the failure of the read itself.
        if (!isDirectory(path)) {
            fail(error, "no bundle folder at " + path);
        } else if (file.failure == FileText::Failure::NotRegular || !isRegularFile(infoPath)) {
            fail(error, "bundle " + path + " has no Contents/Info.plist");
        } else {
            fail(error, "bad Info.plist in " + path + ": " + describeFailure(file, infoPath));
        }
        return nullptr;
    }
    std::string reason;
    auto info = readPlist(file.text, &reason);
    if (!info) {
        fail(error, "bad Info.plist in " + path + ": " + infoPath + ": " + reason);
        return nullptr;
    }
    Dictionary dict = info->dictionary();
    if (!dict) {
        fail(error, "Info.plist of " + path + " is a " + kindName(info->kind()) + ", not a dictionary");
        return nullptr;
    }
    return std::make_shared<Bundle>(path, std::move(dict));
}

std::string Bundle::identifier() const { return info_.get(kIdentifierKey).stringValue(); }

std::optional<std::string> Bundle::executablePath() const {
    const std::string name = info_.get(kExecutableKey).stringValue();
    // The name comes from Info.plist, so it is checked before it enters a path; this also turns
    // away the empty name of a missing key. The file is looked up on each call, so one that
    // appears later is found.
    if (!isPlainName(name)) return std::nullopt;
    std::string p = joined(joined(path_, "Contents", kExecutableFolder), name);
    if (!isRegularFile(p)) return std::nullopt;
    return p;
}

std::string Bundle::resourcesPath() const { return joined(path_, "Contents", kResourcesFolder); }

std::vector<std::string> Bundle::searchFolders() const {
    const std::string resources = resourcesPath();
    std::vector<std::string> folders{resources};
    std::vector<std::string> languages{"English", "en"};
    const std::string region = info_.get(kDevelopmentRegionKey).stringValue();
    // The region becomes a folder name and so must be plain. English and en are in the list
    // already and would only be searched twice. With "ja" the order is Resources, English.lproj,
    // en.lproj, ja.lproj.
    if (isPlainName(region) && region != "English" && region != "en") languages.push_back(region);
    for (const auto& lang : languages) folders.push_back(joined(resources, lang + ".lproj"));
    return folders;
}

std::optional<std::string> Bundle::resourcePath(std::string_view name, std::string_view type) const {
    if (!isPlainName(name) || (!type.empty() && !isPlainName(type))) return std::nullopt;
    std::string file(name);
    if (!type.empty()) {
        file += '.';
        file += type;
    }
    // Existence is enough here: a folder or a FIFO of that name is a hit too and ends the search,
    // so whoever reads the file must check its kind.
    for (const auto& folder : searchFolders()) {
        std::string candidate = joined(folder, file);
        if (pathExists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::shared_ptr<const StringsTable> Bundle::stringsTable(std::string_view table, std::string* error) const {
    // Held through the reading and parsing, so that threads asking for the same table at once
    // parse it only once; requests for other tables of this bundle wait meanwhile.
    std::lock_guard guard(tablesLock_);
    auto it = tables_.find(table);
    if (it == tables_.end()) {
        std::shared_ptr<const StringsTable> parsed;
        std::string reason;
        // On success reason stays empty and parsed is set; on each of the other paths parsed stays
        // null and reason says why.
        if (auto file = resourcePath(table, "strings")) {
            const FileText bytes = readRegularFile(*file);
            if (bytes.failure == FileText::Failure::Open) {
                reason = "cannot open " + *file;
            } else if (bytes.failure != FileText::Failure::None) {
                reason = "cannot read " + *file;
            } else if (auto t = parseStringsTable(bytes.text, &reason)) {
                parsed = std::make_shared<const StringsTable>(std::move(*t));
            } else {
                reason = *file + ": " + reason;
            }
        } else {
            reason = "bundle " + path_ + " has no " + std::string(table) + ".strings";
        }
        // Failures are stored as well, missing tables included, so a table file added after the
        // first request is not noticed by this bundle object.
        it = tables_.emplace(std::string(table), std::make_pair(std::move(parsed), std::move(reason))).first;
    }
    // The kept reason is given again on each call for a failed table, not just on the first.
    if (!it->second.first) fail(error, it->second.second);
    return it->second.first;
}

std::string Bundle::localizedString(std::string_view key, std::string_view table) const {
    if (auto t = stringsTable(table)) {
        if (auto it = t->find(key); it != t->end()) return it->second;
    }
    return std::string(key);
}

bool Bundle::registerBundle(std::shared_ptr<Bundle> bundle) {
    if (!bundle) return false;
    const std::string id = bundle->identifier();
    // An empty identifier could not tell one bundle from another, so it is never used as a key.
    if (id.empty()) return false;
    // Kept in ql_cfplugin_rt: one registry for every image of the process that links ql_cf.
    return plugin_runtime::registerBundle(id, std::move(bundle));
}

std::shared_ptr<Bundle> Bundle::bundleWithIdentifier(std::string_view identifier) {
    // The cast checks nothing at run time, so what is registered under an identifier must be a
    // Bundle.
    return std::static_pointer_cast<Bundle>(plugin_runtime::bundleWithIdentifier(identifier));
}

}  // namespace cf
