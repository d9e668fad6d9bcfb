// The selector application's windows and menu over its controller: the main list (PC scan), the
// panel-scan window, Preferences and About. The object is the application's delegate, the main
// window's delegate, the main list's data source and delegate, and the target of every button and
// menu item; the controller (PKTCVN2_SelectorMain) keeps the table, the file and the agent control.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "selector/common/PKTCVN2_PanelDataSource.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

// The main list's column, the menus' tags.
inline constexpr char kPCColumnIdentifier[] = "0";
inline constexpr int kWindowMenuTag = 1;
inline constexpr int kHelpMenuTag = 2;
inline constexpr char kHelpBookName[] = "PKTCVN02.help";
// The first and last year of the About window's rights line.
inline constexpr int kCopyrightFirstYear = 2024;
inline constexpr int kCopyrightLastYear = 2026;

class PKTCVN2_SelectorWindows : public ui::ApplicationDelegate,
                                public ui::OutlineViewDataSource,
                                public ui::OutlineViewDelegate {
public:
    struct Setup {
        std::string homeFolder;     // empty: $HOME
        std::string resourcesPath;  // "ScanInfo.plist", "ScanData.DAT", the help book; empty: the bundle's
        std::optional<PKTCVN2_SelectorAppInfo> appInfo;  // none: from the running bundle
        // Installed network data sources; empty function: the source manager's list.
        std::function<std::vector<std::string>()> installedDataSources;
        // Opens a help page; empty: launch::openHelp.
        std::function<bool(const std::string& path)> openHelp;
    };

    explicit PKTCVN2_SelectorWindows(Setup setup = {});
    ~PKTCVN2_SelectorWindows() override;

    PKTCVN2_SelectorMain& main() { return *mMain; }

    // Life cycle.
    // False when another copy runs from another bundle path: the application is asked to end.
    bool awakeFromNib();
    void applicationDidFinishLaunching(ui::Application*) override;
    ui::ApplicationTerminateReply applicationShouldTerminate(ui::Application*) override;
    bool applicationShouldTerminateAfterLastWindowClosed(ui::Application*) override { return true; }
    bool applicationShouldHandleReopen(ui::Application*, bool) override;

    // Windows and menus.
    void createMainMenu();
    void createMainWindow();
    void setToolTipsToMainWindow();
    void createPanelSettingWindow();
    void setToolTipsToPanelSettingWindow();
    void createPreferencesWindow();
    void setToolTipsToPreferencesWindow();
    void createAboutWindow();
    void updateDeviceListOutlineViewWithOpenChild(bool openChild);

    void clickMenuItem_About();
    void clickMenuItem_Preferences();
    void clickMenuItem_Help() { clickHelpButton(); }
    void clickMenuItem_Quit();
    bool clickHelpButton();
    void clickOpenPanelSettingButton();
    void clickPanel_OkButton();
    void clickExtiButton();
    bool windowShouldClose();
    bool checkMainWindowShouldClose();
    void clickPreference_PanelCheckBox();

    void rcvUpdatePanelCheckNotification();
    void rcvDisableOldApplicationSettingNotification(const ns::Notification& notification);

    // The main list.
    int numberOfChildrenOfItem(ui::OutlineView*, void* item) override;
    void* child(ui::OutlineView*, int index, void* item) override;
    bool isItemExpandable(ui::OutlineView*, void* item) override;
    cf::Value objectValueForTableColumn(ui::OutlineView*, ui::TableColumn* column, void* item) override;
    void setObjectValue(ui::OutlineView*, const cf::Value& value, ui::TableColumn* column, void* item) override;
    void willDisplayCell(ui::OutlineView*, ui::Cell* cell, ui::TableColumn* column, void* item) override;
    struct Check {
        bool checked = false;
        PKTCVN2_SelectorMain::Device record;  // shared: a record a merge dropped is still a live object
    };
    void performSelectorAfterPCCheck(const std::optional<Check>& check);
    // Whether a record's cell of the main list is enabled.
    bool isEnabledForPC(const PKTCVN2_SelectorMain::Device& record) const;

    // The bundle's localized information value, else its information value; empty when none.
    std::string infoValueForKey(const std::string& key) const;

    // The views, for tests and the layout.
    ui::Window* mainWindow() const { return mMainWindow.get(); }
    ui::OutlineView* deviceListOutlineView() const { return mDeviceListOutlineView.get(); }
    ui::Window* panelSettingWindow() const { return mPanelSettingWindow.get(); }
    ui::OutlineView* panelOutlineView() const { return mPanel_DeviceListOutlineView.get(); }
    ui::Button* panelOkButton() const { return mPanel_OkButton.get(); }
    PKTCVN2_PanelDataSource* panelDataSource() const { return mPanelDataSource.get(); }
    ui::Window* preferencesWindow() const { return mPreferencesWindow.get(); }
    ui::TextField* preferencesTitle() const { return mPreferences_PanelTitleTxt.get(); }
    ui::Button* preferencesCheckBox() const { return mPreferences_PanelCheckBox.get(); }
    ui::Window* aboutWindow() const { return mAboutWindow.get(); }
    ui::ImageView* aboutIcon() const { return mAbout_IconFileImageView.get(); }
    ui::TextField* aboutName() const { return mAbout_BundleNameTxt.get(); }
    ui::TextField* aboutVersion() const { return mAbout_BundleVersionTxt.get(); }
    ui::TextField* aboutCopyright() const { return mAbout_CopyrightTxt.get(); }
    ui::Button* helpButton() const { return mHelpButton.get(); }
    ui::Button* openPanelSettingButton() const { return mOpenPanelSettingButton.get(); }
    ui::Button* exitButton() const { return mExitButton.get(); }
    std::shared_ptr<ui::Menu> mainMenu() const { return mMainMenu; }

private:
    struct MainWindowDelegate;
    PKTCVN2_SelectorMain::Group groupOfItem(const void* item) const;
    PKTCVN2_SelectorMain::Device recordOfItem(const void* item) const;
    void redisplayLists();
    void afterChoice();
    std::string resourcesPath() const;

    Setup mSetup;
    std::unique_ptr<PKTCVN2_SelectorMain> mMain;
    std::shared_ptr<cf::Bundle> mBundle;

    std::shared_ptr<ui::Menu> mMainMenu;
    ui::MenuItem* mMenuItem_ABOUT = nullptr;
    ui::MenuItem* mMenuItem_PREFERENCES = nullptr;
    ui::MenuItem* mMenuItem_HIDE = nullptr;
    ui::MenuItem* mMenuItem_HIDE_OTHER = nullptr;
    ui::MenuItem* mMenuItem_SHOW_ALL = nullptr;
    ui::MenuItem* mMenuItem_QUIT_SELECTOR = nullptr;
    ui::MenuItem* mMenuItem_MINIMIZE = nullptr;
    ui::MenuItem* mMenuItem_ZOOM = nullptr;
    ui::MenuItem* mMenuItem_FRONT = nullptr;
    ui::MenuItem* mMenuItem_HELP_SELECTOR = nullptr;

    std::shared_ptr<ui::Window> mMainWindow;
    std::shared_ptr<MainWindowDelegate> mMainWindowDelegate;
    std::shared_ptr<ui::TextField> mDeviceListTitleTxt;
    std::shared_ptr<ui::OutlineView> mDeviceListOutlineView;
    std::shared_ptr<ui::TextField> mExplanationTxt;
    std::shared_ptr<ui::Button> mHelpButton;
    std::shared_ptr<ui::Button> mOpenPanelSettingButton;
    std::shared_ptr<ui::Button> mExitButton;

    std::unique_ptr<PKTCVN2_PanelDataSource> mPanelDataSource;
    std::shared_ptr<ui::Window> mPanelSettingWindow;
    std::shared_ptr<ui::TextField> mPanel_DeviceListTitleTxt;
    std::shared_ptr<ui::OutlineView> mPanel_DeviceListOutlineView;
    std::shared_ptr<ui::TextField> mPanel_ExplanationTxt;
    std::shared_ptr<ui::Button> mPanel_OkButton;

    std::shared_ptr<ui::Window> mPreferencesWindow;
    std::shared_ptr<ui::TextField> mPreferences_PanelTitleTxt;
    std::shared_ptr<ui::Button> mPreferences_PanelCheckBox;

    std::shared_ptr<ui::Window> mAboutWindow;
    std::shared_ptr<ui::ImageView> mAbout_IconFileImageView;
    std::shared_ptr<ui::TextField> mAbout_BundleNameTxt;
    std::shared_ptr<ui::TextField> mAbout_BundleVersionTxt;
    std::shared_ptr<ui::TextField> mAbout_CopyrightTxt;

    std::vector<ns::Timer> mPending;
};
