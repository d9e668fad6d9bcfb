// The composite widgets through the test driver: one notification per user action with the inner
// control as object (after the control's own announcement and its gate), nothing without a name;
// the pop-up's represented numbers; the number field's formats; the preview, toolbar and step
// widgets' edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/window.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using ui::Point;
using ui::Rect;
using Finder = ui::testing::Finder;
namespace names = zez1800::widgets;

constexpr const char* kTestPost = "WidgetTestPost";

// Each test gets a fresh driver, window and posts list. The tests put controls in the window with
// place, record their notifications with watch, act through the driver, and compare what take
// hands back. Observers are registered under this, so a single removeObserver(this) drops them
// together.
struct uim_widgets : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    // Names posted with the watched control as object (the toolkit's own "NS..." left out).
    std::vector<std::string> posts;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without the
        // framework's pictures or with a null window.
        ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
        window = std::make_shared<ui::Window>(Rect(100, 100, 420, 420), ui::TitledWindowMask);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // Handlers in the tests capture locals of the test body by reference; by now those are gone,
    // so the observers have to go before anything else is posted.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    void place(const std::shared_ptr<ui::View>& v, const Rect& frame) {
        v->setFrame(frame);
        window->contentView()->addSubview(v);
        driver.runUntilIdle();
    }
    // Records in the order of arrival, which lets a test check that the control's announcement
    // comes before the widget's post. Posts that carry another object are not recorded here.
    void watch(const void* control) {
        ns::NotificationCenter::defaultCenter().addObserver(this, "", control, [this](const ns::Notification& n) {
            // rfind with position 0 tests for a prefix: a name starting with "NS" is dropped,
            // while "NextThumbnailPost" differs at its second letter and is kept.
            if (n.name.rfind("NS", 0) != 0) posts.push_back(n.name);
        });
    }
    // A click at the centre of v, never taken as a double click.
    void click(ui::View* v) {
        driver.advance(1.0);
        driver.click(window.get(), Finder::centre(v));
    }
    std::vector<std::string> take() { return std::exchange(posts, {}); }
};

// ---- one table over every posting widget ----

// What a row builds: the widget (kept alive), its inner control, the user action, the control's
// announcement and the gate it closes, the name it posts and how that name is set (none: fixed).
struct Posting {
    // The defaults let a row leave out the last two functions: an empty setName marks a fixed
    // name, and an empty swallowed means act itself is the press that the closed gate stops.
    Posting(std::shared_ptr<void> w, ui::View* c, std::function<void(uim_widgets&)> a, std::string d,
            std::function<void()> gate, std::string p, std::function<void(const std::string&)> name = {},
            std::function<void(uim_widgets&)> sw = {})
        : widget(std::move(w)), control(c), act(std::move(a)), down(std::move(d)), closeGate(std::move(gate)),
          posted(std::move(p)), setName(std::move(name)), swallowed(std::move(sw)) {}
    // Type-erased ownership: shared_ptr<void> still destroys the widget through its real type, so
    // widgets of different types fit in one table. The raw control pointer and the lambdas that
    // hold it rely on this member.
    std::shared_ptr<void> widget;
    ui::View* control = nullptr;
    std::function<void(uim_widgets&)> act;
    std::string down;
    std::function<void()> closeGate;
    std::string posted;
    std::function<void(const std::string&)> setName;
    // The action whose press the closed gate swallows (a pop-up opens no menu then).
    std::function<void(uim_widgets&)> swallowed;
};

using Build = std::function<Posting(uim_widgets&)>;

template <class W>
std::shared_ptr<W> keep(std::shared_ptr<W> w) {
    return w;
}

std::function<void(uim_widgets&)> clickOn(ui::View* v) {
    return [v](uim_widgets& t) { t.click(v); };
}

std::function<void(uim_widgets&)> chooseSecond(ui::PopUpButton* p) {
    return [p](uim_widgets& t) {
        t.driver.advance(1.0);
        t.driver.choose(p, 1);
    };
}

// Builds the row for a pop-up widget. A null fixed means the name is settable: the row expects
// kTestPost and gets a setName. Otherwise it expects the fixed name, and the test skips the
// unnamed press.
template <class W>
Posting popupRow(uim_widgets& t, std::shared_ptr<W> w, const char* fixed) {
    w->addPopupItemWithTitle("One", 1);
    w->addPopupItemWithTitle("Two", 2);
    t.place(w->getPopupBT(), Rect(10, 300, 160, 26));
    auto* p = w->getPopupBT().get();
    Posting row{
        w,  p,         chooseSecond(p), names::kPopupDown, [p] { p->setMenuOnOff(false); }, fixed ? fixed : kTestPost,
        {}, clickOn(p)};
    if (!fixed) row.setName = [w](const std::string& n) { w->setPupupBTActionPostNtf(n); };
    return row;
}

// fixed must not be null here, unlike in popupRow and pushRow: it goes straight into the row's
// std::string, and the row has no setName.
template <class W>
Posting colourRow(uim_widgets& t, std::shared_ptr<W> w, const char* fixed) {
    t.place(w->getColorPushBT(), Rect(10, 300, 100, 28));
    auto* b = w->getColorPushBT().get();
    return Posting(
        w, b, clickOn(b), names::kButtonDown, [b] { b->setDownOnOff(false); }, fixed);
}

template <class W>
Posting pushRow(uim_widgets& t, std::shared_ptr<W> w, const char* fixed) {
    t.place(w->getPushBT(), Rect(10, 300, 100, 28));
    auto* b = w->getPushBT().get();
    Posting row{w, b, clickOn(b), names::kButtonDown, [b] { b->setDownOnOff(false); }, fixed ? fixed : kTestPost, {}};
    if (!fixed) row.setName = [w](const std::string& n) { w->setPushBTActionPostNtf(n); };
    return row;
}

// The announcement differs from the other buttons: a tool button posts kToolButtonDown where they
// post kButtonDown. fixed must not be null; a widget with a settable name passes kTestPost and
// adds setName to the returned row.
template <class W>
Posting toolRow(uim_widgets& t, std::shared_ptr<W> w, const char* fixed) {
    t.place(w->getToolBT(), Rect(10, 300, 23, 23));
    auto* b = w->getToolBT().get();
    return Posting(
        w, b, clickOn(b), zez1800::kToolButtonDown, [b] { b->setDownOnOff(false); }, fixed);
}

struct PostingCase {
    const char* widget;
    Build build;
};

