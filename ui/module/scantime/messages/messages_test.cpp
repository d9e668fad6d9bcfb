// Messages by id: the text lookup and the formatter, the button table, the layout, the badge, the
// locks around a message and the thread-independent twins.
#include <atomic>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/module/base/testing/lock_record.h"
#include "ui/module/base/uim_lock.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/messages/message_layout.h"
#include "ui/module/scantime/messages/show_message_dialog.h"
#include "ui/module/scantime/messages/testing/messages_fixture.h"

namespace {

using namespace mes::testing;
using mes::Args;

// Tests that show a message set act beforehand. It is called with the driver and the window that
// is up, and its click or key press ends the run so that the show call can return.
class uim_messages : public MessagesTest {};

std::string golden(const std::string& name) {
    return std::string(QL_SOURCE_DIR) + "/ui/module/scantime/messages/testdata/goldens/" + name + ".png";
}

TEST_F(uim_messages, TextLookupComposesIdsAndNamesMissingOnes) {
    const struct {
        std::int32_t id;
        std::string text;
    } rows[] = {
        {500, "First.Second."},     {501, "abcSecond."},  // letters stay as written
        {502, " 0Second."},                               // a part that reads 0 too
        {4711, "MessageID = 4711"}, {1001, "First."},
    };
    for (const auto& r : rows) EXPECT_EQ(MES_getMessageStringMainThreadMode(r.id), r.text) << r.id;
    // Called from the main thread, the thread-independent form must give the same text as its
    // main-thread counterpart.
    EXPECT_EQ(MES_getMessageString(500, std::string(kDsId)), "First.Second.");
    // An identifier without a registered bundle ends in the same text as a missing id, although
    // 500 does exist in the test's own data source.
    EXPECT_EQ(MES_getMessageStringMainThreadMode(500, std::string("com.pelva.nowhere")), "MessageID = 500");
}

TEST_F(uim_messages, DetailNumbersAndSystemClass) {
    // Three zeros add nothing, but a single number other than zero brings in all three, the zeros
    // included: 2, 0, 15 reads "2.0.15".
    EXPECT_EQ(mes::withDetailNumbers("T", 0, 0, 0), "T");
    EXPECT_EQ(mes::withDetailNumbers("T", 2, 0, 15), "T\r\r2.0.15");
    EXPECT_EQ(mes::withDetailNumbers("T", -1, 2, 3), "T\r\r-1.2.3");
    EXPECT_EQ(mes::systemClass(0x1068), 4);
    // Neighbouring values can differ in class: 0x1039 gives 3 and 0x103A gives 0, so the lowest
    // digit matters as well.
    EXPECT_EQ(mes::systemClass(0x1039), 3);
    EXPECT_EQ(mes::systemClass(0x103A), 0);
    EXPECT_EQ(mes::systemClass(0x1020), 2);
    EXPECT_EQ(mes::systemClass(0x1010), 0);
}

TEST_F(uim_messages, EveryPlaceholderTakesOnlyAFittingArgument) {
    // The kind of the value decides whether a placeholder takes it: "%@" accepts texts and
    // numbers, "%s" a text, "%d" and "%i" a number. What finds no fitting argument stays in the
    // output as written, as do "%n", "%x", the positional "%1$@" and a lone "%" at the end. "%%"
    // becomes a single "%".
    const struct {
        const char* text;
        Args args;
        const char* out;
    } rows[] = {
        {"a %@ b", Args("%@", {std::string("x")}), "a x b"},
        {"a %@ b", Args("%d", {7}), "a 7 b"},
        {"%s and %d", Args("%s%d", {std::string("x"), -3}), "x and -3"},
        {"%i", Args("%i", {42}), "42"},
        {"%s", Args("%d", {5}), "%s"},  // the other kind stays as written
        {"%n%x%1$@ %%", Args("%@", {std::string("x")}), "%n%x%1$@ %"},
        {"%s %s", Args("%@", {std::string("x")}), "x %s"},                // too few
        {"%s", Args("%@%@", {std::string("x"), std::string("y")}), "x"},  // surplus ignored
        {"100%", Args(), "100%"},
        {"%", Args("%d", {1}), "%"},
    };
    for (const auto& r : rows) EXPECT_EQ(mes::format(r.text, r.args), r.out) << r.text;
    // Ten values go in and the list is cut at its fixed maximum, so surplus arguments are dropped
    // rather than reported.
    const Args many("", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(many.values().size(), Args::kMaxArgs);
    EXPECT_EQ(Args("%@%d%@", {}).objectCount(), 2);
    // The format is cut into pieces of two characters from its start. "%@%d%@" gives "%@", "%d",
    // "%@" and so counts two objects; the leading "x" shifts the cut to "x%", "@%", "@", and none
    // of these matches.
    EXPECT_EQ(Args("x%@%@", {}).objectCount(), 0) << "pieces at even offsets";
    // In "%%s" the first two characters are an escaped percent sign, so the "s" after them is
    // ordinary text and must not be rewritten.
    EXPECT_EQ(mes::stringPlaceholdersToObjects("%s %%s %d"), "%@ %%s %d");
}

TEST_F(uim_messages, ArgumentsAreFittedByMessageType) {
    std::string seen;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        // The text is taken before the click, because the click ends the run of the window.
        seen = shownText(w);
        click(d, w, "OK");
    };
    // The stored text of 510 contains "%s". Under type 1 a text given as an object fills it, while
    // a number leaves it standing. Under type 0 each placeholder is matched with its own argument,
    // so 511 takes "L", 2 and 9 in turn. In the last row the format says "%d" but the value is a
    // text, and it is "%s" that gets filled. Without arguments the text is shown unformatted.
    const struct {
        int messageType;
        std::int32_t id;
        std::optional<Args> args;
        const char* text;
    } rows[] = {
        {1, 510, Args("%@", {std::string("Scanner A")}), "Take Scanner A now."},
        {1, 510, Args("%d", {3}), "Take %s now."},
        {0, 511, Args("%s%d%@", {std::string("L"), 2, 9}), "Left L, right 2, and 9."},
        {0, 510, std::nullopt, "Take %s now."},
        {0, 511, Args("%d", {std::string("kind")}), "Left kind, right %d, and %@."},  // values, not types, decide
    };
    for (const auto& r : rows) {
        writeInfo("<key>MessageType</key><integer>" + std::to_string(r.messageType) + "</integer>");
        EXPECT_EQ(MES_ShowMessageMainThreadMode(r.id, r.args), 1);
        EXPECT_EQ(seen, r.text) << r.id;
    }
    // Through the number form the text is a format of the arguments whatever the type.
    writeInfo("<key>MessageType</key><integer>1</integer>");
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(510, 0, 0, 0, Args("%s", {std::string("B")})), 1);
    EXPECT_EQ(seen, "Take B now.");
    // The three numbers follow the text after two carriage returns, zeros included, in the form
    // withDetailNumbers gives them.
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1205, 156, 0, 0, std::nullopt), 1);
    EXPECT_EQ(seen, "The scanner reported an error.\r\r156.0.0");
    // The data source's message with a text: the folder fills the text's "%@".
    EXPECT_EQ(uim::surfaceProvider()->MES_ShowMessageAndTextMainThreadMode(1256, 0, 0, 0, "/home/a/scans"), 1);
    EXPECT_EQ(seen, "The folder /home/a/scans cannot be written.");
}

