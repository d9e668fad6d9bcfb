#include "selector/launcher/PKTCVN2_SelectorEx.h"

#include <sys/stat.h>
#include <syslog.h>

#include <cstdio>
#include <cstdlib>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/sys/sys.h"
#include "selector/agent/PKTCVN2_SelectorAgent.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/selection_file_lock.h"
#include "selector/launcher/PKTCVN2_LaunchAppOption.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

std::optional<std::string> textAt(const cf::Dictionary& d, const char* key) {
    if (!d) return std::nullopt;
    const cf::Value value = d.get(key);
    if (const std::string* s = value.string()) return *s;
    return std::nullopt;
}

// The integer value of a value of the file, as the suite's readers take "1" and "0".
long long integerOf(const cf::Value& value) {
    if (const std::string* s = value.string()) return std::strtoll(s->c_str(), nullptr, 10);
    if (value.isNumber()) return value.intValue();
    return 0;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// The model's entry of a "PCScan" or "PanelScan" array: the first whose "Device" is the model,
// made (with "Data Source", "Device" and an empty LIST) and appended when there is none.
cf::Dictionary modelEntry(const cf::Dictionary& file, const char* key, const std::string& dataSourceName,
                          const std::string& model) {
    cf::Array entries = file.get(key).array();
    if (!entries) {
        entries = cf::Array();
        file.set(key, entries);
    }
    for (const cf::Value& value : entries) {
        const cf::Dictionary entry = value.dictionary();
        if (entry && textAt(entry, kSelDeviceKey) == model) return entry;
    }
    cf::Dictionary entry;
    entry.set(kSelDataSourceKey, dataSourceName);
    entry.set(kSelDeviceKey, model);
    entry.set(kSelListKey, cf::Array());
    entries.push_back(entry);
    return entry;
}

cf::Array listOf(const cf::Dictionary& entry) {
    cf::Array list = entry.get(kSelListKey).array();
    return list ? list : cf::Array();
}

cf::Dictionary newDevice(const std::optional<std::string>& bonjourName, const std::string& mac) {
    cf::Dictionary device;
    if (bonjourName) device.set(kSelBonjourNameKey, *bonjourName);
    device.set(kSelIPKey, "");
    device.set(kSelMACKey, mac);
    return device;
}

std::optional<std::tm> systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &tm) == nullptr) return std::nullopt;
    return tm;
}

void logMessage(const std::string& key, const std::string& text) {
    ::syslog(LOG_NOTICE, "Pelva KT Corvanel  EX: %s: %s", key.c_str(), text.c_str());
}

}  // namespace

PKTCVN2_SelectorEx::PKTCVN2_SelectorEx(Setup setup)
    : mSetup(std::move(setup)), mHome(mSetup.homeFolder.empty() ? sys::homeFolder() : mSetup.homeFolder) {
    if (!mSetup.localTime) mSetup.localTime = systemLocalTime;
    if (!mSetup.showMessage) mSetup.showMessage = logMessage;
}

std::string PKTCVN2_SelectorEx::selectionFolder() const { return mHome + "/" + kPCVSelectorFolder; }
std::string PKTCVN2_SelectorEx::selectionFilePath() const { return selectionFolder() + "/" + kPCVSelectorFileName; }

void PKTCVN2_SelectorEx::applicationDidFinishLaunching(launch::AppShell& shell) {
    runWithEvent(shell.currentAppleEvent());
    shell.terminate();
}

void PKTCVN2_SelectorEx::runWithEvent(const launch::AppleEvent* event) {
    const std::string launcher = mSetup.launcherPath.empty() ? launch::mainBundlePath() : mSetup.launcherPath;
    mSelectorAppInfo = PKTCVN2_SelectorAppInfo::forLauncher(launcher);
    if (mSelectorAppInfo->isValidApplicationPath()) {
        const PKTCVN2_LaunchAppOption options(event, true, false);
        if (options.isDisableOldAppSetting())
            disableOldApplicationWithLaunchOption(options);
        else if (options.isSelectDeviceAtBonjourName() || options.isSelectDeviceAtMACAddress())
            selectDeviceWithLaunchOption(options);
        else if (options.isLaunchSelectorAgent())
            laucnSelectorAgent();
        else if (options.isQuitSelectorApplication())
            quitSelectorApplication();
        else
            launchSelectorEXWithLaunchOption(options);
    }
    mSelectorAppInfo.reset();
}

