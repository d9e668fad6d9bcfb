// The command transport: every exchange between the driver and the scanner is one LLDCommand, a
// 16-byte command block with optional checksummed write data, answered by a reply that begins
// with a status word; or one XML job document answered by a document.
//
// Locks: the sequence mutex serialises a whole command with its busy retries, the I/O mutex one
// write and its reads; the sequence mutex is always taken first. StartJob, EndJob and the release
// command do not take the sequence mutex (LockScanner and UnlockScanner hold it around them).
// Busy replies are polled every 100 ms on the replaceable clock, at most 201 retries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "devices/lld/driver/lld_context.h"

inline constexpr std::uint32_t kCommandBlockSize = 16;
inline constexpr std::uint32_t kIvecTextArea = 1024;
// Reply headers up to this size fit the reply area before a command's reply data.
inline constexpr std::uint32_t kReplyHeaderRoom = 64;
// The header the driver's commands assume when the device information has none.
inline constexpr std::uint32_t kDefaultReplyHeader = 8;

inline constexpr std::uint16_t kStatusGood = 0x0606;
inline constexpr std::uint16_t kStatusBusy = 0x1414;
inline constexpr std::uint16_t kStatusError = 0x1515;

// Kinds of the XML documents and of the binary commands the transport treats specially.
inline constexpr std::uint16_t kKindStartJob = 1;
inline constexpr std::uint16_t kKindEndJob = 2;
inline constexpr std::uint16_t kKindModeShift = 3;
inline constexpr std::uint16_t kKindRelease = 0x1400;
inline constexpr std::uint16_t kKindClock = 0x1200;
inline constexpr std::uint16_t kKindSetSettings = 0x1600;
inline constexpr std::uint16_t kKindGetSettings = 0x1700;

inline constexpr int kBusyRetries = 201;

// One command: its block with write data, and its reply area.
struct LLDCommand {
    std::uint8_t* writeBuffer = nullptr;  // the block followed by any write data, or the document
    std::uint32_t writeLength = 0;
    std::uint8_t* readBuffer = nullptr;  // the reply area
    std::uint32_t readLength = 0;        // bytes expected; restored after each exchange
    const char* text = "";
    LLDContext* context = nullptr;
    std::uint16_t kind = 0;  // binary kinds have a non-zero high byte

    std::uint32_t readCapacity = 0;     // size of the reply area
    std::uint32_t headerLength = 0;     // binary: the reply header of the device
    std::uint32_t replyDataLength = 0;  // binary: reply data a good reply carries after the header
    std::uint32_t received = 0;         // bytes the last exchange read

    std::uint8_t* block() { return writeBuffer; }
    std::uint8_t* writeData() { return writeBuffer + kCommandBlockSize; }
    const std::uint8_t* replyData() const { return readBuffer + headerLength; }
    bool binary() const { return (kind & 0xFF00) != 0; }

    std::vector<std::uint8_t> writeArea;
    std::vector<std::uint8_t> readArea;
};

// A command for `opcode` with its class byte, kind and data-phase length filled in (the read
// command 0xD4 takes its reply data length from `readLength`); null for an unknown opcode or
// without memory.
std::unique_ptr<LLDCommand> newLLDCommand(LLDContext* context, std::uint8_t opcode, std::uint32_t readLength = 0);
// A command carrying an XML document of kind 1, 2 or 3; null without memory or text.
std::unique_ptr<LLDCommand> newIvecCommand(LLDContext* context, std::uint16_t kind, const char* text);

// The device's reply header length and checksum start offset (device information).
std::uint32_t replyHeaderLength(const LLDContext* context);
std::uint32_t checksumStartOffset(const LLDContext* context);
// Whether the device takes the XML job documents.
bool usesJobDocuments(const LLDContext* context);

// ---- byte helpers (big-endian; the Intel forms too, whatever their name says) ----------------

void set_WORD(std::uint8_t* p, std::uint16_t v);
std::uint16_t get_WORD(const std::uint8_t* p);
void set_DWORD(std::uint8_t* p, std::uint32_t v);
std::uint32_t get_DWORD(const std::uint8_t* p);
void set_Intel_WORD(std::uint8_t* p, std::uint16_t v);
std::uint16_t get_Intel_WORD(const std::uint8_t* p);

// Sets byte length-1 so that bytes [start offset, length) add up to 0 modulo 256.
void set_checksum(const LLDContext* context, std::uint8_t* buffer, std::uint32_t length);

// ---- exchanges -------------------------------------------------------------------------------

// One write and its reads: 0 or 155/50. readLength in: capacity, out: bytes read.
std::uint16_t iom_write_and_read_osdepend(LLDContext* context, const std::uint8_t* writeBuffer,
                                          std::uint32_t writeLength, std::uint8_t* readBuffer,
                                          std::uint32_t* readLength, std::uint16_t kind);
std::uint16_t iom_write_and_read(LLDContext* context, const std::uint8_t* writeBuffer, std::uint32_t writeLength,
                                 std::uint8_t* readBuffer, std::uint32_t* readLength, std::uint16_t kind);
std::uint16_t iom_write_and_read_without_mutex(LLDContext* context, const std::uint8_t* writeBuffer,
                                               std::uint32_t writeLength, std::uint8_t* readBuffer,
                                               std::uint32_t* readLength, std::uint16_t kind);

// Runs one command to the end: 0 or the 2-byte status.
std::uint16_t start_command_sequence_with_busy_wait(LLDContext* context, LLDCommand* command);
// The same, recorded as the context's last status (success clears it): 1 when the class is 0.
std::uint8_t start_command_sequence_with_busy_wait_and_LastError(LLDContext* context, LLDCommand* command);
// One XML document with its own busy retry, the caller holding the I/O mutex: 0 or a status.
std::uint16_t send_ivec_busy_wait_without_mutex(LLDContext* context, std::uint16_t kind);

// The detail of an error reply: n = 1 (class byte 0x20) or 4 (0x80).
std::uint16_t Get_NG_Error(LLDContext* context, std::uint8_t n);
std::uint16_t Get_NG_Error_Without_Mutex(LLDContext* context, std::uint8_t n);

// A job document (1 StartJob, 2 EndJob, 3 ModeShift) through the transport: 1, or 0 with the
// status recorded. After an EndJob the job identifier is forgotten.
std::uint8_t SendNewCmd(LLDContext* context, std::uint16_t kind);

// The unit-status command: 0 with its 16 reply data bytes, or the status it recorded.
std::uint16_t sendUnitStatusCommand(LLDContext& context, std::uint8_t (&data)[16]);

// ---- error detail table ----------------------------------------------------------------------

struct ErrorNumberRow {
    std::uint8_t group;  // only groups 0 and 1 are matched; 0xFF ends the table
    std::uint8_t senseKey;
    std::uint8_t code;
    std::uint8_t qualifier;
    std::int32_t statusClass;  // -1 stands for 250/1
    std::uint16_t detail;
};
extern const ErrorNumberRow ErrorNumberTable[];
