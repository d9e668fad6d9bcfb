// The thumbnail images of the preview model against the fake scan module: film frames cut from the
// composite, platen items from their own corrections, the copies that restore them, and the lists'
// bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/testing/driver.h"
#include "ui/controls/crop_views.h"
#include "ui/module/core/testing/correction_fixture.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/core/thumbnail_images.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace uim::testing;
using uim::RGBImage;

// As a vector the four values compare in one expectation, and a failure prints them all.
std::vector<double> fields(const SRectDouble& r) { return {r.x, r.y, r.width, r.height}; }

// An image without representations comes back with width 0, so the tests assert the width before
// they read pixels. The copy relies on packed rows of three bytes a pixel, as bitmapOf makes them.
RGBImage pixelsOf(const std::shared_ptr<ui::Image>& image) {
    RGBImage out;
    if (!image || image->representations().empty()) return out;
    const auto& rep = image->representations().front();
    out = RGBImage(rep->pixelsWide(), rep->pixelsHigh());
    std::copy_n(rep->bitmapData(), out.bytes.size(), out.bytes.begin());
    return out;
}

// Every pixel of the rectangle (x, y, w, h) of the image is c.
::testing::AssertionResult filled(const RGBImage& image, int x, int y, int w, int h, Rgb c) {
    // A rectangle without area passes, as the strip above the inner crop would at y1 = 0. Bounds
    // are not checked here, so callers first assert that the place lies inside the image.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pixelOf(image, i, j) != c)
                return ::testing::AssertionFailure() << "pixel " << i << "," << j << " differs";
    return ::testing::AssertionSuccess();
}

// Drives the model mostly through posted notifications: item() collects the thumbnails, update()
// wraps them all as userInfo, and progress counts the model's posts across the whole test,
// creation included.
class uim_thumbnail_images : public CorrectionFixture {
protected:
    // A thumbnail item: its thumbnail crop, and an inner crop (with a view when `inner`).
    std::shared_ptr<ZEZ1800_ThumbnailInfo> item(std::shared_ptr<ZEZ1800_CropInfo> innerCrop = nullptr) {
        // The number given is the item's position in items, counted from 0.
        auto t = ZEZ1800_ThumbnailInfo::initWithNo(static_cast<std::int32_t>(items.size()));
        if (innerCrop) innerCrop->setCropView(std::make_shared<CropViewC1400>());
        t->setCropInfo(innerCrop ? innerCrop : ZEZ1800_CropInfo::init());
        t->setThumbnailCrop(ZEZ1800_CropInfo::init());
        items.push_back(t);
        return t;
    }
    // Sends every item, even those the model made no frame for, so the handlers' own bounds checks
    // are exercised.
    cf::Dictionary update(std::int32_t mode = uim::kRequestBasic) {
        cf::Array list;
        for (const auto& t : items) list.push_back(cf::Value::object(t));
        cf::Dictionary d;
        d.set(uim::preview::kMode, mode);
        // Spelled out because the model's constant is local to its source file; the two strings
        // must stay equal.
        d.set("ThumbnailList", list);
        return d;
    }
    int progressPosts() const { return progress; }