std::vector<PostingCase> postingCases() {
    return {
        {"PREF_RadioButton",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_PREF_RadioButton>();
             w->addItem("A");
             w->addItem("B");
             w->selectItemAtIndex(0);
             t.place(w->getRadioBT(), Rect(10, 300, 120, 40));
             auto* m = w->getRadioBT().get();
             return Posting{
                 w,
                 m,
                 [m](uim_widgets& u) {
                     u.driver.advance(1.0);
                     // The group is one control with several cells, so a click at its centre would
                     // not clearly mean row 1. The click aims at the middle of that row's cell,
                     // converted from the matrix's coordinates to the window's, which driver.click
                     // expects.
                     const Rect cell = m->cellFrameAtRow(1, 0);
                     u.driver.click(u.window.get(), m->convertPointToView({cell.midX(), cell.midY()}, nullptr));
                 },
                 names::kRadioDown,
                 [m] { m->setDownOnOff(false); },
                 kTestPost,
                 [w](const std::string& n) { w->setRadioBTActionPostNtf(n); }};
         }},
        {"CheckBox",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_CheckBox>();
             t.place(w->getCheckBox(), Rect(10, 300, 22, 22));
             auto* b = w->getCheckBox().get();
             return Posting{w,
                            b,
                            clickOn(b),
                            names::kButtonDown,
                            [b] { b->setDownOnOff(false); },
                            kTestPost,
                            [w](const std::string& n) { w->setCheckBoxActionPostNtf(n); }};
         }},
        {"STD_CheckBox",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_STD_CheckBox>();
             t.place(w->getCheckBox(), Rect(10, 300, 22, 22));
             auto* b = w->getCheckBox().get();
             return Posting{w,
                            b,
                            clickOn(b),
                            names::kButtonDown,
                            [b] { b->setDownOnOff(false); },
                            kTestPost,
                            [w](const std::string& n) { w->setCheckBoxActionPostNtf(n); }};
         }},
        {"PopupButton",
         [](uim_widgets& t) { return popupRow(t, std::make_shared<ZEZ1800_UI_PopupButton>(), nullptr); }},
        {"PushButton", [](uim_widgets& t) { return pushRow(t, std::make_shared<ZEZ1800_UI_PushButton>(), nullptr); }},
        {"IconBezelCGButton",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_IconBezelCGButton>();
             t.place(w->getIconCGBT(), Rect(10, 300, 24, 24));
             auto* b = w->getIconCGBT().get();
             return Posting{w,
                            b,
                            clickOn(b),
                            names::kButtonDown,
                            [b] { b->setDownOnOff(false); },
                            kTestPost,
                            [w](const std::string& n) { w->setIconBezelCGBTActionPostNtf(n); }};
         }},
        {"NextThumbnailButton next",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_NextThumbnailButton>();
             t.place(w->getNextBT(), Rect(10, 300, 24, 24));
             auto* b = w->getNextBT().get();
             return Posting{
                 w, b, clickOn(b), names::kButtonDown, [b] { b->setDownOnOff(false); }, names::kNextThumbnailPost, {}};
         }},
        {"NextThumbnailButton back",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_NextThumbnailButton>();
             t.place(w->getBackBT(), Rect(10, 300, 24, 24));
             auto* b = w->getBackBT().get();
             return Posting{
                 w, b, clickOn(b), names::kButtonDown, [b] { b->setDownOnOff(false); }, names::kBackThumbnailPost, {}};
         }},
        {"ToolButton",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_ToolButton>();
             Posting row = toolRow(t, w, kTestPost);
             row.setName = [w](const std::string& n) { w->setToolbarBTActionPostNtf(n); };
             return row;
         }},
        {"Tool_ThumbnailButton",
         [](uim_widgets& t) {
             return toolRow(t, std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>(), names::kToolThumbnailButtonPost);
         }},
        {"Tool_AllCropPushButton",
         [](uim_widgets& t) {
             return pushRow(t, std::make_shared<ZEZ1800_UI_Tool_AllCropPushButton>(),
                            names::kToolSelectAllCropButtonPost);
         }},
        {"Tool_AllFramePushButton",
         [](uim_widgets& t) {
             return pushRow(t, std::make_shared<ZEZ1800_UI_Tool_AllFramePushButton>(),
                            names::kToolSelectAllFrameButtonPost);
         }},
        {"Tool_MultiCropButton",
         [](uim_widgets& t) {
             return pushRow(t, std::make_shared<ZEZ1800_UI_Tool_MultiCropButton>(), names::kToolMultiCropButtonPost);
         }},
        {"ImageSourcePopup",
         [](uim_widgets& t) {
             return popupRow(t, std::make_shared<ZEZ1800_UI_ImageSourcePopup>(), names::kImageSourceChangePost);
         }},
        {"DestinationPopup",
         [](uim_widgets& t) {
             return popupRow(t, std::make_shared<ZEZ1800_UI_DestinationPopup>(), names::kDestinationChangePost);
         }},
        {"OutputSizePopup",
         [](uim_widgets& t) {
             return popupRow(t, std::make_shared<ZEZ1800_UI_OutputSizePopup>(), names::kOutputSizeChangePost);
         }},
        {"PreviewButton",
         [](uim_widgets& t) {
             return colourRow(t, std::make_shared<ZEZ1800_UI_PreviewButton>(), names::kPreviewStartPost);
         }},
        {"ScanButton",
         [](uim_widgets& t) { return colourRow(t, std::make_shared<ZEZ1800_UI_ScanButton>(), names::kScanStartPost); }},
        {"DirectionButton",
         [](uim_widgets& t) {
             auto w = std::make_shared<ZEZ1800_UI_DirectionButton>();
             t.place(w->getIconBT(), Rect(10, 300, 24, 24));
             auto* b = w->getIconBT().get();
             return Posting{
                 w, b, clickOn(b), names::kButtonDown, [b] { b->setDownOnOff(false); }, names::kDirectionChangePost,
                 {}};
         }},
        {"ColorPatternButton",
         [](uim_widgets& t) {
             return pushRow(t, std::make_shared<ZEZ1800_UI_ColorPatternButton>(), names::kColorPatternOpenPost);
         }},
    };
}

