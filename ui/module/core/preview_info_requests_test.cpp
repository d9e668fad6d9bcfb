// The request builders: one golden request dictionary file per request kind (every case of the
// kind in it), the values each case is about checked by name, the image-settings table, and the
// limits of 60 crops and 60 tone tables.
//
// QL_UI_UPDATE_GOLDENS=1 rewrites the golden files from what the builders make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/ui/testing/driver.h"
#include "scan_module/session/sm_keys.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/sized_mode.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/testing/message_answers.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace scaninfo;
using mes::testing::MessageAnswers;
using uim::preview::kMax;
using uim::preview::kMin;
using uim::preview::kPoints;
using uim::preview::kPreviewSettingFromExtPost;
using uim::preview::kPreviewSettingFromStdPost;
using uim::preview::kPreviewSettingFromUILessPost;
using uim::preview::kScanSettingFromAutoPost;
using uim::preview::kScanSettingFromExtPost;
using uim::preview::kScanSettingFromMultiPost;
using uim::preview::kScanSettingFromStdPost;
using uim::preview::kScanSettingFromUILessPost;
using uim::preview::kSetToSM;

// Pixel sizes in the fixture divided by this give inches: paper of 10200 by 14040 is 8.5 by 11.7.
constexpr std::int32_t kDpi = 1200;  // the platen resolution of these requests
const std::string kGoldens = std::string(QL_SOURCE_DIR) + "/ui/module/core/testdata/requests/";

// Pointers (the reply cells) cannot go into a property list: they are named instead.
cf::Value storable(const cf::Value& v) {
    // An address changes from run to run and would break the comparison with a golden file, but
    // whether the pointer is null is part of the request and is kept.
    if (const cf::PointerRef* p = v.pointer()) return p->address ? "pointer" : "null pointer";
    // Dictionaries and arrays are rebuilt recursively, so a pointer at any depth is replaced and
    // the request itself is left as it was.
    if (const cf::Dictionary d = v.dictionary()) {
        cf::Dictionary out;
        for (const auto& [key, item] : d) out.set(key, storable(item));
        return out;
    }
    if (const cf::Array a = v.array()) {
        cf::Array out;
        for (const cf::Value& item : a) out.push_back(storable(item));
        return out;
    }
    return v;
}

// One golden file per request kind: every case under its name.
class GoldenBook {
public:
    explicit GoldenBook(std::string kind) : kind_(std::move(kind)) {}
    void add(const std::string& name, const cf::Dictionary& request) {
        // A fatal assertion leaves only this function, not the calling test. Tests that go on to
        // read the request assert it again themselves.
        ASSERT_TRUE(request) << name;
        // The name is the key in the golden file, so each case of a book needs its own.
        cases_.set(name, storable(request));
    }
    // Call this after the last add: the file is written or compared as a whole, and a case that is
    // not yet added would count as a difference.
    void check() const {
        const std::string path = kGoldens + kind_ + ".plist";
        const auto made = cf::writePlist(cases_);
        ASSERT_TRUE(made);
        // Only the presence of the variable matters, so setting it to 0 also rewrites the file. In
        // that mode nothing is compared and the test passes on the values checked by name alone.
        if (std::getenv("QL_UI_UPDATE_GOLDENS")) {
            std::ofstream(path) << *made;
            return;
        }
        std::ifstream in(path);
        ASSERT_TRUE(in) << path << " is missing; QL_UI_UPDATE_GOLDENS=1 writes it";
        std::stringstream golden;
        golden << in.rdbuf();
        // The comparison is on the text of the property list, so one changed value in one case
        // fails the whole kind.
        EXPECT_EQ(*made, golden.str()) << kind_ << ": the requests differ from " << path;
    }

private:
    std::string kind_;
    cf::Dictionary cases_;
};

