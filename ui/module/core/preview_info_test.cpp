/*
 * Drives one preview model per test through its setters and through notifications posted at the
 * default center, then reads the outcome back through the getters. Small helpers build the nested
 * dictionaries and lists the model takes in, so a test can state a box by its numbers and
 * recognise a kept entry by its min x. The model has to be constructed before a post, and the
 * reaction has to be complete when the post returns, because the assertions follow at once.
 * Because the models are local to the tests, retain counts, images and locks do not carry over.
 */
#include "ui/module/core/preview_info.h"

#include <gtest/gtest.h>

#include <thread>

#include "ui/module/base/preview_names.h"
#include "ui/module/base/testing/lock_record.h"
#include "ui/module/core/testing/preview_doubles.h"

namespace {

using namespace uim::preview;

void post(const char* name, const void* object = nullptr, cf::Dictionary info = cf::Dictionary::null()) {
    ns::NotificationCenter::defaultCenter().post(name, object, info);
}

cf::Dictionary point(cf::Value x, cf::Value y) {
    cf::Dictionary p;
    p.set(kX, x);
    p.set(kY, y);
    return p;
}

// An item of the scan module's list: a box from (x, y) to (x + w, y + h).
cf::Dictionary item(double x, double y, double w, double h) {
    // The corner order matters, since later tests break one corner by its index: item(1, 1, 5, 5)
    // gives (1,1), (6,1), (6,6), (1,6), so index 3 is the corner (1,6).
    cf::Array points;
    for (auto [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x + w, y + h}, std::pair{x, y + h}})
        points.push_back(point(px, py));
    cf::Dictionary d;
    d.set(kPoints, points);
    d.set(kMin, point(x, y));
    d.set(kMax, point(x + w, y + h));
    return d;
}

cf::Array list(std::initializer_list<cf::Value> items) {
    cf::Array a;
    for (const auto& v : items) a.push_back(v);
    return a;
}

// Min x serves as the identity of an entry in the assertions. The fallback of -1 is no expected
// value anywhere here, so an unreadable entry cannot pass for a real one.
double minX(const cf::Value& entry) { return entry.dictionary().get(kMin).dictionary().get(kX).realValue(-1); }

TEST(uim_preview_model, FreshModelAndTheZoomSwitch) {
    ZEZ1800_PreviewInfo m;
    EXPECT_EQ(m.getPreviewWidth(), 0);
    EXPECT_EQ(m.getPreviewHeight(), 0);
    EXPECT_EQ(m.getPreviewMode(), 0);
    EXPECT_EQ(m.getOriginalPixel24(), nullptr);
    // The pre-read setting starts at -1 and so reaches no request.
    EXPECT_EQ(m.getADFPrefetch(6, uim::kRequestBasic), 0);

    m.setPreviewWidth(400);
    m.setPreviewHeight(300);
    m.setOriginalPixel24(std::make_unique<uim::RGBImage>(400, 300));
    // The raw pointer is only an identity mark: the model owns the image, and the same object has
    // to come back after the mode has gone to 1 and returned.
    uim::RGBImage* whole = m.getOriginalPixel24();

    cf::Dictionary info;
    info.set(kPreviewMode, 1);
    post(kPreviewModeChangePost, nullptr, info);
    ASSERT_EQ(m.getPreviewMode(), 1);
    // The getters without an argument follow the current mode, and mode 1 has its own size and
    // images, still empty at this point.
    EXPECT_EQ(m.getPreviewWidth(), 0);
    EXPECT_EQ(m.getOriginalPixel24(), nullptr);
    m.setPreviewWidth(120);
    m.setPreviewHeight(90);
    m.setOriginalPixel24(std::make_unique<uim::RGBImage>(120, 90));
    m.setBeforeAdjustPixel24(std::make_unique<uim::RGBImage>(120, 90));
    EXPECT_EQ(m.getPreviewWidth(), 120);
    EXPECT_EQ(m.getPreviewHeight(), 90);
    EXPECT_EQ(m.getOriginalPixel24()->width, 120);
    EXPECT_EQ(m.getBeforeAdjustPixel24()->width, 120);
    // The whole preview is still there, asked for by mode.
    EXPECT_EQ(m.getPreviewWidth(0), 400);
    EXPECT_EQ(m.getPreviewHeight(0), 300);
    EXPECT_EQ(m.getOriginalPixel24(0), whole);
    EXPECT_EQ(m.getOriginalPixel24(1), m.getOriginalPixel24());

    // Returning to mode 0 brings back the size and image stored there. The before-adjust image was
    // set under mode 1 only, so it must not show up here.
    info.set(kPreviewMode, 0);
    post(kPreviewModeChangePost, nullptr, info);
    EXPECT_EQ(m.getPreviewWidth(), 400);
    EXPECT_EQ(m.getOriginalPixel24(), whole);
    EXPECT_EQ(m.getBeforeAdjustPixel24(), nullptr);
}

