#include "sim/zrnp/zrnp_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace zrnp_sim {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kDiscover = 0x01;
constexpr std::uint8_t kDeviceId = 0x30;
constexpr std::uint8_t kNotify = 0x32;
constexpr std::uint8_t kVersion = 0x50;
constexpr std::uint8_t kServiceAttribute = 0x52;
constexpr std::size_t kHeader = 16;
constexpr std::size_t kMaxDatagram = 65536;

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

int boundSocket(const std::string& address, std::uint16_t port, bool reuse, std::string* error) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (address.empty()) {
        at.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        if (error) *error = "\"" + address + "\" is not an IPv4 address";
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = errnoText("socket");
        return -1;
    }
    const int on = 1;
    if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        if (error)
            *error = errnoText(
                ("bind " + (address.empty() ? std::string("*") : address) + ":" + std::to_string(port)).c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t boundPort(int fd) {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

std::string addressText(const sockaddr_in& at) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(at.sin_port));
}

// UTF-16BE units up to the first zero, as UTF-8; unpaired surrogates become U+FFFD.
std::string hostNameText(const std::uint8_t* p, std::size_t bytes) {
    std::string out;
    auto emit = [&](std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const std::uint32_t unit = get16(p + i);
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes) {
            const std::uint32_t low = get16(p + i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                emit(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        emit(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

LoggedRequest decode(const std::uint8_t* p, std::size_t size) {
    LoggedRequest request;
    request.size = size;
    if (size < kHeader) return request;
    request.command = p[5];
    request.sequence = get16(p + 8);
    request.session = get16(p + 10);
    request.wellFormed =
        std::memcmp(p, "ZRNP", 4) == 0 && p[4] == 0x02 && std::uint64_t{get32(p + 12)} + kHeader == size;
    if (request.command == kNotify && size >= 116) {
        request.subCommand = get16(p + 16);
        request.stamp = get32(p + 20);
        request.hostName = hostNameText(p + 24, 64);
        const std::uint64_t m = get32(p + 112);
        const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(m, size - 116));
        request.applicationInfo.assign(reinterpret_cast<const char*>(p + 116), shown);
    }
    return request;
}

struct Delayed {
    Clock::time_point due;
    int fd;
    Bytes bytes;
    sockaddr_in to;
};

struct ScannerState {
    Scanner setup;
    int fd = -1;
    std::vector<Fault> faults;
    std::size_t statusAt[6] = {};
    bool eventPending = false;
    std::uint8_t eventData[kInterruptDataBytes] = {};
    std::uint16_t eventStatus = 0;
};

}  // namespace

struct Responder::State {
    mutable std::mutex lock;
    std::vector<ScannerState> scanners;
    std::map<std::string, int> forgers;  // spoof address -> socket
    std::vector<Delayed> delayed;
    std::vector<LoggedRequest> log;
    int wildcard = -1;
    int wake = -1;
    std::uint16_t port = 0;
    bool stopping = false;
    std::thread thread;

    ~State() {
        for (ScannerState& s : scanners)
            if (s.fd >= 0) ::close(s.fd);
        for (auto& [address, fd] : forgers) ::close(fd);
        if (wildcard >= 0) ::close(wildcard);
        if (wake >= 0) ::close(wake);
    }

    void poke() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    ScannerState* find(const std::string& address) {
        for (ScannerState& s : scanners)
            if (s.setup.address == address) return &s;
        return nullptr;
    }

    void run();
    void receive(int fd, ScannerState* scanner);
    void answer(ScannerState& scanner, const Bytes& request, const sockaddr_in& to);
    Bytes genuineReply(ScannerState& scanner, const Bytes& request);
    void send(int fd, const Bytes& bytes, const sockaddr_in& to) {
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

std::string deviceIdFor(const std::string& model, const std::string& services) {
    return "MFG:Pelva;MDL:" + model + ";SOJ:" + services + ";";
}

std::string LoggedRequest::describe() const {
    char head[160];
    std::snprintf(head, sizeof head, "scanner=%s from=%s size=%zu%s command=0x%02x sequence=%d session=%d",
                  scanner.c_str(), from.c_str(), size, wellFormed ? "" : " malformed", command < 0 ? 0 : command,
                  sequence, session);
    std::string line = head;
    if (subCommand >= 0) {
        char notify[64];
        std::snprintf(notify, sizeof notify, " sub=%d stamp=0x%08x", subCommand, stamp);
        line += notify;
        line += " host=\"" + hostName + "\" app=\"" + applicationInfo + "\"";
    }
    return line;
}

Bytes Responder::State::genuineReply(ScannerState& scanner, const Bytes& request) {
    const std::uint8_t command = request[5];
    Bytes reply(kHeader);
    auto payload = [&](std::size_t bytes) { reply.resize(kHeader + bytes, 0); };
    switch (command) {
    case kDiscover:
        payload(16);
        put16(reply, 16, 1);
        put16(reply, 18, 0x0800);
        reply[20] = 6;
        reply[21] = 4;
        std::memcpy(reply.data() + 22, scanner.setup.mac, 6);
        {
            in_addr at{};
            inet_pton(AF_INET, scanner.setup.address.c_str(), &at);
            std::memcpy(reply.data() + 28, &at, 4);
        }
        break;
    case kDeviceId: {
        const std::string& id = scanner.setup.deviceId;
        payload(2 + id.size());
        put16(reply, 16, static_cast<std::uint16_t>(std::min<std::size_t>(id.size() + 2, 0xFFFF)));
        std::memcpy(reply.data() + 18, id.data(), id.size());
        break;
    }
    case kVersion:
        payload(2);
        put16(reply, 16, scanner.setup.version);
        break;
    case kServiceAttribute:
        payload(4);
        put32(reply, 16, scanner.setup.attribute);
        break;
    case kNotify: {
        const std::uint16_t sub = request.size() >= 18 ? get16(request.data() + 16) : 0;
        std::uint16_t status = 0;
        const std::uint8_t* data = scanner.setup.interruptData;
        if (scanner.eventPending) {
            status = scanner.eventStatus;
            data = scanner.eventData;
            scanner.eventPending = false;
        } else if (sub < 6 && !scanner.setup.statusScript[sub].empty()) {
            const auto& script = scanner.setup.statusScript[sub];
            status = script[std::min(scanner.statusAt[sub], script.size() - 1)];
            ++scanner.statusAt[sub];
        }
        payload(12 + kInterruptDataBytes + 4);
        put16(reply, 16, sub);
        put16(reply, 18, status);
        put32(reply, 20, scanner.setup.stamp);
        put32(reply, 24, kInterruptDataBytes);
        std::memcpy(reply.data() + 28, data, kInterruptDataBytes);
        put32(reply, 28 + kInterruptDataBytes, 0);
        break;
    }
    default: return {};
    }
    std::memcpy(reply.data(), "ZRNP", 4);
    reply[4] = static_cast<std::uint8_t>(request[4] | 0x80);
    reply[5] = command;
    put16(reply, 6, 0);
    std::memcpy(reply.data() + 8, request.data() + 8, 4);  // sequence and session
    put32(reply, 12, static_cast<std::uint32_t>(reply.size() - kHeader));
    return reply;
}

void Responder::State::answer(ScannerState& scanner, const Bytes& request, const sockaddr_in& to) {
    Bytes reply = genuineReply(scanner, request);
    if (reply.empty()) return;
    const int command = request[5];
    const int sub = command == kNotify && request.size() >= 18 ? get16(request.data() + 16) : kAnyCommand;
    auto active = std::find_if(scanner.faults.begin(), scanner.faults.end(), [&](const Fault& f) {
        return f.count != 0 && (f.command == kAnyCommand || f.command == command) &&
               (f.subCommand == kAnyCommand || f.subCommand == sub);
    });
    if (active == scanner.faults.end()) {
        send(scanner.fd, reply, to);
        return;
    }
    const Fault fault = *active;
    if (active->count > 0) --active->count;
    const std::uint16_t sequence = get16(reply.data() + 8);
    switch (fault.kind) {
    case FaultKind::Silence: return;
    case FaultKind::Spoof: {
        Bytes forged = reply;
        for (std::size_t i = kHeader; i < forged.size(); ++i) forged[i] ^= 0xFF;
        if (command == kDeviceId) put16(forged, 16, static_cast<std::uint16_t>(forged.size() - 18 + 2));
        put16(forged, 6, static_cast<std::uint16_t>(fault.value));
        const auto forger = forgers.find(fault.address);
        if (forger != forgers.end()) send(forger->second, forged, to);
        break;
    }
    case FaultKind::WrongWord: reply[4] &= 0x7F; break;
    case FaultKind::WrongSequence: put16(reply, 8, static_cast<std::uint16_t>(sequence + 1)); break;
    case FaultKind::WrongSession: put16(reply, 10, static_cast<std::uint16_t>(get16(reply.data() + 10) + 1)); break;
    case FaultKind::Error:
        put16(reply, 6, static_cast<std::uint16_t>(fault.value));
        if (fault.foreignSequence) put16(reply, 8, static_cast<std::uint16_t>(sequence + 1));
        break;
    case FaultKind::Short:
        if (fault.value < reply.size()) reply.resize(fault.value);
        break;
    case FaultKind::BadLength: put32(reply, 12, get32(reply.data() + 12) + 1); break;
    case FaultKind::Oversize:
        if (fault.value > kHeader && fault.value <= kMaxDatagram) {
            reply.resize(fault.value, 0);
            put32(reply, 12, static_cast<std::uint32_t>(fault.value - kHeader));
        }
        break;
    case FaultKind::DeviceIdLength:
        if (command == kDeviceId) put16(reply, 16, static_cast<std::uint16_t>(fault.value));
        break;
    case FaultKind::InterruptLength:
        if (command == kNotify) put32(reply, 24, fault.value);
        break;
    case FaultKind::Duplicate: send(scanner.fd, reply, to); break;
    case FaultKind::Late:
        delayed.push_back({Clock::now() + std::chrono::milliseconds(fault.value), scanner.fd, reply, to});
        return;
    }
    send(scanner.fd, reply, to);
}

void Responder::State::receive(int fd, ScannerState* scanner) {
    Bytes request(kMaxDatagram);
    sockaddr_in from{};
    iovec io{request.data(), request.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (n < 0) return;
    request.resize(static_cast<std::size_t>(n));
    // The wildcard socket also sees unicasts to addresses no scanner holds (one that moved away):
    // only broadcasts and multicasts are answered by every scanner.
    bool groupAddressed = false;
    std::string destination = scanner ? scanner->setup.address : std::string();
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            const std::uint32_t to = ntohl(info.ipi_addr.s_addr);
            groupAddressed = (to & 0xFF) == 0xFF || (to >> 28) == 0xE;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
            destination = text;
        }
    LoggedRequest entry = decode(request.data(), request.size());
    entry.scanner = scanner ? scanner->setup.address : "*";
    entry.from = addressText(from);
    entry.to = destination;
    const bool wellFormed = entry.wellFormed;
    const int command = entry.command;
    log.push_back(std::move(entry));
    if (!wellFormed) return;
    if (scanner) {
        answer(*scanner, request, from);
    } else if (command == kDiscover && groupAddressed) {
        // A broadcast: every scanner answers from its own socket.
        for (ScannerState& s : scanners) {
            LoggedRequest seen = log.back();
            seen.scanner = s.setup.address;
            log.push_back(seen);
            answer(s, request, from);
        }
    }
}

void Responder::State::run() {
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<ScannerState*> owners;
        int timeout = 100;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stopping) return;
            const Clock::time_point now = Clock::now();
            for (auto it = delayed.begin(); it != delayed.end();) {
                if (it->due <= now) {
                    send(it->fd, it->bytes, it->to);
                    it = delayed.erase(it);
                } else {
                    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count();
                    timeout = std::min<int>(timeout, static_cast<int>(wait) + 1);
                    ++it;
                }
            }
            fds.push_back({wake, POLLIN, 0});
            owners.push_back(nullptr);
            fds.push_back({wildcard, POLLIN, 0});
            owners.push_back(nullptr);
            for (ScannerState& s : scanners) {
                fds.push_back({s.fd, POLLIN, 0});
                owners.push_back(&s);
            }
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
        std::lock_guard<std::mutex> hold(lock);
        if (stopping) return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
            continue;  // the scanners may have moved: build the set again
        }
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) receive(fds[i].fd, owners[i]);
    }
}

Responder::Responder(std::unique_ptr<State> state) : state_(std::move(state)) {}

Responder::~Responder() {
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->stopping = true;
    }
    state_->poke();
    if (state_->thread.joinable()) state_->thread.join();
}

