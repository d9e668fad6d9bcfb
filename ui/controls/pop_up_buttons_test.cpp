// The pop-ups' title shortening on the systems that need it (set through the system version) with
// exact widths from table metrics, and the tab label that shrinks its font once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"

namespace {

using ui::Rect;

// Ten characters, the fifth of them a space, so the head of five units followed by the dots reads
// "Long ...".
const std::string kLong = "Long title";

// One of the three pop-ups behind one face, with the system version it shortens on.
struct Kind {
    const char* name;
    SInt32 shorteningSystem;
    std::function<std::shared_ptr<ui::PopUpButton>(const Rect&)> make;
    // This and the two below cast the base pointer to the kind's own class without a check, so
    // pass them only pop-ups that the same Kind's make returned.
    std::function<void(ui::PopUpButton*, std::int64_t)> select;
    std::function<std::string(ui::PopUpButton*)> title;
    std::function<void(ui::PopUpButton*)> removeAll;
    bool restoresBeforeSelecting;  // CUIM_PopUpButtonC1400 restores before any selection
};

// Wraps P in a Kind whose closures call the methods as P declares them, even where the base class
// has none or a non-virtual one. setUp is copied into make, so it outlives this call and runs once
// on each pop-up made; an empty one is skipped.
template <class P>
Kind kind(const char* name, SInt32 system, bool restoresFirst, std::function<void(P&)> setUp = {}) {
    return Kind{name,
                system,
                [setUp](const Rect& r) {
                    auto p = std::make_shared<P>(r);
                    if (setUp) setUp(*p);
                    return std::static_pointer_cast<ui::PopUpButton>(p);
                },
                [](ui::PopUpButton* p, std::int64_t i) { static_cast<P*>(p)->selectItemAtIndex(i); },
                [](ui::PopUpButton* p) { return static_cast<P*>(p)->titleOfSelectedItem(); },
                [](ui::PopUpButton* p) { static_cast<P*>(p)->removeAllItems(); },
                restoresFirst};
}

std::vector<Kind> kinds() {
    return {kind<NoFocusPopUpButtonC1400>("NoFocusPopUpButtonC1400", 0x1028, false),
            kind<PopUpButtonC1400>("PopUpButtonC1400", 0x1028, false, [](PopUpButtonC1400& p) { p.setObserver(); }),
            kind<CUIM_PopUpButtonC1400>("CUIM_PopUpButtonC1400", 0x1039, true)};
}

struct qlcommon_popups : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    std::shared_ptr<ui::OverrideMetrics> metrics;

