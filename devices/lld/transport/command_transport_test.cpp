// The command transport in conversation with the simulated scanner, through openDevice, the real
// qlusb_09 bundle and the virtual USB backend, on a manual clock: busy, error, short and failing
// replies, the error detail table, and the job documents of the XML model.
#include "devices/lld/transport/command_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "devices/lld/testing/sim_device.h"

namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::string>;

constexpr std::uint16_t status(std::uint16_t statusClass, std::uint16_t detail) {
    return CreateDetailErrorCode(statusClass, detail);
}

// Tests share this fixture's simulated device, driver context and manual clock. Each test opens
// its own device model, since the model and its first faults are part of the text given to open.
class Transport : public SimDevice {
protected:
    // One command of the opcode through the whole sequence: its 2-byte result.
    std::uint16_t run(std::uint8_t opcode) {
        // A new command is built for each run, so nothing of an earlier exchange is left in its
        // buffers. EXPECT_TRUE does not leave the function, so the null check below keeps a failed
        // allocation from being used; 0xFFFF then stands out as a result that no table row
        // expects.
        auto cmd = newLLDCommand(c.get(), opcode);
        EXPECT_TRUE(cmd);
        return cmd ? start_command_sequence_with_busy_wait(c.get(), cmd.get()) : 0xFFFF;
    }
    // Adds faults to a simulator that is already open, for tests that need some good exchanges
    // first. A failed ASSERT leaves only this helper, not the test that called it.
    void addFaults(const char* faults) { ASSERT_EQ(ql_sim_add_faults(sim, faults), QL_SIM_OK); }
    void startJob() {
        c->modeFlags->jobStarted = 1;  // as LockScanner sets it before the StartJob
        ASSERT_EQ(SendNewCmd(c.get(), kKindStartJob), 1);
    }
};

