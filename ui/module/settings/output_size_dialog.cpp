/*
 * Runs a modal dialog for editing named output sizes, held in two in-memory lists: one for
 * destination 0 (print) and one for the other destinations (display). The constructor reads the
 * list file and splits it, createOutputSizeDialog builds the controls and hooks up their
 * notifications, and showOutputSizeDialog runs the modal loop; they have to be called in that
 * order. Add, overwrite and Delete change only the lists in memory and enable Save. SaveClose
 * writes both lists back and ends the loop with code 1, while CancelClose ends it with 0 and
 * writes nothing. The handlers share the current destination, the selected unit and, in round-down
 * mode, a working size kept beside the number fields.
 */
#include "ui/module/settings/output_size_dialog.h"

#include <cstdio>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/list_dialog.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_support.h"

namespace {

using namespace zez1800::dialogs;

// Applies to each list separately, so print and display can hold ten entries each. The last row of
// a full list is kListLimit - 1, that is row 9.
constexpr int kListLimit = 10;
// The lists show names only: objectValueForTableColumn answers for this column identifier and
// returns an empty value for others.
constexpr const char* kColumn = "column1";

// Callers take a reply of 1 to the delete and overwrite questions as consent. kMsgFull gets the
// limit as a number argument, the other three get the entry name.
constexpr std::int32_t kMsgDelete = 1459;
constexpr std::int32_t kMsgOverwrite = 1460;
constexpr std::int32_t kMsgNameTaken = 1461;
constexpr std::int32_t kMsgFull = 1463;

// The two layouts: mode 1 (with the destination pop-up) and mode 0.
struct Layout {
    // Only the window height differs between the modes; createOutputSizeWindow uses a width of 450
    // for both.
    double height;
    ui::Rect destLabel, destPopup, nameLabel, name, widthLabel, width, heightLabel, heightField, unitLabel, unitPopup,
        listTitle, list;
};
// Rectangles are x, y, width, height, with y counted upward from the lower edge. Mode 0 leaves the
// two destination rectangles empty because createDestinationPopup builds nothing in that mode.
const Layout kLayouts[2] = {
    {275,
     {},
     {},
     {16, 235, 190, 22},
     {16, 210, 194, 22},
     {16, 170, 80, 22},
     {94, 172, 116, 22},
     {16, 130, 80, 22},
     {94, 132, 116, 22},
     {16, 98, 80, 17},
     {90, 92, 122, 26},
     {220, 235, 210, 22},
     {222, 61, 210, 170}},
    {310,
     {16, 276, 200, 17},
     {15, 248, 200, 26},
     {16, 220, 190, 22},
     {16, 196, 194, 22},
     {16, 161, 80, 22},
     {94, 161, 116, 22},
     {16, 125, 80, 22},
     {94, 125, 116, 22},
     {16, 97, 80, 17},
     {90, 91, 122, 26},
     {217, 270, 210, 22},
     {220, 63, 210, 202}},
};

// A mode other than 1 falls back to the first layout, so the index stays within the two table rows
// whatever the caller passed.
const Layout& outputSizeLayout(std::int32_t mode) { return kLayouts[mode == 1 ? 1 : 0]; }

mes::Args nameArg(const std::string& name) { return mes::Args("%@", {name}); }

}  // namespace

// Splits the file elements by destination. Destination 0 goes to print and any other value to
// display, so entries with 1 and with 5 both land in display. The vector is taken by value so that
// its elements can be moved out.
OutputSizeFileLists sortOutputSizeFile(std::vector<cf::Value> elements) {
    OutputSizeFileLists lists;
    for (cf::Value& element : elements) {
        // An element that is no dictionary cannot become an entry. It is set aside unchanged so
        // that a later save writes it back instead of dropping it.
        const cf::Dictionary dict = element.dictionary();
        if (!dict) {
            lists.kept.push_back(std::move(element));
            continue;
        }
        ZEZ1800_OutputSize entry(dict);
        (entry.getDestination() == 0 ? lists.print : lists.display).push_back(std::move(entry));
    }
    return lists;
}

// Reverse of sortOutputSizeFile: print entries first, then display entries, then the elements set
// aside. Order within a group is preserved, but the groups are no longer interleaved: a file read
// as display, other, print is written as print, display, other.
std::vector<cf::Value> outputSizeFileElements(const std::vector<ZEZ1800_OutputSize>& print,
                                              const std::vector<ZEZ1800_OutputSize>& display,
                                              const std::vector<cf::Value>& kept) {
    std::vector<cf::Value> elements;
    for (const auto* list : {&print, &display})
        for (const ZEZ1800_OutputSize& e : *list) elements.emplace_back(e.getDictionary());
    elements.insert(elements.end(), kept.begin(), kept.end());
    return elements;
}

std::shared_ptr<ZEZ1800_OutputSizeDialog> ZEZ1800_OutputSizeDialog::initWithMode(
    std::int32_t mode, const std::string& fileDirPath, std::int32_t destination,
    std::vector<std::string> defaultNameList, std::vector<std::int32_t> usedIndexList, std::int32_t defaultUnit,
    const ZEZ1800_UIScannerInfo* scannerInfo) {
    return std::make_shared<ZEZ1800_OutputSizeDialog>(mode, fileDirPath, destination, std::move(defaultNameList),
                                                      std::move(usedIndexList), defaultUnit, scannerInfo);
}

// Loads the data but builds no controls; createOutputSizeDialog does that. The scannerInfo pointer
// is stored as it is and consulted later by the version checks, so the object must outlive the
// dialog. It may be null, in which case round-down mode is off and the version checks answer
// false.
ZEZ1800_OutputSizeDialog::ZEZ1800_OutputSizeDialog(std::int32_t mode, const std::string& fileDirPath,
                                                   std::int32_t destination, std::vector<std::string> defaultNameList,
                                                   std::vector<std::int32_t> usedIndexList, std::int32_t defaultUnit,
                                                   const ZEZ1800_UIScannerInfo* scannerInfo)
    : mMode(mode), mScannerInfo(scannerInfo), mDefaultUnit(defaultUnit), mDefaultNameList(std::move(defaultNameList)),
      mUsedIndexList(std::move(usedIndexList)), mDestination(destination) {
    mOutputSizeFilePath = namedlist::listFilePath(fileDirPath, kOutputSizeFileName);
    // Display entries use unit 2 only. For print, a default unit of 1 is taken over and everything
    // else becomes 0, so destination 0 with default unit 2 starts with unit 0.
    mUnit = destination != 0 ? 2 : defaultUnit == 1 ? 1 : 0;
    mRoundDownValue = scannerInfo && scannerInfo->roundDownOutputSizeDialog();
    namedlist::ListFile file = namedlist::readListFile(mOutputSizeFilePath);
    // Remembered until SaveClose, which passes it to writeListFile together with the new content.
    mFileUnreadable = file.unreadable;
    OutputSizeFileLists lists = sortOutputSizeFile(std::move(file.elements));
    mPrintOutputSizeList = std::move(lists.print);
    mDisplayOutputSizeList = std::move(lists.display);
    mKept = std::move(lists.kept);
    mLSobj = std::make_unique<endwin::Texts>(this);
}