    void SetUp() override {
        CorrectionFixture::SetUp();
        // Listens only to posts whose sender is this test's model. The callback holds this, so the
        // observer must be removed before the fixture is gone.
        ns::NotificationCenter::defaultCenter().addObserver(this, "setProcessImagePercentagePost", &model,
                                                            [this](const ns::Notification&) { ++progress; });
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    ui::testing::Driver driver;
    uim::ThumbnailList items;
    int progress = 0;
};

TEST_F(uim_thumbnail_images, FilmFramesShowTheRestoredFrameWithTheInnerCropOnTopAndNoEarlierPaste) {
    auto inner = placedCrop(20, 30, 10, 10);
    auto t = item(inner);
    cf::Array frames;
    // From (10, 20) to (60, 70) makes a 50 x 50 film frame, with no extra pixel added.
    frames.push_back(boundsItem(10, 20, 60, 70));
    ASSERT_EQ(model.createThumbnailImageData(frames, items), 1);
    // Each correction in turn yields the next palette colour: 0 is the thumbnail crop's at
    // creation, 1 and 2 are the inner crop's in the two updates. The thumbnail crop uses up none
    // in an update because it is restored, not corrected.
    const Rgb a = FakeScanModule::palette(0);
    SRectDouble r{};
    RGBImage made = pixelsOf(model.getThumbnailImageDataAtIndex(0, &r));
    EXPECT_EQ(fields(r), (std::vector<double>{10, 20, 50, 50})) << "film rectangles are max - min";
    ASSERT_EQ(made.width, 50);
    EXPECT_TRUE(filled(made, 0, 0, 50, 50, a));

    // The inner crop's place in the frame: its corrected-image rectangle less the frame's origin.
    const auto placeOf = [&] {
        // Read when called, not when defined, so the same lambda gives the place after each
        // update.
        const SRectDouble at = inner->cropCorRect();
        return std::pair{static_cast<int>(at.x) - 10, static_cast<int>(at.y) - 20};
    };
    post("updateImageSetAllSelectedThumbnailPost", update());
    const Rgb b = FakeScanModule::palette(1);
    RGBImage first = pixelsOf(model.getThumbnailImageDataAtIndex(0, nullptr));
    ASSERT_EQ(first.width, 50);
    const auto [x1, y1] = placeOf();
    ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x1 + 10 <= 50 && y1 + 10 <= 50) << x1 << "," << y1;
    EXPECT_TRUE(filled(first, x1, y1, 10, 10, b)) << "the inner crop at its place";
    EXPECT_TRUE(filled(first, 0, 0, 50, y1, a)) << "the thumbnail crop as restored";
    EXPECT_EQ(std::count(recordedCalls(basic).begin(), recordedCalls(basic).end(), "setThumbnailImage"), 1);

    // The inner crop moves: its earlier place shows the frame's own image again.
    inner->setInputRect_Pixel96({40, model.getPreviewHeight() - 40 - 5.0, 5, 5});
    post("updateImageSetAllSelectedThumbnailPost", update());
    RGBImage second = pixelsOf(model.getThumbnailImageDataAtIndex(0, nullptr));
    const auto [x2, y2] = placeOf();
    // The new place must start right of the old one, or the check of the old place would meet the
    // moved crop instead of the frame's image.
    ASSERT_TRUE(x2 > x1 + 10 && y2 >= 0 && x2 + 5 <= 50 && y2 + 5 <= 50) << x2 << "," << y2;
    EXPECT_TRUE(filled(second, x1, y1, 10, 10, a)) << "no paste of the first update is left";
    EXPECT_TRUE(filled(second, x2, y2, 5, 5, FakeScanModule::palette(2)));
    // One item in two updates makes two posts; creation added none because the model was not in
    // the frame picker mode.
    EXPECT_EQ(progressPosts(), 2) << "the all-frames handler posts per frame";
    EXPECT_EQ(pixelOf(*model.getOriginalPixel24(), 20, 30), rawPixel(20, 30)) << "the raw preview stays";
}

TEST_F(uim_thumbnail_images, PlatenItemsPasteTheInnerCropIntoTheRestoredImageOnly) {
    auto inner = placedCrop(5, 5, 10, 10);
    item(inner);
    const SPointDouble points[4] = {{10, 20}, {50, 20}, {50, 50}, {10, 50}};
    items[0]->setMultiCropPoints(points);
    cf::Array list;
    list.push_back(boundsItem(10, 20, 49, 49));
    // The fake's image size is set to the item's 40 x 30 for creation and to 6 x 4 for the updates
    // below.
    scanModule.size = std::pair{40, 30};
    scanModule.beforeAdjust = true;
    ASSERT_EQ(model.createThumbnailImageDataPlaten(items, list), 1);
    SRectDouble r{};
    ASSERT_TRUE(model.getThumbnailImageDataAtIndex(0, &r));
    EXPECT_EQ(fields(r), (std::vector<double>{10, 20, 40, 30})) << "platen rectangles are max - min + 1";
    ASSERT_EQ(model.getThumbnailImageHistData().size(), 1u);
    EXPECT_TRUE(model.getThumbnailImageHistData()[0]->isValid()) << "the before-adjustment copy";
    EXPECT_EQ(progressPosts(), 0);

    const Rgb a = FakeScanModule::palette(0);
    auto placeOf = [&] {
        // No origin is subtracted here, unlike film: the inner crop's rectangle is already
        // relative to the item's image.
        const SRectDouble at = inner->cropCorRect();
        return std::pair{static_cast<int>(at.x), static_cast<int>(at.y)};
    };
    // From here corrections yield 6 x 4 images, so a shown width of 40 proves that the item's
    // image came back from the stored copy.
    scanModule.size = std::pair{6, 4};
    post("updateImageSetAllSelectedThumbnailPlatenPost", update());
    const auto [x1, y1] = placeOf();
    ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x1 + 6 <= 40 && y1 + 4 <= 30) << x1 << "," << y1;
    RGBImage first = pixelsOf(model.getThumbnailImageDataAtIndex(0, nullptr));
    ASSERT_EQ(first.width, 40);
    EXPECT_TRUE(filled(first, x1, y1, 6, 4, FakeScanModule::palette(1)));

    // The crop has not moved, so only the colour tells the second paste from the first.
    post("updateImageSetAllSelectedThumbnailPlatenPost", update());
    const Rgb c = FakeScanModule::palette(2);
    RGBImage second = pixelsOf(model.getThumbnailImageDataAtIndex(0, nullptr));
    EXPECT_TRUE(filled(second, x1, y1, 6, 4, c));
    // Everything else is the item's restored image: no paste of the first update is left.
    int others = 0;
    // Covers the 1200 - 24 = 1176 pixels outside the paste and counts the wrong ones, so a failure
    // gives one number instead of one message per pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < x1 || x >= x1 + 6 || y < y1 || y >= y1 + 4) others += pixelOf(second, x, y) != a;
    EXPECT_EQ(others, 0);
    EXPECT_EQ(progressPosts(), 2);
}

