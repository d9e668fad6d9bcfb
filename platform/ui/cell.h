// Cells: the state, content and look of a control, and the tracking of a press on it.
//
// A cell tracks a press as a loop of its own in the event-tracking mode (startTracking, then
// continueTracking per drag, then stopTracking once), so that tracking timers fire meanwhile and
// default-mode calls wait. The control's mouseDown is the only place that starts it.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/responder.h"

namespace ui {

class View;
class Control;

enum CellStateValue { MixedState = -1, OffState = 0, OnState = 1 };
enum ControlSize { RegularControlSize = 0, SmallControlSize = 1, MiniControlSize = 2 };
enum TextAlignment {
    LeftTextAlignment = 0,
    RightTextAlignment = 1,
    CenterTextAlignment = 2,
    JustifiedTextAlignment = 3,
    NaturalTextAlignment = 4,
};

class Cell : public std::enable_shared_from_this<Cell> {
public:
    Cell() = default;
    explicit Cell(std::string title) : title_(std::move(title)) {}
    virtual ~Cell() = default;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Content.
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    const std::string& stringValue() const { return title_; }
    void setStringValue(const std::string& s) { setTitle(s); }
    // Numeric cells (sliders, steppers) keep a number and override these.
    virtual int intValue() const;
    virtual double doubleValue() const;
    virtual void setIntValue(int v);
    virtual void setDoubleValue(double v);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);

    // State: 1 on, 0 off, -1 mixed (only when mixed states are allowed).
    int state() const { return state_; }
    virtual void setState(int state);
    bool allowsMixedState() const { return allowsMixedState_; }
    void setAllowsMixedState(bool on) { allowsMixedState_ = on; }
    // The state a click gives: on, off, mixed, on, ... with mixed states; else on and off.
    virtual int nextState() const;
    void setNextState() { setState(nextState()); }

    // Look.
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment a);
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Target and action: the action's code runs with the control as sender. Clearing them inside
    // the action is safe.
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    Responder* target() const { return target_.get(); }
    void setTarget(Responder* target) { target_.reset(target); }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

    // Sizes from the text metrics and the insets of the class.
    virtual Size cellSize() const;
    virtual Size cellSizeForBounds(const Rect& bounds) const;

    // Tracking. trackMouse runs the loop until the release (with untilMouseUp) or until the
    // pointer leaves cellFrame; it answers whether the press ended with a release inside.
    virtual bool startTracking(const Point& start, View* controlView);
    virtual bool continueTracking(const Point& last, const Point& current, View* controlView);
    virtual void stopTracking(const Point& last, const Point& stop, View* controlView, bool mouseIsUp);
    virtual bool trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool untilMouseUp);
    // Whether a press is tracked until the release wherever the pointer goes (buttons do).
    virtual bool prefersTrackingUntilMouseUp() const { return false; }
    // Whether the cell shows itself pressed while the pointer is inside during a press.
    virtual bool highlightsWhileTracking() const { return false; }

    // Drawing into the control view (frame in its coordinates).
    virtual void drawWithFrame(const Rect& cellFrame, View* controlView);
    virtual void drawInteriorWithFrame(const Rect& cellFrame, View* controlView);

    // The control showing the cell (set by the control).
    Control* controlView() const { return control_; }
    void setControlView(Control* control) { control_ = control; }

protected:
    void changed();  // marks the control for display

    // The title's text colour: disabled text when the cell is disabled.
    Color textColor() const;
    // Draws one line of the title in r, aligned, vertically centred.
    void drawTitle(const std::string& title, const Rect& r, View* controlView) const;

private:
    std::string title_;
    std::shared_ptr<Image> image_;
    int state_ = OffState;
    bool allowsMixedState_ = false;
    Font font_ = Font::systemFontOfSize(13);
    TextAlignment alignment_ = NaturalTextAlignment;
    ControlSize controlSize_ = RegularControlSize;
    bool enabled_ = true;
    bool highlighted_ = false;
    int tag_ = 0;
    Action action_;
    ResponderRef<Responder> target_;
    bool continuous_ = false;
    Control* control_ = nullptr;
};

}  // namespace ui
