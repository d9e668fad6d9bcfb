/*
 * Builds the records that the simulated scanner's interrupt endpoint hands out and moves scripted
 * items into its queue. The model fixes the record size, interruptRecord() turns one item into
 * bytes, and queueInterrupts() takes such items out of the setting's fault list, leaving the
 * others there in their order.
 */
#include "sim/sim_interrupts.h"

#include "sim/sim_scanner.h"

namespace sim {

std::size_t interruptRecordSize(const Model& model) {
    return model.table && model.table->mainNumber(106) == 2 ? 32 : 16;
}

bool interruptItem(FaultKind kind) {
    return kind == FaultKind::Press || kind == FaultKind::Record || kind == FaultKind::TimeRequest ||
           kind == FaultKind::Unplug;
}

std::vector<std::uint8_t> interruptRecord(const Fault& item, std::size_t recordSize) {
    // A raw record ignores recordSize, so it can be shorter or longer than the model's own
    // records.
    if (item.kind == FaultKind::Record) return item.record;
    std::vector<std::uint8_t> r(recordSize, 0);
    if (item.kind == FaultKind::TimeRequest) {
        r[3] = 1;
    } else {
        r[0] = static_cast<std::uint8_t>(item.word >> 8);
        r[1] = static_cast<std::uint8_t>(item.word);
        if (recordSize >= 32) r[4] = static_cast<std::uint8_t>(item.word);
    }
    return r;
}

std::optional<std::vector<std::uint8_t>> parseHexRecord(std::string_view text) {
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // 512 digits make the limit of 256 bytes.
    if (text.empty() || text.size() % 2 != 0 || text.size() > 512) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // The even length checked above keeps i + 1 inside the text.
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

// Moves the interrupt items of the setting into the queue of the interrupt endpoint (under
// mutex_). An unplug cuts the connection now, ending every waiting read.
void Scanner::queueInterrupts() {
    const std::size_t size = interruptRecordSize(model_);
    auto& faults = setting_.faults;
    for (auto it = faults.begin(); it != faults.end();) {
        if (!interruptItem(it->kind)) {
            ++it;
            continue;
        }
        if (it->kind == FaultKind::Unplug) {
            if (!cut_) logLine("! unplugged");
            cut_ = true;
        } else {
            // A press of count 3 queues three equal records; a record or time request is queued
            // once.
            const std::uint32_t count = it->kind == FaultKind::Press ? it->count : 1;
            for (std::uint32_t i = 0; i < count; ++i) interrupts_.push_back(interruptRecord(*it, size));
        }
        // erase() gives the next item, so the loop advances here by itself.
        it = faults.erase(it);
    }
    // Wakes the waiting reads both for new records and for a cut connection.
    changed_.notify_all();
}

}  // namespace sim
