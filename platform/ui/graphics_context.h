// The drawing state of one destination, on cairo.
//
// User space has y up with the origin at the lower left of the destination (a window's backing
// store or an image), unless a flipped view's transform turns it. The state stack keeps the
// transform, clip, colours, antialiasing and compositing together, as save/restore pairs.
// Every fill, stroke, image and text operation is also reported to the draw tap, if one is set,
// with its bounds in destination coordinates (y up), so that tests can read what was drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

enum FocusRingPlacement { FocusRingOnly = 0, FocusRingBelow = 1, FocusRingAbove = 2 };

enum CompositingOperation {
    CompositeClear = 0,
    CompositeCopy = 1,
    CompositeSourceOver = 2,
};

struct DrawOp {
    std::string kind;  // "fill", "stroke", "image", "text"
    Rect bounds;       // destination coordinates, y up
    Color color;       // fill or stroke colour (images: white with the fraction as alpha)
    double lineWidth = 0;
    std::string text;  // "text": the string; "image": "<w>x<h>" of the source
};
using DrawTap = std::function<void(const DrawOp&)>;

class GraphicsContext {
public:
    // Draws into surface (kept referenced) of heightPoints; scale device pixels per point.
    GraphicsContext(cairo_surface_t* surface, double heightPoints, double scale = 1.0);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context that drawing calls use (main thread); nullptr outside drawing.
    static GraphicsContext* currentContext();
    static void setCurrentContext(GraphicsContext* context);
    static void saveGraphicsState();
    static void restoreGraphicsState();
    // Tests: every drawing operation of every context is reported here (empty: none).
    static void setDrawTap(DrawTap tap);

    void saveState();
    void restoreState();

    cairo_t* cairo() const { return cr_; }
    double height() const { return height_; }

    void setShouldAntialias(bool on);
    bool shouldAntialias() const;
    void setCompositingOperation(CompositingOperation op);
    CompositingOperation compositingOperation() const;

    // User space to destination space (y up).
    AffineTransform currentTransform() const;
    void concatTransform(const AffineTransform& t);
    void setUserTransform(const AffineTransform& t);  // the whole transform becomes t
    void setBaseTransform(const AffineTransform& t);  // the placement of the view being drawn
    void setFocusRing(FocusRingPlacement placement);
    void clipToRect(const Rect& r);

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    Color fillColor() const;
    Color strokeColor() const;

    // Primitive operations for BezierPath, images and text.
    void fillCurrentPath(bool evenOdd, const Rect& userBounds);
    void strokeCurrentPath(double lineWidth, const Rect& userBounds);
    void applySource(const Color& c);
    void report(const std::string& kind, const Rect& userBounds, const Color& color, double lineWidth = 0,
                const std::string& text = {});
    Rect toDestination(const Rect& userRect) const;  // bounding box

private:
    struct State {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
        bool antialias = true;
        CompositingOperation op = CompositeSourceOver;
        AffineTransform base;  // the placement of the view being drawn
        AffineTransform user;  // what drawing code concatenated since
        bool ring = false;     // the next fill or stroke draws a focus ring
        FocusRingPlacement ringPlacement = FocusRingOnly;
    };
    void drawRing(double width);
    void applyTransform();

    cairo_surface_t* surface_;
    cairo_t* cr_;
    double height_;
    double scale_;
    std::vector<State> stack_;
};

// Makes context current for the scope, with its state saved.
class FocusScope {
public:
    explicit FocusScope(GraphicsContext& context);
    ~FocusScope();
    FocusScope(const FocusScope&) = delete;
    FocusScope& operator=(const FocusScope&) = delete;

private:
    GraphicsContext& context_;
    GraphicsContext* previous_;
};

// AppKit's rectangle functions, on the current context.
void RectFill(const Rect& r);
void RectFillUsingOperation(const Rect& r, CompositingOperation op);
void EraseRect(const Rect& r);  // white
void FrameRect(const Rect& r);  // 1-point frame inside r
void FrameRectWithWidth(const Rect& r, double width);
void RectClip(const Rect& r);

// The next fill or stroke of the current context draws a focus ring around its shape.
void SetFocusRingStyle(FocusRingPlacement placement);
// Draws the focus ring of r at once (the ring the style above leads to).
void DrawFocusRing(const Rect& r);

}  // namespace ui
