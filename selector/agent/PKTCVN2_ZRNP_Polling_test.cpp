// The polling object against the simulated scanner, scripted per sub-command at scale 0.02: the
// cycles driven one at a time on the test's socket, and the thread for its start and its end.
#include "selector/agent/PKTCVN2_ZRNP_Polling.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/ns/notification_center.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"
#include "selector/agent/rmps_writer.h"
#include "selector/testing/agent_harness.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using agent_testing::handOverFiles;
using agent_testing::waitFor;
using zrnp_sim::Fault;
using zrnp_sim::FaultKind;

constexpr char kScanner[] = "127.0.0.2";
constexpr char kElsewhere[] = "127.0.0.3";
constexpr char kMAC[] = "00.80.92.5a.00.01";
constexpr double kScale = 0.02;

std::vector<zrnp_sim::LoggedRequest> notifies(const zrnp_sim::Responder& responder) {
    std::vector<zrnp_sim::LoggedRequest> out;
    for (const auto& r : responder.log())
        if (r.command == 0x32) out.push_back(r);
    return out;
}

std::vector<int> subCommands(const zrnp_sim::Responder& responder) {
    std::vector<int> out;
    for (const auto& r : notifies(responder)) out.push_back(r.subCommand);
    return out;
}

class Polling : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        for (const char* a : {kScanner, kElsewhere})
            if (!zrnp_sim::canBind(a, &why)) GTEST_SKIP() << "loopback address refused: " << why;
        responder_ = zrnp_testing::startResponder({zrnp_testing::scanner(kScanner, 0x01)}, why);
        if (!responder_) GTEST_SKIP() << why;
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kScale);
        sys::testing::setUserName("ab");
        sys::testing::setComputerName("cd");
        ::setenv("QL_RMPS_FOLDER", folder_.path().c_str(), 1);
        ::setenv("QL_SYSTEM_ROOT", system_.path().c_str(), 1);
        setAgentLogger([this](const std::string& line) { log_.push_back(line); });
        polling_.setPollingInfo(std::nullopt, std::string(kScanner), std::nullopt, std::string(kMAC),
                                std::string("SIM-NET1"));
        polling_.setEventSize(kPollingEventSize);
        ASSERT_EQ(polling_.renewComptureName(nullptr), 1);
    }
    void TearDown() override {
        polling_.deletePollingThread();
        setAgentLogger({});
        ::unsetenv("QL_RMPS_FOLDER");
        ::unsetenv("QL_SYSTEM_ROOT");
        sys::testing::resetAll();
    }
    // Inquire and Register, by hand.
    void registerByHand() {
        ASSERT_EQ(polling_.pollingMain(socket_.fd()), 0);
        ASSERT_EQ(polling_.pollingMain(socket_.fd()), 0);
        ASSERT_EQ(polling_.notifyState(), kStatePolling);
    }
    // A fresh scanner whose replies to one sub-command carry these statuses.
    void script(int sub, std::vector<std::uint16_t> statuses) {
        zrnp_sim::Scanner s = zrnp_testing::scanner(kScanner, 0x01);
        s.statusScript[sub] = std::move(statuses);
        std::string why;
        transport_.reset();
        responder_ = zrnp_testing::startResponder({s}, why);
        ASSERT_TRUE(responder_) << why;
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kScale);
    }
    void raiseEvent(std::uint16_t status = kNotifyStatusEvent) {
        for (std::size_t i = 0; i < 36; ++i) event_[i] = static_cast<std::uint8_t>(0x40 + i);
        ASSERT_TRUE(responder_->raiseEvent(kScanner, event_, status));
    }
    Fault notifyFault(FaultKind kind, int sub, std::uint32_t value = 0, int count = 1) {
        Fault f;
        f.kind = kind;
        f.command = 0x32;
        f.subCommand = sub;
        f.value = value;
        f.count = count;
        return f;
    }

    std::unique_ptr<zrnp_sim::Responder> responder_;
    std::unique_ptr<zrnp_testing::ScopedTransport> transport_;
    ql_testing::TempFolder folder_{"ql-rmps"};
    ql_testing::TempFolder system_{"ql-sysroot"};
    zrnp_testing::ClientSocket socket_;
    PKTCVN2_ZRNP_Polling polling_;
    std::vector<std::string> log_;
    std::uint8_t event_[36] = {};
};

