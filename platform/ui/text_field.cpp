/*
 * Draws text fields and lets the user edit them. The cell keeps the text, its look and a value
 * object, and draws them while nobody is editing. When a field gets the focus, attach() puts the
 * window's editor inside it as a subview; edits then pass through replaceSelection(), which asks
 * the field and the formatter and writes the result to the cell as the live value. finish() takes
 * the editor out, commits the text and has the field tell observers, delegate and action. Offsets
 * into the text are bytes, kept on UTF-8 character boundaries.
 */
#include "platform/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// The text's insets inside the frame, in points.
constexpr double kBezelInsetX = 3, kBezelInsetY = 3;
constexpr double kBorderInsetX = 2, kBorderInsetY = 1;
constexpr double kPlainInsetX = 2, kPlainInsetY = 0;

const Color kBezelBorder = Color::colorWithCalibratedWhite(0.6, 1);

// In UTF-8 every byte of a character after its first has the top bits 10: é is C3 A9, and A9 & C0
// gives 80.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps over one whole character: from 0 in é, two bytes long, it gives 2. At the end it stays
// there, so a loop over the text must test for the end itself.
std::size_t nextBoundary(const std::string& s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && isContinuation(s[i])) ++i;
    return i;
}

std::size_t previousBoundary(const std::string& s, std::size_t i) {
    if (i == 0) return 0;
    i = std::min(i, s.size()) - 1;
    while (i > 0 && isContinuation(s[i])) --i;
    return i;
}

// Moves an index inside a character back to its start, as 1 in é becomes 0, and an index past the
// end to the end.
std::size_t snapToBoundary(const std::string& s, std::size_t i) {
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && isContinuation(s[i])) --i;
    return i;
}

void postField(const char* name, TextField* field, cf::Dictionary info = cf::Dictionary::null()) {
    ns::NotificationCenter::defaultCenter().post(name, field, std::move(info));
}

}  // namespace

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard board;
    return board;
}

// ---- TextFieldCell

TextFieldCell::TextFieldCell(std::string text) : Cell(std::move(text)) { setAlignment(LeftTextAlignment); }

void TextFieldCell::setEditable(bool on) {
    editable_ = on;
    changed();
}

void TextFieldCell::setBezeled(bool on) {
    bezeled_ = on;
    changed();
}

void TextFieldCell::setBezelStyle(TextFieldBezelStyle s) {
    bezelStyle_ = s;
    changed();
}

void TextFieldCell::setBordered(bool on) {
    bordered_ = on;
    changed();
}

void TextFieldCell::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    changed();
}

void TextFieldCell::setBackgroundColor(const Color& c) {
    background_ = c;
    changed();
}

void TextFieldCell::setTextColor(const Color& c) {
    textColor_ = c;
    changed();
}

void TextFieldCell::setPlaceholderString(const std::string& s) {
    placeholder_ = s;
    changed();
}

void TextFieldCell::setScrollable(bool on) {
    scrollable_ = on;
    if (on) wraps_ = false;
    changed();
}

// Wrapping and scrolling exclude each other here: turning one on turns the other off, while
// turning one off leaves the other as it was.
void TextFieldCell::setWraps(bool on) {
    wraps_ = on;
    if (on) scrollable_ = false;
    changed();
}

void TextFieldCell::setLineBreakMode(LineBreakMode m) {
    lineBreak_ = m;
    wraps_ = m == LineBreakByWordWrapping || m == LineBreakByCharWrapping;
    changed();
}

void TextFieldCell::setTitleWithMnemonic(const std::string& title) {
    std::string shown;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '&') {
            // The second ampersand of a pair is consumed, so && shows one; a lone or trailing one
            // is dropped.
            if (i + 1 < title.size() && title[i + 1] == '&') shown += '&', ++i;
            continue;
        }
        shown += title[i];
    }
    setTitle(shown);
}

void TextFieldCell::setFormatter(std::shared_ptr<Formatter> f) {
    formatter_ = std::move(f);
    if (formatter_ && hasObject_) Cell::setTitle(formatter_->stringForObjectValue(object_));
    changed();
}

