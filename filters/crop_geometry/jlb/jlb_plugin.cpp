// The document size and orientation judge: a preview as wide as a small document's long side,
// laid into the platen's corner. The long side names the standard size; comparing three 20 mm
// blocks near the right edge, the bottom-right corner and the bottom edge tells whether the
// document ends above the corner (across) or beside it (along).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "filters/crop_geometry/jlb/jlb_judge.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kJLBPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kJLBFactoryID);

struct JLBContext {
    const std::uint8_t* image;
    std::uint32_t bitsPerPixel;
    std::uint32_t bytesPerLine;
    std::uint32_t resolution;
    std::uint32_t width;
};
static_assert(sizeof(JLBContext) == 24);

std::int32_t jlbInitialize(void** handle) {
    if (!handle) return -1;
    void* made = std::calloc(1, sizeof(JLBContext));
    if (!made) return -1;
    *handle = made;
    return 0;
}

void jlbTerminate(void** handle) {
    if (!handle || !*handle) return;
    std::free(*handle);
    *handle = nullptr;
}

std::int32_t jlbSetImage(void* handle, void* pixels, std::int32_t bitsPerPixel, std::int32_t bytesPerLine,
                         std::int32_t resolution, std::int32_t width) {
    if (!handle) return -1;
    auto& c = *static_cast<JLBContext*>(handle);
    c.image = static_cast<const std::uint8_t*>(pixels);
    c.bitsPerPixel = static_cast<std::uint32_t>(bitsPerPixel);
    c.bytesPerLine = static_cast<std::uint32_t>(bytesPerLine);
    c.resolution = static_cast<std::uint32_t>(resolution);
    c.width = static_cast<std::uint32_t>(width);
    return 0;
}

std::int32_t jlbJudge(void* handle) {
    if (!handle) return kJLBTooSmall;
    const auto& c = *static_cast<const JLBContext*>(handle);
    return jlb::judge(c.image, c.bitsPerPixel, c.bytesPerLine, c.resolution, c.width);
}

void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &JLBFunctionTable::jlb_initialize, &jlbInitialize);
    plugin_model::setTableSlot(slots, &JLBFunctionTable::jlb_terminate, &jlbTerminate);
    plugin_model::setTableSlot(slots, &JLBFunctionTable::jlb_set_image, &jlbSetImage);
    plugin_model::setTableSlot(slots, &JLBFunctionTable::jlb_judge, &jlbJudge);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kJLBInterfaceID), kJLBFunctionTableSlots, fillTable},
};

std::int32_t JLBQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

namespace jlb {

namespace {

struct Size {
    double low, high, shortSide;
};
// Tried in order: the postcard's range overlaps the 4 x 6 inch photo's and wins.
constexpr Size kSizes[] = {
    {88, 94, 55}, {124, 130, 89}, {145, 151, 100}, {175, 181, 127}, {149.4, 155.4, 101.6}, {207, 213, 148},
};

}  // namespace

double shortSideMM(double longSideMM) {
    for (const Size& s : kSizes)
        if (longSideMM > s.low && longSideMM < s.high) return s.shortSide;
    return 0;
}

std::int32_t judge(const std::uint8_t* image, std::uint32_t bitsPerPixel, std::uint32_t bytesPerLine,
                   std::uint32_t resolution, std::uint32_t width) {
    std::uint32_t samples = 0, bits = 0;
    switch (bitsPerPixel) {
    case 1: samples = 1, bits = 1; break;
    case 8: samples = 1, bits = 8; break;
    case 16: samples = 1, bits = 16; break;
    case 24: samples = 3, bits = 8; break;
    case 48: samples = 3, bits = 16; break;
    default: return kJLBBadDepth;
    }
    // No resolution or no pixels: nothing to measure.
    if (resolution == 0 || !image) return kJLBTooSmall;
    const double W = width, R = resolution;
    const double sizeMM = std::ceil(W * 25.4 / R);
    if (sizeMM < 88) return kJLBTooSmall;
    if (bits == 1) return kJLBOneBit;
    // Rows shorter than the width cannot hold the blocks.
    if (std::uint64_t{bytesPerLine} < std::uint64_t{width} * samples * bits / 8) return kJLBTooSmall;

    const auto l = static_cast<std::uint32_t>(0.7874015748031497 * R);  // 20 mm
    const auto o = static_cast<std::uint32_t>(0.1968503937007874 * R);  // 5 mm
    const std::uint32_t t = width - l - o;
    const std::uint32_t n = samples * l;  // samples a block row holds
    // Each sample at its own width: a byte, or the high byte of a 16-bit word.
    auto sample = [&](std::uint32_t row, std::uint32_t firstPixel, std::uint32_t i) -> std::int64_t {
        const std::uint8_t* line = image + std::uint64_t{row} * bytesPerLine;
        const std::uint64_t index = std::uint64_t{firstPixel} * samples + i;
        if (bits == 8) return line[index];
        std::uint16_t w;
        std::memcpy(&w, line + index * 2, 2);
        return w >> 8;
    };
    std::uint64_t sum1 = 0, sum2 = 0;
    for (std::uint32_t r = 0; r < l; ++r)
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::int64_t a = sample(l + r, t, i), b = sample(t + r, t, i), c = sample(t + r, l, i);
            sum1 += static_cast<std::uint64_t>((a - b) * (a - b));
            sum2 += static_cast<std::uint64_t>((b - c) * (b - c));
        }
    const double shortMM = shortSideMM(sizeMM);
    if (shortMM == 0) return kJLBUnknownSize;
    const auto S = static_cast<std::int32_t>(shortMM / 25.4 * R);
    // The measured frame's top-right corner: the full width when the document ends above the corner.
    const std::int32_t topRightX = sum1 > sum2 ? static_cast<std::int32_t>(width) : S;
    return topRightX == static_cast<std::int32_t>(width) ? kJLBAcross : kJLBAlong;
}

std::int32_t shortSidePixels(std::uint32_t resolution, std::uint32_t width) {
    if (resolution == 0) return 0;
    const double shortMM = shortSideMM(std::ceil(double(width) * 25.4 / resolution));
    return static_cast<std::int32_t>(shortMM / 25.4 * resolution);
}

}  // namespace jlb

CFPLUGIN_EXPORT void* PelvaScannerJLB(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, JLBQueryInterface);
}
