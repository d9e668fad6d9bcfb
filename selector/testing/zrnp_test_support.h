// Test support for ZRNP: the request fixtures, the transport setting of one test, and a responder
// on loopback that tells why it could not start (the tests then skip).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "selector/common/zrnp_transport.h"
#include "sim/zrnp/zrnp_sim.h"

namespace zrnp_testing {

// testdata/zrnp_requests/<name>.hex: pairs of hex digits; '#' starts a comment. Empty when missing.
inline std::vector<std::uint8_t> requestFixture(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/testdata/zrnp_requests/" + name + ".hex");
    std::vector<std::uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

// Sets the process's transport setting for one test and brings the environment's back after.
class ScopedTransport {
public:
    ScopedTransport(std::uint16_t port, double scale) {
        zrnp::TransportSetting setting;
        setting.port = port;
        setting.scale = scale;
        zrnp::setTransportSetting(setting);
    }
    ~ScopedTransport() { zrnp::resetTransportSetting(); }
    ScopedTransport(const ScopedTransport&) = delete;
    ScopedTransport& operator=(const ScopedTransport&) = delete;
};

inline zrnp_sim::Scanner scanner(const std::string& address, std::uint8_t lastMacByte,
                                 const std::string& model = "SIM-NET1") {
    zrnp_sim::Scanner s;
    s.address = address;
    const std::uint8_t mac[6] = {0x00, 0x80, 0x92, 0x5a, 0x00, lastMacByte};
    std::copy(mac, mac + 6, s.mac);
    s.deviceId = zrnp_sim::deviceIdFor(model);
    return s;
}

// A responder on a free port, or null with the reason in `why` (a refused bind: skip, never hang).
inline std::unique_ptr<zrnp_sim::Responder> startResponder(std::vector<zrnp_sim::Scanner> scanners, std::string& why) {
    for (const auto& s : scanners)
        if (!zrnp_sim::canBind(s.address, &why)) {
            why = "loopback address refused in this sandbox: " + why;
            return nullptr;
        }
    auto responder = zrnp_sim::Responder::start(std::move(scanners), 0, &why);
    if (!responder) why = "the responder could not start: " + why;
    return responder;
}

// A client UDP socket on 127.0.0.1; closed with the object.
class ClientSocket {
public:
    ClientSocket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ClientSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace zrnp_testing
