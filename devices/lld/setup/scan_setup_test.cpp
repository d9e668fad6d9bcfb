// The scan set-up against the simulated scanner: the 0xD8 command byte for byte, the mode-flag
// decisions, the unit status, lamp, calibration, gamma and gain.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "devices/lld/driver/gamma_table.h"
#include "devices/lld/setup/scan_parameter.h"
#include "devices/lld/setup/sensor_recognition.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/testing/sim_device.h"
#include "devices/lld/transport/command_transport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture for the set-up tests: a test opens a simulated device, changes context fields where it
// needs to, calls a driver entry and then reads back what reached the device. Expected bytes are
// compared with the simulator's log, so a wrong command fails even when the driver call returns 1.
class ScanSetup : public SimDevice {
protected:
    // May be called again inside one test, as the row loops do, to give each row a fresh device.
    // Abilities and records are filled in after the open, so a test that needs other values must
    // set them after this call or they are overwritten.
    void openSim(const std::string& unit = "feeder:1") {
        open("model=sim-test;unit=" + unit);
        seenWrites_ = 0;
        giveSetupAbilities(c.get());
        giveSetupRecords(c.get(), {{0, 300, 300}, {0, 600, 600}, {0, 2400, 2400}, {1, 300, 300}, {5, 300, 300}});
        // Takes the commands logged while opening, so that a later received() shows only what the
        // test itself caused.
        received();
    }
    // The write data of every command in the log since the last call, by opcode.
    std::vector<std::pair<std::string, Bytes>> writes() {
        // The first call only asks for the length; the extra byte makes room for the terminator
        // the second call writes, and the substr below drops it again.
        std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
        ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
        std::istringstream lines(text.substr(0, text.size() - 1));
        std::vector<std::pair<std::string, Bytes>> out;
        std::string opcode;
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line);) {
            // A data line does not name its command, so the opcode of the last "> " line is kept:
            // "> D8 ..." makes the following data lines belong to "D8". This must run for already
            // seen lines too.
            if (line.rfind("> ", 0) == 0) opcode = line.substr(2, 2);
            if (line.rfind("  data ", 0) != 0) continue;
            // The whole log is parsed on each call; n counts its data lines from the start and the
            // first seenWrites_ of them are skipped.
            if (n++ < seenWrites_) continue;
            Bytes b;
            // The prefix "  data " is 7 characters long; the rest is hex bytes separated by
            // blanks.
            std::istringstream hex(line.substr(7));
            for (std::string h; hex >> h;) b.push_back(static_cast<std::uint8_t>(std::stoul(h, nullptr, 16)));
            out.emplace_back(opcode, b);
        }
        seenWrites_ = n;
        return out;
    }
    // The data bytes of the one 0xD8 command sent since the last look.
    Bytes sentD8() {
        // This moves the mark past all data written so far, so writes of other commands are
        // dropped here and a second call finds only newer ones.
        const auto w = writes();
        for (const auto& [op, b] : w)
            if (op == "D8") return b;
        // A non-fatal failure: the test goes on, and the 56 zero bytes returned next keep its
        // indexing of the reply within bounds.
        ADD_FAILURE() << "no 0xD8 sent";
        return Bytes(56, 0);
    }
    // Number of data lines of the log already handed out by writes().
    std::size_t seenWrites_ = 0;
};