// Takes each row through up to four presses. Without a name: the announcement alone. Named:
// announcement, then post. Gate closed during the announcement: announcement, then CONTROL_YES, no
// post. Once more: announcement and post again, though nothing reopened the gate, so a closed gate
// lasts for one press. posted ends at 2.
TEST_F(uim_widgets, EveryPostingWidgetPostsOnceAfterItsControlsAnnouncementAndHonoursTheGate) {
    for (const PostingCase& c : postingCases()) {
        SCOPED_TRACE(c.widget);
        Posting row = c.build(*this);
        watch(row.control);
        int posted = 0;  // the row's name from any object
        // watch sees posts from the inner control alone. This second observer takes the row's name
        // from any object, so a post sent twice or with another object would raise posted past the
        // expected count.
        ns::NotificationCenter::defaultCenter().addObserver(this, row.posted, nullptr,
                                                            [&posted](const ns::Notification&) { ++posted; });
        if (row.setName) {
            row.act(*this);
            EXPECT_EQ(take(), std::vector<std::string>{row.down}) << "no name: nothing posted";
            row.setName(row.posted);
        }
        row.act(*this);
        EXPECT_EQ(take(), (std::vector<std::string>{row.down, row.posted}));
        EXPECT_EQ(posted, 1);

        // A handler of the announcement closes the gate: the click is swallowed, the next one posts.
        int closings = 0;
        // This handler hears the last press too. By then closings is already 1, so closeGate is
        // not called again and that press goes through to the post.
        ns::NotificationCenter::defaultCenter().addObserver(this, row.down, row.control, [&](const ns::Notification&) {
            if (closings++ == 0) row.closeGate();
        });
        (row.swallowed ? row.swallowed : row.act)(*this);
        EXPECT_EQ(take(), (std::vector<std::string>{row.down, names::kControlYes}));
        row.act(*this);
        EXPECT_EQ(take(), (std::vector<std::string>{row.down, row.posted}));
        EXPECT_EQ(posted, 2);

        // The handlers hold references to posted, closings and row, which end with this iteration,
        // so they must be removed before the next row is built.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        row.control->removeFromSuperview();
        driver.runUntilIdle();
    }
}

TEST_F(uim_widgets, ACheckBoxHandlerReadsTheNewStateAndTheStepBoxPictureShowsIt) {
    ZEZ1800_UI_CheckBox plain;
    ZEZ1800_UI_STD_CheckBox step;
    step.setImage(std::string("BACKLIGHT_ON.tiff"), std::string("BACKLIGHT_N.tiff"), std::nullopt);
    const auto unchecked = step.getImageView()->image();
    place(plain.getCheckBox(), Rect(10, 300, 22, 22));
    place(step.getCheckBox(), Rect(10, 200, 22, 22));
    std::vector<bool> seen;
    std::vector<bool> checkedPicture;
    plain.setCheckBoxActionPostNtf(kTestPost);
    step.setCheckBoxActionPostNtf(kTestPost);
    ns::NotificationCenter::defaultCenter().addObserver(this, kTestPost, nullptr, [&](const ns::Notification& n) {
        // One observer serves both boxes; the object of the post, the inner check box, tells which
        // one was clicked. Two clicks on plain and one on step give true, false, true.
        seen.push_back(n.object == plain.getCheckBox().get() ? plain.isChecked() : step.isChecked());
        if (n.object == step.getCheckBox().get()) checkedPicture.push_back(step.getImageView()->image() != unchecked);
    });
    click(plain.getCheckBox().get());
    click(plain.getCheckBox().get());
    click(step.getCheckBox().get());
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(checkedPicture, std::vector<bool>{true}) << "the picture shows the new state before the post";
    EXPECT_FALSE(plain.isChecked());
    EXPECT_TRUE(step.isChecked());
}

// Two ways are tried: clicks on the disabled controls, and direct calls of the action methods.
// Both must leave posts at 0.
TEST_F(uim_widgets, DisabledPreviewScanAndPatternButtonsPostNothing) {
    ZEZ1800_UI_PreviewButton preview;
    ZEZ1800_UI_ScanButton scan;
    ZEZ1800_UI_ColorPatternButton pattern;
    place(preview.getColorPushBT(), Rect(10, 300, 100, 28));
    place(scan.getColorPushBT(), Rect(10, 250, 100, 28));
    place(pattern.getPushBT(), Rect(10, 200, 100, 28));
    int posts = 0;
    for (const char* name : {names::kPreviewStartPost, names::kScanStartPost, names::kColorPatternOpenPost})
        ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                            [&](const ns::Notification&) { ++posts; });
    preview.setEnabled(false);
    scan.setEnabled(false);
    pattern.setEnabled(false);
    for (ui::View* v :
         {static_cast<ui::View*>(preview.getColorPushBT().get()), static_cast<ui::View*>(scan.getColorPushBT().get()),
          static_cast<ui::View*>(pattern.getPushBT().get())})
        click(v);
    // The actions themselves check too (a disabled button reached another way).
    preview.PreviewBTAction();
    scan.ScanBTAction();
    pattern.ColorPatternBTAction();
    EXPECT_EQ(posts, 0);
    // Once enabled, the same direct call posts, so the zero above comes from the disabled state
    // and not from an observer that hears nothing.
    preview.setEnabled(true);
    preview.PreviewBTAction();
    EXPECT_EQ(posts, 1);
}

// ---- the pop-up ----

