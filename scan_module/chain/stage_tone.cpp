// The tone-table stages: tone_16 and user_gamma (16-bit tables), tone_16_8 and user_gamma_8 (8-bit
// tables for 16-bit input), tone_8 (8-bit tables for 8-bit input) and tone_8_gray.
#include <cstring>
#include <new>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// A width or sample count of zero or less gives 0, so the line loops do nothing. Both factors are
// widened before the multiplication, which keeps the product out of 32-bit arithmetic.
std::size_t sampleCount(std::int32_t width, std::int32_t samples) {
    return width > 0 && samples > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(samples) : 0;
}

// Points the three channel pointers into the block: one table per channel when the count is 3 and
// the tables differ, else the first for all three.
template <typename Work, typename Entry>
void pointTables(Work& w, Entry* first, std::size_t entries, std::int32_t count, bool tablesEqual) {
    w.red = w.green = w.blue = first;
    w.count = 1;
    if (count == 3 && !tablesEqual) {
        // The distance counts entries, not bytes: with 256 byte entries green starts at 256 and
        // blue at 512, while for 16-bit entries the pointer type doubles the byte distance.
        w.green = first + entries;
        w.blue = first + 2 * entries;
        w.count = 3;
    }
}

// Takes ownership of the block, whatever the result. The slot is emptied first, so every failure
// leaves it empty, and a null block is reported as lack of memory. A return of 0 does not promise
// a filled slot: with dropIdentity an identity table also ends with an empty one.
std::int32_t initTone16(std::unique_ptr<SMTone16Work>& slot, SmBlock block, std::int32_t width, std::int32_t height,
                        std::int32_t samples, std::int32_t count, bool dropIdentity) {
    slot.reset();
    if (!block) return kSMErrorNoMemory;
    auto w = std::unique_ptr<SMTone16Work>(new (std::nothrow) SMTone16Work);
    if (!w) return kSMErrorNoMemory;
    auto* first = reinterpret_cast<std::uint16_t*>(block.get());
    w->width = width;
    w->height = height;
    w->samples = samples;
    // Capacity records how many tables the block holds, while count records how many are in use:
    // three equal tables give capacity 3 and count 1.
    w->capacity = count == 3 ? 3 : 1;
    // The count is tested before the comparison because CompareTables_16 reads three whole tables,
    // which a block with a single table does not have.
    pointTables(*w, first, kToneEntries, count, count == 3 && CompareTables_16(first) == 0);
    w->block = std::move(block);
    // An identity table changes nothing: the stage drops out of the chain.
    if (dropIdentity && w->count == 1 && Check16Liner(first) == 0) return 0;
    slot = std::move(w);
    return 0;
}

// Follows initTone16 for byte tables, but has no identity check, so success always leaves a filled
// slot. The entries argument is the length of one table and must match the range of the input
// samples that will index it.
std::int32_t initTone8(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width, std::int32_t height,
                       std::int32_t samples, std::int32_t count, std::size_t entries) {
    slot.reset();
    if (!block) return kSMErrorNoMemory;
    auto w = std::unique_ptr<SMTone8Work>(new (std::nothrow) SMTone8Work);
    if (!w) return kSMErrorNoMemory;
    std::uint8_t* first = block.get();
    w->width = width;
    w->height = height;
    w->samples = samples;
    // The table length also picks the comparison: 256 compares 256 bytes a table, any other length
    // 65536. Three equal tables then run through the shorter one-table loop.
    const bool equal = count == 3 && (entries == 256 ? CompareTables_8(first) : CompareTables_16_8(first)) == 0;
    pointTables(*w, first, entries, count, equal);
    w->block = std::move(block);
    slot = std::move(w);
    return 0;
}

// Rewrites the line in place. The line must be aligned for 16-bit access, and the sample itself is
// the index, without a range check, so a table needs an entry for every 16-bit value.
std::int32_t tone16Line(SMTone16Work* w, std::uint8_t* line) {
    auto* p = reinterpret_cast<std::uint16_t*>(line);
    const std::uint16_t* r = w->red;
    if (w->samples == 3 && w->count == 3) {
        const std::uint16_t* g = w->green;
        const std::uint16_t* b = w->blue;
        const std::size_t pixels = sampleCount(w->width, 1);
        for (std::size_t i = 0; i < pixels; ++i, p += 3) {
            const std::uint16_t vr = r[p[0]], vg = g[p[1]], vb = b[p[2]];
            p[0] = vr;
            p[1] = vg;
            p[2] = vb;
        }
    } else {
        const std::size_t n = sampleCount(w->width, w->samples);
        // One table serves all samples, so the pixel structure does not matter and the line is one
        // flat run: 100 pixels of 3 samples are 300 lookups.
        for (std::size_t i = 0; i < n; ++i) p[i] = r[p[i]];
    }
    return 1;
}

// 16-bit samples in, bytes out from the start of the line (each output byte lies at or before the
// sample it comes from, so the line is read before it is overwritten).
std::int32_t tone168Line(SMTone8Work* w, std::uint8_t* line) {
    const auto* in = reinterpret_cast<const std::uint16_t*>(line);
    const std::uint8_t* r = w->red;
    if (w->samples == 3 && w->count == 3) {
        const std::uint8_t* g = w->green;
        const std::uint8_t* b = w->blue;
        const std::size_t pixels = sampleCount(w->width, 1);
        for (std::size_t i = 0; i < pixels; ++i) {
            // The loop must run forwards. Pixel 1 reads bytes 6 to 11 and writes bytes 3 to 5,
            // which pixel 0 has already consumed; starting from the last pixel would overwrite
            // samples not yet read.
            const std::uint16_t vr = in[3 * i], vg = in[3 * i + 1], vb = in[3 * i + 2];
            line[3 * i] = r[vr];
            line[3 * i + 1] = g[vg];
            line[3 * i + 2] = b[vb];
        }
    } else {
        const std::size_t n = sampleCount(w->width, w->samples);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint16_t v = in[i];
            line[i] = r[v];
        }
    }
    return 1;
}

}  // namespace

