// The base scan mode's life, its requests through the preview model, the preview image, the
// window's cover and the scan checks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/sm_keys.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::modes;
using namespace uim::modes::testing;
namespace fs = std::filesystem;

namespace {

// A basic and an advanced tab that share one preference object and one scanner, beside the preview
// model that answers their setting posts. They are connected through the default notification
// center rather than by pointers, so the tests look at the recorded posts and their senders. Model
// and tabs use the same resolution, 600, so crop sizes mean the same pixels on both sides.
class uim_base_mode : public ::testing::Test {
protected:
    void SetUp() override {
        info = scannerOf("1500");
        model.setScannerInfo(info);
        model.setPlatenResolution(600);
        // The casts give both pointers the common base type, without which the braced list would
        // have no single element type to loop over.
        for (ZEZ1800_BaseScanMode* m :
             {static_cast<ZEZ1800_BaseScanMode*>(&basic), static_cast<ZEZ1800_BaseScanMode*>(&ext)}) {
            m->setPreferenceInfo(pref);
            m->setScannerInfo(info);
            m->setPlatenResolution(600);
            m->setPlatenRect_Pixel96({0, 0, 5100, 7020});
        }
        basic.mImageSource = 1;
        // The process number keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes whole.
        folder = fs::path(QL_BINARY_DIR) / ("uim-base-mode-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        sound = (folder / "done.aiff").string();
        // The temporary stream is destroyed at the end of the statement, so the file is written
        // and closed before a test asks whether it can be read.
        std::ofstream(sound) << "sound";
    }
    void TearDown() override {
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not turn into a failure of the test that used it.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Declared before the model and the tabs, so it is built before them and destroyed after them.
    // A test that expects a new kind of post has to add its name here.
    PostRecorder recorder{"setScanSoundTimerPost",
                          "scanSettingFromStdPost",
                          "scanSettingFromExtPost",
                          "StandardMode_Scan",
                          "AdvancedMode_Scan",
                          "previewSettingFromStdPost",
                          "previewSettingFromExtPost",
                          "previewModeChangePost",
                          "Preview_Scan",
                          "Zoom_Scan"};
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    ZEZ1800_PreviewInfo model;
    ZEZ1800_StandardMode basic;
    ZEZ1800_ExtendMode ext;
    // Only the address is used: it stands for the module object as the sender of requests.
    int module = 0;
    fs::path folder;
    std::string sound;
};

// Turns literals into the vector type that recorder.names() returns. The comparison is by
// position, so it checks the order of the posts as well as their presence.
std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

}  // namespace

// ---- life and wiring

TEST_F(uim_base_mode, StartsWithTheTablesAndStateOfAFreshMode) {
    uim::modes::testing::PlainScanMode mode;
    // The fixture sets 600 on its own tabs, so the starting value can only be seen on a mode made
    // here.
    EXPECT_EQ(mode.mPlatenResolution, 9600);
    EXPECT_TRUE(mode.mRedraw);
    EXPECT_TRUE(mode.mFilmThumbnail && mode.mEnableThumbnailBtn && mode.mUseCapsFilmSize && mode.mSelectAllThumbnail);
    EXPECT_TRUE(mode.mBookCorrectMsg && mode.mClearThumbnailMsg && mode.mLargePicMsg && mode.mColorBitMsg &&
                mode.mFavoriteMsg && mode.mToneSettingMsg);
    EXPECT_EQ(mode.mSpoitMode, -1);
    EXPECT_EQ(mode.getDefaultUserLocaleUnits(), (UserLocaleUnits{1, 10, 3}));
    ASSERT_TRUE(mode.getTemplateCrop());
    EXPECT_TRUE(mode.getCropList().empty());
    EXPECT_EQ(mode.mPaperSizeTable[10].width, 210);
    EXPECT_EQ(mode.mDefaultOutputSizeTable[24].height, 1944);
    EXPECT_EQ(std::vector<double>({mode.getSZoomRate(0), mode.getSZoomRate(1), mode.getSZoomRate(2),
                                   mode.getSZoomRate(3), mode.getSZoomRate(4)}),
              std::vector<double>({1, 1.5, 2, 3, 4}));
    EXPECT_EQ(mode.getSRotationRate(3), 270);
    EXPECT_EQ(mode.getSZoomRate(5), 1.0) << "outside the table";
    EXPECT_EQ(ext.mUIMode, kUIModeAdvanced);
    // A plain mode starts with all thumbnails selected; the advanced tab turns that off.
    EXPECT_FALSE(ext.mSelectAllThumbnail);
}

// The scan-information texts: none before the start settings give them, what was set last after.
TEST(uim_base_mode_texts, VersionTextsAreTheLastOnesSet) {
    uim::modes::testing::PlainScanMode mode;
    EXPECT_EQ(mode.driverVersionText(), "");
    EXPECT_EQ(mode.interfaceText(), "");
    mode.setDriverVersion(std::string("1.1.0"));
    mode.setLLDVersion(std::string("3.8.0"));
    mode.setInterfaceInfo(std::string("USB2.0"));
    EXPECT_EQ(mode.driverVersionText(), "1.1.0");
    EXPECT_EQ(mode.lldVersionText(), "3.8.0");
    EXPECT_EQ(mode.interfaceText(), "USB2.0");
    mode.setDriverVersion(std::string("2.0"));
    mode.setLLDVersion(std::nullopt);
    EXPECT_EQ(mode.driverVersionText(), "2.0");
    EXPECT_EQ(mode.lldVersionText(), "3.8.0") << "no text leaves the last one";
}

TEST_F(uim_base_mode, ObservesBySenderAndForgetsEverythingWhenItGoes) {
    // Declared before the mode because the observer lambdas capture these counters by reference
    // and must not outlive them.
    int fromA = 0, fromAny = 0;
    int a = 0, b = 0;
    auto mode = std::make_unique<uim::modes::testing::PlainScanMode>();
    mode->registObserver(
        &a, [&](const ns::Notification&) { ++fromA; }, "BaseModeTestPost");
    mode->registObserver(
        nullptr, [&](const ns::Notification&) { ++fromAny; }, "BaseModeTestAnyPost");
    auto& center = ns::NotificationCenter::defaultCenter();
    // The first observer named &a as its sender, so this post from &b passes it by and only the
    // next one counts. The second observer gave a null sender and hears its post from anyone.
    center.post("BaseModeTestPost", &b);
    center.post("BaseModeTestPost", &a);
    center.post("BaseModeTestAnyPost", &b);
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromAny, 1);
    // Removal takes the sender and the name together, the same pair the observation was registered
    // with.
    mode->removeObserver(&a, "BaseModeTestPost");
    center.post("BaseModeTestPost", &a);
    EXPECT_EQ(fromA, 1);

