// Film frame geometry: the plain functions over an ability record, and the preview-pixel frame of
// the module on the fake driver's film unit.
#include "scan_module/chain/film_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

// A film area of 4000 x 6000 base units at (1200, 2400), base 1200, previewed at 300 dpi: 1000 x
// 1500 preview pixels, its origin at (300, 600).
struct Film {
    // The area's current index is 1, so the 300 dpi pair is the one in use and the 75 dpi pair
    // would show up as wrong frames.
    MLDAbilityResolution resolutions[2] = {{75, 75}, {300, 300}};
    MLDAbilityArea area{1200, 2400, 4000, 6000, 1, 1, 0, 0, 48};
    MLDAbilityXp ability{};
    // The record points at this object's own table and area, so a Film has to stay in place while
    // its ability is used; a copy would still point into the original.
    explicit Film(bool mirrored = false) {
        ability.OpticalResolution = 1200;
        ability.ResolutionCount = 2;
        ability.ResolutionList = resolutions;
        ability.TPU_RGB = &area;
        ability.SensorType = mirrored ? 1 : 0;
    }
};

// Slots from `crops` on stay empty, which makes the set-up fill them with copies of crop 0.
ScanInfo requestWith(int crops) {
    ScanInfo r;
    r.crop_num = crops;
    for (int i = 0; i < crops; ++i) r.CropItem[i] = std::make_shared<CropSetting>();
    return r;
}

// Takes at most kFilmCropCells entries, since count is used directly as the next index.
FilmCropInfo cells(std::initializer_list<FilmCropCell> list) {
    FilmCropInfo csr;
    for (const FilmCropCell& c : list) csr.cell[csr.count++] = c;
    return csr;
}

FilmCropCell cell(double x, double y, double w, double l) {
    FilmCropCell c;
    c.X = x, c.Y = y, c.Width = w, c.Length = l;
    return c;
}

