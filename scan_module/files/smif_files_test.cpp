/*
 * Exercises the name counter, the temporary files and the preference files against real scratch
 * folders. The name tests take generated names apart with split and compare counters, since the
 * time part depends on the clock. The file tests check what is left on disk as well as the return
 * values, including after failures and removals.
 */
#include "scan_module/files/smif_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "scan_module/files/ds_create_file.h"
#include "scan_module/files/temporary_folder.h"
#include "scan_module/files/tiff.h"
#include "scan_module/testing/file_test_support.h"

namespace {

using smtest::FakeFreeSpace;
using smtest::ScratchFolder;

// The time part and the counter of a temporary name in `folder`.
struct NameParts {
    std::string time;
    int counter = -1;
};

// Requires the folder as prefix and the whole remainder to match, with exactly timeDigits digits
// of time. On a mismatch the default result has an empty time and counter -1, a value no real name
// yields, so the caller's counter comparison fails.
NameParts split(const std::string& name, const std::string& folder, int timeDigits) {
    const std::regex form(std::string("TMP_([0-9]{") + std::to_string(timeDigits) + "})_([0-9]{4,})");
    std::smatch m;
    if (name.rfind(folder, 0) != 0) return {};
    // Kept in a named variable because the match results point into this string and are read after
    // the match.
    const std::string tail = name.substr(folder.size());
    if (!std::regex_match(tail, m, form)) return {};
    return {m[1], std::stoi(m[2])};
}

TEST(SmTemporaryNames, FormatIsTimeAndAtLeastFourCounterDigits) {
    EXPECT_EQ(FormatTemporaryFileName("/t/", "142305", 7), "/t/TMP_142305_0007");
    EXPECT_EQ(FormatTemporaryFileName("/t/", "142305", 12345), "/t/TMP_142305_12345");
    // A folder without its separator glues the name to its last component.
    EXPECT_EQ(FormatTemporaryFileName("/t", "142305", 0), "/tTMP_142305_0000");
}

TEST(SmTemporaryNames, CountersFollowOneAnotherWithinASecond) {
    smif_files_5 files;
    files.SetTemporaryPath("/scratch/");
    DSCreateFile_KV582N_180100 ds;
    ds.SetTemporaryPath("/scratch/");
    // Three names in the same second; a second boundary between them only costs another try.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each try starts from the current counter, as an earlier try has already used three
        // numbers: the second try expects 3, 4 and 5.
        const int base = static_cast<int>(files.TemporaryNumber);
        const NameParts a = split(files.GetTemporaryFileName(), "/scratch/", 6);
        const NameParts b = split(files.GetTemporaryFileName(), "/scratch/", 6);
        const NameParts c = split(files.GetTemporaryFileName(), "/scratch/", 6);
        ASSERT_EQ(a.counter, base);
        ASSERT_EQ(b.counter, base + 1);
        ASSERT_EQ(c.counter, base + 2);
        if (a.time == b.time && b.time == c.time) break;
        // Gives up on the fifth try, so the test can't pass without having seen three names share
        // one time.
        ASSERT_LT(attempt, 4);
    }
    // The data source's names carry milliseconds: nine digits of time.
    const NameParts d = split(ds.GetTemporaryFileName(), "/scratch/", 9);
    // The data source keeps its own counter, so it starts at 0 although the other object has
    // already handed out names.
    EXPECT_EQ(d.counter, 0);
    EXPECT_EQ(split(ds.GetTemporaryFileName(), "/scratch/", 9).counter, 1);
}

TEST(SmTemporaryNames, ThreadsNeverShareAName) {
    smif_files_5 files;
    files.SetTemporaryPath("/scratch/");
    constexpr int kThreads = 8, kEach = 1000;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread appends only to its own list, and the outer vector was sized beforehand,
            // so the name generator is the only thing the threads contend for.
            for (int i = 0; i < kEach; ++i) made[t].push_back(files.GetTemporaryFileName());
        });
    for (auto& t : threads) t.join();
    std::set<std::string> names;
    std::set<int> counters;
    for (const auto& list : made)
        for (const auto& n : list) {
            names.insert(n);
            // Takes the digits after the last underscore: a name ending in _142305_0007 gives 7.
            // Counters are checked apart from names because differing times could hide a counter
            // used twice.
            counters.insert(std::stoi(n.substr(n.rfind('_') + 1)));
        }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(counters.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*counters.begin(), 0);
    EXPECT_EQ(split(made[0].front(), "/scratch/", 6).time.size(), 6u);
}

