// The advanced tab's window state: saving and restoring through a property-list file, the edge
// cases of the restore on the fixture samples, the hostile sample's invariants, and the colour
// dialogs' states of a favourite.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/controls/display_manager.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/colour/testing/colour_fixture.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using uim::adv::testing::ColourTab;
using uim::adv::testing::persistFixture;
using uim::adv::testing::readFixtureDictionary;

const ns::Notification kNone{};

// The six dialogs a favourite carries, as borrowed pointers valid while the tab lives. The info
// dialog is left out.
std::vector<adjust::AdjustPanel*> colourDialogs(ZEZ1800_ExtendMode& m) {
    return {m.mToneBCDialog.get(),      m.mHistogramDialog.get(), m.mToneCurveDialog.get(),
            m.mFinalReviewDialog.get(), m.mThresholdDialog.get(), m.mColorBalanceDialog.get()};
}

bool finite(const SRectDouble& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// ---- the round trip

TEST(adv_persist, TheStateComesBackThroughTheFileAsItWasSavedButForTheFavouriteAndTheToneSetting) {
    // One tab is filled with values, saved and written to disk; a second, fresh tab restores the
    // file and saves again. Comparing the two dictionaries key by key covers the keys without
    // naming each one.
    ColourTab a("1700");
    auto& m = a.m;
    m.mImageSource = 0;
    // This number and the next are not 0, so that their reset by the restore becomes visible.
    m.mFavorite = 1001;
    m.mToneCurve = 2001;
    m.mHasPreview = m.mHasNonThumPreview = true;
    m.mRotation = 3;
    m.mMirror = true;
    m.mADFDirection = 1;
    m.mHighQualityMode = true;
    m.mPreviewDataSize = {2550, 3510};
    m.mUseCapsFilmSize = false;
    m.mFilmSizeWithoutCaps = 4;
    m.mLargePicMsg = false;
    m.mImgSrcSetting[0].paperSize = 2;
    m.mImgSrcSetting[0].colorMode[0] = 3;
    m.mImgSrcSetting[0].descreen = 1;
    m.mImgSrcSetting[1].colorMode[1] = 1;
    m.mImgSrcSetting[2].histgramCh = 2;
    // Whole numbers of this size are exact in single precision, so the rectangle saved through
    // float compares equal as well.
    m.getPreviewView()->setVisiblePreviewSize_Pixel96({5100, 7020});
    auto crop = a.addCrop(true, true);
    crop->setResolution(600);
    crop->setColorMode(3);
    // Restored crops come back hidden, so the originals are hidden too; otherwise the crop lists
    // would differ.
    crop->setHidden(true);
    crop->setLineStyle(1);  // the outline of a selected crop
    auto other = a.addCrop(false, false);
    other->setHidden(true);
    m.histogramOpen(kNone);
    m.mHistogramDialog->setSelectChanel(2);
    m.contrastOpen(kNone);
    m.contrastOpen(kNone);
    m.mExposureOpenBtn->setOnState(true);
    const cf::Dictionary saved = m.getLastSetting();
    const std::string file = (a.settings.path / "InitSetting.xml").string();
    ASSERT_TRUE(cf::writePlistFile(file, cf::Value(saved)));

    ColourTab b("1700");
    b.m.setLastSetting(readFixtureDictionary(file));
    // The window's showing brings back the dialogs saved on screen.
    b.m.showImageDialogs(3);
    const cf::Dictionary back = b.m.getLastSetting();
    // The copy is deep so that the two replacements below leave the saved dictionary as it was
    // written.
    cf::Dictionary expected = saved.deepCopy();
    expected.set("Favorite", 0);
    expected.set("ToneCurve", 0);
    for (const std::string& key : expected.keys())
        EXPECT_TRUE(back.get(key) == expected.get(key)) << key << "\n"
                                                        << cf::writePlist(back.get(key)).value_or("") << "\n"
                                                        << cf::writePlist(expected.get(key)).value_or("");
    // The loop looks only at the expected keys; comparing the counts catches one that appears in
    // the second save alone.
    EXPECT_EQ(back.keys().size(), expected.keys().size());
    EXPECT_EQ(b.m.mFavorite, 0);
    EXPECT_EQ(b.m.mToneCurve, 0);
}

TEST(adv_persist, NoDictionaryKeepsTheStateAndTakesTheDefaultsOfTheTable) {
    ColourTab s("1700");
    auto& m = s.m;
    // The starting values differ from what the restore should leave, except for the rotation,
    // which has to survive. That separates fields given a default or reset from those kept.
    m.mUseCapsFilmSize = false;
    m.mFilmSizeWithoutCaps = 3;
    m.mRotation = 2;
    m.mZoomRate = 2;
    m.setLastSetting(cf::Dictionary::null());
    EXPECT_TRUE(m.mUseCapsFilmSize);
    EXPECT_EQ(m.mFilmSizeWithoutCaps, 21);
    EXPECT_EQ(m.mRotation, 2);
    EXPECT_EQ(m.mZoomRate, 0);
    EXPECT_EQ(m.getScanMode(), 0);
}

// ---- the Part's edge cases on the samples

TEST(adv_persist, TheSamplesRestoreTheirScanModesRecordsAndSizes) {
    struct Case {
        const char* sample;
        std::int32_t scanMode;
    };
    // The film and feeder sample expects 2, plain film, because film takes precedence. The sample
    // without the film thumbnail flag expects 3, since the general thumbnail flag stands in for
    // it.
    for (const Case c : {Case{"extend_full.xml", 0}, Case{"extend_film_thumbnails_without_flag.xml", 3},
                         Case{"extend_film_and_adf.xml", 2}, Case{"extend_platen_thumbnails.xml", 1}}) {
        SCOPED_TRACE(c.sample);
        ColourTab s("1700");
        s.m.setLastSetting(readFixtureDictionary(persistFixture(c.sample)));
        EXPECT_EQ(s.m.getScanMode(), c.scanMode);
    }
    // Two records leave all three untouched.
    ColourTab s("1700");
    auto& m = s.m;
    // A value set by hand makes sure the comparison below is not simply between records fresh from
    // their defaults.
    m.mImgSrcSetting[0].paperSize = 7;
    const auto before = m.mImgSrcSetting;
    m.setLastSetting(readFixtureDictionary(persistFixture("extend_two_records.xml")));
    EXPECT_EQ(m.mImgSrcSetting, before);
    // Without "FilmSizeManual" the film size without frames is 21; the visible size comes from
    // "PrevVisibleRect" in centimetres.
    ColourTab p("1500");
    // Starts from 5, so that the 21 expected below must come from the default and not from the
    // tab's earlier state.
    p.m.mFilmSizeWithoutCaps = 5;
    p.m.setLastSetting(readFixtureDictionary(persistFixture("extend_only_prev_visible_rect.xml")));
    EXPECT_EQ(p.m.mFilmSizeWithoutCaps, 21);
    // The expected width is 5100 pixels, compared with a small tolerance because the conversion is
    // done in floating point.
    EXPECT_NEAR(p.m.getPreviewView()->getVisiblePreviewSize_Pixel96().width, 21.59 / 2.54 * 600, 1e-6);
}

TEST(adv_persist, WithoutHighBitDepthsEveryDeepColourModeIsLoweredAndRestoredCropsStartHidden) {
    // The same sample is restored with the preference on and off: 4 and 2 must stay in one run and
    // become 3 and 1 in the other. This holds for the records, the template and the crops alike.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        ColourTab s("1700");
        auto& m = s.m;
        s.t.prefs->setBitEnabled(enabled);
        m.setLastSetting(readFixtureDictionary(persistFixture("extend_deep_colour.xml")));
        EXPECT_EQ(m.mImgSrcSetting[0].colorMode[0], enabled ? 4 : 3);
        EXPECT_EQ(m.mImgSrcSetting[0].colorMode[1], enabled ? 2 : 1);
        EXPECT_EQ(m.mImgSrcSetting[2].colorMode[0], enabled ? 2 : 1);
        EXPECT_EQ(m.getTemplateCrop()->getColorMode(), enabled ? 4 : 3);
        ASSERT_EQ(m.getCropList().size(), 2u);
        EXPECT_EQ(m.getCropList()[0]->getColorMode(), enabled ? 4 : 3);
        EXPECT_EQ(m.getCropList()[1]->getColorMode(), enabled ? 2 : 1);
        for (const auto& crop : m.getCropList()) EXPECT_TRUE(crop->isHidden());
        // The focus is restored from the stored crop even though the crop itself is still hidden.
        EXPECT_EQ(m.getFocusCrop(), m.getCropList()[0]);
    }
    // The thumbnails' crops alike; only the thumbnails made count, never more than twelve.
    ColourTab s("1700");
    s.t.prefs->setBitEnabled(false);
    s.m.setLastSetting(readFixtureDictionary(persistFixture("extend_platen_thumbnails.xml")));
    EXPECT_EQ(s.m.mThumbnailCount, 12);
    EXPECT_EQ(s.m.getThumbnailList().size(), 12u);
    for (const auto& t : s.m.getThumbnailList()) {
        EXPECT_NE(t->getCropInfo()->getColorMode(), 4);
        EXPECT_NE(t->getCropInfo()->getColorMode(), 2);
    }
}

