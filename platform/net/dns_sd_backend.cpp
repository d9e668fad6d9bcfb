/*
 * Browses for services and resolves them to socket addresses, with all dns_sd work on one pump
 * thread. Main-thread calls become commands in a locked queue, and a byte in a pipe wakes the
 * pump, which applies them, expires resolves and waits in select on the library's descriptors.
 * Library callbacks run on the pump, inside DNSServiceProcessResult, and post their results to the
 * main run loop. Members are therefore split by thread, and only the queue's are shared.
 */
#include "platform/net/dns_sd_backend.h"

#include <arpa/inet.h>
#include <dns_sd.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ns/run_loop.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

class DnsSdBackend;

// One resolve on the pump: the SRV lookup, then the host's address queries.
struct Resolving {
    // The library's callbacks get only a pointer to this record, so it carries the way back to the
    // backend.
    DnsSdBackend* owner = nullptr;
    std::weak_ptr<NetService> service;
    // Identifies the service in comparisons and is never dereferenced, since the service may be
    // gone by then.
    const NetService* key = nullptr;
    std::string name, type, domain;
    DNSServiceRef resolveRef = nullptr;
    DNSServiceRef aRef = nullptr;
    DNSServiceRef aaaaRef = nullptr;
    std::uint16_t port = 0;  // network order
    std::vector<sockaddr_storage> addresses;
    Clock::time_point deadline;
    // Set by the first address; while it is empty, only the deadline can end the resolve.
    std::optional<Clock::time_point> settle;
};

// A request copied from the main thread to the pump. The service travels as a weak pointer, so a
// queued or running resolve doesn't keep it alive.
struct Command {
    enum Kind { Browse, StopBrowse, Resolve, StopResolve, Quit } kind;
    std::string type, domain, name;
    std::weak_ptr<NetService> service;
    const NetService* key = nullptr;
    double timeout = 0;
};

// Clearing the reference makes a repeated release harmless and lets the pump's loop skip it.
void release(DNSServiceRef& ref) {
    if (ref) DNSServiceRefDeallocate(ref);
    ref = nullptr;
}

class DnsSdBackend : public ServiceBackend, public std::enable_shared_from_this<DnsSdBackend> {
public:
    DnsSdBackend() {
        // The library's notice about being a compatibility layer is noise on every start.
        ::setenv("AVAHI_COMPAT_NOWARN", "1", 0);
        // The pipe must not block: the pump reads it until it is empty, and the main thread writes
        // to it. Without a pipe, commands are still taken, but only when select next returns, at
        // most about a second later.
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    }
    // The pump uses the members and the pipe, so it is joined before the descriptors are closed.
    // Commands queued ahead of Quit are still applied.
    ~DnsSdBackend() override {
        queue({Command::Quit, {}, {}, {}, {}, nullptr, 0});
        if (pump_.joinable()) pump_.join();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    void startBrowse(ServiceBrowser& browser, const std::string& type, const std::string& domain) override {
        browser_ = &browser;
        queue({Command::Browse, type, domain, {}, {}, nullptr, 0});
    }
    void stopBrowse(ServiceBrowser& browser) override {
        // Results already posted to the main loop look at browser_ when they run, so clearing it
        // keeps them from reaching a stopped browser.
        if (browser_ == &browser) browser_ = nullptr;
        queue({Command::StopBrowse, {}, {}, {}, {}, nullptr, 0});
    }
    void resolve(const std::shared_ptr<NetService>& service, double timeoutSeconds) override {
        queue({Command::Resolve, service->type(), service->domain(), service->name(), service, service.get(),
               timeoutSeconds});
    }
    void stopResolve(const std::shared_ptr<NetService>& service) override {
        queue({Command::StopResolve, {}, {}, {}, {}, service.get(), 0});
    }

    // Pump callbacks.
    void onBrowse(DNSServiceFlags flags, DNSServiceErrorType error, const char* name, const char* type,
                  const char* domain);
    void onResolve(Resolving& r, DNSServiceErrorType error, const char* host, std::uint16_t port, std::uint32_t index);
    void onAddress(Resolving& r, DNSServiceErrorType error, std::uint16_t rrtype, std::uint16_t length,
                   const void* data);

private:
    void queue(Command command) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            commands_.push_back(std::move(command));
            // The first real command starts the pump; a backend that was never used gets no thread
            // just to quit. The new thread waits for the lock in take() until this block ends.
            if (!pump_.joinable() && commands_.back().kind != Command::Quit) pump_ = std::thread([this] { run(); });
        }
        const char byte = 1;
        // A failed write to a full pipe loses nothing, because the bytes already there wake the
        // pump.
        if (wake_[1] >= 0) (void)!::write(wake_[1], &byte, 1);
    }
    void run();
    bool take(std::deque<Command>& out);
    void apply(Command& c);
    void finish(std::list<Resolving>::iterator it, bool resolved);
    template <class F>
    void toMain(F f) {
        // Only a weak pointer is posted, so a result that runs after the backend has gone is
        // dropped. This needs the backend to be owned by a shared_ptr, as makeDnsSdServiceBackend
        // arranges.
        std::weak_ptr<DnsSdBackend> self = weak_from_this();
        ns::RunLoop::main().perform([self, f = std::move(f)]() mutable {
            if (auto backend = self.lock()) f(*backend);
        });
    }

    // Main thread.
    ServiceBrowser* browser_ = nullptr;
    // Keyed by service name, so that a removal hands the browser the same object it was given when
    // the service was found.
    std::map<std::string, std::shared_ptr<NetService>> services_;

    // Queue.
    std::mutex lock_;
    std::deque<Command> commands_;
    std::thread pump_;
    int wake_[2] = {-1, -1};

    // Pump thread only.
    DNSServiceRef browseRef_ = nullptr;
    // A list, because each element's address is the context of its library callbacks and must not
    // move when others are added or erased.
    std::list<Resolving> resolving_;
};

