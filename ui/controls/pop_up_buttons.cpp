/*
 * Lets pop-up buttons show a shortened title in place of one that is too wide, and sends their
 * presses through a gate. PopUpTitle keeps the index and full title of the shortened item, while
 * the menu item itself carries the short text. Shortening does nothing while a title is stored, so
 * the old title has to be restored before a new one is shortened. Selection calls and menu
 * notifications both drive this pair of steps. The tab item at the end stands apart and adjusts a
 * font instead.
 */
#include "ui/controls/pop_up_buttons.h"

#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "platform/ui/font.h"
#include "platform/ui/menu.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/notification_names.h"

using qlcommon::MouseDownGate;

namespace qlcommon {

namespace {

// The system version, or nothing when it cannot be read.
std::optional<SInt32> systemVersion() {
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr) return std::nullopt;
    return version;
}

// Removed, retitled and inserted again, so that the button shows the new title; then selected.
void retitle(ui::PopUpButton& button, int index, const std::string& title) {
    ui::Menu* menu = button.menu();
    // This pointer keeps the item alive while it is out of the menu.
    std::shared_ptr<ui::MenuItem> item = menu->itemArray()[static_cast<std::size_t>(index)];
    menu->removeItemAtIndex(index);
    item->setTitle(title);
    menu->insertItem(item, index);
    // The qualified call skips the buttons' own selectItemAtIndex, which would restore and shorten
    // again and end up back here.
    button.ui::PopUpButton::selectItemAtIndex(index);
}

bool inRange(const ui::PopUpButton& button, std::int64_t index) { return index >= 0 && index < button.numberOfItems(); }

// The base class's selection takes an int; an index beyond it selects nothing, as beyond the items.
int baseIndex(std::int64_t index) {
    // A plain cast could wrap to a real item: 4294967296 can become 0 and select the first. -1
    // passes unchanged; -2 becomes the largest int.
    return index < -1 || index > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                 : static_cast<int>(index);
}

const ui::View* sender(const ui::PopUpButton* button) { return button; }

}  // namespace

bool menuItemsShowAttributedTitles() {
    const auto version = systemVersion();
    return !version || *version >= 0x1030;
}

void PopUpTitle::shorten(ui::PopUpButton& button) {
    // A second run would take the short title for the full one and lose the original.
    if (mTempTitle) return;
    ui::MenuItem* item = button.selectedItem();
    if (!item) return;
    const cf::Value& represented = item->representedObject();
    if (represented.isNumber() && represented.intValue() == -1) return;

    const int idx = button.indexOfSelectedItem();
    // Stored before the width is known, so a title that fits is remembered too; restoring it later
    // just writes the same text back.
    mTempIndex = idx;
    mTempTitle = item->title();
    const double limit = button.frame().width() + 24;
    if (limit >= button.cell()->cellSize().width) return;

    const std::string full = *mTempTitle;
    const std::size_t length = ui::TextMetrics::utf16Length(full);
    // The button itself is the ruler, so each trial title goes onto the item before it is
    // measured. With a frame width of 100 the limit is 124: if 7 units plus the dots measure 121
    // and 8 measure 127, the loop steps back to 7. If one unit is already too wide, only the dots
    // remain.
    for (std::size_t n = 1; n <= length; ++n) {
        retitle(button, idx, ui::TextMetrics::substring(full, {0, n}) + "...");
        const double w = button.cell()->cellSize().width;
        if (w == limit) break;
        if (w > limit) {
            retitle(button, idx, ui::TextMetrics::substring(full, {0, n - 1}) + "...");
            break;
        }
    }
    button.ui::PopUpButton::selectItemAtIndex(idx);
}

void PopUpTitle::restore(ui::PopUpButton& button) {
    if (!mTempTitle || !inRange(button, mTempIndex)) return;
    // Rewriting a title selects its item, so the present selection is saved and put back: with
    // item 2 shortened and item 5 chosen, the button would otherwise jump to 2.
    const int selected = button.indexOfSelectedItem();
    retitle(button, static_cast<int>(mTempIndex), *mTempTitle);
    button.ui::PopUpButton::selectItemAtIndex(selected);
    mTempTitle.reset();
}

std::string PopUpTitle::titleOfSelectedItem(const ui::PopUpButton& button) const {
    if (mTempTitle && button.indexOfSelectedItem() == mTempIndex) return *mTempTitle;
    return button.ui::PopUpButton::titleOfSelectedItem();
}

}  // namespace qlcommon

using qlcommon::sender;

