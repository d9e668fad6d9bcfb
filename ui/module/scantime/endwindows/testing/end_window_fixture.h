// The end windows' world in a test: a data-source bundle with the shipped English tables (texts
// may be swapped per test) under identifiers that the fixture's "getDSBundleLocalizePost" observer
// answers as the module does, the headless driver, a spy of the windows' posts, and goldens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/scantime/endwindows/end_window_names.h"
#include "ui/module/scantime/testing/shipped_data_source.h"

namespace endwin::testing {

namespace fs = std::filesystem;

inline constexpr const char* kDsId = "com.pelva.test.endwin-ds";

inline fs::path scratch() {
    static ql_testing::TempFolder folder("uim-endwin");
    return folder.path();
}

using ql_testing::writeFile;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A data source under id with the shipped tables, the given "key" = "text" lines appended to its
// "UserInterface" (a later line of a key wins) and its "Message" table.
inline std::string registerDataSource(const std::string& id = kDsId,
                                      const std::vector<std::pair<std::string, std::string>>& texts = {},
                                      const std::string& messages = {}) {
    scantime_testing::registerShippedDataSource(scratch(), id, "", {"UserInterface", "Message"},
                                                [&](std::string_view table, std::string text) {
                                                    if (table == "Message") return text + messages;
                                                    for (const auto& [key, value] : texts)
                                                        text += "\n\"" + key + "\" = \"" + value + "\";\n";
                                                    return text;
                                                });
    return id;
}

// The text of a key of the shipped "UserInterface".
inline std::string shippedText(const std::string& key, const std::string& id = kDsId) {
    return ZEZ1800_QLLocalizedString(id).ls_localizedStringForKey(key, kUserInterfaceTable).value_or("");
}

struct Post {
    std::string name;
    const void* object;
    cf::Dictionary userInfo;
};

class EndWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataSource();
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, uim::kGetDSBundleLocalizePost, nullptr, [this](const ns::Notification& n) {
            if (!n.userInfo) return;
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                carrier->setLocalizedBundleStr(dsId);
        });
        for (const char* name :
             {kCloseSelectClickButtonPost, kClickCloseButtonPost, kSetResultShowStatusPost, kSetResultCloseStatusPost})
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                posts.push_back({n.name, n.object, n.userInfo});
            });
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    int count(const std::string& name) const {
        int n = 0;
        for (const Post& p : posts) n += p.name == name;
        return n;
    }
    void click(ui::View* v) {
        ASSERT_TRUE(v);
        ASSERT_TRUE(v->window());
        driver.advance(1.0);  // never a double click
        driver.click(v->window(), ui::testing::Finder::centre(v));
    }
    ::testing::AssertionResult matches(ui::Window* window, const std::string& name) {
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window,
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }
    // A parent window on screen, at level `level`.
    std::shared_ptr<ui::Window> parentWindow(int level = 0) {
        auto w = std::make_shared<ui::Window>(ui::Rect(100, 100, 800, 600), ui::TitledWindowMask);
        w->setLevel(level);
        w->orderFront();
        return w;
    }

    ui::testing::Driver driver;
    std::string dsId = kDsId;
    std::vector<Post> posts;
};

}  // namespace endwin::testing
