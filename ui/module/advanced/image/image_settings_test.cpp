// The image-settings box: its geometry under set text measures, its menus from the model's
// description, its folded start state, the layout pass, and its goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/view_names.h"

namespace {

using ui::Rect;
using uim::adv::testing::AdvTab;
using uim::modes::testing::scannerOf;

// On a mismatch the failure is reported at the line inside this helper, not at the caller's, so
// what has to name the view. The rect is also spelled out as minX, minY, width and height, in the
// order of the expected values in the tests.
void expectFrame(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_EQ(actual, expected) << what << ": (" << actual.minX() << ", " << actual.minY() << ", " << actual.width()
                                << ", " << actual.height() << ")";
}

// Text measures set for the test; the rest measured as usual. A title's cell adds its insets to
// the line height and the text's width, read from a probe of the same kind.
struct Measures {
    // The override falls back on the metrics installed when the object is made, so it has to be
    // built before the constructor installs it. The pointer's deleter does nothing because
    // shared() hands out a reference that this struct doesn't own.
    std::shared_ptr<ui::OverrideMetrics> metrics = std::make_shared<ui::OverrideMetrics>(
        std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
    Measures() { ui::TextMetrics::setShared(metrics); }
    // The override is taken out before the metrics member goes. Views declared after a Measures
    // object are destroyed before it, so they live under the measures they were laid out with.
    ~Measures() { ui::TextMetrics::setShared(nullptr); }
    // Every text of the font laid out h high in its cell.
    void cellHeight(const ui::TextField& probe, double h) {
        // The insets are whatever the cell's height has beyond the line height, so they must be
        // worked out before the line height changes. For example, a cell 17 high over a line of 14
        // has insets of 3, and h = 22 then sets a line height of 19. The setting goes by font, so
        // the probe can be destroyed afterwards.
        const double insets = probe.cell()->cellSize().height - ui::TextMetrics::shared().lineHeight(probe.font());
        metrics->setLineHeight(probe.font(), h - insets);
    }
    // What a cell of the probe's kind adds to its text's width.
    static double padding(const ui::Control& probe) {
        // The text's width is rounded up before it is subtracted, so a fraction of a point in the
        // measured text doesn't end up in the padding. Callers subtract the padding from the cell
        // width they want and set the rest as the text's width.
        const double measured = std::ceil(ui::TextMetrics::shared().width(probe.cell()->title(), probe.font()));
        return probe.cell()->cellSize().width - measured;
    }
};

// A string table without the box's keys: every text is "none", one line high.
std::shared_ptr<ZEZ1800_QLLocalizedString> oneLineTexts() {
    return uim::adv::testing::tableOf("adv.imageset.oneline", "\"UNUSED\" = \"x\";\n");
}

// The box of a generation, its menus filled from the dictionary (none: every default).
struct Box {
    // The tab comes before the reference, since members are initialised in declaration order and m
    // is bound to the mode that t holds.
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    // The default table keeps each title one line high, which the geometry tests rely on. Tests
    // that check item titles such as "High" or "ON" pass nullptr instead.
    explicit Box(const std::string& generation, const cf::Dictionary& menus = cf::Dictionary(),
                 std::initializer_list<cf::Dictionary::Entry> extra = {},
                 std::shared_ptr<ZEZ1800_QLLocalizedString> strings = oneLineTexts())
        : t(generation, false, std::move(strings)), m(*t.mode) {
        // The scanner's entries go in before the controls are built, because the place of the
        // calibrate-before-scan pop-up depends on them. The menu filler comes last: it needs the
        // pop-ups to exist, and it also folds the sections, so a Box starts folded while a bare
        // AdvTab starts unfolded.
        if (extra.size()) m.setScannerInfo(scannerOf(generation, extra));
        m.createExtendItem(t.tab);
        m.setExtendItem_ImageSettings(menus);
    }
    // The scroll view L high, then the layout pass.
    void layOut(double L) {
        // Origin and width are kept, so the height is the one input that varies between calls. It
        // has to be set before the pass, which takes the document's minimum height from it.
        const Rect s = m.mScrollView->getScrollViewRect();
        m.mScrollView->setScrollViewRect(s.minX(), s.minY(), s.width(), L);
        m.setFrameInImageSettings();
    }
    // The rows run from the top of the box to the bottom, so hiding from index 4 on leaves the
    // four uppermost. The pointers are borrowed from the mode and are good only as long as the Box
    // lives.
    std::vector<NoFocusViewC1400*> rows() const {
        return {m.mAutoToneView.get(), m.mColorAdjustView.get(), m.mCopyGammaView.get(),  m.mUnsharpView.get(),
                m.mDescreenView.get(), m.mRdcDustView.get(),     m.mRemoveDustView.get(), m.mReduceDustFAUView.get(),
                m.mFdCorctView.get(),  m.mGrCorctView.get(),     m.mBlCorctView.get(),    m.mBookCorctView.get()};
    }
};

// The numbers come in menu order, so a comparison checks the order as well as the contents, and a
// pop-up without items gives an empty vector. Index i here matches index i of titles().
std::vector<int> numbers(const ZEZ1800_UI_PopupButton& popup) {
    std::vector<int> out;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i) out.push_back(popup.getRepresentedNumberAtIndex(i));
    return out;
}
std::vector<std::string> titles(const ZEZ1800_UI_PopupButton& popup) {
    std::vector<std::string> out;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
        out.push_back(popup.getPopupBT()->itemTitleAtIndex(i));
    return out;
}

// This is the shape of one model entry: a dictionary whose "MenuItem" key holds the array of
// numbers. An empty list still yields a present but empty array, which the filler treats
// differently from a missing entry.
cf::Dictionary menuOf(std::initializer_list<cf::Value> items) {
    cf::Dictionary d;
    d.set("MenuItem", cf::Array::fromValues(items));
    return d;
}

// ---- geometry

TEST(adv_imageset, OneLineTextsGiveTheRowAndSectionHeightsOfEachGeneration) {
    for (const char* generation : {"1400", "1500", "1600"}) {
        SCOPED_TRACE(generation);
        // Every generation in the list except 1400 is expected to have the 1500 layout.
        const bool v1500 = std::string(generation) != "1400";
        AdvTab t(generation, true, oneLineTexts());
        auto& m = *t.mode;
        // The auto-tone pop-up is cast to the common class because a braced list in a range-for
        // needs one element type.
        for (auto* popup : {static_cast<ZEZ1800_UI_PopupButton*>(m.mAutoTonePopup.get()), m.mUnsharpPopup.get(),
                            m.mBookCorctPopup.get()}) {
            // The title ends where the pop-up begins: 2 + 150 = 152. The show-through title below
            // is 10 narrower and so leaves a gap.
            expectFrame(popup->getTitleTxtRect(), Rect(2, 6, 150, 17), "title");
            expectFrame(popup->getPopupBTRect(), Rect(152, 0, 145, 26), "pop-up");
        }
        expectFrame(m.mCopyGammaPopup->getTitleTxtRect(), Rect(2, 6, 140, 17), "show-through title");
        for (NoFocusViewC1400* row :
             {m.mAutoToneView.get(), m.mColorAdjustView.get(), m.mRemoveDustView.get(), m.mBookCorctView.get()})
            EXPECT_EQ(row->frame().height(), 26);
        // The close height is the part that folding takes away, not the height that is left. Full
        // minus close is 29 in each case: 143 - 114, 113 - 84, 57 - 28 and 93 - 64. From 1500 the
        // exposure section is 30 higher, as its buttons sit at y 30, above the high-quality
        // pop-up, instead of at y 0.
        EXPECT_EQ(m.mExposureView->getCloseHeight(), v1500 ? 114 : 84);
        EXPECT_EQ(m.mExposureView->getFullHeight(), v1500 ? 143 : 113);
        EXPECT_EQ(m.mScanSettingView->getCloseHeight(), 28);
        EXPECT_EQ(m.mScanSettingView->getFullHeight(), 57);
        EXPECT_EQ(m.mCalibrationView->getCloseHeight(), 64);
        EXPECT_EQ(m.mCalibrationView->getFullHeight(), 93);
        // Straight after building each section looks unfolded.
        EXPECT_TRUE(m.mExposureOpenBtn->isOnState());
        EXPECT_EQ(m.mExposureView->getViewRect().height(), m.mExposureView->getFullHeight());
        // The high-quality pop-up's section, fixed by the generation.
        EXPECT_EQ(m.mExposureView->hasHighQualityPopup(), v1500);
        EXPECT_EQ(m.mScanSettingView->hasHighQualityPopup(), !v1500);
        // The parent view is compared as well as the two flags, so a pop-up that is announced by
        // one section but added to the other fails here.
        EXPECT_EQ(m.mHighQualityPopup->getPopupBT()->superview(),
                  (v1500 ? m.mExposureView->getView() : m.mScanSettingView->getView()).get());
        expectFrame(m.mHighQualityPopup->getPopupBTRect(), Rect(152, 2, 145, 26), "high quality");
        // The apply and reset buttons share one place from 1500, lie side by side before.
        expectFrame(m.mExposureBtns->getApplyBTRect(), v1500 ? Rect(150, 30, 150, 32) : Rect(85, 0, 110, 32), "apply");
        expectFrame(m.mExposureBtns->getResetBTRect(), v1500 ? Rect(150, 30, 150, 32) : Rect(190, 0, 110, 32), "reset");
        // The total is the same for all three generations. Adding or dropping a control of the tab
        // means changing this number.
        EXPECT_EQ(m.builtControlCount(), 90u);
        // Folded, each section is full minus close height tall.
        Box box(generation);
        // A second box is needed because t was never put through the menu filler and is still
        // unfolded. The layout pass is what brings the folded sections down to 29.
        box.layOut(300);
        EXPECT_EQ(box.m.mExposureView->getViewRect().height(), 29);
        EXPECT_EQ(box.m.mScanSettingView->getViewRect().height(), 29);
        EXPECT_EQ(box.m.mCalibrationView->getViewRect().height(), 29);
    }
}

TEST(adv_imageset, ATallTitleGrowsItsRowUpwardAndTheThresholdDependsOnTheRow) {
    // h is the height of a title's cell. At 34 the row becomes 6 + 34 = 40, the title's offset
    // plus its height. At 22 the title's top lies at 6 + 22 = 28, yet the row is still expected to
    // stay 26, so passing 26 isn't by itself what makes a row grow. At 16.5 the first two rows
    // keep the value, being over 16, while the others are raised to 17.
    const struct {
        double h;
        double autoTitle, otherTitle, rowHeight;
    } rows[] = {
        {22, 22, 22, 26},
        {34, 34, 34, 40},
        {16.5, 16.5, 17, 26},  // auto tone and colour adjustment: threshold 16; the others 17
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.h);
        Measures measures;
        {
            // The probe lives in its own block and serves only to find the font and insets. The
            // tab under test must be built afterwards, since the titles are measured while the
            // controls are made.
            AdvTab probe("1500", true, oneLineTexts());
            measures.cellHeight(*probe.mode->mUnsharpPopup->getTitleTxt(), r.h);
        }
        AdvTab t("1500", true, oneLineTexts());
        auto& m = *t.mode;
        for (auto* popup : {static_cast<ZEZ1800_UI_PopupButton*>(m.mAutoTonePopup.get()),
                            static_cast<ZEZ1800_UI_PopupButton*>(m.mColorAdjustPopup.get())})
            expectFrame(popup->getTitleTxtRect(), Rect(2, 6, 150, r.autoTitle), "auto tone / colour adjustment title");
        expectFrame(m.mUnsharpPopup->getTitleTxtRect(), Rect(2, 6, 150, r.otherTitle), "unsharp title");
        expectFrame(m.mCopyGammaPopup->getTitleTxtRect(), Rect(2, 6, 140, r.otherTitle), "show-through title");
        // The title's growth must not move or stretch the pop-up: the extra height goes to the row
        // above it.
        for (auto* popup : {m.mUnsharpPopup.get(), m.mBookCorctPopup.get()})
            expectFrame(popup->getPopupBTRect(), Rect(152, 0, 145, 26), "pop-up stays at the bottom");
        EXPECT_EQ(m.mUnsharpView->frame().height(), r.rowHeight);
        EXPECT_EQ(m.mAutoToneView->frame().height(), r.rowHeight);
    }
}

