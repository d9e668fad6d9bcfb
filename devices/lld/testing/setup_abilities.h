// Test fixture: abilities of a small scanner for the scan set-up (base and maximum resolution
// 2400 dpi, every unit, 75 to 2400 dpi) and resolution records, in malloc blocks that
// freeMemoryLLDC frees.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "devices/lld/driver/lld_context.h"

inline constexpr RESOLUTION kSetupResolutions[] = {{75, 75},   {150, 150},   {300, 300},
                                                   {600, 600}, {1200, 1200}, {2400, 2400}};

inline SOURCE_AREA* newSetupArea(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t depth) {
    auto* a = static_cast<SOURCE_AREA*>(std::calloc(1, sizeof(SOURCE_AREA)));
    *a = SOURCE_AREA{x, y, w, h, 2, 5, 0, 0, depth, 0, 0, 0};
    return a;
}

inline void giveSetupAbilities(LLDContext* c, std::uint8_t unitBits = 0x0F) {
    SCANNERABILITYXP& a = *c->abilities;
    a.unitBits = unitBits;
    a.maximumResolution = 2400;
    a.baseResolution = 2400;
    a.resolutionCount = static_cast<std::uint16_t>(std::size(kSetupResolutions));
    a.resolutionList = static_cast<RESOLUTION*>(std::malloc(sizeof kSetupResolutions));
    std::memcpy(a.resolutionList, kSetupResolutions, sizeof kSetupResolutions);
    a.platenArea = newSetupArea(0, 0, 20400, 28000, 0x0F);
    a.extendedPlatenArea = newSetupArea(0, 0, 20400, 28000, 0x0F);
    a.filmArea2 = newSetupArea(2400, 1200, 2600, 22000, 0x0F);
    a.oneSidedFeederArea = newSetupArea(0, 0, 20400, 34000, 0x0F);
    a.twoSidedFeederArea = newSetupArea(0, 0, 20400, 28000, 0x0F);
    c->deviceInfo->value31to34[2] = 16;  // horizontal step
    c->deviceInfo->value31to34[3] = 32;  // width step
}

struct SetupRecord {
    std::uint8_t kind;
    std::uint16_t x, y;
    std::uint8_t xDoubled = 0;
};

// Records with colour line gap 4 and two-line stagger gap 2.
inline void giveSetupRecords(LLDContext* c, std::initializer_list<SetupRecord> records) {
    c->resolutionRecords = std::make_unique<ResolutionInfo_struct[]>(records.size());
    c->resolutionRecordCount = static_cast<std::uint32_t>(records.size());
    std::uint32_t i = 0;
    for (const SetupRecord& r : records) {
        ResolutionInfo_struct& rec = c->resolutionRecords[i++];
        rec = ResolutionInfo_struct{};
        rec.sourceKind = r.kind;
        rec.xResolution = r.x;
        rec.yResolution = r.y;
        rec.xDoubled = r.xDoubled;
        rec.colourLineGap = 4;
        rec.twoLineStaggerGap = 2;
        rec.kernelRows = rec.kernelColumns = 1;
    }
}

// A request of the platen in base-resolution units, with the option bytes a plain scan sends.
inline SCANPARAMETER setupRequest(std::uint16_t dpi, std::uint8_t bits, std::uint8_t source = 0) {
    SCANPARAMETER r{};
    r.xResolution = r.yResolution = dpi;
    r.left = 801;
    r.top = 80;
    r.width = 2400;
    r.height = 800;
    r.source = source;
    r.bitsPerPixel = bits;
    r.option22 = 0xFF;
    r.option25 = 1;
    return r;
}
