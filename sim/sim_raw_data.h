// The simulator's image side: the raw lines a sensor of the model's layout sends for the window
// of the last scan request, and the read command (0xD4) that hands them out in chunks.
//
// The forward model: document line y, pixel x (at the scan resolution, from the window's left
// and top) is seen by the red, green and blue rows of a CCD at raw lines y + dR, y + dG, y + dB
// (0, g, 2g; swapped 2g, g, 0; the lens value moves the two gaps by A1 and A2 lines); a staggered
// sensor sees some pixels a few rows later still (two-line: even pixels t2 rows; four-line: rows
// q1..q4 by pixel); and a raw line holds its pixels in blocks: with N blocks run b carries the
// pixels P with P mod N = b, a two-line sensor's four blocks carry pixel pairs, a four-line
// sensor's eighths carry pixel pairs in its own order. Grey scans use the green row; a contact
// sensor has one row and no delays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// "sensor=" items NAME:VALUE separated by ",":
//   kind      cis or ccd (default ccd)
//   gap       colour line gap g (0)
//   t2        two-line stagger gap (0)
//   q         four-line stagger gaps q1/q2/q3/q4 (0/0/0/0)
//   blocks    1, 2, 4 or 8 (1)
//   swap      1: colour rows swapped (0)
//   linekind  device line kind; 1 lets the lens value move the rows (0)
// "raw=" items NAME:VALUE separated by ",":
//   chunk     most bytes one read reply carries (default: what the read command asks)
//   pad       pad bytes added to every data chunk (0)
//   empty     empty replies before every data chunk (0)
//   split     pieces each reply is read in (1)
//   end       status bits of the last chunk: 0x28 or 0x38 (0x28)
//   pagebit   1: the chunk before the last carries 0x20 (0)
//   busy      a busy status word once this many lines went out
//   cut       the connection goes once this many lines went out
//   mute      the scanner goes silent once this many lines went out
//   memory    1: the page is rendered once and served by copying, also to later scans of the
//             same window (0)
//   badsize   1: the next data chunk states a size one byte above what the read asked
//   badpad    1: the next data chunk states more pad bytes than its size
struct SensorLayout {
    bool cis = false;
    std::uint32_t gap = 0, t2 = 0, q[4] = {};
    std::uint32_t blocks = 1;
    bool swap = false;
    std::uint8_t lineKind = 0;
};

struct RawDataSetting {
    std::string imagePath;
    std::string referencePath;  // "reference=": each start writes the document it shows there
    // "holder=W": without an image, the platen shows a film holder with a lit window W pixels wide
    // at 75 dpi (0: a blank lit page) instead of the chart.
    std::optional<std::uint32_t> holderWindow;
    SensorLayout sensor;
    bool sensorGiven = false;  // else a model with a device table takes the layout from it
    std::uint32_t chunk = 0;
    std::uint32_t pad = 0;
    std::uint32_t empty = 0;
    std::uint32_t split = 1;
    std::uint8_t endBits = 0x28;
    bool pageBit = false;
    std::optional<std::uint32_t> busyAfter, cutAfter, muteAfter;
    bool memory = false;
    bool badSize = false, badPad = false;
    // "pace:MS": each data chunk is handed out MS milliseconds after it was asked for, so that a
    // page takes as long as on a real scanner and the host can act in the middle of it.
    std::uint32_t paceMs = 0;
};

// Parses the value of one of the keys "image", "reference", "holder", "sensor" and "raw" into `setting`: false with a
// reason for a bad value.
bool parseRawDataSetting(std::string_view key, std::string_view value, RawDataSetting& setting, std::string& error);

// An image: 8- or 16-bit samples, one or three channels.
struct Image {
    std::uint32_t width = 0, height = 0, channels = 0;
    std::uint32_t maxValue = 255;
    std::vector<std::uint16_t> samples;  // row after row, channel after channel
};
// A binary PNM file (P5 grey or P6 RGB, maxval up to 65535): the image, or nullopt with a reason.
std::optional<Image> readPnm(const std::string& path, std::string& error);

// The 16-bit sample of the built-in chart at scan pixel (x, y), channel 0 red, 1 green, 2 blue.
// Feeder sheet k (from 1) carries the chart with every level moved by 61 × (k − 1).
std::uint16_t chartSample(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t sheet = 1);

