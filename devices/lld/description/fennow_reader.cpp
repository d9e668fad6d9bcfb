/*
 * Reads a device's description table while the device opens and spreads its contents over the
 * parts of the context. One reader object carries the opened table image, the main entries, the
 * category result buffers and the last error through the whole sequence. Helpers ask the table
 * questions by category and conditions, keep the answers and note failures in the reader; the
 * open-time steps copy that error into the context before the reader is freed. Each query
 * overwrites its result buffer, so entries have to be used before the next question of the same
 * kind.
 */
#include "devices/lld/description/fennow_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "devices/lld/description/scanner_description.h"

namespace {

// The index is the resolution id, so rows must not move; the 0 by 0 row only fills the place of
// the unused id 0. Id 31, for example, is 300 by 75.
constexpr RESOLUTION kResolutionIds[kResolutionIdCount + 1] = {
    {0, 0},        {75, 75},       {75, 100},      {100, 66},    {150, 150},     {150, 200},     {200, 200},
    {300, 300},    {400, 400},     {600, 600},     {800, 800},   {1200, 1200},   {1600, 1600},   {2400, 2400},
    {3200, 3200},  {4800, 4800},   {6400, 6400},   {9600, 9600}, {12800, 12800}, {19200, 19200}, {600, 1200},
    {800, 1600},   {1200, 2400},   {1600, 3200},   {2400, 4800}, {3200, 6400},   {4800, 9600},   {6400, 12800},
    {9600, 19200}, {12800, 25600}, {19200, 38400}, {300, 75},    {300, 150},     {400, 200},     {600, 300},
    {800, 400},    {300, 600},     {400, 800},
};

struct ErrorRow {
    std::int32_t code;
    std::uint8_t errorClass;
    std::uint8_t detail;
};

// Searched by code, so the rows need no order. Code -2004, for example, becomes the memory class
// with detail 10.
constexpr ErrorRow kFrameworkErrors[] = {
    {-2001, kClassArgument, 11},    {-2002, kClassArgument, 12}, {-2003, kClassArgument, 13},
    {-2004, kClassMemory, 10},      {-2005, kClassArgument, 14}, {-2006, kClassMissingFiles, 1},
    {-2007, kClassMissingFiles, 2}, {-2009, kClassArgument, 15}, {-2010, kClassArgument, 16},
    {-2021, kClassArgument, 17},    {-2022, kClassArgument, 18}, {-2023, kClassArgument, 19},
    {-2024, kClassArgument, 20},    {-2025, kClassArgument, 21}, {-2030, kClassArgument, 22},
};

// Ids of category 1 that set the table options and count the buttons.
constexpr std::int32_t kFirstButtonId = 107;
// The range includes both ends: eleven ids, stored at index 0 (id 107) to 10 (id 117) of
// buttonValues.
constexpr std::int32_t kLastButtonId = 117;

// Copies at most max characters of a text buffer that may lack its terminator.
void copyText(char* out, std::size_t max, const char* text, std::size_t textSize) {
    const std::size_t n = strnlen(text, textSize);
    // out needs room for max + 1 bytes, because the terminator follows the copied text: with max
    // 19 and a text of 30 characters, 19 are copied and out[19] becomes zero.
    const std::size_t k = n < max ? n : max;
    std::memcpy(out, text, k);
    out[k] = '\0';
}

// Copies the reader's error into the context, so it has to run before the reader is freed. With no
// reader, or none of its errors recorded, the status is the argument class with detail 0.
void failWithReaderError(LLDContext* c) {
    const FENNOWINFO* r = c->tableReader.get();
    if (r && r->errorClass != 0)
        setLastErrorDetail(c, static_cast<std::uint16_t>(r->errorClass), static_cast<std::uint16_t>(r->errorDetail));
    else
        setLastErrorDetail(c, kClassArgument, 0);
}

void failWithCode(LLDContext* c, std::uint16_t code) { setLastErrorDetail(c, GetHighByte(code), GetLowByte(code)); }

// The table path split at its last "/"; a path without one gives nothing for either part.
std::size_t splitPoint(const std::string& path, bool& found) {
    const std::size_t slash = path.rfind('/');
    found = slash != std::string::npos;
    // The slash stays with the folder: for "/a/b.tbl" the slash is at 2 and the result is 3, so
    // the folder is "/a/" and the name "b.tbl".
    return found ? slash + 1 : 0;
}

// The zeroed memory already reads as an empty string, which is what callers return when the path
// has no slash. The buffer is released with std::free.
char* newBuffer(LLDContext* c, std::size_t size) {
    auto* buffer = static_cast<char*>(std::calloc(size, 1));
    if (!buffer) setLastErrorDetail(c, kClassMemory, 0);
    return buffer;
}

}  // namespace

