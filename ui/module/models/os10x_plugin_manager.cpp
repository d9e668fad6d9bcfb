// The OS-version plug-in manager and the check of the bundle paths it loads.
#include "ui/module/models/os10x_plugin_manager.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/cf/plist.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/sys/sys.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/plugin_clients.h"

namespace fs = std::filesystem;

namespace uim {

// Canonicalises the framework path first, so links are resolved before the climb. An empty path or
// a failed resolution gives "", which acceptPlugInPath later refuses as no plug-in folder.
std::string plugInFolderOf(const std::string& frameworkPath) {
    if (frameworkPath.empty()) return {};
    std::error_code ec;
    fs::path framework = fs::weakly_canonical(fs::path(frameworkPath), ec);
    if (ec) return {};
    // <bundles>/<Name>.plugin/Contents/Frameworks/QLUIM_10.framework: the plug-ins lie beside
    // the outermost bundle.
    fs::path folder = framework.parent_path();
    bool nested = false;
    // Climbs toward the root and lets each further ".plugin" ancestor overwrite folder, so the
    // outermost one wins: /p/bundles/x.plugin/Contents/Frameworks/F.framework gives /p/bundles.
    // The loop must stop at a path without a relative part, because the parent of "/" is "/"
    // again.
    for (fs::path p = framework.parent_path(); p.has_relative_path(); p = p.parent_path()) {
        if (p.extension() == ".plugin" && p.parent_path().has_relative_path()) folder = p.parent_path(), nested = true;
    }
    // An installed tree keeps the shared framework in <prefix>/lib and the bundles in
    // <prefix>/bundles (the build tree keeps both in one folder).
    if (!nested && folder.filename() == "lib") {
        // Without a "bundles" directory beside it, the lib folder itself stays the answer.
        const fs::path bundles = folder.parent_path() / "bundles";
        if (fs::is_directory(bundles, ec)) return bundles.string();
    }
    return folder.string();
}

std::string installedPlugInFolder() {
    const auto bundle = frameworkBundle();
    return bundle ? plugInFolderOf(bundle->path()) : std::string();
}

namespace {

// Answers true for whatever cannot be inspected as well, so a failed lstat or a broken-off walk
// ends in a refusal.
bool worldWritableInside(const fs::path& root) {
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0) return true;
    if (st.st_mode & S_IWOTH) return true;
    if (!S_ISDIR(st.st_mode)) return false;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (::lstat(it->path().c_str(), &st) != 0 || (st.st_mode & S_IWOTH)) return true;
        // A link's own mode says nothing; what it points at must pass too.
        if (S_ISLNK(st.st_mode) && (::stat(it->path().c_str(), &st) != 0 || (st.st_mode & S_IWOTH))) return true;
    }
    // An error while opening or advancing the walk ends the loop above; it is reported here as
    // world-writable.
    return static_cast<bool>(ec);
}

// Returns false so that a check can log its reason and leave in one statement.
bool refuse(const std::string& path, const char* why) {
    std::fprintf(stderr, "QLUIM_10: plug-in %s refused: %s\n", path.c_str(), why);
    return false;
}

}  // namespace

// Runs from cheap text checks to the walk over the bundle's files. The output is written on
// success alone and may be null.
bool acceptPlugInPath(const std::string& path, const std::string& folder, std::string* resolved) {
    if (path.empty()) return refuse(path, "no path");
    if (folder.empty()) return refuse(path, "no plug-in folder");
    // Must look at the path as given, since canonicalising below would fold ".." away. Whole
    // components are compared, so a name such as "a..b" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") return refuse(path, "\"..\" in the path");
    std::error_code ec;
    // Both sides are canonicalised, so a folder reached through a link still matches the bundles
    // in it.
    const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return refuse(path, "the plug-in folder cannot be resolved");
    const fs::path full = fs::weakly_canonical(fs::path(path).is_absolute() ? fs::path(path) : base / path, ec);
    if (ec || !fs::is_directory(full, ec)) return refuse(path, "no bundle there");
    // Inside: the bundle's path begins with every component of the folder's.
    auto b = base.begin(), f = full.begin();
    // Compares component by component: for the folder /a/plugins, the path /a/plugins2/x fails at
    // "plugins2", where a plain string prefix would have matched.
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return refuse(path, "outside the installation's plug-in folder");
    if (f == full.end()) return refuse(path, "the plug-in folder itself");
    if (worldWritableInside(full)) return refuse(path, "world-writable");
    if (resolved) *resolved = full.string();
    return true;
}

}  // namespace uim

