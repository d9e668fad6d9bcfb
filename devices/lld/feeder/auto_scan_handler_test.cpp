/*
 * Paints synthetic pre-scan images and checks the areas, the window width and the final verdict
 * against known numbers. Most images come from paint, which sets the size and then every line; the
 * edge cases overwrite only the lines that the window measurement samples. The last test uses a
 * tiny image to check the colour conversions and the bounds.
 */
#include "devices/lld/feeder/auto_scan_handler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Large enough for every judge area: the rightmost ends at column 421 and the lowest at row 77.
constexpr std::uint32_t kWidth = 544, kHeight = 80;

// A pre-scan image: `background` everywhere, a lit window of `window` pixels (rows 20-65) around
// the middle judge area.
void paint(AutoScanHandler& h, std::uint8_t background, std::uint32_t window, std::uint8_t lit = 130) {
    ASSERT_EQ(h.SetImageInfo(kWidth, kHeight), 1);
    // The offset from 171, where the band begins, is even, so an even window fills whole 2-pixel
    // samples. A window of 94 starts at 171 + 2 × 24 = 219.
    const std::uint32_t start = 171 + 2 * ((95 - window / 2) / 2);
    std::vector<std::uint8_t> line(kWidth);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x)
            line[x] = window && y >= 20 && y <= 65 && x >= start && x < start + window ? lit : background;
        ASSERT_EQ(h.SetImage(line.data(), y), 1);
    }
}

TEST(FilmDetection, HolderWindowsOfFilmWidth) {
    struct Row {
        std::uint32_t window;
        std::uint8_t judged;  // 0 film, 1 reflective
    };
    // 94 and 124 are the inclusive limits; 92 and 126 are one sample outside. The middle area
    // stays lit and the others dark in all rows, so only the width decides.
    for (const Row r : {Row{94, 0}, Row{124, 0}, Row{110, 0}, Row{92, 1}, Row{126, 1}}) {
        AutoScanHandler_Wrap h;
        paint(h, 20, r.window);
        EXPECT_EQ(h.measurementFilmWindow(), static_cast<std::int32_t>(r.window)) << r.window;
        EXPECT_EQ(h.judgeFilmOrBook(), r.judged) << r.window;
    }
}

TEST(FilmDetection, ReflectiveDocumentsAndBandsWithoutWindow) {
    AutoScanHandler h;
    paint(h, 200, 0);  // a blank page: every dark area is too bright
    std::uint8_t upper = 0, lower = 0;
    EXPECT_EQ(h.getjudgeValue(0, &upper, &lower), 1);
    EXPECT_EQ(upper, 50);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(h.judgeFilmOrBook(), 1);

    paint(h, 20, 0);  // no edge in the band
    EXPECT_EQ(h.measurementFilmWindow(), 0);
    EXPECT_EQ(h.getjudgeValue(4, &upper, &lower), 1);  // the middle area is not lit
    EXPECT_EQ(upper, 180);
    EXPECT_EQ(lower, 80);
    EXPECT_EQ(h.judgeFilmOrBook(), 1);

    // A band that starts bright and turns dark at sample 10: width 2 × 10.
    ASSERT_EQ(h.SetImageInfo(kWidth, kHeight), 1);
    std::vector<std::uint8_t> line(kWidth, 20);
    for (std::uint32_t x = 171; x < 191; ++x) line[x] = 200;
    ASSERT_EQ(h.SetImage(line.data(), 41), 1);
    ASSERT_EQ(h.SetImage(line.data(), 42), 1);
    EXPECT_EQ(h.measurementFilmWindow(), 20);
    // Falling before rising: a negative difference gives 0.
    for (std::uint32_t x = 260; x < 280; ++x) line[x] = 200;
    ASSERT_EQ(h.SetImage(line.data(), 41), 1);
    ASSERT_EQ(h.SetImage(line.data(), 42), 1);
    // The falling edge is at sample 9 and the new rising edge at 43.
    EXPECT_EQ(h.measurementFilmWindow(), 0);
}

TEST(FilmDetection, LinesFromColourScansAndOutsideTheImage) {
    AutoScanHandler h;
    ASSERT_EQ(h.SetImageInfo(3, 2), 1);
    const std::uint8_t rgb[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(h.SetImage24bitTo8bit(rgb, 0), 1);
    const std::uint16_t wide[9] = {0, 65535, 0, 0, 32768, 0, 0, 0, 0};
    EXPECT_EQ(h.SetImage48bitTo8bit(sizeof wide, reinterpret_cast<const std::uint8_t*>(wide), 1), 1);
    EXPECT_EQ(h.SetImage(rgb, 2), 0);
    EXPECT_EQ(h.SetImage24bitTo8bit(rgb, 2), 0);
    const std::vector<std::uint8_t> image(h.Get_ImagePtr(), h.Get_ImagePtr() + 6);
    EXPECT_EQ(image, (std::vector<std::uint8_t>{2, 5, 8, 255, 127, 0}));
    EXPECT_EQ(h.getPointImage(-1, 0), 0);
    EXPECT_EQ(h.getPointImage(3, 0), 0);
    EXPECT_EQ(h.getPointImage(0, 2), 0);
}

}  // namespace
