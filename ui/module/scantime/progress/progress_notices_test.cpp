// The connect, calibration and quiet-time notices.
#include "ui/module/scantime/progress/testing/progress_fixture.h"

namespace {

using namespace progress_window;
using namespace progress_window::testing;

class uim_progress_notices : public ProgressTest {};

// Runs each mode through both ways of showing the text: inside a newer progress window, and in a
// window of its own when there is none.
TEST_F(uim_progress_notices, CalibrationMessagesByDisplayMode) {
    // The last pair shows that a mode other than 0 and 1 is used as the message id itself.
    const std::pair<int, int> modes[] = {{0, 1314}, {1, 1330}, {1351, 1351}};
    for (const auto& [mode, id] : modes) {
        SCOPED_TRACE(mode);
        // Newer layout on screen: the progress window's own message, without bar, Cancel or details.
        start(1);
        // Bar and Cancel are switched on first, so that finding them hidden later proves that the
        // calibration call did it.
        w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}}));
        w->displayCalibrationProcWindowMainThreadMode(mode);
        EXPECT_EQ(w->calibrationWindow(), nullptr);
        EXPECT_EQ(w->message1()->stringValue(), message(id));
        EXPECT_TRUE(w->progressBar()->isHidden());
        EXPECT_TRUE(w->cancelButton()->isHidden());
        // The calibration dictionary carries DetailInfo false, which leads to the message-only
        // size.
        EXPECT_EQ(w->sizeState(), 1);
        w->closeCalibrationProcWindowMainThreadMode();  // changes nothing
        EXPECT_EQ(w->message1()->stringValue(), message(id));
        // No progress window: a window of its own, centred on the screen.
        auto alone = ZEZ1800_ProgressWindowObject::make();
        alone->displayCalibrationProcWindowMainThreadMode(mode);
        // Asserted, not merely expected, because the next lines dereference the window.
        ASSERT_TRUE(alone->calibrationWindow());
        EXPECT_EQ(alone->calibrationMessage()->stringValue(), message(id));
        EXPECT_EQ(alone->calibrationWindow()->level(), kNoticeLevel);
        alone->closeCalibrationProcWindowMainThreadMode();
        EXPECT_EQ(alone->calibrationWindow(), nullptr);
    }
}

// Follows one child window through display, a refused second display and two closes, checking on
// the way that the parent and its Cancel button are restored.
TEST_F(uim_progress_notices, TheOlderLayoutShowsACalibrationChildWindow) {
    start(0);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}}));
    w->displayCalibrationProcWindowMainThreadMode(0);
    ui::Window* child = w->calibrationWindow();
    ASSERT_TRUE(child);
    const ui::Rect p = w->window()->frame(), c = child->frame();
    // Compares upper edges: y grows upwards, so origin plus height is the top of each frame.
    EXPECT_EQ(c.origin.y + c.size.height, p.origin.y + p.size.height - 30);
    EXPECT_EQ(c.origin.x, std::trunc(p.origin.x + (p.size.width - c.size.width) / 2));
    EXPECT_EQ(child->parentWindow(), w->window());
    EXPECT_FALSE(w->cancelButton()->isEnabled());
    // A second display changes nothing, not even the message.
    w->displayCalibrationProcWindowMainThreadMode(1);
    EXPECT_EQ(w->calibrationWindow(), child);
    // Message and mode differ on purpose: the mode is stored before the method returns early, so
    // displayMode gives 1 while the text is still that of mode 0.
    EXPECT_EQ(w->calibrationMessage()->stringValue(), message(1314));
    EXPECT_EQ(w->displayMode(), 1);
    w->closeCalibrationProcWindowMainThreadMode();
    EXPECT_EQ(w->calibrationWindow(), nullptr);
    // Checks that the child was detached and not just closed.
    EXPECT_TRUE(w->window()->childWindows().empty());
    EXPECT_TRUE(w->cancelButton()->isEnabled());
    w->closeCalibrationProcWindowMainThreadMode();  // none shown: harmless
}

