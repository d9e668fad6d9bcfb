// The button-stopper messages: no application, a test stopper on the registered name's socket,
// and the close message with nothing running; waits on the fake clock.
#include "devices/lld/buttons/button_stopper.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// A stopper listening on the registered name: answers each message with `answer` and keeps what
// it received.
class TestStopper {
public:
    // The socket is bound and listening before the thread starts, so a client that connects as
    // soon as the constructor returns is queued in the backlog even if the thread has not reached
    // accept yet.
    TestStopper(const std::string& path, std::int32_t answer) : path_(path), answer_(answer) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        thread_ = std::thread([this] { serveOne(); });
    }
    // The order matters: the shutdown wakes an accept that is still blocked, which lets the join
    // return. The descriptor is closed after the join, so the thread never works on a closed or
    // reused number. The unlink frees the path, because a bind to an existing socket file fails
    // and the next stopper uses the same path.
    ~TestStopper() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    // The serving thread fills these before it sends its answer, so a test reads them once the
    // message call has returned that answer.
    std::string method, name;

private:
    // Handles a single connection with a single message. If the length or the body does not arrive
    // in full, the connection is closed without an answer and the names stay empty.
    void serveOne() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        std::uint8_t head[4];
        if (::recv(fd, head, 4, MSG_WAITALL) == 4) {
            // The length is big-endian: the bytes 00 00 01 2C give 300.
            const std::uint32_t n = std::uint32_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
            std::string body(n, '\0');
            if (n < 65536 && ::recv(fd, body.data(), n, MSG_WAITALL) == static_cast<ssize_t>(n)) {
                if (auto v = cf::readPlist(body); v && v->kind() == cf::Kind::Dictionary) {
                    method = v->dictionary().get(kStopperMethodKey).stringValue();
                    name = v->dictionary().get(kStopperArgumentKey).dictionary().get(kTwainDsNameKey).stringValue();
                }
            }
            // The unsigned copy makes the shifts well defined for negative answers: -2 becomes
            // 0xFFFFFFFE and travels as FF FF FF FE.
            const auto a = static_cast<std::uint32_t>(answer_);
            const std::uint8_t out[4] = {std::uint8_t(a >> 24), std::uint8_t(a >> 16), std::uint8_t(a >> 8),
                                         std::uint8_t(a)};
            ::send(fd, out, 4, MSG_NOSIGNAL);
        }
        ::close(fd);
    }

    std::string path_;
    int listener_ = -1;
    std::int32_t answer_;
    std::thread thread_;
};

class ButtonStopperMessages : public ::testing::Test {
protected:
    ButtonStopperMessages() {
        setButtonStopperFolder(folder.path());
        setButtonStopperApplicationPath(folder / "PKTBS.app");
        // This launcher counts its calls and claims success without starting anything, so a test
        // that wants an answer must have its own TestStopper listening.
        setButtonStopperLauncher([this](const std::string&) {
            ++launches;
            return true;
        });
    }
    // The settings outlive the fixture and the launcher holds a pointer to it, so they are reset
    // here, before the members are destroyed.
    ~ButtonStopperMessages() override {
        setButtonStopperFolder({});
        setButtonStopperApplicationPath({});
        setButtonStopperLauncher({});
    }
    // An empty folder at the configured path is enough to count as an installed application.
    void installApplication() { std::filesystem::create_directories(folder / "PKTBS.app"); }

    ql_testing::TempFolder folder;
    ns::ManualClock clock;
    // Declared after the clock it refers to, so it is destroyed first.
    ns::ScopedClock scoped{clock};
    std::atomic<int> launches{0};
};

TEST_F(ButtonStopperMessages, WithoutTheApplicationBothAnswerZeroAtOnce) {
    EXPECT_EQ(sendOpenEventToPKTBS(nullptr), 0);
    EXPECT_EQ(sendCloseEventToPKTBS(nullptr), 0);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(clock.elapsed(), ns::Clock::Duration{0});
}

// The launcher reports success but no socket appears. The fake clock must therefore show the full
// 10 s of waiting, with one more second allowed for the once-a-second polling.
TEST_F(ButtonStopperMessages, AnApplicationThatNeverRegistersIsGivenUpAfterTheLimit) {
    installApplication();
    EXPECT_EQ(sendOpenEventToPKTBS(nullptr), 0);
    EXPECT_EQ(launches, 1);
    EXPECT_GE(clock.elapsed(), kStopperConnectLimit);
    EXPECT_LE(clock.elapsed(), kStopperConnectLimit + 1s);
}

TEST_F(ButtonStopperMessages, TheStopperReceivesTheNameAndItsAnswerIsReturned) {
    installApplication();
    {
        TestStopper stopper(buttonStopperSocketPath(), 7);
        EXPECT_EQ(sendOpenEventToPKTBS(nullptr), 7);
    }
    // The answer travels as 32 bits; the I/O layer passes on its low 16, sign-extended.
    {
        // 0x1FFFF needs 17 bits; cut to its low 16 and sign-extended it would be -1. Calling
        // SendCloseTWAINDSEvent directly shows that the full value comes back at this level.
        TestStopper stopper(buttonStopperSocketPath(), 0x1FFFF);
        EXPECT_EQ(SendCloseTWAINDSEvent([] {
                      cf::Dictionary d;
                      d.set(kTwainDsNameKey, kTwainDsName);
                      return d;
                  }()),
                  0x1FFFF);
        EXPECT_EQ(stopper.method, std::string(kCloseEventSelector));
        EXPECT_EQ(stopper.name, std::string(kTwainDsName));
    }
}

TEST_F(ButtonStopperMessages, TheOpenMessageCarriesTheDataSourceName) {
    installApplication();
    std::string method, name;
    {
        TestStopper stopper(buttonStopperSocketPath(), -2);
        EXPECT_EQ(sendOpenEventToPKTBS(nullptr), -2);
        // The received values are copied out because the stopper is gone after this block.
        method = stopper.method;
        name = stopper.name;
    }
    EXPECT_EQ(method, std::string(kOpenEventSelector));
    EXPECT_EQ(name, "Tavoline 7300K");
}

}  // namespace