TEST_F(Polling, UsualCourseRegistersThenPollsWithRisingSequenceNumbers) {
    polling_.detatchPollingThread();
    ASSERT_TRUE(waitFor([&] { return notifies(*responder_).size() >= 4; }, std::chrono::seconds(20)));
    polling_.deletePollingThread();
    const auto log = notifies(*responder_);
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0].subCommand, kNotifyInquire);
    EXPECT_EQ(log[0].stamp, 0u);
    EXPECT_EQ(log[1].subCommand, kNotifyRegister);
    EXPECT_EQ(log[1].stamp, 0u) << "registration carries the stamp held before it";
    for (std::size_t i = 2; i + 1 < log.size(); ++i) {
        EXPECT_EQ(log[i].subCommand, kNotifyPolling);
        EXPECT_EQ(log[i].stamp, 0x5EED0001u) << "the stamp of the Register reply";
    }
    EXPECT_EQ(log.back().subCommand, kNotifyCancel) << "a stop after a cycle that returned 0";
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].sequence, static_cast<int>(i + 1));
    for (const auto& r : log) EXPECT_EQ(r.hostName, r.subCommand == kNotifyEventData ? "" : "ab  cd");
    // Every cycle checks the address first.
    EXPECT_GE(responder_->requestCount(kScanner, 0x01), log.size() - 1);
    EXPECT_EQ(polling_.threadStatus(), 2);
}

TEST_F(Polling, StatusOneAtEveryStepStartsOverWithInquire) {
    for (int sub : {kNotifyInquire, kNotifyRegister, kNotifyPolling, kNotifyUpdate}) {
        SCOPED_TRACE(sub);
        PKTCVN2_ZRNP_Polling p;
        p.setPollingInfo(std::nullopt, std::string(kScanner), std::nullopt, std::string(kMAC), std::string("SIM-NET1"));
        ASSERT_EQ(p.renewComptureName(nullptr), 1);
        p.setNotifyState(static_cast<std::uint32_t>(sub == kNotifyInquire    ? kStateInquire
                                                    : sub == kNotifyRegister ? kStateRegister
                                                    : sub == kNotifyPolling  ? kStatePolling
                                                                             : kStateUpdate));
        script(sub, {kNotifyStatusRestart});  // status 1 from this sub-command only
        EXPECT_EQ(p.pollingMain(socket_.fd()), kNotifyStatusRestart);
        EXPECT_EQ(p.notifyState(), kStateInquire);
        EXPECT_EQ(subCommands(*responder_), std::vector<int>{sub});
    }
}

TEST_F(Polling, PollingStatusTwoLeadsToUpdateAndBack) {
    registerByHand();
    script(kNotifyPolling, {kNotifyStatusUpdate, 0});
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), kNotifyStatusUpdate);
    EXPECT_EQ(polling_.notifyState(), kStateUpdate);
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(polling_.notifyState(), kStatePolling);
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(subCommands(*responder_), (std::vector<int>{kNotifyPolling, kNotifyUpdate, kNotifyPolling}));
    EXPECT_EQ(notifies(*responder_)[1].applicationInfo, "Dravensholme");
}

TEST_F(Polling, AnEventWritesTheHandOverFileAndGoesBackToPolling) {
    registerByHand();
    raiseEvent();
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(polling_.notifyState(), kStatePolling);
    const auto files = handOverFiles(folder_.path());
    ASSERT_EQ(files.size(), 1u);
    const auto d = agent_testing::readPlistDictionary(folder_.path() + "/" + files[0]);
    EXPECT_EQ(d.get("DeviceName").stringValue(), "SIM-NET1");
    EXPECT_EQ(d.get("PortName").stringValue(), "0080925a0001");
    EXPECT_EQ(d.get("Connection").stringValue(), "Network");
    EXPECT_EQ(d.get("FileID").stringValue(), "PelvaZR_PushScan");
    EXPECT_FALSE(d.contains("BonjourName"));
    ASSERT_TRUE(d.get("EventData").data());
    // The event-data reply's L is 36: its bytes 4 to 35.
    EXPECT_EQ(*d.get("EventData").data(), std::vector<std::uint8_t>(event_ + 4, event_ + 36));
    const auto log = notifies(*responder_);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3].subCommand, kNotifyEventData);
    EXPECT_EQ(log[3].hostName, "");
    EXPECT_TRUE(log_.empty());
}

