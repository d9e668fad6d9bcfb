// zrnp-sim as its own process with two scanners, probed by zrnp_probe, then silenced through the
// control socket.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "selector/testing/zrnp_process.h"
#include "sim/zrnp/zrnp_sim.h"

// Runs the simulator and the probe as separate processes and checks what the probe prints and how
// it exits. The simulator reports its port once it is ready, and each probe run gets that port
// through its environment. Both scanners are first read in full; then one is silenced over the
// control socket and probed again. The log, a refused fault and the quit command go over the same
// socket, so they need the simulator still running.
extern char** environ;

namespace {

using zrnp_testing::control;
using zrnp_testing::kBindRefused;
using zrnp_testing::SimProcess;

// Runs a command line through the shell with extra environment; its output and exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    // A line longer than the buffer arrives in pieces and is joined again in output. Reading to
    // the end before pclose keeps the command from blocking on a full pipe.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, which matches neither the 0 nor
    // the 1 expected below.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ZrnpProbeTest, ProbesTwoSimulatedScannersThenSilenceOne) {
    ql_testing::TempFolder folder("zrnp-probe");
    ASSERT_FALSE(folder.path().empty());
    for (const char* address : {"127.0.0.2", "127.0.0.4"}) {
        std::string why;
        if (!zrnp_sim::canBind(address, &why)) GTEST_SKIP() << "loopback address refused: " << why;
    }
    // The first scanner is given no soj and the second an explicit none, so the checks below cover
    // both the default ZRNPe and a set value.
    SimProcess sim(
        ZRNP_SIM, {"--control", folder.path(), "--scanner",
                   "ip=127.0.0.2,mac=00.80.92.5a.00.01,model=SIM-NET1,version=0x0105,attribute=0x80000000", "--scanner",
                   "ip=127.0.0.4,mac=00.80.92.5a.00.02,model=SIM-NET2,soj=none,version=0x0200,attribute=0"});
    int exitCode = 0;
    const int port = sim.waitReady(folder.path(), &exitCode);
    // A refused bind can still show up here, after the check above, so the exit code separates
    // this skip from a real failure to start.
    if (port == 0 && exitCode == kBindRefused) GTEST_SKIP() << "zrnp-sim could not bind its addresses";
    ASSERT_GT(port, 0) << "zrnp-sim did not come up (exit " << exitCode << ")";

    // Shell assignments in front of the command, so they hold for that one probe run and leave the
    // test's own environment alone. The trailing space separates them from the program's path.
    const std::string env = "QL_ZRNP_PORT=" + std::to_string(port) + " QL_ZRNP_SCALE=0.02 ";
    const std::string probe = std::string(ZRNP_PROBE);
    auto [first, firstStatus] = run(env + probe + " 127.0.0.2");
    EXPECT_EQ(firstStatus, 0) << first;
    for (const char* line : {"mac: 00.80.92.5a.00.01\n", "model: SIM-NET1\n", "soj: ZRNPe\n", "version: 0x0105\n",
                             "attribute: 0x80000000\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line << " in\n" << first;
    auto [second, secondStatus] = run(env + probe + " 127.0.0.4");
    EXPECT_EQ(secondStatus, 0) << second;
    // The attribute was given as 0 but is printed with eight hex digits, hence 0x00000000.
    for (const char* line : {"mac: 00.80.92.5a.00.02\n", "model: SIM-NET2\n", "soj: none\n", "version: 0x0200\n",
                             "attribute: 0x00000000\n"})
        EXPECT_NE(second.find(line), std::string::npos) << line << " in\n" << second;

    const std::string socket = folder / "control";
    EXPECT_EQ(control(socket, "fault 127.0.0.2 silence*always"), "ok\n");
    auto [silent, silentStatus] = run(env + probe + " 127.0.0.2");
    // Status 1 means a request went unanswered, as opposed to 2 for bad arguments.
    EXPECT_EQ(silentStatus, 1);
    EXPECT_NE(silent.find("mac: no answer\n"), std::string::npos) << silent;
    // The version is asked for after the mac, so this line also shows that the probe carries on
    // past a failed request.
    EXPECT_NE(silent.find("version: no answer\n"), std::string::npos) << silent;

    const std::string log = control(socket, "log");
    EXPECT_NE(log.find("scanner=127.0.0.4"), std::string::npos) << log;
    EXPECT_NE(log.find("command=0x52"), std::string::npos) << log;
    // An unknown fault kind is answered with an error text and the simulator keeps serving, as the
    // quit that follows shows.
    EXPECT_EQ(control(socket, "fault 127.0.0.2 loud"), "error: fault \"loud\": unknown kind \"loud\"\n");
    EXPECT_EQ(control(socket, "quit"), "ok\n");
}

}  // namespace