TEST_F(uim_widgets, PopupRepresentedNumbers) {
    // Two answers are kept apart: 0 when nothing is selected, and -1 for an index that has no
    // number, be it a plain item, the separator or one out of range. An item may also carry the
    // number 0, as "Print" does in the destination test, so 0 by itself does not prove that
    // nothing is selected.
    ZEZ1800_UI_PopupButton w;
    EXPECT_EQ(w.getRepresentedNumber(), 0) << "nothing selected";
    // The add methods return the index of the new item: 0, 1, 2, 3 here. Items 0 and 1 carry the
    // same number 5 on purpose, for the search further down.
    EXPECT_EQ(w.addPopupItemWithTitle("Disabled five", 5), 0);
    EXPECT_EQ(w.addPopupItemWithTitle("Five", 5), 1);
    EXPECT_EQ(w.addPopupItem("Plain"), 2);
    EXPECT_EQ(w.addSeparatorItem(), 3);
    w.getPopupBT()->itemAtIndex(0)->setEnabled(false);

    w.select(2);
    EXPECT_EQ(w.getRepresentedNumber(), -1) << "an item without a number";
    EXPECT_EQ(w.getRepresentedNumberAtIndex(3), -1) << "the separator";
    EXPECT_EQ(w.getRepresentedNumberAtIndex(4), -1);
    EXPECT_EQ(w.getRepresentedNumberAtIndex(-1), -1);
    EXPECT_EQ(w.getRepresentedNumberAtIndex(0), 5);

    w.selectAtRepresentedNumber(5);
    EXPECT_EQ(w.selected(), 1) << "the disabled first item is passed over";
    EXPECT_EQ(w.getTitleAtAtRepresentedNumber(5), "Five");
    EXPECT_TRUE(w.isExistAtRepresentedNumber(5));
    // With both fives disabled, selecting finds no candidate and clears the selection instead of
    // keeping index 1, and the title comes back empty, yet isExistAtRepresentedNumber still says
    // yes. Existence therefore does not promise that a select will find the item.
    w.getPopupBT()->itemAtIndex(1)->setEnabled(false);
    w.selectAtRepresentedNumber(5);
    EXPECT_EQ(w.selected(), -1);
    EXPECT_EQ(w.getTitleAtAtRepresentedNumber(5), "");
    EXPECT_TRUE(w.isExistAtRepresentedNumber(5)) << "disabled items count";
    EXPECT_FALSE(w.isExistAtRepresentedNumber(6));

    // Index 2 is the known start. The item count 4 and -7 are both refused and leave it, whereas
    // -1 is the request for no selection and clears it.
    w.select(2);
    w.select(w.getPopupBT()->numberOfItems());
    EXPECT_EQ(w.selected(), 2) << "an index past the items changes nothing";
    w.select(-7);
    EXPECT_EQ(w.selected(), 2);
    w.select(-1);
    EXPECT_EQ(w.selected(), -1);

    // A second item of the same title takes the place of the first.
    EXPECT_EQ(w.addPopupItemWithTitle("Plain", 9), 3);
    EXPECT_EQ(w.getPopupBT()->numberOfItems(), 4);
    EXPECT_EQ(w.getRepresentedNumberAtIndex(3), 9);
}

TEST_F(uim_widgets, ADisabledItemStaysDisabledInTheOpenMenuAndEveryChoicePosts) {
    ZEZ1800_UI_PopupButton w;
    w.setPupupBTActionPostNtf(kTestPost);
    w.addPopupItemWithTitle("One", 1);
    w.addPopupItemWithTitle("Two", 2);
    w.addPopupItemWithTitle("Three", 3);
    w.getPopupBT()->itemAtIndex(1)->setEnabled(false);
    w.select(0);
    place(w.getPopupBT(), Rect(10, 300, 160, 26));
    watch(w.getPopupBT().get());
    bool shownDisabled = true;
    // Registered before the click because the click opens the menu and the choice has to be made
    // from inside this callback. It reads the item's state while the menu is open, then clicks the
    // middle of the first item in the menu's own window.
    driver.onMenu([&](ui::testing::Driver& d, ui::Window* menu) {
        shownDisabled = !w.getPopupBT()->itemAtIndex(1)->isEnabled();
        const Rect first = w.getPopupBT()->menu()->rectOfItem(0);
        d.click(menu, {first.midX(), first.midY()});
    });
    driver.click(window.get(), Finder::centre(w.getPopupBT().get()));
    EXPECT_TRUE(shownDisabled);
    EXPECT_EQ(take(), (std::vector<std::string>{names::kPopupDown, kTestPost})) << "the same item chosen again posts";
    driver.advance(1.0);
    driver.choose(w.getPopupBT().get(), 2);
    EXPECT_EQ(w.getRepresentedNumber(), 3);
    EXPECT_EQ(take(), (std::vector<std::string>{names::kPopupDown, kTestPost}));
}

// ---- the number field ----

TEST_F(uim_widgets, NumberFieldRoundDownAndFormats) {
    struct Case {
        double value;
        const char* format;
        bool roundDown;
        const char* shown;
    };
    // Rounding down goes toward minus infinity at the format's last decimal: 2.19 with one decimal
    // is 21.9 tenths, cut to 21, shown 2.1; -1.25 is -12.5 tenths, cut to -13, shown -1.3. Binary
    // error must not cost a unit: 0.29 times 100 comes out just under 29 and still shows 0.29.
    // Formats such as %s, %n or %.99f are not applied; the number appears in its plain form, 2.5.
    const Case cases[] = {
        {2.19, "%.1f", true, "2.1"},
        {2.19, "%.1f", false, "2.2"},
        {-1.25, "%.1f", true, "-1.3"},
        {2.999, "%.3f", true, "2.999"},
        {0.29, "%.2f", true, "0.29"},
        {0.57, "%.2f", true, "0.57"},
        {1.005, "%.2f", true, "1.00"},
        {7.0, "%.0f", true, "7"},
        {1.5, "%.10f", false, "1.5000000000"},
        {2.5, "%s", false, "2.5"},
        {2.5, "%n", true, "2.5"},
        {2.5, "%.99f", false, "2.5"},
        {2.3, "%.2f", true, "2.30"},
        {-0.29, "%.2f", true, "-0.29"},
        {0.3 - 0.1 - 0.2, "%.2f", true, "0.00"},  // a trace below zero is no unit less
        {0.1, "%d%s%s", false, "0.1"},
        {2.5, "", true, "2.5"},
    };
    ZEZ1800_UI_NumberTextField w;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        w.setRoundDownWhenDoubleValue(c.roundDown);
        w.setDoubleValue(c.value, c.format);
        EXPECT_EQ(w.getStringValue(), c.shown);
    }
    // The flag is switched off to show that stringWithDoubleValue does not consult it: 2.19 still
    // gives 2.1, where setDoubleValue would now show 2.2. The field keeps 2.5 from the table's
    // last row.
    w.setRoundDownWhenDoubleValue(false);
    EXPECT_EQ(w.stringWithDoubleValue(2.19, "%.1f"), "2.1") << "by itself it rounds down";
    EXPECT_EQ(w.getStringValue(), "2.5") << "and leaves the field alone";
}

