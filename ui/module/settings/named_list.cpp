/*
 * Steps through names as UTF-8 with decodeAt, on which the blank, trim, length and cut rules rest,
 * so they agree on where a character ends. A typed name passes trimBlanks and then cutToUnits;
 * comparison goes through ICU case folding instead. Both readers end in fromRoot, whose unreadable
 * flag the caller carries back to writeListFile so that the old bytes are copied before they are
 * replaced. The only state kept between calls is the user's locale.
 */
#include "ui/module/settings/named_list.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/cf/plist.h"

namespace namedlist {

namespace {

// One code point of UTF-8 at text[i], advancing i. A byte that starts no valid sequence counts as
// one character of its own value, so that nothing is ever lost.
char32_t decodeAt(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE3 is 1110 0011, so three bytes. A stray
    // continuation byte such as 0x80, or a byte from 0xF8 up, gets 0. Callers must pass i below
    // text.size(), as text[i] is read unchecked.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
        ++i;
        return b0;
    }
    // Keeps the payload bits of the lead byte; each later byte adds six. E3 80 80 runs 0x3, 0xC0,
    // 0x3000.
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Advances by one byte only, so what follows a broken lead is decoded afresh: E3 41
            // yields 0xE3 and then 'A'.
            ++i;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    return c;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The user's locale from the environment, without making it the process's (nothing here calls
// setlocale); the classic one when the environment names a locale that is not installed.
const std::ctype<wchar_t>& userCtype() {
    // Built at the first call and kept for the process, so the facet reference returned below
    // stays valid; a later change of the environment has no effect.
    static const std::locale loc = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(loc);
}

}  // namespace

bool isBlank(char32_t c, char32_t emSpace) {
    // 0 stands for no em-size space, so a NUL character is not taken for a blank here.
    if (emSpace != 0 && c == emSpace) return true;
    // The em space is a blank in every locale, the plain "C" one too, which classes nothing above 127.
    if (c == U'\u2003') return true;
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters hold every code point");
    return userCtype().is(std::ctype_base::space, static_cast<wchar_t>(c));
}

char32_t firstCharacter(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t i = 0;
    return decodeAt(text, i);
}

bool isAllBlank(std::string_view name, char32_t emSpace) {
    for (std::size_t i = 0; i < name.size();)
        if (!isBlank(decodeAt(name, i), emSpace)) return false;
    return true;
}

std::string trimBlanks(std::string_view name, char32_t emSpace) {
    // first equal to name.size() means no non-blank seen yet; last is the byte after the latest
    // non-blank. For " a b " they end as 1 and 4, giving "a b".
    std::size_t first = name.size(), last = 0;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t start = i;
        if (!isBlank(decodeAt(name, i), emSpace)) {
            if (first == name.size()) first = start;
            last = i;
        }
    }
    if (first == name.size()) return {};
    return std::string(name.substr(first, last - first));
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) units += decodeAt(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::string cutToUnits(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::size_t w = decodeAt(text, i) >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit, even if a later, narrower one would: 31
        // letters and an emoji make 33 units, so the cut falls after the letters.
        if (units + w > maxUnits) return std::string(text.substr(0, start));
        units += w;
    }
    return std::string(text);
}

// Trimming has to come first, or leading blanks would use up units.
std::string normalisedName(std::string_view typed, char32_t emSpace) { return cutToUnits(trimBlanks(typed, emSpace)); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())));
    const auto ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())));
    return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

bool isReserved(std::string_view name, const std::vector<std::string>& reserved) {
    for (const std::string& r : reserved)
        if (r == name) return true;
    return false;
}

std::string proposedName(const std::string& base, const std::vector<std::string>& names) {
    auto taken = [&names](const std::string& candidate) {
        for (const std::string& n : names)
            if (sameIgnoringCase(n, candidate)) return true;
        return false;
    };
    if (!taken(base)) return base;
    // At most names.size() candidates can be taken, so this ends.
    for (std::size_t n = 2;; ++n) {
        const std::string candidate = base + "-" + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

TimeOfDay localTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The remainder is negative for a clock before the epoch: -250 becomes 750.
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

// The fields are packed as decimal digits: 15:30:12.345 gives 1530, then 153012, then 153012345.
// The walk upward ends only once taken is false for some number.
std::int32_t createIndex(const TimeOfDay& now, const std::function<bool(std::int32_t)>& taken) {
    // Nine digits at most: fits a signed 32-bit number.
    std::int32_t index = ((now.hour * 100 + now.minute) * 100 + now.second) * 1000 + now.millisecond;
    if (index == 0) index = 1;
    while (taken(index)) ++index;
    return index;
}

namespace {

ListFile fromRoot(const std::optional<cf::Value>& root) {
    ListFile file;
    // A failed parse and a top level of another type both end as a null array; an empty array is
    // not null and counts as readable.
    const cf::Array array = root ? root->array() : cf::Array::null();
    if (!array) {
        file.unreadable = true;
        return file;
    }
    file.elements.assign(array.begin(), array.end());
    return file;
}

}  // namespace

ListFile parseListFile(std::string_view xml) { return fromRoot(cf::readPlist(xml)); }

ListFile readListFile(const std::string& path) {
    std::error_code ec;
    // Only a file that is surely absent is an empty start; an unreadable folder is not.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    return fromRoot(cf::readPlistFile(path));
}

std::string listFilePath(const std::string& folder, const std::string& fileName) {
    std::string path = folder + fileName;
    if (!path.empty() && path[0] == '~') {
        const char* home = std::getenv("HOME");
        path = std::string(home ? home : "") + path.substr(1);
    }
    return path;
}

std::string unreadableCopyPath(const std::string& path, std::int64_t unixSeconds) {
    const std::time_t secs = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    return path + ".unreadable-" + stamp;
}

bool writeListFile(const std::string& path, const std::vector<cf::Value>& elements, bool wasUnreadable,
                   std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (wasUnreadable && fs::exists(path, ec)) {
        const std::string copy = unreadableCopyPath(path, std::time(nullptr));
        std::string target = copy;
        // Two copies within one second share a stamp; the later one takes -2, then -3, so no
        // earlier copy is overwritten.
        for (int n = 2; fs::exists(target, ec); ++n) target = copy + "-" + std::to_string(n);
        if (!fs::copy_file(path, target, fs::copy_options::none, ec)) {
            // A second error code, so that ec still holds the copy's failure for the message.
            std::error_code ignored;
            fs::remove(target, ignored);  // a copy cut short is no copy
            return fail(error, "cannot keep a copy of " + path + ": " + ec.message());
        }
    }
    // Reached only when no copy was called for or the copy is complete.
    return cf::writePlistFile(path, cf::Value(cf::Array::fromValues(elements)), error);
}

}  // namespace namedlist
