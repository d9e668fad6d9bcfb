// The black, middle and white point knobs under a histogram.
//
// A knob never moves itself: a press runs its own loop until the button comes up and reports the
// drag as a stream of posts (object: the knob), and the dialog that observes them reads the
// pointer and moves the knob. The first two posts follow the click convention of the library
// (the knob's announcement, then "CONTROL_YES"); knobs have no gate to close.
#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace qlcommon {

// What one knob posts during a press: at the press, for every dragged event, at the release.
inline constexpr const char* kMouseDownBlack = "MOUSE_DOWN_BLACK";
inline constexpr const char* kMouseDragBlack = "MOUSE_DRAG_BLACK";
inline constexpr const char* kMouseUpBlack = "MOUSE_UP_BLACK";
inline constexpr const char* kMouseDownMid = "MOUSE_DOWN_MID";
inline constexpr const char* kMouseDragMid = "MOUSE_DRAG_MID";
inline constexpr const char* kMouseUpMid = "MOUSE_UP_MID";
inline constexpr const char* kMouseDownWhite = "MOUSE_DOWN_WHITE";
inline constexpr const char* kMouseDragWhite = "MOUSE_DRAG_WHITE";
inline constexpr const char* kMouseUpWhite = "MOUSE_UP_WHITE";

struct KnobNames {
    const char* down;
    const char* drag;
    const char* up;
};

// The shape the three knobs share; each keeps its picture in its own field.
class PointKnob : public ui::ImageView {
public:
    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    // Returns only at the mouse-up; the window sees no other event meanwhile.
    void mouseDown(const ui::Event& e) override;
    // The knob picture at the redrawn origin moved by (-5, -10); without one, the image view's own.
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    PointKnob(const ui::Rect& frame, KnobNames names) : ui::ImageView(frame), names_(names) {}
    virtual const std::shared_ptr<ui::Image>& knobImage() const = 0;

private:
    KnobNames names_;
};

}  // namespace qlcommon

class BlackPointC1400 : public qlcommon::PointKnob {
public:
    explicit BlackPointC1400(const ui::Rect& frame = ui::Rect())
        : PointKnob(frame, {qlcommon::kMouseDownBlack, qlcommon::kMouseDragBlack, qlcommon::kMouseUpBlack}) {}
    void setKnobImage(std::shared_ptr<ui::Image> image) { _blackPoint = std::move(image); }

protected:
    const std::shared_ptr<ui::Image>& knobImage() const override { return _blackPoint; }

private:
    std::shared_ptr<ui::Image> _blackPoint;
};

class MidPointC1400 : public qlcommon::PointKnob {
public:
    explicit MidPointC1400(const ui::Rect& frame = ui::Rect())
        : PointKnob(frame, {qlcommon::kMouseDownMid, qlcommon::kMouseDragMid, qlcommon::kMouseUpMid}) {}
    void setKnobImage(std::shared_ptr<ui::Image> image) { _midPoint = std::move(image); }

protected:
    const std::shared_ptr<ui::Image>& knobImage() const override { return _midPoint; }

private:
    std::shared_ptr<ui::Image> _midPoint;
};

class WhitePointC1400 : public qlcommon::PointKnob {
public:
    explicit WhitePointC1400(const ui::Rect& frame = ui::Rect())
        : PointKnob(frame, {qlcommon::kMouseDownWhite, qlcommon::kMouseDragWhite, qlcommon::kMouseUpWhite}) {}
    void setKnobImage(std::shared_ptr<ui::Image> image) { _whitePoint = std::move(image); }

protected:
    const std::shared_ptr<ui::Image>& knobImage() const override { return _whitePoint; }

private:
    std::shared_ptr<ui::Image> _whitePoint;
};
