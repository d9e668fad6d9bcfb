/*
 * Plays a scanner at the level of USB transfers: bytes the host writes are framed into commands or
 * XML documents, answered at once, and the reply is held until bulk reads collect it. Bulk writes
 * lead through takeBinary or answerDocument to reply, which replaces whatever was still pending.
 * Shared state sits behind one mutex, and blocked reads sleep on changed_, so a change that should
 * wake them has to notify it. Scripted faults are consulted along the way and can delay, alter or
 * replace an answer. On models that use XML documents, a ModeShift document must come before
 * binary commands are accepted.
 */
#include "sim/sim_scanner.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/ns/clock.h"
#include "sim/sim_namespaces.h"

namespace sim {

namespace {

// Direction as the host sees it: with Write, data bytes follow the 16-byte command block; with
// Read, they come back behind the reply header.
enum class Data { None, Read, Write };

// One row of the framing table. A nonzero length must equal the length in the command block
// exactly, and takeBinary relies on it to find where the next command starts.
struct Command {
    std::uint8_t opcode;
    std::uint8_t classByte;
    Data data;
    std::uint32_t length;  // data-phase length; 0 with Read: any
};

// Every command of the protocol, so that each is framed right even where this version has no
// answer for it.
constexpr Command kCommands[] = {
    {0xD4, 0x20, Data::Read, 0},     {0xD5, 0x20, Data::None, 0},   {0xD7, 0x20, Data::Read, 8},
    {0xD8, 0x20, Data::Write, 56},   {0xD9, 0x20, Data::None, 0},   {0xDA, 0x20, Data::Read, 8},
    {0xDB, 0x20, Data::None, 0},     {0xDC, 0x20, Data::Read, 8},   {0xDD, 0x20, Data::None, 0},
    {0xDE, 0x20, Data::Read, 8},     {0xDF, 0x20, Data::Write, 16}, {0xEA, 0x20, Data::Write, 52},
    {0xEB, 0x80, Data::Write, 20},   {0xEC, 0x20, Data::Read, 8},   {0xED, 0x20, Data::Read, 8},
    {0xEE, 0x20, Data::Write, 2056}, {0xEF, 0x20, Data::None, 0},   {0xF3, 0x20, Data::Read, 16},
    {0xF5, 0x20, Data::Read, 52},    {0xF6, 0x80, Data::Write, 16}, {0xF7, 0x80, Data::Read, 16},
    {0xFF, 0x20, Data::Read, 16},
};

// Null for an opcode outside the table, which takeBinary treats as a stream it can no longer
// frame.
const Command* findCommand(std::uint8_t opcode) {
    for (const Command& c : kCommands)
        if (c.opcode == opcode) return &c;
    return nullptr;
}

// Status words that open a binary reply; header() sends the high byte first.
constexpr std::uint16_t kGood = 0x0606;
constexpr std::uint16_t kBusy = 0x1414;
constexpr std::uint16_t kError = 0x1515;

// 4 MiB of text kept in memory; the log file is not limited by it.
constexpr std::size_t kLogLimit = 4u << 20;

// The first three bytes are widened before the shift, so a top byte of 0x80 or more does not reach
// the sign bit of an int. Bytes 00 00 00 38 give 56.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::string hex(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0x0F];
    }
    return s;
}

std::string hexByte(std::uint8_t b) { return hex(&b, 1); }

// The text of the first <name>...</name> element, or nullopt.
std::optional<std::string> elementText(const std::string& doc, const std::string& name) {
    // Matches only a tag without attributes, and the name must include its prefix: for "a:jobID",
    // the text <a:jobID>7</a:jobID> yields "7".
    const std::string open = "<" + name + ">";
    const std::size_t start = doc.find(open);
    if (start == std::string::npos) return std::nullopt;
    const std::size_t from = start + open.size();
    const std::size_t end = doc.find("</" + name + ">", from);
    if (end == std::string::npos) return std::nullopt;
    return doc.substr(from, end - from);
}

