// The pop-up widget: a pop-up of the common controls and its title. Items may carry a
// represented number that callers use as the item's value in place of its position. The widget
// is the pop-up's target, so the menu asks it about each item before it opens, and the answer is
// the item's own enabled flag: an item a caller disabled stays disabled in the open menu.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/menu.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"

class ZEZ1800_UI_PopupButton : public ui::Responder, public ui::MenuItemValidation {
public:
    enum class Init { init, initWithMS };
    explicit ZEZ1800_UI_PopupButton(Init variant = Init::init);
    ~ZEZ1800_UI_PopupButton() override;

    const std::shared_ptr<CUIM_PopUpButtonC1400>& getPopupBT() const { return mPopupBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setPopupBTRect(double x, double y, double width, double height);
    ui::Rect getPopupBTRect() const { return mPopupBT->frame(); }
    void setTitleTxtRect(const ui::Rect& frame) { mTitleTxt->setFrame(frame); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }

    void setPupupBTActionPostNtf(const std::string& name) { mActionPostName = name; }

    // Appends an item (an item of the same title goes first); its index.
    std::int32_t addPopupItem(const std::string& title);
    std::int32_t addPopupItemWithTitle(const std::string& title, std::int32_t representedNumber);
    std::int32_t addSeparatorItem();
    void removeAllPopupItems();
    // -1 or a valid index; any other index changes nothing.
    void select(std::int32_t index);
    std::int32_t selected() const;
    // 0 with nothing selected, -1 for an item without a number.
    std::int32_t getRepresentedNumber() const;
    // -1 outside the items or for an item without a number.
    std::int32_t getRepresentedNumberAtIndex(std::int32_t index) const;
    // The first enabled item with the number; none clears the selection.
    void selectAtRepresentedNumber(std::int32_t number);
    // The first enabled item's title; "" when none.
    std::string getTitleAtAtRepresentedNumber(std::int32_t number) const;
    // Any item, enabled or not.
    bool isExistAtRepresentedNumber(std::int32_t number) const;

    void setEnabled(bool enabled) { mPopupBT->setEnabled(enabled); }
    bool isEnabled() const { return mPopupBT->isEnabled(); }
    void setHidden(bool hidden);
    bool isHidden() const { return mPopupBT->isHidden(); }

    bool validateMenuItem(ui::MenuItem* item) override { return item && item->isEnabled(); }
    void popUpBTAction();

protected:
    // One item that a list-backed subclass offers ("title", "number").
    struct Entry {
        std::string title;
        std::int32_t number = 0;
    };
    // Removes every item, then adds those entries that pass, in list order, with their numbers.
    template <class Pass>
    void refill(const std::vector<Entry>& entries, Pass pass) {
        removeAllPopupItems();
        for (const Entry& e : entries) {
            if (pass(e.number)) addPopupItemWithTitle(e.title, e.number);
        }
    }
    // The index of the first item with the number (enabled ones only when asked); -1 when none.
    int indexOfNumber(std::int32_t number, bool enabledOnly) const;

    std::shared_ptr<CUIM_PopUpButtonC1400> mPopupBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::optional<std::string> mActionPostName;
};