void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, std::uint32_t, DNSServiceErrorType error,
                           const char* name, const char* type, const char* domain, void* context) {
    static_cast<DnsSdBackend*>(context)->onBrowse(flags, error, name, type, domain);
}

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, std::uint32_t index, DNSServiceErrorType error, const char*,
                            const char* host, std::uint16_t port, std::uint16_t, const unsigned char*, void* context) {
    auto* r = static_cast<Resolving*>(context);
    r->owner->onResolve(*r, error, host, port, index);
}

void DNSSD_API addressReply(DNSServiceRef, DNSServiceFlags, std::uint32_t, DNSServiceErrorType error, const char*,
                            std::uint16_t rrtype, std::uint16_t, std::uint16_t length, const void* data, std::uint32_t,
                            void* context) {
    auto* r = static_cast<Resolving*>(context);
    r->owner->onAddress(*r, error, rrtype, length, data);
}

void DnsSdBackend::onBrowse(DNSServiceFlags flags, DNSServiceErrorType error, const char* name, const char* type,
                            const char* domain) {
    if (error != kDNSServiceErr_NoError) {
        release(browseRef_);
        toMain([](DnsSdBackend& b) {
            if (b.browser_) b.browser_->deliverNotSearched(kNetServicesUnknownError);
        });
        return;
    }
    if (!name) return;
    const bool add = flags & kDNSServiceFlagsAdd;
    const bool more = flags & kDNSServiceFlagsMoreComing;
    // Copied here because the posted function runs later, after the callback's strings may have
    // gone.
    std::string n = name, t = type ? type : "", d = domain ? domain : "";
    toMain([add, more, n, t, d](DnsSdBackend& b) {
        if (add) {
            // A repeated add under one name, such as from a second interface, reuses the existing
            // object.
            auto& s = b.services_[n];
            if (!s) s = std::make_shared<NetService>(n, t, d, b.weak_from_this());
            if (b.browser_) b.browser_->deliverFound(s, more);
        } else {
            auto it = b.services_.find(n);
            if (it == b.services_.end()) return;
            auto s = it->second;
            b.services_.erase(it);
            if (b.browser_) b.browser_->deliverRemoved(s, more);
        }
    });
}

