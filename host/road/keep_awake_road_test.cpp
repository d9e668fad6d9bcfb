// The computer stays awake while the road scans: window-less scans of the simulated sim-ccd2 by
// twain-scan and by a host in this process, watched by a stand-in of logind on a system bus of the
// test's own. Each job holds exactly one inhibitor, and none is left after the job ends, after a
// cancel or after the scanning process is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/testing/twain_harness.h"
#include "platform/cf/plist.h"
#include "platform/sys/testing/inhibit_service.h"
#include "platform/sys/testing/private_bus.h"
#include "platform/testing/temp_folder.h"
#include "platform/twain/twain.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sys::testing::InhibitService;
using sys::testing::waitUntil;

// Sets an environment variable for the object's lifetime, then restores the earlier value or
// removes the variable if there was none. It keeps the name as a bare pointer, so the name must
// outlive it; the callers pass literals.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (before_)
            ::setenv(name_, before_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

class KeepAwakeRoad : public ::testing::Test {
protected:
    // The bus comes first because the service and the variable both need its address. The folders
    // must exist before a scan starts, since HOME and TMPDIR already name them.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(bus_.start(folder_.path(), "system", &why)) << why;
        ASSERT_TRUE(logind_.start(bus_.address(), InhibitService::Role::login1, &why)) << why;
        envBus_.emplace("DBUS_SYSTEM_BUS_ADDRESS", bus_.address());
        fs::create_directories(home_);
        fs::create_directories(tmp_);
    }

    // twain-scan of the build, window-less; its pid.
    pid_t startScan(const std::string& frame) {
        const std::vector<std::string> args = {QL_TWAIN_SCAN,  "--no-ui", "--transfer", "memory",
                                               "--resolution", "600",     "--mode",     "color",
                                               "--frame",      frame,     "-o",         folder_ / "page.tiff"};
        // argv points into the strings of args, which must therefore stay alive and unchanged
        // until the spawn; the closing null pointer marks its end.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = folder_ / "twain-scan.log";
        // Output goes to the log first and errors are then duplicated from it; in the other order,
        // errors would go to the test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        // Passing environ hands the fixture's variables to the child. A failed spawn gives -1,
        // which the tests catch with their check for a pid above 0.
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Reaps the child and answers the raw wait status, to be read with WIFEXITED, WIFSIGNALED and
    // the like.
    static int waitFor(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // Declaration order matters: the folder comes before the paths built from it, and those before
    // the variables that use them. Destruction runs backwards, so the environment is restored
    // before the service, the bus and the folder go.
    ql_testing::TempFolder folder_{"ql-keep-awake-road"};
    std::string home_ = folder_ / "home", tmp_ = folder_ / "tmp";
    sys::testing::PrivateBus bus_;
    InhibitService logind_;
    // Only the test's own bus: no session bus of the machine's takes part.
    ScopedEnv envSession_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}, envHome_{"HOME", home_},
        envTmp_{"TMPDIR", tmp_}, envSim_{"QL_SIM", "model=sim-ccd2"},
        envLibrary_{"QL_SIM_LIBRARY", std::string(QL_BINARY_DIR) + "/sim/libql_sim.so"},
        envHandover_{"QL_RMPS_FOLDER", folder_ / "handover"};
    // Optional because the bus address is known only once SetUp has started the bus.
    std::optional<ScopedEnv> envBus_;
};

// The number taken shows that the job asked once, and the most held at a time that no second one
// overlapped it.
TEST_F(KeepAwakeRoad, AWindowLessScanHoldsOneInhibitorUntilItEnds) {
    const pid_t scan = startScan("0,0,3,3");
    ASSERT_GT(scan, 0);
    const int status = waitFor(scan);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scan failed";
    EXPECT_TRUE(fs::exists(folder_ / "page.tiff"));
    EXPECT_EQ(logind_.taken(), 1) << "one inhibitor for the job";
    EXPECT_EQ(logind_.mostHeld(), 1);
    EXPECT_EQ(logind_.lastWhat(), "idle:sleep");
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 0; })) << "none after the job";
}

