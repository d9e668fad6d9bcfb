// The image-setting controls: the enable table through the real pop-ups, the rows and colour
// buttons each colour mode shows, and the handlers chosen through the test driver.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/advanced/colour/testing/colour_fixture.h"
#include "ui/module/advanced/image/enable_table.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/sections.h"

namespace {

using ui::testing::Driver;
using ui::testing::Finder;
using uim::adv::testing::AdvTab;
using uim::adv::testing::countCalls;
using uim::modes::testing::scannerOf;

// A model with every correction and section.
std::shared_ptr<ZEZ1800_UIScannerInfo> everything(const std::string& generation,
                                                  std::initializer_list<cf::Dictionary::Entry> more = {}) {
    // Each entry switches one capability on. Tests that need one off or an extra key pass it in
    // `more`, so a test's differences from the full model stand at its own call.
    std::vector<cf::Dictionary::Entry> all = {
        {"AutoTone", cf::Value(true)},
        {"ImageAdjustment", cf::Value(true)},
        {"CopyGamma", cf::Value(true)},
        {"Unsharp", cf::Value(true)},
        {"Descreen", cf::Value(true)},
        {"ReduceDust", cf::Value(true)},
        {"LUNE", cf::Value(true)},
        {"ReduceDustForFAU", cf::Value(true)},
        {"FadingCorrect", cf::Value(true)},
        {"GrainCorrect", cf::Value(true)},
        {"BackLightCorrect", cf::Value(true)},
        {"BookCorrect", cf::Value(true)},
        {"HighQualityMode", cf::Value(true)},
        {"Calibration", cf::Value(true)},
        {"ColorBalance", cf::Value(true)},
    };
    // The extra entries go behind the defaults, and set() below runs in list order, so a repeated
    // key ends with the later value: {"ColorBalance", false} in `more` replaces the true above,
    // while a new key such as EnableLargeScan is simply added.
    for (const auto& e : more) all.push_back(e);
    const cf::Dictionary all_d = uim::modes::testing::fixtureDictionary("scanner_generations.plist");
    // The generation's own entry is the base and the capabilities are written over it, so what is
    // not listed here, such as the generation's identity, still comes from the property list. The
    // deep copy keeps those writes out of the loaded dictionary.
    cf::Dictionary info = all_d.get(generation).dictionary().deepCopy();
    for (const auto& [k, v] : all) info.set(k, v);
    return std::make_shared<ZEZ1800_UIScannerInfo>(info);
}

// The tab with its box filled with the default menus and shown in its window.
struct Tab {
    // The reference below is bound to *t.mode during construction, and members are initialised in
    // declaration order, so `t` must stay declared before `m`.
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    explicit Tab(const std::string& generation, std::shared_ptr<ZEZ1800_UIScannerInfo> info = nullptr)
        : t(generation, false), m(*t.mode) {
        // A test that passes no model gets everything(generation). One that passes its own must
        // build it for the same generation string, because the tab itself is created from
        // `generation` and the two are not compared.
        m.setScannerInfo(info ? std::move(info) : everything(generation));
        m.createExtendItem(t.tab);
        m.setExtendItem_ImageSettings(cf::Dictionary());
        // The colour modes, as the input-settings filler offers them.
        for (bool film : {false, true})
            for (int mode = 0; mode <= 6; ++mode)
                m.mColorModePopup->addPopupItemWithTitle_number_isFilm("mode " + std::to_string(mode), mode, film);
        m.mColorModePopup->setPlatenModeMenu(true);
        t.tab->selectTabViewItemAtIndex(1);
        m.setFrameExtendItem();
        t.window->getWindow()->makeKeyAndOrderFront();
        // A saved favourite (3, of any source) and saved tone settings (2, in both families), so
        // that the refresh finds the items the tests put in force.
        const auto entry = [](std::int32_t index, std::int32_t source, std::int32_t colorMode) {
            // Builds one saved entry whose name carries its index and colour mode: entry(2, 0, 0)
            // becomes "saved 2/0" and entry(2, 0, 3) becomes "saved 2/3", so two settings that
            // share index 2 can still be told apart in a menu.
            cf::Dictionary d;
            d.set("Index", index);
            d.set("Name", "saved " + std::to_string(index) + "/" + std::to_string(colorMode));
            d.set("ImageSource", source);
            d.set("ColorMode", colorMode);
            return cf::Value(d);
        };
        cf::writePlistFile((settings.path / "Favorite.xml").string(),
                           cf::Value(cf::Array::fromValues({entry(3, 9, 3)})));
        cf::writePlistFile((settings.path / "Tone.xml").string(),
                           cf::Value(cf::Array::fromValues({entry(2, 0, 3), entry(2, 0, 0)})));
        // The folder is handed over once both files have been written, so a read that follows
        // finds complete lists.
        m.setSettingFilePath(settings.folder());
    }
    // Although declared below the constructor, this is a member, so it exists before the
    // constructor body writes Favorite.xml and Tone.xml into it.
    uim::adv::testing::SettingsFolder settings;
    // The pop-ups offer the saved favourite and tone setting.
    void keepChoices() {
        // The favourite menu is filled as if a preview existed, and the flag is put back at once,
        // so calling this leaves the test's own preview state as it was.
        const bool preview = m.mHasPreview;
        m.mHasPreview = true;
        m.setMenuItem_FavoritePopupBT();
        m.mHasPreview = preview;
        // The tone menu is filled for the colour mode held in the current source's record. When
        // the source has no record the pointer is null and mode 3 is used, so the lookup never
        // goes through a null record.
        const ImgSrcSetting* record = m.getImgSrcSettingAtIndex(m.mImageSource);
        m.setMenuItem_ToneCurvePopupBT(record ? record->colorMode[uim::adv::colorModeEntryOfSource(m.mImageSource)]
                                              : 3);
    }
    // What the refresh shows of the selected crop (the focus crop, else the template), in its order.
    void refresh() {
        // The focus crop is held in a local for the whole call because `c` refers into it. Without
        // a focus crop the template is read, so a test with crops that sets no focus still sees
        // the template's values in the pop-ups.
        const auto focus = m.getFocusCrop();
        const ZEZ1800_CropInfo& c = focus ? *focus : *m.getTemplateCrop();
        const std::int32_t mode = c.getColorMode();
        m.setValueColorModePopupBT(mode);
        // The setting is looked up in the preferences by colour mode, so a test that wants profile
        // matching stores it there before refreshing. Together with mHasPreview, the mode and this
        // setting pick the row of the enable table that applies.
        m.setEnabledImageSettings_ColorMode(mode, t.prefs->getColorSetting(mode));
        m.setValueAutoTonePopupBT(c.getAutoTone());
        m.setValueColorAdjustmentPopupBT(c.getColorAdjust());
        m.setValueCopyGammaPopupBT(c.getCopyGamma());
        m.setValueUnsharpMaskPopupBT(c.getUnsharpMask());
        m.setValueDescreenPopupBT(c.getDescreen());
        m.setValueReduceDustPopupBT(c.getReduceDust());
        m.setValueRemoveDustPopupBT(c.getRemoveDust());
        m.setValueReduceDustFAUPopupBT(c.getReduceDustFAU());
        m.setValueFadingCorrectPopupBT(c.getFadingCorrect());
        m.setValueGrainCorrectPopupBT(c.getGrainCorrect());
        m.setValueBackLightPopupBT(c.getBackLightCorrect());
        m.setValueBookCorrectPopupBT(c.getBookCorrect());
        m.setEnabledToneCurveBT(mode);
    }
    // Picks the item of the number in the pop-up with the driver, its row scrolled into view.
    void choose(Driver& driver, ZEZ1800_UI_PopupButton& popup, int number) {
        // Pop-up items are addressed by position but tests name them by represented number, so the
        // number is searched first. If it is absent the assertion leaves only this method, and the
        // calling test goes on to its own expectations.
        int index = -1;
        for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
            if (popup.getRepresentedNumberAtIndex(i) == number) index = i;
        ASSERT_GE(index, 0) << number;
        // The pop-up is enabled by force, so a handler can be driven even where the enable table
        // has switched its control off. The multi-crop test relies on this when it picks a
        // gutter-shadow value after checking that the pop-up is disabled.
        popup.setEnabled(true);
        // Only a row lying directly in the scrolled pop-up view needs scrolling, and other pop-ups
        // are used where they stand. The target adds the view's offset to the row's: a view
        // starting at 200 with a row at 52 scrolls to 252.
        if (ui::View* row = popup.getPopupBT()->superview(); row && row->superview() == m.mPopupView->getView().get()) {
            const double y = m.mPopupView->getViewRect().minY() + row->frame().minY();
            m.mScrollView->getScrollView()->contentView()->scrollToPoint(ui::Point{0, y});
        }
        // Pending work is drained before the choice, so the click meets the settled position, and
        // again after it, so handlers and anything they queued have finished before the caller
        // checks results.
        driver.runUntilIdle();
        driver.choose(popup.getPopupBT().get(), index);
        driver.runUntilIdle();
    }
    // The new crop takes the template's colour mode at the time of the call, so a test must set
    // the template's mode first. Selection and multi-crop membership are separate flags, which
    // lets a test build a crop with one and not the other. The list and the caller share the same
    // crop.
    std::shared_ptr<ZEZ1800_CropInfo> addCrop(bool selected, bool multiCrop = false) {
        auto crop = ZEZ1800_CropInfo::init();
        crop->setSelect(selected);
        crop->setMultiCrop(multiCrop);
        crop->setColorMode(m.getTemplateCrop()->getColorMode());
        m.mCropList.push_back(crop);
        return crop;
    }
};

// Answers every message window with OK, counting them.
struct MessageAnswers {
    int count = 0;
    explicit MessageAnswers(Driver& driver) {
        // The gutter-shadow dialog is excluded here, so it is neither answered nor counted. The
        // handler captures `this`, so the object has to live for as long as the driver may still
        // meet a message window.
        driver.onModal([](ui::Window* w) { return dynamic_cast<ZEZ1800_BookCorrectDialog*>(w) == nullptr; },
                       [this](Driver& d) {
                           // The count goes up before the button is looked for, so a window
                           // without an OK button is counted too, though nothing is clicked in it.
                           ++count;
                           ui::Window* w = ui::App().keyWindow();
                           if (ui::View* ok = w ? Finder::byTitle(w, "OK") : nullptr) d.click(w, Finder::centre(ok));
                       });
    }
};

// ---- the enable table

// The Part's table as written, row by row: (group, setting, preview) → items 0 ... 9.
const char* const kTableRows[14] = {
    "0 1 1 1 0 1 0 0 0 1", "1 1 1 1 1 1 1 1 0 1", "0 1 1 1 0 1 0 0 0 0", "1 1 1 1 0 1 0 1 0 0", "0 1 1 1 0 1 0 0 0 0",
    "0 1 1 1 0 1 0 1 0 0", "0 1 1 1 0 1 0 0 0 1", "1 1 1 1 1 1 1 1 0 1", "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 1 0 0",
    "0 1 1 1 0 1 0 0 0 0", "0 1 1 1 0 1 0 1 0 0", "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 1 0 0",
};
// Groups 0 and 1 take six rows each, two per setting, with the preview row second; group 2 has
// just two rows and ignores the setting. Group 1, setting 2 with a preview gives 6 + 4 + 1 = row
// 11. Flags are separated by spaces, so item 7 is read at character 14, here '1'.
bool tableFlag(int group, int setting, bool preview, int item) {
    const int row = group == 2 ? 12 + (preview ? 1 : 0) : group * 6 + setting * 2 + (preview ? 1 : 0);
    return kTableRows[row][item * 2] == '1';
}

TEST(adv_imageset, EveryCellOfTheEnableTableReachesItsPopup) {
    using namespace uim::adv::image;
    // First the function alone is compared with the written table, 3 × 3 × 2 × 10 = 180 cells. A
    // wrong cell is thus reported by its own coordinates before the controls, with their hiding
    // rules, come into play.
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < 2; ++p)
                for (int item = 0; item < 10; ++item)
                    EXPECT_EQ(enableFlag(g, s, p, item), tableFlag(g, s, p, item)) << g << s << p << item;