// With a formatter the current text is parsed on each call; if that fails, the last object set is
// the answer, or an empty value when there is none. setTitle() clears hasObject_ when the text
// changes, so an outdated object is not given for new text.
cf::Value TextFieldCell::objectValue() const {
    if (formatter_) {
        cf::Value v;
        std::string error;
        if (formatter_->getObjectValue(&v, title(), &error)) return v;
        return hasObject_ ? object_ : cf::Value();
    }
    return hasObject_ ? object_ : cf::Value(title());
}

void TextFieldCell::setObjectValue(const cf::Value& v) {
    object_ = v;
    hasObject_ = true;
    const std::string text = formatter_ ? formatter_->stringForObjectValue(v) : Formatter().stringForObjectValue(v);
    // Cell::setTitle goes first: the setTitle below then finds the text unchanged and leaves
    // hasObject_ set. The other order would drop the object just stored.
    Cell::setTitle(text);
    setTitle(text);  // the editor, when the field is being edited
}

void TextFieldCell::setTitle(const std::string& title) {
    if (title != this->title()) hasObject_ = false;
    Cell::setTitle(title);
    // Set in code while the field is edited: the editor shows it.
    if (auto* field = dynamic_cast<TextField*>(controlView())) {
        if (FieldEditor* editor = field->currentEditor(); editor && editor->string() != title) editor->setString(title);
    }
}

// A bezel takes precedence over a border. In a bezeled 200 × 22 frame the text gets 194 × 16,
// moved in by 3 each way; a frame smaller than its insets gives 0 and not a negative size.
Rect TextFieldCell::titleRectForBounds(const Rect& bounds) const {
    double x = kPlainInsetX, y = kPlainInsetY;
    if (bezeled_)
        x = kBezelInsetX, y = kBezelInsetY;
    else if (bordered_)
        x = kBorderInsetX, y = kBorderInsetY;
    return Rect(bounds.minX() + x, bounds.minY() + y, std::max(0.0, bounds.width() - 2 * x),
                std::max(0.0, bounds.height() - 2 * y));
}

Size TextFieldCell::cellSize() const {
    TextMetrics& m = TextMetrics::shared();
    // Measures the insets on a 100 × 100 sample, so they stay defined in one place: with a bezel
    // 94 is left, and dx and dy are 6.
    const Rect inset = titleRectForBounds(Rect(0, 0, 100, 100));
    const double dx = 100 - inset.width(), dy = 100 - inset.height();
    return Size{std::ceil(m.width(title(), font())) + dx, m.lineHeight(font()) + dy};
}

Size TextFieldCell::cellSizeForBounds(const Rect& bounds) const {
    const Size natural = cellSize();
    if (!wraps_ || natural.width <= bounds.width()) return natural;
    const Rect inner = titleRectForBounds(bounds);
    const Size wrapped = TextMetrics::shared().wrappedSize(title(), font(), inner.width());
    return Size{std::min(natural.width, bounds.width()), wrapped.height + (bounds.height() - inner.height())};
}

// Keeps the last layout and returns it while text, width, font and mode are the same. The
// reference points into that cache and holds until a call with other values rebuilds it.
const std::vector<std::string>& TextFieldCell::shownLines(const std::string& text, double width) const {
    const int mode = wraps_ ? -2 : lineBreak_;
    if (layout_.text == text && layout_.width == width && layout_.font == font() && layout_.mode == mode)
        return layout_.lines;
    ++layouts_;
    TextMetrics& m = TextMetrics::shared();
    layout_ = Layout{text, width, font(), mode, {}};
    if (wraps_) {
        for (const TextLine& line : m.wrap(text, font(), width))
            layout_.lines.push_back(TextMetrics::substring(text, line.range));
    } else if (lineBreak_ == LineBreakByClipping || lineBreak_ == LineBreakByWordWrapping ||
               lineBreak_ == LineBreakByCharWrapping) {
        // Reached by clipping, or by a wrapping mode when wraps_ was turned off afterwards: the
        // line stays whole and the clip in the drawing code cuts it.
        layout_.lines.push_back(text);
    } else {
        layout_.lines.push_back(m.truncate(text, font(), width, lineBreak_));
    }
    return layout_.lines;
}

