/*
 * Runs a button that opens a menu, either as a pop-up showing the selected item or as a pull-down
 * whose item 0 serves as its title. The cell holds the menu and the selection and does the
 * drawing; the button wraps such a cell. A press goes through trackMouse, which opens the menu,
 * selects the chosen item and remembers it, and performActionAfterTracking then sends that item's
 * action or else the button's. The selection is a weak reference to the item rather than an index,
 * so it stays with its item when others are inserted or removed.
 */
#include "platform/ui/pop_up_button.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kTitleInset = 9;    // left of the title
constexpr double kArrowsWidth = 22;  // the arrows' part at the right
constexpr double kPopUpHeight = 22;
constexpr double kSmallPopUpHeight = 19;

const Color kBorder = Color::colorWithCalibratedWhite(0.55, 1);
const Color kAccent = Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1);

}  // namespace

PopUpButtonCell::PopUpButtonCell(std::string title, bool pullsDown)
    : ButtonCell(std::move(title)), menu_(std::make_shared<Menu>()), pullsDown_(pullsDown) {
    setButtonType(MomentaryPushInButton);
    setAlignment(LeftTextAlignment);
}

// A null menu is replaced by an empty one, because the other methods use menu_ without testing it.
// The old selection belongs to the old menu and is dropped before the first item of the new one is
// selected.
void PopUpButtonCell::setMenu(std::shared_ptr<Menu> menu) {
    menu_ = menu ? std::move(menu) : std::make_shared<Menu>();
    selected_.reset();
    if (!pullsDown_ && menu_->numberOfItems() > 0) selectItemAtIndex(0);
    changed();
}

void PopUpButtonCell::setPullsDown(bool on) {
    pullsDown_ = on;
    changed();
}

void PopUpButtonCell::setArrowPosition(PopUpArrowPosition p) {
    arrow_ = p;
    changed();
}

void PopUpButtonCell::addItemWithTitle(const std::string& title) { insertItemWithTitle(title, numberOfItems()); }

void PopUpButtonCell::addItemsWithTitles(const std::vector<std::string>& titles) {
    for (const auto& t : titles) addItemWithTitle(t);
}

void PopUpButtonCell::insertItemWithTitle(const std::string& title, int index) {
    // Titles are unique: inserting one already present moves it, as a new item. The index falls by
    // one when the old item stood before it: with A, B, C, inserting A at 3 removes index 0 and
    // inserts at 2, giving B, C, A.
    if (const int old = indexOfItemWithTitle(title); old >= 0) {
        menu_->removeItemAtIndex(old);
        if (old < index) --index;
    }
    menu_->insertItemWithTitle(title, {}, {}, index);
    // A pop-up shows a selection as soon as it has items.
    if (!pullsDown_ && !selectedItem()) selectItemAtIndex(0);
    changed();
}

void PopUpButtonCell::removeItemWithTitle(const std::string& title) { removeItemAtIndex(indexOfItemWithTitle(title)); }

void PopUpButtonCell::removeItemAtIndex(int index) {
    menu_->removeItemAtIndex(index);
    // If the selected item was the one removed, a pop-up falls back to item 0; a pull-down or an
    // emptied menu is left without a selection.
    if (!selectedItem() && !pullsDown_ && numberOfItems() > 0) selectItemAtIndex(0);
    changed();
}

void PopUpButtonCell::removeAllItems() {
    menu_->removeAllItems();
    selected_.reset();
    changed();
}

std::string PopUpButtonCell::itemTitleAtIndex(int index) const {
    MenuItem* item = itemAtIndex(index);
    return item ? item->title() : std::string();
}

std::vector<std::string> PopUpButtonCell::itemTitles() const {
    std::vector<std::string> out;
    for (const auto& item : menu_->itemArray()) out.push_back(item->title());
    return out;
}

// An index without an item clears the selection. The old item is switched off first, so selecting
// the same item again leaves it on. A pull-down remembers the item but gives it no mark.
void PopUpButtonCell::selectItemAtIndex(int index) {
    if (auto old = selected_.lock()) old->setState(OffState);
    selected_.reset();
    if (MenuItem* item = itemAtIndex(index)) {
        selected_ = item->weak_from_this();
        if (!pullsDown_) item->setState(OnState);
    }
    changed();
}

