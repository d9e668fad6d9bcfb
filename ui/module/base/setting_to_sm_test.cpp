/*
 * Checks that the carrier deep-copies a scan record and frees its copies, and that the dictionary
 * built from a record holds the right keys and reads back to the same values. The tests draw their
 * data from sampleRecord, which fills crops through sampleCrop with a seeded generator, so two
 * calls with the same arguments give equal records in separate memory. Carrier tests rely on that
 * to compare against a source already destroyed; dictionary tests vary the two flags and the crop
 * count.
 */
#include "ui/module/base/setting_to_sm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace scaninfo;

// Targets for the pointer fields of a crop. Being globals they keep one address for the whole run,
// so crops from separate sampleCrop calls hold equal pointers.
std::int32_t gWidth, gHeight;
void* gPixels;
void* gHistogram;

// A crop record whose every carried field differs from 0 and from what a reader would put there.
CropSetting sampleCrop(std::mt19937& gen) {
    // Ranges from 1 to 100000; the added 1 rules out 0, which a field that was never copied could
    // also show.
    auto v = [&] { return static_cast<std::int32_t>(gen() % 100000) + 1; };
    // Steps of one eighth from 1.0 to 12500.875 are exact in binary, so equality checks on these
    // values meet no rounding.
    auto d = [&] { return static_cast<double>(gen() % 100000) / 8.0 + 1.0; };
    CropSetting c;
    // The order of this list decides which random number each field gets; both sides of a
    // comparison come from the same list, so reordering it is harmless.
    for (std::int32_t* f : {&c.AutoTone,
                            &c.UnsharpMask,
                            &c.Descreen,
                            &c.ReduceDust,
                            &c.FadingCorrect,
                            &c.GrainCorrect,
                            &c.BacklightCorrect,
                            &c.Threshold,
                            &c.UserGamma,
                            &c.Resolution,
                            &c.RangeMode,
                            &c.SetDataRetain,
                            &c.UseDataRetain,
                            &c.Rotation,
                            &c.Mirror,
                            &c.RuZE,
                            &c.IRScan,
                            &c.HSLCyanRed,
                            &c.HSLMagentaGreen,
                            &c.HSLYellowBlue,
                            &c.HSLSaturation,
                            &c.meRatio,
                            &c.SIRScan,
                            &c.IMAGEDOCUMENTTYPE,
                            &c.UISettingDocument,
                            &c.COMPRESSION,
                            &c.AUTOFINE,
                            &c.AUTOFINEPHOTO,
                            &c.AUTOFINEDOCUMENT,
                            &c.FREESIZE,
                            &c.ALMBasicDestination})
        *f = v();
    // Braced initializers evaluate left to right, so the four draws land in the same members on
    // each run.
    c.ScanRect = {d(), d(), d(), d()};
    c.AGRect = {d(), d(), d(), d()};
    c.TRIMRECT = {d(), d(), d(), d()};
    c.Scale = d();
    c.CropShape.Format = 4;
    // Unlike the fields above, a shape byte may come out as 0, since nothing is added to the draw.
    for (auto& b : c.CropShape.Shape) b = static_cast<std::uint8_t>(gen());
    c.DATA_WIDTH = &gWidth;
    c.DATA_HEIGHT = &gHeight;
    c.DATA_P = &gPixels;
    c.DATA_H = &gHistogram;
    return c;
}

// The default seed makes repeated calls produce equal crops. The crops argument must stay within 0
// to kScanInfoMaxCrops, because the fill loop indexes the slots without a check.
ScanInfo sampleRecord(int crops, unsigned seed = 7) {
    std::mt19937 gen(seed);
    ScanInfo s;
    ScanSetting& g = s.Setting;
    g.NeedScan = 1;
    g.MonitorGamma = 1.8;
    g.ImageSource = 1;
    g.Threshold = 128;
    g.ColorMode = 2;
    g.ColorSetting = 1;
    g.ColorSync.monitor = 1;
    g.ColorSync.SourceProfile.locType = 5;
    // strcpy copies without a bound: the path array needs 22 bytes, 21 characters and the
    // terminator.
    std::strcpy(g.ColorSync.SourceProfile.u.path, "/profiles/scanner.icc");
    g.ScanRect = {0.5, 1.5, 8.5, 11.0};
    g.WindowWidth = 640;
    g.WindowHeight = 480;
    g.NoCloseUI = 2;
    g.temporaryPath = "/tmp/scan/";
    // The listed fields get 11, 12, 13 and so on up to 30, for example OnePass 11,
    // ImageDocumentType 21 and ADFPrefetch 30. As no two are equal, a mix-up between two fields
    // shows as a failed comparison.
    std::int32_t n = 10;
    for (std::int32_t* f :
         {&s.OnePass,           &s.Rotation,         &s.InvertADF,      &s.target_num,           &s.BitDepth,
          &s.CopyGamma,         &s.FilmDetectArea,   &s.Silent,         &s.Calibration,          &s.HighQuality,
          &s.ImageDocumentType, &s.PullPush,         &s.OrderRejection, &s.HighSpeedScan,        &s.InputDocumentSize,
          &s.ICAOverView,       &s.FAInputSourceADF, &s.RefSumMode,     &s.ALMViewScannedImages, &s.ADFPrefetch})
        *f = ++n;
    // Set apart from the running numbers because the reader folds some input sources into others;
    // 4 comes back unchanged.
    s.InputSource = 4;
    s.crop_num = crops;
    // One generator runs through the loop, so each crop continues the random sequence and differs
    // from its neighbours.
    for (int i = 0; i < crops; ++i) s.CropItem[i] = std::make_shared<CropSetting>(sampleCrop(gen));
    return s;
}