// ---- tone_16, user_gamma ----

std::int32_t tone_16_initialize(std::unique_ptr<SMTone16Work>& slot, SmBlock block, std::int32_t width,
                                std::int32_t height, std::int32_t samples, std::int32_t count) {
    // The identity check is on here, so the caller has to look at the slot after a 0: the line
    // function uses its work pointer without a null check.
    return initTone16(slot, std::move(block), width, height, samples, count, true);
}
std::int32_t tone_16_set_and_get_line(SMTone16Work* work, std::uint8_t* line) { return tone16Line(work, line); }
void tone_16_terminate(std::unique_ptr<SMTone16Work>& slot) { slot.reset(); }

std::int32_t user_gamma_initialize(std::unique_ptr<SMTone16Work>& slot, SmBlock block, std::int32_t width,
                                   std::int32_t height, std::int32_t samples, std::int32_t count) {
    // The identity check is off, so an identity table still yields a work record, which
    // user_gamma_update_size can adjust later.
    return initTone16(slot, std::move(block), width, height, samples, count, false);
}
// Changes only the dimensions; tables and sample count stay. The next line is processed with the
// new width, so the line buffer must hold that many pixels.
void user_gamma_update_size(SMTone16Work* work, std::int32_t width, std::int32_t height) {
    if (!work) return;
    work->width = width;
    work->height = height;
}
std::int32_t user_gamma_set_and_get_line(SMTone16Work* work, std::uint8_t* line) { return tone16Line(work, line); }
void user_gamma_terminate(std::unique_ptr<SMTone16Work>& slot) { slot.reset(); }

// ---- tone_16_8, user_gamma_8 ----

std::int32_t tone_16_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                                  std::int32_t height, std::int32_t samples, std::int32_t count) {
    return initTone8(slot, std::move(block), width, height, samples, count, kToneEntries);
}
std::int32_t tone_16_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line) { return tone168Line(work, line); }
void tone_16_8_terminate(std::unique_ptr<SMTone8Work>& slot) { slot.reset(); }

std::int32_t user_gamma_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                                     std::int32_t height, std::int32_t samples, std::int32_t count) {
    return initTone8(slot, std::move(block), width, height, samples, count, kToneEntries);
}
std::int32_t user_gamma_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line) { return tone168Line(work, line); }
void user_gamma_8_terminate(std::unique_ptr<SMTone8Work>& slot) { slot.reset(); }

// ---- tone_8 ----

std::int32_t tone_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                               std::int32_t height, std::int32_t samples, std::int32_t count) {
    return initTone8(slot, std::move(block), width, height, samples, count, 256);
}

// Input and output are both bytes, so the line keeps its length and a sample can never index past
// a 256-entry table.
std::int32_t tone_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line) {
    const std::uint8_t* r = work->red;
    if (work->samples == 3 && work->count == 3) {
        const std::uint8_t* g = work->green;
        const std::uint8_t* b = work->blue;
        const std::size_t pixels = sampleCount(work->width, 1);
        for (std::size_t i = 0; i < pixels; ++i, line += 3) {
            const std::uint8_t vr = r[line[0]], vg = g[line[1]], vb = b[line[2]];
            line[0] = vr;
            line[1] = vg;
            line[2] = vb;
        }
    } else {
        const std::size_t n = sampleCount(work->width, work->samples);
        for (std::size_t i = 0; i < n; ++i) line[i] = r[line[i]];
    }
    return 1;
}
void tone_8_terminate(std::unique_ptr<SMTone8Work>& slot) { slot.reset(); }

// ---- tone_8_gray ----

std::int32_t tone_8_gray_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock table, std::int32_t width,
                                    std::int32_t height, std::int32_t samples) {
    // A count of 1 skips the table comparison and leaves only the first table in use. The sample
    // count is merely stored, since the line function always takes three samples a pixel.
    return initTone8(slot, std::move(table), width, height, samples, 1, kToneEntries);
}

// Turns three bytes a pixel into one in the same buffer. Pixel i reads from byte 3i and writes
// byte i, so a forward pass never overwrites a pixel still to come.
std::int32_t tone_8_gray_set_and_get_line(SMTone8Work* work, std::uint8_t* line) {
    const std::uint8_t* t = work->red;
    const std::size_t pixels = sampleCount(work->width, 1);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t r = line[3 * i], g = line[3 * i + 1], b = line[3 * i + 2];
        // Weights 3, 6 and 1 add up to 10, and the factor 256 spreads the grey value over the
        // 16-bit index. Samples 100, 150, 200 give 256 × 1400 / 10 = 35840, which is 140 × 256.
        // Dividing last keeps the fraction: 1, 0, 0 gives index 76 instead of 0. The highest index
        // is 65280, for three samples of 255.
        line[i] = t[(256u * (3u * r + 6u * g + b)) / 10u];
    }
    return 1;
}
void tone_8_gray_terminate(std::unique_ptr<SMTone8Work>& slot) { slot.reset(); }
