// The feeder orientation dialog: which edge of the documents leads (top or left) and, for
// two-sided scanning, along which edge they are bound; three layouts by the scanner's user-interface
// generation, pictures that follow the choice. OK and Cancel both post "OrientationDialogClosePost";
// the opener closes the dialog and ends its loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/settings/list_dialog.h"

class ZEZ1800_UIScannerInfo;

// Posted with the dialog as its object, so an observer can tell which dialog was answered.
inline constexpr const char* kOrientationDialogClosePost = "OrientationDialogClosePost";

class ZEZ1800_OrientationDlgWindow : public namedlist::ClosingWindow {
public:
    using ClosingWindow::ClosingWindow;
};

// Owns its window, controls and texts, and holds the two codes as they stand now. Callers set the
// scanner info, create, show, wait for the close post, read the results and then close.
class ZEZ1800_OrientationDialog {
public:
    // A picture view with the name of the picture it was given (empty: none).
    struct Picture {
        // Null until the picture is made; some layouts never make the large direction picture.
        std::shared_ptr<NoFocusImageViewC1400> view;
        std::string name;
    };

    // initWithADFSetting:::: (orientation, binding, binding shown, binding changeable); init is
    // 0, 0, shown, changeable.
    ZEZ1800_OrientationDialog(std::int32_t direction, std::int32_t binding, bool visibleBinding, bool enabledBinding);
    ZEZ1800_OrientationDialog() : ZEZ1800_OrientationDialog(0, 0, true, true) {}
    ~ZEZ1800_OrientationDialog();

    // The pointer is borrowed and must stay valid while the dialog is in use: creation reads it
    // for the layout and showing reads it again for the greying. Set it before
    // createOrientationDialog.
    void setScannerInfo(const ZEZ1800_UIScannerInfo* info) { mScannerInfo = info; }
    void createOrientationDialog();
    void showOrientationDialog(const ui::Window* parent);
    // Null before createOrientationDialog; the dialog keeps ownership.
    ui::Window* getWindow() const { return mWindow.get(); }
    void closeOrientationDialog();
    // True only after OK in the latest showing. It is false from the start, so a dialog ended
    // without a button also reads as not accepted.
    bool isOkClose() const { return mOkClose; }
    // Both codes give the latest choice even after Cancel, so a caller who wants to discard
    // changes must check isOkClose first.
    std::int32_t getDirection() const { return mDirection; }
    std::int32_t getBinding() const { return mBinding; }

    void directionRadioClick();
    void bindingRadioClick();
    void okButtonClick();
    void cancelButtonClick();
    void setDirectionImage(std::int32_t direction);
    void setEnabledToolTips() {}

    // For tests.
    NoFocusRadioC1400* directionRadio() const { return mDirectionRadioBtn.get(); }
    NoFocusRadioC1400* bindingRadio() const { return mBindRadioBtn.get(); }
    ui::View* directionView() const { return mDirectionView.get(); }
    ui::View* bindView() const { return mBindView.get(); }
    ui::TextField* directionTitle() const { return mDirectionTitle.get(); }
    ui::TextField* bindTitle() const { return mBindTitle.get(); }
    NoFocusButtonC1400* okButton() const { return mOkBtn.get(); }
    NoFocusButtonC1400* cancelButton() const { return mCancelBtn.get(); }
    const Picture& directionImage() const { return mDirectionImage; }
    const Picture& topTitleImage() const { return mTopTitleImage; }
    const Picture& leftTitleImage() const { return mLeftTitleImage; }
    const Picture& topLongImage() const { return mTopLong; }
    const Picture& leftLongImage() const { return mLeftLong; }
    const Picture& topShortImage() const { return mTopShort; }
    const Picture& leftShortImage() const { return mLeftShort; }
    // Gives an empty name in the 1500 and 1600 layouts, which have no large picture.
    std::string directionPictureName(std::int32_t direction) const { return direction == 0 ? mTopName : mLeftName; }

private:
    enum class Layout { V1400, V1500, V1600 };
    void createOrientationDialog_V1400() { build(Layout::V1400); }
    void createOrientationDialog_V1500() { build(Layout::V1500); }
    void createOrientationDialog_V1600() { build(Layout::V1600); }
    void build(Layout layout);
    void setToolTips();
    bool ver1400() const;
    bool ver1500() const;
    Picture picture(ui::View* parent, const ui::Rect& frame, const std::string& name, bool scaled);

    std::shared_ptr<ZEZ1800_OrientationDlgWindow> mWindow;
    std::shared_ptr<ui::WindowController> mController;
    // Declared after mWindow and so destroyed before it, which is one reason the destructor
    // detaches it from the window first.
    std::shared_ptr<ui::WindowDelegate> mWindowDelegate;
    std::shared_ptr<NoFocusViewC1400> mDirectionView;
    std::shared_ptr<ui::TextField> mDirectionTitle;
    Picture mDirectionImage;
    std::string mTopName, mLeftName;  // the large pictures (layout 1400 only)
    std::shared_ptr<NoFocusRadioC1400> mDirectionRadioBtn;
    Picture mTopTitleImage, mLeftTitleImage;
    std::shared_ptr<ui::Box> mSeparator;
    // Both flags are fixed at construction: build uses them to choose grey picture names,
    // showOrientationDialog to hide or disable the group.
    bool mVisibleBinding;
    bool mEnabledBinding;
    std::shared_ptr<NoFocusViewC1400> mBindView;
    std::shared_ptr<ui::TextField> mBindTitle;
    std::shared_ptr<NoFocusRadioC1400> mBindRadioBtn;
    // The first word of each name is the direction and the second the binding edge. Only the pair
    // for the current direction is visible, so mTopLong and mTopShort show together.
    Picture mTopLong, mLeftLong, mTopShort, mLeftShort;
    std::shared_ptr<ui::Box> mSeparator2;
    std::shared_ptr<NoFocusButtonC1400> mOkBtn, mCancelBtn;
    // 0 is top and 1 is left; for mBinding below, 0 is the long edge and 1 the short.
    std::int32_t mDirection;
    std::int32_t mBinding;
    bool mOkClose = false;
    // Created with the dialog's own address. The unique pointer also makes the dialog impossible
    // to copy, which suits the button actions that hold its address.
    std::unique_ptr<endwin::Texts> mTexts;
    const ZEZ1800_UIScannerInfo* mScannerInfo = nullptr;
};
