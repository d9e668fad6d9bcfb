// StartScanEx, ReadScan, StopScanEx, GetDataStatus, GetReadStatus and GetCropStatus.
#include "devices/lld/linepath/scan_operations.h"

#include <immintrin.h>

#include <chrono>
#include <cstring>

#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/setup/line_transforms.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/sys/cpu.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kHandshakeWait{1000};
constexpr milliseconds kPlainPoll{1};
constexpr milliseconds kLinePoll{10};
// The middle-level driver's pause after a "no data yet" answer.
constexpr milliseconds kFirstDataWait{50};

bool fastFeeder(const LLDContext* c) { return c->modeFlags->fastFeederActive.load() != 0; }

bool threadEnded(std::int32_t state) {
    return state == kReadThreadEnded || state == kReadThreadFailed || state == kReadThreadCancelled;
}

std::uint32_t bytesPerPixel(std::uint8_t bits) { return bits >= 8 ? bits / 8u : 1u; }

// The read thread's error as the context's status, its class in the caller's status byte.
std::uint8_t takeThreadError(LLDContext* c, const ReadThread& t, std::uint8_t* status) {
    const auto statusClass = static_cast<std::uint16_t>(t.mErrorClass.load());
    setLastErrorDetail(c, statusClass ? statusClass : kClassInternal,
                       static_cast<std::uint16_t>(t.mErrorDetail.load()));
    if (status) *status = static_cast<std::uint8_t>(c->statusClass.load());
    return 0;
}

// Plain read: the device's bytes as they come, up to length per call.
std::uint8_t readPlain(LLDContext* c, LineReadThread& t, std::uint8_t* status, std::uint8_t* buffer,
                       std::uint32_t length) {
    RingBuffer& ring = t.ring();
    c->plainReadEnd = 0;
    std::uint32_t ask = length;
    for (;;) {
        if (t.mState.load() == kReadThreadFailed) return takeThreadError(c, t, status);
        const std::uint32_t n = ring.RingReadSimple(buffer, ask);
        if (n) {
            c->readResult = n;
            ++c->linesRead;
            return 1;
        }
        ns::sleepFor(kPlainPoll);
        if (c->plainReadEnd) {
            c->readResult = 0;
            ++c->linesRead;
            return 1;
        }
        std::uint8_t bits;
        {
            std::lock_guard io(c->ioMutex);
            bits = c->lastStatusBits;
        }
        const std::uint32_t held = ring.available();
        const bool deviceDone = (bits & 0x08) && !c->modeFlags->replyInHand.load() && length >= held;
        // A thread that ended without the device's end bit ends the data as well.
        const bool threadDone = threadEnded(t.mState.load()) && held <= length;
        if (deviceDone || threadDone) {
            c->plainReadEnd = 1;
            ask = 0;
        }
    }
}

// The first call of a page: every line the call writes must fit the caller's buffer and the
// work areas.
bool linesFit(LLDContext* c, const RingBuffer& ring, std::uint32_t length, std::uint32_t ringLength) {
    const LLDModeFlags& f = *c->modeFlags;
    const std::uint64_t delivered = ring.deliveredLineBytes();
    if (delivered > (f.infraredGrey.load() ? ringLength / 6 : ringLength)) return false;
    if (f.twoByTwoReduction.load()) {
        // Two ring lines side by side in the work area, reduced from four times the output.
        if (!c->reductionBuffer) return false;
        bool refused = false;
        const SCANPARAMETER& sent = *c->scanParameter;
        const std::uint64_t work =
            std::uint64_t{bytesPerPixel(sent.bitsPerPixel)} * 4 *
            CalDWORDToScanResFromBaseRes(c, c->requestedParameter->width, sent.xResolution, &refused);
        return !refused && 2 * std::uint64_t{ringLength} <= work && 4 * std::uint64_t{length} <= work;
    }
    if (f.expand16.load() && 2 * std::uint64_t{ringLength} > length) return false;
    return delivered <= length;
}

