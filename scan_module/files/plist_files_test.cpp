/*
 * Tests saving and loading property lists, through the preference methods of smif_files_5 and
 * directly through LoadPlist and SavePlist. Lists built here are saved, read back and compared.
 * Saves that must fail are checked for leaving the old file's bytes and the folder's entries
 * unchanged.
 */
#include "scan_module/files/plist_files.h"

#include <gtest/gtest.h>

#include "scan_module/files/smif_files.h"
#include "scan_module/testing/file_test_support.h"

namespace {

using smtest::ScratchFolder;

// Mixes an integer, a real, a string and, inside an array, raw data, so that a round trip covers
// nesting and several value types.
cf::Dictionary sampleSettings() {
    cf::Dictionary d;
    d.set("Resolution", 300);
    d.set("Gamma", 2.2);
    d.set("TemporaryPath", "/tmp/x/");
    cf::Array crops;
    crops.push_back(cf::Value::data("\x01\x02\x03", 3));
    d.set("crops", crops);
    return d;
}

TEST(SmPlistFiles, PreferenceListsRoundTripAndNilRemoves) {
    ScratchFolder dir;
    smif_files_5 files;
    files.SetPreferencePath(dir.path());
    const cf::Dictionary settings = sampleSettings();
    ASSERT_EQ(files.SavePropertyListToPreferences("smp.sm", settings), 0);
    const cf::Dictionary back = files.NewNSDictionaryFromPropertyListFile("smp.sm");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back == settings);
    EXPECT_FALSE(files.NewNSArrayFromPropertyListFile("smp.sm"));  // of another kind

    cf::Array list;
    list.push_back("a");
    ASSERT_EQ(files.SavePropertyListToPreferences("list.sm", list), 0);
    EXPECT_EQ(files.NewNSArrayFromPropertyListFile("list.sm").size(), 1u);

    // A null list means removal: the file goes, and removing an absent one also returns 0. An
    // empty name is refused.
    EXPECT_EQ(files.SavePropertyListToPreferences("smp.sm", cf::Value()), 0);
    EXPECT_FALSE(smtest::exists(dir.file("smp.sm")));
    EXPECT_EQ(files.SavePropertyListToPreferences("absent.sm", cf::Value()), 0);
    EXPECT_EQ(files.SavePropertyListToPreferences("", settings), -1);
    EXPECT_FALSE(files.NewNSDictionaryFromPropertyListFile("absent.sm"));
    EXPECT_FALSE(LoadPlist(dir.file("absent.sm")));
}

TEST(SmPlistFiles, AFailedSaveKeepsTheOldFile) {
    ScratchFolder dir;
    const std::string path = dir.file("bk2.sm");
    ASSERT_EQ(SavePlist(sampleSettings(), path), 0);
    const auto old = smtest::readFile(path);

    cf::Dictionary unstorable;
    unstorable.set("carrier", cf::Value::object(std::make_shared<int>(1)));
    // 6,000,000 bytes of data take more than 7,864,320 bytes of base64 text.
    cf::Dictionary tooLong;
    tooLong.set("image", cf::Value(cf::Bytes(6000000, 0x5A)));
    for (const cf::Dictionary& bad : {unstorable, tooLong}) {
        EXPECT_EQ(SavePlist(bad, path), -1);
        EXPECT_EQ(smtest::readFile(path), old);
    }
    // The one entry is the old list; a temporary file left by a failed save would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no leftovers

    cf::Dictionary large;  // about 6.7 MB of text: below the limit
    // 5,000,000 bytes become 6,666,668 base64 characters, which leaves room for the markup.
    large.set("image", cf::Value(cf::Bytes(5000000, 0x5A)));
    EXPECT_EQ(SavePlist(large, path), 0);
    EXPECT_EQ(SavePlist(sampleSettings(), dir.file("missing/x.sm")), -1);
}

}  // namespace