TEST(adv_imageset, TheDocumentStacksVisibleRowsAndSectionsFromItsTop) {
    {  // all rows, all sections folded, a scroll view 300 high
        Box box("1500");
        box.layOut(300);
        auto& m = box.m;
        // Twelve rows of 26 make 312, and 5 more are added above the top row, giving 317. With
        // three folded sections of 29 the document is 317 + 87 = 404, which is more than the
        // scroll view's 300, so the content decides the height.
        EXPECT_EQ(m.mPopupView->getViewRect().height(), 317);
        EXPECT_EQ(m.mScrollView->getViewRect().height(), 404);
        // y grows upward, so what stands first in the box has the largest minY. The sections fill
        // 0 to 87 from the bottom, calibration lowest, and the rows' container starts above them.
        EXPECT_EQ(m.mPopupView->getViewRect().minY(), 87);
        EXPECT_EQ(m.mExposureView->getViewRect().minY(), 58);
        EXPECT_EQ(m.mScanSettingView->getViewRect().minY(), 29);
        EXPECT_EQ(m.mCalibrationView->getViewRect().minY(), 0);
        // The rows from the bottom: gutter shadow at 0, auto tone on top.
        EXPECT_EQ(m.mBookCorctView->frame().minY(), 0);
        EXPECT_EQ(m.mAutoToneView->frame().minY(), 11 * 26);
    }
    {  // four rows in one 400 high: the free space lies at the bottom
        Box box("1500");
        auto rows = box.rows();
        // Hiding a row doesn't move anything by itself; the next layout pass closes the gap.
        for (std::size_t i = 4; i < rows.size(); ++i) rows[i]->setHidden(true);
        box.layOut(400);
        auto& m = box.m;
        // Four rows give 4 * 26 + 5 = 109. The content of 109 + 87 = 196 is less than the view, so
        // the document takes the view's height minus 2, 398. Stacking then runs down from the top:
        // 398 - 109 = 289, then 260, 231 and 202, with 202 points free below.
        EXPECT_EQ(m.mPopupView->getViewRect().height(), 109);
        EXPECT_EQ(m.mScrollView->getViewRect().height(), 398);
        EXPECT_EQ(m.mPopupView->getViewRect().minY(), 289);
        EXPECT_EQ(m.mExposureView->getViewRect().minY(), 260);
        EXPECT_EQ(m.mScanSettingView->getViewRect().minY(), 231);
        EXPECT_EQ(m.mCalibrationView->getViewRect().minY(), 202);
        EXPECT_EQ(m.mUnsharpView->frame().minY(), 0);
        // The frame is copied here because the row is already hidden, and a second pass at another
        // height must leave it where it is.
        const Rect hidden = m.mBookCorctView->frame();
        // All rows hidden: 5 high; a hidden section counts 0, keeps its frame, the others move up.
        for (auto* row : rows) row->setHidden(true);
        m.mScanSettingView->setHidden(true);
        const Rect scan = m.mScanSettingView->getViewRect();
        // The remaining content, 5 + 29 + 29 = 63, is more than 50 - 2 = 48, so the content sets
        // the height again. Exposure sits directly on calibration at 29, as the hidden scan
        // section takes no space between them.
        box.layOut(50);
        EXPECT_EQ(m.mPopupView->getViewRect().height(), 5);
        EXPECT_EQ(m.mScrollView->getViewRect().height(), 5 + 29 + 29);
        EXPECT_EQ(m.mCalibrationView->getViewRect().minY(), 0);
        EXPECT_EQ(m.mExposureView->getViewRect().minY(), 29);
        EXPECT_EQ(m.mScanSettingView->getViewRect(), scan);
        EXPECT_EQ(m.mBookCorctView->frame(), hidden) << "a hidden row keeps its frame";
    }
    {  // an open section already taller keeps its height; a folded one already shorter keeps its
        Box box("1500");
        auto& m = box.m;
        // Setting the button's state marks the section as open without resizing it. The heights
        // are then forced by hand to values that the pass would not produce itself.
        m.mExposureOpenBtn->setOnState(true);
        m.mExposureView->setViewRect(0, 0, 300, 200);
        m.mCalibrationView->setViewRect(0, 0, 300, 10);
        box.layOut(300);
        // An open section gets the larger of its present and full heights: 200 against 143 stays
        // 200, and 100 against 143 becomes 143. A folded one gets the smaller of its present and
        // folded heights: 10 against 29 stays 10.
        EXPECT_EQ(m.mExposureView->getViewRect().height(), 200);
        EXPECT_EQ(m.mCalibrationView->getViewRect().height(), 10);
        m.mExposureView->setViewRect(0, 0, 300, 100);
        box.layOut(300);
        EXPECT_EQ(m.mExposureView->getViewRect().height(), 143) << "open: grows to its full height";
    }
}

