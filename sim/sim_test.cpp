// The simulated scanner scripted in-process: conversations of command blocks and job documents
// with the replies a scanner gives, then each scripted deviation. Documents are built and read
// with the driver's own job-document code, so both sides must agree on the namespaces.
#include "sim/ql_sim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/ivec_docs.h"
#include "platform/ns/clock.h"
#include "platform/testing/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns one simulator handle and closes it when the scope ends, also when an ASSERT leaves the test
// early. Copies are forbidden because two owners would close the same handle. The handle is null
// when the setting was refused, so tests that depend on the setting check it.
struct Sim {
    explicit Sim(const std::string& setting) : sim(ql_sim_open(setting.c_str())) {}
    ~Sim() { ql_sim_close(sim); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    QlSim* sim;
};

// Builds a 16-byte command block. The length goes high byte first into bytes 12 to 15: 1000 is
// 0x3E8, so byte 14 is 0x03 and byte 15 is 0xE8.
Bytes block(std::uint8_t opcode, std::uint32_t length = 0, std::uint8_t byte3 = 0, std::uint8_t byte6 = 0,
            std::uint8_t classByte = 0x20) {
    Bytes b(16, 0);
    b[0] = opcode;
    b[1] = classByte;
    b[3] = byte3;
    b[6] = byte6;
    b[12] = static_cast<std::uint8_t>(length >> 24);
    b[13] = static_cast<std::uint8_t>(length >> 16);
    b[14] = static_cast<std::uint8_t>(length >> 8);
    b[15] = static_cast<std::uint8_t>(length);
    return b;
}

// A write command: block, data, and the checksum over the data (wrong by `skew`).
Bytes write(std::uint8_t opcode, Bytes data, std::uint8_t skew = 0) {
    Bytes b = block(opcode, static_cast<std::uint32_t>(data.size()));
    std::uint8_t sum = 0;
    // The last data byte is left out of the sum because it is the checksum's own place; whatever
    // the caller put there is overwritten. The data must therefore not be empty.
    for (std::size_t i = 0; i + 1 < data.size(); ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    // Makes all data bytes add up to 0 modulo 256: a sum of 1 gives 0xFF. A skew of 1 breaks that
    // and yields the wrong checksum a test asks for.
    data.back() = static_cast<std::uint8_t>(0x100 - sum + skew);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// One full exchange, a write and the read of its reply. Both transfers must succeed, so tests of
// failing transfers call the ql_sim functions directly. The result is cut to the bytes received,
// which lets callers check reply lengths.
Bytes talk(QlSim* sim, const Bytes& out) {
    EXPECT_EQ(ql_sim_bulk_out(sim, out.data(), static_cast<std::uint32_t>(out.size()), 1000), QL_SIM_OK);
    Bytes in(1024);
    std::uint32_t got = 0;
    EXPECT_EQ(ql_sim_bulk_in(sim, in.data(), static_cast<std::uint32_t>(in.size()), &got, 1000), QL_SIM_OK);
    in.resize(got);
    return in;
}

// A reply too short for a status word gives 0, which equals none of the words the tests expect.
std::uint16_t word(const Bytes& r) { return r.size() >= 2 ? static_cast<std::uint16_t>(r[0] << 8 | r[1]) : 0; }

// The first call, without a buffer, asks for the length; one byte is added for the terminator that
// the second call writes, and then taken off again.
std::string log(QlSim* sim) {
    std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

// One command and what its reply must look like. `length` counts the whole reply, header included,
// so 8 data bytes make 16.
struct Step {
    const char* what;
    Bytes command;
    std::uint16_t word;
    std::size_t length;
    int dataIndex = -1;  // reply data byte (after the 8-byte header) to check, or -1
    std::uint8_t dataValue = 0;
};

// Sends the steps in order to the same simulator, so a step can depend on the state left by the
// ones before it.
void run(QlSim* sim, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const Bytes r = talk(sim, s.command);
        EXPECT_EQ(word(r), s.word);
        EXPECT_EQ(r.size(), s.length);
        if (s.dataIndex >= 0) {
            // Guards the index in the next line; a short reply ends run() here and leaves the
            // calling test running.
            ASSERT_GT(r.size(), 8u + s.dataIndex);
            EXPECT_EQ(r[8 + s.dataIndex], s.dataValue);
        }
    }
}

// Status words as word() reads them from the first two reply bytes.
constexpr std::uint16_t kGood = 0x0606, kBusy = 0x1414, kError = 0x1515;

// Fetches the error detail with 0xFF. Its 16 data bytes follow the 8-byte header, so the key is in
// the low half of data byte 2, the code in byte 12 and the qualifier in byte 13. Asking is itself
// a command and clears the detail, so a second call expects zeros.
void expectSense(QlSim* sim, std::uint8_t key, std::uint8_t code, std::uint8_t qualifier) {
    const Bytes r = talk(sim, block(0xFF, 16));
    ASSERT_EQ(r.size(), 24u);
    EXPECT_EQ(r[10] & 0x0F, key);
    EXPECT_EQ(r[20], code);
    EXPECT_EQ(r[21], qualifier);
}

TEST(SimulatedScanner, DescribesItsModelsAndRefusesBadSettings) {
    QlSimIdentity id{};
    ASSERT_EQ(ql_sim_describe("model=sim-test", &id), QL_SIM_OK);
    EXPECT_EQ(id.vendorId, QL_USB_VENDOR_ID);
    EXPECT_EQ(id.productId, 0x0F01);
    EXPECT_EQ(id.highSpeed, 1);
    // The spaces are deliberate input: keys and values have to be trimmed on both sides of ";" and
    // "=".
    ASSERT_EQ(ql_sim_describe(" model = sim-test-xml ; speed=full", &id), QL_SIM_OK);
    EXPECT_EQ(id.productId, 0x0F02);
    EXPECT_EQ(id.highSpeed, 0);
    // The resources models, read from their device-table sources.
    ASSERT_EQ(ql_sim_describe("model=sim-ccd2", &id), QL_SIM_OK);
    EXPECT_EQ(id.productId, 0x0F11);
    ASSERT_EQ(ql_sim_describe("model=sim-cis", &id), QL_SIM_OK);
    EXPECT_EQ(id.productId, 0x0F12);

    // Settings that fail at different stages: no model at all, an unknown model, an unknown key,
    // missing or wrong fault arguments, a bad value, and a target on a fault that takes none.
    // Describe and open must agree on each of them.
    for (const char* bad : {"", "model=nope", "model=sim-test;colour=red", "model=sim-test;fault=busy",
                            "model=sim-test;fault=ng:X:Bogus", "model=sim-test;speed=slow", "fault=mute",
                            "model=sim-test;fault=mute@0xD7", "model=sim-test;fault=readfail:0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ql_sim_describe(bad, &id), QL_SIM_BAD_ARGUMENT);
        EXPECT_EQ(ql_sim_open(bad), nullptr);
    }
}

// The libraries the simulator's library names for loading with it (its DT_NEEDED entries).
std::vector<std::string> neededBySimulator() {
    // Finds the library file through the address of one of its functions, so the test needs no
    // path.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ql_sim_open), &info) || !info.dli_fname) return {};
    // RTLD_NOLOAD gives a handle to the library already in the process and loads nothing, so the
    // question does not change the answer.
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    const char* strings = nullptr;
    // The string table is looked up in a pass of its own, because the needed entries hold offsets
    // into it and may come before it in the dynamic section.
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    std::vector<std::string> needed;
    for (const ElfW(Dyn)* d = map->l_ld; strings && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_NEEDED) needed.emplace_back(strings + d->d_un.d_val);
    // Gives back the reference dlopen took. The names were copied into strings before this.
    dlclose(handle);
    return needed;
}

// Finding and opening the simulated scanner loads no drawing library: the page renderer, which
// needs them, is a library of its own that the first start showing a scene loads.
TEST(SimulatedScanner, ItsLibraryNeedsNoDrawingLibrary) {
    const std::vector<std::string> needed = neededBySimulator();
    // An empty list means the lookup failed; without this check the loop below would pass having
    // compared nothing.
    ASSERT_FALSE(needed.empty());
    for (const std::string& name : needed)
        for (const char* drawing : {"cairo", "pango", "pixman", "fontconfig", "freetype", "X11", "xcb"})
            EXPECT_EQ(name.find(drawing), std::string::npos) << name;
}

TEST(SimulatedScanner, AnswersTheCommandsAndKeepsItsState) {
    Sim s("model=sim-test");
    ASSERT_TRUE(s.sim);
    ASSERT_EQ(ql_sim_claim(s.sim), QL_SIM_OK);
    // The order matters, as each lamp query reports what the commands before it set. Readiness
    // (0xD7) and lamp state (0xDE) code their answers differently: a lit platen lamp reads 1 in
    // the first and 2 in the second, where 1 means off.
    run(s.sim, {
                   {"lamp readiness, lamp off", block(0xD7, 8), kGood, 16, 0, 0},
                   {"platen lamp on", block(0xD5), kGood, 8},
                   {"platen lamp ready", block(0xD7, 8), kGood, 16, 0, 1},
                   {"lamp state on", block(0xDE, 8), kGood, 16, 0, 2},
                   {"lamp off", block(0xDD), kGood, 8},
                   {"lamp state off", block(0xDE, 8), kGood, 16, 0, 1},
                   {"film lamp on", block(0xD5, 0, 1), kGood, 8},
                   {"film lamp ready", block(0xD7, 8), kGood, 16, 0, 2},
                   {"reserve, mode byte 2", block(0xDB, 0, 2), kGood, 8},
                   {"push buttons", block(0xEC, 8), kGood, 16, 0, 0},
                   {"unit status revision", block(0xF3, 16), kGood, 24, 13, 0x0A},
                   {"host error kind 3", write(0xDF, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kGood, 8},
               });
    QlSimState st{};
    ql_sim_state(s.sim, &st);
    // Lamp and reservation are left from the last steps above: film lamp on, reserved with mode
    // byte 2.
    EXPECT_EQ(st.lampOn, 2);
    EXPECT_EQ(st.reserved, 1);
    EXPECT_EQ(st.lockMode, 2);
    EXPECT_EQ(st.hostError[2], 1);

    // Byte 6 of the release command is what must turn up as the release flag.
    run(s.sim, {{"release with the release flag", block(0xEF, 0, 0, 1), kGood, 8}});
    ql_sim_state(s.sim, &st);
    EXPECT_EQ(st.reserved, 0);
    EXPECT_EQ(st.releaseFlag, 1);
}

TEST(SimulatedScanner, RefusedCommandsLeaveTheirReasonForTheErrorDetail) {
    struct Case {
        const char* what;
        Bytes command;
        std::uint8_t key, code, qualifier;
    };
    const Case cases[] = {
        {"wrong checksum", write(0xDF, Bytes(16, 0), 1), 5, 0x26, 0x00},
        {"unknown opcode", block(0xC0), 5, 0x20, 0x00},
        {"a scan request the model cannot scan", write(0xD8, Bytes(56, 0)), 5, 0x24, 0x00},
        {"wrong data length", block(0xF3, 8), 5, 0x24, 0x00},
        {"wrong class byte", block(0xF3, 16, 0, 0, 0x80), 5, 0x24, 0x00},
    };
    // All cases share one simulator, so a detail left over from one refusal would show up in the
    // next.
    Sim s("model=sim-test");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes r = talk(s.sim, c.command);
        EXPECT_EQ(word(r), kError);
        EXPECT_EQ(r.size(), 8u);
        expectSense(s.sim, c.key, c.code, c.qualifier);
        expectSense(s.sim, 0, 0, 0);  // read once, then cleared
    }
}

// The command is 32 bytes, a 16-byte block and 16 of data, sent as 10, 10 and 12. The second piece
// runs across the border between block and data, so the simulator has to join pieces before it
// reads them.
TEST(SimulatedScanner, TakesACommandWrittenInPieces) {
    Sim s("model=sim-test");
    const Bytes command = write(0xDF, Bytes(16, 0));
    ASSERT_EQ(ql_sim_bulk_out(s.sim, command.data(), 10, 0), QL_SIM_OK);
    ASSERT_EQ(ql_sim_bulk_out(s.sim, command.data() + 10, 10, 0), QL_SIM_OK);
    // talk() sends the last piece and reads the single reply to the whole command.
    const Bytes rest(command.begin() + 20, command.end());
    EXPECT_EQ(word(talk(s.sim, rest)), kGood);
}

TEST(SimulatedScanner, ScriptedReplies) {
    struct Case {
        const char* faults;
        std::vector<Step> steps;
    };
    // Each row opens its own simulator, since faults with a count are used up by the replies they
    // change. In the "short:12@0xFF" row the first reply is an error at full length, and the cut
    // falls on the detail, 12 bytes instead of 24.
    const Case cases[] = {
        {"busy:0x21:2",
         {{"busy", block(0xF3, 16), kBusy, 8},
          {"busy", block(0xF3, 16), kBusy, 8},
          {"then good", block(0xF3, 16), kGood, 24}}},
        {"busy:0xEE@0xD7",
         {{"other command untouched", block(0xF3, 16), kGood, 24}, {"the named one", block(0xD7, 8), kBusy, 8}}},
        {"error:3:0x3a:0", {{"error", block(0xF3, 16), kError, 8}, {"detail", block(0xFF, 16), kGood, 24, 12, 0x3A}}},
        {"short:7", {{"cut reply", block(0xF3, 16), kGood, 7}, {"then whole", block(0xF3, 16), kGood, 24}}},
        {"short:12@0xFF,error:3:0x3a:0",
         {{"error", block(0xF3, 16), kError, 8}, {"short detail", block(0xFF, 16), kGood, 12}}},
        {"status:0x1234", {{"other word", block(0xF3, 16), 0x1234, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Sim s(std::string("model=sim-test;fault=") + c.faults);
        ASSERT_TRUE(s.sim);
        run(s.sim, c.steps);
    }
}

// The reason given in the setting travels in byte 3 of the reply header.
TEST(SimulatedScanner, BusyRepliesCarryTheirReason) {
    Sim s("model=sim-test;fault=busy:0x22");
    const Bytes r = talk(s.sim, block(0xF3, 16));
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[3], 0x22);
}

TEST(SimulatedScanner, FailedReadsKeepTheReply) {
    Sim s("model=sim-test;fault=readfail:2:2");
    EXPECT_EQ(word(talk(s.sim, block(0xF3, 16))), kGood);  // read 1
    const Bytes command = block(0xD7, 8);
    ASSERT_EQ(ql_sim_bulk_out(s.sim, command.data(), 16, 0), QL_SIM_OK);
    std::uint8_t in[64];
    // Starts at 99 so that the check below shows a stalled read setting it to 0.
    std::uint32_t got = 99;
    EXPECT_EQ(ql_sim_bulk_in(s.sim, in, sizeof in, &got, 1000), QL_SIM_STALL);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ql_sim_bulk_in(s.sim, in, sizeof in, &got, 1000), QL_SIM_STALL);
    // Read 4 gets the 16 bytes that reads 2 and 3 failed to fetch, without the command being sent
    // again: a failed read must not use up the reply.
    EXPECT_EQ(ql_sim_bulk_in(s.sim, in, sizeof in, &got, 1000), QL_SIM_OK);
    EXPECT_EQ(got, 16u);
    EXPECT_NE(log(s.sim).find("! read 3 failed"), std::string::npos);
}

TEST(SimulatedScanner, ClaimedCutAndMuteDevices) {
    {
        Sim s("model=sim-test;fault=claimed");
        EXPECT_EQ(ql_sim_claim(s.sim), QL_SIM_BUSY);
    }
    {
        // Writes and reads both count as transfers. The exchange takes two and the next write is
        // the third, so that write still succeeds and its reply is gone.
        Sim s("model=sim-test;fault=cut:3");
        EXPECT_EQ(word(talk(s.sim, block(0xF3, 16))), kGood);  // transfers 1 and 2
        const Bytes command = block(0xF3, 16);
        EXPECT_EQ(ql_sim_bulk_out(s.sim, command.data(), 16, 0), QL_SIM_OK);  // 3
        std::uint8_t in[64];
        std::uint32_t got = 0;
        EXPECT_EQ(ql_sim_bulk_in(s.sim, in, sizeof in, &got, 1000), QL_SIM_NO_DEVICE);
        EXPECT_EQ(ql_sim_bulk_out(s.sim, command.data(), 16, 0), QL_SIM_NO_DEVICE);
        EXPECT_EQ(ql_sim_interrupt_in(s.sim, in, sizeof in, &got), QL_SIM_NO_DEVICE);
    }
    {
        // The manual clock is installed before the simulator opens, and the three minutes of
        // timeout are measured on it.
        ns::ManualClock clock;
        ns::ScopedClock scoped(clock);
        Sim s("model=sim-test;fault=mute");
        const Bytes command = block(0xF3, 16);
        EXPECT_EQ(ql_sim_bulk_out(s.sim, command.data(), 16, 0), QL_SIM_OK);
        std::uint8_t in[64];
        std::uint32_t got = 0;
        EXPECT_EQ(ql_sim_bulk_in(s.sim, in, sizeof in, &got, 180000), QL_SIM_TIMEOUT);
        EXPECT_GE(clock.elapsed(), std::chrono::milliseconds(180000));
    }
}

TEST(SimulatedScanner, AbortAndCloseEndWaitingReads) {
    // The main thread polls this count before it aborts or closes, so that the other thread is
    // known to be inside its read by then.
    auto waiting = [](QlSim* sim) {
        QlSimState st{};
        ql_sim_state(sim, &st);
        return st.readsWaiting;
    };
    Sim s("model=sim-test");
    // Starts at -1 and is written by the reading threads; each join comes before the check, so the
    // value is final when compared.
    std::atomic<std::int32_t> result{-1};
    std::thread reader([&] {
        std::uint8_t in[16];
        std::uint32_t got = 0;
        result = ql_sim_interrupt_in(s.sim, in, sizeof in, &got);
    });
    while (waiting(s.sim) == 0) std::this_thread::yield();
    ql_sim_abort(s.sim, QL_SIM_EP_INTERRUPT_IN);
    reader.join();
    EXPECT_EQ(result, QL_SIM_ABORTED);

    QlSim* closing = ql_sim_open("model=sim-test");
    std::thread blocked([&] {
        std::uint8_t in[16];
        std::uint32_t got = 0;
        // Nothing was written, so no reply is due, and with a timeout of 0 the read is expected to
        // stay waiting until the close ends it.
        result = ql_sim_bulk_in(closing, in, sizeof in, &got, 0);
    });
    while (waiting(closing) == 0) std::this_thread::yield();
    ql_sim_close(closing);  // ends the read and waits for it
    blocked.join();
    EXPECT_EQ(result, QL_SIM_ABORTED);
}

TEST(SimulatedScanner, AnswersTheDeviceIdAndLogsEveryExchange) {
    Sim s("model=sim-test");
    std::uint8_t id[256];
    std::uint32_t got = 0;
    ASSERT_EQ(ql_sim_control_in(s.sim, 0xA1, 0, 0, 0, id, sizeof id, &got), QL_SIM_OK);
    ASSERT_GE(got, 2u);
    // The first two bytes hold the length, high byte first, and count themselves; the text starts
    // at byte 2.
    EXPECT_EQ(std::uint32_t(id[0] << 8 | id[1]), got);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id + 2), 13), "MFG:Quillora;");
    // Another request type and number is not answered: it stalls, and the device goes on working,
    // as the exchange below shows.
    EXPECT_EQ(ql_sim_control_in(s.sim, 0xC0, 5, 0, 0, id, sizeof id, &got), QL_SIM_STALL);

    talk(s.sim, block(0xF3, 16));
    const std::string text = log(s.sim);
    // The log holds the 16 command bytes in hex, ending in 10 for a length of 16, and then the
    // reply's outcome with its size of 8 + 16 = 24.
    EXPECT_NE(text.find("> F3 20 00 00 00 00 00 00 00 00 00 00 00 00 00 10\n< good 24\n"), std::string::npos) << text;
}

// ---- the XML model --------------------------------------------------------------------------

struct Reply {
    // Not 0, so a document that could not be built or read does not count as a success.
    std::uint16_t code = 0xFFFF;
    std::string jobId;
    std::string text;
};

// Builds a job document, sends it without the terminating zero, and reads code and job id out of
// the reply. Both strings come from the driver's allocator and go back through ZRVSDisposePTR; the
// id is copied first. The id pointer stays null when the reply carries none.
Reply document(QlSim* sim, std::uint8_t type, const char* jobId, std::uint8_t useJobId) {
    std::uint16_t code = 0;
    char* text = CreateIvecCmdString(type, jobId, useJobId, &code);
    EXPECT_TRUE(text);
    if (!text) return {};
    const Bytes out(text, text + std::strlen(text));
    ZRVSDisposePTR(text);
    const Bytes in = talk(sim, out);
    Reply r;
    r.text.assign(in.begin(), in.end());
    char* id = nullptr;
    r.code = GetResponseFromXMLText(&id, r.text.data(), static_cast<std::uint32_t>(r.text.size()));
    if (id) {
        r.jobId = id;
        ZRVSDisposePTR(id);
    }
    return r;
}

// Follows one simulator through the rules of a ModeShift. The steps build on one another, and the
// refusals in between show where a shift has ended.
TEST(SimulatedXmlScanner, AModeShiftCoversOneCommandOutsideAJobAndTheWholeJobInside) {
    Sim s("model=sim-test-xml");
    run(s.sim, {{"no ModeShift yet", block(0xF3, 16), kError, 8}});
    EXPECT_EQ(document(s.sim, kIvecVendorCmd, nullptr, 0).code, 0);
    // Reading the detail is a command block too and uses up the shift just sent, hence the second
    // ModeShift before the next commands.
    expectSense(s.sim, 5, 0x2C, 0x00);
    EXPECT_EQ(document(s.sim, kIvecVendorCmd, nullptr, 0).code, 0);
    run(s.sim, {{"shifted", block(0xF3, 16), kGood, 24}, {"shift used up", block(0xF3, 16), kError, 8}});

    const Reply started = document(s.sim, kIvecStartJob, nullptr, 0);
    EXPECT_EQ(started.code, 0);
    EXPECT_EQ(started.jobId, "00004242");
    EXPECT_EQ(document(s.sim, kIvecVendorCmd, "00000001", 1).code, 0x1400) << "a ModeShift naming another job";
    EXPECT_EQ(document(s.sim, kIvecVendorCmd, started.jobId.c_str(), 1).code, 0);
    // Inside a job the shift outlasts several commands and ends with the release, 0xEF, although
    // the job itself is still open.
    run(s.sim, {{"in the job", block(0xF3, 16), kGood, 24},
                {"still shifted", block(0xD7, 8), kGood, 16},
                {"release", block(0xEF), kGood, 8},
                {"released: shift over", block(0xF3, 16), kError, 8}});

    // The wrong id must leave the job open, or the EndJob that follows would fail. Ending it once
    // more is then a matter of order, with a code of its own.
    EXPECT_EQ(document(s.sim, kIvecEndJob, "00000001", 0).code, 0x1400) << "IllegalJobID";
    EXPECT_EQ(document(s.sim, kIvecEndJob, started.jobId.c_str(), 0).code, 0);
    EXPECT_EQ(document(s.sim, kIvecEndJob, started.jobId.c_str(), 0).code, 0x1000) << "SequenceError";
    QlSimState st{};
    ql_sim_state(s.sim, &st);
    EXPECT_EQ(st.jobOpen, 0);
}

TEST(SimulatedXmlScanner, ScriptedDocumentReplies) {
    {
        // The fault names ModeShift, so StartJob passes untouched and does not count; the next two
        // ModeShifts are refused and the third goes through.
        Sim s("model=sim-test-xml;fault=ng:DeviceBusy:2:ModeShift");
        EXPECT_EQ(document(s.sim, kIvecStartJob, nullptr, 0).code, 0);
        EXPECT_EQ(document(s.sim, kIvecVendorCmd, "00004242", 1).code, 0x1E00);
        EXPECT_EQ(document(s.sim, kIvecVendorCmd, "00004242", 1).code, 0x1E00);
        EXPECT_EQ(document(s.sim, kIvecVendorCmd, "00004242", 1).code, 0);
    }
    {
        Sim s("model=sim-test-xml;fault=ng:SomethingNew");
        // A detail the driver has no code for must still arrive as a failure. Without count and
        // operation the fault hits the first document.
        EXPECT_EQ(document(s.sim, kIvecStartJob, nullptr, 0).code, kIvecErrOtherDetail);
    }
    {
        Sim s("model=sim-test-xml;fault=xmljunk,xmlprefix:c");
        // Both faults act on the same reply: bytes before the document and a renamed namespace
        // prefix. Code and job id must be read correctly all the same.
        const Reply r = document(s.sim, kIvecStartJob, nullptr, 0);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.jobId, "00004242");
        EXPECT_EQ(r.text.rfind("\r\n", 0), 0u);
        EXPECT_NE(r.text.find("xmlns:c=\""), std::string::npos);
    }
    {
        Sim s("model=sim-test");  // no job documents here
        std::uint16_t code = 0;
        char* text = CreateIvecCmdString(kIvecStartJob, nullptr, 0, &code);
        const Bytes r = talk(s.sim, Bytes(text, text + std::strlen(text)));
        ZRVSDisposePTR(text);
        EXPECT_EQ(word(r), kError);
    }
}

TEST(SimulatedScanner, FaultsAddedWhileRunning) {
    Sim s("model=sim-test");
    EXPECT_EQ(ql_sim_add_faults(s.sim, "busy:0x21"), QL_SIM_OK);
    // A refused text must leave the fault added before it in place, as the busy reply below shows.
    // Its count is 1, so the second command is good again.
    EXPECT_EQ(ql_sim_add_faults(s.sim, "busy"), QL_SIM_BAD_ARGUMENT);
    EXPECT_EQ(word(talk(s.sim, block(0xF3, 16))), kBusy);
    EXPECT_EQ(word(talk(s.sim, block(0xF3, 16))), kGood);
    // The simulator opened last, and still open, is the current one.
    EXPECT_EQ(ql_sim_current(), s.sim);
}

}  // namespace