TEST(uim_preview_model, RetainNumbersRunOutAndComeBack) {
    ZEZ1800_PreviewInfo m;
    // Numbers are handed out lowest first, and the search itself marks a number as used. After 60
    // calls none is free, which the next call reports as 0.
    for (std::int32_t n = 1; n <= 60; ++n) ASSERT_EQ(m.searchRetainNumber(), n);
    EXPECT_EQ(m.searchRetainNumber(), 0);

    // A crop that gives its number up frees it for the next request.
    auto crop = ZEZ1800_CropInfo::init();
    // The handler has to do two things with the posted crop: lower the use count of 17 and write 0
    // back into the crop. With the other 59 numbers still taken, 17 is the only answer the next
    // search can give, and the one after it finds nothing.
    crop->setRetainNumber(17);
    post(kResetRetainNumberPost, crop.get());
    EXPECT_EQ(crop->getRetainNumber(), 0);
    EXPECT_EQ(m.getRetainUseCount(17), 0);
    EXPECT_EQ(m.searchRetainNumber(), 17);
    EXPECT_EQ(m.searchRetainNumber(), 0);

    // A crop without a number touches no entry, entry 0 included.
    post(kResetRetainNumberPost, crop.get());
    EXPECT_EQ(m.getRetainUseCount(0), 0);

    // Restored crops count again; their numbers come from files, and only 1 ... 60 count.
    m.clearRetainNumberAll();
    cf::Dictionary stored;
    stored.set("retainNum", 99);
    // The four entries cover two crops that will share a number, one with 99 from its stored form,
    // and a null pointer, which has to be skipped.
    uim::CropList crops{ZEZ1800_CropInfo::init(), ZEZ1800_CropInfo::init(),
                        ZEZ1800_CropInfo::initWithDictionary(stored), nullptr};
    crops[0]->setRetainNumber(2);
    crops[1]->setRetainNumber(2);
    m.setRetainTable(crops);
    EXPECT_EQ(m.getRetainUseCount(2), 2);
    EXPECT_EQ(m.getRetainUseCount(0), 0);
    // Number 2 is in use twice, so the searches give 1 and then jump to 3.
    EXPECT_EQ(m.searchRetainNumber(), 1);
    EXPECT_EQ(m.searchRetainNumber(), 3);
    for (std::int32_t n : {-1, 61, 1000}) EXPECT_EQ(m.getRetainUseCount(n), 0);
}

