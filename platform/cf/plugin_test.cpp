/*
 * Drives cf::PlugIn with a real plug-in executable and checks the result from two sides: the
 * registry's own counts, and the dynamic loader's answer on whether the file is mapped. The first
 * tests use the bundle from the build tree; the PlugInBundles tests write bundles of their own
 * into a temporary folder, some broken on purpose. They all work on one registry per process and
 * mostly on the same factory identifier, so a test that left a handle or a registration behind
 * would upset the counts, or the claim on that identifier, in a later one.
 */
#include "platform/cf/plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cf/testing/test_plugin.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using cf_test_plugin::kFactory;
using cf_test_plugin::kInterface;
using cf_test_plugin::kType;

const std::string kBundle = (std::string(QL_BINARY_DIR) + "/platform/cf/testing/CfTestPlugIn.plugin");
const std::string kExecutable = kBundle + "/Contents/Linux/CfTestPlugIn.so";
constexpr cf::Uuid kOtherType{
    cf::Uuid::Bytes{0xF4, 0x34, 0x42, 0xE9, 0x5F, 0xB7, 0x42, 0xAF, 0xB0, 0x1E, 0xD9, 0xF4, 0x3E, 0x72, 0x5B, 0x57}};
constexpr cf::Uuid kOtherFactory{
    cf::Uuid::Bytes{0x2A, 0x2A, 0xC4, 0xEE, 0x13, 0x66, 0x41, 0x5E, 0x9D, 0x7A, 0x8F, 0x5E, 0x0C, 0x80, 0x87, 0xF6}};

// Asks the dynamic loader itself, not the registry.
bool mapped(const std::string& executable) {
    // RTLD_NOLOAD gives a handle only when the file is already mapped, but that handle counts as a
    // reference. Without the dlclose the check itself would keep the executable loaded.
    void* h = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// An object begins with a pointer to its function table, hence the double indirection. The test
// plug-in keeps the table inside the object, so the reference ends with the object's last release.
const PlugInFactoryTable& factoryTable(void* object) { return **static_cast<PlugInFactoryTable**>(object); }
const cf_test_plugin::InterfaceTable& interfaceTable(void* object) {
    return **static_cast<cf_test_plugin::InterfaceTable**>(object);
}

// Creates the factory object and queries the interface as the system's loaders do, releasing the
// factory right after the query.
void* loadInterface(cf::PlugIn& plugIn) {
    std::string error;
    void* factory = plugIn.createInstance(kFactory, kType, &error);
    EXPECT_TRUE(factory) << error;
    if (!factory) return nullptr;
    void* iface = nullptr;
    EXPECT_EQ(factoryTable(factory).QueryInterface(factory, kInterface.cfBytes(), &iface), S_OK);
    // The interface object does not depend on the factory object, and the instance registration
    // stays until the interface's own last release.
    factoryTable(factory).Release(factory);
    return iface;
}

TEST(CfPlugIn, LoadsOnFirstInstanceAndUnloadsWhenHandleAndRegistrationsAreGone) {
    std::string error;
    auto plugIn = cf::PlugIn::create(kBundle, &error);
    ASSERT_TRUE(plugIn) << error;
    EXPECT_EQ(plugIn->bundle().identifier(), "com.quillora.cf.CfTestPlugIn");
    EXPECT_FALSE(plugIn->isLoaded());
    EXPECT_FALSE(mapped(kExecutable));

    void* factory = plugIn->createInstance(kFactory, kType, &error);
    ASSERT_TRUE(factory) << error;
    EXPECT_TRUE(plugIn->isLoaded());
    EXPECT_TRUE(mapped(kExecutable));
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 1u);
    const PlugInFactoryTable& ft = factoryTable(factory);
    EXPECT_EQ(ft._reserved, nullptr);

    void* unknown = nullptr;
    EXPECT_EQ(ft.QueryInterface(factory, cf::kIUnknownUUID.cfBytes(), &unknown), S_OK);
    EXPECT_EQ(unknown, factory);
    // Creation gave one reference and the query for IUnknown a second on the same object, so this
    // release leaves 1.
    EXPECT_EQ(ft.Release(unknown), 1u) << "the query added one reference";

    // Starts as a non-null pointer, so that the null seen afterwards proves the refused query
    // cleared it.
    void* refused = &error;
    EXPECT_EQ(ft.QueryInterface(factory, kType.cfBytes(), &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);

    void* iface = nullptr;
    ASSERT_EQ(ft.QueryInterface(factory, kInterface.cfBytes(), &iface), S_OK);
    ASSERT_TRUE(iface);
    // This deletes the factory object and the table `ft` refers to, so `ft` must not be used
    // below. The registration made at creation is still there.
    EXPECT_EQ(ft.Release(factory), 0u);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 1u) << "the interface keeps the registration";

    const auto& it = interfaceTable(iface);
    PlugInVersion version{};
    EXPECT_EQ(it.base.GetVersion(iface, &version), 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(version.value, version.value + 4), (std::vector<std::uint32_t>{1, 0, 1, 0}));
    EXPECT_EQ(it.Answer(iface), 42);

    // The plug-in's interface release answers 0 whatever count remains, so the proof that the
    // object went is the instance count below. `it` is dangling from here on.
    EXPECT_EQ(it.base.Release(&iface), 0u);
    EXPECT_EQ(iface, nullptr) << "release clears the caller's pointer";
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    EXPECT_TRUE(mapped(kExecutable)) << "the handle still holds the code";

    // No registration remains, so giving up the handle unloads at once, with no call to
    // unloadScheduled.
    plugIn.reset();
    EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
    EXPECT_FALSE(mapped(kExecutable));
}

