// The hand-over writer in a shared folder, and the guard in front of the scanning application's
// launch: the registry's name, the registry file and its "AppPath".
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/launch/launch.h"
#include "selector/agent/PKTCVN2_ZRNP_Polling.h"
#include "selector/agent/rmps_writer.h"
#include "selector/agent/scanning_app_registry.h"
#include "selector/testing/agent_harness.h"
#include "selector/testing/launch_test_support.h"

namespace {

using agent_testing::folderEntries;
using agent_testing::handOverFiles;

// A complete hand-over with fixed values; the port name is read back from the written files below.
NetworkHandOver sample() {
    NetworkHandOver h;
    h.deviceName = "SIM-NET1";
    h.portName = "0080925a0001";
    h.eventData.assign(32, 0x5A);
    return h;
}

// The file name the writer is expected to choose for a second, in local time as the tests compare
// it. In UTC, 1797528605 gives RMPS.20261217173005.plist. The resolution is one second, so two
// events in the same second want the same name.
std::string nameAt(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "RMPS.%Y%m%d%H%M%S.plist", &local);
    return name;
}

TEST(HandOverWriter, TwoEventsInOneSecondGiveTwoFiles) {
    ql_testing::TempFolder folder("ql-rmps");
    const std::string dir = folder.path() + "/";
    // Both at the same second: the second waits for the next one.
    const std::time_t t = std::time(nullptr);
    int calls = 0;
    // Both writes share the counter. The first two readings give t, whichever write takes them,
    // and later ones give the real time. A clock stuck at t would go on offering a name that is
    // already taken.
    auto clock = [&] { return calls++ < 2 ? t : std::time(nullptr); };
    std::string first, second;
    ASSERT_EQ(writeNetworkHandOver(dir, sample(), clock, &first, nullptr), 0);
    ASSERT_EQ(writeNetworkHandOver(dir, sample(), clock, &second, nullptr), 0);
    EXPECT_NE(first, second);
    const auto entries = folderEntries(folder.path());
    ASSERT_EQ(entries.size(), 2u) << "no temporary left";
    // Both lists agree only if each entry in the folder is a hand-over file.
    EXPECT_EQ(entries, handOverFiles(folder.path()));
    for (const std::string& path : {first, second}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        const auto d = agent_testing::readPlistDictionary(path);
        EXPECT_EQ(d.get("PortName").stringValue(), "0080925a0001");
        EXPECT_FALSE(d.contains("Version"));
    }
}

TEST(HandOverWriter, APlantedFileOrLinkAtTheNameStaysUntouched) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "file");
        ql_testing::TempFolder folder("ql-rmps");
        ql_testing::TempFolder elsewhere("ql-rmps-target");
        const std::time_t t = 1797528605;
        const std::string planted = folder / nameAt(t);
        const std::string target = elsewhere / "target";
        // The link dangles: its target doesn't exist. A check that follows links would take the
        // name for free, and a plain create would make the target, which is what the check after
        // the write looks for.
        if (link)
            ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
        else
            std::ofstream(planted) << "planted";
        int calls = 0;
        // The first reading gives t, whose name is planted, and each later one t + 1, so the
        // writer has to move on by exactly one second.
        auto clock = [&] { return t + (calls++ ? 1 : 0); };
        std::string path;
        ASSERT_EQ(writeNetworkHandOver(folder.path() + "/", sample(), clock, &path, nullptr), 0);
        EXPECT_EQ(path, folder / nameAt(t + 1));
        if (link) {
            EXPECT_FALSE(std::filesystem::exists(target)) << "never written through the link";
            EXPECT_TRUE(std::filesystem::is_symlink(planted));
        } else {
            std::ifstream in(planted);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "planted");
        }
        // The planted entry and the new file, with no temporary beside them.
        EXPECT_EQ(folderEntries(folder.path()).size(), 2u);
    }
}

// Records what would have been started.
class RecordingSpawner : public launch::Spawner {
public:
    // Starts nothing, but returns a positive process id so that the caller sees a successful
    // start.
    pid_t spawn(const launch::SpawnRequest& request) override {
        requests.push_back(request);
        return 4242;
    }
    std::vector<launch::SpawnRequest> requests;
};