bool PopUpButtonCell::selectItemWithTag(int tag) {
    const int index = indexOfItemWithTag(tag);
    // Unlike an unknown index, an unknown tag leaves the selection as it was.
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

int PopUpButtonCell::indexOfSelectedItem() const { return indexOfItem(selectedItem()); }

std::string PopUpButtonCell::titleOfSelectedItem() const {
    MenuItem* item = selectedItem();
    return item ? item->title() : std::string();
}

// A pull-down shows item 0, or its own title while the menu is empty. A pop-up shows its own title
// when usesItemFromMenu_ is off, otherwise the selected item's, which is empty when nothing is
// selected.
std::string PopUpButtonCell::shownTitle() const {
    if (pullsDown_) return numberOfItems() > 0 ? itemTitleAtIndex(0) : title();
    if (!usesItemFromMenu_) return title();
    return titleOfSelectedItem();
}

// Sized for the widest item rather than the selected one, so the button need not change width with
// the selection. A widest title of 60.2 counts as 61 and gives 9 + 61 + 22 = 92.
Size PopUpButtonCell::cellSize() const {
    TextMetrics& m = TextMetrics::shared();
    double widest = 0;
    for (const auto& item : menu_->itemArray()) {
        if (!item->isSeparatorItem()) widest = std::max(widest, std::ceil(m.width(item->title(), font())));
    }
    if (!usesItemFromMenu_) widest = std::max(widest, std::ceil(m.width(title(), font())));
    const double h = controlSize() == SmallControlSize ? kSmallPopUpHeight : kPopUpHeight;
    return Size{kTitleInset + widest + kArrowsWidth, std::max(h, m.lineHeight(font()) + 4)};
}

// Returns true only when an item was chosen; without a window or a choice it returns false.
bool PopUpButtonCell::trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool) {
    Window* window = controlView ? controlView->window() : nullptr;
    if (!window) return false;
    // Handlers called during tracking may replace the button's cell or the cell's menu; these two
    // references keep both alive until the method returns.
    std::shared_ptr<Cell> keepCell = shared_from_this();
    std::shared_ptr<Menu> menu = menu_;
    // Cleared first, so that a press ending without a choice cannot leave an earlier item for
    // chosenItem().
    chosen_.reset();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(kPopUpButtonWillPopUpNotification, controlView);
    menu->update(target());
    menu->setFont(font());
    // The selected item opens over the button (a pull-down opens below it, without its title item).
    const Rect inWindow = controlView->convertRectToView(cellFrame, nullptr);
    Rect anchor(window->convertBaseToScreen(inWindow.origin), inWindow.size);
    int aligned = indexOfSelectedItem();
    if (pullsDown_) {
        aligned = -1;
        // Screen y grows upwards, so taking away the height puts the anchor right below the
        // button: a button at y 200 and 22 high gives 178.
        anchor.origin.y -= anchor.height();
    }
    setHighlighted(true);
    // Holds at most one value, the title item's earlier hidden state, so that an item hidden
    // before the press is still hidden after it.
    std::vector<bool> hidden;
    if (pullsDown_ && numberOfItems() > 0) {
        hidden.push_back(itemAtIndex(0)->isHidden());
        itemAtIndex(0)->setHidden(true);
    }
    // The item to open over the anchor: the selected one, item 0 when nothing is selected, and for
    // a pull-down item 1, since item 0 is hidden.
    const int index = menu->trackFromPress(e, anchor, std::max(aligned, pullsDown_ ? 1 : 0), cellFrame.width());
    if (!hidden.empty() && numberOfItems() > 0) itemAtIndex(0)->setHidden(hidden.front());
    setHighlighted(false);
    MenuItem* item = menu->itemAtIndex(index);
    if (item) {
        selectItemAtIndex(index);
        chosen_ = item->weak_from_this();
    }
    // Posted with or without a choice, and after the selection has changed, so observers already
    // see the new item. The send-action notification follows only when there is one.
    center.post(kMenuDidEndTrackingNotification, menu.get());
    if (!item) return false;
    center.post(kMenuWillSendActionNotification, menu.get());
    return true;
}