TEST_F(Polling, AFailingEventDataExchangeWritesNothingPausesAndStartsOver) {
    registerByHand();
    ASSERT_TRUE(responder_->addFault(kScanner, notifyFault(FaultKind::Silence, kNotifyEventData)));
    raiseEvent();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), kNotifyFailed);
    // The 20 s pause at scale 0.02.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(400));
    EXPECT_EQ(polling_.notifyState(), kStateInquire);
    EXPECT_TRUE(handOverFiles(folder_.path()).empty());
}

TEST_F(Polling, EventDataAnsweringTwoWritesInTheNextCycle) {
    registerByHand();
    script(kNotifyEventData, {kNotifyStatusUpdate});
    raiseEvent();
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), kNotifyStatusUpdate);
    EXPECT_EQ(polling_.notifyState(), kStateEventWaiting);
    EXPECT_TRUE(handOverFiles(folder_.path()).empty());
    const std::size_t exchanged = notifies(*responder_).size();
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(notifies(*responder_).size(), exchanged) << "no notify exchange in the writing cycle";
    EXPECT_EQ(handOverFiles(folder_.path()).size(), 1u);
    EXPECT_EQ(polling_.notifyState(), kStatePolling);
}

TEST_F(Polling, StatusStopEndsTheThreadWithoutCancel) {
    script(kNotifyPolling, {kNotifyStatusStop});
    polling_.detatchPollingThread();
    ASSERT_TRUE(waitFor([&] { return polling_.threadStatus() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(subCommands(*responder_), (std::vector<int>{kNotifyInquire, kNotifyRegister, kNotifyPolling}));
}

// A scanner that answers in a state we do not expect: each answer once a second at most, however
// fast it answers, and the request it refused is not repeated at once.
TEST_F(Polling, UnexpectedStatusesAreNotAnsweredBackToBack) {
    struct Row {
        int sub;
        std::uint16_t status;
    };
    for (const Row row : {Row{kNotifyInquire, 2}, Row{kNotifyInquire, 0x8000}, Row{kNotifyInquire, 0x1234},
                          Row{kNotifyRegister, 0x1234}, Row{kNotifyUpdate, 2}}) {
        SCOPED_TRACE(testing::Message() << "sub-command " << row.sub << " status " << row.status);
        script(row.sub, {row.status});
        if (row.sub == kNotifyUpdate) {
            // Registered, then Polling answers 2 for ever and Update answers 2 for ever.
            zrnp_sim::Scanner s = zrnp_testing::scanner(kScanner, 0x01);
            s.statusScript[kNotifyPolling] = {kNotifyStatusUpdate};
            s.statusScript[kNotifyUpdate] = {2};
            std::string why;
            transport_.reset();
            responder_ = zrnp_testing::startResponder({s}, why);
            ASSERT_TRUE(responder_) << why;
            transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kScale);
        }
        PKTCVN2_ZRNP_Polling p;
        p.setPollingInfo(std::nullopt, std::string(kScanner), std::nullopt, std::string(kMAC), std::string("SIM-NET1"));
        const auto start = std::chrono::steady_clock::now();
        p.detatchPollingThread();
        ASSERT_TRUE(waitFor([&] { return notifies(*responder_).size() >= 6; }, std::chrono::seconds(30)));
        p.deletePollingThread();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const double second = kScale;  // one scaled second, in real seconds
        const double seconds = std::chrono::duration<double>(elapsed).count();
        const auto log = notifies(*responder_);
        const std::size_t cycles = responder_->requestCount(kScanner, 0x01);
        EXPECT_LE(static_cast<double>(cycles), seconds / second + 1) << "address checks, one per cycle";
        // Each cycle sends one notify, two where Polling's answer leads to Update at once.
        EXPECT_LE(static_cast<double>(log.size()), 2 * (seconds / second + 1));
        const int refused = static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const auto& r) { return r.subCommand == row.sub; }));
        // The refused request waits the polling pause before it goes out again.
        EXPECT_LE(static_cast<double>(refused), seconds / (kPollingPauseSeconds * second) + 1);
    }
}

