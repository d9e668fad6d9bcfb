/*
 * Runs a drawing callback on an offscreen cairo surface and copies the result into a bitmap
 * representation. The surface holds colours multiplied by alpha, so the copy divides each one back
 * out on the way. The surface is released on each return path after its creation, while the bitmap
 * goes to the caller.
 */
#include "platform/ui/bitmap_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace ui {

std::shared_ptr<BitmapImageRep> drawBitmap(int w, int h, const std::function<void(const Rect& bounds)>& draw) {
    auto rep = std::make_shared<BitmapImageRep>(w, h, 8, 4, true);
    // A width of zero here means the representation did not accept the size.
    if (rep->pixelsWide() == 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    {
        // This block ends the focus and then the context before the surface is flushed and its
        // pixels are read.
        GraphicsContext context(surface, h);
        FocusScope scope(context);
        draw(Rect(0, 0, w, h));
    }
    cairo_surface_flush(surface);
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* out = rep->bitmapData();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * rep->bytesPerRow();
        for (int x = 0; x < w; ++x, dst += 4) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            // cairo keeps premultiplied native-endian ARGB; the rep keeps unassociated RGBA.
            const std::uint32_t a = p >> 24;
            auto channel = [&](int shift) {
                // Rounded division by alpha: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
                // Alpha 0 is caught first, as it would divide by zero.
                const std::uint32_t c = (p >> shift) & 0xff;
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            dst[0] = channel(16);
            dst[1] = channel(8);
            dst[2] = channel(0);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return rep;
}

}  // namespace ui
