#include "devices/lld/transport/command_transport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/xml/ivec_docs.h"
#include "platform/ns/clock.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kBusyPause = 100ms;
constexpr int kIvecAttempts = 202;

enum class Data { None, Read, Write };

struct OpcodeRow {
    std::uint8_t opcode;
    std::uint8_t classByte;
    std::uint16_t kind;
    Data data;
    std::uint32_t length;
};

constexpr OpcodeRow kOpcodes[] = {
    {0xD4, 0x20, 0x0D00, Data::Read, 0},   {0xD5, 0x20, 0x0F00, Data::None, 0},
    {0xD7, 0x20, 0x0700, Data::Read, 8},   {0xD8, 0x20, 0x1000, Data::Write, 56},
    {0xD9, 0x20, 0x1300, Data::None, 0},   {0xDA, 0x20, 0x0400, Data::Read, 8},
    {0xDB, 0x20, 0x0100, Data::None, 0},   {0xDC, 0x20, 0x0900, Data::Read, 8},
    {0xDD, 0x20, 0x0200, Data::None, 0},   {0xDE, 0x20, 0x0800, Data::Read, 8},
    {0xDF, 0x20, 0x0C00, Data::Write, 16}, {0xEA, 0x20, 0x0E00, Data::Write, 52},
    {0xEB, 0x80, 0x1200, Data::Write, 20}, {0xEC, 0x20, 0x0B00, Data::Read, 8},
    {0xED, 0x20, 0x0500, Data::Read, 8},   {0xEE, 0x20, 0x1100, Data::Write, 2056},
    {0xEF, 0x20, 0x1400, Data::None, 0},   {0xF3, 0x20, 0x0A00, Data::Read, 16},
    {0xF5, 0x20, 0x0300, Data::Read, 52},  {0xF6, 0x80, 0x1600, Data::Write, 16},
    {0xF7, 0x80, 0x1700, Data::Read, 16},  {0xFF, 0x20, 0x0600, Data::Read, 16},
};

constexpr std::uint16_t status(std::uint16_t statusClass, std::uint16_t detail) {
    return CreateDetailErrorCode(statusClass, detail);
}

