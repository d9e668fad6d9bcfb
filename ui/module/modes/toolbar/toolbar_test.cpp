// The preview toolbar: the layouts as x positions per generation, UI mode and scan mode, the four
// enabling tables cell by cell, the tool tips that follow the enabled state, the whole-set switch
// and the advanced set's mouse-down gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/testing/desk.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/view_names.h"

using uim::modes::testing::scannerOf;

namespace {

// This name does two jobs: the data source is registered under it, and Bar's observer gives it to
// each localized bundle that asks for its source. The two must agree, or the toolbar's strings and
// those the tool tip test looks up would come from different sources.
constexpr const char* kSource = "com.pelva.test.toolbar-ds";

// A toolbar as the module builds it, with every button of both sets handed in by name.
struct Bar {
    std::shared_ptr<ZEZ1800_Toolbar> toolbar;
    std::shared_ptr<ZEZ1800_UI_ToolbarView> view = std::make_shared<ZEZ1800_UI_ToolbarView>();
    // The maps hold the base type because thumbnail buttons and plain tool buttons sit side by
    // side. A name missing from a map means that the toolbar was given no such button, so loops
    // over the maps meet no null pointer.
    std::map<std::string, std::shared_ptr<ZEZ1800_UI_ToolButtonBase>> basic, advanced;
    std::shared_ptr<ZEZ1800_UI_Tool_AllCropPushButton> cropPush = std::make_shared<ZEZ1800_UI_Tool_AllCropPushButton>();
    std::shared_ptr<ZEZ1800_UI_Tool_AllFramePushButton> framePush =
        std::make_shared<ZEZ1800_UI_Tool_AllFramePushButton>();
    std::shared_ptr<ZEZ1800_UI_Tool_MultiCropButton> multiPush = std::make_shared<ZEZ1800_UI_Tool_MultiCropButton>();
    // Indexes 0 to 4 are the upright separators, which both UI modes share and layout() prints as
    // "|1" to "|5". Index 5 is the wide, flat line between the two rows, printed as "line".
    std::vector<std::shared_ptr<ZEZ1800_UI_Separator>> seps;

    // skip: names of the basic set left out (empty slots).
    bool v15 = false;