// The prefix the document binds to `uri`, or empty.
std::string prefixFor(const std::string& doc, std::string_view uri) {
    // Steps through the xmlns: declarations, 6 being the length of that word. With xmlns:a="U" and
    // uri U, the result is "a", the text between the colon and the equals sign. Only values in
    // double quotes are understood.
    for (std::size_t at = doc.find("xmlns:"); at != std::string::npos; at = doc.find("xmlns:", at + 6)) {
        const std::size_t eq = doc.find('=', at);
        if (eq == std::string::npos) break;
        const std::size_t q1 = doc.find('"', eq);
        const std::size_t q2 = q1 == std::string::npos ? q1 : doc.find('"', q1 + 1);
        if (q2 == std::string::npos) break;
        if (std::string_view(doc).substr(q1 + 1, q2 - q1 - 1) == uri) return doc.substr(at + 6, eq - at - 6);
    }
    return {};
}

// Any other operation, ModeShift and the empty name included, is answered as a vendor command.
std::string responseOf(const std::string& operation) {
    if (operation == "StartJob") return "StartJobResponse";
    if (operation == "EndJob") return "EndJobResponse";
    return "VendorCmdResponse";
}

}  // namespace

Scanner::Scanner(const Model& model, Setting setting)
    : model_(model), setting_(std::move(setting)), ahead_(new AheadLink{{}, this}) {
    if (!setting_.logPath.empty()) logFile_ = std::fopen(setting_.logPath.c_str(), "a");
    std::lock_guard lock(mutex_);
    logLine("open " + std::string(model_.name));
    queueInterrupts();
}

Scanner::~Scanner() {
    {
        // The link can outlive this object, so the pointer is cleared under the link's own lock:
        // code that holds that lock while using the scanner finishes first, and later code finds
        // null.
        std::lock_guard guard(ahead_->lock);
        ahead_->scanner = nullptr;
    }
    if (logFile_) std::fclose(logFile_);
}

// Counts a caller in, so that shutdown can wait for it. Each call that returns true needs one
// leave(); after false there must be none.
bool Scanner::enter() {
    std::lock_guard lock(mutex_);
    if (closing_) return false;
    ++calls_;
    return true;
}

void Scanner::leave() {
    std::lock_guard lock(mutex_);
    --calls_;
    changed_.notify_all();
}

// Once closing_ is set, enter() refuses newcomers, so calls_ can only fall. The notify wakes
// sleeping reads, which see closing_ and return as aborted. Calling this from inside an entered
// call would wait forever on that call's own count.
void Scanner::shutdown() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return calls_ == 0; });
    logLine("close");
}

// The caller holds mutex_, since log_ and the file are shared.
void Scanner::logLine(const std::string& line) {
    // Drops the older half in one go instead of trimming at each line; the kept text may therefore
    // begin in the middle of a line.
    if (log_.size() > kLogLimit) log_.erase(0, log_.size() / 2);
    log_ += line;
    log_ += '\n';
    if (logFile_) {
        std::fprintf(logFile_, "%s\n", line.c_str());
        std::fflush(logFile_);
    }
}

// Counts bulk transfers in both directions. With a cut whose first is 5, transfers 1 to 5 pass and
// the sixth finds transfers_ at 5 and trips it. cut_ then stays set, and the notify releases reads
// that are already waiting.
bool Scanner::countTransfer() {
    if (cut_) return false;
    if (const Fault* cut = findFault(FaultKind::Cut); cut && transfers_ >= cut->first) {
        cut_ = true;
        logLine("! connection cut after " + std::to_string(transfers_) + " transfers");
        changed_.notify_all();
        return false;
    }
    ++transfers_;
    return true;
}

// Ignores the count, so kinds looked up this way stay in force for as long as they are listed; of
// several entries of one kind the first one wins. The pointer is good only while mutex_ is held,
// because addFaults can move the list.
Fault* Scanner::findFault(FaultKind kind) {
    for (Fault& f : setting_.faults)
        if (f.kind == kind) return &f;
    return nullptr;
}

// Uses up one count of the first matching entry; an entry at 0 is spent and skipped, so the next
// one of its kind takes over.
Fault* Scanner::takeFault(FaultKind kind, int opcode) {
    for (Fault& f : setting_.faults) {
        if (f.kind != kind || f.count == 0) continue;
        // An entry for any command leaves 0xFF out, so that the host can still fetch the sense
        // bytes after a scripted error. A fault on 0xFF must name that opcode.
        if (f.opcode == opcode || (f.opcode == kAnyCommand && opcode != 0xFF)) {
            --f.count;
            return &f;
        }
    }
    return nullptr;
}

