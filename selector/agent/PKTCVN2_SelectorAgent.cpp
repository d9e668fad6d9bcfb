/*
 * Keeps a set of polling objects in step with the devices enabled in the selection file, and runs
 * the Bonjour search while at least one device is wanted. A refresh, triggered at launch, by a
 * reopen event or over the named connection, rereads the file, stops or replaces what no longer
 * fits and then starts what is missing. Bonjour notifications maintain a name list that is handed
 * to the polling objects. Where locks are nested, mBonjourSearching_mutex comes first, then
 * mPollingObjects_mutex, then mBonjourNames_mutex; another order could deadlock.
 */
#include "selector/agent/PKTCVN2_SelectorAgent.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/sys/sys.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/discovery/PKTCVN2_BonjourSearch.h"
#include "selector/launcher/PKTCVN2_LaunchAppOption.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

constexpr char kScanInfoResource[] = "/Contents/Resources/ScanInfo.plist";
constexpr char kMaxButtonKey[] = "MaxButton";
constexpr char kBundleVersionKey[] = "CFBundleVersion";

class BonjourSearchBrowser : public AgentBrowser {
public:
    void startBonjourService() override { search_.startBonjourService(); }
    void stopBonjourService() override { search_.stopBonjourService(); }
    std::optional<std::vector<PKTCVN2_DeviceInfo>> getBonjourDeviceList() const override {
        return search_.getBonjourDeviceList();
    }
    OptionalText searchIP_FromBonjourName(const std::string& name) const override {
        return search_.searchIP_FromBonjourName(name);
    }
    // Gives the wrapped search, not this adapter, as the identity on which the agent filters the
    // appear and disappear notifications.
    const void* notificationSender() const override { return &search_; }

private:
    PKTCVN2_BonjourSearch search_;
};

// The root object of the agent's connection.
class AgentRoot : public launch::ConnectionRoot {
public:
    explicit AgentRoot(PKTCVN2_SelectorAgent* agent) : agent_(agent) {}
    bool respondsTo(const std::string& method) const override {
        return method == kAgentRefreshMethod || method == kAgentStopMethod;
    }
    cf::Value invoke(const std::string& method, const cf::Value&) override {
        if (method == kAgentRefreshMethod) return cf::Value(agent_->refreshPollingThreadAndBonjour());
        if (method == kAgentStopMethod) agent_->stopAgent();
        return {};
    }

private:
    // Not owned. The agent's destructor drops its connection before anything else for this reason.
    PKTCVN2_SelectorAgent* agent_;
};

// The integer value of a selection-file value, as its readers take "1" and "0".
long long intOf(const cf::Value& value) {
    // Text that does not start with a number gives 0, so such a value reads as switched off.
    if (const std::string* s = value.string()) return std::strtoll(s->c_str(), nullptr, 10);
    return value.intValue(0);
}

OptionalText textOf(const cf::Dictionary& d, const char* key) {
    const cf::Value value = d.get(key);
    if (const std::string* s = value.string()) return *s;
    return std::nullopt;
}

// Tells whether a running object must be replaced for the same MAC. Only the presence of a Bonjour
// name and the name itself are compared: a changed IP, model or access time alone does not cause a
// restart.
bool differ(const PollingObject& running, const WantedDevice& wanted) {
    const bool wantedBonjour = wanted.bonjourName.has_value();
    if (running.isBonjour() != wantedBonjour) return true;
    return wantedBonjour && running.getBonjourName() != wanted.bonjourName;
}

// Every stop flag is set before the first wait, so that the stops overlap instead of adding up.
void stopAll(std::vector<std::shared_ptr<PollingObject>>& stopping) {
    for (auto& object : stopping) object->requestStop();
    for (auto& object : stopping) object->deletePollingThread();
    stopping.clear();
}

}  // namespace

std::unique_ptr<AgentBrowser> makeBonjourBrowser() { return std::make_unique<BonjourSearchBrowser>(); }