TEST_F(uim_thumbnail_images, TheFramePickerPostsProgressPerFrameOnlyForTwoOrMore) {
    cf::Dictionary d;
    d.set("Ver1600Later", true);
    model.setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(d));
    model.setPrevModeandId(uim::kRequestFramePicker, nullptr, nullptr);
    cf::Array one, three;
    // A single frame stays under the limit of two, so the mode and scanner version alone do not
    // bring a post.
    one.push_back(boundsItem(0, 0, 20, 20));
    item();
    EXPECT_EQ(model.createThumbnailImageData(one, items), 1);
    EXPECT_EQ(progressPosts(), 0);
    for (int i = 0; i < 3; ++i) three.push_back(boundsItem(i * 30, 0, i * 30 + 20, 20));
    // The number of frames made is the smaller of both lists, so two more items are needed before
    // three frames count as three.
    item();
    item();
    EXPECT_EQ(model.createThumbnailImageData(three, items), 3);
    EXPECT_EQ(progressPosts(), 3);
    // Before version 1600 no progress.
    model.setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(cf::Dictionary()));
    model.createThumbnailImageData(three, items);
    // The mode and the three frames are unchanged, so the missing version flag alone keeps the
    // count at 3.
    EXPECT_EQ(progressPosts(), 3);
}

TEST_F(uim_thumbnail_images, RemovingKeepsTheCopiesAndTheIndexIsChecked) {
    item();
    item();
    cf::Array frames;
    frames.push_back(boundsItem(0, 0, 20, 10));
    frames.push_back(boundsItem(30, 0, 50, 10));
    ASSERT_EQ(model.createThumbnailImageData(frames, items), 2);
    // Index 2 is the first one past the two frames made.
    EXPECT_FALSE(model.getThumbnailImageDataAtIndex(2, nullptr));
    EXPECT_FALSE(model.getThumbnailImageDataAtIndex(-1, nullptr));
    model.removeThumbnailImageData();
    EXPECT_FALSE(model.getThumbnailImageDataAtIndex(0, nullptr));
    ASSERT_EQ(model.getThumbnailImageDefaultData().size(), 2u);
    EXPECT_EQ(model.getThumbnailImageHistData().size(), 2u);
    // The copy still has the frame's width, 50 - 30 = 20, after the shown images are gone.
    EXPECT_EQ(model.getThumbnailImageDefaultData()[1]->width, 20);
    // An update after the removal has no frame to remake.
    post("updateImageSetAllSelectedThumbnailPost", update());
    // With the image list empty no item is handled, and the update returns before it would tell
    // the mode.
    EXPECT_EQ(std::count(recordedCalls(basic).begin(), recordedCalls(basic).end(), "setThumbnailImage"), 0);
}