TEST(adv_imageset, WideTitlesMoveTheExposureButtonsAndTheManualExposureTitle) {
    // In every row the reset button's right edge is at 300, and a wider title pushes the left edge
    // out. For 1500 at 170 that gives 300 - 170 = 130 for both buttons. For 1400 at 120 they stand
    // edge to edge: reset at 180, apply at 180 - 120 = 60. At the base width of 110 apply starts
    // at 85 and reset at 190.
    const struct {
        const char* generation;
        double button;
        Rect apply, reset;
    } rows[] = {
        {"1500", 170, {130, 30, 170, 32}, {130, 30, 170, 32}},
        {"1500", 150, {150, 30, 150, 32}, {150, 30, 150, 32}},
        {"1400", 120, {60, 0, 120, 32}, {180, 0, 120, 32}},
        {"1400", 110, {85, 0, 110, 32}, {190, 0, 110, 32}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.generation) + " " + std::to_string(r.button));
        Measures measures;
        {
            AdvTab probe(r.generation);
            const auto& apply = *probe.mode->mExposureBtns->getApplyBT();
            // The override is for this one text in this one font. The wanted button width less the
            // cell's padding is the text width that makes the button come out at r.button.
            measures.metrics->setWidth(apply.title(), apply.font(), r.button - Measures::padding(apply));
        }
        AdvTab t(r.generation);
        expectFrame(t.mode->mExposureBtns->getApplyBTRect(), r.apply, "apply");
        expectFrame(t.mode->mExposureBtns->getResetBTRect(), r.reset, "reset");
    }
    // The title starts at 2 and the check box at 175, so 173 is the widest title that still fits
    // beside the box. The two values test the exact fit and a title that is too wide.
    for (double width : {180.0, 173.0}) {
        SCOPED_TRACE(width);
        Measures measures;
        double r = 0;
        {
            AdvTab probe("1500");
            const auto& title = *probe.mode->mExposureCbx->getCheckBoxTitleTxt();
            measures.metrics->setWidth(title.stringValue(), title.font(), width - Measures::padding(title));
            // The base of the exposure row is worked back from the probe's check box, which lies 5
            // above it. The expectations below are relative to it and don't depend on where the
            // row sits in its section. The probe was laid out before the width was set.
            r = probe.mode->mExposureCbx->getCheckBoxRect().minY() - 5;
        }
        AdvTab t("1500");
        const Rect title = t.mode->mExposureCbx->getCheckBoxTitleTxtRect();
        // A title that is too wide moves up to r + 33, clear of the check box, whose top is at r +
        // 5 + 18 = r + 23. It then keeps its full width of 180. The check box itself must not move
        // in either case.
        if (width > 173) {
            EXPECT_EQ(title.minY(), r + 33);
            EXPECT_EQ(title.width(), 180);
        } else {
            expectFrame(title, Rect(2, r + 6, 173, 17), "check-box title");
        }
        expectFrame(t.mode->mExposureCbx->getCheckBoxRect(), Rect(175, r + 5, 25, 18), "check box");
    }
}

