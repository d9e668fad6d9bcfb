/*
 * Tells whether a scanner service with a given name is announced, by browsing and handling replies
 * until one matches, a step fails or the time limit passes. The system browse calls the discovery
 * library through pointers resolved at run time, and replies return through a static callback that
 * hands them to the handler given at the start. The lookup loop drives this itself: it waits for
 * readiness, then delivers, so it needs no thread of its own. A replaceable factory, guarded by a
 * lock, decides which browse is used.
 */
#include "devices/lld/buttons/network_lookup.h"

#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

#include <dns_sd.h>

namespace {

// The service-discovery library, loaded on the first lookup of a network scanner: a scan of a
// local device never looks one up, and the library brings the desktop bus's client with it.
struct DnsSdCalls {
    // decltype does not evaluate its operand, so the signatures come from the header without
    // making the program link against the library.
    decltype(&DNSServiceBrowse) browse = nullptr;
    decltype(&DNSServiceRefSockFD) sockFd = nullptr;
    decltype(&DNSServiceProcessResult) processResult = nullptr;
    decltype(&DNSServiceRefDeallocate) deallocate = nullptr;
};

// Null when the library or one of its calls is missing; it stays loaded for the process.
const DnsSdCalls* dnsSd() {
    // The initialiser runs once, even with concurrent first callers. A failed load is remembered
    // as null too and is not tried again.
    static const DnsSdCalls* const calls = []() -> const DnsSdCalls* {
        void* library = dlopen("libdns_sd.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return nullptr;
        static DnsSdCalls found;
        const auto take = [library](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            return slot != nullptr;
        };
        if (take(found.browse, "DNSServiceBrowse") && take(found.sockFd, "DNSServiceRefSockFD") &&
            take(found.processResult, "DNSServiceProcessResult") && take(found.deallocate, "DNSServiceRefDeallocate"))
            return &found;
        return nullptr;
    }();
    return calls;
}

std::mutex& factoryLock() {
    static std::mutex m;
    return m;
}
std::function<std::unique_ptr<ServiceBrowse>()>& factorySetting() {
    static std::function<std::unique_ptr<ServiceBrowse>()> factory;
    return factory;
}

class SystemServiceBrowse final : public ServiceBrowse {
public:
    ~SystemServiceBrowse() override {
        // A non-null reference implies that the library was loaded, so the pointer from dnsSd
        // needs no check here.
        if (ref_) dnsSd()->deallocate(ref_);
    }

    std::int32_t start(const char* type, std::function<void(const BrowseReply&)> onReply) override {
        // The handler is stored before the browse begins, so it is in place for the first reply.
        // The library keeps `this` as its context, so the object must stay at its address until
        // the reference is deallocated.
        onReply_ = std::move(onReply);
        const DnsSdCalls* calls = dnsSd();
        if (!calls) return kDNSServiceErr_Unknown;
        return calls->browse(&ref_, 0, 0, type, nullptr, &SystemServiceBrowse::reply, this);
    }

    int waitReady(ns::Clock::Duration timeout) override {
        if (!ref_) return -1;
        const int fd = dnsSd()->sockFd(ref_);
        if (fd < 0) return -1;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        pollfd p{fd, POLLIN, 0};
        // poll takes an int, so a longer timeout is capped; an overflow to a negative value would
        // mean waiting without end.
        const int r = ::poll(&p, 1, ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms));
        if (r < 0) return errno == EINTR ? 0 : -1;
        return r > 0 ? 1 : 0;
    }

    std::int32_t deliver() override { return ref_ ? dnsSd()->processResult(ref_) : -1; }

private:
    // Static because the C library takes a plain function pointer; the context leads back to the
    // object. A null name becomes an empty one, since a std::string must not be built from null.
    static void DNSSD_API reply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
                                const char* name, const char*, const char*, void* context) {
        auto* self = static_cast<SystemServiceBrowse*>(context);
        if (!self || !self->onReply_) return;
        BrowseReply r;
        r.flags = flags;
        r.error = error;
        r.name = name ? name : "";
        self->onReply_(r);
    }

    DNSServiceRef ref_ = nullptr;
    std::function<void(const BrowseReply&)> onReply_;
};

}  // namespace

std::unique_ptr<ServiceBrowse> makeSystemServiceBrowse() { return std::make_unique<SystemServiceBrowse>(); }

void setServiceBrowseFactory(std::function<std::unique_ptr<ServiceBrowse>()> factory) {
    std::lock_guard hold(factoryLock());
    factorySetting() = std::move(factory);
}

extern "C" std::int32_t wrapStartBonjourService(const char* name) noexcept {
    if (!name) return 1;
    try {
        std::function<std::unique_ptr<ServiceBrowse>()> factory;
        {
            std::lock_guard hold(factoryLock());
            // The factory is copied under the lock and called after its release, so a slow
            // factory, or one that changes the setting, cannot block or deadlock here.
            factory = factorySetting();
        }
        std::unique_ptr<ServiceBrowse> browse = factory ? factory() : makeSystemServiceBrowse();
        if (!browse) return 1;
        const std::string wanted = name;
        bool found = false;
        // Only a service that is there counts: a removal, or a reply with an error, does not.
        const std::int32_t started = browse->start(kScannerServiceType, [&](const BrowseReply& r) {
            if ((r.flags & kBrowseFlagAdd) && r.error == 0 && r.name == wanted) found = true;
        });
        if (started != 0) return started;
        ns::Clock& clock = ns::currentClock();
        // The deadline is fixed once, so unrelated replies do not extend the lookup: if one
        // arrives after 2 s, the next wait gets the remaining 3 s.
        const auto deadline = ns::deadlineAfter(clock.now(), kBonjourLookupLimit);
        while (!found) {
            const auto now = clock.now();
            if (now >= deadline) break;
            if (browse->waitReady(deadline - now) != 1) break;
            if (browse->deliver() != 0) break;
        }
        return found ? 0 : 1;
    } catch (...) {
        // An exception must not leave a noexcept function, as that would end the process; it
        // counts as not found.
        return 1;
    }
}
