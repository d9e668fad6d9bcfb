// The pixel views (their fields and the golden of both), the small cells and the image-source
// record with its dictionary form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/img_src_settings.h"
#include "ui/controls/pixel_views.h"
#include "ui/controls/small_cells.h"

namespace {

using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// A null field ends only this helper, ahead of the dereferences below it; the calling test goes
// on. The text is streamed into the frame check so that a failure names its field.
void expectLabel(const ui::TextField* f, const Rect& frame, const std::string& text) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frame(), frame) << text;
    EXPECT_EQ(f->stringValue(), text);
    EXPECT_FALSE(f->isEditable());
    EXPECT_FALSE(f->isBezeled());
    EXPECT_FALSE(f->drawsBackground());
    EXPECT_EQ(f->font(), ui::Font::systemFontOfSize(10));
}

TEST(qlcommon_pixel_views, TheFieldsAreLaidOutAndTheValuesSetAndCleaned) {
    ui::testing::Driver driver;
    ColorPixelViewC1400 color(Rect(0, 0, 150, 20));
    // Three label and value pairs, 49 points apart: labels start at 0, 49 and 98, values 20 points
    // further at 20, 69 and 118. A label is 25 wide, so its frame overlaps its value's by 5
    // points.
    ASSERT_EQ(color.subviews().size(), 6u);
    expectLabel(color.redLabel(), Rect(0, 0, 25, 19), "R :");
    expectLabel(color.redValue(), Rect(20, 5, 28, 14), "");
    expectLabel(color.greenLabel(), Rect(49, 0, 25, 19), "G :");
    expectLabel(color.greenValue(), Rect(69, 5, 28, 14), "");
    expectLabel(color.blueLabel(), Rect(98, 0, 25, 19), "B :");
    expectLabel(color.blueValue(), Rect(118, 5, 28, 14), "");
    color.redValueSet("255");
    color.greenValueSet("128");
    color.blueValueSet("0");
    // Joined in the order red, green, blue, the three different values also show a setter that
    // wrote to the wrong field: red and green swapped would give "1282550".
    EXPECT_EQ(color.redValue()->stringValue() + color.greenValue()->stringValue() + color.blueValue()->stringValue(),
              "2551280");
    color.colorValueClean();
    EXPECT_EQ(color.redValue()->stringValue() + color.greenValue()->stringValue() + color.blueValue()->stringValue(),
              "");

    GrayPixelViewC1400 gray(Rect(0, 0, 50, 20));
    ASSERT_EQ(gray.subviews().size(), 2u);
    expectLabel(gray.grayLabel(), Rect(0, 0, 25, 19), "K :");
    expectLabel(gray.grayValue(), Rect(20, 5, 28, 14), "");
    gray.grayValueSet("17");
    EXPECT_EQ(gray.grayValue()->stringValue(), "17");
    gray.grayValueClean();
    EXPECT_EQ(gray.grayValue()->stringValue(), "");

    // Without a frame there are no fields, and the setters have nothing to set.
    ColorPixelViewC1400 bare;
    GrayPixelViewC1400 bareGray;
    bare.redValueSet("1");
    bare.colorValueClean();
    bareGray.grayValueSet("1");
    EXPECT_TRUE(bare.subviews().empty());
    EXPECT_TRUE(bareGray.subviews().empty());
}

TEST(qlcommon_pixel_views, BothViewsDrawTheirLabelsAndValues) {
    ui::testing::Driver driver;
    auto window = std::make_shared<ui::Window>(Rect(60, 60, 160, 50), ui::BorderlessWindowMask);
    // The colour view covers heights 26 to 46 and the gray one 2 to 22, so the two do not overlap
    // inside the 50-point window and one image can check both.
    auto color = std::make_shared<ColorPixelViewC1400>(Rect(4, 26, 150, 20));
    auto gray = std::make_shared<GrayPixelViewC1400>(Rect(4, 2, 50, 20));
    window->contentView()->addSubview(color);
    window->contentView()->addSubview(gray);
    color->redValueSet("255");
    color->greenValueSet("128");
    color->blueValueSet("7");
    gray->grayValueSet("64");
    window->orderFront();
    // Pending drawing has to finish before the window is compared with the stored image.
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("pixel_views")));
}

TEST(qlcommon_small_cells, EachCellHasTheSmallControlSize) {
    ui::testing::Driver driver;
    EXPECT_EQ(CloseBtnCellC1400().controlSize(), ui::SmallControlSize);
    EXPECT_EQ(ResetBtnCellC1400().controlSize(), ui::SmallControlSize);
    EXPECT_EQ(DropDownListCellC1400().controlSize(), ui::SmallControlSize);
}

TEST(qlcommon_imgsrc, DefaultsDictionaryFormAndMissingKeys) {
    const ImgSrcSettingsC1400 fresh;
    const cf::Dictionary d = fresh.getDictionary();
    ASSERT_EQ(d.size(), 4u);
    const struct {
        const char* key;
        std::int64_t value;
    } expected[] = {{"ImageSource", 0}, {"PaperSize", 0}, {"ColorMode", 0}, {"Resolution", 300}};
    for (const auto& e : expected) {
        EXPECT_EQ(d.get(e.key).kind(), cf::Kind::Integer) << e.key;
        // The fallback of -1 is none of the expected values, so a value that could not be read
        // would not pass for a stored 0.
        EXPECT_EQ(d.get(e.key).intValue(-1), e.value) << e.key;
    }

    // Read from a dictionary, an absent key is 0: the defaults of a new record are not applied.
    const ImgSrcSettingsC1400 empty{cf::Dictionary()};
    EXPECT_EQ(empty.getResolution(), 0);
    EXPECT_EQ(empty.getImgSrc() + empty.getPaperSize() + empty.getColorMode(), 0);
    // A null dictionary is read like an empty one, giving 0 and not the default of 300.
    const ImgSrcSettingsC1400 none{cf::Dictionary::null()};
    EXPECT_EQ(none.getResolution(), 0);

    // The arguments are image source, paper size, colour mode and resolution. The setters then
    // replace all but the source, so the copy must read 2, 7, 1 and 1200; as these differ from one
    // another, two keys mixed up in the dictionary form would show.
    ImgSrcSettingsC1400 set(2, 5, 3, 600);
    set.setPaperSize(7);
    set.setColorMode(1);
    set.setResolution(1200);
    const ImgSrcSettingsC1400 back(set.getDictionary());
    EXPECT_EQ(back.getImgSrc(), 2);
    EXPECT_EQ(back.getPaperSize(), 7);
    EXPECT_EQ(back.getColorMode(), 1);
    EXPECT_EQ(back.getResolution(), 1200);

    // setDictionary replaces every value, the absent ones by 0; a real is taken as its integer.
    cf::Dictionary partial;
    // 299.9 becomes 299 by dropping the fraction. Rounding would give 300, which could not be told
    // from the default of a new record.
    partial.set("Resolution", 299.9);
    set.setDictionary(partial);
    EXPECT_EQ(set.getResolution(), 299);
    EXPECT_EQ(set.getImgSrc() + set.getPaperSize() + set.getColorMode(), 0);
}

}  // namespace
