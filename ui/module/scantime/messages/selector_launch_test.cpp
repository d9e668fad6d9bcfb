// The network error window and its five functions, the selector launch after messages 9000 to
// 9100, and what decides which program the launch may start.
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/launch/channel.h"
#include "platform/launch/events.h"
#include "platform/launch/launch.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "selector/testing/launch_test_support.h"
#include "ui/module/scantime/messages/net_error_msg_dialog.h"
#include "ui/module/scantime/messages/testing/messages_fixture.h"

namespace {

using namespace mes::testing;

using selector_testing::RecordingSpawner;

// A program bundle whose executable the fake spawner never runs.
std::string programBundle(const std::string& name) {
    // The one name becomes the identifier's last part, the executable entry and the file name:
    // "Selector" gives Selector.app/Contents/Linux/Selector, the path that the 9050 case expects
    // the spawner to receive.
    const fs::path path = scratch() / (name + ".app");
    writeFile(path / "Contents/Info.plist",
              plist("<key>CFBundleIdentifier</key><string>com.pelva.test." + name +
                    "</string><key>CFBundleExecutable</key><string>" + name + "</string>"));
    writeFile(path / ("Contents/Linux/" + name), "#!/bin/false\n");
    ::chmod((path / ("Contents/Linux/" + name)).c_str(), 0755);
    return path.string();
}

// Each case starts with a recording spawner in place of real program starts and with a settings
// file that names an existing bundle. Cases then rewrite the settings or the message dictionary to
// change one condition, and read from the recorded events whether a launch took place.
class uim_selector_launch : public MessagesTest {
protected:
    void SetUp() override {
        // Has to come first: the base set-up writes an empty MessageInfo.plist, which would wipe
        // the settings path entered below.
        MessagesTest::SetUp();
        launch::setSpawner(spawner);
        selector = programBundle("Selector");
        settings = (scratch() / "PCVSelectorSetting.plist").string();
        writeSettings("<key>AppPath</key><string>" + selector +
                      "</string><key>AppName</key><string>Corvanel EX</string>");
        useSettings(settings);
    }
    void TearDown() override {
        // The spawner is set for the whole process, so it is taken out again; with null, programs
        // are really started, as the last case uses.
        launch::setSpawner(nullptr);
        MessagesTest::TearDown();
    }
    // Wraps the body in the AppInfo and Selector dictionaries. The mode is set by chmod after the
    // write because the umask would otherwise have a say: under 022 a file created with 0664 ends
    // up as 0644.
    void writeSettings(const std::string& selectorBody, mode_t mode = 0644) {
        fs::remove(settings);  // a new file: the owner a case gave it goes
        writeFile(settings,
                  plist("<key>AppInfo</key><dict><key>Selector</key><dict>" + selectorBody + "</dict></dict>"));
        ::chmod(settings.c_str(), mode);
    }
    // Writes the whole dictionary anew, so entries of an earlier call are gone and a case needing
    // further keys has to pass them in the same call.
    void useSettings(const std::string& path, const std::string& more = "") {
        writeInfo("<key>PCVSelectorSetting</key><string>" + path + "</string>" + more);
    }
    // Returns a copy made under the spawner's lock, so a case can look through it while the
    // spawner goes on recording.
    std::vector<std::optional<launch::AppleEvent>> started() {
        std::lock_guard<std::mutex> hold(spawner->mutex);
        return spawner->events;
    }
    // An event without property data gives "none", which tells a launch without options from one
    // with an empty list.
    std::string optionsOf(const launch::AppleEvent& e) const {
        return e.propData ? launch::describe(*e.propData) : std::string("none");
    }

