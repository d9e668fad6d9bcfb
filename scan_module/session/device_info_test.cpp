#include "scan_module/session/device_info.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scan_module/session/sm_codes.h"

namespace {

using namespace deviceinfo;

// A current record with every list, owned by the test as the driver owns its own.
struct DriverRecord {
    std::int32_t support[9] = {1, 2, 2, 1, 0, 1, 1, 0, 0};
    MLDAbilityResolution table[6] = {{75, 75}, {150, 150}, {300, 300}, {600, 600}, {1200, 1200}, {600, 1200}};
    MLDAbilityArea flatbed{0, 0, 10200, 14040, 2, 4, 2, 0, 0};
    MLDAbilityArea film{10, 20, 1800, 5400, 3, 4, 1, 0, 0};
    MLDAbilityArea infrared{10, 20, 1800, 5400, 2, 3, 2, 0, 0};
    MLDAbilityArea feeder{0, 0, 10200, 16800, 1, 3, 0, 1, 0};
    MLDAbilityArea wideFeeder{0, 0, 10400, 16800, 1, 3, 0, 1, 0};
    MLDAbilityFrame sleeves[2] = {{0, 0, 100, 200}, {0, 300, 100, 200}};
    MLDAbilityXp record{};

    explicit DriverRecord(std::int32_t year) {
        record.version = year;
        record.SensorType = 1;
        record.SupportPortType = 3;
        record.SupportMethod = 5;
        record.OpticalResolution = 1200.7;
        record.MaximumResolution = 9600.2;
        record.MaxWaitTime_Calibration = 30;
        record.MaxWaitTime_Warmup = 60;
        record.ResolutionCount = 6;
        std::strcpy(record.VendorName, "PELVA");
        std::strcpy(record.ModelName, "SIM-CCD2");
        std::strcpy(record.LLDversion, "1.00");
        std::strcpy(record.SensorName, "CCD");
        std::strcpy(record.PortType, "USB2.0");
        record.SupportInfo = support;
        record.ResolutionList = table;
        record.Flatbed = &flatbed;
        record.TPU_RGB = &film;
        record.TPU_IR = &infrared;
        record.ADF = &feeder;
        record.ADF_W = &wideFeeder;
        record.Sleeve135 = {sleeves, 2};
        record.Mount = {sleeves, 0};
        record.SensorType2 = 2;
        record.Flatbed_Ex = year > 2007 ? &flatbed : nullptr;
    }
};

TEST(AbilityRecord, CurrentRecordsStayTheDrivers) {
    DriverRecord d(2008);
    MLDAbilityXp* ability = &d.record;
    UpdateScannerAbilityXp(&ability);
    EXPECT_EQ(ability, &d.record);
    EXPECT_EQ(ability->SensorType2, 2);
    UpdateScannerAbilityXp(nullptr);
    MLDAbilityXp* none = nullptr;
    UpdateScannerAbilityXp(&none);
    EXPECT_EQ(none, nullptr);
}

TEST(AbilityRecord, A2007RecordGainsTheNewFieldsInACopy) {
    DriverRecord d(2007);
    MLDAbilityXp* ability = &d.record;
    UpdateScannerAbilityXp(&ability);
    ASSERT_NE(ability, &d.record);
    EXPECT_EQ(ability->version, 2007);
    EXPECT_EQ(ability->SensorType2, 1);
    ASSERT_NE(ability->Flatbed_Ex, nullptr);
    EXPECT_NE(ability->Flatbed_Ex, ability->Flatbed);
    EXPECT_EQ(std::memcmp(ability->Flatbed_Ex, &d.flatbed, sizeof d.flatbed), 0);
    // Every block is the copy's own; the driver's record is untouched.
    EXPECT_NE(ability->ResolutionList, d.table);
    EXPECT_EQ(std::memcmp(ability->ResolutionList, d.table, sizeof d.table), 0);
    EXPECT_NE(ability->Sleeve135.frames, d.sleeves);
    EXPECT_EQ(ability->Sleeve135.count, 2);
    EXPECT_EQ(ability->Sleeve135.frames[1].y, 300);
    EXPECT_EQ(ability->SupportInfo[2], 2);
    EXPECT_EQ(d.record.Flatbed_Ex, nullptr);
    EXPECT_STREQ(ability->ModelName, "SIM-CCD2");

    const cf::Dictionary info = CreateDeviceInfoDictionary(ability, 1, 1);
    EXPECT_FALSE(info.contains(kSensorType2));
    EXPECT_FALSE(info.contains(kFlatbed_Ex));
    EXPECT_TRUE(info.contains(kFlatbed));
    free_abilityXp(&ability);
    EXPECT_EQ(ability, nullptr);
    free_abilityXp(&ability);
}

TEST(AbilityRecord, OlderFormConvertsFieldByField) {
    std::int32_t support[8] = {1, 2, 2, 0, 1, 0, 1, 1};
    MLDAbilityResolutionOld table[3] = {{300, 300}, {600, 600}, {600, 1200}};
    MLDAbilityAreaOld flatbed{10, 20, 10200, 14040, 1, 2, 0, 3, 4};
    MLDAbilityAreaOld feeder{0, 0, 10200, 16800, 0, 1, 0, 1, 0};
    MLDAbilityFrameOld mounts[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    MLDAbilityXpOld old{};
    std::memcpy(old.VendorName, "PELVA-VENDOR", 12);  // all 12 bytes, no terminator
    std::strcpy(old.ModelName, "OLD-MODEL");
    std::memcpy(old.LLDversion, "V1.23456", 8);
    std::strcpy(old.SensorName, "CIS");
    std::strcpy(old.PortType, "USB1.1");
    old.SensorType = 1;
    old.SupportPortType = 2;
    old.SupportMethod = 3;
    old.SupportInfo = support;
    old.MaxWaitTime_Calibration = 40;
    old.MaxWaitTime_Warmup = 250;
    old.ResolutionCount = 3;
    old.ResolutionList = table;
    old.OpticalResolution = 1200;
    old.MaximumResolution = 65535;
    old.Flatbed = &flatbed;
    old.ADF = &feeder;
    old.Mount = {mounts, 3};

    MLDAbilityXp* ability = reinterpret_cast<MLDAbilityXp*>(&old);
    UpdateScannerAbilityXp(&ability);
    ASSERT_NE(ability, reinterpret_cast<MLDAbilityXp*>(&old));
    const MLDAbilityXp& a = *ability;
    for (std::uint8_t b : a.reserved) EXPECT_EQ(b, 0);
    EXPECT_EQ(a.version, 0);
    EXPECT_STREQ(a.VendorName, "PELVA-VENDOR");
    EXPECT_STREQ(a.ModelName, "OLD-MODEL");
    EXPECT_STREQ(a.LLDversion, "V1.23456");
    EXPECT_STREQ(a.SensorName, "CIS");
    EXPECT_STREQ(a.PortType, "USB1.1");
    EXPECT_EQ(a.SensorType, 1);
    EXPECT_EQ(a.SupportPortType, 2);
    EXPECT_EQ(a.SupportMethod, 3);
    EXPECT_EQ(a.MaxWaitTime_Calibration, 40);
    EXPECT_EQ(a.MaxWaitTime_Warmup, 250);
    EXPECT_EQ(a.ResolutionCount, 3);
    EXPECT_EQ(a.OpticalResolution, 1200.0);
    EXPECT_EQ(a.MaximumResolution, 65535.0);
    ASSERT_NE(a.SupportInfo, nullptr);
    EXPECT_EQ(std::memcmp(a.SupportInfo, support, sizeof support), 0);
    EXPECT_EQ(a.SupportInfo[8], 0);
    ASSERT_NE(a.ResolutionList, nullptr);
    EXPECT_EQ(a.ResolutionList[2].x, 600.0);
    EXPECT_EQ(a.ResolutionList[2].y, 1200.0);
    ASSERT_NE(a.Flatbed, nullptr);
    EXPECT_EQ(a.Flatbed->x, 10.0);
    EXPECT_EQ(a.Flatbed->width, 10200.0);
    EXPECT_EQ(a.Flatbed->height, 14040.0);
    EXPECT_EQ(a.Flatbed->CurrentIndex, 1);
    EXPECT_EQ(a.Flatbed->LastIndex, 2);
    EXPECT_EQ(a.Flatbed->FirstIndex, 0);
    EXPECT_EQ(a.Flatbed->FeedFlag, 3);
    EXPECT_EQ(a.Flatbed->Bits, 4);
    ASSERT_NE(a.ADF, nullptr);
    EXPECT_EQ(a.ADF->height, 16800.0);
    EXPECT_EQ(a.TPU_RGB, nullptr);
    EXPECT_EQ(a.TPU_IR, nullptr);
    EXPECT_EQ(a.ADF_W, nullptr);
    EXPECT_EQ(a.Mount.count, 3);
    EXPECT_EQ(a.Mount.frames[2].height, 12.0);
    EXPECT_EQ(a.Sleeve135.frames, nullptr);
    EXPECT_EQ(a.Sleeve135.count, 0);
    ASSERT_NE(a.Flatbed_Ex, nullptr);
    EXPECT_EQ(std::memcmp(a.Flatbed_Ex, a.Flatbed, sizeof *a.Flatbed), 0);
    EXPECT_EQ(a.SensorType2, 1);
    free_abilityXp(&ability);
}

TEST(DeviceInfoDictionary, KeysFollowTheUnitsPresent) {
    DriverRecord d(2008);
    const cf::Dictionary all = CreateDeviceInfoDictionary(&d.record, 1, 1);
    ASSERT_TRUE(all);
    EXPECT_EQ(all.get(kModelName).stringValue(), "SIM-CCD2");
    EXPECT_EQ(all.get(kPortType).stringValue(), "USB2.0");
    EXPECT_EQ(all.get(kSensorType).intValue(), 1);
    EXPECT_EQ(all.get(kMaxWaitTime_Warmup).intValue(), 60);
    EXPECT_EQ(all.get(kOpticalResolution).kind(), cf::Kind::Integer);
    EXPECT_EQ(all.get(kOpticalResolution).intValue(), 1200);
    EXPECT_EQ(all.get(kMaximumResolution).intValue(), 9600);
    for (const char* key : {kFlatbed, kTPU_RGB, kTPU_IR, kSleeve135, kADF, kADF_W, kSensorType2, kFlatbed_Ex})
        EXPECT_TRUE(all.contains(key)) << key;
    EXPECT_FALSE(all.contains(kMount));  // a frame set of count 0 gives no array
    EXPECT_FALSE(all.contains(kSleeve120));
    EXPECT_EQ(all.get(kSleeve135).array().size(), 2u);
    EXPECT_EQ(all.get(kSleeve135).array().at(1).dictionary().get(kY).realValue(), 300.0);
    EXPECT_EQ(all.get(kSensorType2).intValue(), 2);

    const cf::Dictionary none = CreateDeviceInfoDictionary(&d.record, 0, 0);
    for (const char* key : {kTPU_RGB, kTPU_IR, kSleeve135, kADF, kADF_W}) EXPECT_FALSE(none.contains(key)) << key;

    d.record.TPU_RGB = nullptr;  // a film unit but no film list
    const cf::Dictionary noFilm = CreateDeviceInfoDictionary(&d.record, 0, 1);
    for (const char* key : {kTPU_RGB, kTPU_IR, kSleeve135}) EXPECT_FALSE(noFilm.contains(key)) << key;
    EXPECT_FALSE(CreateDeviceInfoDictionary(nullptr, 1, 1));
}

TEST(DeviceInfoDictionary, FrameListsAndTheirIndexes) {
    DriverRecord d(2008);
    const cf::Dictionary list = CreateScanInfoDictionary(&d.record, &d.flatbed);  // first 2, last 4
    EXPECT_EQ(list.get(kW).realValue(), 10200.0);
    EXPECT_EQ(list.get(kH).realValue(), 14040.0);
    EXPECT_EQ(list.get(kPreviewResX).realValue(), 300.0);
    const cf::Array resolutions = list.get(kResolutions).array();
    ASSERT_EQ(resolutions.size(), 3u);
    EXPECT_EQ(resolutions.at(0).dictionary().get(kX).realValue(), 300.0);
    EXPECT_EQ(resolutions.at(2).dictionary().get(kY).realValue(), 1200.0);

    // Indexes from the device outside the table are left out, not read.
    MLDAbilityArea wild{0, 0, 1, 1, 99, 50, 4, 0, 0};
    const cf::Dictionary w = CreateScanInfoDictionary(&d.record, &wild);
    EXPECT_FALSE(w.contains(kPreviewResX));
    EXPECT_EQ(w.get(kResolutions).array().size(), 2u);  // indexes 4 and 5
    MLDAbilityArea negative{0, 0, 1, 1, -1, 1, -3, 0, 0};
    const cf::Dictionary n = CreateScanInfoDictionary(&d.record, &negative);
    EXPECT_FALSE(n.contains(kPreviewResY));
    EXPECT_EQ(n.get(kResolutions).array().size(), 2u);  // indexes 0 and 1
    EXPECT_EQ(CreateFrameInfoArray(nullptr, 3).size(), 0u);
}

TEST(ImageDescription, StartAndErrorDictionaries) {
    TwainImageDescription image;
    image.crops = 0;
    image.samples = 3;
    image.pixels = 8;
    image.width = 2552;
    image.height = 3508;
    image.resolution = 300;
    image.NoCloseUI = 1;
    image.TemporaryPath = "/tmp/";
    image.InputSource = kSMSourceFeeder;
    image.SourceType = 2;
    const cf::Dictionary start = CreateTwainStartDic(&image);
    const std::vector<std::string> keys = {kCROPS,      kSAMPLES,   kPIXELS,      kWIDTH,         kHEIGHT,
                                           kRESOLUTION, kNoCloseUI, kInputSource, kTemporaryPath, kSOURCETYPE};
    EXPECT_EQ(start.keys(), keys);
    EXPECT_EQ(start.get(kWIDTH).intValue(), 2552);
    EXPECT_EQ(start.get(kTemporaryPath).stringValue(), "/tmp/");
    EXPECT_EQ(start.get(kSOURCETYPE).intValue(), 2);
    EXPECT_FALSE(CreateTwainStartDic(nullptr));

    const std::int32_t flag = 5;
    const cf::Dictionary error = CreateTwainErrorDic(&flag);
    EXPECT_EQ(error.size(), 1u);
    EXPECT_EQ(error.get(kFLAG).intValue(), 5);
    EXPECT_FALSE(CreateTwainErrorDic(nullptr));
}

}  // namespace
