// The found document made into the focused frame in each rotation, the flexible and fixed fits,
// the zoom area and its way back, and what the scan module's hostile numbers do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/crop_cases.h"
#include "ui/module/modes/base/testing/plain_mode.h"

using namespace uim::modes::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

::testing::AssertionResult near(const SRectDouble& a, const SRectDouble& b, double tolerance = 1e-6) {
    return nearRect(a, b, tolerance);
}

// A platen preview at 600 dpi, 5100 x 7020 pixels unturned, whose preview data is 1275 x 1755
// pixels (4 preview pixels a data pixel); shown at 12 pixels a point.
struct uim_autocrop_fit : ::testing::Test {
    static constexpr SSizeDouble kData{1275, 1755};
    uim::modes::testing::PlainScanMode mode;

    void SetUp() override {
        mode.setPlatenResolution(600);
        mode.setScannerInfo(scannerOf("1500"));
        shape(*mode.mTemplateCrop, 0);
    }
    // Geometry of a record shown at rotation r.
    static void shape(ZEZ1800_CropInfo& c, std::int32_t r) {
        const bool quarter = r % 2 == 1;
        const SSizeDouble pixels = quarter ? SSizeDouble{7020, 5100} : SSizeDouble{5100, 7020};
        c.setRotation(r);
        c.setPreviewSize_Pixel96(pixels);
        c.setVisiblePreviewSize_Pixel96(pixels);
        c.setPreviewViewSize({pixels.width / 12, pixels.height / 12});
    }
    std::shared_ptr<ZEZ1800_CropInfo> focused(std::int32_t r, const SRectDouble& input = {100, 100, 1000, 1000}) {
        auto c = mode.createCropWithView({0, 0, 0, 0});
        shape(*c, r);
        c->setInputRect_Pixel96(input);
        mode.setFocus(c.get());
        return c;
    }
    static SSizeDouble visible(const ZEZ1800_CropInfo& c) { return c.getVisiblePreviewSize_Pixel96(); }
};

ZEZ1800_OutputSize inches(std::int32_t index, double w, double h) {
    ZEZ1800_OutputSize e(index, 0, std::string("size"), 0);
    e.setSize(0, w, h);
    return e;
}

}  // namespace

TEST_F(uim_autocrop_fit, TheWholePreviewDataIsTheWholeVisiblePreviewInEachRotation) {
    for (std::int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        auto c = focused(r);
        mode.setAutoCropRect(kData, {0, 0, kData.width, kData.height});
        const SSizeDouble V = visible(*c);
        EXPECT_TRUE(near(c->getInputRect_Pixel96(), {0, 0, V.width, V.height}));
        EXPECT_TRUE(near(SRectDouble{0, 0, c->getOutputWidth_Pixel96(), c->getOutputHeight_Pixel96()},
                         {0, 0, V.width, V.height}));
        // The outline follows at 12 pixels a point.
        EXPECT_NEAR(c->getCropView()->frame().size.width, V.width / 12, 1e-9);
        mode.mCropList.clear();
    }
}

TEST_F(uim_autocrop_fit, TheTopLeftCornerOfTheDataAsShown) {
    // Rows count from the top in the data, from the bottom on the preview.
    auto upright = focused(0);
    mode.setAutoCropRect(kData, {0, 0, 100, 200});
    EXPECT_TRUE(near(upright->getInputRect_Pixel96(), {0, 7020 - 800, 400, 800}));
    mode.mCropList.clear();
    auto turned = focused(1);
    mode.setAutoCropRect(kData, {0, 0, 100, 200});
    EXPECT_TRUE(near(turned->getInputRect_Pixel96(), {0, 0, 800, 400})) << "bottom left once turned";
}

