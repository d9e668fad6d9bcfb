#include "scan_module/session/device_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

using namespace deviceinfo;

namespace {

// Blocks of the records made here come from calloc and go with free_abilityXp.
template <class T>
T* allocate(std::size_t n) {
    return n == 0 ? nullptr : static_cast<T*>(std::calloc(n, sizeof(T)));
}

// A copy of n entries; ok is cleared when memory runs out (no source or n of 0 is not a failure).
template <class T>
T* duplicate(const T* source, std::int64_t n, bool& ok) {
    if (!source || n <= 0) return nullptr;
    T* out = allocate<T>(static_cast<std::size_t>(n));
    if (!out) {
        ok = false;
        return nullptr;
    }
    std::memcpy(out, source, static_cast<std::size_t>(n) * sizeof(T));
    return out;
}

void freeFrameSet(MLDAbilityFrameSet& set) {
    std::free(set.frames);
    set.frames = nullptr;
    set.count = 0;
}

void freeBlocks(MLDAbilityXp* a) {
    std::free(a->SupportInfo);
    std::free(a->ResolutionList);
    for (MLDAbilityArea* area : {a->Flatbed, a->TPU_RGB, a->TPU_IR, a->ADF, a->ADF_W, a->Flatbed_Ex}) std::free(area);
    for (MLDAbilityFrameSet* set : {&a->Sleeve135, &a->Mount, &a->Sleeve120, &a->Large}) freeFrameSet(*set);
    std::free(a);
}

bool isOlderForm(const MLDAbilityXp* a) {
    for (std::uint8_t b : a->reserved)
        if (b != 0) return true;
    return false;
}

// A current record of 2007 or earlier: the same fields, every block copied.
MLDAbilityXp* copyCurrent(const MLDAbilityXp* src) {
    MLDAbilityXp* a = allocate<MLDAbilityXp>(1);
    if (!a) return nullptr;
    *a = *src;
    bool ok = true;
    a->SupportInfo = duplicate(src->SupportInfo, kMLDAbilitySupportCount, ok);
    a->ResolutionList = duplicate(src->ResolutionList, src->ResolutionCount, ok);
    a->Flatbed = duplicate(src->Flatbed, 1, ok);
    a->TPU_RGB = duplicate(src->TPU_RGB, 1, ok);
    a->TPU_IR = duplicate(src->TPU_IR, 1, ok);
    a->ADF = duplicate(src->ADF, 1, ok);
    a->ADF_W = duplicate(src->ADF_W, 1, ok);
    const MLDAbilityFrameSet* from[] = {&src->Sleeve135, &src->Mount, &src->Sleeve120, &src->Large};
    MLDAbilityFrameSet* to[] = {&a->Sleeve135, &a->Mount, &a->Sleeve120, &a->Large};
    for (int i = 0; i < 4; ++i) {
        to[i]->frames = duplicate(from[i]->frames, from[i]->count, ok);
        if (!to[i]->frames) to[i]->count = 0;
    }
    a->Flatbed_Ex = nullptr;
    a->SensorType2 = 0;
    if (!ok) {
        freeBlocks(a);
        return nullptr;
    }
    return a;
}

MLDAbilityArea* convertArea(const MLDAbilityAreaOld* old, bool& ok) {
    if (!old) return nullptr;
    MLDAbilityArea* area = allocate<MLDAbilityArea>(1);
    if (!area) {
        ok = false;
        return nullptr;
    }
    *area = MLDAbilityArea{double(old->x),      double(old->y),    double(old->width),
                           double(old->height), old->CurrentIndex, old->LastIndex,
                           old->FirstIndex,     old->FeedFlag,     old->Bits};
    return area;
}

void convertFrameSet(const MLDAbilityFrameSetOld& old, MLDAbilityFrameSet& set, bool& ok) {
    set = MLDAbilityFrameSet{nullptr, 0};
    if (!old.frames || old.count == 0) return;
    set.frames = allocate<MLDAbilityFrame>(old.count);
    if (!set.frames) {
        ok = false;
        return;
    }
    for (int i = 0; i < old.count; ++i) {
        const MLDAbilityFrameOld& f = old.frames[i];
        set.frames[i] = MLDAbilityFrame{double(f.x), double(f.y), double(f.width), double(f.height)};
    }
    set.count = old.count;
}

MLDAbilityXp* convertOlder(const MLDAbilityXpOld* old) {
    MLDAbilityXp* a = allocate<MLDAbilityXp>(1);
    if (!a) return nullptr;
    // The slots are longer than the texts, so every copy stays terminated.
    std::memcpy(a->VendorName, old->VendorName, sizeof old->VendorName);
    std::memcpy(a->ModelName, old->ModelName, sizeof old->ModelName);
    std::memcpy(a->LLDversion, old->LLDversion, sizeof old->LLDversion);
    std::memcpy(a->SensorName, old->SensorName, sizeof old->SensorName);
    std::memcpy(a->PortType, old->PortType, sizeof old->PortType);
    a->SensorType = old->SensorType;
    a->SupportPortType = old->SupportPortType;
    a->SupportMethod = old->SupportMethod;
    a->MaxWaitTime_Calibration = old->MaxWaitTime_Calibration;
    a->MaxWaitTime_Warmup = old->MaxWaitTime_Warmup;
    a->ResolutionCount = old->ResolutionCount;
    a->OpticalResolution = old->OpticalResolution;
    a->MaximumResolution = old->MaximumResolution;

    bool ok = true;
    if (old->SupportInfo) {
        a->SupportInfo = allocate<std::int32_t>(kMLDAbilitySupportCount);  // the ninth stays 0
        if (a->SupportInfo)
            std::memcpy(a->SupportInfo, old->SupportInfo, 8 * sizeof(std::int32_t));
        else
            ok = false;
    }
    if (old->ResolutionList && old->ResolutionCount > 0) {
        a->ResolutionList = allocate<MLDAbilityResolution>(old->ResolutionCount);
        if (a->ResolutionList) {
            for (int i = 0; i < old->ResolutionCount; ++i)
                a->ResolutionList[i] =
                    MLDAbilityResolution{double(old->ResolutionList[i].x), double(old->ResolutionList[i].y)};
        } else {
            ok = false;
        }
    }
    a->Flatbed = convertArea(old->Flatbed, ok);
    a->TPU_RGB = convertArea(old->TPU_RGB, ok);
    a->TPU_IR = convertArea(old->TPU_IR, ok);
    a->ADF = convertArea(old->ADF, ok);
    convertFrameSet(old->Sleeve135, a->Sleeve135, ok);
    convertFrameSet(old->Mount, a->Mount, ok);
    convertFrameSet(old->Sleeve120, a->Sleeve120, ok);
    convertFrameSet(old->Large, a->Large, ok);
    if (!ok) {
        freeBlocks(a);
        return nullptr;
    }
    return a;
}

std::string text(const char (&field)[kMLDAbilityTextSize]) { return std::string(field, strnlen(field, sizeof field)); }

// Truncation toward zero that saturates instead of overflowing.
std::int64_t truncated(double d) { return cf::Value(d).intValue(); }

bool validIndex(const MLDAbilityXp* a, std::int32_t i) { return a->ResolutionList && i >= 0 && i < a->ResolutionCount; }

}  // namespace