void TextFieldCell::drawWithFrame(const Rect& cellFrame, View* controlView) {
    if (!controlView) return;
    // Half a point inward puts the 1-point stroke on whole points instead of across two.
    const Rect r = InsetRect(IntegralRect(cellFrame), 0.5, 0.5);
    if (bezeled_) {
        (drawsBackground_ ? background_ : Color::whiteColor()).setFill();
        BezierPath path = bezelStyle_ == TextFieldRoundedBezel
                              ? BezierPath::bezierPathWithRoundedRect(r, r.height() / 2, r.height() / 2)
                              : BezierPath::bezierPathWithRect(r);
        path.fill();
        (isEnabled() ? kBezelBorder : Color::colorWithCalibratedWhite(0.8, 1)).setStroke();
        path.setLineWidth(1);
        path.stroke();
    } else {
        if (drawsBackground_) {
            background_.setFill();
            RectFill(cellFrame);
        }
        if (bordered_) {
            Color::blackColor().setFill();
            FrameRect(cellFrame);
        }
    }
    drawInteriorWithFrame(cellFrame, controlView);
}

void TextFieldCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView) {
    if (auto* field = dynamic_cast<TextField*>(controlView); field && field->currentEditor())
        return;  // the editor draws
    const Rect r = titleRectForBounds(cellFrame);
    const bool placeholder = title().empty();
    const std::string& text = placeholder ? placeholder_ : title();
    if (text.empty() || r.width() <= 0) return;
    TextMetrics& m = TextMetrics::shared();
    const double h = m.lineHeight(font());
    const Color colour = placeholder   ? Color::disabledControlTextColor()
                         : isEnabled() ? textColor_
                                       : Color::disabledControlTextColor();
    const bool flipped = controlView->isFlipped();
    GraphicsContext::saveGraphicsState();
    RectClip(cellFrame);
    // top is the upper edge of the next line and moves down the view by h in either orientation.
    // Unflipped, a text rectangle from 3 to 19 with 14-point lines puts the first line at 19 - 14
    // = 5.
    double top = flipped ? r.minY() : r.maxY();
    for (const std::string& line : shownLines(text, r.width())) {
        const double w = m.width(line, font());
        double x = r.minX();
        if (alignment() == CenterTextAlignment) x = r.minX() + (r.width() - w) / 2;
        if (alignment() == RightTextAlignment) x = r.maxX() - w;
        drawString(line, Point{std::round(x), flipped ? top : top - h}, font(), colour);
        top += flipped ? h : -h;
    }
    GraphicsContext::restoreGraphicsState();
}

// ---- TextField

TextField::TextField(const Rect& frame) : Control(frame, std::make_shared<TextFieldCell>()) {
    textFieldCell()->setEditable(true);
    textFieldCell()->setBezeled(true);
    textFieldCell()->setDrawsBackground(true);
}

std::shared_ptr<TextField> TextField::label(const Rect& frame, const std::string& text) {
    auto f = std::make_shared<TextField>(frame);
    TextFieldCell* c = f->textFieldCell();
    c->setEditable(false);
    // This keeps a label out of the focus: acceptsFirstResponder() and editorForFirstResponder()
    // both test it.
    c->setSelectable(false);
    c->setBezeled(false);
    c->setDrawsBackground(false);
    c->setTitle(text);
    return f;
}

void TextField::setCell(std::shared_ptr<Cell> cell) {
    if (!std::dynamic_pointer_cast<TextFieldCell>(cell)) return;
    Control::setCell(std::move(cell));
}

// Looks for the editor among the subviews instead of storing it, so the answer turns to null by
// itself once finish() has detached the editor.
FieldEditor* TextField::currentEditor() const {
    for (const auto& sub : subviews()) {
        if (auto* e = dynamic_cast<FieldEditor*>(sub.get()); e && e->delegate() == this) return e;
    }
    return nullptr;
}

