/*
 * Keeps an ordered list of items and shows the view of the selected one next to a strip of labels.
 * The list, the selected index and the item view among the subviews have to agree, so inserting,
 * removing and selecting correct the index and call placeSelectedView when another item becomes
 * the selected one. Drawing and hit testing both take label positions from labelRect, so a press
 * finds the label that is seen there. An item's plain pointer back to the tab view is set on
 * insertion and cleared on removal.
 */
#include "platform/ui/tab_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"

namespace ui {

void TabViewItem::setLabel(const std::string& label) {
    label_ = label;
    if (tabView_) tabView_->setNeedsDisplay(true);
}

// Only the selected item has its view among the tab view's subviews, so for other items this just
// stores the view until they are selected. The old view leaves before the assignment, while view_
// still refers to it.
void TabViewItem::setView(std::shared_ptr<View> view) {
    const bool shown = tabView_ && tabView_->selectedTabViewItem() == this;
    if (shown && view_) view_->removeFromSuperview();
    view_ = std::move(view);
    if (shown && view_) {
        tabView_->addSubview(view_);
        view_->setFrame(tabView_->contentRect());
    }
}

Size TabViewItem::sizeOfLabel(bool) const {
    const Font f = tabView_ ? tabView_->font() : Font::systemFontOfSize(13);
    return Size{std::ceil(TextMetrics::shared().width(label_, f)), TextMetrics::shared().lineHeight(f)};
}

void TabViewItem::drawLabel(bool, const Rect& labelRect) {
    const Font f = tabView_ ? tabView_->font() : Font::systemFontOfSize(13);
    drawString(label_, labelRect.origin, f, Color::controlTextColor());
}

TabView::TabView(const Rect& frame) : View(frame) {}

void TabView::addTabViewItem(std::shared_ptr<TabViewItem> item) {
    insertTabViewItem(std::move(item), numberOfTabViewItems());
}

void TabView::insertTabViewItem(std::shared_ptr<TabViewItem> item, int index) {
    if (!item) return;
    // An index out of range goes to the nearest end: with two items, -3 becomes 0 and 9 becomes 2,
    // which appends.
    index = std::clamp(index, 0, numberOfTabViewItems());
    // Must come before the move below, which leaves item empty.
    item->tabView_ = this;
    items_.insert(items_.begin() + index, std::move(item));
    // Keeps the same item selected: inserting at 1 while 1 is selected makes it 2. With nothing
    // selected, -1 is below any index and stays.
    if (selected_ >= index) ++selected_;
    // The first item is selected when added (without asking: there was nothing to leave).
    if (selected_ < 0) {
        selected_ = 0;
        placeSelectedView();
    }
    setNeedsDisplay(true);
}

void TabView::removeTabViewItem(TabViewItem* item) {
    const int index = indexOfTabViewItem(item);
    if (index < 0) return;
    // The list may hold the last reference, and the item is still used after the erase.
    std::shared_ptr<TabViewItem> keep = items_[static_cast<std::size_t>(index)];
    if (index == selected_ && keep->view_) keep->view_->removeFromSuperview();
    items_.erase(items_.begin() + index);
    keep->tabView_ = nullptr;
    if (index < selected_) {
        --selected_;
    } else if (index == selected_) {
        // The item that followed takes over the index, or the new last one if there was none:
        // removing index 2 of three gives min(2, 1) = 1. The delegate is not asked.
        selected_ = items_.empty() ? -1 : std::min(index, numberOfTabViewItems() - 1);
        placeSelectedView();
    }
    setNeedsDisplay(true);
}

TabViewItem* TabView::tabViewItemAtIndex(int index) const {
    if (index < 0 || index >= numberOfTabViewItems()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int TabView::indexOfTabViewItem(const TabViewItem* item) const {
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        if (items_[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
}

int TabView::indexOfTabViewItemWithIdentifier(const std::string& identifier) const {
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        if (items_[static_cast<std::size_t>(i)]->identifier() == identifier) return i;
    }
    return -1;
}

void TabView::selectTabViewItemAtIndex(int index) {
    TabViewItem* item = tabViewItemAtIndex(index);
    if (!item || index == selected_) return;
    // The delegate calls below may remove the item or release this view; these references keep
    // both alive until the method returns.
    std::shared_ptr<TabViewItem> keep = item->shared_from_this();
    std::shared_ptr<Responder> keepSelf = keepAlive();
    std::shared_ptr<TabViewDelegate> d = delegate_.lock();
    if (d && !d->shouldSelectTabViewItem(this, item)) return;
    if (d) d->willSelectTabViewItem(this, item);
    // Looked up only after the delegate calls, which may have changed the selection themselves.
    if (TabViewItem* old = selectedTabViewItem(); old && old->view_) old->view_->removeFromSuperview();
    selected_ = indexOfTabViewItem(item);  // the delegate may have moved it
    placeSelectedView();
    setNeedsDisplay(true);
    if (d) d->didSelectTabViewItem(this, item);
}

// Does not take the previous view away; callers do that before they change selected_.
void TabView::placeSelectedView() {
    TabViewItem* item = selectedTabViewItem();
    if (!item || !item->view_) return;
    addSubview(item->view_);
    item->view_->setFrame(contentRect());
}

void TabView::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay(true);
}

Rect TabView::contentRect() const {
    const Rect b = bounds();
    // The strip is at the visual top in both orientations. For bounds of 200 by 100 the result is
    // (7, 7, 186, 64) when not flipped and (7, 29, 186, 64) when flipped.
    const double top = isFlipped() ? b.minY() + kTabHeight : b.minY();
    const Rect box(b.minX(), top, b.width(), std::max(0.0, b.height() - kTabHeight));
    return InsetRect(box, kContentInset, kContentInset);
}

Rect TabView::labelRect(int index) const {
    if (index < 0 || index >= numberOfTabViewItems()) return Rect();
    double total = 0;
    std::vector<double> widths;
    for (const auto& item : items_) {
        widths.push_back(item->sizeOfLabel(false).width + 2 * kLabelInset);
        total += widths.back();
    }
    // Labels wider than the view share its width out in proportion; their texts get less room.
    if (total > bounds().width() && total > 0) {
        // Labels of 60 and 140 in a view 100 wide get a share of 0.5, so 30 and 70.
        const double share = bounds().width() / total;
        for (double& w : widths) w *= share;
        total = bounds().width();
    }
    // Centres the strip on a whole offset: labels of 121 in 200 start at 39.
    double x = bounds().minX() + std::floor((bounds().width() - total) / 2);
    for (int i = 0; i < index; ++i) x += widths[static_cast<std::size_t>(i)];
    const double y = isFlipped() ? bounds().minY() : bounds().maxY() - kTabHeight;
    return Rect(x, y, widths[static_cast<std::size_t>(index)], kTabHeight);
}

TabViewItem* TabView::tabViewItemAtPoint(const Point& p) const {
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        if (mouseInRect(p, labelRect(i))) return tabViewItemAtIndex(i);
    }
    return nullptr;
}

void TabView::mouseDown(const Event& e) {
    std::shared_ptr<Responder> keep = keepAlive();
    if (TabViewItem* item = tabViewItemAtPoint(convertPointFromView(e.locationInWindow(), nullptr)))
        selectTabViewItem(item);
}

void TabView::setFrameSize(const Size& size) {
    // The base class takes the new size first, because contentRect is computed from the bounds.
    View::setFrameSize(size);
    if (TabViewItem* item = selectedTabViewItem(); item && item->view_) item->view_->setFrame(contentRect());
}

void TabView::drawRect(const Rect&) {
    const Rect b = bounds();
    // The box under the strip.
    const double stripMid = isFlipped() ? b.minY() + kTabHeight / 2 : b.maxY() - kTabHeight / 2;
    // The box's edge runs through the middle of the strip, so the labels drawn later cover part of
    // it. The half-point inset centres the one-point line on a pixel row.
    const Rect box = InsetRect(
        IntegralRect(Rect(b.minX(), isFlipped() ? stripMid : b.minY(), b.width(), b.height() - kTabHeight / 2)), 0.5,
        0.5);
    BezierPath frame = BezierPath::bezierPathWithRoundedRect(box, 4, 4);
    Color::colorWithCalibratedWhite(0.9, 1).setFill();
    frame.fill();
    Color::colorWithCalibratedWhite(0.62, 1).setStroke();
    frame.setLineWidth(1);
    frame.stroke();
    TextMetrics& m = TextMetrics::shared();
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        const Rect r = InsetRect(IntegralRect(labelRect(i)), 0.5, 2.5);
        BezierPath tab = BezierPath::bezierPathWithRect(r);
        (i == selected_ ? Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1) : Color::whiteColor()).setFill();
        tab.fill();
        Color::colorWithCalibratedWhite(0.62, 1).setStroke();
        tab.setLineWidth(1);
        tab.stroke();
        TabViewItem* item = tabViewItemAtIndex(i);
        // A label squeezed to 30 leaves 30 - 20 = 10 for a text of 40; below 20 the width stops at
        // 0.
        const double w =
            std::max(0.0, std::min(item->sizeOfLabel(false).width, labelRect(i).width() - 2 * kLabelInset));
        const double h = m.lineHeight(font_);
        const Rect text(r.minX() + std::floor((r.width() - w) / 2), r.minY() + std::floor((r.height() - h) / 2), w, h);
        item->drawLabel(false, text);
    }
}

std::string TabView::title() const {
    TabViewItem* item = selectedTabViewItem();
    return item ? item->label() : std::string();
}

}  // namespace ui
