// The composite preview: crops pasted in stacking order and clipped at the preview's edges and at
// their images' own sizes, slanted multi-crop items masked, and the handlers that recompose.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>

#include "ui/module/core/testing/correction_fixture.h"

namespace {

using namespace uim::testing;

// Adds to the correction fixture a whole-image comparison, so that a test checks the pasted area
// and the untouched surroundings in one go.
class uim_composite : public CorrectionFixture {
protected:
    // Every pixel of the shown composite: `inside(x, y)` gives the expected colour, or nothing for
    // the raw preview. Counts the mismatches.
    int mismatches(const uim::RGBImage& image, const std::function<std::optional<Rgb>(int, int)>& inside) const {
        // Counting gives one failure with a total, where an expectation per pixel would print
        // thousands for a paste that is off by one column.
        int bad = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::optional<Rgb> want = inside(x, y);
                if (pixelOf(image, x, y) != (want ? *want : rawPixel(x, y))) ++bad;
            }
        return bad;
    }
};

// The crops' colours follow their place, so that the order of the answers does not matter.
Rgb colourAt(double x) { return {static_cast<std::uint8_t>(x), 5, 7}; }

// Without the multi-crop flag the handler corrects the whole list, last entry to first, and then
// rebuilds the composite. Entries nearer the front of the list must end up on top.
TEST_F(uim_composite, CropsLieInStackingOrderFocusedOnTop) {
    scanModule.colourFor = [](std::size_t, const CropSetting& r) { return colourAt(r.ScanRect.x); };
    // c overlaps b, b overlaps a; a is not selected, b selected, c selected with the focus; the
    // list puts the focused crop first and the unselected one last.
    auto a = placedCrop(30, 30, 60, 50), b = placedCrop(60, 40, 60, 50), c = placedCrop(90, 50, 60, 50);
    b->setSelect(true);
    c->setSelect(true);
    c->setFocus(true);
    post(uim::preview::kUpdateImageSetAllSelectedPost, listInfo({c, b, a}));
    // Three requests, although a is not selected: this handler does not look at the selection.
    EXPECT_EQ(scanModule.posts, 3);
    const uim::RGBImage image = shown();
    // Must be fatal: an empty image has no pixels to compare, so mismatches() would return 0 and
    // the check below would pass.
    ASSERT_EQ(image.width, W);
    auto in = [](int x, int y, int x0, int y0) { return x >= x0 && x < x0 + 60 && y >= y0 && y < y0 + 50; };
    EXPECT_EQ(mismatches(image,
                         [&](int x, int y) -> std::optional<Rgb> {
                             // Tested from the top crop down, so the first hit is the visible one.
                             // Pixel (95, 55) lies in both c and b and must have c's colour; (70,
                             // 45) lies in b and a and must have b's.
                             if (in(x, y, 90, 50)) return colourAt(90);
                             if (in(x, y, 60, 40)) return colourAt(60);
                             if (in(x, y, 30, 30)) return colourAt(30);
                             return std::nullopt;
                         }),
              0);
}

