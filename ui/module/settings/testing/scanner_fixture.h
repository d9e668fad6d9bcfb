// The Scanner tab's world in a test: the preferences fixture with the device and mode doubles,
// the volume fake in place of the system's, and the dialogs the tab opens (pickers, self-test,
// quiet time) taken as windows the script goes on in.
#pragma once

#include <memory>

#include "platform/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/matrix.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/settings/folder_open_dialog.h"
#include "ui/module/settings/scanner_test_dialog.h"
#include "ui/module/settings/testing/device_doubles.h"
#include "ui/module/settings/testing/prefs_fixture.h"

namespace uim::settings::testing {

class ScannerTabTest : public PrefsTest {
public:
    void SetUp() override {
        PrefsTest::SetUp();
        device = std::make_unique<DeviceDouble>(ids);
        modeDouble = std::make_unique<ModeDouble>(ids);
        volumes = std::make_shared<VolumeFake>();
        VolumeInfo::setCurrent(volumes);
        nestedWindows.push_back([](ui::Window* w) {
            return dynamic_cast<ui::OpenPanel*>(w) || dynamic_cast<ZEZ1800_ScannerTestDialog*>(w) ||
                   ui::testing::Finder::byIdentifier(w, "mSilentRadioBtn");
        });
    }
    void TearDown() override {
        VolumeInfo::setCurrent(nullptr);
        modeDouble.reset();
        device.reset();
        PrefsTest::TearDown();
    }
    // The opener's inputs with the doubles' identities.
    void withDoubles(OpenerInputs& in) {
        in.twain = &ids.dataSource;
        in.module = &ids.module;
    }
    static ui::Window* modal() { return ui::App().modalWindow(); }
    template <class T>
    static T* modalAs() {
        return dynamic_cast<T*>(modal());
    }
    void clickIn(ui::Window* w, const std::string& id) {
        ui::View* v = w ? ui::testing::Finder::byIdentifier(w, id) : nullptr;
        ASSERT_TRUE(v) << "no " << id;
        driver.click(w, ui::testing::Finder::centre(v));
    }
    void clickCell(ui::Matrix* m, int row) {
        const ui::Rect r = m->cellFrameAtRow(row, 0);
        driver.click(m->window(), m->convertPointToView({r.midX(), r.midY()}, nullptr));
    }

    Identities ids;
    std::unique_ptr<DeviceDouble> device;
    std::unique_ptr<ModeDouble> modeDouble;
    std::shared_ptr<VolumeFake> volumes;
};

}  // namespace uim::settings::testing
