// The notices with a check box: the default button by the focus, the heights of both text forms,
// the box, the swallowed click after the run, the book notice by generation, and their pictures.
#include "ui/module/scantime/endwindows/check_box_dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/testing/end_window_fixture.h"
#include "ui/module/scantime/messages/mes_format.h"

namespace {

using namespace endwin::testing;
using ui::testing::Driver;

// Texts of table "Message" the table form is given.
constexpr const char* kTableTexts =
    "\n\"9901\" = \"One\\nTwo\\r\\nThree\";\n\"9902\" = \"NINETEEN\";\n\"9903\" = \"TWENTYTWO\";\n\"9904\" = \"\";\n"
    "\"9905\" = \"NINETEEN\\nTWENTYTWO\";\n";

class uim_notices : public EndWindowTest {
protected:
    // The table is registered and dsId points to it before the base set-up runs, so that set-up
    // already finds both in place.
    void SetUp() override {
        registerDataSource(kTableId, {}, kTableTexts);
        dsId = kTableId;
        EndWindowTest::SetUp();
    }
    // Runs the notice with the clicks and keys of script, answering its run's code.
    template <class Dialog>
    std::int32_t run(Dialog& dialog, std::function<void(Driver&, Dialog&)> script) {
        // A later notice may take the address of an earlier one: each script serves its own run only.
        auto live = std::make_shared<bool>(true);
        // The handler stays with the driver after this function returns, so it shares the flag by
        // pointer. The flag is tested first: once it is false, the window's address no longer
        // matters.
        driver.onModal([&dialog, live](ui::Window* w) { return *live && w == &dialog; },
                       [&dialog, script](Driver& d) { script(d, dialog); });
        // Blocks until the notice ends; the script runs inside this call, from the driver's modal
        // handler.
        const std::int32_t code = dialog.runModal();
        *live = false;
        // Input the script posted after the end of the run reaches the closed window now.
        driver.runUntilIdle();
        return code;
    }
    // Moves the test clock on by a second first, so that successive clicks of a script are a
    // second apart, then clicks the centre of the view.
    static void press(Driver& d, ui::View* v) {
        d.clock().advance(ns::toDuration(1.0));
        d.click(v->window(), ui::testing::Finder::centre(v));
    }
    static constexpr const char* kTableId = "com.pelva.test.endwin-notices";
};

TEST_F(uim_notices, TheFocusButtonDecidesWhatReturnDoes) {
    // With focus 1, Return ends the run as OK and the Cancel click that follows must be swallowed;
    // with focus 0 it ends as Cancel and the OK click is swallowed. With 2 and 7 Return does
    // nothing, so the click decides the result.
    struct Row {
        std::int32_t focus;
        bool thenOk;  // the click after Return, when the run is still on
        std::int32_t result;
    } rows[] = {{1, false, 1}, {0, true, 0}, {2, true, 1}, {2, false, 0}, {7, true, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE("focus " + std::to_string(r.focus) + (r.thenOk ? ", then OK" : ", then Cancel"));
        auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID("1611", "Message", r.focus);
        const std::int32_t got = run<ZEZ1800_CheckBoxDialog>(*dialog, [&r](Driver& d, ZEZ1800_CheckBoxDialog& w) {
            // Return always comes before the click, so the result shows which of the two ended the
            // run.
            d.key("\r", 36);
            press(d, r.thenOk ? w.okButton() : w.cancelButton());
        });
        EXPECT_EQ(got, r.result);
        EXPECT_FALSE(dialog->isVisible());
        // The notice keeps its level after it has been closed.
        EXPECT_EQ(dialog->level(), 12);
    }
}

// A notice is asked where the eye is: centred across the screen, above its middle, not at the
// origin it was built at.
TEST_F(uim_notices, ANoticeOpensCentredOnTheScreen) {
    auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID("1611", "Message", 1);
    ui::Rect shown;
    run<ZEZ1800_CheckBoxDialog>(*dialog, [&shown](Driver& d, ZEZ1800_CheckBoxDialog& w) {
        // Taken while the run is on, because centring happens inside the run and not when the
        // dialog is built.
        shown = w.frame();
        d.key("\r", 36);
    });
    ui::Screen* screen = dialog->screen();
    ASSERT_TRUE(screen);
    const ui::Rect v = screen->visibleFrame();
    EXPECT_NEAR(shown.midX(), v.midX(), 1);
    // Accepts a centred or higher position, with a point of tolerance: on a visible area 1000 high
    // starting at 0, a notice 200 high must have its lower edge above 399.
    EXPECT_GT(shown.minY(), v.minY() + (v.height() - shown.height()) / 2 - 1);
    EXPECT_LE(shown.maxY(), v.maxY());
}

TEST_F(uim_notices, TheTableFormCountsDisplayRowsOfEachLine) {
    // The one-line widths of the measured lines, as multiples of the 310-point field.
    auto metrics = std::make_shared<ui::OverrideMetrics>(
        std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
    // Stands in for the dialog's message field, whose default font it shares, so that the
    // overridden widths apply to the text the dialog measures.
    const NoFocusTextFieldC1400 probe;
    // 1.9 * 310 is 589 points, which rounds down to one row; the next line's 682 points give two.
    metrics->setWidth("NINETEEN", probe.font(), 1.9 * 310);
    metrics->setWidth("TWENTYTWO", probe.font(), 2.2 * 310);
    metrics->setWidth("One", probe.font(), 20);
    // Has to be in place before a dialog is built, since the height is measured only then.
    ui::TextMetrics::setShared(metrics);
    // "9901" has three short lines and gets 79 points. "9904" is empty, has no rows and keeps just
    // the margin of 10. "9905" adds one row and two rows, so it gets 79 as well: rows are counted
    // for each line and then summed.
    struct Row {
        const char* key;
        double height;
    } rows[] = {{"9901", 3 * 23 + 10}, {"9902", 23 + 10}, {"9903", 2 * 23 + 10}, {"9904", 10}, {"9905", 3 * 23 + 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID(r.key, "Message", 1);
        EXPECT_EQ(dialog->textField()->frame().size.height, r.height);
        EXPECT_EQ(dialog->textField()->frame().origin.y, 85);
        // The window adds 102 to the message: 85 below it and 17 above.
        EXPECT_EQ(dialog->contentView()->frame().size.height, r.height + 102);
        EXPECT_EQ(dialog->contentView()->frame().size.width, 400);
    }
    // The metrics are shared by the whole process, so the override is taken out before other tests
    // can measure with it.
    ui::TextMetrics::setShared(nullptr);
    // Covers a lone carriage return, a lone line feed and two line feeds in a row: the lines are
    // "a", "b", an empty one and "c".
    EXPECT_EQ(endwin::tableTextRows("a\rb\n\nc", probe.font(), 310), 4) << "an empty line still takes a row";
}

TEST_F(uim_notices, TheUserInterfaceFormIsAsHighAsItsWrappedText) {
    auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID("CHKBOXDLG_TXT_ASK_LARGEPIC", 0);
    const std::string text = shippedText("CHKBOXDLG_TXT_ASK_LARGEPIC");
    EXPECT_EQ(dialog->textField()->stringValue(), text);
    // Measured with the field's own font and the width of 310 that the builder uses; another width
    // would wrap differently.
    const double h = ui::TextMetrics::shared().wrappedSize(text, dialog->textField()->font(), 310).height;
    // Guards the comparison below: with a text of one line, a notice that never wrapped would pass
    // too.
    EXPECT_GT(h, 20) << "more than one line";
    EXPECT_EQ(dialog->textField()->frame().size.height, h);
    EXPECT_EQ(dialog->contentView()->frame().size.height, h + 102);
    // An unknown key still builds a notice, which shows the text "none".
    auto missing = ZEZ1800_CheckBoxDialog::initWithMessageID("NO_SUCH_KEY", 1);
    EXPECT_EQ(missing->textField()->stringValue(), "none");
}

TEST_F(uim_notices, TheBoxFollowsEveryClickUntilTheRunEnds) {
    // The box toggles, so an odd number of clicks leaves it checked and an even number unchecked.
    struct Row {
        int clicks;
        bool checked;
    } rows[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.clicks) + " clicks");
        auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID("1612", "Message", 1);
        EXPECT_EQ(run<ZEZ1800_CheckBoxDialog>(*dialog,
                                              [&r](Driver& d, ZEZ1800_CheckBoxDialog& w) {
                                                  for (int i = 0; i < r.clicks; ++i) press(d, w.checkBox());
                                                  // OK comes last because it ends the run; clicks
                                                  // after it would be swallowed.
                                                  press(d, w.okButton());
                                              }),
                  1);
        EXPECT_EQ(dialog->isChecked(), r.checked);
        // A click that reaches the window after the run changes nothing.
        dialog->orderFront();
        // The window is on screen again, but its stop flag is still set, so the click is dropped
        // before it reaches the box. Both the stored answer and the box's own state must stay as
        // they were.
        click(dialog->checkBox());
        EXPECT_EQ(dialog->isChecked(), r.checked);
        EXPECT_EQ(dialog->checkBox()->state(), r.checked ? 1 : 0);
        dialog->orderOut();
    }
}

TEST_F(uim_notices, TheBookNoticeByGeneration) {
    // The 1400 text and its continuation, separated by two carriage returns, which leave an empty
    // line between them.
    const std::string joined = mes::format(
        "%@\r\r%@", {shippedText("CHKBOXDLG_TXT_MSG_BOOKCORRECT_1400"), shippedText("TXT_MSG_BOOKCORRECT_CONT")});
    // The flags build on each other. The text changes with 1300 and again with 1400, while the
    // picture changes only with 1500, so the first two rows share a text and differ in the
    // picture.
    struct Row {
        std::vector<const char*> flags;
        std::string text;
        const char* picture;
    } rows[] = {{{"Ver1300Later", "Ver1400Later", "Ver1500Later"}, joined, "BOOK_EXPLANATION.tiff"},
                {{"Ver1300Later", "Ver1400Later"}, joined, "Book_explain.tif"},
                {{"Ver1300Later"}, shippedText("CHKBOXDLG_TXT_MSG_BOOKCORRECT_1300"), "Book_explain.tif"},
                {{}, shippedText("CHKBOXDLG_TXT_MSG_BOOKCORRECT"), "Book_explain.tif"}};
    const auto bundle = uim::frameworkBundle();
    // The rows below dereference the bundle, so the test must stop here without it.
    ASSERT_TRUE(bundle) << "the framework's bundle is not beside its library";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picture + std::string(" ") + std::to_string(r.flags.size()));
        cf::Dictionary d;
        for (const char* f : r.flags) d.set(f, true);
        const ZEZ1800_UIScannerInfo info(d);
        auto dialog = ZEZ1800_BookCorrectDialog::initWithSetting(&info);
        EXPECT_EQ(dialog->textField()->stringValue(), r.text);
        const double h = ui::TextMetrics::shared().wrappedSize(r.text, dialog->textField()->font(), 330).height;
        EXPECT_EQ(dialog->textField()->frame(), ui::Rect(20, 85, 330, h));
        EXPECT_EQ(dialog->contentView()->frame().size, (ui::Size{360, h + 312}));
        // The picture starts 10 points above the message: 85 + h + 10.
        EXPECT_EQ(dialog->imageView()->frame(), ui::Rect(0, 95 + h, 360, 200));
        const auto shown = dialog->imageView()->image();
        ASSERT_TRUE(shown && shown->isValid());
        // Compares the encoded contents, since the dialog and the test each ask for the image
        // themselves.
        EXPECT_EQ(shown->TIFFRepresentation(), ui::imageNamed(*bundle, r.picture)->TIFFRepresentation());
        EXPECT_EQ(dialog->title(), shippedText("WINDOW_CAPTION_1200"));
        // OK is the only way out; Return presses it.
        EXPECT_EQ(run<ZEZ1800_BookCorrectDialog>(*dialog,
                                                 [](Driver& d, ZEZ1800_BookCorrectDialog& w) {
                                                     // The box is clicked before Return, because Return
                                                     // ends the run and later clicks no longer count.
                                                     press(d, w.checkBox());
                                                     d.key("\r", 36);
                                                 }),
                  1);
        EXPECT_TRUE(dialog->isChecked());
    }
}

TEST_F(uim_notices, Goldens) {
    auto question = ZEZ1800_CheckBoxDialog::initWithMessageID("1612", "Message", 1);
    // Shown without a run: the picture needs just the laid-out window, and no modal loop has to be
    // ended.
    question->orderFront();
    EXPECT_TRUE(matches(question.get(), "notice_check_box"));
    cf::Dictionary d;
    // All flags together give the newest look: the joined text with the 1500 picture.
    for (const char* f : {"Ver1300Later", "Ver1400Later", "Ver1500Later"}) d.set(f, true);
    const ZEZ1800_UIScannerInfo info(d);
    auto book = ZEZ1800_BookCorrectDialog::initWithSetting(&info);
    book->orderFront();
    EXPECT_TRUE(matches(book.get(), "notice_book_correct"));
}

}  // namespace
