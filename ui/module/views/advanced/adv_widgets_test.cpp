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

// The fixture observes exactly these names, so a post under a name missing here goes unnoticed by
// the tests; a new widget name has to be added. The two base names at the end are there to catch a
// widget that posts its base's name besides, or in place of, its own.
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

// The fixture records what the widgets post while a test drives them like a user. A test places
// controls with put, acts through the click, type and step helpers, and then compares the record.
// Tests that run several widgets in one window call clear in between, so that neither controls nor
// posts carry over.
struct uim_adv_widgets : ViewFixture {
    // Name and object of each observed notification, in order of arrival. The object is compared
    // by address only, so an entry stays usable as a value whatever the control does later.
    std::vector<Post> posts;

    void SetUp() override {
        ViewFixture::SetUp();
        window->setFrame(Rect(40, 40, 420, 300), false);
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : kAllNames) {
            // The nullptr object means posts from any sender are taken. A widget that sends the
            // wrong control therefore still lands in the record and fails the comparison, where a
            // filter on the sender would hide it.
            center.addObserver(this, name, nullptr,
                               [this](const ns::Notification& n) { posts.emplace_back(n.name, n.object); });
        }
    }

    // Adds the controls to the window (the creator's part).
    void put(std::initializer_list<std::shared_ptr<ui::View>> views) {
        for (const auto& v : views) window->contentView()->addSubview(v);
        // Lets the work caused by adding the views finish before the test acts on them.
        driver.runUntilIdle();
    }
    void clear() {
        // Walks a copy of the subview list, because removeFromSuperview changes the list of the
        // content view during the loop. The copied shared pointers also keep each view alive until
        // its removal is done.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->contentView()->subviews())) {
            v->removeFromSuperview();
        }
        // Taking the focus away ends an edit still open, and a size field posts when its editing
        // ends. This is why the record is emptied last: emptied earlier, it could start the next
        // row with a stray entry.
        window->makeFirstResponder(nullptr);
        driver.runUntilIdle();
        posts.clear();
    }
    void clickOn(ui::View& v) {
        driver.advance(1);  // never a double click with the one before
        driver.click(window.get(), Finder::centre(&v));
    }
    // The click gives the field the focus, the text is typed as keys, and end is the key that
    // finishes the edit: Return as "\r" or Tab as "\t". The post under test comes from that last
    // key.
    void typeInto(ui::View& field, const std::string& text, const std::string& end) {
        clickOn(field);
        driver.type(text);
        driver.key(end);
    }
    void stepUp(ui::View& stepper) {
        driver.advance(1);
        // Aims 4 below the top edge, in the upper half that steps up. For a stepper 15 wide and 27
        // high the point is (7.5, 23), well above the middle at 13.5.
        driver.click(window.get(), in(stepper, {stepper.bounds().midX(), stepper.bounds().maxY() - 4}));
    }
    void stepDown(ui::View& stepper) {
        driver.advance(1);
        // The mirror of stepUp: 4 above the bottom edge lies in the lower half, which steps down.
        driver.click(window.get(), in(stepper, {stepper.bounds().midX(), 4}));
    }
};

// Builds the number list that the resolution menus take, in the order given, since the menus show
// their numbers in list order.
cf::Array numbers(std::initializer_list<int> values) {
    cf::Array a;
    for (int v : values) a.push_back(cf::Value(v));
    return a;
}

// A pop-up widget with two items, placed.
template <class W>
void fill(W& w) {
    w.setPopupBTRect(10, 10, 160, 24);
    // The qualified call uses the base method for each W, so both items go straight into the menu.
    // The list-backed pop-ups' own add methods fill a list only and would leave nothing to choose
    // until a menu switch.
    w.ZEZ1800_UI_PopupButton::addPopupItemWithTitle("One", 1);
    w.ZEZ1800_UI_PopupButton::addPopupItemWithTitle("Two", 2);
}

