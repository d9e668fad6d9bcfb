// The profile lists over profiles that LittleCMS writes into a search folder of the test, and the
// matching of a preference record against them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/colour/testing/icc_writer.h"
#include "platform/testing/temp_folder.h"
#include "ui/module/models/profile_cm.h"

namespace {

namespace fs = std::filesystem;
// Each constant packs four ASCII characters, the first in the top byte: 0x73, 0x63, 0x6e, 0x72
// spell "scnr". RGB has three letters, so its last byte is the space 0x20.
constexpr unsigned kScnr = 0x73636e72, kMntr = 0x6d6e7472, kPrtr = 0x70727472, kRGB = 0x52474220, kCMYK = 0x434d594b;

// The search folders and the display profile of one test, put back afterwards.
class uim_profiles : public ::testing::Test {
protected:
    // Environment variables belong to the whole process, so the display profile is cleared too; a
    // value left from outside would move the default mark.
    void SetUp() override {
        fs::create_directories(folder());
        setenv(colour::kProfileFoldersVariable, folder().c_str(), 1);
        unsetenv(colour::kDisplayProfileVariable);
    }
    void TearDown() override {
        unsetenv(colour::kProfileFoldersVariable);
        unsetenv(colour::kDisplayProfileVariable);
    }
    // The search folder lies one level below the temporary folder, so a file written straight into
    // dir_ exists but is not listed.
    std::string folder() const { return dir_ / "icc"; }
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. A failed write is reported with its file name and the path is still returned.
    std::string write(const std::string& name, double version, unsigned cls, unsigned space, const std::string& desc) {
        const std::string path = folder() + "/" + name;
        EXPECT_TRUE(colour::testing::WriteHeaderProfile(path, version, cls, space, desc)) << name;
        return path;
    }
    // The fixture set of the lists.
    void writeInstalled() {
        // The letter prefixes fix the sorted order that the expectations follow: d comes last
        // among the listed outputs, and g comes after f.
        write("a-scanner21.icc", 2.1, kScnr, kRGB, "Scanner v2.1");
        write("b-scanner43.icc", 4.3, kScnr, kRGB, "Scanner v4.3");
        write("c-display.icc", 2.1, kMntr, kRGB, "Display");
        write("d-printer-rgb.icc", 2.4, kPrtr, kRGB, "Printer RGB");
        write("e-printer-cmyk.icc", 2.4, kPrtr, kCMYK, "Printer CMYK");
        write("f-twin1.icc", 2.0, kScnr, kRGB, "Twin");
        write("g-twin2.icc", 2.0, kScnr, kRGB, "Twin");
        write("h-empty.icc", 2.1, kScnr, kRGB, "");
    }
    // Turns a list into comparable text: a star marks the default entry, and a question mark
    // stands for an entry without a name.
    static std::vector<std::string> names(const ZEZ1800_ProfileCMArray& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e->getProfileName().value_or("?") + (e->isDefault() ? "*" : ""));
        return out;
    }
    ql_testing::TempFolder dir_{"uim-profiles"};
};

TEST_F(uim_profiles, ListsKeepVersion2RGBOfTheirClasses) {
    writeInstalled();
    ZEZ1800_PrefProfileManager m;
    // Of the eight files a, f and g remain: b has version 4.3, c to e are of other classes, and h
    // has an empty name. The two twins both stay, so equal names are not merged.
    EXPECT_EQ(names(m.getInputProfileList(std::nullopt)), (std::vector<std::string>{"Scanner v2.1", "Twin", "Twin"}));
    // No display profile file (the built-in one has none): the last output profile is the default.
    EXPECT_EQ(names(m.getOutputProfileList()), (std::vector<std::string>{"Display", "Printer RGB*"}));
    for (const auto& e : m.getInputProfileList(std::nullopt)) {
        EXPECT_TRUE(e->isInputProfile());
        EXPECT_EQ(e->getSourceType(), -1);
        // Location kind 5 is the one whose union member u.path holds the path, which the next
        // check reads.
        EXPECT_EQ(e->getProfileLocation().locType, 5);
        EXPECT_EQ(std::string(e->getProfileLocation().u.path), e->getFilePath().value_or(""));
        EXPECT_EQ(e->getSpec(), FSSpec{});
    }
}

