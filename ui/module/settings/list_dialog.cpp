/*
 * Runs a window that edits a list of named groups through a name field, a table and the Add,
 * Delete, Save and Cancel buttons. Button presses arrive as notifications named in mTraits, and
 * their handlers change the groups through hooks such as appendNew, overwrite and removeAt before
 * refreshing the controls. The list file is written only in SaveClose, to the path that loadFile
 * recorded, so loadFile has to come first. Saving and cancelling end by posting a notification;
 * the window itself is closed by closeDialog. createDialog must run before showDialog and before
 * the handlers.
 */
#include "ui/module/settings/list_dialog.h"

#include <algorithm>

#include "platform/ns/notification_center.h"
#include "platform/ui/cell.h"
#include "platform/ui/font.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/widgets/widget_support.h"

namespace namedlist {

namespace {

constexpr const char* kCancelTipKey = "TT_CURSET_CANCEL_BTN";
constexpr const char* kColumn = "column1";
// Doubles as the limit for the list title: a wider title may get a taller label.
constexpr double kListWidth = 210;
// Lower bound of the name column, so short or absent names do not shrink it.
constexpr double kMinColumnWidth = 190;

constexpr std::int32_t kMsgDelete = 1459;
constexpr std::int32_t kMsgOverwrite = 1460;
constexpr std::int32_t kMsgReserved = 1462;
constexpr std::int32_t kMsgFull = 1464;

mes::Args nameArg(const std::string& name) { return mes::Args("%@", {name}); }

}  // namespace

// The crop list, the template crop and the scanner info are kept as plain pointers and not owned,
// so they must outlive the dialog. Each of them may be null.
ListDialog::ListDialog(ListTraits traits, const CropList* cropList, const ZEZ1800_CropInfo* templateCrop,
                       std::vector<std::string> defaultNames, const ZEZ1800_UIScannerInfo* scannerInfo)
    : mTraits(std::move(traits)), mDefaultNames(std::move(defaultNames)), mScannerInfo(scannerInfo),
      mTexts(std::make_unique<endwin::Texts>(this)), mCropList(cropList), mTemplateCrop(templateCrop) {}

const CropList& ListDialog::crops() const {
    // A static empty list lets the function return a reference even when no crop list was given.
    static const CropList none;
    return mCropList ? *mCropList : none;
}

// Searches from the back, so the last focused crop wins when several have the focus. Empty entries
// are skipped. Without a focused crop the template is returned, which may itself be null.
const ZEZ1800_CropInfo* ListDialog::focusCrop() const {
    const CropList& list = crops();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (*it)->isFocus()) return it->get();
    return mTemplateCrop;
}

