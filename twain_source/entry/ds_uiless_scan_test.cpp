// The window-less scan request: what the negotiated values and the preferences make of it, and
// the requests that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/cf/plist.h"
#include "platform/colour/testing/icc_writer.h"
#include "platform/sys/testing/sys_testing.h"
#include "scan_module/files/temporary_folder.h"
#include "twain_source/testing/ds_test_fixture.h"

namespace {

using ds_test::OpenSource;

// Sets the source's fields directly, asks getScanInfoForSM for a scan, and reads the answer either
// as the dictionary built for the scan module or as the ScanInfo itself. A null answer means the
// request was refused, and startScanForUILess must then report it. The table-driven tests rebuild
// the fixture for each row, so one row's settings do not reach the next. The preference tests
// point mPrefPathStr at a path under QL_BINARY_DIR before they ask, because the preferences and
// the default temporary folder are looked up from it.
class UILessRequest : public OpenSource {
protected:
    // The base opens the source first; the fields below are then written over what it set up.
    // State and mode are assigned directly, so no enable call runs before a request.
    void SetUp() override {
        OpenSource::SetUp();
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsUILessMode = 1;
        ds().mModelYear = 2010;
        // The whole platen at 75 dpi: 637 x 876.
        ds().mImageWidth = 637;
        ds().mImageLength = 876;
    }
    // The request as it travels to the scan module.
    cf::Dictionary request() {
        // A refused request comes back as an empty pointer and leaves here as a null dictionary,
        // which the tests check with !r. The dictionary is built before Free_ScanInfo takes the
        // info back, so this order must stay.
        std::unique_ptr<ScanInfo> info = ds().getScanInfoForSM();
        if (!info) return cf::Dictionary::null();
        cf::Dictionary d = TWAIN_CreateDictionary_ScanInfo(*info);
        Free_ScanInfo(info);
        return d;
    }
    // An index past the end gives a null dictionary, so a request with too few crop items fails
    // the value checks instead of reading outside the array.
    static cf::Dictionary crop(const cf::Dictionary& r, std::size_t i) {
        const cf::Array crops = r.get("CropItem").array();
        return i < crops.size() ? crops.at(i).dictionary() : cf::Dictionary::null();
    }
    static std::int64_t at(const cf::Dictionary& d, const char* key) { return d.get(key).intValue(); }
};

TEST_F(UILessRequest, TheDefaultRequest) {
    const cf::Dictionary r = request();
    ASSERT_TRUE(r);
    EXPECT_EQ(at(r, "OnePass"), 0);
    // A single scan area still travels as two items: both carry the resolution, and the rectangle
    // is checked in item 1.
    EXPECT_EQ(r.get("CropItem").array().size(), 2u);
    EXPECT_EQ(at(r, "InputSource"), 0);
    EXPECT_EQ(at(r, "Rotation"), 0);
    EXPECT_EQ(at(r, "BitDepth"), 8);
    EXPECT_EQ(at(r, "INVERT_ADF"), 0);
    EXPECT_EQ(at(r, "Calibration"), 0);
    const cf::Dictionary setting = r.get("ScanSetting").dictionary();
    EXPECT_EQ(at(setting, "ColorMode"), 2);
    EXPECT_EQ(at(setting, "ColorSetting"), 0);
    EXPECT_DOUBLE_EQ(setting.get("MonitorGamma").realValue(), 1.8);
    EXPECT_EQ(at(setting, "UiLess"), 2);
    EXPECT_EQ(at(crop(r, 0), "Resolution"), 75);
    const cf::Dictionary c = crop(r, 1);
    EXPECT_EQ(at(c, "Resolution"), 75);
    EXPECT_EQ(at(c, "RangeMode"), 1);
    EXPECT_DOUBLE_EQ(c.get("Scale").realValue(), 100.0);
    const cf::Dictionary rect = c.get("ScanRect").dictionary();
    // At 75 dpi the rectangle is the layout unchanged, in pixels: 637 / 75 is about 8.5 inches and
    // 876 / 75 about 11.7.
    EXPECT_EQ(rect.get("width").realValue(), 637);
    EXPECT_EQ(rect.get("height").realValue(), 876);
}

// Each row changes a few fields of the fresh default setup through set, then states whether the
// request is refused. A refused row has no check, as there is no dictionary to read.
TEST_F(UILessRequest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void(QLTWAIN_KV582N_180100&)> set;
        bool refused;
        std::function<void(const cf::Dictionary&)> check;
    };
    // Takes the last crop item, which is item 1 in the default two-item request and the one that
    // holds the scan rectangle.
    const auto cropOf = [](const cf::Dictionary& r) {
        const cf::Array crops = r.get("CropItem").array();
        return crops.at(crops.size() - 1).dictionary();
    };
    const auto rectOf = [&](const cf::Dictionary& r) { return cropOf(r).get("ScanRect").dictionary(); };
    // For the orientation rows the result runs opposite to the angle: 90 gives Rotation 3, 270
    // gives 1, and a value that is not known falls back to 0 instead of refusing the scan.
    const Case cases[] = {
        {"no layout", [](auto& d) { d.mImageWidth = d.mImageLength = 0; }, true, nullptr},
        {"automatic scan 2, metric",
         [](auto& d) {
             d.mAutoScan = 2;
             sys::testing::setMetric(true);
         },
         false,
         [&](const cf::Dictionary& r) {
             // The 637 x 876 layout gives way to an A4 page at 300 dpi: 210 mm / 25.4 * 300 =
             // 2480.3 and 297 mm / 25.4 * 300 = 3507.9, both cut to whole pixels.
             EXPECT_EQ(rectOf(r).get("width").realValue(), 2480);
             EXPECT_EQ(rectOf(r).get("height").realValue(), 3507);
             EXPECT_EQ(at(cropOf(r), "Resolution"), 300);
             EXPECT_EQ(at(r.get("ScanSetting").dictionary(), "ColorMode"), 2);
         }},
        {"automatic scan 2, US",
         [](auto& d) {
             d.mAutoScan = 2;
             sys::testing::setMetric(false);
         },
         false,
         [&](const cf::Dictionary& r) {
             // The same mode with US units gives a Letter page: 8.5 * 300 = 2550 and 11 * 300 =
             // 3300.
             EXPECT_EQ(rectOf(r).get("width").realValue(), 2550);
             EXPECT_EQ(rectOf(r).get("height").realValue(), 3300);
         }},
        {"orientation 90", [](auto& d) { d.mCurOrientation = TWOR_ROT90; }, false,
         [&](const cf::Dictionary& r) { EXPECT_EQ(at(r, "Rotation"), 3); }},
        {"orientation 270", [](auto& d) { d.mCurOrientation = TWOR_ROT270; }, false,
         [&](const cf::Dictionary& r) { EXPECT_EQ(at(r, "Rotation"), 1); }},
        {"an unknown orientation", [](auto& d) { d.mCurOrientation = 7; }, false,
         [&](const cf::Dictionary& r) { EXPECT_EQ(at(r, "Rotation"), 0); }},
        {"RuZE on the feeder",
         [](auto& d) {
             d.mRuZE = 1;
             d.mScanningMode = ds::kScanningFeeder;
         },
         false,
         [&](const cf::Dictionary& r) {
             // The feeder drops the setting to 0, while the same mRuZE of 1 on the platen, in the
             // next row, arrives as 2.
             EXPECT_EQ(at(cropOf(r), "RuZE"), 0);
             EXPECT_EQ(at(r, "InputSource"), 1);
         }},
        {"RuZE on the platen", [](auto& d) { d.mRuZE = 1; }, false,
         [&](const cf::Dictionary& r) { EXPECT_EQ(at(cropOf(r), "RuZE"), 2); }},
        {"20000 dpi", [](auto& d) { d.mXResCurrentValue = 20000; }, true, nullptr},
        {"16 bits from the feeder",
         [](auto& d) {
             d.mCurBitDepth = 16;
             // With 3 here the feeder still refuses 16 bits; the next row is accepted with 1 on
             // the default input.
             d.m16bitSupported = 3;
             d.mScanningMode = ds::kScanningFeeder;
         },
         true, nullptr},
        {"16-bit RGB on a platen that has it",
         [](auto& d) {
             d.mCurBitDepth = 16;
             d.m16bitSupported = 1;
         },
         false, [&](const cf::Dictionary& r) { EXPECT_EQ(at(r, "BitDepth"), 16); }},
        {"0.1 inch at 300 dpi",
         [](auto& d) {
             d.mXResCurrentValue = 300;
             // 30 pixels / 300 dpi = 0.1 inch wide. The length is 900 / 300 = 3 inches, so the
             // width is what gets the area refused.
             d.mImageWidth = 30;
             d.mImageLength = 900;
         },
         true, nullptr},
        {"automatic rotation swaps a wide area",
         [](auto& d) {
             d.mAutoRotateImage = 1;
             d.mXResCurrentValue = 300;
             // Wider than long, so the request carries the sides exchanged: 3000 x 2000 becomes
             // 2000 x 3000.
             d.mImageWidth = 3000;
             d.mImageLength = 2000;
         },
         false,
         [&](const cf::Dictionary& r) {
             EXPECT_EQ(at(r, "AutoHV"), 2);
             EXPECT_EQ(rectOf(r).get("width").realValue(), 2000);
             EXPECT_EQ(rectOf(r).get("height").realValue(), 3000);
         }},
        {"a pixel type outside the three", [](auto& d) { d.mCurPixelType = 3; }, true, nullptr},
        {"a threshold beyond a byte", [](auto& d) { d.mThreshold = 400; }, false,
         [&](const cf::Dictionary& r) {
             // 400 is held at 255 rather than refused, and both copies, in the scan setting and in
             // the crop item, must agree.
             EXPECT_EQ(at(r.get("ScanSetting").dictionary(), "Threshold"), 255);
             EXPECT_EQ(at(cropOf(r), "Threshold"), 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest runs SetUp once per test, not per row. The first TearDown here closes the
        // source it opened, and its own final TearDown closes the one from the last row, so the
        // calls stay paired.
        TearDown();
        SetUp();
        c.set(ds());
        const cf::Dictionary r = request();
        // !r is true for a refusal, so this one line catches both a wrongly accepted and a wrongly
        // refused row.
        EXPECT_EQ(!r, c.refused);
        if (r && c.check) c.check(r);
        if (c.refused) {
            // The scan start reports the refusal as message 1110.
            EXPECT_EQ(ds().startScanForUILess(), 255);
            EXPECT_EQ(deviceError(), 1110);
            // The refusal goes out through the device error alone; the three error numbers must
            // stay zero.
            EXPECT_EQ(ds().mErrNum, (std::array<std::int32_t, 3>{0, 0, 0}));
        }
    }
}

TEST_F(UILessRequest, BrightnessPostsAClampedToneTable) {
    struct Case {
        std::int32_t brightness;
        std::int64_t entry;
    };
    // The expected entries fit 128 + brightness * 128 / 1000, held to 0..255: 1000 gives 256 and
    // is held at 255, -1000 gives 0, and 8 gives 129.02, cut to 129.
    for (const Case& c : {Case{1000, 255}, Case{-1000, 0}, Case{8, 129}}) {
        SCOPED_TRACE(c.brightness);
        TearDown();
        SetUp();
        // Made after SetUp because it is tied to the current source, and before request() so that
        // it sees the post. It goes out of scope at the end of the row, ahead of the next
        // TearDown.
        ds_test::Watch gamma("Set_User_Gamma", &ds());
        ds().mBrightness = c.brightness;
        const cf::Dictionary r = request();
        ASSERT_TRUE(r);
        ASSERT_EQ(gamma.count(), 1u);
        const cf::Dictionary tone = gamma.last().get("ToneParam").dictionary();
        // All four entries get the same value, while the contrast, left alone, is expected at 128.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tone.get("Brightness").array().at(i).intValue(), c.entry);
        EXPECT_EQ(tone.get("Contrast").array().at(0).intValue(), 128);
        EXPECT_EQ(gamma.last().get("Size").intValue(), 65536);
        // The crop item must also be marked as having a user gamma, to go with the table that was
        // posted.
        EXPECT_EQ(at(crop(r, 1), "UserGamma"), 1);
    }
}

TEST_F(UILessRequest, PreferencesChooseColourMatchingAndProfiles) {
    // The trailing slash matters: file names are appended to this string as they are, here and in
    // the temporary folder expected below.
    const std::string prefs = std::string(QL_BINARY_DIR) + "/memxfer-prefs/";
    std::filesystem::create_directories(prefs);
    const std::string profile = prefs + "paper.icc";
    ASSERT_TRUE(colour::testing::WriteSRGBProfile(profile));
    cf::Dictionary color;
    color.set("ColorSync", 1);
    color.set("InProfileFilePath", profile);
    cf::Dictionary root;
    root.set("Color", color);
    root.set("LampOffTime", 30);
    root.set("QuietMode", true);
    ASSERT_TRUE(cf::writePlistFile(prefs + "Preference.xml", root));
    ds().mPrefPathStr = prefs;
    EXPECT_EQ(ds().getLampOffTime(), 30);
    // Read as a ScanInfo, not through request(), to reach the profile location and temporary path
    // directly; it has to be freed after the last check.
    std::unique_ptr<ScanInfo> info = ds().getScanInfoForSM();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Setting.ColorSetting, 1);
    EXPECT_EQ(info->Silent, 1);
    // Location type 5 goes with the u.path member, which the next check reads.
    EXPECT_EQ(info->Setting.ColorSync.SourceProfile.locType, 5);
    EXPECT_EQ(std::string(info->Setting.ColorSync.SourceProfile.u.path), profile);
    // The preferences name no TempFilePath, so the pages go to temp/ inside the preferences
    // folder.
    EXPECT_EQ(info->Setting.temporaryPath, prefs + "temp/");
    Free_ScanInfo(info);
    std::filesystem::remove_all(prefs);
}

// A preferences folder that cannot be made (its parent is a file, as in a home whose Library is
// not a folder): the scan's files go to the private temporary folder and nothing is made in the
// home.
TEST_F(UILessRequest, AnUncreatablePreferencesFolderGivesThePrivateTemporaryFolder) {
    const std::filesystem::path home = std::string(QL_BINARY_DIR) + "/uiless-blocked-home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    { std::ofstream(home / "Library") << "not a folder\n"; }
    // Library is a regular file in this home, so no folder can be made beneath it.
    ds().mPrefPathStr = (home / "Library/Preferences/Pelva/").string();
    std::unique_ptr<ScanInfo> info = ds().getScanInfoForSM();
    ASSERT_TRUE(info);
    // Copied into a string of its own, because the info is freed before the path is checked.
    const std::string temp = info->Setting.temporaryPath;
    Free_ScanInfo(info);
    // Stops the test here if the path is empty, since back() on an empty string is undefined.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    // Private: the folder of no other account.
    EXPECT_EQ(std::filesystem::status(temp).permissions(), std::filesystem::perms::owner_all) << temp;
    // The process's private folder, the one the scan module makes when it first needs a name.
    EXPECT_EQ(temp, DefaultTemporaryFolder());
    // rfind with position 0 compares only at the start, so npos means the path does not begin with
    // the home folder.
    EXPECT_EQ(temp.rfind(home.string(), 0), std::string::npos) << temp;
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "Library"));
    std::filesystem::remove_all(home);
}