// The notification center, the lists and the text fields hold plain pointers to this dialog, so
// they are detached before the members go away. Each control is tested first because the dialog
// may be destroyed before createOutputSizeDialog has run.
ZEZ1800_OutputSizeDialog::~ZEZ1800_OutputSizeDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mPrintListView) mPrintListView->setDataSource(nullptr);
    if (mDisplayListView) mDisplayListView->setDataSource(nullptr);
    // The two fields have different classes; casting both to their common base gives the loop a
    // single pointer type.
    for (ZEZ1800_UI_NumberTextField* f : {static_cast<ZEZ1800_UI_NumberTextField*>(mWidthTxtF.get()),
                                          static_cast<ZEZ1800_UI_NumberTextField*>(mHeightTxtF.get())})
        if (f) f->setDelegate(nullptr);
    if (mNameTxtF) mNameTxtF->setDelegate(nullptr);
    if (mWindow) {
        mWindow->setDelegate(nullptr);
        // Set before orderOut, so that anything looking at the flag while the window goes away
        // already sees it as closing.
        mWindow->setCloseFlg(true);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

// Index of the entry last added or overwritten for this destination. It is -1 for a destination
// other than 0 or 1, and also after that entry has been deleted.
std::int32_t ZEZ1800_OutputSizeDialog::getLastIndex(std::int32_t destination) const {
    return destination == 0 ? mLastPrintIndex : destination == 1 ? mLastDisplayIndex : -1;
}

// Dereferences the list views, so it can be used only after createOutputSizeLists. A destination
// other than 0 yields the display list, matching the split made by sortOutputSizeFile.
zez1800::dialogs::ReselectList& ZEZ1800_OutputSizeDialog::viewOf(std::int32_t destination) const {
    if (destination == 0) return *mPrintListView;
    return *mDisplayListView;
}

// First character of the localized entry, which the name checks treat as a blank. When the text is
// missing the result is 0; without that test the first character of the missing-text marker would
// count as a blank.
char32_t ZEZ1800_OutputSizeDialog::emSpace() const {
    const std::string space = text("EM_SIZE_SPACE");
    return space == uim::kMissingText ? 0 : namedlist::firstCharacter(space);
}

bool ZEZ1800_OutputSizeDialog::isVer1300Later() const { return mScannerInfo && mScannerInfo->isVer1300Later(); }
bool ZEZ1800_OutputSizeDialog::isVer1400Later() const { return mScannerInfo && mScannerInfo->isVer1400Later(); }

// ---- building

void ZEZ1800_OutputSizeDialog::createOutputSizeDialog() {
    // The order matters: the defaults and the controls must exist before showFirstEditorState
    // fills them. Observers come after that, so a row selected there does not run listSelect while
    // the dialog is still being put together.
    setDefaultOutputSize();
    createOutputSizeWindow();
    const ui::Font labelFont = ui::Font::systemFontOfSize(13);
    createDestinationPopup();
    createNameControls(labelFont);
    createSizeFields(labelFont);
    createUnitPopup();
    createOutputSizeLists();
    createDialogButtons();
    showFirstEditorState();
    placeControlsInWindow();
    observeControls();
    setEnabledToolTips();
}

// The default size (from 1600 in whole inches unless the default unit is 1); in round-down mode
// it is also the working size.
void ZEZ1800_OutputSizeDialog::setDefaultOutputSize() {
    // Each triple holds one size in three units, and callers pick by unit number through
    // setOutputWidthValue. The third value is the first times 2.54: 5 gives 12.7, and 3.5 gives
    // 8.89, rounded here to 8.9.
    mDefaultW = {5, 640, 12.7};
    mDefaultH = {3.5, 480, 8.9};
    if (mScannerInfo && mScannerInfo->isVer1600Later() && mDefaultUnit != 1) {
        // Here the conversion needs no rounding: 6 x 2.54 = 15.24 and 4 x 2.54 = 10.16. The middle
        // values stay as they were.
        mDefaultW = {6, 640, 15.24};
        mDefaultH = {4, 480, 10.16};
    }
    if (mRoundDownValue) updateOutputW(mDefaultW, mDefaultH);
}

void ZEZ1800_OutputSizeDialog::createOutputSizeWindow() {
    const Layout& L = outputSizeLayout(mMode);
    mWindow = std::make_shared<ZEZ1800_OutputSizeDialogWindow>(ui::Rect(400, 200, 450, L.height), ui::TitledWindowMask,
                                                               ui::BackingStoreBuffered, false);
    // mWindow owns the window through a shared pointer, so closing must not release it a second
    // time.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setCloseFlg(false);
    // Only while the dialog is open: a closing window keeps what it has.
    mWindowDelegate = std::make_shared<namedlist::LevelDelegate>([](const ui::Window* w) {
        const auto* window = dynamic_cast<const ZEZ1800_OutputSizeDialogWindow*>(w);
        return window && !window->closeFlg();
    });
    mWindow->setDelegate(mWindowDelegate);
    mWindow->setLevel(namedlist::kListDialogLevel);
    mWindow->setTitle(text("OUTPUT_SIZE_CAPTION"));
}

// Mode 1 only.
void ZEZ1800_OutputSizeDialog::createDestinationPopup() {
    // In mode 0 mDestinationPopup stays null, which is why the rest of the class tests it before
    // use and falls back to mDestination.
    if (mMode != 1) return;
    const Layout& L = outputSizeLayout(mMode);
    mDestinationPopup = std::make_unique<ZEZ1800_UI_OUT_DestinationPopup>();
    mDestinationPopup->setTitleTxtRect(L.destLabel);
    mDestinationPopup->setTitleTxtTitle(text("OUTPUT_SIZE_DEST"));
    mDestinationPopup->setPopupBTRect(L.destPopup.origin.x, L.destPopup.origin.y, L.destPopup.size.width,
                                      L.destPopup.size.height);
    // The order gives the positions 0 and 1, and the selected position is used directly as the
    // destination code.
    mDestinationPopup->addPopupItem(text("DST0"));
    mDestinationPopup->addPopupItem(text("DST1"));
    mDestinationPopup->setPopupBTAction();
}

// The text set here is only a first filling: showFirstEditorState replaces it with a proposed
// unused name or, when the list is full, with the name of the tenth entry.
void ZEZ1800_OutputSizeDialog::createNameControls(const ui::Font& labelFont) {
    const Layout& L = outputSizeLayout(mMode);
    mNameTitleTxt = std::make_shared<ui::TextField>(L.nameLabel);
    zez1800::widgets::makePlainLabel(*mNameTitleTxt, labelFont);
    mNameTitleTxt->setStringValue(text("OUTPUT_SIZE_NAME"));
    mNameTxtF = std::make_unique<ZEZ1800_UI_OUT_SetNameTextF>();
    mNameTxtF->setTextFRect(L.name.origin.x, L.name.origin.y, L.name.size.width, L.name.size.height);
    mNameTxtF->setStringValue(text("NEW_SETTING"));
    mNameTxtF->setDelegate(this);
    mNameTxtF->setStringFormat(static_cast<std::int32_t>(namedlist::kMaxNameUnits));
    mNameTxtF->getTextF()->setIdentifier("mNameTxtF");
}

// The width and height fields with their labels.
void ZEZ1800_OutputSizeDialog::createSizeFields(const ui::Font& labelFont) {
    const Layout& L = outputSizeLayout(mMode);
    // Shared setup for both number fields. The delegate routes typing to controlTextDidChange, and
    // the round-down flag is handed to the field because it affects how it treats fractional
    // values.
    auto number = [&](ZEZ1800_UI_NumberTextField& f, const char* titleKey, const ui::Rect& label,
                      const ui::Rect& frame) {
        f.setTitleTxtTitle(text(titleKey));
        f.setTitleTxtFont(labelFont);
        f.setTitleTxtRect(label.origin.x, label.origin.y, label.size.width, label.size.height);
        f.setNumberTxtFRect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        f.setDelegate(this);
        f.setRoundDownWhenDoubleValue(mRoundDownValue);
    };
    mWidthTxtF = std::make_unique<ZEZ1800_UI_OUT_OutputSizeWidth>();
    number(*mWidthTxtF, "LABEL_WIDTH", L.widthLabel, L.width);
    mWidthTxtF->setNumberFAction();
    mWidthTxtF->getNumberTxtF()->setIdentifier("mWidthTxtF");
    mHeightTxtF = std::make_unique<ZEZ1800_UI_OUT_OutputSizeHeight>();
    number(*mHeightTxtF, "LABEL_HEIGHT", L.heightLabel, L.heightField);
    mHeightTxtF->setNumberFAction();
    mHeightTxtF->getNumberTxtF()->setIdentifier("mHeightTxtF");
}

void ZEZ1800_OutputSizeDialog::createUnitPopup() {
    const Layout& L = outputSizeLayout(mMode);
    mUnitPopup = std::make_unique<ZEZ1800_UI_OUT_UnitPopup>();
    mUnitPopup->setTitleTxtRect(L.unitLabel);
    mUnitPopup->setTitleTxtTitle(text("OUTPUT_SIZE_UNIT"));
    mUnitPopup->setPopupBTRect(L.unitPopup.origin.x, L.unitPopup.origin.y, L.unitPopup.size.width,
                               L.unitPopup.size.height);
    mUnitPopup->setPopupBTAction();
}

// The print and display lists, built alike in one place.
void ZEZ1800_OutputSizeDialog::createOutputSizeLists() {
    // Both lists get the same frame, so only one may be visible at a time; placeControlsInWindow
    // and DestPopupChange take care of that.
    const Layout& L = outputSizeLayout(mMode);
    auto list = [&](ZEZ1800_UI_ScrollView& v) {
        v.setTitleTxtTitle(text("OUTPUT_SIZE_LIST"));
        v.setTitleTxtRect(L.listTitle.origin.x, L.listTitle.origin.y, L.listTitle.size.width, L.listTitle.size.height);
        v.setTableViewRect(0, 0, 100, 100);
        v.setDataSource(this);
        // Lets a list start without a selected row. listSelect turns this off once a row has been
        // taken into the editor, and clearSelections turns it on again.
        v.setAllowsEmptySelection(true);
        v.setAllowsMultipleSelection(false);
        v.setEditable(false);
        v.endScrollView();
    };
    mPrintListView = std::make_unique<ZEZ1800_UI_OUT_PrintListView>(L.list.origin.x, L.list.origin.y, L.list.size.width,
                                                                    L.list.size.height);
    list(*mPrintListView);
    mPrintListView->setPrintListAction();
    mDisplayListView = std::make_unique<ZEZ1800_UI_OUT_ScrenDispView>(L.list.origin.x, L.list.origin.y,
                                                                      L.list.size.width, L.list.size.height);
    list(*mDisplayListView);
    mDisplayListView->setScreenDispListAction();
}

// Add and Delete above the separator, Save and Cancel below it.
void ZEZ1800_OutputSizeDialog::createDialogButtons() {
    // A click posts the given notification name with the button as its object; observeControls
    // subscribes to exactly that pair. Name and subscription must therefore be changed together.
    auto button = [this](const ui::Rect& r, const char* key, const char* post, bool enabled) {
        auto b = std::make_unique<ZEZ1800_UI_PushButton>();
        b->setPushBTRect(r);
        b->setPushBTTitle(text(key));
        b->setPushBTActionPostNtf(post);
        b->setEnabled(enabled);
        return b;
    };
    mAddBtn = button(ui::Rect(10, 52, 103, 32), "ADD_BTN", kOutputAddBtnPost, true);
    // Delete waits for a selected row. Save waits for a change to a list: adding, overwriting and
    // deleting each enable it.
    mDeleteBtn = button(ui::Rect(113, 52, 103, 32), "DEL_BTN", kOutputDeleteBtnPost, false);
    mSaveBtn = button(ui::Rect(213, 7, 112, 32), "SAVE_BTN", kOutputSaveBtnPost, false);
    mCancelBtn = button(ui::Rect(325, 7, 112, 32), "CANCEL_BTN", kOutputCancelBtnPost, true);
    mSeparator = std::make_unique<ZEZ1800_UI_Separator>();
    mSeparator->setRect(10, 44, 430, 5);
}

// The first editor state, for the list being edited: a new entry while it has room, else its
// tenth entry; then the menu gates open and both number fields may end editing.
void ZEZ1800_OutputSizeDialog::showFirstEditorState() {
    // The unit items must be in place before a unit is selected, because the selection looks for
    // the number attached to an item.
    fillUnitPopup(mDestination);
    if (mDestinationPopup) mDestinationPopup->select(mDestination);
    setFieldFormats(mDestination);
    const std::vector<ZEZ1800_OutputSize>& current = listOf(mDestination);
    // With 9 entries the editor offers a new one. With 10 there is no room, so row 9 is shown and
    // selected for overwriting or deleting, and Add is disabled.
    if (current.size() < static_cast<std::size_t>(kListLimit)) {
        setDefaultOutputSizeName();
        mUnitPopup->selectAtRepresentedNumber(mUnit);
        if (mRoundDownValue) updateOutputW(mDefaultW, mDefaultH);
        setOutputWidthValue(mDefaultW, mUnit);
        setOutputHeightValue(mDefaultH, mUnit);
        mAddBtn->setEnabled(true);
    } else {
        const ZEZ1800_OutputSize& tenth = current[kListLimit - 1];
        showEntry(tenth);
        viewOf(mDestination).selectRow(kListLimit - 1, false);
        viewOf(mDestination).getTableView()->scrollRowToVisible(kListLimit - 1);
        deleteGate(tenth);
        mAddBtn->setEnabled(false);
    }
    // The text was set by code rather than typed, so the flag that controlTextDidChange would
    // update is computed here.
    mEditisPossible = !namedlist::isAllBlank(mNameTxtF->getStringValue(), emSpace());
    openMenuGates();
    mWidthTxtF->setFocus(true);
    mHeightTxtF->setFocus(true);
}

// Every control into the content view; the columns fitted; only the edited list shown.
void ZEZ1800_OutputSizeDialog::placeControlsInWindow() {
    ui::View* content = mWindow->contentView();
    if (mDestinationPopup) {
        content->addSubview(mDestinationPopup->getTitleTxt());
        content->addSubview(mDestinationPopup->getPopupBT());
    }
    content->addSubview(mNameTitleTxt);
    content->addSubview(mNameTxtF->getTextF());
    for (ZEZ1800_UI_NumberTextField* f : {static_cast<ZEZ1800_UI_NumberTextField*>(mWidthTxtF.get()),
                                          static_cast<ZEZ1800_UI_NumberTextField*>(mHeightTxtF.get())}) {
        content->addSubview(f->getTitleTxt());
        content->addSubview(f->getNumberTxtF());
    }
    content->addSubview(mUnitPopup->getTitleTxt());
    content->addSubview(mUnitPopup->getPopupBT());
    for (ZEZ1800_UI_ScrollView* v : {static_cast<ZEZ1800_UI_ScrollView*>(mPrintListView.get()),
                                     static_cast<ZEZ1800_UI_ScrollView*>(mDisplayListView.get())}) {
        content->addSubview(v->getScrollView());
        content->addSubview(v->getTitleTxt());
    }
    for (const auto* b : {mAddBtn.get(), mDeleteBtn.get(), mSaveBtn.get(), mCancelBtn.get()})
        content->addSubview(b->getPushBT());
    content->addSubview(mSeparator->getSeparator());
    // Run before one list is hidden, so both columns already fit their names when the user
    // switches the destination.
    checkPrintMaxWidth();
    checkDispMaxWidth();
    mPrintListView->setHidden(mDestination != 0);
    mDisplayListView->setHidden(mDestination == 0);
    // Both list titles are the same text in the same place: one is enough.
    mDisplayListView->getTitleTxt()->setHidden(true);
    // Tab order has to lead to the visible table, so it is set for the starting destination.
    setKeyViewLoop(mDestination);
}

void ZEZ1800_OutputSizeDialog::observeControls() {
    auto& center = ns::NotificationCenter::defaultCenter();
    // Binds one notification from one sender to a handler without arguments. The closure holds a
    // plain this pointer, which the destructor makes harmless by removing the observer.
    auto on = [&](const char* name, const void* object, void (ZEZ1800_OutputSizeDialog::*handler)()) {
        center.addObserver(this, name, object, [this, handler](const ns::Notification&) { (this->*handler)(); });
    };
    using D = ZEZ1800_OutputSizeDialog;
    // A null object means no particular sender: a mouse click reported by any window triggers the
    // value check.
    on(qlcommon::kWindowMouseDown, nullptr, &D::mouseDownEvent);
    if (mDestinationPopup) {
        const ui::View* popup = mDestinationPopup->getPopupBT().get();
        on(kDestChangePost, popup, &D::DestPopupChange);
        on(qlcommon::kSetValue, popup, &D::popupBtnMouseDown);
    }
    const ui::View* width = mWidthTxtF->getNumberTxtF().get();
    const ui::View* height = mHeightTxtF->getNumberTxtF().get();
    on(kWidthChangePost, width, &D::WidthChange);
    on(qlcommon::kSetFocus, width, &D::showAlertDialog);
    on(kHeightChangePost, height, &D::HeightChange);
    on(qlcommon::kSetFocus, height, &D::showAlertDialog);
    const ui::View* unit = mUnitPopup->getPopupBT().get();
    on(kUnitChangePost, unit, &D::UnitPopupChange);
    on(qlcommon::kSetValue, unit, &D::popupBtnMouseDown);
    const ui::TableView* print = mPrintListView->getTableView().get();
    // A list reports through two notifications that lead to the same handler. listSelect must
    // therefore cope with hearing of the same row twice.
    on(ui::kTableViewSelectionDidChangeNotification, print, &D::OutPrintListSelect);
    on(kPrintListSelectPost, print, &D::OutPrintListSelect);
    const ui::TableView* display = mDisplayListView->getTableView().get();
    on(ui::kTableViewSelectionDidChangeNotification, display, &D::OutScreenDispListSelect);
    on(kScreenDispListSelectPost, display, &D::OutScreenDispListSelect);
    on(kOutputAddBtnPost, mAddBtn->getPushBT().get(), &D::AddBtnOn);
    on(kOutputDeleteBtnPost, mDeleteBtn->getPushBT().get(), &D::DeleteBtnOn);
    on(kOutputSaveBtnPost, mSaveBtn->getPushBT().get(), &D::SaveClose);
    on(kOutputCancelBtnPost, mCancelBtn->getPushBT().get(), &D::CancelClose);
}

// Blocks until SaveClose or CancelClose stops the loop, then returns their code: 1 for saved, 0
// for cancelled. It also returns 0 when no window has been built.
std::int32_t ZEZ1800_OutputSizeDialog::showOutputSizeDialog() {
    if (!mWindow) return 0;
    const std::int32_t code = ui::App().runModalForWindow(mWindow.get());
    if (mWindow->isVisible()) mWindow->orderOut();
    return code;
}

// Attaches the unit number to each item instead of relying on its position. For print, position 0
// carries unit 1 and position 1 carries unit 0, so reading positions as units would swap them.
// Display offers unit 2 alone.
void ZEZ1800_OutputSizeDialog::fillUnitPopup(std::int32_t destination) {
    mUnitPopup->removeAllPopupItems();
    const std::vector<std::int32_t> units =
        destination == 0 ? std::vector<std::int32_t>{1, 0} : std::vector<std::int32_t>{2};
    for (const std::int32_t u : units) {
        const std::int32_t index = mUnitPopup->addPopupItem(text(unitKey(u).c_str()));
        mUnitPopup->setRepresentedNumberAtIndex(index, u);
    }
}

// Print sizes may have fractions, display sizes are whole numbers. This must agree with typedSize,
// which reads doubles for destination 0 and integers otherwise.
void ZEZ1800_OutputSizeDialog::setFieldFormats(std::int32_t destination) {
    for (ZEZ1800_UI_NumberTextField* f : {static_cast<ZEZ1800_UI_NumberTextField*>(mWidthTxtF.get()),
                                          static_cast<ZEZ1800_UI_NumberTextField*>(mHeightTxtF.get())}) {
        if (destination == 0)
            f->setNumberFormatForFloat(5);
        else
            f->setNumberFormatForInt(5);
    }
}

// Closes the ring name, width, height, table, name. It is rebuilt whenever the visible list
// changes; otherwise Tab would still point to the hidden table.
void ZEZ1800_OutputSizeDialog::setKeyViewLoop(std::int32_t destination) {
    ui::View* name = mNameTxtF->getTextF().get();
    ui::View* table = viewOf(destination).getTableView().get();
    name->setNextKeyView(mWidthTxtF->getNumberTxtF().get());
    mWidthTxtF->getNumberTxtF()->setNextKeyView(mHeightTxtF->getNumberTxtF().get());
    mHeightTxtF->getNumberTxtF()->setNextKeyView(table);
    table->setNextKeyView(name);
}

// Decides whether the pop-ups may open their menus. They are shut while a typed number is out of
// range, so the unit or destination does not change under a value that does not fit.
void ZEZ1800_OutputSizeDialog::setMenuGates(bool open) {
    mUnitPopup->setMenuOnOff(open);
    if (mDestinationPopup) mDestinationPopup->setMenuOnOff(open);
}

void ZEZ1800_OutputSizeDialog::openMenuGates() { setMenuGates(true); }

bool ZEZ1800_OutputSizeDialog::focus(ui::View* view) { return mWindow && mWindow->makeFirstResponder(view); }

bool ZEZ1800_OutputSizeDialog::tableIsFirstResponder(const ui::TableView* table) const {
    return mWindow && table && mWindow->firstResponder() == table;
}

// ---- recurring steps

void ZEZ1800_OutputSizeDialog::showEntry(const ZEZ1800_OutputSize& entry) {
    mNameTxtF->setStringValue(entry.getName().value_or(""));
    mUnit = entry.getUnit();
    mUnitPopup->selectAtRepresentedNumber(mUnit);
    if (mRoundDownValue) updateOutputW(entry.getOutputWidth(), entry.getOutputHeight());
    setOutputWidthValue(entry.getOutputWidth(), mUnit);
    setOutputHeightValue(entry.getOutputHeight(), mUnit);
}

// Disables Delete when the entry's index is in the list of used indices. Entries are matched by
// index, not by row or name: with used indices 7 and 12, the entry with index 12 stays locked
// wherever it stands in the list.
void ZEZ1800_OutputSizeDialog::deleteGate(const ZEZ1800_OutputSize& entry) {
    bool used = false;
    for (const std::int32_t index : mUsedIndexList) used = used || index == entry.getIndex();
    mDeleteBtn->setEnabled(!used);
}

// Puts unit and size back to the defaults of the given destination. The name is left alone, so
// callers that want a fresh one also call setDefaultOutputSizeName.
void ZEZ1800_OutputSizeDialog::resetEditor(std::int32_t destination) {
    if (mRoundDownValue) updateOutputW(mDefaultW, mDefaultH);
    if (destination == 0) {
        mUnit = mDefaultUnit == 1 ? 1 : 0;
        mUnitPopup->selectAtRepresentedNumber(mUnit);
        setOutputWidthValue(mDefaultW, mUnit);
        setOutputHeightValue(mDefaultH, mUnit);
    } else {
        mUnit = 2;
        mUnitPopup->selectAtRepresentedNumber(mUnit);
        setOutputWidthValue(mDefaultW, mUnit);
        setOutputHeightValue(mDefaultH, mUnit);
    }
}

void ZEZ1800_OutputSizeDialog::clearSelections(std::int32_t destination) {
    ZEZ1800_UI_ScrollView& view = viewOf(destination);
    // listSelect forbids an empty selection while a row is being edited, so it must be allowed
    // again before the row can be deselected. The reload then picks up rows that were added or
    // removed.
    view.setAllowsEmptySelection(true);
    view.deselectAll(nullptr);
    view.reloadData();
}

// Used after an entry was added or overwritten and the list holds ten entries: the tenth row is
// shown in place of an empty editor. The reload comes before selectRow, because the table must
// know of a row just added before it can select it.
void ZEZ1800_OutputSizeDialog::showTenth(std::int32_t destination, const ZEZ1800_OutputSize& entry, std::int32_t unit) {
    ZEZ1800_UI_ScrollView& view = viewOf(destination);
    view.reloadData();
    mNameTxtF->setStringValue(entry.getName().value_or(""));
    if (mRoundDownValue) updateOutputW(entry.getOutputWidth(), entry.getOutputHeight());
    setOutputWidthValue(entry.getOutputWidth(), unit);
    setOutputHeightValue(entry.getOutputHeight(), unit);
    mUnitPopup->selectAtRepresentedNumber(unit);
    view.selectRow(kListLimit - 1, false);
    view.getTableView()->scrollRowToVisible(kListLimit - 1);
    focus(mNameTxtF->getTextF().get());
    mDeleteBtn->setEnabled(true);
}

// Collects names from both lists, not just the visible one, because AddBtnOn refuses a name
// already used by the other destination.
void ZEZ1800_OutputSizeDialog::setDefaultOutputSizeName() {
    std::vector<std::string> names;
    for (const auto* list : {&mPrintOutputSizeList, &mDisplayOutputSizeList})
        for (const ZEZ1800_OutputSize& e : *list) names.push_back(e.getName().value_or(""));
    mNameTxtF->setStringValue(namedlist::proposedName(text("NEW_SETTING"), names));
}

// Returns the first entry whose name matches without regard to case, or null. The pointer leads
// into the vector, so it must not be used after an entry is added or erased.
const ZEZ1800_OutputSize* ZEZ1800_OutputSizeDialog::outputSetAtName(const std::string& name,
                                                                    const std::vector<ZEZ1800_OutputSize>& list) const {
    for (const ZEZ1800_OutputSize& e : list)
        if (namedlist::sameIgnoringCase(e.getName().value_or(""), name)) return &e;
    return nullptr;
}

// True means the name may be used; false means it is one of the reserved default names.
bool ZEZ1800_OutputSizeDialog::checkDefaultName(const std::string& name) const {
    return !namedlist::isReserved(name, mDefaultNameList);
}

// Derives a new index from the clock. The callback reports whether a candidate is already taken in
// either list, so an index identifies one entry across both destinations.
std::int32_t ZEZ1800_OutputSizeDialog::createIndex() const {
    return namedlist::createIndex(mClock(), [this](std::int32_t index) {
        for (const auto* list : {&mPrintOutputSizeList, &mDisplayOutputSizeList})
            for (const ZEZ1800_OutputSize& e : *list)
                if (e.getIndex() == index) return true;
        return false;
    });
}

// Reads the name field again and stores the outcome, so the flag and the returned value agree. A
// name made up only of blanks, the localized em space included, does not count.
bool ZEZ1800_OutputSizeDialog::setNameCheck() {
    mEditisPossible = !namedlist::isAllBlank(mNameTxtF->getStringValue(), emSpace());
    return mEditisPossible;
}

// ---- rows and destinations

void ZEZ1800_OutputSizeDialog::OutPrintListSelect() { listSelect(0); }
void ZEZ1800_OutputSizeDialog::OutScreenDispListSelect() { listSelect(1); }

// Common handler for both lists. Only a row different from the last one handled is loaded into the
// editor: if row 3 is reported twice, the second report merely refreshes the Delete button and
// does not overwrite what has been typed since.
void ZEZ1800_OutputSizeDialog::listSelect(std::int32_t destination) {
    ZEZ1800_UI_ScrollView& view = viewOf(destination);
    std::int32_t& handled = destination == 0 ? mPrintListSeleced : mDispListSeleced;
    const std::vector<ZEZ1800_OutputSize>& list = listOf(destination);
    const std::int32_t row = view.selectedRow();
    // No valid row, for instance -1 after a deselection. That value is still recorded below, so
    // clicking the previous row again counts as a change and loads it.
    if (row < 0 || row >= static_cast<std::int32_t>(list.size())) {
        view.setAllowsEmptySelection(true);
    } else {
        const ZEZ1800_OutputSize& entry = list[static_cast<std::size_t>(row)];
        if (row != handled) {
            view.setAllowsEmptySelection(false);
            if (mDestinationPopup) mDestinationPopup->select(entry.getDestination());
            showEntry(entry);
            // Only one list may have a selection at a time, since Delete and the editor refer to a
            // single entry.
            clearSelections(destination == 0 ? 1 : 0);
            mAddBtn->setEnabled(false);
            mAddBtnEnabled = false;
        }
        deleteGate(entry);
    }
    // Set after the other list was cleared: deselecting there can lead to a nested call that makes
    // that other list current, and this line settles on the list that was clicked.
    mDestination = destination;
    handled = row;
    setEnabledToolTips();
}

// Switches the dialog to the other destination. Formats and unit items come first, since the
// values written later depend on them. Choosing the current destination again, or none, leaves the
// editor as it is.
void ZEZ1800_OutputSizeDialog::DestPopupChange() {
    if (!mDestinationPopup) return;
    const std::int32_t chosen = mDestinationPopup->selected();
    if (chosen == mDestination || chosen < 0) {
        setEnabledToolTips();
        return;
    }
    const std::int32_t to = chosen == 0 ? 0 : 1;
    const std::int32_t from = to == 0 ? 1 : 0;
    setFieldFormats(to);
    fillUnitPopup(to);
    // Focus moves over before the old table is hidden; otherwise keyboard input would stay with an
    // invisible view.
    if (tableIsFirstResponder(viewOf(from).getTableView().get())) focus(viewOf(to).getTableView().get());
    setKeyViewLoop(to);
    viewOf(from).setHidden(true);
    viewOf(to).setHidden(false);

    const std::vector<ZEZ1800_OutputSize>& list = listOf(to);
    // A full list has no room for a new entry, so its tenth entry is shown, as at start-up.
    if (list.size() >= static_cast<std::size_t>(kListLimit)) {
        mAddBtn->setEnabled(false);
        const ZEZ1800_OutputSize& tenth = list[kListLimit - 1];
        showEntry(tenth);
        viewOf(to).selectRow(kListLimit - 1, false);
        viewOf(to).getTableView()->scrollRowToVisible(kListLimit - 1);
        deleteGate(listOf(to)[kListLimit - 1]);
        mDestination = chosen;
        setEnabledToolTips();
        return;
    }
    // There is room: both lists are deselected and the editor starts a new entry with the default
    // size and a proposed name.
    resetEditor(to);
    clearSelections(0);
    clearSelections(1);
    mDeleteBtn->setEnabled(false);
    mAddBtn->setEnabled(true);
    // Assigned after clearSelections, because deselecting can call listSelect, which also writes
    // mDestination. The 0 and 1 calls above would otherwise decide the result.
    mDestination = chosen;
    setDefaultOutputSizeName();
    if (tableIsFirstResponder(mPrintListView->getTableView().get()) ||
        tableIsFirstResponder(mDisplayListView->getTableView().get()))
        focus(mNameTxtF->getTextF().get());
    setEnabledToolTips();
}

// ---- the name

void ZEZ1800_OutputSizeDialog::controlTextDidChange(ui::TextField* field) {
    if (field == mWidthTxtF->getNumberTxtF().get() || field == mHeightTxtF->getNumberTxtF().get()) {
        const bool width = field == mWidthTxtF->getNumberTxtF().get();
        ZEZ1800_UI_NumberTextField& f = fieldOf(width ? 0 : 1);
        if (setNameCheck()) {
            mAddBtn->setEnabled(true);
            mAddBtnEnabled = true;
        }
        (width ? mWidthChg : mHeightChg) = true;
        // Checks the text as it stands, in the selected unit. While it is out of range the pop-up
        // menus are shut and the field may not end editing; the next edit that brings it back into
        // range releases both.
        const bool ok =
            inRange(readForCheck(f, mUnitPopup->getRepresentedNumber()), mUnitPopup->getRepresentedNumber());
        setMenuGates(ok);
        f.setFocus(ok);
        setEnabledToolTips();
        return;
    }
    mEditisPossible = false;
    mAddBtn->setEnabled(true);
    mAddBtnEnabled = true;
    if (!setNameCheck()) mAddBtn->setEnabled(false);
    setEnabledToolTips();
}

void ZEZ1800_OutputSizeDialog::controlTextDidEndEditing(ui::TextField* field, int) {
    if (field == mWidthTxtF->getNumberTxtF().get()) {
        // Editing is over, so no change is pending for this field any more.
        mWidthChg = false;
        return;
    }
    if (field == mHeightTxtF->getNumberTxtF().get()) {
        mHeightChg = false;
        return;
    }
    const std::string name = mNameTxtF->getStringValue();
    // The limit counts UTF-16 units, not characters: a character outside the basic plane, such as
    // an emoji, takes two. Names that are too long are cut when editing ends.
    if (namedlist::utf16Length(name) > namedlist::kMaxNameUnits) mNameTxtF->setStringValue(namedlist::cutToUnits(name));
    setEnabledToolTips();
}

// ---- Add, overwrite, Delete

ZEZ1800_OutputSizeDialog::Typed ZEZ1800_OutputSizeDialog::typedSize() const {
    Typed t{};
    t.unit = mUnitPopup->getRepresentedNumber();
    t.destination = mDestinationPopup ? mDestinationPopup->selected() : mDestination;
    if (t.destination != 0) {
        t.width = mWidthTxtF->getIntValue();
        t.height = mHeightTxtF->getIntValue();
    } else {
        t.width = mWidthTxtF->getDoubleValue();
        t.height = mHeightTxtF->getDoubleValue();
        // In this case the field holds ten times the stored value: 127 typed becomes 12.7.
        if (t.unit == 1 && isVer1300Later()) {
            t.width /= 10;
            t.height /= 10;
        }
    }
    return t;
}

// Validates the size, then the name, then the room in the list, and only then adds. The name is
// looked up before the limit is tested, so a full list can still have an entry overwritten under
// its own name.
void ZEZ1800_OutputSizeDialog::AddBtnOn() {
    if (!checkTheValue()) {
        openMenuGates();
        setEnabledToolTips();
        return;
    }
    if (!checkRatio()) {
        setEnabledToolTips();
        return;
    }
    const std::int32_t index = createIndex();
    // Read before any message or reset, because resetEditor replaces the contents of the fields.
    const Typed t = typedSize();
    const std::string name = namedlist::normalisedName(mNameTxtF->getStringValue(), emSpace());
    // Common end of a refusal: show the message, then return to the name field. The lists stay
    // unchanged.
    auto refuse = [this](std::int32_t id, const std::optional<mes::Args>& args) {
        MES_ShowMessageMainThreadMode(id, args);
        focus(mNameTxtF->getTextF().get());
        setEnabledToolTips();
    };
    if (name.empty()) {
        // Only blanks (Add is disabled then): nothing to add.
        setEnabledToolTips();
        return;
    }
    if (!checkDefaultName(name)) return refuse(kMsgNameTaken, nameArg(name));
    const ZEZ1800_OutputSize* found = outputSetAtName(name, mPrintOutputSizeList);
    if (!found) found = outputSetAtName(name, mDisplayOutputSizeList);
    if (found) {
        // The name belongs to the other destination. Overwriting works only within the current
        // list, so this is refused rather than offered as a replacement.
        if (found->getDestination() != mDestination) return refuse(kMsgNameTaken, nameArg(name));
        if (MES_ShowMessageMainThreadMode(kMsgOverwrite, nameArg(name)) == 1) endUpdateDialog(name);
        focus(mNameTxtF->getTextF().get());
        setEnabledToolTips();
        return;
    }
    const std::int32_t listCode = t.destination == 0 ? 0 : 1;
    std::vector<ZEZ1800_OutputSize>& list = listOf(listCode);
    if (list.size() >= static_cast<std::size_t>(kListLimit))
        return refuse(kMsgFull, mes::Args("%i", {static_cast<std::int32_t>(kListLimit)}));

    ZEZ1800_OutputSize entry(index, t.destination, name, t.unit);
    entry.setSize(t.unit, t.width, t.height);
    // In round-down mode the working size replaces the size read from the fields. It has to be
    // copied here, since resetEditor below puts the default size back into it.
    if (mRoundDownValue) {
        entry.setOutputWidth(mOutputW);
        entry.setOutputHeight(mOutputH);
    }
    list.push_back(entry);
    // The size is tested after adding: going from 8 to 9 entries starts a new entry, going from 9
    // to 10 shows the tenth one.
    if (list.size() < static_cast<std::size_t>(kListLimit)) {
        clearSelections(listCode);
        resetEditor(listCode);
        setDefaultOutputSizeName();
        focus(mNameTxtF->getTextF().get());
        mDeleteBtn->setEnabled(false);
    } else {
        showTenth(listCode, list.back(), t.unit);
    }
    mLastIndex = index;
    (listCode == 0 ? mLastPrintIndex : mLastDisplayIndex) = index;
    fitColumn(listCode);
    mSaveBtn->setEnabled(true);
    setEnabledToolTips();
}

// Overwrites the entry of that name in place, after the user has agreed. It returns without a
// change if the name is not in the list for the destination selected.
void ZEZ1800_OutputSizeDialog::endUpdateDialog(const std::string& name) {
    const Typed t = typedSize();
    const std::int32_t listCode = t.destination == 0 ? 0 : 1;
    std::vector<ZEZ1800_OutputSize>& list = listOf(listCode);
    std::size_t row = 0;
    while (row < list.size() && !namedlist::sameIgnoringCase(list[row].getName().value_or(""), name)) ++row;
    if (row == list.size()) return;
    ZEZ1800_OutputSize& e = list[row];
    // Index and destination are carried over, so references by index keep pointing to this entry.
    // The name is stored as typed: an entry called photo becomes Photo if that was entered.
    e.setValue(e.getIndex(), e.getDestination(), name, t.unit);
    e.setSize(t.unit, t.width, t.height);
    if (mRoundDownValue) {
        e.setOutputWidth(mOutputW);
        e.setOutputHeight(mOutputH);
    }
    const std::int32_t index = e.getIndex();
    if (list.size() < static_cast<std::size_t>(kListLimit)) {
        clearSelections(listCode);
        resetEditor(listCode);
        mDeleteBtn->setEnabled(false);
        setDefaultOutputSizeName();
    } else {
        showTenth(listCode, e, t.unit);
    }
    mLastIndex = index;
    (listCode == 0 ? mLastPrintIndex : mLastDisplayIndex) = index;
    // Records which entries were changed. An entry overwritten twice is listed twice.
    mUpdateIndexList.push_back(index);
    mSaveBtn->setEnabled(true);
    setEnabledToolTips();
}

void ZEZ1800_OutputSizeDialog::DeleteBtnOn() {
    if (!checkTheValue()) {
        openMenuGates();
        setEnabledToolTips();
        return;
    }
    // Delete acts on the selected row, not on the name in the editor, which may have been changed
    // since the row was chosen.
    const std::int32_t listCode = typedSize().destination == 0 ? 0 : 1;
    const std::vector<ZEZ1800_OutputSize>& list = listOf(listCode);
    const std::int32_t row = viewOf(listCode).selectedRow();
    // Without a valid row there is nothing to delete, so the buttons go back to the state for a
    // new entry.
    if (list.empty() || row < 0 || row >= static_cast<std::int32_t>(list.size())) {
        mDeleteBtn->setEnabled(false);
        mAddBtn->setEnabled(true);
        setEnabledToolTips();
        return;
    }
    if (MES_ShowMessageMainThreadMode(kMsgDelete,
                                      nameArg(list[static_cast<std::size_t>(row)].getName().value_or(""))) == 1) {
        endDeleteDialog();
        mAddBtn->setEnabled(true);
    }
    focus(mNameTxtF->getTextF().get());
    setEnabledToolTips();
}

// Removes the selected row once the user has agreed. The row is looked up and checked again rather
// than passed in, because a modal question lies between the click and this call.
void ZEZ1800_OutputSizeDialog::endDeleteDialog() {
    const std::int32_t listCode = typedSize().destination == 0 ? 0 : 1;
    if (mRoundDownValue) updateOutputW(mDefaultW, mDefaultH);
    std::vector<ZEZ1800_OutputSize>& list = listOf(listCode);
    const std::int32_t row = viewOf(listCode).selectedRow();
    if (row < 0 || row >= static_cast<std::int32_t>(list.size())) return;
    // Taken before the erase, after which the row number refers to the next entry or to none.
    const std::int32_t index = list[static_cast<std::size_t>(row)].getIndex();
    mDeleteIndexList.push_back(index);
    std::int32_t& last = listCode == 0 ? mLastPrintIndex : mLastDisplayIndex;
    // A deleted entry can no longer be reported as the last one, so getLastIndex returns -1 until
    // another is added or overwritten.
    if (index == last) last = -1;
    if (index == mLastIndex) mLastIndex = -1;
    list.erase(list.begin() + row);
    // Comes after the erase, so that the reload asks for the reduced number of rows.
    clearSelections(listCode);
    resetEditor(listCode);
    mSaveBtn->setEnabled(true);
    setDefaultOutputSizeName();
    mDeleteBtn->setEnabled(false);
    mAddBtn->setEnabled(true);
    setEnabledToolTips();
    fitColumn(listCode);
}

// ---- Save, Cancel and the other events

void ZEZ1800_OutputSizeDialog::SaveClose() {
    if (!checkTheValue()) {
        openMenuGates();
        setEnabledToolTips();
        return;
    }
    const std::vector<cf::Value> elements = outputSizeFileElements(mPrintOutputSizeList, mDisplayOutputSizeList, mKept);
    std::string why;
    if (!namedlist::writeListFile(mOutputSizeFilePath, elements, mFileUnreadable, &why)) {
        // The edits stay in the dialog and Save stays available; the opener learns nothing yet.
        std::fprintf(stderr, "QLUIM_10: output sizes: %s\n", why.c_str());
        MES_ShowMessageMainThreadMode(namedlist::kMsgNotSaved, nameArg(kOutputSizeFileName));
        mSaveBtn->setEnabled(true);
        setEnabledToolTips();
        return;
    }
    mFileUnreadable = false;
    mOkClose = true;
    // Marked as closing before the loop stops, so the window delegate no longer treats the dialog
    // as open.
    mWindow->setCloseFlg(true);
    ui::App().stopModalWithCode(1);
}

// Applies the same value check as Save, so a failed check keeps the dialog open here too. The list
// file is not touched, and the changes exist only in this object.
void ZEZ1800_OutputSizeDialog::CancelClose() {
    if (!checkTheValue()) {
        openMenuGates();
        setEnabledToolTips();
        return;
    }
    mWidthChg = false;
    mHeightChg = false;
    mOkClose = false;
    mWindow->setCloseFlg(true);
    ui::App().stopModalWithCode(0);
}

// Here the check is run for its effect; its result is ignored and the menus are opened again
// afterwards.
void ZEZ1800_OutputSizeDialog::mouseDownEvent() {
    checkTheValue();
    openMenuGates();
}

void ZEZ1800_OutputSizeDialog::showAlertDialog() {
    checkTheValue();
    openMenuGates();
}

// Unlike the two handlers above, this does not reopen the menu gates itself: it runs at the very
// click that would open a menu.
void ZEZ1800_OutputSizeDialog::popupBtnMouseDown() { checkTheValue(); }

// ---- the lists

int ZEZ1800_OutputSizeDialog::numberOfRowsInTableView(ui::TableView* table) {
    if (mPrintListView && table == mPrintListView->getTableView().get())
        return static_cast<int>(mPrintOutputSizeList.size());
    if (mDisplayListView && table == mDisplayListView->getTableView().get())
        return static_cast<int>(mDisplayOutputSizeList.size());
    return 0;
}

cf::Value ZEZ1800_OutputSizeDialog::objectValueForTableColumn(ui::TableView* table, ui::TableColumn* column, int row) {
    // The row test also covers an unknown table: it has 0 rows, so row 0 is already rejected and
    // the choice below is only between the two known lists.
    if (!column || column->identifier() != kColumn || row < 0 || row >= numberOfRowsInTableView(table)) return {};
    const bool print = table == mPrintListView->getTableView().get();
    return (print ? mPrintOutputSizeList : mDisplayOutputSizeList)[static_cast<std::size_t>(row)].getName().value_or(
        "");
}

void ZEZ1800_OutputSizeDialog::fitColumn(std::int32_t destination) {
    if (destination == 0)
        checkPrintMaxWidth();
    else
        checkDispMaxWidth();
}

// Measures in the font of the name field, so that control must exist first. Entries without a name
// count as empty text.
void ZEZ1800_OutputSizeDialog::checkPrintMaxWidth() {
    std::vector<std::string> names;
    for (const ZEZ1800_OutputSize& e : mPrintOutputSizeList) names.push_back(e.getName().value_or(""));
    namedlist::fitNameColumn(*mPrintListView->getTableView(), names, mNameTxtF->getTextF()->font(),
                             mScannerInfo && mScannerInfo->isVer1700Later());
}

void ZEZ1800_OutputSizeDialog::checkDispMaxWidth() {
    std::vector<std::string> names;
    for (const ZEZ1800_OutputSize& e : mDisplayOutputSizeList) names.push_back(e.getName().value_or(""));
    namedlist::fitNameColumn(*mDisplayListView->getTableView(), names, mNameTxtF->getTextF()->font(),
                             mScannerInfo && mScannerInfo->isVer1700Later());
}

// Returns 0 when the table has no such column.
double ZEZ1800_OutputSizeDialog::columnWidth(std::int32_t destination) const {
    const ui::TableColumn* column = viewOf(destination).getTableView()->tableColumnWithIdentifier(kColumn);
    return column ? column->width() : 0;
}

// Brings the tool tips in line with the enabled state of the controls. Nothing calls it
// automatically, so handlers that enable or disable a button call it afterwards.
void ZEZ1800_OutputSizeDialog::setEnabledToolTips() {
    if (!mNameTxtF) return;
    auto tip = [this](ui::View* view, const char* key) {
        const auto* control = dynamic_cast<ui::Control*>(view);
        // A view that is not a control has no enabled state and counts as enabled.
        const bool enabled = !control || control->isEnabled();
        // The text is passed as a function, not as a string, so the lookup is left to the helper.
        namedlist::setToolTipWhileEnabled(view, enabled, [this, key] { return text(key, namedlist::kToolTipsTable); });
    };
    if (mDestinationPopup) tip(mDestinationPopup->getPopupBT().get(), "TT_OUTPUT_CMB_PURPOSE");
    tip(mNameTxtF->getTextF().get(), "TT_OUTPUT_ENTRYNAMEEDIT");
    tip(mWidthTxtF->getNumberTxtF().get(), "TT_OUTPUT_WIDTHEDIT");
    tip(mHeightTxtF->getNumberTxtF().get(), "TT_OUTPUT_HEIGHTEDIT");
    tip(mUnitPopup->getPopupBT().get(), "TT_OUTPUT_CMB_UNITS");
    tip(mPrintListView->getTableView().get(), "TT_OUTPUT_ENTRYLIST_LIST");
    tip(mDisplayListView->getTableView().get(), "TT_OUTPUT_ENTRYLIST_LIST");
    tip(mAddBtn->getPushBT().get(), "TT_OUTPUT_ADD_BTN");
    tip(mDeleteBtn->getPushBT().get(), "TT_OUTPUT_DELETE_BTN");
    tip(mSaveBtn->getPushBT().get(), "TT_OUTPUT_SAVE_BTN");
    tip(mCancelBtn->getPushBT().get(), "TT_OUTPUT_CANCEL_BTN");
}
