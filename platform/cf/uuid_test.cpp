#include "platform/cf/uuid.h"

#include <gtest/gtest.h>

namespace {

TEST(CfUuid, TextAndBytesRoundTrip) {
    const auto u = cf::Uuid::parse("6672f307-7B9B-4b0d-90CE-5fc5bc789a94");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->toString(), "6672F307-7B9B-4B0D-90CE-5FC5BC789A94");
    EXPECT_EQ(u->bytes()[0], 0x66);
    EXPECT_EQ(u->bytes()[15], 0x94);

    const CFUUIDBytes raw = u->cfBytes();
    EXPECT_EQ(raw.byte0, 0x66);
    EXPECT_EQ(raw.byte8, 0x90);
    EXPECT_EQ(raw.byte15, 0x94);
    EXPECT_EQ(cf::Uuid(raw), *u);
    EXPECT_EQ(cf::Uuid(u->bytes()), *u);
}

TEST(CfUuid, IUnknownHasItsWellKnownText) {
    EXPECT_EQ(cf::kIUnknownUUID.toString(), "00000000-0000-0000-C000-000000000046");
    EXPECT_EQ(cf::Uuid::parse("00000000-0000-0000-c000-000000000046"), cf::kIUnknownUUID);
    EXPECT_EQ(cf::kIUnknownUUID.cfBytes().byte8, 0xC0);
}

TEST(CfUuid, RefusesEveryOtherText) {
    for (const char* bad : {
             "",
             "6672F307-7B9B-4B0D-90CE-5FC5BC789A9",     // one digit short
             "6672F307-7B9B-4B0D-90CE-5FC5BC789A944",   // one digit long
             "6672F3077B9B4B0D90CE5FC5BC789A94",        // no dashes
             "6672F307-7B9B-4B0D-90CE5-FC5BC789A94",    // dash misplaced
             "6672F307-7B9B-4B0D-90CE-5FC5BC789A9G",    // not hex
             "{6672F307-7B9B-4B0D-90CE-5FC5BC789A94}",  // braces
             " 6672F307-7B9B-4B0D-90CE-5FC5BC789A9",    // leading space
             "+672F307-7B9B-4B0D-90CE-5FC5BC789A94",
         }) {
        EXPECT_FALSE(cf::Uuid::parse(bad)) << bad;
    }
}

TEST(CfUuid, OrderFollowsTheBytesAndTheText) {
    const auto a = *cf::Uuid::parse("00000000-0000-0000-C000-000000000046");
    const auto b = *cf::Uuid::parse("00000000-0000-0000-C000-000000000047");
    const auto c = *cf::Uuid::parse("10000000-0000-0000-0000-000000000000");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_FALSE(c < a);
    EXPECT_NE(a, b);
    EXPECT_LT(cf::Uuid(), a);  // the all-zero default sorts first
}

}  // namespace