TEST_F(Transport, RepliesOfTheBinaryCommands) {
    struct Case {
        const char* what;
        const char* faults;
        std::uint16_t result;
        int pauses;  // 100 ms busy pauses
        bool feeder = false;
    };
    // The first exchange is not a retry, so 201 retries make 202 exchanges. With 201 busy replies
    // the last exchange is answered after 201 pauses; with 202 the command gives up, again after
    // 201 pauses. Reasons 0x21 and 0x22 are waited for, the other busy reasons here end the
    // command at once. A full reply to 0xF3 has 24 bytes, 8 of header and 16 of data: 7 bytes cut
    // into the header, 20 into the data. Two failed reads are made good without a pause, a third
    // gives 155/50.
    const Case cases[] = {
        {"good", "", 0, 0},
        {"busy 0x21, then good", "busy:0x21:1", 0, 1},
        {"201 busy 0x21, then good", "busy:0x21:201", 0, 201},
        {"202 busy 0x21", "busy:0x21:202", status(140, 3), 201},
        {"202 busy 0x22", "busy:0x22:202", status(140, 5), 201},
        {"busy 0x00", "busy:0x00", status(140, 2), 0},
        {"busy 0xEE", "busy:0xEE", status(140, 4), 0},
        {"busy 0xFF", "busy:0xFF", status(120, 0), 0},
        {"busy, another reason", "busy:0x42", status(140, 1), 0},
        {"unknown status word", "status:0x1234", status(250, 20), 0},
        {"a 7-byte reply", "short:7", status(155, 52), 0},
        {"a reply short of its data", "short:20", status(155, 52), 0},
        {"sense 3/3A/00", "error:3:0x3a:0", status(105, 0), 0},
        {"sense in no row", "error:9:0x99:0x99", status(250, 1), 0},
        {"sense of a row of group 3", "error:11:0x14:0", status(250, 1), 0},
        {"sense 11/0/0 on the platen", "error:11:0:0", status(110, 0), 0},
        {"sense 11/0/0 in a feeder scan", "error:11:0:0", status(111, 0), 0, true},
        {"an error detail short of its sense", "error:3:0x3a:0,short:12@0xFF", status(155, 52), 0},
        {"two failed reads, then the reply", "readfail:1:2", 0, 0},
        {"three failed reads", "readfail:1:3", status(155, 50), 0},
        {"a cut connection", "cut:0", status(155, 50), 0},
        {"a mute device", "mute", status(155, 50), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Opening again for each row keeps a fault that was not used up, and the feeder row's
        // source and feederError, out of the next row.
        open(std::string("model=sim-test;fault=") + k.faults);
        if (k.feeder) c->scanParameter->source = 1;
        // The clock runs on through the rows, so pauses are measured as differences, taken after
        // open.
        const int pausesBefore = clock.sleepCount();
        const auto sleptBefore = clock.sleptTotal();
        EXPECT_EQ(run(0xF3), k.result);
        EXPECT_EQ(clock.sleepCount() - pausesBefore, k.pauses);
        // The total is checked as well as the count: 201 pauses must add up to 20.1 s of manual
        // time, none of it really waited.
        EXPECT_EQ(clock.sleptTotal() - sleptBefore, k.pauses * ns::Clock::Duration(100ms));
        // Sense 11/0/0 depends on the source: 110 from the platen, 111 from the feeder, and only
        // the feeder case raises this flag.
        EXPECT_EQ(c->modeFlags->feederError.load(), k.feeder ? 1 : 0);
        EXPECT_TRUE(bothMutexesFree());
    }
}

TEST_F(Transport, EverySenseRowOfTheErrorTable) {
    struct Row {
        std::uint8_t key, code, qualifier;
        std::uint16_t result;
    };
    // The qualifier decides between rows of the same key and code: 3/3A gives 105, 118, 104, 9 or
    // 122. Key 0 is still a failure, 250/2, because the reply's status word already said error.
    // The last row yields 250/1, the same status as a sense found in no row.
    const Row rows[] = {
        {0, 0x00, 0x00, status(250, 2)},  {5, 0x20, 0x00, status(155, 1)},  {5, 0x24, 0x00, status(155, 2)},
        {5, 0x25, 0x00, status(155, 3)},  {5, 0x26, 0x00, status(151, 1)},  {5, 0x26, 0x90, status(155, 4)},
        {5, 0x2C, 0x00, status(250, 3)},  {11, 0x21, 0x00, status(152, 1)}, {11, 0x21, 0x80, status(155, 5)},
        {11, 0x00, 0x00, status(110, 0)}, {3, 0x3A, 0x00, status(105, 0)},  {3, 0x3A, 0x80, status(118, 0)},
        {3, 0x3A, 0x81, status(104, 0)},  {3, 0x3A, 0x82, status(9, 0)},    {3, 0x3B, 0x05, status(103, 0)},
        {3, 0x3A, 0x40, status(122, 0)},  {4, 0x60, 0x00, status(178, 0)},  {4, 0x80, 0x04, status(250, 4)},
        {4, 0x80, 0x05, status(179, 0)},  {4, 0x80, 0x06, status(190, 0)},  {11, 0x14, 0x80, status(250, 1)},
    };
    // One device serves all rows, because an error fault is used up by one command: each run
    // consumes the fault added just before it.
    open("model=sim-test");
    for (const Row& r : rows) {
        char fault[48];
        std::snprintf(fault, sizeof fault, "error:%u:%u:%u", r.key, r.code, r.qualifier);
        SCOPED_TRACE(fault);
        addFaults(fault);
        EXPECT_EQ(run(0xF3), r.result);
    }
}

TEST_F(Transport, ClassEightyCommandsFetchTheirDetailWithClassEighty) {
    // The suffix @0xF7 ties the fault to that opcode, so the detail command 0xFF that follows is
    // answered normally.
    open("model=sim-test;fault=error:3:0x3a:0@0xF7");
    EXPECT_EQ(run(0xF7), status(105, 0));
    // The first call, without a buffer, gives the length; the extra byte leaves room for a
    // terminating zero.
    std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
    EXPECT_NE(text.find("> FF 80 "), std::string::npos) << text;
}

TEST_F(Transport, RecordsTheResultAsTheLastStatus) {
    open("model=sim-test;fault=error:3:0x3a:0");
    auto cmd = newLLDCommand(c.get(), 0xF3);
    // This form returns 1 for success and 0 for failure, the reverse of the plain sequence, where
    // 0 is success.
    EXPECT_EQ(start_command_sequence_with_busy_wait_and_LastError(c.get(), cmd.get()), 0);
    EXPECT_EQ(lastStatusCode(c.get()), status(105, 0));
    // The same command is sent again. That works only because the short error reply did not leave
    // its own length in readLength, which is also the capacity of the next read.
    EXPECT_EQ(start_command_sequence_with_busy_wait_and_LastError(c.get(), cmd.get()), 1);
    EXPECT_EQ(lastStatusCode(c.get()), 0) << "a success clears an earlier status";
    EXPECT_EQ(cmd->readLength, 24u) << "the read length is restored";
    EXPECT_EQ(get_WORD(cmd->replyData() + 13), 2600) << "the unit status' device revision";
}

TEST_F(Transport, TheWriteDataCarriesItsChecksum) {
    open("model=sim-test");
    auto cmd = newLLDCommand(c.get(), 0xDF);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->writeLength, 32u);
    cmd->writeData()[2] = 1;
    // The sequence does not compute the checksum itself, so it must be set after the last change
    // to the write data. It covers the whole 32 bytes, block and data, and lands in byte 31.
    set_checksum(c.get(), cmd->writeBuffer, cmd->writeLength);
    EXPECT_EQ(start_command_sequence_with_busy_wait(c.get(), cmd.get()), 0);
    QlSimState st{};
    ql_sim_state(sim, &st);
    EXPECT_EQ(st.hostError[2], 1);

    // Raising the byte from 1 to 2 makes the sum 1 instead of 0 modulo 256. The device refuses it,
    // and 151/1 is the status that sense 5/26/00 has in the table above.
    cmd->writeData()[2] = 2;  // changed after the checksum
    EXPECT_EQ(start_command_sequence_with_busy_wait(c.get(), cmd.get()), status(151, 1));
}

