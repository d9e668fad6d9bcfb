// The multi-scan tab's behaviour: the source and destination choice with the input-source post,
// the pictures, showing and hiding the narrowed window, the kept settings, enabling, help and the
// one-button scan request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "ui/module/modes/multiscan/testing/multiscan_fixture.h"

namespace {

using namespace uim::multiscan::testing;

// Picks the input-source posts out of everything recorded, in posting order, so a case can check
// both how many there were and what they carried.
std::vector<cf::Dictionary> inputSources(const Tab& t) {
    std::vector<cf::Dictionary> v;
    for (const Post& p : t.posts)
        if (p.name == "changeInputSourcePost") v.push_back(p.userInfo);
    return v;
}

// The cases run in order on one tab, and each starts from the source the previous one chose.
// Moving or removing a case changes what the next should post.
TEST(uim_multiscan_mode, SourceChangesPostTheInputSourceOnlyWhenTheScannersSourceChanges) {
    Tab t(scanner(1300), olderMenus(5));
    ASSERT_EQ(t.mode->getImageSourceNumber(), 5);
    struct Case {
        int to;
        std::vector<int> posted;
    };
    // 5 → 6: once, 4; 6 → 1: 0; 1 → 3: nothing; 3 → 5: 3; 5 → 2: 0; the same number again: nothing.
    for (const Case& c : {Case{6, {4}}, Case{1, {0}}, Case{3, {}}, Case{5, {3}}, Case{2, {0}}, Case{2, {}}}) {
        SCOPED_TRACE(c.to);
        // Cleared for each case, so the count covers that one change of source.
        t.posts.clear();
        t.choose(*t.mode->getImgSrcPopup(), c.to);
        const auto posted = inputSources(t);
        ASSERT_EQ(posted.size(), c.posted.size());
        // The size was asserted just before, so indexing c.posted is within bounds.
        for (std::size_t i = 0; i < posted.size(); ++i) EXPECT_EQ(posted[i].get("InputSource").intValue(), c.posted[i]);
        EXPECT_EQ(t.mode->getImageSourceNumber(), c.to);
        for (const Post& p : t.posts) EXPECT_EQ(p.object, &t.module) << "the module is the post's object";
    }
}

// The destination picture depends on both choices: 4/3 gives 6 + 1 = 7, 3/0 gives 0, 1/1 gives 2 +
// 1 = 3, 0/2 gives 4 and 2/2 gives 4 + 1 = 5.
TEST(uim_multiscan_mode, ThePicturesFollowSourceAndDestination) {
    Tab t(scanner(1300), olderMenus(4, 0));
    const auto shown = [&](const std::shared_ptr<NoFocusImageViewC1400>& view) { return view->image(); };
    struct Case {
        int source, destination, sourcePicture, destinationPicture;
    };
    // The pairs reach each of the four destinations, and sources both with and without the added
    // 1.
    for (const Case& c : {Case{4, 3, 4, 7}, Case{3, 0, 3, 0}, Case{1, 1, 1, 3}, Case{0, 2, 0, 4}, Case{2, 2, 2, 5}}) {
        SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.destination));
        t.choose(*t.mode->getImgSrcPopup(), c.source);
        t.choose(*t.mode->getDstPopup(), c.destination);
        EXPECT_EQ(shown(t.mode->mImgSrcView->getImageView()), t.mode->mImgSrcView->imageAt(c.sourcePicture));
        EXPECT_EQ(shown(t.mode->mDstView->getImageView()), t.mode->mDstView->imageAt(c.destinationPicture));
        // Compares with the picture loaded by name as well, which ties the index in the view to
        // the numbered file.
        EXPECT_TRUE(samePicture(
            shown(t.mode->mDstView->getImageView()),
            ZEZ1800_MultiScanMode::getImageFromFile("MsDestination" + std::to_string(c.destinationPicture) + ".icns")));
        // Two missing pictures would compare equal above, so the picture must also exist.
        EXPECT_TRUE(shown(t.mode->mDstView->getImageView()));
    }
}

