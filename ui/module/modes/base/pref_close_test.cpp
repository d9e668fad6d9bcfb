// The preferences dialog closed over a scan mode: Cancel and the error closes, the lamp-off time
// and the temporary folder passed on, 16-bit modes lowered, the automatic tone of the colour
// settings, and when a new preview is asked for.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"
#include "ui/module/settings/prefs_dialog.h"

namespace {

using namespace uim::standard::testing;

// The basic tab with a dialog made over its preferences; the working copy is what the user
// changes, close() ends the dialog as its buttons would and hands it to the mode.
struct Close {
    // Must stay before `m`: members are initialized in declaration order, and the reference is
    // bound to the mode that `t` owns.
    Tab t;
    ZEZ1800_StandardMode& m;
    explicit Close(const std::string& generation = "1500") : t(scannerOf(generation)), m(*t.mode) { t.show(); }
    // Replaces the mode's dialog and returns the data belonging to the new one. A reference from
    // an earlier open() belongs to the earlier dialog and should not be used after this call.
    ZEZ1800_PreferenceInfo& open(std::int32_t colorMode = 3) {
        m.mPrefsDialog = std::make_shared<ZEZ1800_PrefsDialog>();
        ZEZ1800_PrefsDialog& d = *m.mPrefsDialog;
        d.setColorMode(colorMode);
        d.setScannerInfo(t.info);
        d.createPreferenceDialog();
        d.setData(t.pref.get());
        return *d.getData();
    }
    void close(bool ok, bool error = false, std::int32_t errorType = 0) {
        m.mPrefsDialog->closePreferenceDialogWithCloseCode(ok ? 1 : 0, ok, error, errorType);
        // Cleared after the dialog has ended and before the mode handles the close, so tests count
        // only what preferenceDialogClose and the idle run after it post.
        t.posts.clear();
        m.preferenceDialogClose(0, m.mImageSource, false);
        t.driver.runUntilIdle();
    }
    std::shared_ptr<ZEZ1800_CropInfo> frame(std::int32_t colorMode, std::int32_t autoTone) {
        auto crop = m.createCropWithView({10, 10, 50, 50});
        crop->setColorMode(colorMode);
        crop->setAutoTone(autoTone);
        return crop;
    }
};

TEST(uim_pref_close, CancelChangesAndPostsNothing) {
    Close c;
    c.t.pref->setLampTime(5);
    ZEZ1800_PreferenceInfo& next = c.open();
    // Two preferences are changed, each of which would show after OK: the lamp time by its own
    // post, the gamma by a preview request where a preview exists.
    next.setLampTime(30);
    next.setMonitorGamma(2.2);
    c.close(false);
    EXPECT_TRUE(c.t.posts.empty());
    EXPECT_EQ(c.t.pref->getLampTime(), 5);
}

TEST(uim_pref_close, TheErrorClosesDisableOrCloseTheWindow) {
    // Type 1 stands for the types other than 2, which share one branch.
    for (const auto& [type, name] : {std::pair{2, "disableMainWindowControlPost"}, std::pair{1, "Click_CloseButton"}}) {
        Close c;
        c.open().setLampTime(30);
        c.close(false, true, type);
        // The whole list is compared, so an extra post fails as well as a missing one.
        ASSERT_EQ(c.t.names(), std::vector<std::string>{name});
        EXPECT_NE(c.t.pref->getLampTime(), 30) << "nothing taken over";
    }
}

TEST(uim_pref_close, TheMonitorGammaAloneAsksAPreviewWithoutScanOnlyWithAPreview) {
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        Close c;
        // Colour setting 0 and the switch off stay the same on both sides, so the colour steps ask
        // for nothing and the gamma is the only possible cause of the preview.
        c.t.pref->setColorSetting(3, 0);
        c.t.pref->setAlwaysAutoTone(false);
        // In the false pass the close still reaches the request, which then returns because the
        // mode has no preview.
        c.m.mHasPreview = preview;
        const auto crop = c.frame(3, 1);
        c.open().setMonitorGamma(2.2);
        c.close(true);
        EXPECT_EQ(c.t.count("Preview_Scan"), preview ? 1u : 0u);
        EXPECT_FALSE(c.m.getNeedScan());
        EXPECT_EQ(crop->getAutoTone(), 1) << "the automatic tone stays";
        EXPECT_DOUBLE_EQ(c.t.pref->getMonitorGamma(), 2.2) << "the mode's record holds the new preferences";
    }
}

