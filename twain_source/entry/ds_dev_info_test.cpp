/*
 * Checks the device-information readers against small property lists written to a temporary
 * folder, with HOME pointed at a second one. A table ties the integer keys to their readers and
 * defaults, and serves both the test of missing lists and the test of ranges. Further tests cover
 * the identity record, a reader that keeps its list, path handling, the two dictionaries and the
 * folders made on disk. The last test reads the model lists in the source tree, so it depends on
 * their contents.
 */
#include "twain_source/entry/ds_dev_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "host/testing/host_identities.h"
#include "platform/testing/temp_folder.h"
#include "twain_source/testing/test_bundle.h"

namespace {

using ds_test::plist;
using ql_testing::TempFolder;
using twain_testing::identityText;
using Reader = std::int32_t (DSDevInfo_KV582N_180100::*)(const std::string&) const;

// HOME is redirected before each test because createSMStartDic() makes folders under the home
// folder, and because the expected preference paths are built from home_. The old value is put
// back afterwards, as the environment belongs to the whole process.
class DevInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        savedHome_ = home ? home : "";
        setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override { setenv("HOME", savedHome_.c_str(), 1); }

    // Takes the inside of the root dictionary and gives the path of the new list. The counter
    // makes a new name on each call (list1.QL1, list2.QL1), so a case never meets the list of the
    // case before it.
    std::string write(std::string_view body) {
        std::string path = lists_ / ("list" + std::to_string(++count_) + ".QL1");
        ds_test::writeFile(path, plist(body));
        return path;
    }

    // Kept apart from home_, so that a path resolved against the wrong one of the two folders
    // cannot match by chance.
    TempFolder lists_;
    TempFolder home_;
    std::string savedHome_;
    int count_ = 0;
    // Made with the default Reading::Afresh, so it sees a list that is rewritten during a test.
    DSDevInfo_KV582N_180100 info_;
};

// An integer key of the list's root together with the method that reads it. The name is the key's
// spelling in the list, and readerOf() searches by it.
struct Limit {
    const char* name;
    Reader reader;
    std::int32_t fallback;  // for a missing file or key
};

// getMaxScanSize() is not in the table, as it returns a double and does not fit the Reader type. A
// new integer key needs a row here before IntegerKeysClampOrFallBack can use it.
const Limit kLimits[] = {
    {"Language", &DSDevInfo_KV582N_180100::getDSLangNum, 7},
    {"Function", &DSDevInfo_KV582N_180100::getDeviceFunction, 1},
    {"ADF", &DSDevInfo_KV582N_180100::getADFFunction, 0},
    {"Network", &DSDevInfo_KV582N_180100::getNetworkFunction, 0},
    {"LUNE", &DSDevInfo_KV582N_180100::getLUNEFunction, 0},
    {"BitDepth", &DSDevInfo_KV582N_180100::get16bitFunction, 0},
    {"ModelYear", &DSDevInfo_KV582N_180100::getModelYear, 0},
    {"Interval", &DSDevInfo_KV582N_180100::getCancelInterval, 15},
    {"Threshold", &DSDevInfo_KV582N_180100::getThreshold, 72},
    {"MaxHeight", &DSDevInfo_KV582N_180100::getMaxDriverHeight, 30000},
    {"MaxWidth8", &DSDevInfo_KV582N_180100::getMaxDriverWidth, 21000},
    {"MaxWidth16", &DSDevInfo_KV582N_180100::getMaxDriverWidth16, 10000},
};

Reader readerOf(std::string_view key) {
    for (const auto& l : kLimits)
        if (key == l.name) return l.reader;
    ADD_FAILURE() << "no reader for " << key;
    // ADD_FAILURE marks the test as failed but lets it run on, and the caller calls through the
    // result at once. A real reader is returned because calling through a null member pointer is
    // undefined.
    return &DSDevInfo_KV582N_180100::getDSLangNum;
}

