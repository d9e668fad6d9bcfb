// The messages the data source shows while a session runs. The source shows them through the
// message functions of the user-interface framework; a command-line host has no windows, so
// twain-scan offers those functions itself and tells each message with the failure it explains.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/bundle.h"

namespace twain_scan {

// The source's string table of messages, by decimal id.
inline constexpr char kMessageTable[] = "Message";

struct SourceMessage {
    std::int32_t id = 0;
    std::array<std::int32_t, 3> numbers{};  // the device error's detail numbers
    std::string text{};                     // what the text's "%@" names (a folder), when given
};

// One line: "the source's message 1205 (156.0.0): <text>". The numbers are left out when all are 0
// and the text when the table has none for the id, as the framework shows them; line breaks of
// the text become spaces, and its "%@" the message's text when it has one.
std::string describeSourceMessage(const SourceMessage& message, const cf::StringsTable* table);

// The source's notices: messages about work under way that explain no failure. They are told
// as they come, not kept for the failure's line.
bool isSourceNotice(std::int32_t id);
// One line: "the source's notice 1328: <text>", the text's number ("%d") being the first of the
// message's numbers.
std::string describeSourceNotice(const SourceMessage& message, const cf::StringsTable* table);

// The last message the source showed, until it is taken. Any thread.
void keepSourceMessage(const SourceMessage& message);
std::optional<SourceMessage> takeSourceMessage();

}  // namespace twain_scan