TEST_F(uim_messages, SixtyFivePartsComposeTheFirstSixtyFour) {
    std::string text;
    // Ids are separated by "%%", so 64 times "1001%%" followed by "1002" makes 65 parts. The first
    // 64 are each replaced by "A"; what is left over stays as it stands together with its
    // separator, hence the "%%1002" at the end of the expected text.
    for (int i = 0; i < 64; ++i) text += "1001%%";
    text += "1002";
    writeFile(scratch() / "Many.plugin/Contents/Info.plist",
              plist("<key>CFBundleIdentifier</key><string>com.pelva.test.many</string>"));
    writeFile(scratch() / "Many.plugin/Contents/Resources/Message.strings",
              "\"1001\" = \"A\";\n\"1002\" = \"B\";\n\"77\" = \"" + text + "\";\n");
    // The lookup below finds the plug-in by its identifier, so its files have to be written before
    // the bundle is opened and registered here.
    cf::Bundle::registerBundle(cf::Bundle::open((scratch() / "Many.plugin").string()));
    EXPECT_EQ(MES_getMessageStringMainThreadMode(77, std::string("com.pelva.test.many")),
              std::string(64, 'A') + "%%1002");
}

TEST_F(uim_messages, TheButtonTableDecidesButtonsAndKeys) {
    enum Press { Return, Escape, ClickOk, ClickCancel };
    // With 0, or without an entry, there is no Cancel button. With 1, Return confirms and Escape
    // cancels; with 2, Return cancels; with 7, both buttons are there but Escape does not cancel.
    // A result of 0 after a key proves that the key itself cancelled, since the OK click that
    // follows could only give 1. A result of 1 covers both a key that confirmed and a key that did
    // nothing.
    const struct {
        std::optional<int> cancelButton;  // nullopt: no entry
        Press press;
        std::int32_t result;  // after the press, or after the OK click that follows a press that did nothing
        bool cancelShown;
    } rows[] = {
        {0, Return, 1, false},
        {0, Escape, 1, false},
        {0, ClickOk, 1, false},
        {1, Return, 1, true},
        {1, Escape, 0, true},
        {1, ClickCancel, 0, true},
        {2, Return, 0, true},
        {2, Escape, 1, true},
        {2, ClickOk, 1, true},
        {7, Return, 1, true},
        {7, Escape, 1, true},
        {7, ClickCancel, 0, true},
        {std::nullopt, Return, 1, false},
        {std::nullopt, Escape, 1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.cancelButton ? *r.cancelButton : -1) << " press " << r.press);
        // Without a value no entry is written at all, and the message must then behave as it does
        // with 0.
        writeInfo(r.cancelButton ? "<key>1205</key><dict><key>CancelButton</key><integer>" +
                                       std::to_string(*r.cancelButton) + "</integer></dict>"
                                 : "");
        bool cancelShown = false;
        act = [&](ui::testing::Driver& d, ui::Window* w) {
            auto* dialog = dynamic_cast<ZEZ1800_showMessageDialog*>(w);
            ASSERT_TRUE(dialog);
            // The button exists in all cases and is merely hidden, so the flag has to be read
            // while the window is up and compared after the run.
            cancelShown = !dialog->cancelButton()->isHidden();
            EXPECT_EQ(w->level(), mes::kMessageWindowLevel);
            EXPECT_FALSE(w->standardWindowButton(ui::WindowCloseButton)) << "no close box";
            switch (r.press) {
            case Return: d.key("\r", 36); break;
            case Escape: d.key("\x1b", 53); break;
            // The click cases return at once because they end the run themselves. The key cases
            // break out to the extra OK click, without which a key that does nothing would leave
            // the window up for good.
            case ClickOk: click(d, w, "OK"); return;
            case ClickCancel: click(d, w, "Cancel"); return;
            }
            // Gives the key press time to take effect before the click, so that the two cannot be
            // mixed up.
            pause(d);
            click(d, w, "OK");  // lands nowhere when the key ended the run
        };
        EXPECT_EQ(MES_ShowMessageMainThreadMode(1205), r.result);
        EXPECT_EQ(cancelShown, r.cancelShown);
    }
}