// Runs the whole table in one window, one row at a time. A row answers the post it expects, and
// the record must equal a vector of just that entry, so a missing post, a second one, a wrong name
// and a wrong sender each fail the row.
TEST_F(uim_adv_widgets, EachUserActionPostsExactlyOneNotificationWithTheInnerControl) {
    struct Row {
        const char* what;
        // Builds and places the widget, acts as the user, answers the post it expects; keeps the
        // widget alive in holder.
        std::function<Post(std::shared_ptr<void>& holder)> run;
    };
    // Takes a factory, not a widget, so that the widget is made when its row runs. The inner
    // lambda copies widget and name because it is called long after popupRow has returned;
    // captured by reference, both would dangle.
    auto popupRow = [this](auto widget, const char* name) {
        return [this, widget, name](std::shared_ptr<void>& holder) -> Post {
            auto w = widget();
            // The caller's holder takes a share of the widget through shared_ptr<void>, which
            // still destroys it as its real type. Without this the widget would die when the
            // lambda returns, before the posts are compared.
            holder = w;
            fill(*w);
            put({w->getPopupBT(), w->getTitleTxt()});
            // The index counts from zero, so 1 chooses the second item that fill added, "Two".
            driver.choose(w->getPopupBT().get(), 1);
            return {name, w->getPopupBT().get()};
        };
    };
    // The end key is a parameter so that the rows can mix Return and Tab. The four size classes
    // share one base constructor, and between them they cover both ways of ending an edit.
    auto sizeRow = [this](auto widget, const char* name, const char* end) {
        return [this, widget, name, end](std::shared_ptr<void>& holder) -> Post {
            auto w = widget();
            holder = w;
            w->setNumberTxtFRect(10, 10, 80, 22);
            // Title and picture view are placed along with the field, since the widget is a group
            // of separate views and not one view that could be added as a whole.
            put({w->getNumberTxtF(), w->getTitleTxt(), w->getImageView()});
            typeInto(*w->getNumberTxtF(), "12", end);
            return {name, w->getNumberTxtF().get()};
        };
    };
    // The button covers x 10 to 34 and the title starts at x 40, so the click at the button's
    // centre cannot hit the title.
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
    // One row for each way a user can make a widget post. A widget with two senders, such as the
    // resolution box or the thumbnail pair, has a row for each, because a name or object swapped
    // between them would otherwise pass.
    const std::vector<Row> rows = {
        {"favourite choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_FavoritePopup>(); }, kAdvFavoriteChangePost)},
        {"paper size choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_PaperSizePopup>(); }, kAdvPaperSizeChangePost)},
        {"film size choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_FilmSizePopup>(); }, kAdvFilmSizeChangePost)},
        {"colour mode choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ColorModePopup>(); }, kAdvColorModeChangePost)},
        {"auto tone choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_AutoTonePopup>(); }, kAdvAutoToneChangePost)},
        {"colour adjustment choose", popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ColorAdjustmentPopup>(); },
                                              kAdvColorAdjustmentChangePost)},
        {"show-through choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_ShowThroughPopup>(); }, kAdvShowThroughChangePost)},
        {"remove dust choose",
         popupRow([] { return std::make_shared<ZEZ1800_UI_Adv_RemoveDustPopup>(); }, kAdvRemoveDustChangePost)},
        {"orientation click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_OrientationButton>();
             holder = w;
             w->setPushBTRect(10, 10, 80, 30);
             put({w->getPushBT(), w->getTitleTxt(), w->getImageView()});
             clickOn(*w->getPushBT());
             return {kAdvOrientationButtonPost, w->getPushBT().get()};
         }},
        {"input width Return",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_InputSizeWidth>(); }, kAdvInputWidthChangePost, "\r")},
        {"input height Tab",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_InputSizeHeight>(); }, kAdvInputHeightChangePost, "\t")},
        {"output width Return",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_OutputSizeWidth>(); }, kAdvOutputWidthChangePost, "\r")},
        {"output height Tab",
         sizeRow([] { return std::make_shared<ZEZ1800_UI_Adv_OutputSizeHeight>(); }, kAdvOutputHeightChangePost, "\t")},
        {"fixed ratio click",
         [this](std::shared_ptr<void>& holder) -> Post {
             // No frame is set, so the click goes to the centre of whatever frame the widget
             // starts with. The direction and threshold rows below rely on the same.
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
             // Both buttons are placed although only one is clicked. Back covers x 10 to 34 and
             // next x 40 to 64, so the click reaches one of them, and a post from the other would
             // show as a second entry.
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
             // The same widget class as in the row above, clicked on its other half: the name and
             // the object both have to change with the button.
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
             // No menu was given to this box, so the field posts what is typed without needing a
             // list, and under the field's name and not the pop-up's.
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
             // The list has to be there before setPlatenModeMenu, which builds the menu from it.
             // With 300 and 600 in the menu, index 1 below is 600.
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
             // Starts between the ends of the range, so the click makes a real step from 100 to
             // 101.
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
             // The object is the stepper's cell and not the stepper view, unlike the magnification
             // row above. An observer that compares senders must use getStepperCell here. The name
             // also comes from zez1800 and not from its adv namespace.
             return {zez1800::kAdvExposureStepperPost, w->getStepperCell().get()};
         }},
        {"exposure apply click",
         [this](std::shared_ptr<void>& holder) -> Post {
             auto w = std::make_shared<ZEZ1800_UI_Adv_ExposureButtons>();
             holder = w;
             w->setApplyBTRect(10, 10, 80, 30);
             w->setResetBTRect(100, 10, 80, 30);
             // Off is the state in which the apply button can act. In the on state it is disabled,
             // and this row's click would post nothing.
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
             // The reverse of the apply row: reset is enabled in the on state only.
             w->setOnState(true);
             put({w->getTitleTxt(), w->getApplyBT(), w->getResetBT()});
             clickOn(*w->getResetBT());
             return {kAdvExposureResetPost, w->getResetBT().get()};
         }},
        {"exposure open click",
         openRow([] { return std::make_shared<ZEZ1800_UI_Adv_ExposureOpenButton>(); }, kAdvExposureOpenPost)},
        {"scan setting open click",
         openRow([] { return std::make_shared<ZEZ1800_UI_Adv_ScanSettingOpenButton>(); }, kAdvScanSettingOpenPost)},
        {"calibration open click",
         openRow([] { return std::make_shared<ZEZ1800_UI_Adv_CalibrationOpenButton>(); }, kAdvCalibrationOpenPost)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts the row from an empty window and an empty record, so what is compared belongs to
        // this row alone.
        clear();
        std::shared_ptr<void> holder;
        const Post expected = row.run(holder);
        // Gives a late or repeated post time to arrive before the comparison; without the wait, a
        // second one could slip past the check.
        driver.advance(1);
        EXPECT_EQ(posts, std::vector<Post>{expected});
        // Has to run while holder still keeps the widget: dropping the focus may end an edit, and
        // the field's action has the widget as its target. The holder lets go only at the end of
        // the loop body.
        clear();
    }
}

// The numbers the pop-up shows, in order.
std::vector<int> shown(const ZEZ1800_UI_PopupButton& w) {
    std::vector<int> out;
    for (int i = 0; i < w.getPopupBT()->numberOfItems(); ++i) {
        out.push_back(static_cast<int>(w.getPopupBT()->itemAtIndex(i)->representedObject().intValue()));
    }
    return out;
}

// Goes with shown where numbers are not enough: entries of two lists can share a number, and then
// the title tells which list the menu came from.
std::vector<std::string> titles(const ZEZ1800_UI_PopupButton& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.getPopupBT()->numberOfItems(); ++i) out.push_back(w.getPopupBT()->itemTitleAtIndex(i));
    return out;
}