TEST_F(uim_composite, PastesAreClippedToThePreviewAndToTheImage) {
    struct Case {
        const char* name;
        SRectDouble rect;
        std::int32_t imageW, imageH;
    };
    // In the first case x = -15 and y = -10 skip 15 columns and 10 rows of the image, leaving 25 x
    // 20 pixels at the preview's corner. In the last, the size 4e9 saturates in toInt32 and is
    // then cut to the image's 10, so the paste ends far left of the preview and writes nothing.
    const Case cases[] = {
        {"left of and above the preview", {-15, -10, 40, 30}, 40, 30},
        {"beyond the right and bottom edges", {180, 130, 40, 30}, 40, 30},
        {"larger than the whole preview", {-5, -5, 220, 170}, 220, 170},
        {"wholly outside", {250, 10, 40, 30}, 40, 30},
        {"rectangle larger than its image", {50, 50, 90, 80}, 30, 20},
        {"image larger than its rectangle", {50, 50, 20, 10}, 60, 40},
        {"far negative place", {-2e9, -2e9, 4e9, 4e9}, 10, 10},
    };
    for (const Case& c : cases) {
        auto crop = placedCrop(0, 0, 40, 40);
        // A gradient shows that rows are read with the image's own stride.
        auto image = std::make_unique<uim::RGBImage>(c.imageW, c.imageH);
        for (int y = 0; y < c.imageH; ++y)
            for (int x = 0; x < c.imageW; ++x) {
                const Rgb g = FakeScanModule::gradient(x, y, c.imageW, c.imageH);
                std::copy(g.begin(), g.end(), image->bytes.begin() + (std::size_t(y) * c.imageW + x) * 3);
            }
        crop->setcropCorData(std::move(image));
        crop->setcropCorRect(c.rect);
        // This handler recomposes without asking for a correction, so the image and rectangle set
        // by hand above are what gets pasted.
        post(uim::preview::kRemakeDeleteCropPost, listInfo({crop}));
        const std::int64_t x0 = toInt32(c.rect.x), y0 = toInt32(c.rect.y);
        // The smaller of rectangle and image counts. A 90 x 80 rectangle with a 30 x 20 image
        // covers x 50 to 79 and y 50 to 69; the rest of the rectangle must show the raw preview.
        const std::int64_t w = std::min<std::int64_t>(toInt32(c.rect.width), c.imageW);
        const std::int64_t h = std::min<std::int64_t>(toInt32(c.rect.height), c.imageH);
        EXPECT_EQ(mismatches(shown(),
                             [&](int x, int y) -> std::optional<Rgb> {
                                 if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) return std::nullopt;
                                 // Coordinates are taken relative to the crop's unclipped origin:
                                 // in the first case preview pixel (0, 0) must hold image pixel
                                 // (15, 10).
                                 return FakeScanModule::gradient(int(x - x0), int(y - y0), c.imageW, c.imageH);
                             }),
                  0)
            << c.name;
    }
}

// Calls the paste directly to fix its return values: -1 when an input is unusable, 0 once the crop
// has been handled.
TEST_F(uim_composite, NothingToPaste) {
    auto crop = placedCrop(0, 0, 40, 40);
    uim::RGBImage composite(W, H);
    EXPECT_EQ(model.reMakeCropPrevData(&composite, *crop, W, H), -1);  // no image
    crop->setcropCorData(solidImage(10, 10, {1, 1, 1}));
    // NaN is rejected because the code asks !(width > 0); a test for width <= 0 would be false for
    // NaN and let it through.
    for (const SRectDouble r : {SRectDouble{0, 0, 0, 10}, SRectDouble{0, 0, 10, -1},
                                SRectDouble{0, 0, std::numeric_limits<double>::quiet_NaN(), 10}}) {
        crop->setcropCorRect(r);
        EXPECT_EQ(model.reMakeCropPrevData(&composite, *crop, W, H), -1);
    }
    crop->setcropCorRect({0, 0, 10, 10});
    // A null composite is a real input: newComposite() returns null when there is no valid raw
    // preview, and the handlers pass that on.
    EXPECT_EQ(model.reMakeCropPrevData(nullptr, *crop, W, H), -1);
    EXPECT_EQ(model.reMakeCropPrevData(&composite, *crop, W, H), 0);
    EXPECT_EQ(pixelOf(composite, 9, 9), (Rgb{1, 1, 1}));
}

// A multi-crop item of 100 x 60 pixels centred at (100, 75), turned by `degrees`, corners in
// stored order top left, top right, bottom right, bottom left of the unturned item.
std::array<SPointDouble, 4> turnedItem(double degrees) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    std::array<SPointDouble, 4> p;
    // Offsets from the centre, turned by the usual rotation. As y grows downwards, a positive
    // angle turns clockwise on screen: at 10 degrees the first corner moves from (50, 45) to about
    // (56, 36.8) and becomes the topmost.
    const double corners[4][2] = {{-50, -30}, {50, -30}, {50, 30}, {-50, 30}};
    for (int i = 0; i < 4; ++i)
        p[i] = {100 + corners[i][0] * c - corners[i][1] * s, 75 + corners[i][0] * s + corners[i][1] * c};
    return p;
}

