// Test access to the fixture data-source bundle once the harness has loaded it.
#pragma once

#include <dlfcn.h>

#include <string>

#include "twain_source/testing/fixture_exports.h"

namespace ds_fixture {

inline std::string bundlePath() { return DS_FIXTURE_BUNDLE; }

template <class F>
F* exported(const char* name) {
    const std::string executable = bundlePath() + "/Contents/Linux/twain_source.ds";
    void* image = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return image ? reinterpret_cast<F*>(dlsym(image, name)) : nullptr;
}

// The bundle's UI doubles and current object; null before the bundle is loaded.
inline ui_doubles::Doubles* uiDoubles() {
    auto* f = exported<ui_doubles::Doubles*()>("ds_testing_ui_doubles");
    return f ? f() : nullptr;
}
inline QLTWAIN_KV582N_180100* dataSource() {
    auto* f = exported<QLTWAIN_KV582N_180100*()>("ds_testing_data_source");
    return f ? f() : nullptr;
}

}  // namespace ds_fixture