TEST(adv_imageset, TheCalibrateBeforeScanPopupTakesTheButtonRowOfSelfCalibratingModels) {
    // Only a scanner with calibration, without manual calibration and with calibration before
    // every scan puts the pop-up at 38. Each other row changes one of the three flags and must
    // fall back to 2, so all three are shown to matter.
    const struct {
        bool calibration, manual, always;
        double y;
    } rows[] = {{true, false, true, 38}, {true, true, true, 2}, {true, false, false, 2}, {false, false, true, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.calibration) + std::to_string(r.manual) + std::to_string(r.always));
        Box box("1200", cf::Dictionary(),
                {{"Calibration", cf::Value(r.calibration)},
                 {"ManualCalibration", cf::Value(r.manual)},
                 {"AlwaysCalibration", cf::Value(r.always)}});
        expectFrame(box.m.mCalibrationPopup->getPopupBTRect(), Rect(152, r.y, 145, 26), "pop-up");
        // The title keeps its usual offset of 6 from the pop-up, so the two have to move together.
        expectFrame(box.m.mCalibrationPopup->getTitleTxtRect(), Rect(2, r.y + 6, 150, 17), "title");
    }
}

TEST(adv_imageset, TheRemoveDustTitleMakesRoomForItsMarkBefore1600) {
    // When there is a picture, the text up to the first " :" is kept and the rest dropped, then a
    // blank gap in brackets and a new " :" follow. "Dust A : more : end" thus becomes "Dust A (
    // ) :". The 1600 row takes its title from another key and shows no picture even though a
    // picture name is given.
    const struct {
        const char* generation;
        const char* label;
        const char* lune;
        const char* title;
        bool picture;
    } rows[] = {
        {"1500", "Dust A : more : end", "lune.tif", "Dust A (            ) :", true},
        // No " :": the colon that follows the word goes, so that the title carries one and fits.
        {"1500", "Dust Removal:", "lune.tif", "Dust Removal (            ) :", true},
        {"1500", "Dust Removal", "lune.tif", "Dust Removal (            ) :", true},
        {"1500", "Dust Removal:", "", "Dust Removal:", false},
        {"1600", "Dust Removal:", "lune.tif", "Removal 1600", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.generation) + " " + r.label);
        const std::string id = std::string("adv.imageset.lune.") + (r.lune[0] ? "1" : "0") + r.label[5];
        auto strings = uim::adv::testing::tableOf(id, std::string("\"LABEL_REMOVEDUST\" = \"") + r.label +
                                                          "\";\n\"ICON_LUNE\" = \"" + r.lune +
                                                          "\";\n\"LABEL_REMOVEDUST_1600\" = \"Removal 1600\";\n");
        AdvTab t(r.generation, true, strings);
        const auto& popup = *t.mode->mRemoveDustPopup;
        EXPECT_EQ(popup.getTitleTxt()->stringValue(), r.title);
        // No picture means that no view was made at all, not that there is a hidden one, so the
        // pointer has to be tested before the view is used.
        EXPECT_EQ(popup.getLuneImageView() != nullptr, r.picture);
        if (r.picture) {
            expectFrame(popup.getLuneImageViewRect(), Rect(74, 3, 55, 25), "picture");
            // The picture belongs to the row and not to the title field, so its frame above is in
            // the row's coordinates.
            EXPECT_EQ(popup.getLuneImageView()->superview(), t.mode->mRemoveDustView.get());
        }
    }
}

