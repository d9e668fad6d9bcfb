// Test access to the fake filter plug-ins: their bundle, entries that load a kind, and the control
// block.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/adapters/testing/fake_filters_control.h"

namespace fake_filters {

inline std::string bundle() { return FAKE_FILTERS_BUNDLE; }

// The control block. The first call keeps the fake's image loaded for the rest of the test
// program, so that a script outlives the unloads of the entries.
inline Control& control() {
    static Control* block = [] {
        const std::string executable = bundle() + "/Contents/Linux/FakeFilters.so";
        void* image = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!image) image = dlopen(executable.c_str(), RTLD_NOW);
        auto* get = image ? reinterpret_cast<Control* (*)()>(dlsym(image, kControlSymbol)) : nullptr;
        if (!get) std::abort();
        return get();
    }();
    return *block;
}

inline const Kind* findKind(std::string_view name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// The parameter-list entry of a kind, as "SMPARAM" would name it; `version` picks one of AG's
// identifiers.
inline cf::Dictionary entryFor(std::string_view name, std::string_view parameter = {}, std::size_t version = 0) {
    const Kind* k = findKind(name);
    cf::Dictionary d;
    if (!k) return d;
    d.set(kPlugInKeyPlugin, bundle());
    d.set(kPlugInKeyFactory, k->factory);
    d.set(kPlugInKeyType, kType);
    d.set(kPlugInKeyInterface, k->interfaces[version]);
    if (!parameter.empty()) d.set(kPlugInKeyParameter, std::string(parameter));
    return d;
}

// A loaded entry of a kind; null when it cannot be loaded.
inline PlugInInfoPtr load(std::string_view name, std::string_view parameter = {}, std::size_t version = 0) {
    PlugInInfo* info = nullptr;
    if (getPluginInfo(entryFor(name, parameter, version), &info) != 0) return nullptr;
    return PlugInInfoPtr(info);
}

}  // namespace fake_filters