// Cuts the links that point back to this object, since the observers and the list view would
// otherwise call into a destroyed dialog. The null checks allow for a dialog that was destroyed
// before createDialog ran.
ListDialog::~ListDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mListView) mListView->setDataSource(nullptr);
    if (mNameTxtF) mNameTxtF->setDelegate(nullptr);
    if (mWindow) {
        mWindow->setDelegate(nullptr);
        mWindow->setCloseFlg(true);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

std::vector<cf::Value> ListDialog::loadFile(const std::string& settingFolder) {
    mFilePath = listFilePath(settingFolder, mTraits.fileName);
    ListFile file = readListFile(mFilePath);
    // Remembered until saving, where writeListFile is told that the existing file could not be
    // read.
    mFileUnreadable = file.unreadable;
    return std::move(file.elements);
}

char32_t ListDialog::emSpace() const {
    const std::string text = texts()("EM_SIZE_SPACE");
    // A missing key reads "none", whose first letter is no space.
    return text == uim::kMissingText ? 0 : firstCharacter(text);
}

// Takes over both controls, lays out the window, sets the starting state and registers the
// observers last. Selecting a row during the set-up therefore does not run listSelect.
void ListDialog::createDialog(std::unique_ptr<ZEZ1800_UI_TextField> nameField,
                              std::unique_ptr<ZEZ1800_UI_ScrollView> list) {
    mWindow = makeWindow(ui::Rect(400, 200, 450, 285));
    // Closing must not free the window, because mWindow still refers to it until the destructor.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setTitle(texts()(mTraits.captionKey));
    mWindow->setLevel(kListDialogLevel);
    // The condition is constantly true, so this delegate's keep() puts the window back on
    // kListDialogLevel whenever it finds another level.
    mWindowDelegate = std::make_shared<LevelDelegate>([](const ui::Window*) { return true; });
    mWindow->setDelegate(mWindowDelegate);
    mController = std::make_shared<ui::WindowController>(mWindow);
    ui::View* content = mWindow->contentView();

    mSetNameTxt = std::make_shared<ui::TextField>(ui::Rect(16, 251, 169, 22));
    zez1800::widgets::makePlainLabel(*mSetNameTxt, ui::Font::systemFontOfSize(13));
    mSetNameTxt->setStringValue(texts()("SETNAME_TEXTF_TITLE"));

    mNameTxtF = std::move(nameField);
    mNameTxtF->setTextFRect(15, 222, 175, 22);
    mNameTxtF->setStringValue(texts()("NEW_SETTING"));
    mNameTxtF->setDelegate(this);
    mNameTxtF->setStringFormat(static_cast<std::int32_t>(kMaxNameUnits));
    mNameTxtF->getTextF()->setIdentifier("mNameTxtF");

    mListView = std::move(list);
    const std::string title = texts()(mTraits.listTitleKey);
    mListView->setTitleTxtTitle(title);
    // Only traits that ask for it get the tall label, and only when the title measures more than
    // 210: then it is 32 high instead of 22.
    const bool tall = mTraits.tallTitleWhenWide &&
                      ui::TextMetrics::shared().width(title, mListView->getTitleTxt()->font()) > kListWidth;
    mListView->setTitleTxtRect(217, 251, kListWidth, tall ? 32 : 22);
    mListView->setTableViewRect(0, 0, 100, 100);
    mListView->setDataSource(this);
    mListView->setAllowsMultipleSelection(false);
    mListView->setEditable(false);
    mListView->endScrollView();

    // The post name given here must be the one observed further down, since that is how a press
    // reaches its handler.
    auto button = [](const ui::Rect& r, const std::string& title, const char* post, bool enabled) {
        auto b = std::make_unique<ZEZ1800_UI_PushButton>();
        b->setPushBTRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
        b->setPushBTTitle(title);
        b->setPushBTActionPostNtf(post);
        b->setEnabled(enabled);
        return b;
    };
    mAddBtn = button(ui::Rect(10, 57, 100, 32), texts()("ADD_BTN"), mTraits.addPost, true);
    // Delete and Save start disabled: no row is selected yet and there is no change to save.
    mDeleteBtn = button(ui::Rect(110, 57, 100, 32), texts()("DEL_BTN"), mTraits.deletePost, false);
    mSaveBtn = button(ui::Rect(213, 7, 112, 32), texts()("SAVE_BTN"), mTraits.savePost, false);
    mCancelBtn = button(ui::Rect(325, 7, 112, 32), texts()("CANCEL_BTN"), mTraits.cancelPost, true);
    mSep = std::make_unique<ZEZ1800_UI_Separator>();
    mSep->setRect(10, 45, 430, 5);
    mEditisPossible = !isAllBlank(mNameTxtF->getStringValue(), emSpace());

    setToolTips();
    const int count = groupCount();
    // A full list takes no new name, so it opens on its last group with Delete enabled, ready for
    // overwriting or deleting. Delete is enabled by hand because listSelect is not yet connected.
    if (count >= mTraits.limit) {
        mNameTxtF->setStringValue(nameAt(count - 1));
        mListView->selectRow(count - 1, false);
        mListView->getTableView()->scrollRowToVisible(count - 1);
        mDeleteBtn->setEnabled(true);
    }

    content->addSubview(mSetNameTxt);
    content->addSubview(mNameTxtF->getTextF());
    content->addSubview(mListView->getScrollView());
    content->addSubview(mListView->getTitleTxt());
    for (const auto* b : {mAddBtn.get(), mDeleteBtn.get(), mSaveBtn.get(), mCancelBtn.get()})
        content->addSubview(b->getPushBT());
    content->addSubview(mSep->getSeparator());
    checkMaxWidth();

    // Each observer is tied to this dialog's own control as the sender, so a post of the same name
    // from another control does not reach it.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::kTableViewSelectionDidChangeNotification, mListView->getTableView().get(),
                       [this](const ns::Notification&) { listSelect(); });
    center.addObserver(this, mTraits.addPost, mAddBtn->getPushBT().get(),
                       [this](const ns::Notification&) { AddBtnOn(); });
    center.addObserver(this, mTraits.deletePost, mDeleteBtn->getPushBT().get(),
                       [this](const ns::Notification&) { DeleteBtnOn(); });
    center.addObserver(this, mTraits.savePost, mSaveBtn->getPushBT().get(),
                       [this](const ns::Notification&) { SaveClose(); });
    center.addObserver(this, mTraits.cancelPost, mCancelBtn->getPushBT().get(),
                       [this](const ns::Notification&) { CancelClose(); });
}