// Nothing the driver does to a widened line stands between its widening and the caller's tone.
bool lineToneApplies(const LLDContext* c) {
    const LLDModeFlags& f = *c->modeFlags;
    return f.expand16.load() && !f.plainRead.load() && !f.twoByTwoReduction.load() && !f.widthDoubling.load() &&
           !f.infraredGrey.load() && !f.colourConversion.load() && !f.lineFilter.load() && !fastFeeder(c) &&
           c->expansionTable && c->linesRead == 0;
}

// The reference: one look-up a sample.
void applyLineTonePlain(const LLDContext::LineTone& tone, std::uint8_t* line, std::uint32_t n) {
    if (tone.channels == 3) {
        const std::uint8_t* r = tone.table[0];
        const std::uint8_t* g = tone.table[1];
        const std::uint8_t* b = tone.table[2];
        std::uint32_t i = 0;
        for (; i + 3 <= n; i += 3) {
            const std::uint8_t vr = r[line[i]], vg = g[line[i + 1]], vb = b[line[i + 2]];
            line[i] = vr;
            line[i + 1] = vg;
            line[i + 2] = vb;
        }
        for (std::uint32_t k = 0; i < n; ++i, ++k) line[i] = tone.table[k][line[i]];
        return;
    }
    const std::uint8_t* t = tone.table[0];
    for (std::uint32_t i = 0; i < n; ++i) line[i] = t[line[i]];
}

// The composed 256-entry table of one channel in four registers, looked up 64 bytes at a time: two
// two-register permutes cover the low and the high half of the entries, the index's top bit picks.
struct ToneRegisters {
    __m512i quarter[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline ToneRegisters toneRegisters(const std::uint8_t* t) {
    return {
        {_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128), _mm512_loadu_si512(t + 192)}};
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUp(const ToneRegisters& t, __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], v, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], v, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Returns the first byte it left for the plain loop.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::uint32_t applyLineToneVbmi(const LLDContext::LineTone& tone,
                                                                                       std::uint8_t* line,
                                                                                       std::uint32_t n) {
    std::uint32_t i = 0;
    if (tone.channels != 3) {
        const ToneRegisters t = toneRegisters(tone.table[0]);
        for (; i + 64 <= n; i += 64) _mm512_storeu_si512(line + i, lookUp(t, _mm512_loadu_si512(line + i)));
        return i;
    }
    // Byte j of a block at i is of channel (i + j) mod 3; a block of 64 moves the phase on by one.
    __mmask64 red[3] = {}, green[3] = {};
    for (std::uint32_t phase = 0; phase < 3; ++phase)
        for (std::uint32_t j = 0; j < 64; ++j) {
            const std::uint32_t channel = (phase + j) % 3;
            if (channel == 0) red[phase] |= __mmask64{1} << j;
            if (channel == 1) green[phase] |= __mmask64{1} << j;
        }
    const ToneRegisters r = toneRegisters(tone.table[0]), g = toneRegisters(tone.table[1]),
                        b = toneRegisters(tone.table[2]);
    for (std::uint32_t phase = 0; i + 64 <= n; i += 64, phase = phase == 2 ? 0 : phase + 1) {
        const __m512i v = _mm512_loadu_si512(line + i);
        __m512i out = lookUp(b, v);
        out = _mm512_mask_blend_epi8(green[phase], out, lookUp(g, v));
        out = _mm512_mask_blend_epi8(red[phase], out, lookUp(r, v));
        _mm512_storeu_si512(line + i, out);
    }
    return i;
}

bool hasVbmi() {
    static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return has;
}

// One composed table looked up 64 bytes a step (two vectors) in sixteen parts of sixteen entries:
// part k answers the bytes whose top four bits are k. A byte less 16k, raised by 0x70 with
// saturation, keeps its low four bits and has its top bit clear only where the byte is in part k,
// and the byte shuffle gives zero where the top bit is set, so the parts' answers add up by OR.
// Returns the first byte it left for the plain loop.
__attribute__((target("avx2"))) std::uint32_t applyLineToneAvx2(const std::uint8_t* table, std::uint8_t* line,
                                                                std::uint32_t n) {
    __m256i part[16];
    for (int k = 0; k < 16; ++k)
        part[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
    const __m256i step = _mm256_set1_epi8(16), lift = _mm256_set1_epi8(0x70);
    std::uint32_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + i + 32));
        __m256i outA = _mm256_setzero_si256(), outB = _mm256_setzero_si256();
        for (int k = 0; k < 16; ++k) {
            outA = _mm256_or_si256(outA, _mm256_shuffle_epi8(part[k], _mm256_adds_epu8(a, lift)));
            outB = _mm256_or_si256(outB, _mm256_shuffle_epi8(part[k], _mm256_adds_epu8(b, lift)));
            a = _mm256_sub_epi8(a, step);
            b = _mm256_sub_epi8(b, step);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), outA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i + 32), outB);
    }
    return i;
}

