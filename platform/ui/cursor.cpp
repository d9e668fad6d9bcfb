/*
 * Draws the built-in mouse cursors with cairo and passes the chosen cursor to the application. A
 * shape function only lays down a path; drawCursorPicture strokes and fills it and turns the
 * pixels into an Image, and systemCursor joins that picture to a hot spot and a name. Each
 * built-in cursor is drawn on its first request and shared by later callers. Application, not this
 * class, keeps which cursor is current.
 */
#include "platform/ui/cursor.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/application.h"

namespace ui {

// A null image is replaced by an empty Image, so users of image() need no null check.
Cursor::Cursor(std::shared_ptr<Image> image, const Point& hotSpot, std::string name)
    : image_(image ? std::move(image) : std::make_shared<Image>()), hotSpot_(hotSpot), name_(std::move(name)) {}

namespace {

constexpr int kSystemCursorSize = 16;

// The shapes in pixels of the picture, y down; each is filled black and rimmed white.
void arrowShape(cairo_t* cr) {
    static constexpr double kArrow[][2] = {{4, 4}, {4, 15}, {7, 12.5}, {9, 16}, {11, 15}, {9.2, 11.5}, {13, 11.5}};
    cairo_move_to(cr, kArrow[0][0], kArrow[0][1]);
    for (const auto& p : kArrow) cairo_line_to(cr, p[0], p[1]);
    cairo_close_path(cr);
}

void IBeamShape(cairo_t* cr) {
    cairo_rectangle(cr, 8, 3, 1, 10);  // the stem: the hot spot's column
    cairo_rectangle(cr, 5, 2, 6, 1);
    cairo_rectangle(cr, 5, 13, 6, 1);
}

void crosshairShape(cairo_t* cr) {
    // The bars cross in pixel (8, 8), the hot spot. Both rectangles run the same way round, so
    // cairo's default winding rule fills the crossing as well.
    cairo_rectangle(cr, 8, 1, 1, 14);
    cairo_rectangle(cr, 1, 8, 14, 1);
}

void pointingHandShape(cairo_t* cr) {
    cairo_rectangle(cr, 4, 0, 3, 9);    // the finger, its tip at the hot spot
    cairo_rectangle(cr, 4, 7, 9, 8);    // the hand
    cairo_rectangle(cr, 7, 5.5, 6, 2);  // the other fingers' knuckles
}

// An RGBA picture of the shape: the white rim first, then the black fill over it.
std::shared_ptr<Image> drawCursorPicture(void (*shape)(cairo_t*)) {
    const int n = kSystemCursorSize;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(surface);
    // Without smoothing a pixel is either painted or clear, which keeps the rim hard-edged.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    shape(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Half of the 2-pixel line falls outside the path and half inside. The black fill then covers
    // the inner half, leaving a rim 1 pixel wide.
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // The path must survive the stroke, because cairo_fill uses it again.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach memory before the pixels are read directly.
    cairo_surface_flush(surface);

    auto rep = std::make_shared<BitmapImageRep>(n, n, 8, 4, true);
    const std::uint8_t* in = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* out = rep->bitmapData();
    for (int y = 0; y < n; ++y) {
        // Rows lie stride bytes apart, which need not be 4 * n. Each pixel is read as one native
        // 32-bit word, so the shifts below hold on either byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(in + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < n; ++x) {
            // Premultiplied ARGB to plain RGBA.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            std::uint8_t* o = out + static_cast<std::size_t>(y) * rep->bytesPerRow() + 4 * x;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = (p >> (16 - 8 * c)) & 0xff;
                // Colour 64 at alpha 128 gives 64 * 255 / 128 = 127. Alpha 0 is handled apart to
                // avoid dividing by zero.
                o[c] = static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, v * 255 / a) : 0);
            }
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return Image::withRep(std::move(rep));
}

std::shared_ptr<Cursor> systemCursor(const char* name, void (*shape)(cairo_t*), Point hot) {
    return std::make_shared<Cursor>(drawCursorPicture(shape), hot, name);
}

}  // namespace

std::shared_ptr<Cursor> Cursor::arrowCursor() {
    // Initialised once, on the first call; later calls return the same object.
    static auto c = systemCursor("arrow", arrowShape, {4, 4});
    return c;
}

std::shared_ptr<Cursor> Cursor::IBeamCursor() {
    static auto c = systemCursor("IBeam", IBeamShape, {8, 8});
    return c;
}

std::shared_ptr<Cursor> Cursor::crosshairCursor() {
    static auto c = systemCursor("crosshair", crosshairShape, {8, 8});
    return c;
}

std::shared_ptr<Cursor> Cursor::pointingHandCursor() {
    static auto c = systemCursor("pointingHand", pointingHandShape, {5, 0});
    return c;
}

std::shared_ptr<Cursor> Cursor::currentCursor() { return Application::sharedApplication().currentCursor(); }

void Cursor::set() {
    // lock() gives null when no shared_ptr owns this cursor, for example one on the stack.
    std::shared_ptr<Cursor> self = weak_from_this().lock();
    if (!self) self = std::make_shared<Cursor>(image_, hotSpot_, name_);  // a cursor not shared-owned: a copy
    Application::sharedApplication().setCurrentCursor(std::move(self));
}

}  // namespace ui
