/*
 * Collects a page line by line, corrects it in one run and hands the lines back. The first
 * tdg_get_line after the last input line calls tdg_main, which holds the run mutex, loads the
 * parameters and calls TDGExec on the page in place. ExecuteImage builds a reduced copy, senses
 * edges and luminance on it, smooths the resulting map, expands it to page size and corrects tone
 * and edges from it. Inner stages return 0, -1 or -2, and TDGExec adds -3 for page sizes it leaves
 * alone; tdg_main turns these into the caller's codes.
 */
#include "filters/tone_colour/tdg/tdg_run.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "filters/tone_colour/tdg/tdg_edge_correct.h"
#include "filters/tone_colour/tdg/tdg_edge_sense.h"
#include "filters/tone_colour/tdg/tdg_memory.h"
#include "filters/tone_colour/tdg/tdg_resample.h"
#include "filters/tone_colour/tdg/tdg_tone.h"
#include "filters/tone_colour/tdg/tdg_workers.h"
#include "filters/tone_colour/tdg/tdg_ys_sense.h"

using tdg::g;

namespace {

using std::size_t;

// Locked in tdg_main alone. TDGInit, TDGExec and TDGFree touch the process-wide parameters without
// a lock, so a caller that uses them directly must keep its runs apart.
std::mutex gRunMutex;
// Atomic because the sensing worker allocates its scratch buffer while the calling thread
// allocates too.
std::atomic<int> gFailAllocations{0};

// Takes one unit from the count, if there is one. The exchange succeeds only if the count is still
// the value read, so two threads can't use the same unit or push the count below zero; a lost race
// reads it again.
bool injectedFailure() {
    for (int n = gFailAllocations.load(); n > 0; n = gFailAllocations.load())
        if (gFailAllocations.compare_exchange_weak(n, n - 1)) return true;
    return false;
}

// Treats a size of zero as a failure, so callers have one null test. The failure count is tested
// first, so a zero-size request uses up a unit as well.
void* allocate(size_t bytes, bool zero) {
    if (injectedFailure() || bytes == 0) return nullptr;
    return tdg::allocatePageBuffer(bytes, zero);
}

// a * b, or false when it does not fit.
bool product(size_t a, size_t b, size_t* out) {
    // Tests by division before multiplying, since an unsigned product would wrap silently. With a
    // = 3, any b above max / 3 is refused. On false, *out keeps its old value.
    if (a != 0 && b > std::numeric_limits<size_t>::max() / a) return false;
    *out = a * b;
    return true;
}

struct SystemFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// A run's buffer, from allocatePageBuffer.
struct Owned {
    // Call make at most once per object and don't copy one: make overwrites p without releasing
    // the old block, and a copy would release the same block twice.
    std::uint8_t* p = nullptr;
    ~Owned() { tdg::freePageBuffer(p); }
    bool make(size_t bytes, bool zero = true) {
        p = static_cast<std::uint8_t*>(allocate(bytes, zero));
        return p != nullptr;
    }
};

// Coordinates are inclusive: a page of 100 x 200 has its last corner at {99, 199}.
void corners(_TDGIMAGEINFO& info) {
    info.corners[0] = {0, 0};
    info.corners[1] = {info.width - 1, 0};
    info.corners[2] = {0, info.height - 1};
    info.corners[3] = {info.width - 1, info.height - 1};
}

_TDGLINECONTEXT* contextOf(void* c) { return static_cast<_TDGLINECONTEXT*>(c); }

// One run: the input, its copy at the sensing resolution, and what the sensing gives.
struct TDGRun {
    // inInfo and in are borrowed from the caller and must stay first, because ExecuteImage sets
    // them by position. The buffers below belong to the run and are released when it goes out of
    // scope, on error returns too.
    const _TDGIMAGEINFO* inInfo;
    const std::uint8_t* in;
    _TDGIMAGEINFO reduced{};
    std::uint16_t f = 1;  // the reduction factor
    size_t reducedBytes = 0;
    Owned image1{}, image2{}, ysMap{}, innerEdge{};
    _HISTO_DATA histo{};
    // The edge maps come from the system allocator.
    std::unique_ptr<std::uint8_t, SystemFree> mapA{}, mapB{};
    _TDGIMAGEINFO infoA{}, infoB{};
    double reliability = 0;
};

// Sensing runs at 150 dpi at most: false for a resolution whose factor does not fit.
bool reduceToSensingResolution(TDGRun& r) {
    const _TDGIMAGEINFO& inInfo = *r.inInfo;
    const std::int32_t W = inInfo.width, H = inInfo.height, B = inInfo.bytesPerLine, R = inInfo.resolution;
    _TDGIMAGEINFO& reduced = r.reduced;
    // 600 dpi gives factor 4, so 5100 x 6600 becomes 1275 x 1650. Between 151 and 299 dpi the
    // factor is 1: the pixels stay as they are but the resolution is recorded as 150.
    if (R > 150) {
        r.f = static_cast<std::uint8_t>(R / 150);
        // The factor is kept to one byte, so a quotient of 256 turns into 0 and must be stopped
        // before the divisions below.
        if (r.f == 0) return false;
        reduced.width = W / r.f;
        reduced.height = H / r.f;
        reduced.resolution = reduced.vResolution = 150;
        // A really reduced image is packed without padding. At factor 1 the input's stride is
        // kept.
        reduced.bytesPerLine = r.f > 1 ? 3 * reduced.width : B;
    } else {
        reduced.width = W;
        reduced.height = H;
        reduced.bytesPerLine = B;
        reduced.resolution = reduced.vResolution = R;
    }
    reduced.size = inInfo.size;
    reduced.samplesPerPixel = inInfo.samplesPerPixel;
    reduced.bitsPerSample = inInfo.bitsPerSample;
    reduced.format = inInfo.format;
    reduced.monitorGamma = inInfo.monitorGamma;
    r.reducedBytes = size_t(reduced.bytesPerLine) * size_t(reduced.height);
    return true;
}

// The reduced image without gamma, its histogram, and its contrast-adapted copy in both images.
std::int32_t makeSensingImages(TDGRun& r) {
    // -2 stands for a failed allocation or image step and -1 for a failed histogram; tdg_main maps
    // the two to different codes.
    if (!r.image1.make(r.reducedBytes) || !r.image2.make(r.reducedBytes)) return -2;
    if (makeBilinearImageDegamma(r.in, r.inInfo, r.image1.p, &r.reduced, r.f) != 0) return -2;
    // The histogram must come before the adaptation, which takes its paper white level from it.
    if (makeHistogram(r.image1.p, &r.reduced, &r.histo) != 0) return -1;
    if (makeSMACImageOriginal(r.image1.p, r.image2.p, &r.reduced, &r.histo) != 0) return -2;
    // Both buffers now hold the adapted image, so that the sensing worker can use image1 while the
    // edge sensing is handed image2.
    std::memcpy(r.image1.p, r.image2.p, r.reducedBytes);
    // The zero fill matters: createYSSenseData can return 0 without writing the map, as for a
    // paper white start of 255.
    if (!r.ysMap.make(r.reducedBytes)) return -2;
    return 0;
}

// The edge sensing on the minimum image, and the inner edge map taken from its first map.
std::int32_t senseEdges(TDGRun& r, std::uint8_t*& mapA, std::uint8_t*& mapB) {
    // mapA and mapB are set through references, so whatever was allocated reaches the caller even
    // when this returns an error; the caller takes ownership in both cases.
    const std::int32_t w = r.reduced.width, h = r.reduced.height, b = r.reduced.bytesPerLine;
    std::int32_t result = 0;
    Owned minimum;
    // One row more than the reduced image, zero-filled, behind the minimum image.
    if (!minimum.make(r.reducedBytes + size_t(b)))
        result = -2;
    else {
        makeMinimumImageDegamma(r.in, r.inInfo, minimum.p, &r.reduced, r.f);
        result =
            createEdgeSenseData(minimum.p, r.reduced, r.image2.p, &mapA, &r.infoA, &mapB, &r.infoB, &r.reliability);
    }
    if (result == 0) {
        // The first map is two pixels larger on each side than the reduced image, so copying from
        // (2, 2) cuts off that frame and lines innerEdge up with ysMap.
        if (!r.innerEdge.make(r.reducedBytes))
            result = -2;
        else
            copyImage(mapA, r.innerEdge.p, w, h, r.infoA.bytesPerLine, b, 3, 2, 2, 0, 0);
    }
    return result;
}

// The YS sensing on a worker while the edge sensing runs here.
std::int32_t senseEdgesAndYS(TDGRun& r) {
    // Written by the share and read after the join, so it needs no lock. The two sides are given
    // separate outputs: ysMap here, and image2, the edge maps and innerEdge in senseEdges.
    std::int32_t senseStatus = 0;
    const auto senseShare = [&] {
        Owned scratch;
        if (!scratch.make(r.reducedBytes)) {
            senseStatus = -2;
            return;
        }
        senseStatus = createYSSenseData(r.image1.p, &r.reduced, scratch.p, &r.histo, r.ysMap.p);
    };
    std::thread senseWorker;
    const bool senseStarted = tdg::startWorker(senseWorker, senseShare);
    std::uint8_t *mapA = nullptr, *mapB = nullptr;
    const std::int32_t result = senseEdges(r, mapA, mapB);
    if (senseStarted)
        senseWorker.join();
    else
        senseShare();  // no worker: its share runs here, after the caller's own
    // Ownership is taken before either status is looked at, so an error return still frees the
    // maps. If both sides fail, the worker's status is the one returned.
    r.mapA.reset(mapA);
    r.mapB.reset(mapB);
    if (senseStatus != 0) return senseStatus;
    return result;
}

// The YS map joined with the edges and the dark characters' shadow, then gradated over its radius.
std::int32_t combineAndGradateSensing(TDGRun& r) {
    const std::int32_t w = r.reduced.width, h = r.reduced.height, b = r.reduced.bytesPerLine;
    // Below 150 dpi the edge map is left out and the YS map goes on by itself.
    if (r.inInfo->resolution > 149) combineYSSensedDataAndEdgeSensedData(r.ysMap.p, r.innerEdge.p, w, h, b);
    // Runs after the join because it reads the combined map. It stores the shadow level in histo,
    // which the tone curves use later.
    if (calcBlackCharShadow(r.ysMap.p, r.mapB.get(), r.image1.p, &r.reduced, &r.histo) != 0) return -2;
    r.mapB.reset();
    const std::int32_t rad = g.g_TDG_YSAveRadius;
    // Widened to 64 bits before the arithmetic. With w = 1275 and a radius of 5, a framed line is
    // 1285 * 3 = 3855 bytes.
    const std::int64_t framedBpl = (std::int64_t{w} + 2 * rad) * 3, framedRows = std::int64_t{h} + 2 * rad;
    Owned framed;
    if (!framed.make(size_t(framedBpl) * size_t(framedRows))) return -2;
    // The frame lets windows at the border read outside the image. Its 255 carries no weight for a
    // skip threshold up to 255, so it doesn't pull the averages. The copy also lets ysMap be
    // overwritten while its old values are read.
    copyImageWithColorFill(r.ysMap.p, framed.p, w, h, b, static_cast<std::int32_t>(framedBpl), rad, 255);
    gradateEdgeSensImage(framed.p, r.ysMap.p, w, h, b, static_cast<std::int32_t>(framedBpl), rad, g.g_TDG_YSAveStep,
                         g.g_TDG_YSGradateSkipThr);
    return 0;
}

// The tone curves from the histogram, then the adaptive tone over the page's two halves, the
// lower on a worker.
std::int32_t correctAdaptiveTone(_TDGWORK* work, TDGRun& r, const _TDGIMAGEINFO* outInfo, std::uint8_t* out) {
    const _TDGIMAGEINFO* inInfo = r.inInfo;
    const std::int32_t B = inInfo->bytesPerLine, H = inInfo->height;
    Owned expanded;
    if (!expanded.make(size_t(B) * size_t(H), false)) return -2;  // every pixel is written
    // Brings the map back to page size and stride, so the tone step can read it at the same offset
    // as the page. Rows and columns lost in the reduction repeat the last one.
    if (makeNNeighborImageExtend(r.ysMap.p, &r.reduced, expanded.p, inInfo, r.f) != 0) return -1;
    if (UpdateGammaTBL_CHARA_U8toU8(work, &r.histo, inInfo->monitorGamma, r.reliability) != 0) return -1;
    if (UpdateGammaTBL_PHOTO_U8toU8(work, &r.histo, inInfo->monitorGamma, r.reliability) != 0) return -1;
    // The Update calls fill these tables on the work record. Both must exist before the worker
    // starts, since the two halves share them.
    if (!work->charaTable || !work->photoTable) return -1;
    std::int32_t gain[128];
    makeSaturationGainTable(gain);

    std::int32_t toneStatus = 0;
    // The last two arguments are the first row and the number of rows. The odd row goes to the
    // lower half: H = 7 gives rows 0 to 2 above and 3 to 6 here. The halves write separate rows,
    // so out needs no lock.
    const auto toneShare = [&] {
        toneStatus = correctYCCbyAdaptiveToneCurve(r.in, out, expanded.p, inInfo, outInfo, work->charaTable,
                                                   work->photoTable, gain, H / 2, H / 2 + H % 2);
    };
    std::thread toneWorker;
    const bool toneStarted = tdg::startWorker(toneWorker, toneShare);
    std::int32_t result = correctYCCbyAdaptiveToneCurve(r.in, out, expanded.p, inInfo, outInfo, work->charaTable,
                                                        work->photoTable, gain, 0, H / 2);
    if (toneStarted)
        toneWorker.join();
    else
        toneShare();
    if (toneStatus != 0) result = toneStatus;
    return result;
}

}  // namespace