TEST(uim_multiscan_mode, ShowingNarrowsTheWindowKeepingItsRightEdgeAndHidingRestoresItOnce) {
    Tab t(scanner(1400, {"ADF"}));
    ZEZ1800_MainWindow* w = t.window();
    // Gives the maximum a known value, so the check after hiding can tell a restored limit from a
    // leftover one.
    w->setMaxSize(ui::Size{3000, 2000});
    const ui::Rect before = w->frame();
    ASSERT_EQ(before.size.width, 900);
    t.mode->setUserSpaceScaleFactor(1.0);
    t.mode->showTab();
    EXPECT_EQ(w->frame().size.width, 350);
    // The window narrows from the left: 900 - 350 = 550 goes onto the origin and the right edge
    // stays.
    EXPECT_EQ(w->frame().maxX(), before.maxX());
    EXPECT_EQ(w->frame().origin.y, before.origin.y);
    EXPECT_EQ(t.mode->getHiddenWidth(), 550);
    EXPECT_EQ(t.mode->getOldRect(), w->frame());
    // Only the widths are pinned to 350; the minimum height 638 and the maximum height 2000 come
    // through unchanged.
    EXPECT_EQ(w->minSize(), (ui::Size{350, 638}));
    EXPECT_EQ(w->maxSize(), (ui::Size{350, 2000}));
    EXPECT_TRUE(t.preview->getFrameView()->isHidden());
    // Without the guard in showTab, this second call would compute 350 - 350 = 0 and the window
    // could not get its width back.
    t.mode->showTab();
    EXPECT_EQ(t.mode->getHiddenWidth(), 550) << "shown again: the width to give back is kept";

    EXPECT_TRUE(t.mode->hiddenTab());
    EXPECT_EQ(w->frame(), before);
    EXPECT_EQ(w->minSize(), (ui::Size{850, 638}));
    EXPECT_EQ(w->maxSize(), (ui::Size{3000, 2000}));
    EXPECT_EQ(t.mode->getHiddenWidth(), 0);
    EXPECT_FALSE(t.preview->getFrameView()->isHidden());
    // mHiddenWidth is 0 by now, so the second call skips the frame; otherwise the window would be
    // changed again.
    EXPECT_TRUE(t.mode->hiddenTab());
    EXPECT_EQ(w->frame(), before) << "hiding twice changes nothing the second time";
}

TEST(uim_multiscan_mode, KeptSettingsByGenerationAndFeatures) {
    {
        // The scanner has a feeder but no two-sided one, so the duplex key is left out of the kept
        // settings.
        Tab t(scanner(1400, {"ADF"}));
        t.mode->mShowResult = true;
        const cf::Dictionary kept = t.mode->getLastSetting();
        EXPECT_EQ(kept.size(), 1u) << "a one-sided feeder: only the result flag";
        EXPECT_TRUE(kept.get("ShowResult").boolValue());
    }
    {
        // Adding the recommended processing brings in its key, even though its flag is still
        // false: a key is written for the feature, not for a set flag.
        Tab t(scanner(1400, {"ADF", "RecommendedImageProc"}));
        const cf::Dictionary kept = t.mode->getLastSetting();
        EXPECT_EQ(kept.size(), 2u);
        EXPECT_TRUE(kept.contains("ShowResult") && kept.contains("RecommendedImageProc"));
    }
    {
        // With both features the kept settings hold three entries. 1700 takes the same branch as
        // 1400, because the test is for that generation or later.
        Tab t(scanner(1700, {"ADF", "TwoSidedADF", "RecommendedImageProc"}));
        cf::Dictionary kept;
        kept.set("DuplexADF", true);
        kept.set("RecommendedImageProc", true);
        t.mode->setLastSetting(kept);
        EXPECT_TRUE(t.mode->getDuplexADF());
        EXPECT_TRUE(t.mode->mDuplexADFCbx->isChecked());
        EXPECT_FALSE(t.mode->getShowResult()) << "a missing key reads NO";
        EXPECT_EQ(t.mode->getLastSetting().size(), 3u);
    }
    {
        // Before 1400 the kept settings carry the source and destination numbers in place of the
        // two feature flags.
        Tab t(scanner(1300), olderMenus(1, 2));
        cf::Dictionary kept;
        kept.set("ImageSource", 4);
        kept.set("Destiation", 3);
        kept.set("ShowResult", true);
        t.mode->setLastSetting(kept);
        EXPECT_EQ(t.mode->getImageSourceNumber(), 4);
        EXPECT_EQ(t.mode->getDestinationNumber(), 3);
        // The pop-up is checked as well as the field, since setLastSetting must also bring the
        // controls up to date.
        EXPECT_EQ(t.mode->getImgSrcPopup()->getRepresentedNumber(), 4);
        const cf::Dictionary back = t.mode->getLastSetting();
        EXPECT_EQ(back.get("Destiation").intValue(), 3) << "spelled as stored";
        EXPECT_FALSE(back.contains("Destination"));
        // A missing key reads 0; a number the menus do not offer keeps the default.
        cf::Dictionary odd;
        odd.set("Destiation", 9);
        // Puts the destination back to 2 first. Otherwise the 3 taken from the settings above
        // would still be there, as a refused number leaves the field alone.
        t.mode->setDefaultSetting(olderMenus(1, 2));
        t.mode->setLastSetting(odd);
        // The default source was 1, yet the missing key reads as 0, which the menu offers, so 0
        // replaces it.
        EXPECT_EQ(t.mode->getImageSourceNumber(), 0);
        EXPECT_EQ(t.mode->getDestinationNumber(), 2);
        EXPECT_EQ(t.mode->getDstPopup()->getRepresentedNumber(), 2);
        EXPECT_FALSE(t.mode->getShowResult());
    }
}

