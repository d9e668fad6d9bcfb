// The progress window's world in a test: a data-source bundle with the shipped English tables
// under a test identifier that the fixture's "UIDSBundleIDPost" observer answers, model files of
// the two layouts, the headless driver, and a spy of the window's notifications.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_field.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/messages/testing/messages_fixture.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"
#include "ui/module/scantime/testing/shipped_data_source.h"

namespace progress_window::testing {

namespace fs = std::filesystem;

inline constexpr const char* kDsId = "com.pelva.test.progress-ds";

inline fs::path scratch() {
    static ql_testing::TempFolder folder("uim-progress");
    return folder.path();
}

using mes::testing::plist;
using mes::testing::writeFile;

// A data source with the shipped English tables under `id`; `replace` swaps texts of table
// "UserInterface" in its copy (a label too wide for its column, say).
inline void registerDataSource(const std::string& id = kDsId,
                               const std::vector<std::pair<std::string, std::string>>& replace = {}) {
    scantime_testing::registerShippedDataSource(scratch(), id, "Progress Source", {"UserInterface", "Message"},
                                                [&](std::string_view, std::string text) {
                                                    for (const auto& [from, to] : replace) {
                                                        const std::size_t at = text.find(from);
                                                        if (at != std::string::npos) text.replace(at, from.size(), to);
                                                    }
                                                    return text;
                                                });
}

// The text of a key of the shipped tables.
inline std::string tableText(const std::string& key, const char* table = kUserInterface) {
    const ZEZ1800_QLLocalizedString strings(kDsId);
    return strings.ls_localizedStringForKey(key, table).value_or("");
}

// The finished text of a message id.
inline std::string message(int id) { return MES_getMessageStringMainThreadMode(id, std::string(kDsId)); }

// A model file with the generation flags (1500: the newer layout).
inline std::string modelFile(bool ver1500, bool ver1600 = false, bool ver1700 = false) {
    const std::string name =
        std::string("model-") + (ver1500 ? "5" : "x") + (ver1600 ? "6" : "x") + (ver1700 ? "7" : "x");
    const fs::path path = scratch() / (name + ".xml");
    if (!fs::exists(path)) {
        const auto flag = [](const char* key, bool on) {
            return std::string("<key>") + key + "</key>" + (on ? "<true/>" : "<false/>");
        };
        writeFile(path, plist("<key>ScannerInfo</key><dict>" + flag(kVer1500Later, ver1500) +
                              flag(kVer1600Later, ver1600) + flag(kVer1700Later, ver1700) + "</dict>"));
    }
    return path.string();
}

struct Post {
    std::string name;
    const void* object;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataSource();
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, uim::kUIDSBundleIDPost, nullptr, [this](const ns::Notification& n) {
            if (!n.userInfo) return;
            auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
            if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(dsId);
        });
        for (const char* name : {kProgressStatusPost, kCancelScan, kPerformRegisterPost, kPerformExecutePost,
                                 kEndReleaseProgressWindowPost, kSetImageSourceAndColorModeStrPost})
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                std::lock_guard<std::mutex> hold(postsLock);
                posts.push_back({n.name, n.object});
            });
    }
    void TearDown() override {
        w.reset();
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // A created window of the layout (1 newer, 0 older) and generations.
    std::shared_ptr<ZEZ1800_ProgressWindowObject> make(int layout, bool ver16 = false, bool ver17 = false) {
        auto object = ZEZ1800_ProgressWindowObject::make();
        cf::Dictionary init;
        init.set(kInitFile, modelFile(layout == 1, ver16, ver17));
        object->setInitSettingMainThreadMode(init);
        object->createProgressWindowMainThreadMode();
        return object;
    }
    void start(int layout, bool ver16 = false, bool ver17 = false) {
        w = make(layout, ver16, ver17);
        w->showProgressWindowMainThreadMode();
        clearPosts();
    }

    std::vector<std::string> postNames() {
        std::lock_guard<std::mutex> hold(postsLock);
        std::vector<std::string> names;
        for (const Post& p : posts) names.push_back(p.name);
        return names;
    }
    int count(const std::string& name) {
        int n = 0;
        for (const std::string& p : postNames()) n += p == name;
        return n;
    }
    void clearPosts() {
        std::lock_guard<std::mutex> hold(postsLock);
        posts.clear();
    }
    // The content height of the window (its frame without the title bar).
    double frameHeight() const { return w->window()->frame().size.height; }
    double top() const { return w->window()->frame().origin.y + w->window()->frame().size.height; }
    void click(ui::View* v) {
        ASSERT_TRUE(v);
        driver.clock().advance(ns::toDuration(1.0));
        driver.click(v->window(), ui::testing::Finder::centre(v));
    }
    ::testing::AssertionResult matches(ui::Window* window, const std::string& name) {
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window,
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }

    ui::testing::Driver driver;
    std::string dsId = kDsId;  // what the data source answers
    std::shared_ptr<ZEZ1800_ProgressWindowObject> w;
    std::mutex postsLock;
    std::vector<Post> posts;
};

// An information dictionary from its entries.
inline cf::Dictionary info(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [key, value] : entries) d.set(key, value);
    return d;
}

// A request dictionary with the layout keys and `crops` crops of those resolutions.
inline cf::Dictionary request(std::initializer_list<std::pair<const char*, cf::Value>> keys,
                              std::vector<cf::Dictionary> crops = {}) {
    cf::Dictionary d;
    for (const auto& [key, value] : keys) d.set(key, value);
    cf::Array items;
    for (const auto& c : crops) items.push_back(c);
    d.set(scaninfo::kCropItem, items);
    return d;
}

}  // namespace progress_window::testing