namespace tdg {
// Replaces whatever count is left, so 0 turns the failures off.
void failNextRunAllocationsForTesting(int count) { gFailAllocations = count; }
}  // namespace tdg

// The first stage to fail ends the run. Everything up to the sensing leaves out alone, so an error
// there leaves it as it was; the tone and edge steps write to it. in and out may be the same
// buffer, as tdg_main passes them.
std::int32_t ExecuteImage(_TDGWORK* work, const _TDGIMAGEINFO* inInfo, const std::uint8_t* in,
                          const _TDGIMAGEINFO* outInfo, std::uint8_t* out) {
    if (!work || !inInfo || !in || !outInfo || !out) return -1;
    TDGCpuFeatures features;
    _cpuid(&features);
    tdg::g_SSEflag = (features.word[0] & 4) && (features.word[1] & 4) && (features.word[2] & 4);

    TDGRun r{inInfo, in};
    if (!reduceToSensingResolution(r)) return -1;
    if (const std::int32_t e = makeSensingImages(r); e != 0) return e;
    if (const std::int32_t e = senseEdgesAndYS(r); e != 0) return e;
    if (const std::int32_t e = combineAndGradateSensing(r); e != 0) return e;
    std::int32_t result = correctAdaptiveTone(work, r, outInfo, out);
    // Works in place on the toned page and takes the first edge map with its frame still on; r.f
    // relates page pixels to map pixels.
    if (result == 0)
        result = correctEdge(out, out, r.mapA.get(), r.reduced.width, r.reduced.height, r.f, outInfo, &r.reduced);
    return result;
}

