/*
 * Keeps the pixels of each drawn window in a cairo image surface, filed by window number, and
 * reads them back for inspection. Drawing goes through backingStore(), which creates a surface on
 * first use and replaces it after a resize; present() merely counts, as the pixels are already in
 * place. The map owns the surfaces, so a pointer handed out holds until its window is resized or
 * destroyed.
 */
#include "platform/ui/headless_backend.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace ui {

HeadlessBackend::HeadlessBackend() : screens_{{Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 877)}} {}

HeadlessBackend::~HeadlessBackend() {
    for (auto& [number, s] : stores_) cairo_surface_destroy(s);
}

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

void HeadlessBackend::windowDestroyed(int number) {
    auto it = stores_.find(number);
    if (it == stores_.end()) return;
    cairo_surface_destroy(it->second);
    stores_.erase(it);
}

cairo_surface_t* HeadlessBackend::backingStore(Window& window) {
    // Rounding up keeps a fractional edge inside the store, so a width of 300.2 gives 301 pixels;
    // an empty frame still gets a 1 × 1 surface.
    const int w = std::max(1, static_cast<int>(std::ceil(window.frame().width())));
    const int h = std::max(1, static_cast<int>(std::ceil(window.frame().height())));
    auto it = stores_.find(window.windowNumber());
    if (it != stores_.end()) {
        if (cairo_image_surface_get_width(it->second) == w && cairo_image_surface_get_height(it->second) == h) {
            return it->second;
        }
        // The old picture is not carried over: the new surface starts fully transparent, so the
        // window has to be drawn again in full.
        cairo_surface_destroy(it->second);
        stores_.erase(it);
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    stores_[window.windowNumber()] = s;
    return s;
}

void HeadlessBackend::present(Window&, const Rect&) { ++presents_; }

void HeadlessBackend::setCursor(const Cursor& cursor) { cursor_ = &cursor; }

cairo_surface_t* HeadlessBackend::surfaceOf(int number) const {
    auto it = stores_.find(number);
    return it == stores_.end() ? nullptr : it->second;
}

std::uint32_t HeadlessBackend::pixel(int number, double x, double y) const {
    cairo_surface_t* s = surfaceOf(number);
    if (!s) return 0;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int px = static_cast<int>(std::floor(x));
    // Rows are stored from the top: in a store 100 high, y 0.5 is row 99. Taking the floor first
    // sends y -0.5 to row 100, which the range check refuses, where plain truncation would read
    // row 99.
    const int py = h - 1 - static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= w || py >= h) return 0;
    const unsigned char* data = cairo_image_surface_get_data(s);
    return *reinterpret_cast<const std::uint32_t*>(
        data + static_cast<std::size_t>(py) * cairo_image_surface_get_stride(s) + static_cast<std::size_t>(px) * 4);
}

bool HeadlessBackend::writePNG(int number, const std::string& path) const {
    cairo_surface_t* s = surfaceOf(number);
    if (!s || path.empty()) return false;
    cairo_surface_flush(s);
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool HeadlessBackend::renderScreen(const std::string& path) const {
    if (screens_.empty() || path.empty()) return false;
    const Rect screen = screens_.front().first;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width()),
                                                      static_cast<int>(screen.height()));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.35, 0.45, 0.6);
    cairo_paint(cr);
    // The list is walked from its end, so its first window is painted last and lies on top.
    std::vector<Window*> order = Application::sharedApplication().orderedWindows();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        cairo_surface_t* s = surfaceOf((*it)->windowNumber());
        if (!s) continue;
        // With a screen 900 high, a frame from y 100 to 400 has its top row at 900 - 400 = 500.
        const Rect f = (*it)->frame();
        // Screen y runs up; the image's rows run down.
        cairo_set_source_surface(cr, s, f.minX(), screen.height() - f.maxY());
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

// An empty answer can go straight to writePNG() or renderScreen(), which then return false without
// writing.
std::string HeadlessBackend::snapshotPath(const std::string& name) {
    const char* dir = std::getenv("QL_UI_SNAPSHOT_DIR");
    if (!dir || !*dir) return {};
    // Only a plain file name: a test name must not lead out of the folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    return std::string(dir) + "/" + name + ".png";
}

}  // namespace ui