// The 16-bit sample of the film holder at 75-dpi pixel (x, y): dark, with a lit window of `window`
// pixels on lines 20 to 65 around the middle of the automatic film detection's strip, so that its
// eight outer judge areas are dark and the middle one lit; a window of 0 is a blank lit page.
std::uint16_t holderSample(std::uint32_t x, std::uint32_t y, std::uint32_t window);

class TableSource;
class SceneLines;
// The sensor layout the model's device table gives for a source code of the scan request (1
// platen, 2 feeder, 3 and 4 film) at a resolution: sensor kind (main string 87), line kind (main
// number 91), swapped rows (category 10, id 42) and the resolution record (category 9: ids 48, 50
// to 55).
SensorLayout layoutFromTable(const TableSource& table, std::uint8_t sourceCode, std::uint16_t x, std::uint16_t y);

// One page of raw data being handed out.
class RawPage {
public:
    struct Window {
        std::uint32_t left = 0, top = 0, width = 0, lines = 0;
        std::uint16_t xResolution = 0, yResolution = 0;
        std::uint8_t bits = 0;
        std::uint16_t lensValue = 0;
        std::uint32_t sheet = 0;  // the feeder sheet this page shows (0: not a feeder page)
    };
    // `gamma` maps a 16-bit sample through the scanner's tone table. With `scene` the document is
    // the window's rendered, toned lines (sim_scene_page.h) instead of the image, holder or chart.
    RawPage(const RawDataSetting& setting, const SensorLayout& sensor, const Image* image, const Window& window,
            std::uint16_t (*gamma)(const void*, std::uint16_t), const void* gammaState,
            std::optional<std::uint32_t> holderWindow = std::nullopt,
            std::shared_ptr<const SceneLines> scene = nullptr);

    std::uint64_t lineBytes() const { return lineBytes_; }
    std::uint64_t totalBytes() const { return lineBytes_ * window_.lines; }
    std::uint64_t sent() const { return sent_; }
    std::uint64_t linesSent() const { return lineBytes_ ? sent_ / lineBytes_ : 0; }
    bool done() const { return sent_ >= totalBytes(); }
    // Appends the next n bytes of the page to out.
    void take(std::uint64_t n, std::vector<std::uint8_t>& out);
    // Passes over the next n bytes, which copyRange gives later.
    void skip(std::uint64_t n);
    // Copies n bytes of the page from byte `from` (within the page) to out.
    void copyRange(std::uint64_t from, std::uint64_t n, std::uint8_t* out);
    // Memory mode: whether the page was rendered for this window, and starting it over.
    bool sameWindow(const Window& w) const;
    void rewind() { sent_ = 0; }
    const std::shared_ptr<const SceneLines>& scene() const { return scene_; }

    // What the page shows of the document, line after line in the page's sample format (16-bit
    // samples in host order), without the sensor's delays and block order: what a driver that
    // undoes them all delivers.
    static std::vector<std::uint8_t> document(const Image* image, const Window& window,
                                              std::uint16_t (*gamma)(const void*, std::uint16_t),
                                              const void* gammaState, std::optional<std::uint32_t> holderWindow,
                                              std::shared_ptr<const SceneLines> scene = nullptr);

private:
    // `previous`, where given, holds raw line k - 1 as this page gave it.
    void renderLine(std::uint32_t k, std::uint8_t* out, const std::uint8_t* previous = nullptr) const;
    std::shared_ptr<const std::vector<std::uint8_t>> cachedPage() const;
    void sceneLine(std::uint32_t k, std::uint8_t* out, const std::uint8_t* previous) const;
    std::uint16_t sample(std::uint32_t x, std::int64_t y, std::uint32_t channel) const;
    std::uint64_t position(std::uint64_t P) const;
    std::uint64_t rowLate(std::uint64_t P) const;