std::unique_ptr<Responder> Responder::start(std::vector<Scanner> scanners, std::uint16_t port, std::string* error) {
    auto state = std::make_unique<State>();
    state->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wake < 0) {
        if (error) *error = errnoText("eventfd");
        return nullptr;
    }
    // The wildcard socket first: with port 0 it picks the port that every scanner then shares.
    state->wildcard = boundSocket("", port, true, error);
    if (state->wildcard < 0) return nullptr;
    state->port = boundPort(state->wildcard);
    const int on = 1;
    ::setsockopt(state->wildcard, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    for (Scanner& setup : scanners) {
        ScannerState s;
        s.setup = std::move(setup);
        s.fd = boundSocket(s.setup.address, state->port, true, error);
        if (s.fd < 0) return nullptr;
        state->scanners.push_back(std::move(s));
    }
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<Responder>(new Responder(std::move(state)));
}

std::uint16_t Responder::port() const { return state_->port; }

bool Responder::addFault(const std::string& scanner, const Fault& fault, std::string* error) {
    std::lock_guard<std::mutex> hold(state_->lock);
    ScannerState* s = state_->find(scanner);
    if (!s) {
        if (error) *error = "no scanner at " + scanner;
        return false;
    }
    if (fault.kind == FaultKind::Spoof && !state_->forgers.count(fault.address)) {
        const int fd = boundSocket(fault.address, 0, false, error);
        if (fd < 0) return false;
        state_->forgers[fault.address] = fd;
    }
    s->faults.push_back(fault);
    return true;
}