    // Through the controls: each configuration shows some rows; a shown row's pop-up takes its
    // cell's flag, a hidden one keeps what it had.
    struct Place {
        const char* generation;
        std::int32_t scanMode, source;
    };
    // No single place shows all the rows: on a 1500 the feeder shows show-through and hides gutter
    // shadow, while the platen does the reverse. The tab is made anew for each place, and `seen`
    // collects across them.
    const Place places[] = {{"1200", 0, 0}, {"1500", 0, 0}, {"1500", 2, 1}, {"1500", 4, 5}};
    std::set<std::string> seen;
    for (const Place& place : places) {
        Tab tab(place.generation);
        auto& m = tab.m;
        m.mScanMode = place.scanMode;
        m.mImageSource = place.source;
        // Each entry ties a row to its pop-up and its column in the table. Three dust pop-ups
        // share one column, so any of them that is shown can reach the dust cell. The pointers
        // belong to this tab, so the array is rebuilt with it.
        const struct {
            NoFocusViewC1400* row;
            ZEZ1800_UI_PopupButton* popup;
            int item;
        } controls[] = {
            {m.mAutoToneView.get(), m.mAutoTonePopup.get(), kItemAutoTone},
            {m.mCopyGammaView.get(), m.mCopyGammaPopup.get(), kItemShowThrough},
            {m.mUnsharpView.get(), m.mUnsharpPopup.get(), kItemUnsharp},
            {m.mDescreenView.get(), m.mDescreenPopup.get(), kItemDescreen},
            {m.mRdcDustView.get(), m.mRdcDustPopup.get(), kItemDust},
            {m.mRemoveDustView.get(), m.mRemoveDustPopup.get(), kItemDust},
            {m.mReduceDustFAUView.get(), m.mReduceDustFAUPopup.get(), kItemDust},
            {m.mFdCorctView.get(), m.mFdCorctPopup.get(), kItemFading},
            {m.mGrCorctView.get(), m.mGrCorctPopup.get(), kItemGrain},
            {m.mBlCorctView.get(), m.mBlCorctPopup.get(), kItemBacklight},
            {m.mBookCorctView.get(), m.mBookCorctPopup.get(), kItemBook},
        };
        // Mode 9 and setting 7 lie outside the normal ranges on purpose: 9 must be grouped like
        // black and white, and 7 must behave like setting 2.
        for (std::int32_t mode : {3, 4, 1, 2, 0, 6, 9}) {
            for (std::int32_t s : {0, 1, 2, 7}) {
                for (bool preview : {false, true}) {
                    // Both starting states are needed. A shown pop-up that was merely left alone
                    // would match its cell in one of the two runs but not in both, and a hidden
                    // one must come out with either state untouched.
                    for (bool before : {false, true}) {
                        SCOPED_TRACE(std::string(place.generation) + " scan mode " + std::to_string(place.scanMode) +
                                     " colour mode " + std::to_string(mode) + " s " + std::to_string(s) +
                                     (preview ? " preview" : "") + (before ? " enabled before" : ""));
                        m.mHasPreview = preview;
                        for (const auto& c : controls) c.popup->setEnabled(before);
                        m.setEnabledImageSettings_ColorMode(mode, s);
                        const int group = colorGroupOf(mode);
                        const int setting = s > 2 ? 2 : s;
                        for (const auto& c : controls) {
                            if (c.row->isHidden()) {
                                EXPECT_EQ(c.popup->isEnabled(), before) << "item " << c.item << " hidden";
                                continue;
                            }
                            EXPECT_EQ(c.popup->isEnabled(), tableFlag(group, setting, preview, c.item))
                                << "item " << c.item;
                            // The out-of-range setting is checked but not recorded. It would add
                            // coordinates with a 7 in them, which the coverage loop below never
                            // asks for.
                            if (s < 3)
                                seen.insert(std::to_string(group) + std::to_string(s) + std::to_string(preview) +
                                            std::to_string(c.item));
                        }
                    }
                }
            }
        }
    }
    // Every cell a shown row can reach was reached: all of the colour and grayscale groups but the
    // rows their rules hide (auto tone at setting 2, fading, backlight and show-through at settings
    // 1 and 2, fading in grayscale), and the gutter-shadow cell of black and white.
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < 2; ++p)
                for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
                    // Worked through: group 0, setting 0 reaches all nine items of this loop;
                    // group 0, setting 1 loses 4, 6 and 9; group 0, setting 2 loses 0 as well.
                    // Group 1 lacks 4 throughout, and group 2 has only 7. Item 8 is left out of
                    // the loop, its column being 0 in all fourteen rows.
                    const bool reachable =
                        g == 2 ? item == 7
                               : !((item == 0 && s == 2) || ((item == 4 || item == 6 || item == 9) && s != 0) ||
                                   (item == 4 && g == 1));
                    // The check runs both ways: a cell that should be reachable but was never
                    // shown fails, and so does a cell that was shown although the hiding rules
                    // exclude it. The set holds a coordinate once, so the count is 0 or 1 however
                    // often it was reached.
                    EXPECT_EQ(
                        seen.count(std::to_string(g) + std::to_string(s) + std::to_string(p) + std::to_string(item)),
                        reachable ? 1u : 0u)
                        << g << s << p << item;
                }
}

