// Sounds: a file played by a player process, or recorded, or dropped.
//
// Backends, chosen by QL_UI_SOUND ("recorder", "paplay", "none"); unset, the headless toolkit
// records and a display backend plays:
// - recorder: nothing sounds; every play and stop is kept in soundRecording() (tests, headless runs);
// - paplay: `play` starts the player with posix_spawnp and argv [paplay, path] (no shell, so a
//   path is never a command); `stop` signals only the child it started, by its PID, and reaps it;
// - none: `play` answers NO.
// A sound is main-thread only. Destroying a playing sound stops it, so no player outlives its owner.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

inline constexpr char kSoundBackendVariable[] = "QL_UI_SOUND";
inline constexpr char kSoundPlayer[] = "paplay";

enum class SoundBackend { Recorder, Player, None };
// The backend of sounds made from now on: QL_UI_SOUND, else Recorder under the headless backend and
// Player under a display. An unknown name is reported once and taken as none.
SoundBackend soundBackend();
// Tests: forces the backend of sounds made from now on; resetSoundBackend() goes back to the choice above.
void setSoundBackend(SoundBackend backend);
void resetSoundBackend();

// The player's process hooks (tests): the spawner starts argv and answers the child's pid (-1 on
// failure); the signaller sends a signal (kill by default); the reaper waits for the pid without
// blocking when `block` is false and answers whether it has ended (waitpid by default). Empty
// functions bring the defaults back.
struct SoundProcessHooks {
    std::function<pid_t(const std::vector<std::string>& argv)> spawn;
    std::function<int(pid_t pid, int signal)> signal;
    std::function<bool(pid_t pid, bool block)> reap;
};
void setSoundProcessHooks(SoundProcessHooks hooks);

// What the recorder saw: "play <path>" and "stop <path>", in order.
std::vector<std::string>& soundRecording();

class Sound {
public:
    // byReference or not, the file is read by the player when played; a missing or unreadable file
    // gives a sound that is not valid and never plays.
    Sound(const std::string& path, bool byReference);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool isValid() const { return valid_; }
    const std::string& path() const { return path_; }
    // Starts playing; NO while it still plays, for an invalid sound, or when the player cannot start.
    bool play();
    // Stops playing; NO when it was not playing.
    bool stop();
    bool isPlaying();
    // Recorder: the sound came to its end by itself.
    void finishForTesting();

private:
    std::string path_;
    bool valid_ = false;
    SoundBackend backend_;
    bool recordedPlaying_ = false;
    pid_t child_ = -1;
};

}  // namespace ui