    SensorLayout sensor_;
    const Image* image_;
    Window window_;
    std::uint16_t (*gamma_)(const void*, std::uint16_t);
    const void* gammaState_;
    std::optional<std::uint32_t> holder_;
    std::shared_ptr<const SceneLines> scene_;
    bool direct_ = false;  // no delays and no reordering: a raw line is the document line
    std::uint32_t bytesPerSample_ = 1, channels_ = 1, bytesPerPixel_ = 1;
    std::uint64_t lineBytes_ = 0;
    std::int64_t delay_[3] = {};
    std::uint64_t sent_ = 0;
    // Memory mode: the whole page, shared with the render cache of the process (a later start of
    // the same window with the same sensor and tone, on this scanner or a reopened one, takes it).
    std::shared_ptr<const std::vector<std::uint8_t>> page_;
    std::vector<std::uint8_t> line_;  // otherwise: the line being sent
    // The scanner's tone for every 16-bit sample, looked up once per start instead of once per
    // sample (empty when the page has no own samples to tone).
    std::vector<std::uint16_t> tone_;
    std::int64_t lineInCache_ = -1;
    // A scene page's raw order, worked out once per start. A raw line is the document lines that
    // the sensor's rows see (each channel's delay, each pixel's lateness) blended byte for byte in
    // document order, then its pixels moved to their raw places. Lateness depends on the pixel's
    // place in a cycle of four, so the blend repeats every 24 bytes (whole pixels of every depth),
    // and every kBlendPeriod bytes in whole vectors.
    static constexpr std::uint32_t kBlendPeriod = 96;
    struct RowPick {
        std::uint32_t colour = 0;                          // the sensor row: 0 red, 1 green, 2 blue
        std::int64_t late = 0;                             // lines late beyond the row's delay
        alignas(32) std::uint8_t mask[kBlendPeriod] = {};  // 0xFF where this row gives the byte
    };
    std::vector<RowPick> picks_;
    std::uint8_t pickOfByte_[kBlendPeriod] = {};
    std::int64_t lateMost_ = 0;
    // The raw order: element e of the raw line (elementBytes_ apiece) is the blended line's bytes
    // from moveFrom_[e]; a raw place no pixel reaches takes the zeros after the line's end.
    bool documentOrder_ = true;
    std::uint32_t elementBytes_ = 0;
    std::vector<std::uint32_t> moveFrom_;
    // The same moves as runs where a run's elements come at one step (a block's pixels): elements
    // first to first + count - 1 from the bytes at from, from + step, ... Empty where runs are short.
    struct MoveRun {
        std::uint32_t first = 0, count = 0, from = 0;
        std::int32_t step = 0;
    };
    std::vector<MoveRun> moveRuns_;
    mutable std::vector<std::uint8_t> blended_;
    // Where the processor has byte permutes, the blend and the moves go in one pass when the raw
    // line is made of groups: the raw places of every 64 document pixels are a few runs, each run
    // moving on by its own length from one group to the next. A chunk is up to 64 bytes of a run,
    // gathered from the group's blended bytes in registers; the raw places no group reaches (the
    // last pixels, the holes) are filled from a blend of the rest afterwards.
    struct GroupChunk {
        std::uint32_t to = 0, advance = 0, bytes = 0;  // raw bytes of group 0, a group's step, its size
        std::uint32_t whole = 0;                       // the groups whose whole register stays in the run
        unsigned char index[3][64] = {};               // per pair of the group's vectors
        std::uint64_t lanes[3] = {};                   // the bytes each pair gives
    };
    std::vector<GroupChunk> groupChunks_;  // empty: no groups
    std::uint32_t groups_ = 0;
    std::uint32_t groupRows_ = 0;           // the rows the blend runs over (the picks, padded)
    std::vector<std::uint8_t> groupMasks_;  // a group's mask of every row, 64 * bytesPerPixel_ each
    struct TailPlace {
        std::uint32_t to = 0, from = 0;  // a raw pixel's bytes, and the blended bytes it takes
    };
    std::vector<TailPlace> tailPlaces_;
    // The groups where every line the rows see is the same (flat paper, a patch): their blend is a
    // copy of one row; where the line before those is the same too, the group is the previous raw
    // line's. A bit a group, worked out for each raw line from the scene's runs.
    mutable std::vector<std::uint64_t> flatGroups_, repeatGroups_;
    void planGroupMoves(const std::vector<std::uint64_t>& owner);
    void blendAndMoveGroups(const std::uint8_t* const* rows, const std::uint64_t* flat, const std::uint64_t* repeat,
                            const std::uint8_t* previous, std::uint8_t* out) const;
    bool findFlatGroups(std::int64_t firstLine, std::int64_t lastLine) const;
    std::vector<std::uint8_t> darkLine_;  // the rows before the document
    void planSceneOrder();
    static constexpr std::uint64_t kNoPixel = ~std::uint64_t{0};  // a raw place no pixel reaches
    void planRowPicks();
    void planPixelMoves(const std::vector<std::uint64_t>& owner);
    void fillDarkLine();
};

}  // namespace sim
