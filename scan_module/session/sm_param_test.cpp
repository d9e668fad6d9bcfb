/*
 * Checks how parameter lists become SPAM records, how ability records become resolution flags, how
 * whole files are loaded into memory, what the models' own lists contain, and how driver
 * interfaces are numbered. The list tests build a dictionary in memory, write it as a plist into a
 * scratch folder and read it back through GetSMParameters, so the file reading is exercised too.
 * Plug-in loading runs against a real test bundle whose live instances can be counted, which is
 * how the tests see that failures and freeSPAM leave nothing loaded. The resolution tests need no
 * files and work on a small ability record held in one object.
 */
#include "scan_module/session/sm_param.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/testing/loader_test_plugin.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/session/load_file.h"

namespace {

namespace fs = std::filesystem;
using namespace loader_test_plugin;

// The path comes from a macro that the build has to define.
const std::string kBundle = LOADER_TEST_PLUGIN;

// The shared scratch folder, with the parameter-list writer these tests need.
class TempFolder {
public:
    fs::path path() const { return folder_.path(); }

    // Returns the full path as a string, so callers can use c_str() within the same statement.
    // Writing again under the same name replaces the earlier list, which the test with several
    // cases relies on. A failed write is recorded but does not stop the test.
    std::string write(const cf::Dictionary& list, const std::string& name = "SMPARAM.plist") const {
        const std::string file = (path() / name).string();
        EXPECT_TRUE(cf::writePlistFile(file, cf::Value(list)));
        return file;
    }

private:
    ql_testing::TempFolder folder_{"sm_param"};
};

// Builds a complete plug-in entry. Tests vary the interface to choose which table they get, and
// replace the path or remove a key to make the entry fail.
cf::Dictionary entry(std::string_view interfaceID, std::string plugin = kBundle) {
    cf::Dictionary d;
    d.set("Plugin", plugin);
    d.set("Factory", kFactoryText);
    d.set("Type", kTypeText);
    d.set("Interface", interfaceID);
    return d;
}

// Values may themselves be dictionaries, which lets a test write a whole list with its sections as
// one nested expression.
cf::Dictionary dict(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

// The interface pointer leads to a pointer to the function table, hence the double step, and the
// function is handed the interface itself as its first argument. The answer tells which interface
// the entry was given: 1 for A and 2 for B. The info must not be null.
std::int32_t which(const PlugInInfoPtr& info) {
    auto* table = *static_cast<InterfaceTable**>(info->interface);
    return table->Which(info->interface);
}

// The list holds nothing but a name, so every section is missing and the values checked come from
// the fallbacks.
TEST(SMParameters, AbsentKeysTakeTheirDefaults) {
    TempFolder tmp;
    auto spam = GetSMParameters(tmp.write(dict({{"DeviceName", "SIM-CCD2"}})).c_str());
    ASSERT_NE(spam, nullptr);
    EXPECT_EQ(spam->DeviceName, "SIM-CCD2");
    EXPECT_DOUBLE_EQ(spam->CSYNCGMM, 2.2);
    EXPECT_EQ(spam->MAXMULTICROPS, 11);
    EXPECT_EQ(spam->MC2RESOLUTION, 75);
    EXPECT_EQ(spam->CUBSBAND, 1);
    EXPECT_EQ(spam->AUSMBAND, 1);
    EXPECT_EQ(spam->IRLIMITRES, 4800);
    EXPECT_EQ(spam->TIVALIMITRES, 4800);
    EXPECT_EQ(spam->LLDYEAR, 0);
    EXPECT_EQ(spam->SCANFLOW, 0);
    EXPECT_DOUBLE_EQ(spam->FIXEDGMM, 0.0);
    // ResolutionInfo is the one sub-record that exists without its section; the two checked below
    // stay null.
    ASSERT_NE(spam->ResolutionInfo, nullptr);
    EXPECT_EQ(spam->ResolutionInfo->Moire, 0);
    EXPECT_EQ(spam->ResolutionInfo->IR, 0);
    EXPECT_EQ(spam->ResolutionInfo->MinOnePass, 0.0);
    EXPECT_EQ(spam->ScannerParam, nullptr);
    EXPECT_EQ(spam->PreviewSize, nullptr);
    // Entries missing from the list leave null pointers and do not make the load fail. The lookup
    // itself must still find a member for every key, or the dereference here would be of a null
    // pointer.
    for (const char* key : smparam::kPlugInEntries) EXPECT_EQ(*spam->entry(key), nullptr) << key;
    EXPECT_EQ(spam->entry("NOPE"), nullptr);
    freeSPAM(spam);
    EXPECT_EQ(spam, nullptr);
    // The first call cleared the reference, so this one meets a null pointer and must return
    // without doing anything.
    freeSPAM(spam);
}

// Most sections are given only in part, so the test covers the values that were written as well as
// the defaults of their missing neighbours.
TEST(SMParameters, PresentKeysAndSubRecordsAreRead) {
    TempFolder tmp;
    const cf::Dictionary list = dict({
        {"DeviceName", "SIM-CIS"},
        {"SFS", 2},
        {"CROPLOGIC", "not a number"},  // wrong kind: 0
        {"CSYNCGMM", 1.8},
        {"FIXEDGMM", "1.0"},  // wrong kind: 0.0
        {"CNC", "/tmp/cnc.dat"},
        {"SCANNER", dict({{"LampBook", 1}, {"LampFilm", 4}, {"CalibrationIR", 3}})},
        {"MCSIZE", dict({{"Resolution", 75.0}, {"MaxWidth", 637.5}})},
        {"RESOLUTION", dict({{"Moire", 600}, {"MinOnePass", 600.0}})},
        {"D2007", dict({{"GAMMALOGIC", 1}})},
        {"SCANFLOW", 2008},
        {"D2008", dict({{"LLDYEAR", 2008}, {"FINDRETRY", 3}, {"NETINTERFACEID", kInterfaceBText}})},
        {"D2009", dict({{"PROGRESSV15", 1}})},
        {"D2010A", dict({{"CALIMESON", 1350}, {"NORESUPLIMIT", 1.5}})},
        {"D2011", dict({{"RPREVIEWRES", 150}})},
        {"ICA", dict({{"RMPSNAME", "usb"}, {"RMPSTYPE", 2}})},
    });
    auto spam = GetSMParameters(tmp.write(list).c_str());
    ASSERT_NE(spam, nullptr);
    EXPECT_EQ(spam->SFS, 2);
    EXPECT_EQ(spam->CROPLOGIC, 0);
    EXPECT_DOUBLE_EQ(spam->CSYNCGMM, 1.8);
    EXPECT_DOUBLE_EQ(spam->FIXEDGMM, 0.0);
    EXPECT_EQ(spam->CNC, "/tmp/cnc.dat");
    ASSERT_NE(spam->ScannerParam, nullptr);
    EXPECT_EQ(spam->ScannerParam->LampBook, 1);
    EXPECT_EQ(spam->ScannerParam->LampFilm, 4);
    EXPECT_EQ(spam->ScannerParam->LampIR, 0);
    EXPECT_EQ(spam->ScannerParam->CalibrationIR, 3);
    ASSERT_NE(spam->PreviewSize, nullptr);
    EXPECT_EQ(spam->PreviewSize->ResolutionX, 75.0);
    // The list has a single Resolution of 75, which has to appear on both axes.
    EXPECT_EQ(spam->PreviewSize->ResolutionY, 75.0);
    EXPECT_EQ(spam->PreviewSize->MaxWidth, 637.5);
    EXPECT_EQ(spam->PreviewSize->MaxHeight, 0.0);
    EXPECT_EQ(spam->ResolutionInfo->Moire, 600);
    EXPECT_EQ(spam->ResolutionInfo->MinOnePass, 600.0);
    EXPECT_EQ(spam->GAMMALOGIC, 1);
    EXPECT_EQ(spam->CUBSBAND, 1);  // the dictionary's other keys keep their defaults
    EXPECT_EQ(spam->SCANFLOW, 2008);
    EXPECT_EQ(spam->LLDYEAR, 2008);
    EXPECT_EQ(spam->FINDRETRY, 3);
    EXPECT_EQ(spam->NETINTERFACEID, kInterfaceBText);
    EXPECT_EQ(spam->PROGRESSV15, 1);
    // D2009 is present but holds only PROGRESSV15, so the default of 11 must survive inside an
    // existing section. MC2RESOLUTION in D2011 is the same case with 75.
    EXPECT_EQ(spam->MAXMULTICROPS, 11);
    EXPECT_EQ(spam->CALIMESON, 1350);
    EXPECT_DOUBLE_EQ(spam->NORESUPLIMIT, 1.5);
    EXPECT_EQ(spam->RPREVIEWRES, 150);
    EXPECT_EQ(spam->MC2RESOLUTION, 75);
    EXPECT_EQ(spam->RMPSNAME, "usb");
    EXPECT_EQ(spam->RMPSTYPE, 2);
}

TEST(SMParameters, UnreadableListsGiveNothing) {
    TempFolder tmp;
    // The text breaks off inside the dictionary. The stream is a temporary that closes at the end
    // of the statement, so the bytes are on file before the next line reads them.
    std::ofstream(tmp.path() / "broken.plist") << "<plist><dict><key>SFS</key>";
    EXPECT_EQ(GetSMParameters((tmp.path() / "broken.plist").c_str()), nullptr);
    EXPECT_EQ(GetSMParameters((tmp.path() / "missing.plist").c_str()), nullptr);
    // The path of a folder instead of a file.
    EXPECT_EQ(GetSMParameters(tmp.path().c_str()), nullptr);
    // The file is well formed here; it is the root, an array in place of a dictionary, that must
    // give null.
    cf::Array notADictionary;
    notADictionary.push_back(1);
    const std::string file = (tmp.path() / "array.plist").string();
    ASSERT_TRUE(cf::writePlistFile(file, cf::Value(notADictionary)));
    EXPECT_EQ(GetSMParameters(file.c_str()), nullptr);
}

TEST(SMParameters, EntriesLoadWithPathsRelativeToTheList) {
    TempFolder tmp;
    // Expressed from the scratch folder, this path leads to the bundle only when it is joined to
    // the list's folder, not to the working directory of the test run.
    const std::string relative = fs::relative(kBundle, tmp.path()).string();
    cf::Dictionary mld = entry(kInterfaceAText, relative);
    // No such file is created, so the entry must load without its parameter file being there.
    mld.set("Parameter", "mld.dat");
    const cf::Dictionary list = dict({{"MLD", mld},
                                      {"LLD", entry(kInterfaceBText)},
                                      {"VXM", entry(kInterfaceAText)},
                                      {"JLB", entry(kInterfaceBText)}});
    auto spam = GetSMParameters(tmp.write(list).c_str());
    ASSERT_NE(spam, nullptr);
    ASSERT_NE(spam->MLD, nullptr);
    // The joined path has its parent steps folded away, which is why the normalised bundle path is
    // the one to compare with.
    EXPECT_EQ(fs::path(spam->MLD->Plugin), fs::path(kBundle).lexically_normal());
    EXPECT_EQ(fs::path(spam->MLD->Parameter), tmp.path() / "mld.dat");
    // A and B are mixed over the entries so that a plug-in stored under the wrong key would show
    // up as the wrong number.
    EXPECT_EQ(which(spam->MLD), 1);
    EXPECT_EQ(which(spam->LLD), 2);
    EXPECT_EQ(which(spam->VXM), 1);
    EXPECT_EQ(which(spam->JLB), 2);
    EXPECT_EQ(spam->HSL, nullptr);
    // Four entries name the same bundle and factory, yet each has its own instance. Once the
    // record is freed the count must be 0 and the bundle itself unloaded.
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 4u);
    freeSPAM(spam);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
}

TEST(SMParameters, OneFailingEntryFailsTheListAndUnloadsTheOthers) {
    TempFolder tmp;
    cf::Dictionary noFactory = entry(kInterfaceAText);
    noFactory.remove("Factory");
    // The two failures fall at different places in the reading order. FILTER is read first, before
    // any good entry. HSL is read after MC but before ZOOM, MLD and LLD, so good entries exist on
    // both sides of the failure and all of them must be released.
    const struct {
        const char* name;
        const char* key;
        cf::Dictionary bad;
    } cases[] = {
        {"HSL names a missing bundle", "HSL", entry(kInterfaceAText, kBundle + ".missing")},
        {"no factory", "FILTER", noFactory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cf::Dictionary list = dict({{"MLD", entry(kInterfaceAText)},
                                    {"LLD", entry(kInterfaceBText)},
                                    {"MC", entry(kInterfaceAText)},
                                    {"ZOOM", entry(kInterfaceBText)}});
        list.set(c.key, c.bad);
        EXPECT_EQ(GetSMParameters(tmp.write(list).c_str()), nullptr);
        // Null alone would not show that the entries which did load were let go; the instance
        // count and the bundle state do.
        EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
        EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
    }
    // A refused interface fails the list too.
    cf::Dictionary list = dict({{"MLD", entry(kInterfaceAText)}, {"JLB", entry(kRefusedText)}});
    // JLB is the last key read, so the MLD entry has already loaded when the refusal comes.
    EXPECT_EQ(GetSMParameters(tmp.write(list).c_str()), nullptr);
}

// An ability record with a resolution table and the lists given.
struct Ability {
    // In slot terms these are 4, 7 and 2, so a flag can be traced back to its index in this table.
    MLDAbilityResolution table[3] = {{300, 300}, {600, 1200}, {150, 150}};
    // The last index comes before the first in this initialiser: the values 1 and 0 after the
    // fifth field mean the range 0 to 1.
    MLDAbilityArea flatbed{0, 0, 10200, 14040, 0, 1, 0, 0, 0};
    MLDAbilityXp record{};
    Ability() {
        record.version = 2008;
        record.ResolutionCount = 3;
        // The record points at members of the same object. A copy of Ability would still point
        // into the original, so tests create one and change it in place.
        record.ResolutionList = table;
        record.Flatbed = &flatbed;
    }
};

// Flags are 0 or 1, so the sum is the number of flags set in all blocks. Comparing it with the
// expected total shows that no other slot was touched.
int setFlags(const AvailableResInfo& info) {
    int n = 0;
    for (const auto& block : info.flag)
        for (std::int32_t f : block) n += f;
    return n;
}

TEST(AvailableResolution, PlatenPairsSetTheirSlotsOnly) {
    Ability a;
    auto info = GetAvailableResolution(&a.record);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flag[kResBlockFlatbed][4], 1);  // 300 x 300
    EXPECT_EQ(info->flag[kResBlockFlatbed][7], 1);  // 600 x 1200
    // The platen range is 0 to 1, so the 150 by 150 entry at index 2 must not be flagged although
    // it is in the table.
    EXPECT_EQ(setFlags(*info), 2);
    EXPECT_EQ(GetAvailableResolution(nullptr), nullptr);
}

// Traced through the clamping, the film range 2 to 2 gives one flag, the feeder range 1 to 40
// becomes 1 to 2 and gives two, and the infrared range -5 to 0 becomes 0 to 0 and gives one.
TEST(AvailableResolution, EachListFillsItsBlockAndBadIndexesAreSkipped) {
    Ability a;
    MLDAbilityArea film{0, 0, 1, 1, 0, 2, 2, 0, 0};
    MLDAbilityArea feeder{0, 0, 1, 1, 0, 40, 1, 0, 0};    // last index beyond the table
    MLDAbilityArea infrared{0, 0, 1, 1, 0, 0, -5, 0, 0};  // first index below it
    MLDAbilityArea wide{0, 0, 1, 1, 0, 2, 0, 0, 0};       // no block of its own
    a.record.TPU_RGB = &film;
    a.record.ADF = &feeder;
    a.record.TPU_IR = &infrared;
    // If this list were read into the feeder block, its 300 by 300 entry would add a fifth flag
    // and the total below would fail.
    a.record.ADF_W = &wide;
    a.flatbed.FirstIndex = 2;
    // First above last means no entries, so the platen block adds nothing to the total of 4.
    a.flatbed.LastIndex = 1;  // empty range
    auto info = GetAvailableResolution(&a.record);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flag[kResBlockTPU][2], 1);  // 150 x 150
    EXPECT_EQ(info->flag[kResBlockADF][7], 1);
    EXPECT_EQ(info->flag[kResBlockADF][2], 1);
    EXPECT_EQ(info->flag[kResBlockTPU_IR][4], 1);
    EXPECT_EQ(setFlags(*info), 4);