// The device's bytes of one line toned in place through the page's composed tables: 64 at a time
// where the processor has byte permutes, one table 64 at a time by byte shuffles where it has
// AVX2, the rest one by one.
void applyLineTone(const LLDContext::LineTone& tone, std::uint8_t* line, std::uint32_t n) {
    using Form = LLDContext::LineTone::Form;
    std::uint32_t done = 0;
    if (tone.form == Form::permutes)
        done = applyLineToneVbmi(tone, line, n);
    else if (tone.form == Form::avx2 && tone.channels == 1)
        done = applyLineToneAvx2(tone.table[0], line, n);
    if (done == 0) {
        applyLineTonePlain(tone, line, n);
        return;
    }
    for (std::uint32_t i = done; i < n; ++i) line[i] = tone.table[tone.channels == 3 ? i % 3 : 0][line[i]];
}

LLDContext::LineTone::Form widestLineTone() {
    using Form = LLDContext::LineTone::Form;
    const RingBuffer::AssemblyLimit limit = RingBuffer::assemblyLimit();
    if (limit == RingBuffer::AssemblyLimit::none && hasVbmi()) return Form::permutes;
    if (limit != RingBuffer::AssemblyLimit::baseline && sys::hasAvx2()) return Form::avx2;
    return Form::plain;
}

// A line past the page's end: what its 0xFFFF samples would have been toned to.
void padLineTone(const LLDContext::LineTone& tone, std::uint8_t* line, std::uint32_t samples) {
    for (std::uint32_t i = 0; i < samples; ++i) line[i] = tone.pad[tone.channels == 3 ? i % 3 : 0];
}

}  // namespace

std::uint8_t SetLineToneMain(LLDContext* c, const std::uint8_t* const* tables, std::uint32_t channels,
                             std::uint32_t samples) {
    // Refused, the page stays as its start left it (widened): a fast feeder's own reader may be
    // taking its lines already.
    if (!tables || (channels != 1 && channels != 3) || !c->scanParameter || !c->requestedParameter ||
        !lineToneApplies(c))
        return 0;
    for (std::uint32_t k = 0; k < channels; ++k)
        if (!tables[k]) return 0;
    const SCANPARAMETER& sent = *c->scanParameter;
    const std::uint32_t samplesPerPixel = sent.bitsPerPixel / 8u;
    if ((sent.bitsPerPixel != 8 && sent.bitsPerPixel != 24) || (channels == 3 && samplesPerPixel != 3)) return 0;
    // The caller's tone must cover exactly the samples of the driver's line.
    const SCANPARAMETER& r = *c->requestedParameter;
    bool refused = false;
    const std::uint64_t lineSamples =
        std::uint64_t{CalDWORDToScanResFromBaseRes(c, r.width, r.xResolution, &refused)} * (r.bitsPerPixel / 8u);
    if (refused || lineSamples != samples || samples == 0) return 0;
    LLDContext::LineTone& tone = c->lineTone;
    const std::uint16_t* widen = c->expansionTable.get();
    for (std::uint32_t k = 0; k < channels; ++k) {
        for (std::size_t v = 0; v < kExpansionTableEntries; ++v) tone.table[k][v] = tables[k][widen[v]];
        tone.pad[k] = tables[k][0xFFFF];
    }
    tone.channels = channels;
    tone.form = widestLineTone();
    return 1;
}

