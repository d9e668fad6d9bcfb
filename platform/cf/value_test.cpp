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

TEST(CfValue, ObjectsComeBackOnlyAsTheirOwnType) {
    struct Carrier { int answer = 0; };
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
