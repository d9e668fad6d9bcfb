// The crop-frame command of the scan module with the real plug-in: a 75-dpi preview of the
// simulated `document` scene (a letter turned by 2 degrees on a dark backing), 8 and 16 bits a
// sample; the frame of the whole preview narrows to the letter's upright bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

using namespace sm;

constexpr int kDpi = 75;
// Two millimetres in preview pixels, about 5.9 at 75 dpi.
constexpr double kTolerance = 2.0 / 25.4 * kDpi;

// Edges in preview pixels, kept as doubles so that the expected bounds are compared without
// rounding.
struct Box {
    double left, top, right, bottom;
};

// The upright bounds of a box turned about its centre: each half extent takes the box's width and
// height through the absolute cosine and sine, so the sign of the angle does not matter. A box of
// 8 by 10 inches at 2 degrees gets a half width of (7.995 + 0.349) / 2 = 4.17 inches, 313 pixels
// instead of 300.
Box boundsOf(const sim::scene::TruthBox& t) {
    const double a = t.angle_deg * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (t.w * c + t.h * s) / 2, hh = (t.w * s + t.h * c) / 2;
    return {(t.centreX() - hw) * kDpi, (t.centreY() - hh) * kDpi, (t.centreX() + hw) * kDpi, (t.centreY() + hh) * kDpi};
}

cf::Array Points(std::initializer_list<std::pair<int, int>> pts) {
    cf::Array a;
    for (auto [x, y] : pts) {
        cf::Dictionary p;
        p.set(kX, x);
        p.set(kY, y);
        a.push_back(p);
    }
    return a;
}

TEST(ACropPreview, TheDocumentsFrameNarrowsToTheLetter) {
    const auto scene = sim::scene::makeScene("document", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* page = truth.find("page");
    ASSERT_TRUE(page);
    const Box want = boundsOf(*page);
    const sim::scene::Window window{
        0, 0, int(sim::kPlatenWidthInches * kDpi), int(sim::kPlatenHeightInches * kDpi), kDpi, kDpi};
    // Rendered once as 8-bit RGB and used for both depths; the 16-bit bitmap gets the same rows
    // widened.
    sim::scene::WindowRender render;
    ASSERT_TRUE(render.render(*scene, window, sim::scene::Planes::Rgb));

    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        // A new module for each depth, so the 16-bit run starts with nothing left from the 8-bit
        // one.
        ScanInterface_5 m;
        m.spam = std::make_unique<SPAM>();
        cf::Dictionary entry;
        entry.set("Plugin", (std::string(QL_BUNDLE_DIR) + "/acrop_filter.plugin"));
        entry.set("Factory", kACROPFactoryID);
        entry.set("Type", kACROPPlugInTypeID);
        entry.set("Interface", kACROPInterfaceID);
        PlugInInfo* info = nullptr;
        ASSERT_EQ(getPluginInfo(cf::Value(entry), &info), 0);
        m.spam->ACROP.reset(info);

        auto raw = std::make_shared<smBITMAP_5>();
        ASSERT_EQ(raw->CreateSMBitmap(0, 1, window.width_px, window.height_px, 3, depth, kDpi, kDpi, ""), 0);
        raw->Reset();
        for (int y = 0; y < window.height_px; ++y) {
            // Lines are found by the bitmap's own lineBytes, which need not equal the rendered
            // row's length.
            std::uint8_t* line = raw->GetBitmapPointer() + y * raw->lineBytes;
            if (depth == 8)
                std::copy_n(render.row(y), render.rowBytes(), line);
            else
                sim::scene::widen16(render.row(y), render.rowBytes(), y, reinterpret_cast<std::uint16_t*>(line));
        }
        m.smBitmapRAW = raw;

        // Corners name pixels, so the last column and row are the size less one.
        const int r = window.width_px - 1, b = window.height_px - 1;
        cf::Dictionary d;
        d.set(kPoints, Points({{0, 0}, {r, 0}, {r, b}, {0, b}}));
        // The result comes back in this dictionary: it goes into the request empty and is read
        // here after the call, so both handles must refer to the same contents.
        const cf::Dictionary carrier;
        d.set(kAutoCropPDic, carrier);
        m.AutoCrop2(ns::Notification{kAuto_Crop2, nullptr, d});
        const cf::Array got = carrier.get(kNewPoints).array();
        ASSERT_TRUE(got && got.size() == 4);
        // Points 0 and 2 are opposite corners, in the order of the request, and between them give
        // all four sides.
        const Box frame{
            double(got.at(0).dictionary().get(kX).intValue()), double(got.at(0).dictionary().get(kY).intValue()),
            double(got.at(2).dictionary().get(kX).intValue()), double(got.at(2).dictionary().get(kY).intValue())};
        EXPECT_NEAR(frame.left, want.left, kTolerance);
        EXPECT_NEAR(frame.top, want.top, kTolerance);
        EXPECT_NEAR(frame.right, want.right, kTolerance);
        EXPECT_NEAR(frame.bottom, want.bottom, kTolerance);
        m.spam.reset();
    }
}

}  // namespace