TEST(adv_persist, ADialogSavedOffTheDisplayComesBackAlignedWithTheDefaultRectangle) {
    ColourTab s("1700");
    auto& m = s.m;
    const ui::Rect display = CUIM_DisplayManagerC1400().getDisplayFrame();
    // Guards the rest of the test: with no display height the placement rules would have nothing
    // to measure against.
    ASSERT_GT(display.size.height, 0);
    m.setLastSetting(readFixtureDictionary(persistFixture("extend_dialogs_off_display.xml")));
    const ui::Rect d = s.t.window->getDefaultRect();
    const ui::Rect right = m.mHistogramDialog->window()->frame();
    // Only the right edge is compared, because aligning keeps the window's own width and works out
    // x from it.
    EXPECT_DOUBLE_EQ(right.maxX(), d.maxX()) << "right-aligned";
    const ui::Rect top = m.mColorBalanceDialog->getWindow()->frame();
    // The y axis points upwards, so maxY is the window's top edge.
    EXPECT_DOUBLE_EQ(top.maxY(), d.maxY()) << "top-aligned";
    // One saved on the display keeps its place: y counts down from the display's top.
    const ui::Rect kept = m.mToneBCDialog->window()->frame();
    EXPECT_DOUBLE_EQ(kept.origin.x, 30);
    // The stored y of 40 is the gap between the top of the display and the top of the window,
    // which this subtraction recovers.
    EXPECT_DOUBLE_EQ(display.size.height - kept.maxY(), 40);
    EXPECT_TRUE(m.mHistogramDialog->isHidden()) << "saved visible: shown by the next colour mode that uses it";
    EXPECT_TRUE(m.mToneBCDialog->isOpened());
}

