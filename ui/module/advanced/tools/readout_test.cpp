// The pixel read-out and the eyedropper on a generated image whose pixel tells its place (red x
// mod 256, green y mod 256, blue a hash): the point-to-pixel rule under every turn and mirror as
// the preview draws it, the magnified block at the corners and through padded RGBA rows, the
// delivery to the final review and histogram dialogs, crops without pixels, and the area means.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/text_field.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/advanced/tools/readout.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

namespace tools = uim::adv::tools;
using uim::adv::testing::AdvTab;

std::uint8_t hashOf(int x, int y) { return static_cast<std::uint8_t>((x * 73856093u) ^ (y * 19349663u) ^ 0x5bu); }

// R = x mod 256, G = y mod 256, B = a hash of both; rows from the top.
std::unique_ptr<uim::RGBImage> placeImage(int w, int h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->bytes[(std::size_t(y) * w + x) * 3];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = hashOf(x, y);
        }
    return img;
}

// The same pixels as a bitmap of spp samples a pixel (the fourth 255) and pad bytes after each row.
std::shared_ptr<ui::BitmapImageRep> placeRep(int w, int h, int spp, int pad) {
    const int bpr = w * spp + pad;
    std::vector<std::uint8_t> bytes(std::size_t(bpr) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bytes[std::size_t(y) * bpr + std::size_t(x) * spp];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = hashOf(x, y);
            if (spp == 4) p[3] = 255;
        }
    return std::make_shared<ui::BitmapImageRep>(w, h, 8, spp, spp == 4, bpr, std::move(bytes));
}

// The block expected around (cx, cy) of a w x h place image.
std::vector<std::uint8_t> expectedBlock(int w, int h, int cx, int cy) {
    std::vector<std::uint8_t> b(tools::kZoomBytes, 0);
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const int x = cx - 10 + j, y = cy - 10 + i;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            std::uint8_t* p = &b[std::size_t(i) * 63 + std::size_t(j) * 3];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = hashOf(x, y);
        }
    return b;
}

std::string value(const cf::Dictionary& d, const char* key) { return d ? d.get(key).stringValue("?") : "nil"; }

bool showsText(const ui::View* v, const std::string& text) {
    if (!v) return false;
    if (auto* f = dynamic_cast<const ui::TextField*>(v); f && f->stringValue() == text) return true;
    for (const auto& s : v->subviews())
        if (showsText(s.get(), text)) return true;
    return false;
}

// ---- the arithmetic

TEST(adv_tools_readout, PointsOnOrBeyondTheEdgesTakeTheLastPixelAndEmptyViewsOrImagesNone) {
    EXPECT_EQ(tools::pointToPixel(100, 50, 0, 50, 0, false, 10, 5), (tools::PixelIndex{0, 0}));
    EXPECT_EQ(tools::pointToPixel(100, 50, 100, 0, 0, false, 10, 5), (tools::PixelIndex{9, 4}));
    EXPECT_EQ(tools::pointToPixel(100, 50, -30, 80, 0, false, 10, 5), (tools::PixelIndex{0, 0}));
    for (const auto& [w, h, cw, ch] :
         std::vector<std::array<double, 4>>{{0, 50, 10, 5}, {100, 0, 10, 5}, {100, 50, 0, 5}, {100, 50, 10, 0}}) {
        EXPECT_FALSE(tools::pointToPixel(w, h, 10, 10, 1, true, std::int32_t(cw), std::int32_t(ch)));
    }
    EXPECT_FALSE(tools::pointToPixel(100, 50, std::nan(""), 10, 0, false, 10, 5));
}

TEST(adv_tools_readout, TheBlockAtEachCornerIsBlackOutsideWithTheCornerPixelInTheCentre) {
    const auto img = placeImage(50, 40);
    const tools::PixelRows rows = tools::rowsOf(img.get());
    std::vector<std::uint8_t> block(tools::kZoomBytes);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {49, 0}, {0, 39}, {49, 39}, {25, 20}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        tools::magnifierBlock(rows, x, y, block.data());
        EXPECT_EQ(block, expectedBlock(50, 40, x, y));
        EXPECT_EQ(block[10 * 63 + 30], std::uint8_t(x));
        EXPECT_EQ(block[10 * 63 + 31], std::uint8_t(y));
    }
    tools::magnifierBlock({}, 0, 0, block.data());
    EXPECT_EQ(block, std::vector<std::uint8_t>(tools::kZoomBytes, 0));
}

