// Pop-up buttons that refuse the focus and carry the mouse-down gate, and the tab view item whose
// labels shrink by one point when one does not fit.
//
// Where menu items cannot show attributed titles (systems before 10.3) or, for
// CUIM_PopUpButtonC1400, on 10.3.x and older, a selected title too long for the closed button is
// shortened with "..."; the full title comes back while the menu is open and whenever the title is
// asked for. This system answers 10.6.8, so the product never shortens; the branch stays for the
// settings that tests give the system version.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/ui/pop_up_button.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/mouse_down_gate.h"

namespace qlcommon {

// Whether menu items show attributed titles themselves (the probe of the attributed-title setter):
// from 10.3 on, and whenever the system version cannot be read.
bool menuItemsShowAttributedTitles();

// The shortened title of one pop-up: which item shows a short title and what its full title is.
class PopUpTitle {
public:
    std::int64_t mTempIndex = 0;
    std::optional<std::string> mTempTitle;

    // Algorithm A: stores the selected title and, when it does not fit the frame, shows its head
    // followed by "...". Nothing for the represented object -1 or while a title is stored.
    void shorten(ui::PopUpButton& button);
    // Algorithm B: puts the stored title back on its item and drops it.
    void restore(ui::PopUpButton& button);
    std::string titleOfSelectedItem(const ui::PopUpButton& button) const;
    void forget() {
        mTempIndex = 0;
        mTempTitle.reset();
    }
};

}  // namespace qlcommon

class NoFocusPopUpButtonC1400 : public ui::PopUpButton {
public:
    explicit NoFocusPopUpButtonC1400(const ui::Rect& frame = ui::Rect(), bool pullsDown = false);
    ~NoFocusPopUpButtonC1400() override;

    void setMenuOnOff(bool on) { mMenuOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

    void PopUpButtonWillPopUp();
    void MenuDidSendAction();
    void selectItemAtIndex(std::int64_t index);
    void selectItemWithTitle(const std::string& title);
    std::string titleOfSelectedItem() const;
    void removeAllItems();

private:
    bool itemShowsAttributedTitles() const;
    qlcommon::MouseDownGate mMenuOnOffFlg;
    qlcommon::PopUpTitle mTitle;
};

// Posts "SET_VALUE" at a click and "CONTROL_SET_YES" after it (after the menu closed). Observes
// the menu notifications only after setObserver.
class PopUpButtonC1400 : public ui::PopUpButton {
public:
    explicit PopUpButtonC1400(const ui::Rect& frame = ui::Rect(), bool pullsDown = false)
        : ui::PopUpButton(frame, pullsDown) {}
    ~PopUpButtonC1400() override;

    void setMenuOnOff(bool on) { mMenuOnOffFlg.set(on); }
    void setObserver();
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

    void PopUpButtonWillPopUp();
    void MenuDidSendAction();
    void selectItemAtIndex(std::int64_t index);
    void selectItemWithTitle(const std::string& title);
    std::string titleOfSelectedItem() const;
    void removeAllItems();

private:
    bool itemShowsAttributedTitles() const;
    qlcommon::MouseDownGate mMenuOnOffFlg;
    qlcommon::PopUpTitle mTitle;
};

// The pop-up of the composite widgets: type 1 announces "POPUP_DOWN" and answers a swallowed click
// with "CONTROL_YES"; any other type announces "SET_VALUE" and posts "CONTROL_SET_YES" after every
// click.
class CUIM_PopUpButtonC1400 : public ui::PopUpButton {
public:
    explicit CUIM_PopUpButtonC1400(const ui::Rect& frame = ui::Rect(), bool pullsDown = false);
    ~CUIM_PopUpButtonC1400() override;

    void setMenuOnOff(bool on) { mMenuOnOffFlg.set(on); }
    void setNotificationType(std::int32_t type) { mNotificationType = type; }
    std::int32_t notificationType() const { return mNotificationType; }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

    void PopUpButtonWillPopUp();
    void MenuDidSendAction();
    void MenuDidEndTracking();
    void selectItemAtIndex(std::int64_t index);
    void selectItemWithTitle(const std::string& title);
    std::string titleOfSelectedItem() const;
    void removeAllItems();

    // Algorithms A and B; nothing while this pop-up does not shorten.
    void setParagraphStyle();
    void resetParagraphStyle();
    // Decides from the system version whether this pop-up shortens, and then observes the menu.
    void registerParagraphStyle();
    bool needsParagraphStyle() const { return mNeedParagraphStyle; }

private:
    qlcommon::MouseDownGate mMenuOnOffFlg;
    qlcommon::PopUpTitle mTitle;
    bool mNeedParagraphStyle = false;
    std::int32_t mNotificationType = 1;
};

// Shrinks its tab view's label font by one point (once per label) when the label is wider than
// the room given for it.
class TabViewItemC1400 : public ui::TabViewItem {
public:
    explicit TabViewItemC1400(std::string identifier = {}) : ui::TabViewItem(std::move(identifier)) {}

    void setLabel(const std::string& label);
    void drawLabel(bool shouldTruncateLabel, const ui::Rect& labelRect) override;
    bool isMeasured() const { return mFlg; }

private:
    bool mFlg = false;
};