// Follows the four list-backed pop-ups through their menu switches on one widget each. Because the
// switches follow one another, each check also proves that the earlier filter and flags leave
// nothing behind.
TEST_F(uim_adv_widgets, ListBackedMenusKeepTheirListsAndShowFilteredOnes) {
    ZEZ1800_UI_Adv_PaperSizePopup paper;
    // The number 10 is used in the feeder list too, so the two lists have to be kept apart by the
    // flag and not by the number.
    paper.addPopupItemWithTitle_number_isADF("Platen A4", 10, false);
    // 17 comes before 10 on purpose: the two-sided menu must show 17, 10. A filter that added A4
    // and Letter in a fixed order of its own would give 10, 17 and fail.
    for (int n : {13, 16, 17, 10, 20}) paper.addPopupItemWithTitle_number_isADF("Feeder " + std::to_string(n), n, true);
    EXPECT_TRUE(shown(paper).empty()) << "adding leaves the menu alone";
    paper.setADFMenu(false);
    EXPECT_EQ(shown(paper), (std::vector<int>{13, 16, 17, 10, 20}));
    EXPECT_TRUE(paper.isADFMenu());
    EXPECT_FALSE(paper.isBothSideADFMenu());
    paper.setADFMenu(true);
    EXPECT_EQ(shown(paper), (std::vector<int>{17, 10}));
    EXPECT_EQ(titles(paper), (std::vector<std::string>{"Feeder 17", "Feeder 10"}));
    EXPECT_TRUE(paper.isBothSideADFMenu());
    // Coming from the two-sided menu, the platen switch has to reset both flags, not just the
    // feeder one, and show the single platen entry.
    paper.setPlatenMenu();
    EXPECT_EQ(shown(paper), (std::vector<int>{10}));
    EXPECT_FALSE(paper.isADFMenu());
    EXPECT_FALSE(paper.isBothSideADFMenu());
    paper.setADFMenu(false);
    EXPECT_EQ(shown(paper).size(), 5u) << "the list itself is never filtered";

    ZEZ1800_UI_Adv_ColorModePopup mode;
    EXPECT_TRUE(mode.isBitEnabledMenu()) << "a new widget";
    EXPECT_FALSE(mode.isFilmModeMenu());
    // The platen list holds all five modes, the film list below only 3 and 4, so the film cases
    // cannot pass by showing the wrong list.
    for (int n : {0, 1, 2, 3, 4}) mode.addPopupItemWithTitle_number_isFilm("Mode " + std::to_string(n), n, false);
    mode.addPopupItemWithTitle_number_isFilm("Film 3", 3, true);
    mode.addPopupItemWithTitle_number_isFilm("Film 4", 4, true);
    struct Case {
        std::function<void()> act;
        std::vector<int> numbers;
        bool film, bit;
    };
    // Without bit depth 2 and 4 drop out: the platen list 0, 1, 2, 3, 4 becomes 0, 1, 3 and the
    // film list 3, 4 becomes 3. With it, both lists show whole.
    const std::vector<Case> cases = {
        {[&] { mode.setPlatenModeMenu(false); }, {0, 1, 3}, false, false},
        {[&] { mode.setPlatenModeMenu(true); }, {0, 1, 2, 3, 4}, false, true},
        {[&] { mode.setFilmModeMenu(false); }, {3}, true, false},
        {[&] { mode.setFilmModeMenu(true); }, {3, 4}, true, true},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(shown(mode), c.numbers);
        EXPECT_EQ(mode.isFilmModeMenu(), c.film);
        EXPECT_EQ(mode.isBitEnabledMenu(), c.bit);
    }

    ZEZ1800_UI_Adv_AutoTonePopup tone;
    tone.addPopupItemWithTitle_number_isDataPersistence("Off", 0, false);
    tone.addPopupItemWithTitle_number_isDataPersistence("On", 1, false);
    tone.addPopupItemWithTitle_number_isDataPersistence("Kept", 5, true);
    // The second list goes first, so that the switch to the normal menu below has an item to
    // remove: 5 must be gone before 0 and 1 are added.
    tone.setDataPersistenceMenu();
    EXPECT_EQ(shown(tone), (std::vector<int>{5}));
    EXPECT_TRUE(tone.isDataPersistence());
    tone.setNormalMenu();
    EXPECT_EQ(shown(tone), (std::vector<int>{0, 1}));
    EXPECT_FALSE(tone.isDataPersistence());

    ZEZ1800_UI_Adv_ColorAdjustmentPopup adjust;
    // The only entry goes to the platen list, which leaves the film list empty for the next
    // switch. Its menu must then be empty too and not fall back on the platen entry.
    adjust.addPopupItemWithTitle_number_isFilm("Platen", 1, false);
    adjust.setFilmModeMenu();
    EXPECT_TRUE(shown(adjust).empty()) << "an empty list leaves no items";
    EXPECT_TRUE(adjust.isFilmModeMenu());
    adjust.setPlatenModeMenu();
    EXPECT_EQ(shown(adjust), (std::vector<int>{1}));
    EXPECT_FALSE(adjust.isFilmModeMenu());
    // Selects by the number, not by position: the item with number 1 sits at index 0.
    adjust.selectAtRepresentedNumber(1);
    EXPECT_EQ(adjust.getRepresentedNumber(), 1);
}

