/*
 * Manages a view's tracking rectangle through a tag the caller stores, and loads pictures from
 * bundles, where each failed lookup yields nullptr instead of an error. The tag is -1 whenever
 * there is no rectangle, and both tracking functions keep it so.
 */
#include "ui/module/views/view_support.h"

#include "platform/cf/bundle.h"
#include "platform/ui/image_file.h"
#include "platform/ui/window.h"

namespace zez1800 {

ui::Color controlHighlightColor() { return ui::Color::colorWithCalibratedWhite(0.86, 1.0); }
ui::Color controlShadowColor() { return ui::Color::colorWithCalibratedWhite(0.5, 1.0); }

void replaceTrackingRect(ui::View& view, std::int64_t& tag) {
    // The old rectangle goes first; once the tag is overwritten it could no longer be removed.
    removeTrackingRect(view, tag);
    const int added = view.addTrackingRect(view.bounds(), &view, nullptr, false);
    // A result of 0 or less means none was added.
    tag = added > 0 ? added : -1;
}

void removeTrackingRect(ui::View& view, std::int64_t& tag) {
    if (tag != -1) view.removeTrackingRect(static_cast<int>(tag));
    tag = -1;
}

std::shared_ptr<ui::Image> loadBundlePicture(const std::string& bundleIdentifier, const std::string& name) {
    if (name.empty()) return nullptr;
    std::shared_ptr<cf::Bundle> bundle = cf::Bundle::bundleWithIdentifier(bundleIdentifier);
    if (!bundle) return nullptr;
    std::optional<std::string> path = ui::pathForImageResource(*bundle, name);
    if (!path) return nullptr;
    std::shared_ptr<ui::Image> image = ui::Image::initWithContentsOfFile(*path);
    // Our icon files are drawn on a 128-pixel canvas for sharpness; they are shown at the 32-point
    // size of the frames that hold them, their large entry scaled down, never cut to a fragment.
    constexpr double kIconPoints = 32;
    // Tests the name as given, case included, so a resource asked for without ".icns" keeps its
    // size. Both sides must exceed 32; the proportions stay: 128 x 64 becomes 32 x 16.
    if (image && name.size() > 5 && name.compare(name.size() - 5, 5, ".icns") == 0 &&
        image->size().width > kIconPoints && image->size().height > kIconPoints)
        image->setSize(ui::Size{kIconPoints, kIconPoints * image->size().height / image->size().width});
    return image;
}

void loadPictureInto(std::shared_ptr<ui::Image>& field, const std::string& bundleIdentifier, const std::string& name) {
    // Assigns only on success, so a failed load never clears the picture already held.
    if (std::shared_ptr<ui::Image> loaded = loadBundlePicture(bundleIdentifier, name)) field = std::move(loaded);
}

bool inKeyWindow(const ui::View& view) {
    ui::Window* w = view.window();
    return w && w->isKeyWindow();
}

}  // namespace zez1800