// The frame is the cell moved by the area's origin (300, 600) and cut at the area's far edges,
// while AGRect.x ignores the mirroring.
TEST(FilmGeometry, CropsFromFoundCells) {
    struct Row {
        const char* name;
        bool mirrored;
        FilmCropCell cell;
        ScanRect frame;
        double agX;
    };
    // At the right edge 900 + 200 passes 1000, so the width becomes 100 and x 900 + 300 = 1200. A
    // cell left of the area moves to its corner at full width. The mirrored cell starts at 1000 -
    // 0 - 100 - 1 = 899 from the corner.
    const Row rows[] = {
        {"inside", false, cell(100, 50, 200, 300), {400, 650, 200, 300}, 400},
        {"past the right edge", false, cell(900, 50, 200, 300), {1200, 650, 100, 300}, 1200},
        {"past the lower edge", false, cell(100, 1400, 200, 300), {400, 2000, 200, 100}, 400},
        {"left of the area", false, cell(-20, -5, 200, 300), {300, 600, 200, 300}, 300},
        {"mirrored", true, cell(0, 50, 100, 300), {300 + 899, 650, 100, 300}, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Film film(row.mirrored);
        ScanInfo r = requestWith(1);
        r.CropItem[0]->Resolution = 600;
        // Set to 1 so that the 0 expected in the new crop can only come from the set-up, not from
        // the copy.
        r.CropItem[0]->RangeMode = 1;
        const FilmCropInfo csr = cells({row.cell});
        // With keep set, no scale is computed and the copied resolution of 600 survives.
        ASSERT_EQ(SetupScanInfoForFilmScan(&r, &film.ability, &csr, 1), 0);
        ASSERT_EQ(r.crop_num, 2);
        ASSERT_TRUE(r.CropItem[1]);
        const CropSetting& c = *r.CropItem[1];
        EXPECT_EQ(c.ScanRect, row.frame);
        EXPECT_EQ(c.AGRect.x, row.agX);
        EXPECT_EQ(c.RangeMode, 0);
        EXPECT_EQ(c.Resolution, 600) << "a copy of crop 0, kept";
    }
}

// Crop 0 asks for an output size through its frame, and each new crop gets the scale that reaches
// it.
TEST(FilmGeometry, ScaleFromTheOutputSizeOfCropZero) {
    struct Row {
        const char* name;
        double w0, h0;
        std::int32_t keep;
        double scale;
        std::int32_t resolution;
    };
    // A scale is worked out when at most one of the two sizes is given, and the resolution then
    // becomes the preview's 300. With both sizes given, or with keep set, the copied 100 percent
    // and 600 dpi stay.
    const Row rows[] = {
        {"width asked", 400, 0, 0, 100 * 400.5 / 200, 300},
        {"height asked", 0, 600, 0, 100 * 600.5 / 300, 300},
        {"no size: the crop's resolution", 0, 0, 0, 600 * 100 / 300.0, 300},
        {"both asked", 400, 600, 0, 100, 600},
        {"kept", 400, 0, 1, 100, 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Film film;
        ScanInfo r = requestWith(1);
        r.CropItem[0]->Resolution = 600;
        r.CropItem[0]->Scale = 100;
        r.CropItem[0]->ScanRect = {0, 0, row.w0, row.h0};
        // Two cells of one size, so the second slot has to reach the same scale as the first.
        const FilmCropInfo csr = cells({cell(100, 50, 200, 300), cell(400, 50, 200, 300)});
        ASSERT_EQ(SetupScanInfoForFilmScan(&r, &film.ability, &csr, row.keep), 0);
        ASSERT_EQ(r.crop_num, 3);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_DOUBLE_EQ(r.CropItem[i]->Scale, row.scale);
            EXPECT_EQ(r.CropItem[i]->Resolution, row.resolution);
        }
    }
}

// A refusal has to come before crop_num is raised or a slot is filled, so the request is inspected
// after each failed call.
TEST(FilmGeometry, RefusalsLeaveTheRequestAsItWas) {
    Film film;
    // The rows below hold pointers into these objects, which therefore have to outlive the table.
    Film none;
    none.ability.TPU_RGB = nullptr;
    Film badIndex;
    // The table has two entries, so index 2 is the first one outside it.
    badIndex.area.CurrentIndex = 2;
    Film noBase;
    noBase.ability.OpticalResolution = 0;
    struct Row {
        const char* name;
        const MLDAbilityXp* ability;
        FilmCropCell cell;
    };
    const Row rows[] = {
        {"no film list", &none.ability, cell(100, 50, 200, 300)},
        {"current entry outside the table", &badIndex.ability, cell(100, 50, 200, 300)},
        {"base resolution 0", &noBase.ability, cell(100, 50, 200, 300)},
        {"a frame without width scaled by width", &film.ability, cell(100, 50, 0, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScanInfo r = requestWith(1);
        // Width alone is asked for, which selects the branch that divides by the frame's width;
        // the last row's cell has width 0.
        r.CropItem[0]->ScanRect = {0, 0, 400, 0};
        const FilmCropInfo csr = cells({row.cell});
        EXPECT_EQ(SetupScanInfoForFilmScan(&r, row.ability, &csr, 0), kSMErrorStartUp);
        EXPECT_EQ(r.crop_num, 1);
        EXPECT_FALSE(r.CropItem[1]);
        // The last row has a valid film area and fails only on its cell, so the two functions that
        // take no cells would accept it.
        if (row.ability != &film.ability) {
            EXPECT_EQ(UpdateScanInfoForFilmScan(&r, row.ability), kSMErrorStartUp);
            EXPECT_EQ(SetupScanInfoForFilmPreview(&r, row.ability), kSMErrorStartUp);
            EXPECT_EQ(r.Setting.ScanRect, ScanRect{});
        }
    }
}

// Counts beyond either end are read as 60 and 0, and crop 0 adds one to crop_num. The cells are
// left without size, which passes because keep is set. The second call lowers crop_num only; the
// records made by the first stay in their slots.
TEST(FilmGeometry, CellCountIsBounded) {
    Film film;
    ScanInfo r = requestWith(1);
    FilmCropInfo csr;
    csr.count = 99;
    ASSERT_EQ(SetupScanInfoForFilmScan(&r, &film.ability, &csr, 1), 0);
    EXPECT_EQ(r.crop_num, kFilmCropCells + 1);
    csr.count = -4;
    ASSERT_EQ(SetupScanInfoForFilmScan(&r, &film.ability, &csr, 1), 0);
    EXPECT_EQ(r.crop_num, 1);
}

// The cell grows or shrinks about its centre, then the corner is held at 0 and the size at 1000 x
// 1500.
TEST(FilmGeometry, MagnifyingFoundCells) {
    Film film;
    struct Row {
        double f;
        FilmCropCell in, out;
    };
    // At 1.1 the cell at X 2 would start at 2 - 5 = -3 and is put at 0. Width 980 would become
    // 1078 and is held at 1000, length 1400 would become 1540 and is held at 1500. At 0.95 the
    // start moves inwards, 50 + 5 / 2 = 52.5.
    const Row rows[] = {
        {1.0, cell(50, 100, 100, 200), cell(50, 100, 100, 200)},
        {1.1, cell(50, 100, 100, 200), cell(45, 90, 110, 220)},
        {1.1, cell(2, 3, 100, 200), cell(0, 0, 110, 220)},     // not before the area's corner
        {1.1, cell(0, 0, 980, 1400), cell(0, 0, 1000, 1500)},  // not beyond its size
        {0.95, cell(50, 100, 100, 200), cell(52.5, 105, 95, 190)},
    };
    for (const Row& row : rows) {
        FilmCropInfo csr = cells({row.in});
        UpdateFilmCropInfo(&csr, &film.ability, row.f);
        const FilmCropCell& c = csr.cell[0];
        // Compared with a tolerance of a few last-place units, because factors such as 1.1 have no
        // exact binary value.
        EXPECT_DOUBLE_EQ(c.X, row.out.X) << row.f;
        EXPECT_DOUBLE_EQ(c.Y, row.out.Y) << row.f;
        EXPECT_DOUBLE_EQ(c.Width, row.out.Width) << row.f;
        EXPECT_DOUBLE_EQ(c.Length, row.out.Length) << row.f;
    }
}

// Runs the preview set-up and then the crop shift on one request, with and without mirroring; only
// ScanRect.x of the crops may differ.
TEST(FilmGeometry, PreviewAndScanFrames) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        Film film(mirrored);
        ScanInfo r = requestWith(3);
        // A value other than 0, so that the check proves the function writes the field; it is set
        // again before the second call.
        r.OnePass = 4;
        ASSERT_EQ(SetupScanInfoForFilmPreview(&r, &film.ability), 0);
        EXPECT_EQ(r.Setting.ImageSource, 1);
        EXPECT_EQ(r.OnePass, 0);
        // The area in inches: 1200, 2400, 4000 and 6000 base units over 1200.
        EXPECT_EQ(r.Setting.ScanRect, (ScanRect{1, 2, 4000 / 1200.0, 5}));

        // Crop frames at 600 dpi move by the area's origin (600, 1200) and stay within it.
        r.OnePass = 4;
        // The same frame as crop 1, to show that the shift starts at slot 1.
        r.CropItem[0]->ScanRect = {10, 20, 100, 50};
        r.CropItem[1]->Resolution = 600;
        r.CropItem[1]->ScanRect = {10, 20, 100, 50};
        r.CropItem[2]->Resolution = 600;
        // Leaves the area on both axes: 2500 + 600 = 3100 is held at 600 + 2000 = 2600, and -1500
        // + 1200 = -300 at 0.
        r.CropItem[2]->ScanRect = {2500, -1500, 100, 50};
        ASSERT_EQ(UpdateScanInfoForFilmScan(&r, &film.ability), 0);
        EXPECT_EQ(r.OnePass, 0);
        EXPECT_EQ(r.CropItem[0]->ScanRect, (ScanRect{10, 20, 100, 50})) << "crop 0 untouched";
        EXPECT_EQ(r.CropItem[1]->AGRect, (ScanRect{610, 1220, 100, 50}));
        EXPECT_EQ(r.CropItem[2]->AGRect, (ScanRect{2600, 0, 100, 50}));
        // The area is 2000 pixels wide at 600 dpi, so the mirrored x is 2000 - 610 - 100 - 1 =
        // 1289.
        EXPECT_EQ(r.CropItem[1]->ScanRect.x, mirrored ? 2000 - 610 - 100 - 1 : 610);
        EXPECT_EQ(r.CropItem[1]->ScanRect.y, 1220);
    }
}

// ---- the frame in preview pixels -----------------------------------------------------------------

class FilmFrameTest : public ::testing::Test {
protected:
    // Gives the fake driver the same film area as Film above, so frames can be worked out with the
    // same origin of (300, 600) and size of 1000 x 1500.
    void SetUp() override {
        fake_mld::Control& c = fake_mld::control();
        c.reset();
        std::lock_guard<std::mutex> guard(c.lock);
        c.ability.resolutions.push_back({300, 300});
        // Taken after the push, so that it names the 300 dpi entry just added.
        const auto index = static_cast<std::int32_t>(c.ability.resolutions.size()) - 1;
        c.ability.tpuRgb = fake_mld::Area{true, 1200, 2400, 4000, 6000, index, index, 0, 0, 48};
        c.fau = 1;
    }
    // Replaces the previous module, so a reference from an earlier call is no longer valid.
    ScanInterface_5& start() {
        module_ = std::make_unique<ScanInterface_5>();
        EXPECT_EQ(module_->InitSetting_object(
                      sm_testing::startDictionary(sm_testing::fixture("SMPARAM-v7.plist"), folder_), &sender_),
                  0);
        // A bitmap of its own, so that a result pointing at the raw preview can be told from the
        // caller's bitmap.
        module_->smBitmapRAW = std::make_shared<smBITMAP_5>();
        return *module_;
    }
    sm_testing::TempFolder folder_;
    int sender_ = 0;
    // Declared last and so destroyed first, while the folder and the sender it was started with
    // still exist.
    std::unique_ptr<ScanInterface_5> module_;
};

TEST_F(FilmFrameTest, FrameByActionMode) {
    struct Row {
        const char* name;
        std::int32_t actionMode;
        std::int32_t rangeMode, resolution;  // the crop's, at which the scale resolution is set
        ScanRect frame;
        std::int32_t want[4];
        bool raw;  // the bitmap is the raw preview (else as the caller left it)
    };
    // In the first row x is 1200 * 300 / 600 - 300 = 300 and the width 400 / 2 = 200. In the
    // third, x is 1250 - 300 = 950, which leaves 1000 - 950 - 1 = 49 columns, and y is 500 - 600,
    // held at 0. The last row is only scaled by 300 / 600, without the origin taken off.
    const Row rows[] = {
        {"scan, pixels at 600 dpi", 2, 1, 600, {1200, 1800, 400, 200}, {300, 300, 200, 100}, true},
        {"scan, film-area pixels", 2, 0, 600, {700, 900, 100, 50}, {400, 300, 100, 50}, true},
        {"scan past the area's corner and edges", 2, 0, 600, {1250, 500, 100, 2000}, {950, 0, 49, 1499}, true},
        {"zoom: as given", 1, 0, 600, {-5, 3, 2000, 10}, {-5, 3, 2000, 10}, true},
        {"film preview: clamped, bitmap kept", 3, 0, 600, {-5, 3, 2000, 10}, {0, 3, 999, 10}, false},
        {"overview for the second host", 6, 0, 600, {600, 1200, 100, 60}, {300, 600, 50, 30}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScanInterface_5& m = start();
        ScanInfo r = requestWith(2);
        r.targetCrop = 1;
        r.InputSource = kSMSourceFilmNegative;
        r.CropItem[1]->Resolution = row.resolution;
        r.CropItem[1]->Scale = 100;
        r.CropItem[1]->RangeMode = row.rangeMode;
        // The scale resolution is set in scan mode for every row, and the mode under test is put
        // in afterwards.
        m.ActionMode = kSMActionScan;
        ASSERT_EQ(m.SetScanResolution(r), 0);
        ASSERT_EQ(m.ScaleResolution, row.resolution);
        m.ActionMode = row.actionMode;
        // Kept in a second pointer, since the call may replace the one it is given.
        auto mine = std::make_shared<smBITMAP_5>();
        std::shared_ptr<smBITMAP_5> bitmap = mine;
        std::int32_t out[4] = {-1, -1, -1, -1};
        ASSERT_EQ(m.GetFilmXYWH(r, row.frame, &out[0], &out[1], &out[2], &out[3], &bitmap), 0);
        EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), std::vector<std::int32_t>(row.want, row.want + 4));
        EXPECT_EQ(bitmap, row.raw ? m.smBitmapRAW : mine);
    }
}

// Both modes divide by the scale resolution; in scan mode that happens only for a crop with a
// range mode, hence the 1 below. The refusal must leave x at -1, and the null outputs must be
// accepted.
TEST_F(FilmFrameTest, ZeroScaleResolutionIsRefused) {
    ScanInterface_5& m = start();
    ScanInfo r = requestWith(2);
    r.targetCrop = 1;
    r.CropItem[1]->RangeMode = 1;
    r.CropItem[1]->Resolution = 600;
    m.ScaleResolution = 0;
    for (const std::int32_t mode : {2, 6}) {
        m.ActionMode = mode;
        std::int32_t x = -1;
        EXPECT_EQ(m.GetFilmXYWH(r, ScanRect{10, 10, 10, 10}, &x, nullptr, nullptr, nullptr, nullptr), kSMErrorStartUp);
        EXPECT_EQ(x, -1);
    }
}

}  // namespace
