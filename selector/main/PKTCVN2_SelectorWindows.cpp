/*
 * Builds the selector's windows and menus and connects them to the table of model groups in
 * PKTCVN2_SelectorMain. The object is constructed first, awakeFromNib then makes the windows, and
 * applicationDidFinishLaunching loads the files and starts discovery. The main list's items are
 * plain addresses of the table's groups and records, so the list has to be reloaded whenever the
 * table changes. A click in the main list is applied by a short timer; that path and the panel
 * list's notification both end in afterChoice, which refreshes the table, saves the file and tells
 * the agent.
 */
#include "selector/main/PKTCVN2_SelectorWindows.h"

#include <algorithm>
#include <cstdio>

#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/font.h"
#include "platform/ui/image_file.h"
#include "platform/ui/scroll_view.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/PKTCVN2_SEL_MessageDialog.h"

namespace {

constexpr char kMsgExit[] = "MSG_EXIT";
constexpr double kListRowHeight = 20;
// The measuring box of the Preferences window's texts.
constexpr double kMeasureWidth = 1000, kMeasureHeight = 50;

// Callers below take a result equal to the key as a sign that the table has no such text.
std::string text(std::string_view key, std::string_view table = "Localizable") {
    return selectorLocalizedString(key, table);
}

std::shared_ptr<ui::Button> pushButton(const ui::Rect& frame, const std::string& title, ui::Action action) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setTitle(title);
    b->setAction(std::move(action));
    return b;
}

std::shared_ptr<ui::TextField> label(const ui::Rect& frame, const std::string& s) {
    return ui::TextField::label(frame, s);
}

// A device list in a bordered scroll view: one button-cell column.
std::shared_ptr<ui::OutlineView> deviceList(ui::View* parent, const ui::Rect& frame, const char* column,
                                            ui::ButtonType cellType) {
    auto scroll = std::make_shared<ui::ScrollView>(frame);
    scroll->setHasVerticalScroller(true);
    scroll->setBorderType(ui::BezelBorder);
    // The outline is sized to what the border and the vertical scroller leave of the frame, so the
    // single column fits without horizontal scrolling.
    const ui::Size inner = ui::ScrollView::contentSizeForFrameSize(frame.size, false, true, ui::BezelBorder);
    auto outline = std::make_shared<ui::OutlineView>(ui::Rect(0, 0, inner.width, inner.height));
    outline->setRowHeight(kListRowHeight);
    auto c = std::make_shared<ui::TableColumn>(column);
    c->setWidth(inner.width - 6);
    c->setEditable(false);
    // One cell object draws every row of the column. willDisplayCell must therefore set title,
    // mark and enabled state anew for each row, or a row would show what the previous one left
    // behind.
    c->setDataCell(std::make_shared<PKTCVN2_DeviceCheckCell>(cellType));
    outline->addTableColumn(c);
    outline->setHeaderView(nullptr);
    scroll->setDocumentView(outline);
    parent->addSubview(scroll);
    return outline;
}

// A disabled button loses its tip, so this has to be called again after a button's enabled state
// changes.
void setToolTip(ui::Button* b, const std::string& tip) {
    if (!b) return;
    if (b->isEnabled())
        b->setToolTip(tip);
    else
        b->removeAllToolTips();
}

}  // namespace

// Passes the main window's close request on to the owner. The owner pointer is not counted, so the
// destructor takes the delegate off the window before the owner goes.
struct PKTCVN2_SelectorWindows::MainWindowDelegate : ui::WindowDelegate {
    explicit MainWindowDelegate(PKTCVN2_SelectorWindows* owner) : owner(owner) {}
    bool windowShouldClose(ui::Window*) override { return owner->windowShouldClose(); }
    PKTCVN2_SelectorWindows* owner;
};

// mMain gets its folder from mSetup, not from the parameter, which has been moved from by then.
PKTCVN2_SelectorWindows::PKTCVN2_SelectorWindows(Setup setup)
    : mSetup(std::move(setup)), mMain(std::make_unique<PKTCVN2_SelectorMain>(mSetup.homeFolder)),
      mBundle(selectorAppBundle()) {
    mMain->setSelectorAppInfo(mSetup.appInfo ? *mSetup.appInfo : PKTCVN2_SelectorAppInfo());
    // This lookup is set for the device records as a whole, not for one object; the destructor
    // sets it back to an empty function.
    setDeviceInfoTextLookup([](std::string_view key) { return selectorLocalizedString(key); });
    mMain->hooks().showMessage = [](const std::string& key) { PKTCVN2_SEL_ShowMessage::ShowMessage(0, key); };
    mMain->hooks().redisplayList = [this] { redisplayLists(); };
    // The driver names must be in place before the selection file is loaded, because a group takes
    // its installed flag from them when it is made.
    if (mSetup.installedDataSources)
        mMain->mDataSourceNameList.setNames(mSetup.installedDataSources());
    else
        mMain->mDataSourceNameList.getDSNameList();
}