TEST(uim_pref_close, SixteenBitsOffLowersTheDeepColourModes) {
    // Run with and without a preview because the lowering must not depend on one.
    for (const bool preview : {true, false}) {
        Close c;
        c.t.pref->setBitEnabled(true);
        c.m.mHasPreview = preview;
        const auto colour = c.frame(4, 0), gray = c.frame(2, 0), plain = c.frame(0, 0);
        // The template is not among the frames made above; it is lowered because forEveryCrop
        // visits it too.
        c.m.getTemplateCrop()->setColorMode(4);
        c.open().setBitEnabled(false);
        c.close(true);
        EXPECT_EQ(colour->getColorMode(), 3);
        EXPECT_EQ(gray->getColorMode(), 1);
        EXPECT_EQ(plain->getColorMode(), 0);
        EXPECT_EQ(c.m.getTemplateCrop()->getColorMode(), 3);
    }
}

// The first close goes from setting 1 to 0 with a preview, so the frames are toned by exposure:
// the plain one rises from 0 to 1, the manual one falls from 1 to 0.
TEST(uim_pref_close, BackToRecommendedColourWithAlwaysAutoToneTonesEveryFrameWithoutManualExposure) {
    Close c;
    c.t.pref->setColorSetting(3, 1);
    c.t.pref->setAlwaysAutoTone(true);
    c.m.mHasPreview = true;
    const auto automatic = c.frame(3, 0), manual = c.frame(3, 1);
    manual->setExposure(true);
    // A value other than 0, so that the later check can tell a reset from an untouched setting.
    automatic->setHistogram_Channel(2);
    c.open().setColorSetting(3, 0);
    c.close(true);
    EXPECT_EQ(automatic->getAutoTone(), 1);
    EXPECT_EQ(manual->getAutoTone(), 0);
    EXPECT_EQ(automatic->getHistogram_Channel(), 0) << "the tone settings are reset";
    EXPECT_EQ(c.t.count("Preview_Scan"), 1u);
    // And away from it: automatic tone off everywhere.
    c.open().setColorSetting(3, 2);
    // The record holds setting 0 since the first close, so this one compares 0 with 2 and takes
    // the branch that switches automatic tone off.
    c.close(true);
    EXPECT_EQ(automatic->getAutoTone(), 0);
    // One again and not two, because close() clears the posts of the round before.
    EXPECT_EQ(c.t.count("Preview_Scan"), 1u);
}

// The setting is 2 on both sides and the thumbnail size is unchanged, so the new switch reaches no
// crop and asks for neither preview nor remake.
TEST(uim_pref_close, AlwaysAutoToneAloneUnderNoColourMatchingDoesNothing) {
    Close c;
    c.t.pref->setColorSetting(3, 2);
    c.t.pref->setAlwaysAutoTone(false);
    c.m.mHasPreview = true;
    const auto crop = c.frame(3, 0);
    c.open().setAlwaysAutoTone(true);
    c.close(true);
    EXPECT_EQ(crop->getAutoTone(), 0);
    EXPECT_EQ(c.t.count("Preview_Scan"), 0u);
    // Under the recommended setting it tones the frames and makes their images again.
    Close r;
    r.t.pref->setColorSetting(3, 0);
    r.t.pref->setAlwaysAutoTone(false);
    r.m.mHasPreview = true;
    const auto other = r.frame(3, 0);
    r.open().setAlwaysAutoTone(true);
    r.close(true);
    EXPECT_EQ(other->getAutoTone(), 1);
    // No preview request, since here the switch sets only the remake flag.
    EXPECT_EQ(r.t.count("Preview_Scan"), 0u);
}

