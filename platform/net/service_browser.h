// Browsing and resolving network services: a service browser for one type in one domain, found
// and removed services with moreComing, resolving with a time-out to every address (IPv4 and
// IPv6) or didNotResolve with kNetServicesTimeoutError. Every delegate call runs on the main loop.
//
// Browsers and services are used on the main thread only. A backend does the network work; the
// scripted one here plays a test's script.
#pragma once

#include <sys/socket.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

inline constexpr int kNetServicesTimeoutError = -72007;
inline constexpr int kNetServicesUnknownError = -72000;

class NetService;
class ServiceBrowser;

class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidResolveAddress(NetService& service) = 0;
    virtual void netService_didNotResolve(NetService& service, int error) = 0;
};

class ServiceBrowserDelegate {
public:
    virtual ~ServiceBrowserDelegate() = default;
    virtual void netServiceBrowserWillSearch(ServiceBrowser&) {}
    virtual void netServiceBrowserDidStopSearch(ServiceBrowser&) {}
    virtual void netServiceBrowser_didNotSearch(ServiceBrowser&, int /*error*/) {}
    virtual void netServiceBrowser_didFindService(ServiceBrowser&, std::shared_ptr<NetService> service,
                                                  bool moreComing) = 0;
    virtual void netServiceBrowser_didRemoveService(ServiceBrowser&, std::shared_ptr<NetService> service,
                                                    bool moreComing) = 0;
};

class ServiceBackend;

class NetService : public std::enable_shared_from_this<NetService> {
public:
    NetService(std::string name, std::string type, std::string domain, std::weak_ptr<ServiceBackend> backend);
    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::string& domain() const { return domain_; }
    // The addresses of the latest resolve, in the order given.
    const std::vector<sockaddr_storage>& addresses() const { return addresses_; }
    void setDelegate(NetServiceDelegate* delegate) { delegate_ = delegate; }
    NetServiceDelegate* delegate() const { return delegate_; }
    void resolveWithTimeout(double seconds);
    void stop();

    // For backends, on the main loop.
    void deliverResolved(std::vector<sockaddr_storage> addresses);
    void deliverNotResolved(int error);

private:
    std::string name_, type_, domain_;
    std::weak_ptr<ServiceBackend> backend_;
    std::vector<sockaddr_storage> addresses_;
    NetServiceDelegate* delegate_ = nullptr;
};

class ServiceBackend {
public:
    virtual ~ServiceBackend() = default;
    virtual void startBrowse(ServiceBrowser& browser, const std::string& type, const std::string& domain) = 0;
    virtual void stopBrowse(ServiceBrowser& browser) = 0;
    virtual void resolve(const std::shared_ptr<NetService>& service, double timeoutSeconds) = 0;
    virtual void stopResolve(const std::shared_ptr<NetService>& service) = 0;
};

class ServiceBrowser {
public:
    explicit ServiceBrowser(std::shared_ptr<ServiceBackend> backend);
    ~ServiceBrowser();
    ServiceBrowser(const ServiceBrowser&) = delete;
    ServiceBrowser& operator=(const ServiceBrowser&) = delete;

    void setDelegate(ServiceBrowserDelegate* delegate) { delegate_ = delegate; }
    void searchForServicesOfType(const std::string& type, const std::string& domain);
    void stop();
    bool isSearching() const { return searching_; }
    const std::shared_ptr<ServiceBackend>& backend() const { return backend_; }

    // For backends, on the main loop.
    void deliverFound(std::shared_ptr<NetService> service, bool moreComing);
    void deliverRemoved(std::shared_ptr<NetService> service, bool moreComing);
    void deliverNotSearched(int error);

private:
    std::shared_ptr<ServiceBackend> backend_;
    ServiceBrowserDelegate* delegate_ = nullptr;
    bool searching_ = false;
};

// A test's script: found, removed, resolved with addresses, a time-out, each delivered on the
// main loop to the browser that browses.
class ScriptedServiceBackend : public ServiceBackend, public std::enable_shared_from_this<ScriptedServiceBackend> {
public:
    void startBrowse(ServiceBrowser& browser, const std::string& type, const std::string& domain) override;
    void stopBrowse(ServiceBrowser& browser) override;
    void resolve(const std::shared_ptr<NetService>& service, double timeoutSeconds) override;
    void stopResolve(const std::shared_ptr<NetService>& service) override;

    void found(const std::string& name, bool moreComing = false);
    void removed(const std::string& name, bool moreComing = false);
    void resolved(const std::string& name, std::vector<sockaddr_storage> addresses);
    void timedOut(const std::string& name);

    int resolveCount(const std::string& name) const;
    double lastTimeout() const;
    bool browsing() const;
    std::string browsedType() const;

private:
    std::shared_ptr<NetService> service(const std::string& name);

    mutable std::mutex lock_;
    ServiceBrowser* browser_ = nullptr;
    std::string type_, domain_;
    std::map<std::string, std::shared_ptr<NetService>> services_;
    std::map<std::string, int> resolves_;
    double lastTimeout_ = 0;
};

sockaddr_storage ipv4Address(const char* text);
sockaddr_storage ipv6Address(const char* text);

}  // namespace net