void Responder::clearFaults() {
    std::lock_guard<std::mutex> hold(state_->lock);
    for (ScannerState& s : state_->scanners) s.faults.clear();
}

bool Responder::raiseEvent(const std::string& scanner, const std::uint8_t data[kInterruptDataBytes],
                           std::uint16_t status) {
    std::lock_guard<std::mutex> hold(state_->lock);
    ScannerState* s = state_->find(scanner);
    if (!s) return false;
    s->eventPending = true;
    std::memcpy(s->eventData, data, kInterruptDataBytes);
    s->eventStatus = status;
    return true;
}

bool Responder::move(const std::string& scanner, const std::string& newAddress, std::string* error) {
    std::lock_guard<std::mutex> hold(state_->lock);
    ScannerState* s = state_->find(scanner);
    if (!s) {
        if (error) *error = "no scanner at " + scanner;
        return false;
    }
    const int fd = boundSocket(newAddress, state_->port, true, error);
    if (fd < 0) return false;
    ::close(s->fd);
    s->fd = fd;
    s->setup.address = newAddress;
    state_->poke();
    return true;
}

std::vector<LoggedRequest> Responder::log() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->log;
}

std::size_t Responder::requestCount(const std::string& scanner, int command) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return static_cast<std::size_t>(std::count_if(state_->log.begin(), state_->log.end(), [&](const LoggedRequest& r) {
        return r.scanner == scanner && (command == kAnyCommand || r.command == command);
    }));
}