void UpdateScannerAbilityXp(MLDAbilityXp** ability) {
    if (!ability || !*ability) return;
    const MLDAbilityXp* current = *ability;
    MLDAbilityXp* updated = nullptr;
    if (!isOlderForm(current)) {
        if (current->version > 2007) return;
        updated = copyCurrent(current);
    } else {
        updated = convertOlder(reinterpret_cast<const MLDAbilityXpOld*>(current));
    }
    if (!updated) return;
    if (updated->Flatbed) {
        updated->Flatbed_Ex = allocate<MLDAbilityArea>(1);
        if (!updated->Flatbed_Ex) {
            freeBlocks(updated);
            return;
        }
        *updated->Flatbed_Ex = *updated->Flatbed;
    }
    updated->SensorType2 = updated->SensorType;
    *ability = updated;
}

void free_abilityXp(MLDAbilityXp** ability) {
    if (!ability || !*ability) return;
    freeBlocks(*ability);
    *ability = nullptr;
}

cf::Dictionary CreateScanInfoDictionary(const MLDAbilityXp* ability, const MLDAbilityArea* list) {
    if (!ability || !list) return cf::Dictionary::null();
    cf::Dictionary d;
    d.set(kX, list->x);
    d.set(kY, list->y);
    d.set(kW, list->width);
    d.set(kH, list->height);
    // The indexes come from the device: those outside the resolution table are left out.
    if (validIndex(ability, list->CurrentIndex)) {
        d.set(kPreviewResX, ability->ResolutionList[list->CurrentIndex].x);
        d.set(kPreviewResY, ability->ResolutionList[list->CurrentIndex].y);
    }
    cf::Array resolutions;
    if (ability->ResolutionList && ability->ResolutionCount > 0) {
        const std::int32_t first = std::max(list->FirstIndex, 0);
        const std::int32_t last = std::min(list->LastIndex, ability->ResolutionCount - 1);
        for (std::int32_t i = first; i <= last; ++i) {
            cf::Dictionary r;
            r.set(kX, ability->ResolutionList[i].x);
            r.set(kY, ability->ResolutionList[i].y);
            resolutions.push_back(r);
        }
    }
    d.set(kResolutions, resolutions);
    return d;
}