TEST_F(uim_messages, LayoutFollowsTheTextWidth) {
    // Widths are set by hand for the texts below, so the expected numbers do not depend on the
    // fonts installed on the machine.
    auto metrics =
        std::make_shared<ui::OverrideMetrics>(std::shared_ptr<ui::TextMetrics>(ui::PangoMetrics::create({}, nullptr)));
    ui::TextMetrics::setShared(metrics);
    const ui::Font font = ui::Font::messageFontOfSize(0);
    const ui::Rect screen(0, 0, 1440, 877);
    const float limit = 0.9f * 1440.0f - 120.0f;
    // Three widths for the three outcomes: above the limit the text is spread over lines, 250 is
    // below the column and keeps it at 300, and 500 lies between and gives a window of 500 + 120 =
    // 620.
    metrics->setWidth("long", font, 2.5 * limit);
    metrics->setWidth("short", font, 250);
    metrics->setWidth("middle", font, 500);
    metrics->setLineHeight(font, 16);

    const mes::TextLayout three = mes::layoutText("long", 1, screen);
    EXPECT_DOUBLE_EQ(three.fieldWidth, 2.5 * limit / 3);
    EXPECT_DOUBLE_EQ(three.windowWidth, 2.5 * limit / 3 + 120);
    const mes::TextLayout small = mes::layoutText("short", 1, screen);
    EXPECT_EQ(small.windowWidth, 420);
    EXPECT_EQ(small.fieldWidth, 300);
    EXPECT_EQ(small.fieldHeight, 68);
    EXPECT_EQ(small.contentHeight, 145);
    EXPECT_EQ(mes::layoutText("middle", 1, screen).windowWidth, 620);
    EXPECT_EQ(mes::layoutText("long", 0, screen).windowWidth, 420) << "only type 1 widens";
    // An empty frame gives a limit of 0 - 120 = -120. Used as it is, that would make the line
    // count and the width negative.
    EXPECT_EQ(mes::layoutText("long", 1, ui::Rect()).windowWidth, 420) << "no screen";
    // A text taller than 68: the content is its height plus 77.
    metrics->setLineHeight(font, 30);
    // At 30 points a line, two lines make 60 and stay under the minimum of 68, so the text has to
    // wrap to at least three lines to exceed it.
    const mes::TextLayout tall = mes::layoutText(
        "one two three four five six seven eight nine ten eleven twelve "
        "thirteen fourteen fifteen sixteen seventeen eighteen",
        0, screen);
    ASSERT_GE(tall.fieldHeight, 68);
    EXPECT_EQ(tall.contentHeight, tall.fieldHeight + 77);
    // layoutText measures through the shared instance, so the made-up widths must be dropped here
    // or later tests would measure with them.
    ui::TextMetrics::setShared(nullptr);
}