// Holds each id once, grouped by horizontal resolution rather than by id: 31 and 32 (300 by 75 and
// 300 by 150) come just before 7 (300 by 300).
const std::uint8_t kResolutionListOrder[kResolutionIdCount] = {1,  2,  3,  4,  5,  6,  31, 32, 7,  33, 8,  34, 9,
                                                               35, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 36, 37,
                                                               20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// One answered question: its category and conditions, and the entries the answer wrote.
struct KeptQueries {
    // strings tells which of the two lists is filled; the other stays empty, and count is the size
    // of the filled one.
    struct Answer {
        bool strings;
        std::int32_t category;
        std::vector<tagTVCommonV> conditions;
        std::int32_t count;
        std::vector<tagTVCommonV> numbers;
        std::vector<tagTVCommonS> texts;
    };
    // Searched from the front. An answer is added only after the search has missed, so no question
    // is held twice.
    std::vector<Answer> answers;
};

// The reader is raw calloc memory, and std::free runs no destructors, so what it owns is released
// first, each part by the counterpart of its allocation: free for the list, delete for the kept
// answers.
void LLDPartDeleter::operator()(FENNOWINFO* reader) const noexcept {
    if (!reader) return;
    std::free(reader->resolutionList);
    delete reader->kept;
    TVCloseTableImage(reader->image);
    std::free(reader);
}

// out may be null when the caller only wants to know whether the id exists.
bool getResFromID(std::uint32_t id, RESOLUTION* out) {
    if (id == 0 || id > kResolutionIdCount) return false;
    if (out) *out = kResolutionIds[id];
    return true;
}

// Both numbers must match in their order: 600 by 1200 gives 20, while 1200 by 600 has no row and
// gives 0.
std::uint8_t getIDFromRes(std::uint16_t x, std::uint16_t y) {
    for (std::uint8_t id = 1; id <= kResolutionIdCount; ++id)
        if (kResolutionIds[id].x == x && kResolutionIds[id].y == y) return id;
    return 0;
}

std::uint16_t convErrToLLD(std::int32_t code) {
    for (const ErrorRow& row : kFrameworkErrors)
        if (row.code == code) return CreateDetailErrorCode(row.errorClass, row.detail);
    // Any code without a row ends here, including a positive one, since TV_Initialize passes on
    // every result that is not zero.
    return CreateDetailErrorCode(kClassArgument, 10);
}

// Clears the flag as well, because callers fill uninitialised stack entries and sameConditions
// compares all three fields.
void setTVCommonValue(tagTVCommonV* entry, std::int32_t id, std::int32_t value) {
    if (!entry) return;
    entry->id = id;
    entry->value = value;
    entry->flag = 0;
}

tagTVCommonV* allocTVCommonValue(std::size_t n) {
    // Asking for 0 entries still allocates one, so a null result means only that memory ran out.
    return static_cast<tagTVCommonV*>(std::calloc(n ? n : 1, sizeof(tagTVCommonV)));
}

void deallocTVCommonValue(tagTVCommonV** conditions) {
    if (!conditions) return;
    std::free(*conditions);
    *conditions = nullptr;
}

void setReaderError(FENNOWINFO* r, std::int16_t errorClass, std::int16_t detail) {
    if (!r) return;
    r->errorClass = errorClass;
    r->errorDetail = detail;
}

void setReaderErrorFromCode(FENNOWINFO* r, std::int32_t code) {
    const std::uint16_t status = convErrToLLD(code);
    setReaderError(r, GetHighByte(status), GetLowByte(status));
}

namespace {

// The comparison goes by position, so the same conditions in another order count as a new
// question. A negative count is treated as 0, and a positive count without conditions matches
// nothing.
bool sameConditions(const std::vector<tagTVCommonV>& kept, const tagTVCommonV* conditions, std::int32_t count) {
    if (kept.size() != static_cast<std::size_t>(std::max(count, 0)) || (count > 0 && !conditions)) return false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].id != conditions[i].id || kept[i].value != conditions[i].value ||
            kept[i].flag != conditions[i].flag)
            return false;
    return true;
}