namespace {

// The expansion of the samples before `end`, 32 at a time from the end while at least 32 are
// left, with the 256-entry table in eight registers of 32 entries: two-source word permutes cover
// four quarters of it, the index's two top bits pick. Returns where it stopped.
__attribute__((target("avx512f,avx512bw"))) std::uint32_t expand16bitWords(const std::uint16_t* table,
                                                                           std::uint8_t* buffer, std::uint32_t end) {
    __m512i t[8];
    for (int k = 0; k < 8; ++k) t[k] = _mm512_loadu_si512(table + 32 * k);
    const __m512i bit6 = _mm512_set1_epi16(64), bit7 = _mm512_set1_epi16(128);
    std::uint32_t i = end;
    for (; i >= 32; i -= 32) {
        // Read before written, as in the plain loop: the 64 bytes start at or after the 32 read.
        const __m512i v = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(buffer + i - 32)));
        const __mmask32 high = _mm512_test_epi16_mask(v, bit7), odd = _mm512_test_epi16_mask(v, bit6);
        const __m512i low = _mm512_mask_blend_epi16(odd, _mm512_permutex2var_epi16(t[0], v, t[1]),
                                                    _mm512_permutex2var_epi16(t[2], v, t[3]));
        const __m512i top = _mm512_mask_blend_epi16(odd, _mm512_permutex2var_epi16(t[4], v, t[5]),
                                                    _mm512_permutex2var_epi16(t[6], v, t[7]));
        _mm512_storeu_si512(buffer + 2 * (std::size_t{i} - 32), _mm512_mask_blend_epi16(high, low, top));
    }
    return i;
}

bool hasAvx512bw() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

}  // namespace

std::uint8_t expand16bit(LLDContext* c, std::uint8_t* buffer, std::uint32_t n) {
    if (!c->expansionTable || !buffer) return setLastErrorDetail(c, kClassMemory, 0);
    const std::uint16_t* table = c->expansionTable.get();
    // From the end, so that no byte is overwritten before it is read: sixteen samples at a time are
    // read before their 32 bytes are written, which then start at or after the sixteen read
    // (2 (i - 16) >= i - 16); the first few go one by one. Each sample is its own byte load, so the
    // look-ups go straight from the line into the table with no shifts between them.
    std::uint32_t i = hasAvx512bw() ? expand16bitWords(table, buffer, n) : n;
    for (; i >= 16; i -= 16) {
        const std::uint8_t* in = buffer + i - 16;
        std::uint16_t out[16];
        for (int k = 0; k < 16; ++k) out[k] = table[in[k]];
        std::memcpy(buffer + 2 * (std::size_t{i} - 16), out, sizeof out);
    }
    while (i-- > 0) {
        const std::uint16_t v = table[buffer[i]];
        std::memcpy(buffer + 2 * std::size_t{i}, &v, 2);
    }
    return 1;
}

std::uint8_t StartScanExMain(LLDContext* c, DIRECTIONCONTROL* control) {
    call_jobstart(c);
    c->lineTone.channels = 0;
    LLDModeFlags& flags = *c->modeFlags;
    c->linesRead = 0;
    flags.sideBlockState = 0;
    c->statusBitsCopy = 0;

    if (const std::uint16_t feederClass = confirm_thread_end(c)) {
        // The previous scan's thread could not be ended: this start fails rather than start nothing.
        if (c->statusClass.load() == 0) setLastErrorDetail(c, feederClass, 0);
        return 0;
    }
    if (feederSource(c) && flags.lockKind.load() == 0 && ADFStatusCheck_With_NoPaperError(c)) return 0;

    auto thread = std::make_unique<LineReadThread>();
    LineReadThread& t = *thread;
    c->readThread = std::move(thread);
    c->pageEndSignalled = 0;
    c->readerStarted = 0;
    c->threadReady = 0;
    if (t.read_thread_start(c) != 0) return setLastErrorDetail(c, kClassInternal, 0);

    LLDHandshake& h = c->threadReadyLocks;
    for (;;) {
        h.lock[1].lock();
        if (c->threadReady.load()) {
            c->threadReady = 0;
            h.lock[1].unlock();
            break;
        }
        if (c->statusClass.load() != 0 || t.mState.load() == kReadThreadFailed) {
            h.lock[1].unlock();
            if (c->statusClass.load() == 0) takeThreadError(c, t, nullptr);
            return 0;
        }
        c->startWaiting = 1;
        h.lock[1].waitFor(h.condition, kHandshakeWait, [c, &t] {
            return c->threadReady.load() != 0 || c->statusClass.load() != 0 || t.mState.load() == kReadThreadFailed;
        });
        c->startWaiting = 0;
        h.lock[1].unlock();
    }

    auto cmd = newLLDCommand(c, 0xD9);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    const SCANPARAMETER& sent = *c->scanParameter;
    cmd->block()[3] = flags.plainRead.load() && sent.compression[0] == 2 && control ? control->byte[4] : 1;
    if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
    const std::int16_t delay = startDelay(*c->deviceInfo);
    if (delay > 0) ns::sleepFor(milliseconds(delay));
    return 1;
}

