// Test access to the fake auto-crop and tone-curve plug-ins: their entries and control block.
#pragma once

#include "scan_module/adapters/testing/fake_crop_tone_control.h"
#include "scan_module/adapters/testing/fake_filters_access.h"

namespace fake_crop_tone {

// The control block (the fake's image stays loaded for the rest of the test program).
inline Control& control() {
    static Control* block = [] {
        const std::string executable = fake_filters::bundle() + "/Contents/Linux/FakeFilters.so";
        void* image = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!image) image = dlopen(executable.c_str(), RTLD_NOW);
        auto* get = image ? reinterpret_cast<Control* (*)()>(dlsym(image, kControlSymbol)) : nullptr;
        if (!get) std::abort();
        return get();
    }();
    return *block;
}

// The parameter-list entry of ACROP or TONVEL, as "SMPARAM" would name it.
inline cf::Dictionary entryFor(const fake_filters::Kind& k) {
    cf::Dictionary d;
    d.set(kPlugInKeyPlugin, fake_filters::bundle());
    d.set(kPlugInKeyFactory, k.factory);
    d.set(kPlugInKeyType, fake_filters::kType);
    d.set(kPlugInKeyInterface, k.interfaces[0]);
    return d;
}

}  // namespace fake_crop_tone