// A temporary folder named without its trailing "/": the page files go inside it, as the user
// interface's reader has them.
TEST_F(UILessRequest, ATemporaryFolderWithoutItsSlashHoldsThePages) {
    const std::string prefs = std::string(QL_BINARY_DIR) + "/uiless-temp-prefs/";
    const std::string pages = std::string(QL_BINARY_DIR) + "/uiless-temp-pages";
    std::filesystem::remove_all(prefs);
    std::filesystem::create_directories(prefs);
    std::filesystem::create_directories(pages);
    // Both spellings must give the same path with exactly one slash. Without it, a page name
    // appended to the folder would land beside the folder, not inside it.
    for (const std::string& named : {pages, pages + "/"}) {
        cf::Dictionary root;
        root.set("TempFilePath", named);
        ASSERT_TRUE(cf::writePlistFile(prefs + "Preference.xml", root));
        ds().mPrefPathStr = prefs;
        EXPECT_EQ(ds().getUILessTempPath(), pages + "/") << named;
    }
    std::filesystem::remove_all(prefs);
    std::filesystem::remove_all(pages);
}

// A FIFO planted as the preferences file and as the profile it names: nothing waits for a writer
// that never comes; the defaults stand, and the planted file is said once. A missing file (a new
// user's) is not.
TEST_F(UILessRequest, PlantedFifosAreNotWaitedFor) {
    const std::string prefs = std::string(QL_BINARY_DIR) + "/uiless-fifo-prefs/";
    std::filesystem::remove_all(prefs);
    std::filesystem::create_directories(prefs);
    ds().mPrefPathStr = prefs;
    testing::internal::CaptureStderr();
    // No preferences file exists yet: the default of 12 comes back and nothing is printed.
    EXPECT_EQ(ds().getLampOffTime(), 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Opening a FIFO for reading normally blocks until a writer opens it, so a reader that did not
    // look at the file type first would hang the test here.
    ASSERT_EQ(::mkfifo((prefs + "Preference.xml").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ds().getLampOffTime(), 12);
    // The second read falls back to 12 again but adds no second line; the captured text below
    // holds the message once.
    EXPECT_EQ(ds().getLampOffTime(), 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "twain_source: cannot read " + prefs +
                  "Preference.xml: not a regular file; the preferences' defaults are used\n");
    // Frees the name for the real preferences file written below, which has to be readable to lead
    // to the profile.
    std::filesystem::remove(prefs + "Preference.xml");

    const std::string profile = prefs + "paper.icc";
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    cf::Dictionary color;
    color.set("ColorSync", 1);
    color.set("InProfileFilePath", profile);
    cf::Dictionary root;
    root.set("Color", color);
    ASSERT_TRUE(cf::writePlistFile(prefs + "Preference.xml", root));
    std::unique_ptr<ScanInfo> info = ds().getScanInfoForSM();
    // An unreadable profile does not refuse the scan; the request is still made.
    ASSERT_TRUE(info);
    Free_ScanInfo(info);
    std::filesystem::remove_all(prefs);
}

}  // namespace