void DnsSdBackend::onResolve(Resolving& r, DNSServiceErrorType error, const char* host, std::uint16_t port,
                             std::uint32_t index) {
    // A set aRef means the address queries are already running, so a further reply must not start
    // them again and overwrite the references.
    if (error != kDNSServiceErr_NoError || !host || r.aRef) return;  // the time-out answers for it
    r.port = port;
    // The queries go out on the interface that answered the resolve, and their replies come
    // through the same pump.
    DNSServiceQueryRecord(&r.aRef, 0, index, host, kDNSServiceType_A, kDNSServiceClass_IN, addressReply, &r);
    DNSServiceQueryRecord(&r.aaaaRef, 0, index, host, kDNSServiceType_AAAA, kDNSServiceClass_IN, addressReply, &r);
}

void DnsSdBackend::onAddress(Resolving& r, DNSServiceErrorType error, std::uint16_t rrtype, std::uint16_t length,
                             const void* data) {
    if (error != kDNSServiceErr_NoError || !data) return;
    sockaddr_storage a{};
    // The length is checked before the copy, so a record of another size is ignored rather than
    // read past its end.
    if (rrtype == kDNSServiceType_A && length == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&a);
        in->sin_family = AF_INET;
        // The port is already in network order and goes in unconverted; a byte swap here would
        // spoil it.
        in->sin_port = r.port;
        std::memcpy(&in->sin_addr, data, 4);
    } else if (rrtype == kDNSServiceType_AAAA && length == 16) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = r.port;
        std::memcpy(&in6->sin6_addr, data, 16);
    } else {
        return;
    }
    r.addresses.push_back(a);
    // Later addresses don't move this time: with the first at 2.00 s and another at 2.10 s, both
    // are reported at about 2.15 s.
    if (!r.settle) r.settle = Clock::now() + std::chrono::milliseconds(kResolveSettleMs);
}

// Swapping the whole queue out keeps the lock short and lets commands be applied without it, so
// the main thread can go on queueing.
bool DnsSdBackend::take(std::deque<Command>& out) {
    std::lock_guard<std::mutex> hold(lock_);
    out.swap(commands_);
    return true;
}

void DnsSdBackend::apply(Command& c) {
    switch (c.kind) {
    case Command::Browse:
        release(browseRef_);
        if (DNSServiceBrowse(&browseRef_, 0, 0, c.type.c_str(), c.domain.empty() ? nullptr : c.domain.c_str(),
                             browseReply, this) != kDNSServiceErr_NoError) {
            browseRef_ = nullptr;
            toMain([](DnsSdBackend& b) {
                if (b.browser_) b.browser_->deliverNotSearched(kNetServicesUnknownError);
            });
        }
        break;
    case Command::StopBrowse: release(browseRef_); break;
    case Command::Resolve: {
        // A new resolve of the same service replaces the running one, so the old one posts no
        // result of its own.
        for (auto it = resolving_.begin(); it != resolving_.end();)
            if (it->key == c.key) {
                release(it->resolveRef), release(it->aRef), release(it->aaaaRef);
                it = resolving_.erase(it);
            } else {
                ++it;
            }
        // The record must be in the list before the library is called, since its final address is
        // passed as the context.
        Resolving& r = resolving_.emplace_back();
        r.owner = this;
        r.service = c.service;
        r.key = c.key;
        r.name = c.name;
        r.deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.timeout));
        if (DNSServiceResolve(&r.resolveRef, 0, 0, c.name.c_str(), c.type.c_str(), c.domain.c_str(), resolveReply,
                              &r) != kDNSServiceErr_NoError)
            r.resolveRef = nullptr;  // reported as a time-out when it is due
        break;
    }
    case Command::StopResolve:
        for (auto it = resolving_.begin(); it != resolving_.end();)
            if (it->key == c.key) {
                release(it->resolveRef), release(it->aRef), release(it->aaaaRef);
                it = resolving_.erase(it);
            } else {
                ++it;
            }
        break;
    case Command::Quit: break;
    }
}