void TextField::selectText(Responder*) {
    if (Window* w = window()) {
        if (!currentEditor()) w->makeFirstResponder(this);
        if (FieldEditor* e = currentEditor()) e->selectAll();
    }
}

// Commits the text and does not drop it: finish() runs as for any other end and, being forced,
// goes through even when the field objects. True as well when nothing is being edited.
bool TextField::abortEditing() {
    FieldEditor* e = currentEditor();
    return !e || e->finish(OtherTextMovement, true);
}

bool TextField::acceptsFirstResponder() { return isEnabled() && isSelectable(); }

View* TextField::editorForFirstResponder() {
    Window* w = window();
    if (!w || !isSelectable()) return nullptr;
    FieldEditor* editor = w->fieldEditor(true);
    editor->attach(this);
    return editor;
}

bool TextField::showsExteriorFocusRing() const {
    Window* w = window();
    return focusRingType_ != FocusRingTypeNone && currentEditor() && w && w->isKeyWindow();
}

bool TextField::textShouldBeginEditing(FieldEditor* editor) {
    if (!isEditable()) return false;
    return !delegate_ || delegate_->controlTextShouldBeginEditing(this, editor);
}

// The formatter comes first: text it cannot read holds the focus unless the delegate accepts it
// through didFailToFormatString(). After that the delegate's general answer decides.
bool TextField::textShouldEndEditing(FieldEditor* editor) {
    if (Formatter* f = formatter()) {
        cf::Value v;
        std::string error;
        if (!f->getObjectValue(&v, editor->string(), &error) &&
            !(delegate_ && delegate_->didFailToFormatString(this, editor->string(), error)))
            return false;
    }
    return !delegate_ || delegate_->controlTextShouldEndEditing(this, editor);
}

void TextField::textDidBeginEditing() {
    // A handler may release the last reference to the field; keep holds it until the delegate call
    // is over.
    std::shared_ptr<Responder> keep = keepAlive();
    postField(kControlTextDidBeginEditingNotification, this);
    if (delegate_) delegate_->controlTextDidBeginEditing(this);
}

void TextField::textDidChange() {
    std::shared_ptr<Responder> keep = keepAlive();
    postField(kControlTextDidChangeNotification, this);
    if (delegate_) delegate_->controlTextDidChange(this);
}

void TextField::textDidEndEditing(int movement) {
    std::shared_ptr<Responder> keep = keepAlive();
    cf::Dictionary info;
    info.set("NSTextMovement", cf::Value(movement));
    postField(kControlTextDidEndEditingNotification, this, info);
    if (delegate_) delegate_->controlTextDidEndEditing(this, movement);
    // The action comes last, after observers and delegate have seen the committed value. Return
    // sends it in any case, other movements only with the cell's flag.
    if (movement == ReturnTextMovement || textFieldCell()->sendsActionOnEndEditing())
        sendAction(cell()->action(), target());
}

void TextField::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    if (FieldEditor* editor = currentEditor()) editor->mouseDown(e);
}

void TextField::setFrameSize(const Size& size) {
    Control::setFrameSize(size);
    if (FieldEditor* e = currentEditor()) e->setFrame(textFieldCell()->titleRectForBounds(bounds()));
}

// ---- FieldEditor

void FieldEditor::attach(TextField* field) {
    // The same editor moves from field to field, so a session in another field is ended first and
    // its text committed; a refusal does not hold here.
    if (TextField* old = field_.get(); old && old != field) finish(OtherTextMovement, true);
    field_.reset(field);
    text_ = field->stringValue();
    selStart_ = 0;
    // The whole text is selected, so the first key typed replaces it.
    selLength_ = text_.size();
    began_ = false;
    renewed_ = false;
    setFrame(field->textFieldCell()->titleRectForBounds(field->bounds()));
    if (superview() != field) field->addSubview(sharedView());
    field->setNeedsDisplay(true);
    // The negative inset widens the area by 4 points on each side, for the ring outside the field.
    if (View* s = field->superview()) s->setNeedsDisplayInRect(InsetRect(field->frame(), -4, -4));
}

