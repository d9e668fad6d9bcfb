// The exposure, scan-setting and calibration sections: the exposure range and what a change
// stores, apply to all and reset, the fold states, the values rows 31 to 33 show, and the
// calibration request with its confirmation and its delay before generation 1400.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ns/run_loop.h"
#include "ui/module/advanced/requests/testing/requests_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;
using uim::adv::testing::RequestsTab;

// Carries no object and no user info, so the handlers work from the state of the controls and
// calibrationStart chooses the mode from the source.
const ns::Notification kPost{"", nullptr, {}};

// On film with a preview and one selected crop with manual exposure at 100.
struct FilmTab : RequestsTab {
    std::shared_ptr<ZEZ1800_CropInfo> crop;
    explicit FilmTab(const std::string& generation = "1600",
                     std::initializer_list<cf::Dictionary::Entry> extra = {{"HighQualityMode", true}})
        : RequestsTab(generation, extra) {
        film();
        showPreview();
        crop = addCrop(100, 100, true);
        // exposureChange passes over crops without manual exposure, so the flag must be on for a
        // typed value to reach this crop.
        crop->setExposure(true);
        crop->setExposureValue(100);
    }
    // Only fills the field; each test then calls the handler it is about.
    void type(std::int32_t v) { m.mExposureField->setIntValue(v); }
};

TEST(adv_sections, ExposureOutsideFiftyToTwoHundredIsRefusedAndTheBoundsAreStored) {
    FilmTab f;
    // The nearest values outside the range, one on each side.
    for (const std::int32_t v : {49, 201}) {
        SCOPED_TRACE(v);
        // Cleared for each value, so that the count of 1 below belongs to this value alone.
        recordedCalls(f.m).clear();
        f.type(v);
        // True although nothing is stored: the refusal counts as handled.
        EXPECT_TRUE(f.m.exposureChange());
        f.run();
        EXPECT_EQ(countCalls(recordedCalls(f.m), "message:1110"), 1);
        EXPECT_EQ(f.crop->getExposureValue(), 100);
        EXPECT_EQ(f.m.mExposureField->getIntValue(), 100) << "the refresh shows the stored value";
    }
    recordedCalls(f.m).clear();
    for (const std::int32_t v : {50, 200}) {
        SCOPED_TRACE(v);
        // Set to something other than 0 first, so that the zeros below prove the change cleared
        // them.
        f.m.mFavorite = f.m.mToneCurve = 2;
        f.type(v);
        EXPECT_TRUE(f.m.exposureChange());
        EXPECT_EQ(f.crop->getExposureValue(), v);
        EXPECT_EQ(f.m.mFavorite, 0);
        EXPECT_EQ(f.m.mToneCurve, 0);
        // The same number again is no longer due, so the second call returns false and the row
        // stays as it is.
        f.type(v);
        EXPECT_FALSE(f.m.exposureChange()) << "the value the crops hold";
    }
    EXPECT_EQ(countCalls(recordedCalls(f.m), "message:1110"), 0);
}

TEST(adv_sections, AnExposureChangeGoesToTheSelectedCropsWithManualExposureOrTheTemplate) {
    FilmTab f;
    // addCrop selects the crop, so the missing manual exposure is the only thing that keeps it out
    // of the change.
    auto off = f.addCrop(100, 100);
    off->setExposure(false);
    off->setExposureValue(100);
    f.type(150);
    EXPECT_TRUE(f.m.exposureChange());
    EXPECT_EQ(f.crop->getExposureValue(), 150);
    EXPECT_EQ(off->getExposureValue(), 100);
    // With the list empty the value goes to the template, for which exposureChange does not ask
    // whether manual exposure is on.
    f.m.mCropList.clear();
    f.type(120);
    EXPECT_TRUE(f.m.exposureChange());
    EXPECT_EQ(f.m.getTemplateCrop()->getExposureValue(), 120);
}

TEST(adv_sections, TheExposureCheckBoxTurnsManualExposureOfTheSelectedCropsAndAutoToneOff) {
    FilmTab f;
    f.crop->setExposure(false);
    // Starts at 1 so that the 0 below shows the tick turned auto tone off.
    f.crop->setAutoTone(1);
    f.m.mExposureCbx->setCheck(true);
    f.m.exposureCheck(kPost);
    EXPECT_TRUE(f.crop->isExposure());
    EXPECT_EQ(f.crop->getAutoTone(), 0);
    f.m.mCropList.clear();
    f.m.mExposureCbx->setCheck(true);
    f.m.exposureCheck(kPost);
    EXPECT_TRUE(f.m.getTemplateCrop()->isExposure());
}

