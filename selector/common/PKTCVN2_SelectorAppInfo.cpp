#include "selector/common/PKTCVN2_SelectorAppInfo.h"

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"
#include "selector/common/suite_ids.h"

namespace {

// The path without its last component; nullopt when none is left.
std::optional<std::string> parentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    return p.substr(0, slash);
}

std::string identifierOr(const std::optional<std::string>& path, const char* fallback) {
    if (path)
        if (const auto bundle = cf::Bundle::open(*path))
            if (!bundle->identifier().empty()) return bundle->identifier();
    return fallback;
}

}  // namespace

PKTCVN2_SelectorAppInfo::PKTCVN2_SelectorAppInfo() : PKTCVN2_SelectorAppInfo(launch::mainBundlePath()) {}

PKTCVN2_SelectorAppInfo::PKTCVN2_SelectorAppInfo(const std::string& runningBundlePath) {
    if (runningBundlePath.empty()) return;
    const auto contents = parentOf(runningBundlePath);
    const auto launcher = contents ? parentOf(*contents) : std::nullopt;
    if (!launcher) return;
    mSelectorEXAppPath = *launcher;
    mSelectorAgentAppPath = *launcher + "/Contents/" + kSelectorAgentAppName;
    mSelectorMainAppPath = *launcher + "/Contents/" + kSelectorEXAppName;
}

PKTCVN2_SelectorAppInfo PKTCVN2_SelectorAppInfo::forLauncher(const std::string& launcherPath) {
    PKTCVN2_SelectorAppInfo info{std::string()};
    std::string launcher = launcherPath;
    while (launcher.size() > 1 && launcher.back() == '/') launcher.pop_back();
    if (launcher.empty()) return info;
    info.mSelectorEXAppPath = launcher;
    info.mSelectorAgentAppPath = launcher + "/Contents/" + kSelectorAgentAppName;
    info.mSelectorMainAppPath = launcher + "/Contents/" + kSelectorEXAppName;
    return info;
}

bool PKTCVN2_SelectorAppInfo::isValidApplicationPath() const {
    return mSelectorEXAppPath && mSelectorAgentAppPath && mSelectorMainAppPath;
}

std::string PKTCVN2_SelectorAppInfo::selectorEXBundleID() const {
    return identifierOr(mSelectorEXAppPath, kDefaultSelectorEXBundleID);
}
std::string PKTCVN2_SelectorAppInfo::selectorAgentBundleID() const {
    return identifierOr(mSelectorAgentAppPath, kDefaultSelectorAgentBundleID);
}
std::string PKTCVN2_SelectorAppInfo::selectorMainBundleID() const {
    return identifierOr(mSelectorMainAppPath, kDefaultSelectorMainBundleID);
}