std::int32_t Scanner::claim() {
    std::lock_guard lock(mutex_);
    if (findFault(FaultKind::Claimed)) {
        logLine("! claim refused: the interface is held by another client");
        return QL_SIM_BUSY;
    }
    claimed_ = true;
    return QL_SIM_OK;
}

std::int32_t Scanner::bulkOut(const std::uint8_t* data, std::uint32_t length) {
    std::lock_guard lock(mutex_);
    if (!countTransfer()) return QL_SIM_NO_DEVICE;
    // Comes before the look at data[0], which an empty transfer does not have. The transfer has
    // already been counted.
    if (length == 0) return QL_SIM_OK;
    // '<' is no opcode in the table, so at a command boundary it marks a document. While input_
    // holds part of a command, the same byte is ordinary data. A document must arrive whole in one
    // transfer, as nothing is gathered here.
    if (input_.empty() && data[0] == '<') {
        answerDocument(std::string(reinterpret_cast<const char*>(data), length));
        return QL_SIM_OK;
    }
    input_.insert(input_.end(), data, data + length);
    takeBinary();
    return QL_SIM_OK;
}

std::int32_t Scanner::bulkIn(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received,
                             std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    *received = 0;
    if (!countTransfer()) return QL_SIM_NO_DEVICE;
    // Numbers reads from 1, failed ones included. A fault with first 3 and count 2 hits reads 3
    // and 4; subtracting, rather than adding first and count, cannot overflow. The pending reply
    // is left untouched for a later read.
    const std::uint32_t read = ++reads_;
    for (const Fault& f : setting_.faults)
        if (f.kind == FaultKind::ReadFail && read >= f.first && read - f.first < f.count) {
            logLine("! read " + std::to_string(read) + " failed");
            return QL_SIM_STALL;
        }
    // Remembers the abort count at the start, so an abort ends reads already under way but not one
    // that begins after it.
    const std::uint64_t generation = aborts_[QL_SIM_EP_BULK_IN];
    // Under a mute fault pending bytes do not wake the read; only a timeout, abort, cut or close
    // ends it.
    const bool mute = findFault(FaultKind::Mute) != nullptr;
    auto ready = [&] {
        return closing_ || cut_ || aborts_[QL_SIM_EP_BULK_IN] != generation || (!mute && pendingBytes() != 0);
    };
    // A timeout of 0 means no limit.
    const ns::Clock::Duration limit =
        timeoutMs ? ns::Clock::Duration(std::chrono::milliseconds(timeoutMs)) : ns::Clock::kForever;
    ++waiting_;
    const bool arrived = ns::currentClock().waitFor(changed_, lock, limit, ready);
    --waiting_;
    if (!arrived) {
        logLine("! read " + std::to_string(read) + " timed out after " + std::to_string(timeoutMs) + " ms");
        return QL_SIM_TIMEOUT;
    }
    // Tested before any data is taken: a cut, close or abort wins over bytes that are ready, and
    // those bytes stay pending.
    if (cut_) return QL_SIM_NO_DEVICE;
    if (closing_ || aborts_[QL_SIM_EP_BULK_IN] != generation) return QL_SIM_ABORTED;
    if (notBefore_) {
        // A paced chunk: the read waits out the scanner's time, but an abort or a close still ends it.
        const ns::Clock::TimePoint at = *notBefore_;
        // Cleared before the wait, which lets go of the mutex, so the delay is served once and not
        // repeated by the next read.
        notBefore_.reset();
        const ns::Clock::TimePoint now = ns::currentClock().now();
        if (now < at) {
            ++waiting_;
            ns::currentClock().waitFor(changed_, lock, at - now,
                                       [&] { return closing_ || cut_ || aborts_[QL_SIM_EP_BULK_IN] != generation; });
            --waiting_;
            if (cut_) return QL_SIM_NO_DEVICE;
            if (closing_ || aborts_[QL_SIM_EP_BULK_IN] != generation) return QL_SIM_ABORTED;
        }
    }
    // Counted only now, because the mutex was released during the waits and the pending reply may
    // have changed. The smallest limit wins: capacity 4096, 10000 left and a piece limit of 512
    // give 512 bytes; a piece limit of 0 means none.
    const std::uint64_t left = pendingBytes();
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>({capacity, left, pieceLimit_ ? pieceLimit_ : left}));
    takePending(buffer, n);
    *received = static_cast<std::uint32_t>(n);
    return QL_SIM_OK;
}

