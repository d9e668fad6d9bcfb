// Named connections between the user's programs: a server object registered under a name on
// <runtime>/ipc/<name>.sock, and proxies that ask it whether it responds to a method and invoke
// methods with a time limit. Requests run on the server's main loop; a proxy whose server goes
// posts "NSConnectionDidDieNotification" (object: the proxy) on its own main loop. Both ends
// accept only peers of the same user, and frames are bounded (channel.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

namespace launch {

inline constexpr char kConnectionDidDieNotification[] = "NSConnectionDidDieNotification";

// The object a server offers. Called on the server's main loop only.
class ConnectionRoot {
public:
    virtual ~ConnectionRoot() = default;
    virtual bool respondsTo(const std::string& method) const = 0;
    virtual cf::Value invoke(const std::string& method, const cf::Value& argument) = 0;
};

// One request or reply as it arrives: a property-list dictionary, nullopt for anything else or
// anything nested deeper than 32 levels.
std::optional<cf::Dictionary> readConnectionMessage(std::string_view frame);

class NamedConnectionServer {
public:
    // nullptr while a live server holds the name, or when the channel cannot be made.
    static std::unique_ptr<NamedConnectionServer> registerName(const std::string& name,
                                                               std::shared_ptr<ConnectionRoot> root);
    ~NamedConnectionServer();  // closes every connection: their proxies see the server die
    NamedConnectionServer(const NamedConnectionServer&) = delete;
    NamedConnectionServer& operator=(const NamedConnectionServer&) = delete;
    int refusedPeers() const;

    struct State;

private:
    explicit NamedConnectionServer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

class ConnectionProxy {
public:
    // nullptr when no server of this user holds the name.
    static std::shared_ptr<ConnectionProxy> connection(const std::string& name);
    ~ConnectionProxy();
    ConnectionProxy(const ConnectionProxy&) = delete;
    ConnectionProxy& operator=(const ConnectionProxy&) = delete;

    // False also when the server does not answer within the time.
    bool respondsTo(const std::string& method, double timeoutSeconds = 5);
    // False when the server does not answer within timeoutSeconds, does not respond to the
    // method, or has gone; the method's answer in *result.
    bool invoke(const std::string& method, double timeoutSeconds, cf::Value* result = nullptr,
                const cf::Value& argument = {});
    bool isValid() const;

    struct State;

private:
    explicit ConnectionProxy(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace launch
