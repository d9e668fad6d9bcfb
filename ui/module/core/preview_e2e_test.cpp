// A preview on the data source's road into the module: the data source's controller hands over
// the scan module's reports (size, chunks as pointer values, redraws, the end of the preview) and
// its window notifications exactly as it does in a session, and the module answers the tabs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ui/window.h"
#include "scan_module/session/sm_keys.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/fake_scan_module.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/testing/page_file.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/testing/message_answers.h"
#include "ui/module/scantime/scantime_windows.h"

namespace {

namespace fs = std::filesystem;
using uim::testing::cornersItem;
using uim::testing::ModelTraits;
using uim::testing::pointItem;
using uim::testing::StartFixture;
using Module = ZEZ1800_UserInterfaceModuleObject;
using mes::testing::MessageAnswers;
using Rgb = uim::testing::FakeScanModule::Rgb;

// Only a whole-string match counts, so "endPreview_previewInfo" and "endPreviewClearImage" stay
// apart although they begin alike.
int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// The data source around the module: its controller, with the framework's provider installed as
// loading the bundle does.
struct Session {
    // Declared first and so destroyed last: the controller gets a pointer to f's identity, and the
    // observer below writes into f.posts.
    StartFixture f;
    UIController_KV582N_180100 controller;
    std::shared_ptr<Module> m;
    bool windowLess = false;

    explicit Session(ModelTraits traits = {}, bool uiLess = false) : windowLess(uiLess) {
        // The provider has to be in place before initUIM asks for the module. It is set through a
        // free function and would outlive this session, so the destructor takes it out again.
        ui_surface::setProvider(uim::surfaceProvider());
        cf::Dictionary id;
        id.set(ui_controller::kTWAINID, uim::testing::kDataSourceId);
        controller.initWithUISetting(id, &f.ds.identity);
        m = std::dynamic_pointer_cast<Module>(controller.initUIM(cf::Dictionary()));
        EXPECT_TRUE(m);
        // Registered before the settings go in, so what the module posts while starting is
        // recorded as well. A test interested in one step compares the list's size before and
        // after it.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "", m.get(), [this](const ns::Notification& n) { f.posts.emplace_back(n.name, n.userInfo); });
        cf::Dictionary settings = f.settings(f.writeModel(traits));
        if (uiLess) {
            // Without the main window the settings go in alone; the calls 0 and 1 that stand
            // around them on the other road are not sent.
            settings.set("UILessMode", 1);
            controller.uiControlMethod(settings, 5);
        } else {
            controller.uiControlMethod(cf::Dictionary::null(), 0);
            controller.uiControlMethod(settings, 5);
            controller.uiControlMethod(cf::Dictionary::null(), 1);
        }
    }
    // The observer goes first because its block holds this session. A test that has called close()
    // itself is not closed a second time, and the module is released only after closing.
    ~Session() {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        if (!closed) close();
        controller.releaseUIM();
        ui_surface::setProvider(nullptr);
    }
    // Tests call this early when they check the files that closing leaves behind, as the fixture
    // is gone once the session is. The way it closes must match the way it started: 12 without the
    // main window, 2 and then 3 with it.
    void close() {
        closed = true;
        if (windowLess) {
            controller.uiControlMethod(cf::Dictionary::null(), 12);
            return;
        }
        controller.uiControlMethod(cf::Dictionary::null(), 2);
        controller.uiControlMethod(cf::Dictionary::null(), 3);
    }

    void size(std::int32_t w, std::int32_t h) {
        cf::Dictionary d;
        d.set(sm_jobs::kPreviewWidth, w);
        d.set(sm_jobs::kPreviewHeight, h);
        controller.uiControlMethod(d, 7);
    }
    // The chunk as the scan module posts it: a size and a pointer value recording how far it reaches.
    void chunk(void* data, std::int64_t sent, std::size_t reaches) {
        cf::Dictionary d;
        d.set(sm_jobs::kPreviewSendSize, sent);
        d.set(sm_jobs::kPreviewSendData, cf::Value::pointer(data, reaches));
        // The data and the redraw are separate calls, and the redraw carries no dictionary. Two
        // chunks therefore mean two redraws, which the first test counts.
        controller.uiControlMethod(d, 6);
        controller.uiControlMethod(cf::Dictionary::null(), 8);
    }
    void end(cf::Dictionary d) { controller.uiControlMethod(d, 13); }
    void notify(std::int32_t kind, cf::Dictionary d = cf::Dictionary()) { controller.uiControlNotification(d, kind); }