// Serves a reply in three stretches: stored bytes, then image bytes copied from the page on
// demand, then 0xA5 padding. With 8 stored and 60 image bytes owed, n = 100 takes 8, 60 and 32. n
// must not exceed what is pending, since whatever the first two cannot supply is charged to
// owedPad_.
void Scanner::takePending(std::uint8_t* buffer, std::size_t n) {
    const std::size_t head = std::min(n, pending_.size());
    std::copy_n(pending_.begin(), head, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head));
    const auto image = static_cast<std::size_t>(std::min<std::uint64_t>(n - head, owedImage_));
    if (image) page_->copyRange(owedFrom_, image, buffer + head);
    owedFrom_ += image;
    owedImage_ -= image;
    const std::size_t pad = n - head - image;
    std::fill_n(buffer + head + image, pad, std::uint8_t{0xA5});
    owedPad_ -= static_cast<std::uint32_t>(pad);
}

// Not counted as a transfer, so it cannot trip a scripted cut, though it ends when one happens.
// There is no timeout.
std::int32_t Scanner::interruptIn(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received) {
    std::unique_lock lock(mutex_);
    *received = 0;
    if (cut_) return QL_SIM_NO_DEVICE;
    const std::uint64_t generation = aborts_[QL_SIM_EP_INTERRUPT_IN];
    // A read waits for the next scripted record, or until it is ended.
    ++waiting_;
    ns::currentClock().waitFor(changed_, lock, ns::Clock::kForever, [&] {
        return closing_ || cut_ || aborts_[QL_SIM_EP_INTERRUPT_IN] != generation || !interrupts_.empty();
    });
    --waiting_;
    if (cut_) return QL_SIM_NO_DEVICE;
    if (closing_ || aborts_[QL_SIM_EP_INTERRUPT_IN] != generation) return QL_SIM_ABORTED;
    const Bytes record = std::move(interrupts_.front());
    // The record is removed whole: bytes beyond the caller's capacity are dropped, not kept for
    // the next read, while the log shows all of them.
    interrupts_.pop_front();
    const std::size_t n = std::min<std::size_t>(capacity, record.size());
    std::copy_n(record.begin(), n, buffer);
    *received = static_cast<std::uint32_t>(n);
    logLine("< interrupt " + hex(record.data(), record.size()));
    return QL_SIM_OK;
}

// Raises the endpoint's count instead of setting a flag, so nothing has to be reset before the
// next read.
void Scanner::abort(std::uint8_t endpoint) {
    std::lock_guard lock(mutex_);
    ++aborts_[endpoint];
    changed_.notify_all();
}

std::int32_t Scanner::controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t, std::uint16_t,
                                std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received) {
    std::lock_guard lock(mutex_);
    *received = 0;
    if (cut_) return QL_SIM_NO_DEVICE;
    // 0xA1 with request 0 is the printer class's GET_DEVICE_ID; anything else stalls.
    if (requestType != 0xA1 || request != 0) {
        logLine("! control request " + hexByte(requestType) + " " + hexByte(request) + " not supported");
        return QL_SIM_STALL;
    }
    // The length prefix counts its own two bytes, high byte first: an ID of 98 characters is
    // announced as 100, bytes 00 64.
    const std::size_t total = model_.deviceId.size() + 2;
    Bytes id;
    id.push_back(static_cast<std::uint8_t>(total >> 8));
    id.push_back(static_cast<std::uint8_t>(total));
    id.insert(id.end(), model_.deviceId.begin(), model_.deviceId.end());
    const std::size_t n = std::min<std::size_t>(capacity, id.size());
    std::copy_n(id.begin(), n, buffer);
    *received = static_cast<std::uint32_t>(n);
    logLine("control GET_DEVICE_ID " + std::to_string(n) + " bytes");
    return QL_SIM_OK;
}

