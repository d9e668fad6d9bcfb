// Crop corrections against the fake scan module: the request records, what the reply cells may
// hold, the retain numbers, the hue-and-saturation image, and an error message that opens while
// a correction's post is running.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/ns/run_loop.h"
#include "ui/module/core/testing/correction_fixture.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace uim::testing;
using uim::CorrectionRequest;

// Each test drives the model directly or through posts, then reads what the fake scan module
// recorded. The fake's counters and records grow through a whole test, so an expected count such
// as posts == 3 includes the requests of the test's earlier steps.
class uim_correction : public CorrectionFixture {};

// Gives the crop the auto-tone setting under which a correction works with retain numbers, and
// returns the same pointer so that it can wrap placedCrop(). A crop without it sends SetDataRetain
// and UseDataRetain as 0.
std::shared_ptr<ZEZ1800_CropInfo> keepingAnalysis(std::shared_ptr<ZEZ1800_CropInfo> c) {
    c->setAutoTone(uim::kAutoToneDataPersistence);
    return c;
}

// Mode 1 is what leaves the model in kRequestAdvanced after the post. A zoomRetain of 1 stands for
// a zoom preview starting; with 0 the retaining request can still go out, as the end of the
// ZoomRetain test shows.
cf::Dictionary retainInfo(const uim::CropList& crops, std::int32_t zoomRetain) {
    cf::Dictionary d;
    d.set(uim::preview::kMode, 1);
    d.set(uim::preview::kCropList, uim::cropListValue(crops));
    d.set(uim::correction::kZoomRetain, zoomRetain);
    return d;
}

