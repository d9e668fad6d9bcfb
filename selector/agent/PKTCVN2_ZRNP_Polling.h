// Push-scan polling: one object per panel-scan scanner, with a thread of its own that registers the
// computer with the scanner by ZRNP notify exchanges, asks every 4 s whether a panel scan waits,
// and for one writes the hand-over file and launches the scanning application.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

// The address request a Bonjour device's thread posts; the agent answers in the same userInfo.
inline constexpr char kUpdateBonjourRequestNotification[] = "PKTCV2_UpdateBonjourRequest";
inline constexpr char kNotificationFlgKey[] = "Notification_Flg";
inline constexpr char kNotificationBonjourKey[] = "Notification_Bonjour";
inline constexpr char kNotificationIPKey[] = "Notification_IP";

// Notify sub-commands.
enum NotifySubCommand : std::uint16_t {
    kNotifyInquire = 0,
    kNotifyRegister = 1,
    kNotifyPolling = 2,
    kNotifyUpdate = 3,
    kNotifyCancel = 4,
    kNotifyEventData = 5,
};

// mNotifyState: the next step.
enum NotifyState : std::uint32_t {
    kStateInquire = 0,
    kStateRegister = 1,
    kStatePolling = 2,
    kStateUpdate = 3,
    kStateEventWaiting = 4,
};

// Reply statuses the polling acts on, and the result of an exchange that failed.
inline constexpr std::uint16_t kNotifyStatusOK = 0;
inline constexpr std::uint16_t kNotifyStatusRestart = 1;
inline constexpr std::uint16_t kNotifyStatusUpdate = 2;
inline constexpr std::uint16_t kNotifyStatusWait = 3;
inline constexpr std::uint16_t kNotifyStatusStop = 256;
inline constexpr std::uint16_t kNotifyStatusEvent = 0x8000;
inline constexpr std::uint16_t kNotifyFailed = 0xFFFF;

inline constexpr std::uint32_t kPollingEventSize = 32;
inline constexpr std::size_t kPollingIntDataBytes = 256;
inline constexpr std::size_t kPollingIntDataUsed = 36;
inline constexpr std::size_t kPollingEventDataMax = 252;
inline constexpr std::size_t kNotifyReplyBufferSize = 300;
inline constexpr std::size_t kNotifyHostNameUnits = 32;
inline constexpr char kUpdateApplicationInfo[] = "Dravensholme";  // 12 bytes, no terminator
inline constexpr std::size_t kPollingApplicationInfoBytes = 16;

// Pauses of the cycle, in 1-second steps (scaled by the transport setting).
inline constexpr int kPollingPauseSeconds = 4;
inline constexpr int kWaitPauseSeconds = 10;
inline constexpr int kFailurePauseSeconds = 20;
inline constexpr int kBonjourRetrySeconds = 1;
inline constexpr int kMinCycleSeconds = 1;  // between two cycles to one device
inline constexpr int kStopWaitStepMs = 10;

// The host-name field: UTF-16 code units of the text, at most 32, each big-endian, zero-padded to
// 64 bytes; a surrogate pair that would be split at the cut is left out whole.
void buildHostNameField(const std::string& utf8, std::uint8_t field[kZrnpHostNameBytes]);

// A notify reply as the polling reads it: the status, the stamp and the interrupt data of its
// length field. nullopt when the reply is shorter than 28 bytes or its data would reach past it.
struct NotifyReply {
    std::uint16_t status = 0;
    std::uint32_t stamp = 0;
    std::uint32_t interruptLength = 0;
    const std::uint8_t* interruptData = nullptr;
};
std::optional<NotifyReply> readNotifyReply(const std::uint8_t* reply, std::size_t received);

// What the agent uses of a polling object; tests put fakes in its place.
class PollingObject {
public:
    virtual ~PollingObject() = default;
    virtual void setPollingInfo(const std::optional<std::string>& bonjourName, const std::optional<std::string>& ip,
                                const std::optional<std::string>& latestAccess, const std::optional<std::string>& mac,
                                const std::optional<std::string>& model) = 0;
    virtual void setEventSize(std::uint32_t size) = 0;
    virtual void setSelectorEXBundleVersion(const std::optional<std::string>& version) = 0;
    virtual void setBonjourNames(const std::vector<std::string>& names) = 0;
    virtual std::optional<std::string> getBonjourName() const = 0;
    virtual std::optional<std::string> getMAC() const = 0;
    virtual bool isBonjour() const = 0;
    virtual void detatchPollingThread() = 0;
    // Sets the stop flag and returns at once, so that many objects stop side by side.
    virtual void requestStop() = 0;
    // Sets the stop flag and returns once the thread has ended (at once when none was started).
    virtual void deletePollingThread() = 0;
};

class PKTCVN2_ZRNP_Polling : public PollingObject {
public:
    PKTCVN2_ZRNP_Polling();
    ~PKTCVN2_ZRNP_Polling() override;
    PKTCVN2_ZRNP_Polling(const PKTCVN2_ZRNP_Polling&) = delete;
    PKTCVN2_ZRNP_Polling& operator=(const PKTCVN2_ZRNP_Polling&) = delete;