namespace {

// One line of a ReadScan call: what it asks for and how far it has come.
struct LineRequest {
    LLDContext* c;
    LineReadThread& t;
    RingBuffer& ring;
    const SCANPARAMETER& sent;
    std::uint8_t* status;
    std::uint8_t* buffer;
    std::uint32_t length;
    bool expand, tone, reduce, infrared, filter;
    std::uint32_t L = 0;       // the raw bytes a ring read takes
    std::uint32_t wanted = 0;  // the raw bytes the line needs
    std::uint8_t* target = nullptr;
    std::uint8_t* dst = nullptr;
    std::uint32_t got = 0;
    bool padded = false;
    bool filtered = false;
    bool firstDataWaited = false;
};

// How a step of the line leaves it: on to the next step, back to the ring, the line complete,
// or failed with the status set.
enum class LineStep { next, again, complete, failed };

// At the page's first line: the raw bytes of a line the ring delivers, from the caller's length
// undone through the expansion, reduction, doubling and infrared steps.
bool sizeRawLineRequest(LineRequest& q) {
    LLDContext* c = q.c;
    const LLDModeFlags& f = *c->modeFlags;
    std::uint64_t L = q.length;
    if (q.expand) L /= 2;
    if (q.reduce) {
        bool refused = false;
        L = std::uint64_t{bytesPerPixel(q.sent.bitsPerPixel)} * 2 *
            CalDWORDToScanResFromBaseRes(c, c->requestedParameter->width, c->requestedParameter->xResolution, &refused);
        if (refused) return setLastErrorDetail(c, kClassArgument, 81);
    }
    if (f.widthDoubling.load()) L = f.widthDoublingOdd.load() ? (bytesPerPixel(q.sent.bitsPerPixel) + L) / 2 : L / 2;
    if (q.infrared) L *= 6;
    if (L == 0 || L > 0xFFFFFFFFu || !linesFit(c, q.ring, q.length, static_cast<std::uint32_t>(L)))
        return setLastErrorDetail(c, kClassArgument, 81);
    c->rawRequest = static_cast<std::uint32_t>(L);
    return true;
}

// The ring had nothing: the thread's error, the page's end (the line padded), or a wait.
LineStep awaitRingData(LineRequest& q, std::int32_t state) {
    LLDContext* c = q.c;
    LineReadThread& t = q.t;
    // The read thread has written all it will.
    const auto readerDone = [&t] {
        const std::int32_t now = t.mState.load();
        return now == kReadThreadFailed || threadEnded(now);
    };
    if (state == kReadThreadFailed) {
        takeThreadError(c, t, q.status);
        return LineStep::failed;
    }
    if (threadEnded(state)) {
        std::memset(q.buffer, q.sent.bitsPerPixel == 1 ? 0x00 : 0xFF, q.length);
        if (q.tone) padLineTone(c->lineTone, q.buffer, q.length / 2);
        q.padded = true;
        return LineStep::complete;
    }
    if (c->linesRead == 0 && q.got == 0) {
        // The caller sleeps its no-data interval before it asks again; the first chunk of
        // the page, which the read thread has only just asked for, is awaited here instead.
        if (!q.firstDataWaited) {
            q.firstDataWaited = true;
            if (q.ring.waitForData(kFirstDataWait, q.ring.window(), readerDone)) return LineStep::again;
        }
        setLastErrorDetail(c, kClassNoData, 0);
        return LineStep::failed;
    }
    // A device silent in the page: the caller gets "no data yet" between polls, as at the
    // page's start, so that it can act on its cancel instead of waiting out the device's
    // time-outs inside this call.
    if (q.got == 0 && iom_reader_silence(c) >= kSilentReadAfter) {
        setLastErrorDetail(c, kClassNoData, 0);
        return LineStep::failed;
    }
    // Woken by the read thread's every chunk and by its end; the poll is only the longest gap.
    q.ring.waitForData(kLinePoll, q.ring.window(), readerDone);
    return LineStep::again;
}

// The chunk read through tone or expansion, colour conversion and the line filter (which takes
// it and is asked again for a finished line).
LineStep convertRingChunk(LineRequest& q, std::uint32_t n) {
    LLDContext* c = q.c;
    if (q.tone)
        applyLineTone(c->lineTone, q.dst, n);
    else if (q.expand && !expand16bit(c, q.dst, n))
        return LineStep::failed;
    if (c->modeFlags->colourConversion.load() && !fastFeeder(c)) {
        if (const std::uint16_t r = ktfshlib_set_and_get_line(c, q.dst, q.expand ? 2 * n : n)) {
            setLastErrorDetail(c, GetHighByte(r), GetLowByte(r));
            return LineStep::failed;
        }
    }
    if (q.filter) {
        if (Filter_set_line(c, q.dst) != 0) {
            setLastErrorDetail(c, kClassArgument, 32);
            return LineStep::failed;
        }
        return LineStep::again;
    }
    return LineStep::next;
}

// Reads chunks from the ring until the line is there (or padded, or finished by the filter).
bool collectLine(LineRequest& q) {
    for (;;) {
        if (q.filter) {
            const std::uint32_t r = Filter_get_line(q.c, q.buffer);
            if (r == 1) {
                q.filtered = true;
                return true;
            }
            if (r != 0) return setLastErrorDetail(q.c, kClassArgument, 33);
        }
        // Room for the line where it is written: the caller's buffer or the rest of the work area.
        const std::uint32_t room = q.reduce ? 2 * q.L - q.got : q.length;
        // The state is read before the ring: a thread seen ended has written all it will.
        const std::int32_t state = q.t.mState.load();
        const std::uint32_t n = q.ring.RingRead(q.dst, q.L, room);
        const LineStep step = n == 0 ? awaitRingData(q, state) : convertRingChunk(q, n);
        if (step == LineStep::failed) return false;
        if (step == LineStep::complete) return true;
        if (step == LineStep::again) continue;
        q.got += n;
        if (q.got >= q.wanted) return true;
        if (q.reduce) q.dst += n;
    }
}

// The collected line halved (2 × 2 reduction) or stretched (width doubling) to the caller's.
bool finishCollectedLine(LineRequest& q) {
    LLDContext* c = q.c;
    const LLDModeFlags& f = *c->modeFlags;
    if (q.filtered) q.padded = true;  // the filter's line is finished as it stands
    if (!q.padded && q.reduce && !ImageCompression(q.target, q.length, q.buffer, q.sent.bitsPerPixel))
        return setLastErrorDetail(c, kClassMemory, 0);
    if (!q.padded && f.widthDoubling.load()) {
        const std::uint32_t inputBytes = q.expand ? 2 * q.ring.deliveredLineBytes() : q.ring.deliveredLineBytes();
        const auto bits = static_cast<std::uint8_t>(q.expand ? 2 * q.sent.bitsPerPixel : q.sent.bitsPerPixel);
        if (!strechImageLine(bits, inputBytes, q.buffer, q.length, q.buffer, c->doublingBuffer.get(),
                             c->doublingBufferSize))
            return setLastErrorDetail(c, kClassMemory, 0);
    }
    return true;
}

}  // namespace

