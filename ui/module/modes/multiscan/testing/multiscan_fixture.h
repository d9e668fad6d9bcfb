// A multi-scan tab on its own: a main window with the tab widget, the preview area, the two
// window buttons and the preferences, the mode handed them as the module does, and a record of
// what the mode posts.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/multiscan/multiscan_mode.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/multiscan/ms_widgets.h"

namespace uim::multiscan::testing {

// The flags of a generation (1200 to 1700) and the features named.
inline cf::Dictionary scanner(int generation, const std::vector<std::string>& features = {}) {
    cf::Dictionary d;
    d.set("ScannerName", "TEST");
    // Every flag is written, the false ones too: generation 1400 sets Ver1200Later to Ver1400Later
    // true and Ver1500Later to Ver1700Later false. A number below 1200 leaves all six false.
    for (int g : {1200, 1300, 1400, 1500, 1600, 1700}) d.set("Ver" + std::to_string(g) + "Later", generation >= g);
    // A feature can only be switched on here; one not named stays absent and is not stored as
    // false.
    for (const std::string& f : features) d.set(f, true);
    return d;
}

using uim::modes::testing::menu;

// The pop-ups of a model before 1400: sources 0 to 6, destinations 0 to 3.
inline cf::Dictionary olderMenus(int source = 1, int destination = 2) {
    cf::Dictionary d;
    d.set("ImageSource", menu({0, 1, 2, 3, 4, 5, 6}, source));
    d.set("Destination", menu({0, 1, 2, 3}, destination));
    return d;
}

// Pictures are loaded afresh each time: the same picture has the same size and samples.
inline bool samePicture(const std::shared_ptr<ui::Image>& a, const std::shared_ptr<ui::Image>& b) {
    // Two null pictures count as the same, a null and a real one do not.
    if (!a || !b) return !a && !b;
    // Guards the [0] below. A picture without representations therefore equals nothing, not even
    // itself.
    if (a->representations().empty() || b->representations().empty()) return false;
    // Only the first representation of each picture is compared; further ones go unnoticed.
    const auto& ra = *a->representations()[0];
    const auto& rb = *b->representations()[0];
    // The byte counts must be compared before the samples, because std::equal reads ra.byteCount()
    // bytes from both buffers. The size is needed too: 10 x 20 and 20 x 10 pictures can hold
    // equally many bytes.
    return a->size() == b->size() && ra.byteCount() == rb.byteCount() &&
           std::equal(ra.bitmapData(), ra.bitmapData() + ra.byteCount(), rb.bitmapData());
}

using uim::modes::testing::Post;

// The constructor builds and shows the tab, then starts recording; a test acts through choose or
// the driver and reads posts. The observer keeps this object's address, and the declared
// destructor with the unique_ptr member leaves Tab neither copyable nor movable, so that address
// stays valid.
struct Tab {
    // Declared first, so it is constructed before the widgets and destroyed after them.
    ui::testing::Driver driver;
    uim::testing::FakeDataSource ds;
    // Only its address matters: it stands as the module object given to the mode and as a sender
    // to observe. The number is not read.
    int module = 0;
    std::shared_ptr<ZEZ1800_UI_MainWindow> main = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::shared_ptr<ZEZ1800_UI_TabView> tabs = std::make_shared<ZEZ1800_UI_TabView>();
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> preview = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    std::shared_ptr<ZEZ1800_UI_PushButton> prefsBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ZEZ1800_UI_PushButton> closeBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    // Declared after the objects it is handed, so it is destroyed before the fixture lets go of
    // them.
    std::unique_ptr<ZEZ1800_MultiScanMode> mode;
    std::vector<Post> posts;

    // film reaches the mode twice, through setConnectFAU and setMultiScanItem, so both get the
    // same answer.
    explicit Tab(const cf::Dictionary& scannerInfo, const cf::Dictionary& modeDictionary = cf::Dictionary(),
                 bool film = true) {
        info = std::make_shared<ZEZ1800_UIScannerInfo>(scannerInfo);
        ZEZ1800_MainWindow* window = main->getWindow().get();
        preview->setFrameViewRect(10, 10, 450, 720);
        main->addWindowItem(preview->getFrameView());
        main->addWindowItem(tabs->getTabView());
        mode = std::make_unique<ZEZ1800_MultiScanMode>();
        mode->setUIMObject(&module);
        mode->setQLLocalizedString(std::make_shared<ZEZ1800_QLLocalizedString>(uim::testing::kDataSourceId));
        mode->setMainWindow(main);
        mode->setConnectFAU(film);
        mode->setScannerInfo(info);
        mode->setCloseMainWindowButton(closeBtn);
        mode->setPreferenceButton(prefsBtn);
        // The mode already has its strings, window, scanner info and buttons when its items are
        // created; the preferences and the dictionary follow once the items exist.
        mode->createMultiScanItem(tabs);
        mode->createPreviewAreaItem(preview);
        mode->setPreferenceInfo(pref);
        mode->setMultiScanItem(modeDictionary, film);
        window->setFrame(ui::Rect(200, 100, 900, 700), false);
        tabs->selectTabViewItemAtIndex(2);
        window->orderFront();
        auto& center = ns::NotificationCenter::defaultCenter();
        // Observing starts last, so posts made while the tab is set up are not recorded. The casts
        // give both senders one type, without which the braced list would not compile.
        for (const void* sender : {static_cast<const void*>(&module), static_cast<const void*>(mode.get())})
            center.addObserver(this, "", sender, [this](const ns::Notification& n) {
                posts.push_back({n.name, n.object, n.userInfo});
            });
    }
    // Runs before any member is destroyed, so a post sent while the mode goes away cannot reach
    // the posts vector, which is destroyed before the mode.
    ~Tab() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    ZEZ1800_MainWindow* window() const { return main->getWindow().get(); }
    // Names come in order of arrival with repeats kept, so a test can check both sequence and
    // count.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const Post& p : posts) v.push_back(p.name);
        return v;
    }
    // Chooses the pop-up item with that number as the user does (its notification follows).
    void choose(ZEZ1800_UI_PopupButton& popup, std::int32_t number) {
        // Selecting comes first, so the action runs with the new item already chosen.
        popup.selectAtRepresentedNumber(number);
        popup.popUpBTAction();
    }
};

}  // namespace uim::multiscan::testing