namespace {

// Watches the menu the button has at this moment; one given to it later is not covered. The
// callers' lambdas hold a raw pointer, so the observer has to be removed before the button dies.
void observeMenu(const void* observer, ui::PopUpButton* button, std::function<void()> willPopUp,
                 std::function<void()> didSendAction) {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(observer, ui::kPopUpButtonWillPopUpNotification, sender(button),
                       [willPopUp](const ns::Notification&) { willPopUp(); });
    center.addObserver(observer, ui::kMenuWillSendActionNotification, button->menu(),
                       [didSendAction](const ns::Notification&) { didSendAction(); });
}

}  // namespace

// ---- NoFocusPopUpButtonC1400

NoFocusPopUpButtonC1400::NoFocusPopUpButtonC1400(const ui::Rect& frame, bool pullsDown)
    : ui::PopUpButton(frame, pullsDown) {
    observeMenu(
        this, this, [this] { PopUpButtonWillPopUp(); }, [this] { MenuDidSendAction(); });
}

NoFocusPopUpButtonC1400::~NoFocusPopUpButtonC1400() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

bool NoFocusPopUpButtonC1400::itemShowsAttributedTitles() const { return qlcommon::menuItemsShowAttributedTitles(); }

void NoFocusPopUpButtonC1400::mouseDown(const ui::Event& e) {
    mMenuOnOffFlg.mouseDown(sender(this), qlcommon::kPopUpDown, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                            [&] { ui::PopUpButton::mouseDown(e); });
}

void NoFocusPopUpButtonC1400::PopUpButtonWillPopUp() {
    if (!itemShowsAttributedTitles()) mTitle.restore(*this);
}

void NoFocusPopUpButtonC1400::MenuDidSendAction() {
    if (!itemShowsAttributedTitles()) mTitle.shorten(*this);
}

// The base selects first, and restore keeps that selection while it mends the old item. Going from
// a shortened item 1 to item 3, item 3 is selected, item 1 gets its full title back, then item 3
// is stored and shortened if needed.
void NoFocusPopUpButtonC1400::selectItemAtIndex(std::int64_t index) {
    ui::PopUpButton::selectItemAtIndex(qlcommon::baseIndex(index));
    if (!qlcommon::inRange(*this, index) || itemShowsAttributedTitles()) return;
    mTitle.restore(*this);
    mTitle.shorten(*this);
}

void NoFocusPopUpButtonC1400::selectItemWithTitle(const std::string& title) {
    ui::PopUpButton::selectItemWithTitle(title);
    if (itemShowsAttributedTitles()) return;
    mTitle.restore(*this);
    mTitle.shorten(*this);
}

std::string NoFocusPopUpButtonC1400::titleOfSelectedItem() const { return mTitle.titleOfSelectedItem(*this); }

void NoFocusPopUpButtonC1400::removeAllItems() {
    // A kept index would point into the next set of items, and a later restore would write the old
    // title over one of them.
    mTitle.forget();
    ui::PopUpButton::removeAllItems();
}

// ---- PopUpButtonC1400

PopUpButtonC1400::~PopUpButtonC1400() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void PopUpButtonC1400::setObserver() {
    observeMenu(
        this, this, [this] { PopUpButtonWillPopUp(); }, [this] { MenuDidSendAction(); });
}

bool PopUpButtonC1400::itemShowsAttributedTitles() const { return qlcommon::menuItemsShowAttributedTitles(); }

void PopUpButtonC1400::mouseDown(const ui::Event& e) {
    mMenuOnOffFlg.mouseDown(sender(this), qlcommon::kSetValue, qlcommon::kControlSetYes,
                            MouseDownGate::After::EveryClick, [&] { ui::PopUpButton::mouseDown(e); });
}

void PopUpButtonC1400::PopUpButtonWillPopUp() {
    if (!itemShowsAttributedTitles()) mTitle.restore(*this);
}

void PopUpButtonC1400::MenuDidSendAction() {
    if (!itemShowsAttributedTitles()) mTitle.shorten(*this);
}

void PopUpButtonC1400::selectItemAtIndex(std::int64_t index) {
    ui::PopUpButton::selectItemAtIndex(qlcommon::baseIndex(index));
    if (!qlcommon::inRange(*this, index) || itemShowsAttributedTitles()) return;
    mTitle.restore(*this);
    mTitle.shorten(*this);
}

void PopUpButtonC1400::selectItemWithTitle(const std::string& title) {
    ui::PopUpButton::selectItemWithTitle(title);
    if (itemShowsAttributedTitles()) return;
    mTitle.restore(*this);
    mTitle.shorten(*this);
}