TEST_F(uim_profiles, TheDisplayProfileMarksItsEntry) {
    writeInstalled();
    ZEZ1800_PrefProfileManager m;
    // The variable names the same file as a listed entry, so the star moves from the last output
    // to that entry.
    setenv(colour::kDisplayProfileVariable, (folder() + "/c-display.icc").c_str(), 1);
    EXPECT_EQ(names(m.getOutputProfileList()), (std::vector<std::string>{"Display*", "Printer RGB"}));
    // A display profile that is not among the listed ones: nothing marked.
    const std::string other = dir_ / "elsewhere.icc";
    // This file lies outside the search folder. Since a display profile file now exists, the
    // fallback to the last entry does not apply either.
    ASSERT_TRUE(colour::testing::WriteHeaderProfile(other, 2.1, kMntr, kRGB, "Elsewhere"));
    setenv(colour::kDisplayProfileVariable, other.c_str(), 1);
    EXPECT_EQ(names(m.getOutputProfileList()), (std::vector<std::string>{"Display", "Printer RGB"}));
}

TEST_F(uim_profiles, DefaultPathsKeepTheirSourceTypes) {
    writeInstalled();
    const std::string reflective = write("x-reflective.icm", 2.1, kScnr, kRGB, "Model Reflective");
    const std::string positive = write("x-positive.icm", 2.1, kScnr, kRGB, "Model Positive");
    ZEZ1800_ProfileCMList lists;
    // The middle path does not exist. It yields no entry, yet the positions do not close up: the
    // third path keeps source type 2 instead of sliding to 1.
    lists.setDefaultInputProfilePathList(std::vector<std::string>{reflective, dir_ / "missing.icm", positive});
    ZEZ1800_PreferenceInfo record;
    // Slot 1 belongs to the missing path, so it shows what happens to stored values when nothing
    // can replace them.
    record.setInputPf_Name(1, std::string("Stored Negative"));
    record.setInputPf_FilePath(1, std::string("/old/negative.icm"));
    record.setOutputPf_Name(std::string("Display"));
    // A temporary manager is enough here, because the results live in the lists and the record.
    ZEZ1800_PrefProfileManager().checkAndSetProfilesData(lists, record);
    const auto& input = *lists.getInputProfileList();
    // Entries from the default paths stand at the end, behind those found in the folder. The check
    // is fatal because size() - 2 on a shorter list would wrap round to a huge index.
    ASSERT_GE(input.size(), 2u);
    EXPECT_EQ(input[input.size() - 2]->getSourceType(), 0);
    EXPECT_EQ(input.back()->getSourceType(), 2);
    EXPECT_TRUE(input.back()->isDefault());
    EXPECT_EQ(record.getInputPf_Name(0), "Model Reflective");
    EXPECT_EQ(record.getInputPf_FilePath(0), reflective);
    EXPECT_EQ(record.getInputPf_Name(1), "Stored Negative") << "no match and no default: kept";
    EXPECT_EQ(record.getInputPf_FilePath(1), "/old/negative.icm");
    EXPECT_EQ(record.getInputPf_Name(2), "Model Positive");
    EXPECT_EQ(std::string(record.getInputPf_Location(2).u.path), positive);
    EXPECT_EQ(record.getOutputPf_Name(), "Display");
    EXPECT_EQ(record.getOutputPf_FilePath(), folder() + "/c-display.icc") << "name match: path taken";
}

// Files f and g carry the same name, and the stored name "Twin" must resolve to the path of g, the
// later one.
TEST_F(uim_profiles, TheLaterOfTwoEqualNamesWins) {
    writeInstalled();
    ZEZ1800_ProfileCMList lists;
    ZEZ1800_PreferenceInfo record;
    record.setInputPf_Name(0, std::string("Twin"));
    ZEZ1800_PrefProfileManager().checkAndSetProfilesData(lists, record);
    EXPECT_EQ(record.getInputPf_FilePath(0), folder() + "/g-twin2.icc");
    // No stored output name: the default (the last listed) is taken whole.
    EXPECT_EQ(record.getOutputPf_Name(), "Printer RGB");
}

TEST_F(uim_profiles, ASecondCheckWithTheSameListsDoesNotIterate) {
    writeInstalled();
    ZEZ1800_ProfileCMList lists;
    ZEZ1800_PreferenceInfo record;
    ZEZ1800_PrefProfileManager m;
    m.checkAndSetProfilesData(lists, record);
    const auto first = names(*lists.getInputProfileList());
    // With the folder gone a new search would come back empty, so an unchanged list proves that
    // the stored one was used. The record can still gain a path, since that comes from the kept
    // entry and not from the disk.
    fs::remove_all(folder());
    record.setInputPf_Name(0, std::string("Scanner v2.1"));
    m.checkAndSetProfilesData(lists, record);
    EXPECT_EQ(names(*lists.getInputProfileList()), first);
    EXPECT_EQ(record.getInputPf_FilePath(0), folder() + "/a-scanner21.icc");
    // A new list object iterates again and finds nothing.
    ZEZ1800_ProfileCMList fresh;
    m.checkAndSetProfilesData(fresh, record);
    // The list has a value but no entries. Reading it through the arrow needs that value to be
    // there, even after a search without results.
    EXPECT_TRUE(fresh.getInputProfileList()->empty());
}

