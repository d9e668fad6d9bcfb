// The name rules of the settings lists, the index of a new entry and the list file: missing and
// unreadable files, the copy kept of an unreadable one, and a write interrupted before its rename.
#include "ui/module/settings/named_list.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "ui/module/settings/testing/kill_at_rename.h"

namespace {

namespace fs = std::filesystem;
using namespace namedlist;
using namedlist::testing::gKillAtRename;

constexpr char32_t kEmSpace = U'\u3000';
// kEmSpace in UTF-8, so a row can hold it as typed text while the rules get the code point.
const std::string kEm = "\xE3\x80\x80";
const std::string kEmSpace2003 = "\xE2\x80\x83";
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
using ql_testing::writeFile;

cf::Value entry(const std::string& name, std::int64_t index) {
    cf::Dictionary d;
    d.set("Name", name);
    d.set("Index", index);
    return d;
}

// Each row goes through both functions, since they must agree: allBlank is true exactly where
// trimmed is empty.
TEST(uim_named_list, BlanksAreTheLocaleSpacesAndTheEmSpace) {
    struct Row {
        std::string typed, trimmed;
        bool allBlank;
    } rows[] = {
        {"  abc\t", "abc", false},
        {kEm + "a b" + kEm + " ", "a b", false},
        {" a" + kEm + "b ", "a" + kEm + "b", false},
        {"\n\r\v\f " + kEm, "", true},
        {"", "", true},
        // The em space is a blank whatever the locale, the plain "C" one too.
        {kEmSpace2003 + "a" + kEmSpace2003 + "b" + kEmSpace2003, "a" + kEmSpace2003 + "b", false},
        {kEmSpace2003 + kEmSpace2003, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(trimBlanks(r.typed, kEmSpace), r.trimmed);
        EXPECT_EQ(isAllBlank(r.typed, kEmSpace), r.allBlank);
    }
    EXPECT_TRUE(isAllBlank("x", U'x')) << "the language's em-size space is whatever character it names";
    EXPECT_FALSE(isAllBlank("x", 0));
    EXPECT_EQ(firstCharacter(kEm + "x"), kEmSpace);
    EXPECT_EQ(firstCharacter(""), 0u);
}

// The limit counts UTF-16 units, not bytes: the last row begins with a two-byte é that is one
// unit, so 31 of the 33 b's stay and the result has 33 bytes. Thirty letters and the emoji are
// exactly 32 units and stay whole.
TEST(uim_named_list, TheCutFallsOnACodePointBoundary) {
    const std::string thirtyOne(31, 'a');
    struct Row {
        std::string text, cut;
    } rows[] = {
        {std::string(40, 'x'), std::string(32, 'x')},
        {thirtyOne + kEmoji, thirtyOne},  // 33 units: the pair is not split
        {std::string(30, 'a') + kEmoji, std::string(30, 'a') + kEmoji},
        {std::string(32, 'a'), std::string(32, 'a')},
        {"\xC3\xA9" + std::string(33, 'b'), "\xC3\xA9" + std::string(31, 'b')},  // é is one unit
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(cutToUnits(r.text), r.cut);
        EXPECT_LE(utf16Length(cutToUnits(r.text)), 32u);
    }
    // Shows that trimming comes first: a cut before it would keep two blanks and 30 letters, and
    // so end in a name of 30.
    EXPECT_EQ(normalisedName("  " + std::string(40, 'q') + "  ", kEmSpace), std::string(32, 'q'));
}

TEST(uim_named_list, NamesCompareByCaseFoldingAndReservedNamesExactly) {
    EXPECT_TRUE(sameIgnoringCase("abc", "ABC"));
    EXPECT_TRUE(
        sameIgnoringCase("Stra\xC3\x9F"
                         "e",
                         "STRASSE"))
        << "full folding: sharp s is ss";
    EXPECT_TRUE(sameIgnoringCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    EXPECT_FALSE(sameIgnoringCase("abc", "abd"));
    const std::vector<std::string> reserved = {"User Settings", "Add/Delete"};
    EXPECT_TRUE(isReserved("Add/Delete", reserved));
    EXPECT_FALSE(isReserved("add/delete", reserved));
    // isReserved does no trimming, so a caller has to pass the name already trimmed, or a trailing
    // blank hides the match.
    EXPECT_FALSE(isReserved("Add/Delete ", reserved));
}

// The proposal keeps the base's own letter case even when the taken name differs in case. A
// numbered name does not block the free base, and a gap is filled: with New and New-3 in the list
// the walk stops at New-2.
TEST(uim_named_list, TheProposedNameTakesTheFirstFreeNumber) {
    struct Row {
        std::vector<std::string> names;
        std::string proposed;
    } rows[] = {
        {{}, "New"},        {{"other"}, "New"},          {{"NEW"}, "New-2"}, {{"new", "NEW-2"}, "New-3"},
        {{"New-2"}, "New"}, {{"New", "New-3"}, "New-2"},
    };
    for (const Row& r : rows) EXPECT_EQ(proposedName("New", r.names), r.proposed);
}

TEST(uim_named_list, TheIndexIsTheTimeOfDayMadeUniqueAndNeverZero) {
    // Holds two runs of neighbours, so the walk must step more than once: 0 becomes 1, 1 and 2 are
    // taken, 3 is free.
    const std::set<std::int32_t> used = {1, 2, 153012345, 153012346};
    auto taken = [&used](std::int32_t i) { return used.count(i) > 0; };
    EXPECT_EQ(createIndex({0, 0, 0, 0}, taken), 3) << "midnight counts as 1, then the walk";
    EXPECT_EQ(createIndex({0, 0, 0, 0}, [](std::int32_t) { return false; }), 1);
    EXPECT_EQ(createIndex({15, 30, 12, 345}, taken), 153012347);
    EXPECT_EQ(createIndex({23, 59, 59, 999}, [](std::int32_t) { return false; }), 235959999);
    const TimeOfDay now = localTimeOfDay();
    EXPECT_TRUE(now.hour >= 0 && now.hour < 24 && now.millisecond >= 0 && now.millisecond < 1000);
}

class uim_named_list_file : public ::testing::Test {
protected:
    ql_testing::TempFolder folder{"uim-named-list"};
    fs::path dir() const { return fs::path(folder.path()); }
    fs::path path() const { return dir() / "List.xml"; }
    // rfind with position 0 matches at the start only, so this lists the names built from
    // unreadableCopyPath, numbered ones included, in no fixed order.
    std::vector<fs::path> copies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().rfind("List.xml.unreadable-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

TEST_F(uim_named_list_file, MissingIsAnEmptyStartAndUnreadableIsRemembered) {
    EXPECT_FALSE(readListFile(path().string()).unreadable);
    EXPECT_TRUE(readListFile(path().string()).elements.empty());
    struct Row {
        const char* what;
        std::string text;
        bool unreadable;
        std::size_t count;
    } rows[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>Name", true, 0},
        {"a dictionary", "<plist version=\"1.0\"><dict/></plist>", true, 0},
        {"garbage", "\x01\x02not a list", true, 0},
        {"empty array", "<plist version=\"1.0\"><array/></plist>", false, 0},
        {"two elements", "<plist version=\"1.0\"><array><dict/><string>x</string></array></plist>", false, 2},
    };
    // Each row overwrites the same file. The dictionary row is a well-formed property list and
    // still unreadable, as its top level is no array; the two-element row shows that elements are
    // kept whatever their type.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        writeFile(path(), r.text);
        const ListFile f = readListFile(path().string());
        EXPECT_EQ(f.unreadable, r.unreadable);
        EXPECT_EQ(f.elements.size(), r.count);
        EXPECT_EQ(parseListFile(r.text).unreadable, r.unreadable);
    }
}

TEST_F(uim_named_list_file, AnUnreadableFileIsCopiedBeforeItIsReplaced) {
    const std::string old = "<plist><array><dict><key>Na";
    writeFile(path(), old);
    ASSERT_TRUE(readListFile(path().string()).unreadable);
    ASSERT_TRUE(writeListFile(path().string(), {entry("New", 7)}, true));
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(readAll(copies()[0]), old);
    const ListFile now = readListFile(path().string());
    ASSERT_FALSE(now.unreadable);
    ASSERT_EQ(now.elements.size(), 1u);
    EXPECT_EQ(now.elements[0].dictionary().get("Name").stringValue(), "New");
    // A readable file is replaced without a copy; a second unreadable one gets a copy of its own.
    ASSERT_TRUE(writeListFile(path().string(), {}, false));
    // The old file existed here too, but the flag was false, so the count stays at one.
    EXPECT_EQ(copies().size(), 1u);
    writeFile(path(), "junk");
    ASSERT_TRUE(writeListFile(path().string(), {}, true));
    // Holds even when both copies fall in the same second, as the second name then ends in -2.
    EXPECT_EQ(copies().size(), 2u);
}

// Makes writing fail in two ways and tries each with both values of the flag: with true the copy
// fails before the list is touched, with false the write itself fails.
TEST_F(uim_named_list_file, AWriteThatFailsKeepsTheOldFile) {
    struct Row {
        const char* what;
        bool readOnlyFolder;  // else a full disk
    } rows[] = {{"full disk", false}, {"read-only folder", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.readOnlyFolder && ::geteuid() == 0) continue;  // permissions do not bind root
        writeFile(path(), "junk that cannot be read as a list");
        std::string why;
        {
            // The size limit and signal handler belong to the whole process, so they are put back,
            // with the folder's mode, before the checks and the next row's writeFile.
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            // Exceeding the limit raises SIGXFSZ, which ends the process by default; ignored, the
            // write returns an error instead.
            auto* handler = ::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            // Only the soft limit drops, so it can be raised again without privileges. Eight bytes
            // are fewer than the 34 of the old file, so the copy is cut short.
            small.rlim_cur = 8;
            if (r.readOnlyFolder)
                ::chmod(dir().c_str(), 0555);
            else
                ::setrlimit(RLIMIT_FSIZE, &small);
            EXPECT_FALSE(writeListFile(path().string(), {entry("A", 1)}, true, &why)) << "no copy, no replacement";
            EXPECT_FALSE(writeListFile(path().string(), {entry("A", 1)}, false));
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, handler);
            ::chmod(dir().c_str(), 0755);
        }
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(readAll(path()), "junk that cannot be read as a list");
        EXPECT_TRUE(copies().empty()) << "a copy cut short is removed";
        int others = 0;
        for (const auto& e : fs::directory_iterator(dir())) others += e.path() != path();
        EXPECT_EQ(others, 0) << "no temporary file is left behind";
    }
}

// Runs the second write in a child process that is killed as it reaches the rename; the parent
// then finds the old list byte for byte and the new one only under another name.
TEST_F(uim_named_list_file, ACrashBeforeTheRenameLeavesTheOldFile) {
    ASSERT_TRUE(writeListFile(path().string(), {entry("Old", 1)}, false));
    const std::string before = readAll(path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so only the child's memory has it and the parent's own flag stays as
        // it was.
        gKillAtRename = true;
        writeListFile(path().string(), {entry("New", 2), entry("Other", 3)}, false);
        ::_exit(0);  // not reached when the write came as far as its rename
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child reached the rename";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(readAll(path()), before);
    // The temporary file the child wrote is left beside it, whole.
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(dir()))
        if (e.path() != path()) {
            ++temporaries;
            // Other is the name in the last element, so finding it shows that the content had
            // reached the second entry before the rename.
            EXPECT_NE(readAll(e.path()).find("Other"), std::string::npos);
        }
    EXPECT_EQ(temporaries, 1);
}

TEST(uim_named_list, PathsExpandTheHomeFolder) {
    const char* home = std::getenv("HOME");
    // Must hold before the next check, since a std::string cannot be built from a null pointer.
    ASSERT_TRUE(home);
    EXPECT_EQ(listFilePath("~/Settings/", "Tone.xml"), std::string(home) + "/Settings/Tone.xml");
    EXPECT_EQ(listFilePath("/a/b/", "Favorite.xml"), "/a/b/Favorite.xml");
    const std::string copy = unreadableCopyPath("/a/Tone.xml", 0);
    // Second 0 falls in a different year depending on the local time zone, so only the century is
    // compared; the length then checks the 14 digits of the stamp.
    EXPECT_EQ(copy.rfind("/a/Tone.xml.unreadable-19", 0), 0u) << copy;
    EXPECT_EQ(copy.size(), std::string("/a/Tone.xml.unreadable-").size() + 14);
}

}  // namespace