TEST_F(uim_autocrop_fit, ARectangleOutsideIsMovedBackAndShortenedOnlyWhenLarger) {
    struct Row {
        const char* name;
        SRectDouble found;  // data pixels, rows from the top
        SRectDouble frame;  // preview pixels
    };
    const Row rows[] = {
        {"past the right edge: moved back", {1200, 100, 200, 100}, {4300, 7020 - 400 - 400, 800, 400}},
        {"past the top: moved down", {100, -50, 100, 200}, {400, 7020 - 800, 400, 800}},
        {"wider than the data: shortened", {-10, 0, 2000, 100}, {0, 7020 - 400, 5100, 400}},
        {"far outside", {1e9, -1e9, 50, 50}, {5100 - 200, 7020 - 200, 200, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = focused(0);
        mode.setAutoCropRect(kData, row.found);
        EXPECT_TRUE(near(c->getInputRect_Pixel96(), row.frame));
        mode.mCropList.clear();
    }
}

TEST_F(uim_autocrop_fit, WithoutAFrameOneIsMadeSelectedAndFocused) {
    mode.mTemplateCrop->setResolution(450);
    mode.mTemplateCrop->setTempOutputSize(0);
    mode.mTemplateCrop->setOutputSize(7);
    mode.setAutoCropRect(kData, {0, 0, 100, 100});
    ASSERT_EQ(mode.mCropList.size(), 1u);
    const auto c = mode.mCropList.front();
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(mode.getFocusCrop(), c);
    EXPECT_EQ(c->getCropView()->getLineStyle(), 1);
    EXPECT_EQ(c->getResolution(), 450) << "the template's settings";
    EXPECT_EQ(c->getOutputSize(), 0) << "the template's kept selection from 1500 on";
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), {0, 7020 - 400, 400, 400}));
    EXPECT_TRUE(near({0, 0, c->getRatio().width, c->getRatio().height}, {0, 0, 400, 400}));

    // The found rectangle in auto-crop pixels at another resolution: 150 against the preview's 75.
    uim::modes::testing::PlainScanMode other;
    other.setPlatenResolution(600);
    other.setScannerInfo(scannerOf("1500", {{"PlatenAutoCropResolution", 150}}));
    shape(*other.mTemplateCrop, 0);
    other.setAutoCropRect(kData, {0, 0, 2 * kData.width, 2 * kData.height});
    ASSERT_EQ(other.mCropList.size(), 1u);
    EXPECT_TRUE(near(other.mCropList.front()->getInputRect_Pixel96(), {0, 0, 5100, 7020}));
}

TEST_F(uim_autocrop_fit, AFlexibleFrameBelowTheLeastSizeGrowsToTheVisiblePreview) {
    // 48 pixels at 300 dpi are 96 at 600.
    struct Row {
        SSizeDouble size;
        bool grows;
    };
    for (const Row& row : {Row{{94, 500}, true}, Row{{500, 94}, true}, Row{{96, 96}, false}}) {
        SCOPED_TRACE(row.size.width);
        auto c = focused(0, {300, 300, row.size.width, row.size.height});
        c->setMagnification(200);
        mode.updateCropForFlexibleAutoCrop(*c);
        const SRectDouble want = row.grows ? SRectDouble{0, 0, 5100, 7020} : SRectDouble{300, 300, 96, 96};
        EXPECT_TRUE(near(c->getInputRect_Pixel96(), want));
        if (row.grows) {
            EXPECT_EQ(c->getOutputWidth_Pixel96(), 10200);
            EXPECT_EQ(c->getRatio().height, 7020);
        }
        mode.mCropList.clear();
    }
}

