// The TWAIN button plug-in: while started it watches one scanner's interrupt pipe through the USB
// stand-in (not through the driver), answers the scanner's time requests, and on a button press
// writes a push-scan hand-over file and calls the host back with 'scan'.
//
// One state per process behind one process-wide mutex. The plug-in's own thread does all USB
// traffic; the host's thread calls Start and Stop. Stop asks the thread to end, aborts its pipes
// (a blocked interrupt read or a slow exchange returns), joins it, and only then closes the
// interface, so the thread never uses a closed one. A thread that ends by itself (scanner
// unplugged) closes the interface under the mutex; its state is reclaimed by the next Stop or
// Start.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/cf/value.h"
#include "platform/usb/usb_backend.h"

#define BUTTON_EXPORT __attribute__((visibility("default")))

extern "C" {
// Called with the host event, the port reference and the host reference.
typedef void (*TWAINButtonCallback)(std::uint32_t event, std::int32_t* portReference, void* hostReference);

// 0 started, or nothing to watch (no scanner of the model, or more than one); -1 on an old system,
// when started already, or when the scanner cannot be opened or watched.
BUTTON_EXPORT std::int32_t TWAINButtonPluginStart(std::int32_t* portReference, void* hostReference, void* ignored,
                                                  TWAINButtonCallback callback) noexcept;
// Stops a started plug-in; 0.
BUTTON_EXPORT std::int32_t TWAINButtonPluginStop() noexcept;
}

namespace button {

inline constexpr std::uint32_t kScanEvent = 0x7363616E;  // 'scan'
inline constexpr std::int32_t kOldestSystem = 0x1023;    // the system must be newer
inline constexpr std::size_t kEventRecordSize = 32;
inline constexpr std::uint32_t kInterruptBufferSize = 256;
inline constexpr std::uint32_t kModeShiftReplySize = 2048;
inline constexpr std::uint32_t kClockReplySize = 128;
inline constexpr std::uint32_t kClockCommandSize = 36;
inline constexpr std::uint32_t kExchangeTimeoutMs = 30000;  // each bulk transfer of an exchange
inline constexpr std::size_t kMaxDeviceName = 15;

// Build settings: the maker's vendor id, the model's product id and its name in hand-over files.
std::uint16_t vendorId();
std::uint16_t productId();
const char* modelName();

struct ButtonPluginState {
    std::int32_t* portReference = nullptr;
    void* hostReference = nullptr;
    TWAINButtonCallback callback = nullptr;
    std::thread thread;
    std::uint32_t productId = 0;
    std::uint8_t bulkInPipe = 0;
    std::uint8_t bulkOutPipe = 0;
    std::uint8_t interruptPipe = 0;
    std::unique_ptr<usb::Interface> interface;  // null when closed
    std::uint8_t eventRecord[kEventRecordSize] = {};

    std::atomic<bool> stopRequest{false};
    std::atomic<bool> ended{false};  // the thread has left its loop
};

// 0 when at most one scanner of the model is attached and no other model of the maker answers
// the same interface protocol; -1 otherwise.
std::int32_t ButtonFindDevice(const ButtonPluginState& state);
// Opens the model's interface at the port reference's location: 0, or -1 (nothing left open).
std::int32_t ButtonOpenInterface(ButtonPluginState& state);
void ButtonCloseInterface(ButtonPluginState& state);

void ButtonThreadMain(ButtonPluginState* state);
void ButtonThreadCleanup(ButtonPluginState* state);
// The next button event code (0 to 255, not 0), or -1 when the interrupt read fails or Stop asks.
std::int32_t ButtonWaitEvent(ButtonPluginState& state);
// One interrupt read into buffer; size in: capacity, out: bytes read. 0 or the USB result.
std::int32_t ButtonReadInterrupt(ButtonPluginState& state, std::uint8_t* buffer, std::uint32_t* size);
// The mode-shift document and its reply: 0, or the document's error.
std::int32_t ButtonSendIvecCommand(ButtonPluginState& state);
void ButtonSetDeviceClock(ButtonPluginState& state);

// Hand-over files (the USB form of the driver's writer): 0 or -1.
std::int32_t ButtonSaveRMPS(const char* deviceName, std::int32_t location, const std::uint8_t* eventRecord,
                            std::size_t length);
struct ButtonRMPSRecord {
    char path[1024];
    char deviceName[16];
    std::uint8_t eventData[kEventRecordSize];
    std::uint32_t port;
};
// The earlier reader the plug-in carries unused: 0 with the record, or -1.
std::int32_t ButtonFindRMPS(const cf::Array& names, ButtonRMPSRecord* record);

// The wall clock of the hand-over file names and the clock command (the system's unless set;
// empty brings it back). The folder is the driver's default hand-over folder.
void setWallClock(std::function<std::time_t()> now);
std::time_t wallNow();

// Whether a state exists whose thread still runs (tests).
bool running();

}  // namespace button