void PKTCVN2_SelectorEx::launchSelectorEXWithLaunchOption(const PKTCVN2_LaunchAppOption& options) {
    if (options.isLaunchedAsLogInItem())
        laucnSelectorAgent();
    else
        launchApplicationWithPath(mSelectorAppInfo->selectorMainAppPath(), true, false);
}

bool PKTCVN2_SelectorEx::launchApplicationWithPath(const std::optional<std::string>& path,
                                                   bool launchWhenAlreadyLaunched, bool agent) {
    if (!path || path->empty()) return false;
    const auto bundle = cf::Bundle::open(*path);
    if (!bundle || bundle->identifier().empty()) return false;
    PKTCVN2_IsLaunchSelector selector;
    if (!launchWhenAlreadyLaunched && selector.isLaunchAppAtBundleIdentifier(bundle->identifier())) return true;
    return selector.launchApplicationWithPath(*path, 0, agent ? 1 : 0);
}

void PKTCVN2_SelectorEx::laucnSelectorAgent() {
    if (getNSUEnableFromPCVSelectorPlist() == 1)
        launchApplicationWithPath(mSelectorAppInfo->selectorAgentAppPath(), false, true);
}

long long PKTCVN2_SelectorEx::getNSUEnableFromPCVSelectorPlist() const {
    const auto root = cf::readPlistFile(selectionFilePath());
    const cf::Dictionary file = root ? root->dictionary() : cf::Dictionary::null();
    if (!file || !file.contains(kSelNSUEnableKey)) return 1;
    return integerOf(file.get(kSelNSUEnableKey));
}

void PKTCVN2_SelectorEx::disableOldApplicationWithLaunchOption(const PKTCVN2_LaunchAppOption& options) {
    const auto name = options.disableDataSourceName();
    if (!present(name)) return;
    PKTCVN2_DisablePushScan takeover(mHome);
    if (takeover.disableAtDataSourceName(name) || !takeover.isQuitSelectorError()) return;
    std::string text = kLauncherMsgNotCanceled;
    if (mSelectorAppInfo)
        if (const auto bundle = cf::Bundle::open(*mSelectorAppInfo->selectorEXAppPath()))
            text = bundle->localizedString(kLauncherMsgNotCanceled);
    mSetup.showMessage(kLauncherMsgNotCanceled, text);
}

void PKTCVN2_SelectorEx::quitSelectorApplication() {
    PKTCVN2_IsLaunchSelector selector;
    const std::string mainID = mSelectorAppInfo->selectorMainBundleID();
    if (selector.isLaunchAppAtBundleIdentifier(mainID)) selector.killApplicationWithBundleIdentifier(mainID);
    const std::string agentID = mSelectorAppInfo->selectorAgentBundleID();
    if (selector.isLaunchAppAtBundleIdentifier(agentID) &&
        selector.quitApplicationWithBundleID(agentID, 0) != kQuitAppSucceeded)
        selector.killApplicationWithBundleIdentifier(agentID);
}

