// What the end of a preview makes of its results: the located corners, the platen thumbnails and
// frames, the film frames located or taken from the holders' defaults, the 120 holder's grouping,
// the preview fitted into the area and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

using uim::modes::testing::PostRecorder;
using uim::modes::testing::scannerOf;

cf::Dictionary pointDict(double x, double y) {
    cf::Dictionary d;
    d.set("X", cf::Value(x));
    d.set("Y", cf::Value(y));
    return d;
}

// A located frame: its corners top left, top right, bottom right, bottom left, rows from the top.
cf::Value located(std::vector<SPointDouble> corners) {
    // The entry has the form {"points": [{"X", "Y"}, ...]}, in the order given. The number of
    // corners isn't checked, so tests can build entries with three or five points as well.
    cf::Array points;
    for (const SPointDouble& p : corners) points.push_back(pointDict(p.x, p.y));
    cf::Dictionary d;
    d.set("points", points);
    return d;
}
// Corners name the outermost pixels inside the frame, hence the minus one: box(10, 20, 50, 40) has
// its right edge at 59 and its bottom row at 59. Reading it back has to add the one again.
cf::Value box(double x, double y, double w, double h) {
    return located({{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}});
}

cf::Dictionary rectDict(double x, double y, double w, double h) {
    cf::Dictionary d = pointDict(x, y);
    d.set("W", cf::Value(w));
    d.set("H", cf::Value(h));
    return d;
}

// A NaN in either rectangle makes its comparison false, so such a rectangle can't pass as equal
// whatever the tolerance.
bool same(const SRectDouble& a, const SRectDouble& b, double tolerance = 1e-9) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three sizes are in play for one film area: 200 x 160 data pixels, 2000 x 1600 preview pixels and
// a 500 x 400 view. A located coordinate is therefore multiplied by 10 to reach the preview and
// then divided by 4 to reach the view; the expected numbers in the tests rest on these ratios.
struct uim_preview_results : ::testing::Test {
    uim::modes::testing::PlainScanMode mode;
    ZEZ1800_PreviewInfo model;
    std::shared_ptr<ZEZ1800_PreferenceInfo> preferences = std::make_shared<ZEZ1800_PreferenceInfo>();

    void SetUp() override {
        mode.setScannerInfo(scannerOf("1600"));
        mode.setPreferenceInfo(preferences);
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(0, 0, 540, 440);
        mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
        mode.mPreview->setImageViewRect(ui::Rect(0, 0, 500, 400));
        mode.mNextThumbnailBtn = std::make_shared<ZEZ1800_UI_NextThumbnailButton>();
        // A film area of 2000 x 1600 preview pixels shown at 500 x 400.
        mode.mFilmPlatenRect_Pixel96 = {0, 0, 2000, 1600};
        mode.mTemplateCrop->setPreviewViewSize({500, 400});
        mode.mTemplateCrop->setPreviewSize_Pixel96({2000, 1600});
        mode.mTemplateCrop->setVisiblePreviewSize_Pixel96({2000, 1600});
        model.setPreviewWidth(200);
        model.setPreviewHeight(160);
        // Set here directly as well as in the model, since tests that call the film methods
        // without endPreview_previewInfo still need a data size to scale the located entries by.
        mode.mPreviewDataSize = {200, 160};
    }
    // Default film frames of holder code 21: n frames of 400 x 300, 100 apart.
    void defaults(int n) {
        cf::Array frames;
        // Frames start at x 100, 600, 1100 and so on, with y counted from the top. Within the 1600
        // high area each one ends up at 1600 - (200 + 300) = 1100 from the bottom, the y the tests
        // expect.
        for (int i = 0; i < n; ++i) frames.push_back(rectDict(100 + i * 500, 200, 400, 300));
        mode.setDefaultFilmSizeRects(21, frames, rectDict(0, 0, 2000, 1600));
        // createDefaultFilmCrop picks its group by the template crop's paper size, so this has to
        // match the code the frames were stored under.
        mode.mTemplateCrop->setPaperSize(21);
    }
};