// Runs setDefaultSetting with a null dictionary, which is what makes it turn to the file.
TEST(uim_multiscan_mode, DefaultsFromTheModelFileOrFixed) {
    const ql_testing::TempFolder folder("uim-multiscan");
    const std::string path = folder / "QLTEST.xml";
    cf::Dictionary root;
    cf::Dictionary multi = olderMenus(3, 1);
    // The default file uses the key ScanResult, unlike the ShowResult of the kept settings.
    multi.set("ScanResult", true);
    root.set("MultiScanMode", multi);
    ASSERT_TRUE(cf::writePlistFile(path, cf::Value(root)));
    Tab t(scanner(1300), olderMenus());
    t.mode->setDefaultSettingFilePath(path);
    t.mode->setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(t.mode->getImageSourceNumber(), 3);
    EXPECT_EQ(t.mode->getDestinationNumber(), 1);
    EXPECT_TRUE(t.mode->getShowResult());
    EXPECT_TRUE(t.mode->mResultCbx->isChecked());
    // The mode still holds 3, 1 and true from the first file. Getting 0, 2 and false shows that
    // the fields are reset when the file cannot be read.
    t.mode->setDefaultSettingFilePath(folder / "missing.xml");
    t.mode->setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(t.mode->getImageSourceNumber(), 0);
    EXPECT_EQ(t.mode->getDestinationNumber(), 2);
    EXPECT_FALSE(t.mode->getShowResult());
}

TEST(uim_multiscan_mode, TheRecommendedBoxFollowsTheColourSettingButKeepsItsFlag) {
    Tab t(scanner(1400, {"ADF", "RecommendedImageProc"}));
    cf::Dictionary kept;
    kept.set("RecommendedImageProc", true);
    t.mode->setLastSetting(kept);
    EXPECT_TRUE(t.mode->mRecommendImageSettingCbx->isChecked());
    // Moves the colour setting away from 0, the value under which the recommended processing may
    // apply.
    t.pref->setColorSetting(3, 1);
    t.mode->preferenceInfoIsUpdate();
    EXPECT_FALSE(t.mode->mRecommendImageSettingCbx->isChecked());
    EXPECT_FALSE(t.mode->mRecommendImageSettingCbx->isEnabled());
    // The box is off but the settings to keep still say true, because they are taken from the flag
    // and not from the box.
    EXPECT_TRUE(t.mode->getLastSetting().get("RecommendedImageProc").boolValue());
    t.pref->setColorSetting(3, 0);
    t.mode->preferenceInfoIsUpdate();
    EXPECT_TRUE(t.mode->mRecommendImageSettingCbx->isChecked());
}