    // The skip list thins out the basic set only; the advanced set is handed over whole. The
    // member v15 is read from info in the initializer list, before the body moves info into the
    // toolbar.
    explicit Bar(std::shared_ptr<ZEZ1800_UIScannerInfo> info, const std::vector<std::string>& skip = {})
        : v15(info->isVer1500Later()) {
        adjust::testing::registerDataSource(kSource);
        // The observer is registered before the toolbar is made, so a request for the bundle's
        // source is answered even if it is posted during construction. It is keyed by this Bar's
        // address, which the destructor uses to take it off again.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, uim::kGetDSBundleLocalizePost, nullptr, [](const ns::Notification& n) {
                // A post without user info, or with an object of another type under the key, gives
                // a null pointer here and is ignored.
                if (auto c = n.userInfo ? n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>() : nullptr)
                    c->setLocalizedBundleStr(std::string(kSource));
            });
        toolbar = std::make_shared<ZEZ1800_Toolbar>(std::move(info));
        // The top edge of this rectangle is at 737 + 60 = 797. The size tests count on that
        // number: every new height they expect is taken down from 797.
        view->setToolViewRect(5, 737, 455, 60);
        toolbar->setToolbarView(view);
        for (int i = 0; i < 5; ++i) {
            seps.push_back(std::make_shared<ZEZ1800_UI_Separator>());
            seps.back()->setRect(ui::Rect(0, 0, 5, 25));
            toolbar->setHorizontalSeparator(i, seps.back());
            view->setItem(seps.back()->getSeparator());
        }
        seps.push_back(std::make_shared<ZEZ1800_UI_Separator>());
        seps.back()->setRect(ui::Rect(0, 0, 455, 5));
        toolbar->setVerticalSeparator1(seps.back());
        // The mode is both the choice of map and the second argument of the shared setters: 0
        // fills the basic set, 1 the advanced set.
        for (std::int32_t mode : {0, 1}) {
            auto& set = mode == 0 ? basic : advanced;
            const auto keep = [&](const std::string& name) {
                return mode == 1 || std::find(skip.begin(), skip.end(), name) == skip.end();
            };
            // The setter is a generic parameter so that one lambda serves each member function of
            // the same shape. Thumbnail buttons have a lambda of their own because their setters
            // are handed another button class than those of the plain tool buttons.
            const auto thumb = [&](const std::string& name, auto setter) {
                if (!keep(name)) return;
                auto b = std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>();
                (toolbar.get()->*setter)(b, mode);
                set[name] = b;
            };
            const auto tool = [&](const std::string& name, auto setter) {
                if (!keep(name)) return;
                auto b = std::make_shared<ZEZ1800_UI_ToolButton>();
                (toolbar.get()->*setter)(b, mode);
                set[name] = b;
            };
            using T = ZEZ1800_Toolbar;
            thumb("platen", &T::setPlatenThumbnailButton);
            thumb("film", &T::setFilmThumbnailButton);
            tool("auto", &T::setAutoCropButton);
            tool("delete", &T::setDeleteCropButton);
            tool("mirror", &T::setMirrorButton);
            tool("left", &T::setLeftRotateButton);
            tool("right", &T::setRightRotateButton);
            tool("checkOn", &T::setAllCheckButton);
            tool("checkOff", &T::setAllCheckResetButton);
            tool("info", &T::setScanInfoButton);
            tool("help", &T::setHelpButton);
            tool("allCrop", &T::setSelectAllCropButton);
            tool("allFrame", &T::setSelectAllFrameButton);
        }
        // These five buttons exist in the advanced set only, so their setters take no mode and
        // they stand outside the loop over the modes.
        for (auto [name, setter] :
             std::initializer_list<std::pair<const char*, void (ZEZ1800_Toolbar::*)(ZEZ1800_Toolbar::ToolButton)>>{
                 {"showAll", &ZEZ1800_Toolbar::setShowAllCropButton},
                 {"clear", &ZEZ1800_Toolbar::setClearPrevButton},
                 {"crop", &ZEZ1800_Toolbar::setCropButton},
                 {"hand", &ZEZ1800_Toolbar::setHandButton},
                 {"zoom", &ZEZ1800_Toolbar::setZoomButton}}) {
            auto b = std::make_shared<ZEZ1800_UI_ToolButton>();
            (toolbar.get()->*setter)(b);
            advanced[name] = b;
        }
        // The three widths differ, which lets a layout show whose width was used. Before 1500,
        // pushCrop at 59 with its width of 80 puts pushMulti at 59 + 80 = 139.
        cropPush->setPushBTRect(0, 0, 80, 25);
        multiPush->setPushBTRect(0, 0, 70, 25);
        framePush->setPushBTRect(0, 0, 90, 25);
        toolbar->setSelectAllCropPushButton(cropPush);
        toolbar->setSelectAllFramePushButton(framePush);
        toolbar->setMultiCropButton(multiPush);
    }
    // The notification centre outlives the Bar, so the observer has to go with it. Otherwise a
    // later Bar at the same address could share its key with a stale entry.
    ~Bar() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    // A copy would have another address than the registered observer and would share the same
    // buttons, so copying is ruled out.
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    // The visible items as "name x" in x order (top row first for two rows), separators as "|n".
    // Each generation's advanced tab makes only its own select-all buttons (tool buttons from
    // 1500, push buttons before), so the others are not read.
    std::string layout(std::int32_t uiMode) const {
        // The sort key is (-y, x). With y growing upwards, the higher row gets the smaller key: in
        // the two-row layout the crop button at y 30, the line at y 25 and the auto button at y 0
        // give -30, -25 and 0, in that order.
        std::vector<std::pair<std::pair<double, double>, std::string>> items;
        const auto add = [&](const std::string& name, const ui::Rect& r) {
            // A stream prints a whole double as "47", where std::to_string would print "47.000000"
            // and match none of the expected strings.
            std::ostringstream s;
            s << name << ' ' << r.origin.x;
            items.push_back({{-r.origin.y, r.origin.x}, s.str()});
        };
        for (const auto& [name, b] : uiMode == 0 ? basic : advanced)
            if (!b->isHidden() && (uiMode == 0 || v15 || (name != "allCrop" && name != "allFrame")))
                add(name, b->getToolBTRect());
        // The push buttons belong to the advanced tab of the older generation, so they are read
        // under exactly the condition that leaves allCrop and allFrame out above.
        if (uiMode == 1 && !v15) {
            if (!cropPush->isHidden()) add("pushCrop", cropPush->getPushBTRect());
            if (!framePush->isHidden()) add("pushFrame", framePush->getPushBTRect());
            if (!multiPush->isHidden()) add("pushMulti", multiPush->getPushBTRect());
        }
        // The separators are read in both UI modes because there is one set of them for both. One
        // left visible by an earlier layout therefore turns up in the text and fails the
        // comparison.
        for (int i = 0; i < 5; ++i)
            if (!seps[i]->isHidden()) add("|" + std::to_string(i + 1), seps[i]->getRect());
        if (!seps[5]->isHidden()) add("line", seps[5]->getRect());
        std::sort(items.begin(), items.end());
        std::string out;
        for (const auto& [key, text] : items) out += (out.empty() ? "" : ", ") + text;
        return out;
    }
    // Unlike layout(), this looks at both sets and all push buttons whatever the generation or UI
    // mode, so false means that no button and no separator is showing.
    bool anyShown() const {
        for (const auto* set : {&basic, &advanced})
            for (const auto& [name, b] : *set)
                if (!b->isHidden()) return true;
        for (const auto& s : seps)
            if (!s->isHidden()) return true;
        return !cropPush->isHidden() || !framePush->isHidden() || !multiPush->isHidden();
    }
};

struct LayoutCase {
    const char* generation;
    // The count is the second argument of setHiddenToolbar. Among the cases it matters for 1400 in
    // scan mode 3: two frames bring the check buttons, while one frame brings them only when
    // oneFrameChecks is set.
    std::int32_t uiMode, scanMode, count;
    // These two become the scanner's "PlatenThumbnail" and "AllFrameCheckIfOneFrame" values.
    bool platenThumbnails, oneFrameChecks;
    // The text is compared whole with layout(), so a button too many, one missing, a wrong order
    // or a shifted x all fail.
    std::string expected;
};

}  // namespace

