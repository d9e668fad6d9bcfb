// The conformance check of a built plug-in bundle: what every client of the plug-in object model
// relies on, checked on the bundle as the loaders see it. The identifiers come from the bundle's
// own Info.plist, so the check also proves that the list names the factory the code makes.
//
//   - load_plugin_2 (LoadedPlugIn) with the declared type loads each interface, with another type
//     it loads nothing (-1);
//   - the factory object: count 1; IUnknown answers the factory itself (count 2); each interface
//     identifier a new object of its slot count with count 1; any other identifier null and
//     E_NOINTERFACE;
//   - once everything is released no registration remains and the executable is closed.
//
// Link ql_plugin, ql_plugin and the dl library.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devices/lld/testing/loaded_plugin.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/plugin/plugin_object.h"

namespace plugin_conformance {

struct Interface {
    std::string iid;
    std::size_t slots;
};

// The one factory and type the bundle's Info.plist declares, and its executable.
struct Declared {
    std::string factory, type, executable;
};

inline Declared declaredBy(const std::string& bundle) {
    Declared d;
    const std::optional<cf::Value> info = LoadSMParam((bundle + "/Contents/Info.plist").c_str());
    if (!info) {
        ADD_FAILURE() << "no Info.plist in " << bundle;
        return d;
    }
    const cf::Dictionary list = info->dictionary();
    const cf::Dictionary factories = list.get("CFPlugInFactories").dictionary();
    const cf::Dictionary types = list.get("CFPlugInTypes").dictionary();
    EXPECT_TRUE(factories && factories.size() == 1) << "one factory";
    EXPECT_TRUE(types && types.size() == 1) << "one type";
    if (factories && !factories.empty()) d.factory = factories.keys().front();
    if (types && !types.empty()) {
        d.type = types.keys().front();
        const cf::Array made = types.get(d.type).array();
        EXPECT_TRUE(made && made.size() == 1 && made.at(0).stringValue() == d.factory) << "the type's factory";
    }
    d.executable = bundle + "/Contents/Linux/" + list.get("CFBundleExecutable").stringValue();
    return d;
}

inline CFUUIDBytes bytesOf(const std::string& text) { return cf::Uuid::parse(text)->cfBytes(); }

inline bool executableOpen(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// The whole check; failures are reported through GoogleTest.
inline void Check(const std::string& bundle, const std::vector<Interface>& interfaces) {
    const Declared d = declaredBy(bundle);
    ASSERT_FALSE(d.factory.empty() || d.type.empty());
    const cf::Uuid factoryId = *cf::Uuid::parse(d.factory);
    const std::string otherType = "00000000-0000-0000-0000-0000000000A1";

    for (const Interface& i : interfaces) {
        SCOPED_TRACE(i.iid);
        {
            LoadedPlugIn right(bundle, d.factory, d.type, i.iid);
            ASSERT_EQ(right.result(), 0);
            ASSERT_TRUE(right.loaded() && right.interface());
            EXPECT_EQ(plugin_model::interfaceSlotCount(right.interface()), i.slots);
            EXPECT_EQ(plugin_model::interfaceRefCount(right.interface()), 1u);
            EXPECT_EQ(cf::PlugIn::instanceCount(factoryId), 1u);
        }
        EXPECT_EQ(cf::PlugIn::instanceCount(factoryId), 0u);
        LoadedPlugIn wrong(bundle, d.factory, otherType, i.iid);
        EXPECT_EQ(wrong.result(), -1);
        EXPECT_FALSE(wrong.loaded());
    }
    cf::PlugIn::unloadScheduled();

    std::string error;
    std::shared_ptr<cf::PlugIn> plugIn = cf::PlugIn::create(bundle, &error);
    ASSERT_TRUE(plugIn) << error;
    void* factory = plugIn->createInstance(factoryId, *cf::Uuid::parse(d.type), &error);
    ASSERT_TRUE(factory) << error;
    auto* object = static_cast<PlugInFactoryObject*>(factory);
    const PlugInFactoryTable& table = *object->table;
    EXPECT_EQ(table._reserved, nullptr);
    EXPECT_EQ(object->refCount, 1u);
    EXPECT_EQ(cf::PlugIn::instanceCount(factoryId), 1u);

    void* out = &out;
    EXPECT_EQ(table.QueryInterface(factory, bytesOf("00000000-0000-0000-C000-000000000046"), &out), S_OK);
    EXPECT_EQ(out, factory) << "IUnknown answers the factory";
    EXPECT_EQ(object->refCount, 2u);
    EXPECT_EQ(table.Release(factory), 1u);

    for (const Interface& i : interfaces) {
        SCOPED_TRACE(i.iid);
        out = &out;
        EXPECT_EQ(table.QueryInterface(factory, bytesOf(i.iid), &out), S_OK);
        ASSERT_TRUE(out);
        EXPECT_EQ(plugin_model::interfaceSlotCount(out), i.slots);
        EXPECT_EQ(plugin_model::interfaceRefCount(out), 1u);
        PlugInVersion version{{9, 9, 9, 9}};
        const auto* slots = *static_cast<PlugInInterfaceTable* const*>(out);
        EXPECT_EQ(slots->GetVersion(out, &version), 0u);
        EXPECT_EQ(version.value[0], 1u);
        EXPECT_EQ(version.value[2], 1u);
        EXPECT_EQ(slots->Release(&out), 0u);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(object->refCount, 1u) << "interface queries leave the factory's count";
    for (const std::string& other : {d.type, d.factory, std::string("9B308B0F-7735-11D8-BD34-000A95ACBD68")}) {
        out = &out;
        EXPECT_EQ(table.QueryInterface(factory, bytesOf(other), &out), E_NOINTERFACE) << other;
        EXPECT_EQ(out, nullptr) << other;
    }
    EXPECT_EQ(table.Release(factory), 0u);
    EXPECT_EQ(cf::PlugIn::instanceCount(factoryId), 0u);
    plugIn.reset();
    cf::PlugIn::unloadScheduled();
    EXPECT_FALSE(executableOpen(d.executable)) << "the library stays open";
}

}  // namespace plugin_conformance