TEST_F(uim_messages, WithoutAScreenTheWindowKeeps420) {
    writeInfo("<key>MessageType</key><integer>1</integer>");
    // Type 1 is set above so that the widening is asked for; with no screen to measure against,
    // the window must still open at its default width.
    driver.backend().setScreens({});
    double width = 0;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        width = w->frame().size.width;
        click(d, w, "OK");
    };
    EXPECT_EQ(MES_ShowMessageMainThreadMode(1205), 1);
    EXPECT_EQ(width, 420);
}

TEST_F(uim_messages, TheBadgeFallsBackInFourSteps) {
    // A picture to find: the golden of a plain view is a PNG like any other.
    const std::string png = std::string(QL_SOURCE_DIR) + "/ui/controls/testdata/goldens/image_view_enabled.png";
    const fs::path withIcon = scratch() / "Icon.plugin";
    writeFile(withIcon / "Contents/Info.plist",
              plist("<key>CFBundleIdentifier</key><string>com.pelva.test.icon</string>"
                    "<key>CFBundleIconFile</key><string>Badge.png</string>"));
    fs::create_directories(withIcon / "Contents/Resources");
    fs::copy_file(png, withIcon / "Contents/Resources/Badge.png", fs::copy_options::overwrite_existing);
    cf::Bundle::registerBundle(cf::Bundle::open(withIcon.string()));
    const fs::path app = scratch() / "Host.app";
    // The name has no extension here although the file is "Host.icns", whereas the plug-in above
    // names "Badge.png" in full. The two cover both ways of naming a picture.
    writeFile(app / "Contents/Info.plist", plist("<key>CFBundleIconFile</key><string>Host</string>"));
    fs::create_directories(app / "Contents/Resources");
    fs::copy_file(png, app / "Contents/Resources/Host.icns", fs::copy_options::overwrite_existing);

    EXPECT_TRUE(mes::badgeImage(std::string("com.pelva.test.icon"), "", ""));
    // The application and the executable are given too, and each would supply a picture. The
    // result is still null because an identifier rules out these fallbacks.
    EXPECT_FALSE(mes::badgeImage(std::string(kDsId), app.string(), "/bin/sh")) << "the source names no picture";
    // The executable is left empty, so the picture can come from nowhere but the application.
    EXPECT_TRUE(mes::badgeImage(std::nullopt, app.string(), ""));
    const auto executable = mes::badgeImage(std::nullopt, "", "/bin/sh");
    ASSERT_TRUE(executable);
    EXPECT_TRUE(executable->isValid());
    // The folder does not exist, so opening it as a bundle fails, and the empty executable path
    // leaves nothing to fall back on.
    EXPECT_FALSE(mes::badgeImage(std::nullopt, (scratch() / "none.app").string(), ""));
}