TEST_F(Transport, RefusesAHeaderWithWhichTheDataCannotFit) {
    open("model=sim-test");
    // 200 bytes exceed kReplyHeaderRoom, the 64 bytes a header may take ahead of the reply data,
    // so the command has to fail before its write.
    c->deviceInfo->value103 = 200;
    auto cmd = newLLDCommand(c.get(), 0xF3);
    EXPECT_EQ(start_command_sequence_with_busy_wait(c.get(), cmd.get()), status(151, 0));
    EXPECT_TRUE(received().empty()) << "nothing is sent";
}

TEST_F(Transport, WithoutAConnectionNothingIsSent) {
    ContextPtr bare = newSimContext(kSimProduct, false);
    // A command can be built without a connection; only the exchange fails, with 155/0. The null
    // result below comes from the unknown opcode, not from the missing connection.
    auto cmd = newLLDCommand(bare.get(), 0xF3);
    EXPECT_EQ(start_command_sequence_with_busy_wait(bare.get(), cmd.get()), status(155, 0));
    EXPECT_EQ(newLLDCommand(bare.get(), 0xC0), nullptr);
}

TEST_F(Transport, TheContextsUnitStatusGoesToTheDevice) {
    open("model=sim-test");
    std::uint8_t data[16] = {};
    EXPECT_EQ(c->unitStatus->sendUnitStatus(*c, data), 0);
    EXPECT_EQ(get_WORD(data + 13), 2600);
    EXPECT_EQ(send_gss_osdepend(c.get()), 1);
    addFaults("error:3:0x3a:0");
    EXPECT_EQ(send_gss_osdepend(c.get()), 0);
    EXPECT_EQ(lastStatusCode(c.get()), status(105, 0));
}

// ---- the XML model --------------------------------------------------------------------------

TEST_F(Transport, AModeShiftPrecedesEveryBinaryCommandOutsideAJobAndOnlyTheFirstInside) {
    open("model=sim-test-xml", true);
    EXPECT_EQ(run(0xF3), 0);
    EXPECT_EQ(run(0xD7), 0);
    // Reading the list also empties it: the next one starts with StartJob, not with these four.
    EXPECT_EQ(received(), (Commands{"ModeShift", "F3", "ModeShift", "D7"}));

    startJob();
    EXPECT_EQ(c->jobIdentifier, "00004242");
    EXPECT_EQ(run(0xF3), 0);
    EXPECT_EQ(run(0xD7), 0);
    // The release needs no ModeShift of its own but ends the effect of the earlier one, so the
    // next F3 gets a new ModeShift although the job is still open.
    EXPECT_EQ(run(0xEF), 0) << "the release";
    EXPECT_EQ(run(0xF3), 0);
    EXPECT_EQ(SendNewCmd(c.get(), kKindEndJob), 1);
    EXPECT_FALSE(c->jobIdentifier);
    EXPECT_EQ(received(), (Commands{"StartJob", "ModeShift", "F3", "D7", "EF", "ModeShift", "F3", "EndJob"}));
    EXPECT_TRUE(bothMutexesFree());
}

TEST_F(Transport, TheErrorDetailOutsideAJobGetsItsOwnModeShift) {
    open("model=sim-test-xml;fault=error:3:0x3a:0", true);
    EXPECT_EQ(run(0xF3), status(105, 0));
    // Fetching the detail is a binary command like any other, so outside a job the ModeShift sent
    // for F3 does not cover FF.
    EXPECT_EQ(received(), (Commands{"ModeShift", "F3", "ModeShift", "FF"}));
}

TEST_F(Transport, AFailedModeShiftInsideAJobSendsEndJob) {
    open("model=sim-test-xml", true);
    startJob();
    addFaults("ng:DeviceCheckError:1:ModeShift");
    // The result is the ModeShift's status, not that of the EndJob sent after it, and F3 itself is
    // never sent.
    EXPECT_EQ(run(0xF3), status(155, 33));
    EXPECT_EQ(received(), (Commands{"StartJob", "ModeShift", "EndJob"}));
    QlSimState st{};
    ql_sim_state(sim, &st);
    EXPECT_EQ(st.jobOpen, 0);
    EXPECT_TRUE(bothMutexesFree());
}