TEST(adv_tools_readout, PaddedRGBARowsAndDeepOrGraySamplesGiveTheBlockOfTheRGBCopy) {
    tools::BitmapReader reader;
    const auto rgb = ui::Image::withRep(placeRep(64, 48, 3, 0));
    const auto rgba = ui::Image::withRep(placeRep(64, 48, 4, 12));
    std::vector<std::uint8_t> a(tools::kZoomBytes), b(tools::kZoomBytes);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 47}, {30, 5}}) {
        tools::magnifierBlock(reader.rowsOf(rgb), x, y, a.data());
        tools::magnifierBlock(reader.rowsOf(rgba), x, y, b.data());
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, expectedBlock(64, 48, x, y));
    }
    EXPECT_EQ(reader.conversions(), 0) << "8-bit colour is read in place";
    // 16-bit samples: the high byte, converted once per image.
    std::vector<std::uint8_t> deep(std::size_t(64) * 48 * 6);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &deep[(std::size_t(y) * 64 + x) * 6];
            p[0] = std::uint8_t(x), p[2] = std::uint8_t(y), p[4] = hashOf(x, y);
            p[1] = p[3] = p[5] = 0x77;
        }
    auto deepImage =
        ui::Image::withRep(std::make_shared<ui::BitmapImageRep>(64, 48, 16, 3, false, 64 * 6, std::move(deep)));
    tools::magnifierBlock(reader.rowsOf(deepImage), 30, 5, b.data());
    tools::magnifierBlock(reader.rowsOf(deepImage), 30, 5, b.data());
    EXPECT_EQ(b, expectedBlock(64, 48, 30, 5));
    EXPECT_EQ(reader.conversions(), 1);
    deepImage.reset();
    EXPECT_TRUE(reader.expired());
}

TEST(adv_tools_readout, AnAreaHalfOutsideAveragesOnlyTheInsidePixels) {
    const auto img = placeImage(100, 80);
    const tools::PixelRows rows = tools::rowsOf(img.get());
    // Columns 90 ... 109 of which 90 ... 99 lie inside; rows 10 ... 19.
    const auto mean = tools::areaAverage(rows, {90, 10, 20, 10});
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->r, 94);  // (90 + ... + 99) / 10 = 94.5
    EXPECT_EQ(mean->g, 14);  // 14.5
    EXPECT_FALSE(tools::areaAverage(rows, {100, 10, 5, 5})) << "nothing inside";
    // A drag under one pixel wide: one column.
    const auto area = tools::rectToArea({50.2, 10, 0.5, 40}, 100, 80, 100, 80);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->nx, 1);
    EXPECT_EQ(area->x0, 50);
    EXPECT_EQ(area->ny, 40);
    const auto column = tools::areaAverage(rows, *area);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->r, 50);
    EXPECT_EQ(column->g, 49);  // rows 30 ... 69 (the rectangle's y counts from the bottom): 49.5
}

TEST(adv_tools_readout, ASixteenMegapixelAreaHasTheExact64BitMean) {
    // 4200 x 4096 x 255 is above 2^32: a 32-bit sum of the red samples would wrap.
    constexpr int W = 4200, H = 4096;
    uim::RGBImage img(W, H);
    for (std::size_t k = 0; k < img.bytes.size(); k += 3)
        img.bytes[k] = 255, img.bytes[k + 1] = 254, img.bytes[k + 2] = std::uint8_t((k / 3) & 1 ? 201 : 200);
    const auto mean = tools::areaAverage(tools::rowsOf(&img), {0, 0, W, H});
    ASSERT_TRUE(mean);
    EXPECT_EQ(*mean, (tools::RGBMean{255, 254, 200}));  // 200.5 truncated; 32-bit sums would wrap
}

// ---- the tab: a shown preview of a generated image and the two dialogs