// How far (x, y) lies inside the convex polygon (negative: outside).
double insideBy(const std::array<SPointDouble, 4>& p, double x, double y) {
    // The smallest signed distance to the four edge lines. It needs distinct neighbouring corners,
    // since each distance is divided by the edge's length.
    double d = std::numeric_limits<double>::max();
    for (int i = 0; i < 4; ++i) {
        const SPointDouble a = p[i], b = p[(i + 1) % 4];
        const double ex = b.x - a.x, ey = b.y - a.y;
        // The cross product over the edge length is the distance from the line; -1 makes it
        // positive inside for corners that run clockwise on screen. For the edge (50, 45) to (150,
        // 45) and the point (100, 75) it gives -(0 - 30 * 100) / 100 = 30.
        d = std::min(d, ((x - a.x) * ey - (y - a.y) * ex) / std::hypot(ex, ey) * -1);
    }
    return d;
}

// Follows the multi-crop branch: each item gets its image, has the corners outside its slanted
// outline refilled from the composite, and is then pasted as a full rectangle. The refill has to
// come before the paste, while the composite still holds what lies beneath.
TEST_F(uim_composite, MultiCropItems) {
    model.setPrevModeandId(uim::kRequestAdvanced, &basic, &ext);
    const Rgb colour{9, 99, 199};
    scanModule.colourFor = [&](std::size_t, const CropSetting&) { return colour; };
    auto run = [&](const std::array<SPointDouble, 4>& corners) {
        // The 40 x 40 placement is not the final one. The rectangle is read back after the post,
        // when it has been fitted to the corners.
        auto item = placedCrop(0, 0, 40, 40);
        item->setMultiCrop(true);
        item->setMultiCropCorPoints(corners.data());
        cf::Dictionary d = listInfo({item}, uim::kRequestAdvanced);
        // Without this flag the handler would treat the item as an ordinary crop and skip the
        // masking.
        d.set(uim::correction::kMultiCropMode, true);
        post(uim::preview::kUpdateImageSetAllSelectedPost, d);
        return item->cropCorRect();
    };
    // Axis-aligned: the whole rectangle shows the item.
    const SRectDouble box = run(turnedItem(0));
    // Corners at x = 50 and x = 150 count both end columns: 150 - 50 + 1 = 101. With level edges
    // each triangle has zero width or zero height, so the mask changes nothing.
    EXPECT_EQ(box.width, 101);
    EXPECT_EQ(mismatches(shown(ext),
                         [&](int x, int y) -> std::optional<Rgb> {
                             if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
                                 return colour;
                             return std::nullopt;
                         }),
              0);
    // Turned by 10 degrees: outside its corners the raw preview shows.
    const auto turned = turnedItem(10);
    const SRectDouble r = run(turned);
    const uim::RGBImage image = shown(ext);
    int inside = 0, outside = 0, bad = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x) {
            // Measured at the pixel's centre, hence the half.
            const double d = insideBy(turned, x + 0.5, y + 0.5);
            // Pixels within 2 of an edge are not judged, because the mask works in whole pixels
            // from truncated corners and its border may differ slightly from the exact line.
            if (d > 2)
                ++inside, bad += pixelOf(image, x, y) != colour;
            else if (d < -2)
                ++outside, bad += pixelOf(image, x, y) != rawPixel(x, y);
        }
    // Keeps the loop from passing on too few pixels. The item has 100 * 60 = 6000, about 5400 of
    // them more than 2 from the edges, and its bounding box adds roughly 2300 outside.
    EXPECT_GT(inside, 4000);
    EXPECT_GT(outside, 1000);
    EXPECT_EQ(bad, 0);
    // Degenerate corners: zero divisors, corners outside the image, NaN; nothing is written
    // outside the item's image (the sanitizer run watches).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first set makes all corner differences zero. The fourth has a top edge of no length and
    // takes the branch that renames the corners. In the sixth, comparisons with NaN are false, so
    // those triangles are skipped.
    const std::array<SPointDouble, 4> degenerate[] = {
        {{{50, 50}, {50, 50}, {50, 50}, {50, 50}}},           {{{60, 40}, {90, 40}, {90, 40}, {60, 40}}},
        {{{60, 40}, {90, 70}, {60, 100}, {30, 70}}},          {{{60, 40}, {60, 40}, {90, 90}, {30, 90}}},
        {{{-500, 40}, {900, -300}, {900, 900}, {-500, 900}}}, {{{nan, 40}, {90, nan}, {90, 90}, {30, 90}}},
        {{{10, 10}, {5000, 10}, {5000, 12}, {10, 12}}},
    };
    for (const auto& corners : degenerate) run(corners);
    // A list without multi-crop items shows the bare preview.
    auto plain = placedCrop(10, 10, 40, 40);
    // Given an image and a rectangle, this crop could be pasted; it stays out because the handler
    // passes over entries that are not multi-crop items.
    plain->setcropCorData(solidImage(40, 40, colour));
    plain->setcropCorRect({10, 10, 40, 40});
    cf::Dictionary d = listInfo({plain}, uim::kRequestAdvanced);
    d.set(uim::correction::kMultiCropMode, true);
    post(uim::preview::kUpdateImageSetAllSelectedPost, d);
    EXPECT_EQ(mismatches(shown(ext), [](int, int) { return std::nullopt; }), 0);
}