TEST(uim_carrier, CopiesAndFreesAllSixtyOneRecords) {
    // Weak pointers do not keep the records alive; declared outside the block, they can still be
    // asked after the carrier and the copies are gone.
    std::vector<std::weak_ptr<CropSetting>> held;
    {
        ZEZ1800_SettingToSM carrier;
        {
            ScanInfo source = sampleRecord(kScanInfoMaxCrops);
            carrier.setDataSM(source);
            // The caller's records go away at once; the carrier's must stay whole.
        }
        const ScanInfo copy = carrier.getScanInfoSM();
        // Rebuilt from the same seed, as the record handed to the carrier no longer exists.
        const ScanInfo again = sampleRecord(kScanInfoMaxCrops);
        for (int i = 0; i < kScanInfoMaxCrops; ++i) {
            // Stops the test on an empty slot, which the next line would otherwise dereference.
            ASSERT_TRUE(copy.CropItem[i]) << i;
            EXPECT_EQ(*copy.CropItem[i], *again.CropItem[i]) << i;
            // Compares pointers, not contents: each call must hand out the same record the carrier
            // holds, not a fresh copy.
            EXPECT_EQ(copy.CropItem[i], carrier.getScanInfoSM().CropItem[i]) << "the carrier's own record";
            held.push_back(copy.CropItem[i]);
        }
    }
    // Expiry proves that the last shared owner has let go; a record leaked by the carrier would
    // still be alive here.
    for (const auto& w : held) EXPECT_TRUE(w.expired());
}

TEST(uim_carrier, KeepsTheModesAndTheThreshold) {
    ZEZ1800_SettingToSM carrier;
    // Only the addresses of these two are used, as distinct markers that would reveal swapped
    // setters.
    int mode = 0, basic = 0;
    EXPECT_EQ(carrier.getScanModeObj(), nullptr);
    carrier.setScanModeObj(&mode);
    carrier.setStandardModeObj(&basic);
    carrier.setThresholdNum(140);
    EXPECT_EQ(carrier.getScanModeObj(), &mode);
    EXPECT_EQ(carrier.getStandardModeObj(), &basic);
    EXPECT_EQ(carrier.getThresholdNum(), 140);
    // No record was set, so the carrier must start with a count of 0 and the mode setters must not
    // change it.
    EXPECT_EQ(carrier.getScanInfoSM().crop_num, 0);
}

TEST(uim_carrier_dictionary, FlaggedKeysOnlyOnRequest) {
    const ScanInfo s = sampleRecord(2);
    struct Case {
        bool type, size;
    };
    // All four combinations run, so one flag switching on the other's key would be noticed.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
        const cf::Dictionary d = UIM_CreateDictionary_ScanInfoDT(&s, c.type, c.size);
        ASSERT_TRUE(d);
        EXPECT_EQ(d.contains(kIMAGEDOCUMENTTYPE), c.type);
        EXPECT_EQ(d.contains(kINPUTDOCUMENTSIZE), c.size);
        if (c.type) {
            EXPECT_EQ(d.get(kIMAGEDOCUMENTTYPE).intValue(), s.ImageDocumentType);
        }
        // Only the keys of the request: none of the scan module's own.
        for (const char* key : {kICA, kBAF, kRawJpeg, kMultiPDF, kUsbNetwork, kMfpSfs, kFAADFRotation, ktargetCrop,
                                kLastError, kAutoHV, kScan1st, kALMFilmDetectType1P1})
            EXPECT_FALSE(d.contains(key)) << key;
        // The bools add as 0 or 1, giving 21, 22, 22 and 23 keys. The total also catches an
        // unexpected key that the list above does not name. The crops sit in one array under a
        // single key, so their number does not count.
        EXPECT_EQ(d.size(), 21u + c.type + c.size);
    }
}

