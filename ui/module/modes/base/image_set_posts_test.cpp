// The image-set notifications a scan-mode tab posts to the preview model: names, "Mode" and the
// lists by view, the gates of the preview and the scan mode, the template post without frames,
// the progress dialog around several film frames, and a handler that posts again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using uim::modes::testing::PostRecorder;

// Runs the posting operations on a real scan mode and compares the recorded posts with expected
// names, senders and userInfo. The expected texts are written out here instead of taken from the
// constants, so a changed name or key shows up as a failure. One table-driven test covers the
// gates in every scan mode; the others fill the fixture through frames() and look at one behaviour
// each. The recorder is built from this list, so a new notification has to be added to it before
// its posts can be checked.
const std::initializer_list<const char*> kNames = {
    "UpdateFocusCropPost",
    "updateFocusThumbnailPlatenPost",
    "updateFocusThumbnailPost",
    "UpdateImageSetSelectedPost",
    "updateImageSetTemplatePost",
    "updateImageSetAllSelectedPost",
    "UpdateImageSetSelectedThumbnailPlatenPost",
    "UpdateImageSetSelectedThumbnailPost",
    "updateImageSetAllSelectedThumbnailPlatenPost",
    "updateImageSetAllSelectedThumbnailPost",
    "RemakeDeleteCropPost",
    "remakeMultiCropButtonPost",
    "remakeCropAutoCropButtonPost",
};

// The recorder is declared after the mode and is therefore destroyed before it.
struct uim_image_set : ::testing::Test {
    uim::modes::testing::PlainScanMode mode;
    PostRecorder posts{kNames};

    // Two selected frames, or two thumbnails whose crops are the list's.
    void frames(std::int32_t scanMode) {
        // Has to be set before the loop, because isThumbnailMode() decides there whether
        // thumbnails are made. The loop appends, so a second call adds to the frames already
        // present unless the caller clears the lists.
        mode.mScanMode = scanMode;
        mode.mHasPreview = true;
        for (int i = 0; i < 2; ++i) {
            auto c = ZEZ1800_CropInfo::init();
            c->setSelect(true);
            mode.mCropList.push_back(c);
            if (mode.isThumbnailMode()) {
                auto t = ZEZ1800_ThumbnailInfo::initWithNo(i);
                t->setCropInfo(c);
                t->setSelected(true);
                mode.mThumbnailList.push_back(t);
            }
        }
    }
};

// One row of the table: a call and what it is expected to post. A null platenName means that the
// name is the same in each scan mode where the operation posts.
struct Operation {
    const char* what;
    // Takes the mode as an argument, so one row can run on a fresh mode for each combination.
    std::function<void(ZEZ1800_BaseScanMode&)> call;
    bool thumbnails;         // posts only in thumbnail view (else only outside it)
    bool scanModeOnly;       // posts whatever the preview, in scan mode 0 only
    const char* name;        // in scan mode 0 or 2 (crops) / 3 (thumbnails)
    const char* platenName;  // in scan mode 1, for the thumbnail posts
    // The userInfo key of the posted list; it also tells the test whether to expect thumbnails or
    // crops.
    const char* listKey;
    // The expected number under "Mode".
    std::int32_t modeValue;
};

// Operations that take the preview flag as an argument are handed m.mHasPreview, so the loop over
// previews tests their gate like that of the operations that read the member. The modes alternate
// between 1 and 0 from row to row, so a value fixed inside an operation would show, except for the
// multi-crop button, whose mode is 1 by design.
const Operation kOperations[] = {
    {"focus crop", [](auto& m) { m.updateFocusCropPostByPreview(1, m.mHasPreview, true); }, false, false,
     "UpdateFocusCropPost", nullptr, "CropList", 1},
    {"focus thumbnail", [](auto& m) { m.updateFocusThumbnailPostByPreview(0, m.mHasPreview); }, true, false,
     "updateFocusThumbnailPost", "updateFocusThumbnailPlatenPost", "ThumbnailList", 0},
    {"selected", [](auto& m) { m.updateImageSetSelectByPreview(1); }, false, false, "UpdateImageSetSelectedPost",
     nullptr, "CropList", 1},
    {"all selected", [](auto& m) { m.updateImageSetAllSelectByPreview(0, true, m.mHasPreview, false); }, false, false,
     "updateImageSetAllSelectedPost", nullptr, "CropList", 0},
    {"selected thumbnails", [](auto& m) { m.updateImageSetSelectByThumbnailPreview(1); }, true, false,
     "UpdateImageSetSelectedThumbnailPost", "UpdateImageSetSelectedThumbnailPlatenPost", "ThumbnailList", 1},
    {"all thumbnails", [](auto& m) { m.updateImageSetAllSelectByThumbnailPreview(0, false); }, true, false,
     "updateImageSetAllSelectedThumbnailPost", "updateImageSetAllSelectedThumbnailPlatenPost", "ThumbnailList", 0},
    {"all thumbnails, progress", [](auto& m) { m.updateImageSetAllSelectByThumbnailPreview(1); }, true, false,
     "updateImageSetAllSelectedThumbnailPost", "updateImageSetAllSelectedThumbnailPlatenPost", "ThumbnailList", 1},
    {"deleted", [](auto& m) { m.RemakeDeleteCropPostByPreview(0); }, false, false, "RemakeDeleteCropPost", nullptr,
     "CropList", 0},
    {"multi-crop button", [](auto& m) { m.remakeMultiCropButtonByPreview(); }, false, true, "remakeMultiCropButtonPost",
     nullptr, "CropList", 1},
    {"auto-crop button", [](auto& m) { m.remakeCropAutoCropButtonByPreview(0); }, false, true,
     "remakeCropAutoCropButtonPost", nullptr, "CropList", 0},
};

