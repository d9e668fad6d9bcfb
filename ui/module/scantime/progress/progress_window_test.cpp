// The progress window's information dictionaries: the message area in both layouts, the forced
// bar and Cancel, the percentage, and the size states with the top edge kept.
#include "platform/sys/screen_scale.h"
#include "ui/module/scantime/progress/testing/progress_fixture.h"

namespace {

using namespace progress_window;
using namespace progress_window::testing;

// Adds nothing to ProgressTest and only names the suite. Each test gets its own driver, posts list
// and `w`, and TearDown drops `w` before it removes the observers.
class uim_progress_window : public ProgressTest {};

// Builds the object directly instead of through the fixture's make(), which would hand over a
// model file. With no setInitSettingMainThreadMode call the layout stays at its initial 0, the
// 320-point window.
TEST_F(uim_progress_window, CreationPostsAndStartsInTheOlderLayoutWithoutAModelFile) {
    w = ZEZ1800_ProgressWindowObject::make();
    w->createProgressWindowMainThreadMode();
    EXPECT_EQ(w->layout(), 0);
    EXPECT_EQ(w->window()->frame().size.width, 320);
    // Countable only because start() isn't used here: it clears the posts after creating and
    // showing the window.
    EXPECT_EQ(count(kProgressStatusPost), 1);
    EXPECT_EQ(w->window()->title(), tableText(kCaption));
    // No main window: centred on the screen, status stays 0; the level is the notice level.
    w->showProgressWindowMainThreadMode();
    EXPECT_EQ(w->resultProgressWindow(), 0);
    EXPECT_EQ(w->window()->level(), kNoticeLevel);
    EXPECT_TRUE(w->window()->isKeyWindow());
    // A second object next to `w`; the three true flags reach it through the model file, and the
    // layout follows from the first of them.
    auto newer = make(1, true, true);
    EXPECT_EQ(newer->layout(), 1);
    EXPECT_TRUE(newer->ver17());
    EXPECT_EQ(newer->window()->frame().size.width, 390);
}

// The status becomes 2 only when the window can be placed over a main window, so that window has
// to exist and be on screen before start().
TEST_F(uim_progress_window, OverTheMainWindowItIsCentredThreeLevelsAbove) {
    auto main = std::make_shared<ui::Window>(ui::Rect(100, 100, 801, 601), ui::TitledWindowMask);
    main->setLevel(4);
    main->orderFront();
    // The progress window doesn't look for a main window itself: it posts a question and the
    // observer fills in the carrier that comes as the notification's object. Register before
    // start(1), which shows the window. Using `this` as the observer lets TearDown remove the
    // lambda, which holds a reference to the local `main`.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, kSetMainWindowObjectPost, nullptr, [&](const ns::Notification& n) {
            static_cast<ZEZ1800_getMainWindowObj*>(const_cast<void*>(n.object))->setMainWindowObject(main.get());
        });
    start(1);
    EXPECT_EQ(w->resultProgressWindow(), 2);
    EXPECT_EQ(w->window()->level(), 7);
    const ui::Rect f = w->window()->frame();
    // The odd width 801 makes the rounding visible: for a 390-point window (801 - 390) / 2 is
    // 205.5, and 100 + 205.5 is cut to 305.
    EXPECT_EQ(f.origin.x, std::trunc(main->frame().origin.x + (main->frame().size.width - f.size.width) / 2));
    // A close falls back to 0.
    w->closeProgressWindowMainThreadMode();
    EXPECT_EQ(w->resultProgressWindow(), 0);
    EXPECT_EQ(w->window(), nullptr);
    EXPECT_EQ(count(kEndReleaseProgressWindowPost), 1);
}

