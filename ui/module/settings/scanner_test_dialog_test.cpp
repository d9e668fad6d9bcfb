// The scanner test dialog against the device double: the request 0.1 s after Start inside the
// modal session with both buttons disabled, the texts of a pass and of failures, the result of
// Close, queued clicks dropped, the message field's height and the title keys by generation.
#include "ui/module/settings/scanner_test_dialog.h"

#include <gtest/gtest.h>

#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/testing/scanner_fixture.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;

// Builds the userInfo of a status post. Without numbers the three keys are left out altogether,
// which the dialog must treat like three zeros.
cf::Dictionary status(std::int64_t id, std::optional<std::array<std::int64_t, 3>> numbers = std::nullopt) {
    cf::Dictionary d;
    d.set(kTestStatus, id);
    if (numbers) {
        d.set("Number1", (*numbers)[0]);
        d.set("Number2", (*numbers)[1]);
        d.set("Number3", (*numbers)[2]);
    }
    return d;
}

class uim_scanner_test : public ScannerTabTest {
protected:
    // Blocks in the modal session until a queued step clicks Close, so the steps have to be queued
    // before this is called. The result starts at -99 so that a script which never gets past
    // runModal cannot be mistaken for a 0 or a 1.
    std::int32_t run(std::shared_ptr<ZEZ1800_UIScannerInfo> info = nullptr) {
        std::int32_t result = -99;
        runScript([&] {
            test = std::make_shared<ZEZ1800_ScannerTestDialog>(info);
            // The device double observes requests from the module object only; without this the
            // request would go out under the dialog's own address and no test would be recorded.
            test->setUIMObject(&ids.module);
            result = test->runModal();
        });
        return result;
    }
    // Start, then once the test has run: the checks, then Close.
    void startThen(std::function<void()> checks) {
        then([this] {
            // Taken just before the click, so that the delay up to the request can be measured on
            // the same clock.
            startedAt = driver.clock().nowSeconds();
            click(test->startButton());
        });
        then([this, checks] {
            checks();
            click(test->closeButton());
        });
    }
    // A member because the queued steps are written before run() creates the dialog; they reach it
    // through the fixture when they execute.
    std::shared_ptr<ZEZ1800_ScannerTestDialog> test;
    double startedAt = 0;
};

