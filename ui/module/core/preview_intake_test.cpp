// The preview as the data source hands it to the module: size, chunks, redraws; the result class
// of the end of a preview and its variants; the thumbnail-size adjustment; the end of a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/testing/message_answers.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/preview_views.h"

namespace {

namespace fs = std::filesystem;
using uim::testing::cornersItem;
using uim::testing::ModelTraits;
using uim::testing::pointItem;
using uim::testing::StartFixture;
using Module = ZEZ1800_UserInterfaceModuleObject;
using mes::testing::MessageAnswers;

// A model file whose scanner information may hand the chunks over to the module.
std::string writeModel(StartFixture& f, ModelTraits traits, bool memFree = false) {
    cf::Dictionary model = uim::testing::modelDictionary(traits);
    // The dictionary is a handle onto the model's own "ScannerInfo" entry, so the set reaches the
    // file written below. Working on a detached copy here would leave the flag out of the model.
    if (memFree) model.get("ScannerInfo").dictionary().set("PreviewDataMemFree", true);
    const std::string path = f.modelPath();
    EXPECT_TRUE(cf::writePlistFile(path, cf::Value(model)));
    return path;
}

// Started in a tab as the saved window state says.
std::shared_ptr<ZEZ1800_UserInterfaceModuleObject> startIn(StartFixture& f, int tab) {
    cf::Dictionary saved;
    saved.set("Mode", tab);
    fs::create_directories(f.prefs());
    // The saved state must be on disk before the module starts, because the tab is chosen during
    // the start. The check on mode() stops a test from going on in the wrong tab without notice.
    EXPECT_TRUE(cf::writePlistFile(f.prefs() + "InitSetting.xml", cf::Value(saved)));
    auto m = f.start(f.settings(writeModel(f, {})));
    EXPECT_EQ(m->mode(), tab);
    return m;
}

// Flattens the "points" of an item into X, Y pairs in their stored order, so that one comparison
// checks both the values and the order of the corners. An item from (10, 10) to (59, 49) reads
// 10,10, 59,10, 59,49, 10,49.
std::vector<double> cornersOf(const cf::Value& item) {
    std::vector<double> v;
    for (const cf::Value& p : item.dictionary().get("points").array()) {
        v.push_back(p.dictionary().get("X").realValue());
        v.push_back(p.dictionary().get("Y").realValue());
    }
    return v;
}

// Builds the dictionary that ends a preview. A null array leaves "AutoMultiRect" out, which the
// module reads as no list, while an empty array is still set and means a list with nothing found.
// The two lead to different results, so callers must choose between them on purpose.
cf::Dictionary ending(cf::Array rects, int cancel = 0, int error = 0) {
    cf::Dictionary d;
    if (rects) d.set("AutoMultiRect", rects);
    d.set("PreviewCancelFlag", cancel);
    d.set("PreviewErrorFlag", error);
    return d;
}

// Compares whole strings, arguments included: "setEnabledMainWindow:1" does not count a call
// recorded with another argument.
int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Follows one small image from its size through its chunks to the view. 4 x 2 pixels at 3 bytes
// each make 24 bytes; both blocks start out white, and the send offset says where the next chunk
// goes.
TEST(uim_intake, ChunksGoAtTheOffsetAndNeverPastTheBuffer) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {})));
    ZEZ1800_PreviewInfo& model = *m->previewInfo();
    m->setPreviewMakeSizeMainThreadMode(4, 2);
    ASSERT_TRUE(model.getOriginalPixel24());
    EXPECT_EQ(model.getOriginalPixel24()->bytes, std::vector<std::uint8_t>(24, 255));
    EXPECT_EQ(model.getBeforeAdjustPixel24()->bytes, std::vector<std::uint8_t>(24, 255));
    EXPECT_EQ(m->extendMode()->beforeAdjustPixel24(), model.getBeforeAdjustPixel24()) << "the same block, not owned";
    std::vector<std::uint8_t> sent(40);
    // The values run from 1 to 40, so none equals the white of 255 and none occurs twice. A byte
    // that is missing or out of place therefore shows.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i + 1);
    m->setPreviewDataMainThreadMode(10, sent.data());
    m->setPreviewDataMainThreadMode(30, sent.data() + 10);  // 16 bytes too many
    EXPECT_EQ(model.getSendDataOffset(), 24u);
    // The offset already stands at 24, so a further chunk must change neither the offset nor the
    // bytes at the start of the buffer.
    m->setPreviewDataMainThreadMode(5, sent.data());  // nothing left
    EXPECT_EQ(model.getOriginalPixel24()->bytes, std::vector<std::uint8_t>(sent.begin(), sent.begin() + 24));

    // A redraw only when the owning tab asks for one; the basic tab shows it.
    m->standardMode()->mRedraw = false;
    m->drawPreviewAreaMainThreadMode();
    EXPECT_EQ(count(recordedCalls(m->standardMode()), "reDrawPreview"), 0);
    m->standardMode()->mRedraw = true;
    m->drawPreviewAreaMainThreadMode();
    const auto& rep = lastPreviewRep(*m->standardMode());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 4);
    EXPECT_EQ(rep->pixelsHigh(), 2);
    // Rows are packed without padding, 4 x 3 = 12 bytes. The comparison below reads 24 bytes in
    // one run and depends on that.
    EXPECT_EQ(rep->bytesPerRow(), 12);
    EXPECT_EQ(std::vector<std::uint8_t>(rep->bitmapData(), rep->bitmapData() + 24), model.getOriginalPixel24()->bytes);
    const auto& view = m->standardMode()->getPreviewImageView();
    ASSERT_TRUE(view && view->getPreviewImage());
    // Compares pointers, not pixels: the view must show the very representation the tab made last,
    // not one left over from an earlier redraw.
    EXPECT_EQ(view->getPreviewImage()->bestRepresentation(), rep.get());
    EXPECT_TRUE(view->window()) << "inside the main window's preview frame";

    // A new size discards the image.
    m->setPreviewMakeSizeMainThreadMode(2, 2);
    // The offset has to go back to 0 with the new size. Left at 24, it would lie beyond the new
    // buffer of 2 x 2 x 3 = 12 bytes, and no chunk would be taken any more.
    EXPECT_EQ(model.getSendDataOffset(), 0u);
    EXPECT_EQ(model.getOriginalPixel24()->bytes, std::vector<std::uint8_t>(12, 255));
}