TEST_F(ScanSetup, PlatenRequestGivesTheGoldenCommand) {
    openSim();
    // At 300 dpi the divisor is 2400 / 300 = 8. The resolution words are 300 with the top bit set,
    // 0x012C | 0x8000 = 0x812C, once for each direction.
    SCANPARAMETER r = setupRequest(300, 24);
    ASSERT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
    // left 801 / 8 = 100 rounded down to 96 (step 16), width 96..400 rounded up to 320 (step 32),
    // top 10, lines 100 + 2 × 4 + 2.
    Bytes expected = {1,  1, 1, 0, 0,    0, 0, 0, 0x81, 0x2C, 0x81, 0x2C, 0, 0,    0,    96,   0, 0, 0,
                      10, 0, 0, 1, 0x40, 0, 0, 0, 110,  8,    24,   0,    0, 0xFF, 0x81, 0x00, 2, 1, 0,
                      0,  0, 0, 0, 0,    0, 0, 0, 0,    0,    1,    0,    0, 0,    0,    0,    0};
    // The last byte makes all 56 add up to 0 modulo 256. The 55 bytes above sum to 1050, which is
    // 26 modulo 256, so the checksum is 256 − 26 = 230.
    std::uint8_t sum = 0;
    for (std::uint8_t b : expected) sum = static_cast<std::uint8_t>(sum + b);
    expected.push_back(static_cast<std::uint8_t>(-sum));
    EXPECT_EQ(sentD8(), expected);
    // The context must keep the same left edge, width and line count as the command, because the
    // read thread works from this window.
    EXPECT_EQ(c->rawWindow[0], 96u);
    EXPECT_EQ(c->rawWindow[1], 320u);
    EXPECT_EQ(c->rawWindow[2], 110u);
}

TEST_F(ScanSetup, SourceCodesByRow) {
    // The two film rows differ only in the lamp: lamp 8 changes the first code from 4 to 3 and
    // turns the asked 24 bits into 48. The two-sided rows differ only in feeder flag 0x04, which
    // changes the fourth code from 3 to 1.
    struct Row {
        const char* name;
        std::uint8_t source, lamp, feederFlags, bits;
        std::array<std::uint8_t, 4> codes;
        std::uint8_t sentBits;
    } rows[] = {
        {"platen", 0, 1, 0, 24, {1, 1, 1, 0}, 24},
        {"feeder", 1, 2, 0, 24, {2, 1, 1, 1}, 24},
        {"film, infrared lamp", 2, 8, 0, 24, {3, 2, 1, 0}, 48},
        {"film", 2, 4, 0, 24, {4, 2, 1, 0}, 24},
        {"two-sided, feeder code bit", 3, 2, 0x04, 24, {2, 1, 3, 1}, 24},
        {"two-sided", 3, 2, 0, 24, {2, 1, 3, 3}, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openSim();
        // The lamp is put straight into the context, so no lamp command is involved. Lock kind 1
        // is set because kind 0 can refuse a feeder request, as
        // FeederInLockMode0WithPaperFlagSendsNothing shows.
        c->lamp = row.lamp;
        c->modeFlags->lockKind = 1;
        SCANPARAMETER r = setupRequest(300, row.bits, row.source);
        r.feederFlags = row.feederFlags;
        // Positions and sizes are in 1/2400 inch, so 14000 is 1750 pixels at 300 dpi. The commas
        // join the assignments into one statement, which puts all of them under the if.
        if (row.source == 1) r.left = 0, r.width = r.height = 14000;
        if (row.source == 3) r.left = 0, r.width = 20000, r.height = 26000;
        if (row.source == 2) r.left = 2400, r.top = 1200;
        ASSERT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
        const Bytes d = sentD8();
        EXPECT_EQ((std::array<std::uint8_t, 4>{d[0], d[1], d[2], d[3]}), row.codes);
        EXPECT_EQ(d[29], row.sentBits);
        EXPECT_EQ(d[28], row.sentBits <= 16 ? 4 : 8);
        EXPECT_EQ(d[30], row.source == 2 ? 1 : 0) << "film type";
        // Only the lamp 8 row may raise this flag; the other film row has the same source and must
        // leave it at 0.
        EXPECT_EQ(c->modeFlags->infraredGrey.load(), row.lamp == 8 ? 1 : 0);
    }
}

TEST_F(ScanSetup, CompressionBytesAndPlainReadGeometry) {
    // Byte 33 is 0x81 plus the mode. Byte 31 does not follow the mode: modes 2 and 3 both give 2.
    struct Row {
        std::uint8_t mode, value2, value9;
        std::uint8_t byte31, byte33;
    } rows[] = {{0, 0, 0, 0, 0x81}, {1, 0, 1, 1, 0x82}, {2, 1, 2, 2, 0x83}, {3, 2, 1, 2, 0x84}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.mode));
        openSim();
        SCANPARAMETER r = setupRequest(300, 24);
        r.compression1 = row.mode;
        // The first of these values comes back in byte 42 and the one at index 7 in byte 48. With
        // mode 0 those bytes are 0 and 1 whatever the request holds.
        r.compression[0] = row.value2;
        r.compression[1] = row.mode ? 3 : 0;
        r.compression[7] = row.value9;
        ASSERT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
        const Bytes d = sentD8();
        EXPECT_EQ(d[31], row.byte31);
        EXPECT_EQ(d[33], row.byte33);
        EXPECT_EQ(d[34], 0);
        EXPECT_EQ(d[42], row.mode ? row.value2 : 0);
        EXPECT_EQ(d[43], row.mode ? 1 : 0);
        EXPECT_EQ(d[48], row.mode ? row.value9 : 1);
        EXPECT_EQ(d[49], row.mode ? 1 : 0);
        // Any of the three compression modes switches plain read on, and with it the unrounded
        // geometry checked next.
        EXPECT_EQ(c->modeFlags->plainRead.load(), row.mode ? 1 : 0);
        // Plain read: the left edge and width as asked, the height as the line count.
        EXPECT_EQ(get_DWORD(&d[12]), row.mode ? 100u : 96u);
        EXPECT_EQ(get_DWORD(&d[20]), row.mode ? 300u : 320u);
        EXPECT_EQ(get_DWORD(&d[24]), row.mode ? 100u : 110u);
    }
}

