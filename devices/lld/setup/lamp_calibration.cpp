// Lamp, calibration, gamma and automatic-gain operations.
#include <cstring>
#include <new>

#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/driver/gamma_table.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"

namespace {

constexpr std::uint32_t kGammaTableBytes = 0x20000;
constexpr std::size_t kSentGammaEntries = 1024;
constexpr std::size_t kGainValues = 21;

bool contactSensor(const LLDContext* c) { return c->abilities && c->abilities->sensorKind == 1; }

std::unique_ptr<LLDCommand> command(LLDContext* c, std::uint8_t opcode) { return newLLDCommand(c, opcode); }

}  // namespace

extern "C" {

std::uint8_t SetLamp(LLDContext* c, std::uint8_t lamp) noexcept {
    if (!c) return 0;
    try {
        c->lamp = lamp;
        if (contactSensor(c)) {
            if (lamp == 255) c->lampState = 0;
            return 1;
        }
        switch (lamp) {
        case 1:
        case 2:
        case 4:
        case 8: {
            waitWEtoPE(c);
            auto cmd = command(c, 0xD5);
            if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
            cmd->block()[3] = lamp == 4 || lamp == 8 ? 1 : 0;
            return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
        }
        case 255: {
            waitWEtoPE(c);
            if (!lampOffSupported(*c->deviceInfo)) return autoModeSequence(c);
            auto cmd = command(c, 0xDD);
            if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
            // The middle-level driver takes the lamp as off whatever the device answered; a
            // failure stays the last status.
            start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
            return 1;
        }
        default: return setLastErrorDetail(c, kClassArgument, 81);
        }
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetLampStatus(LLDContext* c, std::uint8_t lamp) noexcept {
    if (!c) return 0;
    try {
        call_jobstart(c);
        if (contactSensor(c)) {
            if (lamp != 255 || c->lampState == 1) return 1;
            return setLastErrorDetail(c, kClassLampOff, 0);
        }
        switch (lamp) {
        case 1:
        case 2:  // the feeder's lamp: the one SetLamp(2) lit, which the middle-level driver then waits for
        case 4:
        case 8:
        case 12: {
            waitWEtoPE(c);
            auto cmd = command(c, 0xD7);
            if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
            if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
            const std::uint8_t readyBit = lamp == 4 || lamp == 8 ? 0x02 : 0x01;
            return cmd->replyData()[0] & readyBit ? 1 : setLastErrorDetail(c, kClassLampNotReady, 0);
        }
        case 255: {
            waitWEtoPE(c);
            // The lamp state travels as the status: a successful query answers 0.
            if (!lampOffSupported(*c->deviceInfo)) {
                switch (c->lampState) {
                case 0: return setLastErrorDetail(c, kClassLampOff, 0);
                case 1: return setLastErrorDetail(c, kClassLampOn, 0);
                default: return setLastErrorDetail(c, kClassInternal, 0);
                }
            }
            auto cmd = command(c, 0xDE);
            if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
            if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
            switch (cmd->replyData()[0]) {
            case 1: c->lampState = 0; return setLastErrorDetail(c, kClassLampOff, 0);
            case 2: c->lampState = 1; return setLastErrorDetail(c, kClassLampOn, 0);
            default: return setLastErrorDetail(c, kClassLampNotReady, 0);
            }
        }
        default: return setLastErrorDetail(c, kClassArgument, 81);
        }
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t DoCalibration(LLDContext* c, std::uint8_t, std::uint8_t, std::uint8_t) noexcept { return c ? 1 : 0; }

std::uint8_t GetCalibrationStatus(LLDContext* c, std::uint8_t* state) noexcept {
    if (!c) return 0;
    try {
        if (!state) return setLastErrorDetail(c, kClassArgument, 81);
        const bool fast = c->modeFlags->fastFeederActive.load() != 0;
        if (fast) {
            std::uint8_t proceed = 1;
            if (!fastADF_preGetCalibrationStatus(c, state, &proceed)) return 0;
            if (!proceed) return 1;
        }
        *state = 2;
        if (c->statusClass.load() != 0) return 0;
        if (c->readThread && c->readThread->mErrorClass.load() != 0)
            return setLastErrorDetail(c, static_cast<std::uint16_t>(c->readThread->mErrorClass.load()),
                                      static_cast<std::uint16_t>(c->readThread->mErrorDetail.load()));
        auto cmd = command(c, 0xDA);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
        switch (cmd->replyData()[0]) {
        case 4: return setLastErrorDetail(c, kClassBusy, 0);  // still calibrating: asked again later
        case 3: *state = 0; break;
        default: *state = 2; break;
        }
        if (fast && !fastADF_postGetCalibrationStatus(c, *state)) return 0;
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t SetGamma(LLDContext* c, std::uint16_t* table, std::uint8_t channel, std::uint32_t size) noexcept {
    if (!c) return 0;
    try {
        call_jobstart(c);
        if (size != kGammaTableBytes || !table) return setLastErrorDetail(c, kClassArgument, 81);
        std::uint16_t sent[kSentGammaEntries] = {};
        const bool reflective = (c->lamp & 0x03) != 0;
        if (reflective) {
            if (!c->expansionTable) c->expansionTable.reset(new (std::nothrow) std::uint16_t[kExpansionTableEntries]());
            if (!c->expansionTable) return setLastErrorDetail(c, kClassMemory, 0);
            if (!createDegammaTable(table, c->expansionTable.get())) return setLastErrorDetail(c, kClassArgument, 80);
        }
        for (std::size_t i = 0; i + 1 < kSentGammaEntries; ++i) sent[i] = table[i * 65535 / 1023];
        sent[kSentGammaEntries - 1] = table[65535];
        // The opening makes the channel tables exactly when the abilities ask for them.
        if (channel >= 1 && channel <= 3 && c->channelTables[channel - 1])
            std::memcpy(c->channelTables[channel - 1].get(), table, kGammaTableBytes);

        waitWEtoPE(c);
        if (!reflective) return 1;
        auto cmd = command(c, 0xEE);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        std::uint8_t* d = cmd->writeData();
        std::memset(d, 0, 2056);
        d[0] = 0x10;
        set_WORD(d + 2, 2052);
        // The scanner takes the entries low byte first (set_Intel_WORD is big-endian, whatever its name).
        for (std::size_t i = 0; i < kSentGammaEntries; ++i) {
            d[4 + 2 * i] = static_cast<std::uint8_t>(sent[i]);
            d[5 + 2 * i] = static_cast<std::uint8_t>(sent[i] >> 8);
        }
        set_checksum(c, cmd->writeBuffer, cmd->writeLength);
        return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t SetAGData(LLDContext* c, AGDATA* record) noexcept {
    if (!c) return 0;
    try {
        if (!record) return setLastErrorDetail(c, kClassArgument, 81);
        waitWEtoPE(c);
        auto cmd = command(c, 0xEA);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        std::uint8_t* d = cmd->writeData();
        std::memset(d, 0, 52);
        for (std::size_t i = 0; i < kGainValues; ++i) set_WORD(d + 2 * i, record->value[i]);
        set_checksum(c, cmd->writeBuffer, cmd->writeLength);
        return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetAGData(LLDContext* c, AGDATA* record) noexcept {
    if (!c) return 0;
    try {
        if (!record) return setLastErrorDetail(c, kClassArgument, 81);
        std::memset(record, 0, sizeof *record);
        waitWEtoPE(c);
        auto cmd = command(c, 0xF5);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
        for (std::size_t i = 0; i < kGainValues; ++i) record->value[i] = get_WORD(cmd->replyData() + 2 * i);
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

}  // extern "C"