// Chunks of every length, shorter and longer than the copy's blocks and its look-ahead, land
// byte for byte at their places, up to a last one clipped at the buffer's end; the buffer's
// white outside the chunks stays.
TEST(uim_intake, ChunksOfAnyLengthLandWholeUpToTheBuffersEnd) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {})));
    ZEZ1800_PreviewInfo& model = *m->previewInfo();
    const std::int32_t w = 1000, h = 11;  // 33,000 bytes
    const std::size_t total = std::size_t{w} * h * 3;
    // The 5,000 spare bytes keep the source readable for the overlong last chunk, whose stated
    // length ends exactly at the end of this vector.
    std::vector<std::uint8_t> sent(total + 5000);
    // Neighbouring bytes differ by 16 or 17 (modulo 256), so a chunk that lands one byte off
    // cannot pass for a correct one.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>((i * 131) >> 3);
    // The first chunk shifts the start of the ones after it, so the same lengths are written from
    // different offsets. With 0 no first chunk is sent, and the list below begins at the start of
    // the buffer.
    for (const std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{4097}}) {
        SCOPED_TRACE("first chunk " + std::to_string(first));
        m->setPreviewMakeSizeMainThreadMode(w, h);
        std::size_t at = 0;
        if (first) {
            m->setPreviewDataMainThreadMode(static_cast<std::int32_t>(first), sent.data());
            at = first;
        }
        // The lengths lie at and around 128 and 4096, with 4224 = 4096 + 128 and 4353 = 4096 +
        // 257. They add up to 21,569; after the longest first chunk that makes 25,666 of 33,000
        // bytes, so there is room left for the white check and the clipped chunk.
        for (const std::size_t n : {127, 128, 129, 1, 4096, 4224, 4353, 255, 8192, 64}) {
            m->setPreviewDataMainThreadMode(static_cast<std::int32_t>(n), sent.data() + at);
            at += n;
        }
        // A reference, not a copy: the checks after the last chunk read through it again, which
        // works because chunks fill the existing block in place.
        const std::vector<std::uint8_t>& got = model.getOriginalPixel24()->bytes;
        ASSERT_EQ(got.size(), total);
        ASSERT_LT(at, total);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(at), sent.begin()));
        // Counts the white bytes from the end of the chunks to the end of the buffer. A copy that
        // wrote even one other value past its chunk would lower the count.
        EXPECT_EQ(std::count(got.begin() + static_cast<std::ptrdiff_t>(at), got.end(), 255),
                  static_cast<std::ptrdiff_t>(total - at));
        // The rest in one chunk 5,000 bytes too long: clipped, the buffer full.
        m->setPreviewDataMainThreadMode(static_cast<std::int32_t>(total - at + 5000), sent.data() + at);
        EXPECT_EQ(model.getSendDataOffset(), total);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin()));
        // Chunks go into the original block alone; the block for the image before adjustment stays
        // white until something else fills it.
        EXPECT_EQ(model.getBeforeAdjustPixel24()->bytes, std::vector<std::uint8_t>(total, 255));
    }
}

