/*
 * Checks Sound against the recorder, the player and the silent backend. The fixture supplies a UI
 * driver, a small file and an empty recording, then restores the hooks, the forced backend and the
 * environment variable, since these are shared by the whole process. Player tests start real,
 * harmless commands through the spawn hook and keep the default reaper, so waiting on children is
 * exercised for real.
 */
#include "platform/ui/sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/ui/testing/driver.h"

extern char** environ;

namespace {

// Takes its list by value because it appends the null pointer that ends an argv array. Answers -1
// when the start fails, as the spawn hook is expected to.
pid_t spawnReal(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) == 0 ? pid
                                                                                                              : -1;
}

class UiSound : public ::testing::Test {
protected:
    UiSound() {
        // Any regular, readable file makes a sound valid; no test decodes it. The temporary stream
        // closes at the end of the statement, so the file is complete before a Sound checks it.
        std::ofstream(file) << "RIFF";
        ui::soundRecording().clear();
    }
    ~UiSound() override {
        ui::setSoundProcessHooks({});
        ui::resetSoundBackend();
        ::unsetenv(ui::kSoundBackendVariable);
    }
    ui::testing::Driver driver;
    ql_testing::TempFolder folder{"ui-sound"};
    // Must be declared after folder: members are initialised in order, and this one uses it.
    std::string file = folder / "done.wav";
};

TEST_F(UiSound, TheRecorderSeesPlayAndStopAndASecondPlayAnswersNo) {
    ui::setSoundBackend(ui::SoundBackend::Recorder);
    ui::Sound sound(file, true);
    ASSERT_TRUE(sound.isValid());
    EXPECT_TRUE(sound.play());
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_FALSE(sound.play());
    EXPECT_TRUE(sound.stop());
    EXPECT_FALSE(sound.stop());
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_TRUE(sound.play());
    sound.finishForTesting();  // played to its end
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_TRUE(sound.play());
    // Three plays and one stop: the refused second play and second stop left no entry, and neither
    // did finishForTesting.
    EXPECT_EQ(ui::soundRecording(),
              (std::vector<std::string>{"play " + file, "stop " + file, "play " + file, "play " + file}));

    ui::Sound missing(folder / "missing.wav", true);
    EXPECT_FALSE(missing.isValid());
    EXPECT_FALSE(missing.play());
    // A folder exists and can be read, but it is not a regular file, so the sound is invalid.
    ui::Sound folderSound(folder.path(), true);
    EXPECT_FALSE(folderSound.play());
    EXPECT_EQ(ui::soundRecording().size(), 4u);
}

TEST_F(UiSound, ThePlayerGetsExactlyItsArgumentsAndStopSignalsOnlyItsChild) {
    ui::setSoundBackend(ui::SoundBackend::Player);
    std::vector<std::vector<std::string>> spawned;
    std::vector<std::pair<pid_t, int>> signals;
    pid_t child = -1;
    // The third hook is left empty so that the default waitpid reaps the real children started
    // here.
    ui::setSoundProcessHooks({
        [&](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            // Sleeps far longer than the test needs, so the sound counts as playing until
            // signalled. SIGTERM ends sleep within the grace time, which is why no SIGKILL is
            // expected below.
            child = spawnReal({"sleep", "60"});  // a player that plays until stopped
            return child;
        },
        [&](pid_t pid, int signal) {
            signals.emplace_back(pid, signal);
            return ::kill(pid, signal);
        },
        nullptr,
    });
    // A path that a shell would take apart stays one argument.
    const std::string odd = folder / "a b;$(touch x)'.wav";
    std::ofstream(odd) << "RIFF";
    {
        ui::Sound sound(odd, true);
        EXPECT_TRUE(sound.play());
        ASSERT_GT(child, 0);
        EXPECT_TRUE(sound.isPlaying());
        EXPECT_FALSE(sound.play());  // no second player over the first
        EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"paplay", odd}}));
        EXPECT_TRUE(sound.stop());
        EXPECT_EQ(signals, (std::vector<std::pair<pid_t, int>>{{child, SIGTERM}}));
        // Reaped: the pid is no child of ours any more.
        EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_FALSE(sound.isPlaying());
        EXPECT_FALSE(std::filesystem::exists(folder / "x"));

        // Destroying a playing sound stops its player too.
        EXPECT_TRUE(sound.play());
    }
    // Leaving the block ran the destructor, which added the second signal. The spawn hook has
    // overwritten child by then, so it holds the second player's pid. The size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1], (std::pair<pid_t, int>{child, SIGTERM}));
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
}

TEST_F(UiSound, APlayerThatEndsByItselfIsReapedAndAFailedStartAnswersNo) {
    ui::setSoundBackend(ui::SoundBackend::Player);
    // Captured by reference, so the same hook can switch from starting a child to failing.
    bool fail = false;
    ui::setSoundProcessHooks(
        {[&](const std::vector<std::string>&) { return fail ? -1 : spawnReal({"true"}); }, nullptr, nullptr});
    ui::Sound sound(file, true);
    EXPECT_TRUE(sound.play());
    // Generous bound; ends as soon as the child has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // isPlaying does the reaping itself, so calling it in a loop is what lets the end be noticed.
    while (sound.isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(sound.isPlaying());
    // The child has been reaped, so there is nothing to signal and stop answers false.
    EXPECT_FALSE(sound.stop());
    fail = true;
    EXPECT_FALSE(sound.play());
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(UiSound, TheVariableChoosesTheBackend) {
    // Holds only while no backend is forced, because a forced one wins over the variable; the
    // fixture's reset after each test ensures that.
    EXPECT_EQ(ui::soundBackend(), ui::SoundBackend::Recorder);  // headless, unset
    const std::pair<const char*, ui::SoundBackend> cases[] = {
        {"recorder", ui::SoundBackend::Recorder},
        {"paplay", ui::SoundBackend::Player},
        {"none", ui::SoundBackend::None},
    };
    for (const auto& [name, backend] : cases) {
        ::setenv(ui::kSoundBackendVariable, name, 1);
        EXPECT_EQ(ui::soundBackend(), backend) << name;
    }
    ::setenv(ui::kSoundBackendVariable, "none", 1);
    // The file is valid, so the refusal below comes from the backend and not from the file.
    ui::Sound silent(file, true);
    EXPECT_FALSE(silent.play());
    EXPECT_FALSE(silent.isPlaying());
    EXPECT_TRUE(ui::soundRecording().empty());
}

}  // namespace