// A module stand-in: its window and locks go into the carrier while it answers.
struct MainWindowAnswer {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 200, 100), ui::TitledWindowMask);
    UIM_Lock endScan{"end-scan"}, message{"message"};
    // Lets two of these exist side by side with one of them answering. Both stay registered as
    // observers, and the silent one leaves the carrier untouched.
    bool answering = true;
    MainWindowAnswer() {
        // The callback captures this, so the object must stay at its address while registered, and
        // the destructor has to remove it.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kSetMainWindowObjectMesPost, nullptr, [this](const ns::Notification& n) {
                if (!answering) return;
                auto c = n.userInfo.get(kSetToMN).objectAs<ZEZ1800_getMainWindowObj>();
                // The carrier receives plain pointers into this object, which therefore has to
                // outlive any message shown with them.
                c->setMainWindowObject(window.get());
                c->setEndScanLockObject(&endScan);
                c->setMessageLockObject(&message);
            });
    }
    ~MainWindowAnswer() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

TEST_F(uim_messages, TheLocksAreHeldWhileTheMessageIsUp) {
    // Two modules that live throughout, so that each pair of locks is only ever taken in one order.
    MainWindowAnswer module, held;
    uim::testing::LockRecord record({&module.endScan, &module.message, &held.endScan, &held.message});
    // Silences the second module, so that the first run can take its locks from nowhere but the
    // first one.
    held.answering = false;
    bool heldDuring = false;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        // Sampled inside the run of the window and on the thread that shows it, which is the
        // thread expected to hold both locks.
        heldDuring = module.endScan.heldByCurrentThread() && module.message.heldByCurrentThread();
        click(d, w, "OK");
    };
    EXPECT_EQ(MES_ShowMessageMainThreadMode(1205), 1);
    EXPECT_TRUE(heldDuring);
    // The locks are released in the order they were taken, end-scan first, and not in reverse.
    EXPECT_EQ(record.trace(), (std::vector<std::string>{"+end-scan", "+message", "-end-scan", "-message"}));
    EXPECT_TRUE(module.window->isVisible()) << "system class 4 brings the main window to the front";
    // The main window is brought forward without becoming the key window.
    EXPECT_FALSE(module.window->isKeyWindow());

    // A caller that holds the message lock: logged and skipped, the message is shown all the same.
    module.answering = false;
    held.answering = true;
    act = [](ui::testing::Driver& d, ui::Window* w) { click(d, w, "OK"); };
    {
        UIM_LockGuard holding(&held.message);
        // Cleared after the guard has taken its lock, so the caller's own "+message" does not
        // appear in the trace compared below.
        record.clear();
        EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1205, 0, 0, 0, std::nullopt), 1);
        EXPECT_EQ(record.trace(), (std::vector<std::string>{"+end-scan", "-end-scan"}));
        // The message lock still belongs to the caller afterwards: a lock that was skipped must
        // not be released either.
        EXPECT_TRUE(held.message.heldByCurrentThread());
    }

    // No module: no lock, nothing brought to the front.
    held.answering = false;
    record.clear();
    // A window that no module has reported; it must stay hidden, since nothing tells the message
    // about it.
    auto other = std::make_shared<ui::Window>(ui::Rect(0, 0, 200, 100), ui::TitledWindowMask);
    EXPECT_EQ(MES_ShowMessageMainThreadMode(1205), 1);
    EXPECT_TRUE(record.trace().empty());
    EXPECT_FALSE(other->isVisible());
}