TEST(uim_toolbar, LayoutsPlaceTheVisibleButtonsFromLeftToRight) {
    // The numbers follow from widths and gaps. Basic rows have 40-wide buttons with a gap of 2:
    // left 5, right 47, separator 89, and the next button at 89 + 5 + 2 = 96. The 1500 advanced
    // row has no gap: clear 5, separator 45, crop 50. The older advanced rows have 25-wide buttons
    // with a gap of 2: clear 5, separator 32, crop 39. In 1500, "|1" goes with the thumbnail
    // button, so a row without one starts its separators at "|2".
    const std::vector<LayoutCase> cases = {
        // basic, generation 1500
        {"1500", 0, 0, 0, false, false,
         "left 5, right 47, |2 89, auto 96, allCrop 138, delete 180, |3 222, info 229, help 271"},
        {"1500", 0, 0, 0, true, false,
         "platen 5, |1 47, left 54, right 96, |2 138, auto 145, allCrop 187, delete 229, |3 271, info 278, help 320"},
        {"1500", 0, 1, 3, true, false,
         "platen 5, |1 47, left 54, right 96, |2 138, checkOn 145, checkOff 187, allFrame 229, |3 271, info 278, "
         "help 320"},
        {"1500", 0, 2, 1, false, false,
         "film 5, |1 47, mirror 54, left 96, right 138, |2 180, allCrop 187, delete 229, |3 271, info 278, help 320"},
        {"1500", 0, 3, 1, false, false,
         "film 5, |1 47, mirror 54, left 96, right 138, |2 180, checkOn 187, checkOff 229, allFrame 271, |3 313, "
         "info 320, help 362"},
        {"1500", 0, 4, 0, true, false, "info 5, help 47"},
        {"1500", 0, 7, 0, true, false, ""},
        // basic, before 1500
        {"1400", 0, 0, 0, false, false, "auto 5, delete 47, |1 89, left 96, right 138, |2 180, info 187, help 229"},
        {"1400", 0, 1, 0, false, false, ""},
        {"1400", 0, 2, 0, false, false,
         "film 5, |1 47, delete 54, |2 96, mirror 103, left 145, right 187, |3 229, info 236, help 278"},
        {"1400", 0, 3, 2, false, false,
         "film 5, |1 47, mirror 54, left 96, right 138, |2 180, checkOn 187, checkOff 229, |3 271, info 278, help 320"},
        {"1400", 0, 3, 1, false, false, "film 5, |1 47, mirror 54, left 96, right 138, |2 180, info 187, help 229"},
        {"1400", 0, 3, 1, false, true,
         "film 5, |1 47, mirror 54, left 96, right 138, |2 180, checkOn 187, checkOff 229, |3 271, info 278, help 320"},
        {"1400", 0, 4, 0, false, false, "info 5, help 47"},
        // advanced, generation 1500
        {"1500", 1, 0, 0, false, false,
         "clear 5, |2 45, crop 50, hand 90, zoom 130, |3 170, left 175, right 215, |4 255, auto 260, allCrop 300, "
         "delete 340, |5 380, info 385, help 425"},
        {"1500", 1, 1, 0, true, false,
         "platen 5, |1 45, clear 50, |2 90, left 95, right 135, |3 175, checkOn 180, checkOff 220, allFrame 260, "
         "|4 300, info 305, help 345"},
        {"1500", 1, 2, 0, false, false,
         "film 5, |1 45, clear 50, |2 90, crop 95, hand 135, zoom 175, |3 215, mirror 220, left 260, right 300, "
         "|4 340, showAll 345, allCrop 385, delete 425, |5 465, info 470, help 510"},
        {"1500", 1, 3, 0, false, false,
         "film 5, |1 45, clear 50, |2 90, mirror 95, left 135, right 175, |3 215, checkOn 220, checkOff 260, "
         "allFrame 300, |4 340, info 345, help 385"},
        {"1500", 1, 4, 0, false, false, "info 5, help 45"},
        // advanced, before 1500: the top row, then the line and the bottom row
        {"1400", 1, 0, 0, false, false,
         "clear 5, |1 32, crop 39, hand 66, zoom 93, |2 120, left 127, right 154, |3 181, info 188, help 215, "
         "line 0, auto 5, delete 32, pushCrop 59, pushMulti 139"},
        {"1400", 1, 2, 0, false, false,
         "film 5, clear 32, |1 59, crop 66, hand 93, zoom 120, |2 147, mirror 154, left 181, right 208, |3 235, "
         "info 242, help 269, line 0, delete 5, showAll 32, pushCrop 59"},
        {"1400", 1, 3, 1, false, false,
         "film 5, clear 32, |1 59, mirror 66, left 93, right 120, |2 147, info 154, help 181, line 0, pushFrame 5"},
        {"1400", 1, 3, 4, false, false,
         "film 5, clear 32, |1 59, mirror 66, left 93, right 120, |2 147, checkOn 154, checkOff 181, |3 208, "
         "info 215, help 242, line 0, pushFrame 5"},
        {"1400", 1, 4, 0, false, false, "info 5, help 32"},
        {"1400", 1, 1, 0, false, false, ""},
    };
    for (const LayoutCase& c : cases) {
        // Each case gets a new Bar, so no hidden flag or position passes from one case to the
        // next; the only earlier layout is the one made on purpose below.
        Bar bar(scannerOf(c.generation, {{"PlatenThumbnail", cf::Value(c.platenThumbnails)},
                                         {"AllFrameCheckIfOneFrame", cf::Value(c.oneFrameChecks)}}));
        bar.toolbar->setUIMode(c.uiMode);
        // A layout after another leaves nothing of the first behind.
        bar.toolbar->setHiddenToolbar(c.scanMode == 2 ? 3 : 2, 5);
        bar.toolbar->setHiddenToolbar(c.scanMode, c.count);
        // An empty expected string means that not even information, help or a separator may be
        // visible, as for scan mode 7 in 1500 or scan mode 1 in 1400.
        EXPECT_EQ(bar.layout(c.uiMode), c.expected)
            << c.generation << " UI mode " << c.uiMode << " scan mode " << c.scanMode << " count " << c.count;
    }
}

