/*
 * Checks that events survive encoding and decoding unchanged, and that both directions keep the
 * bounds. The limits are tried from both sides, at 32 and 33 levels, while malformed input is made
 * by damaging a good event or writing one by hand.
 */
#include "platform/launch/events.h"

#include <gtest/gtest.h>

namespace launch {
namespace {

// Builds exactly depth lists around one text: nested(1) is ["-h"] and nested(3) is [[["-h"]]].
Descriptor nested(int depth) {
    Descriptor d = Descriptor::list({Descriptor::utxt("-h")});
    for (int i = 1; i < depth; ++i) d = Descriptor::list({std::move(d)});
    return d;
}

TEST(LaunchEvents, RoundTripKeepsEveryField) {
    // Covers each descriptor type, a negative integer, characters that XML must escape and an
    // empty list.
    AppleEvent event = makeEvent(kAEOpenApplication,
                                 Descriptor::list({Descriptor::list({Descriptor::utxt("-rm"), Descriptor::utxt("m"),
                                                                     Descriptor::utxt("00.80.92.5a.00.01")}),
                                                   Descriptor::type(keyAELaunchedAsLogInItem), Descriptor::sInt32(-7),
                                                   Descriptor::utxt("a <b> & \"c\""), Descriptor::list()}));
    event.launchFlags = kLaunchAndHide | kLaunchDontSwitch;
    event.files = {"/tmp/a b.plist"};
    event.errorNumber = userCanceledErr;
    EXPECT_NE(event.returnID, 0);
    const auto xml = encodeEvent(event);
    ASSERT_TRUE(xml);
    const auto back = decodeEvent(*xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, event);
}

TEST(LaunchEvents, BoundsOfDepthAndSize) {
    struct Row {
        const char* name;
        AppleEvent event;
        bool encodes;
    };
    // The text alone is exactly kMaxEventBytes long, so the markup around it takes the event over
    // the limit.
    AppleEvent big = makeEvent(kAEOpenApplication, Descriptor::utxt(std::string(kMaxEventBytes, 'x')));
    const Row rows[] = {
        {"32 levels", makeEvent(kAEOpenApplication, nested(kMaxEventDepth)), true},
        {"33 levels", makeEvent(kAEOpenApplication, nested(kMaxEventDepth + 1)), false},
        {"over 64 KiB", big, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto xml = encodeEvent(row.event);
        EXPECT_EQ(xml.has_value(), row.encodes);
        if (xml) {
            EXPECT_TRUE(decodeEvent(*xml));
        }
    }
}

TEST(LaunchEvents, DecoderRefusesMalformedAndDeepDocuments) {
    const auto good = *encodeEvent(makeEvent(kAEQuitApplication));
    // Has all the required fields and balanced tags, so that the nesting is what gets it refused.
    std::string deep =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>class</key><string>aevt</string>"
        "<key>id</key><string>oapp</string><key>returnID</key><integer>1</integer><key>prdt</key>";
    for (int i = 0; i < 1000; ++i) deep += "<array>";
    for (int i = 0; i < 1000; ++i) deep += "</array>";
    deep += "</dict></plist>";
    std::string wrongId = good;
    // Five characters are no type code, though the XML stays well formed.
    wrongId.replace(wrongId.find("quit"), 4, "quitx");
    const std::string rows[] = {
        "",
        "not xml",
        deep,
        wrongId,
        good.substr(0, good.size() / 2),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
    };
    for (const auto& row : rows) EXPECT_FALSE(decodeEvent(row)) << row.substr(0, 80);
    // Shows that the rows fail through their damage and not because the base event is unreadable.
    EXPECT_TRUE(decodeEvent(good));
}

}  // namespace
}  // namespace launch