    // The busy flag travels through its carrier both ways.
    ZEZ1800_PerformActionCheck check;
    // The check object is never given the mode. It reaches the flag through notifications, for
    // reading and for writing alike.
    mode->mDoingPerformAction = true;
    EXPECT_TRUE(check.postGetDoingPerformAction());
    check.postSetDoingPerformAction(false);
    EXPECT_FALSE(mode->mDoingPerformAction);

    // From here on a leftover observation would call into a destroyed object. The second post
    // carries a name and payload of the module's own, not one registered by this test, so the
    // mode's built-in observations are tried too.
    mode.reset();
    center.post("BaseModeTestAnyPost", &b);
    center.post("remakeCropFromCorrectionDlgPost", nullptr,
                cf::Dictionary::fromEntries({{kModule, kUpdateImageSetSelectByPreview}}));
    EXPECT_EQ(fromAny, 1) << "no observation outlives the mode";
}

// ---- requests

TEST_F(uim_base_mode, ScanPostsTheSettingThenTheRequestAndSoundsOnlyForAReadableFile) {
    // The resolutions 100 and 200 are labels: they show further down which crop landed in which
    // slot.
    basic.mCropList = {frame(1200, 1200, 100), frame(600, 600, 200)};
    basic.setUIMObject(&module);
    struct Case {
        const char* what;
        bool soundOn;
        std::string path;
        bool sounds;
    } cases[] = {
        {"sound off", false, sound, false},
        {"readable file", true, sound, true},
        {"missing file", true, (folder / "gone.aiff").string(), false},
        {"no path", true, "", false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since names() is compared as a whole and would otherwise still
        // hold the posts of the case before.
        recorder.posts.clear();
        pref->setSound(c.soundOn);
        pref->setSoundPath(c.path);
        basic.postScan();
        std::vector<std::string> expected = {"scanSettingFromStdPost", "StandardMode_Scan"};
        // The sound post comes first, ahead of the setting and the request, hence the insertion at
        // the front.
        if (c.sounds) expected.insert(expected.begin(), "setScanSoundTimerPost");
        EXPECT_EQ(recorder.names(), expected) << c.what;
    }
    EXPECT_TRUE(basic.getNeedScan());
    EXPECT_FALSE(basic.getOriginalScan());

    // The request reads back with one slot beside the scan's own per crop; the module is the sender.
    const Post* request = recorder.find("StandardMode_Scan");
    ASSERT_TRUE(request && request->userInfo);
    EXPECT_EQ(request->object, &module);
    EXPECT_EQ(recorder.find("scanSettingFromStdPost")->object, &basic);
    ScanInfo back;
    UIM_GetDictionary_ScanInfo(request->userInfo, back);
    // Slot 0 is the scan's own and each of the two crops adds one, which makes 3.
    ASSERT_EQ(back.crop_num, 3);
    ASSERT_TRUE(back.CropItem[1] && back.CropItem[2]);
    // The crops are filled from the end of the list: the first crop (100) is in slot 2 and the
    // last (200) in slot 1. Code that maps slots back to crops has to count the same way.
    EXPECT_EQ(back.CropItem[2]->Resolution, 100);
    EXPECT_EQ(back.CropItem[1]->Resolution, 200);
    EXPECT_FALSE(request->userInfo.contains(scaninfo::kINPUTDOCUMENTSIZE)) << "scans leave the input size out";
}

TEST_F(uim_base_mode, AnUnreadableSoundFileStaysQuiet) {
    // Permission bits do not stop the superuser from reading, so the case below could not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "every file is readable for the superuser";
    pref->setSound(true);
    pref->setSoundPath(sound);
    ::chmod(sound.c_str(), 0);
    // The file is still there but cannot be opened, so existence alone must not start the sound.
    // TearDown can delete it all the same, because deletion depends on the folder's permissions
    // and not on the file's.
    basic.postScan();
    EXPECT_EQ(recorder.names(), names({"scanSettingFromStdPost", "StandardMode_Scan"}));
}

// No setUIMObject call is made here, so the tab puts itself in as the sender of the request. The
// advanced tab uses its own pair of names for the setting and the scan.
TEST_F(uim_base_mode, TheAdvancedScanAndAModeWithoutModuleSendThemselves) {
    ext.mCropList = {frame(1200, 1200, 300)};
    ext.postScan();
    EXPECT_EQ(recorder.names(), names({"scanSettingFromExtPost", "AdvancedMode_Scan"}));
    EXPECT_EQ(recorder.find("AdvancedMode_Scan")->object, &ext);
    recorder.posts.clear();
    // The first argument asks for a scan, the second for a zoom and the third for a change of
    // preview mode. With the last two false the request is a plain Preview_Scan.
    basic.postPreviewWithScan(true, false, false, true, false, false, true, false, 0, 100);
    EXPECT_EQ(recorder.find("Preview_Scan")->object, &basic);
}

// Zoom picks the name of the request, and a change adds one post between the setting and the
// request. That post carries mode 1 for a zoom and 0 for a full preview.
TEST_F(uim_base_mode, PreviewPostsFollowZoomAndChange) {
    basic.setUIMObject(&module);
    struct Case {
        bool zoom, change;
        std::vector<std::string> posts;
        std::int64_t previewMode;
    } cases[] = {
        {false, false, {"previewSettingFromStdPost", "Preview_Scan"}, -1},
        {false, true, {"previewSettingFromStdPost", "previewModeChangePost", "Preview_Scan"}, 0},
        {true, false, {"previewSettingFromStdPost", "Zoom_Scan"}, -1},
        {true, true, {"previewSettingFromStdPost", "previewModeChangePost", "Zoom_Scan"}, 1},
    };
    for (const Case& c : cases) {
        recorder.posts.clear();
        basic.postPreviewWithScan(false, c.zoom, c.change, true, false, false, false, false, 0, 100);
        EXPECT_EQ(recorder.names(), c.posts) << c.zoom << c.change;
        if (const Post* p = recorder.find("previewModeChangePost")) {
            EXPECT_EQ(p->object, &basic);
            // The fallback -1 matches neither mode, so a post that lacks the key fails instead of
            // passing as 0.
            EXPECT_EQ(p->userInfo.get(kPreviewMode).intValue(-1), c.previewMode);
        }
        // The request has to be the last post. Otherwise the pointer is null and the assertion
        // stops the test before anything reads through it.
        const Post* request = recorder.posts.back().name == "Zoom_Scan" || recorder.posts.back().name == "Preview_Scan"
                                  ? &recorder.posts.back()
                                  : nullptr;
        ASSERT_TRUE(request && request->userInfo);
        EXPECT_EQ(request->object, &module);
        EXPECT_TRUE(request->userInfo.contains(scaninfo::kINPUTDOCUMENTSIZE)) << "previews carry the input size";
    }
    EXPECT_FALSE(basic.mZoomScan) << "the zoom flag of the tab is not the request's";
}

TEST_F(uim_base_mode, PreviewFlagsAreStoredBeforeTheModelSeesTheRequest) {
    pref->setSound(true);
    pref->setSoundPath(sound);
    // A snapshot of the tab's flags taken while the setting post is being delivered. Reading them
    // after the call would be too late for at least one: the repeat flag is already cleared by
    // then.
    struct Seen {
        bool needScan, redraw, again, atStart, createCrop, thumbSize, favourite;
        std::int32_t status, threshold;
    } seen{};
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::preview::kPreviewSettingFromStdPost, &basic, [&](const ns::Notification& n) {
            // The carrier travels inside the post's user info. If it is absent or of another type,
            // the threshold is recorded as -1 and the comparison with 123 fails without a null
            // access.
            const auto carrier = n.userInfo.get(uim::preview::kSetToSM).objectAs<ZEZ1800_SettingToSM>();
            seen = {basic.mNeedScan,
                    basic.mRedraw,
                    basic.mOriginalScan,
                    basic.mPreviewAtStart,
                    basic.mCreateFilmCrop,
                    basic.mChangeThumbnailSize,
                    basic.mChangeFavoriteSetting,
                    basic.mProgressStatus,
                    carrier ? carrier->getThresholdNum() : -1};
        });
    // The first four values are scan, zoom, change and redraw, all off; the switches after them
    // are on. -1 is the progress status and 123 a threshold chosen to be recognisable in the
    // carrier.
    basic.postPreviewWithScan(false, false, false, false, true, true, true, true, -1, 123, true);
    // Removed before the second request, which would overwrite the snapshot, and before the end of
    // the test, since the lambda refers to local variables.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_FALSE(seen.needScan);
    EXPECT_FALSE(seen.redraw);
    EXPECT_TRUE(seen.again && seen.atStart && seen.createCrop && seen.thumbSize && seen.favourite);
    EXPECT_EQ(seen.status, -1);
    EXPECT_EQ(seen.threshold, 123);
    EXPECT_FALSE(basic.getOriginalScan()) << "cleared once posted";
    EXPECT_EQ(recorder.find("setScanSoundTimerPost"), nullptr) << "a preview without a scan never sounds";

    // With a scan it does, before the setting post.
    recorder.posts.clear();
    // Same preference and same sound file as before; only the scan argument has changed, and the
    // sound post now leads.
    basic.postPreviewWithScan(true, false, false, true, false, false, true, false, 0, 100);
    EXPECT_EQ(recorder.names(), names({"setScanSoundTimerPost", "previewSettingFromStdPost", "Preview_Scan"}));
}

// A request the model leaves unfilled (none here: a double stands in for it) is still posted: the
// scan module answers it.
TEST_F(uim_base_mode, ARequestIsPostedWhateverTheCarrierHolds) {
    ZEZ1800_StandardMode lone;
    lone.setPreferenceInfo(pref);
    lone.setScannerInfo(info);
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::preview::kScanSettingFromStdPost, &lone, [&lone](const ns::Notification& n) {
            // The double fills a request of one slot with a resolution of its own.
            auto carrier = n.userInfo.get(uim::preview::kSetToSM).objectAs<ZEZ1800_SettingToSM>();
            ASSERT_TRUE(carrier);
            // Compared as void pointers, so the address must be that of the complete object. A
            // pointer to a base part could lie at another address, and a receiver casting it back
            // to the tab type would then get a wrong object.
            EXPECT_EQ(carrier->getScanModeObj(), static_cast<void*>(&lone)) << "the whole tab object";
            ScanInfo s;
            auto crop = std::make_shared<CropSetting>();
            crop->Resolution = 4321;
            s.CropItem[0] = crop;
            s.crop_num = 1;
            // The answer returns through the carrier, not through a return value: the post is
            // delivered synchronously, and the tab builds its request from the carrier afterwards.
            // 4321 reappearing in the request proves that path.
            carrier->setDataSM(s);
        });
    lone.postScan();
    // The observer is registered under this fixture and refers to lone, which is destroyed when
    // the test ends, so it must not stay in the shared center.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    const Post* request = recorder.find("StandardMode_Scan");
    ASSERT_TRUE(request && request->userInfo);
    ScanInfo back;
    UIM_GetDictionary_ScanInfo(request->userInfo, back);
    ASSERT_EQ(back.crop_num, 1);
    EXPECT_EQ(back.CropItem[0]->Resolution, 4321);
}