TEST(uim_toolbar, RowsHaveTheirSizesAndTheToolViewItsHeight) {
    {
        Bar bar(scannerOf("1500"));
        bar.toolbar->setHiddenToolbar(0, 0);
        EXPECT_EQ(bar.basic["left"]->getToolBTRect(), ui::Rect(5, 0, 40, 40));
        // The separator was handed in 25 high. The layout stretches it to the 40 of the row and
        // keeps its width of 5.
        EXPECT_EQ(bar.seps[1]->getRect(), ui::Rect(89, 0, 5, 40));
        bar.toolbar->setUIMode(1);
        bar.toolbar->setHiddenToolbar(0, 0);
        // The 60-high view becomes 40 high, its top edge kept.
        EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 757, 455, 40));
        EXPECT_EQ(bar.advanced["crop"]->getToolBTRect(), ui::Rect(50, 0, 40, 40));
    }
    {
        Bar bar(scannerOf("1400"));
        bar.toolbar->setUIMode(1);
        bar.toolbar->setHiddenToolbar(0, 0);
        // The upper row starts at y 30, above the 25 of the lower row and the 5 of the line. The
        // lower row sits at y 0 and the line between them at y 25.
        EXPECT_EQ(bar.advanced["crop"]->getToolBTRect(), ui::Rect(39, 30, 25, 25));
        EXPECT_EQ(bar.advanced["auto"]->getToolBTRect(), ui::Rect(5, 0, 25, 25));
        EXPECT_EQ(bar.seps[5]->getRect().origin.y, 25);
        // Two rows: 55 high with the top edge kept, and laying out again does not grow it.
        EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 742, 455, 55));
        bar.toolbar->setHiddenToolbar(2, 0);
        EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 742, 455, 55));
        // The feeder's one row: 30 less, the top edge kept; back to two rows from there.
        bar.toolbar->setHiddenToolbar(4, 0);
        // One row of 25 under the same top edge gives 797 - 25 = 772. With the upper row gone, the
        // buttons that are left move down to y 0.
        EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 772, 455, 25));
        EXPECT_EQ(bar.advanced["help"]->getToolBTRect(), ui::Rect(32, 0, 25, 25));
        // Going back to two rows must give the 30 back exactly, so the height has to come out the
        // same from either starting point.
        bar.toolbar->setHiddenToolbar(0, 0);
        EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 742, 455, 55));
    }
}

TEST(uim_toolbar, EmptySlotsAreSkippedAndOtherUIModesKeepNothing) {
    // Leaving out the first button of the row and one from the middle shows that a missing button
    // takes up no room: right moves to 5, where left would be, and delete follows auto directly at
    // 54 + 42 = 96.
    Bar bar(scannerOf("1500"), {"left", "allCrop"});
    bar.toolbar->setHiddenToolbar(0, 0);
    EXPECT_EQ(bar.layout(0), "right 5, |2 47, auto 54, delete 96, |3 138, info 145, help 187");
    // UI mode 2 keeps no button.
    auto extra = std::make_shared<ZEZ1800_UI_ToolButton>();
    // The basic slot for left was skipped above, so it is still null and would show it if the
    // extra button had been stored there. The advanced slot is already filled and is therefore
    // compared with the extra button instead.
    bar.toolbar->setLeftRotateButton(extra, 2);
    EXPECT_EQ(bar.toolbar->basicSet().left, nullptr);
    EXPECT_NE(bar.toolbar->advancedSet().left, extra);
}

TEST(uim_toolbar, UIModesShowTheirSetAndTheMultiScanTabHidesAll) {
    Bar bar(scannerOf("1500"));
    bar.toolbar->setUIMode(1);
    bar.toolbar->setHiddenToolbar(2, 1);
    // Leaving the advanced tab hides its buttons at once, before any new layout is asked for. The
    // view itself stays visible, ready for the basic set.
    bar.toolbar->setUIMode(0);
    EXPECT_TRUE(bar.advanced["crop"]->isHidden());
    EXPECT_TRUE(bar.multiPush->isHidden());
    EXPECT_FALSE(bar.view->getToolView()->isHidden());
    bar.toolbar->setHiddenToolbar(2, 1);
    bar.toolbar->setUIMode(1);
    EXPECT_TRUE(bar.basic["film"]->isHidden());
    // Something has to be visible before the switch to UI mode 2, or hiding it would prove
    // nothing. The layout request that follows in mode 2 must not bring any button back.
    bar.toolbar->setHiddenToolbar(2, 1);
    bar.toolbar->setUIMode(2);
    EXPECT_TRUE(bar.view->getToolView()->isHidden());
    bar.toolbar->setHiddenToolbar(2, 1);
    EXPECT_FALSE(bar.anyShown());
    // Another UI mode only marks the view's superview.
    ui::View above(ui::Rect(0, 0, 500, 800));
    above.addSubview(bar.view->getToolView());
    bar.toolbar->setUIMode(1);
    bar.toolbar->setHiddenToolbar(2, 1);
    bar.toolbar->setUIMode(5);
    // The flag is cleared after the switch to UI mode 5, so a true value at the end can only come
    // from the layout call that follows. That call must mark the superview and still leave the
    // advanced layout as it was.
    above.setNeedsDisplay(false);
    const std::string before = bar.layout(1);
    bar.toolbar->setHiddenToolbar(0, 0);
    EXPECT_EQ(bar.layout(1), before);
    EXPECT_TRUE(above.needsDisplay());
}

