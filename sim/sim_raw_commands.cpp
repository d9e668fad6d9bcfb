// The start (0xD9) and read (0xD4) commands of the simulated scanner: a page of raw sensor data
// handed out in chunks, with the deviations of the "raw=" setting.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sim/sim_raw_data.h"
#include "sim/sim_scanner.h"
#include "sim/sim_scene_page.h"
#include "sim/sim_scene_renderer.h"

namespace sim {

namespace {

constexpr std::uint16_t kGoodWord = 0x0606;
constexpr std::uint16_t kBusyWord = 0x1414;

std::uint32_t big32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The n-th reference file (from 0): the path itself, then "-2", "-3", ... before the suffix.
std::string referenceName(const std::string& path, std::uint32_t n) {
    if (n == 0) return path;
    // The suffix starts at the last dot, provided that dot comes after the last slash. So
    // "out/page.pgm" with n = 1 becomes "out/page-2.pgm", while "run.d/page" has its dot in the
    // directory and becomes "run.d/page-2".
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(n + 1) + path.substr(at);
}

// A binary PNM of the document lines (16-bit samples go big-endian, as PNM keeps them).
bool writeReference(const std::string& path, std::vector<std::uint8_t> data, const RawPage::Window& w) {
    // The data comes by value because 16-bit samples are swapped in place. They arrive in the
    // host's order; reading each as a number and storing its high byte first gives big-endian on
    // either kind of host.
    const bool wide = w.bits == 16 || w.bits == 48;
    const bool colour = w.bits == 24 || w.bits == 48;
    if (wide)
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            std::uint16_t v;
            std::memcpy(&v, &data[i], 2);
            data[i] = static_cast<std::uint8_t>(v >> 8);
            data[i + 1] = static_cast<std::uint8_t>(v);
        }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    std::fprintf(f.get(), "P%c\n%u %u\n%u\n", colour ? '6' : '5', w.width, w.lines, wide ? 65535u : 255u);
    // The flush is part of the success test because the closing of the file, done by the pointer's
    // deleter, reports nothing back.
    return std::fwrite(data.data(), 1, data.size(), f.get()) == data.size() && std::fflush(f.get()) == 0;
}

// Adapts applyGamma() to the plain callback that the page and the renderer take; s must point to a
// ScanSetupState.
std::uint16_t startTone(const void* s, std::uint16_t v) {
    return applyGamma(*static_cast<const ScanSetupState*>(s), v);
}

}  // namespace

// Builds page_ for a window and returns null, or returns the reason and leaves page_ as it was.
// The tone parameter serves the scene's rendering. A page without a scene takes its tone table
// from setup_ in the RawPage constructor, while a page with one makes no such table, as its lines
// come toned already.
const char* Scanner::makePage(const RawPage::Window& w, std::uint8_t source, const ScanSetupState& tone) {
    const RawDataSetting& raw = setting_.rawData;
    const SceneSetting& shown = setting_.scene;
    std::shared_ptr<const SceneLines> lines;
    if (shown.given()) {
        std::string why;
        const SceneRenderCalls* renderer = sceneRenderer(&why);
        if (!renderer) {
            logLine("! " + why);
            return "the page renderer cannot be loaded";
        }
        std::shared_ptr<const scene::Scene> platen;
        std::optional<PlacedDocument> placed;
        // Exactly one of the two is filled: a document file placed on the page, or a named scene.
        if (document_) {
            placed.emplace(*document_, shown.documentDpi);
        } else {
            platen = renderer->makeScene(shown, w.sheet);
            if (!platen) return "no such scene";
        }
        lines = renderer->render(platen, placed, w, planesFor(w.bits, source), startTone, &tone);
        if (!lines) return "the scene cannot show this window";
        // The counter moves on even when writing fails, so the number in a file name still tells
        // which truth it belongs to. A failed write is logged and does not fail the scan.
        if (platen && !shown.truthPath.empty()) {
            const std::string path = referenceName(shown.truthPath, truthsWritten_++);
            std::string error;
            if (!renderer->writeTruth(*platen, path, &error)) logLine("! truth " + path + " not written: " + error);
        }
    }
    // A sensor layout from the setting wins over the model's table, and a model without a table
    // uses the setting's defaults. The page keeps a pointer to the image, so image_ must stay in
    // place as long as the page does.
    page_ = std::make_unique<RawPage>(raw,
                                      raw.sensorGiven || !model_.table
                                          ? raw.sensor
                                          : layoutFromTable(*model_.table, source, w.xResolution, w.yResolution),
                                      image_ ? &*image_ : nullptr, w, startTone, &setup_, raw.holderWindow, lines);
    return nullptr;
}

// Needs deferredStart_ to be set. On failure the deferral stays, and the two callers differ in
// what they do then: makePageAhead() leaves it for the first read, makeDeferredPage() drops it and
// answers with the error.
const char* Scanner::makeDeferredStartPage(const char* when) {
    if (const char* why = makePage(deferredStart_->window, deferredStart_->source, deferredTone_)) return why;
    deferredStart_.reset();
    logLine("  (page of " + std::to_string(page_->totalBytes()) + " raw bytes" + when + ")");
    return nullptr;
}

