// Starting the user's programs, talking to the running ones, and the process list.
//
// A program is a bundle <Name>.app/Contents/{Info.plist, Linux/<CFBundleExecutable>, Resources/}.
// A running program of the suite listens on its instance channel, <runtime>/launch/<bundle-id>.sock
// (channel.h), for the events of events.h: opening a program that runs sends it 'rapp', otherwise
// the program is started with argv [executable] and its 'oapp' event on an inherited pipe whose
// descriptor number the environment variable QL_LAUNCH_EVENT names. Nothing runs through a shell.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/events.h"

namespace launch {

inline constexpr char kLaunchEventVariable[] = "QL_LAUNCH_EVENT";
inline constexpr char kLoginItemArgument[] = "--login-item";
inline constexpr char kBundleExecutableFolder[] = "/Contents/Linux/";

// Results of opening (the event codes of events.h besides).
inline constexpr int kLSApplicationNotFoundErr = -10814;
inline constexpr int kLSNoExecutableErr = -10827;
inline constexpr int kLSLaunchFailedErr = -10810;

// The bundle that holds the running program (/proc/self/exe cut at its last "/Contents/Linux/");
// "" when the program does not run from a bundle.
std::string mainBundlePath();
// The part of an executable path before its last "/Contents/Linux/"; "" when it has none.
std::string bundlePathOfExecutable(const std::string& executable);

// <runtime>/launch/<bundleId>.sock; nullopt without a usable runtime folder or for an identifier
// that is empty, starts with '.' or holds '/'.
std::optional<std::string> instanceChannelPath(const std::string& bundleId);

// Every start goes through the spawner: posix_spawn by default, a recording fake in tests.
struct SpawnRequest {
    std::string executable;
    std::vector<std::string> argv;
    int eventFd = -1;  // the read end of the event pipe, inherited as descriptor 3; -1: none
};
class Spawner {
public:
    virtual ~Spawner() = default;
    // The child's pid, or -1.
    virtual pid_t spawn(const SpawnRequest& request) = 0;
};
// nullptr brings back posix_spawn.
void setSpawner(std::shared_ptr<Spawner> spawner);

// Opens the program bundle: 'rapp' (with propData and the flags) to the running instance of its
// identifier, else a start with 'oapp'. 0, or kLSApplicationNotFoundErr (no bundle there),
// kLSNoExecutableErr, kLSLaunchFailedErr.
int open(const std::string& bundlePath, std::uint32_t launchFlags, std::optional<Descriptor> propData);
// The same with 'odoc' naming `file`.
int openFile(const std::string& file, const std::string& bundlePath);
// The same with the launch flags and a parameter that travels in the event (a text for the
// document's place, say).
int openFile(const std::string& file, const std::string& bundlePath, std::uint32_t launchFlags,
             std::optional<Descriptor> propData);

// Sends 'quit' to the running program of bundleId and waits up to timeoutSeconds for its reply.
// procNotFound when none runs, errAETimeout without a reply in time, else 0 with the reply's
// 'errn' (0, userCanceledErr when it refused) in *errorNumber (nullopt when the reply has none).
int sendQuit(const std::string& bundleId, double timeoutSeconds, std::optional<std::int32_t>* errorNumber);
// Sends any event to the running program of bundleId, the reply into *reply.
int sendEvent(const std::string& bundleId, const AppleEvent& event, double timeoutSeconds, AppleEvent* reply);

// The receiving end of the instance channel: a thread that accepts same-user peers, reads one
// bounded frame each and writes back what the handler answers (nothing: no reply).
class InstanceServer {
public:
    using Handler = std::function<std::optional<AppleEvent>(const AppleEvent&)>;
    // nullptr when the channel cannot be made or another instance holds it.
    static std::unique_ptr<InstanceServer> start(const std::string& bundleId, Handler handler);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;
    const std::string& path() const;
    // Connections refused because the peer was another user (tests).
    int refusedPeers() const;

    struct State;

private:
    explicit InstanceServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The process list: /proc/<pid> of this uid. The /proc root is a setting so that tests can build
// fake trees; each entry's owner is the real uid of its "status" file.
struct ProcessEntry {
    pid_t pid = 0;
    std::string executable;  // readlink of exe
    std::string bundlePath;  // bundlePathOfExecutable, "" when none
};
void setProcRoot(std::string root);  // "" brings back /proc
std::string procRoot();
std::vector<ProcessEntry> runningProcesses();
// The executable of pid as the process list shows it; "" when gone or unreadable.
std::string executableOf(pid_t pid);

// Every signal goes through this (kill by default; a fake in tests of fake trees).
using SignalSender = std::function<int(pid_t, int)>;
void setSignalSender(SignalSender sender);  // empty: kill

inline constexpr int kTerminateWaitMs = 2000;
inline constexpr int kTerminateStepMs = 50;
// Ends pid when it still runs `executable` (a pid may have been reused): SIGTERM, then up to 2 s in
// 50 ms steps for it to go, then SIGKILL. True when the signals were delivered or it had gone.
bool terminate(pid_t pid, const std::string& executable);

// Opens a help file with xdg-open when it is on PATH; otherwise does nothing. False when nothing
// was started.
bool openHelp(const std::string& path);

}  // namespace launch