// ---- preview image and window

TEST_F(uim_base_mode, PreviewImageIsOneCopyOfTheModelsPixels) {
    auto pixels = std::make_unique<uim::RGBImage>(3, 2);
    // 3 x 2 pixels of three bytes make 18 bytes. The values run from 0 to 119 without repeating,
    // so swapped channels or rows would show.
    for (std::size_t i = 0; i < pixels->bytes.size(); ++i) pixels->bytes[i] = static_cast<std::uint8_t>(i * 7);
    // Kept aside because the pixels are moved into the model a few lines below and the pointer is
    // empty afterwards.
    const std::vector<std::uint8_t> bytes = pixels->bytes;
    model.setPreviewWidth(3);
    model.setPreviewHeight(2);
    model.setOriginalPixel24(std::move(pixels));
    EXPECT_EQ(basic.getPreviewImage(&model), nullptr) << "no preview yet";
    basic.mHasPreview = true;
    const auto image = basic.getPreviewImage(&model);
    ASSERT_TRUE(image);
    ui::BitmapImageRep* rep = image->bestRepresentation();
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 3);
    EXPECT_EQ(rep->pixelsHigh(), 2);
    EXPECT_EQ(rep->bitsPerPixel(), 24);
    // 3 pixels of 3 bytes with no padding at the row end, which is what lets the check below
    // compare all 18 bytes in one run.
    EXPECT_EQ(rep->bytesPerRow(), 9);
    EXPECT_FALSE(rep->hasAlpha());
    EXPECT_EQ(std::vector<std::uint8_t>(rep->bitmapData(), rep->bitmapData() + 18), bytes);
    model.getOriginalPixel24(0)->bytes[0] = 255;
    EXPECT_EQ(rep->bitmapData()[0], bytes[0]) << "a copy, not the model's buffer";
    // A model naming more pixels than it holds gives no image.
    model.setPreviewWidth(4);
    // A width of 4 asks for 4 * 2 * 3 = 24 bytes while the buffer holds 18. The image is refused
    // rather than read past the end.
    EXPECT_EQ(basic.getPreviewImage(&model), nullptr);
}