// ---- rows and colour buttons of each mode

TEST(adv_imageset, BlackAndWhiteAndModeSixShowOnlyTheGutterShadowRow) {
    for (std::int32_t mode : {0, 6, 9}) {  // 9: a restored crop's mode outside 0 ... 6 counts as black and white
        for (bool preview : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (preview ? " preview" : ""));
            Tab tab("1500");
            auto& m = tab.m;
            m.mHasPreview = preview;
            m.getTemplateCrop()->setColorMode(mode);
            tab.refresh();
            for (NoFocusViewC1400* row :
                 {m.mAutoToneView.get(), m.mColorAdjustView.get(), m.mCopyGammaView.get(), m.mUnsharpView.get(),
                  m.mDescreenView.get(), m.mRdcDustView.get(), m.mRemoveDustView.get(), m.mReduceDustFAUView.get(),
                  m.mFdCorctView.get(), m.mGrCorctView.get(), m.mBlCorctView.get()})
                EXPECT_TRUE(row->isHidden());
            EXPECT_FALSE(m.mBookCorctView->isHidden());
            // These modes use rows 12 and 13 of the table, which differ only in item 7: 0 without
            // a preview and 1 with one.
            EXPECT_EQ(m.mBookCorctPopup->isEnabled(), preview);
            EXPECT_EQ(m.mPopupView->getViewRect().height(), 26 + 5) << "the layout pass ran";
            EXPECT_TRUE(m.mColorBalanceBtn->isHidden());
            EXPECT_TRUE(m.mContrastBtn->isHidden());
            EXPECT_TRUE(m.mFinalReviewBtn->isHidden());
            // The modes part here. Mode 9 shares the rows of black and white but not its threshold
            // button, and the next check shows that it keeps the tone pop-up enabled, which mode 6
            // does not.
            EXPECT_EQ(m.mThresholdBtn->isHidden(), mode != 0) << "the threshold button only in black and white";
            EXPECT_EQ(m.mToneCurvePopup->getPopupBT()->isEnabled(), mode != 6);
        }
    }
}

