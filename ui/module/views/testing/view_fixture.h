// What the tests of this folder share: a key window under the test driver, a log of the names
// posted by the controls, presses scripted as one gesture, pictures of a known size, and the
// framework's own pictures by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "ui/module/base/uim_bundle.h"

namespace zez1800::testing {

using ui::Point;
using ui::Rect;

// A solid picture of w × h points, so that the size in a draw record tells which picture it was.
inline std::shared_ptr<ui::Image> solidPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto rep = std::make_shared<ui::BitmapImageRep>(w, h, 8, 4, true);
    std::uint8_t* p = rep->bitmapData();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p + y * rep->bytesPerRow() + x * 4;
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = 255;
        }
    }
    return ui::Image::withRep(rep);
}

inline std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The framework's picture `name`, loaded afresh.
inline std::shared_ptr<ui::Image> frameworkPicture(const std::string& name) {
    auto bundle = uim::frameworkBundle();
    return bundle ? ui::imageNamed(*bundle, name) : nullptr;
}

// Whether image shows the same samples as the framework's picture `name`.
inline bool showsPicture(const ui::Image* image, const std::string& name) {
    auto expected = frameworkPicture(name);
    if (!image || !expected || !image->bestRepresentation() || !expected->bestRepresentation()) return false;
    const ui::BitmapImageRep& a = *image->bestRepresentation();
    const ui::BitmapImageRep& b = *expected->bestRepresentation();
    return a.byteCount() == b.byteCount() && std::equal(a.bitmapData(), a.bitmapData() + a.byteCount(), b.bitmapData());
}

inline std::string golden(const std::string& name) {
    return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png";
}

struct ViewFixture : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    std::vector<std::string> log;

    void SetUp() override {
        ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
        window = std::make_shared<ui::Window>(Rect(100, 100, 240, 160), ui::TitledWindowMask);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    template <class V>
    std::shared_ptr<V> add(std::shared_ptr<V> v) {
        window->contentView()->addSubview(v);
        driver.runUntilIdle();
        return v;
    }

    // Logs each of the names, posted by any object, as "<name>" (or "<name> other" when the
    // object is not `object`).
    void observe(std::initializer_list<const char*> names, const void* object) {
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : names) {
            center.addObserver(this, name, nullptr, [this, object](const ns::Notification& n) {
                log.push_back(n.object == object ? n.name : n.name + " other");
            });
        }
    }

    // One gesture: press at the first point, drag through the others, release at the last; the
    // whole gesture is queued before the loop runs, as the tracking loops take it.
    void gesture(std::initializer_list<Point> points) {
        ui::InputTranslator& in = driver.app().input();
        const std::vector<Point> at(points);
        in.buttonDown(window->convertBaseToScreen(at.front()));
        for (std::size_t i = 1; i < at.size(); ++i) in.pointerMoved(window->convertBaseToScreen(at[i]));
        in.buttonUp(window->convertBaseToScreen(at.back()));
        driver.runUntilIdle();
    }

    // A point of view (its own coordinates) in the window.
    static Point in(ui::View& v, const Point& p) { return v.convertPointToView(p, nullptr); }
};

}  // namespace zez1800::testing