    // The test framework makes a new fixture object for each case, so the record starts empty and
    // the counts in a case are its own.
    std::shared_ptr<RecordingSpawner> spawner = std::make_shared<RecordingSpawner>();
    std::string selector, settings;
};

// Cancel must return 0 and start nothing, OK must return 1 and start the program once. The
// dictionary is written whole here: it repeats the settings path and adds a CancelButton of 1,
// which shows the button that the first run clicks.
TEST_F(uim_selector_launch, Message9050LaunchesTheSelectorAfterOK) {
    writeInfo("<key>PCVSelectorSetting</key><string>" + settings +
              "</string><key>9050</key><dict><key>CancelButton</key><integer>1</integer></dict>");
    act = [](ui::testing::Driver& d, ui::Window* w) { click(d, w, "Cancel"); };
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9050, 0, 0, 0, std::nullopt), 0);
    EXPECT_TRUE(started().empty());

    act = [](ui::testing::Driver& d, ui::Window* w) { click(d, w, "OK"); };
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9050, 0, 0, 0, std::nullopt), 1);
    ASSERT_EQ(started().size(), 1u);
    ASSERT_TRUE(started()[0]);
    EXPECT_EQ(spawner->executables[0], selector + "/Contents/Linux/Selector");
    const launch::AppleEvent type2 = *started()[0];
    // The options are a list of pairs, here a single pair of "-c" and the data source's bundle
    // name. Comparing the described text checks nesting and order together.
    EXPECT_EQ(optionsOf(type2), launch::describe(launch::Descriptor::list({launch::Descriptor::list(
                                    {launch::Descriptor::utxt("-c"), launch::Descriptor::utxt(kDsName)})})));
    EXPECT_TRUE(type2.launchFlags & launch::kLaunchDontSwitch);
    // The twin launches nothing.
    EXPECT_EQ(MES_ShowMessageAndNumber(9050, 0, 0, 0), 1);
    // The count is still the one from before, although this message was answered with OK as well.
    EXPECT_EQ(started().size(), 1u);
}

// The same message is shown three times and only the settings file changes. A name that cannot be
// read leaves the "%s" in the text, yet the window still comes up and OK still returns 1.
TEST_F(uim_selector_launch, TheNameOf1715ComesFromATrustedSettingsFile) {
    std::string seen;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        seen = shownText(w);
        click(d, w, "OK");
    };
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1715, 0, 0, 0, std::nullopt), 1);
    EXPECT_EQ(seen, "Start Corvanel EX to choose another scanner.");
    // Mode 0664 carries the group write bit; the name itself is the same as before, so only the
    // mode can account for the different text.
    writeSettings("<key>AppName</key><string>Corvanel EX</string>", 0664);
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1715, 0, 0, 0, std::nullopt), 1);
    EXPECT_EQ(seen, "Start %s to choose another scanner.") << "a group-writable file is not read";
    // A file that does not exist has the same effect on the text as one that is refused.
    useSettings((scratch() / "missing.plist").string());
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1715, 0, 0, 0, std::nullopt), 1);
    EXPECT_EQ(seen, "Start %s to choose another scanner.");
}

