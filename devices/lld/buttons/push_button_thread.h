// The push-button thread of an Image Capture host over USB: it reads the scanner's interrupt pipe
// through the I/O module, decodes each button event into the button status that the host fetches
// with ReadPushButton (btnReadForWin), and answers the scanner's requests for the time.
//
// The thread is a std::thread with the system record's atomic stop request, tested once per
// cycle; CloseInterface ends its blocked interrupt read by closing the module (under the I/O
// mutex, so that a clock command in flight finishes first) and joins it. The button lock guards
// the button status only while decoding into it and while the host copies and clears it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "devices/lld/transport/os_depend.h"

inline constexpr std::uint32_t kInterruptBufferSize = 256;
inline constexpr std::uint32_t kShortEventRecord = 16;
inline constexpr std::uint32_t kLongEventRecord = 32;
inline constexpr std::uint32_t kClockDataLength = 20;
inline constexpr char kClockFormat[] = "%y/%m/%d %H:%M";

// The thread body and its exit path (clears the record's running mark). 0.
std::int32_t myThreadMain(LLDContext* context);
void myThreadCleanup(LLDContext* context);

// The next non-zero event code, or -1 when the interrupt read fails (device gone, module closed)
// or the thread is asked to stop. Records shorter than the model's size are ignored.
std::int32_t PushButtonStatus(LLDContext* context);

// Decode into the button status; the caller holds the button lock.
void buttonInterpretation(LLDContext* context, std::uint16_t code);
void buttonInterpretation32(LLDContext* context);

// Sends the local time to the scanner (0xEB); the result is ignored.
void SetUserClock(LLDContext* context);

extern "C" {
// One interrupt read through the I/O module; size in: capacity, out: bytes read. The module's
// result (0 success), -1 without a module.
LLD_EXPORT std::int32_t usb_interrupt(LLDContext* context, void* buffer, std::uint32_t* size) noexcept;
}

// The model's record size: 32 with the block option of the table options, else 16.
std::uint32_t eventRecordSize(const LLDContext* context);

// The wall clock of the clock command (the system's unless set; empty brings it back).
void setButtonClock(std::function<std::time_t()> now);
