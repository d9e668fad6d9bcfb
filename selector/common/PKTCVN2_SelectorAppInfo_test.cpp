#include "selector/common/PKTCVN2_SelectorAppInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/temp_folder.h"
#include "selector/common/suite_ids.h"

namespace {

namespace fs = std::filesystem;

void bundle(const std::string& path, const std::string& id) {
    fs::create_directories(path + "/Contents");
    if (id.empty()) return;
    std::ofstream(path + "/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" << id
        << "</string></dict></plist>";
}

TEST(SelectorAppInfo, PathsComeFromTheLauncherTwoLevelsUp) {
    ql_testing::TempFolder folder("ql-app-info");
    const std::string launcher = folder / kSelectorEXAppName;
    const std::string agent = launcher + "/Contents/" + kSelectorAgentAppName;
    const std::string main = launcher + "/Contents/" + kSelectorEXAppName;
    bundle(launcher, "test.launcher");
    bundle(agent, "test.agent");
    bundle(main, "");  // no Info.plist: the default identifier

    for (const std::string& running : {agent, main}) {
        SCOPED_TRACE(running);
        const PKTCVN2_SelectorAppInfo info(running);
        ASSERT_TRUE(info.isValidApplicationPath());
        EXPECT_EQ(info.selectorEXAppPath(), launcher);
        EXPECT_EQ(info.selectorAgentAppPath(), agent);
        EXPECT_EQ(info.selectorMainAppPath(), main);
        EXPECT_EQ(info.selectorEXBundleID(), "test.launcher");
        EXPECT_EQ(info.selectorAgentBundleID(), "test.agent");
        EXPECT_EQ(info.selectorMainBundleID(), kDefaultSelectorMainBundleID);
    }
    for (const std::string& running : {std::string(), std::string("/One.app")}) {
        const PKTCVN2_SelectorAppInfo info(running);
        EXPECT_FALSE(info.isValidApplicationPath());
        EXPECT_FALSE(info.selectorEXAppPath());
        EXPECT_EQ(info.selectorEXBundleID(), kDefaultSelectorEXBundleID);
        EXPECT_EQ(info.selectorAgentBundleID(), kDefaultSelectorAgentBundleID);
    }
}

TEST(SelectorAppInfo, TheLauncherFindsTheOthersInItsOwnContents) {
    const auto info = PKTCVN2_SelectorAppInfo::forLauncher("/opt/L.app/");
    ASSERT_TRUE(info.isValidApplicationPath());
    EXPECT_EQ(info.selectorEXAppPath(), "/opt/L.app");
    EXPECT_EQ(info.selectorAgentAppPath(), std::string("/opt/L.app/Contents/") + kSelectorAgentAppName);
    EXPECT_EQ(info.selectorMainAppPath(), std::string("/opt/L.app/Contents/") + kSelectorEXAppName);
    EXPECT_FALSE(PKTCVN2_SelectorAppInfo::forLauncher("").isValidApplicationPath());
}

}  // namespace