TEST(uim_pref_close, TheLampTimeAndTheTemporaryFolderArePassedOn) {
    Close c;
    const std::string folder = ::testing::TempDir();
    // Differs from the chosen folder, so a wrong fall-back to the default would fail the last
    // check.
    c.m.setDefaultTempPath(folder + "default");
    c.t.pref->setTempPath(std::string("/old"));
    ZEZ1800_PreferenceInfo& next = c.open();
    // Counted from the current time, so the value differs whatever the record starts with.
    next.setLampTime(c.t.pref->getLampTime() + 10);
    next.setTempPath(folder);
    c.close(true);
    // The order counts too: the lamp time is posted before the folder.
    ASSERT_EQ(c.t.names(), (std::vector<std::string>{"Set_ShutOffLampTime", "Set_TemporaryFolder"}));
    EXPECT_EQ(c.t.posts[0].object, &c.t.module);
    EXPECT_EQ(c.t.posts[1].object, static_cast<const void*>(&c.m)) << "the folder with the mode as object";
    EXPECT_EQ(*c.t.posts[1].userInfo.get("TempFolder").string(), folder);
}

TEST(uim_pref_close, AnUnwritableNewFolderPostsTheDefaultOne) {
    Close c;
    const std::string fallback = ::testing::TempDir();
    c.m.setDefaultTempPath(fallback);
    // The old folder equals the default, yet one post is expected: the close compares the old path
    // with the one typed in the dialog, before the fall-back replaces it.
    c.t.pref->setTempPath(fallback);
    c.open().setTempPath(std::string("/no/such/folder"));
    c.close(true);
    ASSERT_EQ(c.t.count("Set_TemporaryFolder"), 1u);
    EXPECT_EQ(*c.t.posts.back().userInfo.get("TempFolder").string(), fallback);
    EXPECT_EQ(c.t.pref->getTempPath(), fallback) << "the preferences keep the folder in use";
}

// The basic tab's Preferences button: the dialog runs, OK, and the close takes the working copy
// over once (one lamp-time post), after the modal bracket.
TEST(uim_pref_close, TheBasicTabsDialogEndsInTheClose) {
    Close c;
    c.t.pref->setLampTime(5);
    // Has to be registered before preferenceDialogOpen, which returns only after the modal dialog
    // has ended.
    c.t.driver.onModal([](ui::Window* w) { return w && ui::testing::Finder::byIdentifier(w, "mOkBtn"); },
                       [&](ui::testing::Driver& d) {
                           ui::Window* w = ui::App().modalWindow();
                           c.m.mPrefsDialog->getData()->setLampTime(20);
                           d.click(w, ui::testing::Finder::centre(ui::testing::Finder::byIdentifier(w, "mOkBtn")));
                       });
    c.t.window()->orderFront();
    // Clears what showing the window posted, so that the counts below belong to the dialog's run.
    c.t.posts.clear();
    recordedCalls(c.m).clear();
    c.m.preferenceDialogOpen(ns::Notification{}, false);
    EXPECT_EQ(c.t.pref->getLampTime(), 20);
    EXPECT_EQ(c.t.count("Set_ShutOffLampTime"), 1u);
    const auto& calls = recordedCalls(c.m);
    const auto closed = std::find(calls.begin(), calls.end(), "closeModalDialog");
    // The search starts at the end of the modal run, so this one check proves both calls and their
    // order; if the first is missing, it starts at the end and fails.
    EXPECT_NE(std::find(closed, calls.end(), "preferenceDialogClose"), calls.end());
    EXPECT_FALSE(c.m.mPrefsDialog);
}

}  // namespace