TEST_F(uim_autocrop_fit, AFixedSizeTakesTheFramesOrientation) {
    // 6 x 4 inches (3600 x 2400 pixels) on a portrait frame of 1000 x 2000.
    struct Row {
        const char* name;
        const char* generation;
        bool byOutput;
        SSizeDouble output;  // the frame's output size, the reference before 1500
        SSizeDouble fixed;
    };
    const Row rows[] = {
        {"1500: by the input size", "1500", false, {3000, 1000}, {2400, 3600}},
        {"1400 with flag 1: by the output size", "1400", true, {1000, 3000}, {2400, 3600}},
        {"1400 with flag 1, landscape output", "1400", true, {3000, 1000}, {3600, 2400}},
        {"1400 with flag 0: as the entry is", "1400", false, {1000, 3000}, {3600, 2400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mode.setScannerInfo(scannerOf(row.generation));
        auto c = focused(0, {500, 1000, 1000, 2000});
        c->setOutputSize_Pixel96(row.output);
        mode.updateCropForFixedAutoCrop(inches(5, 6, 4), *c, row.byOutput);
        EXPECT_EQ(c->getOutputSize_Pixel96().width, row.fixed.width);
        EXPECT_EQ(c->getOutputSize_Pixel96().height, row.fixed.height);
        EXPECT_EQ(c->getOutputSize(), 5);
        EXPECT_TRUE(c->isFixesRatio());
        EXPECT_EQ(c->getRatio().width, row.fixed.width);
        // The smallest frame of that shape holding the old one, keeping its left and top edge.
        const SRectDouble in = c->getInputRect_Pixel96();
        EXPECT_NEAR(in.x, 500, 1e-9);
        EXPECT_NEAR(in.y + in.height, 3000, 1e-9);
        EXPECT_NEAR(in.width / in.height, row.fixed.width / row.fixed.height, 1e-12);
        EXPECT_TRUE(in.width >= 1000 - 1e-9 && in.height >= 2000 - 1e-9);
        EXPECT_EQ(c->getMagnification(), toInt32(row.fixed.width * 100 / in.width));
        mode.mCropList.clear();
    }
}

TEST_F(uim_autocrop_fit, AFittedFrameBelowTheLeastSizeGoesToTheImagesTopLeft) {
    // 2 x 3 inches, largest inside the visible preview, at the corner holding the top-left corner.
    struct Row {
        std::int32_t rotation;
        SPointDouble at;  // as a share of the free space (VW - cw, VH - ch)
    };
    for (const Row& row : {Row{0, {0, 1}}, Row{1, {0, 0}}, Row{2, {1, 0}}, Row{3, {1, 1}}}) {
        SCOPED_TRACE(row.rotation);
        auto c = focused(row.rotation, {2000, 2000, 10, 20});  // portrait, as the size
        mode.updateCropForFixedAutoCrop(inches(3, 2, 3), *c, false);
        const SSizeDouble V = visible(*c);
        const SSizeDouble fit = ZEZ1800_BaseScanMode::calcSizeInSize(1200, 1800, V.width, V.height);
        const SRectDouble in = c->getInputRect_Pixel96();
        EXPECT_TRUE(
            near(in, {row.at.x * (V.width - fit.width), row.at.y * (V.height - fit.height), fit.width, fit.height}));
        mode.mCropList.clear();
    }
}

TEST_F(uim_autocrop_fit, TheZoomAreaHoldsTheFrameAtEightyPercentWithinFiveToOne) {
    auto c = focused(0, {2000, 3000, 80, 8});
    const SRectDouble area = mode.updateCropByZoomScan(*c);
    EXPECT_TRUE(near(area, {1990, 2994, 100, 20})) << "80 x 8: 100 x 10 widened to 5 : 1";
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), {10, 6, 80, 8})) << "centred";
    EXPECT_EQ(visible(*c).width, 100);
    EXPECT_EQ(c->getPreviewStartPoint_Pixel96().x, 1990);

    // At the left edge the area starts at 0 and the frame keeps its distance from the edge.
    for (const double x : {0.0, 5.0}) {
        auto edge = focused(0, {x, 3000, 800, 600});
        const SRectDouble a = mode.updateCropByZoomScan(*edge);
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(edge->getInputX_Pixel96(), x);
        EXPECT_NEAR(a.width, 1000, 1e-9);
    }
}