TEST_F(uim_widgets, NumberFieldPictureAndFormatters) {
    ZEZ1800_UI_NumberTextField w;
    EXPECT_FALSE(w.hasImage());
    w.setImage("CHAIN.tiff");
    EXPECT_TRUE(w.hasImage());
    EXPECT_EQ(w.getImageView()->imageAlignment(), ui::ImageAlignCenter);
    w.setImage("NoSuchPicture.tiff");
    EXPECT_FALSE(w.hasImage()) << "a name not found leaves none";
    EXPECT_EQ(w.getImageView()->image(), nullptr);
    // isPartialStringValid judges text as it is typed: with the whole-number formatter digits
    // pass, while a point or a minus sign does not.
    w.setNumberFormatForInt(3);
    std::optional<std::string> replacement;
    std::string error;
    EXPECT_TRUE(w.getNumberTxtF()->formatter()->isPartialStringValid("123", &replacement, &error));
    EXPECT_FALSE(w.getNumberTxtF()->formatter()->isPartialStringValid("1.2", &replacement, &error));
    EXPECT_FALSE(w.getNumberTxtF()->formatter()->isPartialStringValid("-12", &replacement, &error));
    // After the switch a decimal point is accepted: 1.25 passes, while one more digit, 1.255, is
    // refused.
    w.setNumberFormatForFloat(4);
    EXPECT_TRUE(w.getNumberTxtF()->formatter()->isPartialStringValid("1.25", &replacement, &error));
    EXPECT_FALSE(w.getNumberTxtF()->formatter()->isPartialStringValid("1.255", &replacement, &error));
}

// ---- lists, boxes, radio groups, texts ----

TEST_F(uim_widgets, RadioRowsListHidingAndTextField) {
    ZEZ1800_UI_RadioButton radio;
    EXPECT_EQ(radio.addItem("A"), 0);
    EXPECT_EQ(radio.addItem("B"), 1);
    EXPECT_EQ(radio.getRadioBT()->cellAtRow(1, 0)->title(), "B");
    radio.selectItemAtIndex(1);
    EXPECT_EQ(radio.selectedItemIndex(), 1);

    ZEZ1800_UI_ScrollView list(0, 0, 100, 80);
    list.setTitleTxtTitle("List");
    list.setHidden(true);
    EXPECT_TRUE(list.isHidden());
    EXPECT_FALSE(list.getTitleTxt()->isHidden()) << "the title stays";
    EXPECT_EQ(list.getTableView()->tableColumns().size(), 1u);
    EXPECT_EQ(list.getTableView()->tableColumns()[0]->identifier(), "column1");
    EXPECT_FALSE(list.getTableView()->tableColumns()[0]->isEditable());

    ZEZ1800_UI_TextField text;
    text.setStringValue(std::string("kept"));
    text.setStringValue(std::nullopt);
    EXPECT_EQ(text.getStringValue(), "kept");
    text.setEnabled(false);
    EXPECT_FALSE(text.getTextF()->isEnabled());
}

TEST_F(uim_widgets, InitialiserVariantsAnchorWhatTheySay) {
    // The Init value decides which parts are anchored to the top: with initWithMS the check box is
    // and its caption is not, while the pop-up anchors button and title alike. When the superview
    // changes its height, the box and its caption can therefore move apart unless the creator
    // places the caption again.
    ZEZ1800_UI_CheckBox ms(ZEZ1800_UI_CheckBox::Init::initWithMS);
    EXPECT_EQ(ms.getCheckBox()->autoresizingMask(), ui::ViewMinYMargin);
    EXPECT_EQ(ms.getCheckBoxTitleTxt()->autoresizingMask(), 0u) << "the caption is not anchored";
    ZEZ1800_UI_CheckBox adv(ZEZ1800_UI_CheckBox::Init::initWithADV);
    EXPECT_TRUE(adv.getCheckBox()->ignoresMultiClick());
    ZEZ1800_UI_PopupButton msPopup(ZEZ1800_UI_PopupButton::Init::initWithMS);
    EXPECT_EQ(msPopup.getPopupBT()->autoresizingMask(), ui::ViewMinYMargin);
    EXPECT_EQ(msPopup.getTitleTxt()->autoresizingMask(), ui::ViewMinYMargin);
    ZEZ1800_UI_PushButton push;
    EXPECT_EQ(push.getPushBTRect(), Rect(10, 10, 30, 25));
    EXPECT_EQ(push.getPushBT()->bezelStyle(), ui::RoundedBezelStyle);
}

// ---- window and preview-area widgets ----

TEST_F(uim_widgets, MainWindowAndTabView) {
    ZEZ1800_UI_MainWindow main;
    ZEZ1800_MainWindow* w = main.getWindow().get();
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()), Rect(100, 300, 800, 800));
    EXPECT_EQ(w->styleMask(), 11u);
    EXPECT_EQ(w->minSize(), (ui::Size{850, 638}));
    EXPECT_EQ(w->level(), 9);
    EXPECT_TRUE(w->isExcludedFromWindowsMenu());
    EXPECT_FALSE(w->isVisible());
    main.setFirstRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(main.getFirstRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()), Rect(100, 300, 800, 800)) << "the window is not touched";

    ZEZ1800_UI_TabView tabs;
    ui::TabView* t = tabs.getTabView().get();
    EXPECT_EQ(t->frame(), Rect(460, 0, 340, 800));
    EXPECT_EQ(t->autoresizingMask(), 17u);
    ASSERT_EQ(t->numberOfTabViewItems(), 3);
    EXPECT_EQ(t->tabViewItemAtIndex(0)->label(), "Simple Mode");
    EXPECT_EQ(t->tabViewItemAtIndex(1)->label(), "Advanced Mode");
    EXPECT_EQ(t->tabViewItemAtIndex(2)->label(), "Multi-Scan");
    tabs.setExtendTabViewLabel("Pro");
    EXPECT_EQ(t->tabViewItemAtIndex(1)->label(), "Pro");
    auto content = std::make_shared<ui::View>();
    tabs.setMultiScanTabViewItem(content, Rect(5, 6, 70, 80));
    EXPECT_EQ(content->frame(), Rect(5, 6, 70, 80));
    EXPECT_EQ(content->superview(), t->tabViewItemAtIndex(2)->view());

    ZEZ1800_UI_Separator line;
    line.setRect(10, 5, 80, 5);
    line.setOriginX(30);
    line.setOriginY(7);
    EXPECT_EQ(line.getRect(), Rect(30, 7, 80, 5));

    ZEZ1800_UI_IconOnOffButton onOff;
    // Mixed has to be allowed before -1 is set, since a button without it does not take that as a
    // state of its own. The check then shows that isOnState does not compare with 1 alone.
    onOff.getIconOnOffBT()->setAllowsMixedState(true);
    onOff.getIconOnOffBT()->setState(-1);
    EXPECT_TRUE(onOff.isOnState()) << "a mixed state counts as on";
    onOff.setOnState(false);
    EXPECT_FALSE(onOff.isOnState());
}