// Leaves the field alone when the list is full, because createDialog has put the last group's name
// there.
void ListDialog::setInitSetting() {
    if (groupCount() < mTraits.limit) setDefaultValue();
}

void ListDialog::showDialog() {
    setEnabledToolTips();
    mWindow->center();
    mController->showWindow(nullptr);
}

void ListDialog::closeDialog() {
    if (!mWindow) return;
    mWindow->setCloseFlg(true);
    mController->close();
}

std::vector<std::string> ListDialog::groupNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < groupCount(); ++row) names.push_back(nameAt(row));
    return names;
}

// Case does not count, so "Scan" and "scan" are the same group. Returns the first matching row, or
// -1.
int ListDialog::findName(const std::string& name) const {
    for (int row = 0; row < groupCount(); ++row)
        if (sameIgnoringCase(nameAt(row), name)) return row;
    return -1;
}

void ListDialog::setDefaultValue() {
    if (mNameTxtF) mNameTxtF->setStringValue(proposedName(texts()("NEW_SETTING"), groupNames()));
}

void ListDialog::focusName() {
    if (mWindow && mNameTxtF) mWindow->makeFirstResponder(mNameTxtF->getTextF().get());
}

// Asks for confirmation when there is more than one crop. True means go on, either because no
// question was needed or because the answer was 1. The check box counts only with that answer; it
// silences the note for the rest of this dialog's life.
bool ListDialog::saveNote() {
    if (crops().size() <= 1 || !mShowSaveMsg) return true;
    auto note = ZEZ1800_CheckBoxDialog::initWithMessageID(mThumbnailMode ? "1604" : "1605", "Message", 1);
    const std::int32_t answer = note->runModal();
    focusName();
    if (answer != 1) return false;
    if (note->isChecked()) mShowSaveMsg = false;
    return true;
}

// The order of the tests decides the outcome. A reserved name is refused before anything else, and
// an existing name is handled before the limit, so a full list can still be overwritten; only a
// truly new name then gets the "full" message. Each change needs the user's consent from saveNote.
void ListDialog::AddBtnOn() {
    const std::int32_t index = createIndex(mClock(), [this](std::int32_t i) { return indexTaken(i); });
    const std::string name = normalisedName(mNameTxtF->getStringValue(), emSpace());
    if (!hasGroup() || name.empty()) {
        // No group to add to, or nothing but blanks (Add is disabled then): nothing to do.
    } else if (isReserved(name, mDefaultNames)) {
        MES_ShowMessageMainThreadMode(kMsgReserved, nameArg(name));
    } else if (const int row = findName(name); row >= 0) {
        if (MES_ShowMessageMainThreadMode(kMsgOverwrite, nameArg(name)) == 1 && saveNote()) {
            overwrite(row, name);
            // Overwriting remembers the index of the existing row; the freshly created one is used
            // only for a new group.
            mLastAddIndex = indexAt(row);
            afterChange(false, row);
        }
    } else if (groupCount() >= mTraits.limit) {
        MES_ShowMessageMainThreadMode(kMsgFull, mes::Args("%i", {static_cast<std::int32_t>(mTraits.limit)}));
    } else if (saveNote()) {
        appendNew(index, name);
        mLastAddIndex = index;
        checkMaxWidth();
        afterChange(true, groupCount() - 1);
    }
    focusName();
    setEnabledToolTips();
}

