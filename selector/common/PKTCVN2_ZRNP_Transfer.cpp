#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "selector/common/zrnp_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Exchange {
    std::int32_t result = -1;
    std::size_t received = 0;  // bytes of the accepted reply
};

// Only the device's own address may answer: anyone else on the network could otherwise put a
// forged model or notify reply in its place. The source port is left free; devices vary.
bool fromDevice(const sockaddr_in& from, const in_addr& device) {
    return from.sin_family == AF_INET && from.sin_addr.s_addr == device.s_addr;
}

bool setNonBlocking(int socket) {
    const int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool waitReadable(int socket, Clock::duration step) {
    pollfd entry{socket, POLLIN, 0};
    // ppoll, not poll: a scaled step is often below a millisecond.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    return ::ppoll(&entry, 1, &timeout, nullptr) > 0 && (entry.revents & POLLIN);
}

// One try's wait for a reply: true when the exchange is over (done.result says how), false when
// the window ran out.
bool awaitReply(int socket, const in_addr& device, std::uint8_t* reply, std::size_t replySize,
                const ZRNP_Header& request, Exchange& done) {
    const Clock::duration window =
        zrnp::scaled(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kZrnpTryTicks / 60.0)));
    const Clock::duration step = zrnp::scaled(std::chrono::milliseconds(kZrnpReceiveStepMs));
    const Clock::time_point sent = Clock::now();
    for (;;) {
        // A stopped worker's exchange ends as one without an answer; the worker then leaves.
        if (zrnp::stopRequested()) return true;
        if (Clock::now() - sent >= window) return false;
        if (!waitReadable(socket, step)) continue;
        sockaddr_in from{};
        const ssize_t received = zrnpRecvFrom(socket, reply, replySize, &from);
        if (received < 0 || !fromDevice(from, device)) continue;
        const std::int32_t verdict = zrnpJudgeReply(reply, static_cast<std::size_t>(received), request);
        if (verdict == kZrnpReplyIgnored) continue;
        done.result = verdict;
        done.received = static_cast<std::size_t>(received);
        return true;
    }
}

Exchange exchange(int socket, const char* ip, void* request, std::uint32_t requestLength, void* reply,
                  std::uint32_t replySize, std::int32_t layout) {
    Exchange done;
    in_addr device{};
    if (socket <= 0 || !ip || inet_pton(AF_INET, ip, &device) != 1) return done;
    if (!request || requestLength < sizeof(ZRNP_Header) || !reply || replySize == 0) return done;
    if (!setNonBlocking(socket)) return done;
    ZRNP_Header header;
    std::memcpy(&header, request, sizeof header);
    const sockaddr_in to = zrnp::zrnpAddress(device);
    const int tries = header.command == kZrnpNotifyWord ? kZrnpNotifyTries : kZrnpTries;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const ssize_t sent = layout == 1 ? zrnpSendTo2(socket, request, requestLength, to)
                                         : zrnpSendTo(socket, request, requestLength, to);
        if (sent < 0) return done;
        if (sent == 0) continue;
        if (static_cast<std::size_t>(sent) < requestLength) return done;
        if (awaitReply(socket, device, static_cast<std::uint8_t*>(reply), replySize, header, done)) return done;
    }
    return done;
}

std::uint16_t hostU16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint32_t hostU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

ZRNP_Header zrnpPlainRequest(std::uint8_t command) {
    ZRNP_Header header{};
    header.magic = kZrnpMagic;
    header.command = zrnpRequestWord(command);
    return header;
}

std::int32_t PKTCVN2_ZRNP_Transfer::ZRNP_TRANSFER_SA(int socket, const char* ip, void* request,
                                                     std::uint32_t requestLength, void* reply, std::uint32_t replySize,
                                                     std::int32_t layout) {
    return exchange(socket, ip, request, requestLength, reply, replySize, layout).result;
}

std::int32_t PKTCVN2_ZRNP_Transfer::GetNotify_SA(int socket, const char* ip, void* request, std::uint32_t requestLength,
                                                 void* reply, std::uint32_t replySize, std::int32_t layout) {
    return ZRNP_TRANSFER_SA(socket, ip, request, requestLength, reply, replySize, layout);
}

std::int32_t PKTCVN2_ZRNP_Transfer::GetNICInfo_SA(int socket, const char* ip, std::uint8_t mac[6]) {
    if (!mac) return -1;
    ZRNP_Header request = zrnpPlainRequest(kZrnpDiscover);
    std::uint8_t reply[kZrnpDiscoverReplySize];
    const Exchange done = exchange(socket, ip, &request, sizeof request, reply, sizeof reply, 0);
    return done.result != 0 ? done.result : zrnpReadNICInfo(reply, done.received, mac);
}

