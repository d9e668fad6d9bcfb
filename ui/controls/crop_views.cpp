/*
 * Builds crop outlines as lists of strokes and draws them. lineStrokes and multiCropStrokes only
 * compute geometry, colours and dash phase, while strokeOutline does the painting in the current
 * graphics context. Drawing starts either from drawRect or from the blink timer, which flips the
 * phase and paints under a focus lock it takes itself.
 */
#include "ui/controls/crop_views.h"

#include "platform/sys/sys.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace qlcommon {

void strokeOutline(const std::vector<OutlineStroke>& strokes) {
    ui::GraphicsContext* c = ui::GraphicsContext::currentContext();
    // Without a current context there is nothing to draw on, and the call does nothing.
    if (!c) return;
    c->saveState();
    c->setShouldAntialias(false);
    for (const OutlineStroke& s : strokes) {
        ui::BezierPath edge;
        edge.moveToPoint(s.from);
        edge.lineToPoint(s.to);
        edge.setLineWidth(s.lineWidth);
        edge.setLineCapStyle(ui::SquareLineCapStyle);
        if (!s.dash.empty()) edge.setLineDash(s.dash, s.phase);
        s.color.setStroke();
        edge.stroke();
    }
    c->restoreState();
}

}  // namespace qlcommon

namespace {

using qlcommon::OutlineStroke;

constexpr double kBlinkSeconds = 0.2;
constexpr SInt32 kFirstInsetSystem = 0x1030;  // from 10.3 on the outline sits inside the bounds

bool insetOutline() {
    SInt32 version = 0;
    // If the version cannot be read, the newer, inset layout is assumed.
    return Gestalt(gestaltSystemVersion, &version) != noErr || version >= kFirstInsetSystem;
}

// Left, top, bottom, right, each from its lower or left end.
void addEdges(std::vector<OutlineStroke>& out, const ui::Rect& r, const ui::Color& color, double width,
              const std::vector<double>& dash, double phase) {
    // Each edge is a separate stroke, so the dash pattern starts afresh at every edge's first
    // point.
    const ui::Point bl{r.minX(), r.minY()}, tl{r.minX(), r.maxY()}, br{r.maxX(), r.minY()}, tr{r.maxX(), r.maxY()};
    for (const auto& [a, b] : {std::pair{bl, tl}, std::pair{tl, tr}, std::pair{bl, br}, std::pair{br, tr}}) {
        out.push_back(OutlineStroke{a, b, color, width, dash, phase});
    }
}

}  // namespace

// The timer's callback holds a bare pointer to this view, so it must be stopped before the view
// goes.
CropViewC1400::~CropViewC1400() { runTimer(false); }

void CropViewC1400::runTimer(bool on) {
    if (!on) {
        if (mTimer) mTimer->invalidate();
        // Emptying the optional makes isBlinking false and lets a later runTimer(true) add a new
        // timer.
        mTimer.reset();
        return;
    }
    if (mTimer) return;
    // The timer never outlives the view: the destructor invalidates it.
    mTimer = ns::RunLoop::current().addTimer(
        kBlinkSeconds, true, [this] { timerAction(); }, ns::kDefaultRunLoopMode | ns::kEventTrackingRunLoopMode);
}

void CropViewC1400::timerAction() {
    if (isHidden()) return;
    mTimerFlg = !mTimerFlg;
    drawLineWithNeedLock();
    if (ui::Window* w = window()) w->displayIfNeeded();
}

void CropViewC1400::drawLineWithNeedLock() {
    // Each successful lock must be paired with the unlock below; a refused one must not be.
    if (!lockFocusIfCanDraw()) return;
    drawLine();
    unlockFocus();
}

std::vector<OutlineStroke> CropViewC1400::lineStrokes() const {
    const bool inset = insetOutline();
    const ui::Rect a = inset ? ui::InsetRect(bounds(), 0.8, 0.8) : bounds();
    // With the inset layout the inner rectangle lies 0.8 + 1.0 = 1.8 inside the bounds, otherwise
    // 0.8.
    const ui::Rect b = ui::InsetRect(a, inset ? 1.0 : 0.8, inset ? 1.0 : 0.8);
    const std::vector<double> dash = mLineStyle == qlcommon::kCropLineFineDash
                                         ? (inset ? std::vector<double>{1.5, 1.5} : std::vector<double>{0.5, 2.5})
                                         : (inset ? std::vector<double>{4.0, 4.0} : std::vector<double>{3.0, 6.0});
    const ui::Color white = ui::Color::whiteColor(), black = ui::Color::blackColor();
    std::vector<OutlineStroke> out;
    const bool twoRects = mLineStyle == qlcommon::kCropLineDouble;
    // Order matters, as later strokes cover earlier ones: solid white goes first and black dashes
    // on top, so white shows in the gaps. The double style yields 16 strokes, the others 8.
    if (twoRects) addEdges(out, b, white, 1.0, {}, 0);
    addEdges(out, a, white, 1.0, {}, 0);
    if (twoRects) addEdges(out, b, black, 1.0, dash, dashPhase());
    addEdges(out, a, black, 1.0, dash, dashPhase());
    return out;
}

void CropViewC1400::drawLine() { qlcommon::strokeOutline(lineStrokes()); }

void CropViewC1400::drawRect(const ui::Rect&) { drawLine(); }

std::vector<OutlineStroke> MultiCropViewC1400::multiCropStrokes() const {
    const ui::Rect r = ui::InsetRect(bounds(), 1.0, 1.0);
    std::vector<OutlineStroke> out;
    addEdges(out, r, ui::Color::whiteColor(), 1.1, {}, 0);
    // Dashes of 2 with gaps of 5 over the white edges; the phase still follows the blink flag, 3
    // at first and 0 after a flip.
    addEdges(out, r, ui::Color::blackColor(), 1.1, {2.0, 5.0}, dashPhase());
    return out;
}

void MultiCropViewC1400::drawRect(const ui::Rect&) { qlcommon::strokeOutline(multiCropStrokes()); }