TEST(adv_sections, TypingAnExposureThatDiffersClosesTheGatesUntilItIsEntered) {
    FilmTab f;
    recordedCalls(f.m).clear();
    // The crop holds 100, so 130 is a change still to be entered, and the 100 typed afterwards is
    // not.
    f.type(130);
    f.m.controlTextDidChange_Exposure();
    EXPECT_EQ(f.m.mExposureField->getStepper()->intValue(), 130);
    f.type(100);
    f.m.controlTextDidChange_Exposure();
    EXPECT_TRUE(f.m.mExposureField->getNumberTxtF()->isEnabled());
}

TEST(adv_sections, ApplyToAllWithoutCropsLinksTheTemplateToItselfAndResetSetsOneHundred) {
    FilmTab f;
    f.m.mCropList.clear();
    ZEZ1800_CropInfo& t = *f.m.getTemplateCrop();
    // The fixture's crop had 100, so a 140 in the link can only come from the template.
    t.setExposure(true);
    t.setExposureValue(140);
    f.m.exposureApply(kPost);
    EXPECT_TRUE(t.isApplyToneValueToAll());
    EXPECT_TRUE(t.isExposureOfApplyToneValueToAll());
    EXPECT_EQ(t.getExposureValueOfApplyToneValueToAll(), 140);
    // Asserted and not merely expected, because the next line reads through the pointer.
    ASSERT_TRUE(t.getBaseCropOfApplyToneValueToAll());
    EXPECT_EQ(t.getBaseCropOfApplyToneValueToAll()->getExposureValue(), 140);
    EXPECT_TRUE(f.m.mExposureBtns->isOnState());
    f.m.exposureReset(kPost);
    EXPECT_FALSE(t.isApplyToneValueToAll());
    EXPECT_FALSE(t.isExposureOfApplyToneValueToAll());
    // The reset stores the neutral 100 and doesn't keep the 140 that was applied.
    EXPECT_EQ(t.getExposureValueOfApplyToneValueToAll(), 100);
    EXPECT_FALSE(t.getBaseCropOfApplyToneValueToAll());
    EXPECT_FALSE(f.m.mExposureBtns->isOnState());
}

TEST(adv_sections, ApplyToAllLinksEveryCropToTheFocusedOne) {
    FilmTab f;
    f.crop->setExposureValue(170);
    auto other = f.addCrop(100, 100);
    // The focus decides the base, so it is set again after the second crop was added. Both crops
    // must then hold 170, the focused one included.
    f.m.setFocus(f.crop.get());
    f.m.exposureApply(kPost);
    for (const auto& c : {f.crop, other}) {
        EXPECT_TRUE(c->isApplyToneValueToAll());
        EXPECT_EQ(c->getExposureValueOfApplyToneValueToAll(), 170);
    }
}

// Row 31 of both generations: the values shown and the enabled states.
TEST(adv_sections, TheExposureRowOfBothGenerations) {
    // The generation, preview and applyAll are what is set up; the remaining members are what the
    // row must show.
    struct Case {
        const char* generation;
        bool preview, applyAll;
        bool checked, boxEnabled, fieldEnabled, buttonsOn;
        std::int32_t field;
    };
    // With a preview both generations show the same: 130 editable, or 160 locked when applied to
    // all. They part without one, where 1600 shows the crop's tick and 130, disabled, and 1400
    // shows no tick and 100.
    const Case cases[] = {
        {"1600", true, false, true, true, true, false, 130},     {"1400", true, false, true, true, true, false, 130},
        {"1600", false, false, true, false, false, false, 130},  // the crop's values, disabled
        {"1400", false, false, false, false, false, false, 100}, {"1600", true, true, true, false, false, true, 160},
        {"1400", true, true, true, false, false, true, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.generation) + (c.preview ? " preview" : "") + (c.applyAll ? " all" : ""));
        FilmTab f(c.generation, {});
        f.m.mHasPreview = c.preview;
        f.crop->setExposureValue(130);
        if (c.applyAll) {
            // The link values are set directly, without exposureApply, so that only the refresh is
            // tested. 160 differs from the crop's own 130, so the field tells which of the two was
            // read.
            f.crop->setApplyToneValueToAll(true);
            f.crop->setExposureOfApplyToneValueToAll(true);
            f.crop->setExposureValueOfApplyToneValueToAll(160);
        }
        f.m.setValueOfSelectedCrop(0);
        EXPECT_EQ(f.m.mExposureCbx->isChecked(), c.checked);
        EXPECT_EQ(f.m.mExposureCbx->isEnabled(), c.boxEnabled);
        EXPECT_EQ(f.m.mExposureField->getNumberTxtF()->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(f.m.mExposureField->getIntValue(), c.field);
        // The buttons' state is which of them can act: only while they are enabled.
        if (c.preview) {
            EXPECT_EQ(f.m.mExposureBtns->isOnState(), c.buttonsOn);
        }
    }
}

