// Test support for end-to-end network tests: the test process moves into a private network and
// mount namespace of its own (so nothing it does is seen by the machine), brings up loopback,
// adds a virtual Ethernet interface, and starts a message bus and the mDNS daemon of its own.
// Every program is started with an argument list, never through a shell. Root only: a test
// skips with the reason `enter` gives.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"

#include "platform/testing/unix_socket.h"

extern char** environ;

namespace net_testing {

// The program's path from PATH and the system folders, or empty.
inline std::string findProgram(const std::string& name) {
    std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::istringstream in(folders);
    std::string folder;
    while (std::getline(in, folder, ':')) {
        if (folder.empty()) continue;
        const std::string path = folder + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Polls every 100 ms until done() or `seconds` have passed.
inline bool pollUntil(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A started program whose output goes to a file; ended by its process id (SIGTERM, then SIGKILL
// after 2 s).
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { stop(); }

    bool start(const std::vector<std::string>& args, const std::string& logPath) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const int rc = ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        log_ = logPath;
        return pid_ > 0;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        return true;
    }
    // The status of a program that ended by itself; -1 otherwise.
    int exitStatus() const { return exitStatus_; }
    std::string log() const { return readFile(log_); }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 40; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    std::string log_;
};

// Runs a program to its end (at most 10 s); true when it exits 0. Its output is appended to
// `output`.
inline bool runProgram(const std::vector<std::string>& args, std::string& output) {
    ql_testing::TempFolder folder("ql-net-run");
    Program program;
    if (!program.start(args, folder / "out")) {
        output += args[0] + ": cannot start\n";
        return false;
    }
    const bool ended = pollUntil([&] { return !program.running(); }, 10);
    output += readFile(folder / "out");
    return ended && program.exitStatus() == 0;
}

// The process's private network. enter() once, before the test starts any thread.
class PrivateNetwork {
public:
    // Moves the process into its own network and mount namespaces with loopback up. False with the
    // reason when this machine cannot (not root, a missing program, namespaces refused).
    static bool enter(std::string* why) {
        static int state = 0;  // 0 not tried, 1 inside, -1 refused
        static std::string reason;
        if (state == 0) state = doEnter(reason) ? 1 : -1;
        if (why) *why = reason;
        return state == 1;
    }

    // A virtual Ethernet interface with its first address (CIDR, broadcast derived) and more
    // addresses of the same subnet; a dummy interface where the kernel has one, else one end of a
    // virtual Ethernet pair whose other end is up without an address.
    static bool addEthernet(const std::string& name, const std::string& first, const std::vector<std::string>& more,
                            std::string* why) {
        const std::string ip = findProgram("ip");
        std::string out;
        if (!runProgram({ip, "link", "add", name, "type", "dummy"}, out)) {
            out.clear();
            const std::string peer = name + "p";
            if (!runProgram({ip, "link", "add", name, "type", "veth", "peer", "name", peer}, out) ||
                !runProgram({ip, "link", "set", peer, "up"}, out)) {
                *why = "cannot add a virtual interface: " + out;
                return false;
            }
        }
        bool ok = runProgram({ip, "addr", "add", first, "brd", "+", "dev", name}, out);
        const std::string prefix = first.substr(first.find('/'));
        for (const std::string& address : more)
            ok = ok && runProgram({ip, "addr", "add", address + prefix, "dev", name}, out);
        ok = ok && runProgram({ip, "link", "set", name, "up"}, out);
        if (!ok) {
            *why = "cannot configure " + name + ": " + out;
            return false;
        }
        // The link reports its carrier a moment after it is up.
        if (!pollUntil([&] { return readFile("/sys/class/net/" + name + "/carrier").rfind('1', 0) == 0; }, 10)) {
            *why = name + " has no carrier";
            return false;
        }
        return true;
    }

    // dbus-daemon on a socket of the folder (DBUS_SYSTEM_BUS_ADDRESS names it from now on) and
    // avahi-daemon on loopback only, IPv4 only, each waited for in 100 ms steps for at most 10 s.
    bool startDaemons(std::string* why) {
        const std::string dbus = findProgram("dbus-daemon");
        const std::string avahi = findProgram("avahi-daemon");
        if (folder_.path().empty()) {
            *why = "no temporary folder";
            return false;
        }
        const std::string bus = folder_ / "bus";
        std::ofstream(folder_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
            << bus
            << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n    <allow send_destination=\"*\"/>\n"
               "    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
        std::ofstream(folder_ / "avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                 "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                                 "[publish]\npublish-workstation=no\npublish-hinfo=no\n";
        if (!bus_.start({dbus, "--config-file=" + (folder_ / "bus.conf"), "--nofork", "--nopidfile"},
                        folder_ / "dbus.log")) {
            *why = "cannot start dbus-daemon";
            return false;
        }
        if (!pollUntil([&] { return !bus_.running() || connectable(bus); }, 10) || !bus_.running()) {
            *why = "dbus-daemon did not come up: " + bus_.log();
            return false;
        }
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
        ::setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        if (!avahi_.start({avahi, "--no-drop-root", "--no-chroot", "-f", folder_ / "avahi.conf"},
                          folder_ / "avahi.log")) {
            *why = "cannot start avahi-daemon";
            return false;
        }
        if (!pollUntil(
                [&] { return !avahi_.running() || avahi_.log().find("Server startup complete") != std::string::npos; },
                10) ||
            !avahi_.running()) {
            *why = "avahi-daemon did not come up: " + avahi_.log();
            return false;
        }
        return true;
    }
    void stopDaemons() {
        avahi_.stop();
        bus_.stop();
    }
    ~PrivateNetwork() { stopDaemons(); }

private:
    static bool connectable(const std::string& path) { return ql_testing::unixSocketAccepts(path); }

    static bool doEnter(std::string& why) {
        if (::geteuid() != 0) {
            why = "needs root to make a private network namespace and start avahi-daemon";
            return false;
        }
        for (const char* program : {"ip", "dbus-daemon", "avahi-daemon"})
            if (findProgram(program).empty()) {
                why = std::string(program) + " is not installed (scripts/setup installs it)";
                return false;
            }
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            why = std::string("unshare refused: ") + std::strerror(errno);
            return false;
        }
        // Our mounts stay ours; the daemon's runtime folder is a fresh one, so that a daemon of the
        // machine is neither seen nor disturbed.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("cannot make the mounts private: ") + std::strerror(errno);
            return false;
        }
        // /sys/class/net shows the namespace of whoever mounted sysfs: mount ours.
        if (::mount("sysfs", "/sys", "sysfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
            why = std::string("cannot mount sysfs of the new network: ") + std::strerror(errno);
            return false;
        }
        ::mkdir("/run/avahi-daemon", 0755);
        if (::mount("tmpfs", "/run/avahi-daemon", "tmpfs", 0, "mode=0755") != 0) {
            why = std::string("cannot mount a tmpfs on /run/avahi-daemon: ") + std::strerror(errno);
            return false;
        }
        std::string out;
        if (!runProgram({findProgram("ip"), "link", "set", "lo", "up"}, out)) {
            why = "cannot bring lo up: " + out;
            return false;
        }
        return true;
    }

    ql_testing::TempFolder folder_{"ql-net"};
    Program bus_, avahi_;
};

// One test suite's private network: entered and given its daemons in SetUpTestSuite (after
// `prepare`, e.g. adding interfaces), ended in TearDownTestSuite; each test's SetUp skips with
// skipReason() when it is set and fails when ready() is false.
class NetworkSuite {
public:
    static void setUp(const std::function<bool(std::string* why)>& prepare = {}) {
        if (!PrivateNetwork::enter(&skip())) return;
        if (prepare && !prepare(&failure())) return;
        network() = std::make_unique<PrivateNetwork>();
        if (!network()->startDaemons(&failure())) network().reset();
    }
    static void tearDown() { network().reset(); }
    static bool ready() { return network() != nullptr; }
    static std::string& skip() {
        static std::string reason;
        return reason;
    }
    static std::string& failure() {
        static std::string reason;
        return reason;
    }

private:
    static std::unique_ptr<PrivateNetwork>& network() {
        static std::unique_ptr<PrivateNetwork> n;
        return n;
    }
};

}  // namespace net_testing