// *handle must be null on entry. When the parameters are missing or don't load, the result is -1
// but *handle is already set, and the caller must still pass it to TDGFree.
std::int32_t TDGInit(_TDGWORK** handle, const void* parameters) {
    if (!handle || *handle) return -1;
    auto* work = injectedFailure() ? nullptr : static_cast<_TDGWORK*>(std::calloc(1, sizeof(_TDGWORK)));
    if (!work) return -2;
    work->magic = kTDGWorkMagic;
    *handle = work;
    if (!parameters || TDGParamLoad(parameters) != 0) return -1;
    return 0;
}

// The magic value must match before anything is freed. The tables start null from calloc, so a run
// that stopped before making them is freed the same way. A second call on the same handle finds
// null and returns -1.
std::int32_t TDGFree(_TDGWORK** handle) {
    if (!handle || !*handle || (*handle)->magic != kTDGWorkMagic) return -1;
    std::free((*handle)->charaTable);
    std::free((*handle)->photoTable);
    std::free(*handle);
    *handle = nullptr;
    TDGParamFree();
    return 0;
}

std::int32_t TDGExec(_TDGWORK** handle, _TDGIMAGEINFO* inInfo, std::uint8_t* in, _TDGIMAGEINFO* outInfo,
                     std::uint8_t* out) {
    if (!handle || !*handle || !inInfo || !in || !outInfo || !out || (*handle)->magic != kTDGWorkMagic) return -1;
    _TDGWORK* work = *handle;
    // The grey branch changes both records while it runs; this copy restores them.
    const _TDGIMAGEINFO kept = *inInfo;
    std::int32_t result = 0;
    const double res = inInfo->resolution;
    // Accepts widths of 1 to 9 inches and heights of 1 to 14.5 inches: at 600 dpi, 600 to 5400 by
    // 600 to 8700 pixels. Resolution 0 refuses any page with a positive width.
    if (!(res <= inInfo->width && inInfo->width <= 9.0 * res && res <= inInfo->height &&
          inInfo->height <= 14.5 * res)) {
        result = -3;
    } else if ((result = TDGParamSet(work, inInfo)) != 0) {
    } else if (inInfo->samplesPerPixel == 3) {
        result = ExecuteImage(work, inInfo, in, outInfo, out);
    } else {
        // A grey page runs through its RGB expansion.
        const std::int32_t W = inInfo->width, H = inInfo->height;
        size_t bytes = 0;
        Owned rgb;
        // Not zeroed, since the loop below writes each byte. The size is checked for overflow
        // first.
        if (!product(size_t(W) * 3, size_t(H), &bytes) || !rgb.make(bytes, false)) {
            result = -2;
        } else {
            for (std::int32_t y = 0; y < H; ++y) {
                const std::uint8_t* s = in + std::int64_t{kept.bytesPerLine} * y;
                std::uint8_t* d = rgb.p + size_t(W) * 3 * size_t(y);
                for (std::int32_t x = 0; x < W; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
            }
            // The expansion has lines of exactly 3 * W bytes, so both records must say so during
            // ExecuteImage. Both are set back to the kept description afterwards, which the copy
            // at the end relies on.
            inInfo->bytesPerLine = outInfo->bytesPerLine = 3 * W;
            inInfo->samplesPerPixel = outInfo->samplesPerPixel = 3;
            result = ExecuteImage(work, inInfo, rgb.p, outInfo, rgb.p);
            // On failure the expansion is simply dropped and out has not been touched. On success
            // the three channels are averaged and cut to an integer: 100, 101, 101 gives 100.
            if (result == 0)
                for (std::int32_t y = 0; y < H; ++y) {
                    const std::uint8_t* s = rgb.p + size_t(W) * 3 * size_t(y);
                    std::uint8_t* d = out + std::int64_t{kept.bytesPerLine} * y;
                    for (std::int32_t x = 0; x < W; ++x)
                        d[x] = static_cast<std::uint8_t>((s[3 * x] + s[3 * x + 1] + s[3 * x + 2]) / 3);
                }
            *inInfo = kept;
            *outInfo = kept;
        }
    }
    // With separate buffers a failed run hands back the input unchanged. With one shared buffer
    // there is nothing to copy from.
    if (result != 0 && in != out) std::memcpy(out, in, size_t(inInfo->height) * size_t(inInfo->bytesPerLine));
    return result;
}

std::int32_t tdg_main(_TDGLINECONTEXT* c) {
    if (!c || !c->page) return -1;
    std::lock_guard<std::mutex> run(gRunMutex);
    c->output = c->input;
    // TDGInit refuses a non-null work pointer, so both branches below must leave c->work null for
    // the next page to run.
    std::int32_t r = TDGInit(&c->work, c->parameters);
    if (r == 0) {
        r = TDGExec(&c->work, &c->input, c->page, &c->output, c->page);
        TDGFree(&c->work);
    } else {
        // TDGFree already releases the parameters when there is a work record; the direct call
        // covers an Init that failed before making one.
        if (c->work) TDGFree(&c->work);
        TDGParamFree();
    }
    // -3 becomes 0: a page outside the size limits counts as done and its lines come back as they
    // went in.
    return r == -2 ? 0x10002 : r == -1 ? 0x80001 : r == -3 ? 0 : r;
}

// The zeroed record has no page yet, so tdg_set_line ignores lines and tdg_get_line returns -1
// until tdg_update succeeds.
std::int32_t tdg_initialize(void** context) {
    if (!context) return -1;
    *context = std::calloc(1, sizeof(_TDGLINECONTEXT));
    return *context ? 0 : -1;
}

void tdg_terminate(void** context) {
    if (!context || !*context) return;
    _TDGLINECONTEXT* c = contextOf(*context);
    std::free(c->page);
    std::free(c);
    *context = nullptr;
}

// Call it after the setters and before the first line: this is where the line size and the page
// buffer are worked out from the geometry.
std::int32_t tdg_update(void* context) {
    _TDGLINECONTEXT* c = contextOf(context);
    if (!c) return -1;
    c->lineCounter = 0;
    c->outputStarted = 0;
    c->latchedError = 0;
    _TDGIMAGEINFO& in = c->input;
    in.size = sizeof(_TDGIMAGEINFO);
    in.format = 1;
    // Sizes in size_t: geometry that does not fit is refused, never allocated short.
    size_t line = 0, bytes = 0;
    // The sign test comes first because a negative size would turn huge in size_t. A depth below 8
    // bits gives 0 bytes per sample and is refused through line == 0. A 5100 x 6600 RGB page has
    // lines of 15300 bytes and 100980000 in all.
    const bool fits = in.width > 0 && in.height > 0 &&
                      product(size_t(in.samplesPerPixel) * size_t(in.bitsPerSample / 8), size_t(in.width), &line) &&
                      line <= size_t(std::numeric_limits<std::int32_t>::max()) &&
                      product(line, size_t(in.height), &bytes);
    std::free(c->page);  // a second update starts a new page
    c->page = nullptr;
    c->pageBytes = 0;
    if (!fits || line == 0) return -1;
    in.bytesPerLine = static_cast<std::int32_t>(line);
    corners(in);
    c->page = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!c->page) return -1;
    c->pageBytes = bytes;
    return 0;
}

