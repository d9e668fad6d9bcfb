// The advanced tab's widgets through the test driver: one table over every widget class (a user
// action posts exactly one notification, its name, with the inner control as object), the
// list-backed menus, the resolution combo box, the value fields, the exposure buttons and the
// open buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/menu.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/testing/view_fixture.h"
#include "ui/module/views/view_names.h"

namespace {

using namespace zez1800::adv;
using namespace zez1800::testing;
using ui::testing::Finder;

using Post = std::pair<std::string, const void*>;

const std::vector<const char*> kAllNames = {
    kAdvFavoriteChangePost, kAdvPaperSizeChangePost, kAdvFilmSizeChangePost, kAdvOrientationButtonPost,
    kAdvColorModeChangePost, kAdvInputWidthChangePost, kAdvInputHeightChangePost, kAdvOutputWidthChangePost,
    kAdvOutputHeightChangePost, kAdvFixesRatioChangePost, kAdvDirectionChangePost, kAdvThresholdOpenPost,
    kAdvAutoToneChangePost, kAdvColorAdjustmentChangePost, kAdvShowThroughChangePost, kAdvRemoveDustChangePost,
    kAdvZoomStartPost, kAdvPreviewStartPost, kAdvScanStartPost, kAdvNextThumbnailPost, kAdvBackThumbnailPost,
    kAdvResolusionChangePost, kAdvResolusionPopupPost, kAdvMagnificationChangePost, kAdvMagnificationStepperPost,
    kAdvExposureChangePost, zez1800::kAdvExposureStepperPost, kAdvExposureApplyPost, kAdvExposureResetPost,
    kAdvExposureOpenPost, kAdvScanSettingOpenPost, kAdvCalibrationOpenPost,
    // The base widgets' own names, which the advanced widgets replace.
    "NextThumbnailPost", "BackThumbnailPost"};

struct uim_adv_widgets : ViewFixture {
    std::vector<Post> posts;

    void SetUp() override {
        ViewFixture::SetUp();
        window->setFrame(Rect(40, 40, 420, 300), false);
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : kAllNames) {
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) { posts.emplace_back(n.name, n.object); });
        }
    }

    // Adds the controls to the window (the creator's part).
    void put(std::initializer_list<std::shared_ptr<ui::View>> views) {
        for (const auto& v : views) window->contentView()->addSubview(v);
        driver.runUntilIdle();
    }
    void clear() {
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->contentView()->subviews())) {
            v->removeFromSuperview();
        }
        window->makeFirstResponder(nullptr);
        driver.runUntilIdle();
        posts.clear();
    }
    void clickOn(ui::View& v) {
        driver.advance(1);  // never a double click with the one before
        driver.click(window.get(), Finder::centre(&v));
    }
    void typeInto(ui::View& field, const std::string& text, const std::string& end) {
        clickOn(field);
        driver.type(text);
        driver.key(end);
    }
    void stepUp(ui::View& stepper) {
        driver.advance(1);
        driver.click(window.get(), in(stepper, {stepper.bounds().midX(), stepper.bounds().maxY() - 4}));
    }
    void stepDown(ui::View& stepper) {
        driver.advance(1);
        driver.click(window.get(), in(stepper, {stepper.bounds().midX(), 4}));
    }
};

cf::Array numbers(std::initializer_list<int> values) {
    cf::Array a;
    for (int v : values) a.push_back(cf::Value(v));
    return a;
}

// A pop-up widget with two items, placed.
template <class W>
void fill(W& w) {
    w.setPopupBTRect(10, 10, 160, 24);
    w.ZEZ1800_UI_PopupButton::addPopupItemWithTitle("One", 1);
    w.ZEZ1800_UI_PopupButton::addPopupItemWithTitle("Two", 2);
}

