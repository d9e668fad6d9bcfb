// What the self-drawn buttons and views of this folder share: the tracking rectangle over the
// bounds, the two named colours the toolkit does not have, and the pictures of a bundle by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace zez1800 {

// The platform's control highlight and control shadow colours.
ui::Color controlHighlightColor();
ui::Color controlShadowColor();

// Replaces the tracking rectangle `tag` of view by one over its bounds (owner: the view, no user
// data, not assumed inside). Outside a window there is none: tag becomes -1.
void replaceTrackingRect(ui::View& view, std::int64_t& tag);
// Removes it, when there is one.
void removeTrackingRect(ui::View& view, std::int64_t& tag);

// The picture `name` of the bundle with `bundleIdentifier`; nullptr when the bundle is not
// registered or does not know the name (so that the caller keeps what it had).
std::shared_ptr<ui::Image> loadBundlePicture(const std::string& bundleIdentifier, const std::string& name);

// Loads the picture `name` into field; a name not given (empty) or not found leaves it alone.
void loadPictureInto(std::shared_ptr<ui::Image>& field, const std::string& bundleIdentifier, const std::string& name);

// The key state of the view's window (no window: not key).
bool inKeyWindow(const ui::View& view);

}  // namespace zez1800