bool validBonjourName(const std::string& name) {
    if (name.empty() || name.size() > kBonjourNameMaxBytes) return false;
    // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass. As signed values they
    // would be negative, thus below 0x20, and accented names would be refused.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

PKTCVN2_SelectorAgent::PKTCVN2_SelectorAgent(Setup setup)
    : mBonjour(setup.browser ? std::move(setup.browser) : makeBonjourBrowser()),
      mSelectorAppInfo(setup.appInfo ? *setup.appInfo : PKTCVN2_SelectorAppInfo()),
      mHome(setup.homeFolder.empty() ? sys::homeFolder() : setup.homeFolder), mMakePolling(setup.makePolling),
      mTerminate(setup.terminate) {
    if (!mMakePolling) mMakePolling = [] { return std::make_shared<PKTCVN2_ZRNP_Polling>(); };
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kUpdateBonjourRequestNotification, nullptr,
                       [this](const ns::Notification& n) { rcvUpdateBonjourRequestNotification(n); });
    center.addObserver(this, kBonjourDeviceAppearNotification, mBonjour->notificationSender(),
                       [this](const ns::Notification&) { rcvBonjourAppear(); });
    center.addObserver(this, kBonjourDeviceDisappearNotification, mBonjour->notificationSender(),
                       [this](const ns::Notification&) { rcvBonjourDisppear(); });
    // The loads come before the connection is registered below, since a refresh can arrive from
    // then on and uses the button limit and the launcher version.
    loadScanInfo();
    loadPCVSelectorPlist();
    if (const auto launcher = mSelectorAppInfo.selectorEXAppPath())
        if (const auto bundle = cf::Bundle::open(*launcher))
            if (const cf::Value version = bundle->infoDictionary().get(kBundleVersionKey); version.string())
                mLauncherVersion = *version.string();
    if (setup.serveConnection)
        mConn = launch::NamedConnectionServer::registerName(kAgentConnectionName, std::make_shared<AgentRoot>(this));
}

// Cuts off the callers first, the connection and then the notifications, and stops the threads
// after that. deletePollingThread() locks mPollingObjects_mutex itself, so the lock is taken here
// only after it returns. That call can still start replacements or keep wanted objects; the final
// stopAll() ends whatever is left.
PKTCVN2_SelectorAgent::~PKTCVN2_SelectorAgent() {
    mConn.reset();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard<std::mutex> searching(mBonjourSearching_mutex);
    bool started = false;
    deletePollingThread(started);
    if (mBonjourSearching) mBonjour->stopBonjourService();
    mBonjourSearching = false;
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    stopAll(mPollingObjects);
}

std::string PKTCVN2_SelectorAgent::selectionFilePath() const {
    return mHome + "/" + kPCVSelectorFolder + "/" + kPCVSelectorFileName;
}

// Takes the limit on polling objects from the selector's resources. A missing file, a value that
// is not a number or one outside 0 to 1000 leaves mMaxButton as it was: 1000 is accepted, 1001 is
// ignored rather than cut down.
void PKTCVN2_SelectorAgent::loadScanInfo() {
    const auto selector = mSelectorAppInfo.selectorMainAppPath();
    if (!selector) return;
    const auto root = cf::readPlistFile(*selector + kScanInfoResource);
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d || !d.get(kMaxButtonKey).isNumber()) return;
    const auto value = d.get(kMaxButtonKey).intValue();
    if (value >= 0 && value <= 1000) mMaxButton = static_cast<int>(value);
}

// Sets the flag that launch and reopen look at. It is read here once for the constructor, whereas
// setButtonArray() reads the same key again on each refresh. Without the key the flag keeps its
// initial value.
void PKTCVN2_SelectorAgent::loadPCVSelectorPlist() {
    const auto root = cf::readPlistFile(selectionFilePath());
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (d && d.contains(kSelNSUEnableKey)) mEnabledDeviceButton = intOf(d.get(kSelNSUEnableKey)) != 0;
}