// The order matters: everything that could call back into this object is cut off first, then the
// views lose their data sources, and the table they point into is emptied near the end.
PKTCVN2_SelectorWindows::~PKTCVN2_SelectorWindows() {
    // The pending checks capture this object, so none of them may fire any more.
    for (ns::Timer& t : mPending) t.invalidate();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared before discovery is stopped, so that nothing during the stop can redisplay lists
    // that are being taken down.
    mMain->hooks().redisplayList = nullptr;
    mMain->stopGetNetworkDeviceList();
    if (mDeviceListOutlineView) {
        mDeviceListOutlineView->setOutlineDataSource(nullptr);
        mDeviceListOutlineView->setOutlineDelegate(nullptr);
    }
    // The panel's data source holds a pointer to mDeviceList and has to go before the table does.
    mPanelDataSource.reset();
    for (const auto& w : {mMainWindow, mPanelSettingWindow, mPreferencesWindow, mAboutWindow})
        if (w) {
            w->setDelegate(nullptr);
            w->orderOut();
        }
    // Another object may have installed its own main menu since; only ours is taken away.
    if (ui::Menu::mainMenu() == mMainMenu.get()) ui::Menu::setMainMenu(nullptr);
    mMain->mDeviceList.clear();
    setDeviceInfoTextLookup({});
}

// A path from the setup goes before the bundle's own; with neither, the result is empty.
std::string PKTCVN2_SelectorWindows::resourcesPath() const {
    if (!mSetup.resourcesPath.empty()) return mSetup.resourcesPath;
    return mBundle ? mBundle->resourcesPath() : std::string();
}

// The localized "InfoPlist" text wins over the plain value of the info dictionary. Without a
// bundle the result is empty, which the About window answers by hiding the field.
std::string PKTCVN2_SelectorWindows::infoValueForKey(const std::string& key) const {
    if (!mBundle) return {};
    const std::string localized = mBundle->localizedString(key, "InfoPlist");
    if (localized != key) return localized;
    const cf::Value v = mBundle->infoDictionary().get(key);
    return v.stringValue();
}

// Life cycle.

bool PKTCVN2_SelectorWindows::awakeFromNib() {
    PKTCVN2_IsLaunchSelector launcher;
    const std::string ownId = mBundle ? mBundle->identifier() : std::string();
    // When the check answers true for our own identifier, the application ends before any window
    // is made. The window members then stay null, which is why later methods test them. Without an
    // identifier the check is skipped.
    if (!ownId.empty() && launcher.isLaunchAppAtBundleIdentifier(ownId)) {
        ui::App().terminate();
        return false;
    }
    createMainMenu();
    createMainWindow();
    createPanelSettingWindow();
    createPreferencesWindow();
    createAboutWindow();
    return true;
}

// The supported models and the button limit are read before the selection file, and discovery
// starts last, so its results meet a table that already holds the saved choices.
void PKTCVN2_SelectorWindows::applicationDidFinishLaunching(ui::Application*) {
    const std::string resources = resourcesPath();
    mMain->mkQuilloraDir();
    mMain->loadScanInfo(resources + "/ScanInfo.plist");
    mMain->loadSupportedModelName(resources + "/ScanData.DAT");
    // When the file can't be loaded, one is written from the current state.
    if (!mMain->loadPCVSelectorPlist()) mMain->savePCVSelectorPlist();
    // Tested only after the load, so that a setting taken from the file decides whether the agent
    // starts.
    if (mMain->mPanelScanEnable) mMain->startAgent();
    mMain->startGetNetworkDeviceList();
    if (mMainWindow) mMainWindow->makeKeyAndOrderFront();
}

// The user is asked only while the main window is showing. After clickExtiButton has put it away,
// the question was already answered and is not asked a second time.
ui::ApplicationTerminateReply PKTCVN2_SelectorWindows::applicationShouldTerminate(ui::Application*) {
    if (mMainWindow && mMainWindow->isVisible() && !windowShouldClose()) return ui::TerminateCancel;
    // Only the connection is given up here; the agent is not told to stop.
    mMain->releaseConnectionToAgent();
    return ui::TerminateNow;
}

// A visible main window is left as it is, so reopening never restarts a running discovery or
// reloads the table.
bool PKTCVN2_SelectorWindows::applicationShouldHandleReopen(ui::Application*, bool) {
    // Opened again while its windows are put away: back with discovery running.
    if (mMainWindow && !mMainWindow->isVisible()) {
        // A put-away window emptied the table: the choices come back from the file first.
        if (mMain->mDeviceList.empty()) mMain->loadPCVSelectorPlist();
        mMain->startGetNetworkDeviceList();
        mMainWindow->makeKeyAndOrderFront();
    }
    return true;
}

// Menus.

