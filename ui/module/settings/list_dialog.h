// The one core of the dialogs that edit a list of named settings (favourites, tone settings): the
// window and its controls, the name rules, the Add checks in their order, the note before saving
// with several crops, the list state, delete, selection, column width, tool tips, Save and Cancel.
// A dialog adds its entries' groups and what an entry holds; a traits record gives its texts,
// limit and notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/window_controller.h"
#include "ui/module/scantime/endwindows/end_window_support.h"
#include "ui/module/settings/named_list.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/list_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

class ZEZ1800_CropInfo;
class ZEZ1800_UIScannerInfo;

// The one-column lists of the two dialogs.
class ZEZ1800_UI_FAV_SetListView : public ZEZ1800_UI_ScrollView {
public:
    using ZEZ1800_UI_ScrollView::ZEZ1800_UI_ScrollView;
};
class ZEZ1800_UI_TONE_SetListView : public ZEZ1800_UI_ScrollView {
public:
    using ZEZ1800_UI_ScrollView::ZEZ1800_UI_ScrollView;
};

namespace namedlist {

inline constexpr const char* kToolTipsTable = "ToolTips";
inline constexpr int kListDialogLevel = 11;
// Our own message: "%@ could not be saved." with the file name.
inline constexpr std::int32_t kMsgNotSaved = 1690;

// Fits the one column ("column1") of a list of names: at least 190 points; on generation 1700 or
// later each name measured in the column's cell plus 10, before that a name wider than the width
// so far (measured in the name field's font) plus 20.
void fitNameColumn(ui::TableView& table, const std::vector<std::string>& names, const ui::Font& nameFont,
                   bool ver1700Later);
// A control shows its tool tip only while it is enabled: on gets tip() when it has none, off
// removes the one it has.
void setToolTipWhileEnabled(ui::View* view, bool on, const std::function<std::string()>& tip);

// Puts a list dialog back on its level whenever it becomes key or updates, while keeps(window).
class LevelDelegate final : public ui::WindowDelegate {
public:
    explicit LevelDelegate(std::function<bool(const ui::Window*)> keeps) : mWhile(std::move(keeps)) {}
    void windowDidBecomeKey(ui::Window* w) override { keep(w); }
    void windowDidUpdate(ui::Window* w) override { keep(w); }

private:
    void keep(ui::Window* w) const;
    std::function<bool(const ui::Window*)> mWhile;
};

// The advanced mode's crops, as its views hold them.
using CropList = std::vector<std::shared_ptr<ZEZ1800_CropInfo>>;

// A settings window that drops every event once its close has begun, so clicks and keys still
// queued reach nothing.
class ClosingWindow : public ui::Window {
public:
    using ui::Window::Window;
    void setCloseFlg(bool on) { mCloseFlg = on; }
    bool closeFlg() const { return mCloseFlg; }
    void sendEvent(const ui::Event& e) override {
        if (mCloseFlg) return;
        ui::Window::sendEvent(e);
    }

private:
    bool mCloseFlg = false;
};

struct ListTraits {
    std::string fileName;            // "Favorite.xml"
    int limit = 10;                  // entries per group
    const char* captionKey = "";     // window title
    const char* listTitleKey = "";   // list title
    bool tallTitleWhenWide = false;  // a title wider than the list gets two lines
    // Tool tips of the name field, the list, Add, Delete and Save; Cancel's is shared.
    const char* nameTipKey = "";
    const char* listTipKey = "";
    const char* addTipKey = "";
    const char* deleteTipKey = "";
    const char* saveTipKey = "";
    // Button posts: Add, Delete, Save, Cancel; then the dialog's two results.
    const char* addPost = "";
    const char* deletePost = "";
    const char* savePost = "";
    const char* cancelPost = "";
    const char* savedPost = "";
    const char* cancelledPost = "";
};

class ListDialog : public ui::TextFieldDelegate, public ui::TableViewDataSource {
public:
    ~ListDialog() override;

    void setShowSaveMsg(bool show, bool thumbnailMode) {
        mShowSaveMsg = show;
        mThumbnailMode = thumbnailMode;
    }
    bool getShowSaveMsg() const { return mShowSaveMsg; }
    // The proposed name in the field unless the group is full.
    void setInitSetting();
    ui::Window* getWindow() const { return mWindow.get(); }
    std::int32_t getLastAddIndex() const { return mLastAddIndex; }

    // The buttons' handlers (each also reached by the button's post).
    void AddBtnOn();
    void DeleteBtnOn();
    void SaveClose();
    void CancelClose();
    void listSelect();
    void setEnabledToolTips();

