// The automatic crop-frame plug-in: each side of the frame moves inward from its border colour to
// the first pixel that differs from it and has differing neighbours, so lone specks do not count.
#include <cstdlib>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "platform/plugin/plugin_object.h"

// Keeps the helpers visible outside the library even when it is built with hidden visibility as
// the default.
#define ACROP_EXPORT __attribute__((visibility("default")))

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kACROPPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kACROPFactoryID);

// The row offset is widened before the multiplication: 30000 rows of 90000 bytes are 2.7 billion,
// more than 32 bits with a sign can hold.
const std::uint8_t* at(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t x, std::int32_t y) {
    return pixels + static_cast<std::ptrdiff_t>(y) * lineBytes + static_cast<std::ptrdiff_t>(x) * 3;
}

// All four bounds are inclusive.
struct Box {
    std::int32_t left, top, right, bottom;
};

// Needs two or more differing neighbours. In a speck of two pixels each has only one, so it is
// passed over; in an L of three each has two and counts.
bool isContent(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width, std::int32_t height,
               const std::uint8_t* colour, std::int32_t x, std::int32_t y) {
    return !IsNearColor(at(pixels, lineBytes, x, y), colour) &&
           NumberofNonBorderNeighbors(pixels, lineBytes, width, height, colour, x, y) > 1;
}

// Narrows left, top, right and bottom in that order, and each pass works within the box the
// earlier ones left. A side for which FindBorderColor fails, or where no content is found, stays
// where it is.
std::int32_t AutoCropSlot(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width, std::int32_t height,
                          std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) {
    if (!pixels || !left || !top || !right || !bottom) return -1;
    // Rows shorter than the width say, or no image at all, cannot be read safely.
    if (width <= 0 || height <= 0 || lineBytes < 0 || std::int64_t{lineBytes} < std::int64_t{width} * 3) return -1;
    const Box passed{*left, *top, *right, *bottom};
    // A span below 5 makes the box unusable: in a 200 by 100 image, left 10 and right 14 give 4,
    // and the search starts from 0, 0, 199, 99 instead. Negative bounds are tested first, so the
    // differences cannot overflow.
    Box b = passed;
    // A box reaching past the image is as unusable as a too small one.
    if (b.left < 0 || b.top < 0 || b.right < 0 || b.bottom < 0 || b.right - b.left < 5 || b.bottom - b.top < 5 ||
        b.right >= width || b.bottom >= height)
        b = {0, 0, width - 1, height - 1};
    // Holds no value until FindBorderColor returns 0, so content may be called only inside the
    // passes. The lambda captures it by reference and thus sees the colour of the side being
    // searched.
    std::uint8_t colour[3];
    auto content = [&](std::int32_t x, std::int32_t y) {
        return isContent(pixels, lineBytes, width, height, colour, x, y);
    };
    if (FindBorderColor(pixels, lineBytes, 3, colour, b.left, b.top, b.right, b.bottom) == 0) {
        bool found = false;
        for (std::int32_t x = b.left; x <= b.right && !found; ++x)
            for (std::int32_t y = b.top; y <= b.bottom && !found; ++y)
                if (content(x, y)) b.left = x, found = true;
    }
    // Measured after the left edge has moved, so the mean of the top lines leaves out the columns
    // already cut off.
    if (FindBorderColor(pixels, lineBytes, 0, colour, b.left, b.top, b.right, b.bottom) == 0) {
        bool found = false;
        for (std::int32_t y = b.top; y <= b.bottom && !found; ++y)
            for (std::int32_t x = b.left; x <= b.right && !found; ++x)
                if (content(x, y)) b.top = y, found = true;
    }
    if (FindBorderColor(pixels, lineBytes, 2, colour, b.left, b.top, b.right, b.bottom) == 0) {
        bool found = false;
        // Starts one column inside the edge, so a hit moves the right side by at least one. The
        // left scan starts on the edge itself and can leave it in place. The bottom scan works
        // like this one.
        for (std::int32_t x = b.right - 1; x >= b.left && !found; --x)
            for (std::int32_t y = b.top; y <= b.bottom && !found; ++y)
                if (content(x, y)) b.right = x, found = true;
    }
    if (FindBorderColor(pixels, lineBytes, 1, colour, b.left, b.top, b.right, b.bottom) == 0) {
        bool found = false;
        for (std::int32_t y = b.bottom - 1; y >= b.top && !found; --y)
            for (std::int32_t x = b.left; x <= b.right && !found; ++x)
                if (content(x, y)) b.bottom = y, found = true;
    }
    // Compared with the box as passed, not with the one that may have replaced it. A plain image
    // with the box 0, 0, 199, 99 finds no content and comes back as 0, 0, 198, 98.
    if (b.left == passed.left && b.top == passed.top && b.right == passed.right && b.bottom == passed.bottom) {
        --b.right;
        --b.bottom;
    }
    *left = b.left, *top = b.top, *right = b.right, *bottom = b.bottom;
    return 0;
}

