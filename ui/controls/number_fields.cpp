/*
 * Runs the two editable fields and checks the text proposed for them. Drawing a field renews its
 * tracking rectangle, the rectangle's enter and exit events switch the cursor, and the destructor
 * removes the last one; the tag kept in the field links these steps. The number field also refuses
 * once to end editing when its flag is down. The formatters judge the whole proposed text, not the
 * single keystroke, and keep nothing but their limits, so one call has no effect on the next.
 */
#include "ui/controls/number_fields.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"
#include "ui/controls/notification_names.h"

namespace {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

// One tracking rectangle over the bounds, renewed at every drawing (the bounds may have moved).
void renewTrackingRect(ui::View* view, std::int64_t* tag) {
    // The old rectangle goes first; otherwise every drawing would add one more and a single
    // crossing would be reported several times.
    if (*tag != -1) view->removeTrackingRect(static_cast<int>(*tag));
    *tag = view->addTrackingRect(view->bounds(), view, nullptr, false);
}

void dropTrackingRect(ui::View* view, std::int64_t* tag) {
    if (*tag == -1) return;
    view->removeTrackingRect(static_cast<int>(*tag));
    *tag = -1;
}

// The cursor changes only for an enabled field in the key window.
void showCursor(ui::TextField* field, const std::shared_ptr<ui::Cursor>& cursor) {
    // A field outside a window has no key window to test, so the cursor stays as it is.
    ui::Window* w = field->window();
    if (w && w->isKeyWindow() && field->isEnabled()) cursor->set();
}

// Widened with its sign: -1 becomes the largest length.
std::uint64_t widen(std::int32_t n) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(n)); }

// The first max UTF-16 units of text, never splitting a character.
std::string headOfText(const std::string& text, std::uint64_t max) {
    // Steps by the lead byte of each UTF-8 sequence. Four bytes make a surrogate pair, so they
    // cost two units: with max 3, "ab" and an emoji stop at i = 2, since 2 + 2 > 3.
    std::uint64_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::uint64_t need = bytes == 4 ? 2 : 1;
        if (units + need > max) break;
        units += need;
        i += bytes;
    }
    // A sequence cut short at the end can carry i past the text; min brings it back.
    return text.substr(0, std::min(i, text.size()));
}

std::string textOfObject(const cf::Value& value) {
    // A string comes back unchanged, so "012" keeps its zero. Any other value goes through a
    // 32-bit integer and shows no fraction.
    if (const std::string* s = value.string()) return *s;
    return std::to_string(static_cast<std::int32_t>(value.intValue()));
}

}  // namespace

// ---- NumberFieldC1400

NumberFieldC1400::~NumberFieldC1400() { dropTrackingRect(this, &mTrackTag); }

bool NumberFieldC1400::textShouldBeginEditing(ui::FieldEditor*) {
    post(qlcommon::kTextBeginEdit, this);
    return true;
}

bool NumberFieldC1400::textShouldEndEditing(ui::FieldEditor*) {
    if (mSetFocus) return true;
    // Raised again before the post, so the refusal lasts one attempt. An observer that calls
    // setFocus(false) during the post thereby arms the next refusal, which the reverse order would
    // wipe out.
    mSetFocus = true;
    post(qlcommon::kSetFocus, this);
    return false;
}

void NumberFieldC1400::mouseDown(const ui::Event& e) {
    mDownOnOffFlg.mouseDown(this, nullptr, qlcommon::kControlYes, qlcommon::MouseDownGate::After::OnSwallow,
                            [&] { ui::TextField::mouseDown(e); });
}

void NumberFieldC1400::mouseEntered(const ui::Event& e) {
    showCursor(this, ui::Cursor::IBeamCursor());
    ui::TextField::mouseEntered(e);
}

void NumberFieldC1400::mouseExited(const ui::Event& e) {
    showCursor(this, ui::Cursor::arrowCursor());
    ui::TextField::mouseExited(e);
}

void NumberFieldC1400::drawRect(const ui::Rect& dirtyRect) {
    renewTrackingRect(this, &mTrackTag);
    ui::TextField::drawRect(dirtyRect);
}

// ---- StringFieldC1400

StringFieldC1400::~StringFieldC1400() { dropTrackingRect(this, &mTrackTag); }

void StringFieldC1400::mouseEntered(const ui::Event& e) {
    if (mChangeCursor) showCursor(this, ui::Cursor::IBeamCursor());
    ui::TextField::mouseEntered(e);
}

void StringFieldC1400::mouseExited(const ui::Event& e) {
    if (mChangeCursor) showCursor(this, ui::Cursor::arrowCursor());
    ui::TextField::mouseExited(e);
}

void StringFieldC1400::drawRect(const ui::Rect& dirtyRect) {
    // Clearing mChangeCursor stops the renewal but leaves a rectangle from an earlier drawing in
    // place, which is why the enter and exit handlers test the flag too.
    if (mChangeCursor) renewTrackingRect(this, &mTrackTag);
    ui::TextField::drawRect(dirtyRect);
}

// ---- NumberFieldFormatterC1400

NumberFieldFormatterC1400::NumberFieldFormatterC1400(bool allowFloat, bool allowNegative, std::int32_t maxLength)
    : mMaxLength(widen(maxLength)), mFloat(allowFloat), mNegative(allowNegative) {}

bool NumberFieldFormatterC1400::isPartialStringValid(const std::string& partial, std::optional<std::string>*,
                                                     std::string*) const {
    // Empty text passes even with a limit of 0, so a field can be cleared.
    if (partial.empty()) return true;
    if (ui::TextMetrics::utf16Length(partial) > mMaxLength) return false;
    bool point = false;
    // Unfinished entries such as "-", "." and "-." pass, because the user types through them on
    // the way to a number. getObjectValue accepts them as well, so the owner must expect such text
    // when it converts.
    for (std::size_t i = 0; i < partial.size(); ++i) {
        const char c = partial[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            if (!mFloat || point) return false;
            point = true;
            continue;
        }
        if (c == '-') {
            if (!mNegative || i != 0) return false;
            continue;
        }
        // Anything else, non-ASCII digits included.
        return false;
    }
    return true;
}

bool NumberFieldFormatterC1400::getObjectValue(cf::Value* value, const std::string& text, std::string*) const {
    if (value) *value = cf::Value(text);
    return true;
}

std::string NumberFieldFormatterC1400::stringForObjectValue(const cf::Value& value) const {
    return textOfObject(value);
}

// ---- StringFormatterC1400

StringFormatterC1400::StringFormatterC1400(std::int32_t maxLength) : mMaxLength(widen(maxLength)) {}

bool StringFormatterC1400::isPartialStringValid(const std::string& partial, std::optional<std::string>* replacement,
                                                std::string*) const {
    if (partial.empty()) return true;
    if (ui::TextMetrics::utf16Length(partial) <= mMaxLength) return true;
    // The cut text goes out together with the false result: for limit 3, "abcdef" is refused and
    // "abc" proposed.
    if (replacement) *replacement = headOfText(partial, mMaxLength);
    return false;
}

bool StringFormatterC1400::getObjectValue(cf::Value* value, const std::string& text, std::string*) const {
    if (value) *value = cf::Value(text);
    return true;
}

std::string StringFormatterC1400::stringForObjectValue(const cf::Value& value) const { return textOfObject(value); }
