// What the colour, favourite and window-state tests share: the advanced tab shown in its key window
// with its colour dialogs and preview area, a settings folder of its own with the fixture files,
// and the confirmations answered by a script.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::adv::testing {

inline std::string colourFixture(const std::string& name) {
    return std::string(QL_SOURCE_DIR) + "/ui/module/advanced/colour/testdata/" + name;
}
inline std::string persistFixture(const std::string& name) {
    return std::string(QL_SOURCE_DIR) + "/ui/module/advanced/persist/testdata/" + name;
}
inline cf::Dictionary readFixtureDictionary(const std::string& path) {
    const auto root = cf::readPlistFile(path);
    EXPECT_TRUE(root) << path;
    return root ? root->dictionary() : cf::Dictionary::null();
}

// A settings folder of its own, removed with the fixture.
struct SettingsFolder {
    std::filesystem::path path;
    SettingsFolder() {
        static int counter = 0;
        path = std::filesystem::path(QL_BINARY_DIR) /
               ("adv-colour-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~SettingsFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // The fixture file copied in under the given name.
    void put(const std::string& fixture, const std::string& as) const {
        std::filesystem::copy_file(fixture, path / as, std::filesystem::copy_options::overwrite_existing);
    }
    std::string folder() const { return path.string() + "/"; }
};

// The tab of a generation shown in its key window, its colour dialogs made, a preview area, the
// default rectangle of the main window set, and every confirmation answered with answer.
struct ColourTab {
    ui::testing::Driver driver;
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    SettingsFolder settings;
    std::int32_t answer = 1;
    struct Message {
        std::int32_t id;
        std::vector<std::string> args;
    };
    std::vector<Message> messages;

    // extra: keys added to the generation's scanner record before the tab and its dialogs are
    // made (they keep the record).
    explicit ColourTab(const std::string& generation = "1500", std::initializer_list<cf::Dictionary::Entry> extra = {})
        : t(generation, false), m(*t.mode) {
        if (extra.size() > 0) m.setScannerInfo(uim::modes::testing::scannerOf(generation, extra));
        m.createExtendItem(t.tab);
        m.setSettingFilePath(settings.folder());
        m.setPlatenResolution(600);
        m.createPreviewAreaItem(std::make_shared<ZEZ1800_UI_PreviewFrame>());
        t.window->setDefaultRect(ui::Rect(100, 100, 800, 600));
        t.tab->selectTabViewItemAtIndex(1);
        m.setFrameExtendItem();
        m.initModelessDialogs();
        t.scripted->messageAnswer = [this](std::int32_t id, const std::vector<std::string>& args) {
            messages.push_back({id, args});
            return answer;
        };
        window()->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ui::Window* window() const { return t.window->getWindow().get(); }
    // A crop of the list with an outline, selected and focused as asked.
    std::shared_ptr<ZEZ1800_CropInfo> addCrop(bool selected = true, bool focus = false) {
        auto crop = m.createCropWithView({10, 10, 100, 100});
        crop->setSelect(selected);
        crop->setFocus(focus);
        return crop;
    }
};

}  // namespace uim::adv::testing
