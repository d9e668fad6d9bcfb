// Crop rectangles: the scan frame (table A), the preview-image pixels (table B), the request's frame
// in inches, and the unrotating geometry. Expected values come from the tables' formulas.
#include <gtest/gtest.h>

#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/testing/preview_doubles.h"
#include "ui/module/models/scanner_info.h"

namespace {

using namespace uim;

// The EXPECT checks are not fatal, so one wrong rectangle reports each differing side. A failure
// is located here and not in the calling test, which is why the loops name their row with
// SCOPED_TRACE.
void expectRect(const SRectDouble& got, const SRectDouble& want) {
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.width, want.width);
    EXPECT_DOUBLE_EQ(got.height, want.height);
}

// The named temporary selects the overload above, so both rectangle types are compared with the
// same tolerance of a few units in the last place.
void expectRect(const ScanRect& got, const SRectDouble& want) {
    expectRect(SRectDouble{got.x, got.y, got.width, got.height}, want);
}

// The request mode is the tab's; the auto-crop request names it as the builders do.
void setRequestMode(std::int32_t mode) {
    // The post goes through the shared default center, so the model under test has to exist before
    // this is called.
    cf::Dictionary info;
    info.set(preview::kMode, mode);
    ns::NotificationCenter::defaultCenter().post(preview::kRemakeCropAutoCropButtonPost, nullptr, info);
}

// R 1 and 3 exchange the crop's sides, M mirrors one axis, and far edges are measured against the
// area. R 0 without mirror gives y = 200 - 20 - 40 = 140; with mirror x becomes 100 - 10 - 30 =
// 60. R 3 without mirror gives (100 - 20 - 40, 200 - 10 - 30) = (40, 160).
TEST(uim_geometry, TableA) {
    struct Row {
        std::int32_t R, M;
        SRectDouble want;
    };
    // (10, 20, 30, 40) on 100 x 200.
    const Row rows[] = {
        {0, 0, {10, 140, 30, 40}}, {0, 1, {60, 140, 30, 40}}, {1, 0, {20, 10, 40, 30}},  {1, 1, {20, 160, 40, 30}},
        {2, 0, {60, 20, 30, 40}},  {2, 1, {10, 20, 30, 40}},  {3, 0, {40, 160, 40, 30}}, {3, 1, {40, 10, 40, 30}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "R " << r.R << " M " << r.M);
        SRectDouble got{};
        ZEZ1800_PreviewInfo::setScanRectPixel2(&got, r.R, r.M, 100, 200, 10, 20, 30, 40);
        expectRect(got, r.want);
        ZEZ1800_PreviewInfo::setScanRectPixel3(&got, r.R, r.M, 100, 200, 10, 20, 30, 40);
        expectRect(got, r.want);
        // This variant takes no mirror argument, so it can be held only against the rows with M 0.
        if (r.M == 0) {
            ZEZ1800_PreviewInfo::setScanRectPixel(&got, r.R, 100, 200, 10, 20, 30, 40);
            expectRect(got, r.want);
        }
    }
    // Recognisable start values show that rotation 4 leaves the output as it was; a zeroed result
    // would fail.
    SRectDouble kept{1, 2, 3, 4};
    ZEZ1800_PreviewInfo::setScanRectPixel2(&kept, 4, 0, 100, 200, 10, 20, 30, 40);
    expectRect(kept, {1, 2, 3, 4});
    // Mirrored placements may leave the area: the scan frame is not clamped.
    ZEZ1800_PreviewInfo::setScanRectPixel2(&kept, 0, 1, 100, 200, 90, 20, 30, 40);
    // x is 100 - 90 - 30 = -20. It stays negative here, while the image placement in table B
    // raises it to 0.
    expectRect(kept, {-20, 140, 30, 40});
}