// Checks the setters and getters that need no user, so nothing is placed in the window. The
// widgets are built on the stack, and the record must still be empty at the end: setting a title,
// picture, state or colour posts nothing.
TEST_F(uim_adv_widgets, TitlesPicturesAndTheZoomButtonsState) {
    ZEZ1800_UI_Adv_ZoomButton zoom;
    // The first title belongs to the on state, the second to the off state. A title left out
    // counts as empty, which is why the button shows "" after setState(false).
    zoom.setPushBTTitle(std::string("Zoom"), std::nullopt);
    zoom.setState(true);
    EXPECT_EQ(zoom.getPushBT()->cell()->title(), "Zoom");
    EXPECT_TRUE(zoom.isOnState());
    zoom.setState(false);
    EXPECT_EQ(zoom.getPushBT()->cell()->title(), "");
    EXPECT_FALSE(zoom.isOnState());
    // With both titles empty the two states look alike, and the widget then answers on, although
    // setState(false) came last.
    zoom.setPushBTTitle(std::nullopt, std::nullopt);
    EXPECT_TRUE(zoom.isOnState()) << "both titles empty";

    ZEZ1800_UI_Adv_FilmSizePopup film;
    // Each of the two setters stores its title and shows it at once, so the frame title set last
    // is the one on view until changeCropTitle picks the other.
    film.setTitleTxtTitleForCrop("Crop size");
    film.setTitleTxtTitleForFrame("Frame size");
    EXPECT_EQ(film.getTitleTxt()->stringValue(), "Frame size");
    film.changeCropTitle(true);
    EXPECT_EQ(film.getTitleTxt()->stringValue(), "Crop size");
    EXPECT_DOUBLE_EQ(film.getTitleTxt()->font().pointSize(), 13);

    ZEZ1800_UI_Adv_FavoritePopup favourite;
    EXPECT_TRUE(favourite.getTitleTxt()->font().isBold());
    EXPECT_EQ(favourite.getPopupBT()->autoresizingMask(), static_cast<unsigned>(ui::ViewMinYMargin));

    ZEZ1800_UI_Adv_RemoveDustPopup dust;
    EXPECT_FALSE(dust.getLuneImageView());
    EXPECT_EQ(dust.getLuneImageViewRect(), Rect());
    // There is no picture view yet, so this rect is dropped. The check after setLuneImage sees the
    // starting frame (0, 0, 50, 25) and not (1, 2, 3, 4).
    dust.setLuneImageViewRect(1, 2, 3, 4);
    dust.setHidden(true);
    EXPECT_TRUE(dust.isHidden());
    dust.setLuneImage("RemoveDust_on");
    ASSERT_TRUE(dust.getLuneImageView());
    EXPECT_EQ(dust.getLuneImageViewRect(), Rect(0, 0, 50, 25));
    EXPECT_TRUE(showsPicture(dust.getLuneImageView()->image().get(), "RemoveDust_on"));
    dust.setHidden(false);
    EXPECT_FALSE(dust.getLuneImageView()->isHidden());
    // An unknown name takes the earlier picture away and does not leave the old one standing. The
    // view itself stays, so its frame and hidden state are kept.
    dust.setLuneImage("NoSuchPicture");
    EXPECT_FALSE(dust.getLuneImageView()->image()) << "no picture, no error";

    ZEZ1800_UI_Adv_OrientationButton orientation;
    // The first name is the picture shown at once, the second the one that changeImage(true)
    // switches to. Hiding the widget has to hide picture and button alike, as they are separate
    // views.
    orientation.setImage("BtnUpArrow", "BtnDownArrow");
    EXPECT_TRUE(showsPicture(orientation.getImageView()->image().get(), "BtnUpArrow"));
    orientation.changeImage(true);
    EXPECT_TRUE(showsPicture(orientation.getImageView()->image().get(), "BtnDownArrow"));
    orientation.setHidden(true);
    EXPECT_TRUE(orientation.getImageView()->isHidden());
    EXPECT_TRUE(orientation.getPushBT()->isHidden());

    ZEZ1800_UI_Adv_ImageView link;
    link.setImage("CHAIN", 5, 6, 40, 12);
    EXPECT_EQ(link.getImageViewRect(), Rect(5, 6, 40, 12));
    EXPECT_EQ(link.getImageView()->imageScaling(), ui::ImageScaleAxesIndependently);
    EXPECT_TRUE(showsPicture(link.getImageView()->image().get(), "CHAIN"));

    ZEZ1800_UI_Adv_DateSizeTextField size;
    size.setTxtFValue(std::string("1.2 MB"), ui::Color::redColor());
    // Both arguments left out must change nothing, so text and colour can be updated independently
    // of each other.
    size.setTxtFValue(std::nullopt, std::nullopt);
    EXPECT_EQ(size.getTxtF()->stringValue(), "1.2 MB");
    EXPECT_EQ(size.getTxtF()->textColor(), ui::Color::redColor());
    size.setEnabled(false);
    EXPECT_EQ(size.getTxtF()->textColor(), ui::Color::disabledControlTextColor());
    size.setEnabled(true);
    EXPECT_EQ(size.getTxtF()->textColor(), ui::Color::disabledControlTextColor()) << "the creator restores it";
    // Disabling this display is a matter of colour: the inner field itself stays enabled, and it
    // is never editable.
    EXPECT_TRUE(size.getTxtF()->isEnabled());
    EXPECT_FALSE(size.getTxtF()->isEditable());

    ZEZ1800_UI_FAV_SetNameTextF name;
    EXPECT_TRUE(name.getTextF()->textFieldCell()->isScrollable());
    EXPECT_FALSE(name.getTextF()->textFieldCell()->wraps());
    EXPECT_TRUE(name.getTextF()->isSelectable());
    EXPECT_TRUE(posts.empty());
}

TEST_F(uim_adv_widgets, TheFixedRatioButtonShowsThePictureOfTheStateTheClickLeft) {
    ZEZ1800_UI_Adv_FixesRatioButton ratio;
    ratio.setIconBTRect(10, 10, 30, 25);
    // Each set starts with the picture for the pointer over the button. That is the one checked
    // below, because the pointer still rests on the button after a click.
    ratio.setIconBTOnImage("BtnFixedOn_on", "BtnFixedOn_off", "BtnFixedOn_d");
    ratio.setIconBTOffImage("BtnFixedOff_on", "BtnFixedOff_off", "BtnFixedOff_d");
    put({ratio.getIconOnOffBT()});
    EXPECT_FALSE(ratio.isOnState());
    // The picture is compared after the click has changed the state: a widget that chose it before
    // the change would show the off set here.
    clickOn(*ratio.getIconOnOffBT());
    EXPECT_TRUE(ratio.isOnState());
    // The pointer is over it: the on set's pointer-over picture.
    EXPECT_TRUE(showsPicture(ratio.getIconOnOffBT()->image().get(), "BtnFixedOn_on"));
    clickOn(*ratio.getIconOnOffBT());
    EXPECT_FALSE(ratio.isOnState());
    EXPECT_TRUE(showsPicture(ratio.getIconOnOffBT()->image().get(), "BtnFixedOff_on"));
    // Switching on and switching off give two identical entries: neither name nor object tells the
    // new state, so an observer has to ask the widget for it.
    EXPECT_EQ(posts, (std::vector<Post>{{kAdvFixesRatioChangePost, ratio.getIconOnOffBT().get()},
                                        {kAdvFixesRatioChangePost, ratio.getIconOnOffBT().get()}}));
}

