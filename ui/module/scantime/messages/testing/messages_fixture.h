// The message functions' world in a test: a data-source bundle of its own (texts, name, icon)
// registered under an identifier that the fixture's "UIDSBundleIDPost" observer answers, a
// "MessageInfo.plist" the test writes, and the toolkit's test driver answering each message window
// with what the test put into `act`.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/messages/mes_info.h"

namespace mes::testing {

namespace fs = std::filesystem;

inline constexpr const char* kDsId = "com.pelva.test.messages-ds";
inline constexpr const char* kDsName = "Quillora Test Source";

// One folder for the whole test program (the data-source bundle stays registered throughout).
inline fs::path scratch() {
    static ql_testing::TempFolder folder("uim-messages");
    return folder.path();
}

using ql_testing::writeFile;

inline std::string plist(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>\n";
}

// The texts every test may use; "%%" joins ids as the tables of the driver do.
inline const char* kMessages =
    "\"1001\" = \"First.\";\n\"1002\" = \"Second.\";\n\"500\" = \"1001%%1002\";\n\"501\" = \"abc%%1002\";\n"
    "\"502\" = \" 0%%1002\";\n\"510\" = \"Take %s now.\";\n\"511\" = \"Left %s, right %d, and %@.\";\n"
    "\"1205\" = \"The scanner reported an error.\";\n\"1715\" = \"Start %s to choose another scanner.\";\n"
    "\"1701\" = \"The network scanner did not answer.\";\n\"9050\" = \"Choose a scanner.\";\n"
    "\"1256\" = \"The folder %@ cannot be written.\";\n";

inline std::string dataSourceBundle() {
    const fs::path root = scratch() / "DS.plugin";
    if (fs::exists(root)) return root.string();
    writeFile(root / "Contents/Info.plist", plist(std::string("<key>CFBundleIdentifier</key><string>") + kDsId +
                                                  "</string><key>CFBundleName</key><string>" + kDsName + "</string>"));
    writeFile(root / "Contents/Resources/Message.strings", kMessages);
    writeFile(root / "Contents/Resources/UserInterface.strings",
              "\"PREF_BTN_OK\" = \"OK\";\n\"CANCEL_BTN\" = \"Cancel\";\n\"NET_EXIT\" = \"Finish\";\n"
              "\"NET_SCANNER_SELECTION\" = \"Select Scanner\";\n");
    return root.string();
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cf::Bundle::bundleWithIdentifier(kDsId)) cf::Bundle::registerBundle(cf::Bundle::open(dataSourceBundle()));
        ns::NotificationCenter::defaultCenter().addObserver(
            this, uim::kUIDSBundleIDPost, nullptr, [](const ns::Notification& n) {
                if (!n.userInfo) return;
                auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
                if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(std::string(kDsId));
            });
        writeInfo("");
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ui::Window* w = ui::App().modalWindow();
                           ++shown;
                           // A click of the last window at the same place must not count as a double click.
                           pause(d);
                           if (act) act(d, w);
                       });
    }
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        setMessageInfoPathForTesting(std::nullopt);
    }

    // "MessageInfo.plist" with that dictionary body.
    void writeInfo(const std::string& body) {
        const fs::path path = scratch() / "MessageInfo.plist";
        writeFile(path, plist(body));
        setMessageInfoPathForTesting(path.string());
    }

    static void pause(ui::testing::Driver& d) { d.clock().advance(ns::toDuration(1.0)); }
    static ui::View* byTitle(ui::Window* w, const std::string& title) { return ui::testing::Finder::byTitle(w, title); }
    // Clicks the button with that title in the message window.
    static void click(ui::testing::Driver& d, ui::Window* w, const std::string& title) {
        ui::View* v = byTitle(w, title);
        ASSERT_TRUE(v) << title;
        d.click(w, ui::testing::Finder::centre(v));
    }
    static std::string shownText(ui::Window* w) {
        auto* field = ui::testing::Finder::byType<NoFocusTextFieldC1400>(w);
        return field ? field->stringValue() : std::string();
    }

    ui::testing::Driver driver;
    std::function<void(ui::testing::Driver&, ui::Window*)> act;
    int shown = 0;
};

}  // namespace mes::testing
