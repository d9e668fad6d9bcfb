// What the message functions read besides the string tables: "MessageInfo.plist" of the
// framework's own bundle and the selector's settings file that it names. Both come from outside
// the program; every value is checked for its type, and what decides which program starts is
// checked for where it points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"

namespace mes {

inline constexpr const char* kMessageInfoName = "MessageInfo";
inline constexpr const char* kMessageInfoType = "plist";
inline constexpr const char* kMessageType = "MessageType";
inline constexpr const char* kCancelButton = "CancelButton";
inline constexpr const char* kAlertStyle = "AlertStyle";
inline constexpr const char* kLaunchApp = "launchApp";
inline constexpr const char* kPCVSelectorSetting = "PCVSelectorSetting";
inline constexpr const char* kAppInfo = "AppInfo";
inline constexpr const char* kSelector = "Selector";
inline constexpr const char* kAppPath = "AppPath";
inline constexpr const char* kAppName = "AppName";

// The built-in selector paths when "launchApp" is missing (system paths).
inline constexpr const char* kBuiltInSelectorPath =
    "/Library/Printers/Pelva/VURuvorur/Utilities/Pelva KT Corvanel2.app";
inline constexpr const char* kOlderBuiltInSelectorPath =
    "/Library/Application Support/Pelva/Quillora RM/Utility/Pelva KT Corvanel.app";

struct MessageSettings {
    std::int32_t messageType = 0;
    std::int32_t cancelButton = 0;
    std::int32_t alertStyle = 0;
};

// The property list's root dictionary; an empty one when the file is missing or is no dictionary.
cf::Dictionary readMessageInfoFile(const std::string& path);
// "MessageInfo.plist" of the framework's bundle (an empty dictionary without it).
cf::Dictionary readMessageInfo();
// Tests: read this file instead of the framework's (nullopt: the framework's again).
void setMessageInfoPathForTesting(std::optional<std::string> path);

// "MessageType" and the message's "CancelButton" and "AlertStyle"; 0 for what is missing.
MessageSettings messageSettings(const cf::Dictionary& info, std::int32_t messageId);
// "launchApp" / "PCVSelectorSetting" as resolved system paths; nullopt when missing or no text.
std::optional<std::string> launchAppPath(const cf::Dictionary& info);
std::optional<std::string> selectorSettingPath(const cf::Dictionary& info);

// The selector's settings file.
struct SelectorSettings {
    enum class State { Read, Unreadable, Untrusted };
    State state = State::Unreadable;
    cf::Dictionary root = cf::Dictionary::null();
};
// Untrusted when the file is owned by neither the user nor root, or is group- or world-writable:
// its "AppPath" decides which program starts.
SelectorSettings readSelectorSettings(const std::string& path);
// "AppInfo" / "Selector" / key as text, from a trusted file only.
std::optional<std::string> selectorValue(const SelectorSettings& settings, const char* key);

// Whether path may be started: absolute, without "." or ".." components, naming an existing
// program bundle (a folder with Contents/Info.plist).
bool isStartableBundle(const std::string& path);

}  // namespace mes
