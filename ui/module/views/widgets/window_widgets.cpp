#include "ui/module/views/widgets/window_widgets.h"

#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

namespace {

constexpr unsigned kMainWindowStyle = ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask;  // 11
constexpr int kMainWindowLevel = 9;
const ui::Rect kTabFrame(460, 0, 340, 800);

}  // namespace

// ---- ZEZ1800_UI_MainWindow ----

ZEZ1800_UI_MainWindow::ZEZ1800_UI_MainWindow()
    : window(std::make_shared<ZEZ1800_MainWindow>(rect(100, 300, 800, 800), kMainWindowStyle, ui::BackingStoreBuffered,
                                                  false)),
      contoroller(std::make_shared<ui::WindowController>(window)) {
    window->setMinSize(ui::Size{850, 638});
    window->setAcceptsMouseMovedEvents(true);
    window->setMovableByWindowBackground(false);
    window->setEnabled(true);
    window->setEnabledSystemBtn(true);
    window->setLevel(kMainWindowLevel);
    window->setCanBecomeKeyWindow(true);
    window->setExcludedFromWindowsMenu(true);
    window->setReleasedWhenClosed(false);
}

// The controller goes first, then the window.
ZEZ1800_UI_MainWindow::~ZEZ1800_UI_MainWindow() {
    contoroller.reset();
    window.reset();
}

void ZEZ1800_UI_MainWindow::addWindowItem(const std::shared_ptr<ui::View>& view) {
    if (view) window->contentView()->addSubview(view);
}

// ---- ZEZ1800_UI_TabView ----

ZEZ1800_UI_TabView::ZEZ1800_UI_TabView() : newTabView(std::make_shared<NoFocusTabViewC1400>(kTabFrame)) {
    newTabView->setAutoresizingMask(ui::ViewMinXMargin | ui::ViewHeightSizable);  // 17
    auto item = [this](std::shared_ptr<TabViewItemC1400>& field, std::shared_ptr<ui::View>& view, const char* label) {
        field = std::make_shared<TabViewItemC1400>();
        view = std::make_shared<ui::View>(kTabFrame);
        field->setLabel(label);
        field->setView(view);
        newTabView->addTabViewItem(field);
    };
    item(StandardTabItem, StandardView, "Simple Mode");
    item(ExtendTabItem, ExtendView, "Advanced Mode");
    item(MultiScanTabItem, MultiScanView, "Multi-Scan");
}

namespace {

void putInto(ui::View& tab, const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    if (!view) return;
    view->setFrame(frame);
    tab.addSubview(view);
}

}  // namespace

void ZEZ1800_UI_TabView::setStandardTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    putInto(*StandardView, view, frame);
}

void ZEZ1800_UI_TabView::setExtendTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    putInto(*ExtendView, view, frame);
}

void ZEZ1800_UI_TabView::setMultiScanTabViewItem(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    putInto(*MultiScanView, view, frame);
}

// ---- ZEZ1800_UI_Separator ----

ZEZ1800_UI_Separator::ZEZ1800_UI_Separator() : mSeparator(std::make_shared<SeparatorC1400>(rect(10, 10, 295, 5))) {
    mSeparator->setBoxType(ui::BoxSeparator);
}

void ZEZ1800_UI_Separator::setRect(double x, double y, double width, double height) {
    mSeparator->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_Separator::setOriginX(double x) {
    mSeparator->setFrameOrigin(ui::Point{x, mSeparator->frame().origin.y});
}

void ZEZ1800_UI_Separator::setOriginY(double y) {
    mSeparator->setFrameOrigin(ui::Point{mSeparator->frame().origin.x, y});
}

// ---- ZEZ1800_UI_IconOnOffButton ----

ZEZ1800_UI_IconOnOffButton::ZEZ1800_UI_IconOnOffButton()
    : mIconBT(std::make_shared<ZEZ1800_IconOnOffButton>(rect(10, 10, 30, 25))) {}

ZEZ1800_UI_IconOnOffButton::~ZEZ1800_UI_IconOnOffButton() { release(*mIconBT); }

void ZEZ1800_UI_IconOnOffButton::setIconBTRect(double x, double y, double width, double height) {
    mIconBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_IconOnOffButton::setIconBTOnImage(const std::string& enter, const std::string& exit,
                                                  const std::string& disabled) {
    mIconBT->setOnImage(enter, exit, disabled, frameworkIdentifier());
}

void ZEZ1800_UI_IconOnOffButton::setIconBTOffImage(const std::string& enter, const std::string& exit,
                                                   const std::string& disabled) {
    mIconBT->setOffImage(enter, exit, disabled, frameworkIdentifier());
}
