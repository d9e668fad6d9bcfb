#include "platform/plugin/plugin_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid("0E5B5E41-3D2A-4C8E-9F0B-6C1D2A3B4C5D");
constexpr cf::Uuid kFactory = plugin_model::uuid("a1b2c3d4-e5f6-4789-8abc-def012345678");
constexpr cf::Uuid kWide = plugin_model::uuid("11111111-2222-4333-8444-555555555555");
constexpr cf::Uuid kEmpty = plugin_model::uuid("66666666-7777-4888-9999-AAAAAAAAAAAA");

std::int32_t answer(void*) { return 42; }

void fillWide(void** slots, std::size_t count) {
    for (std::size_t i = 3; i < count; ++i) plugin_model::setSlot(slots, i, answer);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {{kWide, 5, fillWide}, {kEmpty, 0, nullptr}};

std::int32_t query(void* self, CFUUIDBytes iid, void** out) {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

struct Table {
    PlugInInterfaceTable base;
    std::int32_t (*answer3)(void*);
    std::int32_t (*answer4)(void*);
};
const Table& tableOf(void* object) { return **static_cast<Table**>(object); }

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        const CFUUIDBytes type = kType.cfBytes();
        factory = plugin_model::makeFactoryObject(&type, kType, kFactory, query);
        ASSERT_TRUE(factory);
    }
    void TearDown() override {
        plugin_model::failNextAllocationsForTesting(0);
        if (factory) PlugInFactoryRelease(factory);
    }
    std::int32_t ask(const cf::Uuid& iid, void** out) {
        return factory->table->QueryInterface(factory, iid.cfBytes(), out);
    }
    PlugInFactoryObject* factory = nullptr;
};

TEST(UuidText, ParsesAsTheRuntimeParserDoes) {
    EXPECT_EQ(kFactory, cf::Uuid::parse("A1B2C3D4-E5F6-4789-8ABC-DEF012345678"));
    EXPECT_EQ(plugin_model::uuid("00000000-0000-0000-C000-000000000046"), cf::kIUnknownUUID);
}

TEST_F(ObjectModel, FactoryAnswersItselfItsInterfacesOrNothing) {
    EXPECT_EQ(factory->refCount, 1u);
    EXPECT_EQ(factory->table, &factory->inlineTable);
    EXPECT_EQ(factory->inlineTable._reserved, nullptr);

    void* out = nullptr;
    EXPECT_EQ(ask(cf::kIUnknownUUID, &out), S_OK);
    EXPECT_EQ(out, factory);
    EXPECT_EQ(factory->refCount, 2u);
    EXPECT_EQ(PlugInFactoryRelease(factory), 1u);

    EXPECT_EQ(ask(kEmpty, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    out = &out;
    EXPECT_EQ(ask(kType, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->inlineTable.QueryInterface(factory, kWide.cfBytes(), nullptr), E_NOINTERFACE);

    ASSERT_EQ(ask(kWide, &out), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(plugin_model::interfaceSlotCount(out), 5u);
    EXPECT_EQ(tableOf(out).answer4(out), 42);
    EXPECT_EQ(factory->refCount, 1u);
    tableOf(out).base.Release(&out);
}

TEST_F(ObjectModel, ReferenceCountsAndVersion) {
    void* object = nullptr;
    ASSERT_EQ(ask(kWide, &object), S_OK);
    const PlugInInterfaceTable& t = tableOf(object).base;
    EXPECT_EQ(t.AddRef(object), 0u) << "answers 0 whatever the count";
    EXPECT_EQ(plugin_model::interfaceRefCount(object), 2u);

    void* caller = object;
    EXPECT_EQ(t.Release(&caller), 0u);
    EXPECT_EQ(caller, nullptr) << "cleared although the count stays above 0";
    EXPECT_EQ(plugin_model::interfaceRefCount(object), 1u);
    EXPECT_EQ(t.Release(nullptr), 0u);
    EXPECT_EQ(t.Release(&caller), 0u);

    PlugInVersion version{{7, 7, 7, 7}};
    EXPECT_EQ(t.GetVersion(object, &version), 0u);
    const std::uint32_t expected[4] = {1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(version.value, expected, sizeof expected), 0);
    EXPECT_EQ(t.GetVersion(object, nullptr), 0u);
    EXPECT_EQ(PlugInAddRef(nullptr), 0u);
    EXPECT_EQ(PlugInFactoryAddRef(nullptr), 0u);
    EXPECT_EQ(PlugInFactoryRelease(nullptr), 0u);
    t.Release(&object);
}

TEST_F(ObjectModel, NoMemoryIsReportedAndNothingIsMade) {
    void* out = &out;
    plugin_model::failNextAllocationsForTesting(1);
    EXPECT_EQ(ask(kWide, &out), plugin_model::kOutOfMemory);
    EXPECT_EQ(out, nullptr);

    const CFUUIDBytes type = kType.cfBytes();
    plugin_model::failNextAllocationsForTesting(1);
    EXPECT_EQ(plugin_model::makeFactoryObject(&type, kType, kFactory, query), nullptr);
    const CFUUIDBytes other = kWide.cfBytes();
    EXPECT_EQ(plugin_model::makeFactoryObject(&other, kType, kFactory, query), nullptr);
    EXPECT_EQ(plugin_model::makeFactoryObject(nullptr, kType, kFactory, query), nullptr);
}

TEST(GetNumber, ReadsASigned32BitNumberOrTheDefault) {
    cf::Dictionary d;
    d.set("count", 12);
    d.set("negative", -3);
    d.set("real", 2.9);
    d.set("wide", 0x100000005LL);
    d.set("text", "12");
    d.set("flag", true);
    struct Case {
        const char* key;
        std::int32_t expected;
    };
    for (const Case& k : {Case{"count", 12}, Case{"negative", -3}, Case{"real", 2}, Case{"wide", 5}, Case{"text", 77},
                          Case{"flag", 77}, Case{"missing", 77}})
        EXPECT_EQ(getNumber(d, k.key, 77), k.expected) << k.key;
    EXPECT_EQ(getNumber(cf::Dictionary::null(), "count", 77), 77);
}

TEST(FreePluginInfo, ReleasesTheRecordAndClearsThePointer) {
    auto* info = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    info->Plugin = getStringInfo(cf::Value("/nowhere.plugin"));
    info->Interface = getStringInfo(cf::Value("196243E5-3B25-4E23-920C-D756B245C484"));
    PlugInInfo* caller = info;
    freePluginInfo(&caller);
    EXPECT_EQ(caller, nullptr);
    freePluginInfo(&caller);
    freePluginInfo(static_cast<PlugInInfo**>(nullptr));
}

}  // namespace
