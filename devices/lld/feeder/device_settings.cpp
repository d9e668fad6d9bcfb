// The scanner's quiet-time setting: a mode and a daily period, read with 0xF7 and written with
// 0xF6, each time value as two ASCII decimal digits.
#include <cstring>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/command_transport.h"

namespace {

// Bit of record byte 0 that asks for the setting; without it both functions return 1 and send no
// command.
constexpr std::uint8_t kQuietTime = 0x01;
// Record bytes 2-5 travel as data bytes 2-9.
constexpr int kValues = 4;
// Inclusive maxima, in the order of record bytes 2-5.
constexpr std::uint8_t kLimits[kValues] = {23, 59, 23, 59};  // start hour, minute, end hour, minute

}  // namespace

extern "C" {

LLD_EXPORT std::uint8_t GetDeviceSettings(LLDContext* c, DEVICESETTINGS* record) noexcept {
    if (!c) return 0;
    if (!record) return setLastErrorDetail(c, kClassArgument, 81);
    // The request bits are saved first because the next line clears them too: byte 0 always comes
    // back 0, and a failure after this point leaves the record all zero.
    const std::uint8_t asked = record->byte[0];
    std::memset(record->byte, 0, sizeof record->byte);
    if (!(asked & kQuietTime)) return 1;
    auto cmd = newLLDCommand(c, 0xF7);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
    const std::uint8_t* d = cmd->replyData();
    // Decoded aside, so a bad digit in a later pair cannot leave the record half filled.
    std::uint8_t values[kValues];
    for (int i = 0; i < kValues; ++i) {
        const std::uint8_t hi = d[2 + 2 * i], lo = d[3 + 2 * i];
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return setLastErrorDetail(c, kClassArgument, 190);
        // For example '2','3' gives 10 * 2 + 3 = 23.
        values[i] = static_cast<std::uint8_t>(10 * (hi - '0') + (lo - '0'));
    }
    record->byte[1] = d[0];
    std::memcpy(record->byte + 2, values, kValues);
    return 1;
}

LLD_EXPORT std::uint8_t SetDeviceSettings(LLDContext* c, DEVICESETTINGS* record) noexcept {
    if (!c) return 0;
    if (!record) return setLastErrorDetail(c, kClassArgument, 81);
    if (!(record->byte[0] & kQuietTime)) return 1;
    // Checked before the command exists, so a refused value sends nothing; the limits also keep
    // each value within two digits.
    for (int i = 0; i < kValues; ++i)
        if (record->byte[2 + i] > kLimits[i]) return setLastErrorDetail(c, kClassArgument, 190);
    auto cmd = newLLDCommand(c, 0xF6);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    std::uint8_t* d = cmd->writeData();
    std::memset(d, 0, 16);
    d[0] = record->byte[1];
    // Data byte 1 is 1 for mode 2 alone; the read side does not return it.
    d[1] = record->byte[1] == 2 ? 1 : 0;
    for (int i = 0; i < kValues; ++i) {
        // Minute 5 becomes '0','5': the leading zero keeps each pair at its fixed place.
        d[2 + 2 * i] = static_cast<std::uint8_t>('0' + record->byte[2 + i] / 10);
        d[3 + 2 * i] = static_cast<std::uint8_t>('0' + record->byte[2 + i] % 10);
    }
    // Comes after the last data byte is set, since a later change would not be covered.
    set_checksum(c, cmd->writeBuffer, cmd->writeLength);
    return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
}

}  // extern "C"