TEST_F(Polling, AStopAfterACycleThatDidNotReturnZeroSendsNoCancel) {
    script(kNotifyPolling, {kNotifyStatusWait});
    polling_.detatchPollingThread();
    ASSERT_TRUE(waitFor([&] { return notifies(*responder_).size() >= 3; }, std::chrono::seconds(20)));
    polling_.deletePollingThread();
    const auto subs = subCommands(*responder_);
    EXPECT_EQ(subs.back(), kNotifyPolling);
    EXPECT_EQ(std::count(subs.begin(), subs.end(), kNotifyCancel), 0);
}

TEST_F(Polling, AComputerNameChangeCancelsWithTheNewNameAndTheOldStamp) {
    registerByHand();
    sys::testing::setComputerName("ef");
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    const auto log = notifies(*responder_);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].subCommand, kNotifyCancel);
    EXPECT_EQ(log[2].hostName, "ab  ef");
    EXPECT_EQ(log[2].stamp, 0x5EED0001u);
    EXPECT_EQ(log[3].subCommand, kNotifyPolling);
    EXPECT_EQ(log[3].hostName, "ab  ef");
    EXPECT_EQ(polling_.notifyState(), kStateInquire);
}

TEST_F(Polling, AnUpperCaseMACMatchesTheDiscoverAnswerButNotTheFollowUp) {
    PKTCVN2_ZRNP_Polling p;
    p.setPollingInfo(std::nullopt, std::string(kScanner), std::nullopt, std::string("00.80.92.5A.00.01"),
                     std::string("SIM-NET1"));
    ASSERT_EQ(p.renewComptureName(nullptr), 1);
    EXPECT_EQ(p.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(subCommands(*responder_), std::vector<int>{kNotifyInquire});

    zrnp::TransportSetting setting = zrnp::transportSetting();
    in_addr elsewhere{};
    ::inet_pton(AF_INET, kElsewhere, &elsewhere);
    setting.targets = {elsewhere};
    zrnp::setTransportSetting(setting);
    ASSERT_TRUE(responder_->move(kScanner, kElsewhere));
    EXPECT_EQ(p.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(p.currentIP(), kScanner) << "the follow-up compares exactly";
    EXPECT_EQ(subCommands(*responder_).size(), 1u);
}

TEST_F(Polling, TheFollowUpFindsAMovedScanner) {
    registerByHand();
    zrnp::TransportSetting setting = zrnp::transportSetting();
    in_addr elsewhere{};
    ::inet_pton(AF_INET, kElsewhere, &elsewhere);
    setting.targets = {elsewhere};
    zrnp::setTransportSetting(setting);
    ASSERT_TRUE(responder_->move(kScanner, kElsewhere));
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(polling_.currentIP(), kElsewhere);
    responder_->clearLog();
    EXPECT_EQ(polling_.pollingMain(socket_.fd()), 0);
    EXPECT_EQ(responder_->requestCount(kElsewhere, 0x32), 1u) << "the next cycle polls at the new address";
}

TEST_F(Polling, ABonjourDeviceAsksTheAgentAndSendsNoDiscover) {
    PKTCVN2_ZRNP_Polling p;
    p.setPollingInfo(std::string("Scanner One"), std::string("127.0.0.9"), std::nullopt, std::string(kMAC),
                     std::string("SIM-NET1"));
    ASSERT_EQ(p.renewComptureName(nullptr), 1);
    EXPECT_TRUE(p.isBonjour());
    int asked = 0;
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kUpdateBonjourRequestNotification, &p, [&](const ns::Notification& n) {
        ++asked;
        EXPECT_EQ(n.userInfo.get(kNotificationBonjourKey).stringValue(), "Scanner One");
        EXPECT_EQ(n.userInfo.get(kNotificationIPKey).stringValue(), "127.0.0.9");
        n.userInfo.set(kNotificationFlgKey, 1);
        n.userInfo.set(kNotificationIPKey, kScanner);
    });
    EXPECT_EQ(p.pollingMain(socket_.fd()), 0);
    center.removeObserver(this);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.currentIP(), kScanner);
    EXPECT_EQ(responder_->requestCount(kScanner, 0x01), 0u);
    EXPECT_EQ(responder_->requestCount(kScanner, 0x32), 1u);
}