void PKTCVN2_SelectorWindows::createMainMenu() {
    mMainMenu = std::make_shared<ui::Menu>("MainMenu");
    auto appMenu = std::make_shared<ui::Menu>(text("UI_APP_NAME"));
    // Makes an item titled by the text for the key. The function is copied into the action, so it
    // outlives this method, and the sender is dropped.
    auto add = [](ui::Menu& m, const char* key, const char* actionName, std::function<void()> fn,
                  const std::string& keyEquivalent = {}) {
        return m.addItemWithTitle(text(key), ui::Action{actionName, [fn](ui::Responder*) { fn(); }}, keyEquivalent);
    };
    mMenuItem_ABOUT = add(*appMenu, "MNX_ABOUT", "clickMenuItem_About:", [this] { clickMenuItem_About(); });
    appMenu->addItem(ui::MenuItem::separatorItem());
    mMenuItem_PREFERENCES = add(
        *appMenu, "MNX_PREFERENCE", "clickMenuItem_Preferences:", [this] { clickMenuItem_Preferences(); }, ",");
    appMenu->addItem(ui::MenuItem::separatorItem());
    // Hiding puts the windows away; showing brings the main window back.
    mMenuItem_HIDE = add(
        *appMenu, "MNX_HIDE", "hide:",
        [this] {
            for (const auto& w : {mMainWindow, mPreferencesWindow, mAboutWindow})
                if (w) w->orderOut();
        },
        "h");
    mMenuItem_HIDE_OTHER = add(*appMenu, "MNX_HIDEOTHERS", "hideOtherApplications:", [] {});
    mMenuItem_SHOW_ALL = add(*appMenu, "MNX_SHOW", "unhideAllApplications:", [this] {
        if (mMainWindow) mMainWindow->orderFront();
    });
    appMenu->addItem(ui::MenuItem::separatorItem());
    mMenuItem_QUIT_SELECTOR = add(
        *appMenu, "MNX_QUIT", "clickMenuItem_Quit:", [this] { clickMenuItem_Quit(); }, "q");
    mMainMenu->addItemWithTitle(text("UI_APP_NAME"))->setSubmenu(appMenu);

    auto windowMenu = std::make_shared<ui::Menu>(text("MNX_WINDOW"));
    mMenuItem_MINIMIZE = add(
        *windowMenu, "MNX_MINIMIZE", "performMiniaturize:",
        [] {
            // The key window is looked up at the time of the click, so the command acts on
            // whichever of the windows is in front, and does nothing when there is none.
            if (ui::Window* w = ui::App().keyWindow()) w->performMiniaturize();
        },
        "m");
    mMenuItem_ZOOM = add(*windowMenu, "MNX_ZOOM", "performZoom:", [] {
        if (ui::Window* w = ui::App().keyWindow()) w->performZoom();
    });
    windowMenu->addItem(ui::MenuItem::separatorItem());
    mMenuItem_FRONT = add(*windowMenu, "MNX_BRING", "arrangeInFront:", [] {
        for (ui::Window* w : ui::App().orderedWindows()) w->orderFront();
    });
    ui::MenuItem* windowItem = mMainMenu->addItemWithTitle(text("MNX_WINDOW"));
    windowItem->setTag(kWindowMenuTag);
    windowItem->setSubmenu(windowMenu);

    auto helpMenu = std::make_shared<ui::Menu>(text("MNX_HELP"));
    mMenuItem_HELP_SELECTOR = add(
        *helpMenu, "MNX_APPHELP", "clickMenuItem_Help:", [this] { clickMenuItem_Help(); }, "?");
    ui::MenuItem* helpItem = mMainMenu->addItemWithTitle(text("MNX_HELP"));
    helpItem->setTag(kHelpMenuTag);
    helpItem->setSubmenu(helpMenu);
    // The destructor compares the installed menu with mMainMenu to decide whether to remove it.
    ui::Menu::setMainMenu(mMainMenu);
}

// The main window.