    a.record.ResolutionList = nullptr;
    // The lists are still set, but without a resolution table the result is a table of zeros, not
    // null.
    EXPECT_EQ(setFlags(*GetAvailableResolution(&a.record)), 0);
    a.record.ResolutionList = a.table;
    // Valid blocks are 0 to 3, so 4 and -1 are the nearest values on either side.
    ExtractResolutionInfo(&a.record, &film, info.get(), 4);  // no such block: nothing
    ExtractResolutionInfo(&a.record, &film, info.get(), -1);
    EXPECT_EQ(setFlags(*info), 4);
}

TEST(LoadFileToMemory, WholeFilesOrNothing) {
    TempFolder tmp;
    // The length is given because the text contains a zero byte; without it the string would end
    // after 8 characters instead of 10.
    std::ofstream(tmp.path() / "cnc.dat", std::ios::binary) << std::string("QLIPPDEF\0\1", 10);
    std::ofstream(tmp.path() / "empty.dat");
    // Starting from values that are neither null nor the expected size shows that the call really
    // writes both outputs.
    void* block = reinterpret_cast<void*>(1);
    std::int32_t size = 7;
    ASSERT_EQ(LoadFileToMemory((tmp.path() / "cnc.dat").c_str(), &block, &size), 0);
    ASSERT_EQ(size, 10);
    EXPECT_EQ(std::memcmp(block, "QLIPPDEF\0\1", 10), 0);
    // The block belongs to the caller and is released with free, not delete.
    std::free(block);
    ASSERT_EQ(LoadFileToMemory((tmp.path() / "empty.dat").c_str(), &block, &size), 0);
    // An empty file is a success with a block of its own, so callers can tell it from a failure,
    // where the pointer is null. That block has to be freed as well.
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    std::free(block);
    for (const fs::path& bad : {tmp.path() / "missing.dat", tmp.path()}) {
        // Reset on each pass, so that the null and 0 expected below must come from the failing
        // call and not from the pass before.
        block = reinterpret_cast<void*>(1);
        size = 7;
        EXPECT_EQ(LoadFileToMemory(bad.c_str(), &block, &size), -1);
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0);
    }
    EXPECT_EQ(LoadFileToMemory(nullptr, &block, &size), -1);
}