// Chunks handed over (the model's "PreviewDataMemFree") are freed whatever becomes of them: the
// leak checker sees every one.
TEST(uim_intake, RefusedSizesTakeNoChunkAndEndTheSizeAsFailed) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {}, true)));
    ZEZ1800_PreviewInfo& model = *m->previewInfo();
    struct Size {
        std::int32_t w, h;
    };
    // Besides zero and negative sides, these sizes break 32-bit arithmetic. 50000 x 50000 is
    // 2,500,000,000 pixels, above INT_MAX. INT_MAX x 1 still fits as a number of pixels, but not
    // once multiplied by 3 bytes.
    for (const Size s :
         {Size{0, 10}, Size{-1, 5}, Size{10, 0}, Size{50000, 50000}, Size{INT_MAX, 1}, Size{1, INT_MAX}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        m->setPreviewMakeSizeMainThreadMode(s.w, s.h);
        EXPECT_TRUE(m->previewIntakeFailed());
        EXPECT_EQ(model.getOriginalPixel24(), nullptr);
        EXPECT_EQ(model.getPreviewWidth(), 0);
        // The chunk must come from malloc, since this model makes the module its owner. There is
        // no buffer to copy it into, yet it still has to be freed, and the test must not touch it
        // afterwards.
        m->setPreviewDataMainThreadMode(16, std::malloc(16));
        EXPECT_EQ(model.getSendDataOffset(), 0u);
        // With the redraw asked for, the missing image is the one thing left that can hold it
        // back.
        m->standardMode()->mRedraw = true;
        m->drawPreviewAreaMainThreadMode();
        EXPECT_EQ(count(recordedCalls(m->standardMode()), "reDrawPreview"), 0);
    }
    // The scan module reports success, but the preview has no image: it ends as failed.
    m->standardMode()->mNeedScan = true;
    // An empty list with both flags at 0 would count as a success by itself. The refused size from
    // the last round of the loop is still in force and turns it into a failure, so the image is
    // cleared and callBackUpToSM() is false.
    m->endPreviewMainThreadMode(ending(cf::Array()));
    EXPECT_EQ(count(recordedCalls(m->standardMode()), "endPreviewClearImage"), 1);
    EXPECT_FALSE(m->callBackUpToSM());
    // A good size takes chunks again, and frees each handed-over one.
    m->setPreviewMakeSizeMainThreadMode(2, 1);
    // The failure belongs to the size and not to the session: the next acceptable size lifts it.
    EXPECT_FALSE(m->previewIntakeFailed());
    void* chunk = std::malloc(6);
    std::memset(chunk, 7, 6);
    m->setPreviewDataMainThreadMode(6, chunk);
    EXPECT_EQ(model.getOriginalPixel24()->bytes, std::vector<std::uint8_t>(6, 7));
}

