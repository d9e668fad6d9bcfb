// Points, sizes and rectangles of doubles, y up, and the affine transform.
//
// A rectangle's origin is its lower-left corner unless a view says it is flipped. Frames given as
// NaN are stored as 0, so that one bad computation cannot poison every later conversion.
#pragma once

#include <cmath>

namespace ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
};

inline Point MakePoint(double x, double y) { return Point{x, y}; }
inline Size MakeSize(double w, double h) { return Size{w, h}; }
inline Rect MakeRect(double x, double y, double w, double h) { return Rect(x, y, w, h); }

inline double finiteOrZero(double v) { return std::isnan(v) ? 0.0 : v; }
Rect sanitized(const Rect& r);  // NaN parts become 0
Point sanitized(const Point& p);
Size sanitized(const Size& s);

bool IsEmptyRect(const Rect& r);  // width or height <= 0
// Half-open: the minimum edges are inside, the maximum edges are not.
bool PointInRect(const Point& p, const Rect& r);
// With a flipped view's coordinates the half-open edges swap on the y axis.
bool MouseInRect(const Point& p, const Rect& r, bool flipped);
bool IntersectsRect(const Rect& a, const Rect& b);
bool ContainsRect(const Rect& outer, const Rect& inner);
Rect IntersectionRect(const Rect& a, const Rect& b);  // zero rect when they do not meet
Rect UnionRect(const Rect& a, const Rect& b);         // an empty rect adds nothing
Rect InsetRect(const Rect& r, double dx, double dy);
Rect OffsetRect(const Rect& r, double dx, double dy);
// Floor of the origin, ceiling of the far edges; an empty rect gives the zero rect.
Rect IntegralRect(const Rect& r);
bool EqualRects(const Rect& a, const Rect& b);

// m11 m12 / m21 m22 / tX tY, applied to a point as x' = m11 x + m21 y + tX, y' = m12 x + m22 y + tY.
struct AffineTransformStruct {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
    bool operator==(const AffineTransformStruct&) const = default;
};

// translate, rotate and scale prepend: the new step applies to points before the existing ones.
class AffineTransform {
public:
    AffineTransform() = default;  // identity
    explicit AffineTransform(const AffineTransformStruct& m) : m_(m) {}
    static AffineTransform transform() { return AffineTransform(); }

    void translateXBy(double x, double y);
    void rotateByDegrees(double degrees);
    void rotateByRadians(double radians);
    void scaleBy(double s) { scaleXBy(s, s); }
    void scaleXBy(double sx, double sy);
    // this then other: points go through this transform first.
    void appendTransform(const AffineTransform& other);
    // other then this.
    void prependTransform(const AffineTransform& other);
    // False (and unchanged) for a singular matrix.
    bool invert();

    Point transformPoint(const Point& p) const;
    Size transformSize(const Size& s) const;  // the linear part only
    const AffineTransformStruct& transformStruct() const { return m_; }
    void setTransformStruct(const AffineTransformStruct& m) { m_ = m; }

    // The current graphics context: its transform becomes CTM' = this then CTM (concat), or this (set).
    void concat() const;
    void set() const;

    bool operator==(const AffineTransform&) const = default;

private:
    AffineTransformStruct m_;
};

// Composition of plain matrices: a then b.
AffineTransformStruct multiply(const AffineTransformStruct& a, const AffineTransformStruct& b);

}  // namespace ui
