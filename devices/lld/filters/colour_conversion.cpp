/*
 * Sets up and runs the colour conversion of one scan. KTF_Initialize turns the scan request into a
 * line size, source kind, mode bit and sample size; ktfshlib_initialize looks up the matching file
 * entry and builds the work, which the context then owns. Scan lines go through
 * ktfshlib_set_and_get_line until KTF_End releases the work. The lattice is not copied, so the
 * loaded file contents must outlive the work that points into them.
 */
#include "devices/lld/filters/colour_conversion.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/setup/setup_hooks.h"

namespace {

template <class T>
T read(const std::uint8_t* p) {
    // Copying the bytes lets a field sit at an unaligned address; the caller has to check the
    // bounds first.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The file's entry for a mode word and input bits, after the file's shape has been checked;
// null when there is none. *malformed is set when the count, a grid or a lattice does not fit.
const std::uint8_t* findEntry(const std::uint8_t* file, std::size_t size, std::uint16_t modeWord, std::uint16_t bits,
                              bool* malformed) {
    *malformed = true;
    if (size < kKTFEntriesAt) return nullptr;
    // Widened to 64 bits so that 24 times the largest count cannot wrap in the size check below.
    const std::uint64_t count = read<std::uint32_t>(file + kKTFCountAt);
    if (kKTFEntriesAt + kKTFEntryBytes * count > size) return nullptr;
    *malformed = false;
    // The first matching entry decides; entries for other modes are passed over without checking
    // their lattices.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = file + kKTFEntriesAt + kKTFEntryBytes * i;
        if (read<std::uint16_t>(e) != modeWord || read<std::uint16_t>(e + 18) != bits) continue;
        const std::uint64_t grid = read<std::uint16_t>(e + 2);
        const std::uint64_t offset = read<std::uint32_t>(e + 20);
        // 17 points at 8 bits take 4913 * 3 = 14739 bytes, at 16 bits twice that. Even a grid of
        // 65535 stays within 64 bits here.
        const std::uint64_t lattice = grid * grid * grid * 3 * (bits / 8);
        // 16-bit lattices are read as words in place.
        if (grid < 2 || grid > 256 || offset + lattice > size || offset % (bits / 8) != 0) {
            *malformed = true;
            return nullptr;
        }
        return e;
    }
    return nullptr;
}

}  // namespace

// Kinds 1 and 2, 3 and 5, and 4 and 6 share a top nibble and so the same file entries; kind 0 and
// anything above 6 get 0x8. Kind 3 with mode bit 8 gives 0x2000 | 0x0400 | 8 = 0x2408.
std::uint16_t ktfModeWord(std::uint8_t sourceKind, std::uint8_t modeBit) {
    std::uint16_t nibble = 0x8;
    switch (sourceKind) {
    case 1:
    case 2: nibble = 0x9; break;
    case 3:
    case 5: nibble = 0x2; break;
    case 4:
    case 6: nibble = 0x4; break;
    default: break;
    }
    return static_cast<std::uint16_t>(nibble << 12 | kKTFModeWordFixed | modeBit);
}