// The feeder variant turns only the size: R 1 exchanges 30 and 40 but leaves the origin at (10,
// 20). The size setter writes width and height alone, so the origin (7, 8) has to survive both
// calls.
TEST(uim_geometry, FeederAndSize) {
    SRectDouble r{};
    ZEZ1800_PreviewInfo::setScanRectPixelADF(&r, 1, 10, 20, 30, 40);
    expectRect(r, {10, 20, 40, 30});
    ZEZ1800_PreviewInfo::setScanRectPixelADF(&r, 2, 10, 20, 30, 40);
    expectRect(r, {10, 20, 30, 40});
    r = {7, 8, 0, 0};
    ZEZ1800_PreviewInfo::setScanSizePixel(&r, 3, 50, 60);
    expectRect(r, {7, 8, 60, 50});
    ZEZ1800_PreviewInfo::setScanSizePixel(&r, 0, 50, 60);
    expectRect(r, {7, 8, 50, 60});
}

TEST(uim_geometry, CropScanRect) {
    ZEZ1800_PreviewInfo m;
    auto crop = ZEZ1800_CropInfo::init();
    crop->setInputRect_Pixel96({10, 20, 30, 40});
    crop->setOutputSize_Pixel96({60, 80});
    crop->setMagnification(150);
    CropSetting rec;
    m.setCropScanRect(*crop, &rec, 1, 0, 100, 200);
    // The origin is the placement of the input rectangle, but the size is the output size: R 1
    // puts (10, 20) at (20, 10) and turns 60 x 80 into 80 x 60.
    expectRect(rec.ScanRect, {20, 10, 80, 60});
    EXPECT_DOUBLE_EQ(rec.Scale, 150);
    // With output size 3 the scale comes from output over input, 60 / 30 * 100 = 200, and the
    // magnification of 150 is no longer used.
    crop->setOutputSize(3);
    m.setCropScanRect(*crop, &rec, 0, 0, 100, 200);
    expectRect(rec.ScanRect, {10, 140, 60, 80});
    EXPECT_DOUBLE_EQ(rec.Scale, 200);
    // A crop of no width has no scale rather than an infinite one.
    crop->setInputRect_Pixel96({10, 20, 0, 40});
    m.setCropScanRect(*crop, &rec, 0, 0, 100, 200);
    EXPECT_DOUBLE_EQ(rec.Scale, 0);

    // Inside a thumbnail at (100, 200, 300, 400) of a 1000 x 2000 platen.
    crop->setInputRect_Pixel96({5, 6, 30, 40});
    crop->setOutputSize(0);
    struct Row {
        std::int32_t R;
        double px, py;
    };
    // px and py are the crop's corner carried from the thumbnail to the platen. The thumbnail ends
    // at 100 + 300 = 400 and 200 + 400 = 600. R 0 gets 100 + 5 = 105 and 2000 - (600 - 6) = 1406;
    // R 1 exchanges the offsets, giving 200 + 5 and 100 + 6.
    for (const Row& r : {Row{0, 105, 2000 - (600 - 6)}, Row{1, 205, 106}, Row{2, 1000 - (400 - 5), 206},
                         Row{3, 2000 - (600 - 5), 1000 - (400 - 6)}}) {
        SCOPED_TRACE(r.R);
        SRectDouble want{};
        // Placement uses the input size 30 x 40 and the next call replaces only the size, so the
        // order matters. For R 0, y is 2000 - 1406 - 40 = 554 and the result is (105, 554, 60,
        // 80).
        ZEZ1800_PreviewInfo::setScanRectPixel2(&want, r.R, 0, 1000, 2000, r.px, r.py, 30, 40);
        ZEZ1800_PreviewInfo::setScanSizePixel(&want, r.R, 60, 80);
        m.setCropScanRectThumbAuto(*crop, &rec, r.R, 0, 1000, 2000, 100, 200, 300, 400);
        expectRect(rec.ScanRect, want);
    }
}

