// The image-set notifications: which frames or thumbnails the preview model corrects and composes
// again. The posts are synchronous: the preview has been redrawn when one returns. Work on several
// film frames or thumbnails shows the process-image dialog around the post.
//
// Each operation also notes its call with its arguments (log), as the module's tests follow the
// end of a preview by them.
#include <memory>

#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/scantime/endwindows/process_image_dialog.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

namespace names = uim::preview;
namespace keys = uim::correction;
// Gathers the crops or thumbnails with their mode into a userInfo dictionary and posts it with
// this mode as the sender. The operations log before they test the scan mode and the preview, so a
// refused call still leaves its entry in the log. Crop operations refuse the thumbnail modes and
// thumbnail operations refuse the others, so a caller may call both and one of them acts. The
// posts go out through postImageSet, which opens the dialog from the count it is given.
constexpr const char* kThumbnailList = "ThumbnailList";

// Puts a colon before every value, and booleans become 0 or 1: {1, true, false} gives ":1:1:0".
std::string flags(std::initializer_list<std::int32_t> values) {
    std::string s;
    for (std::int32_t v : values) s += ":" + std::to_string(v);
    return s;
}

// The mode travels as a double, since the receivers read it back with realValue.
cf::Dictionary withMode(std::int32_t mode) {
    cf::Dictionary d;
    d.set(names::kMode, cf::Value(double(mode)));
    return d;
}

// Null entries are left out, so an index in this array can differ from the index in the mode's own
// list.
cf::Array thumbnailListValue(const uim::ThumbnailList& list) {
    cf::Array a;
    for (const auto& t : list)
        if (t) a.push_back(cf::Value::object(t));
    return a;
}

}  // namespace