// The four builders fill the request by different routes but must agree on its layout: the crop's
// record sits in slot 1 behind a blank slot 0, so one crop gives a crop_num of 2.
TEST_F(uim_correction, EveryRequestHasSlotZeroEmptyAndOneRecord) {
    auto crop = placedCrop(10, 10, 40, 40);
    SPointDouble corners[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    crop->setMultiCropCorPoints(corners);
    struct Case {
        const char* name;
        std::function<void(CorrectionRequest&)> build;
    };
    const Case cases[] = {
        {"preview crop", [&](CorrectionRequest& r) { model.cropSettingDataSM(r, 1, *crop); }},
        {"thumbnail",
         [&](CorrectionRequest& r) {
             model.setCropThumbnailSettingDataSM(r, 1, *crop, {1, 2, 30, 40});
         }},
        {"platen item",
         [&](CorrectionRequest& r) { model.setCropThumbnailSettingDataSM2(r, 1, *crop, corners, true); }},
        {"multi-crop item", [&](CorrectionRequest& r) { model.multicropSettingDataSM(r, *crop); }},
    };
    for (const Case& c : cases) {
        CorrectionRequest r;
        c.build(r);
        EXPECT_EQ(r.info.crop_num, 2) << c.name;
        EXPECT_EQ(r.usedSlots(), 2) << c.name;
        ASSERT_TRUE(r.record(0)) << c.name;
        EXPECT_EQ(*r.record(0), CropSetting{}) << c.name;
        ASSERT_TRUE(r.record(1) && r.replyCells(1)) << c.name;
        // The record points into the request's own reply cells, so the answered image arrives
        // there and the request has to outlive the call that sends it.
        EXPECT_EQ(r.record(1)->DATA_P, &r.replyCells(1)->corrected) << c.name;
        // These crops do not keep their analysis, so the record must neither store one under a
        // number nor refer to a stored one; 0 means no number.
        EXPECT_EQ(r.record(1)->SetDataRetain, 0) << c.name;
        EXPECT_EQ(r.record(1)->UseDataRetain, 0) << c.name;
        model.call_crop_Imageset2(*crop, r, false, nullptr, 0);
        // Freeing has to follow the call, since the records and the cells they point to are in use
        // until it returns. Afterwards no slot may count as used.
        ZEZ1800_PreviewInfo::freeCropItem(r);
        EXPECT_EQ(r.usedSlots(), 0) << c.name;
    }
    // One call for each of the four cases, and each of them announced two slots.
    EXPECT_EQ(scanModule.cropCounts, std::vector<std::int32_t>(4, 2));
}

TEST_F(uim_correction, PreviewCropRecord) {
    auto crop = keepingAnalysis(placedCrop(20, 30, 64, 48));
    CorrectionRequest r;
    EXPECT_EQ(model.cropSettingDataSM(r, 1, *crop), uim::kAutoToneDataPersistence);
    const CropSetting& c = *r.record(1);
    EXPECT_EQ(c.AutoTone, 1);
    EXPECT_EQ(c.ScanRect, (ScanRect{20, 30, 64, 48}));
    // Building the record already places the corrected rectangle on the crop, before anything is
    // sent; a later answer then changes its size and leaves its origin.
    EXPECT_EQ(crop->cropCorRect().x, 20);
    EXPECT_EQ(crop->cropCorRect().height, 48);
    EXPECT_EQ(c.CropShape.Format, 0);
    EXPECT_EQ(c.Threshold, 128);
    EXPECT_EQ(c.Resolution, 75);
    EXPECT_EQ(r.info.BitDepth, 8);
    EXPECT_EQ(r.info.Setting.NeedScan, 0);
    EXPECT_EQ(c.AGRect, ScanRect{});  // not in film mode
    ZEZ1800_PreviewInfo::freeCropItem(r);
}

TEST_F(uim_correction, MultiCropItemTakesTheBoundingBoxOfItsCorners) {
    model.setPrevModeandId(uim::kRequestAdvanced, &basic, &ext);
    auto crop = placedCrop(0, 0, 40, 40);
    // Fractional corners show the rounding: 10.9 becomes 10, 20.5 becomes 20 and 30.2 becomes 30,
    // so values are cut off and not rounded to the nearest.
    const SPointDouble corners[4] = {{10.9, 20}, {30, 20.5}, {30.2, 40}, {10, 40}};
    crop->setMultiCropCorPoints(corners);
    CorrectionRequest r;
    model.multicropSettingDataSM(r, *crop);
    const CropSetting& c = *r.record(1);
    // The box counts both end pixels. From x 10 to 30 it is 30 - 10 + 1 = 21 wide, and from y 20
    // to 40 it is 21 high.
    EXPECT_EQ(c.ScanRect, (ScanRect{10, 20, 21, 21}));
    EXPECT_EQ(c.CropShape.Format, 4);
    std::int32_t shape[8];
    // Copying the bytes reads the shape as eight 32-bit numbers, x and y in turn for the four
    // corners, without depending on the member's declared type.
    std::memcpy(shape, c.CropShape.Shape, sizeof shape);
    EXPECT_EQ(std::vector<std::int32_t>(shape, shape + 8), (std::vector<std::int32_t>{10, 20, 30, 20, 30, 40, 10, 40}));
    EXPECT_EQ(crop->cropCorRect().width, 21);
    EXPECT_EQ(c.UserGamma, 1);
    EXPECT_EQ(r.info.OnePass, 1);
    EXPECT_EQ(r.info.InputSource, 0);
    ZEZ1800_PreviewInfo::freeCropItem(r);
}

TEST_F(uim_correction, AutomaticallyCroppedThumbnailItemAtHalfThePreviewResolution) {
    cf::Dictionary d;
    d.set("PlatenAutoCropResolution", 75);
    info = std::make_shared<ZEZ1800_UIScannerInfo>(d);
    // A preview at 150 against automatic cropping at 75 gives a factor of 2 from the detected
    // corners to preview pixels.
    info->setPlatenPreviewResolution(150);
    model.setScannerInfo(info);
    // One detected item on a platen preview of thumbnail size 1 marks the items as auto-cropped.
    cf::Array points;
    for (auto [x, y] : {std::pair{10, 20}, {50, 20}, {50, 60}, {10, 60}}) points.push_back(uim::pointDictionary(x, y));
    cf::Dictionary item;
    item.set(uim::preview::kPoints, points);
    item.set(uim::preview::kMin, uim::pointDictionary(10, 20));
    item.set(uim::preview::kMax, uim::pointDictionary(50, 60));
    cf::Array items;
    items.push_back(item);
    model.setmultiCropPointArray(items, true, 0, 1);
    ASSERT_EQ(model.getThumbnailAuto(), 1);
    auto crop = placedCrop(0, 0, 40, 40);
    const SPointDouble corners[4] = {{10, 20}, {50, 20}, {50, 60}, {10, 60}};
    CorrectionRequest r;
    model.setCropThumbnailSettingDataSM2(r, 1, *crop, corners, false);
    // The corners are scaled before the inclusive size is taken: x 10 and 50 become 20 and 100,
    // and 100 - 20 + 1 = 81. Scaling the finished width of 41 would give 82 instead.
    EXPECT_EQ(r.record(1)->ScanRect, (ScanRect{20, 40, 81, 81}));
    EXPECT_EQ(r.info.OnePass, 0);
    ZEZ1800_PreviewInfo::freeCropItem(r);
}

// The limit is the byte count at three bytes a pixel, which must fit a signed 32-bit number.
// 715827882 x 1 needs 2147483646 bytes and passes; one pixel more needs 2147483649 and is refused.
// An empty 0 x 0 answer is not a refusal.
TEST(uim_correction_cells, SizesThatCannotBeAnImageAreRefused) {
    struct Case {
        std::int32_t w, h;
        bool refused;
    };
    const Case cases[] = {{4, 3, false},
                          {0, 0, false},
                          {-1, 5, true},
                          {5, -1, true},
                          {70000, 70000, true},
                          {INT32_MAX / 3, 1, false},
                          {INT32_MAX / 3 + 1, 1, true}};
    for (const Case& c : cases) {
        uim::ReplyCells cells;
        cells.width = c.w;
        cells.height = c.h;
        // A real block only where it is small enough to make; the others stay null.
        const bool small = !c.refused && std::int64_t(c.w) * c.h <= 4096;
        // The extra byte gives the 0 x 0 case a block of its own, so an image pointer is expected
        // there too. Refused sizes also get a block, so that the check below can see the cell
        // being cleared for them.
        cells.corrected = std::calloc(small ? std::size_t(c.w) * std::size_t(c.h) * 3 + 1 : 12, 1);
        // This is the allowed size that is too large to allocate here: the reply must report its
        // width although it carries no image.
        if (!small && !c.refused) {
            std::free(cells.corrected);
            cells.corrected = nullptr;
        }
        const uim::CropReply reply = uim::takeReply(cells);
        EXPECT_EQ(reply.refused, c.refused) << c.w << " x " << c.h;
        EXPECT_EQ(reply.width, c.refused ? 0 : c.w) << c.w << " x " << c.h;
        EXPECT_EQ(bool(reply.corrected), small) << c.w << " x " << c.h;
        // The cells must be empty after the reply is taken, refused or not, so that no second
        // owner of the block is left behind.
        EXPECT_EQ(cells.corrected, nullptr);
        EXPECT_EQ(cells.width, 0);
    }
}

TEST_F(uim_correction, AnswersWithoutAnImage) {
    struct Case {
        const char* name;
        std::function<void(FakeScanModule&)> script;
        double width, height;
    };
    // The failed-record case aims at the fake's current answer count, because the earlier cases
    // have already used up answers; a fixed index would miss. Only the null image keeps the
    // answered 40 x 40 size, the others leave 0 x 0.
    const Case cases[] = {
        {"null image", [](FakeScanModule& s) { s.nullImage = true; }, 40, 40},
        {"all cells 0", [](FakeScanModule& s) { s.zeroCells = true; }, 0, 0},
        {"negative size",
         [](FakeScanModule& s) {
             s.forged = {{-1, 30}};
         },
         0, 0},
        {"size past any buffer",
         [](FakeScanModule& s) {
             s.forged = {{70000, 70000}};
         },
         0, 0},
        {"failed record", [](FakeScanModule& s) { s.failAt = std::int64_t(s.answers); }, 0, 0},
    };
    for (const Case& c : cases) {
        // The fake lives on between cases, so the previous script is undone before the next one is
        // applied.
        scanModule.nullImage = scanModule.zeroCells = false;
        scanModule.forged.reset();
        scanModule.failAt = -1;
        c.script(scanModule);
        model.setUIResetImageError(false);
        auto crop = placedCrop(10, 10, 40, 40);
        // An older image is planted first: the null check below then proves that a bad answer
        // drops it, rather than that there was none.
        crop->setcropCorData(solidImage(40, 40, {1, 2, 3}));
        // A request that was sent returns 0 even when its answer is unusable; the reset flag
        // reports that. A return of -1 is for a crop that was not sent.
        EXPECT_EQ(model.setCropImagedataSM(*crop, 1), 0) << c.name;
        EXPECT_EQ(crop->getcropCorData(), nullptr) << c.name;
        EXPECT_TRUE(model.getUIResetImageError()) << c.name;
        EXPECT_EQ(crop->cropCorRect().x, 10) << c.name;
        EXPECT_EQ(crop->cropCorRect().width, c.width) << c.name;
        EXPECT_EQ(crop->cropCorRect().height, c.height) << c.name;
    }
    // A good answer leaves the flag as it was.
    scanModule.failAt = -1;
    model.setUIResetImageError(false);
    auto crop = placedCrop(10, 10, 40, 30);
    model.setCropImagedataSM(*crop, 1);
    EXPECT_TRUE(crop->getcropCorData());
    EXPECT_FALSE(model.getUIResetImageError());
}

TEST_F(uim_correction, ACropWithoutInputIsNotSent) {
    auto crop = placedCrop(10, 10, 0, 30);
    EXPECT_EQ(model.setCropImagedataSM(*crop, 1), -1);
    model.setCropImagedataSM_HSL(*crop);
    EXPECT_EQ(scanModule.posts, 0);
}

// Crop number 1 continues the running pass and leaves the count of number 7 at 1. Crop number 0
// clears the counts before its own request, so the same crop sent again brings it to 0.
TEST_F(uim_correction, CropNumberZeroStartsANewPassOfRetainNumbers) {
    auto numbered = placedCrop(0, 0, 40, 40);
    numbered->setRetainNumber(7);
    model.setRetainTable({numbered});
    auto crop = placedCrop(10, 10, 40, 40);
    model.setCropImagedataSM(*crop, 1);
    EXPECT_EQ(model.getRetainUseCount(7), 1);
    model.setCropImagedataSM(*crop, 0);
    EXPECT_EQ(model.getRetainUseCount(7), 0);
    EXPECT_EQ(scanModule.posts, 2);
}

TEST_F(uim_correction, KeptAnalysisIsRetainedFirstThenUsed) {
    auto reference = placedCrop(0, 0, 40, 40);
    auto crop = keepingAnalysis(placedCrop(10, 10, 40, 40));
    // The base crop is handed over as a bare pointer, so the test holds the reference until its
    // end.
    crop->setBaseCropOfDataPersistence(reference.get());
    // Colours the answers by their index, red 1 for the first and 2 for the second, which lets the
    // test tell whose image the crop kept.
    scanModule.colourFor = [](std::size_t i, const CropSetting&) {
        return Rgb{static_cast<std::uint8_t>(i + 1), 9, 9};
    };
    model.setCropImagedataSM(*crop, 0);
    ASSERT_EQ(scanModule.records.size(), 2u);
    EXPECT_EQ(scanModule.records[0].SetDataRetain, 1);
    EXPECT_EQ(scanModule.records[0].UseDataRetain, 0);
    EXPECT_EQ(scanModule.records[1].SetDataRetain, 0);
    EXPECT_EQ(scanModule.records[1].UseDataRetain, 1);
    EXPECT_EQ(crop->getRetainNumber(), 1);
    EXPECT_EQ(model.getTgtRetainNum(), 1);
    // Only the using request's image is kept, at the main request's place.
    ASSERT_TRUE(crop->getcropCorData());
    EXPECT_EQ(pixelOf(*crop->getcropCorData(), 0, 0)[0], 2);
    EXPECT_EQ(crop->cropCorRect().x, 10);
    // The next pass finds the crop's number.
    model.setCropImagedataSM(*crop, 1);
    // The number is already known, so this correction needs a single request and the total goes
    // from two to three.
    EXPECT_EQ(scanModule.records.back().UseDataRetain, 1);
    EXPECT_EQ(scanModule.posts, 3);
    // A crop sharing the reference's number counts it once more.
    auto second = keepingAnalysis(placedCrop(50, 10, 40, 40));
    second->setBaseCropOfDataPersistence(crop.get());
    model.setCropImagedataSM(*second, 2);
    EXPECT_EQ(second->getRetainNumber(), 1);
    EXPECT_EQ(model.getRetainUseCount(1), 2);
}

TEST_F(uim_correction, ZoomRetain) {
    auto base = placedCrop(0, 0, 40, 40);
    auto crop = keepingAnalysis(placedCrop(10, 10, 40, 40));
    crop->setBaseCropOfDataPersistence(base.get());
    crop->setFocus(true);
    // A zoom preview starting: the base crop's analysis is kept under a new number.
    post(uim::preview::kRetainSettingFromExtPost, retainInfo({crop}, 1));
    ASSERT_EQ(scanModule.records.size(), 1u);
    EXPECT_EQ(scanModule.records[0].SetDataRetain, 1);
    EXPECT_TRUE(model.getZoomRetain());
    EXPECT_EQ(crop->getRetainNumber(), 1);
    EXPECT_EQ(model.getMode(), uim::kRequestAdvanced);
    // The next correction uses it and clears the flag.
    model.setCropImagedataSM(*crop, 1);
    EXPECT_EQ(scanModule.records.back().UseDataRetain, 1);
    EXPECT_FALSE(model.getZoomRetain());

    // Not keeping its analysis: nothing is sent.
    auto plain = placedCrop(10, 10, 40, 40);
    // The post count stays at 2, and the post also leaves the zoom flag down.
    post(uim::preview::kRetainSettingFromExtPost, retainInfo({plain}, 1));
    EXPECT_EQ(scanModule.posts, 2);
    EXPECT_FALSE(model.getZoomRetain());

    // All 60 numbers in use: the retaining request names none.
    for (int i = 0; i < 60; ++i) model.searchRetainNumber();
    auto own = keepingAnalysis(placedCrop(10, 10, 40, 40));
    post(uim::preview::kRetainSettingFromExtPost, retainInfo({own}, 0));
    EXPECT_EQ(scanModule.posts, 3);
    // Running out of numbers does not stop the request. It goes out with 0, and the zoom flag
    // stays down because there is no stored analysis to use later.
    EXPECT_EQ(scanModule.records.back().SetDataRetain, 0);
    EXPECT_FALSE(model.getZoomRetain());
}

// Both crops lean on the same reference, which has no number of its own, so each stores its
// analysis separately. The records come in pairs: store 1, use 1, store 2, use 2.
TEST_F(uim_correction, ThumbnailCropsOfOnePassGetDistinctNumbers) {
    auto reference = placedCrop(0, 0, 40, 40);
    auto first = keepingAnalysis(placedCrop(0, 0, 40, 40));
    auto second = keepingAnalysis(placedCrop(0, 0, 40, 40));
    first->setBaseCropOfDataPersistence(reference.get());
    second->setBaseCropOfDataPersistence(reference.get());
    model.setThumbnailCropImagedataSM(*first, 0, {0, 0, 40, 40});
    model.setThumbnailCropImagedataSM(*second, 1, {50, 0, 40, 40});
    EXPECT_EQ(first->getRetainNumber(), 1);
    EXPECT_EQ(second->getRetainNumber(), 2);
    ASSERT_EQ(scanModule.records.size(), 4u);
    EXPECT_EQ(scanModule.records[0].SetDataRetain, 1);
    EXPECT_EQ(scanModule.records[1].UseDataRetain, 1);
    EXPECT_EQ(scanModule.records[2].SetDataRetain, 2);
    EXPECT_EQ(scanModule.records[3].UseDataRetain, 2);
    // The thumbnail's image lies at the rectangle's origin with the answered size.
    EXPECT_EQ(second->cropCorRect().x, 50);
    EXPECT_EQ(second->cropCorRect().width, 40);
}

TEST_F(uim_correction, HueAndSaturationImageBelongsToTheCrop) {
    scanModule.beforeAdjust = true;
    auto crop = placedCrop(10, 10, 40, 30);
    model.setCropImagedataSM(*crop, 1);
    ASSERT_TRUE(crop->getcropCorData());
    // Kept as a bare pointer for comparing identity: the hue-and-saturation answer must go beside
    // the corrected image, not replace it.
    const uim::RGBImage* corrected = crop->getcropCorData();
    // Moves the rectangle away from the crop's own 10, 10, so that a request that wrote the
    // rectangle again would show up as x 10.
    crop->setcropCorRect({12, 14, 40, 30});
    cf::Dictionary d;
    d.set(uim::preview::kMode, 0);
    d.set(uim::correction::kImageSetTarget, cf::Value::object(crop));
    post(uim::preview::kUpdateImageSetHSLPost, d);
    ASSERT_TRUE(crop->getCropHSLData());
    EXPECT_EQ(crop->getcropCorData(), corrected);
    EXPECT_EQ(crop->cropCorRect().x, 12);
    EXPECT_EQ(scanModule.records.back().HSLSaturation, 0);
    // A second request replaces it; the requester takes the last one over.
    post(uim::preview::kUpdateImageSetHSLPost, d);
    // Taking the image moves its ownership to the caller and leaves the crop without one.
    std::unique_ptr<uim::RGBImage> taken = crop->takeCropHSLData();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->width, 40);
    EXPECT_EQ(crop->getCropHSLData(), nullptr);
}

