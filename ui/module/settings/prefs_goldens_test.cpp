// Pictures of the four tabs with the real tables: a generation-1300 model with a film unit and a
// generation-1600 feeder model.
#include <gtest/gtest.h>

#include "platform/ui/testing/golden.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/testing/prefs_fixture.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;

// Compares the preferences window, tab by tab, with stored pictures. Each test fills a model and
// hands it to pictures(), which queues two steps per tab, one selecting it and one drawing and
// comparing the window, then a last step that clicks Cancel. open() has to come after the queuing,
// because the steps work on the dialog it brings up and the final click is what ends the run.
class uim_prefs_goldens : public PrefsTest {
protected:
    void pictures(const Model& m, const std::string& prefix, const std::function<void(OpenerInputs&)>& adjust) {
        module->setBundle(kRealSource);
        // A folder of a fixed name: the Scanner tab shows it.
        prefs->setTempPath(std::string("/tmp"));
        const char* names[] = {"preview", "scan", "color", "scanner"};
        for (const char* tab : names) {
            const std::string name = prefix + "_" + tab;
            then([this, tab] {
                const bool ver1400 = info->isVer1400Later();
                const std::string t = tab;
                // The Scanner tab stands first when isVer1400Later() holds and last otherwise,
                // which shifts the other three by one: "scan" is index 2 in the first case and 1
                // in the second.
                const int index = t == "preview" ? (ver1400 ? 1 : 0)
                                  : t == "scan"  ? (ver1400 ? 2 : 1)
                                  : t == "color" ? (ver1400 ? 3 : 2)
                                                 : (ver1400 ? 0 : 3);
                dialog->mTabView->getTabView()->selectTabViewItemAtIndex(index);
            });
            // name is captured by value because it lives for one turn of the loop, while the step
            // runs later. With prefix "prefs_1300_film" and tab "scan" the picture is
            // prefs_1300_film_scan.png.
            then([this, name] {
                dialog->getWindow()->display();
                EXPECT_TRUE(
                    ui::testing::matchesGolden(driver.backend(), *dialog->getWindow(),
                                               std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"));
            });
        }
        then([this] { click(dialog->mCancelBtn->getPushBT().get()); });
        open(m, adjust);
    }
};

TEST_F(uim_prefs_goldens, Generation1300WithAFilmUnit) {
    Model m;
    m.generation = 1300;
    m.fau = m.bit16 = m.platenThumbnail = true;
    prefs->setColorSetting(3, 1);
    pictures(m, "prefs_1300_film", [](OpenerInputs& in) { in.filmMode = true; });
}

TEST_F(uim_prefs_goldens, Generation1600WithAFeeder) {
    Model m;
    m.generation = 1600;
    m.adf = m.twoSided = m.cis = m.colorDocument = m.adfSpeed = m.adfOrder = m.largeScan = true;
    m.sizes1 = {33, 1, 2};
    m.sizes2 = {33, 2};
    pictures(m, "prefs_1600_feeder", [](OpenerInputs& in) { in.adfMode = true; });
}

}  // namespace
