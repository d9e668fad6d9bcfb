/*
 * Counts the preview's levels for the threshold graph and sets up the dialog's level input and
 * labels. Pixel data enters through setImgData, which bounds the pixel count by the buffer, has
 * countFirstBytes tally the first byte of each pixel in 64 bits, and stores the totals in
 * grayHistogram as 32-bit values. CurveCounts separately limits the point counts that the tone
 * curve's widget hands to its view.
 */
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_support.h"

namespace zez1800::dialogs {

CurveCounts::CurveCounts(const std::int32_t* in) : valid(in != nullptr) {
    if (!in) return;
    // Exactly four entries are read, so a non-null input must hold at least four; 20 becomes 15
    // and -1 becomes 0.
    for (int c = 0; c < 4; ++c) counts[c] = std::clamp<std::int32_t>(in[c], 0, 15);
}

void countFirstBytes(const std::uint8_t* p, std::size_t n, std::uint64_t counts[256]) {
    // Eight pixels are three words; pixel k counts into copy k % 4, so that neighbouring pixels of
    // one level (paper white) do not wait on one counter. A copy counts about a quarter of a
    // slice of 2^32 pixels, well within its 32 bits.
    constexpr std::size_t kSlice = std::size_t{1} << 32;
    static_assert(std::endian::native == std::endian::little, "byte b of the pixels is byte b % 8 of word b / 8");
    while (n > 0) {
        const std::size_t run = std::min(n, kSlice);
        std::uint32_t sub[4][256] = {};
        std::size_t i = 0;
        // Each round consumes 24 bytes, and i + 8 <= run keeps the copy of three words inside the
        // slice. Pixel 3 starts at byte 9, which is byte 1 of w[1], hence the shift by 8.
        for (; i + 8 <= run; i += 8, p += 24) {
            std::uint64_t w[3];
            // Copying avoids any alignment demand on p.
            std::memcpy(w, p, sizeof w);
            ++sub[0][w[0] & 0xFF];
            ++sub[1][(w[0] >> 24) & 0xFF];
            ++sub[2][(w[0] >> 48) & 0xFF];
            ++sub[3][(w[1] >> 8) & 0xFF];
            ++sub[0][(w[1] >> 32) & 0xFF];
            ++sub[1][w[1] >> 56];
            ++sub[2][(w[2] >> 16) & 0xFF];
            ++sub[3][(w[2] >> 40) & 0xFF];
        }
        // The last run % 8 pixels go one by one: of 10 pixels, 8 take the loop above and 2 come
        // here.
        for (; i < run; ++i, p += 3) ++sub[0][p[0]];
        // Adds to what counts already holds, so the caller must zero it first. Widening the first
        // operand makes the whole sum 64 bits wide.
        for (int v = 0; v < 256; ++v) counts[v] += std::uint64_t{sub[0][v]} + sub[1][v] + sub[2][v] + sub[3][v];
        n -= run;
    }
}

}  // namespace zez1800::dialogs

using namespace zez1800::widgets;

void ZEZ1800_ThresholdGraph::setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels,
                                        std::size_t length) {
    std::fill(std::begin(grayHistogram), std::end(grayHistogram), 0);
    if (w <= 0 || h <= 0 || !pixels) return;
    // Widened before multiplying: 70000 x 70000 would overflow 32 bits.
    const std::size_t asked = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::uint64_t counts[256] = {};
    // With 10 x 10 pixels asked and 200 bytes given, min(100, 66) counts 66 pixels.
    zez1800::dialogs::countFirstBytes(pixels, std::min(asked, length / 3), counts);
    for (int v = 0; v < 256; ++v) {
        // A larger count stops at the 32-bit maximum instead of turning negative.
        grayHistogram[v] =
            static_cast<std::int32_t>(std::min<std::uint64_t>(counts[v], std::numeric_limits<std::int32_t>::max()));
    }
}

ZEZ1800_UI_ThresholdInput::ZEZ1800_UI_ThresholdInput() : StepSliderInput({0, 255, false, 3, kAnchorTop}) {
    setTitleTxtFont(ui::Font::systemFontOfSize(10));
}

ZEZ1800_UI_ThresholdText::ZEZ1800_UI_ThresholdText() : ZEZ1800_UI_ThresholdText(kAnchorTop) {}

ZEZ1800_UI_ThresholdText::ZEZ1800_UI_ThresholdText(unsigned anchor)
    : mTitleTxt(plainLabel(ui::Font::systemFontOfSize(10))) {
    mTitleTxt->setAutoresizingMask(anchor);
}

void ZEZ1800_UI_ThresholdText::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}