void PKTCVN2_SelectorWindows::createMainWindow() {
    mMainWindow = std::make_shared<ui::Window>(
        ui::Rect(200, 300, 440, 380), ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask);
    // The window is put away and shown again on reopening, so closing it must not release it; its
    // lifetime belongs to the shared pointer.
    mMainWindow->setReleasedWhenClosed(false);
    mMainWindowDelegate = std::make_shared<MainWindowDelegate>(this);
    mMainWindow->setDelegate(mMainWindowDelegate);
    mMainWindow->setTitle(text("UI_APP_NAME"));
    ui::View* content = mMainWindow->contentView();

    mDeviceListTitleTxt = label(ui::Rect(20, 340, 400, 17), text("UI_DEVICELIST"));
    content->addSubview(mDeviceListTitleTxt);
    // Vertical positions grow upward: the list covers 120 to 334, and its title sits above it at
    // 340. Radio marks are used here, check boxes in the panel list.
    mDeviceListOutlineView = deviceList(content, ui::Rect(20, 120, 400, 214), kPCColumnIdentifier, ui::RadioButton);
    // This object supplies the rows and also prepares their cells, so both roles are taken back in
    // the destructor.
    mDeviceListOutlineView->setOutlineDataSource(this);
    mDeviceListOutlineView->setOutlineDelegate(this);
    updateDeviceListOutlineViewWithOpenChild(true);

    mExplanationTxt = label(ui::Rect(20, 60, 400, 52), text("UI_EXPLANATION"));
    content->addSubview(mExplanationTxt);

    mHelpButton = pushButton(ui::Rect(16, 14, 32, 32), "?",
                             ui::Action{"clickHelpButton:", [this](ui::Responder*) { clickHelpButton(); }});
    mOpenPanelSettingButton = pushButton(
        ui::Rect(56, 12, 200, 32), text("UI_TITLE_2"),
        ui::Action{"clickOpenPanelSettingButton:", [this](ui::Responder*) { clickOpenPanelSettingButton(); }});
    mExitButton = pushButton(ui::Rect(320, 12, 100, 32), text("UI_OK_MAC"),
                             ui::Action{"clickExtiButton:", [this](ui::Responder*) { clickExtiButton(); }});
    // The Return key presses this button.
    mExitButton->setKeyEquivalent("\r");
    content->addSubview(mHelpButton);
    content->addSubview(mOpenPanelSettingButton);
    content->addSubview(mExitButton);
    setToolTipsToMainWindow();
}

void PKTCVN2_SelectorWindows::setToolTipsToMainWindow() {
    setToolTip(mOpenPanelSettingButton.get(), text("TT_BTN_PULLSCAN"));
    setToolTip(mHelpButton.get(), text("TT_HELP"));
    setToolTip(mExitButton.get(), text("TT_OK"));
}

// The window has no close button, so the OK button is the way to end the modal session that
// clickOpenPanelSettingButton runs.
void PKTCVN2_SelectorWindows::createPanelSettingWindow() {
    mPanelSettingWindow = std::make_shared<ui::Window>(ui::Rect(240, 260, 440, 380), ui::TitledWindowMask);
    mPanelSettingWindow->setReleasedWhenClosed(false);
    mPanelSettingWindow->setTitle(text("UI_APP_NAME"));
    ui::View* content = mPanelSettingWindow->contentView();
    mPanel_DeviceListTitleTxt = label(ui::Rect(20, 340, 400, 17), text("UI_DEVICELIST"));
    content->addSubview(mPanel_DeviceListTitleTxt);
    // The list gets no data source here; a new one is made each time the window is opened.
    mPanel_DeviceListOutlineView =
        deviceList(content, ui::Rect(20, 120, 400, 214), kPanelColumnIdentifier, ui::SwitchButton);
    mPanel_ExplanationTxt = label(ui::Rect(20, 60, 400, 52), text("UI_EXPLANATION_2_MAC"));
    content->addSubview(mPanel_ExplanationTxt);
    mPanel_OkButton = pushButton(ui::Rect(320, 12, 100, 32), text("UI_OK_MAC"),
                                 ui::Action{"clickPanel_OkButton:", [this](ui::Responder*) { clickPanel_OkButton(); }});
    mPanel_OkButton->setKeyEquivalent("\r");
    content->addSubview(mPanel_OkButton);
    setToolTipsToPanelSettingWindow();
}

void PKTCVN2_SelectorWindows::setToolTipsToPanelSettingWindow() { setToolTip(mPanel_OkButton.get(), text("TT_OK2")); }

void PKTCVN2_SelectorWindows::createPreferencesWindow() {
    mPreferencesWindow =
        std::make_shared<ui::Window>(ui::Rect(260, 420, 260, 90), ui::TitledWindowMask | ui::ClosableWindowMask);
    mPreferencesWindow->setReleasedWhenClosed(false);
    mPreferencesWindow->setTitle(text("MNX_WINDOW_PREFERENCE"));
    ui::View* content = mPreferencesWindow->contentView();
    mPreferences_PanelTitleTxt = label(ui::Rect(20, 56, 120, 17), text("MNX_PANELSETTING"));
    mPreferences_PanelTitleTxt->setFont(ui::Font::boldSystemFontOfSize(0));
    mPreferences_PanelCheckBox = std::make_shared<ui::Button>(ui::Rect(36, 26, 120, 18));
    mPreferences_PanelCheckBox->setButtonType(ui::SwitchButton);
    mPreferences_PanelCheckBox->setTitle(text("MNX_ENABLEPANELSCAN"));
    mPreferences_PanelCheckBox->setAction(
        ui::Action{"clickPreference_PanelCheckBox:", [this](ui::Responder*) { clickPreference_PanelCheckBox(); }});
    content->addSubview(mPreferences_PanelTitleTxt);
    content->addSubview(mPreferences_PanelCheckBox);

    // Each text gets the width it needs plus 10; the window fits the wider of the two plus 60.
    double right = 0;
    for (ui::Control* c : {static_cast<ui::Control*>(mPreferences_PanelTitleTxt.get()),
                           static_cast<ui::Control*>(mPreferences_PanelCheckBox.get())}) {
        // Measured in a box far larger than the text, so the result is the text's own size and not
        // one cut to the current frame.
        const double needed = c->cell()->cellSizeForBounds(ui::Rect(0, 0, kMeasureWidth, kMeasureHeight)).width;
        const ui::Rect f = c->frame();
        c->setFrame(ui::Rect(f.minX(), f.minY(), needed + 10, f.height()));
        right = std::max(right, c->frame().maxX());
    }
    const ui::Rect content0 = mPreferencesWindow->contentRectForFrameRect(mPreferencesWindow->frame());
    // A title at 20 that needs 90 ends at 120, and a check box at 36 that needs 150 ends at 196;
    // the content becomes 256 wide. The height stays as it was.
    mPreferencesWindow->setContentSize(ui::Size{right + 60, content0.height()});
    setToolTipsToPreferencesWindow();
}