TEST_F(uim_widgets, PreviewGeometryTitlesAndTracking) {
    ZEZ1800_UI_Preview p;
    // The shadow is placed from the scroll view's rectangle: x plus 4, y minus 4, at the same
    // size, so (10, 20) gives (14, 16).
    p.setScrollViewRect(10, 20, 300, 400);
    EXPECT_EQ(p.getShadowViewRect(), Rect(14, 16, 300, 400));
    // The document view takes whole units rounded up, 300.4 to 301 and 200.6 to 201, so it covers
    // the image view, which keeps its fractions.
    p.setImageViewRect(Rect(0, 0, 300.4, 200.6));
    EXPECT_EQ(p.getDocumentView()->frame(), Rect(0, 0, 301, 201));
    EXPECT_EQ(p.getImageViewRect(), Rect(0, 0, 300.4, 200.6));

    p.setPlatenTitle(std::string("Platen"));
    p.setADFTitle(std::string("Feeder"));
    // The two flags select the title: (true, true) the feeder's, (false, true) the film's, (false,
    // false) the platen's. Setting a title is a separate step from showing it, so each change
    // below is followed by a changeTitle.
    p.changeTitle(true, true);
    EXPECT_EQ(p.getTitleTxt()->stringValue(), "Feeder");
    p.changeTitle(false, true);
    EXPECT_EQ(p.getTitleTxt()->stringValue(), "") << "no mode sets the film title";
    p.setPlatenTitle(std::nullopt);
    p.changeTitle(false, false);
    EXPECT_EQ(p.getTitleTxt()->stringValue(), "");
    p.setPlatenTitle(std::string("Glass"));
    p.changeTitle(false, false);
    EXPECT_EQ(p.getTitleTxt()->stringValue(), "Glass");

    auto titles = [&] {
        int n = 0;
        for (const auto& v : p.getImageView()->subviews()) n += v == p.getTitleTxt();
        return n;
    };
    p.setHiddenTitle(false);
    p.setHiddenTitle(false);
    EXPECT_EQ(titles(), 1);
    // A crop added later would cover the title, so the title is asked for again:
    // setHiddenTitle(false) on a title already shown brings it to the front without adding it
    // twice.
    p.addCrop(std::make_shared<ui::View>());
    p.setHiddenTitle(false);
    EXPECT_EQ(p.getImageView()->subviews().back(), p.getTitleTxt()) << "topmost";
    p.setHiddenTitle(true);
    EXPECT_EQ(titles(), 0);

    // In a window the preview view tracks the pointer; hiding removes that, showing does not bring it back.
    ZEZ1800_UI_PreviewFrame frame;
    frame.setFrameViewRect(0, 0, 400, 400);
    // Order matters: a subview added later lies in front, so the shadow is added before the scroll
    // view.
    frame.addView(p.getShadowView(), p.getShadowViewRect());
    frame.addView(p.getScrollView(), p.getScrollViewRect());
    EXPECT_EQ(frame.getFrameView()->subviews().front(), p.getShadowView()) << "the shadow lies behind";
    place(frame.getFrameView(), Rect(0, 0, 400, 400));
    // Called after place, when the view is in a window. A tag of -1 means that nothing is tracked.
    p.getImageView()->updateTrackingRect();
    EXPECT_NE(p.getImageView()->trackingTag(), -1);
    p.setHidden(true);
    EXPECT_TRUE(p.isHidden());
    EXPECT_TRUE(p.getShadowView()->isHidden());
    EXPECT_EQ(p.getImageView()->trackingTag(), -1);
    // A caller that shows the preview again has to ask for tracking itself, as the explicit
    // updateTrackingRect above does.
    p.setHidden(false);
    EXPECT_EQ(p.getImageView()->trackingTag(), -1);
}

TEST_F(uim_widgets, ExtendPreviewTitleKeepsItsFontSize) {
    ZEZ1800_UI_Preview extend(ZEZ1800_UI_Preview::Init::initForExtendMode);
    EXPECT_EQ(extend.getImageView()->getMode(), 1);
    EXPECT_EQ(extend.getTitleTxt()->font().pointSize(), 280);
    ZEZ1800_UI_Preview standard;
    EXPECT_EQ(standard.getTitleTxt()->font().pointSize(), 17);
}

// ---- toolbar widgets ----

TEST_F(uim_widgets, ToolButtonStatesInsideAndAfterTheirHandlers) {
    ZEZ1800_UI_ToolButton momentary;
    ZEZ1800_UI_ToolButton stayOn;
    ZEZ1800_UI_Tool_ThumbnailButton thumbnail;
    momentary.setToolbarBTActionPostNtf("MomentaryPost");
    // The second argument 0 keeps this button on after its click; momentary, named without it,
    // falls back to off once its handler has run.
    stayOn.setToolbarBTActionPostNtf("StayOnPost", 0);
    EXPECT_EQ(ZEZ1800_UI_ToolButton().offState(), 1);
    place(momentary.getToolBT(), Rect(10, 300, 23, 23));
    place(stayOn.getToolBT(), Rect(40, 300, 23, 23));
    place(thumbnail.getToolBT(), Rect(70, 300, 23, 23));
    std::vector<std::string> inHandler;
    for (auto [name, w] :
         {std::pair{"MomentaryPost", momentary.getToolBT().get()}, std::pair{"StayOnPost", stayOn.getToolBT().get()},
          std::pair{names::kToolThumbnailButtonPost, thumbnail.getToolBT().get()}}) {
        // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
        ZEZ1800_ToolButton* b = w;
        ns::NotificationCenter::defaultCenter().addObserver(this, name, b, [&inHandler, b](const ns::Notification& n) {
            // Notes the state at the moment of the post, which can differ from the state after the
            // click: momentary is on here and off afterwards, while the thumbnail button is
            // already off here.
            inHandler.push_back(n.name + (b->state() == 1 ? " on" : " off"));
        });
    }
    click(momentary.getToolBT().get());
    EXPECT_FALSE(momentary.isOnState()) << "off after its handler";
    click(stayOn.getToolBT().get());
    click(stayOn.getToolBT().get());
    EXPECT_TRUE(stayOn.isOnState());
    click(thumbnail.getToolBT().get());
    EXPECT_EQ(inHandler, (std::vector<std::string>{"MomentaryPost on", "StayOnPost on", "StayOnPost on",
                                                   "ToolThumbnailButtonPost off"}));
    stayOn.setEnabled(false);
    EXPECT_FALSE(stayOn.isOnState()) << "disabling turns it off";
}

