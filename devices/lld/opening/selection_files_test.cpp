/*
 * Runs the selection-file readers against fixture property lists and checks their result codes
 * along with what they deliver. Tests that touch the disk set up a TempHome first, since the paths
 * under test are built from the home folder. The entry searches take lists already parsed from
 * testdata, so they need no home folder. Result codes differ by function: LoadPropertyList gives 1
 * for a file that was read and 248 for one that is missing, while findPCScanEntry gives 0 for a
 * match and -2 otherwise.
 */
#include "devices/lld/opening/selection_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/testing/temp_home.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"

namespace {

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

// Returns null when either allocation step fails. The smart pointer already owns the context by
// then, so a failed allocMemoryLLDC still ends in freeMemoryLLDC.
ContextPtr namedContext(const char* name) {
    ContextPtr c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) return nullptr;
    std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", name);
    return c;
}

// Takes ownership of a malloc'ed path. The returned string is built before owned releases the
// buffer, and a null path becomes a visible marker instead of being passed to std::string.
std::string text(char* p) {
    std::unique_ptr<char, decltype(&std::free)> owned(p, &std::free);
    return p ? std::string(p) : std::string("<null>");
}

cf::Array pcScan(const char* fixture) {
    const auto v = cf::readPlistFile((std::string(QL_TEST_DIR) + "/testdata/") + fixture);
    return v ? v->dictionary().get(kSelPCScanKey).array() : cf::Array::null();
}

TEST(SelectionFiles, PathsFollowTheHomeFolder) {
    TempHome home;
    const std::string folder = home.root() + "/Library/Preferences/Pelva/Quillora/";
    EXPECT_EQ(selectionFolderPath(), folder);
    EXPECT_EQ(text(getScanSelectPath()), folder + "ScanSelect.plist");
    EXPECT_EQ(text(getScanSelectPath2()), folder + "ScanSelect2.plist");
    EXPECT_EQ(text(getScanSelectPath3()), folder + "PCVSelector.plist");
}

