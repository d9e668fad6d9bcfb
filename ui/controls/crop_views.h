// The outlines of crop frames on the preview: small transparent views whose frame is the crop,
// drawing a dashed black-on-white rectangle along their edges.
//
// While blinking, a 0.2 s timer flips the dash phase and draws the outline straight into the
// window under a locked focus, so that only the outline is repainted five times a second, not the
// preview below it. The timer runs in the default and the event-tracking modes, so the outline
// keeps blinking while the user drags. The views draw only; the preview view handles the mouse.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/color.h"
#include "platform/ui/view.h"

namespace qlcommon {

// One edge of an outline as it is stroked: a path of its own, square caps, antialiasing off.
struct OutlineStroke {
    ui::Point from, to;
    ui::Color color;
    double lineWidth = 1.0;
    std::vector<double> dash;  // empty: solid
    double phase = 0;
};

enum CropLineStyle : std::int32_t {
    kCropLineSingle = 0,
    kCropLineDouble = 1,
    kCropLineFineDash = 2,
};

// Strokes the edges in order, each on its own.
void strokeOutline(const std::vector<OutlineStroke>& strokes);

}  // namespace qlcommon

class CropViewC1400 : public ui::View {
public:
    explicit CropViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    ~CropViewC1400() override;
    CropViewC1400(const CropViewC1400&) = delete;
    CropViewC1400& operator=(const CropViewC1400&) = delete;

    void setLineStyle(std::int32_t style) { mLineStyle = style; }
    std::int32_t getLineStyle() const { return mLineStyle; }
    // YES starts blinking (once: a running timer is kept), NO stops it.
    void runTimer(bool on);
    bool isBlinking() const { return mTimer.has_value(); }
    // The blink phase: NO at creation, flipped by every timer step of a shown view.
    bool timerFlag() const { return mTimerFlg; }

    // One blink step: a hidden view keeps its phase; otherwise flip it, redraw the outline
    // directly and let the window display what is marked.
    void timerAction();
    // The outline drawn directly when the view can take the focus now; nothing otherwise.
    void drawLineWithNeedLock();
    void drawLine();
    // What drawLine strokes, for the style, the phase and the system version.
    std::vector<qlcommon::OutlineStroke> lineStrokes() const;

    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    double dashPhase() const { return mTimerFlg ? 0.0 : 3.0; }

    std::int32_t mLineStyle = qlcommon::kCropLineSingle;
    std::optional<ns::Timer> mTimer;
    bool mTimerFlg = false;
};

// The outline of an item found by multi-crop detection: one finer pattern whatever the style.
// The blink's direct redraw is still the ordinary outline (drawLine), which this class keeps.
class MultiCropViewC1400 : public CropViewC1400 {
public:
    explicit MultiCropViewC1400(const ui::Rect& frame = ui::Rect()) : CropViewC1400(frame) {}

    std::vector<qlcommon::OutlineStroke> multiCropStrokes() const;
    void drawRect(const ui::Rect& dirtyRect) override;
};