// A block large enough to be made in one call holds the file's bytes all the same, whatever
// page its start falls on.
TEST(LoadFileToMemory, LargeFilesWhole) {
    TempFolder tmp;
    // The second length, 819213 bytes, is not a multiple of any usual page size, so the tail of
    // the file is covered too.
    for (const std::size_t length : {std::size_t{256 * 1024}, std::size_t{800 * 1024 + 13}}) {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        // Each byte is derived from its position, so a piece that is missing, repeated or shifted
        // shows up in the comparison, which a constant fill would hide.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(tmp.path() / "large.dat", std::ios::binary) << bytes;
        void* block = nullptr;
        std::int32_t size = 0;
        ASSERT_EQ(LoadFileToMemory((tmp.path() / "large.dat").c_str(), &block, &size), 0);
        ASSERT_EQ(static_cast<std::size_t>(size), length);
        EXPECT_EQ(std::memcmp(block, bytes.data(), length), 0);
        std::free(block);
    }
}

// The models' lists name the drivers by the identifiers the drivers answer.
TEST(ModelResources, EveryModelListNamesTheDrivers) {
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"}) {
        SCOPED_TRACE(model);
        // The lists are read from the source tree, while the plug-in and parameter files are
        // looked up further down in the built bundle.
        const std::string path = std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/SMPARAM.plist";
        const auto list = LoadSMParam(path.c_str());
        ASSERT_TRUE(list.has_value());
        const cf::Dictionary root = list->dictionary();
        ASSERT_TRUE(root);
        EXPECT_FALSE(root.get("DeviceName").stringValue().empty());
        const cf::Dictionary mld = root.get("MLD").dictionary();
        const cf::Dictionary lld = root.get("LLD").dictionary();
        ASSERT_TRUE(mld && lld);
        // Counted from the Contents/Resources folder of a bundle, three steps up is the folder
        // that holds the bundle, so the drivers are expected beside it.
        EXPECT_EQ(mld.get("Plugin").stringValue(), "../../../mld_plugin.plugin");
        EXPECT_EQ(lld.get("Plugin").stringValue(), "../../../scanner_lld.plugin");
        EXPECT_EQ(mld.get("Type").stringValue(), kMLDPlugInTypeID);
        EXPECT_EQ(mld.get("Factory").stringValue(), kMLDFactoryID);
        // An unknown identifier answers -1 and 0 is a valid table version, hence the comparison
        // with 0.
        EXPECT_GE(MLDTableVersionForInterface(mld.get("Interface").stringValue()), 0);
        for (const char* key : {"Factory", "Type", "Interface"})
            EXPECT_TRUE(cf::Uuid::parse(lld.get(key).stringValue()).has_value()) << key;
        // SCANFLOW, TWAINFLOW and LLDYEAR are read from separate places in the list, and
        // GetSMParameters does not compare them. This is where a model whose three values disagree
        // is caught.
        const std::int64_t year = root.get("SCANFLOW").intValue();
        EXPECT_EQ(root.get("TWAINFLOW").intValue(), year);
        EXPECT_EQ(root.get("D2008").dictionary().get("LLDYEAR").intValue(), year);
        // The multi-crop plug-in by its version-3 interface, and its file in the built bundle.
        const cf::Dictionary mc = root.get("MC").dictionary();
        ASSERT_TRUE(mc);
        EXPECT_EQ(mc.get("Interface").stringValue(), kMCInterfaceID);
        EXPECT_EQ(mc.get("Factory").stringValue(), kMCFactoryID);
        EXPECT_EQ(mc.get("Type").stringValue(), kMCPlugInTypeID);
        EXPECT_EQ(root.get("D2011").dictionary().get("MC2RESOLUTION").intValue(), 75);
        const std::string resources =
            std::string(QL_BUNDLE_DIR) + "/twain_source-" + model + ".plugin/Contents/Resources/";
        // The plug-in is itself a bundle, so it is looked for as a folder, whereas its parameter
        // must be a file of at least 16 bytes.
        EXPECT_TRUE(std::filesystem::is_directory(resources + mc.get("Plugin").stringValue()));
        EXPECT_GE(std::filesystem::file_size(resources + mc.get("Parameter").stringValue()), 16u);
    }
}

}  // namespace

