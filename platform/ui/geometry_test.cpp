#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/testing/driver.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;

void expectPoint(const Point& got, const Point& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(UiGeometry, RectFunctionsAreHalfOpenAndIntegralRoundsOutwards) {
    const Rect r(10, 20, 30, 40);
    EXPECT_TRUE(ui::PointInRect({10, 20}, r));
    EXPECT_FALSE(ui::PointInRect({40, 30}, r));        // max x is outside
    EXPECT_FALSE(ui::PointInRect({20, 60}, r));        // max y is outside
    EXPECT_TRUE(ui::MouseInRect({20, 60}, r, false));  // unflipped: (min, max] on y
    EXPECT_FALSE(ui::MouseInRect({20, 20}, r, false));
    EXPECT_TRUE(ui::MouseInRect({20, 20}, r, true));

    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        {Rect(0.5, 1.2, 10.1, 0.3), Rect(0, 1, 11, 1)},
        {Rect(-0.5, -0.5, 1, 1), Rect(-1, -1, 2, 2)},
        {Rect(3, 4, 5, 6), Rect(3, 4, 5, 6)},
        {Rect(3.7, 4.2, 0, 6), Rect()},  // empty gives zero
        {Rect(3.7, 4.2, 5, -1), Rect()},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::IntegralRect(c.in), c.out);

    EXPECT_EQ(ui::InsetRect(r, 3, 3), Rect(13, 23, 24, 34));
    EXPECT_EQ(ui::InsetRect(r, -3, -3), Rect(7, 17, 36, 46));
    EXPECT_TRUE(ui::IntersectsRect(r, Rect(39, 59, 5, 5)));
    EXPECT_FALSE(ui::IntersectsRect(r, Rect(40, 20, 5, 5)));  // touching edges do not meet
    EXPECT_EQ(ui::IntersectionRect(r, Rect(0, 0, 15, 25)), Rect(10, 20, 5, 5));
    EXPECT_EQ(ui::UnionRect(Rect(), r), r);
}

TEST(UiGeometry, TransformStepsPrependAndSetTransformStructSetsTheMatrix) {
    AffineTransform t;
    t.translateXBy(10, 0);
    t.scaleBy(2);  // applies first
    expectPoint(t.transformPoint({1, 1}), {12, 2});

    AffineTransform m;
    m.setTransformStruct({-1, 0, 0, 1, 100, 0});
    EXPECT_EQ(m.transformStruct(), (ui::AffineTransformStruct{-1, 0, 0, 1, 100, 0}));
    expectPoint(m.transformPoint({10, 5}), {90, 5});

    AffineTransform inv = t;
    ASSERT_TRUE(inv.invert());
    expectPoint(inv.transformPoint(t.transformPoint({3, -7})), {3, -7});
    AffineTransform singular;
    singular.scaleXBy(0, 1);
    EXPECT_FALSE(singular.invert());
}

// The display transform of a turned and mirrored preview: set the mirror first, then translate by
// the turn's move and rotate, so a point is turned, moved, then mirrored across the width.
AffineTransform displayTransform(bool mirror, int degrees, double w, double h) {
    const Point move = degrees == 90    ? Point{w, 0}
                       : degrees == 180 ? Point{w, h}
                       : degrees == 270 ? Point{0, h}
                                        : Point{};
    AffineTransform t;
    if (mirror) t.setTransformStruct({-1, 0, 0, 1, w, 0});
    t.translateXBy(move.x, move.y);
    t.rotateByDegrees(degrees);
    return t;
}