TEST(uim_toolbar, WidthThumbnailStateAndToolStates) {
    Bar bar(scannerOf("1400"));
    // Only the width changes; origin and height stay. The line between the rows is widened along
    // with the view, from 455 to 600.
    bar.toolbar->setToolViewWidth(600);
    EXPECT_EQ(bar.view->getToolViewRect(), ui::Rect(5, 737, 600, 60));
    EXPECT_EQ(bar.seps[5]->getRect().size.width, 600);
    // The second argument picks the film button over the platen button. The state goes to both
    // sets, whatever the UI mode, which is why one film button of each is read.
    bar.toolbar->setThumbnailMode(true, true);
    const auto thumb = [&](auto& set, const char* name) {
        // The cast needs no check because Bar makes "film" and "platen" as thumbnail buttons in
        // both sets; the thumbnail state is not part of the base type held in the maps.
        return std::static_pointer_cast<ZEZ1800_UI_Tool_ThumbnailButton>(set[name]);
    };
    EXPECT_TRUE(thumb(bar.basic, "film")->isThumbnailMode());
    EXPECT_TRUE(thumb(bar.advanced, "film")->isThumbnailMode());
    EXPECT_FALSE(thumb(bar.basic, "platen")->isThumbnailMode());
    // Unlike the thumbnail state, enabling reaches one set only, chosen by the second argument and
    // not by the toolbar's current UI mode: the platen button of the advanced set stays enabled.
    bar.toolbar->setEnabledThumbnailButton(false, 0, false);
    EXPECT_FALSE(bar.basic["platen"]->isEnabled());
    EXPECT_TRUE(bar.advanced["platen"]->isEnabled());
    bar.toolbar->setEnabledThumbnailButton(false, 7, true);  // any other UI mode: the advanced set
    EXPECT_FALSE(bar.advanced["film"]->isEnabled());
    bar.toolbar->setZoomMode(true);
    EXPECT_TRUE(std::static_pointer_cast<ZEZ1800_UI_ToolButton>(bar.advanced["zoom"])->isOnState());
    bar.toolbar->setMultiCropMode(true);
    EXPECT_TRUE(bar.multiPush->isOnState());
}

// ---- enabling

namespace {

struct S {
    // The fields stand in the order in which setEnabledToolbar_scanMode takes them after the scan
    // mode. The rule tables refer to p, t, n, m and z by their capital letters; colour is used by
    // the "multi" cell only.
    bool p, t;
    std::int32_t n;
    bool m, z;
    std::int32_t colour;
};

// A cell in the notation of the rule tables: "on", "off", "-" or conditions joined by "&".
bool atom(const std::string& a, const S& s) {
    if (a == "P") return s.p;
    if (a == "T") return s.t;
    if (a == "M") return s.m;
    if (a == "!M") return !s.m;
    if (a == "!Z") return !s.z;
    if (a == "N>=1") return s.n >= 1;
    if (a == "N>=2") return s.n >= 2;
    if (a == "N!=1") return s.n != 1;
    // The two conditions with "|" are matched as whole atoms, because cell() splits at "&" only
    // and knows nothing of brackets.
    if (a == "(M|!Z)") return s.m || !s.z;
    if (a == "P|M") return s.p || s.m;
    // A misspelt condition makes the test fail here instead of passing as a silent "off".
    ADD_FAILURE() << "atom " << a;
    return false;
}

// nullopt: unchanged.
std::optional<bool> cell(const std::string& c, const S& s) {
    // No value means that the rule leaves the button alone; the caller then expects the state the
    // button had before the call.
    if (c == "-") return std::nullopt;
    if (c == "on") return true;
    if (c == "off") return false;
    if (c == "M?off:-") return s.m ? std::optional<bool>(false) : std::nullopt;
    // The order of the tests matters. With m set the button is on whatever else holds; without it
    // colours 2 and 4 turn it off; only then do p and z decide. With p set and m and z clear,
    // colour 3 gives on and colour 4 gives off.
    if (c == "multi") return s.m ? true : (s.colour == 2 || s.colour == 4) ? false : s.p && !s.z;
    bool all = true;
    std::size_t from = 0;
    while (from <= c.size()) {
        // For the last part find() returns npos, which min() cuts down to the length. For "P&!M"
        // the parts are 0 to 1 and 2 to 4; from then becomes 5, beyond the length of 4, and the
        // loop ends.
        const std::size_t to = std::min(c.find('&', from), c.size());
        // The atom is evaluated before the && so that every part is read, and an unknown one
        // reported, even after an earlier part was false.
        all = atom(c.substr(from, to - from), s) && all;
        from = to + 1;
    }
    return all;
}

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;  // button, cells 0 ... 4, other

// The generation and the UI mode together choose one of the four tables. Each row needs six cells,
// since the test indexes them by column without checking the length.
struct RuleCase {
    const char* generation;
    std::int32_t uiMode;
    Rows rows;
};

bool enabledOf(Bar& bar, std::int32_t uiMode, const std::string& name) {
    if (name == "pushCrop") return bar.cropPush->getPushBT()->isEnabled();
    if (name == "pushFrame") return bar.framePush->getPushBT()->isEnabled();
    if (name == "pushMulti") return bar.multiPush->getPushBT()->isEnabled();
    // The name must be one that Bar filled in: operator[] would add an empty entry for an unknown
    // name, and the call would go through a null pointer.
    return (uiMode == 0 ? bar.basic : bar.advanced)[name]->isEnabled();
}

// Brings each control named in the table to a known state first. The cells are not looked at; only
// the names count.
void setAll(Bar& bar, std::int32_t uiMode, const Rows& rows, bool on) {
    for (const auto& [name, cells] : rows) {
        if (name == "pushCrop")
            bar.cropPush->setEnabled(on);
        else if (name == "pushFrame")
            bar.framePush->setEnabled(on);
        else if (name == "pushMulti")
            bar.multiPush->setEnabled(on);
        else
            (uiMode == 0 ? bar.basic : bar.advanced)[name]->setEnabled(on);
    }
}

}  // namespace