// Ends one resolve and posts its outcome. The service and addresses are taken out before the
// erase, which destroys the record; the service is locked only on the main thread, and if it has
// gone nobody is told.
void DnsSdBackend::finish(std::list<Resolving>::iterator it, bool resolved) {
    release(it->resolveRef), release(it->aRef), release(it->aaaaRef);
    std::weak_ptr<NetService> service = it->service;
    std::vector<sockaddr_storage> addresses = std::move(it->addresses);
    resolving_.erase(it);
    toMain([service, resolved, addresses = std::move(addresses)](DnsSdBackend&) mutable {
        auto s = service.lock();
        if (!s) return;
        if (resolved)
            s->deliverResolved(std::move(addresses));
        else
            s->deliverNotResolved(kNetServicesTimeoutError);
    });
}

void DnsSdBackend::run() {
    for (bool quit = false; !quit;) {
        std::deque<Command> commands;
        take(commands);
        for (Command& c : commands) {
            if (c.kind == Command::Quit) quit = true;
            apply(c);
        }
        if (quit) break;
        const Clock::time_point now = Clock::now();
        for (auto it = resolving_.begin(); it != resolving_.end();) {
            // Taken beforehand because finish() erases the element that the iterator points to.
            auto next = std::next(it);
            // Addresses that are due are tested before the deadline, so when both times have
            // passed the resolve succeeds.
            if (it->settle && *it->settle <= now)
                finish(it, true);
            else if (it->deadline <= now)
                finish(it, false);
            it = next;
        }
        // The wait is at most a second and shorter when a resolve falls due sooner: one due in 150
        // ms gives a timeval of 0 s and 150000 us.
        Clock::time_point wakeAt = now + std::chrono::seconds(1);
        fd_set readable;
        FD_ZERO(&readable);
        int top = -1;
        const auto watch = [&](int fd) {
            // FD_SET outside this range would write beyond the set.
            if (fd < 0 || fd >= FD_SETSIZE) return;
            FD_SET(fd, &readable);
            top = std::max(top, fd);
        };
        watch(wake_[0]);
        if (browseRef_) watch(DNSServiceRefSockFD(browseRef_));
        for (Resolving& r : resolving_) {
            for (DNSServiceRef ref : {r.resolveRef, r.aRef, r.aaaaRef})
                if (ref) watch(DNSServiceRefSockFD(ref));
            wakeAt = std::min(wakeAt, r.settle ? *r.settle : r.deadline);
        }
        const auto wait = std::max<Clock::duration>(wakeAt - Clock::now(), Clock::duration::zero());
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
        timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
        // On a time-out or an interrupted wait the set holds nothing to act on, so the loop goes
        // back to commands and due times.
        if (::select(top + 1, &readable, nullptr, nullptr, &tv) <= 0) continue;
        if (wake_[0] >= 0 && FD_ISSET(wake_[0], &readable)) {
            char drain[64];
            // Bytes left in the pipe would make every later select return at once. A command whose
            // byte is drained here isn't lost, as it was queued before the byte was written and
            // take() runs before the next wait.
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        const auto ready = [&](DNSServiceRef ref) {
            if (!ref) return false;
            const int fd = DNSServiceRefSockFD(ref);
            return fd >= 0 && fd < FD_SETSIZE && FD_ISSET(fd, &readable);
        };
        if (ready(browseRef_)) DNSServiceProcessResult(browseRef_);
        // Callbacks may only add to a Resolving; none is removed while the results are processed.
        for (Resolving& r : resolving_) {
            if (ready(r.resolveRef)) DNSServiceProcessResult(r.resolveRef);
            if (ready(r.aRef)) DNSServiceProcessResult(r.aRef);
            if (ready(r.aaaaRef)) DNSServiceProcessResult(r.aaaaRef);
        }
    }
    // The references are released on the pump itself, so no other thread ever touches them.
    release(browseRef_);
    for (Resolving& r : resolving_) release(r.resolveRef), release(r.aRef), release(r.aaaaRef);
    resolving_.clear();
}

}  // namespace

std::shared_ptr<ServiceBackend> makeDnsSdServiceBackend() { return std::make_shared<DnsSdBackend>(); }

}  // namespace net
