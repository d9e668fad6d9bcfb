// The scan module's usage report: which page counter makes a first page, the reported crop, the
// film kind, the data size and the last error, posted with the module as sender.
#include <gtest/gtest.h>

#include <memory>

#include "scan_module/chain/film_geometry.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_recorder.h"
#include "scan_module/usage/alm_info.h"

namespace {

// Each test gets a freshly initialised module and sets its fields by hand to the state a scan
// would have left, so ALMNotify can be called without running a scan.
class ALMNotifyTest : public ::testing::Test {
protected:
    void SetUp() override { module.Initialize(nullptr); }
    void TearDown() override { module.Terminate(); }

    static ScanInfo request(int crops) {
        ScanInfo s;
        s.crop_num = crops;
        for (int i = 0; i < crops; ++i) s.CropItem[i] = std::make_shared<CropSetting>();
        s.targetCrop = crops > 1 ? 1 : 0;
        return s;
    }
    // The one report that ALMNotify posts for `s`, decoded.
    ScanInfo report(const ScanInfo& s) {
        // Created before the call, because it has to be listening when the post is made, and bound
        // to this module as sender.
        sm_testing::Recorder posts(alm::kALM_NOTIFY_FROM_SM, &module);
        module.ALMNotify(s);
        EXPECT_EQ(posts.count(), 1u);
        ScanInfo out;
        if (posts.count() == 1) GetDictionary_ScanInfo(posts.posts()[0].userInfo, out);
        return out;
    }

