// The scan information row: the value kept when no text comes, and setOriginY moving both labels
// to one height while each keeps its own size.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/testing/driver.h"
#include "ui/module/views/widgets/scan_info_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

namespace {

// The driver is a fixture member, so it exists before a test body creates its row and is destroyed
// only after that row is gone.
struct uim_scaninfo_text : ::testing::Test {
    ui::testing::Driver driver;
};

TEST_F(uim_scaninfo_text, LabelsAreTopAnchoredPlainTenPointTexts) {
    ZEZ1800_UI_ScanInfoText row;
    for (const auto& label : {row.getTitleTxt(), row.getValueTxt()}) {
        EXPECT_FALSE(label->isEditable());
        EXPECT_FALSE(label->drawsBackground());
        EXPECT_FALSE(label->isBezeled());
        EXPECT_EQ(label->font().pointSize(), 10);
        EXPECT_EQ(label->autoresizingMask(), zez1800::widgets::kAnchorTop);
    }
}

TEST_F(uim_scaninfo_text, ValueKeptWithoutTextAndOriginSharedWithSizesKept) {
    ZEZ1800_UI_ScanInfoText row;
    row.setTitleTxtTitle("Resolution");
    // The optional tells "no text" from "empty text": nullopt leaves "300 dpi" standing, while the
    // empty string below replaces it.
    row.setValueTxtTitle(std::string("300 dpi"));
    row.setValueTxtTitle(std::nullopt);
    EXPECT_EQ(row.getValueTxt()->stringValue(), "300 dpi");
    row.setValueTxtTitle(std::string(""));
    EXPECT_EQ(row.getValueTxt()->stringValue(), "") << "an empty text is a text";

    // The two rects differ in y (40 and 12) and in height (26 and 13), so the checks can tell a
    // shared origin from a shared size: after setOriginY(200) both have y 200, the heights stay 26
    // and 13, and getHeight() can only have come from the title.
    row.setTitleTxtRect(5, 40, 160, 26);
    row.setValueTxtRect(165, 12, 140, 13);
    row.setOriginY(200);
    EXPECT_EQ(row.getTitleTxtRect(), ui::Rect(5, 200, 160, 26));
    EXPECT_EQ(row.getValueTxtRect(), ui::Rect(165, 200, 140, 13));
    EXPECT_EQ(row.getHeight(), 26) << "the title's height";

    row.setHidden(true);
    EXPECT_TRUE(row.isHidden());
    EXPECT_TRUE(row.getValueTxt()->isHidden());
    row.setHidden(false);
    EXPECT_FALSE(row.getValueTxt()->isHidden());
}

}  // namespace