TEST_F(uim_preview_results, LocatedCornersBecomeRectanglesAndBadEntriesAreSkipped) {
    const SPointDouble corners[4] = {{10, 20}, {109, 20}, {109, 79}, {10, 79}};
    // The far corners count as part of the frame, so the width is 109 - 10 + 1 = 100 and the
    // height 79 - 20 + 1 = 60. The y axis is turned over within the 200 rows: 200 - (79 + 1) =
    // 120.
    EXPECT_TRUE(same(ZEZ1800_BaseScanMode::locatedCornersToRect(corners, 200), {10, 120, 100, 60}));

    struct Case {
        const char* what;
        cf::Value entry;
        bool usable;
    };
    // An entry is usable with exactly four points whose coordinates are all finite. One bad
    // coordinate rejects the whole entry, and values of the wrong type or without points are
    // refused rather than read as zeros.
    const Case cases[] = {
        {"four", box(0, 0, 10, 10), true},
        {"three points", located({{0, 0}, {9, 0}, {9, 9}}), false},
        {"five points", located({{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}}), false},
        {"a NaN", located({{0, 0}, {kNaN, 0}, {9, 9}, {0, 9}}), false},
        {"an infinity", located({{0, 0}, {9, 0}, {9, std::numeric_limits<double>::infinity()}, {0, 9}}), false},
        {"no dictionary", cf::Value(3.0), false},
        {"no points", cf::Value(cf::Dictionary()), false},
    };
    for (const Case& c : cases) {
        SPointDouble p[4];
        EXPECT_EQ(ZEZ1800_BaseScanMode::readLocatedCorners(c.entry, p), c.usable) << c.what;
    }
}

