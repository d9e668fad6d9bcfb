// The scan-result window: the scanned pages as a strip of numbered thumbnails with Close, shown
// while a multi-scan goes on. Close goes to the data source as "clickCloseButtonPost", or through
// its poll once it polls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "ui/module/scantime/endwindows/end_window_support.h"

class NoFocusButtonC1400;
class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
namespace ui {
class BitmapImageRep;
class Box;
class ClipView;
class Image;
class ScrollView;
class WindowController;
}  // namespace ui

class ZEZ1800_ScanResultWindow : public endwin::StopEventWindow<ui::Window> {
public:
    using StopEventWindow::StopEventWindow;
};

// One thumbnail: the page picture over its number.
class ZEZ1800_ScanResultImage : public ui::View {
public:
    // init: an empty thumbnail 110 x 130 at 10, 5.
    ZEZ1800_ScanResultImage();
    // initWithNo:: (page number from 1, picture).
    static std::shared_ptr<ZEZ1800_ScanResultImage> initWithNo(std::int32_t number, std::shared_ptr<ui::Image> picture);
    NoFocusImageViewC1400* imageView() const { return mImageView.get(); }
    NoFocusTextFieldC1400* textField() const { return mTextField.get(); }

private:
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
    std::shared_ptr<NoFocusTextFieldC1400> mTextField;
};

class ZEZ1800_ScanResultDialog : public ui::WindowDelegate {
public:
    // init: observes both poll forms.
    ZEZ1800_ScanResultDialog();
    ~ZEZ1800_ScanResultDialog() override;
    ZEZ1800_ScanResultDialog(const ZEZ1800_ScanResultDialog&) = delete;
    ZEZ1800_ScanResultDialog& operator=(const ZEZ1800_ScanResultDialog&) = delete;

    void setUIMObject(const void* module) { mUIMObject = module; }
    void createDialog();
    void showDialog(const std::shared_ptr<ui::Window>& parent);
    // A page file: added when a regular file is there; with erase exactly 1 a regular file (no
    // link) is deleted once its picture was read.
    void addImage(const std::string& path, std::int32_t erase);
    void addImages(const std::vector<std::string>& paths, std::int32_t erase);
    // Pictures are kept only as their reductions.
    void addImageObject(const std::shared_ptr<ui::Image>& picture);
    void addImageObjects(const std::vector<std::shared_ptr<ui::Image>>& pictures);
    void addBitmapImage(const std::shared_ptr<ui::BitmapImageRep>& rep);
    void addBitmapImages(const std::vector<std::shared_ptr<ui::BitmapImageRep>>& reps);
    void setEnableCloseButton(bool on);
    std::shared_ptr<ui::Window> getWindow() const { return mWindow; }
    void closeDialog();

    void clickCloseBtn();
    void scanResultMousedownEvent(const ns::Notification& n);
    void scanResultMousedownEvent2(const ns::Notification& n);
    void appBecomeActiveFromMain(const ns::Notification& n);
    void appResignActiveFromMain(const ns::Notification& n);
    void windowDidUpdate(ui::Window* w) override;
    void windowDidBecomeKey(ui::Window* w) override;

    // The parts, for tests.
    const std::vector<std::shared_ptr<ZEZ1800_ScanResultImage>>& thumbnails() const { return mImageViewList; }
    ui::ScrollView* scrollView() const { return mScrollView.get(); }
    ui::View* documentView() const { return mDocumentView.get(); }
    NoFocusButtonC1400* closeButton() const { return mCloseBtn.get(); }
    ZEZ1800_ScanResultWindow* window() const { return mWindow.get(); }

private:
    std::shared_ptr<ui::WindowController> mWindowCtrl;
    std::shared_ptr<ZEZ1800_ScanResultWindow> mWindow;
    std::shared_ptr<NoFocusTextFieldC1400> mTextField;
    std::shared_ptr<ui::ScrollView> mScrollView;
    ui::ClipView* mClipView = nullptr;  // the scroll view's own
    std::shared_ptr<ui::View> mDocumentView;
    std::shared_ptr<ui::Box> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mCloseBtn;
    std::vector<std::shared_ptr<ZEZ1800_ScanResultImage>> mImageViewList;
    endwin::PollHandshake mHandshake;
    std::weak_ptr<ui::Window> mParentWindow;
    const void* mUIMObject = nullptr;
};