void PKTCVN2_SelectorWindows::setToolTipsToPreferencesWindow() {
    setToolTip(mPreferences_PanelCheckBox.get(), text("TT_ENABLEPUSH"));
}

// Each part is shown only when its texts or image are found and is hidden otherwise, so a key
// never appears in the window. The other parts keep their places.
void PKTCVN2_SelectorWindows::createAboutWindow() {
    constexpr double kWidth = 280;
    mAboutWindow =
        std::make_shared<ui::Window>(ui::Rect(300, 400, kWidth, 200), ui::TitledWindowMask | ui::ClosableWindowMask);
    mAboutWindow->setReleasedWhenClosed(false);
    mAboutWindow->setTitle("");
    ui::View* content = mAboutWindow->contentView();

    mAbout_IconFileImageView = std::make_shared<ui::ImageView>(ui::Rect((kWidth - 64) / 2, 124, 64, 64));
    mAbout_IconFileImageView->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    const std::string iconFile = infoValueForKey("CFBundleIconFile");
    std::shared_ptr<ui::Image> icon;
    if (!iconFile.empty() && mBundle) {
        std::string name = iconFile;
        // The suffix is added only when it is missing: "App" becomes "App.icns". The length test
        // comes first because the position is an unsigned difference.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".icns") != 0) name += ".icns";
        if (const auto path = mBundle->resourcePath(name, "")) icon = ui::Image::initWithContentsOfFile(*path);
    }
    if (icon && icon->isValid())
        mAbout_IconFileImageView->setImage(icon);
    else
        mAbout_IconFileImageView->setHidden(true);

    mAbout_BundleNameTxt = label(ui::Rect(10, 96, kWidth - 20, 20), text("UI_APP_NAME"));
    mAbout_BundleNameTxt->setFont(ui::Font::boldSystemFontOfSize(14));
    mAbout_BundleNameTxt->setAlignment(ui::CenterTextAlignment);
    const std::string name = mAbout_BundleNameTxt->stringValue();
    if (name.empty() || name == "UI_APP_NAME") {
        mAbout_BundleNameTxt->setHidden(true);
    } else {
        const ui::Rect f = mAbout_BundleNameTxt->frame();
        // A name that wraps makes the field taller while its top edge stays. From 96 with height
        // 20 the top is 116; a needed height of 30 moves the origin to 86.
        const double h = mAbout_BundleNameTxt->cell()->cellSizeForBounds(ui::Rect(0, 0, f.width(), 100)).height;
        if (h > f.height()) mAbout_BundleNameTxt->setFrame(ui::Rect(f.minX(), f.maxY() - h, f.width(), h));
    }

    mAbout_BundleVersionTxt = label(ui::Rect(10, 66, kWidth - 20, 17), "");
    mAbout_BundleVersionTxt->setAlignment(ui::CenterTextAlignment);
    const std::string versionLabel = text("UI_ABOUTPANEL_VERSION", "AboutPanel");
    const std::string shortVersion = infoValueForKey("CFBundleShortVersionString");
    const std::string build = infoValueForKey("CFBundleVersion");
    // The line needs all three parts: label, short version and build. When one is missing the
    // whole line is hidden.
    if (versionLabel == "UI_ABOUTPANEL_VERSION" || shortVersion.empty() || build.empty())
        mAbout_BundleVersionTxt->setHidden(true);
    else
        mAbout_BundleVersionTxt->setStringValue(versionLabel + " " + shortVersion + " (" + build + ")");

    mAbout_CopyrightTxt = label(ui::Rect(10, 30, kWidth - 20, 30), "");
    mAbout_CopyrightTxt->setAlignment(ui::CenterTextAlignment);
    mAbout_CopyrightTxt->setFont(ui::Font::systemFontOfSize(ui::Font::smallSystemFontSize()));
    const std::string copyright = text("UI_COPYRIGHT"), rights = text("UI_ALLRIGHT");
    if (copyright == "UI_COPYRIGHT" || rights == "UI_ALLRIGHT") {
        mAbout_CopyrightTxt->setHidden(true);
    } else {
        // Two 32-bit numbers take at most 11 characters each, so with two spaces, the dash and the
        // terminator 26 bytes are enough. The spaces are part of the format, so the texts around
        // it are joined without any.
        char years[32];
        std::snprintf(years, sizeof years, " %d-%d ", kCopyrightFirstYear, kCopyrightLastYear);
        mAbout_CopyrightTxt->setStringValue(copyright + years + rights);
    }
    content->addSubview(mAbout_IconFileImageView);
    content->addSubview(mAbout_BundleNameTxt);
    content->addSubview(mAbout_BundleVersionTxt);
    content->addSubview(mAbout_CopyrightTxt);
}