// Three outcomes are kept apart: 248 when there is no file to read, 1 when the bytes were read
// even if they do not parse, and 0 when something exists under the name but cannot be read.
TEST(SelectionFiles, LoadPropertyListTellsMissingFromUnreadable) {
    TempHome home({{"PCVSelector.plist", "PCVSelector.plist"}});
    cf::Value list;
    EXPECT_EQ(LoadPropertyList(&list, 2), 1);
    EXPECT_TRUE(list.dictionary().get(kSelPCScanKey).array());
    for (int kind : {0, 1, 7}) {
        // Kind 7 names no file and gives the same code as a missing one. The list still holds the
        // result of the load before the loop, so the null check shows that a failed load clears
        // it.
        EXPECT_EQ(LoadPropertyList(&list, kind), 248) << kind;
        EXPECT_TRUE(list.isNull());
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next load.
    std::ofstream(home.folder() + "/ScanSelect2.plist") << "not a property list";
    EXPECT_EQ(LoadPropertyList(&list, 1), 1);  // read, but no list
    EXPECT_TRUE(list.isNull());
    std::filesystem::create_directory(home.folder() + "/ScanSelect.plist");
    EXPECT_EQ(LoadPropertyList(&list, 0), 0);
}

TEST(SelectionFiles, NamesAndDataSources) {
    struct Case {
        const char* device;
        bool names;
    } cases[] = {
        {"SIM-CCD2", true},          {"SIM-CCD2 series", true}, {"sim-ccd2", false}, {"SIM-CCD2 Series", false},
        {"SIM-CCD2 seriesX", false}, {"SIM-CCD", false},        {"", false}};
    // A device matches on the exact name or the name plus " series", with case respected and
    // nothing allowed after the suffix.
    for (const Case& k : cases) EXPECT_EQ(namesScanner(k.device, "SIM-CCD2"), k.names) << k.device;
    EXPECT_TRUE(isNetworkDataSource("Pelva Network"));
    EXPECT_TRUE(isNetworkDataSource("PelvaNetwork"));
    EXPECT_FALSE(isNetworkDataSource("Pelva USB"));
    EXPECT_FALSE(isNetworkDataSource("Network"));
    EXPECT_FALSE(isNetworkDataSource("pelva Network"));
}

TEST(SelectionFiles, FindsTheModelsEntryInPCScan) {
    const cf::Array entries = pcScan("PCVSelector.plist");
    ASSERT_TRUE(entries);
    struct Case {
        const char* name;
        std::int32_t result;
        const char* mac;
    } cases[] = {
        {"SIM-CCD2", 0, "00.11.22.33.AA.BB"},  // the entry without "Device" before it is passed over
        {"SIM-CIS", 0, "00.11.22.33.CC.DD"},
        {"OTHER", 0, "00.11.22.33.44.66"},
        {"sim-cis", -2, nullptr},
        {"ABSENT", -2, nullptr},
    };
    for (const Case& k : cases) {
        cf::Dictionary entry = cf::Dictionary::null();
        EXPECT_EQ(findPCScanEntry(entries, k.name, &entry), k.result) << k.name;
        if (k.mac) {
            EXPECT_EQ(entry.get(kSelListKey).array().at(0).dictionary().get(kSelMACKey).stringValue(), k.mac);
        }
    }
    // A malformed entry ahead of the match ends the search.
    const cf::Array bad = entries.deepCopy();
    // The damage goes into a deep copy, so the shared entries stay intact for the later checks.
    // SIM-CIS is found in the undamaged list, so -2 here comes from the inserted string.
    bad.insert(0, cf::Value("not an entry"));
    EXPECT_EQ(findPCScanEntry(bad, "SIM-CIS", nullptr), -2);
    const cf::Array noSource = entries.deepCopy();
    noSource.at(1).dictionary().remove(kSelDataSourceKey);
    EXPECT_EQ(findPCScanEntry(noSource, "SIM-CIS", nullptr), -2);
    const cf::Array numberDevice = entries.deepCopy();
    numberDevice.at(2).dictionary().set(kSelDeviceKey, 7);
    EXPECT_EQ(findPCScanEntry(numberDevice, "SIM-CIS", nullptr), -2);
}

TEST(SelectionFiles, ScanSelectEntriesInOrderOrRefusedWhole) {
    const auto good = cf::readPlistFile((std::string(QL_TEST_DIR) + "/testdata/ScanSelect.plist"));
    const auto bad = cf::readPlistFile((std::string(QL_TEST_DIR) + "/testdata/ScanSelect-malformed.plist"));
    ASSERT_TRUE(good && bad);
    std::vector<std::string> macs;
    auto collect = [&](const cf::Dictionary& e) {
        macs.push_back(e.get(kSelListKey).array().at(0).dictionary().get(kSelMACKey).stringValue());
    };
    EXPECT_EQ(visitScanSelectEntries(*good, "SIM-CCD2", collect), 0);
    EXPECT_EQ(macs, (std::vector<std::string>{"00.11.22.33.55.01", "00.11.22.33.55.02"}));
    macs.clear();
    EXPECT_EQ(visitScanSelectEntries(*bad, "SIM-CCD2", collect), 248);
    // The list was cleared before the malformed file was visited, so its emptiness proves that no
    // entry reached the callback before the refusal.
    EXPECT_TRUE(macs.empty());
    EXPECT_EQ(visitScanSelectEntries(cf::Value(cf::Dictionary()), "SIM-CCD2", collect), 248);
}

TEST(SelectionFiles, ConfirmPreviousSelect) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> files;
        const char* name;
        std::uint8_t found;
    } cases[] = {
        {{}, "SIM-CCD2", 0},
        {{{"ScanSelect2.plist", "ScanSelect2.plist"}}, "SIM-CCD2", 1},
        {{{"ScanSelect2.plist", "ScanSelect2.plist"}}, "SIM-CIS", 0},  // only "sim-cis" there
        {{{"ScanSelect2.plist", "ScanSelect2.plist"}, {"ScanSelect.plist", "ScanSelect.plist"}}, "SIM-CIS", 1},
        {{{"PCVSelector.plist", "PCVSelector.plist"}}, "SIM-CIS", 0},  // the newer file does not count
    };
    for (const Case& k : cases) {
        // A new home for each case keeps files placed for one case from deciding the next.
        TempHome home(k.files);
        const ContextPtr c = namedContext(k.name);
        ASSERT_TRUE(c);
        EXPECT_EQ(confirmPreviousSelect(c.get()), k.found) << k.name;
    }
}

}  // namespace
