// The rules every list of named settings shares (favourites, tone settings, output sizes): which
// names count as blank, how a typed name is trimmed and cut, how names compare, the proposed name,
// the index of a new entry and the list's file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"

namespace namedlist {

// Names hold at most this many UTF-16 code units.
inline constexpr std::size_t kMaxNameUnits = 32;

// A blank is a character of the space class of the user's locale (the environment's, whatever the
// process locale is), the em space U+2003, or the language's em-size space (the first character of
// the "EM_SIZE_SPACE" text; none when that text is empty).
bool isBlank(char32_t c, char32_t emSpace);
// The first character of a UTF-8 text, 0 for an empty one.
char32_t firstCharacter(std::string_view text);
// True when the text has no character that is not a blank (an empty text too).
bool isAllBlank(std::string_view name, char32_t emSpace);
// The text without the runs of blanks at its start and end; inner blanks stay.
std::string trimBlanks(std::string_view name, char32_t emSpace);

// The length in UTF-16 code units.
std::size_t utf16Length(std::string_view text);
// The text cut to at most maxUnits UTF-16 code units, on the last code-point boundary within
// them, so a character outside the basic plane is never split.
std::string cutToUnits(std::string_view text, std::size_t maxUnits = kMaxNameUnits);
// Trimmed, then cut: the form Add stores.
std::string normalisedName(std::string_view typed, char32_t emSpace);

// Equal under Unicode case folding.
bool sameIgnoringCase(std::string_view a, std::string_view b);
// Exact, letter case included.
bool isReserved(std::string_view name, const std::vector<std::string>& reserved);

// The base when no name of the list is the base (ignoring case), else the first free "<base>-<n>"
// for n = 2, 3, ... in ASCII digits.
std::string proposedName(const std::string& base, const std::vector<std::string>& names);

// The local time of day, for the index of a new entry.
struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
using TimeOfDaySource = std::function<TimeOfDay()>;
TimeOfDay localTimeOfDay();

// "%H%M%S%F" read as a decimal number; 0 (midnight) counts as 1, since openers read 0 as "none";
// then raised by one while taken(index) holds.
std::int32_t createIndex(const TimeOfDay& now, const std::function<bool(std::int32_t)>& taken);

// A list file as read: its top-level elements in file order. A missing file is an empty start;
// one that cannot be read, is not a property list or whose top level is not an array is empty too
// but remembered as unreadable, so that the next write keeps a copy of it first.
struct ListFile {
    std::vector<cf::Value> elements;
    bool unreadable = false;
};
ListFile readListFile(const std::string& path);
// The same for a document in memory.
ListFile parseListFile(std::string_view xml);

// A settings-folder path (ending with the separator) and a file name joined, a leading "~"
// expanded to the home folder.
std::string listFilePath(const std::string& folder, const std::string& fileName);

// The name of the copy kept of an unreadable file: "<path>.unreadable-<YmdHMS>".
std::string unreadableCopyPath(const std::string& path, std::int64_t unixSeconds);

// Writes the elements as the file's whole content, atomically. When the file was read as
// unreadable and still exists, it is first copied beside itself (unreadableCopyPath); a file that
// cannot be copied is not replaced. False when anything failed; the old file then stays.
bool writeListFile(const std::string& path, const std::vector<cf::Value>& elements, bool wasUnreadable,
                   std::string* error = nullptr);

}  // namespace namedlist