TEST_F(uim_adv_widgets, AnOutputWidthEditEndedWithoutAChangeStillPosts) {
    ZEZ1800_UI_Adv_OutputSizeWidth width;
    width.setNumberTxtFRect(10, 10, 80, 22);
    width.setIntValue(210);
    put({width.getNumberTxtF()});
    // Gives the field the focus and types nothing. The Tab that follows ends an edit in which 210
    // was never touched, and the post comes from the cell's setting to send its action on end
    // editing.
    clickOn(*width.getNumberTxtF());
    driver.key("\t");
    EXPECT_EQ(posts, (std::vector<Post>{{kAdvOutputWidthChangePost, width.getNumberTxtF().get()}}));
    EXPECT_EQ(width.getIntValue(), 210);
}

TEST_F(uim_adv_widgets, TheResolutionMenusComeFromTheListThatApplies) {
    // Reaches beyond the limits tested below, so each case has something to cut: 4800 and 9600 lie
    // above the platen maximum of 2400.
    const cf::Array general = numbers({75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800, 9600});
    struct Case {
        const char* what;
        bool mfp;
        // A pointer to the switch method, so that one loop can run the four menus with the same
        // set-up.
        void (ZEZ1800_UI_Adv_ResComboBox::*menu)();
        std::vector<int> numbers;
    };
    // The platen stops at its maximum of 2400, feeder and multi-crop at 600, while film runs to
    // 9600 whatever the platen maximum. The MFP flag drops 100, 200 and 400 from the first three,
    // but for film it drops what is below 300 and keeps 400.
    const std::vector<Case> cases = {
        {"platen",
         false,
         &ZEZ1800_UI_Adv_ResComboBox::setPlatenModeMenu,
         {75, 100, 150, 200, 300, 400, 600, 1200, 2400}},
        {"platen MFP", true, &ZEZ1800_UI_Adv_ResComboBox::setPlatenModeMenu, {75, 150, 300, 600, 1200, 2400}},
        {"feeder", false, &ZEZ1800_UI_Adv_ResComboBox::setADFModeMenu, {75, 100, 150, 200, 300, 400, 600}},
        {"feeder MFP", true, &ZEZ1800_UI_Adv_ResComboBox::setADFModeMenu, {75, 150, 300, 600}},
        {"multi-crop", false, &ZEZ1800_UI_Adv_ResComboBox::setMultiCropMenu, {75, 100, 150, 200, 300, 400, 600}},
        {"multi-crop MFP", true, &ZEZ1800_UI_Adv_ResComboBox::setMultiCropMenu, {75, 150, 300, 600}},
        {"film",
         false,
         &ZEZ1800_UI_Adv_ResComboBox::setFilmModeMenu,
         {75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800, 9600}},
        {"film MFP", true, &ZEZ1800_UI_Adv_ResComboBox::setFilmModeMenu, {300, 400, 600, 1200, 2400, 4800, 9600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new box for each case, so no list, flag or menu of an earlier case can supply the
        // numbers.
        ZEZ1800_UI_Adv_ResComboBox box;
        // Maximum, MFP flag, unit and list are all set before the menu switch, which builds
        // numbers and titles from them.
        box.setPlatenMaxResolusion(2400);
        box.setVerion12MFP(c.mfp);
        box.setUnitString("dpi");
        box.setAllMenuNumList(general);
        (box.*c.menu)();
        EXPECT_EQ(shown(box), c.numbers);
        EXPECT_EQ(box.getPopupBT()->itemTitleAtIndex(0), std::to_string(c.numbers.front()) + " dpi");
    }

    // A per-source list is shown whole; an empty one keeps the earlier list.
    ZEZ1800_UI_Adv_ResComboBox box;
    EXPECT_FALSE(box.isPlatenModeMenu() || box.isMultiCropMenu() || box.isFilmModeMenu() || box.isADFModeMenu());
    // The maximum is set to 1200 to show that it does not cut a per-source list: 9600 stays in the
    // platen menu below, where the general list would have been limited.
    box.setPlatenMaxResolusion(1200);
    box.setUnitString("dpi");
    // A missing unit keeps the earlier one, so the titles below still end in "dpi".
    box.setUnitString(std::nullopt);
    box.setPlatenMenuNumList(numbers({100, 9600}));
    box.setPlatenModeMenu();
    EXPECT_EQ(shown(box), (std::vector<int>{100, 9600}));
    EXPECT_EQ(titles(box), (std::vector<std::string>{"100 dpi", "9600 dpi"}));
    // Neither an empty list nor a missing one replaces what is there. The menu is switched again
    // afterwards, because setting a list does not rebuild it.
    box.setPlatenMenuNumList(cf::Array());
    box.setPlatenMenuNumList(std::nullopt);
    box.setPlatenModeMenu();
    EXPECT_EQ(shown(box), (std::vector<int>{100, 9600}));
    // Numeric strings count as their value; the feeder falls back on the platen list under 600.
    cf::Array strings;
    strings.push_back(cf::Value(std::string("300")));
    strings.push_back(cf::Value(150));
    // This list is not empty, so it does replace 100 and 9600. The feeder menu then shows 300,
    // 150: both are within its limit, and the order is that of the list, not sorted.
    box.setPlatenMenuNumList(strings);
    box.setADFModeMenu();
    EXPECT_EQ(shown(box), (std::vector<int>{300, 150}));
    // No list at all: an empty menu.
    ZEZ1800_UI_Adv_ResComboBox bare;
    bare.setFilmModeMenu();
    EXPECT_TRUE(shown(bare).empty());
    // Exactly one mode flag after each switch.
    box.setFilmModeMenu();
    // The flags are checked as a group after each switch, since a switch that set its own flag
    // without clearing the previous one would leave two of them true.
    EXPECT_TRUE(box.isFilmModeMenu());
    EXPECT_FALSE(box.isPlatenModeMenu() || box.isMultiCropMenu() || box.isADFModeMenu());
    box.setMultiCropMenu();
    EXPECT_TRUE(box.isMultiCropMenu());
    EXPECT_FALSE(box.isPlatenModeMenu() || box.isFilmModeMenu() || box.isADFModeMenu());
}

TEST_F(uim_adv_widgets, TheResolutionFieldTakesFiveDigitsWithoutSignAndPostsWhatIsTyped) {
    ZEZ1800_UI_Adv_ResComboBox box;
    box.setNumberTxtFRect(10, 10, 60, 22);
    box.setPopupBTRect(72, 10, 20, 22);
    box.setUnitString("dpi");
    box.setAllMenuNumList(numbers({300, 600}));
    box.setPlatenModeMenu();
    box.setIntValue(300);
    put({box.getNumberTxtF(), box.getPopupBT()});
    // The number belongs in the text field beside the button, so the button does not take over the
    // chosen item as its own face.
    EXPECT_FALSE(box.getPopupBT()->popUpCell()->usesItemFromMenu());
    EXPECT_EQ(box.getPopupBT()->popUpCell()->arrowPosition(), ui::PopUpArrowAtBottom);
    // Choosing an item leaves the field to the advanced mode.
    driver.choose(box.getPopupBT().get(), 1);
    EXPECT_EQ(box.getIntValue(), 300);
    // The button already answers 600 while the field still shows 300. Whoever handles the post has
    // to carry the number over.
    EXPECT_EQ(box.getRepresentedNumber(), 600);
    posts.clear();

    // Empties the field, so that the result below is made of typed characters alone and not joined
    // to the 300 set earlier. The nullopt call then has to leave it empty.
    box.setStringValue(std::string(""));
    box.setStringValue(std::nullopt);
    // The minus is refused, 1 to 5 fill the field, and 6 finds it full, which leaves "12345".
    typeInto(*box.getNumberTxtF(), "-123456", "\r");
    EXPECT_EQ(box.getStringValue(), "12345") << "no sign, at most five characters";
    // Closes the edit before the value is reset and the record emptied, so that a post caused by
    // its end cannot be counted with the next one.
    window->makeFirstResponder(nullptr);
    box.setStringValue(std::string(""));
    posts.clear();
    typeInto(*box.getNumberTxtF(), "700", "\r");
    // 700 is not among the menu's 300 and 600, yet it stays in the field and is posted.
    EXPECT_EQ(box.getIntValue(), 700) << "not checked here";
    EXPECT_EQ(posts, (std::vector<Post>{{kAdvResolusionChangePost, box.getNumberTxtF().get()}}));
    box.setEnabled(false);
    EXPECT_FALSE(box.getNumberTxtF()->isEnabled());
    EXPECT_FALSE(box.getPopupBT()->isEnabled());
}

TEST_F(uim_adv_widgets, TheMagnificationStopsAtItsEndsAndPostsAfterTheFieldShowsTheValue) {
    ZEZ1800_UI_Adv_Magnifications mag;
    mag.setNumberTxtFRect(10, 10, 60, 22);
    mag.setStepperRect(72, 8, 15, 27);
    put({mag.getNumberTxtF(), mag.getStepper(), mag.getUnitTxt()});
    std::vector<std::string> seen;
    // A second observer beside the fixture's, limited to this stepper. It reads the field during
    // the post, which is the only moment that shows whether the field was updated before or after
    // posting.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, kAdvMagnificationStepperPost, mag.getStepper().get(),
        [&](const ns::Notification&) { seen.push_back(mag.getStringValue()); });
    mag.setIntValue(300);
    EXPECT_EQ(mag.getStringValue(), "300");
    // Setting the number moves the stepper too. A step counts on from the stepper's own value, so
    // the 301 below depends on both agreeing on 300.
    EXPECT_EQ(mag.getStepper()->intValue(), 300);
    stepUp(*mag.getStepper());
    EXPECT_EQ(mag.getStringValue(), "301");
    struct Case {
        int max, start;
        bool up;
        int after;
    };
    // Two cases push up at the top, once at 19200 and once at a maximum lowered to 1000, and stay
    // there. At the lower end 25 stays 25, while 26 still has room for one step down to 25.
    for (const Case& c : std::vector<Case>{{ZEZ1800_UI_Adv_Magnifications::kMaxValue, 19200, true, 19200},
                                           {1000, 1000, true, 1000},
                                           {1000, 25, false, 25},
                                           {1000, 26, false, 25}}) {
        mag.setMaxValue(c.max);
        mag.setIntValue(c.start);
        if (c.up)
            stepUp(*mag.getStepper());
        else
            stepDown(*mag.getStepper());
        EXPECT_EQ(mag.getIntValue(), c.after) << c.start;
        // The field is read from inside the post. A widget that posted first and updated the field
        // later would have recorded the start value, 26, in the last case.
        EXPECT_EQ(seen.back(), std::to_string(c.after)) << "the field showed it at the post";
    }
    // One step from 300 and the four cases make five, so a click that cannot move the value any
    // further still posts.
    EXPECT_EQ(seen.size(), 5u);
    mag.setDoubleValue(150.0);
    EXPECT_DOUBLE_EQ(mag.getDoubleValue(), 150.0);
    // A missing string is ignored and the field keeps 150, here read back as an integer.
    mag.setStringValue(std::nullopt);
    EXPECT_EQ(mag.getIntValue(), 150);
    mag.setEnabled(false);
    EXPECT_FALSE(mag.getStepper()->isEnabled());
    EXPECT_FALSE(mag.getNumberTxtF()->isEnabled());
}

TEST_F(uim_adv_widgets, ExposureStepperClicksPostOnlyAtTheRelease) {
    ZEZ1800_UI_Adv_ExposureField exposure;
    exposure.setNumberTxtFRect(10, 10, 60, 22);
    exposure.setStepperRect(72, 8, 19, 27);
    exposure.setIntValue(100);
    put({exposure.getNumberTxtF(), exposure.getStepper(), exposure.getUnitTxt()});
    // Held: the stepper repeats and the field follows each step; one post, at the release.
    driver.advance(1);
    // The point (9, 23) is in the upper half of the 27 high stepper, so holding it counts up. More
    // than one step must follow, as 101 would be the result of a plain click.
    driver.hold(window.get(), in(*exposure.getStepper(), {9, 23}), 1.5);
    EXPECT_GT(exposure.getIntValue(), 101) << "several steps";
    EXPECT_EQ(posts, (std::vector<Post>{{zez1800::kAdvExposureStepperPost, exposure.getStepperCell().get()}}));
    // After the repeats the text and the stepper have to agree, or the next step would start from
    // a number the user does not see.
    EXPECT_EQ(exposure.getStringValue(), std::to_string(exposure.getStepper()->intValue()));
    // 200 is the upper end: the click leaves the value alone, but its release still posts once, as
    // the magnification stepper does at its ends.
    exposure.setIntValue(200);
    posts.clear();
    stepUp(*exposure.getStepper());
    EXPECT_EQ(exposure.getIntValue(), 200);
    EXPECT_EQ(posts.size(), 1u);

    exposure.setEnabled(false);
    // The unit text shows the disabled state by colour, and here setEnabled(true) restores the
    // normal colour by itself, unlike the data-size display, where the owner has to.
    EXPECT_EQ(exposure.getUnitTxt()->textColor(), ui::Color::disabledControlTextColor());
    EXPECT_FALSE(exposure.getStepper()->isEnabled());
    exposure.setEnabled(true);
    EXPECT_EQ(exposure.getUnitTxt()->textColor(), ui::Color::controlTextColor());
    exposure.setHidden(true);
    EXPECT_TRUE(exposure.isHidden());
    EXPECT_TRUE(exposure.getUnitTxt()->isHidden());
    EXPECT_EQ(exposure.getNumberTxtF()->actionMask(), ui::AnyEventMask);
}

TEST_F(uim_adv_widgets, ExposureButtonsShowAndEnableTheButtonThatCanAct) {
    ZEZ1800_UI_Adv_ExposureButtons buttons;
    // The first three values are the set-up, the last four what must follow for apply and reset.
    // Shown and enabled are kept apart because a hidden button can still be enabled.
    struct Case {
        bool two, hidden, on;
        bool applyShown, applyEnabled, resetShown, resetEnabled;
    };
    // The state decides which button is enabled: on enables reset, off enables apply. One-button
    // mode shows just the enabled one, two-button mode shows both. Hidden shows neither, yet the
    // enabling still follows the state, as in the last two cases.
    const std::vector<Case> cases = {
        {false, false, true, false, false, true, true}, {false, false, false, true, true, false, false},
        {true, false, true, true, false, true, true},   {true, false, false, true, true, true, false},
        {false, true, true, false, false, false, true}, {false, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.two) + std::to_string(c.hidden) + std::to_string(c.on));
        ZEZ1800_UI_Adv_ExposureButtons b;
        b.setTwoButtons(c.two);
        b.setHidden(c.hidden);
        // Set after setHidden on purpose: changing the state of a hidden widget must not bring a
        // button back into view.
        b.setOnState(c.on);
        EXPECT_EQ(!b.getApplyBT()->isHidden(), c.applyShown);
        EXPECT_EQ(b.getApplyBT()->isEnabled(), c.applyEnabled);
        EXPECT_EQ(!b.getResetBT()->isHidden(), c.resetShown);
        EXPECT_EQ(b.getResetBT()->isEnabled(), c.resetEnabled);
        EXPECT_EQ(b.isOnState(), c.on);
    }
    // Both disabled (a scan under way) leave the state as it was set.
    for (const bool on : {false, true}) {
        ZEZ1800_UI_Adv_ExposureButtons b;
        // With both buttons disabled, neither tells the state any more, so the widget has to
        // answer from what was set and not from which button is enabled.
        b.setOnState(on);
        b.setEnabled(false);
        EXPECT_EQ(b.isOnState(), on);
    }
    // Showing again shows both, also in one-button mode, until the next setOnState.
    buttons.setTwoButtons(false);
    buttons.setOnState(true);
    buttons.setHidden(true);
    buttons.setHidden(false);
    EXPECT_FALSE(buttons.getApplyBT()->isHidden());
    EXPECT_FALSE(buttons.getResetBT()->isHidden());

    EXPECT_FALSE(buttons.isCropTitle());
    // Each title setter shows its title and also makes it the current kind, so isCropTitle follows
    // the last call. changeCropTitle then goes back to a title stored earlier.
    buttons.setTitleTxtTitleForCrop("Crop");
    EXPECT_TRUE(buttons.isCropTitle());
    buttons.setTitleTxtTitleForFrame("Frame");
    EXPECT_FALSE(buttons.isCropTitle());
    EXPECT_EQ(buttons.getTitleTxt()->stringValue(), "Frame");
    buttons.changeCropTitle(true);
    EXPECT_EQ(buttons.getTitleTxt()->stringValue(), "Crop");
    EXPECT_TRUE(buttons.isCropTitle());
}