TEST_F(uim_profiles, BadFilesAreLeftOut) {
    write("a-good.icc", 2.1, kScnr, kRGB, "Good");
    const std::string cut = folder() + "/b-cut.icc";
    fs::copy_file(folder() + "/a-good.icc", cut);
    // 200 bytes still cover the whole 128-byte ICC header, so the header alone does not give the
    // damage away.
    fs::resize_file(cut, 200);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // folder is searched.
    std::ofstream(folder() + "/c-text.icc") << "not a profile";
    write("d-long.icc", 2.1, kScnr, kRGB, std::string(300, 'n'));  // a name that does not fit
    // The link leads back into its own folder. Following it would list "Good" again or never end;
    // the expected list has it once.
    fs::create_directory_symlink(folder(), folder() + "/loop");
    ZEZ1800_PrefProfileManager m;
    EXPECT_EQ(names(m.getInputProfileList(std::nullopt)), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(m.getProfileWithFilePath(cut, true), nullptr);
    EXPECT_EQ(m.getProfileWithFilePath(std::string(300, 'p'), true), nullptr) << "path longer than a location";
}

TEST(uim_profiles_entry, NamesFromTheIterationRecord) {
    colour::CMProfileIterateData d;
    colour::CMMakePathLocation("/p/x.icc", &d.location);
    const char16_t uni[] = u"Caf\u00e9";
    // The name starts with a length byte and has no terminator: 6, then the six characters of
    // "Script".
    d.name[0] = 6;
    std::memcpy(d.name + 1, "Script", 6);
    const std::uint8_t ascii[] = "Ascii";
    d.asciiName = ascii;
    // The lambda captures the record by reference, so each call sees the changes made just before
    // it. "none" means that no entry was made at all.
    auto nameOf = [&] {
        auto e = ZEZ1800_PrefProfileManager::makeProfileCMFromIterateData(d, false);
        return e ? e->getProfileName().value_or("?") : std::string("none");
    };
    d.uniCodeName = reinterpret_cast<const std::uint16_t*>(uni);
    // The count includes the terminating zero: four characters and one zero make 5. The accented
    // letter is one UTF-16 unit but two bytes in the UTF-8 result.
    d.uniCodeNameCount = 5;
    EXPECT_EQ(nameOf(), "Caf\u00e9");
    d.uniCodeNameCount = 1;  // only the terminating zero
    // The sources are tried in the order Unicode name, length-prefixed name, ASCII name; each step
    // here empties one source to reach the next.
    EXPECT_EQ(nameOf(), "Script");
    d.name[0] = 0;
    EXPECT_EQ(nameOf(), "Ascii");
    d.asciiName = nullptr;
    EXPECT_EQ(nameOf(), "none");
    d.name[0] = 2;
    // 0xC3 opens a two-byte UTF-8 sequence and must be followed by a byte from 0x80 to 0xBF, which
    // 'x' is not. No other name is left to fall back on, so no entry results.
    d.name[1] = 0xC3;  // cut in the middle of a character
    d.name[2] = 'x';
    EXPECT_EQ(nameOf(), "none");
    d.name[0] = 3;
    std::memcpy(d.name + 1, "A\0B", 3);
    EXPECT_EQ(nameOf(), "A") << "up to the first zero byte";
    // The name is still the usable "A" from the step before, so the location kind alone causes the
    // refusal.
    d.location.locType = 1;
    EXPECT_EQ(nameOf(), "none") << "not a path location";
}

TEST(uim_profiles_entry, Equality) {
    // The entries share one location and equal specs, so the name and path alone decide the
    // results below.
    CMProfileLocation loc;
    auto make = [&](std::optional<std::string> name, std::optional<std::string> path) {
        return ZEZ1800_ProfileCM(true, name, path, FSSpec{}, loc);
    };
    const auto a = make("A", "/a"), a2 = make("A", "/a"), b = make("A", "/b"), none = make(std::nullopt, std::nullopt);
    EXPECT_TRUE(ZEZ1800_PrefProfileManager::isEqualProfile(nullptr, nullptr));
    EXPECT_FALSE(ZEZ1800_PrefProfileManager::isEqualProfile(&a, nullptr));
    EXPECT_TRUE(ZEZ1800_PrefProfileManager::isEqualProfile(&a, &a2));
    EXPECT_FALSE(ZEZ1800_PrefProfileManager::isEqualProfile(&a, &b));
    EXPECT_TRUE(ZEZ1800_PrefProfileManager::isEqualProfile(&none, &none));
    EXPECT_FALSE(ZEZ1800_PrefProfileManager::isEqualProfile(&a, &none));
}

}  // namespace