void PKTCVN2_SelectorEx::selectDeviceWithLaunchOption(const PKTCVN2_LaunchAppOption& options) {
    PKTCVN2_IsLaunchSelector selector;
    if (selector.isLaunchAppAtBundleIdentifier(mSelectorAppInfo->selectorMainBundleID())) return;
    const bool byBonjourName = options.isSelectDeviceAtBonjourName();
    const auto model = options.selectModelName();
    const auto mac = options.selectMACAddress();
    const std::optional<std::string> bonjourName =
        byBonjourName ? options.selectBonjourName() : std::optional<std::string>();
    if (!present(model) || !present(mac) || (byBonjourName && !present(bonjourName))) return;
    // The options come from any local process and end in the file that drives the agent: only
    // what the suite's own readers accept is written.
    if (!selection_fields::validMAC(*mac) || !selection_fields::validDevice(*model)) return;
    if (bonjourName && !validBonjourName(*bonjourName)) return;

    PKTCVN2_IsInstalledDriver drivers;
    drivers.getDSNameList();
    if (!drivers.isInstalledDriverAtModelName(model)) return;
    const auto dataSourceName = drivers.getDSNameInInstalledDriverAtModelName(model);
    if (!present(dataSourceName)) return;

    long long enable = 0;
    {
        mkQuilloraDir();
        SelectionFileLock lock(selectionFolder());
        if (!lock.held()) return;
        const std::string path = selectionFilePath();
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        const auto root = cf::readPlistFile(path);
        cf::Dictionary file = root ? root->dictionary() : cf::Dictionary::null();
        if (!file) {
            // A file that is there but cannot be read holds choices we cannot see: kept aside.
            if (exists) {
                const std::string bad = selectionFolder() + "/" + kPCVSelectorBadName;
                if (std::rename(path.c_str(), bad.c_str()) != 0) return;
            }
            file = cf::Dictionary();
        }
        if (!file.contains(kSelNSUEnableKey)) file.set(kSelNSUEnableKey, "1");
        enable = integerOf(file.get(kSelNSUEnableKey));
        procPCScanInFileDict(file, *dataSourceName, *model, bonjourName, *mac);
        procPanelScanInFileDict(file, *dataSourceName, *model, bonjourName, *mac);
        disbableLRUDevice(file.get(kSelPanelScanKey).array());
        if (!cf::writePlistFile(path, file)) return;
    }
    if (enable == 1) launchAgentWithOption(byBonjourName, *model, *mac, bonjourName);
}

void PKTCVN2_SelectorEx::procPCScanInFileDict(const cf::Dictionary& file, const std::string& dataSourceName,
                                              const std::string& model, const std::optional<std::string>& bonjourName,
                                              const std::string& mac) const {
    const cf::Dictionary entry = modelEntry(file, kSelPCScanKey, dataSourceName, model);
    cf::Dictionary selected = cf::Dictionary::null();
    for (const cf::Value& value : listOf(entry)) {
        const cf::Dictionary device = value.dictionary();
        if (!device || textAt(device, kSelMACKey) != mac) continue;
        if (textAt(device, kSelBonjourNameKey) == bonjourName) {
            selected = device;
            break;
        }
    }
    if (!selected) {
        selected = newDevice(bonjourName, mac);
        selected.set(kSelNoPushScanKey, "0");
    }
    cf::Array list;
    list.push_back(selected);
    entry.set(kSelListKey, list);
}

void PKTCVN2_SelectorEx::procPanelScanInFileDict(const cf::Dictionary& file, const std::string& dataSourceName,
                                                 const std::string& model,
                                                 const std::optional<std::string>& bonjourName,
                                                 const std::string& mac) const {
    const cf::Dictionary entry = modelEntry(file, kSelPanelScanKey, dataSourceName, model);
    cf::Array staying;
    cf::Dictionary reused = cf::Dictionary::null();
    for (const cf::Value& value : listOf(entry)) {
        const cf::Dictionary device = value.dictionary();
        const auto itsMAC = textAt(device, kSelMACKey);
        const auto itsName = textAt(device, kSelBonjourNameKey);
        const bool sameMAC = itsMAC == mac;
        if (bonjourName) {
            if (sameMAC && itsName == bonjourName)
                reused = device;  // the last of several is reused, the others are dropped
            else if (!sameMAC && itsName != bonjourName)
                staying.push_back(value);
        } else {
            if (!sameMAC)
                staying.push_back(value);
            else if (!itsName)
                reused = device;
        }
    }
    cf::Dictionary selected = reused ? reused : newDevice(bonjourName, mac);
    selected.set(kSelEnableKey, "1");
    selected.set(kSelLatestAccessKey, latestAccessNow());
    staying.push_back(selected);
    entry.set(kSelListKey, staying);
}