// Gives each test its own system root, hand-over folder and fake application, reached through the
// same environment variables as in normal use. TearDown runs even after a failed ASSERT, so no
// spawner, logger or variable leaks into the next test.
class LaunchGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QL_SYSTEM_ROOT", root_.path().c_str(), 1);
        ::setenv("QL_RMPS_FOLDER", rmps_.path().c_str(), 1);
        std::filesystem::create_directories(root_.path() + "/Library/Preferences");
        app_ = selector_testing::makeFakeApp(FAKE_APP_BUNDLE, apps_.path(), "Scanning App",
                                             {"com.example.scanning", "quit", apps_ / "record", false});
        // The logger holds this fixture's pointer, so TearDown has to clear it before the fixture
        // goes.
        setAgentLogger([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        launch::setSpawner(nullptr);
        setAgentLogger({});
        ::unsetenv("QL_SYSTEM_ROOT");
        ::unsetenv("QL_RMPS_FOLDER");
    }
    // Expects a model already in lower case; nothing is converted here.
    std::string registryPath(const std::string& lowerModel) const {
        return root_.path() + "/Library/Preferences/" + kScanningAppPrefsPrefix + lowerModel + ".plist";
    }
    // The file is always the one for sim-net1; model sets only the key inside it, which lets a row
    // put the entry under a wrong key. Removing the old file first matters between rows: a link or
    // a file of another owner is replaced, not written through. The mode is set afterwards so that
    // the umask has no say in it.
    void writeRegistry(const std::string& model, const std::string& appPath, mode_t mode = 0644) {
        const std::string path = registryPath("sim-net1");
        ::unlink(path.c_str());
        cf::Dictionary entry;
        entry.set(kScanningAppPathKey, appPath);
        cf::Dictionary registry;
        registry.set(model, entry);
        ASSERT_TRUE(cf::writePlistFile(path, registry));
        ::chmod(path.c_str(), mode);
    }

    ql_testing::TempFolder root_{"ql-sysroot"};
    ql_testing::TempFolder rmps_{"ql-rmps"};
    ql_testing::TempFolder apps_{"ql-apps"};
    std::string app_;
    std::vector<std::string> log_;
};

TEST_F(LaunchGuard, ModelsThatWouldSteerThePathReadNoRegistry) {
    // One model for each rule: parent steps, a slash, a leading dot, 65 characters, a control
    // character and an empty name. With 64 characters a model is still accepted, so the limit lies
    // between the two.
    for (const std::string& model :
         std::vector<std::string>{"../../../tmp/x", "a/b", ".x", std::string(65, 'm'), "SIM\x01NET", ""}) {
        SCOPED_TRACE(model);
        EXPECT_FALSE(validRegistryModel(model));
        EXPECT_FALSE(scanningAppRegistryPath(model));
        EXPECT_FALSE(scanningApplicationPath(model));
    }
    EXPECT_TRUE(validRegistryModel(std::string(64, 'm')));
    // Letters become lower case and the space an underscore, while dot, underscore and hyphen
    // stay: "SIM NET.1_a-B" gives "sim_net.1_a-b".
    EXPECT_EQ(*scanningAppRegistryPath("SIM NET.1_a-B"),
              root_.path() + "/Library/Preferences/" + kScanningAppPrefsPrefix + "sim_net.1_a-b.plist");
}