// Changes the editor's text alone, with no formatter, notification or begin question. The caret
// keeps its offset if the new text is long enough: 2 after ab is 2 in 300.
void FieldEditor::setString(const std::string& s) {
    text_ = s;
    selStart_ = std::min(selStart_, text_.size());
    selStart_ = snapToBoundary(text_, selStart_);
    selLength_ = 0;
    setNeedsDisplay(true);
}

void FieldEditor::setSelectedRange(std::size_t start, std::size_t length) {
    start = snapToBoundary(text_, start);
    const std::size_t end = snapToBoundary(text_, std::min(text_.size(), start + length));
    selStart_ = start;
    selLength_ = end - start;
    setNeedsDisplay(true);
}

void FieldEditor::selectAll() { setSelectedRange(0, text_.size()); }

// Typing, deleting and pasting all come through here. It builds the whole proposed text, with
// eraseBefore and eraseAfter counted in bytes outside the selection, has it judged and then stores
// it. False means this edit was not applied.
bool FieldEditor::replaceSelection(const std::string& s, std::size_t eraseBefore, std::size_t eraseAfter) {
    TextField* f = field_.get();
    if (!f) return false;
    std::shared_ptr<Responder> keepField = f->keepAlive();
    std::shared_ptr<Responder> keep = keepAlive();
    if (!began_) {
        // Asked at the first change and not at focus. After a refusal began_ stays false, so the
        // next key asks again.
        if (!f->textShouldBeginEditing(this)) return false;
        // Set before the handlers run, so an edit made from one of them does not begin a second
        // time.
        began_ = true;
        f->textDidBeginEditing();
        if (field_.get() != f) return false;  // the handler ended the session
    }
    // With abc and the caret at 2, a backward delete of 1 gives start 1 and end 2, so ac is left
    // with the caret at 1.
    const std::size_t start = selStart_ - std::min(eraseBefore, selStart_);
    const std::size_t end = std::min(text_.size(), selStart_ + selLength_ + eraseAfter);
    std::string proposed = text_.substr(0, start) + s + text_.substr(end);
    std::size_t caret = start + s.size();
    if (Formatter* formatter = f->formatter()) {
        std::optional<std::string> replacement;
        std::string error;
        if (!formatter->isPartialStringValid(proposed, &replacement, &error)) {
            if (!replacement) return false;
            proposed = *replacement;
            caret = std::min(caret, proposed.size());
        }
    }
    // Stored before the cell's title, so that setTitle() sees the two agree and does not call
    // setString() back. textDidChange() comes last, because its handlers may set another text or
    // end the session.
    text_ = proposed;
    selStart_ = snapToBoundary(text_, caret);
    selLength_ = 0;
    f->textFieldCell()->setTitle(text_);  // the live value
    setNeedsDisplay(true);
    f->textDidChange();
    return true;
}

bool FieldEditor::insertText(const std::string& s) { return replaceSelection(s, 0, 0); }

bool FieldEditor::deleteBackward() {
    if (selLength_ > 0) return replaceSelection("", 0, 0);
    if (selStart_ == 0) return false;
    return replaceSelection("", selStart_ - previousBoundary(text_, selStart_), 0);
}

bool FieldEditor::deleteForward() {
    if (selLength_ > 0) return replaceSelection("", 0, 0);
    if (selStart_ >= text_.size()) return false;
    return replaceSelection("", 0, nextBoundary(text_, selStart_) - selStart_);
}

void FieldEditor::copy() {
    if (selLength_ > 0) Pasteboard::generalPasteboard().setString(text_.substr(selStart_, selLength_));
}

void FieldEditor::cut() {
    if (selLength_ == 0) return;
    copy();
    replaceSelection("", 0, 0);
}

void FieldEditor::paste() {
    // A single-line editor takes the first line only.
    std::string s = Pasteboard::generalPasteboard().string();
    if (const std::size_t nl = s.find_first_of("\r\n"); nl != std::string::npos) s.resize(nl);
    // An empty first line still removes a selection; with neither text nor selection there is no
    // edit to ask about.
    if (!s.empty() || selLength_ > 0) replaceSelection(s, 0, 0);
}