TEST(uim_geometry, TableB) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewWidth(500);
    m.setPreviewHeight(1000);
    // (10, 20, 30, 40) on 100 x 200 into a 500 x 1000 image: factors 5 and 5 (quarter turns 10 and 2.5).
    struct Row {
        std::int32_t R, M;
        SRectDouble placed;  // before scaling
        double fx, fy;
    };
    // Quarter turns measure far edges against the exchanged sides, unlike table A. R 3 without
    // mirror gives x = 200 - 20 - 40 = 140 and y = 100 - 10 - 30 = 60, where table A has 40 and
    // 160. The factors follow the same exchange: 500 / 200 = 2.5 and 1000 / 100 = 10.
    const Row rows[] = {
        {0, 0, {10, 140, 30, 40}, 5, 5},    {0, 1, {60, 140, 30, 40}, 5, 5},    {2, 0, {60, 20, 30, 40}, 5, 5},
        {2, 1, {10, 20, 30, 40}, 5, 5},     {1, 0, {20, 10, 40, 30}, 2.5, 10},  {1, 1, {20, 60, 40, 30}, 2.5, 10},
        {3, 0, {140, 60, 40, 30}, 2.5, 10}, {3, 1, {140, 10, 40, 30}, 2.5, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "R " << r.R << " M " << r.M);
        SRectDouble got{};
        m.setOrgPixelLRect2(&got, false, r.R, r.M, 100, 200, 10, 20, 30, 40, false);
        // R 3 without mirror becomes (350, 600, 100, 300), which lies inside the 500 x 1000 image.
        expectRect(got, {r.placed.x * r.fx, r.placed.y * r.fy, r.placed.width * r.fx, r.placed.height * r.fy});
    }
    SRectDouble kept{1, 2, 3, 4};
    m.setOrgPixelLRect2(&kept, false, 5, 0, 100, 200, 10, 20, 30, 40, false);
    expectRect(kept, {1, 2, 3, 4});
    // For a rotation out of range the two functions differ: the one above leaves the output alone,
    // this one empties it.
    m.setOrgPixelLRectReCal(&kept, false, 5, 0, 100, 200, 10, 20, 30, 40, false);
    expectRect(kept, {0, 0, 0, 0});
    // Negative placements are clamped in the image.
    m.setOrgPixelLRect2(&kept, false, 0, 1, 100, 200, 90, 20, 30, 40, false);
    // x would be (100 - 90 - 30) * 5 = -100 and becomes 0. The width stays 30 * 5 = 150 and is not
    // shortened by the part cut off.
    expectRect(kept, {0, 700, 150, 200});
}

TEST(uim_geometry, SmallCropsAreRecomputedInDoublePrecision) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewWidth(1000);
    m.setPreviewHeight(1000);
    // The factor 1/3 has no exact float or double, so the rounding of the result tells which
    // precision was used.
    const double single = static_cast<float>(1000.0 / 3000.0);
    // 60 of 3000 is 20 pixels of 1000: recomputed.
    SRectDouble got{}, recal{};
    m.setOrgPixelLRect2(&got, false, 0, 0, 3000, 3000, 0, 0, 60, 96, false);
    m.setOrgPixelLRectReCal(&recal, false, 0, 0, 3000, 3000, 0, 0, 60, 96, false);
    // The height of 96 gives 32 pixels, which alone would stay in single precision, yet the whole
    // rectangle matches the recomputed one. One small side is enough.
    expectRect(got, recal);
    EXPECT_NE(got.width, 60 * single);
    EXPECT_DOUBLE_EQ(got.width, 60 * (1000.0 / 3000.0));
    // 96 of 3000 is 32 pixels: kept in single precision.
    m.setOrgPixelLRect2(&got, false, 0, 0, 3000, 3000, 0, 0, 96, 96, false);
    // Exact comparison is needed, because the gap between 96 * single and 32 is the thing being
    // tested.
    EXPECT_EQ(got.width, 96 * single);
    EXPECT_EQ(got.height, 96 * single);
}