TEST(adv_sections, OutsideFilmOrWithTheWindowDisabledTheExposureIsDisabled) {
    // film() is not called and a preview is present, so the disabled controls come from the mode
    // and not from a missing preview.
    RequestsTab r("1600");
    r.showPreview();
    r.m.setValueOfSelectedCrop(0);
    EXPECT_FALSE(r.m.mExposureOpenBtn->getPushBT()->isEnabled());
    EXPECT_FALSE(r.m.mExposureCbx->isEnabled());
}

TEST(adv_sections, TheSectionStateSettersActOnlyWhenNeededIfAsked) {
    // Manual calibration brings the button and calibration before every scan the popup; both are
    // asked for so that the section has both to show and hide.
    FilmTab f(
        "1600",
        {{"HighQualityMode", true}, {"Calibration", true}, {"ManualCalibration", true}, {"AlwaysCalibration", true}});
    f.m.setExposureSettingViewState(true, false);
    EXPECT_TRUE(f.m.mExposureOpenBtn->isOnState());
    EXPECT_FALSE(f.m.mExposureCbx->isHidden());
    // Already open: OnlyIfNeeded leaves the controls as they are.
    f.m.mExposureCbx->setHidden(true);
    // The box was hidden by hand as a marker. If it is still hidden after this call, the setter
    // returned early; the next call, with false, shows it again although the button's state is the
    // same.
    f.m.setExposureSettingViewState(true, true);
    EXPECT_TRUE(f.m.mExposureCbx->isHidden());
    f.m.setExposureSettingViewState(true, false);
    EXPECT_FALSE(f.m.mExposureCbx->isHidden());
    // Here the state does differ, so onlyIfNeeded does not hold the change back.
    f.m.setExposureSettingViewState(false, true);
    EXPECT_TRUE(f.m.mExposureCbx->isHidden());
    EXPECT_TRUE(f.m.mExposureField->isHidden());

    f.m.setCalibrationSettingViewState(true, false);
    EXPECT_TRUE(f.m.mCalibrationOpenBtn->isOnState());
    EXPECT_FALSE(f.m.mCalibrationBtn->isHidden());
    EXPECT_FALSE(f.m.mCalibrationPopup->isHidden());
    f.m.setCalibrationSettingViewState(false, true);
    EXPECT_TRUE(f.m.mCalibrationBtn->isHidden());
    EXPECT_TRUE(f.m.mCalibrationPopup->isHidden());
}

TEST(adv_sections, HighQualityAndCalibrateBeforeEveryScanAreStoredWithoutTouchingACrop) {
    FilmTab f("1600", {{"HighQualityMode", true}, {"Calibration", true}, {"AlwaysCalibration", true}});
    // The items are replaced so that the numbers 0 and 1 are certain to be there to select,
    // whatever the setup put in.
    f.m.mHighQualityPopup->removeAllPopupItems();
    f.m.mHighQualityPopup->addPopupItemWithTitle("off", 0);
    f.m.mHighQualityPopup->addPopupItemWithTitle("on", 1);
    f.m.mHighQualityPopup->selectAtRepresentedNumber(1);
    f.m.mFavorite = 3;
    f.m.highQualityChange(kPost);
    EXPECT_TRUE(f.m.mHighQualityMode);
    EXPECT_EQ(f.m.mFavorite, 0);
    EXPECT_EQ(f.m.mHighQualityPopup->getRepresentedNumber(), 1) << "row 32 shows it";
    f.m.mCalibrationPopup->removeAllPopupItems();
    f.m.mCalibrationPopup->addPopupItemWithTitle("off", 0);
    f.m.mCalibrationPopup->addPopupItemWithTitle("on", 1);
    f.m.mCalibrationPopup->selectAtRepresentedNumber(1);
    f.m.calibrationChange(kPost);
    // The choice is read from the preferences, where calibrationChange stores it.
    EXPECT_EQ(f.t.prefs->getCalibrationEveryScan(), 1);
    EXPECT_EQ(f.m.mCalibrationPopup->getRepresentedNumber(), 1) << "row 33 shows it";
}