TEST(adv_imageset, GrayscaleWithProfileMatchingDisablesEveryCorrectionButTheGutterShadow) {
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        Tab tab("1500");
        auto& m = tab.m;
        m.mHasPreview = preview;
        m.getTemplateCrop()->setColorMode(1);
        // The refresh reads this setting back for mode 1, which selects group 1, setting 1: 1 × 6
        // + 1 × 2 = row 8, or row 9 with a preview. Both are all zeros except item 7 in row 9,
        // hence the single correction that follows the preview.
        tab.t.prefs->setColorSetting(1, 1);
        tab.refresh();
        int shown = 0;
        // Disabled and hidden are different outcomes here: these four rows stay visible with their
        // pop-ups off, while auto tone and colour adjustment below lose their rows altogether.
        for (auto* p : {m.mUnsharpPopup.get(), m.mDescreenPopup.get(), m.mRdcDustPopup.get(), m.mGrCorctPopup.get()}) {
            EXPECT_FALSE(p->getPopupBT()->superview()->isHidden());
            EXPECT_FALSE(p->isEnabled());
            ++shown;
        }
        EXPECT_EQ(shown, 4);
        EXPECT_TRUE(m.mAutoToneView->isHidden()) << "automatic matching only from 1400";
        EXPECT_TRUE(m.mColorAdjustView->isHidden());
        EXPECT_EQ(m.mBookCorctPopup->isEnabled(), preview);
        // The buttons below are likewise shown but disabled, and they must still have been given
        // the current colour mode. The list holds addresses of the owning members, so nothing is
        // copied or moved out of them.
        for (auto* b : {&m.mContrastBtn, &m.mHistogramBtn, &m.mToneCurveBtn, &m.mFinalReviewBtn}) {
            EXPECT_FALSE((*b)->getIconCGBT()->isHidden());
            EXPECT_FALSE((*b)->getIconCGBT()->isEnabled());
            EXPECT_EQ((*b)->getColorMode(), 1);
        }
        EXPECT_TRUE(m.mColorBalanceBtn->isHidden());
        EXPECT_FALSE(m.mToneCurvePopup->isEnabled());
        EXPECT_FALSE(m.mToneResetBtn->getPushBT()->isEnabled());
    }
}

TEST(adv_imageset, WithoutAPreviewAutoToneAndColourAdjustmentShowZero) {
    for (std::int32_t mode : {3, 1}) {
        SCOPED_TRACE(mode);
        Tab tab("1500");
        auto& m = tab.m;
        // The dictionary is built by a lambda called on the spot. Its platen list offers 0, 1 and
        // 2, so the crop's colour adjustment of 2 has an item that can be selected once a preview
        // exists.
        m.setExtendItem_ImageSettings([] {  // colour-adjustment items, for a value to show
            cf::Dictionary d, a, platen;
            platen.set("MenuItem", cf::Array::fromValues({0, 1, 2}));
            a.set("Platen", platen);
            d.set("ISImageAdjustment", a);
            return d;
        }());
        auto& c = *m.getTemplateCrop();
        c.setColorMode(mode);
        c.setAutoTone(1);
        c.setColorAdjust(2);
        c.setFadingCorrect(3);
        c.setBookCorrect(4);
        // The order false, then true, on one tab matters. The crop is not set again between the
        // passes, so seeing 1, 2 and 4 in the second pass shows that displaying 0 in the first did
        // not overwrite the crop's own values.
        for (bool preview : {false, true}) {
            m.mHasPreview = preview;
            tab.refresh();
            EXPECT_EQ(m.mAutoTonePopup->getRepresentedNumber(), preview ? 1 : 0);
            EXPECT_EQ(m.mColorAdjustPopup->getRepresentedNumber(), preview ? 2 : 0);
            EXPECT_EQ(m.mBookCorctPopup->getRepresentedNumber(), preview ? 4 : 0);
            for (auto* p : {static_cast<ZEZ1800_UI_PopupButton*>(m.mAutoTonePopup.get()), m.mBlCorctPopup.get(),
                            m.mBookCorctPopup.get()})
                EXPECT_EQ(p->isEnabled(), preview);
            EXPECT_EQ(m.mColorAdjustPopup->isEnabled(), preview);
            // In grayscale the fading row is hidden, and a hidden row's pop-up keeps whatever
            // state it had, so its flag is checked in colour only.
            if (mode == 3) {
                EXPECT_EQ(m.mFdCorctPopup->isEnabled(), preview);
            }
            EXPECT_EQ(m.mFdCorctView->isHidden(), mode != 3) << "fading only in colour";
        }
    }
}