TEST_F(Transport, AFailedModeShiftOutsideAJobEndsTheCommandOnly) {
    open("model=sim-test-xml;fault=ng:ADFCoverOpenError:1:ModeShift", true);
    EXPECT_EQ(run(0xF3), status(104, 0));
    EXPECT_EQ(received(), (Commands{"ModeShift"}));
}

TEST_F(Transport, AnEndJobAnsweredNGSucceeds) {
    open("model=sim-test-xml", true);
    startJob();
    addFaults("ng:IllegalJobID:1:EndJob");
    // A refused EndJob still returns 1 and records nothing, whereas a refused StartJob returns 0
    // with its status.
    EXPECT_EQ(SendNewCmd(c.get(), kKindEndJob), 1);
    EXPECT_EQ(lastStatusCode(c.get()), 0);
}

TEST_F(Transport, BusyDocumentsAreRetriedEvery100ms) {
    struct Case {
        const char* what;
        const char* faults;
        bool viaModeShift;  // else a StartJob through the sequence
        std::uint16_t result;
        int pauses;
    };
    // Which details are repeated depends on the document: DeviceBusy is waited for after a
    // ModeShift but ends a StartJob at once. The limit is that of the binary commands, 202 replies
    // with 201 pauses.
    const Case cases[] = {
        {"ModeShift: DeviceBusy twice", "ng:DeviceBusy:2:ModeShift", true, 0, 2},
        {"ModeShift: RetryCommand", "ng:RetryCommand:1:ModeShift", true, 0, 1},
        {"ModeShift: DeviceBusy 202 times", "ng:DeviceBusy:202:ModeShift", true, status(140, 21), 201},
        {"StartJob: RetryCommand", "ng:RetryCommand:1:StartJob", false, 0, 1},
        {"StartJob: PCScanning", "ng:PCScanning:1:StartJob", false, 0, 1},
        {"StartJob: PCScanning 202 times", "ng:PCScanning:202:StartJob", false, status(140, 20), 201},
        {"StartJob: DeviceBusy is not repeated", "ng:DeviceBusy:1:StartJob", false, status(140, 21), 0},
        {"StartJob: another detail", "ng:SomethingNew:1:StartJob", false, status(250, 11), 0},
        {"replies with bytes before the declaration and another prefix", "xmljunk,xmlprefix:c", false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open(std::string("model=sim-test-xml;fault=") + k.faults, true);
        const int before = clock.sleepCount();
        if (k.viaModeShift) {
            // Outside a job this command sends a ModeShift first, so the document's failure comes
            // back as the command's own result.
            EXPECT_EQ(run(0xF3), k.result);
        } else {
            c->modeFlags->jobStarted = 1;
            EXPECT_EQ(SendNewCmd(c.get(), kKindStartJob), k.result == 0 ? 1 : 0);
            EXPECT_EQ(lastStatusCode(c.get()), k.result);
        }
        EXPECT_EQ(clock.sleepCount() - before, k.pauses);
        EXPECT_TRUE(bothMutexesFree());
    }
}

// ---- checksums and byte helpers ----------------------------------------------------------------

TEST(Checksum, RandomDataAtRandomStartOffsetsSumsToZero) {
    ContextPtr c = newSimContext(kSimProduct, false);
    std::mt19937 random(20240611);
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t length = std::uniform_int_distribution<std::uint32_t>(2, 300)(random);
        // At most length - 2, so at least one data byte is summed besides the checksum byte. For
        // 0x10, 0x20 and a last byte, the sum 0x30 needs 0xD0 there.
        const std::uint32_t start = std::uniform_int_distribution<std::uint32_t>(0, length - 2)(random);
        std::vector<std::uint8_t> data(length);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        const std::vector<std::uint8_t> before = data;
        c->deviceInfo->value102 = static_cast<std::int16_t>(start);
        set_checksum(c.get(), data.data(), length);
        std::uint8_t sum = 0;
        for (std::uint32_t k = start; k < length; ++k) sum = static_cast<std::uint8_t>(sum + data[k]);
        ASSERT_EQ(sum, 0) << "length " << length << ", start " << start;
        ASSERT_TRUE(std::equal(before.begin(), before.end() - 1, data.begin())) << "only the last byte changes";
    }
}

TEST(ByteHelpers, AreBigEndianWhateverTheName) {
    std::uint8_t b[4] = {};
    set_DWORD(b, 0x01020304);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(get_DWORD(b), 0x01020304u);
    set_Intel_WORD(b, 0xA1B2);
    // Reading back with the matching getter would pass in either byte order, so the first byte is
    // checked itself: little-endian would put 0xB2 here.
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(get_Intel_WORD(b), 0xA1B2);
    EXPECT_EQ(get_WORD(b), 0xA1B2);
}

}  // namespace
