// Menus: items with titles, tags, represented objects and actions; the main menu as a model; and
// the menu session, a transient borderless window tracked in the event-tracking mode, so that
// tracking timers fire while it is open and default-mode calls wait for its end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "platform/ui/window.h"

namespace ui {

class Menu;
class MenuItem;

// Notification names of the menu session (object: the menu; will-send-action carries the item
// as "MenuItem" in userInfo).
inline constexpr const char* kMenuDidBeginTrackingNotification = "NSMenuDidBeginTrackingNotification";
inline constexpr const char* kMenuDidEndTrackingNotification = "NSMenuDidEndTrackingNotification";
inline constexpr const char* kMenuWillSendActionNotification = "NSMenuWillSendActionNotification";

// What a target implements to enable or disable the items that send to it (asked before a menu
// opens and before a key equivalent acts).
class MenuItemValidation {
public:
    virtual ~MenuItemValidation() = default;
    virtual bool validateMenuItem(MenuItem* item) = 0;
};

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem() = default;
    MenuItem(std::string title, Action action, std::string keyEquivalent)
        : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent)) {}
    static std::shared_ptr<MenuItem> separatorItem();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    // Attributed titles are accepted as their plain text.
    void setAttributedTitle(const std::string& title) { title_ = title; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const cf::Value& representedObject() const { return represented_; }
    void setRepresentedObject(cf::Value v) { represented_ = std::move(v); }
    bool isSeparatorItem() const { return separator_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool on) { hidden_ = on; }
    int state() const { return state_; }
    void setState(int s) { state_ = s; }
    const Action& action() const { return action_; }
    void setAction(Action a) { action_ = std::move(a); }
    Responder* target() const { return target_.get(); }
    void setTarget(Responder* t) { target_.reset(t); }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& k) { keyEquivalent_ = k; }
    unsigned keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(unsigned m) { keyModifiers_ = m; }
    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> menu);
    bool hasSubmenu() const { return static_cast<bool>(submenu_); }
    Menu* menu() const { return menu_; }

private:
    friend class Menu;
    std::string title_;
    int tag_ = 0;
    cf::Value represented_;
    bool separator_ = false;
    bool enabled_ = true;
    bool hidden_ = false;
    int state_ = 0;
    Action action_;
    ResponderRef<Responder> target_;
    std::string keyEquivalent_;
    unsigned keyModifiers_ = CommandKeyMask;
    std::shared_ptr<Menu> submenu_;
    Menu* menu_ = nullptr;
};

class Menu : public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {}) : title_(std::move(title)) {}
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }

    int numberOfItems() const { return static_cast<int>(items_.size()); }
    const std::vector<std::shared_ptr<MenuItem>>& itemArray() const { return items_; }
    MenuItem* itemAtIndex(int index) const;
    void addItem(std::shared_ptr<MenuItem> item);
    void insertItem(std::shared_ptr<MenuItem> item, int index);
    MenuItem* addItemWithTitle(const std::string& title, Action action = {}, const std::string& keyEquivalent = {});
    MenuItem* insertItemWithTitle(const std::string& title, Action action, const std::string& keyEquivalent, int index);
    void removeItemAtIndex(int index);
    void removeItem(MenuItem* item);
    void removeAllItems();
    int indexOfItem(const MenuItem* item) const;
    int indexOfItemWithTitle(const std::string& title) const;
    int indexOfItemWithTag(int tag) const;
    int indexOfItemWithRepresentedObject(const cf::Value& object) const;
    MenuItem* itemWithTitle(const std::string& title) const;
    // This menu's item of tag, else the first in a submenu (depth first).
    MenuItem* itemWithTag(int tag) const;

    bool autoenablesItems() const { return autoenables_; }
    void setAutoenablesItems(bool on) { autoenables_ = on; }
    // With autoenabling: each item's enabled state is its target's validateMenuItem answer (the
    // item's own target, else the fallback); items of targets that do not validate are enabled.
    void update(Responder* fallbackTarget = nullptr);

    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    // The narrowest width that shows every title (insets included).
    double naturalWidth() const;
    static double itemHeight(const MenuItem& item, const Font& font);

    // Key equivalents: the first enabled item (submenus included) whose key and modifiers match
    // sends its action.
    bool performKeyEquivalent(const Event& e);

    // The menu bar's model.
    static Menu* mainMenu();
    static void setMainMenu(std::shared_ptr<Menu> menu);

    // The session: the menu opens with item `aligned` over `anchor` (screen coordinates), at
    // least anchor-wide; the press that opened it is `down`. Answers the chosen item's index, or
    // -1 when it was dismissed. Posts the tracking notifications (begin, end).
    int trackFromPress(const Event& down, const Rect& anchor, int aligned, double minWidth);
    // The window of the session running now (tests pick items through it); nullptr otherwise.
    static Window* trackingWindow();
    // The rectangle of item index in the tracking window's content (window coordinates).
    Rect rectOfItem(int index) const;

private:
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
    bool autoenables_ = true;
    Font font_ = Font::systemFontOfSize(13);
    Window* window_ = nullptr;
};

}  // namespace ui
