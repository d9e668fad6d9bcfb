// A fake data source around the user-interface module: it answers the bundle-identifier question
// as the data source does, has the data source's bundle (the built one, for its string tables)
// registered, and drives the module through the entry methods in the data source's order.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

namespace uim::testing {

inline constexpr const char* kDataSourceId = "com.pelva.quillora.twain-ds";

inline std::string modelFile(const std::string& model) {
    std::string upper;
    for (char c : model) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/QL" + upper + ".xml";
}

// A bundle with the data source's identifier over the data source's own string tables
// (resources/twain_source), made once per test program in the build tree.
inline std::string dataSourceBundle() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QL_BINARY_DIR) / ("uim-test-ds-" + std::to_string(::getpid())) / "DS.plugin";
    std::error_code ec;
    fs::create_directories(root / "Contents", ec);
    std::ofstream(root / "Contents/Info.plist", std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>"
        << kDataSourceId << "</string></dict></plist>\n";
    fs::create_directory_symlink(fs::path(QL_SOURCE_DIR) / "resources/twain_source", root / "Contents/Resources", ec);
    return root.string();
}

// Removes the bundle folders of the test program when it ends.
struct DataSourceBundleCleanup {
    ~DataSourceBundleCleanup() {
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::path(QL_BINARY_DIR) / ("uim-test-ds-" + std::to_string(::getpid())), ec);
    }
};
inline DataSourceBundleCleanup gDataSourceBundleCleanup;

struct FakeDataSource {
    int identity = 0;                // the sender of the data source's posts
    std::vector<std::string> posts;  // what the module posted, with the module as sender

    FakeDataSource() {
        // The first bundle registered under the identifier stays for the whole process.
        if (!cf::Bundle::bundleWithIdentifier(kDataSourceId)) {
            if (auto b = cf::Bundle::open(dataSourceBundle())) cf::Bundle::registerBundle(b);
        }
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "UIDSBundleIDPost", nullptr, [](const ns::Notification& n) {
                if (!n.userInfo) return;
                auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
                if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(std::string(kDataSourceId));
            });
    }
    ~FakeDataSource() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // Records every post of the module from now on.
    void watch(const ZEZ1800_UserInterfaceModuleObject* module) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "", module, [this](const ns::Notification& n) { posts.push_back(n.name); });
    }
    void post(const char* name, cf::Dictionary info = cf::Dictionary::null()) {
        ns::NotificationCenter::defaultCenter().post(name, &identity, info);
    }

    // Creation and the window's steps up to showing, for a simulated model.
    std::shared_ptr<ZEZ1800_UserInterfaceModuleObject> open(const std::string& model, bool show = true) {
        auto module = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
        module->setSMInterfaceMode();
        cf::Dictionary request;
        request.set("ADFPrefetch", 1);
        request.set("DeviceNameTitle", "SIM");
        module->setTWAINRequest(request);
        module->createMainWindowMainThreadMode();
        cf::Dictionary settings;
        settings.set("InitFile", modelFile(model));
        module->setInitSettingMainThreadMode(settings);
        module->setTWAINObject(&identity);
        watch(module.get());
        if (show) module->showMainWindowMainThreadMode();
        return module;
    }
};

inline ZEZ1800_MainWindow* windowOf(const ZEZ1800_UserInterfaceModuleObject& m) {
    return m.mainWindow()->getWindow().get();
}

inline int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace uim::testing