// Id 0 shows the percentage without a message in both layouts. Id -1 does the same in the older
// layout, but the newer one adds its general progress text. The newer layout also replaces
// specific texts: 106 gives the text of kMessagePercent and 1325 that of kMessageProgress, where
// the older one shows 106 as it is.
TEST_F(uim_progress_window, MessageIdsInBothLayouts) {
    struct Case {
        int layout;
        cf::Value id;
        std::string message1;  // "" hidden
        std::string percent;   // "" hidden
    };
    const Case cases[] = {
        {0, cf::Value(0), "", "0%"},
        {0, cf::Value(-1), "", "0%"},
        {0, cf::Value(106), message(106), ""},
        {1, cf::Value(0), "", "0%"},
        {1, cf::Value(-1), message(kMessageProgress), "0%"},
        {1, cf::Value(106), message(kMessagePercent), ""},
        {1, cf::Value("1325"), message(kMessageProgress), ""},
        {1, cf::Value("13x"), "", "0%"},  // not a number: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.layout << " " << c.id.stringValue() << c.id.intValue());
        // A fresh window for each case, so that no text or hidden state of the previous dictionary
        // can satisfy the next one.
        start(c.layout);
        w->setInformationDataMainThreadMode(info({{kMessageID, c.id}}));
        EXPECT_EQ(w->message1()->isHidden(), c.message1.empty());
        if (!c.message1.empty()) {
            EXPECT_EQ(w->message1()->stringValue(), c.message1);
        }
        // The second message field belongs to setMessageFieldInfoMainThreadMode in the older
        // layout; a message id leaves it hidden.
        EXPECT_TRUE(w->message2()->isHidden());
        EXPECT_EQ(w->progressText()->isHidden(), c.percent.empty());
        if (!c.percent.empty()) {
            EXPECT_EQ(w->progressText()->stringValue(), c.percent);
        }
    }
}

TEST_F(uim_progress_window, ThePercentageOnlyMovesForwardAndStopsAtTheWhole) {
    start(1);
    w->setPercentageMainThreadMode(40);  // the bar is hidden: nothing
    EXPECT_EQ(w->progressBar()->doubleValue(), 0);
    w->setInformationDataMainThreadMode(info({{kMessageID, kMessageProgress}, {kProgressBar, true}}));
    // Run in order on one bar: 30 after 40 is ignored and leaves 40, and 150 after 100 stays at
    // 100.
    const std::pair<int, std::string> steps[] = {{40, "40%"}, {30, "40%"}, {100, "100%"}, {150, "100%"}};
    for (const auto& [p, shown] : steps) {
        w->setPercentageMainThreadMode(static_cast<std::int16_t>(p));
        EXPECT_EQ(w->progressText()->stringValue(), shown);
        EXPECT_EQ(w->progressBar()->doubleValue(), std::min(p, 100) == 30 ? 40 : std::min(p, 100));
    }
    // 150 on a fresh bar shows the whole.
    w->setInformationDataMainThreadMode(info({{kMessageID, kMessageProgress}, {kProgressBar, true}}));
    // A new dictionary starts the bar again at 0, so "only forward" holds between two
    // dictionaries, not across them. From 0, the 150 below also proves that a value above the
    // whole is cut to 100 rather than dropped, which the loop can't tell apart.
    EXPECT_EQ(w->progressBar()->doubleValue(), 0);
    w->setPercentageMainThreadMode(150);
    EXPECT_EQ(w->progressText()->stringValue(), "100%");
    EXPECT_EQ(w->progressBar()->doubleValue(), 100);
}

