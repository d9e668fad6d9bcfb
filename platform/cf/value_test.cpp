#include "platform/cf/value.h"

#include <gtest/gtest.h>

namespace {

TEST(CfValue, DictionaryIsASharedHandleSoAnswersReachThePoster) {
    cf::Dictionary userInfo;
    cf::Value carried(userInfo);
    carried.dictionary().set("ReturnValue", 7);
    EXPECT_EQ(userInfo.get("ReturnValue").intValue(), 7);

    cf::Dictionary copy = userInfo.deepCopy();
    copy.set("ReturnValue", 8);
    EXPECT_EQ(userInfo.get("ReturnValue").intValue(), 7);
}

TEST(CfValue, NumericReadsConvertAndOtherKindsFallBack) {
    EXPECT_EQ(cf::Value(2.9).intValue(), 2);
    EXPECT_EQ(cf::Value(-2.9).intValue(), -2);
    EXPECT_DOUBLE_EQ(cf::Value(3).realValue(), 3.0);
    EXPECT_EQ(cf::Value(true).intValue(), 1);
    EXPECT_EQ(cf::Value("12").intValue(-1), -1);
    EXPECT_EQ(cf::Value(1e300).intValue(), INT64_MAX);
    EXPECT_EQ(cf::Value().stringValue("x"), "x");
    EXPECT_FALSE(cf::Value(1) == cf::Value(1.0));
}

TEST(CfValue, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    cf::Dictionary d;
    d.set("b", 1);
    d.set("a", 2);
    d.set("b", 3);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d.get("b").intValue(), 3);
    EXPECT_TRUE(d.get("missing").isNull());
    d.remove("b");
    EXPECT_EQ(d.size(), 1u);
}

TEST(CfValue, DictionaryFromEntriesMergesEqualKeysAsSetDoes) {
    // Small and large: the large one is merged by sorting, not by lookups.
    for (const int n : {3, 40}) {
        SCOPED_TRACE(n);
        std::vector<cf::Dictionary::Entry> entries;
        cf::Dictionary bySet;
        auto add = [&](const std::string& key, int v) {
            entries.emplace_back(key, v);
            bySet.set(key, v);
        };
        for (int i = 0; i < n; ++i) add("k" + std::to_string(i), i);
        add("k1", 100);
        add("k0", 101);
        add("k1", 102);
        const cf::Dictionary d = cf::Dictionary::fromEntries(std::move(entries));
        EXPECT_EQ(d.keys(), bySet.keys());
        EXPECT_EQ(d.get("k1").intValue(), 102);
        EXPECT_EQ(d.get("k0").intValue(), 101);
        EXPECT_EQ(d.get("k" + std::to_string(n - 1)).intValue(), n - 1);
    }
    EXPECT_TRUE(cf::Dictionary::fromEntries({}).empty());
}

TEST(CfValue, ObjectsComeBackOnlyAsTheirOwnType) {
    struct Carrier {
        int answer = 0;
    };
    auto c = std::make_shared<Carrier>();
    cf::Value v = cf::Value::object(c);
    EXPECT_EQ(v.objectAs<Carrier>(), c);
    EXPECT_EQ(v.objectAs<int>(), nullptr);
}

TEST(CfValue, DeepEqualityAndCopy) {
    cf::Array a;
    a.push_back(cf::Value::data("\x01\x02", 2));
    cf::Dictionary d;
    d.set("list", a);
    cf::Value copy = cf::Value(d).deepCopy();
    EXPECT_TRUE(copy == cf::Value(d));
    EXPECT_FALSE(copy.dictionary().get("list").array().same(a));
    a.at(0);  // reading out of range is safe
    EXPECT_TRUE(a.at(5).isNull());
}

}  // namespace