TEST(uim_preview_model, MultiCropItemIntake) {
    ZEZ1800_PreviewInfo m;
    m.setPreviewWidth(850);
    m.setPreviewHeight(1170);
    // The first entry covers the whole preview and has min x 0, the second has min x 10, so the
    // value that survives tells which of them was kept.
    const cf::Array two = list({item(0, 0, 850, 1170), item(10, 20, 30, 40)});

    struct Case {
        const char* what;
        cf::Array items;
        bool thumbnail;
        std::int32_t duplicate, thumbSize;
        std::vector<double> minXs;  // of the entries kept
        std::int32_t thumbnailAuto;
    };
    // The last column is 1 only where thumbnail mode, thumbnail size 1 and a usable entry come
    // together; dropping one of the three gives 0.
    const Case cases[] = {
        {"one entry in thumbnail mode is kept", list({item(5, 5, 10, 10)}), true, 0, 1, {5}, 1},
        {"one entry, other thumbnail size", list({item(5, 5, 10, 10)}), true, 1, 0, {5}, 0},
        {"two entries keep the second", two, false, 0, 1, {10}, 0},
        {"duplicates on small thumbnails", two, true, 1, 1, {10}, 1},
        {"empty list in thumbnail mode reads no entry 0", cf::Array(), true, 1, 1, {}, 0},
        {"no list in thumbnail mode", cf::Array::null(), true, 1, 1, {}, 0},
        {"empty list outside thumbnail mode: the whole image", cf::Array(), false, 0, 0, {0}, 0},
        {"a malformed entry 0 in thumbnail mode counts as absent", list({cf::Value(3)}), true, 0, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows run on the same model, so a call has to replace what the one before it left.
        // The row with the empty list expects no entries and a flag of 0 straight after a row that
        // kept min x 10 and set the flag to 1.
        m.setmultiCropPointArray(c.items, c.thumbnail, c.duplicate, c.thumbSize);
        const cf::Array& got = m.getMultiCropPoints();
        ASSERT_EQ(got.size(), c.minXs.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(minX(got.at(i)), c.minXs[i]);
        EXPECT_EQ(m.getThumbnailAuto(), c.thumbnailAuto);
    }

    // The whole-image entry is sized to the preview.
    m.setmultiCropPointArray(cf::Array(), false, 0, 0);
    EXPECT_EQ(m.getMultiCropPoints().at(0).dictionary(), item(0, 0, 850, 1170));
    // The kept entries are the model's own.
    m.setmultiCropPointArray(two, false, 0, 0);
    // Entry 1 is the one the model kept. Writing 99 into the caller's list after the call must not
    // reach the model, which therefore needs a copy of the nested dictionaries and not just
    // another handle on them.
    two.at(1).dictionary().set(kMin, point(99, 99));
    EXPECT_EQ(minX(m.getMultiCropPoints().at(0)), 10);
}

TEST(uim_preview_model, MalformedItemsCountAsAbsent) {
    auto withPoints = [](cf::Array points) {
        cf::Dictionary d = item(1, 1, 5, 5);
        d.set(kPoints, points);
        return d;
    };
    cf::Array three = item(1, 1, 5, 5).get(kPoints).array().deepCopy();
    three.remove(3);
    cf::Array stringX = item(1, 1, 5, 5).get(kPoints).array().deepCopy();
    // The text "7" would convert to a number, but a coordinate has to be stored as a number to
    // count.
    stringX.set(2, point("7", 1));
    cf::Array notDict = item(1, 1, 5, 5).get(kPoints).array().deepCopy();
    notDict.set(0, cf::Value(1));
    cf::Dictionary noMax = item(1, 1, 5, 5);
    noMax.remove(kMax);

    const cf::Value bad[] = {
        cf::Value(), cf::Value("item"),      withPoints(three), withPoints(stringX), withPoints(notDict),
        noMax,       withPoints(cf::Array())};
    ZEZ1800_PreviewInfo m;
    for (const cf::Value& b : bad) {
        EXPECT_FALSE(ZEZ1800_PreviewInfo::isMultiCropItem(b));
        // The bad entry sits between two good ones. Ignoring it leaves min x 0 and 2, and of two
        // entries the second is kept, hence 2; if it counted, it would itself be the second entry.
        m.setmultiCropPointArray(list({item(0, 0, 9, 9), b, item(2, 2, 3, 3)}), false, 0, 0);
        ASSERT_EQ(m.getMultiCropPoints().size(), 1u);
        EXPECT_EQ(minX(m.getMultiCropPoints().at(0)), 2);
    }
    EXPECT_TRUE(ZEZ1800_PreviewInfo::isMultiCropItem(item(0, 0, 1, 1)));
}

TEST(uim_preview_model, AllCropsOrderPastesTheFocusedCropLast) {
    auto make = [](bool selected, bool focus) {
        auto c = ZEZ1800_CropInfo::init();
        c->setSelect(selected);
        c->setFocus(focus);
        return c;
    };
    const auto focused = make(true, true), selected = make(true, false), plain1 = make(false, false),
               plain2 = make(false, false);
    // Unselected crops come first in their list order, then the selected one, then the focused
    // one. The focused crop is selected as well but appears once, and the null entry is dropped.
    const uim::CropList order = ZEZ1800_PreviewInfo::allCropsOrder({focused, plain1, nullptr, selected, plain2});
    EXPECT_EQ(order, (uim::CropList{plain1, plain2, selected, focused}));
}

TEST(uim_preview_model, ImageAdjustNumberForTheProgressWindow) {
    ZEZ1800_PreviewInfo m;
    uim::testing::StubProgressWindow window;
    window.cropNow = 2;
    // The keys are slot numbers written as text, so a window at slot 2 finds the entry "2" and is
    // shown 4.
    m.getImageAdjust().set("2", 4);
    // The notification carries a plain void pointer, which can only be cast back to the type it
    // was made from. The cast to the base has to happen here, before the type is lost.
    const void* object = static_cast<uim::ScanningImageAdjustTarget*>(&window);
    post(kSetScanningInfoImageAdjustPost, object);  // a scan without preview
    m.setHasPreview(true);
    post(kSetScanningInfoImageAdjustPost, object);
    window.cropNow = 3;  // no entry for this slot
    post(kSetScanningInfoImageAdjustPost, object);
    post(kSetScanningInfoImageAdjustPost, nullptr);
    // Three values for four posts: 0 without a preview, 4 for slot 2, 0 for slot 3. The post with
    // a null object shows nothing.
    EXPECT_EQ(window.shown, (std::vector<std::int32_t>{0, 4, 0}));
}

TEST(uim_preview_model, LockOrder) {
    ZEZ1800_PreviewInfo m;
    // The recorder is attached before the first lock is taken, so the trace starts with it.
    uim::testing::LockRecord record({m.getPreviewLock(), m.getCropLock()});
    ASSERT_TRUE(m.lockPreview());
    ASSERT_TRUE(m.lockCrop());
    // Nothing is taken under cropLock: not previewLock, not cropLock again.
    EXPECT_FALSE(m.lockPreview());
    EXPECT_FALSE(m.lockCrop());
    m.unlockCrop();
    // A re-entry of previewLock is reported and skipped, not a deadlock.
    EXPECT_FALSE(m.lockPreview());
    // One release is enough, because the refused re-entry above did not add a level.
    m.unlockPreview();
    EXPECT_FALSE(m.getPreviewLock()->heldByCurrentThread());
    // A release by a thread that does not hold it changes nothing.
    m.unlockCrop();
    // Refused locks and the stray release leave no mark, so the trace holds just the two locks
    // nested in their permitted order, preview outside crop.
    EXPECT_EQ(record.trace(), (std::vector<std::string>{"+previewLock", "+cropLock", "-cropLock", "-previewLock"}));

    // Another thread waits for the lock instead of being refused.
    ASSERT_TRUE(m.lockPreview());
    // Written by the second thread and read only after the join, so it needs no lock of its own.
    bool other = false;
    std::thread t([&] {
        other = m.lockPreview();
        m.unlockPreview();
    });
    // This has to come before the join: the second thread cannot finish while the lock is held
    // here, and both would wait forever.
    m.unlockPreview();
    t.join();
    EXPECT_TRUE(other);
}

}  // namespace