    void setPollingInfo(const std::optional<std::string>& bonjourName, const std::optional<std::string>& ip,
                        const std::optional<std::string>& latestAccess, const std::optional<std::string>& mac,
                        const std::optional<std::string>& model) override;
    void setEventSize(std::uint32_t size) override { mEventSize = size; }
    void setSelectorEXBundleVersion(const std::optional<std::string>& version) override { mBundleVersion = version; }
    void setBonjourNames(const std::vector<std::string>& names) override;
    std::optional<std::string> getBonjourName() const override { return mBonjourName; }
    std::optional<std::string> getMAC() const override { return mMAC; }
    bool isBonjour() const override { return mBonjourSearch; }
    void detatchPollingThread() override;
    void requestStop() override { mStopFlg.store(true); }
    void deletePollingThread() override;

    // The wall clock of the application-info time and the hand-over name (tests fix it).
    void setClock(std::function<std::time_t()> clock);

    // Internal steps, public for the tests that drive them one by one on their own socket.
    std::uint16_t pollingMain(int socket);
    std::uint16_t notify_Inquire(int socket);
    std::uint16_t notify_Register(int socket, int option);
    std::uint16_t notify_Polling(int socket, int option);
    std::uint16_t notify_Update(int socket, int option);
    std::uint16_t notify_Cancel(int socket, int option);
    // 1 on success with *output 0 (unchanged), 1 (changed) or 2 (first time); 0 without a name.
    int renewComptureName(int* output);
    // Writes the hand-over file of the latest event; false (logged) when none was written.
    bool saveRMPSFile();
    // The file, then the scanning application when the file is there and the registry passes.
    void handOverEvent();
    // The registered scanning application of the model when it passes the launch guard.
    std::optional<std::string> getDravensholmePath() const;
    bool isDravensholmeInstalled() const { return getDravensholmePath().has_value(); }
    bool launchDravensholme();
    // The MAC text without its dots; none unless it is six pairs of hex digits joined by ".".
    static std::optional<std::string> convMACtoNoDot(const std::optional<std::string>& mac);
    // "%d%02d%02d%02d%02d%02d" of the local time; none when the time cannot be converted.
    std::optional<std::string> getCurDateTimeString2() const;

    std::uint32_t notifyState() const { return mNotifyState.load(); }
    void setNotifyState(std::uint32_t state) { mNotifyState.store(state); }
    std::uint32_t stamp() const { return mStamp; }
    std::uint16_t packetID() const { return mPacketID; }
    std::uint8_t threadStatus() const { return mThreadStatus.load(); }
    std::string currentIP() const;
    std::vector<std::uint8_t> eventData() const;
    std::vector<std::string> bonjourNames() const;

private:
    void startPolling();
    // One notify exchange: -1 no valid reply, else 0 with the reply in `reply`.
    bool exchange(int socket, std::uint16_t subCommand, std::uint32_t stamp, const std::uint8_t* hostName,
                  const std::uint8_t interruptData[kZrnpNotifyInterruptLength], const std::uint8_t* applicationInfo,
                  std::uint32_t applicationInfoLength, std::vector<std::uint8_t>& reply, NotifyReply& read);
    std::uint16_t simpleNotify(int socket, std::uint16_t subCommand, std::uint32_t stamp, const std::uint8_t* appInfo,
                               std::uint32_t appInfoLength, NotifyReply* read = nullptr);
    // Address checks of a cycle: true to go on with the exchange.
    bool checkAddress(int socket, bool& cycleDone);
    bool getIP_FromBonjourName();
    // Follow-up by MAC: 1 found (or stopped), 0 not found.
    int tsuiju();
    void setIP(const std::string& ip);
    void sleep(int seconds);

    std::atomic<bool> mStopFlg{false};
    std::atomic<std::uint8_t> mThreadStatus{0};
    std::uint32_t mStamp = 0;
    std::atomic<std::uint32_t> mNotifyState{kStateInquire};
    std::uint8_t mIntData[kPollingIntDataBytes] = {};
    std::uint32_t mIntDataSize = 0;
    std::uint16_t mPacketID = 0;
    std::optional<std::string> mBonjourName;
    std::string mIP;
    mutable std::mutex mIP_mutex;  // the thread writes it, tests read it
    std::optional<std::string> mLatestAccess;
    std::optional<std::string> mMAC;
    std::optional<std::string> mMDL;
    std::vector<std::string> mBonjourNames;
    mutable std::mutex mBonjourNames_mutex;
    bool mBonjourSearch = false;
    std::uint32_t mEventSize = kPollingEventSize;
    std::uint8_t mCName[kZrnpHostNameBytes] = {};
    std::optional<std::string> mBundleVersion;
    std::uint16_t mRegisterStringSizeUnicode = 0;
    std::optional<std::string> mHostName;

    std::vector<std::uint8_t> mReply;  // the latest simple notify reply (polling thread only)
    std::function<std::time_t()> mClock;
    PKTCVN2_ZRNP_Transfer mTransfer;
    std::thread mThread;
};