// A launch that works comes first, so the refusals after it cannot pass merely because nothing
// ever starts. The results differ by cause: 2 when the settings file is there but yields no
// program to start, 3 when there is no settings file.
TEST_F(uim_selector_launch, OnlyAStartableBundleOfATrustedFileIsStarted) {
    EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), 1);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(optionsOf(*started()[0]), launch::describe(launch::Descriptor::list({launch::Descriptor::list(
                                            {launch::Descriptor::utxt("-f"), launch::Descriptor::utxt("PCVG")})})));
    // Neither flag may be set for this launch, while the launch after message 9050 does carry
    // kLaunchDontSwitch.
    EXPECT_FALSE(started()[0]->launchFlags & (launch::kLaunchDontSwitch | launch::kLaunchAndHide));

    // The first four rows have a faulty or absent AppPath under a good mode. The last two name the
    // existing bundle, so the write bit for group (0664) or others (0646) is the sole reason for
    // their 2.
    const struct {
        const char* name;
        std::string body;
        mode_t mode;
        std::int32_t result;
    } refused[] = {
        {"relative", "<key>AppPath</key><string>Selector.app</string>", 0644, 2},
        {"dot-dot", "<key>AppPath</key><string>" + scratch().string() + "/x/../Selector.app</string>", 0644, 2},
        {"missing bundle", "<key>AppPath</key><string>" + scratch().string() + "/None.app</string>", 0644, 2},
        {"no AppPath", "", 0644, 2},
        {"group-writable", "<key>AppPath</key><string>" + selector + "</string>", 0664, 2},
        {"world-writable", "<key>AppPath</key><string>" + selector + "</string>", 0646, 2},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        writeSettings(r.body, r.mode);
        EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), r.result);
    }
    // Good contents and mode again, which leaves the owner as the only difference in the next
    // check.
    writeSettings("<key>AppPath</key><string>" + selector + "</string>");
    // Giving a file to another user takes root, so other users skip this check.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(settings.c_str(), 4321, 4321), 0);
        EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), 2) << "owned by somebody else";
    }
    useSettings((scratch() / "missing.plist").string());
    EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), 3);
    // Here the dictionary lacks the settings key altogether, which counts the same as a path to a
    // missing file.
    writeInfo("");
    EXPECT_EQ(MES_LaunchSelectorEX(2, std::string(kDsId)), 3) << "no settings file named";
    // Still the one start from the top of the case, so none of the refused launches reached the
    // spawner.
    EXPECT_EQ(started().size(), 1u) << "nothing else was started";
}

// The same answer serves all five functions. Return and Escape are sent before the click, so a key
// that pressed a button would show up in the result or in the started programs.
TEST_F(uim_selector_launch, TheNetworkWindowFinishesWithZeroForAllFive) {
    int finished = 0;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        auto* dialog = dynamic_cast<ZEZ1800_netErrorMsgDialog*>(w);
        // A failed assertion leaves only this lambda, without click or count; the final count of
        // five therefore also proves that each function showed this type of window.
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->selectButton()->keyEquivalent().empty());
        EXPECT_TRUE(dialog->finishButton()->keyEquivalent().empty());
        d.key("\r", 36);
        d.key("\x1b", 53);
        // Moves the test clock on by a second, so the click stands apart from what came before.
        pause(d);
        click(d, w, "Finish");
        ++finished;
    };
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode(1701, 1, 2, 3), 0);
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode2(1701, 0, 0, 0), 0);
    EXPECT_EQ(MES_NetworkErrorMessageAndNumberMainThreadModeBase(1701, 0, 0, 0, 7), 0);
    EXPECT_EQ(MES_NetworkErrorMessageMainThreadMode(1701), 0);
    EXPECT_EQ(MES_NetworkErrorMessage(1701), 0);
    EXPECT_EQ(finished, 5) << "Return and Escape did not end a run";
    EXPECT_TRUE(started().empty());
}

// Each window is answered with the selection button, and the result is that of the launch: 1
// started, 2 no program to start, 3 no settings file. Type 1 looks at "launchApp", type 2 at the
// settings file.
TEST_F(uim_selector_launch, TheScannerSelectionLaunches) {
    act = [](ui::testing::Driver& d, ui::Window* w) { click(d, w, "Select Scanner"); };
    // Type 2: through the settings file, "-f" "PCVG".
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode2(1701, 0, 0, 0), 1);
    ASSERT_EQ(started().size(), 1u);
    // Type 1: the program at "launchApp", without options.
    useSettings(settings, "<key>launchApp</key><string>" + selector + "</string>");
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode(1701, 0, 0, 0), 1);
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(optionsOf(*started()[1]), "none");
    // The settings file still names a good bundle, so the 2 shows that type 1 does not fall back
    // on it.
    useSettings(settings, "<key>launchApp</key><string>" + scratch().string() + "/None.app</string>");
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode(1701, 0, 0, 0), 2) << "names no program";
    useSettings(settings);
    EXPECT_EQ(MES_NetworkErrorMessageMainThreadMode(1701), 2) << "the built-in path is not installed here";
    useSettings((scratch() / "missing.plist").string());
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode2(1701, 0, 0, 0), 3);
    // Only the two launches that returned 1 were recorded.
    EXPECT_EQ(started().size(), 2u);
}