TEST_F(uim_adv_widgets, AnOpenButtonClickedInTheOnStateIsOffShowsTheOffPictureAndPostsOnce) {
    ZEZ1800_UI_Adv_ScanSettingOpenButton open;
    open.setPushBTRect(10, 10, 24, 24);
    // The first picture belongs to the on state, in which a new widget starts, and the second to
    // the off state.
    open.setPushBTImage("BT_SPREAD", "BT_FOLD");
    EXPECT_EQ(open.getPushBT()->buttonCell()->bezelStyle(), ui::ShadowlessSquareBezelStyle);
    EXPECT_EQ(open.getPushBT()->buttonCell()->buttonType(), ui::MomentaryPushInButton);
    EXPECT_FALSE(open.getPushBT()->ignoresMultiClick());
    EXPECT_EQ(open.getPushBT()->buttonCell()->imagePosition(), ui::ImageOnly);
    put({open.getPushBT()});
    EXPECT_TRUE(open.isOnState());
    EXPECT_TRUE(showsPicture(open.getPushBT()->image().get(), "BT_SPREAD"));
    // The click switches the state over before the checks run: off with the second picture and a
    // single post. The next click has to bring the first picture back and post once more, which
    // makes two.
    clickOn(*open.getPushBT());
    EXPECT_FALSE(open.isOnState());
    EXPECT_TRUE(showsPicture(open.getPushBT()->image().get(), "BT_FOLD"));
    EXPECT_EQ(posts, (std::vector<Post>{{kAdvScanSettingOpenPost, open.getPushBT().get()}}));
    clickOn(*open.getPushBT());
    EXPECT_TRUE(open.isOnState());
    EXPECT_TRUE(showsPicture(open.getPushBT()->image().get(), "BT_SPREAD"));
    EXPECT_EQ(posts.size(), 2u);
    // Switching by code changes the picture as well, so picture and state stay together without a
    // click.
    open.setOnState(false);
    EXPECT_TRUE(showsPicture(open.getPushBT()->image().get(), "BT_FOLD"));
}

