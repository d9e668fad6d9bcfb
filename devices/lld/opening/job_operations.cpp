// The job and small-request operations of the driver table: reserve and release around a job,
// push-button state, host error reports and the command-set version.
#include <cstring>
#include <functional>

#include "devices/lld/opening/job_operations.h"

#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/feeder/fast_adf.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"

namespace {

// Byte 3 of the reserve command for lock modes 0, 1 and 2.
constexpr std::uint8_t kReserveModeByte[3] = {0, 2, 1};

// Sends a plain command and records its status: 1, or 0.
std::uint8_t sendSimple(LLDContext* c, std::uint8_t opcode, const std::function<void(LLDCommand&)>& fill = {}) {
    auto cmd = newLLDCommand(c, opcode);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    // An empty std::function tests false, so a command without a fill goes out just as
    // newLLDCommand built it.
    if (fill) fill(*cmd);
    return start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
}

}  // namespace

extern "C" {

// Starts the job first and reserves second. A failed StartJob ends the call with no reserve sent,
// while a failed reserve is undone through UnlockScanner, which also closes the job.
std::uint8_t LockScanner(LLDContext* c, std::uint8_t mode) noexcept {
    if (!c || !c->modeFlags) return 0;
    try {
        c->modeFlags->lockKind = mode;
        c->modeFlags->fastFeederActive = 0;
        c->modeFlags->fastFeederDecided = 0;
        // A mode outside the table has no reserve byte: refuse it before anything is sent.
        if (mode > 2) return setLastErrorDetail(c, kClassArgument, 81);

        c->sequenceMutex.lock();
        // The flag goes up before StartJob is sent and is taken back under the same lock if that
        // fails, so another holder of the mutex never sees it set for a job that was refused.
        c->modeFlags->jobStarted = 1;
        if (usesJobDocuments(c) && !SendNewCmd(c, kKindStartJob)) {
            c->modeFlags->jobStarted = 0;
            c->sequenceMutex.unlock();
            return 0;
        }
        c->sequenceMutex.unlock();

        // The mode is at most 2 here, so the index stays inside the table. Mode 1 puts 2 into byte
        // 3 and mode 2 puts 1 there.
        if (sendSimple(c, 0xDB, [mode](LLDCommand& cmd) { cmd.block()[3] = kReserveModeByte[mode]; })) return 1;
        // UnlockScanner sends commands that record statuses of their own. The reserve's status is
        // read before it and written back after it, split into class and detail, so the caller
        // learns why the lock failed.
        const std::uint16_t reserveStatus = lastStatusCode(c);
        UnlockScanner(c);
        setLastErrorDetail(c, GetHighByte(reserveStatus), GetLowByte(reserveStatus));
        return 0;
    } catch (...) {
        // An exception can arrive with or without the mutex held, so it is unlocked only when this
        // thread owns it.
        if (c->sequenceMutex.heldByCurrentThread()) c->sequenceMutex.unlock();
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t UnlockScannerMain(LLDContext* c) noexcept;

// Takes one of three paths. An executing fast feeder is handed the whole unlock; the pre-read
// thread itself runs only UnlockScannerMain and leaves the handler alone; any other caller runs
// UnlockScannerMain and then lets the fast feeder clean up, whose result is ignored.
std::uint8_t UnlockScanner(LLDContext* c) noexcept {
    if (!c || !c->modeFlags) return 0;
    try {
        // A running pre-read owns the job: it is stopped and unlocks the scanner itself.
        const bool onPreRead = c->feederHandler && c->feederHandler->isPreReadThread();
        if (!onPreRead && c->feederHandler && c->modeFlags->fastFeederActive.load() &&
            c->feederHandler->Get_ExecuteFlg())
            return fastADF_UnlockScanner(c);
        const std::uint8_t result = UnlockScannerMain(c);
        // The fast feeder's mode and handler last until the job's unlock.
        if (!onPreRead && c->feederHandler) fastADF_UnlockScanner(c);
        return result;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

// Stops the reading, releases the scanner and closes the job, carrying on after a failed release
// so that the job is still ended. With job documents the result needs the release, the thread's
// end and EndJob to succeed.
std::uint8_t UnlockScannerMain(LLDContext* c) noexcept {
    if (!c || !c->modeFlags) return 0;
    try {
        c->modeFlags->sideBlockState = 1;
        waitWEtoPE(c);
        if (c->readThread) c->readThread->read_thread_cancel();
        btnDeleteInfo(c);

        auto release = newLLDCommand(c, 0xEF);
        if (!release) return setLastErrorDetail(c, kClassMemory, 42);
        // Byte 6 is set after a feeder error or while stopReleaseFlag stands. The feeder error is
        // used up here, so it marks one release only; stopReleaseFlag is left as it is.
        if (c->stopReleaseFlag || c->modeFlags->feederError.load()) {
            release->block()[6] = 1;
            c->modeFlags->feederError = 0;
        }

        c->sequenceMutex.lock();
        std::uint8_t ok = start_command_sequence_with_busy_wait_and_LastError(c, release.get());
        // Kept apart from ok, which the read thread's end status can still lower although the
        // release itself went through.
        const bool released = ok != 0;
        const std::uint16_t threadEnd = confirm_thread_end(c);
        if (threadEnd != 0 && released) ok = setLastErrorDetail(c, threadEnd, 0);
        if (usesJobDocuments(c)) {
            // EndJob records a status too, so the one before it is saved. If the release failed it
            // is put back; if only EndJob failed, EndJob's own status stays.
            const std::uint16_t before = lastStatusCode(c);
            const std::uint8_t ended = SendNewCmd(c, kKindEndJob);
            if (ok && !ended) {
                ok = 0;
            } else if (!released) {
                setLastErrorDetail(c, GetHighByte(before), GetLowByte(before));  // the release's status stays
            }
        }
        c->modeFlags->jobStarted = 0;
        c->sequenceMutex.unlock();

        if (usesJobDocuments(c)) return ok;
        // Without job documents the unit status decides, and its success clears a failed release.
        if (!send_gss_osdepend(c)) return 0;
        clearLastStatus(c);
        return 1;
    } catch (...) {
        if (c->sequenceMutex.heldByCurrentThread()) c->sequenceMutex.unlock();
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

// Formats 0 and 1 get a fixed answer. Later formats add bits to the caller's flags, so 0x100
// becomes 0x101 without buttons and 0x103 with four. If the context has no tableOptions the record
// stays as it came and the result is still 1.
std::uint8_t InitialButton(LLDContext* c, BUTTONCAPABILITY* record) noexcept {
    if (!c) return 0;
    if (!record) return setLastErrorDetail(c, kClassArgument, 81);
    if (c->tableFormatType <= 1) {
        record->flags = 3;
        record->count = 1;
        record->reserved = 0;
    } else if (c->tableOptions) {
        record->flags |= 1;
        if (c->tableOptions->buttonCount != 0) record->flags |= 2;
        record->count = c->tableOptions->buttonCount;
    }
    return 1;
}

std::uint8_t ReadPushButton(LLDContext* c, std::uint8_t source, READBUTTONINDEX* record) noexcept {
    if (!c) return 0;
    if (!record) return setLastErrorDetail(c, kClassArgument, 81);
    try {
        *record = READBUTTONINDEX{};
        if (source == 0) {
            btnReadForWin(c, record);
            return 1;
        }
        if (source != 1) return setLastErrorDetail(c, kClassArgument, 81);
        auto cmd = newLLDCommand(c, 0xEC);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
        // Reply 0 leaves the cleared record, meaning nothing to report. Replies 1, 2 and 0xFF
        // become 1, 2 and 4 in byte 3, with byte 0 set to 0x80; any other reply is an I/O error.
        switch (cmd->replyData()[0]) {
        case 0: return 1;
        case 1: record->byte[3] = 1; break;
        case 2: record->byte[3] = 2; break;
        case 0xFF: record->byte[3] = 4; break;
        default: return setLastErrorDetail(c, kClassIO, 51);
        }
        record->byte[0] = 0x80;
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t SetErrorToDevice(LLDContext* c, std::uint32_t kind) noexcept {
    if (!c) return 0;
    try {
        return sendSimple(c, 0xDF, [c, kind](LLDCommand& cmd) {
            std::uint8_t* data = cmd.writeData();
            std::memset(data, 0, 16);
            // Kind 2 sets data[1]. A kind outside 1 to 3 is not refused: sixteen zero bytes are
            // sent for it.
            if (kind >= 1 && kind <= 3) data[kind - 1] = 1;
            // The checksum comes last because the data bytes must be final when it is computed.
            set_checksum(c, cmd.writeBuffer, cmd.writeLength);
        });
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetPelvaAPIVersion(LLDContext* c, std::int32_t* version) noexcept {
    if (!c) return 0;
    if (!version) return setLastErrorDetail(c, kClassArgument, 81);
    // Formats 1 to 3 have fixed versions. Any other format, 0 included, takes the number from
    // tableExtra, or 0 when there is none.
    switch (c->tableFormatType) {
    case 1: *version = 2; break;
    case 2:
    case 3: *version = 3; break;
    default: *version = c->tableExtra ? static_cast<std::int32_t>(c->tableExtra->apiVersion) : 0; break;
    }
    return 1;
}

std::uint8_t TestScanner(LLDContext* c, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) noexcept {
    return c ? 1 : 0;
}

LLD_EXPORT std::uint8_t FactoryMode(LLDContext* c, std::uint16_t, std::uint16_t, std::uint16_t*) noexcept {
    return c ? 1 : 0;
}

}  // extern "C"