std::uint8_t ReadScanMain(LLDContext* c, std::uint8_t* status, std::uint8_t* buffer, std::uint32_t length) {
    LLDModeFlags& f = *c->modeFlags;
    c->lastRequest = static_cast<std::int32_t>(length);
    if (c->linesRead == 0) raiseReaderStart(c);
    if (status) *status = 0;
    if (c->statusClass.load() != 0) return 0;
    if (!buffer) return setLastErrorDetail(c, kClassArgument, 81);
    LineReadThread* t = lineReadThread(c);
    if (!t) return setLastErrorDetail(c, kClassInternal, 0);
    if (f.plainRead.load()) return readPlain(c, *t, status, buffer, length);

    const bool expand = f.expand16.load() != 0;
    // The page's tone taken over (SetLineTone): the widening and the tone in one look-up a sample.
    const bool tone = expand && c->lineTone.channels != 0;
    const bool reduce = f.twoByTwoReduction.load() != 0;
    const bool infrared = f.infraredGrey.load() != 0;
    const bool filter = !fastFeeder(c) && f.lineFilter.load() && c->lineFilter;
    LineRequest q{c, *t, t->ring(), *c->scanParameter, status, buffer, length, expand, tone, reduce, infrared, filter};
    if (c->linesRead == 0 && !sizeRawLineRequest(q)) return 0;
    q.L = c->rawRequest;
    q.wanted = infrared ? q.L / 6 : q.L;
    if (reduce) q.wanted *= 2;
    q.target = reduce ? c->reductionBuffer.get() : buffer;
    q.dst = q.target;
    if (!collectLine(q) || !finishCollectedLine(q)) return 0;
    if (c->statusClass.load() != 0) return 0;
    c->readResult = length;
    ++c->linesRead;
    if (c->pageLines != 0 && static_cast<std::uint32_t>(c->linesRead) >= c->pageLines) f.lastLine = 1;
    return 1;
}