    void SetUp() override {
        // The deleter does nothing because the shared metrics are not this pointer's to free; the
        // default one would delete them along with the fixture.
        auto base = std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {});
        metrics = std::make_shared<ui::OverrideMetrics>(base);
        ui::TextMetrics::setShared(metrics);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    void TearDown() override {
        // Metrics, system version and observers are process-wide and would carry over into the
        // next test. Removing by this also drops the menu observer of a test that ended early,
        // whose closure refers to locals that are gone.
        ui::TextMetrics::setShared(nullptr);
        sys::testing::resetAll();
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // The cell is 31 points wider than its widest title. "Long title" needs 101 of a 76-point
    // frame's limit of 100; its heads with "..." need 49 + 10 n, so five units fit.
    std::shared_ptr<ui::PopUpButton> popUp(const Kind& k, double frameWidth = 76) {
        auto p = k.make(Rect(20, 20, frameWidth, 22));
        const ui::Font f = p->font();
        metrics->setWidth(kLong, f, 70);
        // n runs from 0, the dots alone at 18 points, to the whole title plus dots at 118, so each
        // head has an exact width and none is left to the base metrics.
        for (std::size_t n = 0; n <= kLong.size(); ++n) {
            metrics->setWidth(kLong.substr(0, n) + "...", f, 18 + 10.0 * static_cast<double>(n));
        }
        metrics->setWidth("Short", f, 60);
        metrics->setWidth("Other", f, 10);
        metrics->setWidth("Renamed", f, 10);
        // The tests rely on this order: index 0 is the title that is too long, 1 the widest that
        // fits (60 + 31 = 91), 2 a short one to move to.
        p->addItemsWithTitles({kLong, "Short", "Other"});
        window->contentView()->addSubview(p);
        return p;
    }
};

TEST_F(qlcommon_popups, ALongSelectedTitleShowsTheHeadThatFitsAndKeepsTheFullTitle) {
    for (const Kind& k : kinds()) {
        // The limit follows the frame: 100 points at width 76, 99 at width 75. Five units need 99
        // and six need 109, so the first width leaves a point spare and the second checks that an
        // exact fit is accepted.
        for (double frameWidth : {76.0, 75.0}) {  // the head exceeds the limit at six units / meets it at five
            SCOPED_TRACE(std::string(k.name) + " width " + std::to_string(frameWidth));
            sys::testing::setSystemVersion(k.shorteningSystem);
            auto p = popUp(k, frameWidth);
            k.select(p.get(), 0);
            EXPECT_EQ(p->itemAtIndex(0)->title(), "Long ...");
            EXPECT_EQ(p->indexOfSelectedItem(), 0);
            EXPECT_EQ(k.title(p.get()), kLong);

            // Another item answers its own title; the long one is shown full again.
            k.select(p.get(), 2);
            EXPECT_EQ(k.title(p.get()), "Other");
            EXPECT_EQ(p->itemAtIndex(0)->title(), kLong);
            p->removeFromSuperview();
        }
    }
}

TEST_F(qlcommon_popups, AFittingTitleStaysButIsStoredAndMinusOneIsNeverShortened) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        sys::testing::setSystemVersion(k.shorteningSystem);
        auto p = popUp(k);
        p->itemAtIndex(0)->setTitle("Tiny");  // now "Short" is the widest: 91 fits the limit of 100
        metrics->setWidth("Tiny", p->font(), 10);
        k.select(p.get(), 1);
        EXPECT_EQ(p->itemAtIndex(1)->title(), "Short");
        // Stored as the full title: a rename in between is not what the pop-up answers.
        p->itemAtIndex(1)->setTitle("Renamed");
        EXPECT_EQ(k.title(p.get()), "Short");
        p->removeFromSuperview();

        auto q = popUp(k);
        // A represented object of -1 exempts the item: the same title, frame width and system give
        // "Long ..." in the first test.
        q->itemAtIndex(0)->setRepresentedObject(cf::Value(-1));
        k.select(q.get(), 0);
        EXPECT_EQ(q->itemAtIndex(0)->title(), kLong);
        EXPECT_EQ(k.title(q.get()), kLong);
        q->removeFromSuperview();
    }
}

TEST_F(qlcommon_popups, AnIndexOutsideTheItemsOnlySelectsThroughTheBase) {
    for (const Kind& k : kinds()) {
        // No selection, the first index past the three items, and one beyond 32 bits: the low 32
        // bits of 1 << 40 are all zero, so an index cut to 32 bits would wrongly select item 0.
        for (std::int64_t outside : {std::int64_t{-1}, std::int64_t{3}, std::int64_t{1} << 40}) {
            SCOPED_TRACE(std::string(k.name) + " index " + std::to_string(outside));
            sys::testing::setSystemVersion(k.shorteningSystem);
            auto p = popUp(k);
            k.select(p.get(), 0);
            // Fatal, because the check on restoring further down tells the kinds apart only if the
            // title really was shortened first.
            ASSERT_EQ(p->itemAtIndex(0)->title(), "Long ...");
            k.select(p.get(), outside);
            EXPECT_EQ(p->indexOfSelectedItem(), -1);
            // Only the composite widgets' pop-up restores before it selects.
            EXPECT_EQ(p->itemAtIndex(0)->title(), k.restoresBeforeSelecting ? kLong : "Long ...");
            EXPECT_EQ(k.title(p.get()), "");
            p->removeFromSuperview();
        }
    }
}