TEST(SmTemporaryFiles, PlantedLinksAreNotFollowedAndNewFilesArePrivate) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smif_files_5 files;
    files.SetTemporaryPath(dir.path());
    const std::string victim = dir.file("victim");
    smtest::writeFile(victim, {'k', 'e', 'e', 'p'});

    // The name is taken first and a link is then planted under it, so both ways of creating a
    // store file meet an existing entry. Both must refuse it and leave the victim's four bytes
    // alone.
    const std::string next = files.GetTemporaryFileName();
    ASSERT_EQ(::symlink(victim.c_str(), next.c_str()), 0);
    smBITMAP_5 store;
    EXPECT_EQ(store.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, next), kSmErrOpen);
    smBITMAP_5 memory;
    ASSERT_EQ(memory.CreateSMBitmap(0, 1, 4, 4, 1, 8, 300, 300, {}), 0);
    EXPECT_EQ(memory.changeToFileMode(next), kSmErrOpen);
    EXPECT_EQ(smtest::readFile(victim), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));

    smBITMAP_5 fresh;
    const std::string own = files.GetTemporaryFileName();
    ASSERT_EQ(fresh.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, own), 0);
    EXPECT_EQ(smtest::permissions(own), 0600u);
    // Saves the same bitmap whose change to file mode was refused above, so that refusal must
    // leave it usable.
    const std::optional<std::string> saved = files.SaveBitmapTemporary(&memory);
    ASSERT_TRUE(saved);
    EXPECT_EQ(smtest::permissions(*saved), 0600u);
}

TEST(SmTemporaryFiles, SaveBitmapTemporaryAnswersNothingWhenTheWriteFails) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smif_files_5 files;
    files.SetTemporaryPath(dir.path());
    smBITMAP_5 unwritten;  // its file has none of its lines
    ASSERT_EQ(unwritten.CreateSMBitmap(1, 1, 16, 16, 1, 8, 300, 300, dir.file("store")), 0);
    EXPECT_FALSE(files.SaveBitmapTemporary(&unwritten));
    EXPECT_FALSE(files.SaveBitmapTemporary(nullptr));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // only the store's file

    // The folder does not exist, so here the file can't even be created, whereas the earlier case
    // fails on a bitmap whose lines can't be read.
    files.SetTemporaryPath(dir.file("missing/"));
    smBITMAP_5 memory;
    ASSERT_EQ(memory.CreateSMBitmap(0, 1, 4, 4, 1, 8, 300, 300, {}), 0);
    EXPECT_FALSE(files.SaveBitmapTemporary(&memory));
}

bool folderIsEmpty(const std::string& path) {
    std::error_code e;
    // The left operand runs first and sets e, so a folder that can't be examined counts as not
    // empty.
    return std::filesystem::is_empty(path, e) && !e;
}

TEST(SmTemporaryFiles, DefaultFolderIsPrivateAndMadeOnceAtTheFirstName) {
    ScratchFolder dir;
    const char* old = std::getenv("TMPDIR");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    smif_files_5 files;
    files.UseDefaultTemporaryFolder();
    // Stored rather than asserted at once: a failed ASSERT returns from the test, so the checks
    // wait until TMPDIR has been put back.
    const bool untouchedBeforeTheName = folderIsEmpty(dir.path());
    const std::string name = files.GetTemporaryFileName();
    const std::string folder = DefaultTemporaryFolder();
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(untouchedBeforeTheName);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.rfind(dir.path(), 0), 0u);
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(smtest::permissions(folder), 0700u);
    // TMPDIR has been restored by now, so an equal answer shows that the folder is remembered and
    // not worked out again from the environment.
    EXPECT_EQ(DefaultTemporaryFolder(), folder);
    EXPECT_EQ(split(name, folder, 6).counter, 0);
    // A folder given later wins over the private one, and the private one is kept for the next
    // module that asks.
    files.SetTemporaryPath("/scratch/");
    // The counter belongs to the object, not the folder: it runs on through 0, 1 and 2 as the
    // folder changes.
    EXPECT_EQ(split(files.GetTemporaryFileName(), "/scratch/", 6).counter, 1);
    files.UseDefaultTemporaryFolder();
    EXPECT_EQ(split(files.GetTemporaryFileName(), folder, 6).counter, 2);
}

