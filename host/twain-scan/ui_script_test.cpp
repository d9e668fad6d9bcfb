/*
 * Pins what parseUIScript makes of script text, and how the command-line options choose between a
 * run with the window and a window-less one. The tests hand literal scripts to the parser and read
 * back the UIAction fields or the error; no session is built, so the paths in them are parsed but
 * not opened. Where a script should be accepted, the number of actions is asserted before they are
 * indexed, so a refusal ends the test instead of reading past an empty vector. Refusals are
 * checked by their wording where a maintainer of scripts would rely on it, elsewhere just for
 * being there.
 */
#include "host/twain-scan/ui_script.h"

#include <gtest/gtest.h>

#include "host/twain-scan/options.h"

namespace {

using twain_scan::parseUIScript;
using twain_scan::UIAction;

TEST(TwainScanUIScript, OneActionALine) {
    const auto s = parseUIScript(
        "# the main window\n"
        "wait window Quillora Scan\r\n"
        "\n"
        "  click title Close  \n"
        "click tag 7\n"
        "click tooltip Closes this window.\n"
        "choose Select Source 1\n"
        "type 300\n"
        "wait idle\n"
        "snapshot /tmp/main window.png\n"
        "wait seconds 20\n"
        "drag-title 40 -25\n"
        "click id mGammaTextF\n"
        "wait done");
    ASSERT_EQ(s.error, "");
    // The script has fourteen lines; the comment and the blank one give no action, which leaves
    // twelve.
    ASSERT_EQ(s.actions.size(), 12u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::WaitWindow);
    // This line ends in \r\n: a carriage return left on the title would make it differ from the
    // window's.
    EXPECT_EQ(s.actions[0].text, "Quillora Scan");
    EXPECT_EQ(s.actions[0].line, 2);
    EXPECT_EQ(s.actions[1].kind, UIAction::Kind::ClickTitle);
    // Blanks before the action and after its value are dropped, while those inside a value stay,
    // as in the title above.
    EXPECT_EQ(s.actions[1].text, "Close");
    EXPECT_EQ(s.actions[2].kind, UIAction::Kind::ClickTag);
    EXPECT_EQ(s.actions[2].number, 7);
    EXPECT_EQ(s.actions[3].kind, UIAction::Kind::ClickToolTip);
    EXPECT_EQ(s.actions[3].text, "Closes this window.");
    EXPECT_EQ(s.actions[4].kind, UIAction::Kind::Choose);
    // The index is the last word and the title is all that stands before it, so "Select Source 1"
    // splits into "Select Source" and 1.
    EXPECT_EQ(s.actions[4].text, "Select Source");
    EXPECT_EQ(s.actions[4].number, 1);
    EXPECT_EQ(s.actions[5].kind, UIAction::Kind::Type);
    EXPECT_EQ(s.actions[6].kind, UIAction::Kind::WaitIdle);
    EXPECT_EQ(s.actions[7].text, "/tmp/main window.png");
    EXPECT_EQ(s.actions[8].kind, UIAction::Kind::WaitSeconds);
    EXPECT_EQ(s.actions[8].number, 20);
    EXPECT_EQ(s.actions[9].kind, UIAction::Kind::DragTitle);
    EXPECT_EQ(s.actions[9].number, 40);
    // DX goes to number and DY to dy; both take a sign.
    EXPECT_EQ(s.actions[9].dy, -25);
    EXPECT_EQ(s.actions[10].kind, UIAction::Kind::ClickId);
    EXPECT_EQ(s.actions[10].text, "mGammaTextF");
    EXPECT_EQ(s.actions[11].kind, UIAction::Kind::WaitDone);
}

TEST(TwainScanUIScript, PointerActionsInAView) {
    const auto s = parseUIScript(
        "drag ZEZ1800_PreviewView 40 50.5 200 -3\n"
        "drag ZEZ1800_PreviewView 1 2 3 4 cmd\n"
        "drag ZEZ1800_PreviewView 1 2 3 4 opt\n"
        "move ZEZ1800_PreviewView 7 8\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 4u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::Drag);
    EXPECT_EQ(s.actions[0].text, "ZEZ1800_PreviewView");
    // Points are doubles in the view's own coordinates. Negative ones are accepted, so a drag may
    // end outside the view, as y2 does here with -3.
    EXPECT_EQ(s.actions[0].y1, 50.5);
    EXPECT_EQ(s.actions[0].x2, 200);
    EXPECT_EQ(s.actions[0].y2, -3);
    EXPECT_EQ(s.actions[0].modifiers, 0u);
    // cmd gives bit 20 and opt bit 19; pointerAction passes the mask on to the driver's drag as it
    // is.
    EXPECT_EQ(s.actions[1].modifiers, 0x100000u);
    EXPECT_EQ(s.actions[2].modifiers, 0x80000u);
    EXPECT_EQ(s.actions[3].kind, UIAction::Kind::Move);
    EXPECT_EQ(s.actions[3].x1, 7);
    EXPECT_EQ(s.actions[3].y1, 8);
}

TEST(TwainScanUIScript, AClickOnATabByItsLabel) {
    const auto s = parseUIScript("click tab Auto Mode\nclick tab\n");
    // The first line is good, so the error has to name the second, where the label is missing.
    EXPECT_NE(s.error.find("line 2"), std::string::npos);
    const auto ok = parseUIScript("click tab Auto Mode\n");
    ASSERT_EQ(ok.actions.size(), 1u);
    EXPECT_EQ(ok.actions[0].kind, UIAction::Kind::ClickTab);
    EXPECT_EQ(ok.actions[0].text, "Auto Mode");
}

TEST(TwainScanUIScript, ChecksOfTheWindowLessRun) {
    const auto s = parseUIScript(
        "expect-window Quillora Scan\n"
        "expect-text Line one.\\r\\r156.0.0 \\\\ end\n"
        "wait-value tag 12 >= 50\n"
        "wait-value title Scanning >= 0.5\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 4u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::ExpectWindow);
    EXPECT_EQ(s.actions[0].text, "Quillora Scan");
    EXPECT_EQ(s.actions[1].kind, UIAction::Kind::ExpectText);
    // In the script these are the two-character escapes \r and \\, doubled here for C++. They
    // decode to two carriage returns and one backslash, the form showsText compares with a
    // control's string.
    EXPECT_EQ(s.actions[1].text, "Line one.\r\r156.0.0 \\ end");
    EXPECT_EQ(s.actions[2].kind, UIAction::Kind::WaitValue);
    EXPECT_EQ(s.actions[2].by, UIAction::By::Tag);
    // The finder decides which field is filled: a tag goes to number, a title to text.
    EXPECT_EQ(s.actions[2].number, 12);
    EXPECT_EQ(s.actions[2].threshold, 50);
    EXPECT_EQ(s.actions[3].by, UIAction::By::Title);
    EXPECT_EQ(s.actions[3].text, "Scanning");
    EXPECT_EQ(s.actions[3].threshold, 0.5);
    // --no-ui keeps the source window-less; the script answers its messages.
    const auto windowLess = twain_scan::parseOptions({"--no-ui", "--ui-script", "a.ui"});
    ASSERT_TRUE(windowLess.options);
    EXPECT_TRUE(windowLess.options->noUI);
    EXPECT_EQ(windowLess.options->uiScript, "a.ui");
}

TEST(TwainScanUIScript, ABadLineRefusesTheWholeScript) {
    // Each pair is a script and its exact error. The values sit at the edges: 0 and 601 just
    // outside 1 to 600, 2001 just above 2000. A negative index must be refused here, since
    // chooseItem compares the index with the item count alone. nan needs its own case because it
    // compares false with both ends of a range. The literal with \x01 is split in two, as C++
    // would otherwise read the b as another hex digit.
    const std::pair<const char*, const char*> cases[] = {
        {"wait idle\nclick\n", "line 2: click needs title, tag, tooltip, id or tab and a value"},
        {"click tag seven", "line 1: click tag needs a number"},
        {"click colour red", "line 1: click by colour?"},
        {"choose Source", "line 1: choose needs a pop-up title and an item index"},
        {"choose 3", "line 1: choose needs a pop-up title and an item index"},
        {"choose Source -1", "line 1: choose needs a pop-up title and an item index"},
        {"wait forever", "line 1: wait idle, wait done, wait window TITLE or wait seconds N"},
        {"wait done now", "line 1: wait idle, wait done, wait window TITLE or wait seconds N"},
        {"wait seconds 0", "line 1: wait seconds needs 1 to 600"},
        {"wait seconds 601", "line 1: wait seconds needs 1 to 600"},
        {"wait seconds", "line 1: wait seconds needs 1 to 600"},
        {"snapshot", "line 1: snapshot needs a file"},
        {"dump", "line 1: dump needs a file"},
        {"type", "line 1: type needs a text"},
        {"press Return", "line 1: unknown action press"},
        {"type a\x01"
         "b",
         "line 1: a control character"},
        {"expect-window", "line 1: expect-window needs a title"},
        {"expect-text a\\q", "line 1: expect-text needs a text (escapes \\r \\n \\\\)"},
        {"wait-value tag 3", "line 1: wait-value needs title, tag or tooltip, a value and >= N"},
        {"wait-value tag x >= 3", "line 1: wait-value tag needs a number"},
        {"wait-value size 3 >= 3", "line 1: wait-value by size?"},
        {"drag-title 40", "line 1: drag-title needs DX and DY, each -2000 to 2000"},
        {"drag-title 40 2001", "line 1: drag-title needs DX and DY, each -2000 to 2000"},
        {"drag-title left 3", "line 1: drag-title needs DX and DY, each -2000 to 2000"},
        {"drag ZEZ1800_PreviewView 1 2 3", "line 1: drag needs VIEW X1 Y1 X2 Y2 [cmd|opt]"},
        {"drag ZEZ1800_PreviewView 1 2 3 4 shift", "line 1: drag: the key is cmd or opt"},
        {"drag ZEZ1800_PreviewView 1 2 3 4 cmd opt", "line 1: drag needs VIEW X1 Y1 X2 Y2 [cmd|opt]"},
        {"drag ZEZ1800_PreviewView 1 2 3 1e9", "line 1: drag: points are numbers of -100000 to 100000"},
        {"move ZEZ1800_PreviewView 1 nan", "line 1: move: points are numbers of -100000 to 100000"},
        {"move ZEZ1800_PreviewView 1", "line 1: move needs VIEW X Y"},
        {"move", "line 1: move needs VIEW X Y"},
    };
    for (const auto& [text, error] : cases) {
        const auto s = parseUIScript(text);
        EXPECT_EQ(s.error, error) << text;
        // The first case has a good "wait idle" before its bad line, and even that action must be
        // gone.
        EXPECT_TRUE(s.actions.empty()) << text;
    }
    // The length is reported rather than an unknown action, so it has to be checked before the
    // line's first word is looked up.
    EXPECT_EQ(parseUIScript(std::string(5000, 'x')).error, "line 1: longer than 4096 bytes");
}

TEST(TwainScanUIScript, TheWindowIsAskedFor) {
    auto ui = twain_scan::parseOptions({"--ui"});
    ASSERT_TRUE(ui.options);
    EXPECT_FALSE(ui.options->noUI);
    auto script = twain_scan::parseOptions({"--ui-script", "a.ui"});
    ASSERT_TRUE(script.options);
    // Giving a script without --no-ui is enough to ask for the window; --ui need not be there too.
    EXPECT_FALSE(script.options->noUI);
    EXPECT_EQ(script.options->uiScript, "a.ui");
    EXPECT_TRUE(twain_scan::parseOptions({}).options->noUI) << "window-less stays the default";
    EXPECT_EQ(twain_scan::parseOptions({"--ui", "--no-ui"}).error, "--ui and --no-ui both given");
}

TEST(TwainScanUIScript, DumpWritesTheViewTreeToAFile) {
    const auto s = parseUIScript("dump /tmp/advanced tab.json\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::Dump);
    EXPECT_EQ(s.actions[0].text, "/tmp/advanced tab.json");
}

TEST(TwainScanUIScript, SelectAllTakesNothing) {
    const auto s = parseUIScript("select-all\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::SelectAll);
    // A word too many is refused rather than ignored.
    EXPECT_EQ(parseUIScript("select-all now\n").error, "line 1: select-all takes nothing");
}

}  // namespace

namespace {

TEST(TwainScanUIScript, SharesOfAViewAndItsRectangle) {
    const auto s = parseUIScript(
        "drag-fraction ZEZ1800_PreviewView 0.1 0 1 0.75\n"
        "view-rect ZEZ1800_PreviewView /tmp/preview rect.txt\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::DragFraction);
    EXPECT_EQ(s.actions[0].text, "ZEZ1800_PreviewView");
    // Compared exactly: the parser must round 0.1 to the same double as the compiler does.
    EXPECT_EQ(s.actions[0].x1, 0.1);
    EXPECT_EQ(s.actions[0].y2, 0.75);
    EXPECT_EQ(s.actions[1].kind, UIAction::Kind::ViewRect);
    // The class name takes text, so the path has a field of its own; it runs to the end of the
    // line and may hold blanks.
    EXPECT_EQ(s.actions[1].file, "/tmp/preview rect.txt");
    // In turn: a share above 1, three shares instead of four, a share that is not a number, and no
    // file.
    for (const char* bad : {"drag-fraction ZEZ1800_PreviewView 0.1 0 1.5 0.75", "drag-fraction V 0 0 1",
                            "drag-fraction V 0 nan 1 1", "view-rect ZEZ1800_PreviewView"})
        EXPECT_NE(parseUIScript(bad).error, "") << bad;
}

// A typed text may end an entry with Return ("\r"); a backslash before anything else is refused.
TEST(TwainScanUIScript, TypedTextTakesEscapes) {
    const auto s = parseUIScript("type 300\\r\ntype a\\\\b\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_EQ(s.actions[0].text, "300\r");
    // Four backslashes in this source are two in the script and one in the typed text.
    EXPECT_EQ(s.actions[1].text, "a\\b");
    EXPECT_NE(parseUIScript("type 300\\x\n").error, "");
}

}  // namespace

namespace {

TEST(TwainScanUIScript, AMoveOrAClickAtSharesOfAView) {
    const auto s = parseUIScript("move-fraction ZEZ1800_PreviewView 0.25 1\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_EQ(s.actions[0].kind, UIAction::Kind::MoveFraction);
    EXPECT_EQ(s.actions[0].text, "ZEZ1800_PreviewView");
    EXPECT_EQ(s.actions[0].x1, 0.25);
    // 1 is still in range and means the bottom edge, as shares count from the top: in an unflipped
    // view sharePoint gives origin.y + (1 - 1) * height, the lowest y.
    EXPECT_EQ(s.actions[0].y1, 1);
    for (const char* bad :
         {"move-fraction ZEZ1800_PreviewView 0.1 1.5", "move-fraction V 0.5", "move-fraction V 0.5 0.5 0.5",
          "move-fraction V nan 0", "click-fraction V 0.5", "click-fraction V -0.1 0.5"})
        EXPECT_NE(parseUIScript(bad).error, "") << bad;
    const auto c = parseUIScript("click-fraction ZEZ1800_PreviewView 0.5 0.125\n");
    ASSERT_EQ(c.error, "");
    ASSERT_EQ(c.actions.size(), 1u);
    EXPECT_EQ(c.actions[0].kind, UIAction::Kind::ClickFraction);
    // In an unflipped view 400 high with its origin at 0, this share puts the click at y = (1 -
    // 0.125) * 400 = 350.
    EXPECT_EQ(c.actions[0].y1, 0.125);
}

}  // namespace
