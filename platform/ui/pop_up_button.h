// Pop-up buttons: a button showing the selected item of its menu; a press opens the menu session.
//
// The base mouseDown (through the cell's tracking) posts "NSPopUpButtonWillPopUpNotification",
// asks the target's validateMenuItem for every item, runs the session, and on a choice sets the
// selection, posts the menu's did-end-tracking and will-send-action, then sends the action (also
// for the item that was selected already). Dismissed: did-end-tracking only, no action.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/menu.h"

namespace ui {

inline constexpr const char* kPopUpButtonWillPopUpNotification = "NSPopUpButtonWillPopUpNotification";

enum PopUpArrowPosition { PopUpNoArrow = 0, PopUpArrowAtCenter = 1, PopUpArrowAtBottom = 2 };

class PopUpButtonCell : public ButtonCell {
public:
    explicit PopUpButtonCell(std::string title = {}, bool pullsDown = false);

    Menu* menu() const { return menu_.get(); }
    void setMenu(std::shared_ptr<Menu> menu);
    bool pullsDown() const { return pullsDown_; }
    void setPullsDown(bool on);
    PopUpArrowPosition arrowPosition() const { return arrow_; }
    void setArrowPosition(PopUpArrowPosition p);
    bool usesItemFromMenu() const { return usesItemFromMenu_; }
    void setUsesItemFromMenu(bool on) { usesItemFromMenu_ = on; }
    bool autoenablesItems() const { return menu_->autoenablesItems(); }
    void setAutoenablesItems(bool on) { menu_->setAutoenablesItems(on); }

    // Items. Adding a title that is there already replaces the older item.
    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void insertItemWithTitle(const std::string& title, int index);
    void removeItemWithTitle(const std::string& title);
    void removeItemAtIndex(int index);
    void removeAllItems();
    int numberOfItems() const { return menu_->numberOfItems(); }
    MenuItem* itemAtIndex(int index) const { return menu_->itemAtIndex(index); }
    MenuItem* itemWithTitle(const std::string& title) const { return menu_->itemWithTitle(title); }
    MenuItem* lastItem() const { return menu_->itemAtIndex(numberOfItems() - 1); }
    std::string itemTitleAtIndex(int index) const;
    std::vector<std::string> itemTitles() const;
    int indexOfItem(const MenuItem* item) const { return menu_->indexOfItem(item); }
    int indexOfItemWithTitle(const std::string& t) const { return menu_->indexOfItemWithTitle(t); }
    int indexOfItemWithTag(int tag) const { return menu_->indexOfItemWithTag(tag); }
    int indexOfItemWithRepresentedObject(const cf::Value& o) const {
        return menu_->indexOfItemWithRepresentedObject(o);
    }

    // Selection: -1 clears it; indexOfSelectedItem is -1 when nothing is selected.
    void selectItemAtIndex(int index);
    void selectItem(MenuItem* item) { selectItemAtIndex(indexOfItem(item)); }
    void selectItemWithTitle(const std::string& title) { selectItemAtIndex(indexOfItemWithTitle(title)); }
    bool selectItemWithTag(int tag);
    int indexOfSelectedItem() const;
    MenuItem* selectedItem() const { return selected_.lock().get(); }
    std::string titleOfSelectedItem() const;
    void synchronizeTitleAndSelectedItem() { changed(); }

    // The value is the selected index.
    int intValue() const override { return indexOfSelectedItem(); }
    double doubleValue() const override { return indexOfSelectedItem(); }
    void setIntValue(int v) override { selectItemAtIndex(v); }
    void setDoubleValue(double v) override { selectItemAtIndex(static_cast<int>(v)); }

    // The shown title: the selected item's, or the first item's for a pull-down.
    std::string shownTitle() const;
    // As wide as the widest item title with the bezel and the arrows.
    Size cellSize() const override;
    bool trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool highlightsWhileTracking() const override { return false; }
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;

    // The choice of the last session (the item whose action the control sends).
    MenuItem* chosenItem() const { return chosen_.lock().get(); }

private:
    std::shared_ptr<Menu> menu_;
    std::weak_ptr<MenuItem> selected_;
    std::weak_ptr<MenuItem> chosen_;
    bool pullsDown_ = false;
    PopUpArrowPosition arrow_ = PopUpArrowAtCenter;
    bool usesItemFromMenu_ = true;
};

class PopUpButton : public Button {
public:
    explicit PopUpButton(const Rect& frame = Rect(), bool pullsDown = false);

    PopUpButtonCell* popUpCell() const { return static_cast<PopUpButtonCell*>(cell()); }
    void setCell(std::shared_ptr<Cell> cell) override;  // pop-up cells only

    Menu* menu() const { return popUpCell()->menu(); }
    void setMenu(std::shared_ptr<Menu> m) { popUpCell()->setMenu(std::move(m)); }
    bool pullsDown() const { return popUpCell()->pullsDown(); }
    void setPullsDown(bool on) { popUpCell()->setPullsDown(on); }
    void setAutoenablesItems(bool on) { popUpCell()->setAutoenablesItems(on); }
    void addItemWithTitle(const std::string& t) { popUpCell()->addItemWithTitle(t); }
    void addItemsWithTitles(const std::vector<std::string>& t) { popUpCell()->addItemsWithTitles(t); }
    void insertItemWithTitle(const std::string& t, int i) { popUpCell()->insertItemWithTitle(t, i); }
    void removeItemWithTitle(const std::string& t) { popUpCell()->removeItemWithTitle(t); }
    void removeItemAtIndex(int i) { popUpCell()->removeItemAtIndex(i); }
    void removeAllItems() { popUpCell()->removeAllItems(); }
    int numberOfItems() const { return popUpCell()->numberOfItems(); }
    MenuItem* itemAtIndex(int i) const { return popUpCell()->itemAtIndex(i); }
    MenuItem* itemWithTitle(const std::string& t) const { return popUpCell()->itemWithTitle(t); }
    MenuItem* lastItem() const { return popUpCell()->lastItem(); }
    std::string itemTitleAtIndex(int i) const { return popUpCell()->itemTitleAtIndex(i); }
    std::vector<std::string> itemTitles() const { return popUpCell()->itemTitles(); }
    int indexOfItemWithTitle(const std::string& t) const { return popUpCell()->indexOfItemWithTitle(t); }
    int indexOfItemWithTag(int tag) const { return popUpCell()->indexOfItemWithTag(tag); }
    void selectItemAtIndex(int i) { popUpCell()->selectItemAtIndex(i); }
    void selectItem(MenuItem* item) { popUpCell()->selectItem(item); }
    void selectItemWithTitle(const std::string& t) { popUpCell()->selectItemWithTitle(t); }
    bool selectItemWithTag(int tag) { return popUpCell()->selectItemWithTag(tag); }
    int indexOfSelectedItem() const { return popUpCell()->indexOfSelectedItem(); }
    MenuItem* selectedItem() const { return popUpCell()->selectedItem(); }
    std::string titleOfSelectedItem() const { return popUpCell()->titleOfSelectedItem(); }
    std::string title() const override { return popUpCell()->shownTitle(); }

protected:
    void performActionAfterTracking() override;
};

}  // namespace ui