TEST_F(ScanSetup, DeviceRevisionMovesTheLineCountAt2400Dpi) {
    std::uint32_t lines[3] = {};
    const std::uint16_t revisions[3] = {2500, 2600, 2700};
    for (int i = 0; i < 3; ++i) {
        openSim("feeder:1,revision:" + std::to_string(revisions[i]));
        OPUPARAMETER unit{};
        // Must come before SetScanParameter: the unit status is what brings the revision into
        // lensValue, and the line count depends on it.
        ASSERT_EQ(GetOPUMode(c.get(), &unit), 1);
        EXPECT_EQ(c->lensValue, revisions[i]);
        SCANPARAMETER r = setupRequest(2400, 24);
        ASSERT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
        // The temporary returned by sentD8 lives until the end of this statement, so taking its
        // address here is valid.
        lines[i] = get_DWORD(&sentD8()[24]);
    }
    // Each step of 100 in the revision takes two lines off: with n lines at 2600, revision 2500
    // gives n + 2 and 2700 gives n − 2.
    EXPECT_EQ(lines[0], lines[1] + 2);
    EXPECT_EQ(lines[2], lines[1] - 2);
}

TEST_F(ScanSetup, TimeBytesOnlyWithValue163) {
    for (std::uint8_t value : {0, 1}) {
        openSim();
        c->modelNames->value163 = value;
        std::uint8_t h0 = 0, m0 = 0, h1 = 0, m1 = 0;
        // The clock is read before and after the command, since the minute may change in between:
        // a run across 12:59 may send "1259" or "1300", and both are accepted.
        get_CurrentTime_SilentMode(c.get(), &h0, &m0);
        SCANPARAMETER r = setupRequest(300, 24);
        ASSERT_EQ(SetScanParameter(c.get(), &r), 1);
        get_CurrentTime_SilentMode(c.get(), &h1, &m1);
        const Bytes d = sentD8();
        const std::string sent(d.begin() + 38, d.begin() + 42);
        if (!value) {
            // Without value163 the four bytes stay zero, which is not the same as the digits
            // "0000".
            EXPECT_EQ(sent, std::string(4, '\0'));
            continue;
        }
        // Each value is a byte of at most three digits, so even 255 twice needs only 7 characters
        // with the terminator.
        char before[8], after[8];
        std::snprintf(before, sizeof before, "%02d%02d", h0, m0);
        std::snprintf(after, sizeof after, "%02d%02d", h1, m1);
        EXPECT_TRUE(sent == before || sent == after) << sent;
    }
}

