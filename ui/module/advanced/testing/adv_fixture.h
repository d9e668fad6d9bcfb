// What the advanced tab's tests share: the tab built in a main window for a generation's scanner
// record (the base scan mode's fixtures), the data source's string tables, a recording observer of
// the notification centre, and a basic tab set up through the base's setters for the take-over.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/sized_mode.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace uim::adv::testing {

// Every notification posted while it lives: its name, sender and a copy of its userInfo.
class NotificationRecorder {
public:
    struct Entry {
        std::string name;
        const void* object = nullptr;
        cf::Dictionary userInfo = cf::Dictionary::null();
    };
    NotificationRecorder() {
        ns::NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const ns::Notification& n) {
            entries.push_back({n.name, n.object, n.userInfo ? n.userInfo.deepCopy() : cf::Dictionary::null()});
        });
    }
    ~NotificationRecorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    int count(const std::string& name) const {
        return static_cast<int>(
            std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; }));
    }
    const Entry* last(const std::string& name) const {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    void clear() { entries.clear(); }
    std::vector<Entry> entries;
};

inline int countCalls(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// A bundle of its own identifier with one "UserInterface" table of the given lines, registered
// once per identifier (for texts the shipped tables do not have, such as an empty "LABEL_W").
inline std::shared_ptr<ZEZ1800_QLLocalizedString> tableOf(const std::string& identifier, const std::string& lines) {
    namespace fs = std::filesystem;
    if (!cf::Bundle::bundleWithIdentifier(identifier)) {
        const fs::path root =
            fs::path(QL_BINARY_DIR) / ("adv-test-" + identifier + "-" + std::to_string(::getpid())) / "T.plugin";
        fs::create_directories(root / "Contents/Resources/en.lproj");
        std::ofstream(root / "Contents/Info.plist", std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>"
            << identifier << "</string></dict></plist>\n";
        std::ofstream(root / "Contents/Resources/en.lproj/UserInterface.strings", std::ios::trunc) << lines;
        if (auto b = cf::Bundle::open(root.string())) cf::Bundle::registerBundle(b);
    }
    return std::make_shared<ZEZ1800_QLLocalizedString>(identifier);
}

// The advanced tab with the paper sizes a test gives before its own, the answers a test gives
// its confirmations in place of the message window, a look at the output-size dialog before it
// runs (a test scripts its answers through the toolkit's driver), and the number of each refresh
// row before it runs.
class ScriptedExtendMode final : public uim::modes::testing::SizedMode<ZEZ1800_ExtendMode> {
public:
    std::function<std::int32_t(std::int32_t messageId, const std::vector<std::string>& args)> messageAnswer;
    std::function<void(ZEZ1800_OutputSizeDialog&)> outputSizeDialogShown;
    std::function<void(int row)> rowRefreshed;

protected:
    std::int32_t showMessageWindow(std::int32_t messageId, const std::vector<std::string>& args) override {
        return messageAnswer ? messageAnswer(messageId, args) : ZEZ1800_ExtendMode::showMessageWindow(messageId, args);
    }
    void runOutputSizeDialog(ZEZ1800_OutputSizeDialog& dialog) override {
        if (outputSizeDialogShown) outputSizeDialogShown(dialog);
        ZEZ1800_ExtendMode::runOutputSizeDialog(dialog);
    }
    void runRefreshRow(const RefreshRow& row, const ZEZ1800_CropInfo& c, std::int32_t k, std::int32_t s) override {
        if (rowRefreshed) rowRefreshed(row.number);
        ZEZ1800_ExtendMode::runRefreshRow(row, c, k, s);
    }
};

// The advanced tab of one generation ("310", "1200", ... "1700") in a main window of its own,
// with the shipped string tables; built unless asked not to.
struct AdvTab {
    uim::testing::FakeDataSource ds;  // registers the data source's bundle with its tables
    std::shared_ptr<ZEZ1800_UI_MainWindow> window = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::shared_ptr<ZEZ1800_UI_TabView> tab = std::make_shared<ZEZ1800_UI_TabView>();
    std::shared_ptr<ZEZ1800_PreferenceInfo> prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::shared_ptr<ZEZ1800_UI_PushButton> prefsButton = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ZEZ1800_UI_PushButton> closeButton = std::make_shared<ZEZ1800_UI_PushButton>();
    std::shared_ptr<ScriptedExtendMode> scripted = std::make_shared<ScriptedExtendMode>();
    std::shared_ptr<ZEZ1800_ExtendMode> mode = scripted;

    explicit AdvTab(const std::string& generation, bool build = true,
                    std::shared_ptr<ZEZ1800_QLLocalizedString> strings = nullptr) {
        mode->setQLLocalizedString(strings ? std::move(strings)
                                           : std::make_shared<ZEZ1800_QLLocalizedString>(uim::testing::kDataSourceId));
        mode->setMainWindow(window);
        mode->setScannerInfo(uim::modes::testing::scannerOf(generation));
        mode->setPreferenceInfo(prefs);
        window->addWindowItem(tab->getTabView());
        prefsButton->setPushBTTitle("Preferences...");
        mode->setCloseMainWindowButton(closeButton);
        mode->setPreferenceButton(prefsButton);
        if (build) mode->createExtendItem(tab);
    }
    // The advanced tab's content view (its frame is the tab view's content rectangle once shown).
    ui::View* content() const { return tab->getTabView()->tabViewItemAtIndex(1)->view(); }
};

// The basic tab as it stands, set up through the base's setters: a template crop of the source.
inline std::shared_ptr<ZEZ1800_StandardMode> basicMode(std::int32_t scanMode, std::int32_t source,
                                                       const std::string& generation) {
    auto basic = std::make_shared<ZEZ1800_StandardMode>();
    basic->setScannerInfo(uim::modes::testing::scannerOf(generation));
    basic->mScanMode = scanMode;
    basic->getTemplateCrop()->setImageSource(source);
    return basic;
}

}  // namespace uim::adv::testing
