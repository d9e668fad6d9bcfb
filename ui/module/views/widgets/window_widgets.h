// The main window widget, the tab view with one tab per mode, the separator line and the two-state
// picture button. None posts a notification of its own: their views report through their own
// classes (the tab view's "TAB_DOWN", the window's mouse and key notifications).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/views/icon_on_off_button.h"
#include "ui/module/views/main_window.h"

class ZEZ1800_UI_MainWindow {
public:
    ZEZ1800_UI_MainWindow();
    ~ZEZ1800_UI_MainWindow();
    ZEZ1800_UI_MainWindow(const ZEZ1800_UI_MainWindow&) = delete;
    ZEZ1800_UI_MainWindow& operator=(const ZEZ1800_UI_MainWindow&) = delete;

    const std::shared_ptr<ZEZ1800_MainWindow>& getWindow() const { return window; }
    void setWindowTitie(const std::string& title) { window->setTitle(title); }
    void setDelegate(const std::shared_ptr<ui::WindowDelegate>& delegate) { window->setDelegate(delegate); }
    void addWindowItem(const std::shared_ptr<ui::View>& view);
    // Kept for the module and the modes; the window is not touched.
    void setFirstRect(const ui::Rect& frame) { firstRect = frame; }
    ui::Rect getFirstRect() const { return firstRect; }
    void setDefaultRect(const ui::Rect& frame) { defaultRect = frame; }
    ui::Rect getDefaultRect() const { return defaultRect; }

private:
    std::shared_ptr<ZEZ1800_MainWindow> window;
    std::shared_ptr<ui::WindowController> contoroller;
    ui::Rect firstRect;
    ui::Rect defaultRect;
};

// Items in this order: 0 basic mode, 1 advanced mode, 2 multi-scan.
class ZEZ1800_UI_TabView {
public:
    ZEZ1800_UI_TabView();

    const std::shared_ptr<NoFocusTabViewC1400>& getTabView() const { return newTabView; }
    void setDelegate(const std::shared_ptr<ui::TabViewDelegate>& delegate) { newTabView->setDelegate(delegate); }
    void selectTabViewItemAtIndex(std::int32_t index) { newTabView->selectTabViewItemAtIndex(index); }
    void setStandardTabViewLabel(const std::string& label) { StandardTabItem->setLabel(label); }
    void setExtendTabViewLabel(const std::string& label) { ExtendTabItem->setLabel(label); }
    void setMultiScanTabViewLabel(const std::string& label) { MultiScanTabItem->setLabel(label); }
    // The view's frame becomes the rectangle and the view goes into that tab's view.
    void setStandardTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setExtendTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setMultiScanTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);

private:
    std::shared_ptr<NoFocusTabViewC1400> newTabView;
    std::shared_ptr<TabViewItemC1400> ExtendTabItem, StandardTabItem, MultiScanTabItem;
    std::shared_ptr<ui::View> ExtendView, StandardView, MultiScanView;
};

class ZEZ1800_UI_Separator {
public:
    ZEZ1800_UI_Separator();

    const std::shared_ptr<SeparatorC1400>& getSeparator() const { return mSeparator; }
    void setRect(const ui::Rect& frame) { mSeparator->setFrame(frame); }
    void setRect(double x, double y, double width, double height);
    // Moves the line, keeping the rest of its frame.
    void setOriginX(double x);
    void setOriginY(double y);
    ui::Rect getRect() const { return mSeparator->frame(); }
    void setHidden(bool hidden) { mSeparator->setHidden(hidden); }
    bool isHidden() const { return mSeparator->isHidden(); }

private:
    std::shared_ptr<SeparatorC1400> mSeparator;
};

// Without an action of its own; a subclass of the advanced mode adds one.
class ZEZ1800_UI_IconOnOffButton : public ui::Responder {
public:
    ZEZ1800_UI_IconOnOffButton();
    ~ZEZ1800_UI_IconOnOffButton() override;

    const std::shared_ptr<ZEZ1800_IconOnOffButton>& getIconOnOffBT() const { return mIconBT; }
    void setIconBTRect(double x, double y, double width, double height);
    ui::Rect getIconBTRect() const { return mIconBT->frame(); }
    // Pointer inside, pointer outside, disabled picture names of the framework's bundle.
    void setIconBTOnImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setIconBTOffImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setOnState(bool on) { mIconBT->setState(on ? 1 : 0); }
    // Any state but off, a mixed one too.
    bool isOnState() const { return mIconBT->state() != 0; }
    void setEnabled(bool enabled) { mIconBT->setEnabled(enabled); }
    void setHidden(bool hidden) { mIconBT->setHidden(hidden); }
    bool isHidden() const { return mIconBT->isHidden(); }

protected:
    std::shared_ptr<ZEZ1800_IconOnOffButton> mIconBT;
};
