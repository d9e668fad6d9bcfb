// The list dialogs' world in a test: a data-source bundle with the shipped tables, answers to the
// module's bundle questions, the headless driver answering every message and note from a queue
// of answers, list files written and read, and crops with distinct values.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/tone_setting.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/settings/list_dialog.h"

namespace namedlist::testing {

namespace fs = std::filesystem;

inline constexpr const char* kDsId = "com.pelva.test.settings-lists-ds";

inline fs::path scratch() {
    static ql_testing::TempFolder folder("uim-settings-lists");
    return fs::path(folder.path());
}

using ql_testing::writeFile;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The data source with the shipped tables of all three kinds.
inline void registerDataSource() {
    if (cf::Bundle::bundleWithIdentifier(kDsId)) return;
    const fs::path shipped = fs::path(QL_SOURCE_DIR) / "resources/twain_source/en.lproj";
    const fs::path root = scratch() / "ListsDS.plugin";
    writeFile(root / "Contents/Info.plist",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>"
                          "CFBundleIdentifier</key><string>") +
                  kDsId + "</string></dict></plist>\n");
    for (const char* table : {"UserInterface", "ToolTips", "Message"})
        writeFile(root / "Contents/Resources" / (std::string(table) + ".strings"),
                  readFile(shipped / (std::string(table) + ".strings")));
    cf::Bundle::registerBundle(cf::Bundle::open(root.string()));
}

inline std::string text(const std::string& key, const char* table = "UserInterface") {
    return ZEZ1800_QLLocalizedString(kDsId).ls_localizedStringForKey(key, table).value_or("");
}

// A dictionary entry of a list file.
inline cf::Dictionary favoriteEntry(const std::string& name, std::int32_t index, std::int32_t imageSource) {
    ZEZ1800_FavoriteSetting e(index, name);
    e.setImageSource(imageSource);
    return e.getDictionary();
}
inline cf::Dictionary toneEntry(const std::string& name, std::int32_t index, std::int32_t colorMode) {
    return ZEZ1800_ToneSetting(index, name, colorMode).getDictionary();
}
inline void writeList(const fs::path& path, const std::vector<cf::Value>& elements) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(cf::writePlistFile(path.string(), cf::Value(cf::Array::fromValues(elements))));
}
// The file's elements as dictionaries (empty when it does not parse).
inline std::vector<cf::Dictionary> readList(const fs::path& path) {
    std::vector<cf::Dictionary> out;
    const auto root = cf::readPlistFile(path.string());
    if (root)
        for (const cf::Value& v : root->array()) out.push_back(v.dictionary());
    return out;
}
inline std::vector<std::string> namesOf(const std::vector<cf::Dictionary>& entries) {
    std::vector<std::string> out;
    for (const auto& d : entries) out.push_back(d.get("Name").stringValue());
    return out;
}

// A crop whose every value is distinct from the defaults and from other seeds' crops.
inline std::shared_ptr<ZEZ1800_CropInfo> crop(int seed, bool focus = false, bool selected = false,
                                              std::int32_t imageSource = 0, std::int32_t colorMode = 2) {
    auto c = std::make_shared<ZEZ1800_CropInfo>();
    c->setImageSource(imageSource);
    c->setColorMode(colorMode);
    c->setResolution(100 + seed);
    c->setThreshold(10 + seed);
    ColorBalanceValues cb = c->getColorBalance();
    cb.cyanRed = seed;
    c->setColorBalance(cb);
    ToneBCValues bc = c->getToneBC();
    bc.brightness.master = 3 * seed;
    c->setToneBC(bc);
    c->setFocus(focus);
    c->setSelect(selected);
    return c;
}