// Brings the controls in line with the changed list. With room left, the selection is cleared and
// a new name proposed. When the list is full, the last row is selected and Delete stays available,
// since a deletion is what makes room again.
void ListDialog::afterChange(bool /*added*/, int row) {
    const int count = groupCount();
    if (count < mTraits.limit) {
        // listSelect forbids an empty selection while a row is selected, so it must be allowed
        // again before deselecting.
        mListView->setAllowsEmptySelection(true);
        mListView->deselectAll(nullptr);
        mListView->reloadData();
        setDefaultValue();
        // Must come after deselectAll: the selection notification runs listSelect, which enables
        // Delete even when no row is selected.
        mDeleteBtn->setEnabled(false);
        focusName();
    } else {
        mListView->reloadData();
        mNameTxtF->setStringValue(nameAt(row));
        mListView->selectRow(count - 1, false);
        mListView->getTableView()->scrollRowToVisible(count - 1);
        focusName();
        mDeleteBtn->setEnabled(true);
    }
    mSaveBtn->setEnabled(true);
    setEnabledToolTips();
}

void ListDialog::DeleteBtnOn() {
    const int row = mListView->selectedRow();
    // Without a valid row there is nothing to ask about; the button is just put back to disabled.
    if (groupCount() == 0 || row < 0 || row >= groupCount()) {
        mDeleteBtn->setEnabled(false);
        setEnabledToolTips();
        return;
    }
    if (MES_ShowMessageMainThreadMode(kMsgDelete, nameArg(nameAt(row))) == 1) {
        // Read before removeAt, because afterwards the same row number means the next group or
        // none.
        const std::int32_t index = indexAt(row);
        removeAt(row);
        // Keeps mLastAddIndex from naming a group that is gone; -1 stands for none.
        if (index == mLastAddIndex) mLastAddIndex = -1;
        mSaveBtn->setEnabled(true);
        mListView->setAllowsEmptySelection(true);
        mListView->deselectAll(nullptr);
        mListView->reloadData();
        setDefaultValue();
        mDeleteBtn->setEnabled(false);
        checkMaxWidth();
    }
    focusName();
    setEnabledToolTips();
}

// Copies the selected name into the field, so that Add then means overwriting that group. Once a
// row is selected, an empty selection is forbidden, so the user cannot click it away.
void ListDialog::listSelect() {
    const int row = mListView->selectedRow();
    if (row < 0) {
        mListView->setAllowsEmptySelection(true);
    } else {
        mListView->setAllowsEmptySelection(false);
        if (row < groupCount()) mNameTxtF->setStringValue(nameAt(row));
    }
    mDeleteBtn->setEnabled(true);
    mAddBtn->setEnabled(true);
    setEnabledToolTips();
}

// Posts savedPost only after the file has been written. On failure it names the file in a message
// and returns, so listeners never hear of a save that did not happen.
void ListDialog::SaveClose() {
    std::string why;
    if (!writeListFile(mFilePath, fileElements(), mFileUnreadable, &why)) {
        // Nothing is lost: the dialog stays open with its edits and Save stays available.
        const std::size_t slash = mFilePath.rfind('/');
        // Shows the bare file name: "/a/b/list" becomes "list", and a path without a slash is
        // shown whole.
        const std::string fileName = slash == std::string::npos ? mFilePath : mFilePath.substr(slash + 1);
        MES_ShowMessageMainThreadMode(kMsgNotSaved, nameArg(fileName));
        mSaveBtn->setEnabled(true);
        focusName();
        setEnabledToolTips();
        return;
    }
    // The file has just been written in full, so a later save need not treat it as unreadable.
    mFileUnreadable = false;
    ns::NotificationCenter::defaultCenter().post(mTraits.savedPost, this);
}

// Writes nothing and does not undo the edits held in memory.
void ListDialog::CancelClose() { ns::NotificationCenter::defaultCenter().post(mTraits.cancelledPost, this); }

// Returns an empty value for another column or a row outside the list, so a table whose row count
// is out of step does not index past the groups.
cf::Value ListDialog::objectValueForTableColumn(ui::TableView*, ui::TableColumn* column, int row) {
    if (!column || column->identifier() != kColumn || row < 0 || row >= groupCount()) return {};
    return nameAt(row);
}

// Runs on every edit of the field, so Add is available only while the name holds something other
// than blanks, the em space included.
void ListDialog::controlTextDidChange(ui::TextField*) {
    mEditisPossible = !isAllBlank(mNameTxtF->getStringValue(), emSpace());
    mAddBtn->setEnabled(mEditisPossible);
    setEnabledToolTips();
}

// The limit counts UTF-16 units, so a character outside the basic plane uses two of them. A name
// that is too long is cut when editing ends.
void ListDialog::controlTextDidEndEditing(ui::TextField*, int) {
    const std::string text = mNameTxtF->getStringValue();
    if (utf16Length(text) > kMaxNameUnits) mNameTxtF->setStringValue(cutToUnits(text));
    setEnabledToolTips();
}