// Runs on the loading thread, hence the lock. The result is ignored on purpose: after a failure
// deferredStart_ is still set, so the first read tries again and gives the driver the reason.
void Scanner::makePageAhead() {
    std::lock_guard lock(mutex_);
    // Called once the library's load has ended: asking for the renderer does not wait, and a
    // renderer that failed to load is the first read's to report.
    if (!deferredStart_ || closing_ || !sceneRenderer()) return;
    makeDeferredStartPage(", made while the driver waits");
}

// True when there was nothing to make or the page is made. After a failure the deferral is gone
// and page_ is still null, so a further read is answered as a read without a started scan.
bool Scanner::makeDeferredPage() {
    if (!deferredStart_) return true;
    if (const char* why = makeDeferredStartPage("")) {
        deferredStart_.reset();
        replyError(5, 0x24, 0x00, why);
        return false;
    }
    return true;
}

// Answers a start by preparing page_ or deferring it, and a read by announcing the next chunk. A
// read replies with a header and an 8-byte block; the pixel bytes are not copied here but noted as
// owed, by offset and length, for the transfers that follow.
void Scanner::answerRawData(const Bytes& command) {
    RawDataSetting& raw = setting_.rawData;
    if (command[0] == 0xD9) {
        const ScanRequest& q = setup_.request;
        if (!q.valid) return replyError(5, 0x2C, 0x00, "start without a scan request");
        if (!raw.imagePath.empty() && !image_) {
            std::string error;
            image_ = readPnm(raw.imagePath, error);
            if (!image_) {
                logLine("! " + error);
                return replyError(5, 0x24, 0x00, "image not readable");
            }
        }
        RawPage::Window w;
        w.left = q.left;
        w.top = q.top;
        w.width = q.width;
        w.lines = q.lines;
        if (q.source == 2 && setting_.sheetsGiven) {
            // The next sheet is pulled in; an empty feeder has none to scan.
            if (sheetsTaken_ >= setting_.sheets) return replyError(3, 0x3A, 0x00, "feeder empty");
            // Sheets count from 1, so a sheet of 0 in the window means that none was fed.
            w.sheet = ++sheetsTaken_;
            if (setting_.sheetLines) w.lines = std::min(w.lines, setting_.sheetLines);
        }
        w.xResolution = q.xResolution;
        w.yResolution = q.yResolution;
        w.bits = q.bitsPerPixel;
        w.lensValue = setting_.unit.revision.value_or(model_.revision);
        const SceneSetting& shown = setting_.scene;
        // A new start replaces one still waiting for its page, so the loading thread cannot make
        // the older page afterwards.
        deferredStart_.reset();
        // The window includes the sheet number, so the next fed sheet gets a page of its own even
        // when its area is the same.
        if (raw.memory && page_ && page_->sameWindow(w)) {
            page_->rewind();
        } else {
            // Dropped before the steps that can fail, so a read after a failed start does not get
            // the previous page.
            page_.reset();
            if (shown.given() && !shown.documentPath.empty() && !document_) {
                std::string error;
                document_ = readPnm(shown.documentPath, error);
                if (!document_) {
                    logLine("! " + error);
                    return replyError(5, 0x24, 0x00, "document not readable");
                }
            }
            // The first start that shows a scene: its renderer's libraries load while the driver
            // waits out its start delay, and its page is made on their loading thread right after,
            // or at the first read when that comes first, with the tone table of this start.
            // Whatever the start itself writes (truth, reference) waits.
            const bool refused = w.width && w.lines && (!w.xResolution || !w.yResolution);
            if (shown.given() && !refused && shown.truthPath.empty() && raw.referencePath.empty() &&
                !sceneRendererReady()) {
                // A copy, because later commands may change setup_ before the page is made.
                deferredTone_ = setup_;
                deferredStart_ = DeferredStart{w, q.source};
                // The callback may run after the scanner has gone, so it holds the shared link and
                // not the scanner itself. It takes the link's lock first and mutex_ inside
                // makePageAhead(); code that holds mutex_ must not wait for the link's lock, or
                // the two threads could block each other.
                loadSceneRendererAhead([link = ahead_] {
                    std::lock_guard guard(link->lock);
                    if (link->scanner) link->scanner->makePageAhead();
                });
            } else {
                if (const char* why = makePage(w, q.source, setup_)) return replyError(5, 0x24, 0x00, why);
            }
        }
        emptyLeft_ = raw.empty;
        // With three sheets the third start sets this, and the end of that page then reports the
        // end of the job.
        lastSheet_ = w.sheet != 0 && sheetsTaken_ >= setting_.sheets;
        // A start with a reference path is not deferred, so page_ is set here.
        if (!raw.referencePath.empty()) {
            // A test's reference is small; a page far larger is not written.
            const std::string path = referenceName(raw.referencePath, referencesWritten_++);
            if (page_->totalBytes() > (std::uint64_t{1} << 28) ||
                !writeReference(path,
                                RawPage::document(image_ ? &*image_ : nullptr, w, startTone, &setup_, raw.holderWindow,
                                                  page_->scene()),
                                w))
                logLine("! reference " + path + " not written");
        }
        logLine("< good " + std::to_string(model_.headerLength) + " (start, " +
                (page_ ? std::to_string(page_->totalBytes()) + " raw bytes)"
                       : std::string("its page made at the first read)")));
        return reply(header(kGoodWord));
    }

    // 0xD4: the next chunk.
    if (!makeDeferredPage()) return;
    if (!page_) return replyError(5, 0x2C, 0x00, "read without a started scan");
    const std::uint64_t lines = page_->linesSent();
    // Cleared before the answer, so it happens once. No bytes are skipped, and the repeated read
    // gets the chunk this one would have had. A value of 0 strikes at the first read.
    if (raw.busyAfter && lines >= *raw.busyAfter) {
        raw.busyAfter.reset();
        logLine("< busy 21 (after " + std::to_string(lines) + " lines)");
        return reply(header(kBusyWord, 0x21));
    }
    // No reply is sent; waking the waiters lets them see the cut.
    if (raw.cutAfter && lines >= *raw.cutAfter) {
        raw.cutAfter.reset();
        cut_ = true;
        logLine("! connection cut after " + std::to_string(lines) + " lines");
        changed_.notify_all();
        return;
    }
    // This read gets no answer, and a Mute item joins the fault list for what comes after.
    if (raw.muteAfter && lines >= *raw.muteAfter) {
        raw.muteAfter.reset();
        Fault mute;
        mute.kind = FaultKind::Mute;
        setting_.faults.push_back(mute);
        logLine("! silent after " + std::to_string(lines) + " lines");
        return;
    }
    const std::uint32_t asked = big32(command.data() + 12);
    // A chunk setting of 0 sets no limit of its own. The limit covers the pixel bytes and the
    // padding together: with a limit of 1000 and a pad of 16, at most 984 pixel bytes go out, and
    // a limit not above the pad gives an empty reply.
    const std::uint32_t limit = raw.chunk ? std::min(raw.chunk, asked) : asked;
    std::uint64_t image = 0;
    if (emptyLeft_ > 0 || page_->done()) {
        if (emptyLeft_ > 0) --emptyLeft_;
    } else {
        image = std::min<std::uint64_t>(page_->totalBytes() - page_->sent(), limit > raw.pad ? limit - raw.pad : 0);
    }
    const std::uint32_t pad = image ? raw.pad : 0;
    Bytes r = header(kGoodWord);
    const std::size_t h = r.size();
    r.resize(h + 8, 0);
    // The chunk's bytes are the page's next ones; the reads take them from the page (takePending).
    const std::uint64_t from = page_->sent();
    // Moves the page on now, so that what is left and whether this chunk ends the page are known
    // for the status bits below. The offset saved above still finds the bytes.
    page_->skip(image);
    const std::uint64_t left = page_->totalBytes() - page_->sent();
    std::uint8_t bits = 0;
    // An ended page takes its end bits from the setting unless it was the last sheet. The page bit
    // comes earlier, when the rest fits one more chunk of this limit: with a limit of 1000 and a
    // pad of 16, from 984 bytes left downwards.
    if (page_->done())  // the last sheet ends the whole job
        bits = lastSheet_ ? 0x38 : raw.endBits;
    else if (raw.pageBit && left <= limit - std::min(limit, raw.pad))
        bits = 0x20;
    auto size = static_cast<std::uint32_t>(image + pad);
    std::uint32_t statedPad = pad;
    // States one byte more than was asked for, once; the bytes really sent stay the same.
    if (image && raw.badSize) {
        raw.badSize = false;
        size = asked + 1;
    }
    // States a padding larger than the whole chunk, once. The cap of 200 keeps the padding within
    // its single byte: a size of 5000 is stated as 200 with a padding of 201.
    if (image && raw.badPad) {
        raw.badPad = false;
        size = std::min<std::uint32_t>(size, 200);
        statedPad = size + 1;
    }
    r[h] = bits;
    r[h + 2] = static_cast<std::uint8_t>(statedPad);
    r[h + 4] = static_cast<std::uint8_t>(size >> 24);
    r[h + 5] = static_cast<std::uint8_t>(size >> 16);
    r[h + 6] = static_cast<std::uint8_t>(size >> 8);
    r[h + 7] = static_cast<std::uint8_t>(size);
    // Refilled after a chunk with data, so the set number of empty replies comes before each data
    // chunk, the first included.
    if (image) emptyLeft_ = raw.empty;
    if (image && raw.paceMs) notBefore_ = ns::currentClock().now() + std::chrono::milliseconds(raw.paceMs);
    logLine("< data " + std::to_string(size) + " bits " + std::to_string(bits));
    // Taken before r is moved into the reply.
    const std::size_t total = r.size() + image + pad;
    reply(std::move(r));
    owedFrom_ = from;
    owedImage_ = image;
    owedPad_ = pad;
    // Rounded up, so that the pieces cover everything: 1000 bytes in 3 pieces gives 334 a piece.
    if (raw.split > 1) pieceLimit_ = static_cast<std::uint32_t>((total + raw.split - 1) / raw.split);
}

}  // namespace sim