TEST(uim_multiscan_mode, TheCheckBoxesCopyTheirState) {
    Tab t(scanner(1700, {"ADF", "TwoSidedADF", "RecommendedImageProc"}));
    // Pairs each box with the getter of the flag it should change, so a notification wired to the
    // wrong handler would show up.
    for (auto [box, flag] :
         {std::pair{t.mode->mDuplexADFCbx.get(), &ZEZ1800_MultiScanMode::getDuplexADF},
          {t.mode->mRecommendImageSettingCbx.get(), &ZEZ1800_MultiScanMode::getRecommendImageSetting},
          {t.mode->mResultCbx.get(), &ZEZ1800_MultiScanMode::getShowResult}}) {
        box->setCheck(true);
        // setCheck changes only the box; the action sends the notification that makes the mode
        // copy the state.
        box->checkBoxAction();
        EXPECT_TRUE((t.mode.get()->*flag)());
        // Switched both ways, so a flag that merely happened to have the right value cannot pass.
        box->setCheck(false);
        box->checkBoxAction();
        EXPECT_FALSE((t.mode.get()->*flag)());
    }
}

TEST(uim_multiscan_mode, EnablingCoversTheWindowAndAClosingWindowIsLeftAlone) {
    Tab t(scanner(1400, {"ADF"}));
    t.mode->setEnabledAllControl(false);
    EXPECT_FALSE(t.window()->isEnabled());
    EXPECT_FALSE(t.mode->mScanBtn->getColorPushBT()->isEnabled());
    EXPECT_FALSE(t.prefsBtn->getPushBT()->isEnabled());
    ASSERT_TRUE(t.mode->mDisabledView);
    // The cover has to sit in the content view itself in order to lie over the controls.
    EXPECT_EQ(t.mode->mDisabledView->superview(), t.window()->contentView());
    EXPECT_FALSE(t.mode->mScanBtn->getColorPushBT()->hasToolTip()) << "a disabled control has no tool tip";
    t.mode->setEnabledAllControl(true);
    EXPECT_TRUE(t.window()->isEnabled());
    EXPECT_TRUE(t.mode->mHelpBtn->getIconBT()->isEnabled());
    // Enabling drops the cover completely, so the next disabling creates a fresh one.
    EXPECT_FALSE(t.mode->mDisabledView);
    EXPECT_EQ(t.mode->mScanBtn->getColorPushBT()->toolTip(), "Scans the documents automatically.");

    // The controls were enabled just before, so finding them still enabled proves that the call
    // returned early.
    t.window()->setCloseFlg(true);
    t.mode->setEnabledAllControl(false);
    EXPECT_TRUE(t.window()->isEnabled()) << "nothing happens while the window closes";
    EXPECT_TRUE(t.mode->mScanBtn->getColorPushBT()->isEnabled());
    // The flag is cleared again so that it cannot affect the main-window checks that follow.
    t.window()->setCloseFlg(false);

    t.mode->setEnabledMainWindow(false);
    EXPECT_FALSE(t.window()->isEnabledSystemBtn());
    ASSERT_TRUE(t.mode->mWindowMaskView);
    // 18 is 2 + 16, the platform's flexible width and flexible height together.
    EXPECT_EQ(t.mode->mWindowMaskView->autoresizingMask(), 18u);
    t.mode->setEnabledMainWindow(true);
    EXPECT_TRUE(t.window()->isEnabledSystemBtn());
    EXPECT_FALSE(t.mode->mWindowMaskView);
}