std::uint8_t StopScanExMain(LLDContext* c, DIRECTIONCONTROL* control) {
    c->lineTone.channels = 0;
    waitWEtoPE(c);
    if (c->readThread) {
        c->readThread->read_thread_cancel();
        if (c->readThread->mErrorClass.load() != 0)
            setLastErrorDetail(c, static_cast<std::uint16_t>(c->readThread->mErrorClass.load()),
                               static_cast<std::uint16_t>(c->readThread->mErrorDetail.load()));
        c->readThread.reset();
    }
    if (control) {
        if (c->lastStartControl) cpDirectionControl(c->lastStartControl.get(), control);
        c->stopReleaseFlag = control->byte[5];
    }
    if (!fastFeeder(c)) {
        FLT_End(c);
        KTF_End(c);
    }
    c->reductionBuffer.reset();
    c->doublingBuffer.reset();
    c->doublingBufferSize = 0;
    return c->statusClass.load() != 0 ? 0 : 1;
}

std::uint8_t GetDataStatusMain(LLDContext* c, DATASTATUS* out) {
    const SCANPARAMETER& r = *c->requestedParameter;
    bool refused = false;
    std::uint64_t bytes =
        std::uint64_t{CalDWORDToScanResFromBaseRes(c, r.width, r.xResolution, &refused)} * (r.bitsPerPixel / 8u);
    if (c->modeFlags->expand16.load()) bytes *= 2;
    const std::uint32_t lines = CalDWORDToScanResFromBaseRes(c, r.height, r.yResolution, &refused);
    if (refused || bytes > 0xFFFFFFFFu) return setLastErrorDetail(c, kClassArgument, 0);
    out->bytesPerLine = static_cast<std::uint32_t>(bytes);
    out->lines = lines;
    out->available = 0;
    c->pageLines = lines;
    auto cmd = newLLDCommand(c, 0xDC);
    if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
    if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
    out->available = get_DWORD(cmd->replyData());
    return 1;
}