TEST_F(qlcommon_popups, TheMenuShowsFullTitlesAndAChoiceIsShortenedAgain) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        sys::testing::setSystemVersion(k.shorteningSystem);
        auto p = popUp(k);
        k.select(p.get(), 0);
        std::vector<std::string> whileOpen;
        // Passing the menu as object limits the observer to this pop-up's posts. It writes to
        // whileOpen by reference, so it has to be removed before the pass ends and the vector
        // goes.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, ui::kMenuDidBeginTrackingNotification, p->menu(),
            [&](const ns::Notification&) { whileOpen.push_back(p->itemAtIndex(0)->title()); });
        driver.choose(p.get(), 0);
        EXPECT_EQ(whileOpen, (std::vector<std::string>{kLong}));
        EXPECT_EQ(p->itemAtIndex(0)->title(), "Long ...");
        EXPECT_EQ(k.title(p.get()), kLong);
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        p->removeFromSuperview();
    }
}

TEST_F(qlcommon_popups, TheProductsSystemNeverShortensAndRemovingAllItemsForgetsTheTitle) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto p = popUp(k);  // the default system version, 10.6.8
        k.select(p.get(), 0);
        EXPECT_EQ(p->itemAtIndex(0)->title(), kLong);
        p->removeFromSuperview();

        sys::testing::setSystemVersion(k.shorteningSystem);
        auto q = popUp(k);
        k.select(q.get(), 0);
        k.removeAll(q.get());
        // "Other" takes index 0, where the shortened title stood, so a full title still remembered
        // for that index would be answered here as "Long title".
        q->addItemsWithTitles({"Other", "Short"});
        k.select(q.get(), 0);
        EXPECT_EQ(k.title(q.get()), "Other");
        q->removeFromSuperview();
        // The next kind begins with the default system version again, as its first pop-up expects.
        sys::testing::resetAll();
    }
    auto cuim = std::make_shared<CUIM_PopUpButtonC1400>();
    EXPECT_FALSE(cuim->needsParagraphStyle());
    EXPECT_EQ(cuim->notificationType(), 1);
    sys::testing::setGestaltError(-5550);
    // Made after the error is set, so that the version query fails during construction as well as
    // in the call.
    EXPECT_FALSE(std::make_shared<CUIM_PopUpButtonC1400>()->needsParagraphStyle());
    EXPECT_TRUE(qlcommon::menuItemsShowAttributedTitles());
}

TEST_F(qlcommon_popups, ATabLabelThatDoesNotFitShrinksTheFontOncePerLabel) {
    auto tabs = std::make_shared<NoFocusTabViewC1400>(Rect(10, 10, 120, 100));
    const ui::Font regular = tabs->font();
    // 200 points exceed even the whole 120-point tab view, while 40 fit; both widths hold for the
    // regular font.
    metrics->setWidth("Wide label", regular, 200);
    metrics->setWidth("Narrow", regular, 40);
    auto item = std::make_shared<TabViewItemC1400>("one");
    item->setLabel("Narrow");
    tabs->addTabViewItem(item);
    window->contentView()->addSubview(tabs);
    window->display();
    EXPECT_TRUE(item->isMeasured());
    EXPECT_EQ(tabs->font().pointSize(), regular.pointSize());  // fits: unchanged

    item->setLabel("Wide label");
    EXPECT_FALSE(item->isMeasured());
    window->display();
    EXPECT_EQ(tabs->font().pointSize(), ui::Font::labelFontSize() - 1);
    // Measured once: a later drawing leaves the font alone.
    tabs->setFont(regular);
    window->display();
    EXPECT_EQ(tabs->font().pointSize(), regular.pointSize());
    // A new label is measured again at the next drawing.
    item->setLabel("Wide label");
    // The text is the one already measured, so it is the call to setLabel, not a changed string,
    // that asks for a new measurement.
    window->display();
    EXPECT_EQ(tabs->font().pointSize(), ui::Font::labelFontSize() - 1);
}

}  // namespace
