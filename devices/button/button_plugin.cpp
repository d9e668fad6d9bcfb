/*
 * Watches the scanner's button on a thread of its own and, for each accepted press, saves a
 * hand-over file and then calls the host's callback. Start checks the bus, opens the interface and
 * launches the thread; the thread loops through waiting, saving, notifying and pausing until Stop
 * asks it to leave or a read fails. One state object at a time sits in gState under gStateMutex,
 * and the thread reaches it by raw pointer, so it must be joined before the state is destroyed.
 * Whichever side ends first decides who closes the interface: the thread if it leaves by itself,
 * otherwise Stop.
 */
#include "devices/button/button_plugin.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/ivec_docs.h"
#include "platform/ns/clock.h"
#include "platform/sys/sys.h"

#ifndef QL_USB_VENDOR_ID
#error "QL_USB_VENDOR_ID comes from the ql_usb_config build setting"
#endif
#ifndef QL_BUTTON_PRODUCT_ID
#error "QL_BUTTON_PRODUCT_ID is a build setting of the button plug-in"
#endif
#ifndef QL_BUTTON_MODEL_NAME
#error "QL_BUTTON_MODEL_NAME is a build setting of the button plug-in"
#endif

namespace button {

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kVendorProtocol = 255;
// 50 steps of 100 ms make a pause of about 5 s after a press, cut up so that a stop request is
// noticed within one step.
constexpr int kPauseSteps = 50;
constexpr auto kPauseStep = 100ms;
constexpr auto kEarliestEvent = 1s;

// The process-wide state and its mutex.
std::mutex gStateMutex;
// Null when nothing was started. After the thread ends by itself the state stays here, with ended
// set, until Start or Stop takes it out and joins.
std::unique_ptr<ButtonPluginState> gState;

usb::PipeTimeouts exchangeTimeouts() { return {kExchangeTimeoutMs, kExchangeTimeoutMs}; }

// Takes the state out when its thread has ended by itself (under gStateMutex).
std::unique_ptr<ButtonPluginState> takeEnded() {
    // Moving out leaves gState null, which is what lets Start go on to create a new state.
    if (gState && gState->ended.load()) return std::move(gState);
    return nullptr;
}

// Joins the thread of a state that is no longer reachable, then closes what is left.
void finish(std::unique_ptr<ButtonPluginState> s) {
    if (!s) return;
    // The join comes first because the thread uses the interface until it ends. Closing afterwards
    // does nothing if the thread's cleanup has already done it.
    if (s->thread.joinable()) s->thread.join();
    ButtonCloseInterface(*s);
}

}  // namespace

std::uint16_t vendorId() { return QL_USB_VENDOR_ID; }
std::uint16_t productId() { return QL_BUTTON_PRODUCT_ID; }
const char* modelName() { return QL_BUTTON_MODEL_NAME; }

// False as soon as the thread has ended, even while gState still holds the state waiting to be
// joined.
bool running() {
    std::lock_guard hold(gStateMutex);
    return gState && !gState->ended.load();
}

