// What the basic and advanced tabs' thumbnail buttons share.
#pragma once

#include <functional>

class ZEZ1800_BaseScanMode;

namespace uim::modes {

// Turns the platen's (film false) or the film's tab between its preview and its thumbnails: the
// scan mode and the tab's thumbnail flag follow. Back to the preview, the thumbnails are removed
// (when there is a preview) and the preview is shown; into the thumbnails, clearCrops runs, the
// preview's picture is removed (when there is a preview) and the preview is hidden. True when the
// thumbnails are now shown.
bool switchThumbnailView(ZEZ1800_BaseScanMode& mode, bool film, const std::function<void()>& clearCrops);

}  // namespace uim::modes