// 1700 and 1500 lie on either side of the condition in postHelp: the first logs each help action
// before opening the help, the second only opens it.
TEST(uim_multiscan_mode, HelpPostsTheUsageLogFirstFrom1700) {
    for (int generation : {1700, 1500}) {
        SCOPED_TRACE(generation);
        Tab t(scanner(generation, {"ADF"}));
        t.mode->mHelpBtn->HelpBTAction();
        t.mode->mHowtoPutBtn->HowToPutBTAction();
        const std::vector<std::string> expected =
            generation >= 1700 ? std::vector<std::string>{"setALMUserInterfaceData", "OpenHelpBookPost",
                                                          "setALMUserInterfaceData", "OpenHelpBookPost"}
                               : std::vector<std::string>{"OpenHelpBookPost", "OpenHelpBookPost"};
        EXPECT_EQ(t.names(), expected);
        // From 1700 on, index 0 is the log post and index 1 the first help post; before that, the
        // help post comes first.
        const Post& open = generation >= 1700 ? t.posts[1] : t.posts[0];
        EXPECT_EQ(open.object, t.mode.get());
        EXPECT_EQ(open.userInfo.get("HelpMode").intValue(), 3);
        // One dictionary serves both posts, so the log's HELP entry is still in it when the help
        // opens.
        EXPECT_EQ(open.userInfo.contains("HELP"), generation >= 1700);
        if (generation >= 1700) {
            EXPECT_EQ(t.posts[0].object, &t.module);
            EXPECT_EQ(open.userInfo.get("HELP").intValue(), 3);
            // Index 3 is the second help post, from the how-to button, which asks for mode 4
            // instead of 3.
            EXPECT_EQ(t.posts[3].userInfo.get("HelpMode").intValue(), 4);
        }
    }
}

// What the module answers during the request: the basic mode for the carrier; the preview model
// is not there, so the request goes out as the carrier came back.
TEST(uim_multiscan_mode, TheScanRequestPostsItsSequence) {
    const ql_testing::TempFolder folder("uim-multiscan-sound");
    const std::string sound = folder / "done.aiff";
    // The content is no real sound: the request only checks the file before it posts.
    std::ofstream(sound) << "sound";
    struct Case {
        int generation;
        bool result, soundFile;
        std::vector<std::string> expected;
    };
    // The three cases cover the shortest sequence, the one with both optional posts, and a
    // generation before 1400.
    const Case cases[] = {
        {1400, false, false, {"setStandardModeIDPost", "scanSettingFromAutoPost", "MultiScanMode_Scan"}},
        {1400,
         true,
         true,
         {"setStandardModeIDPost", "scanSettingFromAutoPost", "needScanResultWindowPost", "setScanSoundTimerPost",
          "MultiScanMode_Scan"}},
        {1300, true, false, {"setStandardModeIDPost", "needScanResultWindowPost", "MultiScanMode_Scan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation);
        Tab t(scanner(c.generation, {"ADF"}), olderMenus());
        t.mode->mShowResult = c.result;
        t.pref->setSound(true);
        // Sound is switched on in all cases, so a path to a file that does not exist is what keeps
        // the timer post away in the first and third.
        t.pref->setSoundPath(c.soundFile ? sound : folder / "none.aiff");
        // Before 1400 the carrier itself is the object of the setting post.
        std::vector<std::string> multiPosts;
        // The expected list for 1300 does not hold this post, so it is counted by an observer of
        // its own, with the vector's address as the token.
        ns::NotificationCenter::defaultCenter().addObserver(
            &multiPosts, "scanSettingFromMultiPost", nullptr,
            [&](const ns::Notification& n) { multiPosts.push_back(n.object ? "carrier" : "none"); });
        t.mode->mScanBtn->ScanBTAction();
        // Removed before multiPosts goes out of scope, since the lambda refers to that vector.
        ns::NotificationCenter::defaultCenter().removeObserver(&multiPosts);
        EXPECT_EQ(t.names(), c.expected);
        EXPECT_EQ(multiPosts.size(), c.generation < 1400 ? 1u : 0u);
        EXPECT_FALSE(t.window()->isEnabled()) << "the controls stay disabled until the scan ends";
        // The scan request must be the last post, after the optional result-window and sound
        // posts.
        const Post& scan = t.posts.back();
        EXPECT_EQ(scan.object, &t.module);
        EXPECT_TRUE(scan.userInfo.contains("ScanSetting"));
        // The carrier already travels in the first post, ahead of any setting post.
        EXPECT_TRUE(t.posts.front().userInfo.contains("SetToSM"));
    }
}

}  // namespace
