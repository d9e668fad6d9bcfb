// The frame picker's world in a test: a data-source bundle with the shipped English tables that
// answers both identifier questions, the preview model with a fake scan module that cuts solid
// thumbnails, the headless driver answering the message windows, and a spy of the requests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/window.h"
#include "scan_module/session/scan_info.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/testing/fake_scan_module.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/mes_info.h"
#include "ui/module/scantime/testing/shipped_data_source.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"

namespace framepicker::testing {

namespace fs = std::filesystem;

// Registered by registerDataSource and handed back by both observers in SetUp; the two uses must
// agree, or the picker's text lookups are pointed at a bundle that was not registered.
inline constexpr const char* kDsId = "com.pelva.test.framepicker-ds";

// The folder is created on the first call and lasts until the process ends, so later calls from
// other tests get the same path.
inline fs::path scratch() {
    static ql_testing::TempFolder folder("uim-framepicker");
    return folder.path();
}

using ql_testing::writeFile;

// Runs in SetUp, hence once per test, each time with the same folder and identifier.
inline void registerDataSource() {
    scantime_testing::registerShippedDataSource(scratch(), kDsId, "Picker Source",
                                                {"UserInterface", "Message", "ToolTips"});
}

// The version flags are cumulative: scanner(1400) sets Ver1300Later and Ver1400Later and leaves
// the 1500 and 1600 flags false, while scanner(1200) sets none of them.
inline std::shared_ptr<ZEZ1800_UIScannerInfo> scanner(int generation, bool mfp = false) {
    cf::Dictionary d;
    d.set("Ver1300Later", generation >= 1300);
    d.set("Ver1400Later", generation >= 1400);
    d.set("Ver1500Later", generation >= 1500);
    d.set("Ver1600Later", generation >= 1600);
    d.set("MFP", mfp);
    d.set("MountRotation90", false);
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// One recorded notification. The object is kept as a bare address for comparing; it must not be
// dereferenced, since its owner may be gone when the test looks.
struct Post {
    std::string name;
    const void* object;
    cf::Dictionary userInfo;
};

// SetUp installs the answers and the spy, make builds a picker with its model, and preview fills
// it with thumbnails. Tests then click and read posts, checked or a golden picture. make has to
// come before preview, window or box, because these dereference the picker unchecked.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataSource();
        mes::setMessageInfoPathForTesting(std::string(QL_FRAMEPICKER_MESSAGE_INFO));
        auto& center = ns::NotificationCenter::defaultCenter();
        // The carrier is answered only if it is also the notification's sender; a post whose two
        // references differ is left alone.
        center.addObserver(this, uim::kUIDSBundleIDPost, nullptr, [](const ns::Notification& n) {
            if (!n.userInfo) return;
            auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
            if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(std::string(kDsId));
        });
        // Here the carrier travels under its own key and the sender does not matter.
        center.addObserver(this, uim::kGetDSBundleLocalizePost, nullptr, [](const ns::Notification& n) {
            if (!n.userInfo) return;
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                carrier->setLocalizedBundleStr(std::string(kDsId));
        });
        // The sender filter is null because the picker does not exist yet when the spy is
        // registered.
        for (const char* name :
             {"Preview_Scan", "UILessMode_Scan", "UILessMode_CancelClosePost", "removeThumbnailImagePost"})
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                // Posts are appended in the order of arrival, which lets last() search from the
                // back.
                posts.push_back({n.name, n.object, n.userInfo});
            });
        // Each modal window gets the same treatment; the handler reads answer when the window
        // appears, so a test can change it between two messages.
        driver.onModal([](ui::Window* w) { return w != nullptr; },
                       [this](ui::testing::Driver& d) {
                           ui::Window* w = ui::App().modalWindow();
                           ++messagesShown;
                           // Moving the clock on sets this click apart in time from the one before
                           // it.
                           d.clock().advance(ns::toDuration(1.0));
                           ui::View* button = ui::testing::Finder::byTitle(w, answer == 1 ? "OK" : "Cancel");
                           // A failed assertion leaves only this handler, so the message window
                           // then stays unanswered.
                           ASSERT_TRUE(button);
                           d.click(w, ui::testing::Finder::centre(button));
                       });
    }
    // The picker goes first, while model and observers still exist, because its destructor posts
    // once more. The observers must be removed before the fixture dies, since the spy's lambdas
    // hold its address.
    void TearDown() override {
        picker.reset();
        model.reset();
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        mes::setMessageInfoPathForTesting(std::nullopt);
    }

    // A picker as the module sets it up, its window built and hidden.
    void make(int generation = 1600, double scale = 1.0, bool mfp = false) {
        // The model remembers the picker of its last request: one model per picker, as in the module.
        picker.reset();
        model = std::make_unique<ZEZ1800_PreviewInfo>();
        model->setPreviewWidth(400);
        model->setPreviewHeight(300);
        model->setPlatenResolution(2400);
        picker = std::make_shared<ZEZ1800_UILessScanMode>();
        picker->setScannerInfo(scanner(generation, mfp));
        picker->setUserSpaceScaleFactor(scale);
        picker->setPlatenResolution(2400);
        picker->setFilmPlatenRect_Pixel96({100, 200, 800, 600});
        picker->createDialog();
        // Only the address counts: it becomes the sender of the requests, and with it set
        // requestObject neither warns nor falls back to the picker.
        picker->setUIMObject(&module);
        picker->getTemplateCrop()->setImageSource(2);
        picker->getTemplateCrop()->setColorMode(3);
    }
    // n landscape frames of the preview, 36 x 24 pixels each, nine to a row.
    static cf::Array frames(int n) {
        cf::Array a;
        for (int i = 0; i < n; ++i) {
            // The integer division picks the row: frame 0 starts at (5, 10), frame 8 at (341, 10)
            // and frame 9 at (5, 50). The last column ends at 376, inside the 400 pixel width, and
            // seven rows, 63 frames, fit the height of 300.
            const double x = 5 + (i % 9) * 42, y = 10 + (i / 9) * 40;
            a.push_back(uim::testing::cornersItem(x, y, x + 35, y + 23));
        }
        return a;
    }
    // The end of the preview as the module runs it.
    void preview(int n, std::int32_t filmSize = 0, std::int32_t filmType = 0) {
        const cf::Array list = frames(n);
        // The picker is blocked before it is shown and stays so until the pictures are in, so no
        // control can be used on a half-filled list.
        picker->setEnabledAllControl(false, true);
        picker->showDialog();
        picker->createThumbnail(model.get(), list, filmSize, filmType);
        // Needs the thumbnails that createThumbnail has just put into the picker, and the same
        // frame list, so that pictures and thumbnails match.
        model->createThumbnailImageData(list, picker->getThumbnailList());
        picker->setThumbnailImage(model.get());
        picker->setEnabledAllControl(true, true);
        driver.runUntilIdle();
    }

    ui::Window* window() const { return picker->getWindow().get(); }
    void click(ui::View* v) {
        ASSERT_TRUE(v);
        driver.clock().advance(ns::toDuration(1.0));
        driver.click(v->window(), ui::testing::Finder::centre(v));
        // The Back and Next handlers only queue their step; without draining the run loop a test
        // would look before anything had happened.
        driver.runUntilIdle();
    }
    NoFocusButtonC1400* box(std::size_t i) const { return picker->getThumbnailList().at(i)->getCheckBox().get(); }
    // Reads the flag of each thumbnail record, not the state of its button, so it shows whether a
    // click on a box has reached the record.
    std::vector<bool> checked() const {
        std::vector<bool> out;
        for (const auto& t : picker->getThumbnailList()) out.push_back(t->isChecked());
        return out;
    }
    // The comparison adds 1 for a match and 0 otherwise.
    int count(const std::string& name) const {
        int c = 0;
        for (const Post& p : posts) c += p.name == name;
        return c;
    }
    // The pointer leads into posts, so the next recorded notification may invalidate it. It is
    // null if the name was never posted.
    const Post* last(const std::string& name) const {
        for (auto it = posts.rbegin(); it != posts.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    ::testing::AssertionResult matches(const std::string& name) {
        // Draws pending changes first, so that the comparison sees the current state.
        window()->display();
        return ui::testing::matchesGolden(driver.backend(), *window(),
                                          std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
    }

    ui::testing::Driver driver;
    int module = 0;  // the user-interface module, as the requests' object
    std::unique_ptr<ZEZ1800_PreviewInfo> model;
    uim::testing::FakeScanModule sm{nullptr};
    std::shared_ptr<ZEZ1800_UILessScanMode> picker;
    // Not cleared by make, so the post from destroying an earlier picker stays in the record too.
    std::vector<Post> posts;
    int answer = 1;  // how the message windows are answered: 1 OK, 0 Cancel
    int messagesShown = 0;
};

}  // namespace framepicker::testing
