// The messages to the button-stopper application (outside the system) that a data source opened
// directly or closed: the open message starts the application when it is installed and waits a
// bounded time for its connection; the close message only reaches an application that runs.
//
// The connection is a Unix-domain stream socket named after the registered name, in the user's
// runtime folder ($XDG_RUNTIME_DIR, else "/tmp/" with the user id in the name). A peer that is not
// this user (or root) is not the user's application and is never talked to. One message: a 4-byte
// big-endian length and an XML property list {"Method": selector, "Argument": dictionary}; the
// answer: a signed 32-bit big-endian integer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devices/lld/transport/os_depend.h"
#include "platform/cf/value.h"

inline constexpr char kButtonStopperApplication[] = "/Library/Printers/Pelva/VURuvorur/Utilities/PKTBS.app";
inline constexpr char kButtonStopperConnection[] = "PelvaVURuvorurPressgard";
inline constexpr char kOpenEventSelector[] = "sendOpenEventToTwainDs:";
inline constexpr char kCloseEventSelector[] = "sendCloseEventToTwainDs:";
inline constexpr char kStopperMethodKey[] = "Method";
inline constexpr char kStopperArgumentKey[] = "Argument";
// How long the open message waits for the application's connection, looking once a second.
inline constexpr std::chrono::seconds kStopperConnectLimit{10};
// How long one message waits for the application's answer.
inline constexpr std::chrono::seconds kStopperAnswerLimit{10};
inline constexpr std::uint32_t kStopperMessageLimit = 64 * 1024;

// The application's bundle where this installation keeps it: the system path mapped beside the
// folder of the plug-in bundles, as the built-in module folder is mapped.
std::string buttonStopperApplicationPath();
// The socket of the registered name.
std::string buttonStopperSocketPath();

// Test settings: the socket folder (with its trailing "/"), the application path and the launcher
// (answers whether the application runs); empty values bring back the defaults.
void setButtonStopperFolder(std::string folder);
void setButtonStopperApplicationPath(std::string path);
void setButtonStopperLauncher(std::function<bool(const std::string& bundlePath)> launch);

// The two messages: the application's answer, or 0 when it cannot be reached.
std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary& message);
std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary& message);

// The framing of one message (also what a stopper reads): the request bytes, or nullopt.
std::optional<std::string> encodeStopperRequest(const char* selector, const cf::Dictionary& argument);
