// The TWAIN test harness: a host that loads a data source bundle through the source manager
// stand-in, runs triplets and main-thread turns, and records the source's callbacks.
//
// One harness at a time per process. The test thread becomes the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/ns/clock.h"
#include "platform/twain/twain.h"

namespace twain_testing {

struct HarnessCallback {
    TW_UINT16 message = 0;
    std::thread::id thread;
    ns::Clock::TimePoint time;  // on ns::currentClock(), a test's manual clock when one is installed
};

// The data source bundle of the build for the first simulated model.
std::string defaultBundlePath();
// The bundle of one simulated model ("sim-cis", ...).
std::string modelBundlePath(std::string_view model);

// The bytes of a container or image the source handed over (the manager's memory, or a handle of
// the handle library when the source was called without the manager), and its release.
std::vector<unsigned char> handedBytes(TW_HANDLE handle);
void freeHanded(TW_HANDLE handle);

class TwainHarness {
public:
    explicit TwainHarness(TW_IDENTITY app = hostIdentity(kGenericHost));
    // Closes the source and the manager when they are open.
    ~TwainHarness();
    TwainHarness(const TwainHarness&) = delete;
    TwainHarness& operator=(const TwainHarness&) = delete;

    // Offers the bundle, opens the manager, registers the callback and selects the source.
    bool load(const std::string& bundlePath, std::string* error = nullptr);

    // A triplet to the source, through the manager.
    TW_UINT16 ds(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    // A triplet to the manager itself.
    TW_UINT16 dsm(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    // The source's condition code (status get, which also clears it).
    TW_UINT16 conditionCode();
    // MSG_SET of a one-value capability; the source's return code (TWRC_FAILURE without memory).
    TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item);

    TW_UINT16 openSource();
    TW_UINT16 closeSource();

    TW_IDENTITY& app() { return app_; }
    TW_IDENTITY& source() { return source_; }

    // Main-thread turns: runs the main run loop until done() holds or the time has passed on the
    // current clock; one turn without waiting.
    bool runMainThreadUntil(const std::function<bool()>& done, double timeoutSeconds);
    void turnMainThread();

    std::vector<HarnessCallback> callbacks() const;

private:
    static TW_UINT16 onCallback(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                TW_MEMREF data);

    TW_IDENTITY app_;
    TW_IDENTITY source_{};
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
    mutable std::mutex callbacksLock_;
    std::vector<HarnessCallback> callbacks_;
};

}  // namespace twain_testing