TEST_F(uim_progress_window, TheRequestForcesTheBarAndCancelInTheNewerLayoutOnly) {
    // `platen` and `feeder` differ only in "BAF", so the different Cancel results below come from
    // that key alone.
    const cf::Dictionary platen =
        request({{"BAF", 1}, {"MfpSfs", 1}, {"UsbNetwork", 1}, {"PULLPUSH", 1}, {"RawJpeg", 2}, {"MultiPDF", 2}});
    const cf::Dictionary feeder =
        request({{"BAF", 2}, {"MfpSfs", 1}, {"UsbNetwork", 1}, {"PULLPUSH", 1}, {"RawJpeg", 2}, {"MultiPDF", 2}});
    const cf::Dictionary sfsNetwork =
        request({{"BAF", 1}, {"MfpSfs", 2}, {"UsbNetwork", 2}, {"PULLPUSH", 1}, {"RawJpeg", 1}, {"MultiPDF", 1}});
    struct Case {
        int layout;
        cf::Dictionary scan;
        bool barKey, cancelKey;
        bool bar, cancel;
    };
    // In the newer layout `platen` shows the bar and hides Cancel whatever the dictionary's own
    // keys say, while `feeder` shows both although both keys are false. `sfsNetwork` forces
    // nothing, so the keys (false, true) pass through, as they do for `platen` in the older
    // layout.
    const Case cases[] = {
        {1, platen, false, true, true, false}, {1, platen, true, true, true, false},
        {1, feeder, false, false, true, true}, {1, sfsNetwork, false, true, false, true},
        {0, platen, false, true, false, true},
    };
    for (const Case& c : cases) {
        start(c.layout);
        w->setInformationDataMainThreadMode(
            info({{kMessageID, 1325}, {kProgressBar, c.barKey}, {kCancelButton, c.cancelKey}, {kScanInfo, c.scan}}));
        EXPECT_EQ(!w->progressBar()->isHidden(), c.bar);
        EXPECT_EQ(!w->cancelButton()->isHidden(), c.cancel);
    }
}

TEST_F(uim_progress_window, NoDetailInfoKeepsTheSizeAndIgnoresScanningLines) {
    start(1);
    const double before = frameHeight();
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kProgressBar, true}}));
    EXPECT_EQ(frameHeight(), before);
    // Without kDetailInfo the call leaves the line empty; the same call after the next dictionary
    // fills it.
    w->setScanningInfoMainThreadMode(1, 2, 1);
    EXPECT_EQ(w->scanningLine()->stringValue(), "");
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kDetailInfo, true}}));
    w->setScanningInfoMainThreadMode(1, 2, 1);
    EXPECT_EQ(w->scanningLine()->stringValue(), "Area 1 of 2");
}

// The window heights of the size states (frame heights: content plus the 22-point title bar).
TEST_F(uim_progress_window, SizeStatesKeepTheTopEdge) {
    const cf::Dictionary message = info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}});
    // Works on a deep copy, so keys added for one case don't leak into the next. Later entries
    // win: a kCancelButton of false replaces the true in `message`.
    const auto with = [&](std::initializer_list<std::pair<const char*, cf::Value>> more) {
        cf::Dictionary d = message.deepCopy();
        for (const auto& [k, v] : more) d.set(k, v);
        return d;
    };
    // States: 1 without details, 2 with the list folded, 3 with it unfolded, 4 the simple form
    // without a list. In the newer layout state 2 is 157 + 100 + 22 = 279 and state 3 is 374, so
    // unfolding adds the 85-point list and 10 more. Without the time line the details box is 100 -
    // 24 = 76.
    struct Case {
        int layout;
        cf::Dictionary d;
        bool unfold;
        int state;
        double height;
    };
    // Newer: message box 58 + (17 + 8) + (12 + 8) + 32 + 22 = 157; details box 39 + 24 + 28 + 9 = 100
    // with the time line; the list of the three fixed rows 13 + 24 + 24 + 24 = 85.
    const Case cases[] = {
        {1, with({{kDetailInfo, false}}), false, 1, 157 + 22},
        {1, with({{kDetailInfo, true}, {kRemainTimeInfo, true}}), false, 2, 157 + 100 + 22},
        {1, with({{kDetailInfo, true}, {kRemainTimeInfo, true}}), true, 3, 85 + 157 + 100 + 32},
        {1, with({{kDetailInfo, true}, {kRemainTimeInfo, true}, {kDetailInfoSimple, true}}), false, 4, 157 + 72 + 22},
        {1, with({{kDetailInfo, true}, {kCancelButton, false}}), false, 2, 157 - 32 - 8 + 76 + 22},
        {0, with({{kDetailInfo, false}}), false, 1, 150},
        {0, with({{kDetailInfo, true}}), false, 2, 244},
        {0, with({{kDetailInfo, true}}), true, 3, 85 + 248},
        {0, with({{kDetailInfo, true}, {kDetailInfoSimple, true}}), false, 4, 217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " state " << c.state);
        start(c.layout);
        // Read after start(), because showing the window positions it.
        const double topBefore = top();
        w->setInformationDataMainThreadMode(c.d);
        if (c.unfold) click(w->disclosureButton());
        EXPECT_EQ(w->sizeState(), c.state);
        EXPECT_EQ(frameHeight(), c.height);
        // The origin is the bottom edge, so a window that grows must move its origin down by the
        // same amount for this sum to stay equal.
        EXPECT_EQ(top(), topBefore);
        if (c.unfold) {
            // Folding again must return to state 2, with the details box still shown, and not to
            // state 1.
            click(w->disclosureButton());
            EXPECT_EQ(w->sizeState(), 2);
            EXPECT_EQ(top(), topBefore);
        }
    }
}

