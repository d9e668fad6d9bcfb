// Paths of lines and curves, filled and stroked on the current graphics context.
#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// stroke() maps these to cairo by name; a value that is neither round nor square is drawn as butt.
enum LineCapStyle { ButtLineCapStyle = 0, RoundLineCapStyle = 1, SquareLineCapStyle = 2 };
enum LineJoinStyle { MiterLineJoinStyle = 0, RoundLineJoinStyle = 1, BevelLineJoinStyle = 2 };
// Two nested rectangles appended to one path run the same way round: non-zero fills both, even-odd
// leaves the inner one as a hole.
enum WindingRule { NonZeroWindingRule = 0, EvenOddWindingRule = 1 };

// A plain value that holds no cairo state: a copy is independent, and one path can be drawn on
// several contexts. Without a current context, stroke(), fill() and addClip() do nothing.
class BezierPath {
public:
    BezierPath() = default;
    static BezierPath bezierPath() { return BezierPath(); }
    static BezierPath bezierPathWithRect(const Rect& r);
    static BezierPath bezierPathWithOvalInRect(const Rect& r);
    static BezierPath bezierPathWithRoundedRect(const Rect& r, double xRadius, double yRadius);
    // One line, stroked at once with the default line width.
    static void strokeLineFromPoint(const Point& a, const Point& b);
    static void fillRect(const Rect& r);
    static void strokeRect(const Rect& r);
    static void setDefaultLineWidth(double w);
    static double defaultLineWidth();

    void moveToPoint(const Point& p);
    void lineToPoint(const Point& p);
    void curveToPoint(const Point& p, const Point& control1, const Point& control2);
    void relativeLineToPoint(const Point& d);
    void closePath();
    void appendBezierPathWithRect(const Rect& r);
    void appendBezierPathWithOvalInRect(const Rect& r);
    // Drops the geometry only; line width, styles, winding rule and dash stay.
    void removeAllPoints();
    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    Rect bounds() const;  // of the points and control points

    void setLineWidth(double w) { lineWidth_ = w; }
    double lineWidth() const { return lineWidth_; }
    void setLineCapStyle(LineCapStyle s) { cap_ = s; }
    LineCapStyle lineCapStyle() const { return cap_; }
    void setLineJoinStyle(LineJoinStyle s) { join_ = s; }
    LineJoinStyle lineJoinStyle() const { return join_; }
    void setWindingRule(WindingRule r) { winding_ = r; }
    // An empty pattern means a solid line. Otherwise cairo needs lengths that are not negative,
    // with at least one above zero.
    void setLineDash(const std::vector<double>& pattern, double phase);
    void transformUsingAffineTransform(const AffineTransform& t);

    void stroke() const;
    void fill() const;
    void addClip() const;  // intersects the current clip with the path

private:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        // Move and Line use p[0]; Curve holds its two control points and then the end point; Close
        // uses none.
        Point p[3];
    };
    void trace() const;  // lays the path onto the current context's cairo path

    std::vector<Element> elements_;
    // Also the implied starting point when a line or curve comes first.
    Point current_;
    Point subpathStart_;
    double lineWidth_ = defaultLineWidth();
    LineCapStyle cap_ = ButtLineCapStyle;
    LineJoinStyle join_ = MiterLineJoinStyle;
    WindingRule winding_ = NonZeroWindingRule;
    std::vector<double> dash_;
    double dashPhase_ = 0;
};

}  // namespace ui