// With openChild false the list is only reloaded and no group is opened on the user's behalf.
void PKTCVN2_SelectorWindows::updateDeviceListOutlineViewWithOpenChild(bool openChild) {
    if (!mDeviceListOutlineView) return;
    mDeviceListOutlineView->reloadData();
    if (!openChild) return;
    // The row count is read again on each pass, because opening a group inserts its children below
    // it. With two groups of three records, opening row 0 raises the count from 2 to 5 and moves
    // the second group to row 4. The records passed on the way are not expandable.
    for (int row = 0; row < mDeviceListOutlineView->numberOfRows(); ++row) {
        void* item = mDeviceListOutlineView->itemAtRow(row);
        if (mDeviceListOutlineView->isExpandable(item)) mDeviceListOutlineView->expandItem(item);
    }
}

// Called through the redisplayList hook. The panel list has a data source only while its window is
// open, so it is skipped at other times.
void PKTCVN2_SelectorWindows::redisplayLists() {
    updateDeviceListOutlineViewWithOpenChild(true);
    if (mPanelDataSource) mPanelDataSource->updateOutlineViewWithOpenChild(true);
}

// Buttons and menu items.

void PKTCVN2_SelectorWindows::clickMenuItem_About() {
    if (mAboutWindow) mAboutWindow->makeKeyAndOrderFront();
}

void PKTCVN2_SelectorWindows::clickMenuItem_Preferences() {
    if (!mPreferencesWindow) return;
    // The box is set from the current setting at each opening.
    mPreferences_PanelCheckBox->setState(mMain->mPanelScanEnable ? ui::OnState : ui::OffState);
    mPreferencesWindow->makeKeyAndOrderFront();
}

// Ends through applicationShouldTerminate, so the exit question can still cancel it.
void PKTCVN2_SelectorWindows::clickMenuItem_Quit() { ui::App().terminate(); }

// Every missing piece, from the book itself to its start page, ends the search with false and
// opens nothing.
bool PKTCVN2_SelectorWindows::clickHelpButton() {
    // The book is a bundle of ours in the resources; its string table "InfoPlist" names the book,
    // whose start page its Info.plist gives.
    const std::string path = resourcesPath() + "/" + kHelpBookName;
    const auto book = cf::Bundle::open(path);
    if (!book) return false;
    // The name is only tested, not used further: an empty text or the key itself means that the
    // book has no such entry.
    const std::string bookName = book->localizedString("CFBundleHelpBookName", "InfoPlist");
    if (bookName.empty() || bookName == "CFBundleHelpBookName") return false;
    const cf::Value start = book->infoDictionary().get("HPDBookAccessPath");
    if (start.stringValue().empty()) return false;
    const auto page = book->resourcePath(start.stringValue(), "");
    if (!page) return false;
    // A function in the setup takes the place of the system's help viewer.
    return mSetup.openHelp ? mSetup.openHelp(*page) : launch::openHelp(*page);
}

// Runs the panel window from start to end; the method returns only after the OK button has stopped
// the modal session. The data source works directly on the controller's table, so changes appear
// there without being copied back.
void PKTCVN2_SelectorWindows::clickOpenPanelSettingButton() {
    mPanelDataSource.reset();
    mPanelDataSource = std::make_unique<PKTCVN2_PanelDataSource>(&mMain->mDeviceList, mPanel_DeviceListOutlineView);
    mPanelDataSource->setMaxButton(static_cast<std::uint32_t>(mMain->mMaxButton));
    auto& center = ns::NotificationCenter::defaultCenter();
    const void* source = mPanelDataSource.get();
    // The observers listen to this one data source only. They are added before the modal loop,
    // during which the notifications arrive.
    center.addObserver(this, kUpdatePanelCheckNotification, source,
                       [this](const ns::Notification&) { rcvUpdatePanelCheckNotification(); });
    center.addObserver(this, kDisableOldAppSettingNotification, source,
                       [this](const ns::Notification& n) { rcvDisableOldApplicationSettingNotification(n); });
    ui::App().runModalForWindow(mPanelSettingWindow.get());
    // Removed with the same source pointer they were added with, and before the data source is
    // destroyed, so no observer stays tied to a dead address.
    center.removeObserver(this, kUpdatePanelCheckNotification, source);
    center.removeObserver(this, kDisableOldAppSettingNotification, source);
    mPanelDataSource.reset();
}