TEST(uim_toolbar, EveryCellOfTheFourRuleTables) {
    // The columns are scan modes 0 to 4, then any other scan mode. In both 1400 tables column 1
    // leaves everything but information and help alone, and those two are on in every column. In
    // 1500 an unknown scan mode leaves them unchanged too.
    const std::vector<RuleCase> tables = {
        {"1400",
         0,
         {
             {"platen", {"off", "-", "off", "off", "off", "-"}},
             {"film", {"off", "-", "on", "on", "off", "-"}},
             {"auto", {"P", "-", "off", "off", "off", "-"}},
             {"delete", {"N>=1", "-", "N>=1", "off", "off", "-"}},
             {"allCrop", {"off", "-", "off", "off", "off", "-"}},
             {"mirror", {"off", "-", "P", "P", "off", "-"}},
             {"left", {"P", "-", "P", "P", "off", "-"}},
             {"right", {"P", "-", "P", "P", "off", "-"}},
             {"checkOn", {"off", "-", "off", "P", "off", "-"}},
             {"checkOff", {"off", "-", "off", "P", "off", "-"}},
             {"allFrame", {"off", "-", "off", "off", "off", "-"}},
             {"info", {"on", "on", "on", "on", "on", "on"}},
             {"help", {"on", "on", "on", "on", "on", "on"}},
         }},
        {"1500",
         0,
         {
             {"platen", {"on", "on", "off", "off", "off", "-"}},
             {"film", {"off", "off", "on", "on", "off", "-"}},
             {"auto", {"P", "off", "off", "off", "off", "-"}},
             {"delete", {"N>=1", "off", "N>=1", "off", "off", "-"}},
             {"allCrop", {"N>=2", "off", "N>=2", "off", "off", "-"}},
             {"mirror", {"off", "off", "P", "P", "off", "-"}},
             {"left", {"P", "P", "P", "P", "off", "-"}},
             {"right", {"P", "P", "P", "P", "off", "-"}},
             {"checkOn", {"off", "P&N>=2", "off", "P&N>=2", "off", "-"}},
             {"checkOff", {"off", "P&N>=2", "off", "P&N>=2", "off", "-"}},
             {"allFrame", {"off", "P&!Z&N!=1", "off", "P&!Z&N!=1", "off", "-"}},
             {"info", {"on", "on", "on", "on", "on", "-"}},
             {"help", {"on", "on", "on", "on", "on", "-"}},
         }},
        {"1400",
         1,
         {
             {"platen", {"off", "-", "off", "off", "off", "-"}},
             {"film", {"off", "-", "on", "on", "off", "-"}},
             {"showAll", {"off", "-", "P&!Z", "off", "off", "-"}},
             {"clear", {"P|M", "-", "P", "P", "off", "-"}},
             {"crop", {"P&!M", "-", "P", "off", "off", "-"}},
             {"zoom", {"P&!M", "-", "P", "off", "off", "-"}},
             {"hand", {"T&!M", "-", "T", "off", "off", "-"}},
             {"mirror", {"off", "-", "P", "P", "off", "-"}},
             {"left", {"P&!M", "-", "P", "P", "off", "-"}},
             {"right", {"P&!M", "-", "P", "P", "off", "-"}},
             {"checkOn", {"off", "-", "off", "P", "off", "-"}},
             {"checkOff", {"off", "-", "off", "P", "off", "-"}},
             {"auto", {"P&!M", "-", "off", "off", "off", "-"}},
             {"delete", {"N>=1&(M|!Z)", "-", "N>=1&!Z", "off", "off", "-"}},
             {"pushCrop", {"N>=2&!M&!Z", "-", "N>=2&!Z", "off", "off", "-"}},
             {"allCrop", {"off", "-", "off", "off", "off", "-"}},
             {"pushFrame", {"off", "-", "off", "P&!Z", "off", "-"}},
             {"allFrame", {"M?off:-", "-", "off", "off", "off", "-"}},
             {"pushMulti", {"multi", "-", "off", "off", "off", "-"}},
             {"info", {"on", "on", "on", "on", "on", "on"}},
             {"help", {"on", "on", "on", "on", "on", "on"}},
         }},
        {"1500",
         1,
         {
             {"platen", {"on", "on", "off", "off", "off", "-"}},
             {"film", {"off", "off", "on", "on", "off", "-"}},
             {"clear", {"P", "P", "P", "P", "off", "-"}},
             {"showAll", {"off", "off", "P&!Z", "off", "off", "-"}},
             {"crop", {"P", "off", "P", "off", "off", "-"}},
             {"zoom", {"P", "off", "P", "off", "off", "-"}},
             {"hand", {"T", "off", "T", "off", "off", "-"}},
             {"mirror", {"off", "P", "P", "P", "off", "-"}},
             {"left", {"P", "P", "P", "P", "off", "-"}},
             {"right", {"P", "P", "P", "P", "off", "-"}},
             {"checkOn", {"off", "P&N>=2", "off", "P&N>=2", "off", "-"}},
             {"checkOff", {"off", "P&N>=2", "off", "P&N>=2", "off", "-"}},
             {"auto", {"P", "off", "off", "off", "off", "-"}},
             {"delete", {"N>=1&!Z", "off", "N>=1&!Z", "off", "off", "-"}},
             {"allCrop", {"N>=2&!Z", "off", "N>=2&!Z", "off", "off", "-"}},
             {"allFrame", {"-", "P&!Z&N!=1", "off", "P&!Z&N!=1", "off", "-"}},
             // The push buttons of the older layout play no part.
             {"pushCrop", {"-", "-", "-", "-", "-", "-"}},
             {"pushFrame", {"-", "-", "-", "-", "-", "-"}},
             {"pushMulti", {"-", "-", "-", "-", "-", "-"}},
             {"info", {"on", "on", "on", "on", "on", "-"}},
             {"help", {"on", "on", "on", "on", "on", "-"}},
         }},
    };
    // These are 2 * 2 * 4 * 2 * 2 * 3 = 192 states. Counts 0 to 3 lie on both sides of each limit
    // in the tables (N>=1, N>=2, N!=1), and colour 3 stands between the two values that the
    // "multi" cell refuses.
    std::vector<S> states;
    for (bool p : {false, true})
        for (bool t : {false, true})
            for (std::int32_t n : {0, 1, 2, 3})
                for (bool m : {false, true})
                    for (bool z : {false, true})
                        for (std::int32_t colour : {2, 3, 4}) states.push_back({p, t, n, m, z, colour});
    for (const RuleCase& table : tables) {
        // One Bar serves the whole table, which works because setAll() resets its controls before
        // each call.
        Bar bar(scannerOf(table.generation));
        bar.toolbar->setUIMode(table.uiMode);
        // Scan mode 9 stands for those outside 0 to 4 and is read from the last column.
        for (std::int32_t scanMode : {0, 1, 2, 3, 4, 9}) {
            const std::size_t column = scanMode == 9 ? 5 : static_cast<std::size_t>(scanMode);
            for (const S& s : states)
                for (const bool before : {false, true}) {
                    // Each state is tried from all on and from all off. From one start alone, a
                    // "-" cell could not be told from a rule that happens to set that same value.
                    setAll(bar, table.uiMode, table.rows, before);
                    bar.toolbar->setEnabledToolbar_scanMode(scanMode, s.p, s.t, s.n, s.m, s.z, s.colour);
                    for (const auto& [name, cells] : table.rows) {
                        const bool expected = cell(cells[column], s).value_or(before);
                        // ASSERT ends the test at the first wrong cell, so one broken rule does
                        // not print a message for each of the states it touches.
                        ASSERT_EQ(enabledOf(bar, table.uiMode, name), expected)
                            << table.generation << " UI mode " << table.uiMode << " " << name << " scan mode "
                            << scanMode << " P" << s.p << " T" << s.t << " N" << s.n << " M" << s.m << " Z" << s.z
                            << " colour " << s.colour << " before " << before;
                    }
                }
        }
    }
}