TEST_F(uim_correction, PlatenThumbnailHueAndSaturation) {
    auto item = ZEZ1800_ThumbnailInfo::initWithNo(2);
    auto thumbCrop = placedCrop(0, 0, 40, 40);
    item->setCropInfo(thumbCrop);
    const SPointDouble corners[4] = {{5, 5}, {45, 5}, {45, 45}, {5, 45}};
    item->setMultiCropPoints(corners);
    scanModule.size = {{40, 40}};
    cf::Dictionary d;
    d.set(uim::preview::kMode, 1);
    d.set(uim::correction::kPlatenThumbnailMode, true);
    // The target here is the thumbnail item and not a crop; the answer has to find its way to the
    // item's crop and leave the corrected image unset.
    d.set(uim::correction::kImageSetTarget, cf::Value::object(item));
    post(uim::preview::kUpdateImageSetHSLPost, d);
    EXPECT_EQ(scanModule.posts, 1);
    EXPECT_TRUE(thumbCrop->getCropHSLData());
    EXPECT_FALSE(thumbCrop->getcropCorData());
}

// The scan module reports an error during the post; its message runs a modal loop in which the
// user's click posts another update. That update waits for the one under way instead of taking
// the held locks again.
TEST_F(uim_correction, AnUpdatePostedFromAnErrorMessageRunsAfterThePost) {
    auto a = placedCrop(10, 10, 40, 40), b = placedCrop(80, 10, 40, 40);
    a->setSelect(true);
    b->setSelect(true);
    b->setFocus(true);
    bool messageClosed = false;
    int nestedPostsSeen = -1;
    // Only the first answer fails. The update posted from the message gets the second one, which
    // is why b ends up with an image.
    scanModule.failAt = 0;
    scanModule.onError = [&](std::int32_t) {
        ns::RunLoop& loop = ns::RunLoop::current();
        // The block is queued and then run by the loop below on this same thread, while the outer
        // post still holds its locks. The five-second limit keeps a block that does not run from
        // hanging the test.
        loop.perform([&] {
            post(uim::preview::kUpdateFocusCropPost, [&] {
                cf::Dictionary d = listInfo({a, b});
                d.set(uim::correction::kCropCor, 1);
                return d;
            }());
            // Sampled right after the nested post returns, so that a correction made inside it
            // would be counted as a second request.
            nestedPostsSeen = scanModule.posts;
            messageClosed = true;
        });
        loop.runUntil([&] { return messageClosed; }, 5.0);
    };
    cf::Dictionary d = listInfo({a, b});
    d.set(uim::correction::kCropCor, 1);
    post(uim::preview::kUpdateFocusCropPost, d);
    EXPECT_TRUE(messageClosed);
    // The nested update had not corrected anything when its post returned; it ran afterwards.
    EXPECT_EQ(nestedPostsSeen, 1);
    // The waiting update has been carried out by the time the outer post returns; the test gives
    // the run loop no further turn.
    EXPECT_EQ(scanModule.posts, 2);
    EXPECT_TRUE(b->getcropCorData());
    EXPECT_FALSE(model.getPreviewLock()->heldByCurrentThread());
    EXPECT_FALSE(model.getCropLock()->heldByCurrentThread());
}

}  // namespace