// *out must be null or hold a live work on entry. It changes only on success, when the earlier
// work is freed and replaced.
std::uint16_t ktfshlib_initialize(KTFConversionWork** out, const ParamInfo_struct* file, std::size_t size,
                                  std::uint8_t sourceKind, std::uint8_t modeBit, std::int32_t pixels,
                                  std::uint32_t lines, std::uint8_t bitsPerSample) {
    if (!out) return CreateDetailErrorCode(kClassMemory, 44);
    if (bitsPerSample != 8 && bitsPerSample != 16) return CreateDetailErrorCode(kClassArgument, 30);
    if (pixels < 0) return CreateDetailErrorCode(kClassArgument, 30);
    const std::uint32_t sampleBytes = bitsPerSample / 8;
    const std::uint64_t lineBytes = std::uint64_t(pixels) * 3 * sampleBytes;
    // The length is kept as a signed 32-bit number, which limits 16-bit lines to 357913941 pixels
    // of 6 bytes.
    if (lineBytes > 0x7FFFFFFF) return CreateDetailErrorCode(kClassArgument, 30);
    std::unique_ptr<KTFConversionWork> w(new (std::nothrow) KTFConversionWork);
    if (!w) return CreateDetailErrorCode(kClassMemory, 44);
    w->lineBuffer.reset(new (std::nothrow) std::uint8_t[lineBytes ? lineBytes : 1]);
    if (!w->lineBuffer) return CreateDetailErrorCode(kClassMemory, 44);
    w->pixels = pixels;
    w->lines = lines;
    w->lineBytes = static_cast<std::int32_t>(lineBytes);

    const auto* bytes = file ? static_cast<const std::uint8_t*>(file->contents) : nullptr;
    if (!bytes) return CreateDetailErrorCode(kClassArgument, 83);
    bool malformed = false;
    const std::uint8_t* entry = findEntry(bytes, size, ktfModeWord(sourceKind, modeBit), bitsPerSample, &malformed);
    if (!entry) return CreateDetailErrorCode(kClassArgument, 83);
    const std::uint16_t grid = read<std::uint16_t>(entry + 2);
    // Borrowed from the file contents; findEntry has checked that the whole lattice lies inside
    // them.
    w->lattice = bytes + read<std::uint32_t>(entry + 20);

    const FSHParam param{static_cast<std::uint16_t>(bitsPerSample == 16 ? 0xF101 : 0xF100),
                         bitsPerSample,
                         3,
                         grid,
                         grid,
                         grid,
                         nullptr,
                         nullptr,
                         nullptr};
    const std::int32_t made = FSHAlloc(&w->work, &param);
    if (made != 0) {
        // A refused request may leave a partly built record behind.
        if (w->work) FSHFree(&w->work);
        return made == -2 ? CreateDetailErrorCode(kClassMemory, 11) : CreateDetailErrorCode(kClassArgument, 30);
    }
    // Freed only now that nothing can fail any more, so a refused set-up leaves the caller's
    // earlier work usable.
    ktfshlib_terminate(out);
    *out = w.release();
    return 0;
}

std::uint16_t ktfshlib_set_and_get_line(KTFConversionWork* w, std::uint8_t* line) {
    if (!w || !line) return CreateDetailErrorCode(kClassArgument, 30);
    // The conversion reads from this copy while it writes its result over the caller's line, which
    // must hold lineBytes bytes.
    std::memcpy(w->lineBuffer.get(), line, static_cast<std::size_t>(w->lineBytes));
    if (FSHExec(&w->work, w->lineBuffer.get(), line, w->lattice, static_cast<std::uint32_t>(w->pixels), 3, 3) != 0)
        return CreateDetailErrorCode(kClassArgument, 30);
    return 0;
}

// Clears the caller's pointer, so a second call does nothing. The inner work is freed first; the
// structure and line buffer go when the local owner leaves scope.
void ktfshlib_terminate(KTFConversionWork** work) {
    if (!work || !*work) return;
    std::unique_ptr<KTFConversionWork> owned(*work);
    *work = nullptr;
    if (owned->work) FSHFree(&owned->work);
}

void ktfshlib_terminate(LLDOwned<KTFConversionWork>& work) {
    // Emptying the owner first keeps its deleter from freeing the same work again.
    KTFConversionWork* p = work.release();
    ktfshlib_terminate(&p);
}

// Gives owning pointers the same release as an explicit end, including FSHFree, which a plain
// delete would miss.
void LLDPartDeleter::operator()(KTFConversionWork* p) const noexcept { ktfshlib_terminate(&p); }

