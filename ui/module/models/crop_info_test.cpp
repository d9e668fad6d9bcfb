// The crop model: creation values, the copy rules, the data size, the forwarding to the thumbnail
// crop, the buffers it owns, its dictionary form in both generations and the fixtures of edited
// files.
#include "ui/module/models/crop_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"

namespace {

// Returns an empty dictionary after recording a failure, so a missing fixture shows up as a named
// failed check and the calling test still runs on. EXPECT is used because gtest's ASSERT macros
// need a function that returns void.
cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

// Pins the values a crop has before anything is set. Other tests lean on them: 72 for the
// threshold, 300 for the resolution and 100 for the magnification serve there as the sign that a
// field was left alone.
TEST(uim_crop_model, NewCropHasTheCreationValues) {
    ZEZ1800_CropInfo c;
    struct Row {
        const char* what;
        double got, want;
    } rows[] = {
        {"colour mode", double(c.getColorMode()), 3},
        {"unit", double(c.getUnit()), 2},
        {"resolution", double(c.getResolution()), 300},
        {"magnification", double(c.getMagnification()), 100},
        {"exposure value", double(c.getExposureValue()), 100},
        {"threshold", double(c.getThreshold()), 72},
        {"base exposure", double(c.getExposureValueOfApplyToneValueToAll()), 100},
        {"retain", double(c.getRetainNumber()), 0},
        {"photo correction", double(c.getAutoPhotoCorrect()), 0},
        {"mid", double(c.getHistogram().mid.blue), 128},
        {"white", double(c.getHistogram().white.master), 255},
    };
    // All values were cast to double so that one loop can compare ints and doubles. Exact equality
    // is fine here because small whole numbers have exact doubles.
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
    const ToneCurvePoints& t = c.getToneCurve();
    for (int ch = 0; ch < kToneCurveChannels; ++ch) {
        EXPECT_EQ(t.setPointCount[ch], 2);
        EXPECT_EQ(t.setPoint[ch][0], (TagPoint{0, 0}));
        EXPECT_EQ(t.setPoint[ch][1], (TagPoint{255, 255}));
        EXPECT_EQ(t.squarePoint[ch][0], (TagPoint{0, 0}));
        EXPECT_EQ(t.squarePoint[ch][1], (TagPoint{145, 145}));
        // Slot 2 lies past the count of 2, so this checks that unused slots start as zeros.
        EXPECT_EQ(t.setPoint[ch][2], (TagPoint{0, 0}));
    }
    EXPECT_TRUE(c.isHidden());
    c.setCropViewRotation(30);  // stored without a view
    EXPECT_EQ(c.getCropViewRotation(), 30);
}

// Fixes which fields copyCropInfo carries over and which stay with the target, and how the two
// base crops react to null. The source gets values that differ from the creation values, so a
// field that was not copied cannot pass by chance.
TEST(uim_crop_model, CopyRules) {
    ZEZ1800_CropInfo src, dst;
    src.setColorMode(1);
    src.setResolution(600);
    src.setAutoPhotoCorrect(1);
    src.setUnsharpMask(2);
    src.setFocus(true);
    src.setSelect(true);
    src.setMultiCrop(true);
    src.setRetainNumber(9);
    src.setThreshold(99);
    src.setcropCorRect({1, 2, 3, 4});
    src.setcropCorData(std::make_unique<uim::RGBImage>(3, 4));
    // The source has 1 here. Giving the target 5 lets the later check tell "kept its own" from
    // both "copied" and "reset to 0".
    dst.setAutoPhotoCorrect(5);

    // A null source and a copy onto itself must both change nothing: the colour mode is still the
    // creation value 3 afterwards.
    dst.copyCropInfo(nullptr);
    dst.copyCropInfo(&dst);
    EXPECT_EQ(dst.getColorMode(), 3);

    dst.copyCropInfo(&src);
    EXPECT_EQ(dst.getColorMode(), 1);
    EXPECT_EQ(dst.getResolution(), 600);
    EXPECT_EQ(dst.getUnsharpMask(), 2);
    EXPECT_EQ(dst.getRetainNumber(), 9);
    EXPECT_EQ(dst.getThreshold(), 99);
    // Auto photo correction, focus, selection and the multi-crop flag belong to the target and are
    // not taken from the source, although the source has all of them set.
    EXPECT_EQ(dst.getAutoPhotoCorrect(), 5);
    EXPECT_FALSE(dst.isFocus());
    EXPECT_FALSE(dst.isSelected());
    EXPECT_FALSE(dst.isMultiCrop());
    // The rectangle comes, the image does not: the target keeps its own (none).
    EXPECT_EQ(dst.cropCorRect().width, 3);
    EXPECT_EQ(dst.getcropCorData(), nullptr);

    // A crop whose base is B, copied into B: B's own base stays.
    ZEZ1800_CropInfo other;
    other.setThreshold(11);
    auto a = ZEZ1800_CropInfo::init();
    a->setBaseCropOfApplyToneValueToAll(&other);
    const auto b = a->getBaseCropOfApplyToneValueToAll();
    ASSERT_TRUE(b);
    ZEZ1800_CropInfo bBase;
    bBase.setThreshold(44);
    b->setBaseCropOfApplyToneValueToAll(&bBase);
    const auto kept = b->getBaseCropOfApplyToneValueToAll();
    a->setThreshold(3);
    b->copyCropInfo(a.get());
    EXPECT_EQ(b->getThreshold(), 3);
    // Comparing pointers shows that b still holds the same base object. The 44 on the next line
    // shows that this object was not overwritten with a's values either.
    EXPECT_EQ(b->getBaseCropOfApplyToneValueToAll(), kept);
    EXPECT_EQ(kept->getThreshold(), 44);

    EXPECT_FALSE(dst.getBaseCropOfApplyToneValueToAll());
    dst.setBaseCropOfApplyToneValueToAll(&other);
    EXPECT_TRUE(dst.getBaseCropOfApplyToneValueToAll());
    // Null clears this base crop. The data persistence base below treats null differently: the
    // call is ignored and the crop copied from other, with threshold 11, remains.
    dst.setBaseCropOfApplyToneValueToAll(nullptr);
    EXPECT_FALSE(dst.getBaseCropOfApplyToneValueToAll());
    dst.setBaseCropOfDataPersistence(&other);
    dst.setBaseCropOfDataPersistence(nullptr);
    ASSERT_TRUE(dst.getBaseCropOfDataPersistence());
    EXPECT_EQ(dst.getBaseCropOfDataPersistence()->getThreshold(), 11);
}

// Covers two separate paths to a thumbnail crop: setters that pass their value on to an attached
// one, and a bulk copy that leaves the tone settings at their creation values.
TEST(uim_crop_model, ThumbnailCropGetsForwardedValuesAndStartsNeutral) {
    ZEZ1800_CropInfo c;
    auto thumb = ZEZ1800_CropInfo::init();
    c.setThumbnailCrop(thumb);
    c.setColorMode(0);
    c.setResolution(1200);
    c.setRotation(3);
    EXPECT_EQ(thumb->getColorMode(), 0);
    // Resolution is not forwarded. The thumbnail crop keeps its creation value 300 while the main
    // crop is at 1200.
    EXPECT_EQ(thumb->getResolution(), 300);
    EXPECT_EQ(thumb->getRotation(), 3);

    c.setThreshold(10);
    c.setAutoTone(1);
    c.setRetainNumber(4);
    c.setInputWidth_Pixel96(77);
    ZEZ1800_CropInfo t;
    t.copyCropInfoToThumbnailCrop(&c);
    EXPECT_EQ(t.getInputWidth_Pixel96(), 77);
    // Unlike the setter above, the bulk copy does carry the resolution. Threshold, auto tone and
    // retain number stay neutral: 72, 0 and 0 instead of the source's 10, 1 and 4.
    EXPECT_EQ(t.getResolution(), 1200);
    EXPECT_EQ(t.getThreshold(), 72);
    EXPECT_EQ(t.getAutoTone(), 0);
    EXPECT_EQ(t.getRetainNumber(), 0);
}

// The size is the pixel count, scaled by resolution over base, times the bytes the colour mode
// needs. Unknown modes and a zero base give 0.
TEST(uim_crop_model, DataSizeByColourModeAndGuardedBase) {
    ZEZ1800_CropInfo c;
    c.setOutputSize_Pixel96({10, 3});
    c.setResolution(300);
    struct Row {
        std::int32_t mode;
        std::uint64_t bytes;
    } rows[] = {{0, 6}, {1, 30}, {2, 60}, {3, 90}, {4, 180}, {5, 90}, {6, 0}, {-1, 0}};
    // With resolution and base both 300 the scale is 1, so the area is 10 x 3. Mode 0 packs one
    // bit per pixel and rounds each row up to whole bytes: 10 bits take 2 bytes, times 3 rows is
    // 6. Mode 4 takes 6 bytes per pixel, 30 x 6 = 180. Modes 6 and -1 are outside the known range
    // and give 0.
    for (const Row& r : rows) {
        c.setColorMode(r.mode);
        EXPECT_EQ(c.getDataSize(300), r.bytes) << r.mode;
    }
    c.setColorMode(1);
    EXPECT_EQ(c.getDataSize(150), 120u);  // 20 x 6
    // A zero base would be a division by zero in the scale, so it has to yield 0.
    EXPECT_EQ(c.getDataSize(0), 0u);
    c.setOutputSize_Pixel96({1e300, 1e300});
    EXPECT_GT(c.getDataSize(300), 0u);  // saturated, not undefined
    c.setColorMode(4);
    EXPECT_EQ(c.getDataSize(300), std::numeric_limits<std::uint64_t>::max()) << "past 64 bits: the largest count";
    // 30000 x 40000 at 48 bits: 7.2 GB, beyond 32 bits.
    c.setOutputSize_Pixel96({30000, 40000});
    // Mode 4 is still set from the check above, so this is 1.2 billion pixels at 6 bytes each.
    EXPECT_EQ(c.getDataSize(300), 7'200'000'000u);
}

// The setters take ownership through unique_ptr. Taking the image moves it out and leaves the crop
// with null, while releasing it frees it in place.
TEST(uim_crop_model, OwnsItsImagesAndHandsTheHueImageOver) {
    ZEZ1800_CropInfo c;
    c.setCropHSLData(std::make_unique<uim::RGBImage>(2, 2));
    c.setCropHSLData(std::make_unique<uim::RGBImage>(3, 1));  // the first is freed (ASan watches)
    auto taken = c.takeCropHSLData();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->width, 3);
    EXPECT_TRUE(taken->isValid());
    EXPECT_EQ(c.getCropHSLData(), nullptr);
    c.setCropHSLData(std::make_unique<uim::RGBImage>(1, 1));
    c.releaseCropHSLData();
    EXPECT_EQ(c.getCropHSLData(), nullptr);
    // A negative width must give an empty buffer. Converted to an unsigned size it would otherwise
    // ask for a huge allocation.
    EXPECT_EQ(uim::RGBImage(-2, 5).bytes.size(), 0u);
}

TEST(uim_crop_model, OutlineViewCalls) {
    ui::View parent(ui::Rect(0, 0, 200, 200));
    // The crop is held by unique_ptr so that it can be destroyed in mid-test, while the parent
    // view is still there to be inspected.
    auto crop = std::make_unique<ZEZ1800_CropInfo>();
    auto view = std::make_shared<CropViewC1400>(ui::Rect(10, 20, 30, 40));
    parent.addSubview(view);
    crop->setCropView(view);
    crop->setLineStyle(2);
    crop->setCropViewRotation(90);
    EXPECT_EQ(view->getLineStyle(), 2);
    EXPECT_EQ(view->frameRotation(), 90);
    crop->setHidden(true);
    EXPECT_TRUE(crop->isHidden());
    crop->saveRect();
    // The saved height is the outline's frame height of 40, although the view was rotated by 90
    // degrees just before.
    EXPECT_EQ(crop->getSaveRect().height, 40);
    crop->setSrcView();
    ASSERT_TRUE(crop->getSrcView());
    // The source view is put into the superview of the outline view, which is why the parent then
    // counts two subviews.
    EXPECT_EQ(crop->getSrcView()->superview(), &parent);
    EXPECT_EQ(parent.subviews().size(), 2u);
    crop.reset();  // both views leave the preview with the crop
    EXPECT_TRUE(parent.subviews().empty());
}

// A crop that holds a reference crop posts a notification while it is being destroyed. The handler
// reads members through the raw object pointer, so the post must go out before any of them is torn
// down.
TEST(uim_crop_model, DestructionPostReachesObserverWhileCropIsWhole) {
    int seen = 0;
    std::int32_t threshold = 0;
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(&seen, "resetRetainNumberPost", nullptr, [&](const ns::Notification& n) {
        ++seen;
        auto* crop = static_cast<const ZEZ1800_CropInfo*>(n.object);
        threshold = crop->getThreshold();
        EXPECT_TRUE(crop->getBaseCropOfDataPersistence());
    });
    {
        auto c = ZEZ1800_CropInfo::init();
        c->setThreshold(33);
        ZEZ1800_CropInfo ref;
        c->setBaseCropOfDataPersistence(&ref);
        c->setCropHSLData(std::make_unique<uim::RGBImage>(4, 4));
    }
    { ZEZ1800_CropInfo none; }  // no reference crop: no post
    // The handler captures locals of this test by reference, so it must be removed before they go
    // out of scope. The notification center is shared and outlives the test.
    center.removeObserver(&seen);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(threshold, 33);
}

// Sets the stored fields to values away from their defaults, writes the crop out as text, reads it
// back and compares the dictionaries.
TEST(uim_crop_form, RoundTripKeepsEveryKeyedField) {
    ZEZ1800_CropInfo c;
    c.setFocus(true);
    c.setSelect(true);
    c.setCropViewRotation(12.5);
    c.setMultiCrop(true);
    c.setImageSourceForStandard(1);
    c.setImageSource(2);
    c.setColorMode(4);
    c.setPaperSize(5);
    c.setUnit(1);
    c.setInputRect_Pixel96({1.5, 2.5, 300, 400});
    c.setResolution(600);
    c.setOutputSize(3);
    c.setTempOutputSize(4);
    c.setDestination(2);
    c.setMagnification(150);
    c.setFixesRatio(true);
    c.setRatio(4, 3);
    c.setOutputSize_Pixel96({450, 600});
    // Each setting gets its own number, so two keys swapped between writing and reading would
    // show. The loop stops before kAutoPhotoCorrect, which is set separately because it is not
    // stored and reads back as 0.
    for (int i = 0; i < ZEZ1800_CropInfo::kAutoPhotoCorrect; ++i)
        c.setImageSetting(ZEZ1800_CropInfo::ImageSetting(i), i + 1);
    c.setAutoPhotoCorrect(1);
    c.setExposure(true);
    c.setExposureValue(120);
    c.setApplyToneValueToAll(true);
    c.setExposureOfApplyToneValueToAll(true);
    c.setExposureValueOfApplyToneValueToAll(80);
    ZEZ1800_CropInfo base;
    base.setThreshold(10);
    c.setBaseCropOfApplyToneValueToAll(&base);
    // The base crop is changed between the two calls. Reading back 10 and 20 proves that each call
    // took a copy and that the two are stored apart.
    base.setThreshold(20);
    c.setBaseCropOfDataPersistence(&base);
    // 60 is the largest retain number accepted; 61 is turned into 0.
    c.setRetainNumber(60);
    c.setColorBalance({1, -2, 3, -4});
    c.setToneBC_Channel(2);
    c.setToneBC({{1, 2, 3, 4}, {-1, -2, -3, -4}});
    c.setHistogram_Channel(3);
    HistogramPoints h;
    h.black.red = 10;
    h.gray.blue = 100;
    c.setHistogram(h);
    c.setToneCurve_Channel(1);
    ToneCurvePoints t;
    t.selectToneCurve.green = 5;
    t.setPointCount[2] = 4;
    // Slot 14 is beyond this channel's count of 4. It must still survive, because all slots are
    // stored and not only the counted ones.
    t.setPoint[2][14] = {200, 210};
    t.squarePoint[3][7] = {7, 8};
    c.setToneCurve(t);
    c.setThreshold(200);
    c.setRotation(1);
    c.setMirror(true);
    c.setPreviewViewSize({100, 200});
    c.setPreviewSize_Pixel96({1000, 2000});
    c.setVisiblePreviewSize_Pixel96({500, 600});
    c.setPreviewStartPoint_Pixel96({7, 8});
    c.setcropCorRect({1, 2, 3, 4});

    // Through the stored text, as the file holds it.
    auto xml = cf::writePlist(cf::Value(c.getDictionary()));
    ASSERT_TRUE(xml);
    auto back = cf::readPlist(*xml);
    ASSERT_TRUE(back);
    auto r = ZEZ1800_CropInfo::initWithDictionary(back->dictionary());

    EXPECT_EQ(r->getDictionary(), c.getDictionary());
    EXPECT_EQ(r->getAutoPhotoCorrect(), 0);
    EXPECT_FALSE(r->hasCropView());
    EXPECT_TRUE(r->isFocus());
    EXPECT_EQ(r->getToneCurve(), t);
    EXPECT_EQ(r->getInputRect_Pixel96().x, 1.5);
    ASSERT_TRUE(r->getBaseCropOfApplyToneValueToAll());
    ASSERT_TRUE(r->getBaseCropOfDataPersistence());
    EXPECT_EQ(r->getBaseCropOfApplyToneValueToAll()->getThreshold(), 10);
    EXPECT_EQ(r->getBaseCropOfDataPersistence()->getThreshold(), 20);

    // Absent keys keep the record's values.
    r->setDictionary(cf::Dictionary());
    EXPECT_EQ(r->getThreshold(), 200);
}

TEST(uim_crop_form, OlderFormInCentimetres) {
    auto c = ZEZ1800_CropInfo::initWithDictionary(fixture("crop_older.plist"));
    // Positions are kept at 9600 units to the inch, and an inch is 2.54 cm, so one centimetre is
    // about 3779.5 units.
    constexpr double k = 9600.0 / 2.54;
    EXPECT_NEAR(c->getInputWidth_Pixel96(), 9600, 1e-9);
    EXPECT_NEAR(c->getOutputWidth_Pixel96(), 4800, 1e-9);
    // Derived from the two widths: 4800 / 9600 x 100.
    EXPECT_EQ(c->getMagnification(), 50);
    // Mirrored: x = 10 - (2 + 3) = 5, before the conversion.
    EXPECT_NEAR(c->getPreviewStartPoint_Pixel96().x, 5 * k, 1e-6);
    EXPECT_NEAR(c->getPreviewStartPoint_Pixel96().y, 1 * k, 1e-6);
    EXPECT_NEAR(c->getPreviewSize_Pixel96().width, 10 * k, 1e-6);
    EXPECT_NEAR(c->getVisiblePreviewSize_Pixel96().height, 4 * k, 1e-6);
    const ToneBCValues bc = c->getToneBC();
    EXPECT_EQ(bc.brightness.master, 12);
    EXPECT_EQ(bc.brightness.red, 0);
    EXPECT_EQ(bc.brightness.green, 0);
    EXPECT_EQ(bc.brightness.blue, 0);
    EXPECT_EQ(c->getRetainNumber(), 7);
    EXPECT_EQ(c->getColorMode(), 1);
}

TEST(uim_crop_form, OlderFormRotationsAndZeroInputWidth) {
    struct Row {
        int rotation;
        double x, y;
    } rows[] = {{0, 2, 1}, {1, 1, 5}, {2, 5, 15}, {3, 15, 2}};  // W 10, H 20, rect (2, 1, 3, 4)
    // Each turn maps the rectangle's start into the rotated preview. Rotation 1 gives x = 1 and y
    // = 10 - (2 + 3) = 5. Rotation 2 gives 5 and 20 - (1 + 4) = 15. Rotation 3 gives 15 and 2.
    for (const Row& r : rows) {
        cf::Dictionary d = fixture("crop_older.plist");
        // The fixture is mirrored, which would flip x on top of the rotation.
        d.set("Mirror", false);
        d.set("Rotation", r.rotation);
        d.remove("InputW");
        auto c = ZEZ1800_CropInfo::initWithDictionary(d);
        EXPECT_NEAR(c->getPreviewStartPoint_Pixel96().x, r.x * 9600 / 2.54, 1e-6) << r.rotation;
        EXPECT_NEAR(c->getPreviewStartPoint_Pixel96().y, r.y * 9600 / 2.54, 1e-6) << r.rotation;
        EXPECT_EQ(c->getMagnification(), 100);  // no input width: left as it was
    }
}

TEST(uim_crop_form, EditedFilesReadClampedAndInsideTheSlots) {
    auto c = ZEZ1800_CropInfo::initWithDictionary(fixture("crop_short_points.plist"));
    const ToneCurvePoints& t = c->getToneCurve();
    EXPECT_EQ(t.setPointCount[0], 15);
    EXPECT_EQ(t.setPointCount[1], 0);
    EXPECT_EQ(t.setPointCount[2], 3);
    EXPECT_EQ(t.setPointCount[3], 15);
    EXPECT_EQ(t.setPoint[0][1], (TagPoint{128, 140}));
    EXPECT_EQ(t.setPoint[0][3], (TagPoint{0, 0}));
    // A new crop has (255, 255) in this slot, so zeros show that reading replaced the creation
    // points. A SetPoint of the wrong kind, further down, leaves them in place.
    EXPECT_EQ(t.setPoint[1][1], (TagPoint{0, 0}));
    EXPECT_EQ(t.setPoint[3][1], (TagPoint{0, 0}));
    EXPECT_EQ(t.squarePoint[0][0], (TagPoint{20, 30}));
    EXPECT_EQ(t.squarePoint[0][1], (TagPoint{0, 0}));
    EXPECT_EQ(c->getRetainNumber(), 0);  // 999 is outside the table

    EXPECT_EQ(ZEZ1800_CropInfo::initWithDictionary(fixture("crop_retain_zero.plist"))->getRetainNumber(), 0);
    ZEZ1800_CropInfo r;
    // Values outside 0 to 60 end as 0 and not at the nearest bound: 61 does not become 60.
    for (std::int32_t n : {-1, 61, 999}) {
        r.setRetainNumber(n);
        EXPECT_EQ(r.getRetainNumber(), 0) << n;
    }
    r.setRetainNumber(1);
    EXPECT_EQ(r.getRetainNumber(), 1);

    // Wrong kinds are treated as absent.
    cf::Dictionary d;
    d.set("PreviewStartPoint", cf::Dictionary());
    d.set("Threshold", "many");
    d.set("SetPoint", 5);
    d.set("Brightness", cf::Array());
    auto w = ZEZ1800_CropInfo::initWithDictionary(d);
    EXPECT_EQ(w->getThreshold(), 72);
    EXPECT_EQ(w->getToneCurve().setPoint[0][1], (TagPoint{255, 255}));
    EXPECT_EQ(w->getToneBC().brightness.master, 0);
}

}  // namespace