    bool closed = false;
};

// A null array leaves AutoMultiRect out altogether, while an empty one is still set. The tests use
// both: cf::Array() for a preview in which nothing was found, cf::Array::null() for one that
// brings no list.
cf::Dictionary ending(cf::Array rects, int cancel = 0, int error = 0) {
    cf::Dictionary d;
    if (rects) d.set("AutoMultiRect", rects);
    d.set("PreviewCancelFlag", cancel);
    d.set("PreviewErrorFlag", error);
    return d;
}

TEST(uim_preview_e2e, APreviewReachesTheBasicTabWithItsChunksClipped) {
    ui::testing::Driver driver;
    Session s;
    ZEZ1800_StandardMode& basic = *s.m->standardMode();
    // The test asks for no preview from the tab, so it sets the tab's flags directly.
    basic.mNeedScan = basic.mRedraw = true;
    s.size(8, 4);  // 96 bytes
    std::vector<std::uint8_t> rows(200);
    // Multiplying by 3 gives 200 different byte values modulo 256, so a chunk copied to a wrong
    // offset cannot pass the comparison by chance.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 3 + 1);
    // The size says 60, the pointer reaches only 40: 40 are copied. Then 100 more of which 56 fit.
    s.chunk(rows.data(), 60, 40);
    EXPECT_EQ(s.m->previewInfo()->getSendDataOffset(), 40u);
    // The second chunk starts at byte 40, where copying stopped, and not at the 60 the first one
    // claimed. Only then do the two parts join into one unbroken run of rows.
    s.chunk(rows.data() + 40, 100, 100);
    EXPECT_EQ(s.m->previewInfo()->getSendDataOffset(), 96u);
    const auto& rep = lastPreviewRep(basic);
    ASSERT_TRUE(rep);
    // The image is compared as one block: 4 rows of 8 x 3 = 24 bytes, with no padding between the
    // rows.
    EXPECT_EQ(std::vector<std::uint8_t>(rep->bitmapData(), rep->bitmapData() + 96),
              std::vector<std::uint8_t>(rows.begin(), rows.begin() + 96));
    EXPECT_EQ(count(recordedCalls(basic), "reDrawPreview"), 2);
    cf::Array items;
    // The first item spans the whole 8 x 4 preview, in the place where setmultiCropPointArray
    // expects the page's own item; the second is the real crop.
    items.push_back(cornersItem(0, 0, 7, 3));
    items.push_back(cornersItem(1, 1, 4, 2));
    s.end(ending(items));
    EXPECT_EQ(count(recordedCalls(basic), "endPreview_previewInfo"), 1);
    EXPECT_TRUE(basic.getHasPreview()) << "the tab keeps the preview";
    EXPECT_EQ(recordedCalls(basic).back(), "updateMouseCursorRects");
}

TEST(uim_preview_e2e, ImpossibleSizesAreRefusedAndThePreviewFails) {
    ui::testing::Driver driver;
    Session s;
    ZEZ1800_StandardMode& basic = *s.m->standardMode();
    basic.mNeedScan = basic.mRedraw = true;
    std::vector<std::uint8_t> rows(64, 9);
    // An empty size, a negative one, and one whose 50000 x 50000 x 3 = 7,500,000,000 bytes do not
    // fit in 32 bits. They share one session, so none may leave an image behind for the next.
    for (const auto& [w, h] : {std::pair{0, 0}, {-1, -1}, {50000, 50000}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        s.size(w, h);
        s.chunk(rows.data(), 64, 64);
        EXPECT_EQ(s.m->previewInfo()->getOriginalPixel24(), nullptr);
        EXPECT_EQ(count(recordedCalls(basic), "reDrawPreview"), 0);
    }
    // Neither flag is set here: the preview counts as failed only because no size was accepted and
    // there is no image.
    s.end(ending(cf::Array()));
    EXPECT_EQ(count(recordedCalls(basic), "endPreviewClearImage"), 1);
    EXPECT_EQ(basic.getProgressStatus(), -1);
}

TEST(uim_preview_e2e, ResultClassesOnTheRoad) {
    ui::testing::Driver driver;
    {
        SCOPED_TRACE("cancelled in thumbnail mode: class 2");
        Session s;
        auto& basic = *s.m->standardMode();
        basic.mNeedScan = true;
        // This mode is the only difference from the setup of the next block, so it alone turns the
        // same cancel into a cleared image.
        basic.mScanMode = uim::modes::kScanPlatenThumbnail;
        s.size(4, 4);
        s.end(ending(cf::Array(), 1));
        EXPECT_EQ(count(recordedCalls(basic), "endPreviewClearImage"), 1);
    }
    {
        SCOPED_TRACE("cancelled outside thumbnail mode: class 1, progress status -1");
        Session s;
        auto& basic = *s.m->standardMode();
        basic.mNeedScan = true;
        s.size(4, 4);
        s.end(ending(cf::Array(), 1));
        // The image is not cleared and the tab still gets its normal end call. The cancel shows
        // only in the progress status, which has the same -1 as the failed preview in the test
        // above.
        EXPECT_EQ(count(recordedCalls(basic), "endPreviewClearImage"), 0);
        EXPECT_EQ(count(recordedCalls(basic), "endPreview_previewInfo"), 1);
        EXPECT_EQ(basic.getProgressStatus(), -1);
    }
    {
        SCOPED_TRACE("failed at start: class 3; the window state is not kept, the preferences are");
        Session s;
        s.m->standardMode()->mPreviewAtStart = true;
        s.size(4, 4);
        s.end(ending(cf::Array::null(), 0, 1));
        // Closed by hand, because the files checked next are those present after closing and the
        // fixture must still be there to look them up.
        s.close();
        EXPECT_FALSE(fs::exists(s.f.prefs() + "InitSetting.xml"));
        EXPECT_TRUE(fs::exists(s.f.prefs() + "Preference.xml"));
    }
}

TEST(uim_preview_e2e, TheFramePickerWithoutTheMainWindow) {
    ui::testing::Driver driver;
    MessageAnswers answers(driver);
    cf::Array frames;
    // One frame inside the 200 x 100 preview. Being the only entry it is taken as a picture and
    // not as the page's item, hence the single thumbnail.
    frames.push_back(cornersItem(10, 10, 110, 90));
    {
        Session s({1600}, true);
        s.size(200, 100);
        cf::Dictionary d = ending(frames);
        s.end(d);
        const auto& picker = *s.m->uiLessMode();
        EXPECT_EQ(picker.getThumbnailCount(), 1);
        EXPECT_TRUE(picker.getWindow()->isVisible());
        EXPECT_EQ(picker.getTemplateCrop()->getPaperSize(), 21) << "no PreviewFilmSize: the strip holder";
        EXPECT_EQ(picker.getInputSource(), 4) << "no PreviewFilmPosiNega: 3, not the negative film's 256";
        EXPECT_FALSE(picker.isBlocked());
    }
    {
        Session s({1600}, true);
        s.size(200, 100);
        // Taken after the size report, so that only what the cancelled end itself posts would
        // change the number.
        const std::size_t posts = s.f.posts.size();
        // The same frame as in the block before: it is the cancel flag that keeps the picker empty
        // and hidden.
        s.end(ending(frames, 1));
        EXPECT_EQ(s.m->uiLessMode()->getThumbnailCount(), 0);
        EXPECT_FALSE(s.m->uiLessMode()->getWindow()->isVisible());
        EXPECT_EQ(s.f.posts.size(), posts);
    }
    {
        Session s({1600}, true);
        s.size(200, 100);
        // Announced before the end, since message 1326 comes up while that call is being handled.
        answers.expect();
        // An empty list with neither flag set means a preview that worked but found no frame. That
        // is the case with a message and a cancel post, unlike the silent cancel above.
        s.end(ending(cf::Array()));
        EXPECT_EQ(answers.texts(), MessageAnswers::textsOf({1326}));
        EXPECT_EQ(s.f.postCount("UILessMode_CancelClosePost"), 1);
    }
}

// The data source's window notifications through its controller (kinds 200 to 206).
TEST(uim_preview_e2e, TheDataSourcesSideWindows) {
    ui::testing::Driver driver;
    Session s({1700});
    const std::string outside = s.f.dir / "user.tif";
    endwin::testing::writePageFile(outside);
    cf::Dictionary add;
    add.set("filePath", outside);
    // Asks for the page's file to be deleted. As the file lies outside the temporary folder,
    // finding it still on disk after the page was shown proves that the request was turned down.
    add.set("fileErase", 1);
    // The single thumbnail expected further down also shows that this early page was not stored
    // for the window opened later.
    s.notify(203, add);  // no window: nothing
    s.notify(202);
    const auto dialog = s.m->scanResultDialog();
    ASSERT_TRUE(dialog);
    // A repeated 202 must come back with the window already open, not with a second one.
    s.notify(202);
    EXPECT_EQ(s.m->scanResultDialog(), dialog);
    s.notify(203, add);
    EXPECT_TRUE(fs::exists(outside)) << "outside the temporary folder nothing is deleted";
    EXPECT_TRUE(dialog->getWindow()->isVisible());
    EXPECT_EQ(dialog->thumbnails().size(), 1u) << "the page is shown";
    s.notify(204);
    EXPECT_FALSE(s.m->scanResultDialog());
    // The close-select window: the choice stays with the module.
    s.notify(200);
    ASSERT_TRUE(s.m->closeSelectDialog());
    s.m->closeSelectDialog()->selectAutoExit(0);
    s.notify(201);
    EXPECT_EQ(s.m->closeSelectFlag(), 0);
}

// The corrections the tab asks for come back from the scan module and are composed into the
// preview the tab is shown: each crop's colour at its place, the raw preview elsewhere.
TEST(uim_preview_e2e, TheCompositeAfterTheCorrectionsHasEachCropAtItsPlace) {
    ui::testing::Driver driver;
    Session s;
    uim::testing::FakeScanModule sm;
    // Red carries the crop's own x, so a pixel tells which crop it came from: 20 for the first and
    // 120 for the second, both small enough for one byte.
    sm.colourFor = [](std::size_t, const CropSetting& r) {
        return Rgb{static_cast<std::uint8_t>(r.ScanRect.x), 9, 11};
    };
    ZEZ1800_StandardMode& basic = *s.m->standardMode();
    basic.mNeedScan = basic.mRedraw = true;
    ZEZ1800_PreviewInfo& model = *s.m->previewInfo();
    constexpr std::int32_t W = 200, H = 150;
    s.size(W, H);
    std::vector<std::uint8_t> raw(std::size_t{W} * H * 3);
    // Every raw pixel has blue 250 and red and green below 7, so it cannot be mistaken for a
    // corrected one, whose blue is 11.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i % 3 == 2 ? 250 : i % 7);
    s.chunk(raw.data(), static_cast<std::int64_t>(raw.size()), raw.size());
    auto crop = [&](double x, double y, double w, double h) {
        auto c = ZEZ1800_CropInfo::init();
        // The tests give y from the top, the crop takes it from the bottom. The first crop, at y
        // 30 and 30 high, gets 150 - 30 - 30 = 90.
        c->setInputRect_Pixel96({x, H - y - h, w, h});
        c->setVisiblePreviewSize_Pixel96({double(W), double(H)});
        c->setPreviewSize_Pixel96({double(W), double(H)});
        c->setResolution(75);
        c->setSelect(true);
        return c;
    };
    const auto a = crop(20, 30, 40, 30), b = crop(120, 80, 50, 40);
    cf::Dictionary info;
    info.set(uim::preview::kMode, uim::kRequestBasic);
    info.set(uim::preview::kCropList, uim::cropListValue({a, b}));
    ns::NotificationCenter::defaultCenter().post(uim::preview::kUpdateImageSetAllSelectedPost, nullptr, info);
    // One request for each of the two crops. No waiting is needed: the composite is ready when the
    // post returns.
    EXPECT_EQ(sm.posts, 2);
    const auto& shown = lastPreviewRep(basic);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->pixelsWide(), W);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = shown->bitmapData() + (std::size_t(y) * W + std::size_t(x)) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    // The first crop covers x 20 to 59 and y 30 to 59 from the top, so these two points lie near
    // opposite corners. Without the flip it would lie in rows 90 to 119 and both would show raw
    // pixels.
    EXPECT_EQ(at(25, 35), (Rgb{20, 9, 11}));
    EXPECT_EQ(at(55, 55), (Rgb{20, 9, 11}));
    EXPECT_EQ(at(130, 100), (Rgb{120, 9, 11}));
    // The raw offset of pixel (5, 5) is (5 x 200 + 5) x 3 = 3015, which holds 5, 6 and 250.
    const std::size_t i = (5 * std::size_t{W} + 5) * 3;
    EXPECT_EQ(at(5, 5), (Rgb{raw[i], raw[i + 1], raw[i + 2]})) << "the raw preview beside the crops";
    EXPECT_EQ(at(62, 62)[2], 250) << "past the first crop";
    EXPECT_EQ(model.getUIResetImageError(), false);

    // A correction without an image: the reset-image error, so closing keeps no window state.
    sm.nullImage = true;
    // The same crops are posted again with only the image missing, so the error can come from
    // nothing else.
    ns::NotificationCenter::defaultCenter().post(uim::preview::kUpdateImageSetAllSelectedPost, nullptr, info);
    EXPECT_TRUE(model.getUIResetImageError());
    s.close();
    EXPECT_FALSE(fs::exists(s.f.prefs() + "InitSetting.xml"));
    EXPECT_TRUE(fs::exists(s.f.prefs() + "Preference.xml"));
}

}  // namespace