TEST_F(uim_adv_widgets, SectionsHoldItemsAndKeepTheirHeights) {
    ZEZ1800_UI_Adv_ExposureView exposure;
    EXPECT_FALSE(exposure.hasHighQualityPopup());
    EXPECT_DOUBLE_EQ(exposure.getFullHeight(), 0);
    // The two heights are plain stored values: nothing is resized by setting them, and whoever
    // opens or closes the section reads them back.
    exposure.setFullHeight(120);
    exposure.setCloseHeight(24);
    exposure.setHasHighQualityPopup(true);
    EXPECT_DOUBLE_EQ(exposure.getFullHeight(), 120);
    EXPECT_DOUBLE_EQ(exposure.getCloseHeight(), 24);
    EXPECT_TRUE(exposure.hasHighQualityPopup());
    auto item = std::make_shared<NoFocusTextFieldC1400>();
    exposure.setViewRect(0, 0, 300, 120);
    // Makes the item a subview of the section's view and gives it its frame, in the coordinates of
    // that view.
    exposure.setItem(item, Rect(5, 6, 70, 17));
    EXPECT_EQ(item->superview(), exposure.getView().get());
    EXPECT_EQ(item->frame(), Rect(5, 6, 70, 17));
    exposure.setHidden(true);
    EXPECT_TRUE(exposure.isHidden());

    ZEZ1800_UI_Adv_ScrollView column(0, 0, 320, 200);
    EXPECT_TRUE(column.getScrollView()->hasVerticalScroller());
    EXPECT_EQ(column.getScrollView()->borderType(), ui::BezelBorder);
    EXPECT_EQ(column.getScrollView()->autoresizingMask(), static_cast<unsigned>(ui::ViewHeightSizable));
    // Sizes the document inside the scroll view and not the scroll view itself: 400 high in a
    // frame of 200, so there is something to scroll. getViewRect at the end answers this rect.
    column.setViewRect(0, 0, 300, 400);
    // A section goes into the column as an item like any other, through its view. The items are
    // set first and endScrollView comes last; after it the document view is in the scroll view.
    column.setItem(exposure.getView(), Rect(0, 10, 300, 120));
    column.endScrollView();
    EXPECT_EQ(column.getScrollView()->documentView(), column.getDocumentView());
    EXPECT_EQ(column.getViewRect(), Rect(0, 0, 300, 400));
}

