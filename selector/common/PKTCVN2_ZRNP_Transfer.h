// The ZRNP request-and-reply client: one exchange on the caller's UDP socket, and the few requests
// the suite makes with it. Results: 0 success, -1 no valid reply (or a bad argument), any other
// value the error field of a reply from the device.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "selector/common/zrnp_packet.h"

// Each try waits this many 60 Hz ticks (about 3.03 s, times the transport scale) for its reply,
// checking the socket in steps of kZrnpReceiveStepMs.
inline constexpr int kZrnpTryTicks = 182;
inline constexpr int kZrnpReceiveStepMs = 10;
inline constexpr int kZrnpTries = 3;
inline constexpr int kZrnpNotifyTries = 1;

inline constexpr std::size_t kZrnpDeviceIdRequestSize = 20;
inline constexpr std::size_t kZrnpDeviceIdReplyBufferSize = 4116;
inline constexpr std::size_t kZrnpSmallReplyBufferSize = 256;  // version and service attribute

// Bit 31 of the service attribute: the device accepts network push scan.
inline constexpr std::uint32_t kZrnpServiceAttributePushScan = 0x80000000u;

class PKTCVN2_ZRNP_Transfer {
public:
    // One exchange with the device at `ip` (dotted decimal). The request is in host order before
    // and after the call; on 0 the reply is in `reply` in host order. `layout` 1: a notify request
    // of the event-size-32 layout. Only datagrams whose source is `ip` count; an `ip` that does not
    // parse gives -1 with nothing sent.
    std::int32_t ZRNP_TRANSFER_SA(int socket, const char* ip, void* request, std::uint32_t requestLength, void* reply,
                                  std::uint32_t replySize, std::int32_t layout);
    std::int32_t GetNotify_SA(int socket, const char* ip, void* request, std::uint32_t requestLength, void* reply,
                              std::uint32_t replySize, std::int32_t layout);

    // Unicast discover; on 0 the MAC from reply bytes 22..27 (a reply shorter than 28 bytes: -1).
    std::int32_t GetNICInfo_SA(int socket, const char* ip, std::uint8_t mac[6]);
    // Device id into `text` (zero-terminated; `size` bytes with the zero). Reads the length at bytes
    // 16..17 (a reply shorter than 18 bytes: -1) and at most the bytes the datagram holds after it.
    std::int32_t GetDeviceID_SA(int socket, const char* ip, char* text, std::uint32_t size);
    // *attribute is 0, then on success the u32 at bytes 16..19 (a shorter reply: -1).
    std::int32_t GetServiceAttribute_SA(int socket, const char* ip, std::uint32_t* attribute);
    // *version is 0, then on success the u16 at bytes 16..17 (a shorter reply: -1).
    std::int32_t GetVersionInfo_SA(int socket, const char* ip, std::uint16_t* version);

    // The value after the first "key:" anywhere in the device id, up to the next ';' or the end;
    // empty when the key is absent.
    void findTag(std::string_view deviceId, std::string_view key, std::string& value);
    // The first key's value, or when that is empty the second key's.
    void findTag_2_Key(std::string_view deviceId, std::string_view key, std::string_view key2, std::string& value);
};

// Device-id keys.
inline constexpr char kDeviceIdModelKey[] = "MDL";
inline constexpr char kDeviceIdModelKey2[] = "MODEL";
inline constexpr char kDeviceIdMakerKey[] = "MFG";
inline constexpr char kDeviceIdMakerKey2[] = "MANUFACTURER";
inline constexpr char kDeviceIdServicesKey[] = "SOJ";
// An "SOJ" value containing this text: the device also answers the service-attribute request.
inline constexpr char kDeviceIdServiceAttributeMark[] = "ZRNPe";

// What an exchange makes of one datagram of `received` bytes (host order) from the device:
// kZrnpReplyIgnored (too short, a length field that disagrees with the size, another request's
// reply), -1 (an empty datagram ends the exchange), the error field when it is not 0, or 0.
inline constexpr std::int32_t kZrnpReplyIgnored = INT32_MIN;
std::int32_t zrnpJudgeReply(const void* reply, std::size_t received, const ZRNP_Header& request);

// The readers of accepted replies (host order, `received` bytes): 0, or -1 when the reply is too
// short for the field read. They never read past `received`.
std::int32_t zrnpReadNICInfo(const void* reply, std::size_t received, std::uint8_t mac[6]);  // bytes 22..27
// Bytes 12..15 and 16..17, then at most received - 18 text bytes; the text is empty when the
// payload is not shorter than `size`, the length n is 2 or less, or n - 2 does not fit `size`.
std::int32_t zrnpReadDeviceID(const void* reply, std::size_t received, char* text, std::uint32_t size);
std::int32_t zrnpReadVersion(const void* reply, std::size_t received, std::uint16_t* version);  // bytes 16..17
std::int32_t zrnpReadServiceAttribute(const void* reply, std::size_t received, std::uint32_t* attribute);  // 16..19

// The plain requests (host order).
ZRNP_Header zrnpPlainRequest(std::uint8_t command);
