// The pop-ups of the adjustment and settings dialogs: a title and a pop-up whose press posts
// "SET_VALUE" (notification type 2) and whose choice, once the creator has wired it, posts the
// widget's fixed name. Items, selection and represented numbers are those of the base pop-up
// widget; the number of an item is set after it was added.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/font.h"
#include "ui/module/views/widgets/popup_widget.h"

namespace zez1800::dialogs {

class DialogPopup : public ZEZ1800_UI_PopupButton {
public:
    // actionName: the selector the wiring installs.
    explicit DialogPopup(std::string actionName);

    // Makes the widget the pop-up's target with its action; until then a choice posts nothing.
    void setPopupBTAction();
    void setPopupBTFont(const ui::Font& font) { mPopupBT->setFont(font); }
    void setTitleTxtFont(const ui::Font& font) { mTitleTxt->setFont(font); }
    void setToolTip(const std::string& tip) { mPopupBT->setToolTip(tip); }
    const std::string& toolTip() const { return mPopupBT->toolTip(); }
    void setMenuOnOff(bool on) { mPopupBT->setMenuOnOff(on); }
    // An index outside the items is ignored.
    void setRepresentedNumberAtIndex(std::int32_t index, std::int32_t number);

protected:
    // What a wired choice does.
    virtual void chosen() = 0;

private:
    std::string mActionName;
};

// A channel pop-up: its label a plain label at 10 points; a choice posts "ChannelChangePost" with
// the pop-up. Items are the channels 0 master (or gray), 1 red, 2 green, 3 blue.
class ChannelPopup : public DialogPopup {
public:
    explicit ChannelPopup(unsigned titleMask);
    void ChannelPopupAction();

protected:
    void chosen() override { ChannelPopupAction(); }
};

}  // namespace zez1800::dialogs
