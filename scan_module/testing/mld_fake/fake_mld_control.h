// The control block of the fake middle-level driver (FakeMLD.plugin): what the tests script and
// what the fake records. The block lives in the fake's image; tests reach it with fake_mld::control()
// (fake_mld_access.h), the fake through FakeMLDControlBlock(). Every member is guarded by `lock`.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fake_mld {

inline constexpr char kControlSymbol[] = "FakeMLDControlBlock";

// A program run as a child (a host on the fixture bundle) cannot reach the control block; it gets a
// one-sided feeder through this environment variable instead, read when the fake is loaded: the
// line counts of the sheets, comma-separated ("60,60": two sheets of 60 lines).
inline constexpr char kFeederVariable[] = "QL_FAKE_MLD_FEEDER";

// One call of a table slot: its number, the integer and real arguments in order, a text argument
// (names, identifiers) and the calling thread.
struct Call {
    int slot = 0;
    std::vector<std::int64_t> ints;
    std::vector<double> reals;
    std::string text;
    std::thread::id thread;
};

// A frame list of the ability record: area in pixels at the base resolution and its range in the
// resolution table.
struct Area {
    bool present = false;
    double x = 0, y = 0, width = 0, height = 0;
    std::int32_t current = 0, last = 0, first = 0, feed = 0, bits = 0;
};

// The ability record the fake hands out, in the current form or the older one (whose texts make
// its first bytes non-zero, and whose numbers are 8 and 16 bits wide).
struct Ability {
    bool present = true;
    bool olderForm = false;
    std::int32_t year = 2011;
    std::int32_t sensorType = 0;  // 1: contact sensor
    std::int32_t supportPortType = 1;
    std::int32_t supportMethod = 1;
    double opticalResolution = 1200;
    double maximumResolution = 9600;
    std::int32_t waitCalibration = 30, waitWarmup = 60;
    std::string vendor = "PELVA", model = "FAKE-SCANNER", lldVersion = "1.00", sensorName = "CCD";
    std::string portType = "USB2.0";
    std::vector<std::int32_t> support = {1, 0, 0, 0, 0, 0, 0, 0, 0};  // nine values, none for no record
    std::vector<std::pair<double, double>> resolutions = {{75, 75},   {100, 100}, {150, 150},  {200, 200},
                                                          {300, 300}, {600, 600}, {1200, 1200}};
    Area flatbed{true, 0, 0, 10200, 14040, 2, 6, 0, 0, 48};
    Area tpuRgb, tpuIr, adf, adfW;
    std::int32_t sensorType2 = 0;
};

struct Control {
    std::mutex lock;

    // ---- recorded ----
    std::vector<Call> calls;
    int liveWorks = 0;                // work records not yet freed
    std::string lldInterface;         // the low-level driver entry's identifier at the last create
    bool lldInterfaceObject = false;  // whether that entry carried a queried interface
    std::vector<std::pair<std::uint32_t, std::int32_t>> callbackAnswers;  // message, answer

    // ---- scripted ----
    // Results a slot answers instead of its own, first in first out. For slot 22 (paper check) a
    // scripted value v answers -1 with v as the status.
    std::map<int, std::deque<std::uint32_t>> results;
    // Callback messages (message, value) the fake sends while the given slot runs.
    std::map<int, std::vector<std::pair<std::uint32_t, std::uint32_t>>> callbacks;
    Ability ability;
    std::int32_t adf = 0, fau = 0;
    double baseResolution = 1200, flatbedWidth = 10200, flatbedHeight = 14040;  // pixels at the base
    // Sheets in the feeder: the number of lines after which each one ends.
    std::deque<std::uint32_t> sheets;
    // Blocks of a compressed page, read one per line read. A block longer than `compressedCopyLimit`
    // is reported whole but only that much is copied (a device that misstates its block size).
    std::vector<std::vector<std::uint8_t>> compressedBlocks;
    std::size_t compressedCopyLimit = SIZE_MAX;
    // A picture the RGB lines show instead of the pattern (16-bit lines widened from it): rows of
    // `pictureWidth` pixels, 3 bytes each; lines and pixels beyond it keep the pattern.
    std::vector<std::uint8_t> picture;
    std::uint32_t pictureWidth = 0;
    // What the paper check answers while sheets remain (1 ready, 2 the sheet's other side).
    std::int32_t paperState = 1;
    // Button states the button query answers, first in first out (0 once they are used up).
    std::deque<std::int32_t> buttons;
    std::array<std::uint8_t, 44> agData{};
    std::int32_t silent[5] = {0, 22, 0, 7, 0};  // mode, start hour, start minute, end hour, end minute
    std::int32_t autoPowerOff = 0;
    std::uint32_t filmStatus = 0;  // the last status after lamp 255 (class 167 film, 166 none)
    // A device that falls silent: the read of this line (from 0) waits, in real time, until the
    // test sets holdLine to -1 and notifies `held`, as a driver waiting out its time-outs would.
    // Whether set_LLDLineTone takes the scan module's tone over (its widened lines then come toned
    // to 8 bits, as a real driver's do); declined otherwise.
    bool takeTone = false;
    std::int64_t holdLine = -1;
    bool lineHeld = false;  // that read is waiting
    std::condition_variable held;

    void reset() {
        std::lock_guard<std::mutex> guard(lock);
        calls.clear();
        callbackAnswers.clear();
        results.clear();
        callbacks.clear();
        ability = Ability{};
        adf = fau = 0;
        baseResolution = 1200;
        flatbedWidth = 10200;
        flatbedHeight = 14040;
        sheets.clear();
        compressedBlocks.clear();
        compressedCopyLimit = SIZE_MAX;
        picture.clear();
        pictureWidth = 0;
        paperState = 1;
        buttons.clear();
        agData.fill(0);
        silent[0] = 0, silent[1] = 22, silent[2] = 0, silent[3] = 7, silent[4] = 0;
        autoPowerOff = 0;
        filmStatus = 0;
        takeTone = false;
        holdLine = -1;
        lineHeld = false;
        lldInterface.clear();
        lldInterfaceObject = false;
    }
    std::vector<Call> log() {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    std::vector<int> slots() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int> out;
        for (const auto& c : calls) out.push_back(c.slot);
        return out;
    }
    void fail(int slot, std::vector<std::uint32_t> codes) {
        std::lock_guard<std::mutex> guard(lock);
        auto& q = results[slot];
        q.insert(q.end(), codes.begin(), codes.end());
    }
    int works() {
        std::lock_guard<std::mutex> guard(lock);
        return liveWorks;
    }
};

// A device failure of the low-level driver as the middle-level driver reports it.
constexpr std::uint32_t deviceStatus(std::uint32_t cls, std::uint32_t detail = 0) {
    return 0x01000000u | (cls << 8) | detail;
}

// The synthetic image: sample `sample` of pixel `pixel` on line `line`. 16-bit samples are their
// own function, or the 8-bit one widened (v * 257) once set_LLDExpand16bit was given 1 (and toned to
// 8 bits again through the scan module's tables once set_LLDLineTone was taken).
constexpr std::uint8_t sample8(std::uint32_t line, std::uint32_t pixel, std::uint32_t sample) {
    return static_cast<std::uint8_t>(line * 3 + pixel * 5 + sample * 85);
}
constexpr std::uint16_t sample16(std::uint32_t line, std::uint32_t pixel, std::uint32_t sample) {
    return static_cast<std::uint16_t>(line * 771 + pixel * 1285 + sample * 21845 + 1);
}
constexpr std::uint16_t widened(std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); }

}  // namespace fake_mld

extern "C" fake_mld::Control* FakeMLDControlBlock();