struct Readout {
    ui::testing::Driver driver;
    AdvTab t{"1700"};
    ZEZ1800_ExtendMode& m = *t.mode;
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    std::shared_ptr<ZEZ1800_FinalReviewDialog> review;
    std::shared_ptr<ZEZ1800_HistogramDialog> hist;
    std::shared_ptr<ui::Image> image;
    static constexpr int kW = 210, kH = 315;  // twice as small as the image view

    Readout() {
        ui::Window* w = t.window->getWindow().get();
        w->setFrame(ui::Rect(40, 40, 900, 800), false);
        frame->setFrameViewRect(10, 10, 460, 700);
        t.window->addWindowItem(frame->getFrameView());
        m.createPreviewAreaItem(frame);
        m.setPlatenResolution(600);
        m.mPreview->setVisiblePreviewSize_Pixel96({2000, 3000});
        m.resizePreviewSize(1.0);
        image = ui::Image::withRep(placeRep(kW, kH, 3, 0));
        m.mPreview->setImage(image);
        m.updatePreview();
        m.mHasPreview = true;
        // The template's image is the whole preview; after correction every value is inverted.
        m.mTemplateCrop->setcropCorRect({0, 0, kW, kH});
        m.mTemplateCrop->setcropBefData(placeImage(kW, kH));
        auto after = placeImage(kW, kH);
        for (auto& b : after->bytes) b = std::uint8_t(255 - b);
        m.mTemplateCrop->setcropCorData(std::move(after));
        w->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ui::View* imageView() const { return m.mPreview->getImageView().get(); }
    // The view point where the preview draws the centre of source pixel (x, y).
    ui::Point drawnAt(int x, int y) const {
        const auto& tr = m.mPreview->getImageView()->getTransform();
        EXPECT_TRUE(tr);
        return tr ? tr->transformPoint({x + 0.5, kH - y - 0.5}) : ui::Point{};
    }
    cf::Dictionary readAt(const ui::Point& p) {
        return m.pixelValueDictionary(*m.mTemplateCrop, *imageView(), {p.x, p.y}, m.mRotation, m.mMirror, imageView(),
                                      {p.x, p.y}, image);
    }
    // The tab's own dialogs, made and opened as the tab does it, so that the notices of the
    // histogram's eyedropper reach the tab through the observers its creation registers.
    void openDialogs() {
        m.mImgSrcSetting[0].colorMode[0] = 3;
        m.initModelessDialogs();
        review = m.mFinalReviewDialog;
        hist = m.mHistogramDialog;
        ASSERT_TRUE(review && hist);
        m.finalReviewOpen({});
        m.histogramOpen({});
        ASSERT_TRUE(review->isVisible() && hist->isVisible());
        driver.runUntilIdle();
        t.window->getWindow()->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The pointer onto a point of the image view, and the move as the module forwards it.
    void hover(const ui::Point& p) {
        driver.moveTo(t.window->getWindow().get(), imageView()->convertPointToView(p, nullptr));
        m.mouseMovedOnPreview(ns::Notification{"MainWindowMouseMovedPost", nullptr, {}});
    }
};

TEST(adv_tools_readout, UnderEveryTurnAndMirrorThePointOverAFeatureReadsThatPixel) {
    Readout r;
    std::set<std::int32_t> seen;
    for (int turn = 0; turn < 4; ++turn) {
        for (const bool mirror : {false, true}) {
            SCOPED_TRACE(std::to_string(turn) + (mirror ? " mirrored" : ""));
            if (mirror) r.m.toolMirrorButtonClick({});
            r.driver.runUntilIdle();
            seen.insert(r.m.mRotation);
            ASSERT_EQ(r.m.mMirror, mirror);
            for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 7}, {150, 20}, {60, 250}, {199, 299}}) {
                const cf::Dictionary d = r.readAt(r.drawnAt(x, y));
                EXPECT_EQ(value(d, "RedValue"), std::to_string(x % 256));
                EXPECT_EQ(value(d, "GreenValue"), std::to_string(y % 256));
                EXPECT_EQ(value(d, "BlueValue"), std::to_string(hashOf(x, y)));
                EXPECT_EQ(value(d, "GrayValue"), value(d, "GreenValue"));
                EXPECT_EQ(value(d, "AfterRedValue"), std::to_string(255 - x % 256));
                EXPECT_EQ(value(d, "AfterGrayValue"), std::to_string(255 - y % 256));
                // The block has the pixel in its centre.
                const cf::Value zoomValue = d ? d.get("ZoomViewData") : cf::Value();
                const cf::Bytes* zoom = zoomValue.data();
                ASSERT_TRUE(zoom);
                ASSERT_EQ(zoom->size(), 1323u);
                EXPECT_EQ((*zoom)[10 * 63 + 30], std::uint8_t(x));
                EXPECT_EQ((*zoom)[10 * 63 + 31], std::uint8_t(y));
            }
            if (mirror) r.m.toolMirrorButtonClick({});
        }
        r.m.toolRightRotateButtonClick({});
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(adv_tools_readout, ACropWithoutPixelsOrOfSizeZeroAndAnEmptyViewReadNothing) {
    Readout r;
    const ui::Point p = r.drawnAt(10, 10);
    ASSERT_TRUE(r.readAt(p));
    r.m.mTemplateCrop->setcropCorRect({0, 0, 0, 300});
    EXPECT_FALSE(r.readAt(p));
    r.m.mTemplateCrop->setcropCorRect({0, 0, Readout::kW, 0});
    EXPECT_FALSE(r.readAt(p));
    r.m.mTemplateCrop->setcropCorRect({0, 0, Readout::kW, Readout::kH});
    r.m.mTemplateCrop->setcropBefData(nullptr);
    EXPECT_FALSE(r.readAt(p));
    EXPECT_FALSE(r.m.spoitValueDictionary(*r.m.mTemplateCrop, *r.imageView(), {p.x, p.y}, std::nullopt, 0, false));
    ui::View empty(ui::Rect(0, 0, 0, 0));
    auto c = ZEZ1800_CropInfo::init();
    c->setcropCorRect({0, 0, 10, 10});
    c->setcropBefData(placeImage(10, 10));
    c->setcropCorData(placeImage(10, 10));
    EXPECT_FALSE(r.m.pixelValueDictionary(*c, empty, {0, 0}, 0, false, &empty, {0, 0}, r.image));
    EXPECT_TRUE(r.m.getZoomImageDataInView(&empty, {0, 0}, false, 0, r.image).empty());
}

TEST(adv_tools_readout, ThePreviewReadOutGoesToTheFinalReviewAndToTheHistogramOnlyWithTheEyedropper) {
    Readout r;
    r.openDialogs();
    const ui::Point p = r.drawnAt(42, 17);
    // Crop tool: the final review shows the pixel; the histogram gets nothing.
    r.hover(p);
    EXPECT_TRUE(showsText(r.review->colorReadout(), "42"));
    ASSERT_TRUE(r.hist->spoitButton(0));
    r.hist->onEnterBlackBtn();  // its eyedropper on: it shows what it is given
    EXPECT_EQ(r.m.mToolMode, 3) << "the start post puts the tab into eyedropper mode";
    EXPECT_EQ(r.m.mSpoitMode, 11);
    r.m.mToolMode = 0;
    r.hover(p);
    EXPECT_FALSE(showsText(r.hist->colorReadout(), "42"));
    r.m.mToolMode = 3;
    r.hover(p);
    EXPECT_TRUE(showsText(r.hist->colorReadout(), "42"));
    EXPECT_TRUE(showsText(r.hist->colorReadout(), "17"));
    // Off the image the dialogs clear.
    r.driver.moveTo(r.t.window->getWindow().get(), {899, 799});
    r.m.mouseMovedOnPreview({});
    EXPECT_FALSE(showsText(r.hist->colorReadout(), "42"));
}

TEST(adv_tools_readout, AClickSamplesOnePixelAndARectangleHalfOutsideTheMeanOfTheInsidePixels) {
    Readout r;
    r.openDialogs();
    // Click: the eyedropper value is the pixel under the press.
    const ui::Point p = r.drawnAt(120, 40);
    const cf::Dictionary one =
        r.m.spoitValueDictionary(*r.m.mTemplateCrop, *r.imageView(), {p.x, p.y}, std::nullopt, 0, false);
    EXPECT_EQ(value(one, "RedValue"), "120");
    EXPECT_EQ(value(one, "GrayValue"), "40");
    // A rectangle over source columns 200 ... 219 (half outside) and rows 100 ... 109.
    ASSERT_EQ(r.imageView()->bounds().size, (ui::Size{2.0 * Readout::kW, 2.0 * Readout::kH}));
    const ui::Rect rect(400, 2.0 * (Readout::kH - 110), 40, 20);
    const cf::Dictionary mean = r.m.spoitValueDictionary(*r.m.mTemplateCrop, *r.imageView(), {}, rect, 0, false);
    EXPECT_EQ(value(mean, "RedValue"), "204");  // columns 200 ... 209: 204.5
    EXPECT_EQ(value(mean, "GreenValue"), "104");
    // Turned and mirrored, the same source rectangle reads the same mean.
    r.m.toolRightRotateButtonClick({});
    r.m.toolMirrorButtonClick({});
    r.driver.runUntilIdle();
    const auto& tr = r.m.mPreview->getImageView()->getTransform();
    const ui::Point c1 = tr->transformPoint(ui::Point{200, Readout::kH - 110.0});
    const ui::Point c2 = tr->transformPoint(ui::Point{210, Readout::kH - 100.0});
    // A quarter of a view point inside, so that rounding of the transform picks no neighbour.
    const ui::Rect turned = ui::InsetRect(
        ui::Rect(std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::fabs(c1.x - c2.x), std::fabs(c1.y - c2.y)), 0.25,
        0.25);
    const cf::Dictionary again =
        r.m.spoitValueDictionary(*r.m.mTemplateCrop, *r.imageView(), {}, turned, r.m.mRotation, r.m.mMirror);
    EXPECT_EQ(value(again, "RedValue"), "204");
    EXPECT_EQ(value(again, "GreenValue"), "104");
}

TEST(adv_tools_readout, TheEyedropperGestureOnThePreviewHandsThePickToTheHistogram) {
    Readout r;
    r.openDialogs();
    r.hist->onEnterWhiteBtn();
    ASSERT_EQ(r.m.mToolMode, 3);
    auto* w = r.t.window->getWindow().get();
    const HistogramPoints before = r.m.mTemplateCrop->getHistogram();
    // A drag draws the rectangle; the release samples it and takes the rectangle away.
    const ui::Point from = r.imageView()->convertPointToView(r.drawnAt(20, 20), nullptr);
    const ui::Point to = r.imageView()->convertPointToView(r.drawnAt(60, 60), nullptr);
    r.driver.drag(w, from, to, 3);
    r.driver.runUntilIdle();
    EXPECT_TRUE(r.m.mSpoitStart);
    EXPECT_FALSE(r.m.mSpoitView);
    EXPECT_EQ(r.m.mToolMode, 0) << "the histogram took the pick and stopped its eyedropper";
    EXPECT_FALSE(r.m.mTemplateCrop->getHistogram() == before) << "the pick went into the crop";
}

// The gray-balance eyedropper as a user works it: a click on its button turns it on, and the
// button shows it; a click on the preview takes the pick (the button goes off and looks off
// again) and the crop's gray point becomes the pixel's red, green and blue.
TEST(adv_tools_readout, TheGrayBalanceEyedropperShowsItIsOnAndAClickTakesThePick) {
    Readout r;
    r.openDialogs();
    NoFocusButtonC1400* gray = r.hist->spoitButton(3);
    ASSERT_TRUE(gray && gray->isEnabled());
    ui::Window* panel = gray->window();
    ASSERT_TRUE(panel);
    // Inside the bezel, beside the picture.
    const ui::Point edge = gray->convertPointToView({2, gray->bounds().size.height / 2}, nullptr);
    const auto look = [&] {
        r.driver.runUntilIdle();
        return r.driver.backend().pixel(panel->windowNumber(), edge.x, edge.y);
    };
    const std::uint32_t off = look();
    panel->makeKeyAndOrderFront();
    r.driver.click(panel,
                   gray->convertPointToView({gray->bounds().size.width / 2, gray->bounds().size.height / 2}, nullptr));
    ASSERT_EQ(gray->state(), ui::OnState);
    EXPECT_EQ(r.m.mToolMode, 3);
    EXPECT_NE(look(), off) << "the eyedropper does not show that it is on";

    const ui::Point at = r.drawnAt(30, 40);
    const cf::Dictionary want =
        r.m.spoitValueDictionary(*r.m.mTemplateCrop, *r.imageView(), {at.x, at.y}, std::nullopt, 0, false);
    ASSERT_TRUE(want);
    const auto picked = [&](const char* key) { return std::int32_t(std::atoi(value(want, key).c_str())); };
    r.driver.click(r.t.window->getWindow().get(), r.imageView()->convertPointToView(at, nullptr));
    EXPECT_EQ(gray->state(), ui::OffState);
    EXPECT_EQ(r.m.mToolMode, 0);
    EXPECT_EQ(look(), off);
    const ChannelValues taken = r.m.mTemplateCrop->getHistogram().gray;
    EXPECT_EQ(taken,
              (ChannelValues{128, picked(hist::kRedValue), picked(hist::kGreenValue), picked(hist::kBlueValue)}));
    EXPECT_NE(taken.red, taken.blue) << "the place image's pixel is tinted";
}

}  // namespace