bool FieldEditor::resignFirstResponder() {
    // finish() sets ending_ while it removes this view, so a call that arrives during the removal
    // does not start a second end.
    if (ending_ || !field_.get()) return true;
    return finish(OtherTextMovement, false);
}

bool FieldEditor::finish(int movement, bool force) {
    TextField* f = field_.get();
    if (!f) return true;
    std::shared_ptr<Responder> keepField = f->keepAlive();
    std::shared_ptr<Responder> keep = keepAlive();
    // The session renewed after a Return ends quietly when nothing was typed: its text was committed.
    const bool quiet = renewed_ && !began_ && movement == OtherTextMovement;
    // Forced (the window closes): the field is still asked, but its refusal does not hold.
    if (!quiet && !f->textShouldEndEditing(this) && !force) return false;
    ending_ = true;
    const std::string text = text_;
    // Cleared before the commit and the callbacks, so the field counts as not edited: setTitle()
    // below finds no editor to update, and a handler can start a new session. The text was copied
    // first for the same reason.
    field_.reset();
    began_ = false;
    renewed_ = false;
    removeFromSuperview();
    ending_ = false;
    f->setNeedsDisplay(true);
    if (View* s = f->superview()) s->setNeedsDisplayInRect(InsetRect(f->frame(), -4, -4));
    if (quiet) return true;
    // The committed value: the formatter's reading of the text, shown as it formats it.
    TextFieldCell* cell = f->textFieldCell();
    cf::Value value;
    std::string error;
    // With a formatter that reads digits, the text 47 is stored as the value 47. Text it cannot
    // read gets here on a forced end or with the delegate's consent, and is kept as typed.
    if (Formatter* formatter = cell->formatter(); formatter && formatter->getObjectValue(&value, text, &error)) {
        cell->setObjectValue(value);
    } else {
        cell->setTitle(text);
    }
    f->textDidEndEditing(movement);
    return true;
}

void FieldEditor::keyDown(const Event& e) {
    TextField* f = field_.get();
    if (!f) return Responder::keyDown(e);
    std::shared_ptr<Responder> keepField = f->keepAlive();
    std::shared_ptr<Responder> keep = keepAlive();
    const std::string& k = e.characters();
    const unsigned mods = e.modifierFlags();
    // Read before finish(), whose handlers may move the field to another window or take it out.
    Window* w = f->window();
    if (k == "\r" || k == kEnterCharacter) {
        if (!finish(ReturnTextMovement, false)) return;
        if (w && f->window() == w) {
            w->makeFirstResponder(f);
            // Marks the new session as a continuation, so that leaving it without typing brings no
            // second commit.
            if (FieldEditor* again = f->currentEditor()) again->renewed_ = true;
        }
        if (Responder* next = f->nextResponder()) next->keyDown(e);  // the default button
        return;
    }
    if (k == "\t" || k == kBacktabCharacter) {
        const bool back = k == kBacktabCharacter || (mods & ShiftKeyMask);
        if (!finish(back ? BacktabTextMovement : TabTextMovement, false)) return;
        if (!w || f->window() != w) return;
        View* next = back ? w->selectKeyViewPrecedingView(f) : w->selectKeyViewFollowingView(f);
        // finish() has already removed the editor, so with nowhere else to go the field takes the
        // focus again.
        if (!next || next == f) w->makeFirstResponder(f);
        return;
    }
    if (mods & CommandKeyMask) {
        if (k == "a") return selectAll();
        if (k == "c") return copy();
        if (k == "x") return cut();
        if (k == "v") return paste();
        return Responder::keyDown(e);
    }
    if (k == "\x7f" || k == "\b") {
        deleteBackward();
        return;
    }
    if (k == kForwardDeleteKey) {
        deleteForward();
        return;
    }
    if (k == kLeftArrowKey || k == kRightArrowKey || k == kHomeKey || k == kEndKey || k == kUpArrowKey ||
        k == kDownArrowKey) {
        // With a selection the left and right arrows go to its edge: for bytes 1 to 3, left gives
        // 1 and right 3.
        std::size_t caret = selStart_;
        if (k == kLeftArrowKey) caret = selLength_ > 0 ? selStart_ : previousBoundary(text_, selStart_);
        if (k == kRightArrowKey) caret = selLength_ > 0 ? selStart_ + selLength_ : nextBoundary(text_, selStart_);
        if (k == kHomeKey || k == kUpArrowKey) caret = 0;
        if (k == kEndKey || k == kDownArrowKey) caret = text_.size();
        setSelectedRange(caret, 0);
        return;
    }
    // Comes after the tests above, since Return, Tab and Backspace are below 0x20 too. The
    // two-byte prefix is the UTF-8 start of U+F700 to U+F73F, in the private range that AppKit
    // uses for function keys.
    if (k.empty() || static_cast<unsigned char>(k[0]) < 0x20 || k.rfind("\xef\x9c", 0) == 0) {
        Responder::keyDown(e);  // Escape and other keys go on (the cancel button)
        return;
    }
    insertText(k);
}