// The result steers the end of a preview: 0 is success, 1 a cancel that keeps the image, 2 clears
// the image, 3 is a failure at the start. The order of the tests matters where several conditions
// hold. The second row has no list, a cancel and an error, and still gives 3, because the failure
// at start is decided first.
TEST(uim_intake, ResultClassesInTheirOrder) {
    struct Row {
        const char* name;
        bool list, cancel, error, atStart, thumbnail;
        std::int32_t result;
    };
    const Row rows[] = {
        {"failed at start", true, false, true, true, false, 3},
        {"failed at start without a list", false, true, true, true, true, 3},
        {"no list", false, false, false, false, false, 2},
        {"success", true, false, false, true, true, 0},
        {"cancelled with an image", true, true, false, false, false, 1},
        {"cancelled in thumbnail mode", true, true, false, false, true, 2},
        {"failed", true, false, true, false, false, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Module::checkPreviewResult_AutoMultiRect(r.list ? cf::Array() : cf::Array::null(), r.cancel, r.error,
                                                           r.atStart, r.thumbnail),
                  r.result)
            << r.name;
}

// Takes the result classes through the whole end of a preview and reads the effect from the calls
// recorded on the basic tab. A cancel sets the progress status to -1 whether or not the image is
// kept.
TEST(uim_intake, CancelledAndFailedPreviewsOfTheBasicTab) {
    ui::testing::Driver driver;
    {
        SCOPED_TRACE("cancelled in thumbnail mode: class 2, the image is cleared");
        StartFixture f;
        auto m = f.start(f.settings(writeModel(f, {})));
        auto& basic = *m->standardMode();
        basic.mNeedScan = true;
        // This mode alone separates the block from the next one: the same cancel flag clears the
        // image here and keeps it there.
        basic.mScanMode = uim::modes::kScanPlatenThumbnail;
        m->endPreviewMainThreadMode(ending(cf::Array(), 1));
        EXPECT_EQ(basic.getProgressStatus(), -1);
        EXPECT_EQ(count(recordedCalls(basic), "endPreviewClearImage"), 1);
        EXPECT_EQ(count(recordedCalls(basic), "endPreview_previewInfo"), 0);
        EXPECT_TRUE(m->callBackUpToSM()) << "cancelled, not failed";
        EXPECT_EQ(recordedCalls(basic).back(), "updateMouseCursorRects");
    }
    {
        SCOPED_TRACE("cancelled outside thumbnail mode: class 1, the image is kept");
        StartFixture f;
        auto m = f.start(f.settings(writeModel(f, {})));
        auto& basic = *m->standardMode();
        basic.mNeedScan = true;
        cf::Array items;
        items.push_back(cornersItem(0, 0, 99, 49));
        m->endPreviewMainThreadMode(ending(items, 1));
        EXPECT_EQ(basic.getProgressStatus(), -1);
        EXPECT_EQ(count(recordedCalls(basic), "endPreviewClearImage"), 0);
        // A kept image goes through the same hand-over to the tab as a successful preview, so the
        // items found before the cancel are not lost.
        EXPECT_EQ(count(recordedCalls(basic), "endPreview_previewInfo"), 1);
        EXPECT_EQ(count(recordedCalls(basic), "updateImageSetAllSelectByPreview:0:0:1:1"), 1);
        EXPECT_EQ(count(recordedCalls(basic), "setEnabledMainWindow:1"), 1);
    }
    // Two different errors with the same consequence at closing: the window state is not saved,
    // but the preferences are. Each round needs its own fixture, because the check looks for files
    // in that fixture's preferences folder.
    for (const bool nullImage : {false, true}) {
        SCOPED_TRACE(nullImage ? "a correction without image" : "failed at start: class 3");
        StartFixture f;
        auto m = f.start(f.settings(writeModel(f, {})));
        if (nullImage) {
            // What a crop correction that came back without "DATA_P" records.
            m->previewInfo()->setUIResetImageError(true);
        } else {
            // All three conditions of class 3 are given: at start, the error flag, and no list.
            // Unlike class 2, it does not clear the image.
            m->standardMode()->mPreviewAtStart = true;
            m->endPreviewMainThreadMode(ending(cf::Array::null(), 0, 1));
            EXPECT_EQ(count(recordedCalls(m->standardMode()), "endPreviewClearImage"), 0);
            EXPECT_EQ(count(recordedCalls(m->standardMode()), "setEnabledMainWindow:1"), 1)
                << "the window stays usable";
        }
        m->closeMainWindowMainThreadMode();
        EXPECT_FALSE(fs::exists(f.prefs() + "InitSetting.xml"));
        EXPECT_TRUE(fs::exists(f.prefs() + "Preference.xml"));
    }
}

// The platen items as the scan module finds them, through the preview model to the basic tab;
// the sound plays once the preview that needed a scan succeeded.
TEST(uim_intake, APlatenPreviewEndsInTheBasicTabWithItsSound) {
    ui::testing::Driver driver;
    // The recorder notes sounds instead of playing them. Backend and recording are shared by the
    // whole process, hence the clearing before the test and the reset at its end.
    ui::setSoundBackend(ui::SoundBackend::Recorder);
    ui::soundRecording().clear();
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {})));
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    const std::string sound = f.dir / "end.wav";
    std::ofstream(sound) << "RIFF";
    prefs->setSound(true);
    prefs->setSoundPath(sound);
    m->standardMode()->mPreferenceInfo = prefs;
    m->standardMode()->mNeedScan = true;
    m->setPreviewMakeSizeMainThreadMode(200, 100);
    cf::Array items;
    // In a platen list, entry 0 stands for the whole page, here 200 x 100 pixels with inclusive
    // corners. The tab receives the entries after it.
    items.push_back(cornersItem(0, 0, 199, 99));
    items.push_back(cornersItem(10, 10, 59, 49));
    items.push_back(cf::Value("not an item"));
    m->endPreviewMainThreadMode(ending(items));
    const auto& calls = recordedCalls(m->standardMode());
    EXPECT_EQ(count(calls, "endPreview_previewInfo"), 1);
    const cf::Array handed = lastPreviewRects(*m->standardMode());
    ASSERT_EQ(handed.size(), 1u) << "entry 0 is the whole page, a bad item is dropped";
    EXPECT_EQ(cornersOf(handed.at(0)), (std::vector<double>{10, 10, 59, 10, 59, 49, 10, 49}));
    EXPECT_EQ(count(calls, "updateImageSetAllSelectByPreview:0:0:1:1"), 1);
    EXPECT_EQ(count(calls, "setEnabledAllControl:1"), 1);
    EXPECT_EQ(ui::soundRecording(), std::vector<std::string>{"play " + sound});
    m->closeMainWindowMainThreadMode();
    ui::resetSoundBackend();
}