TEST_F(uim_messages, TheTwinsAreAnsweredFromAWorker) {
    act = [&](ui::testing::Driver& d, ui::Window* w) { click(d, w, "OK"); };
    // The worker's message needs the main thread to show its window, so joining at once would
    // block both threads. The main loop is turned instead until the answer leaves -1, for at most
    // 20000 rounds with a pause of 1 ms each.
    const auto pumpUntil = [](const std::atomic<int>& v) {
        for (int i = 0; i < 20000 && v.load() < 0; ++i) {
            ns::RunLoop::main().runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = MES_ShowMessage(1205); });
    pumpUntil(answer);
    worker.join();
    EXPECT_EQ(answer.load(), 1);

    // While another modal window runs: the queued run comes up inside it.
    answer = -1;
    auto outer = std::make_shared<ui::Window>(ui::Rect(0, 0, 200, 100), ui::TitledWindowMask);
    std::thread second;
    // The outer session turns in real time until the worker has its answer, then ends.
    ns::Timer tick = ns::RunLoop::main().addTimer(
        1.0, true,
        [&] {
            // The timer runs in the modal panel mode, so it can fire while the outer session is
            // running. The code 5 is what that session must return below, which shows that it was
            // ended here and not by the message inside it.
            if (answer.load() >= 0)
                ui::App().stopModalWithCode(5);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        ns::kModalPanelRunLoopMode);
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        if (w == outer.get()) {
            // The worker is started from within the outer session, so its request is certain to
            // arrive while that session is running. The window has no message to confirm, hence
            // the return without a click.
            second = std::thread([&] { answer = MES_ShowMessageAndNumber(1715, 1, 2, 3); });
            return;
        }
        // The "%s" stays in the text because this call passes no arguments, while the numbers 1,
        // 2, 3 are still appended.
        EXPECT_EQ(shownText(w), "Start %s to choose another scanner.\r\r1.2.3") << "no selector name in the twin";
        click(d, w, "OK");
    };
    EXPECT_EQ(ui::App().runModalForWindow(outer.get()), 5);
    // The timer repeats and its callback refers to locals of this test, so it is stopped before
    // they go out of scope.
    tick.invalidate();
    second.join();
    EXPECT_EQ(answer.load(), 1);
}

TEST_F(uim_messages, PicturesOfTheMessageWindow) {
    // One picture without the Cancel button, one with it, and one of type 1 whose argument is long
    // enough to need several lines.
    const struct {
        const char* name;
        std::string info;
        std::int32_t id;
        std::optional<Args> args;
    } rows[] = {
        {"message_ok", "", 1205, std::nullopt},
        {"message_ok_cancel", "<key>1205</key><dict><key>CancelButton</key><integer>1</integer></dict>", 1205,
         std::nullopt},
        {"message_type1_spread", "<key>MessageType</key><integer>1</integer>", 510,
         Args("%@", {std::string("the scanner selector, choose the network scanner that you want to use from the "
                                 "list of scanners that were found on the local network, and then click the "
                                 "button to go on; the scanner selector keeps your choice for the next scans "
                                 "that you start from this computer, so that you do not have to choose again, "
                                 "and if the scanner is not listed, check its network settings")})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        writeInfo(r.info);
        act = [&](ui::testing::Driver& d, ui::Window* w) {
            // The picture is compared while the window is still up; the click after it ends the
            // run.
            EXPECT_TRUE(ui::testing::matchesGolden(d.backend(), *w, golden(r.name)));
            click(d, w, "OK");
        };
        EXPECT_EQ(MES_ShowMessageMainThreadMode(r.id, r.args), 1);
    }
}

}  // namespace