double FieldEditor::textOffset() const {
    TextField* f = field_.get();
    if (!f) return 0;
    TextMetrics& m = TextMetrics::shared();
    const double w = m.width(text_, f->font());
    const double room = bounds().width();
    if (w <= room) {
        if (f->alignment() == CenterTextAlignment) return (room - w) / 2;
        if (f->alignment() == RightTextAlignment) return room - w;
        return 0;
    }
    // Too long: the caret stays in view.
    const double caretX = m.width(text_.substr(0, selStart_ + selLength_), f->font());
    // In 100 points of room with the caret at 250 the offset is 100 - 2 - 250 = -152, which shows
    // the caret at 98. A caret near the start gives 0, so no gap opens on the left.
    return std::min(0.0, room - 2 - caretX);
}

std::size_t FieldEditor::caretAt(const Point& p) const {
    TextField* f = field_.get();
    if (!f) return 0;
    TextMetrics& m = TextMetrics::shared();
    const double x = p.x - textOffset();
    std::size_t best = 0;
    double bestDistance = std::abs(x);
    // Tries the character boundaries in turn and keeps the nearest. With boundaries at 0, 8 and 16
    // points, a click at 11 gives the one at 8. Empty text skips the loop, since i is not above
    // best, and the break ends it where nextBoundary() would stay.
    for (std::size_t i = nextBoundary(text_, 0); i <= text_.size() && i > best; i = nextBoundary(text_, i)) {
        const double d = std::abs(m.width(text_.substr(0, i), f->font()) - x);
        if (d < bestDistance) bestDistance = d, best = i;
        if (i == text_.size()) break;
    }
    return best;
}

void FieldEditor::mouseDown(const Event& e) {
    if (!field_.get()) return;
    if (e.clickCount() >= 2) return selectAll();
    const Point p = convertPointFromView(e.locationInWindow(), nullptr);
    setSelectedRange(caretAt(p), 0);
}

void FieldEditor::drawRect(const Rect&) {
    TextField* f = field_.get();
    if (!f) return;
    TextMetrics& m = TextMetrics::shared();
    const Font& font = f->font();
    const Rect b = bounds();
    const double h = m.lineHeight(font);
    const double y = b.maxY() - h;
    const double x0 = b.minX() + textOffset();
    const bool key = window() && window()->isKeyWindow();
    if (selLength_ > 0) {
        // Both edges are measured from the start of the text and not from the selected part alone,
        // so they fall where the caret would stand.
        const double a = m.width(text_.substr(0, selStart_), font);
        const double z = m.width(text_.substr(0, selStart_ + selLength_), font);
        (key ? Color::selectedControlColor() : Color::colorWithCalibratedWhite(0.85, 1)).setFill();
        RectFill(Rect(x0 + a, y, z - a, h));
    }
    drawString(text_, Point{std::round(x0), y}, font,
               f->isEnabled() ? f->textColor() : Color::disabledControlTextColor());
    if (selLength_ == 0 && key) {
        const double cx = std::round(x0 + m.width(text_.substr(0, selStart_), font));
        Color::blackColor().setFill();
        RectFill(Rect(cx, y, 1, h));
    }
}

}  // namespace ui
