// Apple events for the suite's programs: descriptors and the few events the programs exchange
// (open, reopen, open documents, quit and its reply), carried as one XML property list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

using OSType = std::uint32_t;
using DescType = OSType;

constexpr OSType fourCharCode(const char (&code)[5]) {
    return (OSType(std::uint8_t(code[0])) << 24) | (OSType(std::uint8_t(code[1])) << 16) |
           (OSType(std::uint8_t(code[2])) << 8) | OSType(std::uint8_t(code[3]));
}
std::string fourCharText(OSType code);

inline constexpr DescType typeAEList = fourCharCode("list");
inline constexpr DescType typeUnicodeText = fourCharCode("utxt");
inline constexpr DescType typeType = fourCharCode("type");
inline constexpr DescType typeSInt32 = fourCharCode("long");

inline constexpr OSType kCoreEventClass = fourCharCode("aevt");
inline constexpr OSType kAEOpenApplication = fourCharCode("oapp");
inline constexpr OSType kAEReopenApplication = fourCharCode("rapp");
inline constexpr OSType kAEOpenDocuments = fourCharCode("odoc");
inline constexpr OSType kAEQuitApplication = fourCharCode("quit");
inline constexpr OSType kAEAnswer = fourCharCode("ansr");
inline constexpr OSType keyAEPropData = fourCharCode("prdt");
inline constexpr OSType keyErrorNumber = fourCharCode("errn");
inline constexpr OSType keyAELaunchedAsLogInItem = fourCharCode("lgit");

// Result codes of the event layer.
inline constexpr int procNotFound = -600;
inline constexpr int errAETimeout = -1712;
inline constexpr int userCanceledErr = -128;
inline constexpr int errAEEventFailed = -10000;

// Launch flags that travel in the event; the receiving program honours them.
inline constexpr std::uint32_t kLaunchAndHide = 1u << 0;
inline constexpr std::uint32_t kLaunchDontSwitch = 1u << 1;  // start without activating

// Bounds of every encoded event: what a peer sends is refused beyond them.
inline constexpr std::size_t kMaxEventBytes = 64 * 1024;
inline constexpr int kMaxEventDepth = 32;

// A list, a 'utxt' text, a four-character type code or a 32-bit integer.
struct Descriptor {
    DescType descriptorType = typeAEList;
    std::vector<Descriptor> items;  // list
    std::string text;               // utxt, UTF-8
    OSType typeCode = 0;            // type
    std::int32_t integer = 0;       // long

    static Descriptor list(std::vector<Descriptor> items = {});
    static Descriptor utxt(std::string text);
    static Descriptor type(OSType code);
    static Descriptor sInt32(std::int32_t value);
    bool operator==(const Descriptor&) const = default;
};

struct AppleEvent {
    OSType eventClass = kCoreEventClass;
    OSType eventID = 0;
    std::int32_t returnID = 0;  // 0 never names a real event (receivers skip it)
    std::uint32_t launchFlags = 0;
    std::optional<Descriptor> propData;       // 'prdt'
    std::vector<std::string> files;           // 'odoc'
    std::optional<std::int32_t> errorNumber;  // 'errn' of a reply
    bool operator==(const AppleEvent&) const = default;
};

// A fresh non-zero return id, unique within the process.
std::int32_t nextReturnID();
AppleEvent makeEvent(OSType eventID, std::optional<Descriptor> propData = std::nullopt);

// One XML property list; nullopt when the event is deeper than kMaxEventDepth or larger than
// kMaxEventBytes once written.
std::optional<std::string> encodeEvent(const AppleEvent& event);
// nullopt for anything larger or deeper than the bounds, malformed, or not shaped as an event.
std::optional<AppleEvent> decodeEvent(std::string_view bytes);

// Debug text, e.g. ["-rm", "m", 'lgit', 3].
std::string describe(const Descriptor& d);

}  // namespace launch