TEST_F(uim_base_mode, TheWindowHasOneCoverWhileDisabledAndRedisplaysOnlyOnChange) {
    ui::testing::Driver driver;
    auto window = std::make_shared<ZEZ1800_UI_MainWindow>();
    basic.setMainWindow(window);
    ui::View* content = window->getWindow()->contentView();
    // Counts only the covers directly under the content view and ignores its other children.
    const auto covers = [&] {
        int n = 0;
        for (const auto& v : content->subviews())
            if (dynamic_cast<DisabledViewC1400*>(v.get())) ++n;
        return n;
    };
    basic.setEnabledMainWindow(false);
    // The repeated call is deliberate: a second cover would be left behind by the single enabling
    // further down.
    basic.setEnabledMainWindow(false);
    EXPECT_EQ(covers(), 1);
    EXPECT_FALSE(window->getWindow()->isEnabledSystemBtn());
    ASSERT_TRUE(basic.mWindowMaskView);
    EXPECT_EQ(basic.mWindowMaskView->frame(), content->bounds());
    // 18 is 2 + 16, the width-sizable and height-sizable bits in AppKit's numbering, so the cover
    // keeps filling the window when it is resized.
    EXPECT_EQ(basic.mWindowMaskView->autoresizingMask(), 18u);
    basic.setEnabledMainWindow(true);
    EXPECT_EQ(covers(), 0);
    EXPECT_TRUE(window->getWindow()->isEnabledSystemBtn());
    {
        // The recorder lives only in this block, so it sees the drawing of the repeated enabling
        // and not the redisplay that removing the cover caused.
        ui::testing::DrawRecorder drawn;
        basic.setEnabledMainWindow(true);
        EXPECT_TRUE(drawn.ops().empty()) << "no cover to take away: no redisplay";
    }
    std::shared_ptr<int> dialog = std::make_shared<int>(1);
    basic.addDialog(dialog);
    // Adding the same dialog again leaves one entry in the list.
    basic.addDialog(dialog);
    EXPECT_EQ(basic.mDialogList.size(), 1u);
}

