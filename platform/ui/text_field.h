// Text fields: labels and editable fields, the window's field editor and the key-view loop.
//
// Editing: when an editable (or selectable) field becomes first responder, the window's one field
// editor takes its place as first responder, with the field as its delegate; the field's string
// value is the live text meanwhile. The first keystroke asks textShouldBeginEditing (NO refuses
// the keystroke) and then begins; every change (keystroke, paste, deletion) passes the field's
// formatter as a whole proposed text, then didChange. Editing ends on Return, Enter, Tab, Backtab,
// makeFirstResponder of another responder or nil, and the window's close: textShouldEndEditing
// (NO: editing goes on and makeFirstResponder answers NO), didEnd, then the action (always on
// Return; otherwise when the cell sends on end of editing). After Return the key goes on to the
// window's default button and the field keeps the editor, in a new session that begins at the next
// keystroke; Tab and Backtab move along the key-view loop.
#pragma once

#include <memory>
#include <string>

#include "platform/cf/value.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/formatter.h"
#include "platform/ui/text_metrics.h"

namespace ui {

class TextField;
class FieldEditor;

inline constexpr const char* kControlTextDidBeginEditingNotification = "NSControlTextDidBeginEditingNotification";
inline constexpr const char* kControlTextDidChangeNotification = "NSControlTextDidChangeNotification";
inline constexpr const char* kControlTextDidEndEditingNotification = "NSControlTextDidEndEditingNotification";

// How editing ended ("NSTextMovement" in the did-end notification's userInfo).
enum TextMovement {
    IllegalTextMovement = 0,
    ReturnTextMovement = 0x10,
    TabTextMovement = 0x11,
    BacktabTextMovement = 0x12,
    OtherTextMovement = 0,
};

enum FocusRingType { FocusRingTypeDefault = 0, FocusRingTypeNone = 1, FocusRingTypeExterior = 2 };
enum TextFieldBezelStyle { TextFieldSquareBezel = 0, TextFieldRoundedBezel = 1 };

// The keys the field editor knows besides text (AppKit's function-key characters, UTF-8).
inline constexpr const char* kUpArrowKey = "\xef\x9c\x80";
inline constexpr const char* kDownArrowKey = "\xef\x9c\x81";
inline constexpr const char* kLeftArrowKey = "\xef\x9c\x82";
inline constexpr const char* kRightArrowKey = "\xef\x9c\x83";
inline constexpr const char* kHomeKey = "\xef\x9c\xa9";
inline constexpr const char* kEndKey = "\xef\x9c\xab";
inline constexpr const char* kForwardDeleteKey = "\xef\x9c\xa8";
inline constexpr const char* kEnterCharacter = "\x03";
inline constexpr const char* kBacktabCharacter = "\x19";

// The notification's object is the field; "NSFieldEditor" is not carried (ask currentEditor).
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool controlTextShouldBeginEditing(TextField*, FieldEditor*) { return true; }
    virtual bool controlTextShouldEndEditing(TextField*, FieldEditor*) { return true; }
    virtual void controlTextDidBeginEditing(TextField*) {}
    virtual void controlTextDidChange(TextField*) {}
    virtual void controlTextDidEndEditing(TextField*, int /*movement*/) {}
    // A finished text the formatter refused: true takes it as it is.
    virtual bool didFailToFormatString(TextField*, const std::string& /*text*/, const std::string& /*error*/) {
        return false;
    }
};

class TextFieldCell : public Cell {
public:
    explicit TextFieldCell(std::string text = {});

    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool on) { selectable_ = on; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool on);
    TextFieldBezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(TextFieldBezelStyle s);
    bool isBordered() const { return bordered_; }
    void setBordered(bool on);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const std::string& s);
    bool isScrollable() const { return scrollable_; }
    void setScrollable(bool on);
    bool wraps() const { return wraps_; }
    void setWraps(bool on);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m);
    bool sendsActionOnEndEditing() const { return sendsOnEnd_; }
    void setSendsActionOnEndEditing(bool on) { sendsOnEnd_ = on; }
    // A title with "&" marking the mnemonic: shown without it ("&&" is one "&").
    void setTitleWithMnemonic(const std::string& title);

    Formatter* formatter() const { return formatter_.get(); }
    void setFormatter(std::shared_ptr<Formatter> f);
    // The value behind the text: the formatter's reading of it, else the text.
    cf::Value objectValue() const;
    void setObjectValue(const cf::Value& v);
    void setTitle(const std::string& title) override;

    Size cellSize() const override;
    Size cellSizeForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    // The text's rectangle inside the frame (the bezel's inset).
    Rect titleRectForBounds(const Rect& bounds) const;

    // The shown lines are laid out once per text, font, width and mode.
    int layoutCount() const { return layouts_; }

private:
    struct Layout {
        std::string text;
        double width = -1;
        Font font;
        int mode = -1;
        std::vector<std::string> lines;
    };
    const std::vector<std::string>& shownLines(const std::string& text, double width) const;

    bool editable_ = false;
    bool selectable_ = false;
    bool bezeled_ = false;
    TextFieldBezelStyle bezelStyle_ = TextFieldSquareBezel;
    bool bordered_ = false;
    bool drawsBackground_ = false;
    Color background_ = Color::whiteColor();
    Color textColor_ = Color::controlTextColor();
    std::string placeholder_;
    bool scrollable_ = false;
    bool wraps_ = true;
    LineBreakMode lineBreak_ = LineBreakByWordWrapping;
    bool sendsOnEnd_ = false;
    std::shared_ptr<Formatter> formatter_;
    cf::Value object_;
    bool hasObject_ = false;
    mutable Layout layout_;
    mutable int layouts_ = 0;
};

