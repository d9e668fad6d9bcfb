// Views: a retained tree of rectangles in a window, each drawing itself in drawRect.
//
// Coordinates: a view's bounds are its own coordinates (y up unless isFlipped()); its frame is
// its place in the superview, turned by frameRotation() about the frame origin. The content view's
// superview is none: its frame is in window coordinates. Conversions with a null view mean window
// coordinates.
//
// Display: setNeedsDisplay only marks; the window draws marked views at the end of the run-loop
// pass (after the event, or before the loop waits). display() draws at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace ui {

class Window;
class GraphicsContext;

enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

class View : public Responder {
public:
    explicit View(const Rect& frame = Rect());
    ~View() override;

    // Tree. A view added elsewhere leaves its old superview first.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void addSubview(std::shared_ptr<View> view, WindowOrderingMode place, View* relativeTo);
    void removeFromSuperview();
    void replaceSubview(View* old, std::shared_ptr<View> replacement);
    bool isDescendantOf(const View* view) const;
    Window* window() const;
    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(keepAlive()); }

    // Geometry. setFrame and setFrameSize are the override points (the others call them).
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(const Point& origin);
    virtual void setFrameSize(const Size& size);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    void setBoundsOrigin(const Point& origin);
    void setBoundsSize(const Size& size);
    double frameRotation() const { return rotation_; }
    void setFrameRotation(double degrees);
    virtual bool isFlipped() const { return false; }
    Rect visibleRect() const;  // the part of the bounds not clipped by a superview (or the window)

    // View coordinates to window coordinates.
    AffineTransform transformToWindow() const;
    Point convertPointFromView(const Point& p, const View* from) const;
    Point convertPointToView(const Point& p, const View* to) const;
    Rect convertRectFromView(const Rect& r, const View* from) const;  // bounding box
    Rect convertRectToView(const Rect& r, const View* to) const;
    Size convertSizeFromView(const Size& s, const View* from) const;
    Size convertSizeToView(const Size& s, const View* to) const;
    // p in the superview's coordinates (window coordinates for the content view). Hidden views
    // and their subviews are skipped; disabled ones are not.
    virtual View* hitTest(const Point& p);
    bool mouseInRect(const Point& p, const Rect& r) const { return MouseInRect(p, r, isFlipped()); }

    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    bool isHiddenOrHasHiddenAncestor() const;

    // Autoresizing, applied when the superview's size changes.
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    virtual void resizeSubviewsWithOldSize(const Size& oldSize);
    virtual void resizeWithOldSuperviewSize(const Size& oldSize);

    // Display.
    void setNeedsDisplay(bool needs);
    void setNeedsDisplayInRect(const Rect& r);
    bool needsDisplay() const { return !IsEmptyRect(dirty_); }
    Rect dirtyRect() const { return dirty_; }
    void display();
    void displayIfNeeded();
    void displayRect(const Rect& r);
    // Draws directly (outside drawRect) until unlockFocus. NO, and nothing to unlock, for a hidden
    // view or one without a window.
    bool lockFocusIfCanDraw();
    void lockFocus();
    void unlockFocus();
    virtual void drawRect(const Rect& dirtyRect);
    virtual bool isOpaque() const { return false; }

    // Keys and first clicks.
    Responder* nextResponder() const override;
    virtual bool acceptsFirstMouse(const Event* e);
    virtual bool needsPanelToBecomeKey() { return false; }
    void setNextKeyView(View* view) { nextKeyView_.reset(view); }
    View* nextKeyView() const { return nextKeyView_.get(); }
    // The view whose next key view is this one (the tree's order when none names it).
    View* previousKeyView() const;
    // Whether Tab may stop here: shown, in a window, and taking first responder.
    virtual bool canBecomeKeyView();
    // The next (previous) view of the loop that can become key view; nullptr when none.
    View* nextValidKeyView();
    View* previousValidKeyView();
    // What the window makes first responder in this view's place (text fields: the field editor).
    virtual View* editorForFirstResponder() { return nullptr; }
    // Whether the superview draws the exterior focus ring round this view now.
    virtual bool showsExteriorFocusRing() const { return false; }

    // Tracking rectangles (entered/exited to owner) and cursor rectangles, in view coordinates.
    int addTrackingRect(const Rect& r, Responder* owner, void* userData, bool assumeInside);
    void removeTrackingRect(int tag);
    void addCursorRect(const Rect& r, std::shared_ptr<Cursor> cursor);
    void removeCursorRect(const Rect& r, const Cursor* cursor);
    void discardCursorRects();
    virtual void resetCursorRects() {}
    struct CursorRect {
        Rect rect;
        std::shared_ptr<Cursor> cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

    // What finders and dumps read. Controls override title, tag and action.
    virtual int tag() const { return 0; }
    virtual std::string title() const { return {}; }
    virtual const Action* action() const { return nullptr; }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    bool hasToolTip() const { return !toolTip_.empty(); }
    virtual void removeAllToolTips() { toolTip_.clear(); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // Called when the view enters or leaves a window (nullptr).
    virtual void viewWillMoveToWindow(Window* window);
    virtual void viewDidMoveToWindow() {}

    // The window draws: this view and its subviews within dirty (window coordinates).
    void drawTree(GraphicsContext& context, const Rect& dirtyInWindow);
    // Marks undone (after a drawing pass). Answers the union of the marks in window coordinates.
    Rect collectDirty(bool clear);

private:
    friend class Window;
    AffineTransform toSuperview() const;
    void setWindow(Window* window);
    void invalidateTransforms();
    void setFrameInternal(const Rect& frame);

    Rect frame_;
    Rect bounds_;
    double rotation_ = 0;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    bool hidden_ = false;
    unsigned autoresizingMask_ = ViewNotSizable;
    bool autoresizesSubviews_ = true;
    Rect dirty_;
    ResponderRef<View> nextKeyView_;
    std::vector<CursorRect> cursorRects_;
    std::string toolTip_;
    std::string identifier_;
    bool focusLocked_ = false;
};

}  // namespace ui
