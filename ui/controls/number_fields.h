// The editable fields of the library, the only controls besides the responder views that take the
// keyboard focus, and the two formatters that restrict what is typed into them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/formatter.h"
#include "platform/ui/text_field.h"
#include "ui/controls/mouse_down_gate.h"

// Numeric entry: tells the owner when editing begins, can refuse once to give up the focus (so
// that the owner can keep the user in a field whose value it rejected), has a mouse-down gate
// without announcement, and shows the I-beam while the pointer is over it in the key window.
class NumberFieldC1400 : public ui::TextField {
public:
    explicit NumberFieldC1400(const ui::Rect& frame = ui::Rect()) : ui::TextField(frame) {}
    ~NumberFieldC1400() override;

    // NO: the next attempt to end editing fails once and posts "SET_FOCUS".
    void setFocus(bool on) { mSetFocus = on; }
    void setDownOnOff(bool on) { mDownOnOffFlg.set(on); }
    // The tag of the tracking rectangle installed by the last drawing; -1 when none.
    std::int64_t trackTag() const { return mTrackTag; }

    // Neither asks the delegate.
    bool textShouldBeginEditing(ui::FieldEditor* editor) override;
    bool textShouldEndEditing(ui::FieldEditor* editor) override;
    void mouseDown(const ui::Event& e) override;
    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    bool mSetFocus = true;
    qlcommon::MouseDownGate mDownOnOffFlg;
    std::int64_t mTrackTag = -1;
};

// Plain text entry with the same cursor behaviour, switched by mChangeCursor.
class StringFieldC1400 : public ui::TextField {
public:
    explicit StringFieldC1400(const ui::Rect& frame = ui::Rect()) : ui::TextField(frame) {}
    ~StringFieldC1400() override;

    void setChangeCursor(bool on) { mChangeCursor = on; }
    bool isChangeCursor() const { return mChangeCursor; }
    std::int64_t trackTag() const { return mTrackTag; }

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    bool mChangeCursor = true;
    std::int64_t mTrackTag = -1;
};

// Digits "0" to "9", optionally one "." and a "-" in the first place, at most mMaxLength UTF-16
// units. The value stays text: the owner converts it.
class NumberFieldFormatterC1400 : public ui::Formatter {
public:
    // A negative maxLength is widened with its sign, so it acts as no limit.
    NumberFieldFormatterC1400(bool allowFloat, bool allowNegative, std::int32_t maxLength);

    bool isPartialStringValid(const std::string& partial, std::optional<std::string>* replacement,
                              std::string* error) const override;
    bool getObjectValue(cf::Value* value, const std::string& text, std::string* error) const override;
    std::string stringForObjectValue(const cf::Value& value) const override;

private:
    std::uint64_t mMaxLength;
    bool mFloat;
    bool mNegative;
};

// At most mMaxLength UTF-16 units; a longer text is cut to the limit (a paste keeps its head).
class StringFormatterC1400 : public ui::Formatter {
public:
    explicit StringFormatterC1400(std::int32_t maxLength);

    bool isPartialStringValid(const std::string& partial, std::optional<std::string>* replacement,
                              std::string* error) const override;
    bool getObjectValue(cf::Value* value, const std::string& text, std::string* error) const override;
    std::string stringForObjectValue(const cf::Value& value) const override;

private:
    std::uint64_t mMaxLength;
};