// Checks that the vendor's interfaces on the bus are unambiguous: another product, or the same
// product at two locations, gives -1. Several interfaces at one location count as one device. An
// empty bus gives 0 as well, so success does not prove that a scanner is present;
// ButtonOpenInterface finds that out.
std::int32_t ButtonFindDevice(const ButtonPluginState& state) {
    try {
        bool seen = false;
        std::uint32_t location = 0;
        for (const usb::InterfaceDescription& d : usb::currentBackend().interfaces()) {
            if (d.idVendor != vendorId() || d.bInterfaceProtocol != kVendorProtocol) continue;
            if (d.idProduct != state.productId) return -1;
            if (seen && d.locationID != location) return -1;
            seen = true;
            location = d.locationID;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

// Opens the interface at the location the host's port reference points to and stores it with its
// pipe numbers. The state changes only on full success; a candidate that fails is dropped and the
// next one is tried.
std::int32_t ButtonOpenInterface(ButtonPluginState& state) {
    if (!state.portReference) return -1;
    try {
        usb::Backend& backend = usb::currentBackend();
        const auto wanted = static_cast<std::uint32_t>(*state.portReference);
        for (const usb::InterfaceDescription& d : backend.interfaces()) {
            if (d.bInterfaceProtocol != kVendorProtocol || d.bInterfaceNumber != 0 || d.idVendor != vendorId() ||
                d.idProduct != state.productId || d.bNumEndpoints != 3 || d.locationID != wanted)
                continue;
            usb::Result error = 0;
            std::unique_ptr<usb::Interface> iface = backend.open(d, error);
            if (!iface) continue;
            if (iface->open() != 0) continue;
            std::uint8_t endpoints = 0;
            // Pipe references start at 1, so 0 can mean that the pipe was not found.
            std::uint8_t in = 0, out = 0, interrupt = 0;
            if (iface->getNumEndpoints(endpoints) == 0 && endpoints == 3) {
                for (std::uint8_t ref = 1; ref <= 3; ++ref) {
                    usb::PipeProperties p;
                    if (iface->getPipeProperties(ref, p) != 0) continue;
                    if (p.transferType == usb::TransferType::Bulk && p.direction == usb::Direction::In) in = ref;
                    if (p.transferType == usb::TransferType::Bulk && p.direction == usb::Direction::Out) out = ref;
                    if (p.transferType == usb::TransferType::Interrupt && p.direction == usb::Direction::In)
                        interrupt = ref;
                }
            }
            if (in && out && interrupt) {
                state.bulkInPipe = in;
                state.bulkOutPipe = out;
                state.interruptPipe = interrupt;
                state.interface = std::move(iface);
                return 0;
            }
            // This candidate was opened but lacks one of the three pipes, so it is closed before
            // the search goes on.
            iface->close();
        }
    } catch (...) {
    }
    return -1;
}

// May be called repeatedly: once the interface is gone, later calls return at once. Calls that can
// overlap with Stop's aborts must hold gStateMutex.
void ButtonCloseInterface(ButtonPluginState& state) {
    if (!state.interface) return;
    state.interface->close();
    state.interface.reset();
    state.bulkInPipe = state.bulkOutPipe = state.interruptPipe = 0;
}

// Passes no timeouts, unlike the bulk exchanges; Stop ends a pending read by aborting the pipe.
std::int32_t ButtonReadInterrupt(ButtonPluginState& state, std::uint8_t* buffer, std::uint32_t* size) {
    if (!state.interface || !buffer || !size) return -1;
    return state.interface->readPipe(state.interruptPipe, buffer, *size, nullptr);
}

// Sends one vendor command over bulk out and reads the answer over bulk in. Returns 0 only when
// both transfers and the response code are 0; otherwise the USB error, the response code or -1.
std::int32_t ButtonSendIvecCommand(ButtonPluginState& state) {
    if (!state.interface) return -1;
    std::uint16_t code = 0;
    char* doc = ivec::CreateIvecCmdString(kIvecVendorCmd, nullptr, 0, &code, ivec::EmptyStrings::Accept);
    // A missing document with code 0 becomes -1, so it cannot be taken for success.
    if (!doc) return code ? code : -1;
    const auto timeouts = exchangeTimeouts();
    // The stop flag is tested before each transfer, so that after a stop request the thread does
    // not begin another exchange that Stop would have to abort.
    if (state.stopRequest.load()) {
        ZRVSDisposePTR(doc);
        return -1;
    }
    const usb::Result written =
        state.interface->writePipe(state.bulkOutPipe, doc, static_cast<std::uint32_t>(std::strlen(doc)), &timeouts);
    ZRVSDisposePTR(doc);
    if (written != 0) return written;
    if (state.stopRequest.load()) return -1;
    char reply[kModeShiftReplySize];
    std::uint32_t size = sizeof reply;
    const usb::Result read = state.interface->readPipe(state.bulkInPipe, reply, size, &timeouts);
    if (read != 0) return read;
    // The received size bounds the parsing below, so it must not exceed the buffer.
    if (size > sizeof reply) return -1;
    char* jobId = nullptr;
    const std::uint16_t r = ivec::GetResponseFromXMLText(&jobId, reply, size, ivec::EmptyStrings::Accept);
    if (jobId) ZRVSDisposePTR(jobId);
    return r;
}

namespace {

std::mutex gClockLock;
std::function<std::time_t()> gWallClock;

}  // namespace

void setWallClock(std::function<std::time_t()> now) {
    std::lock_guard hold(gClockLock);
    gWallClock = std::move(now);
}

// Copies the function under the lock and calls it after release, so a clock function may itself
// call setWallClock without deadlock. With no function set, the system time is used.
std::time_t wallNow() {
    std::function<std::time_t()> now;
    {
        std::lock_guard hold(gClockLock);
        now = gWallClock;
    }
    return now ? now() : std::time(nullptr);
}

// Sends the local time as a 16-byte header followed by 20 data bytes, then reads the reply.
// Failures are not reported, since the wait for a press goes on either way.
void ButtonSetDeviceClock(ButtonPluginState& state) {
    if (!state.interface) return;
    std::uint8_t command[kClockCommandSize] = {};
    command[0] = 0xEB;
    command[1] = 0x80;
    command[15] = 20;  // data length, big-endian in bytes 12 to 15
    std::uint8_t* data = command + 16;
    const std::time_t now = wallNow();
    std::tm local{};
    // The text takes 14 characters, as in "24/05/06 07:08"; the bytes after it stay zero from the
    // initialisation and add nothing to the sum.
    if (localtime_r(&now, &local)) std::strftime(reinterpret_cast<char*>(data), 19, "%y/%m/%d %H:%M", &local);
    std::uint8_t sum = 0;
    for (int i = 0; i < 19; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    // Makes the 20 data bytes add up to 0 modulo 256. For "24/05/06 07:08" the characters total
    // 696, so sum is 184 and this byte is 72; a sum of 0 gives 0x100, which the cast turns into 0.
    data[19] = static_cast<std::uint8_t>(0x100 - sum);
    const auto timeouts = exchangeTimeouts();
    if (state.stopRequest.load()) return;
    if (state.interface->writePipe(state.bulkOutPipe, command, sizeof command, &timeouts) != 0) return;
    if (state.stopRequest.load()) return;
    std::uint8_t reply[kClockReplySize];
    std::uint32_t size = sizeof reply;
    state.interface->readPipe(state.bulkInPipe, reply, size, &timeouts);
}

// Reads interrupt records until one carries a press, and returns its code, 1 to 255, leaving the
// record in the state for saving. A failed read or a stop request gives -1, which no press code
// can equal.
std::int32_t ButtonWaitEvent(ButtonPluginState& state) {
    ns::Clock& clock = ns::currentClock();
    const ns::Clock::TimePoint start = clock.now();
    std::uint8_t buffer[kInterruptBufferSize];
    while (!state.stopRequest.load()) {
        // Reset on every pass, because the read replaces it with the number of bytes received.
        std::uint32_t size = sizeof buffer;
        if (ButtonReadInterrupt(state, buffer, &size) != 0) return -1;
        if (state.stopRequest.load()) return -1;
        // A short record is no event: its missing bytes would be taken from the last one.
        if (size < kEventRecordSize || size > sizeof buffer) continue;
        std::memcpy(state.eventRecord, buffer, kEventRecordSize);
        const std::uint8_t code = state.eventRecord[4];
        if (code != 0) {
            if (clock.now() - start >= kEarliestEvent) return code;
            continue;  // too early: a press left over from before the wait
        }
        // A record without a press code, with bytes 2 and 3 equal to 0 and 1, is answered by the
        // vendor command; the clock is set only if that command succeeded.
        if (state.eventRecord[2] == 0 && state.eventRecord[3] == 1 && ButtonSendIvecCommand(state) == 0)
            ButtonSetDeviceClock(state);
    }
    return -1;
}

void ButtonThreadCleanup(ButtonPluginState* s) {
    // The interface goes under the mutex; Stop or the next Start reclaims the state and joins.
    std::lock_guard hold(gStateMutex);
    // Set under the mutex together with the decision to close. If Stop has already asked, the
    // interface is left alone, because Stop may still be aborting its pipes.
    s->ended = true;
    if (!s->stopRequest.load()) ButtonCloseInterface(*s);
}

void ButtonThreadMain(ButtonPluginState* s) {
    try {
        while (!s->stopRequest.load()) {
            if (ButtonWaitEvent(*s) == -1) break;
            // The bus is checked again on each press; if it has become ambiguous, the press is
            // dropped and the wait starts over.
            if (ButtonFindDevice(*s) != 0) continue;
            const std::int32_t location = s->portReference ? *s->portReference : 0;
            if (ButtonSaveRMPS(modelName(), location, s->eventRecord, kEventRecordSize) != 0) continue;
            // Runs on the button thread, after the file is written, so the host can count on
            // finding it. The callback must not call TWAINButtonPluginStop, which waits for this
            // very thread to end.
            if (s->callback) s->callback(kScanEvent, s->portReference, s->hostReference);
            for (int i = 0; i < kPauseSteps && !s->stopRequest.load(); ++i) ns::sleepFor(kPauseStep);
        }
    } catch (...) {
    }
    ButtonThreadCleanup(s);
}

}  // namespace button

using namespace button;

// Returns 0 once the thread runs, and also when ButtonFindDevice rejects the bus, in which case no
// thread exists; running() tells the two apart. The port reference is kept as a pointer and read
// again on each press, so it must stay valid until the thread has ended.
extern "C" std::int32_t TWAINButtonPluginStart(std::int32_t* portReference, void* hostReference, void*,
                                               TWAINButtonCallback callback) noexcept {
    try {
        SInt32 version = 0;
        if (Gestalt(gestaltSystemVersion, &version) != noErr || version <= kOldestSystem) return -1;
        {
            // A thread that ended by itself is reclaimed first, with the mutex released during the
            // join. Another Start may get in before the lock is taken again, hence the test of
            // gState below.
            std::unique_lock hold(gStateMutex);
            std::unique_ptr<ButtonPluginState> ended = takeEnded();
            hold.unlock();
            finish(std::move(ended));
        }
        std::lock_guard hold(gStateMutex);
        if (gState) return -1;
        auto s = std::make_unique<ButtonPluginState>();
        s->portReference = portReference;
        s->hostReference = hostReference;
        s->callback = callback;
        s->productId = productId();
        if (ButtonFindDevice(*s) != 0) return 0;
        if (ButtonOpenInterface(*s) != 0) return -1;
        try {
            ButtonPluginState* raw = s.get();
            s->thread = std::thread([raw] { ButtonThreadMain(raw); });
        } catch (...) {
            ButtonCloseInterface(*s);
            return -1;
        }
        // The mutex has been held since before the thread was created, so a thread that fails at
        // once waits in its cleanup until gState owns the state.
        gState = std::move(s);
        return 0;
    } catch (...) {
        return -1;
    }
}

// Takes the state out, asks the thread to leave, aborts its transfers until it has, then joins and
// closes. Returns 0 in every case, including when nothing was started.
extern "C" std::int32_t TWAINButtonPluginStop() noexcept {
    try {
        std::unique_ptr<ButtonPluginState> s;
        {
            std::lock_guard hold(gStateMutex);
            s = std::move(gState);
            if (!s) return 0;
            // Set under the mutex that the cleanup also takes: the thread has either closed the
            // interface already or will see the flag and leave it open.
            s->stopRequest = true;
        }
        // Ends the transfer the thread is in, again until it has left (a transfer may start just
        // after an abort); the interface stays until then. The thread closes nothing once asked.
        while (!s->ended.load()) {
            {
                std::lock_guard hold(gStateMutex);
                if (s->interface) {
                    s->interface->abortPipe(s->interruptPipe);
                    s->interface->abortPipe(s->bulkInPipe);
                    s->interface->abortPipe(s->bulkOutPipe);
                }
            }
            ns::yieldThread();
        }
        // The ended flag is set while the thread is still inside its cleanup, so the join is
        // needed before the state can be destroyed.
        if (s->thread.joinable()) s->thread.join();
        std::lock_guard hold(gStateMutex);
        ButtonCloseInterface(*s);
        return 0;
    } catch (...) {
        return 0;
    }
}
