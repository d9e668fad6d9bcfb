/*
 * Keeps a menu's items, looks them up, enables them, and offers two ways to choose one.
 * performKeyEquivalent matches a key press and sends the item's action itself; trackFromPress
 * opens a transient window, handles events until the session ends, and returns the chosen index
 * without sending anything. Layout, drawing and hit testing share rectOfItem, whose result depends
 * on window_, set while a session is open. Items are shared, but each points back to its menu
 * through menu_, which inserting, removing and destroying a menu must keep right.
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/cell.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/thread_check.h"

namespace ui {

namespace {

// The look of a menu, in points.
constexpr double kMenuVerticalInset = 4;  // above the first and below the last item
constexpr double kMenuLeftInset = 20;     // room for the check mark
constexpr double kMenuRightInset = 20;
constexpr double kSeparatorHeight = 12;
constexpr double kMoveSlop = 2;  // a press that moves less than this is a click

// A static inside the function is made on first use, so the order in which other globals are set
// up does not matter.
std::shared_ptr<Menu>& mainMenuSlot() {
    static std::shared_ptr<Menu> menu;
    return menu;
}

// The window of the innermost tracking session, not owned. trackFromPress saves the previous value
// and puts it back, so sessions can nest.
Window* gTrackingWindow = nullptr;

const Color kHighlight = Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1);

// The transient window of a session: never key, above everything.
class MenuWindow : public Window {
public:
    explicit MenuWindow(const Rect& frame) : Window(frame, BorderlessWindowMask) { setLevel(PopUpMenuWindowLevel); }
    bool canBecomeKeyWindow() override { return false; }
    bool canBecomeMainWindow() override { return false; }
};

// Draws straight from the menu on each pass and holds it by reference, so the menu must outlive
// the view.
class MenuView : public View {
public:
    MenuView(const Rect& frame, Menu& menu) : View(frame), menu_(menu) {}
    // Index of the highlighted item, -1 for none. Setting it does not redraw; the tracking code
    // calls display afterwards.
    int highlighted = -1;
    void drawRect(const Rect&) override {
        const Rect b = bounds();
        Color::whiteColor().setFill();
        RectFill(b);
        Color::colorWithCalibratedWhite(0.6, 1).setFill();
        FrameRect(b);
        TextMetrics& m = TextMetrics::shared();
        const Font& font = menu_.font();
        for (int i = 0; i < menu_.numberOfItems(); ++i) {
            MenuItem* item = menu_.itemAtIndex(i);
            if (item->isHidden()) continue;
            const Rect r = menu_.rectOfItem(i);
            if (item->isSeparatorItem()) {
                Color::colorWithCalibratedWhite(0.8, 1).setFill();
                // The line starts on a whole coordinate (a middle of 46.5 gives 46) and stops one
                // point short of each side, leaving the frame visible.
                RectFill(Rect(r.minX() + 1, std::floor(r.midY()), r.width() - 2, 1));
                continue;
            }
            const bool lit = i == highlighted && item->isEnabled();
            if (lit) {
                kHighlight.setFill();
                RectFill(Rect(r.minX() + 1, r.minY(), r.width() - 2, r.height()));
            }
            const Color text = !item->isEnabled() ? Color::disabledControlTextColor()
                               : lit              ? Color::whiteColor()
                                                  : Color::controlTextColor();
            const double h = m.lineHeight(font);
            // Centers the line of text, rounded down: an item 19 high with a line height of 14
            // leaves 5, so the text starts 2 points up.
            const double y = r.minY() + std::floor((r.height() - h) / 2);
            if (item->state() == OnState) drawString("\u2713", Point{r.minX() + 5, y}, font, text);
            const double room = r.width() - kMenuLeftInset - kMenuRightInset;
            drawString(m.truncate(item->title(), font, room, LineBreakByTruncatingTail),
                       Point{r.minX() + kMenuLeftInset, y}, font, text);
            if (item->hasSubmenu()) drawString("\u25B8", Point{r.maxX() - 14, y}, font, text);
        }
    }

private:
    Menu& menu_;
};

}  // namespace

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    // Disabled, so that tracking neither highlights nor chooses it; update passes separators over
    // and leaves this as it is.
    item->enabled_ = false;
    return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> menu) { submenu_ = std::move(menu); }

// Items may have other owners and outlive the menu. Clearing menu_ keeps a later insertItem
// elsewhere from calling into a menu that is gone.
Menu::~Menu() {
    for (auto& item : items_) {
        if (item->menu_ == this) item->menu_ = nullptr;
    }
}

// Returns null for an index out of range, so the -1 of a failed search can be passed straight in.
MenuItem* Menu::itemAtIndex(int index) const {
    if (index < 0 || index >= numberOfItems()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void Menu::addItem(std::shared_ptr<MenuItem> item) { insertItem(std::move(item), numberOfItems()); }

void Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
    if (!item) return;
    // An item belongs to one menu at a time. The parameter keeps it alive while the old menu lets
    // it go.
    if (item->menu_ && item->menu_ != this) item->menu_->removeItem(item.get());
    if (item->menu_ == this) {
        const int old = indexOfItem(item.get());
        // Within the same menu the item is taken out first, so index counts positions without it:
        // moving A to 1 in A B C gives B A C. The clamp comes afterwards because the list is now
        // one shorter, and 3 becomes 2.
        items_.erase(items_.begin() + old);
    }
    index = std::clamp(index, 0, numberOfItems());
    // Has to come before the insertion, which moves item away and leaves it null.
    item->menu_ = this;
    items_.insert(items_.begin() + index, std::move(item));
}

MenuItem* Menu::addItemWithTitle(const std::string& title, Action action, const std::string& keyEquivalent) {
    return insertItemWithTitle(title, std::move(action), keyEquivalent, numberOfItems());
}

MenuItem* Menu::insertItemWithTitle(const std::string& title, Action action, const std::string& keyEquivalent,
                                    int index) {
    auto item = std::make_shared<MenuItem>(title, std::move(action), keyEquivalent);
    // Taken before the move empties item. The menu becomes the owner, so the returned pointer is
    // good only as long as something keeps the item.
    MenuItem* raw = item.get();
    insertItem(std::move(item), index);
    return raw;
}

void Menu::removeItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) return;
    // Cleared before the erase, which may destroy the item.
    items_[static_cast<std::size_t>(index)]->menu_ = nullptr;
    items_.erase(items_.begin() + index);
}

// An item that is not in this menu gives -1, which removeItemAtIndex ignores.
void Menu::removeItem(MenuItem* item) { removeItemAtIndex(indexOfItem(item)); }

void Menu::removeAllItems() {
    for (auto& item : items_) item->menu_ = nullptr;
    items_.clear();
}

int Menu::indexOfItem(const MenuItem* item) const {
    for (int i = 0; i < numberOfItems(); ++i) {
        if (items_[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
}

int Menu::indexOfItemWithTitle(const std::string& title) const {
    for (int i = 0; i < numberOfItems(); ++i) {
        // Separators are passed over, so a search for an empty title does not stop at one.
        if (!items_[static_cast<std::size_t>(i)]->isSeparatorItem() &&
            items_[static_cast<std::size_t>(i)]->title() == title)
            return i;
    }
    return -1;
}

int Menu::indexOfItemWithTag(int tag) const {
    for (int i = 0; i < numberOfItems(); ++i) {
        if (items_[static_cast<std::size_t>(i)]->tag() == tag) return i;
    }
    return -1;
}

int Menu::indexOfItemWithRepresentedObject(const cf::Value& object) const {
    for (int i = 0; i < numberOfItems(); ++i) {
        if (items_[static_cast<std::size_t>(i)]->representedObject() == object) return i;
    }
    return -1;
}

MenuItem* Menu::itemWithTitle(const std::string& title) const { return itemAtIndex(indexOfItemWithTitle(title)); }

// This menu's own items come first, then the submenus in depth, so an outer item wins over a
// nested one with the same tag. The search by title stays in this menu.
MenuItem* Menu::itemWithTag(int tag) const {
    if (MenuItem* item = itemAtIndex(indexOfItemWithTag(tag))) return item;
    for (const auto& item : items_) {
        if (item->submenu()) {
            if (MenuItem* found = item->submenu()->itemWithTag(tag)) return found;
        }
    }
    return nullptr;
}

// Decides the enabled state by asking the item's target, or the fallback when it has none. A
// target that cannot validate, or no target, means enabled, so with autoenabling on, a state set
// by hand is overwritten.
void Menu::update(Responder* fallbackTarget) {
    if (!autoenables_) return;
    for (const auto& item : items_) {
        if (item->isSeparatorItem()) continue;
        Responder* target = item->target() ? item->target() : fallbackTarget;
        if (auto* v = dynamic_cast<MenuItemValidation*>(target)) {
            // Validation is outside code that may release the target, so the target is held for
            // the call.
            std::shared_ptr<Responder> keep = target->keepAlive();
            item->setEnabled(v->validateMenuItem(item.get()));
        } else {
            item->setEnabled(true);
        }
    }
}

double Menu::itemHeight(const MenuItem& item, const Font& font) {
    if (item.isHidden()) return 0;
    if (item.isSeparatorItem()) return kSeparatorHeight;
    // At least 19 points: a line height of 14 gives 19, one of 20 gives 24.
    return std::max(19.0, TextMetrics::shared().lineHeight(font) + 4);
}

// Hidden items count too, although they take no height. A widest title of 87.3 is rounded up to 88
// and gives 128 with both insets.
double Menu::naturalWidth() const {
    double w = 0;
    for (const auto& item : items_) {
        if (!item->isSeparatorItem()) w = std::max(w, std::ceil(TextMetrics::shared().width(item->title(), font_)));
    }
    return w + kMenuLeftInset + kMenuRightInset;
}

// Items are stacked down from the top, with y growing upward. Two items 19 high make a menu of 46:
// the first lies at y 23, the second at y 4. An unknown index gives an empty rectangle.
Rect Menu::rectOfItem(int index) const {
    double height = 2 * kMenuVerticalInset, width = naturalWidth();
    for (const auto& item : items_) height += itemHeight(*item, font_);
    // During tracking the window's size counts, since it may be wider than the titles need.
    if (window_) {
        height = window_->frame().height();
        width = window_->frame().width();
    }
    double top = height - kMenuVerticalInset;
    for (int i = 0; i < numberOfItems(); ++i) {
        const double h = itemHeight(*items_[static_cast<std::size_t>(i)], font_);
        if (i == index) return Rect(0, top - h, width, h);
        top -= h;
    }
    return Rect();
}

bool Menu::performKeyEquivalent(const Event& e) {
    // Only these four modifiers are compared, so caps lock, for one, does not spoil a match.
    const unsigned relevant = ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask;
    // Gives null instead of throwing when no shared_ptr owns the menu; otherwise it keeps the menu
    // alive while validation, observers and the action run.
    std::shared_ptr<Menu> keep = weak_from_this().lock();
    for (const auto& item : items_) {
        // A submenu is tried before the item's own key, and a false from it lets the search go on
        // here.
        if (item->submenu() && item->submenu()->performKeyEquivalent(e)) return true;
        if (item->isSeparatorItem() || item->keyEquivalent().empty()) continue;
        if (item->keyEquivalent() != e.characters() ||
            (item->keyEquivalentModifierMask() & relevant) != (e.modifierFlags() & relevant))
            continue;
        // Brings the enabled state up to date just before it is read, and only once a key has
        // matched.
        update();
        // A match that cannot be sent ends the search in this menu; later items with the same key
        // are not tried.
        if (!item->isEnabled() || !item->action()) return false;
        std::shared_ptr<MenuItem> hold = item;
        // The handler may remove the item or replace its action. The copy keeps the running
        // function from being destroyed under itself, as hold does for the item.
        const Action running = item->action();
        ns::NotificationCenter::defaultCenter().post(kMenuWillSendActionNotification, this);
        running.fn(nullptr);
        return true;
    }
    return false;
}

Menu* Menu::mainMenu() { return mainMenuSlot().get(); }

void Menu::setMainMenu(std::shared_ptr<Menu> menu) {
    mainMenuSlot() = std::move(menu);
    // The slot is filled first, so the menu bar finds the new menu when it updates.
    MenuBar::update();
}

Window* Menu::trackingWindow() { return gTrackingWindow; }

// Runs one session until an item is chosen or the menu is dismissed, and returns the item's index,
// or -1 for none. The index counts hidden items and separators too. An aligned value outside the
// menu centers the whole menu on the anchor.
int Menu::trackFromPress(const Event& down, const Rect& anchor, int aligned, double minWidth) {
    QL_UI_MAIN_THREAD("Menu::trackFromPress");
    std::shared_ptr<Menu> keep = weak_from_this().lock();
    double height = 2 * kMenuVerticalInset;
    for (const auto& item : items_) height += itemHeight(*item, font_);
    const double width = std::max(naturalWidth(), minWidth);
    // The aligned item over the anchor; the whole menu on the screen.
    Point origin{anchor.minX(), anchor.midY() - height / 2};
    // rectOfItem measures by the window when one is set; for placing the menu it has to use the
    // natural size.
    window_ = nullptr;
    // With two items 19 high, the first has its middle at 32.5, so an anchor middle of 300 puts
    // the menu's bottom at 267.5.
    if (itemAtIndex(aligned)) origin.y = anchor.midY() - rectOfItem(aligned).midY();
    if (Screen* s = Screen::mainScreen()) {
        const Rect v = s->visibleFrame();
        // clamp needs a lower bound no greater than the upper one. A menu 1000 wide on a screen
        // 800 wide would give an upper bound of -200; max raises it to the left edge, where the
        // menu then starts.
        origin.x = std::clamp(origin.x, v.minX(), std::max(v.minX(), v.maxX() - width));
        origin.y = std::clamp(origin.y, v.minY(), std::max(v.minY(), v.maxY() - height));
    }
    auto window = std::make_shared<MenuWindow>(Rect(origin, Size{width, height}));
    auto view = std::make_shared<MenuView>(Rect(0, 0, width, height), *this);
    window->setContentView(view);
    window_ = window.get();
    Window* outer = gTrackingWindow;
    // Set before the notification below, so observers already find this window through
    // trackingWindow.
    gTrackingWindow = window.get();
    ns::NotificationCenter::defaultCenter().post(kMenuDidBeginTrackingNotification, this);
    window->orderFront();
    view->highlighted = itemAtIndex(aligned) && itemAtIndex(aligned)->isEnabled() ? aligned : -1;
    window->display();

    // Finds the item under a screen point. Separators, disabled items and places without an item
    // all give -1.
    auto itemAt = [&](const Point& screen) {
        const Point p = window->convertScreenToBase(screen);
        for (int i = 0; i < numberOfItems(); ++i) {
            MenuItem* item = itemAtIndex(i);
            if (!item->isHidden() && PointInRect(p, rectOfItem(i))) return item->isEnabled() ? i : -1;
        }
        return -1;
    };
    auto highlight = [&](int i) {
        if (view->highlighted == i) return;
        view->highlighted = i;
        window->display();
    };
    // Finds the next item that can be chosen in one direction, and stays where it was at either
    // end instead of wrapping round.
    auto step = [&](int from, int direction) {
        for (int i = from + direction; i >= 0 && i < numberOfItems(); i += direction) {
            if (itemAtIndex(i)->isEnabled() && !itemAtIndex(i)->isHidden()) return i;
        }
        return from;
    };
    const Point start = down.screenLocation();
    // pressed tells whether the button is down; moved, whether a release may now choose or
    // dismiss. Once moved is true it stays so for the session.
    bool pressed = true, moved = false;
    int chosen = -1;
    for (;;) {
        std::shared_ptr<Event> e = App().nextEventMatchingMask(
            LeftMouseDownMask | LeftMouseUpMask | LeftMouseDraggedMask | MouseMovedMask | KeyDownMask, -1,
            ns::kEventTrackingRunLoopMode, true);
        // A null event ends the session with nothing chosen.
        if (!e) break;
        const Point p = e->screenLocation();
        if (e->type() == KeyDown) {
            const std::string& k = e->characters();
            if (k == "\x1b") break;
            if (k == "\r" || k == "\x03" || k == " ") {
                // With nothing highlighted this is -1, the same result as a dismissal.
                chosen = view->highlighted;
                break;
            }
            if (k == "\xef\x9c\x80") highlight(step(view->highlighted, -1));  // up arrow
            // With nothing highlighted, down starts before the first item and so reaches index 0
            // if that can be chosen; up finds nothing and leaves the highlight off.
            if (k == "\xef\x9c\x81") highlight(step(view->highlighted < 0 ? -1 : view->highlighted, 1));
            continue;
        }
        // Measured from the first press, whether the button is down or not: a shift of (1, 1) is
        // about 1.4 and still a click, (2, 0) is a move. After an opening click, moving the mouse
        // therefore lets the next release choose.
        if (std::hypot(p.x - start.x, p.y - start.y) >= kMoveSlop) moved = true;
        const int under = itemAt(p);
        if (e->type() == LeftMouseDown) {
            if (!PointInRect(p, window->frame())) break;  // a press outside dismisses
            pressed = true;
            moved = true;  // its release chooses
            highlight(under);
            continue;
        }
        if (e->type() == LeftMouseDragged || e->type() == MouseMoved) {
            // With the button down, leaving the menu clears the highlight; with it up, the last
            // highlight stays for the keys to go on from.
            if (pressed || PointInRect(p, window->frame())) highlight(under);
            continue;
        }
        // Release: the press that opened the menu without moving leaves it open.
        if (!moved) {
            pressed = false;
            continue;
        }
        if (under >= 0) {
            chosen = under;
            break;
        }
        // A release outside dismisses the menu. Inside, on a separator or a disabled item, it
        // leaves the menu open for another try.
        if (!PointInRect(p, window->frame())) break;
        pressed = false;
    }
    window->orderOut();
    gTrackingWindow = outer;
    // The pointer is not owned and the window goes when this method returns, so it is cleared
    // here; rectOfItem then measures by the natural size again.
    window_ = nullptr;
    return chosen;
}

}  // namespace ui