class TextField : public Control {
public:
    explicit TextField(const Rect& frame = Rect());

    TextFieldCell* textFieldCell() const { return static_cast<TextFieldCell*>(cell()); }
    void setCell(std::shared_ptr<Cell> cell) override;  // text field cells only

    // A label: no bezel, no background, neither editable nor selectable.
    static std::shared_ptr<TextField> label(const Rect& frame, const std::string& text);

    bool isEditable() const { return textFieldCell()->isEditable(); }
    void setEditable(bool on) { textFieldCell()->setEditable(on); }
    bool isSelectable() const { return textFieldCell()->isSelectable(); }
    void setSelectable(bool on) { textFieldCell()->setSelectable(on); }
    void setBezeled(bool on) { textFieldCell()->setBezeled(on); }
    bool isBezeled() const { return textFieldCell()->isBezeled(); }
    void setBezelStyle(TextFieldBezelStyle s) { textFieldCell()->setBezelStyle(s); }
    void setBordered(bool on) { textFieldCell()->setBordered(on); }
    bool isBordered() const { return textFieldCell()->isBordered(); }
    void setDrawsBackground(bool on) { textFieldCell()->setDrawsBackground(on); }
    bool drawsBackground() const { return textFieldCell()->drawsBackground(); }
    void setBackgroundColor(const Color& c) { textFieldCell()->setBackgroundColor(c); }
    Color backgroundColor() const { return textFieldCell()->backgroundColor(); }
    void setTextColor(const Color& c) { textFieldCell()->setTextColor(c); }
    Color textColor() const { return textFieldCell()->textColor(); }
    void setPlaceholderString(const std::string& s) { textFieldCell()->setPlaceholderString(s); }
    void setTitleWithMnemonic(const std::string& s) { textFieldCell()->setTitleWithMnemonic(s); }
    void setFormatter(std::shared_ptr<Formatter> f) { textFieldCell()->setFormatter(std::move(f)); }
    Formatter* formatter() const { return textFieldCell()->formatter(); }
    cf::Value objectValue() const { return textFieldCell()->objectValue(); }
    void setObjectValue(const cf::Value& v) { textFieldCell()->setObjectValue(v); }
    FocusRingType focusRingType() const { return focusRingType_; }
    void setFocusRingType(FocusRingType t) { focusRingType_ = t; }

    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* delegate() const { return delegate_; }

    // The field editor while this field is being edited.
    FieldEditor* currentEditor() const;
    // Starts editing with the whole text selected (makes the field first responder).
    void selectText(Responder* sender = nullptr);
    // Ends editing as if focus went elsewhere; false when the field refuses.
    bool abortEditing();

    // Overrides of the editor's delegate calls.
    virtual bool textShouldBeginEditing(FieldEditor* editor);
    virtual bool textShouldEndEditing(FieldEditor* editor);
    virtual void textDidBeginEditing();
    virtual void textDidChange();
    virtual void textDidEndEditing(int movement);

    bool acceptsFirstResponder() override;
    View* editorForFirstResponder() override;
    bool needsPanelToBecomeKey() override { return isEditable(); }
    bool acceptsFirstMouse(const Event*) override { return isEditable(); }
    bool showsExteriorFocusRing() const override;
    void mouseDown(const Event& e) override;
    void setFrameSize(const Size& size) override;

private:
    TextFieldDelegate* delegate_ = nullptr;
    FocusRingType focusRingType_ = FocusRingTypeDefault;
};

// The one single-line editor of a window.
class FieldEditor : public View {
public:
    FieldEditor() = default;

    TextField* delegate() const { return field_.get(); }
    const std::string& string() const { return text_; }
    void setString(const std::string& s);
    // Byte offsets into the UTF-8 text, on character boundaries.
    std::size_t selectionStart() const { return selStart_; }
    std::size_t selectionLength() const { return selLength_; }
    void setSelectedRange(std::size_t start, std::size_t length);
    void selectAll();
    // Replaces the selection as typing does (begin, formatter, did-change); false when refused.
    bool insertText(const std::string& s);
    bool deleteBackward();
    bool deleteForward();
    void paste();
    void copy();
    void cut();
    bool hasBegun() const { return began_; }

    bool acceptsFirstResponder() override { return field_.get() != nullptr; }
    bool resignFirstResponder() override;
    void keyDown(const Event& e) override;
    void mouseDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;
    bool isFlipped() const override { return false; }

    // Field and window calls.
    void attach(TextField* field);
    // Ends the session: asks the field unless forced; false when it refuses.
    bool finish(int movement, bool force);

private:
    bool replaceSelection(const std::string& s, std::size_t eraseBefore, std::size_t eraseAfter);
    std::size_t caretAt(const Point& p) const;
    double textOffset() const;

    ResponderRef<TextField> field_;
    std::string text_;
    std::size_t selStart_ = 0;
    std::size_t selLength_ = 0;
    bool began_ = false;
    bool ending_ = false;
    bool renewed_ = false;  // the session after a Return: ends silently when nothing was typed
};

// The text that copy, cut and paste share.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();
    const std::string& string() const { return text_; }
    void setString(const std::string& s) { text_ = s; }
    void clearContents() { text_.clear(); }

private:
    std::string text_;
};

}  // namespace ui