void Scanner::addFaults(const std::vector<Fault>& faults) {
    std::lock_guard lock(mutex_);
    // Appended at the end, so entries already listed are used up first.
    setting_.faults.insert(setting_.faults.end(), faults.begin(), faults.end());
    queueInterrupts();
}

QlSimState Scanner::state() {
    std::lock_guard lock(mutex_);
    QlSimState s{};
    s.lampOn = lamp_;
    s.reserved = reserved_;
    s.lockMode = lockMode_;
    s.releaseFlag = releaseFlag_;
    s.jobOpen = jobOpen_;
    s.modeShifted = modeShifted_;
    std::copy(std::begin(hostError_), std::end(hostError_), s.hostError);
    s.commands = commands_;
    s.readsWaiting = waiting_;
    return s;
}

std::string Scanner::log() {
    std::lock_guard lock(mutex_);
    return log_;
}

// Takes as many whole commands as input_ holds. Commands may be split over several writes or
// joined in one, and the rest stays for the next write.
void Scanner::takeBinary() {
    while (input_.size() >= 16) {
        const Command* c = findCommand(input_[0]);
        const std::uint32_t length = bigEndian32(&input_[12]);
        // The declared length is checked before any data is awaited, so a wrong one is answered at
        // once instead of leaving the host waiting.
        if (!c || (c->length != 0 && length != c->length) || (c->data == Data::None && length != 0)) {
            // The stream cannot be framed any further: drop it and answer the block.
            const Bytes block(input_.begin(), input_.begin() + 16);
            input_.clear();
            ++commands_;
            logLine("> " + hex(block.data(), block.size()));
            if (!c)
                replyError(5, 0x20, 0x00, "unknown command");
            else
                replyError(5, 0x24, 0x00, "wrong data length");
            return;
        }
        std::size_t size = 16;
        // Only write data follows in the stream; for a read, the length describes the reply. An
        // 0xD8 command takes 16 + 56 = 72 bytes, an 0xF3 command just 16.
        if (c->data == Data::Write) {
            size += length;
            if (input_.size() < size) return;  // the write data is still to come
        }
        const Bytes command(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(size));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(size));
        answerCommand(command);
    }
}

Scanner::Bytes Scanner::header(std::uint16_t word, std::uint8_t reason) const {
    // At least 4 bytes even if the model states fewer, because the reason is stored at index 3.
    Bytes h(std::max<std::size_t>(model_.headerLength, 4), 0);
    h[0] = static_cast<std::uint8_t>(word >> 8);
    h[1] = static_cast<std::uint8_t>(word);
    h[3] = reason;
    return h;
}

void Scanner::reply(Bytes bytes) {
    if (pendingBytes() != 0) logLine("! dropped " + std::to_string(pendingBytes()) + " unread reply bytes");
    pending_ = std::move(bytes);
    // A new reply starts with no image, padding or piece limit, so code that wants them has to set
    // them after this call.
    owedImage_ = owedPad_ = 0;
    pieceLimit_ = 0;
    changed_.notify_all();
}

// The reply carries only the error word; the three sense bytes are kept for the host to fetch with
// 0xFF, and a later error overwrites them.
void Scanner::replyError(std::uint8_t key, std::uint8_t code, std::uint8_t qualifier, const char* why) {
    sense_[0] = key;
    sense_[1] = code;
    sense_[2] = qualifier;
    logLine("< error " + hexByte(key) + "/" + hexByte(code) + "/" + hexByte(qualifier) + " (" + why + ")");
    reply(header(kError));
}

