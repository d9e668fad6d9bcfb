/*
 * Checks bitmap representations by drawing them on a small cairo surface and reading single pixels
 * back. The canvas makes its context the current one, which drawInRect relies on, so a canvas has
 * to exist before anything is drawn. The tests cover which sample layouts are accepted, when the
 * converted copy used for drawing is rebuilt, and how reduction and row order come out.
 */
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace {

using ui::Rect;

struct Canvas {
    cairo_surface_t* surface;
    std::unique_ptr<ui::GraphicsContext> context;
    explicit Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
        context = std::make_unique<ui::GraphicsContext>(surface, h);
        ui::GraphicsContext::setCurrentContext(context.get());
    }
    // The order matters: the current context is cleared before the context is destroyed, and the
    // context goes before the surface it draws on.
    ~Canvas() {
        ui::GraphicsContext::setCurrentContext(nullptr);
        context.reset();
        cairo_surface_destroy(surface);
    }
    // Takes y counted from the bottom and turns it into a surface row counted from the top: with
    // height 20, y = 5 is row 14. The result is 0xAARRGGBB.
    std::uint32_t pixel(int x, int yUp) {
        // Cairo may hold back drawing, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_flush(surface);
        const int h = cairo_image_surface_get_height(surface);
        return *reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 (h - 1 - yUp) * cairo_image_surface_get_stride(surface) + x * 4);
    }
};

TEST(UiImage, BitmapsKeepExactRowBytesAndRefuseImpossibleLayouts) {
    ui::BitmapImageRep rep(5, 3, 8, 3, false);
    EXPECT_EQ(rep.bytesPerRow(), 15);
    EXPECT_EQ(rep.byteCount(), 45u);
    EXPECT_EQ(rep.size(), (ui::Size{5, 3}));
    ui::BitmapImageRep padded(5, 3, 8, 3, false, 16);
    EXPECT_EQ(padded.byteCount(), 48u);
    // A row needs 5 * 3 = 15 bytes. 16 is accepted as padding, while 14 can't hold a row, and the
    // refused bitmap reports a width of 0.
    ui::BitmapImageRep tooShort(5, 3, 8, 3, false, 14);
    EXPECT_EQ(tooShort.pixelsWide(), 0);
    ui::BitmapImageRep badDepth(5, 3, 7, 3, false);
    EXPECT_EQ(badDepth.pixelsWide(), 0);
    // Handed-over samples are kept only when they fit the layout exactly.
    std::vector<std::uint8_t> samples(45, 7);
    // Taken before the move, so that the check below can prove the samples were adopted and not
    // copied.
    const std::uint8_t* block = samples.data();
    ui::BitmapImageRep adopted(5, 3, 8, 3, false, 0, std::move(samples));
    EXPECT_EQ(adopted.byteCount(), 45u);
    EXPECT_EQ(static_cast<const ui::BitmapImageRep&>(adopted).bitmapData(), block);
    ui::BitmapImageRep wrongSize(5, 3, 8, 3, false, 0, std::vector<std::uint8_t>(44, 7));
    EXPECT_EQ(wrongSize.pixelsWide(), 0);
    EXPECT_EQ(wrongSize.byteCount(), 0u);
}

TEST(UiImage, TheDrawableCopyIsKeptUntilTheSamplesMayHaveChanged) {
    Canvas canvas(20, 20);
    auto rep = std::make_shared<ui::BitmapImageRep>(10, 10, 8, 3, false);
    std::uint8_t* data = rep->bitmapData();
    // 10 * 10 pixels of 3 bytes make 300; each third byte, from 0 on, is a red sample.
    for (int i = 0; i < 300; i += 3) data[i] = 255;  // red
    rep->drawInRect(Rect(0, 0, 10, 10));
    rep->drawInRect(Rect(10, 10, 10, 10));
    EXPECT_EQ(rep->conversionCount(), 1);
    // The const reference selects the read-only bitmapData, which doesn't drop the converted copy.
    const ui::BitmapImageRep& reader = *rep;
    EXPECT_EQ(reader.bitmapData()[0], 255);  // reading keeps the copy
    rep->drawInRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(rep->conversionCount(), 1);
    EXPECT_EQ(canvas.pixel(5, 5), 0xffff0000u);

    rep->bitmapData()[0] = 0;  // writable access drops it
    rep->drawInRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(rep->conversionCount(), 2);
    rep->recache();
    rep->drawInRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(rep->conversionCount(), 3);
}

TEST(UiImage, BelowHalfScaleABoxReductionAveragesTheSamples) {
    Canvas canvas(10, 10);
    // Stripes one pixel wide, black and white: reduced by 4 they average to mid grey.
    auto rep = std::make_shared<ui::BitmapImageRep>(40, 40, 8, 3, false);
    std::uint8_t* data = rep->bitmapData();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t v = (x % 2) ? 255 : 0;
            for (int c = 0; c < 3; ++c) data[y * rep->bytesPerRow() + x * 3 + c] = v;
        }
    }
    rep->drawInRect(Rect(0, 0, 10, 10));
    const std::uint32_t p = canvas.pixel(5, 5);
    // Each reduced pixel covers two black and two white columns, so the mean is 127.5; the
    // tolerance leaves room for rounding. The shift picks out the green channel.
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 127, 2);

    // Rows run top-down in the samples and bottom-up on the canvas: the first row is the top.
    auto rows = std::make_shared<ui::BitmapImageRep>(2, 2, 8, 3, false);
    rows->bitmapData()[0] = 255;  // top-left red
    Canvas small(2, 2);
    rows->drawInRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(small.pixel(0, 1), 0xffff0000u);
    // The samples have no alpha, so an untouched pixel is drawn as opaque black, not left clear.
    EXPECT_EQ(small.pixel(0, 0), 0xff000000u);
}

}  // namespace