TEST(uim_geometry, EdgeFlagAndTheImageSizeUsed) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewDataSize({1000, 1000});  // no preview image yet: the advanced tab's size
    SRectDouble got{};
    m.setOrgPixelLRectReCal(&got, false, 0, 0, 1000, 1000, 0, 0, 1000, 1000, true);
    // With the edge flag a reference side of 1000 counts as 999.95, so a full-size crop comes out
    // slightly larger than the image, about 1000.05.
    expectRect(got, {0, 0, 1000 * 1000 / 999.95, 1000 * 1000 / 999.95});
    m.setOrgPixelLRectReCal(&got, false, 0, 0, 1000, 1000, 0, 0, 1000, 1000, false);
    expectRect(got, {0, 0, 1000, 1000});
    // The zoom flag takes the zoom image's size.
    cf::Dictionary info;
    // The mode changes before the width and height are set, and the size set afterwards is the one
    // the zoom call uses.
    info.set(preview::kPreviewMode, 1);
    ns::NotificationCenter::defaultCenter().post(preview::kPreviewModeChangePost, nullptr, info);
    m.setPreviewWidth(2000);
    m.setPreviewHeight(500);
    m.setOrgPixelLRectReCal(&got, true, 0, 0, 1000, 1000, 0, 0, 100, 100, false);
    // The factors are 2000 / 1000 = 2 and 500 / 1000 = 0.5, so y is (1000 - 0 - 100) * 0.5 = 450.
    expectRect(got, {0, 450, 200, 50});
}

TEST(uim_geometry, ZeroReferenceAreaGivesTheEmptyResult) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewWidth(500);
    m.setPreviewHeight(500);
    // Either side may be the divisor of either axis, because quarter turns exchange them. Each
    // zero side is therefore tried with all four rotations.
    for (auto [W, H] : {std::pair{0.0, 200.0}, std::pair{100.0, 0.0}}) {
        for (std::int32_t R = 0; R < 4; ++R) {
            // Starting from nonzero values proves that the zeros are written and not just left
            // over.
            SRectDouble got{1, 2, 3, 4};
            m.setOrgPixelLRect2(&got, false, R, 0, W, H, 10, 20, 30, 40, false);
            expectRect(got, {0, 0, 0, 0});
            got = {1, 2, 3, 4};
            m.setOrgPixelLRectReCal(&got, false, R, 0, W, H, 10, 20, 30, 40, true);
            expectRect(got, {0, 0, 0, 0});
        }
    }
    // Without a platen resolution the thumbnail placement and the inches are empty too.
    SRectDouble got{1, 2, 3, 4};
    m.setOrgPixelLRect2ThumbAuto(&got, 0, 100, 200, 10, 20, 30, 40);
    expectRect(got, {0, 0, 0, 0});
    uim::testing::StubModeGeometry tab;
    // A size is supplied so that the empty result can come only from the missing resolution.
    tab.sizes[0] = {600, 600};
    EXPECT_EQ(m.getScanRectToSM(0, &tab), ScanRect{});
}

TEST(uim_geometry, ThumbnailPlacementAtThePreviewResolution) {
    ZEZ1800_PreviewInfo m;
    auto info = std::make_shared<ZEZ1800_UIScannerInfo>();
    info->setPlatenPreviewResolution(75);
    m.setScannerInfo(info);
    m.setPlatenResolution(600);
    SRectDouble got{};
    // R 0 without mirror: (10, H - 20 - 40, 30, 40) at 600 -> 75 dpi; a negative origin is clamped.
    m.setOrgPixelLRect2ThumbAuto(&got, 0, 800, 2000, 16, 80, 240, 320);
    // 75 / 600 is a factor of 1/8: 16 becomes 2, 1600 becomes 200, and 240 x 320 becomes 30 x 40.
    expectRect(got, {2, (2000 - 80 - 320) / 8.0, 30, 40});
    m.setOrgPixelLRect2ThumbAuto(&got, 2, 800, 2000, 700, 80, 240, 320);
    // R 2 measures x from the far edge: 800 - 700 - 240 = -140, which is raised to 0.
    expectRect(got, {0, 10, 30, 40});
}