cf::Array CreateFrameInfoArray(const MLDAbilityFrame* frames, std::int32_t count) {
    cf::Array out;
    if (!frames) return out;
    for (std::int32_t i = 0; i < count; ++i) {
        cf::Dictionary f;
        f.set(kX, frames[i].x);
        f.set(kY, frames[i].y);
        f.set(kW, frames[i].width);
        f.set(kH, frames[i].height);
        out.push_back(f);
    }
    return out;
}

cf::Dictionary CreateDeviceInfoDictionary(const MLDAbilityXp* a, std::int32_t adf, std::int32_t fau) {
    if (!a) return cf::Dictionary::null();
    try {
        cf::Dictionary d;
        d.set(kVendorName, text(a->VendorName));
        d.set(kModelName, text(a->ModelName));
        d.set(kLLDversion, text(a->LLDversion));
        d.set(kSensorName, text(a->SensorName));
        d.set(kPortType, text(a->PortType));
        d.set(kSensorType, a->SensorType);
        d.set(kSupportPortType, a->SupportPortType);
        d.set(kSupportMethod, a->SupportMethod);
        d.set(kMaxWaitTime_Calibration, a->MaxWaitTime_Calibration);
        d.set(kMaxWaitTime_Warmup, a->MaxWaitTime_Warmup);
        d.set(kMaximumResolution, truncated(a->MaximumResolution));
        d.set(kOpticalResolution, truncated(a->OpticalResolution));
        if (a->Flatbed) d.set(kFlatbed, CreateScanInfoDictionary(a, a->Flatbed));
        if (fau != 0 && a->TPU_RGB) {
            d.set(kTPU_RGB, CreateScanInfoDictionary(a, a->TPU_RGB));
            if (a->TPU_IR) d.set(kTPU_IR, CreateScanInfoDictionary(a, a->TPU_IR));
            const std::pair<const char*, const MLDAbilityFrameSet*> sets[] = {
                {kSleeve135, &a->Sleeve135}, {kMount, &a->Mount}, {kSleeve120, &a->Sleeve120}, {kLarge, &a->Large}};
            for (const auto& [key, set] : sets)
                if (set->count > 0 && set->frames) d.set(key, CreateFrameInfoArray(set->frames, set->count));
        }
        if (adf != 0) {
            if (a->ADF) d.set(kADF, CreateScanInfoDictionary(a, a->ADF));
            if (a->ADF_W) d.set(kADF_W, CreateScanInfoDictionary(a, a->ADF_W));
        }
        if (a->version > 2007) {
            d.set(kSensorType2, a->SensorType2);
            if (a->Flatbed_Ex) d.set(kFlatbed_Ex, CreateScanInfoDictionary(a, a->Flatbed_Ex));
        }
        return d;
    } catch (const std::bad_alloc&) {
        return cf::Dictionary::null();
    }
}

cf::Dictionary CreateTwainStartDic(const TwainImageDescription* description) {
    if (!description) return cf::Dictionary::null();
    cf::Dictionary d;
    d.set(kCROPS, description->crops);
    d.set(kSAMPLES, description->samples);
    d.set(kPIXELS, description->pixels);
    d.set(kWIDTH, description->width);
    d.set(kHEIGHT, description->height);
    d.set(kRESOLUTION, description->resolution);
    d.set(kNoCloseUI, description->NoCloseUI);
    d.set(kInputSource, description->InputSource);
    d.set(kTemporaryPath, description->TemporaryPath);
    d.set(kSOURCETYPE, description->SourceType);
    return d;
}

cf::Dictionary CreateTwainErrorDic(const std::int32_t* flag) {
    if (!flag) return cf::Dictionary::null();
    cf::Dictionary d;
    d.set(kFLAG, *flag);
    return d;
}