TEST_F(ScanSetup, SubstituteResolutionsAndTheReduction) {
    // A 300 dpi request with a 600 x 600 substitute is scanned at 600 and reduced by two. A
    // substitute that doubles one direction only is refused with class 151 (0x97), and one equal
    // to the asked resolution changes nothing. The 75 dpi rows have no substitute: at 48 bits the
    // scan goes out at 150 and is reduced, at 24 bits it goes out as asked.
    struct Row {
        const char* name;
        std::uint16_t dpi;
        std::uint8_t bits;
        bool substitute;
        std::uint16_t subX, subY;
        std::uint16_t status;
        std::uint16_t sentDpi;
        std::uint8_t reduction;
    } rows[] = {
        {"600 x 600 substitute", 300, 8, true, 600, 600, 0, 600, 1},
        {"600 x 300 substitute", 300, 8, true, 600, 300, 0x9700, 0, 0},
        {"own resolution", 300, 8, true, 300, 300, 0, 300, 0},
        {"75 x 75 at 48 bits", 75, 48, false, 0, 0, 0, 150, 1},
        {"75 x 75 at 24 bits", 75, 24, false, 0, 0, 0, 75, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openSim();
        // Replaces the records of openSim. The order matters, because index 2 in the next line has
        // to be the 300 dpi record.
        giveSetupRecords(c.get(), {{0, 75, 75}, {0, 150, 150}, {0, 300, 300}, {0, 600, 600}});
        if (row.substitute) c->resolutionRecords[2].subResolutions = addSubRes(row.subX, row.subY, row.bits, nullptr);
        SCANPARAMETER r = setupRequest(row.dpi, row.bits);
        ASSERT_EQ(SetScanParameter(c.get(), &r), row.status ? 0 : 1) << std::hex << lastStatusCode(c.get());
        if (row.status) {
            EXPECT_EQ(lastStatusCode(c.get()), row.status);
            // Refusal must come before anything is written; the loop then skips the byte checks,
            // as there is no command to look at.
            EXPECT_TRUE(writes().empty());
            continue;
        }
        const Bytes d = sentD8();
        EXPECT_EQ(get_WORD(&d[8]), row.sentDpi | 0x8000);
        EXPECT_EQ(get_WORD(&d[10]), row.sentDpi | 0x8000);
        EXPECT_EQ(c->modeFlags->twoByTwoReduction.load(), row.reduction);
        // The division comes before the doubling: at 300 dpi 80 / 8 = 10 gives 20, and at 75 dpi
        // 80 / 32 is cut to 2 and gives 4, where doubling first would give 5.
        if (row.reduction) {
            // Twice the geometry at the asked resolution: top 2 × (80 / (2400 / dpi)).
            EXPECT_EQ(get_DWORD(&d[16]), 2 * (80u / (2400u / row.dpi)));
            EXPECT_TRUE(c->reductionBuffer);
        }
    }
}

TEST_F(ScanSetup, FeederInLockMode0WithPaperFlagSendsNothing) {
    openSim("feeder:1,paper:1");
    // The refusal needs both parts: lock kind 0 and the paper the simulated unit reports.
    c->modeFlags->lockKind = 0;
    SCANPARAMETER r = setupRequest(300, 24, 1);
    r.left = 0, r.width = r.height = 14000;
    EXPECT_EQ(SetScanParameter(c.get(), &r), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(105, 0));
    const auto sent = received();
    // Only 0xD8 is counted, so other commands sent before the refusal do not fail the test.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("D8", 0) == 0; }), 0);
}

TEST_F(ScanSetup, RefusedRequestsSendNothing) {
    openSim();
    SCANPARAMETER r = setupRequest(300, 24);
    r.left = 20400 - 31;  // one past x + w − 32
    EXPECT_EQ(SetScanParameter(c.get(), &r), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 101)) << "an area detail";
    // A resolution of 0 cannot divide the base resolution, so it has to be refused before the
    // divisor is worked out.
    r = setupRequest(0, 24);
    EXPECT_EQ(SetScanParameter(c.get(), &r), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 100));
    // A table whose base resolution is below the asked one: no quotient to divide by.
    c->abilities->baseResolution = 600;
    // In whole numbers 600 / 1200 is 0, and a later division by that quotient would fail.
    r = setupRequest(1200, 24);
    EXPECT_EQ(SetScanParameter(c.get(), &r), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 100));
    // Holds for all three requests above: no command of any kind may go out for a request that is
    // refused.
    EXPECT_TRUE(received().empty());
}

