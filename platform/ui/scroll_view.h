// Scroll views: a clip view showing part of a document view, with scrollers and a border.
//
// The clip view's bounds origin is the scroll offset in the document's coordinates (the clip view
// is flipped when its document is). scrollToPoint moves it (kept inside the document);
// reflectScrolledClipView then puts the scrollers in step. Scrollers are 15 points thick (11
// small) and take their room out of the content size.
#pragma once

#include <memory>

#include "platform/ui/box.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/view.h"

namespace ui {

class ScrollView;

class ClipView : public View {
public:
    explicit ClipView(const Rect& frame = Rect());

    View* documentView() const { return document_.get(); }
    void setDocumentView(std::shared_ptr<View> view);
    // The document's frame in clip coordinates, and the part of it shown (document coordinates).
    Rect documentRect() const;
    Rect documentVisibleRect() const;
    Point constrainScrollPoint(const Point& proposed) const;
    void scrollToPoint(const Point& p);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on) { drawsBackground_ = on; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c) { background_ = c; }

    bool isFlipped() const override { return document_ && document_->isFlipped(); }
    void drawRect(const Rect& dirtyRect) override;
    void resizeSubviewsWithOldSize(const Size& oldSize) override;

private:
    std::shared_ptr<View> document_;
    bool drawsBackground_ = true;
    Color background_ = Color::whiteColor();
};

enum ScrollerPart {
    ScrollerNoPart = 0,
    ScrollerDecrementPage = 1,
    ScrollerKnob = 2,
    ScrollerIncrementPage = 3,
    ScrollerKnobSlot = 6
};

class Scroller : public Control {
public:
    explicit Scroller(const Rect& frame = Rect());
    static double scrollerWidthForControlSize(ControlSize size) { return size == SmallControlSize ? 11 : 15; }
    static double scrollerWidth() { return 15; }

    bool isVertical() const { return frame().height() >= frame().width(); }
    // 0 at the top (left) end, 1 at the bottom (right) end.
    double doubleValue() const { return value_; }
    void setDoubleValue(double v);
    double knobProportion() const { return proportion_; }
    void setKnobProportion(double p);
    ControlSize controlSize() const { return cell()->controlSize(); }
    void setControlSize(ControlSize s) { cell()->setControlSize(s); }
    Rect knobRect() const;
    ScrollerPart hitPart() const { return hitPart_; }
    ScrollerPart testPart(const Point& p) const;  // p in the scroller's coordinates

    bool isFlipped() const override { return true; }
    void mouseDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    double value_ = 0;
    double proportion_ = 1;
    ScrollerPart hitPart_ = ScrollerNoPart;
};

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = Rect());

    ClipView* contentView() const { return clip_.get(); }
    View* documentView() const { return clip_->documentView(); }
    void setDocumentView(std::shared_ptr<View> view);
    Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }
    Size contentSize() const { return clip_->frame().size; }

    bool hasVerticalScroller() const { return hasVertical_; }
    void setHasVerticalScroller(bool on);
    bool hasHorizontalScroller() const { return hasHorizontal_; }
    void setHasHorizontalScroller(bool on);
    bool autohidesScrollers() const { return autohides_; }
    void setAutohidesScrollers(bool on);
    Scroller* verticalScroller() const { return vertical_.get(); }
    Scroller* horizontalScroller() const { return horizontal_.get(); }
    BorderType borderType() const { return border_; }
    void setBorderType(BorderType t);
    bool drawsBackground() const { return clip_->drawsBackground(); }
    void setDrawsBackground(bool on) { clip_->setDrawsBackground(on); }
    void setBackgroundColor(const Color& c) { clip_->setBackgroundColor(c); }
    ControlSize scrollerControlSize() const { return scrollerSize_; }
    void setScrollerControlSize(ControlSize s);

    // Rulers are recorded only (no ruler views are drawn).
    bool hasHorizontalRuler() const { return hasHorizontalRuler_; }
    void setHasHorizontalRuler(bool on) { hasHorizontalRuler_ = on; }
    bool hasVerticalRuler() const { return hasVerticalRuler_; }
    void setHasVerticalRuler(bool on) { hasVerticalRuler_ = on; }
    bool rulersVisible() const { return rulersVisible_; }
    void setRulersVisible(bool on) { rulersVisible_ = on; }

    double lineScroll() const { return verticalLine_; }
    void setLineScroll(double v) { verticalLine_ = horizontalLine_ = v; }
    double verticalLineScroll() const { return verticalLine_; }
    void setVerticalLineScroll(double v) { verticalLine_ = v; }
    double horizontalLineScroll() const { return horizontalLine_; }
    void setHorizontalLineScroll(double v) { horizontalLine_ = v; }
    double pageScroll() const { return page_; }
    void setPageScroll(double v) { page_ = v; }

    static Size frameSizeForContentSize(const Size& content, bool hasHorizontal, bool hasVertical, BorderType border,
                                        ControlSize size = RegularControlSize);
    static Size contentSizeForFrameSize(const Size& frame, bool hasHorizontal, bool hasVertical, BorderType border,
                                        ControlSize size = RegularControlSize);

    // Lays out the clip view and the scrollers.
    virtual void tile();
    // Puts the scrollers in step with the clip view's offset and the document's size.
    virtual void reflectScrolledClipView(ClipView* clip);
    // Wheel: lines of lineScroll points, each axis.
    void scrollWheel(const Event& e) override;
    // A scroller's action: the clip view follows it.
    void scrollerMoved(Scroller* scroller);

    void setFrameSize(const Size& size) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    bool showsVertical() const;
    bool showsHorizontal() const;

    std::shared_ptr<ClipView> clip_;
    std::shared_ptr<Scroller> vertical_;
    std::shared_ptr<Scroller> horizontal_;
    bool hasVertical_ = false;
    bool hasHorizontal_ = false;
    bool autohides_ = false;
    BorderType border_ = NoBorder;
    ControlSize scrollerSize_ = RegularControlSize;
    bool hasHorizontalRuler_ = false;
    bool hasVerticalRuler_ = false;
    bool rulersVisible_ = false;
    double verticalLine_ = 10;
    double horizontalLine_ = 10;
    double page_ = 10;
};

// The scroll view whose clip view holds v (or one of its superviews); nullptr when none.
ScrollView* EnclosingScrollView(const View* v);

}  // namespace ui