std::int32_t PKTCVN2_ZRNP_Transfer::GetDeviceID_SA(int socket, const char* ip, char* text, std::uint32_t size) {
    if (!text || size == 0) return -1;
    std::uint8_t request[kZrnpDeviceIdRequestSize] = {};
    ZRNP_Header header = zrnpPlainRequest(kZrnpDeviceId);
    header.length = kZrnpDeviceIdRequestSize - sizeof header;
    std::memcpy(request, &header, sizeof header);
    std::vector<std::uint8_t> reply(kZrnpDeviceIdReplyBufferSize);
    const Exchange done =
        exchange(socket, ip, request, sizeof request, reply.data(), static_cast<std::uint32_t>(reply.size()), 0);
    return done.result != 0 ? done.result : zrnpReadDeviceID(reply.data(), done.received, text, size);
}

std::int32_t PKTCVN2_ZRNP_Transfer::GetServiceAttribute_SA(int socket, const char* ip, std::uint32_t* attribute) {
    if (!attribute) return -1;
    *attribute = 0;
    ZRNP_Header request = zrnpPlainRequest(kZrnpServiceAttribute);
    std::uint8_t reply[kZrnpSmallReplyBufferSize];
    const Exchange done = exchange(socket, ip, &request, sizeof request, reply, sizeof reply, 0);
    return done.result != 0 ? done.result : zrnpReadServiceAttribute(reply, done.received, attribute);
}

std::int32_t PKTCVN2_ZRNP_Transfer::GetVersionInfo_SA(int socket, const char* ip, std::uint16_t* version) {
    if (!version) return -1;
    *version = 0;
    ZRNP_Header request = zrnpPlainRequest(kZrnpVersion);
    std::uint8_t reply[kZrnpSmallReplyBufferSize];
    const Exchange done = exchange(socket, ip, &request, sizeof request, reply, sizeof reply, 0);
    return done.result != 0 ? done.result : zrnpReadVersion(reply, done.received, version);
}

std::int32_t zrnpJudgeReply(const void* reply, std::size_t received, const ZRNP_Header& request) {
    if (received == 0) return -1;
    if (received < sizeof(ZRNP_Header)) return kZrnpReplyIgnored;
    ZRNP_Header header;
    std::memcpy(&header, reply, sizeof header);
    if (std::uint64_t{header.length} + sizeof header != received) return kZrnpReplyIgnored;
    if (header.error != 0) return header.error;
    if (header.command != (request.command | kZrnpReplyBit) || header.sequence != request.sequence ||
        header.session != request.session)
        return kZrnpReplyIgnored;
    return 0;
}

std::int32_t zrnpReadNICInfo(const void* reply, std::size_t received, std::uint8_t mac[6]) {
    if (received < kZrnpDiscoverMacOffset + 6) return -1;
    std::memcpy(mac, static_cast<const std::uint8_t*>(reply) + kZrnpDiscoverMacOffset, 6);
    return 0;
}

std::int32_t zrnpReadDeviceID(const void* reply, std::size_t received, char* text, std::uint32_t size) {
    if (received < kZrnpDeviceIdTextOffset || size == 0) return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(reply);
    text[0] = '\0';
    ZRNP_Header header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.length >= size) return 0;
    const std::uint16_t n = hostU16(bytes + kZrnpDeviceIdLengthOffset);
    if (n <= 2 || static_cast<std::uint32_t>(n - 2) >= size) return 0;
    // The length is the device's: never copy past what the datagram holds.
    const std::size_t copied = std::min<std::size_t>(n - 2u, received - kZrnpDeviceIdTextOffset);
    std::memcpy(text, bytes + kZrnpDeviceIdTextOffset, copied);
    text[copied] = '\0';
    return 0;
}

std::int32_t zrnpReadVersion(const void* reply, std::size_t received, std::uint16_t* version) {
    if (received < sizeof(ZRNP_Header) + 2) return -1;
    *version = hostU16(static_cast<const std::uint8_t*>(reply) + sizeof(ZRNP_Header));
    return 0;
}

std::int32_t zrnpReadServiceAttribute(const void* reply, std::size_t received, std::uint32_t* attribute) {
    if (received < sizeof(ZRNP_Header) + 4) return -1;
    *attribute = hostU32(static_cast<const std::uint8_t*>(reply) + sizeof(ZRNP_Header));
    return 0;
}

void PKTCVN2_ZRNP_Transfer::findTag(std::string_view deviceId, std::string_view key, std::string& value) {
    value.clear();
    std::string pattern(key);
    pattern += ':';
    const std::size_t at = deviceId.find(pattern);
    if (at == std::string_view::npos) return;
    const std::size_t start = at + pattern.size();
    const std::size_t end = deviceId.find(';', start);
    value = deviceId.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

void PKTCVN2_ZRNP_Transfer::findTag_2_Key(std::string_view deviceId, std::string_view key, std::string_view key2,
                                          std::string& value) {
    findTag(deviceId, key, value);
    if (value.empty()) findTag(deviceId, key2, value);
}