// Lists the enabled devices in file order; a missing file or a disabled feature gives an empty
// list. Malformed input is handled in two ways: `continue` drops one entry or item, while `return`
// ends the reading and keeps what was collected so far. If the third item lacks its enable key,
// for example, the first two can still be listed but nothing after them is.
void PKTCVN2_SelectorAgent::setButtonArray(std::vector<WantedDevice>& devices) const {
    devices.clear();
    const auto root = cf::readPlistFile(selectionFilePath());
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d || intOf(d.get(kSelNSUEnableKey)) == 0) return;
    const cf::Array panel = d.get(kSelPanelScanKey).array();
    if (!panel) return;
    for (const cf::Value& value : panel) {
        const cf::Dictionary entry = value.dictionary();
        if (!entry) continue;
        const OptionalText dataSource = textOf(entry, kSelDataSourceKey);
        if (!dataSource || dataSource->empty()) continue;
        const cf::Array list = entry.get(kSelListKey).array();
        if (!list) return;
        const OptionalText model = textOf(entry, kSelDeviceKey);
        for (const cf::Value& itemValue : list) {
            const cf::Dictionary item = itemValue.dictionary();
            if (!item) continue;
            if (!item.contains(kSelEnableKey)) return;
            if (intOf(item.get(kSelEnableKey)) == 0) continue;
            if (!model) return;
            // The file is anyone's text: what reaches the polling and the hand-over is checked.
            WantedDevice device;
            device.model = model;
            device.mac = textOf(item, kSelMACKey);
            device.ip = textOf(item, kSelIPKey);
            device.bonjourName = textOf(item, kSelBonjourNameKey);
            device.latestAccess = textOf(item, kSelLatestAccessKey);
            if (!selection_fields::validDevice(*model)) continue;
            if (!device.mac || !selection_fields::validMAC(*device.mac)) continue;
            if (!device.ip || !selection_fields::validIP(*device.ip)) continue;
            // Without the key the device is polled by IP alone. With the key, a value that is not
            // text or not a valid name drops the item instead of turning it into an IP device.
            if (item.contains(kSelBonjourNameKey) && (!device.bonjourName || !validBonjourName(*device.bonjourName)))
                continue;
            // The access time is optional, so a bad one is forgotten and the device is kept.
            if (device.latestAccess && !selection_fields::validLatestAccess(*device.latestAccess))
                device.latestAccess.reset();
            devices.push_back(std::move(device));
        }
    }
}

// Hands over a fully configured object whose thread is not yet running; the caller starts it with
// detatchPollingThread() and adds it to mPollingObjects.
std::shared_ptr<PollingObject> PKTCVN2_SelectorAgent::makeObject(const WantedDevice& device) {
    auto object = mMakePolling();
    object->setSelectorEXBundleVersion(mLauncherVersion);
    object->setPollingInfo(device.bonjourName, device.ip, device.latestAccess, device.mac, device.model);
    object->setEventSize(kPollingEventSize);
    return object;
}

// First half of a refresh: stops the objects whose MAC is no longer wanted and replaces those
// whose Bonjour data changed. With three running, one dropped and one renamed, the count goes from
// 3 to 2 and the list from 3 to 1, then back to 2 with the replacement. `started` is set only for
// replacements and otherwise left alone.
void PKTCVN2_SelectorAgent::deletePollingThread(bool& started) {
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    if (mPollingObjects.empty()) return;
    std::vector<WantedDevice> wanted;
    setButtonArray(wanted);
    std::vector<std::shared_ptr<PollingObject>> stopping;
    std::vector<WantedDevice> replacements;
    // Counts down so that an erase does not shift the elements still to be visited.
    for (std::size_t i = mPollingObjects.size(); i-- > 0;) {
        const auto& object = mPollingObjects[i];
        const auto mac = object->getMAC();
        auto match = std::find_if(wanted.rbegin(), wanted.rend(), [&](const WantedDevice& w) { return w.mac == mac; });
        if (match != wanted.rend() && !differ(*object, *match)) continue;
        // Copied before the erase, after which the reference `object` no longer denotes this
        // element.
        stopping.push_back(object);
        mPollingObjects.erase(mPollingObjects.begin() + static_cast<std::ptrdiff_t>(i));
        if (match == wanted.rend())
            --mPollingThreadNum;
        else
            replacements.push_back(*match);  // takes the stopped one's place in the count
    }
    // The old threads are stopped before the replacements start, so that two objects do not poll
    // for the same MAC at once.
    stopAll(stopping);
    for (const WantedDevice& device : replacements) {
        auto object = makeObject(device);
        object->detatchPollingThread();
        mPollingObjects.push_back(object);
        started = true;
    }
}