// ---- scan checks

TEST_F(uim_base_mode, DataSizeChecksSumInSixtyFourBitsAndRefuseSizesThatAreNoNumbers) {
    // 40 MB frames in gray (one byte a pixel) at the platen's own resolution.
    const auto mb40 = [] { return frame(4096, 10240, 600, 1); };
    basic.mCropList = {mb40(), mb40()};
    EXPECT_TRUE(basic.checkScanDataSize(100, kDataUnitMB, true));
    basic.mCropList.push_back(mb40());
    EXPECT_FALSE(basic.checkScanDataSize(100, kDataUnitMB, true)) << "the third passes 100 MB";
    // The last argument chooses between the sum of the frames and each frame by itself. With
    // false, 40 MB is held against 100 three times.
    EXPECT_TRUE(basic.checkScanDataSize(100, kDataUnitMB, false)) << "each stands alone";

    // A limit of 0 looks at no frame: not even one without a size.
    basic.mCropList = {frame(NAN, 100, 600)};
    // A limit of 0 means no limit. The same frame fails on the next line once there is a limit,
    // because a size of NaN cannot be shown to fit.
    EXPECT_TRUE(basic.checkScanDataSize(0, kDataUnitGB, true));
    EXPECT_FALSE(basic.checkScanDataSize(2, kDataUnitGB, true)) << "no number: no pass";
    basic.mCropList = {frame(100, 100, 300)};
    basic.setPlatenResolution(0);
    // Frame sizes are scaled by the crop's resolution over the platen's, so a platen resolution of
    // 0 leaves no size to compare. Both checks refuse then.
    EXPECT_FALSE(basic.checkScanDataSize(2, kDataUnitGB, true)) << "no platen resolution: no pixel size";
    EXPECT_FALSE(basic.checkScanSize(3));
    basic.setPlatenResolution(600);

    // 30000 x 40000 at 48 bits is 7.2 GB, far past 32 bits of bytes.
    basic.mCropList = {frame(30000, 40000, 600, 4)};
    EXPECT_FALSE(basic.checkScanDataSize(2, kDataUnitGB, false));
    EXPECT_FALSE(basic.checkScanDataSize(2e9, 2, true)) << "in bytes";

    // The template crop alone.
    basic.mCropList.clear();
    // With no crops in the list the template crop is what would be scanned. 100 x 100 pixels at
    // the platen's resolution stay far below 1 MB even at six bytes a pixel.
    basic.getTemplateCrop()->setOutputSize_Pixel96({100, 100});
    basic.getTemplateCrop()->setResolution(600);
    EXPECT_TRUE(basic.checkScanDataSize(1, kDataUnitMB, true));
}