void PKTCVN2_SelectorWindows::clickPanel_OkButton() {
    mPanelSettingWindow->orderOut();
    // Ends the runModalForWindow call in clickOpenPanelSettingButton, which ignores the code.
    ui::App().stopModalWithCode(1);
}

// Discovery stops before the table is emptied, so that no late result fills it again. The reload
// follows at once, because the list still holds addresses of the groups just dropped.
void PKTCVN2_SelectorWindows::clickExtiButton() {
    if (!checkMainWindowShouldClose()) return;
    mMain->stopGetNetworkDeviceList();
    mMain->mDeviceList.clear();
    updateDeviceListOutlineViewWithOpenChild(false);
    for (const auto& w : {mPreferencesWindow, mAboutWindow, mMainWindow})
        if (w) w->orderOut();
    // With its last window put away the application ends, as when that window is closed: a copy
    // left running without a window would answer the next start with an emptied table.
    if (applicationShouldTerminateAfterLastWindowClosed(&ui::App())) ui::App().terminate();
}

// Does the same clearing as clickExtiButton but leaves the main window alone, since its caller
// closes it or ends the application. False keeps everything as it was.
bool PKTCVN2_SelectorWindows::windowShouldClose() {
    if (!checkMainWindowShouldClose()) return false;
    mMain->stopGetNetworkDeviceList();
    mMain->mDeviceList.clear();
    updateDeviceListOutlineViewWithOpenChild(false);
    for (const auto& w : {mPreferencesWindow, mAboutWindow})
        if (w) w->orderOut();
    return true;
}

// With a PC choice in the table the window may close without a question. Otherwise the user is
// asked, and only the answer 1 lets it close.
bool PKTCVN2_SelectorWindows::checkMainWindowShouldClose() {
    if (mMain->isExistPCCheck()) return true;
    return PKTCVN2_SEL_ShowMessage::ShowMessage(1, kMsgExit) == 1;
}

// The new setting is written before the agent is started or stopped, and the write touches only
// the polling state, not the device choices.
void PKTCVN2_SelectorWindows::clickPreference_PanelCheckBox() {
    mMain->mPanelScanEnable = mPreferences_PanelCheckBox->state() == ui::OnState;
    mMain->savePCVSelectorPlist_OnlyPollingState();
    if (mMain->mPanelScanEnable)
        mMain->startAgent();
    else
        mMain->stopAgent();
}

// The common end of every choice, also of one that was dropped. The list is reloaded after the
// table is refreshed, and the agent is told last, when the file has been written, and only while
// panel scanning is on.
void PKTCVN2_SelectorWindows::afterChoice() {
    mMain->refreshDeviceList();
    updateDeviceListOutlineViewWithOpenChild(false);
    mMain->savePCVSelectorPlist();
    if (mMain->mPanelScanEnable && mMain->hooks().refreshPollingThreadAndBonjour)
        mMain->hooks().refreshPollingThreadAndBonjour();
}

void PKTCVN2_SelectorWindows::rcvUpdatePanelCheckNotification() { afterChoice(); }

// The poster gets its answer through the notification's own dictionary. Without a record the
// answer is false, the same as for a takeover that did not succeed.
void PKTCVN2_SelectorWindows::rcvDisableOldApplicationSettingNotification(const ns::Notification& notification) {
    if (!notification.userInfo) return;
    const PKTCVN2_SelectorMain::Device record = PKTCVN2_PanelDataSource::deviceOfUserInfo(notification.userInfo);
    const bool done = record && mMain->disableOldApplicationSettingAtDeviceData(record);
    notification.userInfo.set(kDisableSuccessKey, cf::Value(done));
}

// The main list.

PKTCVN2_SelectorMain::Group PKTCVN2_SelectorWindows::groupOfItem(const void* item) const {
    // The item is compared by address and never followed, so a pointer to a group that has left
    // the table gives null.
    if (!item) return nullptr;
    for (const auto& g : mMain->mDeviceList)
        if (g.get() == item) return g;
    return nullptr;
}

// Searches all records of all groups, including those the PC list does not display. As in
// groupOfItem, the address is only compared, so an item of another kind or a dropped record gives
// null.
PKTCVN2_SelectorMain::Device PKTCVN2_SelectorWindows::recordOfItem(const void* item) const {
    if (!item) return nullptr;
    for (const auto& g : mMain->mDeviceList)
        for (std::size_t i = 0; i < g->count(); ++i)
            if (const auto d = g->deviceAtIndex(i); d.get() == item) return d;
    return nullptr;
}

// A null item stands for the root, whose children are the groups. A group counts only the records
// displayed for PC, which may be fewer than it holds; a record has no children.
int PKTCVN2_SelectorWindows::numberOfChildrenOfItem(ui::OutlineView*, void* item) {
    if (!item) return static_cast<int>(mMain->mDeviceList.size());
    if (const auto g = groupOfItem(item)) return static_cast<int>(g->displayCountForPC());
    return 0;
}