// A failure at any step leaves the context's earlier conversion in place, so a caller should look
// at the status and not just at the pointer.
std::uint16_t KTF_Initialize(LLDContext* c) {
    if (!c || !c->scanParameter || !c->requestedParameter || !c->modeFlags || !c->deviceInfo)
        return CreateDetailErrorCode(kClassArgument, 30);
    const SCANPARAMETER& asked = *c->requestedParameter;
    const SCANPARAMETER& sent = *c->scanParameter;
    const LLDModeFlags& flags = *c->modeFlags;

    bool refused = false;
    std::uint32_t pixels, lines;
    // With the reduction on, the work is sized for twice the requested width and height: a request
    // of 300 pixels by 10 lines gives 600 by 20.
    if (flags.twoByTwoReduction.load()) {
        pixels = 2 * CalDWORDToScanResFromBaseRes(c, asked.width, asked.xResolution, &refused);
        lines = 2 * CalDWORDToScanResFromBaseRes(c, asked.height, asked.yResolution, &refused);
    } else {
        pixels = LLD_CalOriginalWidth_PXL(c, &refused);
        lines = CalDWORDToScanResFromBaseRes(c, sent.height, sent.yResolution, &refused);
    }
    // One flag collects a refusal from any of the size calculations; a width above the signed
    // range would turn negative in the cast below.
    if (refused || pixels > 0x7FFFFFFF) return CreateDetailErrorCode(kClassArgument, 30);

    std::uint8_t kind = 0;
    switch (asked.source) {
    case 1:
    case 5: kind = 1; break;
    case 3:
    case 4: kind = 2; break;
    case 2:
        // Film types without a kind are refused, whereas unlisted sources fall back to kind 0.
        switch (asked.filmType) {
        case 1: kind = 3; break;
        case 0: kind = 4; break;
        case 5: kind = 5; break;
        case 4: kind = 6; break;
        default: return CreateDetailErrorCode(kClassArgument, 30);
        }
        break;
    default: break;
    }
    // The unit status keeps the reflective mode (data byte 11) and the film mode (data byte 12).
    const std::uint8_t mode = c->documentStates[asked.source == 2 ? 1 : 0];
    // Modes 1 to 4 become bits 1, 2, 4 and 8. Mode 0 has to be stopped here because it would shift
    // by a negative amount.
    if (mode < 1 || mode > 4) return CreateDetailErrorCode(kClassArgument, 30);
    const auto modeBit = static_cast<std::uint8_t>(1u << (mode - 1));
    // A 24-bit request with expand16 set therefore needs a 16-bit entry in the file.
    const bool wide = asked.bitsPerPixel == 16 || asked.bitsPerPixel == 48 || asked.expand16 == 1;

    const ParamInfo_struct* file = c->deviceInfo->colourConversionFile;
    // The loaded file's length is not kept beside it; the file on disk gives it.
    std::size_t size = 0;
    // If the size cannot be had it stays 0, and the lookup then refuses the file without reading
    // its contents.
    struct stat st {};
    if (file && file->path && ::stat(file->path, &st) == 0 && st.st_size > 0)
        size = static_cast<std::size_t>(st.st_size);

    KTFConversionWork* work = nullptr;
    const std::uint16_t status =
        ktfshlib_initialize(&work, file, size, kind, modeBit, static_cast<std::int32_t>(pixels), lines, wide ? 16 : 8);
    if (status != 0) return status;
    c->colourConversion.reset(work);
    return 0;
}

std::uint16_t ktfshlib_set_and_get_line(LLDContext* c, std::uint8_t* line, std::uint32_t length) {
    if (!c || !c->colourConversion) return CreateDetailErrorCode(kClassArgument, 30);
    // The conversion reads and writes one whole line of the scan.
    if (length < static_cast<std::uint32_t>(c->colourConversion->lineBytes))
        return CreateDetailErrorCode(kClassArgument, 30);
    return ktfshlib_set_and_get_line(c->colourConversion.get(), line);
}

// May follow a failed or absent set-up, since a null context and an empty conversion are both
// accepted.
void KTF_End(LLDContext* c) {
    if (c) ktfshlib_terminate(c->colourConversion);
}