// With the texts we ship, every row of the box keeps its title on one line: the remove-dust
// row's mark has no room beside "Dust Removal" in the title's 150 points, so none is shown.
TEST(adv_imageset, TheShippedTextsKeepEveryTitleOnOneLine) {
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/UserInterface.strings");
    ASSERT_TRUE(in);
    std::stringstream shipped;
    shipped << in.rdbuf();
    for (const char* generation : {"1500", "1600"}) {
        SCOPED_TRACE(generation);
        AdvTab t(generation, true,
                 uim::adv::testing::tableOf(std::string("adv.imageset.shipped.") + generation, shipped.str()));
        ZEZ1800_ExtendMode& m = *t.mode;
        for (const auto* row : {&m.mAutoToneView, &m.mColorAdjustView, &m.mUnsharpView, &m.mDescreenView,
                                &m.mRdcDustView, &m.mRemoveDustView, &m.mReduceDustFAUView, &m.mFdCorctView,
                                &m.mGrCorctView, &m.mBlCorctView, &m.mBookCorctView}) {
            ASSERT_TRUE(*row);
            // A title that wraps makes its row higher, as the 34-high title does in the geometry
            // test, so the row's height is enough to detect a wrap.
            EXPECT_EQ((*row)->frame().height(), 26) << "a title wrapped in a row of the box";
        }
        EXPECT_EQ(m.mRemoveDustPopup->getLuneImageView(), nullptr);
    }
}

// ---- menus