TEST_F(uim_scanner_test, APassShowsItsTextKeepsStartAndClosesWithZero) {
    device->testStatus = status(kMessageTestPassed);
    startThen([this] {
        ASSERT_EQ(device->tests.size(), 1u);
        // The button states were recorded inside the request. By the time these checks run the end
        // notification has already enabled the buttons again.
        const auto& seen = device->tests[0];
        EXPECT_TRUE(seen.insideModal);
        EXPECT_FALSE(seen.startEnabled);
        EXPECT_FALSE(seen.closeEnabled);
        EXPECT_NEAR(seen.at - startedAt, 0.1, 0.02) << "the request waits for the redraw";
        EXPECT_EQ(test->messageField()->stringValue(), "Message number 1630");
        EXPECT_TRUE(test->startButton()->isEnabled());
        EXPECT_TRUE(test->closeButton()->isEnabled());
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(uim_scanner_test, FailuresShowTheirNumbersOnlyWhenThereAreAnyAndReturnOne) {
    struct Case {
        std::optional<std::array<std::int64_t, 3>> numbers;
        const char* text;
    } cases[] = {{std::array<std::int64_t, 3>{1, 2, 3}, "Message number 1234\r\r(1.2.3)"},
                 {std::array<std::int64_t, 3>{0, 0, 0}, "Message number 1234"},
                 {std::nullopt, "Message number 1234"}};
    // Each round gets a new dialog from run(), so the Start button disabled by one failure does
    // not affect the next. Capturing c by reference works because run() finishes within the round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        device->testStatus = status(kCalibrationFailureId, c.numbers);
        startThen([this, &c] {
            EXPECT_EQ(test->messageField()->stringValue(), c.text);
            EXPECT_FALSE(test->startButton()->isEnabled()) << "after a failure only Close remains";
            EXPECT_TRUE(test->closeButton()->isEnabled());
        });
        EXPECT_EQ(run(), 1);
    }
}

TEST_F(uim_scanner_test, AStatusWithoutUserInfoChangesNothing) {
    // An optional holding a null dictionary makes the double send a status post without userInfo,
    // unlike nullopt, which sends none. The handler returns at once, so the testing text stays and
    // mError remains 0.
    device->testStatus = cf::Dictionary::null();
    startThen([this] {
        EXPECT_EQ(test->messageField()->stringValue(), "SELFTESTDLG_MSG_TESTING");
        EXPECT_TRUE(test->startButton()->isEnabled());
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(uim_scanner_test, CloseBeforeATestReturnsZero) {
    then([this] { click(test->closeButton()); });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(device->tests.empty());
}

TEST_F(uim_scanner_test, AClickQueuedDuringTheTestIsDropped) {
    device->testStatus = status(kMessageTestPassed);
    // Runs inside the request, before the end notification, so the click is still queued when
    // endScannerTest discards mouse and key events.
    device->duringTest = [this] { click(test->startButton()); };
    startThen([this] { EXPECT_EQ(device->tests.size(), 1u) << "the click made while testing started nothing"; });
    EXPECT_EQ(run(), 0);
    // Checked again after the session, in case the queued click started a second test only after
    // the first check.
    EXPECT_EQ(device->tests.size(), 1u);
}

TEST_F(uim_scanner_test, TheMessageFieldGrowsByItsRows) {
    auto dialogPtr = std::make_shared<ZEZ1800_ScannerTestDialog>();
    ZEZ1800_ScannerTestDialog& d = *dialogPtr;
    // The height is (rows + 1) * 23 with a minimum of 78. Four lines give 115 whatever their line
    // ends, and a trailing one adds no row; "x\r\r(1.2.3)" has three rows with its empty middle
    // line, so 92. The empty text takes the early return.
    const std::pair<std::string, double> cases[] = {
        {"", 78}, {"one", 78}, {"a\rb\rc\rd", 115}, {"a\r\nb\nc\rd\r", 115}, {"x\r\r(1.2.3)", 92}};
    for (const auto& [text, height] : cases) {
        d.setMessageTextField(text);
        EXPECT_EQ(d.messageField()->frame().height(), height) << text;
        EXPECT_EQ(d.messageField()->frame().width(), 335);
    }
    // The exact height depends on the font's metrics, so only growth is checked. Passing 78 takes
    // at least three rows, which means a line of 1005 units or more.
    std::string wide(400, 'W');
    d.setMessageTextField(wide);
    EXPECT_GT(d.messageField()->frame().height(), 78) << "a line wider than the field counts its rows";
}

TEST_F(uim_scanner_test, TitleKeysFollowTheGeneration) {
    const auto info = [](int generation, bool ver1500, const std::string& name) {
        cf::Dictionary d;
        d.set("Ver1500Later", ver1500);
        d.set("Ver1700Later", generation >= 1700);
        d.set("ScannerName", name);
        return std::make_shared<ZEZ1800_UIScannerInfo>(d);
    };
    // The null info leaves an empty name, hence the title's trailing space. The name "%d%n" has to
    // come out unchanged, which shows that it is inserted as text and not read as a format. The
    // 1700 case also sets the 1500 flag, yet expects the plain keys.
    struct Case {
        std::shared_ptr<ZEZ1800_UIScannerInfo> info;
        const char *start, *close, *title;
    } cases[] = {
        {nullptr, "SELFTESTDLG_START_BTN", "SELFTESTDLG_CLOSE_BTN", "SELFTESTDLG_DEVICENAME_TXT "},
        {info(1500, true, "SIM-A"), "SELFTESTDLG_START_BTN_1500", "SELFTESTDLG_CLOSE_BTN_1500",
         "SELFTESTDLG_DEVICENAME_TXT SIM-A"},
        {info(1700, true, "%d%n"), "SELFTESTDLG_START_BTN", "SELFTESTDLG_CLOSE_BTN", "SELFTESTDLG_DEVICENAME_TXT %d%n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto dialogPtr = std::make_shared<ZEZ1800_ScannerTestDialog>(c.info);
        ZEZ1800_ScannerTestDialog& d = *dialogPtr;
        EXPECT_EQ(d.startButton()->title(), c.start);
        EXPECT_EQ(d.closeButton()->title(), c.close);
        EXPECT_EQ(d.titleField()->stringValue(), c.title);
        EXPECT_EQ(d.title(), "SELFTESTDLG_CAPTION");
        EXPECT_EQ(d.level(), kScannerTestLevel);
    }
}

}  // namespace
