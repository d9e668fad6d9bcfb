// Test support for the automatic tone, the per-crop bitmaps and the crop search: a module without a
// device over the fake filter plug-ins, requests, bitmaps and scripted multi-crop results.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/chain/mck_records.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace crop_testing {

// A module with its locks and an empty parameter list; plug-in entries are added by the test.
class BareModule : public adapter_testing::FakeFilters {
protected:
    void SetUp() override {
        FakeFilters::SetUp();
        m.Initialize(nullptr);
        m.spam = std::make_unique<SPAM>();
        m.spam->SCANFLOW = 2010;
    }
    void TearDown() override {
        m.Terminate();
        FakeFilters::TearDown();
    }
    ScanInterface_5 m;
};

// A request of crop 0 and crop 1 (the target), colour mode and setting as given.
inline ScanInfo Request(std::int32_t colorMode = 2, std::int32_t colorSetting = 0) {
    ScanInfo r;
    r.crop_num = 2;
    r.CropItem[0] = std::make_shared<CropSetting>();
    r.CropItem[1] = std::make_shared<CropSetting>();
    r.targetCrop = 1;
    r.Setting.ColorMode = colorMode;
    r.Setting.ColorSetting = colorSetting;
    r.Setting.MonitorGamma = 2.2;
    r.Setting.NeedScan = 1;
    r.CropItem[1]->Scale = 100;
    return r;
}

// A memory bitmap whose samples count up (8-bit: byte i = seed + i; 16-bit: sample i = seed + 257 i).
inline std::shared_ptr<smBITMAP_5> Bitmap(std::int32_t w, std::int32_t h, std::int32_t samples = 3,
                                          std::int32_t depth = 8, std::int32_t resolution = 75, std::uint8_t seed = 1) {
    auto b = std::make_shared<smBITMAP_5>();
    if (b->CreateSMBitmap(0, 1, w, h, samples, depth, resolution, resolution, "") != 0) return nullptr;
    b->Reset();
    if (depth == 16) {
        auto* s = reinterpret_cast<std::uint16_t*>(b->GetBitmapPointer());
        for (std::int64_t i = 0; i < b->GetBitmapSize() / 2; ++i) s[i] = static_cast<std::uint16_t>(seed + 257 * i);
    } else {
        for (std::int64_t i = 0; i < b->GetBitmapSize(); ++i)
            b->GetBitmapPointer()[i] = static_cast<std::uint8_t>(seed + i);
    }
    return b;
}

inline std::vector<std::uint8_t> Pixels(const smBITMAP_5& b) {
    return {b.GetBitmapPointer(), b.GetBitmapPointer() + b.GetBitmapSize()};
}

// A slanted crop: bounding box (x, y)-(x + w - 1, y + h - 1) with its corners a little inside.
inline MCINFO Slanted(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    MCINFO c{};
    c.min = {x, y};
    c.max = {x + w - 1, y + h - 1};
    c.p[0] = {x + 2, y};
    c.p[1] = {x + w - 1, y + 2};
    c.p[2] = {x + w - 3, y + h - 1};
    c.p[3] = {x, y + h - 3};
    return c;
}

// The multi-crop fake's search result: `crops` in order.
inline void ScriptSearch(const std::vector<MCINFO>& crops) {
    MC_SEARCH_RESULT r{};
    r.count = static_cast<std::uint16_t>(crops.size());
    for (std::size_t i = 0; i < crops.size() && i < kMCSearchResultEntries; ++i) r.entry[i] = crops[i];
    auto& c = fake_filters::control();
    std::lock_guard<std::mutex> g(c.lock);
    c.mcResult.assign(reinterpret_cast<const std::uint8_t*>(&r), reinterpret_cast<const std::uint8_t*>(&r) + sizeof r);
}

inline std::vector<MCINFO> Crops(int n) {
    std::vector<MCINFO> v;
    for (int i = 0; i < n; ++i) v.push_back(Slanted(2 + 3 * i, 4 + 2 * i, 10 + i, 8 + i));
    return v;
}

// A started module on the fake driver (platen and film unit) with the fake filters beside it.
class DeviceModule : public adapter_testing::FakeFilters {
protected:
    void SetUp() override {
        FakeFilters::SetUp();
        fake().reset();
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            auto& a = fake().ability;
            a.resolutions = {{75, 75}, {150, 150}, {300, 300}, {600, 600}, {300, 300}, {1200, 1200}};
            a.flatbed.first = a.flatbed.current = 0;
            a.flatbed.last = 3;
            a.tpuRgb = fake_mld::Area{true, 1200, 2400, 3600, 9600, 4, 5, 4, 0, 48};
            fake().fau = 1;
        }
        module_ = std::make_unique<ScanInterface_5>();
        ASSERT_EQ(module_->InitSetting_object(
                      sm_testing::startDictionary(sm_testing::fixture("SMPARAM-v7.plist"), folder_), nullptr),
                  0);
        ScanInterface_5& m = *module_;
        m.FileUtility->SetTemporaryPath(folder_.path() + "/");
        m.spam->SCANFLOW = 2010;
        m.spam->TWAINFLOW = 2008;
        m.spam->MC = fake_filters::load("MC");
        m.spam->CAPS = fake_filters::load("CAPS");
        m.mc2_version = 2;
        m.caps_version = 3;
        m.MultiCropResolution = 75;
        m.ActionMode = kSMActionScan;
    }
    void TearDown() override {
        module_->Terminate();
        module_.reset();
        FakeFilters::TearDown();
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    sm_testing::TempFolder folder_;
    std::unique_ptr<ScanInterface_5> module_;
};

}  // namespace crop_testing
