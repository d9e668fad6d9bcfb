// The output-size editor's pictures against their goldens: the advanced mode on print with a row
// chosen, the basic mode on display.
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/settings/testing/output_size_fixture.h"

namespace {

using namespace outputsize::testing;

class uim_output_size_goldens : public OutputSizeTest {
protected:
    void SetUp() override {
        OutputSizeTest::SetUp();
        writeEntries(file().string(), {entry("Postcard", 1, 0, 1, 10, 14.8), entry("Photo 4 x 6", 2, 0, 0, 4, 6),
                                       entry("A very long name for a print size", 3, 0, 0, 8, 10),
                                       entry("Web page", 4, 1, 2, 1024, 768), entry("Thumbnail", 5, 1, 2, 160, 120)});
    }
};

TEST_F(uim_output_size_goldens, AdvancedOnPrintWithARowChosen) {
    auto d = make(1, 0, 1600, false, 1);
    d->printListView()->selectRow(0, false);
    driver.runUntilIdle();
    EXPECT_TRUE(matches(d->getWindow(), "output_size_advanced_print"));
}

TEST_F(uim_output_size_goldens, BasicOnDisplay) {
    auto d = make(0, 1, 1300);
    driver.runUntilIdle();
    EXPECT_TRUE(matches(d->getWindow(), "output_size_basic_display"));
}

}  // namespace
