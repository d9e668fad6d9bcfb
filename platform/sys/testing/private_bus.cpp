/*
 * Runs a dbus-daemon for one test on a socket in a folder the caller names. start writes a
 * configuration, spawns the daemon with its output going to a log, and polls until the socket
 * accepts or the process dies. pid_ ties the steps together: it is positive only while there is a
 * child to signal and reap, and stop relies on that.
 */
#include "platform/sys/testing/private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

#include "platform/testing/unix_socket.h"

namespace sys::testing {

namespace {

bool connectable(const std::string& path) { return ql_testing::unixSocketAccepts(path); }

std::string findProgram(const std::string& name) {
    // Looks in fixed folders instead of PATH; the first executable match wins, and an empty result
    // means none.
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

}  // namespace

bool PrivateBus::start(const std::string& folder, const std::string& name, std::string* why) {
    stop();
    const std::string daemon = findProgram("dbus-daemon");
    if (daemon.empty()) {
        *why = "dbus-daemon is not installed (scripts/setup installs it)";
        return false;
    }
    const std::string socket = folder + "/" + name + ".sock", config = folder + "/" + name + ".conf",
                      log = folder + "/" + name + ".log";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
                          << socket
                          << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                             "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n    <allow send_destination=\"*\"/>\n"
                             "    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
    // Without forking, the spawned process is the daemon itself, so pid_ stays the right one to
    // signal and wait for.
    const std::vector<std::string> args = {daemon, "--config-file=" + config, "--nofork", "--nopidfile"};
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until the spawn.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open above: descriptor 2 becomes a copy of the log already on 1.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int err = ::posix_spawn(&pid_, daemon.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        // posix_spawn returns its error and leaves the pid unspecified on failure, so it is reset
        // before stop could use it.
        pid_ = -1;
        *why = std::string("cannot start dbus-daemon: ") + std::strerror(err);
        return false;
    }
    const bool up = waitUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child has died and is now reaped. Returning true ends the wait at once
                // instead of after 10 s, and the -1 marks the failure for the check below.
                pid_ = -1;
                return true;
            }
            return connectable(socket);
        },
        10);
    if (!up || pid_ < 0) {
        std::ifstream in(log);
        *why = "dbus-daemon did not come up: " + std::string(std::istreambuf_iterator<char>(in), {});
        stop();
        return false;
    }
    address_ = "unix:path=" + socket;
    return true;
}

void PrivateBus::stop() {
    // The guard matters because kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // A signal can interrupt the wait, so it is repeated until the daemon is reaped.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    address_.clear();
}

}  // namespace sys::testing