TEST(SmPreferenceFiles, StadTablesRoundTripAndBadFilesLeaveTheAddress) {
    ScratchFolder dir;
    smif_files_5 files;
    files.SetPreferencePath(dir.path());
    std::vector<std::uint16_t> table(kStadTableBytes / 2);
    // The product is cut to 16 bits, so entry 9 holds 71271 - 65536 = 5735. The multiplier is odd,
    // so the 65536 values within a plane all differ and a shifted entry shows up in the
    // comparison.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(i * 7919);
    ASSERT_EQ(files.SaveStadInfo(table.data(), 3), 0);
    EXPECT_EQ(smtest::readFile(dir.file("stad03.sm")).size(), kStadTableBytes);

    SmStadTable loaded;
    ASSERT_EQ(files.LoadStadInfo(loaded, 3), 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::memcmp(loaded.get(), table.data(), kStadTableBytes), 0);

    const std::uint16_t* before = loaded.get();
    EXPECT_EQ(files.LoadStadInfo(loaded, 4), -1);  // missing
    auto cut = smtest::readFile(dir.file("stad03.sm"));
    // One byte less than a full table, 393215 instead of 393216, is the narrowest case that must
    // be refused.
    cut.resize(kStadTableBytes - 1);
    smtest::writeFile(dir.file("stad05.sm"), cut);
    EXPECT_EQ(files.LoadStadInfo(loaded, 5), -1);  // short
    // Comparing the pointer shows that neither failed load replaced the table already held.
    EXPECT_EQ(loaded.get(), before);

    EXPECT_EQ(files.SaveStadInfo(nullptr, 3), 0);
    EXPECT_FALSE(smtest::exists(dir.file("stad03.sm")));
    files.SetPreferencePath(dir.file("missing/"));
    EXPECT_EQ(files.SaveStadInfo(table.data(), 3), -1);
}

TEST(SmPreferenceFiles, BitmapsRoundTripAndNilRemoves) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smif_files_5 files;
    files.SetPreferencePath(dir.path());
    smBITMAP_5 page;
    ASSERT_EQ(page.CreateSMBitmap(0, 1, 6, 4, 3, 16, 150, 150, {}), 0);
    const auto rows = smtest::randomBytes(page.lineBytesNB * 4, 6);
    smtest::writeRows(page, rows);
    ASSERT_EQ(files.SaveBitmapPreferences(&page, "bk1.sm"), 0);

    // Starts with a bitmap in place, so the load has to replace an existing object rather than
    // fill an empty pointer.
    auto loaded = std::make_unique<smBITMAP_5>();
    ASSERT_EQ(files.LoadBitmapPreferences(loaded, "bk1.sm"), 0);
    EXPECT_EQ(loaded->resolution_x, 150);
    EXPECT_EQ(smtest::readRows(*loaded), rows);

    EXPECT_EQ(files.SaveBitmapPreferences(nullptr, "bk1.sm"), 0);
    EXPECT_FALSE(smtest::exists(dir.file("bk1.sm")));
    EXPECT_EQ(files.LoadBitmapPreferences(loaded, "bk1.sm"), -1);
    EXPECT_FALSE(loaded);  // released even when nothing could be read
    EXPECT_EQ(files.LoadBitmapPreferences(loaded, ""), -1);
    EXPECT_EQ(files.CopyPrefernceFileName("smp.sm"), dir.file("smp.sm"));
    EXPECT_FALSE(files.CopyPrefernceFileName(""));
}

}  // namespace