// The notify rows of the fault table against the polling's reply reader: a length past the
// datagram, the largest lengths, short and oversized replies are no valid reply; nothing crashes.
TEST_F(Polling, NotifyFaultRowsGiveNoValidReplyAndNoCrash) {
    struct Row {
        const char* name;
        FaultKind kind;
        std::uint32_t value;
        std::uint16_t expected;
    };
    const Row rows[] = {
        {"L past the datagram", FaultKind::InterruptLength, 1000, kNotifyFailed},
        {"L = 0xFFFFFFF0", FaultKind::InterruptLength, 0xFFFFFFF0u, kNotifyFailed},
        {"L one past the datagram", FaultKind::InterruptLength, 41, kNotifyFailed},
        {"L = 0", FaultKind::InterruptLength, 0, 0},
        {"15 bytes", FaultKind::Short, 15, kNotifyFailed},
        {"header alone", FaultKind::Short, 16, kNotifyFailed},
        {"cut in the stamp", FaultKind::Oversize, 22, kNotifyFailed},
        {"oversized", FaultKind::Oversize, 400, kNotifyFailed},
        {"error 7", FaultKind::Error, 7, kNotifyFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int sub : {kNotifyInquire, kNotifyPolling}) {
            responder_->clearFaults();
            ASSERT_TRUE(responder_->addFault(kScanner, notifyFault(row.kind, sub, row.value, zrnp_sim::kAlways)));
            if (sub == kNotifyInquire) {
                EXPECT_EQ(polling_.notify_Inquire(socket_.fd()), row.expected);
            } else {
                raiseEvent();
                EXPECT_EQ(polling_.notify_Polling(socket_.fd(), 0), row.expected == 0 ? kNotifyStatusOK : row.expected);
            }
        }
    }
    // An event whose Polling reply holds fewer than 36 bytes keeps the rest zero; the event data's
    // L decides the hand-over's length, capped at 252.
    responder_->clearFaults();
    ASSERT_TRUE(responder_->addFault(kScanner, notifyFault(FaultKind::InterruptLength, kNotifyPolling, 8)));
    raiseEvent();
    EXPECT_EQ(polling_.notify_Polling(socket_.fd(), 0), kNotifyStatusOK);
    const auto data = polling_.eventData();
    ASSERT_EQ(data.size(), 32u);
    EXPECT_EQ(data[0], event_[4]);
    EXPECT_EQ(data[3], event_[7]);
    EXPECT_EQ(data[4], 0);
}