TEST(adv_imageset, TheFeederWithAutomaticMatchingShowsShowThroughAndHidesColourAdjustment) {
    Driver driver;
    // Show-through resets the tone setting from 1700 only.
    for (const char* generation : {"1500", "1700"}) {
        Tab tab(generation);
        tab.m.mScanMode = 4;
        tab.m.mImageSource = 5;
        tab.refresh();
        tab.keepChoices();
        tab.m.mToneCurve = 2;
        tab.choose(driver, *tab.m.mCopyGammaPopup, 4);
        EXPECT_EQ(tab.m.getTemplateCrop()->getCopyGamma(), 4);
        // The same choice of 4 is made on both models with tone setting 2 in force: the 1500 keeps
        // 2 and the 1700 falls to 0. The crop's own value has to change on both.
        EXPECT_EQ(tab.m.mToneCurve, std::string(generation) == "1700" ? 0 : 2);
    }
    Tab tab("1500");
    auto& m = tab.m;
    m.mScanMode = 4;
    m.mImageSource = 5;
    m.getTemplateCrop()->setColorMode(3);
    tab.refresh();
    EXPECT_FALSE(m.mCopyGammaView->isHidden());
    EXPECT_TRUE(m.mCopyGammaPopup->isEnabled());
    EXPECT_TRUE(m.mColorAdjustView->isHidden());
    EXPECT_FALSE(m.mColorAdjustPopup->isEnabled());
    EXPECT_TRUE(m.mAutoToneView->isHidden()) << "a 1400 feeder";
    EXPECT_TRUE(m.mBookCorctView->isHidden());
    // On the platen the reverse.
    m.mScanMode = 0;
    // The source is switched on the same tab, so the refresh has to show again a row it hid a
    // moment ago, not merely leave fresh rows alone.
    m.mImageSource = 0;
    tab.refresh();
    EXPECT_TRUE(m.mCopyGammaView->isHidden());
    EXPECT_FALSE(m.mColorAdjustView->isHidden());
}

TEST(adv_imageset, SectionsAndRowsFollowTheSourceAndTheModel) {
    Tab film("1200");
    auto& m = film.m;
    m.mScanMode = 2;
    m.mImageSource = 1;
    m.getTemplateCrop()->setColorMode(3);
    film.refresh();
    EXPECT_FALSE(m.mExposureView->isHidden());
    EXPECT_FALSE(m.mScanSettingView->isHidden()) << "high quality in its own section before 1500";
    EXPECT_FALSE(m.mCalibrationView->isHidden());
    EXPECT_FALSE(m.mRemoveDustView->isHidden());
    EXPECT_FALSE(m.mReduceDustFAUView->isHidden());
    EXPECT_TRUE(m.mDescreenView->isHidden());
    EXPECT_TRUE(m.mRdcDustView->isHidden());
    m.mImageSource = 3;  // monochrome film: no film dust removal
    m.getTemplateCrop()->setColorMode(1);
    film.refresh();
    EXPECT_TRUE(m.mRemoveDustView->isHidden());
    EXPECT_TRUE(m.mScanSettingView->isHidden()) << "gray before 1400";
    // The platen: no exposure; from 1400 no calibration; a disabled window changes nothing.
    Tab platen("1500");
    platen.refresh();
    EXPECT_TRUE(platen.m.mExposureView->isHidden());
    EXPECT_TRUE(platen.m.mScanSettingView->isHidden());
    EXPECT_TRUE(platen.m.mCalibrationView->isHidden());
    platen.m.getTemplateCrop()->setColorMode(0);
    // Mode 0 would hide the unsharp row if the call took effect. The row was shown by the colour
    // refresh before, so finding it still visible shows that the call left the rows alone while
    // the window was disabled.
    platen.t.window->getWindow()->setEnabled(false);
    platen.m.setEnabledImageSettings_ColorMode(0, 0);
    EXPECT_FALSE(platen.m.mUnsharpView->isHidden());
    // Large scans disable the backlight correction.
    Tab large("1500", everything("1500", {{"EnableLargeScan", cf::Value(true)}}));
    large.m.mHasPreview = true;
    // The model offers large scans through its dictionary and the user turns them on here. In
    // colour at setting 0 with a preview the table's row 1 would enable backlight, so the disabled
    // pop-up comes from the large-scan rule, and the enabled fading pop-up shows that nothing else
    // was switched off.
    large.t.prefs->setEnableLargeScan(true);
    large.refresh();
    EXPECT_FALSE(large.m.mBlCorctView->isHidden());
    EXPECT_FALSE(large.m.mBlCorctPopup->isEnabled());
    EXPECT_TRUE(large.m.mFdCorctPopup->isEnabled());
}

// ---- handlers

TEST(adv_imageset, AChangeGoesToTheSelectedCropsOrTheTemplateAndOnlyADifferenceResetsTheFavourite) {
    Driver driver;
    Tab tab("1500");
    auto& m = tab.m;
    m.mHasPreview = true;
    tab.refresh();
    // No crops: the template.
    tab.keepChoices();
    m.mFavorite = 3;
    m.mToneCurve = 2;
    // Earlier steps have recorded calls too. Clearing here makes the counts below belong to this
    // one choice.
    recordedCalls(m).clear();
    tab.choose(driver, *m.mFdCorctPopup, 3);
    EXPECT_EQ(m.getTemplateCrop()->getFadingCorrect(), 3);
    EXPECT_EQ(m.mFavorite, 0);
    EXPECT_EQ(m.mToneCurve, 2) << "fading leaves the tone setting";
    EXPECT_EQ(countCalls(recordedCalls(m), "updateImageSetSelectByPreview:1"), 1);
    EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 1);
    // Crops: the selected ones that differ.
    auto a = tab.addCrop(true), b = tab.addCrop(false), c = tab.addCrop(true);
    // One selected crop already has the value about to be chosen and the other is still at 0.
    // Choosing 2 therefore changes `a` alone, and that single difference is enough to drop the
    // favourite. The unselected `b` stays at 0.
    c->setFadingCorrect(2);
    m.mFavorite = 3;
    recordedCalls(m).clear();
    tab.choose(driver, *m.mFdCorctPopup, 2);
    EXPECT_EQ(a->getFadingCorrect(), 2);
    EXPECT_EQ(b->getFadingCorrect(), 0);
    EXPECT_EQ(m.getTemplateCrop()->getFadingCorrect(), 3) << "the template is left with crops";
    EXPECT_EQ(m.mFavorite, 0);
    // The value every selected crop has: the refresh only.
    m.mFavorite = 3;
    m.mToneCurve = 2;
    recordedCalls(m).clear();
    tab.choose(driver, *m.mFdCorctPopup, 2);
    EXPECT_EQ(m.mFavorite, 3);
    EXPECT_EQ(m.mToneCurve, 2);
    // The whole list is compared, not just a count, so the absence of
    // updateImageSetSelectByPreview is checked as well: with nothing changed, the images are not
    // made again.
    EXPECT_EQ(recordedCalls(m),
              (std::vector<std::string>{"enterTextFByOtherControls", "checkAndEnterTextField", "fadingCorrectChange",
                                        "setValueOfSelectedCrop:0", "setEnabledToolbar", "setEnabledToolTips"}));
    // Auto tone resets the tone setting.
    m.mToneCurve = 2;
    tab.choose(driver, *m.mAutoTonePopup, 1);
    EXPECT_EQ(a->getAutoTone(), 1);
    EXPECT_EQ(b->getAutoTone(), 0);
    EXPECT_EQ(m.mToneCurve, 0);
}

