// Which correction pop-ups are enabled, by colour group, colour-matching setting, whether a
// preview exists, and item. One flag per cell: 1 enabled, 0 disabled.
#pragma once

#include <array>
#include <cstdint>

namespace uim::adv::image {

// Items of a row of the table (8 is read by no control).
enum EnableItem : int {
    kItemAutoTone = 0,
    kItemUnsharp = 1,
    kItemDescreen = 2,
    kItemDust = 3,  // dust reduction, film dust removal and the adapter unit's dust reduction
    kItemFading = 4,
    kItemGrain = 5,
    kItemBacklight = 6,
    kItemBook = 7,
    kItemUnused = 8,
    kItemShowThrough = 9,
};

// Colour groups: 0 colour, 1 grayscale (modes 1 and 2), 2 black and white (modes 0 and 6, and any
// mode outside 0 ... 6, such as one a restored crop brings).
constexpr int colorGroupOf(std::int32_t colorMode) {
    return colorMode == 1 || colorMode == 2 ? 1 : colorMode >= 3 && colorMode <= 5 ? 0 : 2;
}

// group × 60 + setting × 20 + preview × 10 + item.
// clang-format off
inline constexpr std::array<std::uint8_t, 180> sPlatenPopupFlg = {
    // colour, setting 0, without and with a preview
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
    // colour, setting 1
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,
    1, 1, 1, 1, 0, 1, 0, 1, 0, 0,
    // colour, setting 2
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,
    0, 1, 1, 1, 0, 1, 0, 1, 0, 0,
    // grayscale, setting 0
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
    // grayscale, setting 1
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
    // grayscale, setting 2
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,
    0, 1, 1, 1, 0, 1, 0, 1, 0, 0,
    // black and white, settings 0, 1 and 2
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
};
// clang-format on

// The flag of a cell; the setting must be 0 ... 2 (the caller clamps it).
constexpr bool enableFlag(int group, int setting, bool preview, int item) {
    return sPlatenPopupFlg[static_cast<std::size_t>(group * 60 + setting * 20 + (preview ? 10 : 0) + item)] != 0;
}

}  // namespace uim::adv::image