TEST(uim_geometry, ScanRectInInches) {
    ZEZ1800_PreviewInfo m;
    m.setPlatenResolution(100);
    uim::testing::StubModeGeometry tab;
    // Sizes and start points are keyed by size number. Every entry differs, so a lookup under the
    // wrong number shows up in the result.
    tab.sizes = {{0, {850, 1170}}, {21, {300, 900}}, {5, {400, 500}}, {24, {200, 250}}};
    tab.points = {{21, {50, 60}}, {24, {70, 80}}};
    tab.filmPlaten = {10, 20, 300, 400};
    tab.paperSizeNumber = 5;
    tab.filmSizeNumber = 24;
    struct Row {
        std::int32_t mode, film;
        SRectDouble want;
    };
    // At 100 dpi each value is divided by 100. Basic takes number 0, or 21 for film; advanced
    // takes the tab's paper number 5 or film number 24. The frame picker uses the film platen
    // whatever the film flag is, and other modes give an empty rectangle.
    const Row rows[] = {
        {kRequestBasic, 0, {0, 0, 8.5, 11.7}},
        {kRequestBasic, 1, {0.5, 0.6, 3, 9}},
        {kRequestAdvanced, 0, {0, 0, 4, 5}},
        {kRequestAdvanced, 1, {0.7, 0.8, 2, 2.5}},
        {kRequestFramePicker, 0, {0.1, 0.2, 3, 4}},
        {kRequestFramePicker, 1, {0.1, 0.2, 3, 4}},
        {kRequestMultiScan, 0, {0, 0, 0, 0}},
        {kRequestMultiScan, 1, {0, 0, 0, 0}},
        {7, 1, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " film " << r.film);
        setRequestMode(r.mode);
        // A mode that did not arrive would make the next comparison meaningless, so this check
        // ends the test.
        ASSERT_EQ(m.getMode(), r.mode);
        expectRect(m.getScanRectToSM(r.film, &tab), r.want);
    }
    EXPECT_EQ(m.getScanRectToSM(0, nullptr), ScanRect{});
}

TEST(uim_geometry, UnrotatingADisplayedRectangle) {
    const SRectDouble r{10, 20, 30, 40};
    const SSizeDouble visible{100, 200};
    struct Row {
        std::int32_t rotation;
        SRectDouble want;
    };
    // These are the unmirrored placements of table B before scaling. Rotation 4 returns an empty
    // rectangle, while the in-place function below leaves its argument unchanged for rotation -1.
    for (const Row& row : {Row{0, {10, 140, 30, 40}}, Row{1, {20, 10, 40, 30}}, Row{2, {60, 20, 30, 40}},
                           Row{3, {140, 60, 40, 30}}, Row{4, {0, 0, 0, 0}}})
        expectRect(ZEZ1800_PreviewInfo::setLotationRectP96(r, visible, row.rotation), row.want);

    // In place: rotations 1 and 3 keep the width and height as they were.
    for (const Row& row : {Row{0, {10, 140, 30, 40}}, Row{1, {20, 10, 30, 40}}, Row{2, {60, 20, 30, 40}},
                           Row{3, {100 - 50, 200 - 50, 30, 40}}, Row{-1, {10, 20, 30, 40}}}) {
        // The function overwrites its argument, so each row starts from a new copy.
        SRectDouble in = r;
        ZEZ1800_PreviewInfo::setLotationRectPRV(&in, 100, 200, row.rotation);
        expectRect(in, row.want);
    }
}

