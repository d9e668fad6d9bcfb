// The self-drawn buttons: the colour button's press loop, gate and caption, the icon buttons'
// pictures by state, mode and pointer, the tool button's selection; goldens of their looks.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/notification_names.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/icon_bezel_button.h"
#include "ui/module/views/icon_bezel_cg_button.h"
#include "ui/module/views/icon_on_off_button.h"
#include "ui/module/views/testing/view_fixture.h"
#include "ui/module/views/tool_button.h"
#include "ui/module/views/view_names.h"

namespace {

using namespace zez1800::testing;
using ui::testing::DrawRecorder;

// The bundle that the icon buttons are told to look their pictures up in.
const std::string kBundle(uim::frameworkBundleIdentifier());

// The pictures of the tests tell themselves apart by their sizes.
constexpr int kEnter = 10, kExit = 11, kDown = 12, kDisabled = 13;

// Lists the pictures in the order they were drawn, so back() is the one left on the screen. The
// text of an image operation is its size, which is why the tests' pictures differ in size.
std::vector<std::string> imageSizes(const DrawRecorder& r) {
    std::vector<std::string> out;
    for (const ui::DrawOp& op : r.ofKind("image")) out.push_back(op.text);
    return out;
}

// ---- colour button

struct ShownColorButton : ZEZ1800_ColorButton {
    using ZEZ1800_ColorButton::ZEZ1800_ColorButton;
    // The press loop's looks without a press under way (a golden cannot be taken inside it).
    void show(bool enter, bool down) {
        mEnter = enter;
        mDown = down;
        display();
    }
};

// A 100 by 40 button with a distinct picture for each look and a counting action. Observed
// notifications land in log, so a test can tell the announcement of a press from the action it may
// lead to.
struct uim_buttons_color : ViewFixture {
    std::shared_ptr<ShownColorButton> button;
    int actions = 0;

    void SetUp() override {
        ViewFixture::SetUp();
        button = add(std::make_shared<ShownColorButton>(Rect(20, 20, 100, 40)));
        // The order is enter, normal, pressed, disabled.
        button->setImage(solidPicture(kEnter, kEnter, 0, 0, 255), solidPicture(kExit, kExit, 0, 255, 0),
                         solidPicture(kDown, kDown, 255, 0, 0), solidPicture(kDisabled, kDisabled, 9, 9, 9));
        button->setTarget(window->contentView());
        button->setAction({"acted:", [this](ui::Responder* sender) {
                               EXPECT_EQ(sender, button.get());
                               ++actions;
                           }});
        observe({qlcommon::kButtonDown, qlcommon::kControlYes}, button.get());
    }
    Point inside() { return in(*button, {50, 20}); }
    // 150 lies 50 points beyond the right edge of the 100 point wide button.
    Point outside() { return in(*button, {150, 20}); }
};

// The recorder lives through the whole gesture, so the pressed picture is found among the drawings
// although the normal one comes last. The press is announced at once, whether or not an action
// follows.
TEST_F(uim_buttons_color, APressReleasedOutsideSendsNothingAndShowsTheNormalPictureAgain) {
    DrawRecorder drawn;
    gesture({inside(), outside()});
    EXPECT_EQ(actions, 0);
    const auto sizes = imageSizes(drawn);
    ASSERT_FALSE(sizes.empty());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), sizeText(kDown, kDown)), sizes.end()) << "pressed while inside";
    EXPECT_EQ(sizes.back(), sizeText(kExit, kExit));
    EXPECT_EQ(log, (std::vector<std::string>{qlcommon::kButtonDown}));
}

// What counts is where the pointer is at the release, not whether it left the button in between.
TEST_F(uim_buttons_color, DraggingOutAndBackInBeforeTheReleaseSendsTheAction) {
    gesture({inside(), outside(), inside()});
    EXPECT_EQ(actions, 1);
}

TEST_F(uim_buttons_color, WithoutTargetOrActionAPressOnlyAnnounces) {
    struct Case {
        bool target, action;
    };
    // The order of the cases matters: the target is set anew in each pass, but a removed action is
    // not put back, so the case that needs the action comes first.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.target) + std::to_string(c.action));
        log.clear();
        actions = 0;
        button->setTarget(c.target ? window->contentView() : nullptr);
        if (!c.action) button->setAction({});
        driver.click(window.get(), inside());
        EXPECT_EQ(actions, 0);
        EXPECT_EQ(log, (std::vector<std::string>{qlcommon::kButtonDown}));
    }
}