double ListDialog::columnWidth() const {
    const ui::TableColumn* column = mListView ? mListView->getTableView()->tableColumnWithIdentifier(kColumn) : nullptr;
    return column ? column->width() : 0;
}

void ListDialog::checkMaxWidth() {
    fitNameColumn(*mListView->getTableView(), groupNames(), mNameTxtF->getTextF()->font(),
                  mScannerInfo && mScannerInfo->isVer1700Later());
}

// Two rules for the column width, both starting from 190. Later versions take the widest name in
// the cell's font plus 10, so 185 gives 195. Otherwise the name field's font is used, and 20 is
// added only when a name exceeds the width reached so far. That makes the order matter: 195 then
// 210 gives 215, but 210 then 195 gives 230.
void fitNameColumn(ui::TableView& table, const std::vector<std::string>& names, const ui::Font& nameFont,
                   bool ver1700Later) {
    ui::TableColumn* column = table.tableColumnWithIdentifier(kColumn);
    if (!column) return;
    ui::TextMetrics& metrics = ui::TextMetrics::shared();
    double width = kMinColumnWidth;
    if (ver1700Later) {
        if (const ui::Cell* cell = column->dataCell())
            for (const std::string& name : names) width = std::max(width, metrics.width(name, cell->font()) + 10);
    } else {
        for (const std::string& name : names) {
            const double measure = metrics.width(name, nameFont);
            if (width < measure) width = measure + 20;
        }
    }
    column->setWidth(width);
}

void LevelDelegate::keep(ui::Window* w) const {
    if (w && mWhile(w) && w->level() != kListDialogLevel) w->setLevel(kListDialogLevel);
}

// A disabled view carries no tip. The text is looked up only when a tip is missing, so repeated
// calls cost little and leave an existing tip untouched.
void setToolTipWhileEnabled(ui::View* view, bool on, const std::function<std::string()>& tip) {
    if (!view) return;
    if (on && view->toolTip().empty()) view->setToolTip(tip());
    if (!on && !view->toolTip().empty()) view->setToolTip("");
}

void ListDialog::setTip(ui::View* view, const char* key, bool on) {
    // The function is used only during this call and not kept, so capturing the plain key pointer
    // is enough.
    setToolTipWhileEnabled(view, on, [this, key] { return texts()(key, kToolTipsTable); });
}

// Gives every control its tip first; the closing call then takes it away from those that are
// disabled.
void ListDialog::setToolTips() {
    mNameTxtF->getTextF()->setToolTip(texts()(mTraits.nameTipKey, kToolTipsTable));
    mListView->getTableView()->setToolTip(texts()(mTraits.listTipKey, kToolTipsTable));
    mAddBtn->getPushBT()->setToolTip(texts()(mTraits.addTipKey, kToolTipsTable));
    mDeleteBtn->getPushBT()->setToolTip(texts()(mTraits.deleteTipKey, kToolTipsTable));
    mSaveBtn->getPushBT()->setToolTip(texts()(mTraits.saveTipKey, kToolTipsTable));
    mCancelBtn->getPushBT()->setToolTip(texts()(kCancelTipKey, kToolTipsTable));
    setEnabledToolTips();
}

// Has to follow any change of an enabled state, which is why the handlers end with it. The check
// lets it be called before createDialog has made the controls.
void ListDialog::setEnabledToolTips() {
    if (!mNameTxtF) return;
    setTip(mNameTxtF->getTextF().get(), mTraits.nameTipKey, mNameTxtF->getTextF()->isEnabled());
    setTip(mListView->getTableView().get(), mTraits.listTipKey, mListView->getTableView()->isEnabled());
    setTip(mAddBtn->getPushBT().get(), mTraits.addTipKey, mAddBtn->getPushBT()->isEnabled());
    setTip(mDeleteBtn->getPushBT().get(), mTraits.deleteTipKey, mDeleteBtn->getPushBT()->isEnabled());
    setTip(mSaveBtn->getPushBT().get(), mTraits.saveTipKey, mSaveBtn->getPushBT()->isEnabled());
    setTip(mCancelBtn->getPushBT().get(), kCancelTipKey, mCancelBtn->getPushBT()->isEnabled());
}

}  // namespace namedlist