TEST_F(uim_preview_results, PlatenThumbnailsFromTheMultiCropItems) {
    mode.mScanMode = uim::modes::kScanPlatenThumbnail;
    // Without this flag endPreview_previewInfo records the data size and makes neither thumbnails
    // nor frames.
    mode.mCreateFilmCrop = true;
    cf::Array items;
    // Three more than the twelve thumbnails that are kept. Each x is ten times the index, so the
    // last one kept, index 11, is recognised by its x of 110.
    for (int i = 0; i < 15; ++i) items.push_back(box(i * 10, 5, 8, 8));
    mode.endPreview_previewInfo(&model, {0, 0, 50, 40}, items);
    EXPECT_TRUE(mode.mHasPreview);
    EXPECT_EQ(mode.mThumbnailCount, 12);
    ASSERT_EQ(mode.mThumbnailList.size(), 12u);
    SPointDouble p[4];
    mode.mThumbnailList[11]->getMultiCropPoints(p);
    EXPECT_EQ(p[0].x, 110);
    EXPECT_FALSE(mode.mThumbnailList[11]->isHidden());

    // No items: one thumbnail with the auto-crop rectangle's corners.
    mode.removeThumbnails();
    mode.endPreview_previewInfo(&model, {10, 20, 30, 40}, cf::Array());
    ASSERT_EQ(mode.mThumbnailList.size(), 1u);
    mode.mThumbnailList[0]->getMultiCropPoints(p);
    // Here y runs upwards, so the top corners have the larger y: 20 + 40 = 60. The right edge is
    // 10 + 30 = 40 with no minus one, unlike the corners of located entries.
    const SPointDouble want[4] = {{10, 60}, {40, 60}, {40, 20}, {10, 20}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(p[i].x == want[i].x && p[i].y == want[i].y) << i;

    // Broken items are skipped; the thumbnails stay numbered by position.
    mode.removeThumbnails();
    cf::Array mixed;
    mixed.push_back(located({{0, 0}, {1, 1}, {2, 2}}));
    mixed.push_back(box(1, 1, 5, 5));
    mixed.push_back(located({{kNaN, 0}, {1, 0}, {1, 1}, {0, 1}}));
    mixed.push_back(box(20, 1, 5, 5));
    mode.endPreview_previewInfo(&model, {0, 0, 1, 1}, mixed);
    ASSERT_EQ(mode.mThumbnailList.size(), 2u);
    // It was the fourth item but is the second usable one. Numbers count the thumbnails made, from
    // zero, so they match the index in the list.
    EXPECT_EQ(mode.mThumbnailList[1]->getNo(), 1);
}

TEST_F(uim_preview_results, PlatenPreviewsThatMakeNoFrames) {
    // Without frames asked for only the data size is recorded.
    model.setPreviewWidth(300);
    model.setPreviewHeight(240);
    mode.endPreview_previewInfo(&model, {0, 0, 50, 40}, cf::Array());
    // The fixture left 200 in the mode, so 300 can only have come from the model.
    EXPECT_EQ(mode.mPreviewDataSize.width, 300);
    EXPECT_TRUE(mode.mHasPreview && mode.mHasNonThumPreview);
    EXPECT_TRUE(mode.mCropList.empty());

    // Crop after preview 2: no frame.
    mode.mCreateFilmCrop = true;
    // Frames are asked for now, which leaves this preference as the reason that none appear.
    preferences->setCropAfterPrev(2);
    mode.endPreview_previewInfo(&model, {0, 0, 50, 40}, cf::Array());
    EXPECT_TRUE(mode.mCropList.empty());
    EXPECT_TRUE(mode.mThumbnailList.empty());

    // The advanced tab during a zoom scan: the flags only.
    ZEZ1800_ExtendMode advanced;
    advanced.setScannerInfo(scannerOf("1600"));
    advanced.mUIMode = uim::modes::kUIModeAdvanced;
    advanced.mZoomScan = true;
    advanced.mCreateFilmCrop = true;
    // A marker value: the model holds 300 x 240 by now, so a width still at 7 shows that this path
    // leaves the data size alone.
    advanced.mPreviewDataSize = {7, 7};
    advanced.mEnableThumbnailBtn = false;
    advanced.endPreview_previewInfo(&model, {0, 0, 50, 40}, cf::Array());
    EXPECT_TRUE(advanced.mHasPreview && advanced.mHasNonThumPreview);
    EXPECT_EQ(advanced.mPreviewDataSize.width, 7);
    EXPECT_TRUE(advanced.mCropList.empty());
    EXPECT_FALSE(advanced.mOriginalScan);
}

TEST_F(uim_preview_results, TheHundredTwentyHolderGroupsItsFramesByHeight) {
    constexpr double dpi = 1200;
    struct Case {
        double cm;
        std::int32_t code;
    };
    // The heights sit on and just past each limit, and a limit belongs to the lower group: 6.0 cm
    // still goes to 24, 6.1 cm to 25. Anything tested above 9.0 cm falls into 28.
    const Case cases[] = {{4.5, 23}, {4.6, 24}, {6.0, 24}, {6.1, 25}, {7.0, 25}, {7.1, 26},
                          {8.0, 26}, {8.1, 27}, {9.0, 27}, {9.1, 28}, {12.0, 28}};
    cf::Array frames;
    for (const Case& c : cases) frames.push_back(rectDict(150, 100, 500, cmToPixel(c.cm, dpi)));
    // The area starts at (100, 50) and is 3000 high; frames are given from the platen's top left.
    mode.setDefaultFilmSizeRectsForBlowne(frames, dpi, rectDict(100, 50, 2000, 3000));
    std::map<std::int32_t, std::vector<double>> heights;
    for (std::int32_t code = 23; code <= 28; ++code) {
        // Groups are stored under the code written as decimal text, and each of the six codes must
        // have received at least one frame.
        const cf::Array group = mode.mDefFilmSizeRects.get(std::to_string(code)).array();
        ASSERT_TRUE(group) << code;
        for (const cf::Value& v : group) {
            const SRectDouble r = ZEZ1800_BaseScanMode::dictionaryToRect(v.dictionary());
            EXPECT_EQ(r.x, 50);
            // The offset of the area is taken off first, x as 150 - 100 = 50 and the top as 100 -
            // 50 = 50, then y is counted from the bottom of the area. A frame 2000 high would get
            // y = 3000 - 2050 = 950. It depends on the height, so it differs from frame to frame.
            EXPECT_DOUBLE_EQ(r.y, 3000 - (100 - 50 + r.height));
            heights[code].push_back(r.height);
        }
    }
    std::map<std::int32_t, std::vector<double>> want;
    for (const Case& c : cases) want[c.code].push_back(cmToPixel(c.cm, dpi));
    // Both sides use the same cmToPixel result, so exact equality holds. The comparison also
    // covers the order inside a group, which follows the order of the input.
    EXPECT_EQ(heights, want);
    // Nothing for no frames: the groups stay.
    mode.setDefaultFilmSizeRectsForBlowne(cf::Array(), dpi, rectDict(0, 0, 1, 1));
    EXPECT_EQ(mode.mDefFilmSizeRects.get("23").array().size(), 1u);
}

TEST_F(uim_preview_results, DefaultFilmFrames) {
    defaults(3);
    // With -1 every frame stored for the current paper size becomes a crop.
    mode.createDefaultFilmCrop(-1);
    ASSERT_EQ(mode.mCropList.size(), 3u);
    const auto focus = mode.getFocusCrop();
    ASSERT_TRUE(focus);
    // The focus goes to the first frame, although all three are selected.
    EXPECT_TRUE(same(focus->getInputRect_Pixel96(), {100, 1100, 400, 300}));
    for (const auto& c : mode.mCropList) {
        EXPECT_TRUE(c->isSelected());
        ASSERT_TRUE(c->getCropView());
        EXPECT_EQ(c->getCropView()->frame().size.width, 100);  // 400 of 2000 at 500 points
    }
    mode.mCropList.clear();
    // The argument works as a count, not an index: 1 gives the first frame at x 100, not the
    // second at x 600.
    mode.createDefaultFilmCrop(1);
    ASSERT_EQ(mode.mCropList.size(), 1u);
    EXPECT_TRUE(mode.mCropList[0]->isFocus());
    EXPECT_TRUE(same(mode.mCropList[0]->getInputRect_Pixel96(), {100, 1100, 400, 300}));
    // A code without frames makes none.
    mode.mCropList.clear();
    // defaults() filled the group of code 21 alone, so 30 finds nothing.
    mode.mTemplateCrop->setPaperSize(30);
    mode.createDefaultFilmCrop(-1);
    EXPECT_TRUE(mode.mCropList.empty());
}

TEST_F(uim_preview_results, LocatedFilmFramesOrTheDefaults) {
    defaults(2);
    cf::Array frames;
    // Given in data pixels, thus scaled by ten. The first covers rows 20 to 59, which puts its
    // bottom edge 160 - 60 = 100 rows up, and it becomes {100, 1000, 500, 400}.
    for (int i = 0; i < 3; ++i) frames.push_back(box(10 + i * 60, 20, 50, 40));
    // The scanner's film size differs from the user's and is not to be used: the first default.
    mode.mUseCapsFilmSize = false;
    mode.endFilmPlatenPreview(frames, 1, 2);
    ASSERT_EQ(mode.mCropList.size(), 1u);
    EXPECT_TRUE(same(mode.mCropList[0]->getInputRect_Pixel96(), {100, 1100, 400, 300}));
    // The same sizes: the located frames, the first focused.
    mode.mCropList.clear();
    mode.endFilmPlatenPreview(frames, 2, 2);
    ASSERT_EQ(mode.mCropList.size(), 3u);
    // Rows from the top, 160 high, area 2000 x 1600 over 200 x 160 data pixels.
    EXPECT_TRUE(same(mode.getFocusCrop()->getInputRect_Pixel96(), {100, (160 - 60) * 10.0, 500, 400}));
    // Nothing for no array, the default for an empty one.
    mode.mCropList.clear();
    mode.endFilmPlatenPreview(cf::Array::null(), 2, 2);
    EXPECT_TRUE(mode.mCropList.empty());
    mode.endFilmPlatenPreview(cf::Array(), 2, 2);
    // Two defaults are stored, yet an empty result makes just the first of them.
    EXPECT_EQ(mode.mCropList.size(), 1u);

    // The located frames stand for the defaults on later models once reported.
    mode.setCapsFilmSizeRects(frames);
    // The reported frames are kept apart from the holder's defaults. Three against two lets the
    // size of the list tell below which source was used.
    ASSERT_EQ(mode.mCapsFilmRects.size(), 3u);
    mode.mUseCapsFilmSize = true;
    EXPECT_EQ(mode.getDefaultFilmSizeRects(21).size(), 3u);
    mode.mUseCapsFilmSize = false;
    EXPECT_EQ(mode.getDefaultFilmSizeRects(21).size(), 2u);
}

TEST_F(uim_preview_results, HostileFilmArraysRunClean) {
    cf::Array many;
    // All forty are well formed and lie inside the 200 x 160 data, so it is the limit that cuts
    // the list short. The two broken entries come after them.
    for (int i = 0; i < 40; ++i) many.push_back(box(i, i, 10, 10));
    many.push_back(located({{0, 0}, {1, 0}, {1, 1}}));
    many.push_back(located({{kNaN, kNaN}, {1, 0}, {1, 1}, {0, 1}}));
    mode.endFilmPlatenPreview(many);
    // No defaults were stored in this test, so these crops can only stem from the located entries.
    EXPECT_EQ(mode.mCropList.size(), ZEZ1800_BaseScanMode::kMaxFilmFrames);
    mode.setCapsFilmSizeRects(many);
    EXPECT_EQ(mode.mCapsFilmRects.size(), ZEZ1800_BaseScanMode::kMaxFilmFrames);
    mode.mCropList.clear();
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.endFilmThumbnailPreview(many);
    EXPECT_EQ(mode.mThumbnailList.size(), 12u);
    EXPECT_EQ(mode.mThumbnailCount, 12);
    // Only broken entries: nothing located, and the data size unknown gives nothing either.
    mode.removeThumbnails();
    cf::Array broken;
    broken.push_back(located({{0, 0}, {1, 0}, {1, 1}}));
    mode.endFilmThumbnailPreview(broken);
    EXPECT_TRUE(mode.mThumbnailList.empty());
    // The data size is the divisor when located entries are scaled, so zero must yield no frames.
    // The list was full from the earlier call, which shows that it is emptied and not left as it
    // was.
    mode.mPreviewDataSize = {0, 0};
    mode.setCapsFilmSizeRects(many);
    EXPECT_EQ(mode.mCapsFilmRects.size(), 0u);
}

TEST_F(uim_preview_results, FilmTypesMapToFilmSizeCodes) {
    // Types 0 to 10 map to 21 plus the type, as in 7 to 28. Values outside that range, on either
    // side, fall back to 21.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 21},  {1, 22},  {2, 23}, {7, 28},
                                                           {10, 31}, {11, 21}, {-3, 21}};
    for (const auto& [type, code] : cases) EXPECT_EQ(ZEZ1800_BaseScanMode::convFilmSizeCapsToUIM(type), code) << type;
}

