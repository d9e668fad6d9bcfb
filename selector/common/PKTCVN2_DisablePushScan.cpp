#include "selector/common/PKTCVN2_DisablePushScan.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/suite_ids.h"

namespace {

std::atomic<double> gRelaunchPause{1.0};

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool namesDataSource(const cf::Value& entry, const std::string& name) {
    const cf::Dictionary d = entry.dictionary();
    const cf::Value source = d ? d.get(kSelDataSourceKey) : cf::Value();
    const std::string* text = source.string();
    return text && *text == name;
}

}  // namespace

void PKTCVN2_DisablePushScan::setRelaunchPause(double seconds) { gRelaunchPause = seconds; }

PKTCVN2_DisablePushScan::PKTCVN2_DisablePushScan(std::string homeFolder)
    : mHome(homeFolder.empty() ? sys::homeFolder() : std::move(homeFolder)) {}

void PKTCVN2_DisablePushScan::confirmPreviousSelectAtDataSourceName(const std::optional<std::string>& name,
                                                                    std::uint32_t* select) const {
    *select = 0;
    if (!name) return;
    confirmPreviousSelectMainAtDataSourceName(name, scanSelect2Path(), 2, select);
    confirmPreviousSelectMainAtDataSourceName(name, scanSelectPath(), 1, select);
}

void PKTCVN2_DisablePushScan::confirmPreviousSelectMainAtDataSourceName(const std::optional<std::string>& name,
                                                                        const std::string& path, int type,
                                                                        std::uint32_t* select) const {
    if (!name || !exists(path)) return;
    const auto root = cf::readPlistFile(path);
    if (!root) return;
    cf::Array entries = cf::Array::null();
    if (type == 1) {
        entries = root->array();
    } else if (const cf::Dictionary d = root->dictionary()) {
        entries = d.get(kSelPCScanKey).array();
    }
    if (!entries) return;
    for (const cf::Value& entry : entries) {
        const cf::Dictionary d = entry.dictionary();
        if (!d || !d.get(kSelDataSourceKey).string()) return;  // the walk ends at the first entry without one
        if (namesDataSource(entry, *name)) {
            *select |= type == 1 ? kNamedInScanSelect : kNamedInScanSelect2;
            return;
        }
    }
}

bool PKTCVN2_DisablePushScan::removeInModelArray(const cf::Array& entries, const std::string& name) {
    bool removed = false;
    for (std::size_t i = entries.size(); i-- > 0;)
        if (namesDataSource(entries.at(i), name)) {
            entries.remove(i);
            removed = true;
        }
    return removed;
}

bool PKTCVN2_DisablePushScan::removeInScanSelectPlistAtDataSourceName(const std::string& name) const {
    const std::string path = scanSelectPath();
    if (!exists(path)) return true;
    const auto root = cf::readPlistFile(path);
    const cf::Array entries = root ? root->array() : cf::Array::null();
    if (!entries || !removeInModelArray(entries, name)) return true;
    return cf::writePlistFile(path, entries);
}

bool PKTCVN2_DisablePushScan::removeInScanSelect2PlistAtDataSourceName(const std::string& name) const {
    const std::string path = scanSelect2Path();
    if (!exists(path)) return true;
    const auto root = cf::readPlistFile(path);
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return true;
    bool removed = false;
    for (const char* key : {kSelPCScanKey, kSelPanelScanKey})
        if (const cf::Array entries = d.get(key).array()) removed = removeInModelArray(entries, name) || removed;
    if (!removed) return true;
    return cf::writePlistFile(path, d);
}

bool PKTCVN2_DisablePushScan::disableUtilityAppAtDataSourceName(const std::string& name) {
    PKTCVN2_IsLaunchSelector launcher;
    const bool running = launcher.isLaunchAppAtBundleIdentifier(kBrisaltUtilityBundleID);
    if (!removeInScanSelectPlistAtDataSourceName(name)) return false;
    if (!running) return true;
    return launcher.openFile(scanSelectPath(), sys::systemPath(kBrisaltUtilityPath));
}

bool PKTCVN2_DisablePushScan::disableSelector2AppAtDataSourceName(const std::string& name) {
    PKTCVN2_IsLaunchSelector launcher;
    const bool running = launcher.isLaunchAppAtBundleIdentifier(kOldSelectorBundleID);
    if (running && launcher.quitApplicationWithBundleID(kOldSelectorBundleID, 1) != kQuitAppSucceeded) {
        mQuitSelectorError = 1;
        return false;
    }
    if (!removeInScanSelectPlistAtDataSourceName(name) || !removeInScanSelect2PlistAtDataSourceName(name)) return false;
    if (!running) return true;
    const std::string path = sys::systemPath(kOldSelectorPath);
    if (!exists(path)) return false;
    bool started = false;
    for (int i = 0; i < kOldSelectorRelaunchTries && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::duration<double>(gRelaunchPause.load()));
        started = launcher.launchApplicationWithPath(path, 1, 0);
    }
    return started;
}

bool PKTCVN2_DisablePushScan::disableAtDataSourceName(const std::optional<std::string>& name) {
    mQuitSelectorError = 0;
    if (!name) return false;
    std::uint32_t select = 0;
    confirmPreviousSelectAtDataSourceName(name, &select);
    const bool utility = !(select & kNamedInScanSelect) || disableUtilityAppAtDataSourceName(*name);
    const bool selector = !(select & kNamedInScanSelect2) || disableSelector2AppAtDataSourceName(*name);
    return utility && selector;
}