// Exact bytes: the test's own socket stands at the scanner's address and answers nothing.
class PollingRequests : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!zrnp_sim::canBind(kScanner, &why)) GTEST_SKIP() << why;
        device_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        ::inet_pton(AF_INET, kScanner, &at.sin_addr);
        ASSERT_EQ(::bind(device_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        socklen_t len = sizeof at;
        ::getsockname(device_, reinterpret_cast<sockaddr*>(&at), &len);
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(ntohs(at.sin_port), kScale);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        polling_.setPollingInfo(std::nullopt, std::string(kScanner), std::nullopt, std::string(kMAC),
                                std::string("SIM-NET1"));
        polling_.setClock([] { return std::time_t{1797528605}; });  // 2026-12-17 17:30:05 UTC
    }
    void TearDown() override {
        if (device_ >= 0) ::close(device_);
        ::unsetenv("TZ");
        ::tzset();
        sys::testing::resetAll();
    }
    std::vector<std::uint8_t> received() {
        std::vector<std::uint8_t> bytes(512);
        const ssize_t n = ::recv(device_, bytes.data(), bytes.size(), MSG_DONTWAIT);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }
    // A request as the table lays it out.
    static std::vector<std::uint8_t> expected(std::uint16_t sequence, std::uint16_t sub, std::uint32_t stamp,
                                              const std::vector<std::uint8_t>& host,
                                              const std::vector<std::uint8_t>& interrupt, const std::string& app) {
        std::vector<std::uint8_t> b = {'Z', 'R', 'N', 'P', 0x02, 0x32, 0, 0};
        auto put16 = [&](std::uint32_t v) {
            b.push_back(static_cast<std::uint8_t>(v >> 8)), b.push_back(static_cast<std::uint8_t>(v));
        };
        auto put32 = [&](std::uint32_t v) { put16(v >> 16), put16(v & 0xFFFF); };
        put16(sequence);
        put16(0);
        put32(static_cast<std::uint32_t>(100 + app.size()));
        put16(sub);
        put16(0);
        put32(stamp);
        std::vector<std::uint8_t> h = host;
        h.resize(64, 0);
        b.insert(b.end(), h.begin(), h.end());
        put32(20);
        std::vector<std::uint8_t> i = interrupt;
        i.resize(20, 0);
        b.insert(b.end(), i.begin(), i.end());
        put32(static_cast<std::uint32_t>(app.size()));
        b.insert(b.end(), app.begin(), app.end());
        return b;
    }
    static std::vector<std::uint8_t> utf16be(const std::u16string& s) {
        std::vector<std::uint8_t> b;
        for (char16_t c : s) b.push_back(static_cast<std::uint8_t>(c >> 8)), b.push_back(static_cast<std::uint8_t>(c));
        return b;
    }

    int device_ = -1;
    std::unique_ptr<zrnp_testing::ScopedTransport> transport_;
    zrnp_testing::ClientSocket socket_;
    PKTCVN2_ZRNP_Polling polling_;
};

TEST_F(PollingRequests, EveryRequestHasTheTablesBytes) {
    sys::testing::setUserName("ab");
    sys::testing::setComputerName("cd");
    ASSERT_EQ(polling_.renewComptureName(nullptr), 1);
    const auto host = utf16be(u"ab  cd");
    ASSERT_EQ(host.size(), 12u);
    EXPECT_EQ(polling_.notify_Inquire(socket_.fd()), kNotifyFailed);
    EXPECT_EQ(received(), expected(1, 0, 0, host, {}, ""));
    EXPECT_EQ(polling_.notify_Register(socket_.fd(), 0), kNotifyFailed);
    EXPECT_EQ(received(), expected(2, 1, 0, host, {}, ""));
    EXPECT_EQ(polling_.notify_Polling(socket_.fd(), 0), kNotifyFailed);
    EXPECT_EQ(received(), expected(3, 2, 0, host, {}, std::string("20261217173005\0\0", 16)));
    EXPECT_EQ(polling_.notify_Update(socket_.fd(), 0), kNotifyFailed);
    EXPECT_EQ(received(), expected(4, 3, 0, host, {}, "Dravensholme"));
    EXPECT_EQ(polling_.notify_Cancel(socket_.fd(), 0), kNotifyFailed);
    EXPECT_EQ(received(), expected(5, 4, 0, host, {}, ""));
}

TEST_F(PollingRequests, TheHostNameIsCutAt32UnitsWithoutSplittingAPair) {
    // 28 + 2 blanks + "c", then a pair at units 31 and 32: 40 characters, 41 units.
    sys::testing::setUserName(std::string(28, 'u'));
    sys::testing::setComputerName("c\xF0\x9F\x98\x80xxxxxxxx");
    ASSERT_EQ(polling_.renewComptureName(nullptr), 1);
    std::u16string units = std::u16string(28, u'u') + u"  c";
    ASSERT_EQ(units.size(), 31u);
    EXPECT_EQ(polling_.notify_Inquire(socket_.fd()), kNotifyFailed);
    EXPECT_EQ(received(), expected(1, 0, 0, utf16be(units), {}, ""));

    std::uint8_t field[64];
    buildHostNameField(std::string(28, 'u') + "  \xF0\x9F\x98\x80", field);  // the pair ends at unit 32: kept
    EXPECT_EQ(std::vector<std::uint8_t>(field + 60, field + 64), (std::vector<std::uint8_t>{0xD8, 0x3D, 0xDE, 0x00}));
}

}  // namespace