TEST_F(ScanSetup, UnitStatusRecord) {
    // A one-sided feeder (unit bit 0x02) passes status byte 1 through, so 0x20 with the paper bit
    // gives 0x21. A two-sided one (0x04) reports 1 with paper and 0x10 without. In the failing
    // rows the status class is the high byte, for example 0x67 for an open cover.
    struct Row {
        const char* name;
        std::uint8_t units;
        std::string unit;
        std::uint8_t result;
        std::uint16_t status;
        std::uint8_t paperFlags;
    } rows[] = {
        {"one-sided feeder: byte 1", 0x03, "feeder:1,paper:1,status1:0x20", 1, 0, 0x21},
        {"two-sided feeder with paper", 0x05, "feeder:1,paper:1", 1, 0, 1},
        {"two-sided feeder without", 0x05, "feeder:1", 1, 0, 0x10},
        {"no feeder", 0x01, "feeder:0", 1, 0, 0},
        {"cover open", 0x03, "feeder:1,status1:0x02", 0, 0x6700, 0},
        {"bit 3", 0x03, "feeder:1,status1:0x08", 0, 0x0900, 0},
        {"bit 4", 0x03, "feeder:1,status1:0x10", 0, 0x7600, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openSim(row.unit + ",coded11:4,coded12:8");
        // Has to follow openSim, which fills in the abilities itself.
        c->abilities->unitBits = row.units;
        OPUPARAMETER u{};
        ASSERT_EQ(GetOPUMode(c.get(), &u), row.result);
        if (!row.result) {
            EXPECT_EQ(lastStatusCode(c.get()), row.status);
            continue;
        }
        EXPECT_EQ(u.paperFlags, row.paperFlags);
        // The reply holds one set bit and the record its number counted from one: 4 is bit 2 and
        // gives 3, 8 is bit 3 and gives 4.
        EXPECT_EQ(u.coded11, 3);
        EXPECT_EQ(u.coded12, 4);
        // & binds tighter than && and both tighter than ?:, so this reads: a feeder among the unit
        // bits and a feeder attached.
        EXPECT_EQ(u.feeder & 1, row.units & 0x06 && row.unit.find("feeder:1") != std::string::npos ? 1 : 0);
    }
}

TEST_F(ScanSetup, LampStatesAndContactSensor) {
    // The first two lamp status queries find the lamp warming up; the third finds it ready.
    openSim("warmup:2");
    c->deviceInfo->option15 = 1;  // lamp off supported
    ASSERT_EQ(SetLamp(c.get(), 4), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetLampStatus(c.get(), 4), 0) << "warming up";
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(164, 0));
        // A recorded status stays until it is cleared, so each round starts clean and its own code
        // is the one compared.
        clearLastStatus(c.get());
    }
    EXPECT_EQ(GetLampStatus(c.get(), 4), 1) << "film lamp ready: data byte 0 = 2";
    // The lit film lamp makes data byte 0 equal to 2, which is bit 1. These lamps look at bit 0,
    // which is clear, so they count as not ready.
    for (const std::uint8_t lamp : {1, 2, 12}) {
        EXPECT_EQ(GetLampStatus(c.get(), lamp), 0) << int{lamp} << " reads bit 0";
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(164, 0));
        clearLastStatus(c.get());
    }
    // Lamp 255 stands for "off". With a lamp lit the query answers 0 and class 167, not the 164 of
    // a lamp warming up.
    EXPECT_EQ(GetLampStatus(c.get(), 255), 0) << "the state travels as the status";
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(167, 0));
    EXPECT_EQ(c->lampState, 1);

    // Lamp off returns 1 even when the device refuses it.
    ql_sim_add_faults(sim, "error:5:0x20:0@0xDD");
    EXPECT_EQ(SetLamp(c.get(), 255), 1);
    EXPECT_NE(lastStatusCode(c.get()), 0);
    clearLastStatus(c.get());
    c->deviceInfo->option15 = 0;
    // Without lamp-off support the film detection runs; these abilities offer no pre-scan it can use.
    EXPECT_EQ(SetLamp(c.get(), 255), 0);
    EXPECT_NE(lastStatusCode(c.get()), 0);
    EXPECT_EQ(SetLamp(c.get(), 3), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));

    c->abilities->sensorKind = 1;
    // Empties the command list so the check at the end covers the contact sensor calls alone.
    received();
    EXPECT_EQ(SetLamp(c.get(), 1), 1);
    EXPECT_EQ(SetLamp(c.get(), 255), 1);
    EXPECT_EQ(GetLampStatus(c.get(), 1), 1);
    // With a contact sensor the "off" query also answers 0, but with class 166 instead of 167.
    EXPECT_EQ(GetLampStatus(c.get(), 255), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(166, 0));
    EXPECT_TRUE(received().empty()) << "a contact sensor needs no lamp command";
}

