#include "platform/launch/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/launch/channel.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// A private runtime folder for one test, as $XDG_RUNTIME_DIR.
class ScopedRuntime {
public:
    ScopedRuntime() : folder_("ql-launch-rt") {
        ::chmod(folder_.path().c_str(), 0700);
        const char* old = ::getenv("XDG_RUNTIME_DIR");
        if (old) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    ~ScopedRuntime() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    const std::string& path() const { return folder_.path(); }

private:
    ql_testing::TempFolder folder_;
    std::optional<std::string> old_;
};

using ql_testing::writeFile;

std::string infoPlist(const std::string& id, const std::string& exe) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           id +
           "</string>"
           "<key>CFBundleExecutable</key><string>" +
           exe + "</string></dict></plist>\n";
}

// A bundle whose executable is a plain file (the fake spawner never runs it).
std::string makeBundle(const std::string& folder, const std::string& name, const std::string& id) {
    const std::string path = folder + "/" + name + ".app";
    writeFile(path + "/Contents/Info.plist", infoPlist(id, name));
    writeFile(path + "/Contents/Linux/" + name, "#!/bin/false\n");
    ::chmod((path + "/Contents/Linux/" + name).c_str(), 0755);
    return path;
}

class RecordingSpawner : public Spawner {
public:
    pid_t spawn(const SpawnRequest& request) override {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        events.push_back(request.eventFd >= 0 ? readFrame(request.eventFd, 1) : std::nullopt);
        return 4242;
    }
    std::mutex mutex;
    std::vector<SpawnRequest> requests;
    std::vector<std::optional<std::string>> events;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { setSpawner(spawner_); }
    void TearDown() override { setSpawner(nullptr); }
    ScopedRuntime runtime_;
    ql_testing::TempFolder apps_{"ql-launch-apps"};
    std::shared_ptr<RecordingSpawner> spawner_ = std::make_shared<RecordingSpawner>();
};

TEST_F(LaunchTest, RuntimeFolderMustBeOursAndPrivate) {
    EXPECT_EQ(runtimeFolder(), runtime_.path());
    ::chmod(runtime_.path().c_str(), 0755);
    EXPECT_FALSE(runtimeFolder());
    ::chmod(runtime_.path().c_str(), 0700);
    const std::string link = apps_ / "link";
    ASSERT_EQ(::symlink(runtime_.path().c_str(), link.c_str()), 0);
    ::setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_FALSE(runtimeFolder());
    EXPECT_FALSE(instanceChannelPath("x"));
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    for (const char* bad : {"", ".hidden", "a/b", "../x"}) EXPECT_FALSE(instanceChannelPath(bad)) << bad;
    EXPECT_EQ(instanceChannelPath("com.example.a"), runtime_.path() + "/launch/com.example.a.sock");
}

TEST_F(LaunchTest, OpenStartsWithTheOpenEventOnAnInheritedPipe) {
    const std::string bundle = makeBundle(apps_.path(), "With  Two Blanks", "com.example.fresh");
    const Descriptor prdt = Descriptor::list({Descriptor::list({Descriptor::utxt("-rm"), Descriptor::utxt("m")})});
    ASSERT_EQ(open(bundle, kLaunchAndHide, prdt), 0);
    ASSERT_EQ(openFile("/tmp/some file", bundle), 0);
    EXPECT_EQ(open(apps_ / "missing.app", 0, std::nullopt), kLSApplicationNotFoundErr);
    ASSERT_EQ(spawner_->requests.size(), 2u);
    const std::string exe = bundle + "/Contents/Linux/With  Two Blanks";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(spawner_->requests[i].executable, exe);
        EXPECT_EQ(spawner_->requests[i].argv, std::vector<std::string>{exe});
        ASSERT_TRUE(spawner_->events[i]);
    }
    const auto oapp = decodeEvent(*spawner_->events[0]);
    ASSERT_TRUE(oapp);
    EXPECT_EQ(oapp->eventID, kAEOpenApplication);
    EXPECT_EQ(oapp->propData, prdt);
    EXPECT_EQ(oapp->launchFlags, kLaunchAndHide);
    const auto odoc = decodeEvent(*spawner_->events[1]);
    ASSERT_TRUE(odoc);
    EXPECT_EQ(odoc->eventID, kAEOpenDocuments);
    EXPECT_EQ(odoc->files, std::vector<std::string>{"/tmp/some file"});
}