// The frame is 32768 * 32768 = 1,073,741,824 bytes, exactly 1 GB. For gigabytes from generation
// 1600 on, a frame that equals the limit is already too large; in the other cases the raised limit
// lets it through. 1024 MB on generation 1600 is the same amount as 1 GB and still passes, so the
// unit matters and not only the size.
TEST_F(uim_base_mode, TheLimitIsRaisedExceptForGigabytesFromGeneration1600) {
    // Exactly one gigabyte.
    struct Case {
        const char* generation;
        std::int32_t unit;
        double limit;
        bool fits;
    } cases[] = {
        {"1500", kDataUnitGB, 1.0, true},  {"1600", kDataUnitGB, 1.0, false}, {"1600", kDataUnitMB, 1024, true},
        {"1700", kDataUnitGB, 1.0, false}, {"1700", kDataUnitGB, 1.01, true},
    };
    for (const Case& c : cases) {
        basic.setScannerInfo(scannerOf(c.generation));
        basic.mCropList = {frame(32768, 32768, 600, 1)};
        EXPECT_EQ(basic.checkScanDataSize(c.limit, c.unit, true), c.fits) << c.generation << " unit " << c.unit;
    }
}

// A side may have 21000 pixels in colour modes 1 and 3 and 10500 in the deeper modes 2 and 4. The
// large limit of 42000 needs both the scanner's flag and the preference, and it holds for mode 4
// too. A fraction does not count: 21000.5 passes as 21000.
TEST_F(uim_base_mode, PixelLimitsFollowLargeScansAndDepth) {
    struct Case {
        std::int32_t colorMode;
        bool scannerLarge, prefLarge;
        double width;
        bool fits;
    } cases[] = {
        {3, true, false, 21000, true},   {3, true, false, 21001, false}, {1, true, false, 21001, false},
        {4, true, false, 10500, true},   {4, true, false, 10501, false}, {2, true, false, 10501, false},
        {4, true, true, 42000, true},    {3, true, true, 42001, false},  {3, false, true, 21001, false},
        {3, false, true, 21000.5, true},
    };
    for (const Case& c : cases) {
        basic.setScannerInfo(scannerOf("1500", {{"EnableLargeScan", c.scannerLarge}}));
        pref->setEnableLargeScan(c.prefLarge);
        basic.mCropList = {frame(c.width, 100, 600, c.colorMode)};
        EXPECT_EQ(basic.checkScanSize(c.colorMode), c.fits) << c.colorMode << " " << c.width << " " << c.prefLarge;
    }
    // Every frame is examined; one too large fails the scan.
    basic.mCropList = {frame(100, 100, 600), frame(100, 30001, 600), frame(100, 100, 600)};
    // The oversized frame stands in the middle and exceeds the limit in height, so neither looking
    // at the first or last frame alone nor checking widths alone would catch it. The limit is
    // 21000 here, as the last case left the scanner without large scans.
    EXPECT_FALSE(basic.checkScanSize(3));
    // A resolution above the platen's makes the frame larger.
    basic.mCropList = {frame(10600, 100, 1200)};
    EXPECT_FALSE(basic.checkScanSize(3));
}

