// One simulated scanner: the device side of the command protocol.
//
// Bulk out takes command blocks (16 bytes, then the write data of write commands) and XML job
// documents (a write that begins with "<"); each complete command makes one reply that bulk in
// hands out. The scanner keeps its lamp, reserve, job and mode-shift state, checks write-data
// checksums, answers a failed command's detail with the error-detail command (0xFF), and applies
// the setting's scripted deviations. Every exchange goes into the log.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/clock.h"
#include "sim/ql_sim.h"
#include "sim/sim_model.h"
#include "sim/sim_raw_data.h"
#include "sim/sim_setting.h"

namespace sim {

class Scanner {
public:
    Scanner(const Model& model, Setting setting);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Every call below runs between enter() and leave(); enter() answers false once closing.
    bool enter();
    void leave();
    // Ends the waiting reads and waits until every call has left.
    void shutdown();

    std::int32_t claim();
    std::int32_t bulkOut(const std::uint8_t* data, std::uint32_t length);
    std::int32_t bulkIn(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received, std::uint32_t timeoutMs);
    std::int32_t interruptIn(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received);
    void abort(std::uint8_t endpoint);
    std::int32_t controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* received);

    void addFaults(const std::vector<Fault>& faults);
    QlSimState state();
    std::string log();

private:
    using Bytes = std::vector<std::uint8_t>;

    // All below under mutex_.
    void logLine(const std::string& line);
    bool countTransfer();  // false once the connection is cut
    Fault* takeFault(FaultKind kind, int opcode);
    Fault* findFault(FaultKind kind);
    void takeBinary();
    void answerCommand(const Bytes& command);
    void answerDocument(const std::string& text);
    void reply(Bytes bytes);
    Bytes header(std::uint16_t word, std::uint8_t reason = 0) const;
    void replyError(std::uint8_t key, std::uint8_t code, std::uint8_t qualifier, const char* why);
    void replyDocument(const std::string& operation, const std::string& jobId, const std::string& detail);
    // The scan set-up commands (sim_scan_setup.cpp); `d` is the reply's data area.
    enum class SetupAnswer { NotMine, Answered, Refused };
    SetupAnswer answerScanSetup(const Bytes& command, std::uint8_t* d);
    // The start (0xD9) and read (0xD4) commands of the image side (sim_raw_data.cpp).
    void answerRawData(const Bytes& command);
    // The page of a start: its scene's window rendered through `tone` (the tone table in force at
    // the start); null, or why the start is refused.
    const char* makePage(const RawPage::Window& w, std::uint8_t source, const ScanSetupState& tone);
    // The deferred start's page made now and logged (`when` ends the log line); null, or why it
    // cannot be made (the start stays deferred).
    const char* makeDeferredStartPage(const char* when);
    // The page of a start put off to the first read; false when it replied the start's refusal.
    bool makeDeferredPage();
    // The same page made on the render library's loading thread as soon as the library is loaded,
    // while the driver still waits out its start delay; a page that cannot be made is left to the
    // first read, which replies the refusal. Takes mutex_ itself.
    void makePageAhead();
    // Interrupt items of the faults into interrupts_ (sim_interrupts.cpp).
    void queueInterrupts();

    const Model& model_;
    Setting setting_;
    std::FILE* logFile_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool closing_ = false;
    std::map<std::uint8_t, std::uint64_t> aborts_;  // abort generation per endpoint

    bool claimed_ = false;
    bool cut_ = false;
    std::uint32_t transfers_ = 0;
    std::uint32_t reads_ = 0;
    Bytes input_;    // bytes of a command still arriving
    Bytes pending_;  // the reply not yet read (a data chunk's: its header)
    // A data chunk's image is taken from the page as the reads ask for it, straight into their
    // buffers: after pending_ the reply still holds owedImage_ bytes of the page from owedFrom_,
    // then owedPad_ pad bytes.
    std::uint64_t owedFrom_ = 0, owedImage_ = 0;
    std::uint32_t owedPad_ = 0;
    std::uint64_t pendingBytes() const { return pending_.size() + owedImage_ + owedPad_; }
    void takePending(std::uint8_t* buffer, std::size_t n);
    std::uint8_t sense_[3] = {};

    std::uint8_t lamp_ = 0;
    bool reserved_ = false;
    std::uint8_t lockMode_ = 0;
    std::uint8_t releaseFlag_ = 0;
    std::uint8_t hostError_[3] = {};
    bool jobOpen_ = false;
    std::string jobId_;
    std::uint32_t jobsStarted_ = 0;
    bool modeShifted_ = false;
    std::uint32_t commands_ = 0;
    std::uint32_t waiting_ = 0;  // reads waiting now
    std::string log_;
    ScanSetupState setup_;
    std::optional<Image> image_;
    std::optional<Image> document_;    // "document=": the image placed on the platen
    std::uint32_t truthsWritten_ = 0;  // starts that wrote a "truth=" file
    std::unique_ptr<RawPage> page_;
    struct DeferredStart {
        RawPage::Window window;
        std::uint8_t source;
    };
    std::optional<DeferredStart> deferredStart_;  // a start whose page is made at the first read
    ScanSetupState deferredTone_;                 // its tone table as the start found it
    // The loading thread's way back to this scanner: it may run after the scanner is gone.
    struct AheadLink {
        std::mutex lock;
        Scanner* scanner;  // under lock; null once the scanner is destroyed
    };
    std::shared_ptr<AheadLink> ahead_;
    std::uint32_t referencesWritten_ = 0;
    std::uint32_t sheetsTaken_ = 0;  // feeder sheets scanned so far ("feeder=")
    bool lastSheet_ =
        false;  // the page being sent is the feeder's last sheet  // starts that wrote a "reference=" file
    std::uint32_t emptyLeft_ = 0;   // empty read replies before the next data chunk
    std::uint32_t pieceLimit_ = 0;  // the reply is read in pieces of this size (0: whole)
    // "raw=pace:MS": the pending data chunk is not handed out before this time.
    std::optional<ns::Clock::TimePoint> notBefore_;
    std::deque<Bytes> interrupts_;  // interrupt records not yet read
};

}  // namespace sim