// Every row: the hand-over is written; only the good row launches, argv [executable] only.
TEST_F(LaunchGuard, OnlyAGoodRegistryLaunchesAndTheHandOverIsWrittenAlways) {
    struct Row {
        const char* name;
        std::function<void()> setup;
        bool launches;
    };
    // Only root can give a file to another user, so that row is left out for everyone else.
    const bool root = ::geteuid() == 0;
    const std::vector<Row> rows = {
        {"no registry", [&] { ::unlink(registryPath("sim-net1").c_str()); }, false},
        {"registry writable by group", [&] { writeRegistry("SIM-NET1", app_, 0664); }, false},
        {"registry writable by others", [&] { writeRegistry("SIM-NET1", app_, 0646); }, false},
        {"registry of another user",
         [&] {
             writeRegistry("SIM-NET1", app_);
             if (root) {
                 ASSERT_EQ(::chown(registryPath("sim-net1").c_str(), 65534, 65534), 0);
             }
         },
         false},
        {"registry is a link",
         [&] {
             // The content is good and the file is merely moved behind a link, so the link alone
             // must cause the refusal.
             writeRegistry("SIM-NET1", app_);
             const std::string real = apps_ / "real.plist";
             std::filesystem::rename(registryPath("sim-net1"), real);
             std::filesystem::create_symlink(real, registryPath("sim-net1"));
         },
         false},
        {"AppPath relative", [&] { writeRegistry("SIM-NET1", "Scanning App.app"); }, false},
        {"AppPath with ..",
         [&] {
             // Names the existing application by a detour, as /t/a/../a/Scanning App.app does for
             // /t/a. The refusal must therefore come from the ".." and not from a missing file.
             writeRegistry("SIM-NET1", apps_.path() + "/../" + std::filesystem::path(apps_.path()).filename().string() +
                                           "/Scanning App.app");
         },
         false},
        {"AppPath missing", [&] { writeRegistry("SIM-NET1", apps_ / "Gone.app"); }, false},
        {"entry under another model", [&] { writeRegistry("sim-net1", app_); }, false},
        {"good", [&] { writeRegistry("SIM-NET1", app_); }, true},
    };
    std::time_t stamp = 1797528605;
    for (const Row& row : rows) {
        if (std::string(row.name) == "registry of another user" && !root) continue;
        SCOPED_TRACE(row.name);
        row.setup();
        auto spawner = std::make_shared<RecordingSpawner>();
        launch::setSpawner(spawner);
        PKTCVN2_ZRNP_Polling polling;
        polling.setPollingInfo(std::nullopt, std::string("127.0.0.2"), std::nullopt, std::string("00.80.92.5a.00.01"),
                               std::string("SIM-NET1"));
        // A second of its own for each row's file.
        const std::time_t at = ++stamp;
        // The clock stands still within a row, so the name for that second must be free. Counting
        // up before each row provides this: the first row gets 1797528606, the next 1797528607.
        polling.setClock([at] { return at; });
        const std::size_t before = handOverFiles(rmps_.path()).size();
        // The query must agree with what handOverEvent does next: true only where a launch
        // follows.
        EXPECT_EQ(polling.isDravensholmeInstalled(), row.launches);
        polling.handOverEvent();
        // The local shared pointer keeps the recorded requests readable after the spawner is taken
        // out.
        launch::setSpawner(nullptr);
        EXPECT_GT(handOverFiles(rmps_.path()).size(), before) << "the hand-over is written in every case";
        ASSERT_EQ(spawner->requests.size(), row.launches ? 1u : 0u);
        if (row.launches) {
            EXPECT_EQ(spawner->requests[0].executable, app_ + "/Contents/Linux/fake_app");
            // The executable is the only argument, so nothing from the event or the registry entry
            // reaches the command line beyond the path itself.
            EXPECT_EQ(spawner->requests[0].argv, std::vector<std::string>{spawner->requests[0].executable});
        }
    }
}

// No recording spawner is set here, so a real process starts and its record file proves it. The
// quit at the end stops it before the fixture's folders are removed.
TEST_F(LaunchGuard, TheGoodRowStartsTheScanningApplication) {
    selector_testing::ScopedRuntime runtime;
    writeRegistry("SIM-NET1", app_);
    const auto path = scanningApplicationPath("SIM-NET1");
    ASSERT_TRUE(path);
    ASSERT_TRUE(launchScanningApplication(*path));
    const auto lines = selector_testing::waitForLines(apps_ / "record", 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("launch pid=", 0), 0u) << lines[0];
    launch::sendQuit("com.example.scanning", 10, nullptr);
}

// In a child: the folder made read-only (a read-only bind mount as root), then one event.
TEST_F(LaunchGuard, AReadOnlyFolderGetsNoFileNoLaunchAndOneLogLine) {
    // The registry is good, so a missing launch can only come from the failed hand-over.
    writeRegistry("SIM-NET1", app_);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string dir = rmps_.path();
        if (::geteuid() == 0) {
            // Permission bits don't hold root back, so root needs a mount. The order counts: a
            // mount namespace of its own, then private propagation so that nothing reaches the
            // parent, then the folder bound onto itself to make it a mount point. Only the remount
            // makes it read-only, since the first bind ignores that flag. Exit code 77 tells the
            // parent to skip.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                std::_Exit(77);
        } else if (::chmod(dir.c_str(), 0555) != 0) {
            std::_Exit(77);
        }
        int lines = 0;
        // Takes the place of the fixture's logger in the child only, since fork gave it a separate
        // copy of memory.
        setAgentLogger([&](const std::string&) { ++lines; });
        auto spawner = std::make_shared<RecordingSpawner>();
        launch::setSpawner(spawner);
        PKTCVN2_ZRNP_Polling polling;
        polling.setPollingInfo(std::nullopt, std::string("127.0.0.2"), std::nullopt, std::string("00.80.92.5a.00.01"),
                               std::string("SIM-NET1"));
        polling.handOverEvent();
        const bool ok = lines == 1 && spawner->requests.empty() && folderEntries(dir).empty();
        // Leaves without running destructors, which would remove folders that the parent still
        // uses. The result travels in the exit code alone.
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(rmps_.path().c_str(), 0700);
    // The exit code means something only after a normal exit, so this comes before the check for
    // 77.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the folder could not be made read-only here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected no file, no launch and one log line";
}

}  // namespace