namespace {

// Needs its trailing slash, because makeDictionary appends the bundle name directly.
constexpr const char* kFallbackFolder = "/Library/Application Support/Pelva/Quillora/Plugins/";

struct Generation {
    std::int32_t below;  // the first system version past this generation
    const char* key;
    const char* bundle;
    const char* factory;
};
// Rows must stay in ascending order of below, as generationOf takes the first match: 0x1039 is not
// below 0x1030 but is below 0x1040, so it gives osver103.
constexpr Generation kGenerations[] = {
    {0x1030, "osver102", "osver102.plugin", "4145926D-D9A6-4E4E-8C82-8F731D6748FD"},
    {0x1040, "osver103", "osver103.plugin", "0529FB1A-F256-439C-AE41-B1D471B42F15"},
    {0x1050, "osver104", "osver104.plugin", "D49E379A-8238-476C-A340-81B12EC2625D"},
    {INT32_MAX, "osver105", "osver105.plugin", "EB2C7CFC-F2F7-428D-9661-3E38495D74F7"},
};

const Generation& generationOf(std::int32_t systemVersion) {
    for (const Generation& g : kGenerations)
        if (systemVersion < g.below) return g;
    // Reached for INT32_MAX alone, the one value not below the last row's limit.
    return kGenerations[3];
}

}  // namespace

ZEZ1800_Os10xPluginManager::ZEZ1800_Os10xPluginManager() {
    SInt32 version = 0;
    // A failed query leaves 0, which generationOf maps to the first row, osver102.
    mSystemVersion = Gestalt(gestaltSystemVersion, &version) == noErr ? version : 0;
    mUserLocaleUnits = IsMetric() ? UserLocaleUnits{1, 10, 3} : UserLocaleUnits{0, 17, 5};
    mPlugInFolder = uim::installedPlugInFolder();
}

// A path set by setPluginInfoPath replaces the framework's resource. Every failure gives nullopt,
// on which makeDictionary turns to the built-in table.
std::optional<cf::Dictionary> ZEZ1800_Os10xPluginManager::entryFromList() const {
    std::optional<std::string> path = mPluginInfoPath;
    if (!path) {
        if (const auto bundle = uim::frameworkBundle()) path = bundle->resourcePath(kPluginInfoFile, "plist");
    }
    if (!path) return std::nullopt;
    const auto root = cf::readPlistFile(*path);
    const cf::Dictionary list = root ? root->dictionary() : cf::Dictionary::null();
    if (!list) return std::nullopt;
    // A list without the whole entry of this generation is taken as no list.
    const cf::Dictionary entry = list.get(generationOf(mSystemVersion).key).dictionary();
    if (!entry) return std::nullopt;
    cf::Dictionary out;
    for (const char* key : {kPlugInKeyPlugin, kPlugInKeyFactory, kPlugInKeyInterface, kPlugInKeyType}) {
        const cf::Value v = entry.get(key);
        // One missing or non-string value rejects the entry, so list values and built-in values
        // are not mixed. Further keys of the entry are dropped.
        if (!v.string()) return std::nullopt;
        out.set(key, *v.string());
    }
    return out;
}

// The caller's interface identifier counts only without a usable list entry; a listed entry brings
// its own.
cf::Dictionary ZEZ1800_Os10xPluginManager::makeDictionary(const std::optional<std::string>& interfaceID) const {
    cf::Dictionary entry;
    if (auto listed = entryFromList()) {
        entry = *listed;
    } else {
        const Generation& g = generationOf(mSystemVersion);
        entry.set(kPlugInKeyPlugin, std::string(kFallbackFolder) + g.bundle);
        entry.set(kPlugInKeyFactory, g.factory);
        entry.set(kPlugInKeyInterface, interfaceID.value_or(kInterfaceVersion1));
        entry.set(kPlugInKeyType, kTypeID);
    }
    entry.set(kPlugInKeyParameter, "");
    return entry;
}

bool ZEZ1800_Os10xPluginManager::loadValueWithInterfaceID(const std::optional<std::string>& interfaceID) {
    return getSettingForOs10xPlugin(makeDictionary(interfaceID));
}

// The scale and units change only after the plug-in has loaded, so a refusal or failed load leaves
// the previous values.
bool ZEZ1800_Os10xPluginManager::getSettingForOs10xPlugin(const cf::Dictionary& entry) {
    std::string bundle;
    if (!uim::acceptPlugInPath(entry.get(kPlugInKeyPlugin).stringValue(), mPlugInFolder, &bundle)) return false;
    // The copy carries the resolved path to the loader, while the caller's entry keeps its own
    // text.
    cf::Dictionary checked = entry.deepCopy();
    checked.set(kPlugInKeyPlugin, bundle);
    PlugInInfo* info = nullptr;
    if (getPluginInfo(cf::Value(checked), &info, {}, PlugInEntryReader::UserInterface) != 0) {
        freePluginInfo(info);
        return false;
    }
    mUserSpaceScaleFactor = UIM_pOs10x_GetUserSpaceScaleFactor(info);
    mUserLocaleUnits.paperSize = UIM_pOs10x_GetDefaultPaperSize(info) != 0 ? 17 : 10;
    // Film size is asked only under version 2; otherwise the value set earlier, at first by the
    // constructor, remains.
    if (entry.get(kPlugInKeyInterface).stringValue() == kInterfaceVersion2)
        mUserLocaleUnits.filmSize = UIM_pOs10x_GetDefaultFilmSize(info) != 0 ? 5 : 3;
    freePluginInfo(info);
    return true;
}