TEST_F(LaunchTest, OpeningARunningProgramSendsReopenOnItsChannel) {
    const std::string bundle = makeBundle(apps_.path(), "B", "com.example.b");
    std::mutex mutex;
    std::vector<AppleEvent> seen;
    auto server = InstanceServer::start("com.example.b", [&](const AppleEvent& e) -> std::optional<AppleEvent> {
        std::lock_guard lock(mutex);
        seen.push_back(e);
        AppleEvent reply = makeEvent(kAEAnswer);
        reply.errorNumber = e.eventID == kAEQuitApplication ? userCanceledErr : 0;
        return reply;
    });
    ASSERT_TRUE(server);
    EXPECT_FALSE(InstanceServer::start("com.example.b", [](const AppleEvent&) { return std::nullopt; }))
        << "a live instance holds the channel";
    ASSERT_EQ(open(bundle, 0, Descriptor::list({Descriptor::utxt("-h")})), 0);
    std::optional<std::int32_t> errn;
    EXPECT_EQ(sendQuit("com.example.b", 2, &errn), 0);
    EXPECT_EQ(errn, userCanceledErr);
    EXPECT_EQ(sendQuit("com.example.none", 2, &errn), procNotFound);
    EXPECT_TRUE(spawner_->requests.empty());
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].eventID, kAEReopenApplication);
    EXPECT_EQ(seen[0].propData, Descriptor::list({Descriptor::utxt("-h")}));
    EXPECT_EQ(seen[1].eventID, kAEQuitApplication);
}