TEST(adv_imageset, InMultiCropModeEveryMultiCropCropTakesTheValue) {
    Driver driver;
    Tab tab("1500");
    auto& m = tab.m;
    m.mHasPreview = true;
    // The three crops separate the two flags: selected and multi-crop, multi-crop only, selected
    // only. A handler that consulted the wrong flag would change the wrong pair.
    auto selected = tab.addCrop(true, true), other = tab.addCrop(false, true), plain = tab.addCrop(true, false);
    selected->setAutoTone(1);
    selected->setBackLightCorrect(4);
    selected->setFocus(true);
    m.mMultiCrop = true;
    tab.refresh();
    tab.keepChoices();
    EXPECT_FALSE(m.mAutoTonePopup->isEnabled());
    EXPECT_FALSE(m.mFdCorctPopup->isEnabled());
    EXPECT_FALSE(m.mBlCorctPopup->isEnabled());
    EXPECT_FALSE(m.mBookCorctPopup->isEnabled());
    // Auto tone is disabled but still shows the focus crop's 1, whereas backlight shows 0 although
    // the crop holds 4. Being disabled and showing zero are therefore separate rules in multi-crop
    // mode.
    EXPECT_EQ(m.mAutoTonePopup->getRepresentedNumber(), 1);
    EXPECT_EQ(m.mBlCorctPopup->getRepresentedNumber(), 0);
    EXPECT_EQ(m.mFdCorctPopup->getRepresentedNumber(), 0);
    EXPECT_EQ(m.mBookCorctPopup->getRepresentedNumber(), 0);
    EXPECT_TRUE(m.mGrCorctPopup->isEnabled());
    m.mFavorite = 3;
    recordedCalls(m).clear();
    tab.choose(driver, *m.mGrCorctPopup, 2);
    EXPECT_EQ(selected->getGrainCorrect(), 2);
    EXPECT_EQ(other->getGrainCorrect(), 2) << "selected or not";
    EXPECT_EQ(plain->getGrainCorrect(), 0) << "not a multi-crop crop";
    EXPECT_EQ(m.mFavorite, 3) << "no favourite reset in the multi-crop branch";
    EXPECT_EQ(recordedCalls(m),
              (std::vector<std::string>{"enterTextFByOtherControls", "checkAndEnterTextField", "grainCorrectChange",
                                        "setValueOfSelectedCrop:0", "setEnabledToolbar", "setEnabledToolTips"}));
    // Unsharp mask remakes every crop's image after its loop.
    recordedCalls(m).clear();
    tab.choose(driver, *m.mUnsharpPopup, 1);
    EXPECT_EQ(other->getUnsharpMask(), 1);
    EXPECT_EQ(countCalls(recordedCalls(m), "updateImageSetAllSelectByPreview:1:1:1:1"), 1);
    // Gutter shadow has no multi-crop branch: the selected crops.
    m.mBookCorrectMsg = false;
    tab.choose(driver, *m.mBookCorctPopup, 2);
    EXPECT_EQ(selected->getBookCorrect(), 2);
    EXPECT_EQ(plain->getBookCorrect(), 2);
    EXPECT_EQ(other->getBookCorrect(), 0);
}

TEST(adv_imageset, TurningDescreenOnWhileUnsharpMaskIsOnWarnsOnce) {
    Driver driver;
    MessageAnswers answers(driver);
    Tab tab("1500");
    auto& m = tab.m;
    tab.refresh();
    auto& t = *m.getTemplateCrop();
    // The value is set on the crop directly, not through its pop-up, so the only choice that can
    // raise a message is the descreen one that follows.
    t.setUnsharpMask(1);
    tab.choose(driver, *m.mDescreenPopup, 1);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(t.getDescreen(), 1) << "the change proceeds";
    // The reverse, with a focus crop.
    auto focus = tab.addCrop(true);
    // From here the comparison uses the focus crop. The two settings are now tried the other way
    // round: descreen is already on in that crop and unsharp mask is the one being turned on.
    focus->setFocus(true);
    focus->setDescreen(1);
    tab.choose(driver, *m.mUnsharpPopup, 1);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(focus->getUnsharpMask(), 1);
    // Off, or the other off: no message.
    tab.choose(driver, *m.mUnsharpPopup, 0);
    focus->setDescreen(0);
    tab.choose(driver, *m.mUnsharpPopup, 1);
    EXPECT_EQ(answers.count, 2);
    // Multi-crop mode: at most once per change.
    for (int i = 0; i < 3; ++i) tab.addCrop(false, true)->setUnsharpMask(1);
    m.mMultiCrop = true;
    tab.choose(driver, *m.mDescreenPopup, 1);
    EXPECT_EQ(answers.count, 3);
}