// With the gate closed a press is still announced, and kControlYes follows in place of the action.
// The log is compared before the second click, which acts normally.
TEST_F(uim_buttons_color, AClosedGateSwallowsOnePressWithoutThePressedPicture) {
    button->setDownOnOff(false);
    DrawRecorder drawn;
    driver.click(window.get(), inside());
    EXPECT_EQ(log, (std::vector<std::string>{qlcommon::kButtonDown, qlcommon::kControlYes}));
    EXPECT_EQ(actions, 0);
    const auto sizes = imageSizes(drawn);
    EXPECT_EQ(std::find(sizes.begin(), sizes.end(), sizeText(kDown, kDown)), sizes.end());
    // The gate opened itself again.
    driver.click(window.get(), inside());
    EXPECT_EQ(actions, 1);
}

// The second click of the pair is dropped entirely: neither an action nor another announcement
// comes from it.
TEST_F(uim_buttons_color, ADoubleClickOnAButtonIgnoringMultipleClicksActsOnTheFirstClickOnly) {
    button->setIgnoresMultiClick(true);
    driver.doubleClick(window.get(), inside());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(log, (std::vector<std::string>{qlcommon::kButtonDown}));
}

TEST_F(uim_buttons_color, DisabledItShowsItsDisabledPictureOrTheNormalOneAtHalfOpacity) {
    button->setEnabled(false);
    {
        // The block ends this recorder before the next one starts, so each sees exactly one
        // picture.
        DrawRecorder drawn;
        button->display();
        ASSERT_EQ(drawn.ofKind("image").size(), 1u);
        EXPECT_EQ(drawn.ofKind("image")[0].text, sizeText(kDisabled, kDisabled));
        EXPECT_DOUBLE_EQ(drawn.ofKind("image")[0].color.alphaComponent(), 1.0);
    }
    // Without a disabled picture the button falls back to the normal one, and the alpha of 0.5
    // marks it as disabled.
    button->setImage(solidPicture(kEnter, kEnter, 0, 0, 255), solidPicture(kExit, kExit, 0, 255, 0), nullptr, nullptr);
    DrawRecorder drawn;
    button->display();
    ASSERT_EQ(drawn.ofKind("image").size(), 1u);
    EXPECT_EQ(drawn.ofKind("image")[0].text, sizeText(kExit, kExit));
    EXPECT_DOUBLE_EQ(drawn.ofKind("image")[0].color.alphaComponent(), 0.5);
    // A disabled button does not even announce the press.
    driver.click(window.get(), inside());
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(uim_buttons_color, TheCaptionOfAFortyPointButtonSitsAtElevenAcrossTheWholeWidth) {
    button->setTitle("Scan", ui::Color::blackColor(), ui::Color::grayColor(), ui::Font::boldSystemFontOfSize(13));
    ui::TextField* caption = button->getTextField();
    ASSERT_NE(caption, nullptr);
    // The caption is 17 high and sits at half the spare height, rounded down: (40 - 17) / 2 = 11.5
    // gives 11, and for the height of 30 below (30 - 17) / 2 = 6.5 gives 6.
    EXPECT_EQ(caption->frame(), Rect(0, 11, 100, 17));
    EXPECT_EQ(caption->textColor(), ui::Color::blackColor());
    button->setEnabled(false);
    // The disabled colour is checked after a drawing pass.
    button->display();
    EXPECT_EQ(caption->textColor(), ui::Color::grayColor());
    button->setFrame(Rect(20, 20, 80, 30));
    EXPECT_EQ(caption->frame(), Rect(0, 6, 80, 17));
}

// A new frame must bring a new tracking rectangle, or the pointer would be tracked over the old
// bounds; the changed tag shows the replacement. A button that was never put into a window has no
// rectangle and answers -1.
TEST_F(uim_buttons_color, ItKeepsOneTrackingRectangleOverItsBoundsAndRefusesTheFocus) {
    EXPECT_NE(button->trackingRectTag(), -1);
    const auto first = button->trackingRectTag();
    button->setFrame(Rect(20, 20, 120, 40));
    EXPECT_NE(button->trackingRectTag(), first);
    EXPECT_FALSE(button->acceptsFirstResponder());
    EXPECT_EQ(ZEZ1800_ColorButton().trackingRectTag(), -1);
}

TEST_F(uim_buttons_color, TheFourStatesDrawAsTheirGoldens) {
    // Normal and enter share one picture file here, so the pressed and disabled goldens are the
    // ones that show another picture.
    button->setImage(frameworkPicture("scan_btn_n.tiff"), frameworkPicture("scan_btn_n.tiff"),
                     frameworkPicture("scan_btn_p.tiff"), frameworkPicture("scan_btn_d.tiff"));
    button->setBackgroundColor(ui::Color::lightGrayColor());
    struct State {
        const char* name;
        bool enabled, enter, down;
    };
    for (const State s :
         {State{"color_button_normal", true, false, false}, State{"color_button_enter", true, true, false},
          State{"color_button_pressed", true, true, true}, State{"color_button_disabled", false, false, false}}) {
        SCOPED_TRACE(s.name);
        button->setEnabled(s.enabled);
        // The enabled state is set first because show() draws right away with the state it finds.
        button->show(s.enter, s.down);
        driver.runUntilIdle();
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden(s.name)));
    }
}