std::string PopUpButtonC1400::titleOfSelectedItem() const { return mTitle.titleOfSelectedItem(*this); }

void PopUpButtonC1400::removeAllItems() {
    mTitle.forget();
    // This also ends the menu callbacks: after refilling, the owner has to call setObserver again
    // to get them back.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ui::PopUpButton::removeAllItems();
}

// ---- CUIM_PopUpButtonC1400

CUIM_PopUpButtonC1400::CUIM_PopUpButtonC1400(const ui::Rect& frame, bool pullsDown)
    : ui::PopUpButton(frame, pullsDown) {
    registerParagraphStyle();
}

CUIM_PopUpButtonC1400::~CUIM_PopUpButtonC1400() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void CUIM_PopUpButtonC1400::registerParagraphStyle() {
    mNeedParagraphStyle = false;
    const auto version = qlcommon::systemVersion();
    // An unreadable version means no shortening. 0x1039 still shortens, 0x1040 does not; this
    // bound lies above the one in menuItemsShowAttributedTitles, so on 10.3.x this class shortens
    // although that function returns true.
    if (!version || *version > 0x103F) return;
    mNeedParagraphStyle = true;
    observeMenu(
        this, this, [this] { PopUpButtonWillPopUp(); }, [this] { MenuDidSendAction(); });
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::kMenuDidEndTrackingNotification, menu(),
                                                        [this](const ns::Notification&) { MenuDidEndTracking(); });
}

void CUIM_PopUpButtonC1400::mouseDown(const ui::Event& e) {
    const bool type1 = mNotificationType == 1;
    mMenuOnOffFlg.mouseDown(sender(this), type1 ? qlcommon::kPopUpDown : qlcommon::kSetValue,
                            type1 ? qlcommon::kControlYes : qlcommon::kControlSetYes,
                            type1 ? MouseDownGate::After::OnSwallow : MouseDownGate::After::EveryClick,
                            [&] { ui::PopUpButton::mouseDown(e); });
}

void CUIM_PopUpButtonC1400::setParagraphStyle() {
    if (mNeedParagraphStyle) mTitle.shorten(*this);
}

void CUIM_PopUpButtonC1400::resetParagraphStyle() {
    if (mNeedParagraphStyle) mTitle.restore(*this);
}

void CUIM_PopUpButtonC1400::PopUpButtonWillPopUp() { resetParagraphStyle(); }

void CUIM_PopUpButtonC1400::MenuDidSendAction() {
    // Clears any stored title first, or setParagraphStyle would return at once and leave the newly
    // chosen one unshortened.
    resetParagraphStyle();
    setParagraphStyle();
}

void CUIM_PopUpButtonC1400::MenuDidEndTracking() {
    // A menu closed without a choice sends no action, so this is where the title restored at
    // opening is shortened again.
    resetParagraphStyle();
    setParagraphStyle();
}

void CUIM_PopUpButtonC1400::selectItemAtIndex(std::int64_t index) {
    resetParagraphStyle();
    ui::PopUpButton::selectItemAtIndex(qlcommon::baseIndex(index));
    if (qlcommon::inRange(*this, index)) setParagraphStyle();
}

void CUIM_PopUpButtonC1400::selectItemWithTitle(const std::string& title) {
    // Restored before the search, since a shortened item does not match its full title.
    resetParagraphStyle();
    ui::PopUpButton::selectItemWithTitle(title);
    setParagraphStyle();
}

std::string CUIM_PopUpButtonC1400::titleOfSelectedItem() const { return mTitle.titleOfSelectedItem(*this); }

void CUIM_PopUpButtonC1400::removeAllItems() {
    mTitle.forget();
    ui::PopUpButton::removeAllItems();
}

// ---- TabViewItemC1400

void TabViewItemC1400::setLabel(const std::string& label) {
    mFlg = false;
    ui::TabViewItem::setLabel(label);
}

void TabViewItemC1400::drawLabel(bool shouldTruncateLabel, const ui::Rect& labelRect) {
    if (!mFlg) {
        if (sizeOfLabel(false).width > labelRect.width()) {
            // The size comes from the standard label size and not from the current font, so
            // several wide labels take off one point in total: with a standard of 10 the font is
            // 9, however many items ask.
            if (ui::TabView* tabs = tabView()) tabs->setFont(ui::Font::labelFontOfSize(ui::Font::labelFontSize() - 1));
        }
        mFlg = true;
    }
    ui::TabViewItem::drawLabel(shouldTruncateLabel, labelRect);
}
