// Pictures of crop frames on a preview of the simulator's photo page, upright and turned once,
// mirrored and not: a focused, a selected and a plain frame, and a multi-crop outline turned by
// 15 degrees. The frames are given once in the scanned orientation, so that in every picture they
// must lie on the same parts of the page as the image turns under them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "sim/scene/scene.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

// The page at 20 dpi: 170 x 234 pixels; the preview at 600 dpi: 5100 x 7020 preview pixels; shown
// at 351 points on its long side.
constexpr int kDataW = 170, kDataH = 234;
constexpr SSizeDouble kScanned{5100, 7020};
constexpr double kScale = 351.0 / 7020;

std::shared_ptr<ui::BitmapImageRep> photoPage() {
    auto scene = sim::scene::makeScene("photos", 8.5, 11.7);
    auto rep = std::make_shared<ui::BitmapImageRep>(kDataW, kDataH, 8, 3, false);
    sim::scene::Window w{0, 0, kDataW, kDataH, 20, 20};
    if (!scene || !sim::scene::renderRows(*scene, w, 0, kDataH, sim::scene::Planes::Rgb, rep->bitmapData(),
                                          std::size_t(rep->bytesPerRow())))
        return nullptr;
    return rep;
}

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

struct uim_crop_geometry_goldens : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    uim::modes::testing::PlainScanMode mode;

    // The preview at rotation r, mirrored or not, with its frames; the window shows it.
    void show(std::int32_t rotation, bool mirror) {
        const bool quarter = rotation % 2 == 1;
        const SSizeDouble shown = quarter ? SSizeDouble{kScanned.height, kScanned.width} : kScanned;
        const SSizeDouble view{shown.width * kScale, shown.height * kScale};
        mode.mRotation = rotation;
        mode.mMirror = mirror;
        mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
        mode.mPreview->setScrollViewRect(12, 16, view.width + 4, view.height + 4);
        mode.mPreview->setImageViewRect(ui::Rect(0, 0, view.width, view.height));
        window = std::make_shared<ui::Window>(ui::Rect(60, 60, 380, 380), ui::BorderlessWindowMask);
        window->contentView()->addSubview(mode.mPreview->getShadowView());
        window->contentView()->addSubview(mode.mPreview->getScrollView());
        mode.mPreview->setHiddenTitle(true);
        auto rep = photoPage();
        ASSERT_TRUE(rep);
        mode.reDrawPreview(rep);

        // Scanned orientation, preview pixels: a plain, a selected and a focused frame.
        const SRectDouble scanned[] = {{400, 4600, 2000, 2000}, {2700, 4600, 2000, 1600}, {500, 600, 4100, 2800}};
        const std::int32_t styles[] = {0, 1, 1};
        std::vector<std::shared_ptr<ZEZ1800_CropInfo>> frames;
        for (int i = 0; i < 4; ++i) {
            auto c = i < 3 ? mode.createCropWithView({0, 0, 0, 0}) : mode.createMultiCropWithView({0, 0, 0, 0});
            c->setPreviewViewSize(view);
            c->setPreviewSize_Pixel96(shown);
            c->setVisiblePreviewSize_Pixel96(shown);
            c->setRotation(rotation);
            c->setMirror(mirror);
            c->setInputRect_Pixel96(i < 3 ? scanned[i] : SRectDouble{1200, 3300, 2600, 900});
            mode.setConvertedRect(*c);
            mode.updateCropRectFromCrop(*c, true);
            if (i < 3) {
                c->setLineStyle(styles[i]);
                c->setSelect(i > 0);
            } else {
                c->setMultiCrop(true);
                c->setCropViewRotation(15);
            }
            frames.push_back(c);
        }
        mode.setFocus(frames[2].get());
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ::testing::AssertionResult matches(const std::string& name) {
        driver.runUntilIdle();
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window, golden(name));
    }
};

TEST_F(uim_crop_geometry_goldens, FramesOnAnUprightPreview) {
    show(0, false);
    EXPECT_TRUE(matches("crop_frames_0"));
}

TEST_F(uim_crop_geometry_goldens, FramesOnAnUprightMirroredPreview) {
    show(0, true);
    EXPECT_TRUE(matches("crop_frames_0_mirror"));
}

TEST_F(uim_crop_geometry_goldens, FramesOnAPreviewTurnedOnce) {
    show(1, false);
    EXPECT_TRUE(matches("crop_frames_90"));
}

TEST_F(uim_crop_geometry_goldens, FramesOnAMirroredPreviewTurnedOnce) {
    show(1, true);
    EXPECT_TRUE(matches("crop_frames_90_mirror"));
}

}  // namespace
