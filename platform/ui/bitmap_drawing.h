// Drawing into a bitmap: the toolkit's own drawing (paths, rectangles, text) on an offscreen
// canvas, handed back as an 8-bit RGBA representation. The pictures the suite draws for itself
// (the build's generated resources, the run-time icons) are made this way.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/image.h"

namespace ui {

// A w × h RGBA bitmap (alpha unassociated, transparent where nothing was drawn) of what `draw`
// paints into the current context, whose user space is the bitmap's pixels, y up. nullptr for an
// impossible size.
std::shared_ptr<BitmapImageRep> drawBitmap(int w, int h, const std::function<void(const Rect& bounds)>& draw);

}  // namespace ui
