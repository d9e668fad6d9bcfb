// The selector's control of the agent: its named connection, its start from the launcher bundle
// and its stop. Main thread only; the waits are bounded.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/launch/connection.h"
#include "selector/agent/agent_connection.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

// Starts, refreshes and stops the agent over a single connection that is opened by the first
// message and replaced once it is dead. startAgent and stopAgent look for the process by bundle
// ID, launch it or send it a message, and then poll until it has appeared or gone. While
// mPanelScanEnable is off, refreshing and starting succeed without doing anything, but stopping
// still works.
std::atomic<double> waitLimit{kAgentStateWaitSeconds};

}  // namespace

void PKTCVN2_SelectorMain::setAgentWaitLimit(double seconds) {
    // Zero or a negative value restores the default limit.
    waitLimit.store(seconds > 0 ? seconds : kAgentStateWaitSeconds);
}
double PKTCVN2_SelectorMain::agentWaitLimit() { return waitLimit.load(); }

bool PKTCVN2_SelectorMain::retainConnectionToAgent() {
    auto connection = launch::ConnectionProxy::connection(kAgentConnectionName);
    if (!connection) return false;
    mConnectionToAgent = connection;
    // Tied to this one connection object, so the observer has to be removed with the same pointer
    // before the connection is let go.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, launch::kConnectionDidDieNotification, connection.get(),
        [this](const ns::Notification& n) { rcvNSConnectionDidDieNotification(n); });
    return true;
}

void PKTCVN2_SelectorMain::releaseConnectionToAgent() {
    if (!mConnectionToAgent) return;
    // Naming the notification and the object leaves this object's other observers, such as the one
    // for device list updates, in place.
    ns::NotificationCenter::defaultCenter().removeObserver(this, launch::kConnectionDidDieNotification,
                                                           mConnectionToAgent.get());
    mConnectionToAgent.reset();
}

void PKTCVN2_SelectorMain::rcvNSConnectionDidDieNotification(const ns::Notification&) {
    // The connection's own state decides, so a late notice about an earlier one does not drop a
    // valid successor.
    if (mConnectionToAgent && !mConnectionToAgent->isValid()) releaseConnectionToAgent();
}

bool PKTCVN2_SelectorMain::sendMessageToAgent(std::int32_t message) {
    // A dead connection is dropped first, so that the next line opens a new one.
    if (mConnectionToAgent && !mConnectionToAgent->isValid()) releaseConnectionToAgent();
    if (!mConnectionToAgent && !retainConnectionToAgent()) return false;
    // This copy keeps the proxy alive through the calls below even if the member is reset
    // meanwhile.
    const std::shared_ptr<launch::ConnectionProxy> proxy = mConnectionToAgent;
    switch (message) {
    case kAgentMessageRefresh:
        if (!proxy->respondsTo(kAgentRefreshMethod, kAgentCallTimeoutSeconds)) return false;
        return proxy->invoke(kAgentRefreshMethod, kAgentCallTimeoutSeconds);
    case kAgentMessageRefreshAndStop: {
        // The agent's end is expected here, so its death notice is no longer wanted.
        ns::NotificationCenter::defaultCenter().removeObserver(this, launch::kConnectionDidDieNotification,
                                                               proxy.get());
        // The refresh is optional: whether it works or not, only the stop call decides the result.
        if (proxy->respondsTo(kAgentRefreshMethod, kAgentCallTimeoutSeconds))
            proxy->invoke(kAgentRefreshMethod, kAgentCallTimeoutSeconds);
        const bool stopped = proxy->respondsTo(kAgentStopMethod, kAgentCallTimeoutSeconds) &&
                             proxy->invoke(kAgentStopMethod, kAgentCallTimeoutSeconds);
        mConnectionToAgent.reset();
        return stopped;
    }
    default: return false;
    }
}

bool PKTCVN2_SelectorMain::refreshPollingThreadAndBonjour() {
    if (!mPanelScanEnable) return true;
    return sendMessageToAgent(kAgentMessageRefresh);
}

bool PKTCVN2_SelectorMain::waitUntilAgentState(std::int32_t state) {
    PKTCVN2_IsLaunchSelector launcher;
    const std::string agent = mSelectorAppInfo.selectorAgentBundleID();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(agentWaitLimit());
    for (;;) {
        // State 1 waits for the agent to run, any other for it to be gone. The check comes before
        // the deadline, so even a tiny limit gets one look.
        if (launcher.isLaunchAppAtBundleIdentifier(agent) == (state == 1)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kAgentStateStepMs));
    }
}

bool PKTCVN2_SelectorMain::startAgent() {
    if (!mPanelScanEnable) return true;
    PKTCVN2_IsLaunchSelector launcher;
    // An agent that already runs is refreshed instead of launched a second time.
    if (launcher.isLaunchAppAtBundleIdentifier(mSelectorAppInfo.selectorAgentBundleID()))
        return sendMessageToAgent(kAgentMessageRefresh);
    const auto path = mSelectorAppInfo.selectorAgentAppPath();
    if (!path || !launcher.launchApplicationWithPath(*path, 0, 1)) return false;
    return waitUntilAgentState(1);
}

bool PKTCVN2_SelectorMain::stopAgent() {
    PKTCVN2_IsLaunchSelector launcher;
    if (!launcher.isLaunchAppAtBundleIdentifier(mSelectorAppInfo.selectorAgentBundleID())) return true;
    // If the agent does not accept the stop, there is no wait for it to go.
    if (!sendMessageToAgent(kAgentMessageRefreshAndStop)) return false;
    return waitUntilAgentState(0);
}