TEST(uim_geometry, FilmCropScanRect) {
    ZEZ1800_PreviewInfo m;
    auto crop = ZEZ1800_CropInfo::init();
    crop->setInputRect_Pixel96({10, 20, 30, 40});
    crop->setOutputSize_Pixel96({60, 80});
    crop->setMagnification(120);
    // VW 100, VH 200, start (5, 6), preview 300 x 400, offset (1000, 2000).
    struct Row {
        std::int32_t R, M;
        // u and v are the crop's origin in the visible area, a and b its size there after turning,
        // and PW and PH the preview's sides, exchanged for quarter turns.
        double u, v, a, b, PW, PH;
    };
    const Row rows[] = {
        {0, 0, 10, 20, 30, 40, 300, 400},       {0, 1, 60, 20, 30, 40, 300, 400},
        {1, 0, 20, 100 - 40, 40, 30, 400, 300}, {2, 0, 100 - 40, 200 - 60, 30, 40, 300, 400},
        {3, 0, 200 - 60, 10, 40, 30, 400, 300}, {3, 1, 200 - 60, 60, 40, 30, 400, 300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "R " << r.R << " M " << r.M);
        const bool quarter = r.R == 1 || r.R == 3;
        const double w = quarter ? 80 : 60, h = quarter ? 60 : 80;
        CropSetting rec;
        m.setFilmCropScanRect(*crop, &rec, r.R, r.M, 100, 200, 5, 6, 300, 400, 1000, 2000);
        // The vertical axis is flipped inside the preview before the offset is added. R 0 gives
        // 400 - (6 + 20 + 40) + 2000 = 2334, R 1 gives 300 - (6 + 60 + 30) + 2000 = 2204.
        const double y = r.PH - (6 + r.v + r.b) + 2000;
        expectRect(rec.ScanRect, {5 + r.u + 1000, y, w, h});
        expectRect(rec.AGRect, {5 + r.u + 1000, y, w, h});
        EXPECT_DOUBLE_EQ(rec.Scale, 120);
    }
    // A contact image sensor mirrors the scan frame, not the analysis frame; the scale by output size.
    cf::Dictionary cis;
    cis.set("CIS", true);
    m.setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(cis));
    crop->setOutputSize(2);
    CropSetting rec;
    m.setFilmCropScanRect(*crop, &rec, 0, 0, 100, 200, 5, 6, 300, 400, 1000, 2000);
    // The mirrored x is 300 - 45 + 1000 = 1255, against the plain 5 + 10 + 1000 = 1015 in the
    // analysis frame.
    EXPECT_DOUBLE_EQ(rec.ScanRect.x, 300 - (5 + 10 + 30) + 1000);
    EXPECT_DOUBLE_EQ(rec.AGRect.x, 1015);
    EXPECT_DOUBLE_EQ(rec.Scale, 200);
    // A rotation outside 0 ... 3 writes nothing.
    CropSetting untouched;
    m.setFilmCropScanRect(*crop, &untouched, 4, 0, 100, 200, 5, 6, 300, 400, 1000, 2000);
    EXPECT_EQ(untouched, CropSetting{});
}

TEST(uim_geometry, CropInRawPreviewPixels) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewWidth(600);
    m.setPreviewHeight(800);
    auto crop = ZEZ1800_CropInfo::init();
    crop->setInputRect_Pixel96({10, 20, 60, 80});
    crop->setVisiblePreviewSize_Pixel96({150, 200});
    crop->setPreviewSize_Pixel96({300, 400});
    crop->setPreviewStartPoint_Pixel96({5, 6});
    SRectDouble got{}, want{};
    m.setOrgPixelLRectThumbnail(&got, *crop);
    // The start point is added to the crop, 10 + 5 and 20 + 6, and the reference is the whole
    // preview of 300 x 400, not the visible part.
    m.setOrgPixelLRect2(&want, false, 0, 0, 300, 400, 15, 26, 60, 80, true);
    expectRect(got, want);
    // A quarter turn exchanges the preview's sides and the crop's.
    crop->setRotation(1);
    m.setOrgPixelLRectThumbnail(&got, *crop);
    // The turn is worked out against the visible width first: y is 150 - (10 + 60) = 80, then 6 is
    // added. The call itself passes rotation 0, since turning again would undo the placement.
    m.setOrgPixelLRect2(&want, false, 0, 0, 400, 300, 20 + 5, 150 - 70 + 6, 80, 60, true);
    expectRect(got, want);
}

}  // namespace
