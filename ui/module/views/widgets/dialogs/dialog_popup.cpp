/*
 * Keeps the action name given at construction until the creator calls setPopupBTAction, which
 * installs a closure that hands each choice to the virtual chosen(); ChannelPopup sends it on to
 * ChannelPopupAction, which posts with the pop-up as object.
 */
#include "ui/module/views/widgets/dialogs/dialog_popup.h"

#include "platform/cf/value.h"
#include "platform/ui/menu.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_support.h"

namespace zez1800::dialogs {

DialogPopup::DialogPopup(std::string actionName) : mActionName(std::move(actionName)) {
    mPopupBT->setNotificationType(2);
}

void DialogPopup::setPopupBTAction() {
    mPopupBT->setTarget(this);
    // The closure holds this, so the widget must outlive the choices made in its pop-up.
    mPopupBT->setAction({mActionName, [this](ui::Responder*) { chosen(); }});
}

void DialogPopup::setRepresentedNumberAtIndex(std::int32_t index, std::int32_t number) {
    // An index equal to the item count is refused too.
    if (index < 0 || index >= mPopupBT->numberOfItems()) return;
    if (ui::MenuItem* item = mPopupBT->itemAtIndex(index)) item->setRepresentedObject(cf::Value(number));
}

ChannelPopup::ChannelPopup(unsigned titleMask) : DialogPopup("ChannelPopupAction") {
    widgets::makePlainLabel(*mTitleTxt, ui::Font::systemFontOfSize(10));
    // Mask 0 leaves the label's mask alone.
    if (titleMask) mTitleTxt->setAutoresizingMask(titleMask);
}

void ChannelPopup::ChannelPopupAction() { widgets::post(kChannelChangePost, mPopupBT.get()); }

}  // namespace zez1800::dialogs