TEST_F(uim_progress_notices, ASecondConnectDisplayLeavesOneWindow) {
    auto connect = ZEZ1800_ProgressWindowObject::make();
    connect->displayScannerConnectWindowMainThreadMode();
    // This pointer is used only up to the second display, which resets the object's hold on that
    // window.
    ui::Window* first = connect->connectWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), tableText(kConnectCaption));
    EXPECT_EQ(connect->connectMessage()->stringValue(), tableText(kConnectMessage, kMessage));
    EXPECT_EQ(first->level(), kNoticeLevel);
    EXPECT_EQ(first->contentView()->frame().size, (ui::Size{300, 80}));
    connect->displayScannerConnectWindowMainThreadMode();
    int visible = 0;
    // Counts by title over all ordered windows, so a first window left open by the second display
    // would make it 2.
    for (ui::Window* win : ui::App().orderedWindows()) visible += win->title() == tableText(kConnectCaption);
    EXPECT_EQ(visible, 1);
    connect->closeScannerConnectWindowwMainThreadMode();
    EXPECT_EQ(connect->connectWindow(), nullptr);
    // A second close in a row must find nothing to do.
    connect->closeScannerConnectWindowwMainThreadMode();
}

// Covers both sides of the size rule: a short text keeps the minimum size, a long one makes the
// window follow the text.
TEST_F(uim_progress_notices, TheQuietTimeWindowFitsItsText) {
    // The shipped text is too long for the narrowest window: a data source with a short one.
    registerDataSource("short-quiet",
                       {{"Reading the quiet mode setting from the scanner. Please wait.", "Reading..."}});
    // Set before the object is made, so that its texts come from the short source.
    dsId = "short-quiet";
    auto quiet = ZEZ1800_ProgressWindowObject::make();
    quiet->displaySilentTimeWindowMainThreadModeWithTitle(std::string("SIM-CCD2"), 0);
    ASSERT_TRUE(quiet->silentTimeWindow());
    EXPECT_EQ(quiet->silentTimeWindow()->title(), "SIM-CCD2");
    EXPECT_EQ(quiet->silentTimeMessage()->stringValue(), "Reading...");
    // The short text needs less than the minimum in both directions, so the 360 by 95 floor
    // decides.
    EXPECT_EQ(quiet->silentTimeWindow()->contentView()->frame().size, (ui::Size{360, 95}));
    const ui::Rect field = quiet->silentTimeMessage()->frame();
    EXPECT_EQ(field.origin.x, 30);
    // The upper edge lies 25 under the content's top whatever the text's height, here at 70.
    EXPECT_EQ(field.origin.y + field.size.height, 95 - 25);
    // A long text widens and heightens it; the second display replaces the first.
    const std::string id = "long-quiet";
    // The run of 60 letters has no space to break at and makes the line wide, while the two breaks
    // add height. The doubled backslash puts a backslash and an n into the source text, not a
    // newline character.
    registerDataSource(id, {{"Writing the quiet mode setting to the scanner. Please wait.",
                             std::string(60, 'W') + "\\nsecond line\\nthird line"}});
    dsId = id;
    auto writing = ZEZ1800_ProgressWindowObject::make();
    // No title is given, so the title step is skipped; type 1 picks the writing text.
    writing->displaySilentTimeWindowMainThreadModeWithTitle(std::nullopt, 1);
    writing->displaySilentTimeWindowMainThreadModeWithTitle(std::nullopt, 1);
    const ui::Size size = writing->silentTimeWindow()->contentView()->frame().size;
    const ui::Rect f = writing->silentTimeMessage()->frame();
    EXPECT_GT(size.width, 360);
    EXPECT_GT(size.height, 95);
    // Equality holds because the text exceeds the minimum: the window is then exactly the field
    // plus its margins of twice 30 and, in height, twice 25.
    EXPECT_EQ(size.width, f.size.width + 60);
    EXPECT_EQ(size.height, f.size.height + 50);
    writing->closeSilentTimeWindowMainThreadMode();
    quiet->closeSilentTimeWindowMainThreadMode();
    EXPECT_EQ(quiet->silentTimeWindow(), nullptr);
}

}  // namespace
