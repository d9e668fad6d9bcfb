/*
 * Runs server and proxy in one process, over sockets in a temporary runtime folder. The fixture
 * marks the test thread as the main thread, so requests are served only while a test runs the main
 * loop on it. One test runs that loop while a second thread calls, another leaves it idle to force
 * a timeout. The others cover a server that goes and a peer of another user.
 */
#include "platform/launch/connection.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/launch/channel.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"

namespace launch {
namespace {

// Responds to "refresh" alone and answers with its argument plus one, so 42 for 41 shows that the
// value crossed in both directions.
class Registrar : public ConnectionRoot {
public:
    bool respondsTo(const std::string& method) const override { return method == "refresh"; }
    cf::Value invoke(const std::string&, const cf::Value& argument) override {
        onMain = ns::MainThread::isMainThread();
        ++calls;
        return cf::Value(argument.intValue() + 1);
    }
    std::atomic<bool> onMain{false};
    std::atomic<int> calls{0};
};

class NamedConnection : public ::testing::Test {
protected:
    // The variable has to be set before a name is registered or looked up, since the sockets live
    // below that folder.
    void SetUp() override {
        ::chmod(runtime_.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        ns::MainThread::markMainThread();
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    ql_testing::TempFolder runtime_{"ql-ipc-rt"};
    std::shared_ptr<Registrar> root_ = std::make_shared<Registrar>();
};

TEST_F(NamedConnection, ServesCallsOnTheServersMainLoop) {
    auto server = NamedConnectionServer::registerName("Registrar", root_);
    ASSERT_TRUE(server);
    EXPECT_FALSE(NamedConnectionServer::registerName("Registrar", root_)) << "a live server holds the name";
    EXPECT_FALSE(ConnectionProxy::connection("Nobody"));
    std::atomic<bool> done{false};
    bool responds = false, other = true, invoked = false, unknown = true;
    cf::Value result;
    // The proxy's calls block until a reply comes. Made on the main thread they would hold up the
    // loop that serves them.
    std::thread client([&] {
        auto proxy = ConnectionProxy::connection("Registrar");
        if (proxy) {
            responds = proxy->respondsTo("refresh");
            other = proxy->respondsTo("format");
            invoked = proxy->invoke("refresh", 5, &result, cf::Value(41));
            unknown = proxy->invoke("format", 5);
        }
        // Set before the wake, so that the loop finds its condition true when it looks again.
        done = true;
        ns::RunLoop::main().wake();
    });
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return done.load(); }, 20));
    // The client's plain variables are read only after the join, which orders its writes before
    // these reads.
    client.join();
    EXPECT_TRUE(responds);
    EXPECT_FALSE(other);
    EXPECT_TRUE(invoked);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(result.intValue(), 42);
    EXPECT_TRUE(root_->onMain);
    EXPECT_EQ(root_->calls.load(), 1);
}

TEST_F(NamedConnection, AServerThatNeverAnswersTimesOut) {
    auto server = NamedConnectionServer::registerName("Silent", root_);
    ASSERT_TRUE(server);
    auto proxy = ConnectionProxy::connection("Silent");
    ASSERT_TRUE(proxy);
    // The main loop does not run, so the request is never served.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(proxy->invoke("refresh", 0.3));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.3);
    EXPECT_LT(waited, 3);
    // Running out of time does not count as the server's death: the proxy stays usable.
    EXPECT_TRUE(proxy->isValid());
}

TEST_F(NamedConnection, AServerThatGoesPostsTheDeathNotification) {
    auto server = NamedConnectionServer::registerName("Going", root_);
    ASSERT_TRUE(server);
    auto proxy = ConnectionProxy::connection("Going");
    ASSERT_TRUE(proxy);
    std::atomic<int> deaths{0};
    int observer = 0;
    // The handler refers to locals of this test, so the observer is removed before they go out of
    // scope.
    ns::NotificationCenter::defaultCenter().addObserver(&observer, kConnectionDidDieNotification, proxy.get(),
                                                        [&](const ns::Notification&) {
                                                            EXPECT_TRUE(ns::MainThread::isMainThread());
                                                            ++deaths;
                                                        });
    server.reset();
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return deaths.load() > 0; }, 5));
    EXPECT_FALSE(proxy->isValid());
    EXPECT_FALSE(proxy->invoke("refresh", 1));
    ns::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(NamedConnection, RefusesAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another uid";
    auto server = NamedConnectionServer::registerName("Guarded", root_);
    ASSERT_TRUE(server);
    // Opens the folders and the socket to everyone, so that file permissions do not stop the child
    // and the refusal has to come from the server.
    const std::string folder = runtime_.path() + "/ipc";
    const std::string path = folder + "/Guarded.sock";
    ::chmod(runtime_.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod(path.c_str(), 0777);
    const pid_t child = ::fork();
    // Exit codes tell the outcomes apart: 0 when the server closed the connection, 1 for data or
    // an error, 2 when the user could not be changed, 3 when connecting failed.
    if (child == 0) {
        // The group goes first: once the uid is no longer root, the gid cannot be changed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) ::_exit(3);
        char byte;
        ::_exit(::recv(fd, &byte, 1, 0) == 0 ? 0 : 1);  // closed on us
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ::chmod(runtime_.path().c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server->refusedPeers(), 1);
}

}  // namespace
}  // namespace launch