// With no focus in the list the handler falls back to the first entry and keeps the number 0,
// where a focused crop would get its index plus 1.
TEST_F(uim_composite, FocusUpdateWithoutAFocusedCrop) {
    auto numbered = placedCrop(0, 0, 40, 40);
    numbered->setRetainNumber(3);
    model.setRetainTable({numbered});
    auto first = placedCrop(10, 10, 40, 40), second = placedCrop(100, 10, 40, 40);
    cf::Dictionary d = listInfo({first, second});
    // The focus handler asks for a correction when this value is a number equal to 1; otherwise it
    // just recomposes.
    d.set(uim::correction::kCropCor, 1);
    post(uim::preview::kUpdateFocusCropPost, d);
    EXPECT_EQ(scanModule.posts, 1);
    EXPECT_TRUE(first->getcropCorData());
    EXPECT_FALSE(second->getcropCorData());
    EXPECT_EQ(model.getRetainUseCount(3), 0);  // corrected as number 0: a new pass
    // Without "CropCor" nothing is corrected, but the composite is redrawn.
    const long before = redraws(basic);
    post(uim::preview::kUpdateFocusCropPost, listInfo({first, second}));
    EXPECT_EQ(scanModule.posts, 1);
    EXPECT_EQ(redraws(basic), before + 1);
    // An empty list changes nothing.
    post(uim::preview::kUpdateFocusCropPost, listInfo({}));
    // The handler returns on an empty list before it builds a composite, so the count stays where
    // the previous post left it.
    EXPECT_EQ(redraws(basic), before + 1);
}

TEST_F(uim_composite, ZoomPreviewPastesOnlyTheSelectedCrops) {
    post(uim::preview::kPreviewModeChangePost, [] {
        cf::Dictionary d;
        d.set(uim::preview::kPreviewMode, uim::kPreviewZoom);
        return d;
    }());
    ASSERT_EQ(model.getPreviewMode(), uim::kPreviewZoom);
    setPreview(W, H);
    scanModule.colourFor = [](std::size_t, const CropSetting& r) { return colourAt(r.ScanRect.x); };
    auto selected = placedCrop(10, 10, 40, 40), other = placedCrop(100, 10, 40, 40);
    selected->setSelect(true);
    // It already has an image, so its absence from the zoomed composite comes from the missing
    // selection and not from having nothing to paste.
    other->setcropCorData(solidImage(40, 40, {1, 2, 3}));
    other->setcropCorRect({100, 10, 40, 40});
    post(uim::preview::kUpdateImageSetSelectedPost, listInfo({selected, other}));
    EXPECT_EQ(scanModule.posts, 1);
    EXPECT_EQ(mismatches(shown(),
                         [](int x, int y) -> std::optional<Rgb> {
                             if (x >= 10 && x < 50 && y >= 10 && y < 50) return colourAt(10);
                             return std::nullopt;
                         }),
              0);
    // On the whole preview every crop is pasted.
    post(uim::preview::kPreviewModeChangePost, [] {
        cf::Dictionary d;
        d.set(uim::preview::kPreviewMode, uim::kPreviewWhole);
        return d;
    }());
    setPreview(W, H);
    post(uim::preview::kUpdateImageSetSelectedPost, listInfo({selected, other}));
    // The unselected crop covers x 100 to 139 and y 10 to 49, so this pixel shows the image it was
    // given by hand.
    EXPECT_EQ(pixelOf(shown(), 120, 20), (Rgb{1, 2, 3}));
}