TEST_F(uim_preview_results, ThePreviewIsFittedAndCentredInTheArea) {
    mode.mPreview->setVisiblePreviewSize_Pixel96({1000, 800});
    auto crop = mode.createCropWithView({0, 0, 0, 0});
    crop->setVisiblePreviewSize_Pixel96({1000, 800});
    // The visible 1000 pixels are shown across 500 points, so this rectangle is halved to the crop
    // view's (50, 50, 100, 100).
    crop->setInputRect_Pixel96({100, 100, 200, 200});
    mode.resizePreviewSize(1.0);
    const ui::Rect image = mode.mPreview->getImageViewRect(), scroll = mode.mPreview->getScrollViewRect();
    EXPECT_EQ(image, ui::Rect(0, 0, 500, 400));
    // The scroll view is 3 larger than the image each way. Centred in the 540 x 440 frame, that
    // leaves (540 - 503) / 2 = 18.5 on the left and (440 - 403) / 2 = 18.5 at the other edge, both
    // ending at 19.
    EXPECT_EQ(scroll, ui::Rect(19, 19, 503, 403));
    EXPECT_EQ(crop->getPreviewViewSize().width, 500);
    EXPECT_EQ(mode.mTemplateCrop->getPreviewViewSize().height, 400);
    EXPECT_EQ(crop->getCropView()->frame(), ui::Rect(50, 50, 100, 100));
    // Twice the size: the scroll view keeps to the area.
    mode.resizePreviewSize(2.0);
    EXPECT_EQ(mode.mPreview->getImageViewRect(), ui::Rect(0, 0, 1000, 800));
    EXPECT_LE(mode.mPreview->getScrollViewRect().size.width, 501);
    // No visible size yet: the zero image frame, no NaN anywhere.
    mode.mPreview->setVisiblePreviewSize_Pixel96({0, 0});
    mode.resizePreviewSize(1.0);
    // Equality also rules out NaN, which equals nothing, not even itself.
    EXPECT_EQ(mode.mPreview->getImageViewRect(), ui::Rect());
}