inline std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfo(bool ver1700Later) {
    cf::Dictionary d;
    d.set("Ver1700Later", ver1700Later);
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// While it lives, no file of this process grows past a few bytes, as on a full disk (and, unlike a
// read-only folder, also for root).
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = mOld;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        ::signal(SIGXFSZ, mOldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

// An answer to the next message or note: OK or Cancel, and for a note whether its box is ticked.
// then, when given, posts further input once the answer is given (it reaches the loop below).
struct Answer {
    Answer(bool ok_ = true, bool tick_ = false, std::function<void(ui::testing::Driver&)> then_ = {})
        : ok(ok_), tick(tick_), then(std::move(then_)) {}
    bool ok;
    bool tick;
    std::function<void(ui::testing::Driver&)> then;
};

class ListDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataSource();
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, uim::kGetDSBundleLocalizePost, nullptr, [](const ns::Notification& n) {
            if (!n.userInfo) return;
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                carrier->setLocalizedBundleStr(std::string(kDsId));
        });
        center.addObserver(this, uim::kUIDSBundleIDPost, nullptr, [](const ns::Notification& n) {
            if (!n.userInfo) return;
            auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
            if (carrier) carrier->setLocalizedBundleStr(std::string(kDsId));
        });
        // Every modal window but the dialogs under test (which their openers' scripts drive).
        driver.onModal(
            [this](ui::Window* w) { return w && w != dialogWindow && !dynamic_cast<namedlist::ClosingWindow*>(w); },
            [this](ui::testing::Driver& d) { answerModal(d); });
        folder = scratch() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        ui::TextMetrics::setShared(nullptr);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    }

    void answerModal(ui::testing::Driver& d) {
        ui::Window* w = ui::App().modalWindow();
        d.clock().advance(ns::toDuration(1.0));
        const Answer a = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty()) answers.pop_front();
        if (auto* note = dynamic_cast<ZEZ1800_CheckBoxDialog*>(w)) {
            notes.push_back(note->textField()->stringValue());
            if (a.tick) press(d, note->checkBox());
            press(d, a.ok ? note->okButton() : note->cancelButton());
        } else {
            auto* field = ui::testing::Finder::byType<NoFocusTextFieldC1400>(w);
            shown.push_back(field ? field->stringValue() : std::string());
            if (ui::View* b = ui::testing::Finder::byTitle(w, a.ok ? "OK" : "Cancel")) press(d, b);
        }
        if (a.then) a.then(d);
    }
    static void press(ui::testing::Driver& d, ui::View* v) {
        if (!v || !v->window()) return;
        d.clock().advance(ns::toDuration(1.0));
        d.click(v->window(), ui::testing::Finder::centre(v));
    }
    // A click on a dialog's control outside any modal loop of its own.
    void click(ui::View* v) {
        ASSERT_TRUE(v && v->window());
        driver.advance(1.0);
        driver.click(v->window(), ui::testing::Finder::centre(v));
    }
    void click(ZEZ1800_UI_PushButton* b) { click(b->getPushBT().get()); }
    // Types a name as the field delegate sees it.
    static void enterName(ListDialog& dialog, const std::string& name) {
        dialog.nameField()->setStringValue(name);
        dialog.controlTextDidChange(dialog.nameField()->getTextF().get());
    }
    static std::vector<std::string> listed(ListDialog& dialog) {
        std::vector<std::string> out;
        auto* table = dialog.listView()->getTableView().get();
        auto* column = table->tableColumnWithIdentifier("column1");
        for (int row = 0; row < dialog.numberOfRowsInTableView(table); ++row)
            out.push_back(dialog.objectValueForTableColumn(table, column, row).stringValue());
        return out;
    }
    ::testing::AssertionResult matches(ui::Window* window, const std::string& name) {
        window->display();
        return ui::testing::matchesGolden(driver.backend(), *window,
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }

    ui::testing::Driver driver;
    ui::Window* dialogWindow = nullptr;
    std::deque<Answer> answers;
    std::vector<std::string> shown;  // texts of the messages, in order
    std::vector<std::string> notes;  // texts of the save notes
    fs::path folder;
};

}  // namespace namedlist::testing