// ---- icon buttons

struct uim_buttons_icon : ViewFixture {};

// The names stand for enter, normal and disabled, in this order. Each role is replaced on its own:
// a name that is not found, or an empty one, leaves that role's earlier picture, which is why
// NEXT_G still appears after the failed call.
TEST_F(uim_buttons_icon, AnUnknownPictureNameKeepsThePreviousPictureOfItsRole) {
    auto b = add(std::make_shared<ZEZ1800_IconBezelButton>(Rect(20, 20, 30, 25)));
    b->setImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_G.tiff", kBundle);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff"));
    b->setImage("no_such_picture", "no_such_picture.tiff", "", kBundle);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff"));
    b->setEnabled(false);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_G.tiff"));
    // An unknown bundle leaves every picture too.
    b->setEnabled(true);
    b->setImage("BACK_S.tiff", "BACK_N.tiff", "BACK_G.tiff", "no.such.bundle");
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff"));
    // The pointer over it in the key window shows the enter picture.
    driver.moveTo(window.get(), in(*b, {15, 12}));
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_S.tiff"));
    // 90 is well outside the 30 point wide button, so the pointer has left it.
    driver.moveTo(window.get(), in(*b, {90, 12}));
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff"));
}

// Modes 1 and 2 use the gray set, while 0 and the initial 3 use the colour set. The NEXT pictures
// are the colour set and the BACK pictures the gray one, so the picture's name tells which set is
// in use.
TEST_F(uim_buttons_icon, TheColourModeChoosesTheGraySetForOneAndTwo) {
    auto b = add(std::make_shared<ZEZ1800_IconBezelCGButton>(Rect(20, 20, 30, 25)));
    EXPECT_EQ(b->getColorMode(), 3);
    b->setColorImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_G.tiff", kBundle);
    b->setGrayImage("BACK_S.tiff", "BACK_N.tiff", "BACK_G.tiff", kBundle);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff")) << "the gray set shows nothing by itself";
    b->setColorMode(2);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff"));
    b->setColorMode(1);
    EXPECT_EQ(b->getColorMode(), 1);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff")) << "same set: nothing shown changes";
    b->setColorMode(0);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_N.tiff"));
    b->setEnabled(false);
    // The switch of the set keeps the role: a disabled button goes to the gray set's disabled
    // picture and not to its normal one.
    b->setColorMode(2);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_G.tiff"));
}

// NEXT marks the on set and BACK the off set. The state starts at 0, so the first picture comes
// from BACK.
struct uim_buttons_onoff : ViewFixture {
    std::shared_ptr<ZEZ1800_IconOnOffButton> b;
    void SetUp() override {
        ViewFixture::SetUp();
        b = add(std::make_shared<ZEZ1800_IconOnOffButton>(Rect(20, 20, 30, 25)));
        b->setOnImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_G.tiff", kBundle);
        b->setOffImage("BACK_S.tiff", "BACK_N.tiff", "BACK_G.tiff", kBundle);
        observe({qlcommon::kButtonDown, qlcommon::kControlYes}, b.get());
    }
    Point over() { return in(*b, {15, 12}); }
    Point away() { return in(*b, {150, 12}); }
};