// The order of checks matters: class and mode shift come first, then scripted faults, then the
// checksum. A command refused by an early check uses up no fault.
void Scanner::answerCommand(const Bytes& command) {
    ++commands_;
    const std::uint8_t opcode = command[0];
    // Dereferenced without a test: takeBinary passes on only commands found in the table.
    const Command& c = *findCommand(opcode);
    std::string line = "> " + hex(command.data(), 16);
    if (command.size() > 16) line += " +" + std::to_string(command.size() - 16) + " data";
    logLine(line);

    // Outside a job a mode shift covers one command; inside one it lasts until the release.
    struct ShiftEnds {
        // Does its work in the destructor so that each return below, errors included, ends the
        // shift.
        Scanner& s;
        ~ShiftEnds() {
            if (s.model_.xmlDocuments && !s.jobOpen_) s.modeShifted_ = false;
        }
    } shiftEnds{*this};

    // 0xFF is accepted with either command class, although its table row names only one.
    const bool classOk = opcode == 0xFF ? (command[1] == 0x20 || command[1] == 0x80) : command[1] == c.classByte;
    if (!classOk) return replyError(5, 0x24, 0x00, "wrong command class");
    if (model_.xmlDocuments && !modeShifted_) return replyError(5, 0x2C, 0x00, "no ModeShift before the command");

    if (const Fault* f = takeFault(FaultKind::Busy, opcode)) {
        logLine("< busy " + hexByte(f->reason));
        return reply(header(kBusy, f->reason));
    }
    if (const Fault* f = takeFault(FaultKind::StatusWord, opcode)) {
        logLine("< status " + hexByte(static_cast<std::uint8_t>(f->word >> 8)) +
                hexByte(static_cast<std::uint8_t>(f->word)));
        return reply(header(f->word));
    }
    if (const Fault* f = takeFault(FaultKind::Error, opcode))
        return replyError(f->sense[0], f->sense[1], f->sense[2], "scripted");
    const Fault* shortened = takeFault(FaultKind::Short, opcode);
    const std::uint32_t shortLength = shortened ? shortened->length : 0;

    if (opcode == 0xD4 || opcode == 0xD9) return answerRawData(command);

    if (c.data == Data::Write) {
        // The bytes from checksumStart to the end of the data must add up to 0 modulo 256. If the
        // others sum to 0xF0, the check byte has to be 0x10.
        std::uint8_t sum = 0;
        for (std::size_t i = model_.checksumStart; i < command.size(); ++i)
            sum = static_cast<std::uint8_t>(sum + command[i]);
        if (sum != 0) return replyError(5, 0x26, 0x00, "checksum");
    }

    Bytes r = header(kGood);
    const std::size_t dataStart = r.size();
    if (c.data == Data::Read) r.resize(dataStart + c.length, 0);
    // Points into r, so r must not be resized before the switch is done. For a command without
    // read data it points at the end and must not be written through.
    std::uint8_t* d = r.data() + dataStart;
    switch (opcode) {
    case 0xDB:
        reserved_ = true;
        lockMode_ = command[3];
        break;
    case 0xDF: std::copy_n(command.begin() + 16, 3, hostError_); break;
    case 0xEB:
        // The clock text, for tests that check what the host sent.
        logLine("  clock " + std::string(reinterpret_cast<const char*>(&command[16]),
                                         strnlen(reinterpret_cast<const char*>(&command[16]), 19)));
        break;
    case 0xEC:
        d[0] = 0;  // no button pressed
        break;
    case 0xEF:
        reserved_ = false;
        releaseFlag_ = command[6];
        // A release ends the shift even inside an open job, so a further ModeShift is needed
        // before the next command on a model with XML documents.
        modeShifted_ = false;
        break;
    case 0xF6:
        std::copy_n(command.begin() + 16, 16, setting_.deviceSettings);
        logLine("  data " + hex(command.data() + 16, 16));
        break;
    case 0xF7: std::copy_n(setting_.deviceSettings, 16, d); break;
    case 0xFF:
        // Laid out as SCSI fixed-format sense data: key in byte 2, code and qualifier in bytes 12
        // and 13. Fetching clears them, so a second 0xFF reports no error.
        d[0] = 0x70;
        d[2] = sense_[0];
        d[7] = 10;
        d[12] = sense_[1];
        d[13] = sense_[2];
        std::fill(std::begin(sense_), std::end(sense_), 0);
        break;
    default:
        // For a refusal nothing is sent here, so answerScanSetup must have replied itself; when it
        // answers, it fills d and the good reply goes out below.
        switch (answerScanSetup(command, d)) {
        case SetupAnswer::NotMine: return replyError(5, 0x20, 0x00, "command not simulated");
        case SetupAnswer::Refused: return;
        case SetupAnswer::Answered: break;
        }
    }
    // Shortens header and data together. A length at or above the full size changes nothing.
    if (shortened && shortLength < r.size()) {
        logLine("< short " + std::to_string(shortLength) + " of " + std::to_string(r.size()));
        r.resize(shortLength);
    } else {
        logLine("< good " + std::to_string(r.size()));
    }
    reply(std::move(r));
}