namespace {

// Writes four bytes, high byte first, as block() does for its length. The caller makes sure that
// at + 3 lies inside the data.
void put32(Bytes& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

// Builds the 56 data bytes of a scan request, with the last one left for the checksum that write()
// fills in. Bytes 8 to 11 hold the resolution twice: 0x2C with the low bit of 0x81 makes 0x12C,
// which is 300. Byte 28 is 4 for up to 16 bits a pixel and 8 above that, so 24 bits get 8.
Bytes scanRequest(std::uint8_t source, std::uint32_t width, std::uint32_t lines, std::uint8_t bits) {
    Bytes request(56, 0);
    request[0] = source;
    request[8] = request[10] = 0x81;  // 300 dpi
    request[9] = request[11] = 0x2C;
    put32(request, 20, width);
    put32(request, 24, lines);
    request[28] = bits <= 16 ? 4 : 8;
    request[29] = bits;
    return request;
}

// One read reply: its status bits and data.
std::pair<std::uint8_t, Bytes> readChunk(QlSim* sim) {
    // The image follows the 8-byte header and 8 more bytes, the first of which is the status. A
    // reply shorter than that, such as an error, gives status 0xFF and no data.
    Bytes r = talk(sim, block(0xD4, 1000));
    if (r.size() < 16) return {0xFF, {}};
    return {r[8], Bytes(r.begin() + 16, r.end())};
}

// "feeder=N:LINES": each start of a feeder scan pulls in the next sheet, a different page of its
// own length; the last sheet ends the job, and then the feeder reports empty and starts nothing.
TEST(SimulatedScanner, FeederSheets) {
    Sim s("model=sim-test;feeder=2:3");
    ASSERT_TRUE(s.sim);
    const auto emptyFlags = [&] {
        const Bytes r = talk(s.sim, block(0xF3, 16));
        EXPECT_EQ(r.size(), 24u);
        // Packs three places of the unit status into one number: the feeder bit as 0x100, bit 0 of
        // data byte 1 as 0x10, and data byte 2 as it is. A short reply gives -1, which no
        // combination can equal.
        return r.size() < 24 ? -1 : (r[8] & 0x02 ? 0x100 : 0) | (r[9] & 0x01) << 4 | r[10];
    };
    EXPECT_EQ(emptyFlags(), 0x100) << "a feeder with paper";
    EXPECT_EQ(word(talk(s.sim, write(0xD8, scanRequest(2, 8, 5, 8)))), kGood);
    Bytes sheets[2];
    // The status of the first and the last sheet; the last adds bit 0x10. One scan request serves
    // both starts, and the value also picks the slot below.
    for (std::uint8_t bits : {0x28, 0x38}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(word(talk(s.sim, block(0xD9))), kGood);
        const auto [status, data] = readChunk(s.sim);
        EXPECT_EQ(status, bits);
        EXPECT_EQ(data.size(), 8u * 3) << "the sheet's 3 lines, not the window's 5";
        sheets[bits == 0x38] = data;
    }
    EXPECT_NE(sheets[0], sheets[1]);
    EXPECT_EQ(emptyFlags(), 0x100 | 0x10 | 1) << "empty after the last sheet";
    // A start without paper is refused, and the detail names the reason as 3, 0x3A, 0.
    EXPECT_EQ(word(talk(s.sim, block(0xD9))), kError);
    expectSense(s.sim, 3, 0x3A, 0x00);
    // The platen still scans, with its ordinary end bits.
    EXPECT_EQ(word(talk(s.sim, write(0xD8, scanRequest(1, 8, 5, 8)))), kGood);
    EXPECT_EQ(word(talk(s.sim, block(0xD9))), kGood);
    const auto [status, data] = readChunk(s.sim);
    EXPECT_EQ(status, 0x28);
    EXPECT_EQ(data.size(), 8u * 5);

    // Values just past a limit or incomplete, such as 1000 sheets where 999 is the most, must keep
    // the simulator from opening at all.
    for (const char* bad : {"model=sim-test;feeder=", "model=sim-test;feeder=1000", "model=sim-test;feeder=2:x",
                            "model=sim-test;holder=601", "model=sim-test;holder=", "model=sim-test;unit=film:2"})
        EXPECT_EQ(ql_sim_open(bad), nullptr) << bad;
}

// A model's own feeder is empty until sheets are laid in ("feeder=N"); "unit=feeder:1" declares a
// feeder that never runs empty, and "paper" says outright which it is.
TEST(SimulatedScanner, FeederPaperByDefault) {
    struct Row {
        const char* setting;
        int flags;  // feeder bit 0x100, byte 1 bit 0 as 0x10, byte 2
    } rows[] = {
        {"model=sim-test", 0x10 | 1},
        {"model=sim-test;feeder=3", 0x100},
        {"model=sim-test;unit=feeder:1", 0x100},
        {"model=sim-test;unit=paper:0", 0},
        {"model=sim-test;unit=feeder:1,paper:1", 0x100 | 0x10 | 1},
    };
    for (const Row& row : rows) {
        Sim s(row.setting);
        ASSERT_TRUE(s.sim) << row.setting;
        const Bytes r = talk(s.sim, block(0xF3, 16));
        ASSERT_EQ(r.size(), 24u) << row.setting;
        // The shift binds tighter than "|", so bit 0 of byte 1 lands on 0x10. An empty feeder that
        // is present would read 0x111.
        EXPECT_EQ((r[8] & 0x02 ? 0x100 : 0) | (r[9] & 0x01) << 4 | r[10], row.flags) << row.setting;
    }
}

// "raw=pace:MS": every data chunk takes MS on the scanner's clock, the replies without data none.
TEST(SimulatedScanner, PacedDataChunks) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    Sim s("model=sim-test;raw=pace:250,chunk:16");
    ASSERT_TRUE(s.sim);
    EXPECT_EQ(word(talk(s.sim, write(0xD8, scanRequest(1, 8, 5, 8)))), kGood);
    const auto before = clock.elapsed();
    EXPECT_EQ(word(talk(s.sim, block(0xD9))), kGood);
    // The start itself must cost no time, or the 500 ms below could come from somewhere other than
    // the two chunks.
    EXPECT_EQ(clock.elapsed(), before);
    std::size_t bytes = 0;
    // The scan has 5 lines of 8 bytes, 40 in all, so two chunks of 16 are both full and the image
    // is not yet at its end.
    for (int chunk = 0; chunk < 2; ++chunk) bytes += readChunk(s.sim).second.size();
    EXPECT_EQ(bytes, 2u * 16) << "two lines of 8 grey pixels per chunk";
    EXPECT_GE(clock.elapsed() - before, std::chrono::milliseconds(500));
}

// "unit=film:1": a film unit in the unit status, lit by the film lamp (lamps 4 and 8).
TEST(SimulatedScanner, AFilmUnit) {
    // Runs with and without the unit, so that the bit is known to come from the setting and not
    // from the model.
    for (const bool film : {false, true}) {
        Sim s(film ? "model=sim-test;unit=film:1" : "model=sim-test");
        ASSERT_TRUE(s.sim);
        const Bytes r = talk(s.sim, block(0xF3, 16));
        ASSERT_EQ(r.size(), 24u);
        EXPECT_EQ((r[8] & 0x04) != 0, film);
    }
}

// The tone table as the driver samples a 65536-entry table (entry i at input ⌊i × 65535 / 1023⌋,
// low byte first): an identity table leaves all 65536 levels of the document exact in the page
// the reference shows.
TEST(SimulatedScanner, AnIdentityToneTableKeepsEveryLevel) {
    const ql_testing::TempFolder folder("sim-tone");
    const std::string image = folder / "levels.pgm", reference = folder / "shown.pgm";
    {
        std::string pgm = "P5\n256 256\n65535\n";
        // 256 × 256 pixels hold each 16-bit level once, in rising order and high byte first as PGM
        // wants it. The braces append two single characters, so zero bytes go in like any other.
        for (std::uint32_t v = 0; v < 65536; ++v) pgm += {static_cast<char>(v >> 8), static_cast<char>(v)};
        std::FILE* f = std::fopen(image.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(pgm.data(), 1, pgm.size(), f);
        std::fclose(f);
    }
    Sim s("model=sim-test;image=" + image + ";reference=" + reference);
    ASSERT_TRUE(s.sim);
    // 4 bytes of head, 1024 entries of 2 bytes, and 4 bytes more, the last of them the checksum.
    // Bytes 2 and 3 hold the length after the head, 2056 - 4 = 2052.
    Bytes table(2056, 0);
    table[0] = 0x10;
    table[2] = 2052 >> 8;
    table[3] = 2052 & 0xFF;
    for (std::uint32_t i = 0; i < 1024; ++i) {
        // The product stays below 2^32: 1023 × 65535 is about 67 million. Entry 1 is 64, entry 512
        // is 32799 and entry 1023 is 65535, so the steps are uneven, and rounding between entries
        // could shift a level.
        const std::uint32_t v = i * 65535 / 1023;
        table[4 + 2 * i] = static_cast<std::uint8_t>(v);
        table[5 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    }
    EXPECT_EQ(word(talk(s.sim, write(0xEE, table))), 0x0606);
    // The window is the image's own size, so pixels map one to one and a changed level can come
    // from the tone table alone.
    EXPECT_EQ(word(talk(s.sim, write(0xD8, scanRequest(1, 256, 256, 16)))), kGood);
    EXPECT_EQ(word(talk(s.sim, block(0xD9))), 0x0606);

    std::FILE* f = std::fopen(reference.c_str(), "rb");
    ASSERT_TRUE(f) << log(s.sim);
    // The buffer is 15 bytes larger than the expected file, so a file that is too long fails the
    // size check below instead of being cut to fit.
    std::vector<char> shown(32 + 2 * 65536);
    shown.resize(std::fread(shown.data(), 1, shown.size(), f));
    std::fclose(f);
    const std::string header = "P5\n256 256\n65535\n";
    ASSERT_EQ(shown.size(), header.size() + 2 * 65536);
    EXPECT_EQ(std::string(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    std::uint32_t off = 0;
    for (std::uint32_t v = 0; v < 65536; ++v) {
        // Read as unsigned bytes, because a plain char may be signed and bytes from 0x80 up would
        // spoil the sum.
        const auto* p = reinterpret_cast<const std::uint8_t*>(shown.data() + header.size() + 2 * v);
        // Counts the differing levels, so a wrong table gives one failure with a number and not up
        // to 65536 messages.
        off += (std::uint32_t{p[0]} << 8 | p[1]) != v;
    }
    EXPECT_EQ(off, 0u) << "levels changed by the identity table";
}