TEST_F(uim_buttons_onoff, AClickTogglesTheStateAndShowsTheNewSetUnderThePointer) {
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff"));
    driver.moveTo(window.get(), over());
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_S.tiff"));
    driver.click(window.get(), over());
    EXPECT_EQ(b->state(), 1);
    EXPECT_TRUE(showsPicture(b->image().get(), "NEXT_S.tiff"));
    // Setting the state from code shows the normal picture of the set, although the pointer is
    // still over the button.
    b->setState(0);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff"));
}

// Disabling makes the button forget the pointer. After enabling, a move within the button does not
// bring the enter picture back; the pointer has to leave and come in again.
TEST_F(uim_buttons_onoff, DisabledAndEnabledUnderThePointerItShowsTheExitPictureUntilThePointerComesBack) {
    driver.moveTo(window.get(), over());
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_S.tiff"));
    b->setEnabled(false);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_G.tiff"));
    b->setEnabled(true);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff"));
    driver.moveTo(window.get(), in(*b, {20, 14}));
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff"));
    // Asks for the current set's picture again, which confirms that the button itself holds the
    // pointer to be away.
    b->changeImage(false);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_N.tiff")) << "the pointer counts as away";
    driver.moveTo(window.get(), away());
    driver.moveTo(window.get(), over());
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_S.tiff"));
}

TEST_F(uim_buttons_onoff, AClosedGateKeepsTheStateAndShowsTheCurrentSetAgain) {
    driver.moveTo(window.get(), over());
    b->setDownOnOff(false);
    // Blanks the picture on purpose: the check at the end then proves that the swallowed press put
    // the picture back, and not that it was never changed.
    b->setImage(nullptr);
    driver.click(window.get(), over());
    EXPECT_EQ(log, (std::vector<std::string>{qlcommon::kButtonDown, qlcommon::kControlYes}));
    EXPECT_EQ(b->state(), 0);
    EXPECT_TRUE(showsPicture(b->image().get(), "BACK_S.tiff"));
}

// Takes one golden for each state, with the pointer not moved over the button.
TEST_F(uim_buttons_onoff, BothSetsDrawAsTheirGoldens) {
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("icon_on_off_off")));
    b->setState(1);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("icon_on_off_on")));
}

// ---- tool button

struct ShownToolButton : ZEZ1800_ToolButton {
    using ZEZ1800_ToolButton::ZEZ1800_ToolButton;
    // Sets the pointer flag directly and draws, so that a look can be compared without moving the
    // pointer.
    void show(bool enter) {
        mEnter = enter;
        display();
    }
};

// A 24 by 24 button with 16 by 16 pictures and no third picture. The tool button announces a press
// under its own name, kToolButtonDown, but shares kControlYes with the other buttons.
struct uim_buttons_tool : ViewFixture {
    std::shared_ptr<ShownToolButton> button;
    int actions = 0;
    void SetUp() override {
        ViewFixture::SetUp();
        button = add(std::make_shared<ShownToolButton>(Rect(20, 20, 24, 24)));
        button->setImage(solidPicture(16, 16, 0, 0, 255), solidPicture(16, 16, 0, 128, 0), nullptr);
        button->setTarget(window->contentView());
        button->setAction({"tool:", [this](ui::Responder*) { ++actions; }});
        observe({zez1800::kToolButtonDown, qlcommon::kControlYes}, button.get());
    }
    Point inside() { return in(*button, {12, 12}); }
    Point outside() { return in(*button, {100, 12}); }
};

// The button selects and does not toggle: the second click leaves the state at 1 and still sends
// the action.
TEST_F(uim_buttons_tool, AClickSelectsAndSendsOnceAndASecondClickSendsAgain) {
    driver.click(window.get(), inside());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button->state(), 1);
    driver.advance(1);  // a second click, not the second of a double click
    driver.click(window.get(), inside());
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(button->state(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{zez1800::kToolButtonDown, zez1800::kToolButtonDown}));
}

// Leaving the button clears the selection even if it was there before the press, and the release
// outside does not restore it. The second gesture starts from 0 and ends inside, so it selects and
// sends.
TEST_F(uim_buttons_tool, APressOnASelectedButtonReleasedOutsideClearsItWithoutAnAction) {
    button->setState(1);
    gesture({inside(), outside()});
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(button->state(), 0);
    // Out and back in selects it again and sends.
    driver.advance(1);
    gesture({inside(), outside(), inside()});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button->state(), 1);
}

