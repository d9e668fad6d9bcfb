/*
 * Joins a text field and a stepper into one control that holds a time as minutes since midnight.
 * Typed text comes in through commitText and stepper clicks through stepped; both end in changed,
 * which clamps the value and rewrites the field, and then the action goes out. The setters clamp
 * and redraw too but send no action. The limits are kept with min_ no greater than max_, as
 * std::clamp requires.
 */
#include "platform/ui/date_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

constexpr double kStepperWidth = 15;
constexpr int kLastMinute = 23 * 60 + 59;

// Digits and at most one colon, five characters at most.
struct TimeFormatter : Formatter {
    // Judges text while it is being typed, so unfinished entries such as "" or "12:" pass. "99:99"
    // passes too; its range is dealt with in commitText.
    bool isPartialStringValid(const std::string& partial, std::optional<std::string>*, std::string*) const override {
        if (partial.size() > 5 || std::count(partial.begin(), partial.end(), ':') > 1) return false;
        return std::all_of(partial.begin(), partial.end(), [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
    }
};

// Each part is clamped by itself and nothing carries over: 25:70 becomes 23:59, and 10:60 becomes
// 10:59.
int clampTime(int hour, int minute) { return std::clamp(hour, 0, 23) * 60 + std::clamp(minute, 0, 59); }

}  // namespace

DatePicker::DatePicker(const Rect& frame) : Control(frame) {
    field_ = std::make_shared<TextField>();
    field_->setFormatter(std::make_shared<TimeFormatter>());
    field_->textFieldCell()->setSendsActionOnEndEditing(true);
    field_->setAction({"timeTyped:", [this](Responder*) {
                           if (commitText()) sendAction(cell()->action(), target());
                       }});
    stepper_ = std::make_shared<Stepper>();
    // The stepper's value serves only to show the direction of a click. stepped() sets it back to
    // 0 each time, so these limits are not reached by clicking.
    stepper_->setMinValue(-1000000);
    stepper_->setMaxValue(1000000);
    stepper_->setValueWraps(false);
    stepper_->setAction({"timeStepped:", [this](Responder*) { stepped(); }});
    addSubview(field_);
    addSubview(stepper_);
    layout();
    show();
}

void DatePicker::layout() {
    const Rect b = bounds();
    // At a width of 100 the field gets 83, then come a gap of 2 and the stepper's 15. A picker
    // narrower than 17 gets a field of width 0 rather than a negative one.
    field_->setFrame(Rect(b.minX(), b.minY(), std::max(0.0, b.width() - kStepperWidth - 2), b.height()));
    stepper_->setFrame(Rect(b.maxX() - kStepperWidth, b.minY(), kStepperWidth, b.height()));
}

void DatePicker::setFrameSize(const Size& size) {
    Control::setFrameSize(size);
    layout();
}

void DatePicker::setEnabled(bool on) {
    Control::setEnabled(on);
    field_->setEnabled(on);
    stepper_->setEnabled(on);
}

void DatePicker::show() {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour(), minute());
    field_->setStringValue(text);
}

void DatePicker::setTime(int hour, int minute) {
    minutes_ = std::clamp(clampTime(hour, minute), min_, max_);
    show();
}

void DatePicker::setDateValue(const cf::Date& d) {
    const double s = std::isfinite(d.secondsSince2001) ? d.secondsSince2001 : 0;
    // floor and the second fmod bring times before the reference day into 0-1439: -30 seconds is
    // minute -1, which becomes 1439, or 23:59.
    const int ofDay = static_cast<int>(std::fmod(std::fmod(std::floor(s / 60), 1440) + 1440, 1440));
    setTime(ofDay / 60, ofDay % 60);
}

void DatePicker::setMinTime(int hour, int minute) {
    min_ = clampTime(hour, minute);
    // A minimum above the maximum pushes the maximum up with it. The current time is then clamped
    // again to the new limits.
    max_ = std::max(max_, min_);
    setTime(this->hour(), this->minute());
}

void DatePicker::setMaxTime(int hour, int minute) {
    max_ = clampTime(hour, minute);
    min_ = std::min(min_, max_);
    setTime(this->hour(), this->minute());
}

void DatePicker::changed(int minutes) {
    minutes_ = std::clamp(std::clamp(minutes, 0, kLastMinute), min_, max_);
    show();
}

bool DatePicker::commitText() {
    const std::string text = field_->stringValue();
    const std::size_t colon = text.find(':');
    std::string h = colon == std::string::npos ? text : text.substr(0, colon);
    std::string m = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // Without a colon the last two digits are the minutes: "930" gives 9 and 30, while "9" alone
    // means 09:00. "12345" leaves the hour "123" and is refused below.
    if (colon == std::string::npos && h.size() > 2) {  // "930" or "0930"
        m = h.substr(h.size() - 2);
        h = h.substr(0, h.size() - 2);
    }
    if (h.empty() || h.size() > 2 || m.size() > 2) {
        show();  // not a time: the old value comes back
        return false;
    }
    // std::stoi throws on text that is not a number; the formatter's digits-only rule and the
    // empty checks keep such text away.
    const int hour = std::stoi(h), minute = m.empty() ? 0 : std::stoi(m);
    changed(clampTime(hour, minute));
    return true;
}

void DatePicker::stepped() {
    // The element the caret stood in when the field was edited last.
    if (FieldEditor* e = field_->currentEditor(); e && e->hasBegun()) {
        // The element is worked out before commitText(), which rewrites the text and so can move
        // the colon: "9:30" becomes "09:30".
        const std::size_t colon = e->string().find(':');
        element_ = colon != std::string::npos && e->selectionStart() <= colon && e->selectionLength() == 0
                       ? HourElement
                       : MinuteElement;
        commitText();
    }
    const int direction = stepper_->intValue() > 0 ? 1 : -1;
    stepper_->setIntValue(0);
    if (element_ == HourElement) {
        changed(clampTime(hour() + direction, minute()));
    } else {
        // Minutes stop at the ends of the hour: a step up from 10:59 stays at 10:59.
        changed(clampTime(hour(), minute() + direction));
    }
    sendAction(cell()->action(), target());
}

}  // namespace ui