TEST_F(ScanSetup, CalibrationStates) {
    openSim("calibrate:2");
    SCANPARAMETER r = setupRequest(300, 24);
    ASSERT_EQ(SetScanParameter(c.get(), &r), 1);
    // 9 is neither of the states expected below, so the checks prove that the call wrote the
    // value.
    std::uint8_t state = 9;
    // The simulated calibration stays busy for two queries, each giving state 2 and class 150; the
    // third gives state 0.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetCalibrationStatus(c.get(), &state), 0);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(150, 0));
        EXPECT_EQ(state, 2);
        clearLastStatus(c.get());
    }
    EXPECT_EQ(GetCalibrationStatus(c.get(), &state), 1);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(DoCalibration(c.get(), 0, 0, 0), 1);
    // The device is idle by now, so only the status recorded here can make the next call fail.
    setLastErrorDetail(c.get(), 140, 3);
    EXPECT_EQ(GetCalibrationStatus(c.get(), &state), 0) << "a status already there";
}

TEST_F(ScanSetup, GammaSamplingAndWhenItIsSent) {
    openSim();
    std::vector<std::uint16_t> table(65536);
    ASSERT_EQ(createGammaTable(1 / 1.8, 65536, 65536, table.data()), 1);
    c->lamp = 1;
    // The size is in bytes: 65536 entries of two bytes are 0x20000. The 0x10000 tried further down
    // is refused.
    ASSERT_EQ(SetGamma(c.get(), table.data(), 1, 0x20000), 1) << std::hex << lastStatusCode(c.get());
    auto w = writes();
    ASSERT_EQ(w.size(), 1u);
    ASSERT_EQ(w[0].first, "EE");
    const Bytes& d = w[0].second;
    // 1024 entries of two bytes start at byte 4 and end at byte 2052. The length word leaves out
    // the first four bytes: 2056 − 4 = 2052.
    ASSERT_EQ(d.size(), 2056u);
    EXPECT_EQ(d[0], 0x10);
    EXPECT_EQ(get_WORD(&d[2]), 2052);
    // Entries go low byte first.
    const auto entry = [&](std::size_t i) { return static_cast<std::uint16_t>(d[4 + 2 * i] | d[5 + 2 * i] << 8); };
    EXPECT_EQ(entry(0), table[0]);
    EXPECT_EQ(entry(1), table[64]);
    // Entry i is taken from index i × 65535 / 1023, not i × 64: entry 512 comes from 32799, where
    // a fixed step would give 32768. This way entry 1023 lands exactly on the last table value.
    EXPECT_EQ(entry(512), table[512 * 65535 / 1023]);
    EXPECT_EQ(entry(1023), table[65535]);
    EXPECT_TRUE(c->expansionTable);

    EXPECT_EQ(SetGamma(c.get(), table.data(), 1, 0x10000), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));
    ASSERT_EQ(SetLamp(c.get(), 4), 1);
    EXPECT_EQ(SetGamma(c.get(), table.data(), 1, 0x20000), 1);
    EXPECT_TRUE(writes().empty()) << "nothing sent for the film lamp";
}

