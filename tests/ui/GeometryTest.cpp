/*
 * Checks the value types that layout and drawing rest on: rectangles, affine and 3D transforms,
 * version strings and colours. Each test builds its values in place and shares no state with the
 * others. Results that pass through trigonometry or an inverse are compared within a tolerance,
 * plain arithmetic exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/CoreUiFixture.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Geometry.h"

using namespace ui;

namespace {
constexpr double kGeometryPi = 3.14159265358979323846;
}

TEST(GeometryTest, RectHelpersFollowThePlatformEdgeRules) {
    Rect r{10, 20, 100, 50};
    // Max edges are outside.
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{110, 20}));
    EXPECT_FALSE(r.contains(Point{10, 70}));
    EXPECT_EQ(r.insetBy(10, 5), (Rect{20, 25, 80, 40}));
    // Insetting by 60 on both sides would leave a width of 100 - 120 = -20, so the result is the
    // null rect.
    EXPECT_TRUE(r.insetBy(60, 0).isNull());
    EXPECT_TRUE(r.intersection(Rect{200, 200, 5, 5}).isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_EQ(r.unionWith(Rect::null()), r);
    EXPECT_EQ(r.unionWith(Rect{0, 0, 5, 5}), (Rect{0, 0, 110, 70}));
    // Rounds outwards: the origin goes down to 0, 0 and the far edges 10.5 and 10.2 go up to 11.
    EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), (Rect{0, 0, 11, 11}));
    // Negative sizes are standardised by the readers.
    EXPECT_EQ(Rect(10, 10, -5, -5).minX(), 5);
    // The insets run top, left, bottom, right: x 10 + 2, y 20 + 1, width 100 - 2 - 4, height 50 -
    // 1 - 3.
    EXPECT_EQ(insetRect(r, EdgeInsets{1, 2, 3, 4}), (Rect{12, 21, 94, 46}));
}

TEST(GeometryTest, AffineOperationsComposeInThePlatformOrder) {
    // Rotate then translate: translation is applied first (t' = op * t).
    AffineTransform t = AffineTransform::makeRotation(kGeometryPi / 2).translated(10, 0);
    // The origin moves to (10, 0) first, and the quarter turn then carries it to (0, 10); the
    // other order would give (10, 0).
    Point p = t.apply(Point{0, 0});
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    // Accumulated quarter turns make a half turn.
    AffineTransform half = AffineTransform::identity().rotated(kGeometryPi / 2).rotated(kGeometryPi / 2);
    EXPECT_NEAR(half.a, -1, 1e-9);
    EXPECT_NEAR(half.d, -1, 1e-9);
    AffineTransform s = AffineTransform::makeScale(2, 3).concat(AffineTransform::makeTranslation(5, 5));
    Point q = s.inverted().apply(s.apply(Point{7, -4}));
    EXPECT_NEAR(q.x, 7, 1e-9);
    EXPECT_NEAR(q.y, -4, 1e-9);
    // Singular: left as it is.
    AffineTransform zero = AffineTransform::makeScale(0, 1);
    EXPECT_EQ(zero.inverted(), zero);
}

TEST(GeometryTest, LayerZRotationBridgesToTheAffineTransform) {
    Transform3D tilt = Transform3D::makeRotation(-0.1, 0, 0, 1);
    ASSERT_TRUE(tilt.isAffine());
    AffineTransform a = tilt.affine();
    AffineTransform b = AffineTransform::makeRotation(-0.1);
    EXPECT_NEAR(a.a, b.a, 1e-12);
    EXPECT_NEAR(a.b, b.b, 1e-12);
    EXPECT_NEAR(a.c, b.c, 1e-12);
    EXPECT_TRUE(Transform3D::makeAffine(AffineTransform{}).isIdentity());
}

TEST(GeometryTest, SystemVersionsCompareNumericallyPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"7.0", "7.0", 0},  {"7", "7.0", 0},     {"6.1", "7.0", -1},  {"8.0", "7.0", 1},
        {"10.0", "9.3", 1}, {"7.0.1", "7.0", 1}, {"7.1", "7.10", -1},
    };
    // Parts compare as numbers, so 10 is above 9 and 7.1 below 7.10; a part left out counts as
    // zero, which makes 7 equal 7.0.
    for (const auto& c : cases) EXPECT_EQ(Device::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(GeometryTest, ColoursFromWhiteAndBytes) {
    EXPECT_EQ(Color::withWhite(0.5, 0.3), Color(0.5, 0.5, 0.5, 0.3));
    EXPECT_TRUE(Color::systemBlue().nearlyEquals(Color(0, 122 / 255.0, 1)));
    EXPECT_TRUE(Color::clear().isClear());
}
