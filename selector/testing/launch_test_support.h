// Test support for the suite's program launches: a private runtime folder, copies of the fake
// application bundle with their own Info.plist, and waits on their record files.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/launch/channel.h"
#include "platform/launch/events.h"
#include "platform/launch/launch.h"
#include "platform/testing/temp_folder.h"

namespace selector_testing {

// $XDG_RUNTIME_DIR set to a private folder for one test.
class ScopedRuntime {
public:
    ScopedRuntime() : folder_("ql-launch-rt") {
        ::chmod(folder_.path().c_str(), 0700);
        if (const char* old = ::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    ~ScopedRuntime() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;
    const std::string& path() const { return folder_.path(); }

private:
    ql_testing::TempFolder folder_;
    std::optional<std::string> old_;
};

// Records each start with the open event it would hand over; starts nothing (pid 4242).
class RecordingSpawner : public launch::Spawner {
public:
    pid_t spawn(const launch::SpawnRequest& request) override {
        std::lock_guard lock(mutex);
        executables.push_back(request.executable);
        const auto frame = request.eventFd >= 0 ? launch::readFrame(request.eventFd, 1) : std::nullopt;
        events.push_back(frame ? launch::decodeEvent(*frame) : std::nullopt);
        return 4242;
    }
    std::mutex mutex;
    std::vector<std::string> executables;
    std::vector<std::optional<launch::AppleEvent>> events;
};

struct FakeAppSetup {
    std::string identifier;
    std::string quit = "quit";  // quit, refuse, never, stay
    std::string record;         // file of the recorded events
    bool selfCheck = false;
};

// Copies the built fake application to <folder>/<name>.app with its own Info.plist.
inline std::string makeFakeApp(const std::string& templateBundle, const std::string& folder, const std::string& name,
                               const FakeAppSetup& setup) {
    namespace fs = std::filesystem;
    const std::string path = folder + "/" + name + ".app";
    fs::create_directories(path);
    fs::copy(templateBundle, path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(path + "/Contents/Info.plist", std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>CFBundleExecutable</key><string>fake_app</string>"
        << "<key>CFBundleIdentifier</key><string>" << setup.identifier << "</string>"
        << "<key>QLFakeQuit</key><string>" << setup.quit << "</string>"
        << "<key>QLFakeRecord</key><string>" << setup.record << "</string>"
        << "<key>QLFakeSelfCheck</key>" << (setup.selfCheck ? "<true/>" : "<false/>") << "</dict></plist>\n";
    return path;
}

inline std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits up to `seconds` until the file holds at least `count` lines; answers the lines. The bound
// is wide: a program started on a loaded machine may take seconds to write its first line.
inline std::vector<std::string> waitForLines(const std::string& file, std::size_t count, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto lines = readLines(file);
        if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace selector_testing
