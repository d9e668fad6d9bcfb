// Mode switches, the device start's progress kind and the work-bitmap helpers.
#include <gtest/gtest.h>

#include "scan_module/session/scan_interface.h"

namespace {

TEST(ScanModes, SwitchTable) {
    struct Row {
        std::int32_t from;
        void (ScanInterface_5::*call)();
        std::int32_t to;
        bool rawIsZoomed;  // smBitmapRAW afterwards is the one that was parked in zoom
        bool rawParked;    // the former smBitmapRAW is parked afterwards
        double gamma, gammaPreview;
    };
    // ScanGamma starts at 1.8, ScanGammaPreview at 2.2.
    const Row rows[] = {
        {0, &ScanInterface_5::PreviewMode, 0, false, false, 1.8, 2.2},
        {1, &ScanInterface_5::PreviewMode, 0, true, false, 1.8, 2.2},
        {2, &ScanInterface_5::PreviewMode, 0, false, false, 2.2, 2.2},
        {0, &ScanInterface_5::ZoomMode, 1, false, true, 1.8, 2.2},
        {1, &ScanInterface_5::ZoomMode, 1, false, false, 1.8, 2.2},
        {2, &ScanInterface_5::ZoomMode, 1, true, true, 2.2, 2.2},
        {0, &ScanInterface_5::ScanMode, 2, false, false, 1.8, 1.8},
        {1, &ScanInterface_5::ScanMode, 2, true, true, 1.8, 1.8},
        {2, &ScanInterface_5::ScanMode, 2, false, false, 1.8, 2.2},
        {5, &ScanInterface_5::ScanMode, 2, false, false, 1.8, 2.2},
    };
    for (const Row& row : rows) {
        ScanInterface_5 m;
        auto raw = std::make_shared<smBITMAP_5>(), zoomed = std::make_shared<smBITMAP_5>();
        m.smBitmapRAW = raw;
        m.smBitmapRAWinZoom = zoomed;
        m.ActionMode = row.from;
        m.ScanGamma = 1.8;
        m.ScanGammaPreview = 2.2;
        (m.*row.call)();
        SCOPED_TRACE(testing::Message() << "from " << row.from << " to " << row.to);
        EXPECT_EQ(m.ActionMode, row.to);
        EXPECT_EQ(m.smBitmapRAW, row.rawIsZoomed ? zoomed : (row.rawParked ? nullptr : raw));
        if (row.rawParked) {
            EXPECT_EQ(m.smBitmapRAWinZoom, raw);
        }
        if (row.rawIsZoomed && !row.rawParked) {
            EXPECT_FALSE(m.smBitmapRAWinZoom);
        }
        EXPECT_EQ(m.ScanGamma, row.gamma);
        EXPECT_EQ(m.ScanGammaPreview, row.gammaPreview);
    }
}

TEST(ScanModes, ProgressKindOfTheDeviceStart) {
    struct Row {
        std::int32_t mode, faAdf, source, kind, refSum;
        std::int32_t progress, number, crops, range;
    };
    // ADF_Page 4, targetCrop 2, three crops.
    const Row rows[] = {
        {0, 0, 1, 0, 0, 4, 0, 0, 100}, {2, 1, 2, 0, 0, 2, 4, 0, 100}, {2, 1, 0, 6, 0, 2, 2, 0, 100},
        {2, 1, 1, 6, 0, 2, 4, 0, 100}, {2, 0, 0, 0, 0, 2, 2, 0, 100}, {2, 0, 1, 0, 0, 2, 4, 0, 100},
        {2, 0, 2, 5, 0, 2, 4, 0, 100}, {2, 0, 3, 0, 0, 1, 2, 3, 50},  {2, 0, 5, 5, 1, 1, 2, 3, 80},
        {2, 0, 1, 6, 0, 3, 0, 0, 100}, {2, 0, 1, 0, 1, 5, 0, 0, 100},
    };
    for (const Row& row : rows) {
        ScanInterface_5 m;
        ScanInfo request;
        m.ActionMode = row.mode;
        m.FA_ADF_MODE = row.faAdf;
        m.ADF_Page = 4;
        m.progress_range = 7;
        request.InputSource = row.source;
        request.OnePass = row.kind;
        request.RefSumMode = row.refSum;
        request.targetCrop = 2;
        request.crop_num = 3;
        m.SetUpProgress(request);
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " source " << row.source << " kind " << row.kind);
        EXPECT_EQ(m.DSS_progress, row.progress);
        EXPECT_EQ(m.DSS_progress_num, row.number);
        EXPECT_EQ(m.DSS_progress_crop_num, row.crops);
        EXPECT_EQ(m.progress_range, row.range);
    }
}

TEST(ScanModes, ReCreateReplacesOrClears) {
    auto old = std::make_shared<smBITMAP_5>();
    std::shared_ptr<smBITMAP_5> field = old;
    ASSERT_EQ(ScanInterface_5::ReCreateSMBitmap(&field, 4, 10, 3, 3, 8, 300.7, 150.0, nullptr), 0);
    ASSERT_TRUE(field);
    EXPECT_NE(field, old);
    EXPECT_EQ(field->width, 10);
    EXPECT_EQ(field->height, 3);
    // An impossible store leaves the field empty.
    EXPECT_EQ(ScanInterface_5::ReCreateSMBitmap(&field, 4, 10, -1, 3, 8, 300, 300, nullptr), 0x10010000);
    EXPECT_FALSE(field);
    ScanInterface_5::ClearSMBitmap(&old);
    EXPECT_FALSE(old);
}

}  // namespace