// Covers the ways to have no value: no file, a list without keys, a root of the wrong type and an
// empty path. A caller cannot tell them apart by the answer.
TEST_F(DevInfoTest, MissingFileOrKeyGivesEveryDefault) {
    const std::string missing = lists_ / "absent.QL1";
    const std::string empty = write("");
    const std::string wrongRoot = lists_ / "array.QL1";
    // A well-formed property list whose root is an array: it can be read, but it gives no
    // dictionary, so readList() turns it down.
    ds_test::writeFile(wrongRoot, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    for (const std::string& path : {missing, empty, wrongRoot, std::string()}) {
        for (const auto& l : kLimits) EXPECT_EQ((info_.*l.reader)(path), l.fallback) << l.name << " " << path;
        EXPECT_EQ(info_.getMaxScanSize(path), 0.0);
        EXPECT_FALSE(info_.getDSNameString(path));
        EXPECT_FALSE(info_.getUIMInitPath(path));
        EXPECT_FALSE(info_.getDSPrefPath(path));
        EXPECT_FALSE(info_.getPaperProfilePath(path));
    }
}

// The values lie on and just beyond the limits. Some keys fall back to the default on both sides,
// such as "ADF", where 3 gives 0; others are cut at the top only, such as "Interval", where 70000
// gives 60000 but -1 gives 15.
TEST_F(DevInfoTest, IntegerKeysClampOrFallBack) {
    struct Case {
        const char* key;
        const char* value;  // the plist element
        std::int32_t expected;
    };
    // The text rows go through leadingInteger(): " 2010 models" skips the blank and stops after
    // 2010, "abc" gives 0, which is below 1 and so becomes 72, and the long negative number
    // saturates and falls below the range, giving 10000. "<dict/>" is neither number nor text and
    // takes the default. "<true/>" is expected to read as the number 1, and 12.9 to lose its
    // fraction.
    const Case cases[] = {
        {"Language", "<integer>0</integer>", 7},
        {"Language", "<integer>-4</integer>", 7},
        {"Language", "<integer>1</integer>", 1},
        {"Language", "<string>12</string>", 12},
        {"Function", "<integer>5</integer>", 1},
        {"Function", "<integer>0</integer>", 0},
        {"ADF", "<integer>3</integer>", 0},
        {"ADF", "<integer>-1</integer>", 0},
        {"ADF", "<integer>2</integer>", 2},
        {"Network", "<integer>2</integer>", 0},
        {"Network", "<integer>1</integer>", 1},
        {"LUNE", "<integer>3</integer>", 0},
        {"LUNE", "<integer>2</integer>", 2},
        {"BitDepth", "<integer>4</integer>", 0},
        {"BitDepth", "<integer>3</integer>", 3},
        {"ModelYear", "<integer>-1</integer>", 0},
        {"ModelYear", "<string> 2010 models</string>", 2010},
        {"Interval", "<integer>-1</integer>", 15},
        {"Interval", "<integer>70000</integer>", 60000},
        {"Interval", "<integer>0</integer>", 0},
        {"Interval", "<integer>60000</integer>", 60000},
        {"Threshold", "<integer>0</integer>", 72},
        {"Threshold", "<integer>300</integer>", 255},
        {"Threshold", "<integer>1</integer>", 1},
        {"Threshold", "<integer>99999999999</integer>", 255},
        {"Threshold", "<string>abc</string>", 72},
        {"Threshold", "<real>12.9</real>", 12},
        {"Threshold", "<dict/>", 72},
        {"Threshold", "<true/>", 1},
        {"MaxHeight", "<integer>0</integer>", 30000},
        {"MaxHeight", "<integer>200000</integer>", 100000},
        {"MaxHeight", "<integer>1</integer>", 1},
        {"MaxWidth8", "<integer>0</integer>", 21000},
        {"MaxWidth8", "<integer>200000</integer>", 100000},
        {"MaxWidth16", "<integer>0</integer>", 10000},
        {"MaxWidth16", "<integer>200000</integer>", 100000},
        {"MaxWidth16", "<string>-99999999999999999999999</string>", 10000},
    };
    for (const auto& c : cases) {
        // One key to a list, so that no other value can influence the answer.
        const std::string path = write("<key>" + std::string(c.key) + "</key>" + c.value);
        EXPECT_EQ((info_.*readerOf(c.key))(path), c.expected) << c.key << " = " << c.value;
    }
}

TEST_F(DevInfoTest, MaxScanSizeClamps) {
    // Exact comparison of doubles is fine here: 12.5 and 8.25 have exact binary forms, and the
    // other results are whole numbers. Text without a number gives 0.0, the same as a missing key.
    const std::pair<const char*, double> cases[] = {
        {"<real>-2.5</real>", 0.0},    {"<integer>150</integer>", 100.0}, {"<real>12.5</real>", 12.5},
        {"<integer>7</integer>", 7.0}, {"<string>8.25</string>", 8.25},   {"<string>x</string>", 0.0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(info_.getMaxScanSize(write(std::string("<key>MaxScanSize</key>") + value)), expected) << value;
}

TEST_F(DevInfoTest, IdentityTakesTheListAndKeepsTheHostsId) {
    // The two sides of the length limit: 32 bytes and a NUL fill the 33 allowed, while one byte
    // more must give an empty name and not a shortened one.
    const std::string name32(32, 'N');
    const std::string name33(33, 'N');
    struct Case {
        std::string dsName;
        std::string expectedName;
    };
    const Case cases[] = {{name32, name32}, {name33, ""}, {"Quillora Fixture", "Quillora Fixture"}};
    for (const auto& c : cases) {
        const std::string path = write("<key>IDENTITY</key><dict><key>DSName</key><string>" + c.dsName +
                                       "</string><key>MajorNum</key><integer>2</integer>"
                                       "<key>MinorNum</key><integer>7</integer></dict>"
                                       "<key>Version</key><string>2.7.1</string>");
        TW_IDENTITY filled{};
        TW_IDENTITY host = twain_testing::hostIdentity(twain_testing::kGenericHost);
        // A value that the list does not hold, so finding it in both records shows that the Id was
        // taken from the host before its record was overwritten.
        host.Id = 4242;
        info_.getDevIdentity(&filled, &host, path);
        // Compares raw bytes, so what follows the end of each string has to match too, not just
        // the readable text.
        EXPECT_EQ(std::memcmp(&filled, &host, sizeof host), 0) << "the host gets the whole record";
        // The unary plus hands EXPECT_EQ a temporary copy of the number instead of a reference to
        // the field, which matters where a structure is packed and a field may not be aligned for
        // its type.
        EXPECT_EQ(+host.Id, 4242u);
        EXPECT_EQ(identityText(host.ProductName), c.expectedName);
        // Had the closing NUL been missing, strnlen would give the size of the whole field instead
        // of the length of the name.
        EXPECT_EQ(strnlen(host.ProductName, sizeof host.ProductName), c.expectedName.size()) << "a C string";
        EXPECT_EQ(identityText(host.Manufacturer), "PELVA");
        EXPECT_EQ(identityText(host.ProductFamily), "Quillora");
        EXPECT_EQ(identityText(host.Version.Info), "2.7.1");
        EXPECT_EQ(host.Version.MajorNum, 2);
        EXPECT_EQ(host.Version.MinorNum, 7);
        EXPECT_EQ(host.Version.Language, 13);
        EXPECT_EQ(host.Version.Country, 1);
        EXPECT_EQ(+host.ProtocolMajor, 2);
        EXPECT_EQ(+host.ProtocolMinor, TWON_PROTOCOLMINOR);
        EXPECT_EQ(+host.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
    }
}

TEST_F(DevInfoTest, IdentityOfAMissingListTouchesNothing) {
    TW_IDENTITY filled{};
    // A mark to recognise an untouched record by; a filled one would have the host's Id, or 0
    // without a host.
    filled.Id = 5;
    TW_IDENTITY host = twain_testing::hostIdentity(twain_testing::kGenericHost);
    const TW_IDENTITY before = host;
    info_.getDevIdentity(&filled, &host, lists_ / "absent.QL1");
    EXPECT_EQ(std::memcmp(&host, &before, sizeof host), 0);
    EXPECT_EQ(+filled.Id, 5u);
    // An empty identity group is enough for the record to be filled: the Id goes from 5 to 0 since
    // there is no host to take it from, and the manufacturer is a constant, not a value of the
    // list.
    info_.getDevIdentity(&filled, nullptr, write("<key>IDENTITY</key><dict/>"));  // no host record
    EXPECT_EQ(+filled.Id, 0u);
    EXPECT_EQ(identityText(filled.Manufacturer), "PELVA");
}

// A reader made to keep its first reading answers from it even after the file changes; one that
// reads afresh sees the change, and a list that could not be read is read again when it appears.
TEST_F(DevInfoTest, AKeepingReaderReadsAListOnce) {
    const std::string path =
        write("<key>ModelYear</key><integer>2008</integer><key>Language</key><integer>3</integer>");
    const std::string later = lists_ / "later.QL1";
    DSDevInfo_KV582N_180100 keeping(DSDevInfo_KV582N_180100::Reading::KeepFirst);
    // The first question reads the file and fills the single slot with it.
    EXPECT_EQ(keeping.getModelYear(path), 2008);
    // The file does not exist yet, so the default comes back. This failed reading must leave the
    // slot alone, which the 2008 expected further down confirms.
    EXPECT_EQ(keeping.getModelYear(later), 0);
    // The new text has no "Language" key, which the check of the language below relies on.
    ds_test::writeFile(path, plist("<key>ModelYear</key><integer>2011</integer>"));
    ds_test::writeFile(later, plist("<key>ModelYear</key><integer>2012</integer>"));
    EXPECT_EQ(keeping.getModelYear(path), 2008);
    // The language was not asked for before the file changed, and the new file would give the
    // default 7. Getting 3 shows that the whole list is kept, not just the answers already given.
    EXPECT_EQ(keeping.getDSLangNum(path), 3);
    EXPECT_EQ(info_.getModelYear(path), 2011);
    // The file exists now, and since its failed reading was not kept, it is read here and takes
    // the slot.
    EXPECT_EQ(keeping.getModelYear(later), 2012);
    // The kept list is now the later one: the first path is read afresh.
    EXPECT_EQ(keeping.getModelYear(path), 2011);
}

TEST_F(DevInfoTest, PathsAreRelativeToTheListsFolder) {
    // One entry for each branch of resolved(): two relative names, one of them with a subfolder,
    // an absolute path, and one that starts with "~".
    const std::string path = write(
        "<key>PATH</key><dict><key>InitPath</key><string>QLModel.xml</string></dict>"
        "<key>PROFILE</key><dict><key>Paper</key><string>Profiles/Paper.icc</string>"
        "<key>Nega</key><string>/abs/Nega.icc</string><key>Posi</key><string>~/Posi.icc</string></dict>");
    EXPECT_EQ(info_.getUIMInitPath(path), lists_ / "QLModel.xml");
    EXPECT_EQ(info_.getPaperProfilePath(path), lists_ / "Profiles/Paper.icc");
    EXPECT_EQ(info_.getNegaProfilePath(path), "/abs/Nega.icc");
    // Left as written: resolved() does not put the folder in front of it, and it does not expand
    // the home folder either.
    EXPECT_EQ(info_.getPosiProfilePath(path), "~/Posi.icc");
}

TEST_F(DevInfoTest, PrefPathTakesTheHomeFolderLiterally) {
    // The "%d%s%n" row would go wrong if the value were ever used as a format string. "%@/a/%@"
    // shows that only the first placeholder is replaced, and "/fixed/%%" that a path without one
    // comes through unchanged.
    const std::pair<const char*, std::string> cases[] = {
        {"%@/Prefs/Model", home_ / "Prefs/Model"},
        {"%@/Prefs/%d%s%n", home_ / "Prefs/%d%s%n"},
        {"%@/a/%@", home_ / "a/%@"},
        {"/fixed/%%", "/fixed/%%"},
    };
    for (const auto& [pref, expected] : cases) {
        const std::string path =
            write("<key>PATH</key><dict><key>PrefPath</key><string>" + std::string(pref) + "</string></dict>");
        EXPECT_EQ(info_.getDSPrefPath(path), expected) << pref;
    }
}

// Compares the whole key list, so a key that is added, lost or moved fails the test just as a
// wrong value does.
TEST_F(DevInfoTest, StartDictionaryKeysInOrder) {
    // "InitPath" is relative and "SMPath" absolute, so one has to gain the list's folder and the
    // other has to stay as it is.
    const std::string common =
        "<key>DeviceName</key><string>SIM</string><key>Version</key><string>1.2.0</string>"
        "<key>PATH</key><dict><key>InitPath</key><string>QLSIM.xml</string>"
        "<key>PrefPath</key><string>%@/Library/Preferences/Pelva/Quillora/SIM</string>"
        "<key>SMPath</key><string>/opt/SMParam.plist</string></dict>";
    const std::vector<std::string> withoutNetwork = {"DEVICE_NAME", "VERSION",     "PREFERENCE",         "INITXML2",
                                                     "SMPARAM",     "APPOVERRIDE", "SCAN_PROGRESS_RANGE"};
    std::vector<std::string> withNetwork = withoutNetwork;
    // The network entry is set before the others, so its key comes first and the rest keep their
    // order.
    withNetwork.insert(withNetwork.begin(), "INTERFACE");

    cf::Dictionary plain;
    info_.createSMStartDic(plain, write(common), "1");
    EXPECT_EQ(plain.keys(), withoutNetwork);
    EXPECT_FALSE(plain.contains("INTERFACE"));
    EXPECT_EQ(plain.get("SCAN_PROGRESS_RANGE").intValue(), 99);
    EXPECT_EQ(plain.get("APPOVERRIDE").stringValue(), "1");
    EXPECT_EQ(plain.get("DEVICE_NAME").stringValue(), "SIM");
    EXPECT_EQ(plain.get("VERSION").stringValue(), "1.2.0");
    EXPECT_EQ(plain.get("PREFERENCE").stringValue(), home_ / "Library/Preferences/Pelva/Quillora/SIM");
    EXPECT_EQ(plain.get("INITXML2").stringValue(), lists_ / "QLSIM.xml");
    EXPECT_EQ(plain.get("SMPARAM").stringValue(), "/opt/SMParam.plist");

    // "INTERFACE" is the list's own object, whatever it holds.
    cf::Dictionary network;
    info_.createSMStartDic(network, write(common + "<key>Network</key><integer>2</integer>"), "0");
    EXPECT_EQ(network.keys(), withNetwork);
    // 2 lies outside the range that getNetworkFunction() accepts, so this also shows that the
    // value does not pass through that reader on its way.
    EXPECT_EQ(network.get("INTERFACE"), cf::Value(2));
    EXPECT_EQ(network.get("APPOVERRIDE").stringValue(), "0");

    // Nothing without a dictionary or a list; a list without the values leaves their keys out.
    info_.createSMStartDic(cf::Dictionary::null(), write(common), "1");
    cf::Dictionary none;
    info_.createSMStartDic(none, lists_ / "absent.QL1", "1");
    EXPECT_TRUE(none.empty());
    // A readable list without values still yields the two keys that do not come from it, unlike
    // the unreadable list above, which yields nothing.
    cf::Dictionary bare;
    info_.createSMStartDic(bare, write(""), "1");
    EXPECT_EQ(bare.keys(), (std::vector<std::string>{"APPOVERRIDE", "SCAN_PROGRESS_RANGE"}));
}

TEST_F(DevInfoTest, StartDictionaryMakesThePreferenceFolders) {
    const auto folder = [&](const char* sub) { return home_ / sub; };
    // Gives the permission bits, or 0 when the path cannot be examined, so a folder that was not
    // made fails the comparison with 0700.
    const auto mode = [](const std::string& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    };
    // The "%d" in the folder name has to arrive on disk as it stands, so the path must not be
    // taken for a format on the way to the folder's creation either.
    const std::string list = write(
        "<key>PATH</key><dict><key>PrefPath</key><string>%@/Library/Preferences/Pelva/Quillora/M%d</string>"
        "</dict>");

    // A fresh home gets the user's preferences folder, private to the user, and the source's own.
    cf::Dictionary first;
    info_.createSMStartDic(first, list, "1");
    EXPECT_EQ(mode(folder("Library")), 0700u);
    EXPECT_EQ(mode(folder("Library/Preferences")), 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(folder("Library/Preferences/Pelva/Quillora/M%d")));
    // Removed so that the second call has to make these folders again under the other umask; a
    // folder that is already there would not show the mode it is created with.
    std::filesystem::remove_all(folder("Library/Preferences/Pelva"));

    const mode_t previous = umask(077);
    cf::Dictionary second;
    info_.createSMStartDic(second, list, "1");
    // The umask belongs to the whole process, so it is put back before the checks, and nothing
    // created later is affected by it.
    umask(previous);
    EXPECT_EQ(second.get("PREFERENCE").stringValue(), folder("Library/Preferences/Pelva/Quillora/M%d"));
    for (const char* sub :
         {"Library/Preferences/Pelva", "Library/Preferences/Pelva/Quillora", "Library/Preferences/Pelva/Quillora/M%d"})
        EXPECT_EQ(mode(folder(sub)), 0700u) << sub;  // the user's settings: theirs alone, whatever the umask
}

TEST_F(DevInfoTest, UsageLogParameters) {
    // "DEVICE_NAME" is a key of the start dictionary too, but there it is filled from
    // "DeviceName"; this list has only the usage log's own key.
    const std::string list = write(
        "<key>Version</key><string>3.1</string>"
        "<key>DeviceNameForALM</key><string>Quillora SIM</string>");
    cf::Dictionary dic;
    info_.createALMTwainParam(dic, list);
    EXPECT_EQ(dic.get("QL_VERSION").stringValue(), "3.1");
    EXPECT_EQ(dic.get("DEVICE_NAME").stringValue(), "Quillora SIM");
    cf::Dictionary none;
    info_.createALMTwainParam(none, lists_ / "absent.QL1");
    EXPECT_TRUE(none.empty());
}

// The lists the build ships are read whole by the readers.
TEST_F(DevInfoTest, ShippedModelLists) {
    struct Model {
        const char* folder;
        std::int32_t adf, lune, bitDepth, year;
    };
    // The columns are folder, "ADF", "LUNE", "BitDepth" and "ModelYear". A change of one of these
    // values in a model's list has to be made here as well, or this test fails.
    const Model models[] = {{"sim-ccd2", 1, 1, 2, 2011}, {"sim-cis", 2, 0, 0, 2008}, {"sim-ccd4", 0, 2, 3, 2010}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.folder);
        // QL_SOURCE_DIR has to be defined as a string when the test is compiled; the lists are
        // read from the source tree.
        const std::string path = std::string(QL_SOURCE_DIR) + "/resources/models/" + m.folder + "/PelvaDevice.QL1";
        EXPECT_EQ(info_.getADFFunction(path), m.adf);
        EXPECT_EQ(info_.getLUNEFunction(path), m.lune);
        EXPECT_EQ(info_.get16bitFunction(path), m.bitDepth);
        EXPECT_EQ(info_.getModelYear(path), m.year);
        EXPECT_EQ(info_.getNetworkFunction(path), 0);
        EXPECT_TRUE(info_.getDSNameString(path));
        cf::Dictionary dic;
        // This makes folders as well, which end up under the temporary HOME.
        info_.createSMStartDic(dic, path, "1");
        // Six keys come from the list and two are set regardless of it, so each model has to give
        // the network entry, device name, version, preference path, init path and scan module
        // path. The network key has to be present even though its value reads as 0 above.
        EXPECT_EQ(dic.size(), 8u) << "every key, \"INTERFACE\" included";
    }
}

}  // namespace
