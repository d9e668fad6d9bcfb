/*
 * Carries browse and resolve requests to a backend and the backend's answers back to the
 * delegates. ServiceBrowser passes on found and removed services only while its searching flag is
 * set; NetService has no such gate. The scripted backend just records requests under its mutex,
 * and answers when a test calls found, removed, resolved or timedOut, which queue the delivery on
 * the main run loop. It keeps one NetService per name until a removal is delivered, so a find and
 * a later resolve reach the same object.
 */
#include "platform/net/service_browser.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/ns/run_loop.h"

namespace net {

// The backend is held weakly because the scripted backend's map owns its services; a strong
// pointer back would make a cycle.
NetService::NetService(std::string name, std::string type, std::string domain, std::weak_ptr<ServiceBackend> backend)
    : name_(std::move(name)), type_(std::move(type)), domain_(std::move(domain)), backend_(std::move(backend)) {}

void NetService::resolveWithTimeout(double seconds) {
    // shared_from_this requires that a shared_ptr owns the service. With the backend gone the
    // request is dropped and the delegate hears nothing.
    if (auto backend = backend_.lock()) backend->resolve(shared_from_this(), seconds);
}

void NetService::stop() {
    if (auto backend = backend_.lock()) backend->stopResolve(shared_from_this());
}

void NetService::deliverResolved(std::vector<sockaddr_storage> addresses) {
    // Stored before the call so that the delegate can read addresses() from inside it.
    addresses_ = std::move(addresses);
    if (delegate_) delegate_->netServiceDidResolveAddress(*this);
}

void NetService::deliverNotResolved(int error) {
    if (delegate_) delegate_->netService_didNotResolve(*this, error);
}

ServiceBrowser::ServiceBrowser(std::shared_ptr<ServiceBackend> backend) : backend_(std::move(backend)) {}

ServiceBrowser::~ServiceBrowser() {
    // The scripted backend keeps a raw pointer to its browser, so it must let go before this
    // object is destroyed. The delegate is not called.
    if (searching_ && backend_) backend_->stopBrowse(*this);
}

void ServiceBrowser::searchForServicesOfType(const std::string& type, const std::string& domain) {
    if (!backend_) return;
    // A new search replaces a running one at the backend without a netServiceBrowserDidStopSearch
    // call.
    if (searching_) backend_->stopBrowse(*this);
    // Set before startBrowse, or a service delivered from inside that call would be dropped by
    // deliverFound.
    searching_ = true;
    if (delegate_) delegate_->netServiceBrowserWillSearch(*this);
    backend_->startBrowse(*this, type, domain);
}

void ServiceBrowser::stop() {
    // Makes a second stop() harmless, and also covers a null backend_, since searching_ is set
    // only when there is one.
    if (!searching_) return;
    searching_ = false;
    backend_->stopBrowse(*this);
    if (delegate_) delegate_->netServiceBrowserDidStopSearch(*this);
}

void ServiceBrowser::deliverFound(std::shared_ptr<NetService> service, bool moreComing) {
    if (searching_ && delegate_) delegate_->netServiceBrowser_didFindService(*this, std::move(service), moreComing);
}

void ServiceBrowser::deliverRemoved(std::shared_ptr<NetService> service, bool moreComing) {
    if (searching_ && delegate_) delegate_->netServiceBrowser_didRemoveService(*this, std::move(service), moreComing);
}

void ServiceBrowser::deliverNotSearched(int error) {
    // Cleared before the call, so the delegate can start a new search from inside it.
    searching_ = false;
    if (delegate_) delegate_->netServiceBrowser_didNotSearch(*this, error);
}

void ScriptedServiceBackend::startBrowse(ServiceBrowser& browser, const std::string& type, const std::string& domain) {
    std::lock_guard<std::mutex> hold(lock_);
    // One browser at a time: the latest takes the place of the one before.
    browser_ = &browser;
    type_ = type;
    domain_ = domain;
}

void ScriptedServiceBackend::stopBrowse(ServiceBrowser& browser) {
    std::lock_guard<std::mutex> hold(lock_);
    // A browser that was replaced must not end its successor's search: after A starts and then B,
    // stopping A leaves B browsing.
    if (browser_ == &browser) browser_ = nullptr;
}

void ScriptedServiceBackend::resolve(const std::shared_ptr<NetService>& service, double timeoutSeconds) {
    std::lock_guard<std::mutex> hold(lock_);
    // Counted per name from 0, so the first request gives 1. No answer follows until the test
    // scripts one.
    ++resolves_[service->name()];
    lastTimeout_ = timeoutSeconds;
}

// Cancels nothing: an answer already queued is still delivered.
void ScriptedServiceBackend::stopResolve(const std::shared_ptr<NetService>&) {}

// Takes lock_, which is not recursive, so callers must not hold it. The type and domain are those
// of the latest browse when the service is first made, and stay so.
std::shared_ptr<NetService> ScriptedServiceBackend::service(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    auto& s = services_[name];
    if (!s) s = std::make_shared<NetService>(name, type_, domain_, weak_from_this());
    return s;
}

// Each delivery looks up the browser when it runs, so a browser stopped meanwhile gets nothing.
void ScriptedServiceBackend::found(const std::string& name, bool moreComing) {
    auto s = service(name);
    std::weak_ptr<ScriptedServiceBackend> self = weak_from_this();
    ns::RunLoop::main().perform([self, s, moreComing] {
        auto backend = self.lock();
        if (!backend) return;
        ServiceBrowser* browser = nullptr;
        {
            // The lock covers only the read. A delegate may call resolve from deliverFound, which
            // takes lock_ again and would deadlock.
            std::lock_guard<std::mutex> hold(backend->lock_);
            browser = backend->browser_;
        }
        if (browser) browser->deliverFound(s, moreComing);
    });
}

void ScriptedServiceBackend::removed(const std::string& name, bool moreComing) {
    auto s = service(name);
    std::weak_ptr<ScriptedServiceBackend> self = weak_from_this();
    ns::RunLoop::main().perform([self, s, moreComing, name] {
        auto backend = self.lock();
        if (!backend) return;
        ServiceBrowser* browser = nullptr;
        {
            std::lock_guard<std::mutex> hold(backend->lock_);
            browser = backend->browser_;
            // Forgotten at delivery, with or without a browser, so a later found() makes a new
            // object. The captured pointer keeps the old one alive for the delegate.
            backend->services_.erase(name);
        }
        if (browser) browser->deliverRemoved(s, moreComing);
    });
}

void ScriptedServiceBackend::resolved(const std::string& name, std::vector<sockaddr_storage> addresses) {
    auto s = service(name);
    // Goes straight to the service, so it arrives even after browsing has stopped; the captured
    // pointer keeps the service alive until then.
    ns::RunLoop::main().perform(
        [s, addresses = std::move(addresses)]() mutable { s->deliverResolved(std::move(addresses)); });
}

void ScriptedServiceBackend::timedOut(const std::string& name) {
    auto s = service(name);
    ns::RunLoop::main().perform([s] { s->deliverNotResolved(kNetServicesTimeoutError); });
}

int ScriptedServiceBackend::resolveCount(const std::string& name) const {
    std::lock_guard<std::mutex> hold(lock_);
    // find, unlike operator[], adds no entry for a name never resolved.
    auto it = resolves_.find(name);
    return it == resolves_.end() ? 0 : it->second;
}

double ScriptedServiceBackend::lastTimeout() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastTimeout_;
}

bool ScriptedServiceBackend::browsing() const {
    std::lock_guard<std::mutex> hold(lock_);
    return browser_ != nullptr;
}

std::string ScriptedServiceBackend::browsedType() const {
    std::lock_guard<std::mutex> hold(lock_);
    return type_;
}

// The port stays 0. sockaddr_storage has room for either family, and the family field tells a
// reader which type to cast back to.
sockaddr_storage ipv4Address(const char* text) {
    sockaddr_storage s{};
    auto* a = reinterpret_cast<sockaddr_in*>(&s);
    a->sin_family = AF_INET;
    ::inet_pton(AF_INET, text, &a->sin_addr);
    return s;
}

// Port and scope id stay 0, so a link-local address names no interface.
sockaddr_storage ipv6Address(const char* text) {
    sockaddr_storage s{};
    auto* a = reinterpret_cast<sockaddr_in6*>(&s);
    a->sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, text, &a->sin6_addr);
    return s;
}

}  // namespace net
