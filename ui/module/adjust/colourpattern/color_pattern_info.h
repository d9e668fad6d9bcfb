// ZEZ1800_ColorPatternInfo: one sample of the colour pattern picker: its tile and image view, the
// image, its colour balance (chroma always 0) and, per colour button, whether the button is enabled
// while the sample is chosen and which sample it moves to. The 19 samples, their tiles and their
// moves come from one table (kPatternSamples), laid out as a hexagon around the neutral sample.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/color_pattern_frame_view.h"
#include "ui/module/views/color_pattern_image_view.h"

namespace colourpattern {

// The colour buttons in the order of the enable flags and next indexes.
enum Colour : int { kRed = 0, kGreen = 1, kBlue = 2, kCyan = 3, kMagenta = 4, kYellow = 5 };
inline constexpr int kColourCount = 6;

inline constexpr int kSampleCount = 19;
inline constexpr int kNeutralSample = 9;
inline constexpr double kTileSide = 110;
inline constexpr double kImageInset = 5;

// kNone: the button would leave the hexagon and is disabled.
inline constexpr std::int8_t kNone = -1;

struct SampleRow {
    double x, y;  // the tile's origin in the sample area
    std::int32_t cyanRed, magentaGreen, yellowBlue;
    std::array<std::int8_t, kColourCount> next;  // red, green, blue, cyan, magenta, yellow
};

// One step towards red adds 10 to cyan-red and takes 5 from the other two values, towards cyan
// the reverse; green/magenta and blue/yellow likewise. Every sample lies within two steps of 9.
inline constexpr std::array<SampleRow, kSampleCount> kPatternSamples = {{
    {10, 120, -20, 10, 10, {4, kNone, kNone, kNone, 3, 1}},
    {10, 235, -15, 15, 0, {5, kNone, 0, kNone, 4, 2}},
    {10, 350, -10, 20, -10, {6, kNone, 1, kNone, 5, kNone}},
    {125, 60, -15, 0, 15, {8, 0, kNone, kNone, 7, 4}},
    {125, 175, -10, 5, 5, {9, 1, 3, 0, 8, 5}},
    {125, 290, -5, 10, -5, {10, 2, 4, 1, 9, 6}},
    {125, 405, 0, 15, -15, {11, kNone, 5, 2, 10, kNone}},
    {240, 5, -10, -10, 20, {12, 3, kNone, kNone, kNone, 8}},
    {240, 120, -5, -5, 10, {13, 4, 7, 3, 12, 9}},
    {240, 235, 0, 0, 0, {14, 5, 8, 4, 13, 10}},
    {240, 350, 5, 5, -10, {15, 6, 9, 5, 14, 11}},
    {240, 465, 10, 10, -20, {kNone, kNone, 10, 6, 15, kNone}},
    {355, 60, 0, -15, 15, {16, 8, kNone, 7, kNone, 13}},
    {355, 175, 5, -10, 5, {17, 9, 12, 8, 16, 14}},
    {355, 290, 10, -5, -5, {18, 10, 13, 9, 17, 15}},
    {355, 405, 15, 0, -15, {kNone, 11, 14, 10, 18, kNone}},
    {470, 120, 10, -20, 10, {kNone, 13, kNone, 12, kNone, 17}},
    {470, 235, 15, -15, 0, {kNone, 14, 16, 13, kNone, 18}},
    {470, 350, 20, -10, -10, {kNone, 15, 17, 14, kNone, kNone}},
}};

}  // namespace colourpattern

class ZEZ1800_ColorPatternInfo {
public:
    ZEZ1800_ColorPatternInfo() = default;

    // The row of kPatternSamples at index: its balance, enable flags and next indexes (a disabled
    // button's next index is the sample itself).
    static std::unique_ptr<ZEZ1800_ColorPatternInfo> fromTable(int index);

    void setFrameView(std::shared_ptr<ZEZ1800_ColorPatternFrameView> v) { mFrameView = std::move(v); }
    const std::shared_ptr<ZEZ1800_ColorPatternFrameView>& frameView() const { return mFrameView; }
    void setImageView(std::shared_ptr<ZEZ1800_ColorPatternImageView> v) { mImageView = std::move(v); }
    const std::shared_ptr<ZEZ1800_ColorPatternImageView>& imageView() const { return mImageView; }

    // Passed on to the frame view.
    void setSelected(bool on);
    bool isSelected() const { return mSelected; }
    void setBased(bool on);
    bool isBased() const { return mBased; }
    // Keeps the image and passes all three to the image view.
    void setImage(std::shared_ptr<ui::Image> image, std::int32_t rotation, bool mirror);
    const std::shared_ptr<ui::Image>& image() const { return mImage; }
    std::int32_t rotation() const { return mRotation; }
    bool mirror() const { return mMirror; }

    void setColorBalance(const ColorBalanceValues& v) { mColorBalance = v; }
    const ColorBalanceValues& colorBalance() const { return mColorBalance; }

    void setEnableBtn_R(bool r, bool g, bool b, bool c, bool m, bool y) { mEnableBtn = {r, g, b, c, m, y}; }
    void setNextIndex_R(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t c, std::int32_t m,
                        std::int32_t y) {
        mNextIndex = {r, g, b, c, m, y};
    }
    bool isEnableBtn(colourpattern::Colour c) const { return mEnableBtn[c]; }
    std::int32_t nextIndex(colourpattern::Colour c) const { return mNextIndex[c]; }
    bool isEnableBtn_R() const { return mEnableBtn[colourpattern::kRed]; }
    bool isEnableBtn_G() const { return mEnableBtn[colourpattern::kGreen]; }
    bool isEnableBtn_B() const { return mEnableBtn[colourpattern::kBlue]; }
    bool isEnableBtn_C() const { return mEnableBtn[colourpattern::kCyan]; }
    bool isEnableBtn_M() const { return mEnableBtn[colourpattern::kMagenta]; }
    bool isEnableBtn_Y() const { return mEnableBtn[colourpattern::kYellow]; }
    std::int32_t nextIndex_R() const { return mNextIndex[colourpattern::kRed]; }
    std::int32_t nextIndex_G() const { return mNextIndex[colourpattern::kGreen]; }
    std::int32_t nextIndex_B() const { return mNextIndex[colourpattern::kBlue]; }
    std::int32_t nextIndex_C() const { return mNextIndex[colourpattern::kCyan]; }
    std::int32_t nextIndex_M() const { return mNextIndex[colourpattern::kMagenta]; }
    std::int32_t nextIndex_Y() const { return mNextIndex[colourpattern::kYellow]; }

private:
    std::shared_ptr<ZEZ1800_ColorPatternFrameView> mFrameView;
    std::shared_ptr<ZEZ1800_ColorPatternImageView> mImageView;
    std::shared_ptr<ui::Image> mImage;
    std::int32_t mRotation = 0;
    bool mMirror = false;
    bool mSelected = false;
    bool mBased = false;
    ColorBalanceValues mColorBalance;
    std::array<bool, colourpattern::kColourCount> mEnableBtn{};
    std::array<std::int32_t, colourpattern::kColourCount> mNextIndex{};
};