void ZEZ1800_BaseScanMode::postImageSet(const char* name, cf::Dictionary userInfo, std::int32_t progressCount) {
    // Shared: the panel holds its dialog as its window delegate.
    std::shared_ptr<ZEZ1800_ProcessImageDialog> dialog;
    // A count of 0 or 1 opens no dialog; callers pass 0 to say that no progress is wanted.
    if (progressCount > 1) {
        log("processImageDialog:" + std::to_string(progressCount));
        dialog = std::make_shared<ZEZ1800_ProcessImageDialog>();
        dialog->setDivideCount(progressCount);
        dialog->setParentWindow(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
        dialog->showProcessImageDialog();
    }
    // The handlers run inside this call, so the dialog stays up during their work and is closed
    // after it. It is a local, so a handler that posts again gets a dialog of its own.
    ns::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
    if (dialog) dialog->closeProcessImageDialog();
}

// Chooses between the given crop notification and the template one. The keys the caller has
// already set, such as the mode, go along in both cases.
void ZEZ1800_BaseScanMode::postCropsOrTemplate(const char* cropsName, cf::Dictionary userInfo,
                                               std::int32_t progressCount) {
    // Without frames there is nothing to count, so the template post replaces cropsName and goes
    // out with a count of 0, without a dialog.
    if (mCropList.empty()) {
        userInfo.set(keys::kCropTemplate, cf::Value::object(mTemplateCrop));
        postImageSet(names::kUpdateImageSetTemplatePost, std::move(userInfo), 0);
        return;
    }
    userInfo.set(names::kCropList, uim::cropListValue(mCropList));
    postImageSet(cropsName, std::move(userInfo), progressCount);
}

// The gate is the hasPreview argument, not mHasPreview, so the caller decides. The changed flag
// becomes 1 or 0 under the correction key.
void ZEZ1800_BaseScanMode::updateFocusCropPostByPreview(std::int32_t mode, bool hasPreview, bool changed) {
    log("updateFocusCropPostByPreview" + flags({mode, hasPreview, changed}));
    if (isThumbnailMode() || !hasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(names::kCropList, uim::cropListValue(mCropList));
    d.set(keys::kCropCor, cf::Value(double(changed ? 1 : 0)));
    postImageSet(names::kUpdateFocusCropPost, std::move(d), 0);
}

// The platen thumbnails have a notification name of their own; any other thumbnail mode uses the
// plain one.
void ZEZ1800_BaseScanMode::updateFocusThumbnailPostByPreview(std::int32_t mode, bool hasPreview) {
    log("updateFocusThumbnailPostByPreview" + flags({mode, hasPreview}));
    if (!isThumbnailMode() || !hasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(kThumbnailList, thumbnailListValue(mThumbnailList));
    postImageSet(mScanMode == uim::modes::kScanPlatenThumbnail ? names::kUpdateFocusThumbnailPlatenPost
                                                               : names::kUpdateFocusThumbnailPost,
                 std::move(d), 0);
}

void ZEZ1800_BaseScanMode::updateImageSetSelectByPreview(std::int32_t mode) {
    log("updateImageSetSelectByPreview" + flags({mode}));
    if (isThumbnailMode() || !mHasPreview) return;
    // The whole crop list is posted, selected or not; this number feeds the dialog alone, and just
    // for film.
    const std::int32_t selected = getSelectedCropCount();
    postCropsOrTemplate(names::kUpdateImageSetSelectedPost, withMode(mode), isFilmMode() ? selected : 0);
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByPreview(std::int32_t mode, bool multiCrop, bool hasPreview,
                                                            bool progress) {
    log("updateImageSetAllSelectByPreview" + flags({mode, multiCrop, hasPreview, progress}));
    if (isThumbnailMode() || !hasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(keys::kMultiCropMode, cf::Value(multiCrop));
    const std::int32_t frames = std::int32_t(mCropList.size());
    // Three film frames with progress give a count of 3 and a dialog; the same frames without
    // progress, or on the platen, give 0.
    postCropsOrTemplate(names::kUpdateImageSetAllSelectedPost, std::move(d), isFilmMode() && progress ? frames : 0);
}

// Unlike the crop version, the selected count goes to the dialog in both thumbnail modes, platen
// included.
void ZEZ1800_BaseScanMode::updateImageSetSelectByThumbnailPreview(std::int32_t mode) {
    log("updateImageSetSelectByThumbnailPreview" + flags({mode}));
    if (!isThumbnailMode() || !mHasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(kThumbnailList, thumbnailListValue(mThumbnailList));
    postImageSet(mScanMode == uim::modes::kScanPlatenThumbnail ? names::kUpdateImageSetSelectedThumbnailPlatenPost
                                                               : names::kUpdateImageSetSelectedThumbnailPost,
                 std::move(d), getSelectedCropCount());
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(std::int32_t mode, bool progress) {
    log("updateImageSetAllSelectByThumbnailPreview" + flags({mode, progress}));
    if (!isThumbnailMode() || !mHasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(kThumbnailList, thumbnailListValue(mThumbnailList));
    postImageSet(mScanMode == uim::modes::kScanPlatenThumbnail ? names::kUpdateImageSetAllSelectedThumbnailPlatenPost
                                                               : names::kUpdateImageSetAllSelectedThumbnailPost,
                 std::move(d), progress ? std::int32_t(mThumbnailList.size()) : 0);
}

// Short form with the progress dialog asked for.
void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(std::int32_t mode) {
    updateImageSetAllSelectByThumbnailPreview(mode, true);
}

// Posts the remaining frames first, even when the list is now empty, and then reads the list again
// for the template step.
void ZEZ1800_BaseScanMode::RemakeDeleteCropPostByPreview(std::int32_t mode) {
    log("RemakeDeleteCropPostByPreview" + flags({mode}));
    if (isThumbnailMode() || !mHasPreview) return;
    cf::Dictionary d = withMode(mode);
    d.set(names::kCropList, uim::cropListValue(mCropList));
    postImageSet(names::kRemakeDeleteCropPost, std::move(d), 0);
    // The last frame gone: the template crop's corrected image is made.
    if (mCropList.empty()) updateImageSetAllSelectByPreview(mode, false, true, true);
}

// The scan mode is the one gate here: the post goes out without a preview too. The mode is fixed
// at 1.
void ZEZ1800_BaseScanMode::remakeMultiCropButtonByPreview() {
    log("remakeMultiCropButtonByPreview");
    if (mScanMode != uim::modes::kScanPlaten) return;
    cf::Dictionary d = withMode(1);
    d.set(names::kCropList, uim::cropListValue(mCropList));
    d.set(keys::kMultiCropMode, cf::Value(true));
    postImageSet(names::kRemakeMultiCropButtonPost, std::move(d), 0);
}

// Has the same gate as the multi-crop button, but the mode comes from the caller and no multi-crop
// key is set.
void ZEZ1800_BaseScanMode::remakeCropAutoCropButtonByPreview(std::int32_t mode) {
    log("remakeCropAutoCropButtonByPreview" + flags({mode}));
    if (mScanMode != uim::modes::kScanPlaten) return;
    cf::Dictionary d = withMode(mode);
    d.set(names::kCropList, uim::cropListValue(mCropList));
    postImageSet(names::kRemakeCropAutoCropButtonPost, std::move(d), 0);
}
