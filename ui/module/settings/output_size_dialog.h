// The editor of the user's output sizes, "OutputSize.xml": one list for print (inches or
// centimetres) and one for the screen (pixels), sharing one place in the window; names, Add,
// overwrite, Delete, Save and Cancel (output_size_dialog.cpp), and the width and height fields
// with their units, rounding, limits, messages and the working size of round-down mode
// (output_size_lengths.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/output_size.h"
#include "ui/module/scantime/endwindows/end_window_support.h"
#include "ui/module/settings/named_list.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/dialogs/output_size_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

class ZEZ1800_UIScannerInfo;

inline constexpr const char* kOutputSizeFileName = "OutputSize.xml";
inline constexpr const char* kOutputAddBtnPost = "AddBtnPost";
inline constexpr const char* kOutputDeleteBtnPost = "DeleteBtnPost";
inline constexpr const char* kOutputSaveBtnPost = "SaveBtnPost";
inline constexpr const char* kOutputCancelBtnPost = "CancelBtnPost";

// The elements of an output-size file sorted as the editor lists them: destination 0 to print,
// any other to the display list, and elements that are no dictionaries kept aside to be written
// back after both lists.
struct OutputSizeFileLists {
    std::vector<ZEZ1800_OutputSize> print, display;
    std::vector<cf::Value> kept;
};
OutputSizeFileLists sortOutputSizeFile(std::vector<cf::Value> elements);
// The file's elements as Save writes them: print, then display, then what was kept.
std::vector<cf::Value> outputSizeFileElements(const std::vector<ZEZ1800_OutputSize>& print,
                                              const std::vector<ZEZ1800_OutputSize>& display,
                                              const std::vector<cf::Value>& kept);

// Drops every event once Save or Cancel has begun to close the dialog; a click on the background
// posts "mouseDown" (WindowC1400).
class ZEZ1800_OutputSizeDialogWindow : public WindowC1400 {
public:
    using WindowC1400::WindowC1400;
    void setCloseFlg(bool on) { mCloseFlg = on; }
    bool closeFlg() const { return mCloseFlg; }
    void sendEvent(const ui::Event& e) override {
        if (!mCloseFlg) WindowC1400::sendEvent(e);
    }

private:
    bool mCloseFlg = false;
};

class ZEZ1800_OutputSizeDialog : public ui::TextFieldDelegate, public ui::TableViewDataSource {
public:
    // initWithMode:FileDirPath:Destination:DefaultNameList:UsedIndexList:DefaultUnit:ScannerInfo:.
    // mode 1 lets the user switch the destination (advanced mode), 0 does not (basic mode); the
    // folder ends with its separator; the scanner information is not owned. The file is read.
    static std::shared_ptr<ZEZ1800_OutputSizeDialog> initWithMode(std::int32_t mode, const std::string& fileDirPath,
                                                                  std::int32_t destination,
                                                                  std::vector<std::string> defaultNameList,
                                                                  std::vector<std::int32_t> usedIndexList,
                                                                  std::int32_t defaultUnit,
                                                                  const ZEZ1800_UIScannerInfo* scannerInfo);
    ZEZ1800_OutputSizeDialog(std::int32_t mode, const std::string& fileDirPath, std::int32_t destination,
                             std::vector<std::string> defaultNameList, std::vector<std::int32_t> usedIndexList,
                             std::int32_t defaultUnit, const ZEZ1800_UIScannerInfo* scannerInfo);
    ~ZEZ1800_OutputSizeDialog() override;
    ZEZ1800_OutputSizeDialog(const ZEZ1800_OutputSizeDialog&) = delete;
    ZEZ1800_OutputSizeDialog& operator=(const ZEZ1800_OutputSizeDialog&) = delete;

    // The opener's calls, in its order.
    void createOutputSizeDialog();
    // The modal run; 1 after Save, 0 after Cancel.
    std::int32_t showOutputSizeDialog();
    bool isOkClose() const { return mOkClose; }
    const std::vector<std::int32_t>& getDeleteIndex() const { return mDeleteIndexList; }
    const std::vector<std::int32_t>& getUpdateIndex() const { return mUpdateIndexList; }
    std::int32_t getLastIndex() const { return mLastIndex; }
    // Restricted to destination 0 or 1; -1 for any other.
    std::int32_t getLastIndex(std::int32_t destination) const;

    // Handlers of the controls' posts.
    void DestPopupChange();
    void UnitPopupChange();
    void WidthChange();
    void HeightChange();
    void OutPrintListSelect();
    void OutScreenDispListSelect();
    void AddBtnOn();
    void DeleteBtnOn();
    void SaveClose();
    void CancelClose();
    void mouseDownEvent();
    void showAlertDialog();
    void popupBtnMouseDown();

