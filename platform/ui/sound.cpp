/*
 * Plays a file by running a child process for it, or logs the calls, or does nothing. The backend
 * is fixed when a Sound is constructed, and play, stop and isPlaying branch on it. For a player,
 * child_ is the running state: positive from a successful spawn until isPlaying or stop finds the
 * child reaped. Spawning, signalling and waiting go through hooks shared by the whole process.
 */
#include "platform/ui/sound.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/ui/application.h"
#include "platform/ui/thread_check.h"

extern char** environ;

namespace ui {

namespace {

// A player asked to stop gets this long to go before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(2);
// waitpid has no timeout, so stop polls at this interval until the grace time is over.
constexpr auto kStopStep = std::chrono::milliseconds(10);

// Empty means nothing is forced and chooseBackend decides.
std::optional<SoundBackend>& forcedBackend() {
    static std::optional<SoundBackend> backend;
    return backend;
}

SoundProcessHooks& hooks() {
    static SoundProcessHooks h;
    return h;
}

pid_t spawnPlayer(const std::vector<std::string>& argv) {
    if (hooks().spawn) return hooks().spawn(argv);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The player's chatter is not ours to print; it inherits no descriptor of ours either.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The _np suffix marks an extension to POSIX, so this line needs a C library that provides it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error instead of setting errno, and pid means nothing after a
    // failure, so rc decides.
    return rc == 0 ? pid : -1;
}

int signalPlayer(pid_t pid, int signal) { return hooks().signal ? hooks().signal(pid, signal) : ::kill(pid, signal); }

bool reapPlayer(pid_t pid, bool block) {
    if (hooks().reap) return hooks().reap(pid, block);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG a running child gives 0, which counts as not ended. ECHILD means there is no
    // such child left to wait for, so it counts as ended and stop does not keep polling for it.
    return r == pid || (r < 0 && errno == ECHILD);
}

SoundBackend chooseBackend() {
    const char* name = std::getenv(kSoundBackendVariable);
    // A variable that is set but empty counts as unset.
    if (name && *name) {
        if (std::strcmp(name, "recorder") == 0) return SoundBackend::Recorder;
        if (std::strcmp(name, kSoundPlayer) == 0) return SoundBackend::Player;
        if (std::strcmp(name, "none") != 0) {
            static bool told = false;
            if (!told)
                std::fprintf(stderr, "ui: %s=\"%s\" is not a sound backend; sounds stay silent\n",
                             kSoundBackendVariable, name);
            told = true;
        }
        return SoundBackend::None;
    }
    return std::strcmp(Application::sharedApplication().backend().name(), "headless") == 0 ? SoundBackend::Recorder
                                                                                           : SoundBackend::Player;
}

}  // namespace

SoundBackend soundBackend() { return forcedBackend() ? *forcedBackend() : chooseBackend(); }
void setSoundBackend(SoundBackend backend) { forcedBackend() = backend; }
void resetSoundBackend() { forcedBackend().reset(); }
void setSoundProcessHooks(SoundProcessHooks h) { hooks() = std::move(h); }

std::vector<std::string>& soundRecording() {
    static std::vector<std::string> events;
    return events;
}

Sound::Sound(const std::string& path, bool) : path_(path), backend_(soundBackend()) {
    struct stat st {};
    // stat follows symbolic links, so a link to a readable regular file is valid while a folder is
    // not. The check is made once, here; a file deleted later leaves valid_ true.
    valid_ = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

Sound::~Sound() { stop(); }

bool Sound::play() {
    QL_UI_MAIN_THREAD("Sound::play");
    // isPlaying also reaps a player that ended by itself, so a finished sound can play again
    // without a stop.
    if (!valid_ || isPlaying()) return false;
    switch (backend_) {
    case SoundBackend::Recorder:
        soundRecording().push_back("play " + path_);
        recordedPlaying_ = true;
        return true;
    case SoundBackend::Player: {
        const pid_t pid = spawnPlayer({kSoundPlayer, path_});
        // kill reads 0 and negative pids as groups of processes, so neither may reach child_.
        if (pid <= 0) return false;
        child_ = pid;
        return true;
    }
    case SoundBackend::None: return false;
    }
    return false;
}

bool Sound::stop() {
    QL_UI_MAIN_THREAD("Sound::stop");
    if (!isPlaying()) return false;
    if (backend_ == SoundBackend::Recorder) {
        soundRecording().push_back("stop " + path_);
        recordedPlaying_ = false;
        return true;
    }
    // Only our own child, by its pid: it is not reaped yet, so the pid cannot have been reused.
    signalPlayer(child_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    bool ended = reapPlayer(child_, false);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kStopStep);
        ended = reapPlayer(child_, false);
    }
    if (!ended) {
        signalPlayer(child_, SIGKILL);
        // SIGKILL cannot be caught or ignored, so waiting without a limit is acceptable here, and
        // it leaves no zombie behind.
        reapPlayer(child_, true);
    }
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    child_ = -1;
    return true;
}

bool Sound::isPlaying() {
    if (backend_ == SoundBackend::Recorder) return recordedPlaying_;
    // The end of a player is noticed only when someone asks; until then the ended child stays
    // unreaped.
    if (child_ > 0 && reapPlayer(child_, false)) child_ = -1;
    return child_ > 0;
}

void Sound::finishForTesting() { recordedPlaying_ = false; }

}  // namespace ui