// The index counts displayed records, matching numberOfChildrenOfItem, not positions in the group.
// The returned address is plain and lasts only as long as the table keeps the object.
void* PKTCVN2_SelectorWindows::child(ui::OutlineView*, int index, void* item) {
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (!item) return i < mMain->mDeviceList.size() ? mMain->mDeviceList[i].get() : nullptr;
    if (const auto g = groupOfItem(item)) return g->displayDeviceForPCAtIndex(i).get();
    return nullptr;
}

bool PKTCVN2_SelectorWindows::isItemExpandable(ui::OutlineView*, void* item) {
    return !item || groupOfItem(item) != nullptr;
}

cf::Value PKTCVN2_SelectorWindows::objectValueForTableColumn(ui::OutlineView*, ui::TableColumn* column, void* item) {
    if (!column || column->identifier() != kPCColumnIdentifier) return cf::Value();
    // A group row has no record and so gets an empty value; willDisplayCell hides its mark.
    if (const auto d = recordOfItem(item)) return cf::Value(d->PC() == 1);
    return cf::Value();
}

void PKTCVN2_SelectorWindows::setObjectValue(ui::OutlineView*, const cf::Value& value, ui::TableColumn* column,
                                             void* item) {
    if (!column || column->identifier() != kPCColumnIdentifier) return;
    const auto record = recordOfItem(item);
    if (!record) return;
    const bool on = value.boolValue();
    // Stays empty when the takeover from the older selector is refused. The delayed call then
    // changes no choice but still reloads the list, so the clicked mark returns to what the table
    // says.
    std::optional<Check> check;
    // The tests stop at the first that holds, so the takeover is tried only when a real device is
    // being turned on. A dummy entry or a mark being cleared goes straight through.
    if (record->isDummy() || !on || mMain->disableOldApplicationSettingAtDeviceData(record)) check = Check{on, record};
    // Fired timers are dropped here, so the list holds little more than the checks still waiting.
    std::erase_if(mPending, [](const ns::Timer& t) { return !t.isValid(); });
    // The work is put off because afterChoice reloads the very list that is making this call. The
    // captured check shares ownership of the record, which therefore survives a merge in the
    // meantime.
    mPending.push_back(ns::performAfterDelay([this, check] { performSelectorAfterPCCheck(check); },
                                             kCheckApplyDelaySeconds, ns::kDefaultRunLoopMode));
}

void PKTCVN2_SelectorWindows::performSelectorAfterPCCheck(const std::optional<Check>& check) {
    // A record that a merge dropped in the meantime is still a live object, but no longer the
    // table's: choosing it would only turn off the model's shown choice.
    if (check && check->record && recordOfItem(check->record.get()))
        mMain->setPCCheck(check->checked ? 1 : 0, check->record);
    // Reached in every case, also without a check, so the display and the file always follow the
    // table.
    afterChoice();
}

// A row can be chosen only when its model's driver is installed and, unless it is the dummy, the
// device is connected.
bool PKTCVN2_SelectorWindows::isEnabledForPC(const PKTCVN2_SelectorMain::Device& d) const {
    if (!d) return false;
    const auto g = mMain->deviceInfoListAtDeviceName(d->deviceName());
    if (!g || !g->isInstalledDriver()) return false;
    if (!d->isDummy() && !d->isConnect()) return false;
    // A device not found through Bonjour is disabled when a connected Bonjour record has the same
    // MAC address, so one device is not offered twice. If it is already the PC choice it stays
    // enabled.
    return d->isDummy() || d->isBonjour() || !g->isExistConnectedBonjourDeviceAtMACAdress(d->MACAdress()) ||
           d->PC() == 1;
}

void PKTCVN2_SelectorWindows::willDisplayCell(ui::OutlineView*, ui::Cell* cell, ui::TableColumn* column, void* item) {
    if (!cell || !column || column->identifier() != kPCColumnIdentifier) return;
    auto* device = dynamic_cast<PKTCVN2_DeviceCheckCell*>(cell);
    // Reset for every row, since the cell is shared and may carry the state of the row drawn
    // before.
    if (device) device->setGreyTitle(false);
    // Group rows show the model name without a mark and are always enabled, even when the driver
    // is not installed; the records below them carry the restriction.
    if (const auto g = groupOfItem(item)) {
        if (device) device->setShowsMark(false);
        cell->setTitle(g->deviceName().value_or(""));
        cell->setEnabled(true);
        return;
    }
    const auto d = recordOfItem(item);
    // An item that is no longer in the table leaves the cell's title and enabled state alone until
    // the next reload removes the row.
    if (!d) return;
    if (device) device->setShowsMark(true);
    cell->setTitle(d->displayName().value_or(""));
    cell->setEnabled(isEnabledForPC(d));
}