// The window is shown twice, first with the title's real width and then with a set one; the frames
// are read inside the answer, while the window is up.
TEST_F(uim_selector_launch, ALongSelectionTitleWidensThatButtonOnly) {
    auto metrics =
        std::make_shared<ui::OverrideMetrics>(std::shared_ptr<ui::TextMetrics>(ui::PangoMetrics::create({}, nullptr)));
    ui::TextMetrics::setShared(metrics);
    ui::Rect select, finish;
    double width = 0;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        auto* dialog = dynamic_cast<ZEZ1800_netErrorMsgDialog*>(w);
        select = dialog->selectButton()->frame();
        finish = dialog->finishButton()->frame();
        width = w->contentView()->frame().size.width;
        click(d, w, "Finish");
    };
    EXPECT_EQ(MES_NetworkErrorMessageMainThreadMode(1701), 0);
    EXPECT_EQ(select, ui::Rect(width - 284, 12, 132, 32));
    EXPECT_EQ(finish, ui::Rect(width - 150, 12, 132, 32));
    // The font has to be the one the dialog measures with, or the set width would not apply. 140
    // lies above the limit of 132, so the button becomes 150 wide and starts at width - 302, while
    // its right edge stays at width - 152.
    metrics->setWidth("Select Scanner", ui::Font::systemFontOfSize(0), 140);
    EXPECT_EQ(MES_NetworkErrorMessageMainThreadMode(1701), 0);
    EXPECT_EQ(select, ui::Rect(width - 302, 12, 150, 32));
    EXPECT_EQ(finish, ui::Rect(width - 150, 12, 132, 32));
    // The shared metrics outlive the case, so the override must be removed for the cases that
    // follow.
    ui::TextMetrics::setShared(nullptr);
}

TEST_F(uim_selector_launch, PictureOfTheNetworkWindow) {
    // The picture is compared while the window is on show. A mismatch is only recorded, so the
    // click still follows and the modal run ends.
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        EXPECT_TRUE(ui::testing::matchesGolden(
            d.backend(), *w,
            std::string(QL_SOURCE_DIR) + "/ui/module/scantime/messages/testdata/goldens/network_error.png"));
        click(d, w, "Finish");
    };
    EXPECT_EQ(mes::MES_NetworkErrorMessageAndNumberMainThreadMode(1701, 2, 0, 15), 0);
}

// The real start: fake_app at "AppPath" records the open event it was started with.
TEST_F(uim_selector_launch, TheSelectorProgramIsStartedWithItsOptions) {
    // Takes out the recording spawner from the set-up; from here on a real process is started.
    launch::setSpawner(nullptr);
    const selector_testing::ScopedRuntime runtime;
    const std::string record = (scratch() / "fake.record").string();
    const std::string app = selector_testing::makeFakeApp(FAKE_APP_BUNDLE, scratch().string(), "Fake Selector",
                                                          {"com.pelva.test.fakeselector", "quit", record});
    writeSettings("<key>AppPath</key><string>" + app + "</string>");
    EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), 1);
    // The program writes its record from its own process, so the line may arrive after the launch
    // call has returned.
    const auto lines = selector_testing::waitForLines(record, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("launch pid="), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("f=\"PCVG\""), std::string::npos) << lines[0];
    // The record must name neither hiding nor a start without activation, which matches the flags
    // the recorded launch is checked for above.
    EXPECT_EQ(lines[0].find("hide"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("no-activation"), std::string::npos) << lines[0];
    std::optional<std::int32_t> error;
    // Ends the program started here, so it does not live on after the case.
    EXPECT_EQ(launch::sendQuit("com.pelva.test.fakeselector", 5, &error), 0);
}

}  // namespace