namespace {

// The driver's table versions and the scan module's numbering of the same identifiers.
TEST(MLDInterface, VersionsAndTheirSlots) {
    // One identifier has two numbers, and they must not be mixed up: table version 2 here is
    // version 3 in the scan module's count, and table version 1 is 2.
    EXPECT_EQ(MLDTableVersionForInterface("6D403F95-47CE-4C3C-9A9C-1EE642AADA32"), 2);
    EXPECT_EQ(MLDScanModuleVersionForInterface("6D403F95-47CE-4C3C-9A9C-1EE642AADA32"), 3);
    EXPECT_EQ(MLDTableVersionForInterface("5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4"), 1);
    EXPECT_EQ(MLDScanModuleVersionForInterface("5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4"), 2);
    EXPECT_EQ(MLDScanModuleVersionForInterface("5154BC4B-1296-4F1A-94D3-8C92870C8B7C"), 7);
    // An identifier that is not in the table answers -1 in both numberings.
    EXPECT_EQ(MLDTableVersionForInterface("00000000-0000-0000-C000-000000000046"), -1);
    EXPECT_EQ(MLDScanModuleVersionForInterface("5f74fd69-8927-4005-9674-f23fe2398fc6"), 1);  // exact text only
    for (const MLDInterfaceVersion& v : kMLDInterfaceVersions) EXPECT_TRUE(cf::Uuid::parse(v.interfaceID));

    // Table version 2: slots 46 to 55 filled, 58 to 68 empty; version 0: 0 to 33, 56 and 57.
    for (int slot = 0; slot < 69; ++slot) {
        // Slots 56 and 57 are present even in version 0, so a slot number alone does not tell how
        // old it is. Slot 40, for example, is in version 2 but not in version 0, while slot 56 is
        // in both.
        EXPECT_EQ(MLDSlotInVersion(slot, 2), slot <= 55 || slot == 56 || slot == 57) << slot;
        EXPECT_EQ(MLDSlotInVersion(slot, 0), slot <= 33 || slot == 56 || slot == 57) << slot;
        EXPECT_TRUE(MLDSlotInVersion(slot, 7)) << slot;
    }
    // Slot 62 first appears in version 6. Slot 65 is still absent there, though the loop above
    // found it in version 7.
    EXPECT_FALSE(MLDSlotInVersion(62, 5));
    EXPECT_TRUE(MLDSlotInVersion(62, 6));
    EXPECT_FALSE(MLDSlotInVersion(65, 6));
    // The tone hand-over follows the version 7 slots; nothing lies beyond it.
    EXPECT_TRUE(MLDSlotInVersion(69, 7));
    EXPECT_FALSE(MLDSlotInVersion(69, 6));
    EXPECT_FALSE(MLDSlotInVersion(70, 7));
}

}  // namespace
