// Window placement on a screen given to the headless backend: the documented examples, the branch
// by system version and the state without a screen.
#include <gtest/gtest.h>

#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/testing/driver.h"
#include "ui/controls/display_manager.h"

namespace {

using ui::Rect;
using ui::Size;

struct qlcommon_display : ::testing::Test {
    ui::testing::Driver driver;
    // The first rectangle is the whole screen and the second its visible part, 22 units shorter at
    // the top. The round 1000 by 800 makes 900 by 760 the default size.
    void SetUp() override { driver.backend().setScreens({{Rect(0, 0, 1000, 822), Rect(0, 0, 1000, 800)}}); }
    void TearDown() override { sys::testing::resetAll(); }
};

TEST_F(qlcommon_display, TheDefaultFrameIsCentredOrTheMinimumSize) {
    struct Case {
        Size min;
        Rect expected;
    };
    // With the third minimum only the height exceeds its default, 780 against 760. It is then
    // aligned to the top, y = 800 - 780 = 20, while centring would give 10. In the second only the
    // width does, so x drops from 50 to 0.
    const Case cases[] = {
        {{500, 400}, Rect(50, 20, 900, 760)},
        {{950, 400}, Rect(0, 20, 950, 760)},
        {{500, 780}, Rect(50, 20, 900, 780)},
        {{1200, 900}, Rect(0, -100, 1200, 900)},
    };
    // Both systems' branches give the same frames.
    for (SInt32 system : {0x1068, 0x1049}) {
        sys::testing::setSystemVersion(system);
        CUIM_DisplayManagerC1400 placement;
        for (const Case& c : cases) {
            EXPECT_EQ(placement.getDefaultWindowFrame(c.min), c.expected) << system << " " << c.min.width;
            // The direct call skips the version check and has to give the same frame under both
            // versions.
            EXPECT_EQ(placement.getDefaultWindowFrameUseCocoa(c.min), c.expected);
        }
        EXPECT_EQ(placement.getVisibleDisplayFrame(), Rect(0, 0, 1000, 800));
        EXPECT_EQ(placement.getDisplayFrame(), Rect(0, 0, 1000, 822));
    }
}

TEST_F(qlcommon_display, AMovedFrameIsKeptOnTheScreenExceptAboveIt) {
    struct Case {
        Size min;
        Rect frame, expected;
    };
    // Just the third and the last row begin below the visible frame, at y = -20, and so reach the
    // vertical correction; the others keep their y.
    const Case cases[] = {
        {{100, 100}, Rect(-50, 100, 400, 300), Rect(0, 100, 400, 300)},
        {{100, 100}, Rect(800, 100, 400, 300), Rect(600, 100, 400, 300)},
        {{100, 100}, Rect(0, -20, 400, 300), Rect(0, 0, 400, 300)},
        {{100, 100}, Rect(0, 700, 400, 300), Rect(0, 700, 400, 300)},     // the top is not tested
        {{100, 100}, Rect(100, 50, 1400, 300), Rect(0, 50, 1000, 300)},   // cut to the screen's width
        {{1100, 100}, Rect(100, 50, 1400, 300), Rect(0, 50, 1100, 300)},  // the minimum wins, x = vx
        {{100, 900}, Rect(0, -20, 400, 300), Rect(0, -100, 400, 900)},    // taller than the screen
    };
    for (SInt32 system : {0x1068, 0x1049}) {
        sys::testing::setSystemVersion(system);
        CUIM_DisplayManagerC1400 placement;
        for (const Case& c : cases) {
            EXPECT_EQ(placement.getAdjustmentWindowFrame(c.min, c.frame), c.expected)
                << system << " " << c.frame.origin.x << "," << c.frame.origin.y;
        }
    }
}

TEST_F(qlcommon_display, WithoutAScreenTheFramesAreEmptyAndNothingIsDividedByZero) {
    driver.backend().setScreens({});
    CUIM_DisplayManagerC1400 placement;
    EXPECT_EQ(placement.getVisibleDisplayFrameUseCocoa(), Rect());
    EXPECT_EQ(placement.getDisplayFrameUseCocoa(), Rect());
    EXPECT_EQ(placement.getDisplaySize(), Size());
    // With an empty visible frame any positive minimum is larger than the default size of 0, so x
    // is 0 and y = 0 + 0 - 200 = -200.
    EXPECT_EQ(placement.getDefaultWindowFrame({300, 200}), Rect(0, -200, 300, 200));
    // The x of 40 is reset to 0 because the frame passes a right edge at 0. The y of 40 stays,
    // since it is not below the bottom edge at 0.
    EXPECT_EQ(placement.getAdjustmentWindowFrame({300, 200}, Rect(40, 40, 500, 500)), Rect(0, 40, 300, 200));
    DisplayManagerC1400 base;
    // The base class adds its vertical shift, which is 0 - 0 here, so both classes agree without a
    // screen too.
    EXPECT_EQ(base.getDefaultWindowFrame({300, 200}), Rect(0, -200, 300, 200));
}

TEST_F(qlcommon_display, TheDisplaySizeIsTheLastActiveDisplays) {
    // The second screen stands to the right of the main one and differs in size, so the two
    // queries below cannot be mistaken for each other.
    driver.backend().setScreens(
        {{Rect(0, 0, 1000, 822), Rect(0, 0, 1000, 800)}, {Rect(1000, 0, 1280, 1024), Rect(1000, 0, 1280, 1024)}});
    DisplayManagerC1400 base;
    // The outer parentheses keep the preprocessor from splitting the macro argument at the comma
    // in the braces.
    EXPECT_EQ(base.getDisplaySize(), (Size{1280, 1024}));
    EXPECT_EQ(base.getDisplayFrame(), Rect(0, 0, 1000, 822));
}

}  // namespace