// Ten operations in four scan modes, each with and without a preview, make 80 runs.
TEST_F(uim_image_set, EachOperationPostsItsNameOnlyInItsView) {
    for (const Operation& op : kOperations) {
        for (std::int32_t scanMode : {0, 1, 2, 3}) {
            for (bool preview : {true, false}) {
                SCOPED_TRACE(std::string(op.what) + " in scan mode " + std::to_string(scanMode) +
                             (preview ? " with" : " without") + " a preview");
                // A new mode and recorder for each run, so no post or list is carried over from
                // the run before.
                uim::modes::testing::PlainScanMode m;
                PostRecorder seen{kNames};
                m.mScanMode = scanMode;
                m.mHasPreview = preview;
                auto c = ZEZ1800_CropInfo::init();
                c->setSelect(true);
                // With a frame in the list the crop operations post their own name and not the
                // template's.
                m.mCropList.push_back(c);
                auto t = ZEZ1800_ThumbnailInfo::initWithNo(0);
                t->setCropInfo(c);
                // A single thumbnail keeps the progress count at 1, and the dialog needs more than
                // 1.
                m.mThumbnailList.push_back(t);
                op.call(m);
                const bool thumbnailView = scanMode == 1 || scanMode == 3;
                // The focus crop row posts in scan mode 2 with a preview but not in 3. The
                // multi-crop button row posts in scan mode 0 even without a preview.
                const bool posts = op.scanModeOnly ? scanMode == 0 : preview && op.thumbnails == thumbnailView;
                if (!posts) {
                    // The streamed name is evaluated when the expectation fails, which is when the
                    // list has a first post to name.
                    EXPECT_TRUE(seen.posts.empty()) << seen.posts.front().name;
                    continue;
                }
                // An assertion and not an expectation, because the next line reads the first post.
                ASSERT_EQ(seen.posts.size(), 1u);
                const auto& p = seen.posts[0];
                EXPECT_EQ(p.name, scanMode == 1 && op.platenName ? op.platenName : op.name);
                EXPECT_EQ(p.object, &m);
                EXPECT_EQ(p.userInfo.get("Mode").realValue(), op.modeValue);
                const cf::Array list = p.userInfo.get(op.listKey).array();
                ASSERT_TRUE(list);
                EXPECT_EQ(list.size(), 1u);
                if (std::string(op.listKey) == "ThumbnailList") {
                    // Compares pointers: the post carries the mode's own thumbnail object, not a
                    // copy.
                    EXPECT_EQ(list.at(0).objectAs<ZEZ1800_ThumbnailInfo>(), t);
                } else {
                    EXPECT_EQ(uim::cropListFromValue(list), uim::CropList{c});
                }
            }
        }
    }
}

// The call for the focused crop passes changed as false, which has to arrive as 0 and not as a
// missing change of tone.
TEST_F(uim_image_set, ExtraKeysOfTheCropPosts) {
    frames(0);
    mode.updateFocusCropPostByPreview(0, true, false);
    mode.updateImageSetAllSelectByPreview(0, true, true, false);
    mode.remakeMultiCropButtonByPreview();
    ASSERT_EQ(posts.posts.size(), 3u);
    EXPECT_EQ(posts.posts[0].userInfo.get("CropCor").realValue(), 0);
    EXPECT_TRUE(posts.posts[1].userInfo.get("multiCropMode").boolValue(false));
    EXPECT_TRUE(posts.posts[2].userInfo.get("multiCropMode").boolValue(false));
}