void fillTable(void** slots, std::size_t) {
    // Sets slot 3 alone; slots 0 to 2 belong to the common table in front of it.
    plugin_model::setTableSlot(slots, &ACROPFunctionTable::AutoCrop, &AutoCropSlot);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kACROPInterfaceID), kACROPFunctionTableSlots, fillTable},
};

std::int32_t ACropQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// The function name must stay equal to the text in kACROPFactoryFunctionName.
CFPLUGIN_EXPORT void* PelvaScannerACrop(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, ACropQueryInterface);
}

extern "C" ACROP_EXPORT std::int32_t FindBorderColor(const std::uint8_t* pixels, std::int32_t lineBytes,
                                                     std::int32_t side, std::uint8_t* colour, std::int32_t left,
                                                     std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // With inclusive bounds a difference of 3 means four pixels, so opposite pairs of lines never
    // overlap. The image size is not passed in, so the caller must keep the box inside the image.
    if (!pixels || !colour || bottom - top < 3 || right - left < 3) return -1;
    std::int32_t x0 = left, x1 = right, y0 = top, y1 = bottom;
    switch (side) {
    case 0: y1 = top + 1; break;
    case 1: y0 = bottom - 1; break;
    case 2: x0 = right - 1; break;
    case 3: x1 = left + 1; break;
    default: return -1;
    }
    std::uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (std::int32_t y = y0; y <= y1; ++y)
        for (std::int32_t x = x0; x <= x1; ++x, ++n) {
            const std::uint8_t* p = at(pixels, lineBytes, x, y);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
    // n cannot be 0, as the size check leaves at least two lines of four pixels. The division
    // drops the fraction: a sum of 2039 over 8 pixels gives 254.
    for (int c = 0; c < 3; ++c) colour[c] = static_cast<std::uint8_t>(sum[c] / n);
    return 0;
}

extern "C" ACROP_EXPORT std::int32_t NumberofNonBorderNeighbors(const std::uint8_t* pixels, std::int32_t lineBytes,
                                                                std::int32_t width, std::int32_t height,
                                                                const std::uint8_t* colour, std::int32_t x,
                                                                std::int32_t y) {
    if (!pixels || !colour) return 0;
    std::int32_t n = 0;
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const std::int32_t nx = x + dx, ny = y + dy;
            // Row 0 and column 0 are left out, but the last row and column count. Pixel (0, 0)
            // therefore has only (1, 1) to count and can never reach the two that isContent asks
            // for.
            if ((dx == 0 && dy == 0) || nx <= 0 || nx >= width || ny <= 0 || ny >= height) continue;
            if (!IsNearColor(at(pixels, lineBytes, nx, ny), colour)) ++n;
        }
    return n;
}

// Channels are judged one by one, not by their sum: 200 against 105 differs by 95 and is near, 200
// against 104 differs by 96 and is not.
extern "C" ACROP_EXPORT bool IsNearColor(const std::uint8_t* a, const std::uint8_t* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int{a[c]} - int{b[c]}) >= kACROPColourStep) return false;
    return true;
}