// In the advanced tab an original scan does not finish its frame at the end of the preview. The
// tab gets the preview, but the rest waits for the next turn of the run loop, which the test
// drives by hand. That is why the same call is counted 0 times before the turn and once after it.
TEST(uim_intake, TheAdvancedTabsOriginalScanRetriesThePreviewOnTheNextTurn) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = startIn(f, 1);
    auto& ext = *m->extendMode();
    ext.mOriginalScan = true;
    // Starting the module may already have recorded calls; the counts below must begin with the
    // end of the preview.
    recordedCalls(ext).clear();
    m->endPreviewMainThreadMode(ending(cf::Array()));
    EXPECT_EQ(count(recordedCalls(ext), "endPreview_previewInfo"), 1);
    EXPECT_EQ(count(recordedCalls(ext), "setEnabledMainWindow:1"), 0) << "the retried preview ends the frame";
    EXPECT_EQ(count(recordedCalls(ext), "updateImageSetEndPreview"), 0);
    ns::RunLoop::main().runPending();
    EXPECT_EQ(count(recordedCalls(ext), "setDoublePreview:1"), 1);
    EXPECT_EQ(count(recordedCalls(ext), "updateImageSetEndPreview"), 1);
}

// Both adjustments read their size from the preferences of the advanced tab, and both return new
// items in place of the given ones. They round differently: platen boxes scale about their centre,
// film frames get a whole-pixel margin on each side.
TEST(uim_intake, ThumbnailSizesOfPlatenItemsAndFilmFrames) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {})));
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    m->extendMode()->mPreferenceInfo = prefs;
    m->setPreviewMakeSizeMainThreadMode(300, 200);
    cf::Array items;
    items.push_back(cornersItem(100, 50, 200, 150));
    items.push_back(cornersItem(40, 40, 40, 90));  // no width
    // Platen, size 0: the 100 x 100 box grows by 5 about its centre (97.5 rounds away from zero).
    prefs->setPlatenThumbnailSize(0);
    cf::Array platen = m->changePlatenThumbnailSize_MCPointArray(items);
    ASSERT_EQ(platen.size(), 2u);
    EXPECT_EQ(cornersOf(platen.at(0)), (std::vector<double>{98, 48, 203, 48, 203, 153, 98, 153}));
    // "min" and "max" must move along with "points". Readers that use the bounds would otherwise
    // still see the old box.
    EXPECT_EQ(platen.at(0).dictionary().get("min").dictionary().get("X").realValue(), 98);
    EXPECT_EQ(platen.at(0).dictionary().get("max").dictionary().get("Y").realValue(), 153);
    EXPECT_EQ(cornersOf(platen.at(1)), cornersOf(items.at(1))) << "an item without width comes back unchanged";
    // Size 1: unchanged.
    prefs->setPlatenThumbnailSize(1);
    EXPECT_EQ(cornersOf(m->changePlatenThumbnailSize_MCPointArray(items).at(0)), cornersOf(items.at(0)));

    // Film, size 0: a 101-pixel frame gets floor(101 x 1.05) - 101 = 5, a margin of 2 a side; at
    // the image's edges the frame stays inside.
    cf::Array frames;
    frames.push_back(cornersItem(50, 50, 151, 151));
    // 298 pixels wide: floor(298 x 1.05) - 298 = 14, a margin of 7, so -6 and 306 are held at 0
    // and 300. 50 high: floor(52.5) - 50 = 2, a margin of 1, so 149 fits and 201 is held at 200.
    frames.push_back(cornersItem(1, 150, 299, 200));
    frames.push_back(cf::Value(7));
    prefs->setFilmThumbnailSize(0);
    cf::Array film = m->changeFilmThumbnailSize_previewInfo(m->previewInfo().get(), frames);
    ASSERT_EQ(film.size(), 2u) << "a bad frame is dropped";
    EXPECT_EQ(cornersOf(film.at(0)), (std::vector<double>{48, 48, 153, 48, 153, 153, 48, 153}));
    EXPECT_EQ(cornersOf(film.at(1)), (std::vector<double>{0, 149, 300, 149, 300, 200, 0, 200}));
    // Size 2 shrinks: floor(101 x 0.95) = 95, margin -3.
    prefs->setFilmThumbnailSize(2);
    EXPECT_EQ(cornersOf(m->changeFilmThumbnailSize_previewInfo(m->previewInfo().get(), frames).at(0)),
              (std::vector<double>{53, 53, 148, 53, 148, 148, 53, 148}));
}

