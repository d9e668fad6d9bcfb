// button_test_host with the real button_plugin bundle and the simulated sim-ccd2 (32-byte interrupt
// records), on the fake clock: presses and the hand-over file the driver takes, the 1-second and
// 5-second rules, time requests, the start checks, unplugging, and Stop inside an exchange.
#include "host/button_test_host/button_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/push_scan_files.h"
#include "platform/cf/plist.h"
#include "platform/ns/clock.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/eventually.h"
#include "platform/testing/temp_folder.h"
#include "platform/usb/usb_backend.h"
#include "sim/ql_sim.h"

namespace {

using namespace std::chrono_literals;

const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/button_plugin.plugin");
constexpr std::int32_t kSimLocation = static_cast<std::int32_t>(usb::kVirtualLocationID);

using ql_testing::eventually;

std::string simLog(QlSim* sim) {
    std::string log(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, log.data(), static_cast<std::uint32_t>(log.size()));
    log.pop_back();
    return log;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ButtonTestHost : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QL_SIM", "model=sim-ccd2", 1);
        setenv("QL_RMPS_FOLDER", folder.path().c_str(), 1);
        setRMPSFolder(folder.path() + "/");
        std::string error;
        ASSERT_TRUE(host.load(kBundle, &error)) << error;
        out = std::tmpfile();
        ASSERT_TRUE(out);
    }
    void TearDown() override {
        host.stop();
        if (out) std::fclose(out);
        setRMPSFolder({});
        unsetenv("QL_RMPS_FOLDER");
        unsetenv("QL_SIM");
        sys::testing::resetAll();
    }

    std::int32_t start() { return host.start(kSimLocation, out); }
    void script(const char* items) { ASSERT_EQ(ql_sim_add_faults(ql_sim_current(), items), QL_SIM_OK); }
    // The thread waits in its interrupt read after taking `records` records.
    bool readingAfter(std::size_t records) {
        return eventually([&] {
            QlSim* sim = ql_sim_current();
            if (!sim) return false;
            QlSimState st{};
            ql_sim_state(sim, &st);
            return st.readsWaiting == 1 && occurrences(simLog(sim), "< interrupt") == records;
        });
    }
    std::string printed() {
        std::fflush(out);
        std::rewind(out);
        std::string text;
        for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
        return text;
    }
    std::vector<std::string> handOverFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().string());
        return names;
    }

    ns::ManualClock clock;
    ns::ScopedClock scopedClock{clock};
    ql_testing::TempFolder folder;
    ButtonHost host;
    std::FILE* out = nullptr;
};

TEST_F(ButtonTestHost, APressIsReportedAndTheDriverTakesTheFile) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(readingAfter(0));
    clock.advance(1s);
    script("press:5");
    ASSERT_TRUE(eventually([&] { return host.events() == 1; }));
    EXPECT_EQ(printed(), "event 'scan' 0x7363616E port 4195352576\n");

    const auto files = handOverFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto root = cf::readPlistFile(files[0]);
    ASSERT_TRUE(root);
    const std::string device = root->dictionary().get("DeviceName").stringValue();
    EXPECT_EQ(root->dictionary().get("PortName").stringValue(), "4195352576");

    // The driver opened for the scanner takes the file's location and removes the file.
    if (device.size() > 15) GTEST_SKIP() << "the model name \"" << device << "\" is too long for a hand-over file";
    LLDContext* c = newLLDContext();
    ASSERT_TRUE(c);
    ASSERT_EQ(allocMemoryLLDC(c), 1);
    std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", device.c_str());
    std::uint32_t port = 0;
    char mac[16] = {};
    GetPushScanInfoFromRMPS(&c, &port, mac);
    EXPECT_EQ(port, usb::kVirtualLocationID);
    EXPECT_TRUE(handOverFiles().empty());
    freeMemoryLLDC(c);
}

TEST_F(ButtonTestHost, EarlyPressesAndPressesWithinFiveSecondsAreDropped) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(readingAfter(0));
    script("press:5");  // within the first second of the wait
    ASSERT_TRUE(readingAfter(1));
    EXPECT_EQ(host.events(), 0u);
    clock.advance(1s);
    script("press:5:2");  // the second one waits out the pause and comes too early
    ASSERT_TRUE(readingAfter(3));
    EXPECT_EQ(host.events(), 1u);
    EXPECT_EQ(handOverFiles().size(), 1u);
}

TEST_F(ButtonTestHost, ATimeRequestIsAnsweredByModeShiftThenTheClock) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(readingAfter(0));
    script("timereq");
    // The thread's own reads of the replies also wait in the sim: wait for the clock to be sent.
    ASSERT_TRUE(eventually([] { return simLog(ql_sim_current()).find("> EB 80") != std::string::npos; }));
    ASSERT_TRUE(readingAfter(1));
    const std::string log = simLog(ql_sim_current());
    const std::size_t shift = log.find("> xml ModeShift");
    ASSERT_NE(shift, std::string::npos) << log;
    const std::size_t clockCommand = log.find("> EB 80", shift);
    ASSERT_NE(clockCommand, std::string::npos) << log;
    EXPECT_EQ(log.find("< error", shift), std::string::npos) << log;
    EXPECT_EQ(host.events(), 0u);
}

TEST_F(ButtonTestHost, StartRefusesAnOldSystemAndASecondStart) {
    sys::testing::setSystemVersion(0x1023);
    EXPECT_EQ(start(), -1);
    sys::testing::setSystemVersion(0x1068);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(start(), -1);
    ASSERT_TRUE(readingAfter(0));  // the first one still runs
}

TEST_F(ButtonTestHost, UnpluggingAndStopInsideAnExchangeLeaveNothingBehind) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(readingAfter(0));
    script("unplug");
    ASSERT_TRUE(eventually([] { return ql_sim_current() == nullptr; }));  // the thread closed it
    EXPECT_EQ(host.stop(), 0);

    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(readingAfter(0));
    script("mute,timereq");  // the mode shift's reply never comes
    EXPECT_EQ(host.stop(), 0);
    EXPECT_EQ(ql_sim_current(), nullptr);
    ASSERT_EQ(start(), 0);  // the state was freed
}

}  // namespace
