// Sliders and steppers: value controls whose cells track a press themselves.
//
// A continuous slider sends its action at the press, on every drag and at the release; a press
// off the knob first moves the knob there. The slider's control view is flipped, as the cells'
// drawBarInside(flipped)/drawKnob overrides expect. A stepper steps once at the press and, while
// held inside, again after 0.5 s and then every 0.1 s, on timers of the event-tracking mode; it
// clamps at its limits unless its value wraps.
#pragma once

#include <cmath>
#include <memory>

#include "platform/ns/run_loop.h"
#include "platform/ui/control.h"

namespace ui {

class SliderCell : public Cell {
public:
    SliderCell();

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v);
    void setMaxValue(double v);
    double value() const { return value_; }
    void setValue(double v);  // clamped to the limits
    double doubleValue() const override { return value_; }
    int intValue() const override { return static_cast<int>(std::lround(value_)); }
    void setDoubleValue(double v) override { setValue(v); }
    void setIntValue(int v) override { setValue(v); }
    bool isVertical(const Rect& frame) const { return frame.height() > frame.width(); }

    // The track and the knob within the cell's frame.
    Rect barRectFlipped(const Rect& frame) const;
    Rect knobRectFlipped(const Rect& frame) const;
    static constexpr double kKnobThickness = 14;
    static constexpr double kBarThickness = 4;

    virtual void drawBarInside(const Rect& rect, bool flipped);
    virtual void drawKnob(const Rect& knobRect);
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    bool trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }
    Size cellSize() const override { return Size{100, 21}; }

private:
    double valueAt(const Point& p, const Rect& frame) const;

    double min_ = 0, max_ = 100, value_ = 0;
    Rect frame_;  // the frame of the running press, for the knob's place
};

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = Rect());
    SliderCell* sliderCell() const { return static_cast<SliderCell*>(cell()); }
    void setCell(std::shared_ptr<Cell> cell) override;
    bool isFlipped() const override { return true; }

    double minValue() const { return sliderCell()->minValue(); }
    double maxValue() const { return sliderCell()->maxValue(); }
    void setMinValue(double v) { sliderCell()->setMinValue(v); }
    void setMaxValue(double v) { sliderCell()->setMaxValue(v); }
    double sliderValue() const { return sliderCell()->value(); }
    void setSliderValue(double v) { sliderCell()->setValue(v); }

protected:
    void performActionAfterTracking() override {}  // the cell sent them while tracking
};

class StepperCell : public Cell {
public:
    static constexpr double kFirstRepeatSeconds = 0.5;
    static constexpr double kRepeatSeconds = 0.1;

    StepperCell();

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v) { min_ = v; }
    void setMaxValue(double v) { max_ = v; }
    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    bool autorepeat() const { return autorepeat_; }
    void setAutorepeat(bool on) { autorepeat_ = on; }
    bool valueWraps() const { return valueWraps_; }
    void setValueWraps(bool on) { valueWraps_ = on; }
    double value() const { return value_; }
    void setValue(double v);
    double doubleValue() const override { return value_; }
    int intValue() const override { return static_cast<int>(std::lround(value_)); }
    void setDoubleValue(double v) override { setValue(v); }
    void setIntValue(int v) override { setValue(v); }

    // One step up (direction 1) or down (-1), clamped or wrapped.
    void step(int direction);

    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    bool trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }
    Size cellSize() const override;

private:
    double min_ = 0, max_ = 59, increment_ = 1, value_ = 0;
    bool autorepeat_ = true, valueWraps_ = true;
    int pressed_ = 0;  // the half shown pressed: 1 up, -1 down
};

class Stepper : public Control {
public:
    explicit Stepper(const Rect& frame = Rect());
    StepperCell* stepperCell() const { return static_cast<StepperCell*>(cell()); }
    void setCell(std::shared_ptr<Cell> cell) override;

    void setMinValue(double v) { stepperCell()->setMinValue(v); }
    void setMaxValue(double v) { stepperCell()->setMaxValue(v); }
    void setIncrement(double v) { stepperCell()->setIncrement(v); }
    void setAutorepeat(bool on) { stepperCell()->setAutorepeat(on); }
    void setValueWraps(bool on) { stepperCell()->setValueWraps(on); }
    double stepperValue() const { return stepperCell()->value(); }
    void setStepperValue(double v) { stepperCell()->setValue(v); }

protected:
    void performActionAfterTracking() override {}  // each step sent its action
};

}  // namespace ui