TEST(adv_imageset, MenusComeFromTheModelsEntriesThroughEachRowsAcceptedNumbers) {
    // Each entry covers one way a list can go in. Numbers that the row doesn't accept are dropped
    // and the others keep their given order, so {4, 1, 0} for reduce dust leaves {4, 0}. A missing
    // entry gives the default list, while a present but empty list gives no items.
    cf::Dictionary d;
    d.set("ISReduceDust", menuOf({4, 1, 0}));
    d.set("ISUnsharpMask", menuOf({}));
    d.set("ISAutoTone", menuOf({0, 5, 1}));
    // The real 1.0 counts as the number 1, so the menu is {0, 1}: the text is left out and doesn't
    // become a second 1.
    d.set("ISDescreen", menuOf({cf::Value("1"), 0, cf::Value(1.0)}));  // a text is skipped
    d.set("ISCalbEveryTime", menuOf({cf::Value(true), 0}));            // a flag is no number
    // The value is 2^32 + 3. Cut down to 32 bits it would turn into 3 and could appear as a real
    // choice, so the range has to be checked before the conversion.
    d.set("ISFadingCorrect", menuOf({cf::Value(4294967299.0), 0}));    // beyond an int, not 3
    d.set("ISGrainCorrect", [] {
        cf::Dictionary e;
        e.set("MenuItem", cf::Value(4));  // not an array: the default list
        return e;
    }());
    cf::Dictionary adjustment, platen;
    // The colour adjustment is nested one level deeper than the others, with a separate list for
    // each mode under the entry. The 9 isn't accepted, so {0, 1, 3} remains.
    platen.set("MenuItem", cf::Array::fromValues({0, 1, 9, 3}));
    adjustment.set("Platen", platen);
    d.set("ISImageAdjustment", adjustment);
    Box box("1500", d, {}, nullptr);
    auto& m = box.m;
    EXPECT_EQ(numbers(*m.mRdcDustPopup), (std::vector<int>{4, 0}));
    EXPECT_EQ(titles(*m.mRdcDustPopup), (std::vector<std::string>{"High", "None"}));
    EXPECT_EQ(numbers(*m.mCopyGammaPopup), (std::vector<int>{4, 2, 0})) << "missing: the default list";
    EXPECT_TRUE(numbers(*m.mUnsharpPopup).empty()) << "an empty list adds nothing";
    EXPECT_EQ(numbers(*m.mDescreenPopup), (std::vector<int>{0, 1}));
    EXPECT_EQ(numbers(*m.mGrCorctPopup), (std::vector<int>{4, 3, 2, 0}));
    EXPECT_EQ(numbers(*m.mBookCorctPopup), (std::vector<int>{4, 3, 2, 0}));
    EXPECT_EQ(numbers(*m.mHighQualityPopup), (std::vector<int>{1, 0}));
    EXPECT_EQ(numbers(*m.mCalibrationPopup), (std::vector<int>{0}));
    EXPECT_EQ(numbers(*m.mFdCorctPopup), (std::vector<int>{0}));
    // No item is chosen yet.
    EXPECT_EQ(m.mRdcDustPopup->selected(), -1);
    EXPECT_EQ(m.mAutoTonePopup->selected(), -1);
    // Auto tone: the normal list shown, the data-persistence list on request.
    EXPECT_FALSE(m.mAutoTonePopup->isDataPersistence());
    EXPECT_EQ(numbers(*m.mAutoTonePopup), (std::vector<int>{0, 1}));
    // One entry feeds two lists: 5 is accepted only in the data-persistence list, so {0, 5, 1}
    // shows as {0, 1} until the switch. The filler must keep both lists, since the switch gets no
    // dictionary.
    m.mAutoTonePopup->setDataPersistenceMenu();
    EXPECT_EQ(numbers(*m.mAutoTonePopup), (std::vector<int>{0, 5, 1}));
    // Colour adjustment: the platen list shown; no "Film" entry leaves the film list empty.
    EXPECT_FALSE(m.mColorAdjustPopup->isFilmModeMenu());
    EXPECT_EQ(numbers(*m.mColorAdjustPopup), (std::vector<int>{0, 1, 3}));
    m.mColorAdjustPopup->setFilmModeMenu();
    EXPECT_TRUE(numbers(*m.mColorAdjustPopup).empty());

    // With no entries at all the default lists appear, again with 5 only in the data-persistence
    // one. Colour adjustment is the exception: it has no default.
    Box defaults("1500", cf::Dictionary(), {}, nullptr);
    EXPECT_EQ(numbers(*defaults.m.mAutoTonePopup), (std::vector<int>{1, 0}));
    defaults.m.mAutoTonePopup->setDataPersistenceMenu();
    EXPECT_EQ(numbers(*defaults.m.mAutoTonePopup), (std::vector<int>{5, 1, 0}));
    EXPECT_TRUE(numbers(*defaults.m.mColorAdjustPopup).empty()) << "a missing entry leaves both lists empty";
    EXPECT_EQ(titles(*defaults.m.mUnsharpPopup), (std::vector<std::string>{"ON", "OFF"}));
}

// Entries of any kind, and a mode without a tab or a scanner: nothing is refused loudly, nothing
// breaks.
TEST(adv_imageset, TheMenuFillerTakesEntriesOfAnyKind) {
    cf::Dictionary d;
    d.set("ISAutoTone", cf::Value("text"));
    // Of these values only the last is a usable number. The others are too large, negative, a flag
    // and a nested array, and each has to be passed over without ending the walk through the list.
    d.set("ISReduceDust", menuOf({cf::Value(1e30), cf::Value(-4.0), cf::Value(true), cf::Array::fromValues({4}), 4}));
    d.set("ISImageAdjustment", menuOf({1}));  // no "Platen" or "Film" inside
    d.set("ISCalbEveryTime", menuOf({cf::Value(4294967297.0), 1}));
    // This mode is made without the fixture, so it has no tab and no scanner information. Apart
    // from the last line, the test passes simply by getting through these calls.
    ZEZ1800_ExtendMode mode;
    mode.createExtendItem_ImageSettings();
    mode.setExtendItem_ImageSettings(d);
    // Filling a second time, now from the null dictionary, must work on menus that already exist.
    mode.setExtendItem_ImageSettings(cf::Dictionary::null());
    mode.setFrameInImageSettings();
    mode.setValueAutoTonePopupBT(5);
    // Both arguments are far outside any list, so an unchecked use of them as an index would show
    // up here.
    mode.setEnabledImageSettings_ColorMode(-3, 1 << 30);
    EXPECT_TRUE(numbers(*mode.mColorAdjustPopup).empty());
}