    // Delegate and data-source roles.
    void controlTextDidChange(ui::TextField* field) override;
    void controlTextDidEndEditing(ui::TextField* field, int movement) override;
    int numberOfRowsInTableView(ui::TableView* table) override;
    cf::Value objectValueForTableColumn(ui::TableView* table, ui::TableColumn* column, int row) override;

    // Lengths (output_size_lengths.cpp).
    void setOutputWidthValue(const OutputSizeTriple& value, std::int32_t unit);
    void setOutputHeightValue(const OutputSizeTriple& value, std::int32_t unit);
    // The text read as a decimal number, cut to that many decimals on its digits.
    static std::string roundDownForString(const std::string& text, std::int32_t decimals);
    bool checkInch(double value, std::int32_t field);
    bool checkCm(double value, std::int32_t field);  // centimetres
    bool checkPixel(double value, std::int32_t field);
    void setValue(double value, double lower, double upper, std::int32_t decimals, std::int32_t field);
    void updateOutputW(const OutputSizeTriple& width, const OutputSizeTriple& height);
    void updateOutputWHIfNeeded_TargetOutput(OutputSizeTriple& target, ZEZ1800_UI_NumberTextField& field,
                                             std::int32_t unit);
    bool checkTheValue();
    bool checkRatio();

    // For tests and the openers' scripts.
    ZEZ1800_OutputSizeDialogWindow* getWindow() const { return mWindow.get(); }
    ZEZ1800_UI_OUT_DestinationPopup* destinationPopup() const { return mDestinationPopup.get(); }
    ZEZ1800_UI_OUT_SetNameTextF* nameField() const { return mNameTxtF.get(); }
    ZEZ1800_UI_OUT_OutputSizeWidth* widthField() const { return mWidthTxtF.get(); }
    ZEZ1800_UI_OUT_OutputSizeHeight* heightField() const { return mHeightTxtF.get(); }
    ZEZ1800_UI_OUT_UnitPopup* unitPopup() const { return mUnitPopup.get(); }
    ZEZ1800_UI_OUT_PrintListView* printListView() const { return mPrintListView.get(); }
    ZEZ1800_UI_OUT_ScrenDispView* displayListView() const { return mDisplayListView.get(); }
    ZEZ1800_UI_PushButton* addButton() const { return mAddBtn.get(); }
    ZEZ1800_UI_PushButton* deleteButton() const { return mDeleteBtn.get(); }
    ZEZ1800_UI_PushButton* saveButton() const { return mSaveBtn.get(); }
    ZEZ1800_UI_PushButton* cancelButton() const { return mCancelBtn.get(); }
    const std::vector<ZEZ1800_OutputSize>& printList() const { return mPrintOutputSizeList; }
    const std::vector<ZEZ1800_OutputSize>& displayList() const { return mDisplayOutputSizeList; }
    std::int32_t destination() const { return mDestination; }
    std::int32_t unit() const { return mUnit; }
    OutputSizeTriple workingWidth() const { return mOutputW; }
    OutputSizeTriple workingHeight() const { return mOutputH; }
    const std::string& filePath() const { return mOutputSizeFilePath; }
    double columnWidth(std::int32_t destination) const;
    void setClockForTesting(namedlist::TimeOfDaySource clock) { mClock = std::move(clock); }

private:
    // The builder's steps, in its order.
    void setDefaultOutputSize();
    void createOutputSizeWindow();
    void createDestinationPopup();
    void createNameControls(const ui::Font& labelFont);
    void createSizeFields(const ui::Font& labelFont);
    void createUnitPopup();
    void createOutputSizeLists();
    void createDialogButtons();
    void showFirstEditorState();
    void placeControlsInWindow();
    void observeControls();

    // The operations' helpers.
    void setDefaultOutputSizeName();
    const ZEZ1800_OutputSize* outputSetAtName(const std::string& name,
                                              const std::vector<ZEZ1800_OutputSize>& list) const;
    bool checkDefaultName(const std::string& name) const;
    std::int32_t createIndex() const;
    void endUpdateDialog(const std::string& name);
    void endDeleteDialog();
    void setEnabledToolTips();
    void checkPrintMaxWidth();
    void checkDispMaxWidth();
    bool setNameCheck();