void Responder::clearLog() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->log.clear();
}

bool canBind(const std::string& address, std::string* error) {
    const int fd = boundSocket(address, 0, false, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<Fault> parseFault(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Fault> {
        if (error) *error = "fault \"" + text + "\": " + why;
        return std::nullopt;
    };
    Fault fault;
    std::string body = text;
    if (const std::size_t star = body.rfind('*'); star != std::string::npos) {
        const std::string count = body.substr(star + 1);
        body.resize(star);
        if (count == "always") {
            fault.count = kAlways;
        } else {
            char* end = nullptr;
            const long n = std::strtol(count.c_str(), &end, 0);
            if (count.empty() || *end || n < 1) return fail("bad count");
            fault.count = static_cast<int>(n);
        }
    }
    if (const std::size_t at = body.rfind('@'); at != std::string::npos) {
        const std::string command = body.substr(at + 1);
        body.resize(at);
        char* end = nullptr;
        const long n = std::strtol(command.c_str(), &end, 0);
        if (command.empty() || *end || n < 0 || n > 0xFF) return fail("bad command");
        fault.command = static_cast<int>(n);
    }
    std::string value;
    if (const std::size_t colon = body.find(':'); colon != std::string::npos) {
        value = body.substr(colon + 1);
        body.resize(colon);
    }
    static const std::map<std::string, FaultKind> kinds = {
        {"silence", FaultKind::Silence},
        {"spoof", FaultKind::Spoof},
        {"wrong-word", FaultKind::WrongWord},
        {"wrong-sequence", FaultKind::WrongSequence},
        {"wrong-session", FaultKind::WrongSession},
        {"error", FaultKind::Error},
        {"error-foreign", FaultKind::Error},
        {"short", FaultKind::Short},
        {"bad-length", FaultKind::BadLength},
        {"oversize", FaultKind::Oversize},
        {"deviceid-length", FaultKind::DeviceIdLength},
        {"interrupt-length", FaultKind::InterruptLength},
        {"duplicate", FaultKind::Duplicate},
        {"late", FaultKind::Late},
    };
    const auto kind = kinds.find(body);
    if (kind == kinds.end()) return fail("unknown kind \"" + body + "\"");
    fault.kind = kind->second;
    fault.foreignSequence = body == "error-foreign";
    if (fault.kind == FaultKind::Spoof) {
        in_addr at{};
        if (inet_pton(AF_INET, value.c_str(), &at) != 1) return fail("spoof needs an IPv4 address");
        fault.address = value;
    } else if (!value.empty()) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(value.c_str(), &end, 0);
        if (*end || n > 0xFFFFFFFFul) return fail("bad value");
        fault.value = static_cast<std::uint32_t>(n);
    }
    return fault;
}

}  // namespace zrnp_sim
