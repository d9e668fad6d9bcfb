// The threshold panel's intake of a crop's uncorrected image: a width and a height (four bytes
// each, little-endian) and the pixel bytes, which need not be width x height x 3 of them, through
// the load rule and the graph's count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ns/run_loop.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool marked = (ns::MainThread::markMainThread(), true);
    (void)marked;
    if (size < 8) return 0;
    std::int32_t w = 0, h = 0;
    std::memcpy(&w, data, 4);
    std::memcpy(&h, data + 4, 4);
    auto crop = ZEZ1800_CropInfo::init();
    crop->setSelect(true);
    crop->setFocus(true);
    auto image = std::make_unique<uim::RGBImage>();
    image->width = w;
    image->height = h;
    image->bytes.assign(data + 8, data + size);
    crop->setcropBefData(std::move(image));
    const adjust::CropList list{crop};
    const adjust::threshold::Shown shown = adjust::threshold::shownOnUpdate(list, nullptr, true);
    if (!shown.histogramCrop) return 0;
    ZEZ1800_UI_ThresholdGraph graph;
    std::int32_t cw = 0, ch = 0;
    adjust::threshold::loadHistogram(*shown.histogramCrop, graph, &cw, &ch);
    std::int64_t total = 0;
    for (int v = 0; v < 256; ++v) total += graph.getGraphView()->histogram()[v];
    if (total * 3 > static_cast<std::int64_t>(size - 8)) __builtin_trap();  // counted past the buffer
    return 0;
}
