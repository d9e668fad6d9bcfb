/*
 * Flips one tab between its preview and its thumbnails by comparing the current scan mode with
 * that tab's thumbnail mode; the flag is only written here and never decides the direction.
 */
#include "ui/module/modes/thumbnail_switch.h"

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace uim::modes {

bool switchThumbnailView(ZEZ1800_BaseScanMode& m, bool film, const std::function<void()>& clearCrops) {
    const std::int32_t view = film ? kScanFilm : kScanPlaten;
    const std::int32_t thumbnails = film ? kScanFilmThumbnail : kScanPlatenThumbnail;
    bool& flag = film ? m.mFilmThumbnail : m.mPlatenThumbnail;
    // Any other mode, even a thumbnail mode of the other tab, leads into this tab's thumbnails.
    if (m.mScanMode == thumbnails) {
        m.mScanMode = view;
        flag = false;
        if (m.mHasPreview) m.removeThumbnails();
        if (m.mPreview) m.mPreview->setHidden(false);
        return false;
    }
    m.mScanMode = thumbnails;
    flag = true;
    clearCrops();
    if (m.mHasPreview && m.mPreview) m.mPreview->removeImage();
    if (m.mPreview) m.mPreview->setHidden(true);
    return true;
}

}  // namespace uim::modes