// Keeps the pointer itself, so the block must stay valid until the run inside tdg_get_line has
// read it.
void tdg_set_parameter(void* context, const void* parameter) {
    if (_TDGLINECONTEXT* c = contextOf(context)) c->parameters = parameter;
}

// Reads bytesPerLine bytes from line. Lines beyond the height, or after output has begun, are
// dropped without a sign to the caller.
void tdg_set_line(void* context, const std::uint8_t* line) {
    _TDGLINECONTEXT* c = contextOf(context);
    if (!c || !c->page || !line || c->outputStarted || c->lineCounter >= c->input.height) return;
    std::memcpy(c->page + size_t(c->input.bytesPerLine) * size_t(c->lineCounter), line, size_t(c->input.bytesPerLine));
    ++c->lineCounter;
}

// Returns 1 with a line, 0 while input lines are missing, and an error code otherwise. The first
// call with a full page does all the work, so it takes much longer than the rest.
std::int32_t tdg_get_line(void* context, std::uint8_t* out) {
    _TDGLINECONTEXT* c = contextOf(context);
    if (!c || !c->page || !out) return -1;
    if (!c->outputStarted) {
        if (c->latchedError) return c->latchedError;
        if (c->lineCounter != c->input.height) return 0;
        const std::int32_t r = tdg_main(c);
        if (r != 0) {
            // The page may be partly corrected: never run over it again.
            c->latchedError = r;
            return r;
        }
        // From here lineCounter counts output lines instead of input lines, so it starts again at
        // 0.
        c->outputStarted = 1;
        c->lineCounter = 0;
    }
    const std::int32_t index = c->lineCounter++;
    // For a page of 3 lines, calls one to three return 1 and the fourth returns -1 without
    // touching out.
    if (c->lineCounter > c->input.height) return -1;
    std::memcpy(out, c->page + size_t(c->input.bytesPerLine) * size_t(index), size_t(c->input.bytesPerLine));
    return 1;
}

// Values beyond the signed range are held at its maximum instead of turning negative. With three
// samples such a width then fails the line limit in tdg_update.
void tdg_set_width(void* context, std::uint32_t v) {
    if (_TDGLINECONTEXT* c = contextOf(context))
        c->input.width = static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
}
void tdg_set_height(void* context, std::uint32_t v) {
    if (_TDGLINECONTEXT* c = contextOf(context))
        c->input.height = static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
}
void tdg_set_sample(void* context, std::uint16_t v) {
    if (_TDGLINECONTEXT* c = contextOf(context)) c->input.samplesPerPixel = v;
}
void tdg_set_depth(void* context, std::uint16_t v) {
    if (_TDGLINECONTEXT* c = contextOf(context)) c->input.bitsPerSample = v;
}
// One value serves both directions; the run reads the horizontal one.
void tdg_set_resolution(void* context, std::uint32_t v) {
    if (_TDGLINECONTEXT* c = contextOf(context))
        c->input.resolution = c->input.vResolution = static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
}
void tdg_set_MonitorGamma(void* context, double v) {
    if (_TDGLINECONTEXT* c = contextOf(context)) c->input.monitorGamma = v;
}
