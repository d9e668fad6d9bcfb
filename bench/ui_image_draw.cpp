// Drawing a scanner-sized RGB bitmap into a preview-sized window store: the first drawing after
// the samples changed (conversion with the box reduction) and the cached one, straight and turned.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>

#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"

namespace {

constexpr int kSourceW = 4000, kSourceH = 3000;
constexpr int kDestW = 800, kDestH = 600;

std::shared_ptr<ui::BitmapImageRep> makeBitmap() {
    auto rep = std::make_shared<ui::BitmapImageRep>(kSourceW, kSourceH, 8, 3, false);
    std::uint8_t* p = rep->bitmapData();
    for (std::size_t i = 0; i < rep->byteCount(); ++i) p[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
    return rep;
}

struct Target {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDestW, kDestH);
    ui::GraphicsContext context{surface, kDestH};
    Target() { ui::GraphicsContext::setCurrentContext(&context); }
    ~Target() {
        ui::GraphicsContext::setCurrentContext(nullptr);
        cairo_surface_destroy(surface);
    }
};

void draw(ui::BitmapImageRep& rep, bool turned) {
    ui::GraphicsContext* c = ui::GraphicsContext::currentContext();
    c->saveState();
    if (turned) {
        // A quarter turn, as a preview of a page scanned sideways: 4:3 turned upright, 600 high.
        ui::AffineTransform t;
        t.translateXBy(kDestW, 0);
        t.rotateByDegrees(90);
        c->concatTransform(t);
        rep.drawInRect(ui::Rect(0, 0, kDestH, kDestH * 3.0 / 4));
    } else {
        rep.drawInRect(ui::Rect(0, 0, kDestW, kDestH));
    }
    c->restoreState();
}

void BM_DrawAfterChange(benchmark::State& state) {
    auto rep = makeBitmap();
    Target target;
    const bool turned = state.range(0) != 0;
    for (auto _ : state) {
        rep->recache();  // the samples changed
        draw(*rep, turned);
        cairo_surface_flush(target.surface);
    }
    state.SetItemsProcessed(state.iterations() * kSourceW * kSourceH);
}
BENCHMARK(BM_DrawAfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawCached(benchmark::State& state) {
    auto rep = makeBitmap();
    Target target;
    const bool turned = state.range(0) != 0;
    draw(*rep, turned);
    for (auto _ : state) {
        draw(*rep, turned);
        cairo_surface_flush(target.surface);
    }
    state.SetItemsProcessed(state.iterations() * kDestW * kDestH);
}
BENCHMARK(BM_DrawCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
