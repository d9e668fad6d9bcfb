// The OS-version plug-in manager: picks the system-questions plug-in for the running system
// version from "PluginInfo.plist" (or a built-in entry), loads it for one question round and turns
// its answers into the screen's scale factor and the locale's units.
//
// Only bundles inside the installation's plug-in folder are loaded: the list and the built-in
// entries name code to run, so an entry that reaches outside that folder, through "..", or into
// anything world-writable is refused and counts as not loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"

// Unit (0 inch, 1 metric), paper-size code, film-size code.
struct UserLocaleUnits {
    std::int32_t unit = 1;
    std::int32_t paperSize = 10;
    std::int32_t filmSize = 3;
    bool operator==(const UserLocaleUnits&) const = default;
};

namespace uim {

// The folder the installation keeps its plug-in bundles in: the one that holds the outermost
// bundle around the user-interface framework (the data source's bundle when the framework lies in
// its Contents/Frameworks), else the framework bundle's own folder. "" without the framework.
std::string installedPlugInFolder();
// The same folder for the framework bundle at `frameworkPath`; an installed tree's shared
// framework in <prefix>/lib has its plug-ins in <prefix>/bundles.
std::string plugInFolderOf(const std::string& frameworkPath);

// The bundle path of a plug-in entry made absolute against `folder` and checked: YES and the
// resolved path when it lies inside the folder, holds no ".." and nothing of the bundle is
// world-writable; NO otherwise (the reason goes to the log).
bool acceptPlugInPath(const std::string& path, const std::string& folder, std::string* resolved);

}  // namespace uim

class ZEZ1800_Os10xPluginManager {
public:
    static constexpr const char* kPluginInfoFile = "PluginInfo";
    static constexpr const char* kTypeID = "F096372C-9955-42A5-80AF-31CBF0D71E14";
    static constexpr const char* kInterfaceVersion1 = "61FB3C57-8E16-40FC-A984-385C1DE70188";
    static constexpr const char* kInterfaceVersion2 = "6C00AD82-6F76-4C6C-AAA1-34A94DA056C8";

    // init: the system version, scale 1.0 and the units of the metric setting.
    ZEZ1800_Os10xPluginManager();

    bool loadValue() { return loadValueWithInterfaceID(std::nullopt); }
    bool loadValueWithInterfaceID(const std::optional<std::string>& interfaceID);

    double getUserSpaceScaleFactor() const { return mUserSpaceScaleFactor; }
    UserLocaleUnits getUserLocaleUnits() const { return mUserLocaleUnits; }
    std::int32_t systemVersion() const { return mSystemVersion; }

    // The plug-in entry for the running system: "Plugin", "Factory", "Interface", "Type" and an
    // empty "Parameter".
    cf::Dictionary makeDictionary(const std::optional<std::string>& interfaceID) const;
    bool getSettingForOs10xPlugin(const cf::Dictionary& entry);

    // Where the list and the bundles are looked for; tests point them at their own.
    void setPluginInfoPath(std::optional<std::string> path) { mPluginInfoPath = std::move(path); }
    void setPlugInFolder(std::string folder) { mPlugInFolder = std::move(folder); }

private:
    // The generation's entry of the list, when the list can be read and has it whole.
    std::optional<cf::Dictionary> entryFromList() const;

    std::int32_t mSystemVersion = 0;
    double mUserSpaceScaleFactor = 1.0;
    UserLocaleUnits mUserLocaleUnits;
    std::optional<std::string> mPluginInfoPath;  // nullopt: the framework bundle's resource
    std::string mPlugInFolder;
};