TEST_F(ScanSetup, GainDataRoundTripBigEndian) {
    openSim();
    AGDATA in{}, out{};
    // The high and low bytes differ in every value, so a swap cannot go unnoticed.
    for (int i = 0; i < 21; ++i) in.value[i] = static_cast<std::uint16_t>(0x0102 * (i + 1));
    ASSERT_EQ(SetAGData(c.get(), &in), 1);
    const auto w = writes();
    ASSERT_EQ(w.size(), 1u);
    // The raw bytes are checked because the round trip alone would also pass if both directions
    // swapped them.
    EXPECT_EQ(w[0].second[0], 0x01);
    EXPECT_EQ(w[0].second[1], 0x02);
    ASSERT_EQ(GetAGData(c.get(), &out), 1);
    EXPECT_EQ(std::memcmp(in.value, out.value, sizeof in.value), 0);
}

TEST_F(ScanSetup, SensorVariantRenamesAndRaisesBlockCodes) {
    // Index 4 to 6 start with block code 0, the only value that is raised. A 2400 dpi maximum
    // gives 1, 2, 2; a 1200 dpi maximum touches just the first two and leaves the third at 0.
    struct Row {
        const char* name;
        const char* after;
        std::uint16_t maximum;
        std::array<std::uint8_t, 3> codes;
    } rows[] = {
        {"CIS2400", "CIS2400A", 2400, {1, 2, 2}},
        {"CIS2400", "CIS2400A", 1200, {1, 1, 0}},
        {"CIS2400XYZW", "CIS2400XYZW", 2400, {1, 2, 2}},  // 11 characters: no room for "A"
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after);
        openSim("variant:1");
        // Seven records, so that indexes 4, 5 and 6, which the recognition addresses by number,
        // exist.
        giveSetupRecords(c.get(), {{0, 75, 75},
                                   {0, 150, 150},
                                   {0, 300, 300},
                                   {0, 600, 600},
                                   {0, 1200, 1200},
                                   {0, 2400, 2400},
                                   {1, 300, 300}});
        // Any format type other than 5 or 6 makes the recognition return before it asks the
        // device.
        c->tableFormatType = 5;
        c->abilities->maximumResolution = row.maximum;
        std::strcpy(c->abilities->sensorName, row.name);
        // 0 also means "not this sensor" or "no variant", so the name and the codes below are the
        // real evidence.
        EXPECT_EQ(SensorRecognition(c.get()), 0);
        EXPECT_STREQ(c->abilities->sensorName, row.after);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c->resolutionRecords[4 + i].blockCode, row.codes[i]) << i;
    }
}

}  // namespace
