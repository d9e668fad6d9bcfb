/*
 * Lays the main menu's titles out from left to right and draws them in one borderless window that
 * is kept for reuse. Drawing, hit testing and the anchor of an opened menu take their geometry
 * from the same computed rectangles, so they agree as long as the menu does not change in between.
 * A press on a title goes to openMenu, which highlights the title, runs the submenu's tracking
 * session to its end and then calls the chosen item's action.
 */
#include "platform/ui/menu_bar.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kTitlePad = 10;
constexpr double kFirstX = 8;

// The first title is the application's, in bold, as on a desktop that draws its own bar.
Font titleFont(int index) { return index == 0 ? Font::boldSystemFontOfSize(13) : Font::systemFontOfSize(13); }

// Rectangles are computed afresh on each call and touch each other: titles 40 and 30 wide give x
// 8, width 60, then x 68, width 50. Without a main menu the list is empty.
std::vector<Rect> titleRects() {
    std::vector<Rect> out;
    Menu* menu = Menu::mainMenu();
    if (!menu) return out;
    double x = kFirstX;
    for (int i = 0; i < menu->numberOfItems(); ++i) {
        const double w = TextMetrics::shared().width(menu->itemAtIndex(i)->title(), titleFont(i)) + 2 * kTitlePad;
        out.push_back(Rect(x, 0, w, MenuBar::kHeight));
        x += w;
    }
    return out;
}

class MenuBarView : public View {
public:
    using View::View;
    // Index of the title drawn highlighted, -1 for none; openMenu sets it around the tracking
    // session.
    int open = -1;

    void drawRect(const Rect&) override {
        Color::colorWithCalibratedWhite(0.93, 1).setFill();
        BezierPath::fillRect(bounds());
        Color::colorWithCalibratedWhite(0.7, 1).setFill();
        BezierPath::fillRect(Rect(0, 0, bounds().width(), 1));
        Menu* menu = Menu::mainMenu();
        if (!menu) return;
        const auto rects = titleRects();
        for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
            const Rect r = rects[static_cast<std::size_t>(i)];
            if (i == open) {
                Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1).setFill();
                BezierPath::fillRect(r);
            }
            const Color ink = i == open ? Color::whiteColor() : Color::blackColor();
            drawString(menu->itemAtIndex(i)->title(), Point{r.minX() + kTitlePad, 5}, titleFont(i), ink);
        }
    }
    void mouseDown(const Event& e) override {
        const Point p = convertPointFromView(e.locationInWindow(), nullptr);
        const auto rects = titleRects();
        for (int i = 0; i < static_cast<int>(rects.size()); ++i)
            if (PointInRect(p, rects[static_cast<std::size_t>(i)])) MenuBar::openMenu(i, e.screenLocation());
    }
};

std::shared_ptr<Window>& barWindow() {
    static auto* w = new std::shared_ptr<Window>();  // lives as long as the process, like the application
    return *w;
}

}  // namespace

// The window is created once and only ordered out when unwanted, so later calls find it again. On
// a screen frame of 1440 by 900 at the origin the bar lies at y 878, because y grows upwards.
void MenuBar::update() {
    std::shared_ptr<Window>& bar = barWindow();
    Screen* screen = Screen::mainScreen();
    const bool wanted = Menu::mainMenu() && screen && !Application::sharedApplication().backend().hasMenuBar();
    if (!wanted) {
        if (bar) bar->orderOut();
        return;
    }
    const Rect s = screen->frame();
    const Rect place(s.minX(), s.maxY() - kHeight, s.width(), kHeight);
    if (!bar) {
        bar = std::make_shared<Window>(place, BorderlessWindowMask);
        bar->setLevel(MainMenuWindowLevel);
        bar->setTitle("Menu bar");
        auto view = std::make_shared<MenuBarView>(Rect(0, 0, place.width(), kHeight));
        view->setAutoresizingMask(ViewWidthSizable);
        bar->contentView()->addSubview(view);
    }
    bar->setFrame(place, false);
    bar->contentView()->setNeedsDisplay(true);
    for (const auto& v : bar->contentView()->subviews()) v->setNeedsDisplay(true);
    bar->orderFront();
}

Window* MenuBar::window() {
    const std::shared_ptr<Window>& bar = barWindow();
    return bar && bar->isVisible() ? bar.get() : nullptr;
}

Rect MenuBar::titleRect(int index) {
    const auto rects = titleRects();
    return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<std::size_t>(index)] : Rect();
}

int MenuBar::openMenu(int index, const Point& p) {
    Menu* menu = Menu::mainMenu();
    Window* bar = window();
    if (!menu || !bar || index < 0 || index >= menu->numberOfItems()) return -1;
    // The session runs other code while it is open, which may replace the main menu; these two
    // references keep both menus alive until the end.
    std::shared_ptr<Menu> keepMain = menu->shared_from_this();
    std::shared_ptr<Menu> sub = menu->itemAtIndex(index)->submenu();
    if (!sub) return -1;
    auto* view = dynamic_cast<MenuBarView*>(
        bar->contentView()->subviews().empty() ? nullptr : bar->contentView()->subviews().front().get());
    const Rect r = titleRect(index);
    // A zero-height anchor on the bar's lower edge, as wide as the title.
    const Rect anchor(bar->frame().minX() + r.minX(), bar->frame().minY(), r.width(), 0);
    ns::Event raw;
    raw.type = LeftMouseDown;
    raw.windowNumber = bar->windowNumber();
    raw.screenX = p.x;
    raw.screenY = p.y;
    const Point local = bar->convertScreenToBase(p);
    raw.x = local.x;
    raw.y = local.y;
    raw.clickCount = 1;
    if (view) {
        // Drawn at once, because trackFromPress does not return until the menu has closed.
        view->open = index;
        view->display();
    }
    // Enabled states are refreshed before the menu opens, and the check after tracking relies on
    // them.
    sub->update();
    const int chosen = sub->trackFromPress(Event(raw), anchor, -1, 0);
    if (view) {
        view->open = -1;
        view->setNeedsDisplay(true);
    }
    if (chosen < 0) return -1;
    MenuItem* item = sub->itemAtIndex(chosen);
    if (!item || !item->isEnabled() || !item->action()) return chosen;
    // A copy, so that an observer or the action itself may change the item without destroying the
    // function being called.
    const Action action = item->action();
    ns::NotificationCenter::defaultCenter().post(kMenuWillSendActionNotification, sub.get());
    action.fn(nullptr);
    return chosen;
}

}  // namespace ui
