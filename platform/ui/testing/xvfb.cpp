/*
 * Runs an Xvfb process for tests and ends it again. start() finds the program on PATH, spawns it
 * with the write end of a pipe as descriptor 3, and polls the read end until the display number
 * has arrived. pid_ is the state both methods share: above 0 it names a child still to be ended,
 * and stop() puts it back to -1. A failed start runs stop() itself.
 */
#include "platform/ui/testing/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace ui::testing {

namespace {
std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty element, as between the colons in /usr/bin::/bin, stands for the current
        // directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}
}  // namespace

bool Xvfb::start(int width, int height, std::string* why, double timeoutSeconds) {
    // stop() returns at once while pid_ is -1, so this serves failures before the spawn as well as
    // after it.
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        stop();
        return false;
    };
    const std::string exe = findInPath("Xvfb");
    if (exe.empty()) return fail("Xvfb is not installed (scripts/setup installs the xvfb package)");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 leaves descriptor 3 open across exec
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {exe, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    // argv points into the strings of args, so args must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        // Reset before fail(), whose stop() would otherwise signal whatever number pid_ holds.
        pid_ = -1;
        return fail("Xvfb could not be started");
    }
    // The server writes its display number and a newline once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool done = false;
    while (!done) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of at most 200 ms; a timeout or an interrupted poll goes back to the
        // deadline test.
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 200))) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // the server ended before it answered
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') done = true;
            // The number may come in several reads: "4" and then "2\n" give 42. What follows the
            // newline is dropped.
            if (buf[i] >= '0' && buf[i] <= '9' && !done) number += buf[i];
        }
    }
    ::close(fds[0]);
    if (!done || number.empty()) return fail("Xvfb did not report a display");
    display_ = ":" + number;
    return true;
}

void Xvfb::stop() {
    // kill() takes 0 as the caller's process group and -1 as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Bounded: a server that does not end on TERM within 10 s gets KILL.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        ::usleep(50 * 1000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace ui::testing
