// The notices with a check box that stops them from being shown again: the book correction notice
// with its explanation picture (OK only) and the question of any text key with OK and Cancel. The
// caller builds one, runs it, reads the button and the box, and releases it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

class NoFocusButtonC1400;
class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
class ZEZ1800_UIScannerInfo;
namespace ui {
class Box;
class Button;
class Font;
}  // namespace ui

namespace endwin {

// The rows of a text in the table form: per line (split at its line ends) its one-line width over
// the field width, rounded down, at least 1; an empty text has none.
int tableTextRows(std::string_view text, const ui::Font& font, double fieldWidth);

// The window of both notices: the stop flag after the run and level 12.
class NoticeWindow : public ui::Window {
public:
    explicit NoticeWindow(const ui::Rect& content);
    ~NoticeWindow() override;
    void sendEvent(const ui::Event& e) override;
    bool isChecked() const { return mChecked; }
    bool isClosed() const { return mCloseFlg; }

protected:
    // The run: modal, then the flag set and the window closed; the run's code.
    int runNotice();
    void clickCheckBox();
    // Titles, level, delegate and the check box's and buttons' texts.
    void setUp(const void* textSender, bool levelOnlyWhileVisible);
    std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const std::string& title, int code);

    std::shared_ptr<NoFocusImageViewC1400> mImageView;
    std::shared_ptr<NoFocusTextFieldC1400> mMsgTextF;
    std::shared_ptr<ui::Button> mCheckBox;
    std::shared_ptr<ui::Box> mSeparator;
    std::shared_ptr<ui::Button> mOkBtn;
    bool mChecked = false;
    bool mCloseFlg = false;
    bool mNoFocusControls = false;  // the book notice's buttons never take the focus

private:
    std::shared_ptr<ui::WindowDelegate> mDelegate;
};

}  // namespace endwin

class ZEZ1800_BookCorrectDialog : public endwin::NoticeWindow {
public:
    static std::shared_ptr<ZEZ1800_BookCorrectDialog> initWithSetting(const ZEZ1800_UIScannerInfo* info);
    explicit ZEZ1800_BookCorrectDialog(const ui::Rect& content) : NoticeWindow(content) {}
    // OK is the default button; always 1.
    std::int32_t runModal();
    void clickOkBtn();
    using NoticeWindow::clickCheckBox;
    NoFocusTextFieldC1400* textField() const { return mMsgTextF.get(); }
    NoFocusImageViewC1400* imageView() const { return mImageView.get(); }
    ui::Button* okButton() const { return mOkBtn.get(); }
    ui::Button* checkBox() const { return mCheckBox.get(); }
};

class ZEZ1800_CheckBoxDialog : public endwin::NoticeWindow {
public:
    // initWithMessageID:focusBtn: (a key of table "UserInterface") and
    // initWithMessageID:table:focusBtn:. Focus 1: OK is the default button, 0: Cancel, other: none.
    static std::shared_ptr<ZEZ1800_CheckBoxDialog> initWithMessageID(const std::string& messageId,
                                                                     std::int32_t focusBtn);
    static std::shared_ptr<ZEZ1800_CheckBoxDialog> initWithMessageID(const std::string& messageId,
                                                                     const std::string& table, std::int32_t focusBtn);
    explicit ZEZ1800_CheckBoxDialog(const ui::Rect& content) : NoticeWindow(content) {}
    // 1 OK, 0 Cancel.
    std::int32_t runModal();
    void clickOkBtn();
    void clickCancelBtn();
    using NoticeWindow::clickCheckBox;
    NoFocusTextFieldC1400* textField() const { return mMsgTextF.get(); }
    ui::Button* okButton() const { return mOkBtn.get(); }
    ui::Button* cancelButton() const { return mCancelBtn.get(); }
    ui::Button* checkBox() const { return mCheckBox.get(); }

private:
    // rowsForm: the field counts display rows (rows x 23 + 10) instead of the wrapped height.
    static std::shared_ptr<ZEZ1800_CheckBoxDialog> build(const std::string& key, const std::string& table,
                                                         bool rowsForm, std::int32_t focusBtn);
    std::shared_ptr<ui::Button> mCancelBtn;
    std::int32_t mFocusBtn = 1;
};
