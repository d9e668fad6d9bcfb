// A basic tab on its own: a main window with the tab widget, the preview frame, the toolbar and
// its view, the two window buttons and the preferences, the mode built in the module's order, and
// a record of what the mode posts.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::standard::testing {

using uim::modes::testing::scannerOf;

using uim::modes::testing::menu;

// Every source and destination.
inline cf::Dictionary allMenus(int source = 1, int destination = 0) {
    cf::Dictionary d;
    d.set("ImageSource", menu({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, source));
    d.set("Destination", menu({0, 1, 2}, destination));
    return d;
}

using uim::modes::testing::Post;

// The basic tab whose colour-pattern dialog a test may answer in place of the dialog's own run.
class AnsweredStandardMode final : public ZEZ1800_StandardMode {
public:
    std::function<std::int32_t(ZEZ1800_ColorPatternDialog&, ui::Window*)> runColorPattern;
    std::int32_t runColorPatternDialog(ZEZ1800_ColorPatternDialog& dialog, ui::Window* parent) override {
        return runColorPattern ? runColorPattern(dialog, parent)
                               : ZEZ1800_StandardMode::runColorPatternDialog(dialog, parent);
    }
};

struct Tab {
    ui::testing::Driver driver;
    uim::testing::FakeDataSource ds;
    int module = 0;
    std::shared_ptr<ZEZ1800_UI_MainWindow> main = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::shared_ptr<ZEZ1800_UI_TabView> tabs = std::make_shared<ZEZ1800_UI_TabView>();
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> preview = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    std::shared_ptr<ZEZ1800_UI_PushButton> prefsBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ZEZ1800_UI_PushButton> closeBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_Toolbar> toolbar;
    std::unique_ptr<AnsweredStandardMode> mode;
    std::vector<Post> posts;

    // tabWidth: a tab view of that width in place of the widget's own (0).
    explicit Tab(std::shared_ptr<ZEZ1800_UIScannerInfo> scanner, const cf::Dictionary& modeDictionary = allMenus(),
                 bool film = true, double tabWidth = 0)
        : info(std::move(scanner)) {
        ZEZ1800_MainWindow* window = main->getWindow().get();
        window->setFrame(ui::Rect(100, 100, 800, 840), false);
        if (tabWidth > 0) {
            ui::Rect frame = tabs->getTabView()->frame();
            frame.size.width = tabWidth;
            tabs->getTabView()->setFrame(frame);
        }
        if (info->isVer1400Later()) {
            ui::Rect frame = tabs->getTabView()->frame();
            frame.size.height -= 40;
            frame.origin.y += 40;
            tabs->getTabView()->setFrame(frame);
        }
        main->addWindowItem(tabs->getTabView());
        toolbar = std::make_shared<ZEZ1800_Toolbar>(info);
        auto toolView = std::make_shared<ZEZ1800_UI_ToolbarView>();
        toolView->setToolViewRect(5, 737, 455, 60);
        toolbar->setToolbarView(toolView);
        main->addWindowItem(toolView->getToolView());
        preview->setFrameViewRect(10, 10, 450, 720);
        main->addWindowItem(preview->getFrameView());
        mode = std::make_unique<AnsweredStandardMode>();
        mode->setUIMObject(&module);
        mode->setQLLocalizedString(std::make_shared<ZEZ1800_QLLocalizedString>(uim::testing::kDataSourceId));
        mode->setMainWindow(main);
        mode->setConnectFAU(film);
        mode->setScannerInfo(info);
        mode->setPreferenceInfo(pref);
        // An A4-high platen at the preview's 9600 pixels an inch.
        mode->setPlatenRect_Pixel96({0, 0, 8.5 * 9600, 11.7 * 9600});
        mode->setCloseMainWindowButton(closeBtn);
        mode->setPreferenceButton(prefsBtn);
        mode->createStandardItem(tabs);
        mode->createToolBarItem(toolbar);
        mode->createPreviewAreaItem(preview);
        mode->setStandardItem(modeDictionary, film);
        tabs->selectTabViewItemAtIndex(0);
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const void* sender : {static_cast<const void*>(&module), static_cast<const void*>(mode.get())})
            center.addObserver(this, "", sender, [this](const ns::Notification& n) {
                posts.push_back({n.name, n.object, n.userInfo});
            });
    }
    ~Tab() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    ZEZ1800_MainWindow* window() const { return main->getWindow().get(); }
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const Post& p : posts) v.push_back(p.name);
        return v;
    }
    std::size_t count(const std::string& name) const {
        return std::size_t(std::count_if(posts.begin(), posts.end(), [&](const Post& p) { return p.name == name; }));
    }
    // The tab as the window shows it first.
    void show() {
        toolbar->setUIMode(0);
        window()->orderFront();
        mode->showTab();
        mode->didShowTabView();
        driver.runUntilIdle();
    }
};

}  // namespace uim::standard::testing