TEST(UiGeometry, TurnMirrorAndScaleTransformsGiveTheWorkedExamplesExactly) {
    struct Case {
        bool mirror;
        int degrees;
        double w, h;
        Point in, out;
    };
    // (w, h) is the size of the turned image as shown.
    const Case cases[] = {
        {false, 0, 100, 50, {10, 20}, {10, 20}},  {false, 90, 100, 50, {10, 20}, {80, 10}},
        {true, 90, 100, 50, {10, 20}, {20, 10}},  {false, 180, 100, 50, {10, 20}, {90, 30}},
        {true, 180, 100, 50, {10, 20}, {10, 30}}, {false, 270, 50, 100, {10, 20}, {20, 90}},
        {true, 0, 63, 63, {0, 0}, {63, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        expectPoint(displayTransform(c.mirror, c.degrees, c.w, c.h).transformPoint(c.in), c.out);
    }

    // The preview view scales the caller's transform for image coordinates: a 200 × 100 image in
    // a 50 × 100 view turned 90 degrees scales by (bh / iw, bw / ih) and fills the view.
    AffineTransform t = displayTransform(false, 90, 50, 100);
    t.scaleXBy(100.0 / 200, 50.0 / 100);
    expectPoint(t.transformPoint({0, 0}), {50, 0});
    expectPoint(t.transformPoint({200, 0}), {50, 100});
    expectPoint(t.transformPoint({200, 100}), {0, 100});
    expectPoint(t.transformPoint({0, 100}), {0, 0});
}

struct FlippedView : ui::View {
    using View::View;
    bool isFlipped() const override { return true; }
};

struct UiViewGeometry : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 400, 300), ui::TitledWindowMask);
};

TEST_F(UiViewGeometry, ConversionsGoThroughAFlippedDocumentInAScrolledClipView) {
    auto clip = std::make_shared<ui::View>(Rect(50, 40, 200, 100));
    auto document = std::make_shared<FlippedView>(Rect(0, 0, 200, 150));
    window->contentView()->addSubview(clip);
    clip->addSubview(document);
    clip->setBoundsOrigin({0, 30});  // scrolled 30 points

    // Flipped: 20 below the document's top is 130 above its bottom; less the scroll, plus the clip's origin.
    expectPoint(document->convertPointToView({10, 20}, nullptr), {60, 140});
    expectPoint(document->convertPointFromView({60, 140}, nullptr), {10, 20});
    expectPoint(document->convertPointToView({10, 20}, clip.get()), {10, 130});
    const Rect r = document->convertRectToView(Rect(10, 20, 30, 10), nullptr);
    EXPECT_EQ(r, Rect(60, 130, 30, 10));
    // The visible part of the document is what the clip shows: rows 0..120 from its top, less 20.
    const Rect visible = document->visibleRect();
    EXPECT_NEAR(visible.minY(), 20, 1e-9);
    EXPECT_NEAR(visible.height(), 100, 1e-9);
    // A click lands on the document.
    EXPECT_EQ(window->contentView()->hitTest({60, 140}), document.get());
}

TEST_F(UiViewGeometry, HitTestingFollowsAFrameRotationAboutTheOrigin) {
    auto turned = std::make_shared<ui::View>(Rect(100, 100, 100, 20));
    window->contentView()->addSubview(turned);
    turned->setFrameRotation(30);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const Point along{100 + 50 * c - 10 * s, 100 + 50 * s + 10 * c};  // local (50, 10)
    EXPECT_EQ(window->contentView()->hitTest(along), turned.get());
    expectPoint(turned->convertPointFromView(along, nullptr), {50, 10});
    EXPECT_EQ(window->contentView()->hitTest({190, 110}), window->contentView());  // inside only if unturned

    turned->setHidden(true);
    EXPECT_EQ(window->contentView()->hitTest(along), window->contentView());
}

TEST_F(UiViewGeometry, NanFramesAreStoredAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto v = std::make_shared<ui::View>(Rect(nan, 5, 10, nan));
    EXPECT_EQ(v->frame(), Rect(0, 5, 10, 0));
    v->setFrame(Rect(1, nan, nan, 4));
    EXPECT_EQ(v->frame(), Rect(1, 0, 0, 4));
    window->setFrame(Rect(nan, 10, 200, 100), false);
    EXPECT_EQ(window->frame(), Rect(0, 10, 200, 100));
}

}  // namespace