TEST_F(uim_widgets, ToolButtonPicturesSlotsAndSets) {
    ZEZ1800_UI_ToolButton tool;
    tool.setToolBTImage("TB_HELP_S.tiff", "TB_HELP_N.tiff", "TB_HELP_G.tiff");
    ZEZ1800_ToolButton* b = tool.getToolBT().get();
    // Reads button members the test cannot reach directly. Naming them through Probe passes the
    // access check, and the resulting pointer to member belongs to the base class, so it can be
    // applied to a button that is not a Probe.
    struct Probe : ZEZ1800_ToolButton {
        static const std::shared_ptr<ui::Image>& exit(const ZEZ1800_ToolButton& t) {
            return t.*(&Probe::mExitImage);  // no downcast: t is no Probe
        }
        static const std::shared_ptr<ui::Image>& enter(const ZEZ1800_ToolButton& t) { return t.*(&Probe::mEnterImage); }
    };
    // auto drops the reference, so this is a copy of the shared pointer and still holds the first
    // picture whatever happens to the slot.
    const auto helpExit = Probe::exit(*b);
    ASSERT_NE(helpExit, nullptr);
    tool.setToolBTImage("TB_INFO_S.tiff", "NoSuchPicture.tiff", "");
    EXPECT_EQ(Probe::exit(*b), helpExit) << "a name not found keeps the slot";
    EXPECT_NE(Probe::enter(*b), nullptr);

    ZEZ1800_UI_Tool_ThumbnailButton thumb;
    ZEZ1800_ToolButton* t = thumb.getToolBT().get();
    // Two steps: setThumbnailOnImage keeps the pictures in the widget, and setThumbnailMode hands
    // the matching set to the button. A load without the second call changes nothing on the
    // button.
    thumb.setThumbnailOnImage("TB_PHOTO_S.tiff", "TB_PHOTO_N.tiff", "TB_PHOTO_G.tiff");
    EXPECT_EQ(Probe::exit(*t), nullptr) << "loading hands nothing over";
    thumb.setThumbnailMode(true);
    const auto photo = Probe::exit(*t);
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(thumb.isThumbnailMode());
    thumb.setThumbnailOnImage("", "TB_FILM_N.tiff", "");
    EXPECT_EQ(Probe::exit(*t), photo) << "a later load shows at the next call";
    thumb.setThumbnailMode(true);
    EXPECT_NE(Probe::exit(*t), photo);
    // Here an empty slot is handed over as it is: without an off set the button loses its exit
    // picture, unlike setToolBTImage, which keeps the old one.
    thumb.setThumbnailMode(false);
    EXPECT_EQ(Probe::exit(*t), nullptr) << "no off set was loaded";
}

TEST_F(uim_widgets, MultiCropButtonTitlesAndToolTipsFromTheToolTipsTable) {
    // The tool tips come from a small bundle in the test data. It has to be registered, because
    // the observer below passes on just an identifier and the bundle must be found by that.
    auto bundle = cf::Bundle::open(std::string(QL_TEST_DIR) + "/testdata/WidgetFixture.plugin");
    ASSERT_NE(bundle, nullptr);
    cf::Bundle::registerBundle(bundle);
    // The module's answer: the data source's bundle (here the fixture's) into the carrier.
    int asked = 0;
    // Plays the module's part in a question and answer by notification: the question arrives with
    // a carrier in userInfo, and the handler writes the bundle's identifier into it. The center
    // calls its observers before post returns, so the asking side can read the answer straight
    // away.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::kGetDSBundleLocalizePost, nullptr, [&asked](const ns::Notification& n) {
            ++asked;
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                carrier->setLocalizedBundleStr(std::string("com.pelva.quillora.test.widget-fixture"));
        });
    ZEZ1800_UI_Tool_MultiCropButton w;
    w.setPushBTTitle(std::string("Reset"), std::string("Apply"));
    w.setState(true);
    EXPECT_EQ(w.getPushBT()->title(), "Reset");
    EXPECT_EQ(w.getPushBT()->toolTip(), "Fixture: back to one frame");
    EXPECT_TRUE(w.isOnState());
    w.setState(false);
    EXPECT_EQ(w.getPushBT()->title(), "Apply");
    EXPECT_EQ(w.getPushBT()->toolTip(), "Fixture: find every document");
    EXPECT_FALSE(w.isOnState());
    // Two setState calls asked twice, so the bundle is asked for anew at each change and not
    // remembered.
    EXPECT_EQ(asked, 2);

    // OnOffTitles keeps an absent title as an empty string, so the button goes blank in the off
    // state instead of keeping the caption it had.
    w.setPushBTTitle(std::string("On"), std::nullopt);
    w.setState(false);
    EXPECT_EQ(w.getPushBT()->title(), "") << "no off title";
    // The state is read back by comparing the caption with the on title. With "Same" for both, off
    // shows "Same" too and counts as on; the two titles have to differ for isOnState to tell the
    // states apart.
    w.setPushBTTitle(std::string("Same"), std::string("Same"));
    for (bool on : {true, false}) {
        w.setState(on);
        EXPECT_TRUE(w.isOnState());
    }
    w.setPushBTRect(10, 5, 80, 20);
    w.setPushBTOriginX(120);
    EXPECT_EQ(w.getPushBTRect(), Rect(120, 5, 80, 20));
    EXPECT_EQ(w.getPushBT()->font().pointSize(), 11);
}

// ---- basic-mode step widgets ----

TEST_F(uim_widgets, StepCheckBoxPicturesFollowStateAndEnabling) {
    ZEZ1800_UI_STD_CheckBox w;
    place(w.getCheckBox(), Rect(10, 300, 22, 22));
    w.setImage(std::string("BACKLIGHT_ON.tiff"), std::string("BACKLIGHT_N.tiff"), std::string("BACKLIGHT_G.tiff"));
    const auto off = w.getImageView()->image();
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(w.getImageView()->imageScaling(), ui::ImageScaleNone);
    EXPECT_EQ(w.getImageView()->autoresizingMask(), ui::ViewMinYMargin);

    watch(w.getCheckBox().get());
    click(w.getCheckBox().get());
    EXPECT_TRUE(w.isChecked());
    const auto on = w.getImageView()->image();
    EXPECT_NE(on, off);
    EXPECT_EQ(take(), std::vector<std::string>{names::kButtonDown}) << "no name: nothing posted";

    w.check(false);
    EXPECT_EQ(w.getImageView()->image(), off);
    w.setEnabled(false);
    const auto disabled = w.getImageView()->image();
    EXPECT_NE(disabled, off);
    // State and picture part ways while the box is disabled: check(true) is remembered, the
    // disabled picture stays, and setEnabled(true) then shows the on picture, not the one from
    // before disabling.
    w.check(true);
    EXPECT_TRUE(w.isChecked());
    EXPECT_EQ(w.getImageView()->image(), disabled) << "a disabled box keeps its disabled picture";
    w.setEnabled(true);
    EXPECT_EQ(w.getImageView()->image(), on);
    // The name is set just now so that check(false) has something it could post; the empty take
    // shows that changes made by code stay silent.
    w.setCheckBoxActionPostNtf(kTestPost);
    w.check(false);
    EXPECT_TRUE(take().empty()) << "check: never posts";

    // Without a disabled picture, disabling keeps what is shown.
    ZEZ1800_UI_STD_CheckBox bare;
    // The third name is not found. Disabled and then checked, the box keeps the off picture it was
    // showing, so neither call blanks the view.
    bare.setImage(std::string("BACKLIGHT_ON.tiff"), std::string("BACKLIGHT_N.tiff"), std::string("NoSuch.tiff"));
    const auto shown = bare.getImageView()->image();
    bare.setEnabled(false);
    bare.check(true);
    EXPECT_EQ(bare.getImageView()->image(), shown);
}