// Pins down the base widgets the advanced ones are built on: their starting frames, empty values
// and own names. A subclass or a test that sets no frame relies on these.
TEST_F(uim_adv_widgets, TheBaseWidgetsStartAsTheyShouldAndTheThumbnailPairPostsItsOwnNames) {
    ZEZ1800_UI_NumberTextField number;
    EXPECT_EQ(number.getNumberTxtF()->frame(), Rect(20, 70, 150, 25));
    EXPECT_EQ(number.getNumberTxtF()->stringValue(), "");
    // The base field posts nothing by itself, which is why the size fields give it a target and an
    // action in their constructor.
    EXPECT_FALSE(number.getNumberTxtF()->action()) << "no action of its own";
    EXPECT_FALSE(number.getImageView()->image());
    number.setIntValue(42);
    EXPECT_EQ(number.getIntValue(), 42);
    // Only the field is disabled; the title beside it keeps its enabled state.
    number.setEnabled(false);
    EXPECT_FALSE(number.getNumberTxtF()->isEnabled());
    EXPECT_TRUE(number.getTitleTxt()->isEnabled());

    ZEZ1800_UI_TextField text;
    EXPECT_EQ(text.getTextF()->stringValue(), "");
    ZEZ1800_UI_IconBezelButton bezel;
    EXPECT_EQ(bezel.getIconBT()->frame(), Rect(10, 10, 30, 25));
    ZEZ1800_UI_IconOnOffButton onOff;
    EXPECT_EQ(onOff.getIconOnOffBT()->frame(), Rect(10, 10, 30, 25));
    ZEZ1800_UI_ColorPushButton colour;
    EXPECT_EQ(colour.getColorPushBT()->frame(), Rect(10, 10, 30, 25));

    ZEZ1800_UI_NextThumbnailButton pair;
    pair.setBackBTRect(Rect(10, 10, 24, 24));
    pair.setNextBTRect(Rect(40, 10, 24, 24));
    pair.setNextBTImage("BtnNextThumb_On", "BtnNextThumb_Off", "BtnNextThumb_Down", "");
    // The plain pair, not the advanced one, so the posts must carry the base names. The fixture
    // hears them thanks to the last two entries of kAllNames.
    put({pair.getNextBT(), pair.getBackBT()});
    clickOn(*pair.getNextBT());
    clickOn(*pair.getBackBT());
    EXPECT_EQ(posts, (std::vector<Post>{{"NextThumbnailPost", pair.getNextBT().get()},
                                        {"BackThumbnailPost", pair.getBackBT().get()}}));
}

}  // namespace