TEST_F(uim_preview_results, ResetKeepsOrClearsTheImage) {
    PostRecorder posts({"Clear_Preview", "removeThumbnailImagePost"});
    auto crop = mode.createCropWithView({1, 2, 3, 4});
    mode.mHasPreview = true;
    mode.mZoomScan = true;
    mode.mRotation = 2;
    // The first argument decides whether the image is cleared, the second whether the crop views
    // are hidden, and the size becomes the visible size of the existing crops. Zoom and rotation
    // are reset even though the image is kept.
    mode.resetPreview(false, true, {2000, 1600});
    EXPECT_TRUE(posts.posts.empty());
    EXPECT_TRUE(mode.mHasPreview);
    EXPECT_FALSE(mode.mZoomScan);
    EXPECT_EQ(mode.mRotation, 0);
    EXPECT_TRUE(crop->getCropView()->isHidden());
    EXPECT_EQ(crop->getVisiblePreviewSize_Pixel96().width, 2000);

    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.mThumbnailCount = 3;
    mode.resetPreview(true, false, {2000, 1600});
    // The order matters to this check: the thumbnail images are dropped before the preview itself
    // is cleared.
    EXPECT_EQ(posts.names(), (std::vector<std::string>{"removeThumbnailImagePost", "Clear_Preview"}));
    EXPECT_EQ(mode.mThumbnailCount, 0);
    EXPECT_FALSE(mode.mHasPreview);
    EXPECT_TRUE(mode.mEnableThumbnailBtn);
    EXPECT_FALSE(crop->getCropView()->isHidden());
    // Without a preview nothing is posted.
    posts.posts.clear();
    // The previous reset already turned mHasPreview off, so repeating the same call must stay
    // silent.
    mode.resetPreview(true, false, {2000, 1600});
    EXPECT_TRUE(posts.posts.empty());
}

}  // namespace
