// Test access to the fake drivers of the build: their bundle paths and the fake middle-level
// driver's control block.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "scan_module/testing/mld_fake/fake_mld_control.h"

namespace fake_mld {

inline std::string mldBundle() { return FAKE_MLD_BUNDLE; }
inline std::string lldBundle() { return FAKE_LLD_BUNDLE; }

// The control block. The first call keeps the fake's image loaded for the rest of the test
// program, so that a script outlives the unloads between one start-up and the next.
inline Control& control() {
    static Control* block = [] {
        const std::string executable = mldBundle() + "/Contents/Linux/FakeMLD.so";
        void* image = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!image) image = dlopen(executable.c_str(), RTLD_NOW);
        auto* get = image ? reinterpret_cast<Control* (*)()>(dlsym(image, kControlSymbol)) : nullptr;
        if (!get) std::abort();
        return get();
    }();
    return *block;
}

}  // namespace fake_mld