TEST_F(uim_widgets, DestinationListsRefillThePopup) {
    // The widget keeps two lists, film and platen, and the last argument says which one an entry
    // joins. The pop-up itself is filled when a mode is chosen: three platen entries leave film
    // mode with 0 items, and platen mode with all three in the order they were added.
    ZEZ1800_UI_DestinationPopup w;
    w.addPopupItemWithTitle_number_isFilm("Print", 0, false);
    w.addPopupItemWithTitle_number_isFilm("Display", 1, false);
    w.addPopupItemWithTitle_number_isFilm("OCR", 2, false);
    EXPECT_EQ(w.getPopupBT()->numberOfItems(), 0) << "adding leaves the pop-up alone";
    w.setFilmModeMenu();
    EXPECT_EQ(w.getPopupBT()->numberOfItems(), 0);
    EXPECT_TRUE(w.isFilmModeMenu());
    w.setPlatenModeMenu();
    EXPECT_FALSE(w.isFilmModeMenu());
    EXPECT_EQ(w.getPopupBT()->itemTitles(), (std::vector<std::string>{"Print", "Display", "OCR"}));
    EXPECT_EQ(w.getRepresentedNumberAtIndex(2), 2);
    // Number 2, "OCR", is selected in the platen list. The refill from the empty film list drops
    // that selection, and the 0 that follows means nothing selected, not the number of "Print".
    w.selectAtRepresentedNumber(2);
    w.setFilmModeMenu();
    EXPECT_EQ(w.getRepresentedNumber(), 0) << "the film list is empty: nothing to select";
}

TEST_F(uim_widgets, PatternButtonPicturesAndTheOtherStepWidgets) {
    ZEZ1800_UI_ColorPatternButton onButton;
    onButton.setImage_16("FADINGCORRECT_ON.tiff", "FADINGCORRECT_G.tiff");
    ASSERT_NE(onButton.getPushBT()->image(), nullptr);
    EXPECT_EQ(onButton.getPushBT()->image()->size(), (ui::Size{16, 16})) << "whatever the stored size";
    EXPECT_EQ(onButton.getPushBT()->buttonCell()->imagePosition(), ui::ImageLeft);
    EXPECT_EQ(onButton.getImageView(), nullptr);
    // getImageView is null in this variant, so the call has no view to move and must simply
    // return.
    onButton.setImageViewRect(1, 2, 3, 4);  // nothing to move
    const auto enabledPicture = onButton.getPushBT()->image();
    onButton.setEnabled(false);
    EXPECT_NE(onButton.getPushBT()->image(), enabledPicture);

    // In this variant the picture goes to a view of its own and the button carries none. A missing
    // off picture leaves that view empty when disabled, where the step check box would keep what
    // it showed.
    ZEZ1800_UI_ColorPatternButton withView(ZEZ1800_UI_ColorPatternButton::Init::initWithImageView);
    withView.setImage_32("FADINGCORRECT_ON.tiff", "NoSuch.tiff");
    ASSERT_NE(withView.getImageView(), nullptr);
    EXPECT_NE(withView.getImageView()->image(), nullptr);
    EXPECT_EQ(withView.getPushBT()->image(), nullptr);
    withView.setEnabled(false);
    EXPECT_EQ(withView.getImageView()->image(), nullptr) << "the off picture was not found";
    withView.setHidden(true);
    EXPECT_TRUE(withView.getImageView()->isHidden());
    EXPECT_TRUE(withView.getPushBT()->isHidden());

    ZEZ1800_UI_DirectionButton direction;
    direction.setEnabled(false);
    EXPECT_EQ(direction.getTitleTxt()->textColor(), ui::Color::disabledControlTextColor());
    EXPECT_FALSE(direction.getIconBT()->isEnabled());

    ZEZ1800_UI_AdjustCropText adjust;
    adjust.setImage("NoSuch.icns");
    EXPECT_EQ(adjust.getImageView()->image(), nullptr) << "an empty view, no error";
    adjust.setHidden(true);
    EXPECT_TRUE(adjust.getTitleTxt()->isHidden());

    ZEZ1800_UI_StepImageView strip;
    // The strip gets two image views, the source picture first and the dot second, and the index
    // of each subview follows that order. The source is drawn without scaling, the dot stretched
    // to its rectangle.
    strip.setSrcView("AdjustCrop.icns", 0, 0, 32, 32);
    strip.setSrcDotView("CHAIN.tiff", 40, 0, 8, 8);
    // Fatal on purpose: the next lines index the list and cast each entry to ImageView without a
    // check.
    ASSERT_EQ(strip.getView()->subviews().size(), 2u);
    auto* src = static_cast<ui::ImageView*>(strip.getView()->subviews()[0].get());
    auto* dot = static_cast<ui::ImageView*>(strip.getView()->subviews()[1].get());
    EXPECT_EQ(src->imageScaling(), ui::ImageScaleNone);
    EXPECT_EQ(dot->imageScaling(), ui::ImageScaleAxesIndependently);
    strip.setSrcViewRect(5, 6, 32, 32);
    EXPECT_EQ(src->frame(), Rect(5, 6, 32, 32));
    // Loading the source again must not add a third view; otherwise old pictures would pile up
    // beneath the new one.
    strip.setSrcView("AdjustCrop.icns", 0, 0, 32, 32);
    EXPECT_EQ(strip.getView()->subviews().size(), 2u) << "loaded again, still one view";
}

}  // namespace