bool lockSafely(OwnedMutex& m) {
    try {
        m.lock();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool connected(const LLDContext* c) {
    const _OS_Struct* os = c->systemRecord.get();
    return os && os->ioModule && os->ioModule->interface && os->moduleContext;
}

bool jobStarted(const LLDContext* c) { return c->modeFlags && c->modeFlags->jobStarted.load() != 0; }
bool modeShifted(const LLDContext* c) { return c->modeFlags && c->modeFlags->modeShifted.load() != 0; }
void setModeShifted(LLDContext* c, std::uint8_t value) {
    if (c->modeFlags) c->modeFlags->modeShifted = value;
}

const char* jobIdText(const LLDContext* c) { return c->jobIdentifier ? c->jobIdentifier->c_str() : nullptr; }

// The result of an XML reply: its converted status, keeping the job identifier it returns.
std::uint16_t readIvecReply(LLDContext* c, const std::uint8_t* text, std::uint32_t length) {
    char* jobId = nullptr;
    const std::uint16_t r = GetResponseFromXMLText(&jobId, reinterpret_cast<const char*>(text), length);
    if (jobId) {
        bool trailing = false;
        try {
            c->jobIdentifier = std::string(jobId);
            char* end = nullptr;
            std::strtoul(jobId, &end, 10);
            trailing = end && *end != '\0';
        } catch (...) {
            ZRVSDisposePTR(jobId);
            return status(kClassMemory, 42);
        }
        ZRVSDisposePTR(jobId);
        if (trailing) return 0;
    }
    return cnvIvecErrToLLDErr(r);
}

std::uint16_t busyStatus(std::uint8_t reason) {
    switch (reason) {
    case 0x21: return status(kClassDeviceBusy, 3);
    case 0x22: return status(kClassDeviceBusy, 5);
    case 0x00: return status(kClassDeviceBusy, 2);
    case 0xEE: return status(kClassDeviceBusy, 4);
    case 0xFF: return status(kClassPowerOnInitializing, 0);
    default: return status(kClassDeviceBusy, 1);
    }
}

// The sense triple of an error-detail reply mapped to the driver's status.
std::uint16_t translateSense(LLDContext* c, const LLDCommand& cmd, std::uint32_t received, bool setFeederFlag) {
    // Sense key, code and qualifier stand at reply data bytes 2, 12 and 13.
    if (received < cmd.headerLength + 14) return status(kClassIO, 52);
    const std::uint8_t* d = cmd.replyData();
    const std::uint8_t key = d[2] & 0x0F;
    const std::uint8_t code = d[12];
    const std::uint8_t qualifier = d[13];
    std::uint16_t result = status(kClassInternal, 1);
    for (const ErrorNumberRow* row = ErrorNumberTable; row->group != 0xFF; ++row) {
        if (row->group > 1 || row->senseKey != key || row->code != code || row->qualifier != qualifier) continue;
        if (row->statusClass >= 0) result = status(static_cast<std::uint16_t>(row->statusClass), row->detail);
        break;
    }
    if (feederSource(c) && GetHighByte(result) == kClassCommandAborted) {
        if (setFeederFlag && c->modeFlags) c->modeFlags->feederError = 1;
        return status(kClassFeederAborted, 0);
    }
    return result;
}

std::uint16_t runSequence(LLDContext* c, LLDCommand* cmd, std::uint32_t expected) {
    const std::uint16_t kind = cmd->kind;
    const bool binary = cmd->binary();
    for (int retry = 0;;) {
        if (!lockSafely(c->ioMutex)) return status(kClassInternal, 0);
        if (binary && usesJobDocuments(c) && !modeShifted(c)) {
            const std::uint16_t shifted = send_ivec_busy_wait_without_mutex(c, kKindModeShift);
            if (shifted != 0) {
                c->ioMutex.unlock();
                if (jobStarted(c)) SendNewCmd(c, kKindEndJob);
                return shifted;
            }
            // Outside a job the flag stays clear, so every command there gets its own ModeShift.
            if (jobStarted(c)) setModeShifted(c, 1);
        }
        cmd->readLength = expected;
        const std::uint16_t exchanged = iom_write_and_read_without_mutex(c, cmd->writeBuffer, cmd->writeLength,
                                                                         cmd->readBuffer, &cmd->readLength, kind);
        cmd->received = cmd->readLength;
        cmd->readLength = expected;
        if (exchanged == 0 && kind == kKindRelease) setModeShifted(c, 0);
        c->ioMutex.unlock();
        if (exchanged != 0) return exchanged;

        const std::uint32_t received = cmd->received;
        if (binary) {
            if (received < cmd->headerLength) return status(kClassIO, 52);
            const std::uint16_t word = get_WORD(cmd->readBuffer);
            if (word == kStatusGood) {
                // A good reply must carry the data the command asked for.
                return received < cmd->headerLength + cmd->replyDataLength ? status(kClassIO, 52) : 0;
            }
            if (word == kStatusBusy) {
                const std::uint8_t reason = cmd->readBuffer[3];
                if ((reason == 0x21 || reason == 0x22) && retry < kBusyRetries) {
                    ns::sleepFor(kBusyPause);
                    ++retry;
                    continue;
                }
                return busyStatus(reason);
            }
            if (word == kStatusError) {
                const bool classEighty = kind == kKindClock || kind == kKindSetSettings || kind == kKindGetSettings;
                return Get_NG_Error(c, classEighty ? 4 : 1);
            }
            return status(kClassInternal, 20);
        }

        const std::uint16_t result = readIvecReply(c, cmd->readBuffer, received);
        if (result == 0) return 0;
        const bool retried =
            GetHighByte(result) == kClassDeviceBusy && (GetLowByte(result) == 20 || GetLowByte(result) == 22);
        if (retried && retry < kBusyRetries) {
            ns::sleepFor(kBusyPause);
            ++retry;
            continue;
        }
        if (!retried && kind == kKindEndJob) return 0;  // a job that cannot be ended is over all the same
        return result;
    }
}

}  // namespace

const ErrorNumberRow ErrorNumberTable[] = {
    {0, 0, 0x00, 0x00, kClassInternal, 2},
    {0, 5, 0x20, 0x00, kClassIO, 1},
    {0, 5, 0x24, 0x00, kClassIO, 2},
    {0, 5, 0x25, 0x00, kClassIO, 3},
    {0, 5, 0x26, 0x00, kClassArgument, 1},
    {0, 5, 0x26, 0x90, kClassIO, 4},
    {0, 5, 0x2C, 0x00, kClassInternal, 3},
    {0, 11, 0x21, 0x00, kClassMemory, 1},
    {0, 11, 0x21, 0x80, kClassIO, 5},
    {0, 11, 0x00, 0x00, kClassCommandAborted, 0},
    {1, 3, 0x3A, 0x00, kClassFeederEmpty, 0},
    {1, 3, 0x3A, 0x80, kClassDocumentSizeMismatch, 0},
    {1, 3, 0x3A, 0x81, kClassFeederCoverOpen, 0},
    {1, 3, 0x3A, 0x82, kClassDocumentTooLong, 0},
    {1, 3, 0x3B, 0x05, kClassFeederJam, 0},
    {1, 3, 0x3A, 0x40, kClassFeederDocument, 0},
    {1, 4, 0x60, 0x00, kClassWarmUp, 0},
    {1, 4, 0x80, 0x04, kClassInternal, 4},
    {1, 4, 0x80, 0x05, kClassCarriageLock, 0},
    {1, 4, 0x80, 0x06, kClassHardwareError, 0},
    {3, 11, 0x14, 0x00, kClassIO, 6},
    {4, 11, 0x14, 0x00, kClassIO, 7},
    {4, 11, 0x14, 0x80, kClassIO, 8},
    {5, 11, 0x14, 0x80, kClassIO, 9},
    {0xFF, 0, 0, 0, 0, 0},
};

std::uint32_t replyHeaderLength(const LLDContext* c) {
    const std::int16_t value = c && c->deviceInfo ? c->deviceInfo->value103 : 0;
    // The status word and the busy reason must lie inside the header.
    return value >= 4 ? static_cast<std::uint32_t>(value) : kDefaultReplyHeader;
}

std::uint32_t checksumStartOffset(const LLDContext* c) {
    const std::int16_t value = c && c->deviceInfo ? c->deviceInfo->value102 : 0;
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

bool usesJobDocuments(const LLDContext* c) { return c && c->tableOptions && c->tableOptions->commandOption == 1; }

std::unique_ptr<LLDCommand> newLLDCommand(LLDContext* c, std::uint8_t opcode, std::uint32_t readLength) {
    const OpcodeRow* row = nullptr;
    for (const OpcodeRow& r : kOpcodes)
        if (r.opcode == opcode) row = &r;
    if (!row) return nullptr;
    try {
        auto cmd = std::make_unique<LLDCommand>();
        cmd->context = c;
        cmd->kind = row->kind;
        const std::uint32_t writeData = row->data == Data::Write ? row->length : 0;
        const std::uint32_t replyData = row->data != Data::Read ? 0 : opcode == 0xD4 ? readLength : row->length;
        cmd->writeArea.assign(kCommandBlockSize + writeData, 0);
        cmd->readArea.assign(kReplyHeaderRoom + replyData, 0);
        cmd->writeBuffer = cmd->writeArea.data();
        cmd->writeLength = static_cast<std::uint32_t>(cmd->writeArea.size());
        cmd->readBuffer = cmd->readArea.data();
        cmd->readCapacity = static_cast<std::uint32_t>(cmd->readArea.size());
        cmd->headerLength = replyHeaderLength(c);
        cmd->replyDataLength = replyData;
        cmd->readLength = cmd->headerLength + replyData;
        std::uint8_t* block = cmd->block();
        block[0] = opcode;
        block[1] = row->classByte;
        set_DWORD(block + 12, writeData ? writeData : replyData);
        return cmd;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<LLDCommand> newIvecCommand(LLDContext* c, std::uint16_t kind, const char* text) {
    if (!text) return nullptr;
    try {
        auto cmd = std::make_unique<LLDCommand>();
        const std::size_t length = std::strlen(text);
        cmd->context = c;
        cmd->kind = kind;
        cmd->writeArea.assign(text, text + length);
        cmd->readArea.assign(kIvecTextArea, 0);
        cmd->writeBuffer = cmd->writeArea.data();
        cmd->writeLength = static_cast<std::uint32_t>(length);
        cmd->readBuffer = cmd->readArea.data();
        cmd->readCapacity = kIvecTextArea;
        cmd->readLength = kIvecTextArea;
        return cmd;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void set_WORD(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
std::uint16_t get_WORD(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
void set_DWORD(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
std::uint32_t get_DWORD(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
void set_Intel_WORD(std::uint8_t* p, std::uint16_t v) { set_WORD(p, v); }
std::uint16_t get_Intel_WORD(const std::uint8_t* p) { return get_WORD(p); }

void set_checksum(const LLDContext* c, std::uint8_t* buffer, std::uint32_t length) {
    if (!buffer || length == 0) return;
    std::uint8_t sum = 0;
    for (std::uint32_t i = checksumStartOffset(c); i + 1 < length; ++i)
        sum = static_cast<std::uint8_t>(sum + buffer[i]);
    buffer[length - 1] = static_cast<std::uint8_t>(0x100 - sum);
}

std::uint16_t iom_write_and_read_osdepend(LLDContext* c, const std::uint8_t* writeBuffer, std::uint32_t writeLength,
                                          std::uint8_t* readBuffer, std::uint32_t* readLength, std::uint16_t) {
    if (!readLength || iom_write(c, writeBuffer, writeLength) != 0) return status(kClassIO, 50);
    if (iom_read(c, readBuffer, readLength) != 0) return status(kClassIO, 50);
    return 0;
}

std::uint16_t iom_write_and_read(LLDContext* c, const std::uint8_t* writeBuffer, std::uint32_t writeLength,
                                 std::uint8_t* readBuffer, std::uint32_t* readLength, std::uint16_t kind) {
    if (!c || !lockSafely(c->ioMutex)) return status(kClassInternal, 0);
    const std::uint16_t r = iom_write_and_read_osdepend(c, writeBuffer, writeLength, readBuffer, readLength, kind);
    c->ioMutex.unlock();
    return r;
}

std::uint16_t iom_write_and_read_without_mutex(LLDContext* c, const std::uint8_t* writeBuffer,
                                               std::uint32_t writeLength, std::uint8_t* readBuffer,
                                               std::uint32_t* readLength, std::uint16_t kind) {
    return iom_write_and_read_osdepend(c, writeBuffer, writeLength, readBuffer, readLength, kind);
}

std::uint16_t start_command_sequence_with_busy_wait(LLDContext* c, LLDCommand* cmd) {
    if (!c || !cmd || !cmd->writeBuffer || !cmd->readBuffer) return status(kClassInternal, 0);
    const std::uint32_t expected = cmd->readLength;
    if (!connected(c)) return status(kClassIO, 0);
    // A header with which the reply data cannot fit the reply area is refused before anything is sent.
    if (expected > cmd->readCapacity || (cmd->binary() && cmd->headerLength + cmd->replyDataLength > cmd->readCapacity))
        return status(kClassArgument, 0);
    const std::uint16_t kind = cmd->kind;
    const bool takesSequence = kind != kKindStartJob && kind != kKindEndJob && kind != kKindRelease;
    if (takesSequence && !lockSafely(c->sequenceMutex)) return status(kClassInternal, 0);
    const std::uint16_t result = runSequence(c, cmd, expected);
    if (takesSequence) c->sequenceMutex.unlock();
    return result;
}

std::uint8_t start_command_sequence_with_busy_wait_and_LastError(LLDContext* c, LLDCommand* cmd) {
    if (!c) return 0;
    const std::uint16_t r = start_command_sequence_with_busy_wait(c, cmd);
    setLastErrorDetail(c, GetHighByte(r), GetLowByte(r));
    return c->statusClass.load() == 0 ? 1 : 0;
}

std::uint16_t send_ivec_busy_wait_without_mutex(LLDContext* c, std::uint16_t kind) {
    if (!c) return status(kClassInternal, 0);
    std::uint16_t result = 0;
    for (int attempt = 1; attempt <= kIvecAttempts; ++attempt) {
        std::uint16_t code = 0;
        char* text = CreateIvecCmdString(static_cast<std::uint8_t>(kind), jobIdText(c), jobStarted(c) ? 1 : 0, &code);
        if (!text) return cnvIvecErrToLLDErr(code);
        auto cmd = newIvecCommand(c, kind, text);
        ZRVSDisposePTR(text);
        if (!cmd) return status(kClassMemory, 42);
        std::uint32_t length = cmd->readCapacity;
        result =
            iom_write_and_read_without_mutex(c, cmd->writeBuffer, cmd->writeLength, cmd->readBuffer, &length, kind);
        if (result == 0) result = readIvecReply(c, cmd->readBuffer, length);
        if (GetHighByte(result) != kClassDeviceBusy || attempt == kIvecAttempts) return result;
        ns::sleepFor(kBusyPause);
    }
    return result;
}

std::uint16_t Get_NG_Error(LLDContext* c, std::uint8_t n) {
    if (!c) return status(kClassInternal, 0);
    auto cmd = newLLDCommand(c, 0xFF);
    if (!cmd) return status(kClassMemory, 42);
    cmd->block()[1] = static_cast<std::uint8_t>(0x20 * n);
    std::uint32_t length = cmd->readLength;
    // The ModeShift and the detail go out under one hold of the I/O mutex, as every exchange does.
    if (!lockSafely(c->ioMutex)) return status(kClassInternal, 0);
    if (usesJobDocuments(c) && !jobStarted(c)) {
        if (const std::uint16_t shifted = send_ivec_busy_wait_without_mutex(c, kKindModeShift)) {
            c->ioMutex.unlock();
            return shifted;
        }
    }
    const std::uint16_t exchanged =
        iom_write_and_read_osdepend(c, cmd->writeBuffer, cmd->writeLength, cmd->readBuffer, &length, cmd->kind);
    c->ioMutex.unlock();
    if (exchanged != 0) return exchanged;
    return translateSense(c, *cmd, length, true);
}

std::uint16_t Get_NG_Error_Without_Mutex(LLDContext* c, std::uint8_t n) {
    if (!c) return status(kClassInternal, 0);
    auto cmd = newLLDCommand(c, 0xFF);
    if (!cmd) return status(kClassMemory, 42);
    cmd->block()[1] = static_cast<std::uint8_t>(0x20 * n);
    std::uint32_t length = cmd->readLength;
    const std::uint16_t exchanged =
        iom_write_and_read_osdepend(c, cmd->writeBuffer, cmd->writeLength, cmd->readBuffer, &length, cmd->kind);
    if (exchanged != 0) return exchanged;
    return translateSense(c, *cmd, length, false);
}

std::uint8_t SendNewCmd(LLDContext* c, std::uint16_t kind) {
    if (!c) return 0;
    std::uint16_t code = 0;
    char* text = CreateIvecCmdString(static_cast<std::uint8_t>(kind), jobIdText(c), jobStarted(c) ? 1 : 0, &code);
    if (!text) {
        const std::uint16_t s = cnvIvecErrToLLDErr(code);
        return setLastErrorDetail(c, GetHighByte(s), GetLowByte(s));
    }
    auto cmd = newIvecCommand(c, kind, text);
    ZRVSDisposePTR(text);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    const std::uint8_t ok = start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
    if (kind == kKindEndJob) c->jobIdentifier.reset();
    return ok;
}

std::uint16_t sendUnitStatusCommand(LLDContext& c, std::uint8_t (&data)[16]) {
    auto cmd = newLLDCommand(&c, 0xF3);
    if (!cmd) {
        setLastErrorDetail(&c, kClassMemory, 42);
        return lastStatusCode(&c);
    }
    if (!start_command_sequence_with_busy_wait_and_LastError(&c, cmd.get())) return lastStatusCode(&c);
    std::memcpy(data, cmd->replyData(), sizeof data);
    return 0;
}