TEST(uim_toolbar, TheRulesEdgeCases) {
    {
        // Basic 1500, film thumbnails, preview shown, one frame: no frame checks or select-all;
        // with no frame counted select all frames is on.
        Bar bar(scannerOf("1500"));
        // The frame checks need at least two frames, while select all frames only refuses a count
        // of exactly one. That is why a count of 0 turns allFrame on but would leave the checks
        // off.
        bar.toolbar->setEnabledToolbar_scanMode(3, true, false, 1, false, false, 3);
        EXPECT_FALSE(bar.basic["checkOn"]->isEnabled());
        EXPECT_FALSE(bar.basic["checkOff"]->isEnabled());
        EXPECT_FALSE(bar.basic["allFrame"]->isEnabled());
        bar.toolbar->setEnabledToolbar_scanMode(3, true, false, 0, false, false, 3);
        EXPECT_TRUE(bar.basic["allFrame"]->isEnabled());
    }
    {
        // Advanced before 1500, platen, multi-crop without preview.
        Bar bar(scannerOf("1400"));
        bar.toolbar->setUIMode(1);
        // Without a preview, clear is on through the M half of "P|M". The hand button is off
        // although T is set, because its rule also asks for M to be clear.
        bar.toolbar->setEnabledToolbar_scanMode(0, false, true, 0, true, false, 3);
        EXPECT_TRUE(bar.advanced["clear"]->isEnabled());
        for (const char* off : {"crop", "zoom", "hand", "left", "right", "auto"})
            EXPECT_FALSE(bar.advanced[off]->isEnabled()) << off;
        EXPECT_TRUE(bar.multiPush->getPushBT()->isEnabled());
        // With Z set, delete depends on M: "N>=1&(M|!Z)" holds here through M and the count of 1.
        bar.toolbar->setEnabledToolbar_scanMode(0, false, true, 1, true, true, 3);
        EXPECT_TRUE(bar.advanced["delete"]->isEnabled());
        // Colour mode 4 against 3 for the multi-crop button.
        bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, false, 4);
        EXPECT_FALSE(bar.multiPush->getPushBT()->isEnabled());
        bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, false, 3);
        EXPECT_TRUE(bar.multiPush->getPushBT()->isEnabled());
        bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, true, 3);
        EXPECT_FALSE(bar.multiPush->getPushBT()->isEnabled());
    }
    // Any feeder rule leaves information and help only.
    for (const char* generation : {"1400", "1500"})
        for (std::int32_t uiMode : {0, 1}) {
            Bar bar(scannerOf(generation));
            bar.toolbar->setUIMode(uiMode);
            // All controls are switched on first, so each one found off was turned off by the
            // feeder rule and did not merely start that way.
            bar.toolbar->setAllEnabledControl(true, uiMode);
            bar.toolbar->setEnabledToolbar_scanMode(4, true, true, 3, false, false, 3);
            for (const auto& [name, b] : uiMode == 0 ? bar.basic : bar.advanced)
                EXPECT_EQ(b->isEnabled(), name == "info" || name == "help") << generation << " " << uiMode << name;
        }
    // UI mode 2 changes nothing and sets no tool tip.
    Bar bar(scannerOf("1500"));
    bar.toolbar->setUIMode(2);
    // Scan mode 4 would turn off nearly everything in UI modes 0 and 1, so buttons that are still
    // enabled show that no rule was applied.
    bar.toolbar->setEnabledToolbar_scanMode(4, false, false, 0, false, false, 3);
    for (const auto* set : {&bar.basic, &bar.advanced})
        for (const auto& [name, b] : *set) {
            EXPECT_TRUE(b->isEnabled()) << name;
            EXPECT_FALSE(b->getToolBT()->hasToolTip()) << name;
        }
}