TEST_F(uim_adv_widgets, EachUserActionPostsExactlyOneNotificationWithTheInnerControl) {
    struct Row {
        const char* what;
        // Builds and places the widget, acts as the user, answers the post it expects; keeps the
        // widget alive in holder.
        std::function<Post(std::shared_ptr<void>& holder)> run;
    };
    auto popupRow = [this](auto widget, const char* name) {
        return [this, widget, name](std::shared_ptr<void>& holder) -> Post {
            auto w = widget();
            holder = w;
            fill(*w);
            put({w->getPopupBT(), w->getTitleTxt()});
            driver.choose(w->getPopupBT().get(), 1);
            return {name, w->getPopupBT().get()};
        };
    };
    auto sizeRow = [this](auto widget, const char* name, const char* end) {
        return [this, widget, name, end](std::shared_ptr<void>& holder) -> Post {
            auto w = widget();
            holder = w;
            w->setNumberTxtFRect(10, 10, 80, 22);
            put({w->getNumberTxtF(), w->getTitleTxt(), w->getImageView()});
            typeInto(*w->getNumberTxtF(), "12", end);
            return {name, w->getNumberTxtF().get()};
        };
    };
    auto openRow = [this](auto widget, const char* name) {
        return [this, widget, name](std::shared_ptr<void>& holder) -> Post {
            auto w = widget();
            holder = w;
            w->setPushBTRect(10, 10, 24, 24);
            w->setTitleTxtRect(40, 10, 100, 17);
            put({w->getPushBT(), w->getTitleTxt()});
            clickOn(*w->getPushBT());
            return {name, w->getPushBT().get()};
        };
    };
    const std::vector<Row> rows = {
        {"favourite choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_FavoritePopup>(); }, kAdvFavoriteChangePost)},
        {"paper size choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_PaperSizePopup>(); }, kAdvPaperSizeChangePost)},
        {"film size choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_FilmSizePopup>(); }, kAdvFilmSizeChangePost)},
        {"colour mode choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ColorModePopup>(); }, kAdvColorModeChangePost)},
        {"auto tone choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_AutoTonePopup>(); }, kAdvAutoToneChangePost)},
        {"colour adjustment choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ColorAdjustmentPopup>(); }, kAdvColorAdjustmentChangePost)},
        {"show-through choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ShowThroughPopup>(); }, kAdvShowThroughChangePost)},
        {"remove dust choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_RemoveDustPopup>(); }, kAdvRemoveDustChangePost)},
        {"orientation click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_OrientationButton>();
             holder = w;
             w->setPushBTRect(10, 10, 80, 30);
             put({w->getPushBT(), w->getTitleTxt(), w->getImageView()});
             clickOn(*w->getPushBT());
             return {kAdvOrientationButtonPost, w->getPushBT().get()};
         }},
        {"input width Return", sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_InputSizeWidth>(); }, kAdvInputWidthChangePost, "\r")},
        {"input height Tab", sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_InputSizeHeight>(); }, kAdvInputHeightChangePost, "\t")},
        {"output width Return",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_OutputSizeWidth>(); }, kAdvOutputWidthChangePost, "\r")},
        {"output height Tab",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_OutputSizeHeight>(); }, kAdvOutputHeightChangePost, "\t")},
        {"fixed ratio click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_FixesRatioButton>();
             holder = w;
             put({w->getIconOnOffBT()});
             clickOn(*w->getIconOnOffBT());
             return {kAdvFixesRatioChangePost, w->getIconOnOffBT().get()};
         }},
        {"direction click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_DirectionButton>();
             holder = w;
             put({w->getIconBT()});
             clickOn(*w->getIconBT());
             return {kAdvDirectionChangePost, w->getIconBT().get()};
         }},
        {"threshold click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ThresholdButton>();
             holder = w;
             put({w->getIconBT()});
             clickOn(*w->getIconBT());
             return {kAdvThresholdOpenPost, w->getIconBT().get()};
         }},
        {"zoom click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ZoomButton>();
             holder = w;
             w->setPushBTRect(10, 10, 80, 30);
             w->setPushBTTitle(std::string("Zoom"), std::string("Back"));
             put({w->getPushBT(), w->getTitleTxt()});
             clickOn(*w->getPushBT());
             return {kAdvZoomStartPost, w->getPushBT().get()};
         }},
        {"preview click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_PreviewButton>();
             holder = w;
             w->setColorPushBTRect(10, 10, 100, 28);
             put({w->getColorPushBT()});
             clickOn(*w->getColorPushBT());
             return {kAdvPreviewStartPost, w->getColorPushBT().get()};
         }},
        {"scan click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ScanButton>();
             holder = w;
             w->setColorPushBTRect(10, 10, 100, 28);
             put({w->getColorPushBT()});
             clickOn(*w->getColorPushBT());
             return {kAdvScanStartPost, w->getColorPushBT().get()};
         }},
        {"next thumbnail click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_NextThumbnailButton>();
             holder = w;
             w->setBackBTRect(Rect(10, 10, 24, 24));
             w->setNextBTRect(Rect(40, 10, 24, 24));
             put({w->getNextBT(), w->getBackBT()});
             clickOn(*w->getNextBT());
             return {kAdvNextThumbnailPost, w->getNextBT().get()};
         }},
        {"back thumbnail click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_NextThumbnailButton>();
             holder = w;
             w->setBackBTRect(Rect(10, 10, 24, 24));
             w->setNextBTRect(Rect(40, 10, 24, 24));
             put({w->getNextBT(), w->getBackBT()});
             clickOn(*w->getBackBT());
             return {kAdvBackThumbnailPost, w->getBackBT().get()};
         }},
        {"resolution Return",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ResComboBox>();
             holder = w;
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setPopupBTRect(72, 10, 20, 22);
             put({w->getNumberTxtF(), w->getPopupBT(), w->getUnitTxt(), w->getTitleTxt()});
             typeInto(*w->getNumberTxtF(), "700", "\r");
             return {kAdvResolusionChangePost, w->getNumberTxtF().get()};
         }},
        {"resolution choose",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ResComboBox>();
             holder = w;
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setPopupBTRect(72, 10, 20, 22);
             w->setUnitString("dpi");
             w->setAllMenuNumList(numbers({300, 600}));
             w->setPlatenModeMenu();
             put({w->getNumberTxtF(), w->getPopupBT(), w->getUnitTxt(), w->getTitleTxt()});
             driver.choose(w->getPopupBT().get(), 1);
             return {kAdvResolusionPopupPost, w->getPopupBT().get()};
         }},
        {"magnification Tab",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_Magnifications>();
             holder = w;
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setStepperRect(72, 8, 15, 27);
             put({w->getNumberTxtF(), w->getStepper(), w->getUnitTxt()});
             typeInto(*w->getNumberTxtF(), "150", "\t");
             return {kAdvMagnificationChangePost, w->getNumberTxtF().get()};
         }},
        {"magnification stepper click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_Magnifications>();
             holder = w;
             w->setIntValue(100);
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setStepperRect(72, 8, 15, 27);
             put({w->getNumberTxtF(), w->getStepper(), w->getUnitTxt()});
             stepUp(*w->getStepper());
             return {kAdvMagnificationStepperPost, w->getStepper().get()};
         }},
        {"exposure Return",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ExposureField>();
             holder = w;
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setStepperRect(72, 8, 19, 27);
             put({w->getNumberTxtF(), w->getStepper(), w->getUnitTxt()});
             typeInto(*w->getNumberTxtF(), "120", "\r");
             return {kAdvExposureChangePost, w->getNumberTxtF().get()};
         }},
        {"exposure stepper click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ExposureField>();
             holder = w;
             w->setIntValue(100);
             w->setNumberTxtFRect(10, 10, 60, 22);
             w->setStepperRect(72, 8, 19, 27);
             put({w->getNumberTxtF(), w->getStepper(), w->getUnitTxt()});
             stepUp(*w->getStepper());
             return {zez1800::kAdvExposureStepperPost, w->getStepperCell().get()};
         }},
        {"exposure apply click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ExposureButtons>();
             holder = w;
             w->setApplyBTRect(10, 10, 80, 30);
             w->setResetBTRect(100, 10, 80, 30);
             w->setOnState(false);
             put({w->getTitleTxt(), w->getApplyBT(), w->getResetBT()});
             clickOn(*w->getApplyBT());
             return {kAdvExposureApplyPost, w->getApplyBT().get()};
         }},
        {"exposure reset click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ExposureButtons>();
             holder = w;
             w->setApplyBTRect(10, 10, 80, 30);
             w->setResetBTRect(100, 10, 80, 30);
             w->setOnState(true);
             put({w->getTitleTxt(), w->getApplyBT(), w->getResetBT()});
             clickOn(*w->getResetBT());
             return {kAdvExposureResetPost, w->getResetBT().get()};
         }},
        {"exposure open click", openRow([] { return std::make_shared<ZEZ1800_UI_Adv_ExposureOpenButton>(); }, kAdvExposureOpenPost)},
        {"scan setting open click",
         openRow([] { return std::make_shared<ZEZ1800_UI_Adv_ScanSettingOpenButton>(); }, kAdvScanSettingOpenPost)},
        {"calibration open click",
         openRow([] { return std::make_shared<ZEZ1800_UI_Adv_CalibrationOpenButton>(); }, kAdvCalibrationOpenPost)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clear();
        std::shared_ptr<void> holder;
        const Post expected = row.run(holder);
        driver.advance(1);
        EXPECT_EQ(posts, std::vector<Post>{expected});
        clear();
    }
}

}  // namespace
