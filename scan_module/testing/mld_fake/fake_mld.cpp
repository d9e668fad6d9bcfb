// The fake middle-level driver: the plug-in type, factory and six interface identifiers of the real
// one, all 70 slots implemented, answering from the control block's script and logging every call.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/mld/mld_interface.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/plugin/plugin_object.h"
#include "scan_module/session/device_info.h"
#include "scan_module/session/sm_codes.h"
#include "scan_module/testing/mld_fake/fake_mld_control.h"

namespace {

using fake_mld::Control;

// Plays a scanner driver from one shared control block: a test queues results, callbacks, sheets
// and abilities there, and the slot functions log their calls and answer from it. A work record,
// made by slot 3 or 34 and freed by 4 or 35, holds one session's window, cancel flag and line
// counter. A page goes through slot 31 for the window, 5 to start, 8 or 55 for each line, 48 for
// the length and 7 to stop. The lock guards the control block, not the work records, and is not
// recursive, so code that holds it must not call a helper that takes it.
constexpr cf::Uuid kType = plugin_model::uuid("B060A6A3-0DB0-437D-9BE6-869D5B288843");
constexpr cf::Uuid kFactory = plugin_model::uuid("8944F9E9-36C6-424E-9354-BA96B82AF731");

// Must stay above gFeederScripted: objects in one source file are constructed in order of
// definition, and that initializer writes into this one.
Control gControl;

// The feeder of kFeederVariable. A malformed value scripts nothing, so the child scans the platen
// and its test sees that; the counts are bounded like any outside input.
void feederFromEnvironment(Control& c) {
    const char* value = std::getenv(fake_mld::kFeederVariable);
    // Unset and empty both leave the control block as constructed.
    if (!value || !*value) return;
    constexpr std::size_t kMaxSheets = 1000;
    constexpr unsigned long kMaxLines = 1000000;
    // Collected locally and stored only after the whole text has parsed, so a bad later entry
    // leaves no half-made feeder. "100,200" gives two sheets of 100 and 200 lines; "100," is
    // refused because no digit follows the comma.
    std::deque<std::uint32_t> sheets;
    const char* p = value;
    for (;;) {
        // strtoul would skip blanks and accept a sign, so the first character has to be a digit.
        // The size test stops the list before a 1001st sheet is added.
        if (*p < '0' || *p > '9' || sheets.size() >= kMaxSheets) return;
        char* end = nullptr;
        const unsigned long lines = std::strtoul(p, &end, 10);
        // Zero is refused because a page length of 0 means "not known" to slot 48. A number too
        // big for the type comes back as the largest unsigned long and fails the same upper bound.
        if (end == p || lines == 0 || lines > kMaxLines) return;
        sheets.push_back(static_cast<std::uint32_t>(lines));
        if (*end == '\0') break;
        if (*end != ',') return;
        p = end + 1;
    }
    std::lock_guard<std::mutex> guard(c.lock);
    c.sheets = std::move(sheets);
    c.adf = 1;
    // The feeder gets the flatbed's whole area record, so its size and present flag match the
    // platen's.
    c.ability.adf = c.ability.flatbed;
    c.ability.supportMethod = 3;  // a one-sided feeder
}

// Runs while the plug-in is being loaded, so the feeder is in place before the host can call an
// exported function. The comma expression turns a void call into an initializer.
[[maybe_unused]] const bool gFeederScripted = (feederFromEnvironment(gControl), true);

// ---- the work record ----

struct Free {
    // The gamma table comes from malloc, so the unique_ptr needs free; its default deleter would
    // use delete.
    void operator()(void* p) const noexcept { std::free(p); }
};

// The window as slot 31 last set it. Width is used as pixels per line and height as lines per
// page; both lose their fraction when converted.
struct Scan {
    std::int32_t inputSource = 0, samples = 0, bits = 0;
    double width = 0, height = 0;
};

// The record behind the opaque MLDWork pointer. Cancel and status are atomic, so slot 33 can be
// called while another thread reads lines. The other fields have no lock, so calls that touch them
// on the same record must not overlap.
struct FakeWork {
    std::atomic<std::int32_t> cancel{0};
    // Holds the latest scripted result of a device call until slot 9 fetches it and sets it back
    // to 0.
    std::atomic<std::uint32_t> lastStatus{0};
    MLDCallBackFunc plain = nullptr;
    MLDCallBackWithIdFunc withId = nullptr;
    void* userData = nullptr;
    // When not 0, 16-bit samples are widened 8-bit values; slot 69 takes a tone only in this
    // state.
    std::int32_t expand16 = 0;
    // The tone taken over for this page: the widened sample's 8-bit value per channel.
    bool toneTaken = false;
    // Indexed by channel, then by the 8-bit sample before widening; valid only while toneTaken is
    // set.
    std::uint8_t tone[3][256] = {};
    // The nine values of slot 56. A first value other than 0 makes readLine deliver compressed
    // blocks in place of pixel lines.
    std::int32_t compression[9] = {};
    Scan scan;
    // linesRead is also the zero-based number of the next line. pageLines is 0 when the length is
    // not known. readSize is the size of the last compressed block until slot 47 collects it.
    std::uint32_t linesRead = 0, pageLines = 0, readSize = 0;
    std::size_t block = 0;
    // 44 bytes is what newWork copies in and slot 17 reports; slot 18 replaces the contents and
    // may change the length.
    std::vector<std::uint8_t> ag = std::vector<std::uint8_t>(44, 0);
    std::unique_ptr<std::uint16_t, Free> gamma;
    std::uint8_t deviceInfo[32] = {};
    std::string buttonName, portName;
    // The ability record and the blocks it points into.
    MLDAbilityXp current{};
    MLDAbilityXpOld older{};
    // These vectors back the pointers inside the two records and are rebuilt by slot 19, so
    // pointers from an earlier answer must not be used after a new one.
    std::vector<MLDAbilityResolution> resolutions;
    std::vector<MLDAbilityResolutionOld> resolutionsOld;
    std::vector<MLDAbilityArea> areas;
    std::vector<MLDAbilityAreaOld> areasOld;
    std::vector<std::int32_t> support;
};

// The two types are unrelated and only the pointer is cast, there and back. Null stays null, which
// the slots rely on when they test the result of fake().
MLDWork* asWork(FakeWork* w) { return reinterpret_cast<MLDWork*>(w); }
FakeWork* fake(MLDWork* w) { return reinterpret_cast<FakeWork*>(w); }

// liveWorks goes up here and down in freeWork, so it is back at its starting value once each
// record has been terminated. The control block's agData must hold at least 44 bytes.
FakeWork* newWork() {
    auto* w = new FakeWork;
    std::lock_guard<std::mutex> guard(gControl.lock);
    ++gControl.liveWorks;
    std::memcpy(w->ag.data(), gControl.agData.data(), 44);
    return w;
}

void freeWork(MLDWork** work) {
    // A null pointer or an already cleared record is ignored, so terminating the same variable
    // twice neither deletes nor counts down twice.
    if (!work || !*work) return;
    delete fake(*work);
    *work = nullptr;
    std::lock_guard<std::mutex> guard(gControl.lock);
    --gControl.liveWorks;
}

// Logs the call and answers a scripted result when one is queued for the slot.
std::optional<std::uint32_t> call(int slot, std::vector<std::int64_t> ints = {}, std::vector<double> reals = {},
                                  std::string text = {}) {
    // The lock is released on return, so a slot that needs more of the control block has to take
    // it again.
    std::lock_guard<std::mutex> guard(gControl.lock);
    gControl.calls.push_back(
        fake_mld::Call{slot, std::move(ints), std::move(reals), std::move(text), std::this_thread::get_id()});
    // Results are used up from the front, one for each call: 0 then 5 queued for a slot answer its
    // first two calls, and the third is unscripted. A queued 0 still counts as scripted and
    // differs from nullopt, so in a device sequence it skips the slot's normal work.
    auto it = gControl.results.find(slot);
    if (it == gControl.results.end() || it->second.empty()) return std::nullopt;
    const std::uint32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

// Turns a pointer into a number for the log, so a test can compare identities; nothing is read
// through it.
std::int64_t id(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Sends the callback messages scripted for the slot, outside the lock (the receiver posts).
void sendCallbacks(FakeWork* w, int slot) {
    if (!w) return;
    // The list is copied because the receiver may call slots that take the lock, or change the
    // script while it is being sent. Messages are not used up, so each unscripted call of the slot
    // sends them again.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    {
        std::lock_guard<std::mutex> guard(gControl.lock);
        auto it = gControl.callbacks.find(slot);
        if (it != gControl.callbacks.end()) messages = it->second;
    }
    for (const auto& [message, value] : messages) {
        std::int32_t answer = 0;
        // The callback with user data wins over the plain one when both are set. With neither, an
        // answer of 0 is still recorded.
        if (w->withId)
            answer = w->withId(message, value, w->userData);
        else if (w->plain)
            answer = w->plain(message, value);
        // Taken only after the receiver has returned, once for each message.
        std::lock_guard<std::mutex> guard(gControl.lock);
        gControl.callbackAnswers.emplace_back(message, answer);
    }
}

// A device sequence: a cancelled work answers the cancel code until the next page starts.
std::optional<std::uint32_t> sequence(FakeWork* w, int slot, std::vector<std::int64_t> ints = {}) {
    // Logged before the cancel test, so a cancelled call still shows in the log and still uses up
    // its scripted result.
    auto scripted = call(slot, std::move(ints));
    // Cancel outranks the scripted result and leaves lastStatus alone.
    if (w && w->cancel.load()) return kMLDStatusCancelled;
    if (scripted) {
        if (w) w->lastStatus = *scripted;
        return scripted;
    }
    // Reached only with no cancel and no scripted result. The nullopt that follows tells the slot
    // to do its own work.
    sendCallbacks(w, slot);
    return std::nullopt;
}

void recordLLD(PlugInInfo* lld) {
    std::lock_guard<std::mutex> guard(gControl.lock);
    // The name is logged as text and the object only as present or not; a null record gives an
    // empty name and false.
    gControl.lldInterface = lld && lld->Interface ? lld->Interface : "";
    gControl.lldInterfaceObject = lld && lld->interface;
}

// ---- the ability record ----

void copyText(char* field, std::size_t size, const std::string& text) {
    // Clearing first and copying at most size - 1 bytes keeps the field terminated: "ABCDE" in a
    // 4-byte field becomes "ABC" and a zero. The size must be at least 1, since 0 - 1 would wrap.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Builds the record inside the work, so the returned pointer lasts until the next build or until
// the work is freed.
MLDAbilityXp* buildCurrent(FakeWork* w, const fake_mld::Ability& a) {
    MLDAbilityXp& r = w->current;
    // Resets pointers left from an earlier answer; without it, an area that is no longer present
    // would keep its old address.
    r = MLDAbilityXp{};
    r.version = a.year;
    r.SensorType = a.sensorType;
    r.SupportPortType = a.supportPortType;
    r.SupportMethod = a.supportMethod;
    r.OpticalResolution = r.OpticalResolution2 = a.opticalResolution;
    r.AreaResolution = a.opticalResolution;
    r.MaximumResolution = a.maximumResolution;
    r.MaxWaitTime_Calibration = a.waitCalibration;
    r.MaxWaitTime_Warmup = a.waitWarmup;
    copyText(r.VendorName, sizeof r.VendorName, a.vendor);
    copyText(r.ModelName, sizeof r.ModelName, a.model);
    copyText(r.LLDversion, sizeof r.LLDversion, a.lldVersion);
    copyText(r.SensorName, sizeof r.SensorName, a.sensorName);
    copyText(r.PortType, sizeof r.PortType, a.portType);
    w->support = a.support;
    r.SupportInfo = w->support.empty() ? nullptr : w->support.data();
    w->resolutions.clear();
    for (const auto& [x, y] : a.resolutions) w->resolutions.push_back({x, y});
    // Count and address are taken after the loop, because push_back can move the storage.
    r.ResolutionCount = static_cast<std::int32_t>(w->resolutions.size());
    r.ResolutionList = w->resolutions.empty() ? nullptr : w->resolutions.data();
    // The two arrays are matched by index: entry i of lists fills the pointer at entry i of slots,
    // so both must keep the same order.
    const fake_mld::Area* lists[] = {&a.flatbed, &a.tpuRgb, &a.tpuIr, &a.adf, &a.adfW};
    MLDAbilityArea** slots[] = {&r.Flatbed, &r.TPU_RGB, &r.TPU_IR, &r.ADF, &r.ADF_W};
    // Sized once before any address is taken, so the pointers stored below stay valid.
    w->areas.assign(5, MLDAbilityArea{});
    for (int i = 0; i < 5; ++i) {
        const fake_mld::Area& s = *lists[i];
        // An absent area leaves its pointer null, which is how the caller tells that the unit is
        // missing.
        if (!s.present) continue;
        w->areas[i] = MLDAbilityArea{s.x, s.y, s.width, s.height, s.current, s.last, s.first, s.feed, s.bits};
        *slots[i] = &w->areas[i];
    }
    // Both flatbed pointers refer to the same block, so a change through one shows through the
    // other.
    if (r.Flatbed) r.Flatbed_Ex = r.Flatbed;
    r.SensorType2 = a.sensorType2;
    return &r;
}

// The same answer in the older layout with its narrower fields. The casts keep the low bits, so a
// sensor type of 300 would arrive as 44 in its 8-bit field; scripted values have to fit.
MLDAbilityXp* buildOlder(FakeWork* w, const fake_mld::Ability& a) {
    MLDAbilityXpOld& r = w->older;
    r = MLDAbilityXpOld{};
    copyText(r.VendorName, sizeof r.VendorName, a.vendor.empty() ? "OLD" : a.vendor);
    copyText(r.ModelName, sizeof r.ModelName, a.model);
    copyText(r.LLDversion, sizeof r.LLDversion, a.lldVersion);
    copyText(r.SensorName, sizeof r.SensorName, a.sensorName);
    copyText(r.PortType, sizeof r.PortType, a.portType);
    r.SensorType = static_cast<std::uint8_t>(a.sensorType);
    r.SupportPortType = static_cast<std::uint8_t>(a.supportPortType);
    r.SupportMethod = static_cast<std::uint8_t>(a.supportMethod);
    w->support = a.support;
    // Pads with zeros or cuts to eight entries, so SupportInfo is not null here even when the
    // script lists no support values.
    w->support.resize(8);
    r.SupportInfo = w->support.data();
    r.MaxWaitTime_Calibration = static_cast<std::uint8_t>(a.waitCalibration);
    r.MaxWaitTime_Warmup = static_cast<std::uint8_t>(a.waitWarmup);
    w->resolutionsOld.clear();
    for (const auto& [x, y] : a.resolutions)
        w->resolutionsOld.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
    r.ResolutionCount = static_cast<std::uint8_t>(w->resolutionsOld.size());
    r.ResolutionList = w->resolutionsOld.empty() ? nullptr : w->resolutionsOld.data();
    r.OpticalResolution = static_cast<std::uint16_t>(a.opticalResolution);
    r.MaximumResolution = static_cast<std::uint16_t>(a.maximumResolution);
    // Four areas only: the script's adfW has no counterpart in this list.
    const fake_mld::Area* lists[] = {&a.flatbed, &a.tpuRgb, &a.tpuIr, &a.adf};
    MLDAbilityAreaOld** slots[] = {&r.Flatbed, &r.TPU_RGB, &r.TPU_IR, &r.ADF};
    w->areasOld.assign(4, MLDAbilityAreaOld{});
    for (int i = 0; i < 4; ++i) {
        const fake_mld::Area& s = *lists[i];
        if (!s.present) continue;
        // Drops the fraction, so 8.9 becomes 8. The value must fit 16 bits, because converting a
        // double outside the target's range is undefined.
        auto u16 = [](double v) { return static_cast<std::uint16_t>(v); };
        auto u8 = [](std::int32_t v) { return static_cast<std::uint8_t>(v); };
        w->areasOld[i] = MLDAbilityAreaOld{u16(s.x),   u16(s.y),    u16(s.width), u16(s.height), u8(s.current),
                                           u8(s.last), u8(s.first), u8(s.feed),   u8(s.bits)};
        *slots[i] = &w->areasOld[i];
    }
    // Only the pointer type changes. The memory keeps the older layout, and the receiver has to
    // know which one it asked for.
    return reinterpret_cast<MLDAbilityXp*>(&r);
}

// ---- the synthetic lines ----

void fillLine(FakeWork* w, std::uint8_t* line) {
    // A null buffer writes nothing, yet readLine still counts the line.
    if (!line) return;
    const Scan& s = w->scan;
    const auto pixels = static_cast<std::uint32_t>(s.width);
    // A sample count of zero or less is treated as one channel, which also covers a scan whose
    // window was not set.
    const auto samples = static_cast<std::uint32_t>(s.samples > 0 ? s.samples : 1);
    const std::uint32_t l = w->linesRead;
    // A taken tone shrinks the output to one byte per sample although the scan is 16-bit: 100 RGB
    // pixels fill 300 bytes here and 600 in the next branch. The c % 3 keeps the table index in
    // range for more than three channels.
    if (s.bits == 16 && w->toneTaken) {
        for (std::uint32_t p = 0; p < pixels; ++p)
            for (std::uint32_t c = 0; c < samples; ++c)
                line[p * samples + c] = w->tone[c % 3][fake_mld::sample8(l, p, c)];
    } else if (s.bits == 16) {
        // Samples are stored in the machine's own byte order, and the caller's buffer must be
        // aligned for 16-bit values.
        auto* out = reinterpret_cast<std::uint16_t*>(line);
        for (std::uint32_t p = 0; p < pixels; ++p)
            for (std::uint32_t c = 0; c < samples; ++c)
                out[p * samples + c] =
                    w->expand16 ? fake_mld::widened(fake_mld::sample8(l, p, c)) : fake_mld::sample16(l, p, c);
    } else {
        for (std::uint32_t p = 0; p < pixels; ++p)
            for (std::uint32_t c = 0; c < samples; ++c) line[p * samples + c] = fake_mld::sample8(l, p, c);
    }
    // A set picture shows through on RGB lines, 16-bit samples widened from its 8 bits.
    std::lock_guard<std::mutex> guard(gControl.lock);
    const std::uint32_t width = gControl.pictureWidth;
    if (samples != 3 || width == 0 || static_cast<std::size_t>(l + 1) * width * 3 > gControl.picture.size()) return;
    const std::uint8_t* row = gControl.picture.data() + static_cast<std::size_t>(l) * width * 3;
    // Uses the narrower width. A wider picture is cut at the right, and a narrower one leaves the
    // pattern visible beside it.
    const std::size_t count = static_cast<std::size_t>(std::min(width, pixels)) * 3;
    if (s.bits == 16 && w->toneTaken) {
        // RGB samples are interleaved, so i % 3 gives the channel whose tone applies.
        for (std::size_t i = 0; i < count; ++i) line[i] = w->tone[i % 3][row[i]];
    } else if (s.bits == 16) {
        auto* out = reinterpret_cast<std::uint16_t*>(line);
        for (std::size_t i = 0; i < count; ++i) out[i] = fake_mld::widened(row[i]);
    } else {
        std::memcpy(line, row, count);
    }
}

std::uint32_t readLine(FakeWork* w, std::uint8_t* line) {
    // Compressed reads take the scripted blocks in order, one for each call, and ignore the window
    // and the hold line.
    if (w->compression[0] != 0) {
        std::lock_guard<std::mutex> guard(gControl.lock);
        if (w->block < gControl.compressedBlocks.size()) {
            const auto& b = gControl.compressedBlocks[w->block++];
            // The copy stops at compressedCopyLimit while readSize reports the full block: a block
            // of 1000 bytes with a limit of 600 copies 600 and reports 1000.
            if (line && !b.empty()) std::memcpy(line, b.data(), std::min(b.size(), gControl.compressedCopyLimit));
            w->readSize = static_cast<std::uint32_t>(b.size());
        } else {
            // After the last block the reads still succeed, but with size 0.
            w->readSize = 0;
        }
        ++w->linesRead;
        return 0;
    }
    {
        std::unique_lock<std::mutex> guard(gControl.lock);
        if (gControl.holdLine >= 0 && static_cast<std::int64_t>(w->linesRead) == gControl.holdLine) {
            gControl.lineHeld = true;
            gControl.held.notify_all();
            // Waiting gives up the lock, so the test can get in. It must set holdLine below 0 and
            // notify held, or the read does not continue.
            gControl.held.wait(guard, [] { return gControl.holdLine < 0; });
            gControl.lineHeld = false;
        }
    }
    // Called after the lock's scope has ended, because fillLine takes the same lock for the
    // picture.
    fillLine(w, line);
    ++w->linesRead;
    return 0;
}

// ---- the slots ----

std::uint32_t s3_initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) {
    // Done before the null test, so a call with a null work pointer is recorded and logged too.
    recordLLD(lld);
    const auto r = call(3, {id(lld), id(reinterpret_cast<void*>(callback))});
    if (!work) return kMLDStatusNoMemory;
    // The record is created even when a failure is scripted, so the caller has one to terminate
    // after an error. Slot 34 differs here.
    FakeWork* w = newWork();
    w->plain = callback;
    *work = asWork(w);
    if (r) return *r;
    // Sent after the record has been stored in *work, so a receiver can already use it.
    sendCallbacks(w, 3);
    return 0;
}
void s4_terminate(MLDWork** work) {
    // Logs the pointer's value first, since freeWork clears it.
    call(4, {id(work ? *work : nullptr)});
    freeWork(work);
}
std::uint32_t s5_StartScan(MLDWork* work, std::int32_t lockMode) {
    FakeWork* w = fake(work);
    if (w) w->cancel = 0;  // cleared at the start of each page
    // Must follow the clearing of cancel, or the page after a cancelled one would answer the
    // cancel code at once. A scripted result returns before the counters and the sheet queue are
    // touched, so a failed start uses up no sheet.
    if (auto r = sequence(w, 5, {lockMode})) return *r;
    if (!w) return 0;
    w->toneTaken = false;  // each page's tone is handed over after its start
    w->linesRead = 0;
    w->readSize = 0;
    w->block = 0;
    std::lock_guard<std::mutex> guard(gControl.lock);
    w->pageLines = 0;
    const bool feeder = isFeederSource(w->scan.inputSource);
    // A feeder page takes the next sheet's length. With no sheet left, pageLines stays 0 and slot
    // 48 reports no end of page.
    if (feeder && !gControl.sheets.empty()) {
        w->pageLines = gControl.sheets.front();
        gControl.sheets.pop_front();
    } else if (!feeder) {
        // Any other source is as long as the window, with the fraction dropped.
        w->pageLines = static_cast<std::uint32_t>(w->scan.height);
    }
    return 0;
}
std::uint32_t s6_StartScanIR(MLDWork* work) { return sequence(fake(work), 6).value_or(0); }
std::uint32_t s7_StopScan(MLDWork* work, std::int32_t pagesLeft) {
    // A driver sees the cancel only while it waits for the device; stopping a cancelled page
    // answers the stop's own result, as the real one does.
    FakeWork* w = fake(work);
    auto scripted = call(7, {pagesLeft});
    if (scripted) {
        if (w) w->lastStatus = *scripted;
        return *scripted;
    }
    sendCallbacks(w, 7);
    return 0;
}
std::uint32_t s8_ReadScan(MLDWork* work, std::uint8_t* line) {
    FakeWork* w = fake(work);
    // A cancelled or scripted read leaves the buffer and the line counter unchanged, so the next
    // good read delivers the same line.
    if (auto r = sequence(w, 8)) return *r;
    return w ? readLine(w, line) : 0;
}
std::uint32_t s9_GetScannerStatus(MLDWork* work) {
    call(9);
    FakeWork* w = fake(work);
    // Read and cleared in one step: a stored status is reported once, and the next call answers 0
    // unless a new one was set.
    return w ? w->lastStatus.exchange(0) : 0;
}
std::uint32_t s10_DoCalibration(MLDWork* work, std::int32_t kind) {
    return sequence(fake(work), 10, {kind}).value_or(0);
}
std::uint32_t s11_DoScannerTest(MLDWork* work) { return sequence(fake(work), 11).value_or(0); }
void s12_SetLamp(MLDWork* work, std::int32_t lamp) {
    FakeWork* w = fake(work);
    const auto r = call(12, {lamp});
    if (!w) return;
    // The slot returns nothing, so a scripted result is left in lastStatus for slot 9 to fetch.
    if (r) {
        w->lastStatus = *r;
    } else if (lamp == 255) {
        // Lamp value 255 reports the scripted filmStatus through lastStatus; other values leave
        // the status as it was.
        std::lock_guard<std::mutex> guard(gControl.lock);
        w->lastStatus = gControl.filmStatus;
    }
}
std::uint32_t s13_SetLampOff(MLDWork* work, std::int32_t minutes) {
    return sequence(fake(work), 13, {minutes}).value_or(0);
}
void s14_SetScanGamma(MLDWork*, double gamma) { call(14, {}, {gamma}); }
void s15_SetScanGammaDirect(MLDWork* work, std::uint16_t* table) {
    // Logged by address before ownership moves. A second table frees the first through the
    // unique_ptr, and without a work record the table is freed at once, so the caller gives it up
    // in both cases.
    call(15, {id(table)});
    // The work record takes the table over (allocated with malloc).
    if (FakeWork* w = fake(work))
        w->gamma.reset(table);
    else
        std::free(table);
}
void* s16_GetAGDataPointer(MLDWork* work) {
    call(16);
    FakeWork* w = fake(work);
    // Points into the record's own vector, so it may go stale when slot 18 stores new data and
    // does so when the work is freed.
    return w ? w->ag.data() : nullptr;
}
std::int32_t s17_GetAGDataSize(MLDWork*) {
    call(17);
    return 44;
}
std::int32_t s18_SetAGData(MLDWork* work, const void* data, std::int32_t size) {
    // A scripted result returns before anything is stored.
    if (auto r = call(18, {size})) return static_cast<std::int32_t>(*r);
    FakeWork* w = fake(work);
    if (!w || size < 0) return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The block takes the size it is given; null data empties it, whatever size was passed.
    w->ag.assign(bytes, bytes + (data ? size : 0));
    return 0;
}
std::int32_t s19_GetScannerAbilityXp(MLDWork* work, MLDAbilityXp** out) {
    const auto r = call(19);
    if (!out) return -1;
    *out = nullptr;
    FakeWork* w = fake(work);
    // Any scripted result, even 0, turns into -1 here, and *out has already been set to null.
    if (!w || r) return -1;
    fake_mld::Ability a;
    {
        std::lock_guard<std::mutex> guard(gControl.lock);
        // Copied under the lock and built outside it, since the builders need only the copy and
        // the work record.
        a = gControl.ability;
    }
    if (!a.present) return -1;
    *out = a.olderForm ? buildOlder(w, a) : buildCurrent(w, a);
    return 0;
}
std::uint32_t s20_GetADF(MLDWork* work, std::int32_t* present) {
    // The output is written only when the sequence goes through; after a cancel or scripted result
    // the caller's value is unchanged.
    if (auto r = sequence(fake(work), 20)) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    if (present) *present = gControl.adf;
    return 0;
}
std::uint32_t s21_GetFAU(MLDWork* work, std::int32_t* present) {
    if (auto r = sequence(fake(work), 21)) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    if (present) *present = gControl.fau;
    return 0;
}
std::int32_t s22_ADF_Paper_Check(MLDWork*, std::int32_t* status) {
    if (auto r = call(22)) {
        // A scripted value is passed through the status argument and the return becomes -1.
        // Without a script, status is not written.
        if (status) *status = static_cast<std::int32_t>(*r);
        return -1;
    }
    std::lock_guard<std::mutex> guard(gControl.lock);
    // The paper state counts only while sheets are queued. Slot 5 takes a sheet at the start of
    // its page, so the answer becomes 0 once the last page has started.
    return gControl.sheets.empty() ? 0 : gControl.paperState;
}
std::int32_t s23_CreateScanParameter(MLDWork*) {
    call(23);
    return 0;
}
double s24_GetBaseResolution(MLDWork*) {
    call(24);
    std::lock_guard<std::mutex> guard(gControl.lock);
    return gControl.baseResolution;
}
double s25_GetFlatbedMaxWidth(MLDWork*) {
    call(25);
    std::lock_guard<std::mutex> guard(gControl.lock);
    // Divides by the base resolution: 2400 at 300 answers 8. A resolution of zero or less answers
    // 0 and avoids the division.
    return gControl.baseResolution > 0 ? gControl.flatbedWidth / gControl.baseResolution : 0;
}
double s26_GetFlatbedMaxHeight(MLDWork*) {
    call(26);
    std::lock_guard<std::mutex> guard(gControl.lock);
    return gControl.baseResolution > 0 ? gControl.flatbedHeight / gControl.baseResolution : 0;
}
std::int32_t s27_getAGData(MLDWork*) {
    call(27);
    return 0;
}
void s28_set_SFS(MLDWork*, std::int32_t flag) { call(28, {flag}); }
std::int32_t s29_SetScannerDeviceInfo(MLDWork* work, const void* info) {
    std::vector<std::int64_t> values;
    // Starts as zeros, so a null info logs eight zeros. Otherwise 32 bytes must be readable at
    // info.
    std::int32_t v[8] = {};
    if (info) std::memcpy(v, info, sizeof v);
    values.assign(v, v + 8);
    call(29, values);
    // Null keeps the device info stored earlier.
    if (FakeWork* w = fake(work); w && info) std::memcpy(w->deviceInfo, info, 32);
    return 0;
}
void s30_SetScanSetting(MLDWork*, void* setting, std::int32_t lampWait, std::int32_t calibration) {
    call(30, {id(setting), lampWait, calibration});
}
void s31_SetScanParameter(MLDWork* work, std::int32_t inputSource, std::int32_t actionMode, std::int32_t samples,
                          std::int32_t bits, std::int32_t reuseGain, double left, double top, double width,
                          double height, double xRes, double yRes, std::int32_t calibration, std::int32_t silent,
                          std::int32_t extra1, std::int32_t extra2) {
    // The log holds integers and reals in separate lists, so the indexes differ from the argument
    // positions: calibration is integer 5 and width is real 2.
    call(31, {inputSource, actionMode, samples, bits, reuseGain, calibration, silent, extra1, extra2},
         {left, top, width, height, xRes, yRes});
    // Only these five values affect the pages. Sample layout and width apply from the next line
    // read, the page length from the next slot 5.
    if (FakeWork* w = fake(work)) w->scan = Scan{inputSource, samples, bits, width, height};
}
std::uint32_t s32_Get_ScanLineTime(MLDWork*) {
    call(32);
    return 0;
}
std::int32_t s33_Cancel(MLDWork* work) {
    call(33);
    // Only sets the flag. A read in progress finishes normally, and the next call that goes
    // through sequence answers the cancel code.
    if (FakeWork* w = fake(work)) w->cancel = 1;
    return 0;
}
std::uint32_t s34_Initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) {
    recordLLD(lld);
    // Cleared first, so the caller holds null if the call fails.
    if (work) *work = nullptr;
    const auto r = call(34, {id(lld), id(reinterpret_cast<void*>(callback))});
    if (!work) return kMLDStatusNoMemory;
    // On a scripted failure no record exists, so there is nothing to terminate, unlike slot 3.
    if (r) return *r;
    FakeWork* w = newWork();
    w->plain = callback;
    *work = asWork(w);
    return 0;
}
std::uint32_t s35_Terminate(MLDWork** work) {
    call(35, {id(work ? *work : nullptr)});
    // Frees as slot 4 does. The answer is 0 even if a result was queued for slot 35.
    freeWork(work);
    return 0;
}
std::uint32_t s36_device_initialize(MLDWork* work) { return sequence(fake(work), 36).value_or(0); }
std::uint32_t s37_device_terminate(MLDWork* work) {
    // Ends the device side only; the work record lives on until slot 4 or 35.
    call(37, {id(work)});
    return 0;
}
// Shared by slots that keep nothing in the control block: the value goes to the log, and the
// answer is the scripted result or 0. It does not look at the cancel flag.
std::int32_t setter(int slot, std::int32_t value) {
    if (auto r = call(slot, {value})) return static_cast<std::int32_t>(*r);
    return 0;
}
std::int32_t s38_set_PID(MLDWork*, std::int32_t v) { return setter(38, v); }
std::int32_t s39_set_Network(MLDWork*, std::int32_t v) { return setter(39, v); }
std::int32_t s40_set_FindRetry(MLDWork*, std::int32_t v) { return setter(40, v); }
std::int32_t s41_set_NotUnlock(MLDWork*, std::int32_t v) { return setter(41, v); }
std::int32_t s42_set_PushScanSettings(MLDWork*, std::int32_t v) { return setter(42, v); }
std::int32_t s43_get_ButtonStatus(MLDWork*, std::int32_t* state) {
    // Written before the script is consulted, so the caller gets 0 and not an old value when the
    // call fails.
    if (state) *state = 0;
    if (auto r = call(43)) return static_cast<std::int32_t>(*r);
    std::lock_guard<std::mutex> guard(gControl.lock);
    // One queued press is used up for each call: with 1 and 2 queued, three calls report 1, 2 and
    // 0.
    if (!gControl.buttons.empty()) {
        if (state) *state = gControl.buttons.front();
        gControl.buttons.pop_front();
    }
    return 0;
}
std::uint32_t s44_create_gamma_22_table(MLDWork*) { return call(44).value_or(0); }
std::int32_t s45_set_LLDExpand16bit(MLDWork* work, std::int32_t flag) {
    // Stored before setter runs, so the flag takes effect even when a scripted error is answered.
    if (FakeWork* w = fake(work)) w->expand16 = flag;
    return setter(45, flag);
}
std::int32_t s46_set_callback_with_id(MLDWork* work, void* userData, MLDCallBackWithIdFunc callback) {
    call(46, {id(userData), id(reinterpret_cast<void*>(callback))});
    if (FakeWork* w = fake(work)) {
        // From now on sendCallbacks prefers this function; passing null brings back the plain
        // callback from initialization.
        w->withId = callback;
        w->userData = userData;
    }
    return 0;
}
std::uint32_t s47_get_read_size(MLDWork* work) {
    call(47);
    FakeWork* w = fake(work);
    if (!w) return 0;
    // The size is handed out once. A second call before the next compressed read answers 0.
    return std::exchange(w->readSize, 0u);
}
std::uint32_t s48_get_line_count(MLDWork* work) {
    call(48);
    FakeWork* w = fake(work);
    // Stays 0 until the page is complete: with 100 lines it is 0 after 99 reads and 100 after the
    // last. A page of unknown length keeps answering 0.
    if (!w || w->pageLines == 0 || w->linesRead < w->pageLines) return 0;
    return w->pageLines;
}
std::int32_t s49_set_Button_DeviceType(MLDWork*, std::int32_t type) { return setter(49, type); }
std::int32_t s50_set_Button_DeviceName(MLDWork* work, const char* name) {
    // The 1 or 0 in the log separates a null name from an empty one, since both log an empty text.
    call(50, {name ? 1 : 0}, {}, name ? name : "");
    if (FakeWork* w = fake(work)) w->buttonName = name ? name : "";
    return 0;
}
std::int32_t s51_set_Button_PortName(MLDWork* work, const char* name) {
    call(51, {name ? 1 : 0}, {}, name ? name : "");
    if (FakeWork* w = fake(work)) w->portName = name ? name : "";
    return 0;
}
char* s52_MLD_GetRMPSInfo(MLDWork*) {
    call(52);
    return nullptr;
}
std::int32_t s53_wb_initialize(MLDWork*, std::int32_t index, const char* path, std::int64_t budget) {
    if (auto r = call(53, {index, budget}, {}, path ? path : "")) return static_cast<std::int32_t>(*r);
    // Indexes 0 to 99 are accepted and others answer -1; path and budget are only logged.
    return index >= 0 && index < 100 ? 0 : -1;
}
void s54_wb_terminate(MLDWork*, std::int32_t index) { call(54, {index}); }
std::uint32_t s55_wb_read_line(MLDWork* work, std::int32_t index, std::uint8_t* line) {
    FakeWork* w = fake(work);
    // The index is logged but selects nothing: these lines come from the same counter and source
    // as slot 8.
    if (auto r = sequence(w, 55, {index})) return *r;
    return w ? readLine(w, line) : 0;
}
std::int32_t s56_setScanParameterJPEG(MLDWork* work, std::int32_t s1, std::int32_t s2, std::int32_t s3, std::int32_t s4,
                                      std::int32_t s5, std::int32_t s6, std::int32_t s7, std::int32_t s8,
                                      std::int32_t s9) {
    call(56, {s1, s2, s3, s4, s5, s6, s7, s8, s9});
    if (FakeWork* w = fake(work)) {
        const std::int32_t v[9] = {s1, s2, s3, s4, s5, s6, s7, s8, s9};
        // Stays in force across pages, because slot 5 does not reset it. Passing 0 as the first
        // value brings pixel lines back.
        std::memcpy(w->compression, v, sizeof v);
    }
    return s9;
}
std::int32_t s57_getCropNumber(MLDWork*) { return static_cast<std::int32_t>(call(57).value_or(1)); }
std::uint32_t s58_v5_device_setError(MLDWork* work, std::int32_t kind) {
    return sequence(fake(work), 58, {kind}).value_or(0);
}
// Slots 59 to 61 have no argument of their own, so they log a 0 as the value.
std::int32_t s59_v5_device_getInfo(MLDWork*) { return setter(59, 0); }
std::int32_t s60_v5_device_connect(MLDWork*) { return setter(60, 0); }
std::int32_t s61_v5_device_init(MLDWork*) { return setter(61, 0); }
std::int32_t s62_v6_set_cali_mes_on(MLDWork*, std::int32_t v) { return setter(62, v); }
std::int32_t s63_v6_set_cali_mes_off(MLDWork*, std::int32_t v) { return setter(63, v); }
std::int32_t s64_v6_set_AheadScan_ADF(MLDWork*, std::int32_t mode) { return setter(64, mode); }
std::uint32_t s65_v7_getSilentMode(MLDWork* work, std::int32_t* mode, std::int32_t* startHour,
                                   std::int32_t* startMinute, std::int32_t* endHour, std::int32_t* endMinute) {
    if (auto r = sequence(fake(work), 65)) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    // The order must match the array slot 66 copies in, so values set there read back in the same
    // places. Null outputs are skipped.
    std::int32_t* outs[] = {mode, startHour, startMinute, endHour, endMinute};
    for (int i = 0; i < 5; ++i)
        if (outs[i]) *outs[i] = gControl.silent[i];
    return 0;
}
std::uint32_t s66_v7_setSilentMode(MLDWork* work, std::int32_t mode, std::int32_t startHour, std::int32_t startMinute,
                                   std::int32_t endHour, std::int32_t endMinute) {
    // A cancelled or scripted call returns here and keeps the earlier settings.
    if (auto r = sequence(fake(work), 66, {mode, startHour, startMinute, endHour, endMinute})) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    const std::int32_t v[5] = {mode, startHour, startMinute, endHour, endMinute};
    std::memcpy(gControl.silent, v, sizeof v);
    return 0;
}
std::uint32_t s67_v7_getAutoPowerOff(MLDWork* work, std::int32_t* value) {
    if (auto r = sequence(fake(work), 67)) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    if (value) *value = gControl.autoPowerOff;
    return 0;
}
std::uint32_t s68_v7_setAutoPowerOff(MLDWork* work, std::int32_t value) {
    if (auto r = sequence(fake(work), 68, {value})) return *r;
    std::lock_guard<std::mutex> guard(gControl.lock);
    // Slot 67 reads this value back.
    gControl.autoPowerOff = value;
    return 0;
}

std::int32_t s69_set_LLDLineTone(MLDWork* work, const std::uint8_t* const* tables, std::int32_t channels,
                                 std::int32_t samples) {
    call(69, {channels, samples});
    FakeWork* w = fake(work);
    bool take = false;
    {
        std::lock_guard<std::mutex> guard(gControl.lock);
        take = gControl.takeTone;
    }
    // Answering 0 leaves the tone with the caller. Widened samples are required, because the loop
    // below looks the tables up only at widened 8-bit values; only one or three channels are
    // accepted.
    if (!w || !take || !w->expand16 || !tables || (channels != 1 && channels != 3)) return 0;
    // With widening on, a sample has just 256 possible values, so 256 entries per channel are
    // enough. Each table must reach index widened(255). A single table is repeated for all three
    // channels.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            w->tone[c][v] = tables[channels == 3 ? c : 0][fake_mld::widened(static_cast<std::uint8_t>(v))];
    // Holds until slot 5 starts the next page, so the tone has to be handed over after each start.
    w->toneTaken = true;
    return 1;
}

// The number in each function's name is its index here. fill copies by index, so an entry out of
// place would answer for another slot.
const MLDFunctionTable kAllSlots = {PlugInAddRef,
                                    PlugInRelease,
                                    PlugInGetVersion,
                                    s3_initialize,
                                    s4_terminate,
                                    s5_StartScan,
                                    s6_StartScanIR,
                                    s7_StopScan,
                                    s8_ReadScan,
                                    s9_GetScannerStatus,
                                    s10_DoCalibration,
                                    s11_DoScannerTest,
                                    s12_SetLamp,
                                    s13_SetLampOff,
                                    s14_SetScanGamma,
                                    s15_SetScanGammaDirect,
                                    s16_GetAGDataPointer,
                                    s17_GetAGDataSize,
                                    s18_SetAGData,
                                    s19_GetScannerAbilityXp,
                                    s20_GetADF,
                                    s21_GetFAU,
                                    s22_ADF_Paper_Check,
                                    s23_CreateScanParameter,
                                    s24_GetBaseResolution,
                                    s25_GetFlatbedMaxWidth,
                                    s26_GetFlatbedMaxHeight,
                                    s27_getAGData,
                                    s28_set_SFS,
                                    s29_SetScannerDeviceInfo,
                                    s30_SetScanSetting,
                                    s31_SetScanParameter,
                                    s32_Get_ScanLineTime,
                                    s33_Cancel,
                                    s34_Initialize,
                                    s35_Terminate,
                                    s36_device_initialize,
                                    s37_device_terminate,
                                    s38_set_PID,
                                    s39_set_Network,
                                    s40_set_FindRetry,
                                    s41_set_NotUnlock,
                                    s42_set_PushScanSettings,
                                    s43_get_ButtonStatus,
                                    s44_create_gamma_22_table,
                                    s45_set_LLDExpand16bit,
                                    s46_set_callback_with_id,
                                    s47_get_read_size,
                                    s48_get_line_count,
                                    s49_set_Button_DeviceType,
                                    s50_set_Button_DeviceName,
                                    s51_set_Button_PortName,
                                    s52_MLD_GetRMPSInfo,
                                    s53_wb_initialize,
                                    s54_wb_terminate,
                                    s55_wb_read_line,
                                    s56_setScanParameterJPEG,
                                    s57_getCropNumber,
                                    s58_v5_device_setError,
                                    s59_v5_device_getInfo,
                                    s60_v5_device_connect,
                                    s61_v5_device_init,
                                    s62_v6_set_cali_mes_on,
                                    s63_v6_set_cali_mes_off,
                                    s64_v6_set_AheadScan_ADF,
                                    s65_v7_getSilentMode,
                                    s66_v7_setSilentMode,
                                    s67_v7_getAutoPowerOff,
                                    s68_v7_setAutoPowerOff,
                                    s69_set_LLDLineTone};

// The slots of one table version; the others stay null.
template <int Version>
void fill(void** slots, std::size_t count) {
    // Reads the table as bytes in steps of one pointer, which works because function pointers have
    // the size of void* on this platform; memcpy avoids converting between the two pointer kinds.
    const auto* all = reinterpret_cast<const unsigned char*>(&kAllSlots);
    // Slots 0 to 2 are left alone. The read has no bound besides count, so count must not exceed
    // the slots in kAllSlots.
    for (std::size_t i = 3; i < count; ++i)
        if (MLDSlotInVersion(static_cast<int>(i), Version))
            std::memcpy(&slots[i], all + i * sizeof(void*), sizeof(void*));
}

constexpr std::size_t kSlots = kMLDFunctionTableSlots;
// The entries share one slot count and differ only in which slots stay null, so a caller has to
// test a slot before using it with an earlier version.
const plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid("5154BC4B-1296-4F1A-94D3-8C92870C8B7C"), kSlots, fill<7>},
    {plugin_model::uuid("4A41A8D0-BC51-4D10-8A28-C89FB5AF4896"), kSlots, fill<6>},
    {plugin_model::uuid("702E8C4A-D765-4C28-8D9B-B5DC44EA5C3E"), kSlots, fill<5>},
    {plugin_model::uuid("6D403F95-47CE-4C3C-9A9C-1EE642AADA32"), kSlots, fill<2>},
    {plugin_model::uuid("5F74FD69-8927-4005-9674-F23FE2398FC6"), kSlots, fill<0>},
    {plugin_model::uuid("5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4"), kSlots, fill<1>},
};

std::int32_t query(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// Gives a test the same object the slots use. The test must hold its lock when a slot may be
// running on another thread, and must drop the pointer before the plug-in is unloaded.
CFPLUGIN_EXPORT fake_mld::Control* FakeMLDControlBlock() { return &gControl; }

// Making an object creates no work record; that waits for slot 3 or 34. Objects made here share
// the one control block.
CFPLUGIN_EXPORT void* PelvaScannerMLD(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, query);
}