void Scanner::answerDocument(const std::string& text) {
    ++commands_;
    if (!model_.xmlDocuments) {
        logLine("> document of " + std::to_string(text.size()) + " bytes");
        return replyError(5, 0x20, 0x00, "this model takes no XML documents");
    }
    const std::string common = prefixFor(text, QL_SIM_NS_COMMON);
    const std::string vendor = prefixFor(text, QL_SIM_NS_VENDOR);
    const std::string operation = common.empty() ? "" : elementText(text, common + ":operation").value_or("");
    const std::string jobId = common.empty() ? "" : elementText(text, common + ":jobID").value_or("");
    std::string op = operation;
    // Vendor commands share one operation name, so ModeShift is recognised by its inner element
    // and treated as an operation of its own from here on, also when faults are matched.
    if (operation == "VendorCmd" && !vendor.empty() && elementText(text, vendor + ":ktoperation") == "ModeShift")
        op = "ModeShift";
    logLine("> xml " + (op.empty() ? std::string("?") : op) + " job \"" + jobId + "\"");

    if (common.empty() || text.find("servicetype=\"scan\"") == std::string::npos)
        return replyDocument(op, "", "ParameterError");
    // Handled before any state changes: a StartJob refused here leaves no job open. An entry with
    // an empty operation applies to whichever comes next.
    for (Fault& f : setting_.faults)
        if (f.kind == FaultKind::Ng && f.count > 0 && (f.operation.empty() || f.operation == op)) {
            --f.count;
            return replyDocument(op, "", f.text);
        }
    if (op == "StartJob") {
        if (jobOpen_) return replyDocument(op, "", "SequenceError");
        jobOpen_ = true;
        char id[16];
        // Gives each job its own number, padded to eight digits: 00004242 for the first, 00004243
        // for the second.
        std::snprintf(id, sizeof id, "%08u", 4242u + jobsStarted_++);
        jobId_ = id;
        return replyDocument(op, jobId_, "");
    }
    if (op == "EndJob") {
        if (!jobOpen_) return replyDocument(op, "", "SequenceError");
        if (jobId != jobId_) return replyDocument(op, "", "IllegalJobID");
        jobOpen_ = false;
        // The shift belongs to the job, so it ends with it.
        modeShifted_ = false;
        return replyDocument(op, "", "");
    }
    if (op == "ModeShift") {
        // Outside a job the ID is not looked at; the shift then covers a single command.
        if (jobOpen_ && jobId != jobId_) return replyDocument(op, "", "IllegalJobID");
        modeShifted_ = true;
        return replyDocument(op, "", "");
    }
    replyDocument(op, "", "NotSupportedOperation");
}

// An empty detail means success: the response is OK and the detail element is left out. Any other
// detail turns it into NG.
void Scanner::replyDocument(const std::string& operation, const std::string& jobId, const std::string& detail) {
    // The faults let a test check that the host resolves the namespace rather than expecting a
    // fixed prefix, and that it copes with blank lines ahead of the XML declaration.
    std::string p = "ivec";
    if (const Fault* f = findFault(FaultKind::XmlPrefix)) p = f->text;
    std::string doc;
    if (findFault(FaultKind::XmlJunk)) doc += "\r\n\r\n";
    const std::string response = responseOf(operation);
    doc += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
    doc += "<cmd xmlns:" + p + "=\"" QL_SIM_NS_COMMON "\">";
    doc += "<" + p + ":contents><" + p + ":operation>" + response + "</" + p + ":operation>";
    doc += "<" + p + ":param_set servicetype=\"scan\">";
    if (!jobId.empty()) doc += "<" + p + ":jobID>" + jobId + "</" + p + ":jobID>";
    doc += "<" + p + ":response>" + (detail.empty() ? "OK" : "NG") + "</" + p + ":response>";
    if (!detail.empty()) doc += "<" + p + ":response_detail>" + detail + "</" + p + ":response_detail>";
    doc += "</" + p + ":param_set></" + p + ":contents></cmd>";
    logLine("< xml " + response + (detail.empty() ? " OK" : " NG " + detail) + (jobId.empty() ? "" : " " + jobId));
    reply(Bytes(doc.begin(), doc.end()));
}

}  // namespace sim