TEST_F(uim_progress_window, TheScaleFactorMultipliesEveryHeight) {
    // The screen's scale, as the system-questions plug-in answers it to the window.
    sys::setMainScreenScaleFactor(2.0);
    start(1);
    // The window keeps the factor it read when it was made, so this reset doesn't reach it. It
    // stands before the ASSERT, which leaves the test on failure, so the 2.0 can't carry over into
    // later tests.
    sys::setMainScreenScaleFactor(0);
    ASSERT_EQ(w->scaleFactor(), 2.0);
    w->setInformationDataMainThreadMode(
        info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}, {kDetailInfo, false}}));
    // The title bar is scaled along with the content: 2 * 179 = 358.
    EXPECT_EQ(frameHeight(), 2 * (157 + 22));
}

// Positions count down from the top of the flipped view. The bar sits 25 below the percentage,
// that text's 17 points plus a gap of 8.
TEST_F(uim_progress_window, TheNewerStackOfTheMessageArea) {
    start(1);
    w->setInformationDataMainThreadMode(
        info({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}, {kDetailInfo, false}}));
    EXPECT_EQ(w->progressText()->frame().origin.y, 66);
    EXPECT_EQ(w->progressBar()->frame().origin.y, 91);
    EXPECT_EQ(w->cancelButton()->frame().origin.y, 113);
    EXPECT_EQ(w->messageBox()->frame().size.height, 157);
    // Only the message: the box loses 8 for the missing bar and percentage.
    w->setInformationDataMainThreadMode(
        info({{kMessageID, 1325}, {kProgressBar, false}, {kCancelButton, false}, {kDetailInfo, false}}));
    EXPECT_EQ(w->messageBox()->frame().size.height, 58 + 22 - 8);
}

// The older layout puts the text into the second field and hides the first. The newer one keeps
// the first field and treats the call as a whole change of the window.
TEST_F(uim_progress_window, TheMessageFieldAndItsReplacementInTheNewerLayout) {
    start(0);
    w->setMessageFieldInfoMainThreadMode(1317, "", 3, 1, 2, 3);
    EXPECT_TRUE(w->message1()->isHidden());
    EXPECT_FALSE(w->message2()->isHidden());
    EXPECT_EQ(w->message2()->stringValue(), message(1317));
    // A message id afterwards leaves the field in place.
    w->setInformationDataMainThreadMode(info({{kMessageID, 1313}}));
    EXPECT_TRUE(w->message1()->isHidden());
    start(1);
    // The id's own text is replaced by that of kMessageFramesShown, the bar appears, Cancel goes
    // and the window takes the simple size. The last two values, 2 and 5, become the scanning
    // line.
    w->setMessageFieldInfoMainThreadMode(1317, "%d", 3, 0, 2, 5);
    EXPECT_EQ(w->message1()->stringValue(), message(kMessageFramesShown));
    EXPECT_FALSE(w->progressBar()->isHidden());
    EXPECT_TRUE(w->cancelButton()->isHidden());
    EXPECT_EQ(w->sizeState(), 4);
    EXPECT_EQ(w->scanningLine()->stringValue(), "Area 2 of 5");
}

}  // namespace