// Second half of a refresh: starts an object for each wanted MAC that has none, up to the limit.
// The result says whether any device is wanted, not whether one was started;
// refreshPollingThreadAndBonjour() uses it to switch the search on or off.
bool PKTCVN2_SelectorAgent::detatchPollingThread(bool& started) {
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    std::vector<WantedDevice> wanted;
    setButtonArray(wanted);
    if (wanted.empty()) return false;
    std::vector<std::shared_ptr<PollingObject>> stopping;
    for (std::size_t j = wanted.size(); j-- > 0;) {
        const WantedDevice& device = wanted[j];
        auto running = std::find_if(mPollingObjects.rbegin(), mPollingObjects.rend(),
                                    [&](const std::shared_ptr<PollingObject>& o) { return o->getMAC() == device.mac; });
        if (running == mPollingObjects.rend()) {
            // Goes on instead of stopping, since earlier entries may already have an object to
            // compare. The walk starts at the end of the list, so with a limit of 2 and three new
            // devices the third and second start and the first does not.
            if (mPollingThreadNum >= mMaxButton) continue;
            auto object = makeObject(device);
            object->detatchPollingThread();
            mPollingObjects.push_back(object);
            ++mPollingThreadNum;
            started = true;
        } else if (differ(**running, device)) {
            // Replaced in the next refresh.
            stopping.push_back(*running);
            // A reverse iterator's base() points one past its element, so the iterator is advanced
            // first to erase the element itself.
            mPollingObjects.erase(std::next(running).base());
            --mPollingThreadNum;
        }
    }
    stopAll(stopping);
    return true;
}

void PKTCVN2_SelectorAgent::setBonjourNamesToPollingObject(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    for (const auto& object : mPollingObjects) object->setBonjourNames(names);
}

// Holds the search lock throughout, so two refreshes cannot mix their steps. The stopping pass
// comes first because it frees places under the limit for the starting pass.
bool PKTCVN2_SelectorAgent::refreshPollingThreadAndBonjour() {
    std::lock_guard<std::mutex> searching(mBonjourSearching_mutex);
    bool started = false;
    deletePollingThread(started);
    const bool result = detatchPollingThread(started);
    // New objects have missed the earlier name updates, so the current list is handed over here;
    // without a start, the Bonjour handlers keep the objects up to date.
    if (started) {
        std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
        std::lock_guard<std::mutex> names(mBonjourNames_mutex);
        for (const auto& object : mPollingObjects) object->setBonjourNames(mBonjourNames);
    }
    if (result && !mBonjourSearching) {
        mBonjour->startBonjourService();
        mBonjourSearching = true;
    } else if (!result && mBonjourSearching) {
        mBonjour->stopBonjourService();
        mBonjourSearching = false;
    }
    return result;
}

void PKTCVN2_SelectorAgent::terminate(double delay) {
    if (mTerminate)
        mTerminate(delay);
    else if (delay > 0)
        launch::AppShell::shared().terminateAfterDelay(delay);
    else
        launch::AppShell::shared().terminate();
}

void PKTCVN2_SelectorAgent::stopAgent() { terminate(kAgentStopDelaySeconds); }

// Returns false if the agent is running from another path than this one. Paths are compared, not
// processes, so a list with just this copy's own path, or no list at all, gives true.
bool PKTCVN2_SelectorAgent::awakeFromNib() {
    PKTCVN2_IsLaunchSelector launcher;
    const auto paths = launcher.launchedAppPathAtBundleIdentifier(mSelectorAppInfo.selectorAgentBundleID());
    const std::string own = launch::mainBundlePath();
    if (paths)
        for (const std::string& path : *paths)
            if (path != own) return false;
    return true;
}

void PKTCVN2_SelectorAgent::applicationDidFinishLaunching(launch::AppShell&) { didFinishLaunching(); }

