// The ability record for the scan module: the low-level driver's record, rebuilt from its stream,
// widened into MLDAbilityXp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "devices/mld/mld_work.h"

namespace {

// Memory comes zero-filled, and the rest of the record depends on it: pointers not yet set are
// null and texts are already terminated. A count of 0 still asks for one element, so null can only
// mean that memory ran out.
template <class T>
T* allocate(std::size_t count) {
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// Writes no terminator itself. The field must be zeroed and kMLDAbilityTextSize bytes long; at
// most 63 of its 64 bytes are written, so the last one stays 0.
void copyText(char* field, const char* source, std::size_t sourceSize) {
    // The source fields need not be terminated: copy at most their width.
    std::size_t n = 0;
    while (n < sourceSize && source[n]) ++n;
    std::memcpy(field, source, std::min(n, kMLDAbilityTextSize - 1));
}

// The order of the tests decides when several bits are set: 0x03 gives "USB2.0", not "USB1.1", and
// 0x18 gives "LAN", not "Wireless LAN".
const char* connectionText(std::uint8_t kind) {
    if (kind & 0x02) return "USB2.0";
    if (kind & 0x01) return "USB1.1";
    if (kind & 0x08) return "LAN";
    if (kind & 0x10) return "Wireless LAN";
    return "";
}

// False means only that memory ran out. An area the device does not have is a success and leaves
// *out null, which is how readers tell that it is absent.
bool convertArea(const SOURCE_AREA* source, MLDAbilityArea** out) {
    if (!source) return true;
    auto* a = allocate<MLDAbilityArea>(1);
    if (!a) return false;
    a->x = source->xOffset;
    a->y = source->yOffset;
    a->width = source->width;
    a->height = source->height;
    a->CurrentIndex = source->mainResolutionIndex;
    a->LastIndex = source->highestResolutionIndex;
    a->FirstIndex = source->lowestResolutionIndex;
    a->FeedFlag = source->feedFlag;
    a->Bits = source->id37Bits;
    *out = a;
    return true;
}

bool convertFrames(const FILM_FRAME_INFO& source, MLDAbilityFrameSet* out) {
    out->count = source.count;
    if (source.count == 0) return true;
    // A count without a list is cut to 0, so a reader looping up to count never touches the null
    // frames pointer.
    if (!source.frames) {
        out->count = 0;
        return true;
    }
    out->frames = allocate<MLDAbilityFrame>(source.count);
    if (!out->frames) return false;
    for (std::size_t i = 0; i < source.count; ++i) {
        const FRAME_RECT& f = source.frames[i];
        out->frames[i] = MLDAbilityFrame{double(f.xOffset), double(f.yOffset), double(f.width), double(f.height)};
    }
    return true;
}

}  // namespace

// Everything is copied and nothing in the result points into s, so the caller may release s at
// once. The result is freed with free_abilityXp; null means that memory ran out.
MLDAbilityXp* TranslateTo_MLD_AbilityXp(const SCANNERABILITYXP& s) {
    auto* r = allocate<MLDAbilityXp>(1);
    if (!r) return nullptr;
    r->version = kMLDAbilityCurrentYear;
    copyText(r->VendorName, s.modelName, sizeof s.modelName);
    copyText(r->ModelName, s.name, sizeof s.name);
    copyText(r->LLDversion, s.abilityVersion, sizeof s.abilityVersion);
    copyText(r->SensorName, s.sensorName, sizeof s.sensorName);
    std::strcpy(r->PortType, connectionText(s.connectionKind));
    // Only kind 1 sets SensorType, while SensorType2 keeps the raw kind: kind 2 gives 0 and 2.
    r->SensorType = s.sensorKind == 1 ? 1 : 0;
    r->SensorType2 = s.sensorKind;
    r->SupportPortType = s.colourBits;
    r->SupportMethod = s.unitBits;
    r->OpticalResolution = s.baseResolution;
    r->AreaResolution = s.filmResolution;
    r->MaximumResolution = s.maximumResolution;
    r->OpticalResolution2 = s.baseResolution;
    r->MaxWaitTime_Calibration = s.value10;
    r->MaxWaitTime_Warmup = s.value11;

    // Once ok is false the later allocations are skipped, and the partly built record is freed in
    // one place at the end.
    bool ok = true;
    // A block that is present must hold at least nine 32-bit values, since the copy takes a fixed
    // 36 bytes.
    if (s.optionBlock) {
        r->SupportInfo = allocate<std::int32_t>(kMLDAbilitySupportCount);
        if (r->SupportInfo)
            std::memcpy(r->SupportInfo, s.optionBlock, kMLDAbilitySupportCount * sizeof(std::int32_t));
        else
            ok = false;
    }
    const std::size_t count = s.resolutionList ? s.resolutionCount : 0;
    r->ResolutionCount = static_cast<std::int32_t>(count);
    if (ok && count) {
        r->ResolutionList = allocate<MLDAbilityResolution>(count);
        if (r->ResolutionList) {
            for (std::size_t i = 0; i < count; ++i)
                r->ResolutionList[i] =
                    MLDAbilityResolution{double(s.resolutionList[i].x), double(s.resolutionList[i].y)};
        } else {
            ok = false;
        }
    }
    // The film areas do not follow their numbers: filmArea2 becomes TPU_RGB and filmArea1 becomes
    // TPU_IR.
    ok = ok && convertArea(s.platenArea, &r->Flatbed) && convertArea(s.filmArea2, &r->TPU_RGB) &&
         convertArea(s.filmArea1, &r->TPU_IR) && convertArea(s.oneSidedFeederArea, &r->ADF) &&
         convertArea(s.twoSidedFeederArea, &r->ADF_W) && convertArea(s.extendedPlatenArea, &r->Flatbed_Ex);
    // The order here is the index order of frameList: 0 is Sleeve135, 1 Mount, 2 Sleeve120, 3
    // Large.
    MLDAbilityFrameSet* sets[] = {&r->Sleeve135, &r->Mount, &r->Sleeve120, &r->Large};
    for (int k = 0; ok && k < 4; ++k) ok = convertFrames(s.frameList[k], sets[k]);
    if (!ok) {
        free_abilityXp(r);
        return nullptr;
    }
    return r;
}

// Also takes a half-built record, because members not yet filled are null and free ignores null.
// The record itself goes last, as it holds the other pointers.
void free_abilityXp(MLDAbilityXp* r) {
    if (!r) return;
    for (MLDAbilityArea* a : {r->Flatbed, r->TPU_RGB, r->TPU_IR, r->ADF, r->ADF_W, r->Flatbed_Ex}) std::free(a);
    for (const MLDAbilityFrameSet* f : {&r->Sleeve135, &r->Mount, &r->Sleeve120, &r->Large}) std::free(f->frames);
    std::free(r->SupportInfo);
    std::free(r->ResolutionList);
    std::free(r);
}