// Builds scanner information with threshold 140 and no contact image sensor. The given flags are
// set last, so a test can turn CIS on; flags that are not listed are absent from the dictionary.
std::shared_ptr<ZEZ1800_UIScannerInfo> scanner(std::initializer_list<std::pair<const char*, bool>> flags) {
    cf::Dictionary d;
    d.set("ThresholdValue", 140);
    d.set("CIS", false);
    for (const auto& [key, on] : flags) d.set(key, on);
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// A crop whose output size equals its input, at 100 percent. The visible preview is as large as
// the whole preview, 1800 by 10800, so the crop counts as not zoomed until a test changes these
// sizes.
std::shared_ptr<ZEZ1800_CropInfo> crop(SRectDouble input, std::int32_t resolution = 300) {
    auto c = ZEZ1800_CropInfo::init();
    c->setInputRect_Pixel96(input);
    c->setOutputSize_Pixel96({input.width, input.height});
    c->setResolution(resolution);
    c->setMagnification(100);
    c->setThreshold(128);
    c->setPreviewSize_Pixel96({1800, 10800});
    c->setVisiblePreviewSize_Pixel96({1800, 10800});
    return c;
}

// The number ties the thumbnail to its image rectangle: number 2 uses the third rectangle given to
// setThumbnailImageRects, whatever its place in the list.
std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail(std::int32_t no, bool checked, SRectDouble input) {
    auto t = ZEZ1800_ThumbnailInfo::initWithNo(no);
    t->setChecked(checked);
    t->setCropInfo(crop(input));
    return t;
}

// The fallback of -999 keeps a missing key apart from a stored 0, so an expectation of 0 fails
// when the key is not there.
std::int64_t at(const cf::Dictionary& d, const char* key) { return d.get(key).intValue(-999); }
// A request without crop items, or with fewer than asked for, gives a null dictionary instead of
// an access past the end.
cf::Dictionary slot(const cf::Dictionary& request, std::size_t i) {
    const cf::Array items = request.get(kCropItem).array();
    return items && i < items.size() ? items.at(i).dictionary() : cf::Dictionary::null();
}
// Slot 0 is counted too, so a request with three crops has four slots. A missing array and an
// empty one both give 0.
std::size_t slots(const cf::Dictionary& request) {
    const cf::Array items = request.get(kCropItem).array();
    return items ? items.size() : 0;
}
cf::Dictionary rectOf(const cf::Dictionary& d, const char* key) { return d.get(key).dictionary(); }

// Each test sets the fields of a mode object and posts a builder's notification through request().
// The model answers by filling the carrier, and the test reads the result as a dictionary. Model,
// modes and preferences last for a whole test, so a later case starts from what the earlier one
// left.
class uim_requests : public ::testing::Test {
protected:
    void SetUp() override {
        pref->setMonitorGamma(1.8);
        // The folder has to exist, because a missing one is replaced by the default temporary path
        // set below.
        pref->setTempPath("/tmp/");
        // A scanner with the version and feeder flags on. Tests that need an older or simpler
        // model give the model another one and put this one back afterwards.
        info = scanner({{"Ver1300Later", true},
                        {"Ver1400Later", true},
                        {"Ver1500Later", true},
                        {"ADF", true},
                        {"TwoSidedADF", true},
                        {"FAU", true}});
        model.setScannerInfo(info);
        model.setPlatenResolution(kDpi);
        // The address serves as the sender of the tone table notifications, and the observer below
        // listens to that sender alone.
        model.setUIMObject(&module);
        model.setDefaultTempPath("/settings/temp/");
        multi.setPreferenceInfo(pref);
        multi.setScannerInfo(info);
        // The lambda is generic because the basic and the advanced mode are different types that
        // need the same preferences, scanner and paper tables.
        const auto prepare = [this](auto& m) {
            m.mPreferenceInfo = pref;
            m.setScannerInfo(info);
            // Sizes are in platen pixels at 1200 dpi. Row 0 is the whole platen, rows 2 and 21 the
            // film strip, and the strip's origin of 4200, 600 is added to the film positions
            // expected in the tests.
            m.paperSizes[0] = {10200, 14040};
            m.paperSizes[2] = {1800, 10800};
            m.paperSizes[21] = {1800, 10800};
            m.paperPoints[21] = {4200, 600};
        };
        prepare(basic);
        prepare(ext);
        picker.setPreferenceInfo(pref);
        // Each tone table that a builder sends arrives here as one notification, so the length of
        // gammas tells how many tables were sent.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, sm::kSet_User_Gamma, &module, [this](const ns::Notification& n) { gammas.push_back(n.userInfo); });
    }
    // The default centre outlives the fixture, and the observer captures this. Without the removal
    // a later test's notification would call into a destroyed object.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // Posts a builder's notification with a new carrier; the request dictionary, or a null one
    // when the carrier stayed unfilled.
    cf::Dictionary request(const char* name, void* mode, bool carrierAsObject = false, void* standard = nullptr) {
        // A new carrier for every post keeps the result of an earlier request from being taken for
        // this one.
        auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
        carrier->setScanModeObj(mode);
        carrier->setStandardModeObj(standard);
        // 111 differs from the scanner's 140 and the crop's 128, so the threshold in a request
        // shows where it was taken from.
        carrier->setThresholdNum(111);
        cf::Dictionary userInfo;
        userInfo.set(kSetToSM, cf::Value::object(carrier));
        // The carrier goes either as the object or in the user info, never in both, so a builder
        // that looks in the wrong place leaves it unfilled.
        ns::NotificationCenter::defaultCenter().post(name, carrierAsObject ? carrier.get() : nullptr,
                                                     carrierAsObject ? cf::Dictionary() : userInfo);
        const ScanInfo s = carrier->getScanInfoSM();
        // A built request has a record in slot 0 even when its crop count is 0, as with an empty
        // film list, so an empty slot 0 means that no builder filled the carrier.
        if (!s.CropItem[0]) return cf::Dictionary::null();
        return UIM_CreateDictionary_ScanInfoDT(&s, true, true);
    }

    // Only the address of this variable is used, as the identity of the module object.
    int module = 0;
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    ZEZ1800_PreviewInfo model;
    uim::modes::testing::SizedMode<ZEZ1800_StandardMode> basic;
    uim::modes::testing::SizedMode<ZEZ1800_ExtendMode> ext;
    ZEZ1800_MultiScanMode multi;
    ZEZ1800_UILessScanMode picker;
    // The list grows over all requests of a test; clear it before counting the tables of a later
    // one.
    std::vector<cf::Dictionary> gammas;
};

// ---- basic tab ----

TEST_F(uim_requests, BasicPreview) {
    GoldenBook book("basic_preview");
    basic.mImageSource = 1;
    const cf::Dictionary platen = request(kPreviewSettingFromStdPost, &basic);
    book.add("platen", platen);
    // The assertion inside add does not end this test, so the null case is stopped here before the
    // slots are read.
    ASSERT_TRUE(platen);
    EXPECT_EQ(slots(platen), 1u);
    // A preview asks for no corrections, so every number in its single record must be 0. Values of
    // other types are passed over.
    for (const auto& [key, value] : slot(platen, 0)) {
        if (value.isNumber()) {
            EXPECT_EQ(value.realValue(), 0.0) << key;
        }
    }
    EXPECT_EQ(at(platen, kINPUTDOCUMENTSIZE), 0);
    const cf::Dictionary rect = rectOf(platen.get(kScanSetting).dictionary(), kScanRect);
    // The preview rectangle is in inches, not pixels: 10200 / 1200 = 8.5 and 14040 / 1200 = 11.7.
    EXPECT_DOUBLE_EQ(rect.get(kWidth).realValue(), 8.5);
    EXPECT_DOUBLE_EQ(rect.get(kHeight).realValue(), 11.7);
    EXPECT_EQ(platen.get(kScanSetting).dictionary().get(kTemporaryPath).stringValue(), "/tmp/");

    basic.mImageSource = 4;  // film: the film area
    book.add("film", request(kPreviewSettingFromStdPost, &basic));
    book.check();
}

TEST_F(uim_requests, ATemporaryFolderThatIsGoneGivesTheSettingsFolders) {
    basic.mImageSource = 1;
    // The root folder exists, yet it gives the default path just as a missing folder does.
    for (const char* path : {"/no/such/folder/", "/"}) {
        pref->setTempPath(path);
        const cf::Dictionary r = request(kPreviewSettingFromStdPost, &basic);
        EXPECT_EQ(r.get(kScanSetting).dictionary().get(kTemporaryPath).stringValue(), "/settings/temp/") << path;
    }
}

TEST_F(uim_requests, BasicScan) {
    GoldenBook book("basic_scan");
    basic.mImageSource = 1;
    basic.mHasPreview = true;
    // With an empty crop list the template crop is what gets scanned, so its rectangle and
    // resolution must turn up in slot 1.
    basic.getTemplateCrop()->setInputRect_Pixel96({1200, 1200, 2400, 3600});
    basic.getTemplateCrop()->setResolution(300);
    const cf::Dictionary none = request(kScanSettingFromStdPost, &basic);
    book.add("no crops", none);
    // Slot 0 keeps resolution 0 and does not describe the crop; the template's 300 is in slot 1.
    ASSERT_EQ(slots(none), 2u);
    EXPECT_EQ(slot(none, 0).get(kResolution).intValue(), 0);
    EXPECT_EQ(slot(none, 1).get(kResolution).intValue(), 300);

    // Three crops: the first of the list in the last slot.
    basic.mCropList = {crop({0, 0, 1200, 1200}, 100), crop({1200, 0, 1200, 1200}, 200),
                       crop({2400, 0, 1200, 1200}, 300)};
    const cf::Dictionary three = request(kScanSettingFromStdPost, &basic);
    book.add("three crops", three);
    // Slot 0 comes on top of the three crops. The different resolutions 100, 200 and 300 make the
    // reversed order visible.
    ASSERT_EQ(slots(three), 4u);
    EXPECT_EQ(at(slot(three, 3), kResolution), 100);
    EXPECT_EQ(at(slot(three, 2), kResolution), 200);
    EXPECT_EQ(at(slot(three, 1), kResolution), 300);

    // Three platen thumbnails, the second unchecked.
    basic.mCropList.clear();
    basic.mScanMode = uim::modes::kScanPlatenThumbnail;
    basic.mThumbnailList = {thumbnail(0, true, {0, 0, 600, 600}), thumbnail(1, false, {0, 0, 600, 600}),
                            thumbnail(2, true, {0, 0, 900, 900})};
    // One rectangle for each thumbnail number from 0 to 2. Their x positions differ, so a scan
    // rectangle shows which thumbnail it came from.
    model.setThumbnailImageRects({{0, 0, 600, 600}, {700, 0, 600, 600}, {1400, 0, 900, 900}});
    const cf::Dictionary thumbs = request(kScanSettingFromStdPost, &basic);
    book.add("three thumbnails, the second unchecked", thumbs);
    // Two checked thumbnails and slot 0. The unchecked one leaves no gap, and the order is that of
    // the list, not reversed as for crops: slot 2 holds thumbnail 2, with x 1400.
    ASSERT_EQ(slots(thumbs), 3u);
    EXPECT_EQ(at(thumbs, kRefSumMode), 1);
    EXPECT_EQ(at(thumbs, kOnePass), 8);
    EXPECT_EQ(rectOf(slot(thumbs, 2), kScanRect).get(kX).realValue(), 1400);

    // Automatically cropped thumbnails: one pass is off.
    cf::Array points;
    // The corners go round a square of 600 in order, and the minimum and maximum points below
    // describe the same square.
    for (auto [x, y] : {std::pair{0, 0}, {600, 0}, {600, 600}, {0, 600}}) points.push_back(uim::pointDictionary(x, y));
    cf::Dictionary item;
    item.set(kPoints, points);
    item.set(kMin, uim::pointDictionary(0, 0));
    item.set(kMax, uim::pointDictionary(600, 600));
    cf::Array items;
    items.push_back(item);
    model.setmultiCropPointArray(items, true, 0, 1);
    // If the automatic state were not on, the next request would merely repeat the case above, so
    // the test stops here.
    ASSERT_EQ(model.getThumbnailAuto(), 1);
    const cf::Dictionary autoThumbs = request(kScanSettingFromStdPost, &basic);
    book.add("automatic thumbnails", autoThumbs);
    // The thumbnail list is the same as before; the automatic state alone changes OnePass from 8
    // to 0, while RefSumMode stays 1.
    EXPECT_EQ(at(autoThumbs, kOnePass), 0);
    EXPECT_EQ(at(autoThumbs, kRefSumMode), 1);

    // Film: an empty list names no crop; thumbnails of which none is checked only slot 0.
    basic.mScanMode = uim::modes::kScanPlaten;
    basic.mThumbnailList.clear();
    basic.mScanMode = uim::modes::kScanFilm;
    basic.mImageSource = 4;
    const cf::Dictionary filmEmpty = request(kScanSettingFromStdPost, &basic);
    book.add("film, empty list", filmEmpty);
    // An empty list and a list without a checked thumbnail are different cases: the first gives a
    // count of 0, the second keeps the record in slot 0 and gives 1.
    EXPECT_EQ(slots(filmEmpty), 0u);
    basic.mScanMode = uim::modes::kScanFilmThumbnail;
    basic.mThumbnailList = {thumbnail(0, false, {0, 0, 600, 900}), thumbnail(1, false, {0, 0, 600, 900})};
    const cf::Dictionary filmNone = request(kScanSettingFromStdPost, &basic);
    book.add("film, no thumbnail checked", filmNone);
    EXPECT_EQ(slots(filmNone), 1u);

    // The two-sided feeder.
    basic.mScanMode = uim::modes::kScanPlaten;
    // The mode object still holds the film thumbnails, so they are cleared before the feeder case
    // uses the crop list again.
    basic.mThumbnailList.clear();
    basic.mImageSource = 10;
    basic.mCropList = {crop({0, 0, 10200, 14040})};
    const cf::Dictionary duplex = request(kScanSettingFromStdPost, &basic);
    book.add("two-sided feeder", duplex);
    EXPECT_EQ(at(duplex, kINVERT_ADF), 1);
    book.check();
}

TEST_F(uim_requests, AThumbnailWithoutAnImageRectangleIsSkipped) {
    basic.mImageSource = 1;
    basic.mScanMode = uim::modes::kScanPlatenThumbnail;
    basic.mThumbnailList = {thumbnail(0, true, {0, 0, 600, 600}), thumbnail(5, true, {0, 0, 600, 600})};
    model.setThumbnailImageRects({{0, 0, 600, 600}});
    const cf::Dictionary r = request(kScanSettingFromStdPost, &basic);
    // Number 5 has no entry in the rectangle list, which holds number 0 alone. What is left is
    // slot 0 and one thumbnail, and the request is still built.
    EXPECT_EQ(slots(r), 2u);
}

// ---- advanced tab ----

TEST_F(uim_requests, AdvancedPreview) {
    GoldenBook book("advanced_preview");
    ext.mImageSource = 0;
    ext.mColorMode = 3;
    // Zoom is on but the only crop has no focus, so there is no area to zoom into and the
    // rectangle must stay all zeros.
    ext.mZoomScan = true;
    ext.previewViewSize = SSizeDouble{640.5, 480.9};
    ext.mCropList = {crop({0, 0, 1200, 1200})};
    const cf::Dictionary noFocus = request(kPreviewSettingFromExtPost, &ext);
    book.add("zoom without a focused crop", noFocus);
    const cf::Dictionary rect = rectOf(noFocus.get(kScanSetting).dictionary(), kScanRect);
    for (const char* k : {kX, kY, kWidth, kHeight}) EXPECT_EQ(rect.get(k).realValue(), 0.0) << k;
    // The view is 640.5 wide and the request carries the whole number 640.
    EXPECT_EQ(at(noFocus.get(kScanSetting).dictionary(), kWindowWidth), 640);
    // The preview takes the threshold of the carrier, 111, and not the crop's 128 or the scanner's
    // 140.
    EXPECT_EQ(at(noFocus.get(kScanSetting).dictionary(), kThreshold), 111);

    // A film frame on a contact-image-sensor model: x mirrored within the preview, then the origin.
    auto cis = scanner({{"Ver1500Later", true}, {"CIS", true}, {"FAU", true}});
    // Only the model gets this scanner; the mode object keeps the one from SetUp.
    model.setScannerInfo(cis);
    ext.mScanMode = uim::modes::kScanFilm;
    ext.mImageSource = 1;
    auto frame = crop({0, 0, 1200, 1200});
    frame->setPreviewSize_Pixel96({1800, 10800});
    frame->setVisiblePreviewSize_Pixel96({600, 1200});
    // The visible part of 600 by 1200 starts at 300, 2400 inside a strip of 1800 by 10800, so no
    // two terms of the expected position are alike.
    frame->setPreviewStartPoint_Pixel96({300, 2400});
    frame->setSelect(true);
    frame->setFocus(true);
    frame->setExposure(true);
    frame->setExposureValue(120);
    ext.mCropList = {frame};
    const cf::Dictionary film = request(kPreviewSettingFromExtPost, &ext);
    book.add("zoom of a film frame, contact image sensor", film);
    const cf::Dictionary fr = rectOf(film.get(kScanSetting).dictionary(), kScanRect);
    // The distance from the far edge is 1800 - 600 - 300 = 900. With the strip's origin of 4200
    // that makes 5100 pixels, or 4.25 inches.
    EXPECT_DOUBLE_EQ(fr.get(kX).realValue(), (1800.0 - 600 - 300 + 4200) / kDpi);
    // The y position is also counted from the far edge: 10800 - 2400 - 1200 = 7200, plus the
    // origin of 600 gives 7800 pixels, or 6.5 inches.
    EXPECT_DOUBLE_EQ(fr.get(kY).realValue(), (10800.0 - 2400 - 1200 + 600) / kDpi);
    EXPECT_EQ(at(slot(film, 0), kmeRatio), 120);
    book.check();
}

TEST_F(uim_requests, AdvancedScan) {
    GoldenBook book("advanced_scan");
    ext.mImageSource = 0;
    ext.mColorMode = 3;
    ext.mHasPreview = true;
    // Makes a found item: its corrected rectangle and its four corners describe the same upright
    // area, so the expected scan rectangle can be read straight from the argument.
    const auto item = [](SRectDouble cor) {
        auto c = crop(cor);
        c->setMultiCrop(true);
        c->setcropCorRect(cor);
        const SPointDouble corners[4] = {{cor.x, cor.y},
                                         {cor.x + cor.width, cor.y},
                                         {cor.x + cor.width, cor.y + cor.height},
                                         {cor.x, cor.y + cor.height}};
        c->setMultiCropCorPoints(corners);
        return c;
    };
    // Multi-crop mode: slot 0 repeats slot 1.
    ext.mMultiCrop = true;
    ext.mCropList = {item({100, 100, 500, 700}), item({900, 100, 400, 400})};
    const cf::Dictionary mc = request(kScanSettingFromExtPost, &ext);
    book.add("multi-crop", mc);
    // Two items fill slots 1 and 2, and slot 0 comes on top. The width of 500 in slot 1 shows that
    // the first item of the list goes there.
    ASSERT_EQ(slots(mc), 3u);
    EXPECT_EQ(slot(mc, 0), slot(mc, 1));
    EXPECT_EQ(rectOf(slot(mc, 1), kScanRect).get(kWidth).realValue(), 500);
    // Both items have the same tone values, so they share one table and one notification is sent.
    EXPECT_EQ(gammas.size(), 1u);

    // The same item outside multi-crop mode is one pixel larger.
    ext.mMultiCrop = false;
    ext.mCropList = {item({100, 100, 500, 700})};
    const cf::Dictionary outside = request(kScanSettingFromExtPost, &ext);
    book.add("multi-crop item outside multi-crop mode", outside);
    // 500 by 700 becomes 501 by 701 outside multi-crop mode.
    EXPECT_EQ(rectOf(slot(outside, 1), kScanRect).get(kWidth).realValue(), 501);
    EXPECT_EQ(rectOf(slot(outside, 1), kScanRect).get(kHeight).realValue(), 701);
    EXPECT_EQ(slot(outside, 0), slot(outside, 1));

    // A preview read at 600 dpi and searched at 75: the item's frame goes in the search's pixels,
    // as its corners do.
    info->setPlatenPreviewResolution(600);
    ext.mMultiCrop = true;
    ext.mCropList = {item({800, 1600, 2400, 1800})};
    const cf::Dictionary finer = request(kScanSettingFromExtPost, &ext);
    const cf::Dictionary finerRect = rectOf(slot(finer, 1), kScanRect);
    // Preview pixels are scaled by 75 / 600: x 800 becomes 100, the width 2400 becomes 300 and the
    // height 1800 becomes 225.
    EXPECT_DOUBLE_EQ(finerRect.get(kX).realValue(), 100);
    EXPECT_DOUBLE_EQ(finerRect.get(kWidth).realValue(), 300);
    EXPECT_DOUBLE_EQ(finerRect.get(kHeight).realValue(), 225);
    info->setPlatenPreviewResolution(75);
    ext.mMultiCrop = false;

    // Auto tone 5 with retain number 7.
    auto kept = crop({0, 0, 1200, 1200});
    kept->setAutoTone(5);
    kept->setRetainNumber(7);
    ext.mCropList = {kept};
    // From 1500 on the colour adjustment decides the automatic tone before the retain rule sees it.
    model.setScannerInfo(scanner({{"Ver1300Later", true}, {"Ver1400Later", true}}));
    const cf::Dictionary retain = request(kScanSettingFromExtPost, &ext);
    book.add("auto tone 5 with retain 7", retain);
    // The record gets plain automatic tone 1 in place of 5, and the crop's retain number travels
    // in UseDataRetain.
    EXPECT_EQ(at(slot(retain, 1), kAutoTone), 1);
    EXPECT_EQ(at(slot(retain, 1), kUseDataRetain), 7);
    // Puts back the fixture's scanner for the cases that follow.
    model.setScannerInfo(info);

    // Zoom preview: the focused crop is placed in whole-platen coordinates and restored after.
    auto focused = crop({300, 400, 1200, 1200});
    focused->setSelect(true);
    focused->setFocus(true);
    focused->setPreviewStartPoint_Pixel96({2400, 3600});
    focused->setVisiblePreviewSize_Pixel96({3000, 4000});
    ext.mZoomScan = true;
    ext.mCropList = {focused};
    const cf::Dictionary zoom = request(kScanSettingFromExtPost, &ext);
    book.add("zoom preview, focused crop", zoom);
    // The builder works on the mode's own crop object, not on a copy. If it did not restore
    // position, start point and visible size, the user's selection would have moved after the
    // scan.
    EXPECT_EQ(focused->getInputX_Pixel96(), 300);
    EXPECT_EQ(focused->getInputY_Pixel96(), 400);
    EXPECT_EQ(focused->getPreviewStartPoint_Pixel96().x, 2400);
    EXPECT_EQ(focused->getVisiblePreviewSize_Pixel96().height, 4000);
    // The last call recorded on the mode shows that it is told to update the crop once the request
    // is made.
    EXPECT_EQ(recordedCalls(ext).back(), "updateCropByResetZoomScan");
    ext.mZoomScan = false;

    // No crop: the template alone, in slot 1.
    ext.mCropList.clear();
    ext.getTemplateCrop()->setInputRect_Pixel96({600, 1200, 2400, 3600});
    ext.getTemplateCrop()->setResolution(400);
    const cf::Dictionary templ = request(kScanSettingFromExtPost, &ext);
    book.add("no crop: the template", templ);
    // As on the basic tab, slot 0 comes on top of the template, whose 400 stands in slot 1.
    ASSERT_EQ(slots(templ), 2u);
    EXPECT_EQ(at(slot(templ, 1), kResolution), 400);

    // Platen thumbnails: the unchecked one and the one without an image rectangle take no slot.
    ext.mScanMode = uim::modes::kScanPlatenThumbnail;
    // The numbers are deliberately out of step with the list: number 1 is unchecked, number 5 has
    // no rectangle, and number 2 comes last.
    ext.mThumbnailList = {thumbnail(0, true, {0, 0, 600, 600}), thumbnail(1, false, {0, 0, 600, 600}),
                          thumbnail(5, true, {0, 0, 600, 600}), thumbnail(2, true, {0, 0, 900, 900})};
    model.setThumbnailImageRects({{0, 0, 600, 600}, {700, 0, 600, 600}, {1400, 0, 900, 900}});
    const cf::Dictionary thumbs = request(kScanSettingFromExtPost, &ext);
    book.add("platen thumbnails, one unchecked and one without a rectangle", thumbs);
    // Thumbnails 0 and 2 remain beside slot 0. Number 2 moves up to slot 2 but keeps its own
    // rectangle, with x 1400.
    ASSERT_EQ(slots(thumbs), 3u);
    EXPECT_EQ(rectOf(slot(thumbs, 2), kScanRect).get(kX).realValue(), 1400);
    book.check();
}

// ---- multi-scan tab and frame picker ----

TEST_F(uim_requests, MultiScanAndAutomatic) {
    GoldenBook book("multi_scan");
    // Source 3 belongs to the sources that are descreened and not sharpened, and destination 3
    // stands for 600 dpi.
    multi.mImageSource = 3;
    multi.mDestination = 3;
    // This builder takes the carrier from the notification's object, and it also needs the basic
    // mode, which supplies preferences, paper sizes and the template crop.
    const cf::Dictionary platen = request(kScanSettingFromMultiPost, &multi, true, &basic);
    book.add("source 3, destination 3", platen);
    EXPECT_EQ(at(platen.get(kScanSetting).dictionary(), kColorMode), 3);
    EXPECT_EQ(at(slot(platen, 0), kDescreen), 1);
    EXPECT_EQ(at(slot(platen, 0), kUnsharpMask), 0);
    EXPECT_EQ(at(slot(platen, 0), kResolution), 600);
    // The platen rectangle is counted at 75 dpi although the record asks for 600: 8.5 inches give
    // 637.5.
    EXPECT_DOUBLE_EQ(rectOf(slot(platen, 0), kScanRect).get(kWidth).realValue(), 8.5 * 75);
    multi.mImageSource = 5;
    const cf::Dictionary film = request(kScanSettingFromMultiPost, &multi, true, &basic);
    book.add("film source 5", film);
    const cf::Dictionary fr = rectOf(slot(film, 0), kScanRect);
    EXPECT_EQ(fr.get(kX).realValue() + fr.get(kY).realValue() + fr.get(kHeight).realValue(), 0);
    // For film the width does follow the record's resolution: 1800 x 600 / 1200 = 900. The other
    // three values of the rectangle are 0.
    EXPECT_DOUBLE_EQ(fr.get(kWidth).realValue(), 1800.0 * 600 / kDpi);
    EXPECT_EQ(at(slot(film, 0), kRotation), 1);
    book.check();

    GoldenBook automatic("automatic_scan");
    // A scanner without the ADF flag, so the whole feeder step is skipped and the source stays 0.
    model.setScannerInfo(scanner({{"Ver1400Later", true}}));
    const cf::Dictionary noFeeder = request(kScanSettingFromAutoPost, &multi, false, &basic);
    automatic.add("without a feeder", noFeeder);
    EXPECT_EQ(at(noFeeder, kFAInputSourceADF), 0);
    model.setScannerInfo(info);
    // Duplex gives feeder source 2, and InvertADF follows because the fixture's scanner also has a
    // two-sided feeder.
    multi.mDuplexADF = true;
    multi.mRecommendImageSetting = true;
    const cf::Dictionary duplex = request(kScanSettingFromAutoPost, &multi, false, &basic);
    automatic.add("two-sided feeder, recommended processing", duplex);
    EXPECT_EQ(at(duplex, kFAInputSourceADF), 2);
    EXPECT_EQ(at(duplex, kINVERT_ADF), 1);
    EXPECT_EQ(at(slot(duplex, 0), kUISettingDocument), 26);
    automatic.check();
}

TEST_F(uim_requests, FramePicker) {
    GoldenBook book("frame_picker");
    ScanInfo scan;
    // Source 7 in the dictionary is replaced in the scan by the picker's own source, set to 4
    // below.
    scan.InputSource = 7;
    scan.Setting.ImageSource = 1;
    scan.Setting.MonitorGamma = 2.2;
    scan.Setting.temporaryPath = "/tmp/";
    scan.crop_num = 1;
    scan.CropItem[0] = std::make_shared<CropSetting>();
    // The picker passes its settings on as a dictionary, so the test makes one from a ScanInfo and
    // the builder reads it back into its scratch record.
    picker.setScanDic(UIM_CreateDictionary_ScanInfo(scan));
    picker.setInputSource(4);
    picker.setFilmPlatenRect_Pixel96({4200, 600, 1800, 10800});
    book.add("preview", request(kPreviewSettingFromUILessPost, &picker));
    picker.setThumbnailList({thumbnail(0, true, {0, 0, 600, 900}), thumbnail(1, false, {0, 0, 600, 900})});
    // The scan builder takes the carrier from the notification's object, whereas the preview
    // builder above finds it in the user info.
    const cf::Dictionary source7 = request(kScanSettingFromUILessPost, &picker, true);
    book.add("scan, source 7", source7);
    EXPECT_EQ(at(source7, kInputSource), 4);
    // Of the two frames one is checked; it takes slot 1, after the blank record in slot 0.
    EXPECT_EQ(slots(source7), 2u);
    picker.setThumbnailList({thumbnail(0, false, {0, 0, 600, 900})});
    const cf::Dictionary none = request(kScanSettingFromUILessPost, &picker, true);
    book.add("scan, no frame checked", none);
    // A request without a checked frame is still built, with the blank record alone.
    EXPECT_EQ(slots(none), 1u);
    book.check();
}

// ---- limits ----

TEST_F(uim_requests, MoreThanSixtyCropsOrTablesIsNotBuilt) {
    // A refused request tells the user; every other is built without a word.
    ui::testing::Driver driver;
    MessageAnswers answers(driver);
    const std::vector<std::string> tooMany = MessageAnswers::textsOf({uim::kTooManyCropsMessage});
    basic.mImageSource = 1;
    // Makes n crops at different positions. With distinct set, the brightness runs from 1 to n, so
    // each crop needs its own tone table and none has the default values; otherwise one table
    // serves them all.
    const auto crops = [](int n, bool distinct) {
        uim::CropList list;
        for (int i = 0; i < n; ++i) {
            auto c = crop({double(i), 0, 100, 100});
            ToneBCValues bc;
            if (distinct) bc.brightness.master = i + 1;
            c->setToneBC(bc);
            list.push_back(c);
        }
        return list;
    };
    // 60 crops fit: slots 1 to 60.
    basic.mCropList = crops(60, false);
    EXPECT_EQ(slots(request(kScanSettingFromStdPost, &basic)), 61u);
    EXPECT_TRUE(answers.texts().empty());
    for (int n : {61, 100}) {
        SCOPED_TRACE(n);
        answers.clear();
        // Two messages are expected in each round, one from the basic tab and one from the
        // advanced tab.
        answers.expect(2);
        basic.mCropList = crops(n, false);
        // A refused request leaves the carrier unfilled, which request() reports as a null
        // dictionary.
        EXPECT_FALSE(request(kScanSettingFromStdPost, &basic));
        EXPECT_EQ(answers.texts(), tooMany);
        ext.mCropList = crops(n, false);
        EXPECT_FALSE(request(kScanSettingFromExtPost, &ext));
        // The texts add up within a round: the second refusal adds one more copy of the same
        // message.
        EXPECT_EQ(answers.texts(), (std::vector<std::string>{tooMany.front(), tooMany.front()}));
    }
    // Distinct tone tables: 31 get numbers 1 to 31; 61 are more than the scan module keeps.
    answers.clear();
    // The requests above sent tables too, so the list is emptied before the 31 are counted.
    gammas.clear();
    ext.mHasPreview = true;
    ext.mCropList = crops(31, true);
    const cf::Dictionary tables31 = request(kScanSettingFromExtPost, &ext);
    ASSERT_TRUE(tables31);
    EXPECT_EQ(gammas.size(), 31u);
    // Tables are numbered along the list, while crops fill the slots from the end: the last of the
    // 31 crops stands in slot 1 and carries number 31.
    EXPECT_EQ(at(slot(tables31, 1), kUserGamma), 31);
    ext.mCropList = crops(60, true);
    // Sixty different tables are just within the limit, as sixty crops are.
    EXPECT_TRUE(request(kScanSettingFromExtPost, &ext));
    EXPECT_TRUE(answers.texts().empty());
    // A request holds at most 60 crops; a longer list (of the correction requests) cannot number
    // a 61st table, and its list is as long as the crops.
    std::vector<std::int32_t> numbers;
    // Called directly, the check is not held back by the limit on crops, so the limit on tables
    // can be tested by itself.
    EXPECT_TRUE(model.checkUserGammaTable(uim::toneItems(crops(60, true)), numbers));
    EXPECT_EQ(numbers.size(), 60u);
    EXPECT_EQ(numbers.back(), 60);
    EXPECT_FALSE(model.checkUserGammaTable(uim::toneItems(crops(61, true)), numbers));
    // A hundred crops with equal tone values need a single table, so the check passes and still
    // gives one number for each crop.
    EXPECT_TRUE(model.checkUserGammaTable(uim::toneItems(crops(100, false)), numbers));
    EXPECT_EQ(numbers.size(), 100u);

    // The message has its text in the data source's table.
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/Message.strings", std::ios::binary);
    // The file is read in binary mode so that its bytes reach the parser unchanged.
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto table = cf::parseStringsTable(bytes.str());
    ASSERT_TRUE(table);
    // Messages are looked up by their number written as text; without this entry the refusal would
    // have no text there.
    EXPECT_TRUE(table->contains(std::to_string(uim::kTooManyCropsMessage)));

    // Multi-crop mode with no multi-crop item: slot 1 is empty and nothing is copied into slot 0.
    ext.mMultiCrop = true;
    // Plain crops are not multi-crop items, so in this mode they are left out and just the blank
    // slot 0 with resolution 0 remains.
    ext.mCropList = crops(2, false);
    const cf::Dictionary empty = request(kScanSettingFromExtPost, &ext);
    ASSERT_TRUE(empty);
    EXPECT_EQ(slots(empty), 1u);
    EXPECT_EQ(at(slot(empty, 0), kResolution), 0);
}

// ---- image settings of a crop record ----

struct SettingsCase {
    // Appears in the failure output through SCOPED_TRACE, which is how a failing row is found.
    const char* name;
    char tab;  // 'S' basic, 'A' basic automatic fine, 'E' advanced
    bool preview;
    // The colour mode is passed on for the advanced tab alone; rows of the other two tabs do not
    // use it.
    std::int32_t source, choice, colorMode;
    // The versions go in as arguments, not through the model's scanner, so one model serves all
    // rows.
    bool ver1400, ver1500, ver1700, multiCrop, preset;
    // expected
    std::int32_t autoTone, unsharp, hslCyanRed, fading, backlight, book, documentType, uiDoc;
    // What the basic and advanced functions return. Rows of tab 'A' have false here because that
    // function's result is not looked at.
    bool noted;
};

TEST(uim_requests_image_settings, TheTablesOfTheTabs) {
    // The crop asks for everything; "preset" puts 7 in the record first (what stays 7 is untouched).
    const SettingsCase cases[] = {
        // name                                  tab pre src ch cm  1400   1500   1700   multi  preset   AT US HSL FD BL
        // RZ  doc  ui  noted
        {"basic source 2 (black and white)",
         'S',
         true,
         2,
         0,
         0,
         false,
         true,
         false,
         false,
         false,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         3,
         false},
        {"basic source 0, choice 0",
         'S',
         true,
         0,
         0,
         0,
         false,
         true,
         false,
         false,
         false,
         1,
         1,
         5,
         1,
         1,
         1,
         0x3000,
         1,
         true},
        {"basic choice 1: no HSL", 'S', true, 0, 1, 0, false, true, false, false, false, 1, 1, 0, 0, 0, 1, 0, 1, false},
        {"basic 1400 with choice 1",
         'S',
         true,
         0,
         1,
         0,
         true,
         true,
         false,
         false,
         false,
         0,
         1,
         0,
         0,
         0,
         1,
         0,
         1,
         false},
        {"basic before 1500", 'S', true, 0, 0, 0, false, false, false, false, false, 1, 1, 5, 1, 1, 1, 0, 0, false},
        {"advanced choice 1: no HSL",
         'E',
         true,
         0,
         1,
         3,
         false,
         true,
         false,
         false,
         false,
         1,
         1,
         0,
         0,
         0,
         1,
         0,
         9,
         false},
        {"advanced 1400 with choice 1",
         'E',
         true,
         0,
         1,
         3,
         true,
         true,
         false,
         false,
         false,
         0,
         1,
         0,
         0,
         0,
         1,
         0,
         9,
         false},
        {"advanced before 1500", 'E', true, 0, 0, 3, false, false, false, false, false, 1, 1, 5, 1, 1, 1, 0, 0, false},
        {"advanced multi-crop item",
         'E',
         true,
         0,
         0,
         3,
         false,
         true,
         false,
         true,
         false,
         1,
         1,
         0,
         0,
         0,
         0,
         0x3000,
         11,
         true},
        {"feeder 6 without fine correction",
         'A',
         true,
         6,
         0,
         0,
         false,
         true,
         true,
         false,
         true,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         false},
        {"feeder 7 without fine correction",
         'A',
         false,
         7,
         0,
         0,
         false,
         true,
         true,
         false,
         true,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         false},
        {"feeder 8 corrected without preview",
         'A',
         false,
         8,
         0,
         0,
         false,
         true,
         true,
         false,
         true,
         0,
         0,
         7,
         0,
         0,
         0,
         7,
         7,
         false},
        {"feeder 11 corrected", 'A', true, 11, 0, 0, false, true, true, false, true, 0, 0, 7, 0, 0, 0, 7, 7, false},
        {"platen fine correction before 1700",
         'A',
         true,
         1,
         0,
         0,
         false,
         true,
         false,
         false,
         true,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         7,
         false},
    };
    ZEZ1800_PreviewInfo model;
    model.setScannerInfo(scanner({{"Ver1500Later", true}}));
    auto c = crop({0, 0, 100, 100});
    // Turns on every correction through its setter, so a 0 in a result means that the tables
    // suppressed it and not that the crop did not ask.
    for (auto set :
         {&ZEZ1800_CropInfo::setAutoTone, &ZEZ1800_CropInfo::setUnsharpMask, &ZEZ1800_CropInfo::setFadingCorrect,
          &ZEZ1800_CropInfo::setBackLightCorrect, &ZEZ1800_CropInfo::setBookCorrect,
          &ZEZ1800_CropInfo::setAutoDocCorrect, &ZEZ1800_CropInfo::setDescreen})
        ((*c).*set)(1);
    // The four values differ, so a 5 in HSLCyanRed shows which part of the balance was copied; 0
    // means that the balance was not used.
    c->setColorBalance({4, 5, 6, 7});
    c->setColorAdjust(2);
    for (const SettingsCase& t : cases) {
        SCOPED_TRACE(t.name);
        // The rows share one crop, so the flag is set each time, which also undoes what the row
        // before left.
        c->setMultiCrop(t.multiCrop);
        // Each row starts with a fresh record, so nothing from an earlier row can pass for a
        // result.
        CropSetting r;
        if (t.preset) {
            // No row expects 7 as a computed value, so a 7 afterwards proves that the function
            // left the field alone. Feeder 8, for instance, gets AutoTone 0 but keeps 7 in
            // HSLCyanRed.
            for (std::int32_t* f : {&r.AutoTone, &r.UnsharpMask, &r.HSLCyanRed, &r.FadingCorrect, &r.BacklightCorrect,
                                    &r.RuZE, &r.IMAGEDOCUMENTTYPE, &r.UISettingDocument})
                *f = 7;
        }
        bool noted = false;
        if (t.tab == 'S')
            noted = model.setImageSettingInCropSettingStd(&r, *c, t.preview, t.source, t.choice, false, t.ver1400,
                                                          t.ver1500);
        if (t.tab == 'A')
            model.setImageSettingInCropSettingStdAutoFine(&r, *c, t.preview, t.source, t.choice, t.ver1700);
        if (t.tab == 'E')
            noted = model.setImageSettingInCropSettingExt(&r, *c, t.preview, t.colorMode, t.choice, t.source, false,
                                                          t.ver1400, t.ver1500);
        EXPECT_EQ(r.AutoTone, t.autoTone);
        EXPECT_EQ(r.UnsharpMask, t.unsharp);
        EXPECT_EQ(r.HSLCyanRed, t.hslCyanRed);
        EXPECT_EQ(r.FadingCorrect, t.fading);
        EXPECT_EQ(r.BacklightCorrect, t.backlight);
        EXPECT_EQ(r.RuZE, t.book);
        EXPECT_EQ(r.IMAGEDOCUMENTTYPE, t.documentType);
        EXPECT_EQ(r.UISettingDocument, t.uiDoc);
        EXPECT_EQ(noted, t.noted);
        // Applies to the row "basic before 1500": these scanners get no destination in the record.
        if (t.tab == 'S' && !t.ver1500) {
            EXPECT_EQ(r.ALMBasicDestination, 0);
        }
    }
}

}  // namespace