TEST(adv_imageset, TheMenuFillerFoldsEverySection) {
    for (const char* generation : {"1400", "1500"}) {
        SCOPED_TRACE(generation);
        Box box(generation);
        auto& m = box.m;
        for (const auto* open : {static_cast<ZEZ1800_UI_Adv_OpenButton*>(m.mExposureOpenBtn.get()),
                                 static_cast<ZEZ1800_UI_Adv_OpenButton*>(m.mScanSettingOpenBtn.get()),
                                 static_cast<ZEZ1800_UI_Adv_OpenButton*>(m.mCalibrationOpenBtn.get())})
            EXPECT_FALSE(open->isOnState());
        EXPECT_TRUE(m.mExposureCbx->isHidden());
        EXPECT_TRUE(m.mExposureField->isHidden());
        EXPECT_FALSE(m.mExposureField->getNumberTxtF()->isEnabled()) << "the box is not checked";
        EXPECT_FALSE(m.mExposureBtns->isOnState());
        EXPECT_TRUE(m.mHighQualityPopup->isHidden());
        EXPECT_TRUE(m.mCalibrationBtn->isHidden());
        EXPECT_TRUE(m.mCalibrationPopup->isHidden());
        // The open button's own push button must stay visible, or a folded section could not be
        // opened again.
        EXPECT_FALSE(m.mExposureOpenBtn->getPushBT()->isHidden()) << "the heads stay";
        // Box fills the menus but doesn't run the layout pass, so the container still has the
        // height it was built with. Folding changes only the button states and what is hidden.
        EXPECT_EQ(m.mExposureView->getViewRect().height(), m.mExposureView->getFullHeight())
            << "the containers shrink at the next layout pass";
    }
}

// Each row's and section control's action reaches its handler; its press enters a value being
// typed first, and the exposure field's refused end of editing shows its error.
TEST(adv_imageset, EveryControlOfTheBoxIsWiredToItsHandler) {
    AdvTab t("1500");
    auto& m = *t.mode;
    using namespace zez1800::adv;
    // object is the inner control that sends the notification, not its wrapper, because the
    // sender's address is what observers are matched on. name is its action, handler the call
    // expected first, and down the press or focus notification, null where none is tested.
    const struct {
        const void* object;
        const char* name;
        const char* handler;
        const char* down;
    } rows[] = {
        {m.mAutoTonePopup->getPopupBT().get(), kAdvAutoToneChangePost, "autoToneChange", qlcommon::kPopUpDown},
        {m.mColorAdjustPopup->getPopupBT().get(), kAdvColorAdjustmentChangePost, "colorAdjustmentChange",
         qlcommon::kPopUpDown},
        {m.mCopyGammaPopup->getPopupBT().get(), kAdvShowThroughChangePost, "copyGammaChange", qlcommon::kPopUpDown},
        {m.mUnsharpPopup->getPopupBT().get(), "AdvUnsharpMaskChangePost", "unsharpMaskChange", qlcommon::kPopUpDown},
        {m.mDescreenPopup->getPopupBT().get(), "AdvDescreenChangePost", "descreenChange", qlcommon::kPopUpDown},
        {m.mRdcDustPopup->getPopupBT().get(), "AdvReduceDustChangePost", "reduceDustChange", qlcommon::kPopUpDown},
        {m.mRemoveDustPopup->getPopupBT().get(), kAdvRemoveDustChangePost, "removeDustChange", qlcommon::kPopUpDown},
        {m.mReduceDustFAUPopup->getPopupBT().get(), "AdvReduceDustFAUChangePost", "reduceDustFAUChange",
         qlcommon::kPopUpDown},
        {m.mFdCorctPopup->getPopupBT().get(), "AdvFadingCorrectChangePost", "fadingCorrectChange",
         qlcommon::kPopUpDown},
        {m.mGrCorctPopup->getPopupBT().get(), "AdvGrainCorrectChangePost", "grainCorrectChange", qlcommon::kPopUpDown},
        {m.mBlCorctPopup->getPopupBT().get(), "AdvLightCorrectChangePost", "backlightCorrectChange",
         qlcommon::kPopUpDown},
        {m.mBookCorctPopup->getPopupBT().get(), "AdvBookCorrectChangePost", "bookCorrectChange", qlcommon::kPopUpDown},
        {m.mExposureOpenBtn->getPushBT().get(), kAdvExposureOpenPost, "exposureOpen", qlcommon::kButtonDown},
        {m.mExposureCbx->getCheckBox().get(), "AdvExposureCheckPost", "exposureCheck", qlcommon::kButtonDown},
        {m.mExposureField->getNumberTxtF().get(), kAdvExposureChangePost, "exposureChange", qlcommon::kSetFocus},
        {m.mExposureField->getStepperCell().get(), zez1800::kAdvExposureStepperPost, "exposureChangeByStepper",
         nullptr},
        {m.mExposureBtns->getApplyBT().get(), kAdvExposureApplyPost, "exposureApply", qlcommon::kButtonDown},
        {m.mExposureBtns->getResetBT().get(), kAdvExposureResetPost, "exposureReset", qlcommon::kButtonDown},
        {m.mScanSettingOpenBtn->getPushBT().get(), kAdvScanSettingOpenPost, "scanSettingOpen", qlcommon::kButtonDown},
        {m.mHighQualityPopup->getPopupBT().get(), "AdvHighQualityChangePost", "highQualityChange",
         qlcommon::kPopUpDown},
        {m.mCalibrationOpenBtn->getPushBT().get(), kAdvCalibrationOpenPost, "calibrationOpen", qlcommon::kButtonDown},
        {m.mCalibrationBtn->getPushBT().get(), "AdvCalibrationStartPost", "calibrationStart", qlcommon::kButtonDown},
        {m.mCalibrationPopup->getPopupBT().get(), "AdvCalibrationChangePost", "calibrationChange",
         qlcommon::kPopUpDown},
    };
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The record is emptied for each row, so a call left over from the row before can't
        // satisfy the checks.
        recordedCalls(m).clear();
        center.post(row.name, row.object);
        if (row.down) center.post(row.down, row.object);
        // The same name is also sent without a sender, which must do no harm. It comes after the
        // real post, so it can't supply the first recorded call.
        center.post(row.name, nullptr);
        // The null test has to come first, as a std::string can't be made from a null pointer.
        // Making a string also compares the text of the names instead of their addresses.
        const std::string second = !row.down                                      ? ""
                                   : std::string(row.down) == qlcommon::kSetFocus ? "showTextFValueError"
                                                                                  : "enterTextFByOtherControls";
        ASSERT_FALSE(recordedCalls(m).empty());
        EXPECT_EQ(recordedCalls(m).front(), row.handler);
        if (row.down) {
            // The second call is searched for anywhere in the record, since the action's handler
            // may lead to further recorded calls before it.
            EXPECT_NE(std::find(recordedCalls(m).begin(), recordedCalls(m).end(), second), recordedCalls(m).end());
        }
    }
    recordedCalls(m).clear();
    // The press comes from the stepper itself, whereas the step action in the table comes from its
    // cell. A press must first take in the typed value and must not step yet, so the step
    // handler's count has to be 0.
    center.post(qlcommon::kStepperDown, m.mExposureField->getStepper().get());
    // The window is key again after the exposure's refusal message: the pending entry is checked.
    ASSERT_FALSE(recordedCalls(m).empty());
    EXPECT_EQ(recordedCalls(m).front(), "enterTextFByOtherControls");
    EXPECT_EQ(std::count(recordedCalls(m).begin(), recordedCalls(m).end(), "exposureChangeByStepper"), 0);
}