TEST(adv_persist, AFavouriteWithoutDialogStatesMarksEveryDialogNeverOpenedAndMovesNone) {
    ColourTab s("1700");
    auto& m = s.m;
    m.histogramOpen(kNone);
    // A channel other than 0 is chosen first, to show that a missing state resets it and does not
    // merely leave it.
    m.mHistogramDialog->setSelectChanel(3);
    const ui::Rect before = m.mHistogramDialog->window()->frame();
    m.setImageDialogStates(cf::Dictionary::null());
    for (adjust::AdjustPanel* d : colourDialogs(m)) EXPECT_FALSE(d->hasOpened());
    EXPECT_EQ(m.mHistogramDialog->getSelectChanel(), 0);
    // The frame stays put because restoring stops at the opened mark, before any placing, although
    // a favourite's missing frame would otherwise move the window to the corner.
    EXPECT_EQ(m.mHistogramDialog->window()->frame(), before);
    // The states travel back the way they came.
    m.histogramOpen(kNone);
    m.histogramOpen(kNone);
    m.mHistogramDialog->setSelectChanel(2);
    const cf::Dictionary states = m.getImageDialogStates();
    EXPECT_EQ(states.size(), 6u);
    EXPECT_FALSE(states.contains("InfoDialog"));
    ColourTab t("1700");
    t.m.setImageDialogStates(states);
    EXPECT_TRUE(t.m.mHistogramDialog->hasOpened());
    EXPECT_EQ(t.m.mHistogramDialog->getSelectChanel(), 2);
    // Only the origin is compared: the colour dialogs do not take over a stored size, so the size
    // is not part of what a favourite brings back.
    EXPECT_EQ(t.m.mHistogramDialog->window()->frame().origin, m.mHistogramDialog->window()->frame().origin);
}

// ---- the hostile sample

TEST(adv_persist, TheHostileSampleKeepsEveryValueInItsTable) {
    ColourTab s("1700");
    auto& m = s.m;
    m.mADFDirection = 0;
    // A usable size is set beforehand, so that the last check can tell a rejected size from one
    // that was taken over.
    m.getPreviewView()->setVisiblePreviewSize_Pixel96({5100, 7020});
    m.setLastSetting(readFixtureDictionary(persistFixture("extend_hostile.xml")));
    EXPECT_EQ(m.mImageSource, 0) << "a source outside the table keeps the current one";
    // The stored -7 becomes 1, since the remainder -3 is raised by 4.
    EXPECT_EQ(m.mRotation, 1) << "-7 quarter turns";
    EXPECT_EQ(m.mADFDirection, 0);
    EXPECT_LE(static_cast<std::int32_t>(m.getCropList().size()), m.maxCropCount());
    for (const auto& crop : m.getCropList()) {
        EXPECT_TRUE(finite(crop->getInputRect_Pixel96()));
        EXPECT_GE(crop->getColorMode(), 0);
        EXPECT_LE(crop->getColorMode(), 6);
    }
    EXPECT_TRUE(finite(m.getTemplateCrop()->getInputRect_Pixel96()));
    EXPECT_LE(m.getTemplateCrop()->getColorMode(), 6);
    for (const ImgSrcSetting& r : m.mImgSrcSetting)
        for (std::int32_t mode : r.colorMode) EXPECT_TRUE(mode >= 0 && mode <= 6);
    // A channel outside 0 to 3 falls back to 0 and not to the dialog's present one.
    EXPECT_EQ(m.mToneBCDialog->getSelectChanel(), 0);
    EXPECT_TRUE(m.mToneBCDialog->getContentState() >= 0 && m.mToneBCDialog->getContentState() <= 2);
    for (adjust::AdjustPanel* d : colourDialogs(m)) {
        const ui::Rect f = d->window()->frame();
        EXPECT_TRUE(std::isfinite(f.origin.x) && std::isfinite(f.origin.y) && std::isfinite(f.size.width) &&
                    std::isfinite(f.size.height));
    }
    EXPECT_EQ(m.getPreviewView()->getVisiblePreviewSize_Pixel96().width, 5100) << "a size of 0 never reaches the base";
}

}  // namespace