// A module running without its main window, set up by hand because the fixture's start is not used
// here. The module is given a pointer into the fixture, so f is declared before m: members are
// destroyed in reverse order, and m lets go of the module first.
struct WindowLess {
    StartFixture f;
    std::shared_ptr<Module> m;
    explicit WindowLess(int generation = 1600) {
        cf::Dictionary settings = f.settings(writeModel(f, {generation}));
        settings.set("UILessMode", 1);
        // The data source's order without the window.
        m = std::make_shared<Module>();
        // Registered before the first call on the module, so that posts made during the setup are
        // recorded as well. The handler captures this object, which must therefore stay at its
        // address and remove the observer before it goes.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "", m.get(), [this](const ns::Notification& n) { f.posts.emplace_back(n.name, n.userInfo); });
        m->setSMInterfaceMode();
        m->setTWAINRequest(cf::Dictionary());
        m->setInitSettingMainThreadMode(settings);
        m->setTWAINObject(&f.ds.identity);
        // The frames need a preview size to be placed in; 400 x 300 holds both frames used below.
        m->setPreviewMakeSizeMainThreadMode(400, 300);
    }
    ~WindowLess() {
        // The observer goes first: whatever the shutdown posts must not reach a handler that
        // writes into a fixture about to be destroyed.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        if (m) m->terminateUILessScanMainThreadMode();
    }
    ZEZ1800_UILessScanMode& picker() { return *m->uiLessMode(); }
};