// ---- goldens

TEST(adv_imageset, TheBoxFoldedAndUnfoldedMatchesItsGoldens) {
    // The driver is made before any window and outlives them all, as its backend supplies the
    // picture for the comparison.
    ui::testing::Driver driver;
    for (const char* generation : {"1400", "1600"}) {
        for (bool unfolded : {false, true}) {
            SCOPED_TRACE(std::string(generation) + (unfolded ? " unfolded" : " folded"));
            AdvTab t(generation);
            auto& m = *t.mode;
            // The empty dictionary gives the default menus and, above all, folds the sections,
            // which are unfolded after building. The folded goldens depend on this call.
            m.setExtendItem_ImageSettings(cf::Dictionary());
            t.tab->selectTabViewItemAtIndex(1);
            m.setFrameExtendItem();
            // The filler has hidden the contents of the sections, and changing a button's state
            // doesn't show them again. The states and the hidden flags are therefore both set by
            // hand, without going through the open handlers.
            if (unfolded) {
                m.mExposureOpenBtn->setOnState(true);
                m.mScanSettingOpenBtn->setOnState(true);
                m.mCalibrationOpenBtn->setOnState(true);
                m.mExposureCbx->setHidden(false);
                m.mExposureField->setHidden(false);
                m.mExposureBtns->setHidden(false);
                m.mExposureBtns->setOnState(false);
                m.mHighQualityPopup->setHidden(false);
                m.mCalibrationBtn->setHidden(false);
                m.mCalibrationPopup->setHidden(false);
            }
            // The pass has to follow the state changes, because it reads the open buttons to
            // decide whether a container has its full or its folded height.
            m.setFrameInImageSettings();
            t.window->getWindow()->makeKeyAndOrderFront();
            driver.runUntilIdle();
            const std::string name = std::string("image_box_") + generation + (unfolded ? "_unfolded" : "_folded");
            const std::string base = std::string(QL_TEST_DIR) + "/testdata/";
            // The dump covers the whole document view, including parts scrolled out of sight,
            // while the picture shows only what the window displays. The file names are built from
            // generation and state, such as image_box_1400_folded.
            EXPECT_TRUE(ui::testing::matchesGoldenDump(m.mScrollView->getDocumentView(), base + name + ".json"));
            EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *t.window->getWindow(), base + name + ".png"));
            // The window is taken off the screen so that it doesn't stay in front when the next
            // combination opens its own.
            t.window->getWindow()->orderOut();
        }
    }
}

}  // namespace