TEST_F(uim_autocrop_fit, AZoomAndItsResetGiveBackTheFirstPosition) {
    // Unturned and unmirrored first, then any turn and mirror.
    auto c = focused(0, {1234, 2345, 300, 200});
    const SSizeDouble whole = visible(*c);
    mode.updateCropByZoomScan(*c);
    EXPECT_TRUE(near(mode.updateCropByResetZoomScan(*c, whole), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), {1234, 2345, 300, 200}));
    EXPECT_EQ(visible(*c).width, whole.width);

    CropCaseGenerator gen(111);
    for (int i = 0; i < 10000; ++i) {
        const CropCase k = gen.next(false);
        auto r = crop(k);
        mode.updateCropByZoomScan(*r);
        mode.updateCropByResetZoomScan(*r, k.visible);
        ASSERT_TRUE(near(r->getInputRect_Pixel96(), k.frame, 1e-9 * k.preview.width * 4)) << i;
        ASSERT_EQ(r->getPreviewStartPoint_Pixel96().x, 0);
    }
}

TEST_F(uim_autocrop_fit, HostileNumbersLeaveTheFrames) {
    auto c = focused(0, {100, 200, 300, 400});
    c->setOutputSize_Pixel96({300, 400});
    const SRectDouble before = c->getInputRect_Pixel96();
    struct Row {
        const char* name;
        SSizeDouble data;
        SRectDouble found;
    };
    const Row rows[] = {
        {"no preview data", {0, 0}, {0, 0, 10, 10}},         {"data height 0", {1275, 0}, {0, 0, 10, 10}},
        {"data not a number", {kNaN, 1755}, {0, 0, 10, 10}}, {"a NaN rectangle", kData, {kNaN, 0, 10, 10}},
        {"an infinite rectangle", kData, {0, 0, kInf, 10}},
    };
    for (const Row& row : rows) {
        mode.setAutoCropRect(row.data, row.found);
        EXPECT_TRUE(near(c->getInputRect_Pixel96(), before, 0)) << row.name;
    }
    EXPECT_EQ(mode.mCropList.size(), 1u);
    // Without a frame, a refused rectangle makes none either.
    mode.mCropList.clear();
    mode.setAutoCropRect({0, 0}, {0, 0, 10, 10});
    EXPECT_TRUE(mode.mCropList.empty());

    // An auto-crop resolution of 0 converts to nothing.
    uim::modes::testing::PlainScanMode zero;
    zero.setScannerInfo(scannerOf("1500", {{"PlatenAutoCropResolution", 0}}));
    zero.setAutoCropRect(kData, {0, 0, 10, 10});
    EXPECT_TRUE(zero.mCropList.empty());

    // Fixed sizes without both sides, a pixel size of no resolution: the frame stays.
    auto fixed = focused(0, {100, 200, 300, 400});
    ZEZ1800_OutputSize pixels(9, 0, std::string("pixels"), 2);
    pixels.setSize(2, 600, 900);
    fixed->setResolution(0);
    for (const ZEZ1800_OutputSize& entry : {inches(4, 0, 5), inches(4, kNaN, 5), inches(4, kInf, 5), pixels}) {
        mode.updateCropForFixedAutoCrop(entry, *fixed, true);
        EXPECT_TRUE(near(fixed->getInputRect_Pixel96(), {100, 200, 300, 400}, 0));
        EXPECT_EQ(fixed->getOutputSize(), 0);
    }

    // A record without a visible preview: no zoom area and nothing stored.
    auto blind = ZEZ1800_CropInfo::init();
    blind->setInputRect_Pixel96({0, 0, 0, 0});
    EXPECT_TRUE(near(mode.updateCropByZoomScan(*blind), {0, 0, 0, 0}, 0));
    mode.updateCropForFlexibleAutoCrop(*blind);
    EXPECT_TRUE(near(blind->getInputRect_Pixel96(), {0, 0, 0, 0}, 0));
}