TEST_F(uim_base_mode, ThumbnailsAndTheMultiCropDisplayChooseTheFrames) {
    const auto big = [] { return frame(50000, 100, 600); };
    // Multi-crop display: nothing is examined.
    basic.mMultiCrop = true;
    basic.mCropList = {big()};
    EXPECT_TRUE(basic.checkScanSize(3));
    // The limit is about a thousand bytes, which the frame would exceed by far if it were
    // examined.
    EXPECT_TRUE(basic.checkScanDataSize(0.001, kDataUnitMB, true));
    basic.mMultiCrop = false;

    // Thumbnail view: the checked thumbnails' crops only.
    basic.mScanMode = kScanFilmThumbnail;
    // Thumbnails carry their own crops. The oversized one belongs to the unchecked thumbnail, and
    // the crop list still holds another oversized frame, so picking either source by mistake fails
    // the check.
    auto checked = ZEZ1800_ThumbnailInfo::initWithNo(0);
    auto unchecked = ZEZ1800_ThumbnailInfo::initWithNo(1);
    checked->setCropInfo(frame(100, 100, 600));
    unchecked->setCropInfo(big());
    unchecked->setChecked(false);
    checked->setChecked(true);
    basic.mThumbnailList = {checked, unchecked};
    EXPECT_TRUE(basic.checkScanCount());
    EXPECT_TRUE(basic.checkScanSize(3)) << "the unchecked one does not count, nor the crop list";
    checked->setChecked(false);
    // An empty selection is refused by the count check only. The size check has nothing to examine
    // and passes, so a caller needs both.
    EXPECT_FALSE(basic.checkScanCount());
    EXPECT_TRUE(basic.checkScanSize(3)) << "none checked: nothing to refuse";
    basic.mScanMode = kScanPlaten;
    // Outside the thumbnail views the selection does not matter: the count check passes although
    // no thumbnail is checked.
    EXPECT_TRUE(basic.checkScanCount());
}