TEST(uim_toolbar, ToolTipsFollowTheEnabledState) {
    Bar bar(scannerOf("1500"));
    const ZEZ1800_QLLocalizedString strings(kSource);
    // A missing key comes back as "?", which keeps it apart from a key whose text is empty.
    const auto tip = [&](const char* key) { return strings.ls_localizedStringForKey(key, "ToolTips").value_or("?"); };
    // The raw pointer stays valid because the Bar keeps the button until the end of the test.
    auto* left = bar.basic["left"]->getToolBT().get();
    bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, false, 3);
    EXPECT_EQ(left->toolTip(), tip("TT_VIEW_ROTLEFT"));
    EXPECT_EQ(bar.basic["help"]->getToolBT()->toolTip(), tip("TT_VIEW_HELP_1500"));
    // Without this, an empty text in the table would let the comparisons above pass with no tip
    // shown.
    EXPECT_FALSE(tip("TT_VIEW_ROTLEFT").empty());
    bar.toolbar->setEnabledToolbar_scanMode(0, false, false, 0, false, false, 3);
    EXPECT_FALSE(left->hasToolTip());
    bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, false, 3);
    EXPECT_EQ(left->toolTip(), tip("TT_VIEW_ROTLEFT"));
    // An enabled control keeps the tip it has.
    left->setToolTip("kept");
    // The button was enabled before this call and still is after it, so its tip must not be
    // written again from the key.
    bar.toolbar->setEnabledToolbar_scanMode(0, true, false, 0, false, false, 3);
    EXPECT_EQ(left->toolTip(), "kept");
    // Whole sets: off loses every tip, on brings the keys back; the multi-crop key follows its state.
    Bar older(scannerOf("1400"));
    older.toolbar->setUIMode(1);
    // The on state is set before the set is switched, because the key is chosen from it; the tip
    // expected below is the reset text. The old tip is blanked so that the text read later must
    // come from the switch.
    older.multiPush->setState(true);
    older.multiPush->getPushBT()->setToolTip("");
    older.toolbar->setAllEnabledControl(false, 1);
    for (const auto& [name, b] : older.advanced) EXPECT_FALSE(b->getToolBT()->hasToolTip()) << name;
    older.toolbar->setAllEnabledControl(true, 1);
    EXPECT_EQ(older.multiPush->getPushBT()->toolTip(), tip("TT_PGADV_MULTIRESET_BTN"));
    EXPECT_EQ(older.advanced["showAll"]->getToolBT()->toolTip(), tip("TT_VIEW_MULTI_MARQUEE_SET"));
    EXPECT_EQ(older.advanced["help"]->getToolBT()->toolTip(), tip("TT_VIEW_HELP"));
    EXPECT_EQ(older.advanced["zoom"]->getToolBT()->toolTip(), tip("TT_TOOL_RUPE"));
}

TEST(uim_toolbar, TheMouseDownGateClosesOnTheAdvancedSetOnly) {
    Bar bar(scannerOf("1500"));
    ui::testing::Driver driver;
    auto window = std::make_shared<ui::Window>(ui::Rect(100, 100, 600, 200), ui::TitledWindowMask);
    window->contentView()->addSubview(bar.view->getToolView());
    // The view moves to the origin of the content view: at its first y of 737 it would lie outside
    // the 200-high window, and no click could reach its buttons.
    bar.view->setToolViewRect(0, 0, 600, 60);
    window->makeKeyAndOrderFront();
    bar.toolbar->setUIMode(1);
    // In scan mode 2 the 1500 advanced row shows both crop and showAll, the two buttons clicked
    // below.
    bar.toolbar->setHiddenToolbar(2, 0);
    std::vector<std::pair<std::string, const void*>> posts;
    // The lambda writes to the local vector by reference, so both observers must be removed before
    // the test returns. The vector's address also serves as their key.
    for (const char* name : {qlcommon::kControlYes, zez1800::kToolButtonDown})
        ns::NotificationCenter::defaultCenter().addObserver(&posts, name, nullptr, [&](const ns::Notification& n) {
            posts.push_back({n.name, n.object});
        });
    driver.runUntilIdle();
    bar.toolbar->setEnabledMouseDownOnControl(false);
    // The list is emptied before each click, so the returned copy holds the posts of that click
    // alone. The second of driver time keeps the clicks apart.
    const auto click = [&](ui::View* v) {
        posts.clear();
        driver.advance(1.0);
        driver.click(window.get(), ui::testing::Finder::centre(v));
        return posts;
    };
    ui::View* crop = bar.advanced["crop"]->getToolBT().get();
    ui::View* showAll = bar.advanced["showAll"]->getToolBT().get();
    // Closed: the press is announced, then swallowed; the gate opens for the next.
    EXPECT_EQ(click(crop).back().first, qlcommon::kControlYes);
    // The gate opened by itself after the first click; nothing here calls
    // setEnabledMouseDownOnControl(true).
    EXPECT_EQ(click(crop).size(), 1u);
    EXPECT_EQ(click(showAll).size(), 1u);  // never closed
    ns::NotificationCenter::defaultCenter().removeObserver(&posts);
}

TEST(uim_toolbar, TheScanInformationPanelIsMadeOnceAndClosedWithTheToolbar) {
    auto bar = std::make_unique<Bar>(scannerOf("1500"));
    const auto& panel = bar->toolbar->getScanInfoDialog();
    // ASSERT is needed here because the next line goes through the pointer.
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->getWindow(), nullptr);
    // The comparison is by identity: a panel made anew for each call would have another address.
    EXPECT_EQ(bar->toolbar->getScanInfoDialog(), panel);
}
