// zrnp-sim as a process of a test: started with its arguments, ready once it wrote its port,
// driven through its control socket, ended with the object.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zrnp_testing {

// zrnp-sim's exit status when an address cannot be bound here.
inline constexpr int kBindRefused = 77;

// One command line on the control socket; the answer ("ok\n", "error: ...", the log).
inline std::string control(const std::string& path, const std::string& line) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::snprintf(at.sun_path, sizeof at.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return "connect failed";
    }
    const std::string out = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, out.data(), out.size());
    std::string answer;
    char c;
    while (::read(fd, &c, 1) == 1) answer += c;
    ::close(fd);
    return answer;
}

class SimProcess {
public:
    SimProcess(const char* program, const std::vector<std::string>& args) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~SimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Waits up to 5 s for the port file; 0 when the program ended (status in *exitCode) or timed out.
    int waitReady(const std::string& folder, int* exitCode) {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(folder + "/port");
            int port = 0;
            if (in >> port && port > 0) return port;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace zrnp_testing