TEST(CfPlugIn, CodeStaysLoadedWhileAnObjectOutlivesTheHandle) {
    auto plugIn = cf::PlugIn::create(kBundle);
    ASSERT_TRUE(plugIn);
    void* iface = loadInterface(*plugIn);
    ASSERT_TRUE(iface);
    const auto release = interfaceTable(iface).base.Release;
    // With the handle gone, the one registration left by the interface object is all that keeps
    // its code mapped; the call to Answer below would otherwise jump into unmapped memory.
    plugIn.reset();
    EXPECT_TRUE(mapped(kExecutable));
    EXPECT_EQ(interfaceTable(iface).Answer(iface), 42);

    // The last release runs inside the plug-in; unloading waits for a call from outside it.
    release(&iface);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    EXPECT_TRUE(mapped(kExecutable));
    // The answer is the number of executables unloaded: 1 for this plug-in, then 0 because the
    // schedule is empty. A plug-in left scheduled by an earlier test would show up here too.
    EXPECT_EQ(cf::PlugIn::unloadScheduled(), 1u);
    EXPECT_FALSE(mapped(kExecutable));
    EXPECT_EQ(cf::PlugIn::unloadScheduled(), 0u);
}

TEST(CfPlugIn, FactoriesAnswerOnlyTheirDeclaredTypes) {
    auto plugIn = cf::PlugIn::create(kBundle);
    ASSERT_TRUE(plugIn);
    EXPECT_EQ(plugIn->findFactoriesForType(kType), std::vector<cf::Uuid>{kFactory});
    EXPECT_TRUE(plugIn->findFactoriesForType(kOtherType).empty());

    struct Case {
        cf::Uuid factory, type;
        const char* reason;
    };
    // Each case gets one half wrong: a declared factory with a type it does not list, then an
    // undeclared factory with a type the bundle does know.
    const Case cases[] = {
        {kFactory, kOtherType, "does not make type F43442E9-5FB7-42AF-B01E-D9F43E725B57"},
        {kOtherFactory, kType, "factory 2A2AC4EE-1366-415E-9D7A-8F5E0C8087F6 is not declared"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(plugIn->createInstance(c.factory, c.type, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(plugIn->isLoaded()) << "refused before any code ran";
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
}

TEST(CfPlugIn, RegistrationsNeedADeclaredFactoryAndNeverGoBelowZero) {
    // Holds only while no handle on a bundle declaring kFactory is open, so earlier tests must
    // have dropped theirs.
    EXPECT_EQ(CFPlugInAddInstanceForFactory(kFactory.cfBytes()), CFPLUGIN_NOT_REGISTERED) << "nothing attached";
    auto plugIn = cf::PlugIn::create(kBundle);
    ASSERT_TRUE(plugIn);
    // The factory is declared now but its count is 0. The removal has to be refused, since an
    // unsigned count taken below zero would wrap to a huge value and keep the code loaded.
    EXPECT_EQ(CFPlugInRemoveInstanceForFactory(kFactory.cfBytes()), CFPLUGIN_NOT_REGISTERED);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    EXPECT_EQ(CFPlugInAddInstanceForFactory(kFactory.cfBytes()), S_OK);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 1u);
    EXPECT_EQ(CFPlugInRemoveInstanceForFactory(kFactory.cfBytes()), S_OK);
    // The test plug-in's factory object makes this very call on its last release; it must leave
    // the count of kFactory alone.
    EXPECT_EQ(CFPlugInRemoveInstanceForFactory(cf::kIUnknownUUID.cfBytes()), CFPLUGIN_NOT_REGISTERED);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
}

// Four threads make 25 rounds each, 100 in all, of attach, load, call, release and detach. Their
// handles may overlap, since the claim on a factory identifier shuts out other bundles, not
// further handles on the same one.
TEST(CfPlugIn, ClientsOnSeveralThreadsBalance) {
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([] {
            for (int i = 0; i < 25; ++i) {
                auto plugIn = cf::PlugIn::create(kBundle);
                // A fatal assertion inside the lambda returns from the lambda only: it ends this
                // thread's rounds, and the others run on.
                ASSERT_TRUE(plugIn);
                void* iface = loadInterface(*plugIn);
                ASSERT_TRUE(iface);
                EXPECT_EQ(interfaceTable(iface).Answer(iface), 42);
                interfaceTable(iface).base.Release(&iface);
            }
        });
    // The count and the mapping are settled only when no client is still running, so the joins
    // come first.
    for (auto& c : clients) c.join();
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    cf::PlugIn::unloadScheduled();  // a thread's last release may have come after every handle
    EXPECT_FALSE(mapped(kExecutable));
}

// Plug-in bundles made in a temporary folder, with a copy of the test plug-in's executable.
class PlugInBundles : public ::testing::Test {
protected:
    // Copy gives a working plug-in, Garbage a file the loader rejects, None an Info.plist that
    // names a file which isn't there.
    enum class Executable { Copy, Garbage, None };

    void SetUp() override {
        // An empty path would make root_ relative to the working directory; the fatal failure here
        // keeps the test body from running.
        ASSERT_FALSE(temp_.path().empty());
        root_ = temp_.path();
    }
    // Runs after the test body's handles are gone and before temp_ is destroyed, so an executable
    // still scheduled doesn't stay mapped into the next test.
    void TearDown() override { cf::PlugIn::unloadScheduled(); }

    static std::string factories(const std::string& function) {
        return "<key>CFPlugInFactories</key><dict><key>" + kFactory.toString() + "</key><string>" + function +
               "</string></dict>";
    }
    static std::string types(const cf::Uuid& type) {
        return "<key>CFPlugInTypes</key><dict><key>" + type.toString() + "</key><array><string>" + kFactory.toString() +
               "</string></array></dict>";
    }

    // Writes <name>.plugin/Contents with its Info.plist and, if asked for, Linux/<name>.so, and
    // answers the bundle's path. The declarations go in verbatim, so a test can pass malformed
    // ones. A name serves once per test with Copy, because copy_file throws when the target
    // exists.
    std::string make(const std::string& name, const std::string& declarations, Executable exe = Executable::Copy) {
        const fs::path contents = root_ / (name + ".plugin") / "Contents";
        fs::create_directories(contents / "Linux");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a caller opens the bundle.
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleExecutable</key><string>" << name << ".so</string>" << declarations << "</dict></plist>\n";
        const fs::path so = contents / "Linux" / (name + ".so");
        if (exe == Executable::Copy) fs::copy_file(kExecutable, so);
        if (exe == Executable::Garbage) std::ofstream(so) << "not an ELF file";
        return (root_ / (name + ".plugin")).string();
    }

    ql_testing::TempFolder temp_{"cf_plugin_test"};
    fs::path root_;
};

TEST_F(PlugInBundles, FactoryFunctionIsCalledWithTheRequestedType) {
    // The test plug-in makes objects for its own type only; declared for another one, the
    // function itself must refuse, which shows the type reached it.
    const std::string path = make("OtherType", factories("CfTestFactory") + types(kOtherType));
    auto plugIn = cf::PlugIn::create(path);
    ASSERT_TRUE(plugIn);
    std::string error;
    EXPECT_EQ(plugIn->createInstance(kFactory, kOtherType, &error), nullptr);
    EXPECT_NE(error.find("CfTestFactory made no object"), std::string::npos) << error;
    // The function had to be loaded to refuse, and the open handle keeps it loaded. It refused
    // before registering an instance, so the reset below unloads at once.
    EXPECT_TRUE(plugIn->isLoaded());
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    const std::string so = path + "/Contents/Linux/OtherType.so";
    EXPECT_TRUE(mapped(so));
    plugIn.reset();
    EXPECT_FALSE(mapped(so));
}

TEST_F(PlugInBundles, MissingExecutableOrFunctionFailsCleanly) {
    struct Case {
        const char* name;
        std::string function;
        Executable exe;
        const char* reason;
    };
    // The cases fail one step after another: finding the file, loading it, looking up the
    // function.
    const Case cases[] = {
        {"NoExecutable", "CfTestFactory", Executable::None, "has no executable"},
        {"Garbage", "CfTestFactory", Executable::Garbage, "cannot load"},
        {"NoFunction", "NoSuchFunction", Executable::Copy, "no function NoSuchFunction"},
    };
    for (const auto& c : cases) {
        // Creation succeeds for all three because the executable isn't touched before the first
        // instance. The bundles declare the same factory, so each handle has to go at the end of
        // its round before the next can claim it.
        auto plugIn = cf::PlugIn::create(make(c.name, factories(c.function) + types(kType), c.exe));
        ASSERT_TRUE(plugIn) << c.name;
        std::string error;
        EXPECT_EQ(plugIn->createInstance(kFactory, kType, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    }
}

TEST_F(PlugInBundles, MalformedDeclarationsAreRefused) {
    struct Case {
        const char* name;
        std::string declarations;
        const char* reason;
    };
    const std::string f = kFactory.toString();
    // The entries break one level each: the factories' container, a factory key, its function
    // name, a type's value, a member of a type's list. The last two declare a valid factory first,
    // so that only the types can be at fault.
    const Case cases[] = {
        {"FactoriesArray", "<key>CFPlugInFactories</key><array/>", "CFPlugInFactories is a array"},
        {"BadFactoryId", "<key>CFPlugInFactories</key><dict><key>3EB67162</key><string>F</string></dict>",
         "\"3EB67162\" is not a UUID"},
        {"NoFunctionName", "<key>CFPlugInFactories</key><dict><key>" + f + "</key><integer>1</integer></dict>",
         "names no function"},
        {"TypeNotArray",
         factories("F") + "<key>CFPlugInTypes</key><dict><key>" + kType.toString() + "</key><string>" + f +
             "</string></dict>",
         "not a UUID with an array"},
        {"TypeListsJunk",
         factories("F") + "<key>CFPlugInTypes</key><dict><key>" + kType.toString() +
             "</key><array><string>junk</string></array></dict>",
         "lists a factory that is not a UUID"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(cf::PlugIn::create(make(c.name, c.declarations), &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    // A factory identifier belongs to one bundle at a time.
    auto real = cf::PlugIn::create(kBundle);
    // Also shows that the refused bundles above, two of which declared kFactory properly, left no
    // claim on it.
    ASSERT_TRUE(real);
    std::string error;
    EXPECT_FALSE(cf::PlugIn::create(make("Clash", factories("CfTestFactory")), &error));
    EXPECT_NE(error.find("is already declared by"), std::string::npos) << error;
    real.reset();
    // The same folder that was refused a moment ago is accepted now: the claim went with the last
    // handle on the other bundle.
    EXPECT_TRUE(cf::PlugIn::create(root_.string() + "/Clash.plugin", &error)) << error;

    // Declaring no factories is valid; such a bundle just claims nothing.
    EXPECT_TRUE(cf::PlugIn::create(make("NoDeclarations", "")));
    EXPECT_FALSE(cf::PlugIn::create(root_.string() + "/Nothing.plugin", &error));
    EXPECT_NE(error.find("no bundle folder"), std::string::npos) << error;
}

}  // namespace
