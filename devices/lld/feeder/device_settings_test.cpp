// The device settings against the simulated scanner.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "devices/lld/testing/sim_device.h"

namespace {

class DeviceSettings : public SimDevice {
protected:
    // Bytes not listed stay 0; the list must not be longer than the record's byte array.
    DEVICESETTINGS record(std::initializer_list<std::uint8_t> bytes) {
        DEVICESETTINGS r{};
        std::copy(bytes.begin(), bytes.end(), r.byte);
        return r;
    }
    // The error class is in the high byte and the detail in the low byte.
    std::uint16_t status() {
        std::uint16_t s = 0;
        GetScannerStatus(c.get(), &s);
        return s;
    }
    // The write data of the last 0xF6 in the scanner's log.
    std::vector<std::uint8_t> lastWrite() {
        // The call without a buffer gives the log's length; one more byte leaves room for the
        // terminator, which is cut off again before the text is split into lines.
        std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
        ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
        std::istringstream lines(text.substr(0, text.size() - 1));
        std::vector<std::uint8_t> out;
        std::string opcode;
        for (std::string line; std::getline(lines, line);) {
            // The opcode is remembered across lines, because the data lines that follow its "> "
            // line do not repeat it.
            if (line.rfind("> ", 0) == 0) opcode = line.substr(2, 2);
            if (opcode != "F6" || line.rfind("  data ", 0) != 0) continue;
            // Each matching data line replaces the one before, so the last one remains; with no
            // match the result is empty.
            out.clear();
            std::istringstream hex(line.substr(7));
            for (std::string h; hex >> h;) out.push_back(static_cast<std::uint8_t>(std::stoul(h, nullptr, 16)));
        }
        return out;
    }
};

TEST_F(DeviceSettings, ReadDecodesDigitPairs) {
    open("model=sim-test;settings=3,23590715");
    // The nines are stale content: byte 6 must come back 0, not 9.
    DEVICESETTINGS r = record({0x01, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_EQ(GetDeviceSettings(c.get(), &r), 1);
    EXPECT_EQ(r.byte[0], 0);
    EXPECT_EQ(r.byte[1], 3);
    EXPECT_EQ(r.byte[2], 23);
    EXPECT_EQ(r.byte[3], 59);
    EXPECT_EQ(r.byte[4], 7);
    EXPECT_EQ(r.byte[5], 15);
    EXPECT_EQ(r.byte[6], 0);
}

TEST_F(DeviceSettings, ReadOfOtherBitsOnlySendsNothing) {
    open("model=sim-test");
    // Empties the record of traffic from opening, so the check at the end sees this call alone.
    received();
    DEVICESETTINGS r = record({0x02, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(GetDeviceSettings(c.get(), &r), 1);
    EXPECT_EQ(r.byte[0], 0);
    for (std::uint8_t b : r.byte) EXPECT_EQ(b, 0);
    EXPECT_TRUE(received().empty());
}

TEST_F(DeviceSettings, MalformedDigitsAreRefused) {
    // '/' and ':' are the characters just below '0' and just above '9'; the space and the 'x' put
    // the bad character in a later pair, as high and as low digit.
    for (const char* text : {"23 90715", "2359071x", "/3590715", ":3590715"}) {
        open(std::string("model=sim-test;settings=1,") + text);
        DEVICESETTINGS r = record({0x01});
        EXPECT_EQ(GetDeviceSettings(c.get(), &r), 0) << text;
        // The shift binds tighter than the or: class 151 in the high byte, detail 190 in the low
        // one.
        EXPECT_EQ(status(), 151 << 8 | 190) << text;
    }
}

TEST_F(DeviceSettings, WriteSendsModeDigitsAndChecksum) {
    open("model=sim-test");
    struct Row {
        std::uint8_t mode, modeTwo;
    };
    for (const Row row : {Row{2, 1}, Row{1, 0}, Row{0, 0}}) {
        // The 99 lies beyond the four time values and must not reach the scanner; the zero check
        // on data bytes 10-14 would show it.
        DEVICESETTINGS r = record({0x01, row.mode, 22, 5, 6, 0, 99});
        ASSERT_EQ(SetDeviceSettings(c.get(), &r), 1);
        const auto data = lastWrite();
        ASSERT_EQ(data.size(), 16u);
        EXPECT_EQ(data[0], row.mode);
        EXPECT_EQ(data[1], row.modeTwo);
        EXPECT_EQ(std::string(data.begin() + 2, data.begin() + 10), "22050600");
        for (int i = 10; i < 15; ++i) EXPECT_EQ(data[i], 0);
    }
    // What was written is read back.
    DEVICESETTINGS back = record({0x01});
    ASSERT_EQ(GetDeviceSettings(c.get(), &back), 1);
    // The loop's last row wrote mode 0, so that is the mode read back.
    EXPECT_EQ(back.byte[1], 0);
    EXPECT_EQ(back.byte[2], 22);
    EXPECT_EQ(back.byte[3], 5);
}

TEST_F(DeviceSettings, WriteRefusesValuesOutOfRangeAndSendsNothing) {
    open("model=sim-test");
    received();
    for (int field = 2; field <= 5; ++field) {
        DEVICESETTINGS r = record({0x01, 1, 0, 0, 0, 0});
        // Even bytes are hours and odd bytes minutes, so 24 and 60 are each one above the limit
        // while the other values stay valid.
        r.byte[field] = field % 2 == 0 ? 24 : 60;
        EXPECT_EQ(SetDeviceSettings(c.get(), &r), 0) << field;
        EXPECT_EQ(status(), 151 << 8 | 190) << field;
    }
    // Without bit 0x01 the 99 is not even checked: the call succeeds and sends nothing.
    DEVICESETTINGS powerOff = record({0x02, 1, 99});
    EXPECT_EQ(SetDeviceSettings(c.get(), &powerOff), 1);
    EXPECT_TRUE(received().empty());
}

}  // namespace