TEST_F(uim_thumbnail_images, ShortListsMissingImagesAndFramesOverTheEdge) {
    item();
    item();
    item();
    cf::Array frames;
    // The frame is 50 x 40, but the 200 x 150 preview ends 20 columns and 20 rows into it.
    frames.push_back(boundsItem(180, 130, 230, 170));  // over the preview's corner
    frames.push_back(boundsItem(0, 0, 10, 10));
    EXPECT_EQ(model.createThumbnailImageData(frames, items), 2) << "only the frames there are";
    // The frame over the edge: the part inside shows the composite, the rest is white.
    scanModule.nullImage = true;
    // The corrections now yield no image, so nothing is drawn over the raw preview in the
    // composite.
    post("updateImageSetAllSelectedThumbnailPost", update());
    RGBImage edge = pixelsOf(model.getThumbnailImageDataAtIndex(0, nullptr));
    ASSERT_EQ(edge.width, 50);
    ASSERT_EQ(edge.height, 40);
    EXPECT_EQ(pixelOf(edge, 0, 0), rawPixel(180, 130)) << "a frame without a corrected image shows the raw preview";
    // The last pixel inside: 180 + 19 = 199 and 130 + 19 = 149. The next one diagonally is already
    // white.
    EXPECT_EQ(pixelOf(edge, 19, 19), rawPixel(199, 149));
    EXPECT_EQ(pixelOf(edge, 20, 20), (Rgb{255, 255, 255}));
    // A missing image gives empty data and an empty image.
    model.createThumbnailImageData(frames, items);
    ASSERT_EQ(model.getThumbnailImageDefaultData().size(), 2u);
    EXPECT_FALSE(model.getThumbnailImageDefaultData()[0]->isValid());
    // Index 1 is valid, so there is an image, only without representations; null is kept for an
    // index outside the list.
    auto image = model.getThumbnailImageDataAtIndex(1, nullptr);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->representations().empty());
}

TEST_F(uim_thumbnail_images, CutsAndPastesAreClippedToBothImages) {
    RGBImage composite(10, 8);
    std::fill(composite.bytes.begin(), composite.bytes.end(), 7);
    // The rectangle starts at (6, 5) in a 10 x 8 image, so 4 columns and 3 rows are inside, and
    // (3, 2) is the last pixel taken from it.
    const RGBImage cut = uim::cutFrame(composite, {6, 5, 8, 6});
    ASSERT_EQ(cut.width, 8);
    EXPECT_EQ(pixelOf(cut, 3, 2), (Rgb{7, 7, 7}));
    EXPECT_EQ(pixelOf(cut, 4, 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelOf(cut, 3, 3), (Rgb{255, 255, 255}));
    // A rectangle without width gives an empty image, whereas one with an area but wholly outside
    // gives a white image of full size.
    EXPECT_FALSE(uim::cutFrame(composite, {-50, -50, 0, 4}).isValid());
    const RGBImage far = uim::cutFrame(composite, {-50, -50, 4, 4});
    EXPECT_TRUE(filled(far, 0, 0, 4, 4, {255, 255, 255}));

    // An inner crop larger than the thumbnail crop's image and partly outside it.
    ZEZ1800_CropInfo thumb, inner;
    thumb.setcropCorData(solidImage(6, 4, {1, 2, 3}));
    inner.setcropCorData(solidImage(20, 20, {9, 9, 9}));
    // At (4, 2) in a 6 x 4 image only 2 columns and 2 rows of the 20 x 20 inner image fit.
    inner.setcropCorRect({4, 2, 20, 20});
    const RGBImage pasted = pixelsOf(model.setThumbnailImageDataP(thumb, &inner));
    ASSERT_EQ(pasted.width, 6);
    EXPECT_TRUE(filled(pasted, 4, 2, 2, 2, {9, 9, 9}));
    EXPECT_TRUE(filled(pasted, 0, 0, 4, 2, {1, 2, 3}));
    // Without an inner image nothing is pasted; without its own image the result is empty.
    ZEZ1800_CropInfo empty;
    // The thumbnail crop still holds the paste from the call above, so only the part that paste
    // did not reach is compared.
    EXPECT_TRUE(filled(pixelsOf(model.setThumbnailImageDataP(thumb, &empty)), 0, 0, 4, 2, {1, 2, 3}));
    EXPECT_TRUE(model.setThumbnailImageHistDataP(empty, &inner)->representations().empty());
}

}  // namespace