TEST(adv_imageset, TheGutterShadowExplanationShowsUntilItsBoxIsTicked) {
    Driver driver;
    int shown = 0;
    // The handler captures this flag by reference, so one registration serves both phases: while
    // it is false the dialog is closed with OK alone, and once it is true the box is ticked first.
    bool tick = false;
    driver.onModal([](ui::Window* w) { return dynamic_cast<ZEZ1800_BookCorrectDialog*>(w) != nullptr; },
                   [&](Driver& d) {
                       ++shown;
                       auto* dialog = dynamic_cast<ZEZ1800_BookCorrectDialog*>(ui::App().keyWindow());
                       ASSERT_TRUE(dialog);
                       if (tick) d.click(dialog, Finder::centre(dialog->checkBox()));
                       d.click(dialog, Finder::centre(dialog->okButton()));
                   });
    Tab tab("1500");
    auto& m = tab.m;
    m.mHasPreview = true;
    tab.refresh();
    auto& t = *m.getTemplateCrop();
    tab.choose(driver, *m.mBookCorctPopup, 4);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(t.getBookCorrect(), 4);
    EXPECT_TRUE(m.showBookCorrectMsg());
    // The dialog depends on the step from 0. Going from 4 to 2 is a change between two switched-on
    // values and stays silent, which is why the test returns to 0 before each later attempt.
    tab.choose(driver, *m.mBookCorctPopup, 2);
    EXPECT_EQ(shown, 1) << "only when it is turned on";
    tab.choose(driver, *m.mBookCorctPopup, 0);
    tick = true;
    tab.choose(driver, *m.mBookCorctPopup, 3);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(m.showBookCorrectMsg());
    tab.choose(driver, *m.mBookCorctPopup, 0);
    tab.choose(driver, *m.mBookCorctPopup, 4);
    EXPECT_EQ(shown, 2) << "not again once ticked";
    EXPECT_EQ(t.getBookCorrect(), 4);
}

TEST(adv_imageset, AColourModeChangeResetsToneSettingsAndExposureAsItsFamiliesSay) {
    Driver driver;
    // The tone setting survives 4 to 1, 3 to 5 and 2 to 0 and is dropped in the other four rows.
    // This grouping is not the one used for auto tone below: 5 to 4 drops the tone setting yet
    // keeps auto tone, and 4 to 1 does the opposite.
    const struct {
        std::int32_t from, to;
        bool toneReset;
    } rows[] = {{3, 1, true}, {4, 1, false}, {5, 4, true}, {3, 5, false}, {0, 3, true}, {1, 2, true}, {2, 0, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
        Tab tab("1500");
        auto& m = tab.m;
        tab.t.prefs->setBitEnabled(true);
        // The source's record and the template must both start in the old mode, so that the choice
        // counts as a change. The crop is added afterwards because it copies the template's mode.
        m.mImgSrcSetting[0].colorMode[0] = r.from;
        m.getTemplateCrop()->setColorMode(r.from);
        auto crop = tab.addCrop(true);
        crop->setAutoTone(5);
        tab.refresh();
        tab.keepChoices();
        m.mToneCurve = 2;
        m.mFavorite = 1;
        recordedCalls(m).clear();
        tab.choose(driver, *m.mColorModePopup, r.to);
        EXPECT_EQ(m.mImgSrcSetting[0].colorMode[0], r.to);
        EXPECT_EQ(crop->getColorMode(), r.to);
        EXPECT_EQ(m.getTemplateCrop()->getColorMode(), r.to);
        EXPECT_EQ(m.mToneCurve, r.toneReset ? 0 : 2);
        EXPECT_EQ(m.mFavorite, 0);
        // For auto tone, modes from 3 up form one family, 1 and 2 another, and 0 stands alone. So
        // 5 to 4 and 1 to 2 must keep the marker value 5, while 4 to 1 and 2 to 0 must replace it.
        const bool sameFamily = (r.from >= 3 && r.to >= 3) || (r.from >= 1 && r.from <= 2 && r.to >= 1 && r.to <= 2);
        EXPECT_EQ(crop->getAutoTone() == 5, sameFamily) << "auto tone from the preference across families";
        EXPECT_EQ(countCalls(recordedCalls(m), "setMenuItem_ToneCurvePopupBT:" + std::to_string(r.to)), 1);
        EXPECT_EQ(countCalls(recordedCalls(m), "showImageDialogs:" + std::to_string(r.to)), 1);
        EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 1);
    }
}

TEST(adv_imageset, OnFilmAColourModeChangeDropsTheManualExposure) {
    Driver driver;
    for (const char* generation : {"1500", "1400"}) {
        SCOPED_TRACE(generation);
        Tab tab(generation);
        auto& m = tab.m;
        m.mScanMode = 2;
        m.mImageSource = 1;
        m.mImgSrcSetting[1].colorMode[0] = 3;
        m.getTemplateCrop()->setColorMode(3);
        // All three crops get the same manual exposure of 150. They differ in that `linked` is
        // selected and marked apply-to-all, while `own` is neither, so `own` alone can tell the
        // two generations apart.
        auto linked = tab.addCrop(true), own = tab.addCrop(false);
        for (auto* c : {m.getTemplateCrop().get(), linked.get(), own.get()}) {
            c->setExposure(true);
            c->setExposureValue(150);
        }
        linked->setApplyToneValueToAll(true);
        tab.refresh();
        tab.choose(driver, *m.mColorModePopup, 1);
        const bool v1500 = std::string(generation) == "1500";
        for (auto* c : {m.getTemplateCrop().get(), linked.get()}) {
            EXPECT_FALSE(c->isExposure());
            EXPECT_EQ(c->getExposureValue(), 100);
            EXPECT_FALSE(c->isApplyToneValueToAll());
        }
        EXPECT_EQ(own->isExposure(), v1500) << "from 1500 only the apply-to-all crops";
        // On a 1500 the unlinked crop keeps its exposure and 150. On a 1400 it is reset like the
        // others, to 100 with manual exposure off.
        EXPECT_EQ(own->getExposureValue(), v1500 ? 150 : 100);
    }
}