namespace {

// Two thumbnails of the place image in the platen thumbnail view, with their crops' pixels.
struct Thumbs : Readout {
    std::vector<std::shared_ptr<ZEZ1800_ThumbnailInfo>> t;
    Thumbs() {
        m.mScanMode = 1;
        for (int k = 0; k < 2; ++k) {
            t.push_back(m.createThumbnailWithIndex(k, image, {0, 0, 2100, 3150}, false));
            auto crop = t.back()->getThumnailCrop();
            crop->setcropCorRect({0, 0, kW, kH});
            crop->setcropBefData(placeImage(kW, kH));
            crop->setcropCorData(placeImage(kW, kH));
        }
        m.updateThumbnail();
        driver.runUntilIdle();
    }
    ui::Point centreOf(const ui::View* v) const {
        return v->convertPointToView({v->bounds().size.width / 2, v->bounds().size.height / 2}, nullptr);
    }
};

TEST(adv_tools_readout, InThumbnailViewTheHistogramGetsTheReadOutWhateverTheTool) {
    Thumbs s;
    s.openDialogs();
    s.hist->onEnterBlackBtn();
    for (const int tool : {0, 3}) {
        SCOPED_TRACE(tool);
        s.m.mToolMode = tool;
        s.m.setFocus(s.t[0]->getThumnailCrop().get());
        s.hist->pixelValueSet(cf::Dictionary::null());
        ASSERT_FALSE(showsText(s.hist->colorReadout(), std::to_string(Readout::kW / 2)));
        s.driver.moveTo(s.t.front()->getPreviewView()->window(), s.centreOf(s.t[0]->getPreviewView().get()));
        s.m.mouseMovedOnPreview({});
        EXPECT_TRUE(showsText(s.hist->colorReadout(), std::to_string(Readout::kW / 2)));
        EXPECT_TRUE(showsText(s.review->colorReadout(), std::to_string(Readout::kH / 2)));
    }
}

TEST(adv_tools_readout, APressOnAnotherThumbnailEndsEyedropperMode) {
    Thumbs s;
    s.openDialogs();
    s.m.setSelectedThumbnail(false, 0);
    s.hist->onEnterMidBtn();
    ASSERT_EQ(s.m.mToolMode, 3);
    ASSERT_EQ(s.hist->getSpoitButtonState(), 12);
    // The edge of the second thumbnail's frame, outside its picture.
    const ui::View* frame = s.t[1]->getFrameView().get();
    s.driver.click(frame->window(), frame->convertPointToView({2, 2}, nullptr));
    s.driver.runUntilIdle();
    EXPECT_EQ(s.m.mToolMode, 0);
    EXPECT_EQ(s.hist->getSpoitButtonState(), -1);
}

}  // namespace