TEST(uim_carrier_dictionary, CropSlots) {
    {
        const ScanInfo none = sampleRecord(0);
        const cf::Dictionary d = UIM_CreateDictionary_ScanInfoDT(&none, true, true);
        // The key must be present with an array even without crops; the next line then checks that
        // the array is empty.
        ASSERT_TRUE(d.get(kCropItem).array());
        EXPECT_TRUE(d.get(kCropItem).array().empty());
    }
    {
        // Slots beyond the count are copied and freed by the carrier but are not written.
        ScanInfo s = sampleRecord(5);
        // Five slots stay filled while the count says two, which separates what is copied from
        // what is written.
        s.crop_num = 2;
        ZEZ1800_SettingToSM carrier;
        carrier.setDataSM(s);
        const ScanInfo copy = carrier.getScanInfoSM();
        // A differing pointer shows that the slot was cloned and not shared with the caller.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(copy.CropItem[i] && copy.CropItem[i] != s.CropItem[i]);
        EXPECT_EQ(UIM_CreateDictionary_ScanInfoDT(&copy, false, false).get(kCropItem).array().size(), 2u);
    }
    {
        // A count past the 61 slots stops at them; an empty slot is left out.
        ScanInfo s = sampleRecord(kScanInfoMaxCrops);
        s.crop_num = 1000;
        s.CropItem[3].reset();
        // The count of 1000 is cut to 61 slots, and the emptied slot 3 leaves 60 entries.
        EXPECT_EQ(UIM_CreateDictionary_ScanInfoDT(&s, false, false).get(kCropItem).array().size(), 60u);
        // A negative count acts like 0 and still gives an array.
        s.crop_num = -4;
        EXPECT_TRUE(UIM_CreateDictionary_ScanInfoDT(&s, false, false).get(kCropItem).array().empty());
    }
    // A null record yields a dictionary that tests false, whatever the flags ask for.
    EXPECT_FALSE(UIM_CreateDictionary_ScanInfoDT(nullptr, true, true));
}

// What the user interface's reader makes of the dictionary: the fields written come back, the others
// read 0 (the input source 4 as written, film sources 5 and 6 being folded to 3 and 4).
TEST(uim_carrier_dictionary, ReadsBackThroughTheCodec) {
    const ScanInfo s = sampleRecord(3);
    for (bool type : {false, true})
        for (bool size : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " size " << size);
            // Fresh for each combination, so a value left from an earlier pass cannot hide a field
            // that was not read.
            ScanInfo back;
            // 0 is the reader's success result; on anything else the comparisons below would mean
            // nothing, so the test stops.
            ASSERT_EQ(UIM_GetDictionary_ScanInfo(UIM_CreateDictionary_ScanInfoDT(&s, type, size), back), 0);
            EXPECT_EQ(back.Setting, s.Setting);
            EXPECT_EQ(back.OnePass, s.OnePass);
            EXPECT_EQ(back.InputSource, s.InputSource);
            EXPECT_EQ(back.Rotation, s.Rotation);
            EXPECT_EQ(back.InvertADF, s.InvertADF);
            EXPECT_EQ(back.target_num, s.target_num);
            EXPECT_EQ(back.BitDepth, s.BitDepth);
            EXPECT_EQ(back.CopyGamma, s.CopyGamma);
            EXPECT_EQ(back.Calibration, s.Calibration);
            EXPECT_EQ(back.Silent, s.Silent);
            EXPECT_EQ(back.FilmDetectArea, s.FilmDetectArea);
            EXPECT_EQ(back.HighQuality, s.HighQuality);
            // Without its flag the key is absent and the field reads 0 instead of the sample's 21.
            EXPECT_EQ(back.ImageDocumentType, type ? s.ImageDocumentType : 0);
            EXPECT_EQ(back.PullPush, s.PullPush);
            EXPECT_EQ(back.OrderRejection, s.OrderRejection);
            EXPECT_EQ(back.HighSpeedScan, s.HighSpeedScan);
            EXPECT_EQ(back.InputDocumentSize, size ? s.InputDocumentSize : 0);
            EXPECT_EQ(back.ICAOverView, s.ICAOverView);
            EXPECT_EQ(back.FAInputSourceADF, s.FAInputSourceADF);
            EXPECT_EQ(back.RefSumMode, s.RefSumMode);
            EXPECT_EQ(back.ALMViewScannedImages, s.ALMViewScannedImages);
            EXPECT_EQ(back.ADFPrefetch, s.ADFPrefetch);
            // Must hold before the loop, which dereferences as many slots of the read record as
            // the source counts.
            ASSERT_EQ(back.crop_num, s.crop_num);
            for (int i = 0; i < s.crop_num; ++i) EXPECT_EQ(*back.CropItem[i], *s.CropItem[i]) << i;
        }
}

}  // namespace
