#include "devices/lld/runtime/zrvs.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

// Counting stand-in for the runtime's allocator: records the largest request.
namespace {
std::atomic<size_t> gLargestAllocation{0};
}

void* zrvs::detail::allocateZeroed(size_t size) {
    size_t seen = gLargestAllocation.load();
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
    }
    return std::calloc(1, size);
}

namespace {

// A tagged-table file built in memory: little-endian words at chosen offsets.
struct TableFile {
    std::vector<uint8_t> bytes;

    void word(size_t offset, uint32_t value) {
        if (bytes.size() < offset + 4) bytes.resize(offset + 4);
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void text(size_t offset, const char* s) {
        const size_t n = std::strlen(s);
        if (bytes.size() < offset + n) bytes.resize(offset + n);
        std::memcpy(bytes.data() + offset, s, n);
    }
    void entry(size_t offset, uint32_t group, uint32_t id, uint32_t block) {
        word(offset, group);
        word(offset + 4, id);
        word(offset + 8, block);
    }
    FILE* open() const {
        FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        return f;
    }
};

// Two groups sharing one file. Group 0 lists ids 10 ("hello"), 11 (negative offset) and 12 (an
// empty block); group 4 lists id 10 ("abc") and an entry of another group.
TableFile goodTables() {
    TableFile t;
    t.word(0, 16);  // group 0 -> list at 16
    t.word(4, 60);  // group 4 -> list at 60
    t.word(16, 3);
    t.entry(20, 0, 10, 100);
    t.entry(32, 0, 11, 0xFFFFFFF0u);
    t.entry(44, 0, 12, 120);
    t.word(60, 2);
    t.entry(64, 4, 10, 110);
    t.entry(76, 0, 20, 100);
    t.word(100, 5);
    t.text(104, "hello");
    t.word(110, 3);
    t.text(114, "abc");
    t.word(120, 0);
    return t;
}

std::string loadBlock(const TableFile& t, int32_t group, int32_t id, int32_t* result) {
    FILE* f = t.open();
    auto* p = static_cast<const char*>(ZRVSLoadTablePTR(f, group, id, result));
    std::string s = p ? std::string(p, static_cast<size_t>(*result)) : std::string();
    ZRVSFreeTablePTR(const_cast<char*>(p));
    std::fclose(f);
    return s;
}

int32_t loadResult(const TableFile& t, int32_t group, int32_t id) {
    int32_t result = 0;
    loadBlock(t, group, id, &result);
    return result;
}

class Zrvs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    ql_testing::TempFolder folder{"zrvs_test"};
    std::string dir = folder.path();
};

struct HolderState {
    ZRVSMutex target;
    ZRVSMutex sync;
    ZRVSCond changed;
    bool held = false;
    bool release = false;
};

void* holdMutex(void* arg) {
    auto* s = static_cast<HolderState*>(arg);
    ZRVSLockMutex(s->target);
    ZRVSLockMutex(s->sync);
    s->held = true;
    ZRVSSignalCond(s->changed);
    while (!s->release) ZRVSWaitCond(s->changed, s->sync);
    ZRVSUnlockMutex(s->sync);
    ZRVSUnlockMutex(s->target);
    return nullptr;
}

int32_t tryLockHeldByAnotherThread() {
    HolderState s{ZRVSNewMutex(0), ZRVSNewMutex(0), ZRVSNewCond(0)};
    ZRVSThread t = ZRVSNewThread(0, holdMutex, &s);
    if (!t) return -999;
    ZRVSLockMutex(s.sync);
    while (!s.held) ZRVSWaitCond(s.changed, s.sync);
    ZRVSUnlockMutex(s.sync);
    const int32_t r = ZRVSTryLockMutex(s.target);
    ZRVSLockMutex(s.sync);
    s.release = true;
    ZRVSSignalCond(s.changed);
    ZRVSUnlockMutex(s.sync);
    ZRVSJoinThread(t);
    ZRVSDisposeThread(&t);
    ZRVSDisposeMutex(&s.target);
    ZRVSDisposeMutex(&s.sync);
    ZRVSDisposeCond(&s.changed);
    return r;
}

TEST_F(Zrvs, CaseTable) {
    const bool little = std::endian::native == std::endian::little;
    const TableFile tables = goodTables();
    struct Case {
        const char* what;
        std::function<int64_t()> run;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"CheckEndian(0, 0)", [] { return ZRVSCheckEndian(0, 0); }, 0},
        {"CheckEndian(2, 0) on this host", [] { return ZRVSCheckEndian(2, 0); }, little ? 0 : 1},
        {"CheckEndian(1, 2)", [] { return ZRVSCheckEndian(1, 2); }, 1},
        {"CheckEndian(3, 1)", [] { return ZRVSCheckEndian(3, 1); }, -128},
        {"entry with a negative offset", [&] { return loadResult(tables, 0, 11); }, -1},
        {"block length 0", [&] { return loadResult(tables, 0, 12); }, -148},
        {"id not listed", [&] { return loadResult(tables, 0, 99); }, -1},
        {"entry of another group in the list", [&] { return loadResult(tables, 4, 20); }, -1},
        {"negative group", [&] { return loadResult(tables, -4, 10); }, -128},
        {"FreeTable locked, then unlocked",
         [&] {
             FILE* f = tables.open();
             ZRVSTable t = ZRVSLoadTable(f, 0, 10);
             std::fclose(f);
             auto* p = static_cast<const char*>(ZRVSLockTable(t));
             if (!p || ZRVSFreeTable(t) != -128 || ZRVSLockTable(t) != p || ZRVSGetSizeOfTable(t) != 5 ||
                 std::memcmp(p, "hello", 5) != 0)
                 return int64_t{1};
             if (ZRVSUnlockTable(t) != 0 || ZRVSGetSizeOfTable(t) != 5) return int64_t{2};
             return int64_t{ZRVSFreeTable(t)};
         },
         0},
        {"CopyData, destination one byte after the source",
         [] {
             char buf[] = "abcdef";
             ZRVSCopyData(buf, buf + 1, 5);
             return int64_t{std::strcmp(buf, "aabcde")};
         },
         0},
        {"OpenFile mode 3 creates a missing file",
         [&] {
             FILE* f = ZRVSOpenFile(dir.c_str(), "append.bin", 3);
             const bool made = f && access((dir + "/append.bin").c_str(), F_OK) == 0;
             ZRVSCloseFile(f);
             return int64_t{made};
         },
         1},
        {"OpenFile mode 4", [&] { return int64_t{ZRVSOpenFile(dir.c_str(), "m4.bin", 4) != nullptr}; }, 0},
        {"OpenTempFile with a 24-character prefix or mode 1 leaves no file",
         [&] {
             char longPrefix[64] = "abcdefghijklmnopqrstuvwx";
             char prefix[32] = "tmp";
             const size_t before = files().size();
             const bool opened =
                 ZRVSOpenTempFile(dir.c_str(), longPrefix, 2) || ZRVSOpenTempFile(dir.c_str(), prefix, 1);
             return int64_t{opened || files().size() != before || std::strcmp(prefix, "tmp") != 0};
         },
         0},
        {"DeleteFile of a missing file", [&] { return ZRVSDeleteFile(dir.c_str(), "missing.bin"); }, 0},
        {"DeleteFile with an empty folder", [] { return ZRVSDeleteFile("", "x"); }, -128},
        {"TryLockMutex held by another thread", [] { return tryLockHeldByAnotherThread(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST_F(Zrvs, TaggedTablesLoadTheirBlocksAndLists) {
    const TableFile t = goodTables();
    int32_t result = 0;
    EXPECT_EQ(loadBlock(t, 0, 10, &result), "hello");
    EXPECT_EQ(result, 5);
    EXPECT_EQ(loadBlock(t, 4, 10, &result), "abc");

    FILE* f = t.open();
    auto* list = static_cast<const int32_t*>(ZRVSLoadTagListOfTable(f, 4, &result));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::vector<int32_t>(list, list + 6), (std::vector<int32_t>{4, 10, 110, 0, 20, 100}));
    ZRVSFreeTagList(const_cast<int32_t*>(list));
    ZRVSHNDL h = ZRVSLoadTableHNDL(f, 0, 10, &result);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(ZRVSLockHNDL(h), "hello", 5), 0);
    ZRVSFreeTableHNDL(&h);
    EXPECT_EQ(h, nullptr);
    std::fclose(f);
}

TEST_F(Zrvs, HostileTaggedFilesAnswerCodesWithoutLargeAllocations) {
    struct Hostile {
        const char* what;
        std::function<void(TableFile&)> spoil;
        int32_t expected;
    };
    const std::vector<Hostile> cases = {
        {"entry count 0x40000000", [](TableFile& t) { t.word(16, 0x40000000u); }, -138},
        {"entry count 0xFFFFFFFF", [](TableFile& t) { t.word(16, 0xFFFFFFFFu); }, -138},
        {"entry count beyond the file", [](TableFile& t) { t.word(16, 9); }, -138},
        {"entry count 0", [](TableFile& t) { t.word(16, 0); }, -108},
        {"list offset past the end", [](TableFile& t) { t.word(0, 5000); }, -138},
        {"list offset negative", [](TableFile& t) { t.word(0, 0x80000000u); }, -138},
        {"block offset past the end", [](TableFile& t) { t.entry(20, 0, 10, 7000); }, -138},
        {"block length larger than the file", [](TableFile& t) { t.word(100, 0x7FFFFFF0u); }, -138},
        {"block length one past the end",
         [](TableFile& t) { t.word(100, static_cast<uint32_t>(t.bytes.size() - 104 + 1)); }, -138},
        {"block length negative", [](TableFile& t) { t.word(100, 0x80000000u); }, -148},
        {"group pointer past the end", [](TableFile& t) { t.bytes.resize(2); }, -138},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        TableFile t = goodTables();
        c.spoil(t);
        gLargestAllocation = 0;
        EXPECT_EQ(loadResult(t, 0, 10), c.expected);
        EXPECT_LE(gLargestAllocation.load(), t.bytes.size());
    }
    // A block that ends exactly at the end of the file still loads.
    TableFile t = goodTables();
    t.word(100, static_cast<uint32_t>(t.bytes.size() - 104));
    gLargestAllocation = 0;
    EXPECT_EQ(loadResult(t, 0, 10), static_cast<int32_t>(t.bytes.size() - 104));
    EXPECT_GE(gLargestAllocation.load(), t.bytes.size() - 104);  // the counter sees the loads
}

TEST_F(Zrvs, BoundedStringCopiesRefuseWithoutTouchingTheDestination) {
    char dst[8] = "keep";
    EXPECT_EQ(zrvs::copyString("12345678", dst, sizeof dst), -128);
    EXPECT_STREQ(dst, "keep");
    EXPECT_EQ(zrvs::copyString("1234567", dst, sizeof dst), 7);
    EXPECT_STREQ(dst, "1234567");

    char cat[8] = "abc";
    EXPECT_EQ(zrvs::catString("defgh", cat, sizeof cat), -128);
    EXPECT_STREQ(cat, "abc");
    EXPECT_EQ(zrvs::catString("defg", cat, sizeof cat), 7);
    EXPECT_STREQ(cat, "abcdefg");
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(zrvs::catString("x", unterminated, sizeof unterminated), -128);

    char big[32] = "";
    EXPECT_EQ(ZRVSCopyString("hello", big), 5);
    EXPECT_EQ(ZRVSCatString(" you", big), 9);
    EXPECT_STREQ(big, "hello you");
    EXPECT_EQ(ZRVSCopyString(nullptr, big), -128);
}

TEST_F(Zrvs, TempFileAppendsItsEightCharactersAndRefusesASmallPrefixBuffer) {
    char small[12] = "tmp";  // 3 + 8 + terminator fits exactly; "tmpx" would not
    char tight[12] = "tmpx";
    EXPECT_EQ(zrvs::openTempFile(dir.c_str(), tight, sizeof tight, 2), nullptr);
    EXPECT_STREQ(tight, "tmpx");
    EXPECT_TRUE(files().empty());

    FILE* f = zrvs::openTempFile((dir + "/").c_str(), small, sizeof small, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::strlen(small), 11u);
    EXPECT_EQ(files(), std::vector<std::string>{small});
    EXPECT_EQ(ZRVSWriteFileAsString(f, "%d-%s", 7, "x"), 3);
    EXPECT_EQ(ZRVSGetSizeOfFile(f), 3);
    ZRVSCloseFile(f);

    char prefix[32] = "abcdefghijklmnopqrstuvw";  // 23 characters: the longest allowed
    f = ZRVSOpenTempFile(dir.c_str(), prefix, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::strlen(prefix), 31u);
    ZRVSCloseFile(f);
    EXPECT_EQ(ZRVSDeleteFile(dir.c_str(), prefix), 0);
}

TEST_F(Zrvs, FilesFollowThePathRuleAndModes) {
    FILE* f = ZRVSOpenFile((dir + "/").c_str(), "data.bin", 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ZRVSWriteFile(f, "abcdef", 6), 6);
    EXPECT_EQ(ZRVSSeekFile(f, 2, 0), 0);
    EXPECT_EQ(ZRVSGetPosOfFile(f), 2);
    EXPECT_EQ(ZRVSGetSizeOfFile(f), 6);
    EXPECT_EQ(ZRVSGetPosOfFile(f), 2);
    EXPECT_EQ(ZRVSSeekFile(f, 0, 3), -138);
    EXPECT_EQ(ZRVSReadFile(f, nullptr, -1), -138);
    ZRVSCloseFile(f);

    f = ZRVSOpenFile(dir.c_str(), "data.bin", 0);  // reading: seeks and reads as a file does
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ZRVSGetSizeOfFile(f), 6);
    EXPECT_EQ(ZRVSSeekFile(f, -4, 2), 0);
    char got[8] = {};
    EXPECT_EQ(ZRVSReadFile(f, got, 3), 3);
    EXPECT_STREQ(got, "cde");
    EXPECT_EQ(ZRVSGetPosOfFile(f), 5);
    EXPECT_EQ(ZRVSReadFile(f, got, 8), 1);
    EXPECT_EQ(ZRVSSeekFile(f, 10, 0), 0);
    EXPECT_EQ(ZRVSGetPosOfFile(f), 10);
    EXPECT_EQ(ZRVSReadFile(f, got, 1), 0);
    EXPECT_EQ(ZRVSSeekFile(f, -11, 1), -138);
    EXPECT_EQ(ZRVSWriteFile(f, "x", 1), 0);
    ZRVSCloseFile(f);

    f = ZRVSOpenFile(dir.c_str(), "data.bin", 3);  // append: positioned at the end
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ZRVSGetPosOfFile(f), 6);
    ZRVSCloseFile(f);

    const std::string longName(300, 'n');
    EXPECT_EQ(ZRVSOpenFile(dir.c_str(), longName.c_str(), 0), nullptr);
    EXPECT_EQ(ZRVSOpenFile("", "data.bin", 0), nullptr);
    EXPECT_EQ(ZRVSOpenFile(dir.c_str(), "", 0), nullptr);
    EXPECT_EQ(ZRVSDeleteFile(dir.c_str(), longName.c_str()), -128);
    EXPECT_EQ(ZRVSDeleteFile(dir.c_str(), "data.bin"), 0);
}

TEST(ZrvsData, SearchCompareAndSwap) {
    const char text[] = "abcabc";
    EXPECT_EQ(ZRVSForwardSearchByte(text, 6, 'c'), text + 2);
    EXPECT_EQ(ZRVSReverseSearchByte(text, 6, 'c'), text + 5);
    EXPECT_EQ(ZRVSForwardSearchByte(text, 0, 'a'), nullptr);
    EXPECT_EQ(ZRVSForwardSearchData(text, 6, "bc", 2), text + 1);
    EXPECT_EQ(ZRVSReverseSearchData(text, 6, "bc", 2), text + 4);
    EXPECT_EQ(ZRVSForwardSearchData(text, 1, "bc", 2), nullptr);
    EXPECT_EQ(ZRVSCompData(text, text + 3, 3), 1);
    EXPECT_EQ(ZRVSCompData(text, text + 1, 0), 1);
    EXPECT_EQ(ZRVSCompDataX(text, text + 1, 2), 0);
    EXPECT_EQ(ZRVSCompData(nullptr, text, 1), -128);
    EXPECT_EQ(ZRVSCompString("a", "\x80"), -1);  // unsigned bytes
    EXPECT_EQ(ZRVSCompString("ab", "a"), 1);
    EXPECT_EQ(ZRVSCompString("a", nullptr), -128);

    uint8_t words[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ZRVSSwapData(words, 4, 2);
    EXPECT_EQ(std::vector<uint8_t>(words, words + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    ZRVSSwapData(words, 3, 2);  // other widths do nothing
    EXPECT_EQ(words[0], 4);

    int32_t value = 9;
    EXPECT_EQ(ZRVSGetSystemInfo(2, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ZRVSGetSystemInfo(4, &value), -128);
    EXPECT_EQ(ZRVSGetSamplePerSec(), 1000000);
    EXPECT_EQ(ZRVSNewPTR(0), nullptr);
    EXPECT_EQ(ZRVSNewMutex(1), nullptr);
    EXPECT_EQ(ZRVSNewThread(0, nullptr, nullptr), nullptr);
    ZRVSThread none = nullptr;
    EXPECT_EQ(ZRVSDisposeThread(&none), -128);
}

}  // namespace
