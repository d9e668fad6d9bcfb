/*
 * Wraps a pop-up control and its label, and lets callers work with numbers attached to the items
 * in place of positions. Numbers are stored on the menu items themselves, so the lookups walk the
 * live menu and there is no second table to keep in step. A user's choice runs the stored action,
 * which posts the name set by the caller with the pop-up as object.
 */
#include "ui/module/views/widgets/popup_widget.h"

#include "platform/cf/value.h"
#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

namespace {

// An empty result keeps "no number" apart from a stored 0 or -1; each caller picks its own
// fallback.
std::optional<std::int32_t> numberOf(const ui::MenuItem* item) {
    if (!item || !item->representedObject().isNumber()) return std::nullopt;
    return static_cast<std::int32_t>(item->representedObject().intValue());
}

}  // namespace

ZEZ1800_UI_PopupButton::ZEZ1800_UI_PopupButton(Init variant)
    : mPopupBT(std::make_shared<CUIM_PopUpButtonC1400>(rect(10, 10, 10, 10), false)),
      mTitleTxt(plainLabel(ui::Font::systemFontOfSize(13))) {
    mPopupBT->setTarget(this);
    mPopupBT->setAction({"popUpBTAction", [this](ui::Responder*) { popUpBTAction(); }});
    // The other variant leaves both controls with the resizing mask they were created with.
    if (variant == Init::initWithMS) {
        mPopupBT->setAutoresizingMask(kAnchorTop);
        mTitleTxt->setAutoresizingMask(kAnchorTop);
    }
}

// The pop-up is handed out as a shared pointer and may outlive this widget, while its action holds
// this widget's address. It is therefore emptied and released here, not left to the member's
// destruction.
ZEZ1800_UI_PopupButton::~ZEZ1800_UI_PopupButton() {
    removeAllPopupItems();
    release(*mPopupBT);
}

void ZEZ1800_UI_PopupButton::setPopupBTRect(double x, double y, double width, double height) {
    mPopupBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_PopupButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

std::int32_t ZEZ1800_UI_PopupButton::addPopupItem(const std::string& title) {
    mPopupBT->addItemWithTitle(title);
    // The new item is last, so its index is the count less one, even when an item of the same
    // title was dropped. With A and B present, adding A again leaves B, A and returns 1; B has
    // moved from 1 to 0, so indexes kept from before may be stale.
    return mPopupBT->numberOfItems() - 1;
}

std::int32_t ZEZ1800_UI_PopupButton::addPopupItemWithTitle(const std::string& title, std::int32_t representedNumber) {
    const std::int32_t index = addPopupItem(title);
    // The number belongs to the item, so adding a title again replaces the old number along with
    // the old item.
    if (ui::MenuItem* item = mPopupBT->itemAtIndex(index)) item->setRepresentedObject(cf::Value(representedNumber));
    return index;
}

std::int32_t ZEZ1800_UI_PopupButton::addSeparatorItem() {
    mPopupBT->menu()->addItem(ui::MenuItem::separatorItem());
    return mPopupBT->numberOfItems() - 1;
}

void ZEZ1800_UI_PopupButton::removeAllPopupItems() { mPopupBT->removeAllItems(); }

void ZEZ1800_UI_PopupButton::select(std::int32_t index) {
    // -1 is let through because it clears the selection.
    if (index == -1 || (index >= 0 && index < mPopupBT->numberOfItems())) mPopupBT->selectItemAtIndex(index);
}

std::int32_t ZEZ1800_UI_PopupButton::selected() const { return mPopupBT->indexOfSelectedItem(); }

std::int32_t ZEZ1800_UI_PopupButton::getRepresentedNumber() const {
    const ui::MenuItem* item = mPopupBT->selectedItem();
    if (!item) return 0;
    return numberOf(item).value_or(-1);
}

std::int32_t ZEZ1800_UI_PopupButton::getRepresentedNumberAtIndex(std::int32_t index) const {
    if (index < 0 || index >= mPopupBT->numberOfItems()) return -1;
    return numberOf(mPopupBT->itemAtIndex(index)).value_or(-1);
}

int ZEZ1800_UI_PopupButton::indexOfNumber(std::int32_t number, bool enabledOnly) const {
    for (int i = 0; i < mPopupBT->numberOfItems(); ++i) {
        const ui::MenuItem* item = mPopupBT->itemAtIndex(i);
        // An item without a number yields an empty optional, which equals no number, so separators
        // are passed over even in a search for -1.
        if ((!enabledOnly || item->isEnabled()) && numberOf(item) == number) return i;
    }
    return -1;
}

void ZEZ1800_UI_PopupButton::selectAtRepresentedNumber(std::int32_t number) {
    // A failed search gives -1, which goes straight to the pop-up and deselects.
    mPopupBT->selectItemAtIndex(indexOfNumber(number, true));
}

std::string ZEZ1800_UI_PopupButton::getTitleAtAtRepresentedNumber(std::int32_t number) const {
    const int i = indexOfNumber(number, true);
    return i < 0 ? std::string() : mPopupBT->itemTitleAtIndex(i);
}

bool ZEZ1800_UI_PopupButton::isExistAtRepresentedNumber(std::int32_t number) const {
    // Disabled items count here, so a true answer does not promise that selectAtRepresentedNumber
    // will find the item.
    return indexOfNumber(number, false) >= 0;
}

void ZEZ1800_UI_PopupButton::setHidden(bool hidden) {
    mPopupBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// The name is read at the time of the choice, so a name set later applies from the next choice on.
void ZEZ1800_UI_PopupButton::popUpBTAction() { post(mActionPostName, mPopupBT.get()); }
