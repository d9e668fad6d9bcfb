#include "selector/launcher/PKTCVN2_LaunchAppOption.h"

#include <gtest/gtest.h>

#include "selector/testing/launch_option_summary.h"

using launch::Descriptor;

namespace {

Descriptor t(const char* s) { return Descriptor::utxt(s); }
Descriptor l(std::vector<Descriptor> items) { return Descriptor::list(std::move(items)); }

using selector_testing::summary;

Descriptor deepList(int depth, Descriptor inner) {
    for (int i = 0; i < depth; ++i) inner = l({std::move(inner)});
    return inner;
}

struct Row {
    const char* name;
    launch::OSType eventID;
    bool open, reopen;
    std::optional<Descriptor> prdt;
    const char* expected;
};

TEST(LaunchAppOption, OptionTable) {
    using namespace launch;
    const Row rows[] = {
        {"installer launch", kAEOpenApplication, true, false, l({l({t("-f"), t("INST")}), l({t("-h")})}),
         "f=\"INST\" valid-f h"},
        {"installer quit", kAEOpenApplication, true, false, l({l({t("-f"), t("INST")}), l({t("-q")})}),
         "f=\"INST\" valid-f q"},
        {"takeover", kAEOpenApplication, true, false, l({l({t("-c"), t("Old DS")})}), "c=\"Old DS\" valid-c"},
        {"reopen to the launcher", kAEReopenApplication, true, false, l({l({t("-h")})}), ""},
        {"open to the agent", kAEOpenApplication, false, true, l({l({t("-h")})}), ""},
        {"-h then a nested -rm", kAEReopenApplication, false, true, l({t("-h"), l({t("-rm"), t("M"), t("mac")})}),
         "h rm valid-rm model=\"M\" mac=\"mac\""},
        {"-h only first", kAEOpenApplication, true, false, l({t("x"), t("-h")}), ""},
        {"capitals", kAEOpenApplication, true, false, l({l({t("-H")}), l({t("-F"), t("n")})}), ""},
        {"-rb with a number for MAC", kAEReopenApplication, false, true,
         l({l({t("-rb"), t("M"), Descriptor::sInt32(5), t("svc")})}), "rb model=\"M\" bonjour=\"svc\""},
        {"-rb full", kAEReopenApplication, false, true, l({l({t("-rb"), t("M"), t("mac"), t("svc"), t("extra")})}),
         "rb valid-rb model=\"M\" mac=\"mac\" bonjour=\"svc\""},
        {"-rm without MAC", kAEReopenApplication, false, true, l({l({t("-rm"), t("M")})}), "rm model=\"M\""},
        {"-f alone", kAEOpenApplication, true, false, l({l({t("-f")})}), "f=-"},
        {"-f empty", kAEOpenApplication, true, false, l({l({t("-f"), t("")})}), "f=\"\""},
        {"-rm after -rb keeps the Bonjour name", kAEReopenApplication, false, true,
         l({l({t("-rb"), t("M1"), t("mac1"), t("svc")}), l({t("-rm"), t("M2"), t("mac2")})}),
         "rb valid-rb rm valid-rm model=\"M2\" mac=\"mac2\" bonjour=\"svc\""},
        {"login item", kAEOpenApplication, true, false, Descriptor::type(keyAELaunchedAsLogInItem), "lgit"},
        {"another type code", kAEOpenApplication, true, false, Descriptor::type(fourCharCode("abcd")), ""},
        {"text parameter", kAEOpenApplication, true, false, t("-h"), ""},
        {"empty list", kAEOpenApplication, true, false, l({}), ""},
        {"no parameter", kAEOpenApplication, true, false, std::nullopt, ""},
        {"quit event", kAEQuitApplication, true, true, l({l({t("-q")})}), ""},
        {"8 levels read", kAEOpenApplication, true, false, deepList(7, l({t("-h")})), "h"},
        {"9 levels ignored", kAEOpenApplication, true, false, deepList(8, l({t("-h")})), ""},
        {"100-deep list", kAEOpenApplication, true, false, l({l({t("-q")}), deepList(99, l({t("-h")}))}), "q"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppleEvent event = makeEvent(row.eventID, row.prdt);
        PKTCVN2_LaunchAppOption reader(&event, row.open, row.reopen);
        EXPECT_EQ(summary(reader), row.expected);
    }
}

TEST(LaunchAppOption, NoEventOrAZeroIdRecordsNothing) {
    PKTCVN2_LaunchAppOption none(nullptr, true, true);
    EXPECT_EQ(summary(none), "");
    launch::AppleEvent event = launch::makeEvent(launch::kAEOpenApplication, l({l({t("-h")})}));
    event.returnID = 0;
    PKTCVN2_LaunchAppOption zero(&event, true, true);
    EXPECT_EQ(summary(zero), "");
}

}  // namespace
