// The thumbnail model: its dictionary form in both generations, what the crop reports for it, the
// thumbnail crop's rules, and its check box and frame view.
#include "ui/module/views/thumbnail_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/plist.h"
#include "platform/ui/testing/driver.h"

namespace {

// An unreadable file is recorded as a failure but does not stop the test: the empty dictionary
// lets the caller continue without dereferencing an empty optional.
cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

TEST(uim_thumb_model, CurrentFormAndMissingFlags) {
    auto t = ZEZ1800_ThumbnailInfo::initWithDictionary(fixture("thumbnail_current.plist"), {10000, 20000});
    EXPECT_EQ(t->getNo(), 0);
    EXPECT_FALSE(t->isChecked());
    EXPECT_TRUE(t->isFocus());
    EXPECT_EQ(t->getRotation(), 2);
    EXPECT_EQ(t->getPreviewViewSize().width, 120);
    // In the form with a start point, lengths come through as stored, without the factor the older
    // form gets.
    EXPECT_EQ(t->getVisiblePreviewSize_Pixel96().width, 300);
    EXPECT_EQ(t->getPreviewStartPoint_Pixel96().y, 22);
    SPointDouble p[4];
    t->getMultiCropPoints(p);
    EXPECT_EQ(p[0].y, 2);
    EXPECT_EQ(p[1].x, 3);
    EXPECT_EQ(p[1].y, 0);  // inner key missing
    EXPECT_EQ(p[3].x, 0);  // entry missing

    // Round trip of the written form (no crops: none written).
    auto back = ZEZ1800_ThumbnailInfo::initWithDictionary(t->getDictionary(), {10000, 20000});
    // Comparing whole dictionaries covers each written field at once, including those without a
    // check above.
    EXPECT_EQ(back->getDictionary(), t->getDictionary());
    EXPECT_FALSE(t->getDictionary().contains("CropInfo"));
}

TEST(uim_thumb_model, OlderFormMirrored) {
    auto t = ZEZ1800_ThumbnailInfo::initWithDictionary(fixture("thumbnail_older.plist"), {10000, 20000});
    // The factor applied to a width of 1: 9600 / 2.54 = 3779.53.
    EXPECT_NEAR(t->getVisiblePreviewSize_Pixel96().width, 3779.53, 0.01);
    // The mirrored left edge, 10000 - 3779.53, which is W - (x + w) for x 0.
    EXPECT_NEAR(t->getPreviewStartPoint_Pixel96().x, 6220.47, 0.01);
    EXPECT_NEAR(t->getPreviewStartPoint_Pixel96().y, 0, 1e-9);
}

// Goes from no crop, through a crop without and then with an outline view, to a thumbnail crop
// that is saved and removed again.
TEST(uim_thumb_model, CropReportsAndThumbnailCropRules) {
    ZEZ1800_ThumbnailInfo t(3);
    // Without a crop nothing happens.
    t.setThumbnailCrop(ZEZ1800_CropInfo::init());
    t.saveThumbnailCrop();
    EXPECT_EQ(t.getThumnailCrop(), nullptr);
    EXPECT_FALSE(t.hasCrop());
    EXPECT_FALSE(t.isWillSelected());
    t.setRotation(1);
    EXPECT_EQ(t.getRotation(), 1);

    auto crop = ZEZ1800_CropInfo::init();
    crop->setRotation(2);
    // Selected before the crop is attached, so the crop can only learn of it from setCropInfo.
    t.setSelected(true);
    t.setCropInfo(crop);
    EXPECT_TRUE(crop->isSelected());
    // The crop's 2 hides the 1 set on the record above.
    EXPECT_EQ(t.getRotation(), 2);
    EXPECT_EQ(t.getThumnailCrop(), crop);
    EXPECT_FALSE(t.hasCrop());  // a crop without outline view
    crop->setCropView(std::make_shared<CropViewC1400>());
    EXPECT_TRUE(t.hasCrop());

    crop->setThreshold(20);
    crop->setInputWidth_Pixel96(55);
    t.saveThumbnailCrop();
    auto thumb = t.getThumnailCrop();
    // Had saving failed, getThumnailCrop would have returned the crop itself and the checks below
    // would compare it with itself, so the test stops here.
    ASSERT_NE(thumb, crop);
    EXPECT_EQ(crop->getThumbnailCrop(), thumb);
    EXPECT_EQ(thumb->getInputWidth_Pixel96(), 55);
    // The threshold is not part of the copy: the crop has 20, while the input width of 55 is
    // carried over.
    EXPECT_EQ(thumb->getThreshold(), 72);
    t.setMirror(true);
    EXPECT_TRUE(thumb->getMirror());  // through the crop's forwarding setter
    t.removeThumbnailCrop();
    EXPECT_EQ(crop->getThumbnailCrop(), nullptr);
    EXPECT_EQ(t.getThumnailCrop(), crop);
}

TEST(uim_thumb_model, CheckBoxAndFrameView) {
    ui::testing::Driver driver;
    auto window = std::make_shared<ui::Window>(ui::Rect(100, 100, 200, 200), ui::TitledWindowMask);
    auto frame = std::make_shared<ZEZ1800_ThumbnailFrameView>(ui::Rect(10, 10, 150, 150), 0);
    auto box = std::make_shared<NoFocusButtonC1400>(ui::Rect(20, 20, 40, 20));
    box->setButtonType(ui::SwitchButton);
    window->contentView()->addSubview(frame);
    frame->addSubview(box);
    window->makeKeyAndOrderFront();
    driver.runUntilIdle();
    {
        // The record lives in this inner block so that it ends while the window, frame and box
        // still exist.
        ZEZ1800_ThumbnailInfo t(0);
        t.setFrameView(frame);
        t.setCheckBox(box);
        t.setChecked(true);
        EXPECT_EQ(box->state(), 1);
        // The box starts at 20 inside a frame that starts at 10, so it covers 30 to 70 across and
        // 30 to 50 up, and the point hits it. The click turns the state from 1 to 0, and the
        // action carries that to the record.
        driver.click(window.get(), ui::Point{40, 40});
        EXPECT_EQ(box->state(), 0);
        EXPECT_FALSE(t.isChecked());
        t.setWillSelected(true);
        EXPECT_TRUE(t.isWillSelected());
        t.setFocus(true);
        EXPECT_TRUE(frame->isFocus());
        t.setHidden(true);
        EXPECT_TRUE(t.isHidden());
    }
    // The record took its frame view off the window with it.
    EXPECT_EQ(frame->superview(), nullptr);
}

}  // namespace
