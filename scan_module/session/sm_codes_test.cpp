// The meaning of the scan module's source and mode codes, row by row as the request defines them.
#include <gtest/gtest.h>

#include "scan_module/session/sm_codes.h"

namespace {

TEST(SMCodes, InputSourcesFallIntoPlatenFeederAndFilm) {
    enum Kind { Platen, Feeder, Film };
    struct Row {
        std::int32_t source;
        Kind kind;
    };
    // Feeder sources are 1, 2 and 8; film sources 3 to 7; every other value is the platen.
    const Row rows[] = {{-1, Platen}, {0, Platen}, {1, Feeder}, {2, Feeder}, {3, Film},   {4, Film},
                        {5, Film},    {6, Film},   {7, Film},   {8, Feeder}, {9, Platen}, {100, Platen}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        EXPECT_EQ(isFeederSource(r.source), r.kind == Feeder);
        EXPECT_EQ(isFilmSource(r.source), r.kind == Film);
        EXPECT_EQ(isPlatenSource(r.source), r.kind == Platen);
    }
}

TEST(SMCodes, FilmKindsAndTwoSidedFeeding) {
    // Negative-film profiles serve 3, 5 and 7, positive ones 4 and 6; 2 and 8 turn the sheet.
    for (std::int32_t s = 0; s <= 9; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(isNegativeFilmSource(s), s == 3 || s == 5 || s == 7);
        EXPECT_EQ(isPositiveFilmSource(s), s == 4 || s == 6);
        EXPECT_EQ(isFilmHolder35(s), s == 3 || s == 5);
        EXPECT_EQ(isTwoSidedSource(s), s == 2 || s == 8);
    }
}

TEST(SMCodes, ActionAndColourModes) {
    for (std::int32_t m = 0; m <= 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(isPreviewAction(m), m == 0 || m == 3 || m == 5);
        EXPECT_EQ(isColourMode(m), m == 2 || m == 3);
        EXPECT_EQ(colourModeSamples(m), m == 2 || m == 3 ? 3 : 1);
    }
}

TEST(SMCodes, ErrorCodeBytes) {
    EXPECT_EQ(errorModule(0x0500001A), kSMModuleAUSM);
    EXPECT_EQ(errorCategory(0x10010000), 0x01);
    EXPECT_TRUE(isDeviceError(0x01006E00));
    EXPECT_FALSE(isDeviceError(0x10010000));
    EXPECT_FALSE(isDeviceError(0x000D0000));
}

}  // namespace