    // For AppKit's roles.
    int numberOfRowsInTableView(ui::TableView*) override { return groupCount(); }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn* column, int row) override;
    void controlTextDidChange(ui::TextField*) override;
    void controlTextDidEndEditing(ui::TextField*, int movement) override;

    // For tests and the opener's scripts.
    ZEZ1800_UI_TextField* nameField() const { return mNameTxtF.get(); }
    ZEZ1800_UI_ScrollView* listView() const { return mListView.get(); }
    ZEZ1800_UI_PushButton* addButton() const { return mAddBtn.get(); }
    ZEZ1800_UI_PushButton* deleteButton() const { return mDeleteBtn.get(); }
    ZEZ1800_UI_PushButton* saveButton() const { return mSaveBtn.get(); }
    ZEZ1800_UI_PushButton* cancelButton() const { return mCancelBtn.get(); }
    bool isEditPossible() const { return mEditisPossible; }
    const std::string& filePath() const { return mFilePath; }
    double columnWidth() const;

protected:
    ListDialog(ListTraits traits, const CropList* cropList, const ZEZ1800_CropInfo* templateCrop,
               std::vector<std::string> defaultNames, const ZEZ1800_UIScannerInfo* scannerInfo);

    // The last crop that has the focus, else the template crop (either may be none).
    const ZEZ1800_CropInfo* focusCrop() const;
    const CropList& crops() const;
    const ZEZ1800_CropInfo* templateCrop() const { return mTemplateCrop; }

    // Reads the file: its elements for the subclass to sort, and whether it was unreadable.
    std::vector<cf::Value> loadFile(const std::string& settingFolder);
    // createFavoriteDialog / createToneSetDialog.
    void createDialog(std::unique_ptr<ZEZ1800_UI_TextField> nameField, std::unique_ptr<ZEZ1800_UI_ScrollView> list);
    void showDialog();
    void closeDialog();
    const endwin::Texts& texts() const { return *mTexts; }
    ListTraits& traits() { return mTraits; }

    virtual std::shared_ptr<ClosingWindow> makeWindow(const ui::Rect& content) const = 0;
    // The current group. A code outside every group: no group, count 0.
    virtual bool hasGroup() const = 0;
    virtual int groupCount() const = 0;
    virtual std::string nameAt(int row) const = 0;
    virtual std::int32_t indexAt(int row) const = 0;
    // Over every group.
    virtual bool indexTaken(std::int32_t index) const = 0;
    virtual void appendNew(std::int32_t index, const std::string& name) = 0;
    virtual void overwrite(int row, const std::string& name) = 0;
    virtual void removeAt(int row) = 0;
    // The file's elements in their order, what no group holds last.
    virtual std::vector<cf::Value> fileElements() const = 0;

    std::int32_t mLastAddIndex = -1;
    bool mShowSaveMsg = false;
    bool mThumbnailMode = false;

private:
    int findName(const std::string& name) const;
    std::vector<std::string> groupNames() const;
    void setDefaultValue();
    // False when the note was cancelled.
    bool saveNote();
    void afterChange(bool added, int row);
    void checkMaxWidth();
    void focusName();
    void setToolTips();
    char32_t emSpace() const;
    void setTip(ui::View* view, const char* key, bool on);

    ListTraits mTraits;
    std::vector<std::string> mDefaultNames;
    const ZEZ1800_UIScannerInfo* mScannerInfo;
    std::unique_ptr<endwin::Texts> mTexts;
    std::string mFilePath;
    bool mFileUnreadable = false;
    bool mEditisPossible = false;
    const CropList* mCropList;
    const ZEZ1800_CropInfo* mTemplateCrop;
    TimeOfDaySource mClock = localTimeOfDay;

    std::shared_ptr<ClosingWindow> mWindow;
    std::shared_ptr<ui::WindowController> mController;
    std::shared_ptr<ui::WindowDelegate> mWindowDelegate;
    std::unique_ptr<ZEZ1800_UI_TextField> mNameTxtF;
    std::unique_ptr<ZEZ1800_UI_ScrollView> mListView;
    std::unique_ptr<ZEZ1800_UI_PushButton> mAddBtn, mDeleteBtn, mSaveBtn, mCancelBtn;
    std::unique_ptr<ZEZ1800_UI_Separator> mSep;
    std::shared_ptr<ui::TextField> mSetNameTxt;

public:
    // Tests fix the time of day of new indexes.
    void setClockForTesting(TimeOfDaySource clock) { mClock = std::move(clock); }
};

}  // namespace namedlist
