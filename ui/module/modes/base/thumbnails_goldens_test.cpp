// Pictures of the thumbnail area: one, three and eight thumbnails of parts of the simulator's photo
// page on a later and an older model, and one of three zoomed to the whole area.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "sim/scene/scene.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

// Renders the tab's thumbnail area into an offscreen-sized window and compares it with a stored
// PNG. Each test calls show() to build the frame, fill it with tiles cut from one simulated page
// and put the window in front, then matches() to draw and compare.
constexpr int kTileW = 60, kTileH = 45;

// A part of the photo page at 20 dpi.
std::shared_ptr<ui::Image> pageTile(int i) {
    // Built on the first call and shared by the later ones; a failed build stays null, so each
    // later tile fails too.
    static const auto scene = sim::scene::makeScene("photos", 8.5, 11.7);
    if (!scene) return nullptr;
    auto rep = std::make_shared<ui::BitmapImageRep>(kTileW, kTileH, 8, 3, false);
    // Three tiles to a row. A tile covers 3 x 2.25 inches but columns step by 2.5, so neighbours
    // overlap by half an inch; i = 7 starts at x 2.5, y 6.5.
    sim::scene::Window w{(i % 3) * 2.5, (i / 3) * 3.0 + 0.5, kTileW, kTileH, 20, 20};
    if (!sim::scene::renderRows(*scene, w, 0, kTileH, sim::scene::Planes::Rgb, rep->bitmapData(),
                                std::size_t(rep->bytesPerRow())))
        return nullptr;
    return ui::Image::withRep(rep);
}

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

struct uim_thumbnails_goldens : ::testing::Test {
    // Declared first, so it is destroyed after the window and the mode.
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    uim::modes::testing::PlainScanMode mode;

    void show(int count, const char* generation) {
        mode.setScannerInfo(uim::modes::testing::scannerOf(generation));
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(0, 0, 480, 400);
        mode.mScanMode = uim::modes::kScanFilmThumbnail;
        // Set before the tiles are created, because the grid depends on the count and the scanner
        // generation.
        mode.mThumbnailCount = count;
        window = std::make_shared<ui::Window>(ui::Rect(60, 60, 480, 400), ui::BorderlessWindowMask);
        window->contentView()->addSubview(mode.mPreviewFrame->getFrameView());
        for (int i = 0; i < count; ++i) {
            auto image = pageTile(i);
            // A failure leaves show() only; the test still goes on to matches().
            ASSERT_TRUE(image);
            // 600 x 450 has the 4 : 3 shape of the 60 x 45 tile.
            mode.createThumbnailWithIndex(i, image, {double(i) * 700, 0, 600, 450}, false);
        }
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        // Runs again for changes made after show(), such as a zoom.
        driver.runUntilIdle();
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window, golden(name));
    }
};

TEST_F(uim_thumbnails_goldens, OneThumbnail) {
    show(1, "1500");
    EXPECT_TRUE(matches("thumbnails_1"));
}

TEST_F(uim_thumbnails_goldens, ThreeThumbnails) {
    show(3, "1500");
    EXPECT_TRUE(matches("thumbnails_3"));
}

TEST_F(uim_thumbnails_goldens, EightThumbnailsOnALaterModel) {
    show(8, "1500");
    EXPECT_TRUE(matches("thumbnails_8_1500"));
}

TEST_F(uim_thumbnails_goldens, EightThumbnailsOnAnOlderModel) {
    // Eight tiles take a 3 x 4 grid here, with smaller tiles than the later model's 3 x 3.
    show(8, "1400");
    EXPECT_TRUE(matches("thumbnails_8_1400"));
}

TEST_F(uim_thumbnails_goldens, OneOfThreeZoomed) {
    show(3, "1500");
    // The index counts from 0, so this is the middle thumbnail; the other two are hidden.
    mode.zoomThumbnail(1);
    EXPECT_TRUE(matches("thumbnails_zoomed"));
}

}  // namespace