TEST_F(LaunchTest, ChannelReplacesStaleSocketsAndSurvivesBadFrames) {
    const auto path = *instanceChannelPath("com.example.stale");
    {  // a socket file left by a program that ended
        const int fd = listenAt(path);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    std::atomic<int> calls{0};
    auto server = InstanceServer::start("com.example.stale", [&](const AppleEvent& e) -> std::optional<AppleEvent> {
        ++calls;
        if (e.eventID == kAEQuitApplication) return std::nullopt;  // never answers
        AppleEvent reply = makeEvent(kAEAnswer);
        reply.errorNumber = 0;
        return reply;
    });
    ASSERT_TRUE(server);
    {  // a frame over the bound, then garbage within it
        const int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        const unsigned char huge[4] = {0x7f, 0xff, 0xff, 0xff};
        ASSERT_EQ(::send(fd, huge, 4, MSG_NOSIGNAL), 4);
        EXPECT_FALSE(readFrame(fd, 2));
        ::close(fd);
        const int fd2 = connectTo(path);
        ASSERT_TRUE(writeFrame(fd2, "<plist>", 1));
        EXPECT_FALSE(readFrame(fd2, 2));
        ::close(fd2);
    }
    EXPECT_EQ(calls.load(), 0);
    AppleEvent reply;
    EXPECT_EQ(sendEvent("com.example.stale", makeEvent(kAEReopenApplication), 2, &reply), 0);
    EXPECT_EQ(reply.errorNumber, 0);
    std::optional<std::int32_t> errn;
    EXPECT_EQ(sendQuit("com.example.stale", 0.3, &errn), errAETimeout);
    server.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LaunchTest, ChannelRefusesAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another uid";
    auto server = InstanceServer::start("com.example.root", [](const AppleEvent&) -> std::optional<AppleEvent> {
        AppleEvent reply = makeEvent(kAEAnswer);
        reply.errorNumber = 0;
        return reply;
    });
    ASSERT_TRUE(server);
    const std::string path = server->path();
    // Open the way to the socket, so that only the peer check stands between the child and it.
    ::chmod(runtime_.path().c_str(), 0755);
    ::chmod(fs::path(path).parent_path().c_str(), 0755);
    ::chmod(path.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) ::_exit(3);
        const auto payload = encodeEvent(makeEvent(kAEQuitApplication));
        if (!writeFrame(fd, *payload, 2)) ::_exit(0);
        ::_exit(readFrame(fd, 2) ? 1 : 0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ::chmod(runtime_.path().c_str(), 0700);
    ::chmod(fs::path(path).parent_path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: no uid change, 3: no connection";
    EXPECT_EQ(server->refusedPeers(), 1);
}

TEST_F(LaunchTest, HelpOpensWithXdgOpenOnlyWhenItIsThere) {
    const char* oldPath = ::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    const std::string bin = apps_ / "bin";
    fs::create_directories(bin);
    ::setenv("PATH", ("/nonexistent:" + bin).c_str(), 1);
    EXPECT_FALSE(openHelp("/help/index.html"));
    writeFile(bin + "/xdg-open", "#!/bin/false\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    EXPECT_TRUE(openHelp("/help/a b.html"));
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(spawner_->requests.size(), 1u);
    EXPECT_EQ(spawner_->requests[0].argv, (std::vector<std::string>{bin + "/xdg-open", "/help/a b.html"}));
    EXPECT_EQ(spawner_->requests[0].eventFd, -1);
}

// A fake /proc: <pid>/exe links and <pid>/status files with their real uid.
class FakeProc {
public:
    FakeProc() { setProcRoot(root_.path()); }
    ~FakeProc() {
        setProcRoot("");
        setSignalSender({});
    }
    void add(pid_t pid, const std::string& exe, uid_t uid, const std::string& cmdline = {}) {
        const std::string folder = root_ / std::to_string(pid);
        fs::create_directories(folder);
        if (!exe.empty()) fs::create_symlink(exe, folder + "/exe");
        writeFile(folder + "/status", "Name:\tx\nUid:\t" + std::to_string(uid) + "\t0\t0\t0\n");
        writeFile(folder + "/cmdline", cmdline);
    }
    void remove(pid_t pid) { fs::remove_all(root_ / std::to_string(pid)); }
    const std::string& path() const { return root_.path(); }

private:
    ql_testing::TempFolder root_{"ql-fake-proc"};
};

TEST(ProcessList, ListsOnlyThisUsersProcessesWithTheirBundles) {
    FakeProc proc;
    const uid_t me = ::getuid();
    proc.add(300, "/Apps/A b.app/Contents/Linux/A", me);
    proc.add(20, "/usr/bin/vi", me, std::string("vi\0/Apps/A b.app/Contents/Linux/A", 34));
    proc.add(21, "/Apps/A b.app/Contents/Linux/A", me + 1);
    proc.add(22, "", me);
    fs::create_directories(proc.path() + "/self");
    const auto list = runningProcesses();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].pid, 20);
    EXPECT_EQ(list[0].bundlePath, "");
    EXPECT_EQ(list[1].pid, 300);
    EXPECT_EQ(list[1].bundlePath, "/Apps/A b.app");
    EXPECT_EQ(bundlePathOfExecutable("/x/Outer.app/Contents/Inner.app/Contents/Linux/Inner"),
              "/x/Outer.app/Contents/Inner.app");
}

TEST(ProcessList, TerminateChecksTheExecutableThenEscalates) {
    FakeProc proc;
    const std::string exe = "/Apps/A.app/Contents/Linux/A";
    proc.add(40, exe, ::getuid());
    proc.add(41, exe, ::getuid());
    std::vector<std::pair<pid_t, int>> sent;
    setSignalSender([&](pid_t pid, int sig) {
        sent.emplace_back(pid, sig);
        if (pid == 40 && sig == SIGTERM) proc.remove(40);  // 41 ignores SIGTERM
        if (pid == 41 && sig == SIGKILL) proc.remove(41);
        if (pid == 42 && sig == SIGKILL) {  // 42 is not ours to kill
            errno = EPERM;
            return -1;
        }
        return 0;
    });
    EXPECT_TRUE(terminate(40, exe));
    EXPECT_TRUE(terminate(41, "/Apps/Other.app/Contents/Linux/Other")) << "pid reused: nothing to end";
    EXPECT_TRUE(terminate(41, exe));
    proc.add(42, exe, ::getuid());
    EXPECT_FALSE(terminate(42, exe)) << "a kill that was refused";
    const std::vector<std::pair<pid_t, int>> expected = {
        {40, SIGTERM}, {41, SIGTERM}, {41, SIGKILL}, {42, SIGTERM}, {42, SIGKILL}};
    EXPECT_EQ(sent, expected);
}

TEST(ProcessList, RealProcListHoldsThisProcess) {
    const auto list = runningProcesses();
    const auto self = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.pid == ::getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->executable, fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace launch
