// Where the suite's applications live, found from the running application's own bundle: the
// launcher bundle holds the selector application and the agent in its Contents folder.
#pragma once

#include <optional>
#include <string>

class PKTCVN2_SelectorAppInfo {
public:
    // From the running application's bundle.
    PKTCVN2_SelectorAppInfo();
    // From the given bundle path of the running application ("" when it has none).
    explicit PKTCVN2_SelectorAppInfo(const std::string& runningBundlePath);
    // The launcher's own rule: the launcher is the given bundle, the others lie in its Contents
    // folder. Not valid for an empty path.
    static PKTCVN2_SelectorAppInfo forLauncher(const std::string& launcherPath);

    bool isValidApplicationPath() const;
    std::optional<std::string> selectorEXAppPath() const { return mSelectorEXAppPath; }
    std::optional<std::string> selectorAgentAppPath() const { return mSelectorAgentAppPath; }
    std::optional<std::string> selectorMainAppPath() const { return mSelectorMainAppPath; }
    std::string selectorEXBundleID() const;
    std::string selectorAgentBundleID() const;
    std::string selectorMainBundleID() const;

private:
    std::optional<std::string> mSelectorEXAppPath;
    std::optional<std::string> mSelectorAgentAppPath;
    std::optional<std::string> mSelectorMainAppPath;
};