TEST_F(KeepAwakeRoad, AKilledScanHoldsNothing) {
    // A full page at 600 dpi, rather than the 3 by 3 inches of the test above, gives the kill time
    // to land while the scan still runs.
    const pid_t scan = startScan("0,0,8.5,11");
    ASSERT_GT(scan, 0);
    ASSERT_TRUE(waitUntil([&] { return logind_.held() == 1; }, 120)) << "the scan took no inhibitor";
    ::kill(scan, SIGKILL);
    // SIGKILL cannot be handled, so the scanner runs no clean-up and the release has to follow
    // from its death. The status proves that it did not finish first.
    const int status = waitFor(scan);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 0; })) << "the dead process's inhibitor was released";
    EXPECT_EQ(logind_.mostHeld(), 1);
}

// A host in this process gives up in the middle of the page, as its cancel button does: the
// memory transfer runs the job while the host reads, so the cancel ends the job half-way.
TEST_F(KeepAwakeRoad, ACancelInTheMiddleOfThePageReleasesTheInhibitor) {
    const fs::path resources = fs::path(twain_testing::defaultBundlePath()) / "Contents/Resources";
    const auto list = cf::readPlistFile((resources / "PelvaDevice.QL1").string());
    ASSERT_TRUE(list && list->dictionary());
    const cf::Dictionary paths = list->dictionary().get("PATH").dictionary();
    ASSERT_TRUE(paths);
    const cf::Value prefPath = paths.get("PrefPath");
    ASSERT_TRUE(prefPath.string());
    // PrefPath holds "%@" where the home folder belongs. The preferences are copied to the
    // resulting path before the source is loaded.
    std::string prefs = *prefPath.string();
    prefs.replace(prefs.find("%@"), 2, home_);
    fs::create_directories(prefs);
    fs::copy_file(resources / "Preference.xml", fs::path(prefs) / "Preference.xml");

    twain_testing::TwainHarness harness;
    std::string error;
    ASSERT_TRUE(harness.load(twain_testing::defaultBundlePath(), &error)) << error;
    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
    TW_FIX32 dpi{600, 0};
    TW_UINT32 item = 0;
    // A one-value item is 32 raw bits, so the fixed-point structure is copied bit by bit;
    // assigning the number 600 would not express the type's layout.
    std::memcpy(&item, &dpi, sizeof dpi);
    ASSERT_EQ(harness.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(harness.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, item), TWRC_SUCCESS);
    ASSERT_EQ(harness.setOneValue(ICAP_YRESOLUTION, TWTY_FIX32, item), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The transfer may start only after the source has announced MSG_XFERREADY, so the main
    // thread's work is run until a callback arrives.
    ASSERT_TRUE(harness.runMainThreadUntil([&] { return !harness.callbacks().empty(); }, 120));
    ASSERT_EQ(harness.callbacks()[0].message, MSG_XFERREADY);

    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(harness.ds(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<std::uint8_t> buffer(setup.Preferred);
    TW_IMAGEMEMXFER mem{};
    mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mem.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    mem.Memory.TheMem = buffer.data();
    // A single buffer is fetched. TWRC_SUCCESS, not TWRC_XFERDONE, shows that more of the page is
    // still to come, so what follows interrupts a running job.
    ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mem), TWRC_SUCCESS);
    // The job asks for it without waiting for the bus.
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 1; })) << "the job holds it while the page comes";
    TW_PENDINGXFERS pending{};
    // Ending the transfer before the last buffer is the cancel, hence TWRC_CANCEL. The source is
    // still enabled and open here, so the release checked next comes neither from disabling nor
    // from closing it.
    ASSERT_EQ(harness.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_CANCEL);
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 0; })) << "nothing held after the cancel";
    EXPECT_EQ(logind_.taken(), 1);
    EXPECT_EQ(logind_.mostHeld(), 1);
    EXPECT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(logind_.held(), 0);
}

}  // namespace
