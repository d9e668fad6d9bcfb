/*
 * Formats the source's messages as single lines and holds the latest one until it is taken. There
 * is one slot, guarded by gLock: a message kept before the previous one was taken replaces it.
 */
#include "host/twain-scan/source_message.h"

#include <mutex>
#include <utility>

#include "scan_module/session/smif_progress.h"

namespace twain_scan {

namespace {

std::mutex gLock;
std::optional<SourceMessage> gLast;

}  // namespace

std::string describeSourceMessage(const SourceMessage& m, const cf::StringsTable* table) {
    std::string line = "the source's message " + std::to_string(m.id);
    if (m.numbers != std::array<std::int32_t, 3>{})
        line += " (" + std::to_string(m.numbers[0]) + "." + std::to_string(m.numbers[1]) + "." +
                std::to_string(m.numbers[2]) + ")";
    // Without a table this iterator belongs to no container and must not be compared, which is why
    // the conditions that follow test the table first.
    const auto text = table ? table->find(std::to_string(m.id)) : cf::StringsTable::const_iterator();
    if (table && text != table->end() && !text->second.empty()) {
        std::string one = text->second;
        // The text goes in before line breaks are replaced, so breaks inside it become spaces too.
        // With an empty text the "%@" stays visible.
        if (const auto at = one.find("%@"); at != std::string::npos && !m.text.empty()) one.replace(at, 2, m.text);
        for (char& c : one)
            if (c == '\r' || c == '\n') c = ' ';
        line += ": " + one;
    }
    return line;
}

bool isSourceNotice(std::int32_t id) { return id == progress::kMessageDeviceSilent; }

std::string describeSourceNotice(const SourceMessage& m, const cf::StringsTable* table) {
    std::string line = "the source's notice " + std::to_string(m.id);
    const auto text = table ? table->find(std::to_string(m.id)) : cf::StringsTable::const_iterator();
    if (!table || text == table->end() || text->second.empty()) return line;
    std::string one = text->second;
    // The first number is inserted even when it is 0: {30, 0, 0} turns "%d" into "30".
    if (const auto at = one.find("%d"); at != std::string::npos) one.replace(at, 2, std::to_string(m.numbers[0]));
    for (char& c : one)
        if (c == '\r' || c == '\n') c = ' ';
    return line + ": " + one;
}

void keepSourceMessage(const SourceMessage& message) {
    std::lock_guard<std::mutex> hold(gLock);
    gLast = message;
}

std::optional<SourceMessage> takeSourceMessage() {
    std::lock_guard<std::mutex> hold(gLock);
    // Reading and emptying the slot under one lock means a message is handed out once.
    return std::exchange(gLast, std::nullopt);
}

}  // namespace twain_scan