void PopUpButtonCell::drawWithFrame(const Rect& cellFrame, View* controlView) {
    if (!controlView) return;
    // The half-unit inset puts the middle of the 1-wide border line between whole coordinates, so
    // that it fills one row of pixels instead of blurring over two.
    const Rect r = InsetRect(IntegralRect(cellFrame), 0.5, 0.5);
    if (isBordered()) {
        BezierPath path = BezierPath::bezierPathWithRoundedRect(r, 4, 4);
        (isHighlighted() ? Color::colorWithCalibratedWhite(0.82, 1)
         : isEnabled()   ? Color::whiteColor()
                         : Color::colorWithCalibratedWhite(0.96, 1))
            .setFill();
        path.fill();
        (isEnabled() ? kBorder : Color::colorWithCalibratedWhite(0.75, 1)).setStroke();
        path.setLineWidth(1);
        path.stroke();
    }
    // The arrows: a filled square at the right with one (pull-down) or two chevrons.
    const Rect arrows(r.maxX() - kArrowsWidth + 3, r.minY() + 3, kArrowsWidth - 6, r.height() - 6);
    if (arrow_ != PopUpNoArrow && arrows.width() > 4 && arrows.height() > 4) {
        BezierPath box = BezierPath::bezierPathWithRoundedRect(arrows, 3, 3);
        (isEnabled() ? kAccent : Color::colorWithCalibratedWhite(0.75, 1)).setFill();
        box.fill();
        Color::whiteColor().setStroke();
        const double cx = arrows.midX(), cy = arrows.midY();
        const bool flipped = controlView->isFlipped();
        // dy and up are meant as seen on screen. In a flipped view y grows downwards, so both the
        // offset and the tip change sign: an upward chevron has its tip at +2.5 normally and at
        // -2.5 when flipped.
        auto chevron = [&](double dy, bool up) {
            const double y = cy + (flipped ? -dy : dy);
            const double tip = (up != flipped) ? 2.5 : -2.5;
            BezierPath p;
            p.moveToPoint(Point{cx - 3.5, y - tip / 2});
            p.lineToPoint(Point{cx, y + tip / 2});
            p.lineToPoint(Point{cx + 3.5, y - tip / 2});
            p.setLineWidth(1.5);
            p.stroke();
        };
        if (pullsDown_) {
            chevron(0, false);
        } else {
            chevron(3, true);
            chevron(-3, false);
        }
    }
    // A button narrower than the inset and the arrows' part gets a title width of 0 rather than a
    // negative one.
    const Rect titleRect(r.minX() + kTitleInset, r.minY(), std::max(0.0, r.width() - kTitleInset - kArrowsWidth),
                         r.height());
    drawTitle(shownTitle(), titleRect, controlView);
}

PopUpButton::PopUpButton(const Rect& frame, bool pullsDown) : Button(frame) {
    Button::setCell(std::make_shared<PopUpButtonCell>(std::string(), pullsDown));
}

void PopUpButton::setCell(std::shared_ptr<Cell> cell) {
    // Any other kind of cell, null included, is ignored and the present cell stays, since the
    // button relies on popUpCell() for the chosen item.
    if (!std::dynamic_pointer_cast<PopUpButtonCell>(cell)) return;
    Button::setCell(std::move(cell));
}

void PopUpButton::performActionAfterTracking() {
    // The chosen item's own action, else the button's.
    MenuItem* item = popUpCell()->chosenItem();
    // The action may remove the item from the menu, so a reference is held until sendAction has
    // returned.
    std::shared_ptr<MenuItem> keep = item ? item->shared_from_this() : nullptr;
    if (item && item->action()) {
        sendAction(item->action(), item->target());
        return;
    }
    sendAction(cell()->action(), cell()->target());
}

}  // namespace ui
