// The frame list's reader and the thumbnail layout on arbitrary property lists: the root is the
// frame list, or a dictionary with it under "frames" and the preview's "W" and "H".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/scantime/framepicker/frame_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    cf::Array frames = root->array();
    std::int64_t w = 400, h = 300;
    if (const cf::Dictionary d = root->dictionary()) {
        frames = d.get("frames").array();
        w = d.get("W").intValue(400);
        h = d.get("H").intValue(300);
    }
    const auto wp = static_cast<std::int32_t>(w), hp = static_cast<std::int32_t>(h);
    const auto rects = framepicker::frameRects(frames, wp, hp, {800, 600});
    const auto cells = framepicker::makeThumbnailRects(static_cast<int>(rects.size()), {500, 608}, rects.size() % 2);
    for (std::size_t i = 0; i < rects.size() && i < cells.size(); ++i) {
        const auto m = framepicker::magnificationFor(600, rects[i].width, rects[i].height);
        const auto tile = framepicker::layoutTile(cells[i].size, {0, 10, 40, 20},
                                                  ui::Size{rects[i].width, rects[i].height}, m.magnification & 3);
        (void)framepicker::makeTransform(90.0 * (i % 4), i % 2, tile.image.size);
    }
    return 0;
}