void PKTCVN2_SelectorAgent::didFinishLaunching() {
    if (mEnabledDeviceButton)
        refreshPollingThreadAndBonjour();
    else
        terminate(0);
}

bool PKTCVN2_SelectorAgent::applicationShouldHandleReopen(launch::AppShell& shell, bool) {
    return handleReopen(shell.currentAppleEvent());
}

// Refreshes only if the event selects a device by Bonjour name or MAC address; the result is true
// in either case.
bool PKTCVN2_SelectorAgent::handleReopen(const launch::AppleEvent* event) {
    if (!mEnabledDeviceButton) return true;
    const PKTCVN2_LaunchAppOption option(event, false, true);
    // The device itself is in the selection file, where the launcher put it.
    if (option.isSelectDeviceAtBonjourName() || option.isSelectDeviceAtMACAddress()) refreshPollingThreadAndBonjour();
    return true;
}

bool PKTCVN2_SelectorAgent::isBrowsing() {
    std::lock_guard<std::mutex> searching(mBonjourSearching_mutex);
    return mBonjourSearching;
}

int PKTCVN2_SelectorAgent::pollingThreadNum() {
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    return mPollingThreadNum;
}

// Returns a copy of the list, made under the lock. Its shared pointers keep the objects alive even
// if a refresh removes them meanwhile.
std::vector<std::shared_ptr<PollingObject>> PKTCVN2_SelectorAgent::pollingObjects() {
    std::lock_guard<std::mutex> polling(mPollingObjects_mutex);
    return mPollingObjects;
}

std::vector<std::string> PKTCVN2_SelectorAgent::bonjourNames() {
    std::lock_guard<std::mutex> names(mBonjourNames_mutex);
    return mBonjourNames;
}

// Answers through the request's own userInfo: flag and IP are set if the name resolves, and
// nothing is written otherwise. It takes none of the agent's three locks, so it can also answer
// while a refresh waits under them for threads to stop.
void PKTCVN2_SelectorAgent::rcvUpdateBonjourRequestNotification(const ns::Notification& notification) {
    const cf::Dictionary info = notification.userInfo;
    if (!info) return;
    const cf::Value nameValue = info.get(kNotificationBonjourKey);
    const std::string* name = nameValue.string();
    if (!name) return;
    if (const OptionalText ip = mBonjour->searchIP_FromBonjourName(*name)) {
        info.set(kNotificationFlgKey, 1);
        info.set(kNotificationIPKey, *ip);
    }
}

void PKTCVN2_SelectorAgent::rcvBonjourAppear() {
    const auto devices = mBonjour->getBonjourDeviceList();
    std::vector<std::string> copy;
    {
        std::lock_guard<std::mutex> names(mBonjourNames_mutex);
        if (devices)
            for (const PKTCVN2_DeviceInfo& device : *devices)
                if (const OptionalText name = device.name())
                    if (std::find(mBonjourNames.begin(), mBonjourNames.end(), *name) == mBonjourNames.end())
                        mBonjourNames.push_back(*name);
        copy = mBonjourNames;
    }
    // Handed over after the names lock is released: the polling-objects lock comes first.
    setBonjourNamesToPollingObject(copy);
}

// Drops the names that the search no longer lists and hands the rest to the polling objects. If
// the search has no list at all, every name counts as gone and an empty list is handed over.
void PKTCVN2_SelectorAgent::rcvBonjourDisppear() {
    const auto devices = mBonjour->getBonjourDeviceList();
    std::vector<std::string> copy;
    {
        std::lock_guard<std::mutex> names(mBonjourNames_mutex);
        for (std::size_t i = mBonjourNames.size(); i-- > 0;) {
            const bool seen =
                devices && std::any_of(devices->begin(), devices->end(),
                                       [&](const PKTCVN2_DeviceInfo& d) { return d.name() == mBonjourNames[i]; });
            if (!seen) mBonjourNames.erase(mBonjourNames.begin() + static_cast<std::ptrdiff_t>(i));
        }
        copy = mBonjourNames;
    }
    setBonjourNamesToPollingObject(copy);
}