    ScanInterface_5 module;
};

TEST_F(ALMNotifyTest, FirstPageComesFromTheCounterOfTheScanKind) {
    // The page sources in a row differ where it matters. In the first one compression decides, so
    // YX_SCAN_PAGE 1 gives Scan1st 1, while ADF_Page 5 or target crop 2 would give 0.
    struct Row {
        const char* name;
        std::int32_t compression, inputSource, yxPage, adfPage, targetCrop, scan1st;
    };
    const Row rows[] = {
        {"compressed, first page", 1, 0, 1, 5, 2, 1},        {"compressed, second page", 1, 0, 2, 1, 1, 0},
        {"one-sided feeder, first sheet", 0, 1, 4, 1, 2, 1}, {"two-sided feeder, second sheet", 0, 2, 1, 2, 1, 0},
        {"feeder 8, first sheet", 0, 8, 0, 1, 1, 1},         {"platen, first crop", 0, 0, 3, 3, 1, 1},
        {"platen, second crop", 0, 0, 1, 1, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScanInfo s = request(3);
        // Set on crop 0, since that is where ALMNotify reads the compression, even when another
        // crop is the target.
        s.CropItem[0]->COMPRESSION = row.compression;
        s.InputSource = row.inputSource;
        s.targetCrop = row.targetCrop;
        module.YX_SCAN_PAGE = row.yxPage;
        module.ADF_Page = row.adfPage;
        EXPECT_EQ(report(s).Scan1st, row.scan1st);
    }
}

TEST_F(ALMNotifyTest, MissingTargetCropIsReportedAsCropZero) {
    ScanInfo s = request(2);
    // Only crops 0 and 1 exist, so 7 lies beyond crop_num and -1 below 0; hasCrop must reject both
    // before CropItem is indexed.
    s.targetCrop = 7;
    EXPECT_EQ(report(s).targetCrop, 0);
    s.targetCrop = -1;
    EXPECT_EQ(report(s).targetCrop, 0);
}

TEST_F(ALMNotifyTest, FilmKindComesFromTheSearchResultOrThePreviousScan) {
    ScanInfo s = request(2);
    s.InputSource = kSMSourceFilmPositive;
    // No search result is set yet, so the kind comes from the previous scan: 1 + 1 = 2. Once csr
    // is set below it takes precedence, and its type 2 is reported as 3.
    module.filmTypeBefore = 1;
    EXPECT_EQ(report(s).ALMFilmDetectType1P1, 2);
    module.csr = std::make_shared<FilmCropInfo>();
    module.csr->count = 1;
    module.csr->cell[0].DetectType1 = 2;
    EXPECT_EQ(report(s).ALMFilmDetectType1P1, 3);
    s.InputSource = kSMSourcePlaten;  // not film: left as the request has it
    s.ALMFilmDetectType1P1 = 0;
    EXPECT_EQ(report(s).ALMFilmDetectType1P1, 0);
}

TEST_F(ALMNotifyTest, DataSizeAndLastErrorGoIntoTheReportNotTheRequest) {
    ScanInfo s = request(2);
    s.Setting.ColorMode = 2;
    EXPECT_EQ(report(s).CropItem[1]->ALMDataSize, 0);  // no transfer bitmap

    module.twainBitmap = std::make_shared<smBITMAP_5>();
    module.twainBitmap->width = 13;
    module.twainBitmap->height = 10;
    // 13 pixels of 3 bytes by 10 rows. Colour reports this size as it is; black and white ignores
    // it and computes (13 + 7) / 8 = 2 bytes a row, times 10 rows = 20.
    module.twainBitmap->bitmap_size = 390;
    module.last_error = 0x10010000;
    ScanInfo colour = report(s);
    EXPECT_EQ(colour.CropItem[1]->ALMDataSize, 390);
    EXPECT_EQ(colour.LastError, 0x10010000);

    s.Setting.ColorMode = 0;  // black and white: packed bits
    EXPECT_EQ(report(s).CropItem[1]->ALMDataSize, 20);

    // Copying a ScanInfo copies just the pointers to its crops, so this holds because ALMNotify
    // clones the target crop before it writes the size.
    EXPECT_EQ(s.CropItem[1]->ALMDataSize, 0);
    EXPECT_EQ(s.LastError, 0);
    EXPECT_EQ(s.Scan1st, 0);
    module.twainBitmap.reset();
}

TEST_F(ALMNotifyTest, RequestWithoutAFirstCropPostsNothing) {
    sm_testing::Recorder posts(alm::kALM_NOTIFY_FROM_SM, nullptr);
    module.ALMNotify(request(0));
    EXPECT_EQ(posts.count(), 0u);
}

}  // namespace

// Slot 4 has a table, so its masks go out. Slot 5 has masks but no table and slot 0 fails the n >
// 0 test, so both leave the crop's three fields at 0.
TEST(ALMNotifyMasks, TheStoredToneTablesChangeMasksGoIntoTheReportedCrop) {
    ScanInterface_5 module;
    module.Initialize(nullptr);
    module.ugt[4] = std::make_unique<UserGamma>();
    module.ugt_masks[4] = UserGammaMasks{1, 4, 8};
    module.ugt_masks[5] = UserGammaMasks{2, 2, 2};  // no table in slot 5: its masks do not count
    for (const auto& [slot, expected] :
         {std::pair{4, UserGammaMasks{1, 4, 8}}, std::pair{5, UserGammaMasks{}}, std::pair{0, UserGammaMasks{}}}) {
        SCOPED_TRACE(slot);
        ScanInfo s;
        s.crop_num = 1;
        s.CropItem[0] = std::make_shared<CropSetting>();
        s.CropItem[0]->UserGamma = slot;
        sm_testing::Recorder posts(alm::kALM_NOTIFY_FROM_SM, &module);
        module.ALMNotify(s);
        ASSERT_EQ(posts.count(), 1u);
        ScanInfo out;
        GetDictionary_ScanInfo(posts.posts()[0].userInfo, out);
        ASSERT_TRUE(out.CropItem[0]);
        EXPECT_EQ(out.CropItem[0]->ALMBrightnessContrast, expected.adjustment);
        EXPECT_EQ(out.CropItem[0]->ALMHistogram, expected.point);
        EXPECT_EQ(out.CropItem[0]->ALMToneCurve, expected.curve);
        EXPECT_EQ(s.CropItem[0]->ALMBrightnessContrast, 0) << "the request itself is left alone";
    }
    module.Terminate();
}