// The two previews live differently: the composite starts as a fresh copy of the raw preview at
// every update, while the before-adjustment preview is one lasting buffer that is pasted into.
TEST_F(uim_composite, BeforeAdjustmentPreviewKeepsADeletedCropsLastPaste) {
    scanModule.beforeAdjust = true;
    const Rgb colour{40, 50, 60};
    scanModule.colourFor = [&](std::size_t, const CropSetting&) { return colour; };
    auto crop = placedCrop(20, 20, 40, 40);
    crop->setSelect(true);
    crop->setFocus(true);
    cf::Dictionary d = listInfo({crop});
    d.set(uim::correction::kCropCor, 1);
    post(uim::preview::kUpdateFocusCropPost, d);
    // The before-adjustment image holds 255 minus each channel: 255 - 40 = 215, 255 - 50 = 205,
    // 255 - 60 = 195. It thus cannot be confused with the corrected one.
    const Rgb inverted{215, 205, 195};
    ASSERT_EQ(pixelOf(*model.getBeforeAdjustPixel24(), 30, 30), inverted);
    EXPECT_EQ(pixelOf(shown(), 30, 30), colour);
    // The crop is deleted: the composite is the raw preview again, the graphs' preview keeps it.
    post(uim::preview::kRemakeDeleteCropPost, listInfo({}));
    EXPECT_EQ(mismatches(shown(), [](int, int) { return std::nullopt; }), 0);
    EXPECT_EQ(pixelOf(*model.getBeforeAdjustPixel24(), 30, 30), inverted);
    EXPECT_EQ(pixelOf(*model.getBeforeAdjustPixel24(), 10, 10), (Rgb{255, 255, 255}));
    // Without a list nothing is redrawn.
    const long before = redraws(basic);
    // A missing list differs from an empty one: the empty list above redrew the bare preview,
    // whereas a dictionary without the list makes the handler return early.
    cf::Dictionary none;
    none.set(uim::preview::kMode, 0);
    post(uim::preview::kRemakeDeleteCropPost, none);
    EXPECT_EQ(redraws(basic), before);
}

// The template arrives as a single object under its own key, not in a crop list, and is corrected
// with the number 0.
TEST_F(uim_composite, TemplateCropStandsForTheWholePreview) {
    auto tmpl = placedCrop(0, 0, W, H);
    cf::Dictionary d;
    d.set(uim::preview::kMode, 0);
    d.set(uim::correction::kCropTemplate, cf::Value::object(tmpl));
    post(uim::preview::kUpdateImageSetTemplatePost, d);
    EXPECT_EQ(scanModule.posts, 1);
    const Rgb colour = FakeScanModule::palette(0);
    // The expectation has a colour for every pixel, so a single raw pixel left showing counts as a
    // mismatch.
    EXPECT_EQ(mismatches(shown(), [&](int, int) { return std::optional<Rgb>(colour); }), 0);
}

TEST_F(uim_composite, TheOwningModeRedraws) {
    const uim::RGBImage raw = *model.getOriginalPixel24();
    struct Case {
        std::int32_t mode;
        bool basicShown, advancedShown;
    };
    // Mode 0 redraws the basic mode's view and 1 the advanced one's. For other values
    // visibleMode() returns null and the image is dropped without a redraw.
    for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}, Case{3, false, false}}) {
        // The counters run on through the loop, so each case compares against its own starting
        // values.
        const long basicBefore = redraws(basic), advancedBefore = redraws(ext);
        model.setPrevModeandId(c.mode, &basic, &ext);
        model.changeDrawPreviewArea(raw);
        EXPECT_EQ(redraws(basic) - basicBefore, c.basicShown ? 1 : 0) << c.mode;
        EXPECT_EQ(redraws(ext) - advancedBefore, c.advancedShown ? 1 : 0) << c.mode;
    }
    // Despite its name this call stores nothing: it returns a new bitmap made from the original
    // preview, or null when there is none.
    const auto rep = model.setOriginalPreviewData();
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), W);
    // Rows are packed at 3 bytes a pixel with no padding, which is what lets the samples be
    // compared below as one flat run.
    EXPECT_EQ(rep->bytesPerRow(), W * 3);
    EXPECT_EQ(rep->bitsPerPixel(), 24);
    EXPECT_FALSE(rep->hasAlpha());
    EXPECT_TRUE(std::equal(raw.bytes.begin(), raw.bytes.end(), rep->bitmapData()));
    model.setUIResetImageError(true);
    EXPECT_TRUE(model.getUIResetImageError());
}

}  // namespace
