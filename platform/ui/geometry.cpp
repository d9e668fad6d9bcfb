/*
 * Does rectangle arithmetic on plain doubles and keeps affine transforms as row-vector matrices.
 * Rectangle functions that must ignore empty input share one emptiness test. Translating,
 * rotating, scaling, appending and prepending all go through multiply, where the argument order
 * decides whether the new step applies before or after the existing ones. concat and set pass the
 * finished matrix to the current graphics context and do nothing when there is none.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/graphics_context.h"

namespace ui {

// Only NaN is replaced; infinities pass through.
Point sanitized(const Point& p) { return Point{finiteOrZero(p.x), finiteOrZero(p.y)}; }
Size sanitized(const Size& s) { return Size{finiteOrZero(s.width), finiteOrZero(s.height)}; }
Rect sanitized(const Rect& r) { return Rect(sanitized(r.origin), sanitized(r.size)); }

// The negated comparisons make a NaN extent count as empty too, which width <= 0 would miss.
bool IsEmptyRect(const Rect& r) { return !(r.size.width > 0) || !(r.size.height > 0); }

bool PointInRect(const Point& p, const Rect& r) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool MouseInRect(const Point& p, const Rect& r, bool flipped) {
    if (p.x < r.minX() || p.x >= r.maxX()) return false;
    return flipped ? (p.y >= r.minY() && p.y < r.maxY()) : (p.y > r.minY() && p.y <= r.maxY());
}

bool IntersectsRect(const Rect& a, const Rect& b) {
    if (IsEmptyRect(a) || IsEmptyRect(b)) return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool ContainsRect(const Rect& outer, const Rect& inner) {
    // An empty inner is never contained, even with its origin inside outer; shared edges count as
    // inside.
    return !IsEmptyRect(inner) && inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

Rect IntersectionRect(const Rect& a, const Rect& b) {
    if (!IntersectsRect(a, b)) return Rect();
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect UnionRect(const Rect& a, const Rect& b) {
    // When both are empty the result is b unchanged, which need not be the zero rect.
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect InsetRect(const Rect& r, double dx, double dy) {
    // Too large an inset gives a negative size, not a clamped one: width 10 with dx 6 becomes -2,
    // which counts as empty.
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect OffsetRect(const Rect& r, double dx, double dy) {
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

Rect IntegralRect(const Rect& r) {
    // Tested before rounding, which would give an empty rect area: zero width at x 3.7 would
    // become 3 to 4.
    if (IsEmptyRect(r)) return Rect();
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    const double x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool EqualRects(const Rect& a, const Rect& b) { return a == b; }

AffineTransformStruct multiply(const AffineTransformStruct& a, const AffineTransformStruct& b) {
    // Row vectors: p * a * b.
    AffineTransformStruct r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    // a's translation passes through b's linear part: a move by 10, then a scale by 2, gives tX
    // 20.
    r.tX = a.tX * b.m11 + a.tY * b.m21 + b.tX;
    r.tY = a.tX * b.m12 + a.tY * b.m22 + b.tY;
    return r;
}

void AffineTransform::translateXBy(double x, double y) { m_ = multiply(AffineTransformStruct{1, 0, 0, 1, x, y}, m_); }

void AffineTransform::rotateByDegrees(double degrees) {
    // Quarter turns exactly, so that turned images land on whole pixels.
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns)) {
        static constexpr double c[4] = {1, 0, -1, 0};
        static constexpr double s[4] = {0, 1, 0, -1};
        // % keeps the sign of its left side, so 4 is added to get an index from 0 to 3: -90
        // degrees is turn -1, index 3, cosine 0 and sine -1.
        const int q = static_cast<int>(((static_cast<long long>(turns) % 4) + 4) % 4);
        m_ = multiply(AffineTransformStruct{c[q], s[q], -s[q], c[q], 0, 0}, m_);
        return;
    }
    rotateByRadians(degrees * std::numbers::pi / 180.0);
}

void AffineTransform::rotateByRadians(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    m_ = multiply(AffineTransformStruct{c, s, -s, c, 0, 0}, m_);
}

void AffineTransform::scaleXBy(double sx, double sy) { m_ = multiply(AffineTransformStruct{sx, 0, 0, sy, 0, 0}, m_); }

void AffineTransform::appendTransform(const AffineTransform& other) { m_ = multiply(m_, other.m_); }

void AffineTransform::prependTransform(const AffineTransform& other) { m_ = multiply(other.m_, m_); }

bool AffineTransform::invert() {
    const double det = m_.m11 * m_.m22 - m_.m12 * m_.m21;
    if (det == 0 || !std::isfinite(det)) return false;
    AffineTransformStruct r;
    r.m11 = m_.m22 / det;
    r.m12 = -m_.m12 / det;
    r.m21 = -m_.m21 / det;
    r.m22 = m_.m11 / det;
    // Uses the inverted linear part just computed. With scale 2 and tX 10, m11 becomes 0.5 and tX
    // -5, so 12 maps back to 1.
    r.tX = -(m_.tX * r.m11 + m_.tY * r.m21);
    r.tY = -(m_.tX * r.m12 + m_.tY * r.m22);
    m_ = r;
    return true;
}

Point AffineTransform::transformPoint(const Point& p) const {
    return Point{m_.m11 * p.x + m_.m21 * p.y + m_.tX, m_.m12 * p.x + m_.m22 * p.y + m_.tY};
}

Size AffineTransform::transformSize(const Size& s) const {
    // Parts can come out negative: a 90 degree turn makes 30 by 10 into -10 by 30.
    return Size{m_.m11 * s.width + m_.m21 * s.height, m_.m12 * s.width + m_.m22 * s.height};
}

void AffineTransform::concat() const {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->concatTransform(*this);
}

void AffineTransform::set() const {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->setUserTransform(*this);
}

}  // namespace ui