long long PKTCVN2_SelectorEx::getEnablePushScanCount(const cf::Array& panelScan) {
    long long count = 0;
    if (!panelScan) return 0;
    for (const cf::Value& value : panelScan) {
        const cf::Dictionary entry = value.dictionary();
        if (!entry) continue;
        for (const cf::Value& item : listOf(entry))
            if (const cf::Dictionary device = item.dictionary())
                if (integerOf(device.get(kSelEnableKey)) == 1) ++count;
    }
    return count;
}

void PKTCVN2_SelectorEx::disbableLRUDevice(const cf::Array& panelScan) const {
    if (!panelScan || getEnablePushScanCount(panelScan) <= maxButton()) return;
    std::string smallest = "99999999999999999";
    cf::Array owner = cf::Array::null();
    cf::Value chosen;
    for (std::size_t e = panelScan.size(); e-- > 0;) {
        const cf::Dictionary entry = panelScan.at(e).dictionary();
        const cf::Array list = entry ? entry.get(kSelListKey).array() : cf::Array::null();
        if (!list) continue;
        for (std::size_t i = list.size(); i-- > 0;) {
            const cf::Dictionary device = list.at(i).dictionary();
            if (!device || integerOf(device.get(kSelEnableKey)) != 1) continue;
            const auto latest = textAt(device, kSelLatestAccessKey);
            if (latest && *latest < smallest) {
                smallest = *latest;
                owner = list;
                chosen = list.at(i);
            }
        }
    }
    if (!owner) return;
    for (std::size_t i = owner.size(); i-- > 0;)
        if (owner.at(i) == chosen) owner.remove(i);
}

int PKTCVN2_SelectorEx::maxButton() const {
    if (!mSelectorAppInfo) return kLauncherDefaultMaxButton;
    const auto bundle = cf::Bundle::open(mSelectorAppInfo->selectorMainAppPath().value_or(""));
    const auto path = bundle ? bundle->resourcePath("ScanInfo", "plist") : std::nullopt;
    const auto root = path ? cf::readPlistFile(*path) : std::nullopt;
    const cf::Dictionary info = root ? root->dictionary() : cf::Dictionary::null();
    if (!info || !info.get("MaxButton").isNumber()) return kLauncherDefaultMaxButton;
    const auto value = info.get("MaxButton").intValue();
    return value >= 0 && value <= 1000 ? static_cast<int>(value) : kLauncherDefaultMaxButton;
}

std::string PKTCVN2_SelectorEx::latestAccessNow() const {
    const auto tm = mSetup.localTime();
    if (!tm) return kLauncherNoLatestAccess;
    char text[64];
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d000", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday,
                  tm->tm_hour, tm->tm_min, tm->tm_sec);
    return text;
}

void PKTCVN2_SelectorEx::mkQuilloraDir() const {
    // A Linux home has no Library/Preferences of its own: those two come first.
    for (const std::string& folder : {mHome + "/Library", mHome + "/Library/Preferences",
                                      mHome + "/" + kPCVSelectorFolderParent, selectionFolder()})
        ::mkdir(folder.c_str(), 0755);
}

bool PKTCVN2_SelectorEx::launchAgentWithOption(bool byBonjourName, const std::string& model, const std::string& mac,
                                               const std::optional<std::string>& bonjourName) {
    const auto agent = mSelectorAppInfo->selectorAgentAppPath();
    struct stat st {};
    if (!agent || ::stat(agent->c_str(), &st) != 0) return false;
    std::vector<launch::Descriptor> inner;
    if (byBonjourName)
        inner = {launch::Descriptor::utxt(kLaunchOptionSelectByBonjourName), launch::Descriptor::utxt(model),
                 launch::Descriptor::utxt(mac), launch::Descriptor::utxt(bonjourName.value_or(""))};
    else
        inner = {launch::Descriptor::utxt(kLaunchOptionSelectByMACAddress), launch::Descriptor::utxt(model),
                 launch::Descriptor::utxt(mac)};
    const auto options = launch::Descriptor::list({launch::Descriptor::list(std::move(inner))});
    return launch::open(*agent, launch::kLaunchDontSwitch, options) == 0;
}