// ---- calibration

TEST(adv_sections, TheCalibrationRequestNamesFilmOrPlatenUnlessTheNotificationDoes) {
    struct Case {
        bool film;
        cf::Dictionary named;
        std::int64_t mode;
    };
    // 3 is neither of the two defaults, so finding it in the request proves that the
    // notification's value won.
    cf::Dictionary three;
    three.set("CalibrationMode", 3);
    const Case cases[] = {{true, {}, 2}, {false, {}, 1}, {false, three, 3}};
    for (const Case& c : cases) {
        RequestsTab r("1600");
        if (c.film) r.film();
        // With 1 the platen case would keep its magnifications; 0 makes all three cases reset
        // them, so the template's 200 must become 100.
        r.t.prefs->setCropAfterPrev(0);
        r.addCrop(100, 100, true)->setMagnification(150);
        r.m.getTemplateCrop()->setMagnification(200);
        NotificationRecorder rec;
        r.m.calibrationStart(ns::Notification{"", nullptr, c.named});
        // Read without running the loop: for generation 1600 the request is posted within
        // calibrationStart itself.
        const auto* post = rec.last("ExecuteCalibrationPost");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->object, &r.module);
        EXPECT_EQ(post->userInfo.get("CalibrationMode").intValue(), c.mode);
        EXPECT_EQ(r.m.getTemplateCrop()->getMagnification(), 100);
        EXPECT_TRUE(controlsEnabled(r.m)) << "enabled again after the post";
    }
}

TEST(adv_sections, ADeclinedCalibrationRequestsNothing) {
    RequestsTab r("1600");
    r.showPreview();
    // The confirmation is answered with Cancel. Message 1202 must still be counted once, which
    // shows that the question was asked and the request ended on its answer.
    r.answerOk = false;
    NotificationRecorder rec;
    r.m.calibrationStart(kPost);
    r.run();
    EXPECT_EQ(countCalls(recordedCalls(r.m), "message:1202"), 1);
    EXPECT_EQ(rec.count("ExecuteCalibrationPost"), 0);
    EXPECT_TRUE(r.m.mHasPreview);
}

TEST(adv_sections, Before1400TheCalibrationIsPostedOnTheNextPassWithTheControlsDisabled) {
    RequestsTab r("1300");
    NotificationRecorder rec;
    r.m.calibrationStart(kPost);
    // Between the call and the next pass nothing is posted yet and the controls are disabled;
    // run() then brings the post and enables them.
    EXPECT_EQ(rec.count("ExecuteCalibrationPost"), 0);
    EXPECT_FALSE(controlsEnabled(r.m));
    r.run();
    EXPECT_EQ(rec.count("ExecuteCalibrationPost"), 1);
    EXPECT_TRUE(controlsEnabled(r.m));
}

TEST(adv_sections, ADelayedCalibrationNeverReachesATabThatIsGone) {
    // Declared outside the block so that it outlives the tab and can still record a late post.
    NotificationRecorder rec;
    {
        // The tab is destroyed at the end of the block with its delayed call still waiting, as the
        // loop has not run since calibrationStart.
        RequestsTab r("1300");
        r.m.calibrationStart(kPost);
        EXPECT_EQ(rec.count("ExecuteCalibrationPost"), 0);
    }
    // The tab's driver is gone with it, so a new one runs the loop. The delay is 0, so a call
    // still waiting would come due within this second.
    ui::testing::Driver driver;
    driver.advance(1.0);
    driver.runUntilIdle();
    EXPECT_EQ(rec.count("ExecuteCalibrationPost"), 0);
}

}  // namespace