// The end of a preview as the frame picker sees it: frames open its window, a cancel does nothing,
// and no usable frame leads to message 1326 and the request to close. Each block builds its own
// module, while the message answers are shared by them all.
TEST(uim_intake, TheFramePickersEndOfPreview) {
    ui::testing::Driver driver;
    MessageAnswers answers(driver);
    cf::Array frames;
    frames.push_back(cornersItem(10, 10, 110, 90));
    frames.push_back(cornersItem(150, 10, 250, 90));
    {
        SCOPED_TRACE("without PreviewFilmPosiNega the picker gets 3; two frames show the progress");
        WindowLess w;
        cf::Dictionary d = ending(frames);
        d.set("PreviewFilmSize", 21);
        w.m->endPreviewMainThreadMode(d);
        const auto& picker = w.picker();
        // Both frames count. A film list has no leading entry for the whole page, unlike the
        // platen list.
        EXPECT_EQ(picker.getThumbnailCount(), 2);
        EXPECT_EQ(picker.getTemplateCrop()->getPaperSize(), 21) << "film size 21 is no size number";
        EXPECT_EQ(picker.getInputSource(), 4);
        EXPECT_TRUE(picker.getWindow()->isVisible());
        EXPECT_FALSE(picker.isBlocked()) << "the controls are given back at the end";
        ASSERT_TRUE(w.m->processImageDialog());
        const auto& panel = *w.m->processImageDialog();
        EXPECT_EQ(panel.getDivideCount(), 2);
        ASSERT_TRUE(panel.getWindow()) << "shown";
        EXPECT_FALSE(panel.getWindow()->isVisible()) << "and closed";
        EXPECT_TRUE(panel.getWindow()->isStopEvent());
    }
    {
        SCOPED_TRACE("a cancel leaves the picker as it was and posts nothing");
        WindowLess w;
        // Counted after the setup, which may post on its own, so the comparison covers the cancel
        // alone.
        const std::size_t posts = w.f.posts.size();
        w.m->endPreviewMainThreadMode(ending(frames, 1));
        EXPECT_EQ(w.picker().getThumbnailCount(), 0);
        EXPECT_FALSE(w.picker().getWindow()->isVisible());
        EXPECT_EQ(w.f.posts.size(), posts);
    }
    {
        SCOPED_TRACE("an empty list shows 1326 and asks the data source to end");
        WindowLess w;
        // The answer has to be ready beforehand, because the message comes up inside the call that
        // ends the preview.
        answers.expect();
        w.m->endPreviewMainThreadMode(ending(cf::Array()));
        EXPECT_EQ(answers.texts(), MessageAnswers::textsOf({1326}));
        EXPECT_EQ(w.f.postCount("UILessMode_CancelClosePost"), 1);
    }
    {
        SCOPED_TRACE("frames without a preview size to place them make no thumbnail: the no-frame road");
        WindowLess w;
        w.m->previewInfo()->setPreviewWidth(0);
        // Drops the 1326 recorded by the block before; the comparison below expects exactly one
        // text.
        answers.clear();
        answers.expect();
        w.m->endPreviewMainThreadMode(ending(frames));
        EXPECT_EQ(w.picker().getThumbnailCount(), 0);
        EXPECT_FALSE(w.picker().getWindow()->isVisible());
        EXPECT_EQ(answers.texts(), MessageAnswers::textsOf({1326}));
        EXPECT_EQ(w.f.postCount("UILessMode_CancelClosePost"), 1);
    }
    {
        SCOPED_TRACE("before generation 1600 no progress window");
        WindowLess w(1500);
        w.m->endPreviewMainThreadMode(ending(frames));
        EXPECT_FALSE(w.m->processImageDialog());
    }
}

// The sound belongs to a scan that ran to its end. A progress status of -1 marks a cancel: the
// second end then plays nothing, stops the sound still held from the first and releases it.
TEST(uim_intake, TheEndOfAScanPlaysUnlessCancelled) {
    ui::testing::Driver driver;
    ui::setSoundBackend(ui::SoundBackend::Recorder);
    ui::soundRecording().clear();
    StartFixture f;
    auto m = f.start(f.settings(writeModel(f, {})));
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    const std::string sound = f.dir / "end.wav";
    std::ofstream(sound) << "RIFF";
    prefs->setSound(true);
    prefs->setSoundPath(sound);
    m->standardMode()->mPreferenceInfo = prefs;
    m->endScanMainThreadMode();
    EXPECT_EQ(ui::soundRecording(), std::vector<std::string>{"play " + sound});
    m->standardMode()->setProgressStatusValue(-1);
    m->endScanMainThreadMode();
    // The recording goes on from the first end, so a second "play" would show up here as an extra
    // entry.
    EXPECT_EQ(ui::soundRecording(), (std::vector<std::string>{"play " + sound, "stop " + sound}));
    EXPECT_FALSE(m->scanSound());
    m->closeMainWindowMainThreadMode();
    // The advanced tab ends its scan loop first.
    StartFixture g;
    auto a = startIn(g, 1);
    recordedCalls(a->extendMode()).clear();
    a->endScanMainThreadMode();
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_FALSE(recordedCalls(a->extendMode()).empty());
    EXPECT_EQ(recordedCalls(a->extendMode()).front(), "endScan");
    ui::resetSoundBackend();
}

}  // namespace