std::uint8_t GetReadStatusMain(LLDContext* c, READSTATUS* out) {
    std::memset(out, 0, sizeof *out);
    if (c->modeFlags->plainRead.load()) {
        out->pageEnd = c->plainReadEnd;
        out->size = c->readResult;
        return 1;
    }
    bool drained = false;
    if (LineReadThread* t = lineReadThread(c)) {
        // Ended, and no whole line is left to assemble.
        RingBuffer& ring = t->ring();
        const std::uint32_t line = std::max<std::uint32_t>(ring.window(), 1);
        const auto settled = [t, c] {
            const std::int32_t now = t->mState.load();
            return (now != kReadThreadReading && now != kReadThreadPageEnd) || c->statusClass.load() != 0;
        };
        // Less than a line held by a thread still reading: whether another line comes is not known
        // until the next chunk or the thread's end, so the answer waits for one of them. Otherwise
        // the page end would fall on this line or the next by how the two threads happen to run.
        while (ring.available() < line && !settled()) ring.waitForData(kLinePoll, line, settled);
        drained = threadEnded(t->mState.load()) && ring.available() < line;
    }
    const bool allLines = c->pageLines != 0 && static_cast<std::uint32_t>(c->linesRead) >= c->pageLines;
    out->pageEnd = drained || allLines ? 1 : 0;
    out->size = static_cast<std::uint32_t>(c->lastRequest);
    return 1;
}

extern "C" {

std::uint8_t StartScanEx(LLDContext* c, DIRECTIONCONTROL* control) noexcept {
    if (!c) return 0;
    try {
        c->lineTone.channels = 0;  // each page is widened unless its caller hands its tone again
        if (fastFeeder(c)) {
            std::uint8_t handled = 0;
            if (!fastADF_StartScanEx(c, control, &handled)) return 0;
            if (handled) return 1;
        }
        return StartScanExMain(c, control);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t ReadScan(LLDContext* c, std::uint8_t* status, std::uint8_t* buffer, std::uint32_t length) noexcept {
    if (!c) return 0;
    try {
        if (fastFeeder(c)) {
            std::uint8_t handled = 0;
            if (!fastADF_ReadScan(c, status, buffer, length, &handled)) return 0;
            if (handled) return 1;
        }
        return ReadScanMain(c, status, buffer, length);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t StopScanEx(LLDContext* c, DIRECTIONCONTROL* control) noexcept {
    if (!c) return 0;
    try {
        if (fastFeeder(c)) {
            std::uint8_t handled = 0;
            if (!fastADF_StopScanEx(c, control, &handled)) return 0;
            if (handled) return 1;
        }
        return StopScanExMain(c, control);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetDataStatus(LLDContext* c, DATASTATUS* out) noexcept {
    if (!c) return 0;
    try {
        if (!out) return setLastErrorDetail(c, kClassArgument, 81);
        if (fastFeeder(c)) {
            std::uint8_t handled = 0;
            if (!fastADF_preGetDataStatus(c, out, &handled)) return 0;
            if (handled) return 1;
            return GetDataStatusMain(c, out) && fastADF_postGetDataStatus(c, out) ? 1 : 0;
        }
        return GetDataStatusMain(c, out);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t GetReadStatus(LLDContext* c, READSTATUS* out) noexcept {
    if (!c) return 0;
    try {
        if (!out) return setLastErrorDetail(c, kClassArgument, 81);
        if (fastFeeder(c)) {
            std::uint8_t handled = 0;
            if (!fastADF_GetReadStatus(c, out, &handled)) return 0;
            if (handled) return 1;
        }
        return GetReadStatusMain(c, out);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t SetLineTone(LLDContext* c, const std::uint8_t* const* tables, std::uint32_t channels,
                         std::uint32_t samples) noexcept {
    if (!c) return 0;
    try {
        return SetLineToneMain(c, tables, channels, samples);
    } catch (...) {
        return 0;
    }
}

std::uint8_t GetCropStatus(LLDContext* c, std::uint8_t* out) noexcept {
    if (!c) return 0;
    try {
        if (!out) return setLastErrorDetail(c, kClassArgument, 81);
        *out = 0;
        auto cmd = newLLDCommand(c, 0xED);
        if (!cmd) return setLastErrorDetail(c, kClassMemory, 42);
        if (!start_command_sequence_with_busy_wait_and_LastError(c, cmd.get())) return 0;
        const std::uint8_t* d = cmd->replyData();
        if (!(d[0] & 0x01)) return setLastErrorDetail(c, kClassCropNotValid, 0);
        *out = d[1];
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

}  // extern "C"