// The flag can be read back but does not change the count: either way a double click sends one
// action.
TEST_F(uim_buttons_tool, ADoubleClickSendsOnceWhateverCanDoubleClickSays) {
    for (bool can : {true, false}) {
        actions = 0;
        button->setCanDoubleClick(can);
        EXPECT_EQ(button->canDoubleClick(), can);
        driver.doubleClick(window.get(), inside());
        EXPECT_EQ(actions, 1) << can;
        driver.advance(1);  // so that the next press counts as a single click
    }
}

TEST_F(uim_buttons_tool, DisablingClearsTheStateAndAClosedGateChangesNothing) {
    button->setState(1);
    button->setEnabled(false);
    // The state is gone for good: enabling the button again does not bring the selection back, as
    // the 0 after the click confirms.
    EXPECT_EQ(button->state(), 0);
    button->setEnabled(true);
    button->setDownOnOff(false);
    // Finishes the pending drawing first, so that the recorder sees the drawing of the click
    // alone.
    driver.runUntilIdle();
    DrawRecorder drawn;
    driver.click(window.get(), inside());
    EXPECT_EQ(log, (std::vector<std::string>{zez1800::kToolButtonDown, qlcommon::kControlYes}));
    EXPECT_EQ(button->state(), 0);
    EXPECT_EQ(actions, 0);
    // A gray fill belongs to the pressed look. The loop also passes if nothing was filled at all,
    // which is just as right for a press that is swallowed.
    for (const ui::DrawOp& op : drawn.ofKind("fill")) {
        EXPECT_NE(op.color, ui::Color::grayColor()) << "no sunk drawing";
    }
}

TEST_F(uim_buttons_tool, ASixteenPointPictureSitsAtFourFourInATwentyFourPointButton) {
    DrawRecorder drawn;
    button->display();
    const auto images = drawn.ofKind("image");
    ASSERT_EQ(images.size(), 1u);
    // The picture is centred: (24 - 16) / 2 = 4 on both axes. The recorded bounds are in window
    // coordinates, hence the conversion with a null view.
    EXPECT_EQ(images[0].bounds, button->convertRectToView(Rect(4, 4, 16, 16), nullptr));
    EXPECT_DOUBLE_EQ(images[0].color.alphaComponent(), 1.0);
}

TEST_F(uim_buttons_tool, RaisedAndSunkDrawAsTheirGoldens) {
    button->setImage(frameworkPicture("TB_TURN_LEFT_S.tiff"), frameworkPicture("TB_TURN_LEFT_N.tiff"), nullptr);
    // Raised is the look of an unselected button under the pointer. The sunk look below comes from
    // the state, with the pointer flag off.
    button->show(true);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("tool_button_raised")));
    button->setState(1);
    button->show(false);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("tool_button_sunk")));
}

}  // namespace

// ---- the framework's pictures

namespace {

// Starts with the one name taken from a constant and adds the names in the list file, one to a
// line, leaving out empty lines and lines that begin with #. If the file cannot be opened, the
// loop ends at once and a single name comes back.
std::vector<std::string> askedPictures() {
    std::vector<std::string> names = {zez1800::kDragBlkPoint};
    std::ifstream list(std::string(QL_TEST_DIR) + "/testdata/asked_pictures.txt");
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

TEST(uim_buttons_pictures, EveryPictureNameAskedForIsInTheFrameworkBundle) {
    auto bundle = uim::frameworkBundle();
    ASSERT_TRUE(bundle);
    const std::vector<std::string> names = askedPictures();
    // Guards against a test that passes for want of names: an unread list yields one name and
    // stops here.
    ASSERT_GT(names.size(), 100u) << "the list of asked names was not read";
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        // Both ways of finding a picture have to succeed. The path is tested first, so the picture
        // is not touched when there is no file for the name.
        const auto path = ui::pathForImageResource(*bundle, name);
        auto picture = ui::imageNamed(*bundle, name);
        if (!path || !picture->isValid() || picture->size().width <= 0) missing.push_back(name);
    }
    // The names are collected and checked at the end, so one run reports all the missing pictures.
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

}  // namespace