    // Steps the operations share.
    std::vector<ZEZ1800_OutputSize>& listOf(std::int32_t destination) {
        return destination == 0 ? mPrintOutputSizeList : mDisplayOutputSizeList;
    }
    zez1800::dialogs::ReselectList& viewOf(std::int32_t destination) const;
    void listSelect(std::int32_t destination);
    void showEntry(const ZEZ1800_OutputSize& entry);
    void deleteGate(const ZEZ1800_OutputSize& entry);
    void resetEditor(std::int32_t destination);
    void clearSelections(std::int32_t destination);
    void showTenth(std::int32_t destination, const ZEZ1800_OutputSize& entry, std::int32_t unit);
    void fillUnitPopup(std::int32_t destination);
    void setFieldFormats(std::int32_t destination);
    void setKeyViewLoop(std::int32_t destination);
    void openMenuGates();
    void setMenuGates(bool open);
    void fitColumn(std::int32_t destination);
    // Add's step 3: the destination, unit and lengths the fields give.
    struct Typed {
        std::int32_t destination, unit;
        double width, height;
    };
    Typed typedSize() const;
    bool focus(ui::View* view);
    bool tableIsFirstResponder(const ui::TableView* table) const;
    char32_t emSpace() const;
    std::string text(const char* key, const char* table = nullptr) const { return (*mLSobj)(key, table); }

    // The size fields' helpers: the field of a code, its reading for a check, the range check of a unit.
    ZEZ1800_UI_NumberTextField& fieldOf(std::int32_t field) const;
    double readForCheck(const ZEZ1800_UI_NumberTextField& field, std::int32_t unit) const;
    bool inRange(double value, std::int32_t unit) const;
    bool checkUnit(double value, std::int32_t unit, std::int32_t field);
    bool endEdit(std::int32_t field);
    std::string unitKey(std::int32_t unit) const;
    static void syncEditor(ZEZ1800_UI_NumberTextField& field);
    bool isEditing(const ZEZ1800_UI_NumberTextField& field) const;
    bool isVer1300Later() const;
    bool isVer1400Later() const;

    std::shared_ptr<ZEZ1800_OutputSizeDialogWindow> mWindow;
    std::unique_ptr<ZEZ1800_UI_OUT_DestinationPopup> mDestinationPopup;
    std::shared_ptr<ui::TextField> mNameTitleTxt;
    std::unique_ptr<ZEZ1800_UI_OUT_SetNameTextF> mNameTxtF;
    std::unique_ptr<ZEZ1800_UI_OUT_OutputSizeWidth> mWidthTxtF;
    std::unique_ptr<ZEZ1800_UI_OUT_OutputSizeHeight> mHeightTxtF;
    std::unique_ptr<ZEZ1800_UI_OUT_UnitPopup> mUnitPopup;
    std::unique_ptr<ZEZ1800_UI_OUT_PrintListView> mPrintListView;
    std::unique_ptr<ZEZ1800_UI_OUT_ScrenDispView> mDisplayListView;
    std::unique_ptr<ZEZ1800_UI_PushButton> mAddBtn, mDeleteBtn, mSaveBtn, mCancelBtn;
    std::unique_ptr<ZEZ1800_UI_Separator> mSeparator;
    std::int32_t mMode;
    std::unique_ptr<endwin::Texts> mLSobj;
    const ZEZ1800_UIScannerInfo* mScannerInfo;
    bool mRoundDownValue = false;
    std::int32_t mDefaultUnit;
    std::string mOutputSizeFilePath;
    std::vector<std::string> mDefaultNameList;
    std::vector<std::int32_t> mUsedIndexList;
    std::vector<ZEZ1800_OutputSize> mPrintOutputSizeList;
    std::int32_t mPrintListSeleced = -1;
    std::vector<ZEZ1800_OutputSize> mDisplayOutputSizeList;
    std::int32_t mDispListSeleced = -1;
    std::int32_t mDestination;
    std::int32_t mUnit = 0;
    OutputSizeTriple mDefaultW, mDefaultH;
    OutputSizeTriple mOutputW, mOutputH;
    bool mOkClose = false;
    std::int32_t mLastIndex = -1, mLastPrintIndex = -1, mLastDisplayIndex = -1;
    std::vector<std::int32_t> mDeleteIndexList;
    std::vector<std::int32_t> mUpdateIndexList;
    bool mWidthChg = false, mHeightChg = false;
    bool mAddBtnEnabled = false;
    bool mEditisPossible = false;

    // Elements of the file that are no entries: written back after the two lists.
    std::vector<cf::Value> mKept;
    // The file did not parse: the first Save keeps a copy of it.
    bool mFileUnreadable = false;
    std::shared_ptr<ui::WindowDelegate> mWindowDelegate;
    namedlist::TimeOfDaySource mClock = namedlist::localTimeOfDay;
};
