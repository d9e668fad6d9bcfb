// A "Preference.xml" that the preference record writes, read by the data source's window-less
// reader: the two must agree on keys, kinds and nesting.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cf/plist.h"
#include "platform/colour/testing/icc_writer.h"
#include "twain_source/testing/ds_test_fixture.h"
#include "ui/module/models/preference_info.h"

namespace {

class PreferenceFile : public ds_test::OpenSource {
protected:
    void SetUp() override {
        OpenSource::SetUp();
        // A window-less request over the whole platen at 75 dpi.
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsUILessMode = 1;
        ds().mImageWidth = 637;
        ds().mImageLength = 876;
    }
};

TEST_F(PreferenceFile, WrittenByTheRecordReadByTheDataSource) {
    const std::string prefs = std::string(QL_BINARY_DIR) + "/uim-records-compat-prefs/";
    std::filesystem::remove_all(prefs);
    std::filesystem::create_directories(prefs + "scans");
    const std::string paper = prefs + "paper.icc", nega = prefs + "nega.icc", display = prefs + "display.icc";
    for (const std::string& p : {paper, nega, display}) ASSERT_TRUE(colour::testing::WriteSRGBProfile(p));

    ZEZ1800_PreferenceInfo record;
    record.setLampTime(28);
    record.setMonitorGamma(2.2);
    record.setColorSetting(3, 1);
    record.setColorSetting(1, 2);
    record.setInputPf_FilePath(0, paper);
    record.setInputPf_FilePath(1, nega);
    record.setOutputPf_FilePath(display);
    record.setTempPath(prefs + "scans");
    record.setQuietMode(true);
    ASSERT_TRUE(cf::writePlistFile(prefs + "Preference.xml", record.getDictionary()));
    ds().mPrefPathStr = prefs;

    EXPECT_EQ(ds().getLampOffTime(), 28);
    EXPECT_EQ(ds().getColorSetting(kSMColourGray), 2);
    EXPECT_EQ(ds().getUILessTempPath(), prefs + "scans/");
    EXPECT_EQ(ds().getUILessScanInfo()[3], 1);
    EXPECT_EQ(std::string(ds().getInputProfileLoc(0).u.path), paper);
    EXPECT_EQ(std::string(ds().getOutputProfileLoc().u.path), display);
    std::unique_ptr<ScanInfo> info = ds().getScanInfoForSM();
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->Setting.MonitorGamma, 2.2);
    EXPECT_EQ(info->Setting.ColorSetting, 1);
    EXPECT_EQ(std::string(info->Setting.ColorSync.SourceProfile.u.path), paper);
    EXPECT_EQ(info->Setting.temporaryPath, prefs + "scans/");
    Free_ScanInfo(info);
    std::filesystem::remove_all(prefs);
}

}  // namespace