// In the platen thumbnail view a resolution is rounded up to the next step and a value that is a
// step stays: 1200 remains 1200, 1201 becomes 2400. Above 19200 there is no further step and the
// value is returned as it is. In the normal platen view nothing is changed.
TEST_F(uim_base_mode, ResolutionStepsOnlyInPlatenThumbnails) {
    const std::pair<std::int32_t, std::int32_t> steps[] = {
        {1200, 1200}, {1201, 2400}, {2400, 2400},  {4800, 4800},
        {4801, 9600}, {9600, 9600}, {9601, 19200}, {19201, 19201},
    };
    for (auto [in, out] : steps) {
        basic.mScanMode = kScanPlatenThumbnail;
        EXPECT_EQ(basic.convEnableResolution(in), out) << in;
        basic.mScanMode = kScanPlaten;
        EXPECT_EQ(basic.convEnableResolution(in), in) << in;
    }
}

// -1 means no message. Modes 0 and 1 give 1202 when there is a preview, whatever the adapter. Mode
// 2 depends on the scanner: the one-frame adapter is asked first and wins over CIS when both are
// set (1281, not 1418), and a scanner with neither gets no message. With either of them, a preview
// selects a different number.
TEST_F(uim_base_mode, CalibrationMessagesByModeAdapterAndPreview) {
    struct Case {
        std::int32_t mode;
        bool oneFrame, cis, preview;
        std::int32_t id;
    } cases[] = {
        {1, false, false, true, 1202}, {1, false, false, false, -1}, {1, true, true, true, 1202},
        {2, true, false, false, 1280}, {2, true, true, true, 1281},  {2, false, true, false, 1415},
        {2, false, true, true, 1418},  {2, false, false, false, -1}, {0, false, false, true, 1202},
    };
    for (const Case& c : cases) {
        basic.setScannerInfo(scannerOf("1500", {{"OneFrameFAU", c.oneFrame}, {"CIS", c.cis}}));
        basic.mHasPreview = c.preview;
        EXPECT_EQ(basic.getCalibrationMassageID(c.mode), c.id) << c.mode << c.oneFrame << c.cis << c.preview;
    }
}

// What a mode notes of its calls goes to the installed observer only and is kept nowhere else: a
// session's mouse moves over the preview leave nothing behind.
TEST(uim_call_notes, GoOnlyToTheInstalledObserverWhichHearsTheModeGo) {
    // Stores what it is told and nothing more. The handed callback is overridden only because the
    // type has to be complete; this test does not look at it.
    struct Notes final : ZEZ1800_BaseScanMode::CallObserver {
        void noted(const ZEZ1800_BaseScanMode& mode, std::string call) override {
            calls.push_back(call);
            from = &mode;
        }
        void handed(const ZEZ1800_BaseScanMode&, const char*, const cf::Value&) override {}
        void gone(const ZEZ1800_BaseScanMode& mode) override { gonePtr = &mode; }
        std::vector<std::string> calls;
        const ZEZ1800_BaseScanMode* from = nullptr;
        const ZEZ1800_BaseScanMode* gonePtr = nullptr;
    } notes;
    const ns::Notification moved{};
    // Outlives the mode on purpose. After the block the pointer is only compared, never
    // dereferenced.
    const ZEZ1800_BaseScanMode* address = nullptr;
    {
        ZEZ1800_BaseScanMode::setCallObserver(nullptr);
        ZEZ1800_ExtendMode ext;
        address = &ext;
        // These calls run with no observer installed. The later list holds exactly one entry,
        // which shows that they were not stored up and delivered on installation.
        for (int i = 0; i < 1000; ++i) ext.mouseMovedOnPreview(moved);
        ZEZ1800_BaseScanMode::setCallObserver(&notes);
        ext.mouseMovedOnPreview(moved);
        EXPECT_EQ(notes.calls, names({"mouseMovedOnPreview"}));
        EXPECT_EQ(notes.from, address);
        EXPECT_EQ(notes.gonePtr, nullptr);
    }
    // The mode announces its own end from its destructor, so the pointer is still null inside the
    // block and set right after it.
    EXPECT_EQ(notes.gonePtr, address);
    // The observer is a local object reached through a shared pointer setting. It has to be taken
    // out before it goes out of scope, or modes in later tests would call a destroyed object.
    ZEZ1800_BaseScanMode::setCallObserver(nullptr);
}