// The entries of an earlier answer written again where the framework writes them (just those, as
// it does); false when the question is new.
template <class Entry>
bool answerAgain(FENNOWINFO* r, bool strings, std::int32_t category, const tagTVCommonV* conditions,
                 std::int32_t conditionCount, Entry* out, std::int32_t& count) {
    if (!r->kept) return false;
    for (const KeptQueries::Answer& a : r->kept->answers) {
        if (a.strings != strings || a.category != category || !sameConditions(a.conditions, conditions, conditionCount))
            continue;
        // The choice is made at compile time because the two lists hold different entry types and
        // only one of them can be copied to out. Entries beyond the copied ones keep what an
        // earlier query left, so callers must stop at the returned count.
        if constexpr (std::is_same_v<Entry, tagTVCommonS>)
            std::copy(a.texts.begin(), a.texts.end(), out);
        else
            std::copy(a.numbers.begin(), a.numbers.end(), out);
        count = a.count;
        return true;
    }
    return false;
}

// Only answers are kept: a failure is asked again, and records its error each time. A reader
// that cannot keep one (no memory) just asks again next time.
template <class Entry>
void keepAnswer(FENNOWINFO* r, bool strings, std::int32_t category, const tagTVCommonV* conditions,
                std::int32_t conditionCount, const Entry* out, std::int32_t count) {
    if (count < 0) return;
    // Running out of memory is swallowed here because the answer is already in the caller's buffer
    // and its count is still returned. An answer with 0 entries is kept too.
    try {
        if (!r->kept) r->kept = new KeptQueries;
        KeptQueries::Answer a{strings, category, {}, count, {}, {}};
        if (conditions && conditionCount > 0) a.conditions.assign(conditions, conditions + conditionCount);
        if constexpr (std::is_same_v<Entry, tagTVCommonS>)
            a.texts.assign(out, out + count);
        else
            a.numbers.assign(out, out + count);
        r->kept->answers.push_back(std::move(a));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

std::int32_t queryNumbers(FENNOWINFO* r, std::int32_t category, const tagTVCommonV* conditions,
                          std::int32_t conditionCount) {
    std::int32_t n = 0;
    // A replayed answer leaves the reader's recorded error untouched.
    if (answerAgain(r, false, category, conditions, conditionCount, r->categoryValues, n)) return n;
    n = TVGetCategoryInfoVOfImage(r->image, category, conditions, r->categoryValues, conditionCount,
                                  static_cast<std::int32_t>(kFennowValueEntries));
    if (n < 0) setReaderErrorFromCode(r, n);
    keepAnswer(r, false, category, conditions, conditionCount, r->categoryValues, n);
    return n;
}

std::int32_t queryStrings(FENNOWINFO* r, std::int32_t category, const tagTVCommonV* conditions,
                          std::int32_t conditionCount) {
    std::int32_t n = 0;
    // The strings mark keeps this apart from a number query with the same category and conditions.
    // The texts have their own buffer, so asking for them does not disturb categoryValues.
    if (answerAgain(r, true, category, conditions, conditionCount, r->categoryStrings, n)) return n;
    n = TVGetCategoryInfoSOfImage(r->image, category, conditions, r->categoryStrings, conditionCount,
                                  static_cast<std::int32_t>(kFennowStringEntries));
    if (n < 0) setReaderErrorFromCode(r, n);
    keepAnswer(r, true, category, conditions, conditionCount, r->categoryStrings, n);
    return n;
}

bool getMainInfoS(FENNOWINFO* r, std::int32_t id, char* out, std::size_t max) {
    for (std::int16_t i = 0; i < r->mainStringCount; ++i) {
        const tagTVCommonS& e = r->mainStrings[i];
        // Only the id is compared; unlike getValFromSet1, the flag plays no part. When nothing
        // matches, out is left as it was.
        if (e.id != id) continue;
        copyText(out, max, e.text, sizeof e.text);
        return true;
    }
    setReaderError(r, kClassArgument, 82);
    return false;
}

bool getMainInfoV(FENNOWINFO* r, std::int32_t id, std::int32_t* out) {
    for (std::int16_t i = 0; i < r->mainValueCount; ++i)
        if (r->mainValues[i].id == id) {
            *out = r->mainValues[i].value;
            return true;
        }
    setReaderError(r, kClassArgument, 82);
    return false;
}

// Looks at every entry because one id may occur with many values: TV_GetData finds the listed
// resolutions as repeated entries of id 36. Finding none is an ordinary answer and records no
// error.
bool supporttMainInfoV(const FENNOWINFO* r, std::int32_t id, std::int32_t value) {
    for (std::int16_t i = 0; i < r->mainValueCount; ++i)
        if (r->mainValues[i].id == id && r->mainValues[i].value == value) return true;
    return false;
}

bool getValFromSet1(const tagTVCommonV* entries, std::int32_t count, std::int32_t id, std::int32_t* out) {
    for (std::int32_t i = 0; i < count; ++i)
        if (entries[i].id == id && entries[i].flag == 1) {
            *out = entries[i].value;
            return true;
        }
    return false;
}

std::int32_t GetResCnt(FENNOWINFO* r, std::int32_t source, std::int32_t setting, bool* failed) {
    tagTVCommonV c[2];
    setTVCommonValue(&c[0], 2, source);
    setTVCommonValue(&c[1], 94, setting);
    const std::int32_t n = queryNumbers(r, 6, c, 2);
    if (n < 0) {
        // The mark is set but never cleared here, so one variable can gather failures over several
        // calls; the caller starts it at false.
        if (failed) *failed = true;
        return 0;
    }
    std::int32_t count = 0;
    // The result can be ignored: without a match count keeps its 0.
    getValFromSet1(r->categoryValues, n, 27, &count);
    // No category lists more resolutions than its result buffer holds; a larger count only
    // allocates records that nothing fills.
    if (count < 0) return 0;
    // The bound is 396, so a listed count of 500 becomes 396 and 12 stays 12.
    return count > static_cast<std::int32_t>(kFennowValueEntries) ? static_cast<std::int32_t>(kFennowValueEntries)
                                                                  : count;
}

// The caller frees the result with std::free. A path that ends in a slash, or has none, gives an
// empty name.
char* getFennowTblName(LLDContext* c) {
    char* name = newBuffer(c, kFennowNameSize);
    if (!name) return nullptr;
    bool found = false;
    const std::size_t at = splitPoint(c->tablePath, found);
    if (found) copyText(name, kFennowNameSize - 1, c->tablePath.c_str() + at, c->tablePath.size() - at);
    return name;
}

char* getFennowTblDir(LLDContext* c) {
    char* folder = newBuffer(c, kFennowFolderSize);
    if (!folder) return nullptr;
    bool found = false;
    const std::size_t at = splitPoint(c->tablePath, found);
    if (found) copyText(folder, kFennowFolderSize - 1, c->tablePath.c_str(), at);
    return folder;
}

std::uint8_t TV_Initialize(LLDContext* c, const char* name, const char* folder) {
    // Without a context there is nowhere to record a status, so the result is a bare 0.
    if (!c || !c->deviceInfo || !c->abilities || !c->modelNames)
        return c ? setLastErrorDetail(c, kClassArgument, 81) : 0;
    // The zeroed memory matters: null pointers let the deleter run on a half-built reader, and an
    // error class of 0 means that nothing has been recorded yet.
    c->tableReader.reset(static_cast<FENNOWINFO*>(std::calloc(1, sizeof(FENNOWINFO))));
    FENNOWINFO* r = c->tableReader.get();
    if (!r) return setLastErrorDetail(c, kClassMemory, 43);
    name = name ? name : "";
    folder = folder ? folder : "";

    // Some hundred questions are asked of the table while the device opens: it is opened once, and
    // each of its blocks decoded once, for all of them.
    r->image = TVOpenTableImage(name, folder);
    // A negative format is a framework code. It is translated straight into the context, since the
    // reader has not recorded it as its own error.
    const std::int32_t format = TVGetTableFormatTypeOfImage(r->image);
    if (format < 0) {
        failWithCode(c, convErrToLLD(format));
        deallocFennowParam(c->tableReader);
        return 0;
    }
    r->formatType = format;
    copyText(r->tableFileName, kFennowNameSize - 1, name, kFennowNameSize);
    copyText(r->tableFolder, kFennowFolderSize - 1, folder, kFennowFolderSize);

    std::uint16_t strings = 0, values = 0;
    const std::int32_t result = TVGetMainInfoOfImage(r->image, r->mainStrings, r->mainValues, &strings, &values,
                                                     static_cast<std::int32_t>(kFennowStringEntries),
                                                     static_cast<std::int32_t>(kFennowValueEntries));
    if (result != 0) {
        failWithCode(c, convErrToLLD(result));
        deallocFennowParam(c->tableReader);
        return 0;
    }
    r->mainStringCount = static_cast<std::int16_t>(strings);
    r->mainValueCount = static_cast<std::int16_t>(values);

    const std::uint32_t base = c->baseAreas ? c->baseAreas->baseResolution : 0;
    // The context's base counts only for formats above 1 and when it is not 0: format 1 with a
    // base of 4800 gives 9600, and so does format 2 with a base of 0.
    r->baseResolution = r->formatType > 1 && base != 0 ? base : kDefaultBaseResolution;

    bool ok = true;
    std::int32_t deviceId = 0;
    // The limit of 19 means the name field takes up to 20 bytes with the terminator. The device id
    // is stored only when both entries were found.
    ok = getMainInfoV(r, 89, &deviceId) && getMainInfoS(r, 84, c->abilities->name, 19);
    if (ok) c->deviceInfo->deviceId = static_cast<std::uint32_t>(deviceId);
    if (ok && r->formatType > 4) {
        ModelNames_struct& names = *c->modelNames;
        std::int32_t line = 0;
        // The value of id 91 picks the entry for the model name: 3 takes id 149, anything else id
        // 148. The chain stops at the first missing entry, whose error is the one reported.
        ok = getMainInfoV(r, 91, &line) &&
             getMainInfoS(r, line == 3 ? 149 : 148, names.modelName, sizeof names.modelName - 1) &&
             getMainInfoS(r, 151, names.secondName, sizeof names.secondName - 1);
        if (ok) {
            // The kept answer also serves TV_GetData_Fmt2, which asks the same question. A missing
            // entry 160 or 163 leaves its field unchanged.
            const std::int32_t n = queryNumbers(r, 1, nullptr, 0);
            ok = n >= 0;
            std::int32_t v = 0;
            if (ok && getValFromSet1(r->categoryValues, n, 160, &v)) names.flag160 = v == 1 ? 1 : 0;
            if (ok && getValFromSet1(r->categoryValues, n, 163, &v)) names.value163 = static_cast<std::uint8_t>(v);
        }
    }
    if (!ok) {
        failWithReaderError(c);
        deallocFennowParam(c->tableReader);
        return 0;
    }
    return 1;
}

std::uint8_t TV_GetData(LLDContext* c) {
    if (!c) return 0;
    FENNOWINFO* r = c->tableReader.get();
    if (!r || !c->abilities || !c->deviceInfo) return setLastErrorDetail(c, kClassArgument, 81);
    // The status is copied before the reader goes. Afterwards r points to freed memory, so each
    // use returns at once.
    const auto fail = [&] {
        failWithReaderError(c);
        deallocFennowParam(c->tableReader);
        return std::uint8_t{0};
    };

    std::int32_t count = 0;
    if (!getMainInfoV(r, 27, &count)) return fail();
    // At most one pair per id, and never more than the table's count.
    const std::int32_t capacity = count <= 0                   ? 0
                                  : count < kResolutionIdCount ? count
                                                               : static_cast<std::int32_t>(kResolutionIdCount);
    std::free(r->resolutionList);
    r->resolutionList = static_cast<RESOLUTION*>(std::calloc(capacity ? capacity : 1, sizeof(RESOLUTION)));
    r->resolutionCount = 0;
    if (!r->resolutionList) {
        setReaderError(r, kClassMemory, 43);
        return fail();
    }
    for (std::uint8_t id : kResolutionListOrder) {
        // The stop keeps the list within its allocation when the table names more ids than its own
        // count. With a count of 2 and ids 7, 1 and 31 present, the list is 75 by 75, then 300 by
        // 75, and id 7 is dropped.
        if (r->resolutionCount >= capacity) break;
        if (supporttMainInfoV(r, 36, id)) getResFromID(id, &r->resolutionList[r->resolutionCount++]);
    }

    if (!GetScannerAbilityXpFromFennow(c->abilities.get(), r) ||
        !GetDeviceInfoFromFennow(c->deviceInfo.get(), r, c->deviceName))
        return fail();

    bool failed = false;
    // Source 3 counts twice: 4, 3 and 5 records for sources 1, 3 and 2 make 4 + 6 + 5 = 15. Each
    // call reads its count before returning, so it does not matter that they share a buffer.
    const std::int32_t total =
        GetResCnt(r, 1, 2, &failed) + 2 * GetResCnt(r, 3, 2, &failed) + GetResCnt(r, 2, 2, &failed);
    if (failed) return fail();

    // What the old records point to is released before the reset below drops the array that holds
    // those pointers.
    for (std::uint32_t i = 0; c->resolutionRecords && i < c->resolutionRecordCount; ++i) {
        Deallocate_Memory(c->resolutionRecords[i].kernel);
        freeSubRes(&c->resolutionRecords[i].subResolutions);
    }
    c->resolutionRecords.reset(new (std::nothrow) ResolutionInfo_struct[total ? total : 1]());
    // Set to 0 before the null check, so that a failed allocation leaves no count for an array
    // that is gone.
    c->resolutionRecordCount = 0;
    if (!c->resolutionRecords) {
        setLastErrorDetail(c, kClassMemory, 41);
        deallocFennowParam(c->tableReader);
        return 0;
    }
    // The context owns the records from here, so what fails half-way is still freed with it.
    c->resolutionRecordCount = static_cast<std::uint32_t>(total);
    if (!GetResolutionInfoFromFennow(c->resolutionRecords.get(), c->resolutionRecordCount, r)) return fail();
    return 1;
}

// A failure here only returns 0: openDeviceTables records the status and frees the reader. Format
// 1 succeeds with nothing stored but the format number.
std::uint8_t TV_GetData_Fmt2(LLDContext* c) {
    if (!c) return 0;
    FENNOWINFO* r = c->tableReader.get();
    if (!r || !c->tableOptions || !c->baseAreas || !c->abilities) return 0;
    c->tableFormatType = static_cast<std::uint32_t>(r->formatType);
    if (r->formatType < 2) return 1;
    TableOptions_struct& o = *c->tableOptions;

    for (std::int16_t i = 0; i < r->mainValueCount; ++i) {
        const tagTVCommonV& e = r->mainValues[i];
        std::uint8_t* field = e.id == 105 ? &o.commandOption : e.id == 106 ? &o.blockOption : nullptr;
        // Values 0 and 1 both give 0, and 2 gives 1; any other value leaves the option as it was.
        // With repeated entries the last usable one wins.
        if (field && (e.value == 0 || e.value == 1)) *field = 0;
        if (field && e.value == 2) *field = 1;
    }

    const std::int32_t n = queryNumbers(r, 1, nullptr, 0);
    if (n < 0) return 0;
    std::uint8_t buttons = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const tagTVCommonV& e = r->categoryValues[i];
        if (e.flag != 1) continue;
        const std::int32_t v = e.value;
        if (e.id >= kFirstButtonId && e.id <= kLastButtonId) {
            // Counted even when buttonValues is null or the value is out of range. Id 109 with
            // value 5 stores 5 at index 2; with value 12 it stores 0 there.
            ++buttons;
            if (o.buttonValues)
                o.buttonValues[e.id - kFirstButtonId] = v >= 1 && v <= 11 ? static_cast<std::uint8_t>(v) : 0;
            continue;
        }
        // Table values are renumbered, not copied: for 118, 1 becomes 0, 2 becomes 1, and 0 or 3
        // becomes 2. Values not named in a case leave the option unchanged.
        switch (e.id) {
        case 118:
            if (v == 1) o.option118 = 0;
            if (v == 2) o.option118 = 1;
            if (v == 0 || v == 3) o.option118 = 2;
            break;
        case 119:
            if (v == 0 || v == 1) o.option119 = 0;
            if (v == 2) o.option119 = 1;
            if (v == 3) o.option119 = 2;
            break;
        case 120:
        case 122:
            if (v == 0 || v == 1) (e.id == 120 ? o.option120 : o.option122) = static_cast<std::uint8_t>(v);
            break;
        case 121:
            // This one is inverted: 0 is stored as 1, and 1 as 0.
            if (v == 0 || v == 1) o.option121 = static_cast<std::uint8_t>(1 - v);
            break;
        default: break;
        }
    }
    // Above format 5 the count comes from getButtonNumber instead, which openDeviceTables calls
    // later.
    if (r->formatType <= 5) o.buttonCount = buttons;

    BaseAreas_struct& b = *c->baseAreas;
    std::int32_t base = 0, flag = 0;
    // Both entries are required, and nothing in the base areas changes until both are found.
    if (!getMainInfoV(r, 123, &base) || !getMainInfoV(r, 128, &flag)) return 0;
    b.baseResolution = static_cast<std::uint32_t>(base);
    b.flag = flag == 1 ? 1 : 0;

    // One question and the place for its answer; out must point to four values.
    struct AreaQuery {
        std::int32_t source, mode;
        std::int32_t* out;
    };
    const AreaQuery areas[] = {{1, 0, b.platen}, {2, 1, b.oneSidedFeeder}, {2, 2, b.twoSidedFeeder}};
    for (const AreaQuery& q : areas) {
        tagTVCommonV cond[3];
        setTVCommonValue(&cond[0], 2, q.source);
        setTVCommonValue(&cond[1], 75, q.mode);
        setTVCommonValue(&cond[2], 0, 0);
        const std::int32_t k = queryNumbers(r, 21, cond, 3);
        if (k < 0) return 0;
        for (std::int32_t v = 0; v < 4; ++v) {
            // Cleared first because getValFromSet1 leaves its target alone when there is no match.
            // Ids 124 to 127 fill places 0 to 3.
            q.out[v] = 0;
            getValFromSet1(r->categoryValues, k, 124 + v, &q.out[v]);
        }
    }
    applyBaseAreas(*c->abilities, b);

    SCANNERABILITYXP& a = *c->abilities;
    // Compares the renumbered options, so the loop above must have run: table value 2 for both 118
    // and 119 gives 1 and 1, hence kind 3. A kind that is already set is kept.
    if (a.sensorKind == 0 && o.option118 == 1 && o.option119 == 0) a.sensorKind = 2;
    if (a.sensorKind == 0 && o.option118 == 1 && o.option119 == 1) a.sensorKind = 3;
    return 1;
}

std::uint8_t TV_GetData_Fmt4(LLDContext* c) {
    if (!c) return 0;
    FENNOWINFO* r = c->tableReader.get();
    // The extra part is optional, so its absence counts as success.
    if (!r || !c->tableExtra) return 1;
    c->tableFormatType = static_cast<std::uint32_t>(r->formatType);
    if (r->formatType < 4) return 1;
    TableExtra_struct& x = *c->tableExtra;
    // Repeated ids end with the last value, unlike getMainInfoV, which takes the first. An absent
    // id leaves its field unchanged.
    for (std::int16_t i = 0; i < r->mainValueCount; ++i) {
        const tagTVCommonV& e = r->mainValues[i];
        const auto v = static_cast<std::uint32_t>(e.value);
        if (e.id == 147) x.apiVersion = v;
        if (e.id == 132) x.length132 = v;
        if (e.id == 133) x.length133 = v;
        if (e.id == 134) x.length134 = v;
        if (e.id == 135) x.length135 = v;
    }
    return 1;
}

std::uint8_t TV_GetData_Fmt6(LLDContext* c) {
    if (!c) return 0;
    FENNOWINFO* r = c->tableReader.get();
    if (!r || !c->modelKind) return 1;
    c->tableFormatType = static_cast<std::uint32_t>(r->formatType);
    if (r->formatType < 6) return 1;
    std::int32_t kind = 0;
    // Unlike getMainInfoV this requires flag 1 and records no error; without such an entry the
    // kind is stored as 0.
    getValFromSet1(r->mainValues, r->mainValueCount, 173, &kind);
    *c->modelKind = static_cast<std::uint8_t>(kind);
    return 1;
}

std::uint8_t getButtonNumber(FENNOWINFO* r, std::uint8_t lineKind, std::uint8_t* count) {
    if (!r || !count || lineKind > 1) return 0;
    const std::int32_t category = lineKind == 1 ? 22 : 23;
    const std::int32_t condition = lineKind == 1 ? 153 : 154;
    const std::int32_t buttons = lineKind == 1 ? 10 : 2;
    // A failed button query leaves the reader's error as it was.
    const std::int16_t keptClass = r->errorClass, keptDetail = r->errorDetail;
    unsigned total = 0;
    // Asks one question per button number and adds up the matching entries, so a button can add
    // none or several. On failure count is left untouched.
    for (std::int32_t n = 1; n <= buttons; ++n) {
        tagTVCommonV cond;
        setTVCommonValue(&cond, condition, n);
        const std::int32_t k = queryStrings(r, category, &cond, 1);
        if (k < 0) {
            setReaderError(r, keptClass, keptDetail);
            return 0;
        }
        for (std::int32_t i = 0; i < k; ++i)
            if (r->categoryStrings[i].id == 158 && r->categoryStrings[i].flag == 1) ++total;
    }
    *count = static_cast<std::uint8_t>(total > 255 ? 255 : total);
    return 1;
}

std::uint8_t TV_Terminate() { return 1; }

// Can be called again on an empty pointer, as happens when TV_Initialize or TV_GetData has failed
// and already freed the reader.
void deallocFennowParam(LLDOwned<FENNOWINFO>& reader) { reader.reset(); }

std::uint8_t openDeviceTables(LLDContext* c) {
    if (!c) return 0;
    char* name = getFennowTblName(c);
    char* folder = name ? getFennowTblDir(c) : nullptr;
    // The chain stops at the first failure, so TV_GetData runs only on a reader that TV_Initialize
    // has filled.
    std::uint8_t ok = name && folder && TV_Initialize(c, name, folder) && TV_GetData(c);
    std::free(name);
    std::free(folder);
    // Fetched only now because TV_Initialize creates the reader; after a failure it is null.
    FENNOWINFO* r = c->tableReader.get();
    if (ok && r && r->formatType > 1 && !TV_GetData_Fmt2(c)) {
        failWithReaderError(c);
        ok = 0;
    }
    if (ok && r && r->formatType >= 4) TV_GetData_Fmt4(c);
    // Format 3 runs only the Fmt2 step, format 5 adds Fmt4, and format 6 adds Fmt6 and the button
    // count.
    if (ok && r && r->formatType > 5) {
        TV_GetData_Fmt6(c);
        std::uint8_t buttons = 0;
        if (getButtonNumber(r, c->deviceInfo->deviceLineKind, &buttons))
            c->tableOptions->buttonCount = buttons;
        else
            ok = setLastErrorDetail(c, kClassArgument, 0);
    }
    deallocFennowParam(c->tableReader);
    TV_Terminate();
    return ok;
}