// Leaves the crop list empty, so both operations end in the template post whatever names they
// would use with frames.
TEST_F(uim_image_set, WithoutFramesTheTemplateCropIsCorrected) {
    mode.mHasPreview = true;
    mode.updateImageSetSelectByPreview(0);
    mode.updateImageSetAllSelectByPreview(0, false, true, true);
    ASSERT_EQ(posts.names(), (std::vector<std::string>{"updateImageSetTemplatePost", "updateImageSetTemplatePost"}));
    EXPECT_EQ(posts.posts[0].userInfo.get("CropTemplate").objectAs<ZEZ1800_CropInfo>(), mode.mTemplateCrop);
    // The template post carries no crop list at all, not an empty one.
    EXPECT_FALSE(posts.posts[0].userInfo.get("CropList").array());

    // Deleting the last frame: the composite again, then the template's corrected image.
    posts.posts.clear();
    // The second name comes from the nested call that RemakeDeleteCropPostByPreview makes once it
    // finds the list empty.
    mode.RemakeDeleteCropPostByPreview(0);
    EXPECT_EQ(posts.names(), (std::vector<std::string>{"RemakeDeleteCropPost", "updateImageSetTemplatePost"}));
    // Frames left: the composite only.
    frames(0);
    // Drops the posts of the step above, so the next comparison sees one operation.
    posts.posts.clear();
    mode.RemakeDeleteCropPostByPreview(0);
    EXPECT_EQ(posts.names(), (std::vector<std::string>{"RemakeDeleteCropPost"}));
}

TEST_F(uim_image_set, SeveralFilmFramesShowTheProcessDialog) {
    // Returns the dialog entries logged since its last call. It picks them by their prefix and
    // then empties the whole record, so each expectation covers just the operations before it.
    auto dialogs = [&] {
        std::vector<std::string> out;
        for (const auto& c : recordedCalls(mode))
            if (c.rfind("processImageDialog", 0) == 0) out.push_back(c);
        recordedCalls(mode).clear();
        return out;
    };
    using V = std::vector<std::string>;
    frames(uim::modes::kScanFilm);
    // One frame left selected gives a count of 1, below the dialog's threshold, although the list
    // holds two.
    mode.mCropList[1]->setSelect(false);
    mode.updateImageSetSelectByPreview(0);
    EXPECT_EQ(dialogs(), V{});  // one selected film frame
    mode.mCropList[1]->setSelect(true);
    mode.updateImageSetSelectByPreview(0);
    EXPECT_EQ(dialogs(), V{"processImageDialog:2"});
    // Two frames are there, but the last argument refuses progress and the count becomes 0.
    mode.updateImageSetAllSelectByPreview(0, false, true, false);
    EXPECT_EQ(dialogs(), V{});  // no progress asked for
    mode.updateImageSetAllSelectByPreview(0, false, true, true);
    EXPECT_EQ(dialogs(), V{"processImageDialog:2"});
    // Platen frames never.
    mode.mScanMode = uim::modes::kScanPlaten;
    // The same two selected frames as before; outside film mode the count passed on is 0.
    mode.updateImageSetSelectByPreview(0);
    mode.updateImageSetAllSelectByPreview(0, false, true, true);
    EXPECT_EQ(dialogs(), V{});
    // Four film posts and two platen posts.
    EXPECT_EQ(posts.posts.size(), 6u);  // the dialog never stops the post

    // Thumbnails: two selected crops, or all of them with progress.
    mode.mCropList.clear();
    // The list was emptied first because frames() appends; otherwise four crops would be in it.
    frames(uim::modes::kScanFilmThumbnail);
    mode.updateImageSetSelectByThumbnailPreview(0);
    EXPECT_EQ(dialogs(), V{"processImageDialog:2"});
    mode.updateImageSetAllSelectByThumbnailPreview(0, false);
    EXPECT_EQ(dialogs(), V{});
    // The overload without a progress argument asks for progress.
    mode.updateImageSetAllSelectByThumbnailPreview(0);
    EXPECT_EQ(dialogs(), V{"processImageDialog:2"});
}

TEST_F(uim_image_set, AHandlerThatPostsAgainFinishes) {
    // The preview model observes every name; a handler asks for the same update again once.
    ZEZ1800_PreviewInfo model;
    frames(uim::modes::kScanPlaten);
    int nested = 0;
    // The null object means posts from any sender are accepted.
    ns::NotificationCenter::defaultCenter().addObserver(this, "UpdateImageSetSelectedPost", nullptr,
                                                        [&](const ns::Notification&) {
                                                            // The first call posts again from inside the handler
                                                            // and the second does not, so the recursion ends
                                                            // with the counter at 2.
                                                            if (nested++ == 0) mode.updateImageSetSelectByPreview(0);
                                                        });
    mode.updateImageSetSelectByPreview(0);
    // The handler refers to a local counter, so it must be gone before the test returns.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(posts.names(), (std::vector<std::string>{"UpdateImageSetSelectedPost", "UpdateImageSetSelectedPost"}));
}

}  // namespace