TEST(adv_imageset, WithAPreviewAColourModeChangeMakesThePreviewAgain) {
    Driver driver;
    Tab tab("1500");
    auto& m = tab.m;
    m.mImgSrcSetting[0].colorMode[0] = 3;
    m.getTemplateCrop()->setColorMode(3);
    m.mHasPreview = true;
    tab.refresh();
    // The request is built while its setting post is handled, from the mode's colour-mode number.
    std::int32_t requested = -1;
    ns::NotificationCenter::defaultCenter().addObserver(
        &requested, "previewSettingFromExtPost", nullptr,
        [&](const ns::Notification&) { requested = m.getColorModeNumber(); });
    uim::adv::testing::NotificationRecorder posts;
    tab.choose(driver, *m.mColorModePopup, 1);
    // The address of `requested` serves as the observer's key, and the lambda writes to that
    // local, so the observer has to be removed before the test ends.
    ns::NotificationCenter::defaultCenter().removeObserver(&requested);
    EXPECT_EQ(requested, 1) << "the preview is made again in the new mode, not the last request's";
    EXPECT_EQ(countCalls(recordedCalls(m), "setEnabledMainWindow:0"), 1) << "until the preview comes back";
    EXPECT_EQ(posts.count("previewSettingFromExtPost"), 1);
    EXPECT_EQ(posts.count("Preview_Scan"), 1);
    EXPECT_FALSE(m.getNeedScan()) << "no scan: the preview is made again from the held data";
    // The same mode again: nothing.
    recordedCalls(m).clear();
    m.mColorModePopup->selectAtRepresentedNumber(1);
    // The handler is called directly with the mode already in force. Its own name is the only call
    // recorded, so it stops before entering text fields, resetting anything or disabling the main
    // window.
    m.colorModeChange(ns::Notification{});
    EXPECT_EQ(recordedCalls(m), std::vector<std::string>{"colorModeChange"});
}

TEST(adv_imageset, TheColourModeMenuFollowsTheSourceTheBitDepthAndTheZoom) {
    Tab tab("1500");
    auto& m = tab.m;
    tab.t.prefs->setBitEnabled(true);
    m.setValueColorModePopupBT(4);
    EXPECT_TRUE(m.mColorModePopup->isBitEnabledMenu());
    EXPECT_EQ(m.mColorModePopup->getRepresentedNumber(), 4);
    // The bit-depth preference stays on throughout, so the multi-crop flag alone removes the high
    // bit depths from the menu.
    m.mMultiCrop = true;
    m.setValueColorModePopupBT(3);
    EXPECT_FALSE(m.mColorModePopup->isBitEnabledMenu()) << "no high bit depths in multi-crop mode";
    m.mMultiCrop = false;
    m.mScanMode = 2;
    m.mZoomScan = true;
    m.setValueColorModePopupBT(4);
    EXPECT_TRUE(m.mColorModePopup->isFilmModeMenu());
    EXPECT_FALSE(m.mColorModePopup->isEnabled()) << "a zoomed film scan keeps its mode";
    // The zoom flag is still set here. Only the scan mode has changed from 2 to 3, so the lock
    // needs both a zoom and scan mode 2.
    m.mScanMode = 3;
    m.setValueColorModePopupBT(4);
    EXPECT_TRUE(m.mColorModePopup->isEnabled()) << "thumbnails";
}

TEST(adv_imageset, AutoToneAndColourAdjustmentSwitchTheirListsWithTheValueAndTheSource) {
    Tab tab("1500");
    auto& m = tab.m;
    m.mHasPreview = true;
    m.setValueAutoTonePopupBT(5);
    EXPECT_TRUE(m.mAutoTonePopup->isDataPersistence());
    EXPECT_EQ(m.mAutoTonePopup->getRepresentedNumber(), 5);
    // Going from 5 back to 1 on the same pop-up checks that the special list is left again, and
    // does not persist once a crop has needed it.
    m.setValueAutoTonePopupBT(1);
    EXPECT_FALSE(m.mAutoTonePopup->isDataPersistence());
    m.mScanMode = 2;
    m.setValueColorAdjustmentPopupBT(0);
    EXPECT_TRUE(m.mColorAdjustPopup->isFilmModeMenu());
    m.mScanMode = 0;
    m.setValueColorAdjustmentPopupBT(0);
    EXPECT_FALSE(m.mColorAdjustPopup->isFilmModeMenu());
}

TEST(adv_imageset, TheColourButtonsOfEachMode) {
    const struct {
        std::int32_t mode;
        bool balance, tones, threshold, enabled;
    } rows[] = {
        {0, false, false, true, true}, {1, false, true, false, true}, {2, false, true, false, true},
        {3, true, true, false, true},  {5, true, true, false, true},  {6, false, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        Tab tab("1500");
        auto& m = tab.m;
        // The method is called directly, without a refresh, so the mode passed in decides the
        // buttons and the template's own colour mode plays no part.
        m.setEnabledToneCurveBT(r.mode);
        EXPECT_EQ(!m.mColorBalanceBtn->isHidden(), r.balance);
        EXPECT_EQ(!m.mHistogramBtn->isHidden(), r.tones);
        EXPECT_EQ(!m.mThresholdBtn->isHidden(), r.threshold);
        EXPECT_EQ(m.mToneCurvePopup->isEnabled(), r.enabled);
        if (r.tones) {
            EXPECT_EQ(m.mToneCurveBtn->getColorMode(), r.mode);
        }
        // The first shown button takes the first place.
        if (r.balance) {
            // The positions are packed, not fixed per button: colour balance takes this place when
            // it is shown, and in modes 1 and 2, where it is hidden, contrast moves up into the
            // same place.
            EXPECT_EQ(m.mColorBalanceBtn->getIconCGBTRect().origin, (ui::Point{0, 28}));
        } else if (r.tones) {
            EXPECT_EQ(m.mContrastBtn->getIconCGBTRect().origin, (ui::Point{0, 28}));
        }
    }
    // Without colour balance, in multi-crop mode, and on 1600 film without a preview.
    Tab plain("1500", everything("1500", {{"ColorBalance", cf::Value(false)}}));
    plain.m.setEnabledToneCurveBT(3);
    EXPECT_TRUE(plain.m.mColorBalanceBtn->isHidden());
    plain.m.mMultiCrop = true;
    plain.m.setEnabledToneCurveBT(3);
    EXPECT_FALSE(plain.m.mToneResetBtn->getPushBT()->isEnabled());
    Tab film("1600");
    film.m.mScanMode = 2;
    film.m.setEnabledToneCurveBT(3);
    EXPECT_FALSE(film.m.mToneCurvePopup->isEnabled());
    // Only the preview flag changes between the two calls, so the missing preview is what had
    // disabled the tone pop-up on film.
    film.m.mHasPreview = true;
    film.m.setEnabledToneCurveBT(3);
    EXPECT_TRUE(film.m.mToneCurvePopup->isEnabled());
}

}  // namespace
